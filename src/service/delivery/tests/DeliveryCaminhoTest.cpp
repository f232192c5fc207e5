// A phone order's whole road on the real database, every screen the real one reached through the
// registry as the desk reaches it: the caller's number arriving on the caller-identification line
// (a pty) finds the customer, the new order takes his neighbourhood's fee, is confirmed with an
// announced cash payment that is stored, leaves with a courier, and its finishing concludes the sale
// (closing rows, the cash movement, status 1, the delivery time) and takes it off the monitor.
// An order marked on the order screen as collected at the counter is the counter's everywhere after:
// the monitor's colour and refusal of a courier, the receipt's line, the finishing without a courier.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "DeliveryMonitorTeste.h"
#include "PedidoDeliveryTeste.h"
#include "service/delivery/uControleDelivery.h"
#include "service/delivery/uControleDeliveryDetalheVenda.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/delivery/uControleDeliveryFinaliza.h"
#include "service/delivery/uControleDeliverySelecaoEntregador.h"
#include "shell/forms/RadioGroup.h"
#include "support/PtyPeer.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

class DeliveryCaminho : public PedidoDeliveryTeste {
protected:
    void SetUp() override {
        PedidoDeliveryTeste::SetUp();
        Sql("update usuarios set b_acesso_venda_delivery = true where usu_001 = 1");
    }
    static std::unique_ptr<TfrmControleDelivery> Monitor() { return AbreMonitorDelivery(); }
    static bool Seleciona(TfrmControleDelivery& m, int id_venda) { return SelecionaPedidoDelivery(m, id_venda); }
};

TEST_F(DeliveryCaminho, APhoneOrderFromTheCallersNumberToItsFinishing) {
    for (const char* c : {"TfrmControleDeliveryDetalheVenda", "TfrmControleDeliveryFechamento",
                          "TfrmControleDeliveryFinaliza"})
        ASSERT_TRUE(TelaRegistrada(c)) << c;
    PtyPeer peer;
    Chave("CKUTILIZAIDCHAMADA", true);
    GravaTextoXML("EDPORTAIDCHAMADA", peer.Path(), ArquivoConfiguracao());
    GravaTextoXML("CBBAUDIDCHAMADA", "9600", ArquivoConfiguracao());
    auto m = Monitor();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->IdentificadorAtivo());

    // The call: MARIA DA SILVA's "(11) 99999-0000" as the line announces it.
    peer.Send("11999990000E");
    peer.Start();
    ASSERT_TRUE(EsperaEventos([&] { return m->qrBuscaCliente.Active() && !m->qrBuscaCliente.IsEmpty(); }, 5000))
        << dialogs.LastMessage();
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(m->grdCliente->CurrentValue("cli_001").AsInteger(), 2);
    EXPECT_NE(m->lbChamada->text().toStdString().find("11999990000"), std::string::npos);

    // The new order: the neighbourhood's fee (JARDIM, 8.00), two lines, confirmed with 100.00 in cash
    // announced in the closing, which stores it.
    int venda = 0;
    dialogs.OnModal("TfrmControleDeliveryDetalheVenda", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmControleDeliveryDetalheVenda>(s);
        venda = t.pedido.ven_001;
        EXPECT_EQ(t.pedido.id_cliente, 2);
        EXPECT_DOUBLE_EQ(t.pedido.acrescimo, 8.00);
        EXPECT_FALSE(t.ckNaoCobrarTaxa->isChecked());
        EXPECT_TRUE(t.ValidaInsercaoProduto("2*789") && t.btInserirItemClick()) << dialogs.LastMessage();
        EXPECT_TRUE(t.ValidaInsercaoProduto("12") && t.btInserirItemClick()) << dialogs.LastMessage();
        dialogs.OnModal("TfrmControleDeliveryFechamento", [](ModalScreen& f) {
            auto& c = TelaDe<TfrmControleDeliveryFechamento>(f);
            EXPECT_DOUBLE_EQ(c.Dados().valor_total_venda, 54.00);
            c.ckImprimirCupom->setChecked(false);
            c.edValor->SetValue(100.00);
            c.btDinheiroClick();
            c.btConfirmaClick();
            return c.Tag == 1 ? 1 : 2;
        });
        return t.btConfirmarClick() ? 1 : 2;
    });
    m->NovaVenda();
    ASSERT_GT(venda, 0) << dialogs.LastMessage();
    EXPECT_EQ(Venda(venda, "ven_024, sit_001, cli_001, ven_008, ven_009, b_taxa_entrega"), "D|8|2|8.00|54.00|t");
    EXPECT_EQ(Antecipados(venda), "1:100.00:4:true");
    EXPECT_EQ(Caixa(venda), "");  // announced, not yet received
    ASSERT_TRUE(Seleciona(*m, venda));
    EXPECT_EQ(m->Quantidade(8), 1);

    // The exit with the courier PEDRO.
    dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmControleDeliverySelecaoEntregador>(s);
        d.ckImprimirRecibo->setChecked(false);
        d.grdEntregador->SetCurrentRow(0);
        return d.btConfirmaClick() ? 1 : 2;
    });
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(Venda(venda, "sit_001, id_entregador, data_saida is not null"), "6|5|t");
    EXPECT_EQ(m->Quantidade(6), 1);

    // The finishing concludes the sale with the stored payment and its change.
    m->rgFiltroVendas->Botao(1)->click();
    ASSERT_TRUE(Seleciona(*m, venda));
    dialogs.OnModal("TfrmControleDeliveryFinaliza", [this](ModalScreen& s) {
        auto& f = TelaDe<TfrmControleDeliveryFinaliza>(s);
        dialogs.Answer(DialogResult::Yes);  // "Confirmar a finalização da venda?"
        return f.btConfirmaClick() && f.Tag == 1 ? 1 : 2;
    });
    m->acFinalizarExecute();
    EXPECT_EQ(Venda(venda, "sit_001, id_entregador, data_entrega is not null, numero_cupom > 0"), "1|5|t|t")
        << dialogs.LastMessage();
    EXPECT_EQ(Texto("select cli_001 from encerravenda where ven_001 = " +
                    std::to_string(venda)),
              "2");
    EXPECT_EQ(LinhasPagamento(venda), "1:1:54.00:46.00");
    EXPECT_EQ(Caixa(venda), "1:54.00:");
    EXPECT_EQ(Antecipados(venda), "1:100.00:4:true");
    EXPECT_EQ(m->Quantidade(6), 0);
    EXPECT_EQ(m->Quantidade(8), 0);
}

