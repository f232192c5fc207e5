#pragma once
// TDAZaNFe: the one object through which the program builds, signs, checks, saves and loads
// NF-e (model 55) and NFC-e (model 65) documents. It adds to the fiscal-document component the
// document list NotasFiscais, the link to a print component (DANFE), its status, the classes of
// the authority's status codes, the schema names of the NF-e, the endpoint lookup by layout, the
// contingency key of the DANFE and the NFC-e QR code and query address.
//
// The web services (sending, consulting, cancelling, events, number voiding, taxpayer lookup, the
// NFC-e security codes, the distribution of documents) are reached through WebServices; the
// entry points below fill them from the loaded notes and events and run them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/DateTime.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/transport/component/DAZaDFe.h"

namespace vantre {

class ImpressaoDANFE;
class TCartaCorrecao;
class TEventoNFe;
class TNFe;
class TNotasFiscais;
class TWebServices;
class TinutNFe;

class TDAZaNFe : public TDAZaDFe {
public:
    TDAZaNFe();
    ~TDAZaNFe() override;

    TConfiguracoesNFe& Configuracoes() { return static_cast<TConfiguracoesNFe&>(TDAZaDFe::Configuracoes()); }
    TNotasFiscais& NotasFiscais() { return *notasFiscais_; }
    // The web services, created with the component and reused for every call.
    TWebServices& WebServices() { return *webServices_; }
    // The voiding request the component keeps, for reading saved voiding files.
    TinutNFe& InutNFe() { return *inutNFe_; }
    // The events EnviarEvento sends (at most 20 at a time).
    TEventoNFe& EventoNFe() { return *eventoNFe_; }
    // The correction letters EnviarCartaCorrecao sends.
    TCartaCorrecao& CartaCorrecao() { return *cartaCorrecao_; }

    // Signs, validates and sends the loaded notes as one batch (1 to 50 NF-e, one NFC-e) and,
    // with Imprimir and a linked print component, prints the confirmed ones. A refused batch or
    // a rejection raises; when the log handler takes the failure over the result is false.
    bool Enviar(const std::string& ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    bool Enviar(int64_t ALote, bool Imprimir = true, bool Sincrono = false, bool Zipado = false);
    // Called by Enviar once the notes are signed and validated, right before the batch is sent
    // (a caller writes ahead what is about to go); a failure there stops the send.
    std::function<void(TDAZaNFe&)> OnAntesDeEnviar;

    // Consults a key on its own (the loaded notes are neither read nor changed) or, without a key,
    // each loaded note: a note whose answer was lost gets its protocol back this way. True unless
    // the log handler took a failure over.
    bool Consultar(const std::string& AChave = "", bool AExtrairEventos = false);
    // One cancellation event for each loaded note, with the protocol the consultation finds.
    bool Cancelamento(const std::string& AJustificativa, int64_t ALote = 0);
    // Sends the correction letters of CartaCorrecao as events.
    bool EnviarCartaCorrecao(int64_t idLote);
    // Signs and sends the events of EventoNFe (1 to 20); with notes loaded, each event's key must
    // be one of theirs and what the event lacks (CNPJ, key, the protocol of a cancellation) is
    // taken from its note.
    bool EnviarEvento(int64_t idLote);
    // Voids the numbers of the settings' model (WebServices.Inutiliza).
    bool Inutilizar(const std::string& ACNPJ, const std::string& AJustificativa, int AAno, int ASerie,
                    int ANumInicial, int ANumFinal);
    // Shows, creates or revokes the NFC-e security codes; false (after the error route) when the
    // authority refuses.
    bool AdministrarCSC(const std::string& ARaizCNPJ, TpcnIndOperacao AIndOP, int AIdCSC, const std::string& ACodigoCSC);
    // Downloads the documents issued to a CNPJ/CPF; false (after the error route) when refused.
    bool DistribuicaoDFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU, const std::string& ANSU,
                         const std::string& AchNFe);
    bool DistribuicaoDFePorUltNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AultNSU);
    bool DistribuicaoDFePorNSU(int AcUFAutor, const std::string& ACNPJCPF, const std::string& ANSU);
    bool DistribuicaoDFePorChaveNFe(int AcUFAutor, const std::string& ACNPJCPF, const std::string& AchNFe);
    // The events' envEvento (UTF-8) in AStream.
    bool GravarStream(std::string& AStream);

