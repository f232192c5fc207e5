// A V&SPague client of our own on 127.0.0.1: it answers the manager's frames as the client program
// does (conversations, transactions, data collection, confirmations and undos) and keeps a ledger
// of what it approved, confirmed and undid in a file, so that the ledger outlives a killed
// program. Every frame it takes is appended to "frames.bin" as received.
//
//   vantre_vespague_sim <port, 0 for any> <work folder>
//
// The work folder holds "modo.txt" (read at every transaction request): "aprovar" (default),
// "coleta" (three questions: yes/no, a menu, a typed number), "retorno2" (the first request is
// answered "invalid sequence" with sequencial 40), "retorno9" (invalid data), "silencio" (no
// answer until the operator's undo), "comprovante" (one question, then done with a receipt), "gigante" (a frame above 64 KiB, then silence), "parcelas"
// (an approval with three-item instalment lists), "nao_inicia" (never
// agrees to open a conversation), "pendente5" (an undo by sequence is answered "not found": only
// the pending-transaction service undoes). "Administracao Cancelar" always asks date, document,
// amount, shows "SOLICITANDO AUTORIZACAO", asks "VALOR CANCELAMENTO" and answers with a receipt. "porta.txt" is written when it listens.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Ends a frame in both directions: Servir cuts its input at this sequence and Frame::Texto appends
// it.
const std::string kTerm = "\r\n\t\t\r\n\t\t\t\r\n\t\t\r\n\t";
// Set by main before any helper runs; all file names are relative to it.
std::string gPasta;

