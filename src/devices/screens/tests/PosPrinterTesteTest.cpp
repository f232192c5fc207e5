// The receipt-printer set-up screen: the role's file, model and port rules, activation, status.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <filesystem>

#include "base/SettingsStore.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "devices/screens/uPosPrinterTeste.h"
#include "support/ScriptedDialogs.h"
#include "support/TcpPeer.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// One application per test program: the serial dialog's tests may have made it already.
QApplication& App() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    // Static because QApplication keeps referring to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "vantre_devices_screens_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(PosPrinterTeste, FirstOpeningWritesEveryKeyAndTheLoaderReadsThem) {
    App();
    test::TempFolder tmp;
    test::ScriptedDialogs dialogs;
    // A role name made only of blanks gives no screen.
    EXPECT_EQ(TFrmPosPrinterConfig::Criar("  "), nullptr);
    auto f = TFrmPosPrinterConfig::Criar("BALCAO");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle().toStdString(), "Configuração de impressora ESC/POS - BALCAO");
    // The role's file is already there once the screen has been created, before anything is edited
    // or closed.
    EXPECT_TRUE(std::filesystem::exists(tmp.File("CONF/IMP_BALCAO.xml")));
    EXPECT_EQ(f->seColunas->value(), 48);
    EXPECT_EQ(f->seLinhasPular->value(), 5);
    EXPECT_EQ(f->cbxPagCodigo->currentText().toStdString(), "pc1252");
    EXPECT_TRUE(f->cbTraduzirTags->isChecked());
    EXPECT_EQ(f->seQRCodeTipo->value(), 1);  // a missing TIPO shows within the control's range

    // The model's enum value doubles as its row in the list, both here and when the reopened
    // screen is checked.
    f->cbxModelo->setCurrentIndex(int(ppEscBematech));
    f->cbxModeloChange();
    // A file path as the port lets the loader work without a printer.
    f->cbxPorta->setEditText(QString::fromStdString(tmp.File("balcao.prn")));
    f->edLog->setText("");
    f->close();  // closing without activating writes every key
    const std::string arq = tmp.File("CONF/IMP_BALCAO.xml");
    // The default passed is false, so a true result can only come from the file.
    EXPECT_TRUE(LerLogicoXML("TRADUZIRTAGS", arq, false));
    // Getting the default back shows that the row is missing, not merely empty.
    EXPECT_EQ(LerTextoXML("ARQLOG", arq, "absent"), "absent");  // an empty log field removes the row

    TDAZaPosPrinter pp;
    // The lower-case role must find the file that was written for "BALCAO".
    ASSERT_TRUE(CarregaConfigImpressoraPOS(pp, "balcao"));
    EXPECT_EQ(pp.Modelo(), ppEscBematech);
    // The 5 is the value the screen showed in seLinhasPular when first opened, now read back
    // through the file.
    EXPECT_EQ(pp.LinhasEntreCupons, 5);
    EXPECT_EQ(pp.PaginaDeCodigo, pc1252);
    EXPECT_TRUE(pp.TraduzirTags());
    pp.Desativar();

    // Reopened, the screen shows what it wrote.
    auto g = TFrmPosPrinterConfig::Criar("BALCAO");
    EXPECT_EQ(g->cbxModelo->currentIndex(), int(ppEscBematech));
    EXPECT_EQ(g->cbxPorta->currentText().toStdString(), tmp.File("balcao.prn"));
}

