// One closing of a 10-line counter sale paid in cash with change, no fiscal document: the checks,
// the closing with its payment line and cash movement, the stock exits and the sale closed, as
// "Confirma" runs it. Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"
#include "BenchFechamento.h"

#include <cstdlib>
#include <string>

#include "sales/EncerraVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// Line n sells one unit of product n at 5 + n, so the ten lines run from 6 to 15 and add up to
// 105, the total the benchmark gives the screen. Payment form 1 has emite_fiscal false, which
// keeps a fiscal document out of the closing.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (94, 'BENCH FECHAMENTO') on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9401, 'CAIXA BENCH', 'fechamento94') on conflict do nothing;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9401, 94, 9401, 0);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, emite_fiscal) values (1, 94, 'DINHEIRO', 1, false);"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 94, 'GERAL');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_008, id_setor)"
    " select n, 94, 'PRODUTO ' || n, 5 + n, 1 from generate_series(1, 10) n;"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, id_caixa_abertura) values (1, 94, 1, 'B', 0, 9401);"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 94, 1, n, n, 1, 5 + n, 5 + n, 4 from generate_series(1, 10) n;";

// Takes back what one closing wrote and reopens the sale with its ten lines kept, so that each
// pass closes the same sale from the same state.
const char* const kDesfaz =
    "delete from caixaitem where id_empresa=94; delete from encerravendaitem where emp_001=94;"
    "delete from encerravenda where emp_001=94; delete from movimentoestoque where id_empresa=94;"
    "delete from setor_estoque_material where id_empresa=94;"
    "update vendaitem set ite_012='N' where emp_001=94;"
    "update venda set sit_001=0, numero_cupom=null where emp_001=94;";

const char* const kLimpa =
    "delete from caixaitem where id_empresa=94; delete from encerravendaitem where emp_001=94;"
    "delete from encerravenda where emp_001=94; delete from movimentoestoque where id_empresa=94;"
    "delete from setor_estoque_material where id_empresa=94; delete from venda_transacao_tef where id_empresa=94;"
    "delete from venda where emp_001=94; delete from materiais where emp_001=94;"
    "delete from setor_estoque where id_empresa=94; delete from formapgto where emp_001=94;"
    "delete from caixa where id_empresa=94; delete from usuarios where usu_001=9401;"
    "delete from empresas where emp_001=94";

// An empty folder name means the preparation failed, and the benchmark ends before the loop. Once
// it has succeeded, each way out passes through TerminaCaixaBench, which is why a refused closing
// breaks out of the loop instead of returning.
void BM_EncerraVendaDinheiro10Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    const std::string pasta = vantre::bench::PreparaCaixaBench(state, "fechamento", 94, 9401, 9401);
    if (pasta.empty()) return;
    for (auto _ : state) {
        state.PauseTiming();
        b.c.Executa(kDesfaz);
        // A new screen for each pass, filled while the clock is paused, so no state of the
        // previous closing carries over.
        vantre::bench::TelaBalcaoBench tela;
        tela.d.id_venda = 1;
        tela.d.nro_venda = 1;
        tela.d.tipo_venda = "B";
        tela.d.id_caixa = 9401;
        tela.d.total_itens = 105.00;
        // Form 1 is the seeded cash form; 110 paid on 105 makes the closing work out a change of
        // 5.
        tela.d.pagamentos[0] = {1, 110.00};
        state.ResumeTiming();
        if (!TEncerraVenda(tela).Executa()) {
            state.SkipWithError("the closing was refused");
            break;
        }
    }
    vantre::bench::TerminaCaixaBench(pasta);
}
// The library picks the number of passes, by this thread's CPU time unless told otherwise. Waiting
// for the server hardly counts there, so the goal is to be compared with the wall time.
BENCHMARK(BM_EncerraVendaDinheiro10Linhas)->Unit(benchmark::kMillisecond);

}  // namespace
