/*
 * Plays the printer's side of ICash for tests: it cuts host bytes into frames, turns each into a
 * command with one raw text field, and answers from the peer's fiscal memory. Bytes pass through
 * Controle, which takes the host's ACK and NAK, and FimDoQuadro, which finds the frame's end;
 * Decodifica checks and splits the frame. The handlers in tabela_ cut fixed columns out of the
 * field, act on the memory and throw EDAZaECFErro to refuse, and Responde wraps the outcome with
 * the status bytes. Footer lines gather in rodape_ across commands until a closing command takes
 * them.
 */
#include "support/ecf/CodecICash.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "support/ecf/ECFPeer.h"

namespace vantre::test {

namespace {

constexpr char kSTXI = 0x02, kETXI = 0x03, kACKI = 0x06, kFFI = 0x0C, kNAKI = 0x15;

// The whole text after the two command letters is a single field, so each handler cuts its own
// columns from this string.
std::string RestoICash(const ECFPeerPedido& p) { return p.Campos.empty() ? std::string() : p.Campos[0]; }

// Amounts travel as digits with two implied decimals: "0001250" gives 12.50. Fields with three
// decimals go through here too and are divided by 10 more by the caller.
double CentesimosICash(const std::string& digitos) {
    int64_t v = 0;
    if (!TryStrToInt64(digitos, v)) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    return double(v) / 100.0;
}

// Converts before cutting, so n counts CP1252 bytes, one per character, and the padded result is n
// columns wide whatever the accents.
std::string TextoICash(const std::string& s, size_t n) {
    std::string r = ToCodePage(s, "CP1252").substr(0, n);
    r.resize(n, ' ');
    return r;
}

// The memory's taxed rates and ISS rates in the printer's registers 019..035, in their order.
std::vector<TDAZaECFAliquota*> AliquotasICash(TDAZaECF& e) {
    // Holds pointers into the memory's own list, not copies, so use them before the rates change.
    std::vector<TDAZaECFAliquota*> r;
    TDAZaECFAliquotas& a = e.Aliquotas();
    // An index that starts with a digit marks a taxed rate; the others are left out, and a
    // register's number counts only the ones kept.
    for (int i = 0; i < a.Count(); ++i)
        if (!a[i].Indice.empty() && std::isdigit(static_cast<unsigned char>(a[i].Indice[0]))) r.push_back(&a[i]);
    return r;
}

// "T18,00%" (or F1, I1, N1 in seven columns) as the memory's code.
std::string AliquotaDaMemoriaICash(TDAZaECF& e, const std::string& codigo) {
    // The code comes padded to seven columns, so "F1" and its like only match once trimmed.
    const std::string c = Trim(codigo);
    if (c == "F1" || c == "I1" || c == "N1") return c;
    if (c.size() == 7 && c.back() == '%') {
        double v = 0;
        if (!TryStrToFloat(c.substr(1, 5), v)) throw EDAZaECFErro("Aliquota inválida: " + c);
        // Both letter and percentage must match, since a T and an S rate may share a value; the
        // tolerance is half of the last decimal sent. "T18,00%" becomes "T" plus the index of the
        // T rate at 18.
        for (TDAZaECFAliquota* a : AliquotasICash(e))
            if (a->Tipo() == c[0] && std::abs(a->Aliquota - v) < 0.005) return std::string(1, c[0]) + a->Indice;
    }
    throw EDAZaECFErro("Aliquota não encontrada: " + c);
}

// Leaves out index "00", so the positions the host sends count from the first form after it.
std::vector<TDAZaECFFormaPagamento*> FormasICash(TDAZaECF& e) {
    std::vector<TDAZaECFFormaPagamento*> r;
    TDAZaECFFormasPagamento& f = e.FormasPagamento();
    for (int i = 0; i < f.Count(); ++i)
        if (f[i].Indice != "00") r.push_back(&f[i]);
    return r;
}

// Positions start at 1: "01" is the first form of FormasICash. Text that is no number counts as 0
// and is refused like a position past the end.
std::string FormaDaMemoriaICash(TDAZaECF& e, const std::string& posicao) {
    const auto f = FormasICash(e);
    const int i = StrToIntDef(posicao, 0) - 1;
    if (i < 0 || i >= int(f.size())) throw EDAZaECFErro("Forma de Pagamento não programada: " + posicao);
    return f[size_t(i)]->Indice;
}

// Positions start at 1 here too, but over the memory's full list, with no entry skipped.
std::string CNFDaMemoriaICash(TDAZaECF& e, const std::string& posicao) {
    TDAZaECFComprovantesNaoFiscais& c = e.ComprovantesNaoFiscais();
    const int i = StrToIntDef(posicao, 0) - 1;
    if (i < 0 || i >= c.Count()) throw EDAZaECFErro("Comprovante Não Fiscal não programado: " + posicao);
    return c[i].Indice;
}

// Gives a register's data in fixed columns. An unused slot in a table of rates, receipts or
// payment forms comes back as blanks of the full width, so the host can cut its columns either
// way; an unknown number is refused.
std::string RegistroICash(ECFPeer& peer, int n) {
    TDAZaECF& e = peer.ECF();
    auto num = [](const std::string& s, int d) { return CampoNumerico(StrToIntDef(Trim(s), 0), d); };
    // Twenty columns: the letter, five for the rate, a space and thirteen for the total, as in
    // "T18,00 " plus the total.
    if (n >= 19 && n <= 35) {
        const auto a = AliquotasICash(e);
        const size_t i = size_t(n - 19);
        if (i >= a.size()) return std::string(20, ' ');
        return std::string(1, a[i]->Tipo()) + FormatFloat("00.00", a[i]->Aliquota) + " " + CampoResposta(a[i]->Total, 2, 13);
    }
    // Only the even registers carry a total; 37, 39 and 41 answer zero.
    if (n >= 36 && n <= 41) {
        double v = 0;
        if (n == 36) v = e.TotalSubstituicaoTributaria();
        if (n == 38) v = e.TotalIsencao();
        if (n == 40) v = e.TotalNaoTributado();
        return std::string(7, '0') + CampoResposta(v, 2, 13);
    }
    // Thirty-three columns: total 13, space, counter 4, description 15.
    if (n >= 45 && n <= 64) {
        TDAZaECFComprovantesNaoFiscais& c = e.ComprovantesNaoFiscais();
        const int i = n - 45;
        if (i >= c.Count()) return std::string(33, ' ');
        return CampoResposta(c[i].Total, 2, 13) + " " + CampoNumerico(c[i].Contador, 4) + TextoICash(c[i].Descricao, 15);
    }
    // Thirty-one columns: total 14, space, description 15, and a flag telling whether the form
    // allows a linked coupon.
    if (n >= 65 && n <= 74) {
        const auto f = FormasICash(e);
        const size_t i = size_t(n - 65);
        if (i >= f.size()) return std::string(31, ' ');
        return CampoResposta(f[i]->Total, 2, 14) + " " + TextoICash(f[i]->Descricao, 15) + (f[i]->PermiteVinculado ? "1" : "0");
    }
    switch (n) {
        case 0: return num(e.NumCRO(), 4);
        case 1: return num(e.NumCRZ(), 4);
        case 2: return num(e.NumCOOInicial(), 6) + num(e.NumCupom(), 6);
        case 3: return num(e.NumGNF(), 6);
        case 4: return num(e.NumCCF(), 6);
        case 5: return num(e.NumGRG(), 6);
        case 8: return num(e.NumCDC(), 4);
        case 9: return CampoResposta(e.GrandeTotal(), 2, 18);
        case 10: return CampoResposta(e.VendaBruta(), 2, 18);
        case 11: return CampoResposta(e.TotalCancelamentos(), 2, 14);
        case 12: return CampoResposta(e.TotalDescontos(), 2, 14);
        case 13: return CampoResposta(e.TotalAcrescimos(), 2, 14);
        case 81: return FormatDateTime("ddmmyyyyhhnnss", e.DataHora());
        case 82: return std::string(e.GavetaAberta() ? "1" : "0") + "1" + (e.HorarioVerao() ? "1" : "0");
        // Before the memory has a movement date, the clock's date stands in for it.
        case 83: return FormatDateTime("ddmmyyyy", e.DataMovimento().Value > 0 ? e.DataMovimento() : e.DataHora());
        case 85: return num(e.NumLoja(), 4);
        case 86: return num(e.NumECF(), 4);
        case 89: return "01.00.00";
        case 90: return e.Operador();
        case 91: return e.NumSerie();
        case 94: return e.CNPJ();
        case 95: return e.IE();
        default: throw EDAZaECFErro("Comando inválido: 67" + CampoNumerico(n, 3));
    }
}

// The footer lines of blocks "0" + 48 columns, their blanks at the end dropped.
std::string LinhasDoBlocoICash(const std::string& bloco) {
    std::string r;
    // Steps by whole blocks of 49 and skips the first character of each; an incomplete block at
    // the end is ignored, so 60 characters give one line. Blank lines vanish, also between two
    // filled ones.
    for (size_t i = 0; i + 49 <= bloco.size(); i += 49) {
        const std::string l = TrimRight(bloco.substr(i + 1, 48));
        if (!l.empty()) r += (r.empty() ? "" : "\n") + l;
    }
    return r;
}

}  // namespace

std::string CodecICash::Quadro(const std::string& texto) {
    std::string q(1, kSTXI);
    q += texto;
    q += kETXI;
    // The sum covers STX through ETX, so it must be taken before its own bytes are appended;
    // Decodifica checks the same span.
    q += Soma16Bytes(q, true);
    return q;
}

// Responde asks for this after the command has run, so the host sees the state the command led to.
// States not listed count as '0'.
char CodecICash::ST1(ECFPeer& peer) {
    switch (peer.ECF().Estado()) {
        case estVenda: return '2';
        case estPagamento: return '4';
        case estNaoFiscal: return '7';
        case estRelatorio: return 'B';
        case estBloqueada: return 'D';
        case estRequerZ: return 'E';
        case estRequerX: return 'H';
        default: return '0';
    }
}

CodecICash::CodecICash() {
    // Adapts a handler that needs only the memory and the field's text. It returns no data, so
    // Responde answers with the two status bytes alone.
    auto faz = [](auto f) {
        return [f](ECFPeer& peer, const ECFPeerPedido& p) {
            f(peer.ECF(), RestoICash(p));
            return std::string();
        };
    };
    // Demands the exact length before a handler cuts columns, so the substr and index calls that
    // follow stay within the text.
    auto tamanho = [](const std::string& r, size_t n) {
        if (r.size() != n) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    };
    tabela_.Comandos = {
        {"10", faz([](TDAZaECF&, const std::string&) {})},
        {"67", [](ECFPeer& peer, const ECFPeerPedido& p) {
             const std::string r = RestoICash(p);
             int n = 0;
             if (r.size() != 3 || !TryStrToInt(r, n)) throw EDAZaECFErro("Comando inválido: 67" + r);
             return RegistroICash(peer, n);
         }},
        {"2E", [](ECFPeer& peer, const ECFPeerPedido&) {
             // Three amounts of 14 columns: the subtotal, a fixed zero and the total paid.
             return CampoResposta(peer.ECF().Subtotal(), 2, 14) + std::string(14, '0') + CampoResposta(peer.ECF().TotalPago(), 2, 14);
         }},
        {"20", faz([](TDAZaECF& e, const std::string& r) {
             if (r != "0") throw EDAZaECFErro("Comando inválido: 20" + r);
             e.AbreCupom();
         })},
        {"21", [tamanho](ECFPeer& peer, const ECFPeerPedido& p) {
             TDAZaECF& e = peer.ECF();
             const std::string r = RestoICash(p);
             // Code 14, description 28, quantity 7, unit 3, price 9, rate 7: 68 columns in all.
             tamanho(r, 14 + 28 + 7 + 3 + 9 + 7);
             // The ninth character of the price tells its decimals: "00012345" is 123.45 with '2'
             // and 12.345 with '3'.
             const int casas = r[60] - '0';
             if (casas != 2 && casas != 3) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             const double preco = CentesimosICash(r.substr(52, 8)) / (casas == 3 ? 10.0 : 1.0);
             // The quantity has three implied decimals, hence the extra division: "0001500" is
             // 1.5.
             e.VendeItem(Trim(r.substr(0, 14)), Trim(FromCodePage(r.substr(14, 28), "CP1252")),
                         AliquotaDaMemoriaICash(e, r.substr(61, 7)), CentesimosICash(r.substr(42, 7)) / 10.0, preco, 0,
                         Trim(r.substr(49, 3)));
             return CampoNumerico(peer.Itens(), 3);
         }},
        {"26", faz([tamanho](TDAZaECF& e, const std::string& r) {
             tamanho(r, 1 + 4 + 12 + 3);
             const char tipo = r[0];
             // Types 1 and 3 are percentages, 1 and 2 discounts. "1" with "0500" takes 5% off; a
             // value in money is read from the twelve digits after the percentage instead.
             const bool percentual = tipo == '1' || tipo == '3';
             const double v = percentual ? CentesimosICash(r.substr(1, 4)) : CentesimosICash(r.substr(5, 12));
             e.DescontoAcrescimoItemAnterior(v, tipo == '1' || tipo == '2' ? "D" : "A", percentual ? "%" : "$",
                                             StrToIntDef(r.substr(17, 3), 0));
         })},
        {"27", faz([tamanho](TDAZaECF& e, const std::string& r) {
             tamanho(r, 1 + 4 + 12);
             const double v = CentesimosICash(r.substr(5));
             // The sign carries the kind: '4' adds the amount as a surcharge, another type
             // subtracts it as a discount.
             e.SubtotalizaCupom(r[0] == '4' ? v : -v);
         })},
        {"22", faz([tamanho](TDAZaECF& e, const std::string& r) {
             tamanho(r, 15);
             if (e.Estado() == estVenda) e.SubtotalizaCupom(0);  // the first payment totals the coupon
             e.EfetuaPagamento(FormaDaMemoriaICash(e, r.substr(0, 2)), CentesimosICash(r.substr(2)));
         })},
        {"23", [this](ECFPeer&, const ECFPeerPedido& p) {
             const std::string l = LinhasDoBlocoICash(RestoICash(p));
             // Repeated commands add to the footer, which stays in CP1252 until the close converts
             // it.
             if (!l.empty()) rodape_ += (rodape_.empty() ? "" : "\n") + l;
             return std::string();
         }},
        {"17", [this](ECFPeer& peer, const ECFPeerPedido&) {
             // The exchange empties rodape_ before FechaCupom runs, so the next document starts
             // without this footer even if the close is refused.
             peer.ECF().FechaCupom(FromCodePage(std::exchange(rodape_, std::string()), "CP1252"));
             return std::string();
         }},
        {"2A", faz([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })},
        {"29", faz([](TDAZaECF& e, const std::string&) { e.CancelaCupom(); })},
        {"25", faz([](TDAZaECF& e, const std::string& r) { e.CancelaItemVendido(StrToIntDef(r, 0)); })},
        {"2C", [this](ECFPeer&, const ECFPeerPedido& p) {
             Consumidores.push_back(RestoICash(p));
             return std::string();
         }},
        {"30", faz([](TDAZaECF& e, const std::string&) { e.AbreNaoFiscal(); })},
        {"31", faz([](TDAZaECF& e, const std::string& r) {
             // Twelve digits of amount, then the receipt's position. The min keeps substr from
             // throwing out_of_range on a short text.
             e.RegistraItemNaoFiscal(CNFDaMemoriaICash(e, r.substr(std::min<size_t>(12, r.size()))),
                                     CentesimosICash(r.substr(0, 12)));
         })},
        {"37", faz([](TDAZaECF& e, const std::string& r) {
             const double v = CentesimosICash(r.substr(std::min<size_t>(5, r.size())));
             e.SubtotalizaNaoFiscal(!r.empty() && r[0] == '4' ? v : -v);
         })},
        {"32", faz([](TDAZaECF& e, const std::string& r) {
             // Totals the receipt before its first payment only; once something is paid, TotalPago
             // is no longer zero and the step is skipped.
             if (e.Estado() == estNaoFiscal && e.Subtotal() > 0 && e.TotalPago() == 0) e.SubtotalizaNaoFiscal(0);
             e.EfetuaPagamentoNaoFiscal(FormaDaMemoriaICash(e, r.substr(0, 2)), CentesimosICash(r.substr(2)));
         })},
        {"33", [this](ECFPeer&, const ECFPeerPedido& p) {
             // Shares rodape_ with the fiscal coupon's "23"; "18" takes it the way "17" does.
             const std::string l = LinhasDoBlocoICash(RestoICash(p));
             if (!l.empty()) rodape_ += (rodape_.empty() ? "" : "\n") + l;
             return std::string();
         }},
        {"18", [this](ECFPeer& peer, const ECFPeerPedido&) {
             peer.ECF().FechaNaoFiscal(FromCodePage(std::exchange(rodape_, std::string()), "CP1252"));
             return std::string();
         }},
        {"38", faz([](TDAZaECF& e, const std::string&) { e.CancelaNaoFiscal(); })},
        {"39", faz([](TDAZaECF& e, const std::string&) { e.CancelaNaoFiscal(); })},
        {"41", faz([](TDAZaECF& e, const std::string& r) {
             // Receipt position 2, payment form 2 and amount 13 make the 17 required columns; what
             // follows is footer blocks and may be empty.
             if (r.size() < 17) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             e.NaoFiscalCompleto(CNFDaMemoriaICash(e, r.substr(0, 2)), CentesimosICash(r.substr(4, 13)),
                                 FormaDaMemoriaICash(e, r.substr(2, 2)), FromCodePage(LinhasDoBlocoICash(r.substr(17)), "CP1252"));
         })},
        {"45", faz([](TDAZaECF& e, const std::string&) { e.AbreGaveta(); })},
        {"51", faz([](TDAZaECF& e, const std::string&) { e.LeituraX(); })},
        {"65", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::vector<std::string> linhas;
             peer.ECF().LeituraXSerial(linhas);
             // The text goes back as data, and Responde sends it unframed because the command is
             // "65" or "66".
             return TextoDasLinhas(linhas);
         }},
        {"66", [](ECFPeer& peer, const ECFPeerPedido&) {
             std::vector<std::string> linhas;
             // Asks for the span 1 to 9999 whatever the request's text says.
             peer.ECF().LeituraMemoriaFiscalSerial(1, 9999, linhas);
             return TextoDasLinhas(linhas);
         }},
        {"72", faz([](TDAZaECF& e, const std::string&) { e.ReducaoZ(); })},
        {"56", faz([](TDAZaECF& e, const std::string&) { e.AbreRelatorioGerencial(); })},
        {"57", faz([](TDAZaECF& e, const std::string& r) {
             // The first character is not part of the printed line.
             e.LinhaRelatorioGerencial(TrimRight(FromCodePage(r.substr(std::min<size_t>(1, r.size())), "CP1252")));
         })},
        {"58", faz([](TDAZaECF& e, const std::string&) { e.FechaRelatorio(); })},
        {"43", faz([](TDAZaECF& e, const std::string&) { e.FechaRelatorio(); })},
        {"47", faz([](TDAZaECF& e, const std::string& r) {
             if (r.size() < 17) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             // The form is in columns 0 and 1, the amount in 4 to 16, and the rest goes to the
             // memory as it came.
             e.AbreCupomVinculado(r.substr(17), FormaDaMemoriaICash(e, r.substr(0, 2)), CentesimosICash(r.substr(4, 13)));
         })},
        {"42", faz([](TDAZaECF& e, const std::string& r) {
             e.LinhaCupomVinculado(TrimRight(FromCodePage(r.substr(std::min<size_t>(1, r.size())), "CP1252")));
         })},
        {"44", faz([](TDAZaECF& e, const std::string& r) { e.PulaLinhas(StrToIntDef(r, 0)); })},
        {"71", faz([](TDAZaECF& e, const std::string&) { e.MudaHorarioVerao(); })},
        {"54", faz([](TDAZaECF& e, const std::string& r) {
             if (r.size() != 9) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
             // "000100051" reads from 1 to 5 with the last argument true.
             e.LeituraMemoriaFiscal(StrToIntDef(r.substr(0, 4), 0), StrToIntDef(r.substr(4, 4), 0), r[8] == '1');
         })},
        {"70", faz([](TDAZaECF& e, const std::string& r) { e.IdentificaOperador(TrimRight(r)); })},
    };
    // Pairs a piece of a refusal's message with the ST2 code, so rewording a message thrown above
    // can change the code the host gets.
    tabela_.Erros = {
        {"Redução Z já emitida", "C"},
        {"Cupom Fiscal aberto", "'"},
        {"já iniciado", "'"},
        {"Parâmetros inválidos", "-"},
        {"Comando inválido", "$"},
        {"Aliquota", "/"},
        {"não programad", "/"},
        {"Forma de Pagamento", "/"},
        {"Estado", ","},
        {"Total Pago é inferior", ","},
        {"", "O"},
    };
    tabela_.ComandoDesconhecido = "$";
}

