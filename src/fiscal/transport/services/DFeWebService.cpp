/*
 * Runs one SOAP request to a fiscal web service as a template method. Executar clears the previous
 * result, asks the subclass for endpoint, names and body, wraps the body in an envelope, sends it
 * and hands the raw answer to TratarResposta. The steps talk through the object's strings:
 * DadosMsg goes into EnvelopeSoap, the send fills RetornoWS, and the subclass cuts RetWS out of
 * that, for which SeparaDadosResultado is the helper. The base versions of the service-specific
 * steps raise an error, so a subclass that forgets one fails at run time, not at compile time.
 */
#include "fiscal/transport/services/DFeWebService.h"

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaDFe.h"
#include "fiscal/transport/component/IntegradorDFe.h"
#include "fiscal/transport/ssl/XmlTexto.h"

namespace vantre {

TDFeWebService::TDFeWebService(TDAZaDFe& AOwner) : owner_(AOwner) {}

TConfiguracoes& TDFeWebService::Configuracoes() { return owner_.Configuracoes(); }

// Empties the request body and the answers but leaves URL, Servico, SoapAction and EnvelopeSoap
// alone; PrepararServico and MontarEnvelopeSoap set those again on each call.
void TDFeWebService::Clear() {
    DadosMsg.clear();
    RetornoWS.clear();
    RetWS.clear();
    Msg.clear();
    if (UsaIntegrador()) owner_.Integrador()->Clear();
}

bool TDFeWebService::UsaIntegrador() const { return owner_.Integrador() != nullptr; }

void TDFeWebService::AplicarOpcoesGerador(TGeradorOpcoes& opcoes) {
    TGeralConf& g = Configuracoes().Geral();
    opcoes.FormatoAlerta = g.FormatoAlerta();
    opcoes.RetirarAcentos = g.RetirarAcentos;
    opcoes.RetirarEspacos = g.RetirarEspacos;
    opcoes.IdentarXML = g.IdentarXML;
    opcoes.QuebraLinha = Configuracoes().WebServices().QuebradeLinha;
}

// The component's log gets the message first. The dialog appears only if the component left
// tratado false, the caller passed Exibir and Visualizar is on; an empty message does nothing at
// all.
void TDFeWebService::FazerLog(const std::string& Msg, bool Exibir) {
    if (Msg.empty()) return;
    bool tratado = false;
    owner_.FazerLog(Msg, tratado);
    if (!tratado && Exibir && Configuracoes().WebServices().Visualizar) ShowMessage(Msg);
}

void TDFeWebService::GerarException(const std::string& Msg, const std::exception* E) {
    owner_.GerarException(Msg, E);
}

// The order matters: Clear may reset the names a subclass sets as defaults, and DefinirURL runs
// before DefinirServicoEAction, so the latter may keep or replace a Servico and SoapAction that
// the URL lookup already found.
void TDFeWebService::PrepararServico() {
    Clear();
    DefinirURL();
    if (URL.empty()) GerarException("URL não definida para: " + ClassName());
    DefinirServicoEAction();
    if (Servico.empty()) GerarException("Servico não definido para: " + ClassName());
    if (SoapAction.empty()) GerarException("SoapAction não definido para: " + ClassName());
    // "*" lets a subclass ask for an empty action on purpose: it passes the check above, which
    // rejects an action that was simply not set, and is blanked only afterwards.
    if (SoapAction == "*") SoapAction.clear();
}

void TDFeWebService::DefinirServicoEAction() {
    Servico.clear();
    SoapAction.clear();
    GerarException("DefinirServicoEAction não implementado para: " + ClassName());
}

void TDFeWebService::DefinirURL() { GerarException("DefinirURL não implementado para: " + ClassName()); }

void TDFeWebService::DefinirDadosMsg() {
    DadosMsg.clear();
    GerarException("DefinirDadosMsg não implementado para: " + ClassName());
}

// Clears the integrator before setting its parameters, so an override has to call this base
// version first and add its own values after it.
void TDFeWebService::DefinirParametrosIntegrador() {
    IntegradorDFe* i = owner_.Integrador();
    if (!i) return;
    i->Clear();
    i->Parametros.SetValor("versaoDados", VersaoServico);
    i->Parametros.SetValor("cUF", IntToStr(Configuracoes().WebServices().UFCodigo()));
}

// DadosMsg is inserted exactly as it stands, so it must already be an XML fragment without a
// declaration. Servico serves as the namespace of both the header and the body element, which is
// why it has to be defined before this step.
void TDFeWebService::MontarEnvelopeSoap() {
    const std::string& v = SoapVersion;
    std::string e = "<" + v + ":Envelope " + SoapEnvelopeAtributtes + ">";
    // With an empty HeaderElement the whole header is left out and MontarCabecalhoSoap is not
    // called, so such a service need not override GerarVersaoDadosSoap, whose base version raises.
    if (!HeaderElement.empty()) {
        e += "<" + v + ":Header><" + HeaderElement + " xmlns=\"" + Servico + "\">" + MontarCabecalhoSoap() + "</" +
             HeaderElement + "></" + v + ":Header>";
    }
    e += "<" + v + ":Body><" + BodyElement + " xmlns=\"" + Servico + "\">" + DadosMsg + "</" + BodyElement + "></" +
         v + ":Body></" + v + ":Envelope>";
    EnvelopeSoap = std::move(e);
}

// Runs before the send, so the request is on disk even when the transmission fails. The two
// settings are independent: Geral().Salvar keeps the bare message, WebServices().Salvar the full
// envelope. An empty ArqEnv turns both off.
void TDFeWebService::GravarArquivosEnvio() {
    if (ArqEnv.empty()) return;
    const std::string prefixo = ObterPrefixoArquivo();
    if (Configuracoes().Geral().Salvar)
        owner_.Gravar(prefixo + "-" + ArqEnv + ".xml", DadosMsg, "", XmlEstaAssinado(DadosMsg));
    if (Configuracoes().WebServices().Salvar)
        owner_.Gravar(prefixo + "-" + ArqEnv + "-soap.xml", EnvelopeSoap, "", XmlEstaAssinado(EnvelopeSoap));
}

// Each file is written only if its text exists. When no result element could be cut out of the
// answer, RetWS is empty and just the raw "-soap.xml" file can appear.
void TDFeWebService::GravarArquivosResposta() {
    if (ArqResp.empty()) return;
    const std::string prefixo = ObterPrefixoArquivo();
    if (Configuracoes().Geral().Salvar && !RetWS.empty()) owner_.Gravar(prefixo + "-" + ArqResp + ".xml", RetWS, "", true);
    if (Configuracoes().WebServices().Salvar && !RetornoWS.empty())
        owner_.Gravar(prefixo + "-" + ArqResp + "-soap.xml", RetornoWS, "", true);
}

void TDFeWebService::TransmitirEnvelope() {
    RetWS.clear();
    RetornoWS.clear();
    TCertificadosConf& cert = Configuracoes().Certificados();
    // The expiry date is read only when some certificate is configured and VerificarValidade is
    // on. This check stands outside the retry loop, so an expired certificate fails at once,
    // without a send and without calling OnTransmitError.
    if ((!cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty()) &&
        cert.VerificarValidade) {
        const TDateTime vencimento = owner_.SSL().CertDataVenc();
        if (Clock::Now() > vencimento)
            throw DOVAzIRaRezavodad("Data de Validade do Certificado já expirou: " +
                                    FormatDateTime("dd/mm/yyyy", vencimento));
    }
    // An empty MimeType counts as XML. Any other declaration is removed first, since a document
    // may carry only one, and a signed envelope is left as it is. Doing this before the loop means
    // a resend does not repeat it.
    if ((MimeType.empty() || LowerCase(MimeType).find("xml") != std::string::npos) && !EnvelopeSoap.empty() &&
        !XmlEstaAssinado(EnvelopeSoap) && !StartsText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", EnvelopeSoap))
        EnvelopeSoap = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + RemoverDeclaracaoXML(EnvelopeSoap);

    // tentativa counts the resends. With a limit of 3, the failures at 0, 1 and 2 may continue,
    // and the one at 3 may not, so an envelope is sent at most four times.
    for (int tentativa = 0;; ++tentativa) {
        // Answers and codes are reset for each attempt, so the error handler cannot see values
        // left by the previous one.
        RetWS.clear();
        RetornoWS.clear();
        httpResultCode_ = 0;
        internalErrorCode_ = 0;
        bool retentar = false, tratado = false;
        try {
            // OnTransmit, when assigned, replaces both other routes, even with an integrator
            // present. It can report failure by setting the internal code instead of throwing; the
            // HTTP status alone does not make the attempt fail here.
            if (owner_.OnTransmit) {
                owner_.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RetornoWS, httpResultCode_,
                                  internalErrorCode_);
                if (internalErrorCode_ != 0) throw DOVAzIRaRezavodad("Erro ao Transmitir");
            } else if (IntegradorDFe* i = owner_.Integrador()) {
                i->Parametros.SetValor("dados", EncodeBase64(EnvelopeSoap));
                i->Enviar(true);
                // The answer travels in the seventh field; an answer without it is a failure.
                if (i->Respostas.size() < 7) {
                    // The error text depends on how many fields came back: three to six give field
                    // [2], exactly two give field [1], and fewer have no usable text, so a fixed
                    // message is used.
                    if (i->Respostas.size() < 2) throw DOVAzIRaRezavodad("Resposta do Integrador inválida");
                    throw DOVAzIRaRezavodad(i->Respostas.size() > 2 ? i->Respostas[2] : i->Respostas[1]);
                }
                std::string decodificado;
                // An answer that does not decode as Base64 is taken as plain text.
                RetornoWS = DecodeBase64(i->Respostas[6], decodificado) ? decodificado : i->Respostas[6];
            } else {
                TDFeSSL& ssl = owner_.SSL();
                // The destructor copies the codes whether Enviar returns or throws. Unwinding runs
                // it before the catch block below, so OnTransmitError receives the codes of the
                // failed send; plain assignments after Enviar would be skipped by an exception.
                struct Codigos {
                    TDFeSSL& s;
                    int& http;
                    int& interno;
                    ~Codigos() {
                        http = s.HTTPResultCode();
                        interno = s.InternalErrorCode();
                    }
                } codigos{ssl, httpResultCode_, internalErrorCode_};
                RetornoWS = ssl.Enviar(EnvelopeSoap, URL, SoapAction, MimeType, AuthorizationHeader, ValidateReturnCode);
            }
            return;
        } catch (const Exception&) {
            // Without a handler both flags stay false and the exception is rethrown below.
            if (owner_.OnTransmitError)
                owner_.OnTransmitError(httpResultCode_, internalErrorCode_, URL, EnvelopeSoap, SoapAction, retentar,
                                       tratado);
            // A handler that keeps asking for a resend gets a bounded number of them.
            if (retentar && tentativa < kMaximoRetentativas) continue;
            // A failure marked as handled ends the send normally but with an empty RetornoWS, so
            // Executar still goes on to TratarResposta. If the handler asked for a resend after
            // the limit, retentar is still true, this branch is skipped and the failure is
            // rethrown.
            if (tratado && !retentar) {
                RetornoWS.clear();
                return;
            }
            throw;
        }
    }
}

bool TDFeWebService::TratarResposta() {
    GerarException("TratarResposta não implementado para: " + ClassName());
    return false;
}

// Called by a subclass after it fills RetWS. The raw answer is added to the message, so a SOAP
// fault or an HTML error page remains visible to the user.
void TDFeWebService::VerificarRetornoVazio() {
    if (!RetWS.empty()) return;
    std::string m = "Erro ao obter resposta do webservice.";
    if (!RetornoWS.empty()) m += "\r\n" + RetornoWS;
    throw DOVAzIRaRezavodad(m);
}

std::string TDFeWebService::ObterUrlWsdl() { return owner_.GetNameSpaceURI() + "/wsdl/"; }

void TDFeWebService::AssinarDadosMsg(const std::string& ConteudoXML, const std::string& docElement,
                                     const std::string& infElement, const std::string& SignatureNode,
                                     const std::string& SelectionNamespaces, const std::string& IdSignature,
                                     const std::string& MensagemErro) {
    // DadosMsg is replaced only when signing succeeds; on failure it keeps its earlier text and
    // the error goes through GerarException, with MensagemErro on a line of its own before the
    // cause.
    try {
        DadosMsg = owner_.SSL().Assinar(ConteudoXML, docElement, infElement, SignatureNode, SelectionNamespaces,
                                        IdSignature);
    } catch (const Exception& e) {
        GerarException((MensagemErro.empty() ? "" : MensagemErro + "\r\n") + e.Message());
    }
}

std::string TDFeWebService::MontarCabecalhoSoap() { return MontarUFSoap() + GerarVersaoDadosSoap(); }

std::string TDFeWebService::GerarVersaoDadosSoap() {
    GerarException("GerarVersaoDadosSoap não implementado para: " + ClassName());
    return {};
}

std::string TDFeWebService::MontarUFSoap() {
    return "<cUF>" + IntToStr(Configuracoes().WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::ObterPrefixoArquivo() { return FormatDateTime("yyyymmddhhnnss", Clock::Now()); }

bool TDFeWebService::Executar() {
    FazerLog("Inicio " + ClassName(), false);
    // Declared before the try block so that EncerrarServico runs on every way out from here,
    // including a failure in PrepararServico.
    struct Encerrar {
        TDFeWebService& s;
        ~Encerrar() { s.EncerrarServico(); }
    } encerrar{*this};
    try {
        PrepararServico();
        DefinirDadosMsg();
        if (UsaIntegrador()) DefinirParametrosIntegrador();
        MontarEnvelopeSoap();
        GravarArquivosEnvio();
        // Only failures from the send onwards are reworded with MontarMsgErro. Errors raised while
        // preparing, building or saving the request leave Executar with their own text, unless
        // they are EDFeErroTratado.
        try {
            TransmitirEnvelope();
            // Logging and saving run after TratarResposta whether it returns or throws, because an
            // answer that could not be read is the one most needed on disk. They come after it
            // since they use the fields it fills, such as RetWS.
            auto depoisDaResposta = [this] {
                FazerLog(MontarMsgLogRetorno(), true);
                GravarArquivosResposta();
            };
            bool resultado = false;
            try {
                resultado = TratarResposta();
            } catch (...) {
                depoisDaResposta();
                throw;
            }
            depoisDaResposta();
            return resultado;
        } catch (const EDFeErroTratado&) {
            // Passed on untouched, so an error that was already dealt with is not reported a
            // second time by the general handler below.
            throw;
        } catch (const Exception& e) {
            GerarException(MontarMsgErro(&e), &e);
        }
    } catch (const EDFeErroTratado&) {
        // Here an error that was already dealt with becomes a plain false for the caller,
        // including one raised by the GerarException call just above.
        return false;
    }
    return false;  // GerarException always raises; this only keeps a caller from reading past the end
}

// Searches a lower-case copy and cuts the result from the original, so LowerCase must keep byte
// positions. The order of nomes is a priority, not document order: a later name is tried only when
// the earlier ones gave nothing. For "<ns:Ret a="1">42</ns:Ret>" and "Ret", pos is 4, lt 0,
// prefixo "ns:", abre 13, and the result is "42".
std::string SeparaDadosResultado(const std::string& resposta, std::initializer_list<std::string_view> nomes) {
    const std::string baixa = LowerCase(resposta);
    for (std::string_view nome : nomes) {
        const std::string n = LowerCase(nome);
        size_t pos = 0;
        while ((pos = baixa.find(n, pos)) != std::string::npos) {
            // The start tag: "<" + name, or "<" + prefix + ":" + name, then ">" or a blank.
            const size_t fim = pos + n.size();
            size_t lt = pos;
            if (lt > 0 && baixa[lt - 1] == ':') {
                lt = baixa.rfind('<', lt - 1);
                // A blank, ">" or "/" between the "<" and the name means that this is not a
                // prefixed start tag. In "</ns:ret>" the "/" comes before the name, so the match
                // is skipped.
                if (lt == std::string::npos || baixa.find_first_of(" >/", lt) < pos) {
                    pos = fim;
                    continue;
                }
            } else if (lt > 0 && baixa[lt - 1] == '<') {
                lt = lt - 1;
            } else {
                pos = fim;
                continue;
            }
            // The name must end here, otherwise searching for "ret" would accept "<retorno>". The
            // size test comes before the reads at fim and keeps them inside the text.
            if (lt == std::string::npos || baixa[lt] != '<' || fim >= baixa.size() ||
                (baixa[fim] != '>' && baixa[fim] != ' ' && baixa[fim] != '\t' && baixa[fim] != '\r' &&
                 baixa[fim] != '\n')) {
                pos = fim;
                continue;
            }
            const std::string prefixo = baixa.substr(lt + 1, pos - lt - 1);  // "" or "ns:"
            const size_t abre = baixa.find('>', fim);
            if (abre == std::string::npos) break;
            // Catches "<ret />" or "<ret a="1"/>"; the shorter "<ret/>" was already refused above
            // because "/" follows the name.
            if (baixa[abre - 1] == '/') {  // an empty element
                pos = abre;
                continue;
            }
            // The closing tag must repeat the prefix of the start tag, and the first one found
            // ends the content, so an element nested in another of the same name would cut it
            // short.
            const std::string fecha = "</" + prefixo + n + ">";
            const size_t f = baixa.find(fecha, abre + 1);
            if (f == std::string::npos) break;
            std::string conteudo = resposta.substr(abre + 1, f - abre - 1);
            // Blank content does not count as found; the search resumes after the closing tag for
            // another element of the same name.
            if (!Trim(conteudo).empty()) return conteudo;
            pos = f + fecha.size();
        }
    }
    return "";
}

}  // namespace vantre
