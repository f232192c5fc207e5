// The bank ledger: postings cleared at once or on their day (once, however often the account is
// chosen), the forecast, card credits after their term and taken back by a cancelled sale, deleted
// and replaced postings, transfers, and the bank movements of payments listed but never changed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "PagarTeste.h"
#include "finance/LancamentosConta.h"
#include "finance/uLancamentocontas.h"
#include "finance/uLancamentocontasinclusao.h"
#include "finance/uTransferenciacontas.h"
#include "shell/venda/uCancelamento.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Drives the bank ledger screen through its own handlers and checks the outcome three ways: the
// messages shown, the rows listed and the balances read back from the database. The fixture starts
// at 15/03/2027 with 1000 in BANCO X, and the tests move the clock to make postings and card
// credits fall due. Choosing an account is what clears the items already due, so the clock has to
// be moved before the ledger is opened or the account chosen again. Modal screens are answered by
// handlers that must be registered before the click that opens them. States read from the list are
// 0 for cleared and 1 for pending, while the two sides of a transfer are stored as 2 and 3.
class Lancamentos : public PagarTeste {
protected:
    // BETO's confirmation is prepared before the construction because the constructor itself asks
    // for it and throws EAbort when it is refused. With `conta` 0 the ledger stays without an
    // account, which the refusal test needs.
    std::unique_ptr<TfrmLancamentocontas> Ledger(int conta = kBancoX) {
        Supervisor("beto", "b2");
        auto t = std::make_unique<TfrmLancamentocontas>(nullptr);
        if (conta) Escolhe(*t, conta);
        return t;
    }
    // Setting the text does not leave the field, so the exit handler is called by hand. That
    // handler looks the account up and clears what is due by today's clock, so calling this helper
    // can change the balance.
    static void Escolhe(TfrmLancamentocontas& t, int conta) {
        t.edBuscaconta->setText(QString::number(conta));
        t.edBuscacontaExit();
    }
    // Both dates are set before the search, which then rebuilds the list and the forecast from
    // them. The forecast is worked out for the final date.
    static void Periodo(TfrmLancamentocontas& t, TDateTime inicio, TDateTime fim) {
        t.dtPeriodoInicial->SetDate(inicio);
        t.dtPeriodoFinal->SetDate(fim);
        t.btPesquisarClick();
    }
    // "Incluir" (or "Editar" of the current row, `alteracao`) with the posting screen answered.
    bool Lanca(TfrmLancamentocontas& t, int tipo, TDateTime data, double valor, bool compensado,
               const std::string& documento = "123", bool alteracao = false) {
        // Stays false when the posting screen refuses the values or never opens, so the result
        // means "saved" and not merely "clicked".
        bool gravou = false;
        // The handler runs inside the click below, while the modal is open, which is why it may
        // capture the locals by reference.
        dialogs.OnModal("TfrmLancamentocontasinclusao", [&](ModalScreen& s) {
            auto& p = TelaDe<TfrmLancamentocontasinclusao>(s);
            p.cbTipomovimento->setCurrentIndex(tipo);
            p.dtDataDocumento->SetDate(data);
            p.edValor->SetValue(valor);
            p.edDocumento->setText(QString::fromStdString(documento));
            // Clicks only when the state has to change, and then on the box for the wanted state,
            // so that the screen's own click handling runs instead of a value being forced.
            if (compensado != p.ckCompensado->isChecked()) (compensado ? p.ckCompensado : p.ckAutocompensar)->click();
            gravou = p.btConfirmaClick();
            return p.Tag == 1 ? 1 : 2;
        });
        if (alteracao) t.btEditarClick(); else t.btIncluirClick();
        return gravou;
    }
    // The list: "<kind> <type> <date> <value> <state> <note>" per row.
    static std::vector<std::string> Lista(TfrmLancamentocontas& t) {
        // Walks the query itself and leaves it at the end, so a test that acts on a row afterwards
        // must choose the current row again. `valor_lista` carries the sign: a debit of 100 reads
        // "-100,00".
        std::vector<std::string> r;
        for (t.qrLista.First(); !t.qrLista.Eof(); t.qrLista.Next())
            r.push_back(t.qrLista.FieldByName("identificador").AsString() + " " + t.qrLista.FieldByName("tipo").AsString() +
                        " " + FormatDateTime("dd/mm", t.qrLista.FieldByName("data_emissao").AsDateTime()) + " " +
                        FormatFloat("0.00", t.qrLista.FieldByName("valor_lista").AsFloat()) + " " +
                        t.qrLista.FieldByName("compensado").AsString() + " " +
                        t.qrLista.FieldByName("observacao").AsString());
        return r;
    }
    // The row of the list whose note starts with `texto` made current.
    static void Linha(TfrmLancamentocontas& t, const std::string& identificador, int compensado) {
        // Matches the kind and the cleared state, and stops at the first such row, leaving it
        // current for the button handlers. Both are needed because a kind may have cleared and
        // pending rows together.
        for (int i = 0; i < t.qrLista.RecordCount(); ++i) {
            t.grLista->SetCurrentRow(i);
            if (t.Identificador() == identificador && t.grLista->CurrentValue("compensado").AsInteger() == compensado)
                return;
        }
        // Records the failure without ending the test, so the steps after it still run, on
        // whatever row was last made current.
        ADD_FAILURE() << "no row " << identificador << " " << compensado;
    }
    // A closed counter sale of `valor` paid with `forma` at `quando`; the sale's id.
    int VendaCartao(int forma, double valor, TDateTime quando) {
        // The next free number, or 1 in an empty table. The same number then serves as the sale,
        // its closing and its payment item, which keeps the three rows linked.
        const int v = Inteiro("select coalesce(max(ven_001), 0) + 1 from venda");
        const std::string sv = std::to_string(v), data = "'" + DateTimeToIso(quando) + "'";
        Sql("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_004, ven_009) values (" + sv + ", 1, " +
            sv + ", 'B', 1, " + data + ", " + std::to_string(valor) + ");"
            "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, for_001, sit_001) values (" + sv +
            ", 1, " + sv + ", " + data + ", " + std::to_string(valor) + ", " + std::to_string(forma) + ", 1);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_002, ite_003, id_formapgto) values (1, " + sv +
            ", 1, " + data + ", " + std::to_string(valor) + ", " + std::to_string(forma) + ")");
        return v;
    }
};

