// The checks of the outgoing invoice's editors, typed as an operator types them, with what each
// box said and what reached the database: the invoice (operations that need their referenced
// documents, the vehicle plate's state, an entry CFOP on an outgoing invoice), its line (weights,
// discount with expenses, the transfer CFOP that clears the ICMS), the referenced document, the
// instalment and the payment, and the instalment generator's confirmation and refusals.

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditoresTeste.h"
#include "TelasTeste.h"
#include "base/Clock.h"
#include "invoices/uDetalheNota.h"
#include "invoices/uDetalheNotaDocReferenciado.h"
#include "invoices/uDetalheNotaDuplicata.h"
#include "invoices/uDetalheNotaSaidaGeraParcelas.h"
#include "invoices/uDetalheNotaItem.h"
#include "invoices/uDetalheNotaSaidaPagamentos.h"
#include "invoices/CalculoItemNotaSaida.h"
#include "ui/DataGrid.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

using Mensagens = std::vector<std::string>;

// Fixture for the outgoing invoice's editors. Invoice 1 of company 1, with one line, is the common
// starting point: a test changes it by SQL, opens a form on it, types, and compares both the
// messages and the stored row. Tests that loop over cases put the rows back before each one,
// because an accepted case writes to the database and would otherwise leak into the next.
class EditoresNotaSaida : public TelasTeste {
protected:
    // Limpa runs before the inserts because these use fixed ids, which would collide with rows
    // left by a run that was interrupted. The invoice's total is 100 while its single line is
    // worth 2 x 10 = 20. The instalment tests bill against that 100, and a test about line totals
    // has to recalculate first. The clock is fixed so that dates taken from it do not depend on
    // the day of the run.
    void SetUp() override {
        TelasTeste::SetUp();
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 10, 0, 0));
        CriaEmpresa(1, "EMPRESA NOTAS");
        CriaUsuario(6, "CAIXA", "caixa", "segredo2");
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().iUsuario = 6;
        Limpa();
        Sql("update empresas set crt_codigo=3 where emp_001=1;"
            "insert into cfop (cfop_codigo, cfop_descricao) values ('1917', 'Entrada de mercadoria recebida em"
            " consignação mercantil ou industrial') on conflict do nothing;"
            "insert into clientes (cli_001, emp_001, cli_002, cli_004, situacao_ie, cep_004, cli_008, cep_002, cep_003,"
            " cidade_desc, uf) values (1, 1, 'CLIENTE COMPLETO', '12345678909', 'N', 'Rua A', '10', '01310-100',"
            " 'Centro', 'São Paulo', 'SP');"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001) values"
            " (1, 1, 'X-BURGUER', '789', 10, 1);"
            "insert into nota_saida (id_nota_saida, id_empresa, id_cliente, id_usuario, numero, numero_fatura, serie,"
            " modelo_especie, data_emissao, cfop, id_situacao, finalidade, valor_total, indpres, tipo_consumidor)"
            " values (1, 1, 1, 6, 42, '42', 1, 6, '2026-12-16', '5102', 0, 0, 100, 1, 'S');"
            "select setval('nota_saida_id_nota_saida_seq', greatest(100, nextval('nota_saida_id_nota_saida_seq')));"
            "insert into nota_saida_item (id_nota_saida, id_empresa, item, id_material, cst, cfop, quantidade,"
            " valor_unitario, valor_total, ncm, unidade, csosn, cst_pis, cst_cofins, pis_aliq, icms_aliq, id_situacao)"
            " values (1, 1, 1, 1, 0, '5102', 2, 10, 20, '21069090', 'UN', 102, 1, 1, 1.65, 18, 4);"
            // Payment forms: cash, a card with its acquirer, a card without it.
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, tipo_integracao, cnpjcred, sit_001,"
            " b_devolucao) values (1, 1, 'DINHEIRO', 1, 2, null, 4, false),"
            " (2, 1, 'CARTAO CREDITO', 3, 1, '12345678000195', 4, false),"
            " (3, 1, 'CARTAO SEM CNPJ', 4, 1, null, 4, false);"
            // Three instalments at 30, 60 and 90 days.
            "insert into condicaopagamento (id_condicaopagamento, id_empresa, descricao, numero_parcelas)"
            " values (1, 1, '30/60/90', 3);"
            "insert into condicaopagamentoparcela (id_condicaopagamento, id_empresa, nro_parcela, dias_prazo) values"
            " (1, 1, 1, 30), (1, 1, 2, 60), (1, 1, 3, 90)");
    }
    // The rows go and the clock is released before the base fixture takes down what it set up,
    // since Limpa still needs the database.
    void TearDown() override {
        Limpa();
        Clock::Reset();
        TelasTeste::TearDown();
    }
    // Children are deleted before nota_saida, and the invoice before the customers, products and
    // units it refers to. The invoice tables are emptied for all companies, the registers just for
    // company 1.
    void Limpa() {
        Sql("delete from nota_saida_duplicata; delete from nota_saida_item; delete from nota_saida_pagamentos;"
            " delete from nota_saida_doc_referenciado; delete from nota_saida; delete from clientes where emp_001=1;"
            " delete from materiais where emp_001=1; delete from unidades where emp_001=1;"
            " delete from formapgto where emp_001=1; delete from condicaopagamento where id_empresa=1");
    }
    // Lists the instalments of invoice 1 by item, as in "1 42-1 33.33 15; 2 42-2 33.33 15": item,
    // number, value and payment type. A null type would make the whole concatenation null and drop
    // the row from string_agg, so it is written as '-'. No instalments gives an empty string.
    std::string Duplicatas() {
        return Texto("select coalesce(string_agg(item || ' ' || numero_duplicata || ' ' || valor || ' ' ||"
                     " coalesce(tipo_pagamento, '-'), '; ' order by item), '') from nota_saida_duplicata"
                     " where id_nota_saida=1");
    }
};

