#pragma once
// The simulated printer's codec for the Schalter protocol. The host sends ESC "f" + command bytes +
// one check byte that brings the frame's byte sum to zero (each command has its own fixed length),
// or ESC "n" + a line of text + CR. The printer answers one status byte (00h done, else an error
// code), or a data reply framed as a command (ESC "f" + the command byte + data + check byte) of
// the command's reply length, or for the serial fiscal-memory readings a text ended by EOT. The
// status command is answered only once printing has ended: AtrasaImpressao(n) leaves the next n
// status commands unanswered, as a printer still printing does.
//
// The printer's tables: rate nn is the memory's programmable rate after its six non-taxed
// totalizers; rates 16, 17 and 18 are F, I and N (firmware above 3); payment form nn is the
// memory's form nn + 1 (00 DINHEIRO); non-fiscal voucher nn is the memory's voucher nn + 1.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecSchalter : public ECFPeerCodec {
public:
    // `versao`: the firmware version the identification answers ("3.10" a printer above 3).
    explicit CodecSchalter(std::string versao = "3.10");

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;

    // A command framed as the protocol frames it: ESC "f" + bytes + the zero-sum check byte.
    static std::string Quadro(const std::string& bytes);
    // The length of a command's bytes after ESC "f" (0: not a command of the table).
    static size_t TamanhoComando(unsigned char comando);
    // The length of a command's data reply, frame bytes included (1: a status byte).
    static size_t TamanhoResposta(unsigned char comando);

    void AtrasaImpressao(int statusSemResposta) { atrasa_ = statusSemResposta; }

private:
    ECFPeerTabela tabela_;
    std::string versao_;
    int atrasa_ = 0;
    bool documento_ = false;   // "open document" came; the next command says which
    std::string consumidor_;   // the consumer given before the first item
    std::string textoCupom_;   // lines printed in the coupon, for its close
    std::string leitura_;      // a serial reading's text, sent raw with EOT
};

}  // namespace vantre::test
