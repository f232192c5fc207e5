#pragma once
// TDAZaDFe: the fiscal-document component every document family derives from. It owns the
// settings tree and the SSL facade (the settings push certificate, proxy, time-out and back-end
// values into it as they are written), finds every web service's endpoint in the endpoint table
// (the built-in one, or the file the setting IniServicos names), looks schema files up, saves
// XML files, mails through a linked e-mail component, and reports failures through one route:
// each failure is handed to OnGerarLog as "ERRO: " + text and then raised; when the handler marks
// it handled, the operation stops with EDFeErroTratado instead (no second message), and the
// operations answering a Boolean return false.
//
// Used on the caller's thread, one call at a time.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Vinculo.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/transport/component/Configuracoes.h"
#include "fiscal/transport/ssl/DFeSSL.h"

namespace vantre {

class IntegradorDFe;
class TDAZaMail;
class TTabelaServicos;

// Replaces the HTTPS transport when assigned: (Dados, URL, SoapAction, MimeType, Resposta,
// HTTPResultCode, InternalErrorCode).
using TDAZaDFeOnTransmit = std::function<void(const std::string& dados, const std::string& url,
                                              const std::string& soapAction, const std::string& mimeType,
                                              std::string& resposta, int& httpResultCode, int& internalErrorCode)>;
// Offered a failed transmission: (HttpError, InternalError, URL, DadosEnviados, SoapAction,
// Retentar, Tratado).
using TDAZaDFeOnTransmitError =
    std::function<void(int httpError, int internalError, const std::string& url, const std::string& dadosEnviados,
                       const std::string& soapAction, bool& retentar, bool& tratado)>;
// Receives log and error lines; setting Tratado takes a failure over.
using TDAZaGravarLog = std::function<void(const std::string& linha, bool& tratado)>;

class TDAZaDFe : public TDFeDonoConfiguracoes, protected TDAZaDonoDeVinculos {
public:
    TDAZaDFe();
    ~TDAZaDFe() override;
    TDAZaDFe(const TDAZaDFe&) = delete;
    TDAZaDFe& operator=(const TDAZaDFe&) = delete;

    TDFeSSL& SSL() override { return *ssl_; }
    TConfiguracoes& Configuracoes() { return *configuracoes_; }

    // The e-mail component, linked, not owned; empty again when that component goes.
    TDAZaMail* MAIL() const { return mail_; }
    void SetMAIL(TDAZaMail* mail);

    // The MF-e integrator, linked, not owned; empty again when it goes. With one, the web services
    // send NFC-e calls through it instead of HTTPS.
    IntegradorDFe* Integrador() const { return integrador_; }
    void SetIntegrador(IntegradorDFe* integrador);

    // The SSL facade's event, called before signing.
    TDFeSSLAntesDeAssinar& OnAntesDeAssinar() { return ssl_->AntesDeAssinar; }
    TDAZaDFeOnTransmit OnTransmit;
    TDAZaDFeOnTransmitError OnTransmitError;
    TDAZaGravarLog OnGerarLog;

    // "NFe", "NFCe" ... and the documents' namespace; empty in the base.
    std::string GetNomeModeloDFe() const override { return ""; }
    virtual std::string GetNameSpaceURI() const { return ""; }

    // ---- Files -----------------------------------------------------------------------------

    // Saves an XML file as UTF-8 with its declaration: the folder of NomeArquivo, else aPath,
    // else Arquivos.PathSalvar (created with its parents). The file is replaced whole or not at
    // all (written to a temporary file and renamed). True when saved; false when the log handler
    // took the failure over; otherwise the failure is raised ("Erro ao salvar." and its reason).
    bool Gravar(const std::string& NomeArquivo, const std::string& ConteudoXML, const std::string& aPath = "",
                bool ConteudoEhUTF8 = true);

    // ---- E-mail ----------------------------------------------------------------------------

    // One message through MAIL ("Componente DAZaMail não associado" without one): the recipient,
    // subject, the text, the XML bytes under NomeArq when given, the files of Anexos, copies,
    // blind copies and reply addresses.
    virtual void EnviarEmail(const std::string& sPara, const std::string& sAssunto,
                             const std::vector<std::string>& sMensagem, const std::vector<std::string>& sCC,
                             const std::vector<std::string>& Anexos, const std::string* StreamNFe,
                             const std::string& NomeArq, const std::vector<std::string>& sReplyTo,
                             const std::vector<std::string>& sBCC);

