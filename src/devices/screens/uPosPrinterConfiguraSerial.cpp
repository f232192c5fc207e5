/*
 * Builds the serial settings dialog and keeps its controls in step with a private device object.
 * Showing the form copies the device into the controls; from then on each change by the operator
 * goes through a handler into the device, which decides what is valid. The handshake list and the
 * two flow boxes describe one linked setting, so after a change to any of them all three are read
 * back from the device. ConfiguraPortaSerial wraps this for a caller: it loads a printer's
 * settings, runs the dialog through the Dialogs interface and copies the result out only on OK.
 */
#include "devices/screens/uPosPrinterConfiguraSerial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/Format.h"
#include "devices/PortMap.h"

namespace vantre {

namespace {
// Adding items to an empty box makes row 0 current, so a box starts on its first entry unless the
// caller picks another row.
QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items, bool editable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    return c;
}
}  // namespace

TfrConfiguraSerial::TfrConfiguraSerial(QWidget* parent) : QDialog(parent), fDevice(std::make_unique<TDAZaDevice>()) {
    setObjectName("frConfiguraSerial");
    setWindowTitle("Porta Serial");
    setWindowFlags(windowFlags() | Qt::Tool);
    setMinimumSize(180, 350);

    QStringList portas;
    for (int i = 1; i <= 9; ++i) portas << QString("COM%1").arg(i);
    for (const auto& p : PortasSeriaisLinux()) portas << QString::fromStdString(p);
    cbxPorta = Combo(this, "cbxPorta", portas, true);
    cbxBaud = Combo(this, "cbxBaud",
                    {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"},
                    true);
    cbxDataBits = Combo(this, "cbxDataBits", {"5", "6", "7", "8"}, false);
    // Row 3 is "8".
    cbxDataBits->setCurrentIndex(3);
    // The rows of this list, the stop bits and the handshaking are cast directly to and from the
    // device's enums, so their order must match the enum order; moving an entry would store a
    // different setting from the one shown.
    cbxParity = Combo(this, "cbxParity", {"None", "Odd", "Even", "Mark", "Space"}, false);
    cbxStopBits = Combo(this, "cbxStopBits", {"1", "1,5", "2"}, false);
    cbxHandShaking = Combo(this, "cbxHandShaking", {"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"}, false);
    chHardFlow = new QCheckBox("HardFlow", this);
    chHardFlow->setObjectName("chHardFlow");
    chSoftFlow = new QCheckBox("SoftFlow", this);
    chSoftFlow->setObjectName("chSoftFlow");
    bOk = new QPushButton("&OK", this);
    bOk->setObjectName("bOk");
    bOk->setDefault(true);
    bCancelar = new QPushButton("Cancelar", this);
    bCancelar->setObjectName("bCancelar");

    auto* layout = new QVBoxLayout(this);
    auto add = [&](const char* caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        // The buddy makes the caption's & shortcut move the focus to the control below it.
        l->setBuddy(w);
        layout->addWidget(l);
        layout->addWidget(w);
    };
    add("&Porta Serial", cbxPorta);
    add("&Baud rate (Bits por Segundo)", cbxBaud);
    add("&Data Bits (Bits de Dados)", cbxDataBits);
    add("&Parity (Paridade)", cbxParity);
    add("&Stop Bits (Bits de Parada)", cbxStopBits);
    add("&Handshaking (Controle de Fluxo)", cbxHandShaking);
    auto* flows = new QHBoxLayout;
    flows->addWidget(chHardFlow);
    flows->addWidget(chSoftFlow);
    layout->addLayout(flows);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bOk);
    buttons->addWidget(bCancelar);
    layout->addLayout(buttons);

    // Unlike the speed, the port is taken on every text change, typed letters and setEditText
    // included.
    connect(cbxPorta, &QComboBox::currentTextChanged, this, [this] { cbxPortaChange(); });
    // The speed is taken when chosen or when typing ends, never from each keystroke (typing
    // 250000 would otherwise stop at "2" with the range message).
    connect(cbxBaud, &QComboBox::activated, this, [this] { cbxBaudChange(); });
    connect(cbxBaud->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbxBaudChange(); });
    // The activated and clicked signals come only from the operator, so filling the controls from
    // code does not write back into the device.
    connect(cbxDataBits, &QComboBox::activated, this, [this] { cbxDataBitsChange(); });
    connect(cbxParity, &QComboBox::activated, this, [this] { cbxParityChange(); });
    connect(cbxStopBits, &QComboBox::activated, this, [this] { cbxStopBitsChange(); });
    connect(cbxHandShaking, &QComboBox::activated, this, [this] { cbxHandShakingChange(); });
    connect(chHardFlow, &QCheckBox::clicked, this, [this] { chHardFlowClick(); });
    connect(chSoftFlow, &QCheckBox::clicked, this, [this] { chSoftFlowClick(); });
    connect(bOk, &QPushButton::clicked, this, [this] {
        Tag = 1;
        accept();
    });
    connect(bCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
}

