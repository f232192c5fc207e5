// ImportaVendaNota of a closed sale of 50 lines with a sale discount (so every line is corrected and
// calculated twice), its closing and two receivables. Goal: under 100 ms.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"

#include <string>

#include "invoices/ImportarVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

const char* const kSemeia =
    "insert into empresas (emp_001, emp_002, crt_codigo, numero_nfe, serie_nfe) values (94, 'BENCH NOTAS', 3, 0, 1)"
    " on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9401, 'BENCH', 'notas94') on conflict do nothing;"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 94, 'UNIDADE', 'UN');"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 94, 'DINHEIRO', 1), (2, 94, 'CREDIARIO', 5);"
    "insert into clientes (cli_001, emp_001, cli_002, tipo_cliente) values (1, 94, 'CLIENTE', 'S');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_008, uni_001, ncm, cst_consumidor, cso_codigo,"
    " cfop_consumidor, pis_codigo_saida, cof_codigo_saida, pis, cofins, icms)"
    " select n, 94, 'PRODUTO ' || n, 10, 1, '21069090', case when n % 5 = 0 then 20 else 0 end, 102, '5102', 1, 1,"
    " 1.65, 7.6, 18 from generate_series(1, 50) n;"
    "insert into venda (ven_001, emp_001, ven_024, sit_001, cli_001, ven_009) values (1, 94, 'B', 1, 1, 0);"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 94, 1, n, n, 1 + n % 3, 10 + n * 0.37, (1 + n % 3) * (10 + n * 0.37), 4 from generate_series(1, 50) n;"
    "update venda set ven_009 = (select sum(ite_005) from vendaitem where emp_001=94 and ven_001=1) - 12.34"
    " where emp_001=94 and ven_001=1;"
    "insert into encerravenda (enc_001, emp_001, ven_001) values (1, 94, 1);"
    "insert into encerravendaitem (enc_001, emp_001, ite_001, ite_003, id_formapgto) values (1, 94, 1, 100, 1),"
    " (1, 94, 2, 200, 2);"
    "insert into creceber (id_empresa, id_venda, data_vencimento, valor) values (94, 1, '2027-01-10', 100),"
    " (94, 1, '2027-02-10', 100);";

// Removes only what an import creates in the note tables; the sale, its closing and its
// receivables stay for the next iteration. Instalments and items go before the note.
const char* const kLimpaNotas =
    "delete from nota_saida_duplicata where id_empresa=94; delete from nota_saida_item where id_empresa=94;"
    "delete from nota_saida where id_empresa=94;";

// Runs from dependent rows to the rows they refer to, such as sale lines before the sale and
// products before units, with the company last.
const std::string kLimpa = std::string(kLimpaNotas) +
    "delete from creceber where id_empresa=94; delete from encerravendaitem where emp_001=94;"
    "delete from encerravenda where emp_001=94; delete from vendaitem where emp_001=94;"
    "delete from venda where emp_001=94; delete from materiais where emp_001=94; delete from clientes where emp_001=94;"
    "delete from formapgto where emp_001=94; delete from unidades where emp_001=94;"
    "delete from usuarios where usu_001=9401; delete from empresas where emp_001=94";

void BM_ImportarVenda50Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    // Without a database the benchmark ends here, before the shared project state is changed.
    if (!b.Abre(state)) return;
    // The call in the loop names no company or user, so these must be the ids that kSemeia
    // inserts.
    ProjetoAtual().iEmp = 94;
    ProjetoAtual().iUsuario = 9401;
    for (auto _ : state) {
        const int id = ImportaVendaNota(1, 0);
        benchmark::DoNotOptimize(id);
        state.PauseTiming();
        // Untimed, so the figure covers the import alone. Only the note tables are emptied:
        // anything an import changes in other tables, such as the company's row, carries over to
        // the next iteration.
        b.c.Executa(kLimpaNotas);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportarVenda50Linhas)->Unit(benchmark::kMillisecond);

}  // namespace
