// The pending list and the fiscal-printer bridge: grouping, finishing the coupon, printing every
// pending receipt (linked receipts, managerial reports, copies) and the printer's answers.

#include "tef/DAZaTEFD.h"

#include "TEFComSimulador.h"

#include <gtest/gtest.h>

using namespace vantre;
using namespace vantre::test;

namespace {

// A pending approval as the manager would have answered it.
TDAZaTEFDResp& Pendente(TDAZaTEFD& t, const std::string& header, const std::string& indice, double valor,
                        const std::string& nsu, int linhas = 2, int ordem = 0) {
    // Fills the raw fields first and converts them once, since ConteudoToProperty can only use
    // what is already there. The manager type, payment index and order are set after the
    // conversion.
    auto r = std::make_unique<TDAZaTEFDRespTXT>();
    TDAZaTEFArquivo& c = r->Conteudo;
    c.GravaInformacao(0, 0, header);
    c.GravaInformacao(9, 0, "0");
    c.GravaInformacao(10, 0, "SIMULADA");
    c.GravaInformacao(12, 0, nsu);
    // The amount goes through TDAZaInformacao so that it is stored in the format the content
    // itself uses, rather than one written out by hand.
    TDAZaInformacao v;
    v.SetAsFloat(valor);
    c.GravaInformacao(3, 0, v);
    c.GravaInformacao(28, 0, std::to_string(linhas));
    // Receipt lines are numbered from 1 and enclosed in quotes, as in a manager's answer file;
    // field 28 above has to state the same number of lines.
    for (int i = 1; i <= linhas; ++i) c.GravaInformacao(29, i, "\"LINHA " + nsu + " " + std::to_string(i) + "\"");
    r->ConteudoToProperty();
    r->TipoGP = TDAZaTEFDTipo::gpTefDial;
    r->SetIndiceFPG_ECF(indice);
    // Zero means that no order was given, and the response keeps its default.
    if (ordem) r->SetOrdemPagamento(ordem);
    // The list takes ownership, so the returned reference is valid only while the entry stays in
    // the list.
    return static_cast<TDAZaTEFDResp&>(t.RespostasPendentes().Add(std::move(r)));
}

}  // namespace

// Five responses form four groups. The two "02" entries join although others stand between them,
// 20 + 5.5 = 25.5, and "04", added last, moves ahead of "02" because its order is 1.
TEST(TEFPendentes, GroupsByIndexAndOrderSortedStably) {
    TempFolder pasta;
    TDAZaTEFD t;
    Pendente(t, "CRT", "02", 20, "1", 2, 2);
    Pendente(t, "CRT", "01", 10, "2", 2, 1);
    Pendente(t, "CRT", "02", 5.5, "3", 2, 2);
    Pendente(t, "CHQ", "03", 7, "4", 2, 999);
    Pendente(t, "CRT", "04", 1, "5", 2, 1);
    TDAZaTEFDArrayGrupoRespostasPendentes g;
    t.AgruparRespostasPendentes(g);
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].IndiceFPG_ECF, "01");
    EXPECT_EQ(g[1].IndiceFPG_ECF, "04");  // equal order keeps its place
    EXPECT_EQ(g[2].IndiceFPG_ECF, "02");
    EXPECT_DOUBLE_EQ(g[2].Total, 25.5);
    EXPECT_EQ(g[3].OrdemPagamento, 999);
}

TEST(TEFPendentes, PrinterAnswersAreReadAsThePrinterMeansThem) {
    TempFolder pasta;
    TDAZaTEFD t;
    PonteECFSimulada ecf;
    ecf.Ligar(t);
    // The state is accepted in lower case and returned in upper case; a letter that is no known
    // state raises an error instead of being passed on.
    ecf.Estado = "l";
    EXPECT_EQ(t.EstadoECF(), "L");
    ecf.Estado = "X";
    EXPECT_THROW(t.EstadoECF(), EDAZaTEFDECF);

    std::string resposta;
    t.OnInfoECF = [&](TDAZaTEFDInfoECF, std::string& r) { r = resposta; };
    // Comma and point both work as the decimal separator and outer blanks are ignored. 12,345
    // comes back as 12.34, not 12.35. Text that is not a number, including one with both
    // separators, gives the default passed in the call, here 0.
    struct Caso {
        const char* texto;
        double valor;
    } casos[] = {{"12,345", 12.34}, {" 7.5 ", 7.5}, {"abc", 0}, {"1.234,5", 0}};
    for (const Caso& c : casos) {
        resposta = c.texto;
        EXPECT_DOUBLE_EQ(t.InfoECFAsDouble(TDAZaTEFDInfoECF::ineTotalAPagar, 0), c.valor) << c.texto;
    }
    // The same bad text without a default raises an error that names the question asked.
    resposta = "abc";
    EXPECT_EQ(ErroDe([&] { t.InfoECFAsDouble(TDAZaTEFDInfoECF::ineSubTotal); }),
              "Erro na conversão do Valor Retornado de: OnInfoECF( ineSubTotal)");
    // A printer that keeps answering nothing is given up after a few questions, not asked forever.
    int perguntas = 0;
    // The handler counts the questions and leaves the answer empty, so the count must equal the
    // retry limit exactly.
    t.OnInfoECF = [&](TDAZaTEFDInfoECF, std::string&) { ++perguntas; };
    EXPECT_THROW(t.EstadoECF(), EDAZaTEFDECF);
    EXPECT_EQ(perguntas, TDAZaTEFD::kTentativasPendente);
}

