#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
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

// The umask of a test, restored after it.
struct Umask {
    explicit Umask(mode_t m) : antes(::umask(m)) {}
    ~Umask() { ::umask(antes); }
    mode_t antes;
};

mode_t Modo(const std::string& caminho) {
    struct stat st {};
    return ::lstat(caminho.c_str(), &st) == 0 ? st.st_mode : 0;
}

std::vector<std::string> Nomes(const std::string& pasta) {
    std::vector<std::string> n;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// Each whole-file writer, in a folder where links were planted under the destination's name and
// under the names a temporary file once had (<name>.tmp, <name>.tmp<pid>): the files the links
// point to are left as they were, the destination becomes a plain file of its own with the new
// bytes (mode 0666 less the umask, not the mode of the file the link pointed to), and nothing of
// the write is left behind.
TEST(EscritaSegura, ALinkPlantedUnderAnyNameOfTheWriteIsNeverFollowed) {
    Umask mascara(022);
    const std::string novo = "conteúdo novo";
    struct Escritor {
        const char* nome;
        std::function<void(const std::string& destino, const std::string& pasta)> grava;
    };
    const Escritor escritores[] = {
        {"WriteFileAtomically", [&](const std::string& d, const std::string&) { WriteFileAtomically(d, novo); }},
        {"CopiaArquivo",
         [&](const std::string& d, const std::string& pasta) {
             const std::string origem = pasta + "/../origem.bin";
             WriteFileAtomically(origem, novo, 0644);
             CopiaArquivo(origem, d);
         }},
        {"TArquivoPorNome",
         [&](const std::string& d, const std::string&) {
             TArquivoPorNome saida(d);
             FILE* f = std::fopen(saida.Caminho().c_str(), "wb");  // as a library writes by name
             ASSERT_NE(f, nullptr);
             std::fwrite(novo.data(), 1, novo.size(), f);
             std::fclose(f);
             saida.Conclui();
         }},
    };
    for (const Escritor& e : escritores) {
        SCOPED_TRACE(e.nome);
        TempFolder tmp;
        tmp.Write("alheio/vitima.txt", "32 bytes que não são do programa");
        ::chmod(tmp.File("alheio/vitima.txt").c_str(), 0604);
        tmp.Write("alheio/outra.txt", "outra");
        std::filesystem::create_directory(tmp.File("pasta"));
        const std::string pasta = tmp.File("pasta"), destino = pasta + "/LEITURA.TXT";
        std::filesystem::create_symlink(tmp.File("alheio/vitima.txt"), destino);
        std::filesystem::create_symlink(tmp.File("alheio/outra.txt"), destino + ".tmp");
        std::filesystem::create_symlink(tmp.File("alheio/outra.txt"), destino + ".tmp" + std::to_string(::getpid()));
        const auto plantados = Nomes(pasta);

        e.grava(destino, pasta);

        EXPECT_EQ(tmp.Read("alheio/vitima.txt"), "32 bytes que não são do programa");
        EXPECT_EQ(tmp.Read("alheio/outra.txt"), "outra");
        EXPECT_TRUE(S_ISREG(Modo(destino)));
        EXPECT_EQ(tmp.Read("pasta/LEITURA.TXT"), novo);
        EXPECT_EQ(Modo(destino) & 07777, 0644u);
        EXPECT_EQ(Nomes(pasta), plantados);  // the destination, now a file, and the planted links
        EXPECT_EQ(Nomes(tmp.File("alheio")), (std::vector<std::string>{"outra.txt", "vitima.txt"}));
    }
}

// The mode of what is written: the plain file's own (never more than 0666 less the umask), the
// one asked for (a secret's 0600) within the umask, 0666 less the umask for a new file.
TEST(EscritaSegura, TheModeIsTheFilesOwnOrTheOneAskedWithinTheUmask) {
    struct Caso {
        mode_t umask;
        int existente;  // the file's mode before the write; -1: no file
        int pedido;
        mode_t esperado;
    };
    const Caso casos[] = {
        {022, -1, -1, 0644}, {002, -1, -1, 0664}, {077, -1, -1, 0600}, {022, 0600, -1, 0600},
        {022, 0640, -1, 0640}, {022, 0666, -1, 0644}, {022, 0755, -1, 0644}, {022, 0644, 0600, 0600},
        {022, -1, 0600, 0600}, {077, -1, 0644, 0600},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", file " << c.existente << ", asked "
                                        << c.pedido);
        Umask mascara(c.umask);
        TempFolder tmp;
        const std::string a = tmp.File("a.txt");
        if (c.existente >= 0) {
            tmp.Write("a.txt", "antes");
            ::chmod(a.c_str(), mode_t(c.existente));
        }
        WriteFileAtomically(a, "depois", c.pedido);
        EXPECT_EQ(Modo(a) & 07777, c.esperado);
        EXPECT_EQ(tmp.Read("a.txt"), "depois");
    }
}

