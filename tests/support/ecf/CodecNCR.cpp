/*
 * Plays the printer's end of the NCR link in tests, where a command and its reply are two separate
 * exchanges. Decodifica checks the frame and splits the block into parameters, Recebido
 * acknowledges it, the table's handler acts on the fiscal memory, and Responde stores the reply in
 * pendente_ without sending it. Controle hands that reply out when the host asks. Some commands
 * also depend on earlier ones: a subtotal adjustment, the closing text and a table cursor wait in
 * the codec's fields for the command that uses them.
 */
#include "support/ecf/CodecNCR.h"

#include <cmath>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

// A missing parameter and one that is no number get the same refusal, unlike CampoNCR, which gives
// an empty string for a missing one.
double RealNCR(const ECFPeerPedido& p, size_t i) {
    double v = 0;
    if (i >= p.Campos.size() || !TryStrToFloat(p.Campos[i], v)) throw EDAZaECFErro("Parametro inválido");
    return v;
}

std::string CampoNCR(const ECFPeerPedido& p, size_t i) { return i < p.Campos.size() ? p.Campos[i] : std::string(); }

std::string CentavosNCR(double v) { return CampoResposta(v, 2, 18); }

// Document and phase of command 64.
std::string EstadoNCR(TDAZaECFEstado e) {
    // Sale and payment share "04" and differ in the last two characters. States not listed, a due
    // Z reduction among them, answer "1500" here; command 65 is where the due Z shows.
    switch (e) {
        case estVenda: return "0400";
        case estPagamento: return "0404";
        case estRelatorio: return "1400";
        case estNaoFiscal: return "0700";
        default: return "1500";
    }
}

}  // namespace

std::string CodecNCR::Resposta(int seq, int cmd, const std::string& dados) {
    std::string corpo;
    corpo += char(seq);
    corpo += char(cmd);
    corpo += char(dados.size() & 0xFF);
    corpo += char(dados.size() >> 8);
    corpo += dados;
    // The sum leaves out the leading 0x01. Resposta(1, 63, "0") adds 1 + 63 + 1 + 0 + 48 = 113, so
    // the last byte is 0x71. The length goes low byte first: 300 is sent as 0x2C 0x01.
    return "\x01" + corpo + char(Soma8(corpo));
}

std::string CodecNCR::Recusa(int grupo, int caso) {
    // The length is given because the literal holds zero bytes; without it the string would end
    // after the first byte.
    return std::string("\x18\x00\x00", 3) + char(grupo) + char(caso);
}

