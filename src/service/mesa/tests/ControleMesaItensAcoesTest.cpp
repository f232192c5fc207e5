// The item actions on stored sale lines at the sales tests' snack bar: what each mode's
// confirmation writes, the discount and quantity rules, the cancellation of a line or a whole
// fractional item with its justification and its ticket on the cash printer queue, the options of
// a line and of a fraction group, and the option rewrite that fails as a whole.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QSpinBox>
#include <QTabWidget>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>

#include "BalcaoTeste.h"
#include "base/Exception.h"
#include "service/TelasService.h"
#include "service/mesa/uControleMesaItensAcoes.h"
#include "shell/forms/Telas.h"
#include "shell/venda/BloqueioVenda.h"
#include "support/CupsTestServer.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

using Tela = TfrmControleMesaItensAcoes;

class ItensAcoes : public BalcaoTeste {
protected:
    // Table 7 replaces the fixture's tables because Tipo points sales at it and the ticket test
    // looks for its name. The screens are registered for the test that opens the dialog by name.
    void SetUp() override {
        BalcaoTeste::SetUp();
        Sql("delete from mesa; insert into mesa (mes_001, emp_001, mes_002, mes_003) values (7, 1, 'MESA 07', 7)");
        RegistraTelasService();
    }
    // The trigger is dropped here and not in the test that creates it, so it goes away even when
    // that test stops halfway; left in place, it would refuse option inserts in later tests. The
    // clause "if exists" serves the tests that never create it.
    void TearDown() override {
        Sql("drop trigger if exists falha_opcional on vendaitemopcional; delete from mesa");
        BalcaoTeste::TearDown();
    }

    // Takes the mode before the user, while the dialog's constructor wants the user first;
    // swapping the two would still compile, since both are int. The fixed false is the temporary
    // mode, and nro_item 0 shows all the lines of the sale.
    std::unique_ptr<Tela> Abre(int venda, int modo, bool touch = false, int usuario = 1, int nro_item = 0) {
        return std::make_unique<Tela>(nullptr, venda, usuario, modo, touch, false, nro_item);
    }
    // Makes the sale a table ("M", table 7) or a tab ("C", number 15) or another kind.
    void Tipo(int venda, const char* tipo) {
        // One live account per table and tab: an earlier one of the test leaves table 7 and tab 15.
        ExecutaSQLParametros("update venda set ven_025=null, ven_026=null where ven_001<>:v", VariantArray{venda});
        // The table and the tab number are both set whatever the kind, so a test can tell that the
        // dialog goes by ven_024 and not by which number is filled in. The status becomes 8 as
        // well, so the sale counts as open afterwards.
        ExecutaSQLParametros("update venda set ven_024=:t, ven_025=7, ven_026=15, sit_001=8 where ven_001=:v",
                             {std::string(tipo), venda});
    }
    // Lines that carry the same group number within a sale are the parts of one fractional item;
    // the list holds stored line numbers, not rows of the grid.
    void Fraciona(int venda, int grupo, std::initializer_list<int> itens) {
        for (int i : itens)
            ExecutaSQLParametros("update vendaitem set item_fracionado=:g where ven_001=:v and ite_001=:i",
                                 {grupo, venda, i});
    }
    // concat_ws skips nulls, so a null column vanishes from the result together with its
    // separator. A test that has to see a null must wrap the column in coalesce, as those reading
    // ite_006 do.
    std::string Linha(int venda, int item, const std::string& colunas) {
        return Texto("select concat_ws('|', " + colunas + ") from vendaitem where ven_001=" + std::to_string(venda) +
                     " and ite_001=" + std::to_string(item));
    }
    // The sale's stored options as "line:option:qtde", ordered.
    std::string Opcionais(int venda) {
        // The cast to float8 drops trailing zeros, so a stored quantity of two reads as "1:1:2"
        // whatever the scale of the column.
        return Texto("select coalesce(string_agg(id_vendaitem || ':' || id_opcional || ':' || qtde::float8, ' '"
                     " order by id_vendaitem, id_opcional), '') from vendaitemopcional where id_venda=" +
                     std::to_string(venda));
    }
    void OpcionaisCadastro() {
        // OVO, in status 3, is linked to the burger so that a list which forgot to leave out
        // inactive options would show it. The lists are sorted by description, and tests pick
        // options by that position: for the burger 0 is BACON and 1 CHEDDAR; for the pizza 0 is
        // CATUPIRY, 1 CHEDDAR and 2 MASSA FINA.
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor, tipo, id_situacao) values"
            " (1, 1, 'BACON', 3.00, 3, 4), (2, 1, 'CHEDDAR', 2.50, 3, 4), (3, 1, 'CATUPIRY', 4.00, 2, 4),"
            " (4, 1, 'MASSA FINA', 0, 1, 4), (5, 1, 'OVO', 1.00, 3, 3);"
            "insert into materiais_opcional (id_material, id_opcional, id_empresa) values"
            " (1, 1, 1), (1, 2, 1), (1, 5, 1), (3, 2, 1), (3, 3, 1), (3, 4, 1)");
    }
};

