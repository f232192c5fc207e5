/*
 * Plays the printer's end of the Mecaf link in tests. FimDoQuadro finds where a frame ends,
 * Decodifica cuts it into a table key and one body string, the handler under that key drives the
 * fiscal memory through peer.ECF(), and Responde frames the outcome. Handlers refuse by throwing
 * EDAZaECFErro, and the error table pairs pieces of those messages with two-digit codes, so their
 * wording matters. Document state, totals and rates are read from the memory at each command; the
 * codec adds just its own paper flag.
 */
#include "support/ecf/CodecMecaf.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char STX = '\x02';
constexpr char ETX = '\x03';

std::string Hexa2(int v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

std::string Centavos(double v, int digitos) { return CampoResposta(v, 2, digitos); }

// Amounts travel as bare digits with an implied decimal point: "000000000001250" with casas 2
// gives 12.5. Text that is no number is refused with a message the error table turns into 03.
double Valor(const std::string& campo, int casas) {
    int64_t v = 0;
    if (!TryStrToInt64(campo, v)) throw EDAZaECFErro("Valor não numérico: " + campo);
    return double(v) / std::pow(10.0, casas);
}

std::string Corpo(const ECFPeerPedido& p) { return p.Campos.empty() ? std::string() : p.Campos[0]; }

// Turns the printer's rate name into the letter and index that VendeItem gets. T01 is a[6],
// because the programmable rates come after six fixed entries, and T03 is a[8]. With 8 entries T02
// still reads a[7], while T03 is refused, as are T00 and names of another shape.
std::string AliquotaMecaf(ECFPeer& peer, const std::string& codigo) {
    if (codigo == "F00") return "F1";
    if (codigo == "I00") return "I1";
    if (codigo == "N00" || codigo == "NN") return "N1";
    const int n = codigo.size() == 3 && codigo[0] == 'T' ? StrToIntDef(codigo.substr(1), -1) : -1;
    TDAZaECFAliquotas& a = peer.ECF().Aliquotas();
    if (n < 1 || 5 + n >= a.Count()) throw EDAZaECFErro("Aliquota não programada: " + codigo);
    return "T" + a[5 + n].Indice;
}

// A register's data (from position 6).
std::string Registrador(ECFPeer& peer, int nn) {
    TDAZaECF& e = peer.ECF();
    auto n = [](const std::string& s) { return StrToInt64Def(Trim(s), 0); };
    // Register nn is the total of rate Tnn, so 2 reads a[7]. Register 0 and rates not programmed
    // answer a zero total instead of a refusal.
    if (nn >= 0 && nn <= 15) {
        TDAZaECFAliquotas& a = e.Aliquotas();
        return Centavos(nn >= 1 && 5 + nn < a.Count() ? a[5 + nn].Total : 0, 15);
    }
    // Two tables of 16 share this range: 50 to 65 are payment forms 1 to 16, 66 to 81 are vouchers
    // 1 to 16. An entry that does not exist answers an empty description and a zero total, so a
    // host can walk the range without a refusal.
    if (nn >= 50 && nn <= 81) {
        std::string descricao;
        double total = 0;
        if (nn <= 65) {
            if (const TDAZaECFFormaPagamento* f = e.AchaFPGIndice(CampoNumerico(nn - 50 + 1, 2)))
                descricao = f->Descricao, total = f->Total;
        } else if (const TDAZaECFComprovanteNaoFiscal* c = e.AchaCNFIndice(CampoNumerico(nn - 66 + 1, 2))) {
            descricao = c->Descricao, total = c->Total;
        }
        // The conversion to CP850 comes before the field is made 16 wide, so the width is counted
        // on the text as it is sent.
        return CampoTexto(ToCodePage(descricao, "CP850"), 16) + Centavos(total, 15);
    }
    switch (nn) {
        case 32: return Centavos(e.TotalIsencao(), 15);
        case 33: return Centavos(e.TotalNaoTributado(), 15);
        case 34: return Centavos(e.TotalSubstituicaoTributaria(), 15);
        case 36: return Centavos(e.TotalDescontos(), 15);
        case 37: return Centavos(e.TotalAcrescimos(), 15);
        case 38: return Centavos(e.TotalCancelamentos(), 15);
        case 39: return Centavos(e.GrandeTotal(), 19);
        case 40: return Centavos(e.VendaBruta(), 19);
        case 41: return CampoNumerico(n(e.NumCupom()), 6);
        case 42: return CampoNumerico(n(e.NumCRZ()), 4);
        case 43: return CampoNumerico(n(e.NumCRO()), 4);
        case 47: return CampoTexto("1.00", 7);
        case 48: return CampoNumerico(n(e.NumECF()), 6);
        case 49: return CampoTexto(Trim(e.NumSerie()), 10);
        case 82: return CampoNumerico(n(e.NumCCF()), 6) + CampoNumerico(n(e.NumCOOInicial()), 6);
        case 83: return FormatDateTime("dd/mm/yy", e.DataMovimento());
        case 84: {
            int r = e.Arredonda() ? 64 : 0;
            if (e.Estado() == estRelatorio || e.Estado() == estNaoFiscal) r |= 1;
            return Hexa2(r);
        }
        // One bit per rate, set when its type is 'S'. Rates 1 to 7 use bits 1 to 7 of the low
        // byte, rates 8 to 15 bits 0 to 7 of the high byte: rate 3 alone gives "000008", rate 9
        // alone "000200".
        case 86: {
            int altas = 0, baixas = 0;
            TDAZaECFAliquotas& a = e.Aliquotas();
            for (int i = 1; i < 16 && 5 + i < a.Count(); ++i)
                if (a[5 + i].Tipo() == 'S') (i < 8 ? baixas : altas) |= 1 << (i < 8 ? i : i - 8);
            return "00" + Hexa2(altas) + Hexa2(baixas);
        }
        case 87: return std::string(45, '0');
        case 88: return CampoTexto(e.CNPJ(), 18) + CampoTexto(e.IE(), 15);
        case 96: return Centavos(e.Subtotal(), 15);
        // Magnitude and sign go separately. With 8.00 paid on a subtotal of 10.00, d is -2: the
        // field holds 2.00 and a "-" follows. An exact payment gets "+".
        case 97: {
            const double d = e.TotalPago() - e.Subtotal();
            return Centavos(std::fabs(d), 15) + (d < 0 ? "-" : "+");
        }
        default: throw EDAZaECFErro("Comando inexistente: 34M" + CampoNumerico(nn, 2));
    }
}

}  // namespace

