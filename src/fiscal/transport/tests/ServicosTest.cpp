// The endpoint table: the built-in one against the authorities' published data (every state,
// model, environment and service, the NFC-e print addresses, the national contingencies), the
// lookup rules on a hand-made table, the replacement file, and the schema lookup.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "base/Text.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/ServicosNFe.h"
#include "fiscal/transport/component/TabelaServicos.h"
#include "support/CaminhosTeste.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Path of a file of published data. Ler takes the JSON ones from here and LerPublicados the XML
// ones.
std::string Dados(const std::string& arquivo) {
    return VANTRE_SEFAZ_DATA + "/" + arquivo;
}

// Reads in binary so that the bytes, line ends included, can be compared with the embedded
// resource. A file that can't be opened gives an empty string, not an error; for the JSON files
// the parse then throws.
std::string Ler(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One service address as published, every field trimmed text. Versao stays a string and is
// converted where it is compared.
struct Publicado {
    std::string Servico, Versao, URL, Operacao, Metodo;
};
// sigla -> "H"/"P" -> services with an address, as published.
using Publicados = std::map<std::string, std::map<std::string, std::vector<Publicado>>>;

// Walks root, state, environment and service elements. A file that can't be parsed records a
// failure and returns an empty map, on which the callers' at() then throws.
Publicados LerPublicados(const std::string& arquivo) {
    Publicados out;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. Blank text nodes
    // are dropped, but comments can remain, hence the element checks in the loops below.
    xmlDocPtr doc = xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    EXPECT_NE(doc, nullptr) << arquivo;
    if (!doc) return out;
    auto texto = [](xmlNodePtr n) {
        // libxml2 returns an allocated copy that the caller must free; the text is moved into a
        // std::string first.
        xmlChar* c = xmlNodeGetContent(n);
        std::string s = c ? Trim(reinterpret_cast<char*>(c)) : "";
        xmlFree(c);
        return s;
    };
    auto atributo = [](xmlNodePtr n, const char* a) {
        // Null when the attribute is absent, which becomes an empty string.
        xmlChar* c = xmlGetProp(n, BAD_CAST a);
        std::string s = c ? Trim(reinterpret_cast<char*>(c)) : "";
        xmlFree(c);
        return s;
    };
    for (xmlNodePtr uf = xmlDocGetRootElement(doc)->children; uf; uf = uf->next) {
        if (uf->type != XML_ELEMENT_NODE) continue;
        std::string sigla;
        // The abbreviation is found in a pass of its own, so it may stand before or after the
        // environments.
        for (xmlNodePtr c = uf->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "sigla")) sigla = texto(c);
        for (xmlNodePtr amb = uf->children; amb; amb = amb->next) {
            if (amb->type != XML_ELEMENT_NODE || xmlStrEqual(amb->name, BAD_CAST "sigla")) continue;
            // Any element other than "producao" counts as homologation.
            const std::string ambiente = xmlStrEqual(amb->name, BAD_CAST "producao") ? "P" : "H";
            for (xmlNodePtr s = amb->children; s; s = s->next) {
                if (s->type != XML_ELEMENT_NODE) continue;
                const std::string nome(ServicoDoElementoPublicado(reinterpret_cast<const char*>(s->name)));
                // Skips elements that map to no service and services published without an address.
                // Map entries are created only by the push below, so a state or environment with
                // no address has none.
                if (nome.empty() || texto(s).empty()) continue;
                out[sigla][ambiente].push_back(
                    {nome, atributo(s, "version"), texto(s), atributo(s, "operation"), atributo(s, "method")});
            }
        }
    }
    // The rows hold copies of the texts, so the tree can go.
    xmlFreeDoc(doc);
    return out;
}

// The published data writes the national contingencies without a hyphen and the table's sections
// with one: "SVCAN" becomes "SVC-AN". Other abbreviations are the same in both.
std::string Lugar(const std::string& sigla) {
    if (sigla == "SVCAN") return "SVC-AN";
    if (sigla == "SVCRS") return "SVC-RS";
    return sigla;
}