// ---- Observation, discount, quantity ----

TEST_F(ItensAcoes, ObservationWritesEveryLineShownAndNothingElse) {
    const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}});
    Sql("update vendaitem set ite_005 = 25 where ite_001 = 1");  // a total the observation must not touch
    auto t = Abre(v, Tela::mdObservacao);
    // Each mode shows its own page; the discount page standing in for the observation page would
    // mean that the mode was not applied.
    EXPECT_FALSE(t->pgAcoes->isTabVisible(t->pgAcoes->indexOf(t->tsDesconto)));
    EXPECT_TRUE(t->pgAcoes->isTabVisible(t->pgAcoes->indexOf(t->tsObservacao)));
    t->SelecionaLinha(1);
    t->AlteraObservacao("SEM GELO");
    ASSERT_TRUE(t->btConfirmaClick());
    EXPECT_EQ(t->Tag, 1);
    // The "-" stands for null: the first line's missing observation must stay null and not turn
    // into an empty text when the confirmation writes the lines. Its total stays 25.00, where
    // quantity times price would give 20.00.
    EXPECT_EQ(Linha(v, 1, "coalesce(ite_006,'-'), ite_005, desconto"), "-|25.00|0.00");
    EXPECT_EQ(Linha(v, 2, "ite_006, ite_005"), "SEM GELO|12.00");
}

TEST_F(ItensAcoes, DiscountRulesAndTheRewrittenLineTotal) {
    struct Caso {
        const char* nome;
        double qtd, preco, acrescimo;
        bool por_valor;
        Variant informado;
        const char* gravado;  // desconto|ite_005
    };
    // The base of the discount is quantity x price + surcharge, so 2 x 6.00 + 1.00 caps the amount
    // at 13.00. In the second case 1.00 over 3 units does not divide into whole cents: 3 x 0.33 =
    // 0.99 is stored as discount, and the cent left over stays in the total, 30.00 - 0.99 = 29.01.
    const Caso casos[] = {
        {"percent", 3, 10.00, 0, false, 10.0, "3.00|27.00"},
        {"amount whose remainder moves to the total", 3, 10.00, 0, true, 1.00, "0.99|29.01"},
        {"amount above the line is the whole line", 2, 6.00, 1.00, true, 50.0, "13.00|0.00"},
        {"negative amount is none", 2, 6.00, 1.00, true, -5.0, "0.00|13.00"},
        {"empty amount is none", 2, 6.00, 0, true, Variant(Null), "0.00|12.00"},
        {"percent above 100 is 100", 1, 8.50, 0, false, 150.0, "8.50|0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int v = NovaVenda({{kXBurguer, c.qtd, c.preco}, {kSuco, 1, 8.50}});
        // The second line's stored total holds more than its value (options priced in): rewritten too.
        ExecutaSQLParametros("update vendaitem set acrescimo=:a, ite_005=ite_005+:a where ven_001=:v and ite_001=1",
                             {c.acrescimo, v});
        Sql("update vendaitem set ite_005 = 11.50 where ite_001 = 2 and ven_001 = " + std::to_string(v));
        auto t = Abre(v, Tela::mdDesconto);
        // The amount is passed as a Variant because one case leaves it null, as an emptied field
        // does; the percentage is always a number here.
        if (c.por_valor) t->AlteraDescontoValor(c.informado);
        else t->AlteraDescontoPerc(c.informado.AsFloat());
        ASSERT_TRUE(t->btConfirmaClick());
        EXPECT_EQ(Linha(v, 1, "desconto, ite_005"), c.gravado);
        EXPECT_EQ(Linha(v, 2, "desconto, ite_005"), "0.00|8.50");
    }
}

TEST_F(ItensAcoes, QuantityRulesAndWhatTheConfirmationWrites) {
    const int v = NovaVenda({{kXBurguer, 2, 10.00}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 40.00}});
    Sql("update vendaitem set desconto = 2.00, ite_005 = 18.00 where ite_001 = 1 and ven_001 = " + std::to_string(v));
    Fraciona(v, 2, {2, 3});
    auto t = Abre(v, Tela::mdQuantidade);
    struct Caso {
        int linha;
        Variant qtd;
        const char* mensagem;  // nullptr: accepted
        double fica;
    };
    // The cases run on one open dialog, and the last column is what the dataset holds after each.
    // A null is accepted but changes nothing, and a fractional part may be given the quantity it
    // already has, just not another one. 0.0004 is refused although it is above zero. The last
    // case leaves 3 pending for the steps after the loop.
    const Caso casos[] = {
        {0, 0.0, "Quantidade inválida!", 2},
        {0, -1.0, "Quantidade inválida!", 2},
        {0, 0.0004, "Quantidade inválida!", 2},
        {0, 1000000.0, "Quantidade inválida!", 2},
        {0, Variant(Null), nullptr, 2},
        {1, 1.0, "Este item faz parte de uma composição (item fracionado), não é possível alterar sua quantidade!", 0.5},
        {1, 0.5, nullptr, 0.5},
        {0, 3.0, nullptr, 3},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.qtd.IsEmpty() ? std::string("null") : c.qtd.AsString());
        // Cleared before each edit, so an empty message list proves that an accepted quantity
        // raised no box.
        dialogs.Clear();
        t->SelecionaLinha(c.linha);
        EXPECT_EQ(t->AlteraQuantidade(c.qtd), c.mensagem == nullptr);
        EXPECT_EQ(dialogs.Messages().empty() ? std::string() : dialogs.LastMessage(), c.mensagem ? c.mensagem : "");
        EXPECT_DOUBLE_EQ(t->cdsVendaItem.FieldByName("qtdevenda").AsFloat(), c.fica);
    }
    // The refused edit in the field is posted by "Confirma", which then writes nothing.
    t->SelecionaLinha(0);
    t->edQuantidade->selectAll();
    QTest::keyClicks(t->edQuantidade, "0");
    EXPECT_FALSE(t->btConfirmaClick());
    // The accepted 3 was still pending when the typed 0 was refused, and it did not reach the
    // table either: a confirmation with an invalid field writes none of the changes.
    EXPECT_EQ(Linha(v, 1, "ite_002"), "2.0000");
    // The accepted 3 keeps the line's 10 % discount: 3.00 of 30.00.
    t->AlteraQuantidade(3.0);
    ASSERT_TRUE(t->btConfirmaClick());
    // The stored discount of 2.00 was 10 % of 2 x 10.00, and it is this proportion that follows
    // the new quantity, not the amount. The quantity to print grows along with the quantity sold.
    EXPECT_EQ(Linha(v, 1, "ite_002, quantidade_impressao, desconto, ite_005"), "3.0000|3.0000|3.00|27.00");
    EXPECT_EQ(Linha(v, 2, "ite_002, ite_005"), "0.5000|20.00");
}

