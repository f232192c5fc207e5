// Withdrawals and supplies of the shift with their bank mirror and ticket; the status summary of a
// seeded shift against hand-computed totals, its ticket, and reopening a closed shift.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "CaixaTeste.h"
#include "report/ReportRender.h"
#include "sales/caixa/RelatoriosCaixa.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "sales/caixa/uCaixaLancaMovimento.h"
#include "sales/caixa/uCaixaStatus.h"
#include "shell/db/Transacao.h"
#include "shell/venda/uMovimentos.h"
#include "support/CaminhosTeste.h"
#include "support/CupsTestServer.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Each test starts from shift 1, opened by BRUNO with a float of 100,00, so item 1 of caixaitem
// and one bank withdrawal already exist before the test writes anything. Lanca then drives the
// movement dialog as a user would, and Itens and the bank queries read back what reached the
// database. Expected item numbers therefore start at 2 for the test's own movements.
class CaixaMovimento : public CaixaTeste {
protected:
    void SetUp() override {
        CaixaTeste::SetUp();
        Supervisor("bruno", "b2");
        auto t = Cria<TfrmCaixaAberturaFechamento>("A");
        t->edValorDinheiro->setText("100,00");
        t->btnConfirmaClick();
        // The SQL in the tests names shift 1 literally, so another id would make them read the
        // wrong rows. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(ProjetoAtual().iIDCaixa, 1);
        // Drops whatever the opening printed, so counts and indexes into impressos refer to the
        // test's own tickets.
        impressos.clear();
    }
    // A movement confirmed twice by ANA (at the dialog and at the confirmation).
    bool Lanca(const char* tipo, const char* valor, int categoria, const char* obs, const char* conta = nullptr) {
        Supervisor("ana", "a1");
        auto t = Cria<TfrmCaixaLancaMovimento>(tipo);
        // A dialog that refuses to open yields null, which is reported as the same false as a
        // refused confirmation. Tests that expect a refusal check the last message to tell the
        // cases apart.
        if (!t) return false;
        t->edValor->setText(valor);
        // The index and the type together decide the class that is stored: for "E", 0 gives S and
        // 1 gives C; for "S", 0 gives R and 1 gives D.
        t->cbCategoria->setCurrentIndex(categoria);
        t->mmObservacao->setPlainText(obs);
        // Without an account the dialog keeps the one it proposes, account 10 in these tests.
        // Setting the text does not move the focus, so the exit handler that looks the account up
        // has to be called by hand.
        if (conta) {
            t->edContaCorrente->setText(conta);
            t->edContaCorrenteExit();
        }
        Supervisor("ana", "a1");
        return t->btnConfirmaClick();
    }
    // Flattens the shift's rows into one string, so a single comparison covers number, type,
    // class, value and user in item order. It also serves as a snapshot: equal strings before and
    // after a refused movement show that no row was added or changed.
    std::string Itens() {
        auto q = CriaQuery();
        // A null would turn the whole concatenation into null, hence the coalesce to '-' for the
        // opening row, which has neither class nor user. FM removes the padding to_char would add,
        // and the pattern holds values below 1000 only.
        AbreSQL(*q, "select item || tipo_movimento || coalesce(classificacao, '-') || to_char(valor, 'FM990.00')"
                    " || coalesce(id_usuario::text, '-') as m from caixaitem order by item");
        std::string s;
        // Each row ends with a space, the last one too, so expected strings need that trailing
        // space.
        for (q->First(); !q->Eof(); q->Next()) s += q->FieldByName("m").AsString() + " ";
        return s;
    }
};

}  // namespace