TEST_F(Lancamentos, APostingDatedTodayClearsAtOnceAndALaterOneOnItsDayOnce) {
    auto t = Ledger();
    EXPECT_EQ(t->lbSaldo->text().toStdString(), "O Saldo atual: R$1000,00 ");
    EXPECT_EQ(t->lbBanco->text().toStdString(), " Banco:  BANCO X");
    // "SAIDA" of today with "AUTO COMPENSAR": cleared at once.
    ASSERT_TRUE(Lanca(*t, 1, EncodeDate(2027, 3, 15), 100, false));
    EXPECT_EQ(dialogs.LastMessage(), "LANÇAMENTO GRAVADO COM SUCESSO");
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 900);
    // Dated tomorrow it stays pending; the forecast of a period holding tomorrow counts it.
    ASSERT_TRUE(Lanca(*t, 1, EncodeDate(2027, 3, 16), 100, false));
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 900);
    Periodo(*t, EncodeDate(2027, 3, 15), EncodeDate(2027, 3, 16));
    EXPECT_EQ(Lista(*t), (std::vector<std::string>{"M 1 15/03 -100,00 0 ", "M 1 16/03 -100,00 1 "}));
    // 900 in the balance less the pending 100 of the 16th. The debit of the 15th is in the list
    // too but already in the balance, so counting it again would give 700.
    EXPECT_DOUBLE_EQ(t->ValorPrevisto(), 800);
    EXPECT_EQ(t->lbPrevisao->text().toStdString(), "VALOR PREVISTO EM 16/03/2027 R$ 800,00");
    // "COMPENSADO" cannot be dated in the future.
    EXPECT_FALSE(Lanca(*t, 0, EncodeDate(2027, 3, 17), 50, true));
    EXPECT_EQ(dialogs.LastMessage(), "A DATA DO LANÇAMENTO COMPENSADO NÃO PODE SER MAIOR QUE A DATA ATUAL");
    // Nor can a posting of no value or without its document.
    EXPECT_FALSE(Lanca(*t, 0, EncodeDate(2027, 3, 15), 0, true));
    EXPECT_EQ(dialogs.LastMessage(), "VALOR DE DOCUMENTO INVÁLIDO");
    EXPECT_FALSE(Lanca(*t, 0, EncodeDate(2027, 3, 15), 10, true, ""));
    EXPECT_EQ(dialogs.LastMessage(), "PREENCHA O CAMPO DOCUMENTO");
    // The three refused postings left no row: just the two debits saved earlier are there.
    EXPECT_EQ(Inteiro("select count(*) from tipo_movimento"), 2);

    // The next day choosing the account clears it, and only once however often it is chosen.
    DefineHoje(EncodeDateTime(2027, 3, 16, 8, 0, 0));
    auto amanha = Ledger();
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 800);
    Escolhe(*amanha, kBancoX);
    Escolhe(*amanha, kBancoX);
    // Calls the clearing directly to see its count: 0 shows that nothing was left to clear, which
    // an unchanged balance alone would not tell from a credit and a debit cancelling out.
    EXPECT_EQ(CompensaLancamentosConta(1, kBancoX, EncodeDate(2027, 3, 16)).quantidade, 0);
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 800);
}