TEST_F(ItensAcoes, DiscountAndQuantityNeverWriteOverALineChangedMeanwhile) {
    struct Caso {
        int modo;
        const char* outro_terminal;  // what another workstation does to line 1 while the dialog is open
    };
    // Between them the cases touch the quantity with the total, the status and the unit price of
    // the line. A discount or a total worked out from the values read at opening would be wrong
    // after any of these changes.
    const Caso casos[] = {
        {Tela::mdDesconto, "ite_002 = ite_002 + 1, ite_005 = ite_005 + 20"},  // more launched onto the line
        {Tela::mdQuantidade, "sit_001 = 2"},
        {Tela::mdQuantidade, "ite_003 = 22"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.outro_terminal);
        const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 1, 6.00}});
        auto t = Abre(v, c.modo);
        Sql(std::string("update vendaitem set ") + c.outro_terminal + " where ite_001 = 1 and ven_001 = " +
            std::to_string(v));
        const std::string antes = Linha(v, 1, "ite_002, ite_003, ite_005, desconto, sit_001") + " " +
                                  Linha(v, 2, "ite_002, ite_005, desconto");
        if (c.modo == Tela::mdDesconto) t->AlteraDescontoPerc(50);
        else t->AlteraQuantidade(2.0);
        dialogs.Clear();
        EXPECT_FALSE(t->btConfirmaClick());
        EXPECT_EQ(t->Tag, 0);
        EXPECT_NE(dialogs.LastMessage().find("alterados em outro terminal"), std::string::npos) << dialogs.LastMessage();
        EXPECT_EQ(Linha(v, 1, "ite_002, ite_003, ite_005, desconto, sit_001") + " " +
                      Linha(v, 2, "ite_002, ite_005, desconto"),
                  antes);
        // The lines as they are now: a second confirmation goes through.
        EXPECT_TRUE(t->btConfirmaClick());
    }
}

// ---- Cancellation ----

