// A closed sale imported into a new outgoing invoice, on the real database: the lines its NFC-e
// would carry, the instalments of its closing and receivables, the invoice total brought to the
// sale's to the cent, a sale imported once, a sale without customer refused, and a failed import
// leaving nothing behind.

#include <gtest/gtest.h>

#include <string>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "invoices/EnvioNotaSaida.h"
#include "invoices/ImportarVenda.h"
#include "BancoTeste.h"
#include "shell/db/uProjeto.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

class ImportarVenda : public BancoTeste {
protected:
    static constexpr int kEmp = 91;
    void SetUp() override {
        BancoTeste::SetUp();
        salvo_ = ProjetoAtual();
        ProjetoAtual().iEmp = kEmp;
        ProjetoAtual().iUsuario = 91;
        ProgramFolder::Set(pasta.Path());
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        Clock::SetFixed(EncodeDateTime(2026, 12, 16, 14, 30, 0));
        Limpa();
        Sql("insert into empresas (emp_001, emp_002, crt_codigo, numero_nfe, serie_nfe) values"
            " (91, 'EMPRESA NOTAS', 3, 41, 1) on conflict (emp_001) do update set numero_nfe=41, crt_codigo=3;"
            "insert into usuarios (usu_001, usu_002, usu_003) values (91, 'FATURISTA', 'i1faturista')"
            " on conflict do nothing;"
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 91, 'UNIDADE', 'UN');"
            "insert into materiais (mat_001, emp_001, mat_003, mat_008, uni_001, ncm, cst_consumidor, cso_codigo,"
            " cfop_consumidor, pis_codigo_saida, cof_codigo_saida, pis, cofins, icms) values"
            " (1, 91, 'X-BURGUER', 20, 1, '21069090', 0, 102, '5102', 1, 1, 1.65, 7.6, 18),"
            " (2, 91, 'REFRIGERANTE', 6, 1, '22021000', 0, 102, '', 1, 1, 1.65, 7.6, 18);"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 91, 'DINHEIRO', 1),"
            " (2, 91, 'CREDIARIO', 5), (3, 91, 'BOLETO', 15);"
            "insert into clientes (cli_001, emp_001, cli_002, tipo_cliente, situacao_ie, cli_004, cep_004, cli_008,"
            " cep_002, cep_003, cidade_desc, uf) values"
            " (1, 91, 'CLIENTE FINAL', 'S', 'N', '12345678909', 'Rua A', '1', '01310-100', 'Centro', 'São Paulo', 'SP'),"
            " (2, 91, 'EMPRESA CONTRIBUINTE', '', 'C', null, null, null, null, null, null, null),"
            " (3, 91, 'EMPRESA ISENTA', '', 'I', null, null, null, null, null, null, null)");
    }
    void TearDown() override {
        Limpa();
        Sql("delete from empresas where emp_001=91; delete from usuarios where usu_001=91");
        Clock::Reset();
        ProjetoAtual() = salvo_;
        BancoTeste::TearDown();
    }
    void Limpa() {
        Sql("delete from nota_saida_duplicata where id_empresa=91; delete from nota_saida_item where id_empresa=91;"
            "delete from nota_saida_pagamentos where id_empresa=91;"
            "delete from nota_saida_doc_referenciado where id_empresa=91; delete from nota_saida where id_empresa=91;"
            "delete from creceber where id_empresa=91; delete from encerravendaitem where emp_001=91;"
            "delete from encerravenda where emp_001=91; delete from vendaitem where emp_001=91;"
            "delete from venda where emp_001=91; delete from formapgto where emp_001=91;"
            "delete from materiais where emp_001=91; delete from unidades where emp_001=91;"
            "delete from clientes where emp_001=91");
    }
    // A closed counter sale of the lines (product, quantity, unit price, line discount, status),
    // total `total`, for the customer.
    struct Linha {
        int material;
        double quantidade, unitario, desconto = 0;
        int situacao = 4;
    };
    int Venda(int id, int cliente, std::initializer_list<Linha> linhas, double total) {
        Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001, ven_009) values (" + std::to_string(id) +
            ", 91, 'B', 1, " + std::to_string(cliente) + ", " + std::to_string(total) + ")");
        int item = 0;
        for (const Linha& l : linhas) {
            ++item;
            Sql("insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001)"
                " values (" + std::to_string(id) + ", 91, " + std::to_string(item) + ", " + std::to_string(l.material) +
                ", " + std::to_string(l.quantidade) + ", " + std::to_string(l.unitario) + ", " +
                std::to_string(l.quantidade * l.unitario - l.desconto) + ", " + std::to_string(l.desconto) + ", " +
                std::to_string(l.situacao) + ")");
        }
        return id;
    }
    void Encerramento(int venda, std::initializer_list<std::pair<int, double>> pagamentos) {
        Sql("insert into encerravenda (enc_001, emp_001, ven_001) values (" + std::to_string(venda) + ", 91, " +
            std::to_string(venda) + ")");
        int item = 0;
        for (auto [forma, valor] : pagamentos)
            Sql("insert into encerravendaitem (enc_001, emp_001, ite_001, ite_003, id_formapgto) values (" +
                std::to_string(venda) + ", 91, " + std::to_string(++item) + ", " + std::to_string(valor) + ", " +
                std::to_string(forma) + ")");
    }
    void Receber(int venda, const std::string& vencimento, double valor) {
        Sql("insert into creceber (id_empresa, id_venda, data_vencimento, valor) values (91, " + std::to_string(venda) +
            ", '" + vencimento + "', " + std::to_string(valor) + ")");
    }
    std::string Nota(int id, const std::string& coluna) {
        return Texto("select " + coluna + "::text from nota_saida where id_nota_saida=" + std::to_string(id));
    }
    std::string Duplicatas(int id) {
        return Texto("select string_agg(item || ' ' || numero_duplicata || ' ' || valor || ' ' || tipo_pagamento || ' ' ||"
                     " to_char(data_vencimento, 'DD/MM/YYYY'), '; ' order by item) from nota_saida_duplicata"
                     " where id_nota_saida=" + std::to_string(id));
    }

    TempFolder pasta;
    ScriptedDialogs dialogs;
    Projeto salvo_;
};

