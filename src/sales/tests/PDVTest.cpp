// The checkout: codes, labels and letters as one table of cases, park / recall / cancel, the line
// cancellation numbered as the grid, and the open tabs and tables it takes over: each import one
// write, the closing deleting exactly the accounts of its own sale inside its transaction, and
// nothing of them lost when the sale is refused, fails, is cancelled or parked.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "EncerraVendaTeste.h"
#include "sales/ImportacaoCheckout.h"
#include "sales/TelasSales.h"
#include "sales/uControlePDVCancItem.h"
#include "sales/uItens.h"
#include "sales/uPDV.h"
#include "sales/uPDVMenuFiscal.h"
#include "sales/uPDVFechamento.h"
#include "sales/uPesquisavendabalcao1.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class PDV : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        RegistraTelasSales();
        // The pickers of the table service, as the checkout opens them: by class name, read
        // through their properties.
        for (const char* c : {"TfrmImportarcomanda", "TfrmImportamesa"})
            if (!TelaRegistrada(c))
                RegistraTela(c, [](QWidget* o, const VariantArray&) { return std::make_unique<QDialog>(o); });
        Sql("update usuarios set b_acesso_venda_pdv = true where usu_001 in (1, 2);"
            "update usuarios set b_cancelamento_pdv = true where usu_001 = 2;"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor,"
            " b_exporta_peso_balanca, sit_001) values (7, 1, 'QUEIJO FATIADO', '77', 10.00, 1, 2, 1, true, 4),"
            " (8, 1, 'PRODUTO INATIVO', '88', 5.00, 1, 1, 1, false, 3),"
            " (9, 1, 'BISCOITO 13', '2001200015009', 4.00, 1, 1, 1, false, 4)");
        // Another company's product of code 12 is weighed by its label scale: not ours.
        CriaEmpresa(2, "OUTRA LOJA");
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, b_exporta_peso_balanca) values"
            " (12, 2, 'QUEIJO DA OUTRA', '12', 1.00, true)");
        GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", false, ArquivoConfiguracao());
        // The payment forms choose the document (none): no "Menu fiscal" to answer.
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, ArquivoConfiguracao());
    }
    std::unique_ptr<TfrmPDV> Tela() { return std::make_unique<TfrmPDV>(nullptr); }
    // Types a code and Enter, as the scanner does.
    static void Codigo(TfrmPDV& t, const std::string& texto) {
        t.edCodProduto->setText(QString::fromStdString(texto));
        t.edCodProdutoKeyDown();
    }
    // The next tab or table picker returns this account (id 0: cancelled).
    void Escolhe(const char* classe, int id_venda, int numero) {
        const bool comanda = std::string(classe) == "TfrmImportarcomanda";
        dialogs.OnModal(classe, [=](ModalScreen& s) {
            auto& d = TelaDe<QDialog>(s);
            if (id_venda == 0) return 2;
            d.setProperty(comanda ? "id_comanda_retorno" : "id_venda_mesa_retorno", id_venda);
            d.setProperty(comanda ? "numero_comanda" : "numero_mesa", numero);
            return 1;
        });
    }
    // The closing screen pays `valor` in cash in its first slot and confirms.
    void PagaEmDinheiro(double valor) {
        dialogs.OnModal("TfrmPDVFechamento", [valor](ModalScreen& s) {
            auto& f = TelaDe<TfrmPDVFechamento>(s);
            f.cbFormaPag[0]->setCurrentIndex(f.cbFormaPag[0]->findText("DINHEIRO"));
            f.FormaPagamentoExit(1);
            f.edValorPag[0]->SetValue(valor);
            f.ValorPagamentoExit(1);
            f.btConfirmaClick();
            return f.Tag == 1 ? 1 : 2;
        });
    }
    int Linhas(int id_venda) {
        return Inteiro("select count(*) from vendaitem where sit_001 = 4 and ven_001=" + std::to_string(id_venda));
    }
    bool Existe(int id_venda) { return Inteiro("select count(*) from venda where ven_001=" + std::to_string(id_venda)) == 1; }
    int Situacao(int id_venda) { return Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id_venda)); }
    int Importadas() { return Inteiro("select count(*) from venda_importada"); }
};

