// The non-fiscal emulator's coupon and non-fiscal voucher: opening, items and their
// cancellation, the subtotal with its adjustment, payments with change, closing and cancelling.
#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"

namespace vantre {

namespace {

// Rounds to cents, exact halves going to the even digit (2.125 gives 2.12). The running totals
// pass through it after each sum, so binary residue does not build up and comparisons such as paid
// against subtotal work on whole cents.
double DuasCasasNF(double v) { return RoundHalfEven(v, 2); }
std::string ValorNF(double v) { return FormatFloat("#,###,##0.00", v); }

}  // namespace

// Cuts by code points, not bytes, so an accented letter is never split. 100 characters on 48
// columns give pieces of 48, 48 and 4; an empty text gives no piece, so an empty observation
// prints no line.
std::vector<std::string> TDAZaECFNaoFiscal::Pedacos(const std::string& texto) const {
    std::vector<std::string> r;
    const auto pontos = Utf8ToCodePoints(texto);
    // At least 1: with a width of 0 the loop below would never advance.
    const size_t n = size_t(std::max(fpColunas, 1));
    for (size_t i = 0; i < pontos.size(); i += n) {
        const auto fim = pontos.begin() + std::ptrdiff_t(std::min(pontos.size(), i + n));
        r.push_back(CodePointsToUtf8(std::vector<char32_t>(pontos.begin() + std::ptrdiff_t(i), fim)));
    }
    return r;
}

// Compares the index as text, so "1" does not find "01". `posicao` is written only on a hit, and
// the pointer returned goes into fsFormasPagamento, valid only while that vector is not resized or
// replaced.
TDAZaECFNaoFiscalFormaPagamento* TDAZaECFNaoFiscal::FormaPorCodigo(const std::string& codigo, int* posicao) {
    for (size_t i = 0; i < fsFormasPagamento.size(); ++i)
        if (fsFormasPagamento[i].Indice == codigo) {
            if (posicao) *posicao = int(i);
            return &fsFormasPagamento[i];
        }
    return nullptr;
}

// The first three positions show their own description; from the fourth on the text is "S" for ISS
// or "T", the rate and "%", which fills the 7 columns for a two-digit rate. `posicao` counts from
// 0 and is not checked here: the caller must have validated it.
std::string TDAZaECFNaoFiscal::AliquotaTexto(int posicao) const {
    const TDAZaECFNaoFiscalAliquota& a = fsAliquotas[size_t(posicao)];
    if (posicao < 3) return Centraliza(a.Descricao, 7);
    return Centraliza(std::string(a.ISS ? "S" : "T") + FormatFloat("#0.00", a.Aliquota) + "%", 7);
}

// ---- opening ----

void TDAZaECFNaoFiscal::AbreCupom() {
    // Comes before anything is touched, so a refused opening leaves buffer and memory as they
    // were.
    TestaPodeAbrirCupom();
    ZeraBuffer();
    // The consumer's document decides the whole block: a name or address without it is not
    // printed.
    if (!fpConsumidor.Documento().empty()) {
        fsBuffer.push_back(std::string(size_t(fpColunas), '-'));
        fsBuffer.push_back(Preenche("CPF/CNPJ consumidor: " + fpConsumidor.Documento(), fpColunas));
        if (!fpConsumidor.Nome().empty()) fsBuffer.push_back(Preenche("Nome: " + fpConsumidor.Nome(), fpColunas));
        if (!fpConsumidor.Endereco().empty())
            fsBuffer.push_back(Preenche("Endereco: " + fpConsumidor.Endereco(), fpColunas));
        fsBuffer.push_back(std::string(size_t(fpColunas), '-'));
    }
    fsBuffer.push_back(Centraliza("COMPROVANTE  * NAO FISCAL *", fpColunas));
    for (const auto& l : fsCabecalhoItem) fsBuffer.push_back(l);
    // The snapshot has to precede the first change below, since a failed print goes back to
    // exactly this point.
    SalvaEstado();
    // The previous coupon's data is dropped here and not at its closing: until the next opening,
    // CancelaCupom still needs the items, payments and subtotal to undo it.
    fsItensCupom.clear();
    fsPagamentosCupom.clear();
    fsCNFCupom.clear();
    fsTotalPago = 0;
    fsSubTotal = 0;
    fpEstado = estVenda;
    ++fsNumCCF;
    ImprimeOuRestaura([this] { EmiteDocumento(false); });
    // Reached only when the opening did not raise, so a failed coupon does not mark the consumer
    // as sent.
    fpConsumidor.SetEnviado(true);
}

void TDAZaECFNaoFiscal::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome,
                                      const std::string& Endereco) {
    TestaPodeAbrirCupom();
    ZeraBuffer();
    // Here the consumer comes from the parameters, not from fpConsumidor; a document of blanks
    // only counts as none and suppresses the block.
    const std::string documento = Trim(CPF_CNPJ);
    if (!documento.empty()) {
        fsBuffer.push_back(std::string(size_t(fpColunas), '-'));
        fsBuffer.push_back(Preenche("CPF/CNPJ Consumidor: " + documento, fpColunas));
        if (!Nome.empty()) fsBuffer.push_back(Preenche("Nome: " + Nome, fpColunas));
        if (!Endereco.empty()) fsBuffer.push_back(Preenche("Endereco: " + Endereco, fpColunas));
        fsBuffer.push_back(std::string(size_t(fpColunas), '-'));
    }
    SalvaEstado();
    // From here on the previous coupon can no longer be cancelled. Unlike AbreCupom, this opening
    // leaves fsNumCCF alone.
    fsItensCupom.clear();
    fsPagamentosCupom.clear();
    fsCNFCupom.clear();
    fsTotalPago = 0;
    fsSubTotal = 0;
    fpEstado = estNaoFiscal;
    ImprimeOuRestaura([this] { EmiteDocumento(false); });
}

