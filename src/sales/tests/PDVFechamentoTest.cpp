// The closing screen: what it refuses to open, its totals with discount and surcharge, the payment
// slots with their authorisation boxes and focus rules, the receipt's payment list, the customer
// and CPF, the hooks the closing procedure uses; the fiscal document chooser.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QTest>

#include <memory>

#include "BalcaoTeste.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/TextUtils.h"
#include "sales/TelasSales.h"
#include "sales/uChamaFiscal.h"
#include "sales/uOpcoesTroco.h"
#include "sales/uPDVFechamento.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/venda/EmissaoFiscal.h"
#include "ui/Edits.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// An emission that issues every document.
class EmissaoCompleta : public EmissaoFiscal {
public:
    // Reports success with nothing sent. The count is set to zero so that a caller reading it
    // after the call gets a defined value and not whatever it held before.
    bool EnviaNFCeContingencia(const std::vector<NFCePendente>&, int& qtde_notas) override {
        qtde_notas = 0;
        return true;
    }
    // With every flag on, the emission holds no document back, so which buttons the fiscal chooser
    // offers depends on the workstation settings alone.
    DocumentosEmissao Documentos() const override { return {true, true, true, true}; }
};

// Fixture for the closing screen. Tests create sales in the database, open the screen on one of
// them and call its handlers directly, or send real key events where focus matters. Anything the
// screen reads while it is built (sale, settings, shift) has to be written before Abre.
class PDVFechamento : public BalcaoTeste {
protected:
    // The base goes first: it prepares what the tests share, and the sales screens are registered
    // on top of it.
    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
    }
    // The screen of the sale; nullptr when it refused (its message is in dialogs).
    std::unique_ptr<TfrmPDVFechamento> Abre(int id_venda) {
        // A refusal reaches the caller as EAbort thrown from the constructor, so no half-built
        // screen is left. Other exceptions are not caught here and fail the test.
        try {
            // There is no parent widget, so the returned pointer is the screen's sole owner and
            // replacing it destroys the old screen.
            return std::make_unique<TfrmPDVFechamento>(nullptr, id_venda, false, 0.0);
        } catch (const EAbort&) {
            return nullptr;
        }
    }
    // A sale of one line of `total` (product X-BURGUER, one unit).
    std::unique_ptr<TfrmPDVFechamento> AbreVendaDe(double total) { return Abre(NovaVenda({{kXBurguer, 1, total}})); }
    // Takes the text as the operator writes it, with a decimal comma ("7,5"). It does not leave
    // the box, so tests go on to call the calculation or the exit handler themselves.
    static void Digita(TMoneyEdit* e, const char* texto) { e->setText(QString::fromUtf8(texto)); }
    // The control with the focus; a form box whose list dropped down (it had no form) is named
    // with " (lista)", and its list closed again.
    static std::string Foco(TfrmPDVFechamento& t) {
        // Null when no widget of the application holds the focus, for instance when the window was
        // never shown or activated.
        QWidget* f = QApplication::focusWidget();
        if (!f) return "";
        for (QComboBox* cb : t.cbFormaPag) {
            // Read before hidePopup below, which would make it false every time.
            const bool lista = cb->view()->isVisible();
            // An open list is a window of its own, so the focus may be on the box, on a child of
            // the list's window or on that window itself. All three count as the box.
            if (f == cb || cb->view()->window()->isAncestorOf(f) || f == cb->view()->window()) {
                // Closed so that the next step of the test starts without a popup holding the
                // keyboard.
                cb->hidePopup();
                return cb->objectName().toStdString() + (lista ? " (lista)" : "");
            }
        }
        return f->objectName().toStdString();
    }
    // Selects the form in the slot's box as the operator would.
    static void EscolheForma(TfrmPDVFechamento& t, int slot, int for_001) {
        // Position in the slot's list is not the form's id: the box has a blank entry at index 0,
        // so the form at position i sits at index i + 1. With ids 1, 2, 3, 4, 5, 7, form 7 is at
        // position 5 and index 6. An id the slot does not offer leaves the selection as it was.
        const auto& formas = t.FormasSlot(slot);
        for (size_t i = 0; i < formas.size(); ++i)
            if (formas[i].id == for_001) t.cbFormaPag[size_t(slot - 1)]->setCurrentIndex(int(i) + 1);
    }
};

// The same open sale appears twice, without and with a shift, so the shift alone explains the
// first refusal. A sale whose lines are all cancelled and an id that does not exist get the same
// message.
TEST_F(PDVFechamento, RefusesWithoutAnOpenShiftOrAnActiveLineAndOpensAClosedSale) {
    const int cancelada = NovaVenda({{kXBurguer, 1, 20}});
    // Cancels the sale's one line and leaves the sale itself as it was, so the refusal comes from
    // having no active line.
    Sql("update vendaitem set sit_001 = 2 where ven_001 = " + std::to_string(cancelada));
    const int fechada = NovaVenda({{kRefri, 2, 6}}, 1);
    const int aberta = NovaVenda({{kXBurguer, 1, 20}});
    struct Caso {
        int id_venda;
        int caixa;
        const char* mensagem;  // nullptr: opens
    } casos[] = {
        {aberta, 0, "Não existe caixa aberto para o usuário ANA!"},
        {cancelada, 1, "Não é possível encerrar esta venda!"},
        {9999, 1, "Não é possível encerrar esta venda!"},
        {fechada, 1, nullptr},
        {aberta, 1, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id_venda);
        // Each case counts its own messages; without this the refusals before it would still be in
        // the list.
        dialogs.Clear();
        // The shift comes from the global project state, so it must be set before the screen is
        // built. Zero stands for no open shift.
        ProjetoAtual().iIDCaixa = c.caixa;
        auto t = Abre(c.id_venda);
        if (c.mensagem) {
            EXPECT_EQ(t, nullptr);
            // Stops the test here if nothing was shown, since the lines below read the first
            // message by index.
            ASSERT_EQ(dialogs.Messages().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Text, c.mensagem);
            EXPECT_EQ(dialogs.Shown()[0].Title, "Atenção");
        } else {
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(dialogs.Messages().empty());
        }
    }
}

