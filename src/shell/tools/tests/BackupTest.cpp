/*
 * Runs the backup against the real test database and a temporary folder, with the clock fixed at
 * 15/12/2026 09:05 so that the file names are known beforehand. Each test writes its folders and
 * its pg_dump path into the configuration file, calls ExecutaBackup, BackupAutomatico or the
 * functions that list and date the files, and then looks at what is on disk and in the recorded
 * dialogs. Archives are opened with libzip, and one dump is restored into a second database to
 * show that its rows survive.
 */
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>

#include "BancoTeste.h"
#include "base/Clock.h"
#include "base/FileUtils.h"
#include "base/Installation.h"
#include "base/SettingsStore.h"
#include "shell/db/Funcao_DB.h"
#include "shell/tools/uBackup.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

namespace fs = std::filesystem;

// The entry names in the archive's own order. An archive that can't be opened fails the test and
// gives an empty list, so the caller goes on to its own checks.
std::vector<std::string> NomesNoZip(const std::string& arquivo) {
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    EXPECT_NE(z, nullptr) << arquivo;
    std::vector<std::string> nomes;
    if (!z) return nomes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) nomes.push_back(zip_get_name(z, zip_uint64_t(i), 0));
    zip_close(z);
    return nomes;
}

// Reads one entry whole: the buffer takes the entry's uncompressed size and a single read fills
// it. The archive and the entry both have to exist.
std::string ExtraiDoZip(const std::string& arquivo, const std::string& nome) {
    int erro = 0;
    zip_t* z = zip_open(arquivo.c_str(), ZIP_RDONLY, &erro);
    zip_stat_t st;
    zip_stat(z, nome.c_str(), 0, &st);
    std::string dados(st.size, '\0');
    zip_file_t* f = zip_fopen(z, nome.c_str(), 0);
    zip_fread(f, dados.data(), st.size);
    zip_fclose(f);
    zip_close(z);
    return dados;
}

class Backup : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        Installation::Create();
        // The names of the archive, the dump and the log come from this time: BKP_15_12_2026_09_05
        // and Log_15_12_2026_09_05.
        Clock::SetFixed(EncodeDateTime(2026, 12, 15, 9, 5, 0));
        CriaArquivoConfiguracao(ArquivoConfiguracao(), "1");
        // A second file in CONF, to show that the archive takes more than the configuration
        // itself.
        pasta.Write("CONF/IMP_CAIXA.xml", "<impressora/>");
        Configura(pasta.File("backup"), "");
        // The accented name shows whether the text's encoding survives the dump and the restore.
        Sql("drop table if exists bk_teste; create table bk_teste (id int, nome text); "
            "insert into bk_teste values (1, 'ação'), (2, 'b'), (3, 'c')");
    }
    // The fixed time is shared by the whole process, so it is undone before the next test.
    void TearDown() override {
        Clock::Reset();
        BancoTeste::TearDown();
    }
    // Rewrites all three keys each time, so a value left by an earlier call can't leak into the
    // next case. With an empty pgdump the program finds pg_dump by itself.
    void Configura(const std::string& repositorio, const std::string& segunda, const std::string& pgdump = "") {
        GravaTextoXML("EDREPOSITORIOBKP", repositorio, ArquivoConfiguracao());
        GravaTextoXML("EDREPOSITORIOBKP2", segunda, ArquivoConfiguracao());
        GravaTextoXML("EDCAMINHOPGDUMP", pgdump, ArquivoConfiguracao());
    }
    TempFolder pasta;
    ScriptedDialogs dialogs;
};

