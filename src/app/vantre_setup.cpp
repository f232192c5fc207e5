// vantre-setup: the installation tool. It writes the files of a program folder that a scripted
// installation needs (the installation settings, the server file), sets the database user's
// password to the installation's default one, and hashes passwords for seeded users. The program
// itself reads no command line; this tool is how scripts/run.sh prepares a folder.
//
//   vantre-setup instalacao  --pasta P                 CONF/INSTALACAO.INI with random values, when missing
//                                                      (an older file gets the reports' role added)
//   vantre-setup servidor    --pasta P --servidor S --porta N --banco B --usuario U
//                                                      CONF/SERVER.XML (password: the installation's default)
//   vantre-setup banco       --pasta P --host H --porta N --banco B --usuario U [--admin A]
//                                                      connected as the superuser A (default postgres),
//                                                      over a socket the set-up alone may reach: the
//                                                      program's login role U (no superuser, no role or
//                                                      database creation, replication or row-security
//                                                      bypass, none of the server's file, program or
//                                                      signal roles, no membership in a role that has
//                                                      any of these powers) with the installation's
//                                                      default database password, the reports' role of
//                                                      the installation, and database B (created when
//                                                      missing) with everything in its schema owned by U
//                                                      (an existing database passes to it). The reports'
//                                                      role reads every column but the protected ones,
//                                                      granted by name (PermissoesRelatorios). Passwords
//                                                      go as SCRAM verifiers only. Re-runnable; run it
//                                                      again after the schema changes.
//   vantre-setup modulos     --pasta P --chaves K1,K2,...
//                                                      switches the workstation keys on in CONF/CONFIGURACAO.XML
//                                                      (the sale modules the ribbon offers, other check boxes)
//   vantre-setup texto       --pasta P --chave K --valor V
//                                                      a text key of CONF/CONFIGURACAO.XML, when not set
//   vantre-setup numero      --pasta P --chave K --valor N
//                                                      a number key (an item index, a count) of
//                                                      CONF/CONFIGURACAO.XML, stored as the settings
//                                                      screen stores it, when not set
//   vantre-setup impressora  --pasta P --papel CAIXA --porta PORTA [--em-lugar-de ANTIGA]
//                                                      CONF/IMP_<papel>.xml: an ESC/POS printer of 48
//                                                      columns in CP850 on the port given, when missing
//                                                      (an existing file keeps its settings; with
//                                                      --em-lugar-de, a port ANTIGA becomes PORTA)
//   vantre-setup hash-senha                            reads a password on standard input, prints its hash
//   vantre-setup versao                                prints the program's version

#include <libpq-fe.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "base/Format.h"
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
#include "shell/db/PoderesPapel.h"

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
        // A damaged file is reported, never replaced; an older one gets the reports' role.
        if (Installation::AcrescentaUsuarioRelatorios())
            std::cout << "Usuário do banco dos relatórios acrescentado a " << Installation::FilePath() << "\n";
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
    // The installation's password is the program role's: it never goes with the superuser's name.
    if (d.Usuario == "postgres") throw Exception("o usuário do programa não pode ser o superusuário do servidor");
    GravaArquivoServidor(ArquivoServidor(), d);
    return 0;
}

// One connection of the set-up, closed at the end of its scope.
class ConexaoSetup {
public:
    ConexaoSetup(const std::string& host, const std::string& port, const std::string& user, const std::string& db) {
        const char* keys[] = {"host", "port", "user", "dbname", "connect_timeout", nullptr};
        const char* values[] = {host.c_str(), port.c_str(), user.c_str(), db.c_str(), "10", nullptr};
        c_ = PQconnectdbParams(keys, values, 0);
        if (PQstatus(c_) != CONNECTION_OK) {
            const std::string err = PQerrorMessage(c_);
            PQfinish(c_);
            throw Exception("não foi possível conectar ao banco " + db + ": " + err);
        }
        Executa("SET client_min_messages = warning");
    }
    ~ConexaoSetup() { PQfinish(c_); }
    ConexaoSetup(const ConexaoSetup&) = delete;
    ConexaoSetup& operator=(const ConexaoSetup&) = delete;

