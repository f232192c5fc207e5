/*
 * Creates, deletes, blocks and saves the numbered tables and tabs of a company. Ranges of both
 * kinds share GeraFaixa, which gets its table and column names from a Registro, and the statements
 * go through Executa and Conta on the caller's connection. Work that needs several statements runs
 * inside RepeteEmConflito, whose body may run again, so each body sets its results afresh. A
 * number already in use is found by a count beforehand or by the unique-key error of the insert or
 * update, and both end in the same warning.
 */
#include "service/mesa/CadastroMesas.h"

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"

namespace vantre {

const char* const kMsgMesaExiste = "ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO!";
const char* const kMsgComandaExiste = "ESSE NÚMERO DE COMANDA JÁ EXISTE!";
const char* const kMsgNumeroComandaExiste = "Esse número de comanda já existe!";

namespace {

int Executa(TConexao& c, const std::string& sql, const VariantArray& valores) {
    TQuery q(c);
    q.SQL.Add(sql);
    // Values are bound by position, so their order must follow the order in which the names appear
    // in the SQL; the names themselves are not checked.
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q.ExecSQL();
}

int Conta(TConexao& c, const std::string& sql, const VariantArray& valores) {
    // Stays 0 when the query gives no row.
    int n = 0;
    BuscaValorInteiro(n, sql, valores, "", false, c);
    return n;
}

// The register of tables or of tabs: table, id, number and description columns.
struct Registro {
    const char* tabela;
    const char* id;
    const char* numero;
    const char* descricao;
    const char* existe;
};
// These names are joined into the SQL text, where a parameter cannot stand for a table or column,
// so they must remain constants of the program.
const Registro kMesas{"mesa", "mes_001", "mes_003", "mes_002", kMsgMesaExiste};
const Registro kComandas{"comanda", "com_001", "com_003", "com_002", kMsgComandaExiste};

int GeraFaixa(TConexao& c, const Registro& r, int emp, const std::string& descricao, int inicial, int final,
              const ProgressoFaixa& progresso) {
    const std::string tabela = r.tabela, id = r.id, numero = r.numero;
    int criadas = 0;
    bool existe = false;
    try {
        RepeteEmConflito(c, [&] {
            // A repeated run starts counting from zero; otherwise the rows of the abandoned run
            // would be added and the check at the end would fail.
            criadas = 0;
            // The lock of the company's register: a range of another workstation waits for this one.
            const int64_t base = ProximoIdBloqueado(c, tabela, id, {{"emp_001", emp}});
            existe = Conta(c,
                           "select count(*) from " + tabela + " where emp_001=:emp_001 and " + numero +
                               ">=:inicial and " + numero + "<=:final",
                           {emp, inicial, final}) > 0;
            // One taken number stops the whole range: asking for 10 to 20 when 15 exists creates
            // nothing.
            if (existe) return;
            const TDateTime agora = DataHoraServidor(c);
            for (int n = inicial; n <= final; ++n) {
                // Called before the row is written, and again from the first number when the body
                // is repeated.
                if (progresso) progresso(n);
                // Ids run on from the base: with base 41 and numbers 10 to 12 the rows get 41, 42
                // and 43. "Mesa" becomes "Mesa 10", and Trim leaves just "10" when the description
                // is blank.
                criadas += Executa(c,
                                   "insert into " + tabela + " (" + id + ", emp_001, " + r.descricao + ", " + numero +
                                       ", sit_001, usu_001_1, dat_001_1) values (:id, :emp_001, :descricao, :numero,"
                                       " 4, :usu_001_1, :dat_001_1)",
                                   {base + (n - inicial), emp, Trim(descricao + " " + std::to_string(n)), n,
                                    ProjetoAtual().iUsuario, agora});
            }
            // For 10 to 12 this expects 3 rows; the range must not run backwards, as 12 to 10
            // would expect -1 and throw.
            if (criadas != final - inicial + 1) throw EDatabaseError("A faixa não foi gravada por inteiro");
        });
    } catch (const EPgError& e) {
        // A number written meanwhile by a screen that did not wait for the register's lock.
        if (e.SqlState() != "23505") throw;
        existe = true;
    }
    if (existe) {
        MessageBox(r.existe, "ALERTA", DialogIcon::Warning);
        return 0;
    }
    return criadas;
}

}  // namespace

int GeraMesas(TConexao& c, int emp, const std::string& descricao, int inicial, int final,
              const ProgressoFaixa& progresso) {
    return GeraFaixa(c, kMesas, emp, descricao, inicial, final, progresso);
}

int GeraComandas(TConexao& c, int emp, const std::string& descricao, int inicial, int final,
                 const ProgressoFaixa& progresso) {
    return GeraFaixa(c, kComandas, emp, descricao, inicial, final, progresso);
}

int ExcluiMesas(TConexao& c, int emp, int& mantidas) {
    int excluidas = 0;
    RepeteEmConflito(c, [&] {
        // Every table locked first, so an opening under way ends before its table is looked at,
        // and one that comes later finds its table gone.
        TQuery q(c);
        q.SQL.Add("select mes_001 from mesa where emp_001 = :emp for update");
        q.Params(0) = emp;
        q.Open();
        // A table stays while it has a sale of kind 'M' in status 8 or 21, or in status 1 with
        // ven_015 at 1.
        excluidas = Executa(c,
                            "delete from mesa m where m.emp_001=:emp and not exists (select 1 from venda v where"
                            " v.emp_001 = m.emp_001 and v.ven_024 = 'M' and v.ven_025 = m.mes_001 and"
                            " (v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1)))",
                            {emp});
        // Counted after the deletion: of 20 tables with 3 in use, 17 are returned as deleted and
        // `mantidas` is 3.
        mantidas = Conta(c, "select count(*) from mesa where emp_001=:emp", {emp});
    });
    return excluidas;
}

int ExcluiComanda(TConexao& c, int emp, int id_comanda) {
    return Executa(c, "delete from comanda where emp_001=:emp and com_001 = :com_001", {emp, id_comanda});
}

int ExcluiComandas(TConexao& c, int emp) { return Executa(c, "delete from comanda where emp_001=:emp", {emp}); }

bool BloqueiaComanda(TConexao& c, int emp, int numero, bool bloquear) {
    // The current status is part of the condition, so only 4 turns into 5 and only 5 into 4.
    // Blocking a tab already at 5 changes no row and returns false.
    return Executa(c,
                   "update comanda set sit_001=:nova where com_003=:com_003 and emp_001=:emp_001 and sit_001=:atual",
                   {bloquear ? 5 : 4, numero, emp, bloquear ? 4 : 5}) > 0;
}

bool GravaComanda(TConexao& c, int emp, int& id_comanda, const std::string& descricao, int numero) {
    bool existe = false;
    int novo = id_comanda;
    try {
        RepeteEmConflito(c, [&] {
            // `novo` is set again on each run, so a repeated insert asks for a fresh id under the
            // lock.
            novo = id_comanda;
            if (novo <= 0) novo = int(ProximoIdBloqueado(c, "comanda", "com_001", {{"emp_001", emp}}));
            // The tab's own id is left out, so saving it with its number unchanged is not taken
            // for a duplicate.
            existe = Conta(c, "select count(*) from comanda where emp_001=:emp and com_003=:numero and com_001<>:id",
                           {emp, numero, novo}) > 0;
            if (existe) return;
            if (id_comanda > 0)
                Executa(c, "update comanda set com_002=:descricao, com_003=:numero where emp_001=:emp and com_001=:id",
                        {descricao, numero, emp, id_comanda});
            else
                Executa(c,
                        "insert into comanda (com_001, emp_001, com_002, com_003, sit_001, usu_001_1, dat_001_1)"
                        " values (:id, :emp, :descricao, :numero, 4, :usuario, :agora)",
                        {novo, emp, descricao, numero, ProjetoAtual().iUsuario, DataHoraServidor(c)});
        });
    } catch (const EPgError& e) {
        if (e.SqlState() != "23505") throw;
        existe = true;
    }
    if (existe) {
        MessageBox(kMsgNumeroComandaExiste, "ALERTA", DialogIcon::Warning);
        return false;
    }
    // The caller's id changes only here, after the save; a refused or failed insert leaves it as
    // it was, so a later attempt is still an insert.
    id_comanda = novo;
    return true;
}

}  // namespace vantre
