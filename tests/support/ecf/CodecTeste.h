#pragma once
// The simulated printer's codec for the test fiscal printer's protocol (DAZaECFTeste.h): frames
// STX, text, ETX and the one-byte sum of the text; replies "OK", "OK|<data>", "ER|<code>|<text>",
// "BY" while busy and "SS|<state letter>" on its own. Return codes: 01 state, 02 bad argument,
// 09 any other refusal, 10 unknown command, 99 out of paper.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecTeste : public ECFPeerCodec {
public:
    CodecTeste();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    std::string Ocupado(const ECFPeerPedido& pedido, ECFPeer& peer) override;
    std::string StatusEspontaneo(ECFPeer& peer) override;

    // The state as the protocol's letter.
    static std::string LetraEstado(int estado);

private:
    ECFPeerTabela tabela_;
};

}  // namespace vantre::test
