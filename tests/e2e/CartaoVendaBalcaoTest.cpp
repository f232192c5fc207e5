// A counter sale paid by card and cash through the workstation's TEF manager (the simulated
// file-exchange manager, a program that lives on whatever happens to ours): the card module, the
// closing engine and the database together; and a manager that dies while the closing waits.

#include "CartaoVendaTeste.h"
#include "sales/PainelAguardeTef.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QTest>

#include <tuple>

namespace vantre::test {
namespace {

TEST_F(CartaoVendaBalcao, ACardAndCashClosingChargesOnceKeepsItsIdentityAndPrintsTheVoucher) {
    RegistraTelasSales();
    GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", false, ArquivoConfiguracao());
    const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    std::unique_ptr<QDialog> tela = CriaTela("TfrmPDVFechamento", nullptr, {id, false, 0.0});
    auto& t = dynamic_cast<TfrmPDVFechamento&>(*tela);
    t.show();
    auto& d = t.Dados();
    d.pagamentos[0] = {kCartaoTef, 20.00};
    d.pagamentos[1] = {kDinheiro, 30.00};
    d.imprimir_cupom = false;
    t.CalculaValorPago();
    dialogs.Answer(DialogResult::No);  // "Deseja imprimir TEF?": printed once already, after the charge
    ASSERT_TRUE(TEncerraVenda(t).Executa()) << dialogs.LastMessage();

    const std::string v = std::to_string(id);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
    EXPECT_EQ(Texto("select situacao || ' ' || cnf_enviado || ' ' || tipo_gp || ' ' || rede || ' ' || (nsu <> '') || ' ' || "
                    "documento || ' ' || to_char(valor, 'FM990.00') from venda_transacao_tef"),
              "C true " + std::to_string(int(TDAZaTEFDTipo::gpTefDial)) + " SIMULADA true " +
                  std::to_string(t.Dados().nro_venda) + " 20.00");
    EXPECT_EQ(CobrancasDePe(), 1);
    const auto razao = gp->Razao();
    ASSERT_EQ(razao.size(), 1u);
    EXPECT_EQ(razao[0].ValorCentavos, 2000);
    EXPECT_EQ(razao[0].CNFs, 1);
    // The line holds the authorisation.
    EXPECT_EQ(Texto("select (coalesce(i.autorizacao, '') <> '')::text from encerravendaitem i join encerravenda e on "
                    "e.enc_001=i.enc_001 where e.ven_001=" + v + " and i.id_formapgto=2"),
              "true");

    std::string tef_txt;
    ASSERT_TRUE(ReadWholeFile(ProgramFolder::File("Tef.txt"), tef_txt));
    EXPECT_EQ(tef_txt, GoldenTef("tef_cartao_dinheiro.txt", tef_txt));
    EXPECT_NE(tef_txt.find("</corte>"), std::string::npos);
    const std::string impresso = SaidaImpressora();
    EXPECT_EQ(impresso, GoldenTef("tef_cartao_dinheiro.prn", impresso));
}

// The manager dies while the closing waits for its answer: Esc on the wait panel ends the wait and
// nothing is recorded; its late approval is undone when the module starts again.
TEST_F(CartaoVendaBalcao, EscStopsTheWaitForADeadManagerAndItsLateApprovalIsUndoneAtTheNextStart) {
    const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    gp->Config().Roteiro = RoteiroSimuladorTEF::RespostaTardia;
    gp->Config().AtrasoTardioMs = 1500;
    gp->Aplicar();
    int esperas = 0;
    ao_dormir = [&] {
        if (++esperas == 50) SolicitaInterrupcaoTef();  // the operator's Esc, confirmed
    };
    TelaEncerramentoTeste t;
    PreparaTela(t, id);
    EXPECT_FALSE(TEncerraVenda(t).Executa());
    ao_dormir = nullptr;
    EXPECT_EQ(Inteiro("select count(*) from venda_transacao_tef"), 0);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 0);

    // The late approval arrives; the next start undoes it and the next closing charges once.
    // (the manager writes it, then is free to take the next start's requests).
    ASSERT_TRUE(gp->EsperaRecebidas(1));
    for (int i = 0; i < 1000 && !std::filesystem::exists(gp->Arquivos().ArqResp); ++i) usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(gp->Arquivos().ArqResp));
    gp->Config().Roteiro = RoteiroSimuladorTEF::Normal;
    gp->Aplicar();
    NovoTef();
    TelaEncerramentoTeste outra;
    PreparaTela(outra, id);
    EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(CobrancasDePe(), 1);
}

