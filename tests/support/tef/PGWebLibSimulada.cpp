// A PayGo Web library of our own ("PGWebLib.so") for the tests: it speaks the library's calls and
// codes, answers each transaction from a script in its working folder, and keeps the files a
// test reads back there:
//   roteiro.txt  the script (each transaction of an operation consumes the first section written
//                for it; without one the operation's default answer is given);
//   chamadas.txt every call the program made, one line each;
//   razao.txt    the ledger of approvals, confirmations, undos and voids, written through to the
//                disk line by line, so that it outlives a program that is killed. A void of a
//                transaction already voided is declined (-2573), as the host does.
//
// Script lines (blanks separate the key from the value):
//   versao <text>            the version the VERSION operation reports
//   init <code>              PW_iInit's answer
//   dadopinpad <text>        PW_iPPGetUserData's answer; "codigo <code>" after it answers a code
//   pinpadpresente <0|1>     PW_iPPCommTest's flag
//   transacao <operation>    starts a section for that operation, up to "fim_transacao":
//     nada <n>               PW_iExecTransac answers "nothing yet" n times first
//     captura ... fim        one capture (one round of PW_iExecTransac): "campo valor" lines, see
//                            LerCaptura; "junto 1" puts it in the round of the capture before it
//     pinpad <events>        the event loop of the next PIN-pad step: DISPLAY:text,NOTHING,OK,
//                            FALLBACK,CANCEL,TIMEOUT (one line per step, in order)
//     resultado <id> <text>  a result of the transaction (\r and \n escapes); empty removes
//     final <code>           the code of the transaction's end (0 approves)
//     pendente <reqnum> <nsu> the host reports that earlier approval as pending
//     semconfirmacao         the approval needs no confirmation (CNFREQ 0)

#include "tef/DAZaTEFPGWebAPIConsts.h"
#include "tef/DAZaTEFPGWebLib.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace vantre;
using namespace vantre::pgweb;

// C linkage keeps the plain function name, by which a program looks it up in a loaded library, and
// default visibility keeps it exported even when the build hides symbols.
#define EXPORTADA extern "C" __attribute__((visibility("default")))

