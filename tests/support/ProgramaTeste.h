#pragma once
// The program's own binary, run as it is installed: put (hard-linked, or copied) into a program
// folder of the test's, started offscreen with its standard output and error kept in a file of
// that folder, for the roads only the whole program walks (its start-up). A box it shows keeps it
// waiting, so a program that stays up after its message waits in a window; every wait is bounded.

#include <sys/types.h>

#include <string>

namespace vantre::test {

class ProgramaTeste {
public:
    // `pasta`: the program folder; the binary goes in as "vantre".
    explicit ProgramaTeste(std::string pasta);
    ~ProgramaTeste();  // ends it when it still runs
    ProgramaTeste(const ProgramaTeste&) = delete;
    ProgramaTeste& operator=(const ProgramaTeste&) = delete;

    // Starts it from the folder `pasta` (its working folder as well). With `usuario` >= 0 and the
    // test run as root it runs as that user id (group id the same), who cannot read what is
    // private to root.
    void Inicia(int usuario = -1);
    // Waits up to `segundos` for `trecho` in what it wrote, or for its end; true when the text came.
    bool Espera(const std::string& trecho, double segundos);
    // True when it is still up `segundos` from now: it waits in a window.
    bool ContinuaAberto(double segundos);
    // It ended by itself; Status() is its wait status then.
    bool Terminou();
    int Status() const { return status_; }
    // Ends it (SIGTERM, then SIGKILL) when it still runs.
    void Encerra();
    // What it wrote on its standard output and error.
    std::string Saida() const;

private:
    std::string pasta_, saida_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool terminou_ = false;
};

// A user id of the machine that is neither root nor the test's owner ("nobody").
constexpr int kUsuarioSemPrivilegios = 65534;

}  // namespace vantre::test
