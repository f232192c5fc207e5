// The simulated TEF manager: a program of our own that stands where a card-payment manager
// program stands. It serves one file set: it takes the request under its final name, writes the
// status, then the response after the scripted delays, and keeps its ledger in a file by the
// pending protocol (an approval stays pending until CNF confirms it or NCN undoes it; CNC cancels
// a confirmed one). Banese's client is served with one-line files; TicketCar's client is this
// program started once per request.
//
//   vantre_tefsim --config <settings file>    (started by the tests' helper)
//   <path> [args]                             (started as the manager program: the settings are
//                                              read from <path>.tefsim)
//
// It ends itself after its settings' lifetime and when the process that started it ends.

#include "support/tef/SimuladorTEFDados.h"

#include "base/Text.h"

#include <glob.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace vantre::test;
using Campos = std::map<std::string, std::string>;

namespace {

// The error_code overload makes a failed lookup count as "not there" instead of throwing in the
// polling loops.
bool Existe(const std::string& arquivo) {
    std::error_code ec;
    return fs::exists(arquivo, ec);
}

void Dorme(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string Trim(const std::string& s) {
    const auto i = s.find_first_not_of(' ');
    if (i == std::string::npos) return {};
    return s.substr(i, s.find_last_not_of(' ') - i + 1);
}

// Skips whatever is not a digit, so "12,34" and "1234" both give 1234, and a text without digits
// gives 0.
int64_t Digitos(const std::string& s) {
    int64_t v = 0;
    for (char c : s)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    return v;
}

// The inverse for receipts, for amounts from zero up: 1234 gives "12,34" and 5 gives "0,05".
std::string Centavos(int64_t c) {
    char t[32];
    std::snprintf(t, sizeof t, "%lld,%02lld", static_cast<long long>(c / 100), static_cast<long long>(c % 100));
    return t;
}

std::string Agora(const char* formato) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char texto[32];
    std::strftime(texto, sizeof texto, formato, &tm);
    return texto;
}

// The map sorts by key, so the "999-999" trailer comes out after the other numeric keys whatever
// the order they were set in. Readers that take the trailer as the end of the file depend on this.
std::string TextoCampos(const Campos& campos) {
    std::string texto;
    for (const auto& [chave, valor] : campos) texto += chave + " = " + valor + "\r\n";
    return texto;
}

std::string Ansi(const std::string& utf8) { return vantre::ToCodePage(utf8, "CP1252"); }

// One run of the simulated manager. Rodar either polls for requests (field files and Banese) or
// serves a single one (TicketCar). The ledger is not held in memory: each operation loads it from
// the file, changes it and saves it, so it carries over from one process to the next.
class Simulador {
public:
    Simulador(std::string arquivoConfig, std::vector<std::string> args)
        : FArquivoConfig(std::move(arquivoConfig)), FArgs(std::move(args)), FInicio(std::chrono::steady_clock::now()) {
        FCfg = ConfigSimuladorTEF::Le(FArquivoConfig);
    }

    // The result is the exit code: 2 for settings without files, 0 for a normal end, and in
    // TicketCar mode whatever AtendeUmaVez returns.
    int Rodar() {
        if (FCfg.ArqReq.empty() || FCfg.Trabalho.empty()) {
            std::fprintf(stderr, "tefsim: settings without files: %s\n", FArquivoConfig.c_str());
            return 2;
        }
        fs::create_directories(FCfg.Trabalho + "/recebidas");
        RegistraPartida();
        if (FCfg.Modo == ModoSimuladorTEF::TicketCar) return AtendeUmaVez();
        // The leftover response goes in before the pid file, so whoever waits for the pid finds it
        // already in place. A response that is already there is not overwritten.
        if (FCfg.Roteiro == RoteiroSimuladorTEF::SobraFF && !Existe(FCfg.ArqResp))
            GravaArquivoAtomico(FCfg.ArqResp, TextoCampos({{"000-000", "CRT"}, {"001-000", "1"}, {"009-000", "FF"},
                                                           {"999-999", "0"}}));
        GravaArquivoAtomico(FCfg.Trabalho + "/pid", std::to_string(getpid()) + "\n");  // ready
        // The lifetime is checked between requests only, so one that has been taken is carried
        // through with its delays.
        while (!Expirou()) {
            if (Existe(FCfg.ArqReq)) {
                if (!Atende()) return 0;
            } else {
                Dorme(FCfg.IntervaloMs);
            }
        }
        return 0;
    }

private:
    // The limit comes from the settings last read, while the start time stays that of the process.
    // Settings reloaded by Toma can thus lengthen or shorten the life of a running simulator. The
    // steady clock keeps changes of the system time out of it.
    bool Expirou() const {
        return std::chrono::steady_clock::now() - FInicio > std::chrono::seconds(FCfg.VidaMaximaS);
    }

