// The NFC-e request of a 4-item sale built, generated, checked against the business rules, signed
// with its QR code, validated against the official schema and saved: with the request (and its
// component, read from the workstation store) made anew each time, as every issue does, and with
// one request reused.

#include <benchmark/benchmark.h>
#include "support/CaminhosTeste.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "base/Installation.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/AutorizarNFCe.h"
#include "support/TestPki.h"

namespace {

using namespace vantre;

// The static is initialised by the lambda on the first call, so both benchmarks, and the repeated
// calls the library makes to settle the iteration count, share one station. If a step throws, the
// static stays uninitialised and the next call starts again with a new folder.
void PreparaEstacao() {
    static const bool pronta = [] {
        // mkdtemp replaces the six X in place, so from here on t holds the real name of the new
        // folder.
        std::string t = (std::filesystem::temp_directory_path() / "vantre-bench-nfce-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        // The program folder is moved before the installation is created, which keeps the
        // benchmark's files apart from a real one.
        ProgramFolder::Set(t);
        Installation::Create();
        const test::TestPkcs12 cert =
            test::TestPki::Instance().Empresa("RESTAURANTE NFCE LTDA:11222333000181", "senha-a1");
        // The certificate goes to disk because the settings below hold its path and password, not
        // its bytes.
        const std::string pfx = t + "/empresa.pfx";
        FILE* f = fopen(pfx.c_str(), "wb");
        fwrite(cert.Aes.data(), 1, cert.Aes.size(), f);
        fclose(f);
        std::filesystem::create_directories(t + "/NFCe");
        // A link avoids copying the schemas; its name is free because the folder has just been
        // made.
        std::filesystem::create_directory_symlink(VANTRE_NFE_SCHEMAS, t + "/Schemas");
        const std::string cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
        GravaTextoXML("EDNFCECAMINHOCERTIFICADO", pfx, cfg);
        GravaTextoXML("EDNFCESENHACERTIFICADO", cert.Senha, cfg);
        GravaTextoXML("CBNFCEUF", "SP", cfg);
        GravaNumeroXML("RGNFCETIPOAMB", 1, cfg);
        GravaNumeroXML("CBNFCEVERSAODF", 3, cfg);
        GravaTextoXML("EDNFCEIDTOKEN", "000001", cfg);
        GravaTextoXML("EDNFCETOKEN", "0123456789ABCDEF0123456789ABCDEF", cfg);
        return true;
    }();
    (void)pronta;
}

// Fills the request from scratch on each call, so it serves a new request and a reused one alike.
void Preenche(AutorizarNFCe& r) {
    r.emit_CNPJ = "11222333000181";
    r.emit_InscEst = "110042490114";
    r.emit_razao_social = "RESTAURANTE NFCE LTDA";
    r.emit_fantasia = "RESTAURANTE NFCE";
    r.emit_fone = "1133334444";
    r.emit_uf = "SP";
    r.emit_cod_municip = "3550308";
    r.emit_cidade = "São Paulo";
    r.emit_cep = "01310100";
    r.emit_logradouro = "Avenida Paulista";
    r.emit_numero = "100";
    r.emit_bairro = "Bela Vista";
    r.emit_RegTrib = 3;
    r.numero_nfce = 101;
    r.cnumero_nfce = 40319627;
    r.serie_nfce = 1;
    r.addLocalEntrega("", "", "", "", "", "", "");
    // Without clearing both lists a reused request would grow: the second pass would carry 8
    // products and 2 payments against a total for 4.
    r.aProdutos.clear();
    r.aPagto.clear();
    double total = 0;
    // The items are worth 12.50, 25.00, 37.50 and 50.00. Their sum, 125.00, goes to both the
    // totals and the single payment, so the two agree.
    for (int i = 1; i <= 4; ++i) {
        TProdutoNFCe p;
        p.codigo = std::to_string(i);
        p.descricao = "PRODUTO " + std::to_string(i);
        p.NCM = "21069090";
        p.CFOP = "5102";
        p.unidade = "UN";
        p.quantidade = i;
        p.total_item = 12.50 * i;
        p.unitario = 12.50;
        p.ICMS_Origem = "0";
        p.ICMS_CSTCSOSN = "00";
        p.ICMS_Perc = 18;
        p.ICMS_vBC = p.total_item;
        p.ICMS_Valor = p.total_item * 0.18;
        p.PIS_CST = "01";
        p.PIS_vBC = p.total_item;
        p.PIS_Perc = 1.65;
        // Multiplying by the percentage gives the tax in cents, which is rounded before the
        // division: 12.50 x 1.65 = 20.625, rounded to 21, gives 0.21. The ICMS above needs no
        // rounding to the cent, as 18 % of these totals gives 2.25, 4.50, 6.75 and 9.00.
        p.PIS_Valor = std::round(p.total_item * 1.65) / 100;
        p.COFINS_CST = "01";
        p.COFINS_vBC = p.total_item;
        p.COFINS_Perc = 7.6;
        p.COFINS_Valor = std::round(p.total_item * 7.6) / 100;
        r.addProduto(p);
        total += p.total_item;
    }
    r.addTotais(0, 0, 0, total, 0, 0, 0);
    r.addFormasPagto(1, "DINHEIRO", total, 999, "", "", "", 2, "");
    r.infAdicCFe = " Federal R$ 0,00 ;Estadual R$ 0,00 ;Municipal R$ 0,00";
}

void BM_PedidoNovoPorVenda(benchmark::State& state) {
    PreparaEstacao();
    for (auto _ : state) {
        // Created inside the loop, so construction and destruction are timed along with the issue.
        AutorizarNFCe r;
        Preenche(r);
        r.transmitir(opNfceOffLine);
        benchmark::DoNotOptimize(r.xml);
    }
}
BENCHMARK(BM_PedidoNovoPorVenda)->Unit(benchmark::kMicrosecond);

void BM_MesmoPedido(benchmark::State& state) {
    PreparaEstacao();
    // Has to come after PreparaEstacao, because the component takes its settings from the
    // station's store. Filling stays inside the loop, so the difference from the other benchmark
    // is the cost of making the request.
    AutorizarNFCe r;
    for (auto _ : state) {
        Preenche(r);
        r.transmitir(opNfceOffLine);
        benchmark::DoNotOptimize(r.xml);
    }
}
BENCHMARK(BM_MesmoPedido)->Unit(benchmark::kMicrosecond);

}  // namespace
