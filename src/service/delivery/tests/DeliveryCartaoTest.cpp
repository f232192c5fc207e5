// Finishing a delivery order paid by card, on the simulated TEF manager: the card machine's line
// takes its brand and number from the question, the TEF line is charged once through the manager
// while the finishing screen is the delivery's current closing screen (its memo takes the voucher,
// saved as Tef.txt); a refused card leaves the order open with nothing written.

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include "PedidoDeliveryTeste.h"
#include "base/FileUtils.h"
#include "base/ProgramFolder.h"
#include "fiscal/emission/UTef.h"
#include "service/delivery/uControleDeliveryFinaliza.h"
#include "shell/venda/BandeiraCartao.h"
#include "shell/venda/TelaTef.h"
#include "support/tef/GerenciadorTEFSimulado.h"

namespace vantre::test {
namespace {

class DeliveryCartao : public PedidoDeliveryTeste {
protected:
    void SetUp() override {
        PedidoDeliveryTeste::SetUp();
        gp = std::make_unique<GerenciadorTEFSimulado>(ConjuntoTEF::Dial);
        gp->Iniciar();
        tef = std::make_unique<TFTef>();
        TDAZaTEFD& c = tef->DAZaTEFDNfce;
        c.SetEsperaSleep(10);
        c.SetEsperaSTS(1);
        c.SetAutoAtivarGP(false);
        c.EsperaMinimaMensagemFinal = 0;
        c.Dormir = [d = c.Dormir](int ms) { d(ms < 10 ? ms : 10); };
        DefinePagamentoCartao(tef.get());
        DefinePerguntaBandeiraCartao([](bool, BandeiraCartaoPOS& r) {
            r.codbandeira = "02";
            r.descbandeira = "MASTERCARD";
            r.autorizacao = "778899";
            return true;
        });
    }
    void TearDown() override {
        DefinePerguntaBandeiraCartao(nullptr);
        DefinePagamentoCartao(nullptr);
        tef.reset();
        gp.reset();
        PedidoDeliveryTeste::TearDown();
    }
    std::unique_ptr<GerenciadorTEFSimulado> gp;
    std::unique_ptr<TFTef> tef;
};

TEST_F(DeliveryCartao, ACardMachineAndATefLineAreTakenWhenTheOrderIsFinished) {
    const int v = Pedido(2, 6, 8.00, {{kXBurguer, 2, 20.00}});  // 48.00
    Anuncia(v, kCartaoTef, 30.00);
    Anuncia(v, kDebitoPos, 18.00);
    TfrmControleDeliveryFinaliza fin(nullptr, v);
    fin.DefineEntregador(kEntregador);
    fin.show();
    EXPECT_EQ(TelaTefAberta(), static_cast<TelaTef*>(&fin));
    SalvaTela(fin, "delivery_finaliza.png");
    for (int i = 0; i < 4; ++i) dialogs.Answer(DialogResult::Yes);
    ASSERT_TRUE(fin.btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Venda(v, "sit_001, data_entrega is not null"), "1|t");
    EXPECT_EQ(Texto("select string_agg(i.id_formapgto || ':' || i.ite_003 || ':' || (coalesce(i.autorizacao, '') <> ''),"
                    " ' ' order by i.ite_001) from encerravendaitem i"),
              "2:30.00:true 9:18.00:true");
    // The TEF line carries the manager's answer as recorded; the machine's line the question's.
    EXPECT_EQ(Inteiro("select count(*) from encerravendaitem i, venda_transacao_tef t where i.autorizacao = t.autorizacao"
                      " and i.id_formapgto = 2"),
              1);
    EXPECT_EQ(Texto("select codbandeira || ' ' || descbandeira from encerravendaitem where id_formapgto = 9"),
              "02 MASTERCARD");
    EXPECT_EQ(Texto("select autorizacao from encerravendaitem where id_formapgto = 9"), "778899");
    EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef"), "C");
    EXPECT_FALSE(fin.MemoCupomTEF->toPlainText().isEmpty());
    std::string voucher;
    ASSERT_TRUE(ReadWholeFile(ProgramFolder::File("Tef.txt"), voucher));
    EXPECT_FALSE(voucher.empty());
    fin.hide();
    EXPECT_EQ(TelaTefAberta(), nullptr);
}

TEST_F(DeliveryCartao, ARefusedCardLeavesTheOrderOpen) {
    gp->SetRecusar(true);
    const int v = Pedido(2, 6, 8.00, {{kXBurguer, 2, 20.00}});
    Anuncia(v, kCartaoTef, 48.00);
    TfrmControleDeliveryFinaliza fin(nullptr, v);
    fin.DefineEntregador(kEntregador);
    fin.show();
    for (int i = 0; i < 4; ++i) dialogs.Answer(DialogResult::Yes);
    EXPECT_FALSE(fin.btConfirmaClick());
    EXPECT_EQ(Venda(v, "sit_001, data_entrega is null"), "6|t");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda"), 0);
    EXPECT_EQ(Antecipados(v), "2:48.00:4:true");
    // Approved the second time: closed once.
    gp->SetRecusar(false);
    for (int i = 0; i < 4; ++i) dialogs.Answer(DialogResult::Yes);
    EXPECT_TRUE(fin.btConfirmaClick()) << dialogs.LastMessage();
    EXPECT_EQ(Inteiro("select count(*) from encerravenda"), 1);
    fin.hide();
}

}  // namespace
}  // namespace vantre::test
