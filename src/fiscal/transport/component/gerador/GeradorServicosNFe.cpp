// The endpoint table of the NF-e and NFC-e web services, made at build time from the data the tax
// authorities publish:
//   autorizadores.json     which authority serves each state, per model ("55", "65");
//   wsnfe_4.00_mod55.xml,  the addresses of each authority's services in homologation and
//   wsnfe_4.00_mod65.xml   production, with their layout version, WSDL operation and method;
//   uri_consulta_nfce.json the NFC-e consumer query address of each state ("1" production,
//                          "2" homologation).
// It writes the table in INI form (sections "NFe_SP_P", "NFCe_BA_H" ..., a state served by another
// authority holding "Usar" and, for the NFC-e, its print addresses) and the C++ source that embeds
// it as the program's resource "DAZaNFeServicos".
//
// Usage: GeradorServicosNFe <data folder> <INI file> <C++ file>. Exits 1, naming the problem, when
// the data is incomplete; rows it cannot use are left out and listed at the head of the table.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Text.h"
#include "fiscal/transport/component/ServicosNFe.h"

namespace {

using Json = nlohmann::ordered_json;

struct Entrada {
    std::string Servico;  // key base in the table
    std::string Versao;   // "4.00"; empty: the key goes without version
    std::string URL;
    std::string Operacao, Metodo;
    bool Soap = true;     // false for the print addresses
};

// Entries of one place (state or authority) in one environment, in the order published.
using Entradas = std::vector<Entrada>;
struct Lugar {
    Entradas Homologacao, Producao;
};

struct Tabela {
    std::vector<std::string> Linhas;
    std::vector<std::string> DeixadosDeFora;
};

std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    if (!in) throw std::runtime_error("não foi possível ler " + caminho);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The authorities' place names as the table writes them.
std::string NomeDoLugar(const std::string& sigla) {
    if (sigla == "SVCAN") return "SVC-AN";
    if (sigla == "SVCRS") return "SVC-RS";
    return sigla;
}

std::string Atributo(xmlNodePtr no, const char* nome) {
    xmlChar* v = xmlGetProp(no, BAD_CAST nome);
    if (!v) return "";
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return vantre::Trim(s);
}

std::string Texto(xmlNodePtr no) {
    xmlChar* v = xmlNodeGetContent(no);
    if (!v) return "";
    std::string s = reinterpret_cast<const char*>(v);
    xmlFree(v);
    return vantre::Trim(s);
}

std::vector<xmlNodePtr> Filhos(xmlNodePtr no, const char* nome = nullptr) {
    std::vector<xmlNodePtr> out;
    for (xmlNodePtr c = no ? no->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!nome || xmlStrEqual(c->name, BAD_CAST nome))) out.push_back(c);
    return out;
}