TEST_F(DeliveryCaminho, ACounterCollectionMarkedOnTheOrderIsOneAllAlongTheRoad) {
    auto m = Monitor();
    ASSERT_TRUE(m);
    int venda = 0;
    dialogs.OnModal("TfrmControleDeliveryDetalheVenda", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmControleDeliveryDetalheVenda>(s);
        venda = t.pedido.ven_001;
        t.ckNaoCobrarTaxa->setChecked(true);
        t.ckNaoCobrarTaxaClick();
        EXPECT_TRUE(t.ValidaInsercaoProduto("12") && t.btInserirItemClick()) << dialogs.LastMessage();
        dialogs.OnModal("TfrmControleDeliveryFechamento", [](ModalScreen& f) {
            auto& c = TelaDe<TfrmControleDeliveryFechamento>(f);
            EXPECT_DOUBLE_EQ(c.Dados().valor_total_venda, 6.00);  // no fee
            c.ckImprimirCupom->setChecked(false);
            c.edValor->SetValue(6.00);
            c.btDinheiroClick();
            c.btConfirmaClick();
            return c.Tag == 1 ? 1 : 2;
        });
        return t.btConfirmarClick() ? 1 : 2;
    });
    m->NovaVenda(2);
    ASSERT_GT(venda, 0) << dialogs.LastMessage();
    EXPECT_EQ(Venda(venda, "ven_008, ven_009, b_taxa_entrega"), "0.00|6.00|f");

    // The monitor: the counter's colour and column, and no courier for it.
    ASSERT_TRUE(Seleciona(*m, venda));
    EXPECT_EQ(m->CorLinha(m->grdVendaDelivery->CurrentRow()), TCorDelivery::Balcao);
    EXPECT_EQ(m->grdVendaDelivery->CurrentValue("retirada_balcao").AsString(), "SIM");
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda foi marcada para retirada no balcão!");
    EXPECT_EQ(Venda(venda, "sit_001"), "8");

    // The receipt says so.
    m->acReimprimirExecute();
    EXPECT_NE(TextoDelivery().find("RETIRADA NO BALCÃO"), std::string::npos) << TextoDelivery();

    // The finishing needs no courier and gives both times.
    ASSERT_TRUE(Seleciona(*m, venda));
    dialogs.OnModal("TfrmControleDeliveryFinaliza", [this](ModalScreen& s) {
        auto& f = TelaDe<TfrmControleDeliveryFinaliza>(s);
        dialogs.Answer(DialogResult::Yes);
        return f.btConfirmaClick() && f.Tag == 1 ? 1 : 2;
    });
    m->acFinalizarExecute();
    EXPECT_EQ(Venda(venda, "sit_001, id_entregador is null, data_saida is not null, data_entrega is not null"),
              "1|t|t|t")
        << dialogs.LastMessage();
    EXPECT_EQ(LinhasPagamento(venda), "1:1:6.00:0.00");
}

}  // namespace
}  // namespace vantre::test
