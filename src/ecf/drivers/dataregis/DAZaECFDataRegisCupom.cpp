// The DataRegis fiscal coupon: the first item opens it, the discount or surcharge of the subtotal
// goes with the first payment, the printer closes it when it is paid. The driver keeps the item
// records (the cancel command carries the record of the item) and what was paid.
#include <cmath>

#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/drivers/dataregis/DAZaECFDataRegis.h"

namespace vantre {

// The wait flag has to be up before the command goes out. A failed command takes it down again
// before rethrowing, so the next command does not inherit a wait for printing that never began.
std::string TDAZaECFDataRegis::EnviaImprimindo(const std::string& cmd, int lTimeOut) {
    SetAguardaImpressao(true);
    try {
        return EnviaComando(cmd, lTimeOut);
    } catch (...) {
        SetAguardaImpressao(false);
        throw;
    }
}

// The reply to "C" is a letter and an amount in characters 2 to 15. With "S" the amount, adjusted
// by the pending discount or surcharge, is added to what was paid; with "T" it is subtracted.
// Reply "S" with 10.00, a pending discount of -1.00 and nothing paid give 9.00. An empty reply or
// another letter gives 0.
double TDAZaECFDataRegis::Subtotal() {
    const std::string d = EnviaComando("C");
    const double v = LeCampoValor(TrechoResposta(d, 2, 15)) + fsDescontoAcrescimo;
    double r = 0;
    if (!d.empty() && d[0] == 'S')
        r = fsTotalPago + v;
    else if (!d.empty() && d[0] == 'T')
        r = fsTotalPago - v;
    return RoundHalfEven(r, 2);
}

// The command always carries six lines, each marked "S" with text or "N" with blanks, and lines
// past the sixth are dropped. At 40 columns that is 1 + 6 * 41 = 247 bytes, under the 256 that
// MontaFrame accepts.
void TDAZaECFDataRegis::ProgramaMensagem(const std::string& Mensagem) {
    if (Trim(Mensagem).empty()) return;
    const std::vector<std::string> linhas = AjustaLinhas(Mensagem, fpColunas);
    std::string cmd = "S";
    for (size_t i = 0; i < 6; ++i)
        cmd += i < linhas.size() ? "S" + CampoTexto(linhas[i], fpColunas) : "N" + std::string(size_t(fpColunas), ' ');
    EnviaComando(cmd);
}

// Nothing is sent to open the coupon; a free printer only means that the record of the previous
// one can be cleared.
void TDAZaECFDataRegis::AbreCupom() {
    if (Estado() == estLivre) FechaCupom("", 0);
}

void TDAZaECFDataRegis::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                  const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                  double ValorDescontoAcrescimo, const std::string& Unidade,
                                  const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                  int) {
    if (Qtd > 999.999) throw EDAZaECFCMDInvalido("Quantidade deve ser inferior a 9999.");
    const std::string unidade = CampoTexto(Unidade, 2);
    std::string codigo = Trim(Codigo);
    if (codigo.size() < 6) codigo.insert(0, 6 - codigo.size(), '0');

    // A six-digit code, the item's number and the two spaces take 11 characters, leaving 25 of the
    // short field's 36 for the description.
    std::string descricao = codigo + " " + CampoNumerico(int64_t(fsItensCupom.size() + 1), 3) + " " +
                            Trim(TextoEmUmaLinha(Descricao));
    descricao = CampoTexto(descricao, DescricaoGrande() && descricao.size() > 36 ? 76 : 36);

    // The printer takes a percentage, so an adjustment in money is converted: 5.00 on 2 x 25.00 is
    // sent as 10%.
    double percentual = ValorDescontoAcrescimo;
    if (TipoDescontoAcrescimo != "%") {
        const double valorItem = ValorUnitario * Qtd;
        if (ValorDescontoAcrescimo == 0)
            percentual = 0;
        else if (valorItem == 0)
            throw EDAZaECFCMDInvalido("Desconto ou acréscimo em valor não pode ser dado a um item de valor zero.");
        else
            percentual = ValorDescontoAcrescimo / valorItem * 100;
    }
    const bool acrescimo = !DescontoAcrescimo.empty() && (DescontoAcrescimo[0] == 'A' || DescontoAcrescimo[0] == 'a');
    // The tolerance keeps binary noise in a two-decimal price from passing for a third decimal.
    const bool tresCasas = std::fabs(RoundHalfEven(ValorUnitario, 2) - ValorUnitario) > 1e-9;
    const char letra = tresCasas ? (acrescimo ? 'w' : 'a') : (acrescimo ? 'v' : 'A');
    // This record is what CancelaItemVendido sends back after "b", so it leaves out the command
    // letter and the "A" that ends a three-decimal sale.
    std::string registro = descricao + AliquotaECF + CampoValor(Qtd, 3, 6, kCampoQuantidade) +
                           CampoValor(ValorUnitario, tresCasas ? 3 : 2, 9, kCampoValorUnitario) +
                           CampoValor(percentual, 2, 4, kCampoDescontoAcrescimoItem);
    std::string cmd = std::string(1, letra) + registro + (tresCasas ? "A" : "");
    if (Versao05ou06()) {
        TDAZaECFUnidadeMedida* umd = AchaUMDDescricao(unidade);
        if (!umd) umd = AchaUMDDescricao("UN");
        if (!umd) throw EDAZaECFErro("Unidade de Medida não cadastrada");
        registro += umd->Indice;
        cmd += umd->Indice;
    }

    const bool primeiro = fsItensCupom.empty();
    if (primeiro)
        EnviaImprimindo(cmd, 10);
    else
        EnviaComando(cmd);

    // Reached only when the send did not throw, so a refused item leaves the record untouched.
    fsDescontoAcrescimo = 0;
    fsTotalPago = 0;
    fsItensCupom.push_back(registro);
    // Two-decimal prices truncate, 0.333 x 1.99 = 0.66267 giving 0.66; three-decimal prices round,
    // 0.5 x 1.999 = 0.9995 giving 1.00.
    fsTotalAcumulado += tresCasas ? RoundABNT(Qtd * ValorUnitario, 2) : Truncate(Qtd * ValorUnitario, 2);
    if (primeiro)
        GravaEstadoCupom();
    else
        GravaNovoItem();
}

