#pragma once
// The SOAP names every NF-e/NFC-e web service of layout 4.00 announces by default: the WSDL
// operation (the service name space is the NF-e name space + "/wsdl/" + operation) and the method
// (the SOAP action is the name space + "/" + method). The endpoint table carries name-space and
// action sections only for the places whose authority publishes other names.
//
// Header-only and without dependencies: the endpoint table's generator reads it too.

#include <string_view>

namespace vantre {

inline constexpr std::string_view kNameSpaceNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr std::string_view kNameSpaceWsdlNFe = "http://www.portalfiscal.inf.br/nfe/wsdl/";

struct TNomesServicoNFe {
    std::string_view Servico;   // the key base of the endpoint table ("NfeAutorizacao")
    std::string_view Operacao;  // "NFeAutorizacao4"
    std::string_view Metodo;    // "nfeAutorizacaoLote"
};

inline constexpr TNomesServicoNFe kNomesServicosNFe[] = {
    {"NfeStatusServico", "NFeStatusServico4", "nfeStatusServicoNF"},
    {"NfeAutorizacao", "NFeAutorizacao4", "nfeAutorizacaoLote"},
    {"NfeRetAutorizacao", "NFeRetAutorizacao4", "nfeRetAutorizacaoLote"},
    {"NfeConsultaProtocolo", "NFeConsultaProtocolo4", "nfeConsultaNF"},
    {"NfeInutilizacao", "NFeInutilizacao4", "nfeInutilizacaoNF"},
    {"NfeConsultaCadastro", "CadConsultaCadastro4", "consultaCadastro"},
    {"RecepcaoEvento", "NFeRecepcaoEvento4", "nfeRecepcaoEvento"},
    {"EventoEPEC", "NFeRecepcaoEvento4", "nfeRecepcaoEvento"},
    {"AdministrarCSCNFCe", "CscNFCe", "admCscNFCe"},
    {"NFeDistribuicaoDFe", "NFeDistribuicaoDFe", "nfeDistDFeInteresse"},
    {"NfeConsultaDest", "NfeConsultaDest", "nfeConsultaNFDest"},
    {"NfeDownloadNF", "NfeDownloadNF", "nfeDownloadNF"},
};

// The default names of a service (its name compared ignoring case), or none.
constexpr const TNomesServicoNFe* NomesPadraoServicoNFe(std::string_view servico) {
    auto igual = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = char(x - 32);
            if (y >= 'a' && y <= 'z') y = char(y - 32);
            if (x != y) return false;
        }
        return true;
    };
    for (const TNomesServicoNFe& n : kNomesServicosNFe)
        if (igual(n.Servico, servico)) return &n;
    return nullptr;
}

}  // namespace vantre