// ---- items ----

void TDAZaECFNaoFiscal::VendeItem(const std::string& Codigo, const std::string& Descricao,
                                  const std::string& AliquotaECF, double Qtd, double ValorUnitario,
                                  double ValorDescontoAcrescimo, const std::string& Unidade,
                                  const std::string& TipoDescontoAcrescimo, const std::string& DescontoAcrescimo,
                                  int) {
    // Estado comes first because evaluating it may read the memory file again; the rates and items
    // used below must be those after that reading.
    if (Estado() != estVenda) throw EDAZaECFErro("O Estado da Impressora nao é \"VENDA\" Cupom não Aberto");
    // Written as negated comparisons so that NaN is refused too. A quantity of 0 must not get in:
    // in the item list it means cancelled.
    if (!(Qtd > 0) || !(ValorUnitario > 0) || Descricao.empty() || Codigo.empty())
        throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    int posicao = -1;
    // The rate arrives as a position counted from 1, in text: "3" becomes index 2 after the
    // decrement below.
    if (!TryStrToInt(Trim(AliquotaECF), posicao) || posicao < 1 || posicao > int(fsAliquotas.size()))
        throw EDAZaECFErro("Aliquota " + AliquotaECF + " Inválida");
    --posicao;

    const std::string aliquota = AliquotaTexto(posicao);
    const std::string quantidade =
        Qtd == std::floor(Qtd) ? FormatFloat("#######0", Qtd) : FormatFloat("###0.000", Qtd);
    // A price in whole cents prints with two decimals, any other with three: 2.50 is 250 cents,
    // 1.999 is 199.9. The tolerance absorbs the binary error of the multiplication.
    const double centavos = ValorUnitario * 100;
    const std::string unitario = std::fabs(centavos - std::round(centavos)) < 1e-6
                                     ? FormatFloat("#####0.00", ValorUnitario)
                                     : FormatFloat("####0.000", ValorUnitario);
    const double total = CalculaTotalItem(ValorUnitario, Qtd);

    double porcentagem = 0, valor = 0;
    std::string rotulo;
    // Computed first as a discount, then the signs are turned for anything but "D". On a total of
    // 50, "%" with 10 gives -10% and -5.00; as a value, 5 gives the same pair. An amount of zero
    // or less leaves `rotulo` empty, which later means no adjustment line.
    if (ValorDescontoAcrescimo > 0) {
        if (TipoDescontoAcrescimo == "%") {
            porcentagem = -ValorDescontoAcrescimo;
            valor = -RoundHalfEven(total * ValorDescontoAcrescimo / 100, 3);
        } else {
            porcentagem = -DuasCasasNF(ValorDescontoAcrescimo / total * 100);
            valor = -ValorDescontoAcrescimo;
        }
        rotulo = "DESCONTO";
        if (DescontoAcrescimo != "D") {
            porcentagem = -porcentagem;
            valor = -valor;
            rotulo = "ACRESCIMO";
        }
        // The limit holds for surcharges as well. A percentage derived from a value is already
        // rounded here, so 99.996% counts as 100 and is refused.
        if (std::fabs(porcentagem) >= 100) throw EDAZaECFErro(rotulo + " maior do que 99,99%");
    }

    // A print that failed earlier leaves its lines in the buffer: they are not this item's.
    ZeraBuffer();
    std::string linha = fsMascaraItem;
    // Each call gets the untouched mask beside the growing line: fields are located by their
    // letter, and text already filled in may contain the same letters. Cancelled items stay in the
    // list, so the number, size plus one, is never reused within a coupon.
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'I', false, CampoNumerico(int(fsItensCupom.size()) + 1, 3));
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'C', false, Codigo);
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'D', false, Descricao);
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'Q', false, quantidade);
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'U', false, Unidade);
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'V', false, unitario);
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'A', false, aliquota);
    linha = PreencheMascaraItem(linha, fsMascaraItem, 'T', true, FormatFloat("###,##0.00", total));
    for (const auto& p : Pedacos(Trim(linha))) fsBuffer.push_back(p);
    double liquido = total;
    if (!rotulo.empty()) {
        liquido = DuasCasasNF(total + valor);
        fsBuffer.push_back(Justifica("|" + rotulo + "|" + FormatFloat("#0.00", porcentagem) + "%|R$ " +
                                         FormatFloat("##,##0.00", valor) + "|" + FormatFloat("###,##0.00", liquido),
                                     fpColunas));
    }
    // The item is printed before the memory changes: if printing raises, no total has moved and
    // there is nothing to restore.
    ImprimeBuffer();

    SalvaEstado();
    TDAZaECFNaoFiscalItemCupom item;
    item.Descricao = Descricao;
    item.Codigo = Codigo;
    item.Qtd = Qtd;
    item.ValorUnit = ValorUnitario;
    item.PosAliq = posicao;
    item.BaseICMS = liquido;
    item.Desconto = valor;
    fsItensCupom.push_back(item);
    // Grand total and gross sales take the gross value, while the rate and the subtotal take the
    // net one. Two units at 10.00 with a discount of 3.00 add 20.00 to the first two and 17.00 to
    // the others. Neither cancelling method lowers the gross figures.
    fsGrandeTotal = DuasCasasNF(fsGrandeTotal + Qtd * ValorUnitario);
    fsVendaBruta = DuasCasasNF(fsVendaBruta + Qtd * ValorUnitario);
    fsAliquotas[size_t(posicao)].TotalDia = DuasCasasNF(fsAliquotas[size_t(posicao)].TotalDia + liquido);
    fsSubTotal = DuasCasasNF(fsSubTotal + liquido);
    GravaOuRestaura();
}

