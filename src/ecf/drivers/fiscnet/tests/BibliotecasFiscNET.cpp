// Stand-ins of the printer makers' libraries that write fiscal-memory files, for the FiscNET
// driver's tests. Built once per library (BIBLIOTECA_<name>), each exporting only its functions.
// Every call is appended to the file named by FISCNET_LOG as "Function|arg|arg...", a null text
// as "(null)". What a function answers comes from FISCNET_<Function>: results separated by ","
// taken in turn, the last one repeated (default: the library's success value). A function writes
// its output file unless its name is in FISCNET_SEM_ARQUIVO.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

// Fakes the libraries in three shared steps: Registra logs the call, Resultado picks the scripted
// answer and, where the function has an output file and the answer is the library's success value,
// Escreve writes one holding the function's own name. Settings are read from the environment at
// each call, so a test can change a script between two calls. The counters that walk a script are
// the only state kept here, and they start again when FISCNET_LOG names another file.
std::string gLog;                    // the log these counts belong to
std::map<std::string, int> gChamadas;

std::string Texto(const char* s) { return s ? s : "(null)"; }

// The caller passes its own success value because the libraries differ: 0 for the generator,
// Leitura and ATO17 functions, 1 for the Elgin ones.
int Resultado(const char* funcao, int sucesso) {
    const char* log = std::getenv("FISCNET_LOG");
    const std::string atual = log ? log : "";
    if (atual != gLog) {
        gLog = atual;
        gChamadas.clear();
    }
    // Counted even when no script is set, so a script's first result belongs to the first call
    // since the log changed, not to the first call after setenv.
    const int n = gChamadas[funcao]++;
    const char* roteiro = std::getenv((std::string("FISCNET_") + funcao).c_str());
    if (!roteiro || !*roteiro) return sucesso;
    std::string r = roteiro, escolhido;
    size_t inicio = 0;
    // Walks to piece n, or stops at the last piece if there are fewer. With "-8,0", call 0 gives
    // -8, call 1 gives 0, and call 2 runs out of commas at the second piece and gives 0 again.
    for (int i = 0;; ++i) {
        const size_t virgula = r.find(',', inicio);
        escolhido = r.substr(inicio, virgula == std::string::npos ? std::string::npos : virgula - inicio);
        if (i == n || virgula == std::string::npos) break;
        inicio = virgula + 1;
    }
    return std::atoi(escolhido.c_str());
}

void Registra(const std::string& linha) {
    const char* log = std::getenv("FISCNET_LOG");
    if (!log) return;
    // The temporary stream closes at the end of the statement, so the line is in the file before
    // the function returns and a test can read it at once.
    std::ofstream(log, std::ios::app) << linha << "\n";
}

void Escreve(const char* funcao, const char* arquivo) {
    const char* sem = std::getenv("FISCNET_SEM_ARQUIVO");
    // A plain search for the name inside the variable's text, so several names can share it with
    // any separator.
    if (sem && std::strstr(sem, funcao)) return;
    if (arquivo) std::ofstream(arquivo) << funcao << "\n";
}

}  // namespace

extern "C" {

#ifdef BIBLIOTECA_DLLG2_Gerador
}  // extern "C"

namespace {
// The C block is closed around this helper, whose unnamed namespace gives it internal linkage: it
// stays out of the library's exports. A scripted error such as -8 is logged and returned but
// leaves no file.
int Gera(const char* nome, const char* porta, const char* modelo, const char* arquivo, const char* ini,
         const char* fim) {
    Registra(std::string(nome) + "|" + Texto(porta) + "|" + Texto(modelo) + "|" + Texto(arquivo) + "|" + Texto(ini) +
             "|" + Texto(fim));
    const int r = Resultado(nome, 0);
    if (r == 0) Escreve(nome, arquivo);
    return r;
}
}  // namespace

