/*
 * Edits an item's observation with the on-screen keyboard and keeps it in upper case while it is
 * typed. The text lives only in edObservacaoItem, and Observacao() returns it whichever button
 * closed the dialog, so the caller has to look at Tag first.
 */
#include "sales/uObservacaoTouch.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "sales/TecladoVenda.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmObservacaoTouch::TfrmObservacaoTouch(QWidget* owner, const std::string& observacao_item) : TfrmModelo(owner) {
    setObjectName("frmObservacaoTouch");
    setWindowTitle(QString::fromUtf8("Observação no Item."));
    auto* v = new QVBoxLayout(pnPrincipal);
    edObservacaoItem = new QPlainTextEdit(pnPrincipal);
    edObservacaoItem->setObjectName("edObservacaoItem");
    edObservacaoItem->setPlainText(QString::fromStdString(observacao_item).toUpper());
    v->addWidget(edObservacaoItem, 1);
    tecladoTouch = new TTouchKeyboard(TecladoLetrasVenda(false, false), pnPrincipal);
    tecladoTouch->setMinimumHeight(220);
    v->addWidget(tecladoTouch);
    btConfirmar = AdicionaBotao("btConfirmar", "Confirmar");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    DAZaEnterTab1->SetIgnored({"edObservacaoItem"});
    // Every letter in upper case, the caret kept where it was.
    connect(edObservacaoItem, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edObservacaoItem->toPlainText();
        // setPlainText below raises textChanged again; this test ends that second round, as the
        // text is then already in upper case.
        if (t == t.toUpper()) return;
        QTextCursor c = edObservacaoItem->textCursor();
        // The position is taken before setPlainText, which puts the caret back at the start.
        const int p = c.position();
        edObservacaoItem->setPlainText(t.toUpper());
        c = edObservacaoItem->textCursor();
        c.setPosition(p);
        edObservacaoItem->setTextCursor(c);
    });
    // The key's name is ignored, so each custom key of this keyboard makes the same call.
    connect(tecladoTouch, &TTouchKeyboard::CustomKeyPressed, this, [](const QString&) { LimpaCampoComFoco(); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { btConfirmarClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(900, 460);
}

std::string TfrmObservacaoTouch::Observacao() const { return edObservacaoItem->toPlainText().toStdString(); }

void TfrmObservacaoTouch::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // The caret goes to the end so that typing continues an observation passed in.
    edObservacaoItem->setFocus();
    edObservacaoItem->moveCursor(QTextCursor::End);
}

void TfrmObservacaoTouch::btConfirmarClick() {
    Tag = 1;
    done(1);
}

void TfrmObservacaoTouch::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