TEST_F(CaixaMovimento, WithdrawalsAndSuppliesWriteTheirClassesAndMirrorTheBankAccount) {
    ASSERT_TRUE(Lanca("E", "50,00", 0, "TROCO EXTRA"));
    ASSERT_TRUE(Lanca("E", "7,00", 1, ""));
    ASSERT_TRUE(Lanca("S", "30,00", 0, "DEPOSITO"));
    ASSERT_TRUE(Lanca("S", "4,00", 1, "", "11"));  // another account chosen
    // Reads as item, type, class, value, user: "2ES50.001" is item 2, an entry of class S for
    // 50.00 by user 1. The 1 at the end is the user id, not a third decimal.
    EXPECT_EQ(Itens(), "1E-100.00- 2ES50.001 3EC7.001 4SR30.001 5SD4.001 ");
    // The bank moves the opposite way to the drawer: cash supplied to the drawer leaves the
    // account as S, and cash withdrawn from it comes in as E.
    EXPECT_EQ(MovimentosBanco(), "S 100.00 Abertura de caixa: 1 Usuário: 2-BRUNO Período: Noite\n"
                                 "S 50.00 Suprimento de caixa\nS 7.00 Suprimento de caixa\n"
                                 "E 30.00 Sangria de caixa\nE 4.00 Sangria de caixa\n");
    // The float of 100 and the supplies of 50 and 7 leave account 10 and only the withdrawal of 30
    // returns to it, giving 873. The 4,00 went to account 11, checked next.
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=10"), 1000 - 100 - 57 + 30);
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=11"), 4);
    EXPECT_EQ(dialogs.LastMessage(), "Movimento de caixa inserido com sucesso!");
    ASSERT_EQ(impressos.size(), 4u);
    // Tickets come in launch order, so index 2 is the third movement, the withdrawal of 30,00.
    std::string ticket = impressos[2];
    const Projeto& p = ProjetoAtual();
    const std::string abertura =
        FormatDateTime("dd/mm/yyyy", p.dCaixaDataAbertura) + " " + FormatDateTime("hh:mm", p.dCaixaHoraAbertura);
    // The opening stamp differs from run to run and is replaced by a fixed mark before the
    // comparison. If the stamp were not on the ticket, find would return npos and replace would
    // throw, failing the test.
    ticket.replace(ticket.find(abertura), abertura.size(), "{ABERTURA}");
    EXPECT_EQ(ticket, Golden("sangria_caixa.txt"));
}

TEST_F(CaixaMovimento, AWithdrawalTakesNoMoreThanTheCashInTheDrawerAndNothingFromAShiftClosedMeanwhile) {
    // The drawer holds the float of 100,00; a card sale of 80,00 brought no cash.
    InsereItemCaixa(1, 2, "E", 80, "VENDA", 0, 0, 0, false, "V", 0, 0, 0);
    const std::string antes = Itens();
    // The message reports 100,00 and not 180,00: the card sale raises the shift's balance but not
    // the cash that may be withdrawn.
    EXPECT_FALSE(Lanca("S", "10000,00", 0, ""));
    EXPECT_EQ(dialogs.LastMessage(),
              "O valor informado é maior que o saldo em dinheiro do caixa!\nSaldo em dinheiro: R$ 100,00");
    EXPECT_EQ(Itens(), antes);
    EXPECT_TRUE(Lanca("S", "100,00", 0, ""));  // all of it
    // The limit is inclusive, since exactly 100,00 was accepted, and after that even one cent is
    // refused. Category 1 is used here, so the second class of withdrawal is held to the same
    // limit.
    EXPECT_FALSE(Lanca("S", "0,01", 1, ""));
    EXPECT_EQ(dialogs.LastMessage(), "O valor informado é maior que o saldo em dinheiro do caixa!\nSaldo em dinheiro: R$ 0,00");

    // Another workstation closes the shift while this dialog is open: nothing goes into it.
    const std::string depois = Itens();
    Supervisor("ana", "a1");
    auto t = Cria<TfrmCaixaLancaMovimento>("E");
    ASSERT_TRUE(t);
    t->edValor->setText("5,00");
    // The status changes directly in the database, leaving the dialog and the current project
    // state as they were. The refusal therefore has to come from reading the shift again at
    // confirmation.
    Sql("update caixa set id_situacao=1 where id_caixa=1");
    Supervisor("ana", "a1");
    EXPECT_FALSE(t->btnConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "O caixa foi fechado. Abra o caixa e confirme novamente.");
    EXPECT_EQ(Itens(), depois);
}

