// The payables control and the ledger under their real windows (offscreen): the list's filters and
// selection rules, editing and cancelling, a payment started from the list, the report read back
// from its PDF, and the pictures of the control, payment and ledger screens as test artefacts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>

#include "PagarTeste.h"
#include "finance/LancamentosConta.h"
#include "finance/uContasPagarPagamento.h"
#include "finance/uControleContasPagar.h"
#include "finance/uControleContasPagarEditar.h"
#include "finance/uLancamentocontas.h"
#include "shell/forms/Telas.h"
#include "support/CupsTestServer.h"
#include "support/TelasGravadas.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Fixture with five payables that differ in status and due date, enough for each filter and each
// refusal to single out its own rows. Controle opens the list screen on them and Ids reads back
// which ones it shows.
class TelasPagar : public PagarTeste {
protected:
    void SetUp() override {
        // The base prepares the database the accounts are written to, so it goes first.
        PagarTeste::SetUp();
        // Today 15/03: one overdue, one due today, one later, one paid, one cancelled.
        vencida = NovaConta(100, "V1", EncodeDate(2027, 3, 10));
        hoje = NovaConta(50, "H1", EncodeDate(2027, 3, 15));
        depois = NovaConta(70, "D1", EncodeDate(2027, 4, 1));
        // The quote in the number is deliberate: the text filter and the report both have to carry
        // it through unchanged.
        paga = NovaConta(30, "P'1", EncodeDate(2027, 3, 31));
        cancelada = NovaConta(20, "C1", EncodeDate(2027, 3, 31));
        // Paid and cancelled by the program's own functions, not by setting the status in SQL, so
        // the rows are as the program itself leaves them.
        PagaContasPagar(Banco(), Contas({{paga, 30}}));
        CancelaContasPagar({cancelada}, 2);
    }
    // Gives a screen that has already searched once with its initial filters. Supervisor comes
    // before each opening, as it does before the ledger further down.
    std::unique_ptr<TfrmControleContasPagar> Controle() {
        Supervisor("beto", "b2");
        // The registry returns a plain dialog pointer. Its ownership is released and taken over by
        // the typed pointer, so the screen is still destroyed once, by the caller.
        auto t = std::unique_ptr<TfrmControleContasPagar>(
            dynamic_cast<TfrmControleContasPagar*>(CriaTela("TfrmControleContasPagar", nullptr).release()));
        t->btPesquisarClick();
        return t;
    }
    // Keeps the order of the list, so the comparisons in the tests check the sorting as well as
    // the choice of rows.
    static std::vector<int> Ids(const TfrmControleContasPagar& t) {
        std::vector<int> r;
        const int f = t.lista.Linhas.FieldIndex("id_cpagar");
        for (int i = 0; i < t.lista.Linhas.RecordCount(); ++i) r.push_back(t.lista.Linhas.Row(i).at(size_t(f)).AsInteger());
        return r;
    }
    static void Mostra(QWidget& w) {
        w.show();
        // Lets Qt lay out and paint the window before a test measures it or takes its picture.
        QApplication::processEvents();
    }
    int vencida = 0, hoje = 0, depois = 0, paga = 0, cancelada = 0;
};