namespace {

// One scripted transaction, parsed. rodadas and resultadosDaRodada run in parallel: the same index
// is the same round, so entries must be added and removed in both together.
struct Secao {
    int operacao = -1;
    int nada = 0;
    std::vector<std::vector<PW_GetData>> rodadas;
    std::vector<std::map<uint16_t, std::string>> resultadosDaRodada;  // set when the round is handed out
    std::deque<std::string> pinpad;
    std::map<uint16_t, std::string> resultados;
    std::vector<uint16_t> removidos;
    int final = 0;
    bool pendente = false;
    std::string pendenteReq, pendenteNsu;
    bool semConfirmacao = false;
};

// The whole state of the library, one per process and without locking. recebidos holds what the
// program sent by PW_iAddParam, resultados what PW_iGetResult will answer. Whatever must outlive
// the process is in the files, not here.
struct Estado {
    std::string pasta;
    bool iniciada = false;
    bool emTransacao = false;
    int operacao = -1;
    Secao secao;
    size_t rodada = 0;
    int nadaRestante = 0;
    std::map<uint16_t, std::string> recebidos, resultados;
    std::deque<std::string> eventos;
} g;

std::string Arquivo(const char* nome) { return g.pasta + "/" + nome; }

// Each line goes out in one write on an append descriptor and is synced before the call returns,
// so a program killed right afterwards still leaves it on disk. Before PW_iInit has set a folder,
// nothing is written.
void Anotar(const char* nome, const std::string& linha) {
    if (g.pasta.empty()) return;
    const int fd = ::open(Arquivo(nome).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string l = linha + "\n";
    ssize_t n = ::write(fd, l.data(), l.size());
    (void)n;
    ::fsync(fd);
    ::close(fd);
}

void Chamada(const std::string& linha) { Anotar("chamadas.txt", linha); }
void Razao(const std::string& linha) { Anotar("razao.txt", linha); }

// A missing file reads as no lines, which makes an absent script or ledger the same as an empty
// one. A trailing carriage return is removed, so scripts may have Windows line ends.
std::vector<std::string> LerLinhas(const std::string& arquivo) {
    std::vector<std::string> r;
    std::ifstream f(arquivo);
    std::string l;
    while (std::getline(f, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        r.push_back(l);
    }
    return r;
}

// Only one blank after the key is dropped, so further blanks belong to the value: "prompt  VALOR"
// gives the key prompt and the value " VALOR". The outputs must not be the string being split,
// because chave is written before the value is cut from it.
void Separar(const std::string& l, std::string& chave, std::string& valor) {
    size_t i = 0;
    while (i < l.size() && l[i] == ' ') ++i;
    // The search starts at i but the position counts from the start of the line, hence fim - i as
    // the key's length.
    const size_t fim = l.find(' ', i);
    chave = l.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
    valor = fim == std::string::npos ? std::string() : l.substr(fim + 1);
}

// Any other escaped character stands for itself, so a doubled backslash gives one. A lone
// backslash at the end is kept.
std::string Desescapar(const std::string& v) {
    std::string r;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            const char c = v[++i];
            r += c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        } else {
            r += v[i];
        }
    }
    return r;
}

// Looks only outside the transaction sections and takes the first match, reading the file anew so
// that a test may change it between calls. The default serves a missing key only; a key written
// without a value gives an empty string.
std::string Global(const std::string& chave, const std::string& padrao) {
    bool dentro = false;
    for (const std::string& l : LerLinhas(Arquivo("roteiro.txt"))) {
        std::string k, v;
        Separar(l, k, v);
        if (k == "transacao") dentro = true;
        if (k == "fim_transacao") dentro = false;
        if (!dentro && k == chave) return v;
    }
    return padrao;
}

// The array reference lets N be the real size of the field. strncpy leaves no terminator when the
// text fills its limit, so the last byte is set by hand; longer text is cut to N - 1 bytes.
template <size_t N>
void Copiar(char (&destino)[N], const std::string& v) {
    std::strncpy(destino, v.c_str(), N - 1);
    destino[N - 1] = '\0';
}

// One capture's fields.
void LerCaptura(PW_GetData& c, const std::string& k, const std::string& v, std::map<uint16_t, std::string>& res) {
    // Parsed ahead for all keys, though the text ones ignore it. The casts below keep the low bits
    // only: "max 300" would become 44 in the eight-bit field, so script values must fit their
    // fields.
    const unsigned long n = std::strtoul(v.c_str(), nullptr, 10);
    if (k == "id") c.wIdentificador = uint16_t(n);
    else if (k == "tipo") c.bTipoDeDado = uint8_t(n);
    else if (k == "prompt") Copiar(c.szPrompt, Desescapar(v));
    else if (k == "menu") {
        // "Credito|01" shows Credito and answers 01. Without a bar the whole text serves as both.
        const size_t barra = v.find('|');
        // Options after the fortieth are dropped. The count is also the index of the next free
        // entry, which is why it is raised last.
        if (c.bNumOpcoesMenu < 40) {
            Copiar(c.vszTextoMenu[c.bNumOpcoesMenu], v.substr(0, barra));
            Copiar(c.vszValorMenu[c.bNumOpcoesMenu], barra == std::string::npos ? v : v.substr(barra + 1));
            ++c.bNumOpcoesMenu;
        }
    } else if (k == "mascara") Copiar(c.szMascaraDeCaptura, v);
    else if (k == "entrada") c.bTiposEntradaPermitidos = uint8_t(n);
    else if (k == "min") c.bTamanhoMinimo = uint8_t(n);
    else if (k == "max") c.bTamanhoMaximo = uint8_t(n);
    else if (k == "vmin") c.ulValorMinimo = uint32_t(n);
    else if (k == "vmax") c.ulValorMaximo = uint32_t(n);
    else if (k == "ocultar") c.bOcultarDadosDigitados = uint8_t(n);
    else if (k == "validacao") c.bValidacaoDado = uint8_t(n);
    else if (k == "aceitanulo") c.bAceitaNulo = uint8_t(n);
    else if (k == "inicial") Copiar(c.szValorInicial, v);
    else if (k == "atalho") c.bTeclasDeAtalho = uint8_t(n);
    else if (k == "msgvalidacao") Copiar(c.szMsgValidacao, v);
    else if (k == "msgconfirmacao") Copiar(c.szMsgConfirmacao, v);
    else if (k == "msgmaior") Copiar(c.szMsgDadoMaior, v);
    else if (k == "msgmenor") Copiar(c.szMsgDadoMenor, v);
    else if (k == "vencimento") c.bCapturarDataVencCartao = uint8_t(n);
    else if (k == "cartao") c.ulTipoEntradaCartao = uint32_t(n);
    else if (k == "item") c.bItemInicial = uint8_t(n);
    else if (k == "vezes") c.bNumeroCapturas = uint8_t(n);
    else if (k == "previa") Copiar(c.szMsgPrevia, v);
    else if (k == "codbarras") c.bTipoEntradaCodigoBarras = uint8_t(n);
    else if (k == "omitealerta") c.bOmiteMsgAlerta = uint8_t(n);
    else if (k == "qrcode") res[PWINFO_AUTHPOSQRCODE] = v;
}

// Takes the first section written for `operacao` out of the script.
bool ConsumirSecao(int operacao, Secao& s) {
    // The file is read whole before anything is written, because the end of this function
    // truncates the same file.
    const std::vector<std::string> linhas = LerLinhas(Arquivo("roteiro.txt"));
    std::vector<std::string> resto;
    // achou says that a section was already taken, dentro that the line lies in some section,
    // minha that this section is the one being taken.
    bool achou = false, dentro = false, minha = false;
    PW_GetData* captura = nullptr;
    for (const std::string& l : linhas) {
        std::string k, v;
        Separar(l, k, v);
        if (!dentro && k == "transacao") {
            dentro = true;
            // With achou set, a second section for the same operation is left in the script, to
            // serve the next transaction of that kind.
            minha = !achou && std::atoi(v.c_str()) == operacao;
            if (minha) achou = true, s.operacao = operacao;
            if (!minha) resto.push_back(l);
            continue;
        }
        if (dentro && k == "fim_transacao") {
            dentro = false;
            if (!minha) resto.push_back(l);
            minha = false;
            continue;
        }
        // Lines of other sections and the global ones go back as they were read.
        if (!minha) {
            resto.push_back(l);
            continue;
        }
        // Inside a capture its own keys apply until "fim"; a key such as "final" there would go to
        // LerCaptura instead of ending the transaction's description.
        if (captura) {
            if (k == "fim") {
                captura = nullptr;
                continue;
            }
            if (k == "junto") {
                // A capture opens as a round of its own and is moved here into the one before:
                // rounds [A] [B] become [A, B]. The pointer must be taken again, since the old
                // element is gone. In a section's first capture the key has no effect. It should
                // come before "qrcode", whose result is dropped with the popped entry.
                if (s.rodadas.size() >= 2) {
                    s.rodadas[s.rodadas.size() - 2].push_back(s.rodadas.back()[0]);
                    s.rodadas.pop_back();
                    s.resultadosDaRodada.pop_back();
                    captura = &s.rodadas.back().back();
                }
                continue;
            }
            LerCaptura(*captura, k, v, s.resultadosDaRodada.back());
            continue;
        }
        if (k == "captura") {
            s.rodadas.emplace_back(1);
            // LerCaptura counts menu options up from zero, and keys the script omits must read as
            // zero or empty text.
            std::memset(&s.rodadas.back()[0], 0, sizeof(PW_GetData));
            s.resultadosDaRodada.emplace_back();
            captura = &s.rodadas.back()[0];
        } else if (k == "nada") {
            s.nada = std::atoi(v.c_str());
        } else if (k == "pinpad") {
            // One entry per PIN-pad step, kept unsplit; PassoPinPad cuts it into events when its
            // turn comes.
            s.pinpad.push_back(v);
        } else if (k == "resultado") {
            std::string id, valor;
            Separar(v, id, valor);
            // An id without text is remembered for removal at the end, because Aprovar would
            // otherwise fill in its default again.
            if (valor.empty())
                s.removidos.push_back(uint16_t(std::atoi(id.c_str())));
            else
                s.resultados[uint16_t(std::atoi(id.c_str()))] = Desescapar(valor);
        } else if (k == "final") {
            s.final = std::atoi(v.c_str());
        } else if (k == "pendente") {
            s.pendente = true;
            Separar(v, s.pendenteReq, s.pendenteNsu);
        } else if (k == "semconfirmacao") {
            s.semConfirmacao = true;
        }
    }
    // The script is rewritten only when a section was taken, so an operation without one leaves
    // the file untouched.
    if (achou) {
        std::ofstream f(Arquivo("roteiro.txt"), std::ios::trunc);
        for (const std::string& l : resto) f << l << "\n";
    }
    return achou;
}

// Counting in the ledger rather than in memory keeps the numbering going when the program is
// killed and started again. Approvals reported as pending count too.
int Aprovacoes() {
    int n = 0;
    for (const std::string& l : LerLinhas(Arquivo("razao.txt")))
        if (l.rfind("APROVADA ", 0) == 0) ++n;
    return n;
}

// Both the buffer and the result suit short formats: the fourteen digits used here fit well within
// 32 bytes.
std::string Agora(const char* formato) {
    char buf[32];
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    std::strftime(buf, sizeof buf, formato, &tm);
    return buf;
}

// The default applies only when the parameter was not sent; one sent empty comes back empty.
std::string Recebido(uint16_t id, const std::string& padrao = "") {
    auto it = g.recebidos.find(id);
    return it == g.recebidos.end() ? padrao : it->second;
}

// The results of an approval, under the script's own.
void Aprovar() {
    // Everything that reaches this point and is not a void is treated as a sale, with receipts and
    // an authorization code.
    const bool venda = g.operacao != PWOPER_SALEVOID;
    // The first approval in an empty ledger has n = 1, which gives the NSU 001001 and the request
    // number 501. The ledger line that raises the count is written at the end of this function.
    const int n = Aprovacoes() + 1;
    char nsu[16], req[16];
    std::snprintf(nsu, sizeof nsu, "%06d", 1000 + n);
    std::snprintf(req, sizeof req, "%d", 500 + n);
    std::map<uint16_t, std::string> r;
    r[PWINFO_REQNUM] = req;
    r[PWINFO_AUTEXTREF] = nsu;
    r[PWINFO_AUTLOCREF] = std::string("LR") + req;
    r[PWINFO_AUTHSYST] = Recebido(PWINFO_AUTHSYST, "CIELO");
    r[PWINFO_VIRTMERCH] = "000123456";
    r[PWINFO_DATETIME] = Agora("%Y%m%d%H%M%S");
    r[PWINFO_AUTDATETIME] = r[PWINFO_DATETIME];
    // A void is final at once; a sale waits for PW_iConfirmation unless the script says
    // semconfirmacao.
    r[PWINFO_CNFREQ] = venda && !g.secao.semConfirmacao ? "1" : "0";
    // Echoed only when sent with a value, so that otherwise PW_iGetResult answers that there is no
    // data.
    if (!Recebido(PWINFO_TOTAMNT).empty()) r[PWINFO_TOTAMNT] = Recebido(PWINFO_TOTAMNT);
    if (!Recebido(PWINFO_CURRENCY).empty()) r[PWINFO_CURRENCY] = Recebido(PWINFO_CURRENCY);
    if (!Recebido(PWINFO_FISCALREF).empty()) r[PWINFO_FISCALREF] = Recebido(PWINFO_FISCALREF);
    if (venda) {
        r[PWINFO_AUTHCODE] = std::string("A") + req;
        r[PWINFO_CARDTYPE] = Recebido(PWINFO_CARDTYPE, "1");
        r[PWINFO_FINTYPE] = Recebido(PWINFO_FINTYPE, "1");
        r[PWINFO_CARDNAME] = "VISA";
        r[PWINFO_CARDNAMESTD] = "VISA";
        r[PWINFO_RESULTMSG] = "TRANSACAO APROVADA";
        r[PWINFO_RCPTPRN] = "3";
        r[PWINFO_RCPTFULL] = "COMPROVANTE COMPLETO\r\nNSU " + std::string(nsu) + "\r\n";
        r[PWINFO_RCPTMERCH] = "VIA DO ESTABELECIMENTO\r\nNSU " + std::string(nsu) + "\r\n";
        r[PWINFO_RCPTCHOLDER] = "VIA DO CLIENTE\r\nNSU " + std::string(nsu) + "\r\n";
        r[PWINFO_RCPTCHSHORT] = "VIA REDUZIDA\r\n";
    } else {
        r[PWINFO_RESULTMSG] = "CANCELAMENTO APROVADO";
    }
    // The script's results are laid over the defaults and win. This comes before the ledger line,
    // whose last word follows the resulting CNFREQ: a first sale of 1000 gives "APROVADA 501
    // 001001 1000 AGUARDA".
    for (const auto& [id, v] : g.resultados) r[id] = v;
    g.resultados = r;
    if (venda)
        Razao("APROVADA " + std::string(req) + " " + nsu + " " + Recebido(PWINFO_TOTAMNT, "0") + " " +
              (g.resultados[PWINFO_CNFREQ] == "1" ? "AGUARDA" : "FINAL"));
    else
        Razao("CANCELADA " + Recebido(PWINFO_TRNORIGNSU) + " " + Recebido(PWINFO_TRNORIGAMNT));
}

// Hands out one event per call. An empty queue means that the step has finished well, and so does
// any word not listed here.
int16_t EventoPinPad(char* display, uint32_t tamanho) {
    if (g.eventos.empty()) return PWRET_OK;
    const std::string e = g.eventos.front();
    g.eventos.pop_front();
    if (e.rfind("DISPLAY:", 0) == 0) {
        std::snprintf(display, tamanho, "%s", e.substr(8).c_str());
        return PWRET_DISPLAY;
    }
    if (e == "NOTHING") return PWRET_NOTHING;
    if (e == "FALLBACK") return PWRET_FALLBACK;
    if (e == "CANCEL") return PWRET_CANCEL;
    if (e == "TIMEOUT") return PWRET_TIMEOUT;
    return PWRET_OK;
}

// Only queues the events; the program meets them by calling PW_iPPEventLoop. With
// "DISPLAY:INSIRA,NOTHING,OK" three calls answer display, nothing and OK. The comma separates
// events, so a display text cannot contain one. What an earlier step left over is dropped, and
// without a pinpad line the step succeeds at the first poll.
int16_t PassoPinPad(const char* nome, int indice) {
    if (!g.emTransacao) return PWRET_INVCALL;
    Chamada(std::string("PP ") + nome + " " + std::to_string(indice));
    g.eventos.clear();
    if (!g.secao.pinpad.empty()) {
        std::stringstream ss(g.secao.pinpad.front());
        g.secao.pinpad.pop_front();
        std::string e;
        while (std::getline(ss, e, ',')) g.eventos.push_back(e);
    }
    return PWRET_OK;
}

}  // namespace

