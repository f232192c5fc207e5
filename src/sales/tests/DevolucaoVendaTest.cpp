// Returns of goods: the search of the sales with something left to return, the item screen's
// quantities and values, the destination of the money, the rows a credit and a cash return write,
// a failure part-way that leaves nothing, and the last unit returned once when two workstations
// take it back at once. The item screen under the real window is saved as an artefact
// (artifacts/sales/devolucao_itens.png under the build folder).

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

#include "VendasFechadasTeste.h"
#include "base/Exception.h"
#include "sales/DevolucaoVenda.h"
#include "sales/TelasSales.h"
#include "sales/uControleDevolucaoConsultaVenda.h"
#include "sales/uControleDevolucaoDevolucaoItens.h"
#include "sales/uControleDevolucaoFechamento.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Drives the return of goods through its screens, from the search of closed sales to the item
// screen and the destination of the money, and checks the rows written. The tests share a sale of
// two lines with prices that do not divide evenly, so rounding shows in the totals. Modal screens
// are answered by handlers that must be set before the confirmation that opens them. Refusals and
// failures are checked by comparing a snapshot from Tabelas() before and after, taken once the
// test's own data is in place. Some tests write returns directly, to stand for earlier ones or for
// another workstation.
TDateTime Quando(int dia, int h) { return EncodeDateTime(2026, 12, dia, h, 0, 0); }

class Devolucao : public VendasFechadasTeste {
protected:
    void SetUp() override {
        VendasFechadasTeste::SetUp();
        RegistraTelasSales();
        // User 2 is the supervisor "gerente" whose login the tests give; without this right the
        // search screen refuses to open.
        Sql("update usuarios set b_acesso_devolucao = true where usu_001 = 2");
    }
    // A closed sale of 3 X-BURGUER for 10,00 and 2 REFRIGERANTE LATA for 12,00.
    int VendaDuasLinhas(int dia = 14, int cliente = 2) {
        // The sale's own total stays at 10, since the second line is added behind its back. The
        // unit values are 10.00 / 3 = 3.33 and 12.00 / 2 = 6.00.
        const int id = Venda({.fechamento = Quando(dia, 12), .total = 10, .quantidade = 3, .cliente = cliente});
        Sql("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_012)"
            " values (1, " + std::to_string(id) + ", 2, 2, 2, 6, 12, 4, 'S')");
        return id;
    }
    // Writes just the return's item row, with no stock or money movement, which is enough to lower
    // what the sale still has to offer.
    void JaDevolvido(int id_venda, int item, double quantidade) {
        ExecutaSQLParametros("insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_usuario,"
                             " id_caixa) values (:v, 1, :i, :q, 2, 1)",
                             VariantArray{id_venda, item, quantidade});
    }
    // The item screen of the sale; nullptr when it refused (its message is in dialogs).
    std::unique_ptr<TfrmControleDevolucaoDevolucaoItens> Itens(int id_venda) {
        // The constructor itself checks the conditions of a return and leaves by EAbort after its
        // message, so a refused screen never exists as an object.
        try {
            return std::make_unique<TfrmControleDevolucaoDevolucaoItens>(nullptr, 2, id_venda);
        } catch (const EAbort&) {
            return nullptr;
        }
    }
    // Selects line `item` of the sale and sets its quantity (nothing typed when `quantidade` < 0).
    static void Devolve(TfrmControleDevolucaoDevolucaoItens& t, int item, double quantidade = -1) {
        TQuery& q = t.qrItens;
        for (int r = 0; r < q.RecordCount(); ++r) {
            q.SetRecNo(r);
            if (q.FieldByName("ite_001").AsInteger() != item) continue;
            // The grid row and the record number are the same index, so the line found in the
            // query is the one selected on the screen.
            t.cxGridItens->SetCurrentRow(r);
            t.btSelecionarClick();
            if (quantidade >= 0) t.DefineQuantidadeDevolucao(quantidade);
            return;
        }
        // Marks the test as failed but lets it go on, as the helper returns normally.
        ADD_FAILURE() << "item " << item << " não oferecido";
    }
    // The destination screen answers: the customer's credit (`cliente` > 0) or the cash register.
    void Destino(int cliente, const char* observacao = "") {
        dialogs.OnModal("TfrmControleDevolucaoFechamento", [cliente, observacao](ModalScreen& s) {
            auto& f = TelaDe<TfrmControleDevolucaoFechamento>(s);
            if (cliente > 0) {
                f.rbCreditoCliente->setChecked(true);
                f.edCodCliente->setText(QString::number(cliente));
            } else {
                f.rbCaixa->setChecked(true);
            }
            f.mmObservacao->setPlainText(QString::fromUtf8(observacao));
            return f.btConfirmaClick() ? 1 : 2;
        });
    }
    // The sale numbers in the order of the query, joined by commas, so that one comparison checks
    // both content and order. It moves the query's current record.
    std::string Ids(TQuery& q) {
        std::string ids;
        for (q.First(); !q.Eof(); q.Next()) ids += (ids.empty() ? "" : ",") + q.FieldByName("ven_001").AsString();
        return ids;
    }
};

