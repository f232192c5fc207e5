// The user-designed reports: the read-only report source, the data module and its screens, on the
// test database with scripted dialogs.

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TelasTeste.h"
#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/FileUtils.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "report/ReportRender.h"
#include "report/ReportTemplate.h"
#include "support/CaminhosTeste.h"
#include "support/PgTestDatabase.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/RelatorioSql.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/gerador/uGerador.h"
#include "shell/gerador/uGeradorDesigner.h"
#include "shell/gerador/udtmGerador.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/DataGrid.h"
#include "ui/Ribbon.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// The fixture of these tests: no stored reports, one company and five users, with user 1 entered
// and holding the report designer's right. The ids 1, 3, 13 and 31 share digits, so a block list
// matched by part of a number would show up as a wrong result.
class Gerador : public TelasTeste {
protected:
    void SetUp() override {
        TelasTeste::SetUp();
        // The tests count the stored reports and compare whole trees, so rows left from elsewhere
        // would break them.
        Sql("delete from relatorios");
        CriaEmpresa(1, "RESTAURANTE UM");
        CriaUsuario(1, "SUPERVISOR", "super", "s1", "b_permite_acesso_gerador_relatorio = true");
        CriaUsuario(3, "BLOQUEADO", "bloq", "b3");
        CriaUsuario(5, "ANA", "ana", "a5");
        CriaUsuario(13, "TREZE", "treze", "t13");
        CriaUsuario(31, "TRINTA E UM", "trinta", "t31");
        Entra(1);
    }
    // Changes the current user and company in the project's state without any login screen; forms
    // built afterwards work for that user.
    void Entra(int usuario) {
        ProjetoAtual().iUsuario = usuario;
        ProjetoAtual().iEmp = 1;
    }
    // The supervisor confirmation answered by the given login.
    void Supervisor(const char* login = "super", const char* senha = "s1") { TelasTeste::Supervisor(login, senha); }
    // Inserts a report straight into the table, past the screens. A null `emissao` is stored as
    // NULL and "" as an empty text, which lets the tests cover both; an empty `hierarquia` becomes
    // NULL. Returns the id the database gave.
    int InsereRelatorio(const std::string& nome, const std::string& hierarquia, const char* emissao = nullptr,
                        const std::string& modelo = TemplatePadraoRelatorio()) {
        TQuery q;
        AbreSQL(q, "insert into relatorios (nome, fastreport, usuarios_emissao, hierarquia) values (:n, :f, :u, :h) "
                   "returning id",
                VariantArray{nome, modelo, emissao ? Variant(std::string(emissao)) : Variant(Null),
                             hierarquia.empty() ? Variant(Null) : Variant(hierarquia)});
        return q.FieldByName("id").AsInteger();
    }
    // Reads the template back from the table, not from an open form, so comparisons are made with
    // what was really stored.
    std::string Template(int id) {
        std::string t;
        BuscaValorString(t, "select fastreport from relatorios where id = :id", VariantArray{id}, "relatório", false);
        return t;
    }
    // Whether the text holds any of this test's connection values.
    void SemValoresDeConexao(const std::string& texto) {
        for (const std::string& v : {conexao.Database, conexao.Server, conexao.Port})
            EXPECT_EQ(texto.find(v), std::string::npos) << v;
        // The text must also still load as a template, so a damaged or foreign text does not pass
        // merely for lacking the values.
        EXPECT_NO_THROW(LoadReportTemplate(texto));
    }
    // The texts of the tree, one line per node, indented two blanks per level.
    static std::string Arvore(QTreeWidget& t) {
        std::string r;
        // A std::function, because the lambda calls itself through the captured reference. A
        // report under one folder gives "Vendas", then "  7 | Geral" on the next line.
        std::function<void(QTreeWidgetItem*, int)> vai = [&](QTreeWidgetItem* i, int nivel) {
            r += std::string(size_t(nivel) * 2, ' ') + i->text(0).toStdString() + "\n";
            for (int c = 0; c < i->childCount(); ++c) vai(i->child(c), nivel + 1);
        };
        for (int i = 0; i < t.topLevelItemCount(); ++i) vai(t.topLevelItem(i), 0);
        return r;
    }
    // Runs the preview's HTML export and returns it.
    std::string* VisualizaHTML() {
        // Sets up the answer to the next preview and returns at once: the string is still empty
        // here and is filled when the preview opens. Call it before running the report and read
        // the result afterwards.
        auto html = std::make_shared<std::string>();
        ultimoHtml_ = html;
        dialogs.OnModal("TfrmVisualizaRelatorio", [this, html](ModalScreen& s) {
            const std::string f = pasta.File("preview.html");
            TelaDe<TfrmVisualizaRelatorio>(s).SalvaHTML(f);
            *html = pasta.Read("preview.html");
            return 2;
        });
        return html.get();
    }
    // Shares ownership of the text with the dialog script, so the raw pointer given to the test
    // stays valid once the script is gone. The next VisualizaHTML replaces it, and a pointer from
    // an earlier call must not be used after that.
    std::shared_ptr<std::string> ultimoHtml_;
};

// ---- the read-only report source ----

TEST_F(Gerador, AReportDatasetCanNeverWriteAndLeavesTheConnectionAsItWas) {
    // One row to delete, a table to insert into and a sequence to advance: the targets of the
    // statements below.
    Sql("create table rel_alvo (n integer); insert into rel_alvo values (1); create sequence rel_seq");
    // The ways a dataset could change something: a plain write, a write inside a "with", a
    // function with an effect (nextval), lifting the read-only mode by "set" or set_config, a
    // second statement, ending the transaction, changing the time-out and creating a table.
    const char* tentativas[] = {
        "delete from rel_alvo",
        "insert into rel_alvo values (2) returning n",
        "with d as (delete from rel_alvo returning n) select * from d",
        "select nextval('rel_seq')",
        "set transaction read write",
        "select set_config('transaction_read_only', 'off', true)",
        "select 1; delete from rel_alvo",
        "commit",
        "set statement_timeout = 0",
        "create table rel_nova (n integer)",
    };
    for (const char* sql : tentativas) {
        EXPECT_THROW(AbreDataSetRelatorio(conexao, sql, {}), EDatabaseError) << sql;
        // A refused dataset must also close its transaction. One left open would make the next
        // dataset fail for that reason, as a dataset is refused while a transaction is open, and
        // the loop would then prove nothing.
        EXPECT_EQ(conexao.NivelTransacao(), 0) << sql;
    }
    int linhas = 0;
    // The row the deletes aimed at is still there.
    BuscaValorInteiro(linhas, "select count(*) from rel_alvo where n = 1", "", false);
    EXPECT_EQ(linhas, 1);
    std::string tempo;
    BuscaValorString(tempo, "show statement_timeout", "", false);
    EXPECT_EQ(tempo, "0");  // the session's own setting is untouched
    ExecutaSQL("insert into rel_alvo values (9)");  // the connection writes again outside a report
}

// Calls ConsultaSomenteLeitura by itself, which judges the text of a statement and gives the
// reason when it refuses; nothing here is sent to the server.
TEST_F(Gerador, OnlyASingleQueryThatReadsIsSentToTheServer) {
    const char* aceitas[] = {
        "select 1",
        "  SELECT * from usuarios ;  ",
        "with a as (select 1 as n), b as (select n from a) select * from b",
        "(select 1) union (select 2)",
        "select 'delete; insert into' as t, $$update x$$ as u, e'it''s \\' ; drop' as v, \"into\" from (select 1 as \"into\") q",
        "select 1 -- ; delete from usuarios\n",
        "select /* ; insert /* nested */ into */ 1",
        "select usu_002 from usuarios where usu_002 = $1 order by 1 for read only",
    };
    for (const char* sql : aceitas) {
        std::string motivo;
        EXPECT_TRUE(ConsultaSomenteLeitura(sql, motivo)) << sql << ": " << motivo;
    }
    // Refused texts: nothing to run, writes and commands, two statements, writes inside a "with",
    // "select into", which creates a table, the row-locking clauses, and strings, names or
    // comments left open. "values" and "table" only read but are refused too, since neither begins
    // as a select or a "with".
    const char* recusadas[] = {
        "", ";", "delete from usuarios", "insert into usuarios select * from usuarios", "update usuarios set usu_002 = 'x'",
        "merge into usuarios u using usuarios v on true when matched then delete", "truncate usuarios",
        "select 1; select 2", "select 1; copy (select 1) to program 'id'", "copy (select 1) to stdout",
        "with d as (delete from usuarios returning *) select * from d",
        "with u as (update usuarios set usu_002 = 'x' returning *) select 1",
        "select * into copia from usuarios", "select * from usuarios for update", "select * from usuarios for share",
        "select * from usuarios for no key update", "select * from usuarios for key share", "set role vantre",
        "explain analyze delete from usuarios", "values (1)", "table usuarios", "select 'sem fim", "select /* sem fim",
        "select $a$ sem fim", "select \"sem fim",
    };
    for (const char* sql : recusadas) {
        std::string motivo;
        EXPECT_FALSE(ConsultaSomenteLeitura(sql, motivo)) << sql;
        // A refusal without a reason would leave the report's designer with an empty message.
        EXPECT_FALSE(motivo.empty()) << sql;
    }
}

