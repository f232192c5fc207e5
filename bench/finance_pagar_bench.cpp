// The bank ledger and the payables on a company with history: choosing its bank account (the two
// clearings, the list of a month and the forecast, as the ledger runs them) with 5,000 postings
// and 20,000 card credits over 400 days, steady (nothing new due) and with 200 postings and 500
// card credits falling due; and paying 50 payables from the bank account in one payment. Reports
// the 95th percentile as "p95_ms".
#include <benchmark/benchmark.h>

#include <vector>

#include "BenchConexao.h"
#include "base/DateTime.h"
#include "finance/ContasPagar.h"
#include "finance/LancamentosConta.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

constexpr int kEmp = 95, kConta = 1;

// Company 95 with its bank account 1, a card form credited to it (3 %, 30 days) and a cash form;
// 20,000 card sales of one line each and 5,000 postings from 01/01/2026 to 05/02/2027, all before
// 15/01/2027 already cleared; 50 open payables.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (95, 'BENCH PAGAR');"
    "insert into contacorrente (id_contacorrente, id_empresa, banco, agencia, conta, saldo) values"
    " (1, 95, 'BANCO', '1', '1', 0);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, utiliza_controle_cartao, id_contacorrente,"
    " taxa_cartao, prazo_cartao) values (1, 95, 'CARTAO', 3, true, 1, 3, 30), (2, 95, 'DINHEIRO', 1, false, null,"
    " null, null);"
    "insert into venda (ven_001, emp_001, ven_024, sit_001) select g, 95, 'B', 1 from generate_series(1, 20000) g;"
    "insert into encerravenda (enc_001, emp_001, ven_001, sit_001) select g, 95, g, 1 from generate_series(1, 20000) g;"
    "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_002, ite_003, id_formapgto, compensado)"
    " select 95, g, 1, timestamp '2026-01-01 12:00' + (g / 50) * interval '1 day', 10 + g % 90, 1,"
    " case when timestamp '2026-01-01' + (g / 50) * interval '1 day' + interval '30 days' <= '2027-01-15' then 0"
    " else 1 end from generate_series(1, 20000) g;"
    "insert into tipo_movimento (id_empresa, id_contacorrente, tipo, data_emissao, valor, documento, compensado)"
    " select 95, 1, case when g % 4 = 0 then '1' else '0' end, date '2026-01-01' + g * 2 / 25, 1 + g % 200, g::text,"
    " case when date '2026-01-01' + g * 2 / 25 <= date '2027-01-15' then 0 else 1 end from generate_series(1, 5000) g;"
    "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, id_usuario_cadastro) values"
    " (1, 95, 'FORNECEDOR', 'FORNECEDOR LTDA', 1);"
    "insert into conta (id_conta, id_empresa, descricao) values (1, 95, 'FORNECEDORES');"
    "insert into cpagar (id_empresa, id_fornecedor, id_conta, data, nota, valor, data_vencimento, documento)"
    " select 95, 1, 1, '2027-01-02', g, 100 + g, '2027-02-01', g::text from generate_series(1, 50) g;"
    "analyze encerravendaitem; analyze encerravenda; analyze tipo_movimento; analyze cpagar";

const char* const kLimpa =
    "delete from cpagar where id_empresa = 95; delete from movimentocontacorrente where id_empresa = 95;"
    " delete from tipo_movimento where id_empresa = 95; delete from encerravendaitem where emp_001 = 95;"
    " delete from encerravenda where emp_001 = 95; delete from venda where emp_001 = 95;"
    " delete from formapgto where emp_001 = 95; delete from conta where id_empresa = 95;"
    " delete from fornecedor where id_empresa = 95; delete from contacorrente where id_empresa = 95;"
    " delete from empresas where emp_001 = 95";

// What the ledger does when the account is chosen: both clearings, the account read again, the
// month's list and the forecast.
int EscolheConta(TDateTime hoje) {
    CompensaLancamentosConta(kEmp, kConta, hoje);
    CompensaCartoesConta(kEmp, kConta, hoje);
    ContaCorrenteLedger c;
    LeContaCorrente(kEmp, kConta, c);
    TQuery lista;
    AbreSQL(lista, SqlLancamentosConta(), {kEmp, kConta, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31)});
    PrevisaoConta(kEmp, kConta, EncodeDate(2027, 1, 1), EncodeDate(2027, 1, 31));
    return lista.RecordCount();
}

void BM_EscolheConta(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    ProjetoAtual().iEmp = kEmp;
    const bool vencendo = state.range(0) != 0;
    int linhas = 0;
    vantre::bench::MedeIteracoes(
        state,
        [&] {
            // 200 postings and 500 card credits of the last days fall due again.
            if (vencendo)
                b.c.Executa("update tipo_movimento set compensado = 1 where id_empresa = 95 and id_movimento in (select"
                            " id_movimento from tipo_movimento where id_empresa = 95 and data_emissao <= '2027-01-15'"
                            " order by data_emissao desc limit 200);"
                            "update encerravendaitem set compensado = 1 where emp_001 = 95 and enc_001 in (select enc_001"
                            " from encerravendaitem where emp_001 = 95 and ite_002 < '2026-12-16' order by ite_002 desc"
                            " limit 500)");
        },
        [&] { linhas = EscolheConta(EncodeDate(2027, 1, 15)); });
    state.counters["linhas"] = linhas;
}

void BM_Paga50Contas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    ProjetoAtual().iEmp = kEmp;
    std::vector<PagamentoContaPagar> contas;
    {
        TQuery q;
        AbreSQL(q, "select id_cpagar, valor from cpagar where id_empresa = 95 order by id_cpagar", VariantArray{});
        for (q.First(); !q.Eof(); q.Next())
            contas.push_back({q.Field(0).AsInteger(), q.Field(1).AsFloat(), 1, "COMPRA", 0, 0, q.Field(1).AsFloat(),
                              EncodeDate(2027, 1, 15)});
    }
    MeioPagamentoPagar meio;
    meio.caixa = false;
    meio.id_contacorrente = kConta;
    meio.id_usuario = 1;
    vantre::bench::MedeIteracoes(
        state,
        [&] {
            b.c.Executa("update cpagar set id_situacao = 4, valor_pago = 0, valor_desconto = 0, valor_acrescimo = 0,"
                        " data_pagamento = null, id_usuario_pagamento = null, id_movimentocc = null where id_empresa = 95;"
                        "delete from movimentocontacorrente where id_empresa = 95");
        },
        [&] { PagaContasPagar(meio, contas); });
}

BENCHMARK(BM_EscolheConta)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Paga50Contas)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
