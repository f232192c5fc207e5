#pragma once
// The SOAP names every NF-e/NFC-e web service of layout 4.00 announces by default: the WSDL
// operation (the service name space is the NF-e name space + "/wsdl/" + operation) and the method
// (the SOAP action is the name space + "/" + method). The endpoint table carries name-space and
// action sections only for the places whose authority publishes other names.
//
// Header-only: the endpoint table's generator reads it too.

#include <string_view>

#include "base/Text.h"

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

// The table's service of an element of the authorities' published lists ("RecepcaoEPEC" is the
// EPEC event, "NfeConsultaQR" the NFC-e's QR-code address).
struct TServicoPublicado {
    std::string_view Elemento;
    std::string_view Servico;
};
inline constexpr TServicoPublicado kServicosPublicados[] = {
    {"NfeStatusServico", "NfeStatusServico"},     {"NfeAutorizacao", "NfeAutorizacao"},
    {"NfeRetAutorizacao", "NfeRetAutorizacao"},   {"NfeConsultaProtocolo", "NfeConsultaProtocolo"},
    {"NfeInutilizacao", "NfeInutilizacao"},       {"NfeConsultaCadastro", "NfeConsultaCadastro"},
    {"RecepcaoEvento", "RecepcaoEvento"},         {"NfeConsultaDest", "NfeConsultaDest"},
    {"NfeDownloadNF", "NfeDownloadNF"},           {"NfeDistribuicaoDFe", "NFeDistribuicaoDFe"},
    {"RecepcaoEPEC", "EventoEPEC"},               {"CscNFCe", "AdministrarCSCNFCe"},
    {"NfeConsultaQR", "URL-QRCode"},
};

// The default names of a service (its name compared ignoring case), or none.
inline const TNomesServicoNFe* NomesPadraoServicoNFe(std::string_view servico) {
    for (const TNomesServicoNFe& n : kNomesServicosNFe)
        if (SameText(n.Servico, servico)) return &n;
    return nullptr;
}

// The table's service of a published element ("" for one the table does not hold).
inline std::string_view ServicoDoElementoPublicado(std::string_view elemento) {
    for (const TServicoPublicado& p : kServicosPublicados)
        if (p.Elemento == elemento) return p.Servico;
    return {};
}

}  // namespace vantre
