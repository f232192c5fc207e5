/*
 * Keeps the running state of one emulated fiscal coupon: items, payments, non-fiscal entries and
 * one total per tax rate, plus the subtotals derived from them. A coupon holds either sale items
 * or non-fiscal entries, since VendeItem and RegistraCNF each refuse once the other kind has rows.
 * Running sums are integers of type TDAZaECFMoeda, while the records hold doubles, so amounts pass
 * through MoedaDe before they are summed and through ValorDe on the way back. Each record turns
 * itself into a "|"-separated line, which SaveToINI writes and LoadFromINI reads to rebuild the
 * coupon.
 */
#include "ecf/emulacao/DAZaECFVirtualCupom.h"

#include <cmath>
#include <cstdlib>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/DAZaECFRegistros.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"

namespace vantre {

// The integer unit is a ten-thousandth, so 12.34 becomes 123400. The value is rounded to four
// places first, and llround then removes the binary residue left by the multiplication.
TDAZaECFMoeda MoedaDe(double valor) { return std::llround(RoundHalfAwayFromZero(valor, 4) * 10000.0); }

namespace {

std::string TextoNumero(double v) { return FloatToStr(v); }
// A text field of a record: a "|" would split the record when read back.
std::string TextoDoCampo(const std::string& texto) { return StringReplaceAll(texto, "|", "/"); }
std::string TresDigitos(int n) { return FormatFloat("000", n); }

// Being noreturn, it lets a range check be a plain if before the list is indexed. The number is
// padded, so 7 reads "Item (007) fora da Faixa."
[[noreturn]] void ErroForaDaFaixa(int NumItem) { throw EDAZaECFErro("Item (" + TresDigitos(NumItem) + ") fora da Faixa."); }

}  // namespace

// ---- records ----

double TDAZaECFVirtualClassItemCupom::TotalBruto() const {
    const double bruto = Qtd * ValorUnit;
    // An item that belongs to a coupon uses the coupon's rounding rule; one without an owner falls
    // back to RoundABNT with two places.
    return fsECFVirtualClassCupom ? fsECFVirtualClassCupom->RoundECF(bruto) : RoundABNT(bruto, 2);
}

// The adjustment is signed: a discount is negative, a surcharge positive. 3 units at 1.25 with
// -0.75 give 3.75 gross and 3.00 net.
double TDAZaECFVirtualClassItemCupom::TotalLiquido() const {
    const double bruto = TotalBruto();
    if (DescAcres == 0) return bruto;
    // The sum is rounded again because VendeItem stores the adjustment as given, possibly with
    // more decimals than the gross total.
    return fsECFVirtualClassCupom ? fsECFVirtualClassCupom->RoundECF(bruto + DescAcres) : RoundABNT(bruto + DescAcres, 2);
}

// The field order is the storage format that SetAsString reads by index, so both must change
// together.
std::string TDAZaECFVirtualClassItemCupom::AsString() const {
    return IntToStr(Sequencia) + "|" + TextoDoCampo(Codigo) + "|" + TextoDoCampo(Descricao) + "|" + TextoNumero(Qtd) + "|" +
           TextoNumero(ValorUnit) + "|" + TextoNumero(DescAcres) + "|" + TextoDoCampo(Unidade) + "|" + IntToStr(CodDepartamento) + "|" +
           IntToStr(AliqPos) + "|";
}

void TDAZaECFVirtualClassItemCupom::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    // A line with too few fields is ignored, and the record keeps the values it had.
    if (p.size() < 9) return;
    // The numbers are all converted before any member is assigned, so a conversion that throws
    // cannot leave the record half filled. The other SetAsString methods follow the same order.
    const int sequencia = StrToInt(Trim(p[0]));
    const double qtd = StrToFloat(p[3]), valor = StrToFloat(p[4]), descAcres = StrToFloat(p[5]);
    const int departamento = StrToInt(Trim(p[7])), aliqPos = StrToInt(Trim(p[8]));
    Sequencia = sequencia;
    Codigo = p[1];
    Descricao = p[2];
    Qtd = qtd;
    ValorUnit = valor;
    DescAcres = descAcres;
    Unidade = p[6];
    CodDepartamento = departamento;
    AliqPos = aliqPos;
}

