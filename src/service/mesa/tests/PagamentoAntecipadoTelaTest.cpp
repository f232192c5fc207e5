// The advance-payment screens driven as an operator would, on the real database with scripted
// Dialogs: a payment in cash or cheque with its receipt in the report preview, the refusals of bad
// input with nothing written, a card payment through the simulated TEF manager (approved, refused,
// and approved but not writable: undone at the manager), the list with its totals and reversals.

#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <set>

#include "MesaTeste.h"
#include "base/FileUtils.h"
#include "base/Workstation.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/UTef.h"
#include "report/ReportScreens.h"
#include "service/mesa/uControleMesaPagamentoAntecipado.h"
#include "service/mesa/uControleMesaPagamentoAntecipadoNovo.h"
#include "shell/forms/Telas.h"
#include "shell/venda/uMovimentos.h"
#include "support/TelasGravadas.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "ui/Edits.h"
#include "ui/TouchKeyboard.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {


// Drives the payment screen and the list of payments over one sale on table 5 that owes 100.00.
// Novo builds the payment screen for that sale, and Cartao puts a simulated card manager behind
// it, which has to be done before a card action is triggered. What was written is read back from
// the payments, the shift's movements and the card transactions, and what was charged from the
// manager's own ledger, so the two sides can be compared. Answers to questions are queued before
// the click that asks them.
class PagamentoAntecipadoTela : public MesaTeste {
protected:
    // Must match the key of the cheque form that SetUp inserts.
    static constexpr int kCheque = 8;
    void SetUp() override {
        MesaTeste::SetUp();
        // Besides the cheque form, form 3 becomes one for the card machine, which the POS menu
        // items need, and user 2 gets the right to take advance payments.
        Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, b_pos, b_fiado, b_devolucao,"
            " tipo_integracao, cnpjcred, sit_001) values (8, 1, 'CHEQUE', 2, 'F', false, false, false, 2, null, 4);"
            "update formapgto set b_pos = true where for_001 = 3;"
            "update usuarios set b_permite_pag_antecipado_mesa_comanda = true where usu_001 = 2");
        // 4 x 20.00 + 3 x 6.00 + 2 x 1.00 = 100.00, the same figure Novo passes as the maximum.
        venda = Conta("M", 5, 8, {{kXBurguer, 4, 20.00}, {kRefri, 3, 6.00}, {kSuco, 2, 1.00}});  // 100.00
    }
    void TearDown() override {
        // DefinePagamentoCartao was given a bare pointer, so it is taken back before the module is
        // destroyed. The module then goes before the manager it talks to.
        DefinePagamentoCartao(nullptr);
        tef.reset();
        gp.reset();
        MesaTeste::TearDown();
    }
    std::unique_ptr<TfrmControleMesaPagamentoAntecipadoNovo> Novo(double maximo = 100.00) {
        // The sale is paid by user 2. The last argument switches the touch keyboard on, which is
        // off here.
        return std::make_unique<TfrmControleMesaPagamentoAntecipadoNovo>(nullptr, venda, 2, maximo, false);
    }
    // The card module on the simulated TEF Dial manager, with short waits.
    void Cartao() {
        gp = std::make_unique<GerenciadorTEFSimulado>(ConjuntoTEF::Dial);
        // The manager is started before the card module is created, so it is there to answer the
        // first request.
        gp->Iniciar();
        tef = std::make_unique<TFTef>();
        TDAZaTEFD& c = tef->DAZaTEFDNfce;
        c.SetEsperaSleep(10);
        c.SetEsperaSTS(1);
        c.SetAutoAtivarGP(false);
        c.EsperaMinimaMensagemFinal = 0;
        // Wraps the module's own pause, kept in d, to shorten it and to give a test a moment to
        // act while the module waits for the manager.
        c.Dormir = [this, d = c.Dormir](int ms) {
            if (ao_dormir) {
                // The hook is moved out and cleared before it runs, so it fires once, even if
                // something it does leads to another pause.
                auto f = std::move(ao_dormir);
                ao_dormir = nullptr;
                f();
            }
            // A pause of 500 ms becomes 10 and one of 4 ms stays 4, so the waiting loop still
            // yields but the test stays quick.
            d(ms < 10 ? ms : 10);
        };
        DefinePagamentoCartao(tef.get());
    }
    // Every row an advance payment writes.
    std::string Gravado() {
        // Gives payments/movements/card states. "0/0/" means nothing was written at all, and
        // "0/0/D" that a card transaction left a row in state D but no payment.
        return Texto("select concat((select count(*) from venda_pag_antecipado), '/', (select count(*) from caixaitem),"
                     " '/', (select coalesce(string_agg(situacao, '' order by id_transacao), '') from"
                     " venda_transacao_tef))");
    }
    // The manager's charges: approved and confirmed, neither undone nor cancelled.
    int CobrancasDePe() {
        int n = 0;
        // The first pass collects the charges that a cancellation still standing refers to; the
        // second counts confirmed charges outside that set. A cancellation that was itself undone
        // leaves its charge in force.
        std::set<std::string> canceladas;
        for (const auto& l : gp->Razao())
            if (l.Header == "CNC" && l.Estado != EstadoLancamentoTEF::Desfeita) canceladas.insert(l.NSUOriginal);
        for (const auto& l : gp->Razao())
            n += l.Header == "CRT" && l.Estado == EstadoLancamentoTEF::Confirmada && !canceladas.count(l.NSU);
        return n;
    }
    // Returns null when the menu has no action with that caption.
    static QAction* Item(QMenu* menu, const char* caption) {
        for (QAction* a : menu->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }

    int venda = 0;
    // Collects the report previews, so a test can read the receipt's lines or check that none was
    // opened.
    TelasGravadas previas;
    // Declared before tef, so that even without TearDown the module would be destroyed before its
    // manager.
    std::unique_ptr<GerenciadorTEFSimulado> gp;
    std::unique_ptr<TFTef> tef;
    // Runs once at the module's next pause; empty when a test has nothing to slip in.
    std::function<void()> ao_dormir;
};

