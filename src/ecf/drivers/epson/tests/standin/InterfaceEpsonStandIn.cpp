// A stand-in of the Epson printers' library (InterfaceEpson.so) for the drivers' tests: the nine
// entry points the Epson and ESC/ECF drivers use, each call recorded in order with its arguments; the file
// functions write their files (or omit them when a test asks); the command function answers
// through the reply function a test attaches (a simulated printer), or with a bare success; the
// ESC/ECF text command ("EPSON_Send_From_FileEX") likewise through its own reply function.
// Test-only entry points: StandInEpson_Anexa, StandInEpson_AnexaEX, StandInEpson_Chamadas,
// StandInEpson_Limpa, StandInEpson_Define.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace {

using Responde = int (*)(const char* comando, char* estado, char* resposta, void* contexto);
using RespondeEX = int (*)(const char* comando, char* resposta, void* contexto);

// The entry points share this one record, and m guards each access to it. A library call first
// adds its line to chamadas, then takes its outcome from an attached reply function or from
// valores. The contexts are handed back untouched and not owned, so whoever attaches one must keep
// it alive until it is replaced or cleared.
struct EstadoStandInEpson {
    std::mutex m;
    std::string chamadas;
    std::map<std::string, int> valores;  // "gera" (files written, 1), "<function>" (its result, 0)
    Responde responde = nullptr;
    void* contexto = nullptr;
    RespondeEX respondeEX = nullptr;
    void* contextoEX = nullptr;
};

// As a local static the record is built on first use, so it is ready whichever entry point is
// called first.
EstadoStandInEpson& EstadoEpson() {
    static EstadoStandInEpson e;
    return e;
}

// The lock is released on return, which lets the caller go on to ValorEpson(). The mutex is not
// recursive, so calling either helper with m held would block.
void AnotaEpson(const std::string& chamada) {
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    EstadoEpson().chamadas += chamada + "\n";
}

int ValorEpson(const std::string& nome, int padrao) {
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    // Looking up with find() instead of operator[] keeps a mere question from adding an entry with
    // value 0, which for "gera" would switch off the writing of files.
    auto it = EstadoEpson().valores.find(nome);
    return it == EstadoEpson().valores.end() ? padrao : it->second;
}

void EscreveEpson(const std::string& arquivo, const std::string& conteudo) {
    // Setting "gera" to 0 suppresses the file while the calling function still reports success, so
    // a test can present a missing file after a good result.
    if (ValorEpson("gera", 1) == 0) return;
    // The stream is a temporary, so the file is closed when this statement ends and can be read as
    // soon as the library function returns.
    std::ofstream(arquivo, std::ios::binary) << conteudo;
}

std::string NumeroEpson(int v) { return std::to_string(v); }

}  // namespace

