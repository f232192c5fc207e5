// The fiscal-printer coupon of a 10-line counter sale: GerarECF created (printer set from the keys
// and activated), the sale read, the coupon printed on the non-fiscal emulator through a file port,
// its record written and the sale updated, on the real PostgreSQL of the tests (goal: under 100 ms).

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BancoTeste.h"
#include "base/Dialogs.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "ecf/componente/DAZaECF.h"
#include "fiscal/emission/uGeradorECF.h"
#include "shell/db/Funcao_DB.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"

namespace {

using namespace vantre;

void BM_EmitirCupomECF10Linhas(benchmark::State& state) {
    // Checked before any folder, dialog or connection is set up, so a machine without the test
    // database reports the bench as skipped.
    if (!std::getenv("VANTRE_PGHOST")) {
        state.SkipWithError("sem o PostgreSQL dos testes (VANTRE_PGHOST)");
        return;
    }
    test::TempFolder pasta;
    test::ScriptedDialogs dialogs;
    test::EstacaoComEmuladorNaoFiscal(pasta.File("ecf.txt"));
    test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"));
    TConexao conexao;
    test::ConectaTeste(conexao);
    // The statements run through ExecutaSQLParametros name no connection and depend on this
    // default. It points to a local object, so it has to be cleared before the function returns.
    DefineConexaoPadrao(&conexao);
    conexao.Executa(
        "insert into empresas (emp_001, emp_002, emp_004, crt_codigo) values (95, 'BENCH ECF', '11222333000181', 3);"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 95, 'UNIDADE', 'UN');"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, codigo_ecf) values (1, 95, 'DINHEIRO', 1, '1');"
        "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cst_consumidor,"
        " icms) select g, 95, 'PRODUTO ' || g, 1, '21069090', '5102', 0, 60, 0 from generate_series(1, 10) g");
    // Google Benchmark may call this function several times while it looks for an iteration count,
    // and numbering restarts at 1 each time. The deletes at the end are what keep those keys from
    // colliding.
    int venda = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++venda;
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (:v, 95, 'B', 1, 100)",
                             Variant(venda));
        // Ten lines of 2 units at 5 make 10 each and 100 together, the same amount as the sale's
        // total and its single cash payment; change them together.
        ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
                             " select 95, :v, g, g, 2, 5, 10, 4 from generate_series(1, 10) g",
                             Variant(venda));
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001) values (:e, 95, :v)", {venda, venda});
        ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values"
                             " (95, :v, 1, 100, 1)",
                             Variant(venda));
        state.ResumeTiming();
        // Created inside the timed part on purpose of the measure: setting up and activating the
        // printer counts towards each coupon.
        GerarECF g;
        if (!g.Emitir(venda, 95)) state.SkipWithError(g.mensagem.c_str());
    }
    // Dependent rows first, company last, including the coupon records in venda_ecf that Emitir
    // wrote.
    conexao.Executa(
        "delete from venda_ecf where emp_001=95; delete from encerravendaitem where emp_001=95;"
        "delete from encerravenda where emp_001=95; delete from vendaitem where emp_001=95;"
        "delete from venda where emp_001=95; delete from materiais where emp_001=95;"
        "delete from formapgto where emp_001=95; delete from unidades where emp_001=95;"
        "delete from empresas where emp_001=95");
    // Must run while conexao is still alive, otherwise the default would be left pointing to a
    // destroyed object.
    DefineConexaoPadrao(nullptr);
}
BENCHMARK(BM_EmitirCupomECF10Linhas)->Unit(benchmark::kMillisecond);

}  // namespace
