/*
 * Plays the printer's side of the exchange. FimDoQuadro cuts the incoming bytes into a frame,
 * Decodifica checks it and splits it into sequence number, two-character command and remaining
 * text, the handlers in tabela_ carry the command out on the peer's TDAZaECF, and Responde frames
 * the outcome. A handler that only acts returns empty text, which Responde turns into "00"; one
 * that refuses throws a message whose words appear in tabela_.Erros beside a code. The public
 * counters and flags let a test bend the replies and are read while a command is being answered.
 */
#include "support/ecf/CodecYanco.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kSTXY = 0x02, kETXY = 0x03, kDC4Y = 0x14, kNAKY = 0x15;

std::string RestoYanco(const ECFPeerPedido& p) { return p.Campos.empty() ? std::string() : p.Campos[0]; }

// The host sends amounts and quantities as whole thousandths without a separator: "000001500"
// gives 1.5. Text that is no whole number throws.
double MilesimosYanco(const std::string& digitos) {
    int64_t v = 0;
    if (!TryStrToInt64(digitos, v)) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    return double(v) / 1000.0;
}

std::string CentavosYanco(double valor) { return CampoResposta(valor, 2, 14); }

// The memory's taxed rates in the printer's order: the rate of index i (1..13) is the i-th.
std::vector<TDAZaECFAliquota*> TaxadasYanco(TDAZaECF& e) {
    // The pointers lead into the memory's own table, so callers build this list anew for each
    // command and do not keep it.
    std::vector<TDAZaECFAliquota*> r;
    TDAZaECFAliquotas& a = e.Aliquotas();
    // Empty indexes and those starting with a letter drop out. The printer's number is the place
    // in this list, not the index itself. The cast keeps std::isdigit defined for bytes above 127.
    for (int i = 0; i < a.Count(); ++i)
        if (!a[i].Indice.empty() && std::isdigit(static_cast<unsigned char>(a[i].Indice[0]))) r.push_back(&a[i]);
    return r;
}

// The printer's tax code ("01".."13", "14" F, "15" I, "16" N) as the memory's.
std::string AliquotaYanco(TDAZaECF& e, const std::string& codigo) {
    if (codigo == "14") return "F1";
    if (codigo == "15") return "I1";
    if (codigo == "16") return "N1";
    const auto t = TaxadasYanco(e);
    // Text that is no number becomes 0 and is refused like a number past the last rate. With two
    // rates programmed, "02" takes t[1] and "03" throws.
    const int i = StrToIntDef(codigo, 0);
    if (i < 1 || i > int(t.size())) throw EDAZaECFErro("Aliquota " + codigo + " não programada");
    return "T" + t[size_t(i - 1)]->Indice;
}

// The memory's payment forms as the printer numbers them from 1 (the change is none of them).
std::string FormasYanco(TDAZaECF& e) {
    std::string r;
    TDAZaECFFormasPagamento& f = e.FormasPagamento();
    // 450 bytes hold 30 entries of 15, so forms past the thirtieth are left out and free places
    // get dashes.
    for (int i = 0; i < f.Count() && r.size() < 450; ++i) {
        if (f[i].Indice == "00") continue;
        // Converting before cutting makes the 15 count printer bytes: an accented letter is one
        // byte in CP1252 but more in UTF-8, where the cut could split it.
        std::string d = ToCodePage(f[i].Descricao, "CP1252").substr(0, 15);
        d.resize(15, ' ');
        r += d;
    }
    while (r.size() < 450) r += "---            ";
    return r;
}

// The tables' answer: rates, forms from position 98, CRO and CRZ at 750 and 755.
std::string TabelasYanco(TDAZaECF& e) {
    // The offsets are fixed, so each field must be exactly as wide as the span it replaces, or
    // everything behind it moves.
    std::string r(760, ' ');
    const auto t = TaxadasYanco(e);
    for (int i = 1; i <= 13; ++i) {
        const double v = i <= int(t.size()) ? t[size_t(i - 1)]->Aliquota : 0;
        // Rate 1 fills offsets 1 to 4 and rate 13 offsets 61 to 64, with a blank between
        // neighbours; a rate not programmed is sent as 0.
        r.replace(size_t(5 * i - 4), 4, CampoResposta(v, 2, 4));
    }
    r.replace(97, 450, FormasYanco(e));
    r.replace(749, 4, CampoNumerico(StrToIntDef(e.NumCRO(), 0), 4));
    r.replace(754, 4, CampoNumerico(StrToIntDef(e.NumCRZ(), 0), 4));
    return r;
}

