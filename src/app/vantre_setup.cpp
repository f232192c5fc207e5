// vantre-setup: the installation tool. It writes the files of a program folder that a scripted
// installation needs (the installation settings, the server file), sets the database user's
// password to the installation's default one, and hashes passwords for seeded users. The program
// itself reads no command line; this tool is how scripts/run.sh prepares a folder.
//
//   vantre-setup instalacao  --pasta P                 CONF/INSTALACAO.INI with random values, when missing
//   vantre-setup servidor    --pasta P --servidor S --porta N --banco B --usuario U
//                                                      CONF/SERVER.XML (password: the installation's default)
//   vantre-setup senha-banco --pasta P --host H --porta N --usuario U
//                                                      sets U's password to the installation's default
//                                                      database password (sent as a SCRAM verifier only)
//   vantre-setup modulos     --pasta P --chaves K1,K2,...
//   vantre-setup texto       --pasta P --chave K --valor V
//                                                      a text key of CONF/CONFIGURACAO.XML, when not set
//   vantre-setup impressora  --pasta P --papel CAIXA --porta PORTA
//                                                      CONF/IMP_<papel>.xml: an ESC/POS printer of 48
//                                                      columns in CP850 on the port given, when missing
//                                                      switches the workstation keys on in CONF/CONFIGURACAO.XML
//                                                      (the sale modules the ribbon offers)
//   vantre-setup hash-senha                            reads a password on standard input, prints its hash
//   vantre-setup versao                                prints the program's version

#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "base/Exception.h"
#include "base/Installation.h"
#include "base/PasswordHash.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "devices/DAZaPosPrinterTypes.h"
#include "shell/db/ArquivoServidor.h"

using namespace vantre;

namespace {

std::map<std::string, std::string> Options(int argc, char** argv, int first) {
    std::map<std::string, std::string> o;
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0 || i + 1 >= argc) throw Exception("opção inválida: " + a);
        o[a.substr(2)] = argv[++i];
    }
    return o;
}

std::string Required(const std::map<std::string, std::string>& o, const std::string& name) {
    auto it = o.find(name);
    if (it == o.end() || it->second.empty()) throw Exception("falta a opção --" + name);
    return it->second;
}

void UseFolder(const std::map<std::string, std::string>& o) { ProgramFolder::Set(Required(o, "pasta")); }

int Instalacao(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    if (Installation::Exists()) {
        Installation::Load();  // a damaged file is reported, never replaced
        return 0;
    }
    Installation::Create();
    std::cout << "Arquivo de instalação criado: " << Installation::FilePath() << "\n";
    return 0;
}

int Servidor(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    DadosServidor d;
    d.Servidor = Required(o, "servidor");
    d.Porta = Required(o, "porta");
    d.Banco = Required(o, "banco");
    d.Usuario = Required(o, "usuario");
    GravaArquivoServidor(ArquivoServidor(), d);
    return 0;
}

int SenhaBanco(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string user = Required(o, "usuario");
    const char* keys[] = {"host", "port", "user", "dbname", "connect_timeout", nullptr};
    const std::string host = Required(o, "host"), port = Required(o, "porta");
    const char* values[] = {host.c_str(), port.c_str(), user.c_str(), "postgres", "10", nullptr};
    PGconn* c = PQconnectdbParams(keys, values, 0);
    if (PQstatus(c) != CONNECTION_OK) {
        std::string err = PQerrorMessage(c);
        PQfinish(c);
        throw Exception("não foi possível conectar ao banco: " + err);
    }
    const std::string senha = Installation::SenhaPadraoBanco();
    char* verifier = PQencryptPasswordConn(c, senha.c_str(), user.c_str(), "scram-sha-256");
    if (!verifier) {
        std::string err = PQerrorMessage(c);
        PQfinish(c);
        throw Exception("não foi possível preparar a senha: " + err);
    }
    char* literal = PQescapeLiteral(c, verifier, std::strlen(verifier));
    char* ident = PQescapeIdentifier(c, user.c_str(), user.size());
    PQfreemem(verifier);
    const std::string sql = std::string("ALTER ROLE ") + ident + " PASSWORD " + literal;
    PQfreemem(literal);
    PQfreemem(ident);
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string err = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw Exception("não foi possível definir a senha do banco: " + err);
    return 0;
}

int Modulos(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string arquivo = ArquivoConfiguracao();
    CriaArquivoConfiguracao(arquivo, VersaoArquivo(""));
    for (const std::string& chave : SeparaTexto(Required(o, "chaves"), ",")) GravaLogicoXML(chave, true, arquivo);
    return 0;
}

int Texto(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string arquivo = ArquivoConfiguracao();
    CriaArquivoConfiguracao(arquivo, VersaoArquivo(""));
    const std::string chave = Required(o, "chave");
    if (LerTextoXML(chave, arquivo, "").empty()) GravaTextoXML(chave, Required(o, "valor"), arquivo);
    return 0;
}

int Impressora(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string arquivo = ArquivoConfigImpressoraPOS(UpperCase(Required(o, "papel")));
    if (std::filesystem::exists(arquivo)) return 0;  // the workstation's own settings stay
    CriaConfigImpressoraPOS(arquivo);
    GravaNumeroXML("MODELO", ppEscPosEpson, arquivo);
    GravaTextoXML("PORTA", Required(o, "porta"), arquivo);
    GravaNumeroXML("COLUNAS", 48, arquivo);
    GravaNumeroXML("PAGINADECODIGO", pc850, arquivo);
    GravaLogicoXML("TRADUZIRTAGS", true, arquivo);
    GravaNumeroXML("LINHASPULAR", 4, arquivo);
    return 0;
}

int HashSenha() {
    std::string senha;
    std::getline(std::cin, senha);
    if (senha.empty()) throw Exception("senha vazia");
    std::cout << GeraHashSenha(senha) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "uso: vantre-setup instalacao|servidor|senha-banco|modulos|texto|impressora|hash-senha|versao [opções]\n");
        return 2;
    }
    const std::string cmd = argv[1];
    try {
        if (cmd == "versao") {
            std::cout << VersaoArquivo("") << "\n";
            return 0;
        }
        if (cmd == "hash-senha") return HashSenha();
        const auto o = Options(argc, argv, 2);
        if (cmd == "instalacao") return Instalacao(o);
        if (cmd == "servidor") return Servidor(o);
        if (cmd == "senha-banco") return SenhaBanco(o);
        if (cmd == "modulos") return Modulos(o);
        if (cmd == "impressora") return Impressora(o);
        if (cmd == "texto") return Texto(o);
        std::fprintf(stderr, "vantre-setup: comando desconhecido: %s\n", cmd.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantre-setup: %s\n", e.what());
        return 1;
    }
}
