// The component's paper-roll memo: what each fiscal step echoes, through the memo's layout
// (DAZaECFBobina.h), to the attached adapter and to OnBobinaAdicionaLinhas.
#include "ecf/componente/DAZaECFMemo.h"

#include "base/Format.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "ecf/componente/DAZaECF.h"

namespace vantre {

namespace {

constexpr const char* kQuebraMemo = "\r\n";

// Pads with zeros and cuts nothing: 7 gives "007", 1234 stays "1234".
std::string Numero3(int n) { return Format("%3.3d", {n}); }
std::string Numero6(int n) { return Format("%6.6d", {n}); }

}  // namespace

void TDAZaECF::SetMemoBobina(TDAZaECFMemoBobina* AValue) {
    if (AValue == fsMemoBobina) return;
    if (fsMemoBobina) fsMemoBobina->RemoverDono(this);
    fsMemoBobina = AValue;
    if (fsMemoBobina) fsMemoBobina->RegistrarDono(this);
}

// Either outlet is enough: with only the event assigned, the memo still works without an adapter.
bool TDAZaECF::MemoEmUso() { return fsMemoBobina != nullptr || bool(OnBobinaAdicionaLinhas); }

void TDAZaECF::MemoLeParams() { fsMemo.LeParams(); }

// With no outlet the text is dropped and the layout is not touched.
void TDAZaECF::MemoAdicionaTexto(const std::string& Texto) {
    if (MemoEmUso()) fsMemo.AdicionaTexto(Texto);
}

// Names are matched exactly, in lower case. An unknown name is returned as it came, so it shows up
// in the text instead of failing.
std::string TDAZaECF::MemoValorECF(const std::string& nome) {
    if (nome == "numcupom") return NumCupom();
    if (nome == "numserie") return NumSerie();
    if (nome == "numseriemfd") return NumSerieMFD();
    if (nome == "numecf") return NumECF();
    return nome;
}

// Both outlets get the same text when both are present. Only the event also receives the
// operation's name, which is the last one MemoEco stored in fsMemoOperacao.
void TDAZaECF::MemoEntrega(const std::string& texto) {
    if (fsMemoBobina) fsMemoBobina->AdicionaEntrada(texto);
    if (OnBobinaAdicionaLinhas) OnBobinaAdicionaLinhas(texto, fsMemoOperacao);
}

void TDAZaECF::MemoTitulo(const std::string& texto) { fsMemo.EscreveTitulo(texto); }

// Starts the document in any case; the consumer line and the rule under it are written only when a
// CPF/CNPJ was given.
void TDAZaECF::MemoAbreDocumento(const std::string& CPF_CNPJ) {
    fsMemo.IniciaDocumento();
    if (TextoVazio(CPF_CNPJ)) return;
    // The cut to the paper's width comes before Texto and counts the label too: with 48 columns,
    // the 21 characters of the label leave 27 for the number.
    fsMemo.AdicionaTexto(fsMemo.Texto(Utf8Left("CPF/CNPJ Consumidor: " + CPF_CNPJ, size_t(fsMemo.Formato.Colunas))));
    fsMemo.AdicionaTexto("<hr>");
}

// Turns one step into memo text. Each case stores its operation name before writing, because
// MemoEntrega passes the stored name on; a case that stores none goes out under the name of the
// step before it. A new document is started only by the steps that open one, or that cancel one
// already closed.
void TDAZaECF::MemoEco(const TDAZaECFEcoMemo& e) {
    TDAZaECFBobina& m = fsMemo;
    const std::string& rodape = m.Formato.Rodape;
    auto operacao = [&](const char* nome) { fsMemoOperacao = nome; };
    // Block for a document cancelled after it was closed: the label, the COO in six digits (123
    // gives "000123"), the subtotal read beforehand, and the layout's footer.
    auto cancelado = [&](const std::string& rotulo) {
        return TDAZaECFBobina::TextoCancelado(rotulo, Numero6(e.COO), e.Subtotal) + rodape;
    };
    const std::string tituloCupom = fsModelo == ecfNaoFiscal ? "CUPOM NAO FISCAL" : "CUPOM FISCAL";

    switch (e.Passo) {
        case pmAbreCupom:
            operacao("abrecupom");
            MemoAbreDocumento(e.Texto);
            MemoTitulo(tituloCupom);
            m.AdicionaTexto(m.Formato.CabItens);
            break;
        case pmAbreBilhetePassagem:
            operacao("abrebilhetepassagem");
            m.IniciaDocumento();
            MemoTitulo(tituloCupom);
            m.AdicionaTexto(m.Formato.CabItens);
            break;
        case pmVendeItem:
            operacao("vendeitem");
            m.EscreveItem(e, Arredonda());
            break;
        case pmDescontoAcrescimoItemAnterior:
            operacao("descontoacrescimoitemanterior");
            // Only "D" is a discount; any other value, an empty one included, is shown as
            // ACRESCIMO.
            m.AdicionaTexto(std::string(e.DescontoAcrescimo == "D" ? "DESCONTO" : "ACRESCIMO") + " " +
                            FormatFloat("##,##0.00", e.Valor));
            break;
        case pmCancelaItemVendido:
            operacao("cancelaitemvendido");
            m.AdicionaTexto("<b>CANCELADO ITEM:</b> " + Numero3(e.Numero));
            break;
        case pmCancelaItemVendidoParcial:
            operacao("cancelaitemvendidoparcial");
            m.AdicionaTexto("<b>CANC PARCIAL DE ITEM:</b> " + Numero3(e.Numero));
            break;
        case pmSubtotal:
            // One name serves the coupon and the non-fiscal voucher, since the step does not say
            // which of them is being totalled.
            operacao("subtotalizanaofiscal");
            m.EscreveSubtotal(e.Valor);
            break;
        case pmPagamento:
            operacao("efetuapagamento");
            m.EscrevePagamento(e.Texto, e.Observacao, e.Valor);
            break;
        case pmConsumidorRodape:  // the operation's name stays
            // Passes a fixed 8 to Quebra, where pmFechaCupom passes NumMaxLinhasRodape().
            m.AdicionaTexto(m.Texto(m.Quebra(e.Texto, 8)));
            break;
        case pmFechaCupom:
            operacao("fechacupom");
            // The caller's text is wrapped first and then goes through Texto; the layout's own
            // footer is joined afterwards and goes through neither.
            m.AdicionaTexto(m.Texto(m.Quebra(e.Texto, NumMaxLinhasRodape())) + kQuebraMemo + rodape);
            break;
        case pmCancelaCupom:
            operacao("cancelacupom");
            // Estado is the state before the cancellation. A sale or payment in progress means the
            // coupon is still being written in the memo, so the notice is added to it; any other
            // state needs a document of its own.
            if (e.Estado != estVenda && e.Estado != estPagamento) {
                // The last coupon, already closed, was cancelled.
                m.IniciaDocumento();
                MemoTitulo("*** CUPOM CANCELADO ***");
                m.AdicionaTexto(cancelado("COO do Cupom Cancelado:"));
            } else {
                MemoTitulo("*** CUPOM CANCELADO ***");
                // The total line appears only for a coupon cancelled during the sale; one
                // cancelled during payment gets just the title and the footer.
                if (e.Estado == estVenda)
                    m.AdicionaTexto(TDAZaECFBobina::Linha("TOTAL R$", "<b>" + FormatFloat("###,##0.00", e.Subtotal) + "</b>"));
                m.AdicionaTexto(rodape);
            }
            break;
        case pmAbreNaoFiscal:
            operacao("abrenaofiscal");
            MemoAbreDocumento(e.Texto);
            MemoTitulo("CUPOM NAO FISCAL");
            break;
        case pmRegistraItemNaoFiscal: {  // the operation's name stays
            // Counted before it is printed, so with Itens at 0 the first row shows "001". The
            // number comes from the memo, not from the printer.
            ++m.Itens;
            std::string texto = "<table width=100%><tr><td align=left>" + Numero3(m.Itens) +
                                "</td><td align=left>" + e.Texto + "</td><td align=right>" +
                                FormatFloat("#,###,##0.00", e.Valor) + "</td></tr></table>";
            // The remark goes below the table on its own line, and a blank one adds no empty line.
            if (!TextoVazio(e.Observacao)) texto += kQuebraMemo + m.Texto(e.Observacao);
            m.AdicionaTexto(texto);
            break;
        }
        case pmFechaNaoFiscal:
            operacao("fechanaofiscal");
            m.AdicionaTexto(m.Texto(m.Quebra(e.Texto, 8)) + kQuebraMemo + rodape);
            break;
        case pmCancelaNaoFiscal:
            // This name, CancelaItemNaoFiscal and EstornaCCD are in mixed case while the others
            // are in lower case; a handler that compares names has to match them as written.
            operacao("CancelaNaoFiscal");
            // As with the coupon: an open voucher has the notice added to it, a closed one gets a
            // new document that also carries its COO and subtotal.
            if (e.Estado == estNaoFiscal) {
                MemoTitulo("* COMPROVANTE NÃO-FISCAL *");
                MemoTitulo("***      CANCELADO     ***");
                m.AdicionaTexto(rodape);
            } else {
                m.IniciaDocumento();
                MemoTitulo("* COMPROVANTE NÃO-FISCAL *");
                MemoTitulo("***      CANCELADO     ***");
                m.AdicionaTexto(cancelado("COO do CNF Cancelado:"));
            }
            break;
        case pmCancelaItemNaoFiscal:
            operacao("CancelaItemNaoFiscal");
            m.AdicionaTexto("<b>CANCELADO ITEM:</b> " + Numero3(e.Numero));
            break;
        case pmEstornaCCD:
            operacao("EstornaCCD");
            // One block per voucher reversed, counting down from the COO read before the reversal:
            // COO 120 with Numero 3 gives 000120, 000119 and 000118. With Numero 0 nothing is
            // written.
            for (int i = 1; i <= e.Numero; ++i) {
                MemoTitulo("*** ESTORNO de CCD  ****");
                m.AdicionaTexto("       COO: " + Numero6(e.COO - i + 1));
                m.AdicionaTexto(rodape);
            }
            break;
        case pmLeituraX:
            operacao("leiturax");
            m.IniciaDocumento();
            MemoTitulo("LEITURA X");
            m.AdicionaTexto(rodape);
            break;
        case pmReducaoZ:
            operacao("reducaoz");
            m.IniciaDocumento();
            MemoTitulo("REDUCAO Z");
            m.AdicionaTexto(rodape);
            break;
        case pmAbreRelatorioGerencial:
            operacao("abrerelatoriogerencial");
            m.IniciaDocumento();
            MemoTitulo("RELATORIO GERENCIAL");
            break;
        case pmLinhaRelatorioGerencial:
            operacao("linharelatoriogerencial");
            // The line is wrapped but does not go through Texto, unlike the footers; the linked
            // coupon's lines below are treated the same way.
            m.AdicionaTexto(m.Quebra(e.Texto));
            break;
        case pmAbreCupomVinculado:
            operacao("abrecupomvinculado");
            m.IniciaDocumento();
            MemoTitulo("CUPOM VINCULADO");
            break;
        case pmLinhaCupomVinculado:
            operacao("linhacupomvinculado");
            m.AdicionaTexto(m.Quebra(e.Texto));
            break;
        case pmFechaRelatorio:
            operacao("fecharelatorio");
            m.AdicionaTexto(rodape);
            break;
        case pmPulaLinhas: {
            operacao("pulalinhas");
            std::string quebras;
            // Zero or a negative count leaves the string empty, and it is still handed to the
            // memo.
            for (int i = 0; i < e.Numero; ++i) quebras += kQuebraMemo;
            m.AdicionaTexto(quebras);
            break;
        }
    }
}

}  // namespace vantre
