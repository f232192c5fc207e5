#pragma once
// The loopback component of AutoridadeTeste.h with the folders the event, voiding and download
// tests look into (events, downloads) and their files saved; and the small helpers those tests
// share.

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/Exception.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"

namespace vantre::test {

struct ComponenteNFeTeste : Componente {
    explicit ComponenteNFeTeste(TpcnModeloDF modelo = moNFe, const std::string& uf = "SP") : Componente(uf, modelo) {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Arquivos().PathEvento = pasta.File("eventos");
        c.Arquivos().DownloadDFe.PathDownload = pasta.File("download");
        c.Arquivos().Salvar = true;
    }
};

inline std::string LerArquivoTeste(const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The message of the failure `f` raises (any of the program's exceptions); "(sem falha)" when it
// raises none.
inline std::string FalhaDe(const std::function<void()>& f) {
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(sem falha)";
}

}  // namespace vantre::test