    // The rows of the first column (a statement of our own; values as parameters).
    std::vector<std::string> Executa(const std::string& sql, const std::vector<std::string>& valores = {}) {
        std::vector<std::string> linhas;
        Roda(sql, valores, [&](PGresult* r) {
            if (PQnfields(r) > 0)
                for (int i = 0; i < PQntuples(r); ++i) linhas.emplace_back(PQgetvalue(r, i, 0));
        });
        return linhas;
    }
    // The columns of the first row (NULL as empty); none without rows.
    std::vector<std::string> Linha(const std::string& sql, const std::vector<std::string>& valores) {
        std::vector<std::string> colunas;
        Roda(sql, valores, [&](PGresult* r) {
            if (PQntuples(r) > 0)
                for (int j = 0; j < PQnfields(r); ++j) colunas.emplace_back(PQgetvalue(r, 0, j));
        });
        return colunas;
    }
    std::string Identificador(const std::string& nome) {
        char* q = PQescapeIdentifier(c_, nome.c_str(), nome.size());
        std::string s = q;
        PQfreemem(q);
        return s;
    }
    std::string Literal(const std::string& valor) {
        char* q = PQescapeLiteral(c_, valor.c_str(), valor.size());
        std::string s = q;
        PQfreemem(q);
        return s;
    }
    // The SCRAM verifier of the role's password, as an SQL literal: the password itself never
    // reaches the server or its logs.
    std::string Verificador(const std::string& papel, const std::string& senha) {
        char* v = PQencryptPasswordConn(c_, senha.c_str(), papel.c_str(), "scram-sha-256");
        if (!v) throw Exception(std::string("não foi possível preparar a senha: ") + PQerrorMessage(c_));
        std::string s = Literal(v);
        PQfreemem(v);
        return s;
    }

private:
    void Roda(const std::string& sql, const std::vector<std::string>& valores,
              const std::function<void(PGresult*)>& le) {
        std::vector<const char*> p;
        for (const auto& v : valores) p.push_back(v.c_str());
        PGresult* r = PQexecParams(c_, sql.c_str(), int(p.size()), nullptr, p.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            const std::string err = PQresultErrorMessage(r);
            PQclear(r);
            throw Exception(err);
        }
        if (st == PGRES_TUPLES_OK) le(r);
        PQclear(r);
    }
    PGconn* c_ = nullptr;
};

// The server's roles whose members read or write its files, run its programs or signal other
// sessions: the program's roles are never members.
const char* const kPapeisDoServidor[] = {"pg_execute_server_program", "pg_read_server_files",
                                        "pg_write_server_files", "pg_signal_backend"};

// The refusal the program's connections give the role for its powers over the server (empty: none),
// read by the query they run.
std::string PoderesDe(ConexaoSetup& c, const std::string& papel) {
    const std::vector<std::string> linha = c.Linha(kSqlPoderesPapel, {papel});
    return linha.empty() ? std::string() : MensagemPoderesPapel([&](int coluna) { return linha.at(size_t(coluna)); });
}

// A login role with no power beyond its own objects, `senha` as its password, and no membership in
// the server's roles, in `fora` (the program's role, for the reports' one) nor in any role that
// carries power over the server (a group granted postgres, one that creates roles): the program's
// connections refuse a role that has any.
void DefinePapel(ConexaoSetup& c, const std::string& papel, const std::string& senha, const std::string& fora = {}) {
    const std::string id = c.Identificador(papel);
    const std::string atributos =
        " LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS INHERIT PASSWORD " +
        c.Verificador(papel, senha);
    if (c.Executa("select 1 from pg_roles where rolname = $1", {papel}).empty())
        c.Executa("CREATE ROLE " + id + atributos);
    else
        c.Executa("ALTER ROLE " + id + atributos);
    for (const auto& g : c.Executa("select r.rolname from pg_auth_members m join pg_roles r on r.oid = m.roleid join"
                                   " pg_roles u on u.oid = m.member where u.rolname = $1 order by 1",
                                   {papel})) {
        const bool doServidor =
            std::find(std::begin(kPapeisDoServidor), std::end(kPapeisDoServidor), g) != std::end(kPapeisDoServidor);
        if (doServidor || g == fora || !PoderesDe(c, g).empty())
            c.Executa("REVOKE " + c.Identificador(g) + " FROM " + id);
    }
    if (const std::string poderes = PoderesDe(c, papel); !poderes.empty())
        throw Exception("o usuário " + papel + " continua com poderes sobre o servidor: " + poderes);
}

// The columns the reports' role never reads: those the schema comments "protegido:" (a password
// hash, a value protected with the business key).
constexpr const char* kColunaProtegida = "coalesce(col_description(a.attrelid, a.attnum), '') like 'protegido:%'";
constexpr const char* kEsquemaVisoes = "visao_relatorios";