struct CasoPDV {
    const char* nome;
    std::function<void(TfrmPDV&, ScriptedDialogs&)> faz;
    int linhas;           // lines of the sale afterwards
    double quantidade;    // of its last line
    const char* mensagem;  // the last message ("" none)
};

TEST_F(PDV, CodesLabelsAndLettersAsOneTableOfCases) {
    const CasoPDV casos[] = {
        {"2* and a letter: the search with the letter, then 2 of the chosen product",
         [](TfrmPDV& t, ScriptedDialogs& d) {
             d.OnModal("TfrmBuscaRegistro", [](ModalScreen& s) {
                 auto& b = TelaDe<TfrmBuscaRegistro>(s);
                 EXPECT_EQ(b.edBusca->text().toStdString(), "x");
                 b.valor_retorno = std::string("789");
                 b.Tag = 1;
                 return 1;
             });
             QTest::keyClicks(t.edCodProduto, "2*");
             QTest::keyClick(t.edCodProduto, Qt::Key_X);
         },
         1, 2, ""},
        {"a product of 0.01 by a quantity prefix is not added", [](TfrmPDV& t, ScriptedDialogs&) { Codigo(t, "3*99"); }, 0,
         0, ""},
        {"1234 cents at 10.00 is 1.234", [](TfrmPDV& t, ScriptedDialogs&) { Codigo(t, "2007700012349"); }, 1, 1.234, ""},
        {"a label of a product the label scale does not weigh is a code (another company's weighs)",
         [](TfrmPDV& t, ScriptedDialogs&) { Codigo(t, "2001200015009"); }, 1, 1, ""},
        {"an inactive product is refused", [](TfrmPDV& t, ScriptedDialogs&) { Codigo(t, "88"); }, 0, 0,
         "Não foi possível fazer a venda desse produto, pois se encontra inativo!"},
        {"a quantity that is no number", [](TfrmPDV& t, ScriptedDialogs&) { Codigo(t, "x*789"); }, 0, 0,
         "Informações inválidas!"},
        {"a label whose amount is no number", [](TfrmPDV& t, ScriptedDialogs&) { Codigo(t, "20077000A2349"); }, 0, 0,
         "Informações inválidas!"},
        {"F1 twice", [](TfrmPDV& t, ScriptedDialogs&) {
             t.acAberturaExecute();
             t.acAberturaExecute();
         },
         0, 0, "Venda já encontra-se aberta!"},
    };
    for (const CasoPDV& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.Clear();
        auto t = Tela();
        c.faz(*t, dialogs);
        ASSERT_TRUE(t->VendaAberta());
        const int id = t->IdVenda();
        EXPECT_EQ(Linhas(id), c.linhas);
        if (c.linhas > 0)
            EXPECT_DOUBLE_EQ(Valor("select ite_002 from vendaitem where ven_001=" + std::to_string(id) +
                                   " order by ite_001 desc limit 1"),
                             c.quantidade);
        EXPECT_EQ(std::string(c.mensagem).empty() ? dialogs.Messages().size() : 1u, dialogs.Messages().size())
            << dialogs.LastMessage();
        if (*c.mensagem) EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        // A checkout sale is of kind "P", its number its id, its customer the walk-in customer.
        EXPECT_EQ(Texto("select ven_024 || ' ' || (ven_029 = ven_001) || ' ' || coalesce(cli_001, 0) from venda where"
                        " ven_001=" + std::to_string(id)),
                  "P true 1");
        Sql("delete from venda");
    }
}