EXPORTADA int16_t PW_iInit(const char* pszWorkingDir) {
    // Starts from a blank state, dropping any open transaction; the folder must be set before
    // Chamada and Global, which build their paths from it.
    g = Estado();
    g.pasta = pszWorkingDir ? pszWorkingDir : "";
    Chamada("Init " + g.pasta);
    const int r = std::atoi(Global("init", "0").c_str());
    // PWRET_INVCALL is returned to the program but still leaves the library usable. After any
    // other nonzero code the calls that check iniciada refuse with PWRET_DLLNOTINIT.
    if (r == PWRET_OK || r == PWRET_INVCALL) g.iniciada = true;
    return int16_t(r);
}

EXPORTADA int16_t PW_iGetResult(uint16_t iInfo, char* pszData, uint32_t ulDataSize) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    auto it = g.resultados.find(iInfo);
    if (it == g.resultados.end()) return PWRET_NODATA;
    // The terminator needs room too: a text of 10 bytes fits a buffer of 11, not of 10. On
    // overflow the buffer is left untouched.
    if (it->second.size() + 1 > ulDataSize) return PWRET_BUFOVFLW;
    std::memcpy(pszData, it->second.c_str(), it->second.size() + 1);
    return PWRET_OK;
}

// Takes the script section at this moment, so a test must have written it before. A transaction
// still open is simply replaced.
EXPORTADA int16_t PW_iNewTransac(uint8_t bOper) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    Chamada("NewTransac " + std::to_string(bOper));
    g.emTransacao = true;
    g.operacao = bOper;
    // Cleared first because ConsumirSecao appends to what it is given, and when no section matches
    // it leaves it as it was.
    g.secao = Secao();
    ConsumirSecao(bOper, g.secao);
    g.rodada = 0;
    g.nadaRestante = g.secao.nada;
    g.recebidos.clear();
    // Scripted results are readable from the start, so a declined transaction, which never reaches
    // Aprovar, can carry its message too.
    g.resultados = g.secao.resultados;
    g.eventos.clear();
    return PWRET_OK;
}

