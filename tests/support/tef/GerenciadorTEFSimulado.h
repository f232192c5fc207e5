#pragma once
// The tests' handle on the simulated TEF manager (the program vantre_tefsim): it lays out one
// manager's file set in a temporary program folder, writes the simulator's settings (its script),
// starts the program, kills it, and reads what it saw (the requests it took) and what it holds
// (its ledger, a file that outlives the program). Every process the simulator ran as, also when a
// manager started it as its own program, is ended when the handle is destroyed.
//
//   TempFolder pasta;                                   // the program folder
//   GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);       // C:\TEF_DIAL\... under the program folder
//   gp.Iniciar();
//   ... CRT through the component ...
//   gp.EsperaRecebidas(3);
//   EXPECT_EQ(gp.Razao().back().Estado, EstadoLancamentoTEF::Pendente);
//   gp.Matar();

#include "support/tef/SimuladorTEFDados.h"

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace vantre::test {

// The managers' default file sets: the fourteen common ones, PayGo's, Banese's and TicketCar's.
enum class ConjuntoTEF {
    Dial, Disc, Hiper, Gpu, Auttar, GoodCard, FoxWin, PetroCard, CrediShop, ConvCard, CliSiTefModular, Direcao,
    DialScopeGetcard, Elgin, PayGo, Banese, TicketCar,
};

// The files of one manager. The Windows defaults ("C:\TEF_DIAL\req\intpos.001") are mapped under
// the program folder as the program maps them.
struct ArquivosTEF {
    std::string ArqReq, ArqResp, ArqSTS, ArqTemp;
    std::string GPExeName;  // the manager program; empty when the manager has none
};

struct ConjuntoTEFPadrao {
    ConjuntoTEF Conjunto;
    const char* Nome;  // the manager's name ("TEF_DIAL")
    const char *Req, *Resp, *Sts, *Temp, *Exe;  // as the Windows defaults are written
};
const std::vector<ConjuntoTEFPadrao>& ConjuntosTEFPadrao();
ArquivosTEF ArquivosPadrao(ConjuntoTEF conjunto);  // mapped under the current program folder

// One request the simulator took.
struct RequisicaoTEF {
    std::string Texto;                           // the bytes as taken (CP1252)
    std::map<std::string, std::string> Campos;   // "NNN-SSS" -> value, UTF-8 (field files)
    std::string Linha;                           // the first line (Banese)
    std::string Args;                            // the arguments the program was started with
    int Observados = 0;                          // files matching `Observar` at the moment it was taken
    std::string Campo(const std::string& chave) const;  // "" when absent
    std::string Header() const;                  // 000-000, or 500-000 for TicketCar
};

class GerenciadorTEFSimulado {
public:
    // The default files of `conjunto` (Banese and TicketCar choose their dialect) ...
    explicit GerenciadorTEFSimulado(ConjuntoTEF conjunto);
    // ... or any files. `trabalho` (ledger, copies, settings) defaults to a folder of its own
    // under the program folder.
    GerenciadorTEFSimulado(ArquivosTEF arquivos, ModoSimuladorTEF modo, std::string trabalho = {});
    ~GerenciadorTEFSimulado();
    GerenciadorTEFSimulado(const GerenciadorTEFSimulado&) = delete;
    GerenciadorTEFSimulado& operator=(const GerenciadorTEFSimulado&) = delete;

    const ArquivosTEF& Arquivos() const { return FArquivos; }
    const std::string& Trabalho() const { return FCfg.Trabalho; }

    // The script, taken by the simulator at its start and at every request it takes.
    ConfigSimuladorTEF& Config() { return FCfg; }
    void Aplicar();  // writes Config()
    void SetRoteiro(RoteiroSimuladorTEF r) { FCfg.Roteiro = r; Aplicar(); }
    void SetRecusar(bool recusar) { FCfg.Recusar = recusar; Aplicar(); }
    void SetAtrasos(int statusMs, int respostaMs) { FCfg.AtrasoStatusMs = statusMs; FCfg.AtrasoRespostaMs = respostaMs; Aplicar(); }
    void SetCampoExtra(const std::string& chave, const std::string& valor);  // every approval carries it

    // Starts the program serving the file set (waits until it is ready; not for TicketCar, whose
    // manager starts it). Makes GPExeName (its folder created) a link to the simulator, reading
    // these settings, so a manager that starts its program starts the simulator.
    void Iniciar();
    void Matar();     // SIGKILL to every process the simulator ran as; waits for our children
    bool Ativo();     // the process started by Iniciar still runs
    int Partidas() const;                    // how many times the program started (any way)
    std::vector<std::string> ArgsPartidas() const;

    std::vector<RequisicaoTEF> Recebidas() const;
    bool EsperaRecebidas(size_t n, int timeoutMs = 5000) const;
    std::vector<LancamentoTEF> Razao() const;
    LancamentoTEF Lancamento(const std::string& nsu) const;  // empty NSU when absent

    static std::string Executavel();  // the simulator program

private:
    void Prepara();
    std::vector<pid_t> PidsConhecidos() const;

    ArquivosTEF FArquivos;
    ConfigSimuladorTEF FCfg;
    std::string FArquivoConfig;
    pid_t FPid = 0;
};

}  // namespace vantre::test
