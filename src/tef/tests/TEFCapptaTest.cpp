// The Cappta manager binds the nine functions of its library (the stand-in, complete and lacking
// one), calls none, releases the library, and refuses every transaction before writing anything.

#include "tef/DAZaTEFDCappta.h"
#include "support/CaminhosTeste.h"

#include "TEFComponenteTeste.h"
#include "base/FileUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vantre {
namespace {

using test::ComponenteTEFTeste;
using test::ErroDe;

// Checks the life of the library binding through the component: locating, loading, releasing and
// refusing to transact. The fixture gives each test its own folder for the log and for the record
// of calls. This helper returns an empty text for a missing file as well as for an empty one, so
// an empty call record passes whether or not the file was created.
std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The order of the members matters: cp and razao are built from c, so c has to be declared before
// them.
struct CapptaTeste : ::testing::Test {
    ComponenteTEFTeste c;
    TDAZaTEFDCappta& cp = c.t.Gerenciador<TDAZaTEFDCappta>(TDAZaTEFDTipo::gpCappta);
    std::string razao = c.pasta.File("cappta");
    const std::string completa = std::string(VANTRE_TEF_STANDIN_DIR) + "/cappta";

    void SetUp() override {
        ::mkdir(razao.c_str(), 0755);
        ::setenv("VANTRE_CAPPTA_PASTA", razao.c_str(), 1);
        cp.SetArqLOG(c.pasta.File("cappta.log"));
    }
    // The variable belongs to the whole process and would otherwise reach the tests that run
    // later.
    void TearDown() override { ::unsetenv("VANTRE_CAPPTA_PASTA"); }
    std::string Log() const { return LerArquivo(c.pasta.File("cappta.log")); }
};

TEST_F(CapptaTeste, BindsTheNineFunctionsFromItsFolderAndCallsNone) {
    // Both spellings of the folder must give the same path without a doubled separator. The second
    // pass also shows that the manager can bind again after releasing the library.
    for (const std::string& pasta : {completa, completa + "/"}) {
        SCOPED_TRACE(pasta);
        cp.PathDLL = pasta;
        EXPECT_EQ(cp.NomeBiblioteca(), completa + "/Cappta.Gp.Api.Com.so");
        c.t.Inicializar(TDAZaTEFDTipo::gpCappta);
        EXPECT_TRUE(cp.Inicializado());
        EXPECT_TRUE(cp.FuncoesCarregadas());
        const std::string log = Log();
        c.t.Inicializar(TDAZaTEFDTipo::gpCappta);  // a second time binds and logs nothing
        EXPECT_EQ(Log(), log);
        c.t.DesInicializar(TDAZaTEFDTipo::gpCappta);
        EXPECT_FALSE(cp.Inicializado());
        EXPECT_FALSE(cp.FuncoesCarregadas());
        EXPECT_FALSE(cp.BibliotecaCarregada());
    }
    EXPECT_EQ(LerArquivo(razao + "/razao.txt"), "");
    EXPECT_EQ(TDAZaTEFDCappta::NomesFuncoes().size(), 9u);
}

TEST_F(CapptaTeste, WindowsFolderWithOrWithoutSeparatorNamesTheSameLibrary) {
    cp.PathDLL = "C:\\Lib";
    const std::string sem = cp.NomeBiblioteca();
    // Blanks around the folder are trimmed, and the trailing separator adds nothing to the path.
    cp.PathDLL = " C:\\Lib\\ ";
    EXPECT_EQ(cp.NomeBiblioteca(), sem);
    // Just the last 25 characters are compared, 5 of /Lib/ and 20 of the file name, so the check
    // does not fix what the drive turns into.
    EXPECT_EQ(sem.substr(sem.size() - 25), "/Lib/Cappta.Gp.Api.Com.so");
    // With no folder the bare file name is left, and finding it is up to the system's loader.
    cp.PathDLL = "";
    EXPECT_EQ(cp.NomeBiblioteca(), "Cappta.Gp.Api.Com.so");
}

TEST_F(CapptaTeste, LibraryLackingAFunctionOrNotFoundDoesNotInitialise) {
    // The error names the function that could not be bound. Here the library loads and lacks one;
    // with no library at all, below, the name is AutenticarPdv.
    cp.PathDLL = std::string(VANTRE_TEF_STANDIN_DIR) + "/cappta_incompleta";
    EXPECT_EQ(ErroDe([&] { c.t.Inicializar(TDAZaTEFDTipo::gpCappta); }),
              "Erro ao carregar a função:ReimprimirUltimoCupom de: Cappta.Gp.Api.Com.so");
    EXPECT_FALSE(cp.Inicializado());

    cp.PathDLL = "";  // the system's search has no Cappta library here (it is a Windows component)
    EXPECT_EQ(ErroDe([&] { c.t.Inicializar(TDAZaTEFDTipo::gpCappta); }),
              "Erro ao carregar a função:AutenticarPdv de: Cappta.Gp.Api.Com.so");
    EXPECT_FALSE(cp.Inicializado());

    // The failures leave nothing behind that blocks a later start: the same manager binds once the
    // folder is right.
    cp.PathDLL = completa;
    c.t.Inicializar(TDAZaTEFDTipo::gpCappta);
    EXPECT_TRUE(cp.FuncoesCarregadas());
    EXPECT_EQ(ErroDe([&] { cp.AtivarGP(); }), "Cappta não pode ser ativado localmente");
}

TEST_F(CapptaTeste, TransactionsAreRefusedBeforeAnythingIsWritten) {
    cp.PathDLL = completa;
    c.t.Inicializar(TDAZaTEFDTipo::gpCappta);
    const std::string recusa = "Operação não disponível para o gerenciador Cappta.";
    EXPECT_EQ(ErroDe([&] { c.t.CRT(10, "01"); }), recusa);
    EXPECT_EQ(ErroDe([&] { c.t.ADM(TDAZaTEFDTipo::gpCappta); }), recusa);
    EXPECT_EQ(ErroDe([&] { c.t.CNC("REDE", "123", TDateTime(), 10); }), recusa);
    EXPECT_EQ(ErroDe([&] { c.t.CNF("REDE", "123", "FIN"); }), recusa);
    EXPECT_EQ(ErroDe([&] { c.t.NCN("REDE", "123", "FIN"); }), recusa);
    EXPECT_EQ(ErroDe([&] { c.t.ATV(TDAZaTEFDTipo::gpCappta); }), recusa);
    // The refusal has to come before any side effect, so the backups, the backup folder, the
    // pending list and the call record are all checked to be empty.
    EXPECT_TRUE(cp.ListarBackups().empty());
    EXPECT_TRUE(ListaArquivos(c.t.PathBackup() + "/*").empty());
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
    EXPECT_EQ(LerArquivo(razao + "/razao.txt"), "");
}

}  // namespace
}  // namespace vantre