// Every mode's confirmation is a write of the sale: refused while another workstation's closing
// holds it (the dialog stays, for another try), and refused for good once it was closed there
// (the dialog closes); nothing of it is written either way.
TEST_F(ItensAcoes, EveryModeIsRefusedWhileAClosingHoldsTheSaleAndAfterItClosedElsewhere) {
    // Needed by the options case, which picks the first option offered for the burger.
    OpcionaisCadastro();
    struct Caso {
        const char* nome;
        int modo;
        std::function<void(Tela&)> altera;
    };
    const std::vector<Caso> casos = {
        {"observação", Tela::mdObservacao, [](Tela& t) { t.AlteraObservacao("SEM GELO"); }},
        {"desconto", Tela::mdDesconto, [](Tela& t) { t.AlteraDescontoPerc(10); }},
        {"cancelamento", Tela::mdCancelamento, [](Tela& t) { t.edJustificativa->setText("errado"); }},
        {"opcionais", Tela::mdOpcionais, [](Tela& t) { t.AdicionaOpcional(0); }},
        {"quantidade", Tela::mdQuantidade, [](Tela& t) { t.AlteraQuantidade(3.0); }},
    };
    // The closing runs on a connection of its own, because in PostgreSQL a session is not stopped
    // by locks that it holds itself.
    TConexao outra;
    ConectaTeste(outra);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}});
        // Folds the lines and the number of stored options into one text, so the same comparison
        // serves all five modes whichever columns or table they write.
        const auto estado = [&] {
            return Texto("select string_agg(concat_ws('|', ite_001, sit_001, ite_002, desconto, ite_005,"
                         " coalesce(ite_006, '-')), ';' order by ite_001) || '/' || (select count(*) from vendaitemopcional"
                         " where id_venda = " + std::to_string(v) + ") from vendaitem where ven_001 = " + std::to_string(v));
        };
        const std::string antes = estado();
        auto t = Abre(v, c.modo);
        c.altera(*t);
        {
            // The inner block ends the hold before the sale is closed below. Otherwise the second
            // try would meet the hold again and show the first message instead of the one for a
            // closed sale.
            TBloqueioVenda fechamento(outra, 1, v);
            ASSERT_TRUE(fechamento.Bloqueia());
            EXPECT_FALSE(t->btConfirmaClick());
            EXPECT_EQ(dialogs.LastMessage(), "Esta venda está sendo encerrada em outra estação!");
            // A result of 0 means the dialog has not ended, so the pending change is still in it.
            // The next confirmation uses the same instance without entering the change again.
            EXPECT_EQ(t->result(), 0);
            EXPECT_EQ(estado(), antes);
        }
        ExecutaSQLParametros("update venda set sit_001 = 1 where ven_001 = :v", Variant(v));
        EXPECT_FALSE(t->btConfirmaClick());
        EXPECT_EQ(dialogs.LastMessage(), "Esta venda já foi encerrada em outra estação!");
        EXPECT_EQ(t->Tag, 0);
        EXPECT_EQ(estado(), antes);
    }
}

TEST_F(ItensAcoes, CancellingOnePartCancelsTheWholeGroupWithTheUserAndJustification) {
    const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 30.00}});
    Fraciona(v, 2, {2, 3});
    // The dialog is opened for user 2 instead of the default 1, so the stored
    // id_usuario_cancelamento shows that the acting user is the one recorded.
    auto t = Abre(v, Tela::mdCancelamento, false, 2);
    EXPECT_EQ(t->nNomeUsuario, "GERENTE");
    t->SelecionaLinha(2);
    t->edJustificativa->setText("CLIENTE DESISTIU");
    dialogs.Answer(DialogResult::No);  // not the whole item: nothing happens
    EXPECT_FALSE(t->btConfirmaClick());
    // Answering No leaves the three lines in status 4. The justification stays in the field, and
    // the same dialog is confirmed again below.
    EXPECT_EQ(Texto("select string_agg(sit_001::text, '' order by ite_001) from vendaitem"), "444");
    EXPECT_NE(dialogs.LastMessage().find("todos os itens serão removidos"), std::string::npos);

    ASSERT_TRUE(t->btConfirmaClick());  // the default answer: Yes
    EXPECT_EQ(t->Tag, 1);
    EXPECT_EQ(Linha(v, 1, "sit_001, coalesce(id_usuario_cancelamento, 0)"), "4|0");
    for (int i : {2, 3})
        EXPECT_EQ(Linha(v, i, "sit_001, id_usuario_cancelamento, justificativa_cancelamento"), "2|2|CLIENTE DESISTIU");
    EXPECT_EQ(t->cdsVendaItem.RecordCount(), 1);  // the lines were read again

    // An ordinary line: only that line.
    auto t2 = Abre(v, Tela::mdCancelamento);
    t2->edJustificativa->setText("ERRO");
    ASSERT_TRUE(t2->btConfirmaClick());
    EXPECT_EQ(Linha(v, 1, "sit_001, id_usuario_cancelamento, justificativa_cancelamento"), "2|1|ERRO");
}

TEST_F(ItensAcoes, TheJustificationIsAskedByTheSaleKindButNotInTouchMode) {
    struct Caso {
        const char* tipo;
        const char* chave;
        bool touch;
        bool recusa;
    };
    const Caso casos[] = {
        {"B", "CKEXIGEJUSTIFICATIVACANCITEMBALCAO", false, true},
        {"B", "CKEXIGEJUSTIFICATIVACANCITEMBALCAO", true, false},
        {"B", nullptr, false, false},
        {"P", "CKEXIGEJUSTIFICATIVACANCITEMPDV", false, true},
        {"M", "CKEXIGEJUSTIFICATIVACANCITEMMESA", false, true},
        {"C", "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", false, true},
        {"C", "CKEXIGEJUSTIFICATIVACANCITEMMESA", false, false},  // another kind's key
        {"D", "CKEXIGEJUSTIFICATIVACANCITEMBALCAO", false, false},
    };
    const char* const chaves[] = {"CKEXIGEJUSTIFICATIVACANCITEMBALCAO", "CKEXIGEJUSTIFICATIVACANCITEMPDV",
                                  "CKEXIGEJUSTIFICATIVACANCITEMMESA", "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + (c.chave ? c.chave : "-") + (c.touch ? " touch" : ""));
        // All four keys are written in every pass, true just for the case's own, because the
        // configuration file keeps what the previous case left there.
        for (const char* k : chaves) GravaLogicoXML(k, c.chave && std::string(k) == c.chave, ArquivoConfiguracao());
        const int v = NovaVenda({{kRefri, 1, 6.00}});
        if (std::string(c.tipo) != "B") Tipo(v, c.tipo);
        dialogs.Clear();
        auto t = Abre(v, Tela::mdCancelamento, c.touch);
        EXPECT_EQ(t->pgAcoes->isHidden(), c.touch);
        // Blanks alone do not count as a justification, so the refusing cases also prove that the
        // text is trimmed before it is checked.
        t->edJustificativa->setText("   ");
        EXPECT_EQ(t->btConfirmaClick(), !c.recusa);
        EXPECT_EQ(Linha(v, 1, "sit_001"), c.recusa ? "4" : "2");
        // The whole list is compared, not the last message: cancelling an ordinary line must raise
        // no box at all, neither a question nor a success message.
        EXPECT_EQ(dialogs.Messages(),
                  c.recusa ? std::vector<std::string>{"Informe o motivo do cancelamento para continuar!"}
                           : std::vector<std::string>{});
    }
}

