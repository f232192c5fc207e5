#pragma once
// "Opções Troco": what to do with the change of a payment, give it back ("Troco", the start) or
// keep it as the customer's credit ("Crédito ao Cliente"). The caller reads the checked option.

#include <QDialog>

class QPushButton;
class QRadioButton;

namespace vantre {

class TfrmOpcoesTroco : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpcoesTroco(QWidget* owner = nullptr);

    QRadioButton* rbTroco;
    QRadioButton* rbCreditoCliente;
    QPushButton* btConfirmar;
};

}  // namespace vantre