TfrConfiguraSerial::~TfrConfiguraSerial() = default;

void TfrConfiguraSerial::showEvent(QShowEvent* e) {
    // Filled before the base class handles the event, so the dialog shows the device's current
    // values each time it opens.
    FormShow();
    if (parentWidget() == nullptr) {
        if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(e);
}

// Leaves the port box alone: its text is set by ConfiguraPortaSerial or typed by the operator.
void TfrConfiguraSerial::FormShow() {
    QSignalBlocker b1(cbxBaud), b2(cbxDataBits), b3(cbxParity), b4(cbxStopBits);
    int baud = cbxBaud->findText(QString::number(fDevice->Baud()), Qt::MatchExactly);
    cbxBaud->setCurrentIndex(baud);
    // A speed outside the list, such as 250000, gives row -1; the field is emptied so no earlier
    // text stands for it, while the device keeps its rate.
    if (baud < 0) cbxBaud->setEditText(QString());
    cbxDataBits->setCurrentIndex(cbxDataBits->findText(QString::number(fDevice->Data()), Qt::MatchExactly));
    cbxParity->setCurrentIndex(int(fDevice->Parity()));
    cbxStopBits->setCurrentIndex(int(fDevice->Stop()));
    VerificaFlow();
}

// The device is the authority here: choosing RTS/CTS also ticks HardFlow, and ticking SoftFlow
// moves the list to XON/XOFF. The signals are blocked while the three controls are brought into
// line.
void TfrConfiguraSerial::VerificaFlow() {
    QSignalBlocker b1(cbxHandShaking), b2(chHardFlow), b3(chSoftFlow);
    cbxHandShaking->setCurrentIndex(int(fDevice->HandShake()));
    chHardFlow->setChecked(fDevice->HardFlow());
    chSoftFlow->setChecked(fDevice->SoftFlow());
}

template <class F>
void TfrConfiguraSerial::Aplicar(F&& f) {
    try {
        f();
    } catch (const Exception& e) {
        MessageBox(e.Message(), "Erro", DialogIcon::Error);
    }
}

void TfrConfiguraSerial::cbxPortaChange() {
    Aplicar([&] { fDevice->SetPorta(cbxPorta->currentText().toStdString()); });
}

void TfrConfiguraSerial::cbxBaudChange() {
    // The range is checked by the device, not here: "20" converts well and is then refused, while
    // "abc" already fails in StrToInt. Both end in a message from Aplicar.
    Aplicar([&] { fDevice->SetBaud(StrToInt(cbxBaud->currentText().trimmed().toStdString())); });
}

void TfrConfiguraSerial::cbxDataBitsChange() {
    Aplicar([&] { fDevice->SetData(StrToInt(cbxDataBits->currentText().toStdString())); });
}

void TfrConfiguraSerial::cbxParityChange() { fDevice->SetParity(TDAZaSerialParity(cbxParity->currentIndex())); }
void TfrConfiguraSerial::cbxStopBitsChange() { fDevice->SetStop(TDAZaSerialStop(cbxStopBits->currentIndex())); }

void TfrConfiguraSerial::cbxHandShakingChange() {
    fDevice->SetHandShake(TDAZaHandShake(cbxHandShaking->currentIndex()));
    VerificaFlow();
}

void TfrConfiguraSerial::chHardFlowClick() {
    // Unticking the box while RTS/CTS is set takes the handshake back to "Nenhum", which is why
    // the list has to be refreshed too.
    fDevice->SetHardFlow(chHardFlow->isChecked());
    VerificaFlow();
}

void TfrConfiguraSerial::chSoftFlowClick() {
    fDevice->SetSoftFlow(chSoftFlow->isChecked());
    VerificaFlow();
}

int TfrConfiguraSerialModal::Exec() { return form_.exec() == QDialog::Accepted ? 1 : 2; }

// Works on the form's own device throughout, so cancelling needs no undo: the function returns
// before either argument is written.
bool ConfiguraPortaSerial(TDAZaDevice& impressora, std::string& textoPorta, QWidget* parent) {
    TfrConfiguraSerial form(parent);
    form.Device().SetPorta(impressora.Porta());
    {
        // Without the blocker, setting the text would call cbxPortaChange and overwrite the port
        // just taken from the printer, perhaps with an error message before the dialog is even
        // shown.
        QSignalBlocker block(form.cbxPorta);
        form.cbxPorta->setEditText(QString::fromStdString(textoPorta));
    }
    form.Device().SetParamsString(impressora.ParamsString());
    TfrConfiguraSerialModal modal(form);
    if (GetDialogs().ExecuteModal(modal) != 1) return false;
    // The chosen port goes back only as text, taken from the form's device and not from the box;
    // the printer device receives the line parameters, but its own port is not changed here.
    textoPorta = form.Device().Porta();
    impressora.SetParamsString(form.Device().ParamsString());
    return true;
}

}  // namespace vantre