    // Every start is counted (the tests check that a manager started its program once).
    void RegistraPartida() {
        std::string linha;
        for (const auto& a : FArgs) linha += (linha.empty() ? "" : " ") + a;
        std::ofstream f(FCfg.Trabalho + "/partidas.txt", std::ios::app);
        f << getpid() << "|" << linha << "\n";
    }

    // Takes the request file: reads it, removes it and keeps a copy for the tests. A field request
    // is complete once it holds its trailer; the manager renames it into place, so this is a guard.
    std::string Toma() {
        std::string bytes = LeArquivoInteiro(FCfg.ArqReq);
        // Only field requests have a trailer to look for. After 200 tries the bytes are used as
        // they are, so a request that lacks the trailer can't hold the loop for good.
        for (int i = 0; FCfg.Modo == ModoSimuladorTEF::Campos && i < 200 && bytes.find("999-999") == std::string::npos; ++i) {
            Dorme(1);
            bytes = LeArquivoInteiro(FCfg.ArqReq);
        }
        std::error_code ec;
        fs::remove(FCfg.ArqReq, ec);
        FCfg = ConfigSimuladorTEF::Le(FArquivoConfig);  // the script may have changed since the last request

        // Counts only the ".txt" copies, since each request leaves a ".meta" too: with two
        // requests stored, the next one becomes "0003".
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(FCfg.Trabalho + "/recebidas"))
            if (e.path().extension() == ".txt") ++n;
        char nome[16];
        std::snprintf(nome, sizeof nome, "%04zu", n + 1);
        const std::string base = FCfg.Trabalho + "/recebidas/" + nome;
        std::string meta = "args=";
        for (const auto& a : FArgs) meta += a + " ";
        meta += "\nobservados=" + std::to_string(ContaObservados()) + "\n";
        // The ".meta" is written before the ".txt", so a test that sees the request copy can also
        // read its data.
        GravaArquivoAtomico(base + ".meta", meta);
        GravaArquivoAtomico(base + ".txt", bytes);
        return bytes;
    }

    // Counts the files that match the scripted pattern at the moment the request is taken. No
    // pattern, no match or a failed glob gives 0.
    int ContaObservados() const {
        if (FCfg.Observar.empty()) return 0;
        glob_t g{};
        const int r = glob(FCfg.Observar.c_str(), 0, nullptr, &g);
        const int n = r == 0 ? int(g.gl_pathc) : 0;
        globfree(&g);
        return n;
    }

    // First number plus the count of ledger lines: with NSUInicial 100 and three lines it gives
    // "000103". Numbers don't repeat because lines change state but are never removed, so call it
    // before the new line is added.
    std::string ProximoNSU(const std::vector<LancamentoTEF>& razao) const {
        char t[16];
        std::snprintf(t, sizeof t, "%06d", FCfg.NSUInicial + int(razao.size()));
        return t;
    }

    std::string Razao() const { return FCfg.Trabalho + "/razao.txt"; }

