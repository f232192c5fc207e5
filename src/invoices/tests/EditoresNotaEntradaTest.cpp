// The incoming invoice's editors typed as an operator types them: the supplier and its number, the
// entry date, a new invoice stored before its first child row, a line of a product chosen by its
// code or of a raw material, its calculation with the line's own reduction and a typed base, the
// instalment, and an invoice posted that opens read-only.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditoresTeste.h"
#include "NotaEntradaTeste.h"
#include "invoices/uDetalheNota.h"
#include "invoices/uDetalheNotaDuplicata.h"
#include "invoices/uDetalheNotaItem.h"
#include "shell/forms/RadioGroup.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

using Mensagens = std::vector<std::string>;

// Fixture for the incoming invoice's editors. It stores one supplier, two companies and an invoice
// for each company, and the tests then type into the real forms. What the operator was told is
// read from dialogs, and what was stored is read back with SQL. Child editors run through OnModal
// handlers, which stand in for the operator while the modal is open.
class EditoresNotaEntrada : public NotaEntradaTeste {
protected:
    // Invoices 900 and 901 share supplier 7 and the issue date but belong to companies 1 and 2, so
    // a duplicate check that ignores the company shows up. The sequence is pushed to at least
    // 1000, which lets the tests pick out the rows they saved with id_nota_entrada >= 1000.
    // Product 5 has the code '5' and raw material 5 has the id 5, on purpose: a lookup in the
    // wrong table would bring 9 instead of 4.2.
    void SetUp() override {
        NotaEntradaTeste::SetUp();
        CriaFornecedor(7);
        Sql("insert into cfop (cfop_codigo, cfop_descricao) values ('1102', 'Compra para comercialização')"
            " on conflict do nothing;"
            "insert into empresas (emp_001, emp_002) values (2, 'OUTRA');"
            "insert into nota_entrada (id_nota_entrada, id_empresa, id_fornecedor, id_usuario, numero, data_emissao,"
            " cfop, valor_total) values (900, 1, 7, 6, 4571, '2024-05-02', '1102', 100),"
            " (901, 2, 7, 6, 4572, '2024-05-02', '1102', 100);"
            "select setval('nota_entrada_id_nota_entrada_seq', greatest(1000, nextval('nota_entrada_id_nota_entrada_seq')));"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_012, uni_001, ncm, cst_consumidor, cso_codigo,"
            " pis_codigo_saida, cof_codigo_saida, icms) values (1, 1, 'AGUA MINERAL', '789100', 1.5, 1, '22011000',"
            " 0, 102, 1, 1, 18), (5, 1, 'PRODUTO CODIGO 5', '5', 9, 1, '22011000', 0, 102, 1, 1, 18);"
            "insert into composicao (id_composicao, id_empresa, descricao, valor_custo, id_unidade, id_setor) values"
            " (5, 1, 'FARINHA DE TRIGO', 4.2, 1, 1)");
    }
    // Invoice 901 names company 2, so the company is deleted after Limpa has run.
    void TearDown() override {
        Limpa();
        Sql("delete from empresas where emp_001=2");
        NotaEntradaTeste::TearDown();
    }
};

