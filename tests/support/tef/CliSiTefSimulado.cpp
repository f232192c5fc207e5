// A stand-in CliSiTef library of our own (CliSiTef32I.so): it plays scripted dialogues and keeps
// a ledger of approvals, confirmations and undos in a file, so the ledger outlives a killed
// program. Built twice: complete, and without "LeDigitoPinPad" (SEM_LE_DIGITO_PINPAD).
//
// Environment:
//   VANTRE_CLISITEF_ROTEIRO   the script (read again whenever its name changes)
//   VANTRE_CLISITEF_LIVRO     the ledger: "APROVADA <doc> <valor>", "CONFIRMADA <doc>", "DESFEITA <doc>"
//   VANTRE_CLISITEF_REGISTRO  every call received, one line each (see the exports)
//
// Script lines (blank lines and "#" comments ignored):
//   CONFIGURA <status>                   status of ConfiguraIntSiTefInterativoEx (default 0)
//   PINPAD <status>|<text>               answer of ObtemDadoPinPadDiretoEx and LeDigitoPinPad
//   ---                                  starts the next dialogue (one per IniciaFuncaoSiTefInterativo)
//   INICIA <status>                      status of the start (default 10000)
//   CANCELA <status>                     ends the dialogue when a stop (continue -1) arrives (default -2)
//   <cmd>|<field type>|<min>|<max>|<data>   one command; "\n" in the data is a line break
//   *<cmd>|...                           a command played even right after a stop
//   FIM <status>                         status after the last command (default 0)
//   REPETE                               after the last dialogue the first comes again

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// C linkage keeps the plain names a program looks up in the loaded library, and the visibility
// attribute exports them even if the build hides symbols by default.
#define EXPORTA extern "C" __attribute__((visibility("default")))

namespace {

// One command handed to the caller by one continue call.
struct Passo {
    int comando = 0, tipo = 0, minimo = 0, maximo = 0;
    std::string dados;
    bool aposParada = false;
};

// The defaults describe a dialogue that starts normally, answers a stop with -2 and ends approved,
// so a script writes only what differs.
struct Dialogo {
    int inicia = 10000, cancela = -2, fim = 0;
    std::vector<Passo> passos;
};

struct Estado {
    std::string nomeRoteiro;
    int configura = 0, pinpadStatus = 0;
    std::string pinpad;
    std::vector<Dialogo> dialogos;
    size_t proximoDialogo = 0;
    bool repete = false;
    // Points into dialogos, which grows only while a script is being loaded; loading resets this
    // pointer first, so it never outlives a reallocation.
    Dialogo* atual = nullptr;
    size_t passo = 0;
    bool terminado = true;
    std::string documento, valor;
    // Approvals not yet finalized, counted in this process only: a restarted program begins at 0
    // even though the ledger file still holds the earlier lines.
    int pendentes = 0;
};

Estado& E() {
    static Estado e;
    return e;
}

std::string Env(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "";
}

// Opens, writes and closes for each line, so nothing waits in a buffer of the program when it is
// killed. With the variable unset or the file impossible to open, the line is dropped and the call
// being logged goes on.
void Anexar(const char* variavel, const std::string& linha) {
    const std::string nome = Env(variavel);
    if (nome.empty()) return;
    const int fd = ::open(nome.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string l = linha + "\n";
    ssize_t n = ::write(fd, l.data(), l.size());
    (void)n;
    ::close(fd);
}

void Registrar(const std::string& linha) { Anexar("VANTRE_CLISITEF_REGISTRO", linha); }
void Livro(const std::string& linha) { Anexar("VANTRE_CLISITEF_LIVRO", linha); }

// Turns only the pair backslash and n into a line break; other backslashes stay as written.
std::string DesEscapar(const std::string& s) {
    std::string r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            r += '\n';
            ++i;
        } else {
            r += s[i];
        }
    }
    return r;
}

