// Receiving customers' payments: how an amount handed over is spread over the receivables with
// their interest, discounts and change, into the shift or a bank account, what one settlement
// writes, its receipt, and the refusals that write nothing.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ReceberTeste.h"
#include "finance/MovimentosReceber.h"
#include "finance/uContasReceberFiadoPagamento.h"
#include "sales/uOpcoesTroco.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Runs the payment screen against a real database and compares short text summaries of what it
// computed and what it wrote. Tela builds the screen over receivables that already exist and
// Entrega spreads an amount. Linhas reads the rows before confirming, while Contas and Movimentos
// read the tables afterwards. Values taken from the screen carry a decimal comma ("60,00") and
// those taken from SQL a point ("60.00"), so the two kinds of expectation cannot be swapped.
class ContasReceberPagamento : public ReceberTeste {
protected:
    std::unique_ptr<TfrmContasReceberFiadoPagamento> Tela(const std::vector<int>& ids) {
        // The constructor already validates: an empty list or ids of two customers make it throw
        // EAbort, so nothing is returned to the caller.
        return std::make_unique<TfrmContasReceberFiadoPagamento>(nullptr, 1, ids);
    }
    // The rows as the screen computed them: "total/recebido/pago", joined by " ".
    static std::string Linhas(TfrmContasReceberFiadoPagamento& t) {
        std::string s;
        // Walks the screen's own dataset, record numbers from 0, and leaves its cursor on the last
        // row. Code that needs a given row afterwards has to position it again.
        auto& d = t.cdsCReceberFiado;
        for (int i = 0; i < d.RecordCount(); ++i) {
            d.SetRecNo(i);
            s += std::string(i ? " " : "") + FormatFloat("0.00", d.FieldByName("valor_total_calc").AsFloat()) + "/" +
                 FormatFloat("0.00", d.FieldByName("valor_recebido_calc").AsFloat()) + "/" +
                 FormatFloat("0.00", d.FieldByName("valor_pago_calc").AsFloat());
        }
        return s;
    }
    // Hands over `valor` and leaves the box (the amount is spread).
    static void Entrega(TfrmContasReceberFiadoPagamento& t, double valor) {
        // Setting the value does not spread it; the exit handler does. Until that runs, the rows
        // keep the full receipt that a new screen proposes, which the "short amount" refusal
        // relies on.
        t.edValorPagamentoCaixa->SetValue(valor);
        t.edValorPagamentoCaixaExit();
    }
    // The receivables: "status valor_pago juros desconto total", by id.
    std::string Contas() {
        // Status 7 is fully received, 13 partly received and 4 open. A null in one of these
        // columns would make the whole concatenation null, and string_agg would drop that
        // receivable from the text.
        return Texto("select string_agg(id_situacao || ' ' || valor_pago || ' ' || valor_juros || ' ' || valor_desconto ||"
                     " ' ' || valor_total, '|' order by id_creceber) from creceber");
    }
    // The movements a settlement wrote, each with whether it carries the settlement's id.
    std::string Movimentos(int acerto) {
        // concat_ws leaves out a section with no rows, so a settlement in cash shows no "banco"
        // part and one into a bank no "caixa" part. A row whose settlement id is null or different
        // gets " SEM ACERTO", and the cash section also takes rows of classification C without an
        // id, so that an unlinked receipt shows up instead of vanishing.
        const std::string a = std::to_string(acerto);
        return Texto("select concat_ws('; ',"
                     " (select string_agg('caixa ' || tipo_movimento || ' ' || valor || ' ' || classificacao ||"
                     "   case when id_creceber_acerto = " + a + " then '' else ' SEM ACERTO' end, ', ' order by item)"
                     "   from caixaitem where id_creceber_acerto is not null or classificacao = 'C'),"
                     " (select string_agg('banco ' || tipo_movimento || ' ' || valor ||"
                     "   case when id_creceber_acerto = " + a + " then '' else ' SEM ACERTO' end, ', ')"
                     "   from movimentocontacorrente),"
                     " (select string_agg(tipo || tipo_movimento || ' ' || valor ||"
                     "   case when id_creceber_acerto = " + a + " then '' else ' SEM ACERTO' end, ', '"
                     "   order by id_movimentocontacliente) from movimentocontacliente where id_creceber_acerto is not null),"
                     " (select string_agg('parcela ' || parcela || ' ' || valor || '/' || valor_pago || ' ' ||"
                     "   case when id_caixa is not null then 'caixa' else 'banco' end ||"
                     "   case when id_creceber_acerto = " + a + " then '' else ' SEM ACERTO' end, ', '"
                     "   order by id_creceber) from creceber_parcela))");
    }
    // The highest id is the settlement just confirmed. It has to be read after btConfirmaClick,
    // since the instalment rows are emptied before each case.
    int Acerto() { return Inteiro("select max(id_creceber_acerto) from creceber_parcela"); }
};

