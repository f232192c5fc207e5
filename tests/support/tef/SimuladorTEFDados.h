#pragma once
// What the simulated TEF manager and the tests that drive it share: its settings file (which file
// set it serves, its script, its delays), its ledger (every transaction it approved and where it
// stands in the pending protocol) and the small field-file helpers of a peer that must not lean
// on the program's own record layer.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vantre::test {

// The dialect of the files the simulator serves.
enum class ModoSimuladorTEF {
    Campos,     // field files "NNN-SSS = value" (the common managers and PayGo)
    Banese,     // one-line request and answer files
    TicketCar,  // started once per request as the manager program; field files of its own numbers
};

// What goes wrong on purpose.
enum class RoteiroSimuladorTEF {
    Normal,
    SemStatus,          // takes the request and never writes the status (nor a response)
    OutroID,            // the status carries another ID
    SemTrailer,         // the status has no 999-999 line
    SobraFF,            // at start, leaves a response file whose status is "FF" (before taking anything)
    RespostaTardia,     // the response comes after `AtrasoTardioMs`
    SairAposAprovar,    // exits right after writing an approved payment response
    RespostaOutroID,    // first a response of another ID; once it is deleted, the right one
    SemResposta,        // TicketCar: a return file that says taken, but no answer file
};

std::string NomeRoteiro(RoteiroSimuladorTEF r);
RoteiroSimuladorTEF RoteiroPorNome(const std::string& nome);  // unknown: Normal

struct ConfigSimuladorTEF {
    ModoSimuladorTEF Modo = ModoSimuladorTEF::Campos;
    std::string ArqReq, ArqResp, ArqSTS, ArqTemp;  // the manager's four files
    std::string Trabalho;                          // ledger, copies of the requests, pid, starts
    RoteiroSimuladorTEF Roteiro = RoteiroSimuladorTEF::Normal;
    bool Recusar = false;                          // refuse payments (CRT, CHQ, PIX, PRE)
    std::string CodigoRecusa;                      // status of a refusal ("5"; Banese "05"; TicketCar "1")
    std::string TextoRecusa = "TRANSACAO NEGADA";
    int AtrasoStatusMs = 0;
    int AtrasoRespostaMs = 0;
    int AtrasoTardioMs = 3000;
    int IntervaloMs = 1;                           // how often the request folder is looked at
    int VidaMaximaS = 900;                         // the simulator ends itself after this
    std::string Rede = "SIMULADA";
    int NSUInicial = 1;
    std::vector<std::string> LinhasComprovante;    // UTF-8; empty: a receipt of our own
    bool SemComprovante = false;                   // approvals and reports without receipt lines
    std::vector<std::pair<std::string, std::string>> CamposExtras;  // "NNN-SSS", value: every approval
    std::string Observar;                          // a file mask whose matches are counted at each take

    void Grava(const std::string& arquivo) const;  // atomically (temporary + rename)
    static ConfigSimuladorTEF Le(const std::string& arquivo);
};

// One transaction of the ledger.
enum class EstadoLancamentoTEF { Pendente, Confirmada, Desfeita, Cancelada };
std::string NomeEstado(EstadoLancamentoTEF e);

struct LancamentoTEF {
    std::string NSU;
    std::string Header;       // CRT, CHQ, PIX, PRE, ADM, CNC
    std::string Rede;
    std::string Finalizacao;
    int64_t ValorCentavos = 0;
    std::string Documento;
    int ID = 0;
    EstadoLancamentoTEF Estado = EstadoLancamentoTEF::Pendente;
    std::string NSUOriginal;  // a CNC: the NSU it cancelled
    int CNFs = 0;             // confirmations received
    int NCNs = 0;             // undos received
};

std::vector<LancamentoTEF> LeRazaoTEF(const std::string& arquivo);  // none when the file is missing
void GravaRazaoTEF(const std::string& arquivo, const std::vector<LancamentoTEF>& razao);

// Field files as the peer sees them: "NNN-SSS" -> value (bytes as written, CP1252).
std::map<std::string, std::string> LeCamposTEF(const std::string& bytes);
std::string ChaveCampo(int identificacao, int sequencia);

// Reads a whole file (empty when missing); writes one through a temporary and a rename.
std::string LeArquivoInteiro(const std::string& arquivo);
void GravaArquivoAtomico(const std::string& arquivo, const std::string& bytes);

}  // namespace vantre::test