// A component whose schema folder holds one file of no service, so the versions come from the table.
struct Componente {
    // Declared before the component so that it is destroyed after it.
    test::TempFolder pasta;
    TDAZaNFe nfe;
    Componente() {
        // The folder can't be left empty: a service lookup without any schema file throws.
        pasta.Write("Schemas/outro_v1.00.xsd", "<x/>");
        nfe.Configuracoes().Arquivos().SetPathSchemas(pasta.File("Schemas"));
    }
};

TEST(TabelaServicos, CadaEstadoModeloAmbienteEServicoChegaAoEnderecoPublicado) {
    Componente c;
    // Model, then state, then the authority that serves it: the lookup asks by state and the
    // expected address comes from the authority's published rows.
    const nlohmann::json autorizadores = nlohmann::json::parse(Ler(Dados("autorizadores.json")));
    const nlohmann::json consulta = nlohmann::json::parse(Ler(Dados("uri_consulta_nfce.json")));
    const std::map<std::string, Publicados> publicados = {{"55", LerPublicados(Dados("wsnfe_4.00_mod55.xml"))},
                                                          {"65", LerPublicados(Dados("wsnfe_4.00_mod65.xml"))}};
    int servicos = 0;
    for (const auto& [modelo, estados] : autorizadores.items()) {
        const std::string prefixo = modelo == "65" ? "NFCe" : "NFe";
        for (const auto& [estado, valor] : estados.items()) {
            const std::string autoridade = valor.get<std::string>();
            for (const char* amb : {"H", "P"}) {
                const TpcnTipoAmbiente ambiente = std::string(amb) == "P" ? taProducao : taHomologacao;
                // at() throws on a missing model, authority or environment, so a gap in the data
                // fails the test instead of being passed over.
                for (const Publicado& p : publicados.at(modelo).at(autoridade).at(amb)) {
                    // The print address belongs to the state and not to its authority; it is
                    // checked further down.
                    if (p.Servico == "URL-QRCode") continue;
                    SCOPED_TRACE(prefixo + " " + estado + " " + amb + " " + p.Servico);
                    // Goes in as the version wanted and comes back as the version found, so it is
                    // set again for each service.
                    double versao = 4.00;
                    std::string url, servico, acao;
                    c.nfe.LerServicoDeParams(prefixo, Lugar(estado), ambiente, p.Servico, versao, url, servico, acao);
                    EXPECT_EQ(url, p.URL);
                    EXPECT_DOUBLE_EQ(versao, std::stod(p.Versao));
                    // What the service announces: the table's names, else its default ones.
                    const TNomesServicoNFe* padrao = NomesPadraoServicoNFe(p.Servico);
                    ASSERT_NE(padrao, nullptr);
                    // An empty servico means the section names no namespace for this service. The
                    // default is then the common prefix plus the operation, and the action is that
                    // namespace, a slash and the method.
                    const std::string ns = servico.empty() ? std::string(kNameSpaceWsdlNFe) + std::string(padrao->Operacao) : servico;
                    const std::string soap = acao.empty() ? ns + "/" + std::string(padrao->Metodo) : acao;
                    EXPECT_EQ(ns, "http://www.portalfiscal.inf.br/nfe/wsdl/" + p.Operacao);
                    EXPECT_EQ(soap, "http://www.portalfiscal.inf.br/nfe/wsdl/" + p.Operacao + "/" + p.Metodo);
                    ++servicos;
                }
                // SVRS is listed as an authority and not as a state, so no print address is looked
                // for.
                if (modelo != "65" || estado == "SVRS") continue;
                // Both print addresses of every NFC-e state, in both environments.
                SCOPED_TRACE("NFCe " + estado + " " + amb);
                std::string qr;
                // Indexed by the state itself, unlike the services above, which are indexed by the
                // authority.
                for (const Publicado& p : publicados.at("65").at(estado).at(amb))
                    if (p.Servico == "URL-QRCode") qr = p.URL;
                ASSERT_FALSE(qr.empty());
                EXPECT_EQ(c.nfe.LerURLDeParams("NFCe", estado, ambiente, "URL-QRCode", 2.0), qr);
                // This file keys the environments by number, "1" for production and "2" for
                // homologation.
                const std::string esperado = consulta.at(std::string(amb) == "P" ? "1" : "2").at(estado).get<std::string>();
                ASSERT_FALSE(esperado.empty());
                EXPECT_EQ(c.nfe.LerURLDeParams("NFCe", estado, ambiente, "URL-ConsultaNFCe", 2.0), esperado);
            }
        }
    }
    // Keeps the loops from passing without having compared much, for instance if the data files
    // shrank.
    EXPECT_GT(servicos, 400);

    // The national contingencies by the emission form, whatever the state.
    for (const auto& [forma, sigla] : {std::pair{teSVCAN, "SVCAN"}, std::pair{teSVCRS, "SVCRS"}}) {
        // The lookup by layout takes model, emission form, state and environment from the
        // settings. MG is set as the state, yet the address expected is the contingency's.
        c.nfe.Configuracoes().Geral().SetModeloDF(moNFe);
        c.nfe.Configuracoes().Geral().FormaEmissao = forma;
        c.nfe.Configuracoes().WebServices().SetUF("MG");
        c.nfe.Configuracoes().WebServices().Ambiente = taProducao;
        double versao = 0;
        std::string url, servico, acao;
        c.nfe.LerServicoDeParams(LayNfeAutorizacao, versao, url, servico, acao);
        std::string publicado;
        for (const Publicado& p : publicados.at("55").at(sigla).at("P"))
            if (p.Servico == "NfeAutorizacao") publicado = p.URL;
        EXPECT_EQ(url, publicado) << sigla;
        EXPECT_DOUBLE_EQ(versao, 4.00);
    }

    // Every section is reached: from the states' sections through "Usar", "WSDL" and "SoapAction".
    const TTabelaServicos& t = c.nfe.TabelaServicos();
    // A worklist: pendentes holds the names still to visit and alcancadas those visited. Names are
    // put in upper case so that differences of case don't count as different sections.
    std::set<std::string> alcancadas, pendentes;
    for (const auto& [modelo, estados] : autorizadores.items())
        for (const auto& [estado, valor] : estados.items())
            for (const char* amb : {"_H", "_P"})
                pendentes.insert(UpperCase((modelo == "65" ? "NFCe_" : "NFe_") + Lugar(estado) + amb));
    while (!pendentes.empty()) {
        // Copied, because erasing the element would leave a reference dangling.
        const std::string nome = *pendentes.begin();
        pendentes.erase(pendentes.begin());
        // A name seen before is skipped, which also ends the loop when sections refer to each
        // other.
        if (!alcancadas.insert(nome).second) continue;
        const TTabelaServicos::TSecao* s = t.Secao(nome);
        ASSERT_NE(s, nullptr) << nome;
        for (const char* chave : {"USAR", "WSDL", "SOAPACTION"})
            if (const std::string* v = s->Valor(chave)) pendentes.insert(UpperCase(*v));
    }
    std::set<std::string> todas;
    for (const std::string& s : t.Secoes()) todas.insert(UpperCase(s));
    // The walk has already shown that each name referred to exists; equality adds that the table
    // has no section that nothing leads to.
    EXPECT_EQ(todas, alcancadas);
}

