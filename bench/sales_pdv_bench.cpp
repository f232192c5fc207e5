// The checkout: one item launch (code with a quantity prefix, Enter: parsed, found, prepared, the
// line inserted under the line-number lock with the sale's total, the grid re-read), and the import
// of an open tab of 30 lines (its lines copied and its import recorded in one write, the sale's
// total posted). Each reports its 95th percentile as "p95_ms".
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include "BenchConexao.h"
#include "sales/uPDV.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// Company 93 with its cashier (user 9301) on an open shift, and the products of codes 789 and 12.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (93, 'BENCH PDV');"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_venda_pdv) values (9301, 'CAIXA PDV', 'caixapdv', true);"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9301, 93, 9301, 0);"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 93, 'UNIDADE', 'UN');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, uni_001, mat_021)"
    " values (1, 93, 'X-BURGUER', 789, 20, 1, 2), (2, 93, 'REFRIGERANTE', 12, 6, 1, 3)";

const char* const kLimpa =
    "delete from venda where emp_001=93; delete from materiais where emp_001=93;"
    "delete from unidades where emp_001=93; delete from caixa where id_empresa=93;"
    "delete from usuarios where usu_001=9301; delete from empresas where emp_001=93";

void Login() {
    Projeto& p = ProjetoAtual();
    p.iEmp = 93;
    p.iUsuario = 9301;
    p.sUsuario = "CAIXA PDV";
    p.iIDCaixa = 9301;
}

void BM_LancamentoItemPDV(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TfrmPDV tela(nullptr);
    int n = 0;
    vantre::bench::MedeIteracoes(
        state,
        [&] {
            // A sale of at most 20 lines, as at the checkout.
            if (++n % 20 == 0) {
                ExecutaSQLParametros("delete from vendaitem where emp_001=93 and ven_001=:v", VariantArray{tela.IdVenda()},
                                     b.c);
                tela.AtualizaItens();
            }
        },
        [&] {
            tela.edCodProduto->setText("2*789");
            tela.edCodProdutoKeyDown();
        });
}
BENCHMARK(BM_LancamentoItemPDV)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ImportacaoComanda30Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TfrmPDV tela(nullptr);
    int numero = 0, id = 0;
    vantre::bench::MedeIteracoes(
        state,
        [&] {
            // A tab of 30 lines, and the checkout's sale emptied for it (the next import starts there).
            if (tela.VendaAberta())
                b.c.Executa("delete from vendaitem where emp_001 = 93 and ven_001 = " + std::to_string(tela.IdVenda()));
            tela.bImportando = false;
            ++numero;
            BuscaValorInteiro(id, "select coalesce(max(ven_001), 0) + 1 from venda where emp_001 = 93", "", false);
            const std::string v = std::to_string(id);
            b.c.Executa("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_026, usu_001_1, ven_023)"
                        " values (" + v + ", 93, " + v + ", 'C', 8, " + std::to_string(numero) + ", 9301, 'N');"
                        "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                        " select 93, " + v + ", n, 1 + n % 2, 1, 20, 20, 4 from generate_series(1, 30) n;"
                        "select fn_calcula_total_venda(" + v + ", 93)");
        },
        [&] {
            if (!tela.ImportaConta("C", id, numero)) state.SkipWithError("the tab was not imported");
        });
}
BENCHMARK(BM_ImportacaoComanda30Linhas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