// Serves both the opening parameters and the answers to captures between rounds. Sending a
// parameter again replaces its value, and a null value is stored as empty.
EXPORTADA int16_t PW_iAddParam(uint16_t iParam, const char* szValue) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    if (!g.emTransacao) return PWRET_TRNNOTINIT;
    Chamada("AddParam " + std::to_string(iParam) + "=" + (szValue ? szValue : ""));
    g.recebidos[iParam] = szValue ? szValue : "";
    return PWRET_OK;
}

#ifndef PGWEB_SEM_EXECTRANSAC
// Each call gives the next step of the section: first the "nothing yet" answers, then one round of
// captures per call, then the end. With "nada 2" and two rounds, the calls answer nothing twice,
// more data twice, and the fifth ends the transaction.
EXPORTADA int16_t PW_iExecTransac(PW_GetData* vstParam, int16_t* piNumParam) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    if (!g.emTransacao) return PWRET_TRNNOTINIT;
    Chamada("ExecTransac");
    if (g.nadaRestante > 0) {
        --g.nadaRestante;
        *piNumParam = 0;
        return PWRET_NOTHING;
    }
    if (g.rodada < g.secao.rodadas.size()) {
        const auto& rodada = g.secao.rodadas[g.rodada];
        // Published before the round is handed out, so the program can already read the QR code
        // when it handles the capture.
        for (const auto& [id, v] : g.secao.resultadosDaRodada[g.rodada]) g.resultados[id] = v;
        // On entry piNumParam holds the room in the caller's array, on return the number filled
        // in.
        const int n = int(rodada.size()) < *piNumParam ? int(rodada.size()) : *piNumParam;
        for (int i = 0; i < n; ++i) vstParam[i] = rodada[size_t(i)];
        *piNumParam = int16_t(n);
        ++g.rodada;
        return PWRET_MOREDATA;
    }
    *piNumParam = 0;
    // Closed whatever the outcome: from here PW_iExecTransac and the PIN-pad steps are refused
    // until PW_iNewTransac, while the results stay readable.
    g.emTransacao = false;
    // Leaves before the outcome handling, so a version query never writes to the ledger.
    if (g.operacao == PWOPER_VERSION) {
        g.resultados[PWINFO_RESULTMSG] = Global("versao", "0004.0000.0082.0003");
        return PWRET_OK;
    }
    if (g.secao.pendente) {
        // The earlier approval enters the ledger as waiting, with amount 0; that line is what lets
        // PW_iConfirmation accept its numbers afterwards.
        Razao("APROVADA " + g.secao.pendenteReq + " " + g.secao.pendenteNsu + " 0 AGUARDA");
        g.resultados[PWINFO_PNDAUTHSYST] = "CIELO";
        g.resultados[PWINFO_PNDVIRTMERCH] = "000123456";
        g.resultados[PWINFO_PNDREQNUM] = g.secao.pendenteReq;
        g.resultados[PWINFO_PNDAUTLOCREF] = "LR" + g.secao.pendenteReq;
        g.resultados[PWINFO_PNDAUTEXTREF] = g.secao.pendenteNsu;
        g.resultados[PWINFO_RESULTMSG] = "EXISTE TRANSACAO PENDENTE";
        return PWRET_FROMHOSTPENDTRN;
    }
    // A scripted refusal leaves the ledger alone and keeps the results the script gave.
    if (g.secao.final != 0) return int16_t(g.secao.final);
    // The host declines a second cancellation of one transaction.
    if (g.operacao == PWOPER_SALEVOID) {
        // The blank after the number in the search makes it match whole: 1001 does not match a
        // line for 10012. Without an original NSU the check is skipped.
        const std::string nsu = Recebido(PWINFO_TRNORIGNSU);
        for (const std::string& l : LerLinhas(Arquivo("razao.txt")))
            if (!nsu.empty() && l.rfind("CANCELADA " + nsu + " ", 0) == 0) {
                g.resultados[PWINFO_RESULTMSG] = "TRANSACAO JA CANCELADA";
                return -2573;
            }
    }
    // The null operation succeeds without results of its own or a ledger line.
    if (g.operacao != PWOPER_NULL) Aprovar();
    // Must follow Aprovar, which would put the defaults back.
    for (uint16_t id : g.secao.removidos) g.resultados.erase(id);
    return PWRET_OK;
}
#endif

