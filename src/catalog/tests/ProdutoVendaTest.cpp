// Products made through the register are sold at the counter: a code with letters, a bar code
// of 13 digits, a size and the happy hour, and the recipe's ingredients leave stock when the sale
// is closed.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "base/Format.h"
#include "catalog/TelasCatalog.h"
#include "catalog/uDetalheProduto.h"
#include "sales/TelasSales.h"
#include "sales/tests/EncerraVendaTeste.h"
#include "sales/uVendaBalcao.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

// Fixture for a sale that starts in the product register. It adds the two modules' screens, one
// ingredient and two helpers for TfrmDetalheProduto to the closing tests, so the product reaches
// the counter as the form itself saved it.
class ProdutoVenda : public EncerraVendaTeste {
protected:
    void SetUp() override {
        // The base runs first: the update below needs user 1 to exist already.
        EncerraVendaTeste::SetUp();
        RegistraTelasCatalog();
        RegistraTelasSales();
        Sql("update usuarios set b_acesso_produtos = true where usu_001 = 1;"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor) values"
            " (1, 1, 'PO DE CAFE', 40, 2, 1)");
    }
    void TearDown() override {
        // The rows tied to an ingredient go before composicao itself, and all of them before the
        // base cleans up.
        Sql("delete from movimento_estoque_composicao; delete from setor_estoque_composicao;"
            " delete from materiais_composicao; delete from composicao");
        EncerraVendaTeste::TearDown();
    }
    // findText gives -1 for a text that is not in the list, and that index leaves the box with no
    // choice instead of failing here.
    static void Escolhe(QComboBox* c, const char* texto) { c->setCurrentIndex(c->findText(QString::fromUtf8(texto))); }
    // A new product typed into the register and saved; its id.
    int NovoProduto(const char* codigo, const char* descricao, double preco,
                    const std::function<void(TfrmDetalheProduto&)>& mais = {}) {
        // Id 0 opens the form for a new product, while the test reopens a saved one by its id.
        // FormShow is called by hand because the form is not shown.
        TfrmDetalheProduto t(nullptr, 0);
        t.FormShow();
        t.edCodigo->setText(QString::fromUtf8(codigo));
        t.edDescricao->setText(QString::fromUtf8(descricao));
        Escolhe(t.cbCategoria, "BEBIDAS");
        Escolhe(t.cbUnidade, "UN - UNIDADE");
        Escolhe(t.cbSetor, "GERAL");
        t.edValorVenda->SetValue(preco);
        // Runs after the common fields and before the save, so it can still change what they set,
        // as cost and margin do with the price.
        if (mais) mais(t);
        // EXPECT and not ASSERT, because a GoogleTest ASSERT cannot be used in a function that
        // returns int. The caller checks the id instead.
        EXPECT_TRUE(t.btSalvarClick()) << dialogs.LastMessage();
        return t.Campo("mat_001").AsInteger();
    }
};

