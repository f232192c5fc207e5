// The wait form on the screen (offscreen): shown modally on top of the main window while a report
// prints in copies, sized to its text, Enter cutting the pause short; a picture of it is kept
// among the build's artefacts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>

#include <string>
#include <vector>

#include "base/Dialogs.h"
#include "ecf/screens/DAZaECFFormMsgQt.h"
#include "support/ecf/DAZaECFGravador.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/TempoECFManual.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre {
namespace {

void Processa() { QApplication::processEvents(); }

TEST(ECFFormMsgQt, TheWaitFormWhileAReportPrintsInCopies) {
    SetProcessMessagesHook(&Processa);
    QMainWindow principal;
    principal.resize(800, 600);
    ASSERT_TRUE(test::ShowActive(principal));
    InstalaFormMsgECF();
    test::TempoECFManual tempo;
    test::TDonoECFTeste dono(false);
    dono.Aparencia.Cor = 0x204080;
    dono.Aparencia.CorFonte = 0xFFFFFF;
    dono.Aparencia.Negrito = true;
    auto& d = dono.Cria<test::TDAZaECFGravador>();

    struct Visto {
        bool visivel = false, modal = false, semBorda = false, noTopo = false;
        QString texto;
        QSize tamanho;
        int largura = 0;
    } visto;
    std::vector<std::string> aguarde;
    d.OnMsgAguarde = [&](const std::string& t) {
        aguarde.push_back(t);
        TfrmFormMsgECF* f = THostFormMsgECFQt::FormAtual();
        if (!f) return;
        // Enter during the pause's "3" starts the next copy.
        if (t == "Destaque a 1ª via, <ENTER> proxima, 3 seg.") {
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(f, &enter);
        }
    };
    d.AoChamar = [&](const std::string& chamada) {
        if (chamada.rfind("LinhaRelatorioGerencial:linha", 0) != 0 || visto.visivel) return;
        TfrmFormMsgECF* f = THostFormMsgECFQt::FormAtual();
        ASSERT_NE(f, nullptr);
        Processa();
        visto.visivel = f->isVisible();
        visto.modal = QApplication::activeModalWidget() == f;
        visto.semBorda = f->windowFlags().testFlag(Qt::FramelessWindowHint);
        visto.noTopo = f->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        visto.texto = f->Texto();
        visto.tamanho = f->size();
        visto.largura = f->fontMetrics().horizontalAdvance(f->Texto()) + 20;
        const QString pasta = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/ecf";
        QDir().mkpath(pasta);
        EXPECT_TRUE(f->grab().save(pasta + "/form_msg_ecf.png"));
        // The form does not close while the copies print.
        f->close();
        Processa();
        EXPECT_TRUE(f->isVisible());
    };

    d.RelatorioGerencial({"linha 1", "linha 2"}, 2, 1);

    EXPECT_TRUE(visto.visivel);
    EXPECT_TRUE(visto.modal);
    EXPECT_TRUE(visto.semBorda);
    EXPECT_TRUE(visto.noTopo);
    EXPECT_EQ(visto.texto.toStdString(), "Imprimindo Relatório Gerencial  1ª Via ");
    EXPECT_NEAR(visto.tamanho.width(), visto.largura, 4);
    EXPECT_LT(tempo.Decorrido(), 2000);  // the pause ended at its "3"
    EXPECT_EQ(std::count(d.Chamadas.begin(), d.Chamadas.end(), "LinhaRelatorioGerencial:linha 1\r\nlinha 2\r\n"), 2);
    EXPECT_EQ(THostFormMsgECFQt::FormAtual(), nullptr);  // gone once the step ended
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(d.FormMsgEstado(), fmsConcluido);

    // With no main window shown the program has no wait form to show.
    principal.hide();
    EXPECT_FALSE(HostFormMsgECF()->ExibeJanelaPrincipal());
    DefineHostFormMsgECF(nullptr);
    SetProcessMessagesHook(nullptr);
}

}  // namespace
}  // namespace vantre