// The duplicate check compares supplier, number, company and year of issue. Invoice 900 is number
// 4571 of 02/05/2024, so 4571 typed with 10/11/2024 warns although the day differs, while 2025
// does not. Number 4572 is held by company 2 and raises nothing here.
TEST_F(EditoresNotaEntrada, ONumeroDoFornecedorNoMesmoAnoEAvisadoEANotaSeGuardaComADataDeEntrada) {
    const struct {
        const char* caso;
        const char* numero;
        const char* emissao;
        Mensagens mensagens;
    } casos[] = {
        {"mesmo fornecedor, número e ano", "4571", "10/11/2024",
         {"Já existe uma nota com esse número para este fornecedor!"}},
        {"outro ano", "4571", "10/11/2025", {}},
        {"o número de outra empresa", "4572", "10/11/2024", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Drops the invoice saved by the case before, so the query at the end of the loop finds a
        // single row from 1000 up.
        Sql("delete from nota_entrada where id_nota_entrada >= 1000");
        TfrmDetalheNotaFiscalEntrada t(nullptr, kUsuario, 0);
        // Date, CFOP and number are posted before the supplier, and the messages are cleared in
        // between. The warning expected below therefore comes from posting the supplier, the last
        // part of the key to arrive.
        Digita(t.edDataEmissao, c.emissao);
        Digita(t.edCFOP, "1102");
        Digita(t.edNumero, c.numero);
        t.PostaEditores();
        dialogs.Clear();
        Digita(t.edIdFornecedor, "7");
        t.PostaEditores();
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        EXPECT_EQ(t.lbNomeFornecedor->text().toStdString(), "DISTRIBUIDORA SABOR");
        // Warned or not, the invoice is saved, entered now.
        t.btSalvarClick();
        EXPECT_EQ(Texto("select numero || ' ' || id_fornecedor || ' ' || id_situacao || ' ' ||"
                        " to_char(data_entrada, 'DD/MM/YYYY HH24:MI') from nota_entrada where id_nota_entrada >= 1000"),
                  std::string(c.numero) + " 7 0 16/12/2026 10:00");
    }
}

// A child row needs the id of its invoice, so adding a line to a new invoice first asks to save
// it. No leaves the table without number 10; Yes stores it and opens the line editor.
TEST_F(EditoresNotaEntrada, UmaNotaNovaSoEGuardadaParaSuaPrimeiraLinhaQuandoOOperadorAceita) {
    TfrmDetalheNotaFiscalEntrada t(nullptr, kUsuario, 0);
    Digita(t.edIdFornecedor, "7");
    Digita(t.edNumero, "10");
    Digita(t.edCFOP, "1102");
    t.PostaEditores();
    dialogs.Clear();
    dialogs.Answer(DialogResult::No);
    t.btAdicionarItemClick();
    EXPECT_EQ(dialogs.Messages(),
              Mensagens{"A nota atual deve ser salva para poder inserir os itens, gostaria de salvar agora?"});
    EXPECT_EQ(Inteiro("select count(*) from nota_entrada where numero=10"), 0);
    bool aberto = false;
    // The count is taken while the line editor is open, which proves the invoice was stored before
    // the editor appeared and not after it closed. Returning 2 leaves the editor without saving a
    // line.
    dialogs.OnModal("TfrmDetalheNotaEntradaItem", [&](ModalScreen&) {
        aberto = Inteiro("select count(*) from nota_entrada where numero=10") == 1;
        return 2;
    });
    dialogs.Answer(DialogResult::Yes);
    t.btAdicionarItemClick();
    EXPECT_TRUE(aberto);
    EXPECT_TRUE(t.EmEdicao());

    // Instalments: the single editor of what the total lacks, never the generator.
    Sql("update nota_entrada set valor_total=100 where numero=10");
    // The total was changed by SQL behind the form, so the record is loaded again and put back
    // into editing before instalments are added.
    t.AbreRegistro(t.Campo("id_nota_entrada").AsInteger());
    t.EditaRegistro();
    double proposto = -1;
    // Reads the proposed value before typing anything, then saves with it untouched. The first
    // instalment takes the whole 100, so the second click has 100 - 100 = 0 left to bill and gets
    // the message instead of an editor.
    dialogs.OnModal("TfrmDetalheNotaEntradaDuplicata", [&](ModalScreen& s) {
        auto& d = TelaDe<TfrmDetalheNotaEntradaDuplicata>(s);
        proposto = d.Campo("valor").AsFloat();
        Digita(d.edNumeroDuplicata, "10/1");
        d.PostaEditores();
        return d.btSalvarClick() ? 1 : 2;
    });
    dialogs.Clear();
    t.btAdicionarDupClick();
    EXPECT_DOUBLE_EQ(proposto, 100);
    t.btAdicionarDupClick();
    EXPECT_EQ(dialogs.Messages(), Mensagens{"O valor das duplicatas já atingiu o valor total da nota!"});
    EXPECT_EQ(Texto("select string_agg(item || ' ' || numero_duplicata || ' ' || valor, ';') from"
                    " nota_entrada_duplicata"),
              "1 10/1 100.00");
}

// The third argument is the line number, and 0 starts a new line on invoice 900. Such a line
// begins as type M, with the product code enabled and the raw material id disabled; changing the
// type swaps the product code off.
TEST_F(EditoresNotaEntrada, ALinhaEDeUmProdutoPeloSeuCodigoOuDeUmaMateriaPrima) {
    TfrmDetalheNotaEntradaItem t(nullptr, 900, 0);
    EXPECT_EQ(t.Campo("tipo_item").AsString(), "M");
    EXPECT_TRUE(t.edCodigoMaterial->isEnabled());
    EXPECT_FALSE(t.edIdComposicao->isEnabled());
    dialogs.Clear();
    Digita(t.edCodigoMaterial, "999");
    t.PostaEditores();
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Produto não encontrado!"});
    // An unknown code is wiped from the field as well as reported, so it cannot stay behind beside
    // another product's data.
    EXPECT_TRUE(t.Campo("codigo_material").IsEmpty());
    Digita(t.edCodigoMaterial, "789100");
    t.PostaEditores();
    EXPECT_EQ(t.Campo("id_material").AsInteger(), 1);
    EXPECT_EQ(t.Campo("descricao").AsString(), "AGUA MINERAL");
    EXPECT_DOUBLE_EQ(t.Campo("valor_unitario").AsFloat(), 1.5);
    // Product 1 has no CFOP of its own in this fixture; 1102 is the one on invoice 900.
    EXPECT_EQ(t.Campo("cfop").AsString(), "1102");

    // A raw material: its description, unit and cost, and never the product whose code is its id.
    t.rgTipoItem->Botao(1)->click();
    EXPECT_EQ(t.Campo("tipo_item").AsString(), "C");
    EXPECT_FALSE(t.edCodigoMaterial->isEnabled());
    dialogs.Clear();
    t.btSalvarClick();
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Não foi informado a matéria prima!"});
    Digita(t.edIdComposicao, "5");
    t.PostaEditores();
    // The messages were last cleared before the refused save, so a size of 1 means that choosing
    // the raw material added no box of its own.
    EXPECT_EQ(dialogs.Messages().size(), 1u) << dialogs.LastMessage();
    EXPECT_EQ(t.Campo("descricao").AsString(), "FARINHA DE TRIGO");
    EXPECT_EQ(t.Campo("codigo_material").AsString(), "5");
    EXPECT_DOUBLE_EQ(t.Campo("valor_unitario").AsFloat(), 4.2);
    // Changing the type leaves the earlier product id in the record while editing. The saved row
    // shows '-' for id_material, so the save is what drops it.
    EXPECT_EQ(t.Campo("id_material").AsInteger(), 1);  // cleared when saved
    ASSERT_TRUE(t.btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select tipo_item || ' ' || coalesce(id_material::text, '-') || ' ' || id_composicao || ' ' ||"
                    " descricao_fornecedor || ' ' || unidade from nota_entrada_item where id_nota_entrada=900"),
              "C - 5 FARINHA DE TRIGO UN");
}