void TDAZaECFNaoFiscal::CancelaItemVendido(int NumItem) {
    if (Estado() != estVenda) throw EDAZaECFErro("O Estado da Impressora nao é \"VENDA\"");
    if (fsItensCupom.empty()) throw EDAZaECFErro("Nenhum Item foi vendido ainda");
    const std::string numero = CampoNumerico(NumItem, 3);
    if (NumItem < 1 || NumItem > int(fsItensCupom.size()))
        throw EDAZaECFErro("Item (" + numero + ") fora da Faixa.");
    if (fsItensCupom[size_t(NumItem - 1)].Qtd == 0) throw EDAZaECFErro("Item (" + numero + ") já foi cancelado.");
    ZeraBuffer();
    fsBuffer.push_back("CANCELADO ITEM: " + numero);
    ImprimeBuffer();

    SalvaEstado();
    TDAZaECFNaoFiscalItemCupom& item = fsItensCupom[size_t(NumItem - 1)];
    // Must run before Qtd is zeroed, as the item's total is recomputed from it. Desconto carries
    // its sign: 20.00 + (-3.00) takes 17.00 off, the amount VendeItem added.
    fsSubTotal = DuasCasasNF(fsSubTotal - (CalculaTotalItem(item.ValorUnit, item.Qtd) + item.Desconto));
    item.Qtd = 0;
    TDAZaECFNaoFiscalAliquota& aliquota = fsAliquotas[size_t(item.PosAliq)];
    // Held at zero so that a rounding difference cannot leave a negative day total.
    aliquota.TotalDia = std::max(DuasCasasNF(aliquota.TotalDia - item.BaseICMS), 0.0);
    // Zeroed so that cancelling the whole coupon later does not take this item off its rate a
    // second time.
    item.BaseICMS = 0;
    // Set where items already in the list change, here and in SubtotalizaCupom; VendeItem, which
    // only appends, leaves it alone.
    fsItensCount = -1;
    GravaOuRestaura();
}