EXPORTADA int16_t PW_iConfirmation(uint32_t ulResult, const char* pszReqNum, const char* pszLocRef,
                                   const char* pszExtRef, const char* pszVirtMerch, const char* pszAuthSyst) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    const std::string req = pszReqNum, ext = pszExtRef;
    Chamada("Confirmation " + std::to_string(ulResult) + " " + req + " " + pszLocRef + " " + ext + " " + pszVirtMerch +
            " " + pszAuthSyst);
    // Replays the ledger in order: an approval with both numbers opens the wait, and a later
    // confirmation or undo of the same request number closes it. Reading it from the file lets a
    // restarted program settle what it left open. The other references are only recorded.
    bool aguarda = false;
    for (const std::string& l : LerLinhas(Arquivo("razao.txt"))) {
        std::istringstream ss(l);
        std::string tipo, r, n;
        ss >> tipo >> r >> n;
        if (tipo == "APROVADA" && r == req && n == ext) aguarda = true;
        if ((tipo == "CONFIRMADA" || tipo == "DESFEITA") && r == req) aguarda = false;
    }
    // The transaction still open may be undone while it waits for its confirmation.
    if (!aguarda && g.resultados[PWINFO_REQNUM] == req && g.resultados[PWINFO_CNFREQ] == "1") aguarda = true;
    // Unknown numbers are refused without a ledger line, so the ledger holds only accepted
    // settlements.
    if (!aguarda) return PWRET_INVALIDTRN;
    // Two codes confirm and any other undoes. The code itself goes into the line, so a test can
    // tell the kinds of undo apart.
    const bool confirma = ulResult == PWCNF_CNF_AUTO || ulResult == PWCNF_CNF_MANU_AUT;
    Razao(std::string(confirma ? "CONFIRMADA " : "DESFEITA ") + req + " " + std::to_string(ulResult));
    return PWRET_OK;
}