TEST_F(ImportarVenda, OConsumidorFinalVemDoClienteOuDaSuaInscricao) {
    const struct {
        int cliente;
        const char* esperado;
    } casos[] = {{1, "S"}, {2, "N"}, {3, "S"}};
    int venda = 10;
    for (const auto& c : casos) {
        const int v = Venda(++venda, c.cliente, {{1, 1, 20.00}}, 20.00);
        const int id = ImportaVendaNota(v, 0);
        ASSERT_GT(id, 0);
        EXPECT_EQ(Nota(id, "tipo_consumidor"), c.esperado) << "cliente " << c.cliente;
        EXPECT_EQ(Nota(id, "id_usuario"), "91");
        EXPECT_EQ(Nota(id, "id_venda"), std::to_string(v));
    }
}

TEST_F(ImportarVenda, AsLinhasSaoAsDaNFCeComOsCodigosDoProdutoEOCFOPPadrao) {
    const int venda = Venda(20, 1, {{1, 2, 20.00}, {2, 1, 6.00, 0, 2}, {2, 3, 6.00}}, 58.00);
    const int id = ImportaVendaNota(venda, 0);
    ASSERT_GT(id, 0);
    // The cancelled line is not invoiced; the product without a CFOP takes the invoice's ("5102"
    // without the setting); the number follows the company's last.
    EXPECT_EQ(Texto("select string_agg(item || ' ' || id_material || ' ' || quantidade::numeric(15,2) || ' ' ||"
                    " valor_unitario::numeric(15,2) || ' ' || cfop || ' ' || ncm || ' ' || unidade, '; ' order by item)"
                    " from nota_saida_item where id_nota_saida=" + std::to_string(id)),
              "1 1 2.00 20.00 5102 21069090 UN; 2 2 3.00 6.00 5102 22021000 UN");
    EXPECT_EQ(Nota(id, "cfop"), "5102");
    EXPECT_EQ(Nota(id, "numero"), "42");
    EXPECT_EQ(Nota(id, "numero_fatura"), "42");
    EXPECT_EQ(Nota(id, "valor_total"), "58.00");
    EXPECT_EQ(Texto("select numero_nfe::text from empresas where emp_001=91"), "42");

    GravaTextoXML("EDNFECFOPSAIDAPADRAO", "5405", ArquivoConfiguracao());
    const int outra = ImportaVendaNota(Venda(21, 1, {{2, 1, 6.00}}, 6.00), 0);
    EXPECT_EQ(Nota(outra, "cfop"), "5405");
    EXPECT_EQ(Texto("select cfop from nota_saida_item where id_nota_saida=" + std::to_string(outra)), "5405");
    EXPECT_EQ(Nota(outra, "numero"), "43");
}

