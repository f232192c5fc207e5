#pragma once
// The tests' handle on the V&SPague client stand-in (the program vantre_vespague_sim): a work
// folder with its script and ledger, the program started on a loopback port and killed, the
// frames it took and the lines of its ledger ("APROVADA <seq> <nsu> <valor>", "CONFIRMADA <seq>",
// "DESFEITA <seq>", "CONCLUIDA <seq>", "DESFAZIMENTO_COLETA <seq>"), which outlive the program.

#include <sys/types.h>

#include <string>
#include <vector>

namespace vantre::test {

class PeerVeSPague {
public:
    explicit PeerVeSPague(std::string pasta);
    ~PeerVeSPague();
    PeerVeSPague(const PeerVeSPague&) = delete;
    PeerVeSPague& operator=(const PeerVeSPague&) = delete;

    static std::string Executavel();
    static int PortaLivre();  // a loopback port nobody listens on now
    const std::string& Pasta() const { return FPasta; }

    void Iniciar(int porta = 0);  // waits until it listens
    void Matar();
    int Porta() const { return FPorta; }
    // Waits for the port file the program writes when it listens (started by someone else).
    bool EsperarPorta(int timeoutMs = 3000);
    void SetModo(const std::string& modo);

    std::vector<std::string> Razao() const;
    std::vector<std::string> Frames() const;    // every frame taken, with its terminator
    std::vector<std::string> Respostas() const; // "<seq> <information>" of each collection answer

private:
    std::string FPasta;
    pid_t FPid = -1;
    int FPorta = 0;
};

}  // namespace vantre::test
