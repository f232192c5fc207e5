/*
 * Ties the certificate, the crypt, HTTP and XML signature back ends and the connection settings
 * into one facade. Callers choose the libraries and a certificate source first; the operations
 * then go to the chosen back ends, which read the password, proxy and timeout from here. Changing
 * the source or the password unloads the loaded certificate, so the next use loads the right one.
 * Enviar sends either on the caller's thread or on a separate one with a deadline, and sends that
 * outlive their deadline are kept until their threads end.
 */
#include "fiscal/transport/ssl/DFeSSL.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <openssl/evp.h>

#include "base/ProtectedValue.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/ssl/DFeHttpOpenSSL.h"
#include "fiscal/transport/ssl/DFeOpenSSL.h"
#include "fiscal/transport/ssl/DFeSSLXmlSignLibXml2.h"
#include "fiscal/transport/ssl/OpenSSLCertificado.h"
#include "fiscal/transport/ssl/XmlTexto.h"
#include "fiscal/transport/util/StrCrypt.h"

namespace vantre {

namespace {

const char* const kMimeSoap12 = "application/soap+xml; charset=utf-8";

// Binary output is returned as raw bytes, which may include zeros.
std::string Codifica(const std::string& bytes, TSSLHashOutput modo) {
    switch (modo) {
        case TSSLHashOutput::outHexa: return TextoHexadecimal(bytes);
        case TSSLHashOutput::outBase64: return Trim(EncodeBase64(bytes));
        case TSSLHashOutput::outBinary: break;
    }
    return bytes;
}

std::string LerStream(std::istream* stream) {
    if (!stream) throw DOVAzIRaRezavodad("Stream inválido");
    std::ostringstream ss;
    // Reads from the stream's current position, so what was consumed before is not part of the
    // digest.
    ss << stream->rdbuf();
    return ss.str();
}

// A string list saved to a stream: every line followed by CR LF.
std::string TextoDaLista(const std::vector<std::string>& linhas) {
    std::string out;
    for (const auto& l : linhas) out += l + "\r\n";
    return out;
}

}  // namespace

// The send lock is held by shared pointer because the send threads receive it too.
TDFeSSL::TDFeSSL() : travaEnvio_(std::make_shared<std::mutex>()) { Clear(); }

TDFeSSL::~TDFeSSL() {
    // Must come first: the abandoned sends work with HTTP objects tied to this facade, so their
    // threads have to end before its members are destroyed.
    LimparEnviosAbandonados(true);
    if (crypt_) crypt_->DescarregarCertificado();
}

void TDFeSSL::Clear() {
    urlPFX_.clear();
    arquivoPFX_.clear();
    dadosPFX_.clear();
    NameSpaceURI.clear();
    numeroSerie_.clear();
    ProxyHost.clear();
    ProxyPass.clear();
    ProxyPort.clear();
    ProxyUser.clear();
    senha_.Clear();
    // Null only when the constructor calls Clear; later calls unload the certificate before its
    // back end is replaced.
    if (crypt_) crypt_->DescarregarCertificado();
    crypt_ = std::make_unique<TDFeSSLCryptClass>(*this);
    // Each library value is reset with its object. Were the old value kept, choosing the same
    // library again would return early and leave the base class in place.
    sslCryptLib_ = TSSLCryptLib::cryNone;
    http_ = std::make_unique<TDFeSSLHttpClass>(*this);
    sslHttpLib_ = TSSLHttpLib::httpNone;
    xmlSign_ = std::make_unique<TDFeSSLXmlSignClass>(*this);
    sslXmlSignLib_ = TSSLXmlSignLib::xsNone;
    SSLType = TSSLType::LT_TLSv1_2;
    StoreLocation = TSSLStoreLocation::slCurrentUser;
    StoreName = "My";
    TimeOut = 5000;
    TimeOutPorThread = false;
    UseCertificateHTTP = true;
    SSLDgst = TSSLDgst::dgstSHA1;
    ArquivoCertificadosCA.clear();
    assinante_.Clear();
}

// --- certificate sources -------------------------------------------------------------------------

void TDFeSSL::SetArquivoPFX(const std::string& value) {
    // An unchanged path keeps the loaded certificate. An empty one clears only this source and
    // unloads nothing. A new path displaces the serial number and the bytes but keeps the URL,
    // just as SetURLPFX keeps the path.
    if (value == arquivoPFX_) return;
    arquivoPFX_ = value;
    if (value.empty()) return;
    numeroSerie_.clear();
    dadosPFX_.clear();
    if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& value) {
    if (value == dadosPFX_) return;
    dadosPFX_ = value;
    if (value.empty()) return;
    // Bytes given directly displace the three other sources, so no older path, URL or serial
    // number competes with them.
    arquivoPFX_.clear();
    urlPFX_.clear();
    numeroSerie_.clear();
    if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetURLPFX(const std::string& value) {
    if (value == urlPFX_) return;
    urlPFX_ = value;
    if (value.empty()) return;
    numeroSerie_.clear();
    dadosPFX_.clear();
    if (CertificadoLido()) DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& value) {
    // Compared in normal form, so another spelling of the same serial number does not unload the
    // certificate.
    const std::string v = NormalizarNumeroSerie(value);
    if (v == numeroSerie_) return;
    numeroSerie_ = v;
    if (v.empty()) return;
    arquivoPFX_.clear();
    dadosPFX_.clear();
    urlPFX_.clear();
    if (CertificadoLido()) DescarregarCertificado();
}

std::string TDFeSSL::Senha() const { return senha_.Get(); }

void TDFeSSL::SetSenha(const std::string& value) {
    // Set stands to the left of && on purpose: the password has to be stored even when no
    // certificate is loaded.
    if (senha_.Set(value) && CertificadoLido()) DescarregarCertificado();
}

// --- back ends -----------------------------------------------------------------------------------

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib value) {
    if (value == sslCryptLib_) return;
    // Refused before the current back end is touched, so the loaded certificate survives the
    // exception.
    if (value == TSSLCryptLib::cryCapicom)
        throw DOVAzIRaRezavodad("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    // Unloaded while its back end still exists. The new one starts empty and loads from the same
    // source when needed.
    crypt_->DescarregarCertificado();
    switch (value) {
        case TSSLCryptLib::cryOpenSSL: crypt_ = std::make_unique<TDFeOpenSSL>(*this); break;
        case TSSLCryptLib::cryWinCrypt: crypt_ = std::make_unique<TDFeWinCrypt>(*this); break;
        default: crypt_ = std::make_unique<TDFeSSLCryptClass>(*this); break;
    }
    sslCryptLib_ = value;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib value) {
    if (value == sslHttpLib_) return;
    sslHttpLib_ = value;
    switch (value) {
        // Both Windows choices share one back end, though sslHttpLib_ still tells them apart.
        case TSSLHttpLib::httpWinINet:
        case TSSLHttpLib::httpWinHttp: http_ = std::make_unique<TDFeHttpWinHttp>(*this); break;
        case TSSLHttpLib::httpOpenSSL: http_ = std::make_unique<TDFeHttpOpenSSL>(*this); break;
        case TSSLHttpLib::httpIndy: http_ = std::make_unique<TDFeHttpIndy>(*this); break;
        case TSSLHttpLib::httpNone: http_ = std::make_unique<TDFeSSLHttpClass>(*this); break;
    }
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib value) {
    if (value == sslXmlSignLib_) return;
    switch (value) {
        // The unsupported signers throw before anything is assigned, so the current signer and its
        // value stay as they were.
        case TSSLXmlSignLib::xsXmlSec:
            throw DOVAzIRaRezavodad("Suporte a \"" + SSLXmlSignLibToStr(value) +
                                    "\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE DFE_SEM_XMLSEC}");
        case TSSLXmlSignLib::xsMsXmlCapicom:
            throw DOVAzIRaRezavodad("Suporte a \"" + SSLXmlSignLibToStr(value) +
                                    "\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação {$DEFINE DFE_SEM_CAPICOM}");
        case TSSLXmlSignLib::xsMsXml: xmlSign_ = std::make_unique<TDFeSSLXmlSignMsXml>(*this); break;
        case TSSLXmlSignLib::xsLibXml2: xmlSign_ = std::make_unique<TDFeSSLXmlSignLibXml2>(*this); break;
        case TSSLXmlSignLib::xsNone: xmlSign_ = std::make_unique<TDFeSSLXmlSignClass>(*this); break;
    }
    sslXmlSignLib_ = value;
}

// --- certificate ---------------------------------------------------------------------------------

void* TDFeSSL::CertContextWinApi() {
    if (!CertificadoLido()) CarregarCertificado();
    return crypt_->CertContextWinApi();
}

void TDFeSSL::CarregarCertificado() { crypt_->CarregarCertificado(); }
void TDFeSSL::CarregarCertificadoSeNecessario() { crypt_->CarregarCertificadoSeNecessario(); }
void TDFeSSL::DescarregarCertificado() { crypt_->DescarregarCertificado(); }
void TDFeSSL::LerCertificadosStore() { crypt_->LerCertificadosStore(); }

std::string TDFeSSL::SelecionarCertificado() {
    const std::string numero = crypt_->SelecionarCertificado();
    if (!numero.empty()) {
        // Choosing by serial number drops the file, the bytes and the URL, and the certificate is
        // then loaded from the new choice. An empty number means nothing was selected, and the
        // current certificate stays.
        SetNumeroSerie(numero);
        CarregarCertificado();
    }
    return numero;
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& dadosX509Base64) {
    // Unloads first, so empty or unreadable data leaves no certificate in use rather than the
    // previous one.
    DescarregarCertificado();
    if (dadosX509Base64.empty()) return false;
    return crypt_->CarregarCertificadoPublico(dadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& cnpjDocumento) {
    // Numeric or alphanumeric: the letters count (CNPJCPFSemMascara), a CPF has 11 digits.
    const std::string doc = CNPJCPFSemMascara(cnpjDocumento);
    // Documents without 14 characters, such as a CPF, are not compared at all.
    if (doc.size() != 14) return;
    const std::string cert = CNPJCPFSemMascara(CertCNPJ());
    // Neither its common name nor its alternative name gives the certificate's CNPJ: the
    // comparison cannot be made, and is not passed over.
    if (cert.size() != 14)
        throw DOVAzIRaRezavodad("Não foi possível ler o CNPJ do Certificado Digital para conferir com o CNPJ do "
                                "Documento " + doc);
    if (!ValidarCNPJ(doc)) throw DOVAzIRaRezavodad("Erro CNPJ Documento: CNPJ " + doc + " inválido");
    // The first eight characters identify the company and the next four the branch, so a
    // certificate of 11222333/0001 serves a document of 11222333/0002, while 11222334/0001 is
    // refused.
    if (doc.substr(0, 8) != cert.substr(0, 8))
        throw DOVAzIRaRezavodad("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

// --- digests -------------------------------------------------------------------------------------

std::string TDFeSSL::CalcHash(std::istream* stream, TSSLDgst digest, TSSLHashOutput modoSaida, bool assina) {
    const std::string dados = LerStream(stream);
    // Empty content is an error here, not the digest of an empty text.
    if (dados.empty()) throw DOVAzIRaRezavodad("Stream vazio");
    return Codifica(crypt_->CalcHash(dados, digest, assina), modoSaida);
}

std::string TDFeSSL::CalcHash(const std::string& binaryString, TSSLDgst digest, TSSLHashOutput modoSaida,
                              bool assina) {
    if (binaryString.empty()) throw DOVAzIRaRezavodad("Stream vazio");
    return Codifica(crypt_->CalcHash(binaryString, digest, assina), modoSaida);
}

std::string TDFeSSL::CalcHash(const std::vector<std::string>& linhas, TSSLDgst digest, TSSLHashOutput modoSaida,
                              bool assina) {
    // An empty list gives an empty text, which the string overload refuses; a list with one empty
    // line gives CR LF and is digested.
    return CalcHash(TextoDaLista(linhas), digest, modoSaida, assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& nomeArquivo, TSSLDgst digest, TSSLHashOutput modoSaida,
                                     bool assina) {
    // Binary mode keeps the bytes as stored; line end conversion would change the digest.
    std::ifstream in(nomeArquivo, std::ios::binary);
    if (!in) throw DOVAzIRaRezavodad("Arquivo: " + nomeArquivo + " não encontrado");
    return CalcHash(&in, digest, modoSaida, assina);
}

bool TDFeSSL::ValidarHash(std::istream* stream, TSSLDgst digest, const std::string& hash, bool assinado) {
    return ValidarHash(LerStream(stream), digest, hash, assinado);
}

bool TDFeSSL::ValidarHash(const std::string& binaryString, TSSLDgst digest, const std::string& hash, bool assinado) {
    if (binaryString.empty()) throw DOVAzIRaRezavodad("Stream vazio");
    // A missing hash is a caller's mistake and throws, whereas a hash that does not match gives
    // false.
    if (hash.empty()) throw DOVAzIRaRezavodad("Hash vazio");
    return crypt_->ValidarHash(binaryString, digest, hash, assinado);
}

bool TDFeSSL::ValidarHash(const std::vector<std::string>& linhas, TSSLDgst digest, const std::string& hash,
                          bool assinado) {
    return ValidarHash(TextoDaLista(linhas), digest, hash, assinado);
}

std::string TDFeSSL::CalcHMAC(const std::string& binaryString, const std::string& chave, TSSLDgst digest) {
    // RFC 2104 with the digest's own block size (64 bytes for MD5, SHA-1 and SHA-256, 128 for
    // SHA-512), so every digest gives the standard HMAC.
    const size_t bloco = size_t(EVP_MD_get_block_size(DigestOpenSSL(digest)));
    // A key longer than the block is digested first, then zeros fill it to the block size. With
    // SHA-256 a key of 100 bytes becomes 32 and is padded to 64, while one of 20 bytes just gets
    // 44 zeros.
    std::string k = chave.size() > bloco ? DigestBinario(chave, digest) : chave;
    k.resize(bloco, '\0');
    std::string ipad(bloco, '\x36'), opad(bloco, '\x5c');
    for (size_t i = 0; i < bloco; ++i) {
        ipad[i] = char(ipad[i] ^ k[i]);
        opad[i] = char(opad[i] ^ k[i]);
    }
    // The inner digest enters the outer one as raw bytes, and the result is raw too; a caller who
    // wants text has to encode it.
    return DigestBinario(opad + DigestBinario(ipad + binaryString, digest), digest);
}

// --- XML -----------------------------------------------------------------------------------------

std::string TDFeSSL::Assinar(const std::string& conteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& signatureNode,
                             const std::string& selectionNamespaces, const std::string& idSignature,
                             const std::string& idAttr, const std::string& idSignatureValue) {
    std::string declaracao;
    // Remembered only when it declares UTF-8, to be put back after signing.
    if (DeclaraUTF8(conteudoXML)) declaracao = DeclaracaoXML(conteudoXML);

    if (AntesDeAssinar) {
        std::string copia = conteudoXML;
        AntesDeAssinar(copia, docElement, infElement, signatureNode, selectionNamespaces, idSignature);
        // A handler that changed its copy has done the signing itself: its text is returned as it
        // is and the back end is not called. An unchanged copy means the normal signing goes on.
        if (copia != conteudoXML) return copia;
    }

    std::string result = xmlSign_->Assinar(conteudoXML, docElement, infElement, signatureNode, selectionNamespaces,
                                           idSignature, idAttr, idSignatureValue);
    // The signer may drop or rewrite the declaration. Restoring it does not break the signature,
    // because canonical XML leaves the declaration out of what is signed.
    if (!declaracao.empty()) {
        const std::string atual = DeclaracaoXML(result);
        if (atual.empty())
            result = declaracao + result;
        else if (atual != declaracao)
            result.replace(result.find(atual), atual.size(), declaracao);
    }
    return result;
}

bool TDFeSSL::Validar(const std::string& conteudoXML, const std::string& arqSchema, std::string& msgErro) {
    // A missing schema is a setup error and throws, apart from the back end's verdict on the
    // document, which comes as the result with msgErro.
    if (arqSchema.empty()) throw DOVAzIRaRezavodad("Arquivo de Schema não especificado");
    if (!std::filesystem::is_regular_file(arqSchema))
        throw DOVAzIRaRezavodad("Arquivo \r\n" + arqSchema + "\r\nNão encontrado");
    msgErro.clear();
    return xmlSign_->Validar(conteudoXML, arqSchema, msgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& conteudoXML, std::string& msgErro,
                                  const std::string& infElement, const std::string& signatureNode,
                                  const std::string& selectionNamespaces, const std::string& idSignature,
                                  const std::string& idAttr) {
    msgErro.clear();
    // Cleared so that the signer found by an earlier check is not taken for this document's.
    assinante_.Clear();
    return xmlSign_->VerificarAssinatura(conteudoXML, msgErro, infElement, signatureNode, selectionNamespaces,
                                         idSignature, idAttr);
}

// --- HTTP ----------------------------------------------------------------------------------------

void TDFeSSL::LimparEnviosAbandonados(bool esperar) {
    if (esperar) {
        // Every send is told to stop before the first is waited for, so the waits overlap instead
        // of adding up.
        for (auto& t : enviosAbandonados_) t->Abort();
        enviosAbandonados_.clear();  // each destructor waits for its thread
        return;
    }
    // Only finished threads are removed, since destroying a running one would block the caller.
    enviosAbandonados_.erase(std::remove_if(enviosAbandonados_.begin(), enviosAbandonados_.end(),
                                            [](const std::unique_ptr<TDFeSendThread>& t) { return t->Terminated(); }),
                             enviosAbandonados_.end());
}

std::string TDFeSSL::Enviar(std::string& conteudoXML, const std::string& url, const std::string& soapAction,
                            const std::string& mimeType, const std::string& authorizationHeader, bool validarCodigo) {
    // Loaded on the caller's thread, before a separate send thread may need it.
    if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
    const std::string mime = mimeType.empty() ? kMimeSoap12 : mimeType;

    if (!TimeOutPorThread) {
        // Held for the whole transfer: http_ keeps the request and the response in its own fields,
        // so two sends through this path must not overlap.
        std::lock_guard<std::mutex> trava(*travaEnvio_);
        return http_->Enviar(conteudoXML, url, soapAction, mime, authorizationHeader, validarCodigo);
    }

    LimparEnviosAbandonados(false);
    // The deadline counts in milliseconds; the thread's own transfer may last a little longer, so
    // the caller's deadline is what ends the wait.
    const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(TimeOut, 0));
    // The thread gets its own HTTP object, so a late answer cannot write into http_ during a later
    // call.
    auto httpThread = http_->NovaInstancia();
    // With TimeOut at 5000 the caller waits 5000 ms and the transfer is given 7000; a negative
    // TimeOut counts as 0.
    httpThread->TimeOutProprio = std::max(TimeOut, 0) + 2000;
    auto envio = std::make_unique<TDFeSendThread>(std::move(httpThread), travaEnvio_, conteudoXML, url, soapAction, mime);
    envio->EsperarAte(prazo);
    const std::string result = envio->Response();
    const std::string erro = envio->ExceptMessage();
    // An unfinished send is told to stop and set aside. Letting it go out of scope here would wait
    // for its thread and defeat the deadline.
    if (!envio->Done()) {
        envio->Abort();
        enviosAbandonados_.push_back(std::move(envio));
    }
    // The thread's own error comes first; an empty response without one is reported as a timeout.
    if (!erro.empty()) throw DOVAzIRaRezavodad("Erro na thread de envio: " + erro);
    if (result.empty()) throw DOVAzIRaRezavodad("Timeout - Não foi possível obter a resposta do servidor");
    return result;
}

// Does not clear http_ first, so request fields left there still apply, unlike in HTTPGet and
// HTTPPost.
void TDFeSSL::HTTPMethod(const std::string& metodo, const std::string& url) { http_->HTTPMethod(metodo, url); }

std::string TDFeSSL::HTTPGet(const std::string& url) {
    http_->Clear();
    http_->HTTPMethod("GET", url);
    return http_->DataResp;
}

std::string TDFeSSL::HTTPPost(const std::string& dados, const std::string& url) {
    http_->Clear();
    // Set after Clear, so that clearing cannot wipe the body about to be sent.
    http_->DataReq = dados;
    http_->HTTPMethod("POST", url);
    return http_->DataResp;
}

}  // namespace vantre
