// The customer register: its edge cases, a credit sale closed elsewhere while the screen is open,
// the counter sale's "Cadastra Cliente", the status actions, the history lists with the coupon
// reprint, and its picture.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "CadastrosTeste.h"
#include "finance/TelasFinance.h"
#include "finance/uDetalheCliente.h"
#include "FechamentoTeste.h"
#include "sales/uPDVCliente.h"
#include "shell/forms/uMemo.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {

// A stand-in of the hidden closing screen: records the sale whose coupon it was asked to reprint.
class TelaReimpressao : public QDialog {
    Q_OBJECT
public:
    TelaReimpressao(QWidget* owner, int venda) : QDialog(owner), venda_(venda) {}
    // Q_INVOKABLE lets the method be called by name through Qt's meta-object system, so the caller
    // needs no knowledge of this test type.
    Q_INVOKABLE void ReimpressaoCupom() { reimpressas.push_back(venda_); }
    // Static because the dialog belongs to whoever opens it and may be gone by the time the test
    // looks; the list has to outlive it.
    static inline std::vector<int> reimpressas;

private:
    int venda_;
};

namespace {

class Cliente : public CadastrosTeste {
public:
    // What the table's roads use of the fixture.
    using BancoTeste::Inteiro;
    using BancoTeste::Sql;
    using BancoTeste::Texto;
    // The lambdas of the case table are not members of the fixture, so they cannot reach its
    // protected dialogs and go through this accessor.
    ScriptedDialogs& Dialogos() { return dialogs; }

protected:
    // Registration has to come before any Tela call, since screens are opened by their registered
    // name. The reprint list is static and survives from test to test, hence the clearing.
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasFinance();
        TelaReimpressao::reimpressas.clear();
    }

public:
    // Id 0 opens a new record in the inserting state; another id loads that customer of the
    // current company. The result is null when the screen is refused, so tests check it before
    // use.
    std::unique_ptr<TfrmDetalheCliente> Tela(int id) { return Abre<TfrmDetalheCliente>("TfrmDetalheCliente", id); }
    // The enabled buttons, in the order Novo, Editar, Excluir, Salvar, Cancelar.
    static std::string Botoes(const TfrmDetalheCliente& t) {
        // One digit per button: "10000" means that Novo alone is enabled.
        std::string s;
        for (QPushButton* b : {t.btNovo, t.btEditar, t.btExcluir, t.btSalvar, t.btCancelar}) s += b->isEnabled() ? "1" : "0";
        return s;
    }
    // Typing into an edit and leaving it.
    static void Digita(QLineEdit* e, const std::string& texto) {
        // QLineEdit::setText does not emit editingFinished, so the signal is raised by hand;
        // otherwise the handlers that run on leaving the field (document check, postal code
        // lookup) would not be reached.
        e->setText(QString::fromStdString(texto));
        Q_EMIT e->editingFinished();
    }
};

// The register's edge cases, each a small road on a fresh screen.
struct CasoCliente {
    // Becomes the last part of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores, as GoogleTest requires.
    const char* nome;
    std::function<void(Cliente&, TfrmDetalheCliente&)> roda;
};

class ClienteCasos : public Cliente, public ::testing::WithParamInterface<CasoCliente> {};