// Returns 0 while the frame is incomplete, so more bytes must arrive, and Lixo when the first byte
// cannot start one. The length runs to the two sum bytes after ETX: STX, "200", ETX and the sum
// make 7.
size_t CodecICash::FimDoQuadro(std::string_view entrada) {
    if (entrada.empty()) return 0;
    if (entrada[0] != kSTXI) return Lixo;
    const size_t etx = entrada.find(kETXI, 1);
    if (etx == std::string_view::npos || entrada.size() < etx + 3) return 0;
    return etx + 3;
}

bool CodecICash::Decodifica(std::string_view quadro, ECFPeerPedido& pedido) {
    // Six bytes is the least a frame can have: STX, two command letters, ETX and the sum. The
    // checks come before pedido is touched, so a bad frame leaves it as it was.
    if (quadro.size() < 6) return false;
    if (quadro.substr(quadro.size() - 2) != Soma16Bytes(quadro.substr(0, quadro.size() - 2), true)) return false;
    // Drops STX in front and ETX and the sum behind, four bytes in all: a frame of 7 yields "200",
    // which splits into command "20" and field "0".
    const std::string texto(quadro.substr(1, quadro.size() - 4));
    pedido.Comando = texto.substr(0, 2);
    pedido.Campos = {texto.substr(2)};
    return true;
}