TEST_F(TelasPagar, TheListFiltersByStatusDatesTextSupplierAndAccount) {
    auto t = Controle();
    EXPECT_EQ(Ids(*t), (std::vector<int>{vencida, hoje, depois})) << "the open ones of every date";
    // The label follows from the due date against 15/03: 10/03 is overdue and 15/03 itself is due
    // today, though the status filter puts both under the same choice.
    EXPECT_EQ(t->lista.Linhas.Row(0).at(size_t(t->lista.Linhas.FieldIndex("status_desc"))).AsString(), "VENCIDO");
    EXPECT_EQ(t->lista.Linhas.Row(1).at(size_t(t->lista.Linhas.FieldIndex("status_desc"))).AsString(), "VENCE HOJE");
    // Opens a new screen for each filter, so every case starts from the initial choices (open
    // accounts, all dates) and changes only what its function sets.
    auto filtra = [&](std::function<void(TfrmControleContasPagar&)> f) {
        auto c = Controle();
        f(*c);
        c->btPesquisarClick();
        return Ids(*c);
    };
    EXPECT_EQ(filtra([](auto& c) { c.cbStatus->setCurrentIndex(1); }), (std::vector<int>{vencida, hoje}))
        << "\"Vencidas\" holds the ones due today";
    EXPECT_EQ(filtra([](auto& c) { c.cbStatus->setCurrentIndex(2); }), (std::vector<int>{paga}));
    EXPECT_EQ(filtra([](auto& c) { c.cbStatus->setCurrentIndex(3); }), (std::vector<int>{cancelada}));
    EXPECT_EQ(filtra([](auto& c) { c.cbStatus->setCurrentIndex(4); }).size(), 5u);
    // The period takes the whole final day and stops there.
    EXPECT_EQ(filtra([](auto& c) {
                  // The status is still the open one. The paid and the cancelled accounts are due
                  // on 31/03, inside the period, and are left out by their status; the one due on
                  // 01/04 is left out by its date.
                  c.rbIntervaloDatas->setChecked(true);
                  c.cbTipoData->setCurrentIndex(1);
                  c.dtInicial->SetDate(EncodeDate(2027, 3, 10));
                  c.dtFinal->SetDate(EncodeDate(2027, 3, 31));
              }),
              (std::vector<int>{vencida, hoje}));
    // Typed text is a value, quotes and all.
    EXPECT_EQ(filtra([](auto& c) {
                  c.cbStatus->setCurrentIndex(4);
                  c.cbCampo->setCurrentIndex(1);
                  c.edFiltro->setText("P'1");
              }),
              (std::vector<int>{paga}));
    // Were the text part of the SQL, "or 1=1" would bring every row. As a value it matches no
    // account and the list is empty.
    EXPECT_EQ(filtra([](auto& c) {
                  c.cbCampo->setCurrentIndex(0);
                  c.edFiltro->setText("x' or 1=1 --");
              }),
              std::vector<int>{});
    // Until here the accounts do not differ in supplier or in being fixed, so one of them is
    // changed to give the next three filters something to tell apart.
    Sql("update cpagar set id_fornecedor = 2, conta_fixa = true where id_cpagar = " + std::to_string(depois));
    EXPECT_EQ(filtra([](auto& c) {
                  c.edCodFornecedor->setText("2");
                  // The code counts once its box is left, so the test makes that call itself
                  // before searching.
                  c.edCodFornecedorExit();
              }),
              (std::vector<int>{depois}));
    // Choices 4 and 3 need no text: they split the open accounts into the fixed one and the
    // others.
    EXPECT_EQ(filtra([](auto& c) { c.cbCampo->setCurrentIndex(4); }), (std::vector<int>{depois}));
    EXPECT_EQ(filtra([](auto& c) { c.cbCampo->setCurrentIndex(3); }), (std::vector<int>{vencida, hoje}));
}