// Item numbers start at 1. The cancelled record stays in the list, so later items keep their
// numbers, and the total is read again from the printer.
void TDAZaECFDataRegis::CancelaItemVendido(int NumItem) {
    if (NumItem < 1 || size_t(NumItem) > fsItensCupom.size())
        throw EDAZaECFErro("Item (" + CampoNumerico(NumItem, 3) + ") não encontrado");
    EnviaComando("b" + fsItensCupom[size_t(NumItem) - 1]);
    fsTotalAcumulado = Subtotal();
}

// The adjustment is only held here, for EfetuaPagamento to send. A nonzero paid amount marks a
// coupon already past this step.
void TDAZaECFDataRegis::SubtotalizaCupom(double DescontoAcrescimo, const std::string& MensagemRodape) {
    if (fsTotalPago != 0) throw EDAZaECFErro("SubTotalizaCupom já efetuado");
    ProgramaMensagem(MensagemRodape);
    fsDescontoAcrescimo = DescontoAcrescimo;
    fsTotalPago = 0;
    GravaEstadoCupom();
}

void TDAZaECFDataRegis::EfetuaPagamento(const std::string& CodFormaPagto, double Valor,
                                        const std::string& Observacao, bool, int) {
    const std::string obs = Familia0304() ? CampoTexto(Observacao, 18) : std::string();
    std::string cmd;
    // The adjustment travels as a magnitude plus "A" or "D", and is zeroed after the send so that
    // a second payment goes out as a plain "D" command.
    if (fsDescontoAcrescimo != 0)
        cmd = "c" + CodFormaPagto + obs + CampoValor(Valor, 2, 14, kCampoPagamento) +
              CampoValor(RoundHalfEven(std::fabs(fsDescontoAcrescimo), 4), 2, 14, kCampoDescontoAcrescimoSubtotal) +
              (fsDescontoAcrescimo > 0 ? "A" : "D");
    else
        cmd = "D" + CodFormaPagto + obs + CampoValor(Valor, 2, 14, kCampoPagamento);
    EnviaImprimindo(cmd, 15);
    fsTotalAcumulado = 0;
    // A discount counts as paid: 90.00 against a 100.00 coupon with -10.00 records 100.00.
    fsTotalPago = fsTotalPago + Valor - fsDescontoAcrescimo;
    fsDescontoAcrescimo = 0;
    GravaEstadoCupom();
}

void TDAZaECFDataRegis::FechaCupom(const std::string&, int) { LimpaCupom(false); }

// A coupon still selling is first subtotalled and paid in full with "00", then cancelled with "F".
// When its subtotal is zero, "F" is not sent. Unlike FechaCupom, this also clears the running
// total.
void TDAZaECFDataRegis::CancelaCupom(int) {
    bool cancela = true;
    switch (Estado()) {
        case estVenda: {
            const double s = Subtotal();
            SubtotalizaCupom(0, "");
            EfetuaPagamento("00", s, "", false, 0);
            cancela = s != 0;
            break;
        }
        case estPagamento: EfetuaPagamento("00", Subtotal(), "", false, 0); break;
        default: break;
    }
    if (cancela) EnviaImprimindo("F", 20);
    LimpaCupom(true);
}

}  // namespace vantre
