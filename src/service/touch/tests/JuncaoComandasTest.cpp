// The tab account screen: a tab loaded, other tabs joined under it and saved into its sale whole
// (every line with its status, the advances and their cash rows; the joined sales gone), only the
// bill, saving, the checkout and leaving while a join is pending, the service fee, the conference
// bill at 48 and 42 columns, and items added through the order pad growing an equal line.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "support/Golden.h"
#include "service/mesa/tests/MesaTeste.h"
#include "base/Exception.h"
#include "service/touch/uJuncaoefechamentocomanda.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre::test {
namespace {

// Drives the screen through its own handlers and then checks both what it shows and what the
// database holds. Tabs are created with Conta, loaded as the main one or joined under it, and a
// new screen is built after the settings it depends on are stored.
class JuncaoComandas : public MesaTeste {
protected:
    std::unique_ptr<TfrmJuncaoefechamentocomanda> Tela() {
        return std::make_unique<TfrmJuncaoefechamentocomanda>(nullptr);
    }
    // Calls the Enter handler directly, so the load and the questions it asks have finished when
    // this returns. An answer to such a question must be queued beforehand.
    static void Carrega(TfrmJuncaoefechamentocomanda& t, const char* numero) {
        t.edComanda->setText(numero);
        t.edComandaEnter();
    }
    static void Junta(TfrmJuncaoefechamentocomanda& t, const char* numero) {
        t.edJuntar->setText(numero);
        t.edJuntarEnter();
    }
    // Which of F2..F8 are enabled, as their keys.
    static std::string Ligados(const TfrmJuncaoefechamentocomanda& t) {
        std::string s;
        // The order of this table is the order of the digits in the result, so "2346" can be
        // compared as plain text.
        const std::pair<QPushButton*, const char*> b[] = {{t.btPesquisar, "2"}, {t.btExcluir, "3"}, {t.btTransferir, "4"},
                                                          {t.btConta, "5"},     {t.btFechar, "6"},  {t.btSalvar, "7"}};
        for (const auto& [botao, tecla] : b)
            if (botao->isEnabled()) s += tecla;
        return s;
    }
};

// Walks one screen through refusals and successes in turn, so each step starts from the state the
// previous one left. Sales with sit_001 8 and 21 can be loaded or joined; the one with 1 is
// answered as having no consumption.
TEST_F(JuncaoComandas, TabsAreLoadedAndJoinedWithTheirMessages) {
    const int dez = Conta("C", 10, 8, {{kXBurguer, 1, 20}});
    const int doze = Conta("C", 12, 21, {{kRefri, 2, 6}});
    Conta("C", 14, 1, {{kRefri, 1, 6}});  // closed
    auto t = Tela();
    EXPECT_EQ(Ligados(*t), "");
    // Joining needs a main tab, and none is loaded yet.
    Junta(*t, "12");
    EXPECT_EQ(dialogs.LastMessage(), "Informe a comanda antes de juntar!");
    Carrega(*t, "14");
    EXPECT_EQ(dialogs.LastMessage(), "Essa comanda não possui consumo!");
    Carrega(*t, "10");
    // The refused tab 14 left no main tab behind, so tab 10 loads without a question.
    EXPECT_EQ(t->venda_principal, dez);
    EXPECT_EQ(Ligados(*t), "2346");
    Carrega(*t, "10");
    EXPECT_EQ(dialogs.LastMessage(), "Comanda já informada!");
    // The main tab itself counts as already selected, just as a tab joined before does.
    Junta(*t, "10");
    EXPECT_EQ(dialogs.LastMessage(), "Comanda já selecionada!");
    Junta(*t, "12");
    Junta(*t, "12");
    EXPECT_EQ(dialogs.LastMessage(), "Comanda já selecionada!");
    // One line from each tab; the second attempt to join 12 added nothing.
    EXPECT_EQ(t->Mostrados().size(), 2u);
    // A join pending: the bill and saving only (the checkout and leaving stay).
    EXPECT_EQ(Ligados(*t), "57");
    EXPECT_TRUE(t->btSair->isEnabled());
    // 1 x 20.00 from tab 10 plus 2 x 6.00 from tab 12.
    EXPECT_EQ(t->lbTotal->text().toStdString(), "R$ 32,00");
    // Another tab as the main one drops the join when confirmed.
    dialogs.Answer(DialogResult::No);
    // Tab 12 is at this point a joined tab, yet it may be asked for as the main one. Answering No
    // keeps tab 10 and its join.
    Carrega(*t, "12");
    EXPECT_EQ(t->venda_principal, dez);
    dialogs.Answer(DialogResult::Yes);
    Carrega(*t, "12");
    EXPECT_EQ(dialogs.LastMessage(), "Já existe uma venda ativa! Gostaria de de carregar a comanda informada?");
    EXPECT_EQ(t->venda_principal, doze);
    // One line is left, tab 12's own: the line of tab 10 went from the screen with the dropped
    // join.
    EXPECT_EQ(t->Mostrados().size(), 1u);
    // Leaving with a tab loaded asks first.
    dialogs.Answer(DialogResult::No);
    // The queued No keeps the screen open; the check is that closing goes through the question at
    // all.
    t->reject();
    EXPECT_EQ(dialogs.LastMessage(), "Deseja mesmo sair? Todas as alterações não salvas serão perdidas!");
}

// Saves three tabs into one and checks the stored lines, the money rows and the screen. The data
// covers what a careless move would lose: a cancelled line with its reason, a fraction group, and
// an advance payment with its cash row.
TEST_F(JuncaoComandas, SavingMovesEveryLineAndTheAdvancesAndTheJoinedTabsGo) {
    const int dez = Conta("C", 10, 8, {{kXBurguer, 1, 20}});
    const int doze = Conta("C", 12, 8, {{kRefri, 2, 6}, {kSuco, 1, 8.5}});
    const int quinze = Conta("C", 15, 21, {{kPizza, 0.5, 40}, {kPizza, 0.5, 40}});
    Sql("update vendaitem set sit_001 = 2, justificativa_cancelamento = 'ERRO' where ite_001 = 2 and ven_001 = " +
        std::to_string(doze) + "; update vendaitem set item_fracionado = 1 where ven_001 = " + std::to_string(quinze) +
        "; insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_venda, antecipado)"
        " values (1, 1, 1, 'E', 10, " + std::to_string(quinze) + ", true);"
        "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_caixa, id_caixaitem)"
        " values (" + std::to_string(quinze) + ", 1, 1, 10, 1, 1)");
    auto t = Tela();
    Carrega(*t, "10");
    Junta(*t, "12");
    Junta(*t, "15");
    t->btSalvarClick();
    // The joined sales are deleted, not just emptied.
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 in (" + std::to_string(doze) + ", " +
                      std::to_string(quinze) + ")"),
              0);
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || mat_001 || ':' || sit_001 || ':' ||"
                    " coalesce(item_fracionado::text, '-'), ' ' order by ite_001) from vendaitem where ven_001 = " +
                    std::to_string(dez)),
              "1:1:4:- 2:2:4:- 3:6:2:- 4:3:4:1 5:3:4:1");
    EXPECT_EQ(Linha(dez, 3, "justificativa_cancelamento"), "ERRO");
    // The advance and its cash row must both point to the main sale, or they would refer to a sale
    // that is gone.
    EXPECT_EQ(Texto("select id_venda::text from venda_pag_antecipado"), std::to_string(dez));
    EXPECT_EQ(Texto("select id_venda::text from caixaitem"), std::to_string(dez));
    // 20.00 + 12.00 + 2 x 20.00 = 72.00. The cancelled 8.50 is left out, and the advance of 10.00
    // does not lower the total.
    EXPECT_EQ(Venda(dez, "ven_009, sit_001"), "72.00|8");
    // The screen shows the main tab again, nothing pending.
    EXPECT_EQ(t->venda_principal, dez);
    EXPECT_EQ(t->edComanda->text().toStdString(), "10");
    // Five lines are stored but four are shown: the cancelled one is not listed.
    EXPECT_EQ(t->Mostrados().size(), 4u);
    EXPECT_EQ(Ligados(*t), "2346");
}

