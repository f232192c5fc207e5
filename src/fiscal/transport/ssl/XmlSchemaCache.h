#pragma once
// Parsed XML schemas kept for the life of the process, keyed by path and modification time (a
// changed file is parsed again). A parsed schema is shared by every validation; each validation
// makes its own context.

#include <memory>
#include <string>

#include <libxml/xmlschemas.h>

namespace vantre {

struct TSchemaXml {
    xmlSchemaPtr Schema = nullptr;
    ~TSchemaXml();
};

// The parsed schema of the file; on failure none, with `erro` saying why (the texts of the
// schema validation).
std::shared_ptr<TSchemaXml> ObterSchemaXml(const std::string& arquivo, std::string& erro);

// Keeps libxml2 from printing its errors on this thread (they reach the callers as texts).
void SilenciarLibXml2();

// Validates the document against the schema file (parsed once per process): true when valid;
// otherwise false with the reason in msgErro (the detail of MensagemErroLibXml2, ending in
// " [nItem: N]" when the failing element is inside the document's line N).
bool ValidarComSchema(xmlDocPtr doc, const std::string& arquivo, std::string& msgErro);

// The error detail: the text, then " --> ", the error's code and " - " with its message.
std::string MensagemErroLibXml2(const std::string& texto, const xmlError* erro);

// A schema failure's detail (as ValidarComSchema gives it) told in Portuguese: the field, its line
// and what is wrong with it ("Campo vDesc do item 1: o valor '-0.01' não é válido para o campo.").
std::string ErroSchemaLegivel(const std::string& detalhe);

}  // namespace vantre