std::string CodecMecaf::Quadro(const std::string& comando) { return std::string("\x02\x1B$") + comando + ETX; }

// The longer keys have to be tried first: "150" and "151" cut to two characters would both be
// "15", which the table lacks. A new three-character command needs a place in this list as well as
// in the table.
std::string CodecMecaf::Chave(const std::string& texto) {
    if (texto.rfind("34M", 0) == 0) return "34M";
    for (const char* tres : {"150", "151", "160", "260", "240", "011"})
        if (texto.rfind(tres, 0) == 0) return tres;
    return texto.substr(0, 2);
}

CodecMecaf::CodecMecaf() {
    auto nada = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer, p);
            return std::string();
        };
    };
    tabela_.Comandos = {
        {"32", [](ECFPeer& peer, const ECFPeerPedido&) {
             // Five status bytes in hexadecimal, the second and fourth fixed at "00". During
             // payment with the drawer open, a is 1, p is 2 and c is 2, so the reply is
             // "0100020002".
             TDAZaECF& e = peer.ECF();
             const TDAZaECFEstado estado = e.Estado();
             int a = 0, p = 0, c = 0;
             if (estado == estVenda || estado == estPagamento) a |= 1;
             if (estado == estBloqueada) a |= 4;
             if (estado == estRequerZ) a |= 32;
             if (e.HorarioVerao()) a |= 64;
             if (e.GavetaAberta()) p |= 2;
             if (e.PoucoPapel()) p |= 64;
             if (estado == estPagamento) c |= 2;
             return Hexa2(a) + "00" + Hexa2(p) + "00" + Hexa2(c);
         }},
        {"33", [](ECFPeer& peer, const ECFPeerPedido&) {
             return FormatDateTime("dd/mm/yy hh:nn:ss", peer.ECF().DataHora());
         }},
        {"34M", [](ECFPeer& peer, const ECFPeerPedido& p) {
             int nn = -1;
             if (!TryStrToInt(Corpo(p), nn)) throw EDAZaECFErro("Valor não numérico: " + Corpo(p));
             return Registrador(peer, nn);
         }},
        {"30", [](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECFAliquotas& a = peer.ECF().Aliquotas();
             std::string r = "0000";
             for (int i = 1; i < 16; ++i) r += CampoResposta(5 + i < a.Count() ? a[5 + i].Aliquota : 0, 2, 4);
             return r;
         }},
        {"10", nada([](ECFPeer& peer, const ECFPeerPedido& p) { peer.ECF().AbreCupom(Trim(Corpo(p))); })},
        {"11", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             // An empty body yields marker 0 and is refused here, before the substr calls that
             // would throw on positions past its end.
             const char marca = c.empty() ? 0 : c[0];
             if (marca != 'G' && marca != 'H') throw EDAZaECFErro("Caracteres inválidos no Comando");
             const double qtd = Valor(c.substr(1, 7), 3);
             const double preco = Valor(c.substr(8, 11), marca == 'H' ? 3 : 2);
             const size_t fim = c.find_first_of("%&", 19);
             if (fim == std::string::npos) throw EDAZaECFErro("A sintaxe do comando está errada");
             const std::string aliquota = c.substr(19, fim - 19);
             const bool percentual = c[fim] == '%';
             // The rest hangs on the marker's place: "%" is followed by 4 digits, "&" by 15. With
             // T01 the marker is at 22, so "%" puts the unit at 27, the code at 29 and, after one
             // skipped position, the description at 43.
             const size_t resto = fim + (percentual ? 5 : 16);
             const double desconto = Valor(c.substr(fim + 1, percentual ? 4 : 15), 2);
             const std::string unidade = Trim(c.substr(resto, 2));
             const std::string codigo = Trim(c.substr(resto + 2, 13));
             const std::string descricao = Trim(FromCodePage(c.substr(resto + 16), "CP850"));
             peer.ECF().VendeItem(codigo, descricao, AliquotaMecaf(peer, aliquota), qtd, preco, desconto, unidade,
                                  percentual ? "%" : "$", "D", -1);
         })},
        {"06", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             const bool acrescimo = !c.empty() && c[0] == '@';
             const double v = Valor(c.substr(acrescimo ? 2 : 1, 15), 2);
             peer.ECF().SubtotalizaCupom(acrescimo ? v : -v);
         })},
        {"07", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             TDAZaECF& e = peer.ECF();
             const double v = Valor(c.substr(2, 15), 2);
             if (v == 0) return;  // the change: given by the printer itself
             // The first payment ends the item phase with no adjustment; later ones find the
             // coupon already in payment. The zero test above comes first so that a zero amount
             // leaves the coupon's state alone.
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);
             std::string obs = c.size() > 17 ? c.substr(17) : std::string();
             if (!obs.empty() && (obs[0] == '2' || obs[0] == '4') && obs.size() > 1) obs = obs.substr(1);
             e.EfetuaPagamento(CampoNumerico(StrToIntDef(c.substr(0, 2), -1) + 1, 2), v, Trim(obs));
         })},
        {"08", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             if (c.empty() || c[0] != 'S') throw EDAZaECFErro("A sintaxe do comando está errada");
             const size_t n = size_t(StrToIntDef(c.substr(1, 3), -1));
             // The announced length must match the body: "S005" needs nine characters in total. It
             // is checked before the conversion from CP850, since it counts bytes as sent.
             if (c.size() != 4 + n) throw EDAZaECFErro("A sintaxe do comando está errada");
             peer.ECF().FechaCupom(FromCodePage(c.substr(4), "CP850"));
         })},
        {"12", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().CancelaItemVendido(StrToIntDef(Corpo(p), 0));
         })},
        {"14", nada([](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             if (e.Estado() == estVenda && peer.Virtual().Cupom().Itens().Count() == 0)
                 throw EDAZaECFErro("Nenhum Item foi vendido ainda");
             e.CancelaCupom();
         })},
        {"150", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().LeituraX(); })},
        {"151", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreRelatorioGerencial(1); })},
        {"160", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().ReducaoZ(); })},
        {"260", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().LinhaRelatorioGerencial(TrimRight(FromCodePage(Corpo(p), "CP850")));
         })},
        {"21", nada([](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             if (e.Estado() == estRelatorio) e.FechaRelatorio();
             else if (e.Estado() == estNaoFiscal) e.FechaNaoFiscal();
             else throw EDAZaECFErro("O Estado não é de relatório");
         })},
        {"22", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreNaoFiscal(); })},
        {"23", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             peer.ECF().RegistraItemNaoFiscal(CampoNumerico(StrToIntDef(c.substr(0, 2), 0) - 15, 2),
                                              Valor(c.substr(2, 15), 2));
         })},
        {"25", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().CancelaNaoFiscal(); })},
        {"240", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreGaveta(); })},
        {"27", nada([](ECFPeer&, const ECFPeerPedido&) {})},
        {"29", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             std::string d = Trim(FromCodePage(c.substr(2), "CP850"));
             if (StrToIntDef(c.substr(0, 2), 0) >= 16)
                 peer.ECF().ProgramaComprovanteNaoFiscal(d, "", "");
             else
                 peer.ECF().ProgramaFormaPagamento(d, false, "");
         })},
        {"46", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             peer.ECF().ProgramaAliquota(Valor(c.substr(2, 4), 2), c.substr(6, 3) == "001" ? 'S' : 'T', "");
         })},
        {"50", nada([](ECFPeer&, const ECFPeerPedido&) {})},
    };
    // The left side is a piece of a refusal message: "Aliquota não programada: T09" holds
    // "Aliquota" and so answers 18. Rewording a throw without keeping its piece changes the code
    // the host sees.
    tabela_.Erros = {
        {"Cupom de venda já iniciado", "23"},
        {"Aliquota", "18"},
        {"Dia já foi fechado", "29"},
        {"Nenhum Item foi vendido", "51"},
        {"Total Pago é inferior", "58"},
        {"Valor não numérico", "03"},
        {"Comando inexistente", "02"},
        {"O Estado", "22"},
        {"", "10"},
    };
    tabela_.ComandoDesconhecido = "02";
}