TEST_F(CaixaMovimento, AWithdrawalOffersOnlyCashFormsAndBadInputWritesNothing) {
    Supervisor("ana", "a1");
    auto saida = Cria<TfrmCaixaLancaMovimento>("S");
    ASSERT_TRUE(saida);
    // The withdrawal dialog lists cash alone, while the supply dialog opened below lists six forms
    // of payment.
    EXPECT_EQ(saida->Formas(), (std::vector<std::pair<int, std::string>>{{1, "DINHEIRO"}}));
    EXPECT_EQ(saida->lblContaCorrente->text().toStdString(), "CAIXA LOJA");  // agency "000000": the bank alone
    Supervisor("ana", "a1");
    auto entrada = Cria<TfrmCaixaLancaMovimento>("E");
    ASSERT_EQ(entrada->Formas().size(), 6u);
    entrada->edContaCorrente->setText("11");
    entrada->edContaCorrenteExit();
    EXPECT_EQ(entrada->lblContaCorrente->text().toStdString(), "AG: 1234 | CC: 99-1 | BANCO X");
    // An unknown account shows the message and also empties the field, so the wrong number cannot
    // stay behind and be confirmed.
    entrada->edContaCorrente->setText("99");
    entrada->edContaCorrenteExit();
    EXPECT_EQ(dialogs.LastMessage(), "Conta corrente não encontrada(o)!");
    EXPECT_EQ(entrada->edContaCorrente->text().toStdString(), "");

    // The count is taken before the refusal, so exactly one more dialog afterwards means that only
    // the error message appeared.
    const size_t modais = dialogs.Shown().size();
    saida->edValor->setText("0,00");
    EXPECT_FALSE(saida->btnConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
    EXPECT_EQ(dialogs.Shown().size(), modais + 1);  // refused before the second confirmation
    // With no cash account set for the company, the dialog has none to propose, and Lanca passes
    // none, so the movement is refused instead of being written without its bank mirror.
    Sql("update empresas set id_contacorrente_caixa = null");
    EXPECT_FALSE(Lanca("S", "10,00", 0, ""));
    EXPECT_EQ(dialogs.LastMessage(), "Conta Corrente não informada!");
    // Only the opening row is left after the zero value, the unknown account and the absent
    // account.
    EXPECT_EQ(Itens(), "1E-100.00- ");
    // Without an open shift the dialog does not open.
    ProjetoAtual().iIDCaixa = 0;
    Supervisor("ana", "a1");
    EXPECT_FALSE(Cria<TfrmCaixaLancaMovimento>("E"));
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
}

namespace {

// Builds on the shift opened by the parent fixture: Semeia fills it with sales, a reversal and
// manual movements whose totals the tests work out by hand. The sales are inserted straight into
// the tables, while the supplies and withdrawals go through the real dialog.
class CaixaStatus : public CaixaMovimento {
protected:
    // The server stamps a shift with its own day, and the status screen lists the shifts of the
    // workstation's day: the screen is opened on the server's day, whatever the day the tests run.
    std::unique_ptr<TfrmCaixaStatus> TelaNoDiaDoServidor() {
        // The clock has to be fixed before the screen is constructed, because the screen lists the
        // shifts of the day it sees when it opens. This helper does not release the clock again.
        const DateParts hoje = DecodeDateTime(DataHoraServidor());
        Clock::SetFixed(EncodeDateTime(hoje.Year, hoje.Month, hoje.Day, 19, 30, 0));
        return std::make_unique<TfrmCaixaStatus>(nullptr);
    }
    // A closed sale with its closing record and one payment movement per payment.
    void Venda(int id, const char* tipo, double total, double desconto, double acrescimo, double couvert_f,
               double couvert_m, double caixinha, double desconto_item,
               std::initializer_list<std::pair<int, double>> pagamentos, int situacao = 1) {
        // Every sale gets two people, so the people total tells how many sales were counted: 10 in
        // the seeded summary means five, with the cancelled one left out.
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, ven_007, ven_008, valor_couvert_f,"
            " valor_couvert_m, caixinha_entregador, nro_pessoas) values (:a, 1, :b, :c, :d, :e, :f, :g, :h, :i, 2)",
            VariantArray{id, tipo, situacao, total, desconto, acrescimo, couvert_f, couvert_m, caixinha});
        // The single line carries the sale's full total with quantity 1, so reports that add up
        // lines and reports that add up sales reach the same figures.
        ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                             " desconto) values (1, :v, 1, 1, 1, :t, :t2, :d)",
                             VariantArray{id, total, total, desconto_item});
        // The closing takes the sale's own id as its key, which is why the payments below pass id
        // for both the sale and the closing. A cancelled sale gets a cancelled closing as well.
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, sit_001) values (:e, 1, :v, :t, :s)",
                             VariantArray{id, id, total, situacao == 2 ? 2 : 1});
        // Numbers the payments from 1 within the closing. The same number goes into the cash
        // movement, and the summary relies on that link to assign the money to a kind of sale.
        int item = 0;
        for (auto [forma, valor] : pagamentos) {
            ++item;
            ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
                                 " values (1, :e, :i, :v, :f)",
                                 VariantArray{id, item, valor, forma});
            InsereItemCaixa(1, forma, "E", valor, "", id, id, item, false, "V", 0, 0, 0);
        }
    }
    // One sale of each kind plus a cancelled one, covering payment forms 1 to 6: cash, credit, on
    // account, cheque, debit and other, as the summary's totals show. A failed ASSERT leaves only
    // this helper; the calling test carries on, so look at the first failure reported.
    void Semeia() {
        Venda(1, "M", 110, 5, 15, 3, 2, 0, 1.5, {{1, 60}, {2, 50}});
        Venda(2, "D", 40, 0, 6, 0, 0, 4, 0, {{5, 40}});
        Venda(3, "B", 20, 0, 0, 0, 0, 0, 0, {{4, 20}});
        Venda(4, "C", 30, 0, 0, 0, 0, 0, 0, {{3, 30}});
        Venda(5, "P", 25, 0, 0, 0, 0, 0, 0, {{6, 25}});
        Venda(6, "P", 10, 2, 0, 0, 0, 0, 0, {{1, 10}}, 2);  // cancelled: its payment reversed
        // The item number is assigned on insertion, so it is looked up through the sale, which has
        // a single payment. This must happen before the reversal, which adds a movement of its
        // own.
        const int item = int(Valor("select item from caixaitem where id_venda = 6"));
        ASSERT_TRUE(EstornaMovimentoCaixa(1, item, 1));
        // Supplies come to 57 and withdrawals to 34, figures that return in the cash expected at
        // closing and in the report totals.
        ASSERT_TRUE(Lanca("E", "50,00", 0, "TROCO"));
        ASSERT_TRUE(Lanca("E", "7,00", 1, ""));
        ASSERT_TRUE(Lanca("S", "30,00", 0, "DEPOSITO"));
        ASSERT_TRUE(Lanca("S", "4,00", 1, ""));
    }
};

}  // namespace