std::string RegistroYanco(ECFPeer& peer, const std::string& n) {
    TDAZaECF& e = peer.ECF();
    const int r = StrToIntDef(n, -1);
    // Registers 54 to 66 are the totals of the thirteen rates, 54 being t[0]. A place without a
    // rate answers zero instead of refusing.
    if (r >= 54 && r < 54 + 13) {
        const auto t = TaxadasYanco(e);
        return CentavosYanco(r - 54 < int(t.size()) ? t[size_t(r - 54)]->Total : 0);
    }
    switch (r) {
        case 1: return CentavosYanco(e.GrandeTotal());
        case 3: return CentavosYanco(e.VendaBruta());
        case 4: return CentavosYanco(e.TotalAcrescimos());
        case 5: return CentavosYanco(0);
        case 6: return CentavosYanco(e.TotalDescontos());
        case 7: return CentavosYanco(0);
        case 8: return "000" + CentavosYanco(e.TotalCancelamentos());
        case 67: return CentavosYanco(e.TotalSubstituicaoTributaria());
        case 68: return CentavosYanco(e.TotalIsencao());
        case 69: return CentavosYanco(e.TotalNaoTributado());
        case 70: return FormatDateTime("hh:nn", e.DataHora()) + (e.HorarioVerao() ? "V" : "N");
        case 71: return FormatDateTime("dd/mm/yy", e.DataHora());
        case 72: return CentavosYanco(e.Subtotal());
        case 73: return "CN" + e.CNPJ();
        case 74: return "IE" + e.IE();
        case 76: return CampoNumerico(StrToIntDef(e.NumECF(), 1), 4);
        case 77: return CampoNumerico(StrToIntDef(e.NumCupom(), 0), 6);
        default: throw EDAZaECFErro("Registrador inexistente: " + n);
    }
}


}  // namespace

// The sum is taken once STX, number, text and ETX are in place, so it covers them all and not
// itself.
std::string CodecYanco::Quadro(int seq, const std::string& texto) {
    std::string q(1, kSTXY);
    q += CampoNumerico(seq, 4);
    q += texto;
    q += kETXY;
    q += Soma16Bytes(q, true);
    return q;
}

std::string CodecYanco::Status(ECFPeer& peer) {
    TDAZaECF& e = peer.ECF();
    char dia = '2', documento = '1';
    switch (e.Estado()) {
        case estVenda: documento = '2'; break;
        case estPagamento: documento = '4'; break;
        case estRelatorio: documento = '5'; break;
        case estNaoFiscal: documento = '6'; break;
        case estRequerX: dia = '3'; break;
        case estBloqueada: dia = '4'; break;
        default: break;
    }
    std::string s(50, '0');
    s[2] = dia;
    s[6] = '1';  // drawer closed
    s[10] = documento;
    TDateTime movimento = e.DataHora();
    // The fiscal day's date is preferred; when the memory throws or gives no positive date, the
    // current date stays in the answer.
    try {
        const TDateTime m = e.DataMovimento();
        if (m.Value > 0) movimento = m;
    } catch (const Exception&) {
    }
    s.replace(44, 6, FormatDateTime("ddmmyy", movimento));
    return s;
}