TEST_F(Backup, ArquivoTemODumpEOConfSemOArquivoDeInstalacaoERestaura) {
    ASSERT_TRUE(ExecutaBackup(true)) << dialogs.LastMessage();
    EXPECT_EQ(dialogs.LastMessage(), "Backup criado com sucesso no caminho:\n" + pasta.File("backup/"));
    const std::string zip = pasta.File("backup/BKP_15_12_2026_09_05.zip");
    struct stat st {};
    ASSERT_EQ(::stat(zip.c_str(), &st), 0);
    // The mask leaves only the permission bits: read and write for the owner, nothing for the
    // group or others, since the archive holds the whole database.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ListaArquivos(pasta.File("backup/*")),
              (std::vector<std::string>{"BKP_15_12_2026_09_05.zip", "Log_15_12_2026_09_05.txt"}));  // dump removed
    EXPECT_NE(pasta.Read("backup/Log_15_12_2026_09_05.txt").find("bk_teste"), std::string::npos);  // verbose output
    const auto nomes = NomesNoZip(zip);
    auto tem = [&](const std::string& n) { return std::find(nomes.begin(), nomes.end(), n) != nomes.end(); };
    EXPECT_TRUE(tem("BKP_15_12_2026_09_05.backup"));
    EXPECT_TRUE(tem("CONF/CONFIGURACAO.XML"));
    EXPECT_TRUE(tem("CONF/IMP_CAIXA.xml"));
    EXPECT_FALSE(tem("CONF/INSTALACAO.INI"));
    // Shows that the file was there to be taken; without this the check above would also pass when
    // it had never existed.
    ASSERT_TRUE(pasta.Exists("CONF/INSTALACAO.INI"));

    // The dump restores into a new database with its rows.
    pasta.Write("restaura.backup", ExtraiDoZip(zip, "BKP_15_12_2026_09_05.backup"));
    auto& db = PgTestDatabase::Instance();
    const std::string nova = db.Name() + "_restaurado";
    // The program's role restores it, as it dumped it.
    db.Admin("drop database if exists " + nova);
    db.Admin("create database " + nova + " owner \"" + db.User() + "\"");
    const std::string cmd = "pg_restore --host '" + db.Host() + "' --port '" + db.Port() + "' --username '" + db.User() +
                            "' --dbname " + nova + " '" + pasta.File("restaura.backup") + "' 2>/dev/null";
    // The exit status is not used, since the rows counted below decide whether the restore worked.
    std::system(cmd.c_str());
    {
        TConexao c;
        c.Server = db.Host();
        c.Port = db.Port();
        c.UserName = db.User();
        c.Database = nova;
        c.Connect();
        int n = 0;
        // Counting by name checks the content as well: if 'ação' came back garbled, the count
        // would be 2, not 3.
        BuscaValorInteiro(n, "select count(*) from bk_teste where nome in ('ação', 'b', 'c')", {}, "", false, c);
        EXPECT_EQ(n, 3);
    }
    // "with (force)" ends sessions still open on the database, which would otherwise make the drop
    // fail.
    db.Admin("drop database " + nova + " with (force)");
}

// The dump is written where nobody else can put anything. A stand-in pg_dump plants a link under the
// dump's name in the backup folder (as someone racing the backup would) before it writes the file it
// was given: the link's target is untouched, the archive holds the dump, and nothing of the dump is
// left beside the archive.
TEST_F(Backup, UmLinkPlantadoComONomeDoDumpNaoEEscritoAtraves) {
    pasta.Write("alvo.txt", "intacto");
    const std::string dumpNaPasta = pasta.File("backup/BKP_15_12_2026_09_05.backup");
    // The script plants the link first, then walks its arguments until it meets --file and writes
    // to the one after it. It therefore depends on the option and the path being passed as two
    // separate arguments. printf adds no line break, so the archived dump can be compared exactly.
    pasta.Write("pg_dump",
                "#!/bin/sh\n"
                "ln -sf '" + pasta.File("alvo.txt") + "' '" + dumpNaPasta + "'\n"
                "while [ $# -gt 0 ]; do if [ \"$1\" = --file ]; then printf 'dump bk_teste' > \"$2\"; fi; shift; done\n");
    // Without the execute permission the program couldn't start the script.
    std::filesystem::permissions(pasta.File("pg_dump"), std::filesystem::perms::owner_all);
    Configura(pasta.File("backup"), "", pasta.File("pg_dump"));
    ASSERT_TRUE(ExecutaBackup(true)) << dialogs.LastMessage();
    EXPECT_EQ(pasta.Read("alvo.txt"), "intacto");
    EXPECT_EQ(ExtraiDoZip(pasta.File("backup/BKP_15_12_2026_09_05.zip"), "BKP_15_12_2026_09_05.backup"),
              "dump bk_teste");
    // A working folder made inside the backup folder for the dump would show up here if it were
    // left behind.
    for (const auto& e : std::filesystem::directory_iterator(pasta.File("backup")))
        EXPECT_FALSE(e.is_directory()) << e.path();
}

