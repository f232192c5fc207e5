#include "fiscal/transport/ssl/XmlSchemaCache.h"

#include <map>
#include <mutex>
#include <sys/stat.h>

#include "base/Text.h"

namespace vantre {

namespace {

struct Entrada {
    int64_t mtimeNs = 0;
    int64_t tamanho = 0;
    std::shared_ptr<TSchemaXml> schema;
};

std::mutex& TravaCache() {
    static std::mutex m;
    return m;
}

std::map<std::string, Entrada>& Cache() {
    static std::map<std::string, Entrada> c;
    return c;
}

struct ErroColetado {
    bool tem = false;
    int code = 0;
    std::string message;
};

void ColetaErro(void* ud, xmlErrorPtr e) {
    auto* c = static_cast<ErroColetado*>(ud);
    if (!e || e->level < XML_ERR_ERROR) return;
    c->tem = true;
    c->code = e->code;
    c->message = e->message ? TrimRight(e->message) : "";
}

std::string Detalhe(const std::string& texto, const ErroColetado& e) {
    if (!e.tem) return texto;
    return texto + " --> " + std::to_string(e.code) + (e.message.empty() ? "" : " - " + e.message);
}

void Silencio(void*, const char*, ...) {}

}  // namespace

void SilenciarLibXml2() {
    thread_local bool feito = false;
    if (feito) return;
    xmlSetGenericErrorFunc(nullptr, Silencio);
    feito = true;
}

TSchemaXml::~TSchemaXml() {
    if (Schema) xmlSchemaFree(Schema);
}

std::string MensagemErroLibXml2(const std::string& texto, const xmlError* erro) {
    if (!erro || erro->code == 0) return texto;
    return texto + " --> " + std::to_string(erro->code) + (erro->message ? " - " + TrimRight(erro->message) : "");
}

std::shared_ptr<TSchemaXml> ObterSchemaXml(const std::string& arquivo, std::string& erro) {
    struct stat st {};
    if (::stat(arquivo.c_str(), &st) != 0) {
        erro = "Error: não foi possivel criar um contexto de validação para o Schema";
        return nullptr;
    }
    const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    SilenciarLibXml2();
    std::lock_guard<std::mutex> trava(TravaCache());
    auto it = Cache().find(arquivo);
    if (it != Cache().end() && it->second.mtimeNs == mtime && it->second.tamanho == int64_t(st.st_size))
        return it->second.schema;

    ErroColetado e;
    xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewParserCtxt(arquivo.c_str());
    if (!pctxt) {
        erro = Detalhe("Error: não foi possivel criar um contexto de validação para o Schema", e);
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(pctxt, ColetaErro, &e);
    xmlSchemaPtr schema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (!schema) {
        erro = Detalhe("Erro: Schema inválido", e);
        return nullptr;
    }
    auto holder = std::make_shared<TSchemaXml>();
    holder->Schema = schema;
    Cache()[arquivo] = Entrada{mtime, int64_t(st.st_size), holder};
    return holder;
}

bool ValidarComSchema(xmlDocPtr doc, const std::string& arquivo, std::string& msgErro) {
    auto schema = ObterSchemaXml(arquivo, msgErro);
    if (!schema) return false;
    ErroColetado e;
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema->Schema);
    if (!vctxt) {
        msgErro = Detalhe("Erro: Não foi possivel criar um contexto para o Schema", e);
        return false;
    }
    xmlSchemaSetValidStructuredErrors(vctxt, ColetaErro, &e);
    const int rc = xmlSchemaValidateDoc(vctxt, doc);
    xmlSchemaFreeValidCtxt(vctxt);
    if (rc == 0) return true;
    msgErro = e.tem ? Detalhe("", e) : "Erro indefinido, ao validar o Documento com o Schema";
    return false;
}

}  // namespace vantre
