// The SAT request executor on the stand-in device library: one Transmitir of a 10-item sale
// (request read, CF-e built and sent, file kept, logs, reply), and the per-call set-up alone
// (SAT component created and configured, the library loaded, the device's status read); and
// GerarCFe.Autorizar of a 10-line sale on the real PostgreSQL of the tests (read, session stored,
// issued, recorded, receipt printed to a file port; goal: under 50 ms).

#include <benchmark/benchmark.h>
#include "support/CaminhosTeste.h"

#include <cstdlib>

#include "base/Installation.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "devices/DAZaPosPrinterTypes.h"
#include "fiscal/emission/uGeradorSAT.h"
#include "BancoTeste.h"
#include "shell/db/Funcao_DB.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/Comunicador.h"
#include "fiscal/emission/RequisicoesSAT.h"
#include "fiscal/emission/untConstSAT.h"
#include "sat/NucleoSAT.h"
#include "support/TempFolder.h"

namespace {

using namespace vantre;

// A station with its own temporary folder, made anew by each benchmark function that declares one.
// It must live as long as the loop, since the device state and the printer's file are placed in
// that folder.
struct Estacao {
    test::TempFolder pasta;
    Estacao() {
        // The last argument overwrites an existing value. It is needed because the variable
        // outlives the object: the next station would otherwise keep pointing to the folder of the
        // previous one.
        setenv("VANTRE_SAT_ESTADO", pasta.File("dispositivo").c_str(), 1);
        Installation::Create();
        const std::string cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
        GravaTextoXML("EDSWHCNPJ", "11444777000161", cfg);
        GravaTextoXML("EDCAMINHODLLSAT", std::string(VANTRE_SAT_STANDIN_DIR) + "/SAT.so", cfg);
        GravaTextoXML("EDSATCODATIVACAO", test::kCodigoAtivacaoTeste, cfg);
        GravaTextoXML("EDASSSWH", "ASSINATURA", cfg);
        // Called last, once the settings above are stored, so that whatever it takes from them is
        // this station's.
        IniciaConstSAT();
    }
};

// Uses AutorizarCFe just to build the request and returns its JSON; nothing is sent here. The
// figures have to agree: 10 items x 2 x 5 = 100, the value given to both the totals and the
// payment, and the ICMS of an item is 18 % of 10, or 1.80.
std::string Pedido10Itens() {
    AutorizarCFe r;
    r.addGeral(1, "P", "");
    r.addEmitente("11222333000181", "111111111111", "", 3);
    for (int i = 1; i <= 10; ++i) {
        TProdutoCFe p;
        p.codigo = std::to_string(i);
        p.descricao = "PRODUTO " + std::to_string(i);
        p.NCM = "21069090";
        p.CFOP = "5102";
        p.unidade = "UN";
        p.quantidade = 2;
        p.unitario = 5;
        p.ICMS_Origem = "0";
        p.ICMS_CSTCSOSN = "00";
        p.ICMS_Perc = 18;
        p.ICMS_Valor = 1.8;
        p.PIS_CST = "01";
        p.COFINS_CST = "01";
        r.addProduto(p);
    }
    r.addTotais(0, 0, 0, 100);
    r.addFormasPagto(1, 100, 0);
    return r.gerarJson();
}

void BM_TransmitirVenda10Itens(benchmark::State& state) {
    Estacao e;
    // Built once before the loop, so the cost of making the JSON is not part of the measured
    // transmission.
    const std::string pedido = Pedido10Itens();
    for (auto _ : state) {
        const std::string r = TNotaFiscal::Transmitir(opAutorizar, pedido);
        // A reply without this return code marks the run as failed, so that a quick refusal is not
        // taken for a quick issue. The text is matched exactly, with no space after the colon.
        if (r.find("\"codigoDeRetorno\":6000") == std::string::npos) state.SkipWithError("sem 6000");
    }
}
BENCHMARK(BM_TransmitirVenda10Itens)->Unit(benchmark::kMillisecond);

void BM_PreparoPorChamada(benchmark::State& state) {
    Estacao e;
    for (auto _ : state) {
        // A new object on each pass is the point of this benchmark: set against the transmission
        // above, it shows how much of a call goes into getting ready.
        TNotaFiscal nf;
        benchmark::DoNotOptimize(nf.dataSAT());
    }
}
BENCHMARK(BM_PreparoPorChamada)->Unit(benchmark::kMillisecond);

void BM_AutorizarVenda10Linhas(benchmark::State& state) {
    // Checked before the station is made, so a machine without the test database reports a skip
    // and touches neither settings nor connection.
    if (!std::getenv("VANTRE_PGHOST")) {
        state.SkipWithError("sem o PostgreSQL dos testes (VANTRE_PGHOST)");
        return;
    }
    Estacao e;
    const std::string cfg = ArquivoConfiguracao();
    GravaNumeroXML("CXMODOIMPCAIXA", 1, cfg);
    const std::string arq = ArquivoConfigImpressoraPOS("CAIXA");
    // The file is created first and the model and port are then written into it. The port is a
    // path in the station's folder, so no printer is needed.
    CriaConfigImpressoraPOS(arq);
    GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
    GravaTextoXML("PORTA", e.pasta.File("caixa.prn"), arq);
    TConexao conexao;
    test::ConectaTeste(conexao);
    // The SQL helpers and GerarCFe below are given no connection, so this one is made the default
    // before they are used.
    DefineConexaoPadrao(&conexao);
    conexao.Executa(
        "insert into empresas (emp_001, emp_002, emp_004, emp_005, crt_codigo) values (94, 'BENCH CFE',"
        " '11222333000181', '111111111111', 1);"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 94, 'UNIDADE', 'UN');"
        "insert into formapgto (for_001, emp_001, for_002, sfi_codigo) values (1, 94, 'DINHEIRO', 1);"
        "insert into materiais (mat_001, emp_001, mat_003, uni_001, ncm, cfop_consumidor, orm_codigo, cso_codigo,"
        " icms, pis_codigo_saida, cof_codigo_saida) select g, 94, 'PRODUTO ' || g, 1, '21069090', '5102', 0, 102, 0,"
        " 49, 49 from generate_series(1, 10) g");
    // Numbers the sales 1, 2, 3 and so on, starting again at 1 on each call of the function.
    int venda = 0;
    for (auto _ : state) {
        // Each pass issues a sale of its own, and its rows are inserted with the clock stopped.
        // The 10 lines of 2 x 5 make the 100 written as the sale's total and as its payment.
        state.PauseTiming();
        ++venda;
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (:v, 94, 'B', 1, 100)",
                             Variant(venda));
        ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, sit_001)"
                             " select 94, :v, g, g, 2, 5, 4 from generate_series(1, 10) g",
                             Variant(venda));
        // The closing gets the same number as the sale, which is why the payment line below can
        // pass the sale number as enc_001.
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001, ven_cpfconsum) values (:e, 94, :v,"
                             " '52998224725')",
                             {venda, venda});
        ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto) values"
                             " (94, :v, 1, 100, 1)",
                             Variant(venda));
        state.ResumeTiming();
        GerarCFe g;
        // The text left in mensagem becomes the benchmark's error, so a failed issue shows its
        // reason.
        if (!g.Autorizar(venda, 94)) state.SkipWithError(g.mensagem.c_str());
    }
    // Children are deleted before the rows they refer to. Without this clean-up the next call
    // would insert company 94 and sale 1 on top of those already there.
    conexao.Executa(
        "delete from encerravendaitem where emp_001=94; delete from encerravenda where emp_001=94;"
        "delete from vendaitem where emp_001=94; delete from venda where emp_001=94;"
        "delete from materiais where emp_001=94; delete from formapgto where emp_001=94;"
        "delete from unidades where emp_001=94; delete from empresas where emp_001=94");
    // conexao is local to this function, so the default is cleared before it is destroyed and
    // would be left dangling.
    DefineConexaoPadrao(nullptr);
}
BENCHMARK(BM_AutorizarVenda10Linhas)->Unit(benchmark::kMillisecond);

}  // namespace