std::string CodecICash::Rejeita(std::string_view) { return std::string(1, kNAKI); }

std::string CodecICash::Recebido(const ECFPeerPedido&) { return std::string(1, kACKI); }

std::string CodecICash::Responde(const ECFPeerPedido& pedido, const ECFPeerResultado& resultado, ECFPeer& peer) {
    // ST2 is a blank on success, else the first character of the refusal's code, or 'O' when that
    // is empty.
    const std::string status{ST1(peer), resultado.Ok ? ' ' : (resultado.Erro.empty() ? 'O' : resultado.Erro[0])};
    if (!resultado.Ok) return status;
    // Text readings carry no sum, and their status bytes come last, after FF, unlike the other
    // replies.
    if (pedido.Comando == "65" || pedido.Comando == "66")
        return "00000" + ToCodePage(resultado.Dados, "CP1252") + kFFI + status;
    if (resultado.Dados.empty()) return status;
    // With '0' as state, register 1 holding 12 answers "0 " followed by the block of "000012".
    return status + Quadro("00" + resultado.Dados);
}

// Returns how many bytes it used up. An ACK is swallowed without an answer, and 0 leaves the input
// to be read as a frame.
size_t CodecICash::Controle(std::string_view entrada, ECFPeer& peer, std::string& resposta) {
    if (entrada.empty()) return 0;
    if (entrada[0] == kACKI) return 1;
    if (entrada[0] != kNAKI) return 0;
    // The host refused the reply: it goes again whole, status bytes and block.
    std::string bloco = peer.UltimaResposta();
    ++Reenvios;
    // A test sets how many repeats to spoil: with 2, the next two go out with a wrong sum and the
    // third is right again.
    if (ReenviosErrados > 0) {
        --ReenviosErrados;
        bloco = ComVerificacaoErrada(bloco);
    }
    resposta = bloco;
    return 1;
}

std::string CodecICash::ComVerificacaoErrada(std::string resposta) {
    // XOR with a nonzero value always changes the byte, so the altered sum cannot match by chance.
    // A reply of two status bytes has no sum and stays unchanged.
    if (resposta.size() > 2) resposta.back() = char(resposta.back() ^ 0x5A);  // the sum, never a status byte
    return resposta;
}

}  // namespace vantre::test
