// The 80 mm NFC-e receipt in the program's own report preview: the print goes through the report
// screens the program installs, the real preview window opens modally (offscreen) with the roll
// as one page, and a screenshot of it is saved as an artefact
// (artifacts/fiscal_printing/nfce_80mm_previa.png under the build folder).

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <gtest/gtest.h>

#include "fiscal/printing/nfce/DAZaNFeDANFCeFortes.h"
#include "fiscal/printing/tests/NFCeRelatorioTeste.h"
#include "report/screens/uVisualizaRelatorio.h"

namespace vantre {
namespace {

QApplication& Aplicacao() {
    static int argc = 1;
    static char nome[] = "vantre_fiscal_printing_tests";
    static char* argv[] = {nome, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

TEST(NFCeRoloPrevia, ReceiptOpensInTheProgramsPreviewWindow) {
    Aplicacao();
    test::NFCeRelatorioTeste<TDAZaNFeDANFCeFortes> t;
    TNFe& n = t.Assinada(test::ComAjustesNosItens);
    t.danfe.MostraPreview = true;
    t.danfe.Impressora = "CAIXA01";

    TReportScreens* anteriores = InstallReportScreens();
    int paginas = 0, tentativas = 0;
    QString titulo, fila;
    QPixmap tela, pagina;
    QTimer relogio;
    relogio.setInterval(20);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        auto* frm = qobject_cast<TfrmVisualizaRelatorio*>(QApplication::activeModalWidget());
        if (!frm) {
            if (++tentativas > 250) relogio.stop();  // bounded: the preview never opened
            return;
        }
        relogio.stop();
        frm->resize(420, 900);
        paginas = frm->TotalPaginas();
        titulo = frm->windowTitle();
        fila = QString::fromStdString(frm->OpcoesImpressao.Queue);
        pagina = frm->imgPagina->pixmap();
        tela = frm->grab();
        frm->reject();
    });
    relogio.start();
    t.danfe.ImprimirDANFE(&n);
    SetReportScreens(anteriores);

    ASSERT_FALSE(tela.isNull()) << "the preview window did not open";
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(titulo.contains(QString::fromStdString(SomenteNumeros(n.infNFe.ID)))) << titulo.toStdString();
    EXPECT_EQ(fila, "CAIXA01");
    EXPECT_EQ(pagina.width(), 303);  // the 80 mm roll (302.4 units) at 100 %
    EXPECT_GT(pagina.height(), 600);
    const std::string arquivo = test::PastaArtefatos() + "/nfce_80mm_previa.png";
    EXPECT_TRUE(tela.save(QString::fromStdString(arquivo), "PNG"));
}

}  // namespace
}  // namespace vantre
