// What a loaded supplier note lacks registered (supplier, carrier, products, ingredients, units) and
// the incoming invoice written with its lines, links, instalments and records brought up to date,
// on the real database; a note written once.

#include <gtest/gtest.h>

#include <string>

#include "NotaEntradaTeste.h"
#include "invoices/ImportacaoNFeEntrada.h"

namespace vantre::test {
namespace {

// Brings supplier notes into the real database and checks the rows and messages that result. A
// note is loaded, its supplier, carrier and products are looked for, what is missing can be
// registered, and only then is the invoice written. One importer object holds the note through all
// those steps, while the database carries the outcome from one importer to the next. The questions
// asked on the way are answered from a script, so an answer has to be queued before the click that
// asks.
class ImportaNFeEntrada : public NotaEntradaTeste {
protected:
    // Loads the note (as a file does: supplier, carrier and lines looked for).
    void Carrega(TImportacaoNFeEntrada& n, const TNFe& nfe) {
        n.CarregarNFe(nfe);
        // The supplier is settled before the products because a product can be matched by that
        // supplier's own code for it, as the cost test below does with C-1 and no bar code.
        n.VerificaFornecedorTransportador();
        n.VerificaProdutos(false);
    }
    // Registers what is missing and imports, saying yes to both questions.
    bool RegistraEImporta(TImportacaoNFeEntrada& n) {
        // One answer is queued for each click. Only the import's result is returned: if the
        // registration left something missing, it shows as the import refusing.
        dialogs.Answer(DialogResult::Yes);
        n.btImportarCadastrosClick();
        dialogs.Answer(DialogResult::Yes);
        return n.btnImportarNFeClick();
    }
};

TEST_F(ImportaNFeEntrada, RegistraOQueFaltaEEscreveANotaComSeusVinculos) {
    // The supplier's tax regime decides the CFOP, CST and CSOSN given to products registered from
    // its note, so the whole import runs once for each regime.
    const struct {
        TpcnCRT regime;
        const char* tributos;  // CFOP, CST and CSOSN of the new products
    } regimes[] = {{crtRegimeNormal, "5405 60 500"}, {crtSimplesNacional, "5102 0 102"}};
    for (const auto& r : regimes) {
        SCOPED_TRACE(r.tributos);
        // Each pass starts from empty tables; records left from the first would be found by the
        // second, and nothing would be pending.
        Limpa();
        Sql("insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (3, 1, 'MERCEARIA')");
        // The lines cover the ways products coincide: D-1 twice with no bar code, E-1 and E-2
        // sharing one, and F-1 with SEM GTIN in its place. Five lines therefore make three
        // products. Their values, 20 + 8 + 36 + 11 + 20, give the total of 95.00 expected below.
        TNFe nfe = NotaFornecedor(4810, {{"D-1", "", "DOCE DE LEITE", "UN", 2, 10},
                                         {"D-1", "", "DOCE DE LEITE (BONIFICADO)", "UN", 1, 8},
                                         {"E-1", "7891000200200", "CAFE 500G", "UN", 3, 12},
                                         {"E-2", "7891000200200", "CAFE 500G PROMO", "UN", 1, 11},
                                         {"F-1", "SEM GTIN", "GRANEL", "KG", 4, 5}});
        nfe.Emit.CRT = r.regime;
        // The supplier's item numbers out of order: the invoice numbers its lines 1..n as loaded.
        for (int i = 0; i < nfe.Det.Count(); ++i) nfe.Det[i].Prod.nItem = 10 - i;
        TImportacaoNFeEntrada n(kUsuario);
        Carrega(n, nfe);
        bool fornecedor = false, transportador = false, produtos = false;
        ASSERT_TRUE(n.CadastrosPendentes(fornecedor, transportador, produtos));
        EXPECT_TRUE(fornecedor && transportador && produtos);
        dialogs.Clear();
        ASSERT_TRUE(RegistraEImporta(n)) << dialogs.LastMessage();
        EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{"Confirma a importação dos dados de fornecedor e produtos"
                                                                " desta nota?",
                                                                "Confirma a importação desta nota?",
                                                                "Nota importada com sucesso!"}));
        // The supplier and the carrier once each; a product for a code, one for a bar code, one whose
        // reference is its own id; the kilogram registered as a unit.
        EXPECT_EQ(Texto("select string_agg(cnpj || ' ' || observacoes, '; ' order by id_fornecedor) from fornecedor"),
                  "11222333000181 Fornecedor cadastrado através de importação de NFe; 04252011000110 Fornecedor "
                  "cadastrado através de importação de NFe");
        // The other two products are expected at d1 + 1 and d1 + 2, so registration has to create
        // them one after another in the order of the lines.
        const int d1 = Inteiro("select id_material from nota_entrada_item where item=1");
        EXPECT_EQ(Texto("select string_agg(mat_004 || ' ' || mat_003 || ' ' || cat_001 || ' ' || u.uni_003, '; '"
                        " order by mat_001) from materiais m join unidades u on u.uni_001=m.uni_001 and"
                        " u.emp_001=m.emp_001"),
                  std::to_string(d1) + " DOCE DE LEITE 3 UN; 7891000200200 CAFE 500G 3 UN; " + std::to_string(d1 + 2) +
                      " GRANEL 3 KG");
        // The distinct values collapse to a single entry only if all the new products received the
        // same taxes.
        EXPECT_EQ(Texto("select string_agg(distinct cfop_consumidor || ' ' || cst_consumidor || ' ' || cso_codigo, ';')"
                        " from materiais"),
                  r.tributos);
        // The lines 1..5 in the note's order, each tied to its record; one link per code and unit.
        EXPECT_EQ(Texto("select string_agg(item || ' ' || codigo_fornecedor || ' ' || id_material, '; ' order by item)"
                        " from nota_entrada_item"),
                  "1 D-1 " + std::to_string(d1) + "; 2 D-1 " + std::to_string(d1) + "; 3 E-1 " +
                      std::to_string(d1 + 1) + "; 4 E-2 " + std::to_string(d1 + 1) + "; 5 F-1 " +
                      std::to_string(d1 + 2));
        // Four links for five lines: the two D-1 lines share one, while E-1 and E-2 keep one each
        // although they lead to the same product.
        EXPECT_EQ(Inteiro("select count(*) from materiais_fornecedor where id_fornecedor = (select id_fornecedor from"
                          " nota_entrada)"),
                  4);
        // Only the first line of a record registered in this load updates it: the doce costs 10.00.
        EXPECT_DOUBLE_EQ(Valor("select mat_012 from materiais where mat_001=" + std::to_string(d1)), 10);
        EXPECT_EQ(Texto("select numero || ' ' || serie || ' ' || id_situacao || ' ' || cfop || ' ' || valor_total ||"
                        " ' ' || (id_transportador is not null) || ' ' || (data_entrada is not null) from nota_entrada"),
                  "4810 1 0 5102 95.00 true true");
        EXPECT_EQ(Texto("select string_agg(item || ' ' || numero_duplicata || ' ' || valor, '; ' order by item) from"
                        " nota_entrada_duplicata"),
                  "1 001 47.50; 2 002 47.50");
    }
}

