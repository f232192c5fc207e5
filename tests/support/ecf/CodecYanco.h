#pragma once
// The simulated printer's codec for the Yanco protocol: frames STX, a four-digit sequence number,
// the command text, ETX and the 16-bit sum of them all (high byte first); each frame
// acknowledged with DC4 (NAK for a bad check); replies STX, the command's sequence number, two
// bytes, the data, ETX and the sum. A command that only acts answers the two-digit code "00"; a
// refusal answers its two-digit code. The fiscal day, the coupon and the registers ("34" + three
// digits) come from the peer's fiscal memory.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecYanco : public ECFPeerCodec {
public:
    CodecYanco();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    std::string Recebido(const ECFPeerPedido& pedido) override;

    // A frame or reply: STX, the sequence number in four digits, the text, ETX, the sum.
    static std::string Quadro(int seq, const std::string& texto);
    // A reply: the sequence number, two bytes ("00") and the data.
    static std::string Resposta(int seq, const std::string& dados) { return Quadro(seq, "00" + dados); }
    // The status answer of "25" for the memory's state.
    static std::string Status(ECFPeer& peer);

    // The next replies carry another sequence number than their command's.
    int OutraSequencia = 0;
    // The replies' sums leave STX out (a firmware whose sums differ from the frame's rule).
    bool SomaSemSTX = false;
    // The next status answers report little paper, or the next commands answer paper out ("10").
    bool PoucoPapel = false;
    int FimDePapel = 0;

private:
    ECFPeerTabela tabela_;
};

}  // namespace vantre::test