// What a report's designer types never reaches the server's operating system, another session,
// a role or a write: refused before it is sent, or by the reports' role, which may only read.
TEST_F(Gerador, TheDesignersHostileStatementsAreRefusedAndNothingRuns) {
    Sql("drop table if exists rel_alvo; create table rel_alvo (n integer); insert into rel_alvo values (1)");
    // A second connection, under the reports' own role, beside the program's `conexao`. The
    // statements below go through this one and the checks on their effects through the program's.
    TConexao& rel = ConexaoRelatorios(conexao);
    EXPECT_EQ(rel.UserName, Installation::UsuarioRelatorios());
    // The server process of the program's own session, used as the target of pg_terminate_backend;
    // the check that `conexao` is still connected belongs to it.
    int pid = 0;
    BuscaValorInteiro(pid, "select pg_backend_pid()", "", false);
    // The "copy to program" statements would create this file, so its absence afterwards shows
    // that no command ran on the server.
    const std::string arquivo = pasta.File("invadiu.txt");
    const std::string hostis[] = {
        "copy (select 1) to program 'id > " + arquivo + "'",
        "select 1; copy (select 1) to program 'id > " + arquivo + "'",
        "select pg_read_file('/etc/hostname')",
        "select pg_ls_dir('.')",
        "select lo_import('/etc/hostname')",
        "select pg_terminate_backend(" + std::to_string(pid) + ")",
        "set role " + conexao.UserName,
        "select set_config('role', '" + conexao.UserName + "', false)",
        "with d as (delete from rel_alvo returning n) select * from d",
        "select * into rel_copia from rel_alvo",
        "select * from rel_alvo for update",
    };
    for (const std::string& sql : hostis) {
        EXPECT_THROW(AbreDataSetRelatorio(rel, sql, {}), EDatabaseError) << sql;
        EXPECT_EQ(rel.NivelTransacao(), 0) << sql;
    }
    // The wall behind the check: the statement sent as it is fails at the server.
    EXPECT_THROW(rel.Executa("copy (select 1) to program 'id > " + arquivo + "'"), EPgError);
    // From here on the effects are checked one by one: no file, the program's session alive, the
    // row kept and no copied table. An error alone would not show that nothing had happened before
    // it.
    EXPECT_FALSE(std::filesystem::exists(arquivo));
    EXPECT_TRUE(conexao.Connected());
    EXPECT_EQ(Inteiro("select count(*) from rel_alvo"), 1);
    EXPECT_EQ(Inteiro("select count(*) from pg_tables where tablename = 'rel_copia'"), 0);
    std::string papel;
    // Asked on the reports' connection: the role is still its own, so neither "set role" nor
    // set_config moved the session to the program's role.
    BuscaValorString(papel, "select current_user::text", {}, "", false, rel);
    EXPECT_EQ(papel, Installation::UsuarioRelatorios());
    // Neither role is a superuser, and the reports' one is no member of the program's.
    EXPECT_EQ(Texto("select string_agg(rolsuper::text, ',' order by rolname) from pg_roles where rolname in"
                    " (current_user, '" + papel + "')"),
              "false,false");
    // Starts as true, the value that fails, so the check passes only if the query itself answers
    // false.
    bool membro = true;
    BuscaValorBoolean(membro, "select pg_has_role(current_user, :papel, 'MEMBER')", {conexao.UserName}, "", false, rel);
    EXPECT_FALSE(membro);

    // A dataset cannot take a session lock (the hold of a sale, say): the session locks are the
    // program role's alone.
    TReport r;
    // The key is the one ChaveBloqueioVenda gives for the pair 1, 77, the same pair that
    // TBloqueioVenda takes below.
    r.DataSets.push_back({"trava", "select pg_advisory_lock(" + std::to_string(ChaveBloqueioVenda(1, 77)) + ")", {}});
    std::vector<std::unique_ptr<TMemRecordSource>> fontes;
    try {
        AbreDataSetsRelatorio(rel, r, fontes);
        ADD_FAILURE() << "the reports' role took a session lock";
    } catch (const EPgError& e) {
        // SQLSTATE 42501 is PostgreSQL's insufficient_privilege: the statement reached the server
        // and was stopped by the role's rights, not by the check of its text.
        EXPECT_EQ(e.SqlState(), "42501");
    }
    // The program's role can take the lock on that pair, so the refused dataset did not leave it
    // held.
    TBloqueioVenda fechamento(conexao, 1, 77);
    EXPECT_TRUE(fechamento.Bloqueia(0));
    Sql("drop table rel_alvo");
}

// The reports' own connection is checked as every connection is: a reports' role given power over
// the server (here, to bypass row security) is refused with the check's own message and way out.
TEST_F(Gerador, AReportsRoleWithPowerOverTheServerIsRefusedWithTheWayOut) {
    auto& db = PgTestDatabase::Instance();
    // The process id in the name keeps test runs on the same server from using one another's role;
    // roles belong to the whole server, not to one database.
    const std::string papel = "r6_relatorios_" + std::to_string(getpid());
    db.Admin("SET client_min_messages = warning; DROP ROLE IF EXISTS " + papel + "; CREATE ROLE " + papel +
             " LOGIN BYPASSRLS");
    // Kept to be written back below. The tests that follow use the same installation file.
    const InstallationSettings original = Installation::Load();
    InstallationSettings comPoder = original;
    comPoder.UsuarioRelatorios = papel;
    std::filesystem::remove(Installation::FilePath());
    Installation::Create(comPoder);
    // Stays "connected" when no exception comes, so both message checks then fail and print that
    // word.
    std::string erro = "connected";
    try {
        ConexaoRelatorios(conexao);
    } catch (const EPapelPrivilegiado& e) {
        erro = e.Message();
    }
    // The file and the role are put back before anything is checked, and the file first, so that
    // no setting names a role that is already dropped.
    std::filesystem::remove(Installation::FilePath());
    Installation::Create(original);
    db.Admin("DROP ROLE " + papel);
    // rfind with position 0 finds the text only at the very start, so this is a check of the
    // message's beginning.
    EXPECT_EQ(erro.rfind("O usuário do banco de dados \"" + papel + "\" tem poderes sobre o servidor (ignora a "
                         "segurança por linha)", 0),
              0u)
        << erro;
    EXPECT_NE(erro.find("\"vantre-setup banco\""), std::string::npos) << erro;
    // With the first settings back, the same call connects: the refusal is not remembered and the
    // settings are read anew.
    EXPECT_NO_THROW(ConexaoRelatorios(conexao));
}