TEST_F(ProdutoVenda, ProductsOfTheRegisterAreSoldAtTheCounterAndTheirRecipeLeavesStock) {
    // Cost 2 at 150 %: 5.00; with 0.02 kg of coffee powder at 40.00 the recipe costs 0.80 and the
    // price becomes 7.00. Sold every day from 18:00 to 22:00 at 4.00 (the clock says 19:30).
    const int cafe = NovoProduto("caf1", "cafe coado", 5, [](TfrmDetalheProduto& t) {
        t.edValorCusto->SetValue(2);
        t.edMargem->SetValue(150);
    });
    ASSERT_GT(cafe, 0);
    {
        TfrmDetalheProduto t(nullptr, cafe);
        ASSERT_TRUE(t.btEditarClick());
        t.edCodItemBusca->setText("1");
        // setText does not emit editingFinished, so the handler that looks up ingredient 1 is
        // called directly.
        t.edCodItemBuscaExit();
        t.edQuantidade->SetValue(0.02);
        t.btInserirItemClick();
        EXPECT_DOUBLE_EQ(t.Campo("mat_006").AsFloat(), 0.8);
        // (2 + 0.80) x 2.5 = 7.00: the 150 % margin covers the recipe as well as the typed cost.
        EXPECT_DOUBLE_EQ(t.Campo("mat_008").AsFloat(), 7.0);
        t.ckAtivarHH->click();
        for (QCheckBox* dia : t.ckHHDia) dia->click();  // the server's weekday
        t.ckHHTipo[3]->click();
        t.edHHInicial->setText("18:00");
        t.edHHFinal->setText("22:00");
        t.edHHValor->SetValue(4);
        ASSERT_TRUE(t.btSalvarClick()) << dialogs.LastMessage();
    }
    const int agua = NovoProduto("7891234567895", "AGUA MINERAL", 3, [](TfrmDetalheProduto& t) {
        t.ckVendaTamanho->click();
        // Index 0 is the size that the counter sells below as P at 2.50.
        t.edPrecoTamanho[0]->SetValue(2.5);
        t.edPrecoTamanho[1]->SetValue(3);
    });
    ASSERT_GT(agua, 0);
    // The code typed as caf1 is stored as CAF1, the form entered at the counter below.
    EXPECT_EQ(Texto("select mat_004 || ' ' || hh_ativar::text || ' ' || b_venda_tamanho::text || ' ' || tamanho_padrao"
                    " from materiais where mat_001 in (" + std::to_string(cafe) + ", " + std::to_string(agua) +
                    ") order by mat_001"),
              "CAF1 true false M");
    EXPECT_EQ(Texto("select hh_dia_qua::text || hh_tipo_balcao::text || hh_inicial || '-' || hh_final || ' ' || hh_valor"
                    " from materiais where mat_001 = " + std::to_string(cafe)),
              "truetrue18:00:00-22:00:00 4.00");

    auto t = std::make_unique<TfrmVendaBalcao>(nullptr);
    // The number before the asterisk is the quantity, so this asks for 2 of CAF1.
    t->edCodProdutoExit("2*CAF1");
    ASSERT_TRUE(t->ProdutoPreparado()) << dialogs.LastMessage();
    // 4.00 and not 7.00, since 19:30 falls inside the happy hour.
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, 4);
    t->edObservacaoItemKeyDown();
    // Set before the code is entered, because the size question opens inside edCodProdutoExit and
    // has to be answered there. Row 0 is size P.
    dialogs.OnModal("TfrmVendaSelecaoTamanho", [](ModalScreen& s) {
        auto& d = dynamic_cast<TfrmVendaSelecao&>(dynamic_cast<DialogScreen&>(s).Dialog());
        d.cxGrid1->SetCurrentRow(0);
        d.btConfirmarClick();
        return 1;
    });
    t->edCodProdutoExit("7891234567895");
    ASSERT_TRUE(t->ProdutoPreparado()) << dialogs.LastMessage();
    EXPECT_DOUBLE_EQ(t->ProdutoAtual().valor_unit, 2.5);
    t->edObservacaoItemKeyDown();
    const int venda = t->IdVenda();
    const std::string v = std::to_string(venda);
    EXPECT_EQ(Texto("select string_agg(mat_001 || ' ' || ite_002 || ' ' || ite_003 || ' ' || coalesce(tamanho, '-'), '|'"
                    " order by ite_001) from vendaitem where ven_001 = " + v),
              std::to_string(cafe) + " 2.0000 4.0000 M|" + std::to_string(agua) + " 1.0000 2.5000 P");
    // The sale's id was read above, so the counter can be destroyed before the sale is closed.
    t.reset();

    TelaEncerramentoTeste tela;
    PreparaTela(tela, venda);
    Paga(tela, {{kDinheiro, 10.50}});  // 2 x 4.00 + 2.50
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    // 2 coffees x 0.02 kg = 0.04. The test enters no stock beforehand, so both balances end below
    // zero.
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_composicao where id_composicao = 1 and id_setor = 1"),
                     -0.04);
    EXPECT_DOUBLE_EQ(Valor("select quantidade from setor_estoque_material where id_material = " + std::to_string(cafe)),
                     -2);
}

}  // namespace
}  // namespace vantre::test