CodecYanco::CodecYanco() {
    // Adapts an action on the memory to a handler: it passes the text after the command and
    // returns no data. An exception from the action passes through.
    auto faz = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), RestoYanco(p));
            return std::string();
        };
    };
    tabela_.Comandos = {
        {"1F", [](ECFPeer&, const ECFPeerPedido& p) { return RestoYanco(p) == "DAZA" ? std::string("DAZA") : std::string(); }},
        {"25", [this](ECFPeer& peer, const ECFPeerPedido&) {
             // PoucoPapel is looked up on each request and stays in force until the test clears
             // it, unlike FimDePapel, which counts down.
             std::string s = Status(peer);
             if (PoucoPapel) s[8] = '1';
             return s;
         }},
        {"34", [](ECFPeer& peer, const ECFPeerPedido& p) { return RegistroYanco(peer, RestoYanco(p)); }},
        {"2D", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::string serie = peer.ECF().NumSerie().substr(0, 10);
             serie.resize(10, ' ');
             return "0000000" + serie + "01";
         }},
        {"2E", [](ECFPeer& peer, const ECFPeerPedido&) { return TabelasYanco(peer.ECF()); }},
        {"13", faz([](TDAZaECF& e, const std::string& r) {
             if (r != "0") throw EDAZaECFErro("Função inexistente: 13" + r);
             e.AbreCupom();
         })},
        {"14", faz([](TDAZaECF& e, const std::string& r) {
             // The fields lie at fixed offsets: code 0 to 12, description 17 to 42, unit price 43
             // to 51, quantity 52 to 58. The tax code runs from 71 up to, but not including, the
             // last byte, so 73 bytes leave it one character.
             if (r.size() < 73) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             const std::string codigo = Trim(r.substr(0, 13));
             const std::string descricao = Trim(FromCodePage(r.substr(17, 26), "CP1252"));
             const double unitario = MilesimosYanco(r.substr(43, 9)), qtd = MilesimosYanco(r.substr(52, 7));
             const std::string aliquota = r.substr(71, r.size() - 72);
             e.VendeItem(codigo, descricao, AliquotaYanco(e, aliquota), qtd, unitario, 0, "UN");
         })},
        {"18", faz([](TDAZaECF& e, const std::string& r) {
             if (r.size() != 17) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             // The last byte picks both kind and direction: '0' discount in money, '1' discount in
             // percent, '3' surcharge in percent, anything else surcharge in money. The percentage
             // has two decimals, so "1000" gives 1.0 as thousandths and 10 after the
             // multiplication.
             const char tipo = r[16];
             const bool percentual = tipo == '1' || tipo == '3';
             const double v = percentual ? MilesimosYanco(r.substr(12, 4)) * 10 : MilesimosYanco(r.substr(0, 12));
             e.DescontoAcrescimoItemAnterior(v, tipo == '1' || tipo == '0' ? "D" : "A", percentual ? "%" : "$", 0);
         })},
        {"1B", faz([](TDAZaECF& e, const std::string& r) {
             if (r.size() != 18) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             const double v = MilesimosYanco(r.substr(0, 13));
             // The memory takes one signed value: '2' adds it as a surcharge, any other byte makes
             // it a discount.
             e.SubtotalizaCupom(r[17] == '2' ? v : -v);
         })},
        {"15", faz([](TDAZaECF& e, const std::string& r) {
             if (r.size() != 15) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);  // the first payment totals the coupon
             e.EfetuaPagamento(r.substr(0, 2), MilesimosYanco(r.substr(2)));
         })},
        {"16", faz([](TDAZaECF& e, const std::string& r) {
             if (r.compare(0, 2, "00") != 0) throw EDAZaECFErro("Função inexistente: 16" + r);
             // One command closes both kinds of document, so the state decides; the text after
             // "00" is used only as the coupon's footer.
             if (e.Estado() == estRelatorio)
                 e.FechaRelatorio();
             else
                 e.FechaCupom(TrimRight(FromCodePage(r.substr(2), "CP1252")));
         })},
        {"1E", faz([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })},
        {"1D", faz([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })},
        {"35", faz([](TDAZaECF& e, const std::string& r) { e.CancelaItemVendido(StrToIntDef(r.substr(0, 3), 0)); })},
        {"26", faz([](TDAZaECF& e, const std::string&) { e.AbreGaveta(); })},
        {"12", faz([](TDAZaECF& e, const std::string& r) {
             if (r == "1")
                 e.LeituraX();
             else
                 e.AbreRelatorioGerencial(0);
         })},
        {"24", faz([](TDAZaECF& e, const std::string& r) {
             if (!r.empty() && r[0] == '1')
                 e.LeituraX();
             else
                 e.AbreRelatorioGerencial(0);
         })},
        {"22", faz([](TDAZaECF& e, const std::string&) { e.ReducaoZ(TDateTime()); })},
        {"2A", faz([](TDAZaECF& e, const std::string& r) {
             // The first byte is not part of the printed line. The minimum keeps substr from
             // throwing when the text is empty.
             e.LinhaRelatorioGerencial(TrimRight(FromCodePage(r.substr(std::min<size_t>(1, r.size())), "CP1252")));
         })},
        {"2C", faz([](TDAZaECF& e, const std::string&) { e.FechaRelatorio(); })},
        {"08", faz([](TDAZaECF& e, const std::string& r) { e.MudaHorarioVerao(r == "1"); })},
        {"11", faz([](TDAZaECF& e, const std::string& r) { e.IdentificaOperador(TrimRight(r)); })},
        {"28", faz([](TDAZaECF& e, const std::string& r) {
             if (r.size() != 21) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             // With '1' at the end the range is two four-digit reduction numbers from offset 12;
             // otherwise it is two day-month-year groups of six digits from offset 0, the year
             // counted from 2000.
             if (r[20] == '1')
                 e.LeituraMemoriaFiscal(StrToIntDef(r.substr(12, 4), 0), StrToIntDef(r.substr(16, 4), 0));
             else
                 e.LeituraMemoriaFiscal(
                     EncodeDate(2000 + StrToIntDef(r.substr(4, 2), 0), StrToIntDef(r.substr(2, 2), 1), StrToIntDef(r.substr(0, 2), 1)),
                     EncodeDate(2000 + StrToIntDef(r.substr(10, 2), 0), StrToIntDef(r.substr(8, 2), 1), StrToIntDef(r.substr(6, 2), 1)));
         })},
    };
    tabela_.Erros = {
        {"Redução Z já emitida", "49"},
        {"Cupom Fiscal aberto", "54"},
        {"Cupom de venda já iniciado", "54"},
        {"Cupom Não Fiscal já iniciado", "43"},
        {"Total Pago é inferior", "32"},
        {"Total pago já foi atingido", "31"},
        {"Nenhum Item", "32"},
        {"Aliquota", "34"},
        {"Parâmetros inválidos", "35"},
        {"Forma de Pagamento", "35"},
        {"Função inexistente", "40"},
        {"Registrador inexistente", "40"},
        {"Estado", "41"},
        {"", "53"},
    };
    tabela_.ComandoDesconhecido = "40";
}

