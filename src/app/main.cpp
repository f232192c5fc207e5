// Vantre: the program. It reads no command line; everything it needs lies under its folder.
//
// The main block: the application, its title, the main window (whose creation runs the whole
// start-up up to the login and the ribbon), then the message loop.

#include <QApplication>

#include "catalog/TelasCatalog.h"
#include "finance/TelasFinance.h"
#include "sales/TelasSales.h"
#include "service/TelasService.h"
#include "shell/menu/uMenu.h"
#include "ui/QtDialogs.h"

using namespace vantre;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantre");
    QApplication::setApplicationDisplayName("Vantre");
    InstallQtDialogs();
    RegistraTelasShell();
    RegistraTelasCatalog();
    RegistraTelasFinance();
    RegistraTelasSales();
    RegistraTelasService();

    TfrmMenu menu;
    if (!menu.Inicia()) return 0;
    return QApplication::exec();
}
