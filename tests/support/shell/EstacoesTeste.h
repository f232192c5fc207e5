#pragma once
// Workstations in processes of their own, for the tests of what must hold across workstations: a
// write cut off midway as a crash or a power cut would end it (and, from Barreira.h, workstations
// released at once at a barrier). The child process works on a connection of its own as the shared
// one and ends with _exit, so no destructor of the parent's state runs in it.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "Barreira.h"
#include "BancoTeste.h"
#include "shell/db/Funcao_DB.h"

namespace vantre::test {

// A workstation in a child process: it connects on its own as the shared connection, runs
// `roda` (what it throws ends it as well) and ends with _exit(3); exit code 2 when it could not
// connect. The child's pid, or -1 when none started.
inline pid_t EstacaoFilha(const std::function<void()>& roda) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    TConexao propria;
    try {
        ConectaTeste(propria);
    } catch (...) {
        _exit(2);
    }
    DefineConexaoPadrao(&propria);
    try {
        roda();
    } catch (...) {
    }
    _exit(3);
}

// Runs `roda` in a workstation of its own that ends itself when the code under test reaches the
// test point `ponto`: `instala` puts the given step function where that code calls its test point.
// True when the child got there.
inline bool CortaNoPasso(int ponto, const std::function<void(std::function<void(int)>)>& instala,
                         const std::function<void()>& roda) {
    const pid_t pid = EstacaoFilha([&] {
        instala([ponto](int passo) {
            if (passo == ponto) _exit(42);
        });
        roda();
    });
    if (pid < 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

}  // namespace vantre::test
