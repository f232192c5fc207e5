#pragma once
// Workstations in processes of their own, for the tests of what must hold across workstations: a
// write cut off midway as a crash or a power cut would end it, another workstation's write landing
// between two statements of the code under test (and, from Barreira.h, workstations released at
// once at a barrier). The child process works on a connection of its own as the shared one and ends
// with _exit, so no destructor of the parent's state runs in it.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <thread>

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

// Runs `roda` in a workstation of its own (EstacaoFilha) and waits for it to end, and then for the
// server to end its session (with its locks and holds), as the next workstation finds it: a process
// that died leaves its session to the server for a moment. The child's wait status, or -1 when no
// child started.
inline int EstacaoAteOFim(const std::function<void()>& roda) {
    std::fflush(nullptr);
    int canal[2];
    if (::pipe(canal) != 0) return -1;
    const pid_t pid = EstacaoFilha([&] {
        ::close(canal[0]);
        int sessao = 0;
        BuscaValorInteiro(sessao, "select pg_backend_pid()", "", false);
        if (::write(canal[1], &sessao, sizeof sessao) != sizeof sessao) _exit(2);
        ::close(canal[1]);
        roda();
    });
    ::close(canal[1]);
    int sessao = 0;
    const bool leu = pid >= 0 && ::read(canal[0], &sessao, sizeof sessao) == sizeof sessao;
    ::close(canal[0]);
    if (pid < 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    for (int i = 0; leu && i < 1000; ++i) {
        int viva = 0;
        BuscaValorInteiro(viva, "select count(*) from pg_stat_activity where pid = :pid", {sessao}, "", false);
        if (viva == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

// Runs `roda` in a workstation of its own that ends itself when the code under test reaches the
// test point `ponto`: `instala` puts the given step function where that code calls its test point.
// True when the child got there; it returns once the server ended the child's session.
inline bool CortaNoPasso(int ponto, const std::function<void(std::function<void(int)>)>& instala,
                         const std::function<void()>& roda) {
    const int status = EstacaoAteOFim([&] {
        instala([ponto](int passo) {
            if (passo == ponto) _exit(42);
        });
        roda();
    });
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 42;
}

// Runs `roda` in a workstation of its own that is killed (SIGKILL: no handler, no destructor, no
// flush of its own runs) the moment the code under test calls the function `instala` puts where that
// code calls its test points, as a crash or a power cut would end it. True when it died so; it
// returns once the server ended the dead workstation's session.
inline bool MorreNoPonto(const std::function<void(std::function<void()> morre)>& instala,
                         const std::function<void()>& roda) {
    const int status = EstacaoAteOFim([&] {
        instala([] { ::kill(::getpid(), SIGKILL); });
        roda();
    });
    return status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Another workstation's write between two statements of the code under test, wherever that code
// keeps them: the workstation (a child process) holds the table `tabela` exclusively while `roda`
// runs here on the shared connection, so the first statement of `roda` that reads the table waits
// for it; the workstation then runs `entre` on a connection of its own (with a lock time-out, so an
// `entre` that needs the table fails instead of waiting) and lets the table go. True when `roda`
// did wait there (within 10 s) and `entre` ran without error.
inline bool EntreLeituras(const std::string& tabela, const std::function<void()>& entre,
                          const std::function<void()>& roda) {
    int esperado = 0;
    BuscaValorInteiro(esperado, "select pg_backend_pid()", "", false);
    int pronto[2];
    if (pipe(pronto) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pronto[0]);
        int codigo = 1;
        try {
            TConexao trava, propria;
            ConectaTeste(trava);
            ConectaTeste(propria);
            propria.Executa("set lock_timeout = '5s'");
            trava.Executa("begin; lock table " + tabela + " in access exclusive mode");
            const char sinal = 1;
            if (write(pronto[1], &sinal, 1) != 1) _exit(1);
            DefineConexaoPadrao(&propria);
            for (int i = 0; i < 1000; ++i) {
                int esperando = 0;
                BuscaValorInteiro(esperando,
                                  "select count(*) from pg_locks l join pg_class c on c.oid = l.relation"
                                  " where c.relname = :tabela and not l.granted and l.pid = :pid",
                                  {tabela, esperado}, "", false);
                if (esperando > 0) {
                    codigo = 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (codigo == 0) {
                try {
                    entre();
                } catch (...) {
                    codigo = 2;
                }
            }
            trava.Executa("commit");
        } catch (...) {
            codigo = 3;
        }
        _exit(codigo);
    }
    close(pronto[1]);
    char sinal = 0;
    const bool travou = pid > 0 && read(pronto[0], &sinal, 1) == 1;
    close(pronto[0]);
    std::exception_ptr erro;
    if (travou) {
        try {
            roda();
        } catch (...) {
            erro = std::current_exception();
        }
    }
    if (pid < 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    if (erro) std::rethrow_exception(erro);
    return travou && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vantre::test
