// The statements behind the daily screens over a year of history: company 97, four workstations
// with two shifts a day between them, 274 sales a day with three lines, two payment lines and two
// cash movements each, a tenth partly returned, and 8,000 receivables of the credit sales. Each
// statement runs first with the newest 10,000 sales loaded (a month and a week), then with the
// whole year of 100,000 (the older sales loaded in between), over the same rows: what the screen
// asks for lies in the newest month. The run at 100k prints the figure at 10k as its yardstick
// ("regua_ms") and the ratio ("razao"), which stays near 1 when a statement reads only what it
// lists. Goal: 1.5 at most.
//   - the receivables control: opening it (today's due receivables not received, as it shows
//     them), and "Filtrar" on a week of due dates around today, every status;
//   - the returns search by sale number and by receipt over the year;
//   - the shift summary of the last closed shift, and the list of a month of 64 shifts.
// After each load the bench checks the plan of the foreign-key check of a sale line (the lookup of
// its sale): "fk_chave_venda" 1 when it is the sale's key with both columns. With
// VANTRE_BENCH_PLANOS=1 the plans of the timed statements, with their times (EXPLAIN ANALYZE), go to
// the server's log (auto_explain, which scripts/bench.sh loads for the program's role and copies the
// log of to build-bench/planos.log).
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QRadioButton>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "BenchConexao.h"
#include "BenchRegua.h"
#include "base/DateTime.h"
#include "base/Format.h"
#include "finance/uControleContasReceber.h"
#include "sales/DevolucaoVenda.h"
#include "sales/caixa/uCaixaStatus.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"

namespace {

using namespace vantre;

constexpr int kTotal = 100000, kRecentes = 10000, kPorDia = 274;

// Sale n is d = (100000 - n) / 274 days old; its shift is the morning (1) or evening (2) one of its
// day, id_caixa = (365 - d) * 2 + turno, at workstation 1 + id_caixa % 4.
const char* const kEmpresa =
    "insert into empresas (emp_001, emp_002, tipo_calculo_juros, taxa_juros) values (97, 'BENCH HISTORICO', 1, 2);"
    "insert into usuarios (usu_001, usu_002, usu_003) select 9700 + w, 'CAIXA ' || w, 'historico97_' || w"
    " from generate_series(1, 4) w;"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_fiado, b_devolucao) values"
    " (1, 97, 'DINHEIRO', 1, false, false), (2, 97, 'CREDITO', 3, false, false), (3, 97, 'DEBITO', 4, false, false),"
    " (4, 97, 'FIADO', 5, true, false), (5, 97, 'DEVOLUCAO', 1, false, true);"
    "insert into conta (id_conta, id_empresa, descricao) values (1, 97, 'VENDAS A PRAZO');"
    "insert into clientes (cli_001, emp_001, cli_002, saldo_atual, em_haver)"
    " select g, 97, 'CLIENTE ' || g, 0, 0 from generate_series(1, 500) g;"
    "insert into materiais (mat_001, emp_001, mat_003, mat_008) select g, 97, 'PRODUTO ' || g, 10"
    " from generate_series(1, 3) g;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, id_situacao, data_abertura, hora_abertura,"
    " data_fechamento, hora_fechamento, terminal)"
    " select s, 97, 9701 + s % 4, 100, case when s = 732 then 4 else 1 end,"
    "  current_date - (365 - (s - 1) / 2), case when s % 2 = 1 then time '09:00' else time '15:30' end,"
    "  case when s < 732 then current_date - (365 - (s - 1) / 2) end,"
    "  case when s < 732 then case when s % 2 = 1 then time '15:29' else time '23:00' end end,"
    "  'CAIXA' || (1 + s % 4)"
    " from generate_series(1, 732) s;";

