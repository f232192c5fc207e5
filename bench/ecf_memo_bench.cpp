#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "ecf/componente/DAZaECFBobina.h"
#include "ecf/paf/DAZaECFPafRelatorios.h"

namespace vantre {
namespace {

// One item sold, echoed as the memo shows it in plain text at 48 columns: the mask filled, cut
// in two pieces, rendered and handed to the screen (here a string that keeps the last one).
void EcoDeUmItemTextoSimples(benchmark::State& state) {
    std::string ultimo;
    int itens = 0;
    double subtotal = 0, pago = 0;
    TDAZaECFBobina memo([](const std::string&) { return std::string("000321"); },
                        [&](const std::string& texto) { ultimo = texto; }, itens, subtotal, pago);
    memo.LeParams();
    memo.Formato.HTML = false;
    TDAZaECFEcoMemo item(pmVendeItem);
    item.Codigo = "7891000100103";
    item.Descricao = "QUEIJO MINAS FRESCAL PADRAO ESPECIAL";
    item.AliquotaICMS = "18";
    item.Unidade = "KG";
    item.Qtd = 1.255;
    item.ValorUnitario = 3.99;
    item.TipoDescontoAcrescimo = "%";
    item.DescontoAcrescimo = "D";
    for (auto _ : state) {
        itens = 0;
        memo.EscreveItem(item, true);
        benchmark::DoNotOptimize(ultimo.data());
    }
    state.counters["caracteres"] = double(ultimo.size());
}
BENCHMARK(EcoDeUmItemTextoSimples)->Unit(benchmark::kMicrosecond);

// A month of payment lines (1,000: 30 days, 8 payment forms, 2 document kinds, repeated rows),
// sorted, summed per day and in general, and laid out as the report's lines.
void RelatorioMeiosPagamentoMilLinhas(benchmark::State& state) {
    static const char* const formas[] = {"DINHEIRO", "CARTÃO CRÉDITO", "CARTÃO DÉBITO", "PIX",
                                         "CHEQUE", "VALE REFEIÇÃO", "CREDIÁRIO", "TICKET"};
    static const char* const tipos[] = {"Cupom Fiscal", "Comprov.Não Fiscal"};
    std::vector<TDAZaECFFormaPagamento> linhas;
    for (int i = 0; i < 1000; ++i) {
        TDAZaECFFormaPagamento f;
        f.Data = IncDay(EncodeDate(2024, 3, 1), (i * 7) % 30);
        f.Descricao = formas[i % 8];
        f.TipoDoc = tipos[(i / 8) % 2];
        f.Total = 1.5 + (i % 97);
        linhas.push_back(f);
    }
    size_t tamanho = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TDAZaECFFormasPagamento lista;
        for (const auto& f : linhas) lista.New().Assign(f);
        state.ResumeTiming();
        const std::vector<std::string> r = LinhasRelMeiosPagamento(lista, "Março de 2024", 0, 48);
        tamanho = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["linhas_relatorio"] = double(tamanho);
}
BENCHMARK(RelatorioMeiosPagamentoMilLinhas)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vantre
