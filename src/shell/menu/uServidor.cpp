/*
 * Turns the server data typed by the operator into the settings of a TConexao, and shows the
 * dialog that edits and tries them. Valores gathers the fields, ServidorResolvido settles the host
 * and AplicaDadosConexao writes the result. Testar follows that path on the caller's own
 * connection, so a test leaves the typed values set there. Confirmar only checks the fields;
 * whoever opened the dialog reads Valores afterwards.
 */
#include "shell/menu/uServidor.h"
#include "shell/forms/uFrmModelo.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Installation.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "shell/db/Conexao.h"
#include "ui/EventBoundary.h"

namespace vantre {

std::string ServidorResolvido(const std::string& servidor) {
    const bool temDigito = std::any_of(servidor.begin(), servidor.end(), [](char c) { return c >= '0' && c <= '9'; });
    return temDigito ? servidor : ObtemIP(servidor);
}

void AplicaDadosConexao(TConexao& conexao, const DadosServidor& dados, const std::string& servidor) {
    conexao.Server = servidor;
    conexao.Password = dados.Senha.empty() ? Installation::SenhaPadraoBanco() : dados.Senha;
    conexao.Database = dados.Banco.empty() ? "vantre" : dados.Banco;
    conexao.UserName = dados.Usuario;  // required: never the server's own superuser by default
    // Going through an integer means Port ends up holding a plain number whatever was typed.
    conexao.Port = std::to_string(StrToIntDef(Trim(dados.Porta), 5432));
}

// The connection is kept by reference, so it must outlive the dialog.
TfrmServidor::TfrmServidor(QWidget* owner, TConexao& conexao) : TfrmPadrao(owner), conexao_(conexao) {
    setObjectName("frmServidor");
    setWindowTitle("Informe o Servidor");
    auto* f = new QFormLayout(Corpo());
    lbMotivo = new QLabel(Corpo());
    lbMotivo->setObjectName("lbMotivo");
    lbMotivo->setWordWrap(true);
    lbMotivo->setStyleSheet("QLabel { font-weight: bold; }");
    lbMotivo->hide();
    f->addRow(lbMotivo);
    auto campo = [&](const char* nome, const char* rotulo) { return AdicionaCampoTexto(*f, nome, rotulo); };
    edServidor = campo("edServidor", "Servidor");
    edPort = campo("edPort", "Porta");
    edUserName = campo("edUserName", "Usuário");
    edPassword = campo("edPassword", "Senha");
    edPassword->setEchoMode(QLineEdit::Password);
    edDataBase = campo("edDataBase", "Banco de dados");
    btnTestar = new QPushButton("Testar", Corpo());
    btnTestar->setObjectName("btnTestar");
    // Without this, Enter in a field could start a test, because push buttons in a QDialog are
    // auto-default.
    btnTestar->setAutoDefault(false);
    f->addRow(btnTestar);
    // Testar reports failure by throwing, and an exception must not escape into Qt's event loop.
    connect(btnTestar, &QPushButton::clicked, this, [this] { RunGuarded([this] { Testar(); }); });
    connect(act_confirmar, &QPushButton::clicked, this, [this] {
        if (Confirmar()) accept();
    });
    connect(act_cancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmServidor::DefineMotivo(const std::string& motivo) {
    lbMotivo->setText(QString::fromStdString(motivo));
    lbMotivo->setVisible(!motivo.empty());
}

DadosServidor TfrmServidor::Valores() const {
    DadosServidor d;
    d.Servidor = Trim(edServidor->text().toStdString());
    d.Porta = Trim(edPort->text().toStdString());
    d.Usuario = Trim(edUserName->text().toStdString());
    // Taken untrimmed, unlike the other fields, because spaces may be part of a password.
    d.Senha = edPassword->text().toStdString();
    d.Banco = Trim(edDataBase->text().toStdString());
    return d;
}

bool TfrmServidor::Confirmar() {
    if (Trim(edServidor->text().toStdString()).empty()) {
        MessageBox("É necessário informar um Servidor.", "Atenção", DialogIcon::Information);
        edServidor->setFocus();
        return false;
    }
    return UsuarioInformado();
}

bool TfrmServidor::UsuarioInformado() {
    if (!Trim(edUserName->text().toStdString()).empty()) return true;
    MessageBox(kMsgUsuarioServidor, "Atenção", DialogIcon::Information);
    edUserName->setFocus();
    return false;
}

void TfrmServidor::Testar() {
    if (!UsuarioInformado()) return;
    const DadosServidor d = Valores();
    // The name lookup sits inside the try as well, so an unresolved host gets the same "Error: "
    // prefix as a refused connection.
    try {
        AplicaDadosConexao(conexao_, d, ServidorResolvido(d.Servidor));
        conexao_.Connect();
    } catch (const std::exception& e) {
        throw Exception(std::string("Error: ") + e.what());
    }
    MessageBox("Conexão realizada com sucesso", "Atenção", DialogIcon::Information);
}

}  // namespace vantre