// Two X-BURGUER at 20 and one soft drink at 6 make 46; the juice at 8.50 is cancelled before
// opening and would have made it 54.50. The first slot starts with cash for the whole amount, so a
// plain cash sale needs no typing.
TEST_F(PDVFechamento, OpensWithTheSaleTotalsAndTheSlotOneFormReadyToPay) {
    const int id = NovaVenda({{kXBurguer, 2, 20}, {kRefri, 1, 6}, {kSuco, 1, 8.5}});
    // Lines are numbered from 1 in the order given to NovaVenda, so 3 is the juice.
    Sql("update vendaitem set sit_001 = 2 where ite_001 = 3 and ven_001 = " + std::to_string(id));
    Sql("update venda set id_vendedor = 3, cli_001 = 2, cpf_cliente = '52998224725' where ven_001 = " +
        std::to_string(id));
    auto t = Abre(id);
    ASSERT_NE(t, nullptr);
    // A reference into the screen's own data, not a copy. It must not be read once t is given
    // another screen further down.
    const DadosFechamento& d = t->Dados();
    EXPECT_DOUBLE_EQ(d.total_itens, 46);  // the cancelled line is not counted
    EXPECT_DOUBLE_EQ(d.valor_total_venda, 46);
    EXPECT_DOUBLE_EQ(d.pagamentos[0].valor, 46);
    EXPECT_EQ(d.pagamentos[0].id_formapgto, kDinheiro);
    EXPECT_EQ(d.nome_cliente, "MARIA DA SILVA");
    EXPECT_EQ(t->edCPF->text(), "52998224725");
    EXPECT_EQ(t->cdsVenda.FieldByName("nome_vendedor").AsString(), "VITOR");
    // Counts active lines, not units: the two remaining lines hold three units, and the sale has
    // three lines with the cancelled one.
    EXPECT_EQ(t->cdsVenda.FieldByName("nro_itens").AsInteger(), 2);
    EXPECT_EQ(t->cdsVenda.FieldByName("id_caixa").AsInteger(), 1);
    EXPECT_TRUE(t->cdsParcelasPagamentos.IsEmpty());
    // The slots offer the company's active forms that are not the credit of a return, by id.
    Sql("insert into empresas (emp_001, emp_002) values (2, 'OUTRA');"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, sit_001) values (8, 1, 'VALE INATIVO', 6, 2),"
        " (9, 2, 'DINHEIRO OUTRA', 1, 4)");
    // The lists are filled when the screen opens, so it is opened again to see the forms just
    // inserted.
    t = Abre(id);
    for (int slot = 1; slot <= 3; ++slot) {
        std::vector<int> ids;
        for (const auto& f : t->FormasSlot(slot)) ids.push_back(f.id);
        // Form 8 is missing although it belongs to this company, and form 9 because it belongs to
        // company 2. The three slots share the same list.
        EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 7})) << slot;
        // Six forms plus the blank entry that means no form in the slot.
        EXPECT_EQ(t->cbFormaPag[size_t(slot - 1)]->count(), 7);
    }
}

TEST_F(PDVFechamento, DiscountAndSurchargeFromTheSelectorRoundHalfToEven) {
    struct Caso {
        double itens;
        TipoDescontoAcrescimo tipo;
        const char* valor;
        double desconto, acrescimo, total;
    } casos[] = {
        {33.33, TipoDescontoAcrescimo::DescontoPercentual, "10", 3.33, 0, 30.00},
        {12.50, TipoDescontoAcrescimo::DescontoPercentual, "1", 0.12, 0, 12.38},  // 0.125: half to even
        {12.70, TipoDescontoAcrescimo::DescontoPercentual, "5", 0.64, 0, 12.06},  // 0.635
        {40.00, TipoDescontoAcrescimo::DescontoReais, "7,5", 7.50, 0, 32.50},
        {33.33, TipoDescontoAcrescimo::AcrescimoPercentual, "10", 0, 3.33, 36.66},
        {40.00, TipoDescontoAcrescimo::AcrescimoReais, "2,25", 0, 2.25, 42.25},
        // Never below zero: a discount above the items, a negative surcharge (a discount in disguise).
        {40.00, TipoDescontoAcrescimo::DescontoPercentual, "150", 40.00, 0, 0},
        {40.00, TipoDescontoAcrescimo::DescontoReais, "50", 40.00, 0, 0},
        {40.00, TipoDescontoAcrescimo::AcrescimoReais, "-5", 0, 0, 40.00},
        {40.00, TipoDescontoAcrescimo::DescontoReais, "-5", 0, 0, 40.00},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.itens);
        SCOPED_TRACE(c.valor);
        auto t = AbreVendaDe(c.itens);
        ASSERT_NE(t, nullptr);
        // The enum values double as the indexes of the selector's entries, so reordering either
        // one alone would pick the wrong kind.
        t->cbDescontoAcrescimo->setCurrentIndex(int(c.tipo));
        Digita(t->edDescontoAcrescimo, c.valor);
        t->CalculaValorPago();
        const DadosFechamento& d = t->Dados();
        EXPECT_DOUBLE_EQ(d.desconto, c.desconto);
        EXPECT_DOUBLE_EQ(d.acrescimo, c.acrescimo);
        EXPECT_DOUBLE_EQ(d.valor_total_venda, c.total);
        // The total is kept in the screen's data, in the sale's dataset and on the label; a change
        // to the calculation has to keep the three in step.
        EXPECT_DOUBLE_EQ(t->cdsVenda.FieldByName("valor_total_venda").AsFloat(), c.total);
        EXPECT_EQ(t->lblValorTotal->text().toStdString(), FormatFloat("#,##0.00", c.total));
    }
}

