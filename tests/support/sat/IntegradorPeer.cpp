/*
 * Polls the input folder on its own thread, takes each command file out of it, records it, and
 * turns it into a call on the device core, whose answer is wrapped in XML for the output folder.
 * Rodar finds and reads the files and Atender parses and answers them on the same thread, so
 * commands run one after another. The mutex guards only the list of taken commands, which tests
 * copy from their own thread. The mode is atomic because it can change while the loop runs.
 */
#include "sat/IntegradorPeer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace vantre::test {

namespace {
// A null node gives an empty string, so a missing element can be read without a check of its own.
std::string Conteudo(xmlNode* n) {
    xmlChar* c = xmlNodeGetContent(n);
    std::string r = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return r;
}
// Looks at direct children only and accepts a null parent, which lets lookups be nested: one
// missing level makes the whole chain null.
xmlNode* Filho(xmlNode* pai, const char* nome) {
    for (xmlNode* n = pai ? pai->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, BAD_CAST nome)) return n;
    return nullptr;
}
std::string Atributo(xmlNode* n, const char* nome) {
    xmlChar* a = n ? xmlGetProp(n, BAD_CAST nome) : nullptr;
    std::string r = a ? reinterpret_cast<const char*>(a) : "";
    xmlFree(a);
    return r;
}
// Works character by character, so the ampersand of an entity just written is not escaped again.
std::string Escapar(const std::string& s) {
    std::string r;
    for (char c : s) r += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return r;
}

// The MF-e's method names, by the library's command names.
const std::map<std::string, std::string> kMetodos = {
    {"AtivarMFe", "AtivarSAT"}, {"AtualizarSoftwareMFe", "AtualizarSoftwareSAT"}, {"BloquearMFe", "BloquearSAT"},
    {"DesbloquearMFe", "DesbloquearSAT"}, {"ConsultarMFe", "ConsultarSAT"},
    {"ConsultarStatusOperacionalMFE", "ConsultarStatusOperacional"},
    {"ConfigurarInterfaceDeRedeMFE", "ConfigurarInterfaceDeRede"}};
}  // namespace

IntegradorPeer::IntegradorPeer(std::string pastaInput, std::string pastaOutput, Modo modo, int atrasoMs)
    : FInput(std::move(pastaInput)), FOutput(std::move(pastaOutput)), FModo(modo), FAtraso(atrasoMs) {
    fs::create_directories(FInput);
    fs::create_directories(FOutput);
    // Started last, when the folders and all members it uses exist, since it begins polling at
    // once.
    FThread = std::thread([this] { Rodar(); });
}

IntegradorPeer::~IntegradorPeer() {
    // Seen at the next turn of the loop, so a pass over the folder already begun is finished
    // first. The join is required: destroying a running std::thread ends the program.
    FParar = true;
    FThread.join();
}

std::vector<IntegradorPeer::Comando> IntegradorPeer::Recebidos() {
    std::lock_guard l(FMutex);
    return FRecebidos;
}