TEST_F(Lancamentos, CardCreditsEnterTheBalanceAfterTheirTermAndLeaveItWithACancelledSale) {
    // Form 2 takes 3 % and pays after 30 days: 200 less 6 gives 194, due on 31/03. The sale of 80
    // uses a form without card control and must appear neither in the list nor in the forecast.
    const int venda = VendaCartao(kCartao, 200, EncodeDateTime(2027, 3, 1, 20, 15, 0));
    VendaCartao(kCartaoSemControle, 80, EncodeDateTime(2027, 3, 1, 20, 30, 0));
    // One day before the credit is due, so opening the ledger must leave the balance at 1000 and
    // show the 194 in the forecast alone.
    DefineHoje(EncodeDateTime(2027, 3, 30, 9, 0, 0));
    auto t = Ledger();
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1000);
    Periodo(*t, EncodeDate(2027, 3, 31), EncodeDate(2027, 3, 31));
    EXPECT_EQ(Lista(*t), (std::vector<std::string>{"V 0 31/03 194,00 1 VENDA: " + std::to_string(venda) +
                                                   " CARTÃO VISA"}));
    EXPECT_DOUBLE_EQ(t->ValorPrevisto(), 1194);

    DefineHoje(EncodeDateTime(2027, 3, 31, 9, 0, 0));
    // Opened twice on the due day: the second opening finds the credit already cleared, so the
    // balance is 1194 and not 1388.
    t = Ledger();
    t = Ledger();
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1194);
    Periodo(*t, EncodeDate(2027, 3, 1), EncodeDate(2027, 4, 30));
    EXPECT_EQ(Lista(*t), (std::vector<std::string>{"V 0 31/03 194,00 0 VENDA: " + std::to_string(venda) +
                                                   " CARTÃO VISA"}));
    // A card sale is changed only by its cancellation, which takes its credit back.
    Linha(*t, "V", 0);
    // Each handler is called through its member pointer on the same current row. Clearing comes
    // last in the list, so the last message checked below is its own.
    for (auto acao : {&TfrmLancamentocontas::btEditarClick, &TfrmLancamentocontas::btExcluirClick,
                      &TfrmLancamentocontas::btCompensarClick})
        EXPECT_FALSE(((*t).*acao)());
    EXPECT_EQ(dialogs.Messages().back(), "NÃO É POSSÍVEL COMPENSAR UMA VENDA");
    ASSERT_TRUE(CancelaVenda(venda, 2, "cliente desistiu", false, false, false));
    // The 194 is gone as soon as the sale is cancelled, before the ledger is touched again.
    // Choosing the account afterwards must not credit it a second time.
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1000);
    Escolhe(*t, kBancoX);
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1000);
    EXPECT_TRUE(Lista(*t).empty());
}

