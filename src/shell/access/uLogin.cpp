/*
 * Identifies the user at the start of a session and records him, with the chosen company, in the
 * shared ProjetoAtual() record. Showing the dialog fills the company list; Entrar then checks the
 * fields, deals with a user who has no stored password, verifies the password and only then sets
 * the company and accepts. A user without a password is sent to a second dialog that stores the
 * hash of a new one, after which he has to log in again.
 */
#include "shell/access/uLogin.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/PasswordHash.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/DAZaEnterTab.h"
#include "ui/GridStyles.h"

// Lets a TEmpresa travel inside a QVariant as the data of a combo item. It has to stand outside
// the namespace and before the first fromValue or value call for the type.
Q_DECLARE_METATYPE(vantre::TEmpresa)

namespace vantre {

namespace {
void Aviso(const std::string& texto, QWidget* foco) {
    MessageBox(texto, "Atenção", DialogIcon::Information);
    if (foco) foco->setFocus();
}
}  // namespace

TfrmLogin::TfrmLogin(QWidget* owner) : QDialog(owner) {
    setObjectName("frmLogin");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(TahomaFont(13));
    setStyleSheet("QDialog#frmLogin { background: #C9D8E4; border: 1px solid #84A6C1; }");
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(24, 24, 24, 16);
    auto* titulo = new QLabel("Vantre", this);
    titulo->setFont(TahomaFont(28, true));
    titulo->setAlignment(Qt::AlignCenter);
    v->addWidget(titulo);
    auto* f = new QFormLayout;
    lbEmpresa = new QLabel("Empresa:", this);
    lbEmpresa->setObjectName("lbEmpresa");
    cbEmpresa = new QComboBox(this);
    cbEmpresa->setObjectName("cbEmpresa");
    f->addRow(lbEmpresa, cbEmpresa);
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName("edUsuario");
    edUsuario->setMaxLength(30);
    f->addRow(QString::fromUtf8("Usuário:"), edUsuario);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName("edSenha");
    edSenha->setMaxLength(30);
    edSenha->setEchoMode(QLineEdit::Password);
    f->addRow("Senha:", edSenha);
    v->addLayout(f);
    auto* h = new QHBoxLayout;
    lbVersao = new QLabel(QString::fromStdString("Versão " + VersaoArquivo("")), this);
    lbVersao->setObjectName("lbVersao");
    h->addWidget(lbVersao);
    h->addStretch(1);
    btnEntrar = new QPushButton("Entrar", this);
    btnEntrar->setObjectName("btnEntrar");
    btnCancel = new QPushButton("Fechar", this);
    btnCancel->setObjectName("btnCancel");
    for (QPushButton* b : {btnEntrar, btnCancel}) {
        // In a QDialog an auto-default button answers Enter by itself. Turning that off leaves the
        // key to the Enter handling installed below.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    resize(420, 260);

    auto* enter = new TDAZaEnterTab(this);
    // Enter on the company list logs in; returning true marks the key as handled. For the other
    // widgets the preview returns false and TDAZaEnterTab goes on with its own treatment.
    enter->SetKeyPreview([this](QWidget* foco, QKeyEvent* e) {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && foco == cbEmpresa) {
            btnEntrarClick();
            return true;
        }
        return false;
    });
    cbEmpresa->installEventFilter(this);
    connect(btnEntrar, &QPushButton::clicked, this, [this] { btnEntrarClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

// Down on the closed list opens it instead of changing the company unseen. Once the list is open
// the key passes through, so it moves the selection as usual.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cbEmpresa && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !cbEmpresa->view()->isVisible()) {
        cbEmpresa->showPopup();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// preenchido_ keeps a second showing from refilling the list, which would lose the company already
// chosen.
void TfrmLogin::showEvent(QShowEvent* event) {
    if (!preenchido_) FormShow();
    QDialog::showEvent(event);
}

void TfrmLogin::FormShow() {
    preenchido_ = true;
    TQuery q;
    q.SQL.SetText("SELECT EMP_001, EMP_002, EMP_003 FROM EMPRESAS");
    q.Open();
    cbEmpresa->clear();
    cbEmpresa->addItem(QString::fromUtf8("SELECIONE..."));
    for (q.First(); !q.Eof(); q.Next()) {
        TEmpresa e{q.FieldByName("emp_001").AsInteger(), q.FieldByName("emp_002").AsString()};
        cbEmpresa->addItem(QString::fromStdString(e.sEMP), QVariant::fromValue(e));
    }
    // Item 0 is the prompt, so a count of 2 means exactly one company: it is selected and the list
    // is hidden. With none (count 1) or with two (count 3), the list stays visible on the prompt.
    const bool uma = cbEmpresa->count() == 2;
    cbEmpresa->setCurrentIndex(uma ? 1 : 0);
    cbEmpresa->setVisible(!uma);
    lbEmpresa->setVisible(!uma);
}

// Returns false at the first check that fails, with the dialog still open. The company is written
// to the login record only after the user is verified, so a refused attempt does not change it.
bool TfrmLogin::btnEntrarClick() {
    const std::string login = edUsuario->text().toStdString();
    const std::string senha = edSenha->text().toStdString();
    if (Trim(login).empty()) {
        Aviso("Favor informar o Usuário.", edUsuario);
        return false;
    }
    if (senha.empty()) {
        Aviso("Favor informar a Senha.", edSenha);
        return false;
    }
    // "ADMIN" may enter without choosing a company (a database without one yet); its password is
    // checked like every other.
    if (cbEmpresa->currentIndex() <= 0 && login != "ADMIN") {
        Aviso("Favor selecionar a Empresa.", cbEmpresa);
        return false;
    }
    // Comes before the verification, which could not succeed for a user with no stored hash. True
    // means the password dialog was shown, whatever its outcome, so this attempt ends here.
    if (PrimeiraSenha(Trim(login))) return false;
    if (!Valida_Usuario(Trim(login), senha)) {
        Aviso("Usuário não permitido.", edUsuario);
        return false;
    }
    // Index 0 gets this far only for ADMIN; the company in the login record then stays as it was.
    if (cbEmpresa->currentIndex() > 0) {
        const TEmpresa e = cbEmpresa->currentData().value<TEmpresa>();
        ProjetoAtual().iEmp = e.iEMP;
        ProjetoAtual().sEmp = e.sEMP;
    }
    accept();
    return true;
}

// Changes nothing when the identification fails. sLoginUsuario keeps the login as it was passed
// in, while the name and id come from the user found.
bool TfrmLogin::Valida_Usuario(const std::string& sUsuario, const std::string& sSenha) {
    const auto usuario = IdentificaUsuario(sUsuario, sSenha);
    if (!usuario) return false;
    Projeto& p = ProjetoAtual();
    std::string identificador;
    TQuery q;
    // With no company registered yet, identificador stays empty and the login still goes on.
    if (AbreSQL(q, " select identificador from empresas ")) identificador = q.Field(0).AsString();
    Identificador = UpperCase(identificador);
    TextosDesenvolvedor(Identificador, p);
    p.sUsuario = usuario->Nome;
    p.iUsuario = usuario->Id;
    p.sLoginUsuario = sUsuario;
    return true;
}

void TfrmLogin::btnCancelClick() { done(QDialog::Rejected); }

// Null and '' both count as no password. Returns true even when the dialog is cancelled, since the
// user cannot enter without one; the new password is stored but not used to log in here.
bool TfrmLogin::PrimeiraSenha(const std::string& login) {
    int id = 0;
    if (!BuscaValorInteiro(id,
                           "select usu_001 from usuarios where upper(usu_003) = upper(:login) and sit_001 = 4 "
                           "and dat_001_3 is null and coalesce(usu_004, '') = ''",
                           {login}, "", false))
        return false;
    TfrmNovaSenha tela(this);
    if (ExibeModal(tela, "TfrmNovaSenha") == QDialog::Accepted) {
        GravaNovaSenha(id, tela.edNovaSenha->text().toStdString());
        MessageBox("Favor tente entrar no Sistema com sua Nova Senha.", "Atenção", DialogIcon::Information);
    } else {
        MessageBox("É necessário informar uma senha para entrar no Sistema.", "Atenção", DialogIcon::Information);
    }
    return true;
}

TfrmNovaSenha::TfrmNovaSenha(QWidget* owner) : TfrmPadrao(owner) {
    setObjectName("frmNovaSenha");
    setWindowTitle("Nova Senha");
    auto* f = new QFormLayout(Corpo());
    edNovaSenha = new QLineEdit(Corpo());
    edNovaSenha->setObjectName("edNovaSenha");
    edNovaSenha->setMaxLength(30);
    edNovaSenha->setEchoMode(QLineEdit::Password);
    f->addRow("Nova Senha", edNovaSenha);
    connect(act_confirmar, &QPushButton::clicked, this, [this] {
        if (Confirmar()) accept();
    });
    connect(act_cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Trim serves the check alone: "   " is refused, but " ab " is accepted and stored with its
// spaces, which then have to be typed at login.
bool TfrmNovaSenha::Confirmar() {
    if (Trim(edNovaSenha->text().toStdString()).empty()) {
        MessageBox("É necessário informar uma senha.", "Atenção", DialogIcon::Information);
        edNovaSenha->setFocus();
        return false;
    }
    return true;
}

// Writes to the same column as the user detail screen. Once it holds a hash, PrimeiraSenha no
// longer selects this user.
void GravaNovaSenha(int idUsuario, const std::string& senha) {
    ExecutaSQLParametros(" UPDATE USUARIOS SET USU_004 = :SENHA WHERE USU_001 = :USU ",
                         VariantArray{GeraHashSenha(senha), idUsuario});
}

}  // namespace vantre