TEST_F(TelasPagar, ActionsOnASelectionAreRefusedByItsStatesAndEditingKeepsOnlyOpenRows) {
    auto t = Controle();
    t->cbStatus->setCurrentIndex(4);
    t->btPesquisarClick();
    // One selection, an open and a paid account, is wrong for all four actions, each for its own
    // reason: the paid one stops payment and cancelling, the open one stops the reversal, and
    // there being two stops the edit.
    const std::vector<std::pair<std::function<bool()>, std::string>> acoes = {
        {[&] { return t->btPagamentoClick(); }, "Não é possivel efetuar o pagamento pois uma conta já paga foi selecionada!"},
        {[&] { return t->btExcluirClick(); }, "Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!"},
        {[&] { return t->btEditarClick(); }, "É necessário selecionar apenas um registro para editar!"},
        {[&] { return t->btEstornoClick(); }, "Não é possivel estornar a(s) conta(s) pois uma conta não paga foi selecionada!"},
    };
    t->Marca(vencida);
    t->Marca(paga);
    for (const auto& [acao, mensagem] : acoes) {
        // A refusal must leave the ticks as they were, as the next action in the loop relies on
        // the same selection.
        EXPECT_FALSE(acao());
        EXPECT_EQ(dialogs.LastMessage(), mensagem);
    }
    t->Marca(vencida, false);
    t->Marca(paga, false);
    EXPECT_FALSE(t->btPagamentoClick());
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum item selecionado!");
    t->Marca(cancelada);
    EXPECT_FALSE(t->btEditarClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não é possivel editar uma conta cancelada!");
    // Unticked so that the edit below has a single row selected.
    t->Marca(cancelada, false);

    // Editing: the due date may not come before the launch; an open row is written as edited.
    t->Marca(hoje);
    // Registered before the click because the editor is modal: btEditarClick does not return until
    // this function has run and given its result.
    dialogs.OnModal("TfrmControleContasPagarEditar", [&](ModalScreen& s) {
        auto& e = TelaDe<TfrmControleContasPagarEditar>(s);
        e.dtDataVencimento->setText("28/02/2027");
        EXPECT_FALSE(e.btSalvarClick());
        EXPECT_EQ(dialogs.LastMessage(), "A data de vencimento não pode ser inferior à data do lançamento da conta!");
        // The value is spoiled and the date corrected together, so that only the value can be the
        // reason for the second refusal.
        e.edValor->setText("0");
        e.dtDataVencimento->setText("01/03/2027");
        EXPECT_FALSE(e.btSalvarClick());
        EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
        e.edValor->setText("55,50");
        // Account 3 is not accepted. PostaEditores applies the typed code as leaving the box
        // would, and so brings the message before any attempt to save.
        e.edIdConta->setText("3");
        e.PostaEditores();
        EXPECT_EQ(dialogs.LastMessage(), "Conta não encontrada(o)!");
        e.edIdConta->setText("2");
        EXPECT_TRUE(e.btSalvarClick()) << dialogs.LastMessage();
        return 1;
    });
    EXPECT_TRUE(t->btEditarClick());
    // The three columns are joined in one text so that a single comparison covers everything the
    // editor changed.
    EXPECT_EQ(Texto("select valor || ' ' || id_conta || ' ' || to_char(data_vencimento, 'DD/MM') from cpagar"
                    " where id_cpagar = " + std::to_string(hoje)),
              "55.50 2 01/03");
    // A row paid at another workstation while its editor is open is not changed.
    auto editor = std::make_unique<TfrmControleContasPagarEditar>(nullptr, depois);
    // Loads the row while it is still open. The payment two lines below comes between this and the
    // save, which is the situation being tested.
    editor->EditaRegistro();
    editor->edValor->setText("80,00");
    PagaContasPagar(Banco(), Contas({{depois, 70}}));
    EXPECT_FALSE(editor->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), kMsgContaPagarAlterada);
    // The value is still 70.00, not the 80,00 typed, and 7 is the status left by the payment.
    EXPECT_EQ(Texto("select valor || ' ' || id_situacao from cpagar where id_cpagar = " + std::to_string(depois)),
              "70.00 7");

    // Cancelling asks first and never touches a row paid meanwhile.
    t->btPesquisarClick();
    t->Marca(vencida);
    // The answer is queued before the click, as the question is asked inside it.
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(t->btExcluirClick());
    EXPECT_EQ(Texto("select id_situacao from cpagar where id_cpagar = " + std::to_string(vencida)), "2");
}

