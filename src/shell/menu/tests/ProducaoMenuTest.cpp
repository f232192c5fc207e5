// The main window's production timer: after the start-up its 4-second timer wakes the production
// run, which prints the waiting lines on its own thread and switches the timer on again.

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "BalcaoTeste.h"
#include "base/Workstation.h"
#include "shell/db/ArquivoServidor.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ImpressaoProducao.h"

namespace vantre::test {
namespace {

class ProducaoMenu : public BalcaoTeste {};

TEST_F(ProducaoMenu, OTimerDaJanelaPrincipalImprimeOsPedidosEsperando) {
    // ConectaBanco fires the version check. Without a matching row here the check would show a
    // message, and the last expectation wants none.
    Sql("insert into log_versao (versao) values ('" + VersaoArquivo("") + "')");
    auto& db = PgTestDatabase::Instance();
    // ConectaBanco reads this file; with no server in it the server dialog would open in the
    // middle of the test.
    GravaArquivoServidor(ArquivoServidor(), {"127.0.0.1", db.User(), db.Port(), db.Name(), ""});
    const std::string arq = ArquivoConfigImpressoraPOS("COZINHA");
    CriaConfigImpressoraPOS(arq);
    GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
    GravaTextoXML("PORTA", pasta.File("cozinha.prn"), arq);
    GravaNumeroXML("COLUNAS", 40, arq);
    GravaLogicoXML("TRADUZIRTAGS", true, arq);
    GravaLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", true, ArquivoConfiguracao());
    GravaNumeroXML("CXMODOIMPCOZINHA", 1, ArquivoConfiguracao());
    const int v = NovaVenda({{kXBurguer, 2, 20}});
    Sql("update vendaitem set ite_011 = 'S', ite_013 = 2 where ven_001 = " + std::to_string(v));

    TfrmMenu menu;
    // FormShow is left out, so there is no login, and the timer has to be started by hand below.
    menu.FormCreate();
    ASSERT_TRUE(menu.ImpressaoProducao);
    EXPECT_FALSE(menu.TmImpMobile->isActive());  // off until the start-up has ended
    // Ten milliseconds instead of 4000 keep the test short.
    menu.TmImpMobile->setInterval(10);
    menu.TmImpMobile->start();
    // Gives up after 500 rounds of 10 ms, about five seconds. The timer belongs to this thread and
    // fires only while processEvents runs.
    for (int i = 0; i < 500 && Inteiro("select count(*) from vendaitem where ite_008 = 'N'") != 0; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The printing is done on another thread, so the output file is read only after the run is
    // idle.
    ASSERT_TRUE(menu.ImpressaoProducao->AguardaOciosa(5000));
    menu.TmImpMobile->stop();
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_008 = 'N'"), 0);
    EXPECT_NE(pasta.Read("cozinha.prn").find("X-BURGUER"), std::string::npos);
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
}

}  // namespace
}  // namespace vantre::test
