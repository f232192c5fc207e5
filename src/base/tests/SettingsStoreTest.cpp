/*
 * Checks the settings store, an XML file of rows that each hold a key and a few typed columns.
 * Each test starts in its own temporary folder with a new store; it then writes through the keyed
 * functions, or puts raw XML in place, and reads back both the values and the bytes on disk. The
 * keyed functions share the file with whole-file loads and saves, with other threads and with
 * other programs, so order of rows, caching and failed writes are checked too. Secret keys also
 * depend on the installation file, which tests create or leave out.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "base/DataPacket.h"
#include "base/Exception.h"
#include "base/Installation.h"
#include "base/ProtectedValue.h"
#include "base/SecretKeys.h"
#include "base/SettingsStore.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

// Everything before the rows: the column list that the store uses, in a header that declares no
// encoding. Rows followed by kTail complete the document.
const char* kHead =
    "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"NOME\" fieldtype=\"string\" WIDTH=\"50\"/><FIELD attrname=\"NUMERO\" fieldtype=\"r8\"/>"
    "<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/><FIELD attrname=\"LOGICO\" fieldtype=\"boolean\"/>"
    "<FIELD attrname=\"DATA\" fieldtype=\"dateTime\"/></FIELDS><PARAMS/></METADATA><ROWDATA>";
const char* kTail = "</ROWDATA></DATAPACKET>";

// GoogleTest builds a new fixture for each test, so no settings carry over from one test to the
// next. The failed assertion in SetUp would keep the test body from running without a store.
class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CriaArquivoConfiguracao(cfg, "1.2.3")); }
    // Replaces the whole file behind the store's back, the VERSAO row included. Tests that call
    // this therefore do not find VERSAO in Names().
    void WriteRows(const std::string& rows) { tmp.Write("CONF/CONFIGURACAO.XML", kHead + rows + kTail); }
    // Returns the keys in file order, so a comparison checks both which rows exist and where they
    // stand. The check inside is an EXPECT because the ASSERT macros only work in functions that
    // return void.
    std::vector<std::string> Names() {
        TMemDataSet ds;
        EXPECT_TRUE(CarregaArquivoDados(cfg, ds));
        std::vector<std::string> out;
        for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.FieldByName("NOME").AsString());
        return out;
    }
    // Must stay above cfg: members are initialised in the order they are declared, and the path in
    // cfg has to point into this folder.
    test::TempFolder tmp;
    const std::string cfg = ArquivoConfiguracao();
};

}  // namespace

TEST_F(SettingsStore, NewStoreHoldsOnlyTheVersionRow) {
    EXPECT_EQ(cfg, tmp.File("CONF/CONFIGURACAO.XML"));
    EXPECT_EQ(Names(), std::vector<std::string>{"VERSAO"});
    EXPECT_EQ(LerTextoXML("versao", cfg, ""), "1.2.3");
    const std::string bytes = tmp.Read("CONF/CONFIGURACAO.XML");
    // Calling it again with another version returns false, and the byte comparison shows that the
    // file was not even rewritten.
    EXPECT_FALSE(CriaArquivoConfiguracao(cfg, "9.9"));  // an existing store is left alone
    EXPECT_EQ(tmp.Read("CONF/CONFIGURACAO.XML"), bytes);
    EXPECT_NE(bytes.find("<FIELD attrname=\"TEXTO\" fieldtype=\"string\" WIDTH=\"500\"/>"), std::string::npos);
}

TEST_F(SettingsStore, RoundTripsWithTheCaseRules) {
    GravaLogicoXML("ckCaixa_Garcom", true, cfg);
    GravaNumeroXML("tef_tipo", 3, cfg);
    GravaNumeroXML("EDNEGATIVO", -7, cfg);
    GravaTextoXML("Tef_Req", "C:\\TEF\\REQ", cfg);
    EXPECT_TRUE(LerLogicoXML("ckcaixa_garcom", cfg, false));
    EXPECT_TRUE(LerLogicoXML("CKCAIXA_GARCOM", cfg, false));
    EXPECT_EQ(LerInteiroXML("TEF_TIPO", cfg, 0), 3);
    EXPECT_EQ(LerInteiroXML("ednegativo", cfg, 0), -7);
    EXPECT_DOUBLE_EQ(LerFloatXML("tef_tipo", cfg, 0), 3.0);
    EXPECT_EQ(LerTextoXML("TEF_REQ", cfg, ""), "C:\\TEF\\REQ");
    // Writers store the key in upper case whatever the caller passed, and new keys are added in
    // the order of writing.
    EXPECT_EQ(Names(), (std::vector<std::string>{"VERSAO", "CKCAIXA_GARCOM", "TEF_TIPO", "EDNEGATIVO", "TEF_REQ"}));

    // The main window's own lookups take the key as given.
    EXPECT_TRUE(LerLogicoExato("CKCAIXA_GARCOM", cfg, false));
    // The stored key is in upper case, so the lower-case name is not found. Asking with false and
    // then with true shows that the answer is the caller's default and not the stored value.
    EXPECT_FALSE(LerLogicoExato("ckcaixa_garcom", cfg, false));
    EXPECT_TRUE(LerLogicoExato("ckcaixa_garcom", cfg, true));
    EXPECT_EQ(LerTextoExato("tef_req", cfg, "def"), "def");

    // Missing keys and a missing file give the caller's default.
    const std::string none = tmp.File("CONF/NAOEXISTE.XML");
    EXPECT_EQ(LerTextoXML("FALTA", cfg, "p"), "p");
    EXPECT_EQ(LerInteiroXML("FALTA", cfg, 9), 9);
    EXPECT_TRUE(LerLogicoXML("FALTA", none, true));
    // This key exists in cfg with the value 3, so 2.5 shows that rows of one file do not answer
    // for another path.
    EXPECT_DOUBLE_EQ(LerFloatXML("TEF_TIPO", none, 2.5), 2.5);
    EXPECT_EQ(LerTextoExato("VERSAO", none, "x"), "x");
}

TEST_F(SettingsStore, BlankTextDeletesTheRowAndOtherTextIsKeptUntrimmed) {
    GravaTextoXML("EDA", "  dois  espaços  ", cfg);
    GravaTextoXML("EDB", "b", cfg);
    EXPECT_EQ(LerTextoXML("EDA", cfg, ""), "  dois  espaços  ");
    // Spaces alone count as blank. The row is removed and not merely emptied: an existing row
    // without text would read as "" and not as the default.
    GravaTextoXML("eda", "   ", cfg);
    EXPECT_EQ(LerTextoXML("EDA", cfg, "padrão"), "padrão");
    GravaTextoXML("EDNAOHAVIA", "", cfg);  // nothing to delete: nothing else changes
    EXPECT_EQ(Names(), (std::vector<std::string>{"VERSAO", "EDB"}));
}

// The default stands in for a missing row only. Here the rows exist but lack the column asked for,
// so the number reads as 0 and not as 7, and the flag as false although the default is true.
TEST_F(SettingsStore, NullColumnsReadAsTheTypesEmptyValue) {
    WriteRows("<ROW NOME=\"CKX\" TEXTO=\"t\"/><ROW NOME=\"EDY\" LOGICO=\"TRUE\"/>");
    EXPECT_FALSE(LerLogicoXML("CKX", cfg, true));
    EXPECT_EQ(LerInteiroXML("CKX", cfg, 7), 0);
    EXPECT_DOUBLE_EQ(LerFloatXML("CKX", cfg, 7.5), 0.0);
    EXPECT_EQ(LerTextoXML("EDY", cfg, "padrão"), "");
    EXPECT_FALSE(LerLogicoExato("CKX", cfg, true));
}

TEST_F(SettingsStore, ExistingRowsKeepTheirPlaceAndNewKeysGoLast) {
    WriteRows("<ROW NOME=\"A\" NUMERO=\"1\"/><ROW NOME=\"B\" NUMERO=\"2\" TEXTO=\"fica\"/><ROW NOME=\"C\"/>");
    GravaNumeroXML("b", 20, cfg);
    GravaNumeroXML("d", 4, cfg);
    // Only the LOGICO column of row A changes; its NUMERO of 1 must survive, as the last check
    // confirms.
    GravaLogicoXML("a", false, cfg);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(LerInteiroXML("B", cfg, 0), 20);
    EXPECT_EQ(LerTextoXML("B", cfg, ""), "fica");  // other columns of the row untouched
    EXPECT_FALSE(LerLogicoXML("A", cfg, true));
    EXPECT_EQ(LerInteiroXML("A", cfg, 0), 1);
}

// An option key reads the same whether the settings screen stored its index as a number or an
// installation tool of an older version stored it as text; anything else is no index.
TEST_F(SettingsStore, AnOptionKeyReadsTheSameFromItsNumberOrAWholeNumberText) {
    // A number takes precedence over text, so AMBOS gives 2 and not 1. Text may have spaces around
    // it. A fraction such as 1.5 is refused and not rounded, and a row with neither column is
    // invalid, not absent.
    WriteRows("<ROW NOME=\"NUM\" NUMERO=\"1\"/><ROW NOME=\"TXT\" TEXTO=\" 1 \"/><ROW NOME=\"AMBOS\" NUMERO=\"2\" "
              "TEXTO=\"1\"/><ROW NOME=\"FRACAO\" NUMERO=\"1.5\"/><ROW NOME=\"PALAVRA\" TEXTO=\"um\"/><ROW "
              "NOME=\"VAZIA\"/><ROW NOME=\"NEGATIVO\" TEXTO=\"-3\"/>");
    // The -9 is the default passed to LerOpcaoXML below. Absent and invalid keys both end in that
    // default; only the state from LerNumeroGravado tells them apart.
    const struct {
        const char* chave;
        NumeroGravado::Estado estado;
        int valor;
    } casos[] = {{"NUM", NumeroGravado::Valido, 1},        {"txt", NumeroGravado::Valido, 1},
                 {"AMBOS", NumeroGravado::Valido, 2},      {"FRACAO", NumeroGravado::Invalido, -9},
                 {"PALAVRA", NumeroGravado::Invalido, -9}, {"VAZIA", NumeroGravado::Invalido, -9},
                 {"NEGATIVO", NumeroGravado::Valido, -3},  {"FALTA", NumeroGravado::Ausente, -9}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.chave);
        EXPECT_EQ(LerNumeroGravado(c.chave, cfg).estado, c.estado);
        EXPECT_EQ(LerOpcaoXML(c.chave, cfg, -9), c.valor);
    }
    EXPECT_EQ(LerNumeroGravado("PALAVRA", cfg).gravado, "um");  // for the messages that name it
}

TEST_F(SettingsStore, WritingAMissingFileIsAnErrorAndWritesNothing) {
    const std::string none = tmp.File("CONF/frmOutra.XML");
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto write : {+[](const std::string& f) { GravaTextoXML("K", "v", f); },
                       +[](const std::string& f) { GravaNumeroXML("K", 1, f); },
                       +[](const std::string& f) { GravaLogicoXML("K", true, f); }}) {
        try {
            write(none);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find("não existe"), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(tmp.Exists("CONF/frmOutra.XML"));
    }
    // A per-screen file comes into being by a whole-file save.
    TMemDataSet ds(CamposConfiguracao());
    ds.Append();
    ds.SetValue("NOME", "LARGURA");
    ds.SetValue("NUMERO", 640);
    SalvaArquivoDados(none, ds);
    EXPECT_EQ(LerInteiroXML("largura", none, 0), 640);
}

TEST_F(SettingsStore, AFileThatCannotBeParsedIsAnErrorForReadersAndWriters) {
    tmp.Write("CONF/CONFIGURACAO.XML", "<DATAPACKET><ROWDATA>");
    EXPECT_THROW(LerTextoXML("A", cfg, ""), EDatabaseError);
    try {
        GravaTextoXML("A", "b", cfg);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(cfg), std::string::npos) << e.Message();
    }
    // A failed write must leave the damaged file byte for byte, since its content may still be
    // recoverable by hand.
    EXPECT_EQ(tmp.Read("CONF/CONFIGURACAO.XML"), "<DATAPACKET><ROWDATA>");
}

TEST_F(SettingsStore, AFileSetAsideReadsAsItsDefaultsIsNeverOverwrittenAndIsReadAgainWhenMended) {
    tmp.Write("CONF/CONFIGURACAO.XML", "<DATAPACKET><ROWDATA>");
    std::string motivo;
    EXPECT_FALSE(ArquivoDadosLegivel(cfg, motivo));
    EXPECT_NE(motivo.find("malformado ou incompleto"), std::string::npos) << motivo;
    EXPECT_NE(motivo.find(cfg), std::string::npos) << motivo;
    // From here on the keyed readers treat this file as if it held no rows and give the caller's
    // default, where the previous test got an error. Writers and whole-file loads still refuse it,
    // so defaults cannot be saved over the damaged content.
    IgnoraArquivoIlegivel(cfg);
    EXPECT_EQ(LerTextoXML("A", cfg, "padrao"), "padrao");
    EXPECT_TRUE(LerLogicoExato("CKX", cfg, true));
    TMemDataSet ds;
    EXPECT_THROW(CarregaArquivoDados(cfg, ds), EDatabaseError);  // a whole-file editor would replace it
    EXPECT_THROW(GravaLogicoXML("A", true, cfg), EDatabaseError);
    EXPECT_EQ(tmp.Read("CONF/CONFIGURACAO.XML"), "<DATAPACKET><ROWDATA>");
    // A sound copy put in its place is read again.
    WriteRows("<ROW NOME=\"A\" TEXTO=\"valor\"/>");
    // Nothing was called to lift the mark: replacing the content is enough for the file to be read
    // again.
    EXPECT_TRUE(ArquivoDadosLegivel(cfg, motivo));
    EXPECT_EQ(LerTextoXML("A", cfg, "padrao"), "valor");
}

TEST_F(SettingsStore, SecretKeysAreProtectedOnDiskAndPlainToReaders) {
    Installation::Create();
    // Each value contains its own key name, so finding it in the file would show exactly which key
    // was written in plain text.
    for (std::string_view key : ChavesSecretas) {
        const std::string value = "segredo de " + std::string(key);
        GravaTextoXML(std::string(key), value, cfg);
        EXPECT_EQ(LerTextoXML(std::string(key), cfg, ""), value);
        EXPECT_EQ(tmp.Read("CONF/CONFIGURACAO.XML").find(value), std::string::npos) << key;
    }
    EXPECT_TRUE(EhChaveSecreta("ednfcetoken"));
    // One letter more than a secret key, so the whole name has to match and not just its
    // beginning.
    EXPECT_FALSE(EhChaveSecreta("EDNFCETOKENX"));
    GravaTextoXML("EDNAOSECRETO", "aberto", cfg);
    const std::string disk = tmp.Read("CONF/CONFIGURACAO.XML");
    EXPECT_NE(disk.find("TEXTO=\"aberto\""), std::string::npos);
    EXPECT_NE(disk.find("NOME=\"EDNFCETOKEN\" TEXTO=\"ENC:v1:"), std::string::npos);

    TMemDataSet ds;
    // A whole-file load hands out secrets decrypted. The data set is therefore plain in memory,
    // and the save further down has to protect it again.
    ASSERT_TRUE(CarregaArquivoDados(cfg, ds));
    ASSERT_TRUE(ds.Locate("NOME", "EDSATREDESENHA"));
    EXPECT_EQ(ds.FieldByName("TEXTO").AsString(), "segredo de EDSATREDESENHA");

    // A per-screen file saved whole is protected by the same rule.
    const std::string screen = tmp.File("CONF/frmConfiguracao.XML");
    SalvaArquivoDados(screen, ds);
    EXPECT_EQ(tmp.Read("CONF/frmConfiguracao.XML").find("segredo de"), std::string::npos);
    EXPECT_EQ(LerTextoXML("EDNFCEPROXYSENHA", screen, ""), "segredo de EDNFCEPROXYSENHA");

    // Without the business key a protected value is an error, never the stored text.
    std::remove(Installation::FilePath().c_str());
    try {
        const std::string got = LerTextoXML("EDNFCETOKEN", cfg, "");
        ADD_FAILURE() << "returned " << got;
    } catch (const Exception& e) {
        EXPECT_NE(e.Message().find("CONF/INSTALACAO.INI"), std::string::npos) << e.Message();
    }
    EXPECT_EQ(LerTextoXML("EDNAOSECRETO", cfg, ""), "aberto");
}

TEST_F(SettingsStore, AnOlderPlainSecretIsReadAndProtectedAtTheNextWrite) {
    Installation::Create();
    WriteRows("<ROW NOME=\"EDSATCODATIVACAO\" TEXTO=\"12345678\"/><ROW NOME=\"CKX\" LOGICO=\"FALSE\"/>");
    EXPECT_EQ(LerTextoXML("EDSATCODATIVACAO", cfg, ""), "12345678");
    // This write concerns only CKX, yet the plain secret in the other row gets protected along
    // with it, in its old place.
    GravaLogicoXML("CKX", true, cfg);  // any write of the file
    const std::string disk = tmp.Read("CONF/CONFIGURACAO.XML");
    EXPECT_EQ(disk.find("12345678"), std::string::npos);
    EXPECT_NE(disk.find("ENC:v1:"), std::string::npos);
    EXPECT_EQ(LerTextoXML("edsatcodativacao", cfg, ""), "12345678");
    EXPECT_EQ(Names(), (std::vector<std::string>{"EDSATCODATIVACAO", "CKX"}));
}

// The installation file is deliberately not created in this test, so there is no key to protect
// anything with.
TEST_F(SettingsStore, WithoutTheBusinessKeyASecretIsNeverWrittenPlain) {
    WriteRows("<ROW NOME=\"EDNFCETOKEN\" TEXTO=\"antigo\"/>");
    GravaLogicoXML("CKOUTRA", true, cfg);  // another key: the older plain secret stays as it was
    EXPECT_EQ(LerTextoXML("EDNFCETOKEN", cfg, ""), "antigo");
    EXPECT_TRUE(LerLogicoXML("CKOUTRA", cfg, false));
    const std::string before = tmp.Read("CONF/CONFIGURACAO.XML");
    EXPECT_THROW(GravaTextoXML("ednfcetoken", "novo", cfg), EInstalacao);
    TMemDataSet ds;
    ASSERT_TRUE(CarregaArquivoDados(cfg, ds));
    // The data set still holds the plain EDNFCETOKEN. Saving it whole is refused, although the
    // keyed write of CKOUTRA went through with the same row in the file.
    EXPECT_THROW(SalvaArquivoDados(cfg, ds), EInstalacao);
    EXPECT_EQ(tmp.Read("CONF/CONFIGURACAO.XML"), before);
}

// The literal with "car" is split because c and a are hexadecimal digits and would otherwise be
// read as part of the \xFA escape.
TEST_F(SettingsStore, ALegacyCp1252FileWithAChangeLogIsReadAndMergedOnWrite) {
    // As an older workstation left it: ANSI bytes, no encoding declared, a pending change.
    WriteRows("<ROW NOME=\"EDLOJA\" TEXTO=\"Pizzaria S\xE3o Jo\xE3o\"/>"
              "<ROW RowState=\"8\" TEXTO=\"Padaria A\xE7\xFA" "car\"/>"
              "<ROW RowState=\"4\" NOME=\"CKNOVO\" LOGICO=\"TRUE\"/>"
              "<ROW RowState=\"2\" NOME=\"EDAPAGADO\" TEXTO=\"x\"/>");
    // The row with RowState 8 changes the row before it: it brings a new TEXTO and no NOME, so
    // EDLOJA keeps its name and reads "Padaria Açúcar". State 4 adds a row, and state 2 marks one
    // as deleted, so its key gives the default.
    EXPECT_EQ(LerTextoXML("EDLOJA", cfg, ""), "Padaria Açúcar");
    EXPECT_TRUE(LerLogicoXML("CKNOVO", cfg, false));
    EXPECT_EQ(LerTextoXML("EDAPAGADO", cfg, "apagado"), "apagado");

    // One write settles the pending changes: the file keeps only the resulting rows, without
    // change marks, and is converted to UTF-8.
    GravaNumeroXML("EDN", 1, cfg);
    const std::string disk = tmp.Read("CONF/CONFIGURACAO.XML");
    EXPECT_EQ(disk.find("RowState"), std::string::npos);
    EXPECT_NE(disk.find("encoding=\"UTF-8\""), std::string::npos);
    EXPECT_NE(disk.find("TEXTO=\"Padaria Açúcar\""), std::string::npos);
    EXPECT_EQ(Names(), (std::vector<std::string>{"EDLOJA", "CKNOVO", "EDN"}));
}

TEST_F(SettingsStore, ARewriteByAnotherProgramIsSeenAtTheNextReadEvenAtTheSameSize) {
    WriteRows("<ROW NOME=\"EDIMP\" TEXTO=\"AAAA\"/>");
    EXPECT_EQ(LerTextoXML("EDIMP", cfg, ""), "AAAA");  // now parsed and cached
    const std::string path = cfg;
    auto rewrite = [&](const std::string& value, bool inPlace) {
        // A separate process does the writing, so nothing in this process learns of it and the
        // cached copy has to be found stale from the file itself.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {  // the other program
            const std::string bytes = std::string(kHead) + "<ROW NOME=\"EDIMP\" TEXTO=\"" + value + "\"/>" + kTail;
            const std::string target = inPlace ? path : path + ".outro";
            // Mode "r+b" overwrites the existing file without emptying it first, whereas "wb"
            // fills a second file that is then renamed over the first. The values all have four
            // letters, so the size gives no hint.
            FILE* f = std::fopen(target.c_str(), inPlace ? "r+b" : "wb");
            // Closing is checked as well, since buffered bytes may only reach the file then. The
            // child leaves through _exit so that it does not run the exit handlers or flush the
            // output buffers it inherited from the test program.
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) _exit(1);
            if (!inPlace && std::rename(target.c_str(), path.c_str()) != 0) _exit(2);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    rewrite("BBBB", false);  // a new file put in its place
    EXPECT_EQ(LerTextoXML("EDIMP", cfg, ""), "BBBB");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // past the file system's clock tick
    rewrite("CCCC", true);   // the same file rewritten in place, same size, same second
    EXPECT_EQ(LerTextoXML("EDIMP", cfg, ""), "CCCC");
}

TEST_F(SettingsStore, ConcurrentWritersOfOneFileLoseNothing) {
    // Both threads change the same file under different keys. A writer that started from an
    // outdated copy would drop rows that the other had just added.
    auto writer = [&](const std::string& prefix) {
        for (int i = 0; i < 25; ++i) GravaNumeroXML(prefix + std::to_string(i), i, cfg);
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(LerInteiroXML("A" + std::to_string(i), cfg, -1), i);
        EXPECT_EQ(LerInteiroXML("B" + std::to_string(i), cfg, -1), i);
    }
    // Two writers with 25 keys each, plus the VERSAO row from SetUp; a larger count would mean
    // duplicate rows.
    EXPECT_EQ(Names().size(), 51u);
}
