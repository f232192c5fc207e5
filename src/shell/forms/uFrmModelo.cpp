/*
 * Builds the common frame of a main panel above a button strip and guards its closing. Derived
 * screens fill pnPrincipal and add buttons through AdicionaBotao; reject then asks
 * AlteracoesPendentes whether a question is needed before closing.
 */
#include "shell/forms/uFrmModelo.h"

#include <QFormLayout>
#include <QLineEdit>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "ui/DAZaEnterTab.h"
#include "ui/GridStyles.h"

namespace vantre {

TfrmModelo::TfrmModelo(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(TahomaFont(13));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    pnPrincipal = new QFrame(this);
    pnPrincipal->setObjectName("pnPrincipal");
    pnPrincipal->setStyleSheet("QFrame#pnPrincipal { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #C9D8E4, stop:1 #84A6C1); }");
    v->addWidget(pnPrincipal, 1);
    pnBotoes = new QFrame(this);
    pnBotoes->setObjectName("pnBotoes");
    pnBotoes->setFixedHeight(49);
    pnBotoes->setStyleSheet("QFrame#pnBotoes { background: #84A6C1; }");
    botoes_ = new QHBoxLayout(pnBotoes);
    botoes_->setContentsMargins(6, 6, 6, 6);
    botoes_->addStretch(1);
    v->addWidget(pnBotoes);
    DAZaEnterTab1 = new TDAZaEnterTab(this);
}

bool TfrmModelo::AlteracoesPendentes() const {
    // The button is found by its object name, so a screen without a btSalvar closes without
    // asking. isVisibleTo looks at the button's state within the dialog, so it works even while
    // the dialog itself is hidden.
    const auto* salvar = findChild<QPushButton*>(QStringLiteral("btSalvar"));
    return salvar && salvar->isVisibleTo(this) && salvar->isEnabled();
}

void TfrmModelo::reject() {
    // "No" is the preselected answer, and anything but Yes keeps the screen open.
    if (AlteracoesPendentes() &&
        MessageBox("Existem alterações que não foram salvas. Deseja sair sem salvá-las?", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    QDialog::reject();
}

void TfrmModelo::SilenciaControles() {
    // The search is recursive, so controls nested in panels are silenced too.
    for (QWidget* w : findChildren<QWidget*>()) w->blockSignals(true);
}

QPushButton* TfrmModelo::AdicionaBotao(const QString& nome, const QString& caption) {
    auto* b = new QPushButton(caption, pnBotoes);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    b->setMinimumHeight(35);
    // Adding Cancelar and then Confirma therefore shows Confirma, Cancelar from left to right.
    botoes_->insertWidget(1, b);  // after the stretch: left of the buttons placed before
    return b;
}

QLineEdit* AdicionaCampoTexto(QFormLayout& layout, const char* nome, const char* rotulo, int tamanho) {
    auto* e = new QLineEdit(layout.parentWidget());
    e->setObjectName(nome);
    // Zero keeps Qt's own length limit.
    if (tamanho > 0) e->setMaxLength(tamanho);
    layout.addRow(QString::fromUtf8(rotulo), e);
    return e;
}

}  // namespace vantre