// The places of one model file, by the sigla as published.
std::map<std::string, Lugar> LerServicos(const std::string& arquivo, const std::string& modelo,
                                         std::vector<std::string>& deixados) {
    xmlDocPtr doc = xmlReadFile(arquivo.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
    if (!doc) throw std::runtime_error(arquivo + " não é um XML bem formado");
    std::map<std::string, Lugar> lugares;
    for (xmlNodePtr uf : Filhos(xmlDocGetRootElement(doc), "UF")) {
        const auto siglas = Filhos(uf, "sigla");
        if (siglas.size() != 1) throw std::runtime_error(arquivo + ": UF sem sigla");
        const std::string sigla = Texto(siglas[0]);
        Lugar& lugar = lugares[sigla];
        for (const auto& [ambiente, destino] :
             {std::pair<const char*, Entradas*>{"homologacao", &lugar.Homologacao}, {"producao", &lugar.Producao}}) {
            for (xmlNodePtr amb : Filhos(uf, ambiente)) {
                for (xmlNodePtr s : Filhos(amb)) {
                    const std::string elemento = reinterpret_cast<const char*>(s->name);
                    Entrada e;
                    e.Servico = std::string(vantre::ServicoDoElementoPublicado(elemento));
                    e.URL = Texto(s);
                    e.Versao = Atributo(s, "version");
                    e.Operacao = Atributo(s, "operation");
                    e.Metodo = Atributo(s, "method");
                    const std::string onde = modelo + " " + sigla + " " + ambiente + " " + elemento +
                                             (e.Versao.empty() ? "" : " " + e.Versao);
                    if (e.Servico.empty()) {
                        deixados.push_back(onde + ": serviço fora da tabela");
                        continue;
                    }
                    if (e.URL.empty()) {
                        deixados.push_back(onde + ": sem endereço");
                        continue;
                    }
                    if (e.Servico == "URL-QRCode") {
                        // The QR-code address has no layout version: "200"/"300" are no QR versions.
                        e.Versao.clear();
                        e.Soap = false;
                    }
                    destino->push_back(e);
                }
            }
        }
    }
    xmlFreeDoc(doc);
    return lugares;
}

std::string Chave(const Entrada& e) { return e.Versao.empty() ? e.Servico : e.Servico + "_" + e.Versao; }

std::string NameSpace(const Entrada& e) { return std::string(vantre::kNameSpaceWsdlNFe) + e.Operacao; }

// Whether the authority names a service otherwise than the program does by default.
bool NomesProprios(const Entradas& entradas) {
    for (const Entrada& e : entradas) {
        if (!e.Soap) continue;
        const vantre::TNomesServicoNFe* n = vantre::NomesPadraoServicoNFe(e.Servico);
        if (!n || n->Operacao != e.Operacao || n->Metodo != e.Metodo) return true;
    }
    return false;
}

class Gerador {
public:
    Tabela Gerar(const std::string& pasta) {
        Tabela t;
        const Json autorizadores = Json::parse(LerArquivo(pasta + "/autorizadores.json"));
        const Json consulta = Json::parse(LerArquivo(pasta + "/uri_consulta_nfce.json"));
        const auto nfe = LerServicos(pasta + "/wsnfe_4.00_mod55.xml", "NFe", t.DeixadosDeFora);
        const auto nfce = LerServicos(pasta + "/wsnfe_4.00_mod65.xml", "NFCe", t.DeixadosDeFora);
        Modelo(t, "NFe", autorizadores.at("55"), nfe, nullptr);
        Modelo(t, "NFCe", autorizadores.at("65"), nfce, &consulta);
        // The published places no state uses.
        for (const auto* lugares : {&nfe, &nfce})
            for (const auto& [sigla, lugar] : *lugares)
                if (!usados_.count((lugares == &nfe ? "NFe " : "NFCe ") + sigla))
                    t.DeixadosDeFora.push_back(std::string(lugares == &nfe ? "NFe " : "NFCe ") + sigla +
                                               ": nenhum estado usa este autorizador");
        for (const auto& [nome, linhas] : nomesEspacos_) {
            t.Linhas.push_back("");
            t.Linhas.push_back("[" + nome + "]");
            for (const std::string& l : linhas) t.Linhas.push_back(l);
        }
        return t;
    }

private:
    void Modelo(Tabela& t, const std::string& modelo, const Json& estados, const std::map<std::string, Lugar>& lugares,
                const Json* consulta) {
        for (const auto& [estado, valor] : estados.items()) {
            const std::string autoridade = valor.get<std::string>();
            const auto proprio = lugares.find(estado);
            const auto servidor = lugares.find(autoridade);
            if (servidor == lugares.end())
                throw std::runtime_error(modelo + " " + estado + ": o autorizador " + autoridade +
                                         " não tem serviços publicados");
            usados_.insert(modelo + " " + autoridade);
            for (const char* amb : {"H", "P"}) {
                const bool producao = std::string(amb) == "P";
                const std::string secao = modelo + "_" + NomeDoLugar(estado) + "_" + amb;
                Entradas entradas;
                if (autoridade == estado) {
                    entradas = producao ? servidor->second.Producao : servidor->second.Homologacao;
                } else if (proprio != lugares.end()) {
                    usados_.insert(modelo + " " + estado);
                    // A state served by another authority keeps only its print addresses.
                    for (const Entrada& e : producao ? proprio->second.Producao : proprio->second.Homologacao) {
                        if (e.Soap)
                            t.DeixadosDeFora.push_back(modelo + " " + estado + " " + amb + " " + Chave(e) +
                                                       ": o estado é atendido por " + autoridade);
                        else
                            entradas.push_back(e);
                    }
                }
                if (consulta) {
                    const Json& porAmbiente = consulta->at(producao ? "1" : "2");
                    if (porAmbiente.contains(estado)) {
                        Entrada e;
                        e.Servico = "URL-ConsultaNFCe";
                        e.URL = vantre::Trim(porAmbiente.at(estado).get<std::string>());
                        e.Soap = false;
                        if (!e.URL.empty()) entradas.push_back(e);
                    }
                }
                t.Linhas.push_back("");
                t.Linhas.push_back("[" + secao + "]");
                for (const Entrada& e : entradas) t.Linhas.push_back(Chave(e) + "=" + e.URL);
                if (autoridade != estado)
                    t.Linhas.push_back("Usar=" + modelo + "_" + NomeDoLugar(autoridade) + "_" + amb);
                else if (entradas.empty())
                    throw std::runtime_error(secao + ": nenhum serviço publicado");
                if (NomesProprios(entradas)) {
                    std::vector<std::string> ns, acoes;
                    for (const Entrada& e : entradas) {
                        if (!e.Soap) continue;
                        ns.push_back(Chave(e) + "=" + NameSpace(e));
                        acoes.push_back(Chave(e) + "=" + NameSpace(e) + "/" + e.Metodo);
                    }
                    t.Linhas.push_back("WSDL=" + SecaoDeNomes("WSDL_" + secao, ns));
                    t.Linhas.push_back("SoapAction=" + SecaoDeNomes("SOAP_" + secao, acoes));
                }
            }
        }
    }

    // The name of a section with these lines: one already written, or a new one.
    std::string SecaoDeNomes(const std::string& nome, const std::vector<std::string>& linhas) {
        for (const auto& [existente, conteudo] : nomesEspacos_)
            if (conteudo == linhas) return existente;
        nomesEspacos_.emplace_back(nome, linhas);
        return nome;
    }

    std::set<std::string> usados_;
    std::vector<std::pair<std::string, std::vector<std::string>>> nomesEspacos_;
};

// A C++ string literal of one line of text.
std::string Literal(const std::string& s) {
    std::string out = "\"";
    char b[8];
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f || c == '?') {
            std::snprintf(b, sizeof b, "\\%03o", c);  // '?' too: no trigraph can form
            out += b;
        } else {
            out += char(c);
        }
    }
    return out + "\\n\"";
}

