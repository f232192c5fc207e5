/*
 * Takes commands framed by ESC "f" and a closing "XXXXX", with no check sum, and answers in short
 * codes. Chave finds the command by its leading digits, the rest of the text goes on as a single
 * field, and the handlers cut their arguments out of that field by fixed positions before acting
 * on the peer's fiscal memory. Replies start with "!" when accepted and are a one-character code
 * when refused, except for the two status queries, which answer with the bare value. The footer
 * text waits in rodape_ from its own command until the one that closes the document.
 */
#include "support/ecf/CodecUrano.h"

#include <cmath>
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

const char kFim[] = "XXXXX";

std::string Corpo(const ECFPeerPedido& p) { return p.Campos.empty() ? std::string() : p.Campos[0]; }

// Amounts come as plain digits with the decimal places implied: "000001250" with 2 places is
// 12.50.
double Valor(const std::string& campo, int casas) {
    int64_t v = 0;
    if (!TryStrToInt64(campo, v)) throw EDAZaECFErro("Valor Unitário inválido: " + campo);
    return double(v) / std::pow(10.0, casas);
}

// A numeric register: "." as the decimal mark, 21 bytes.
std::string Numero(double v) { return CampoTexto(StringReplaceAll(FormatFloat("0.00", v), ",", "."), 21); }
std::string Texto(const std::string& t) { return CampoTexto(ToCodePage(t, "CP850"), 21); }

// Codes "00" to "06" are the "T" rates at positions 6 to 12 of the memory's list, so "02" reads
// a[8]. Anything else but 16 to 18, and a rate the list doesn't reach, is refused.
std::string AliquotaUrano(ECFPeer& peer, const std::string& codigo) {
    if (codigo == "16") return "F1";
    if (codigo == "17") return "I1";
    if (codigo == "18") return "N1";
    const int n = StrToIntDef(codigo, -1);
    TDAZaECFAliquotas& a = peer.ECF().Aliquotas();
    if (n < 0 || n > 6 || 6 + n >= a.Count()) throw EDAZaECFErro("Aliquota inexistente: " + codigo);
    return "T" + a[6 + n].Indice;
}

std::string Registrador(ECFPeer& peer, int nn) {
    TDAZaECF& e = peer.ECF();
    TDAZaECFAliquotas& a = e.Aliquotas();
    if (nn >= 6 && nn <= 12) return Numero(nn < a.Count() ? a[nn].Total : 0);  // rate i: register 6 + i
    // The percentage of the rate whose total is in the register 28 below: 35 gives i = 7, the rate
    // of register 7.
    if (nn >= 34 && nn <= 40) {
        const int i = 6 + nn - 34;
        return Texto(i < a.Count() ? FormatFloat("00.00", a[i].Aliquota) : "0,00");
    }
    if (nn >= 42 && nn <= 61) {
        // Registers 42 to 51 hold the names and 52 to 61 the totals of the same ten forms: 45 and
        // 55 both give index "04". A form not in the memory reads as blank or zero, not as an
        // error.
        const TDAZaECFFormaPagamento* f = e.AchaFPGIndice(CampoNumerico((nn < 52 ? nn - 42 : nn - 52) + 1, 2));
        if (nn < 52) return Texto(f ? f->Descricao : "");
        return Numero(f ? f->Total : 0);
    }
    if (nn >= 62 && nn <= 76) {
        const TDAZaECFComprovanteNaoFiscal* c = e.AchaCNFIndice(CampoNumerico(nn - 62 + 1, 2));
        return Texto(c ? c->Descricao : "");
    }
    switch (nn) {
        case 0: return Numero(e.Subtotal());
        case 1: return Numero(e.GrandeTotal());
        case 2: return Numero(e.TotalCancelamentos());
        case 4: return Numero(e.TotalDescontos());
        case 5: return Numero(e.TotalAcrescimos());
        case 13: return Numero(e.TotalIsencao());
        case 14: return Numero(e.TotalNaoTributado());
        case 15: return Numero(e.TotalSubstituicaoTributaria());
        case 17: return Texto(e.NumCOOInicial());
        case 18: return Texto(e.NumCupom());
        case 20: return Texto(e.NumGNF());
        case 23: return Texto(e.NumCRO());
        case 24: return Texto(e.NumCRZ());
        case 25: return Texto(Trim(e.NumSerie()));
        case 26: return Texto(e.NumECF());
        case 27: return Texto(FormatDateTime("dd/mm/yy", e.DataHora()));
        case 28: return Texto(FormatDateTime("hh:nn:ss", e.DataHora()));
        case 30: return Texto(e.CNPJ());
        case 31: return Texto(e.IE());
        // What the grand total was before the gross sales now counted in it.
        case 32: return Numero(e.GrandeTotal() - e.VendaBruta());
        case 97: return Texto("1.00");
        default: throw EDAZaECFErro("Comando inexistente: 24" + CampoNumerico(nn, 2));
    }
}