TEST_F(Lancamentos, TheForecastAddsPendingPostingsAndCardCreditsOfThePeriod) {
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo, utiliza_controle_cartao, id_contacorrente,"
        " taxa_cartao, prazo_cartao, bandeira_cartao) values (4, 1, 'DEBITO', 4, true, 20, 0, 2, 'M')");
    // This form has no fee and a term of 2 days, so the sale of the 15th is worth its full 50 on
    // the 17th, inside the period.
    VendaCartao(4, 50, EncodeDateTime(2027, 3, 15, 11, 0, 0));
    auto t = Ledger();
    ASSERT_TRUE(Lanca(*t, 0, EncodeDate(2027, 3, 18), 20, false));
    ASSERT_TRUE(Lanca(*t, 0, EncodeDate(2027, 3, 19), 30, false));
    ASSERT_TRUE(Lanca(*t, 1, EncodeDate(2027, 4, 2), 70, false));  // after the period
    Periodo(*t, EncodeDate(2027, 3, 15), EncodeDate(2027, 3, 31));
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1000);
    // 1000 in the balance, plus the card's 50 and the pending 20 and 30. The debit of 70 falls on
    // 02/04, after the period, and would bring it to 1030 if counted.
    EXPECT_DOUBLE_EQ(t->ValorPrevisto(), 1100);
    EXPECT_EQ(t->lbPrevisao->text().toStdString(), "VALOR PREVISTO EM 31/03/2027 R$ 1.100,00");
}

TEST_F(Lancamentos, ADeletedOrReplacedPostingNeverReachesTheBalance) {
    auto t = Ledger();
    ASSERT_TRUE(Lanca(*t, 0, EncodeDate(2027, 3, 20), 40, false, "1"));
    ASSERT_TRUE(Lanca(*t, 0, EncodeDate(2027, 3, 21), 60, false, "2"));
    Periodo(*t, EncodeDate(2027, 3, 1), EncodeDate(2027, 3, 31));
    // The first row is the posting of the 20th, document 1. Once it is deleted and the list
    // reloaded, document 2 takes row 0, which is the one altered below.
    t->grLista->SetCurrentRow(0);
    ASSERT_TRUE(t->btExcluirClick());
    EXPECT_EQ(dialogs.LastMessage(), "LANÇAMENTO EXCLUÍDO COM SUCESSO");
    // The alteration replaces the other pending posting; the replaced one is kept deleted.
    Periodo(*t, EncodeDate(2027, 3, 1), EncodeDate(2027, 3, 31));
    t->grLista->SetCurrentRow(0);
    ASSERT_TRUE(Lanca(*t, 0, EncodeDate(2027, 3, 22), 65, false, "2", true));
    Periodo(*t, EncodeDate(2027, 3, 1), EncodeDate(2027, 3, 31));
    EXPECT_EQ(Lista(*t), (std::vector<std::string>{"M 0 22/03 65,00 1 "}));
    // Reads the table because the list hides these rows. `id_situacao` is 2 for the deleted and
    // the replaced posting and 4 for the standing one, while all three keep `compensado` 1, so the
    // clearing cannot go by `compensado` alone.
    EXPECT_EQ(Linhas("select documento || ' ' || valor || ' ' || compensado || ' ' || id_situacao from tipo_movimento"
                     " order by id_movimento"),
              (std::vector<std::string>{"1 40.00 1 2", "2 60.00 1 2", "2 65.00 1 4"}));
    // A posting deleted or replaced elsewhere is refused by name.
    const int apagado = Inteiro("select min(id_movimento) from tipo_movimento");
    try {
        // Called without the screen, as the list no longer offers this row. It stands for a
        // workstation still holding the old id.
        ExcluiLancamentoConta(1, kBancoX, apagado);
        ADD_FAILURE();
    } catch (const ELancamentoRecusado& e) {
        EXPECT_EQ(e.Message(), "ESSE TÍTULO JÁ FOI BAIXADO OU CANCELADO ANTERIORMENTE");
    }
    // After their days only the posting standing is cleared.
    DefineHoje(EncodeDateTime(2027, 3, 25, 8, 0, 0));
    Ledger();
    // 1000 plus the standing 65. The deleted 40 and the replaced 60 were due by the 25th as well
    // and would show here if cleared.
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 1065);
}

