#pragma once
// TfrConfiguraSerial: the small modal dialog in which the operator sets a receipt printer's port
// and serial line parameters. It edits a device of its own; every control writes straight into
// it; the dialog never opens the port.

#include <QDialog>
#include <memory>
#include <string>

#include "base/Dialogs.h"
#include "devices/DAZaDevice.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace vantre {

class TfrConfiguraSerial : public QDialog {
    Q_OBJECT
public:
    explicit TfrConfiguraSerial(QWidget* parent = nullptr);
    ~TfrConfiguraSerial() override;

    TDAZaDevice& Device() { return *fDevice; }
    int Tag = 0;

    QComboBox* cbxPorta = nullptr;
    QComboBox* cbxBaud = nullptr;
    QComboBox* cbxDataBits = nullptr;
    QComboBox* cbxParity = nullptr;
    QComboBox* cbxStopBits = nullptr;
    QComboBox* cbxHandShaking = nullptr;
    QCheckBox* chHardFlow = nullptr;
    QCheckBox* chSoftFlow = nullptr;
    QPushButton* bOk = nullptr;
    QPushButton* bCancelar = nullptr;

    // Handlers (tests call them directly).
    void FormShow();
    void cbxPortaChange();
    void cbxBaudChange();
    void cbxDataBitsChange();
    void cbxParityChange();
    void cbxStopBitsChange();
    void cbxHandShakingChange();
    void chHardFlowClick();
    void chSoftFlowClick();
    void VerificaFlow();  // shows the handshake and both flow boxes again

protected:
    void showEvent(QShowEvent* e) override;

private:
    template <class F>
    void Aplicar(F&& f);

    std::unique_ptr<TDAZaDevice> fDevice;
};

// The dialog as a modal screen of the Dialogs interface (its result: 1 OK, 2 cancelled).
class TfrConfiguraSerialModal : public ModalScreen {
public:
    explicit TfrConfiguraSerialModal(TfrConfiguraSerial& form) : form_(form) {}
    std::string ScreenName() const override { return "TfrConfiguraSerial"; }
    int Exec() override;
    TfrConfiguraSerial& Form() { return form_; }

private:
    TfrConfiguraSerial& form_;
};

// What the printer settings screen does with the dialog: the dialog's device takes the printer
// device's port and parameters and the port text of the screen; on OK the port text and the
// printer device's ParamsString take the dialog's. True when confirmed.
bool ConfiguraPortaSerial(TDAZaDevice& impressora, std::string& textoPorta, QWidget* parent = nullptr);

}  // namespace vantre
