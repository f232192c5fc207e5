// The Schalter driver's operations: the tables of rates, payment forms and non-fiscal vouchers,
// the coupon, non-fiscal and linked vouchers, reports, readings, the clock and the pending
// linked vouchers cancelled after a Z.
#include <cmath>
#include <functional>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFMarcasKit.h"
#include "ecf/DAZaECFTempo.h"
#include "ecf/drivers/schalter/DAZaECFSchalter.h"

namespace vantre {

namespace {
namespace fn_schalter_op {

// A text padded on the left with "0" to `n` and cut to its first `n` characters.
std::string ZerosAEsquerda(const std::string& t, size_t n) {
    // "7" in two places gives "07", while "123" gives "12": a text that is too long loses its last
    // characters, so callers have to bound its length where the last digits matter.
    std::string r = t.size() < n ? std::string(n - t.size(), '0') + t : t;
    return r.substr(0, n);
}
// Pads with blanks but does not cut, so a longer text would push the frame's following fields out
// of place. VendeItem checks both amounts with CampoValor before it relies on these widths.
std::string AlinhaDireita(const std::string& t, size_t n) {
    return t.size() < n ? std::string(n - t.size(), ' ') + t : t;
}
// An index of a table as two digits; -1 when it is not a number.
int IndiceLivre(const std::string& posicao, int maximo, const std::function<bool(const std::string&)>& existe) {
    // A position that reads as a number from 0 to maximo is taken as asked, without calling
    // existe, so a caller can name a particular entry. Other text, or a number out of range such
    // as "25" with a maximo of 19, falls through to the search.
    int p = -1;
    if (TryStrToInt(Trim(posicao), p) && p >= 0 && p <= maximo) return p;
    // The search returns the first index that existe does not find: with "00" and "01" taken it
    // gives 2. A full table gives maximo + 1, which the callers test for before they send anything
    // to be programmed.
    for (p = 0; p <= maximo; ++p)
        if (!existe(CampoNumerico(p, 2))) return p;
    return maximo + 1;
}
// Six digits without separators, as the clock and fiscal memory commands take them: 5 March 2024
// gives "050324".
std::string Ddmmyy(TDateTime d) { return FormatDateTime("ddmmyy", d); }

const char kVinculoPendente[] = "** CANCELANDO VINCULO PENDENTE **";

}  // namespace fn_schalter_op
}  // namespace

using namespace fn_schalter_op;

// ---- tables ----

void TDAZaECFSchalter::CarregaAliquotas() {
    TDAZaECFClass::CarregaAliquotas();
    CarregaTabela(fpAliquotas, [this](TDAZaECFAliquotas& lista) {
        // The sixteen entries are asked for one by one, and one whose rate is zero or does not
        // convert is skipped. A rate's place in the list can therefore differ from its Indice,
        // which is what the commands use. Positions 5 to 9 hold five characters, so "18,00"
        // becomes 18.
        for (int i = 0; i <= 15; ++i) {
            const std::string r = Comando("\xE1" + CampoNumerico(i, 2), 42);
            const double aliquota = Moeda(Campo(r, 5, 9));
            if (aliquota <= 0) continue;
            TDAZaECFAliquota& a = lista.New();
            a.Indice = CampoNumerico(i, 2);
            a.Aliquota = aliquota;
            a.Total = Moeda(Campo(r, 11, 26));
            if (Byte(r, 4) == 'S') a.SetTipo('S');
        }
    });
}

// The total arrives in the same reply as the rate, so reading the totals means loading the whole
// table again.
void TDAZaECFSchalter::LerTotaisAliquota() { CarregaAliquotas(); }

TDAZaECFAliquota* TDAZaECFSchalter::AchaICMSAliquota(std::string& AliquotaICMS) {
    const std::string t = UpperCase(Trim(AliquotaICMS));
    if (!t.empty() && (t[0] == 'F' || t[0] == 'I' || t[0] == 'N')) {
        const bool nova = StrToFloatDef(NumVersao(), 0) >= 3;
        const int base = t[0] == 'F' ? 12 : t[0] == 'I' ? 13 : 14;
        // For "F" this gives "16" from firmware 3 on and "12" before it; "I" gives 17 or 13, "N"
        // 18 or 14. A version that does not convert counts as 0 and gets the lower codes.
        AliquotaICMS = std::to_string(base + (nova ? 4 : 0));
        return nullptr;
    }
    // The index after "T" is brought to the two digits used in the table before the inherited
    // search sees it: "T5" becomes "T05".
    if (!t.empty() && t[0] == 'T') AliquotaICMS = "T" + ZerosAEsquerda(t.substr(1, 2), 2);
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFSchalter::ProgramaAliquota(double Aliquota, char Tipo, const std::string& Posicao) {
    // The value field is made first, so a rate that does not fit stops the call before the table
    // is read or the printer programmed.
    const std::string valor = CampoValor(Aliquota, 2, 4, kCampoAliquota);
    Tipo = char(std::toupper(static_cast<unsigned char>(Tipo)));
    CarregaAliquotas();
    const int indice = IndiceLivre(Posicao, 15, [this](const std::string& i) { return AchaICMSIndice(i) != nullptr; });
    if (indice > 15) throw EDAZaECFErro("Não há espaço para programar novas Aliquotas");
    // The printer receives "S" or "T" and nothing else: a Tipo other than S, in either case, is
    // programmed as "T".
    Comando("\x22" + CampoNumerico(indice, 2) + (Tipo == 'S' ? "S" : "T") + valor);
    // The entry joins the table in memory after the command has returned, so an exception from the
    // printer leaves the table as it was loaded.
    TDAZaECFAliquota& a = Aliquotas().New();
    a.Indice = CampoNumerico(indice, 2);
    a.Aliquota = Aliquota;
    if (Tipo == 'S') a.SetTipo('S');
}

void TDAZaECFSchalter::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    CarregaTabela(fpFormasPagamentos, [this](TDAZaECFFormasPagamento& lista) {
        // The older families are not asked for a table. They get the single form "00", without
        // linked vouchers, so that searches by index still have an entry to find; EfetuaPagamento
        // does not send the form's code to them.
        if (Versao() != V3) {
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = "00";
            f.Descricao = "Dinheiro";
            f.PermiteVinculado = false;
            return;
        }
        for (int i = 0; i <= 19; ++i) {
            const std::string r = Comando("\xE2" + CampoNumerico(i, 2), 48);
            const std::string descricao = Trim(DecodificarPaginaDeCodigoECF(Campo(r, 6, 25)));
            // An entry counts when the fourth byte is "S" and its name is not blank. The name
            // takes positions 6 to 25, the same 20 characters that ProgramaFormaPagamento sends.
            if (Byte(r, 4) != 'S' || descricao.empty()) continue;
            TDAZaECFFormaPagamento& f = lista.New();
            f.Indice = CampoNumerico(i, 2);
            f.Descricao = descricao;
            f.PermiteVinculado = Byte(r, 5) == 'S';
            f.Total = Moeda(Campo(r, 27, 46));
        }
    });
}

void TDAZaECFSchalter::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TDAZaECFSchalter::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado,
                                              const std::string& Posicao) {
    // Descricao is a reference: the caller gets back the text as fitted to the 20-character field,
    // not the one it passed.
    Descricao = CampoTexto(Descricao, 20);
    CarregaFormasPagamento();
    const int indice = IndiceLivre(Posicao, 19, [this](const std::string& i) { return AchaFPGIndice(i) != nullptr; });
    if (indice > 19) throw EDAZaECFErro("Não há espaço para programar novas Formas de Pagamento");
    const std::string codigo = CampoNumerico(indice, 2);
    Comando("\x24" + codigo + CodificarPaginaDeCodigoECF(Descricao));
    TDAZaECFFormaPagamento& f = FormasPagamento().New();
    f.Indice = codigo;
    f.Descricao = Trim(Descricao);
    // The permission starts as false and turns true only after the voucher has been programmed. If
    // that step raises, for instance because the operator declines it, the form itself is already
    // in the printer and in the table.
    f.PermiteVinculado = false;
    if (PermiteVinculado) {
        // A copy is passed because ProgramaComprovanteNaoFiscal rewrites its description argument,
        // which here would be the caller's own string.
        std::string descricao = Descricao;
        // For form 5 the type is "V05", which ties the voucher to that form; the empty position
        // asks for the first free entry.
        ProgramaComprovanteNaoFiscal(descricao, "V" + codigo, "");
        if (TDAZaECFFormaPagamento* programada = AchaFPGIndice(codigo)) programada->PermiteVinculado = true;
    }
}

