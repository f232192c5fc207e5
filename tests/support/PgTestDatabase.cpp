/*
 * Gives each test process a database of its own, copied from a template, and removes it at exit.
 * The singleton reads the connection settings from the environment, builds a name from the process
 * and calls Recreate. Creating and dropping go through Admin, which opens a short superuser
 * connection for each statement, while tests connect with ConnInfo as the program's role.
 */
#include "support/PgTestDatabase.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace vantre::test {
namespace {

// A variable set to empty counts as unset. Without a default the exception leaves the constructor,
// so the next call of Instance tries again.
std::string Env(const char* name, const char* def = nullptr) {
    const char* v = std::getenv(name);
    if (v && *v) return v;
    if (def) return def;
    throw std::runtime_error(std::string("test database: ") + name +
                             " is not set; run the tests through scripts/test.sh (or source the private "
                             "cluster's environment from scripts/pg.sh env)");
}

std::string ExeName() {
    std::ifstream f("/proc/self/comm");
    std::string n;
    std::getline(f, n);
    std::string out;
    // Reduces the name to characters that suit a database name: "Pg-Store.t" becomes "pg_store_t".
    // The kernel keeps at most 15 bytes of a process name, so the result is short.
    for (char c : n) out += (std::isalnum(static_cast<unsigned char>(c)) ? char(std::tolower(c)) : '_');
    return out.empty() ? "test" : out;
}

std::string Quote(const std::string& ident) { return "\"" + ident + "\""; }

}  // namespace

PgTestDatabase& PgTestDatabase::Instance() {
    static PgTestDatabase db;
    return db;
}

PgTestDatabase::PgTestDatabase() {
    host_ = Env("VANTRE_PGHOST");
    port_ = Env("VANTRE_PGPORT");
    admin_ = Env("VANTRE_PGUSER", "postgres");
    // Falls back on the superuser, so admin_ has to be read before this line.
    user_ = Env("VANTRE_PGAPPUSER", admin_.c_str());
    reportUser_ = Env("VANTRE_PGREPORTUSER", "vantre_relatorios");
    template_ = Env("VANTRE_PGTEMPLATE", "vantre_template");
    // The process id keeps programs that run side by side apart, as in "t_pg_store_t_4242".
    name_ = "t_" + ExeName() + "_" + std::to_string(getpid());
    Recreate();
}

PgTestDatabase::~PgTestDatabase() {
    try {
        // FORCE ends sessions that are still open, which would otherwise make the drop fail.
        for (const auto& e : extras_) Admin("DROP DATABASE IF EXISTS " + Quote(e) + " WITH (FORCE)");
        Admin("DROP DATABASE IF EXISTS " + Quote(name_) + " WITH (FORCE)");
    } catch (...) {
    }
}

std::string PgTestDatabase::ConnInfoFor(const std::string& dbname, const std::string& user) const {
    return "host=" + host_ + " port=" + port_ + " user=" + (user.empty() ? user_ : user) + " dbname=" + dbname;
}

std::string PgTestDatabase::ConnInfo() const { return ConnInfoFor(name_); }

void PgTestDatabase::Admin(const std::string& sql, const std::string& dbname) const {
    // Connects to another database than the one being dropped, since PostgreSQL refuses to drop
    // the database of the current session.
    PGconn* c = PQconnectdb(ConnInfoFor(dbname, admin_).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::string err = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test database: cannot connect: " + err);
    }
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    std::string err = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("test database: " + sql + ": " + err);
}

void PgTestDatabase::Recreate() {
    // Clears what an earlier process with the same name and id may have left behind.
    Admin("DROP DATABASE IF EXISTS " + Quote(name_) + " WITH (FORCE)");
    Admin("CREATE DATABASE " + Quote(name_) + " TEMPLATE " + Quote(template_));
}

std::string PgTestDatabase::CreateExtra(const std::string& suffix) {
    const std::string n = name_ + "_" + suffix;
    Admin("DROP DATABASE IF EXISTS " + Quote(n) + " WITH (FORCE)");
    Admin("CREATE DATABASE " + Quote(n) + " TEMPLATE " + Quote(template_));
    // Listed only once it exists; the destructor drops what is listed here.
    extras_.push_back(n);
    return n;
}

}  // namespace vantre::test
