#pragma once
// The simulated printer's codec for the Urano protocol. The host sends ESC "f" + the command text,
// which ends with "XXXXX"; the printer answers a status byte ("!" done, another byte an error
// code) followed by the command's data (21 bytes for a register read "24" + number), except that
// the status query "23XXXXX" and the paper query "271XXXXX" are answered raw: the state byte, or
// "1" / "0" for little paper. A serial fiscal-memory reading answers "!" and its text.
//
// The printer's tables: rate nn (00-06) is the memory's programmable rate nn + 1 after its six
// non-taxed totalizers; 16, 17 and 18 are F, I and N; payment form j is the memory's form j + 1
// (00 DINHEIRO); non-fiscal voucher i is the memory's voucher i + 1.

#include <string>
#include <string_view>

#include "support/ecf/ECFPeerCodec.h"

namespace vantre::test {

class CodecUrano : public ECFPeerCodec {
public:
    CodecUrano();

    const ECFPeerTabela& Tabela() const override { return tabela_; }
    size_t FimDoQuadro(std::string_view entrada) override;
    bool Decodifica(std::string_view quadro, ECFPeerPedido& pedido) override;
    std::string Rejeita(std::string_view quadro) override;
    std::string Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) override;

    static std::string Quadro(const std::string& comando);  // ESC "f" + command
    // The command's key: its first two characters, or three where the protocol has three-character
    // commands ("030", "050", "081", "090", "100", "110", "111", "160", "161", "170", "200", "271").
    static std::string Chave(const std::string& texto);

private:
    ECFPeerTabela tabela_;
    std::string rodape_;  // the footer text, printed at the close
};

}  // namespace vantre::test