// The rows of sales de..ate.
std::string Vendas(int de, int ate) {
    const std::string dia = Format("((%d - n) / %d)", {kTotal, kPorDia});
    const std::string minuto = Format("(%d - 1 - (%d - n) %% %d)", {kPorDia, kTotal, kPorDia});
    const std::string caixa = "((365 - " + dia + ") * 2 + case when " + minuto + " < 137 then 1 else 2 end)";
    const std::string quando = "(current_date - " + dia + " + time '09:05' + " + minuto + " * interval '3 minutes')";
    const std::string serie = Format(" from generate_series(%d, %d) n", {de, ate});
    return "insert into venda (ven_001, emp_001, ven_029, ven_004, ven_024, sit_001, ven_009, ven_007, ven_008,"
           " valor_couvert_f, caixinha_entregador, nro_pessoas, numero_cupom, cli_001, usu_001_1, id_caixa_abertura,"
           " terminal_abertura, dat_001_1)"
           " select n, 97, n, " + quando + ", (array['M','D','B','C','P'])[n % 5 + 1],"
           " case when n % 97 = 0 then 2 else 1 end, 30 + n % 7, n % 3, n % 4, n % 2, 0.5, 2, n,"
           " case when n % 4 = 0 then n % 500 + 1 end, 9701 + " + caixa + " % 4, " + caixa + ", 'CAIXA' || (1 + " +
           caixa + " % 4), " + quando + serie + ";"
           "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, desconto, sit_001)"
           " select 97, n, i, i, 1, 10, 10, 0.1, 4" + serie + ", generate_series(1, 3) i;"
           "insert into encerravenda (enc_001, emp_001, ven_001, enc_002, enc_003, sit_001)"
           " select n, 97, n, " + quando + ", 30, case when n % 97 = 0 then 2 else 1 end" + serie + ";"
           "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto)"
           " select 97, n, i, 15, (n + i) % 4 + 1" + serie + ", generate_series(1, 2) i;"
           "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda,"
           " id_encerravenda, item_encerravenda, classificacao, data)"
           " select " + caixa + ", 97, n * 2 + i, 'E', 15, (n + i) % 4 + 1, n, n, i, 'V', " + quando + serie +
           ", generate_series(1, 2) i;"
           "insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, quantidade, id_caixa)"
           " select n, 97, 1, 1, " + caixa + serie + " where n % 10 = 0;"
           // The receivables of the credit sales: due 30 days after the sale; the ones due before
           // today received on their day, but every ninth.
           "insert into creceber (id_empresa, data, id_cliente, id_conta, nota, descricao, valor_nota, valor, valor_pago,"
           " data_vencimento, data_pagamento, id_situacao, documento, conta_avulsa, especie, id_venda)"
           " select 97, " + quando + ", n % 500 + 1, 1, n::text, 'VENDA ' || n, 30, 30,"
           "  case when " + dia + " > 30 and n % 9 <> 0 then 30 else 0 end,"
           "  current_date - " + dia + " + 30, case when " + dia + " > 30 and n % 9 <> 0 then current_date - " + dia +
           " + 30 end, case when " + dia + " > 30 and n % 9 <> 0 then 7 else 4 end, n || '/1', 1, 3, n" + serie +
           " where n % 25 in (0, 12)";
}

// Supplies, withdrawals, other credits and debits of every shift.
const char* const kMovimentosCaixa =
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, classificacao)"
    " select s, 97, 1000000 + j, case when j % 2 = 0 then 'E' else 'S' end, 20, 1, (array['S','R','C','D'])[j % 4 + 1]"
    " from generate_series(1, 732) s, generate_series(1, 4) j";

const char* const kLimpa =
    "delete from devolucaoitem where id_empresa=97; delete from creceber_parcela where id_empresa=97;"
    "delete from creceber where id_empresa=97; delete from caixaitem where id_empresa=97;"
    "delete from encerravendaitem where emp_001=97; delete from encerravenda where emp_001=97;"
    "delete from vendaitem where emp_001=97; delete from venda where emp_001=97; delete from caixa where id_empresa=97;"
    "delete from movimentocontacliente where id_empresa=97; delete from materiais where emp_001=97;"
    "delete from clientes where emp_001=97; delete from conta where id_empresa=97;"
    "delete from formapgto where emp_001=97; delete from usuarios where usu_001 between 9701 and 9704;"
    "delete from empresas where emp_001=97";