TEST(TabelaServicos, OsRowsSemEnderecoEOsServicosForaDaTabelaSaoListados) {
    // The ini in the build folder and the resource inside the program must match byte for byte.
    const std::string ini = Ler(std::string(std::getenv("VANTRE_BINARY_DIR")) + "/src/fiscal/transport/DAZaNFeServicos.ini");
    EXPECT_EQ(ini, std::string(LerRecursoDoPrograma("DAZaNFeServicos")));
    // A row without an address leaves a comment line in the ini, so the omission can be seen
    // there. The next check does the same for a service that the table doesn't carry.
    EXPECT_NE(ini.find("; Deixado de fora: NFe AM homologacao NfeConsultaCadastro 2.00: sem endereço"), std::string::npos);
    EXPECT_NE(ini.find("; Deixado de fora: NFCe SP producao EPECStatusServico 4.00: serviço fora da tabela"),
              std::string::npos);
    // Searched with the equals sign, because the bare name does occur, in the comment checked
    // above.
    EXPECT_EQ(ini.find("EPECStatusServico="), std::string::npos);
    EXPECT_EQ(ini.find("NfeConsultaQR"), std::string::npos);
    // The QR-code address goes without a version: "200"/"300" are no QR-code versions.
    EXPECT_NE(ini.find("\nURL-QRCode=https://www.nfce.fazenda.sp.gov.br/qrcode\n"), std::string::npos);
    // An unknown resource name throws rather than giving an empty text.
    EXPECT_THROW(LerRecursoDoPrograma("DAZaServicos"), EDAZaRecursoNaoEncontrado);
}