// A file that must not exist is not written when anything has its name, a link to nowhere too
// (nothing is created where it points).
TEST(EscritaSegura, AnExclusiveWriteLeavesAnyNameAlone) {
    TempFolder tmp;
    const std::string destino = tmp.File("INSTALACAO.INI");
    std::filesystem::create_symlink(tmp.File("alvo.ini"), destino);
    EXPECT_FALSE(WriteFileAtomically(destino, "segredo", 0600, true));
    EXPECT_FALSE(tmp.Exists("alvo.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(destino));
    EXPECT_EQ(Nomes(tmp.Path()), std::vector<std::string>{"INSTALACAO.INI"});
}

// An append (a log) goes only into a plain file under its own name, created exclusively with the
// mode asked; a link, a pipe or a folder under the name is refused with a message, and what a link
// points to is never touched nor created. A port's file may be a device, or a link to one.
TEST(EscritaSegura, AnAppendGoesOnlyIntoAPlainFileOfItsOwn) {
    Umask mascara(022);
    TempFolder tmp;
    tmp.Write("vitima.log", "alheio\n");
    struct Caso {
        const char* nome;
        std::function<void(const std::string&)> planta;  // what is under the name before
        bool dispositivo;
        const char* esperado;  // the file's bytes after two appends; null: refused
    };
    const Caso casos[] = {
        {"novo.log", [](const std::string&) {}, false, "um\ndois\n"},
        {"existente.log", [&](const std::string& c) { WriteFileAtomically(c, "antes\n", 0644); }, false,
         "antes\num\ndois\n"},
        {"link.log", [&](const std::string& c) { std::filesystem::create_symlink(tmp.File("vitima.log"), c); }, false,
         nullptr},
        {"link_a_nada.log", [&](const std::string& c) { std::filesystem::create_symlink(tmp.File("criado.log"), c); },
         false, nullptr},
        {"fila.log", [](const std::string& c) { ASSERT_EQ(::mkfifo(c.c_str(), 0600), 0); }, false, nullptr},
        {"pasta.log", [](const std::string& c) { std::filesystem::create_directory(c); }, false, nullptr},
        {"link_arquivo.prn", [&](const std::string& c) { std::filesystem::create_symlink(tmp.File("vitima.log"), c); },
         true, nullptr},
        {"link_dispositivo.prn", [](const std::string& c) { std::filesystem::create_symlink("/dev/null", c); }, true, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string caminho = tmp.File(c.nome);
        c.planta(caminho);
        for (const char* linha : {"um\n", "dois\n"}) {
            try {
                const int fd = AbreParaAcrescentar(caminho, 0600, c.dispositivo);
                ASSERT_EQ(::write(fd, linha, std::strlen(linha)), ssize_t(std::strlen(linha)));
                ::close(fd);
                EXPECT_NE(c.esperado, nullptr) << "written";
            } catch (const EInOutError& e) {
                EXPECT_EQ(c.esperado, nullptr) << e.Message();
                EXPECT_EQ(e.Message().rfind("Não foi possível abrir o arquivo \"" + caminho + "\": ", 0), 0u) << e.Message();
            }
        }
        if (c.esperado && *c.esperado) EXPECT_EQ(tmp.Read(c.nome), c.esperado);
    }
    EXPECT_EQ(Modo(tmp.File("novo.log")) & 07777, 0600u);
    EXPECT_EQ(Modo(tmp.File("existente.log")) & 07777, 0644u);  // an existing log keeps its mode
    EXPECT_EQ(tmp.Read("vitima.log"), "alheio\n");
    EXPECT_FALSE(tmp.Exists("criado.log"));
    EXPECT_THROW(AcrescentaArquivo(tmp.File("sem/pasta.log"), "x", 0600), EInOutError);
}

// A port's file may be a named pipe that another program reads: with nobody reading, the open is
// refused at once (never held); with a reader, what is written reaches it. A log never takes one.
TEST(EscritaSegura, APortMayBeAPipeThatIsRead) {
    TempFolder tmp;
    const std::string fila = tmp.File("bobina.fifo");
    ASSERT_EQ(::mkfifo(fila.c_str(), 0600), 0);
    try {
        ::close(AbreParaAcrescentar(fila, 0600, true));
        ADD_FAILURE() << "opened with nobody reading";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Não foi possível abrir o arquivo \"" + fila + "\": nenhum programa está lendo este pipe.");
    }
    const int leitor = ::open(fila.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(leitor, 0);
    const int fd = AbreParaAcrescentar(fila, 0600, true);
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // the writes wait for the reader as a port's do
    ASSERT_EQ(::write(fd, "COO:000001\n", 11), 11);
    ::close(fd);
    char buf[32] = {};
    EXPECT_EQ(::read(leitor, buf, sizeof buf), 11);
    EXPECT_STREQ(buf, "COO:000001\n");
    EXPECT_THROW(AbreParaAcrescentar(fila, 0600, false), EInOutError);
    const std::string link = tmp.File("porta.prn");
    std::filesystem::create_symlink(fila, link);
    ::close(AbreParaAcrescentar(link, 0600, true));
    ::close(leitor);
}

}  // namespace
}  // namespace vantre
