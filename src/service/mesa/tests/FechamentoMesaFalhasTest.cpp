// The table closing with a card line through the manager and a fiscal document: a refused card, or
// a document refused or failing after the card was approved, leaves every table as it was but the
// approval undone at the manager ("D"); an authorised document keeps the number it wrote on the
// sale; the card line carries the approval's authorisation and brand. Without a manager a card
// line is refused when it is added.

#include <gtest/gtest.h>

#include "FechamentoMesaTeste.h"
#include "sales/tests/EncerraVendaTeste.h"
#include "service/mesa/uControleMesaFechamento.h"

namespace vantre::test {
namespace {

class FechamentoMesaFalhas : public FechamentoMesaTeste {
protected:
    void TearDown() override {
        DefinePagamentoCartao(nullptr);
        DefineEmissaoFiscal(nullptr);
        FechamentoMesaTeste::TearDown();
    }
    std::string Estado(int venda) {
        const std::string v = std::to_string(venda);
        return Texto("select concat_ws('|', (select count(*) from encerravenda), (select count(*) from encerravendaitem),"
                     " (select count(*) from caixaitem), (select count(*) from movimentoestoque),"
                     " (select count(*) from creceber), (select count(*) from vendaitem where ite_012 = 'S'),"
                     " (select sit_001 || ' ' || ven_009 || ' ' || coalesce(numero_cupom::text, '-') || ' ' ||"
                     " coalesce(tipofiscal, '-') from venda where ven_001 = " + v + "))");
    }
};

TEST_F(FechamentoMesaFalhas, AFailedCardOrDocumentLeavesTheTablesAsTheyWereButTheApprovalUndone) {
    enum Fim { Aberta, Fechada };
    struct Caso {
        const char* nome;
        CartaoRoteiro::Resposta cartao;
        EmissaoRoteiro::Resposta documento;
        Fim fim;
        const char* transacoes;
    };
    const Caso casos[] = {
        {"cartão recusado", CartaoRoteiro::Recusa, EmissaoRoteiro::Autoriza, Aberta, ""},
        {"cartão aprovado, documento recusado", CartaoRoteiro::Aprova, EmissaoRoteiro::Recusa, Aberta, "2:D"},
        {"cartão aprovado, falha na emissão", CartaoRoteiro::Aprova, EmissaoRoteiro::Lanca, Aberta, "2:D"},
        {"cartão e documento aprovados", CartaoRoteiro::Aprova, EmissaoRoteiro::Autoriza, Fechada, "2:C"},
    };
    // The card form asks for a CF-e; the fiscal menu is hidden, so the lines choose it.
    Sql("update formapgto set emite_fiscal = true, tipo_fiscal = 1 where for_001 = " + std::to_string(kCartaoTef));
    int mesa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CartaoRoteiro cartao{pasta.File(std::string("cartao") + std::to_string(mesa) + ".txt")};
        cartao.roteiro = {c.cartao};
        EmissaoRoteiro emissao{pasta.File(std::string("fiscal") + std::to_string(mesa) + ".txt")};
        emissao.resposta = c.documento;
        // The CF-e writes its own number on the sale: it stays.
        emissao.durante = [] { ExecutaSQL("update venda set numero_cupom = 777 where sit_001 <> 1"); };
        DefinePagamentoCartao(&cartao);
        DefineEmissaoFiscal(&emissao);
        Sql("delete from venda_transacao_tef");
        const int venda = Conta("M", ++mesa, 8, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});
        const std::string antes = Estado(venda);
        TelaMesaTeste tela;
        ASSERT_TRUE(tela.Abre(venda));
        tela.Paga(kDinheiro, 20.00);
        tela.Paga(kCartaoTef, 26.00, "Crédito TEF", false);
        const bool fechou = TEncerraVendaMesa(tela).Executa();
        EXPECT_EQ(fechou, c.fim == Fechada) << dialogs.LastMessage();
        EXPECT_EQ(Texto("select coalesce(string_agg(slot || ':' || situacao, ' '), '') from venda_transacao_tef"),
                  c.transacoes);
        if (c.fim == Aberta) {
            // A refused document wrote its number before failing: the stand-in's doing, not the closing's.
            Sql("update venda set numero_cupom = null where ven_001 = " + std::to_string(venda));
            EXPECT_EQ(Estado(venda), antes);
            EXPECT_EQ(cartao.Desfeitas(), c.cartao == CartaoRoteiro::Aprova ? 1 : 0);
        } else {
            EXPECT_EQ(Estado(venda), "1|2|2|2|0|2|1 46.00 777 SAT");
            EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || ite_003 || ':' || coalesce(autorizacao, '-') || ':' ||"
                            " coalesce(codbandeira, '-') || ':' || coalesce(descbandeira, '-'), ' ' order by ite_001)"
                            " from encerravendaitem"),
                      "1:20.00::-:- 2:26.00:AUT1:1:VISA");
            EXPECT_EQ(Texto("select string_agg(coalesce(observacao, '') , ',' order by item) from caixaitem"), ",AUT1");
            // Credit card: payment code "03", operation 10.
            const auto protocolo = cartao.Protocolo();
            EXPECT_NE(std::find(protocolo.begin(), protocolo.end(), "ADD 03 10"), protocolo.end());
        }
    }
}