// The sale stores discount and surcharge as amounts, so a stored value comes back in the R$ mode
// of the selector. With both stored, 40.00 gives 37.00 and not 41.50: the surcharge is ignored.
// With neither, the selector rests on the percentage discount at zero.
TEST_F(PDVFechamento, ASaleWithADiscountOrASurchargeOpensShowingIt) {
    struct Caso {
        double desconto, acrescimo;
        const char* selector;
        const char* caixa;
        double total;
    } casos[] = {
        {0, 4.5, "Acréscimo - R$", "4,50", 44.50},
        {3, 0, "Desconto - R$", "3,00", 37.00},
        {3, 4.5, "Desconto - R$", "3,00", 37.00},  // a discount wins
        {0, 0, "Desconto - %", "0,00", 40.00},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.selector);
        const int id = NovaVenda({{kXBurguer, 2, 20}});
        // Passed as parameters, so the decimal values never depend on how a number is turned into
        // SQL text.
        ExecutaSQLParametros("update venda set ven_007 = :d, ven_008 = :a where ven_001 = :id",
                             VariantArray{c.desconto, c.acrescimo, id});
        auto t = Abre(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cbDescontoAcrescimo->currentText().toStdString(), c.selector);
        EXPECT_EQ(t->edDescontoAcrescimo->text().toStdString(), c.caixa);
        // Recalculates from what opening put into the selector and the box, which shows that the
        // displayed text is enough to reach the same total.
        t->CalculaValorPago();
        EXPECT_DOUBLE_EQ(t->Dados().valor_total_venda, c.total);
    }
}

// Each slot is settled by its exit handler, which adds up the amounts and works out remainder or
// change. A sale of 42.10 paid with 50.00 gives 7.90 of change; with 30.00 it leaves 12.10 and
// opens slot 2.
TEST_F(PDVFechamento, AmountsPaidGiveRemainderOrChangeAndOpenTheNextSlots) {
    auto t = AbreVendaDe(42.10);
    ASSERT_NE(t, nullptr);
    const DadosFechamento& d = t->Dados();
    // Slots are numbered from 1 in the handlers, while the arrays of boxes start at 0.
    auto slotAberto = [&](int s) { return t->edValorPag[size_t(s - 1)]->isEnabled(); };
    EXPECT_FALSE(slotAberto(2));
    EXPECT_FALSE(slotAberto(3));

    Digita(t->edValorPag[0], "50,00");
    t->ValorPagamentoExit(1);
    EXPECT_DOUBLE_EQ(d.total_pago, 50);
    EXPECT_DOUBLE_EQ(d.valor_restante, 0);
    EXPECT_DOUBLE_EQ(d.valor_troco, 7.90);
    EXPECT_EQ(t->lblTroco->text(), "7,90");
    // Nothing remains to be paid, so there is no reason to open another slot.
    EXPECT_FALSE(slotAberto(2));

    // Part in cash, the rest on the card in slot 2: the slot takes what remains when entered.
    Digita(t->edValorPag[0], "30,00");
    t->ValorPagamentoExit(1);
    EXPECT_DOUBLE_EQ(d.valor_restante, 12.10);
    EXPECT_DOUBLE_EQ(d.valor_troco, 0);
    EXPECT_TRUE(slotAberto(2));
    // Slots open one at a time: slot 3 waits until slot 2 has an amount and something still
    // remains.
    EXPECT_FALSE(slotAberto(3));
    EscolheForma(*t, 2, kPix);
    // Entering an empty amount box proposes the remainder, here 42.10 - 30.00 = 12.10.
    t->ValorPagamentoEnter(2);
    EXPECT_EQ(t->edValorPag[1]->text(), "12,10");
    Digita(t->edValorPag[1], "10,00");
    t->ValorPagamentoExit(2);
    // 42.10 - 30.00 - 10.00 = 2.10, still above zero, so the third slot opens.
    EXPECT_DOUBLE_EQ(d.valor_restante, 2.10);
    EXPECT_TRUE(slotAberto(3));
    // An amount box already holding an amount keeps it when entered.
    t->ValorPagamentoEnter(2);
    EXPECT_EQ(t->edValorPag[1]->text(), "10,00");
    // A negative amount counts as nothing paid.
    Digita(t->edValorPag[1], "-10,00");
    // If the minus were taken as it stands, the remainder would grow to 22.10. The amount becomes
    // zero instead, and the box is rewritten to show it.
    t->ValorPagamentoExit(2);
    EXPECT_DOUBLE_EQ(d.pagamentos[1].valor, 0);
    EXPECT_DOUBLE_EQ(d.valor_restante, 12.10);
    EXPECT_EQ(t->edValorPag[1]->text(), "0,00");
    // Puts a real amount back, so that the next step has something to drop.
    Digita(t->edValorPag[1], "10,00");
    t->ValorPagamentoExit(2);
    // Leaving a slot's form box without a form drops its amount.
    t->cbFormaPag[1]->setCurrentIndex(0);
    // Index 0 is the blank entry; the exit handler then clears both the amount and the form id,
    // and 12.10 is owed again.
    t->FormaPagamentoExit(2);
    EXPECT_DOUBLE_EQ(d.pagamentos[1].valor, 0);
    EXPECT_EQ(d.pagamentos[1].id_formapgto, 0);
    EXPECT_DOUBLE_EQ(d.valor_restante, 12.10);
}

