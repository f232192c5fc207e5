// The hot paths of the delivery desk, every 30 seconds and at every call on every desk. Goals: the
// monitor's refresh (its one statement, the view applied, the grid reloaded) of 60 live orders
// beside 20,000 finished ones at most 20 ms; the search of a caller's number among 20,000
// customers (any of their five phones, whatever their punctuation) at most 30 ms. Each reports
// "p95_ms".
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "BenchConexao.h"
#include "service/delivery/uControleDelivery.h"
#include "shell/db/uProjeto.h"
#include "ui/DataGrid.h"

namespace {

using namespace vantre;
using vantre::bench::P95;

const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (94, 'BENCH DELIVERY');"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_delivery, b_funcao_entregador)"
    " values (9401, 'ATENDENTE BENCH', 'atendentebench94', true, true);"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9401, 94, 9401, 0);"
    "insert into clientes (cli_001, emp_001, cli_002, cli_012, cli_013, celular1, cep_003, sit_001)"
    " select n, 94, 'CLIENTE ' || n, '(11) ' || (30000000 + n * 7)::text, null,"
    " '11 9' || (80000000 + n)::text, 'BAIRRO ' || (n % 40), 4 from generate_series(1, 20000) n;"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, cli_001, ven_004, ven_009, b_taxa_entrega,"
    " id_entregador, data_saida)"
    " select n, 94, n, 'D', case when n > 20000 then (array[8, 6, 19])[1 + n % 3] else 1 end, 1 + n % 20000,"
    " localtimestamp - make_interval(mins => (n % 600)), 50, n % 7 <> 0, 9401, localtimestamp"
    " from generate_series(1, 20060) n;"
    "analyze venda; analyze clientes;";

const char* const kLimpa =
    "delete from venda where emp_001=94; delete from clientes where emp_001=94;"
    "delete from caixa where id_empresa=94; delete from usuarios where usu_001=9401;"
    "delete from empresas where emp_001=94";

void Login() {
    Projeto& p = ProjetoAtual();
    p.iEmp = 94;
    p.iUsuario = 9401;
    p.sUsuario = "ATENDENTE BENCH";
    p.iIDCaixa = 9401;
}

template <class Passo>
void Mede(benchmark::State& state, Passo passo) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        passo();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["p95_ms"] = P95(ms);
}

void BM_AtualizaMonitorDelivery(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TfrmControleDelivery monitor(nullptr);
    Mede(state, [&] { monitor.AtualizaVendas(); });
    state.counters["pedidos"] = double(monitor.Quantidade(8) + monitor.Quantidade(6) + monitor.Quantidade(19));
    state.counters["linhas"] = double(monitor.grdVendaDelivery->Model().rowCount());
}
BENCHMARK(BM_AtualizaMonitorDelivery)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BuscaTelefoneChamada(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TfrmControleDelivery monitor(nullptr);
    int n = 0;
    Mede(state, [&] {
        // A caller who is a customer (numbers spread over the table), found by a mobile or the home phone.
        const int cliente = 1 + (n++ * 7919) % 20000;
        monitor.BuscaCliente("T", n % 2 ? "119" + std::to_string(80000000 + cliente)
                                        : "11" + std::to_string(30000000 + cliente * 7));
    });
    state.counters["encontrados"] = double(monitor.qrBuscaCliente.RecordCount());
}
BENCHMARK(BM_BuscaTelefoneChamada)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