// A hand-made table with the cases of the lookup rules.
const char* const kTabela = R"(; a hand-made table
[NFe_AA_P]
Usar=NFe_BB_P
NfeStatusServico_4.00=http://aa/status4

[NFe_BB_P]
NfeStatusServico_4.00=http://bb/status4
NfeAutorizacao_2.00=http://bb/aut2
NfeConsultaCadastro_2.0=http://bb/cad20
NfeInutilizacao=http://bb/inut
NfeInutilizacao_3.10=http://bb/inut310
NfeConsultaProtocolo=http://bb/cons
WSDL=NS_BB
SoapAction=ACAO_BB

[NS_BB]
NfeStatusServico_4.00=urn:ns-status

[ACAO_BB]
NfeStatusServico_4.00=urn:ns-status/acao

[NFCe_CC_P]
URL-QRCode=http://cc/qr
URL-QRCode_1.00=http://cc/qr1

[NFCe_DD_P]
URL-QRCode=http://dd/qr

[NFe_EU_P]
Usar=NFe_EU_P

[NFe_L1_P]
Usar=NFe_L2_P

[NFe_L2_P]
Usar=NFe_L1_P

[NFe_FALTA_P]
Usar=NFe_NADA_P

[NFe_SEMURL_P]
NfeStatusServico_4.00=http://semurl/status

[NFe_XX_P]
Usar=NFe_SVRS_P

[NFe_SVRS_P]
Usar=NFe_SVRS

[NFe_SVRS]
NfeStatusServico_4.00=http://svrs/status
)";

