// The receivables of company 95: one settlement of 20 open receivables of a customer into the open
// shift (from locking the rows to the commit: the partial payments, the receivables' new state, the
// customer's account, the cash movement), and the receivables control's list of 10,000
// receivables, each with its interest, from "Filtrar" to the sums shown. Reports the 95th
// percentile as "p95_ms" and the rows as "linhas".
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QRadioButton>

#include <vector>

#include "BenchConexao.h"
#include "finance/ContasReceber.h"
#include "finance/MovimentosReceber.h"
#include "finance/uControleContasReceber.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

const char* const kSemeia =
    "insert into empresas (emp_001, emp_002, tipo_calculo_juros, taxa_juros, b_utiliza_controle_cliente)"
    " values (95, 'BENCH RECEBER', 1, 2, true);"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9501, 'BENCH', 'bench_receber') on conflict do nothing;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (1, 95, 9501, 0);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 95, 'DINHEIRO', 1);"
    "insert into conta (id_conta, id_empresa, descricao) values (1, 95, 'VENDAS A PRAZO');"
    "insert into clientes (cli_001, emp_001, cli_002, saldo_atual, em_haver)"
    " select g, 95, 'CLIENTE ' || g, 0, 0 from generate_series(1, 200) g;"
    // 10,000 receivables of 200 customers over a year around today, a third of them overdue.
    "insert into creceber (id_empresa, data, id_cliente, id_conta, nota, descricao, valor_nota, valor, valor_pago,"
    " data_vencimento, id_situacao, documento, conta_avulsa, especie)"
    " select 95, localtimestamp, 1 + g % 200, 1, g::text, 'BENCH', 100, 10 + g % 90, 0,"
    "  current_date + (g % 365 - 120), 4, g || '/1', 1, g % 10 from generate_series(1, 10000) g;"
    "analyze creceber; analyze clientes; analyze usuarios; analyze conta; analyze empresas";

const char* const kLimpa =
    "delete from creceber_parcela where id_empresa = 95; delete from creceber where id_empresa = 95;"
    " delete from caixaitem where id_empresa = 95; delete from movimentocontacliente where id_empresa = 95;"
    " delete from caixa where id_empresa = 95; delete from formapgto where emp_001 = 95;"
    " delete from conta where id_empresa = 95; delete from clientes where emp_001 = 95;"
    " delete from empresas where emp_001 = 95; delete from usuarios where usu_001 = 9501";

void Login() {
    ProjetoAtual().iEmp = 95;
    ProjetoAtual().iUsuario = 9501;
    ProjetoAtual().sUsuario = "BENCH";
    ProjetoAtual().iIDCaixa = 1;
}

void BM_AcertoVinteContas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    // Customer 7's first 20 receivables, received whole.
    AcertoContas a;
    a.id_usuario = 9501;
    a.id_cliente = 7;
    a.nome_cliente = "CLIENTE 7";
    a.id_formapgto = 1;
    a.id_caixa = 1;
    a.observacao = "Contas a Receber: CLIENTE 7";
    {
        TQuery q;
        AbreSQL(q, "select id_creceber, valor from creceber where id_empresa = 95 and id_cliente = 7 order by 1 limit 20", {});
        for (q.First(); !q.Eof(); q.Next()) {
            RecebimentoConta c;
            c.id_creceber = q.FieldByName("id_creceber").AsInteger();
            c.id_situacao_lida = 4;
            c.valor_recebido = c.valor_pago = q.FieldByName("valor").AsFloat();
            a.valor_recebido += c.valor_recebido;
            a.contas.push_back(c);
        }
    }
    vantre::bench::MedeIteracoes(
        state,
        [&] {
            b.c.Executa("delete from creceber_parcela where id_empresa = 95; delete from caixaitem where id_empresa = 95;"
                        " update creceber set valor_pago = 0, valor_total = 0, id_situacao = 4, data_pagamento = null"
                        " where id_empresa = 95 and id_cliente = 7");
        },
        [&] { GravaAcertoContas(a); });
    state.counters["linhas"] = double(a.contas.size());
}

void BM_ListaDezMilContas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TfrmControleContasReceber tela(nullptr);
    tela.rbTodasDatas->setChecked(true);
    tela.cbFiltroSituacao->setCurrentIndex(4);  // "Todas"
    vantre::bench::MedeIteracoes(state, [] {}, [&] { tela.btPesquisarClick(); });
    state.counters["linhas"] = tela.qrCReceber.RecordCount();
}

// The list's read alone (the query and its rows in memory), without the interest and the sums.
void BM_LeituraDezMilContas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Login();
    TMemDataSet d;
    vantre::bench::MedeIteracoes(state, [] {}, [&] {
        CarregaContasReceber(d, SqlContasReceber() + " order by cr.data_vencimento, cr.id_creceber", {}, {});
    });
    state.counters["linhas"] = d.RecordCount();
}

BENCHMARK(BM_AcertoVinteContas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListaDezMilContas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LeituraDezMilContas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
