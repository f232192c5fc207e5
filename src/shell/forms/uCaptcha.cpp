/*
 * Shows a captcha picture from a FonteCaptcha and hands the typed answer back to that same source.
 * The constructor loads no picture: the first window activation does, and later activations or the
 * link fetch a new one. A failed load sets a flag that makes the next activation skip its request.
 * The answer reaches the source only through btOKClick, so a cancel leaves the source as it was.
 */
#include "shell/forms/uCaptcha.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "ui/GridStyles.h"

namespace vantre {

// The source is kept by reference and has to outlive the dialog.
TfrmCaptcha::TfrmCaptcha(QWidget* owner, FonteCaptcha& fonte) : QDialog(owner), fonte_(fonte) {
    setObjectName("frmCaptcha");
    setWindowTitle("Consultar CNPJ - Digite o Captcha");
    setFont(TahomaFont(13));
    auto* v = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(300, 90);
    v->addWidget(Image1, 1);
    lblAtualizarCaptcha = new QLabel("<a href=\"#\">Atualizar Captcha</a>", this);
    lblAtualizarCaptcha->setObjectName("lblAtualizarCaptcha");
    v->addWidget(lblAtualizarCaptcha);
    edtCaptcha = new QLineEdit(this);
    edtCaptcha->setObjectName("edtCaptcha");
    v->addWidget(edtCaptcha);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btOK = new QPushButton("OK", this);
    btOK->setObjectName("btOK");
    btCancelar = new QPushButton("Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    for (QPushButton* b : {btOK, btCancelar}) {
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    connect(lblAtualizarCaptcha, &QLabel::linkActivated, this, [this] { AtualizaCaptcha(); });
    // textEdited fires for the user's typing and not for setText, so the handler does not call
    // itself. setText moves the cursor to the end, hence the saved position: a "b" typed inside
    // "AC" gives "ABC" with the cursor still after the B.
    connect(edtCaptcha, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edtCaptcha->cursorPosition();
        edtCaptcha->setText(t.toUpper());
        edtCaptcha->setCursorPosition(pos);
    });
    edtCaptcha->installEventFilter(this);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
}

bool TfrmCaptcha::AtualizaCaptcha() {
    try {
        const std::string arquivo = ProgramFolder::File("captch.png");
        WriteFileAtomically(arquivo, fonte_.NovaImagem());
        QPixmap imagem;
        // An unreadable picture is thrown so that it takes the same path as a failed request or
        // write.
        if (!imagem.load(QString::fromStdString(arquivo))) throw Exception("imagem inválida");
        // Scaled to fit without distortion: a 120 by 40 picture in a 300 by 90 label grows by 2.25
        // to 270 by 90.
        Image1->setPixmap(imagem.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // An answer typed for the previous picture is of no use for the new one.
        edtCaptcha->clear();
        edtCaptcha->setFocus();
        return true;
    } catch (const std::exception&) {
        // The activation that follows this box must not ask again at once: a source that keeps
        // failing would otherwise bring the box back without end.
        ignoraAtivacao_ = true;
        MessageBox("Erro ao carregar o captcha. Tente Novamente!", "Erro", DialogIcon::Error);
        return false;
    }
}

bool TfrmCaptcha::btOKClick() {
    const std::string resposta = edtCaptcha->text().toStdString();
    // Only the test uses the trimmed text; the source receives the answer as typed, outer blanks
    // included.
    if (Trim(resposta).empty()) {
        MessageBox("Digite o Captcha!", "Atenção", DialogIcon::Warning);
        edtCaptcha->setFocus();
        return false;
    }
    // Handed over before the dialog closes, so the source already has it when the modal call
    // returns.
    fonte_.DefineResposta(resposta);
    accept();
    return true;
}

void TfrmCaptcha::btCancelarClick() { reject(); }

bool TfrmCaptcha::event(QEvent* e) {
    // Every time the dialog becomes active (its first showing, and after its own message boxes).
    if (e->type() == QEvent::WindowActivate) {
        // The flag covers one activation only. The blank-answer warning does not set it, so
        // returning from that box fetches a new picture.
        if (ignoraAtivacao_) ignoraAtivacao_ = false;
        else AtualizaCaptcha();
    }
    return QDialog::event(e);
}

bool TfrmCaptcha::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtCaptcha && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            btOKClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace vantre