    // The print component's event and voiding prints, of every document ("Componente DANFE não
    // associado." without one).
    void ImprimirEvento();
    void ImprimirEventoPDF();
    void ImprimirInutilizacao();
    void ImprimirInutilizacaoPDF();
    // E-mails the events' XML and their PDF.
    void EnviarEmailEvento(const std::string& sPara, const std::string& sAssunto,
                           const std::vector<std::string>& sMensagem = {}, const std::vector<std::string>& sCC = {},
                           const std::vector<std::string>& Anexos = {},
                           const std::vector<std::string>& sReplyTo = {});

    // The print component (the fiscal prints), linked both ways, not owned.
    ImpressaoDANFE* DANFE() const { return danfe_; }
    void SetDANFE(ImpressaoDANFE* danfe);

    TStatusDAZaNFe Status() const { return status_; }
    // Calls OnStatusChange when the value really changes.
    void SetStatus(TStatusDAZaNFe status);
    std::function<void(TDAZaNFe&)> OnStatusChange;

    std::string GetNomeModeloDFe() const override;  // "NFe" or "NFCe" by Geral.ModeloDF
    std::string GetNameSpaceURI() const override;    // the NF-e namespace

    // The authority's status codes: confirmed and processed 100, 110, 150, 301, 302, 303;
    // cancelled 101, 135, 151, 155.
    bool CstatConfirmada(int AValue) const;
    bool CstatProcessado(int AValue) const;
    bool CstatCancelada(int AValue) const;
    // Whether the layout uses the authorisation services (not the older reception).
    bool EhAutorizacao(TpcnVersaoDF AVersao, TpcnModeloDF AModelo, int AUFCodigo) const;
    // The schema kind of an XML, by its markers.
    TSchemaNFe IdentificaSchema(const std::string& AXML) const;

    std::string NomeServicoToNomeSchema(const std::string& NomeServico) override;
    // The path of the service's schema file for that version, or "".
    std::string GerarNomeArqSchema(TLayOut ALayOut, double VersaoServico);
    // PathSchemas + event schema name (+ the model for EPEC) + "_v" + version + ".xsd"; "" for
    // version 0. The file is not looked for.
    std::string GerarNomeArqSchemaEvento(TSchemaNFe ASchemaEventoNFe, double VersaoServico);

    // The endpoint of a layout for the current settings: the state, or "SVC-AN"/"SVC-RS" while
    // the emission form is one of the national contingencies.
    using TDAZaDFe::LerServicoDeParams;
    using TDAZaDFe::LerVersaoDeParams;
    void LerServicoDeParams(TLayOut LayOutServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);
    // The version the service announces, "4.00" (the state itself, never the contingency place).
    std::string LerVersaoDeParams(TLayOut LayOutServico);

    TpcnVersaoQrCode AjustarVersaoQRCode(TpcnVersaoQrCode AVersaoQRCode, TpcnVersaoDF AVersaoXML) const;
    // The NFC-e QR-code content. A missing CSC raises EDAZaNFeException: the authority refuses a
    // QR code without the company's own code.
    std::string GetURLQRCode(int CUF, TpcnTipoAmbiente TipoAmbiente, const std::string& AChaveNFe,
                             const std::string& Destinatario, TDateTime DataHoraEmissao, double ValorTotalNF,
                             double ValorTotalICMS, const std::string& DigestValue, double Versao);
    // The consumer query address printed on the NFC-e.
    std::string GetURLConsultaNFCe(int CUF, TpcnTipoAmbiente TipoAmbiente, double Versao);
    // The 36 digits of the contingency key printed on the DANFE.
    std::string GerarChaveContingencia(const TNFe& FNFe) const;

    // The base operation with Status stNFeEmail, back to stIdle afterwards (also after a failure).
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem,
                     const std::vector<std::string>& sCC, const std::vector<std::string>& Anexos,
                     const std::string* StreamNFe, const std::string& NomeArq,
                     const std::vector<std::string>& sReplyTo, const std::vector<std::string>& sBCC) override;

private:
    friend class ImpressaoDANFE;
    std::string DataHoraQRCode(int CUF, TDateTime quando);

    ImpressaoDANFE& DANFEAssociado();

    std::unique_ptr<TNotasFiscais> notasFiscais_;
    std::unique_ptr<TCartaCorrecao> cartaCorrecao_;
    std::unique_ptr<TEventoNFe> eventoNFe_;
    std::unique_ptr<TWebServices> webServices_;
    std::unique_ptr<TinutNFe> inutNFe_;
    ImpressaoDANFE* danfe_ = nullptr;
    TStatusDAZaNFe status_ = stIdle;
};

}  // namespace vantre
