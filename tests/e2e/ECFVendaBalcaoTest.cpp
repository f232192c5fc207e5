// Under the real window (offscreen): a workstation that issues its coupons on the fiscal printer,
// the payment forms choosing the document. A cashier sells two items, presses F6 and confirms the
// cash payment; the coupon prints on the non-fiscal emulator (a file of the program folder), its
// number is the sale's, and the stock moves once. And the emulator set up as a new user would, by
// typing on the settings screen's ECF page, printing its coupon on a queue of the private cupsd.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "BalcaoTeste.h"
#include "ecf/componente/DAZaECF.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "sales/TelasSales.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "support/CupsTestServer.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "ui/tests/Artefato.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class ECFVendaBalcao : public BalcaoTeste {
protected:
    TEmissaoFiscalVendas emissao;

    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
        Sql("update empresas set crt_codigo=3 where emp_001=1;"
            "update materiais set cst_consumidor=60, cso_codigo=500 where emp_001=1;"
            "update formapgto set emite_fiscal=true, tipo_fiscal=2, codigo_ecf='1' where for_001=1 and emp_001=1");
        const std::string cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKEMITEFISCALBALCAO", true, cfg);
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, cfg);
        ChavesEmuladorNaoFiscal(cfg, pasta.File("ecf.txt"));
        DefineEmissaoFiscal(&emissao);
    }
    void TearDown() override {
        DefineEmissaoFiscal(nullptr);
        BalcaoTeste::TearDown();
    }
    // The codes typed at the counter, each to its quantity and then to its line.
    void Lanca(TfrmVendaBalcao& tela, std::initializer_list<const char*> codigos) {
        for (const char* codigo : codigos) {
            EXPECT_EQ(QApplication::focusWidget(), tela.edCodProduto) << codigo;
            QTest::keyClicks(QApplication::focusWidget(), codigo);
            for (int i = 0; i < 2; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    }
    // F6; on the closing screen, `valor` typed in the first amount, `naTela` (with the screen
    // shown), then "Confirma".
    void Fecha(const char* valor, const std::function<void(TfrmPDVFechamento&)>& naTela = {}) {
        dialogs.OnModal("TfrmPDVFechamento", [&](ModalScreen& s) {
            auto& f = TelaDe<TfrmPDVFechamento>(s);
            EXPECT_TRUE(ShowActive(f));
            f.edValorPag[0]->setFocus();
            f.edValorPag[0]->selectAll();
            QTest::keyClicks(f.edValorPag[0], valor);
            if (naTela) naTela(f);
            QTest::mouseClick(f.btConfirma, Qt::LeftButton);
            return f.Tag == 1 ? 1 : 2;
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    }
};

TEST_F(ECFVendaBalcao, ACashierClosesASaleWithItsFiscalPrinterCoupon) {
    TfrmVendaBalcao tela(nullptr);
    ASSERT_TRUE(ShowActive(tela));
    QApplication::processEvents();
    Lanca(tela, {"789", "2*12"});
    const int id = tela.IdVenda();
    // The emulator's first start asks its operator to confirm it is no fiscal printer.
    dialogs.Answer(DialogResult::Yes);
    Fecha("40");
    const std::string v = std::to_string(id);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select concat_ws('|', numero_cupom, tipofiscal, ven_038) from venda where ven_001=" + v), "1|ECF|1");
    EXPECT_EQ(Texto("select string_agg(coo || situacao, ' ') from venda_ecf where ven_001=" + v), "1F");
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_venda=" + v), 2);
    const std::string cupom = pasta.Read("ecf.txt");
    EXPECT_NE(cupom.find("X-BURGUER"), std::string::npos) << cupom;
    EXPECT_NE(cupom.find("COO:000001"), std::string::npos) << cupom;
}

// The ECF page typed into: "Utiliza ECF", the model, the port "RAW:" + the test's queue, the
// time-out and the two-digit payment codes; confirmed. A counter sale then closes with its coupon
// on the emulator, and the coupon's text reaches the queue. The screens are saved as artefacts.
TEST_F(ECFVendaBalcao, TheEmulatorSetUpOnTheSettingsPagePrintsTheCouponOnAQueue) {
    CupsTestServer& cups = CupsTestServer::Instance();
    const std::string cfg = ArquivoConfiguracao();
    // A workstation that uses no fiscal printer yet.
    GravaLogicoXML("CKUTILIZAECF", false, cfg);
    GravaNumeroXML("CBECFMODELO", 0, cfg);
    GravaTextoXML("CBECFPORTA", "", cfg);
    GravaLogicoXML("CKECFINDICEFORMAPAGDUASCASAS", false, cfg);
    Sql("update formapgto set codigo_ecf='01' where for_001=1 and emp_001=1;"
        "update usuarios set b_acesso_configuracao = true where usu_001 = 2;"
        "update empresas set emp_004 = '11.222.333/0001-81' where emp_001 = 1");
    const size_t antes = cups.Output().size();
    {
        Supervisor("gerente", "g2");
        TfrmConfiguracao tela(nullptr, -1);
        ASSERT_TRUE(ShowActive(tela));
        tela.pcPrincipal->setCurrentIndex(int(Pagina::ECF));
        QApplication::processEvents();
        auto* utiliza = qobject_cast<QCheckBox*>(tela.Controle("CKUTILIZAECF"));
        QTest::mouseClick(utiliza, Qt::LeftButton, {}, QPoint(8, utiliza->height() / 2));
        ASSERT_TRUE(utiliza->isChecked());
        EXPECT_TRUE(tela.lbECFRequisitos->isVisible());
        QWidget* modelo = tela.Controle("CBECFMODELO");
        ASSERT_TRUE(TrazAFrente(modelo));
        modelo->setFocus();
        TypeText(modelo, "ecfNao");
        EXPECT_EQ(tela.Indice("CBECFMODELO"), int(ecfNaoFiscal));
        QWidget* porta = tela.Controle("CBECFPORTA");
        porta->setFocus();
        DigitaEm(porta, QString::fromStdString("RAW:" + cups.Queue()));
        QWidget* tempo = tela.Controle("EDECFTIMEOUT");
        tempo->setFocus();
        DigitaEm(tempo, "5");
        auto* duasCasas = qobject_cast<QCheckBox*>(tela.Controle("CKECFINDICEFORMAPAGDUASCASAS"));
        ASSERT_TRUE(TrazAFrente(duasCasas));
        QTest::mouseClick(duasCasas, Qt::LeftButton, {}, QPoint(8, duasCasas->height() / 2));
        EXPECT_TRUE(SalvaArtefato(tela, "e2e", "ecf_emulador_configuracao"));
        dialogs.Answer(DialogResult::Yes);  // "Confirma as alterações?"
        QTest::mouseClick(tela.btConfirmar, Qt::LeftButton);
        EXPECT_EQ(tela.Tag, 1) << dialogs.LastMessage();
    }
    EXPECT_TRUE(LerLogicoXML("CKUTILIZAECF", cfg, false));
    EXPECT_EQ(LerInteiroXML("CBECFMODELO", cfg, 0), int(ecfNaoFiscal));
    EXPECT_EQ(LerTextoXML("CBECFPORTA", cfg, ""), "RAW:" + cups.Queue());
    EXPECT_EQ(LerInteiroXML("EDECFTIMEOUT", cfg, 0), 5);

    TfrmVendaBalcao venda(nullptr);
    ASSERT_TRUE(ShowActive(venda));
    QApplication::processEvents();
    Lanca(venda, {"789", "2*12"});
    const int id = venda.IdVenda();
    dialogs.Answer(DialogResult::Yes);  // the emulator's first start
    Fecha("40", [](TfrmPDVFechamento& f) {
        EXPECT_FALSE(f.lbAvisoFiscal->isVisible()) << f.lbAvisoFiscal->text().toStdString();
        EXPECT_TRUE(SalvaArtefato(f, "e2e", "ecf_emulador_fechamento"));
    });
    const std::string v = std::to_string(id);
    EXPECT_EQ(Texto("select concat_ws('|', sit_001, tipofiscal, ven_038) from venda where ven_001=" + v), "1|ECF|1")
        << dialogs.LastMessage();
    const std::string cupom = cups.WaitOutput(antes + 1).substr(antes);
    EXPECT_NE(cupom.find("X-BURGUER"), std::string::npos) << cupom;
    EXPECT_NE(cupom.find("COO:000001"), std::string::npos) << cupom;
    EXPECT_NE(cupom.find("N A O   E   C U P O M   F I S C A L"), std::string::npos) << cupom;
    EXPECT_TRUE(SalvaArtefato(venda, "e2e", "ecf_emulador_venda"));
}

// A workstation with "Utiliza ECF" whose payment forms none asks for the fiscal printer: the
// closing says so in its message line, once, and closes with the non-fiscal receipt.
TEST_F(ECFVendaBalcao, WithoutAFormOnTheFiscalPrinterTheClosingSaysWhy) {
    Sql("update formapgto set emite_fiscal=false, tipo_fiscal=0 where emp_001=1");
    TfrmVendaBalcao venda(nullptr);
    ASSERT_TRUE(ShowActive(venda));
    QApplication::processEvents();
    Lanca(venda, {"789"});
    const int id = venda.IdVenda();
    std::string aviso;
    Fecha("20", [&](TfrmPDVFechamento& f) {
        EXPECT_TRUE(f.lbAvisoFiscal->isVisible());
        aviso = f.lbAvisoFiscal->text().toStdString();
    });
    EXPECT_EQ(aviso,
              "Esta estação usa ECF, mas esta venda não emite cupom fiscal: nenhuma forma de pagamento está com "
              "\"Emite cupom fiscal\" e o tipo ECF (cadastro de formas de pagamento). O fechamento imprime o cupom "
              "não fiscal.");
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 1) << dialogs.LastMessage();
    EXPECT_FALSE(pasta.Exists("ecf.txt"));  // nothing on the fiscal printer
    // No box said it again.
    for (const auto& m : dialogs.Messages()) EXPECT_EQ(m.find("usa ECF"), std::string::npos) << m;
}

}  // namespace
