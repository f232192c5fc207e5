/*
 * Simulates the device one command at a time: Executar loads the state file into a map, lets the
 * command read and change that map, stores the answer under its session and saves everything at
 * the end. Completar and Cancelar do the fiscal work on the same map, and a cancel depends on what
 * the last real sale left there. Cenario writes entries that later commands look up, and several
 * of them are erased once used. Nothing is kept in memory between calls, so separate NucleoSAT
 * objects on one folder act as the same device.
 */
#include "sat/NucleoSAT.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "base/Modulo11.h"
#include "base/ProtectedValue.h"

namespace vantre::test {

namespace {

using Estado = std::map<std::string, std::string>;

std::string ArquivoEstado(const std::string& pasta) { return pasta + "/estado-sat.txt"; }

// Cuts each line at its first equals sign, so a value may hold more of them, as Base64 padding
// does. Lines without one are skipped.
Estado Carregar(const std::string& pasta) {
    Estado e;
    std::ifstream f(ArquivoEstado(pasta), std::ios::binary);
    for (std::string linha; std::getline(f, linha);) {
        const size_t igual = linha.find('=');
        if (igual != std::string::npos) e[linha.substr(0, igual)] = linha.substr(igual + 1);
    }
    // The serial number marks an existing device. Without it, as when there is no file yet, the
    // defaults of a new one are filled in; they reach the disk with the next Salvar.
    if (!e.count("serie")) {
        e["serie"] = "900004019";
        e["ncfe"] = "0";
        e["codigo"] = kCodigoAtivacaoTeste;
        e["comandos"] = "0";
    }
    return e;
}

// Writes the whole state to a second file, closes it at the end of the inner block and renames it
// over the old one, so a program killed while writing leaves the former state readable. Each entry
// is one line, so a value must hold no line break.
void Salvar(const std::string& pasta, const Estado& e) {
    std::filesystem::create_directories(pasta);
    const std::string tmp = ArquivoEstado(pasta) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        for (const auto& [k, v] : e) f << k << '=' << v << '\n';
    }
    std::filesystem::rename(tmp, ArquivoEstado(pasta));
}

// A missing or empty entry gives the default; text that is no number gives 0, as atoi does.
int Int(const Estado& e, const std::string& k, int def = 0) {
    auto it = e.find(k);
    return it == e.end() || it->second.empty() ? def : std::atoi(it->second.c_str());
}

// Pads but never cuts: 7 at width 6 gives "000007", while a longer number comes out whole and
// would shift the fields of an access key.
std::string Zeros(long long n, int largura) {
    char b[32];
    std::snprintf(b, sizeof b, "%0*lld", largura, n);
    return b;
}

// A clock set by a scenario stands still: each call gives the same moment until it is changed.
// Only its length of 14 is checked, because callers cut the date from positions 0 to 7 and the
// time from 8 to 13. With any other length, the machine's local time is used.
std::string Agora(const Estado& e) {
    auto it = e.find("relogio");
    if (it != e.end() && it->second.size() == 14) return it->second;
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[20];
    std::strftime(b, sizeof b, "%Y%m%d%H%M%S", &tm);
    return b;
}

std::string Decimal2(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// A missing element counts as 0, which lets optional discounts and surcharges go straight into the
// sums.
double Num(xmlNode* pai, const char* nome) {
    for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome)) {
            xmlChar* c = xmlNodeGetContent(n);
            const double v = std::atof(reinterpret_cast<const char*>(c));
            xmlFree(c);
            return v;
        }
    return 0;
}

// A null parent gives null, so Completar can look up all its groups first and test them together
// afterwards.
xmlNode* Filho(xmlNode* pai, const char* nome) {
    for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome)) return n;
    return nullptr;
}

// A missing element and an empty one both give an empty string.
std::string Texto(xmlNode* pai, const char* nome) {
    xmlNode* n = Filho(pai, nome);
    if (!n) return "";
    xmlChar* c = xmlNodeGetContent(n);
    std::string r = reinterpret_cast<const char*>(c);
    xmlFree(c);
    return r;
}

// Overwrites the element if the form already has it, so no field appears twice; otherwise it is
// added after the existing children, and the order of calls becomes the order in the XML.
void Novo(xmlNode* pai, const char* nome, const std::string& valor) {
    if (xmlNode* n = Filho(pai, nome)) {
        xmlNodeSetContent(n, BAD_CAST valor.c_str());
        return;
    }
    xmlNewTextChild(pai, nullptr, BAD_CAST nome, BAD_CAST valor.c_str());
}

