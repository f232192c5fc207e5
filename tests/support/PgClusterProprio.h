#pragma once
// A PostgreSQL cluster of the test's own (scripts/pg.sh, trusting every connection) in a folder of
// /tmp, for the tests that stop and start the server under a session of the program: the cluster
// of scripts/test.sh serves every other test at the same time and is never stopped. It holds a
// plain login role and a database of that name; stopped and removed at the end.

#include <string>

namespace vantre::test {

class PgClusterProprio {
public:
    // Initialised and started on a free port of 127.0.0.1, the role and database made.
    PgClusterProprio();
    ~PgClusterProprio();
    PgClusterProprio(const PgClusterProprio&) = delete;
    PgClusterProprio& operator=(const PgClusterProprio&) = delete;

    void Para();  // fast shutdown: the server ends every session
    // Starts it again on its port, or on `porta` (which becomes its port).
    void Inicia(const std::string& porta = {});
    static std::string PortaLivre();

    const std::string& Porta() const { return porta_; }
    static constexpr const char* kUsuario = "vantre_teste";  // also the database's name

private:
    std::string pasta_, porta_;
};

}  // namespace vantre::test