// The reports' role reads every column but the protected ones (the schema comments them
// "protegido:"): none is read by its table, nor through the views that show those tables under
// their own names, nor by "select *"; a table made later is not read at all (no default privilege);
// large objects and notifications are out of its reach, through the report path or without it.
TEST_F(Gerador, TheReportsRoleReadsEveryColumnButTheProtectedOnes) {
    TConexao& rel = ConexaoRelatorios(conexao);
    TQuery protegidas;
    // The list comes from the column comments in the database, so a column marked later is tested
    // with no change here. attnum above 0 leaves out PostgreSQL's system columns.
    AbreSQL(protegidas,
            "select c.relname || '.' || a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid join"
            " pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public' and a.attnum > 0 and"
            " col_description(a.attrelid, a.attnum) like 'protegido:%' order by 1");
    // A set, for the lookups by "table.column" further down.
    std::set<std::string> colunas;
    for (; !protegidas.Eof(); protegidas.Next()) colunas.insert(protegidas.Field(0).AsString());
    // Five columns that must be in the list. If the marks were lost, the set would be empty and
    // the loops below would pass without testing anything.
    for (const char* c : {"usuarios.usu_004", "empresas.senhasmtp", "empresas.cliente_secret_ifood",
                          "empresas.password_ifood", "empresas.senha_dropbox"})
        EXPECT_EQ(colunas.count(c), 1u) << c << " is not marked protected";
    for (const std::string& c : colunas) {
        // Splits at the dot: "usuarios.usu_004" gives the table "usuarios" and the column
        // "usu_004".
        const std::string tabela = c.substr(0, c.find('.')), coluna = c.substr(c.find('.') + 1);
        // Four ways to the same column: the bare table name, the name with its schema, through an
        // alias, and inside a subquery under an aggregate.
        for (const std::string& sql : {"select " + coluna + " from " + tabela, "select " + coluna + " from public." + tabela,
                                       "select t." + coluna + " from public." + tabela + " t where true",
                                       "select (select max(" + coluna + ") from public." + tabela + ")"}) {
            SCOPED_TRACE(sql);
            EXPECT_THROW(AbreDataSetRelatorio(rel, sql, {}), EPgError);
            EXPECT_THROW(rel.Executa(sql), EPgError);  // connected as the role, outside the report path
        }
    }
    // What may be read is read, "select *" too, without the protected columns.
    for (const char* tabela : {"empresas", "usuarios", "venda", "relatorios"}) {
        SCOPED_TRACE(tabela);
        // PostgreSQL asks for the right on all columns of a table for a "select *", so this can
        // only succeed through a view that leaves the protected columns out. The loop then checks
        // the columns that came back.
        const auto f = AbreDataSetRelatorio(rel, std::string("select * from ") + tabela, {});
        for (const std::string& coluna : f->Columns())
            EXPECT_EQ(colunas.count(std::string(tabela) + "." + coluna), 0u) << coluna;
    }
    EXPECT_EQ(AbreDataSetRelatorio(rel, "select emp_002 from empresas where emp_001 = 1", {})->RowCount(), 1u);
    EXPECT_EQ(AbreDataSetRelatorio(rel, "select usu_002 from public.usuarios where usu_001 = 5", {})->RowCount(), 1u);
    // A table made later gives the role nothing until the set-up names its columns.
    Sql("drop table if exists rel_nova; create table rel_nova (id int, segredo text)");
    // The check is made on a table created after the roles' rights were given, which is when a
    // default privilege would take effect.
    EXPECT_THROW(AbreDataSetRelatorio(rel, "select * from rel_nova", {}), EPgError);
    // Counts the default privileges that name the role as receiver: aclexplode turns an access
    // list into one row per right, and none may be the role's.
    EXPECT_EQ(Inteiro("select count(*) from pg_default_acl d where exists (select 1 from aclexplode(d.defaclacl) x"
                      " where x.grantee = (select oid from pg_roles where rolname = '" + rel.UserName + "'))"),
              0);
    Sql("drop table rel_nova");
    // Nothing that outlives a read.
    for (const char* sql : {"select lo_create(0)", "select lo_from_bytea(0, '\\x41')", "select pg_notify('canal', 'x')",
                            "select pg_try_advisory_lock(1)"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(AbreDataSetRelatorio(rel, sql, {}), EPgError);
        // The same statement sent without the report path still fails, and the code shows that it
        // is for lack of a right.
        try {
            rel.Executa(sql);
            ADD_FAILURE() << "ran";
        } catch (const EPgError& e) {
            EXPECT_EQ(e.SqlState(), "42501");
        }
    }
    // pg_largeobject_metadata has one row per large object, so 0 means that neither lo_create nor
    // lo_from_bytea left one behind.
    EXPECT_EQ(Inteiro("select count(*) from pg_largeobject_metadata"), 0);
}

// Every user report of the demo data runs as the reports' role.
TEST_F(Gerador, EveryUserReportOfTheDemoDataRunsAsTheReportsRole) {
    // Counts the reports really run, for the check at the end.
    int relatorios = 0;
    for (const auto& arquivo : std::filesystem::directory_iterator(NasFontes("db/demo"))) {
        std::ifstream f(arquivo.path());
        std::stringstream ss;
        ss << f.rdbuf();
        const std::string sql = ss.str();
        // The reports stand in the SQL files between pairs of "$fr3$", a mark of 5 characters. In
        // "$fr3$X$fr3$" a is 0 and b is 6, so the template is 1 character from position 5. The
        // step looks for the closing mark, goes 5 past it and searches for the next opening one,
        // so a closing mark is not taken for an opening.
        for (size_t a = sql.find("$fr3$"); a != std::string::npos; a = sql.find("$fr3$", sql.find("$fr3$", a + 5) + 5)) {
            const size_t b = sql.find("$fr3$", a + 5);
            // Stops the test at a mark without its pair; the length worked out below would
            // otherwise make no sense.
            ASSERT_NE(b, std::string::npos);
            auto report = LoadReportTemplate(sql.substr(a + 5, b - a - 5));
            SCOPED_TRACE(report->Title);
            // Any value of the right kind will do, since the test asks whether the queries run and
            // not what they return: a day-first date for date parameters, "1" for the others.
            for (auto& p : report->Parameters) p.Value = p.Type == "date" ? "15/12/2026" : "1";
            std::vector<std::unique_ptr<TMemRecordSource>> fontes;
            EXPECT_NO_THROW(AbreDataSetsRelatorio(ConexaoRelatorios(conexao), *report, fontes));
            // One source for each dataset, so none was silently left out.
            EXPECT_EQ(fontes.size(), report->DataSets.size());
            ++relatorios;
        }
    }
    // Without this, an empty folder or a changed mark would let the test pass with no report run.
    EXPECT_GE(relatorios, 1);
}

// A report reads at most the workstation's bound of rows and bytes over all its datasets, one row
// at a time: past it, it stops at once with the bound's text, and the connection goes on.
TEST_F(Gerador, AReportStopsAtItsBoundOfRowsAndBytes) {
    TConexao& rel = ConexaoRelatorios(conexao);
    // A new configuration file, so that the first two checks see the default bounds before the
    // cases write their own.
    CriaArquivoConfiguracao(ArquivoConfiguracao(), VersaoArquivo(""));
    EXPECT_EQ(LimiteRelatorioConfigurado().Linhas, kLimiteLinhasRelatorio);
    // The shift by 20 turns megabytes into bytes. The conversion to 64 bits comes before it, as a
    // 32-bit int would overflow from 2048 MB on.
    EXPECT_EQ(LimiteRelatorioConfigurado().Bytes, int64_t(kLimiteMBRelatorio) << 20);
    // One case: the two bounds to configure, the queries of the report's datasets, and the part of
    // the message that names the bound passed.
    struct Caso {
        const char* nome;
        int linhas, mb;
        std::vector<std::string> conjuntos;
        const char* excedeu;  // null: it runs
    };
    // The sums behind the cases: 5000 rows of 1000 characters are about 5 million bytes against
    // 1048576; two datasets of 60 rows make 120 against 100, so the count runs on from one dataset
    // to the next; 40 and 60 make 100 exactly, which still runs. A row bound of 0 does not mean no
    // rows at all: the bytes case has to read many rows before it meets its own bound.
    const std::vector<Caso> casos = {
        {"rows, of a query that would run for minutes", 100, 0, {"select generate_series(1, 500000000)"}, "100 linhas"},
        {"bytes", 0, 1, {"select repeat('x', 1000) from generate_series(1, 5000)"}, "1 MB de dados"},
        {"over two datasets", 100, 0, {"select generate_series(1, 60)", "select generate_series(1, 60)"}, "100 linhas"},
        {"exactly the bound", 100, 0, {"select generate_series(1, 40)", "select generate_series(1, 60)"}, nullptr},
        {"no rows", 100, 0, {"select 1 as n where false"}, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The bounds go through the configuration file, as on a workstation, and not as arguments;
        // they must be written before the datasets are opened.
        GravaNumeroXML(kChaveLimiteLinhasRelatorio, c.linhas, ArquivoConfiguracao());
        GravaNumeroXML(kChaveLimiteMBRelatorio, c.mb, ArquivoConfiguracao());
        TReport r;
        for (size_t i = 0; i < c.conjuntos.size(); ++i) r.DataSets.push_back({"q" + std::to_string(i), c.conjuntos[i], {}});
        std::vector<std::unique_ptr<TMemRecordSource>> fontes;
        // The steady clock, which a change of the system's time does not move.
        const auto inicio = std::chrono::steady_clock::now();
        if (!c.excedeu) {
            AbreDataSetsRelatorio(rel, r, fontes);
            EXPECT_EQ(fontes.size(), c.conjuntos.size());
        } else {
            try {
                AbreDataSetsRelatorio(rel, r, fontes);
                ADD_FAILURE() << "no bound";
            } catch (const EDatabaseError& e) {
                // Checks the beginning of the message, up to the full stop after the bound; what
                // follows it is left free.
                EXPECT_EQ(e.Message().rfind(std::string("O relatório excedeu o limite de ") + c.excedeu + ".", 0), 0u)
                    << e.Message();
            }
        }
        // Shows that reading stopped on the way: producing all 500 million rows of the first case
        // would take far longer than this.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(10));
        EXPECT_EQ(rel.NivelTransacao(), 0);
        // Stopping halfway leaves neither an open transaction nor a busy connection, as a new
        // dataset opens on it straight away.
        EXPECT_EQ(AbreDataSetRelatorio(rel, "select 1", {})->RowCount(), 1u);
    }
}

// Values go apart from the SQL, as $1 and $2, and as text: a number needs a cast in the query, as
// in $2::int.
TEST_F(Gerador, AReportDatasetTakesItsValuesAsParametersAndStopsAtItsTimeOut) {
    auto f = AbreDataSetRelatorio(conexao, "select usu_001, usu_002, null::text as vazio from usuarios "
                                           "where usu_002 like $1 or usu_001 = $2::int order by usu_001",
                                  {std::string("T%"), std::string("5")});
    // "T%" brings users 13 and 31, and the second value brings user 5. By id the order is 5, 13,
    // 31, so First stands on ANA.
    ASSERT_EQ(f->RowCount(), 3u);
    std::string t;
    f->First();
    // The column is asked for in capitals, though the query returns it in small letters: names
    // match without regard to case.
    EXPECT_TRUE(f->FieldText("USU_002", t));
    EXPECT_EQ(t, "ANA");
    // A NULL is found and gives an empty text, while a column that the query did not select gives
    // false. Callers can tell the two apart.
    EXPECT_TRUE(f->FieldText("vazio", t));
    EXPECT_EQ(t, "");
    EXPECT_FALSE(f->FieldText("usu_004", t));
    // A quote in a value is only a value.
    EXPECT_EQ(AbreDataSetRelatorio(conexao, "select usu_001 from usuarios where usu_002 = $1",
                                   {std::string("x' or '1'='1")})->RowCount(), 0u);
    try {
        // The last argument is the time-out, well below the 5 seconds that the query sleeps. 57014
        // is PostgreSQL's query_canceled, so the server itself ended the statement.
        AbreDataSetRelatorio(conexao, "select pg_sleep(5)", {}, 1);
        ADD_FAILURE() << "no time-out";
    } catch (const EPgError& e) {
        EXPECT_EQ(e.SqlState(), "57014");
    }
    // With a transaction already open on the connection, the dataset is refused instead of being
    // run inside it.
    TTransacao aberta(conexao);
    EXPECT_THROW(AbreDataSetRelatorio(conexao, "select 1", {}), EDatabaseError);
}

TEST_F(Gerador, DatasetParametersComeFromTheReportWithDatesInIsoAndEmptyAsNull) {
    TReport r;
    r.Parameters.push_back({"pData", "Data", "date", "05/03/2026", true});
    r.Parameters.push_back({"pNome", "Nome", "string", "", true});
    r.SetVariable("sFiltro", "abc");
    // The names are matched to $1, $2 and $3 by their position. The first two are parameters and
    // the third is a variable of the report; both kinds are found by name.
    TReportDataSet ds{"q", "select $1::date, $2, $3", {"pData", "pNome", "sFiltro"}};
    const auto v = ValoresDataSet(r, ds);
    ASSERT_EQ(v.size(), 3u);
    // The day-first text of a date parameter comes out year first, a form that PostgreSQL reads
    // the same way whatever its date style.
    EXPECT_EQ(v[0], std::optional<std::string>("2026-03-05"));
    // An empty parameter becomes no value at all, which is sent as NULL and not as an empty text.
    EXPECT_EQ(v[1], std::nullopt);
    EXPECT_EQ(v[2], std::optional<std::string>("abc"));
    // A name that is neither parameter nor variable is an error, not a NULL that would quietly
    // change the result.
    ds.Parameters.push_back("pFalta");
    EXPECT_THROW(ValoresDataSet(r, ds), EReportError);
}

// ---- templates and the data module ----

TEST_F(Gerador, ANewReportStartsFromTheProgramFoldersModelElseTheBuiltInOne) {
    // No model is in the program folder yet, so this is the built-in one. Its units are 96 to the
    // inch: 215.9 mm is 8.5 inches, or 816 units, and 279.4 mm is 11 inches, or 1056.
    auto padrao = LoadReportTemplate(TemplateNovoRelatorio());
    EXPECT_NEAR(padrao->Page.Width, 816, 0.01);  // 215.9 mm
    EXPECT_NEAR(padrao->Page.Height, 1056, 0.01);  // 279.4 mm
    for (double m : {padrao->Page.MarginLeft, padrao->Page.MarginTop, padrao->Page.MarginRight, padrao->Page.MarginBottom})
        EXPECT_NEAR(m, MMToUnits(10), 0.01);
    ASSERT_EQ(padrao->DataSets.size(), 1u);
    EXPECT_EQ(padrao->DataSets[0].Name, "qryEmpresa");
    EXPECT_EQ(padrao->DataSets[0].SQL, "select * from empresas");

    TReport modelo;
    modelo.Page = TReportPage::A4();
    modelo.AddBand(TBandKind::Title, 20, "Titulo");
    // TemplateNovoRelatorio looks for the model at each call, so a file written now already serves
    // the next one.
    pasta.Write("Relatorios/modelo.fr3", SaveReportTemplate(modelo));
    auto r = LoadReportTemplate(TemplateNovoRelatorio());
    // The width of A4, 210 mm, is 793.7 units. The narrow tolerance shows that the page holds the
    // rounded 794.
    EXPECT_NEAR(r->Page.Width, 794, 0.01);
    EXPECT_NE(r->FindBand("Titulo"), nullptr);

    // A model that is there but cannot be loaded is an error. Falling back to the built-in one
    // would hide from the user that the model is not used.
    pasta.Write("Relatorios/modelo.fr3", "<TfrxReport Version=\"6\"><TfrxFIBDatabase Password=\"x\"/></TfrxReport>");
    EXPECT_THROW(TemplateNovoRelatorio(), EReportTemplateError);
}

TEST_F(Gerador, ADamagedStoredTemplateStopsTheDesignAndWritesNothing) {
    // A stored text that opens like a report but is not in the format the loader accepts.
    const int id = InsereRelatorio("Quebrado", "", nullptr, "<TfrxReport><TfrxPDFExport/></TfrxReport>");
    // The working file's name carries the time, here 14:07:09, so a fixed clock makes it known and
    // its absence can be checked at the end.
    Clock::SetFixed(EncodeDateTime(2026, 3, 5, 14, 7, 9, 0));
    // Both roads are tried: true opens the designer and false the preview. Both must fail while
    // loading the template, before a screen appears.
    EXPECT_THROW(dtmGerador().CarregaFast(id, true), EReportTemplateError);
    EXPECT_THROW(dtmGerador().CarregaFast(id, false), EReportTemplateError);
    Clock::Reset();
    EXPECT_EQ(Template(id), "<TfrxReport><TfrxPDFExport/></TfrxReport>");
    EXPECT_TRUE(dialogs.Shown().empty());  // neither the designer nor the preview opened
    EXPECT_FALSE(pasta.Exists("temp/1140709.fr3"));
}

TEST_F(Gerador, TheDesignersOwnControlsBindADetailBandToItsDatasetAndATextToAField) {
    // Adds a band without a name and a text without a name, as a template from elsewhere may hold.
    // The designer has to name both before they can be chosen, which is checked further down.
    auto modelo = LoadReportTemplate(TemplatePadraoRelatorio());
    modelo->AddText(modelo->AddBand(TBandKind::Summary, 18, ""), "Sem nome", 0, 0, 100, 16);
    const int id = InsereRelatorio("Empresas", "", nullptr, SaveReportTemplate(*modelo));
    // Only stores the script; it runs when CarregaFast opens the designer below, and the checks
    // inside it are made then.
    dialogs.OnModal("TfrmGeradorDesigner", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDesigner>(s);
        // What the operator does: a detail band, its dataset chosen in the band's list, a text
        // placed on it and a field chosen from the dataset's fields.
        d.cbTipoBanda->setCurrentText("Detalhe");
        d.AdicionaBanda(TBandKind::Detail, 18, "Detalhe");
        d.Seleciona("Detalhe");
        EXPECT_TRUE(d.cbDataSetBanda->isEnabled());
        const int ds = d.cbDataSetBanda->findText("qryEmpresa");
        // findText gives -1 for a missing text. The test also expects the dataset after the list's
        // first entry.
        EXPECT_GT(ds, 0);
        d.cbDataSetBanda->setCurrentIndex(ds);
        // Qt sends `activated` for a choice made by the user and not for setCurrentIndex, so the
        // test sends it by hand to reach the designer's handler.
        Q_EMIT d.cbDataSetBanda->activated(ds);
        EXPECT_EQ(d.Relatorio().DataSetName, "qryEmpresa");
        d.AdicionaTexto("Detalhe", "Texto", 0, 0, 300, 16, "Nome");
        d.Seleciona("Detalhe", "Nome");
        const int campo = d.cbCampos->findText("emp_002");
        // The band was bound to its dataset first, as the field list is filled from the dataset of
        // the band that holds the chosen text.
        EXPECT_GT(campo, 0) << "the fields of the band's dataset are offered";
        d.cbCampos->setCurrentIndex(campo);
        Q_EMIT d.cbCampos->activated(campo);
        EXPECT_EQ(d.edCampo->text(), "emp_002");
        const std::string html = ReportHTML(d.Visualiza());
        EXPECT_NE(html.find("RESTAURANTE UM"), std::string::npos) << "the text prints the field, not its caption";
        EXPECT_EQ(html.find(">Texto<"), std::string::npos);
        // A band and a text a template left without names get names of their own, so they can be chosen.
        EXPECT_EQ(d.lbBandas->count(), 2);
        // The nameless band came with the template, so it stands before the one added here and
        // gets the first free name.
        EXPECT_TRUE(d.lbBandas->item(0)->text().startsWith("Banda1 ("));
        d.Seleciona("Banda1", "Texto1");
        EXPECT_EQ(d.ObjetoAtual(), "Texto1");
        // A band that is not a detail band runs over no dataset.
        d.AdicionaBanda(TBandKind::Title, 18, "Titulo");
        d.Seleciona("Titulo");
        EXPECT_FALSE(d.cbDataSetBanda->isEnabled());
        // Writes the working file. The table receives it after the screen closes, which is why the
        // stored template is read only once CarregaFast has returned.
        d.Salva();
        return 1;
    });
    dtmGerador().CarregaFast(id, true);
    auto r = LoadReportTemplate(Template(id));
    EXPECT_EQ(r->DataSetName, "qryEmpresa");
    // The cast to a reference throws when the object is not a text, and at(0) throws when the band
    // is empty, so a wrong template fails here and not in the check below.
    auto& nome = dynamic_cast<TReportText&>(*r->FindBand("Detalhe")->Objects.at(0));
    EXPECT_EQ(nome.DataField, "emp_002");
}

TEST_F(Gerador, TheDesignerWorksOnTheTemporaryFileAndWhatItSavesIsStored) {
    const int id = InsereRelatorio("Empresas", "");
    Clock::SetFixed(EncodeDateTime(2026, 3, 5, 14, 7, 9, 0));
    dialogs.OnModal("TfrmGeradorDesigner", [this](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDesigner>(s);
        // The name ends in the fixed time, 140709. The designer edits this file and not the table.
        EXPECT_EQ(d.Arquivo(), pasta.File("temp/1140709.fr3"));
        EXPECT_TRUE(pasta.Exists("temp/1140709.fr3"));
        EXPECT_EQ(d.mmSQL->toPlainText(), "select * from empresas");  // the dataset shown on opening
        d.AdicionaBanda(TBandKind::Detail, 18, "Detalhe");
        d.DefineDataSetBanda("Detalhe", "qryEmpresa");
        d.AdicionaTexto("Detalhe", "", 0, 0, 300, 16, "Nome");
        d.LigaCampo("Detalhe", "Nome", "emp_002");
        d.AdicionaBanda(TBandKind::Summary, 18, "Total");
        d.AdicionaTexto("Total", "", 0, 0, 100, 16, "Qtd");
        d.DefineExpressao("Total", "Qtd", "Empresas: [Count]");
        d.MoveObjeto("Total", "Qtd", 40, 2);
        d.RedimensionaObjeto("Total", "Qtd", 200, 18);
        // A name that does not exist is refused with an error; without it, a binding to a missing
        // object or dataset would be lost in silence.
        EXPECT_THROW(d.LigaCampo("Total", "Falta", "x"), EReportError);
        EXPECT_THROW(d.DefineDataSetBanda("Detalhe", "qryFalta"), EReportError);
        const std::string html = ReportHTML(d.Visualiza());  // the live preview reads the database
        EXPECT_NE(html.find("RESTAURANTE UM"), std::string::npos);
        // [Count] counts the rows of the detail band, and the fixture has one company.
        EXPECT_NE(html.find("Empresas: 1"), std::string::npos);
        EXPECT_TRUE(d.lblPreview->text().startsWith("Visualização: 1"));
        d.Salva();
        return 1;
    });
    dtmGerador().CarregaFast(id, true);
    Clock::Reset();
    // The working file is gone once the designer has closed and its content has been stored.
    EXPECT_FALSE(pasta.Exists("temp/1140709.fr3"));
    auto r = LoadReportTemplate(Template(id));
    ASSERT_NE(r->FindBand("Total"), nullptr);
    auto& qtd = dynamic_cast<TReportText&>(*r->FindBand("Total")->Objects.at(0));
    EXPECT_EQ(qtd.Text, "Empresas: [Count]");
    // The text was made at 0, 0 and 100 wide, moved to 40 and then widened to 200. Both values are
    // stored, so resizing does not undo the move.
    EXPECT_DOUBLE_EQ(qtd.Left, 40);
    EXPECT_DOUBLE_EQ(qtd.Width, 200);
    EXPECT_EQ(r->DataSetName, "qryEmpresa");
    SemValoresDeConexao(Template(id));
}

TEST_F(Gerador, OnTheLayoutAnObjectIsDraggedToMoveByItsCornerToResizeAndADoubleClickPlacesANewText) {
    pasta.Write("layout.fr3", TemplatePadraoRelatorio());
    // The designer is built directly on a file, without the data module or a dialog, so the test
    // can send mouse events to it.
    TfrmGeradorDesigner d(pasta.File("layout.fr3"), conexao);
    d.AdicionaBanda(TBandKind::Title, 30, "Cabecalho");
    d.AdicionaBanda(TBandKind::Detail, 40, "Linha");
    d.AdicionaTexto("Linha", "T", 10, 5, 100, 16, "T");
    const QRect area = d.pnLayout->AreaBanda("Linha");
    // Each band is drawn under a caption strip, so the second band begins after two strips and the
    // first band's height of 30. An assertion, because the mouse points below are all measured
    // from here.
    ASSERT_EQ(area.top(), 2 * TLayoutRelatorio::kFaixaTitulo + 30);
    // Sends an event as Qt would, with the position inside the layout and on the screen. `botoes`
    // holds the buttons still down after the event, hence none on release.
    auto mouse = [&](QEvent::Type tipo, QPoint p, Qt::MouseButtons botoes) {
        QMouseEvent e(tipo, QPointF(p), QPointF(d.pnLayout->mapToGlobal(p)), Qt::LeftButton, botoes, Qt::NoModifier);
        QApplication::sendEvent(d.pnLayout, &e);
    };
    // A press, one move to the middle and a release at the end. The final place has to come from
    // the release point, as no move event reaches it.
    auto arrasta = [&](QPoint de, QPoint para) {
        mouse(QEvent::MouseButtonPress, de, Qt::LeftButton);
        mouse(QEvent::MouseMove, (de + para) / 2, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, para, Qt::NoButton);
    };
    const QPoint origem = area.topLeft();
    // The text spans 10 to 110 across and 5 to 21 down, so the press at 20, 10 falls inside it.
    // The drag is 30 right and 7 down: 10 + 30 = 40 and 5 + 7 = 12.
    arrasta(origem + QPoint(20, 10), origem + QPoint(50, 17));
    EXPECT_EQ(d.ObjetoAtual(), "T");
    EXPECT_EQ(d.BandaAtual(), "Linha");
    // A reference to the designer's own object, so the checks after the next drags see the new
    // values through it.
    TReportObject& t = d.Objeto("Linha", "T");
    EXPECT_DOUBLE_EQ(t.Left, 40);
    EXPECT_DOUBLE_EQ(t.Top, 12);
    // The text now ends at 140 across and 28 down, so 139, 27 is its last point. Dragging by 20
    // and 4 makes it 120 wide and 20 high, and its corner at the upper left stays.
    arrasta(origem + QPoint(40 + 99, 12 + 15), origem + QPoint(40 + 119, 12 + 19));  // the lower right grip
    EXPECT_DOUBLE_EQ(t.Left, 40);
    EXPECT_DOUBLE_EQ(t.Width, 120);
    EXPECT_DOUBLE_EQ(t.Height, 20);
    arrasta(origem + QPoint(-5, -5), origem + QPoint(200, 200));  // the caption strip: nothing moves
    EXPECT_DOUBLE_EQ(t.Left, 40);

    // The point is to the right of the first text, which ends at 160, so the double click meets an
    // empty part of the band; the new text gets its upper left corner there and a name of its own.
    mouse(QEvent::MouseButtonDblClick, origem + QPoint(300, 20), Qt::LeftButton);
    EXPECT_EQ(d.ObjetoAtual(), "Texto1");
    EXPECT_DOUBLE_EQ(d.Objeto("Linha", "Texto1").Left, 300);
    EXPECT_DOUBLE_EQ(d.Objeto("Linha", "Texto1").Top, 20);
    d.Salva();
    auto r = LoadReportTemplate(pasta.Read("layout.fr3"));
    EXPECT_EQ(r->FindBand("Linha")->Objects.size(), 2u);
}

// The script writes the working file behind the designer's back, with a password attribute that
// the format does not accept. CarregaFast must load the file again after the screen closes, and
// the stored template stays as it was.
TEST_F(Gerador, WhatTheDesignerLeavesInItsFileIsCheckedBeforeItIsStored) {
    const int id = InsereRelatorio("Empresas", "");
    const std::string antes = Template(id);
    dialogs.OnModal("TfrmGeradorDesigner", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDesigner>(s);
        std::ofstream(d.Arquivo()) << "<vantre-report version=\"1\"><dataset name=\"q\" password=\"segredo\">"
                                      "<sql>select 1</sql></dataset></vantre-report>";
        return 1;
    });
    EXPECT_THROW(dtmGerador().CarregaFast(id, true), EReportTemplateError);
    EXPECT_EQ(Template(id), antes);
}

