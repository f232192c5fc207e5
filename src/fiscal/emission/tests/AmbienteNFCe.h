#pragma once
// The NFC-e tests' workstation: a temporary program folder with its installation file and
// configuration store, the official schemas as "NFCe/Schemas", the company certificate of the
// test PKI as an A1 file, and the loopback authority (its endpoint table written as the
// workstation's replacement table, its CA as the trusted one): state SP, homologation, a CSC.
//
// With a database (NFCeBancoTeste): company 81 of SP with its city, a consumer, products, payment
// forms and counter sales written by the tests.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "support/SefazTestServer.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre::test {

inline const TestPkcs12& EmpresaNFCe() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("RESTAURANTE NFCE LTDA:11222333000181", "senha-a1");
    return p;
}

inline constexpr const char* kCscTeste = "0123456789ABCDEF0123456789ABCDEF";

struct AmbienteNFCe {
    TempFolder pasta;
    SefazTestServer sefaz;
    std::string cfg;

    explicit AmbienteNFCe(bool configurada = true) {
        Installation::Create();
        cfg = ArquivoConfiguracao();
        CriaArquivoConfiguracao(cfg, "1");
        std::filesystem::create_directories(pasta.File("NFCe"));
        std::filesystem::create_directory_symlink(SefazTestServer::PastaSchemas(), pasta.File("NFCe/Schemas"));
        pasta.Write("cert/empresa.pfx", EmpresaNFCe().Aes);
        std::vector<std::string> linhas = LinhasDoTexto(LerRecursoDoPrograma("DAZaNFeServicos"));
        std::string tabela;
        for (const std::string& l : sefaz.RedirecionarTabela(linhas)) tabela += l + "\n";
        pasta.Write("conf/servicos.ini", tabela);
        GravaTextoXML(kChaveNFCeArquivoServicos, pasta.File("conf/servicos.ini"), cfg);
        GravaTextoXML(kChaveNFCeArquivoCA, TestPki::Instance().CaPemFile(), cfg);
        if (configurada) Configura();
    }

    // Certificate, password, state, homologation, layout 4.00, CSC.
    void Configura() {
        GravaTextoXML("EDNFCECAMINHOCERTIFICADO", pasta.File("cert/empresa.pfx"), cfg);
        GravaTextoXML("EDNFCESENHACERTIFICADO", EmpresaNFCe().Senha, cfg);
        GravaTextoXML("CBNFCEUF", "SP", cfg);
        GravaNumeroXML("RGNFCETIPOAMB", 1, cfg);
        GravaNumeroXML("CBNFCEVERSAODF", 3, cfg);
        GravaTextoXML("EDNFCEIDTOKEN", "000001", cfg);
        GravaTextoXML("EDNFCETOKEN", kCscTeste, cfg);
    }
    void Texto(const std::string& chave, const std::string& valor) { GravaTextoXML(chave, valor, cfg); }
    void Numero(const std::string& chave, int valor) { GravaNumeroXML(chave, valor, cfg); }
    void Logico(const std::string& chave, bool valor) { GravaLogicoXML(chave, valor, cfg); }
};

// The file names under a folder and its subfolders, sorted.
inline std::vector<std::string> Arquivos(const std::string& pasta) {
    std::vector<std::string> r;
    std::error_code erro;
    if (!std::filesystem::exists(pasta, erro)) return r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
        if (e.is_regular_file()) r.push_back(e.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

}  // namespace vantre::test