extern "C" {

// Function and context change under one lock, so a command cannot pair a new function with an old
// context. Passing null detaches the printer and brings back the bare success.
__attribute__((visibility("default"))) void StandInEpson_Anexa(Responde responde, void* contexto) {
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    EstadoEpson().responde = responde;
    EstadoEpson().contexto = contexto;
}

__attribute__((visibility("default"))) const char* StandInEpson_Chamadas() {
    // The caller receives a pointer into this copy rather than into the live log, which may move
    // its buffer as calls are added. The pointer holds until the next call of this function, which
    // overwrites the copy.
    static std::string copia;
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    copia = EstadoEpson().chamadas;
    return copia.c_str();
}

__attribute__((visibility("default"))) void StandInEpson_Limpa() {
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    EstadoEpson().chamadas.clear();
    // Emptying the map restores the defaults: files are written and results are 0.
    EstadoEpson().valores.clear();
    EstadoEpson().responde = nullptr;
    EstadoEpson().contexto = nullptr;
    EstadoEpson().respondeEX = nullptr;
    EstadoEpson().contextoEX = nullptr;
}

// This pair is separate from the one set by StandInEpson_Anexa(), so both kinds of command can be
// answered in the same test, each with its own context.
__attribute__((visibility("default"))) void StandInEpson_AnexaEX(RespondeEX responde, void* contexto) {
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    EstadoEpson().respondeEX = responde;
    EstadoEpson().contextoEX = contexto;
}

// The name is either "gera" or that of a library function, spelled as in the code below. The value
// applies to each later call until it is set again or cleared.
__attribute__((visibility("default"))) void StandInEpson_Define(const char* nome, int valor) {
    std::lock_guard<std::mutex> l(EstadoEpson().m);
    EstadoEpson().valores[nome] = valor;
}

// The call is recorded before the result is looked up, so an attempt that is made to fail still
// shows in the log.
__attribute__((visibility("default"))) int EPSON_Serial_Abrir_Porta(int baud, int porta) {
    AnotaEpson("EPSON_Serial_Abrir_Porta(" + NumeroEpson(baud) + ", " + NumeroEpson(porta) + ")");
    return ValorEpson("EPSON_Serial_Abrir_Porta", 0);
}

__attribute__((visibility("default"))) int EPSON_Serial_Fechar_Porta() {
    AnotaEpson("EPSON_Serial_Fechar_Porta()");
    return ValorEpson("EPSON_Serial_Fechar_Porta", 0);
}

__attribute__((visibility("default"))) int EPSON_Config_Habilita_EAD(int habilita) {
    AnotaEpson("EPSON_Config_Habilita_EAD(" + NumeroEpson(habilita) + ")");
    return ValorEpson("EPSON_Config_Habilita_EAD", 0);
}

__attribute__((visibility("default"))) int EPSON_Send_From_FileEXX(const char* comando, char* estado, char* resposta) {
    AnotaEpson(std::string("EPSON_Send_From_FileEXX(") + comando + ")");
    Responde r;
    void* c;
    {
        // The pair is copied under the lock and called after its release. A reply function may
        // thus use the other entry points itself, which would block if m were still held.
        std::lock_guard<std::mutex> l(EstadoEpson().m);
        r = EstadoEpson().responde;
        c = EstadoEpson().contexto;
    }
    if (r) return r(comando, estado, resposta, c);
    // Without a reply function the result is 0 and valores is not consulted. The caller's buffer
    // must have room for the whole text and its terminator.
    std::strcpy(estado, "00000000000000000000");
    resposta[0] = '\0';
    return 0;
}

// The ESC/ECF command text; without a reply function: success, "0|0|0|0|0|".
__attribute__((visibility("default"))) int EPSON_Send_From_FileEX(const char* comando, char* resposta) {
    AnotaEpson(std::string("EPSON_Send_From_FileEX(") + comando + ")");
    RespondeEX r;
    void* c;
    {
        std::lock_guard<std::mutex> l(EstadoEpson().m);
        r = EstadoEpson().respondeEX;
        c = EstadoEpson().contextoEX;
    }
    // An attached reply function has the last word on the result. A value set for
    // EPSON_Send_From_FileEX counts only when none is attached, and the success text is written
    // even if that value is not 0.
    if (r) return r(comando, resposta, c);
    std::strcpy(resposta, "0|0|0|0|0|");
    return ValorEpson("EPSON_Send_From_FileEX", 0);
}

__attribute__((visibility("default"))) int EPSON_Obter_Dados_MF_MFD(const char* inicio, const char* fim, int tipoFaixa,
                                                                   int documentos, int tipoArquivo, int opcoes,
                                                                   const char* prefixo) {
    AnotaEpson(std::string("EPSON_Obter_Dados_MF_MFD(") + inicio + ", " + fim + ", " + NumeroEpson(tipoFaixa) + ", " +
          NumeroEpson(documentos) + ", " + NumeroEpson(tipoArquivo) + ", " + NumeroEpson(opcoes) + ", " + prefixo + ")");
    const int r = ValorEpson("EPSON_Obter_Dados_MF_MFD", 0);
    // The file type decides the suffix and the range becomes the content. Prefix "saida", start
    // "1", end "5" and type 0 give saida_ESP.txt holding "1-5"; any other type gives
    // saida_CTP.txt. A result other than 0 writes nothing.
    if (r == 0) EscreveEpson(std::string(prefixo) + (tipoArquivo == 0 ? "_ESP.txt" : "_CTP.txt"), std::string(inicio) + "-" + fim);
    return r;
}

__attribute__((visibility("default"))) int EPSON_Obter_Arquivo_Binario_MF(const char* arquivo) {
    AnotaEpson(std::string("EPSON_Obter_Arquivo_Binario_MF(") + arquivo + ")");
    const int r = ValorEpson("EPSON_Obter_Arquivo_Binario_MF", 0);
    // The short fixed content marks the kind of file, so a test can tell an MF file from an MFD
    // one.
    if (r == 0) EscreveEpson(arquivo, "MF");
    return r;
}

__attribute__((visibility("default"))) int EPSON_Obter_Arquivo_Binario_MFD(const char* arquivo) {
    AnotaEpson(std::string("EPSON_Obter_Arquivo_Binario_MFD(") + arquivo + ")");
    const int r = ValorEpson("EPSON_Obter_Arquivo_Binario_MFD", 0);
    if (r == 0) EscreveEpson(arquivo, "MFD");
    return r;
}

__attribute__((visibility("default"))) int EPSON_Obter_Arquivos_Binarios(const char* inicio, const char* fim, int tipo,
                                                                        const char* arquivoMF, const char* arquivoMFD) {
    AnotaEpson(std::string("EPSON_Obter_Arquivos_Binarios(") + inicio + ", " + fim + ", " + NumeroEpson(tipo) + ", " + arquivoMF +
          ", " + arquivoMFD + ")");
    const int r = ValorEpson("EPSON_Obter_Arquivos_Binarios", 0);
    // One result governs both files: on 0 the two are written, otherwise neither is.
    if (r == 0) {
        EscreveEpson(arquivoMF, "MF");
        EscreveEpson(arquivoMFD, "MFD");
    }
    return r;
}

}  // extern "C"