TEST_F(ContasReceberPagamento, SettlementsAsTheyAreSpreadAndWritten) {
    // prepara runs before the screen is built, so interest settings and dialog answers are in
    // place when the screen reads its receivables. opera then acts on the open screen, and the
    // expected texts are compared around the confirmation.
    struct Caso {
        const char* nome;
        std::function<std::vector<int>(ContasReceberPagamento&)> prepara;  // the receivables
        std::function<void(ContasReceberPagamento&, TfrmContasReceberFiadoPagamento&)> opera;
        std::string linhas;     // after the operation
        std::string contas;     // after confirming
        std::string movimentos;
        // Balance and credit, as "saldo_atual/em_haver". A negative balance is what the customer
        // still owes.
        std::string saldos;     // of MARIA, after
    };
    const std::vector<Caso> casos = {
        {"70.00 over 60.00 and 40.00",
         [](ContasReceberPagamento& f) {
             // The first receivable takes 60.00 of the 70.00 and the second the remaining 10.00,
             // so it stays at status 13. The customer owes 100.00 - 70.00 = 30.00.
             return std::vector<int>{f.NovoReceber(kMaria, 60, "2026-12-20"), f.NovoReceber(kMaria, 40, "2026-12-22")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 70); },
         "60,00/60,00/60,00 40,00/10,00/10,00", "7 60.00 0.00 0.00 60.00|13 10.00 0.00 0.00 10.00",
         "caixa E 70.00 C; CE 70.00; parcela 1 60.00/60.00 caixa, parcela 1 10.00/10.00 caixa", "-30.00/0.00"},
        {"120.00 with the change given back", [](ContasReceberPagamento& f) {
             // With CKHAVER off the 20.00 of change is handed back: the cash entry is the 100.00
             // received, not the 120.00 handed over, and no credit arises.
             return std::vector<int>{f.NovoReceber(kMaria, 60, "2026-12-20"), f.NovoReceber(kMaria, 40, "2026-12-22")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 120); },
         "60,00/60,00/60,00 40,00/40,00/40,00", "7 60.00 0.00 0.00 60.00|7 40.00 0.00 0.00 40.00",
         "caixa E 100.00 C; CE 100.00; parcela 1 60.00/60.00 caixa, parcela 1 40.00/40.00 caixa", "0.00/0.00"},
        {"120.00 with the change left as credit",
         [](ContasReceberPagamento& f) {
             // With CKHAVER on, the change screen is answered with "credit to the customer". The
             // 20.00 then stays in the till as a second cash entry and becomes an HE movement,
             // which raises em_haver to 20.00 while the debt goes to zero.
             GravaLogicoXML("CKHAVER", true, ArquivoConfiguracao());
             f.Dialogos().OnModal("TfrmOpcoesTroco", [](ModalScreen& s) {
                 TelaDe<TfrmOpcoesTroco>(s).rbCreditoCliente->setChecked(true);
                 return 1;
             });
             return std::vector<int>{f.NovoReceber(kMaria, 60, "2026-12-20"), f.NovoReceber(kMaria, 40, "2026-12-22")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 120); },
         "60,00/60,00/60,00 40,00/40,00/40,00", "7 60.00 0.00 0.00 60.00|7 40.00 0.00 0.00 40.00",
         "caixa E 100.00 C, caixa E 20.00 C; CE 100.00, HE 20.00; parcela 1 60.00/60.00 caixa, parcela 1 40.00/40.00"
         " caixa",
         "0.00/20.00"},
        {"simple interest one day overdue", [](ContasReceberPagamento& f) {
             // One day overdue already costs the whole month's 2%: 100.00 + 2.00 = 102.00. The
             // cash entry includes the interest, but the customer's account is credited with the
             // principal of 100.00 only.
             f.Juros(1, 2);
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-12-14")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 102); }, "102,00/102,00/100,00",
         "7 100.00 2.00 0.00 102.00", "caixa E 102.00 C; CE 100.00; parcela 1 102.00/100.00 caixa", "0.00/0.00"},
        {"simple interest thirty days overdue", [](ContasReceberPagamento& f) {
             // From 15 November to 15 December is thirty days, still the first month, so the
             // interest is the same 2.00 as after one day.
             f.Juros(1, 2);
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-11-15")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 102); }, "102,00/102,00/100,00",
         "7 100.00 2.00 0.00 102.00", "caixa E 102.00 C; CE 100.00; parcela 1 102.00/100.00 caixa", "0.00/0.00"},
        {"50.00 of 102.00 pays interest first", [](ContasReceberPagamento& f) {
             // The 2.00 of interest is taken first and 48.00 is left for the principal. The row's
             // total stays 102,00, while the stored total is what came in, 48.00 + 2.00 = 50.00.
             // The customer still owes 100.00 - 48.00 = 52.00.
             f.Juros(1, 2);
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-12-14")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 50); }, "102,00/50,00/48,00",
         "13 48.00 2.00 0.00 50.00", "caixa E 50.00 C; CE 48.00; parcela 1 50.00/48.00 caixa", "-52.00/0.00"},
        {"only the interest: partly received, nothing of the principal", [](ContasReceberPagamento& f) {
             // The boundary of the interest-first rule: exactly the interest is accepted and
             // leaves the principal at 0.00. The customer movement is still written, with value
             // 0.00, and the debt stays at 100.00.
             f.Juros(1, 2);
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-12-14")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 2); }, "102,00/2,00/0,00",
         "13 0.00 2.00 0.00 2.00", "caixa E 2.00 C; CE 0.00; parcela 1 2.00/0.00 caixa", "-100.00/0.00"},
        {"compound interest over two months begun", [](ContasReceberPagamento& f) {
             // Mode 2 compounds: forty days overdue is one full month and a second one begun, so
             // 100.00 x 1.02 x 1.02 = 104.04. Simple interest over the same two months would give
             // 104.00.
             f.Juros(2, 2);
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-11-05")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 104.04); }, "104,04/104,04/100,00",
         "7 100.00 4.04 0.00 104.04", "caixa E 104.04 C; CE 100.00; parcela 1 104.04/100.00 caixa", "0.00/0.00"},
        {"no customer control, no interest", [](ContasReceberPagamento& f) {
             // The third argument switches interest off although the rate of 2 is set, so fourteen
             // days overdue add nothing.
             f.Juros(1, 2, false);
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-12-01")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) { Entrega(t, 100); }, "100,00/100,00/100,00",
         "7 100.00 0.00 0.00 100.00", "caixa E 100.00 C; CE 100.00; parcela 1 100.00/100.00 caixa", "0.00/0.00"},
        {"a discount of 5.00", [](ContasReceberPagamento& f) {
             return std::vector<int>{f.NovoReceber(kMaria, 100, "2026-12-20")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) {
             // The discount goes in before the money, because the amount is spread against the
             // row's reduced total of 95.00. The principal counts as paid in full, 95.00 received
             // plus 5.00 discount, so the customer is credited with 100.00 while the till gets
             // 95.00.
             t.AlteraCampo(0, "valor_desconto_calc", 5);
             Entrega(t, 95);
         },
         "95,00/95,00/100,00", "7 100.00 0.00 5.00 95.00", "caixa E 95.00 C; CE 100.00; parcela 1 95.00/100.00 caixa",
         "0.00/0.00"},
        {"into a bank account", [](ContasReceberPagamento& f) {
             return std::vector<int>{f.NovoReceber(kMaria, 80, "2026-12-20")};
         },
         [](ContasReceberPagamento&, TfrmContasReceberFiadoPagamento& t) {
             // The radio button's handler is called by hand after checking it, and the account is
             // chosen before the amount is spread. The instalment then has no id_caixa, which is
             // why it reads "banco".
             t.rbContaCorrente->setChecked(true);
             t.rbContaCorrenteClick();
             t.cbConta->setCurrentIndex(t.cbConta->findData(kBanco));
             Entrega(t, 80);
         },
         "80,00/80,00/80,00", "7 80.00 0.00 0.00 80.00", "banco E 80.00; CE 80.00; parcela 1 80.00/80.00 banco",
         "0.00/0.00"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Cases share one database, so each starts from empty tables and zero balances, which lets
        // the expected texts be absolute. Instalments are deleted before the receivables they
        // refer to.
        Sql("delete from creceber_parcela; delete from creceber; delete from caixaitem; delete from movimentocontacliente;"
            " delete from movimentocontacorrente; update contacorrente set saldo = 0;"
            " update clientes set saldo_atual = 0, em_haver = 0");
        // Credit for change and interest are settings that earlier cases may have switched on, and
        // emptying the tables does not undo them. Both go back off before the next case prepares
        // its own.
        GravaLogicoXML("CKHAVER", false, ArquivoConfiguracao());
        Juros(1, 0, false);
        dialogs.Clear();
        const auto ids = c.prepara(*this);
        auto t = Tela(ids);
        c.opera(*this, *t);
        // Read before confirming, so that a wrong spread is told apart from a wrong write.
        EXPECT_EQ(Linhas(*t), c.linhas);
        ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
        // Tag 1 is how the screen marks that the settlement was confirmed.
        EXPECT_EQ(t->Tag, 1);
        EXPECT_EQ(Contas(), c.contas);
        EXPECT_EQ(Movimentos(Acerto()), c.movimentos);
        EXPECT_EQ(Saldos(kMaria), c.saldos);
        // Has to run inside the loop, while this case's rows still exist; the next pass deletes
        // them.
        ConfereInvariantesFinanceiros();
    }
    // Holds because the bank case is the last in the table: the loop zeroes this balance at the
    // start of each pass, so a case added after it would leave 0.00 here.
    EXPECT_EQ(Valor("select saldo from contacorrente where id_contacorrente = 20"), 80.00);
}

TEST_F(ContasReceberPagamento, TheDaysOverdueCountFromTheLastPaymentAndRefusalsWriteNothing) {
    Juros(1, 2);
    const int id = NovoReceber(kMaria, 100, "2026-12-10");
    auto t = Tela({id});
    // On the 15th the debt is 102.00 with interest. The 50.00 pays 2.00 of interest and 48.00 of
    // principal, which leaves 52.00 open.
    Entrega(*t, 50);
    ASSERT_TRUE(t->btConfirmaClick());
    // The next day: one day since the payment, interest on the open 52.00.
    Clock::SetFixed(EncodeDateTime(2026, 12, 16, 9, 0, 0));
    auto u = Tela({id});
    u->cdsCReceberFiado.First();
    // Counted from the due date of the 10th this would be 6.
    EXPECT_EQ(u->cdsCReceberFiado.FieldByName("dias_vencimento").AsInteger(), 1);
    // No amount has been handed over yet, so these are the screen's own proposals: 52.00 x 2% =
    // 1.04, together 53.04. The 2.00 of interest already paid is not charged again.
    EXPECT_EQ(Linhas(*u), "53,04/53,04/52,00");
    // One that received only its interest counts from that receipt too, and is reversed as received.
    const int juros = NovoReceber(kMaria, 100, "2026-12-10");
    // The clock goes back so that this receipt also falls on the 15th, then forward again to look
    // at it one day later.
    Clock::SetFixed(EncodeDateTime(2026, 12, 15, 9, 0, 0));
    auto j = Tela({juros});
    Entrega(*j, 2);
    ASSERT_TRUE(j->btConfirmaClick());
    Clock::SetFixed(EncodeDateTime(2026, 12, 16, 9, 0, 0));
    EXPECT_EQ(Tela({juros})->cdsCReceberFiado.FieldByName("dias_vencimento").AsInteger(), 1);
    EstornaRecebimentos(juros, 1, 1);
    // Its valor_pago was 0.00 before the reversal too, so the return from status 13 to 4 and the
    // interest going from 2.00 to 0.00 are what prove it.
    EXPECT_EQ(Texto("select id_situacao || ' ' || valor_pago || ' ' || valor_juros from creceber where id_creceber = " +
                    std::to_string(juros)),
              "4 0.00 0.00");
    ConfereInvariantesFinanceiros();

    // Taken after the receipts and the reversal above. The argument 0 only affects the " SEM
    // ACERTO" marks; what matters is that the later texts are built with the same argument.
    const std::string antes = Contas() + Movimentos(0) + Saldos(kMaria);
    struct Recusa {
        const char* nome;
        std::function<void(TfrmContasReceberFiadoPagamento&)> opera;
        // The full list of messages is compared, so a second dialog after the expected one fails
        // the case as well.
        std::vector<std::string> mensagens;
    };
    const std::vector<Recusa> recusas = {
        {"short amount", [](TfrmContasReceberFiadoPagamento& x) { x.edValorPagamentoCaixa->SetValue(40); },
         {"O valor informado para pagamento é menor do total informado nas contas a receber!"}},
        {"no bank account", [](TfrmContasReceberFiadoPagamento& x) {
             // 60.00 covers the 53.04 due, so the missing account is the only reason left to
             // refuse.
             x.rbContaCorrente->setChecked(true);
             x.edValorPagamentoCaixa->SetValue(60);
         },
         {"Conta não informada!"}},
        {"less than the interest", [](TfrmContasReceberFiadoPagamento& x) { Entrega(x, 1); },
         {"O valor de pagamento informado do item 1 é inváilido!"}},
        {"nothing received", [](TfrmContasReceberFiadoPagamento& x) { Entrega(x, 0); },
         {"Informe o valor do pagamento!"}},
    };
    for (const Recusa& r : recusas) {
        SCOPED_TRACE(r.nome);
        dialogs.Clear();
        // A new screen for each refusal, so that input from the one before cannot influence it. Of
        // the amounts spread, 1.00 is below the 1.04 of interest and 0.00 is no payment at all.
        auto x = Tela({id});
        r.opera(*x);
        EXPECT_FALSE(x->btConfirmaClick());
        EXPECT_EQ(dialogs.Messages(), r.mensagens);
        EXPECT_EQ(Contas() + Movimentos(0) + Saldos(kMaria), antes);
    }
    // Without an open shift nothing is received, also into a bank account.
    dialogs.Clear();
    // A missing shift aborts with an exception, unlike the refusals above, which return false. The
    // project state is shared with other code, so it is set back to 1 at the end; the checks
    // between are EXPECTs, which let a failing run reach that line.
    ProjetoAtual().iIDCaixa = 0;
    auto x = Tela({id});
    Entrega(*x, 60);
    EXPECT_THROW(x->btConfirmaClick(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
    EXPECT_EQ(Contas() + Movimentos(0) + Saldos(kMaria), antes);
    ProjetoAtual().iIDCaixa = 1;
}

TEST_F(ContasReceberPagamento, ReceivablesOfTwoCustomersOrNoneAreNotOpened) {
    Sql("insert into clientes (cli_001, emp_001, cli_002, limite_credito, saldo_atual, em_haver) values"
        " (9, 1, 'PEDRO', 100, 0, 0)");
    const int a = NovoReceber(kMaria, 10, "2026-12-20"), b = NovoReceber(9, 10, "2026-12-20");
    // Both refusals come from the constructor, before a screen exists that could be confirmed.
    EXPECT_THROW(Tela({a, b}), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Só é possível receber contas de um mesmo cliente por vez!");
    EXPECT_THROW(Tela({}), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Nenhum item selecionado!");
}

TEST_F(ContasReceberPagamento, TheReceiptOnTheCashPrinterAndTheScreen) {
    ProjetoAtual().sInfoDevSistema1 = "Vantre Sistemas";
    GravaLogicoXML("CKHAVER", true, ArquivoConfiguracao());
    // The answer to the change screen is registered before the 120.00 is confirmed. With 100.00
    // due, the receipt has 20.00 of change left as credit to print.
    dialogs.OnModal("TfrmOpcoesTroco", [](ModalScreen& s) {
        TelaDe<TfrmOpcoesTroco>(s).rbCreditoCliente->setChecked(true);
        return 1;
    });
    const int a = NovoReceber(kMaria, 60, "2026-12-20", 0, "77/1");
    const int b = NovoReceber(kMaria, 40, "2027-01-20", 0, "77/2");
    auto t = Tela({a, b});
    t->show();
    Entrega(*t, 120);
    // The picture shows the amount already spread but not yet confirmed. This local pasta hides
    // the fixture's member of the same name. With the variable unset, the path would start at the
    // root of the file system.
    const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/finance";
    QDir().mkpath(pasta);
    EXPECT_TRUE(t->grab().toImage().save(pasta + "/recebimento_fiado.png", "PNG"));
    ASSERT_TRUE(t->btConfirmaClick()) << dialogs.LastMessage();
    // The text the screen keeps is compared whole with the stored receipt; the next check reads
    // the printer's output separately, to show that the text also got there.
    EXPECT_EQ(t->UltimoRecibo(), GoldenReceber("recibo_pagamento.txt", t->UltimoRecibo()));
    EXPECT_NE(SaidaImpressora().find("RECIBO DE PAGAMENTO"), std::string::npos);
}

TEST_F(ContasReceberPagamento, AFailingPrinterChangesNoMoney) {
    // The port is a file in a folder that does not exist, so the printer cannot be opened.
    GravaTextoXML("PORTA", pasta.File("sem/pasta/caixa.prn"), ArquivoConfigImpressoraPOS("CAIXA"));
    const int id = NovoReceber(kMaria, 25, "2026-12-20");
    auto t = Tela({id});
    Entrega(*t, 25);
    // Returns true although the printing fails: the result tells whether the money was settled,
    // not whether the receipt came out.
    ASSERT_TRUE(t->btConfirmaClick());
    // Told, and the settlement stands.
    ASSERT_FALSE(dialogs.Messages().empty());
    EXPECT_NE(dialogs.LastMessage().find("impress"), std::string::npos) << dialogs.LastMessage();
    EXPECT_EQ(Contas(), "7 25.00 0.00 0.00 25.00");
    EXPECT_EQ(Saldos(kMaria), "0.00/0.00");
}

}  // namespace
}  // namespace vantre::test
