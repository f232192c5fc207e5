#pragma once
// TNFeConsulta: asks the authority for the situation of one NF-e/NFC-e by its access key
// (consSitNFe). It exposes the answer, decides which protocol describes the note now (the
// cancellation or the authorisation), brings the matching note of the list up to date (its
// protocol, its nfeProc) and saves it, the note with its events (-NFeDFe.xml) and, with
// ExtrairEventos, each event. A document whose answer was lost is found again this way, so it is
// never sent twice.

#include <memory>
#include <string>

#include "base/DateTime.h"
#include "fiscal/model/messages/ProcDFe.h"
#include "fiscal/model/messages/RetConsSitNFe.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class TNotasFiscais;

class TNFeConsulta : public TNFeWebService {
public:
    TNFeConsulta(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    std::string ClassName() const override { return "TNFeConsulta"; }

    const std::string& NFeChave() const { return chave_; }
    // Stores the digits of a valid access key; EDAZaNFeException "Chave "…" inválida." otherwise.
    void SetNFeChave(const std::string& valor);
    bool ExtrairEventos = false;
    // A key asked on its own: the component's notes are neither read nor brought up to date (the
    // environment is the settings').
    bool ChaveAvulsa = false;

    std::string Protocolo;
    TDateTime DhRecbto;
    std::string XMotivo;
    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string RetNFeDFe;
    TProcDFe& protNFe() { return *protNFe_; }
    TRetCancNFe& retCancNFe() { return *retCancNFe_; }
    TRetEventoNFeCollection& procEventoNFe() { return *procEventoNFe_; }

    void Clear() override;

protected:
    void DefinirURL() override;
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string MontarUFSoap() override;
    std::string ObterPrefixoArquivo() override { return Trim(chave_); }

private:
    void SalvarEventos(const std::string& parteEventos);
    // The notes the answer applies to: none for a key asked on its own.
    int NotasDaConsulta() const;
    TNotasFiscais& notas_;
    std::string chave_;
    std::unique_ptr<TProcDFe> protNFe_;
    std::unique_ptr<TRetCancNFe> retCancNFe_;
    std::unique_ptr<TRetEventoNFeCollection> procEventoNFe_;
};

}  // namespace vantre
