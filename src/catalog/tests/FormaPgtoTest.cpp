// The payment forms register: its save checks in their order, the fiscal document only where the
// workstation lets the forms choose it, the card fee and the bank account, and a form saved here
// paying a sale through the closing engine; and its picture.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "CadastrosTeste.h"
#include "base/SettingsStore.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uDetalheFormaPgto.h"
#include "FechamentoTeste.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Each test starts from the setup of CadastrosTeste, works the widgets or writes fields through
// DefineCampo, saves, and then compares the stored row and the dialogs with what is expected. The
// rows seeded in SetUp are shared by the whole suite, so changing their codes means changing the
// expectations that name them.
class FormaPgto : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
        // Bank account 5 belongs to company 1 and account 6 to company 2. The screens here work
        // for company 1, so 6 is a code that exists in the table and must still be reported as not
        // found.
        Sql("insert into conta (id_conta, id_empresa, descricao) values (1, 1, 'VENDAS A PRAZO');"
            "insert into contacorrente (id_contacorrente, id_empresa, banco, agencia, conta) values"
            " (5, 1, 'BANCO X', '1234', '99-1'), (6, 2, 'OUTRA', '1', '1')");
    }
    // Id 0 opens the screen on a new row. Another id opens a stored row, which the tests put in
    // edit with btEditarClick before changing it.
    std::unique_ptr<TfrmDetalheFormaPgto> Tela(int id) { return Abre<TfrmDetalheFormaPgto>("TfrmDetalheFormaPgto", id); }
    // The first refusal of a save, "<title>: <text>"; "salvo" when it saved.
    std::string Salva(TfrmDetalheFormaPgto& t) {
        // The refusal is read from the last dialog recorded, so a save that returns false must
        // have shown one: back() on an empty list is undefined.
        if (t.btSalvarClick()) return "salvo";
        return dialogs.Shown().back().Title + ": " + dialogs.LastMessage();
    }
};