TEST_P(ClienteCasos, EdgeCases) {
    auto tela = Tela(0);
    ASSERT_TRUE(tela);
    // A failed ASSERT inside the lambda returns from the lambda alone, not from this test body.
    // Nothing follows the call, so no later step runs on a half-prepared screen.
    GetParam().roda(*this, *tela);
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CasoCliente. Without it a failing case would be reported as a dump of the struct's bytes.
void PrintTo(const CasoCliente& c, std::ostream* os) { *os << c.nome; }

const std::vector<CasoCliente>& CasosCliente() {
    // A function-local static is built on the first call, so the table does not depend on the
    // initialisation order of other globals.
    static const std::vector<CasoCliente> casos = {
        {"OnlyANameTakesTheDefaults",
         [](Cliente& f, TfrmDetalheCliente& t) {
             ASSERT_EQ(t.Estado(), TRegistroCadastro::TEstado::Inserindo);
             t.edNome->setText("maria das dores");
             ASSERT_TRUE(t.btSalvarClick());
             // In SQL a null operand makes the whole || chain null, so this one comparison also
             // proves that each listed column was filled. The exception is usu_001_1, which
             // coalesce turns into "-" because it is expected to be null. The name, typed in lower
             // case, comes back in capitals and is copied to cli_003 as well.
             EXPECT_EQ(f.Texto("select cli_001 || ' ' || cli_002 || ' ' || cli_003 || ' ' || tipo_pessoa || ' ' ||"
                               " situacao_ie || ' ' || sexo || ' ' || tipo_cliente || ' ' || b_limite_fiado || ' ' ||"
                               " id_situacao_spc || ' ' || em_haver || ' ' || sit_001 || ' ' || pontos_atuais ||"
                               " ' ' || coalesce(usu_001_1::text, '-') from clientes where emp_001 = 1"),
                       "1 MARIA DAS DORES MARIA DAS DORES F N F S true 1 0.00 4 0 -");
             // The creation time is compared with the database's own clock, so a difference
             // between the clocks of the test machine and the server does not matter.
             EXPECT_EQ(f.Inteiro("select count(*) from clientes where dat_001_1 > localtimestamp - interval '1 minute'"), 1);
             EXPECT_EQ(t.Estado(), TRegistroCadastro::TEstado::Navegando);
             EXPECT_EQ(t.edSituacao->text().toStdString(), "ATIVO");
         }},
        {"ABlankNameIsRefused",
         [](Cliente& f, TfrmDetalheCliente& t) {
             // Blanks alone count as no name. After the refusal the screen stays in the inserting
             // state, so what was typed can be corrected and saved again.
             t.edNome->setText("   ");
             EXPECT_FALSE(t.btSalvarClick());
             EXPECT_EQ(f.Dialogos().LastMessage(), "PREENCHA O CAMPO NOME/RAZÃO SOCIAL!");
             EXPECT_EQ(f.Dialogos().Shown().back().Title, "ATENÇÃO");
             EXPECT_EQ(t.Estado(), TRegistroCadastro::TEstado::Inserindo);
         }},
        {"ACompanyDemandsItsDocumentsOnlyWhenNew",
         [](Cliente& f, TfrmDetalheCliente& t) {
             // While inserting, choosing "J" carries two other fields along: situacao_ie becomes
             // "C" and sexo becomes "N".
             t.DefineCampo("tipo_pessoa", "J");
             EXPECT_EQ(t.Campo("situacao_ie").AsString(), "C");
             EXPECT_EQ(t.Campo("sexo").AsString(), "N");
             t.edNome->setText("EMPRESA X");
             // Each refused save names one missing document, CPF/CNPJ before RG/IE, so the case
             // fills them one at a time. The word "ISENTO" is enough for the second.
             EXPECT_FALSE(t.btSalvarClick());
             EXPECT_EQ(f.Dialogos().LastMessage(), "PREENCHA O CPF/CNPJ!");
             t.edCPFCNPJ->setText("11.222.333/0001-81");
             EXPECT_FALSE(t.btSalvarClick());
             EXPECT_EQ(f.Dialogos().LastMessage(), "PREENCHA O RG/IE!");
             t.edRGIE->setText("ISENTO");
             ASSERT_TRUE(t.btSalvarClick());
             // An existing customer changes kind without its tax situation or sex following.
             ASSERT_TRUE(t.btEditarClick());
             t.DefineCampo("tipo_pessoa", "F");
             EXPECT_EQ(t.Campo("situacao_ie").AsString(), "C");
             EXPECT_EQ(t.Campo("sexo").AsString(), "N");
         }},
        {"ADuplicateDocumentIsAskedAboutButNeverTheCustomersOwn",
         [](Cliente& f, TfrmDetalheCliente& t) {
             // The stored numbers and the typed ones are written differently on purpose:
             // "529.982.247-25" against "529 982 247 25" must still match, so the comparison has
             // to look at the digits alone.
             f.Sql("insert into clientes (cli_001, emp_001, cli_002, cli_004) values (7, 1, 'JOSE', '529.982.247-25'),"
                   " (8, 2, 'OUTRA EMPRESA', '11144477735')");
             // The answer is queued before the typing because the question appears while the
             // editing signal is still being handled. Answering No empties the field.
             f.Dialogos().Answer(DialogResult::No);
             Cliente::Digita(t.edCPFCNPJ, "529 982 247 25");
             EXPECT_EQ(f.Dialogos().LastMessage(), "O CPF/CNPJ informado já está cadastrado para o cliente: \r\n7 - JOSE\r\n"
                                           "Deseja continuar com o registro mesmo assim?");
             EXPECT_TRUE(t.Campo("cli_004").IsEmpty());
             // Forgets the first question, so that the empty list checked next speaks for the
             // second document alone.
             f.Dialogos().Clear();
             Cliente::Digita(t.edCPFCNPJ, "111.444.777-35");  // another company's
             EXPECT_TRUE(f.Dialogos().Shown().empty());
             // Customer 7 is given the very number it already holds, without punctuation. The one
             // match is the customer itself, so no question may appear.
             auto jose = f.Tela(7);
             ASSERT_TRUE(jose && jose->btEditarClick());
             jose->DefineCampo("cli_004", "52998224725");
             EXPECT_TRUE(f.Dialogos().Shown().empty());
         }},
        {"ASavedCustomerIsTheOneItsInsertWrote",
         [](Cliente& f, TfrmDetalheCliente& t) {
             t.edNome->setText("PRIMEIRO");
             // Takes number 1 after the screen has opened but before it saves. The save must then
             // yield 2, which shows that the number is settled at the insert and not when the
             // screen opens.
             f.Sql("insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'DE OUTRA ESTACAO')");
             ASSERT_TRUE(t.btSalvarClick());
             EXPECT_EQ(t.Campo("cli_001").AsInteger(), 2);
             EXPECT_EQ(t.edNome->text().toStdString(), "PRIMEIRO");
             EXPECT_EQ(t.property("id_cliente").toInt(), 2);
             // Another workstation adds the company's highest afterwards: this screen keeps its own.
             f.Sql("insert into clientes (cli_001, emp_001, cli_002) values (3, 1, 'MAIS UM')");
             // With customer 3 now the highest number, a screen that looked up the newest row
             // would write the address there. Finding it on PRIMEIRO proves the update went to
             // customer 2.
             ASSERT_TRUE(t.btEditarClick());
             t.edEmail->setText("primeiro@exemplo.com");
             ASSERT_TRUE(t.btSalvarClick());
             EXPECT_EQ(f.Texto("select cli_002 from clientes where email = 'primeiro@exemplo.com'"), "PRIMEIRO");
         }},
        {"NoToTheDeleteStillClosesTheRecord",
         [](Cliente& f, TfrmDetalheCliente& t) {
             t.edNome->setText("FULANO");
             ASSERT_TRUE(t.btSalvarClick());
             // Declining leaves the row in the table, but the screen ends up closed and not back
             // in browsing: Novo and the Sintegra button are what remains enabled.
             f.Dialogos().Answer(DialogResult::No);
             t.btExcluirClick();
             EXPECT_EQ(t.Estado(), TRegistroCadastro::TEstado::Fechado);
             EXPECT_EQ(Cliente::Botoes(t), "10000");
             EXPECT_TRUE(t.btNovoSintegra->isEnabled());
             EXPECT_EQ(f.Inteiro("select count(*) from clientes"), 1);
         }},
        {"AnUnknownPostalCodeLeavesTheAddressAndAKnownOneFillsIt",
         [](Cliente& f, TfrmDetalheCliente& t) {
             // The code is stored with a hyphen and typed without one, so the lookup has to bridge
             // both forms. City 1 is not inserted here; the case relies on it being in the
             // fixture's database already.
             f.Sql("insert into ceps (cep_002, cep_003, cep_004, cid_001) values ('01001-000', 'SÉ', 'PRAÇA DA SÉ', 1)");
             t.edEndereco->setText("RUA A");
             Q_EMIT t.edEndereco->editingFinished();
             Cliente::Digita(t.edCEP, "99999999");
             EXPECT_EQ(t.Campo("cep_004").AsString(), "RUA A");
             EXPECT_TRUE(t.Campo("cid_001").IsEmpty());
             Cliente::Digita(t.edCEP, "01001000");
             EXPECT_EQ(t.Campo("cep_004").AsString(), "PRAÇA DA SÉ");
             EXPECT_EQ(t.Campo("cid_001").AsInteger(), 1);
             EXPECT_EQ(t.edCidade->text().toStdString(), "São Paulo");
             EXPECT_EQ(t.edUF->text().toStdString(), "SP");
             // An unknown city is handled more strictly than an unknown postal code: it shows a
             // message and clears both the field and the edit, where the postal code left the
             // address alone.
             Cliente::Digita(t.edCodCidade, "77");
             EXPECT_EQ(f.Dialogos().LastMessage(), "Cidade não encontrada(o)!");
             EXPECT_TRUE(t.Campo("cid_001").IsEmpty());
             EXPECT_TRUE(t.edCodCidade->text().isEmpty());
         }},
        {"PointsGoBelowZeroOnlyWhileEditing",
         [](Cliente& f, TfrmDetalheCliente& t) {
             t.edNome->setText("PONTOS");
             EXPECT_FALSE(t.btPontosMenos->isEnabled());  // not while inserting
             ASSERT_TRUE(t.btSalvarClick());
             ASSERT_TRUE(t.btEditarClick());
             // The new customer starts at 0 points, so two clicks give -2; the label shows it at
             // once and the save stores it without a lower limit.
             t.btPontosMenosClick();
             t.btPontosMenosClick();
             EXPECT_EQ(t.lblPontos->text().toStdString(), "-2");
             ASSERT_TRUE(t.btSalvarClick());
             EXPECT_EQ(f.Inteiro("select pontos_atuais from clientes"), -2);
         }},
        {"LettersAreRefusedInNumberFields",
         [](Cliente&, TfrmDetalheCliente& t) {
             t.edNome->setFocus();
             t.edDiaVencimento->setText("");
             // Sent as typed keys because setText would bypass the filtering of input. Of "1a-0"
             // the letter and the minus sign are dropped, leaving "10".
             TypeText(t.edDiaVencimento, "1a-0");
             EXPECT_EQ(t.edDiaVencimento->text().toStdString(), "10");
         }},
    };
    return casos;
}

// The generator replaces the numeric suffix with the case's name, giving for instance
// Cliente/ClienteCasos.EdgeCases/ABlankNameIsRefused, which can be used in a test filter.
INSTANTIATE_TEST_SUITE_P(Cliente, ClienteCasos, ::testing::ValuesIn(CasosCliente()),
                         [](const ::testing::TestParamInfo<CasoCliente>& info) { return std::string(info.param.nome); });

TEST_F(Cliente, WithoutTheRightTheScreenIsRefused) {
    // The right has to be withdrawn before Tela is called, because the refusal happens at opening:
    // no dialog comes back, just the message.
    Sql("update usuarios set b_acesso_clientes = false where usu_001 = 1");
    EXPECT_FALSE(Tela(0));
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");
}

// A credit sale closed by the closing engine while the customer is being edited keeps its
// balances; the points are the stored ones plus the change made here.
TEST_F(Cliente, ACreditSaleClosedMeanwhileKeepsItsBalances) {
    Sql("insert into clientes (cli_001, emp_001, cli_002, limite_credito, saldo_atual, em_haver, b_limite_fiado,"
        " pontos_atuais) values (5, 1, 'MARIA', 500, -10, 20, false, 7);"
        "insert into conta (id_conta, id_empresa, descricao) values (1, 1, 'VENDAS A PRAZO');"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, id_conta, emite_fiscal, tipo_fiscal)"
        " values (1, 1, 'FIADO', 5, true, 1, false, 0)");
    auto tela = Tela(5);
    ASSERT_TRUE(tela && tela->btEditarClick());
    tela->edTelefone1->setText("(11) 98888-7777");
    // From here on the screen holds older values than the table will have: a balance of -10 and 7
    // points plus the one added by this click.
    tela->btPontosMaisClick();

    // Another workstation closes a credit sale of 30.00 for her and gives her 3 points.
    TelaEncerramentoTeste fechamento;
    PreparaVendaBalcao(fechamento, 30, 1, 30, 5);
    // Scripts the closing's credit dialog: it is accepted with a single instalment of 30 that
    // covers the whole sale, so no user input is needed.
    fechamento.responde_fiado = true;
    fechamento.fiado.parcelas = {{"1/1", EncodeDateTime(2027, 1, 15, 0, 0, 0), 30, false}};
    ASSERT_TRUE(TEncerraVenda(fechamento).Executa()) << dialogs.LastMessage();
    // The sale takes the balance from -10 to -40 and leaves the prepaid 20 alone. Checking it
    // before the save separates a fault of the closing from one of the customer screen.
    ASSERT_EQ(Texto("select saldo_atual || ' ' || em_haver from clientes where cli_001 = 5"), "-40.00 20.00");
    Sql("update clientes set pontos_atuais = pontos_atuais + 3 where cli_001 = 5");

    // The stored points are now 7 + 3 = 10, and the screen's own change of +1 must give 11.
    // Writing back the values loaded at opening would instead give 8 points and a balance of -10.
    ASSERT_TRUE(tela->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select saldo_atual || ' ' || em_haver || ' ' || pontos_atuais || ' ' || cli_012 from clientes"
                    " where cli_001 = 5"),
              "-40.00 20.00 11 (11) 98888-7777");
    // The label has to show the balance left by the other workstation, so the screen must take the
    // stored value again after saving.
    EXPECT_EQ(tela->lblSaldoAtual->text().toStdString(), "-40,00");
}

