// The hold of a port or a file among the program's processes: a second holder waits its bound
// while the screen keeps processing its messages, is refused and learns who holds it; it gets the
// hold once the first lets go, or the moment a holding process is killed; two names of one file
// share one lock file, made of safe characters in the program folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>

#include "base/Dialogs.h"
#include "base/TravaArquivo.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

std::atomic<int> g_mensagens{0};
void ContaMensagens() { ++g_mensagens; }

}  // namespace

TEST(TravaArquivo, UmDetentorPorVezEntreJanelasEProcessos) {
    test::TempFolder pasta;
    const std::string arquivo = pasta.File("porta.lck");
    TravaArquivo primeira, segunda;
    ASSERT_TRUE(primeira.Trava(arquivo, 0));
    EXPECT_TRUE(primeira.Trava(arquivo, 0));  // held again: still the same hold

    // Another hold (another window) waits its bound with the screen alive, and is refused.
    SetProcessMessagesHook(ContaMensagens);
    g_mensagens = 0;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_FALSE(segunda.Trava(arquivo, 200));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio).count();
    SetProcessMessagesHook(nullptr);
    EXPECT_GE(ms, 200);
    EXPECT_LT(ms, 2000);
    EXPECT_GT(g_mensagens.load(), 3);
    EXPECT_FALSE(segunda.Travada());
    EXPECT_EQ(TravaArquivo::Detentor(arquivo), getpid());

    primeira.Solta();
    EXPECT_TRUE(segunda.Trava(arquivo, 0));
    segunda.Solta();

    // A process that holds it and is killed holds nothing any more.
    int pronto[2];
    ASSERT_EQ(pipe(pronto), 0);
    const pid_t filho = fork();
    if (filho == 0) {
        TravaArquivo t;
        const char c = t.Trava(arquivo, 0) ? 1 : 0;
        if (write(pronto[1], &c, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(pronto[0], &c, 1), 1);
    ASSERT_EQ(c, 1);
    EXPECT_EQ(TravaArquivo::Detentor(arquivo), filho);
    EXPECT_FALSE(segunda.Trava(arquivo, 0));
    kill(filho, SIGKILL);
    waitpid(filho, nullptr, 0);
    EXPECT_TRUE(segunda.Trava(arquivo, 0));
    close(pronto[0]);
    close(pronto[1]);
}

TEST(TravaArquivo, ArquivoDaTravaDeUmCaminho) {
    test::TempFolder pasta;
    pasta.Write("dev/impressora.txt", "");
    std::filesystem::create_symlink(pasta.File("dev/impressora.txt"), pasta.File("atalho.txt"));
    const std::string trava = ArquivoTrava(pasta.File("dev/impressora.txt"));
    EXPECT_EQ(trava.rfind(pasta.File("LCK/"), 0), 0u) << trava;
    EXPECT_TRUE(std::filesystem::is_directory(pasta.File("LCK")));
    const std::string nome = trava.substr(pasta.File("LCK/").size());
    EXPECT_EQ(nome.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-"),
              std::string::npos)
        << nome;
    // One file by any of its names; a file yet to be made by the name it will have.
    EXPECT_EQ(ArquivoTrava(pasta.File("atalho.txt")), trava);
    EXPECT_EQ(ArquivoTrava(pasta.File("dev/../dev/impressora.txt")), trava);
    EXPECT_EQ(ArquivoTrava(pasta.File("dev/nova.txt")), ArquivoTrava(pasta.File("dev/./nova.txt")));
    EXPECT_NE(ArquivoTrava(pasta.File("dev/nova.txt")), trava);
    // Names that read alike in safe characters stay apart.
    EXPECT_NE(ArquivoTrava("/tmp/a b"), ArquivoTrava("/tmp/a_b"));
}
