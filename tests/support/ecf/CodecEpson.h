#pragma once
// The simulated printer's codec for the Epson fiscal printers, written from their frame rules:
// frames STX, sequence, command (2 bytes), FS, extension (2 bytes), FS + parameter ..., ETX and the
// byte sum in upper-case hexadecimal (at least four digits); the bytes 02h, 03h and 1Ah..1Fh
// inside are preceded by ESC. The printer acknowledges a good frame with ACK, refuses a bad sum
// with NAK, and replies STX, the command's sequence, printer status, fiscal status, an empty
// field, the return code, an empty field, the data fields, ETX and the sum. The host's ACK ends
// the exchange; its NAK asks for the reply again. The printer hears nothing until the line runs
// at its speed (38400 unless set).
//
// Request fields: Campos[0] is the extension in four hexadecimal digits, then the parameters,
// unstuffed. Command rows answer their data fields joined by FS (unstuffed); a row refuses with
// an EDAZaECFErro whose message starts with a four-digit return code ("090C ...") to give that
// code; the memory's refusals go through the error table.

#include <string>
#include <string_view>
#include <vector>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecEpson : public ECFPeerCodec {
public:
    explicit CodecEpson(std::string subModelo = "TM-T81FBIII");

    // The frame rules, on their own (the codec's tests check them against literal frames).
    static std::string Escapa(std::string_view bytes);
    static std::string SemEscape(std::string_view bytes);
    static std::string Soma(std::string_view bytes);
    // A host frame: command and extension as four hexadecimal digits, parameters as bytes.
    static std::string QuadroComando(uint8_t seq, const std::string& comando, const std::string& extensao,
                                     const std::vector<std::string>& params);
    static std::string QuadroResposta(uint8_t seq, uint16_t statusImpressora, uint16_t statusFiscal,
                                      const std::string& retorno, const std::vector<std::string>& campos);
    static const std::string& Intermediario();  // STX 80h ETX "0085"

    // The printer's line speed; frames at any other speed go unheard.
    void SetVelocidade(int baud) { velocidade_ = baud; }
    // Faults of this printer, for the next replies: intermediate frames before the reply, the
    // reply in place of the ACK, the previous reply sent first, out of paper.
    void OcupadoAntes(int vezes) { ocupadoAntes_ = vezes; }
    void SemAck(int vezes) { semAck_ = vezes; }
    void RespostaAntiga(int vezes) { antiga_ = vezes; }
    void SemPapel(int vezes) { semPapel_ = vezes; }
    const std::string& SubModelo() const { return subModelo_; }

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;
    std::string Recebido(const ECFPeerPedido& pedido) override;
    std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) override;
    void VelocidadeMudou(int baud, ECFPeer& peer) override;

private:
    ECFPeerTabela tabela_;
    std::string subModelo_;
    int velocidade_ = 38400;
    int linha_ = 0;
    int ocupadoAntes_ = 0, semAck_ = 0, antiga_ = 0, semPapel_ = 0;
    bool surdo_ = false;  // the last frame came at another speed
    std::string anterior_;
};

}  // namespace vantre::test
