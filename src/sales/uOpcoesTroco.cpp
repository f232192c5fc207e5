/*
 * Offers two exclusive options and a confirm button, and changes nothing itself. The radio buttons
 * share one parent, so Qt lets just one be checked.
 */
#include "sales/uOpcoesTroco.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vantre {

TfrmOpcoesTroco::TfrmOpcoesTroco(QWidget* owner) : QDialog(owner) {
    setObjectName("frmOpcoesTroco");
    setProperty("classe", "TfrmOpcoesTroco");
    setWindowTitle(QString::fromUtf8("Opções Troco"));
    auto* v = new QVBoxLayout(this);
    rbTroco = new QRadioButton("Troco", this);
    rbTroco->setObjectName("rbTroco");
    // Checked from the start, so there is a choice even when Confirmar is pressed at once; that
    // gives Accepted, closing the window another way gives Rejected.
    rbTroco->setChecked(true);
    rbCreditoCliente = new QRadioButton(QString::fromUtf8("Crédito ao Cliente"), this);
    rbCreditoCliente->setObjectName("rbCreditoCliente");
    btConfirmar = new QPushButton("Confirmar", this);
    btConfirmar->setObjectName("btConfirmar");
    for (QWidget* w : {static_cast<QWidget*>(rbTroco), static_cast<QWidget*>(rbCreditoCliente),
                       static_cast<QWidget*>(btConfirmar)})
        v->addWidget(w);
    connect(btConfirmar, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace vantre
