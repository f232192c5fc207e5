// The item dialogs: the fractional item's allocation (average, highest part, 70 % rule), its
// refusals and its shared size; the size, price-list and seller pickers.

#include <QLabel>
#include <QLineEdit>

#include "BalcaoTeste.h"
#include "base/Exception.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "sales/uVendaSelecaoVendedor.h"
#include "ui/DataGrid.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class VendaItemDialogos : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        // Pizzas of two categories, and a second one sold by size.
        Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021,"
            " b_venda_tamanho, tamanho_padrao, valor_tam_p, valor_tam_m, valor_tam_g, valor_tam_gg, valor_tam_extra)"
            " values (7, 1, 'PIZZA MUSSARELA', 51, 40, 3, 1, 1, 2, false, null, null, null, null, null, null),"
            " (8, 1, 'PIZZA PORTUGUESA', 52, 50, 3, 1, 1, 2, false, null, null, null, null, null, null),"
            " (9, 1, 'PIZZA DOCE', 53, 50, 1, 1, 1, 2, false, null, null, null, null, null, null),"
            " (10, 1, 'ESFIRRA', 54, 10, 3, 1, 1, 2, false, null, null, null, null, null, null),"
            " (11, 1, 'ESFIRRA QUEIJO', 55, 10, 3, 1, 1, 2, false, null, null, null, null, null, null),"
            " (12, 1, 'ESFIRRA CARNE', 56, 11, 3, 1, 1, 2, false, null, null, null, null, null, null),"
            " (13, 1, 'PIZZA ATUM', 57, 45, 3, 1, 1, 2, true, 'M', 35, 45, 55, 65, 75)");
    }
    // Calls the exit handler directly because setting the text from code moves no focus. The
    // insertion needs the product that this lookup opens.
    static void Adiciona(TfrmVendaItemFracionado& d, const char* codigo) {
        d.edCodProduto->setText(codigo);
        d.edCodProdutoExit();
        d.btInserirItemClick();
    }
    // Reads one column in dataset order and leaves the cursor past the last row, so code that
    // needs a current row must position it again.
    static std::vector<double> Coluna(TfrmVendaItemFracionado& d, const char* campo) {
        std::vector<double> v;
        for (d.cdsItens.First(); !d.cdsItens.Eof(); d.cdsItens.Next()) v.push_back(d.cdsItens.FieldByName(campo).AsFloat());
        return v;
    }
};

// One row of the table below. The prices in unitarios and partes follow the order of codigos, and
// nome only labels a failed expectation.
struct CasoRateio {
    const char* nome;
    std::vector<const char*> codigos;
    bool maior_valor, regra_70;
    std::vector<double> unitarios, partes;
    const char* rotulo;
};

// Each part holds 1/n of the item, and the item price is the sum of price / n. In the 70 % case
// the prices 40 and 50 are raised by 2 x 0.7 = 1.4 to 56 and 70. Their halves, 28 and 35, are then
// 70 % of each pizza's own price and add up to 63. With both pizzas in category 3 the same flag
// changes nothing and the plain average of 45 stays.
TEST_F(VendaItemDialogos, TheItemPriceIsSharedByItsParts) {
    const CasoRateio casos[] = {
        {"average", {"51", "52"}, false, false, {40, 50}, {20, 25}, "Valor do item: R$ 45,00"},
        {"highest part", {"51", "52"}, true, false, {50, 50}, {25, 25}, "Valor do item: R$ 50,00"},
        {"70 % of different categories", {"51", "53"}, false, true, {56, 70}, {28, 35}, "Valor do item: R$ 63,00"},
        {"70 % rule, one category", {"51", "52"}, false, true, {40, 50}, {20, 25}, "Valor do item: R$ 45,00"},
        {"three parts", {"54", "55", "56"}, false, false, {10, 10, 11}, {10.0 / 3, 10.0 / 3, 11.0 / 3},
         "Valor do item: R$ 10,33"},
    };
    for (const CasoRateio& c : casos) {
        // A new dialog for each case, so neither parts nor flags carry over from the one before.
        TfrmVendaItemFracionado d(nullptr, false, c.maior_valor, c.regra_70);
        for (const char* codigo : c.codigos) Adiciona(d, codigo);
        // Has to stop the test here: the loop below indexes both columns up to the number of codes
        // and would read past their end if a part had been refused.
        ASSERT_EQ(d.cdsItens.RecordCount(), int(c.codigos.size())) << c.nome << ": " << dialogs.LastMessage();
        const auto unitarios = Coluna(d, "valor_unit"), partes = Coluna(d, "valor_fracionado");
        for (size_t i = 0; i < c.codigos.size(); ++i) {
            EXPECT_NEAR(unitarios[i], c.unitarios[i], 1e-9) << c.nome << " " << i;
            // Thirds such as 10 / 3 have no exact binary form, hence the tolerance. Only the label
            // is rounded, with 31 / 3 shown as 10,33.
            EXPECT_NEAR(partes[i], c.partes[i], 1e-9) << c.nome << " " << i;
        }
        // Compared without tolerance, so the dialog must store the plain quotient 1 / n and not a
        // rounded quantity such as 0.33.
        EXPECT_EQ(Coluna(d, "quantidade"), std::vector<double>(c.codigos.size(), 1.0 / double(c.codigos.size())))
            << c.nome;
        EXPECT_EQ(Coluna(d, "nro_item").back(), double(c.codigos.size()));
        EXPECT_EQ(d.lbValorItem->text().toStdString(), c.rotulo) << c.nome;
        d.btConfirmarClick();
        EXPECT_EQ(d.Tag, 1) << c.nome;
    }
}