TEST_F(CaixaStatus, TheSummaryOfASeededShiftMatchesItsHandComputedTotals) {
    Semeia();
    auto q = CriaQuery();
    ASSERT_TRUE(AbreResumoCaixa(*q, 1, 1));
    // Some figures need deriving. The surcharge of 16 is sale 1's 15 less its couvert of 3 + 2,
    // plus sale 2's 6. Cash of 160 includes the float and nets the cancelled 10 to zero, but
    // leaves out supplies and withdrawals. The balance of 348 takes everything. The cancelled sale
    // still counts in qtde_vendas_pdv, though not in total_pdv.
    const std::pair<const char*, double> esperados[] = {
        {"valor_inicial", 100}, {"total_mesa", 110}, {"total_delivery", 40}, {"total_balcao", 20},
        {"total_comanda", 30}, {"total_pdv", 25},  // the cancelled sale's closing is no longer valid
        {"qtde_vendas_mesa", 1}, {"qtde_vendas_delivery", 1}, {"qtde_vendas_balcao", 1},
        {"qtde_vendas_comanda", 1}, {"qtde_vendas_pdv", 2},
        {"total_desconto_venda", 5}, {"total_desconto_item", 1.5}, {"total_descontos", 6.5},
        {"acrescimo_venda", 10 + 6}, {"valor_couvert", 5}, {"caixinha_entregador", 4}, {"nro_pessoas", 10},
        {"total_suprimento", 50}, {"total_retirada", 30}, {"total_outros_creditos", 7},
        {"total_outros_debitos", 4}, {"total_estorno", 10},
        {"total_pagamento_dinheiro", 60 + 10 - 10 + 100}, {"total_pagamento_credito", 50},
        {"total_pagamento_debito", 40}, {"total_pagamento_cheque", 20}, {"total_pagamento_fiado", 30},
        {"total_pagamento_outra", 25},
        {"saldo", 100 + 60 + 50 + 40 + 20 + 30 + 25 + 10 + 50 + 7 - 10 - 30 - 4}, {"total_informado", 0},
    };
    // The column name is attached to the check, so a failure says which total is wrong.
    for (auto [campo, valor] : esperados) EXPECT_DOUBLE_EQ(q->FieldByName(campo).AsFloat(), valor) << campo;
    EXPECT_EQ(q->FieldByName("nome_usuario").AsString(), "BRUNO");
    EXPECT_EQ(q->FieldByName("desc_status").AsString(), "ATIVO");
}

