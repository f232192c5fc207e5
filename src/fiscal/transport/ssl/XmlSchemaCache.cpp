/*
 * Validates XML documents against schema files with libxml2 and rewrites the library's complaint
 * as a Portuguese sentence. ValidarComSchema gets the compiled schema from ObterSchemaXml, which
 * keeps one per path behind a mutex, and ColetaErro records the first error of the run in an
 * ErroColetado. Detalhe packs that record as " --> code - message [nItem: n]", and
 * ErroSchemaLegivel takes the same form apart again, so the marks must change in both together.
 */
#include "fiscal/transport/ssl/XmlSchemaCache.h"

#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "base/Text.h"

namespace vantre {

namespace {

// Modification time and size identify the file's state when it was parsed; if either differs, the
// schema is compiled again.
struct Entrada {
    int64_t mtimeNs = 0;
    int64_t tamanho = 0;
    std::shared_ptr<TSchemaXml> schema;
};

std::mutex& TravaCache() {
    // A static inside the function is built on first use, even when several threads arrive at
    // once, and does not depend on the order in which other globals start.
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
    std::string item;  // nItem of the document's line the failing element is in
};

// The nItem of the nearest "det" element around the node, "" outside the lines.
std::string ItemDoNo(const xmlNode* no) {
    // Starts at the node itself and climbs through its parents, so an error deep inside a line
    // still finds that line's number.
    for (; no; no = no->parent) {
        if (no->type != XML_ELEMENT_NODE || !no->name || std::strcmp(reinterpret_cast<const char*>(no->name), "det") != 0)
            continue;
        xmlChar* v = xmlGetProp(no, BAD_CAST "nItem");
        std::string item = v ? reinterpret_cast<const char*>(v) : "";
        // xmlGetProp returns an allocated copy, so it is freed once its text is in the string.
        if (v) xmlFree(v);
        return item;
    }
    return "";
}

void ColetaErro(void* ud, xmlErrorPtr e) {
    auto* c = static_cast<ErroColetado*>(ud);
    // The first failure: a value's facet comes before the type it breaks, and the document's first
    // fault before what it leads to.
    if (!e || e->level < XML_ERR_ERROR || c->tem) return;
    c->tem = true;
    c->code = e->code;
    c->message = e->message ? TrimRight(e->message) : "";
    // The node is a void pointer, read as an element of the document only for errors of the
    // validation domain. Errors from compiling a schema get no item.
    c->item = e->domain == XML_FROM_SCHEMASV ? ItemDoNo(static_cast<const xmlNode*>(e->node)) : "";
}

// With an empty texto, code 1871, message M and item 2 the result is " --> 1871 - M [nItem: 2]".
// Parts that are empty are left out together with their marks.
std::string Detalhe(const std::string& texto, const ErroColetado& e) {
    if (!e.tem) return texto;
    return texto + " --> " + std::to_string(e.code) + (e.message.empty() ? "" : " - " + e.message) +
           (e.item.empty() ? "" : " [nItem: " + e.item + "]");
}

// The text between the quotes that open at `de` ("" without them); `de` moves past the closing one.
std::string EntreAspas(const std::string& s, size_t& de) {
    // If a quote is missing, `de` stays where it was. A start of npos is allowed too and gives "".
    const size_t a = s.find('\'', de);
    if (a == std::string::npos) return "";
    const size_t b = s.find('\'', a + 1);
    if (b == std::string::npos) return "";
    de = b + 1;
    return s.substr(a + 1, b - a - 1);
}

// A name without its namespace: "{http://...}vDesc" is vDesc.
std::string SemNamespace(const std::string& nome) {
    const size_t fecha = nome.rfind('}');
    return fecha == std::string::npos ? nome : nome.substr(fecha + 1);
}

// The names of "Expected is ( a, b )." without their namespaces, joined by ", ".
std::string Esperados(const std::string& s) {
    const size_t a = s.find("Expected is");
    if (a == std::string::npos) return "";
    // The parenthesis is searched for after the words, so "Expected is one of ( a, b )" is read as
    // well.
    const size_t abre = s.find('(', a), fecha = s.find(')', a);
    if (abre == std::string::npos || fecha == std::string::npos || fecha < abre) return "";
    std::string r;
    std::string lista = s.substr(abre + 1, fecha - abre - 1);
    size_t i = 0;
    // The last name has no comma after it, so j becomes the size and i ends one past it, which
    // stops the loop. An empty list takes one pass and adds nothing.
    while (i <= lista.size()) {
        size_t j = lista.find(',', i);
        if (j == std::string::npos) j = lista.size();
        const std::string nome = SemNamespace(Trim(lista.substr(i, j - i)));
        if (!nome.empty()) r += (r.empty() ? "" : ", ") + nome;
        i = j + 1;
    }
    return r;
}

// An empty handler is needed because a null one would bring back libxml2's default, which prints
// to stderr.
void Silencio(void*, const char*, ...) {}

}  // namespace

void SilenciarLibXml2() {
    // libxml2 keeps the generic error handler per thread, so each thread has to set it once.
    thread_local bool feito = false;
    if (feito) return;
    xmlSetGenericErrorFunc(nullptr, Silencio);
    feito = true;
}

TSchemaXml::~TSchemaXml() {
    if (Schema) xmlSchemaFree(Schema);
}

// Same form as Detalhe but without an item. A null error or code 0 means nothing was reported, and
// texto goes back alone.
std::string MensagemErroLibXml2(const std::string& texto, const xmlError* erro) {
    if (!erro || erro->code == 0) return texto;
    return texto + " --> " + std::to_string(erro->code) + (erro->message ? " - " + TrimRight(erro->message) : "");
}

std::shared_ptr<TSchemaXml> ObterSchemaXml(const std::string& arquivo, std::string& erro) {
    struct stat st {};
    // Checked before the cache, so a file that was removed gives an error even when its schema is
    // still held.
    if (::stat(arquivo.c_str(), &st) != 0) {
        erro = "Error: não foi possivel criar um contexto de validação para o Schema";
        return nullptr;
    }
    const int64_t mtime = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    SilenciarLibXml2();
    // Held during the parse as well: a second thread asking for the same file waits and then finds
    // it in the cache instead of compiling it again.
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
    // The context keeps a pointer to the local `e`, so it is freed before this function returns.
    xmlSchemaSetParserStructuredErrors(pctxt, ColetaErro, &e);
    xmlSchemaPtr schema = xmlSchemaParse(pctxt);
    xmlSchemaFreeParserCtxt(pctxt);
    if (!schema) {
        erro = Detalhe("Erro: Schema inválido", e);
        return nullptr;
    }
    auto holder = std::make_shared<TSchemaXml>();
    holder->Schema = schema;
    // Only a successful parse is stored, so a broken schema is tried again on the next call. A
    // replaced schema is freed once its last user lets go of it.
    Cache()[arquivo] = Entrada{mtime, int64_t(st.st_size), holder};
    return holder;
}

bool ValidarComSchema(xmlDocPtr doc, const std::string& arquivo, std::string& msgErro) {
    // This shared_ptr keeps the schema alive through the validation even if another thread
    // replaces the cache entry meanwhile. msgErro is already filled when it comes back null.
    auto schema = ObterSchemaXml(arquivo, msgErro);
    if (!schema) return false;
    ErroColetado e;
    xmlSchemaValidCtxtPtr vctxt = xmlSchemaNewValidCtxt(schema->Schema);
    if (!vctxt) {
        msgErro = Detalhe("Erro: Não foi possivel criar um contexto para o Schema", e);
        return false;
    }
    xmlSchemaSetValidStructuredErrors(vctxt, ColetaErro, &e);
    // 0 means valid, a positive value is an error code and a negative one an internal failure. The
    // last may come without a collected error, hence the fallback text below.
    const int rc = xmlSchemaValidateDoc(vctxt, doc);
    xmlSchemaFreeValidCtxt(vctxt);
    if (rc == 0) return true;
    msgErro = e.tem ? Detalhe("", e) : "Erro indefinido, ao validar o Documento com o Schema";
    return false;
}

std::string ErroSchemaLegivel(const std::string& detalhe) {
    std::string texto = detalhe;
    const size_t seta = texto.find(" --> ");
    // A text without the arrow did not come from Detalhe with an error, so it is returned as it
    // is, only trimmed.
    if (seta == std::string::npos) return Trim(texto);
    texto = texto.substr(seta + 5);
    // Drops the code: "1871 - Element ..." leaves "Element ...". With a code alone nothing is left
    // to translate.
    const size_t traco = texto.find(" - ");
    texto = traco == std::string::npos ? "" : texto.substr(traco + 3);
    std::string item;
    const size_t marca = texto.rfind(" [nItem: ");
    if (marca != std::string::npos && texto.back() == ']') {
        // 9 is the length of " [nItem: " and 10 adds the closing bracket, so " [nItem: 12]" gives
        // "12". The mark is then erased so that it does not end up in the reason.
        item = texto.substr(marca + 9, texto.size() - marca - 10);
        texto.erase(marca);
    }

    // "Element '{ns}vDesc'[, attribute 'x']: the reason".
    std::string campo, razao = texto;
    if (texto.rfind("Element '", 0) == 0) {
        size_t de = 0;
        campo = SemNamespace(EntreAspas(texto, de));
        // 13 is the length of the compared text. EntreAspas left `de` just past the element's
        // closing quote, so "Element '{ns}det', attribute 'nItem'" becomes "det (atributo nItem)".
        if (texto.compare(de, 13, ", attribute '") == 0) {
            const std::string atributo = EntreAspas(texto, de);
            campo += " (atributo " + atributo + ")";
        }
        const size_t dois = texto.find(": ", de);
        razao = dois == std::string::npos ? "" : Trim(texto.substr(dois + 2));
    }
    std::string motivo;
    size_t de = 0;
    const std::string esperados = Esperados(razao);
    // The order of these tests matters: the facets with a text of their own come before the
    // general "[facet '" test, which would match them all.
    if (razao.find("[facet 'pattern']") != std::string::npos) {
        // Moving `de` to "The value" first skips the quotes around the facet's name; from 0 the
        // result would be "pattern" instead of the refused value.
        motivo = "o valor '" + EntreAspas(razao, de = razao.find("The value")) + "' não tem o formato aceito.";
    } else if (razao.find("[facet 'enumeration']") != std::string::npos) {
        motivo = "o valor '" + EntreAspas(razao, de = razao.find("The value")) + "' não é um dos valores aceitos.";
    } else if (razao.find("[facet 'minLength']") != std::string::npos ||
               razao.find("[facet 'length']") != std::string::npos) {
        motivo = "o valor é mais curto que o exigido.";
    } else if (razao.find("[facet 'maxLength']") != std::string::npos) {
        motivo = "o valor é mais longo que o permitido.";
    } else if (razao.find("[facet '") != std::string::npos) {
        motivo = "o valor '" + EntreAspas(razao, de = razao.find("The value")) + "' está fora dos limites aceitos.";
    } else if (razao.find("is not a valid value of") != std::string::npos) {
        // Here the refused value is the first quoted text of the reason, so the search starts at
        // 0.
        motivo = "o valor '" + EntreAspas(razao, de) + "' não é válido para o campo.";
    } else if (razao.find("This element is not expected") != std::string::npos) {
        motivo = "o campo não é esperado nesta posição" + (esperados.empty() ? "." : " (esperado: " + esperados + ").");
    } else if (razao.find("Missing child element") != std::string::npos) {
        motivo = "falta" + (esperados.empty() ? " um campo obrigatório." : " o campo " + esperados + ".");
    } else if (razao.find("is required but missing") != std::string::npos) {
        motivo = "falta o atributo '" + EntreAspas(razao, de) + "'.";
    } else if (razao.find("No matching global declaration") != std::string::npos) {
        motivo = "o documento não é do tipo esperado.";
    } else {
        // An unrecognised reason is kept in the library's own words, so the detail is not lost.
        motivo = "o conteúdo não segue o leiaute oficial (" + razao + ").";
    }
    // Without a field name the sentence speaks of the whole document, and the item number is not
    // shown.
    if (campo.empty()) return "Documento recusado pelo leiaute oficial: " + motivo;
    return "Campo " + campo + (item.empty() ? "" : " do item " + item) + ": " + motivo;
}

}  // namespace vantre
