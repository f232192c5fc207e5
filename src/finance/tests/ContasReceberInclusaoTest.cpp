// New receivables typed by hand: the monthly instalments generated from the total and the first due
// date, the grid's edits, the checks that write nothing, and what a confirmation writes.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>
#include <string>
#include <vector>

#include "ReceberTeste.h"
#include "finance/uContasReceberInclusao.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre::test {
namespace {

// Takes the entry screen for receivables from typed fields to stored rows. Preenche types a bill,
// the generating click builds `cdsParcelas`, and the confirming click checks the fields, the
// customer and the sum before it writes the rows and lowers the customer's balance by their total.
// Linhas reads the rows on the screen and Gravadas the stored ones, so the two stages can be
// checked apart. Dialog answers and the supervisor's login have to be set up before the click that
// needs them.
class ContasReceberInclusao : public ReceberTeste {
protected:
    // The screen filled for MARIA on the receivables account: document `nota`, `valor` in `n` from
    // `primeiro`.
    void Preenche(TfrmContasReceberInclusao& t, const std::string& nota, double valor, int n, TDateTime primeiro) {
        t.edCodCliente->setText("2");
        t.edCodClienteExit();
        t.edCodConta->setText("1");
        t.edCodContaExit();
        t.edNota->setText(QString::fromStdString(nota));
        t.edHistorico->setText("CHEQUE PRE-DATADO");
        t.edValor->SetValue(valor);
        t.edQtdParcelas->setValue(n);
        t.dtDataVencimento->SetDate(primeiro);
        t.edtAnoCompetencia->setText("2026");
        // The list of months starts at index 0, so 11 is stored as month 12.
        t.cmbMesCompetencia->setCurrentIndex(11);
    }
    // Reads the rows by moving the data set's current record, numbered from 0, and leaves it on
    // the last one. Values come out with a decimal comma, whereas Gravadas shows them with a
    // point.
    static std::string Linhas(TfrmContasReceberInclusao& t) {
        std::string s;
        for (int i = 0; i < t.cdsParcelas.RecordCount(); ++i) {
            t.cdsParcelas.SetRecNo(i);
            s += std::string(i ? "; " : "") + t.cdsParcelas.FieldByName("documento").AsString() + " " +
                 FormatDateTime("dd/mm/yyyy", t.cdsParcelas.FieldByName("data_vencimento").AsDateTime()) + " " +
                 FormatFloat("0.00", t.cdsParcelas.FieldByName("valor").AsFloat());
        }
        return s;
    }
    // string_agg skips nulls, so a null in a column without coalesce would silently drop that
    // instalment from the text.
    std::string Gravadas() {
        return Texto("select string_agg(documento || ' ' || to_char(data_vencimento, 'DD/MM/YYYY') || ' ' || valor || ' ' ||"
                     " valor_nota || ' ' || nota || ' ' || coalesce(especie::text, '-') || ' ' || parcela_nota || ' ' ||"
                     " id_situacao || ' ' || conta_avulsa || ' ' || mescompetencia || '/' || anocompetencia || ' ' ||"
                     " id_conta || ' ' || descricao, '|' order by parcela_nota) from creceber");
    }
};

TEST_F(ContasReceberInclusao, InstalmentsGeneratedEditedAndWritten) {
    TfrmContasReceberInclusao t(nullptr, 1);
    // The date given is the first due date, so instalment 1 falls on 31/01 itself. The later ones
    // count from it: 28/02 and then 31/03, not 28/03. The last value takes the remaining cent,
    // 33.34.
    Preenche(t, "501", 100, 3, EncodeDate(2027, 1, 31));
    t.btGerarParcelasClick();
    EXPECT_EQ(Linhas(t), "501/1 31/01/2027 33,33; 501/2 28/02/2027 33,33; 501/3 31/03/2027 33,34");
    EXPECT_EQ(t.lbTotal->text().toStdString(), "Valor Total: 100,00");
    ASSERT_TRUE(t.btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Gravadas(), "501/1 31/01/2027 33.33 100.00 501 0 1 4 1 12/2026 1 CHEQUE PRE-DATADO|"
                          "501/2 28/02/2027 33.33 100.00 501 0 2 4 1 12/2026 1 CHEQUE PRE-DATADO|"
                          "501/3 31/03/2027 33.34 100.00 501 0 3 4 1 12/2026 1 CHEQUE PRE-DATADO");
    EXPECT_EQ(Saldos(kMaria), "-100.00/0.00");
    // The screen is empty for the next entry, and closing it asks nothing.
    EXPECT_EQ(t.cdsParcelas.RecordCount(), 0);
    EXPECT_EQ(t.cod_cliente, 0);
    EXPECT_TRUE(t.edNota->text().isEmpty());

    // 0.25 in two: the half cent goes to the even one, the rest to the last; "Dinheiro" is kept as
    // 9 and named blank in the grid.
    Sql("delete from creceber; delete from movimentocontacliente; update clientes set saldo_atual = 0");
    // With no number typed the documents are plain 1 and 2. Typing 9 after generating satisfies
    // "Confirma" but does not rename them, as the stored rows show.
    Preenche(t, "", 0.25, 2, EncodeDate(2026, 12, 20));
    t.cbEspecie->setCurrentIndex(9);
    t.btGerarParcelasClick();
    EXPECT_EQ(Linhas(t), "1 20/12/2026 0,12; 2 20/01/2027 0,13");
    EXPECT_EQ(t.cxGridParcelas->item(0, 2)->text().toStdString(), "");
    // Edited rows must still add up to the value.
    t.AlteraParcela(1, "valor", 0.20);
    t.edNota->setText("9");
    EXPECT_FALSE(t.btConfirmaClick());
    EXPECT_EQ(dialogs.LastMessage(), "O valor infromado é diferente do total das parcelas!");
    t.AlteraParcela(0, "valor", 0.05);
    ASSERT_TRUE(t.btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select string_agg(documento || ' ' || valor || ' ' || especie, '|' order by parcela_nota)"
                    " from creceber"),
              "1 0.05 9|2 0.20 9");
    EXPECT_EQ(Saldos(kMaria), "-0.25/0.00");
}