// A card with an authorisation box takes the focus there first, even when part of the sale is
// still unpaid. Otherwise the focus goes to the next slot's form, with its list already open, or
// to the confirm button once nothing remains.
TEST_F(PDVFechamento, FocusFollowsWhatRemainsAndTheAuthorisationBox) {
    auto t = AbreVendaDe(40);
    ASSERT_NE(t, nullptr);
    t->show();
    // Qt reports a focus widget only for an active window, so without showing and activating the
    // screen Foco would return an empty name.
    QApplication::setActiveWindow(t.get());
    struct Caso {
        int forma1;
        const char* valor1;
        const char* foco;
    } casos[] = {
        {kDinheiro, "40,00", "btConfirma"},
        {kDinheiro, "25,00", "cbFormaPag2 (lista)"},
        {kCartaoPos, "40,00", "edAutorizacao1"},
        {kCartaoPos, "25,00", "edAutorizacao1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor1);
        EscolheForma(*t, 1, c.forma1);
        // Starts each case from the amount box, since the previous case left the focus elsewhere
        // on the same screen.
        t->edValorPag[0]->setFocus();
        Digita(t->edValorPag[0], c.valor1);
        t->ValorPagamentoExit(1);
        EXPECT_EQ(Foco(*t), c.foco);
    }
    // Slot 3 with nothing left goes to "Confirma", with something left back to slot 1's form.
    EscolheForma(*t, 1, kDinheiro);
    // 20 + 10 leaves 10 for slot 3. Paying 5 there leaves 5 with no fourth slot to go to, so the
    // focus returns to the first form, this time without opening its list; paying 10 completes the
    // 40.
    Digita(t->edValorPag[0], "20,00");
    t->ValorPagamentoExit(1);
    EscolheForma(*t, 2, kPix);
    Digita(t->edValorPag[1], "10,00");
    t->ValorPagamentoExit(2);
    EXPECT_EQ(Foco(*t), "cbFormaPag3 (lista)");
    EscolheForma(*t, 3, kPix);
    Digita(t->edValorPag[2], "5,00");
    t->ValorPagamentoExit(3);
    EXPECT_EQ(Foco(*t), "cbFormaPag1");
    Digita(t->edValorPag[2], "10,00");
    t->ValorPagamentoExit(3);
    EXPECT_EQ(Foco(*t), "btConfirma");
    t->hide();
}

// The box follows the chosen form in each of the three slots, and the order of the cases makes it
// appear and disappear again. Form 8 is a card too, but its integration settings keep the box
// hidden.
TEST_F(PDVFechamento, TheAuthorisationBoxShowsForIntegratedCardsOnly) {
    // Inserted before the screen opens, because the slots read their forms at that moment.
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, tipo_integracao, sit_001) values"
        " (8, 1, 'CARTAO MAQUININHA', 4, 'F', 2, 4)");
    auto t = AbreVendaDe(20);
    ASSERT_NE(t, nullptr);
    const std::pair<int, bool> casos[] = {{kDinheiro, false}, {kCartaoTef, true}, {kCartaoPos, true},
                                          {kPix, false},      {kDebitoTef, true}, {8, false}};
    for (int slot = 1; slot <= 3; ++slot)
        for (auto [forma, visivel] : casos) {
            SCOPED_TRACE(forma);
            EscolheForma(*t, slot, forma);
            // Selecting in the box is enough to record the form; the exit handler is not called
            // here.
            EXPECT_EQ(t->Dados().pagamentos[size_t(slot - 1)].id_formapgto, forma);
            // The window is never shown, so isVisible would be false for all its children.
            // isHidden tells whether the box itself was hidden.
            EXPECT_EQ(!t->edAutorizacao[size_t(slot - 1)]->isHidden(), visivel);
            EXPECT_EQ(!t->lblAutorizacao[size_t(slot - 1)]->isHidden(), visivel);
        }
    EXPECT_EQ(t->lblAutorizacao[1]->text(), QString::fromUtf8("Aut. Operação 2"));
    EXPECT_EQ(t->edAutorizacao[0]->maxLength(), 20);
    // The text reaches the payment data without leaving the box. Slot 1 holds form 8 at this
    // point, so it is taken even while the box is hidden.
    t->edAutorizacao[0]->setText("123456");
    EXPECT_EQ(t->Dados().pagamentos[0].autorizacao, "123456");
}

