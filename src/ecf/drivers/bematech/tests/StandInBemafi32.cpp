// A stand-in of the printer maker's library "Bemafi32.so" for the Bematech driver's tests: the
// eleven functions the driver uses, each recorded with its arguments in the order of the calls,
// results set per function by the test (1 otherwise), a settable version, and the files the
// functions make written or left out as the test asks. The test keeps the library loaded itself
// and drives it through the StandInBema_ functions.
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Anota takes this lock itself and std::mutex is not recursive, so a function that also needs it
// must take it after Anota has returned, as Bematech_FI_VersaoDll does.
std::mutex g_mutex;
std::vector<std::string> g_chamadas;
// One queue per function name; Anota takes results from the front, and an empty queue counts the
// same as none.
std::map<std::string, std::vector<int>> g_resultados;
std::string g_versao = "6.1.1.6";
bool g_omite = false;

// Building a std::string from a null pointer is undefined, so null becomes "(null)", which the
// record can tell apart from an empty argument.
std::string Arg(const char* t) { return t ? std::string(t) : std::string("(null)"); }

// Records the call before it picks the result, so a call set to fail is recorded too. Anota("F",
// {"a", "b"}) adds "F(a|b)"; a call without arguments adds "F()".
int Anota(const std::string& funcao, const std::vector<std::string>& argumentos) {
    std::lock_guard<std::mutex> l(g_mutex);
    std::string linha = funcao + "(";
    for (size_t i = 0; i < argumentos.size(); ++i) linha += (i ? "|" : "") + argumentos[i];
    g_chamadas.push_back(linha + ")");
    auto it = g_resultados.find(funcao);
    if (it == g_resultados.end() || it->second.empty()) return 1;
    // Each result serves one call: with 0 and 1 queued the first call gets 0, the second 1, and
    // the third falls back to 1.
    const int r = it->second.front();
    it->second.erase(it->second.begin());
    return r;
}

// Hands on the result Anota gave, unchanged. The file is made only for result 1, a name that is
// not null and g_omite off; with g_omite on the caller still gets 1 but no file is written.
int Arquivo(int resultado, const char* nome) {
    if (resultado == 1 && nome && !g_omite) std::ofstream(nome) << "Bemafi32 stand-in\n";
    return resultado;
}

}  // namespace