EXPORTADA int16_t PW_iIdleProc() {
    Chamada("IdleProc");
    return PWRET_OK;
}

// Reports an empty list; PW_iGetOperationsEx is the one that gives an operation.
EXPORTADA int16_t PW_iGetOperations(uint8_t, void*, int16_t* n) {
    if (n) *n = 0;
    return PWRET_OK;
}

// Needs no open transaction, and adds nothing to chamadas.txt however often it is polled.
EXPORTADA int16_t PW_iPPEventLoop(char* pszDisplay, uint32_t ulDisplaySize) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    return EventoPinPad(pszDisplay, ulDisplaySize);
}

EXPORTADA int16_t PW_iPPAbort() {
    Chamada("PPAbort");
    // With the queue empty, the next poll answers OK instead of continuing the aborted step.
    g.eventos.clear();
    return PWRET_OK;
}

// The steps below share one queue of pinpad lines, taken in the order of the calls whatever the
// step is. The index is only recorded.
EXPORTADA int16_t PW_iPPGetCard(uint16_t i) { return PassoPinPad("GetCard", i); }
EXPORTADA int16_t PW_iPPGetPIN(uint16_t i) { return PassoPinPad("GetPIN", i); }
EXPORTADA int16_t PW_iPPGetData(uint16_t i) { return PassoPinPad("GetData", i); }
EXPORTADA int16_t PW_iPPGoOnChip(uint16_t i) { return PassoPinPad("GoOnChip", i); }
EXPORTADA int16_t PW_iPPFinishChip(uint16_t i) { return PassoPinPad("FinishChip", i); }
EXPORTADA int16_t PW_iPPConfirmData(uint16_t i) { return PassoPinPad("ConfirmData", i); }
EXPORTADA int16_t PW_iPPGenericCMD(uint16_t i) { return PassoPinPad("GenericCMD", i); }

