// The NF-e a closing asks for, against the loopback authority: the sale imported, sent and
// authorised, its key on the sale; asked again (a closing retried after a cut) the same invoice is
// taken, nothing is sent twice and the stock is not moved by the invoice.

#include <gtest/gtest.h>

#include <string>

#include "NFeBancoTeste.h"
#include "invoices/EnvioNotaSaida.h"
#include "invoices/ImportarVenda.h"
#include "shell/db/uProjeto.h"
#include "support/ScriptedDialogs.h"

namespace vantre::test {
namespace {

class EmissaoNFeVenda : public NFeBancoTeste {
protected:
    void SetUp() override {
        NFeBancoTeste::SetUp();
        salvo_ = ProjetoAtual();
        ProjetoAtual().iEmp = 1;
        ProjetoAtual().iUsuario = 1;
        Sql("delete from creceber where id_empresa=1; delete from encerravendaitem where emp_001=1;"
            " delete from encerravenda where emp_001=1; delete from vendaitem where emp_001=1;"
            " delete from venda where emp_001=1;"
            "update materiais set cst_consumidor=0, cso_codigo=102, cfop_consumidor='5102', pis_codigo_saida=1,"
            " cof_codigo_saida=1, pis=1.65, cofins=7.6, icms=18 where emp_001=1 and mat_001 in (1, 2);"
            "insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001, ven_009) values (70, 1, 'B', 1, 1, 45.00);"
            "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001) values"
            " (70, 1, 1, 1, 2, 15.00, 30.00, 4), (70, 1, 2, 2, 1, 20.00, 20.00, 4);"
            // Closed with 45.00 in cash.
            "delete from formapgto where emp_001=1;"
            "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 1, 'DINHEIRO', 1);"
            "insert into encerravenda (enc_001, emp_001, ven_001) values (70, 1, 70);"
            "insert into encerravendaitem (enc_001, emp_001, ite_001, ite_003, id_formapgto) values (70, 1, 1, 45.00, 1)");
    }
    void TearDown() override {
        Sql("delete from encerravendaitem where emp_001=1; delete from encerravenda where emp_001=1;"
            " delete from vendaitem where emp_001=1; delete from venda where emp_001=1;"
            " delete from formapgto where emp_001=1");
        ProjetoAtual() = salvo_;
        NFeBancoTeste::TearDown();
    }
    ScriptedDialogs dialogs;
    Projeto salvo_;
};

TEST_F(EmissaoNFeVenda, AVendaTemASuaNFeAutorizadaUmaVez) {
    EmissorNFeNotas emissor;
    EXPECT_TRUE(emissor.Disponivel());
    ASSERT_TRUE(emissor.EmitirNFe(70, 1)) << dialogs.LastMessage();
    const int id = Inteiro("select id_nota_saida from nota_saida where id_empresa=1 and id_venda=70");
    EXPECT_EQ(Inteiro("select id_situacao from nota_saida where id_nota_saida=" + std::to_string(id)), 11);
    EXPECT_EQ(Texto("select valor_total::text from nota_saida where id_nota_saida=" + std::to_string(id)), "45.00");
    const std::string chave = Texto("select chave_autorizacao from nota_saida where id_nota_saida=" + std::to_string(id));
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(Texto("select ven_038 || ' ' || tipofiscal from venda where emp_001=1 and ven_001=70"), chave + " NFE");
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);

    // A closing retried: the same invoice, nothing sent again.
    Sql("update venda set ven_038=null where emp_001=1 and ven_001=70");
    EXPECT_TRUE(emissor.EmitirNFe(70, 1));
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_EQ(Inteiro("select count(*) from nota_saida where id_empresa=1 and id_venda=70"), 1);
    EXPECT_EQ(Texto("select ven_038 from venda where emp_001=1 and ven_001=70"), chave);
    // The closing moves the sale's stock; the invoice does not (the workstation's default).
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_empresa=1"), 0);
}

TEST_F(EmissaoNFeVenda, UmaNFeNaoAutorizadaEDitaAoCaixa) {
    // Denied by the authority: nothing authorised, the closing told why.
    amb->sefaz.StatusDasNotas({110});
    EmissorNFeNotas emissor;
    dialogs.Clear();
    EXPECT_FALSE(emissor.EmitirNFe(70, 1));
    EXPECT_EQ(dialogs.Messages().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage().rfind("A NF-e 1 desta venda não foi autorizada pela SEFAZ.", 0), 0u)
        << dialogs.LastMessage();
    EXPECT_EQ(Texto("select coalesce(ven_038, '-') from venda where emp_001=1 and ven_001=70"), "-");
}

}  // namespace
}  // namespace vantre::test
