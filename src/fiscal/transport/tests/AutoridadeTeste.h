#pragma once
// The web-service tests' component pointed at the loopback authority: the company certificate of
// the test PKI, every address of the endpoint table rewritten to the server, homologation, the
// PL_009_V4 schemas, NFC-e CSC and time zone set; a scripted MF-e integrator and small helpers.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/ProtectedValue.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"
#include "support/SefazTestServer.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre::test {

// A failure as the HTTPS layer raises it: its code lines, the URL and the library's words.
inline std::string FalhaDoTransporte(int interno, int http, const std::string& texto) {
    return "Erro Interno: " + std::to_string(interno) + "\r\nErro HTTP: " + std::to_string(http) +
           "\r\nURL: https://nfce.sefaz.sp.gov.br/ws/NFeAutorizacao4.asmx\r\n" + texto + "\r\n";
}

inline const TestPkcs12& Empresa() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}

struct Componente {
    SefazTestServer sefaz;
    TempFolder pasta;
    TDAZaNFe nfe;

    explicit Componente(const std::string& uf = "SP", TpcnModeloDF modelo = moNFe) {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        c.Geral().SetIdCSC("1");
        c.Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF");
        c.Certificados().SetDadosPFX(Empresa().Aes);
        c.Certificados().SetSenha(Empresa().Senha);
        c.WebServices().SetArquivoCertificadosCA(TestPki::Instance().CaPemFile());
        c.WebServices().SetUF(uf);
        c.WebServices().Ambiente = taHomologacao;
        c.WebServices().SetTimeOut(5000);
        c.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        c.Geral().SetModeloDF(modelo);
        c.Arquivos().SetPathSalvar(pasta.File("salvar"));
        c.Arquivos().SetPathSchemas(SefazTestServer::PastaSchemas());
        c.Geral().Salvar = false;
        c.WebServices().LerParams();
        c.WebServices().Params = sefaz.RedirecionarTabela(c.WebServices().Params);
        nfe.CarregarParamsIni(false);
    }
};

// An MF-e integrator answering from the test's script: each command's method, component and
// parameters are kept, its SOAP envelope decoded; the answer is `resposta(envelope)` inside a SOAP
// body's nfeResultMsg, in the integrator's seventh field.
class IntegradorRoteirizado : public IntegradorDFe {
public:
    explicit IntegradorRoteirizado(std::function<std::string(const std::string& envelope)> resposta)
        : resposta_(std::move(resposta)) {}
    std::vector<std::string> Metodos;
    std::vector<std::string> Componentes;
    std::vector<TParametrosIntegrador> Enviados;
    std::string Envelope;
    std::string Enviar(bool) override {
        Metodos.push_back(NomeMetodo());
        Componentes.push_back(NomeComponente);
        Enviados.push_back(Parametros);
        DecodeBase64(Parametros.Valor("dados"), Envelope);
        const std::string ret = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                "<nfeResultMsg>" + resposta_(Envelope) + "</nfeResultMsg></soap:Body></soap:Envelope>";
        Respostas = {"1", "0", "ok", "", "", "", EncodeBase64(ret)};
        return "1|0|ok";
    }

private:
    std::function<std::string(const std::string&)> resposta_;
};

// The message a call raised, or "(sem falha)".
inline std::string Falha(const std::function<void()>& f) {
    try {
        f();
    } catch (const DOVAzIRaRezavodad& e) {
        return e.Message();
    }
    return "(sem falha)";
}

// The file names under a folder (and its subfolders), sorted.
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