// The refusals run in sequence on one dialog, and each step relies on the parts left by the
// previous ones. Neighbouring steps expect different messages, so an old message cannot satisfy
// the next check.
TEST_F(VendaItemDialogos, TheFractionalItemRefusesRepeatsAFifthPartAndASinglePart) {
    TfrmVendaItemFracionado d(nullptr, false, false, false);
    Adiciona(d, "51");
    // With a single part the confirmation is refused and Tag stays 0, the value a caller would
    // read as not confirmed.
    d.btConfirmarClick();
    EXPECT_EQ(dialogs.LastMessage(), "É necessário informar pelo menos dois itens!");
    EXPECT_EQ(d.Tag, 0);
    Adiciona(d, "51");
    EXPECT_EQ(dialogs.LastMessage(), "Item já informado!");
    // Together with 51 these make four parts, the most an item accepts.
    for (const char* c : {"52", "54", "55"}) Adiciona(d, c);
    EXPECT_EQ(d.cdsItens.RecordCount(), 4);
    Adiciona(d, "56");
    EXPECT_EQ(dialogs.LastMessage(), "Não é possível informar mais itens!");
    EXPECT_EQ(d.cdsItens.RecordCount(), 4);
    // The dialog is still full here, yet an unknown code must be reported as not found, and the
    // code field is emptied for the next entry.
    Adiciona(d, "999");
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    EXPECT_EQ(d.edCodProduto->text().toStdString(), "");
    // Removing a part shares the price again among the rest.
    d.ExcluiItem(0);
    EXPECT_EQ(Coluna(d, "quantidade"), std::vector<double>(3, 1.0 / 3));
    // The remaining parts are renumbered from 1 without a gap.
    EXPECT_EQ(Coluna(d, "nro_item"), (std::vector<double>{1, 2, 3}));
    // Without the 40,00 pizza the prices left are 50, 10 and 10, and 70 / 3 gives 23,33.
    EXPECT_EQ(d.lbValorItem->text().toStdString(), "Valor do item: R$ 23,33");
}

TEST_F(VendaItemDialogos, TheFirstSizedPartFixesTheSizeOfTheItem) {
    // Counts how often the size picker opens. Two sized products are added below, but only the
    // first may ask.
    int pickers = 0;
    dialogs.OnModal("TfrmVendaSelecaoTamanho", [&pickers](ModalScreen& s) {
        ++pickers;
        auto& t = TelaDe<TfrmVendaSelecaoTamanho>(s);
        EXPECT_EQ(t.qrTamanhoMaterial.FieldByName("tamanho").AsString(), "M");  // the default size selected
        // Rows run from the smallest size up, counted from 0, so row 2 is "G".
        t.cxGrid1->SetCurrentRow(2);
        t.btConfirmarClick();
        return 1;
    });
    TfrmVendaItemFracionado d(nullptr, false, false, false);
    Adiciona(d, "50");
    Adiciona(d, "57");  // takes "G" without a picker
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(d.tamanho, "G");
    // Each part is priced from its own "G" column: 50 for the first pizza and 55 for PIZZA ATUM.
    EXPECT_EQ(Coluna(d, "valor_unit"), (std::vector<double>{50, 55}));
    for (d.cdsItens.First(); !d.cdsItens.Eof(); d.cdsItens.Next()) {
        EXPECT_EQ(d.cdsItens.FieldByName("tamanho").AsString(), "G");
        EXPECT_EQ(d.cdsItens.FieldByName("tamanho_desc").AsString(), "GRANDE");
    }
    d.ExcluiItem(0);
    // Index 0 again, because the second part moved up when the first was removed. Once the item is
    // empty its size is cleared too, so the next sized part can choose afresh.
    d.ExcluiItem(0);
    EXPECT_EQ(d.tamanho, "");
    // A cancelled picker leaves no product to add.
    d.edCodProduto->setText("50");
    d.edCodProdutoExit();
    EXPECT_FALSE(d.ProdutoAberto());
}

