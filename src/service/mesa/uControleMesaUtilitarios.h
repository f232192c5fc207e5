#pragma once
// "Utilitários": the cash-desk and fiscal utilities of the service station, opened from the table
// map (Ctrl+U): the SAT device's consultation, cash withdrawals and supplies, the fiscal documents
// console and the reprint screen of closed sales (shown only when their screens are part of the
// program), the checkout scale's test (CKUTILIZABALANCA), the cash drawer (CKUTILIZAGAVETA) and the
// fiscal printer's menu. Every screen it opens is created, shown modally and freed.

#include <memory>

#include "shell/forms/uFrmModelo.h"

class QPushButton;

namespace vantre {

class TDAZaSAT;

class TfrmControleMesaUtilitarios : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleMesaUtilitarios(QWidget* owner);
    ~TfrmControleMesaUtilitarios() override;

    QPushButton* btConsultarSat;
    QPushButton* btSangria;
    QPushButton* btSuprimento;
    QPushButton* btCancelarCupomSat;
    QPushButton* btReimpressaoCupomSat;
    QPushButton* btBalanca;
    QPushButton* btGaveta;
    QPushButton* btECF;
    QPushButton* btCancelarCupomNaoFiscal;
    QPushButton* btReimpressaoCupomNaoFiscal;
    QPushButton* btSair;

    // The SAT component of the menu, set up from the workstation's SAT settings at creation.
    TDAZaSAT& DAZaSAT1() { return *sat_; }

    // The device restarted and consulted; its answer's message is shown whatever its code. A
    // failure (a device library that is missing) is shown and the menu stays.
    void btConsultarSatClick();
    void btSangriaClick();
    void btSuprimentoClick();
    void btCancelarCupomSatClick();
    void btReimpressaoCupomSatClick();
    void btBalancaClick();
    void btGavetaClick();
    void btECFClick();
    void btCancelarCupomNaoFiscalClick();
    void btReimpressaoCupomNaoFiscalClick();

private:
    void ConfiguraSAT();
    std::unique_ptr<TDAZaSAT> sat_;
};

}  // namespace vantre
