// Non-fiscal vouchers through the component (whole, or opened, filled, totalled, paid and
// closed), their cancellation and reversal, and the cash withdrawals and supplies.
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "ecf/componente/DAZaECFOperacao.h"

namespace vantre {

void TDAZaECF::NaoFiscalCompleto(const std::string& CodCNF, double Valor, const std::string& CodFormaPagto,
                                 const std::string& Obs, int IndiceBMP) {
    const std::string cnf = Trim(CodCNF), forma = Trim(CodFormaPagto), obs = TrimRight(Obs);
    Valor = RoundHalfEven(Valor, 2);
    // The voucher is registered once: by AbreNaoFiscal when the driver goes through it, else here.
    struct Esquece {
        bool& registrou;
        // Runs on every exit, also when Executa throws, so a mark left by AbreNaoFiscal during
        // this voucher does not outlast it.
        ~Esquece() { registrou = false; }
    } esquece{fsRegistrouRFDCNF};
    // The object only gathers the steps; nothing happens until Executa runs them. The lambdas
    // capture locals and parameters by reference, so they must not be kept beyond this call. The
    // other methods below work the same way.
    TDAZaECFOperacao op;
    op.Rotulo = "NaoFiscalCompleto(" + cnf + " , " + FloatToStr(Valor) + " , " + forma + " , " + obs + " )";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.NovoDocumento = true;
    op.VerificaGT = true;
    op.Driver = [&] { fsECF->NaoFiscalCompleto(cnf, Valor, forma, CodificarPaginaDeCodigoECF(obs), IndiceBMP); };
    op.RFD = [&](TDAZaRFD& rfd) {
        // Read when the step runs, not when it is built: by then the driver may have opened the
        // voucher through AbreNaoFiscal, which already recorded "CN".
        if (!fsRegistrouRFDCNF) rfd.Documento("CN");
    };
    Executa(op);
}

// The events receive the name and address as the caller gave them; the driver receives them
// converted to the printer's code page.
void TDAZaECF::AbreNaoFiscal(const std::string& CPF_CNPJ, const std::string& Nome, const std::string& Endereco) {
    TDAZaECFOperacao op;
    op.Rotulo = "AbreNaoFiscal( " + CPF_CNPJ + "," + Nome + "," + Endereco + " )";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.NovoDocumento = true;
    op.VerificaGT = true;
    op.Antes = [&] {
        if (OnAntesAbreNaoFiscal) OnAntesAbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
    };
    op.Driver = [&] {
        fsECF->AbreNaoFiscal(CPF_CNPJ, CodificarPaginaDeCodigoECF(Nome), CodificarPaginaDeCodigoECF(Endereco));
    };
    op.Erro = TratadorDoEvento(OnErrorAbreNaoFiscal);
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmAbreNaoFiscal);
        eco.Texto = CPF_CNPJ;
        MemoEco(eco);
    };
    op.RFD = [&](TDAZaRFD& rfd) {
        rfd.Documento("CN");
        // Tells a NaoFiscalCompleto in progress that this voucher is already in the register;
        // without it the voucher would be recorded twice.
        fsRegistrouRFDCNF = true;
    };
    op.Depois = [&] {
        if (OnDepoisAbreNaoFiscal) OnDepoisAbreNaoFiscal(CPF_CNPJ, Nome, Endereco);
    };
    Executa(op);
}

// The description is filled in by the check and used by the memo, so it lives outside both
// lambdas.
void TDAZaECF::RegistraItemNaoFiscal(const std::string& CodCNF, double Valor, const std::string& Obs) {
    const std::string cnf = Trim(CodCNF), obs = TrimRight(Obs);
    Valor = RoundHalfEven(Valor, 2);
    std::string descricao;
    TDAZaECFOperacao op;
    op.Rotulo = "RegistraItemNaoFiscal( " + cnf + " , " + FloatToStr(Valor) + " , " + obs + " )";
    op.Checa = [&] {
        const TDAZaECFComprovanteNaoFiscal* tipo = AchaCNFIndice(cnf);
        // An unknown voucher code stops the operation here, before the driver is asked to register
        // anything.
        if (!tipo) throw EDAZaECFErro(Format("Comprovante não fiscal: %s inválido", {cnf}));
        descricao = tipo->Descricao;
    };
    op.Driver = [&] { fsECF->RegistraItemNaoFiscal(cnf, Valor, CodificarPaginaDeCodigoECF(obs)); };
    op.AtualizaGT = true;
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmRegistraItemNaoFiscal);
        eco.Texto = descricao;
        eco.Valor = Valor;
        eco.Observacao = obs;
        MemoEco(eco);
    };
    Executa(op);
}

