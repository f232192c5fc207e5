#pragma once
// "Menu Fiscal - ECF": the fiscal printer's own outputs (X reading, fiscal-memory readings by
// date or by reduction counter, the Z reduction) and the administrative functions of the
// workstation's card-payment manager. The screen owns its printer and card-payment components,
// set from the workstation's keys when it is created; the printer is activated for each action
// and deactivated after it, whatever the outcome. A report a cut-off run left open on the printer
// is closed before each reading, the card manager's pending work settled first (TPonteECF). A
// printer error is shown and the screen stays. The coupon records a cut left open on the printer
// are settled before each reading and before the card manager starts (TAcertoCuponsECF).

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "ecf/componente/DAZaECF.h"
#include "tef/DAZaTEFD.h"

class QPushButton;
class QRadioButton;
class QLineEdit;

namespace vantre {

class TDateEdit;
class TTEF;
class TPonteECF;
class TAcertoCuponsECF;

class TfrmPDVMenuFiscalECF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPDVMenuFiscalECF(QWidget* owner = nullptr);
    ~TfrmPDVMenuFiscalECF() override;

    TDAZaECF DAZaECF1;
    std::unique_ptr<TTEF> DAZaTEFD1;

    QPushButton *btLeituraX, *btLeituraMF, *btLeituraMFS, *btReducaoZ, *btAdmTEF, *btSair;
    QRadioButton *rbData, *rbCOO;  // "Emissão por intervalo de data", "Emissão por intervalo de COO"
    TDateEdit *edDataInicial, *edDataFinal;
    QLineEdit *edCRZInicial, *edCRZFinal;

    void btLeituraXClick();
    void btLeituraMFClick();
    void btLeituraMFSClick();
    void btReducaoZClick();
    void btAdmTEFClick();

    // The card-payment component's events.
    void DAZaTEFD1ExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem, int& AModalResult);

private:
    // Activates, runs, deactivates; a printer error is shown.
    void Executa(const std::function<void()>& acao);
    // The fiscal-memory reading, complete or simplified, for the range chosen.
    void LeituraMF(bool simplificada);
    // The printer's open coupon records settled (TAcertoCuponsECF); a failure logged.
    void AcertaCupons(TAcertoCuponsECF& acerto);
    std::string erroConfiguracao_;
    std::unique_ptr<TPonteECF> ponte_;
};

}  // namespace vantre