// The save must be all or nothing: with one joined sale locked, the lines of the others may not
// move either.
TEST_F(JuncaoComandas, ASaveRefusedUnderAClosingMovesNothing) {
    const int dez = Conta("C", 10, 8, {{kXBurguer, 1, 20}});
    const int doze = Conta("C", 12, 8, {{kRefri, 2, 6}});
    auto t = Tela();
    Carrega(*t, "10");
    Junta(*t, "12");
    // Another workstation's closing holds tab 12.
    TConexao outra;
    // The lock is taken on a second connection, as another workstation would hold it, and stays
    // held through the save because the lock object lives to the end of the test.
    ConectaTeste(outra);
    TBloqueioVenda fechamento(outra, 1, doze);
    ASSERT_TRUE(fechamento.Bloqueia());
    t->btSalvarClick();
    EXPECT_EQ(dialogs.LastMessage(), kMsgVendaEmEncerramento);
    EXPECT_EQ(Linhas(dez), 1);
    EXPECT_EQ(Linhas(doze), 1);
    // The join is still on the screen, so the user can save again once the closing is over.
    EXPECT_TRUE(t->JuncaoPendente());
}

// Checks the amounts and the text of the bill for two joined tabs at both paper widths. The
// products are 2 x 20.00 + 6.00 from tab 10 and 54.00 from tab 12.
TEST_F(JuncaoComandas, TheServiceFeeAndTheConferenceBillAt48And42Columns) {
    GravaLogicoXML("TAXAADICIONALCOMANDA", true, ArquivoConfiguracao());
    GravaTextoXML("EDMENSAGEMTXSERVICOCOMANDA", "TAXA DE SERVICO OPCIONAL", ArquivoConfiguracao());
    Conta("C", 10, 8, {{kXBurguer, 2, 20}, {kRefri, 1, 6}});
    const int doze = Conta("C", 12, 8, {{kPizza, 1, 54}});
    // The discount is put on the joined tab, so the label showing R$ 4,00 proves that the
    // discounts of joined lines are counted too.
    Sql("update vendaitem set desconto = 4 where ven_001 = " + std::to_string(doze));
    ProjetoAtual().sInfoDevSistema2 = "VANTRE SISTEMAS";
    for (const int colunas : {48, 42}) {
        SCOPED_TRACE(colunas);
        // Stored before the screen is built: the width is already expected right after
        // construction.
        GravaNumeroXML("COLUNAS", colunas, ArquivoConfigImpressoraPOS("CAIXA"));
        auto t = Tela();
        EXPECT_EQ(t->numero_colunas_impressora, colunas);
        Carrega(*t, "10");
        Junta(*t, "12");
        // Products of 100.00: services 10.00 and total 110.00, whatever the discounts.
        EXPECT_EQ(t->lbProdutos->text().toStdString(), "R$ 100,00");
        EXPECT_EQ(t->lbServicos->text().toStdString(), "R$ 10,00");
        EXPECT_EQ(t->lbDescontos->text().toStdString(), "R$ 4,00");
        EXPECT_EQ(t->lbTotal->text().toStdString(), "R$ 110,00");
        std::string cupom = t->CupomConferencia();
        const std::string versao = "Versão " + VersaoArquivo("");
        // The version would change the text with each release, so it is replaced by a fixed word
        // before the comparison. Were it absent from the bill, find would return npos and replace
        // would throw, which fails the test.
        cupom.replace(cupom.find(versao), versao.size(), "Versão X");
        const std::string nome = "conferencia_comanda_" + std::to_string(colunas) + ".txt";
        EXPECT_EQ(cupom, ::vantre::test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, cupom)) << nome;
        // Shown for the cash printer.
        dialogs.OnModal("TfrmVisualizaRelatorioTexto", [](ModalScreen&) { return 2; });
        t->btContaClick();
        // The bill is shown in the text viewer, whose handler was queued above because it opens
        // inside btContaClick.
        EXPECT_EQ(dialogs.Shown().back().Text, "TfrmVisualizaRelatorioTexto");
    }
}

