#pragma once
// The simulated printer's codec for the NCR 7167/7197 protocol. The host's frame is
// SOH SEQ CMD LEN block CHK (each parameter of the block ended by "\", CHK the sum of SEQ through
// the block, modulo 256); the printer acknowledges it with ACK and keeps its reply until the host
// asks with ENQ: SOH SEQ CMD LEN-low LEN-high data CHK (CHK the sum of SEQ through the data), or
// CAN 00 00 group case for a refusal. SYN is answered SYN + the printer's sequence byte (0, so
// the first command carries 1). Reply fields are fixed-width, as the protocol's width table says.
// Rates: "1" with a percentage is the memory's taxed rate of that value, "2" I, "3" F, "4" N.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecNCR : public ECFPeerCodec {
public:
    CodecNCR();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;
    std::string Recebido(const ECFPeerPedido& pedido) override;

    // A reply as the printer frames it.
    static std::string Resposta(int seq, int cmd, const std::string& dados);
    static std::string Recusa(int grupo, int caso);

private:
    ECFPeerTabela tabela_;
    std::string pendente_;          // the reply the next ENQ gets
    double descontoSubtotal_ = 0;   // 38/40 wait for 36
    std::string observacao_;        // 233's lines, printed at 22
    int cursor_ = 0;                // the next entry 169/165 give
};

}  // namespace vantre::test
