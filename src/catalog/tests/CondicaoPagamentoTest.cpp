// The payment conditions register: the generated plans, the checks of a save, a regenerated plan
// replacing the stored one, and a condition written with its plan or not at all.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "CadastrosTeste.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uDetalheCondicaoPagamento.h"

namespace vantre::test {
namespace {

// Exercises a header record together with its list of instalments, which the screen holds in
// cdsCondicaoPagParcela until a save writes both. The tests change the fields, generate the plan,
// then compare the plan on the screen, read by Plano, with the stored one, read by PlanoGravado.
// Changing a field does not change the plan: btGerarParcelasClick has to be called again before
// the save.
class Condicao : public CadastrosTeste {
protected:
    void SetUp() override {
        CadastrosTeste::SetUp();
        RegistraTelasCatalog();
    }
    std::unique_ptr<TfrmDetalheCondicaoPagamento> Tela(int id) {
        return Abre<TfrmDetalheCondicaoPagamento>("TfrmDetalheCondicaoPagamento", id);
    }
    // The plan on the screen: the days of each instalment.
    static std::string Plano(const TfrmDetalheCondicaoPagamento& t) {
        // The days are taken by position, index 3, so this depends on the column order of the
        // dataset. Three monthly instalments read "30 60 90".
        std::string s;
        for (int i = 0; i < t.cdsCondicaoPagParcela.RecordCount(); ++i)
            s += (i ? " " : "") + t.cdsCondicaoPagParcela.Row(i)[3].AsString();
        return s;
    }
    std::string PlanoGravado(int id) {
        // Gives number and days, as in "1:30 2:60". Without rows string_agg returns null, which
        // coalesce turns into an empty text.
        return Texto("select coalesce(string_agg(nro_parcela || ':' || dias_prazo, ' ' order by nro_parcela), '')"
                     " from condicaopagamentoparcela where id_empresa = 1 and id_condicaopagamento = " + std::to_string(id));
    }
};

TEST_F(Condicao, GeneratedPlans) {
    struct Caso {
        const char* parcelas;
        const char* periodo;
        bool entrada;
        std::string dias;
    };
    // Instalment i falls due after i periods, or i - 1 with a down payment: 4 x 7 gives 7 14 21
    // 28, and 3 x 30 with entry gives 0 30 60. Zero instalments is accepted and gives an empty
    // plan.
    for (const Caso& c : std::vector<Caso>{{"3", "30", false, "30 60 90"},
                                           {"3", "30", true, "0 30 60"},
                                           {"1", "30", true, "0"},
                                           {"4", "7", false, "7 14 21 28"},
                                           {"0", "30", false, ""}}) {
        SCOPED_TRACE(std::string(c.parcelas) + " x " + c.periodo + (c.entrada ? " com entrada" : ""));
        // A fresh screen per case, because the click on the down payment box toggles it and has to
        // start from unticked.
        auto t = Tela(0);
        t->edNumeroParcelas->setText(c.parcelas);
        t->edPeriodicidade->setText(c.periodo);
        if (c.entrada) t->ckPossuiEntrada->click();
        ASSERT_TRUE(t->btGerarParcelasClick());
        EXPECT_EQ(Plano(*t), c.dias);
        EXPECT_EQ(t->grdParcelas->rowCount(), t->cdsCondicaoPagParcela.RecordCount());
    }
}

TEST_F(Condicao, TheChecksOfASave) {
    auto t = Tela(0);
    EXPECT_EQ(t->edNumeroParcelas->text().toStdString(), "1");
    EXPECT_EQ(t->edPeriodicidade->text().toStdString(), "30");
    EXPECT_TRUE(t->btGerarParcelas->isEnabled());
    t->edDescricao->setText("30/60/90");
    // An empty number is refused when generating. A zero passes there and is stopped by the save,
    // which asks for at least one instalment.
    t->edNumeroParcelas->setText("");
    EXPECT_FALSE(t->btGerarParcelasClick());
    EXPECT_EQ(dialogs.LastMessage(), "Número de parcelas inválido!");
    t->edNumeroParcelas->setText("0");
    ASSERT_TRUE(t->btGerarParcelasClick());
    EXPECT_FALSE(t->btSalvarClick());  // an empty plan
    EXPECT_EQ(dialogs.LastMessage(), "Não foram informadas as parcelas da condição de pagamento!");
    t->edNumeroParcelas->setText("3");
    ASSERT_TRUE(t->btGerarParcelasClick());
    // The save compares this number, 2, with the 3 rows already generated.
    t->edNumeroParcelas->setText("2");  // changed without generating again
    EXPECT_FALSE(t->btSalvarClick());
    EXPECT_EQ(dialogs.LastMessage(), "A quantidade de parcelas informada é diferente das pasrcelas geradas!");
    t->edNumeroParcelas->setText("3");
    // Row 2 is the third instalment and column 1 its days. The refused text in row 1 leaves the
    // generated 60 standing, so the plan stored is 30, 60, 100.
    t->grdParcelas->item(2, 1)->setText("100");  // the operator's own days
    t->grdParcelas->item(1, 1)->setText("abc");  // refused: only whole days
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(PlanoGravado(1), "1:30 2:60 3:100");
    EXPECT_EQ(Texto("select descricao || ' ' || numero_parcelas || ' ' || periodicidade || ' ' || periodicidade_inicio ||"
                    " ' ' || possui_entrada || ' ' || id_situacao from condicaopagamento"),
              "30/60/90 3 30 0 false 4");
    EXPECT_FALSE(t->grdParcelas->item(0, 1)->flags() & Qt::ItemIsEditable);  // browsing
}

TEST_F(Condicao, ARegeneratedPlanReplacesTheStoredRows) {
    // Company 2 has a condition of the same code with its own instalment, which a delete by code
    // alone would take along.
    Sql("insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas) values"
        " (1, 1, 'QUATRO VEZES', 4), (1, 2, 'OUTRA', 1);"
        "insert into condicaopagamentoparcela values (1, 1, 1, 30), (1, 1, 2, 60), (1, 1, 3, 90), (1, 1, 4, 120),"
        " (1, 2, 1, 45)");
    auto t = Tela(1);
    EXPECT_EQ(Plano(*t), "30 60 90 120");
    ASSERT_TRUE(t->btEditarClick());
    t->edNumeroParcelas->setText("2");
    t->edPeriodicidade->setText("15");
    t->ckPossuiEntrada->click();
    ASSERT_TRUE(t->btGerarParcelasClick());
    ASSERT_TRUE(t->btGerarParcelasClick());  // twice: still the one plan
    ASSERT_TRUE(t->btSalvarClick()) << dialogs.LastMessage();
    // The two new rows replace all four old ones; instalments 3 and 4 must not be left behind.
    EXPECT_EQ(PlanoGravado(1), "1:0 2:15");
    EXPECT_EQ(Texto("select string_agg(nro_parcela || ':' || dias_prazo, ' ') from condicaopagamentoparcela"
                    " where id_empresa = 2"),
              "1:45");
    // Cancelling an edit brings the stored plan back.
    ASSERT_TRUE(t->btEditarClick());
    t->edNumeroParcelas->setText("1");
    // This puts a plan of one instalment on the screen without saving it, so the "0 15" after the
    // cancel has to come from the stored rows.
    ASSERT_TRUE(t->btGerarParcelasClick());
    t->btCancelarClick();
    EXPECT_EQ(Plano(*t), "0 15");
}

TEST_F(Condicao, AConditionIsWrittenWithItsPlanOrNotAtAll) {
    // The plan below falls due after 300 and 600 days. The first passes this constraint and the
    // second breaks it, so the save fails with part of its work acceptable.
    Sql("alter table condicaopagamentoparcela add constraint teste_prazo check (dias_prazo < 365)");
    auto t = Tela(0);
    t->edDescricao->setText("LONGA");
    t->edNumeroParcelas->setText("2");
    t->edPeriodicidade->setText("300");
    ASSERT_TRUE(t->btGerarParcelasClick());
    EXPECT_FALSE(t->btSalvarClick());
    Sql("alter table condicaopagamentoparcela drop constraint teste_prazo");
    EXPECT_EQ(dialogs.LastMessage(), "Não foi possível gravar o registro. Um dos valores informados não é aceito.");
    EXPECT_EQ(Inteiro("select count(*) from condicaopagamento"), 0);
    // After the failure the screen is still inserting and keeps its code 1, so the operator can
    // correct the days and save again.
    EXPECT_EQ(t->Estado(), TRegistroCadastro::TEstado::Inserindo);
    EXPECT_EQ(t->Campo("id_condicaopagamento").AsInteger(), 1);
}

}  // namespace
}  // namespace vantre::test
