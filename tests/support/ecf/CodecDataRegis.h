#pragma once
// The simulated printer's codec for the DataRegis protocol. The host's frame is
// FEh SEQ letter N data CHK (CHK the sum of letter, N and data). A command is acknowledged with
// ACK CR, and the status poll "R" that follows gets the status block (state letter, paper,
// drawer, error letter of the command in its sixth byte); a query ("P…", "l") is acknowledged
// with BS CR and its data follows in blocks of up to 32 bytes, each FEh SEQ letter length data
// CHK and CR, the host asking for the next with EOT; the last ends SUB CR. An "R" on its own is
// acknowledged like a command. The printer's firmware is "01.05" (family 05/06).

#include <string>
#include <string_view>
#include <vector>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecDataRegis : public ECFPeerCodec {
public:
    CodecDataRegis();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;
    size_t Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) override;

    // A block of a reply, as the printer frames it.
    static std::string Bloco(int seq, char letra, const std::string& dados, bool ultimo);

private:
    ECFPeerTabela tabela_;
    std::vector<std::string> blocos_;  // what the next EOTs get
    bool esperaPoll_ = false;          // a command was acknowledged: the next "R" is its poll
    char erro_ = 'K';                  // the error letter of the last command
};

}  // namespace vantre::test
