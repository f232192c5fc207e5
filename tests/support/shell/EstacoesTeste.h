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

// Runs `roda` in a child process (a workstation) that ends itself when the code under test reaches
// the test point `ponto`: `instala` puts the given step function where that code calls its test
// point. True when the child got there.
inline bool CortaNoPasso(int ponto, const std::function<void(std::function<void(int)>)>& instala,
                         const std::function<void()>& roda) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        TConexao propria;
        try {
            ConectaTeste(propria);
        } catch (...) {
            _exit(2);
        }
        DefineConexaoPadrao(&propria);
        instala([ponto](int passo) {
            if (passo == ponto) _exit(42);
        });
        try {
            roda();
        } catch (...) {
            _exit(4);
        }
        _exit(3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

}  // namespace vantre::test