// Opens the pad from the tab screen and follows the order back to it. With grouping on, a burger
// equal to the stored one raises that line's quantity, while the soft drink, new to the tab, gets
// a line of its own.
TEST_F(JuncaoComandas, ItemsAddedThroughThePadGrowAnEqualLine) {
    GravaLogicoXML("CKAGRUPARITENSIGUAISCOMANDA", true, ArquivoConfiguracao());
    const int dez = Conta("C", 10, 8, {{kXBurguer, 1, 20}});
    auto t = Tela();
    EXPECT_FALSE(t->btPDV->isVisibleTo(t.get()));  // the checkout is not registered here
    Carrega(*t, "10");
    // Runs inside btPesquisarClick. Codes 789 and 12 are products 1 and 2.
    dialogs.OnModal("TfrmVendaTouchInsercao", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaTouchInsercao>(s);
        EXPECT_EQ(p.id_garcom, 1);  // the logged-in user
        for (const char* codigo : {"789", "12"}) {
            p.edCodigo->setText(codigo);
            p.btBuscarClick();
            p.btAdicionarClick();
        }
        // 1 is returned just when the pad accepts the order, so a refused confirmation reaches the
        // tab screen as a cancelled pad.
        return p.btConfirmarClick() ? 1 : 0;
    });
    t->btPesquisarClick();
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || mat_001 || ':' || ite_002::numeric(15,1) || ':' || ite_011,"
                    " ' ' order by ite_001) from vendaitem where ven_001 = " + std::to_string(dez)),
              "1:1:2.0:S 2:2:1.0:S");
    // 2 x 20.00 + 6.00: the screen has reloaded the tab after the pad closed.
    EXPECT_EQ(t->lbProdutos->text().toStdString(), "R$ 46,00");
}

}  // namespace
}  // namespace vantre::test