std::string TDAZaECFVirtualClassPagamentoCupom::AsString() const {
    return IntToStr(PosFPG) + "|" + TextoNumero(ValorPago) + "|" + TextoDoCampo(Observacao) + "|";
}

void TDAZaECFVirtualClassPagamentoCupom::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    if (p.size() < 3) return;
    const int pos = StrToInt(Trim(p[0]));
    const double valor = StrToFloat(p[1]);
    PosFPG = pos;
    ValorPago = valor;
    Observacao = p[2];
}

std::string TDAZaECFVirtualClassCNFCupom::AsString() const {
    return IntToStr(Sequencia) + "|" + IntToStr(PosCNF) + "|" + TextoNumero(Valor) + "|" + TextoDoCampo(Observacao) + "|";
}

void TDAZaECFVirtualClassCNFCupom::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    if (p.size() < 4) return;
    const int sequencia = StrToInt(Trim(p[0])), pos = StrToInt(Trim(p[1]));
    const double valor = StrToFloat(p[2]);
    Sequencia = sequencia;
    PosCNF = pos;
    Valor = valor;
    Observacao = p[3];
}

std::string TDAZaECFVirtualClassAliquotaCupom::AsString() const {
    return IntToStr(AliqPos) + "|" + TextoNumero(AliqValor) + "|" + TextoNumero(Total) + "|" + TextoNumero(Rateio) + "|" +
           std::string(1, Tipo) + "|";
}

void TDAZaECFVirtualClassAliquotaCupom::SetAsString(const std::string& texto) {
    const auto p = CamposTextoECF(texto);
    // Four fields are enough although AsString writes five; a line without the type is still
    // accepted.
    if (p.size() < 4) return;
    const int pos = StrToInt(Trim(p[0]));
    const double aliq = StrToFloat(p[1]), total = StrToFloat(p[2]), rateio = StrToFloat(p[3]);
    AliqPos = pos;
    AliqValor = aliq;
    Total = total;
    Rateio = rateio;
    // The type must be 'S' or 'T'; a missing, empty or different fifth field becomes 'T'.
    Tipo = p.size() > 4 && !p[4].empty() && (p[4][0] == 'S' || p[4][0] == 'T') ? p[4][0] : 'T';
}

// ---- lists ----

TDAZaECFVirtualClassItemCupom& TDAZaECFVirtualClassItensCupom::New(TDAZaECFVirtualClassCupom* cupom) {
    // The item receives its coupon so that its totals can use the coupon's rounding. The reference
    // is taken before the move, which empties the pointer but leaves the object where it is.
    auto item = std::make_unique<TDAZaECFVirtualClassItemCupom>(cupom);
    TDAZaECFVirtualClassItemCupom& ref = *item;
    Add(std::move(item));
    ref.Sequencia = Count();  // the list numbers rows in a byte; items go to 999
    return ref;
}

TDAZaECFVirtualClassCNFCupom& TDAZaECFVirtualClassCNFsCupom::New() {
    TDAZaECFVirtualClassCNFCupom& ref = TDAZaECFLista::New();
    ref.Sequencia = Count();
    return ref;
}

// Linear search by rate position. It returns nullptr when no item has opened that rate yet, or
// when CancelaItem has removed its entry, so callers must test the result.
TDAZaECFVirtualClassAliquotaCupom* TDAZaECFVirtualClassAliquotasCupom::Find(int APos) const {
    for (auto& a : *this)
        if (a.AliqPos == APos) return &a;
    return nullptr;
}

// ---- the coupon ----

TDAZaECFVirtualClassCupom::TDAZaECFVirtualClassCupom(TDAZaECFVirtualClass* AECFVirtualClasse)
    : fpECFVirtualClasse(AECFVirtualClasse) {}

