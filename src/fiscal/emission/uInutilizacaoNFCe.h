#pragma once
// "Inutilizacao de NFe / NFCe": voids a range of document numbers at the tax authority, for NFC-e
// (model 65) or NF-e (model 55), under the login company's CNPJ.

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmInutilizacaoNFCe : public QDialog {
    Q_OBJECT
public:
    // `tipo_nota` "NFCE": the company's NFC-e series and model 65; anything else its NF-e series
    // and model 55. The year is the current one.
    TfrmInutilizacaoNFCe(QWidget* sender, const std::string& tipo_nota);

    int Tag = 0;
    QLineEdit* edAno;
    QLineEdit* edModelo;
    QLineEdit* edSerie;
    QLineEdit* edNroInicial;
    QLineEdit* edNroFinal;
    QLineEdit* edJustificativa;
    QPushButton* btCancela;
    QPushButton* btConfirma;

    // True when the numbers were voided (the dialog closes); every refusal and failure is shown.
    bool btConfirmaClick();
    void btCancelaClick();
};

}  // namespace vantre