TEST(PosPrinterTeste, ExternalModelPortAndActivationFailure) {
    App();
    test::TempFolder tmp;
    test::ScriptedDialogs dialogs;
    auto f = TFrmPosPrinterConfig::Criar("COZINHA");
    f->cbxModelo->setCurrentIndex(int(ppExterno));
    f->cbxModeloChange();
    // The external model forces the port to "NULL" and locks the field; going back to another
    // model must empty and unlock it, so "NULL" does not stay behind as a port.
    EXPECT_EQ(f->cbxPorta->currentText().toStdString(), "NULL");
    EXPECT_FALSE(f->cbxPorta->isEnabled());
    EXPECT_EQ(f->DAZaPosPrinter1().Modelo(), ppExterno);
    f->cbxModelo->setCurrentIndex(int(ppEscPosEpson));
    f->cbxModeloChange();
    EXPECT_EQ(f->cbxPorta->currentText().toStdString(), "");
    EXPECT_TRUE(f->cbxPorta->isEnabled());

    // Nothing is expected to listen on port 1 of the local machine, so the connection fails at
    // once without a printer.
    f->cbxPorta->setEditText("TCP:127.0.0.1:1");
    f->bAtivarClick();
    ASSERT_FALSE(dialogs.Messages().empty());
    // rfind with position 0 matches only at the start, so the test fixes the message's opening and
    // leaves the error detail, which depends on the system, open.
    EXPECT_EQ(dialogs.Messages().back().rfind(
                  "Erro ao ativar a porta da impressora, verifique a porta!!! Detalhe do erro:\r\n", 0),
              0u);
    EXPECT_EQ(dialogs.Shown().back().Title, "Atenção");
    // A failed activation leaves the caption at "Ativar" and the screen enabled, so the operator
    // can correct the port and try again.
    EXPECT_EQ(f->bAtivar->text().toStdString(), "Ativar");
    EXPECT_TRUE(f->isEnabled());
}

TEST(PosPrinterTeste, StatusLineAndPrinting) {
    App();
    test::TempFolder tmp;
    test::ScriptedDialogs dialogs;
    test::TcpPeer peer;
    // The answers are set before activation so that the peer is ready for any query sent from then
    // on. The one-byte replies are built with std::string(1, '\0') because a "\0" literal would
    // convert to an empty string.
    peer.Answer("\x1DI2", std::string(1, '\0'));
    peer.Answer("\x1DIB", std::string(1, '\0'));
    peer.Answer("\x1DIA", std::string(1, '\0'));
    peer.Answer("\x1DIC", std::string(1, '\0'));
    peer.Answer("\x1DID", std::string(1, '\0'));
    peer.Answer("\x10\x04\x01", "\x16");
    // 0x36 is 0x12, the value answered to the last query, with 0x04 and 0x20 added: two extra bits
    // for the two conditions the status line has to name.
    peer.Answer("\x10\x04\x02", "\x36");  // cover open, no paper
    peer.Answer("\x10\x04\x04", "\x12");
    auto f = TFrmPosPrinterConfig::Criar("CAIXA");
    f->cbxModelo->setCurrentIndex(int(ppEscPosEpson));
    f->cbxModeloChange();
    f->cbxPorta->setEditText(QString::fromStdString("TCP:127.0.0.1:" + std::to_string(peer.Port())));
    f->bAtivarClick();
    // On failure the last dialog text is printed, which tells why the activation was refused.
    ASSERT_EQ(f->bAtivar->text().toStdString(), "Desativar") << dialogs.LastMessage();
    // The port is in the file as soon as activation succeeds, without closing the screen.
    EXPECT_EQ(LerTextoXML("PORTA", f->ArquivoConfiguracao(), ""), "TCP:127.0.0.1:" + std::to_string(peer.Port()));
    f->bLerStatusClick();
    EXPECT_TRUE(f->mImp->toPlainText().endsWith("stSemPapel, stTampaAberta, "));
    f->bLimparClick();
    f->mImp->setPlainText("<n>ok</n>");
    f->bImprimirClick();
    // Waits for at least one byte beyond what activation and status already sent. The bold tag
    // must become ESC ! with 0x08 before the text and another ESC ! after it, whose parameter is
    // not checked.
    EXPECT_NE(peer.WaitFor(peer.Received().size() + 1).find("\x1B!\x08ok\x1B!"), std::string::npos);
    f->bAjudaClick();
    EXPECT_TRUE(f->mImp->toPlainText().contains("<ce> - Bloco - Texto Centralizado"));
    // The same button closes the port when it is active, and its caption goes back to "Ativar".
    f->bAtivarClick();
    EXPECT_EQ(f->bAtivar->text().toStdString(), "Ativar");
}

}  // namespace
}  // namespace vantre
