#pragma once
// The private PostgreSQL cluster of scripts/test.sh, as tests see it.
//
// scripts/test.sh starts the cluster and loads the schema into a template database; it exports
// VANTRE_PGHOST (socket folder), VANTRE_PGPORT, VANTRE_PGUSER and VANTRE_PGTEMPLATE. Each test
// executable gets its own database copied from the template (milliseconds), dropped at exit.
// Without the variables a test that needs the database fails with a message saying so.

#include <string>
#include <vector>

namespace vantre::test {

class PgTestDatabase {
public:
    // The executable's database, created at first use.
    static PgTestDatabase& Instance();

    const std::string& Host() const { return host_; }
    const std::string& Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Name() const { return name_; }
    std::string ConnInfo() const;             // libpq key=value form
    std::string ConnInfoFor(const std::string& dbname) const;

    // Drops the database and copies it again from the template (a clean start). No connection
    // to it may be open.
    void Recreate();
    // Another database from the template (tests of several databases); dropped at exit.
    std::string CreateExtra(const std::string& suffix);
    // Runs SQL on the maintenance database (CREATE/DROP DATABASE ...); throws on error.
    void Admin(const std::string& sql) const;

    ~PgTestDatabase();

private:
    PgTestDatabase();
    std::string host_, port_, user_, template_, name_;
    std::vector<std::string> extras_;
};

}  // namespace vantre::test