TEST_F(ImportarVenda, AsDuplicatasVemDosPagamentosEDosRecebiveis) {
    int venda = Venda(30, 1, {{1, 2, 35.00}}, 70.00);
    // Placed out of due-date order: the instalments follow the due dates.
    Encerramento(venda, {{1, 30.00}, {2, 70.00}});
    Receber(venda, "2027-02-15 00:00", 35.00);
    Receber(venda, "2027-01-15 00:00", 35.00);
    int id = ImportaVendaNota(venda, 0);
    EXPECT_EQ(Duplicatas(id), "1 001 30.00 01 16/12/2026; 2 002 35.00 05 15/01/2027;"
                              " 3 003 35.00 05 15/02/2027");

    venda = Venda(31, 1, {{1, 2, 35.00}}, 70.00);
    Encerramento(venda, {{3, 70.00}});
    Receber(venda, "2027-01-15 00:00", 35.00);
    Receber(venda, "2027-02-15 00:00", 34.99);
    id = ImportaVendaNota(venda, 0);
    EXPECT_EQ(Duplicatas(id), "1 002 35.01 05 15/01/2027; 2 003 34.99 05 15/02/2027");

    // Without a closing: no instalments.
    id = ImportaVendaNota(Venda(32, 1, {{1, 1, 20.00}}, 20.00), 0);
    EXPECT_EQ(Duplicatas(id), "");
}

TEST_F(ImportarVenda, OTotalDaNotaEOTotalDaVendaAteOCentavo) {
    const struct {
        const char* caso;
        int venda;
        std::initializer_list<Linha> linhas;
        double total;
        const char* descontos;  // per line: discount/expenses
    } casos[] = {
        // A sale discount of 10.00 over three lines of 33.33: 3.33 each and the cent left to the
        // largest (the first of equals).
        {"desconto da venda", 40, {{1, 1, 33.33}, {1, 1, 33.33}, {1, 1, 33.33}}, 89.99, "3.34/0.00 3.33/0.00 3.33/0.00"},
        {"desconto da venda de 10.00 sobre 100.00", 41, {{1, 1, 60.00}, {2, 1, 40.00}}, 90.00,
         "6.00/0.00 4.00/0.00"},
        // A surcharge of the sale: the lines' expenses.
        {"acréscimo", 42, {{1, 1, 20.00}, {2, 1, 10.00}}, 31.00, "0.00/0.67 0.00/0.33"},
        // The lines' own discount stays, the sale's share (by net value) is added to it.
        {"desconto do item e da venda", 43, {{1, 1, 50.00, 5.00}, {2, 1, 50.00}}, 85.00, "9.74/0.00 5.26/0.00"},
        {"sem diferença", 44, {{1, 2, 10.00, 1.00}}, 19.00, "1.00/0.00"},
        // A discount of almost all: the cents the rounding left go to the lines that can still take
        // them, none discounted beyond its value.
        {"desconto quase total", 45, {{1, 1, 0.99}, {2, 1, 0.99}, {1, 1, 1.00}, {2, 1, 0.99}, {1, 1, 0.99}}, 0.03,
         "0.99/0.00 0.98/0.00 1.00/0.00 0.98/0.00 0.98/0.00"},
    };
    for (const auto& c : casos) {
        const int id = ImportaVendaNota(Venda(c.venda, 1, c.linhas, c.total), 0);
        ASSERT_GT(id, 0) << c.caso;
        EXPECT_DOUBLE_EQ(std::stod(Nota(id, "valor_total")), c.total) << c.caso;
        EXPECT_EQ(Texto("select string_agg(valor_desconto || '/' || valor_despesas, ' ' order by item)"
                        " from nota_saida_item where id_nota_saida=" + std::to_string(id)),
                  c.descontos)
            << c.caso;
        EXPECT_EQ(Texto("select (sum(valor_total) = " + std::to_string(c.total) + ")::text from nota_saida_item"
                        " where id_nota_saida=" + std::to_string(id)),
                  "true")
            << c.caso;
    }
}

