// The virtual printer's documents: the coupon and its adjustments, payments, closing and
// cancellation, the non-fiscal voucher with withdrawal and supply, the X reading, the Z
// reduction, the management report and the linked voucher.
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"

namespace vantre {

namespace {

// Rounds to the cent with ties going to the even digit, so 0.125 becomes 0.12 and 0.375 becomes
// 0.38.
double Arredondado(double v) { return RoundHalfEven(v, 2); }
double Limitado(double v) { return v > 0 ? v : 0; }
std::string Tres(int n) { return CampoNumerico(n, 3); }
// Puts a carriage return before a line feed that lacks one and leaves existing CRLF pairs alone,
// so "a\nb\r\nc" becomes "a\r\nb\r\nc". Running it twice gives the same text.
std::string ComCRLF(const std::string& texto) {
    std::string r;
    for (char c : texto) {
        if (c == '\n' && (r.empty() || r.back() != '\r')) r += '\r';
        r += c;
    }
    return r;
}

}  // namespace

// A position outside the rate table counts as 'T', so its amounts go to the ICMS totals instead of
// failing. The callers still check the range themselves before touching the table's Total.
char TDAZaECFVirtualClass::TipoAliquota(int AliqPos) {
    TDAZaECFAliquotas& a = Aliquotas();
    return AliqPos >= 0 && AliqPos < a.Count() ? a[AliqPos].Tipo() : 'T';
}

// A negative `valor` subtracts, and the result stops at zero: 5.00 plus -7.00 leaves 0.00, not
// -2.00. The amount cut off is lost, so adding 7.00 back gives 7.00.
void TDAZaECFVirtualClass::SomaDia(double& campo, double valor) { campo = Limitado(Arredondado(campo + valor)); }
// Has no floor, unlike SomaDia, so the field may go negative when more is taken out than was put
// in.
void TDAZaECFVirtualClass::SomaTotal(double& campo, double valor) { campo = Arredondado(campo + valor); }

// Pass a positive value to record a surcharge and a negative one to undo it. Any type other than
// 'S' goes to the ICMS field.
void TDAZaECFVirtualClass::SomaAcrescimo(char tipo, double valor) {
    SomaTotal(tipo == 'S' ? fpTotalAcrescimosISSQN : fpTotalAcrescimosICMS, valor);
}

// Discounts are kept as positive amounts: callers pass the absolute value to record one and a
// negative value to withdraw it. The signed DescAcres of a discount is already negative, so it can
// be passed as it stands to undo.
void TDAZaECFVirtualClass::SomaDesconto(char tipo, double valor) {
    SomaDia(tipo == 'S' ? fpTotalDescontosISSQN : fpTotalDescontosICMS, valor);
}

// ---- coupon ----

void TDAZaECFVirtualClass::AbreCupom() {
    GravaLog("AbreCupom");
    TestaPodeAbrirCupom();
    Protegido([this] {
        // The previous coupon is dropped here and not when it closes, because CancelaCupom and
        // AbreCupomVinculado still need its items and payments after FechaCupom.
        fpCupom->Clear();
        SetEstadoECFVirtual(estVenda);
        ++fpNumCCF;
        MarcaConsumidorEnviado();
        AbreDocumento();
    });
}

void TDAZaECFVirtualClass::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                     const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                     double ValorDescontoAcrescimo, const std::string& Unidade,
                                     const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                     int CodDepartamento) {
    GravaLogComando();
    if (Estado() != estVenda) throw EDAZaECFErro("O Estado nao é \"VENDA\" Cupom não Aberto");
    // Written as !(x > 0) so that a NaN is refused along with zero and negative numbers.
    if (!(Qtd > 0) || !(ValorUnitario > 0) || Descricao.empty() || Codigo.empty())
        throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    TDAZaECFAliquota* aliquota = AchaICMSIndice(AliquotaECF);
    if (!aliquota) throw EDAZaECFErro("Aliquota " + AliquotaECF + " Inválida");
    Protegido([&] {
        // The item goes in with an adjustment of 0, even when the caller asked for one.
        // DescontoAcrescimoItemAnterior applies it afterwards and would refuse an item whose
        // DescAcres was already set.
        TDAZaECFVirtualClassItemCupom& item =
            fpCupom->VendeItem(Codigo, Descricao, Qtd, ValorUnitario, 0, *aliquota, Unidade, CodDepartamento);
        SomaTotal(fpGrandeTotal, item.TotalBruto());
        SomaTotal(fpVendaBruta, item.TotalBruto());
        SomaTotal(aliquota->Total, item.TotalLiquido());
        ImprimeItem(item);
        // The adjustment runs inside this protected section, so if it is refused (100% or more,
        // for instance) the exception also undoes the sale just made. That call saves the memory
        // itself, which is why GravaArqINI is needed only in the other branch. Zero or a negative
        // value means no adjustment; the direction comes from DescontoAcrescimo.
        if (ValorDescontoAcrescimo > 0)
            DescontoAcrescimoItemAnterior(ValorDescontoAcrescimo, DescontoAcrescimo, TipoDescontoAcrescimo,
                                          item.Sequencia);
        else
            GravaArqINI();
    });
}

