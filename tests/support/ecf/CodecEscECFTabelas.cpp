// The simulated ESC/ECF printer's tables of non-fiscal vouchers and management reports, and the
// programming of its tables, on the peer's fiscal memory.
#include <cmath>

#include "base/Format.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

// A parameter that was not sent reads as empty text, which lets each command below choose its own
// default.
std::string CodecEscTabCampo(const ECFPeerPedido& p, size_t i) { return i < p.Campos.size() ? p.Campos[i] : ""; }

// Rounded to whole cents, since 1.15 * 100 falls just under 115 in binary.
std::string CodecEscTabCentavos(double v) { return std::to_string(std::llround(v * 100)); }

}  // namespace

// The result tells whether the register is known, not whether it has data: an empty table gives
// true and empty text. The output is cleared in both cases, so a caller's earlier text does not
// survive a false.
bool CodecEscECF::RegistroDeTabela(ECFPeer& peer, const std::string& registro, std::string& dados) {
    TDAZaECF& e = peer.ECF();
    dados.clear();
    if (registro == "12|0") {
        for (const auto& c : e.ComprovantesNaoFiscais()) dados += c.Indice + "|" + c.Descricao + "|";
    } else if (registro == "3|0") {
        // Index 01 with counter 3 and total 50.00 adds "01|3|5000|".
        for (const auto& c : e.ComprovantesNaoFiscais())
            dados += c.Indice + "|" + std::to_string(c.Contador) + "|" + CodecEscTabCentavos(c.Total) + "|";
    } else if (registro == "13|0") {
        for (const auto& g : e.RelatoriosGerenciais()) dados += g.Indice + "|" + g.Descricao + "|";
    } else if (registro == "2|0") {
        for (const auto& g : e.RelatoriosGerenciais()) dados += g.Indice + "|" + std::to_string(g.Contador) + "|";
    } else {
        return false;
    }
    return true;
}

void CodecEscECF::AcrescentaProgramacao() {
    // The rate comes in hundredths, so "1800" programs 18.0, and a missing or unreadable one
    // programs 0. Only the first letter of the type counts, with 'T' when it is empty.
    tabela_.Comandos.push_back({"81", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    const std::string tipo = CodecEscTabCampo(p, 1);
                                    peer.ECF().ProgramaAliquota(StrToIntDef(CodecEscTabCampo(p, 2), 0) / 100.0,
                                                                tipo.empty() ? 'T' : tipo[0], CodecEscTabCampo(p, 0));
                                    return std::string();
                                }});
    tabela_.Comandos.push_back({"84", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    std::string descricao = CodecEscTabCampo(p, 1);
                                    // Only "1" allows the linked voucher; any other value or a
                                    // missing field forbids it. Register "14|0" reports the flag
                                    // in the same form.
                                    peer.ECF().ProgramaFormaPagamento(descricao, CodecEscTabCampo(p, 2) == "1",
                                                                      CodecEscTabCampo(p, 0));
                                    return std::string();
                                }});
    tabela_.Comandos.push_back({"85", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    std::string descricao = CodecEscTabCampo(p, 1);
                                    // The frame brings the position first and the description
                                    // second, while the memory's method takes the description
                                    // first and the position last.
                                    peer.ECF().ProgramaComprovanteNaoFiscal(descricao, "", CodecEscTabCampo(p, 0));
                                    return std::string();
                                }});
    tabela_.Comandos.push_back({"86", [](ECFPeer& peer, const ECFPeerPedido& p) {
                                    std::string descricao = CodecEscTabCampo(p, 1);
                                    // Here too the order turns round: field 1 is the description
                                    // and field 0 the position.
                                    peer.ECF().ProgramaRelatoriosGerenciais(descricao, CodecEscTabCampo(p, 0));
                                    return std::string();
                                }});
}

}  // namespace vantre::test