// ---- the list, the name dialog, blocking and the run tree: the whole road ----

TEST_F(Gerador, ASupervisorCreatesDesignsAndBlocksAReportThatAnotherUserRunsWithAParameter) {
    // The confirmation has to be scripted before the list is built, since the list's constructor
    // asks for it and throws when it is refused.
    Supervisor();
    TfrmGerador lista;
    lista.FormShow();
    // With no report in the list there is nothing to edit, but a new one can be made.
    EXPECT_FALSE(lista.btnEditar->isEnabled());
    EXPECT_TRUE(lista.btnNovo->isEnabled());

    // The scripts of the name dialog and of the designer are both stored before Novo, which opens
    // the one after the other.
    dialogs.OnModal("TfrmGeradorDetalhe", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDetalhe>(s);
        EXPECT_EQ(d.windowTitle(), "Novo relatório");
        d.edNome->setText("Usuarios por nome");
        // The bar separates folder levels: this becomes the folder "Cadastros" with "Pessoas"
        // inside it, as the run tree shows later.
        d.mmHierarquia->setPlainText("Cadastros|Pessoas");
        EXPECT_TRUE(d.Confirma());
        return d.Tag;
    });
    dialogs.OnModal("TfrmGeradorDesigner", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDesigner>(s);
        // The same parameter serves twice: as $1 of the dataset, through the list of names, and as
        // [pInicio] in the title's text.
        d.DefineParametro({"pInicio", "Nome começa com", "string", "", true});
        d.DefineDataSet("qryUsuarios", "select usu_001, usu_002 from usuarios where usu_002 like $1 || '%' order by usu_002",
                        {"pInicio"});
        d.AdicionaBanda(TBandKind::Title, 20, "Titulo");
        d.AdicionaTexto("Titulo", "Lista [pInicio]", 0, 0, 300, 16);
        d.AdicionaBanda(TBandKind::Detail, 16, "Linha");
        d.DefineDataSetBanda("Linha", "qryUsuarios");
        d.AdicionaTexto("Linha", "[usu_001] - [usu_002]", 0, 0, 300, 16);
        d.Salva();
        return 1;
    });
    lista.Novo();
    ASSERT_TRUE(lista.btnEditar->isEnabled());
    // The list stands on the report just created, so the id can be taken from its current row.
    const int id = lista.IdAtual();
    ASSERT_GT(id, 0);
    SemValoresDeConexao(Template(id));

    dialogs.OnModal("TfrmGeradorPermissoes", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmGeradorPermissoes>(s);
        EXPECT_TRUE(p.Bloqueados().empty());
        // The fixture's five users; a new report has nobody blocked.
        EXPECT_EQ(p.mdPermitidos.RecordCount(), 5);
        // The row is searched by user id because the list is ordered by name, not by id.
        for (int r = 0; r < p.mdPermitidos.RecordCount(); ++r)
            if (p.mdPermitidos.Row(r)[0].AsInteger() == 3) p.grdPermitidos->SetCurrentRow(r);
        p.Bloquear();
        EXPECT_EQ(p.FiltroPermitidos(), "usu_001 not in (3)");
        p.Salvar();
        return p.Tag;
    });
    lista.Permissao();
    std::string emissao;
    BuscaValorString(emissao, "select usuarios_emissao from relatorios where id = :id", VariantArray{id}, "", false);
    // A blocked id is stored between two letters U, so looking for "U3U" does not match the ids 13
    // or 31.
    EXPECT_EQ(emissao, "U3U");

    Entra(3);
    TfrmGeradorRelatoriosCustomizados bloqueado;
    bloqueado.FormShow();
    // This is the only report, and without it the tree has no folders either: a folder appears
    // through the reports in it.
    EXPECT_EQ(Arvore(*bloqueado.tvRelatorios), "");

    Entra(5);
    TfrmGeradorRelatoriosCustomizados arvore;
    arvore.FormShow();
    // The text of a report's node is its id, a bar and its name; Executar needs the id from it.
    const std::string no = std::to_string(id) + " | Usuarios por nome";
    ASSERT_EQ(Arvore(*arvore.tvRelatorios), "Cadastros\n  Pessoas\n    " + no + "\n");
    arvore.tvRelatorios->setCurrentItem(arvore.tvRelatorios->topLevelItem(0)->child(0)->child(0));
    // Answers the question for pInicio. This answer and the preview's script must both be in place
    // before Executar.
    dialogs.Input("T");
    const std::string* html = VisualizaHTML();
    arvore.Executar();
    EXPECT_EQ(dialogs.Shown().back().Text, "TfrmVisualizaRelatorio");
    EXPECT_NE(html->find("Lista T"), std::string::npos);
    // "T" becomes the pattern T%, which finds the users 13 and 31 and leaves out the user who is
    // running the report.
    EXPECT_NE(html->find("13 - TREZE"), std::string::npos);
    EXPECT_NE(html->find("31 - TRINTA E UM"), std::string::npos);
    EXPECT_EQ(html->find("ANA"), std::string::npos);
    // Running a report leaves no working file behind, just as designing one does not.
    EXPECT_TRUE(ListaArquivos(pasta.File("temp/*.fr3")).empty());
}