// Follows one line through its recalculations. The order of the assignments matters, because a
// typed base survives a change of quantity but not a change of price.
TEST_F(EditoresNotaEntrada, OICMSUsaAReducaoDaLinhaEUmaBaseDigitadaFicaAteOPrecoMudar) {
    TfrmDetalheNotaEntradaItem t(nullptr, 900, 0);
    Digita(t.edCodigoMaterial, "789100");
    t.PostaEditores();
    auto define = [&](const char* campo, double v) {
        t.DefineCampo(campo, v);
    };
    t.DefineCampo("cst", 20);
    define("icms_aliq", 18);
    define("icms_aliq_reducao", 50);
    define("quantidade", 1);
    define("valor_unitario", 100);
    EXPECT_DOUBLE_EQ(t.Campo("valor_total").AsFloat(), 100);
    // 100 reduced by 50 % gives 50, and 18 % of that is 9. The base field still shows the full
    // 100, since the reduction enters in the tax and not in the field.
    EXPECT_DOUBLE_EQ(t.Campo("valor_icms").AsFloat(), 9);
    EXPECT_DOUBLE_EQ(t.Campo("icms_aliq_reducao").AsFloat(), 50);
    EXPECT_DOUBLE_EQ(t.Campo("valor_base_icms").AsFloat(), 100);
    // A base typed stays while the quantity changes, and follows the total once the price changes.
    define("valor_base_icms", 40);
    define("quantidade", 2);
    EXPECT_DOUBLE_EQ(t.Campo("valor_base_icms").AsFloat(), 40);
    // The total is now 2 x 100 = 200, and 200 x 50 % x 18 % = 18: the tax follows the total while
    // the base field keeps the typed 40.
    EXPECT_DOUBLE_EQ(t.Campo("valor_icms").AsFloat(), 18);
    define("valor_unitario", 60);
    // 2 x 60 = 120 replaces the typed 40, and the tax becomes 120 x 50 % x 18 % = 10.80.
    EXPECT_DOUBLE_EQ(t.Campo("valor_base_icms").AsFloat(), 120);
    EXPECT_DOUBLE_EQ(t.Campo("valor_icms").AsFloat(), 10.8);
    define("valor_desconto", 1);
    define("valor_despesas", 1);
    dialogs.Clear();
    // Discount and expenses exclude each other even when they cancel out, as 1 and 1 do here.
    EXPECT_FALSE(t.btSalvarClick());
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Não é possível informar desconto e acréscimo simultaneamente no item!"});
}

// Situation 1 is enough to open the invoice outside editing, with saving and the three buttons
// that add child rows disabled.
TEST_F(EditoresNotaEntrada, UmaNotaLancadaAbreSoParaLeitura) {
    Sql("update nota_entrada set id_situacao=1 where id_nota_entrada=900");
    TfrmDetalheNotaFiscalEntrada t(nullptr, kUsuario, 900);
    EXPECT_FALSE(t.EmEdicao());
    for (QPushButton* b : {t.btSalvar, t.btAdicionarItem, t.btAdicionarDoc, t.btAdicionarDup}) EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(t.windowTitle().toStdString(), "Nota Fiscal de Entrada");
}

}  // namespace
}  // namespace vantre::test