void TDAZaECFNaoFiscal::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    if (Estado() != estNaoFiscal) throw EDAZaECFErro("Comprovante Não Fiscal não foi aberto");
    if (!(Valor > 0)) throw EDAZaECFErro("Erro. Parâmetros inválidos.");
    int posicao = -1;
    for (size_t i = 0; i < fsComprovantesNaoFiscais.size(); ++i)
        if (fsComprovantesNaoFiscais[i].Indice == CodCNF) {
            posicao = int(i);
            break;
        }
    if (posicao < 0) throw EDAZaECFErro("Comprovante Não Fiscal " + CodCNF + " Inválido");
    ZeraBuffer();
    TDAZaECFNaoFiscalComprovanteNaoFiscal& tipo = fsComprovantesNaoFiscais[size_t(posicao)];
    fsBuffer.push_back(Justifica(CampoNumerico(int(fsCNFCupom.size()) + 1, 3) + "|" + tipo.Descricao + "|" + ValorNF(Valor),
                                 fpColunas));
    for (const auto& p : Pedacos(Obs)) fsBuffer.push_back(p);
    ImprimeBuffer();

    SalvaEstado();
    fsSubTotal = DuasCasasNF(fsSubTotal + Valor);
    // `Valor` enters the kind's day total and the list together, so CancelaCupom can take back
    // exactly what was added.
    fsComprovantesNaoFiscais[size_t(posicao)].TotalDia =
        DuasCasasNF(fsComprovantesNaoFiscais[size_t(posicao)].TotalDia + Valor);
    fsCNFCupom.push_back({Valor, posicao});
    GravaOuRestaura();
}

// ---- subtotal, payments, closing ----

void TDAZaECFNaoFiscal::SubtotalizaCupom(double DescontoAcrescimo, const std::string&) {
    const TDAZaECFEstado estado = Estado();
    if (estado != estVenda && estado != estNaoFiscal)
        throw EDAZaECFErro("O Estado da Impressora nao é \"VENDA\" Cupom não Aberto");
    // Also protects the division by fsSubTotal below. A coupon whose items were all cancelled
    // stops here.
    if (!(fsSubTotal > 0)) throw EDAZaECFErro("Nenhum Item foi vendido ainda");
    ZeraBuffer();
    if (DescontoAcrescimo != 0) {
        fsBuffer.push_back(Justifica("SUBTOTAL   R$|" + ValorNF(fsSubTotal), fpColunas));
        fsBuffer.push_back(Justifica(std::string(DescontoAcrescimo >= 0 ? "Acrescimo" : "Desconto ") + "  R$|" +
                                         ValorNF(DescontoAcrescimo),
                                     fpColunas));
    }
    fsBuffer.push_back(Expandido("TOTAL  R$|" + ValorNF(fsSubTotal + DescontoAcrescimo), true));
    ImprimeBuffer();

    SalvaEstado();
    if (DescontoAcrescimo != 0) {
        const double sinal = DescontoAcrescimo < 0 ? -1 : 1;
        // Spreads the adjustment over the items by quantity times unit price. With items of 60.00
        // and 40.00 and a discount of 10.00 the factor is 0.1, and the rates lose 6.00 and 4.00.
        // Cancelled items have quantity 0 and receive nothing; a voucher has no items, so the loop
        // does not run.
        const double fator = std::fabs(DescontoAcrescimo) / fsSubTotal;
        for (auto& item : fsItensCupom) {
            const double parte = sinal * fator * (item.Qtd * item.ValorUnit);
            item.BaseICMS = DuasCasasNF(item.BaseICMS + parte);
            TDAZaECFNaoFiscalAliquota& aliquota = fsAliquotas[size_t(item.PosAliq)];
            aliquota.TotalDia = DuasCasasNF(aliquota.TotalDia + parte);
        }
        fsItensCount = -1;
    }
    fsSubTotal = DuasCasasNF(fsSubTotal + DescontoAcrescimo);
    // Closes the item phase: VendeItem and CancelaItemVendido refuse this state, while
    // EfetuaPagamento and FechaCupom require it.
    fpEstado = estPagamento;
    fsTotalPago = 0;
    GravaOuRestaura();
}

