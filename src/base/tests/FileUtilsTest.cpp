#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/PastaExterna.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::TempFolder;

TEST(GravaArquivoUnico, NeverOverwritesAndNumbersTheNextFiles) {
    TempFolder tmp;
    const std::string pasta = tmp.File("a/b/LogErroSql");  // parents are created
    EXPECT_EQ(GravaArquivoUnico(pasta, "erro", ".txt", "um"), pasta + "/erro.txt");
    EXPECT_EQ(GravaArquivoUnico(pasta + "/", "erro", ".txt", "dois"), pasta + "/erro_2.txt");
    EXPECT_EQ(GravaArquivoUnico(pasta, "erro", ".txt", std::string("tr\0s", 4)), pasta + "/erro_3.txt");
    EXPECT_EQ(tmp.Read("a/b/LogErroSql/erro.txt"), "um");
    EXPECT_EQ(tmp.Read("a/b/LogErroSql/erro_2.txt"), "dois");
    EXPECT_EQ(tmp.Read("a/b/LogErroSql/erro_3.txt"), std::string("tr\0s", 4));
}

TEST(GravaArquivoUnico, ConcurrentWritersEachGetTheirOwnFile) {
    TempFolder tmp;
    constexpr int kWriters = 8;
    std::vector<std::future<std::string>> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.push_back(std::async(std::launch::async, [&, i] {
            return GravaArquivoUnico(tmp.Path(), "x", ".log", "writer " + std::to_string(i));
        }));
    std::set<std::string> paths, contents;
    for (auto& w : writers) {
        const std::string path = w.get();
        paths.insert(path);
        contents.insert(tmp.Read(std::filesystem::path(path).filename().string()));
    }
    EXPECT_EQ(paths.size(), size_t(kWriters));
    EXPECT_EQ(contents.size(), size_t(kWriters));
}

TEST(GravaArquivoUnico, RefusesNamesWithAFolderAndUnwritableFolders) {
    TempFolder tmp;
    EXPECT_THROW(GravaArquivoUnico(tmp.Path(), "../fora", ".txt", "x"), EInOutError);
    EXPECT_THROW(GravaArquivoUnico(tmp.Path(), "", ".txt", "x"), EInOutError);
    EXPECT_FALSE(std::filesystem::exists(tmp.Path() + "/../fora.txt"));
    tmp.Write("arquivo", "not a folder");
    EXPECT_THROW(GravaArquivoUnico(tmp.File("arquivo/sub"), "x", ".txt", "x"), EInOutError);
}

class LogFilesTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::SetFixed(EncodeDateTime(2026, 12, 14, 8, 5, 3)); }
    void TearDown() override { Clock::Reset(); }
    TempFolder tmp;
};

TEST_F(LogFilesTest, SqlLogTwiceInOneSecondGivesTwoFiles) {
    const std::string first = GravaLogSql("SqlNotaFiscal", {"select *", "  from nfe", "where id = 1"});
    const std::string second = GravaLogSql("SqlNotaFiscal", {"select 2"});
    EXPECT_EQ(first, tmp.File("SqlLog/SqlNotaFiscal_14122026080503.txt"));
    EXPECT_EQ(second, tmp.File("SqlLog/SqlNotaFiscal_14122026080503_2.txt"));
    EXPECT_EQ(tmp.Read("SqlLog/SqlNotaFiscal_14122026080503.txt"), "select *\n  from nfe\nwhere id = 1\n");
    EXPECT_EQ(tmp.Read("SqlLog/SqlNotaFiscal_14122026080503_2.txt"), "select 2\n");
}

TEST_F(LogFilesTest, ServerSatLogAppendsAlignedLines) {
    const std::string pasta = IncluiBarra(tmp.Path());
    GravaLogServerSAT(pasta, "ConsultarSAT", "Resposta: 08000|SAT em operação");
    Clock::SetFixed(EncodeDateTime(2026, 12, 14, 18, 0, 0));
    GravaLogServerSAT(pasta, "Operação de envio de venda longa demais", "ok");
    EXPECT_EQ(tmp.Read("ServerSAT_14122026.log"),
              "14/12/2026 08:05:03  ConsultarSAT                  Resposta: 08000|SAT em operação\n"
              "14/12/2026 18:00:00  Operação de envio de venda longa demaisok\n");
    EXPECT_THROW(GravaLogServerSAT(tmp.File("sem/pasta/"), "x", "y"), EInOutError);
}

TEST(FileUtils, ListsPlainFilesByWildcard) {
    TempFolder tmp;
    for (const char* name : {"a.txt", "b.TXT", "c.log", "cd.log", ".oculto.txt", "sem_extensao"}) tmp.Write(name, "x");
    std::filesystem::create_directory(tmp.File("pasta.txt"));
    using Names = std::vector<std::string>;
    EXPECT_EQ(ListaArquivos(tmp.File("*.txt")), (Names{"a.txt", "b.TXT"}));
    EXPECT_EQ(ListaArquivos(tmp.File("?.log")), (Names{"c.log"}));
    EXPECT_EQ(ListaArquivos(tmp.File("c*")), (Names{"c.log", "cd.log"}));
    EXPECT_EQ(ListaArquivos(tmp.File("*.*")).size(), 5u);  // every file but the hidden one
    EXPECT_EQ(ListaArquivos(tmp.File("a.txt")), (Names{"a.txt"}));
    EXPECT_EQ(ListaArquivos(tmp.File("falta/*.txt")), Names{});
}

TEST(FileUtils, FoldersAndSlashes) {
    TempFolder tmp;
    CriaDiretorio(tmp.File("x/y/z"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp.File("x/y/z")));
    CriaDiretorio(tmp.File("x/y/z"));  // already there
    tmp.Write("arquivo", "x");
    try {
        CriaDiretorio(tmp.File("arquivo/sub"));
        FAIL();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Diretório \"" + tmp.File("arquivo/sub") + "\" não encontrado.");
    }
    EXPECT_EQ(IncluiBarra("/opt/vantre"), "/opt/vantre/");
    EXPECT_EQ(IncluiBarra("/opt/vantre/"), "/opt/vantre/");
    EXPECT_EQ(IncluiBarra(""), "/");
}

// Files the program names without a folder (its logs) and the outside programs' Windows folders
// are under the program folder, never the process's working folder.
TEST(FileUtils, NamesWithoutAFolderAreUnderTheProgramFolder) {
    TempFolder tmp;
    const std::pair<std::string, std::string> casos[] = {
        {"TEF_DIAL.log", tmp.File("TEF_DIAL.log")},
        {"Log/LogDaza.log", tmp.File("Log/LogDaza.log")},
        {"C:\\Integrador\\Input\\", tmp.File("Integrador/Input/")},
        {"/var/log/vantre.log", "/var/log/vantre.log"},
        {"", ""},
    };
    for (const auto& [escrito, caminho] : casos) EXPECT_EQ(CaminhoSobPastaDoPrograma(escrito), caminho) << escrito;
}

}  // namespace
}  // namespace vantre