// The result passed to a handler tells three cases apart: left untouched means not handled, 0
// means failed and 1 means done. Each of the first two has its own message.
TEST(TEFPendentes, BridgeCommandsReportWhatWasNotHandledOrFailed) {
    TempFolder pasta;
    TDAZaTEFD t;
    PonteECFSimulada ecf;
    // Has to be set before Ligar, which then leaves the payment handler unattached.
    ecf.ComPagamento = false;
    ecf.Ligar(t);
    EXPECT_EQ(ErroDe([&] { t.ECFPagamento("01", 10); }), "\"OnComandaECFPagamento\" não tratada");
    t.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int&) {};
    EXPECT_EQ(ErroDe([&] { t.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaCupom); }),
              "Operação [opeFechaCupom] não tratada em \"OnComandaECF\"");
    t.OnComandaECF = [](TDAZaTEFDOperacaoECF, TDAZaTEFDResp&, int& r) { r = 0; };
    EXPECT_EQ(ErroDe([&] { t.ComandarECF(TDAZaTEFDOperacaoECF::opeFechaCupom); }),
              "Erro ao executar Operação: [opeFechaCupom]");
    // Subtotalling with a handler registers the payments after it.
    ecf.Ligar(t);
    // Starts at a value no discount would have, so the check below also proves that the handler
    // was called.
    double desconto = -1;
    t.OnComandaECFSubtotaliza = [&](double d, int& r) {
        desconto = d;
        r = 1;
    };
    t.ECFSubtotaliza(1.5);
    EXPECT_DOUBLE_EQ(desconto, 1.5);
    // The subtotal went to its own handler, so the general one receives only the printing of the
    // payments.
    EXPECT_EQ(ecf.Comandos, (std::vector<std::string>{"opeImprimePagamentos"}));
}

// With 30 due and nothing paid, closing would end a receipt that has not been settled.
// FinalizarCupom returns without the close command and must still release the keyboard.
TEST(TEFPendentes, FinishingANonFiscalReceiptWithNothingPaidLeavesItOpen) {
    TempFolder pasta;
    TDAZaTEFD t;
    PonteECFSimulada ecf;
    ecf.Ligar(t);
    ecf.Estado = "N";
    ecf.SubTotal = 30;
    ecf.Pago = 0;
    t.FinalizarCupom();
    EXPECT_EQ(ecf.Contar("opeFechaCupom"), 0);
    EXPECT_FALSE(t.TecladoBloqueado());
}

// The order of the commands is the point here: subtotal, one payment per index, then printing of
// the payments and the close. The two "01" responses are registered as a single payment of 20 + 10
// = 30.
TEST(TEFPendentes, FinishingTheCouponSubtotalsRegistersPaymentsAndCloses) {
    TempFolder pasta;
    TDAZaTEFD t;
    PonteECFSimulada ecf;
    ecf.Ligar(t);
    t.CHQEmGerencial = true;
    Pendente(t, "CRT", "01", 20, "1");
    Pendente(t, "CRT", "01", 10, "2");
    Pendente(t, "CHQ", "02", 20, "3");
    ecf.Estado = "V";
    t.FinalizarCupom();
    EXPECT_EQ(ecf.Comandos, (std::vector<std::string>{"opeSubTotalizaCupom", "Pagamento 01 30,00", "Pagamento 02 20,00",
                                                      "opeImprimePagamentos", "opeFechaCupom"}));
    auto ordem = [&](int i) { return static_cast<TDAZaTEFDResp&>(t.RespostasPendentes().Objects(i)).OrdemPagamento(); };
    // Responses registered in the same payment share its order number, which is how they later end
    // up on one linked receipt.
    EXPECT_EQ(ordem(0), 1);
    EXPECT_EQ(ordem(1), 1);
    EXPECT_EQ(ordem(2), 999);  // the cheque goes to a managerial report
}

// Printing tests against the running simulator. The base is set up first, and the simulator is
// started before the manager is initialised so that there is something to answer it. State "L" is
// the printer's starting state for printing.
class TEFImpressaoPendentes : public TEFContraSimulador {
protected:
    void SetUp() override {
        TEFContraSimulador::SetUp();
        gp.Iniciar();
        t->Inicializar(TDAZaTEFDTipo::gpTefDial);
        ecf.Estado = "L";
    }
};