// Gives null both for malformed text and for a document with a DTD, so callers handle the two
// alike. A document that is returned must be freed by the caller.
xmlDocPtr Ler(const std::string& texto) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), int(texto.size()), "dados.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc && doc->intSubset) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

std::string Gravar(xmlDocPtr doc) {
    xmlChar* buf = nullptr;
    int n = 0;
    xmlDocDumpMemoryEnc(doc, &buf, &n, "UTF-8");
    // Copied by the length libxml2 reports, and only then is its buffer freed.
    std::string r(reinterpret_cast<char*>(buf), size_t(n));
    xmlFree(buf);
    // Devices answer without the declaration; the component puts one in front.
    if (r.starts_with("<?xml")) r = r.substr(r.find("?>") + 2);
    while (!r.empty() && (r.front() == '\n' || r.front() == '\r')) r.erase(0, 1);
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
}

// Builds the shape of a signature without any cryptography: the digest and signature values are
// Base64 of text made from the id, so the same id gives the same signature whatever the document
// contains.
void Assinar(xmlNode* raiz, const std::string& id) {
    xmlNode* sig = xmlNewChild(raiz, nullptr, BAD_CAST "Signature", nullptr);
    // Adds the namespace declaration to the element, so a reader of the saved text sees the whole
    // signature in that namespace.
    xmlNewNs(sig, BAD_CAST "http://www.w3.org/2000/09/xmldsig#", nullptr);
    xmlNode* si = xmlNewChild(sig, nullptr, BAD_CAST "SignedInfo", nullptr);
    xmlNode* ref = xmlNewChild(si, nullptr, BAD_CAST "Reference", nullptr);
    xmlNewProp(ref, BAD_CAST "URI", BAD_CAST("#" + id).c_str());
    xmlNewTextChild(ref, nullptr, BAD_CAST "DigestValue", BAD_CAST EncodeBase64(id.substr(0, 20)).c_str());
    xmlNewTextChild(sig, nullptr, BAD_CAST "SignatureValue", BAD_CAST EncodeBase64("assinatura " + id).c_str());
    xmlNode* ki = xmlNewChild(sig, nullptr, BAD_CAST "KeyInfo", nullptr);
    xmlNode* xd = xmlNewChild(ki, nullptr, BAD_CAST "X509Data", nullptr);
    xmlNewTextChild(xd, nullptr, BAD_CAST "X509Certificate", BAD_CAST EncodeBase64("certificado do SAT de teste").c_str());
}

// An empty error text means success. Otherwise it holds "code|message", which Executar puts into
// the answer as it stands. The key is kept without its "CFe" prefix.
struct Venda {
    std::string xml, chave, erro;
    double vCFe = 0;
};

