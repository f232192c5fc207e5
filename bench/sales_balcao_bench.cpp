// One item launch on the counter sale screen: the typed code parsed, the product found and
// prepared (happy hour, weekday promotion), the line inserted under the line-number lock, the
// lines grid re-read and the sale's total posted. Reports the 95th percentile as "p95_ms".
#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchConexao.h"
#include "sales/uVendaBalcao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// Company 92 with its cashier (user 9201) on an open shift, and the product of code 789.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (92, 'BENCH BALCAO');"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_balcao) values (9201, 'CAIXA BENCH',"
    " 'caixabench', true);"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9201, 92, 9201, 0);"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 92, 'UNIDADE', 'UN');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, mat_021)"
    " values (1, 92, 'X-BURGUER', 789, 20, 1, 2)";

const char* const kLimpa =
    "delete from venda where emp_001=92; delete from materiais where emp_001=92;"
    "delete from unidades where emp_001=92; delete from caixa where id_empresa=92;"
    "delete from usuarios where usu_001=9201; delete from empresas where emp_001=92";

void BM_LancamentoItemBalcao(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto& p = ProjetoAtual();
    p.iEmp = 92;
    p.iUsuario = 9201;
    p.sUsuario = "CAIXA BENCH";
    p.iIDCaixa = 9201;
    TfrmVendaBalcao tela(nullptr);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        tela.edCodProdutoExit("2*789");
        tela.edObservacaoItemKeyDown();
        const auto fim = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(fim - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        // A sale of at most 20 lines, as at the counter.
        if (ms.size() % 20 == 0) {
            ExecutaSQLParametros("delete from vendaitem where emp_001=92 and ven_001=:v", VariantArray{tela.IdVenda()}, b.c);
            tela.AtualizaItens();
        }
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
    }
}
BENCHMARK(BM_LancamentoItemBalcao)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