TEST_F(FormaPgto, TheSaveChecksRunInTheirOrder) {
    // With this setting on, the form itself chooses its fiscal document. It is written before the
    // screen is opened so that the emite_fiscal and tipo_fiscal checks take part below.
    GravaLogicoXML("ckOcultar_menu_fiscal", true, ArquivoConfiguracao());
    auto t = Tela(0);
    ASSERT_TRUE(t);
    t->edDescricao->setText("CARTAO MAQUININHA");
    t->DefineCampo("sfi_codigo", 3);
    // Ticking the card control enables the fee and the bank account, and it makes the fee, the
    // term and the account required. These are the first three refusals in the list.
    t->cxControlecartao->click();
    EXPECT_TRUE(t->edTaxaCartao->isEnabled());
    EXPECT_TRUE(t->edContabancaria->isEnabled());
    // Each step mends the refusal before it and meets the next, in the order of the checks.
    const std::vector<std::pair<std::function<void()>, std::string>> passos = {
        {[] {}, "alerta: O valor da taxa de cartão não pode ser vazio"},
        {[&] { t->edTaxaCartao->setText("0,75"); }, "alerta: O prazo de cartão não pode ser menor ou iqual a 0"},
        {[&] { t->edPrazoCartao->setText("30"); }, "alerta: Conta corrente não pode ser vazio"},
        {[&] {
             // This step does two things: it mends the account and asks for a fiscal document
             // without saying which, so the next save stops at the missing document.
             t->edContabancaria->setText("5");
             t->DefineCampo("emite_fiscal", true);
         },
         "alerta: Por favor selecione uma opção válida: SAT, ECF ou NFC-e"},
        {[&] {
             // The combo index counts from 0 while the row stores 3 for index 2. Writing 0 into
             // tipo_integracao leaves the integration unchosen, which is the next refusal.
             t->cbtipo_fiscal->setCurrentIndex(2);
             t->DefineCampo("tipo_integracao", 0);
         },
         "alerta: Por favor selecione o Tipo de Integração"},
        {[&] { t->cbTipoIntegracao->setCurrentIndex(0); }, "alerta: Por favor informe o CNPJ Credenciadora"},
        {[&] {
             // TEF is ticked by a click and POS is set through its field, so both are on together.
             // The single click on cxPOS in the next step takes POS from true to false, which
             // still counts as an answer.
             t->edCNPJ->setText("11222333000181");
             t->cxTEF->click();
             t->DefineCampo("b_pos", true);
         },
         "alerta: Por favor não utilizar TEF e POS na mesma forma de pagamento"},
        {[&] { t->cxPOS->click(); }, "Atenção: O campo obrigatório Juros Fechamento não foi preenchido!"},
        {[&] {
             // An interest of 0 satisfies the required field, since only an empty one is refused.
             // Ticking cxFiado then calls for an account code.
             t->edJuros->setText("0");
             t->cxFiado->click();
         },
         "Atenção: Informe o tipo de conta para Fiado!"},
        {[&] { t->edCodConta->setText("1"); }, "salvo"},
    };
    // The steps share one screen, so each save carries everything entered by the steps before it.
    // Moving or removing a step changes the refusals that follow, and the trace shows the index of
    // the step that failed.
    for (size_t i = 0; i < passos.size(); ++i) {
        SCOPED_TRACE(i);
        passos[i].first();
        EXPECT_EQ(Salva(*t), passos[i].second);
    }
    // The columns are joined into one string, and a null in one of them would make the whole
    // result null. The typed "0,75" comes back as 0.7500, and combo index 0 of the integration as
    // 1. The test never enters the last values, codigo_ecf 1, bandeira_cartao O and sit_001 4, so
    // they have to be supplied for a new row.
    EXPECT_EQ(Texto("select for_002 || ' ' || sfi_codigo || ' ' || taxa_cartao || ' ' || prazo_cartao || ' ' ||"
                    " id_contacorrente || ' ' || emite_fiscal || ' ' || tipo_fiscal || ' ' || tipo_integracao || ' ' ||"
                    " cnpjcred || ' ' || b_tef || ' ' || b_pos || ' ' || b_fiado || ' ' || id_conta || ' ' || codigo_ecf ||"
                    " ' ' || bandeira_cartao || ' ' || sit_001 from formapgto where emp_001 = 1"),
              "CARTAO MAQUININHA 3 0.7500 30 5 true 3 1 11222333000181 T false true 1 1 O 4");
    // Both labels are looked up from the codes typed, 1 for the account and 5 for the bank
    // account.
    EXPECT_EQ(t->lblConta->text().toStdString(), "VENDAS A PRAZO");
    EXPECT_EQ(t->lblContabancaria->text().toStdString(), "BANCO X  - 1234  - 99-1");
}

// The card control stays unticked here, so a form of kind 6 meets no fee, term or account check
// and goes straight to the general required fields.
TEST_F(FormaPgto, OnlyTheDescriptionAndTheKindAreRefusedUntilPosAndInterestAreGiven) {
    auto t = Tela(0);
    t->edDescricao->setText("VALE");
    t->DefineCampo("sfi_codigo", 6);
    EXPECT_EQ(Salva(*t), "Atenção: O campo obrigatório Utiliza POS não foi preenchido!");
    // POS has three states on a new row. Until it is answered the box is partially checked and the
    // save refuses it, so "no" has to be given explicitly.
    EXPECT_EQ(t->cxPOS->checkState(), Qt::PartiallyChecked);
    t->cxPOS->click();
    EXPECT_EQ(t->Campo("b_pos").AsBoolean(), true);
    // The first click went from undecided to true and this one goes on to false, which the save
    // accepts as an answer.
    t->cxPOS->click();
    EXPECT_EQ(Salva(*t), "Atenção: O campo obrigatório Juros Fechamento não foi preenchido!");
    t->edJuros->setText("2,5");
    EXPECT_EQ(Salva(*t), "salvo");
    EXPECT_EQ(Texto("select b_pos || ' ' || juros from formapgto"), "false 2.5");
}

