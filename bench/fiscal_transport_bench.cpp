// Signing and serialising an NFC-e of 4 and of 100 items, validating one against the cached
// schema, and one raw RSA-2048 signature (the floor of any signing), in the same run.

#include <benchmark/benchmark.h>
#include "support/CaminhosTeste.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "fiscal/transport/ssl/DFeSSL.h"
#include "support/TestPki.h"

namespace {

using namespace vantre;

// Makes NFC-e XML by editing the text of one fixture and times single calls of the SSL facade.
// Fixture reads the file, NFCe multiplies its item, and Fachada hands the three benchmarks one
// shared TDFeSSL. Each benchmark fetches the facade and prepares its input before its loop, so
// loading the certificate and building the XML stay out of the figures.
std::string Fixture() {
    std::ifstream in(std::string(VANTRE_TRANSPORT_TEST_DATA) + "/nfce.xml");
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The fixture with `itens` copies of its item.
std::string NFCe(int itens) {
    std::string xml = Fixture();
    const size_t a = xml.find("<det nItem=\"1\">");
    // The search starts at a, and the 6 is the length of "</det>", so b lands just past the
    // closing tag.
    const size_t b = xml.find("</det>", a) + 6;
    const std::string det = xml.substr(a, b - a);
    std::string dets;
    for (int i = 1; i <= itens; ++i) {
        std::string d = det;
        // 15 is the length of the fixture's opening tag with nItem 1; item 100 gets a 17-character
        // tag and the rest of the copy is unchanged.
        d.replace(0, 15, "<det nItem=\"" + std::to_string(i) + "\">");
        dets += d;
    }
    // What surrounds the items is kept as it was, so the totals are not recalculated for the added
    // copies.
    return xml.substr(0, a) + dets + xml.substr(b);
}

TDFeSSL& Fachada() {
    // Built on the first call and never deleted, so no destructor runs for it at exit.
    static TDFeSSL* ssl = [] {
        static const test::TestPkcs12 p = test::TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
        auto* s = new TDFeSSL;
        s->SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        s->SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        s->SetDadosPFX(p.Aes);
        s->SetSenha(p.Senha);
        s->CarregarCertificado();
        return s;
    }();
    return *ssl;
}

void BM_AssinarNFCe(benchmark::State& state) {
    const std::string xml = NFCe(int(state.range(0)));
    TDFeSSL& ssl = Fachada();
    for (auto _ : state) benchmark::DoNotOptimize(ssl.Assinar(xml, "NFe", "infNFe"));
    state.counters["bytes"] = double(xml.size());
}
BENCHMARK(BM_AssinarNFCe)->Arg(4)->Arg(100)->Unit(benchmark::kMicrosecond);

void BM_ValidarNFCeSchemaEmCache(benchmark::State& state) {
    TDFeSSL& ssl = Fachada();
    const std::string assinado = ssl.Assinar(NFCe(4), "NFe", "infNFe");
    const std::string schema = std::string(VANTRE_PROGRAM_SCHEMAS_DIR) + "/nfe_v4.00.xsd";
    std::string msg;
    // An invalid document stops the run here with the validator's message, before anything is
    // timed.
    if (!ssl.Validar(assinado, schema, msg)) throw std::runtime_error(msg);  // fills the cache
    for (auto _ : state) benchmark::DoNotOptimize(ssl.Validar(assinado, schema, msg));
}
BENCHMARK(BM_ValidarNFCeSchemaEmCache)->Unit(benchmark::kMicrosecond);

void BM_AssinaturaRSA2048(benchmark::State& state) {
    TDFeSSL& ssl = Fachada();
    const std::string signedInfo(700, 'x');  // about the size of a canonical SignedInfo
    for (auto _ : state)
        benchmark::DoNotOptimize(ssl.CalcHash(signedInfo, TSSLDgst::dgstSHA1, TSSLHashOutput::outBinary, true));
}
BENCHMARK(BM_AssinaturaRSA2048)->Unit(benchmark::kMicrosecond);

}  // namespace
