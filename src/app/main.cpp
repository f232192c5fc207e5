// Vantre: the program. It reads no command line; everything it needs lies under its folder.
//
// For now the main window connects with the server file and shows the server and the database's
// version; the start-up, login and ribbon of the shell replace it.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QString>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Workstation.h"
#include "shell/ArquivoServidor.h"
#include "shell/Conexao.h"
#include "shell/Query.h"
#include "ui/QtDialogs.h"

using namespace vantre;

namespace {

std::string VersaoBanco() {
    TQuery q;
    q.SQL.SetText("select versao from log_versao order by data_lancamento desc limit 1");
    q.Open();
    return q.Eof() ? std::string() : q.FieldByName("versao").AsString();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vantre");
    InstallQtDialogs();

    TConexao conexao;
    DadosServidor dados;
    std::string versao;
    try {
        if (!LerArquivoServidor(ArquivoServidor(), dados) || dados.Servidor.empty()) {
            MessageBox("Não há servidor de banco de dados configurado em CONF/SERVER.XML.", "ATENÇÃO",
                       DialogIcon::Warning);
            return 1;
        }
        conexao.Server = dados.Servidor;
        conexao.Port = std::to_string(StrToIntDef(dados.Porta, 5432));
        conexao.Database = dados.Banco.empty() ? "vantre" : dados.Banco;
        conexao.UserName = dados.Usuario.empty() ? "postgres" : dados.Usuario;
        conexao.Password = dados.Senha;
        conexao.Connect();
        DefineConexaoPadrao(&conexao);
        versao = VersaoBanco();
    } catch (const std::exception& e) {
        MessageBox(std::string("Houve um problema ao conectar-se ao banco de dados.\n\n") + e.what(), "ATENÇÃO",
                   DialogIcon::Warning);
        return 1;
    }

    QMainWindow janela;
    janela.setWindowTitle("Vantre");
    auto* texto = new QLabel(QString::fromStdString(
        "Conectado ao servidor " + conexao.ServidorAtual() + ", banco " + conexao.Database +
        "\nVersão do sistema: " + VersaoArquivo("") + "\nVersão do BD: " + versao));
    texto->setAlignment(Qt::AlignCenter);
    janela.setCentralWidget(texto);
    janela.resize(800, 600);
    janela.show();
    const int rc = QApplication::exec();
    DefineConexaoPadrao(nullptr);
    return rc;
}
