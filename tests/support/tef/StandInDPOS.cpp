// A D-TEF card library of our own ("DPOSDRV.so"): it takes the manager's calls as the vendor's
// library would, writes each transaction's receipt file ("<id>.<terminal>"), "ULTIMO.PRN" for a
// reprint and the two fixed-position logs of the last transaction, and keeps a ledger of every
// call, approval, confirmation and undo in its work folder (the environment's VANTRE_DPOS_PASTA),
// so that the ledger outlives a killed program. Receipts go to <work folder>/cupons/.
//
// "roteiro.txt" in the work folder (name=value, read at every call): resultado (of the
// transactions, 0), tipo (card code of the log, CCR), parcelamento (PD), confirma (result of the
// confirmations, 0), terminal (001), sem_cupom (1: no receipt file), ultimo_prn (0: no reprint
// file), saque and desconto (12 digits, in cents), cancelado (the identifier a cancellation returns).

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The environment is read again on each call, so a folder change takes effect at once; with the
// variable unset, paths are relative to the current directory.
std::string Pasta() {
    const char* p = std::getenv("VANTRE_DPOS_PASTA");
    return p ? p : ".";
}

// A file that does not exist reads as an empty string. Roteiro then falls back to its defaults and
// Abertas finds nothing open. Binary mode keeps the "\r\n" of the files as written.
std::string Ler(const std::string& nome) {
    std::ifstream f(Pasta() + "/" + nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The default truncates, so the log files describe only the latest approved transaction, while the
// ledger appends. The file is opened and closed on each call, which leaves nothing buffered in
// this process if it is killed afterwards.
void Gravar(const std::string& nome, const std::string& texto, bool acrescentar = false) {
    std::ofstream f(Pasta() + "/" + nome, std::ios::binary | (acrescentar ? std::ios::app : std::ios::trunc));
    f << texto;
    f.flush();
}

void Razao(const std::string& linha) { Gravar("razao.txt", linha + "\n", true); }

// The first matching line wins and nothing is trimmed around the name or the value. "tipo=" with
// nothing after it returns an empty string, not the default, and a value may itself contain "=".
// The trailing "\r" is dropped so that a script with CRLF line ends still compares equal.
std::string Roteiro(const std::string& chave, const std::string& padrao) {
    std::istringstream s(Ler("roteiro.txt"));
    std::string linha;
    while (std::getline(s, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        const size_t igual = linha.find('=');
        if (igual != std::string::npos && linha.substr(0, igual) == chave) return linha.substr(igual + 1);
    }
    return padrao;
}

// Positions count from 1, as in a fixed-position layout: pos 11 with "CCR" fills indexes 10 to 12.
// A pos of 0 would wrap the unsigned subtraction. Short records are padded with blanks first,
// because replace throws when it starts past the end.
void Colocar(std::string& log, size_t pos, const std::string& v) {
    if (log.size() < pos - 1 + v.size()) log.resize(pos - 1 + v.size(), ' ');
    log.replace(pos - 1, v.size(), v);
}

// The mkdir result is ignored, so a folder that already exists is fine. Only InicializaDPOS calls
// this; the receipt writers open "cupons/..." directly, and a stream does not create folders, so
// initialisation has to come first in a new work folder.
std::string Cupons() {
    const std::string c = Pasta() + "/cupons/";
    ::mkdir(c.c_str(), 0755);
    return c;
}

// The call is recorded before the scripted result is looked at, so a refused transaction still
// appears in the ledger. A refusal returns before the log files, receipt and "APROVADA" line,
// leaving the previous transaction's logs in place.
int Transacao(const char* nome, const std::string& valor, const std::string& doc, const std::string& id,
              const std::string& extra = "") {
    Razao(std::string("CHAMADA ") + nome + " " + valor + " " + doc + " " + id + extra);
    const int r = std::atoi(Roteiro("resultado", "0").c_str());
    if (r != 0) return r;
    // The last field starts at 248 and has 10 characters, so it ends exactly at 257. A longer
    // scripted value would run over the field that follows it.
    std::string log(257, ' ');
    Colocar(log, 1, "DPOS00001");
    Colocar(log, 11, Roteiro("tipo", "CCR"));
    Colocar(log, 14, "16122026");
    Colocar(log, 22, id);
    Colocar(log, 50, "07");
    Colocar(log, 60, "05");
    Colocar(log, 112, Roteiro("parcelamento", "PD"));
    Colocar(log, 147, "QR1234");
    Colocar(log, 167, "A12345");
    Colocar(log, 215, Roteiro("saque", "000000000000"));
    // What the library knows of the card and that the automation never needs.
    Colocar(log, 227, "4111111111111111");
    Colocar(log, 243, "08/31");
    Colocar(log, 248, "MARIA SILV");
    std::string ext(140, ' ');
    Colocar(ext, 51, Roteiro("desconto", "000000000000"));
    Colocar(ext, 75, "0001");
    Colocar(ext, 120, "12345678000199");
    Gravar("log.txt", log);
    Gravar("logestendido.txt", ext);
    if (Roteiro("sem_cupom", "0") != "1")
        Gravar("cupons/" + id + "." + Roteiro("terminal", "001"),
               "D-TEF COMPROVANTE\r\nCARTAO ************1111\r\nVALOR " + valor + "\r\nNSU D-TEF: " + id +
                   "\r\nVIA ESTABELECIMENTO\r\nASSINATURA\r\n");
    // This line opens the approval: Abertas reports the identifier until a "CONFIRMADA" or
    // "DESFEITA" line names it.
    Razao("APROVADA " + id + " " + valor);
    return 0;
}

// Building a std::string from a null pointer is undefined, so a null argument is given a visible
// mark in the ledger instead.
std::string Texto(const char* s) { return s ? s : "(nulo)"; }

// The approvals neither confirmed nor undone yet.
std::vector<std::string> Abertas() {
    // The state comes from the ledger file, not from memory, so approvals left by an earlier,
    // killed process count too. Matching is by identifier alone and ignores line order.
    std::istringstream s(Ler("razao.txt"));
    std::vector<std::string> abertas;
    std::set<std::string> fechadas;
    std::string tipo, linha;
    std::vector<std::string> aprovadas;
    while (std::getline(s, linha)) {
        std::istringstream l(linha);
        std::string id;
        l >> tipo >> id;
        if (tipo == "APROVADA") aprovadas.push_back(id);
        if (tipo == "CONFIRMADA" || tipo == "DESFEITA") fechadas.insert(id);
    }
    for (const auto& a : aprovadas)
        if (!fechadas.count(a)) abertas.push_back(a);
    return abertas;
}

// A non-zero scripted result writes no "CONFIRMADA" line, so the approval stays open and
// FinalizaTransacao will undo it.
int Confirmar(const char* nome, const char* id) {
    Razao(std::string("CHAMADA ") + nome + " " + Texto(id));
    const int r = std::atoi(Roteiro("confirma", "0").c_str());
    if (r == 0) Razao("CONFIRMADA " + Texto(id));
    return r;
}

}  // namespace

extern "C" {

int InicializaDPOS() { Cupons(); Razao("CHAMADA InicializaDPOS"); return 0; }
int FinalizaDPOS() { Razao("CHAMADA FinalizaDPOS"); return 0; }
int IdentificacaoAutomacaoComercial(char* nome, char* versao, char* onze) {
    Razao("CHAMADA IdentificacaoAutomacaoComercial " + Texto(nome) + " " + Texto(versao) + " " + Texto(onze));
    return 0;
}
int TransacaoCartaoCredito(char* v, char* d, char* id) { return Transacao("TransacaoCartaoCredito", v, d, id); }
int TransacaoCartaoDebito(char* v, char* d, char* id) { return Transacao("TransacaoCartaoDebito", v, d, id); }
int TransacaoCartaoVoucher(char* v, char* d, char* id) { return Transacao("TransacaoCartaoVoucher", v, d, id); }
int TransacaoCartaoFrota(char* v, char* d, char* id) { return Transacao("TransacaoCartaoFrota", v, d, id); }
int TransacaoCheque(char* v, char* d, char* id, char* a, char* b, char* c, char* e) {
    return Transacao("TransacaoCheque", v, d, id, " " + Texto(a) + " " + Texto(b) + " " + Texto(c) + " " + Texto(e));
}
// The brackets make an empty argument visible: "" is recorded as "[]" and a null as "[(nulo)]".
int TransacaoQRCode(char* v, char* d, char* id, char* vazio) {
    return Transacao("TransacaoQRCode", v, d, id, " [" + Texto(vazio) + "]");
}
// At most 6 bytes are copied and no terminator is added, so the caller's buffer needs room for 6
// and its own ending. The identifier and receipt are produced even when the scripted result is a
// failure.
int TransacaoCancelamentoPagamento(char* saida) {
    const std::string id = Roteiro("cancelado", "143015");
    std::memcpy(saida, id.c_str(), id.size() < 6 ? id.size() : 6);
    Razao("CHAMADA TransacaoCancelamentoPagamento");
    Gravar("cupons/" + id + "." + Roteiro("terminal", "001"), "CANCELAMENTO D-TEF\r\nNSU D-TEF: " + id + "\r\n");
    return std::atoi(Roteiro("resultado", "0").c_str());
}
// The identifier is cut to 8 characters before both uses, so the returned bytes and the receipt's
// file name agree. No terminator is written here either.
int TransacaoCancelamentoPagamentoCompleta(char*, char*, char* id8, char* s, char* q) {
    const std::string id = Roteiro("cancelado", "14301500").substr(0, 8);
    std::memcpy(id8, id.c_str(), id.size());
    Razao("CHAMADA TransacaoCancelamentoPagamentoCompleta " + Texto(s) + " " + Texto(q));
    Gravar("cupons/" + id + "." + Roteiro("terminal", "001"), "CANCELAMENTO QR D-TEF\r\n");
    return std::atoi(Roteiro("resultado", "0").c_str());
}
int TransacaoPreAutorizacaoCartaoCredito(char*, char*, char*) { Razao("CHAMADA TransacaoPreAutorizacaoCartaoCredito"); return 0; }
int TransacaoReimpressaoCupom() {
    Razao("CHAMADA TransacaoReimpressaoCupom");
    if (Roteiro("ultimo_prn", "1") == "1") Gravar("cupons/ULTIMO.PRN", "REIMPRESSAO D-TEF\r\nULTIMO COMPROVANTE\r\n");
    return std::atoi(Roteiro("resultado", "0").c_str());
}
// Shares "ULTIMO.PRN" with the reprint, so whichever call ran last owns its content.
int TransacaoConsultaParcelas(char* id) {
    Razao("CHAMADA TransacaoConsultaParcelas " + Texto(id));
    if (Roteiro("ultimo_prn", "1") == "1") Gravar("cupons/ULTIMO.PRN", "CONSULTA DE PARCELAS\r\n");
    return 0;
}
int TransacaoResumoVendas(char* id) {
    Razao("CHAMADA TransacaoResumoVendas " + Texto(id));
    Gravar("cupons/" + Texto(id) + "." + Roteiro("terminal", "001"), "RESUMO DAS VENDAS\r\n");
    return 0;
}
int TransacaoResgatePremio(char* d, char* id) { Razao("CHAMADA TransacaoResgatePremio " + Texto(d) + " " + Texto(id)); return 0; }
// The operator and number arrive as 16-bit text ending in a zero unit. Each unit is narrowed to
// one char, which keeps ASCII such as digits intact; a null pointer gives an empty string.
int TransacaoRecargaCelular(char16_t* op, char16_t* num, char* id) {
    std::string a, b;
    for (char16_t* p = op; p && *p; ++p) a += char(*p);
    for (char16_t* p = num; p && *p; ++p) b += char(*p);
    Razao("CHAMADA TransacaoRecargaCelular " + a + " " + b + " " + Texto(id));
    Gravar("cupons/" + Texto(id) + "." + Roteiro("terminal", "001"), "RECARGA\r\n");
    return 0;
}
int ConfirmaCartao(char* id) { return Confirmar("ConfirmaCartao", id); }
int ConfirmaCartaoCredito(char* id) { return Confirmar("ConfirmaCartaoCredito", id); }
int ConfirmaCartaoDebito(char* id) { return Confirmar("ConfirmaCartaoDebito", id); }
int ConfirmaCartaoVoucher(char* id) { return Confirmar("ConfirmaCartaoVoucher", id); }
int ConfirmaCartaoFrota(char* id) { return Confirmar("ConfirmaCartaoFrota", id); }
int FinalizaTransacao() {
    Razao("CHAMADA FinalizaTransacao");
    // The list is built once, before the first append, so the loop does not read its own output.
    // With 143015 and 143016 approved and only 143015 confirmed, it writes "DESFEITA 143016"; a
    // second call would find nothing open.
    for (const std::string& a : Abertas()) Razao("DESFEITA " + a);
    Razao("FINALIZADA");
    return 0;
}
// The buffer is input and output: its incoming text selects the log, so it must be compared before
// it is cleared. The caller must supply at least 258 bytes, of which up to 257 are data and the
// last stays zero as terminator.
int ObtemLogUltimaTransacao(char* buf) {
    const bool estendido = std::strncmp(buf, "LOGESTENDIDO", 12) == 0;
    const std::string log = Ler(estendido ? "logestendido.txt" : "log.txt");
    std::memset(buf, 0, 258);
    std::memcpy(buf, log.data(), log.size() < 257 ? log.size() : 257);
    return 0;
}

}  // extern "C"