char Estado(TDAZaECFEstado e) {
    switch (e) {
        case estLivre: return 'v';
        case estVenda:
        case estNaoFiscal: return 'w';
        case estPagamento: return 'x';
        case estBloqueada: return '|';
        case estRequerZ: return '2';
        case estRelatorio: return '}';
        default: return 'c';
    }
}

}  // namespace

// The literal is in two pieces because \x takes every hex digit that follows, and 'f' is one. The
// closing "XXXXX" isn't added, so for a whole frame comando must bring it.
std::string CodecUrano::Quadro(const std::string& comando) { return "\x1B" "f" + comando; }

std::string CodecUrano::Chave(const std::string& texto) {
    // This longer form, "16" with 20 bytes and the five of the terminator, has to be tested first:
    // a body starting with 0 or 1 would otherwise be taken for "160" or "161".
    if (texto.rfind("16", 0) == 0 && texto.size() == 22 + 5) return "16";
    // Three-digit codes are tried before falling back to two; cut to two, "110" and "111" would be
    // the same command.
    for (const char* tres : {"030", "050", "081", "090", "100", "110", "111", "160", "161", "170", "200", "271"})
        if (texto.rfind(tres, 0) == 0) return tres;
    return texto.substr(0, 2);
}

CodecUrano::CodecUrano() {
    auto nada = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer, p);
            return std::string();
        };
    };
    tabela_.Comandos = {
        {"23", [](ECFPeer& peer, const ECFPeerPedido&) { return std::string(1, Estado(peer.ECF().Estado())); }},
        {"271", [](ECFPeer& peer, const ECFPeerPedido&) { return std::string(peer.ECF().PoucoPapel() ? "1" : "0"); }},
        {"24", [](ECFPeer& peer, const ECFPeerPedido& p) {
             int nn = -1;
             if (!TryStrToInt(Corpo(p).substr(0, 2), nn)) throw EDAZaECFErro("Comando inexistente: 24" + Corpo(p));
             return Registrador(peer, nn);
         }},
        {"00", nada([this](ECFPeer& peer, const ECFPeerPedido&) {
             // Drops a footer left by a coupon that never got to "050".
             rodape_.clear();
             peer.ECF().AbreCupom();
         })},
        {"01", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             // The body is 13 code + 66 description + 7 quantity + 9 price + 2 rate + 2 + 1 flag =
             // 100 bytes. The flag '2' gives the price three decimal places: "000012345" is then
             // 12.345, otherwise 123.45.
             if (c.size() < 100) throw EDAZaECFErro("Comando fora da sequência");
             const bool fracionaria = c[99] == '2';
             double qtd = 0;
             if (!TryStrToFloat(c.substr(79, 7), qtd)) throw EDAZaECFErro("Quantidade inválida");
             peer.ECF().VendeItem(Trim(c.substr(0, 13)), Trim(FromCodePage(c.substr(13, 66), "CP850")),
                                  AliquotaUrano(peer, c.substr(95, 2)), qtd, Valor(c.substr(86, 9), fracionaria ? 3 : 2),
                                  0, Trim(c.substr(97, 2)), "%", "D", -1);
         })},
        {"02", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().CancelaItemVendido(StrToIntDef(Corpo(p).substr(22, 3), 0));
         })},
        {"030", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             peer.ECF().DescontoAcrescimoItemAnterior(Valor(c.substr(26), 2), "D", "$", 0);
         })},
        {"04", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             TDAZaECF& e = peer.ECF();
             // A payment may come straight after the items, with no "090" or "100" before it; the
             // subtotal is then closed here with no adjustment.
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);
             // The protocol counts forms from 0 and the memory from "01", so "00" pays with "01".
             e.EfetuaPagamento(CampoNumerico(StrToIntDef(c.substr(0, 2), -1) + 1, 2), Valor(c.substr(19, 11), 2),
                               Trim(FromCodePage(c.substr(2, 17), "CP850")));
         })},
        {"050", nada([this](ECFPeer& peer, const ECFPeerPedido&) {
             TDAZaECF& e = peer.ECF();
             if (e.Estado() == estNaoFiscal) e.FechaNaoFiscal(rodape_);
             else e.FechaCupom(rodape_);
             // Cleared only once the document has closed; if closing throws, the footer is still
             // there for another "050".
             rodape_.clear();
         })},
        {"06", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             std::string bloco = Corpo(p);
             // A block is ten lines of 48 bytes, 480 in all; a NUL ends the text early and the
             // lines after it aren't printed.
             if (bloco.size() != 480) throw EDAZaECFErro("Comando fora da sequência: bloco de " + std::to_string(bloco.size()));
             const size_t nul = bloco.find('\0');
             if (nul != std::string::npos) bloco.resize(nul);
             TDAZaECF& e = peer.ECF();
             // Only the first block opens the report. Those after it find it open and add their
             // lines until "12" closes it.
             if (e.Estado() == estLivre) e.AbreRelatorioGerencial(1);
             for (size_t i = 0; i < bloco.size(); i += 48)
                 e.LinhaRelatorioGerencial(TrimRight(FromCodePage(bloco.substr(i, 48), "CP850")));
         })},
        {"07", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().CancelaCupom(); })},
        {"081", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().CancelaCupom(); })},
        {"090", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().SubtotalizaCupom(Valor(Corpo(p).substr(10, 10), 2));
         })},
        {"100", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             peer.ECF().SubtotalizaCupom(-Valor(Corpo(p).substr(10, 10), 2));
         })},
        {"110", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().LeituraX(); })},
        {"111", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().ReducaoZ(); })},
        {"12", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().FechaRelatorio(); })},
        {"170", nada([this](ECFPeer&, const ECFPeerPedido& p) { rodape_ = Trim(FromCodePage(Corpo(p), "CP850")); })},
        {"19", nada([](ECFPeer& peer, const ECFPeerPedido&) { peer.ECF().AbreGaveta(); })},
        {"200", nada([](ECFPeer&, const ECFPeerPedido&) {})},
        {"34", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             peer.ECF().IdentificaConsumidor(Trim(c.substr(43, 18)));
         })},
        {"41", nada([](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string c = Corpo(p);
             TDAZaECF& e = peer.ECF();
             if (e.Estado() == estLivre) e.AbreNaoFiscal();
             e.RegistraItemNaoFiscal(CampoNumerico(StrToIntDef(c.substr(0, 2), -1) + 1, 2), Valor(c.substr(22, 9), 2));
         })},
        {"16", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::vector<std::string> linhas;
             peer.ECF().LeituraMemoriaFiscalSerial(1, 9999, linhas);
             std::string r;
             for (const std::string& l : linhas) r += ToCodePage(l, "CP850") + "\r\n";
             return r;
         }},
    };
    // Keys are parts of the refusal's text. "Comando fora da sequência" has no key of its own and
    // falls to the empty one, "4", which therefore stands last.
    tabela_.Erros = {
        {"Cupom de venda já iniciado", "I"},
        {"Aliquota", "$"},
        {"Dia já foi fechado", "3"},
        {"Total Pago é inferior", "6"},
        {"Valor", "b"},
        {"Quantidade", "c"},
        {"Forma de Pagamento", "a"},
        {"Comando inexistente", "8"},
        {"", "4"},
    };
    tabela_.ComandoDesconhecido = "8";
}

size_t CodecUrano::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != '\x1B') return Lixo;
    // A lone ESC is kept waiting, since its 'f' may still be on the way.
    if (entrada.size() >= 2 && entrada[1] != 'f') return Lixo;
    const size_t fim = entrada.find(kFim);
    return fim == std::string_view::npos ? 0 : fim + 5;
}

bool CodecUrano::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    // Nine bytes are ESC, 'f', a two-digit command and the five of the terminator. With no check
    // sum, the shape is all that can be tested.
    if (quadro.size() < 9 || quadro[0] != '\x1B' || quadro[1] != 'f') return false;
    const std::string texto(quadro.substr(2));
    pedido.Comando = Chave(texto);
    pedido.Campos = {texto.substr(pedido.Comando.size(), texto.size() - pedido.Comando.size() - 5)};
    return true;
}

std::string CodecUrano::Rejeita(std::string_view) { return "8"; }

std::string CodecUrano::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    if (pedido.Comando == "23" || pedido.Comando == "271") return resultado.Ok ? resultado.Dados : "c";
    if (!resultado.Ok) return resultado.Erro.empty() ? std::string("4") : resultado.Erro;
    return "!" + resultado.Dados;
}

}  // namespace vantre::test
