/*
 * Measures the issuing of an NFC-e for a four-line cash sale, once up to the moment before sending
 * and once to the end. Both benches seed company 83, point the receipt printer to a file in a
 * temporary folder, and create a new sale with the clock paused before each timed call to
 * Autorizar. The first one interrupts the authorisation by throwing from its step callback, then
 * settles the number left behind so the next round can start. The second lets it finish and also
 * reports a 95th percentile from its own time samples.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "AmbienteNFCe.h"
#include "BenchConexao.h"
#include "base/Exception.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/GerarNFCe.h"
#include "fiscal/emission/NumeracaoNFCe.h"
#include "shell/db/Funcao_DB.h"

using namespace vantre;

namespace {

const char* const kLimpa =
    "delete from nfce_numeracao where id_empresa=83; delete from encerravendaitem where emp_001=83;"
    " delete from encerravenda where emp_001=83; delete from vendaitem where emp_001=83;"
    " delete from venda where emp_001=83; delete from formapgto where emp_001=83;"
    " delete from materiais where emp_001=83; delete from unidades where emp_001=83;"
    " delete from empresas where emp_001=83;";

// The two products carry different tax codes, so the lines of one sale go through two tax cases:
// product 1 at 18 percent ICMS, product 2 with zero rates.
const char* const kSemeia =
    "insert into estados (est_001, est_002, est_003) values (8135, 'São Paulo', 'SP') on conflict do nothing;"
    "insert into cidades (cid_001, cid_002, cid_003, est_001) values (81001, 'São Paulo', '3550308', 8135)"
    " on conflict do nothing;"
    "insert into empresas (emp_001, emp_002, emp_003, emp_004, emp_005, emp_006, emp_007, emp_013, cep_002, cep_003,"
    " cep_004, cid_001, crt_codigo, serie_nfce, numero_nfce) values (83, 'RESTAURANTE NFCE LTDA', 'RESTAURANTE',"
    " '11222333000181', '110042490114', '', '100', '1133334444', '01310-100', 'Bela Vista', 'Avenida Paulista', 81001,"
    " 3, 1, 0);"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 83, 'UNIDADE', 'UN');"
    "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cest, cfop_consumidor, orm_codigo,"
    " cst_consumidor, cso_codigo, icms, redbasecalcicms, pis_codigo_saida, pis, cof_codigo_saida, cofins) values"
    " (1, 83, 'PRATO FEITO', 1, '21069090', '', '5102', 0, 0, 102, 18, 0, 1, 1.65, 1, 7.6),"
    " (2, 83, 'REFRIGERANTE', 1, '22021000', '0300700', '5102', 0, 40, 102, 0, 0, 4, 0, 4, 0);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, tipo_integracao) values (1, 83, 'DINHEIRO', 1, 2);";

// A closed counter sale of four lines paid in cash.
void Venda(int v) {
    // The statement uses :v three times but receives a single value, because parameters are bound
    // by name.
    ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, numero_cupom) values"
                         " (:v, 83, :v, 'B', 1, :v)",
                         VariantArray{v});
    // Each row holds product, quantity and line total; the unit price is derived, as in 12.00 / 2
    // = 6.00. The totals add up to 61.50, the amount written below in both the closing and its
    // payment, so a changed line needs those two changed as well.
    const double linhas[4][3] = {{1, 1, 25.00}, {2, 2, 12.00}, {1, 1, 18.50}, {2, 1, 6.00}};
    for (int i = 0; i < 4; ++i)
        ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005)"
                             " values (83, :v, :i, :m, :q, :u, :t)",
                             {v, i + 1, int(linhas[i][0]), linhas[i][1], linhas[i][2] / linhas[i][1], linhas[i][2]});
    ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, enc_003, enc_006, enc_007) values"
                         " (:v, 83, :v, 61.5, 0, 0)",
                         VariantArray{v});
    ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values"
                         " (83, :v, 1, 61.5, 1)",
                         VariantArray{v});
}

// A type of its own lets the bench catch just its deliberate stop; a real failure in Autorizar is
// not swallowed.
struct Corte : Exception {
    Corte() : Exception("corte") {}
};

void Ambiente(test::AmbienteNFCe& amb) {
    amb.Numero("CBNFCETIPODANFE", 2);
    // The configuration file is created first, then the model, port and tag settings are written
    // into that same file.
    const std::string arq = ArquivoConfigImpressoraPOS("NFCE");
    CriaConfigImpressoraPOS(arq);
    GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
    GravaTextoXML("PORTA", amb.pasta.File("nfce.prn"), arq);
    GravaLogicoXML("TRADUZIRTAGS", true, arq);
}

void BM_VendaAteGravacaoPrevia(benchmark::State& state) {
    bench::BancoBench banco(kSemeia, kLimpa);
    if (!banco.Abre(state)) return;
    test::AmbienteNFCe amb;
    Ambiente(amb);
    int v = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Venda(++v);
        state.ResumeTiming();
        GerarNFCe g(amb.cfg);
        // Throwing at the step named "envio" unwinds out of Autorizar before the document is sent,
        // so the time covers the work up to that point.
        g.OnPasso = [](const std::string& p) {
            if (p == "envio") throw Corte();
        };
        try {
            g.Autorizar(v, 83, opNfceNormal);
        } catch (const Corte&) {
        }
        state.PauseTiming();
        // The interrupted document leaves its number marked 'enviando'. It is moved to a final
        // state and the reservation is dropped, untimed, so that rounds do not pile up pending
        // numbers.
        ExecutaSQL("update nfce_numeracao set situacao='inutilizado' where id_empresa=83 and situacao='enviando'");
        LimparReservaNFCe();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VendaAteGravacaoPrevia)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_EmissaoCompleta(benchmark::State& state) {
    bench::BancoBench banco(kSemeia, kLimpa);
    if (!banco.Abre(state)) return;
    test::AmbienteNFCe amb;
    Ambiente(amb);
    int v = 1000;
    std::vector<double> tempos;
    for (auto _ : state) {
        state.PauseTiming();
        Venda(++v);
        state.ResumeTiming();
        // The framework reports averages, so each emission is also timed separately to have
        // samples for the percentile.
        const auto t0 = std::chrono::steady_clock::now();
        GerarNFCe g(amb.cfg);
        if (!g.Autorizar(v, 83, opNfceNormal)) state.SkipWithError(g.mensagem.c_str());
        tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // With no samples, size() - 1 would wrap around to a huge index. With 100 samples the index is
    // 100 * 95 / 100 = 95, the 96th shortest time; a single sample gives index 0.
    if (!tempos.empty()) {
        std::sort(tempos.begin(), tempos.end());
        state.counters["p95_ms"] = tempos[std::min(tempos.size() - 1, tempos.size() * 95 / 100)];
    }
}
BENCHMARK(BM_EmissaoCompleta)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
