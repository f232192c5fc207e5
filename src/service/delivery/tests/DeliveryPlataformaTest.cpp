// The delivery monitor and the online-order platform on loopback (PlataformaPedidosPeer): the token
// taken at the opening and held in the property the online-order screen reads, the 60-second
// watch that only tells in the caption whether platform orders wait (no token, no acknowledgement,
// a failure silent), the dispatch and the delivery of a platform order sent after its exit and its
// finishing, a refused dispatch tried three times with the order's status kept, and nothing sent
// when the courier dialog or the finishing is cancelled or the order is not the platform's.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>

#include "DeliveryTeste.h"
#include "base/SettingsStore.h"
#include "service/delivery/PlataformaIFood.h"
#include "service/delivery/uControleDeliverySelecaoEntregador.h"
#include "shell/forms/RadioGroup.h"
#include "support/PlataformaPedidosPeer.h"

namespace vantre::test {
namespace {

class DeliveryPlataforma : public DeliveryTeste {
protected:
    void SetUp() override {
        DeliveryTeste::SetUp();
        peer.Credenciais("cliente-1", "segredo-1", "loja", "senha-loja");
        Sql("update empresas set utiliza_ifood = true, cliente_id_ifood = 'cliente-1',"
            " cliente_secret_ifood = 'segredo-1', username_ifood = 'loja', password_ifood = 'senha-loja'"
            " where emp_001 = 1");
        const std::string arq = ArquivoConfiguracao();
        const std::string url = peer.Url();
        GravaTextoXML(kChaveUrlIFood, url, arq);
        GravaTextoXML(kChaveCertificadosIFood, peer.CaPemFile(), arq);
        GravaTextoXML(kChaveHostPingIFood, "127.0.0.1", arq);
        GravaNumeroXML(kChavePortaPingIFood, std::stoi(url.substr(url.rfind(':') + 1)), arq);
    }
    int PedidoPlataforma(int situacao, const std::string& correlation) {
        const int id = Pedido(situacao, 5);
        ExecutaSQLParametros("update venda set vendas_pelo_ifood = true, correlation_id_ifood = :c where ven_001 = :id"
                             " and emp_001 = 1",
                             VariantArray{correlation, id});
        return id;
    }
    void Courier() {
        dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [](ModalScreen& s) {
            return TelaDe<TfrmControleDeliverySelecaoEntregador>(s).btConfirmaClick() ? 1 : 2;
        });
    }
    PlataformaPedidosPeer peer;
};

TEST_F(DeliveryPlataforma, TheTokenAtTheOpeningAndTheWatchInTheCaption) {
    RegistraTela("TfrmControleIFOOD", [](QWidget* o, const VariantArray&) { return std::make_unique<QDialog>(o); });
    auto m = Monitor();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->UtilizaIFood());
    EXPECT_EQ(peer.Requisicoes("/oauth/token").size(), 1u);
    EXPECT_EQ(m->property("sTokenIFood").toString().toStdString(), peer.Token());
    EXPECT_TRUE(m->btConsultarIFood->isVisibleTo(m.get()));
    EXPECT_TRUE(m->tmIFood->isActive());
    EXPECT_EQ(m->tmIFood->interval(), 60000);

    // Nothing waits (404): silent, the caption as it was.
    m->tmIFoodTimer();
    EXPECT_EQ(m->windowTitle().toStdString(), "Controle delivery");
    EXPECT_TRUE(dialogs.Shown().empty());

    peer.Evento("ev-1", "PLACED", "pedido-1");
    m->tmIFoodTimer();
    EXPECT_EQ(m->windowTitle().toStdString(),
              "DEVU DUVUVIZI - SEU NOVO CONCEITO EM DELIVERY - Existe(m) pedido(s) pendente(s) no IFood. Verifique!");
    // The watch uses the held token and acknowledges nothing.
    EXPECT_EQ(peer.Requisicoes("/oauth/token").size(), 1u);
    EXPECT_TRUE(peer.Reconhecidos().empty());