// Completes the application form into the authorised CF-e, or says what is wrong.
Venda Completar(Estado& e, const std::string& dados, bool teste) {
    Venda v;
    xmlDocPtr doc = Ler(dados);
    if (!doc) {
        v.erro = "1999|Erro de validação do conteúdo: XML mal formado.";
        return v;
    }
    xmlNode* raiz = xmlDocGetRootElement(doc);
    // With another root element this stays null, and so do the groups looked up from it; the
    // single test below then refuses the form. The CNPJ must have 14 characters because it fills a
    // fixed part of the key.
    xmlNode* inf = raiz && xmlStrEqual(raiz->name, BAD_CAST "CFe") ? Filho(raiz, "infCFe") : nullptr;
    xmlNode* ide = Filho(inf, "ide");
    xmlNode* emit = Filho(inf, "emit");
    xmlNode* total = Filho(inf, "total");
    xmlNode* pgto = Filho(inf, "pgto");
    if (!inf || !ide || !emit || !Filho(inf, "det") || !total || !pgto || Texto(emit, "CNPJ").size() != 14) {
        xmlFreeDoc(doc);
        v.erro = "1999|Erro de validação do conteúdo: grupo obrigatório ausente.";
        return v;
    }
    double somaProd = 0, somaDesc = 0, somaOutro = 0, somaItem = 0, somaICMS = 0, somaPIS = 0, somaCOFINS = 0;
    for (xmlNode* det = inf->children; det; det = det->next) {
        if (det->type != XML_ELEMENT_NODE || !xmlStrEqual(det->name, BAD_CAST "det")) continue;
        xmlNode* prod = Filho(det, "prod");
        const double bruto = Num(prod, "qCom") * Num(prod, "vUnCom");
        const bool trunca = Texto(prod, "indRegra") == "T";
        // With rule "T" the cents are cut, otherwise rounded: 1.5 x 2.25 = 3.375 gives 3.37 or
        // 3.38. The small addition offsets binary fractions: 0.29 x 100 comes out just under 29
        // and would be cut to 0.28.
        const double vProd = trunca ? std::floor(bruto * 100 + 1e-7) / 100 : std::round(bruto * 100) / 100;
        const double vItem = vProd - Num(prod, "vDesc") + Num(prod, "vOutro");
        Novo(prod, "vProd", Decimal2(vProd));
        Novo(prod, "vItem", Decimal2(vItem));
        somaProd += vProd, somaDesc += Num(prod, "vDesc"), somaOutro += Num(prod, "vOutro"), somaItem += vItem;
        // The taxes of the item at their rates: ICMS on the item's value, PIS and COFINS on their bases.
        xmlNode* imposto = Filho(det, "imposto");
        // Takes the first child element whatever its name, as the group inside a tax is named
        // after its tax situation.
        auto grupo = [](xmlNode* pai) {
            for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
                if (n->type == XML_ELEMENT_NODE) return n;
            return static_cast<xmlNode*>(nullptr);
        };
        // The tax is worked out only where the group has a rate; a group without one stays as sent
        // and adds nothing to the total.
        if (xmlNode* g = grupo(Filho(imposto, "ICMS")); g && Filho(g, "pICMS")) {
            // The rate is a percentage, so value times rate is already in cents: 20.00 x 18 = 360,
            // hence 3.60. The rounded figure is also the one summed, so the total agrees with the
            // items as written.
            const double v = std::round(vItem * Num(g, "pICMS")) / 100;
            Novo(g, "vICMS", Decimal2(v));
            somaICMS += v;
        }
        if (xmlNode* g = grupo(Filho(imposto, "PIS")); g && Filho(g, "pPIS")) {
            const double v = std::round(Num(g, "vBC") * Num(g, "pPIS")) / 100;
            Novo(g, "vPIS", Decimal2(v));
            somaPIS += v;
        }
        if (xmlNode* g = grupo(Filho(imposto, "COFINS")); g && Filho(g, "pCOFINS")) {
            const double v = std::round(Num(g, "vBC") * Num(g, "pCOFINS")) / 100;
            Novo(g, "vCOFINS", Decimal2(v));
            somaCOFINS += v;
        }
    }
    xmlNode* acr = Filho(total, "DescAcrEntr");
    const double vCFe = somaItem - Num(acr, "vDescSubtot") + Num(acr, "vAcresSubtot");
    double pago = 0;
    for (xmlNode* mp = pgto->children; mp; mp = mp->next)
        if (mp->type == XML_ELEMENT_NODE && xmlStrEqual(mp->name, BAD_CAST "MP")) pago += Num(mp, "vMP");
    // Half a cent of tolerance absorbs the errors of summing doubles, while a payment one cent
    // short is still refused. The check comes before any change to the state, so a refused sale
    // uses up no number.
    if (pago + 0.005 < vCFe) {
        xmlFreeDoc(doc);
        v.erro = "1999|Valor dos pagamentos inferior ao total do CF-e.";
        return v;
    }
    xmlNode* icms = xmlNewChild(total, nullptr, BAD_CAST "ICMSTot", nullptr);
    Novo(icms, "vICMS", Decimal2(somaICMS));
    Novo(icms, "vProd", Decimal2(somaProd));
    Novo(icms, "vDesc", Decimal2(somaDesc));
    Novo(icms, "vPIS", Decimal2(somaPIS));
    Novo(icms, "vCOFINS", Decimal2(somaCOFINS));
    Novo(icms, "vPISST", "0.00");
    Novo(icms, "vCOFINSST", "0.00");
    Novo(icms, "vOutro", Decimal2(somaOutro));
    Novo(total, "vCFe", Decimal2(vCFe));
    Novo(pgto, "vTroco", Decimal2(pago - vCFe));

    const std::string agora = Agora(e);
    // A test document has number 0 and leaves the counter alone; a real sale takes the next
    // number.
    const int nCFe = teste ? 0 : Int(e, "ncfe") + 1;
    if (!teste) e["ncfe"] = std::to_string(nCFe);
    // Derived from the document number, so it is repeatable: number 1 gives 7919 + 123457 =
    // 131376, and number 0 gives 123457.
    const int cNF = (nCFe * 7919 + 123457) % 1000000;
    // State, year and month, CNPJ, model, series, number and code: 2 + 4 + 14 + 2 + 9 + 6 + 6 = 43
    // characters with the default series. A clock of March 2024 contributes "2403". The check
    // digit is computed over all of them, so it must be added last.
    std::string chave = "35" + agora.substr(2, 4) + Texto(emit, "CNPJ") + "59" + e["serie"] + Zeros(nCFe, 6) + Zeros(cNF, 6);
    const int cDV = Modulo11Digit(chave);
    chave += std::to_string(cDV);
    const std::string qr = EncodeBase64("qrcode " + chave);
    // The device decides these fields: values the form brought under the same names are replaced.
    Novo(ide, "cUF", "35");
    Novo(ide, "cNF", Zeros(cNF, 6));
    Novo(ide, "mod", "59");
    Novo(ide, "nserieSAT", e["serie"]);
    Novo(ide, "nCFe", Zeros(nCFe, 6));
    Novo(ide, "dEmi", agora.substr(0, 8));
    Novo(ide, "hEmi", agora.substr(8, 6));
    Novo(ide, "cDV", std::to_string(cDV));
    Novo(ide, "tpAmb", "2");
    Novo(ide, "assinaturaQRCODE", qr);
    Novo(emit, "xNome", "RESTAURANTE DE TESTE LTDA");
    Novo(emit, "xFant", "RESTAURANTE DE TESTE");
    xmlNode* ender = Filho(emit, "enderEmit");
    if (!ender) ender = xmlNewChild(emit, nullptr, BAD_CAST "enderEmit", nullptr);
    Novo(ender, "xLgr", "RUA DAS FLORES");
    Novo(ender, "nro", "100");
    Novo(ender, "xBairro", "CENTRO");
    Novo(ender, "xMun", "SAO PAULO");
    Novo(ender, "CEP", "01001000");
    // The taxpayer's regime the device was activated for: Simples Nacional unless set.
    Novo(emit, "cRegTrib", e.count("cenario_regime") ? e["cenario_regime"] : std::string("1"));
    // The same id goes on the element and into the signature's reference, which has to point at
    // it.
    const std::string id = "CFe" + chave;
    xmlSetProp(inf, BAD_CAST "Id", BAD_CAST id.c_str());
    xmlSetProp(inf, BAD_CAST "versao", BAD_CAST "0.08");
    xmlSetProp(inf, BAD_CAST "versaoSB", BAD_CAST "010000");
    Assinar(raiz, id);
    v.xml = Gravar(doc);
    v.chave = chave;
    v.vCFe = vCFe;
    // Only a real sale is remembered. Cancelar needs these entries, since the cancel form it gets
    // is read for nothing but the key. They are copied out before the document is freed.
    if (!teste) {
        e["ultima_chave"] = chave;
        e["ultima_data"] = agora;
        e["ultimo_emit"] = Texto(emit, "CNPJ");
        e["ultimo_vcfe"] = Decimal2(vCFe);
        e["ultimo_ide_cnpj"] = Texto(ide, "CNPJ");
        e["ultimo_signac"] = Texto(ide, "signAC");
        e["ultimo_caixa"] = Texto(ide, "numeroCaixa");
    }
    xmlFreeDoc(doc);
    return v;
}

