#pragma once
// The simulated printer's codec for the ICash protocol: frames STX, the command text, ETX and the
// 16-bit sum of them all (high byte first), each acknowledged with ACK (NAK for a bad check);
// replies the status bytes ST1 (the memory's state) and ST2 (" " or the refusal's code), alone or
// followed by a framed block (STX, two characters, the data, ETX, the sum), which the host
// acknowledges or refuses with NAK to have it again; text readings as five characters, the text,
// FF, ST1 and ST2. Registers ("67" + three digits) come from the peer's fiscal memory.

#include <string>
#include <string_view>
#include <vector>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecICash : public ECFPeerCodec {
public:
    CodecICash();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;
    std::string Recebido(const ECFPeerPedido& pedido) override;
    std::string ComVerificacaoErrada(std::string resposta) override;

    // STX, the text, ETX, the sum's two bytes.
    static std::string Quadro(const std::string& texto);
    // ST1 for the memory's state.
    static char ST1(ECFPeer& peer);

    int Reenvios = 0;         // blocks sent again on the host's NAK
    int ReenviosErrados = 0;  // of those, how many more go with a bad sum
    std::vector<std::string> Consumidores;  // the "2C" identifications received

private:
    ECFPeerTabela tabela_;
    std::string rodape_;  // footer lines of "23"/"33" waiting for the close
};

}  // namespace vantre::test