void CarregarRoteiro() {
    Estado& e = E();
    const std::string nome = Env("VANTRE_CLISITEF_ROTEIRO");
    // Only the name is compared, so editing the file under the same name changes nothing. With no
    // script named, the state stays without dialogues and every start answers -12.
    if (nome == e.nomeRoteiro) return;
    // A new script starts from nothing: position, current dialogue and pending count are all
    // dropped, while the ledger and register files are left as they are.
    e = Estado();
    e.nomeRoteiro = nome;
    std::ifstream f(nome);
    std::string linha;
    // Lines before the first "---" need a dialogue to land in. A script with no lines therefore
    // still plays one default dialogue.
    e.dialogos.emplace_back();
    // True while the current dialogue has received no line of its own, so a leading or doubled
    // "---" does not create an extra one. A "---" at the end, after real lines, does add a default
    // dialogue.
    bool vazio = true;
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (linha.empty() || linha[0] == '#') continue;
        Dialogo& d = e.dialogos.back();
        auto numero = [&](size_t desde) { return std::atoi(linha.c_str() + desde); };
        if (linha == "---") {
            if (!vazio) e.dialogos.emplace_back();
            vazio = true;
        } else if (linha == "REPETE") {
            e.repete = true;
        } else if (linha.rfind("CONFIGURA ", 0) == 0) {
            e.configura = numero(10);
        } else if (linha.rfind("PINPAD ", 0) == 0) {
            // In "PINPAD 0|123" the number reading stops at the bar, giving status 0 and text
            // "123"; without a bar the text is empty.
            const size_t barra = linha.find('|');
            e.pinpadStatus = numero(7);
            e.pinpad = barra == std::string::npos ? "" : linha.substr(barra + 1);
        } else if (linha.rfind("INICIA ", 0) == 0) {
            d.inicia = numero(7);
            vazio = false;
        } else if (linha.rfind("CANCELA ", 0) == 0) {
            d.cancela = numero(8);
            vazio = false;
        } else if (linha.rfind("FIM ", 0) == 0) {
            d.fim = numero(4);
            vazio = false;
        } else {
            Passo p;
            size_t i = 0;
            if (linha[0] == '*') {
                p.aposParada = true;
                i = 1;
            }
            // Only the first four bars separate fields: "5|0|1|2|a|b" gives command 5, type 0,
            // minimum 1, maximum 2 and data "a|b". Fields left out read as 0, so "7" alone is
            // command 7 with zeros and no data.
            int* campos[4] = {&p.comando, &p.tipo, &p.minimo, &p.maximo};
            for (int k = 0; k < 4; ++k) {
                const size_t barra = linha.find('|', i);
                *campos[k] = std::atoi(linha.substr(i, barra - i).c_str());
                i = barra == std::string::npos ? linha.size() : barra + 1;
            }
            p.dados = DesEscapar(i < linha.size() ? linha.substr(i) : std::string());
            d.passos.push_back(p);
            vazio = false;
        }
    }
}

// Cuts the text to leave room for the closing zero: "ABCDE" into 4 bytes becomes "ABC". A null or
// zero-sized destination is left alone.
void Copiar(char* destino, int32_t tamanho, const std::string& texto) {
    if (!destino || tamanho <= 0) return;
    const size_t n = texto.size() < size_t(tamanho - 1) ? texto.size() : size_t(tamanho - 1);
    std::memcpy(destino, texto.data(), n);
    destino[n] = '\0';
}

std::string Texto(const char* s) { return s ? s : "(nulo)"; }

}  // namespace

// Loading comes first, since the status returned is the script's.
EXPORTA int32_t ConfiguraIntSiTefInterativoEx(const char* ip, const char* loja, const char* terminal, int16_t,
                                              const char* parametros) {
    CarregarRoteiro();
    Registrar("CONFIGURA " + Texto(ip) + "|" + Texto(loja) + "|" + Texto(terminal) + "|" + Texto(parametros));
    return E().configura;
}

EXPORTA int32_t IniciaFuncaoSiTefInterativo(int32_t modalidade, const char* valor, const char* documento,
                                            const char* data, const char* hora, const char* operador,
                                            const char* restricoes) {
    CarregarRoteiro();
    Estado& e = E();
    Registrar("INICIA " + std::to_string(modalidade) + "|" + Texto(valor) + "|" + Texto(documento) + "|" +
              Texto(data) + "|" + Texto(hora) + "|" + Texto(operador) + "|" + Texto(restricoes));
    // With two dialogues, the third start plays the first again under REPETE; otherwise it answers
    // -12 and leaves the previous dialogue's state as it was.
    if (e.proximoDialogo >= e.dialogos.size() && e.repete) e.proximoDialogo = 0;
    if (e.proximoDialogo >= e.dialogos.size()) return -12;
    e.atual = &e.dialogos[e.proximoDialogo++];
    e.passo = 0;
    // A start status other than 10000 uses up the dialogue but leaves nothing to continue, so a
    // continue call after it gets -9.
    e.terminado = e.atual->inicia != 10000;
    // Kept for the approval line, which is written only when the dialogue ends.
    e.documento = Texto(documento);
    e.valor = Texto(valor);
    return e.atual->inicia;
}

