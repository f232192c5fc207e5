#pragma once
// "Impressão TEF": shows the card-payment vouchers of the open closing screen and prints them on
// the system's printer, then closes itself.

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vantre {

class TFImpressaoCupom : public QDialog {
    Q_OBJECT
public:
    explicit TFImpressaoCupom(QWidget* owner = nullptr);

    std::string quemChamou;  // "transacaoCOmTef": the closing that has just run
    bool imprimiu = false;
    std::string fila;  // the printer queue; empty: the system's default
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QTimer* Timer1;

    // With quemChamou "transacaoCOmTef": the voucher memos of the first open closing screen
    // (checkout, table, delivery) into the text area, then Imprimir.
    void FormShow();
    // The text area's lines as one job on the default printer queue, titled with CAMIMPCAIXA.
    void Imprimir();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