TEST(TabelaServicos, RegrasDaBuscaNumaTabelaFeitaAMao) {
    test::TempFolder pasta;
    // Both versions exist for the status service alone. That decides the version 3.10 found
    // further down; the other services have no schema here and take theirs from the table's keys.
    pasta.Write("Schemas/consStatServ_v3.10.xsd", "<x/>");
    pasta.Write("Schemas/consStatServ_v4.00.xsd", "<x/>");
    // A folder with a file but no schema, for the error checked near the end.
    pasta.Write("Vazia/leia.txt", "sem schemas");
    TDAZaNFe nfe;
    nfe.Configuracoes().Arquivos().SetPathSchemas(pasta.File("Schemas"));
    // Set before the first lookup, these lines serve as the table in place of the file or the
    // built-in one.
    nfe.Configuracoes().WebServices().Params = LinhasDoTexto(kTabela);

    // A row with erro must throw exactly that text, and its url and versao are not compared.
    // Example of a row that succeeds: AA asks for NfeAutorizacao 4.00, has no such key, follows
    // Usar to NFe_BB_P and finds _2.00, the highest version not above 4.00, so versao comes back
    // as 2.00.
    struct Caso {
        const char* descricao;
        const char* modelo;
        const char* uf;
        const char* servico;
        double pedida;
        const char* url;
        double versao;
        const char* erro;
    } casos[] = {
        {"a key of the section wins over its Usar", "NFe", "AA", "NfeStatusServico", 4.00, "http://aa/status4", 4.00, ""},
        {"redirected, only _2.00 there", "NFe", "AA", "NfeAutorizacao", 4.00, "http://bb/aut2", 2.00, ""},
        {"_2.0 is found as 2.00", "NFe", "BB", "NfeConsultaCadastro", 4.00, "http://bb/cad20", 2.00, ""},
        {"versioned over unversioned", "NFe", "BB", "NfeInutilizacao", 4.00, "http://bb/inut310", 3.10, ""},
        {"unversioned below every version", "NFe", "BB", "NfeInutilizacao", 2.00, "http://bb/inut", 2.00, ""},
        {"QR 2.00: the 1.00 key before the plain one", "NFCe", "CC", "URL-QRCode", 2.00, "http://cc/qr1", 1.00, ""},
        {"QR: only the plain key", "NFCe", "DD", "URL-QRCode", 2.00, "http://dd/qr", 2.00, ""},
        {"asked below the only version: no address", "NFe", "BB", "NfeStatusServico", 3.50, "", 3.10,
         "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_BB_P\" no arquivo \"DAZaNFeServicos\""},
        {"a section that names itself", "NFe", "EU", "NfeStatusServico", 4.00, "", 0,
         "Redirecionamento circular detectado: Sessão \"NFe_EU_P\" no arquivo \"DAZaNFeServicos\""},
        {"two sections naming each other", "NFe", "L1", "NfeStatusServico", 4.00, "", 0,
         "Redirecionamento circular detectado: Sessão \"NFe_L1_P\" no arquivo \"DAZaNFeServicos\""},
        {"redirection to a missing section", "NFe", "FALTA", "NfeStatusServico", 4.00, "", 0,
         "Sessão \"NFe_NADA_P\", não encontrada no arquivo \"DAZaNFeServicos\""},
        {"a state without section", "NFe", "ZZ", "NfeStatusServico", 4.00, "", 0,
         "Sessão \"NFe_ZZ_P\", não encontrada no arquivo \"DAZaNFeServicos\""},
        {"no key and no Usar", "NFe", "SEMURL", "NfeAutorizacao", 4.00, "", 0,
         "URL para o serviço \"NfeAutorizacao\" não encontrada na sessão \"NFe_SEMURL_P\" no arquivo \"DAZaNFeServicos\""},
        {"NFe_SVRS after NFe_SVRS_P is no circle", "NFe", "XX", "NfeStatusServico", 4.00, "http://svrs/status", 4.00, ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.descricao);
        // A copy, since the lookup overwrites it with the version found.
        double versao = k.pedida;
        std::string url, servico, acao;
        if (*k.erro) {
            try {
                nfe.LerServicoDeParams(k.modelo, k.uf, taProducao, k.servico, versao, url, servico, acao);
                // Reached when the call returns normally, which is a failure for a row that
                // expects an error.
                ADD_FAILURE() << "no error";
            } catch (const DOVAzIRaRezavodad& e) {
                EXPECT_EQ(e.Message(), k.erro);
            }
            continue;
        }
        nfe.LerServicoDeParams(k.modelo, k.uf, taProducao, k.servico, versao, url, servico, acao);
        EXPECT_EQ(url, k.url);
        EXPECT_DOUBLE_EQ(versao, k.versao);
    }

    // The schema's version over the table's: an unversioned address asked for 3.50.
    nfe.Configuracoes().WebServices().Params = LinhasDoTexto("[NFe_SS_P]\nNfeStatusServico=http://ss/status\n");
    // The lookups above have already parsed the earlier lines, so the new Params take effect
    // through this call.
    nfe.CarregarParamsIni(false);
    double versao = 3.50;
    std::string url;
    nfe.LerServicoDeParams("NFe", "SS", taProducao, "NfeStatusServico", versao, url);
    EXPECT_EQ(url, "http://ss/status");
    // The key carries no version, so the result comes from the schemas: of 3.10 and 4.00, the
    // highest not above 3.50 is 3.10.
    EXPECT_DOUBLE_EQ(versao, 3.10);

    // The namespace and action of a section that names them.
    nfe.Configuracoes().WebServices().Params = LinhasDoTexto(kTabela);
    nfe.CarregarParamsIni(false);
    // Needed because the lookup before left 3.10 in it, and the hand-made keys are for 4.00.
    versao = 4.00;
    std::string servico, acao;
    nfe.LerServicoDeParams("NFe", "AA", taProducao, "NfeStatusServico", versao, url, servico, acao);
    EXPECT_EQ(servico, "");  // AA's own key: its section names none
    // NFe_BB_P points to NS_BB and ACAO_BB through WSDL and SoapAction; the values are read there
    // under the same key as the address, NfeStatusServico_4.00.
    nfe.LerServicoDeParams("NFe", "BB", taProducao, "NfeStatusServico", versao, url, servico, acao);
    EXPECT_EQ(servico, "urn:ns-status");
    EXPECT_EQ(acao, "urn:ns-status/acao");

    // Every lookup of a service needs the schema folder; the print addresses do not.
    nfe.Configuracoes().Arquivos().SetPathSchemas(pasta.File("Vazia"));
    EXPECT_EQ(nfe.LerURLDeParams("NFCe", "DD", taProducao, "URL-QRCode", 2.0), "http://dd/qr");
    try {
        nfe.LerURLDeParams("NFe", "BB", taProducao, "NfeStatusServico", 4.0);
        ADD_FAILURE() << "no error";
    } catch (const DOVAzIRaRezavodad& e) {
        // The message puts the folder on a line of its own and ends it with a slash, although the
        // setting was given without one.
        EXPECT_EQ(e.Message(), "Nenhum arquivo de Schema encontrado na pasta: \r\n" + pasta.File("Vazia") + "/");
    }
    EXPECT_THROW(nfe.LerURLDeParams("", "BB", taProducao, "NfeStatusServico", 4.0), DOVAzIRaRezavodad);
    EXPECT_THROW(nfe.LerURLDeParams("NFe", "", taProducao, "NfeStatusServico", 4.0), DOVAzIRaRezavodad);
}