TEST_F(Gerador, ARefusedRightKeepsTheListFromOpening) {
    Supervisor("ana", "a5");  // holds no right: the confirmation stays refused and is cancelled
    // The constructor itself throws EAbort, so no list exists that could be shown without the
    // right.
    EXPECT_THROW(TfrmGerador lista, EAbort);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Usuário ANA não permitido!"});
    // Empties the record of messages, so that the second attempt is judged by its own.
    dialogs.Clear();
    EXPECT_THROW(TfrmGerador lista, EAbort);  // unscripted: cancelled, nothing of its own
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(Gerador, TheNameDialogRefusesEmptyNamesAndBars) {
    // The dialog is driven directly and not through the list, so the new report is begun here and
    // cancelled at the end of the test.
    dtmGerador().NovoRelatorio();
    TfrmGeradorDetalhe d(nullptr, "Novo relatório");
    // A name of blanks counts as empty. The bar is refused because a tree node uses it to part the
    // id from the name.
    struct Caso {
        const char* nome;
        const char* erro;
    } casos[] = {{"", "Informe o nome do relatório"},
                 {"   ", "Informe o nome do relatório"},
                 {"Vendas|Mes", "O caracter \"|\" não pode ser utilizado no título do relatório"}};
    for (const Caso& c : casos) {
        // Cleared on each round, so that the one message checked is from this case.
        dialogs.Clear();
        d.edNome->setText(c.nome);
        EXPECT_FALSE(d.Confirma()) << c.nome;
        ASSERT_EQ(dialogs.Shown().size(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].Text, c.erro);
        EXPECT_EQ(dialogs.Shown()[0].Title, "Novo relatório");
        EXPECT_EQ(dialogs.Shown()[0].Icon, DialogIcon::Error);
        // Tag is what the dialog hands back as its result; 0 means that nothing was confirmed.
        EXPECT_EQ(d.Tag, 0);
    }
    dtmGerador().CancelaRelatorio();
}

TEST_F(Gerador, NewAndEditCancelledStoreNothingAndANewReportKeepsItsTemplateWhenTheDesignerIsNotSaved) {
    Supervisor();
    TfrmGerador lista;
    lista.FormShow();
    lista.Novo();  // the name dialog unscripted: cancelled
    // Starts at -1, so that a count that was not read is not taken for the expected 0.
    int n = -1;
    BuscaValorInteiro(n, "select count(*) from relatorios", "", false);
    EXPECT_EQ(n, 0);

    dialogs.OnModal("TfrmGeradorDetalhe", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDetalhe>(s);
        d.edNome->setText("Caixa");
        d.Confirma();
        return d.Tag;
    });
    lista.Novo();  // the designer unscripted: closed without saving
    const int id = lista.IdAtual();
    // The report exists from the moment its name is confirmed, with the starting template; closing
    // the designer unsaved leaves it so.
    EXPECT_EQ(Template(id), TemplatePadraoRelatorio());

    // A report of another workstation with a higher id: the new one is still the one designed.
    Sql("insert into relatorios (id, nome, fastreport) values (500, 'De outro', '" + TemplatePadraoRelatorio() + "')");
    dialogs.OnModal("TfrmGeradorDetalhe", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDetalhe>(s);
        d.edNome->setText("Segundo");
        d.Confirma();
        return d.Tag;
    });
    dialogs.OnModal("TfrmGeradorDesigner", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDesigner>(s);
        d.AdicionaBanda(TBandKind::Title, 20, "Titulo");
        // One text and one band are put in and taken out again, and a second band is kept, to show
        // that removal reaches the stored template and takes nothing else with it.
        d.AdicionaTexto("Titulo", "x", 0, 0, 10, 10, "Sai");
        d.AdicionaBanda(TBandKind::Summary, 20, "Fica");
        d.RemoveObjeto("Titulo", "Sai");
        EXPECT_TRUE(d.Relatorio().FindBand("Titulo")->Objects.empty());
        d.RemoveBanda("Titulo");
        d.Salva();
        return 1;
    });
    lista.Novo();
    const int segundo = lista.IdAtual();
    // Taking the highest id as the new report's would have chosen 500, whose template is checked
    // to be untouched.
    EXPECT_NE(segundo, 500);
    EXPECT_EQ(Template(500), TemplatePadraoRelatorio());
    auto r = LoadReportTemplate(Template(segundo));
    EXPECT_EQ(r->FindBand("Titulo"), nullptr);
    EXPECT_NE(r->FindBand("Fica"), nullptr);
    // Goes back to the first report; the window title checked in the dialog shows that it is
    // "Caixa".
    lista.cxGrid1->SetCurrentRow(0);

    dialogs.OnModal("TfrmGeradorDetalhe", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmGeradorDetalhe>(s);
        EXPECT_EQ(d.windowTitle(), "Caixa");
        d.edNome->setText("Outro nome");
        // Closes without Confirma, so the name typed in the dialog must not reach the table.
        return 2;
    });
    lista.Editar();
    std::string nome;
    BuscaValorString(nome, "select nome from relatorios where id = :id", VariantArray{id}, "", false);
    EXPECT_EQ(nome, "Caixa");
}