TEST_F(PDV, ParkRecallAndCancel) {
    NovaVenda({{kRefri, 1, 6}}, 21);  // a parked counter sale: not the checkout's
    auto t = Tela();
    Codigo(*t, "789");
    const int id = t->IdVenda();
    ASSERT_EQ(Linhas(id), 1);
    // Park: a new empty sale follows at once.
    dialogs.Answer(DialogResult::Yes);
    t->acSalvaVendaExecute();
    EXPECT_EQ(Situacao(id), 21);
    ASSERT_TRUE(t->VendaAberta());
    const int vazia = t->IdVenda();
    EXPECT_NE(vazia, id);
    // Recall: the list shows only the checkout's parked sale; the empty sale is deleted.
    dialogs.OnModal("TfrmPesquisavendabalcao2", [](ModalScreen& s) {
        auto& l = TelaDe<TfrmPesquisavendabalcao2>(s);
        EXPECT_EQ(l.qrVenda.RecordCount(), 1);
        l.btFinalizarVendaClick();
        return l.Tag == 1 ? 1 : 2;
    });
    dialogs.Answer(DialogResult::Yes);
    t->acBuscarVendaExecute();
    EXPECT_EQ(t->IdVenda(), id);
    EXPECT_EQ(Situacao(id), 0);
    EXPECT_FALSE(Existe(vazia));
    // Cancel: asked, and the cashier without the right needs the supervisor.
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    t->acCancelarVendaExecute();
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_NE(Texto("select ven_027 from venda where ven_001=" + std::to_string(id)).find("CANCELAMENTO PDV"),
              std::string::npos);
    EXPECT_FALSE(t->VendaAberta());
    // An empty sale on the screen goes when the window closes; one with lines asks.
    t->acAberturaExecute();
    const int outra = t->IdVenda();
    EXPECT_TRUE(t->FormClose());
    EXPECT_FALSE(Existe(outra));
}

TEST_F(PDV, TheLineCancellationNumbersTheLinesAsTheGridShowsThem) {
    auto t = Tela();
    Codigo(*t, "789");
    // A line priced at 0.01 (imported from a tab, say) is not in the grid.
    Sql("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values (1, " +
        std::to_string(t->IdVenda()) + ", 2, 5, 1, 0.01, 0.01, 4)");
    Codigo(*t, "12");
    t->AtualizaItens();
    ASSERT_EQ(t->cdsGrade.RecordCount(), 2);
    dialogs.OnModal("TfrmControlePDVCancItem", [](ModalScreen& s) {
        auto& c = TelaDe<TfrmControlePDVCancItem>(s);
        c.edItem->setText("2");
        c.edItemExit();
        EXPECT_EQ(c.lbDescricaoProduto->text().toStdString(), "REFRIGERANTE LATA");
        c.edJustificativa->setText("CLIENTE DESISTIU");
        c.edJustificativa->textEdited(c.edJustificativa->text());
        return c.btConfirmaClick() ? 1 : 2;
    });
    t->acCancelarItemExecute();
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || sit_001 || ':' || coalesce(justificativa_cancelamento, '-'),"
                    " ' ' order by ite_001) from vendaitem where ven_001=" + std::to_string(t->IdVenda())),
              "1:4:- 2:4:- 3:2:CLIENTE DESISTIU");
    EXPECT_DOUBLE_EQ(t->VendaAtual().total_venda, 20.01);
}

// ---------------------------------------------------------------- imports

TEST_F(PDV, TwoTabsIntoOneSaleAndTheClosingDeletesExactlyThem) {
    const int c12 = NovaConta("C", 12, {{kXBurguer, 2, 20}, {kRefri, 1, 6}});
    const int c15 = NovaConta("C", 15, {{kSuco, 1, 8.5}});
    const int c20 = NovaConta("C", 20, {{kRefri, 3, 6}});
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3);"
        "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" +
        std::to_string(c12) + ", 1, 1, 1)");
    auto t = Tela();
    Escolhe("TfrmImportarcomanda", c12, 12);
    Escolhe("TfrmImportarcomanda", c15, 15);
    Escolhe("TfrmImportarcomanda", 0, 0);
    t->acImportaComandaExecute();
    const int id = t->IdVenda();
    ASSERT_GT(id, 0) << dialogs.LastMessage();
    EXPECT_TRUE(t->bImportando);
    EXPECT_EQ(Linhas(id), 3);
    EXPECT_DOUBLE_EQ(t->VendaAtual().total_venda, 54.5);
    EXPECT_EQ(t->cdscomanda.RecordCount(), 2);
    // The accounts stay as they were until the checkout sale closes.
    EXPECT_EQ(Situacao(c12), 8);
    EXPECT_EQ(Linhas(c12), 2);

    PagaEmDinheiro(60);
    t->acFecharVendaExecute();
    EXPECT_EQ(Situacao(id), 1) << dialogs.LastMessage();
    EXPECT_FALSE(Existe(c12));
    EXPECT_FALSE(Existe(c15));
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ven_001 in (" + std::to_string(c12) + ", " +
                      std::to_string(c15) + ")"),
              0);
    EXPECT_EQ(Inteiro("select count(*) from vendaitemopcional"), 0);
    EXPECT_EQ(Situacao(c20), 8);
    EXPECT_EQ(Importadas(), 0);
    EXPECT_FALSE(t->VendaAberta());
    EXPECT_FALSE(t->bImportando);
    // The amount paid and the change, for 9 seconds.
    EXPECT_TRUE(t->lbValorPago->isVisibleTo(t.get()));
    EXPECT_EQ(t->lbValorPago->text().toStdString(), "VALOR PAGO R$ 60,00 TROCO R$ 5,50");
    EXPECT_TRUE(t->Timer1->isActive());
    EXPECT_EQ(t->Timer1->interval(), 9000);
}