// The kind of the sale comes with its lines. With the single line cancelled the list is empty, the
// kind stays blank, and both table settings read as off although they are switched on in the file.
// The confirmation then has nothing to cancel and returns false.
TEST_F(ItensAcoes, ASaleWithNoLineShownReadsNoKind) {
    for (const char* k : {"CKEXIGEJUSTIFICATIVACANCITEMMESA", "CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA"})
        GravaLogicoXML(k, true, ArquivoConfiguracao());
    const int v = NovaVenda({{kRefri, 1, 6.00}});
    Tipo(v, "M");
    Sql("update vendaitem set sit_001 = 2");
    auto t = Abre(v, Tela::mdCancelamento);
    EXPECT_TRUE(t->cdsVendaItem.IsEmpty());
    EXPECT_EQ(t->tipo_venda, "");
    EXPECT_FALSE(t->bExigeJustificativa);
    EXPECT_FALSE(t->bImprimeCupomCancelamento);
    EXPECT_FALSE(t->btConfirmaClick());
}

TEST_F(ItensAcoes, ATableCancellationPrintsEveryCancelledPartOnOneTicket) {
    CupsTestServer& cups = CupsTestServer::Instance();
    GravaLogicoXML("CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA", true, ArquivoConfiguracao());
    GravaTextoXML("CAMIMPCAIXA", cups.Queue(), ArquivoConfiguracao());
    const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 30.00}});
    Sql("update materiais set mat_003 = 'PIZZA MUSSARELA' where mat_001 = 3");
    Fraciona(v, 2, {2, 3});
    Tipo(v, "M");
    Sql("update venda set ven_029 = 4321");
    // The test server's output grows from one document to the next, so the size before the
    // confirmation marks where this ticket begins.
    const size_t antes = cups.Output().size();
    auto t = Abre(v, Tela::mdCancelamento, false, 2);
    EXPECT_TRUE(t->bImprimeCupomCancelamento);
    // Row 1 is the first half of the pizza, and the question about the whole item gets the default
    // answer. Both halves are cancelled, and both must come out on the ticket, while the burger
    // must not.
    t->SelecionaLinha(1);
    t->edJustificativa->setText("PEDIDO ERRADO");
    ASSERT_TRUE(t->btConfirmaClick());
    const std::string saida = cups.WaitDocument(antes);
    ASSERT_GT(saida.size(), antes);
    pasta.Write("ticket.pdf", saida.substr(antes));
    const std::string texto = PdfText(pasta.File("ticket.pdf"));
    for (const char* esperado :
         {"CANCELAMENTO DE ITEM", "MESA 07", "VENDA: 4321", "DATA: 15/12/2026 19:30", "USUÁRIO: GERENTE",
          "Descrição Qtde. Frac.", "PIZZA MUSSARELA 0,500 SIM", "OBSERVAÇÕES:", "PEDIDO ERRADO"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
    EXPECT_EQ(texto.find("X-BURGUER"), std::string::npos) << texto;
    size_t partes = 0;
    // Moves on one character past each hit to find the next. Two hits in the text of a single
    // document mean that both parts share one ticket.
    for (size_t p = texto.find("PIZZA MUSSARELA"); p != std::string::npos; p = texto.find("PIZZA MUSSARELA", p + 1))
        ++partes;
    EXPECT_EQ(partes, 2u) << texto;
    // 80 x 448 mm.
    const std::string info = CommandOutput("pdfinfo '" + pasta.File("ticket.pdf") + "' 2>&1");
    // A PDF measures in points of 1/72 inch: 80 / 25.4 x 72 = 226.772 and 448 / 25.4 x 72 =
    // 1269.92.
    EXPECT_NE(info.find("226.772 x 1269.92 pts"), std::string::npos) << info;

    // A ticket that cannot print is told; the cancellation stays.
    GravaTextoXML("CAMIMPCAIXA", "VANTRE_SEM_FILA", ArquivoConfiguracao());
    // The burger, the line left over from the first cancellation, is cancelled with a queue name
    // the server does not have. Printing comes after the write, so its failure must not undo the
    // cancellation or make the confirmation return false.
    auto t2 = Abre(v, Tela::mdCancelamento);
    t2->edJustificativa->setText("ERRO");
    ASSERT_TRUE(t2->btConfirmaClick());
    EXPECT_EQ(Linha(v, 1, "sit_001"), "2");
    EXPECT_NE(dialogs.LastMessage().find("Não foi possível imprimir"), std::string::npos) << dialogs.LastMessage();
}

TEST_F(ItensAcoes, ATicketShowsATabByItsNumberAndACounterSaleNeverPrints) {
    for (const char* k : {"CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA", "CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA"})
        GravaLogicoXML(k, true, ArquivoConfiguracao());
    const int comanda = NovaVenda({{kRefri, 1, 6.00}});
    Tipo(comanda, "C");
    auto t = Abre(comanda, Tela::mdCancelamento);
    EXPECT_TRUE(t->bImprimeCupomCancelamento);
    // The sale also carries table 7, set by Tipo, so this shows that the kind "C" chooses the
    // tab's number over the table's name.
    EXPECT_EQ(t->cdsVendaItem.FieldByName("descricao_mesa").AsString(), "COMANDA 15");
    // The table and tab settings are both on at this point, and none of these three kinds may pick
    // up either of them.
    for (const char* tipo : {"B", "P", "D"}) {
        const int v = NovaVenda({{kRefri, 1, 6.00}});
        Tipo(v, tipo);
        EXPECT_FALSE(Abre(v, Tela::mdCancelamento)->bImprimeCupomCancelamento) << tipo;
    }
}

// ---- Options ----

TEST_F(ItensAcoes, OptionsOfAFractionGroupAreAddedToAndRemovedFromEveryPart) {
    OpcionaisCadastro();
    const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kPizza, 0.5, 40.00}, {kPizza, 0.5, 40.00}});
    Fraciona(v, 2, {2, 3});
    Sql("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values (" +
        std::to_string(v) + ", 1, 1, 1, 2)");
    auto t = Abre(v, Tela::mdOpcionais);
    EXPECT_EQ(t->TextoTotalOpcionais(), "Total: R$ 3,00");  // line 1 with its BACON
    EXPECT_EQ(t->TextoItensOpcionais(), "Itens: 1 ");
    t->SelecionaLinha(1);
    // The pizza's active options, by description.
    std::vector<std::string> oferecidos;
    // Walks the dataset with its own cursor, which ends past the last row. The additions below go
    // by row position, so they do not depend on where the cursor stopped.
    for (t->cdsOpcional.First(); !t->cdsOpcional.Eof(); t->cdsOpcional.Next())
        oferecidos.push_back(t->cdsOpcional.FieldByName("descricao").AsString());
    EXPECT_EQ(oferecidos, (std::vector<std::string>{"CATUPIRY", "CHEDDAR", "MASSA FINA"}));
    t->edQtdeOpcional->setValue(0);  // a counter at 0 adds one
    t->AdicionaOpcional(0);          // CATUPIRY
    t->AdicionaOpcional(0);          // once only
    t->AdicionaOpcional(1);          // CHEDDAR
    EXPECT_EQ(t->cdsVendaItem.FieldByName("nro_item").AsInteger(), 2);  // the current line stays
    // CATUPIRY 4.00 + CHEDDAR 2.50. The group is counted once although each option will be stored
    // on both parts.
    EXPECT_EQ(t->TextoTotalOpcionais(), "Total: R$ 6,50");
    EXPECT_EQ(t->TextoItensOpcionais(), "Itens: 2 ");
    ASSERT_TRUE(t->btConfirmaClick());
    EXPECT_EQ(Opcionais(v), "1:1:2 2:2:1 2:3:1 3:2:1 3:3:1");

    // Removing CATUPIRY from the other part removes it from both.
    auto t2 = Abre(v, Tela::mdOpcionais);
    t2->SelecionaLinha(2);
    ASSERT_EQ(t2->cdsOpcionaisItem.Row(0)[5].AsString(), "CATUPIRY");  // type 2 before type 3
    // The position is that of the line's own option list, sorted by type and then checked above,
    // not that of the options on offer.
    t2->RemoveOpcional(0);
    EXPECT_EQ(t2->TextoItensOpcionais(), "Itens: 1 ");
    ASSERT_TRUE(t2->btConfirmaClick());
    EXPECT_EQ(Opcionais(v), "1:1:2 2:2:1 3:2:1");

    // Opened for one part only (the line just launched): the other part gets the option too.
    auto t3 = Abre(v, Tela::mdOpcionais, false, 1, 3);
    ASSERT_EQ(t3->cdsVendaItem.RecordCount(), 1);
    t3->AdicionaOpcional(2);  // MASSA FINA
    ASSERT_TRUE(t3->btConfirmaClick());
    EXPECT_EQ(Opcionais(v), "1:1:2 2:2:1 2:4:1 3:2:1 3:4:1");
}

