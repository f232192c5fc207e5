/*
 * Turns a typed gross weight into a net weight and an amount to pay for one product. The
 * constructor builds the fields and the keypad and loads tare and price; edPesoExit works out
 * quantidade and resultado from them, both when editing ends and again on confirmation.
 * btConfirmaClick closes the dialog only once weight, price and amount are all above zero, so the
 * results are meant to be read after Tag 1.
 */
#include "sales/uVendabalcaotouchbalanca.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "base/Dialogs.h"
#include "sales/TecladoVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmVendabalcaotouchbalanca::TfrmVendabalcaotouchbalanca(QWidget* owner, int id_material) : TfrmModelo(owner) {
    setObjectName("frmVendabalcaotouchbalanca");
    setWindowTitle(QString::fromUtf8("Peso do produto"));
    auto* h = new QHBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    auto campo = [&](const char* nome, const char* rotulo, int decimais, bool leitura) {
        auto* e = new TMoneyEdit(pnPrincipal, decimais);
        e->setObjectName(nome);
        e->setMinimumHeight(44);
        e->setReadOnly(leitura);
        if (leitura) e->setFocusPolicy(Qt::NoFocus);
        f->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    edPeso = campo("edPeso", "Peso (kg)", 3, false);
    edTara = campo("edTara", "Tara (kg)", 3, true);
    edValorKg = campo("edValorKg", "Valor do kg", 2, true);
    edValorPagar = campo("edValorPagar", "Valor a pagar", 2, true);
    h->addLayout(f, 1);
    tecladoPeso = new TTouchKeyboard(TecladoPesoVenda(), pnPrincipal);
    tecladoPeso->setMinimumSize(300, 260);
    h->addWidget(tecladoPeso);
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    // 1. The product.
    TQuery q;
    // When no row matches, tara_balanca and valor_kg stay 0, and btConfirmaClick then refuses to
    // confirm because of the price.
    if (AbreSQL(q, "select mat_001,mat_003, mat_004,mat_008,tara_balanca from materiais where sit_001=4 and"
                   " emp_001=:id_empresa and mat_001=:mat_001",
                {ProjetoAtual().iEmp, id_material})) {
        setWindowTitle(QString::fromStdString(q.FieldByName("mat_003").AsString()));
        tara_balanca = q.FieldByName("tara_balanca").AsFloat();
        valor_kg = q.FieldByName("mat_008").AsFloat();
    }
    edTara->SetValue(tara_balanca);
    edValorKg->SetValue(valor_kg);
    connect(edPeso, &QLineEdit::editingFinished, this, [this] { edPesoExit(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(760, 380);
}

void TfrmVendabalcaotouchbalanca::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edPeso->setFocus();
}

void TfrmVendabalcaotouchbalanca::edPesoExit() {
    // 2. A weight from 0 to 99.99.
    const double peso = std::clamp(edPeso->Value(), 0.0, 99.99);
    // The field is rewritten only when the limits changed the value: 120 becomes 99.99 and -1
    // becomes 0.
    if (peso != edPeso->Value()) edPeso->SetValue(peso);
    // With 1.250 typed, a tare of 0.250 and 40.00 per kilo, quantidade is 1.000 and resultado
    // 40.00; a weight below the tare makes both negative.
    quantidade = peso - tara_balanca;
    resultado = quantidade * valor_kg;
    edValorPagar->SetValue(resultado);
}

bool TfrmVendabalcaotouchbalanca::btConfirmaClick() {
    // Worked out again so that the checks below use the weight now in the field, even if
    // editingFinished has not fired for it.
    edPesoExit();
    // 3.
    if (!(edPeso->Value() > 0)) {
        MessageBox("VALOR DO PESO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PESO!", "Alerta",
                   DialogIcon::Information);
        edPeso->clear();
        edPeso->setFocus();
        return false;
    }
    if (!(valor_kg > 0)) {
        MessageBox("VALOR DO PRODUTO NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO PRODUTO!", "Alerta",
                   DialogIcon::Information);
        return false;
    }
    // Weight and price are positive by now, so this catches a weight not above the tare: 0.200
    // against 0.250 gives a negative amount.
    if (!(resultado > 0)) {
        MessageBox("VALOR DO TOTAL NÃO PODE SER 0, POR FAVOR INFORME CORRETAMENTE O VALOR DO TOTAL, VERIFIQUE SE O "
                   "VALOR DO PESO É MAIOR QUE O DA TARA!",
                   "Alerta", DialogIcon::Information);
        return false;
    }
    Tag = 1;
    done(1);
    return true;
}

void TfrmVendabalcaotouchbalanca::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
