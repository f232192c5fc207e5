// Under the real window (offscreen): a cashier sells two items on the counter sale, presses F6,
// confirms the cash payment, chooses "SAT FISCAL (3)" in the fiscal menu and leaves the consumer's
// document empty; the CF-e is issued by our stand-in SAT library through the program's fiscal
// emission, recorded with the sale and its receipt printed. The closing screen with its SAT menu
// is saved as an artefact (artifacts/e2e/cfe_venda_balcao.png under the build folder).

#include <QApplication>
#include "support/CaminhosTeste.h"
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "BalcaoTeste.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/untConstSAT.h"
#include "sales/TelasSales.h"
#include "sales/uChamaFiscal.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcao.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "sat/NucleoSAT.h"
#include "ui/tests/UiTestSupport.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class CFeVendaBalcao : public BalcaoTeste {
protected:
    TEmissaoFiscalVendas emissao;

    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        // The year and month here match the folder 2026/12 where the test looks for the CF-e's
        // XML.
        NucleoSAT().Cenario("relogio=20261215193000");
        // Every material of company 1 gets the same codes, so the tax data does not depend on
        // which items are sold.
        Sql("update empresas set emp_004='11222333000181', emp_005='111111111111', crt_codigo=1 where emp_001=1;"
            "update materiais set ncm='21069090', cfop_consumidor='5102', orm_codigo=0, cso_codigo=102,"
            " pis_codigo_saida=49, cof_codigo_saida=49 where emp_001=1");
        const std::string cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKEMITEFISCALBALCAO", true, cfg);
        GravaLogicoXML("CKUTILIZASAT", true, cfg);
        GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
        GravaTextoXML("EDCAMINHODLLSAT", std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so", cfg);
        GravaTextoXML("EDSATCODATIVACAO", kCodigoAtivacaoTeste, cfg);
        GravaTextoXML("EDASSSWH", "ASSINATURA DO APLICATIVO", cfg);
        // Called once the settings above are written, so any of them it reads is this test's.
        IniciaConstSAT();
        DefineEmissaoFiscal(&emissao);
    }
    void TearDown() override {
        // Taken out before the fixture is destroyed, since the registered pointer is to its
        // member.
        DefineEmissaoFiscal(nullptr);
        BalcaoTeste::TearDown();
    }
    static void Tecla(Qt::Key tecla) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, tecla);
    }
    // Unlike DigitaEm, selects nothing first: the text goes in at the cursor.
    static void Digita(const char* texto) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, texto);
    }
};

TEST_F(CFeVendaBalcao, ACashierClosesASaleWithSAT) {
    TfrmVendaBalcao tela(nullptr);
    ASSERT_TRUE(ShowActive(tela));
    QApplication::processEvents();
    for (const char* codigo : {"789", "2*12"}) {
        // The first item's two Enters must have brought the focus back to the code field, or the
        // second code would be typed elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), tela.edCodProduto) << codigo;
        Digita(codigo);
        Tecla(Qt::Key_Return);  // to the quantity
        Tecla(Qt::Key_Return);  // the line
    }
    // Read before F6, so the checks after the closing are about this sale whatever the screen
    // opens next.
    const int id = tela.IdVenda();
    ASSERT_EQ(tela.cdsGrade.RecordCount(), 2);

    bool menuSat = false;
    // Each handler or answer is queued before the key or click that needs it, because the windows
    // are handled inside that call. The chain is F6, the closing, its confirm button, the fiscal
    // menu.
    dialogs.OnModal("TfrmPDVFechamento", [&](ModalScreen& s) {
        auto& f = TelaDe<TfrmPDVFechamento>(s);
        EXPECT_TRUE(ShowActive(f));
        f.edValorPag[0]->setFocus();
        f.edValorPag[0]->selectAll();
        QTest::keyClicks(f.edValorPag[0], "40");
        // Registered inside the closing's handler because it photographs `f`, which is known only
        // there.
        dialogs.OnModal("TfrmChamaFiscal", [&](ModalScreen& m) {
            auto& menu = TelaDe<TfrmChamaFiscal>(m);
            EXPECT_TRUE(ShowActive(menu));
            EXPECT_FALSE(menu.btSat->isHidden());
            EXPECT_EQ(menu.btSat->text().toStdString(), "SAT FISCAL (3)");
            QApplication::processEvents();
            const QImage shot = f.grab().toImage();
            const char* binario = std::getenv("VANTRE_BINARY_DIR");
            const QString pastaArtefatos = QString::fromUtf8(binario ? binario : ".") + "/artifacts/e2e";
            EXPECT_TRUE(QDir().mkpath(pastaArtefatos));
            EXPECT_TRUE(shot.save(pastaArtefatos + "/cfe_venda_balcao.png", "PNG"));
            menuSat = true;
            QTest::mouseClick(menu.btSat, Qt::LeftButton);
            return menu.Tag == 1 ? 1 : 2;
        });
        // No consumer document.
        dialogs.Input("");
        QTest::mouseClick(f.btConfirma, Qt::LeftButton);
        return f.Tag == 1 ? 1 : 2;
    });
    Tecla(Qt::Key_F6);
    // A closing that never opened the menu stops the test here, before the database checks report
    // its consequences.
    ASSERT_TRUE(menuSat);
    const std::string v = std::to_string(id);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select tipofiscal from venda where ven_001=" + v), "SAT");
    // The recorded key also names the XML file looked for below, so the sale's record and the file
    // have to agree.
    const std::string chave = Texto("select ven_038 from venda where ven_001=" + v);
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where ven_001=" + v), "23");
    EXPECT_EQ(NucleoSAT().Estado("ncfe"), "1");
    EXPECT_TRUE(std::filesystem::exists(pasta.File("CFeVenda/2026/12/CFe" + chave + ".xml")));
    EXPECT_NE(SaidaImpressora().find("EXTRATO No."), std::string::npos) << SaidaImpressora();
}

}  // namespace
