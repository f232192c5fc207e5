/*
 * Shows one memo in two modes: a justification that must be typed, or a history that can only be
 * read. The two Criar functions pick the mode through a constructor flag, which sets the label,
 * the read-only state and whether a blank text is refused. SolicitaJustificativa runs the first
 * mode modally and gives the text back.
 */
#include "shell/forms/uMemo.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/forms/Telas.h"

namespace vantre {

TfrmMemo::TfrmMemo(const std::string& Nome_Janela, const std::string& Titulo, const std::string& Corpo_Titulo,
                   bool historico)
    : TfrmModelo(nullptr), historico_(historico) {
    setObjectName("frmMemo");
    setWindowTitle(QString::fromStdString(Nome_Janela));
    auto* v = new QVBoxLayout(pnPrincipal);
    lbTitulo = new QLabel(QString::fromStdString(Titulo), pnPrincipal);
    lbTitulo->setObjectName("lbTitulo");
    edTitulo = new QLineEdit(QString::fromStdString(Corpo_Titulo), pnPrincipal);
    edTitulo->setObjectName("edTitulo");
    edTitulo->setReadOnly(true);
    // The title is for reading only, so it is left out of the focus order.
    edTitulo->setFocusPolicy(Qt::NoFocus);
    lbObs = new QLabel(historico ? QString::fromUtf8("Histórico") : QString("Justificativa"), pnPrincipal);
    lbObs->setObjectName("lbObs");
    Memo1 = new QPlainTextEdit(pnPrincipal);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(historico);
    lbNumCaracteres = new QLabel("0 Caracter(es)", pnPrincipal);
    lbNumCaracteres->setObjectName("lbNumCaracteres");
    for (QWidget* w : {static_cast<QWidget*>(lbTitulo), static_cast<QWidget*>(edTitulo),
                       static_cast<QWidget*>(lbObs), static_cast<QWidget*>(Memo1),
                       static_cast<QWidget*>(lbNumCaracteres)})
        v->addWidget(w);
    // Added first so that it ends up at the right edge, with Confirma to its left.
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    Memo1->installEventFilter(this);
    // Connected before any text is set, so the history filled in by Criar_Historico is counted as
    // well.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { AtualizaContador(); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { btConfirmaClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    resize(520, 320);
}

std::unique_ptr<TfrmMemo> TfrmMemo::Criar_Justificativa(const std::string& Nome_Janela, const std::string& Titulo,
                                                        const std::string& Corpo_Titulo) {
    return std::unique_ptr<TfrmMemo>(new TfrmMemo(Nome_Janela, Titulo, Corpo_Titulo, false));
}

std::unique_ptr<TfrmMemo> TfrmMemo::Criar_Historico(const std::string& Nome_Janela, const std::string& Titulo,
                                                    const std::string& Corpo_Titulo, const std::string& Historico) {
    std::unique_ptr<TfrmMemo> tela(new TfrmMemo(Nome_Janela, Titulo, Corpo_Titulo, true));
    // Set after construction, when the counter is already listening: "linha 1" and "linha 2"
    // joined by a line break show 15 characters.
    tela->Memo1->setPlainText(QString::fromStdString(Historico));
    return tela;
}

std::string TfrmMemo::Texto() const { return Memo1->toPlainText().toStdString(); }

void TfrmMemo::AtualizaContador() {
    // Outer blanks are left out of the count, which matches the check in btConfirmaClick: a text
    // of blanks shows 0 and is refused.
    lbNumCaracteres->setText(
        QString::fromStdString(Format("%d Caracter(es)", {int(Utf8Length(Trim(Texto())))})));
}

bool TfrmMemo::btConfirmaClick() {
    // A history skips this check, since the reader could not fill in an empty one.
    if (!historico_ && Trim(Texto()).empty()) {
        MessageBox("É necessário informar uma justificativa.", "Atenção", DialogIcon::Information);
        Memo1->setFocus();
        return false;
    }
    accept();
    return true;
}

// Goes through the frame's reject, whose question depends on a btSalvar button; the constructor
// here creates none.
void TfrmMemo::btCancelaClick() { reject(); }

bool TfrmMemo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter leaves the memo for Confirma instead of starting a new line. The key is
            // consumed even when the button is disabled, so a line break cannot be typed, though
            // pasted text may contain some.
            if (btConfirma->isEnabled()) btConfirma->setFocus();
            return true;
        }
    }
    return TfrmModelo::eventFilter(watched, event);
}

void SolicitaJustificativa(const std::string& nome_janela, const std::string& titulo, const std::string& corpo_titulo,
                           std::string& texto) {
    auto tela = TfrmMemo::Criar_Justificativa(nome_janela, titulo, corpo_titulo);
    // A cancel overwrites texto with an empty string. Since a blank justification cannot be
    // confirmed, the caller can take empty to mean cancelled. Confirmed text comes back untrimmed.
    texto = ExibeModal(*tela, "TfrmMemo") == QDialog::Accepted ? tela->Texto() : std::string();
}

}  // namespace vantre