EXPORTADA int16_t PW_iPPDisplay(const char* pszMsg) {
    std::string m = pszMsg ? pszMsg : "";
    // A carriage return separates the lines of a message; replacing it keeps the message readable
    // on one line of the record.
    for (char& c : m)
        if (c == '\r') c = '|';
    Chamada("PPDisplay " + m);
    return PWRET_OK;
}

EXPORTADA int16_t PW_iPPGetUserData(uint16_t uiMessageId, uint8_t bMinLen, uint8_t bMaxLen, int16_t iToutSec,
                                    char* pszData) {
    if (!g.iniciada) return PWRET_DLLNOTINIT;
    Chamada("GetUserData " + std::to_string(uiMessageId) + " " + std::to_string(bMinLen) + " " +
            std::to_string(bMaxLen) + " " + std::to_string(iToutSec));
    const int codigo = std::atoi(Global("codigopinpad", "0").c_str());
    if (codigo != 0) return int16_t(codigo);
    const std::string v = Global("dadopinpad", "");
    // Writes up to bMaxLen characters and a terminator, so the caller's buffer needs bMaxLen + 1
    // bytes. With bMaxLen 4, 123456 becomes 1234. The minimum length is recorded but not enforced.
    std::snprintf(pszData, size_t(bMaxLen) + 1, "%s", v.c_str());
    return PWRET_OK;
}

