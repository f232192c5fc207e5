// A stand-in of the Epson printers' library (InterfaceEpson.so) for the driver's tests: the eight
// entry points the driver uses, each call recorded in order with its arguments; the file
// functions write their files (or omit them when a test asks); the command function answers
// through the reply function a test attaches (a simulated printer), or with a bare success.
// Test-only entry points: StandInEpson_Anexa, StandInEpson_Chamadas, StandInEpson_Limpa,
// StandInEpson_Define.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace {

using Responde = int (*)(const char* comando, char* estado, char* resposta, void* contexto);

// Every field is read and written under m, because the driver and the test may be on different
// threads. The mutex is not recursive, so an entry point must not hold it while calling Anota or
// Valor, which lock it themselves.
struct Estado {
    std::mutex m;
    std::string chamadas;
    std::map<std::string, int> valores;  // "gera" (files written, 1), "<function>" (its result, 0)
    Responde responde = nullptr;
    void* contexto = nullptr;
};

// The single instance is built on first use, so it does not depend on the order in which static
// objects are initialised when the library loads.
Estado& E() {
    static Estado e;
    return e;
}

void Anota(const std::string& chamada) {
    std::lock_guard<std::mutex> l(E().m);
    E().chamadas += chamada + "\n";
}

// A name never defined gives padrao, which is how functions succeed with 0 and files get written
// with 1 unless a test says otherwise.
int Valor(const std::string& nome, int padrao) {
    std::lock_guard<std::mutex> l(E().m);
    auto it = E().valores.find(nome);
    return it == E().valores.end() ? padrao : it->second;
}

// With "gera" at 0 nothing is touched, yet the calling function still returns success: a test can
// thus present a call that succeeds without producing its file.
void Escreve(const std::string& arquivo, const std::string& conteudo) {
    if (Valor("gera", 1) == 0) return;
    std::ofstream(arquivo, std::ios::binary) << conteudo;
}

std::string N(int v) { return std::to_string(v); }

}  // namespace

extern "C" {

// Both pointers change under one lock, so a reply function is never paired with another's context.
// The context is only borrowed and must stay alive until it is replaced or cleared.
__attribute__((visibility("default"))) void StandInEpson_Anexa(Responde responde, void* contexto) {
    std::lock_guard<std::mutex> l(E().m);
    E().responde = responde;
    E().contexto = contexto;
}

// The text is copied so that calls recorded later do not disturb the returned pointer. It stays
// valid until the next call of this function, which reuses the same static buffer.
__attribute__((visibility("default"))) const char* StandInEpson_Chamadas() {
    static std::string copia;
    std::lock_guard<std::mutex> l(E().m);
    copia = E().chamadas;
    return copia.c_str();
}

// The state lasts as long as the library stays loaded, so without this a test would inherit the
// previous one's calls, forced results and reply function.
__attribute__((visibility("default"))) void StandInEpson_Limpa() {
    std::lock_guard<std::mutex> l(E().m);
    E().chamadas.clear();
    E().valores.clear();
    E().responde = nullptr;
    E().contexto = nullptr;
}

// Takes "gera" or an entry point's name; the value holds until StandInEpson_Limpa. Forcing
// EPSON_Serial_Abrir_Porta to 1 makes it return 1, and the call is still recorded.
__attribute__((visibility("default"))) void StandInEpson_Define(const char* nome, int valor) {
    std::lock_guard<std::mutex> l(E().m);
    E().valores[nome] = valor;
}

__attribute__((visibility("default"))) int EPSON_Serial_Abrir_Porta(int baud, int porta) {
    Anota("EPSON_Serial_Abrir_Porta(" + N(baud) + ", " + N(porta) + ")");
    return Valor("EPSON_Serial_Abrir_Porta", 0);
}

__attribute__((visibility("default"))) int EPSON_Serial_Fechar_Porta() {
    Anota("EPSON_Serial_Fechar_Porta()");
    return Valor("EPSON_Serial_Fechar_Porta", 0);
}

__attribute__((visibility("default"))) int EPSON_Config_Habilita_EAD(int habilita) {
    Anota("EPSON_Config_Habilita_EAD(" + N(habilita) + ")");
    return Valor("EPSON_Config_Habilita_EAD", 0);
}

// The result comes from the attached reply function or is 0; values set through
// StandInEpson_Define are not consulted here. Both output buffers belong to the caller, and estado
// must hold the zeros plus their terminator.
__attribute__((visibility("default"))) int EPSON_Send_From_FileEXX(const char* comando, char* estado, char* resposta) {
    Anota(std::string("EPSON_Send_From_FileEXX(") + comando + ")");
    Responde r;
    void* c;
    {
        // The pointers are copied out and the lock released before the reply function runs, so it
        // may call this library again without a deadlock.
        std::lock_guard<std::mutex> l(E().m);
        r = E().responde;
        c = E().contexto;
    }
    if (r) return r(comando, estado, resposta, c);
    std::strcpy(estado, "00000000000000000000");
    resposta[0] = '\0';
    return 0;
}

__attribute__((visibility("default"))) int EPSON_Obter_Dados_MF_MFD(const char* inicio, const char* fim, int tipoFaixa,
                                                                   int documentos, int tipoArquivo, int opcoes,
                                                                   const char* prefixo) {
    Anota(std::string("EPSON_Obter_Dados_MF_MFD(") + inicio + ", " + fim + ", " + N(tipoFaixa) + ", " +
          N(documentos) + ", " + N(tipoArquivo) + ", " + N(opcoes) + ", " + prefixo + ")");
    const int r = Valor("EPSON_Obter_Dados_MF_MFD", 0);
    // A prefix "/tmp/x" with tipoArquivo 0 writes "/tmp/x_ESP.txt", any other type
    // "/tmp/x_CTP.txt". The content is the range asked for, such as "1-5", so a test can tell
    // which request made the file.
    if (r == 0) Escreve(std::string(prefixo) + (tipoArquivo == 0 ? "_ESP.txt" : "_CTP.txt"), std::string(inicio) + "-" + fim);
    return r;
}

__attribute__((visibility("default"))) int EPSON_Obter_Arquivo_Binario_MF(const char* arquivo) {
    Anota(std::string("EPSON_Obter_Arquivo_Binario_MF(") + arquivo + ")");
    const int r = Valor("EPSON_Obter_Arquivo_Binario_MF", 0);
    if (r == 0) Escreve(arquivo, "MF");
    return r;
}

__attribute__((visibility("default"))) int EPSON_Obter_Arquivo_Binario_MFD(const char* arquivo) {
    Anota(std::string("EPSON_Obter_Arquivo_Binario_MFD(") + arquivo + ")");
    const int r = Valor("EPSON_Obter_Arquivo_Binario_MFD", 0);
    if (r == 0) Escreve(arquivo, "MFD");
    return r;
}

__attribute__((visibility("default"))) int EPSON_Obter_Arquivos_Binarios(const char* inicio, const char* fim, int tipo,
                                                                        const char* arquivoMF, const char* arquivoMFD) {
    Anota(std::string("EPSON_Obter_Arquivos_Binarios(") + inicio + ", " + fim + ", " + N(tipo) + ", " + arquivoMF +
          ", " + arquivoMFD + ")");
    const int r = Valor("EPSON_Obter_Arquivos_Binarios", 0);
    // One result governs both files: a forced nonzero value leaves neither written.
    if (r == 0) {
        Escreve(arquivoMF, "MF");
        Escreve(arquivoMFD, "MFD");
    }
    return r;
}

}  // extern "C"