TEST_F(Gerador, DeletingAsksFirstAndNoKeepsTheReport) {
    InsereRelatorio("Um", "");
    Supervisor();
    TfrmGerador lista;
    lista.FormShow();
    // The answer is given in advance, as Excluir waits for it before it returns.
    dialogs.Answer(DialogResult::No);
    lista.Excluir();
    EXPECT_EQ(dialogs.Shown().back().Text, "Confirma a exclusão deste relatório?");
    EXPECT_EQ(dialogs.Shown().back().Title, "Gerador de relatórios");
    // No is the default, so pressing Enter by mistake does not delete the report.
    EXPECT_EQ(dialogs.Shown().back().Default, DialogResult::No);
    EXPECT_EQ(lista.qryRelatorios.RecordCount(), 1);
    dialogs.Answer(DialogResult::Yes);
    lista.Excluir();
    EXPECT_EQ(lista.qryRelatorios.RecordCount(), 0);
    // With the last report gone, the button goes off again, as there is no row left to delete.
    EXPECT_FALSE(lista.btnExcluir->isEnabled());
}

TEST_F(Gerador, ExportWritesOurTemplateAsFr3AndImportRefusesForeignFilesAndKeepsNameHierarchyAndBlocks) {
    const int id = InsereRelatorio("Caixa", "Financeiro", "U3U");
    Supervisor();
    TfrmGerador lista;
    lista.FormShow();
    std::string pedido;
    // Stands in for the file dialog. To save, it gives a name without extension; to open, it gives
    // whatever `pedido` holds at that moment, since the variable is captured by reference.
    lista.PedeArquivo = [&](bool salvar, const std::string& filtro) {
        EXPECT_EQ(filtro, "Relatório|*.fr3");
        return salvar ? pasta.File("caixa") : pedido;
    };
    lista.Exportar();
    // The name given was "caixa", so the export added the extension itself.
    ASSERT_TRUE(pasta.Exists("caixa.fr3"));
    SemValoresDeConexao(pasta.Read("caixa.fr3"));
    EXPECT_EQ(pasta.Read("caixa.fr3"), Template(id));

    // The refused files: a report of another format, our own format with a server address in a
    // dataset, our own format with a script element, and a text that is no report at all. The
    // middle two show that something the format does not know is refused, not skipped.
    struct Caso {
        const char* arquivo;
        const char* conteudo;
    } recusados[] = {
        {"fast.fr3", "<?xml version=\"1.0\"?><TfrxReport Version=\"6.9\"><TfrxFDDatabase Name=\"conexao\" "
                     "Params.Text=\"Password=x\"/></TfrxReport>"},
        {"senha.fr3", "<vantre-report version=\"1\"><dataset name=\"q\" host=\"10.0.0.1\"><sql>select 1</sql>"
                      "</dataset></vantre-report>"},
        {"script.fr3", "<vantre-report version=\"1\"><script>DeleteFile('x')</script></vantre-report>"},
        {"texto.fr3", "isto não é um relatório"},
    };
    for (const Caso& c : recusados) {
        pasta.Write(c.arquivo, c.conteudo);
        pedido = pasta.File(c.arquivo);
        dialogs.Clear();
        // Importing asks first, since it replaces the template, and reads the file after the yes.
        // That makes two dialogs: the question with a warning sign, then the error.
        dialogs.Answer(DialogResult::Yes);
        lista.Importar();
        ASSERT_EQ(dialogs.Shown().size(), 2u) << c.arquivo;
        EXPECT_EQ(dialogs.Shown()[0].Icon, DialogIcon::Warning);
        EXPECT_EQ(dialogs.Shown()[0].Default, DialogResult::No);
        EXPECT_EQ(dialogs.Shown()[1].Text.rfind("O arquivo \"" + pedido + "\" não é um relatório que este sistema "
                                                "possa importar.", 0), 0u)
            << dialogs.Shown()[1].Text;
        EXPECT_EQ(dialogs.Shown()[1].Icon, DialogIcon::Error);
        // The exported file holds the template as it was at the start, so it serves for comparison
        // after each refusal.
        EXPECT_EQ(Template(id), pasta.Read("caixa.fr3"));
    }

    TReport outro;
    outro.AddBand(TBandKind::Title, 30, "Importada");
    pasta.Write("outro.fr3", SaveReportTemplate(outro));
    pedido = pasta.File("outro.fr3");
    // The same good file is tried twice, so the answer alone decides whether it is stored.
    dialogs.Answer(DialogResult::No);
    lista.Importar();
    EXPECT_EQ(Template(id), pasta.Read("caixa.fr3"));  // not confirmed
    dialogs.Answer(DialogResult::Yes);
    lista.Importar();
    EXPECT_NE(LoadReportTemplate(Template(id))->FindBand("Importada"), nullptr);
    TQuery q;
    // The import replaces the template and nothing else: the name, the folder and the blocked
    // users belong to the report here and not to the file.
    AbreSQL(q, "select nome, hierarquia, usuarios_emissao from relatorios where id = :id", VariantArray{id});
    EXPECT_EQ(q.FieldByName("nome").AsString(), "Caixa");
    EXPECT_EQ(q.FieldByName("hierarquia").AsString(), "Financeiro");
    EXPECT_EQ(q.FieldByName("usuarios_emissao").AsString(), "U3U");
}