TEST_F(FormaPgto, WithTheFiscalMenuShownTheFormsNeverChooseTheDocument) {
    // Form 7 already carries fiscal document 3. The setting that hides the fiscal menu is not
    // written in this test, so the screen must neither offer that choice nor disturb the stored
    // one.
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, emite_fiscal, tipo_fiscal, b_pos, juros) values"
        " (7, 1, 'NFCE', 1, true, 3, false, 0)");
    auto nova = Tela(0);
    EXPECT_FALSE(nova->cxFiscal->isVisibleTo(nova.get()));
    EXPECT_FALSE(nova->cbtipo_fiscal->isVisibleTo(nova.get()));
    nova->edDescricao->setText("DINHEIRO");
    nova->DefineCampo("sfi_codigo", 1);
    // Two clicks are needed to store false: undecided to true, then true to false.
    nova->cxPOS->click();
    nova->cxPOS->click();
    nova->edJuros->setText("0");
    ASSERT_EQ(Salva(*nova), "salvo");
    // The new form takes code 8, the one after the seeded 7, and is stored with no fiscal
    // document.
    EXPECT_EQ(Texto("select emite_fiscal || ' ' || tipo_fiscal from formapgto where for_001 = 8"), "false 0");

    auto existente = Tela(7);
    ASSERT_TRUE(existente->btEditarClick());
    // Only the description is edited, so true and 3 must come through the save unchanged although
    // their controls are hidden.
    existente->edDescricao->setText("NFCE DINHEIRO");
    ASSERT_EQ(Salva(*existente), "salvo");
    EXPECT_EQ(Texto("select for_002 || ' ' || emite_fiscal || ' ' || tipo_fiscal from formapgto where for_001 = 7"),
              "NFCE DINHEIRO true 3");
}

TEST_F(FormaPgto, TheCardFeeTheAcquirerAndTheBankAccount) {
    // The row starts with every card field filled, so the end of the test can show which of them
    // the save empties.
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, tipo_integracao, cnpjcred, utiliza_controle_cartao,"
        " id_contacorrente, taxa_cartao, prazo_cartao, b_pos, juros) values"
        " (1, 1, 'CREDITO', 3, 2, '11222333000181', true, 5, 3, 30, true, 0)");
    auto t = Tela(1);
    EXPECT_TRUE(t->edCNPJ->isVisibleTo(t.get()));
    EXPECT_EQ(t->lblContabancaria->text().toStdString(), "BANCO X  - 1234  - 99-1");
    ASSERT_TRUE(t->btEditarClick());
    // Fees from 0.01 % on; 0 and above 99 are refused and the fee stays.
    t->DefineCampo("taxa_cartao", 0.0);
    // The refusal comes as the field is written, before any save, and the earlier fee of 3 stays
    // in place.
    EXPECT_EQ(dialogs.LastMessage(), "O valor de Taxa do cartão deve estar entre 0,01 e 99!");
    EXPECT_DOUBLE_EQ(t->Campo("taxa_cartao").AsFloat(), 3);
    t->edTaxaCartao->setText("0,5");
    // setText does not emit editingFinished in Qt, so the test emits it to have the typed text
    // reach the field as it would when the operator leaves the edit.
    Q_EMIT t->edTaxaCartao->editingFinished();
    EXPECT_DOUBLE_EQ(t->Campo("taxa_cartao").AsFloat(), 0.5);
    // A term of 101 is not taken and the field keeps the 30 it was loaded with.
    t->edPrazoCartao->setText("101");
    Q_EMIT t->edPrazoCartao->editingFinished();
    EXPECT_EQ(t->Campo("prazo_cartao").AsInteger(), 30);
    // Bank-account codes: not a number, not one of the company's active accounts.
    t->edContabancaria->setText("5x");
    t->edContabancariaExit();
    EXPECT_EQ(dialogs.LastMessage(), "Codigo da conta bancaria inválido!");
    t->edContabancaria->setText("6");
    t->edContabancariaExit();
    EXPECT_EQ(dialogs.LastMessage(), "Conta corrente não encontrado!");
    // An account that is not found clears the edit, which is why 5 has to be typed again before
    // going on.
    EXPECT_TRUE(t->edContabancaria->text().isEmpty());
    t->edContabancaria->setText("5");
    t->edContabancariaExit();
    // Cash keeps no acquirer; the card control unchecked keeps no account, fee or term.
    t->DefineCampo("sfi_codigo", 1);
    EXPECT_FALSE(t->edCNPJ->isVisibleTo(t.get()));
    // The control was loaded ticked, so one click unticks it, disables the fee and puts the label
    // back to its plain caption.
    t->cxControlecartao->click();
    EXPECT_FALSE(t->edTaxaCartao->isEnabled());
    EXPECT_EQ(t->lblContabancaria->text().toStdString(), "Conta");
    ASSERT_EQ(Salva(*t), "salvo");
    // coalesce is needed because the emptied columns are null. Account 5 and the fee of 0.5 were
    // valid when entered and are still dropped by the save.
    EXPECT_EQ(Texto("select coalesce(cnpjcred, '-') || ' ' || utiliza_controle_cartao || ' ' ||"
                    " coalesce(id_contacorrente::text, '-') || ' ' || coalesce(taxa_cartao::text, '-') || ' ' ||"
                    " coalesce(prazo_cartao::text, '-') from formapgto where for_001 = 1"),
              "- false - - -");
}