TEST_F(FechamentoMesaFalhas, WithoutAManagerACardLineIsRefusedWhenAdded) {
    const int venda = Conta("M", 1, 8, {{kXBurguer, 1, 20.00}});
    TfrmControleMesaFechamento tela(nullptr, venda, false);
    tela.AdicionaFormaMenu(kCartaoTef, "Crédito ", "TEF");
    EXPECT_EQ(dialogs.LastMessage(), "Pagamento com cartão (TEF) não disponível nesta estação!");
    EXPECT_TRUE(tela.Dados().pagamentos.empty());
    // A card machine line of an integrated form needs its authorisation.
    tela.AdicionaFormaMenu(kCartaoPos, "Crédito ", "POS");
    EXPECT_EQ(dialogs.LastMessage(), "Informe a Autorização de Operação!");
    EXPECT_TRUE(tela.Dados().pagamentos.empty());
}

}  // namespace
}  // namespace vantre::test

namespace vantre::test {
namespace {

TEST_F(FechamentoMesaFalhas, ACreditSaleIsCheckedThenRefusedUntilTheInstalmentsDialogExists) {
    Sql("update formapgto set juros = 10 where for_001 = " + std::to_string(kFiado));
    struct Caso {
        const char* nome;
        int cliente;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"sem cliente: a escolha não dá nenhum", 1, ""},
        {"cliente bloqueado", 3, "Não foi possível fazer a venda, cadastro do cliente está Bloqueado!"},
        {"cliente em dia: o crediário não está disponível", 2,
         "Controle de fiado / crediário não disponível nesta estação!"},
    };
    int mesa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dialogs.Clear();
        const int venda = Conta("M", ++mesa, 8, {{kXBurguer, 2, 20.00}});
        Sql("update venda set cli_001 = " + std::to_string(c.cliente) + " where ven_001 = " + std::to_string(venda));
        const std::string antes = Estado(venda);
        TelaMesaTeste tela;
        ASSERT_TRUE(tela.Abre(venda));
        tela.Paga(kDinheiro, 10.00);
        tela.Paga(kFiado, 30.00, "Fiado", false, true);
        EXPECT_FALSE(TEncerraVendaMesa(tela).Executa());
        EXPECT_EQ(dialogs.Shown().empty() ? std::string() : dialogs.LastMessage(), c.mensagem);
        EXPECT_EQ(Estado(venda), antes);
        // The interest the closing added is taken back out of the line.
        EXPECT_DOUBLE_EQ(tela.d.pagamentos[1].valor, 30.00);
    }
}

}  // namespace
}  // namespace vantre::test
