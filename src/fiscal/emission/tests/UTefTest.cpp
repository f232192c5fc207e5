// The card module's simulated fiscal printer: what each bridge command writes to the open closing
// screen and the state it reports; the manager's messages routed to the first screen that takes
// them; the extra request fields per manager; the wait that Esc interrupts.

#include <gtest/gtest.h>

#include <array>

#include "base/Text.h"
#include "fiscal/emission/UTef.h"
#include "shell/venda/TelaTef.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/tef/GerenciadorTEFSimulado.h"

namespace vantre::test {
namespace {

// A TelaTef that records what the module sends it, so the tests can compare texts and order. With
// linhas false it behaves as a closing without line memos, and with mensagens false as one that
// refuses the manager's messages; the fixture uses one of each besides the full checkout.
struct TelaTefTeste : TelaTef {
    explicit TelaTefTeste(bool linhas = true, bool mensagens = true) : linhas_(linhas), mensagens_(mensagens) {}
    void AdicionaComprovante(int linha, const std::vector<std::string>& l) override {
        for (const auto& s : l) {
            if (linhas_ && linha >= 1 && linha <= 3) memo[size_t(linha)].push_back(s);
            memo[0].push_back(s);
        }
    }
    // A new message replaces the last one of the same addressee, so the tests see the latest text,
    // not a history.
    void MostraMensagem(bool operador, const std::string& m) override { (operador ? operador_ : cliente) = m; }
    std::string MensagemOperador() const override { return operador_; }
    bool RecebeMensagens() const override { return mensagens_; }
    void MostraAguardeTef(bool) override {}
    void HabilitaTelaTef(bool h) override { habilitada = h; }
    std::array<std::vector<std::string>, 4> memo;  // 0: every voucher
    std::string operador_, cliente;
    bool habilitada = true;
    bool linhas_, mensagens_;
};

// Shares one TFTef, three recording screens and scripted dialogs among the tests. No screen is
// registered here: each test registers those it needs, and their order of registration is part of
// what is tested.
class UTefTest : public ::testing::Test {
protected:
    // The registry holds pointers to members of this fixture and outlives it, so the three screens
    // are taken out whether or not the test registered them. The last call takes an Esc request
    // that a test may have left pending, which would otherwise interrupt the next test's wait.
    void TearDown() override {
        RemoveTelaTef(&checkout);
        RemoveTelaTef(&delivery);
        RemoveTelaTef(&antecipado);
        TomaInterrupcaoTef();
    }
    TFTef tef;
    TelaTefTeste checkout, delivery{true, false}, antecipado{false, true};
    TDAZaTEFDResp resp;
    ScriptedDialogs dialogs;
};

TEST_F(UTefTest, BridgeCommandsWriteTheVoucherToTheOpenClosingAndMoveTheState) {
    RegistraTelaTef(TOrdemTelaTef::otCheckout, &checkout);
    // Chooses the line memo that receives the voucher: with "2" the text is expected in memo[2]
    // while memo[1] stays empty.
    tef.campo = "2";
    // Starts at a value the command does not return, so the 1 checked below must come from the
    // call.
    int r = -1;
    tef.DAZaTEFDNfceComandaECFAbreVinculado("", "01", 10, r);
    EXPECT_EQ(r, 1);
    tef.DAZaTEFDNfceComandaECFImprimeVia(TDAZaTEFDTipoRelatorio::trVinculado, 1, {"VIA CLIENTE", "VISA 20,00"}, r);
    tef.DAZaTEFDNfceComandaECF(TDAZaTEFDOperacaoECF::opeAbreGerencial, resp, r);
    tef.DAZaTEFDNfceComandaECF(TDAZaTEFDOperacaoECF::opeFechaGerencial, resp, r);
    // Closing the management report does not free the simulated printer: it stays in the report
    // state, read as "R", until the coupon itself is closed further down.
    EXPECT_EQ(tef.estadoSimuladoEcf, tEstadoEcfSimulado::tpsRelatorio);
    std::string estado;
    tef.DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF::ineEstadoECF, estado);
    EXPECT_EQ(estado, "R");
    EXPECT_EQ(checkout.memo[0], (std::vector<std::string>{"</zera>", "</linha_dupla>", "VIA CLIENTE", "VISA 20,00",
                                                          "Abre Gerencial", "</pular_linhas>", "</corte>"}));
    // The line memo gets the readable text without the "</...>" printer tags. Those reach memo[0]
    // alone, so the module has to send them with a line number outside 1 to 3.
    EXPECT_EQ(checkout.memo[2], (std::vector<std::string>{"VIA CLIENTE", "VISA 20,00", "Abre Gerencial"}));
    EXPECT_TRUE(checkout.memo[1].empty());
    // Closing the coupon brings the state back to free, read as "L"; the subtotal after it moves
    // the state on to payment, read as "P".
    tef.DAZaTEFDNfceComandaECF(TDAZaTEFDOperacaoECF::opeFechaCupom, resp, r);
    tef.DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF::ineEstadoECF, estado);
    EXPECT_EQ(estado, "L");
    tef.DAZaTEFDNfceComandaECFSubtotaliza(0, r);
    tef.DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF::ineEstadoECF, estado);
    EXPECT_EQ(estado, "P");
    // The subtotal is the informed amount as text, with a decimal comma, two decimals and no
    // thousands separator: 1234.5 gives "1234,50". The total to pay stays "0" even with that
    // amount set.
    tef.valorInformado = 1234.5;
    tef.DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF::ineSubTotal, estado);
    EXPECT_EQ(estado, "1234,50");
    tef.DAZaTEFDNfceInfoECF(TDAZaTEFDInfoECF::ineTotalAPagar, estado);
    EXPECT_EQ(estado, "0");

    // The advance payment has no line memos: everything goes to its one memo, whatever `campo`.
    RemoveTelaTef(&checkout);
    // The checkout was removed just before, so this is the one registered screen and the text
    // cannot land anywhere else. The field `campo` still holds "2" from the start of the test.
    RegistraTelaTef(TOrdemTelaTef::otPagamentoAntecipado, &antecipado);
    tef.DAZaTEFDNfceComandaECF(TDAZaTEFDOperacaoECF::opeSubTotalizaCupom, resp, r);
    EXPECT_EQ(antecipado.memo[0], std::vector<std::string>{"Sub Totaliza"});
    EXPECT_TRUE(antecipado.memo[2].empty());
}