// Two entries merge when both are the same form marked as cash: 10 + 2.50 become one line of
// 12.50. An advance payment keeps its own line even in the same form, and so does each card
// payment, whose authorisation number would otherwise be lost.
TEST_F(PDVFechamento, ThePaymentListRefusesEmptyAmountsAndMergesCashPaidTwice) {
    auto t = AbreVendaDe(20);
    ASSERT_NE(t, nullptr);
    auto& p = t->cdsParcelasPagamentos;
    // The three flags at the end are cash, advance payment and credit sale, in that order. Zero
    // and negative amounts each give a message and add no line.
    t->insereParcela(kDinheiro, "DINHEIRO", 0, "", true, false, false);
    t->insereParcela(kPix, "PIX", -1, "", false, false, false);
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Valor inválido!", "Valor inválido!"}));
    EXPECT_TRUE(p.IsEmpty());

    t->insereParcela(kDinheiro, "DINHEIRO", 5, "", false, true, false);   // an advance payment in cash
    t->insereParcela(kDinheiro, "DINHEIRO", 10, "", true, false, false);  // not merged into the advance
    t->insereParcela(kDinheiro, "DINHEIRO", 2.5, "", true, false, false); // merged into the cash line
    t->insereParcela(kCartaoPos, "CARTAO POS", 7, "998877", false, false, false);
    t->insereParcela(kCartaoPos, "CARTAO POS", 3, "998878", false, false, false);  // not cash: its own line
    t->insereParcela(kFiado, "FIADO", 4, "", false, false, true);
    std::vector<std::string> linhas;
    // Writes each line as one string, with a letter or a dash per flag, so that order, amounts and
    // flags are compared at once. An empty authorisation leaves two spaces in a row, as the
    // expected texts show.
    for (p.First(); !p.Eof(); p.Next())
        linhas.push_back(p.FieldByName("desc_formapag").AsString() + " " +
                         FormatFloat("0.00", p.FieldByName("valor").AsFloat()) + " " +
                         p.FieldByName("nro_autorizacao").AsString() + " " +
                         (p.FieldByName("dinheiro").AsBoolean() ? "D" : "-") +
                         (p.FieldByName("antecipado").AsBoolean() ? "A" : "-") +
                         (p.FieldByName("fiado").AsBoolean() ? "F" : "-"));
    EXPECT_EQ(linhas, (std::vector<std::string>{"DINHEIRO 5,00  -A-", "DINHEIRO 12,50  D--",
                                                "CARTAO POS 7,00 998877 ---", "CARTAO POS 3,00 998878 ---",
                                                "FIADO 4,00  --F"}));
}

// The customer is held twice, in the screen's data and in the sale's dataset, and each change must
// reach both. Checking the CPF or CNPJ only warns: an invalid number is still recorded.
TEST_F(PDVFechamento, CustomerChangedThroughTheSearchOrRemovedAndTheCpfChecked) {
    auto t = AbreVendaDe(20);
    ASSERT_NE(t, nullptr);
    std::string filtro;
    // Answers the search as if a customer had been picked: the id in valor_retorno, with Tag and
    // result both 1. The filter is copied out because the search screen is gone once the call
    // returns.
    dialogs.OnModal("TfrmBuscaRegistro", [&filtro](ModalScreen& s) {
        auto& b = TelaDe<TfrmBuscaRegistro>(s);
        filtro = b.filtro;
        b.valor_retorno = 2;
        b.Tag = 1;
        return 1;
    });
    t->btClienteClick();  // no customer yet: the search opens at once
    EXPECT_EQ(filtro, " sit_001=4 and emp_001=1");
    EXPECT_EQ(t->Dados().cli_001, 2);
    EXPECT_EQ(t->lblNomeCliente->text(), "MARIA DA SILVA");
    EXPECT_EQ(t->cdsVenda.FieldByName("cli_001").AsInteger(), 2);
    // Replaces the answer given above for the same screen; result 2 is a cancelled search.
    dialogs.OnModal("TfrmBuscaRegistro", [](ModalScreen&) { return 2; });  // cancelled: unchanged
    t->Alterar1Click();
    EXPECT_EQ(t->Dados().cli_001, 2);
    t->Remover1Click();
    EXPECT_EQ(t->Dados().cli_001, 0);
    EXPECT_EQ(t->lblNomeCliente->text(), "");
    // No customer is zero in the screen's data but NULL in the dataset.
    EXPECT_TRUE(t->cdsVenda.FieldByName("cli_001").IsNull());

    // The recorded number loses its punctuation and has its letters in upper case, while the box
    // keeps what was typed. Eleven zeros satisfy the check digit arithmetic, so refusing them
    // takes a rule of its own; letters are accepted in a CNPJ.
    const struct {
        const char* cpf;
        bool valido;
        const char* gravado;
    } cpfs[] = {{"529.982.247-25", true, "52998224725"},           {"52998224725", true, "52998224725"},
                {"12.345.678/0001-95", true, "12345678000195"},    {"52998224724", false, "52998224724"},
                {"00000000000", false, "00000000000"},             {"123", false, "123"},
                {"12.ABC.345/01DE-35", true, "12ABC34501DE35"},    {"12abc34501de35", true, "12ABC34501DE35"},
                {"12ABC34501DE36", false, "12ABC34501DE36"}};
    for (auto [cpf, valido, gravado] : cpfs) {
        SCOPED_TRACE(cpf);
        dialogs.Clear();
        t->edCPF->setText(cpf);
        t->edCPFExit();
        EXPECT_EQ(dialogs.Messages(), valido ? std::vector<std::string>{} : std::vector<std::string>{"CPF/CNPJ inválido"});
        EXPECT_EQ(t->edCPF->text().toStdString(), cpf);  // kept either way
        EXPECT_EQ(t->Dados().cpf_cliente, gravado);
    }
}