// Returns the cancelling document, or an empty string with the reason in the last argument. The
// number and the last key change only after all checks have passed.
std::string Cancelar(Estado& e, const std::string& chave, const std::string& dados, std::string& erro) {
    xmlDocPtr doc = Ler(dados);
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    xmlNode* inf = raiz && xmlStrEqual(raiz->name, BAD_CAST "CFeCanc") ? Filho(raiz, "infCFe") : nullptr;
    std::string ch;
    if (inf) {
        xmlChar* a = xmlGetProp(inf, BAD_CAST "chCanc");
        ch = a ? reinterpret_cast<const char*>(a) : "";
        xmlFree(a);
    }
    // The key was copied out above; from here on the element pointer is only tested for null and
    // must not be followed.
    if (doc) xmlFreeDoc(doc);
    if (!inf) {
        erro = "1999|Erro de validação do conteúdo: XML mal formado.";
        return "";
    }
    // The library gets the key with its "CFe" prefix, the integrator its digits only.
    auto digitos = [](const std::string& k) { return k.starts_with("CFe") ? k.substr(3) : k; };
    // An empty last key means there is nothing to cancel, and it is tested first because empty
    // keys would otherwise match it. Both the argument and the key inside the form must name the
    // last sale.
    if (e["ultima_chave"].empty() || digitos(chave) != e["ultima_chave"] || digitos(ch) != e["ultima_chave"]) {
        erro = "1999|Chave de acesso diferente da última venda.";
        return "";
    }
    const std::string agora = Agora(e);
    // A cancel takes its own number from the same counter: after sale 5 it is document 6, and the
    // next sale is 7.
    const int nCFe = Int(e, "ncfe") + 1;
    e["ncfe"] = std::to_string(nCFe);
    std::string nova = "35" + agora.substr(2, 4) + e["ultimo_emit"] + "59" + e["serie"] + Zeros(nCFe, 6) + "654321";
    nova += std::to_string(Modulo11Digit(nova));
    // Two moments go into the document: the outer date and time are those of the cancel, the ones
    // inside "ide" those of the sale.
    const std::string venda = e["ultima_data"];
    std::ostringstream x;
    x << "<CFeCanc><infCFe Id=\"CFe" << nova << "\" chCanc=\"CFe" << e["ultima_chave"] << "\" versao=\"0.08\"><dEmi>"
      << agora.substr(0, 8) << "</dEmi><hEmi>" << agora.substr(8, 6) << "</hEmi><ide><cUF>35</cUF><cNF>654321</cNF>"
      << "<mod>59</mod><nserieSAT>" << e["serie"] << "</nserieSAT><nCFe>" << Zeros(nCFe, 6) << "</nCFe><dEmi>"
      << venda.substr(0, 8) << "</dEmi><hEmi>" << venda.substr(8, 6) << "</hEmi><cDV>" << nova.back()
      << "</cDV><CNPJ>" << e["ultimo_ide_cnpj"] << "</CNPJ><signAC>" << e["ultimo_signac"]
      << "</signAC><assinaturaQRCODE>" << EncodeBase64("qrcode " + nova) << "</assinaturaQRCODE><numeroCaixa>"
      << e["ultimo_caixa"] << "</numeroCaixa></ide><emit><CNPJ>" << e["ultimo_emit"]
      << "</CNPJ><xNome>RESTAURANTE DE TESTE LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro>"
      << "<xBairro>CENTRO</xBairro><xMun>SAO PAULO</xMun><CEP>01001000</CEP></enderEmit><IE>111111111111</IE></emit>"
      << "<dest/><total><vCFe>" << e["ultimo_vcfe"] << "</vCFe></total></infCFe>"
      << "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#CFe" << nova
      << "\"><DigestValue>" << EncodeBase64(nova.substr(0, 20)) << "</DigestValue></Reference></SignedInfo>"
      << "<SignatureValue>" << EncodeBase64("assinatura " + nova) << "</SignatureValue><KeyInfo><X509Data>"
      << "<X509Certificate>" << EncodeBase64("certificado do SAT de teste") << "</X509Certificate></X509Data>"
      << "</KeyInfo></Signature></CFeCanc>";
    // Cleared after its last use in the text, so a second cancel is refused; the sale before it
    // does not become cancellable.
    e["ultima_chave"].clear();
    return x.str();
}

