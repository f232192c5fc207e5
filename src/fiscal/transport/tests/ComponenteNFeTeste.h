#pragma once
// A component pointed at the loopback authority for the web-service tests: the certificate of the
// test PKI, the endpoint table's addresses rewritten to the server, homologation in SP, files
// saved under a temporary folder; and the small helpers those tests share.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/Exception.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "support/SefazTestServer.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"

namespace vantre::test {

inline const TestPkcs12& EmpresaTeste() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}

struct ComponenteNFeTeste {
    SefazTestServer sefaz;
    TempFolder pasta;
    TDAZaNFe nfe;

    explicit ComponenteNFeTeste(TpcnModeloDF modelo = moNFe, const std::string& uf = "SP") {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        c.Certificados().SetDadosPFX(EmpresaTeste().Aes);
        c.Certificados().SetSenha(EmpresaTeste().Senha);
        c.WebServices().SetArquivoCertificadosCA(TestPki::Instance().CaPemFile());
        c.WebServices().SetUF(uf);
        c.WebServices().Ambiente = taHomologacao;
        c.WebServices().SetTimeOut(5000);
        c.Geral().SetModeloDF(modelo);
        c.Arquivos().SetPathSalvar(pasta.File("salvar"));
        c.Arquivos().PathEvento = pasta.File("eventos");
        c.Arquivos().DownloadDFe.PathDownload = pasta.File("download");
        c.Arquivos().SetPathSchemas(SefazTestServer::PastaSchemas());
        c.Arquivos().Salvar = true;
        c.Geral().Salvar = false;
        c.WebServices().LerParams();
        c.WebServices().Params = sefaz.RedirecionarTabela(c.WebServices().Params);
        nfe.CarregarParamsIni(false);
    }
};

inline std::string LerArquivoTeste(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The message of the failure `f` raises; "(sem falha)" when it raises none.
inline std::string FalhaDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem falha)";
}

}  // namespace vantre::test