TEST_F(PagamentoAntecipadoTela, AChequeIsSavedAtOnceWithTheTableAndNoteAndItsReceiptPreviewed) {
    // Fixes the opening time, which the receipt prints and which would otherwise not be known to
    // the test.
    Sql("update venda set dat_001_1 = '2026-12-15 20:05:00' where ven_001 = " + std::to_string(venda));
    auto t = Novo();
    EXPECT_EQ(t->windowTitle().toStdString(), "Controle de mesa - Pagamento antecipado");
    EXPECT_EQ(t->lbMesaComanda->text().toStdString(), "MESA 5");
    EXPECT_TRUE(t->btDinheiro->isEnabled());
    EXPECT_TRUE(t->btCheque->isEnabled());
    EXPECT_FALSE(t->btFiado->isEnabled());
    t->show();
    SalvaTela(*t, "pagamento_antecipado_novo.png");
    t->edValor->SetValue(30.00);
    t->edObservacao->setPlainText("JOAO");
    dialogs.Answer(DialogResult::Yes);  // "Deseja imprimir o recibo do pagamento?"
    t->btCheque->click();
    EXPECT_EQ(t->result(), QDialog::Accepted);
    // The movement's note is the table's caption and the typed note put together without a blank,
    // hence "MESA 5JOAO". The payment's own row keeps just "JOAO".
    EXPECT_EQ(Texto("select concat_ws('|', observacao, tipo_movimento, valor, id_formapgto, antecipado, classificacao)"
                    " from caixaitem"),
              "Pagamento antecipado MESA 5JOAO|E|30.00|8|t|V");
    // The last value, 1, is the number of the movement written with the payment; status 4 marks a
    // payment in force.
    EXPECT_EQ(Texto("select concat_ws('|', valor, id_formapgto, observacao, id_usuario, id_situacao, id_caixaitem)"
                    " from venda_pag_antecipado"),
              "30.00|8|JOAO|2|4|1");
    ASSERT_EQ(previas.Previas.size(), 1u);
    const auto l = previas.Linhas(0);
    for (const char* esperado : {"*** CUPOM PARA SIMPLES CONFERENCIA *** ", "*** NAO É DOCUMENTO FISCAL ***",
                                 "LANCHONETE TESTE", "Fone.: (11) 3333-4444", "MESA 5", "Cliente: CONSUMIDOR FINAL",
                                 "*** RECIBO DE PAGAMENTO ***", "CHEQUE", "R$: 30,00"})
        EXPECT_NE(std::find(l.begin(), l.end(), esperado), l.end()) << esperado;
    // The opening and the time of the receipt, as the pre-bill reads them.
    EXPECT_NE(std::find(l.begin(), l.end(), "Abertura: 15/12/2026 20:05:00"), l.end());
    // The closing time is the clock's, so just its form is checked: 12 characters of label and 19
    // of date and time.
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& t) {
                  return t.rfind("Fechamento: ", 0) == 0 && t.size() == 12 + 19;
              }),
              1);
    // One payment per screen.
    t->btDinheiroClick();
    EXPECT_EQ(Inteiro("select count(*) from venda_pag_antecipado"), 1);
}

