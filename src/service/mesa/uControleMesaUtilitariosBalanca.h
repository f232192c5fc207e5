#pragma once
// "Testar Balança": one reading of the workstation's checkout scale (the settings of order entry,
// CBBALANCA* and EDBALANCATIMEOUT), shown in "Peso Lido:", "Resposta" (what the scale answered) and
// "Mensagem" (why no weight came). A time-out setting of 1000 ms or less reads with 2000 ms.

#include <memory>
#include <string>

#include "shell/forms/uFrmModelo.h"

class QLineEdit;
class QPushButton;

namespace vantre {

class TDAZaBAL;

class TfrmControleMesaUtilitariosBalanca : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleMesaUtilitariosBalanca(QWidget* owner);
    ~TfrmControleMesaUtilitariosBalanca() override;

    QPushButton* btTestarLeitura;
    QLineEdit* edPesoLido;
    QLineEdit* edResposta;
    QLineEdit* edMensagem;
    QPushButton* btSair;

    // The scale of the screen; nullptr when its settings could not be read (the test then shows why).
    TDAZaBAL* Balanca() { return balanca_.get(); }
    // The time-out the test reads with.
    int TimeOutLeitura() const;

    // One reading: the button off while it runs, the scale switched off, on, read once and off.
    // An error is shown ("Erro ao executar o teste, verifique as configurações! ...").
    void btTestarLeituraClick();

private:
    std::unique_ptr<TDAZaBAL> balanca_;
    std::string erroConfiguracao_;
    int timeout_ = 0;
};

// The reading's time-out for a setting: 2000 for 1000 or less, else the setting.
int TimeOutTesteBalanca(int configurado);

}  // namespace vantre
