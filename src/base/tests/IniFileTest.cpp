#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/IniFile.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

const char* kSample =
    "; written by hand\r\n"
    "[Geral]\r\n"
    "  Nome =  Caixa 1  \r\n"
    "Porta=5432\r\n"
    "Hex=0x1F\r\n"
    "Ligado=1\r\n"
    "Taxa=10,5\r\n"
    "; a note inside\r\n"
    "\r\n"
    "[Impressora]\r\n"
    "Modelo=Bematech\r\n";

}  // namespace

TEST(IniFile, ReadsWithThePlatformsRules) {
    TMemIniFile ini;
    ini.SetText(kSample);
    struct Case { const char* section; const char* key; std::string expected; } cases[] = {
        {"Geral", "Nome", "Caixa 1"},      // key and value trimmed
        {"GERAL", "nome", "Caixa 1"},      // sections and keys without regard to case
        {"geral", "PORTA", "5432"},
        {"Impressora", "Modelo", "Bematech"},
        {"Impressora", "Nome", "<def>"},   // key of another section
        {"Nada", "Nome", "<def>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.expected) << c.section << "/" << c.key;

    EXPECT_EQ(ini.ReadInteger("Geral", "Porta", 0), 5432);
    EXPECT_EQ(ini.ReadInteger("Geral", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Geral", "Nome", 7), 7);   // not a number: the default
    EXPECT_EQ(ini.ReadInteger("Geral", "Falta", -1), -1);
    EXPECT_TRUE(ini.ReadBool("Geral", "Ligado", false));
    EXPECT_TRUE(ini.ReadBool("Geral", "Falta", true));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Geral", "Taxa", 0), 10.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Geral", "Nome", 1.25), 1.25);

    EXPECT_TRUE(ini.SectionExists("IMPRESSORA"));
    EXPECT_FALSE(ini.SectionExists("Outra"));
    EXPECT_TRUE(ini.ValueExists("geral", "hex"));
    EXPECT_FALSE(ini.ValueExists("geral", "; a note inside"));
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Geral", "Impressora"}));
    EXPECT_EQ(ini.ReadSection("Geral"), (std::vector<std::string>{"Nome", "Porta", "Hex", "Ligado", "Taxa"}));
    EXPECT_EQ(ini.ReadSectionValues("Impressora"), (std::vector<std::string>{"Modelo=Bematech"}));
}

TEST(IniFile, WritesEditsAndKeepsCommentsWhereTheyStand) {
    TMemIniFile ini;
    ini.SetText(kSample);
    ini.WriteString("geral", "NOME", " Caixa 2 ");   // existing key keeps its place and spelling
    ini.WriteInteger("Geral", "Novo", -3);           // new key at the end of its section
    ini.WriteBool("Nova Seção", "Ativo", false);     // new section at the end
    ini.WriteDateTime("Nova Seção", "Quando", EncodeDateTime(2026, 12, 14, 9, 5, 0));
    ini.DeleteKey("GERAL", "hex");
    ini.EraseSection("impressora");
    EXPECT_EQ(ini.GetText(),
              "; written by hand\n"
              "\n"
              "[Geral]\n"
              "Nome=Caixa 2\n"
              "Porta=5432\n"
              "Ligado=1\n"
              "Taxa=10,5\n"
              "; a note inside\n"
              "Novo=-3\n"
              "\n"
              "[Nova Seção]\n"
              "Ativo=0\n"
              "Quando=14/12/2026 09:05:00\n");
    EXPECT_EQ(ini.ReadDateTime("Nova Seção", "Quando", TDateTime()), EncodeDateTime(2026, 12, 14, 9, 5, 0));
    EXPECT_FALSE(ini.ReadBool("nova seção", "ativo", true));
}

TEST(IniFile, FileRoundTripWithModeAndCp1252Input) {
    test::TempFolder tmp;
    // A file of an older workstation in CP1252: "Descrição=Pão".
    tmp.Write("antigo.ini", "[Loja]\r\nDescri\xE7\xE3o=P\xE3o\r\n");
    TMemIniFile old(tmp.File("antigo.ini"));
    EXPECT_EQ(old.ReadString("LOJA", "descrição", ""), "Pão");

    const std::string path = tmp.File("novo.ini");
    {
        TMemIniFile ini(path);  // absent: empty
        EXPECT_TRUE(ini.ReadSections().empty());
        ini.SetFileMode(0600);
        ini.WriteString("Loja", "Descrição", "Pão de queijo");
        EXPECT_FALSE(tmp.Exists("novo.ini"));  // memory only until UpdateFile
        ini.UpdateFile();
    }
    EXPECT_EQ(tmp.Read("novo.ini"), "[Loja]\nDescrição=Pão de queijo\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    {
        TIniFile ini(path);  // writes at once, keeps the file's mode
        ini.WriteInteger("Loja", "Numero", 12);
    }
    EXPECT_EQ(TMemIniFile(path).ReadInteger("loja", "numero", 0), 12);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TMemIniFile bad;  // no file name: the write fails, nothing else happens
    EXPECT_THROW(bad.UpdateFile(), EInOutError);
}

TEST(IniFile, TheFirstOfTwoEqualHeadersCountsAndLookupsScale) {
    TMemIniFile ini;
    ini.SetText("[Nota]\nA=1\n[outra]\nX=9\n[NOTA]\nA=2\nB=3\n");
    EXPECT_EQ(ini.ReadString("nota", "A", ""), "1");
    EXPECT_FALSE(ini.ValueExists("Nota", "B"));  // under the second header: never read
    EXPECT_EQ(ini.FindValue("Nota", "B"), nullptr);
    ASSERT_NE(ini.FindValue("OUTRA", "x"), nullptr);
    EXPECT_EQ(*ini.FindValue("OUTRA", "x"), "9");
    ini.WriteString("Nota", "C", "4");  // goes to the first one
    EXPECT_EQ(ini.GetText(), "[Nota]\nA=1\nC=4\n\n[outra]\nX=9\n\n[NOTA]\nA=2\nB=3\n");
    ini.EraseSection("nota");  // the first goes; the second one is now the section
    EXPECT_EQ(ini.ReadString("Nota", "B", ""), "3");

    // Thousands of sections and keys written and read in first-writing order.
    TMemIniFile grande;
    for (int s = 0; s < 3000; ++s)
        for (int k = 0; k < 20; ++k) grande.WriteInteger("S" + std::to_string(s), "k" + std::to_string(k), s * k);
    EXPECT_EQ(grande.ReadInteger("s2999", "K19", 0), 2999 * 19);
    EXPECT_EQ(grande.ReadSections().size(), 3000u);
    EXPECT_EQ(grande.ReadSection("S7").front(), "k0");
    grande.DeleteKey("S7", "k0");
    EXPECT_EQ(grande.ReadInteger("S7", "k1", -1), 7);
    EXPECT_FALSE(grande.ValueExists("S7", "k0"));
}