TEST_F(TEFImpressaoPendentes, LinkedReceiptPerGroupAndTheChequeInAManagerialReport) {
    // The cheque has order 999 and is added before "03", yet it must be printed last, in the
    // managerial report, after both linked receipts.
    Pendente(*t, "CRT", "01", 20, "11", 2, 1);
    Pendente(*t, "CRT", "01", 10, "12", 2, 1);
    Pendente(*t, "CHQ", "02", 5, "13", 2, 999);
    Pendente(*t, "CRT", "03", 15, "14", 2, 2);
    t->ImprimirTransacoesPendentes();
    std::vector<std::string> abertos;
    for (const std::string& c : ecf.Comandos)
        if (c.rfind("Vinculado", 0) == 0 || c == "opeAbreGerencial" || c == "opeFechaVinculado" ||
            c == "opeFechaGerencial")
            abertos.push_back(c);
    EXPECT_EQ(abertos, (std::vector<std::string>{"Vinculado 01 30,00", "opeFechaVinculado", "Vinculado 03 15,00",
                                                 "opeFechaVinculado", "opeAbreGerencial", "opeFechaGerencial"}));
    EXPECT_EQ(ecf.Contar("Via trGerencial 1"), 1);
    EXPECT_EQ(t->RespostasPendentes().Count(), 0);
    // Each was confirmed to the manager.
    const auto h = Cabecalhos();
    // Confirmation goes by response, not by group: four responses in three groups give four CNF
    // requests.
    EXPECT_EQ(std::count(h.begin(), h.end(), "CNF"), 4);
}

// Three receipts with two copies each make six copies and five requests to tear off. The last copy
// has no successor to wait for, so no request follows it.
TEST_F(TEFImpressaoPendentes, TearOffIsAskedAfterEveryCopyButTheLast) {
    Pendente(*t, "CRT", "01", 10, "21", 2, 1);
    Pendente(*t, "CRT", "01", 10, "22", 2, 1);
    Pendente(*t, "CRT", "01", 10, "23", 2, 1);
    t->ImprimirTransacoesPendentes();
    std::vector<std::string> destaques;
    for (const std::string& m : ecf.Mensagens)
        if (m.rfind("Destaque", 0) == 0) destaques.push_back(m);
    EXPECT_EQ(destaques, (std::vector<std::string>{"Destaque a 1ª Via", "Destaque a 2ª Via", "Destaque a 1ª Via",
                                                   "Destaque a 2ª Via", "Destaque a 1ª Via"}));
}

TEST_F(TEFImpressaoPendentes, OneCopyWhenTheSecondIsEmpty) {
    TDAZaTEFDResp& r = Pendente(*t, "CRT", "01", 10, "31", 2, 1);
    // The reference points into the pending list, so emptying the copy here changes what will be
    // printed. The one copy left is also the last, hence no tear-off message.
    r.ImagemComprovante2aVia.clear();
    t->ImprimirTransacoesPendentes();
    EXPECT_EQ(ecf.Vias.size(), 1u);
    EXPECT_FALSE(ecf.Mostrou("Destaque"));
}

TEST_F(TEFImpressaoPendentes, FailedLinkedReceiptIsReprintedInOneManagerialReport) {
    Pendente(*t, "CRT", "01", 20, "41", 2, 1);
    Pendente(*t, "CRT", "02", 30, "42", 2, 2);
    // One copy is made to fail, and the "yes" queued next answers the question that follows. The
    // retry does not go back to linked receipts: both responses are printed in full in a single
    // managerial report, two first copies and two second copies.
    ecf.FalharImprimeVia = 1;
    ecf.Respostas.push_back(mrYes);
    t->ImprimirTransacoesPendentes();
    EXPECT_TRUE(ecf.Mostrou("Erro na impressão.\nDeseja tentar novamente ?"));
    EXPECT_EQ(ecf.Contar("opeAbreGerencial"), 1);
    EXPECT_EQ(ecf.Contar("Via trGerencial 1"), 2);
    EXPECT_EQ(ecf.Contar("Via trGerencial 2"), 2);
    const auto h = Cabecalhos();
    EXPECT_EQ(std::count(h.begin(), h.end(), "CNF"), 2);
}

// Needs a real sale through the simulator, not the Pendente helper, because the final check reads
// the manager's own ledger. The printer is in state "V" for the sale and goes back to "L" for the
// printing.
TEST_F(TEFImpressaoPendentes, GivingUpThePrintingCancelsTheCouponAndUndoesEverything) {
    ASSERT_TRUE([&] {
        ecf.Estado = "V";
        return t->CRT(50, "01");
    }());
    ecf.Estado = "L";
    ecf.FalharImprimeVia = 1;
    // Answering "no" to the retry cancels the coupon and undoes the transaction at the manager,
    // and neither a pending response nor a backup may remain.
    ecf.Respostas.push_back(mrNo);
    t->ImprimirTransacoesPendentes();
    EXPECT_EQ(ecf.Contar("opeCancelaCupom"), 1);
    EXPECT_EQ(gp.Razao()[0].Estado, EstadoLancamentoTEF::Desfeita);
    EXPECT_EQ(t->RespostasPendentes().Count(), 0);
    EXPECT_FALSE(Existe(Backup(1)));
}