TEST_F(ItensAcoes, TheFilterBoxAndTheTypeButtons) {
    OpcionaisCadastro();
    const int v = NovaVenda({{kXBurguer, 1, 20.00}});
    // Joins the descriptions in the order the dataset gives them, so a comparison checks the
    // content and the sorting of the list together.
    auto descricoes = [](Tela& t) {
        std::string s;
        for (int r = 0; r < t.cdsOpcional.RecordCount(); ++r) s += t.cdsOpcional.Row(r)[1].AsString() + ";";
        return s;
    };
    {
        auto t = Abre(v, Tela::mdOpcionais);
        EXPECT_TRUE(t->btTiposOpcionais[0]->isHidden());
        EXPECT_EQ(descricoes(*t), "BACON;CHEDDAR;");
        // The filter ignores case and matches part of the description. A quote and a percent sign
        // are looked for as plain characters: the first must not break the filter expression, and
        // the second must not act as a wildcard that lets everything through. An empty text brings
        // the full list back.
        for (auto [filtro, esperado] : {std::pair{"ched", "CHEDDAR;"}, {"'", ""}, {"%", ""}, {"", "BACON;CHEDDAR;"}}) {
            t->FiltraOpcionais(filtro);
            EXPECT_EQ(descricoes(*t), esperado) << filtro;
        }
    }
    GravaLogicoXML("CKTRABALHARTIPOOPCIONAIS", true, ArquivoConfiguracao());
    // Both of the burger's active options were of type 3; moving CHEDDAR to type 1 gives the
    // starting type something to show.
    Sql("update opcional set tipo = 1 where id_opcional = 2");
    auto t = Abre(v, Tela::mdOpcionais);
    EXPECT_FALSE(t->btTiposOpcionais[0]->isHidden());
    EXPECT_EQ(descricoes(*t), "CHEDDAR;");  // starts with type 1
    t->SelecionaTipoOpcional(3);
    EXPECT_EQ(descricoes(*t), "BACON;");
    // Type 0 is taken as a type that has no options, not as a request for all of them.
    t->SelecionaTipoOpcional(0);
    EXPECT_EQ(descricoes(*t), "");
}