void Gravar(const std::string& caminho, const std::string& texto) {
    const std::string temporario = caminho + ".tmp";
    {
        std::ofstream out(temporario, std::ios::binary | std::ios::trunc);
        out << texto;
        if (!out.flush()) throw std::runtime_error("não foi possível gravar " + temporario);
    }
    if (std::rename(temporario.c_str(), caminho.c_str()) != 0)
        throw std::runtime_error("não foi possível gravar " + caminho);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "uso: %s <pasta dos dados> <arquivo INI> <arquivo C++>\n", argv[0]);
        return 2;
    }
    try {
        Gerador g;
        const Tabela t = g.Gerar(argv[1]);
        std::vector<std::string> linhas = {
            "; Endereços dos serviços da NF-e e da NFC-e, gerados dos dados publicados pelos autorizadores.",
            "; Seções: modelo_lugar_ambiente (P produção, H homologação); \"Usar\" remete à seção do autorizador."};
        for (const std::string& d : t.DeixadosDeFora) linhas.push_back("; Deixado de fora: " + d);
        linhas.insert(linhas.end(), t.Linhas.begin(), t.Linhas.end());

        std::string ini, cpp;
        cpp = "// Generated by GeradorServicosNFe from the authorities' data: do not edit.\n"
              "#include <string_view>\n\n"
              "namespace vantre {\n\n"
              "std::string_view RecursoDAZaNFeServicos() {\n"
              "    static constexpr char kTexto[] =\n";
        for (const std::string& l : linhas) {
            ini += l + "\n";
            cpp += "        " + Literal(l) + "\n";
        }
        cpp += "        ;\n    return std::string_view(kTexto, sizeof kTexto - 1);\n}\n\n}  // namespace vantre\n";
        Gravar(argv[2], ini);
        Gravar(argv[3], cpp);
        for (const std::string& d : t.DeixadosDeFora) std::printf("Deixado de fora: %s\n", d.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "GeradorServicosNFe: %s\n", e.what());
        return 1;
    }
    return 0;
}