void TDAZaECFNaoFiscal::EfetuaPagamento(const std::string& CodFormaPagto, double Valor,
                                        const std::string& Observacao, bool, int) {
    if (Estado() != estPagamento) throw EDAZaECFErro("O Estado da Impressora nao é \"PAGAMENTO\"");
    // A total brought to zero by a discount is already covered: no payment is accepted and
    // FechaCupom can follow at once.
    if (fsTotalPago >= fsSubTotal) throw EDAZaECFErro("Total pago já foi atingido Cupom deve ser encerrado");
    int posicao = -1;
    TDAZaECFNaoFiscalFormaPagamento* forma = FormaPorCodigo(CodFormaPagto, &posicao);
    if (!forma) throw EDAZaECFErro("Forma de Pagamento " + CodFormaPagto + " Inválida");
    ZeraBuffer();
    fsBuffer.push_back(Justifica(forma->Descricao + "|" + ValorNF(Valor), fpColunas));
    for (const auto& p : Pedacos(Observacao)) fsBuffer.push_back(p);
    const double pago = DuasCasasNF(Valor + fsTotalPago);
    double troco = 0;
    if (pago >= fsSubTotal) {
        // This payment is not in the list yet, so the sum line appears only when an earlier one
        // exists. For a total of 17.00 paid with 10.00 and 10.00, the second prints a sum of 20.00
        // and change of 3.00.
        if (!fsPagamentosCupom.empty()) fsBuffer.push_back(Justifica("SOMA  R$|" + ValorNF(pago), fpColunas));
        if (pago > fsSubTotal) {
            troco = DuasCasasNF(pago - fsSubTotal);
            fsBuffer.push_back(Expandido("TROCO  R$|" + ValorNF(troco), true));
        }
    }
    ImprimeBuffer();

    SalvaEstado();
    fsTotalPago = pago;
    // Looked up again by position, so nothing depends on the earlier pointer surviving the print
    // and the snapshot.
    forma = &fsFormasPagamento[size_t(posicao)];
    forma->TotalDia = DuasCasasNF(forma->TotalDia + Valor);
    fsPagamentosCupom.push_back({Valor, posicao});
    // Change leaves the first payment form, whichever form was used to pay, and is recorded as a
    // negative payment. The day's totals then add up to the sale, and CancelaCupom reverses it
    // like any other payment. fsTotalPago keeps the full amount handed over.
    if (troco > 0 && !fsFormasPagamento.empty()) {
        fsFormasPagamento[0].TotalDia = DuasCasasNF(fsFormasPagamento[0].TotalDia - troco);
        fsPagamentosCupom.push_back({-troco, 0});
    }
    GravaOuRestaura();
}

void TDAZaECFNaoFiscal::FechaCupom(const std::string& Observacao, int) {
    if (Estado() != estPagamento) throw EDAZaECFErro("O Estado da Impressora nao é \"PAGAMENTO\"Não houve SubTotal");
    if (fsSubTotal > fsTotalPago) throw EDAZaECFErro("Total Pago é inferior ao Total do Cupom");
    // A print that failed earlier leaves its lines in the buffer: they are not this closing's.
    ZeraBuffer();
    // Reduced to "\n" first, so that an existing "\r\n" does not become "\r\r\n".
    fsBuffer.push_back(StringReplaceAll(StringReplaceAll(Observacao, "\r\n", "\n"), "\n", "\r\n"));
    MontaRodape();
    ImprimeBuffer();

    SalvaEstado();
    fpConsumidor.SetEnviado(true);
    fpEstado = estLivre;
    // Only the paid total is cleared; items, payments and subtotal remain for a cancellation after
    // closing.
    fsTotalPago = 0;
    GravaOuRestaura();
}