// Two cards in one closing: each is charged once and confirmed, each line keeps its own row (the
// voucher of the first leaves the module's printer in no state that refuses the second).
TEST_F(CartaoVendaBalcao, TwoCardsInOneClosingAreEachChargedAndConfirmedOnce) {
    const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    TelaEncerramentoTeste t;
    EncerraVendaTeste::PreparaTela(t, id);
    Paga(t, {{kCartaoTef, 20.00}, {kDebitoTef, 10.00}, {kDinheiro, 15.00}});
    ASSERT_TRUE(TEncerraVenda(t).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select string_agg(slot || ' ' || situacao || ' ' || to_char(valor, 'FM990.00'), ', ' order by slot) "
                    "from venda_transacao_tef"),
              "1 C 20.00, 2 C 10.00");
    EXPECT_EQ(CobrancasDePe(), 2);
    for (const auto& l : gp->Razao()) EXPECT_EQ(l.CNFs, 1) << l.NSU;
}

// The real closing window while the manager works: its wait panel shows (saved as an artefact,
// artifacts/e2e/fechamento_aguardando_tef.png under the build folder); Esc on it, confirmed, ends
// the wait for a manager that does not answer, and nothing is recorded.
TEST_F(CartaoVendaBalcao, TheClosingWindowShowsItsWaitPanelAndEscOnItStopsTheWait) {
    RegistraTelasSales();
    const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    gp->Config().Roteiro = RoteiroSimuladorTEF::RespostaTardia;
    gp->Config().AtrasoTardioMs = 60000;
    gp->Aplicar();
    std::unique_ptr<QDialog> tela = CriaTela("TfrmPDVFechamento", nullptr, {id, false, 0.0});
    auto& t = dynamic_cast<TfrmPDVFechamento&>(*tela);
    t.resize(800, 600);
    t.show();
    // The cashier's choices, in the window.
    for (const auto& [i, forma, valor] : {std::tuple{0, "CARTAO CREDITO TEF", "20,00"}, {1, "DINHEIRO", "30,00"}}) {
        t.cbFormaPag[size_t(i)]->setCurrentIndex(t.cbFormaPag[size_t(i)]->findText(forma));
        t.edValorPag[size_t(i)]->setText(valor);
    }
    auto& d = t.Dados();
    d.imprimir_cupom = false;
    t.CalculaValorPago();
    ASSERT_EQ(d.pagamentos[0].id_formapgto, kCartaoTef);
    ASSERT_EQ(d.pagamentos[1].id_formapgto, kDinheiro);
    ASSERT_DOUBLE_EQ(d.pagamentos[1].valor, 30.00);
    bool fotografada = false, pediu = false;
    int esperas = 0;
    ao_dormir = [&] {
        ++esperas;
        if (!t.pAguardeTef->isVisible() || pediu) return;
        if (!fotografada) {
            fotografada = true;
            QApplication::processEvents();
            const QImage shot = t.grab().toImage();
            const QString pasta_artefatos = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/e2e";
            EXPECT_TRUE(QDir().mkpath(pasta_artefatos));
            EXPECT_TRUE(shot.save(pasta_artefatos + "/fechamento_aguardando_tef.png", "PNG"));
        }
        if (gp->Recebidas().empty() || gp->Recebidas().back().Header() != "CRT") return;
        pediu = true;
        dialogs.Answer(DialogResult::Yes);  // "Parar de aguardar a resposta do Gerenciador TEF?"
        QTest::keyClick(&t, Qt::Key_Escape);
    };
    EXPECT_FALSE(TEncerraVenda(t).Executa());
    ao_dormir = nullptr;
    EXPECT_TRUE(fotografada);
    EXPECT_TRUE(pediu);
    EXPECT_FALSE(t.pAguardeTef->isVisible());
    bool perguntou = false;
    for (const auto& m : dialogs.Messages()) perguntou = perguntou || m.rfind("Parar de aguardar", 0) == 0;
    EXPECT_TRUE(perguntou);
    EXPECT_EQ(Inteiro("select count(*) from venda_transacao_tef"), 0);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 0);
    EXPECT_LT(esperas, 60000 / 10);  // ended by Esc, not by the manager
}

}  // namespace
}  // namespace vantre::test
