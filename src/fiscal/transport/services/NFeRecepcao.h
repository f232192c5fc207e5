#pragma once
// The authorisation of a batch of signed notes: TNFeRecepcao sends enviNFe (up to 50 NF-e or one
// NFC-e; synchronous, or asynchronous with a receipt; optionally gzip + Base64), TNFeRetRecepcao
// polls the receipt (bounded waits) and joins every protocol to its note, replacing its XML by
// the authorised nfeProc and saving it, TNFeRecibo asks a receipt once without touching the notes.

#include <memory>
#include <string>

#include "fiscal/model/messages/RetConsReciDFe.h"
#include "fiscal/model/messages/RetConsSitNFe.h"
#include "fiscal/model/messages/RetEnvNFe.h"
#include "fiscal/transport/services/NFeWebService.h"

namespace vantre {

class NotaFiscal;
class TNotasFiscais;

// The most notes of one batch, and the most characters of its message.
inline constexpr int kMaximoNFeLote = 50;
inline constexpr size_t kMaximoTamanhoLote = 512000;

// Joins one protocol to the first note of the list whose access key it names: its digest checked
// (ValidarDigest), its fields copied into the note's procNFe and, for a confirmed status, the
// note's XML made the nfeProc and saved. False when no note has that key.
struct TProtocoloRecebido {
    TpcnTipoAmbiente tpAmb = taHomologacao;
    std::string verAplic, chDFe, nProt, digVal, xMotivo, xMsg, XMLprot;
    TDateTime dhRecbto;
    int cStat = 0, cMsg = 0;
};
bool JuntarProtocolo(TDAZaNFe& componente, TNotasFiscais& notas, const TProtocoloRecebido& protocolo,
                     const std::string& versaoServico);

// The batch services choose their endpoint and header by the first note.
class TNFeLoteWebService : public TNFeWebService {
public:
    TNFeLoteWebService(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais);

protected:
    TNotasFiscais& Notas() { return notas_; }
    TpcnVersaoDF VersaoDF() const { return versaoDF_; }
    void PrepararServico() override;
    // The endpoint of `layoutAutorizacao` or `layoutRecepcao` by the first note's model and state.
    void DefinirURLLote(TLayOut layoutAutorizacao, TLayOut layoutRecepcao);
    TpcnTipoAmbiente tpAmbLote_ = taHomologacao;

private:
    TNotasFiscais& notas_;
    TpcnVersaoDF versaoDF_ = ve400;
};

class TNFeRecepcao : public TNFeLoteWebService {
public:
    TNFeRecepcao(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    std::string ClassName() const override { return "TNFeRecepcao"; }

    std::string Lote() const;
    void SetLote(const std::string& lote) { lote_ = lote; }
    bool Sincrono = false;
    bool Zipado = false;
    std::string Recibo() const;
    const std::string& Protocolo() const { return protocolo_; }

    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string xMotivo;
    TDateTime dhRecbto;
    int TMed = 0;

    void Clear() override;

protected:
    void PrepararServico() override;
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override;
    std::string ObterPrefixoArquivo() override;

private:
    bool LeComoAssincrono() const;
    std::string lote_, recibo_, protocolo_;
    std::unique_ptr<TretEnvNFe> retAssincrono_;
    std::unique_ptr<TRetConsSitNFe> retSincrono_;
};

// The receipt query both polling services send: endpoint, SOAP names, request and answer.
class TNFeConsultaRecibo : public TNFeLoteWebService {
public:
    TNFeConsultaRecibo(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais);

    std::string Recibo() const;
    void SetRecibo(const std::string& recibo) { recibo_ = recibo; }

    std::string versao;
    TpcnTipoAmbiente TpAmb = taHomologacao;
    std::string verAplic;
    int cStat = 0;
    int cUF = 0;
    std::string xMotivo;
    int cMsg = 0;
    std::string xMsg;
    TRetConsReciDFe& NFeRetorno() { return *retorno_; }

protected:
    void DefinirServicoEAction() override;
    void DefinirURL() override;
    void DefinirDadosMsg() override;
    void DefinirParametrosIntegrador() override;
    // The answer fields emptied and a new answer object.
    void LimparResposta();
    // The answer element read into the fields; raises when it is missing or unreadable.
    void LerResposta();
    // The summary lines both services log (up to the state).
    std::string MsgLogRecibo();

    std::unique_ptr<TRetConsReciDFe> retorno_;

private:
    std::string recibo_;
};

class TNFeRetRecepcao : public TNFeConsultaRecibo {
public:
    TNFeRetRecepcao(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    std::string ClassName() const override { return "TNFeRetRecepcao"; }

    const std::string& Protocolo() const { return protocolo_; }
    const std::string& ChaveNFe() const { return chaveNFe_; }

    void Clear() override;
    // Polls: waits AguardarConsultaRet, asks, and while the answer is 105 waits
    // IntervaloTentativas (at least 1000 ms) and asks again, Tentativas times at most.
    bool Executar() override;

protected:
    bool TratarResposta() override;
    void EncerrarServico() override;
    std::string MontarMsgLogRetorno() override;
    std::string ObterPrefixoArquivo() override;
    bool TratarRetorno();

private:
    std::string protocolo_, chaveNFe_;
};

class TNFeRecibo : public TNFeConsultaRecibo {
public:
    TNFeRecibo(TDAZaNFe& AOwner, TNotasFiscais& ANotasFiscais);
    std::string ClassName() const override { return "TNFeRecibo"; }

    void Clear() override;

protected:
    bool TratarResposta() override;
    std::string MontarMsgLogRetorno() override { return MsgLogRecibo(); }
};

// The receipt's digits as a file prefix; the date and time when it holds anything else.
std::string PrefixoDoRecibo(const std::string& recibo);

}  // namespace vantre