// The closing may replace the operator's discount with the interest of a credit sale and must be
// able to undo it. On 100.00 the total goes from 90.00 with 10 % off to 105.00 with 5.00 of
// interest, and back to 90.00.
TEST_F(PDVFechamento, ACreditSaleInterestTakesTheSelectorAndGivesItBack) {
    auto t = AbreVendaDe(100);
    ASSERT_NE(t, nullptr);
    t->cbDescontoAcrescimo->setCurrentIndex(int(TipoDescontoAcrescimo::DescontoPercentual));
    Digita(t->edDescontoAcrescimo, "10");
    t->CalculaValorPago();
    ASSERT_DOUBLE_EQ(t->Dados().valor_total_venda, 90);
    // What the closing does for a credit sale's interest with the discount dropped.
    DadosFechamento& d = t->Dados();
    // Stops the calculation while the values and the selector are changed. Otherwise a
    // recalculation halfway could overwrite the amounts set here with those still in the box.
    t->PermiteCalculo(false);
    d.desconto = 0;
    d.acrescimo = 5;
    // Moves the selector to the R$ surcharge and fills the box from the amount just set, so that
    // the calculation below reads the same 5.00 back.
    t->SelecionaAcrescimoReais();
    t->PermiteCalculo(true);
    t->CalculaValorPago();
    EXPECT_EQ(t->cbDescontoAcrescimo->currentText().toStdString(), "Acréscimo - R$");
    EXPECT_EQ(t->edDescontoAcrescimo->text(), "5,00");
    EXPECT_DOUBLE_EQ(d.valor_total_venda, 105);
    // The instalments dialog cancelled: back to the 10 % discount.
    t->RestauraDescontoAcrescimo();
    t->CalculaValorPago();
    EXPECT_EQ(t->cbDescontoAcrescimo->currentText().toStdString(), "Desconto - %");
    // The percentage is applied to the items again: 10 % of 100.00, with no trace of the interest.
    EXPECT_DOUBLE_EQ(d.desconto, 10);
    EXPECT_DOUBLE_EQ(d.acrescimo, 0);
    EXPECT_DOUBLE_EQ(d.valor_total_venda, 90);
    // While the calculation is stopped the selector changes nothing.
    t->PermiteCalculo(false);
    t->cbDescontoAcrescimo->setCurrentIndex(int(TipoDescontoAcrescimo::AcrescimoReais));
    // With the box still at 10, a surcharge in R$ would give 110.00; even an explicit call leaves
    // the total alone while stopped.
    t->CalculaValorPago();
    EXPECT_DOUBLE_EQ(d.valor_total_venda, 90);
}