TEST_F(CaixaStatus, TheSummaryCountsSalesNumberedFarFromTheRestAndOnlyValidClosings) {
    Semeia();
    // Sixty counter sales numbered together, one delivery numbered far above them and one table
    // numbered far below (sales of other days paid in this shift), and a tab paid through a
    // closing item that no longer exists: counted as received, its money in no kind's total.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, ven_007, ven_008, nro_pessoas)"
        " select n, 1, 'B', 1, 1, 0, 0, 1 from generate_series(1000, 1059) n"
        " union all select 900000, 1, 'D', 1, 7, 0, 0, 1 union all select 7, 1, 'M', 1, 3, 0, 0, 1"
        " union all select 1100, 1, 'C', 1, 9, 0, 0, 1;"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto)"
        " select 1, n, 1, 1, 1, 1, 1, 0.25 from generate_series(1000, 1059) n;"
        "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, sit_001)"
        " select n, 1, n, 1, 1 from generate_series(1000, 1059) n"
        " union all select 900000, 1, 900000, 7, 1 union all select 7, 1, 7, 3, 1 union all select 1100, 1, 1100, 9, 1;"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
        " select 1, n, 1, 1, 4 from generate_series(1000, 1059) n"
        " union all select 1, 900000, 1, 7, 4 union all select 1, 7, 1, 3, 4 union all select 1, 1100, 1, 9, 4;"
        "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
        " id_encerravenda, item_encerravenda, classificacao)"
        " select 1, 1, 100 + row_number() over (order by n), 'E', v, 4, n, n, i, 'V' from (values"
        " (900000, 7.0, 1), (7, 3.0, 1), (1100, 9.0, 2)) x (n, v, i)"
        " union all select 1, 1, 200 + n - 1000, 'E', 1, 4, n, n, 1, 'V' from generate_series(1000, 1059) n");
    auto q = CriaQuery();
    ASSERT_TRUE(AbreResumoCaixa(*q, 1, 1));
    // The extra rows add 7 + 3 + 60 + 9 = 79 in cheques, 63 people and 60 x 0.25 = 15 of line
    // discounts. The tab raises its kind's count to 2 while its total stays at 30, because its
    // movement points to closing item 2 and only item 1 exists.
    const std::pair<const char*, double> esperados[] = {
        {"total_mesa", 110 + 3}, {"total_delivery", 40 + 7}, {"total_balcao", 20 + 60}, {"total_comanda", 30},
        {"qtde_vendas_mesa", 2}, {"qtde_vendas_delivery", 2}, {"qtde_vendas_balcao", 61}, {"qtde_vendas_comanda", 2},
        {"total_desconto_item", 1.5 + 15}, {"nro_pessoas", 10 + 63},
        {"total_pagamento_cheque", 20 + 79}, {"saldo", 348 + 79},
    };
    for (auto [campo, valor] : esperados) EXPECT_DOUBLE_EQ(q->FieldByName(campo).AsFloat(), valor) << campo;
    EXPECT_FALSE(q->Preparada);  // the caller's query left as it came
    // The list of shifts reads the same summary with a plan of its own (index entries alone, sales
    // grouped by hash): its row is the shift's summary, column for column, text for text.
    auto lista = CriaQuery();
    // One day either side of the server's time is wide enough to hold the shift opened in SetUp,
    // even if midnight passes during the test.
    const TDateTime agora = DataHoraServidor();
    ASSERT_TRUE(AbreSQLResumoCaixa(*lista, SqlResumoCaixa(), {agora - 1, agora + 1, 1}));
    ASSERT_EQ(lista->RecordCount(), 1);
    ASSERT_EQ(lista->FieldCount(), q->FieldCount());
    // Columns are compared by position, so a column added to or reordered in only one of the two
    // queries fails here.
    for (int i = 0; i < q->FieldCount(); ++i) {
        EXPECT_EQ(lista->FieldDef(i).Name, q->FieldDef(i).Name);
        EXPECT_EQ(lista->FieldDef(i).Type, q->FieldDef(i).Type) << q->FieldDef(i).Name;
        EXPECT_EQ(lista->Field(i).AsString(), q->Field(i).AsString()) << q->FieldDef(i).Name;
    }
}