TEST_F(ImportarVenda, UmaVendaEImportadaUmaVezEUmaFalhaNaoDeixaNada) {
    EXPECT_EQ(ImportaVendaNota(0, 0), 0);
    EXPECT_EQ(ImportaVendaNota(Venda(50, 1, {{1, 1, 20.00, 0, 2}}, 0), 0), 0);  // no line to invoice
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=91"), 0);

    const int venda = Venda(51, 1, {{1, 1, 20.00}}, 20.00);
    // A payment form whose fiscal code does not fit an instalment's kind: the import fails after the
    // header and the lines were written, and nothing stays; the sale can be imported afterwards.
    Sql("insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (9, 91, 'ESTRANHA', 123)");
    Encerramento(venda, {{9, 20.00}});
    EXPECT_ANY_THROW(ImportaVendaNota(venda, 0));
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=91"), 0);
    EXPECT_EQ(Inteiro("select count(*) from nota_saida_item where id_empresa=91"), 0);
    EXPECT_EQ(Texto("select numero_nfe::text from empresas where emp_001=91"), "41");
    Sql("update formapgto set sfi_codigo=1 where emp_001=91 and for_001=9");

    const int id = ImportaVendaNota(venda, 0);
    EXPECT_EQ(Nota(id, "numero"), "42");
    dialogs.Clear();
    EXPECT_THROW(ImportaVendaNota(venda, 0), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Já foi gerada a nota 42 para a Venda selecionado!");
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=91"), 1);
}

TEST_F(ImportarVenda, UmaVendaSemClienteERecusadaSemGravarNada) {
    for (const char* cliente : {"null", "0"}) {
        SCOPED_TRACE(cliente);
        const int venda = Venda(cliente[0] == 'n' ? 60 : 61, 1, {{1, 1, 20.00}}, 20.00);
        Sql(std::string("update venda set cli_001=") + cliente + " where emp_001=91 and ven_001=" + std::to_string(venda));
        dialogs.Clear();
        EXPECT_THROW(ImportaVendaNota(venda, 0), EAbort);
        EXPECT_EQ(dialogs.LastMessage(), Format("A venda %d não tem cliente: informe o cliente da venda para emitir a"
                                                " NF-e.", {venda}));
        EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=91"), 0);
        EXPECT_EQ(Texto("select numero_nfe::text from empresas where emp_001=91"), "41");
    }
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

// The closing's NF-e road: the sale's invoice made once, whatever an earlier, cut-off run left.
TEST_F(ImportarVenda, AEmissaoDaVendaReaproveitaASuaNota) {
    EmissorNFeNotas emissor;
    const std::string chave = "35261211222333000181550010000000421000000427";
    // Authorised by an earlier run that was cut before the sale was marked: done, nothing sent.
    int venda = Venda(60, 1, {{1, 1, 20.00}}, 20.00);
    int id = ImportaVendaNota(venda, 0);
    Sql("update nota_saida set id_situacao=11, chave_autorizacao='" + chave + "' where id_nota_saida=" +
        std::to_string(id));
    EXPECT_TRUE(emissor.EmitirNFe(venda, 91));
    EXPECT_EQ(Texto("select ven_038 || ' ' || tipofiscal from venda where emp_001=91 and ven_001=60"), chave + " NFE");
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=91 and id_venda=60"), 1);

    // Typed or refused before (0): sent again, the same invoice; a failed send reaches the closing
    // as "Error: " and the invoice stays for the next try.
    venda = Venda(61, 1, {{1, 1, 20.00}}, 20.00);
    try {
        emissor.EmitirNFe(venda, 91);
        ADD_FAILURE() << "the send cannot succeed without the generator";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error: ", 0), 0u) << e.what();
    }
    id = Inteiro("select id_nota_saida from nota_saida where id_empresa=91 and id_venda=61");
    EXPECT_GT(id, 0);
    EXPECT_ANY_THROW(emissor.EmitirNFe(venda, 91));
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=91 and id_venda=61"), 1);
    EXPECT_EQ(Texto("select coalesce(ven_038, '') from venda where emp_001=91 and ven_001=61"), "");

    // Cancelled: not this sale's document any more.
    Sql("update nota_saida set id_situacao=2 where id_nota_saida=" + std::to_string(id));
    dialogs.Clear();
    EXPECT_THROW(emissor.EmitirNFe(venda, 91), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Já foi gerada a nota 43 para a Venda selecionado!");
}

}  // namespace
}  // namespace vantre::test
