// The cash register status summary of one shift with 2,000 sales, as the status screen and the
// closing e-mail open it. Goal: 15 ms. Its yardstick: one plain read of the rows it sums (the
// shift's movements, its sales with their items and its closings with theirs, each by its key
// range), so the ratio says what the summary costs over reading its rows.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"
#include "BenchRegua.h"

#include <cstdlib>
#include <string>

#include "sales/caixa/uCaixaStatus.h"
#include "shell/db/Funcao_DB.h"

namespace {

using namespace vantre;

// Sale n goes to shift (n - 1) / 2000 + 1, so 18001 gives 10 and 18000 gives 9. Its two movements
// take items ((n - 1) % 2000) * 2 + i + 1: 2 and 3 for sale 18001, up to 4001 for sale 20000. The
// 40 loose movements of shift 10 start at 5001 and so stay clear of them. Two payments of 15 add
// up to the closing's 30. The final analyze gives the planner statistics of the loaded rows;
// without it the plans could rest on estimates made before the load.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (92, 'BENCH CAIXA') on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003) values (92, 'BENCH', 'bench92') on conflict do nothing;"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado) values (1, 92, 'DINHEIRO', 1, false),"
    " (2, 92, 'CREDITO', 3, false), (3, 92, 'DEBITO', 4, false), (4, 92, 'FIADO', 5, true);"
    // Other shifts of the company, so the summary has to pick its own rows.
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, id_situacao)"
    " select n, 92, 92, 100, case when n = 10 then 4 else 1 end from generate_series(1, 10) n;"
    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009, ven_007, ven_008, valor_couvert_f,"
    " caixinha_entregador, nro_pessoas)"
    " select n, 92, (array['M','D','B','C','P'])[n % 5 + 1], case when n % 50 = 0 then 2 else 1 end,"
    " 30 + n % 7, n % 3, n % 4, n % 2, 0.5, 2 from generate_series(1, 20000) n;"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto)"
    " select 92, v, i, i, 1, 10, 10, 0.1 from generate_series(1, 20000) v, generate_series(1, 3) i;"
    "insert into encerravenda (enc_001, emp_001, ven_001, enc_003, sit_001)"
    " select n, 92, n, 30, case when n % 50 = 0 then 2 else 1 end from generate_series(1, 20000) n;"
    "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
    " select 92, n, i, 15, (n + i) % 4 + 1 from generate_series(1, 20000) n, generate_series(1, 2) i;"
    // Sales 1..18000 in shifts 1..9, the last 2,000 in shift 10.
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
    " id_encerravenda, item_encerravenda, classificacao)"
    " select (n - 1) / 2000 + 1, 92, ((n - 1) % 2000) * 2 + i + 1, 'E', 15, (n + i) % 4 + 1, n, n, i, 'V'"
    " from generate_series(1, 20000) n, generate_series(1, 2) i;"
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, classificacao)"
    " select 10, 92, 5000 + n, case when n % 2 = 0 then 'E' else 'S' end, 20, 1,"
    " (array['S','R','C','D'])[n % 4 + 1] from generate_series(1, 40) n;"
    "analyze caixaitem; analyze venda; analyze vendaitem; analyze encerravenda; analyze encerravendaitem;";

// Rows that carry another row's id go first (movements, closing items, closings, sale items,
// sales) and the company last, so that a delete does not meet rows still pointing at what it
// removes. Each filter names 92, which leaves the data of other companies alone.
const char* const kLimpa =
    "delete from caixaitem where id_empresa=92; delete from encerravendaitem where emp_001=92;"
    "delete from encerravenda where emp_001=92; delete from vendaitem where emp_001=92;"
    "delete from venda where emp_001=92; delete from caixa where id_empresa=92;"
    "delete from formapgto where emp_001=92; delete from usuarios where usu_001=92;"
    "delete from empresas where emp_001=92";

// The ranges 18001 to 20000 are the sales of shift 10 and work for closings too, because the seed
// gives a closing the number of its sale. They must move together with the seed's numbering. The
// read covers 4,040 movements, 2,000 sales, 6,000 sale items, 2,000 closings and 4,000 closing
// items.
const char* const kLeituraCaixa =
    "select (select sum(valor) from caixaitem where id_empresa = 92 and id_caixa = 10) as movimentos,"
    " (select sum(ven_009) from venda where emp_001 = 92 and ven_001 between 18001 and 20000) as vendas,"
    " (select sum(desconto) from vendaitem where emp_001 = 92 and ven_001 between 18001 and 20000) as itens,"
    " (select count(*) from encerravenda where emp_001 = 92 and enc_001 between 18001 and 20000) as encerramentos,"
    " (select count(*) from encerravendaitem where emp_001 = 92 and enc_001 between 18001 and 20000) as pagamentos";

void BM_ResumoCaixa2000Vendas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    // Two queries share one connection, so the summary and its yardstick run against the same
    // session. Only the yardstick is marked as prepared here.
    TQuery q(b.c), leitura(b.c);
    leitura.Preparada = true;
    vantre::bench::MedeComRegua(
        state,
        [&] {
            // Shift 10 of company 92 is the one the yardstick's ranges describe; another shift
            // here would make the ratio compare different rows.
            AbreResumoCaixa(q, 10, 92);
            benchmark::DoNotOptimize(q.FieldByName("total_pagamento_dinheiro").AsFloat());
        },
        [&] { AbreSQLSemJit(leitura, kLeituraCaixa, {}); });
}
// With manual time the library reports what is passed to SetIterationTime and not its own clock
// around the loop, which lets the summary's time be told apart from the yardstick's.
BENCHMARK(BM_ResumoCaixa2000Vendas)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TotaisFormaPagamento2000Vendas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    // The call takes only the shift and the company, no connection, yet b has to live through the
    // loop because it stands for the seeded rows being totalled.
    for (auto _ : state) benchmark::DoNotOptimize(TotaisFormaPagamento(10, 92).size());
}
BENCHMARK(BM_TotaisFormaPagamento2000Vendas)->Unit(benchmark::kMillisecond);

}  // namespace