TEST_F(PDV, ATableIsImportedAndItsSaleGoesWithTheClosing) {
    const int m3 = NovaConta("M", 3, {{kXBurguer, 1, 20}});
    auto t = Tela();
    Escolhe("TfrmImportamesa", m3, 3);
    t->acImportarmesaExecute();
    const int id = t->IdVenda();
    ASSERT_EQ(Linhas(id), 1) << dialogs.LastMessage();
    EXPECT_EQ(t->id_venda_retorno, m3);
    PagaEmDinheiro(20);
    t->acFecharVendaExecute();
    EXPECT_EQ(Situacao(id), 1) << dialogs.LastMessage();
    EXPECT_FALSE(Existe(m3));
}

TEST_F(PDV, ImportedAccountsSurviveARefusedOrFailingClosingAndACancelledSale) {
    const int c12 = NovaConta("C", 12, {{kXBurguer, 1, 20}});
    auto t = Tela();
    ASSERT_TRUE(t->ImportaConta("C", c12, 12)) << dialogs.LastMessage();
    const int id = t->IdVenda();
    // Refused (short payment): nothing of the account changes.
    PagaEmDinheiro(5);
    t->acFecharVendaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "O valor recebido é inferior ao valor da venda!");
    EXPECT_EQ(Situacao(c12), 8);
    EXPECT_EQ(Situacao(id), 0);
    // Failing inside the closing's last transaction (the stock exit): the account is still there.
    Sql("create or replace function fn_teste_falha() returns trigger language plpgsql as $$ begin"
        " raise exception 'falha de teste'; end $$;"
        "create trigger teste_falha before insert on movimentoestoque for each row execute function fn_teste_falha()");
    t->bImportando = true;
    PagaEmDinheiro(20);
    t->acFecharVendaExecute();
    Sql("drop trigger teste_falha on movimentoestoque; drop function fn_teste_falha()");
    EXPECT_NE(dialogs.LastMessage().find("falha de teste"), std::string::npos) << dialogs.LastMessage();
    EXPECT_EQ(Situacao(id), 0);
    EXPECT_EQ(Situacao(c12), 8);
    EXPECT_EQ(Linhas(c12), 1);
    EXPECT_EQ(Importadas(), 1);
    // Cancelled: the account stays open and may be imported again.
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    t->acCancelarVendaExecute();
    EXPECT_EQ(Situacao(id), 2);
    EXPECT_EQ(Situacao(c12), 8);
    EXPECT_EQ(Importadas(), 0);
    EXPECT_TRUE(t->ImportaConta("C", c12, 12)) << dialogs.LastMessage();
}

