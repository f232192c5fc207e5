// Delivery orders across workstations, each in a process of its own: new orders opened at once get
// distinct ids and the shift's numbers one after the other; two finishings of one order close it
// once; a finishing cut off at any step (as a crash would end it) leaves the order open or closed
// whole, and the next finishing ends with one closing, its cash movement and its stock exits.

#include <gtest/gtest.h>

#include <set>

#include "PedidoDeliveryTeste.h"
#include "sales/tests/EncerraVendaTeste.h"
#include "service/delivery/uControleDeliveryDetalheVenda.h"
#include "service/delivery/uControleDeliveryFinaliza.h"

namespace vantre::test {
namespace {

class DeliveryEstacoes : public PedidoDeliveryTeste {
protected:
    void TearDown() override {
        TEncerraVenda::PontoTeste = nullptr;
        PedidoDeliveryTeste::TearDown();
    }
    std::vector<std::string> Estacoes(int n, const std::function<std::string(int)>& estacao) {
        return Barreira::Executa(conexao, pasta.Path(), n, estacao);
    }
    std::string Finaliza(int venda) {
        TfrmControleDeliveryFinaliza fin(nullptr, venda);
        fin.DefineEntregador(kEntregador);
        dialogs.Answer(DialogResult::Yes);
        return fin.btConfirmaClick() ? std::string("fechou") : "recusou: " + dialogs.LastMessage();
    }
    // Closings, payment lines, cash movements, stock exits, and the order.
    std::string Fechamentos(int venda) {
        const std::string v = std::to_string(venda);
        return Texto("select concat_ws('|', (select count(*) from encerravenda where ven_001 = " + v + "),"
                     " (select count(*) from encerravendaitem i join encerravenda e on e.enc_001 = i.enc_001 and"
                     " e.emp_001 = i.emp_001 where e.ven_001 = " + v + "),"
                     " (select count(*) from caixaitem where id_venda = " + v + "),"
                     " (select count(*) from movimentoestoque where id_venda = " + v + "),"
                     " (select sit_001 || ' ' || ven_009 || ' ' || (data_entrega is not null) || ' ' ||"
                     " coalesce(id_entregador, 0) from venda where ven_001 = " + v + "))");
    }
};

TEST_F(DeliveryEstacoes, NewOrdersOpenedAtOnceGetDistinctIdsAndTheShiftsNumbers) {
    GravaLogicoXML("CKNUMEROVENDAPORCAIXADELIVERY", true, ArquivoConfiguracao());
    const auto saidas = Estacoes(4, [](int) {
        std::string ids;
        for (int i = 0; i < 5; ++i) {
            TfrmControleDeliveryDetalheVenda t(nullptr, 0, 2, "D", false);
            ids += std::to_string(t.pedido.ven_001) + " ";
        }
        return ids;
    });
    ASSERT_EQ(saidas.size(), 4u);
    EXPECT_EQ(Texto("select count(*) || ' ' || count(distinct ven_001) || ' ' || count(distinct ven_029) || ' ' ||"
                    " min(ven_029) || ' ' || max(ven_029) from venda where ven_024 = 'D' and sit_001 = 0"),
              "20 20 20 1 20");
}

TEST_F(DeliveryEstacoes, TwoFinishingsOfOneOrderCloseItOnce) {
    const int v = Pedido(2, 6, 8.00, {{kXBurguer, 2, 20.00}});
    Anuncia(v, kDinheiro, 50.00);
    const auto saidas = Estacoes(2, [this, v](int) { return Finaliza(v); });
    std::multiset<std::string> resultado(saidas.begin(), saidas.end());
    EXPECT_EQ(resultado.count("fechou"), 1u) << saidas[0] << " / " << saidas[1];
    EXPECT_EQ(Fechamentos(v), "1|1|1|1|1 48.00 true 5");
}

TEST_F(DeliveryEstacoes, AFinishingCutOffAtAnyStepEndsWithOneClosing) {
    struct Caso {
        int ponto;
        bool documento;  // the cash form asks for a CF-e
    };
    const Caso casos[] = {{0, false}, {1, false},  {9, false},  {12, false}, {15, false}, {155, false}, {16, false},
                          {17, false}, {175, false}, {19, false}, {155, true}, {16, true},  {165, true},  {175, true}};
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.ponto) + (c.documento ? " com CF-e" : ""));
        Sql(std::string("update formapgto set emite_fiscal = ") + (c.documento ? "true" : "false") +
            ", tipo_fiscal = 1 where for_001 = 1");
        std::filesystem::remove(pasta.File("fiscal.txt"));
        const int v = Pedido(2, 6, 8.00, {{kXBurguer, 2, 20.00}});
        Anuncia(v, kDinheiro, 50.00);
        ASSERT_TRUE(CortaNoPasso(c.ponto, [&] { Finaliza(v); }));
        const bool fechada = Inteiro("select sit_001 from venda where ven_001 = " + std::to_string(v)) == 1;
        if (!fechada) { EXPECT_EQ(Finaliza(v), "fechou"); }
        EXPECT_EQ(Fechamentos(v), "1|1|1|1|1 48.00 true 5");
        EXPECT_EQ(LinhasPagamento(v), "1:1:48.00:2.00");
        EXPECT_EQ(emissao.Emissoes(), c.documento ? 1 : 0);
    }
    DefineEmissaoFiscal(nullptr);
}

}  // namespace
}  // namespace vantre::test