void TDAZaECFSchalter::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    CarregaTabela(fpComprovantesNaoFiscais, [this](TDAZaECFComprovantesNaoFiscais& lista) {
        for (int i = 0; i <= 19; ++i) {
            const std::string r = Comando("\xE3" + CampoNumerico(i, 2), 124);
            const std::string descricao = Trim(DecodificarPaginaDeCodigoECF(Campo(r, 5, 24)));
            // Unused and unnamed entries are skipped as in the payment forms. FormaPagamento keeps
            // the two characters of the reply as text, and a counter that is not a number becomes
            // 0.
            if (Byte(r, 4) != 'S' || descricao.empty()) continue;
            TDAZaECFComprovanteNaoFiscal& c = lista.New();
            c.Indice = CampoNumerico(i, 2);
            c.Descricao = descricao;
            c.PermiteVinculado = Byte(r, 30) == 'S';
            c.FormaPagamento = Campo(r, 31, 32);
            c.Contador = StrToIntDef(Trim(Campo(r, 34, 39)), 0);
            c.Total = Moeda(Campo(r, 48, 65));
        }
    });
}

void TDAZaECFSchalter::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TDAZaECFSchalter::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                    const std::string& Posicao) {
    std::string tipo = UpperCase(Tipo);
    Descricao = CampoTexto(Descricao, 20);
    // A value of -1 means that the voucher is tied to no payment form, and it decides the flags,
    // the question to the operator and the code sent below.
    int forma = -1;
    if (tipo.empty()) {
        tipo = "DAC";
    } else if (!TryStrToInt(tipo, forma)) {
        // The failed conversion's output is discarded before "V" is looked for. "V05" gives 5, "V"
        // without a number raises the error below, and a type without "V", such as "DP", stays at
        // -1.
        forma = -1;
        const size_t v = tipo.find('V');
        if (v != std::string::npos && !TryStrToInt(tipo.substr(v + 1, 2), forma))
            throw EDAZaECFErro("A impressora " + ModeloStr() + " necessita como \r\n" +
                               "parâmetro o Indice de uma Forma de Pagamento para permitir \r\n" +
                               "o Vinculado.\r\n\r\n" + "Experimente passar para o parametro Tipo \r\n" +
                               "o valor \"V01\" onde 01 é o indice da Forma de Pagamento a \r\n" +
                               "ser usada para o Vinculo.");
        if (v == std::string::npos) forma = -1;
    }
    TDAZaECFFormaPagamento* fpg = nullptr;
    // With a form, the type is reduced to "V" whatever other letters came with it: "5", "V05" and
    // "AV05" all end as "V". Form 99 is accepted without a search, while another number must exist
    // in the table of forms.
    if (forma >= 0) {
        tipo = "V";
        if (forma != 99) {
            fpg = AchaFPGIndice(CampoNumerico(forma, 2));
            if (!fpg) throw EDAZaECFErro("Forma de Pagamento: " + CampoNumerico(forma, 2) + " não encontrada.");
        }
    }
    std::string flags;
    // Five flags in the fixed order D, A, C, P, V. The default "DAC" gives "SSSNN", "DP" gives
    // "SNNSN" and a voucher tied to a form gives "NNNNS".
    for (char letra : {'D', 'A', 'C', 'P', 'V'}) flags += tipo.find(letra) != std::string::npos ? 'S' : 'N';
    CarregaComprovantesNaoFiscais();
    const int indice =
        IndiceLivre(Posicao, 19, [this](const std::string& i) { return AchaCNFIndice(i) != nullptr; });
    if (indice >= 20) throw EDAZaECFErro("Não há espaço para programar novos Comprovantes não Fiscais");
    // The operator is asked for forms 1 to 98. Form 0, form 99 and vouchers without a form are
    // programmed without a question. An answer other than Yes raises before the command, so no
    // voucher is programmed.
    if (forma > 0 && forma != 99 && fpg) {
        const std::string texto =
            "Atenção. Você irá criar um vinculo entre:\r\nForma de Pagamento: " + fpg->Descricao + " e o \r\n" +
            "Comprovante não Fiscal: " + Descricao + "\r\n\r\n" + "Dessa maneira, toda vez que a Forma de Pagamento for " +
            "utilizada, será OBRIGATÓRIA a emissao de um Comprovante " + "Não Fiscal Vinculado. (Consulte o manual da " +
            ModeloStr() + ")\r\n\r\n" + "Continua com a operação ?";
        if (MessageBox(texto, "Atenção", DialogIcon::Question, DialogButtons::YesNoCancel) != DialogResult::Yes)
            throw EDAZaECFErro("Programaçao de Comprovante não Fiscal cancelada");
    }
    // "-1" fills the same two places as an index such as "05", so the frame keeps its length when
    // there is no form.
    const std::string codigoForma = forma < 0 ? "-1" : CampoNumerico(forma, 2);
    Comando("\x23" + CampoNumerico(indice, 2) + CodificarPaginaDeCodigoECF(Descricao) + std::string(20, ' ') + flags +
            codigoForma);
    TDAZaECFComprovanteNaoFiscal& c = ComprovantesNaoFiscais().New();
    c.Indice = CampoNumerico(indice, 2);
    c.Descricao = Trim(Descricao);
    // The fifth flag is the one for "V", so the entry agrees with what has just been sent to the
    // printer.
    c.PermiteVinculado = flags[4] == 'S';
    c.FormaPagamento = codigoForma;
}