// This and the payment below only pick the non-fiscal side, with false as first argument, of
// routines shared with the coupon.
void TDAZaECF::SubtotalizaNaoFiscal(double DescontoAcrescimo, const std::string& MensagemRodape) {
    ExecutaSubtotal(false, DescontoAcrescimo, MensagemRodape);
}

void TDAZaECF::EfetuaPagamentoNaoFiscal(const std::string& CodFormaPagto, double Valor, const std::string& Observacao,
                                        bool ImprimeVinculado) {
    ExecutaPagamento(false, CodFormaPagto, Valor, Observacao, ImprimeVinculado, 0);
}

void TDAZaECF::FechaNaoFiscal(const std::string& Observacao, int IndiceBMP) {
    // The default footer is used only when the text is truly empty. A single space counts as
    // given, and after trimming it closes the voucher with no text.
    std::string texto = TrimRight(Observacao.empty() ? fsMensagemRodape : Observacao);
    // Both kinds of line break and the "|" end up as "\n": "A|B\r\nC" becomes three lines.
    // Trimming came earlier, so a "|" at the end stays as a final line break.
    texto = StringReplaceAll(StringReplaceAll(std::move(texto), "\r\n", "\n"), "|", "\n");
    // Holds what the driver was sent, so that OnDepoisFechaNaoFiscal can report it once converted
    // back.
    std::string enviado;
    TDAZaECFOperacao op;
    op.Rotulo = "FechaNaoFiscal( " + texto + " )";
    op.Antes = [&] {
        if (OnAntesFechaNaoFiscal) OnAntesFechaNaoFiscal(texto, IndiceBMP);
    };
    op.Driver = [&] {
        // Only the driver gets the text with its formatting tags decoded; the memo is given the
        // text as it was before that.
        enviado = DecodificarTagsFormatacao(texto, true);
        fsECF->FechaNaoFiscal(enviado, IndiceBMP);
    };
    op.Erro = TratadorDoEvento(OnErrorFechaNaoFiscal);
    op.Conclui = [&] { ZeraCupom(); };
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmFechaNaoFiscal);
        eco.Texto = texto;
        MemoEco(eco);
    };
    op.Depois = [&] {
        if (OnDepoisFechaNaoFiscal) OnDepoisFechaNaoFiscal(DecodificarPaginaDeCodigoECF(enviado), IndiceBMP);
    };
    // The coupon data is reset before the memo is written. That is harmless to the echo, which
    // uses only the local text.
    op.Ordem = TDAZaECFOrdemApos::ConcluiAntesDoEco;
    Executa(op);
}

void TDAZaECF::CancelaNaoFiscal() {
    TDAZaECFEcoMemo eco(pmCancelaNaoFiscal);
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaNaoFiscal";
    // These figures have to be read before the driver cancels, as the state changes with it, and
    // MemoEco needs the old state to tell an open voucher from a closed one. With no memo in use
    // the printer is spared the queries. A coupon number that is not numeric becomes 0.
    op.Checa = [&] {
        if (MemoEmUso()) {
            eco.Estado = Estado();
            eco.Subtotal = Subtotal();
            eco.COO = StrToIntDef(Trim(NumCupom()), 0);
        }
    };
    op.Antes = [&] {
        if (OnAntesCancelaNaoFiscal) OnAntesCancelaNaoFiscal(*this);
    };
    op.Driver = [&] { fsECF->CancelaNaoFiscal(); };
    op.Erro = TratadorDoEvento(OnErrorCancelaNaoFiscal);
    op.Memo = [&] { MemoEco(eco); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("NC"); };
    op.Depois = [&] {
        if (OnDepoisCancelaNaoFiscal) OnDepoisCancelaNaoFiscal(*this);
    };
    Executa(op);
}