// The device object decides how to round; a coupon created without one uses RoundABNT with two
// places.
double TDAZaECFVirtualClassCupom::RoundECF(double valor) const {
    return fpECFVirtualClasse ? fpECFVirtualClasse->RoundECF(valor) : RoundABNT(valor, 2);
}

// Resets the contents but keeps the link to the device object, so rounding works the same for the
// next coupon.
void TDAZaECFVirtualClassCupom::Clear() {
    fpAliquotasCupom.Clear();
    fpItensCupom.Clear();
    fpPagamentosCupom.Clear();
    fpCNFsCupom.Clear();
    fpTotalPago = fpSubtotalICMS = fpSubtotalISSQN = fpDescAcresSubtotalICMS = fpDescAcresSubtotalISSQN = 0;
    fpChaveDFe.clear();
}

// Type 'S' goes to the ISSQN subtotal, and any other type goes to the ICMS one.
void TDAZaECFVirtualClassCupom::SomaSubtotal(char tipo, TDAZaECFMoeda valor) {
    (tipo == 'S' ? fpSubtotalISSQN : fpSubtotalICMS) += valor;
}

// A subtotal adjustment is counted twice on purpose: once in its own sum, and once in the
// subtotal, which therefore already includes it. LoadFromINI has to restore both.
void TDAZaECFVirtualClassCupom::SomaAjuste(char tipo, TDAZaECFMoeda valor) {
    (tipo == 'S' ? fpDescAcresSubtotalISSQN : fpDescAcresSubtotalICMS) += valor;
    SomaSubtotal(tipo, valor);
}

// Item numbers start at 1 while the list starts at 0. Zero, negative numbers and numbers past the
// end throw.
TDAZaECFVirtualClassItemCupom& TDAZaECFVirtualClassCupom::ItemNaFaixa(int NumItem) {
    if (NumItem < 1 || NumItem > fpItensCupom.Count()) ErroForaDaFaixa(NumItem);
    return fpItensCupom[NumItem - 1];
}

TDAZaECFVirtualClassItemCupom& TDAZaECFVirtualClassCupom::VendeItem(const std::string& ACodigo,
                                                                    const std::string& ADescricao, double AQtd,
                                                                    double AValorUnitario, double ADescAcres,
                                                                    const TDAZaECFAliquota& AAliq,
                                                                    const std::string& AUnidade, int ACodDepartamento) {
    // Both checks run before the item is added, so a refused sale leaves the coupon unchanged.
    if (fpCNFsCupom.Count() > 0) throw EDAZaECFErro("Cupom Não Fiscal já iniciado");
    if (fpItensCupom.Count() >= 999) throw EDAZaECFErro("Máximo de Itens já atingido (999)");
    TDAZaECFVirtualClassItemCupom& item = fpItensCupom.New(this);
    item.Codigo = ACodigo;
    item.Descricao = ADescricao;
    item.Qtd = AQtd;
    item.ValorUnit = AValorUnitario;
    item.DescAcres = ADescAcres;
    item.Unidade = AUnidade;
    item.CodDepartamento = ACodDepartamento;
    // AliqPos is the zero-based position of the rate: Sequencia 1 gives 0. It is the key that ties
    // an item to its entry in fpAliquotasCupom.
    item.AliqPos = AAliq.Sequencia - 1;
    // The net total can be taken only after quantity, price and adjustment are set.
    const TDAZaECFMoeda liquido = MoedaDe(item.TotalLiquido());
    SomaSubtotal(AAliq.Tipo(), liquido);
    TDAZaECFVirtualClassAliquotaCupom* entrada = fpAliquotasCupom.Find(item.AliqPos);
    // The first item at a rate opens its entry and fixes its value and type; later items at that
    // position only add to the total.
    if (!entrada) {
        entrada = &fpAliquotasCupom.New();
        entrada->AliqPos = item.AliqPos;
        entrada->AliqValor = AAliq.Aliquota;
        entrada->Tipo = AAliq.Tipo();
    }
    // The addition is done in integers, so many small sales do not pile up binary fractions in the
    // double.
    entrada->Total = ValorDe(MoedaDe(entrada->Total) + liquido);
    return item;
}