TEST_F(PDV, AnImportThatFailsHalfWayLeavesTheSaleAsItWas) {
    const int c12 = NovaConta("C", 12, {{kXBurguer, 1, 20}});
    const int c15 = NovaConta("C", 15, {{kRefri, 1, 6}, {kSuco, 1, 8.5}});
    auto t = Tela();
    ASSERT_TRUE(t->ImportaConta("C", c12, 12)) << dialogs.LastMessage();
    const int id = t->IdVenda();
    // The second tab's second line is refused by the server: none of its lines, no record of it.
    Sql("create or replace function fn_teste_falha() returns trigger language plpgsql as $$ begin"
        " if new.mat_001 = 6 then raise exception 'falha de teste'; end if; return new; end $$;"
        "create trigger teste_falha before insert on vendaitem for each row execute function fn_teste_falha()");
    EXPECT_THROW(t->ImportaConta("C", c15, 15), std::exception);
    Sql("drop trigger teste_falha on vendaitem; drop function fn_teste_falha()");
    EXPECT_EQ(Linhas(id), 1);
    EXPECT_EQ(Texto("select ven_009::text from venda where ven_001=" + std::to_string(id)), "20.00");
    EXPECT_EQ(Inteiro("select count(*) from venda_importada where id_venda_origem=" + std::to_string(c15)), 0);
    EXPECT_EQ(t->cdscomanda.RecordCount(), 1);
    EXPECT_EQ(Situacao(c15), 8);
    EXPECT_EQ(Linhas(c15), 2);
    // Tried again, it comes in whole.
    ASSERT_TRUE(t->ImportaConta("C", c15, 15)) << dialogs.LastMessage();
    EXPECT_EQ(Linhas(id), 3);
    EXPECT_DOUBLE_EQ(t->VendaAtual().total_venda, 34.5);
}

TEST_F(PDV, AParkedSaleKeepsItsImportsAndRecalledClosesThem) {
    const int c12 = NovaConta("C", 12, {{kXBurguer, 1, 20}});
    auto t = Tela();
    ASSERT_TRUE(t->ImportaConta("C", c12, 12));
    const int id = t->IdVenda();
    dialogs.Answer(DialogResult::Yes);
    t->acSalvaVendaExecute();
    EXPECT_EQ(Situacao(id), 21);
    // The new sale closes alone: the parked sale's account is not touched.
    Codigo(*t, "12");
    const int outra = t->IdVenda();
    PagaEmDinheiro(6);
    t->acFecharVendaExecute();
    EXPECT_EQ(Situacao(outra), 1);
    EXPECT_EQ(Situacao(c12), 8);
    // Recalled, it brings its import back and its closing deletes the account.
    t->acAberturaExecute();
    dialogs.OnModal("TfrmPesquisavendabalcao2", [](ModalScreen& s) {
        auto& l = TelaDe<TfrmPesquisavendabalcao2>(s);
        l.btFinalizarVendaClick();
        return l.Tag == 1 ? 1 : 2;
    });
    dialogs.Answer(DialogResult::Yes);
    t->acBuscarVendaExecute();
    ASSERT_EQ(t->IdVenda(), id);
    EXPECT_EQ(t->cdscomanda.RecordCount(), 1);
    PagaEmDinheiro(20);
    t->acFecharVendaExecute();
    EXPECT_EQ(Situacao(id), 1) << dialogs.LastMessage();
    EXPECT_FALSE(Existe(c12));
}

TEST_F(PDV, AccountsThatCannotBeChargedHereAreNotImportedOrClosed) {
    const int pago = NovaConta("C", 30, {{kXBurguer, 1, 20}});
    Sql("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor) values (" + std::to_string(pago) +
        ", 1, 1, 10)");
    const int c12 = NovaConta("C", 12, {{kXBurguer, 1, 20}});
    auto t = Tela();
    // Advance payments in force: refused, nothing written.
    EXPECT_FALSE(t->ImportaConta("C", pago, 30));
    EXPECT_EQ(dialogs.LastMessage(), kMsgContaComAntecipado);
    EXPECT_EQ(Linhas(t->IdVenda()), 0);
    EXPECT_EQ(Importadas(), 0);
    // Imported once: another checkout sale cannot take it too.
    ASSERT_TRUE(t->ImportaConta("C", c12, 12));
    {
        const int id = t->IdVenda();
        Sql("update venda set terminal_abertura = 'OUTRO' where ven_001 = " + std::to_string(id));
        auto outra = Tela();
        EXPECT_FALSE(outra->ImportaConta("C", c12, 12));
        EXPECT_EQ(dialogs.LastMessage(), "Esta conta já foi importada em outra venda do PDV!");
        EXPECT_EQ(Linhas(outra->IdVenda()), 0);
        Sql("update venda set terminal_abertura = null where ven_001 = " + std::to_string(id));
    }
    // A line launched on the tab after the import: the closing refuses before anything is charged,
    // and the tab keeps every line.
    Sql("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values (1, " +
        std::to_string(c12) + ", 2, 2, 1, 6, 6, 4)");
    PagaEmDinheiro(20);
    t->acFecharVendaExecute();
    EXPECT_EQ(dialogs.LastMessage(),
              "A comanda 12 foi alterada depois de importada para esta venda. Cancele a venda e importe-a novamente.");
    EXPECT_EQ(Situacao(t->IdVenda()), 0);
    EXPECT_EQ(Linhas(c12), 2);
    EXPECT_EQ(Inteiro("select count(*) from encerravenda"), 0);
}

