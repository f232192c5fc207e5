#pragma once
// The database server dialog and the rules by which a server file's values become a connection.

#include <string>

#include "shell/db/ArquivoServidor.h"
#include "shell/forms/uPadrao.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TConexao;

inline constexpr const char* kMsgUsuarioServidor =
    "É necessário informar o Usuário do banco de dados (o usuário próprio do sistema, criado por \"vantre-setup "
    "banco\").";

// A server text holding no decimal digit once its dots are removed is a host name: its IPv4
// address (ObtemIP; "localhost" the workstation's own). Any other text is used as written.
// Exception when the name cannot be resolved.
std::string ServidorResolvido(const std::string& servidor);

// Sets the connection's values from the file's, with the defaults for empty ones: the
// installation's default database password, database "vantre", port 5432 (also for a port that
// is not an integer). The server and the user as given: the user has no default (the server's
// superuser would be one).
void AplicaDadosConexao(TConexao& conexao, const DadosServidor& dados, const std::string& servidor);

class TfrmServidor : public TfrmPadrao {
    Q_OBJECT
public:
    TfrmServidor(QWidget* owner, TConexao& conexao);

    QLineEdit* edServidor;
    QLineEdit* edPort;
    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QLineEdit* edDataBase;
    QPushButton* btnTestar;
    // Why the program opened the dialog (a damaged file, no user ...): shown above the fields,
    // hidden when the operator opened it himself.
    QLabel* lbMotivo;
    void DefineMotivo(const std::string& motivo);

    DadosServidor Valores() const;
    // Confirm: a blank server is refused ("É necessário informar um Servidor."), and so is a blank
    // user (kMsgUsuarioServidor); the dialog stays.
    bool Confirmar();
    // Connects the program's connection with the typed values; Exception "Error: " + the
    // connection's message when it fails (a role with power over the server is refused so). A
    // blank user is refused as by Confirmar, with no connection made.
    void Testar();

private:
    bool UsuarioInformado();
    TConexao& conexao_;
};

}  // namespace vantre