// The history, loaded once for the program and grown to the whole year on the first run that asks
// for it; removed at the end.
class Historico {
public:
    Historico() {
        bench::DefineConexaoBench(c, "vantre_template");
        c.Connect();
        bench::ExecutaComEstatisticas(c, kLimpa);
        bench::ExecutaComEstatisticas(c, std::string(kEmpresa) + kMovimentosCaixa);
        bench::ExecutaComEstatisticas(c, Vendas(kTotal - kRecentes + 1, kTotal));
        Vacuo();
        vendas = kRecentes;
        RegistraPlanos();
    }
    ~Historico() {
        DefineConexaoPadrao(nullptr);
        try {
            bench::ExecutaComEstatisticas(c, kLimpa);
        } catch (...) {
        }
    }
    // A year of history has been through the server's autovacuum: its pages are all visible, so
    // reads by covering indexes need no visit to the table. A page is marked only when no open
    // snapshot predates its rows, and the autovacuum's own analyses of the load may hold one for a
    // moment: the vacuum is run again until every page of the tables is marked (a few times at most).
    void Vacuo() {
        for (int vez = 0; vez < 50; ++vez) {
            c.Executa("vacuum analyze caixa, caixaitem, venda, vendaitem, encerravenda, encerravendaitem, devolucaoitem,"
                      " creceber");
            TQuery q(c);
            AbreSQL(q, "select count(*) from pg_class where relpages > relallvisible and relname in ('caixa', 'caixaitem',"
                       " 'venda', 'vendaitem', 'encerravenda', 'encerravendaitem', 'devolucaoitem', 'creceber')");
            if (q.Field(0).AsInteger() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    void RegistraPlanos() {
        if (std::getenv("VANTRE_BENCH_PLANOS") == nullptr) return;
        c.Executa("set auto_explain.log_min_duration = 0; set auto_explain.log_analyze = on;"
                  " set auto_explain.log_buffers = on");
    }
    void Cresce(int ate) {
        if (ate <= vendas) return;
        c.Executa("reset all");
        bench::ExecutaComEstatisticas(c, Vendas(1, kTotal - vendas));
        Vacuo();
        vendas = kTotal;
        RegistraPlanos();
    }
    // 1 when a line's foreign-key check finds its sale by the sale's key, both columns.
    double ChequeChaveVenda() {
        TQuery q(c);
        AbreSQL(q, "explain select 1 from only venda x where emp_001 = 97 and ven_001 = 99990 for key share of x");
        std::string plano;
        for (q.First(); !q.Eof(); q.Next()) plano += q.Value(0).AsString() + "\n";
        return plano.find("venda_pkey") != std::string::npos &&
                       plano.find("Index Cond: ((emp_001 = 97) AND (ven_001 = 99990))") != std::string::npos
                   ? 1
                   : 0;
    }

    TConexao c;
    int vendas = 0;
};

Historico* Abre(benchmark::State& state, int vendas) {
    static std::unique_ptr<Historico> h;
    try {
        if (!h) h = std::make_unique<Historico>();
        h->Cresce(vendas);
    } catch (const Exception& e) {
        state.SkipWithError(e.Message().c_str());
        return nullptr;
    }
    DefineConexaoPadrao(&h->c);
    Projeto& p = ProjetoAtual();
    p.iEmp = 97;
    p.iUsuario = 9701;
    p.sUsuario = "CAIXA 1";
    p.iIDCaixa = 732;
    return h.get();
}

// The median of each statement at 10k, the yardstick of its run at 100k.
std::map<std::string, double>& Medianas() {
    static std::map<std::string, double> m;
    return m;
}

template <class Passo>
void Mede(benchmark::State& state, const char* nome, int vendas, Passo passo) {
    Historico* h = Abre(state, vendas);
    if (!h) return;
    std::vector<double> ms;
    for (auto _ : state) {
        const double t = bench::Cronometra(passo);
        state.SetIterationTime(t / 1000);
        ms.push_back(t);
    }
    const double m = bench::Mediana(ms);
    state.counters["vendas"] = h->vendas;
    state.counters["fk_chave_venda"] = h->ChequeChaveVenda();
    if (vendas == kRecentes) {
        Medianas()[nome] = m;
    } else if (Medianas().count(nome)) {
        bench::ReportaRegua(state, ms, {Medianas()[nome]});
    }
}

void BM_ReceberAbertura(benchmark::State& state) {
    int linhas = 0;
    Mede(state, "abertura", int(state.range(0)), [&] {
        TfrmControleContasReceber tela(nullptr);
        tela.SpeedButton1Click();  // what the screen runs when it is shown
        linhas = tela.qrCReceber.RecordCount();
    });
    state.counters["linhas"] = linhas;
}

void BM_ReceberSemana(benchmark::State& state) {
    int linhas = 0;
    Historico* h = Abre(state, int(state.range(0)));
    if (!h) return;
    TfrmControleContasReceber tela(nullptr);
    const TDateTime hoje = DateOf(DataHoraServidor());
    tela.rbIntervaloDatas->setChecked(true);
    tela.cbFiltroData->setCurrentIndex(1);  // "Vencimento"
    tela.dtInicio->SetDate(hoje - 3);
    tela.dtFim->SetDate(hoje + 3);
    tela.cbFiltroSituacao->setCurrentIndex(4);  // "Todas"
    Mede(state, "semana", int(state.range(0)), [&] {
        tela.btPesquisarClick();
        linhas = tela.qrCReceber.RecordCount();
    });
    state.counters["linhas"] = linhas;
}

void Devolucao(benchmark::State& state, const char* nome, FiltroDevolucao filtro) {
    int linhas = 0;
    Historico* h = Abre(state, int(state.range(0)));
    if (!h) return;
    const TDateTime hoje = DateOf(DataHoraServidor());
    TQuery q(h->c);
    Mede(state, nome, int(state.range(0)), [&] {
        AbreVendasDevolucao(q, hoje - 365, hoje, filtro, "99901");
        linhas = q.RecordCount();
    });
    state.counters["linhas"] = linhas;
}
void BM_DevolucaoNumero(benchmark::State& state) { Devolucao(state, "devolucao numero", FiltroDevolucao::NumeroVenda); }
void BM_DevolucaoCupom(benchmark::State& state) { Devolucao(state, "devolucao cupom", FiltroDevolucao::Cupom); }

void BM_ResumoCaixa(benchmark::State& state) {
    Historico* h = Abre(state, int(state.range(0)));
    if (!h) return;
    TQuery q(h->c);
    Mede(state, "resumo", int(state.range(0)), [&] { AbreResumoCaixa(q, 731, 97); });
    state.counters["vendas_caixa"] = q.FieldByName("qtde_vendas_mesa").AsInteger() +
                                     q.FieldByName("qtde_vendas_delivery").AsInteger() +
                                     q.FieldByName("qtde_vendas_balcao").AsInteger() +
                                     q.FieldByName("qtde_vendas_comanda").AsInteger() +
                                     q.FieldByName("qtde_vendas_pdv").AsInteger();
}

// The status screen's list over the last 32 days: 64 shifts.
void BM_ResumoMes(benchmark::State& state) {
    Historico* h = Abre(state, int(state.range(0)));
    if (!h) return;
    const TDateTime hoje = DateOf(DataHoraServidor());
    TQuery q(h->c);
    q.Preparada = true;  // as the status screen's list
    Mede(state, "mes", int(state.range(0)),
         [&] { AbreSQLResumoCaixa(q, SqlResumoCaixa(), {hoje - 31, hoje + 1.0, 97}); });
    state.counters["caixas"] = q.RecordCount();
}

// Every statement at 10k first, then at 100k.
#define HISTORICO(f, n) BENCHMARK(f)->Arg(n)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0)
HISTORICO(BM_ReceberAbertura, kRecentes);
HISTORICO(BM_ReceberSemana, kRecentes);
HISTORICO(BM_DevolucaoNumero, kRecentes);
HISTORICO(BM_DevolucaoCupom, kRecentes);
HISTORICO(BM_ResumoCaixa, kRecentes);
HISTORICO(BM_ResumoMes, kRecentes);
HISTORICO(BM_ReceberAbertura, kTotal);
HISTORICO(BM_ReceberSemana, kTotal);
HISTORICO(BM_DevolucaoNumero, kTotal);
HISTORICO(BM_DevolucaoCupom, kTotal);
HISTORICO(BM_ResumoCaixa, kTotal);
HISTORICO(BM_ResumoMes, kTotal);

}  // namespace