TEST_F(Backup, FalhasSaoInformadasENuncaComoSucesso) {
    auto& db = PgTestDatabase::Instance();
    // Only filled in, not connected here: the wrong database name has to reach pg_dump, whose
    // complaint is looked for in the log further down.
    TConexao semBanco;
    semBanco.Server = db.Host();
    semBanco.Port = db.Port();
    semBanco.UserName = db.User();
    semBanco.Database = "banco_que_nao_existe";
    struct Caso {
        std::string repositorio, pgdump;
        TConexao* conexao;
        // Only the start is compared, because some messages go on with the path of the log.
        std::string mensagem;  // its beginning
    } casos[] = {
        {"", "", &conexao, "A pasta de backup não foi informada."},
        {pasta.File("bk1"), "/nao/existe/pg_dump", &conexao,
         "Não foi possível acessar o aplicativo pg_dump no caminho:\n/nao/existe/pg_dump!"},
        {pasta.File("bk2"), "", &semBanco, "Erro ao executar o backup!\nVeja o motivo no arquivo de log:\n"},
        {pasta.File("bk3"), "/bin/true", &conexao, "Erro ao executar o backup!"},  // ends well, dumps nothing
        {pasta.File("bk4"), "/bin/false", &conexao, "Erro ao executar o backup!"},
    };
    // Each case that has a folder uses its own, so files left by one can't hide or cause a failure
    // in another.
    for (const auto& c : casos) {
        Configura(c.repositorio, "", c.pgdump);
        DefineConexaoPadrao(c.conexao);
        EXPECT_FALSE(ExecutaBackup(true)) << c.mensagem;
        // A search backwards from position 0 can match only at the very start, so this tests for a
        // prefix.
        EXPECT_EQ(dialogs.LastMessage().rfind(c.mensagem, 0), 0u) << dialogs.LastMessage();
        EXPECT_FALSE(dialogs.LastMessage().find("sucesso") != std::string::npos);
        if (!c.repositorio.empty()) {
            // A failed backup may leave its log, but neither an archive nor a dump that could be
            // taken for a good one.
            EXPECT_TRUE(ListaArquivos(c.repositorio + "/*.zip").empty()) << c.repositorio;
            EXPECT_TRUE(ListaArquivos(c.repositorio + "/*.backup").empty()) << c.repositorio;
        }
    }
    EXPECT_NE(pasta.Read("bk2/Log_15_12_2026_09_05.txt").find("banco_que_nao_existe"), std::string::npos);
    // semBanco is local to this test, so the default connection must not point to it once the test
    // ends.
    DefineConexaoPadrao(&conexao);
    // Without messages nothing is shown, and the result still tells.
    const size_t mostradas = dialogs.Shown().size();
    Configura(pasta.File("bk5"), "", "/bin/false");
    EXPECT_FALSE(ExecutaBackup(false));
    EXPECT_EQ(dialogs.Shown().size(), mostradas);
}

// The expected answers count days by date, not by hours. From 07/12 08:05 to 14/12 23:00 there are
// seven dates and no backup is due; at 00:01 on the 15th there are eight and it is, though less
// than eight full days have passed. Logs and names without a date don't count as backups, so a log
// from the day before still leaves one due.
TEST_F(Backup, BackupDevidoPeloArquivoMaisNovo) {
    struct Caso {
        std::vector<std::string> arquivos;
        TDateTime hoje;
        bool devido;
    } casos[] = {
        {{"BKP_07_12_2026_08_05.zip", "BKP_01_11_2026_08_05.zip"}, EncodeDateTime(2026, 12, 14, 23, 0, 0), false},
        {{"BKP_07_12_2026_08_05.zip"}, EncodeDateTime(2026, 12, 15, 0, 1, 0), true},
        {{"Log_14_12_2026_08_05.txt"}, EncodeDateTime(2026, 12, 15, 0, 0, 0), true},  // logs only
        {{"BKP_TESTE.zip"}, EncodeDateTime(2026, 12, 15, 0, 0, 0), true},
        {{"BKP_TESTE.zip", "BKP_13_12_2026_10_00.zip"}, EncodeDateTime(2026, 12, 15, 0, 0, 0), false},
        {{}, EncodeDateTime(2026, 12, 15, 0, 0, 0), true},
    };
    int n = 0;
    for (const auto& c : casos) {
        const std::string p = pasta.File("lista" + std::to_string(n++));
        CriaDiretorio(p);
        // Write takes a path relative to the temporary folder, hence only the last part of p. All
        // the files are written now with the same content, so only the name can tell a file's
        // date.
        for (const auto& a : c.arquivos) pasta.Write(fs::path(p).filename().string() + "/" + a, "x");
        EXPECT_EQ(BackupDevido(ListaArquivosBackup(p), c.hoje), c.devido) << p;
    }
    pasta.Write("ordem/BKP_13_12_2026_10_00.zip", "x");
    pasta.Write("ordem/Log_02_12_2026_10_00.txt", "x");
    pasta.Write("ordem/BKP_TESTE.zip", "x");
    pasta.Write("ordem/BKP_13_12_2026_09_59.zip", "x");
    std::vector<std::string> ordem;
    // The asterisk marks an entry without a date. Those come first, then the dated ones from
    // oldest to newest, logs and archives mixed; 09:59 before 10:00 on the same day shows that the
    // time counts too.
    for (const auto& a : ListaArquivosBackup(pasta.File("ordem"))) ordem.push_back(a.Nome + (a.Data ? "" : "*"));
    EXPECT_EQ(ordem, (std::vector<std::string>{"BKP_TESTE.zip*", "Log_02_12_2026_10_00.txt", "BKP_13_12_2026_09_59.zip",
                                               "BKP_13_12_2026_10_00.zip"}));
}

