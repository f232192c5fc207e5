#include "SefazTestServer.h"

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <openssl/evp.h>
#include <zlib.h>

namespace vantre::test {

namespace {

const std::string kNS = "http://www.portalfiscal.inf.br/nfe";

void Silencio(void*, const char*, ...) {}

std::string Nome(xmlNodePtr n) { return n && n->name ? reinterpret_cast<const char*>(n->name) : ""; }

xmlNodePtr Filho(xmlNodePtr pai, const std::string& nome) {
    if (!pai) return nullptr;
    for (xmlNodePtr c = pai->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && Nome(c) == nome) return c;
    return nullptr;
}

xmlNodePtr PrimeiroElemento(xmlNodePtr pai) {
    if (!pai) return nullptr;
    for (xmlNodePtr c = pai->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE) return c;
    return nullptr;
}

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

std::string Caminho(xmlNodePtr n, std::initializer_list<const char*> nomes) {
    for (const char* nome : nomes) n = Filho(n, nome);
    return Texto(n);
}

xmlDocPtr Ler(const std::string& xml) {
    return xmlReadMemory(xml.data(), int(xml.size()), "pedido.xml", "UTF-8",
                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

std::string Serializar(xmlNodePtr n) {
    xmlBufferPtr b = xmlBufferCreate();
    xmlNodeDump(b, n->doc, n, 0, 0);
    std::string s(reinterpret_cast<const char*>(xmlBufferContent(b)), size_t(xmlBufferLength(b)));
    xmlBufferFree(b);
    return s;
}

bool Base64(const std::string& texto, std::string& bytes) {
    std::string limpo;
    for (char c : texto)
        if (!isspace(static_cast<unsigned char>(c))) limpo += c;
    if (limpo.empty() || limpo.size() % 4) return false;
    bytes.assign(limpo.size() / 4 * 3, '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                  reinterpret_cast<const unsigned char*>(limpo.data()), int(limpo.size()));
    if (n < 0) return false;
    size_t pad = 0;
    if (limpo.back() == '=') ++pad;
    if (limpo.size() > 1 && limpo[limpo.size() - 2] == '=') ++pad;
    bytes.resize(size_t(n) - pad);
    return true;
}

bool Gunzip(const std::string& dados, std::string& saida) {
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.data()));
    z.avail_in = uInt(dados.size());
    char bloco[16384];
    int rc = Z_OK;
    while (rc == Z_OK && saida.size() < 20 * 1024 * 1024) {
        z.next_out = reinterpret_cast<Bytef*>(bloco);
        z.avail_out = sizeof bloco;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        saida.append(bloco, sizeof bloco - z.avail_out);
        if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END;
}

// One line for xMotivo: no line breaks, at most 255 characters, escaped.
std::string Motivo(const std::string& texto) {
    std::string s;
    for (char c : texto) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (c == ' ' && (s.empty() || s.back() == ' ')) continue;
        s += c;
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    if (s.size() > 200) {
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
    return e.empty() ? "Erro" : e;
}

std::string Envelope(const std::string& operacao, const std::string& resultado, const std::string& elemento = "nfeResultMsg") {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body><" + elemento + " xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/" + operacao + "\">" + resultado +
           "</" + elemento + "></soap:Body></soap:Envelope>";
}

std::string Operacao(const std::string& servico) {
    if (servico == "consStatServ") return "NFeStatusServico4";
    if (servico == "enviNFe") return "NFeAutorizacao4";
    if (servico == "consReciNFe") return "NFeRetAutorizacao4";
    if (servico == "consSitNFe") return "NFeConsultaProtocolo4";
    if (servico == "inutNFe") return "NFeInutilizacao4";
    if (servico == "envEvento") return "NFeRecepcaoEvento4";
    return servico;
}

// The schema of the message's own version when the package holds it ("consStatServ_v3.10.xsd").
std::string SchemaDaVersao(const std::string& schema, const std::string& mensagem) {
    const size_t v = mensagem.find("versao=\"");
    const size_t s = schema.find("_v");
    if (v == std::string::npos || s == std::string::npos) return schema;
    const std::string versao = mensagem.substr(v + 8, 4);
    const std::string outro = schema.substr(0, s + 2) + versao + ".xsd";
    FILE* f = fopen((SefazTestServer::PastaSchemas() + "/" + outro).c_str(), "r");
    if (!f) return schema;
    fclose(f);
    return outro;
}

std::mutex schemasMutex;
std::map<std::string, xmlSchemaPtr>& Schemas() {
    static std::map<std::string, xmlSchemaPtr> s;
    return s;
}

}  // namespace

std::string SefazTestServer::PastaSchemas() {
    const char* d = std::getenv("VANTRE_SHARED_DIR");
    return std::string(d ? d : "/work/shared") + "/data/nfe-schemas/PL_009_V4";
}

std::string SefazTestServer::ValidarSchema(const std::string& xml, const std::string& schema) {
    std::lock_guard<std::mutex> l(schemasMutex);
    xmlSetGenericErrorFunc(nullptr, Silencio);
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
            if (t->empty()) *t = e && e->message ? e->message : "inválido";
        },
        &erro);
    if (xmlSchemaValidateDoc(vc, doc) != 0 && erro.empty()) erro = "inválido";
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    return erro;
}

SefazTestServer::SefazTestServer() : https_(std::make_unique<HttpsTestServer>(true, true)) {
    servicos_["consStatServ"] = {"consStatServ_v4.00.xsd", nullptr};
    servicos_["enviNFe"] = {"enviNFe_v4.00.xsd", nullptr};
    servicos_["consReciNFe"] = {"consReciNFe_v4.00.xsd", nullptr};
    servicos_["consSitNFe"] = {"consSitNFe_v4.00.xsd", nullptr};
    https_->Handle([this](const HttpsRequest& r) { return Atender(r); });
}

SefazTestServer::~SefazTestServer() = default;

int SefazTestServer::Port() const { return https_->Port(); }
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

void SefazTestServer::StatusDasNotas(std::vector<int> cStats) {
    std::lock_guard<std::mutex> l(mutex_);
    statusNotas_.assign(cStats.begin(), cStats.end());
}

void SefazTestServer::ConsultasEmProcessamento(int n) {
    std::lock_guard<std::mutex> l(mutex_);
    emProcessamento_ = n;
}

void SefazTestServer::Falha(const std::string& servico, SefazRoteiroFalha roteiro) {
    std::lock_guard<std::mutex> l(mutex_);
    falhas_[servico].push_back(roteiro);
}

void SefazTestServer::VerificarDuplicidade(bool sim) {
    std::lock_guard<std::mutex> l(mutex_);
    duplicidade_ = sim;
}

void SefazTestServer::Registrar(const std::string& servico, const std::string& schema, TratadorServico tratador) {
    std::lock_guard<std::mutex> l(mutex_);
    servicos_[servico] = {schema, std::move(tratador)};
}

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

std::string SefazTestServer::DataHora() const {
    const std::time_t t = std::time(nullptr) + std::time_t(deslocamentoMin_) * 60;
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[40];
    std::strftime(b, sizeof b, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
    return b;
}

HttpsAnswer SefazTestServer::Atender(const HttpsRequest& r) {
    SefazPedido p;
    p.Http = r;
    xmlDocPtr doc = Ler(r.Body);
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    xmlNodePtr corpo = Filho(raiz, "Body");
    xmlNodePtr dados = PrimeiroElemento(corpo);
    p.TemCabecalho = Filho(Filho(raiz, "Header"), "nfeCabecMsg") != nullptr;
    if (dados && Nome(dados) == "nfeDadosMsgZip") {
        p.Zipado = true;
        std::string gz, xml;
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

    SefazRoteiroFalha falha{SefazFalha::Atraso, false, 0};
    bool comFalha = false;
    {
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
        else if (s != servicos_.end())
            p.ErroSchema = ValidarSchema(p.Mensagem, SchemaDaVersao(s->second.Schema, p.Mensagem));
        else
            p.ErroSchema = "Serviço desconhecido: " + p.Servico;
        pedidos_.push_back(p);
    }

    const std::string operacao = Operacao(p.Servico);
    HttpsAnswer a;
    if (comFalha) {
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
                std::lock_guard<std::mutex> l(mutex_);
                if (p.Servico == "consStatServ") {
                    outro.Mensagem = "<consReciNFe versao=\"4.00\"><tpAmb>2</tpAmb><nRec>000000000000000</nRec></consReciNFe>";
                    a.Body = Envelope("NFeRetAutorizacao4", ConsReciXml(outro));
                } else {
                    outro.Mensagem.clear();
                    a.Body = Envelope("NFeStatusServico4", StatusXml(outro));
                }
                return a;
            }
            case SefazFalha::Doctype:
                a.Body = "<?xml version=\"1.0\"?><!DOCTYPE soap:Envelope [<!ENTITY x \"y\">]>" +
                         Envelope(operacao, "<retConsStatServ>&x;</retConsStatServ>").substr(38);
                return a;
            default: break;
        }
    }
    const std::string resultado = Processar(p);
    a.Body = Envelope(operacao, resultado);
    if (comFalha) {
        switch (falha.Tipo) {
            case SefazFalha::Atraso: a.DelayMs = falha.DelayMs; break;
            case SefazFalha::AutorizarEPerder: a.DelayMs = falha.DelayMs; a.CutAfter = 0; break;
            case SefazFalha::Corte: a.CutAfter = a.Body.size() / 2; break;
            case SefazFalha::Truncado: a.Body = a.Body.substr(0, a.Body.size() / 2); break;
            default: break;
        }
    }
    return a;
}

std::string SefazTestServer::Processar(const SefazPedido& p) {
    std::lock_guard<std::mutex> l(mutex_);
    if (p.Servico == "consStatServ") return StatusXml(p);
    if (p.Servico == "enviNFe") return EnviNFeXml(p);
    if (p.Servico == "consReciNFe") return ConsReciXml(p);
    auto s = servicos_.find(p.Servico);
    if (s != servicos_.end() && s->second.Tratador) return s->second.Tratador(p);
    if (p.Servico == "consSitNFe") return ConsSitXml(p);
    return "";
}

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
    if (!invalido && statusCStat_ == 107) x += "<tMed>" + std::to_string(tMed_) + "</tMed>";
    return x + "</retConsStatServ>";
}

std::string SefazTestServer::Protocolo(const std::string& chave, int cStat, const std::string& xMotivo,
                                       const std::string& digVal, const std::string& tpAmb) {
    std::string x = "<protNFe versao=\"4.00\"><infProt><tpAmb>" + tpAmb + "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><chNFe>" +
                    chave + "</chNFe><dhRecbto>" + DataHora() + "</dhRecbto>";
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
        case 539: return "Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso";
        default: return "Rejeição: Status de teste " + std::to_string(cStat);
    }
}

}  // namespace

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
        if (chave.rfind("NFe", 0) == 0) chave = chave.substr(3);
        const std::string numero = Caminho(inf, {"emit", "CNPJ"}) + Caminho(inf, {"emit", "CPF"}) + "-" +
                                   Caminho(inf, {"ide", "mod"}) + "-" + Caminho(inf, {"ide", "serie"}) + "-" +
                                   Caminho(inf, {"ide", "nNF"});
        const std::string digest = Caminho(n, {"Signature", "SignedInfo", "Reference", "DigestValue"});
        int cStat = 100;
        std::string motivo;
        if (duplicidade_ && chaves_.count(chave)) {
            cStat = 204;
        } else if (duplicidade_ && numeros_.count(numero) && numeros_[numero] != chave) {
            cStat = 539;
            motivo = MotivoDoStatus(539) + " [chNFe:" + numeros_[numero] + "]";
        } else if (!statusNotas_.empty()) {
            cStat = statusNotas_.front();
            statusNotas_.pop_front();
        }
        if (motivo.empty()) motivo = MotivoDoStatus(cStat);
        const bool autorizada = cStat == 100 || cStat == 150;
        if (autorizada || cStat == 110 || cStat == 301 || cStat == 302) {
            chaves_.insert(chave);
            numeros_[numero] = chave;
            if (autorizada) ++autorizacoes_;
        }
        protocolos.push_back(Protocolo(chave, cStat, motivo, autorizada || cStat == 110 ? digest : "", tpAmb));
        if (autorizada || cStat == 110 || cStat == 301 || cStat == 302) protocolosNota_[chave] = protocolos.back();
    }
    xmlFreeDoc(d);
    if (sincrono && protocolos.size() == 1) return fim(104, "Lote processado", protocolos[0]);
    const std::string recibo = std::to_string(proximoRecibo_++);
    recibos_[recibo] = {protocolos, emProcessamento_, tpAmb};
    return fim(103, "Lote recebido com sucesso",
               "<infRec><nRec>" + recibo + "</nRec><tMed>1</tMed></infRec>");
}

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
        const size_t a = protocolo.find("<cStat>") + 7;
        cStat = std::stoi(protocolo.substr(a, protocolo.find('<', a) - a));
        motivo = MotivoDoStatus(cStat);
    }
    std::string x = "<retConsSitNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
                    "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                    Motivo(motivo) + "</xMotivo><cUF>35</cUF><dhRecbto>" + DataHora() + "</dhRecbto>";
    if (cStat != 215) x += "<chNFe>" + chave + "</chNFe>";
    return x + protocolo + "</retConsSitNFe>";
}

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
        --it->second.Restantes;
        cStat = 105;
        motivo = "Lote em processamento";
    } else {
        for (const std::string& prot : it->second.Protocolos) protocolos += prot;
    }
    if (nRec.size() != 15) nRec = "000000000000000";
    return "<retConsReciNFe xmlns=\"" + kNS + "\" versao=\"4.00\"><tpAmb>" + tpAmb +
           "</tpAmb><verAplic>SEFAZ-TESTE</verAplic><nRec>" + nRec + "</nRec><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + Motivo(motivo) + "</xMotivo><cUF>35</cUF><dhRecbto>" + DataHora() + "</dhRecbto>" +
           protocolos + "</retConsReciNFe>";
}

}  // namespace vantre::test