// ---- coupon ----

void TDAZaECFSchalter::IdentificaConsumidor(const std::string& documento, int timeOut) {
    // The document's length chooses the field: up to 11 characters go in the second, of 11 places,
    // and longer ones in the first, of 18. Punctuation counts as length. The unused field is
    // filled with blanks, so both forms carry 29 characters after the three leading bytes.
    const std::string cmd =
        documento.size() > 11 ? "\x05\x20\x20" + CampoTexto(documento, 18) + std::string(11, ' ')
                              : "\x05\x20\x20" + std::string(18, ' ') + CampoTexto(documento, 11);
    Comando(cmd, 1, false, timeOut);
}

void TDAZaECFSchalter::AbreCupom() {
    fpUltimaMsgPoucoPapel = TDateTime();
    Comando("\x01\x92", 1, true, 10);
    fsTotalPago = 0;
    fsEmPagamento = false;
    const Familia familia = Versao();
    // For this family the driver prints the column headings itself, as two text lines, before the
    // first item.
    if (familia == V2) {
        Comando("n" + CampoTexto("Item  Codigo      Descricao", fpColunas));
        Comando("n" + CampoTexto("                    Qtd            Preco", fpColunas));
    } else if (familia == V3) {
        const std::string documento = Trim(Consumidor().Documento());
        if (!documento.empty()) {
            // The consumer's command and the polling after its failure answer within 1 second each;
            // the polling itself is bounded by the component's time-out.
            const int timeOut = TimeOut();
            SetTimeOut(1);
            // The destructor puts the component's time-out back on every way out of the block,
            // including the time-out exception thrown from the polling loop.
            struct Restaura {
                TDAZaECFSchalter& d;
                int t;
                ~Restaura() { d.SetTimeOut(t); }
            } restaura{*this, timeOut};
            try {
                IdentificaConsumidor(documento, 0);
            } catch (const EDAZaECFErro&) {
                // The limit uses the saved time-out, not the 1 second now in force. With a saved
                // value of 5, polling goes on until about 5 seconds after the failure.
                const TDateTime limite = SomaSegundos(Agora(), timeOut);
                for (;;) {
                    try {
                        // The printer is taken as recovered when it gives both a coupon number and
                        // a known state. Errors while asking are absorbed with a 200 ms pause, and
                        // the limit is tested after each unsuccessful round.
                        if (!NumCupom().empty() && Estado() != estDesconhecido) break;
                    } catch (const EDAZaECFErro&) {
                        Dorme(200);
                    }
                    if (Agora() > limite)
                        throw EDAZaECFTimeOut(Format("Impressora %s não está respondendo", {ModeloStr()}));
                }
            }
            // Only the document has been handled here, so the consumer is marked as sent only when
            // there is no name or address left to deal with.
            if (Consumidor().Nome().empty() && Consumidor().Endereco().empty()) Consumidor().SetEnviado(true);
        }
    }
    // The cached X reading no longer matches the printer once a document changes it. Operations
    // that alter totals or state clear it, so that the next query reads it again; a new operation
    // of that kind has to do the same.
    fsDadosLeituraX.clear();
}

