/*
 * Plays the NF-e tax authority for tests: an HTTPS server that takes SOAP requests, validates them
 * against the XSD schemas and answers from memory. Atender unwraps and logs each request, applies
 * a scripted fault if one is queued, then Processar picks the method that builds the result. Those
 * methods share state: authorised notes feed later status queries, cancellations, number voiding
 * and the distributed documents. Setters and handlers run under mutex_, so the private helpers
 * rely on their caller holding it. A scripted status or fault must be set before the request it is
 * meant for.
 */
#include "SefazTestServer.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <zlib.h>

#include "support/CaminhosTeste.h"

namespace vantre::test {

namespace {

const std::string kNS = "http://www.portalfiscal.inf.br/nfe";

// Given to libxml2 as its generic error handler, so that schema and parser messages don't reach
// the test output; the first validation error is collected separately.
void Silencio(void*, const char*, ...) {}

std::string Nome(xmlNodePtr n) { return n && n->name ? reinterpret_cast<const char*>(n->name) : ""; }

// Compares the local name only, because libxml2 keeps the prefix apart from the name: "Body" finds
// soap:Body whatever prefix the client chose. A null parent gives null, so calls can be nested
// without a test at each step.
xmlNodePtr Filho(xmlNodePtr pai, const std::string& nome) {
    if (!pai) return nullptr;
    for (xmlNodePtr c = pai->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && Nome(c) == nome) return c;
    return nullptr;
}

// Skips text and comment nodes, so indentation between the tags of a request doesn't count as its
// first child.
xmlNodePtr PrimeiroElemento(xmlNodePtr pai) {
    if (!pai) return nullptr;
    for (xmlNodePtr c = pai->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

// Gives "" both for a null node and for an empty element, so callers can't tell an absent field
// from an empty one. The text libxml2 returns is a copy and has to be released here.
std::string Texto(xmlNodePtr n) {
    if (!n) return "";
    xmlChar* t = xmlNodeGetContent(n);
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

std::string Atributo(xmlNodePtr n, const char* nome) {
    if (!n) return "";
    xmlChar* t = xmlGetProp(n, reinterpret_cast<const xmlChar*>(nome));
    std::string s = t ? reinterpret_cast<const char*>(t) : "";
    xmlFree(t);
    return s;
}

// Walks down one child name at a time. A missing step turns n into null, and Filho and Texto carry
// that through to "", so {"emit", "CPF"} on a company's note simply gives an empty string.
std::string Caminho(xmlNodePtr n, std::initializer_list<const char*> nomes) {
    for (const char* nome : nomes) n = Filho(n, nome);
    return Texto(n);
}

// Returns null for malformed or empty text; otherwise the caller owns the document and must call
// xmlFreeDoc. The node pointers and the strings differ in this: strings taken with Texto outlive
// the document, nodes don't.
xmlDocPtr Ler(const std::string& xml) {
    return xmlReadMemory(xml.data(), int(xml.size()), "pedido.xml", "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

// Writes the node without an XML declaration and without added indentation. Both matter, since the
// result is embedded in larger messages and a signed note must not gain whitespace. The node must
// belong to a document, as n->doc is passed on.
std::string Serializar(xmlNodePtr n) {
    xmlBufferPtr b = xmlBufferCreate();
    xmlNodeDump(b, n->doc, n, 0, 0);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(b)), size_t(xmlBufferLength(b)));
    xmlBufferFree(b);
    return s;
}

// Decodes strictly in blocks of four characters after removing whitespace, as line breaks inside
// the element would upset the block count. Returns false for empty, badly sized or invalid text.
bool Base64(const std::string& texto, std::string& bytes) {
    std::string limpo;
    for (char c : texto)
        if (!isspace(static_cast<unsigned char>(c))) limpo += c;
    if (limpo.empty() || limpo.size() % 4) return false;
    bytes.assign(limpo.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()), int(limpo.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as zero bytes, giving three bytes for each four characters.
    // "QQ==" returns n = 3 with pad = 2, so one byte is left.
    size_t pad = 0;
    if (limpo.back() == '=') ++pad;
    if (limpo.size() > 1 && limpo[limpo.size() - 2] == '=') ++pad;
    bytes.resize(size_t(n) - pad);
    return true;
}

// Appends to saida, so the caller passes an empty string. The result is true only when the end of
// the compressed stream was reached; on false, saida may hold a partial text.
bool Gunzip(const std::string& dados, std::string& saida) {
    z_stream z{};
    // 15 is the largest window and the added 32 makes zlib detect a gzip or a zlib header by
    // itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = uInt(dados.size());
    char bloco[16384];
    int rc = Z_OK;
    // Output stops growing at about 20 MiB. Leaving the loop this way keeps rc at Z_OK, so the
    // function returns false rather than passing on a shortened message.
    while (rc == Z_OK && saida.size() < 20 * 1024 * 1024) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        saida.append(bloco, sizeof bloco - z.avail_out);
        // The input is used up and zlib still had room to write, so more calls can't make
        // progress: the stream was truncated.
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// Compresses in a single deflate call, which works because the output buffer is sized beforehand
// with deflateBound. The added 16 in the window argument selects a gzip header and trailer, the
// format Gunzip reads back.
bool Gzip(const std::string& dados, std::string& saida) {
    z_stream z{};
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    saida.resize(deflateBound(&z, uLong(dados.size())) + 32);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = uInt(dados.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = uInt(saida.size());
    const int rc = deflate(&z, Z_FINISH);
    saida.resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

std::string ParaBase64(const std::string& bytes) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock writes at the end. Five bytes need 4 * ((5 + 2) / 3) + 1 = 9, cut to 8 by
    // the resize below.
    std::string r(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(r.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    r.resize(size_t(n));
    return r;
}

// An element written out alone: the copy declares on its root the namespaces it takes from above;
// a child that declares its own default namespace (a Signature) keeps it as written.
std::string Copia(xmlNodePtr n) {
    xmlDocPtr novo = xmlNewDoc(BAD_CAST "1.0");
    xmlDocSetRootElement(novo, xmlDocCopyNode(n, novo, 1));
    std::string s = Serializar(xmlDocGetRootElement(novo));
    xmlFreeDoc(novo);
    return s;
}

// The length must match exactly. An empty string with tamanho 0 passes, so callers that give the
// string's own size also test for emptiness.
bool SoDigitos(const std::string& s, size_t tamanho) {
    if (s.size() != tamanho) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Gives -1 for text that doesn't start with a number or overflows, which matches no real note
// number or NSU. Trailing characters are ignored, as std::stoll stops at the first non-digit.
long long Numero(const std::string& s) {
    try {
        return std::stoll(s);
    } catch (const std::exception&) {
        return -1;
    }
}

// The number series of a company and model: "CNPJ-mod-serie" (the series without leading zeros).
std::string Faixa(const std::string& documento, const std::string& mod, const std::string& serie) {
    // Going through Numero makes series "001" and "1" the same range: both give
    // "11222333000181-55-1" for that CNPJ and model 55. Notes and voiding requests must build the
    // key here to meet.
    return documento + "-" + mod + "-" + std::to_string(Numero(serie));
}

// Returns 0 for an unknown or lower-case abbreviation, which the caller uses as its test for a
// valid state.
int CodigoUF(const std::string& uf) {
    static const std::map<std::string, int> kCodigos = {
        {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17}, {"MA", 21}, {"PI", 22},
        {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27}, {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32},
        {"RJ", 33}, {"SP", 35}, {"PR", 41}, {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53}};
    auto it = kCodigos.find(uf);
    return it == kCodigos.end() ? 0 : it->second;
}

// One line for xMotivo: no line breaks, at most 255 characters, escaped.
std::string Motivo(const std::string& texto) {
    std::string s;
    for (char c : texto) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        // Drops leading spaces and runs of them, including those that replaced line breaks.
        // libxml2 ends its messages with a line break, so schema errors pass through here on each
        // rejection.
        if (c == ' ' && (s.empty() || s.back() == ' ')) continue;
        s += c;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // The cut counts bytes and comes before escaping, so an entity such as &amp; can't be split.
    if (s.size() > 200) {
        // After the cut, trailing continuation bytes (10xxxxxx) are removed and then their lead
        // byte, so a UTF-8 character such as "ã" is never left in half. A complete multi-byte
        // character at the very end goes too.
        s.resize(200);
        while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
        if (!s.empty() && (static_cast<unsigned char>(s.back()) & 0x80)) s.pop_back();
        while (!s.empty() && s.back() == ' ') s.pop_back();
    }
    std::string e;
    for (char c : s) {
        switch (c) {
            case '<': e += "&lt;"; break;
            case '>': e += "&gt;"; break;
            case '&': e += "&amp;"; break;
            case '"': e += "&quot;"; break;
            case '\'': e += "&#39;"; break;
            default: e += c;
        }
    }
    // An empty reason is replaced so that xMotivo is never sent without text.
    return e.empty() ? "Erro" : e;
}

// Inserts resultado as it stands, so it must already be well-formed, escaped XML. The operation
// only enters the namespace of the wrapping element. Atender's Doctype fault depends on the exact
// length of the XML declaration at the start.
std::string Envelope(const std::string& operacao, const std::string& resultado, const std::string& elemento = "nfeResultMsg") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><" + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" + operacao + "\">" + resultado +
           "</" + elemento + "></soap:Body></soap:Envelope>";
}

// Gives the service name used in the answer's WSDL namespace, from the root element of the
// request. A name not listed, such as distDFeInt, comes back unchanged.
std::string Operacao(const std::string& servico) {
    if (servico == "consStatServ") return "NFeStatusServico4";
    if (servico == "enviNFe") return "NFeAutorizacao4";
    if (servico == "consReciNFe") return "NFeRetAutorizacao4";
    if (servico == "consSitNFe") return "NFeConsultaProtocolo4";
    if (servico == "inutNFe") return "NFeInutilizacao4";
    if (servico == "envEvento") return "NFeRecepcaoEvento4";
    if (servico == "ConsCad") return "CadConsultaCadastro4";
    if (servico == "admCscNFCe") return "CscNFCe";
    return servico;
}

// The schema of the message's own version when the package holds it ("consStatServ_v3.10.xsd").
std::string SchemaDaVersao(const std::string& schema, const std::string& mensagem) {
    const size_t v = mensagem.find("versao=\"");
    const size_t s = schema.find("_v");
    if (v == std::string::npos || s == std::string::npos) return schema;
    // The eight characters of versao=" are skipped and the next four taken: with
    // "consStatServ_v4.00.xsd" and a message saying 3.10, the prefix up to "_v" is kept and the
    // result is "consStatServ_v3.10.xsd".
    const std::string versao = mensagem.substr(v + 8, 4);
    const std::string outro = schema.substr(0, s + 2) + versao + ".xsd";
    // Opening the file only tests whether that version exists; if not, the message is validated
    // against the registered schema.
    FILE* f = fopen((SefazTestServer::PastaSchemas() + "/" + outro).c_str(), "r");
    if (!f) return schema;
    fclose(f);
    return outro;
}

// Guards the schema cache, which all server instances in the process share. It is taken while
// mutex_ is already held, so code under this lock must not lock a server's mutex_, or two threads
// could block each other.
std::mutex schemasMutex;
std::map<std::string, xmlSchemaPtr>& Schemas() {
    static std::map<std::string, xmlSchemaPtr> s;
    return s;
}

}  // namespace

std::string SefazTestServer::PastaSchemas() {
    return VANTRE_NFE_SCHEMAS;
}

// Returns "" for a valid document and otherwise the text of the first problem, which callers place
// in a 215 rejection. It uses no server state, and the lock covers the whole validation, so only
// one runs at a time.
std::string SefazTestServer::ValidarSchema(const std::string& xml, const std::string& schema) {
    std::lock_guard<std::mutex> l(schemasMutex);
    xmlSetGenericErrorFunc(nullptr, Silencio);
    // A reference into the cache: the first use of a schema name parses the file and fills the
    // entry. A failed parse leaves null there, so the next call tries again.
    xmlSchemaPtr& s = Schemas()[schema];
    if (!s) {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt((PastaSchemas() + "/" + schema).c_str());
        s = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        if (!s) return "Schema não lido: " + schema;
    }
    xmlDocPtr doc = Ler(xml);
    if (!doc) return "XML mal formado";
    std::string erro;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* ctx, xmlErrorPtr e) {
            auto* t = static_cast<std::string*>(ctx);
            // Only the first error is kept, since later ones are often consequences of it.
            if (t->empty()) *t = e && e->message ? e->message : "inválido";
        },
        &erro);
    // Covers a failure that reported no message, which would otherwise look like a valid document.
    if (xmlSchemaValidateDoc(vc, doc) != 0 && erro.empty()) erro = "inválido";
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    return erro;
}

// Fills the table of services before installing the handler, so the first request already finds it
// complete. A null handler means Processar uses the built-in answer, and an empty schema name
// means Atender skips validation and leaves it to the handler.
SefazTestServer::SefazTestServer() : https_(std::make_unique<HttpsTestServer>(true, true)) {
    servicos_["consStatServ"] = {"consStatServ_v4.00.xsd", nullptr};
    servicos_["enviNFe"] = {"enviNFe_v4.00.xsd", nullptr};
    servicos_["consReciNFe"] = {"consReciNFe_v4.00.xsd", nullptr};
    servicos_["consSitNFe"] = {"consSitNFe_v4.00.xsd", nullptr};
    servicos_["envEvento"] = {"envEvento_v1.00.xsd", nullptr};
    servicos_["inutNFe"] = {"inutNFe_v4.00.xsd", nullptr};
    servicos_["distDFeInt"] = {"distDFeInt_v1.01.xsd", nullptr};
    servicos_["ConsCad"] = {"consCad_v2.00.xsd", nullptr};
    servicos_["admCscNFCe"] = {"", nullptr};
    // The callback keeps a pointer to this object, which must therefore stay at the same address
    // while https_ can still deliver requests.
    https_->Handle([this](const HttpsRequest& r) { return Atender(r); });
}

SefazTestServer::~SefazTestServer() = default;

int SefazTestServer::Port() const { return https_->Port(); }
void SefazTestServer::Parar() { https_->Stop(); }
void SefazTestServer::Retomar() { https_->Resume(); }
std::string SefazTestServer::Url(const std::string& path) const { return https_->Url(path); }

std::vector<std::string> SefazTestServer::RedirecionarTabela(const std::vector<std::string>& linhas) const {
    std::vector<std::string> r;
    r.reserve(linhas.size());
    for (const std::string& l : linhas) {
        const size_t igual = l.find('=');
        size_t p = igual == std::string::npos ? std::string::npos : l.find("://", igual);
        if (p == std::string::npos || l[0] == '[') {
            r.push_back(l);
            continue;
        }
        r.push_back(l.substr(0, igual + 1) + Url("/" + l.substr(p + 3)));
    }
    return r;
}

void SefazTestServer::StatusServico(int cStat, const std::string& xMotivo, int tMed) {
    std::lock_guard<std::mutex> l(mutex_);
    statusCStat_ = cStat;
    statusMotivo_ = xMotivo;
    tMed_ = tMed;
}

void SefazTestServer::DeslocarRelogio(int minutos) {
    std::lock_guard<std::mutex> l(mutex_);
    deslocamentoMin_ = minutos;
}

// Replaces the queue. Each note takes one status from the front, in the order it is processed,
// unless a duplicate or voided number decided it first; with the queue empty, notes get 100.
void SefazTestServer::StatusDasNotas(std::vector<int> cStats) {
    std::lock_guard<std::mutex> l(mutex_);
    statusNotas_.assign(cStats.begin(), cStats.end());
}

// The count is copied into each receipt when it is issued, so a change affects later batches and
// not receipts already handed out.
void SefazTestServer::ConsultasEmProcessamento(int n) {
    std::lock_guard<std::mutex> l(mutex_);
    emProcessamento_ = n;
}

// Queues one fault for a service, keyed by the root element of its message. Faults are used up in
// order, but one marked Sempre stays at the front and keeps those behind it from being reached.
void SefazTestServer::Falha(const std::string& servico, SefazRoteiroFalha roteiro) {
    std::lock_guard<std::mutex> l(mutex_);
    falhas_[servico].push_back(roteiro);
}

void SefazTestServer::VerificarDuplicidade(bool sim) {
    std::lock_guard<std::mutex> l(mutex_);
    duplicidade_ = sim;
}

// Unlike the queue for notes, these statuses come before the duplicate and protocol checks; only
// an error in the event's detail schema goes ahead of them.
void SefazTestServer::StatusDosEventos(std::vector<int> cStats) {
    std::lock_guard<std::mutex> l(mutex_);
    statusEventos_.assign(cStats.begin(), cStats.end());
}

// Offers a document to any requester, because its interested party is left empty. The key is
// looked for where a summary, a processed note and a processed event carry it, in that order;
// unreadable XML is still stored, with an empty key.
void SefazTestServer::Distribuir(const std::string& schema, const std::string& xml) {
    std::lock_guard<std::mutex> l(mutex_);
    std::string chave;
    if (xmlDocPtr doc = Ler(xml)) {
        xmlNodePtr r = xmlDocGetRootElement(doc);
        chave = Caminho(r, {"chNFe"});
        if (chave.empty()) chave = Caminho(r, {"protNFe", "infProt", "chNFe"});
        if (chave.empty()) chave = Caminho(r, {"retEvento", "infEvento", "chNFe"});
        xmlFreeDoc(doc);
    }
    Guardar(schema, xml, chave, "");
}

// Expects mutex_ to be held. NSU is the position plus one, so the first document gets 1 and the
// count of documents equals the highest NSU. DistXml relies on this, so entries must not be
// removed or reordered.
void SefazTestServer::Guardar(const std::string& schema, const std::string& xml, const std::string& chave,
                              const std::string& interessado) {
    Documento d;
    d.NSU = static_cast<long long>(documentos_.size()) + 1;
    d.Schema = schema;
    d.Xml = xml;
    d.Chave = chave;
    d.Interessado = interessado;
    documentos_.push_back(std::move(d));
}

// Replaces both schema and handler of a service. The handler later runs with mutex_ held, so it
// must not call the methods here that lock it, such as Pedidos or Distribuir.
void SefazTestServer::Registrar(const std::string& servico, const std::string& schema, TratadorServico tratador) {
    std::lock_guard<std::mutex> l(mutex_);
    servicos_[servico] = {schema, std::move(tratador)};
}

// Returns a copy, so a test can go through it while further requests are being logged.
std::vector<SefazPedido> SefazTestServer::Pedidos() const {
    std::lock_guard<std::mutex> l(mutex_);
    return pedidos_;
}

std::vector<SefazPedido> SefazTestServer::Pedidos(const std::string& servico) const {
    std::lock_guard<std::mutex> l(mutex_);
    std::vector<SefazPedido> r;
    for (const SefazPedido& p : pedidos_)
        if (p.Servico == servico) r.push_back(p);
    return r;
}

int SefazTestServer::Autorizacoes() const {
    std::lock_guard<std::mutex> l(mutex_);
    return autorizacoes_;
}

bool SefazTestServer::Autorizada(const std::string& chave) const {
    std::lock_guard<std::mutex> l(mutex_);
    return chaves_.count(chave) > 0;
}

bool SefazTestServer::Cancelada(const std::string& chave) const {
    std::lock_guard<std::mutex> l(mutex_);
    return cancelados_.count(chave) > 0;
}

std::vector<std::string> SefazTestServer::ErrosDetalheEvento() const {
    std::lock_guard<std::mutex> l(mutex_);
    return errosDetalhe_;
}

// Each entry is the signed event followed by its retEvento, without a procEventoNFe around them;
// whoever sends or stores the pair adds that element.
std::vector<std::string> SefazTestServer::ProcEventos(const std::string& chave) const {
    std::lock_guard<std::mutex> l(mutex_);
    auto it = procEventos_.find(chave);
    return it == procEventos_.end() ? std::vector<std::string>{} : it->second;
}

// Reads the clock shift without locking, so the caller must hold mutex_. A positive shift puts the
// server ahead of the client and a negative one behind it.
std::string SefazTestServer::DataHora() const {
    const std::time_t t = std::time(nullptr) + std::time_t(deslocamentoMin_) * 60;
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[40];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
    return b;
}

// Extracts the message, logs it with its validation result, then answers. The parsing needs no
// lock; the state is touched in two separate locked sections, one here and one in Processar.
HttpsAnswer SefazTestServer::Atender(const HttpsRequest& r) {
    SefazPedido p;
    p.Http = r;
    xmlDocPtr doc = Ler(r.Body);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    // The lookups below accept null, so a body that isn't XML falls through to an empty message,
    // which is reported as missing.
    xmlNodePtr corpo = Filho(raiz, "Body");
    xmlNodePtr dados = PrimeiroElemento(corpo);
    p.TemCabecalho = Filho(Filho(raiz, "Header"), "nfeCabecMsg") != nullptr;
    if (dados && Nome(dados) == "nfeDadosMsgZip") {
        p.Zipado = true;
        std::string gz, xml;
        // If decoding fails, both message and service stay empty. If it decodes to malformed XML,
        // the message is kept but the service stays empty and is reported as unknown.
        if (Base64(Texto(dados), gz) && Gunzip(gz, xml)) {
            p.Mensagem = xml;
            if (xmlDocPtr d = Ler(xml)) {
                p.Servico = Nome(xmlDocGetRootElement(d));
                xmlFreeDoc(d);
            }
        }
    } else if (xmlNodePtr m = PrimeiroElemento(dados)) {
        // The distribution and some lookups nest the message once more, in nfeDadosMsg.
        if (Nome(m) == "nfeDadosMsg" && PrimeiroElemento(m)) m = PrimeiroElemento(m);
        p.Servico = Nome(m);
        // The copy declares on its root the namespaces it takes from above; a child that declares
        // its own default namespace (a Signature) keeps it as written.
        xmlDocPtr novo = xmlNewDoc(BAD_CAST "1.0");
        xmlDocSetRootElement(novo, xmlDocCopyNode(m, novo, 1));
        p.Mensagem = Serializar(xmlDocGetRootElement(novo));
        xmlFreeDoc(novo);
    }
    if (doc) xmlFreeDoc(doc);

    // A placeholder value: only comFalha says whether a fault is in force.
    SefazRoteiroFalha falha{SefazFalha::Atraso, false, 0};
    bool comFalha = false;
    {
        // This block must end before Processar, or the fault that answers with another service is
        // built, since both lock mutex_ again and it isn't recursive.
        std::lock_guard<std::mutex> l(mutex_);
        auto it = falhas_.find(p.Servico);
        if (it != falhas_.end() && !it->second.empty()) {
            falha = it->second.front();
            comFalha = true;
            if (!falha.Sempre) it->second.pop_front();
        }
        auto s = servicos_.find(p.Servico);
        if (p.Mensagem.empty())
            p.ErroSchema = "Mensagem ausente";
        else if (s != servicos_.end() && s->second.Schema.empty())
            p.ErroSchema.clear();  // checked by its handler
        else if (s != servicos_.end())
            p.ErroSchema = ValidarSchema(p.Mensagem, SchemaDaVersao(s->second.Schema, p.Mensagem));
        else
            p.ErroSchema = "Serviço desconhecido: " + p.Servico;
        // Logged before any fault is applied, so requests that got an error or no answer are still
        // seen by the tests.
        pedidos_.push_back(p);
    }

    const std::string operacao = Operacao(p.Servico);
    HttpsAnswer a;
    if (comFalha) {
        // These faults answer without calling Processar, so the request leaves no trace in the
        // notes, events or ranges, as if the service had never handled it.
        switch (falha.Tipo) {
            case SefazFalha::Http500:
                a.Status = 500;
                a.Body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                         "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                         "<soap:Reason><soap:Text xml:lang=\"pt\">Erro interno do servidor</soap:Text></soap:Reason>"
                         "</soap:Fault></soap:Body></soap:Envelope>";
                return a;
            case SefazFalha::Http503:
                a.Status = 503;
                a.Body = "Service Unavailable";
                a.ContentType = "text/plain";
                return a;
            case SefazFalha::Vazio: a.Body.clear(); return a;
            case SefazFalha::NaoXml:
                a.Body = "Servidor em manutencao";
                a.ContentType = "text/plain";
                return a;
            case SefazFalha::SemResultado: a.Body = Envelope(operacao, ""); return a;
            case SefazFalha::OutraResposta: {
                // The status answer, or for the status service a receipt answer.
                SefazPedido outro = p;
                // StatusXml and ConsReciXml expect the lock that Processar normally takes.
                std::lock_guard<std::mutex> l(mutex_);
                if (p.Servico == "consStatServ") {
                    outro.Mensagem = "<consReciNFe versao=\"4.00\"><tpAmb>2</tpAmb><nRec>000000000000000</nRec></consReciNFe>";
                    a.Body = Envelope("NFeRetAutorizacao4", ConsReciXml(outro));
                } else {
                    // Without a message, StatusXml falls back to its defaults, tpAmb 2 and cUF 35,
                    // instead of reading fields from an unrelated request.
                    outro.Mensagem.clear();
                    a.Body = Envelope("NFeStatusServico4", StatusXml(outro));
                }
                return a;
            }
            case SefazFalha::Doctype:
                // A document may have a single XML declaration, placed before the DOCTYPE.
                // Envelope starts with its own, 38 characters long, so substr(38) removes it and
                // continues at soap:Envelope.
                a.Body = "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [<!ENTITY x \"y\">]>" +
                         Envelope(operacao, "<retConsStatServ>&x;</retConsStatServ>").substr(38);
                return a;
            default: break;
        }
    }
    const std::string resultado = Processar(p);
    a.Body = Envelope(operacao, resultado);
    // These faults come after processing, so the effects stand although the client may not see the
    // answer. That is how a test gets a note that is authorised here and unknown to its sender.
    if (comFalha) {
        switch (falha.Tipo) {
            case SefazFalha::Atraso: a.DelayMs = falha.DelayMs; break;
            case SefazFalha::AutorizarEPerder: a.DelayMs = falha.DelayMs; a.CutAfter = 0; break;
            // Corte leaves the body whole and sets the cut at half its size, 300 for a body of 600
            // bytes; Truncado instead halves the body itself.
            case SefazFalha::Corte: a.CutAfter = a.Body.size() / 2; break;
            case SefazFalha::Truncado: a.Body = a.Body.substr(0, a.Body.size() / 2); break;
            default: break;
        }
    }
    return a;
}

// Holds mutex_ for the whole answer, so that checks and the records they lead to are one step even
// with requests in parallel. An unknown service gives an empty result inside the envelope.
std::string SefazTestServer::Processar(const SefazPedido& p) {
    std::lock_guard<std::mutex> l(mutex_);
    // These three are tested before the table, so a handler registered for them isn't called. For
    // the remaining services a registered handler replaces the built-in answer.
    if (p.Servico == "consStatServ") return StatusXml(p);
    if (p.Servico == "enviNFe") return EnviNFeXml(p);
    if (p.Servico == "consReciNFe") return ConsReciXml(p);
    auto s = servicos_.find(p.Servico);
    if (s != servicos_.end() && s->second.Tratador) return s->second.Tratador(p);
    if (p.Servico == "consSitNFe") return ConsSitXml(p);
    if (p.Servico == "envEvento") return EnvEventoXml(p);
    if (p.Servico == "inutNFe") return InutXml(p);
    if (p.Servico == "distDFeInt") return DistXml(p);
    if (p.Servico == "ConsCad") return ConsCadXml(p);
    if (p.Servico == "admCscNFCe") return AdmCscXml(p);
    return "";
}

// Runs for invalid messages too, so the echoed fields are first forced to permitted values; the
// answer then remains well formed while reporting 215.
std::string SefazTestServer::StatusXml(const SefazPedido& p) {
    std::string tpAmb = "2", cUF = "35";
    if (xmlDocPtr d = Ler(p.Mensagem)) {
        xmlNodePtr r = xmlDocGetRootElement(d);
        if (!Caminho(r, {"tpAmb"}).empty()) tpAmb = Caminho(r, {"tpAmb"});
        if (!Caminho(r, {"cUF"}).empty()) cUF = Caminho(r, {"cUF"});
        xmlFreeDoc(d);
    }
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    static const std::set<std::string> kEstados = {"11", "12", "13", "14", "15", "16", "17", "21", "22", "23",
                                                   "24", "25", "26", "27", "28", "29", "31", "32", "33", "35",
                                                   "41", "42", "43", "50", "51", "52", "53"};
    if (!kEstados.count(cUF)) cUF = "35";
    const bool invalido = !p.ErroSchema.empty();
    std::string x = "<retConsStatServ xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                    "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>" +
                    std::to_string(invalido ? 215 : statusCStat_) + "</cStat><xMotivo>" +
                    Motivo(invalido ? "Rejeição: Falha no schema XML: " + p.ErroSchema : statusMotivo_) +
                    "</xMotivo><cUF>" + cUF + "</cUF><dhRecbto>" + DataHora() + "</dhRecbto>";
    // The mean response time goes only with 107, the status of a service in operation.
    if (!invalido && statusCStat_ == 107) x += "<tMed>" + std::to_string(tMed_) + "</tMed>";
    return x + "</retConsStatServ>";
}

// Builds the fragment without a namespace, since it takes the one of the element it is placed in.
// ConsSitXml and EnvEventoXml later find values by searching for the literal tags <cStat> and
// <nProt>, so these must not gain attributes or prefixes.
std::string SefazTestServer::Protocolo(const std::string& chave, int cStat, const std::string& xMotivo,
                                       const std::string& digVal, const std::string& tpAmb) {
    std::string x = "<protNFe versao=\"4.00\"><infProt><tpAmb>" + tpAmb + "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><chNFe>" +
                    chave + "</chNFe><dhRecbto>" + DataHora() + "</dhRecbto>";
    // Only statuses that register the note use up a protocol number; a rejection has none.
    if (cStat == 100 || cStat == 150 || cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303)
        x += "<nProt>" + std::to_string(proximoProtocolo_++) + "</nProt>";
    if (!digVal.empty()) x += "<digVal>" + digVal + "</digVal>";
    return x + "<cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(xMotivo) + "</xMotivo></infProt></protNFe>";
}

namespace {

std::string MotivoDoStatus(int cStat) {
    switch (cStat) {
        case 100: return "Autorizado o uso da NF-e";
        case 110: return "Uso Denegado";
        case 150: return "Autorizado o uso da NF-e, autorização fora de prazo";
        case 204: return "Rejeição: Duplicidade de NF-e";
        case 225: return "Rejeição: Falha no Schema XML da NFe";
        case 301: return "Uso Denegado: Irregularidade fiscal do emitente";
        case 302: return "Uso Denegado: Irregularidade fiscal do destinatário";
        case 206: return "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ";
        case 539: return "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso";
        default: return "Rejeição: Status de teste " + std::to_string(cStat);
    }
}

}  // namespace

// Decides each note of the batch at once and records the outcome, even when the client gets only a
// receipt. A later receipt query just replays the stored protocols, so a note counts as authorised
// before its batch is polled.
std::string SefazTestServer::EnviNFeXml(const SefazPedido& p) {
    const std::string cabeca = "<retEnviNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>";
    xmlDocPtr d = Ler(p.Mensagem);
    xmlNodePtr r = d ? xmlDocGetRootElement(d) : nullptr;
    std::string tpAmb = "2";
    std::vector<xmlNodePtr> notas;
    for (xmlNodePtr c = r ? r->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && Nome(c) == "NFe") notas.push_back(c);
    if (!notas.empty()) tpAmb = Caminho(notas[0], {"infNFe", "ide", "tpAmb"});
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    // Captures by reference, so it uses the value tpAmb has when called, after the correction
    // above.
    auto fim = [&](int cStat, const std::string& motivo, const std::string& resto) {
        return cabeca + tpAmb + "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>" + std::to_string(cStat) +
               "</cStat><xMotivo>" + Motivo(motivo) + "</xMotivo><cUF>35</cUF><dhRecbto>" + DataHora() +
               "</dhRecbto>" + resto + "</retEnviNFe>";
    };
    if (!p.ErroSchema.empty() || notas.empty()) {
        if (d) xmlFreeDoc(d);
        return fim(215, "Rejeição: Falha no schema XML: " + (p.ErroSchema.empty() ? "sem NF-e" : p.ErroSchema), "");
    }
    const bool sincrono = Caminho(r, {"indSinc"}) == "1";
    std::vector<std::string> protocolos;
    for (xmlNodePtr n : notas) {
        xmlNodePtr inf = Filho(n, "infNFe");
        std::string chave = Atributo(inf, "Id");
        // The Id attribute is "NFe" followed by the 44-digit access key; all the records use the
        // bare key.
        if (chave.rfind("NFe", 0) == 0) chave = chave.substr(3);
        // An issuer has a CNPJ or a CPF, and the absent one reads as "", so joining them picks the
        // one present. The series stays as written in the note; InutXml normalises it when
        // comparing.
        const std::string numero = Caminho(inf, {"emit", "CNPJ"}) + Caminho(inf, {"emit", "CPF"}) + "-" +
                                   Caminho(inf, {"ide", "mod"}) + "-" + Caminho(inf, {"ide", "serie"}) + "-" +
                                   Caminho(inf, {"ide", "nNF"});
        const std::string digest = Caminho(n, {"Signature", "SignedInfo", "Reference", "DigestValue"});
        int cStat = 100;
        std::string motivo;
        // The order decides which rejection wins: the same key again (204), then a voided number
        // (206), then the same number under another key (539), and only then a scripted status. A
        // scripted status isn't taken from the queue when an earlier case applies.
        if (duplicidade_ && chaves_.count(chave)) {
            cStat = 204;
        } else if (Inutilizado(Faixa(Caminho(inf, {"emit", "CNPJ"}) + Caminho(inf, {"emit", "CPF"}),
                                     Caminho(inf, {"ide", "mod"}), Caminho(inf, {"ide", "serie"})),
                               Numero(Caminho(inf, {"ide", "nNF"})))) {
            cStat = 206;
        } else if (duplicidade_ && numeros_.count(numero) && numeros_[numero] != chave) {
            cStat = 539;
            motivo = MotivoDoStatus(539) + " [chNFe:" + numeros_[numero] + "]";
        } else if (!statusNotas_.empty()) {
            cStat = statusNotas_.front();
            statusNotas_.pop_front();
        }
        if (motivo.empty()) motivo = MotivoDoStatus(cStat);
        const bool autorizada = cStat == 100 || cStat == 150;
        // Denied notes are recorded as well, so their key and number count as used in later
        // checks. Only 100 and 150 raise the authorisation count.
        if (autorizada || cStat == 110 || cStat == 301 || cStat == 302) {
            chaves_.insert(chave);
            numeros_[numero] = chave;
            if (autorizada) ++autorizacoes_;
        }
        protocolos.push_back(Protocolo(chave, cStat, motivo, autorizada || cStat == 110 ? digest : "", tpAmb));
        // Keeps the latest protocol of the key, the source for status queries and for the protocol
        // number a cancellation must quote.
        if (autorizada || cStat == 110 || cStat == 301 || cStat == 302) protocolosNota_[chave] = protocolos.back();
        if (autorizada) {
            const std::string destinatario = Caminho(inf, {"dest", "CNPJ"}) + Caminho(inf, {"dest", "CPF"});
            destinatarios_[chave] = destinatario;
            // Puts the processed note in the distribution for its recipient only. A note without a
            // recipient's CNPJ or CPF isn't distributed, and the empty entry in destinatarios_
            // also keeps its events out.
            if (!destinatario.empty())
                Guardar("procNFe_v4.00.xsd",
                        "<nfeProc xmlns=\"" + kNS + "\" versao=\"4.00\">" + Copia(n) + protocolos.back() + "</nfeProc>", chave,
                        destinatario);
        }
    }
    xmlFreeDoc(d);
    // The direct answer is given only to a batch of exactly one note. With indSinc 1 and two notes
    // the client still gets a receipt.
    if (sincrono && protocolos.size() == 1) return fim(104, "Lote processado", protocolos[0]);
    const std::string recibo = std::to_string(proximoRecibo_++);
    recibos_[recibo] = {protocolos, emProcessamento_, tpAmb};
    return fim(103, "Lote recebido com sucesso",
               "<infRec><nRec>" + recibo + "</nRec><tMed>1</tMed></infRec>");
}

// Rebuilds the situation of a note from what was recorded: its protocol, followed by its events. A
// key with no recorded protocol gives 217.
std::string SefazTestServer::ConsSitXml(const SefazPedido& p) {
    std::string chave, tpAmb = "2";
    if (xmlDocPtr d = Ler(p.Mensagem)) {
        chave = Caminho(xmlDocGetRootElement(d), {"chNFe"});
        if (!Caminho(xmlDocGetRootElement(d), {"tpAmb"}).empty()) tpAmb = Caminho(xmlDocGetRootElement(d), {"tpAmb"});
        xmlFreeDoc(d);
    }
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    int cStat = 217;
    std::string motivo = "Rejeição: NF-e não consta na base de dados da SEFAZ", protocolo;
    if (!p.ErroSchema.empty()) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML: " + p.ErroSchema;
    } else if (auto it = protocolosNota_.find(chave); it != protocolosNota_.end()) {
        protocolo = it->second;
        // Moves past the seven characters of <cStat>, then reads up to the next "<":
        // "<cStat>100</cStat>" gives 100.
        const size_t a = protocolo.find("<cStat>") + 7;
        cStat = std::stoi(protocolo.substr(a, protocolo.find('<', a) - a));
        motivo = MotivoDoStatus(cStat);
        // Only the outer status turns to 101; the protocol inside keeps the status the note was
        // authorised with.
        if (cancelados_.count(chave)) {
            cStat = 101;
            motivo = "Cancelamento de NF-e homologado";
        }
        for (const std::string& ev : procEventos_[chave]) protocolo += "<procEventoNFe versao=\"1.00\">" + ev + "</procEventoNFe>";
    }
    std::string x = "<retConsSitNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                    "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                    Motivo(motivo) + "</xMotivo><cUF>35</cUF><dhRecbto>" + DataHora() + "</dhRecbto>";
    // After a schema failure the key may be missing or malformed, so it isn't echoed.
    if (cStat != 215) x += "<chNFe>" + chave + "</chNFe>";
    return x + protocolo + "</retConsSitNFe>";
}

// Polls a receipt. With emProcessamento_ at 2 when it was issued, the first two queries give 105
// and the third gives 104 with the protocols. The receipt is kept, so further queries repeat the
// 104.
std::string SefazTestServer::ConsReciXml(const SefazPedido& p) {
    std::string nRec, tpAmb = "2";
    if (xmlDocPtr d = Ler(p.Mensagem)) {
        nRec = Caminho(xmlDocGetRootElement(d), {"nRec"});
        tpAmb = Caminho(xmlDocGetRootElement(d), {"tpAmb"});
        xmlFreeDoc(d);
    }
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    int cStat = 104;
    std::string motivo = "Lote processado", protocolos;
    auto it = recibos_.find(nRec);
    if (!p.ErroSchema.empty()) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML: " + p.ErroSchema;
    } else if (it == recibos_.end()) {
        cStat = 106;
        motivo = "Lote não localizado";
    } else if (it->second.Restantes > 0) {
        // Counted down only by a valid query for a known receipt; a schema rejection doesn't
        // shorten the wait.
        --it->second.Restantes;
        cStat = 105;
        motivo = "Lote em processamento";
    } else {
        for (const std::string& prot : it->second.Protocolos) protocolos += prot;
    }
    // Done after the lookup, so it changes only what is echoed: a number of the wrong length is
    // replaced by one that fits the 15-digit field.
    if (nRec.size() != 15) nRec = "000000000000000";
    return "<retConsReciNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
           "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><nRec>" + nRec + "</nRec><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + Motivo(motivo) + "</xMotivo><cUF>35</cUF><dhRecbto>" + DataHora() + "</dhRecbto>" +
           protocolos + "</retConsReciNFe>";
}

// ---- Events ---------------------------------------------------------------------------------------

namespace {

std::string MotivoDoEvento(int cStat) {
    switch (cStat) {
        case 135: return "Evento registrado e vinculado a NF-e";
        case 136: return "Evento registrado, mas não vinculado a NF-e";
        case 155: return "Cancelamento homologado fora de prazo";
        case 215: return "Rejeição: Falha no schema XML";
        case 222: return "Rejeição: Protocolo de Autorização de Uso difere do cadastrado";
        case 494: return "Rejeição: Chave de Acesso inexistente";
        case 573: return "Rejeição: Duplicidade de Evento";
        default: return "Rejeição: Status de teste " + std::to_string(cStat);
    }
}

// The detail schema of an event: its type's, the EPEC's by the key's model.
std::string SchemaDoDetalhe(const std::string& tipo, const std::string& chave) {
    // In a 44-digit key, the state (2), year and month (4) and CNPJ (14) take the first 20 digits,
    // so the model is at positions 20 and 21; "65" is the NFC-e.
    if (tipo == "110140") return chave.size() == 44 && chave.substr(20, 2) == "65" ? "e110140NFCe_v1.00.xsd" : "e110140NFe_v1.00.xsd";
    return "e" + tipo + "_v1.00.xsd";
}

}  // namespace

// Handles the events of a batch one by one, each with its own status, while the outer 128 only
// says the batch was processed. An error in the message as a whole rejects it before any event is
// looked at or recorded.
std::string SefazTestServer::EnvEventoXml(const SefazPedido& p) {
    xmlDocPtr d = Ler(p.Mensagem);
    xmlNodePtr r = d ? xmlDocGetRootElement(d) : nullptr;
    std::string idLote = Caminho(r, {"idLote"});
    if (!SoDigitos(idLote, idLote.size()) || idLote.empty() || idLote.size() > 15) idLote = "0";
    std::string tpAmb = Caminho(r, {"evento", "infEvento", "tpAmb"});
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    std::string cOrgao = Caminho(r, {"evento", "infEvento", "cOrgao"});
    if (!SoDigitos(cOrgao, 2)) cOrgao = "35";
    auto cabeca = [&](int cStat, const std::string& motivo) {
        return "<retEnvEvento xmlns=\"" + kNS + "\" versao=\"1.00\"><idLote>" + idLote + "</idLote><tpAmb>" + tpAmb +
               "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cOrgao>" + cOrgao + "</cOrgao><cStat>" +
               std::to_string(cStat) + "</cStat><xMotivo>" + Motivo(motivo) + "</xMotivo>";
    };
    if (!p.ErroSchema.empty()) {
        if (d) xmlFreeDoc(d);
        return cabeca(215, "Rejeição: Falha no schema XML: " + p.ErroSchema) + "</retEnvEvento>";
    }
    std::string x = cabeca(128, "Lote de evento processado");
    for (xmlNodePtr ev = r->children; ev; ev = ev->next) {
        if (ev->type != XML_ELEMENT_NODE || Nome(ev) != "evento") continue;
        xmlNodePtr inf = Filho(ev, "infEvento");
        const std::string chave = Caminho(inf, {"chNFe"}), tipo = Caminho(inf, {"tpEvento"}),
                          seq = Caminho(inf, {"nSeqEvento"}), orgao = Caminho(inf, {"cOrgao"});
        // The content of detEvento depends on the event type, so it is cut out and validated
        // against the schema of that type, in addition to the check of the whole message.
        const std::string erro = ValidarSchema(Copia(Filho(inf, "detEvento")), SchemaDoDetalhe(tipo, chave));
        // One entry for each event, empty when the detail is valid, so the list runs parallel to
        // the events processed.
        errosDetalhe_.push_back(erro);
        int cStat = 135;
        // A detail error comes first and doesn't use up a scripted status. A scripted status in
        // turn skips the duplicate and cancellation checks, which lets a test force 135 for a note
        // unknown here.
        if (!erro.empty()) {
            cStat = 215;
        } else if (!statusEventos_.empty()) {
            cStat = statusEventos_.front();
            statusEventos_.pop_front();
        } else if (duplicidade_ && eventos_.count(chave + tipo + seq)) {
            cStat = 573;
        } else if (tipo == "110111") {
            auto nota = protocolosNota_.find(chave);
            // A cancellation needs a note recorded here and must quote the protocol number it was
            // given.
            if (nota == protocolosNota_.end()) {
                cStat = 494;
            } else {
                const std::string& prot = nota->second;
                const size_t a = prot.find("<nProt>");
                // Takes the text between <nProt> and the next "<". For "<nProt>135</nProt>" the
                // tag is at 0 and the next "<" at 10, so 10 - 0 - 7 = 3 characters are read from
                // position 7. A protocol without a number gives "".
                const std::string nProt = a == std::string::npos ? "" : prot.substr(a + 7, prot.find('<', a + 7) - a - 7);
                if (nProt != Caminho(inf, {"detEvento", "nProt"})) cStat = 222;
            }
        }
        const bool registrado = cStat == 135 || cStat == 136 || cStat == 155;
        std::string ret = "<retEvento versao=\"1.00\"><infEvento><tpAmb>" + tpAmb +
                          "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cOrgao>" + (SoDigitos(orgao, 2) ? orgao : cOrgao) +
                          "</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                          Motivo(cStat == 215 ? "Rejeição: Falha no schema XML: " + erro : MotivoDoEvento(cStat)) +
                          "</xMotivo>";
        // A status can be scripted for any event, so the optional fields are echoed only when they
        // have the proper form.
        if (SoDigitos(chave, 44)) ret += "<chNFe>" + chave + "</chNFe>";
        if (SoDigitos(tipo, 6)) ret += "<tpEvento>" + tipo + "</tpEvento>";
        if (SoDigitos(seq, seq.size()) && !seq.empty() && seq.size() <= 2)
            ret += "<xEvento>Evento</xEvento><nSeqEvento>" + seq + "</nSeqEvento>";
        ret += "<dhRegEvento>" + DataHora() + "</dhRegEvento>";
        if (registrado) ret += "<nProt>" + std::to_string(proximoProtocolo_++) + "</nProt>";
        ret += "</infEvento></retEvento>";
        x += ret;
        if (registrado) {
            eventos_.insert(chave + tipo + seq);
            // The pair of event and answer is stored once and wrapped twice: in the reply to a
            // status query and in the document distributed below.
            procEventos_[chave].push_back(Copia(ev) + ret);
            // The note's recipient also receives its events. The lookup fails for notes never
            // authorised here, and their events are only kept.
            if (auto dest = destinatarios_.find(chave); dest != destinatarios_.end() && !dest->second.empty())
                Guardar("procEventoNFe_v1.00.xsd",
                        "<procEventoNFe xmlns=\"" + kNS + "\" versao=\"1.00\">" + procEventos_[chave].back() +
                            "</procEventoNFe>",
                        chave, dest->second);
            if (tipo == "110111" || tipo == "110112") cancelados_.insert(chave);
        }
    }
    xmlFreeDoc(d);
    return x + "</retEnvEvento>";
}

// ---- Number voiding -----------------------------------------------------------------------------

bool SefazTestServer::Inutilizado(const std::string& faixa, long long numero) const {
    auto it = inutilizadas_.find(faixa);
    if (it == inutilizadas_.end()) return false;
    for (const auto& [ini, fin] : it->second)
        if (numero >= ini && numero <= fin) return true;
    return false;
}

// Voids a range of numbers for one company, model and series. It works in both directions with the
// notes: a range holding a used number is refused here, and a note with a voided number is refused
// in EnviNFeXml.
std::string SefazTestServer::InutXml(const SefazPedido& p) {
    xmlDocPtr d = Ler(p.Mensagem);
    xmlNodePtr inf = d ? Filho(xmlDocGetRootElement(d), "infInut") : nullptr;
    // Reads from the parsed document at each call, so d can be freed only after the last field has
    // been written.
    auto campo = [&](const char* n) { return Caminho(inf, {n}); };
    std::string tpAmb = campo("tpAmb");
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    const std::string cUF = SoDigitos(campo("cUF"), 2) ? campo("cUF") : "35";
    const long long ini = Numero(campo("nNFIni")), fin = Numero(campo("nNFFin"));
    const std::string faixa = Faixa(campo("CNPJ"), campo("mod"), campo("serie"));
    int cStat = 102;
    std::string motivo = "Inutilização de número homologado";
    if (!p.ErroSchema.empty()) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML: " + p.ErroSchema;
    } else if (ini > fin) {
        cStat = 221;
        motivo = "Rejeição: Faixa de inutilização inválida";
    } else {
        auto& ja = inutilizadas_[faixa];
        for (const auto& [a, b] : ja) {
            if (a == ini && b == fin) {
                cStat = 563;
                motivo = "Rejeição: Já existe pedido de Inutilização com a mesma faixa de inutilização";
                break;
            }
            // Two ranges overlap when each starts no later than the other ends. A request for 5 to
            // 10 against a stored 8 to 12 gives 5 <= 12 and 8 <= 10, hence 256.
            if (ini <= b && a <= fin) {
                cStat = 256;
                motivo = "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ";
            }
        }
        if (cStat == 102) {
            // numeros_ holds "CNPJ-mod-serie-nNF" as the note wrote them.
            for (const auto& [numero, chave] : numeros_) {
                std::vector<std::string> partes(1);
                for (char c : numero) {
                    if (c == '-')
                        partes.emplace_back();
                    else
                        partes.back() += c;
                }
                // Rebuilding the key through Faixa drops leading zeros from the series, so a note
                // written with series "001" is found by a request for series "1".
                if (partes.size() != 4 || Faixa(partes[0], partes[1], partes[2]) != faixa) continue;
                const long long n = Numero(partes[3]);
                if (n >= ini && n <= fin) {
                    cStat = 241;
                    motivo = "Rejeição: Um número da faixa já foi utilizado";
                    break;
                }
            }
        }
        // Only an accepted request stores its range, so stored ranges of one series never overlap.
        if (cStat == 102) ja.emplace_back(ini, fin);
    }
    std::string x = "<retInutNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><infInut><tpAmb>" + tpAmb +
                    "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                    Motivo(motivo) + "</xMotivo><cUF>" + cUF + "</cUF>";
    // Schema failures leave these fields unverified, so they are echoed only for messages that
    // passed.
    if (cStat != 215)
        x += "<ano>" + campo("ano") + "</ano><CNPJ>" + campo("CNPJ") + "</CNPJ><mod>" + campo("mod") + "</mod><serie>" +
             campo("serie") + "</serie><nNFIni>" + campo("nNFIni") + "</nNFIni><nNFFin>" + campo("nNFFin") + "</nNFFin>";
    x += "<dhRecbto>" + DataHora() + "</dhRecbto>";
    if (cStat == 102) x += "<nProt>" + std::to_string(proximoProtocolo_++) + "</nProt>";
    if (d) xmlFreeDoc(d);
    return x + "</infInut></retInutNFe>";
}

// ---- Distribution -------------------------------------------------------------------------------

std::string SefazTestServer::DistXml(const SefazPedido& p) {
    xmlDocPtr d = Ler(p.Mensagem);
    xmlNodePtr r = d ? xmlDocGetRootElement(d) : nullptr;
    std::string tpAmb = Caminho(r, {"tpAmb"});
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    const std::string ult = Caminho(r, {"distNSU", "ultNSU"}), nsu = Caminho(r, {"consNSU", "NSU"}),
                      chave = Caminho(r, {"consChNFe", "chNFe"}),
                      interessado = Caminho(r, {"CNPJ"}) + Caminho(r, {"CPF"});
    if (d) xmlFreeDoc(d);
    const long long maximo = static_cast<long long>(documentos_.size());
    // Limited to the highest NSU, so a client that asks from beyond the end gets the real maximum
    // back.
    long long ultimo = ult.empty() ? 0 : std::min(Numero(ult), maximo);
    // Holds pointers into documentos_, which stay valid because mutex_ is held and nothing is
    // added while the answer is built.
    std::vector<const Documento*> lote;
    if (p.ErroSchema.empty()) {
        for (const Documento& doc : documentos_) {
            // At most 50 documents go in one answer; the client asks again from the returned
            // ultNSU to get the next ones.
            if (lote.size() >= 50) break;
            if (!doc.Interessado.empty() && doc.Interessado != interessado) continue;
            // A last NSU takes precedence over a single NSU, and that over the key. With ultNSU 3
            // and five visible documents, 4 and 5 are chosen and the returned ultNSU becomes 5.
            if (!ult.empty() ? doc.NSU > Numero(ult) : !nsu.empty() ? doc.NSU == Numero(nsu) : doc.Chave == chave)
                lote.push_back(&doc);
        }
    }
    if (!ult.empty() && !lote.empty()) ultimo = lote.back()->NSU;
    auto nsu15 = [](long long n) {
        // Pads to 15 digits, so 7 becomes "000000000000007". An unreadable ultNSU arrives as -1
        // and is written as zero.
        std::string s = std::to_string(n < 0 ? 0 : n);
        return std::string(15 - std::min<size_t>(15, s.size()), '0') + s;
    };
    int cStat = lote.empty() ? 137 : 138;
    std::string motivo = lote.empty() ? "Nenhum documento localizado" : "Documento(s) localizado(s)";
    if (!p.ErroSchema.empty()) {
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML: " + p.ErroSchema;
    }
    std::string x = "<retDistDFeInt xmlns=\"" + kNS + "\" versao=\"1.01\"><tpAmb>" + tpAmb +
                    "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                    Motivo(motivo) + "</xMotivo><dhResp>" + DataHora() + "</dhResp><ultNSU>" + nsu15(ultimo) +
                    "</ultNSU><maxNSU>" + nsu15(maximo) + "</maxNSU>";
    if (!lote.empty()) {
        x += "<loteDistDFeInt>";
        for (const Documento* doc : lote) {
            std::string gz;
            Gzip(doc->Xml, gz);
            // Compression comes first and Base64 second, so the client must decode and then unzip.
            x += "<docZip NSU=\"" + nsu15(doc->NSU) + "\" schema=\"" + doc->Schema + "\">" + ParaBase64(gz) + "</docZip>";
        }
        x += "</loteDistDFeInt>";
    }
    return x + "</retDistDFeInt>";
}

// ---- Taxpayer lookup ----------------------------------------------------------------------------

std::string SefazTestServer::ConsCadXml(const SefazPedido& p) {
    xmlDocPtr d = Ler(p.Mensagem);
    xmlNodePtr inf = d ? Filho(xmlDocGetRootElement(d), "infCons") : nullptr;
    std::string uf = Caminho(inf, {"UF"});
    const std::string cnpj = Caminho(inf, {"CNPJ"}), cpf = Caminho(inf, {"CPF"}), ie = Caminho(inf, {"IE"});
    if (d) xmlFreeDoc(d);
    // Falls back to a known state, so that the cUF looked up below is never 0.
    if (!CodigoUF(uf)) uf = "SP";
    const bool invalido = !p.ErroSchema.empty();
    // Echoes only the field queried by, with CNPJ ahead of CPF and CPF ahead of IE.
    std::string consultado = !cnpj.empty() ? "<CNPJ>" + cnpj + "</CNPJ>" : !cpf.empty() ? "<CPF>" + cpf + "</CPF>"
                                                                                          : "<IE>" + ie + "</IE>";
    if (invalido) consultado = "<CNPJ>00000000000000</CNPJ>";
    std::string x = "<retConsCad xmlns=\"" + kNS + "\" versao=\"2.00\"><infCons><verAplic>SEFAZ-TESTE</verAplic><cStat>" +
                    std::string(invalido ? "215" : "111") + "</cStat><xMotivo>" +
                    Motivo(invalido ? "Rejeição: Falha no schema XML: " + p.ErroSchema : "Consulta cadastro com uma ocorrência") +
                    "</xMotivo><UF>" + uf + "</UF>" + consultado + "<dhCons>" + DataHora() + "</dhCons><cUF>" +
                    std::to_string(CodigoUF(uf)) + "</cUF>";
    if (!invalido)
        x += "<infCad><IE>" + (ie.empty() ? std::string("111111111119") : ie) + "</IE>" +
             (!cpf.empty() ? "<CPF>" + cpf + "</CPF>" : "<CNPJ>" + (cnpj.empty() ? std::string("11222333000181") : cnpj) + "</CNPJ>") +
             "<UF>" + uf +
             "</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>CONTRIBUINTE TESTE LTDA"
             "</xNome></infCad>";
    return x + "</infCons></retConsCad>";
}

// ---- CSC administration -------------------------------------------------------------------------

std::string SefazTestServer::AdmCscXml(const SefazPedido& p) {
    xmlDocPtr d = Ler(p.Mensagem);
    xmlNodePtr r = d ? xmlDocGetRootElement(d) : nullptr;
    std::string tpAmb = Caminho(r, {"tpAmb"});
    const std::string indOp = Caminho(r, {"indOp"}), raiz = Caminho(r, {"raizCNPJ"}),
                      idCsc = Caminho(r, {"dadosCsc", "idCsc"}), codigo = Caminho(r, {"dadosCsc", "codigoCsc"});
    const bool raizOk = r && Nome(r) == "admCscNFCe" && Atributo(r, "versao") == "1.00";
    if (d) xmlFreeDoc(d);
    int cStat = 0;
    std::string motivo;
    // Checked by hand, as the package has no schema for the message.
    if (!raizOk || (tpAmb != "1" && tpAmb != "2") || !SoDigitos(raiz, 8) || (indOp != "1" && indOp != "2" && indOp != "3") ||
        (indOp == "3" ? !SoDigitos(idCsc, 6) || codigo.empty() : !idCsc.empty())) {
        // Revoking needs a six-digit identifier and the code itself; listing and creating must
        // come without an identifier.
        cStat = 215;
        motivo = "Rejeição: Falha no schema XML";
    }
    if (tpAmb != "1" && tpAmb != "2") tpAmb = "2";
    auto& codigos = cscs_[raiz];
    auto novo = [&] {
        static const char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::string c;
        // The code is derived from the counter alone, so a test run in the same order gets the
        // same codes. Unsigned arithmetic wraps by definition, and the high bits are used because
        // the low ones of such a generator repeat quickly.
        unsigned v = 2654435761u * unsigned(proximoCsc_);
        for (int i = 0; i < 36; ++i, v = v * 1103515245u + 12345u) c += kAlfabeto[(v >> 16) % 36];
        // The counter is shared by all companies and only grows, so an identifier isn't given out
        // again after a revocation.
        codigos[proximoCsc_++] = c;
    };
    // A company without codes receives one on any valid request. A first request to create
    // therefore ends with two codes, this one and the one it asked for.
    if (cStat == 0 && codigos.empty()) novo();
    if (cStat == 0 && indOp == "1") {
        cStat = 150;
        motivo = "Consulta CSC realizada com sucesso";
    } else if (cStat == 0 && indOp == "2") {
        novo();
        cStat = 151;
        motivo = "Novo CSC gerado com sucesso";
    } else if (cStat == 0) {
        auto it = codigos.find(int(Numero(idCsc)));
        // Identifier and code must both match, so a wrong code revokes nothing.
        if (it == codigos.end() || it->second != codigo) {
            cStat = 464;
            motivo = "Rejeição: CSC informado não confere";
        } else {
            codigos.erase(it);
            cStat = 152;
            motivo = "Revogação de CSC realizada com sucesso";
        }
    }
    std::string x = "<retAdmCscNFCe xmlns=\"" + kNS + "\" versao=\"1.00\"><tpAmb>" + tpAmb + "</tpAmb><indOp>" +
                    (indOp.empty() ? "1" : indOp) + "</indOp><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                    Motivo(motivo) + "</xMotivo>";
    // Successful answers list the codes as they stand after the operation, so a revoked one is
    // already gone and a new one is included.
    if (cStat >= 150 && cStat <= 153)
        for (const auto& [id, c] : codigos) {
            std::string n = std::to_string(id);
            // The identifier is padded to six digits, 7 becoming "000007", the form a revocation
            // must send back.
            x += "<dadosCsc><idCsc>" + std::string(6 - std::min<size_t>(6, n.size()), '0') + n + "</idCsc><codigoCsc>" + c +
                 "</codigoCsc></dadosCsc>";
        }
    return x + "</retAdmCscNFCe>";
}

}  // namespace vantre::test
