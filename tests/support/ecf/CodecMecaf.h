#pragma once
// The simulated printer's codec for the Mecaf protocol. The host sends STX ESC "$" + the command
// text + ETX; the printer answers STX + "+" or "-" + four characters + the rest + ETX: a refusal
// carries its two-digit code at positions 6-7 (counted without STX), a command's success carries
// "00" there ("01" when the paper is near its end), a query's success its data from position 6.
// The firmware is an older one (no new-model commands). Registers are read with "34M" + number.
//
// The printer's tables: rate Tnn (nn from 01) is the memory's programmable rate nn after its six
// non-taxed totalizers; F00, I00, N00 (and NN) are F, I and N; payment form nn is the memory's
// form nn + 1 (00 DINHEIRO); non-fiscal voucher nn (16-31) is the memory's voucher nn - 15. The
// memory refuses to cancel a coupon without items: the printer answers code 51.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecMecaf : public ECFPeerCodec {
public:
    CodecMecaf();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;

    // STX ESC "$" + command + ETX.
    static std::string Quadro(const std::string& comando);
    // The command's key in the table: "34M", the three-character commands, else two characters.
    static std::string Chave(const std::string& texto);

    // The little-paper flag in the replies to commands.
    void PoucoPapel(bool v) { poucoPapel_ = v; }

private:
    ECFPeerTabela tabela_;
    bool poucoPapel_ = false;
};

}  // namespace vantre::test