// What the reports' role may do in the database: read, column by column, every column of the
// schema's tables and views but the protected ones. No table-wide grant and no default privilege:
// a column or a table added later is read only once this runs again, and a secret one never.
// Tables with protected columns are also shown, under their own names, by views without them in
// the schema visao_relatorios, first on the role's search path, so that "select * from empresas"
// still reads what it may. The server's functions that leave something behind a read-only report
// (large objects, notifications, session locks) are the program role's alone.
void PermissoesRelatorios(ConexaoSetup& adm, ConexaoSetup& db, const std::string& dono, const std::string& leitor,
                          const std::string& papelLeitor) {
    const std::string tabelas =
        " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
        " join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped"
        " where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm', 'f')";
    db.Executa("ALTER DEFAULT PRIVILEGES FOR ROLE " + dono + " IN SCHEMA public REVOKE ALL ON TABLES FROM " + leitor);
    db.Executa("REVOKE ALL ON ALL TABLES IN SCHEMA public FROM " + leitor);  // their columns' privileges too
    // A schema applied before its secret columns were marked: the role reads nothing until then.
    if (!db.Executa("select 1 from pg_class where oid = to_regclass('public.usuarios')").empty() &&
        db.Executa("select 1" + tabelas + " and c.relname = 'usuarios' and " + kColunaProtegida).empty()) {
        std::cerr << "vantre-setup: o esquema do banco ainda não marca as colunas protegidas (usuarios.usu_004): o "
                     "usuário dos relatórios não lê nada até que os arquivos de db/schema sejam aplicados e "
                     "\"vantre-setup banco\" rode de novo.\n";
        return;
    }
    for (const auto& grant : db.Executa("select format('GRANT SELECT (%s) ON public.%I TO %I', string_agg(quote_ident("
                                        "a.attname), ', ' order by a.attnum), c.relname, $1::text)" +
                                            tabelas + " and not " + kColunaProtegida + " group by c.relname",
                                        {papelLeitor}))
        db.Executa(grant);

    const std::string esquema = db.Identificador(kEsquemaVisoes);
    db.Executa("DROP SCHEMA IF EXISTS " + esquema + " CASCADE");
    db.Executa("CREATE SCHEMA " + esquema + " AUTHORIZATION " + dono);
    db.Executa("REVOKE ALL ON SCHEMA " + esquema + " FROM PUBLIC");
    db.Executa("GRANT USAGE ON SCHEMA " + esquema + " TO " + leitor);
    // The views read the tables with their owner's rights: they belong to the program's role.
    db.Executa("SET ROLE " + dono);
    for (const auto& visao : db.Executa(
             "select format('CREATE VIEW %I.%I AS SELECT %s FROM public.%I', $1::text, c.relname, string_agg("
             "quote_ident(a.attname), ', ' order by a.attnum) filter (where not " + std::string(kColunaProtegida) +
                 "), c.relname)" + tabelas + " group by c.relname having bool_or(" + kColunaProtegida + ")",
             {kEsquemaVisoes}))
        db.Executa(visao);
    db.Executa("GRANT SELECT ON ALL TABLES IN SCHEMA " + esquema + " TO " + leitor);
    db.Executa("RESET ROLE");
    adm.Executa("ALTER ROLE " + leitor + " SET search_path = " + esquema + ", public");

    for (const auto& funcao : db.Executa(
             "select p.oid::regprocedure::text from pg_proc p where p.pronamespace = 'pg_catalog'::regnamespace and"
             " (p.proname in ('lo_creat', 'lo_create', 'lo_from_bytea', 'pg_notify') or ((p.proname like"
             " 'pg\\_advisory\\_%' or p.proname like 'pg\\_try\\_advisory\\_%') and p.proname <> 'pg_advisory_unlock_all'))")) {
        db.Executa("REVOKE EXECUTE ON FUNCTION " + funcao + " FROM PUBLIC");
        db.Executa("GRANT EXECUTE ON FUNCTION " + funcao + " TO " + dono);
    }
}