TEST_F(PagamentoAntecipadoTela, DecliningTheReceiptStillSavesAndCloses) {
    auto t = Novo();
    t->edValor->setText("-12,50");  // a negative amount counts as positive
    dialogs.Answer(DialogResult::No);
    t->btDinheiroClick();
    EXPECT_EQ(t->result(), QDialog::Accepted);
    // The minus sign is dropped before the amount is judged: "-12,50" is stored as 12.50, in cash,
    // form 1.
    EXPECT_EQ(Texto("select concat_ws('|', valor, id_formapgto) from venda_pag_antecipado"), "12.50|1");
    EXPECT_TRUE(previas.Previas.empty());
}

TEST_F(PagamentoAntecipadoTela, TouchKeysTypeTheAmountAndAnotherFormIsPaidFromItsMenu) {
    // The last argument asks for the touch keyboard, which the test needs in order to type.
    TfrmControleMesaPagamentoAntecipadoNovo t(nullptr, venda, 2, 100.00, true);
    EXPECT_EQ(t.width(), 570);
    ASSERT_NE(t.teclado, nullptr);
    ASSERT_TRUE(ShowActive(t));
    t.edValor->setFocus();
    // The focus change has to be delivered before the keys are clicked, since the amount field has
    // to be their target.
    QApplication::processEvents();
    for (const char* k : {"1", "5", ",", "5", "0"}) t.teclado->KeyButton(k)->click();
    EXPECT_DOUBLE_EQ(t.Valor(), 15.50);
    // The minus key is ignored.
    QTest::keyClick(t.edValor, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(t.Valor(), 15.50);
    // Forms without a button of their own are reached through this menu; PIX is form 5 in the row
    // checked below.
    QAction* pix = Item(t.pmOutra, "PIX");
    ASSERT_NE(pix, nullptr);
    dialogs.Answer(DialogResult::No);
    pix->trigger();
    EXPECT_EQ(t.sFormaPgto, "PIX");
    EXPECT_EQ(Texto("select concat_ws('|', valor, id_formapgto) from venda_pag_antecipado"), "15.50|5");
}

TEST_F(PagamentoAntecipadoTela, BadInputIsRefusedWithItsMessageAndNothingWritten) {
    // Each case types an amount, triggers one way of paying and names the message expected.
    struct Caso {
        const char* nome;
        std::string valor;
        std::function<void(TfrmControleMesaPagamentoAntecipadoNovo&)> acao;
        std::string mensagem;
    };
    auto dinheiro = [](TfrmControleMesaPagamentoAntecipadoNovo& t) { t.btDinheiroClick(); };
    auto pos = [](TfrmControleMesaPagamentoAntecipadoNovo& t) { Item(t.pmCredito, "POS")->trigger(); };
    // The order of the checks shows in the cases. With an authorisation but no brand, 100,01 is
    // refused for its amount and 10,00 for the brand, so the amount is judged first. The limit is
    // 100.00, and 100,01 is the smallest amount above it.
    const std::vector<Caso> casos = {
        {"empty", "", dinheiro, kMsgValorInvalido},
        {"zero", "0,00", dinheiro, kMsgValorInvalido},
        {"one cent above what is owed", "100,01", dinheiro, kMsgValorSuperiorVenda},
        {"card machine without authorisation", "10,00", pos, "Informe a Autorização de Operação!"},
        {"card machine above what is owed", "100,01",
         [](TfrmControleMesaPagamentoAntecipadoNovo& t) {
             t.edAutorizacao->setText("123456");
             Item(t.pmCredito, "POS")->trigger();
         },
         kMsgValorSuperiorVenda},
        {"card machine, no brand chosen", "10,00",
         [](TfrmControleMesaPagamentoAntecipadoNovo& t) {
             t.edAutorizacao->setText("123456");
             Item(t.pmCredito, "POS")->trigger();
         },
         "Bandeira não definida."},
        {"card form without the acquirer", "10,00",
         [this](TfrmControleMesaPagamentoAntecipadoNovo& t) {
             // The acquirer's number is missing just while the action runs. It is put back because
             // the next case uses the same form and must get as far as the missing manager.
             Sql("update formapgto set cnpjcred = null where for_001 = 2");
             Item(t.pmCredito, "TEF")->trigger();
             Sql("update formapgto set cnpjcred = '12345678000195' where for_001 = 2");
         },
         "CNPJ Credenciadora Cartão não cadastrado.\rVerifique o cadastro da forma de pagamento!"},
        {"card without a manager", "10,00",
         [](TfrmControleMesaPagamentoAntecipadoNovo& t) { Item(t.pmCredito, "TEF")->trigger(); },
         "Pagamento com cartão (TEF) não disponível nesta estação!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case gets a new screen, so no authorisation or amount is carried over from the one
        // before.
        auto t = Novo();
        t->edValor->setText(QString::fromStdString(c.valor));
        dialogs.Clear();
        c.acao(*t);
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_NE(t->result(), QDialog::Accepted);
        // Not even a card transaction may have been opened, or its state would follow the last
        // slash.
        EXPECT_EQ(Gravado(), "0/0/");
    }
}

TEST_F(PagamentoAntecipadoTela, ACardPaymentThroughTheManagerIsChargedOnceAndKeptWithItsRow) {
    Cartao();
    auto t = Novo();
    t->edValor->SetValue(40.00);
    dialogs.Answer(DialogResult::No);
    Item(t->pmCredito, "TEF")->trigger();
    ASSERT_EQ(t->result(), QDialog::Accepted) << dialogs.LastMessage();
    EXPECT_TRUE(t->TransacaoComTef);
    // The authorisation comes from the manager and is not fixed here, so the query asks just
    // whether there is one.
    EXPECT_EQ(Texto("select concat_ws('|', valor, id_formapgto, autorizacao <> '', id_caixaitem) from"
                    " venda_pag_antecipado"),
              "40.00|2|t|1");
    // State C with the confirmation sent agrees with the single charge counted in the manager's
    // ledger below.
    EXPECT_EQ(Texto("select concat_ws('|', situacao, slot, cnf_enviado, valor) from venda_transacao_tef"), "C|0|t|40");
    // A result of 0 from rfind means the name begins with "CRÉDITO"; whatever follows is left
    // open.
    EXPECT_EQ(t->sFormaPgto.rfind("CRÉDITO", 0), 0u) << t->sFormaPgto;
    EXPECT_EQ(CobrancasDePe(), 1);
    std::string voucher;
    // The card voucher has to be left in Tef.txt in the program folder, and not be empty.
    ASSERT_TRUE(ReadWholeFile(ProgramFolder::File("Tef.txt"), voucher));
    EXPECT_FALSE(voucher.empty());
    // Paid through the integration: not reversed at the list.
    Supervisor("gerente", "g2");
    TfrmControleMesaPagamentoAntecipado lista(nullptr, venda);
    dialogs.Clear();
    lista.btExcluirClick(0);
    EXPECT_EQ(dialogs.LastMessage(), "Pagamento vinculado a TEF");
    // The charge would stand at the manager if the payment were reversed here alone, so the one
    // movement must still be the receipt.
    EXPECT_EQ(Inteiro("select count(*) from caixaitem"), 1);
}

TEST_F(PagamentoAntecipadoTela, ARefusedCardSavesNothing) {
    Cartao();
    // The manager now refuses the charge itself, so the flow ends before there is an approval to
    // undo.
    gp->SetRecusar(true);
    auto t = Novo();
    t->edValor->SetValue(40.00);
    Item(t->pmDebito, "TEF")->trigger();
    EXPECT_NE(t->result(), QDialog::Accepted);
    // Unlike an approved charge that is undone later, a refused one leaves no transaction row
    // either.
    EXPECT_EQ(Gravado(), "0/0/");
    EXPECT_EQ(CobrancasDePe(), 0);
}

TEST_F(PagamentoAntecipadoTela, AnApprovedCardWhoseWriteFailsIsUndoneAtTheManager) {
    Cartao();
    auto t = Novo();
    t->edValor->SetValue(40.00);
    // While the manager answers, another workstation closes the shift: the payment cannot be written.
    ao_dormir = [] {
        TConexao outra;
        ConectaTeste(outra);
        outra.Executa("update caixa set id_situacao = 1 where id_caixa = 1");
    };
    Item(t->pmCredito, "TEF")->trigger();
    EXPECT_NE(t->result(), QDialog::Accepted);
    const auto m = dialogs.Messages();
    // All messages are searched, not just the last, because undoing the charge may bring others
    // after this one.
    EXPECT_NE(std::find(m.begin(), m.end(), kMsgCaixaFechado), m.end());
    // No payment and no movement, but the transaction stays on record in state D, as undone.
    EXPECT_EQ(Gravado(), "0/0/D");
    EXPECT_EQ(CobrancasDePe(), 0);
    // Dropped before it was ever confirmed.
    ASSERT_EQ(gp->Razao().size(), 1u);
    EXPECT_EQ(gp->Razao()[0].Estado, EstadoLancamentoTEF::Desfeita);
    EXPECT_EQ(gp->Razao()[0].CNFs, 0);
}

TEST_F(PagamentoAntecipadoTela, TheListShowsPaymentsInForceTheirTotalsAndReversesOne) {
    // Refused supervisor: the screen is not created.
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    EXPECT_THROW(TfrmControleMesaPagamentoAntecipado(nullptr, venda), EAbort);

    Supervisor("gerente", "g2");
    TfrmControleMesaPagamentoAntecipado lista(nullptr, venda);
    EXPECT_EQ(lista.windowTitle().toStdString(), "Controle Mesa - Pagamento Antecipado");
    EXPECT_EQ(lista.lbMesaComanda->text().toStdString(), "MESA 5");
    EXPECT_EQ(lista.lbTotalAntecipado->text().toStdString(), "Total Antecipado: R$ 0,00");
    dialogs.Clear();
    // Called without a row on an empty list, it has to answer with a message and not reach for a
    // payment.
    lista.btExcluirClick();
    EXPECT_EQ(dialogs.LastMessage(), "Não existe pagamento a excluir!");

    // "Novo Pagamento" offers the whole total first, then what is still owed.
    std::vector<double> maximos;
    // Registers the scripted payment screen afresh for each call. The amount and form are captured
    // by value, while maximos is shared so that the limits of both calls are kept.
    auto paga = [&](double valor, int forma) {
        dialogs.OnModal("TfrmControleMesaPagamentoAntecipadoNovo", [&maximos, valor, forma](ModalScreen& s) {
            auto& n = TelaDe<TfrmControleMesaPagamentoAntecipadoNovo>(s);
            maximos.push_back(n.valor_maximo);
            n.edValor->SetValue(valor);
            n.edObservacao->setPlainText("ANTES");
            (forma == kDinheiro ? n.btDinheiro : n.btCheque)->click();
            return n.result();
        });
        dialogs.Answer(DialogResult::No);
        // The screen opens inside this click, so the handler and the answer to the receipt
        // question must already be in place.
        lista.btNovoPagamento->click();
    };
    paga(30.00, kDinheiro);
    paga(20.00, kCheque);
    // The first payment may take 100.00; after 30.00 was paid, the second may take 70.00.
    EXPECT_EQ(maximos, (std::vector<double>{100.00, 70.00}));
    EXPECT_EQ(lista.grdPagamentos->rowCount(), 2);
    EXPECT_EQ(lista.grdPagamentos->item(1, 1)->text().toStdString(), "CHEQUE");
    // The user shown is the supervisor who was confirmed when the list was opened.
    EXPECT_EQ(lista.grdPagamentos->item(1, 4)->text().toStdString(), "GERENTE");
    EXPECT_EQ(lista.lbValorVenda->text().toStdString(), "Valor Venda: R$ 100,00");
    // 30.00 + 20.00 = 50.00, while the value of the sale above it stays at 100.00.
    EXPECT_EQ(lista.lbTotalAntecipado->text().toStdString(), "Total Antecipado: R$ 50,00");
    lista.show();
    SalvaTela(lista, "pagamento_antecipado_lista.png");

    // Answered No: nothing; Yes: the reversal, and the payment leaves the list.
    dialogs.Answer(DialogResult::No);
    lista.btExcluirClick(0);
    EXPECT_EQ(lista.grdPagamentos->rowCount(), 2);
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    // Row 0 is the 30.00 in cash; 20.00 in cheque remains as the single row and as the total.
    lista.btExcluirClick(0);
    EXPECT_EQ(dialogs.Messages().front(), "Confirma a exclusão do pagamento de valor R$ 30,00?");
    EXPECT_EQ(lista.grdPagamentos->rowCount(), 1);
    EXPECT_EQ(lista.lbTotalAntecipado->text().toStdString(), "Total Antecipado: R$ 20,00");
    // The receipt is not removed: a movement of type S with the same amount and form balances it.
    // Here a blank stands between the table's caption and the note.
    EXPECT_EQ(Texto("select concat_ws('|', tipo_movimento, valor, id_formapgto, classificacao, antecipado, observacao)"
                    " from caixaitem where tipo_movimento = 'S'"),
              "S|30.00|1|E|t|Estorno do pagamento antecipado MESA 5 ANTES");
    // Ordering by the joined text puts the reversed payment, status 2, before the one in force,
    // status 4.
    EXPECT_EQ(Texto("select concat_ws('|', id_situacao, id_usuario) from venda_pag_antecipado order by 1 limit 1"),
              "2|2");
}

TEST_F(PagamentoAntecipadoTela, TheMapsActionOpensTheListThroughTheRegistry) {
    Supervisor("gerente", "g2");
    bool aberta = false;
    dialogs.OnModal("TfrmControleMesaPagamentoAntecipado", [&](ModalScreen& s) {
        auto& l = TelaDe<TfrmControleMesaPagamentoAntecipado>(s);
        // Compares the sale's number to show that the value given to CriaTela arrived in the
        // screen.
        aberta = l.id_venda == venda;
        return 0;
    });
    std::unique_ptr<QDialog> t = CriaTela("TfrmControleMesaPagamentoAntecipado", nullptr, {venda});
    ASSERT_TRUE(t);
    ExibeModal(*t, "TfrmControleMesaPagamentoAntecipado");
    // Starts false and is set in the handler alone, so it also proves that the screen was really
    // shown.
    EXPECT_TRUE(aberta);
}

}  // namespace
}  // namespace vantre::test