EXPORTADA int16_t PW_iPPWaitEvent(uint32_t*) { return PWRET_OK; }

// Does not go through PassoPinPad, so it also works after the transaction has closed and uses up
// no pinpad line; the next poll answers OK.
EXPORTADA int16_t PW_iPPRemoveCard() {
    Chamada("PP RemoveCard");
    g.eventos.clear();
    return PWRET_OK;
}

EXPORTADA int16_t PW_iTransactionInquiry(const char*, char*, uint32_t) { return PWRET_NODATA; }

#ifndef PGWEB_SO_OBRIGATORIAS
// This function and the rest down to the end are left out when PGWEB_SO_OBRIGATORIAS is defined,
// which gives a library without these names.
EXPORTADA int16_t PW_iPPGetPINBlock(uint8_t, const char*, uint8_t, uint8_t, int16_t, const char*, char*) {
    return PWRET_CANCEL;
}

// The display text is fixed; only the presence flag comes from the script, and it is 1 unless the
// script says otherwise.
EXPORTADA int16_t PW_iPPCommTest(char* pszDisplay, uint32_t ulDisplaySize, uint8_t* pbPinPadPresent) {
    Chamada("PPCommTest");
    std::snprintf(pszDisplay, ulDisplaySize, "%s", "PINPAD OK");
    *pbPinPadPresent = uint8_t(std::atoi(Global("pinpadpresente", "1").c_str()));
    return PWRET_OK;
}

EXPORTADA int16_t PW_iPPDataConfirmation(uint16_t i) { return PassoPinPad("DataConfirmation", i); }
EXPORTADA int16_t PW_iPPTestKey(uint16_t i) { return PassoPinPad("TestKey", i); }
EXPORTADA int16_t PW_iWaitConfirmation() { return PWRET_OK; }

EXPORTADA int16_t PW_iGetOperationsEx(uint8_t bOperType, TPW_OperationsEx* vstOperations, int16_t* piNumOperations,
                                      int16_t iStructSize) {
    // A different structure size means that the caller was built with another layout, and filling
    // its array would misplace the fields. Room for one entry is enough, since just one is given.
    if (iStructSize != int16_t(sizeof(TPW_OperationsEx)) || *piNumOperations < 1) return PWRET_INVPARAM;
    std::memset(vstOperations, 0, sizeof(TPW_OperationsEx));
    vstOperations[0].bOperType = bOperType;
    Copiar(vstOperations[0].szOperName, "VENDA");
    Copiar(vstOperations[0].szAuthSyst, "CIELO");
    Copiar(vstOperations[0].szValue, "33");
    vstOperations[0].fAuthPreferential = true;
    *piNumOperations = 1;
    return PWRET_OK;
}

// Only the flag is cleared; the remaining state stays until the next PW_iInit replaces it.
EXPORTADA int16_t PW_End() {
    Chamada("End");
    g.iniciada = false;
    return PWRET_OK;
}
#endif