TEST_F(Cliente, TheCounterSalesCustomerDialogReceivesTheNewCustomer) {
    TfrmPDVCliente pdv(nullptr, 0, "", "");
    ASSERT_TRUE(pdv.btCadastraCliente->isVisibleTo(&pdv));
    // The script is set before the click because the register opens modally, and the click does
    // not return until it closes. Its result, 1 after a successful save and 2 otherwise, tells the
    // counter dialog whether to take the customer over.
    dialogs.OnModal("TfrmDetalheCliente", [](ModalScreen& s) {
        auto& t = TelaDe<TfrmDetalheCliente>(s);
        t.edNome->setText("CLIENTE DO BALCAO");
        t.edCPFCNPJ->setText("52998224725");
        return t.btSalvarClick() ? 1 : 2;
    });
    pdv.btCadastraClienteClick();
    // The customer table starts empty, so the new customer gets number 1. Number, name and
    // document must all travel back to the counter's fields.
    EXPECT_EQ(pdv.edCodCliente->text().toStdString(), "1");
    EXPECT_EQ(pdv.edNomeCliente->text().toStdString(), "CLIENTE DO BALCAO");
    EXPECT_EQ(pdv.edCPF->text().toStdString(), "52998224725");
}

TEST_F(Cliente, BlockUnblockAndActivate) {
    // The insert gives no situation, so the column's default applies: 4, active. The test then
    // moves through 5, blocked, and 3, deactivated, and ends at 4 again.
    Sql("insert into clientes (cli_001, emp_001, cli_002) values (4, 1, 'JOAO')");
    auto tela = Tela(4);
    ASSERT_TRUE(tela);
    EXPECT_FALSE(tela->btBloquear->isEnabled());  // only while editing
    ASSERT_TRUE(tela->btEditarClick());
    EXPECT_EQ(tela->btAtivar->text().toStdString(), "Desativar Cliente");
    EXPECT_TRUE(tela->btBloquear->isEnabled());
    EXPECT_FALSE(tela->btDesbloquear->isEnabled());

    dialogs.OnModal("TfrmMemo", [](ModalScreen&) { return 2; });  // cancelled: nothing changes
    tela->btBloquearClick();
    EXPECT_EQ(tela->Campo("sit_001").AsInteger(), 4);
    dialogs.OnModal("TfrmMemo", [](ModalScreen& s) {
        auto& memo = TelaDe<TfrmMemo>(s);
        memo.Memo1->setPlainText("NÃO PAGOU A ÚLTIMA ENTREGA");
        return memo.btConfirmaClick() ? 1 : 2;
    });
    // Confirming the reason changes the situation on the screen straight away, and the buttons
    // follow: a blocked customer can be unblocked but not activated or deactivated. The table
    // changes with the save below.
    tela->btBloquearClick();
    EXPECT_EQ(tela->edSituacao->text().toStdString(), "BLOQUEADO");
    EXPECT_TRUE(tela->btDesbloquear->isEnabled());
    EXPECT_FALSE(tela->btAtivar->isEnabled());
    ASSERT_TRUE(tela->btSalvarClick());
    EXPECT_EQ(Texto("select sit_001 || ' ' || obs_bloqueio from clientes where cli_001 = 4"),
              "5 NÃO PAGOU A ÚLTIMA ENTREGA");
    EXPECT_EQ(tela->mmObsBloqueio->toPlainText().toStdString(), "NÃO PAGOU A ÚLTIMA ENTREGA");

    ASSERT_TRUE(tela->btEditarClick());
    // Queued ahead of the click, since the confirmation is asked inside btDesbloquearClick.
    dialogs.Answer(DialogResult::Yes);
    tela->btDesbloquearClick();
    EXPECT_EQ(dialogs.LastMessage(), "Confirma o desbloqueio do cliente?");
    tela->btAtivarClick();  // 4 becomes 3
    EXPECT_EQ(tela->btAtivar->text().toStdString(), "Ativar Cliente");
    ASSERT_TRUE(tela->btSalvarClick());
    // Unblocking and deactivating were done in one edit, so a single save stores situation 3 and
    // the emptied reason. The result "3/" also shows that the reason is an empty text and not
    // null, because a null would have made the whole expression null.
    EXPECT_EQ(Texto("select sit_001 || '/' || obs_bloqueio from clientes where cli_001 = 4"), "3/");
    ASSERT_TRUE(tela->btEditarClick());
    tela->btAtivarClick();
    ASSERT_TRUE(tela->btSalvarClick());
    EXPECT_EQ(Inteiro("select sit_001 from clientes where cli_001 = 4"), 4);
}

