/*
 * Checks the life of the installation file CONF/INSTALACAO.INI: creation with random or given
 * values, loading, replacement by another copy, damage, and the later addition of a reports' role.
 * Each test first makes a TempFolder, and the Installation calls then work on the file inside it.
 * Files are swapped by writing a second one beside the first and renaming it over, after which the
 * next call must return the new content or raise EInstalacao.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "base/Installation.h"
#include "base/ProtectedValue.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

// These values pass the checks of Create. The scrambling key has 94 characters, the length a
// random one has, and starts and ends with a blank, so a reader that trims it would be caught.
InstallationSettings Given() {
    InstallationSettings s;
    s.ChaveEmbaralhamento = " ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ABCDEFGHIJKLMNOPQR ";
    s.SenhaPadraoBanco = "senha do banco";
    s.ChaveNegocio = std::string(32, '\x7F');
    return s;
}

}  // namespace

TEST(Installation, CreatesRandomValuesPrivatelyAndRefusesToOverwrite) {
    test::TempFolder tmp;
    EXPECT_FALSE(Installation::Exists());
    const InstallationSettings made = Installation::Create();
    ASSERT_TRUE(Installation::Exists());
    struct stat st;
    ASSERT_EQ(stat(Installation::FilePath().c_str(), &st), 0);
    // The mask 0777 drops the file type bits and leaves the permissions: read and write for the
    // owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(made.ChaveEmbaralhamento.size(), 94u);
    EXPECT_EQ(made.ChaveEmbaralhamento.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 "), std::string::npos);
    // An even draw of 94 from these 37 characters gives about 34 different ones, so 20 leaves wide
    // room for chance but still catches a constant or short repeating key.
    EXPECT_GE(std::set<char>(made.ChaveEmbaralhamento.begin(), made.ChaveEmbaralhamento.end()).size(), 20u);
    EXPECT_GE(made.SenhaPadraoBanco.size(), 16u);
    EXPECT_EQ(made.ChaveNegocio.size(), 32u);

    const InstallationSettings loaded = Installation::Load();
    EXPECT_EQ(loaded.ChaveEmbaralhamento, made.ChaveEmbaralhamento);
    EXPECT_EQ(loaded.SenhaPadraoBanco, made.SenhaPadraoBanco);
    EXPECT_EQ(loaded.ChaveNegocio, made.ChaveNegocio);

    // Both forms of Create must refuse an existing file and leave its bytes as they were, since
    // new keys would replace the ones in use.
    const std::string before = tmp.Read("CONF/INSTALACAO.INI");
    EXPECT_THROW(Installation::Create(), EInstalacao);
    EXPECT_THROW(Installation::Create(Given()), EInstalacao);
    EXPECT_EQ(tmp.Read("CONF/INSTALACAO.INI"), before);

    // Another installation's values differ.
    const InstallationSettings other = Installation::RandomSettings();
    EXPECT_NE(other.ChaveNegocio, made.ChaveNegocio);
    EXPECT_NE(other.ChaveEmbaralhamento, made.ChaveEmbaralhamento);
}

TEST(Installation, GivenValuesKeepTheirBlanksAndAChangedFileIsReadAgain) {
    test::TempFolder tmp;
    Installation::Create(Given());
    EXPECT_EQ(Installation::ChaveEmbaralhamento(), Given().ChaveEmbaralhamento);
    EXPECT_EQ(Installation::SenhaPadraoBanco(), "senha do banco");
    EXPECT_EQ(Installation::ChaveNegocio(), std::string(32, '\x7F'));

    // The file copied from the first workstation replaces this one: the next load sees it.
    std::string text = tmp.Read("CONF/INSTALACAO.INI");
    const auto at = text.find("senha do banco");
    // Old and new text are both 14 bytes long, so the file keeps its size and a change of size
    // cannot be what reveals the swap.
    text.replace(at, 14, "outra do banco");
    tmp.Write("CONF/copia.ini", text);  // copied in beside it and renamed over it
    ASSERT_EQ(std::rename(tmp.File("CONF/copia.ini").c_str(), Installation::FilePath().c_str()), 0);
    EXPECT_EQ(Installation::SenhaPadraoBanco(), "outra do banco");
}

TEST(Installation, MissingOrDamagedFileIsAClearErrorNeverANewKey) {
    test::TempFolder tmp;
    try {
        Installation::Load();
        FAIL() << "no error";
    } catch (const EInstalacao& e) {
        EXPECT_NE(e.Message().find("chave do negócio (CONF/INSTALACAO.INI)"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("primeira estação"), std::string::npos) << e.Message();
    }
    // The failed Load must not have created a file as a side effect.
    EXPECT_FALSE(Installation::Exists());

    const std::string good = "[INSTALACAO]\nCHAVE_EMBARALHAMENTO=\"" + Given().ChaveEmbaralhamento +
                             "\"\nSENHA_BANCO=\"x\"\nCHAVE_NEGOCIO=" + EncodeBase64(std::string(32, 'k')) + "\n";
    tmp.Write("CONF/INSTALACAO.INI", good);
    // Loading the good file first means that each damaged copy below has to be noticed as a new
    // file and not answered from this load.
    EXPECT_EQ(Installation::SenhaPadraoBanco(), "x");

    struct Case { const char* what; std::string from, to; } cases[] = {
        // Same size as the good file first: a replaced file of the same size is told apart by its inode.
        {"lower-case key", Given().ChaveEmbaralhamento.substr(0, 5), "abcde"},
        {"short key", Given().ChaveEmbaralhamento, "ABC"},
        {"no password", "SENHA_BANCO=\"x\"", "SENHA_BANCO="},
        {"business key not Base64", EncodeBase64(std::string(32, 'k')), "%%%%"},
        {"business key of 24 bytes", EncodeBase64(std::string(32, 'k')), EncodeBase64(std::string(24, 'k'))},
    };
    for (const auto& c : cases) {
        // Each case starts again from the good text, so it carries one fault only. The from text
        // must occur in it, or replace throws on the position npos.
        std::string bad = good;
        bad.replace(bad.find(c.from), c.from.size(), c.to);
        tmp.Write("CONF/novo.ini", bad);
        ASSERT_EQ(std::rename(tmp.File("CONF/novo.ini").c_str(), Installation::FilePath().c_str()), 0);
        EXPECT_THROW(Installation::Load(), EInstalacao) << c.what;
    }

    InstallationSettings wrong = Given();
    wrong.ChaveNegocio = "curta";
    // The file has to go first, or Create would throw because it exists and the five-byte business
    // key would not be tested.
    std::remove(tmp.File("CONF/INSTALACAO.INI").c_str());
    EXPECT_THROW(Installation::Create(wrong), EInstalacao);
    EXPECT_FALSE(Installation::Exists());
}

TEST(Installation, AnOlderFileGetsTheReportsRoleAndAFileOthersMayReadBecomesPrivate) {
    test::TempFolder tmp;
    // A file written before the reports' role existed loads, without one.
    const std::string antigo = "[INSTALACAO]\nCHAVE_EMBARALHAMENTO=\"" + Given().ChaveEmbaralhamento +
                               "\"\nSENHA_BANCO=\"x\"\nCHAVE_NEGOCIO=" + EncodeBase64(std::string(32, 'k')) + "\n";
    tmp.Write("CONF/INSTALACAO.INI", antigo);
    EXPECT_EQ(Installation::UsuarioRelatorios(), "");
    // True means the role was added. The second call below returns false and must leave the file
    // byte for byte the same, so the generated password stays.
    EXPECT_TRUE(Installation::AcrescentaUsuarioRelatorios());
    const InstallationSettings s = Installation::Load();
    EXPECT_EQ(s.UsuarioRelatorios, "vantre_relatorios");
    EXPECT_GE(s.SenhaRelatorios.size(), 16u);
    EXPECT_EQ(s.SenhaPadraoBanco, "x");  // everything else as it was
    EXPECT_EQ(s.ChaveEmbaralhamento, Given().ChaveEmbaralhamento);
    EXPECT_EQ(s.ChaveNegocio, std::string(32, 'k'));
    const std::string depois = tmp.Read("CONF/INSTALACAO.INI");
    EXPECT_FALSE(Installation::AcrescentaUsuarioRelatorios());  // once only
    EXPECT_EQ(tmp.Read("CONF/INSTALACAO.INI"), depois);
    // A reports' role without its password, or with a name that is no plain role name, is damage.
    for (const char* ruim : {"USUARIO_RELATORIOS=\"vantre_relatorios\"\n", "USUARIO_RELATORIOS=\"Rel; drop\"\nSENHA_RELATORIOS=\"s\"\n"}) {
        // The old text ends with a line break, so the added lines fall into the same section. Both
        // calls must raise the error: a damaged role is not replaced by a fresh one.
        tmp.Write("CONF/novo.ini", antigo + ruim);
        ASSERT_EQ(std::rename(tmp.File("CONF/novo.ini").c_str(), Installation::FilePath().c_str()), 0);
        EXPECT_THROW(Installation::Load(), EInstalacao) << ruim;
        EXPECT_THROW(Installation::AcrescentaUsuarioRelatorios(), EInstalacao) << ruim;
    }

    // The file is still the last damaged one from the loop, so correcting the mode must not depend
    // on content that loads. The result tells whether anything changed: true from 0644, then false
    // once it is 0600.
    ASSERT_EQ(chmod(Installation::FilePath().c_str(), 0644), 0);
    EXPECT_TRUE(Installation::CorrigePermissoes());
    struct stat st;
    ASSERT_EQ(stat(Installation::FilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(Installation::CorrigePermissoes());
}
