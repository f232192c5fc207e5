#pragma once
// The NFC-e tests' workstation: a temporary program folder with its installation file and
// configuration store, the official schemas as "Schemas", the company certificate of the
// test PKI as an A1 file, and the loopback authority (its endpoint table written as the
// workstation's replacement table, its CA as the trusted one): state SP, homologation, a CSC.
//
// With a database (NFCeBancoTeste): company 81 of SP with its city, a consumer, products, payment
// forms and counter sales written by the tests.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"  // Arquivos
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
        std::filesystem::create_directory_symlink(SefazTestServer::PastaSchemas(), pasta.File("Schemas"));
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
    // The receipt on the receipt printer of role "NFCE" (ESC/POS, 48 columns, tags translated),
    // writing into the file `prn` of the program folder.
    void ImpressoraArquivo(const std::string& prn) {
        const std::string arq = ArquivoConfigImpressoraPOS("NFCE");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File(prn), arq);
        GravaNumeroXML("COLUNAS", 48, arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
        Numero("CBNFCETIPODANFE", 2);
    }
    void Texto(const std::string& chave, const std::string& valor) { GravaTextoXML(chave, valor, cfg); }
    void Numero(const std::string& chave, int valor) { GravaNumeroXML(chave, valor, cfg); }
    void Logico(const std::string& chave, bool valor) { GravaLogicoXML(chave, valor, cfg); }
};

// The message a call raised, or "(sem falha)".
inline std::string MensagemDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem falha)";
}

}  // namespace vantre::test