TEST_F(Gerador, BlockedUsersAreLoadedMovedAndSavedInTheListsOrder) {
    // The stored order, 31 before 3, differs from the order of the names, so the checks below can
    // tell which one the loaded lists follow.
    const int id = InsereRelatorio("R", "", "U31U|U3U");
    TfrmGeradorPermissoes p;
    p.SetIdRelatorio(id);
    // Reads the user ids, column 0, in the order in which the list shows them.
    auto ids = [](const TMemDataSet& m) {
        std::vector<int> r;
        for (int i = 0; i < m.RecordCount(); ++i) r.push_back(m.Row(i)[0].AsInteger());
        return r;
    };
    // In the order of the user list (by name): ANA 5, BLOQUEADO 3, SUPERVISOR 1, TREZE 13, TRINTA E UM 31.
    EXPECT_EQ(ids(p.mdBloqueados), (std::vector<int>{3, 31}));
    EXPECT_EQ(ids(p.mdPermitidos), (std::vector<int>{5, 1, 13}));
    EXPECT_EQ(p.FiltroPermitidos(), "usu_001 not in (3, 31)");
    p.grdPermitidos->SetCurrentRow(2);  // TREZE
    p.Bloquear();
    // A user blocked by hand goes to the end; the list is not put in order again.
    EXPECT_EQ(ids(p.mdBloqueados), (std::vector<int>{3, 31, 13}));
    p.grdBloqueados->SetCurrentRow(0);
    p.Permitir();
    EXPECT_EQ(ids(p.mdBloqueados), (std::vector<int>{31, 13}));
    // User 3 was allowed again just before and went back to the place of the name, so the allowed
    // users are 5, 3 and 1. They are added after 31 and 13 in that order.
    p.BloquearTodos();
    EXPECT_EQ(ids(p.mdPermitidos), std::vector<int>{});
    p.Bloquear();  // no allowed user left: nothing
    EXPECT_EQ(ids(p.mdBloqueados), (std::vector<int>{31, 13, 5, 3, 1}));
    p.Salvar();
    EXPECT_EQ(p.Tag, 1);
    std::string emissao;
    BuscaValorString(emissao, "select usuarios_emissao from relatorios where id = :id", VariantArray{id}, "", false);
    // The order on the screen is the order stored, with a bar between the users.
    EXPECT_EQ(emissao, "U31U|U13U|U5U|U3U|U1U");

    // A second form, loading what the first one stored, so the lists come from the table and not
    // from the first form's memory.
    TfrmGeradorPermissoes q;
    q.SetIdRelatorio(id);
    q.PermitirTodos();
    // With nobody blocked the filter is empty; a "not in ()" would not be valid SQL.
    EXPECT_EQ(q.FiltroPermitidos(), "");
    q.Salvar();
    BuscaValorString(emissao, "select usuarios_emissao from relatorios where id = :id", VariantArray{id}, "", false);
    EXPECT_EQ(emissao, "");  // an empty text: nobody blocked
}

