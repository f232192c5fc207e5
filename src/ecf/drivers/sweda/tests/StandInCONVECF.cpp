// A stand-in of Sweda's CONVECF library for the tests (the entry points of both Sweda drivers): every call is recorded in order with its
// arguments; the files a call would write are written (or omitted when the test asks), binary
// images under <folder>/SWEDA/<serial number>/ as the library leaves them; each function answers
// 1 or the result the test set. The control functions (StandIn_*) are the tests' own.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::mutex gMutex;
std::string gChamadas;
std::map<std::string, int> gResultados;
std::string gSerie, gSerieMFD, gPasta;
bool gOmite = false;

int Registra(const std::string& funcao, const std::vector<std::string>& args) {
    std::string linha = funcao + "(";
    for (size_t i = 0; i < args.size(); ++i) linha += (i ? ", " : "") + args[i];
    gChamadas += linha + ")\n";
    auto it = gResultados.find(funcao);
    return it == gResultados.end() ? 1 : it->second;
}

std::string Caminho(const std::string& arquivo) {
    if (arquivo.empty() || arquivo[0] == '/') return arquivo;
    return gPasta + arquivo;
}

void Grava(const std::string& caminho, const std::string& conteudo) {
    if (gOmite || caminho.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(caminho).parent_path(), ec);
    std::ofstream(caminho, std::ios::binary) << conteudo;
}

std::string Texto(const char* s) { return s ? s : "(null)"; }

}  // namespace

extern "C" {

int ECF_AbreConnectC(int porta, const char* pasta) {
    std::lock_guard<std::mutex> l(gMutex);
    gPasta = Texto(pasta);
    const int r = Registra("ECF_AbreConnectC", {std::to_string(porta), gPasta});
    std::ifstream ini(gPasta + "SWC.INI");
    std::string linha, lido;
    while (std::getline(ini, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (!linha.empty()) lido += (lido.empty() ? "" : "|") + linha;
    }
    gChamadas += "SWC.INI: " + lido + "\n";
    return r;
}

int ECF_AbrePortaSerial() {
    std::lock_guard<std::mutex> l(gMutex);
    return Registra("ECF_AbrePortaSerial", {});
}

int ECF_DownloadMFD(const char* arquivo, const char* tipo, const char* inicio, const char* fim, const char* usuario) {
    std::lock_guard<std::mutex> l(gMutex);
    const int r = Registra("ECF_DownloadMFD", {Texto(arquivo), Texto(tipo), Texto(inicio), Texto(fim), Texto(usuario)});
    if (r == 1) {
        Grava(Caminho(Texto(arquivo)), "MFD " + Texto(tipo) + " " + Texto(inicio) + " " + Texto(fim));
        if (!gSerie.empty()) Grava(gPasta + "SWEDA/" + gSerie + "/" + gSerieMFD + ".MFD", "imagem MFD");
    }
    return r;
}

int ECF_DownloadMF(const char* arquivo) {
    std::lock_guard<std::mutex> l(gMutex);
    const int r = Registra("ECF_DownloadMF", {Texto(arquivo)});
    if (r == 1) {
        Grava(Caminho(Texto(arquivo)), "MF");
        if (!gSerie.empty()) Grava(gPasta + "SWEDA/" + gSerie + "/" + gSerie + ".MF", "imagem MF");
    }
    return r;
}

int ECF_ReproduzirMemoriaFiscalMFD(const char* tipo, const char* inicio, const char* fim, const char* arquivo,
                                   const char* imagem) {
    std::lock_guard<std::mutex> l(gMutex);
    const int r = Registra("ECF_ReproduzirMemoriaFiscalMFD",
                           {Texto(tipo), Texto(inicio), Texto(fim), Texto(arquivo), Texto(imagem)});
    if (r == 1) Grava(Caminho(Texto(arquivo)), "Arquivo " + Texto(tipo));
    return r;
}

int ECF_GeraRegistrosCAT52MFD(const char* imagem, const char* data) {
    std::lock_guard<std::mutex> l(gMutex);
    return Registra("ECF_GeraRegistrosCAT52MFD", {Texto(imagem), Texto(data)});
}

int ECF_FechaPortaSerial() {
    std::lock_guard<std::mutex> l(gMutex);
    return Registra("ECF_FechaPortaSerial", {});
}

// ---- the tests' controls ----

void StandIn_Reinicia() {
    std::lock_guard<std::mutex> l(gMutex);
    gChamadas.clear();
    gResultados.clear();
    gSerie.clear();
    gSerieMFD.clear();
    gOmite = false;
}

void StandIn_DefineResultado(const char* funcao, int resultado) {
    std::lock_guard<std::mutex> l(gMutex);
    gResultados[funcao] = resultado;
}

// Where the images go: SWEDA/<serie>/<serie>.MF and SWEDA/<serie>/<serieMFD>.MFD.
void StandIn_DefineSerie(const char* serie, const char* serieMFD) {
    std::lock_guard<std::mutex> l(gMutex);
    gSerie = Texto(serie);
    gSerieMFD = Texto(serieMFD);
}

void StandIn_OmiteArquivos(int omite) {
    std::lock_guard<std::mutex> l(gMutex);
    gOmite = omite != 0;
}

// The calls so far, one a line; valid until the next call.
const char* StandIn_Chamadas() {
    static std::string copia;
    std::lock_guard<std::mutex> l(gMutex);
    copia = gChamadas;
    return copia.c_str();
}

}  // extern "C"