void TDAZaECFVirtualClassCupom::DescAcresItem(int NumItem, double ADescAcres) {
    TDAZaECFVirtualClassItemCupom& item = ItemNaFaixa(NumItem);
    // Zero means "no adjustment", so an item takes one only while this field is zero, including
    // any adjustment passed to VendeItem.
    if (item.DescAcres != 0)
        throw EDAZaECFErro("Item (" + TresDigitos(NumItem) + ") já recebeu Desconto ou Acrescimo.");
    // The amount is rounded before it is stored, so the item, the subtotal and the rate total all
    // move by the same value.
    item.DescAcres = RoundECF(ADescAcres);
    if (TDAZaECFVirtualClassAliquotaCupom* entrada = fpAliquotasCupom.Find(item.AliqPos)) {
        const TDAZaECFMoeda valor = MoedaDe(item.DescAcres);
        SomaSubtotal(entrada->Tipo, valor);
        entrada->Total = ValorDe(MoedaDe(entrada->Total) + valor);
    }
}

void TDAZaECFVirtualClassCupom::CancelaDescontoAcrescimoItem(int NumItem, const std::string&) {
    TDAZaECFVirtualClassItemCupom& item = ItemNaFaixa(NumItem);
    if (item.DescAcres == 0)
        throw EDAZaECFErro("Item (" + TresDigitos(NumItem) + ") não possui Desconto ou Acrescimo.");
    if (TDAZaECFVirtualClassAliquotaCupom* entrada = fpAliquotasCupom.Find(item.AliqPos)) {
        const TDAZaECFMoeda valor = MoedaDe(item.DescAcres);
        SomaSubtotal(entrada->Tipo, -valor);
        entrada->Total = ValorDe(MoedaDe(entrada->Total) - valor);
    }
}

void TDAZaECFVirtualClassCupom::CancelaItem(int NumItem) {
    TDAZaECFVirtualClassItemCupom& item = ItemNaFaixa(NumItem);
    // The net total must be read before the fields are zeroed, otherwise nothing would be
    // subtracted below.
    const TDAZaECFMoeda liquido = MoedaDe(item.TotalLiquido());
    // The item is emptied, not removed, so the numbers of the items after it stay the same and it
    // still counts toward the 999 limit.
    item.Qtd = 0;
    item.DescAcres = 0;
    for (int i = 0; i < fpAliquotasCupom.Count(); ++i) {
        TDAZaECFVirtualClassAliquotaCupom& entrada = fpAliquotasCupom[i];
        if (entrada.AliqPos != item.AliqPos) continue;
        SomaSubtotal(entrada.Tipo, -liquido);
        entrada.Total = ValorDe(MoedaDe(entrada.Total) - liquido);
        // A rate with nothing left drops out of the list, and a later sale at that rate opens a
        // new entry. Deleting inside the loop works because the break follows at once and neither
        // the index nor the reference is used again.
        if (entrada.Total <= 0) fpAliquotasCupom.Delete(i);
        break;
    }
}

TDAZaECFVirtualClassPagamentoCupom& TDAZaECFVirtualClassCupom::EfetuaPagamento(double AValor,
                                                                               const std::string& AObservacao,
                                                                               int APosFPG) {
    if (fpPagamentosCupom.Count() >= 999) throw EDAZaECFErro("Máximo de Pagamentos já atingido (999)");
    const double valor = RoundECF(AValor);
    TDAZaECFVirtualClassPagamentoCupom& pagamento = fpPagamentosCupom.New();
    pagamento.PosFPG = APosFPG;
    // The record stores the amount without its sign. Only a positive amount counts as paid: -5.00
    // is kept as 5.00 and leaves fpTotalPago alone.
    pagamento.ValorPago = std::fabs(valor);
    pagamento.Observacao = AObservacao;
    if (valor > 0) fpTotalPago += MoedaDe(valor);
    return pagamento;
}

