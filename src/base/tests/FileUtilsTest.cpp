#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <set>
#include <thread>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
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

}  // namespace
}  // namespace vantre