void IntegradorPeer::Rodar() {
    const auto inicio = std::chrono::steady_clock::now();
    // Bounded: a test never keeps a peer for more than two minutes.
    while (!FParar && std::chrono::steady_clock::now() - inicio < std::chrono::minutes(2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (FModo == Modo::Nunca) continue;
        // The delay counts from the start of the thread, not from a file's arrival: with 300,
        // nothing is taken in the first 300 ms and later files are taken promptly.
        if (FModo == Modo::Tardio && std::chrono::steady_clock::now() - inicio < std::chrono::milliseconds(FAtraso)) continue;
        // With the error code, a folder that can't be opened gives an empty pass instead of an
        // exception, which would end the program from this thread.
        std::error_code ec;
        for (const auto& entrada : fs::directory_iterator(FInput, ec)) {
            if (entrada.path().extension() != ".xml") continue;
            // A re-sent command carries the time of its re-send after the session: "<method>-<date>-<session>-hhnnss".
            const std::string nome = entrada.path().stem().string();
            // A first send has two hyphens and is left in place; the re-send time adds the third.
            if (FModo == Modo::Reenviado && std::count(nome.begin(), nome.end(), '-') < 3) continue;
            std::ifstream f(entrada.path(), std::ios::binary);
            std::ostringstream s;
            s << f.rdbuf();
            f.close();
            fs::remove(entrada.path(), ec);
            {
                // Recorded before it is answered, so a test that has seen the answer also finds
                // the command. The lock is released before Atender, which may be slow.
                std::lock_guard l(FMutex);
                FRecebidos.push_back({entrada.path().filename().string(), s.str()});
            }
            Atender(entrada.path().filename().string(), s.str());
        }
    }
}

void IntegradorPeer::Atender(const std::string& arquivo, const std::string& texto) {
    xmlDocPtr doc = xmlReadMemory(texto.data(), int(texto.size()), "cmd.xml", "ISO-8859-1",
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    xmlNode* raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
    // An unreadable document leaves the root null, and the identifier, method and arguments then
    // come out empty.
    const std::string id = Conteudo(Filho(Filho(raiz, "Identificador"), "Valor"));
    xmlNode* metodo = Filho(Filho(raiz, "Componente"), "Metodo");
    std::string nome = Atributo(metodo, "Nome");
    std::map<std::string, std::string> args;
    for (xmlNode* p = Filho(metodo, "Parametros") ? Filho(metodo, "Parametros")->children : nullptr; p; p = p->next)
        if (p->type == XML_ELEMENT_NODE) args[Conteudo(Filho(p, "Nome"))] = Conteudo(Filho(p, "Valor"));
    if (doc) xmlFreeDoc(doc);
    if (auto it = kMetodos.find(nome); it != kMetodos.end()) nome = it->second;
    if (args.count("dadosConfiguracao")) {
        std::string& d = args["dadosConfiguracao"];
        // The core gets the configuration without its closing bars: "abc|||" becomes "abc".
        if (d.size() >= 3 && d.ends_with("|||")) d.resize(d.size() - 3);
    }

    std::string resposta;
    if (!nome.empty()) {
        const int sessao = args.count("numeroSessao") ? std::atoi(args["numeroSessao"].c_str()) : std::atoi(id.c_str());
        resposta = FNucleo.Executar(nome, sessao, args);
    } else {
        resposta = "validador: " + arquivo;
    }
    // The inner block closes the stream before the rename, so the ".xml" name appears only once
    // the content is written.
    auto escrever = [this](const std::string& sessao, const std::string& corpo) {
        const std::string base = FOutput + "/resposta-" + sessao;
        {
            std::ofstream f(base + ".tmp", std::ios::binary | std::ios::trunc);
            f << "<Integrador><Identificador><Valor>" << sessao << "</Valor></Identificador>" << corpo << "</Integrador>";
        }
        fs::rename(base + ".tmp", base + ".xml");
    };
    // For identifier 100 this leaves "resposta-107.xml" first, and the right answer follows below.
    if (FModo == Modo::OutraSessao) escrever(std::to_string(std::atoi(id.c_str()) + 7), "<IntegradorResposta><Codigo>AP</Codigo><Valor>outra</Valor></IntegradorResposta>");
    if (FModo == Modo::ErroEE)
        escrever(id, "<IntegradorResposta><Codigo>EE</Codigo><Valor>Erro</Valor></IntegradorResposta><Resposta><retorno><![CDATA[" +
                         resposta + "]]></retorno></Resposta><Erro>Falha no integrador de teste</Erro>");
    else
        escrever(id, "<IntegradorResposta><Codigo>AP</Codigo><Valor>Aprovado</Valor></IntegradorResposta><Resposta><retorno>" +
                         Escapar(resposta) + "</retorno></Resposta>");
}

}  // namespace vantre::test