TEST(TabelaServicos, ArquivoSubstitutoLidoUmaVezPorComponente) {
    test::TempFolder pasta;
    pasta.Write("Schemas/outro_v1.00.xsd", "<x/>");
    pasta.Write("DAZaNFeServicos.ini", "[NFe_SP_H]\nNfeStatusServico_4.00=http://arquivo/status\n");
    // Makes a fresh component for each check, because one that has done a lookup keeps the table
    // it read.
    auto novo = [&] {
        auto nfe = std::make_unique<TDAZaNFe>();
        nfe->Configuracoes().Arquivos().SetPathSchemas(pasta.File("Schemas"));
        return nfe;
    };
    auto status = [](TDAZaNFe& nfe) { return nfe.LerURLDeParams("NFe", "SP", taHomologacao, "NfeStatusServico", 4.0); };

    // The program folder's file replaces the built-in table, read at the first lookup.
    auto primeiro = novo();
    EXPECT_EQ(status(*primeiro), "http://arquivo/status");
    // The first lookup leaves the file's lines in Params.
    EXPECT_FALSE(primeiro->Configuracoes().WebServices().Params.empty());
    pasta.Write("DAZaNFeServicos.ini", "[NFe_SP_H]\nNfeStatusServico_4.00=http://mudou/status\n");
    // Neither the rewritten file nor a new path has any effect on this component, whose table is
    // already loaded.
    primeiro->Configuracoes().Arquivos().SetIniServicos(pasta.File("outro.ini"));
    EXPECT_EQ(status(*primeiro), "http://arquivo/status");
    // A new component reads the file as it is now.
    EXPECT_EQ(status(*novo()), "http://mudou/status");

    // A damaged file: its own lookups fail with the table's texts.
    pasta.Write("DAZaNFeServicos.ini", std::string("\x00\xff[[lixo\n=sem chave\n", 20));
    try {
        // The damaged file is neither refused as a whole nor replaced by the built-in table: it
        // yields no usable section, so the lookup reports NFe_SP_H as not found.
        status(*novo());
        ADD_FAILURE() << "no error";
    } catch (const DOVAzIRaRezavodad& e) {
        EXPECT_EQ(e.Message(), "Sessão \"NFe_SP_H\", não encontrada no arquivo \"DAZaNFeServicos\"");
    }

    // Without the file (or empty) the built-in table, one parse shared by every component.
    std::filesystem::remove(pasta.File("DAZaNFeServicos.ini"));
    auto a = novo();
    auto b = novo();
    // Compares addresses, not contents: both components must refer to the very same table object.
    EXPECT_EQ(&a->TabelaServicos(), &b->TabelaServicos());
    // With the built-in table Params stays empty, in contrast to the replacement file above.
    EXPECT_TRUE(a->Configuracoes().WebServices().Params.empty());
    EXPECT_NE(status(*a).find("https://"), std::string::npos);
    pasta.Write("DAZaNFeServicos.ini", "");
    // An empty file counts as no file, so a new component gives the same address as one using the
    // built-in table.
    EXPECT_EQ(status(*novo()), status(*a));

    // LerParams of the settings: the file's lines, else the resource's.
    a->Configuracoes().WebServices().LerParams();
    // The file on disk is empty at this point, so the lines come from the resource. Unlike a
    // lookup, LerParams does copy them into Params.
    EXPECT_GT(a->Configuracoes().WebServices().Params.size(), 500u);
}