TEST_F(UTefTest, MessagesGoToTheFirstOpenClosingThatTakesThemAndBlockingDisablesIt) {
    // Delivery is registered first but refuses messages, so the search has to pass over it and go
    // on to the advance payment. Both the operator's and the customer's text follow that route.
    RegistraTelaTef(TOrdemTelaTef::otDelivery, &delivery);
    RegistraTelaTef(TOrdemTelaTef::otPagamentoAntecipado, &antecipado);
    int r = 0;
    tef.DAZaTEFDNfceExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgOperador, "PASSE O CARTAO", r);
    tef.DAZaTEFDNfceExibeMsg(TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente, "DIGITE A SENHA", r);
    EXPECT_EQ(delivery.operador_, "");
    EXPECT_EQ(antecipado.operador_, "PASSE O CARTAO");
    EXPECT_EQ(antecipado.cliente, "DIGITE A SENHA");
    // Starts as true so that the false checked below shows that the handler wrote it.
    bool tratado = true;
    tef.DAZaTEFDNfceBloqueiaMouseTeclado(true, tratado);
    EXPECT_FALSE(tratado);
    EXPECT_FALSE(delivery.habilitada);  // the first open screen, messages or not
    tef.DAZaTEFDNfceBloqueiaMouseTeclado(false, tratado);
    EXPECT_TRUE(delivery.habilitada);
    // The answer is queued before the question, because the call that asks does not return until
    // it has one. The Yes comes back through r as mrYes, and the question goes to the dialogs
    // rather than to an open screen.
    dialogs.Answer(DialogResult::Yes);
    tef.DAZaTEFDNfceExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, "Imprimir novamente?", r);
    EXPECT_EQ(r, mrYes);
    EXPECT_EQ(dialogs.LastMessage(), "Imprimir novamente?");
}

TEST_F(UTefTest, TheWaitForTheManagerSetsThePaymentStateAndStopsOnceEscIsConfirmed) {
    bool interromper = false;
    // With no Esc pending, one call of the wait handler moves the state to payment and lets the
    // wait go on.
    tef.DAZaTEFDNfceAguardaResp("", 0, interromper);
    EXPECT_EQ(tef.estadoSimuladoEcf, tEstadoEcfSimulado::tpsPagamento);
    EXPECT_FALSE(interromper);
    SolicitaInterrupcaoTef();
    tef.DAZaTEFDNfceAguardaResp("", 0, interromper);
    EXPECT_TRUE(interromper);
    // Reset by hand, so that the next call shows that the request was used up: had it still been
    // pending, the flag would turn true again.
    interromper = false;
    tef.DAZaTEFDNfceAguardaResp("", 0, interromper);  // taken once
    EXPECT_FALSE(interromper);
    // While a transaction is being cancelled the handler must leave the state alone. It is put
    // back to free first, since the earlier calls left it in payment and a wrong change would not
    // show.
    tef.cancelarTransacaoTef = true;
    tef.estadoSimuladoEcf = tEstadoEcfSimulado::tpsLivre;
    tef.DAZaTEFDNfceAguardaResp("", 0, interromper);
    EXPECT_EQ(tef.estadoSimuladoEcf, tEstadoEcfSimulado::tpsLivre);
}