    // Returns false when the script says the program ends now.
    bool Atende() {
        // Toma comes first because it also reloads the settings; the script tested below is the
        // one in force for this request.
        const std::string bytes = Toma();
        if (FCfg.Modo == ModoSimuladorTEF::Banese) return AtendeBanese(bytes);
        Campos req = LeCamposTEF(bytes);
        const std::string header = Trim(req["000-000"]), id = req["001-000"];
        // The request has been taken and stored but gets no answer and leaves no ledger entry, not
        // even when it is a CNF or NCN.
        if (FCfg.Roteiro == RoteiroSimuladorTEF::SemStatus) return true;

        Dorme(FCfg.AtrasoStatusMs);
        Campos sts{{"000-000", header}, {"001-000", id}, {"999-999", "0"}};
        // Answers for the neighbouring id: a request with id 7 gets a status with id 8.
        if (FCfg.Roteiro == RoteiroSimuladorTEF::OutroID) sts["001-000"] = std::to_string(std::atoi(id.c_str()) + 1);
        if (FCfg.Roteiro == RoteiroSimuladorTEF::SemTrailer) sts.erase("999-999");
        const bool statusValido = FCfg.Roteiro != RoteiroSimuladorTEF::OutroID && FCfg.Roteiro != RoteiroSimuladorTEF::SemTrailer;
        // a confirmation or an undo is in the ledger before the status tells that it was taken
        const bool resolucao = header == "CNF" || header == "NCN";
        // With a status spoiled by the script the confirmation or undo is not recorded, so the
        // entry stays as it was and a repeated request can still resolve it.
        if (resolucao && statusValido) Resolve(header, Trim(req["012-000"]), Trim(req["010-000"]));
        GravaArquivoAtomico(FCfg.ArqSTS, TextoCampos(sts));
        // These cases end with the status: no response file follows. True keeps the program
        // serving.
        if (!statusValido || resolucao || header == "ATV") return true;

        Campos resp{{"000-000", header}, {"001-000", id}, {"999-999", "0"}};
        if (!req["002-000"].empty()) resp["002-000"] = req["002-000"];
        if (!req["003-000"].empty()) resp["003-000"] = req["003-000"];
        bool aprovada = false;
        if (header == "CRT" || header == "CHQ" || header == "PIX" || header == "PRE") {
            // Recusar acts on these payment headers only. ADM is approved regardless, and CNC
            // depends on the state of the entry it names.
            aprovada = !FCfg.Recusar;
            if (aprovada) Aprova(resp, header, req);
        } else if (header == "ADM") {
            aprovada = true;
            Aprova(resp, header, req);
        } else if (header == "CNC") {
            aprovada = Cancela(resp, req);
        } else if (header == "CDP") {
            resp["009-000"] = "0";
            resp["007-000"] = "12345678909";
        }
        // Besides a refused payment or cancellation, a header none of the branches knows also ends
        // here as a refusal. CDP is left out because it fills its own fields without being an
        // approval.
        if (!aprovada && header != "CDP") {
            resp["009-000"] = FCfg.CodigoRecusa.empty() ? "5" : FCfg.CodigoRecusa;
            resp["030-000"] = Ansi(FCfg.TextoRecusa);
        }

        // An approval is already in the ledger when this wait begins, so a manager that gives up
        // meanwhile leaves a pending entry that it must still resolve.
        Dorme(FCfg.Roteiro == RoteiroSimuladorTEF::RespostaTardia ? FCfg.AtrasoTardioMs : FCfg.AtrasoRespostaMs);
        // Puts a response with the next id in place first, and the right one only after the
        // manager has removed it. If nobody does within 10000 waits of 1 ms, the right response is
        // written anyway.
        if (FCfg.Roteiro == RoteiroSimuladorTEF::RespostaOutroID) {
            Campos outra = resp;
            outra["001-000"] = std::to_string(std::atoi(id.c_str()) + 1);
            GravaArquivoAtomico(FCfg.ArqResp, TextoCampos(outra));
            for (int i = 0; i < 10000 && Existe(FCfg.ArqResp); ++i) Dorme(1);
        }
        GravaArquivoAtomico(FCfg.ArqResp, TextoCampos(resp));
        const bool pagamento = header == "CRT" || header == "CHQ" || header == "PIX";
        // Ends the program only once the approved payment's response is written, leaving the entry
        // for a later start to resolve. PRE and ADM approvals don't trigger it.
        return !(aprovada && pagamento && FCfg.Roteiro == RoteiroSimuladorTEF::SairAposAprovar);
    }

    // SemComprovante wins over scripted lines, and scripted lines replace the whole default text,
    // title included.
    std::vector<std::string> Comprovante(const std::string& titulo, const LancamentoTEF& l) const {
        if (FCfg.SemComprovante) return {};
        if (!FCfg.LinhasComprovante.empty()) return FCfg.LinhasComprovante;
        return {titulo, "REDE: " + l.Rede, "NSU: " + l.NSU, "VALOR: R$ " + Centavos(l.ValorCentavos)};
    }