size_t CodecYanco::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != kSTXY) return Lixo;
    // The search starts behind STX and the four digits. For STX "0007" "22" ETX and two sum bytes,
    // ETX is at 7 and the frame is 10 long; 0 asks for more bytes.
    const size_t etx = entrada.find(kETXY, 5);
    if (etx == std::string_view::npos || entrada.size() < etx + 3) return 0;
    return etx + 3;
}

bool CodecYanco::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    // Ten bytes are the shortest frame: STX, four digits, a two-character command, ETX and the
    // sum. The request is filled only after every check has passed.
    if (quadro.size() < 10) return false;
    if (quadro.substr(quadro.size() - 2) != Soma16Bytes(quadro.substr(0, quadro.size() - 2), true)) return false;
    int64_t seq = 0;
    if (!TryStrToInt64(quadro.substr(1, 4), seq)) return false;
    const std::string texto(quadro.substr(5, quadro.size() - 8));
    if (texto.size() < 2) return false;
    pedido.Sequencia = int(seq);
    pedido.Comando = texto.substr(0, 2);
    pedido.Campos = {texto.substr(2)};
    return true;
}

std::string CodecYanco::Rejeita(std::string_view) { return std::string(1, kNAKY); }

std::string CodecYanco::Recebido(const ECFPeerPedido&) { return std::string(1, kDC4Y); }

std::string CodecYanco::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer&) {
    int seq = pedido.Sequencia;
    // Each reply uses up one count. The number moves on by one, and 9999 wraps to 1, not 0.
    if (OutraSequencia > 0) {
        --OutraSequencia;
        seq = seq >= 9999 ? 1 : seq + 1;
    }
    std::string dados = resultado.Ok ? (resultado.Dados.empty() ? std::string("00") : resultado.Dados) : resultado.Erro;
    // Paper out replaces the data or the refusal code alike, after the result has been worked out.
    if (FimDePapel > 0) {
        --FimDePapel;
        dados = "10";
    }
    std::string r = Resposta(seq, dados);
    // The new sum runs from the byte after STX through ETX: the length minus STX and the two old
    // sum bytes.
    if (SomaSemSTX) r.replace(r.size() - 2, 2, Soma16Bytes(std::string_view(r).substr(1, r.size() - 3), true));
    return r;
}

}  // namespace vantre::test