void TDAZaECFSchalter::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                 const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                 double ValorDescontoAcrescimo, const std::string& Unidade,
                                 const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo, int) {
    if (Qtd > 99999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 99999.");
    if (ValorDescontoAcrescimo > 0 && UpperCase(DescontoAcrescimo) == "A")
        throw EDAZaECFCMDInvalido("ECF " + ModeloStr() + " não permite Acréscimo por Item");
    // Code and description are converted to the printer's code page before they are cut, so the
    // field widths count the bytes that are really sent.
    const std::string codigo = CodificarPaginaDeCodigoECF(Codigo);
    const std::string descricao = CodificarPaginaDeCodigoECF(Descricao);
    // The discount that follows the item is made with it, so that one that does not fit stops both.
    std::string desconto;
    if (ValorDescontoAcrescimo > 0)
        desconto =
            CampoDescontoItemCentavos(ValorUnitario, Qtd, ValorDescontoAcrescimo, TipoDescontoAcrescimo == "%", 9);
    if (Versao() == V3) {
        ValorConferido(Qtd, kCampoQuantidade);
        std::string qtd = FloatToStr(Qtd);
        // Decimals are given up one at a time until the text fits 7 places: 12345.678 has 9, stays
        // so down to 3 decimals, becomes 12345.68 and stops at 12345.7. The limit of 99999 above
        // guarantees that the whole part fits.
        for (int casas = 6; qtd.size() > 7 && casas >= 0; --casas) qtd = FloatToStr(RoundHalfEven(Qtd, casas));
        qtd = ZerosAEsquerda(qtd, 7);
        // A price with more than two decimals is sent with three: 1.999 gives d = 3 and 2.50 gives
        // 2. The tolerance is needed because a product such as 0.29 * 100 is not exactly 29 in
        // floating point. The digit d goes just before the price, so the two must change together.
        const int d = std::fabs(ValorUnitario * 100 - std::round(ValorUnitario * 100)) > 1e-6 ? 3 : 2;
        Comando("\xD0" + std::string(4, ' ') + CampoTexto(codigo, 13) + " " + CampoTexto(descricao, 62) + qtd + "x" +
                    CampoTexto(CodificarPaginaDeCodigoECF(Unidade), 2) + std::string(9, ' ') + std::to_string(d) +
                    CampoValor(ValorUnitario, d, 9, kCampoValorUnitario) + AliquotaECF,
                1, true);
    } else {
        // The quantity and the price as text of 9 and 10 places ("99.999,99", "999.999,99").
        CampoValor(Qtd, 2, 7, kCampoQuantidade);
        // These two results are dropped on purpose: the calls are there to stop amounts that would
        // overflow the text columns, since AlinhaDireita would let them through.
        CampoValor(ValorUnitario, 2, 8, kCampoValorUnitario);
        // This command carries the item's total, worked out here from price and quantity: 3 at
        // 2.50 send 7.50. The newer command above has no such field.
        Comando("\xD6" + CampoTexto(codigo, 10) + CampoTexto(descricao, 48) +
                    AlinhaDireita(FormatFloat("##,##0.00", Qtd), 9) +
                    AlinhaDireita(FormatFloat("###,##0.00", ValorUnitario), 10) +
                    CampoValor(ValorUnitario * Qtd, 2, 10, kCampoTotalItem) + AliquotaECF,
                1, true);
    }
    fsTotalPago = 0;
    fsEmPagamento = false;
    fsDadosLeituraX.clear();
    // The discount is a command of its own and must follow the item. The explicit length 4 is
    // needed because the prefix ends in a zero byte, which would otherwise end the string early.
    if (!desconto.empty()) Comando(std::string("\xD3\x03\x20\x00", 4) + std::string(65, ' ') + desconto, 1, true);
}

void TDAZaECFSchalter::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    // The adjustment's field is made before the subtotal goes, so that one that does not fit stops both.
    const std::string valor = CampoValor(std::fabs(DescontoAcrescimo), 2, 10, kCampoDescontoAcrescimoSubtotal);
    Comando("\xD1\x20", 1, true);
    // The sign picks the second byte, 00h for a discount and 01h for a surcharge, while the amount
    // goes without sign: -5 sends 5.00 under "Desconto:". Zero sends the subtotal alone.
    if (DescontoAcrescimo < 0)
        Comando(std::string("\xD9\x00\x00", 3) + CampoTexto("Desconto:", 25) + valor, 1, true);
    else if (DescontoAcrescimo > 0)
        Comando(std::string("\xD9\x01\x00", 3) + CampoTexto("Acrescimo:", 25) + valor, 1, true);
    fsTotalPago = 0;
    fsDadosLeituraX.clear();
    fsEmPagamento = true;
}