std::string Arg(const std::map<std::string, std::string>& a, const char* k) {
    auto it = a.find(k);
    return it == a.end() ? "" : it->second;
}

}  // namespace

NucleoSAT::NucleoSAT(std::string pasta) : FPasta(std::move(pasta)) {
    if (FPasta.empty()) {
        const char* env = std::getenv("VANTRE_SAT_ESTADO");
        // An unset or empty variable falls back to a folder under the system's temporary one.
        FPasta = env && *env ? env : (std::filesystem::temp_directory_path() / "vantre-sat").string();
    }
}

// Reads from a freshly loaded copy: an unknown name gives an empty string, and the file stays as
// it is.
std::string NucleoSAT::Estado(const std::string& chave) { return Carregar(FPasta)[chave]; }

void NucleoSAT::Cenario(const std::string& texto) {
    vantre::test::Estado dummy;
    auto e = Carregar(FPasta);
    const size_t igual = texto.find('=');
    // Split at the first equals sign, so the value may hold others; without any, the whole text is
    // the name and the value is empty.
    const std::string k = texto.substr(0, igual), v = igual == std::string::npos ? "" : texto.substr(igual + 1);
    if (k == "limpar") {
        // With the file gone, the next load finds no serial number and starts a new device,
        // without scenarios too.
        std::filesystem::remove(ArquivoEstado(FPasta));
        return;
    }
    e["cenario_" + k] = v;
    // The clock is also stored under the plain name, the one Agora reads.
    if (k == "relogio") e["relogio"] = v;
    Salvar(FPasta, e);
}

