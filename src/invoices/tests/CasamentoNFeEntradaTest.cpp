// Each line of a loaded supplier note tied to the company's product or ingredient: by the supplier's
// link in the line's unit, by bar code, by hand; the supplier's quantity and value in the company's
// unit; cost, margin and sale price kept consistent as the operator edits them.

#include <gtest/gtest.h>

#include <string>

#include "NotaEntradaTeste.h"
#include "invoices/ImportacaoNFeEntrada.h"

namespace vantre::test {
namespace {

class CasamentoNFeEntrada : public NotaEntradaTeste {
protected:
    void SetUp() override {
        NotaEntradaTeste::SetUp();
        CriaFornecedor(7);
        CriaProduto(10, "7891000100103", 6, 60);
        CriaProduto(11, "P11");
        CriaProduto(12, "P12", 3);
        CriaProduto(13, "1234567");
        CriaProduto(14, "12345678901234");
        CriaProduto(15, "78900001");
        CriaProduto(16, "P16", 0);
        Sql("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor, fracao,"
            " unidade) values (11, 1, 7, 'C-1', 12, 'CX'), (11, 1, 7, 'C-1', 1, 'UN'), (12, 1, 7, 'C-0', 0, 'CX');"
            "insert into composicao (id_composicao, id_empresa, descricao, codigo_ref, fracao, id_unidade) values"
            " (20, 1, 'FARINHA', '12345678', 5, 1)");
    }
};

TEST_F(CasamentoNFeEntrada, CadaLinhaEncontraSeuRegistroEAFracaoDaSuaUnidade) {
    TNFe nfe = NotaFornecedor(4810, {{"C-1", "", "LINK EM UN", "UN", 3, 2},
                                     {"C-1", "", "LINK EM CX", "CX", 2, 60},
                                     {"C-1", "", "LINK EM FD", "FD", 1, 10},
                                     {"C-0", "", "LINK SEM FRACAO", "UN", 1, 10},
                                     {"X-9", "7891000100103", "PELO EAN", "UN", 1, 12},
                                     {"Y-1", "1234567", "EAN DE 7", "UN", 1, 1},
                                     {"Y-2", "12345678901234", "EAN DE 14", "UN", 1, 1},
                                     {"78900001", "SEM GTIN", "SEM GTIN COM CODIGO DE 8", "UN", 1, 1},
                                     {"Z-1", "12345678", "INGREDIENTE PELO EAN", "KG", 4, 2}});
    TImportacaoNFeEntrada n(kUsuario);
    n.CarregarNFe(nfe);
    n.VerificaFornecedorTransportador();
    ASSERT_EQ(n.Cabecalho("id_fornecedor_interno").AsInteger(), 7);
    n.VerificaProdutos(false);
    const struct {
        const char* caso;
        int id;  // 0: not matched
        const char* tipo;
        double fracao, qtde_frac;
    } esperado[] = {
        {"o vínculo da mesma unidade", 11, "M", 1, 3},
        {"o vínculo em caixa de 12", 11, "M", 12, 24},
        {"outra unidade: o primeiro vínculo", 11, "M", 12, 12},
        {"vínculo sem fração: a do produto", 12, "M", 3, 3},
        {"pelo código de barras, com a fração do produto", 10, "M", 6, 6},
        {"7 caracteres não são código de barras", 0, "M", 1, 1},
        {"14 caracteres não são código de barras", 0, "M", 1, 1},
        {"sem GTIN: pelo código do fornecedor", 15, "M", 1, 1},
        {"um ingrediente, tentado depois do produto", 20, "C", 5, 20},
    };
    ASSERT_EQ(n.Linhas(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(esperado[i].caso);
        EXPECT_EQ(n.Item(i, "flag_encontrado").AsBoolean(), esperado[i].id != 0);
        EXPECT_EQ(n.Item(i, "id_produto_interno").AsInteger(), esperado[i].id);
        EXPECT_EQ(n.Item(i, "tipo_item").AsString(), esperado[i].tipo);
        EXPECT_DOUBLE_EQ(n.Item(i, "fracao").AsFloat(), esperado[i].fracao);
        EXPECT_DOUBLE_EQ(n.Item(i, "qtde_frac").AsFloat(), esperado[i].qtde_frac);
    }
    EXPECT_EQ(n.Item(4, "cod_ref_interno").AsString(), "7891000100103");
    // A matched product's margin gives its price; a margin of 0 none.
    EXPECT_DOUBLE_EQ(n.Item(4, "valor_venda").AsFloat(), 12 / 6.0 * 1.6);
    EXPECT_DOUBLE_EQ(n.Item(0, "valor_venda").AsFloat(), 0);
}

TEST_F(CasamentoNFeEntrada, FracaoMargemEPrecoAcompanhamOQueOOperadorDigita) {
    TImportacaoNFeEntrada n(kUsuario);
    n.CarregarNFe(NotaFornecedor(4810, {{"C-1", "", "CAIXA DE 12", "CX", 2, 60}, {"Y-1", "", "AVULSO", "UN", 7, 3}}));
    n.VerificaFornecedorTransportador();
    n.VerificaProdutos(false);
    // 2 boxes of 12 at 120.00: 24 bottles at 5.00.
    EXPECT_DOUBLE_EQ(n.Item(0, "qtde_frac").AsFloat(), 24);
    EXPECT_DOUBLE_EQ(n.Item(0, "vlr_frac").AsFloat(), 5);
    EXPECT_DOUBLE_EQ(n.Item(0, "valor_custo").AsFloat(), 5);
    n.EditaCelula(0, "margem", 60.0);
    EXPECT_DOUBLE_EQ(n.Item(0, "valor_venda").AsFloat(), 8);
    n.EditaCelula(0, "valor_venda", 10.0);
    EXPECT_DOUBLE_EQ(n.Item(0, "margem").AsFloat(), 100);
    n.EditaCelula(0, "qtde_frac", 12.0);
    EXPECT_DOUBLE_EQ(n.Item(0, "fracao").AsFloat(), 6);
    EXPECT_DOUBLE_EQ(n.Item(0, "valor_custo").AsFloat(), 10);
    n.EditaCelula(0, "fracao", 12.0);
    EXPECT_DOUBLE_EQ(n.Item(0, "qtde_frac").AsFloat(), 24);
    EXPECT_DOUBLE_EQ(n.Item(0, "valor_venda").AsFloat(), 10);

    // Chosen by hand: a record whose fraction is 0 keeps it, the company's quantity the supplier's.
    ASSERT_TRUE(n.EscolheRegistro(1, 16));
    EXPECT_TRUE(n.Item(1, "flag_encontrado").AsBoolean());
    EXPECT_DOUBLE_EQ(n.Item(1, "fracao").AsFloat(), 0);
    EXPECT_DOUBLE_EQ(n.Item(1, "qtde_frac").AsFloat(), 7);
    n.DesvinculaItem(1);
    EXPECT_FALSE(n.Item(1, "flag_encontrado").AsBoolean());
    EXPECT_TRUE(n.Item(1, "id_produto_interno").IsEmpty());

    // "Margem Global" from a line of margin 0 changes nothing; from another, every line.
    n.btnAplicarMargemClick(1);
    EXPECT_DOUBLE_EQ(n.Item(0, "margem").AsFloat(), 100);
    n.btnAplicarMargemClick(0);
    EXPECT_DOUBLE_EQ(n.Item(1, "margem").AsFloat(), 100);
    EXPECT_DOUBLE_EQ(n.Item(1, "valor_venda").AsFloat(), 6);

    // "Repetir" of a kind leaves the matched lines with theirs.
    n.DefineItem(1, "tipo_item", std::string("C"));
    n.mRepetirClick(1, "tipo_item");
    EXPECT_EQ(n.Item(0, "tipo_item").AsString(), "M");
    EXPECT_EQ(n.Item(0, "cod_ref_interno").AsString(), "P11");

    // A category that is inactive or another company's is refused.
    Sql("insert into empresas (emp_001, emp_002) values (2, 'OUTRA'); insert into categoria (cat_001, emp_001, cat_002)"
        " values (8, 2, 'OUTRA EMPRESA'); update categoria set sit_001=3 where cat_001=4 and emp_001=1");
    for (int categoria : {8, 4}) {
        dialogs.Clear();
        n.EditaCelula(0, "id_categoria", categoria);
        EXPECT_EQ(dialogs.Messages(),
                  std::vector<std::string>{"CATEGORIA NÃO CADASTRADA, POR FAVOR INFORMAR UMA CATEGORIA CADASTRADA"});
        EXPECT_EQ(dialogs.Shown().back().Title, "ALTERTA");
        EXPECT_TRUE(n.Item(0, "id_categoria").IsEmpty());
    }
    Sql("delete from categoria where emp_001=2; delete from empresas where emp_001=2");
}

}  // namespace
}  // namespace vantre::test
