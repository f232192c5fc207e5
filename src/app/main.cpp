// Vantre: the program. It reads no command line; everything it needs lies under its folder.
//
// The main block: the application, its title, Qt's own texts in Portuguese, the main window (whose
// creation runs the whole start-up up to the login and the ribbon), then the message loop.

#include <QApplication>
#include <QMetaObject>

#include <exception>
#include <functional>
#include <string>

#include "app/TelasPrograma.h"
#include "base/Alocador.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/screens/DAZaECFFormMsgQt.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/UTef.h"
#include "fiscal/emission/uBandeira.h"
#include "fiscal/emission/untConstSAT.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/BandeiraCartao.h"
#include "tef/DAZaTEFPGWebAPI.h"
#include "ui/EventBoundary.h"
#include "ui/IconesTema.h"
#include "ui/QtDialogs.h"
#include "ui/Traducoes.h"

using namespace vantre;

namespace {

int Programa() {
    QApplication::setApplicationName("Vantre");
    QApplication::setApplicationDisplayName("Vantre");
    InstalaTraducoesQt();
    DefineTemaIcones();
    InstallQtDialogs();
    InstallReportScreens();
    InstalaFormMsgECF();
    // Every fiscal printer brand this build drives, in the model table before any component is made.
    RegistraDriversECF();
    RegistraTelasPrograma();
    // The SAT settings and folders are ready before the main window.
    IniciaConstSAT();
    InstalaEmissaoFiscal();
    DefinePerguntaBandeiraCartao(&PerguntaBandeiraModoCartao);
    // The card library's idle processing asked for by its timer runs on this, the main, thread.
    TDAZaTEFPGWebAPI::SetExecutarNaThreadPrincipal([](std::function<void()> tarefa) {
        QMetaObject::invokeMethod(qApp, std::move(tarefa), Qt::QueuedConnection);
    });

    TfrmMenu menu;
    if (!menu.Inicia()) return 0;
    // The card-payment module of the closing screens, after the main window; it lives until the end.
    TFTef tef;
    FTef = &tef;
    DefinePagamentoCartao(&tef);
    const int r = QApplication::exec();
    DefinePagamentoCartao(nullptr);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    AjustaAlocadorDoProcesso();
    QApplication app(argc, argv);
    // The last catch: what escapes the start-up ends the program with its message, in a window
    // while the application still stands, never with an abort and no word.
    try {
        return Programa();
    } catch (const std::exception& e) {
        AvisoInicio(std::string("O sistema não pôde continuar e será fechado:\n") + e.what());
    } catch (...) {
        AvisoInicio("O sistema encontrou um erro inesperado e será fechado.");
    }
    return 1;
}