TEST_F(ImportaNFeEntrada, OCustoUnitarioComImpostosNaUnidadeDaEmpresa) {
    // With this setting on, the line's IPI and ICMS-ST enter the unit cost.
    Sql("update empresas set inserir_custos_impostos_importacao_nfe=true");
    CriaFornecedor(7);
    CriaProduto(11, "P11", 1, 50);
    // The link turns the supplier's box into 12 of the company's units. The carrier is registered
    // here too, since a missing one would make the import refuse.
    Sql("insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor, fracao, unidade)"
        " values (11, 1, 7, 'C-1', 12, 'CX'); insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia,"
        " razao_social, cnpj, id_usuario_cadastro) values (8, 1, 'RAPIDO', 'TRANSPORTES RAPIDOS', '04252011000110', 6)");
    TImportacaoNFeEntrada n(kUsuario);
    // 2 boxes of 12 for 100.00 with IPI 5.00 and ICMS-ST 2.50: 107.50 for 24 units.
    Carrega(n, NotaFornecedor(4810, {{"C-1", "", "AGUA CX 12", "CX", 2, 50, 5, 2.5}}));
    dialogs.Answer(DialogResult::Yes);
    ASSERT_TRUE(n.btnImportarNFeClick()) << dialogs.LastMessage();
    // 2 boxes of 12 are 24 units. The price is 100.00 / 24 = 4.1667; the cost is 107.50 / 24 =
    // 4.479, kept as 4.48.
    EXPECT_EQ(Texto("select quantidade || ' ' || valor_unitario || ' ' || valor_custo || ' ' || tipo_item from"
                    " nota_entrada_item"),
              "24.0000 4.1667 4.4800 M");
    // The product takes the new cost and its sale price follows from it: 4.48 plus the product's
    // 50 percent is 6.72.
    EXPECT_EQ(Texto("select mat_012 || ' ' || mat_018 || ' ' || mat_008 from materiais where mat_001=11"),
              "4.4800 50.0000 6.72");
}