// The sale keeps the sum of its lines' discounts, which the summary reads, through every write of a
// line: launched with or without one, its discount or another column changed, moved to another sale
// (with its discount changed or not), many at once, removed, and the sale removed with its lines;
// two workstations giving discounts on one sale at once; and a database whose sales predate the sum.
TEST_F(CaixaStatus, EachSaleKeepsTheSumOfItsLinesDiscountsThroughEveryWriteOfThem) {
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) select n, 1, 'M', 8 from generate_series(1, 3) n");
    // Counts the sales whose stored sum differs from one recomputed from their lines; zero means
    // they agree. The coalesce matters for a sale without lines: its sum would be null, the
    // comparison would be null too, and the sale would escape the count.
    auto diferentes = [&] {
        return Inteiro("select count(*) from venda v where v.desconto_itens <> (select coalesce(sum(i.desconto), 0)"
                       " from vendaitem i where i.emp_001 = v.emp_001 and i.ven_001 = v.ven_001)");
    };
    const char* const escritas[] = {
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, desconto) values (1, 1, 1, 1, 2.50), (1, 1, 2, 1, 0)",
        "update vendaitem set desconto = 1.25 where ven_001 = 1 and ite_001 = 2",
        "update vendaitem set ite_002 = 3, ite_006 = 'SEM GELO', desconto = desconto where ven_001 = 1",
        "update vendaitem set ven_001 = 2 where ven_001 = 1 and ite_001 = 1",
        "update vendaitem set ven_001 = 3, desconto = 4 where ven_001 = 1 and ite_001 = 2",
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, desconto)"
        " select 1, 1, n, 1, 0.10 from generate_series(10, 29) n",
        "update vendaitem set desconto = 0 where ven_001 = 1 and ite_001 between 10 and 14",
        "delete from vendaitem where ven_001 = 1 and ite_001 between 15 and 19",
        "delete from venda where ven_001 = 3",
    };
    // Checked after each statement, because a later write could cancel out an earlier error and
    // hide it from a single check at the end.
    for (const char* escrita : escritas) {
        Sql(escrita);
        EXPECT_EQ(diferentes(), 0) << escrita;
    }
    EXPECT_DOUBLE_EQ(Valor("select desconto_itens from venda where ven_001 = 1"), 1.00);
    EXPECT_DOUBLE_EQ(Valor("select desconto_itens from venda where ven_001 = 2"), 2.50);

    // The second workstation's line waits for the first one's transaction and adds to what it left.
    TConexao outra;
    ConectaTeste(outra);
    {
        // The first insert runs on the second connection and stays uncommitted, so it holds sale 2
        // when the main connection writes to the same sale.
        TTransacao t(outra);
        ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, desconto)"
                             " values (1, 2, 5, 1, 2)", VariantArray{}, outra);
        // The commit needs its own thread: the main thread is about to block in its insert and
        // could not release the transaction it is waiting for. The pause gives that insert time to
        // start and reach the wait.
        std::thread confirma([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            t.Commit();
        });
        Sql("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, desconto) values (1, 2, 6, 1, 3)");
        // The thread uses t by reference, so it must finish before the block ends and destroys the
        // transaction.
        confirma.join();
    }
    EXPECT_DOUBLE_EQ(Valor("select desconto_itens from venda where ven_001 = 2"), 2.50 + 2 + 3);

    // The cash register's schema file applied where the column is missing adds it with its sums.
    Sql("alter table venda drop column desconto_itens");
    std::ifstream arquivo(NasFontes("db/schema/07_caixa.sql"));
    std::stringstream texto;
    texto << arquivo.rdbuf();
    // The whole file runs against a database that already holds its other objects, so its
    // statements have to bear being applied again.
    Sql(texto.str());
    EXPECT_EQ(diferentes(), 0);
    EXPECT_DOUBLE_EQ(Valor("select desconto_itens from venda where ven_001 = 2"), 7.50);
    Sql("update vendaitem set desconto = 0 where ven_001 = 2 and ite_001 = 6");
    EXPECT_DOUBLE_EQ(Valor("select desconto_itens from venda where ven_001 = 2"), 4.50);
}

TEST_F(CaixaStatus, TheStatusScreenListsPrintsAndReopensAndTheBankEndsAsAfterOneClosing) {
    Semeia();
    Sql("update caixa set observacao = 'CONFERIDO'");
    // Closes the shift with the given cash count. It is used before and after the reopening, so
    // both closings follow the same steps and their bank balances can be compared.
    auto fecha = [&](const char* contado) {
        Supervisor("bruno", "b2");
        auto t = Cria<TfrmCaixaAberturaFechamento>("F");
        ASSERT_TRUE(t);
        t->edValorDinheiro->setText(contado);
        ASSERT_TRUE(t->btnConfirmaClick());
    };
    // Expected cash: float 100 + cash sales 60 (the cancelled one left out) + supplies 57 - withdrawals 34.
    fecha("150,00");
    const double saldoFechado = Valor("select saldo from contacorrente where id_contacorrente=10");
    // The cash expected is 100 + 60 + 57 - 34 = 183 and 150 was counted, so 33 is short. The
    // account ends at 1060, having received the count and the shortage as 150 + 33.
    EXPECT_DOUBLE_EQ(saldoFechado, 1000 - 100 - 57 + 34 + 150 + 33);

    // Must come before the screen is created, since the screen lists only the shifts of its own
    // workstation.
    Sql("update caixa set terminal = 'CAIXA-01'");
    auto tela_ = TelaNoDiaDoServidor();
    TfrmCaixaStatus& tela = *tela_;
    ASSERT_EQ(tela.CaixaSelecionado(), 1);
    ASSERT_EQ(tela.diferencas.size(), 1u);
    // The screen sets the cash count against the whole balance, cards and sales on account
    // included, which gives -198. The 33 used at closing compares cash with cash.
    EXPECT_DOUBLE_EQ(tela.diferencas[0], 150 - 348.0);  // balance 392 in, 44 out  // counted minus balance: money missing is negative
    std::string ticket = tela.ImprimeRelatorioResumidoCaixa();
    const std::string hoje = FormatDateTime("dd/mm/yyyy", tela.qrCaixa->FieldByName("data_abertura").AsDateTime());
    // The loop ends because the mark put in place of the date does not contain the date. The
    // length of 10 is that of dd/mm/yyyy.
    for (size_t p; (p = ticket.find(hoje)) != std::string::npos;) ticket.replace(p, 10, "{DATA}");
    for (const char* h : {"hora_abertura", "hora_fechamento"}) {
        const std::string hh = FormatDateTime("hh:nn", tela.qrCaixa->FieldByName(h).AsDateTime());
        // The search starts at the label because both times can fall in the same minute. The sixth
        // character of the column name, 'a' or 'f', picks the label for opening or closing.
        ticket.replace(ticket.find(hh, ticket.find(h[5] == 'a' ? "HORA DE ABERTURA" : "HORA DE FECHAMENTO")), 5,
                       "{HORA}");
    }
    EXPECT_EQ(ticket, Golden("resumo_caixa.txt"));

    // Reopened and closed again with the same count: the bank stands as after one closing.
    dialogs.Answer(DialogResult::Yes);
    tela.btnReabrirCaixaClick();
    EXPECT_EQ(dialogs.LastMessage(), "Reabertura realizada com sucesso!");
    EXPECT_EQ(ProjetoAtual().iIDCaixa, 1);
    // Reopening takes back the 183 that the closing had put in the account and leaves the shift's
    // earlier movements as they were.
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=10"), 1000 - 100 - 57 + 34);
    // Both the closing total and the counted cash are cleared, so the next closing starts without
    // figures from the first; the coalesce covers a count reset to null.
    EXPECT_EQ(Valor("select valor_total + coalesce(valor_informado_dinheiro, 0) from caixa"), 0);
    EXPECT_FALSE(ReabreCaixa(1));
    EXPECT_EQ(dialogs.LastMessage(), "O caixa selecionado já está aberto!");
    fecha("150,00");
    EXPECT_DOUBLE_EQ(Valor("select saldo from contacorrente where id_contacorrente=10"), saldoFechado);
    // Reversed movements stay in the table, flagged, and are not deleted, so the balance is
    // restored while the history is kept.
    EXPECT_EQ(Valor("select count(*) from movimentocontacorrente where estornado"), 4);
}