    // ---- The error route -------------------------------------------------------------------

    // Hands Msg to OnGerarLog (nothing for an empty line or without a handler).
    void FazerLog(const std::string& Msg, bool& Tratado);
    // Logs "ERRO: " + Msg (+ CR LF + E's message) and raises DOVAzIRaRezavodad with the text, or
    // EDFeErroTratado when the handler marked it handled.
    [[noreturn]] void GerarException(const std::string& Msg, const std::exception* E = nullptr);

    // ---- Schemas ---------------------------------------------------------------------------

    // The schema base name of a service ("" when it has none).
    virtual std::string NomeServicoToNomeSchema(const std::string& NomeServico) { return ""; }
    // The text after the version separator up to ".xsd" ("nfe_v4.00.xsd" gives "4.00").
    virtual std::string ExtrairVersaoArqSchema(const std::string& ArqSchema) const;
    // "4.00" for a positive version, else "".
    virtual std::string VersaoSchemaToStr(double Versao) const;
    // The number of a version text with a point (0 when it is none).
    virtual double StrToVersaoSchema(const std::string& Versao) const;
    // The schema file of NomeSchema for Versao in Arquivos.PathSchemas: the exact version, else
    // the highest one not above it (Versao becomes the one found, 0 for none). File names are
    // compared ignoring case. An empty folder raises "Nenhum arquivo de Schema encontrado na
    // pasta: " + CR LF + the folder.
    virtual void LocalizarArqSchema(const std::string& NomeSchema, double& Versao, std::string& ArqSchema);
    const std::string& SeparadorVersaoSchema() const { return separadorVersaoSchema_; }

    // ---- The endpoint table ----------------------------------------------------------------

    // Loads the table: the lines of WebServices.Params when given, else the replacement file
    // (its lines then fill Params), else the program's resource. Read once per component.
    virtual void CarregarParamsIni(bool SomenteSeNaoCarregado = true);
    const TTabelaServicos& TabelaServicos();

    // The address, name space and SOAP action of a service in the section
    // ModeloDFe + "_" + UF + "_" + ("P" | "H"), following "Usar" redirections, and the version
    // to use (the schema's when schemas are installed, else the key's). Raises
    // DOVAzIRaRezavodad on an empty model or state, a circular redirection, a missing section and
    // a section without the service and without "Usar".
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL, std::string& Servico,
                            std::string& SoapAction);
    void LerServicoDeParams(const std::string& ModeloDFe, const std::string& UF, TpcnTipoAmbiente TipoAmbiente,
                            const std::string& NomeServico, double& Versao, std::string& URL);
    // The key NomeServico + "_" + version of one section: the version asked for, else the
    // highest not above it, else the key without version (Versao becomes the version found).
    void LerServicoChaveDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                                 std::string& URL);
    void LerDeParams(const std::string& NomeSessao, const std::string& NomeServico, double& Versao,
                     std::string& Servico);
    virtual double LerVersaoDeParams(const std::string& ModeloDFe, const std::string& UF,
                                     TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                     double VersaoBase);
    virtual std::string LerURLDeParams(const std::string& ModeloDFe, const std::string& UF,
                                       TpcnTipoAmbiente TipoAmbiente, const std::string& NomeServico,
                                       double VersaoBase);

protected:
    using TCriarConfiguracoes = std::unique_ptr<TConfiguracoes> (*)(TDAZaDFe& dono);
    explicit TDAZaDFe(TCriarConfiguracoes criar);
    void VinculoLiberado(TDAZaVinculavel& componente) override;

private:
    void CopiarConfiguracoesParaSSL();

    std::unique_ptr<TDFeSSL> ssl_;
    std::unique_ptr<TConfiguracoes> configuracoes_;
    TDAZaMail* mail_ = nullptr;
    IntegradorDFe* integrador_ = nullptr;
    std::shared_ptr<const std::vector<std::string>> listaDeSchemas_;
    std::string pathSchemas_;
    std::shared_ptr<const TTabelaServicos> tabela_;
    std::string separadorVersaoSchema_ = "_v";
};

}  // namespace vantre