TEST_F(UTefTest, ExtraRequestFieldsFollowTheManagerAndThePaymentCode) {
    // One request: the manager, the payment code and operation given to AdicionarPagamento, and
    // the fields expected in it afterwards. An empty expected value means that the field reads as
    // blank for that manager.
    struct Caso {
        TDAZaTEFDTipo gp;
        const char* codigo;
        int operacao;
        std::vector<std::pair<int, const char*>> campos;  // field NNN (sequence 0 but 777-777), value
    };
    // The same manager changes its fields with the code. PayGo with "03" and operation 10 expects
    // 731 as "1", with "04" and operation 20 it expects "2", and with "05" it drops 730 and fills
    // 10, 749 and 750. For Scope/Getcard the codes "03", "05" and "06" give field 11 as "10", "51"
    // and "60".
    const Caso casos[] = {
        {TDAZaTEFDTipo::gpTefDial, "03", 10, {{777, "REDECARD"}, {11, ""}, {730, ""}}},
        {TDAZaTEFDTipo::gpPayGo, "03", 10, {{730, "1"}, {731, "1"}, {732, "1"}, {10, ""}}},
        {TDAZaTEFDTipo::gpPayGo, "04", 20, {{730, "1"}, {731, "2"}, {732, "1"}}},
        {TDAZaTEFDTipo::gpPayGo, "05", 20, {{10, "CERTIF"}, {749, "8"}, {750, "1"}, {730, ""}}},
        {TDAZaTEFDTipo::gpTefElgin, "04", 20, {{11, "20"}}},
        {TDAZaTEFDTipo::gpTefDialScopeGetcard, "03", 10, {{11, "10"}}},
        {TDAZaTEFDTipo::gpTefDialScopeGetcard, "05", 20, {{11, "51"}}},
        {TDAZaTEFDTipo::gpTefDialScopeGetcard, "06", 20, {{11, "60"}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(int(c.gp)) + " " + c.codigo);
        // Selects the manager without starting it, which is enough for the request handler to
        // choose its fields.
        tef.DAZaTEFDNfce.SetGPAtual(c.gp);
        // No manager is up: the transaction fails, the request's data stay for the handler.
        EXPECT_ANY_THROW(tef.AdicionarPagamento(c.codigo, 10, c.operacao));
        TDAZaTEFDReq req;
        req.SetHeader("CRT");
        tef.DAZaTEFDNfceAntesFinalizarRequisicao(req);
        // Field 777-777 is expected in the request of every row, so it is checked here once per
        // row. The loop below reads sequence 0 and therefore skips 777, the entry the first row
        // also lists.
        EXPECT_EQ(req.Conteudo.LeInformacao(777, 777).AsString(), "REDECARD");
        for (const auto& [campo, valor] : c.campos) {
            if (campo != 777) { EXPECT_EQ(Trim(req.Conteudo.LeInformacao(campo, 0).AsString()), valor) << campo; }
        }
    }
}

TEST_F(UTefTest, ACodeThatNeedsNoTransactionIsTrueAndTouchesNoResponseField) {
    // A marker value: if AdicionarPagamento cleared or filled the response fields for these codes,
    // it would be gone.
    tef.RespCAut = "ANTES";
    EXPECT_TRUE(tef.AdicionarPagamento("01", 10, 20));
    EXPECT_TRUE(tef.AdicionarPagamento("07", 10, 20));
    EXPECT_EQ(tef.RespCAut, "ANTES");
    // A configured manager number that does not name a usable type falls back to TEF Dial: 0, -3
    // and 999 all do. The last check shows that a valid number passes through unchanged.
    EXPECT_EQ(TipoGPConfiguracao(0), TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(TipoGPConfiguracao(-3), TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(TipoGPConfiguracao(999), TDAZaTEFDTipo::gpTefDial);
    EXPECT_EQ(TipoGPConfiguracao(int(TDAZaTEFDTipo::gpPayGoWeb)), TDAZaTEFDTipo::gpPayGoWeb);
}

// What a card line keeps of an approval (authorisation, brand code and name, network CNPJ, last
// digits, PIX identifiers), from real approvals of the simulated Elgin and Scope/Getcard managers
// carrying the fields each gives; other managers leave the brand fields as they were.
TEST(UTefRespostas, AnApprovalGivesTheCardLineItsBrandNetworkAndLastDigits) {
    // One approval: the extra fields the simulated manager returns, keyed as "NNN-SSS", and what
    // the card line must hold afterwards. "ANTES" means that the field must stay untouched, while
    // "" means that it must have been cleared.
    struct Caso {
        const char* nome;
        ConjuntoTEF conjunto;
        TDAZaTEFDTipo gp;
        std::vector<std::pair<std::string, std::string>> campos;
        const char *cnpj, *codbandeira, *bandeira, *ultimos, *txid, *e2e;
    };
    // Each manager gives the brand in its own field: Elgin in 010-003, Scope/Getcard in 010-002.
    // Both are cut to two digits, so "205" becomes "05" (Diners Club) and "006" becomes "06"
    // (Elo). An Elgin code that is not known, such as "77", keeps its digits and is named
    // "Outros". The last row gives TEF Dial a 010-003 too, and the brand must stay as it was.
    const Caso casos[] = {
        {"Elgin, bandeira de 3 e CNPJ zerado", ConjuntoTEF::Elgin, TDAZaTEFDTipo::gpTefElgin,
         {{"010-001", "00000000000000"}, {"010-003", "205"}, {"010-005", "4321"}},
         "01027058000191", "05", "Diners Club", "4321", "ANTES", "ANTES"},
        {"Elgin, CNPJ e bandeira conhecidos", ConjuntoTEF::Elgin, TDAZaTEFDTipo::gpTefElgin,
         {{"010-001", "01425787000104"}, {"010-003", "02"}}, "01425787000104", "02", "MasterCard", "", "ANTES", "ANTES"},
        {"Elgin, bandeira desconhecida", ConjuntoTEF::Elgin, TDAZaTEFDTipo::gpTefElgin, {{"010-003", "77"}}, "", "77",
         "Outros", "", "ANTES", "ANTES"},
        {"Elgin, sem bandeira", ConjuntoTEF::Elgin, TDAZaTEFDTipo::gpTefElgin, {}, "", "", "", "", "ANTES", "ANTES"},
        {"Scope, bandeira de 3, dígitos e PIX", ConjuntoTEF::DialScopeGetcard, TDAZaTEFDTipo::gpTefDialScopeGetcard,
         {{"010-001", "00000000000000"}, {"010-002", "006"}, {"029-011", "************4321"}, {"521-001", "TXID01"},
          {"521-002", "E2E01"}},
         "00000000000000", "06", "Elo", "4321", "TXID01", "E2E01"},
        {"TEF Dial: a bandeira fica como estava", ConjuntoTEF::Dial, TDAZaTEFDTipo::gpTefDial,
         {{"010-001", "00000000000000"}, {"010-003", "205"}}, "00000000000000", "ANTES", "ANTES", "ANTES", "ANTES", "ANTES"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Declared first in the loop body, so it is destroyed last, after the TFTef and the
        // simulated manager. Each row thus starts with a folder, a manager and a ledger of its
        // own.
        TempFolder pasta;
        ScriptedDialogs dialogs;
        GerenciadorTEFSimulado gp(c.conjunto);
        // The extra fields are set before the manager starts, so they are in place when it answers
        // the sale.
        for (const auto& [chave, valor] : c.campos) gp.SetCampoExtra(chave, valor);
        gp.Iniciar();
        TFTef tef;
        TDAZaTEFD& t = tef.DAZaTEFDNfce;
        // Short waits keep the eight or so seconds of a real exchange out of the test, and the
        // simulated manager is already running, so the module must not try to launch one.
        t.SetEsperaSleep(10);
        t.SetEsperaSTS(5);
        t.SetAutoAtivarGP(false);
        t.EsperaMinimaMensagemFinal = 0;
        // Marks the five fields, so that the checks can tell one left alone ("ANTES") from one
        // cleared ("").
        tef.RespCodbandeira = tef.RespBandeira = tef.RespUltQuatrodigitos = tef.RespTxidPix = tef.RespE2ePix = "ANTES";
        tef.valorInformado = 20;  // the line's amount, as the closings set it
        ASSERT_TRUE(tef.Inicializa(int(c.gp)));
        ASSERT_EQ(t.GPAtual(), c.gp);
        ASSERT_TRUE(tef.AdicionarPagamento("04", 20, 20)) << dialogs.LastMessage();
        // The simulated manager's ledger is the reference: one sale must have produced one entry,
        // and the NSU and authorisation kept by the module must be that entry's, the latter with
        // an "A" before the NSU.
        const auto razao = gp.Razao();
        ASSERT_EQ(razao.size(), 1u);
        EXPECT_EQ(tef.RespNsu, razao[0].NSU);
        EXPECT_EQ(tef.RespCAut, "A" + razao[0].NSU);
        EXPECT_EQ(tef.RespRede, "SIMULADA");
        EXPECT_EQ(tef.RespRedeCNPJ, c.cnpj);
        EXPECT_EQ(tef.RespCodbandeira, c.codbandeira);
        EXPECT_EQ(tef.RespBandeira, c.bandeira);
        EXPECT_EQ(tef.RespUltQuatrodigitos, c.ultimos);
        EXPECT_EQ(tef.RespTxidPix, c.txid);
        EXPECT_EQ(tef.RespE2ePix, c.e2e);
    }
}

}  // namespace
}  // namespace vantre::test