void TDAZaECFVirtualClass::DescontoAcrescimoItemAnterior(double ValorDescontoAcrescimo,
                                                         const std::string& DescontoAcrescimo,
                                                         const std::string& TipoDescontoAcrescimo, int NumItem) {
    GravaLogComando();
    if (Estado() != estVenda) throw EDAZaECFErro("O Estado nao é \"VENDA\"");
    const int quantos = fpCupom->Itens().Count();
    // Zero stands for the last item sold. On an empty coupon it stays 0, and the next check
    // reports that nothing was sold.
    if (NumItem == 0) NumItem = quantos;
    if (quantos == 0) throw EDAZaECFErro("Nenhum Item foi vendido ainda");
    if (NumItem < 1 || NumItem > quantos) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") fora da Faixa.");
    TDAZaECFVirtualClassItemCupom& item = fpCupom->Itens()[NumItem - 1];
    // An item takes one adjustment at a time; CancelaDescontoAcrescimoItem must set it back to
    // zero before another is accepted.
    if (item.DescAcres > 0) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") já recebeu Acréscimo.");
    if (item.DescAcres < 0) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") já recebeu Desconto.");
    // Only "D" means discount; any other text is treated as a surcharge.
    const bool desconto = DescontoAcrescimo == "D";
    const std::string rotulo = desconto ? "DESCONTO" : "ACRESCIMO";
    double percentual, valor;
    // Both forms end up with a percentage for the limit and a value for the totals. On an item of
    // 50.00, "%" with 10 gives a value of 5.00, while a plain 5.00 gives a percentage of 10.
    if (TipoDescontoAcrescimo == "%") {
        percentual = ValorDescontoAcrescimo;
        valor = item.TotalBruto() * ValorDescontoAcrescimo / 100.0;
    } else {
        percentual = Arredondado(ValorDescontoAcrescimo / item.TotalBruto() * 100.0);
        valor = ValorDescontoAcrescimo;
    }
    valor = RoundECF(valor);
    // The limit holds for surcharges as well as discounts. For a plain value the percentage was
    // rounded first, so 99.996 counts as 100 and is refused.
    if (percentual >= 100) throw EDAZaECFErro(rotulo + " maior do que 99,99%");
    // From here on the sign carries the direction: a 5.00 discount is -5.00 in the item and in the
    // rate total.
    if (desconto) valor = -valor;
    // For an adjustment given as a value, the percentage served only the limit check; the hook
    // gets 0 and so can tell the two forms apart.
    if (TipoDescontoAcrescimo != "%") percentual = 0;
    Protegido([&] {
        fpCupom->DescAcresItem(NumItem, valor);
        const char tipo = TipoAliquota(item.AliqPos);
        // A surcharge raises the grand total and the gross sales. A discount leaves both as they
        // are and is recorded only in the discount field, because those two hold amounts before
        // discounts.
        if (valor >= 0) {
            SomaAcrescimo(tipo, valor);
            SomaTotal(fpGrandeTotal, valor);
            SomaTotal(fpVendaBruta, valor);
        } else {
            SomaDesconto(tipo, std::fabs(valor));
        }
        TDAZaECFAliquotas& a = Aliquotas();
        if (item.AliqPos >= 0 && item.AliqPos < a.Count()) SomaDia(a[item.AliqPos].Total, valor);
        ImprimeDescontoAcrescimoItem(item, percentual);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::CancelaDescontoAcrescimoItem(int NumItem, const std::string& TipoAcrescimoDesconto) {
    GravaLogComando();
    if (Estado() != estVenda) throw EDAZaECFErro("O Estado nao é \"VENDA\"");
    const int quantos = fpCupom->Itens().Count();
    if (NumItem == 0) NumItem = quantos;
    if (quantos == 0) throw EDAZaECFErro("Nenhum Item foi vendido ainda");
    if (NumItem < 1 || NumItem > quantos) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") fora da Faixa.");
    TDAZaECFVirtualClassItemCupom& item = fpCupom->Itens()[NumItem - 1];
    if (item.DescAcres == 0) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") não possui Desconto ou Acréscimo.");
    Protegido([&] {
        fpCupom->CancelaDescontoAcrescimoItem(NumItem, TipoAcrescimoDesconto);
        const double ajuste = item.DescAcres;
        // The amount is held in `ajuste` before the field is zeroed, since the totals below still
        // need it. The zero is also what lets the item receive a new adjustment.
        item.DescAcres = 0;
        const char tipo = TipoAliquota(item.AliqPos);
        // Mirror of DescontoAcrescimoItemAnterior. Undoing a 2.00 surcharge takes 2.00 from the
        // surcharges, the grand total and the gross sales; undoing a 5.00 discount takes 5.00 from
        // the discounts only. The rate total receives the opposite of the adjustment in both
        // cases, so -5.00 comes back as +5.00.
        if (ajuste > 0) {
            SomaAcrescimo(tipo, -ajuste);
            SomaTotal(fpGrandeTotal, -ajuste);
            SomaTotal(fpVendaBruta, -ajuste);
        } else {
            SomaDesconto(tipo, -std::fabs(ajuste));
        }
        TDAZaECFAliquotas& a = Aliquotas();
        if (item.AliqPos >= 0 && item.AliqPos < a.Count()) SomaDia(a[item.AliqPos].Total, -ajuste);
        ImprimeCancelamentoDescontoAcrescimoItem(item, TipoAcrescimoDesconto);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::CancelaItemVendido(int NumItem) {
    GravaLogComando();
    if (Estado() != estVenda) throw EDAZaECFErro("O Estado nao é \"VENDA\"");
    const int quantos = fpCupom->Itens().Count();
    if (quantos == 0) throw EDAZaECFErro("Nenhum Item foi vendido ainda");
    // Zero does not mean the last item here, unlike in the two adjustment methods; it is out of
    // range.
    if (NumItem < 1 || NumItem > quantos) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") fora da Faixa.");
    TDAZaECFVirtualClassItemCupom& item = fpCupom->Itens()[NumItem - 1];
    // A quantity of zero marks a cancelled item. The item keeps its place in the list, so the
    // numbers of the others do not change.
    if (item.Qtd == 0) throw EDAZaECFErro("Item (" + Tres(NumItem) + ") já foi cancelado.");
    Protegido([&] {
        ImprimeCancelamentoItem(NumItem);
        // These amounts must be read before CancelaItem changes the item; afterwards they would no
        // longer describe the sale being undone.
        const double liquido = item.TotalLiquido(), ajuste = item.DescAcres, bruto = item.TotalBruto();
        const char tipo = TipoAliquota(item.AliqPos);
        fpCupom->CancelaItem(NumItem);
        // Gross sales are not reduced; the cancelled amount is recorded beside them and has to
        // match what the item put there. An item of 50.00 with a 2.00 surcharge added 52.00, so
        // its net value is used. With a 5.00 discount it added 50.00, so the gross value is used,
        // and the discount is withdrawn below.
        SomaTotal(tipo == 'S' ? fpCuponsCanceladosEmAbertoTotalISSQN : fpCuponsCanceladosEmAbertoTotalICMS,
                  ajuste > 0 ? liquido : bruto);
        if (ajuste >= 0)
            SomaAcrescimo(tipo, -ajuste);
        else
            SomaDesconto(tipo, ajuste);
        TDAZaECFAliquotas& a = Aliquotas();
        if (item.AliqPos >= 0 && item.AliqPos < a.Count()) SomaDia(a[item.AliqPos].Total, -liquido);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) {
    GravaLogComando();
    const TDAZaECFEstado e = Estado();
    // A non-fiscal voucher is accepted too, so that it can go on to EfetuaPagamento, which
    // requires the payment state.
    if (e != estVenda && e != estNaoFiscal) throw EDAZaECFErro("O Estado nao é \"VENDA\" Cupom não Aberto");
    if (!(fpCupom->SubTotal() > 0)) throw EDAZaECFErro("Nenhum Item foi vendido ainda");
    Protegido([&] {
        // `DescontoAcrescimo` is signed, negative for a discount. It must be set before the ICMS
        // and ISSQN shares are read below, because the coupon works them out from it.
        fpCupom->SetDescAcresSubtotal(MoedaDe(DescontoAcrescimo));
        SetEstadoECFVirtual(estPagamento);
        const double icms = ValorDe(fpCupom->DescAcresSubtotalICMS()), issqn = ValorDe(fpCupom->DescAcresSubtotalISSQN());
        if (DescontoAcrescimo >= 0) {
            SomaAcrescimo('T', icms);
            SomaAcrescimo('S', issqn);
            SomaTotal(fpVendaBruta, DescontoAcrescimo);
            SomaTotal(fpGrandeTotal, DescontoAcrescimo);
        } else {
            SomaDesconto('T', std::fabs(icms));
            SomaDesconto('S', std::fabs(issqn));
        }
        // The coupon's list holds this sale by rate, while the base's list `a` holds the day's
        // totals. The items' net values, added as they were sold, are taken out and the coupon's
        // figures by rate put in their place. If items of 30.00 and 20.00 share a rate whose entry
        // is now 45.00, the day's total drops by 50.00 and rises by 45.00.
        if (!fpCupom->Aliquotas().Vazia()) {
            TDAZaECFAliquotas& a = Aliquotas();
            for (const auto& item : fpCupom->Itens())
                if (item.AliqPos >= 0 && item.AliqPos < a.Count()) SomaDia(a[item.AliqPos].Total, -item.TotalLiquido());
            for (const auto& entrada : fpCupom->Aliquotas())
                if (entrada.AliqPos >= 0 && entrada.AliqPos < a.Count())
                    SomaDia(a[entrada.AliqPos].Total, entrada.TotalLiquido());
        }
        ImprimeSubtotal(MensagemRodape);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::EfetuaPagamento(const std::string& CodFormaPagto, double Valor,
                                           const std::string& Observacao, bool, int) {
    GravaLogComando();
    if (Estado() != estPagamento) throw EDAZaECFErro("O Estado nao é \"PAGAMENTO\"");
    // A coupon may be paid in several parts, but once the subtotal is covered no further payment
    // is taken.
    if (fpCupom->TotalPago() >= fpCupom->SubTotal())
        throw EDAZaECFErro("Total pago já foi atingido Cupom deve ser encerrado");
    TDAZaECFFormaPagamento* forma = AchaFPGIndice(CodFormaPagto);
    if (!forma) throw EDAZaECFErro("Forma de Pagamento " + CodFormaPagto + " Inválida");
    // The form's index is used as its position in the table. Position 0 is kept for the change
    // recorded below, so an index of zero, or one that is not a number, is refused.
    const int posicao = StrToIntDef(Trim(forma->Indice), 0);
    if (posicao <= 0)
        throw EDAZaECFErro("Forma de Pagamento " + forma->Indice + "-" + forma->Descricao +
                           " não pode ser usada para Pagamentos");
    Protegido([&] {
        TDAZaECFVirtualClassPagamentoCupom& pagamento = fpCupom->EfetuaPagamento(Valor, Observacao, posicao);
        SomaTotal(forma->Total, pagamento.ValorPago);
        // Whatever exceeds the subtotal becomes change. For a coupon of 45.00 paid with 50.00, the
        // chosen form gains the full 50.00, the form at position 0 gains 5.00, and a payment of
        // -5.00 named "TROCO" joins the coupon.
        if (fpCupom->TotalPago() >= fpCupom->SubTotal()) {
            const double troco = Arredondado(ValorDe(fpCupom->TotalPago() - fpCupom->SubTotal()));
            if (troco > 0) {
                SomaTotal(FormasPagamento()[0].Total, troco);
                fpCupom->EfetuaPagamento(-troco, "TROCO", 0);
            }
        }
        ImprimePagamento(pagamento);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::FechaCupom(const std::string& Observacao, int IndiceBMP) {
    GravaLogComando();
    if (Estado() != estPagamento) throw EDAZaECFErro("O Estado nao é \"PAGAMENTO\", não houve SubTotal");
    // The margin of 0.001 absorbs floating-point residue; a shortfall of one cent is still
    // refused.
    if (ValorDe(fpCupom->SubTotal() - fpCupom->TotalPago()) > 0.001)
        throw EDAZaECFErro("Total Pago é inferior ao Total do Cupom");
    const std::string obs = ComCRLF(Observacao);
    Protegido([&] {
        MarcaConsumidorEnviado();
        ImprimeFechamento(obs, IndiceBMP);
        // The state changes only after the hook has run, so the hook still finds the payment
        // state. The coupon is not cleared: it stays available for cancellation and for linked
        // vouchers.
        SetEstadoECFVirtual(estLivre);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::CancelaCupom(int NumCOOCancelar) {
    GravaLogComando();
    // Zero stands for the number of the last document issued.
    if (NumCOOCancelar == 0) NumCOOCancelar = fpNumCOO;
    // An application handler replaces the built-in check instead of adding to it: when the event
    // is set, VerificaPodeCancelarCupom is not called, and the handler alone decides.
    if (QuandoCancelarCupom) {
        bool permite = true;
        QuandoCancelarCupom(NumCOOCancelar, *fpCupom, permite);
        if (!permite) throw EDAZaECFErro("Cancelamento não permitido pela aplicação");
    } else {
        VerificaPodeCancelarCupom(NumCOOCancelar);
    }
    Protegido([&] {
        const bool comprovante = !fpCupom->CNF().Vazia();
        const TDAZaECFEstado e = Estado();
        bool aberto = e == estVenda || e == estPagamento || e == estNaoFiscal;
        // Cancelling a document that is already closed takes a COO number of its own; one still
        // open is cancelled under its current number.
        if (!aberto) ++fpNumCOO;
        // Read after the increment above, so that only a change made by the hook is noticed. If
        // the hook advances the number, the cancellation counts as that of a closed document.
        const int cooAntes = fpNumCOO;
        ImprimeCancelamentoCupom();
        if (fpNumCOO != cooAntes) aberto = false;

        double icms = ValorDe(fpCupom->SubtotalICMS()), issqn = ValorDe(fpCupom->SubtotalISSQN());
        const double ajusteICMS = ValorDe(fpCupom->DescAcresSubtotalICMS());
        const double ajusteISSQN = ValorDe(fpCupom->DescAcresSubtotalISSQN());
        // Cancelled totals are kept before discounts, so a subtotal discount is added back: with
        // 90.00 in `icms` and an adjustment of -10.00, the result is 100.00 and the discount field
        // drops by 10.00. A surcharge stays in the cancelled amount and only leaves the surcharge
        // field.
        if (fpCupom->DescAcresSubtotal() < 0) {
            SomaDesconto('T', ajusteICMS);
            SomaDesconto('S', ajusteISSQN);
            icms -= ajusteICMS;
            issqn -= ajusteISSQN;
        } else {
            SomaAcrescimo('T', -ajusteICMS);
            SomaAcrescimo('S', -ajusteISSQN);
        }
        TDAZaECFAliquotas& a = Aliquotas();
        // The day's total of a rate must lose this sale once only. When the coupon has entries by
        // rate they are used, and the item loop below then skips its own subtraction.
        const bool porAliquota = !fpCupom->Aliquotas().Vazia();
        for (const auto& entrada : fpCupom->Aliquotas())
            if (entrada.AliqPos >= 0 && entrada.AliqPos < a.Count())
                SomaDia(a[entrada.AliqPos].Total, -entrada.TotalLiquido());
        for (const auto& item : fpCupom->Itens()) {
            // CancelaItemVendido already moved this item's amounts; counting it again would undo
            // them twice.
            if (item.Qtd == 0) continue;
            const char tipo = TipoAliquota(item.AliqPos);
            if (!porAliquota && item.AliqPos >= 0 && item.AliqPos < a.Count())
                SomaDia(a[item.AliqPos].Total, -item.TotalLiquido());
            // The same rule applies to item adjustments: a discount leaves the discount field and
            // is added back to the cancelled amount, while a surcharge is only withdrawn.
            if (item.DescAcres >= 0) {
                SomaAcrescimo(tipo, -item.DescAcres);
            } else {
                SomaDesconto(tipo, item.DescAcres);
                (tipo == 'S' ? issqn : icms) += std::fabs(item.DescAcres);
            }
        }
        // The amount goes to one of three groups: vouchers first, whether open or closed, then
        // coupons cancelled while open, then coupons cancelled after closing.
        if (comprovante) {
            ++fpCNFCancelados;
            SomaTotal(fpCNFCanceladosTotal, icms + issqn);
        } else if (aberto) {
            ++fpCuponsCanceladosEmAberto;
            SomaTotal(fpCuponsCanceladosEmAbertoTotalICMS, icms);
            SomaTotal(fpCuponsCanceladosEmAbertoTotalISSQN, issqn);
        } else {
            ++fpCuponsCancelados;
            SomaTotal(fpCuponsCanceladosTotalICMS, icms);
            SomaTotal(fpCuponsCanceladosTotalISSQN, issqn);
        }
        TDAZaECFFormasPagamento& formas = FormasPagamento();
        for (const auto& p : fpCupom->Pagamentos())
            if (p.PosFPG >= 0 && p.PosFPG < formas.Count()) SomaDia(formas[p.PosFPG].Total, -p.ValorPago);
        TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
        for (const auto& c : fpCupom->CNF())
            if (c.PosCNF >= 0 && c.PosCNF < cnfs.Count()) SomaDia(cnfs[c.PosCNF].Total, -c.Valor);
        // Must come after the loops above, which read the coupon's items, payments and voucher
        // entries.
        fpCupom->Clear();
        SetEstadoECFVirtual(estLivre);
        GravaArqINI();
    });
}

// ---- readings and reports ----

void TDAZaECFVirtualClass::LeituraX() {
    GravaLogComando();
    const TDAZaECFEstado e = Estado();
    // The state that demands an X reading skips the test, since this reading is what releases the
    // printer from it.
    if (e != estRequerX) TestaPodeAbrirCupom();
    Protegido([&] {
        fpCupom->Clear();
        ++fpLeiturasX;
        SetEstadoECFVirtual(estLivre);
        // Uses the state read on entry, because the printer has already been set free above. Only
        // a reading that was required, or one taken with a Z pending, opens a day.
        if (e == estRequerZ || e == estRequerX) AbreDia();
        ImprimeLeituraX();
        AbreDocumento();
    });
}

void TDAZaECFVirtualClass::ReducaoZ(TDateTime DataHora) {
    GravaLogComando();
    const TDAZaECFEstado e = Estado();
    if (e == estBloqueada) throw EDAZaECFErro("Dia já foi fechado. Redução Z já emitida");
    if (e != estLivre && e != estRequerZ) throw EDAZaECFErro("O Estado não é \"LIVRE\" Cancele o último Documento");
    // `DataHora` is only handed to the printing hook; the movement day below comes from the clock.
    Protegido([&] {
        fpCupom->Clear();
        ++fpReducoesZ;
        // The hook has to run before the resets below, while the day's totals are still there to
        // print. The coupon has already been cleared by then.
        ImprimeReducaoZ(DataHora);
        // A pending reduction closes an earlier day, so the printer becomes free and today is the
        // new movement day. A reduction made from the free state closes the current day and leaves
        // the printer blocked; a second one is then refused above.
        if (e == estRequerZ) {
            SetEstadoECFVirtual(estLivre);
            fpDia = Now();
        } else {
            SetEstadoECFVirtual(estBloqueada);
        }
        // Only the day's figures are zeroed here. The grand total and running numbers such as COO,
        // CCF and GNF are not reset and carry on across days.
        fpNumCER = 0;
        fpVendaBruta = 0;
        fpTotalDescontosICMS = fpTotalAcrescimosICMS = fpTotalDescontosISSQN = fpTotalAcrescimosISSQN = 0;
        fpCNFCancelados = 0;
        fpCNFCanceladosTotal = 0;
        fpCuponsCancelados = 0;
        fpCuponsCanceladosTotalICMS = fpCuponsCanceladosTotalISSQN = 0;
        fpCuponsCanceladosEmAberto = 0;
        fpCuponsCanceladosEmAbertoTotalICMS = fpCuponsCanceladosEmAbertoTotalISSQN = 0;
        for (auto& a : Aliquotas()) a.Total = 0;
        for (auto& f : FormasPagamento()) f.Total = 0;
        for (auto& c : ComprovantesNaoFiscais()) {
            c.Total = 0;
            c.Contador = 0;
        }
        for (auto& r : RelatoriosGerenciais()) r.Contador = 0;
        AbreDia();
        AbreDocumento();
    });
}

void TDAZaECFVirtualClass::AbreRelatorioGerencial(int Indice) {
    GravaLogComando();
    const TDAZaECFEstado e = Estado();
    if (e != estLivre && e != estRequerZ && e != estRequerX) throw EDAZaECFErro("O Estado não é \"LIVRE\"");
    // Zero or a negative index selects the first report. The lookup uses the two-digit code, so 1
    // is searched as "01".
    if (Indice < 1) Indice = 1;
    const std::string codigo = CampoNumerico(Indice, 2);
    TDAZaECFRelatorioGerencial* rg = AchaRGIndice(codigo);
    if (!rg) throw EDAZaECFErro("Relatório Gerencial " + codigo + " Inválido");
    Protegido([&] {
        ++fpNumGNF;
        ++fpNumGRG;
        ++fpNumCER;
        ++rg->Contador;
        // Clearing the coupon drops its payments, so AbreCupomVinculado cannot follow a management
        // report; linked vouchers have to come first.
        fpCupom->Clear();
        SetEstadoECFVirtual(estRelatorio);
        ImprimeAberturaRelatorioGerencial(Indice);
        AbreDocumento();
        GravaArqINI();
    });
}

// The text is neither stored nor printed here and the memory does not change; a descendant that
// prints has to override this.
void TDAZaECFVirtualClass::LinhaRelatorioGerencial(const std::string&, int) { GravaLogComando(); }
void TDAZaECFVirtualClass::LinhaCupomVinculado(const std::string& Linha) { LinhaRelatorioGerencial(Linha, 0); }
void TDAZaECFVirtualClass::CortaPapel(bool) { GravaLogComando(); }

void TDAZaECFVirtualClass::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                              const std::string& CodComprovanteNaoFiscal, double Valor) {
    GravaLogComando();
    if (Trim(COO).empty()) throw EDAZaECFErro("COO inválido");
    if (Estado() != estLivre) throw EDAZaECFErro("O Estado não é \"LIVRE\"");
    // Payments still in memory are the evidence that the last document was a coupon, and they are
    // what the linked voucher refers to.
    if (fpCupom->Pagamentos().Vazia()) throw EDAZaECFErro("Ultimo Documento não é Cupom");
    // The number is padded to six digits: "123" becomes "000123", and text that is not a number
    // becomes "000000".
    const std::string coo = CampoNumerico(StrToInt64Def(Trim(COO), 0), 6);
    TDAZaECFFormaPagamento* forma = AchaFPGIndice(CodFormaPagto);
    if (!forma) throw EDAZaECFErro("Posição de Pagamento: " + CodFormaPagto + " inválida");
    if (!forma->PermiteVinculado)
        throw EDAZaECFErro("Forma de Pagamento: " + forma->Indice + "-" + forma->Descricao + " não permite Vinculado");
    // An index that is not a number becomes -1, which matches none of the positions
    // EfetuaPagamento records for a chosen form.
    const int posicao = StrToIntDef(Trim(forma->Indice), -1);
    bool usada = false;
    for (const auto& p : fpCupom->Pagamentos()) usada = usada || p.PosFPG == posicao;
    if (!usada)
        throw EDAZaECFErro("Forma de Pagamento: " + forma->Descricao + " não foi utilizada no Cupom anterior");
    // The coupon is kept, unlike in the other opening methods, so further linked vouchers can be
    // issued for the same sale once this one is closed.
    Protegido([&] {
        ++fpNumGNF;
        ++fpNumCDC;
        const double subtotal = ValorDe(fpCupom->SubTotal());
        SetEstadoECFVirtual(estRelatorio);
        ImprimeAberturaCupomVinculado(coo, *forma, Valor, subtotal, CodComprovanteNaoFiscal);
        AbreDocumento();
    });
}

void TDAZaECFVirtualClass::FechaRelatorio() {
    GravaLog("FechaRelatorio");
    // Does nothing when no report is open, so it can be called without checking first. It closes
    // linked vouchers as well as management reports, since both use the same state.
    if (Estado() != estRelatorio) return;
    Protegido([this] {
        SetEstadoECFVirtual(estLivre);
        ImprimeFechamentoRelatorio();
        GravaArqINI();
    });
}

// ---- non-fiscal voucher ----

void TDAZaECFVirtualClass::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome,
                                         const std::string& Endereco) {
    GravaLogComando();
    TestaPodeAbrirCupom();
    Protegido([&] {
        fpCupom->Clear();
        SetEstadoECFVirtual(estNaoFiscal);
        ImprimeAberturaNaoFiscal(CPF_CNPJ, Nome, Endereco);
        AbreDocumento();
    });
}

void TDAZaECFVirtualClass::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    GravaLogComando();
    if (Estado() != estNaoFiscal) throw EDAZaECFErro("Comprovante Não Fiscal não foi aberto");
    if (!(Valor > 0)) throw EDAZaECFErro("Valor deve ser maior que Zero");
    TDAZaECFComprovanteNaoFiscal* cnf = AchaCNFIndice(CodCNF);
    if (!cnf) throw EDAZaECFErro("Comprovante Não Fiscal " + CodCNF + " Inválido");
    Protegido([&] {
        // The lookup gives a pointer, but the coupon stores a position, which the cancellations
        // use later to find the voucher type again. It is found by comparing addresses, not
        // descriptions.
        int posicao = 0;
        TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
        while (posicao < cnfs.Count() && &cnfs[posicao] != cnf) ++posicao;
        TDAZaECFVirtualClassCNFCupom& item = fpCupom->RegistraCNF(MoedaDe(Valor), Obs, posicao);
        SomaTotal(cnf->Total, Valor);
        ImprimeItemNaoFiscal(item);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::CancelaItemNaoFiscal(int AItem) {
    GravaLogComando();
    if (AItem < 1 || AItem > fpCupom->CNF().Count()) throw EDAZaECFErro("Item (" + Tres(AItem) + ") fora da Faixa.");
    Protegido([&] {
        ImprimeCancelamentoItem(AItem);
        TDAZaECFVirtualClassCNFCupom& item = fpCupom->CNF()[AItem - 1];
        // The value is read before CancelaCNF changes the entry. It then moves from the voucher
        // type's total to the cancelled total; fpCNFCancelados is not touched, as it counts whole
        // vouchers.
        const double valor = item.Valor;
        fpCupom->CancelaCNF(AItem);
        SomaTotal(fpCNFCanceladosTotal, valor);
        TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
        if (item.PosCNF >= 0 && item.PosCNF < cnfs.Count()) SomaTotal(cnfs[item.PosCNF].Total, -valor);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) {
    GravaLogComando();
    // There is no check of state or payment here, which is what lets Sangria close a voucher
    // straight after its single item.
    const std::string obs = ComCRLF(Observacao);
    Protegido([&] {
        MarcaConsumidorEnviado();
        ImprimeFechamento(obs, IndiceBMP);
        SetEstadoECFVirtual(estLivre);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                                   const std::string&, int IndiceBMP) {
    GravaLogComando();
    TDAZaECFComprovanteNaoFiscal* cnf = AchaCNFDescricao(DescricaoCNF, true, true);
    if (!cnf)
        throw EDAZaECFErro(Format("Não existe nenhum Comprovante Não Fiscal cadastrado como: \"%s\" ", {DescricaoCNF}));
    // RegistraItemNaoFiscal searches by code, so the voucher type found by its description is
    // passed on by its index.
    const std::string codigo = cnf->Indice;
    // Kept outside the try block: if the opening itself fails, there is no voucher to cancel.
    AbreNaoFiscal("", "", "");
    try {
        RegistraItemNaoFiscal(codigo, Valor, "");
        FechaNaoFiscal(Obs, IndiceBMP);
    } catch (...) {
        // Opening, item and closing are saved as separate steps, so a failure after the opening
        // would leave the voucher open. It is cancelled here, and an error from that cancellation
        // is dropped so that the caller receives the original one.
        try {
            CancelaNaoFiscal();
        } catch (...) {
        }
        throw;
    }
}

void TDAZaECFVirtualClass::Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                                      const std::string& DescricaoFPG, int IndiceBMP) {
    // A supply takes the same course as a withdrawal, with the amount positive in both; only the
    // voucher type named by DescricaoCNF tells them apart. The payment form is accepted but not
    // used.
    Sangria(Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

}  // namespace vantre