// The keys are switched on for all the sales, so a false in the table shows that the option does
// not apply to that kind of sale. The checks after the message hold for every kind.
TEST_F(PDVFechamento, OptionsComeFromTheWorkstationByKindOfSaleAndTheCompany) {
    const std::string cfg = ArquivoConfiguracao();
    for (const char* k : {"CKPERMITEDESCONTOFECHAMENTOBALCAO", "CKUTILIZAPAINELSENHABALCAO", "CKEMITEFISCALBALCAO",
                          "CKIMPRIMIRDUASVIASCUPOMBALCAO", "PRE_FECHAMENTOPDVCKIMPCUPOM", "CKUTILIZAGAVETA"})
        GravaLogicoXML(k, true, cfg);
    GravaTextoXML("EDMENSAGEMTXSERVICOBALCAO", "OBRIGADO", cfg);
    GravaTextoXML("EDMENSAGEMTXSERVICOPDV", "VOLTE SEMPRE", cfg);
    Sql("update empresas set b_permite_troco_todas_formas = true where emp_001 = 1");
    // NovaVenda makes a counter sale unless told otherwise; the other two are turned into a
    // checkout sale and a table sale through ven_024.
    const int balcao = NovaVenda({{kXBurguer, 1, 20}});
    const int pdv = NovaVenda({{kXBurguer, 1, 20}});
    const int mesa = NovaVenda({{kXBurguer, 1, 20}});
    Sql("update venda set ven_024 = 'P' where ven_001 = " + std::to_string(pdv));
    Sql("update venda set ven_024 = 'M' where ven_001 = " + std::to_string(mesa));
    struct Caso {
        int id;
        bool desconto, painel, fiscal, duas_vias;
        const char* mensagem;
    } casos[] = {
        {balcao, true, true, true, true, "OBRIGADO"},
        {pdv, false, false, true, false, "VOLTE SEMPRE"},
        {mesa, false, false, false, false, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        auto t = Abre(c.id);
        ASSERT_NE(t, nullptr);
        const DadosFechamento& d = t->Dados();
        EXPECT_EQ(d.permite_desconto, c.desconto);
        EXPECT_EQ(d.utiliza_painel_senha, c.painel);
        EXPECT_EQ(d.emite_fiscal, c.fiscal);
        EXPECT_EQ(d.imprime_duas_vias_cupom, c.duas_vias);
        EXPECT_EQ(t->mensagem_txservico, c.mensagem);
        EXPECT_TRUE(d.imprimir_cupom);
        EXPECT_TRUE(t->ckImprimirCupom->isChecked());
        EXPECT_TRUE(d.utiliza_gaveta);
        EXPECT_TRUE(d.b_permite_troco_todas_formas);
        // This option was not switched on above, unlike the one for change in all forms.
        EXPECT_FALSE(d.b_utiliza_controle_cliente);
        EXPECT_TRUE(t->impressora_modo_pos);
        EXPECT_EQ(t->impressora_caixa, "CAIXA01");
        // The options handed on from the screen must carry the same message as the screen.
        EXPECT_EQ(t->Opcoes().mensagem_txservico, c.mensagem);
    }
}

// Uses real keys and focus events, where other tests call the handlers directly, so it also covers
// the wiring between the boxes and those handlers.
TEST_F(PDVFechamento, EnterInAnAmountBoxMovesOnByTheSlotRules) {
    auto t = AbreVendaDe(40);
    ASSERT_NE(t, nullptr);
    t->show();
    QApplication::setActiveWindow(t.get());
    t->edValorPag[0]->setFocus();
    // Selected so that the typed 15 replaces the amount proposed on opening instead of being added
    // to it.
    t->edValorPag[0]->selectAll();
    QTest::keyClicks(t->edValorPag[0], "15");
    QTest::keyClick(t->edValorPag[0], Qt::Key_Return);
    EXPECT_DOUBLE_EQ(t->Dados().valor_restante, 25);
    EXPECT_EQ(Foco(*t), "cbFormaPag2 (lista)");
    EscolheForma(*t, 2, kPix);
    // The focus event runs the entry handler, which fills in the 25.00 left of 40.00 after 15.00.
    t->edValorPag[1]->setFocus();  // takes what remains
    EXPECT_EQ(t->edValorPag[1]->text(), "25,00");
    QTest::keyClick(t->edValorPag[1], Qt::Key_Return);
    EXPECT_DOUBLE_EQ(t->Dados().valor_restante, 0);
    EXPECT_EQ(Foco(*t), "btConfirma");
    t->hide();
}

TEST_F(PDVFechamento, CtrlGOpensTheDrawerOnlyWhenTheWorkstationUsesOne) {
    const std::string cfg = ArquivoConfiguracao();
    GravaNumeroXML("CBMODELOIMPGAVETA", int(ppEscPosEpson), cfg);
    // A separate printer object of the same model supplies the expected drawer command, so the
    // test holds no printer bytes of its own.
    TDAZaPosPrinter referencia;
    referencia.SetModelo(ppEscPosEpson);
    const std::string comando = referencia.PosPrinter().ComandoGaveta(1);
    for (bool usa : {false, true}) {
        SCOPED_TRACE(usa);
        // The port is a plain file, a different one in each pass, so that its existence can only
        // come from the pass being checked.
        const std::string porta = pasta.File(usa ? "gaveta1.prn" : "gaveta0.prn");
        GravaTextoXML("CBPORTAIMPGAVETA", porta, cfg);
        GravaLogicoXML("CKUTILIZAGAVETA", usa, cfg);
        auto t = AbreVendaDe(20);
        ASSERT_NE(t, nullptr);
        t->show();
        QTest::keyClick(t.get(), Qt::Key_G, Qt::ControlModifier);
        // The shared printer outlives the screen. It is deactivated before the file is looked at
        // and before the next pass changes its port.
        if (DAZaPosPrinter1().Ativo()) DAZaPosPrinter1().Desativar();
        // Without a drawer nothing may even open the port, so the file must not exist.
        EXPECT_EQ(std::filesystem::exists(porta), usa);
        if (usa) { EXPECT_NE(pasta.Read("gaveta1.prn").find(comando), std::string::npos); }
        EXPECT_TRUE(dialogs.Messages().empty());
        t->hide();
    }
}

TEST_F(PDVFechamento, EscAndCancelarCloseWithoutClosingTheSale) {
    auto t = AbreVendaDe(20);
    ASSERT_NE(t, nullptr);
    // A value that neither outcome uses, so that the zero found later proves the closing reset it.
    t->Tag = 5;
    t->show();
    QTest::keyClick(t.get(), Qt::Key_Escape);
    EXPECT_EQ(t->Tag, 0);
    EXPECT_FALSE(t->isVisible());
    t->Tag = 5;
    t->show();
    t->btCancelar->click();
    EXPECT_EQ(t->Tag, 0);
    EXPECT_FALSE(t->isVisible());
    // The test creates a single sale, so the query needs no filter; zero means it is still open.
    EXPECT_EQ(Inteiro("select sit_001 from venda"), 0);
}

// Whatever the chooser returns decides both the result of ChamaFiscal and the document name it
// hands back.
TEST_F(PDVFechamento, TheClosingAsksTheFiscalChooserModally) {
    auto t = AbreVendaDe(20);
    ASSERT_NE(t, nullptr);
    // Without this setting the NFC-e button would be hidden and its digit would do nothing.
    GravaLogicoXML("CKUTILIZANFE", true, ArquivoConfiguracao());
    EmissaoCompleta emissao;
    DefineEmissaoFiscal(&emissao);
    // Clears the global pointer on every way out of the test. Declared after the emission, it is
    // destroyed first, so the pointer never refers to a dead object.
    struct Restaura {
        ~Restaura() { DefineEmissaoFiscal(nullptr); }
    } restaura;
    dialogs.OnModal("TfrmChamaFiscal", [](ModalScreen& s) {
        auto& m = TelaDe<TfrmChamaFiscal>(s);
        QTest::keyClick(&m, Qt::Key_4);
        return m.result();
    });
    std::string forma;
    EXPECT_TRUE(t->ChamaFiscal(forma));
    EXPECT_EQ(forma, "NFCE");
    dialogs.OnModal("TfrmChamaFiscal", [](ModalScreen& s) {
        auto& m = TelaDe<TfrmChamaFiscal>(s);
        QTest::keyClick(&m, Qt::Key_Escape);
        return m.result();
    });
    // Emptied first, so that the check below shows a cancelled chooser writes no document name.
    forma.clear();
    EXPECT_FALSE(t->ChamaFiscal(forma));
    EXPECT_EQ(forma, "");
}

// ---- The fiscal document chooser ----

class ChamaFiscal : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        // Set after the base and before any chooser is built, since the chooser decides its
        // buttons in its constructor.
        DefineEmissaoFiscal(&emissao);
    }
    void TearDown() override {
        // The reverse of SetUp: the pointer is withdrawn while the emission is still alive.
        DefineEmissaoFiscal(nullptr);
        BalcaoTeste::TearDown();
    }
    // A member, so that it lives as long as the global pointer set in SetUp refers to it.
    EmissaoCompleta emissao;
};