int Banco(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string host = Required(o, "host"), port = Required(o, "porta"), banco = Required(o, "banco");
    const std::string usuario = Required(o, "usuario");
    const std::string admin = o.count("admin") ? o.at("admin") : "postgres";
    const InstallationSettings inst = Installation::Load();
    if (inst.UsuarioRelatorios.empty())
        throw Exception("o arquivo de instalação não tem o usuário dos relatórios: rode \"vantre-setup instalacao\"");
    if (usuario == inst.UsuarioRelatorios) throw Exception("o usuário do programa não pode ser o dos relatórios");

    ConexaoSetup adm(host, port, admin, "postgres");
    // The server's own superuser cannot become the program's role (a role made superuser by hand
    // is demoted below).
    if (usuario == admin || !adm.Executa("select 1 from pg_roles where rolname = $1 and oid = 10", {usuario}).empty())
        throw Exception("o usuário do programa não pode ser o superusuário do servidor");
    DefinePapel(adm, usuario, inst.SenhaPadraoBanco);
    DefinePapel(adm, inst.UsuarioRelatorios, inst.SenhaRelatorios, usuario);
    const std::string dono = adm.Identificador(usuario), leitor = adm.Identificador(inst.UsuarioRelatorios);
    const std::string bd = adm.Identificador(banco);
    if (adm.Executa("select 1 from pg_database where datname = $1", {banco}).empty())
        adm.Executa("CREATE DATABASE " + bd + " OWNER " + dono);
    else
        adm.Executa("ALTER DATABASE " + bd + " OWNER TO " + dono);
    adm.Executa("REVOKE ALL ON DATABASE " + bd + " FROM PUBLIC");
    adm.Executa("GRANT CONNECT, TEMPORARY ON DATABASE " + bd + " TO " + dono);
    adm.Executa("GRANT CONNECT ON DATABASE " + bd + " TO " + leitor);

    // Inside the database: its schema and everything in it pass to the program's role (an existing
    // database made by the superuser is handed over); the reports' role reads every table.
    ConexaoSetup db(host, port, admin, banco);
    db.Executa("ALTER SCHEMA public OWNER TO " + dono);
    const char* const objetos =
        "select case c.relkind when 'S' then 'SEQUENCE' when 'v' then 'VIEW' when 'm' then 'MATERIALIZED VIEW'"
        " when 'f' then 'FOREIGN TABLE' else 'TABLE' end || ' ' || quote_ident(n.nspname) || '.' || quote_ident(c.relname)"
        " from pg_class c join pg_namespace n on n.oid = c.relnamespace"
        " where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm', 'S', 'f')"
        " and pg_get_userbyid(c.relowner) <> $1"
        " and not exists (select 1 from pg_depend d where d.objid = c.oid and d.deptype in ('a', 'i'))"
        " union all select 'FUNCTION ' || p.oid::regprocedure::text from pg_proc p join pg_namespace n on"
        " n.oid = p.pronamespace where n.nspname = 'public' and p.prokind = 'f'"
        " and pg_get_userbyid(p.proowner) <> $1"
        " union all select 'TYPE ' || quote_ident(n.nspname) || '.' || quote_ident(t.typname) from pg_type t join"
        " pg_namespace n on n.oid = t.typnamespace where n.nspname = 'public' and t.typtype in ('c', 'd', 'e')"
        " and pg_get_userbyid(t.typowner) <> $1"
        " and not exists (select 1 from pg_class c where c.oid = t.typrelid and c.relkind <> 'c')";
    for (const auto& objeto : db.Executa(objetos, {usuario})) db.Executa("ALTER " + objeto + " OWNER TO " + dono);
    db.Executa("REVOKE ALL ON SCHEMA public FROM PUBLIC");
    db.Executa("GRANT USAGE ON SCHEMA public TO " + leitor);
    PermissoesRelatorios(adm, db, dono, leitor, inst.UsuarioRelatorios);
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

int Numero(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string arquivo = ArquivoConfiguracao();
    CriaArquivoConfiguracao(arquivo, VersaoArquivo(""));
    const std::string chave = Required(o, "chave"), valor = Required(o, "valor");
    int n = 0;
    if (!TryStrToInt(valor, n)) throw Exception("--valor não é um número inteiro: " + valor);
    if (LerNumeroGravado(chave, arquivo).estado == NumeroGravado::Ausente) GravaNumeroXML(chave, n, arquivo);
    return 0;
}

int Impressora(const std::map<std::string, std::string>& o) {
    UseFolder(o);
    const std::string arquivo = ArquivoConfigImpressoraPOS(UpperCase(Required(o, "papel")));
    if (std::filesystem::exists(arquivo)) {
        // The workstation's own settings stay; only a port that was the set-up's earlier one moves.
        auto antiga = o.find("em-lugar-de");
        if (antiga != o.end() && LerTextoXML("PORTA", arquivo, "") == antiga->second)
            GravaTextoXML("PORTA", Required(o, "porta"), arquivo);
        return 0;
    }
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
        std::fprintf(stderr, "uso: vantre-setup instalacao|servidor|banco|modulos|texto|numero|impressora|hash-senha|versao [opções]\n");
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
        if (cmd == "banco") return Banco(o);
        if (cmd == "modulos") return Modulos(o);
        if (cmd == "impressora") return Impressora(o);
        if (cmd == "texto") return Texto(o);
        if (cmd == "numero") return Numero(o);
        std::fprintf(stderr, "vantre-setup: comando desconhecido: %s\n", cmd.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantre-setup: %s\n", e.what());
        return 1;
    }
}