void TDAZaECFSchalter::EfetuaPagamento(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                       bool, int) {
    const bool v3 = Versao() == V3;
    const std::string obs = CodificarPaginaDeCodigoECF(Observacao).substr(0, v3 ? 48 : 10);
    std::string cmd;
    // The third byte is 01h exactly when there is a note, and the last line of this method then
    // prints that note; the two conditions must stay in step. Both prefixes are 16 bytes long, so
    // the value starts at the same place in either family.
    if (v3)
        cmd = std::string("\xD5\x00", 2) + (obs.empty() ? '\x00' : '\x01') + std::string(1, '\x00') +
              std::string(10, ' ') + ZerosAEsquerda(Trim(CodFormaPagto), 2);
    else
        cmd = std::string("\xD5\x00\x00\x00", 4) + std::string(12, ' ');
    Comando(cmd + CampoValor(Valor, 2, 10, kCampoPagamento), 1, true, 5);
    // The amount is added after the command returns, so a payment that raised is not counted as
    // paid.
    fsTotalPago += Valor;
    fsEmPagamento = true;
    fsDadosLeituraX.clear();
    if (v3 && !obs.empty()) Comando("n" + CampoTexto(obs, fpColunas));
}

// One command closes coupons, vouchers and reports alike, and the call waits for the printing to
// end. The caller chooses the time-out.
void TDAZaECFSchalter::FechaDocumento(int timeOut) { Comando("\x06\x20\x20" + CampoOperador(), 1, true, timeOut); }