// A missing file reads as an empty string, which Modo takes as "aprovar" and Razao as an empty
// ledger.
std::string Ler(const std::string& nome) {
    std::ifstream f(gPasta + "/" + nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Opens, appends and closes on each call, so the text has left the process before the caller goes
// on and survives the process being killed.
void Acrescentar(const std::string& nome, const std::string& texto) {
    std::ofstream f(gPasta + "/" + nome, std::ios::binary | std::ios::app);
    f << texto;
    f.flush();
}

// Read from disk at each call, so a test can change the mode between two frames of the same
// connection. Trailing spaces and line ends are dropped because the name is compared exactly.
std::string Modo() {
    std::string m = Ler("modo.txt");
    while (!m.empty() && (m.back() == '\n' || m.back() == '\r' || m.back() == ' ')) m.pop_back();
    return m.empty() ? "aprovar" : m;
}

// Splits a frame into name and value. A line ends at a quote followed by CRLF, not at CRLF alone,
// so a quoted value may span several lines; values must therefore come quoted. A repeated name
// keeps its last value.
std::map<std::string, std::string> Parse(const std::string& frame) {
    std::map<std::string, std::string> p;
    size_t inicio = 0;
    while (inicio < frame.size()) {
        size_t fim = frame.find("\"\r\n", inicio);
        // The last line may lack its CRLF; it then runs to the end of the frame, and the step past
        // it ends the loop.
        if (fim == std::string::npos) fim = frame.size();
        // The +1 keeps the closing quote, which the trimming below removes. With a="1" and CRLF,
        // fim is 4, five characters are taken and the next line starts at 7. Quotes inside a list
        // such as "A";"B" stay.
        std::string linha = frame.substr(inicio, fim - inicio + 1);
        const size_t igual = linha.find('=');
        if (igual != std::string::npos) {
            std::string v = linha.substr(igual + 1);
            while (!v.empty() && (v.front() == ' ' || v.front() == '"')) v.erase(0, 1);
            while (!v.empty() && (v.back() == ' ' || v.back() == '"' || v.back() == '\r' || v.back() == '\n')) v.pop_back();
            std::string n = linha.substr(0, igual);
            while (!n.empty() && n.back() == ' ') n.pop_back();
            p[n] = v;
        }
        inicio = fim + 3;
    }
    return p;
}

// Collects the lines of one answer in call order. Each call returns the frame itself, which allows
// the chained form used below.
struct Frame {
    std::vector<std::pair<std::string, std::string>> l;
    Frame& operator()(const std::string& n, const std::string& v) {
        l.emplace_back(n, v);
        return *this;
    }
    Frame& Bruto(const std::string& n, const std::string& v) {  // the value written as it stands
        // The leading \x01 is a private mark telling Texto to omit the surrounding quotes, for
        // lists that bring their own; it is stripped before writing.
        l.emplace_back(n, "\x01" + v);
        return *this;
    }
    std::string Texto() const {
        std::string s;
        for (const auto& [n, v] : l) s += n + "=" + (v.size() && v[0] == '\x01' ? v.substr(1) : "\"" + v + "\"") + "\r\n";
        return s + kTerm;
    }
};

// Rebuilds the state of the transactions by replaying razao.txt. What is pending is what stands in
// aprovadas but not in fechadas; as both are sets, repeated lines do no harm.
struct Razao {
    std::set<std::string> aprovadas, fechadas;
    void Carregar() {
        std::istringstream s(Ler("razao.txt"));
        std::string tipo, seq;
        // Only the first two words count: from "APROVADA 12 101231 5000" it takes the type and
        // sequence 12, and getline drops the rest. Other types, such as CONCLUIDA, enter neither
        // set.
        while (s >> tipo >> seq) {
            std::string resto;
            std::getline(s, resto);
            if (tipo == "APROVADA") aprovadas.insert(seq);
            if (tipo == "CONFIRMADA" || tipo == "DESFEITA") fechadas.insert(seq);
        }
    }
};

// Shared by all connections, but back to zero when the process restarts.
int gNsu = 0;

// Fills the frame with an approval echoing the requested transaction and amount, and enters it in
// the ledger. The entry is written before Servir sends the frame, so an approval the client never
// receives is still on record as pending.
std::string Aprovacao(Frame& f, const std::string& seq, const std::map<std::string, std::string>& req, bool parcelas) {
    // The clock part makes a restarted process unlikely to repeat numbers: with a time ending in
    // 123, the first approval gets 100000 + 1 + 1230 = 101231.
    const std::string nsu = std::to_string(100000 + (++gNsu) + int(std::time(nullptr) % 1000) * 10);
    const std::string valor = req.count("transacao_valor") ? req.at("transacao_valor") : "0";
    f("sequencial", seq)("retorno", "0")("servico", "executar")("transacao", req.count("transacao") ? req.at("transacao") : "")
        ("transacao_nsu", nsu)("transacao_valor", valor)("transacao_administradora", "REDE TESTE")
        ("transacao_autorizacao", "654321")("transacao_tipo_cartao", "credito")("transacao_data", "2026-12-16 10:30:15.250")
        ("transacao_comprovante_1via", "\nCOMPROVANTE REDE TESTE\nVALOR " + valor + "\nVIA CLIENTE")
        ("transacao_comprovante_2via", "COMPROVANTE REDE TESTE\nVIA ESTABELECIMENTO")
        ("transacao_cartao_numero", "4111111111111111")("transacao_cartao_validade", "1229")
        ("transacao_cartao_portador", "MARIA DA SILVA TITULAR");
    if (parcelas)
        f("transacao_parcela", "2")
            .Bruto("transacao_parcela_valor", "\"100.00\";\"50.00\";\"50.00\"")
            .Bruto("transacao_parcela_vencimento", "\"16/12/2026\";\"16/01/2027\";\"16/02/2027\"");
    Acrescentar("razao.txt", "APROVADA " + seq + " " + nsu + " " + valor + "\n");
    return nsu;
}

// Serves one connection until it closes or fails. A frame with automacao_coleta_sequencial answers
// a question asked here; the others ask for a service. Each branch fills f, sent at the bottom of
// the loop, or uses continue to stay silent. The open transaction and its step live in local
// variables and end with the connection; the ledger is on disk and does not.
void Servir(int fd) {
    std::string buf;
    // silenciado marks a transaction whose outcome is still owed to the client; segundoDado limits
    // the "retorno2" refusal to once per connection.
    bool silenciado = false, segundoDado = false;
    std::string seqTransacao;
    std::map<std::string, std::string> reqTransacao;
    int passoColeta = 0;
    char tmp[8192];
    for (;;) {
        size_t p;
        // TCP keeps no frame borders: one recv may bring half a frame or several. Bytes past the
        // terminator stay in buf for the next round.
        while ((p = buf.find(kTerm)) == std::string::npos) {
            const ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0) return;
            buf.append(tmp, size_t(n));
        }
        const std::string frame = buf.substr(0, p);
        buf.erase(0, p + kTerm.size());
        // Logged before it is interpreted, with the terminator put back so that the frames can be
        // told apart.
        Acrescentar("frames.bin", frame + kTerm);
        // Not const, because the lookups below use operator[], where an absent name yields an
        // empty string and simply fails the comparison.
        auto req = Parse(frame);
        Frame f;
        const std::string modo = Modo();
        if (req.count("automacao_coleta_sequencial")) {
            const std::string cseq = req["automacao_coleta_sequencial"];
            if (req["automacao_coleta_retorno"] == "9") {
                Acrescentar("razao.txt", "DESFAZIMENTO_COLETA " + cseq + "\n");
                // An abandoned question gets no reply. Only after "silencio" or "gigante" is the
                // client still waiting for the transaction's outcome, and it then gets one
                // refusal.
                if (!silenciado) continue;
                silenciado = false;
                f("sequencial", seqTransacao)("retorno", "5")("servico", "executar")("mensagem", "Operacao cancelada pelo operador");
            } else {
                Acrescentar("respostas.txt", cseq + " " + (req.count("automacao_coleta_informacao") ? req["automacao_coleta_informacao"] : "") + "\n");
                // Counts the answers since the transaction request and so picks the next step. In
                // "coleta", answer 1 brings the menu, answer 2 the typed number and answer 3 the
                // approval built from the saved request.
                ++passoColeta;
                if (reqTransacao["transacao"] == "Administracao Cancelar") {
                    // Columns are collection sequence, message and type. The row without a type is
                    // only a notice, yet the client must answer it too before the next step comes.
                    static const char* perguntas[][3] = {{"4", "Docto", "X"},
                                                         {"5", "Valor da venda", "N"},
                                                         {"6", "SOLICITANDO AUTORIZACAO", ""},
                                                         {"7", "VALOR CANCELAMENTO", "N"}};
                    // The date was already asked, as sequence 3, when the transaction arrived.
                    // Answer 1 thus takes row 0 (sequence 4), answer 4 takes row 3 (sequence 7),
                    // and answer 5 ends with the receipt.
                    if (passoColeta <= 4) {
                        const auto& q = perguntas[passoColeta - 1];
                        f("automacao_coleta_sequencial", q[0])("automacao_coleta_retorno", "0")
                            ("automacao_coleta_mensagem", q[1])("automacao_coleta_tipo", q[2]);
                    } else {
                        f("sequencial", seqTransacao)("retorno", "0")("servico", "executar")
                            ("transacao", "Administracao Cancelar")("transacao_nsu", "888")
                            ("transacao_comprovante_1via", "CANCELAMENTO\nNSU 888");
                        // Entered as an approval, so the cancellation counts as pending until it
                        // is confirmed or undone.
                        Acrescentar("razao.txt", "APROVADA " + seqTransacao + " 888 cancelamento\n");
                    }
                } else if (modo == "comprovante") {
                    f("sequencial", seqTransacao)("retorno", "1")("servico", "executar")
                        ("transacao_comprovante_1via", "REIMPRESSAO\nCOMPROVANTE")("transacao_nsu", "777");
                    // A type that Carregar ignores, so a reprint never counts as pending.
                    Acrescentar("razao.txt", "CONCLUIDA " + seqTransacao + "\n");
                } else if (passoColeta == 1)
                    f("automacao_coleta_sequencial", "2")("automacao_coleta_retorno", "0")
                        ("automacao_coleta_mensagem", "Forma de pagamento")
                        .Bruto("automacao_coleta_opcao", "\"A vista\";\"Parcelado Loja\";\"Parcelado Adm\"")
                        ("automacao_coleta_video_mensagem", "ESCOLHA\nA FORMA");
                else if (passoColeta == 2)
                    f("automacao_coleta_sequencial", "3")("automacao_coleta_retorno", "0")
                        ("automacao_coleta_mensagem", "Numero de parcelas")("automacao_coleta_tipo", "N")
                        ("automacao_coleta_mascara", "99");
                else
                    Aprovacao(f, seqTransacao, reqTransacao, false);
            }
        } else {
            const std::string servico = req["servico"], seq = req["sequencial"];
            if (servico == "iniciar" && modo == "nao_inicia") {
                f("sequencial", seq)("retorno", "0")("servico", servico)("mensagem", "Aguarde liberacao do caixa");
            } else if (servico == "iniciar" || servico == "finalizar") {
                f("sequencial", seq)("retorno", "1")("servico", servico);
            } else if (servico == "consultar") {
                f("sequencial", seq)("retorno", "1")("servico", servico)
                    .Bruto("transacao", "\"Cartao Vender\";\"Administracao Reimprimir\";\"Cheque Consultar\";\"Administracao Cancelar\"");
            } else if (servico == "executar" && req["retorno"] == "0") {
                // Confirmations and undos share the service "executar" with new transactions and
                // differ by retorno, so these branches must stay ahead of the general one. The
                // sequence is the transaction's own, which is how this line closes its APROVADA.
                Acrescentar("razao.txt", "CONFIRMADA " + seq + "\n");
                f("sequencial", seq)("retorno", "1")("servico", servico);
            } else if (servico == "executar" && req["retorno"] == "9" && modo == "pendente5") {
                // Nothing is written, so the transaction stays open for "Administracao Pendente"
                // to undo.
                f("sequencial", seq)("retorno", "5")("servico", servico)("mensagem", "Transacao nao encontrada");
            } else if (servico == "executar" && req["retorno"] == "9") {
                Acrescentar("razao.txt", "DESFEITA " + seq + "\n");
                f("sequencial", seq)("retorno", "1")("servico", servico);
            } else if (servico == "executar" && req["transacao"] == "Administracao Pendente") {
                // Loaded from disk at each request, so approvals of an earlier process in the same
                // folder are undone too. A repeated request finds them closed and adds nothing,
                // but still answers "1".
                Razao r;
                r.Carregar();
                for (const std::string& s : r.aprovadas)
                    if (!r.fechadas.count(s)) Acrescentar("razao.txt", "DESFEITA " + s + "\n");
                f("sequencial", seq)("retorno", "1")("servico", servico);
            } else if (servico == "executar") {
                // Kept because the frames that answer questions are read only for their collection
                // fields; the final answer needs the original sequence, name and amount.
                seqTransacao = seq;
                reqTransacao = req;
                passoColeta = 0;
                // The next request on this connection falls through to the other branches,
                // normally to an approval.
                if (modo == "retorno2" && !segundoDado) {
                    segundoDado = true;
                    f("sequencial", "40")("retorno", "2")("servico", servico);
                } else if (req["transacao"] == "Administracao Cancelar") {
                    // Tested ahead of the remaining modes, so a cancellation runs the same
                    // dialogue in each of them. Sequence 3 is continued by the table above.
                    f("automacao_coleta_sequencial", "3")("automacao_coleta_retorno", "0")
                        ("automacao_coleta_mensagem", "Data da venda")("automacao_coleta_tipo", "D");
                } else if (modo == "retorno9") {
                    f("sequencial", seq)("retorno", "9")("servico", servico)("mensagem", "Dados invalidos");
                } else if (modo == "silencio") {
                    silenciado = true;
                    // Skips the send; the flag lets a later operator's undo receive the refusal.
                    continue;
                } else if (modo == "gigante") {
                    silenciado = true;
                    // 70 * 1024 is 71680 bytes, beyond the 65536 of 64 KiB.
                    f("sequencial", seq)("retorno", "0")("servico", servico)("transacao_comprovante_1via", std::string(70 * 1024, 'X'));
                } else if (modo == "coleta") {
                    // The \xE3 is a single CP1252 byte, not UTF-8; the escape ends there because
                    // 'o' is not a hexadecimal digit.
                    f("automacao_coleta_sequencial", "1")("automacao_coleta_retorno", "0")
                        ("automacao_coleta_mensagem", "Confirma o valor?")
                        .Bruto("automacao_coleta_opcao", "\"Sim\";\"N\xE3o\"");
                } else if (modo == "comprovante") {
                    f("automacao_coleta_sequencial", "1")("automacao_coleta_retorno", "0")
                        ("automacao_coleta_mensagem", "Insira o cartao")("automacao_coleta_opcao", "Continuar");
                } else {
                    // Reached by "aprovar" and also by any mode name not handled above.
                    Aprovacao(f, seq, req, modo == "parcelas");
                }
            } else {
                f("sequencial", seq)("retorno", "5")("mensagem", "Servico desconhecido");
            }
        }
        const std::string s = f.Texto();
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the process; main then accepts the next client.
        if (::send(fd, s.data(), s.size(), MSG_NOSIGNAL) < 0) return;
    }
}

}  // namespace

// Handles one client at a time; another that connects meanwhile waits in the listen queue until
// Servir returns.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s <porta> <pasta>\n", argv[0]);
        return 2;
    }
    gPasta = argv[2];
    const int l = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(l, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // Port 0 lets the system choose a free one, which getsockname reads back below.
    a.sin_port = htons(uint16_t(std::atoi(argv[1])));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 4) != 0) return 1;
    socklen_t len = sizeof a;
    ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    std::ofstream(gPasta + "/pid.txt") << ::getpid() << "\n";
    {
        // Written under another name and renamed, and only once the socket listens: whoever sees
        // porta.txt finds the whole number and can connect at once.
        const std::string tmp = gPasta + "/porta.tmp";
        std::ofstream(tmp) << ntohs(a.sin_port) << "\n";
        std::rename(tmp.c_str(), (gPasta + "/porta.txt").c_str());
    }
    for (;;) {
        const int fd = ::accept(l, nullptr, nullptr);
        if (fd < 0) continue;
        Servir(fd);
        ::close(fd);
    }
}