std::string NucleoSAT::Executar(const std::string& comando, int sessao, const std::map<std::string, std::string>& args) {
    auto e = Carregar(FPasta);
    // Counted before the command is checked, so refused and unknown ones count as well.
    e["comandos"] = std::to_string(Int(e, "comandos") + 1);
    const std::string s = std::to_string(sessao);
    if (const int ms = Int(e, "cenario_lento"); ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        e.erase("cenario_lento");
    }
    static const std::map<std::string, int> kCodigos = {
        {"AtivarSAT", 4000}, {"ComunicarCertificadoICPBRASIL", 5000}, {"EnviarDadosVenda", 6000},
        {"CancelarUltimaVenda", 7000}, {"ConsultarSAT", 8000}, {"TesteFimAFim", 9000},
        {"ConsultarStatusOperacional", 10000}, {"ConsultarNumeroSessao", 11000}, {"ConfigurarInterfaceDeRede", 12000},
        {"AssociarAssinatura", 13000}, {"AtualizarSoftwareSAT", 14000}, {"ExtrairLogs", 15000},
        {"BloquearSAT", 16000}, {"DesbloquearSAT", 17000}, {"TrocarCodigoDeAtivacao", 18000},
        {"ConsultarUltimaSessaoFiscal", 6000}};
    const auto cod = kCodigos.find(comando);
    const int base = cod == kCodigos.end() ? 0 : cod->second;
    // Success is the base code and refusal the next one: a sale answers "06000" or "06001".
    const std::string sucesso = Zeros(base, 5), falha = Zeros(base + 1, 5);

    std::string resposta;
    // The two query commands are not kept, so asking for an old answer neither overwrites nor
    // pushes out a stored one.
    bool guardar = comando != "ConsultarNumeroSessao" && comando != "ConsultarUltimaSessaoFiscal";
    bool fiscal = false;
    if (cod == kCodigos.end()) {
        resposta = s + "|99999|Comando desconhecido.|||";
    } else if (e.count("cenario_resposta")) {
        // The scenarios come before the activation code check, so they answer even with a wrong
        // code. Only one is used per command: with both set, this one goes first and the error
        // waits for the next command.
        resposta = e["cenario_resposta"];
        e.erase("cenario_resposta");
    } else if (e.count("cenario_erro")) {
        resposta = s + "|" + falha + "|" + e["cenario_erro"] + "|||";
        e.erase("cenario_erro");
    } else if (comando != "ConsultarSAT" && comando != "TrocarCodigoDeAtivacao" && Arg(args, "codigoDeAtivacao") != e["codigo"]) {
        // ConsultarSAT needs no code, and TrocarCodigoDeAtivacao checks it in its own branch
        // below.
        resposta = s + "|" + falha + "|1999|Código de ativação inválido.|||";
    } else if (comando == "EnviarDadosVenda" || comando == "TesteFimAFim") {
        const bool teste = comando == "TesteFimAFim";
        Venda v = Completar(e, Arg(args, "dadosVenda"), teste);
        if (!v.erro.empty())
            resposta = s + "|" + falha + "|" + v.erro + "|||";
        else if (teste)
            resposta = s + "|09000|Emitido com sucesso|||" + EncodeBase64(v.xml) + "|" + Agora(e) + "|000000|CFe" + v.chave;
        else {
            resposta = s + "|06000|0000|Emitido com sucesso + conteúdo notas.|||" + EncodeBase64(v.xml) + "|" + Agora(e) +
                       "|CFe" + v.chave + "|" + Decimal2(v.vCFe) + "||" + EncodeBase64("qrcode " + v.chave);
            fiscal = true;
        }
    } else if (comando == "CancelarUltimaVenda") {
        std::string erro;
        const std::string xml = Cancelar(e, Arg(args, "chave"), Arg(args, "dadosCancelamento"), erro);
        if (xml.empty())
            resposta = s + "|" + falha + "|" + erro + "|||";
        else {
            resposta = s + "|07000|0000|Cupom cancelado com sucesso + conteúdo CF-e-SAT cancelado.|||" + EncodeBase64(xml);
            fiscal = true;
        }
    } else if (comando == "ConsultarNumeroSessao" || comando == "ConsultarUltimaSessaoFiscal") {
        // The stored answer comes back unchanged, with the session number it was first given
        // under, not that of the query. An unknown session gives 11003 for either command.
        const std::string alvo = comando == "ConsultarNumeroSessao" ? Arg(args, "cNumeroDeSessao") : e["ultima_fiscal"];
        auto it = e.find("r" + alvo);
        resposta = !alvo.empty() && it != e.end() ? it->second : s + "|11003|Sessão não existe|||";
    } else if (comando == "ConsultarStatusOperacional") {
        const std::string agora = Agora(e);
        // The last key's field is empty before the first sale and after a cancel. The "status27"
        // scenario drops one whole field and is not erased, so it lasts until it is set to 0 or
        // the state is cleared.
        resposta = s + "|10000|Resposta com Sucesso.|||" + e["serie"] +
                   "|DHCP|192.168.0.50|00:11:22:33:44:55|255.255.255.0|192.168.0.1|8.8.8.8|8.8.4.4|CONECTADO|ALTO|"
                   "2 GB|12 MB|" + agora + "|01.05.00|00.08|" + e["ultima_chave"] + "|35000000000000000000000000000000000000000001|" +
                   (Int(e, "cenario_status27") ? "" : "35000000000000000000000000000000000000000099|") + agora + "|" +
                   agora + "|20240101000000|20290101000000|0";
    } else if (comando == "ExtrairLogs") {
        resposta = s + "|15000|Transferência completa|||" + EncodeBase64("Log do SAT de teste\r\nComandos: " + e["comandos"] + "\r\n");
    } else if (comando == "TrocarCodigoDeAtivacao") {
        // The current code is checked before the new one and its confirmation; a failure of either
        // leaves the old code in force.
        const std::string novo = Arg(args, "novoCodigo");
        if (Arg(args, "codigoDeAtivacao") != e["codigo"])
            resposta = s + "|18001|Código de ativação inválido.|||";
        else if (novo.empty() || novo != Arg(args, "confNovoCodigo"))
            resposta = s + "|18002|Código de ativação novo e confirmação não conferem.|||";
        else {
            e["codigo"] = novo;
            resposta = s + "|18000|Código de ativação alterado com sucesso.|||";
        }
    } else if (comando == "ConsultarSAT") {
        resposta = s + "|08000|SAT em operação|||";
    } else {
        // The remaining commands, such as activation and blocking, have no effect on the simulated
        // device beyond the count and the kept answer.
        resposta = s + "|" + sucesso + "|Comando executado com sucesso.|||";
    }

    if (guardar && !Int(e, "cenario_nao_guardar")) {
        // Like a device's memory, the answers of the last 8 sessions are kept.
        std::string& fila = e["fila"];
        fila += s + ",";
        if (std::count(fila.begin(), fila.end(), ',') > 8) {
            const size_t virgula = fila.find(',');
            const std::string velha = fila.substr(0, virgula);
            fila.erase(0, virgula + 1);
            // The last fiscal answer is spared when its session leaves the queue, so
            // ConsultarUltimaSessaoFiscal can still return it.
            if (velha != e["ultima_fiscal"]) e.erase("r" + velha);
        }
        e["r" + s] = resposta;
        if (fiscal) e["ultima_fiscal"] = s;
    }
    // Erased after any command, so it affects only the next one.
    e.erase("cenario_nao_guardar");
    // Done after the answer was stored, so the kept copy has the right session and a query can
    // recover it. Only the part before the first bar changes: session 123 is answered as 1123.
    if (const int n = Int(e, "cenario_trocar_sessao"); n > 0) {
        const size_t bar = resposta.find('|');
        resposta = std::to_string(sessao + 1000) + resposta.substr(bar);
        e["cenario_trocar_sessao"] = std::to_string(n - 1);
    }
    // The only save of a command: it comes before the answer is returned, and a program killed
    // earlier, such as during the "lento" wait, leaves the state as it was.
    Salvar(FPasta, e);
    return resposta;
}

}  // namespace vantre::test