TEST_F(ContasReceberInclusao, ChecksThatWriteNothing) {
    struct Caso {
        const char* nome;
        std::function<void(ContasReceberInclusao&, TfrmContasReceberInclusao&)> prepara;
        std::vector<std::string> mensagens;  // every box of "Confirma"
    };
    const std::vector<Caso> casos = {
        {"no rows", [](ContasReceberInclusao&, TfrmContasReceberInclusao&) {}, {"Não foi gerada nenhuma parcela!"}},
        {"no customer",
         [](ContasReceberInclusao&, TfrmContasReceberInclusao& t) {
             t.edCodCliente->clear();
             t.edCodClienteExit();
         },
         {"Não foi informado o cliente!"}},
        {"no number", [](ContasReceberInclusao&, TfrmContasReceberInclusao& t) { t.edNota->clear(); },
         {"Não foi informado o número da nota!"}},
        {"listed in the credit bureau",
         [](ContasReceberInclusao& f, TfrmContasReceberInclusao&) { f.Sql("update clientes set id_situacao_spc = 4"); },
         {"Não foi possível fazer a venda! Cadastro está no SPC!"}},
        {"overdue, not allowed",
         [](ContasReceberInclusao& f, TfrmContasReceberInclusao&) {
             f.Juros(1, 0, true);
             f.NovoReceber(kMaria, 10, "2026-12-01");
             f.Dialogos().Answer(DialogResult::No);
         },
         {"O cliente possui contas em atraso. Deseja fazer a venda mesmo com as parcelas em atraso?   "}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from no receivables, a zero balance and a customer free of the credit
        // bureau mark, because the cases change these themselves.
        Sql("delete from creceber; delete from movimentocontacliente;"
            " update clientes set saldo_atual = 0, id_situacao_spc = null");
        Juros(1, 0, false);
        dialogs.Clear();
        TfrmContasReceberInclusao t(nullptr, 1);
        Preenche(t, "77", 90, 3, EncodeDate(2027, 1, 10));
        if (std::string(c.nome) != "no rows") t.btGerarParcelasClick();
        // Runs after generating, so that in the cases with rows the refusal comes from what was
        // changed here and not from missing instalments.
        c.prepara(*this, t);
        // Has to be read after `prepara`: the overdue case adds a receivable of its own, which
        // would otherwise look like something the confirmation wrote.
        const std::string antes = Saldos(kMaria) + Texto("select count(*) from creceber");
        EXPECT_FALSE(t.btConfirmaClick());
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        EXPECT_EQ(Saldos(kMaria) + Texto("select count(*) from creceber"), antes);
    }
    // Overdue and authorised by a supervisor: written.
    dialogs.Clear();
    // Builds on what the last case of the loop left behind: the overdue receivable of 10 and the
    // setting that asks about it. Another case added after that one would clear both. The expected
    // balance of -100 is that 10 plus the 90 written here.
    TfrmContasReceberInclusao t(nullptr, 1);
    Preenche(t, "78", 90, 3, EncodeDate(2027, 1, 10));
    t.btGerarParcelasClick();
    // Yes answers the overdue question and the supervisor's login then authorises the sale; in the
    // loop the answer No ended it there.
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    ASSERT_TRUE(t.btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Inteiro("select count(*) from creceber where nota = '78'"), 3);
    EXPECT_EQ(Saldos(kMaria), "-100.00/0.00");
    // Closing with rows not written asks first.
    t.btGerarParcelasClick();
    Preenche(t, "79", 10, 1, EncodeDate(2027, 1, 10));
    t.btGerarParcelasClick();
    dialogs.Answer(DialogResult::No);
    t.reject();
    EXPECT_EQ(dialogs.LastMessage(), "As informações geradas ainda não foram lançadas. Gostaria de sair sem salvar?");

    // A value of zero is refused at "Gerar"; a competence year that is no number ends "Confirma"
    // with the conversion's error. Nothing is written.
    Juros(1, 0, false);
    TfrmContasReceberInclusao y(nullptr, 1);
    Preenche(y, "80", 0, 3, EncodeDate(2027, 1, 10));
    dialogs.Clear();
    y.btGerarParcelasClick();
    EXPECT_EQ(dialogs.LastMessage(), "Valor inválido!");
    EXPECT_EQ(y.cdsParcelas.RecordCount(), 0);
    // The refused zero left the screen usable: correcting the value is enough to generate, and the
    // missing year then comes to light only at "Confirma".
    y.edValor->SetValue(90);
    y.btGerarParcelasClick();
    y.edtAnoCompetencia->clear();
    // The conversion error leaves btConfirmaClick as an exception, so it needs RunGuarded to
    // become a message. The unchanged balance shows that it struck before anything was kept.
    EXPECT_FALSE(RunGuarded([&] { y.btConfirmaClick(); }));
    EXPECT_EQ(dialogs.LastMessage(), "'' não é um valor inteiro válido");
    EXPECT_EQ(Inteiro("select count(*) from creceber where nota = '80'"), 0);
    EXPECT_EQ(Saldos(kMaria), "-100.00/0.00");
}

}  // namespace
}  // namespace vantre::test