TEST_F(Devolucao, TheItemScreenOffersWhatRemainsAndRefusesMore) {
    const int id = VendaDuasLinhas();
    JaDevolvido(id, 1, 1);
    auto t = Itens(id);
    ASSERT_NE(t, nullptr) << dialogs.LastMessage();
    EXPECT_EQ(t->windowTitle().toStdString(), "Seleção de itens - Devolução");
    EXPECT_EQ(t->id_cliente, 2);
    // 3 sold, 1 back: 2 offered, all of them selected.
    EXPECT_EQ(t->cxGridItens->Model().DisplayText(0, 2), "2,000");
    Devolve(*t, 1);
    // Selecting a line that is already on the return list adds no second row, so its quantity
    // cannot be counted twice.
    Devolve(*t, 1);  // once only
    ASSERT_EQ(t->cdsDevolucao.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(t->cdsDevolucao.FieldByName("quantidade_devolucao").AsFloat(), 2);
    EXPECT_DOUBLE_EQ(t->cdsDevolucao.FieldByName("quantidade_dev_anterior").AsFloat(), 1);
    // 10,00 for 3: 3,33 a unit.
    EXPECT_DOUBLE_EQ(t->cdsDevolucao.FieldByName("valor_unitario").AsFloat(), 3.33);
    // 2 units x 3.33. The labels that follow show what came back earlier and what was sold.
    EXPECT_EQ(t->lblTotalDevolucao->text().toStdString(), "6,66");
    EXPECT_EQ(t->lblQtdeDev->text().toStdString(), "1,000");
    EXPECT_EQ(t->lblQtdeVenda->text().toStdString(), "3,000");
    // More than remains is refused with both quantities; nothing is written, nothing asked.
    t->DefineQuantidadeDevolucao(2.5);
    EXPECT_EQ(t->lblValorDev->text().toStdString(), "8,32");  // 8,325 to the even cent
    const auto antes = Tabelas();
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(),
              "Não é possível fazer a devolução do item 1 pois a quantidade informada (2,500) é maior que a disponível "
              "para devolução (2,000)");
    EXPECT_EQ(Tabelas(), antes);
    // 0 or less: all that remains.
    t->DefineQuantidadeDevolucao(0);
    EXPECT_DOUBLE_EQ(t->cdsDevolucao.FieldByName("quantidade_devolucao").AsFloat(), 2);
    t->DefineQuantidadeDevolucao(-4);
    EXPECT_DOUBLE_EQ(t->cdsDevolucao.FieldByName("quantidade_devolucao").AsFloat(), 2);
    // The second line joins the total; "Remover" takes the current row out.
    Devolve(*t, 2, 1);
    // 6.66 for the two burgers plus 1 x 6.00 for the can.
    EXPECT_EQ(t->lblTotalDevolucao->text().toStdString(), "12,66");
    // The row added last is the current one, so the can goes and 6.66 is left.
    t->btRemoverClick();
    EXPECT_EQ(t->cdsDevolucao.RecordCount(), 1);
    EXPECT_EQ(t->lblTotalDevolucao->text().toStdString(), "6,66");
    // An empty list confirms nothing.
    t->btRemoverClick();
    EXPECT_FALSE(t->btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum item informado!");

    // Three units of 10,00 come back as 9,99.
    auto inteira = Itens(VendaDuasLinhas());
    ASSERT_NE(inteira, nullptr);
    Devolve(*inteira, 1, 3);
    // The unit value is rounded first and multiplied afterwards: 3 x 3.33 = 9.99, one cent below
    // the 10.00 paid.
    EXPECT_EQ(inteira->lblTotalDevolucao->text().toStdString(), "9,99");
    EXPECT_DOUBLE_EQ(inteira->TotalDevolucao(), 9.99);
}

TEST_F(Devolucao, AReturnNeedsAnOpenShiftAReturnFormAndSomethingLeftToReturn) {
    struct Caso {
        const char* nome;
        // Receives the new sale's number and spoils one condition, either in the session, in the
        // payment forms or in the sale's earlier returns.
        std::function<void(int)> prepara;
        const char* mensagem;
    } casos[] = {
        {"sem caixa aberto", [](int) { ProjetoAtual().iIDCaixa = 0; }, "Não existe caixa aberto para o usuário ANA!"},
        {"sem forma de devolução", [this](int) { Sql("update formapgto set b_devolucao = false"); },
         "Forma de pagamento devolução não encontrada(o)!"},
        {"tudo devolvido",
         [this](int v) {
             JaDevolvido(v, 1, 3);
             // Two partial returns, 1.5 + 0.5, use up the 2 cans, so earlier returns have to be
             // added together.
             JaDevolvido(v, 2, 1.5);
             JaDevolvido(v, 2, 0.5);
         },
         "Não foram encontrados itens nesta venda!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = VendaDuasLinhas();
        c.prepara(id);
        // Taken after `prepara`, whose own writes must not count as a change.
        const auto antes = Tabelas();
        dialogs.Clear();
        EXPECT_EQ(Itens(id), nullptr);
        EXPECT_EQ(dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(Tabelas(), antes);
        // Puts the shift and the return form (number 6) back, so the next case fails for its own
        // reason and not for the previous one.
        ProjetoAtual().iIDCaixa = 1;
        Sql("update formapgto set b_devolucao = true where for_001 = 6");
    }
}

// Makes one sale for each reason to be listed or left out: fully returned, partly returned,
// cancelled, before the period, and on its last day. Then it runs each filter against the same
// data.
TEST_F(Devolucao, TheSearchListsTheClosedSalesWithSomethingLeftToReturn) {
    const int maria = VendaDuasLinhas(3, 2);      // ven_029 = its id
    const int consumidor = VendaDuasLinhas(10, 1);
    const int devolvida = VendaDuasLinhas(11, 2);
    JaDevolvido(devolvida, 1, 3);
    JaDevolvido(devolvida, 2, 2);
    // One line is used up and the other untouched, so the sale still has something to return and
    // must be listed.
    const int parcial = VendaDuasLinhas(12, 2);
    JaDevolvido(parcial, 1, 3);
    const int cancelada = Venda({.fechamento = Quando(13, 9), .sit = 2, .cliente = 2});
    const int antiga = Venda({.fechamento = EncodeDateTime(2026, 11, 30, 23, 0, 0), .cliente = 2});
    const int hoje = Venda({.fechamento = Quando(15, 19)});
    // Without ven_029 this sale can be found by name and date, but not by filter 1.
    Sql("update venda set ven_029 = null where ven_001 = " + std::to_string(hoje));
    (void)cancelada;
    (void)antiga;

    // The login is set first because the constructor asks for it and keeps the user in
    // id_usuario_dev.
    Supervisor("gerente", "g2");
    TfrmControleDevolucaoConsultaVenda t(nullptr);
    EXPECT_EQ(t.id_usuario_dev, 2);
    EXPECT_EQ(t.windowTitle().toStdString(), "Seleção de venda - Devolução");
    // The month so far, and nothing until the first search.
    EXPECT_EQ(t.dtpDataInicial->date(), QDate(2026, 12, 1));
    EXPECT_EQ(t.dtpDataFinal->date(), QDate(2026, 12, 15));
    EXPECT_FALSE(t.qrVendas.Active());
    const std::string v = std::to_string(maria), c = std::to_string(consumidor), p = std::to_string(parcial),
                      h = std::to_string(hoje);
    struct Caso {
        // The index of the search field in cbFiltro: 0 looks for the customer's name in any letter
        // case, 1 for ven_029, and 2 for a number that is 1000 plus the sale's id in these sales.
        // Text that is not a number finds nothing under 1 and 2, and "12x" is not taken as 12.
        int filtro;
        std::string termo;
        std::string ids;
    } casos[] = {
        {0, "", h + "," + p + "," + c + "," + v},  // newest first; all returned, cancelled, November: not there
        {0, "mArIa", p + "," + v},
        {0, "JOÃO", ""},
        {1, "", p + "," + c + "," + v},  // any sale number above 0: today's has none
        {1, c, c},
        {1, "abc", ""},
        {2, std::to_string(1000 + parcial), p},
        {2, "12x", ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::to_string(k.filtro) + " " + k.termo);
        t.cbFiltro->setCurrentIndex(k.filtro);
        t.edBusca->setText(QString::fromStdString(k.termo));
        t.btFiltrarClick();
        EXPECT_EQ(Ids(t.qrVendas), k.ids);
    }
    // Enter in the term searches too.
    t.cbFiltro->setCurrentIndex(0);
    t.edBusca->clear();
    t.show();
    t.edBusca->setFocus();
    QTest::keyClick(t.edBusca, Qt::Key_Return);
    EXPECT_EQ(Ids(t.qrVendas), h + "," + p + "," + c + "," + v);
    // Row 3 is the fourth and oldest in the newest-first list, the sale of 3 December.
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(3, 2), "03/12/2026 12:00");
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(3, 3), "MARIA DA SILVA");
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(3, 5), "Balcão");
    EXPECT_EQ(t.cxGrid1->Model().DisplayText(3, 6), "GERENTE");
    // The end date's whole day.
    t.dtpDataInicial->setDate(QDate(2026, 12, 15));
    t.btFiltrarClick();
    EXPECT_EQ(Ids(t.qrVendas), std::to_string(hoje));
    // The end now lies before the start, which gives an empty list and leaves no sale to confirm
    // below.
    t.dtpDataFinal->setDate(QDate(2026, 12, 14));
    t.btFiltrarClick();
    EXPECT_EQ(Ids(t.qrVendas), "");
    // No sale chosen.
    t.btConfirmaClick();
    EXPECT_EQ(dialogs.LastMessage(), "Nenhuma venda foi informada!");
}