// Handlers that capture this work on this object's fields, so the table of a copied codec would
// still change the original.
CodecNCR::CodecNCR() {
    auto nada = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer, p);
            return std::string();
        };
    };
    tabela_.Comandos = {
        {"63", [](ECFPeer&, const ECFPeerPedido&) { return std::string("0"); }},
        {"187", [](ECFPeer&, const ECFPeerPedido&) { return std::string("000" "00000000" "000" "0" "48" "0000"); }},
        {"12", [](ECFPeer& peer, const ECFPeerPedido&) {
             return FormatDateTime("ddmmyyhhnnss", peer.ECF().DataHora()) + "0";
         }},
        {"64", [](ECFPeer& peer, const ECFPeerPedido&) { return EstadoNCR(peer.ECF().Estado()) + "000000"; }},
        {"65", [](ECFPeer& peer, const ECFPeerPedido&) {
             return std::string(peer.ECF().Estado() == estRequerZ ? "9" : "1") +
                    FormatDateTime("ddmmyy", peer.ECF().DataHora());
         }},
        {"68", [](ECFPeer& peer, const ECFPeerPedido&) {
             const TDAZaECFEstado e = peer.ECF().Estado();
             return std::string(e == estVenda || e == estPagamento || e == estNaoFiscal ? "1" : "0");
         }},
        {"69", [](ECFPeer& peer, const ECFPeerPedido& p) {
             if (CampoNCR(p, 0) != "10") throw EDAZaECFErro("Parametro inválido");
             return CentavosNCR(peer.ECF().GrandeTotal());
         }},
        {"70", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const TDAZaECFEstado e = peer.ECF().Estado();
             if (e != estVenda && e != estPagamento) throw EDAZaECFErro("repouso");
             return CentavosNCR(CampoNCR(p, 0) == "98" ? peer.ECF().TotalPago() : peer.ECF().Subtotal());
         }},
        {"220", [](ECFPeer& peer, const ECFPeerPedido&) { return CampoNumerico(peer.COO(), 6); }},
        {"224", [](ECFPeer&, const ECFPeerPedido&) { return std::string("000000000000"); }},
        {"21", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             if (CampoNCR(p, 0) == "07")
                 peer.ECF().AbreNaoFiscal();
             else
                 peer.ECF().AbreCupom();
         })},
        {"30", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string tipo = CampoNCR(p, 6);
             std::string aliquota = tipo == "3" ? "FF" : tipo == "4" ? "NN" : "II";
             if (tipo == "1") {
                 // Type "1" names its rate by percentage, and the memory must already have it as a
                 // 'T' rate. Parameter 7 is read for this type alone, so the other types may omit
                 // it.
                 TDAZaECFAliquota* a = peer.ECF().AchaICMSAliquota(RealNCR(p, 7), 'T');
                 if (!a) throw EDAZaECFErro("Aliquota não programada");
                 aliquota = a->Indice;
             }
             peer.ECF().VendeItem(CampoNCR(p, 0), CampoNCR(p, 1), aliquota, RealNCR(p, 2), RealNCR(p, 4), 0,
                                  CampoNCR(p, 3));
         })},
        {"35", nada([](ECFPeer& peer, const ECFPeerPedido& p) { peer.ECF().CancelaItemVendido(int(RealNCR(p, 0))); })},
        {"38", nada([this](ECFPeer&, const ECFPeerPedido& p) { descontoSubtotal_ = -RealNCR(p, 0); })},
        {"40", nada([this](ECFPeer&, const ECFPeerPedido& p) { descontoSubtotal_ = RealNCR(p, 0); })},
        {"36", nada([this](ECFPeer& peer, const ECFPeerPedido&) {
             // Takes the amount that 38 left as negative or 40 as positive, and clears it before
             // the call: if the memory refuses the subtotal, the next 36 starts from 0.
             const double v = descontoSubtotal_;
             descontoSubtotal_ = 0;
             peer.ECF().SubtotalizaCupom(v);
         })},
        {"42", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             if (peer.ECF().Estado() == estNaoFiscal)
                 peer.ECF().EfetuaPagamentoNaoFiscal(CampoNCR(p, 0), RealNCR(p, 2), CampoNCR(p, 3));
             else
                 peer.ECF().EfetuaPagamento(CampoNCR(p, 0), RealNCR(p, 2), CampoNCR(p, 3));
         })},
        {"233", nada([this](ECFPeer&, const ECFPeerPedido& p) {
             observacao_.clear();
             for (const std::string& l : p.Campos) observacao_ += (observacao_.empty() ? "" : "\n") + l;
         })},
        {"207", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().IdentificaConsumidor(CampoNCR(p, 0), CampoNCR(p, 1), CampoNCR(p, 2) + CampoNCR(p, 3));
         })},
        {"22", nada([this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             // The text is taken out before the state is looked at, so a refused close, or closing
             // a report, also uses it up and it cannot reach a later document.
             const std::string obs = std::exchange(observacao_, std::string());
             switch (e.Estado()) {
                 case estVenda:
                 case estPagamento: e.FechaCupom(obs); break;
                 case estRelatorio: e.FechaRelatorio(); break;
                 case estNaoFiscal: e.FechaNaoFiscal(obs); break;
                 default: throw EDAZaECFErro("repouso");
             }
         })},
        {"37", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().CancelaCupom(); })},
        {"201", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().RegistraItemNaoFiscal(CampoNCR(p, 0), RealNCR(p, 2));
         })},
        {"28", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreRelatorioGerencial(); })},
        {"204", nada([](ECFPeer& peer, const ECFPeerPedido& p) { peer.ECF().LinhaRelatorioGerencial(CampoNCR(p, 0)); })},
        {"18", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().LeituraX(); })},
        {"19", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().LeituraX(); })},
        {"17", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().ReducaoZ(); })},
        // The tables: 167/163/160 count, 168/164 rewind, 169/165 the next index, 166/162/161 one entry.
        {"167", [this](ECFPeer& peer, const ECFPeerPedido&) {
             // Payment forms and vouchers share this cursor. A host must finish walking one table
             // before it counts or rewinds the other, or 169 and 165 give entries from the wrong
             // place.
             cursor_ = 0;
             return CampoNumerico(peer.ECF().FormasPagamento().Count(), 2);
         }},
        {"168", [this](ECFPeer&, const ECFPeerPedido&) {
             cursor_ = 0;
             return std::string();
         }},
        {"169", [this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECFFormasPagamento& f = peer.ECF().FormasPagamento();
             // The cursor stays put at the end of the table, so further requests are refused until
             // a rewind.
             if (cursor_ >= f.Count()) throw EDAZaECFErro("Parametro inválido");
             return CampoNumerico(StrToIntDef(f[cursor_++].Indice, 0), 2);
         }},
        {"166", [](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECFFormaPagamento* f = peer.ECF().AchaFPGIndice(CampoNCR(p, 0));
             if (!f) throw EDAZaECFErro("Parametro inválido");
             return std::string(f->PermiteVinculado ? "1" : "0") + CampoTexto(f->Descricao, 15) + "0000000000001";
         }},
        {"163", [this](ECFPeer& peer, const ECFPeerPedido&) {
             cursor_ = 0;
             return CampoNumerico(peer.ECF().ComprovantesNaoFiscais().Count(), 2);
         }},
        {"164", [this](ECFPeer&, const ECFPeerPedido&) {
             cursor_ = 0;
             return std::string();
         }},
        {"165", [this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECFComprovantesNaoFiscais& c = peer.ECF().ComprovantesNaoFiscais();
             if (cursor_ >= c.Count()) throw EDAZaECFErro("Parametro inválido");
             return CampoNumerico(StrToIntDef(c[cursor_++].Indice, 0), 2);
         }},
        {"162", [](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECFComprovanteNaoFiscal* c = peer.ECF().AchaCNFIndice(CampoNCR(p, 0));
             if (!c) throw EDAZaECFErro("Parametro inválido");
             return CampoTexto(c->Descricao, 15) + "0000000000001";
         }},
        {"160", [](ECFPeer&, const ECFPeerPedido&) { return std::string("00"); }},
        {"206", nada([](ECFPeer&, const ECFPeerPedido&) {})},
    };
    // Refusals of the memory as the printer's reply codes: group, case.
    tabela_.Erros = {
        {"repouso", "\x0C\x0F"},         // 012/015 idle
        {"Aliquota", std::string("\x03\x00", 2)},  // 003 parameter content
        {"inválid", std::string("\x03\x00", 2)},
        {"Inválid", std::string("\x03\x00", 2)},
        {"", std::string("\x0A\x00", 2)},          // 010/000
    };
    tabela_.ComandoDesconhecido = std::string("\x0A\x00", 2);
}