// A result of 0 asks for more input, Lixo marks a first byte that cannot start a frame, and
// another value is the frame's length with its ETX. The first ETX ends the frame, so command text
// cannot hold that byte.
size_t CodecMecaf::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != STX) return Lixo;
    const size_t fim = entrada.find(ETX);
    return fim == std::string_view::npos ? 0 : fim + 1;
}

bool CodecMecaf::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    if (quadro.size() < 5 || quadro[0] != STX || quadro[1] != '\x1B' || quadro[2] != '$' || quadro.back() != ETX)
        return false;
    const std::string texto(quadro.substr(3, quadro.size() - 4));
    pedido.Comando = Chave(texto);
    pedido.Campos = {texto.substr(std::min(pedido.Comando.size(), texto.size()))};
    return true;
}

std::string CodecMecaf::Rejeita(std::string_view) { return std::string(1, STX) + "-000012" + ETX; }

std::string CodecMecaf::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (!resultado.Ok) return std::string(1, STX) + "-0000" + resultado.Erro + ETX;
    // In the table the keys starting with '3' are the ones that return data, so this test tells a
    // query from a command. A new query under another first digit would get just the "00" or "01"
    // status. poucoPapel_ is separate from the memory's paper state that command 32 reports.
    const bool consulta = !pedido.Comando.empty() && pedido.Comando[0] == '3';
    return std::string(1, STX) + "+0000" + (consulta ? resultado.Dados : poucoPapel_ ? "01" : "00") + ETX;
}

}  // namespace vantre::test