void TDAZaECFSchalter::FechaCupom(const std::string& Observacao, int) {
    std::vector<std::string> linhas = AjustaLinhas(Observacao, fpColunas);
    // At most eight lines of the closing message are printed and the rest is dropped. They have to
    // go out before FechaDocumento, while the coupon is still open.
    if (linhas.size() > 8) linhas.resize(8);
    if (!linhas.empty()) ImprimeLinhaALinha(CodificarPaginaDeCodigoECF(TextoDasLinhas(linhas)), "n");
    FechaDocumento(10);
    fsTotalPago = 0;
    fsEmPagamento = false;
    fsDadosLeituraX.clear();
    PulaLinhas(0);
}

// The coupon number is ignored: the printer's state decides what is cancelled. During the sale 07h
// cancels the open coupon; otherwise C7h is sent, after the payment has been completed and the
// coupon closed if money was still owed.
void TDAZaECFSchalter::CancelaCupom(int) {
    const TDAZaECFEstado estado = Estado();
    if (estado == estVenda) {
        Comando("\x07\x20\x20" + CampoOperador() + std::string(4, ' '), 1, true, 15);
    } else {
        if (estado == estPagamento) {
            const double subtotal = Subtotal();
            // With a subtotal of 100 and 60 paid, the missing 40 is paid and the coupon is closed
            // before C7h goes out. An error in the payment is swallowed so that the closing is
            // still tried.
            if (subtotal > 0 && subtotal > TotalPago()) {
                try {
                    TDAZaECFFormaPagamento* fpg = AchaFPGDescricao("DINHEIRO", false, true, true);
                    if (!fpg && FormasPagamento().Count() > 0) fpg = &FormasPagamento()[0];
                    if (fpg) EfetuaPagamento(fpg->Indice, subtotal - TotalPago(), "CUPOM SERA CANCELADO", false, 0);
                } catch (const EDAZaECFErro&) {
                }
                FechaDocumento(15);
            }
        }
        Comando("\xC7\x20\x20" + CampoOperador(), 1, true, 15);
    }
    fsDadosLeituraX.clear();
    fsEmPagamento = false;
    fsTotalPago = 0;
    PulaLinhas(0);
    // Comes last to close a document that the status still shows after the cancellation; in other
    // states it sends no closing command.
    FechaRelatorio();
}

void TDAZaECFSchalter::CancelaItemVendido(int NumItem) {
    Comando("\xD4" + CampoNumerico(NumItem, 4) + std::string(30, ' '));
    fsDadosLeituraX.clear();
}

// ---- non-fiscal vouchers ----

void TDAZaECFSchalter::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string&, const std::string&) {
    fpUltimaMsgPoucoPapel = TDateTime();
    Comando("\x01\x92", 1, true, 10);
    Comando("\xDD\x20", 1, true, 5);
    if (!Trim(CPF_CNPJ).empty()) {
        fsTotalPago = 0;
        fsEmPagamento = false;
        IdentificaConsumidor(Trim(CPF_CNPJ), 5);
    }
    fsDadosLeituraX.clear();
}

void TDAZaECFSchalter::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    // CodCNF goes as it was passed, without padding, so it must already be the two-digit Indice of
    // the voucher table.
    Comando("\xD6" + CampoTexto(CodificarPaginaDeCodigoECF(Obs), 78) + CampoValor(Valor, 2, 9, kCampoNaoFiscal) + CodCNF,
            1, true, 5);
    fsDadosLeituraX.clear();
}

