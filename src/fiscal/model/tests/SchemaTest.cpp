// The writer's output and the schema names against the official NF-e schemas.
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <filesystem>

#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/model/pcnGerador.h"

using namespace vantre;

namespace {

const std::string kSchemas = VANTRE_NFE_SCHEMAS;

void Silencio(void*, const char*, ...) {}
void SilencioEstruturado(void*, xmlErrorPtr) {}

// True when `xml` is valid against the schema file; the schema's own includes are read from its
// folder, nothing from the network.
bool ValidoNoSchema(const std::string& xml, const std::string& arquivo) {
    xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt((kSchemas + "/" + arquivo).c_str());
    xmlSchemaPtr schema = xmlSchemaParse(pc);
    xmlSchemaFreeParserCtxt(pc);
    if (!schema) return false;
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "mensagem.xml", "UTF-8", XML_PARSE_NONET);
    bool valido = false;
    if (doc) {
        xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(schema);
        valido = xmlSchemaValidateDoc(vc, doc) == 0;
        xmlSchemaFreeValidCtxt(vc);
        xmlFreeDoc(doc);
    }
    xmlSchemaFree(schema);
    return valido;
}

std::string StatusServico(const Variant& cUF, const std::string& servico) {
    TGerador g;
    g.wGrupo("consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"");
    g.wCampo(tcStr, "FP03", "tpAmb", 1, 1, 1, TipoAmbienteToStr(taHomologacao));
    g.wCampo(tcInt, "FP04", "cUF", 2, 2, 1, cUF);
    g.wCampo(tcStr, "FP05", "xServ", 6, 6, 1, servico);
    g.wGrupo("/consStatServ");
    return g.ArquivoFormatoXML;
}

}  // namespace

TEST(Schemas, WrittenMessageIsValid) {
    xmlSetGenericErrorFunc(nullptr, Silencio);
    xmlSetStructuredErrorFunc(nullptr, SilencioEstruturado);
    EXPECT_TRUE(ValidoNoSchema(StatusServico(35, "STATUS"), "consStatServ_v4.00.xsd"));
    EXPECT_FALSE(ValidoNoSchema(StatusServico(99, "STATUS"), "consStatServ_v4.00.xsd"));
    EXPECT_FALSE(ValidoNoSchema(StatusServico(35, "ESTADO"), "consStatServ_v4.00.xsd"));
}

TEST(Schemas, EveryNamedSchemaFileExists) {
    for (int i = 0; i <= schCancConcFinanceira; ++i) {
        const std::string evento = SchemaEventoToStr(TSchemaNFe(i));
        if (evento.empty()) continue;
        const std::string nome = evento + (TSchemaNFe(i) == schEnvEPEC ? ModeloDFToPrefixo(moNFe) : "") + "_v1.00.xsd";
        EXPECT_TRUE(std::filesystem::exists(kSchemas + "/" + nome)) << nome;
    }
    // (schInutNFe and schNfe give "InutNFe" and "Nfe", whose files are named "inutNFe" and "nfe": the
    // schema folder is looked up ignoring case.)
    for (TLayOut l : {LayNfeRetAutorizacao, LayNfeConsulta, LayNfeStatusServico, LayNfeRetRecepcao})
        EXPECT_TRUE(std::filesystem::exists(kSchemas + "/" + SchemaNFeToStr(LayOutToSchema(l)) + "_v4.00.xsd"))
            << SchemaNFeToStr(LayOutToSchema(l));
    // The distribution answer names its documents by their schema files.
    for (const char* arquivo : {"resNFe_v1.01.xsd", "resEvento_v1.01.xsd", "procNFe_v4.00.xsd", "procEventoNFe_v1.00.xsd"}) {
        EXPECT_TRUE(std::filesystem::exists(kSchemas + "/" + arquivo)) << arquivo;
        EXPECT_NO_THROW(StrToSchemaDFe(arquivo)) << arquivo;
    }
}