extern "C" {
int Gera_AtoCotepe1704_Periodo_MFD(const char* porta, const char* modelo, const char* arquivo, const char* ini,
                                   const char* fim) {
    return Gera("Gera_AtoCotepe1704_Periodo_MFD", porta, modelo, arquivo, ini, fim);
}
int Gera_AtoCotepe1704_Periodo_MF(const char* porta, const char* modelo, const char* arquivo, const char* ini,
                                  const char* fim) {
    return Gera("Gera_AtoCotepe1704_Periodo_MF", porta, modelo, arquivo, ini, fim);
}
int Gera_PAF(const char* porta, const char* modelo, const char* arquivo, const char* ini, const char* fim) {
    return Gera("Gera_PAF", porta, modelo, arquivo, ini, fim);
}
#endif

#ifdef BIBLIOTECA_Elgin
int Elgin_AbrePortaSerial() {
    Registra("Elgin_AbrePortaSerial");
    return Resultado("Elgin_AbrePortaSerial", 1);
}
// Answers 1 whatever the environment says: closing has no script, unlike opening.
int Elgin_FechaPortaSerial() {
    Registra("Elgin_FechaPortaSerial");
    return 1;
}
int Elgin_DownloadMFD(const char* arquivo, const char* tipo, const char* ini, const char* fim, const char* usuario) {
    Registra("Elgin_DownloadMFD|" + Texto(arquivo) + "|" + Texto(tipo) + "|" + Texto(ini) + "|" + Texto(fim) + "|" +
             Texto(usuario));
    const int r = Resultado("Elgin_DownloadMFD", 1);
    if (r == 1) Escreve("Elgin_DownloadMFD", arquivo);
    return r;
}
// The source path is only logged, never opened, so this succeeds even if no download came before
// it.
int Elgin_FormatoDadosMFD(const char* origem, const char* destino, const char* formato, const char* tipo,
                          const char* ini, const char* fim, const char* usuario) {
    Registra("Elgin_FormatoDadosMFD|" + Texto(origem) + "|" + Texto(destino) + "|" + Texto(formato) + "|" +
             Texto(tipo) + "|" + Texto(ini) + "|" + Texto(fim) + "|" + Texto(usuario));
    const int r = Resultado("Elgin_FormatoDadosMFD", 1);
    if (r == 1) Escreve("Elgin_FormatoDadosMFD", destino);
    return r;
}
int Elgin_LeMemoriasBinario(const char* arquivo, const char* serie, int usuario) {
    Registra("Elgin_LeMemoriasBinario|" + Texto(arquivo) + "|" + Texto(serie) + "|" + std::to_string(usuario));
    const int r = Resultado("Elgin_LeMemoriasBinario", 1);
    if (r == 1) Escreve("Elgin_LeMemoriasBinario", arquivo);
    return r;
}
// The period is a single char rather than a text, so it is turned into a one-character string for
// the log.
int Elgin_GeraArquivoATO17Binario(const char* origem, const char* destino, const char* ini, const char* fim,
                                  char periodo, const char* usuario, const char* tipo) {
    Registra("Elgin_GeraArquivoATO17Binario|" + Texto(origem) + "|" + Texto(destino) + "|" + Texto(ini) + "|" +
             Texto(fim) + "|" + std::string(1, periodo) + "|" + Texto(usuario) + "|" + Texto(tipo));
    const int r = Resultado("Elgin_GeraArquivoATO17Binario", 1);
    if (r == 1) Escreve("Elgin_GeraArquivoATO17Binario", destino);
    return r;
}
#endif

#ifdef BIBLIOTECA_Leitura
int DLLReadLeMemorias(const char* porta, const char* arquivo, const char* serie, char flag) {
    Registra("DLLReadLeMemorias|" + Texto(porta) + "|" + Texto(arquivo) + "|" + Texto(serie) + "|" +
             std::string(1, flag));
    const int r = Resultado("DLLReadLeMemorias", 0);
    if (r == 0) Escreve("DLLReadLeMemorias", arquivo);
    return r;
}
#endif

#ifdef BIBLIOTECA_ATO17
// Takes the same arguments in the same order as Elgin_GeraArquivoATO17Binario, but here success is
// 0, not 1.
int DLLATO17GeraArquivo(const char* origem, const char* destino, const char* ini, const char* fim, char periodo,
                        const char* usuario, const char* tipo) {
    Registra("DLLATO17GeraArquivo|" + Texto(origem) + "|" + Texto(destino) + "|" + Texto(ini) + "|" + Texto(fim) +
             "|" + std::string(1, periodo) + "|" + Texto(usuario) + "|" + Texto(tipo));
    const int r = Resultado("DLLATO17GeraArquivo", 0);
    if (r == 0) Escreve("DLLATO17GeraArquivo", destino);
    return r;
}
#endif

}  // extern "C"