TEST_F(Lancamentos, ATransferMovesBothBalancesAndItsPostingsRefuseEveryAction) {
    auto t = Ledger();
    // The account debited is the one chosen in the ledger, BANCO X. The lambda supplies the
    // account to credit and the value, and returns whether the transfer was saved.
    auto transfere = [&](const char* conta, double valor) {
        bool gravou = false;
        dialogs.OnModal("TfrmTransferenciacontas", [&](ModalScreen& s) {
            auto& p = TelaDe<TfrmTransferenciacontas>(s);
            p.edBuscaconta->setText(conta);
            p.edValor->SetValue(valor);
            gravou = p.btConfirmaClick();
            return p.Tag == 1 ? 1 : 2;
        });
        t->btTransferenciaClick();
        return gravou;
    };
    EXPECT_FALSE(transfere("20", 10));
    EXPECT_EQ(dialogs.LastMessage(), "A CONTA A SER CREDITADA NÃO PODE SER A MESMA CONTA A SER DEBITADA, POR FAVOR "
                                     "INFORME UMA OUTRA CONTA");
    EXPECT_FALSE(transfere("21", 0));
    EXPECT_EQ(dialogs.LastMessage(), "POR FAVOR SELECIONA UMA CONTA E O VALOR");
    ASSERT_TRUE(transfere("21", 10));
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 990);
    EXPECT_DOUBLE_EQ(Saldo(kBancoY), 510);
    // One debit on the source and one credit on the destination, each with its own state, 2 and 3.
    // Both notes carry the number of the credited account, 77-2.
    EXPECT_EQ(Linhas("select id_contacorrente || ' ' || tipo || ' ' || valor || ' ' || documento || ' ' || compensado ||"
                     " ' ' || observacao from tipo_movimento order by id_movimento"),
              (std::vector<std::string>{"20 1 10.00 Ted/Doc 2 Transferência entre Conta:  77-2",
                                        "21 0 10.00 Ted/Doc 3 Transferência entre Conta:  77-2"}));
    // Both sides are tried, since their states differ and each must be refused like a cleared
    // posting.
    for (int conta : {kBancoX, kBancoY}) {
        Escolhe(*t, conta);
        ASSERT_EQ(t->qrLista.RecordCount(), 1);
        t->grLista->SetCurrentRow(0);
        EXPECT_FALSE(t->btEditarClick());
        EXPECT_EQ(dialogs.LastMessage(), "ESSE TÍTULO JÁ FOI COMPENSADO, NÃO É POSSÍVEL ALTERAR");
        EXPECT_FALSE(t->btExcluirClick());
        EXPECT_EQ(dialogs.LastMessage(), "ESSE TÍTULO JÁ FOI COMPENSADO, NÃO É POSSÍVEL EXCLUIR");
        EXPECT_FALSE(t->btCompensarClick());
        EXPECT_EQ(dialogs.LastMessage(), "ESSE TÍTULO JÁ FOI COMPENSADO");
    }
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 990);
    EXPECT_DOUBLE_EQ(Saldo(kBancoY), 510);
}