// The item number goes to the driver as given, with no check here, and this operation adds nothing
// to the fiscal register.
void TDAZaECF::CancelaItemNaoFiscal(int AItem) {
    TDAZaECFOperacao op;
    op.Rotulo = "CancelaItemNaoFiscal";
    op.Antes = [&] {
        if (OnAntesCancelaItemNaoFiscal) OnAntesCancelaItemNaoFiscal(AItem);
    };
    op.Driver = [&] { fsECF->CancelaItemNaoFiscal(AItem); };
    op.Erro = TratadorDoEvento(OnErrorCancelaItemNaoFiscal);
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmCancelaItemNaoFiscal);
        eco.Numero = AItem;
        MemoEco(eco);
    };
    op.Depois = [&] {
        if (OnDepoisCancelaItemNaoFiscal) OnDepoisCancelaItemNaoFiscal(AItem);
    };
    Executa(op);
}

// Single body for withdrawal and supply: the flag picks the events, the default voucher name and
// the driver call. No memo or register step is set here.
void TDAZaECF::SangriaOuSuprimento(bool sangria, double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                                   const std::string& DescricaoFPG, int IndiceBMP) {
    Valor = RoundHalfEven(Valor, 2);
    const std::string obs = TrimRight(Obs);
    // Only an empty description gets the default; one made of spaces is passed on unchanged.
    const std::string cnf = DescricaoCNF.empty() ? (sangria ? "SANGRIA" : "SUPRIMENTO") : DescricaoCNF;
    const std::string fpg = DescricaoFPG.empty() ? "DINHEIRO" : DescricaoFPG;
    const auto& antes = sangria ? OnAntesSangria : OnAntesSuprimento;
    const auto& depois = sangria ? OnDepoisSangria : OnDepoisSuprimento;
    TDAZaECFOperacao op;
    op.Rotulo = std::string(sangria ? "Sangria( " : "Suprimento( ") + FloatToStr(Valor) + ", " + obs + ", " + cnf + ", " +
                fpg + " )";
    op.RecarregaAAC = true;
    op.Antes = [&] {
        if (antes) antes(Valor, obs, cnf, fpg);
    };
    op.Driver = [&] {
        // Converted for the driver only; the events before and after get the remark as plain text.
        const std::string texto = CodificarPaginaDeCodigoECF(obs);
        if (sangria)
            fsECF->Sangria(Valor, texto, cnf, fpg, IndiceBMP);
        else
            fsECF->Suprimento(Valor, texto, cnf, fpg, IndiceBMP);
    };
    op.Erro = TratadorDoEvento(sangria ? OnErrorSangria : OnErrorSuprimento);
    op.Depois = [&] {
        if (depois) depois(Valor, obs, cnf, fpg);
    };
    Executa(op);
}

void TDAZaECF::Sangria(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                       const std::string& DescricaoFPG, int IndiceBMP) {
    SangriaOuSuprimento(true, Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

void TDAZaECF::Suprimento(double Valor, const std::string& Obs, const std::string& DescricaoCNF,
                          const std::string& DescricaoFPG, int IndiceBMP) {
    SangriaOuSuprimento(false, Valor, Obs, DescricaoCNF, DescricaoFPG, IndiceBMP);
}

// The driver's count serves both as the memo's number of blocks and as the result. It stays 0
// until the driver has answered.
int TDAZaECF::EstornaCCD(bool Todos) {
    int estornados = 0;
    TDAZaECFEcoMemo eco(pmEstornaCCD);
    TDAZaECFOperacao op;
    op.Rotulo = std::string("EstornaCCD( ") + TextoLogico(Todos) + " )";
    op.RecarregaAAC = true;
    op.Checa = [&] {
        // Taken before the reversal because the memo counts down from it, one COO for each voucher
        // reversed.
        if (MemoEmUso()) eco.COO = StrToIntDef(Trim(NumCupom()), 0);
    };
    op.Antes = [&] {
        // The reversal raises the same before, after and error events as CancelaNaoFiscal, so a
        // change to how those are raised affects both operations.
        if (OnAntesCancelaNaoFiscal) OnAntesCancelaNaoFiscal(*this);
    };
    op.Driver = [&] { estornados = fsECF->EstornaCCD(Todos); };
    op.Erro = TratadorDoEvento(OnErrorCancelaNaoFiscal);
    op.Memo = [&] {
        eco.Numero = estornados;
        MemoEco(eco);
    };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("NC"); };
    op.Depois = [&] {
        if (OnDepoisCancelaNaoFiscal) OnDepoisCancelaNaoFiscal(*this);
    };
    Executa(op);
    return estornados;
}

}  // namespace vantre