// ---------------------------------------------------------------- the real window

TEST_F(PDV, TheWindowAfterThreeItemsAndItsFontsFromTheDesignedSizes) {
    auto t = Tela();
    t->setWindowState(Qt::WindowNoState);
    t->resize(1024, 768);
    ASSERT_TRUE(ShowActive(*t));
    for (const char* codigo : {"789", "2*12", "13"}) {
        QTest::keyClicks(t->edCodProduto, codigo);
        QTest::keyClick(t->edCodProduto, Qt::Key_Return);
    }
    ASSERT_EQ(t->cdsGrade.RecordCount(), 3) << dialogs.LastMessage();
    EXPECT_EQ(t->lbTotalVenda->text().toStdString(), "40,50");
    EXPECT_EQ(t->lbStatus->text().toStdString(), "CAIXA OCUPADO");
    // F5: the key list beside the checkout, the keys of screens still to come hidden; Ctrl+F opens
    // the fiscal printer menu.
    QTest::keyClick(t->edCodProduto, Qt::Key_F5);
    ASSERT_NE(t->frmItens, nullptr);
    EXPECT_TRUE(t->frmItens->isVisible());
    std::vector<std::string> teclas;
    for (QLabel* l : t->frmItens->lbTeclas)
        if (!l->isHidden()) teclas.push_back(l->property("texto").toString().toStdString());
    EXPECT_EQ(teclas.front(), "\r\n[F2] Pesquisar Produto\r\n[F3] Cancelar Produto ");
    EXPECT_EQ(teclas.size(), 11u);
    QTest::keyClick(t->frmItens, Qt::Key_Escape);
    EXPECT_FALSE(t->frmItens->isVisible());
    bool menuFiscal = false;
    dialogs.OnModal("TfrmPDVMenuFiscalECF", [&](ModalScreen& s) {
        auto& menu = TelaDe<TfrmPDVMenuFiscalECF>(s);
        menuFiscal = menu.windowTitle().toStdString() == "Menu Fiscal - ECF";
        return 2;
    });
    QTest::keyClick(t->edCodProduto, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(menuFiscal);
    // Resized again and again, the fonts keep the size the screen gives their designed size.
    const int largura = t->screen()->geometry().width();
    const long d = 100 - std::lround(1024.0 * 100 / largura);
    const int esperado = int(std::lround(40 + double(d) * 40 / 100));
    for (int i = 0; i < 3; ++i) {
        t->resize(1000 + i * 10, 700);
        QApplication::processEvents();
        EXPECT_EQ(t->lbTotalVenda->font().pixelSize(), esperado);
    }
    t->resize(1024, 768);
    QApplication::processEvents();
    const QImage shot = t->grab().toImage();
    const char* binario = std::getenv("VANTRE_BINARY_DIR");
    const QString pastaArtefatos = QString::fromUtf8(binario ? binario : ".") + "/artifacts/sales";
    ASSERT_TRUE(QDir().mkpath(pastaArtefatos));
    ASSERT_TRUE(shot.save(pastaArtefatos + "/pdv.png", "PNG"));
}

}  // namespace
