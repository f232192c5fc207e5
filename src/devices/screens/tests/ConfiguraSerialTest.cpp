// The serial settings dialog: filling from the device, the linked flow refresh, the speed field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "devices/screens/uPosPrinterConfiguraSerial.h"
#include "support/ScriptedDialogs.h"

namespace vantre {
namespace {

QApplication& App() {
    // QApplication takes argc by reference and keeps using argv, so both need static storage to
    // live as long as the application.
    static int argc = 1;
    static char name[] = "vantre_devices_screens_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

struct Shown {
    std::string baud, data, parity, stop, handshake;
    bool hard, soft;
};
// Reads the texts the operator sees, not row numbers, so a wrong item order in a list would show
// up as a wrong word. For the editable speed box this is the edit text, which is empty when no row
// matches.
Shown Read(TfrConfiguraSerial& f) {
    return {f.cbxBaud->currentText().toStdString(), f.cbxDataBits->currentText().toStdString(),
            f.cbxParity->currentText().toStdString(), f.cbxStopBits->currentText().toStdString(),
            f.cbxHandShaking->currentText().toStdString(), f.chHardFlow->isChecked(), f.chSoftFlow->isChecked()};
}

// Each case goes from a parameter string through the device to the controls. The third one names
// no handshake, yet HARDFLOW alone must show RTS/CTS as well as the ticked box.
TEST(ConfiguraSerial, FillsTheControlsFromTheDevice) {
    App();
    struct Case {
        std::string params;
        Shown shown;
    } cases[] = {
        {"", {"9600", "8", "None", "1", "Nenhum", false, false}},
        {"BAUD=38400 HANDSHAKE=DTR/DSR", {"38400", "8", "None", "1", "DTR/DSR", false, false}},
        {"BAUD=4800 DATA=7 PARITY=E STOP=2 HARDFLOW", {"4800", "7", "Even", "2", "RTS/CTS", true, false}},
        {"BAUD=250000", {"", "8", "None", "1", "Nenhum", false, false}},  // a speed not in the list
    };
    for (const auto& c : cases) {
        // A new form per case starts from a new device, so no parameter carries over from the case
        // before.
        TfrConfiguraSerial f;
        f.Device().SetParamsString(c.params);
        f.FormShow();
        Shown s = Read(f);
        EXPECT_EQ(s.baud, c.shown.baud) << c.params;
        EXPECT_EQ(s.data, c.shown.data);
        EXPECT_EQ(s.parity, c.shown.parity);
        EXPECT_EQ(s.stop, c.shown.stop);
        EXPECT_EQ(s.handshake, c.shown.handshake);
        EXPECT_EQ(s.hard, c.shown.hard);
        EXPECT_EQ(s.soft, c.shown.soft);
    }
    TfrConfiguraSerial f;
    EXPECT_EQ(f.windowTitle().toStdString(), "Porta Serial");
    EXPECT_EQ(f.cbxPorta->currentText().toStdString(), "COM1");
    // The fixed names COM1 to COM9 fill rows 0 to 8; ports found on the machine come after them,
    // so only these rows can be checked.
    EXPECT_EQ(f.cbxPorta->itemText(8).toStdString(), "COM9");
    EXPECT_GE(f.minimumHeight(), 350);
}

// The handlers are called by hand because setCurrentIndex and setChecked do not emit the activated
// and clicked signals the dialog listens to.
TEST(ConfiguraSerial, LinkedFlowRefresh) {
    App();
    TfrConfiguraSerial f;
    f.FormShow();
    f.cbxHandShaking->setCurrentIndex(2);  // RTS/CTS
    f.cbxHandShakingChange();
    EXPECT_TRUE(f.chHardFlow->isChecked());
    EXPECT_FALSE(f.chSoftFlow->isChecked());
    // HardFlow is still ticked here: the latest choice wins, and the handshake moves from RTS/CTS
    // to XON/XOFF.
    f.chSoftFlow->setChecked(true);
    f.chSoftFlowClick();
    EXPECT_EQ(f.cbxHandShaking->currentText().toStdString(), "XON/XOFF");
    f.cbxHandShaking->setCurrentIndex(2);
    f.cbxHandShakingChange();
    f.chHardFlow->setChecked(false);
    f.chHardFlowClick();
    EXPECT_EQ(f.cbxHandShaking->currentText().toStdString(), "Nenhum");
    f.chHardFlow->setChecked(true);
    f.chHardFlowClick();
    EXPECT_EQ(f.cbxHandShaking->currentText().toStdString(), "RTS/CTS");
    EXPECT_TRUE(f.chHardFlow->isChecked());
    // The speed, data bits, parity and stop bits still have their defaults, and the string leaves
    // them out.
    EXPECT_EQ(f.Device().ParamsString(), "HANDSHAKE=RTS/CTS HARDFLOW");
}

TEST(ConfiguraSerial, SpeedFieldAcceptsOddRatesAndRefusesBadOnes) {
    App();
    test::ScriptedDialogs dialogs;
    TfrConfiguraSerial f;
    f.FormShow();
    f.cbxBaud->setEditText("250000");
    // Emitted by hand to stand for the end of typing; it reaches cbxBaudChange through the
    // dialog's own connection.
    f.cbxBaud->lineEdit()->editingFinished();
    EXPECT_EQ(f.Device().ParamsString(), "BAUD=250000");
    f.cbxBaud->setEditText("20");
    f.cbxBaudChange();
    EXPECT_EQ(dialogs.LastMessage(), "Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600");
    // Not a number at all, so the conversion fails before the device sees a value; that makes the
    // second message.
    f.cbxBaud->setEditText("abc");
    f.cbxBaudChange();
    EXPECT_EQ(dialogs.Messages().size(), 2u);
    EXPECT_EQ(f.Device().Baud(), 250000);  // unchanged by the refused values
}

TEST(ConfiguraSerial, ThePrinterSettingsUseOfTheDialog) {
    App();
    test::ScriptedDialogs dialogs;
    TDAZaDevice impressora;
    impressora.SetPorta("COM2");
    impressora.SetParamsString("BAUD=38400 HANDSHAKE=DTR/DSR");
    std::string porta = "COM2";
    dialogs.OnModal("TfrConfiguraSerial", [](ModalScreen& s) {
        auto& f = static_cast<TfrConfiguraSerialModal&>(s).Form();
        // The script takes the place of the real exec, so no show event fills the controls and
        // FormShow has to be called here.
        f.FormShow();
        EXPECT_EQ(f.cbxBaud->currentText().toStdString(), "38400");
        // No handler call is needed for the port: setEditText emits currentTextChanged, which is
        // connected to cbxPortaChange.
        f.cbxPorta->setEditText("COM3");
        f.chHardFlow->setChecked(true);
        f.chHardFlowClick();
        return 1;
    });
    EXPECT_TRUE(ConfiguraPortaSerial(impressora, porta));
    EXPECT_EQ(porta, "COM3");
    EXPECT_EQ(impressora.ParamsString(), "BAUD=38400 HANDSHAKE=RTS/CTS HARDFLOW");

    dialogs.OnModal("TfrConfiguraSerial", [](ModalScreen& s) {
        auto& f = static_cast<TfrConfiguraSerialModal&>(s).Form();
        f.cbxPorta->setEditText("COM9");
        // Changes only the dialog's own device; with result 2 neither this speed nor the port may
        // reach the printer.
        f.Device().SetParamsString("BAUD=1200");
        return 2;  // cancelled
    });
    EXPECT_FALSE(ConfiguraPortaSerial(impressora, porta));
    EXPECT_EQ(porta, "COM3");
    EXPECT_EQ(impressora.ParamsString(), "BAUD=38400 HANDSHAKE=RTS/CTS HARDFLOW");
}

}  // namespace
}  // namespace vantre