TEST_F(CaixaStatus, EveryReportOfTheShiftRendersToPdfWithItsTitleAndTotals) {
    Semeia();
    Sql("insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'LANCHES');"
        "insert into materiais (mat_001, emp_001, mat_003, mat_012, cat_001) values (1, 1, 'X-BURGUER', 2, 1);"
        "insert into clientes (cli_001, emp_001, cli_002) values (1, 1, 'CLIENTE X');"
        "update venda set id_caixa_abertura = 1, ven_027 = 'DESISTIU' where ven_001 = 6;"
        "update venda set b_taxa_entrega = true where ven_001 = 2;"
        "update venda set ven_038 = '3526', numero_cupom = 77 where ven_001 = 5;"
        "update venda set cli_001 = 1 where ven_001 in (1, 4);"
        "update venda set ven_025 = 12 where ven_001 = 1;"
        // Two returns of one line add up; a return booked in another shift stays out.
        "insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_usuario, id_caixa) values"
        " (3, 1, 1, 0.25, 2, 1), (3, 1, 1, 0.25, 2, 1), (2, 1, 1, 0.0625, 1, 1), (1, 1, 1, 1, 1, 99)");
    // Sales total 110 + 40 + 20 + 30 + 25 = 225, and profit takes off a cost of 2 for each of the
    // five lines, giving 215. Returns are 0.5 x 20 + 0.0625 x 40 = 12,50. The discount report
    // shows sale 1's 5,00 next to its value before discount, 110 + 5 = 115,00.
    const std::pair<const char*, const char*> esperados[] = {
        {"RELATÓRIO DE RETIRADAS", "TOTAL 34,00"},
        {"RELATÓRIO DE SUPRIMENTOS", "TOTAL 57,00"},
        {"TOTALIZADOR FORMA DE PAGAMENTO", "TOTAL 225,00"},
        {"PRODUTOS VENDIDOS", "TOTAL GERAL 225,00"},
        {"PRODUTOS CANCELADOS", "TOTAL 10,00"},
        {"DESCONTO NOS ITENS", "TOTAL 1,50"},
        {"DESCONTO EM VENDAS", "TOTAL 5,00 115,00"},
        {"LUCRO DOS PRODUTOS VENDIDOS", "LUCRO TOTAL 215,00"},
        {"PRODUTOS DEVOLVIDOS", "TOTAL 12,50"},
        {"ACRÉSCIMOS E TAXAS EM VENDAS", "TOTAL 16,00 4,00"},
        {"ACRÉSCIMOS E TAXAS EM VENDAS", "TOTAL GERAL 16,00"},
        {"TAXAS DE COUVERT", "TOTAL 5,00"},
        {"DETALHAMENTO DE VENDAS", "TOTAL DAS VENDAS 40,00"},
        {"CFE EMITIDOS", "TOTAL 25,00"},
        {"VENDAS FIADO / CREDIÁRIO", "TOTAL 30,00"},
    };
    // The table is matched to the reports by index, so a report added or removed must stop the
    // test here, before the loop pairs wrong titles or reads past the end.
    ASSERT_EQ(RelatoriosCaixa().size(), std::size(esperados));
    // The report's text as printed to PDF; the discount report with and without the customer.
    auto texto = [&](size_t i, bool nome_cliente) {
        TPreparedReport r;
        EXPECT_TRUE(PreparaRelatorioCaixa(i, 1, 1, r, nome_cliente));
        // The suffix gives the version without the customer a file of its own, so it does not
        // overwrite the other.
        const std::string pdf = pasta.Path() + "/caixa" + std::to_string(i) + (nome_cliente ? "" : "s") + ".pdf";
        SaveReportPDF(r, pdf);
        return PdfText(pdf);
    };
    for (size_t i = 0; i < std::size(esperados); ++i) {
        for (bool nome_cliente : {true, false}) {
            // A report with no customer column would come out the same twice, so it is rendered
            // once.
            if (!nome_cliente && !RelatorioCaixaTemCliente(i)) continue;
            SCOPED_TRACE(std::string(esperados[i].first) + (nome_cliente ? "" : " sem cliente"));
            EXPECT_EQ(RelatoriosCaixa()[i].titulo, esperados[i].first);
            const std::string t = texto(i, nome_cliente);
            EXPECT_NE(t.find(esperados[i].first), std::string::npos) << t;
            EXPECT_NE(t.find(esperados[i].second), std::string::npos) << t;
            EXPECT_NE(t.find("USUÁRIO: BRUNO"), std::string::npos);
            EXPECT_EQ(t.find("Cliente: 1 - CLIENTE X") != std::string::npos,
                      nome_cliente && RelatorioCaixaTemCliente(i))
                << t;
        }
    }
    // Anchors the loop above, which would also pass if no report claimed to have a customer. Index
    // 6 is the report of discounts on sales.
    EXPECT_TRUE(RelatorioCaixaTemCliente(6));
    // The detailed ticket of the same shift.
    Sql("insert into trocogarcom (id_caixa, id_empresa, id_usuario, id_venda, valor) values (1, 1, 1, 2, 3.5)");
    // Opens the summary anew on each call, so the text reflects the SQL run in between. The
    // opening date and time are replaced wherever they occur, since they change with each run.
    auto detalhado = [&] {
        auto q = CriaQuery();
        EXPECT_TRUE(AbreResumoCaixa(*q, 1, 1));
        std::string d = TextoDetalhadoCaixa(*q);
        for (const std::string& t : {FormatDateTime("dd/mm/yyyy", q->FieldByName("data_abertura").AsDateTime()),
                                     FormatDateTime("hh:nn", q->FieldByName("hora_abertura").AsDateTime())})
            for (size_t p; (p = d.find(t)) != std::string::npos;) d.replace(p, t.size(), "{ABERTURA}");
        return d;
    };
    // Without cancelled products there is no audit section.
    Sql("update venda set id_caixa_abertura = null where ven_001 = 6");
    EXPECT_EQ(detalhado(), Golden("detalhado_caixa.txt"));
    // The cancelled sale and a cancelled line of a closed one are audited.
    Sql("update venda set id_caixa_abertura = 1 where ven_001 = 6;"
        "update venda set dat_001_1 = '2026-03-04 12:30' where ven_001 in (1, 6);"
        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001,"
        " justificativa_cancelamento) values (1, 1, 2, 1, 2, 4.5, 9, 0, 2, 'PEDIDO ERRADO PELO GARCOM DA MESA')");
    EXPECT_EQ(detalhado(), Golden("detalhado_caixa_cancelamentos.txt"));

    // A shift without withdrawals has nothing to show.
    Sql("delete from caixaitem where tipo_movimento = 'S' and classificacao in ('R', 'D')");
    TPreparedReport vazio;
    // Report 0 lists withdrawals. Classes R and D, the two that Lanca writes for them, have just
    // been deleted, so preparing it returns false.
    EXPECT_FALSE(PreparaRelatorioCaixa(0, 1, 1, vazio));
    auto tela_ = TelaNoDiaDoServidor();
    TfrmCaixaStatus& tela = *tela_;
    EXPECT_FALSE(tela.AbreRelatorio(0));
    EXPECT_EQ(dialogs.LastMessage(), "Não existem dados para exibir neste relatório!");
    // The supplies are still there, so the same screen and shift open report 1, which shows that
    // the refusal before it came from the empty report alone.
    EXPECT_TRUE(tela.AbreRelatorio(1));
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmVisualizaRelatorio");
    Sql("update caixa set data_abertura = data_abertura - interval '3 days'");
    tela.FiltraCaixaData();  // today's range lists no shift
    // Report 1 opened a moment ago and its rows are untouched; it is refused now because the
    // refreshed list leaves no shift selected.
    EXPECT_FALSE(tela.AbreRelatorio(1));
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa selecionado para consultar!");
}