TEST_F(Lancamentos, APaymentsBankMovementIsListedButNeverChangedHere) {
    const int conta = NovaConta(100, "A1");
    MeioPagamentoPagar meio = Banco();
    meio.observacao = "PAGAMENTO FORNECEDOR";
    PagaContasPagar(meio, Contas({{conta, 100}}));
    auto t = Ledger();
    EXPECT_EQ(Lista(*t), (std::vector<std::string>{"C 1 15/03 -100,00 0 PAGAMENTO FORNECEDOR"}));
    t->grLista->SetCurrentRow(0);
    EXPECT_FALSE(t->btEditarClick());
    EXPECT_FALSE(t->btExcluirClick());
    EXPECT_FALSE(t->btCompensarClick());
    const auto m = dialogs.Messages();
    // Fatal on purpose: with fewer than three messages, `m.size() - 3` below would wrap around,
    // being unsigned.
    ASSERT_GE(m.size(), 3u);
    for (size_t i = m.size() - 3; i < m.size(); ++i) EXPECT_NE(m[i].find("MOVIMENTO BANCÁRIO"), std::string::npos) << m[i];
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 900);
    // A pending posting is cleared by hand once.
    ASSERT_TRUE(Lanca(*t, 0, EncodeDate(2027, 3, 28), 25, false));
    Periodo(*t, EncodeDate(2027, 3, 1), EncodeDate(2027, 3, 31));
    Linha(*t, "M", 1);
    // Cleared on the 15th although dated the 28th: clearing by hand does not wait for the day. The
    // balance goes from 900 to 925.
    ASSERT_TRUE(t->btCompensarClick());
    EXPECT_EQ(dialogs.LastMessage(), "LANÇAMENTO COMPENSADO COM SUCESSO");
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 925);
    // The highest id is the posting just cleared. Repeating the call must throw and leave the 925
    // as it is.
    EXPECT_THROW(CompensaLancamentoConta(1, kBancoX, Inteiro("select max(id_movimento) from tipo_movimento")),
                 ELancamentoRecusado);
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 925);
}

TEST_F(Lancamentos, TheLedgerRefusesCodesAndActionsWithoutAnAccount) {
    auto t = Ledger(0);
    t->edBuscaconta->setText("12a");
    EXPECT_FALSE(t->edBuscacontaExit());
    EXPECT_EQ(dialogs.LastMessage(), "CODIGO DA CONTA CORRENTE INVALIDO");
    // Well formed, but the fixture has just accounts 20 and 21, so this reaches the lookup, which
    // "12a" does not.
    t->edBuscaconta->setText("99");
    EXPECT_FALSE(t->edBuscacontaExit());
    EXPECT_EQ(dialogs.LastMessage(), "CONTA CORRENTE NÃO ENCONTRADA");
    // Neither refused code left an account behind, which is what the three actions below depend on
    // to refuse.
    EXPECT_EQ(t->id_contacorrente, 0);
    EXPECT_FALSE(t->btPesquisarClick());
    EXPECT_EQ(dialogs.LastMessage(), "PREENCHA A CONTA CORRENTE");
    EXPECT_FALSE(t->btIncluirClick());
    EXPECT_EQ(dialogs.LastMessage(), "PREENCHA A CONTA CORRENTE ANTES DE FAZER O LANÇAMENTO");
    EXPECT_FALSE(t->btTransferenciaClick());
    // Without the right the ledger does not open.
    dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen&) { return 2; });
    EXPECT_THROW(TfrmLancamentocontas(nullptr), EAbort);
}

}  // namespace
}  // namespace vantre::test
