// The production timer as every workstation runs it every 4 seconds. Goals: the idle tick (nothing
// waits, 100,000 printed lines) at most 1 ms; the text of a 30-line ticket at most 1 ms.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"

#include <string>

#include "shell/printing/ImpressaoProducao.h"
#include "shell/printing/TicketProducao.h"

namespace {

using namespace vantre;

// 2,000 sales of 50 lines give the 100,000 lines. The remainders spread the rows over the filters:
// four values of ven_024, every third sale with sit_001 21, and ite_013 from 1 to 5. The analyze
// at the end matters after such a load, since the planner would otherwise choose its plan on older
// estimates.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (93, 'BENCH PRODUCAO') on conflict do nothing;"
    "insert into venda (ven_001, emp_001, ven_024, sit_001, ven_023, imprimir_prefechamento_mobile)"
    " select n, 93, (array['M','D','B','C'])[n % 4 + 1], case when n % 3 = 0 then 21 else 1 end, 'N', false"
    " from generate_series(1, 2000) n;"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_013, ite_011, ite_008,"
    " quantidade_impressao) select 93, v, i, i, 1, i % 5 + 1, 'N', 'S', 0"
    " from generate_series(1, 2000) v, generate_series(1, 50) i;"
    "analyze venda; analyze vendaitem;";

const char* const kLimpa =
    "delete from vendaitem where emp_001 = 93; delete from venda where emp_001 = 93;"
    "delete from empresas where emp_001 = 93";

void BM_TickOcioso100MilLinhasImpressas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    for (auto _ : state) {
        const EsperaProducao e = AguardandoProducao(b.c, 93);
        // Reading both fields of the answer keeps the compiler from dropping the call.
        benchmark::DoNotOptimize(e.linhas || e.prefechamentos);
    }
}
BENCHMARK(BM_TickOcioso100MilLinhasImpressas)->Unit(benchmark::kMicrosecond);

void BM_TextoTicket30Linhas(benchmark::State& state) {
    TicketProducao t;
    t.mesa_delivery = "MESA 12";
    t.tipo_venda = "M";
    t.nro_venda = 4711;
    t.nome_mesa = "aniversário";
    t.garcom = "GARÇOM: VITOR";
    for (int i = 1; i <= 30; ++i) {
        ItemTicketProducao it;
        it.item = i;
        it.produto = "PRODUTO DE NOME LONGO NUMERO " + std::to_string(i);
        it.quantidade_impressao = i % 3 + 1;
        it.item_fracionado = i > 24 ? (i - 25) / 3 + 1 : 0;
        if (i % 4 == 0) it.observacoes = {"OBS.: SEM CEBOLA", "OPC.: 1 - BACON"};
        if (i % 5 == 0) it.ingredientes = {{"PAO BRIOCHE", 1, "UN"}, {"CARNE BOVINA MOIDA", 0.18, "KG"}};
        t.itens.push_back(std::move(it));
    }
    OpcoesTicketProducao o;
    o.colunas = 48;
    // A fixed issue time keeps the text the same in every iteration and run.
    o.emissao = "15/12/2026 19:30";
    for (auto _ : state) benchmark::DoNotOptimize(TextoTicketProducao(t, o).size());
}
BENCHMARK(BM_TextoTicket30Linhas)->Unit(benchmark::kMicrosecond);

}  // namespace
