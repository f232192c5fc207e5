/*
 * Puts the text of the log file into a read-only memo and copies it to the clipboard on request.
 * The constructor just builds the widgets; the file is read when the dialog is first shown,
 * because showEvent calls FormShow once. FormShow can also be called directly, before or after
 * that, to load the file again.
 */
#include "fiscal/emission/uLogAparelho.h"

#include <QApplication>
#include <QPushButton>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "base/Dialogs.h"
#include "base/FileUtils.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/Workstation.h"

namespace vantre {

TfrmLogAparelho::TfrmLogAparelho(QWidget* sender) : TfrmPadrao(sender) {
    setObjectName("frmLogAparelho");
    setWindowTitle(QString::fromUtf8("Log Aparelho SAT"));
    act_confirmar->hide();
    act_cancelar->hide();
    auto* v = new QVBoxLayout(Corpo());
    auto* barra = new QToolBar(Corpo());
    barra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnCopiar = new QToolButton(barra);
    btnCopiar->setObjectName("btnCopiar");
    btnCopiar->setText(QString::fromUtf8("Copiar Tudo"));
    btnSair = new QToolButton(barra);
    btnSair->setObjectName("btnSair");
    btnSair->setText(QString::fromUtf8("Sair"));
    barra->addWidget(btnCopiar);
    barra->addWidget(btnSair);
    v->addWidget(barra);
    mmoLog = new QPlainTextEdit(Corpo());
    mmoLog->setObjectName("mmoLog");
    mmoLog->setReadOnly(true);
    mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    v->addWidget(mmoLog, 1);
    connect(btnCopiar, &QToolButton::clicked, this, [this] { btnCopiarClick(); });
    connect(btnSair, &QToolButton::clicked, this, [this] { btnSairClick(); });
    resize(760, 520);
}

std::string TfrmLogAparelho::ArquivoLog() { return ProgramFolder::File("logSAT.txt"); }

void TfrmLogAparelho::showEvent(QShowEvent* event) {
    TfrmPadrao::showEvent(event);
    // Qt sends a show event whenever a hidden dialog appears again, so the flag limits the
    // automatic load to the first one.
    if (carregado_) return;
    carregado_ = true;
    FormShow();
}

bool TfrmLogAparelho::FormShow() {
    // Set here too, so that a caller who loads before showing the dialog does not get a second
    // read, or a second warning, from showEvent.
    carregado_ = true;
    const std::string arquivo = ArquivoLog();
    std::error_code ec;
    std::string bytes;
    // With the error_code overload a failed file query gives false instead of throwing, so it ends
    // in the same warning and empty memo as an absent file or a folder of that name.
    if (!std::filesystem::is_regular_file(arquivo, ec) || !ReadWholeFile(arquivo, bytes)) {
        mmoLog->clear();
        MessageBox("Arquivo \"logSAT.txt\" não encontrado.", "Atenção", DialogIcon::Warning);
        return false;
    }
    // QString::fromStdString expects UTF-8, so the raw bytes go through DecodeText first.
    mmoLog->setPlainText(QString::fromStdString(DecodeText(bytes)));
    mmoLog->moveCursor(QTextCursor::End);
    mmoLog->verticalScrollBar()->setValue(mmoLog->verticalScrollBar()->maximum());
    return true;
}

void TfrmLogAparelho::btnCopiarClick() {
    mmoLog->selectAll();
    // The text comes from the whole memo, not from the selection, which just stays highlighted.
    QApplication::clipboard()->setText(mmoLog->toPlainText());
    MessageBox("Conteúdo copiado com sucesso!", "Atenção", DialogIcon::Information);
}

void TfrmLogAparelho::btnSairClick() { reject(); }

}  // namespace vantre