TEST_F(Gerador, TheRunTreeMatchesWholeUserIdsAndBuildsCaseSensitiveFolders) {
    // The reports differ in folder and in who is blocked: an empty text and NULL both block
    // nobody, "Vendas" and "vendas" are two folders, and "Vendas||Fim" has a level without a name.
    // "Solto" gets NULL as its hierarchy and so has no folder.
    const int a = InsereRelatorio("Diario", "Vendas|bar|Mensais", "U3U");
    const int b = InsereRelatorio("Anual", "Vendas|bar|Mensais", "");
    const int c = InsereRelatorio("Geral", "Vendas");
    const int d = InsereRelatorio("Minusculo", "vendas", "U13U|U31U");
    const int e = InsereRelatorio("Solto", "");
    const int f = InsereRelatorio("Vazio", "Vendas||Fim");
    auto no = [](int id, const char* nome) { return std::to_string(id) + " | " + nome; };
    // User 3 misses "Diario" and user 13 misses "Minusculo". User 13 still sees "Diario", which
    // blocks 3, so the ids are compared whole. In C collation capitals come before small letters,
    // and "b" before the bar, which puts "bar" ahead of the level without a name. NULL comes last
    // in PostgreSQL's ascending order, so "Solto" ends the tree.
    struct Caso {
        int usuario;
        std::string arvore;
    } casos[] = {
        // By hierarchy (the database's C collation), then name; a report of a folder may come before
        // its sub-folders.
        {3, "Vendas\n  " + no(c, "Geral") + "\n  bar\n    Mensais\n      " + no(b, "Anual") + "\n  \n    Fim\n      " +
                no(f, "Vazio") + "\nvendas\n  " + no(d, "Minusculo") + "\n" + no(e, "Solto") + "\n"},
        {13, "Vendas\n  " + no(c, "Geral") + "\n  bar\n    Mensais\n      " + no(b, "Anual") + "\n      " +
                 no(a, "Diario") + "\n  \n    Fim\n      " + no(f, "Vazio") + "\n" + no(e, "Solto") + "\n"},
    };
    for (const Caso& k : casos) {
        Entra(k.usuario);
        // Built anew for each user, after Entra, so that the tree is loaded for the right one.
        TfrmGeradorRelatoriosCustomizados t;
        t.FormShow();
        EXPECT_EQ(Arvore(*t.tvRelatorios), k.arvore) << k.usuario;
    }
    Entra(31);
    TfrmGeradorRelatoriosCustomizados t;
    t.FormShow();
    EXPECT_NE(Arvore(*t.tvRelatorios).find(no(a, "Diario")), std::string::npos);  // blocked for 3 alone
    // A folder or no selection runs nothing.
    t.tvRelatorios->setCurrentItem(t.tvRelatorios->topLevelItem(0));
    t.Executar();
    t.tvRelatorios->setCurrentItem(nullptr);
    t.Executar();
    EXPECT_TRUE(dialogs.Shown().empty());

    // The id is the number before the first bar, so "7 | A | B" gives 7 even with a second bar. A
    // text without a bar, with nothing before it or with no number there gives 0, which stands for
    // no report.
    struct Texto {
        const char* texto;
        int id;
    } textos[] = {{"12 | Vendas", 12}, {"7 | A | B", 7}, {"Vendas", 0}, {"|x", 0}, {"", 0}, {"abc | x", 0}};
    for (const Texto& x : textos) EXPECT_EQ(IdDoNoRelatorio(x.texto), x.id) << x.texto;
}

TEST_F(Gerador, TheRibbonOffersBothReportCommands) {
    RegistraTelasShell();
    TfrmMenu menu;
    menu.FormCreate();
    // The entries are checked for user 1, whom SetUp entered and who was created with the right to
    // the report designer.
    menu.AtualizaRibbon();
    EXPECT_TRUE(menu.dxRibbon1->IsEntryVisible("RELATÓRIOS/GERADOR DE RELATÓRIOS"));
    EXPECT_TRUE(menu.dxRibbon1->IsEntryVisible("RELATÓRIOS/RELATÓRIOS CUSTOMIZADOS"));
}

}  // namespace