TEST_F(Backup, AutomaticoFazOBackupDaSemanaEGuardaOsQuatroMaisNovos) {
    Configura(pasta.File("backup"), pasta.File("nuvem"));
    CriaDiretorio(pasta.File("nuvem"));
    GravaLogicoXML("CKBACKUPAUTOMATICO", true, ArquivoConfiguracao());
    GravaLogicoXML("CKBACKUPAUTOMATICOEXCLUIRANTIGOS", true, ArquivoConfiguracao());
    // Five old pairs of archive and log. With the new backup there are six, so the pairs of 01/11
    // and 02/11 have to go and those of 03, 04 and 05/11 stay beside the new one.
    for (int dia : {1, 2, 3, 4, 5}) {
        const std::string d = "0" + std::to_string(dia) + "_11_2026_08_00";
        pasta.Write("backup/BKP_" + d + ".zip", "velho");
        pasta.Write("backup/Log_" + d + ".txt", "velho");
    }
    pasta.Write("nuvem/Log_05_11_2026_08_00.txt", "mais novo na nuvem");
    // An hour ahead makes this copy plainly newer than the one in the backup folder, whatever the
    // precision of the file system's times.
    fs::last_write_time(pasta.File("nuvem/Log_05_11_2026_08_00.txt"), fs::file_time_type::clock::now() + std::chrono::hours(1));
    BackupAutomatico();
    EXPECT_EQ(dialogs.LastMessage(), "Backup criado com sucesso no caminho:\n" + pasta.File("backup/"));
    EXPECT_EQ(ListaArquivos(pasta.File("backup/*")),
              (std::vector<std::string>{"BKP_03_11_2026_08_00.zip", "BKP_04_11_2026_08_00.zip",
                                        "BKP_05_11_2026_08_00.zip", "BKP_15_12_2026_09_05.zip",
                                        "Log_03_11_2026_08_00.txt", "Log_04_11_2026_08_00.txt",
                                        "Log_05_11_2026_08_00.txt", "Log_15_12_2026_09_05.txt"}));
    // The second folder got every file, except where it held a newer one of the same name.
    EXPECT_TRUE(pasta.Exists("nuvem/BKP_15_12_2026_09_05.zip"));
    // This archive is no longer in the first folder and the test never put it in the second, so
    // the copying has to come before the old files are deleted.
    EXPECT_TRUE(pasta.Exists("nuvem/BKP_01_11_2026_08_00.zip"));
    EXPECT_EQ(pasta.Read("nuvem/Log_05_11_2026_08_00.txt"), "mais novo na nuvem");
    // The copy keeps its source's write time. Stamped with the moment of copying, it would look
    // newer than the source at the next comparison.
    EXPECT_EQ(fs::last_write_time(pasta.File("nuvem/BKP_15_12_2026_09_05.zip")),
              fs::last_write_time(pasta.File("backup/BKP_15_12_2026_09_05.zip")));

    // The next start within the week does nothing.
    const size_t mostradas = dialogs.Shown().size();
    // BackupAutomatico returns nothing, so the number of dialogs shown tells whether it ran.
    BackupAutomatico();
    EXPECT_EQ(dialogs.Shown().size(), mostradas);
    // Switched off: nothing either, even when due.
    Clock::SetFixed(EncodeDateTime(2027, 1, 15, 9, 5, 0));
    // A month after the last backup one is due by date, so only this switch can hold it back.
    GravaLogicoXML("CKBACKUPAUTOMATICO", false, ArquivoConfiguracao());
    BackupAutomatico();
    EXPECT_EQ(dialogs.Shown().size(), mostradas);
}

}  // namespace
}  // namespace vantre::test
