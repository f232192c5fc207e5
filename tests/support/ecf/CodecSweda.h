#pragma once
// The simulated printer's codec for the ESC "." text protocol of the older Sweda printers and of
// the Quattro: frames ESC "." + command + "}" with no check byte; replies ".+" + a four-character
// sequence + data + "}" or, refused, ".-" + the sequence + the text (Sweda) or "ERRO:" and the
// numbered code (Quattro) + "}"; readings in "++" blocks ending ".]}". Registers ("27" + one
// character, "29" + one character), the status "28" and Quattro's "56nn" queries come from the
// peer's fiscal memory. The Sweda printer simulated is a 7000-II (model letter C, firmware 1.2).

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecSweda : public ECFPeerCodec {
public:
    enum Marca { Sweda, Quattro };
    explicit CodecSweda(Marca marca = Sweda);

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) override;

    // An accepted reply with the next sequence number.
    std::string Aceita(const std::string& dados);
    // The "28" status for the memory's state, in the brand's layout.
    std::string Status(ECFPeer& peer) const;

private:
    Marca marca_;
    ECFPeerTabela tabela_;
    int sequencia_ = 0;
    std::string leitura_;  // what a reading in blocks still has to send
};

}  // namespace vantre::test