TDAZaECFVirtualClassCNFCupom& TDAZaECFVirtualClassCupom::RegistraCNF(TDAZaECFMoeda AValor,
                                                                     const std::string& AObservacao, int APosCNF) {
    if (fpItensCupom.Count() > 0) throw EDAZaECFErro("Cupom de venda já iniciado");
    TDAZaECFVirtualClassCNFCupom& cnf = fpCNFsCupom.New();
    cnf.Valor = RoundECF(ValorDe(AValor));
    cnf.PosCNF = APosCNF;
    cnf.Observacao = AObservacao;
    // Non-fiscal values share the ICMS subtotal, adding the rounded value that was stored so that
    // CancelaCNF can take back exactly the same amount.
    fpSubtotalICMS += MoedaDe(cnf.Valor);
    return cnf;
}

void TDAZaECFVirtualClassCupom::CancelaCNF(int NumItem) {
    if (NumItem < 1 || NumItem > fpCNFsCupom.Count()) ErroForaDaFaixa(NumItem);
    TDAZaECFVirtualClassCNFCupom& cnf = fpCNFsCupom[NumItem - 1];
    fpSubtotalICMS -= MoedaDe(cnf.Valor);
    // The row stays with value zero, which keeps the numbering and makes a second cancellation
    // subtract nothing.
    cnf.Valor = 0;
}

// Spreads one adjustment over the tax rates in proportion to their totals. Repeating the current
// value is harmless, while a different value after a nonzero one throws. With no rate entries
// there is nothing to spread over, and the call does nothing.
void TDAZaECFVirtualClassCupom::SetDescAcresSubtotal(TDAZaECFMoeda D) {
    if (D == DescAcresSubtotal()) return;
    if (DescAcresSubtotal() != 0) throw EDAZaECFErro("Desconto/Acrescimo de SubTotal já foi informado");
    if (D == 0 || fpAliquotasCupom.Vazia()) return;
    // The percentage and each share are cut to two places, so the shares may not add up to D. With
    // totals of 10.00 and 20.00, a subtotal of 30.00 and D of 1.00, the percentage is 3.33 and the
    // shares are 0.33 and 0.66, leaving 0.01.
    const double percentual = Truncate(ValorDe(D) / ValorDe(SubTotal()) * 100.0, 2);
    TDAZaECFMoeda soma = 0;
    for (auto& entrada : fpAliquotasCupom) {
        entrada.Rateio = Truncate(percentual / 100.0 * entrada.Total, 2);
        const TDAZaECFMoeda parte = MoedaDe(entrada.Rateio);
        SomaAjuste(entrada.Tipo, parte);
        soma += parte;
    }
    // The remainder goes whole to one entry so that the shares sum exactly to D; in the example
    // 0.66 becomes 0.67.
    const TDAZaECFMoeda resto = D - soma;
    if (resto == 0) return;
    TDAZaECFVirtualClassAliquotaCupom* maior = nullptr;
    for (auto& entrada : fpAliquotasCupom) {
        if (entrada.Total <= 0) continue;
        // The largest total wins, and on a tie the higher rate does. If both are equal, the
        // earlier entry stays.
        if (!maior || entrada.Total > maior->Total ||
            (entrada.Total == maior->Total && entrada.AliqValor > maior->AliqValor))
            maior = &entrada;
    }
    // With no positive total, the first entry takes the remainder; the list is known not to be
    // empty here.
    if (!maior) maior = &fpAliquotasCupom[0];
    maior->Rateio = ValorDe(MoedaDe(maior->Rateio) + resto);
    SomaAjuste(maior->Tipo, resto);
}

// ---- INI form ----

