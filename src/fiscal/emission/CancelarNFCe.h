#pragma once
// CancelarNFCe: the cancellation event of one NFC-e, sent through its own TNFCe; and
// InutilizarNFCe: the voiding of a range of NFC-e numbers.

#include <memory>
#include <string>

#include "base/DateTime.h"

namespace vantre {

class TNFCe;

class CancelarNFCe {
public:
    explicit CancelarNFCe(const std::string& arquivoConfiguracao = "");
    ~CancelarNFCe();

    TNFCe& FDAZaNFe() { return *nfce_; }

    int codigoRet = 0;
    std::string mensagem;
    std::string xml;         // the NFC-e to cancel, then as the component updated it
    std::string xml_evento;  // the event answer
    std::string Chave, Motivo, NProt;
    TDateTime dhEvento;

    // Sends one cancellation event for `xml`; true for 135 and 155 (the event then printed). A
    // refusal is false with the detailed text in `mensagem`. With no event answer the failure of
    // the send is raised as it came.
    bool transmitir(const std::string& justificativa);

    // The batch id of a moment: of "yymmddhhnnss", characters 2, 5 and 7 then 9 to 12.
    static int64_t IdLote(TDateTime quando);

private:
    std::unique_ptr<TNFCe> nfce_;
};

class InutilizarNFCe {
public:
    explicit InutilizarNFCe(const std::string& arquivoConfiguracao = "");
    ~InutilizarNFCe();

    TNFCe& FDAZaNFe() { return *nfce_; }

    int codigoRet = 0;
    std::string mensagem, xml, Chave, Motivo, NProt;

    // The authority's number voiding; raises when it is not accepted.
    bool Inutilizar(const std::string& cnpj, const std::string& justificativa, int ano, int modelo, int serie,
                    int numero_inicial, int numero_final);

private:
    std::unique_ptr<TNFCe> nfce_;
};

}  // namespace vantre
