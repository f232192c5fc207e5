// The installation tool on a database set up by an older one or by hand: running "vantre-setup
// banco" again takes from the reports' role what it could read and do there, and leaves it what it
// may; it takes from the program's role the power over the server a membership gave it.

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/Installation.h"
#include "shell/db/Conexao.h"
#include "support/CaminhosTeste.h"
#include "support/PgTestDatabase.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

// The command's exit code and what it wrote.
int Roda(const std::string& comando, std::string& saida) {
    saida.clear();
    FILE* p = popen((comando + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) saida.append(buf, n);
    return pclose(p);
}

TEST(InstalacaoBanco, RodarDeNovoOSetupDoBancoAplicaAsPermissoesDoPapelDosRelatorios) {
    auto& db = PgTestDatabase::Instance();
    TempFolder pasta;
    Installation::Create();
    ASSERT_EQ(Installation::UsuarioRelatorios(), db.ReportUser());
    const std::string banco = db.CreateExtra("setup");
    // As an older set-up left it: every table, and every new one, readable; large objects for all.
    db.Admin("SET client_min_messages = warning; DROP SCHEMA IF EXISTS visao_relatorios CASCADE;"
             "GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + db.ReportUser() + ";"
             "ALTER DEFAULT PRIVILEGES FOR ROLE " + db.User() + " IN SCHEMA public GRANT SELECT ON TABLES TO " +
                 db.ReportUser() + ";"
             "GRANT EXECUTE ON FUNCTION lo_create(oid) TO PUBLIC",
             banco);
    auto conecta = [&](TConexao& c) {
        c.Server = db.Host();
        c.Port = db.Port();
        c.Database = banco;
        c.UserName = db.ReportUser();
        c.Connect();
    };
    {
        TConexao rel;
        conecta(rel);
        EXPECT_NO_THROW(rel.Executa("select usu_004 from usuarios"));
        EXPECT_NO_THROW(rel.Executa("select lo_create(0)"));
    }

    std::string saida;
    const int rc = Roda(std::string(VANTRE_SETUP_EXE) + " banco --pasta " + pasta.Path() + " --host " + db.Host() +
                            " --porta " + db.Port() + " --banco " + banco + " --usuario " + db.User() + " --admin " +
                            db.AdminUser(),
                        saida);
    ASSERT_EQ(rc, 0) << saida;

    TConexao rel;
    conecta(rel);
    for (const char* sql : {"select usu_004 from usuarios", "select usu_004 from public.usuarios",
                            "select senhasmtp from public.empresas", "select lo_create(0)"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(rel.Executa(sql), EPgError);
    }
    EXPECT_NO_THROW(rel.Executa("select * from empresas"));
    EXPECT_NO_THROW(rel.Executa("select usu_001, usu_002 from usuarios"));
    TConexao dono;
    dono.Server = db.Host();
    dono.Port = db.Port();
    dono.Database = banco;
    dono.UserName = db.User();
    dono.Connect();
    PgResult r = dono.Executa("select count(*) from pg_default_acl d, aclexplode(d.defaclacl) x where x.grantee ="
                              " (select oid from pg_roles where rolname = $1)",
                              {db.ReportUser()});
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), "0");
    // The program's own role keeps what the reports' one lost.
    EXPECT_NO_THROW(dono.Executa("select lo_unlink(lo_create(0))"));
    EXPECT_NO_THROW(dono.Executa("select pg_advisory_xact_lock(1)"));
}

// A program's role that an installer granted power by hand (a membership in the superuser, in a
// group that creates roles, in the role that runs the server's programs) loses it to the set-up,
// which connects as the superuser on purpose: afterwards the program connects as it; a membership
// of no power stays.
TEST(InstalacaoBanco, OSetupTiraDoPapelDoProgramaOsPoderesQueUmaFiliacaoLheDava) {
    auto& db = PgTestDatabase::Instance();
    TempFolder pasta;
    Installation::Create();
    const std::string sufixo = "_" + std::to_string(getpid());
    const std::string programa = "r6_programa" + sufixo, cria = "r6_cria" + sufixo, comum = "r6_comum" + sufixo;
    db.Admin("SET client_min_messages = warning; DROP ROLE IF EXISTS " + programa + ", " + cria + ", " + comum +
             "; CREATE ROLE " + cria + " NOLOGIN CREATEROLE; CREATE ROLE " + comum + " NOLOGIN; CREATE ROLE " +
             programa + " LOGIN IN ROLE " + db.AdminUser() + ", " + cria + ", " + comum + ", pg_execute_server_program");
    const std::string banco = db.CreateExtra("setup_filiacao");
    TConexao c;
    c.Server = db.Host();
    c.Port = db.Port();
    c.Database = banco;
    c.UserName = programa;
    EXPECT_THROW(c.Connect(), EPapelPrivilegiado);

    std::string saida;
    const int rc = Roda(std::string(VANTRE_SETUP_EXE) + " banco --pasta " + pasta.Path() + " --host " + db.Host() +
                            " --porta " + db.Port() + " --banco " + banco + " --usuario " + programa + " --admin " +
                            db.AdminUser(),
                        saida);
    EXPECT_EQ(rc, 0) << saida;
    ASSERT_NO_THROW(c.Connect());
    PgResult r = c.Executa("select string_agg(g.rolname, ',' order by g.rolname) from pg_roles g where g.oid <> "
                           "(select oid from pg_roles where rolname = current_user) and pg_has_role(current_user, "
                           "g.oid, 'MEMBER') and g.rolname not like 'pg\\_%'");
    EXPECT_EQ(std::string(PQgetvalue(r.get(), 0, 0)), comum);
    c.Disconnect();
    db.Admin("DROP DATABASE " + banco + " WITH (FORCE)");
    db.Admin("DROP ROLE " + programa + ", " + cria + ", " + comum);
}

}  // namespace
}  // namespace vantre::test
