#pragma once
// The registers of the restaurant's tables (mesa) and tab numbers (comanda): ranges of new rows,
// deletes, blocking a tab. A number names one table and one tab of a company whatever its status
// (the unique indexes of db/schema/30_mesas.sql), so a range is checked against every row of the
// register, reserved tables and blocked tabs included, and written in one transaction under the
// lock of the company's register (the lock of the locked-id helpers), every row or none.

#include <functional>
#include <string>

#include "shell/db/Conexao.h"

namespace vantre {

extern const char* const kMsgMesaExiste;     // "ESSE NÚMERO DE MESA JÁ EXISTE, POR FAVOR INFORME UM NÚMERO VALIDO!"
extern const char* const kMsgComandaExiste;  // "ESSE NÚMERO DE COMANDA JÁ EXISTE!"
extern const char* const kMsgNumeroComandaExiste;  // "Esse número de comanda já existe!"

// Called before each number of a range is written.
using ProgressoFaixa = std::function<void(int numero)>;

// The rows numbered `inicial` to `final` named "<descricao> <n>" (trimmed), usable (4), of the
// logged-in user at the server's time; ids the company's next, in order. A number of the range that
// the company already has gives the register's message (title "ALERTA") and writes nothing.
// The rows written; 0 when refused.
int GeraMesas(TConexao& conexao, int id_empresa, const std::string& descricao, int inicial, int final,
              const ProgressoFaixa& progresso = {});
int GeraComandas(TConexao& conexao, int id_empresa, const std::string& descricao, int inicial, int final,
                 const ProgressoFaixa& progresso = {});

// Deletes every table of the company except those whose sale is live or waits for its release
// (their consumption would leave the map); `mantidas` the tables kept. The tables deleted.
int ExcluiMesas(TConexao& conexao, int id_empresa, int& mantidas);
// One tab number, or all of the company's. The rows deleted.
int ExcluiComanda(TConexao& conexao, int id_empresa, int id_comanda);
int ExcluiComandas(TConexao& conexao, int id_empresa);

// Blocks (true) a usable tab number or unblocks (false) a blocked one; false when no tab of that
// number is in the status it changes from.
bool BloqueiaComanda(TConexao& conexao, int id_empresa, int numero, bool bloquear);

// The tab record: a new number (id the company's next, usable, the logged-in user, the server's
// time), or a changed one. False after kMsgNumeroComandaExiste when another tab has the number.
// `id_comanda` takes the new row's id.
bool GravaComanda(TConexao& conexao, int id_empresa, int& id_comanda, const std::string& descricao, int numero);

}  // namespace vantre