TEST_F(FormaPgto, AnIntegratedDebitCardNeedsItsAcquirer) {
    auto t = Tela(0);
    t->edDescricao->setText("DEBITO");
    t->DefineCampo("sfi_codigo", 4);
    t->cxPOS->click();
    t->edJuros->setText("0");
    // Integration 1 requires the acquirer's CNPJ and integration 2 does not, so the same row is
    // refused and then accepted with only this value changed.
    t->DefineCampo("tipo_integracao", 1);
    EXPECT_EQ(Salva(*t), "alerta: Por favor informe o CNPJ Credenciadora");
    t->DefineCampo("tipo_integracao", 2);
    EXPECT_EQ(Salva(*t), "salvo");
}

// A form saved on this screen pays a counter sale through the closing engine.
TEST_F(FormaPgto, AFormSavedHerePaysAClosing) {
    auto t = Tela(0);
    t->edDescricao->setText("DINHEIRO DA CASA");
    t->cbForma->setCurrentIndex(0);
    t->cxPOS->click();
    t->cxPOS->click();
    t->edJuros->setText("0");
    ASSERT_EQ(Salva(*t), "salvo");
    // The code is read back from the screen after the save, since it is assigned there and the
    // closing below has to refer to the same form.
    const int forma = t->Campo("for_001").AsInteger();

    TelaEncerramentoTeste fechamento;
    // The sale is 25 and the customer hands over 30, so the item records 25.00 paid and 5.00 of
    // change, while the printed instalment shows the 30,00 received.
    PreparaVendaBalcao(fechamento, 25, forma, 30);
    ASSERT_TRUE(TEncerraVenda(fechamento).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select sit_001 || ' ' || ven_009 from venda where ven_001 = 1"), "1 25.00");
    EXPECT_EQ(Texto("select id_formapgto || ' ' || ite_003 || ' ' || troco_dinheiro from encerravendaitem"),
              std::to_string(forma) + " 25.00 5.00");
    EXPECT_EQ(fechamento.parcelas, std::vector<std::string>{"DINHEIRO DA CASA 30,00"});
}

TEST_F(FormaPgto, ThePictureOfTheRegister) {
    // Written before the screen opens, so that the fiscal controls appear in the picture.
    GravaLogicoXML("ckOcultar_menu_fiscal", true, ArquivoConfiguracao());
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, tipo_integracao, cnpjcred, utiliza_controle_cartao,"
        " id_contacorrente, taxa_cartao, prazo_cartao, b_pos, juros, emite_fiscal, tipo_fiscal, bandeira_cartao) values"
        " (1, 1, 'CARTÃO DE CRÉDITO', 3, 1, '11222333000181', true, 5, 2.99, 30, true, 0, true, 3, 'V')");
    auto t = Tela(1);
    t->show();
    // The screen has to fit a 1366 by 768 display.
    EXPECT_LE(t->width(), 1366);
    EXPECT_LE(t->height(), 768);
    const QImage shot = t->grab().toImage();
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/catalog";
    // mkpath also succeeds when the folder already exists. The test stops here on failure because
    // saving the image needs the folder.
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_TRUE(shot.save(pasta + "/forma_pagamento.png", "PNG"));
}

}  // namespace
}  // namespace vantre::test
