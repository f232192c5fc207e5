#pragma once
// The private PostgreSQL cluster of scripts/test.sh, as tests see it.
//
// scripts/test.sh starts the cluster, loads the schema into a template database and hands it to
// the program's own role (vantre-setup banco); it exports VANTRE_PGHOST (socket folder),
// VANTRE_PGPORT, VANTRE_PGUSER (the superuser), VANTRE_PGAPPUSER (the program's role),
// VANTRE_PGREPORTUSER (the reports' role) and VANTRE_PGTEMPLATE. Each test executable gets its own
// database copied from the template (milliseconds) by the superuser, dropped at exit; tests
// connect to it as the program's role, as the program does. Without the variables a test that
// needs the database fails with a message saying so.

#include <string>
#include <vector>

namespace vantre::test {

class PgTestDatabase {
public:
    // The executable's database, created at first use.
    static PgTestDatabase& Instance();

    const std::string& Host() const { return host_; }
    const std::string& Port() const { return port_; }
    const std::string& User() const { return user_; }              // the program's role
    const std::string& AdminUser() const { return admin_; }        // the superuser
    const std::string& ReportUser() const { return reportUser_; }  // the reports' role
    const std::string& Name() const { return name_; }
    std::string ConnInfo() const;             // libpq key=value form, as the program's role
    std::string ConnInfoFor(const std::string& dbname, const std::string& user = {}) const;

    // Drops the database and copies it again from the template (a clean start). No connection
    // to it may be open.
    void Recreate();
    // Another database from the template (tests of several databases); dropped at exit.
    std::string CreateExtra(const std::string& suffix);
    // Runs SQL on the maintenance database (CREATE/DROP DATABASE ...), or on `dbname`, as the
    // superuser; throws.
    void Admin(const std::string& sql, const std::string& dbname = "postgres") const;

    ~PgTestDatabase();

private:
    PgTestDatabase();
    std::string host_, port_, admin_, user_, reportUser_, template_, name_;
    std::vector<std::string> extras_;
};

}  // namespace vantre::test