TEST_F(ItensAcoes, AFailingOptionInsertLeavesTheStoredOptionsAsTheyWere) {
    OpcionaisCadastro();
    const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 1, 6.00}});
    // These options are stored before the trigger exists, since it would refuse the second one,
    // CHEDDAR.
    Sql("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values (" +
        std::to_string(v) + ", 1, 1, 1, 1), (" + std::to_string(v) + ", 1, 2, 2, 1)");
    // From now on the database refuses CHEDDAR: the rewrite fails at the second line's stored option.
    Sql("create or replace function falha_opcional() returns trigger language plpgsql as $$ begin"
        " if new.id_opcional = 2 then raise exception 'opcional recusado'; end if; return new; end $$;"
        "create trigger falha_opcional before insert on vendaitemopcional for each row execute function falha_opcional()");
    auto t = Abre(v, Tela::mdOpcionais);
    t->AdicionaOpcional(1);  // CHEDDAR on line 1 too
    // A database error reaches the caller as an exception, unlike a refusal, which shows a message
    // and returns false.
    EXPECT_THROW(t->btConfirmaClick(), Exception);
    EXPECT_EQ(t->Tag, 0);
    EXPECT_EQ(Opcionais(v), "1:1:1 2:2:1");
}

TEST_F(ItensAcoes, OptionsOfALineLaunchedMeanwhileByAnotherWorkstationStay) {
    OpcionaisCadastro();
    const int v = NovaVenda({{kXBurguer, 1, 20.00}});
    auto t = Abre(v, Tela::mdOpcionais);
    // Another workstation launches line 2 with its option while the dialog is open.
    ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005)"
                         " values (1, :v, 2, 1, 1, 20, 20)", Variant(v));
    Sql("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values (" +
        std::to_string(v) + ", 1, 2, 2, 1)");
    t->AdicionaOpcional(0);  // BACON on line 1
    ASSERT_TRUE(t->btConfirmaClick());
    // The rewrite must be limited to the lines the dialog has read. Replacing the options of the
    // whole sale would have lost "2:2:1".
    EXPECT_EQ(Opcionais(v), "1:1:1 2:2:1");
}

// ---- At the keyboard ----