extern "C" {

// ---- the test's controls ----

void StandInBema_Reinicia() {
    std::lock_guard<std::mutex> l(g_mutex);
    g_chamadas.clear();
    g_resultados.clear();
    // Keep this the same as g_versao's initial value, so that a reset equals a fresh load.
    g_versao = "6.1.1.6";
    g_omite = false;
}

void StandInBema_Versao(const char* versao) {
    std::lock_guard<std::mutex> l(g_mutex);
    g_versao = versao;
}

// The results of the next calls of `funcao`, separated by ",".
void StandInBema_Resultados(const char* funcao, const char* lista) {
    std::lock_guard<std::mutex> l(g_mutex);
    // New results go behind those still waiting; StandInBema_Reinicia is what drops them.
    std::vector<int>& r = g_resultados[funcao];
    std::string s = lista;
    size_t inicio = 0;
    // For "0,1" the first round finds the comma at 1, stores 0 and moves to 2; the second finds
    // none, stores 1 and leaves. Every piece must start with a number, since std::stoi throws on
    // an empty one.
    while (inicio <= s.size()) {
        const size_t v = s.find(',', inicio);
        r.push_back(std::stoi(s.substr(inicio, v == std::string::npos ? std::string::npos : v - inicio)));
        if (v == std::string::npos) break;
        inicio = v + 1;
    }
}

void StandInBema_OmiteArquivos(int omite) {
    std::lock_guard<std::mutex> l(g_mutex);
    g_omite = omite != 0;
}

// The calls so far, one a line; returns the length the whole text needs.
int StandInBema_Chamadas(char* buffer, int tamanho) {
    std::lock_guard<std::mutex> l(g_mutex);
    std::string t;
    for (const auto& c : g_chamadas) t += c + "\n";
    if (buffer && tamanho > 0) {
        // One byte is kept for the terminator, so a short buffer gets a cut text that still ends
        // in zero.
        const size_t n = std::min(t.size(), size_t(tamanho - 1));
        std::memcpy(buffer, t.data(), n);
        buffer[n] = '\0';
    }
    // Counts the terminator: a single "F()" with its newline is four characters and gives 5. A
    // call with a null buffer therefore tells the size to allocate.
    return int(t.size()) + 1;
}

// ---- the library ----

int Bematech_FI_VersaoDll(char* versao) {
    const int r = Anota("Bematech_FI_VersaoDll", {});
    if (r == 1) {
        std::lock_guard<std::mutex> l(g_mutex);
        std::string v = g_versao.substr(0, 10);
        std::memcpy(versao, v.data(), v.size());  // the buffer holds 10 characters
    }
    return r;
}

int Bematech_FI_ReloadINIFile() { return Anota("Bematech_FI_ReloadINIFile", {}); }
int Bematech_FI_AbrePortaSerial() { return Anota("Bematech_FI_AbrePortaSerial", {}); }
int Bematech_FI_FechaPortaSerial() { return Anota("Bematech_FI_FechaPortaSerial", {}); }

int Bematech_FI_ArquivoMFDPath(const char* origem, const char* destino, const char* inicio, const char* fim,
                               const char* tipo, const char* usuario, int geracao, const char* chave1,
                               const char* chave2, int unico) {
    return Arquivo(Anota("Bematech_FI_ArquivoMFDPath",
                         {Arg(origem), Arg(destino), Arg(inicio), Arg(fim), Arg(tipo), Arg(usuario),
                          std::to_string(geracao), Arg(chave1), Arg(chave2), std::to_string(unico)}),
                   destino);
}

int Bematech_FI_EspelhoMFD(const char* arquivo, const char* inicio, const char* fim, const char* tipo,
                           const char* usuario, const char* chave1, const char* chave2) {
    return Arquivo(Anota("Bematech_FI_EspelhoMFD", {Arg(arquivo), Arg(inicio), Arg(fim), Arg(tipo),
                                                    Arg(usuario), Arg(chave1), Arg(chave2)}),
                   arquivo);
}

// Makes no file even for result 1, unlike the other functions here that take a file name.
int Bematech_FI_GeraRegistrosCAT52MFD(const char* arquivo, const char* data) {
    return Anota("Bematech_FI_GeraRegistrosCAT52MFD", {Arg(arquivo), Arg(data)});
}

int Bematech_FI_DownloadMFD(const char* arquivo, const char* tipo, const char* inicio, const char* fim,
                            const char* usuario) {
    return Arquivo(Anota("Bematech_FI_DownloadMFD",
                         {Arg(arquivo), Arg(tipo), Arg(inicio), Arg(fim), Arg(usuario)}),
                   arquivo);
}

#ifndef SEM_DOWNLOAD_MF
// A build that defines SEM_DOWNLOAD_MF gives a library that lacks this symbol.
int Bematech_FI_DownloadMF(const char* arquivo) {
    return Arquivo(Anota("Bematech_FI_DownloadMF", {Arg(arquivo)}), arquivo);
}
#endif

int Bematech_FI_RelatorioSintegraMFD(int registros, const char* arquivo, const char* mes, const char* ano,
                                     const char* razao, const char* endereco, const char* numero,
                                     const char* complemento, const char* bairro, const char* cidade, const char* cep,
                                     const char* telefone, const char* fax, const char* contato) {
    return Arquivo(Anota("Bematech_FI_RelatorioSintegraMFD",
                         {std::to_string(registros), Arg(arquivo), Arg(mes), Arg(ano), Arg(razao),
                          Arg(endereco), Arg(numero), Arg(complemento), Arg(bairro), Arg(cidade),
                          Arg(cep), Arg(telefone), Arg(fax), Arg(contato)}),
                   arquivo);
}

int Bematech_FI_GeraRegistrosSpedCompleto(int tipo, const char* arquivo, const char* inicio, const char* fim,
                                          const char* a, const char* b, const char* c, const char* d, const char* e,
                                          const char* f, const char* g) {
    return Arquivo(Anota("Bematech_FI_GeraRegistrosSpedCompleto",
                         {std::to_string(tipo), Arg(arquivo), Arg(inicio), Arg(fim), Arg(a), Arg(b),
                          Arg(c), Arg(d), Arg(e), Arg(f), Arg(g)}),
                   arquivo);
}

}  // extern "C"