// Handles the two one-byte requests that come outside frames. It returns the bytes used, or 0 to
// leave the input to the frame reader. entrada must not be empty.
size_t CodecNCR::Controle(std::string_view entrada, ECFPeer&, std::string& resposta) {
    if (entrada[0] == '\x16') {
        resposta = std::string("\x16\x00", 2);
        return 1;
    }
    if (entrada[0] == '\x05') {
        // The reply is kept after it is handed out, so a host that asks again gets the same bytes.
        // Before the first command there is none, and the answer is 0x15.
        resposta = pendente_.empty() ? std::string("\x15") : pendente_;
        return 1;
    }
    return 0;
}

size_t CodecNCR::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != '\x01') return Lixo;
    if (entrada.size() < 4) return 0;
    // Five bytes surround the block: 0x01, sequence, command, length and checksum. A length of 3
    // makes a frame of 8. The cast keeps lengths from 128 up positive where char is signed.
    const size_t n = 5 + uint8_t(entrada[3]);
    return entrada.size() >= n ? n : 0;
}

bool CodecNCR::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 5 || quadro[0] != '\x01') return false;
    const std::string_view corpo = quadro.substr(1, quadro.size() - 2);
    if (Soma8(corpo) != uint8_t(quadro.back())) return false;
    const size_t len = uint8_t(quadro[3]);
    if (quadro.size() != 5 + len) return false;
    pedido.Sequencia = uint8_t(quadro[1]);
    pedido.Comando = std::to_string(uint8_t(quadro[2]));
    std::string bloco(quadro.substr(4, len));
    if (!bloco.empty() && bloco.back() != '\\') return false;
    for (size_t i = 0; i < bloco.size();) {
        const size_t fim = bloco.find('\\', i);
        pedido.Campos.push_back(bloco.substr(i, fim - i));
        i = fim + 1;
    }
    return true;
}

std::string CodecNCR::Rejeita(std::string_view) { return "\x15"; }

std::string CodecNCR::Recebido(const ECFPeerPedido&) { return "\x06"; }

std::string CodecNCR::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (resultado.Ok)
        pendente_ = Resposta(pedido.Sequencia, StrToIntDef(pedido.Comando, 0), resultado.Dados);
    else
        pendente_ = Recusa(uint8_t(resultado.Erro[0]), resultado.Erro.size() > 1 ? uint8_t(resultado.Erro[1]) : 0);
    // Nothing goes out now; the frame or refusal stored above waits for the host's 0x05 in
    // Controle.
    return {};
}

}  // namespace vantre::test
