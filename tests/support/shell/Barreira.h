#pragma once
// Several workstations at once in the tests: processes of their own, each with its own connection
// as the shared one, released together from a barrier.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BancoTeste.h"
#include "shell/db/Funcao_DB.h"

namespace vantre::test {

// Workstations in processes of their own, each with its connection as the shared one, released
// together: they wait at a barrier (an advisory lock this connection holds) until all of them are
// there. Each writes what `estacao(i)` returns to its own file; the lines come back in order.
class Barreira {
public:
    static constexpr int64_t kChave = 0x5331000000001LL;

    static std::vector<std::string> Executa(TConexao& principal, const std::string& pasta, int estacoes,
                                            const std::function<std::string(int)>& estacao) {
        principal.Executa("select pg_advisory_lock(" + std::to_string(kChave) + ")");
        std::vector<pid_t> filhos;
        auto arquivo = [&](int i) { return pasta + "/estacao" + std::to_string(i) + ".txt"; };
        for (int i = 0; i < estacoes; ++i) {
            std::remove(arquivo(i).c_str());
            const pid_t pid = fork();
            if (pid == 0) {
                int codigo = 0;
                std::string saida;
                try {
                    TConexao propria;
                    ConectaTeste(propria);
                    DefineConexaoPadrao(&propria);
                    propria.Executa("select pg_advisory_lock_shared(" + std::to_string(kChave) + ")");
                    propria.Executa("select pg_advisory_unlock_shared(" + std::to_string(kChave) + ")");
                    saida = estacao(i);
                } catch (const std::exception& e) {
                    saida = std::string("erro ") + e.what();
                    codigo = 1;
                }
                std::ofstream(arquivo(i)) << saida;
                _exit(codigo);
            }
            filhos.push_back(pid);
        }
        // All of them at the barrier (at most 10 s), then released at once.
        for (int tentativa = 0; tentativa < 1000; ++tentativa) {
            int esperando = 0;
            BuscaValorInteiro(esperando,
                              "select count(*) from pg_locks where locktype = 'advisory' and not granted and"
                              " objid = :baixo and classid = :alto",
                              {int(kChave & 0xFFFFFFFF), int(kChave >> 32)}, "", false, principal);
            if (esperando >= estacoes) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        principal.Executa("select pg_advisory_unlock(" + std::to_string(kChave) + ")");
        std::vector<std::string> saidas;
        for (int i = 0; i < estacoes; ++i) {
            int status = 0;
            waitpid(filhos[size_t(i)], &status, 0);
            std::ifstream f(arquivo(i));
            std::stringstream s;
            s << f.rdbuf();
            saidas.push_back(s.str());
        }
        return saidas;
    }
};

}  // namespace vantre::test