TEST_F(ImportaNFeEntrada, UmaNotaEEscritaUmaVezPorAno) {
    CriaFornecedor(7);
    CriaProduto(11, "7891000100103");
    auto importa = [&](int ano) {
        // Every call makes a new importer, so a repeated note can be recognised only from what the
        // database holds.
        TImportacaoNFeEntrada n(kUsuario);
        TNFe nfe = NotaFornecedor(4571, {{"C-1", "7891000100103", "AGUA", "UN", 1, 10}},
                                  EncodeDateTime(ano, 3, 10, 9, 0, 0));
        // A note with no carrier is not held back for lacking one; the invoice is written with a
        // null id_transportador.
        nfe.Transp.Transporta = TTransporta{};
        Carrega(n, nfe);
        dialogs.Clear();
        dialogs.Answer(DialogResult::Yes);
        return n.btnImportarNFeClick();
    };
    ASSERT_TRUE(importa(2024));
    EXPECT_FALSE(importa(2024));
    // The refusal is the only message, so the repeated note is noticed before the operator is
    // asked to confirm.
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Esta nota já foi cadastrada!"});
    // The same supplier and number are accepted with an issue date in another year.
    EXPECT_TRUE(importa(2025));
    EXPECT_EQ(Texto("select string_agg(extract(year from data_emissao)::text || ' ' ||"
                    " coalesce(id_transportador::text, 'sem transportador'), '; ' order by data_emissao) from"
                    " nota_entrada"),
              "2024 sem transportador; 2025 sem transportador");
}

TEST_F(ImportaNFeEntrada, OTransportadorQueEOFornecedorECadastradoUmaVez) {
    TNFe nfe = NotaFornecedor(4810, {{"C-1", "", "AGUA", "UN", 1, 10}});
    // Supplier and carrier are both missing but share one tax number, so registering each without
    // regard to the other would leave two records.
    nfe.Transp.Transporta.CNPJCPF = nfe.Emit.CNPJCPF;
    TImportacaoNFeEntrada n(kUsuario);
    Carrega(n, nfe);
    dialogs.Answer(DialogResult::Yes);
    n.btImportarCadastrosClick();
    EXPECT_EQ(Inteiro("select count(*) from fornecedor"), 1);
    // Both header fields have to point to the one record; a carrier left without its id would
    // still count as pending.
    EXPECT_EQ(n.Cabecalho("id_transportador_interno").AsInteger(), n.Cabecalho("id_fornecedor_interno").AsInteger());
    bool f = false, t = false, p = false;
    EXPECT_FALSE(n.CadastrosPendentes(f, t, p));
}

TEST_F(ImportaNFeEntrada, NadaEEscritoQuandoFaltaCadastroOuOOperadorDesiste) {
    TImportacaoNFeEntrada n(kUsuario);
    dialogs.Clear();
    // Nothing has been loaded yet, which gives the first of the two messages below.
    EXPECT_FALSE(n.btnImportarNFeClick());
    Carrega(n, NotaFornecedor(4810, {{"C-1", "", "AGUA", "UN", 1, 10}}));
    EXPECT_FALSE(n.btnImportarNFeClick());
    // One message gathers everything that is missing, and no confirmation is asked in either case.
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{
                  "Nenhuma nota selecionada para importar!",
                  "Impossível fazer a importação!\r\nFornecedor não encontrado no cadastro!\r\nTransportador não "
                  "encontrado no cadastro!\r\nProduto(s) não encontrado(s) no cadastro! Faça a importação dos "
                  "cadastros ou selecione os registros correspondentes para cada item!\r\n"}));
    // Three answers in turn: registration declined, registration accepted, import declined.
    dialogs.Answer(DialogResult::No);
    n.btImportarCadastrosClick();
    dialogs.Answer(DialogResult::Yes);
    n.btImportarCadastrosClick();
    dialogs.Answer(DialogResult::No);
    EXPECT_FALSE(n.btnImportarNFeClick());
    EXPECT_EQ(Inteiro("select count(*) from nota_entrada"), 0);
    // The two records are the supplier and the carrier from the accepted registration; declining
    // the import afterwards does not remove them.
    EXPECT_EQ(Inteiro("select count(*) from fornecedor"), 2);
}

}  // namespace
}  // namespace vantre::test