void TDAZaECFSchalter::SubtotalizaNaoFiscal(double, const std::string&) {}

// ---- printer functions ----

void TDAZaECFSchalter::AbreGaveta() {
    Comando("\xFA\x20\x20", 1, true);
    Dorme(100);
}

void TDAZaECFSchalter::LeituraX() {
    Comando("\x14" + CampoOperador(), 1, true, 35);
    PulaLinhas(0);
}

void TDAZaECFSchalter::LeituraXSerial(std::vector<std::string>& Linhas) {
    // The cache is emptied first so that this call returns a fresh reading and not an earlier one.
    // The width of 1 << 20 characters in practice leaves the printer's own line breaks as the only
    // ones.
    fsDadosLeituraX.clear();
    Linhas = AjustaLinhas(DecodificarPaginaDeCodigoECF(DadosLeituraX()), 1 << 20);
}

void TDAZaECFSchalter::ReducaoZ(TDateTime) {
    Comando("\x13" + CampoOperador(), 1, true, 45);
    PulaLinhas(0);
    fsDadosLeituraX.clear();
    // This runs after the Z has been made, so an exception that leaves here does not mean that the
    // Z failed.
    CancelaVinculosPendentes();
}

void TDAZaECFSchalter::AbreRelatorioGerencial(int) {
    Comando("\x10" + CampoOperador(), 1, true, 35);
    fsDadosLeituraX.clear();
}

void TDAZaECFSchalter::LinhaRelatorioGerencial(const std::string& Linha, int) {
    ImprimeLinhaALinha(CodificarPaginaDeCodigoECF(Linha), "n");
}

void TDAZaECFSchalter::LinhaCupomVinculado(const std::string& Linha) {
    ImprimeLinhaALinha(CodificarPaginaDeCodigoECF(Linha), "n");
}

void TDAZaECFSchalter::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                          const std::string& CodComprovanteNaoFiscal, double Valor) {
    // Form, voucher, permission and value are all checked before the first command, so a wrong
    // argument raises without leaving a document open in the printer.
    if (!AchaFPGIndice(CodFormaPagto))
        throw EDAZaECFErro("Forma de Pagamento: " + CodFormaPagto + " não foi cadastrada.");
    TDAZaECFComprovanteNaoFiscal* cnf = nullptr;
    if (!Trim(CodComprovanteNaoFiscal).empty()) {
        cnf = AchaCNFIndice(CodComprovanteNaoFiscal);
        if (!cnf) throw EDAZaECFErro("Comprovante NÃO Fiscal: " + CodComprovanteNaoFiscal + " não cadastrado.");
    } else {
        cnf = AchaCNFFormaPagamento(CodFormaPagto);
        if (!cnf)
            throw EDAZaECFErro("Não existe nenhum Comprovante NÃO Fiscal  associado a Forma de Pagamento: " +
                               CodFormaPagto);
    }
    if (!cnf->PermiteVinculado)
        throw EDAZaECFErro("O Comprovante não Fiscal: " + cnf->Descricao + " não permite Cupom NÃO Fiscal Vinculado");
    const std::string valor = CampoValor(Valor, 2, 9, kCampoVinculado);
    Comando("\x01\x92", 1, true, 10);
    // The voucher's index comes from the table entry because it may have been found through the
    // payment form. COO "123" goes as "000123".
    Comando("\xDE" + ZerosAEsquerda(Trim(COO), 6) + cnf->Indice + valor, 1, false, 10);
    fsDadosLeituraX.clear();
}

void TDAZaECFSchalter::FechaRelatorio() {
    // Only these three letters of the status lead to a closing. That lets CancelaCupom call this
    // method whatever state the printer is in.
    const char letra = Byte(Status(), 6);
    if (letra == 'Z' || letra == 'z' || letra == '|') {
        FechaDocumento(10);
        PulaLinhas(0);
    }
    fsDadosLeituraX.clear();
}

void TDAZaECFSchalter::PulaLinhas(int NumLinhas) {
    // Zero stands for the configured number of lines between coupons, which is how the other
    // methods call it.
    if (NumLinhas == 0) NumLinhas = LinhasEntreCupons();
    // The literal is split because "\xEC1" would be read as one longer hexadecimal escape. Eight
    // lines go as ECh, "1", "08".
    Comando("\xEC" "1" + CampoNumerico(NumLinhas, 2));
}

