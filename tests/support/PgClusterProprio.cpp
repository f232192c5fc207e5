/*
 * Gives a test a PostgreSQL server that it may stop and restart, by running shell scripts and then
 * using libpq for the first set-up. The constructor makes a temporary folder, starts the cluster
 * on a free port and creates the role and its database as the superuser. Para and Inicia then act
 * on the same folder, so the data outlasts a restart.
 */
#include "support/PgClusterProprio.h"

#include <libpq-fe.h>
#include <stdlib.h>

#include <cstdio>
#include <stdexcept>

#include "support/CaminhosTeste.h"

namespace vantre::test {
namespace {

// Error output is merged in, so a script's complaint ends up in the exception's text. status is
// the wait status from pclose, zero only for a clean exit.
std::string Saida(const std::string& comando, int& status) {
    std::string texto;
    FILE* p = popen((comando + " 2>&1").c_str(), "r");
    if (!p) throw std::runtime_error("PgClusterProprio: popen failed");
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) texto.append(buf, n);
    status = pclose(p);
    return texto;
}

std::string PgSh(const std::string& argumentos) {
    int status = 0;
    const std::string out = Saida("bash '" + NasFontes("scripts/pg.sh") + "' " + argumentos, status);
    if (status != 0) throw std::runtime_error("PgClusterProprio: pg.sh " + argumentos + ": " + out);
    return out;
}

}  // namespace

std::string PgClusterProprio::PortaLivre() {
    int status = 0;
    std::string p = Saida("bash '" + NasFontes("scripts/freeport.sh") + "'", status);
    while (!p.empty() && (p.back() == '\n' || p.back() == '\r')) p.pop_back();
    if (status != 0 || p.empty()) throw std::runtime_error("PgClusterProprio: no free port: " + p);
    return p;
}

PgClusterProprio::PgClusterProprio() {
    char modelo[] = "/tmp/vantre-pg-proprio-XXXXXX";
    if (!mkdtemp(modelo)) throw std::runtime_error("PgClusterProprio: mkdtemp failed");
    pasta_ = modelo;
    Inicia(PortaLivre());
    const std::string conninfo = "host=127.0.0.1 port=" + porta_ + " user=postgres dbname=postgres connect_timeout=10";
    PGconn* c = PQconnectdb(conninfo.c_str());
    const bool ok = PQstatus(c) == CONNECTION_OK;
    std::string erro = ok ? "" : PQerrorMessage(c);
    // The role comes first because the database names it as owner. Each statement is sent alone,
    // as CREATE DATABASE cannot run inside a transaction block.
    for (const std::string sql : {std::string("create role ") + kUsuario + " login",
                                  std::string("create database ") + kUsuario + " owner " + kUsuario}) {
        if (!ok) break;
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) erro = PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(c);
    if (!erro.empty()) throw std::runtime_error("PgClusterProprio: " + erro);
}

PgClusterProprio::~PgClusterProprio() {
    // Para throws when the script fails, and an exception must not leave a destructor; the folder
    // is removed in either case.
    try {
        Para();
    } catch (...) {
    }
    int status = 0;
    Saida("rm -rf '" + pasta_ + "'", status);
}

void PgClusterProprio::Para() { PgSh("stop '" + pasta_ + "'"); }

void PgClusterProprio::Inicia(const std::string& porta) {
    // An empty argument keeps the former port, so connection strings made before a Para() still
    // work after Inicia().
    if (!porta.empty()) porta_ = porta;
    PgSh("start '" + pasta_ + "' " + porta_ + " test");
}

}  // namespace vantre::test