TEST_F(Cliente, TheHistoryListsOfASeededCustomerAndTheCouponReprint) {
    RegistraTela("TfrmPDVFechamento", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TelaReimpressao>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
    // Customer number 3 exists in both companies, and company 2 has its own sale, item and
    // receivable of 99. None of those may show up in the lists below, which tests the company
    // filter along with the contents.
    Sql("insert into usuarios (usu_001, usu_002, usu_003) values (9, 'CAIXA NOITE', 'noite');"
        "insert into clientes (cli_001, emp_001, cli_002, em_haver) values (3, 1, 'CARLA', 15), (3, 2, 'OUTRA', 0);"
        "insert into materiais (mat_001, emp_001, mat_003) values (1, 1, 'PIZZA'), (2, 1, 'SUCO');"
        "insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001) values (10, 1, 'B', 1, 3), (11, 1, 'B', 2, 3),"
        " (12, 2, 'B', 1, 3);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005) values"
        " (1, 10, 1, 2, 2, 8, 16), (1, 11, 1, 1, 1, 50, 50), (2, 12, 1, 1, 1, 99, 99);"
        "insert into creceber (id_empresa, id_cliente, id_venda, nota, valor_nota, valor, valor_pago, data,"
        " data_vencimento, data_pagamento, id_situacao) values"
        " (1, 3, 10, '10', 100, 50, 20, '2026-12-01', '2027-01-01', null, 4),"
        " (1, 3, 10, '10', 100, 50, 50, '2026-12-01', '2027-02-01', '2026-12-20', 7),"
        " (1, 3, null, '9', 50, 50, 0, '2026-11-05', '2026-12-05', null, 4),"
        " (2, 3, 12, '12', 99, 99, 0, '2026-12-01', '2027-01-01', null, 4);"
        "insert into movimentocontacliente (id_empresa, id_cliente, id_usuario, valor, tipo_movimento, observacao,"
        " data, tipo, haver_atual) values (1, 3, 9, 20, 'E', 'CRÉDITO INICIAL', '2026-12-01 10:00', 'H', 20),"
        " (1, 3, 1, 5, 'S', 'USO NA VENDA 10', '2026-12-02 11:00', 'H', 15),"
        " (1, 3, 1, 30, 'S', 'FIADO', '2026-12-02 11:00', 'C', 0)");
    auto tela = Tela(3);
    ASSERT_TRUE(tela);
    auto coluna = [](TDataGrid* g, int col) {
        std::string s;
        for (int i = 0; i < g->Model().rowCount(); ++i) s += (i ? "|" : "") + g->Model().DisplayText(i, col);
        return s;
    };
    // The prefix depends on the receivable's origin: "VD" for rows with a sale behind them, "AV"
    // for the one whose id_venda is null.
    EXPECT_EQ(coluna(tela->grdFinanceiro, 0), "AV - 9|VD - 10|VD - 10");  // the open and the paid instalment of sale 10
    EXPECT_EQ(coluna(tela->grdFinanceiro, 1), "05/11/2026|01/12/2026|01/12/2026");
    // Adds valor_nota over the listed rows, 50 + 100 + 100, so sale 10 counts once for each of its
    // two instalments. Adding the instalments' own valor would give 150.
    EXPECT_EQ(tela->lblTotal->text().toStdString(), "R$ 250,00");
    EXPECT_EQ(coluna(tela->grdProdutos, 1), "PIZZA|SUCO");  // every sale of hers, cancelled ones too
    EXPECT_EQ(coluna(tela->grdProdutos, 4), "50,00|16,00");
    EXPECT_EQ(coluna(tela->grdReceber, 0), "AV - 9|VD - 10");
    // Shows what is still owed: 50 - 0 and 50 - 20. The instalment paid in full is absent here and
    // appears in grdRecebidas.
    EXPECT_EQ(coluna(tela->grdReceber, 4), "50,00|30,00");
    EXPECT_EQ(coluna(tela->grdRecebidas, 3), "20/12/2026");
    EXPECT_EQ(coluna(tela->grdHaver, 1), "DEBITO|CREDITO");  // newest first, prepaid credit only
    // The balance after each movement: 20 came in, then 5 went out, leaving 15. The 30 of type "C"
    // belongs to another account and is not listed.
    EXPECT_EQ(coluna(tela->grdHaver, 3), "15,00|20,00");
    EXPECT_EQ(coluna(tela->grdHaver, 4), "ANA|CAIXA NOITE");
    EXPECT_EQ(coluna(tela->grdHaver, 5), "USO NA VENDA 10|CRÉDITO INICIAL");

    // The open receivable of the current purchase: the coupon of the current product's sale.
    tela->grdFinanceiro->SetCurrentRow(1);
    // Row 1 is SUCO, the item of sale 10. Row 0 is PIZZA from sale 11, so leaving the selection
    // there would point to a different sale.
    tela->grdProdutos->SetCurrentRow(1);
    tela->ReimprimirCupomClick();
    EXPECT_EQ(TelaReimpressao::reimpressas, std::vector<int>{10});
    // A purchase already received is not reprinted.
    tela->grdFinanceiro->SetCurrentRow(2);
    // The product row still points to sale 10, so the received instalment is the one thing that
    // differs from the reprint above. The list is emptied first so that the earlier 10 cannot hide
    // the result.
    TelaReimpressao::reimpressas.clear();
    tela->ReimprimirCupomClick();
    EXPECT_TRUE(TelaReimpressao::reimpressas.empty());
}

TEST_F(Cliente, ThePictureOfTheRegister) {
    Sql("insert into clientes (cli_001, emp_001, cli_002, cli_004, cli_012, celular1, limite_credito, saldo_atual,"
        " em_haver, b_limite_fiado, cep_002, cep_004, cli_008, cid_001, cidade_desc, uf, pontos_atuais)"
        " values (1, 1, 'MARIA DA SILVA', '529.982.247-25', '(11) 3333-4444', '(11) 98888-7777', 300, -45.5, 12,"
        " true, '01001-000', 'PRAÇA DA SÉ', '100', 1, 'São Paulo', 'SP', 12)");
    auto tela = Tela(1);
    ASSERT_TRUE(tela);
    // The size and the button positions are measured after show, once the layout has been applied.
    tela->show();
    // The register must fit a screen of 1366 by 768 pixels.
    EXPECT_LE(tela->width(), 1366);
    EXPECT_LE(tela->height(), 768);
    // Each button's bottom right corner is translated into the screen's coordinates; one pushed
    // past the right or lower edge by the layout fails here and is named in the message.
    for (QPushButton* b : {tela->btNovo, tela->btEditar, tela->btExcluir, tela->btSalvar, tela->btCancelar})
        EXPECT_TRUE(tela->rect().contains(b->mapTo(tela.get(), b->rect().bottomRight()))) << b->objectName().toStdString();
    const QImage shot = tela->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The folder comes from the environment; with the variable unset the path would start at the
    // root of the file system. The picture is saved for people to look at and is not compared with
    // a reference.
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
    ASSERT_TRUE(QDir().mkpath(pasta));
    EXPECT_TRUE(shot.save(pasta + "/cadastro_cliente.png", "PNG"));
}

}  // namespace
}  // namespace vantre::test

#include "ClienteTest.moc"