TEST(Schemas, VersaoExataOuAMaiorAbaixoDelaComNomesSemCaixa) {
    test::TempFolder pasta;
    for (const char* f : {"nfe_v3.10.xsd", "nfe_v4.00.xsd", "inutNFe_v4.00.xsd", "consSitNFe_v4.00.xsd", "leia.txt"})
        pasta.Write(std::string("Schemas/") + f, "<x/>");
    TDAZaNFe nfe;
    nfe.Configuracoes().Arquivos().SetPathSchemas(pasta.File("Schemas"));
    const std::string dir = pasta.File("Schemas") + "/";
    // An empty arquivo stands for "nothing found", in which case the version must come back as 0.
    struct Caso {
        const char* nome;
        double pedida;
        const char* arquivo;
        double versao;
    } casos[] = {
        {"Nfe", 4.00, "nfe_v4.00.xsd", 4.00}, {"Nfe", 3.50, "nfe_v3.10.xsd", 3.10}, {"Nfe", 2.00, "", 0},
        {"InutNFe", 4.00, "inutNFe_v4.00.xsd", 4.00}, {"NFE", 9.00, "nfe_v4.00.xsd", 4.00}, {"consCad", 2.00, "", 0},
    };
    for (const Caso& k : casos) {
        double v = k.pedida;
        // Starts with a text so that the rows without a match prove that the output is cleared,
        // not merely left alone.
        std::string arquivo = "antes";
        // For "Nfe" the folder has 3.10 and 4.00: asking for 3.50 gives 3.10, asking for 2.00
        // gives nothing since both are higher, and "NFE" with 9.00 gives 4.00.
        nfe.LocalizarArqSchema(k.nome, v, arquivo);
        EXPECT_EQ(arquivo, *k.arquivo ? dir + k.arquivo : "") << k.nome << " " << k.pedida;
        EXPECT_DOUBLE_EQ(v, k.versao) << k.nome << " " << k.pedida;
    }
    EXPECT_EQ(nfe.GerarNomeArqSchema(LayNfeAutorizacao, 4.00), dir + "nfe_v4.00.xsd");
    EXPECT_EQ(nfe.GerarNomeArqSchema(LayNfeInutilizacao, 4.00), dir + "inutNFe_v4.00.xsd");
    // The print address is no service with a message to validate, so it has no schema name.
    EXPECT_EQ(nfe.GerarNomeArqSchema(LayNFeURLQRCode, 4.00), "");
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(schEnvCCe, 0), "");
    // This file isn't in the folder: for events the name is composed from the event and the
    // version without searching for it. Version 0, as above, gives an empty name.
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(schEnvCCe, 1), dir + "e110110_v1.00.xsd");
    nfe.Configuracoes().Geral().SetModeloDF(moNFCe);
    // The model in the settings takes part in the name: with the NFC-e chosen, this event's schema
    // has "NFCe" before the version.
    EXPECT_EQ(nfe.GerarNomeArqSchemaEvento(schEnvEPEC, 1), dir + "e110140NFCe_v1.00.xsd");
    // The schema's name can't be derived from the service's by rule; it comes from a mapping, and
    // a print address maps to an empty name.
    EXPECT_EQ(nfe.NomeServicoToNomeSchema("NfeConsultaProtocolo"), "consSitNFe");
    EXPECT_EQ(nfe.NomeServicoToNomeSchema("URL-QRCode"), "");
}

}  // namespace
}  // namespace vantre