TEST_F(ItensAcoes, TheOperatorsKeysReachTheEditorsAndTheConfirmation) {
    OpcionaisCadastro();
    const int v = NovaVenda({{kXBurguer, 2, 20.00}});
    {
        // Observation: Enter on the lines goes to the field; what is typed is written.
        auto t = Abre(v, Tela::mdObservacao);
        // Keyboard focus is only given to a window that is active, so the dialog has to be shown
        // and activated before the focus is checked.
        ASSERT_TRUE(ShowActive(*t));
        t->grdItens->setFocus();
        // Each block works on the same sale and destroys its dialog at the end, so the next one
        // opens on what this one wrote.
        QTest::keyClick(t->grdItens, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t->edObservacao);
        QTest::keyClicks(t->edObservacao, "SEM CEBOLA");
        QTest::mouseClick(t->btConfirma, Qt::LeftButton);
        EXPECT_EQ(t->Tag, 1);
        EXPECT_EQ(Linha(v, 1, "ite_006"), "SEM CEBOLA");
    }
    {
        // Quantity: the field has the focus, "+" and "-" are ignored, the typed quantity is written.
        auto t = Abre(v, Tela::mdQuantidade);
        ASSERT_TRUE(ShowActive(*t));
        EXPECT_EQ(QApplication::focusWidget(), t->edQuantidade);
        t->edQuantidade->selectAll();
        QTest::keyClicks(t->edQuantidade, "+3-");
        QTest::mouseClick(t->btConfirma, Qt::LeftButton);
        // Of the keys "+3-" just the 3 stays in the field, which gives 3 x 20.00 = 60.00.
        EXPECT_EQ(Linha(v, 1, "ite_002, ite_005"), "3.0000|60.00");
    }
    {
        // Discount: the amount typed and confirmed without leaving the field.
        auto t = Abre(v, Tela::mdDesconto);
        ASSERT_TRUE(ShowActive(*t));
        t->edDescontoValor->setFocus();
        t->edDescontoValor->selectAll();
        QTest::keyClicks(t->edDescontoValor, "6");
        QTest::mouseClick(t->btConfirma, Qt::LeftButton);
        // The quantity is 3 since the block before, so 60.00 - 6.00 leaves 54.00. Over 3 units the
        // amount comes to 2.00 each, with no cent left over.
        EXPECT_EQ(Linha(v, 1, "desconto, ite_005"), "6.00|54.00");
    }
    // Options: Enter in the filter box filters and moves to the list; Enter there adds the option.
    auto t = Abre(v, Tela::mdOpcionais);
    ASSERT_TRUE(ShowActive(*t));
    t->edFiltroOpcional->setFocus();
    QTest::keyClicks(t->edFiltroOpcional, "ched");
    QTest::keyClick(t->edFiltroOpcional, Qt::Key_Return);
    EXPECT_EQ(t->cdsOpcional.RecordCount(), 1);
    EXPECT_EQ(QApplication::focusWidget(), t->grdOpcional);
    // The filter has left CHEDDAR as the one row, so Enter on the list adds it without any move of
    // the selection.
    QTest::keyClick(t->grdOpcional, Qt::Key_Return);
    EXPECT_EQ(t->lbItensOpcionais->text().toStdString(), "Itens: 1 ");
    EXPECT_EQ(t->lbTotalOpcionais->text().toStdString(), "Total: R$ 2,50");
    QTest::mouseClick(t->btConfirma, Qt::LeftButton);
    EXPECT_EQ(Opcionais(v), "1:2:1");
}

// ---- The registry ----

TEST_F(ItensAcoes, TheRegistryOpensTheDialogWithTheCallersArgumentsInOrder) {
    const int v = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 1, 6.00}});
    // The handler stands in for the operator: it runs when the dialog is opened modally, and the
    // number it returns is what AbreTelaModal gives back to the caller.
    dialogs.OnModal("TfrmControleMesaItensAcoes", [v](ModalScreen& s) {
        auto& t = TelaDe<Tela>(s);
        EXPECT_EQ(t.id_venda, v);
        EXPECT_EQ(t.id_usuario_acao, 2);
        EXPECT_EQ(t.gModoTela, Tela::mdObservacao);
        EXPECT_TRUE(t.gModoTouch);
        EXPECT_FALSE(t.gModoTemporario);
        EXPECT_EQ(t.cdsVendaItem.RecordCount(), 1);  // only line 2
        t.AlteraObservacao("GELADO");
        return t.btConfirmaClick() ? 1 : 2;
    });
    // The values are positional: sale, user, mode, touch, temporary, line. Those for user, mode
    // and line are plain integers, so a swap would go unnoticed by the compiler, and the handler
    // therefore checks the fields one by one.
    EXPECT_EQ(AbreTelaModal("TfrmControleMesaItensAcoes", nullptr, {v, 2, 1, true, false, 2}), 1);
    EXPECT_EQ(Linha(v, 2, "ite_006"), "GELADO");
    EXPECT_EQ(Linha(v, 1, "coalesce(ite_006, '-')"), "-");

    // "Cancelar" writes nothing.
    dialogs.OnModal("TfrmControleMesaItensAcoes", [](ModalScreen& s) {
        auto& t = TelaDe<Tela>(s);
        t.AlteraObservacao("OUTRA");
        t.btCancelarClick();
        return t.Tag == 1 ? 1 : 2;
    });
    EXPECT_EQ(AbreTelaModal("TfrmControleMesaItensAcoes", nullptr, {v, 1, 1, false, false, 0}), 2);
    EXPECT_EQ(Linha(v, 2, "ite_006"), "GELADO");
}

}  // namespace
}  // namespace vantre::test