TEST_F(Devolucao, TheSearchNeedsTheSupervisorOfReturns) {
    // Takes back the right given in SetUp. The login stays the same, so the refusal comes from the
    // missing right.
    Sql("update usuarios set b_acesso_devolucao = false where usu_001 = 2");
    Supervisor("gerente", "g2");
    EXPECT_THROW(TfrmControleDevolucaoConsultaVenda(nullptr), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Usuário GERENTE não permitido!");
    // The item screen cannot be opened by its registered name; it needs a supervisor and a sale in
    // its constructor, which the search supplies.
    EXPECT_FALSE(TelaRegistrada("TfrmControleDevolucaoDevolucaoItens"));
    EXPECT_TRUE(TelaRegistrada("TfrmControleDevolucaoConsultaVenda"));
}

TEST_F(Devolucao, TheDestinationTakesACustomerForTheCreditOrTheDrawer) {
    // The amount and the sale's customer are handed in; the screen starts on credit for that
    // customer.
    TfrmControleDevolucaoFechamento f(nullptr, 9.99, 2);
    EXPECT_EQ(f.windowTitle().toStdString(), "Finalizar devolução");
    EXPECT_EQ(f.lblValor->text().toStdString(), "R$ 9,99");
    EXPECT_TRUE(f.rbCreditoCliente->isChecked());
    EXPECT_EQ(f.edCodCliente->text().toStdString(), "2");
    EXPECT_EQ(f.lblNomeCliente->text().toStdString(), "MARIA DA SILVA");
    // Text, an unknown number, a negative one and an empty field end alike: the code, the name and
    // id_cliente are cleared, so no earlier customer remains behind an invalid code.
    for (const char* codigo : {"abc", "99", "-2", ""}) {
        SCOPED_TRACE(codigo);
        f.edCodCliente->setText(codigo);
        f.edCodClienteExit();
        EXPECT_EQ(f.edCodCliente->text().toStdString(), "");
        EXPECT_EQ(f.lblNomeCliente->text().toStdString(), "");
        EXPECT_EQ(f.id_cliente, 0);
    }
    EXPECT_FALSE(f.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Cliente não informado!");
    // Tag stays 0 until a confirmation succeeds, when it becomes 1.
    EXPECT_EQ(f.Tag, 0);
    // The drawer: the customer is not asked, an open shift is.
    f.rbCaixa->setChecked(true);
    EXPECT_FALSE(f.edCodCliente->isEnabled());
    ProjetoAtual().iIDCaixa = 0;
    EXPECT_FALSE(f.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
    ProjetoAtual().iIDCaixa = 1;
    EXPECT_TRUE(f.btConfirmaClick());
    EXPECT_EQ(f.Tag, 1);
    EXPECT_FALSE(f.CreditoCliente());
}

// Runs the same return twice, once to the customer's credit and once out of the drawer, and checks
// that each writes its own money row and leaves the other's table alone.
TEST_F(Devolucao, ACreditReturnAndACashReturnWriteExactlyTheirRows) {
    struct Caso {
        const char* nome;
        int cliente;
        const char* observacao;
        // The note expected in the rows: the typed text without its outer blanks, or, when this is
        // nullptr, the default that names the sale.
        const char* nota;
    } casos[] = {
        {"crédito ao cliente", 2, "  voltou frio  ", "voltou frio"},
        {"saída do caixa", 0, "", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int id = VendaDuasLinhas();
        const std::string v = std::to_string(id);
        const std::string nota = c.nota ? c.nota : "Devolução de itens da venda " + v;
        // Reset in each round, so the balance expected is 5 + 6.33 = 11.33 for the credit and an
        // unchanged 5 for the cash return.
        Sql("update clientes set em_haver = 5 where cli_001 = 2");
        const int caixa_antes = Inteiro("select count(*) from caixaitem"),
                  conta_antes = Inteiro("select count(*) from movimentocontacliente"),
                  estoque_antes = Inteiro("select count(*) from movimentoestoque");

        // The whole road: the search, its item screen, the destination.
        Supervisor("gerente", "g2");
        TfrmControleDevolucaoConsultaVenda busca(nullptr);
        busca.cbFiltro->setCurrentIndex(1);
        busca.edBusca->setText(QString::fromStdString(v));
        busca.btFiltrarClick();
        ASSERT_EQ(Ids(busca.qrVendas), v);
        // Both handlers are in place before the search is confirmed, because the screens open one
        // inside the other: the search opens the items, whose confirmation opens the destination.
        dialogs.OnModal("TfrmControleDevolucaoDevolucaoItens", [this](ModalScreen& s) {
            auto& t = TelaDe<TfrmControleDevolucaoDevolucaoItens>(s);
            Devolve(t, 1, 1);
            Devolve(t, 2, 0.5);
            return t.btConfirmaClick() ? 1 : 2;
        });
        Destino(c.cliente, c.observacao);
        busca.btConfirmaClick();
        EXPECT_EQ(dialogs.LastMessage(), "Devolução efetuada com sucesso!");

        // 1 X-BURGUER (3,33) and half a can (3,00): 6,33.
        EXPECT_EQ(Texto("select string_agg(concat_ws('|', id_vendaitem, quantidade, id_usuario, id_caixa), ';' order by"
                        " id_vendaitem) from devolucaoitem where id_venda = " + v),
                  "1|1|2|1;2|0.5|2|1");
        // The stock entries carry no sale id ("-"); the sale shows at most in the note. Both
        // products go into sector 1.
        EXPECT_EQ(Texto("select string_agg(concat_ws('|', id_material, tipo_movimento, quantidade::float8, id_usuario,"
                        " coalesce(id_venda::text, '-'), id_setor, observacao), ';' order by id_movimentoestoque)"
                        " from movimentoestoque where tipo_movimento = 'E'"),
                  "1|E|1|2|-|1|" + nota + ";2|E|0.5|2|-|1|" + nota);
        // One component entry is written besides the two product entries, with quantity 1 and in
        // sector 2.
        EXPECT_EQ(Texto("select concat_ws('|', tipo_movimento, quantidade::float8, id_setor) from"
                        " movimento_estoque_composicao where tipo_movimento = 'E'"),
                  "E|1|2");
        EXPECT_EQ(Inteiro("select count(*) from movimentoestoque"), estoque_antes + 2);
        if (c.cliente) {
            // The last field, haver_atual, is the balance after the movement and must agree with
            // em_haver in the customer's record.
            EXPECT_EQ(Texto("select concat_ws('|', tipo, tipo_movimento, valor, id_cliente, id_usuario, id_venda,"
                            " observacao, haver_atual) from movimentocontacliente order by id_movimentocontacliente desc"
                            " limit 1"),
                      "H|E|6.33|2|2|" + v + "|" + nota + "|11.33");
            EXPECT_DOUBLE_EQ(Valor("select em_haver from clientes where cli_001 = 2"), 11.33);
            EXPECT_EQ(Inteiro("select count(*) from caixaitem"), caixa_antes);
        } else {
            // The cash row is an outgoing movement in the return form 6, and it too leaves the
            // sale id empty.
            EXPECT_EQ(Texto("select concat_ws('|', id_caixa, tipo_movimento, classificacao, id_formapgto, valor,"
                            " coalesce(id_venda::text, '-'), observacao) from caixaitem order by item desc limit 1"),
                      "1|S|D|6|6.33|-|" + nota);
            EXPECT_EQ(Inteiro("select count(*) from movimentocontacliente"), conta_antes);
            EXPECT_DOUBLE_EQ(Valor("select em_haver from clientes where cli_001 = 2"), 5);
        }
        // The sale itself does not change; it stays in the search with what is left.
        EXPECT_EQ(Texto("select sit_001 || '|' || ven_009 from venda where ven_001 = " + v), "1|10.00");
        EXPECT_EQ(Ids(busca.qrVendas), v);
        // The stock checks above read all the entries of type 'E', whatever the sale, so the rows
        // of this round must go before the next one.
        Sql("delete from devolucaoitem; delete from movimentoestoque where tipo_movimento = 'E';"
            " delete from movimento_estoque_composicao; delete from setor_estoque_material;"
            " delete from setor_estoque_composicao");
    }
}

TEST_F(Devolucao, AFailureAtTheSecondLinesStockEntryLeavesNothingWritten) {
    const int id = VendaDuasLinhas();
    // The can coming back cannot fit its sector's balance.
    Sql("insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) values (2, 1, 1, 99999999999)");
    auto t = Itens(id);
    ASSERT_NE(t, nullptr);
    Devolve(*t, 1, 1);
    Devolve(*t, 2, 1);
    Destino(0);
    const auto antes = Tabelas();
    // Clicks the real button, where the failure ends in a dialog with the program's title instead
    // of in a return value.
    t->btConfirma->click();
    EXPECT_EQ(Tabelas(), antes);
    EXPECT_EQ(dialogs.Shown().back().Title, "Vantre");
    EXPECT_EQ(t->Tag, 0);
}

TEST_F(Devolucao, TheLastUnitComesBackOnceWhateverTheTiming) {
    // A screen loaded before another workstation took the last can back refuses at its confirmation.
    const int id = VendaDuasLinhas();
    // One of the two cans is back already, so the screen loaded next offers the last one.
    JaDevolvido(id, 2, 1);
    auto atrasada = Itens(id);
    ASSERT_NE(atrasada, nullptr);
    Devolve(*atrasada, 2);
    // The other workstation's return, written without screens: the last can for 6.00 to customer
    // 2.
    DadosDevolucao d;
    d.id_venda = id;
    d.id_usuario_dev = 2;
    d.id_formapag_devolucao = 6;
    d.valor_devolucao = 6;
    d.id_cliente = 2;
    d.nota = "outra estação";
    d.itens = {{2, 1, kRefri, 1, false}};
    ASSERT_TRUE(GravaDevolucao(d));
    Destino(2);
    const auto antes = Tabelas();
    EXPECT_FALSE(atrasada->btConfirmaClick());
    // The available quantity in the message is 0 although the screen was loaded with 1, so it is
    // read again at the confirmation.
    EXPECT_EQ(dialogs.LastMessage(),
              "Não é possível fazer a devolução do item 2 pois a quantidade informada (1,000) é maior que a disponível "
              "para devolução (0,000)");
    EXPECT_EQ(Tabelas(), antes);
    atrasada.reset();

    // Two workstations confirm the last X-BURGUER of another sale at the same moment.
    const int outra = VendaDuasLinhas();
    // Two of the three burgers are back, which leaves one for two takers.
    JaDevolvido(outra, 1, 2);
    d.id_venda = outra;
    d.valor_devolucao = 3.33;
    d.itens = {{1, 1, kXBurguer, 1, false}};
    // Both stations save the same `d`. A result is "1" for a written return, or "0" followed by
    // the message of the refusal; one of each is expected.
    const auto resultados = DuasEstacoes([&] {
        const bool ok = GravaDevolucao(d);
        return ok ? std::string("1") : "0 " + dialogs.LastMessage();
    });
    EXPECT_EQ(resultados, (std::vector<std::string>{
                              "0 Não é possível fazer a devolução do item 1 pois a quantidade informada (1,000) é maior "
                              "que a disponível para devolução (0,000)",
                              "1"}));
    // 2 returned before plus 1 now makes 3, the quantity sold; a double return would give 4.
    EXPECT_EQ(Valor("select sum(quantidade) from devolucaoitem where id_venda = " + std::to_string(outra)), 3);
    // The sale is part of the condition because the earlier return of the can left a movement with
    // the same note.
    EXPECT_EQ(Inteiro("select count(*) from movimentocontacliente where observacao = 'outra estação' and id_venda = " +
                      std::to_string(outra)),
              1);
}

TEST_F(Devolucao, TheItemScreenUnderTheRealWindowIsSavedAsAnArtefact) {
    const int id = VendaDuasLinhas();
    auto t = Itens(id);
    ASSERT_NE(t, nullptr);
    // Two burgers and one can, 6.66 + 6.00, so the saved picture shows a list with more than one
    // line and a total.
    Devolve(*t, 1, 2);
    Devolve(*t, 2, 1);
    SalvaArtefato(*t, "devolucao_itens");
}

}  // namespace
