// The NFC-e road of a sale through the NF-e component: the model filled, GerarNFe, the business
// rules, Assinar (with the QR code and the second generation), Validar against the cached schema
// and GravarXML, for 4 and 100 items; one raw RSA-2048 signature in the same run (the floor of any
// signing, to read the road's figures against); and a new component's first endpoint lookup.

#include <benchmark/benchmark.h>
#include "support/CaminhosTeste.h"

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "support/TestPki.h"

namespace {

using namespace vantre;

const test::TestPkcs12& Certificado() {
    static const test::TestPkcs12 p = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}

std::string Pasta() {
    static const std::string p = [] {
        std::string t = (std::filesystem::temp_directory_path() / "vantre-bench-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        return t;
    }();
    return p;
}

void Configurar(TDAZaNFe& nfe) {
    TConfiguracoesNFe& c = nfe.Configuracoes();
    c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
    c.Geral().SetModeloDF(moNFCe);
    c.Geral().SetIdCSC("1");
    c.Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF");
    c.WebServices().SetUF("SP");
    c.WebServices().Ambiente = taProducao;
    c.Arquivos().SetPathSchemas(VANTRE_PROGRAM_SCHEMAS_DIR);
    c.Arquivos().SetPathSalvar(Pasta());
}

TDAZaNFe& Componente() {
    static TDAZaNFe* nfe = [] {
        auto* n = new TDAZaNFe;
        Configurar(*n);
        n->Configuracoes().Certificados().SetDadosPFX(Certificado().Aes);
        n->Configuracoes().Certificados().SetSenha(Certificado().Senha);
        n->SSL().CarregarCertificado();
        return n;
    }();
    return *nfe;
}

void BM_RoteiroNFCe(benchmark::State& state) {
    TDAZaNFe& nfe = Componente();
    const int itens = int(state.range(0));
    size_t bytes = 0;
    // The time of each step, in microseconds per road.
    double gerar = 0, regras = 0, assinar = 0, validar = 0, gravar = 0;
    auto agora = [] { return std::chrono::steady_clock::now(); };
    auto us = [](auto a, auto b) { return std::chrono::duration<double, std::micro>(b - a).count(); };
    for (auto _ : state) {
        nfe.NotasFiscais().Clear();
        NotaFiscal& nota = nfe.NotasFiscais().Add();
        test::MontarNFCeComItens(nota.NFe(), itens);
        const auto t0 = agora();
        nfe.NotasFiscais().GerarNFe();
        const auto t1 = agora();
        std::string erros;
        nfe.NotasFiscais().ValidarRegrasdeNegocios(erros);
        const auto t2 = agora();
        nfe.NotasFiscais().Assinar();
        const auto t3 = agora();
        nfe.NotasFiscais().Validar();
        const auto t4 = agora();
        if (!nota.GravarXML()) throw std::runtime_error("GravarXML");
        const auto t5 = agora();
        gerar += us(t0, t1);
        regras += us(t1, t2);
        assinar += us(t2, t3);
        validar += us(t3, t4);
        gravar += us(t4, t5);
        bytes = nota.XMLAssinado().size();
    }
    const double n = double(state.iterations());
    state.counters["bytes"] = double(bytes);
    state.counters["GerarNFe"] = gerar / n;
    state.counters["regras"] = regras / n;
    state.counters["Assinar"] = assinar / n;
    state.counters["Validar"] = validar / n;
    state.counters["GravarXML"] = gravar / n;
}
BENCHMARK(BM_RoteiroNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_AssinaturaRSA2048(benchmark::State& state) {
    TDFeSSL& ssl = Componente().SSL();
    const std::string signedInfo(700, 'x');  // about the size of a canonical SignedInfo
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.CalcHash(signedInfo, TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true));
}
BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

// A new component per emission: its construction, and its construction with the first lookup.
void BM_ComponenteNovo(benchmark::State& state) {
    for (auto _ : state) {
        TDAZaNFe nfe;
        Configurar(nfe);
        benchmark::DoNotOptimize(&nfe);
    }
}
BENCHMARK(BM_ComponenteNovo)->Unit(benchmark::kMicrosecond);

void BM_ComponenteNovoPrimeiraBusca(benchmark::State& state) {
    Componente();  // the process has looked up before: the built-in table and the schema folder known
    for (auto _ : state) {
        TDAZaNFe nfe;
        Configurar(nfe);
        double versao = 0;
        std::string url, servico, acao;
        nfe.LerServicoDeParams(LayNfeAutorizacao, versao, url, servico, acao);
        benchmark::DoNotOptimize(url.size());
    }
}
BENCHMARK(BM_ComponenteNovoPrimeiraBusca)->Unit(benchmark::kMicrosecond);

}  // namespace