// Returns 10000 while it hands out a command; another status means the dialogue is over. It does
// not reload the script, so a changed variable cannot by itself replace a dialogue between two
// continue calls.
EXPORTA int32_t ContinuaFuncaoSiTefInterativo(int32_t* comando, int32_t* tipo, int16_t* minimo, int16_t* maximo,
                                              char* buffer, int32_t tamanho, int32_t continua) {
    Estado& e = E();
    // Logged before anything is copied, because the buffer still holds the caller's answer to the
    // previous command.
    Registrar("CONTINUA " + std::to_string(continua) + "|" + std::string(buffer ? buffer : ""));
    if (!e.atual || e.terminado) return -9;
    Dialogo& d = *e.atual;
    auto terminar = [&](int status) {
        e.terminado = true;
        // Status 0 is an approval however it was reached, so "CANCELA 0" plays a sale approved in
        // spite of the stop.
        if (status == 0) {
            Livro("APROVADA " + e.documento + " " + e.valor);
            ++e.pendentes;
        }
        // Keeps the last command's data from remaining in the caller's buffer.
        Copiar(buffer, tamanho, "");
        return status;
    };
    // Tested before the end of the list, so a stop after the last command gives the CANCELA
    // status, not FIM. A starred command next in line is played instead, and a further stop is
    // judged against the command after it.
    if (continua == -1 && !(e.passo < d.passos.size() && d.passos[e.passo].aposParada)) return terminar(d.cancela);
    if (e.passo >= d.passos.size()) return terminar(d.fim);
    const Passo& p = d.passos[e.passo++];
    *comando = p.comando;
    *tipo = p.tipo;
    *minimo = int16_t(p.minimo);
    *maximo = int16_t(p.maximo);
    Copiar(buffer, tamanho, p.dados);
    return 10000;
}

EXPORTA void FinalizaFuncaoSiTefInterativo(int16_t confirma, const char* documento, const char* data,
                                           const char* hora, const char* parametros) {
    Registrar("FINALIZA " + std::to_string(confirma) + "|" + Texto(documento) + "|" + Texto(data) + "|" +
              Texto(hora) + "|" + Texto(parametros));
    // Any nonzero value confirms and 0 undoes. The document is written as received, without being
    // matched to an approval.
    Livro(std::string(confirma ? "CONFIRMADA " : "DESFEITA ") + Texto(documento));
    // Either outcome settles one approval. A restarted program may finalize a sale approved before
    // it was killed, with the count already at 0, so it must not go below that.
    if (E().pendentes > 0) --E().pendentes;
}

EXPORTA int32_t EscreveMensagemPermanentePinPad(const char* mensagem) {
    Registrar("MENSAGEM " + Texto(mensagem));
    return 0;
}

// The date and document are only logged; the count covers all documents.
EXPORTA int32_t ObtemQuantidadeTransacoesPendentes(const char* data, const char* documento) {
    Registrar("PENDENTES " + Texto(data) + "|" + Texto(documento));
    return E().pendentes;
}

EXPORTA int32_t EnviaRecebeSiTefDireto(int16_t rede, int16_t funcao, int16_t offset, const char* dados, int32_t,
                                       char* recebidos, int32_t tamanho, int32_t* codigo, int16_t, const char* documento,
                                       const char*, const char*, const char*, int32_t tipo) {
    Registrar("DIRETO " + std::to_string(rede) + "|" + std::to_string(funcao) + "|" + std::to_string(offset) + "|" +
              Texto(dados) + "|" + Texto(documento) + "|" + std::to_string(tipo));
    const std::string resposta = "RESPOSTA " + Texto(dados) + "   \r\n";
    Copiar(recebidos, tamanho, resposta);
    if (codigo) *codigo = 0;
    // The length is that of the whole answer, even when the copy was cut to fit: "A" sent gives
    // 15.
    return int32_t(resposta.size());
}

EXPORTA int32_t ValidaCampoCodigoEmBarras(const char* dados, int16_t* tipo) {
    Registrar("CODIGOBARRAS " + Texto(dados));
    if (tipo) *tipo = 1;
    return 0;
}

// The one export that leaves no line in the register.
EXPORTA int32_t VerificaPresencaPinPad() { return 1; }

EXPORTA int32_t ObtemDadoPinPadDiretoEx(const char* chave, const char* identificador, const char* entrada,
                                        char* saida) {
    CarregarRoteiro();
    Registrar("PINPAD " + Texto(chave) + "|" + Texto(identificador) + "|" + Texto(entrada) + "<");
    // Emptied before the status is looked at, so an error leaves the caller with an empty text.
    std::strcpy(saida, "");
    if (E().pinpadStatus != 0) return E().pinpadStatus;
    // The caller's buffer holds 23 bytes: a zero ends a shorter answer.
    const size_t n = E().pinpad.size() < 23 ? E().pinpad.size() : 23;
    std::memcpy(saida, E().pinpad.data(), n);
    // An answer of 23 bytes or more fills the buffer with no closing zero, so the caller must
    // limit its reading by length.
    if (n < 23) saida[n] = '\0';
    return 0;
}

#ifndef SEM_LE_DIGITO_PINPAD
EXPORTA int32_t LeDigitoPinPad(const char* mensagem, char* saida) {
    CarregarRoteiro();
    Registrar("DIGITO " + Texto(mensagem));
    std::strcpy(saida, "");
    if (E().pinpadStatus != 0) return E().pinpadStatus;
    // Takes at most five characters, "1234567" becoming "12345"; with the closing zero the caller
    // needs six bytes.
    std::strncpy(saida, E().pinpad.c_str(), 5);
    saida[5] = '\0';
    return 0;
}
#endif
