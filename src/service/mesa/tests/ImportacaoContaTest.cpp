// The checkout's pickers of a table or tab to import: the account typed is returned at once with
// its sale id and a number that finds it again; pre-billed accounts count, closed ones and those
// without lines do not; a table is found by its number, never by its id.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "MesaTeste.h"
#include "base/Exception.h"
#include "service/mesa/uImportamesa.h"
#include "service/mesa/uImportarcomanda.h"
#include "shell/forms/Telas.h"

namespace vantre::test {
namespace {

class ImportacaoConta : public MesaTeste {
protected:
    // Types `numero` and Enter on the picker; the modal result and the two result properties.
    struct Resultado {
        bool encontrou = false;
        int id = 0, numero = 0;
    };
    Resultado Digita(const char* classe, const std::string& numero) {
        auto tela = CriaTela(classe, nullptr);
        auto& t = dynamic_cast<TfrmImportacaoConta&>(*tela);
        t.edNumero->setText(QString::fromStdString(numero));
        Resultado r;
        r.encontrou = t.edNumeroEnter();
        EXPECT_EQ(tela->result(), r.encontrou ? 1 : 0);
        const bool mesa = std::string(classe) == "TfrmImportamesa";
        r.id = tela->property(mesa ? "id_venda_mesa_retorno" : "id_comanda_retorno").toInt();
        r.numero = tela->property(mesa ? "numero_mesa" : "numero_comanda").toInt();
        if (!r.encontrou) {
            EXPECT_EQ(t.edNumero->text(), "");
        }
        return r;
    }
};

TEST_F(ImportacaoConta, TheTabTypedIsReturnedAtOnceOpenOrPreBilledWithLines) {
    const char* kSemVendas = "ESSA COMANDA NÃO CONTEM VENDAS, POR FAVOR INFORME UMA COMANDA VÁLIDA!";
    const int aberta = Conta("C", 3, 8, {{kXBurguer, 1, 20.00}});
    const int prefechada = Conta("C", 4, 21, {{kRefri, 2, 6.00}});
    Conta("C", 5, 1, {{kRefri, 1, 6.00}});  // closed
    Conta("C", 6, 2, {{kRefri, 1, 6.00}});  // cancelled
    Conta("C", 7, 8);                       // no line at all
    Conta("M", 8, 8, {{kRefri, 1, 6.00}});  // a table, not a tab

    struct Caso {
        std::string numero;
        int id;
    } casos[] = {{"3", aberta}, {"4", prefechada}, {"5", 0}, {"6", 0}, {"7", 0}, {"8", 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        dialogs.Clear();
        const Resultado r = Digita("TfrmImportarcomanda", c.numero);
        EXPECT_EQ(r.encontrou, c.id != 0);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.numero, c.id ? std::stoi(c.numero) : 0);
        if (c.id) {
            EXPECT_TRUE(dialogs.Shown().empty());  // no second confirmation
        } else {
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Text, kSemVendas);
            EXPECT_EQ(dialogs.Shown()[0].Title, "ALERTA");
            EXPECT_EQ(dialogs.Shown()[0].Icon, DialogIcon::Question);
        }
    }
}

TEST_F(ImportacaoConta, TheTableIsFoundByItsNumberAndItsNumberFindsTheSaleAgain) {
    // Table 5 (id 105) has an open sale; table number 105 does not exist.
    const int venda = Conta("M", 5, 21, {{kXBurguer, 1, 20.00}});
    Conta("C", 5, 8, {{kRefri, 1, 6.00}});  // tab 5 is no table
    Resultado r = Digita("TfrmImportamesa", "5");
    EXPECT_TRUE(r.encontrou);
    EXPECT_EQ(r.id, venda);
    EXPECT_EQ(r.numero, 5);
    // The number returned lists that sale's lines again.
    TQuery q;
    q.SQL.Add(TfrmImportacaoConta::SqlConsulta("M"));
    q.ParamByName("id_empresa") = 1;
    q.ParamByName("numero_mesa") = r.numero;
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("id_venda").AsInteger(), venda);
    EXPECT_EQ(q.FieldByName("descricao_produto").AsString(), "X-BURGUER");

    dialogs.Clear();
    r = Digita("TfrmImportamesa", "105");  // the table's id, typed as a number
    EXPECT_FALSE(r.encontrou);
    EXPECT_EQ(dialogs.LastMessage(), "ESSA MESA NÃO CONTEM VENDAS, POR FAVOR INFORME UMA MESA VÁLIDA!");
}

TEST_F(ImportacaoConta, BadInputKeepsThePickerOpenAndTheTabPickerNeedsAnOpenShift) {
    Conta("C", 3, 8, {{kXBurguer, 1, 20.00}});
    // A number too large for its box: the conversion error, the picker stays open with nothing chosen.
    auto tela = CriaTela("TfrmImportarcomanda", nullptr);
    auto& t = dynamic_cast<TfrmImportarcomanda&>(*tela);
    t.edNumero->setText("99999999999");
    EXPECT_THROW(t.edNumeroEnter(), EConvertError);
    EXPECT_EQ(t.result(), 0);
    EXPECT_EQ(t.id_comanda_retorno, 0);
    // Blank: nothing happens. F2 with no list: nothing either.
    t.edNumero->setText("  ");
    EXPECT_FALSE(t.edNumeroEnter());
    t.btImportarClick();
    EXPECT_EQ(t.result(), 0);
    EXPECT_TRUE(dialogs.Shown().empty());
    // The table picker's F2 closes without a result when nothing was found.
    auto mesa = CriaTela("TfrmImportamesa", nullptr);
    dynamic_cast<TfrmImportamesa&>(*mesa).btImportarClick();
    EXPECT_EQ(mesa->result(), 2);
    EXPECT_EQ(mesa->property("id_venda_mesa_retorno").toInt(), 0);

    ProjetoAtual().iIDCaixa = 0;
    EXPECT_THROW(CriaTela("TfrmImportarcomanda", nullptr), EAbort);
    EXPECT_EQ(dialogs.LastMessage().rfind("Não existe caixa aberto para o usuário ", 0), 0u);
    EXPECT_NO_THROW(CriaTela("TfrmImportamesa", nullptr));  // the table picker asks no shift
}

}  // namespace
}  // namespace vantre::test