    // An approval: a new ledger line (written before the response, so a kill after the response
    // never loses it) and the response fields with both receipt copies.
    void Aprova(Campos& resp, const std::string& header, Campos& req, const std::string& nsuOriginal = {}) {
        // Estado is not set here, so the entry starts in the state LancamentoTEF gives it. For a
        // cancellation, nsuOriginal links the entry to the one it cancels, which Resolve needs in
        // order to give that one back.
        auto razao = LeRazaoTEF(Razao());
        LancamentoTEF l;
        l.NSU = ProximoNSU(razao);
        l.Header = header;
        l.Rede = FCfg.Rede;
        l.Finalizacao = "SIM" + l.NSU;
        l.ValorCentavos = Digitos(req["003-000"]);
        l.Documento = req["002-000"];
        l.ID = std::atoi(req["001-000"].c_str());
        l.NSUOriginal = nsuOriginal;
        razao.push_back(l);
        GravaRazaoTEF(Razao(), razao);

        resp["009-000"] = "0";
        resp["010-000"] = Ansi(l.Rede);
        resp["011-000"] = header == "ADM" ? "" : "10";
        if (resp["011-000"].empty()) resp.erase("011-000");
        resp["012-000"] = l.NSU;
        resp["013-000"] = "A" + l.NSU;
        resp["022-000"] = Agora("%d%m%Y");
        resp["023-000"] = Agora("%H%M%S");
        resp["027-000"] = l.Finalizacao;
        resp["030-000"] = header == "ADM" ? "OPERACAO CONCLUIDA" : "TRANSACAO APROVADA";
        const std::string titulo = header == "ADM" ? "RELATORIO ADMINISTRATIVO" : header == "CNC" ? "CANCELAMENTO" : "COMPROVANTE";
        const auto linhas = Comprovante(titulo, l);
        // 028-000 holds the lines of one copy, while the 029 fields hold both in a row: with 4
        // lines, the first copy takes indexes 1 to 4 and the store copy 5 to 8. Without lines
        // neither field is written.
        const int n = int(linhas.size());
        if (n > 0) resp["028-000"] = std::to_string(n);
        for (int i = 0; i < n; ++i) {
            resp[ChaveCampo(29, i + 1)] = "\"" + Ansi(linhas[size_t(i)]) + "\"";
            resp[ChaveCampo(29, n + i + 1)] = "\"" + Ansi(linhas[size_t(i)] + " (VIA LOJA)") + "\"";
        }
        // Applied last, so a scripted field replaces the value set above for the same key, the
        // header and id included.
        for (const auto& [chave, valor] : FCfg.CamposExtras) resp[chave] = Ansi(valor);
    }

    // The first entry with that NSU, and that network if one is given, decides. Unless it is
    // confirmed the result is false, which Atende turns into a refusal; an unknown or empty NSU
    // ends the same way.
    bool Cancela(Campos& resp, Campos& req) {
        auto razao = LeRazaoTEF(Razao());
        const std::string nsu = Trim(req["012-000"]), rede = Trim(req["010-000"]);
        for (auto& l : razao) {
            if (l.NSU != nsu || (!rede.empty() && l.Rede != rede)) continue;
            if (l.Estado != EstadoLancamentoTEF::Confirmada) return false;
            l.Estado = EstadoLancamentoTEF::Cancelada;
            // Must be saved before Aprova, which loads the ledger from the file again and writes
            // it back with the new line. Without this save the cancelled state would be lost.
            GravaRazaoTEF(Razao(), razao);
            Aprova(resp, "CNC", req, nsu);
            return true;
        }
        return false;
    }

    // Searches from the newest entry back. The counters grow on each CNF or NCN, so tests can see
    // repeats, but the state moves only out of Pendente: an NCN after a CNF adds to NCNs and
    // leaves the entry confirmed. A request without an NSU, or with one that isn't found, changes
    // nothing.
    void Resolve(const std::string& header, const std::string& nsu, const std::string& rede) {
        auto razao = LeRazaoTEF(Razao());
        for (auto it = razao.rbegin(); it != razao.rend(); ++it) {
            auto& l = *it;
            if (nsu.empty() || l.NSU != nsu || (!rede.empty() && l.Rede != rede)) continue;
            if (header == "CNF") {
                ++l.CNFs;
                if (l.Estado == EstadoLancamentoTEF::Pendente) l.Estado = EstadoLancamentoTEF::Confirmada;
            } else {
                ++l.NCNs;
                if (l.Estado == EstadoLancamentoTEF::Pendente) {
                    // Example: sale 000001 is confirmed, and a CNC cancels it and adds 000002. An
                    // NCN for 000002 marks that one Desfeita and sets 000001 back to Confirmada.
                    l.Estado = EstadoLancamentoTEF::Desfeita;
                    for (auto& o : razao)  // an undone cancellation gives the cancelled one back
                        if (!l.NSUOriginal.empty() && o.NSU == l.NSUOriginal && o.Estado == EstadoLancamentoTEF::Cancelada)
                            o.Estado = EstadoLancamentoTEF::Confirmada;
                }
            }
            GravaRazaoTEF(Razao(), razao);
            return;
        }
    }