void TDAZaECFVirtualClassCupom::SaveToINI(TMemIniFile& AIni) const {
    AIni.WriteString("Variaveis", "ChaveCupom", fpChaveDFe);
    AIni.WriteFloat("Cupom", "DescontoAcrescimo", ValorDe(fpDescAcresSubtotalICMS));
    AIni.WriteFloat("Cupom", "DescontoAcrescimoISSQN", ValorDe(fpDescAcresSubtotalISSQN));
    // The subtotals and the total paid are written out, but LoadFromINI does not read them: it
    // computes them again from the rows.
    AIni.WriteFloat("Cupom", "Subtotal", ValorDe(fpSubtotalICMS));
    AIni.WriteFloat("Cupom", "SubTotalISSQN", ValorDe(fpSubtotalISSQN));
    AIni.WriteFloat("Cupom", "TotalPago", ValorDe(fpTotalPago));
    for (int i = 0; i < fpItensCupom.Count(); ++i)
        AIni.WriteString("Cupom_Items", FormatFloat("000", i), fpItensCupom[i].AsString());
    for (int i = 0; i < fpPagamentosCupom.Count(); ++i)
        AIni.WriteString("Cupom_Pagamentos", FormatFloat("000", i), fpPagamentosCupom[i].AsString());
    for (int i = 0; i < fpCNFsCupom.Count(); ++i)
        AIni.WriteString("Cupom_Comprovantes_Nao_Fiscais", FormatFloat("00", i), fpCNFsCupom[i].AsString());
    for (int i = 0; i < fpAliquotasCupom.Count(); ++i)
        AIni.WriteString("Cupom_Aliquotas", FormatFloat("00", i), fpAliquotasCupom[i].AsString());
}

void TDAZaECFVirtualClassCupom::LoadFromINI(const TMemIniFile& AIni) {
    Clear();
    fpChaveDFe = AIni.ReadString("Variaveis", "ChaveCupom", "");
    fpDescAcresSubtotalICMS = MoedaDe(AIni.ReadFloat("Cupom", "DescontoAcrescimo", 0));
    fpDescAcresSubtotalISSQN = MoedaDe(AIni.ReadFloat("Cupom", "DescontoAcrescimoISSQN", 0));
    // Rates are loaded before items because each item needs its entry's type to choose a subtotal.
    // Their totals come from the stored text and are not summed again. In every list, reading
    // stops at the first missing key.
    for (int i = 0; i < 100; ++i) {
        const std::string* t = AIni.FindValue("Cupom_Aliquotas", FormatFloat("00", i));
        if (!t) break;
        fpAliquotasCupom.New().SetAsString(*t);
    }
    for (int i = 0; i < 1000; ++i) {
        const std::string* t = AIni.FindValue("Cupom_Items", FormatFloat("000", i));
        if (!t) break;
        TDAZaECFVirtualClassItemCupom& item = fpItensCupom.New(this);
        item.SetAsString(*t);
        // A cancelled item has quantity zero: it keeps its row, and so its number, but adds
        // nothing.
        if (item.Qtd <= 0) continue;
        if (const TDAZaECFVirtualClassAliquotaCupom* entrada = fpAliquotasCupom.Find(item.AliqPos))
            SomaSubtotal(entrada->Tipo, MoedaDe(item.TotalLiquido()));
    }
    for (int i = 0; i < 1000; ++i) {
        const std::string* t = AIni.FindValue("Cupom_Pagamentos", FormatFloat("000", i));
        if (!t) break;
        TDAZaECFVirtualClassPagamentoCupom& pagamento = fpPagamentosCupom.New();
        pagamento.SetAsString(*t);
        // The stored amount has no sign, so change is told apart by its note, "TROCO" in upper or
        // lower case, and is left out of the total paid.
        if (UpperCase(pagamento.Observacao) != "TROCO" && pagamento.ValorPago > 0)
            fpTotalPago += MoedaDe(pagamento.ValorPago);
    }
    for (int i = 0; i < 100; ++i) {
        const std::string* t = AIni.FindValue("Cupom_Comprovantes_Nao_Fiscais", FormatFloat("00", i));
        if (!t) break;
        TDAZaECFVirtualClassCNFCupom& cnf = fpCNFsCupom.New();
        cnf.SetAsString(*t);
        fpSubtotalICMS += MoedaDe(cnf.Valor);
    }
    // The sums rebuilt from the rows do not contain the subtotal adjustment, so it is added once
    // here, matching what SomaAjuste does on a live coupon.
    fpSubtotalICMS += fpDescAcresSubtotalICMS;
    fpSubtotalISSQN += fpDescAcresSubtotalISSQN;
}

}  // namespace vantre