void TDAZaECFSchalter::MudaHorarioVerao() {
    // The time is taken once, so that all the fields belong to the same instant. They go as
    // seconds, minutes, hours, a blank and the date: 14:05:09 on 5 March 2024 gives "090514
    // 050324".
    const TDateTime agora = Now();
    Comando("\x16" + FormatDateTime("ss", agora) + FormatDateTime("nn", agora) + FormatDateTime("hh", agora) + " " +
            Ddmmyy(agora));
}

// The argument is ignored: the printer is set to the computer's clock, which must already show the
// wanted time.
void TDAZaECFSchalter::MudaHorarioVerao(bool) { MudaHorarioVerao(); }

void TDAZaECFSchalter::CorrigeEstadoErro(bool Reducao) {
    // A failure to cancel the vouchers is swallowed so that the inherited correction still runs.
    try {
        CancelaVinculosPendentes();
    } catch (const EDAZaECFErro&) {
    }
    TDAZaECFClass::CorrigeEstadoErro(Reducao);
}

// A null linhas means a reading on paper, waiting for the end of printing. Otherwise the reply has
// no fixed length and is read up to EOT, which is removed before line feeds become CR LF and the
// text is split.
void TDAZaECFSchalter::LeituraMemoria(const std::string& cmd, int timeOut, std::vector<std::string>* linhas) {
    if (!linhas) {
        Comando(cmd, 1, true, timeOut);
        return;
    }
    std::string r = Comando(cmd, -1, false, timeOut);
    r = StringReplaceAll(r, "\x04", "");
    *linhas = AjustaLinhas(DecodificarPaginaDeCodigoECF(StringReplaceAll(r, "\n", "\r\n")), 1 << 20);
}

void TDAZaECFSchalter::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool) {
    // The time-out grows by one for each day of the range: 1 to 31 March gives 30 + 40 = 70. The
    // serial reading starts from 60 instead.
    const int dias = int(std::floor(DateOf(DataFinal).Value - DateOf(DataInicial).Value));
    LeituraMemoria("\x15\x01" + Ddmmyy(DataInicial) + Ddmmyy(DataFinal) + std::string(8, '0'), dias + 40, nullptr);
}

void TDAZaECFSchalter::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool) {
    // The second byte tells the four readings apart: 01h and 02h print by date and by reduction,
    // 03h and 04h send the same choices to the computer. The unused range is filled with zeros, so
    // 20 digits follow in each case. Reductions 10 to 25 give a time-out of 15 + 40 = 55.
    LeituraMemoria("\x15\x02" + std::string(12, '0') + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4),
                   ReducaoFinal - ReducaoInicial + 40, nullptr);
}

void TDAZaECFSchalter::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal,
                                                  std::vector<std::string>& Linhas, bool) {
    const int dias = int(std::floor(DateOf(DataFinal).Value - DateOf(DataInicial).Value));
    LeituraMemoria("\x15\x03" + Ddmmyy(DataInicial) + Ddmmyy(DataFinal) + std::string(8, '0'), dias + 60, &Linhas);
}

void TDAZaECFSchalter::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal,
                                                  std::vector<std::string>& Linhas, bool) {
    LeituraMemoria("\x15\x04" + std::string(12, '0') + CampoNumerico(ReducaoInicial, 4) + CampoNumerico(ReducaoFinal, 4),
                   ReducaoFinal - ReducaoInicial + 60, &Linhas);
}

// ---- pending linked vouchers ----

void TDAZaECFSchalter::CancelaVinculosPendentes() {
    // Only the newest family is asked for pending vouchers; for the others this returns at once.
    if (Versao() != V3) return;
    const std::vector<std::string> texto = {kVinculoPendente};
    for (int i = 0; i <= 29; ++i) {
        const std::string r = Comando("\xE7" + CampoNumerico(i, 2), 67);
        if (Byte(r, 4) != 'S') continue;
        const std::string forma = Campo(r, 5, 6);
        const std::string coo = Campo(r, 50, 55);
        double valor = Moeda(Campo(r, 8, 27));
        // The second amount is used when the first reads as zero, which includes a field that does
        // not convert.
        if (valor == 0) valor = Moeda(Campo(r, 29, 48));
        // Each pending voucher is first issued with the notice as its text and then cancelled. An
        // exception leaves the remaining entries unvisited: ReducaoZ passes it on,
        // CorrigeEstadoErro absorbs it.
        CupomVinculado(coo, forma, "", valor, texto, 1);
        CancelaCupom(0);
    }
    fsDadosLeituraX.clear();
}

}  // namespace vantre
