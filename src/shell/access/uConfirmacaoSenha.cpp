/*
 * Asks a person to identify himself by login and password and finds out whether he holds one given
 * right. The constructor builds the form and loads the login suggestions; the buttons lead to
 * Confirma and Cancela. The outcome stays in Tag and id_usuario_retorno, which the opener reads
 * once the dialog has closed. A refusal leaves the dialog open for another attempt.
 */
#include "shell/access/uConfirmacaoSenha.h"

#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "ui/DAZaEnterTab.h"
#include "ui/GridStyles.h"

namespace vantre {

TfrmConfirmacaoSenha::TfrmConfirmacaoSenha(QWidget* owner, const std::string& campo)
    : QDialog(owner), campo_permissao(campo) {
    setObjectName("frmConfirmacaoSenha");
    setWindowTitle("Identifique-se para continuar");
    setFont(TahomaFont(13));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName("edUsuario");
    edUsuario->setMaxLength(30);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName("edSenha");
    edSenha->setMaxLength(30);
    edSenha->setEchoMode(QLineEdit::Password);
    f->addRow(QString::fromUtf8("Usuário"), edUsuario);
    f->addRow("Senha", edSenha);
    v->addLayout(f);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btCancela = new QPushButton("Cancelar", this);
    btCancela->setObjectName("btCancela");
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    for (QPushButton* b : {btCancela, btConfirma}) {
        // A QPushButton in a dialog is an auto-default button unless told otherwise, and Enter in
        // a field would then press it instead of moving on.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    // Enter moves on as Tab does: from the password to "Confirma", so a second Enter confirms
    // and never lands on "Cancelar".
    setTabOrder(edUsuario, edSenha);
    setTabOrder(edSenha, btConfirma);
    setTabOrder(btConfirma, btCancela);
    new TDAZaEnterTab(this);

    TQuery logins;
    // Only users in situation 4 are suggested. The list is read once, while the dialog is being
    // built.
    AbreSQL(logins, "select usu_003 from usuarios where sit_001=4");
    QStringList lista;
    for (logins.First(); !logins.Eof(); logins.Next()) lista << QString::fromStdString(logins.Field(0).AsString());
    auto* completer = new QCompleter(lista, edUsuario);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    edUsuario->setCompleter(completer);

    connect(btConfirma, &QPushButton::clicked, this, [this] { Confirma(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { Cancela(); });
}

void TfrmConfirmacaoSenha::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    edUsuario->setFocus();
}

bool TfrmConfirmacaoSenha::Confirma() {
    // No value means that login and password matched no acceptable user; a value with Permissao
    // false means a known user without the right. A campo_permissao that is not a right column
    // makes this call throw.
    const auto usuario =
        IdentificaUsuario(edUsuario->text().toStdString(), edSenha->text().toStdString(), campo_permissao);
    if (!usuario) {
        MessageBox("Usuário ou senha inválidos!", "Atenção", DialogIcon::Information);
        edUsuario->setFocus();
        return false;
    }
    if (!usuario->Permissao) {
        id_usuario_retorno = 0;
        Tag = 0;
        MessageBox(Format("Usuário %s não permitido!", {usuario->Nome}), "Atenção", DialogIcon::Warning);
        return false;
    }
    // Both results are set before accept(), so they are ready when the modal call returns.
    id_usuario_retorno = usuario->Id;
    Tag = 1;
    accept();
    return true;
}

void TfrmConfirmacaoSenha::Cancela() {
    Tag = 0;
    reject();
}

}  // namespace vantre