TEST_F(TelasPagar, TheControlPaymentAndLedgerScreensUnderTheirWindows) {
    // The payment below comes out of the cash, so a cash shift has to be open.
    AbreCaixa(1);
    auto t = Controle();
    Mostra(*t);
    // The window must fit a screen of 1366 by 768.
    EXPECT_LE(t->width(), 1366);
    EXPECT_LE(t->height(), 768);
    t->Marca(vencida);
    t->Marca(hoje);
    EXPECT_TRUE(t->grab().toImage().save(PastaArtefatos() + "/contas_pagar.png", "PNG"));
    // "Pagamento" opens the payment screen on the ticked rows, which pays them from the cash.
    dialogs.OnModal("TfrmContasPagarPagamento", [&](ModalScreen& s) {
        auto& p = TelaDe<TfrmContasPagarPagamento>(s);
        EXPECT_EQ(p.cdsCPagar.size(), 2u);
        p.rbCaixaClick();
        // The first account is paid with 95 of its 100 and the second in full with 50, so the cash
        // amount has to be 95 + 50 = 145.
        p.AlteraValorPago(0, 95);
        p.edValorPagamentoCaixa->SetValue(145);
        Mostra(p);
        EXPECT_LE(p.width(), 1366);
        EXPECT_TRUE(p.grab().toImage().save(PastaArtefatos() + "/contas_pagar_pagamento.png", "PNG"));
        dialogs.Answer(DialogResult::Yes);
        EXPECT_TRUE(p.btConfirmaClick()) << dialogs.LastMessage();
        return 1;
    });
    EXPECT_TRUE(t->btPagamentoClick());
    // Each account leaves its own entry in the cash, with the amount really paid, not one entry of
    // 145.
    EXPECT_EQ(Linhas("select tipo_movimento || ' ' || valor || ' ' || classificacao from caixaitem order by item"),
              (std::vector<std::string>{"S 95.00 D", "S 50.00 D"}));
    // No search is made here: the list refreshes itself after the payment, and only the account
    // still open remains.
    EXPECT_EQ(Ids(*t), (std::vector<int>{depois}));
    // Reversing both from the list.
    t->cbStatus->setCurrentIndex(2);
    t->btPesquisarClick();
    t->Marca(vencida);
    t->Marca(hoje);
    dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(t->btEstornoClick()) << dialogs.LastMessage();
    EXPECT_EQ(dialogs.LastMessage(), "Conta(s) estornada(s) com sucesso!");
    // Both left the list of paid accounts, again without a new search, and the one paid in SetUp
    // was not touched.
    EXPECT_EQ(Ids(*t), (std::vector<int>{paga}));

    Supervisor("beto", "b2");
    TfrmLancamentocontas ledger(nullptr);
    ledger.dtPeriodoInicial->SetDate(EncodeDate(2027, 3, 1));
    ledger.edBuscaconta->setText("20");
    // Leaving the box is what loads the account, so the picture shows the ledger with its account
    // chosen.
    ledger.edBuscacontaExit();
    Mostra(ledger);
    EXPECT_LE(ledger.width(), 1366);
    EXPECT_LE(ledger.height(), 768);
    EXPECT_TRUE(ledger.grab().toImage().save(PastaArtefatos() + "/lancamento_contas.png", "PNG"));
}

// The totals follow from the period: 100 + 50 + 30 + 20 = 200,00 for the four accounts due in
// March, with 30,00 paid. The account of 70 due on 01/04 is out.
TEST_F(TelasPagar, TheReportListsTheFilteredRowsWithTheFilterLineAndTotals) {
    auto t = Controle();
    t->cbStatus->setCurrentIndex(4);
    t->rbIntervaloDatas->setChecked(true);
    t->cbTipoData->setCurrentIndex(1);
    t->dtInicial->SetDate(EncodeDate(2027, 3, 1));
    t->dtFinal->SetDate(EncodeDate(2027, 3, 31));
    t->btPesquisarClick();
    // Has to exist before the report is asked for, since it records the previews opened while it
    // lives.
    TelasGravadas telas;
    ASSERT_TRUE(t->btRelatorioClick());
    ASSERT_EQ(telas.Previas.size(), 1u);
    const std::string texto = PdfText(telas.PDF(0, pasta.File("cpagar.pdf")));
    for (const char* s : {"RELATÓRIO DE CONTAS A PAGAR", "Situação: Todas | Período de Vencimento: 01/03/2027 a 31/03/2027",
                          "EMISSAO", "VENCIMENTO", "PAGAMENTO", "FORNECEDOR", "VL. PAGO", "DISTRIBUIDORA", "10/03/2027",
                          "15/03/2027", "P'1", "TOTAL", "200,00", "30,00", "Página 1 / 1"})
        EXPECT_NE(texto.find(s), std::string::npos) << s << "\n" << texto;
    // An empty list has no report.
    t->cbStatus->setCurrentIndex(3);
    // No account has this number among the cancelled ones, which empties the list and makes the
    // report refuse.
    t->cbCampo->setCurrentIndex(0);
    t->edFiltro->setText("999");
    t->btPesquisarClick();
    EXPECT_FALSE(t->btRelatorioClick());
    EXPECT_EQ(dialogs.LastMessage(), "Sem dados para exibir no relatório!");
    t->rbTodasDatas->setChecked(true);
    EXPECT_EQ(t->InfoFiltro(), "Situação: Canceladas | Período de Vencimento: TODOS");
}

}  // namespace
}  // namespace vantre::test