    // The online-order screen reads and renews the held token.
    dialogs.OnModal("TfrmControleIFOOD", [](ModalScreen& s) {
        QWidget* dono = dynamic_cast<DialogScreen&>(s).Dialog().parentWidget();
        EXPECT_EQ(dono->property("sTokenIFood").toString().size(), 36);
        dono->setProperty("sTokenIFood", QString("novo-token"));
        return 1;
    });
    m->btConsultarIFoodClick();
    EXPECT_EQ(m->TokenIFood().toStdString(), "novo-token");
}

TEST_F(DeliveryPlataforma, DispatchAndDeliveryOfAPlatformOrder) {
    RegistraTela("TfrmControleDeliveryFinaliza", [](QWidget* o, const VariantArray&) { return std::make_unique<QDialog>(o); });
    const int pedido = PedidoPlataforma(8, "pedido-7");
    const int local = Pedido(8, 6, 11);
    auto m = Monitor();
    ASSERT_TRUE(m);
    const size_t tokens = peer.Requisicoes("/oauth/token").size();

    // The courier dialog cancelled: nothing sent.
    Seleciona(*m, pedido);
    dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [](ModalScreen&) { return 2; });
    m->acConfirmarSaidaExecute();
    EXPECT_TRUE(peer.Requisicoes("/v1.0/orders/").empty());

    // An order of the desk's own: nothing sent either.
    Seleciona(*m, local);
    Courier();
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(Venda(local, "sit_001"), "6");
    EXPECT_TRUE(peer.Requisicoes("/v1.0/orders/").empty());

    // The platform's order: a new token, then its dispatch.
    Seleciona(*m, pedido);
    Courier();
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(Venda(pedido, "sit_001"), "6");
    ASSERT_EQ(peer.Requisicoes("/v1.0/orders/").size(), 1u);
    EXPECT_EQ(peer.Requisicoes("/v1.0/orders/")[0].Target, "/v1.0/orders/pedido-7/statuses/dispatch");
    EXPECT_EQ(peer.Requisicoes("/oauth/token").size(), tokens + 1);

    // Finished: its delivery; a cancelled finishing sends nothing.
    m->rgFiltroVendas->DefineValor("1");
    m->rgFiltroVendasClick();
    Seleciona(*m, pedido);
    dialogs.OnModal("TfrmControleDeliveryFinaliza", [](ModalScreen&) { return 2; });
    m->acFinalizarExecute();
    EXPECT_EQ(peer.Requisicoes("/v1.0/orders/").size(), 1u);
    Seleciona(*m, pedido);
    dialogs.OnModal("TfrmControleDeliveryFinaliza", [&](ModalScreen&) {
        Sql("update venda set sit_001 = 1 where ven_001 = " + std::to_string(pedido));
        return 1;
    });
    m->acFinalizarExecute();
    ASSERT_EQ(peer.Requisicoes("/v1.0/orders/").size(), 2u);
    EXPECT_EQ(peer.Requisicoes("/v1.0/orders/")[1].Target, "/v1.0/orders/pedido-7/statuses/delivery");
    for (const std::string& msg : dialogs.Messages()) EXPECT_NE(msg, kMsgSituacaoNaoInformadaIFood);
}

TEST_F(DeliveryPlataforma, ARefusedDispatchIsTriedThreeTimesAndTheExitStands) {
    peer.Situacao("dispatch", 500);
    const int pedido = PedidoPlataforma(8, "pedido-9");
    auto m = Monitor();
    ASSERT_TRUE(m);
    Courier();
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(peer.Requisicoes("/v1.0/orders/pedido-9/statuses/dispatch").size(), 3u);
    EXPECT_EQ(dialogs.LastMessage(), kMsgSituacaoNaoInformadaIFood);
    EXPECT_EQ(Venda(pedido, "sit_001, id_entregador"), "6|5");
    EXPECT_EQ(Linhas(*m).size(), 0u);  // the list read again: the order is in transit now
}

}  // namespace
}  // namespace vantre::test