TEST_F(VendaItemDialogos, ThePickersListTheirChoicesAndRefuseWhenThereIsNone) {
    {
        // The pickers are built and driven without being shown, and their result is read from
        // their members after the confirmation.
        TfrmVendaSelecaoTamanho t(nullptr, kPizza);
        ASSERT_EQ(t.qrTamanhoMaterial.RecordCount(), 5);
        EXPECT_EQ(t.cxGrid1->CurrentRow(), 1);  // "M", the product's default
        EXPECT_EQ(t.lbDescricao->text().toStdString(), "PIZZA CALABRESA");
        std::vector<std::string> nomes;
        for (int i = 0; i < 5; ++i) nomes.push_back(t.cxGrid1->Model().DisplayText(i, 0) + " " + t.cxGrid1->Model().DisplayText(i, 1));
        EXPECT_EQ(nomes, (std::vector<std::string>{"PEQUENA 30,00", "MEDIA 40,00", "GRANDE 50,00", "GIGANTE 60,00",
                                                   "EXTRA 70,00"}));
        // Row 3 is GIGANTE. The picker hands back the short code "GG", not the description listed
        // in the grid.
        t.cxGrid1->SetCurrentRow(3);
        t.btConfirmarClick();
        EXPECT_EQ(t.tamanho, "GG");
        EXPECT_EQ(t.Tag, 1);
    }
    {
        Sql("update materiais set valor_tabela2 = 45, valor_atacado = 0 where mat_001 = 3");
        TfrmVendaSelecaoPreco p(nullptr, kPizza);
        ASSERT_EQ(p.qrTamanhoMaterial.RecordCount(), 2);  // "Atacado" at 0 is not offered
        // With two prices to choose from, nothing is confirmed until the user picks one.
        EXPECT_EQ(p.Tag, 0);
        p.cxGrid1->SetCurrentRow(1);
        p.btConfirmarClick();
        EXPECT_DOUBLE_EQ(p.valor, 45);
        EXPECT_EQ(p.Tag, 1);
        TfrmVendaSelecaoPreco um(nullptr, kXBurguer);  // one price: confirmed at creation
        EXPECT_EQ(um.Tag, 1);
        EXPECT_DOUBLE_EQ(um.valor, 20);
    }
    // Drops the messages collected so far, so the refusal checked next must come from the price
    // picker.
    dialogs.Clear();
    Sql("update materiais set mat_008 = 0 where mat_001 = 1");
    // With its only price at 0 the product has nothing to offer, and the constructor itself
    // aborts. Callers have to expect EAbort from creation, before there is a Tag to read.
    EXPECT_THROW(TfrmVendaSelecaoPreco(nullptr, kXBurguer), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    Sql("delete from desc_tamanho_material");
    EXPECT_THROW(TfrmVendaSelecaoTamanho(nullptr, kPizza), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Produto não encontrado!");
    // The seller picker: the active sellers of every company, the logged-in seller selected.
    ProjetoAtual().iUsuario = 3;
    // The logged-in user must be set before this line, since the picker selects its row during
    // construction.
    TfrmVendaSelecaoVendedor v(nullptr);
    EXPECT_EQ(v.qrVendedor.RecordCount(), 2);
    EXPECT_EQ(v.cxGrid1->CurrentRow(), 1);
    v.btConfirmarClick();
    EXPECT_EQ(v.id_usuario, 3);
    EXPECT_EQ(v.nome_usuario, "VITOR");
}

}  // namespace