// Each case changes purpose, CFOP and plate state on the same invoice and saves. A refused save
// must leave the row as it was, "5102 " with no state, so the stored text is compared in the
// refused cases as well as in the accepted ones.
TEST_F(EditoresNotaSaida, OCabecalhoRecusaOQueANotaNaoPodeLevar) {
    const struct {
        const char* caso;
        int finalidade;  // index in the purpose list: 0 normal outgoing, 3 normal incoming, 4 warranty
        const char* cfop;
        const char* placa_uf;
        bool com_referencia;
        Mensagens mensagens;
        const char* gravado;  // cfop and plate state in the row afterwards
    } casos[] = {
        {"devolução sem o documento referenciado", 0, "5202", "", false,
         {"O CFOP 5202 exige que seja informadas as chaves dos documentos fiscais referenciados!"}, "5102 "},
        {"devolução com o documento referenciado", 0, "5202", "", true, {}, "5202 "},
        {"6411 não pede documento", 0, "6411", "", false, {}, "6411 "},
        {"UF da placa que não existe", 0, "5102", "XX", false, {"UF da placa do veículo de transporte inválida!"},
         "5102 "},
        {"UF da placa digitada em minúsculas", 0, "5102", "sp", false, {}, "5102 SP"},
        {"UF estrangeira", 0, "5102", "EX", false, {}, "5102 EX"},
        {"CFOP de entrada numa saída", 0, "1102", "", false,
         {"O CFOP informado não é de saída!", "O campo obrigatório CFOP não foi preenchido!"}, "5102 "},
        {"CFOP de entrada numa entrada", 3, "1102", "", false, {}, "1102 "},
        {"CFOP de entrada numa garantia", 4, "1102", "", false, {}, "1102 "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Undoes what an accepted case stored, so that a refusal is measured against 5102, purpose
        // 0 and no plate state.
        Sql("update nota_saida set cfop='5102', finalidade=0, transp_placa_uf=null where id_nota_saida=1;"
            " delete from nota_saida_doc_referenciado");
        if (c.com_referencia)
            Sql("insert into nota_saida_doc_referenciado (id_nota_saida, id_empresa, item, tipo_doc, chave_nfe) values"
                " (1, 1, 1, 'NFE', '35261211222333000181550010000000421305714960')");
        TfrmDetalheNotaSaida t(nullptr, 6, 1);
        dialogs.Clear();
        // The purpose is chosen before the CFOP is typed, because whether an entry CFOP such as
        // 1102 is accepted depends on it: refused with index 0, taken with 3 and 4.
        t.cbFinalidade->setCurrentIndex(c.finalidade);
        Digita(t.edCFOP, c.cfop);
        Digita(t.edPlacaUF, c.placa_uf);
        t.btSalvarClick();
        // An entry CFOP on an outgoing invoice gives two messages in order: the first refuses the
        // code, and the second finds the mandatory field empty when saving.
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        // The refusal for missing references also turns the form to the tab with index 1.
        if (!c.mensagens.empty() && std::string(c.cfop) == "5202") {
            EXPECT_EQ(t.pgNota->currentIndex(), 1);
        }
        // The state typed as "sp" is expected back as "SP", so the comparison also covers the
        // change to upper case.
        EXPECT_EQ(Texto("select cfop || ' ' || coalesce(transp_placa_uf, '') from nota_saida where id_nota_saida=1"),
                  c.gravado);
    }
}

// Adding the first line saves a new outgoing invoice without asking, unlike the incoming one. The
// number is checked at that moment: 42 is refused and the count stays at 1, then 43 is accepted.
TEST_F(EditoresNotaSaida, UmaNotaNovaEGuardadaAntesDaSuaPrimeiraLinha) {
    // The counter behind the stored numbers: 42 is proposed, and it is invoice 1's.
    Sql("update empresas set numero_nfe=41, serie_nfe=1 where emp_001=1");
    TfrmDetalheNotaSaida t(nullptr, 6, 0);
    EXPECT_EQ(t.edNumero->text().toStdString(), "42");
    Digita(t.edIdCliente, "1");
    Digita(t.edCFOP, "5102");
    dialogs.Clear();
    t.btAdicionarItemClick();
    EXPECT_EQ(dialogs.Messages(),
              Mensagens{"O número 42 da série 1 já pertence a outra nota fiscal. Informe outro número."});
    EXPECT_EQ(Inteiro("select count(*) from nota_saida"), 1);
    dialogs.Clear();
    Digita(t.edNumero, "43");
    // The line editor finds its invoice stored, with its number taken.
    std::string vista;
    // Looks at the database while the line editor is open. The expected "43 5102 43" holds the
    // invoice number, its CFOP and the company's counter, so the counter has already moved from 41
    // to 43 by then. Returning 2 closes the editor with nothing saved.
    dialogs.OnModal("TfrmDetalheNotaSaidaItem", [&](ModalScreen&) {
        vista = Texto("select numero || ' ' || cfop || ' ' || (select numero_nfe from empresas where emp_001=1)"
                      " from nota_saida where id_nota_saida <> 1");
        return 2;
    });
    t.btAdicionarItemClick();
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    EXPECT_EQ(vista, "43 5102 43");
    // Closing the line editor without a line leaves the invoice stored and the form still editing
    // it.
    EXPECT_TRUE(t.EmEdicao());
}

// A new invoice left as it was started closes without a question; one with something typed (even
// not yet posted) asks first.
TEST_F(EditoresNotaSaida, UmaNotaNovaIntocadaFechaSemPerguntar) {
    {
        // Opening in edit mode must not by itself count as a change, although the form fills in
        // values of its own, such as the proposed number.
        TfrmDetalheNotaSaida t(nullptr, 6, 0);
        ASSERT_TRUE(t.EmEdicao());
        EXPECT_FALSE(t.AlteracoesPendentes());
        t.reject();
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    }
    TfrmDetalheNotaSaida t(nullptr, 6, 0);
    // setText changes the widget without posting it to the record, so the pending check has to
    // look at the editors and not just at the record's fields.
    t.edCFOP->setText("5102");
    EXPECT_TRUE(t.AlteracoesPendentes());
    dialogs.Answer(DialogResult::No);
    t.reject();
    EXPECT_EQ(dialogs.LastMessage(), "Existem alterações que não foram salvas. Deseja sair sem salvá-las?");
}

// Takes a second line through the real editor and then removes the first, checking the total in
// the form after each step. The complementary information is set to null beforehand so that the
// reduced-base note can be compared as the whole text.
TEST_F(EditoresNotaSaida, UmaLinhaDigitadaEntraNosTotaisESaiRenumerando) {
    Sql("update materiais set cst_consumidor=20, icms=18, ncm='21069090', cso_codigo=102, pis_codigo_saida=1,"
        " cof_codigo_saida=1, pis=1.65, cofins=7.6 where emp_001=1 and mat_001=1;"
        "update nota_saida set info_complementar=null where id_nota_saida=1");
    TfrmDetalheNotaSaida t(nullptr, 6, 1);
    // The stored total of 100 does not match the single line. Recalculating brings it to 20.00,
    // the value from which the later 30.00 and 10.00 follow.
    t.AtualizaTotalNota();
    ASSERT_DOUBLE_EQ(t.Campo("valor_total").AsFloat(), 20.00);
    // Plays the operator in the line editor: types the product id, posts it so that price, taxes
    // and CFOP are filled in, and saves. The result is 1 when the save worked and 2 otherwise,
    // which tells the invoice form whether there is a new line.
    dialogs.OnModal("TfrmDetalheNotaSaidaItem", [&](ModalScreen& s) {
        auto& item = TelaDe<TfrmDetalheNotaSaidaItem>(s);
        Digita(Controle<QLineEdit>(item, "edIdMaterial"), "1");
        item.PostaEditores();
        return item.btSalvarClick() ? 1 : 2;
    });
    dialogs.Clear();
    t.btAdicionarItemClick();
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
    // CST 20: a tenth of 10.00 as the base, 18 % of it; the invoice's CFOP, the reduced-base note.
    EXPECT_EQ(Texto("select item || ' ' || cfop || ' ' || cst || ' ' || valor_total || ' ' || valor_base_icms || ' ' ||"
                    " valor_icms || ' ' || icms_aliq_reducao || ' ' || valor_pis from nota_saida_item"
                    " where id_nota_saida=1 and item=2"),
              "2 5102 20 10.00 1.00 0.18 90.0000 0.16");
    EXPECT_DOUBLE_EQ(t.Campo("valor_total").AsFloat(), 30.00);
    EXPECT_EQ(t.Campo("info_complementar").AsString(), kObservacaoBaseReduzida);

    // The first line removed: the other becomes line 1 and the total follows.
    t.grItens->setFocus();
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    // The line of 20.00 goes and the line of 10.00 moves from item 2 to item 1, so the numbering
    // has no gap.
    t.btRemoverItemClick();
    EXPECT_EQ(dialogs.Messages(), (Mensagens{"Confirma a exclusão do item 1?", "Item excluído!"}));
    EXPECT_EQ(Texto("select string_agg(item || ':' || valor_total, ' ') from nota_saida_item where id_nota_saida=1"),
              "1:10.00");
    EXPECT_DOUBLE_EQ(t.Campo("valor_total").AsFloat(), 10.00);
    // The total in the form is compared before saving, and the one in the row after it.
    t.btSalvarClick();
    EXPECT_EQ(Texto("select valor_total::text from nota_saida where id_nota_saida=1"), "10.00");
}

// The CFOP of a new line is picked in steps: the purpose selects a pair of product CFOPs, the
// customer's state against the company's selects one of the pair, and the invoice's own CFOP fills
// in when the product has none.
TEST_F(EditoresNotaSaida, OProdutoEscolhidoDaOCFOPPelaFinalidadeEPeloEstado) {
    // The company in São Paulo; product 1 with a CFOP for each road, product 2 without them, 3 inactive.
    Sql("insert into estados (est_001, est_002, est_003) values (7135, 'São Paulo', 'SP');"
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (71001, 'São Paulo', '3550308', 7135);"
        "update empresas set cid_001=71001 where emp_001=1;"
        "update materiais set ncm='21069090', cfop_consumidor='5102', cfop_venda_outra_uf='6102',"
        " cfop_devolucao='5202', cfop_devolucao_outra_uf='6202', cfop_garantia='5915',"
        " cfop_garantia_outra_uf='6915' where emp_001=1 and mat_001=1;"
        "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, sit_001) values"
        " (2, 1, 'SEM CFOP', '790', 5, 1, 4), (3, 1, 'INATIVO', '791', 5, 1, 3);"
        "update materiais set cst_consumidor=0, cso_codigo=102, pis_codigo_saida=1, cof_codigo_saida=1"
        " where emp_001=1");
    // The purpose here is the value stored in the column, not the index in the form's list as in
    // the header test: 3 is a return in this table, while index 3 there is a normal incoming
    // invoice. Product 2 for RJ falls back to 5102 as it stands on the invoice, without turning it
    // into a 6xxx code. The lower-case "sp" still counts as the company's own state.
    const struct {
        const char* caso;
        int finalidade;
        const char* uf;
        const char* produto;
        Mensagens mensagens;
        const char* cfop;  // the line's CFOP after the choice ("-": none)
    } casos[] = {
        {"venda no estado", 0, "SP", "1", {}, "5102"},
        {"venda para outro estado", 0, "RJ", "1", {}, "6102"},
        {"devolução no estado", 3, "sp", "1", {}, "5202"},
        {"devolução para outro estado", 3, "RJ", "1", {}, "6202"},
        {"garantia para outro estado", 9, "RJ", "1", {}, "6915"},
        {"entrada: o CFOP da nota", 8, "SP", "1", {}, "5102"},
        {"produto sem o CFOP da devolução: o da nota", 3, "RJ", "2", {}, "5102"},
        {"produto inativo", 0, "SP", "3", {"Não é possível adicionar estes item pois o produto encontra-se inativo!"},
         "-"},
        {"produto que não existe", 0, "SP", "99", {"Produto não encontrado!"}, "-"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Purpose and state are written before the line editor is built, since it takes both from
        // the stored invoice and customer.
        ExecutaSQLParametros("update nota_saida set finalidade=:f where id_nota_saida=1", VariantArray{c.finalidade});
        ExecutaSQLParametros("update clientes set uf=:uf where emp_001=1 and cli_001=1", VariantArray{std::string(c.uf)});
        TfrmDetalheNotaSaidaItem t(nullptr, 1, 0);
        dialogs.Clear();
        Digita(Controle<QLineEdit>(t, "edIdMaterial"), c.produto);
        t.PostaEditores();
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        // A refused product leaves the CFOP empty: the invoice's CFOP is not filled in for an
        // inactive or unknown product.
        EXPECT_EQ(t.Campo("cfop").IsEmpty() ? std::string("-") : t.Campo("cfop").AsString(), c.cfop);
    }
}

// Three forms on the same invoice, each in its own state: total already billed, a payment type
// that allows no instalments, and an authorised invoice. Each state is prepared by SQL before the
// form that should see it is opened.
TEST_F(EditoresNotaSaida, AsDuplicatasNaoPassamDoTotalNemExistemSemPagamento) {
    // One instalment of 100 covers the invoice's total of 100, so nothing is left to bill.
    Sql("insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, data_vencimento, valor,"
        " id_situacao) values (1, 1, 1, '42-1', '2027-01-10', 100, 4)");
    {
        TfrmDetalheNotaSaida t(nullptr, 6, 1);
        dialogs.Clear();
        t.btAdicionarDupClick();
        EXPECT_EQ(dialogs.Messages(), Mensagens{"O valor das duplicatas já atingiu o valor total da nota!"});
        // Without the invoice's bill number nothing opens.
        Digita(t.edNumeroFatura, " ");
        dialogs.Clear();
        // The total is still fully billed here, yet the single message is about the bill number,
        // so that check comes first.
        t.btAdicionarDupClick();
        EXPECT_EQ(dialogs.Messages(), Mensagens{"Informe o número da fatura (Faturamento)!"});
        // "Limpar": No keeps the instalments, Yes removes them.
        dialogs.Clear();
        // One answer is queued for each click. The messages are not cleared between the two, which
        // is why the question is expected twice at the end.
        dialogs.Answer(DialogResult::No);
        t.btLimparDupClick();
        EXPECT_EQ(Duplicatas(), "1 42-1 100.00 -");
        dialogs.Answer(DialogResult::Yes);
        t.btLimparDupClick();
        EXPECT_EQ(Duplicatas(), "");
        EXPECT_EQ(dialogs.Messages(), (Mensagens{"Você deseja limpar os lançamentos de duplicatas desta fatura ?",
                                                 "Você deseja limpar os lançamentos de duplicatas desta fatura ?"}));
    }
    // With the instalments gone the total is no longer covered, so the payment type alone has to
    // stop the next click.
    Sql("delete from nota_saida_duplicata; update nota_saida set tipo_pagamento=2 where id_nota_saida=1");
    {
        TfrmDetalheNotaSaida t(nullptr, 6, 1);
        dialogs.Clear();
        t.btAdicionarDupClick();
        // The button does nothing at all for this payment type: no refusal is shown and no editor
        // opens.
        EXPECT_TRUE(dialogs.Shown().empty());
        // An invoice authorised opens read-only.
        Sql("update nota_saida set id_situacao=11 where id_nota_saida=1");
    }
    TfrmDetalheNotaSaida t(nullptr, 6, 1);
    EXPECT_FALSE(t.EmEdicao());
    // The list names QWidget* as its type so that buttons of different widget classes can stand in
    // one loop.
    for (QWidget* b : std::initializer_list<QWidget*>{t.btSalvar, t.btAdicionarItem, t.btRemoverItem, t.btAlterarItem,
                                                       t.btAdicionarDoc, t.btAdicionarDup, t.btBuscaCliente})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(EditoresNotaSaida, ALinhaRecusaPesosEDescontoComAcrescimo) {
    const struct {
        const char* caso;
        double bruto, liquido, desconto, despesas;
        const char* csosn;  // typed over the line's 102; null: left alone
        Mensagens mensagens;
        const char* gravado;  // weights, discount, expenses and total in the row afterwards
    } casos[] = {
        {"líquido acima do bruto", 1.5, 2.0, 0, 0, nullptr, {"O peso líquido informado deve ser menor que o peso bruto!"},
         "0.0000 0.0000 0.00 0.00 20.00"},
        {"líquido igual ao bruto", 1.5, 1.5, 0, 0, nullptr, {}, "1.5000 1.5000 0.00 0.00 20.00"},
        {"desconto e acréscimo juntos", 0, 0, 1.00, 0.50, nullptr,
         {"Não é possível informar desconto e acréscimo simultâneamente no item!"}, "0.0000 0.0000 0.00 0.00 20.00"},
        {"só o desconto", 0, 0, 1.00, 0, nullptr, {}, "0.0000 0.0000 1.00 0.00 19.00"},
        {"sem CSOSN", 0, 0, 0, 0, "", {"O campo obrigatório csosn não foi preenchido!"}, "0.0000 0.0000 0.00 0.00 20.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The CSOSN is not put back here because the one case that clears it is refused, and the
        // row keeps its 102.
        Sql("update nota_saida_item set peso_unitario_bruto=0, peso_unitario_liquido=0, valor_desconto=0,"
            " valor_despesas=0, valor_total=20 where id_nota_saida=1");
        TfrmDetalheNotaSaidaItem t(nullptr, 1, 1);
        dialogs.Clear();
        Controle<TMoneyEdit>(t, "edPesoBruto")->SetValue(c.bruto);
        Controle<TMoneyEdit>(t, "edPesoLiquido")->SetValue(c.liquido);
        Controle<TMoneyEdit>(t, "edDesconto")->SetValue(c.desconto);
        Controle<TMoneyEdit>(t, "edDespesas")->SetValue(c.despesas);
        if (c.csosn) Digita(Controle<QLineEdit>(t, "edCSOSN"), c.csosn);
        // The return value has to agree with the messages: true when nothing was said, false when
        // something was.
        EXPECT_EQ(t.btSalvarClick(), c.mensagens.empty());
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        EXPECT_EQ(Texto("select peso_unitario_bruto || ' ' || peso_unitario_liquido || ' ' || valor_desconto || ' ' ||"
                        " valor_despesas || ' ' || valor_total from nota_saida_item where id_nota_saida=1"),
                  c.gravado);
    }
}

// Typing this CFOP on a taxed line replaces its ICMS codes and zeroes base and value on saving.
// The line is first shown to carry tax, 4 x 10.00 x 18 % = 7.20, so that the zeros afterwards
// prove something.
TEST_F(EditoresNotaSaida, OCFOPDeRemessaEmConsignacaoTiraOICMSDaLinha) {
    TfrmDetalheNotaSaidaItem t(nullptr, 1, 1);
    // Four at 10.00 and 18 %: taxed.
    Controle<TMoneyEdit>(t, "edQuantidade")->SetValue(4);
    t.PostaEditores();
    ASSERT_DOUBLE_EQ(t.Campo("valor_icms").AsFloat(), 7.20);
    dialogs.Clear();
    Digita(Controle<QLineEdit>(t, "edCFOP"), "1917");
    // There is no PostaEditores between typing the CFOP and saving, so the save itself has to take
    // the typed code and recalculate with it.
    ASSERT_TRUE(t.btSalvarClick()) << dialogs.LastMessage();
    // CST becomes 40 and CSOSN 400. PIS is left in place: 40.00 x 1.65 % = 0.66.
    EXPECT_EQ(Texto("select cfop || ' ' || cst || ' ' || csosn || ' ' || valor_base_icms || ' ' || valor_icms || ' ' ||"
                    " valor_pis from nota_saida_item where id_nota_saida=1"),
              "1917 40 400 0.00 0.00 0.66");
}

// The type decides which fields are required: the key for NF-e/SAT, the ECF and coupon numbers for
// ECF. The short key is the full one cut to 43 digits, so length is the one thing wrong with it. A
// coupon number of "0" counts as not given.
TEST_F(EditoresNotaSaida, ODocumentoReferenciadoPedeChaveOuCupomCompletos) {
    const std::string chave44 = "35261211222333000181550010000000421305714960";
    const struct {
        const char* caso;
        int tipo;  // 0 NF-e/SAT, 1 ECF
        std::string chave, ecf, cupom;
        Mensagens mensagens;
        std::string gravado;
    } casos[] = {
        {"chave de 43 dígitos", 0, chave44.substr(0, 43), "", "", {"A chave da NFe/SAT é inválida!"}, ""},
        {"chave de 44 dígitos", 0, chave44, "", "", {}, "1 NFE " + chave44},
        {"cupom sem o ECF", 1, "", "", "123", {"Informe o número do ECF!"}, ""},
        {"ECF sem o cupom", 1, "", "1", "0", {"Informe o número do cupom!"}, ""},
        {"ECF e cupom", 1, "", "1", "123", {}, "1 ECF 1 123"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Sql("delete from nota_saida_doc_referenciado");
        TfrmDetalheNotaSaidaDocReferenciado t(nullptr, 1, 0);
        dialogs.Clear();
        t.cbTipoDoc->setCurrentIndex(c.tipo);
        Digita(t.edChaveNFe, c.chave);
        Digita(t.edNumeroECF, c.ecf);
        Digita(t.edNumeroCupomECF, c.cupom);
        EXPECT_EQ(t.btSalvarClick(), c.mensagens.empty());
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        // concat_ws skips nulls but would add a separator for an empty text. "1 ECF 1 123" with
        // single spaces therefore also shows that the unused key is stored as null.
        EXPECT_EQ(Texto("select coalesce(string_agg(concat_ws(' ', item, tipo_doc, chave_nfe, numero_ecf,"
                        " numero_cupom_ecf), '; '), '') from nota_saida_doc_referenciado"),
                  c.gravado);
    }
}

TEST_F(EditoresNotaSaida, OPagamentoComCartaoPedeAutorizacaoECredenciadora) {
    const struct {
        const char* caso;
        int forma;  // index in the list: 0 cash, 1 card, 2 card without the acquirer's CNPJ
        double valor;
        const char* autorizacao;
        Mensagens mensagens;
        const char* gravado;
    } casos[] = {
        {"cartão sem autorização", 1, 100, "", {"Informe a Autorização de Operação!"}, ""},
        {"cartão sem a credenciadora", 2, 100, "123456",
         {"CNPJ Credenciadora Cartão não cadastrado.\nVerifique o cadastro da forma de pagamento!"}, ""},
        {"cartão autorizado", 1, 100, "123456", {}, "1 2 100.00 123456"},
        {"dinheiro esquece a autorização escondida", 0, 100, "999", {}, "1 1 100.00 -"},
        {"valor zero", 0, 0, "", {"Valor inválido!"}, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Starting from an empty table makes the saved payment item 1 in each accepted case.
        Sql("delete from nota_saida_pagamentos");
        TfrmDetalheNotaSaidaPagamentos t(nullptr, 1, 0);
        dialogs.Clear();
        t.cbForma->setCurrentIndex(c.forma);
        // The form is never shown in this test, so isVisible would be false for each field.
        // isVisibleTo tells whether the field would appear if the form were shown.
        EXPECT_EQ(t.edAutorizacao->isVisibleTo(&t), c.forma != 0);
        t.edValor->SetValue(c.valor);
        // For cash this types into a hidden field. The row must come back with '-', which shows
        // that 999 was dropped and not stored with the payment.
        Digita(t.edAutorizacao, c.autorizacao);
        EXPECT_EQ(t.btSalvarClick(), c.mensagens.empty());
        EXPECT_EQ(dialogs.Messages(), c.mensagens);
        EXPECT_EQ(Texto("select coalesce(string_agg(item || ' ' || id_forma || ' ' || valor || ' ' ||"
                        " coalesce(autorizacao, '-'), '; '), '') from nota_saida_pagamentos"),
                  c.gravado);
    }
}

// The proposal is the invoice's total less what is already billed, 100 - 0 here. Zero is refused,
// but a value below the proposal is accepted: 60.00 is stored and the other 40.00 stays open.
TEST_F(EditoresNotaSaida, ADuplicataDigitadaPrecisaDeValor) {
    TfrmDetalheNotaSaidaDuplicata t(nullptr, 1, 0);
    // A new instalment proposes what is left to bill.
    EXPECT_DOUBLE_EQ(t.Campo("valor").AsFloat(), 100.00);
    Digita(t.edNumeroDuplicata, "42-1");
    t.edValor->SetValue(0);
    dialogs.Clear();
    EXPECT_FALSE(t.btSalvarClick());
    EXPECT_EQ(dialogs.Messages(), Mensagens{"Valor inválido"});
    t.edValor->SetValue(60);
    EXPECT_TRUE(t.btSalvarClick()) << dialogs.LastMessage();
    EXPECT_EQ(Duplicatas(), "1 42-1 60.00 -");
}

// The blocks build on one another through the database: the first writes nothing, the second
// stores three instalments, and the third and fourth open the generator with instalments already
// there. Their order cannot be changed without changing the expected values.
TEST_F(EditoresNotaSaida, OGeradorDeParcelasConfirmaOuRecusa) {
    // Opens the generator on invoice 1 with bill number 42 and a total of 100, picks the first
    // payment condition and generates its instalments. The form is shown because the tests read
    // isVisible to learn whether confirming closed it. It is held by pointer since a QWidget
    // cannot be copied.
    auto gerador = [&] {
        auto t = std::make_unique<TfrmDetalheNotaSaidaGeraParcelas>(nullptr, 1, "42", 100.00);
        t->show();
        t->cbCondicao->setCurrentIndex(0);
        t->btGerarParcelasClick();
        return t;
    };
    // 100 / 3 is rounded to 33.33, and the last instalment takes the remaining cent: 33.33 + 33.33
    // + 33.34 = 100.
    const std::string tres = "1 42-1 33.33 15; 2 42-2 33.33 15; 3 42-3 33.34 15";
    {
        // Nothing generated yet: the whole amount is still to bill, nothing is written.
        TfrmDetalheNotaSaidaGeraParcelas t(nullptr, 1, "42", 100.00);
        // Nothing is generated in this block, so the balance stays at the full amount and
        // confirming stops at the sum check without asking the question.
        t.show();
        EXPECT_EQ(t.lbSaldo->text().toStdString(), "Saldo Restante: 100,00");
        dialogs.Clear();
        t.btConfirmarClick();
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_NE(dialogs.LastMessage().find("O somatório das parcelas difere"), std::string::npos);
        EXPECT_TRUE(t.isVisible());
    }
    {
        // The operator says No: nothing is written and the form stays open.
        auto t = gerador();
        // The three generated values add up to 100, so the balance is zero and confirming may go
        // on to its question.
        EXPECT_EQ(t->lbSaldo->text().toStdString(), "Saldo Restante: 0,00");
        dialogs.Clear();
        dialogs.Answer(DialogResult::No);
        t->btConfirmarClick();
        EXPECT_EQ(dialogs.Messages(), Mensagens{"Você deseja lançar as duplicatas geradas ?"});
        EXPECT_TRUE(t->isVisible());
        EXPECT_EQ(Duplicatas(), "");
        // A cent typed away from the total refuses the confirmation.
        t->grParcelas->item(2, 2)->setText("33,35");
        // 33.33 + 33.33 + 33.35 = 100.01, so the balance goes negative. A sum above the total is
        // refused just as one below it.
        EXPECT_DOUBLE_EQ(t->vrRestante, -0.01);
        dialogs.Clear();
        t->btConfirmarClick();
        ASSERT_EQ(dialogs.Messages().size(), 1u);
        EXPECT_NE(dialogs.LastMessage().find("O somatório das parcelas difere do valor total a faturar, verifique o "
                                             "saldo restante e acerte manualmente!"),
                  std::string::npos);
        // Put back, and Yes: the three instalments.
        t->grParcelas->item(2, 2)->setText("33,34");
        dialogs.Clear();
        dialogs.Answer(DialogResult::Yes);
        t->btConfirmarClick();
        EXPECT_EQ(Duplicatas(), tres);
        EXPECT_FALSE(t->isVisible());
    }
    {
        // With instalments already there, refusing to delete them keeps them and inserts nothing.
        Sql("update nota_saida_duplicata set valor=10 where id_nota_saida=1 and item=1");
        // What is stored is 10 + 33.33 + 33.34 = 76.67, and the generator plans for the remaining
        // 100 - 76.67 = 23.33. The comparison allows a tiny difference because the value is a
        // floating-point subtraction.
        auto t = gerador();
        EXPECT_NEAR(t->vlrAFaturar, 23.33, 1e-9);
        dialogs.Clear();
        // The answers are used in the order queued: Yes to launching the new instalments, No to
        // deleting the old ones. The third box is the notice that nothing can be added.
        dialogs.Answer(DialogResult::Yes);
        dialogs.Answer(DialogResult::No);
        t->btConfirmarClick();
        const Mensagens m = dialogs.Messages();
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(m[1], "Existem duplicatas já lançadas para esta NF-e! Você deseja Excluí-las ?");
        EXPECT_NE(m[2].find("Não é possível incluir novas parcelas sem apagar as parcelas já lançadas!"),
                  std::string::npos);
        // Refusing the deletion closes the form, unlike a No to the first question, which leaves
        // it open.
        EXPECT_FALSE(t->isVisible());
        EXPECT_EQ(Duplicatas(), "1 42-1 10.00 15; 2 42-2 33.33 15; 3 42-3 33.34 15");
    }
    {
        // Deleting them: the new plan replaces the old one.
        Sql("delete from nota_saida_duplicata where item > 1");
        // The instalment of 10.00 still stored when the form opens is taken off the total, so
        // 90.00 is split into three of 30.00.
        auto t = gerador();
        dialogs.Clear();
        dialogs.Answer(DialogResult::Yes);
        dialogs.Answer(DialogResult::Yes);
        t->btConfirmarClick();
        // The items start again at 1 and the old 10.00 is gone, so the new rows took its place and
        // were not added after it.
        EXPECT_EQ(Duplicatas(), "1 42-1 30.00 15; 2 42-2 30.00 15; 3 42-3 30.00 15");
    }
}

}  // namespace
}  // namespace vantre::test