    // Banese: "SP0001TTTTC" + 12 digits (payment), "SP0001TTTTL" (reprint), "SP0001TTTTM"
    // (movement), "CF0000TTTT00" (confirmation of the last approval).
    bool AtendeBanese(const std::string& bytes) {
        std::string linha = bytes.substr(0, bytes.find_first_of("\r\n"));
        if (FCfg.Roteiro == RoteiroSimuladorTEF::SemStatus) return true;
        auto razao = LeRazaoTEF(Razao());
        // The confirmation names no transaction, so the newest pending entry takes it. The OK is
        // written even when nothing is pending, and no response file follows.
        if (linha.rfind("CF", 0) == 0) {
            for (auto it = razao.rbegin(); it != razao.rend(); ++it)
                if (it->Estado == EstadoLancamentoTEF::Pendente) {
                    ++it->CNFs;
                    it->Estado = EstadoLancamentoTEF::Confirmada;
                    GravaRazaoTEF(Razao(), razao);
                    break;
                }
            GravaArquivoAtomico(FCfg.ArqSTS, "OK\r\n");
            return true;
        }
        Dorme(FCfg.AtrasoStatusMs);
        GravaArquivoAtomico(FCfg.ArqSTS, "OK\r\n");
        Dorme(FCfg.AtrasoRespostaMs);
        // The option is the eleventh character, index 10, after "SP0001TTTT"; the amount starts at
        // index 11. A shorter line falls through to the invalid option.
        const char opcao = linha.size() > 10 ? linha[10] : ' ';
        std::string codigo = "00", texto;
        LancamentoTEF l;
        // Each option gets a number for the response prefix, but only an approved payment stores
        // it. After a refusal or a reprint the next request gets the same number again.
        l.NSU = ProximoNSU(razao);
        l.Rede = "BANESE";
        std::vector<std::string> linhas;
        if (opcao == 'C' && FCfg.Recusar) {
            codigo = FCfg.CodigoRecusa.empty() ? "05" : FCfg.CodigoRecusa;
            texto = Ansi(FCfg.TextoRecusa);
        } else if (opcao == 'C') {
            l.Header = "CRT";
            l.ValorCentavos = Digitos(linha.substr(11));
            razao.push_back(l);
            GravaRazaoTEF(Razao(), razao);
            linhas = Comprovante("BANESE CARD", l);
        } else if (opcao == 'L') {
            linhas = {"BANESE CARD - REIMPRESSAO", "ULTIMA TRANSACAO"};
        } else if (opcao == 'M') {
            linhas = {"BANESE CARD - MOVIMENTO", "TRANSACOES: " + std::to_string(razao.size())};
        } else {
            codigo = "99";
            texto = "OPCAO INVALIDA";
        }
        // Receipt lines have no separator: each is cut or padded to 40 bytes. The conversion comes
        // before the cut because in the single-byte code page a byte is one character, so an
        // accented letter can't be split or shift the columns.
        for (const auto& x : linhas) {
            std::string l40 = Ansi(x).substr(0, 40);
            l40.resize(40, ' ');
            texto += l40;
        }
        // Fixed columns: "RP" and nine characters of the request make 11, then up to seven digits
        // of the NSU fill it to 18. "000103" has only six, so a zero is added on the right:
        // "0001030". The result code comes straight after, at index 18.
        std::string prefixo = "RP" + linha.substr(2, 9);
        prefixo.resize(11, ' ');
        prefixo += l.NSU.substr(l.NSU.size() > 7 ? l.NSU.size() - 7 : 0);
        prefixo.resize(18, '0');
        GravaArquivoAtomico(FCfg.ArqResp, prefixo + codigo + "    " + texto + "\r\n");
        return true;
    }