// Both settings are on, so it is the lack of an emission that hides the three fiscal buttons. The
// printer needs none and stays.
TEST_F(ChamaFiscal, DocumentsTheEmissionCannotIssueAreNotOffered) {
    DefineEmissaoFiscal(nullptr);
    GravaLogicoXML("CKUTILIZASAT", true, ArquivoConfiguracao());
    GravaLogicoXML("CKUTILIZANFE", true, ArquivoConfiguracao());
    TfrmChamaFiscal m;
    EXPECT_FALSE(m.btImpressora->isHidden());
    EXPECT_TRUE(m.btSat->isHidden());
    EXPECT_TRUE(m.btNFCe->isHidden());
    EXPECT_TRUE(m.btNFe->isHidden());
}

TEST_F(ChamaFiscal, ButtonsShownBySettingsSizeTheWindowAndTheirDigitsChoose) {
    using W = TfrmChamaFiscal;
    // The grid has at most two columns: one button gives 1 x 1, two give 2 x 1, three or four give
    // 2 x 2. The window is sized from these counts plus a margin of 10.
    struct Caso {
        bool sat, nfe;
        int tipo_sat;
        std::vector<std::string> botoes;
        int colunas, linhas;
    } casos[] = {
        {false, false, 0, {"IMPRESSORA (2)"}, 1, 1},
        {true, false, 0, {"IMPRESSORA (2)", "SAT FISCAL (3)"}, 2, 1},
        {true, false, 1, {"IMPRESSORA (2)", "MFE FISCAL (3)"}, 2, 1},
        {false, true, 0, {"IMPRESSORA (2)", "NFC-e (4)", "NF-e (5)"}, 2, 2},
        {true, true, 0, {"IMPRESSORA (2)", "SAT FISCAL (3)", "NFC-e (4)", "NF-e (5)"}, 2, 2},
    };
    const std::string cfg = ArquivoConfiguracao();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.botoes.size());
        GravaLogicoXML("CKUTILIZASAT", c.sat, cfg);
        GravaLogicoXML("CKUTILIZANFE", c.nfe, cfg);
        // Changes the caption of the SAT button between SAT and MFE; its digit stays 3.
        GravaNumeroXML("RGTIPOSISSAT", c.tipo_sat, cfg);
        W m;
        EXPECT_EQ(m.windowTitle(), "Menu fiscal");
        std::vector<std::string> visiveis;
        // Read through isHidden, as these choosers are never shown on the screen.
        for (QPushButton* b : {m.btImpressora, m.btSat, m.btNFCe, m.btNFe})
            if (!b->isHidden()) visiveis.push_back(b->text().toStdString());
        EXPECT_EQ(visiveis, c.botoes);
        EXPECT_EQ(m.width(), c.colunas * W::kLarguraBotao + 10);
        EXPECT_EQ(m.height(), c.linhas * W::kAlturaBotao + 10);
    }
    // The SAT button hidden, the two NF buttons shown.
    GravaLogicoXML("CKUTILIZASAT", false, cfg);
    GravaLogicoXML("CKUTILIZANFE", true, cfg);
    // The digits belong to the documents, not to the position on the screen: NFC-e stays 4 with
    // the SAT button hidden. The numeric keypad works as well.
    const std::tuple<int, Qt::KeyboardModifiers, const char*> teclas[] = {
        {Qt::Key_2, Qt::NoModifier, "IMP"},
        {Qt::Key_4, Qt::KeypadModifier, "NFCE"},
        {Qt::Key_5, Qt::NoModifier, "NFE"},
    };
    for (auto [tecla, mod, forma] : teclas) {
        // A choice closes the chooser, so each key gets a new one.
        W m;
        m.show();
        QTest::keyClick(&m, Qt::Key(tecla), mod);
        EXPECT_EQ(m.Tag, 1);
        EXPECT_EQ(m.forma_selecionada, forma);
        EXPECT_FALSE(m.isVisible());
    }
    {
        W m;  // the hidden SAT button's key does nothing
        m.show();
        QTest::keyClick(&m, Qt::Key_3);
        EXPECT_EQ(m.Tag, 0);
        // The window must stay open, waiting for a valid choice.
        EXPECT_TRUE(m.isVisible());
        QTest::keyClick(&m, Qt::Key_Escape);
        EXPECT_EQ(m.Tag, 0);
        EXPECT_EQ(m.forma_selecionada, "");
        EXPECT_FALSE(m.isVisible());
    }
    {
        W m;
        m.show();
        // The click ends in the same state as the digit: Tag at 1 and the document's name.
        m.btNFe->click();
        EXPECT_EQ(m.Tag, 1);
        EXPECT_EQ(m.forma_selecionada, "NFE");
    }
}

// Giving change is the default; customer credit has to be chosen.
TEST_F(ChamaFiscal, ChangeOptionsStartOnChangeAndConfirmCloses) {
    TfrmOpcoesTroco o;
    EXPECT_EQ(o.windowTitle(), QString::fromUtf8("Opções Troco"));
    EXPECT_TRUE(o.rbTroco->isChecked());
    EXPECT_FALSE(o.rbCreditoCliente->isChecked());
    o.show();
    o.rbCreditoCliente->click();
    o.btConfirmar->click();
    EXPECT_FALSE(o.isVisible());
    // The choice is still readable after the dialog closes, which is when a caller would ask for
    // it.
    EXPECT_TRUE(o.rbCreditoCliente->isChecked());
    EXPECT_FALSE(o.rbTroco->isChecked());
}

}  // namespace
