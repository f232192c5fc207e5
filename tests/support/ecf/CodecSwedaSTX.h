#pragma once
// The simulated printer's codec for Sweda's STX block protocol: frames STX, sequence number
// (43..254), "NN|field|field", ETX and the byte sum; each frame acknowledged (ACK, or NAK for a
// bad check); replies in typed blocks ("+" answer, "-" error with a four-digit code, ">" text of
// a reading, "!" status at any time) carrying the frame's sequence number, each acknowledged by
// the host (a NAK gets the block again); runs of one character in data compressed with ESC.
// Registers ("34|" + section) come from the peer's fiscal memory; the bare "34" is the status.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecSwedaSTX : public ECFPeerCodec {
public:
    CodecSwedaSTX();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;
    std::string Recebido(const ECFPeerPedido& pedido) override;
    std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) override;
    std::string StatusEspontaneo(ECFPeer& peer) override;

    // A reply block: STX, sequence, task, type, code, data (runs compressed), ETX, sum.
    static std::string Bloco(int seq, const std::string& tarefa, char tipo, const std::string& codigo,
                             const std::string& dados);
    // Runs of four or more of one printable character as the character, ESC and a count.
    static std::string Comprime(const std::string& dados);
    // The bare status's data for the memory's state.
    static std::string Status(ECFPeer& peer);

private:
    ECFPeerTabela tabela_;
    double acrescimo_ = 0;  // "54"/"55" wait for "64"
    int ultimaSequencia_ = 43;
};

}  // namespace vantre::test