    // TicketCar: this program is the client started for one request; the answer file comes
    // before the return file, which is what the manager waits for.
    int AtendeUmaVez() {
        // The client may start before its request is in place, so it waits up to 5000 rounds of 1
        // ms. Exit code 1 means that no request came.
        for (int i = 0; i < 5000 && !Existe(FCfg.ArqReq); ++i) Dorme(1);
        if (!Existe(FCfg.ArqReq)) return 1;
        Campos req = LeCamposTEF(Toma());
        if (FCfg.Roteiro == RoteiroSimuladorTEF::SemStatus) return 0;
        Dorme(FCfg.AtrasoRespostaMs);
        const std::string header = Trim(req["500-000"]);
        if (FCfg.Recusar && header == "CRT") {
            // A refusal writes only the return file, with code and text: no answer file and no
            // ledger entry.
            GravaArquivoAtomico(FCfg.ArqSTS, TextoCampos({{"517-000", FCfg.CodigoRecusa.empty() ? "1" : FCfg.CodigoRecusa},
                                                          {"517-001", Ansi(FCfg.TextoRecusa)}, {"999-999", "0"}}));
            return 0;
        }
        // This script skips the ledger entry as well as the answer file, yet the return file below
        // still reports "0".
        if (FCfg.Roteiro != RoteiroSimuladorTEF::SemResposta) {
            std::vector<std::string> linhas;
            if (header == "CRT") {
                auto razao = LeRazaoTEF(Razao());
                LancamentoTEF l;
                l.NSU = ProximoNSU(razao);
                l.Header = "CRT";
                l.Rede = "TICKETCAR";
                l.ValorCentavos = Digitos(req["510-000"]);
                l.Estado = EstadoLancamentoTEF::Confirmada;  // the client needs no confirmation
                razao.push_back(l);
                GravaRazaoTEF(Razao(), razao);
                linhas = Comprovante("TICKETCAR", l);
            } else if (!FCfg.SemComprovante) {
                // Requests other than CRT get a report and no ledger entry. Without scripted
                // lines, the title depends on whether the program was started with arguments.
                linhas = FCfg.LinhasComprovante.empty()
                             ? std::vector<std::string>{FArgs.empty() ? "RELATORIO TICKETCAR" : "PRECOS ATUALIZADOS",
                                                        "ITENS: " + std::to_string(req.size())}
                             : FCfg.LinhasComprovante;
            }
            // The answer file is written even when there are no lines to print; 514-000 is then
            // "0".
            Campos resp{{"514-000", std::to_string(linhas.size())}, {"999-999", "0"}};
            for (size_t i = 0; i < linhas.size(); ++i) resp[ChaveCampo(515, int(i) + 1)] = "\"" + Ansi(linhas[i]) + "\"";
            GravaArquivoAtomico(FCfg.ArqResp, TextoCampos(resp));
        }
        GravaArquivoAtomico(FCfg.ArqSTS, TextoCampos({{"517-000", "0"}, {"999-999", "0"}}));
        return 0;
    }

    std::string FArquivoConfig;
    std::vector<std::string> FArgs;
    std::chrono::steady_clock::time_point FInicio;
    // Replaced as a whole by each Toma, so don't keep references into it across a request.
    ConfigSimuladorTEF FCfg;
};

}  // namespace

int main(int argc, char** argv) {
    // Asks the kernel to kill this process when its parent ends, so an aborted test run leaves no
    // simulator polling.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::string config;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // "--config" counts only with a value after it; other arguments are kept in order for
        // partidas.txt and the ".meta" files.
        if (a == "--config" && i + 1 < argc) config = argv[++i];
        else args.push_back(a);
    }
    // Started as the manager program, it finds its settings by its own path: "/tmp/a/gp" reads
    // "/tmp/a/gp.tefsim". Copies under different names can thus run with different settings.
    if (config.empty()) config = std::string(argv[0]) + ".tefsim";
    try {
        return Simulador(config, args).Rodar();
    } catch (const std::exception& e) {
        // An exception from reading the settings or from serving ends the program with code 3,
        // apart from the 1 and 2 returned above.
        std::fprintf(stderr, "tefsim: %s\n", e.what());
        return 3;
    }
}