// ---- cancelling ----

void TDAZaECFNaoFiscal::CancelaCupom(int) {
    const TDAZaECFEstado estado = Estado();
    // Filled lists are enough, whatever the state, which is what lets a closed coupon be
    // cancelled. In an open sale or voucher they may still be empty.
    if (fsItensCupom.empty() && fsCNFCupom.empty() && estado != estVenda && estado != estNaoFiscal)
        throw EDAZaECFErro("Último Documento não é Cupom");
    ZeraBuffer();
    fsBuffer.push_back(Expandido("*** CUPOM CANCELADO ***", false));
    // Taken before the number advances below, so a failure gives the COO back too.
    SalvaEstado();
    if (estado == estVenda) {
        // Inserted in front because the cancellation line is already in the buffer: an open sale
        // shows its total first.
        fsBuffer.insert(fsBuffer.begin(), Expandido("TOTAL  R$|" + ValorNF(fsSubTotal), true));
        MontaRodape();
    } else if (estado == estPagamento || estado == estNaoFiscal) {
        MontaRodape();
    } else {
        // The coupon is already closed, so its cancellation is a document of its own with the next
        // number: coupon 000123 is cancelled by 000124, and the text names the number before the
        // current one.
        ++fsNumCupom;
        MontaCabecalho(fsBuffer);
        fsBuffer.push_back(Justifica("COO do Cupom Cancelado:|" + CampoNumerico(fsNumCupom - 1, 6), fpColunas));
        fsBuffer.push_back(Justifica("Valor da Operacao  R$:|" + ValorNF(fsSubTotal), fpColunas));
        fsBuffer.push_back("");
        fsBuffer.push_back("Nome do Consumidor:");
        fsBuffer.push_back("");
        fsBuffer.push_back("Telefone do Cosumidor:");
        fsBuffer.push_back("");
        MontaRodape();
    }
    try {
        ++fsCuponsCancelados;
        fsCuponsCanceladosTotal = DuasCasasNF(fsCuponsCanceladosTotal + DuasCasasNF(fsSubTotal));
        // BaseICMS already includes the item's share of the subtotal adjustment, so each rate gets
        // back what the coupon put in; items cancelled before have 0.
        for (const auto& item : fsItensCupom) {
            TDAZaECFNaoFiscalAliquota& a = fsAliquotas[size_t(item.PosAliq)];
            a.TotalDia = DuasCasasNF(a.TotalDia - item.BaseICMS);
        }
        // Change was stored negative, so subtracting it returns it: payments of 20.00 and -3.00 in
        // the same form take off 17.00.
        for (const auto& p : fsPagamentosCupom) {
            TDAZaECFNaoFiscalFormaPagamento& f = fsFormasPagamento[size_t(p.PosFPG)];
            f.TotalDia = DuasCasasNF(f.TotalDia - p.ValorPago);
        }
        for (const auto& c : fsCNFCupom) {
            TDAZaECFNaoFiscalComprovanteNaoFiscal& k = fsComprovantesNaoFiscais[size_t(c.PosCNF)];
            k.TotalDia = DuasCasasNF(k.TotalDia - c.Valor);
        }
        // Empty lists with a free state make a second cancellation of the same coupon fail the
        // check at the top.
        fsItensCupom.clear();
        fsPagamentosCupom.clear();
        fsCNFCupom.clear();
        fpEstado = estLivre;
        fsSubTotal = 0;
        fsTotalPago = 0;
        // The lines go to the pending-print file before the memory is written and are printed
        // last: if the program stops after the memory is written, the next activation can still
        // print them.
        GravaBuffer();
        GravaArqINI();
        ImprimeBuffer();
    } catch (...) {
        RestauraEstado();
        // An error while clearing the buffer is swallowed so that the caller receives the original
        // one.
        try {
            ZeraBuffer();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace vantre
