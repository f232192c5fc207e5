// The PayGo acquirer networks table: the built-in rows, searches by code and by PayGo Web name,
// and RedesPayGo.txt in the program folder replacing them.

#include "tef/DAZaTEFComum.h"
#include "tef/DAZaTEFPayGoRedes.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

using namespace vantre;
using vantre::test::TempFolder;

// Checks the table of networks, first with its built-in rows and then with a text file in their
// place. Rows are found by their code or by their PayGo Web name, and the codes have gaps, so a
// code is not an index. The temporary folder acts as the program folder, so what it holds decides
// which rows are loaded.
TEST(TEFPayGoRedes, BuiltInRows) {
    TempFolder pasta;  // no RedesPayGo.txt here
    TDAZaTEFPayGoTabelaRedes t;
    t.Load();
    EXPECT_EQ(t.Count(), 86);

    struct Caso { int codigo; const char *trad, *pgweb; int sat; const char* cnpj; } casos[] = {
        {52, "REDECARD", "REDE", 25, "01.425.787/0001-04"},
        {0, "VISANET", "", 12, "01.027.058/0001-91"},
        {4, "BANRISUL", "", 999, "92.702.067/0001-96"},
        {16, "ORGCARD", "", 999, ""},
        {18, "REPOM", "", 999, "12.815.827 /0001-32"},   // the blank before the slash is kept
        {90, "IZPAY", "IZPAY", 999, "24.734.420/0001-60 "},  // and the trailing blank
        {108, "C6PIX", "C6PIX", 999, "31.872.495/0001-72"},
    };
    for (const auto& c : casos) {
        const auto* r = t.Find(c.codigo);
        ASSERT_NE(r, nullptr) << c.codigo;
        EXPECT_EQ(r->NomeTrad, c.trad) << c.codigo;
        EXPECT_EQ(r->NomePGWeb, c.pgweb) << c.codigo;
        EXPECT_EQ(r->CodSATCFe, c.sat) << c.codigo;
        EXPECT_EQ(r->CNPJ, c.cnpj) << c.codigo;
    }
    EXPECT_EQ(t.Find(2), nullptr);
    EXPECT_EQ(t.Find(109), nullptr);

    // The search trims the name and ignores case, so "  cielo " finds row 44.
    ASSERT_NE(t.FindPGWeb("  cielo "), nullptr);
    EXPECT_EQ(t.FindPGWeb("  cielo ")->Codigo, 44);
    EXPECT_EQ(t.FindPGWeb("  cielo ")->NomeTrad, "VISANET");
    EXPECT_EQ(t.FindPGWeb("REDE")->Codigo, 52) << "not 001, whose PayGo Web name is empty";
    EXPECT_EQ(t.FindPGWeb("ALELO")->Codigo, 95) << "the first of two rows";
    EXPECT_EQ(t.FindPGWeb("NINGUEM"), nullptr);

    const std::string recurso = TDAZaTEFPayGoTabelaRedes::TextoRecurso();
    EXPECT_EQ(recurso.rfind("#Cod_PayGo|NomePayGo_IP|NomePayGo_Web|Cod_SATCFe|CNPJ\r\n", 0), 0u);
    EXPECT_EQ(t.ResourceName(), "RedesPayGo");
    // Indexes run from 0 to 85, so 86 is the first one outside.
    EXPECT_THROW(t.Objects(86), std::out_of_range);
}

TEST(TEFPayGoRedes, TheFileInTheProgramFolderReplacesTheBuiltInRows) {
    TempFolder pasta;
    pasta.Write("RedesPayGo.txt",
                "#comentario\r\n"
                "200|TESTE|TESTE|77|00.000.000/0000-00\r\n"
                "abc|X|Y|1|Z\r\n"
                "\r\n"
                "201|SEM CNPJ| Web |x\r\n"
                "202|CURTA|C\r\n"
                "203|ACENTUA\xC7\xC3O||5|11.111.111/1111-11\r\n");
    TDAZaTEFPayGoTabelaRedes t;
    EXPECT_EQ(t.FileName(), pasta.File("RedesPayGo.txt"));
    // The code abc must not be loaded as 0. No Load is called in this test: the search works
    // without it.
    EXPECT_EQ(t.Find(0), nullptr);
    ASSERT_NE(t.Find(200), nullptr);
    EXPECT_EQ(t.Find(200)->CodSATCFe, 77);
    EXPECT_EQ(t.Find(200)->CNPJ, "00.000.000/0000-00");
    ASSERT_NE(t.Find(201), nullptr) << "the line after the bad one loads";
    EXPECT_EQ(t.Find(201)->NomePGWeb, "Web");
    // The x is not a number, so the code falls back to 999; the missing fifth field reads as
    // empty.
    EXPECT_EQ(t.Find(201)->CodSATCFe, 999);
    EXPECT_EQ(t.Find(201)->CNPJ, "");
    EXPECT_EQ(t.Find(202), nullptr) << "three fields are too few";
    EXPECT_EQ(t.Find(203)->NomeTrad, "ACENTUAÇÃO");
    EXPECT_EQ(t.Count(), 3);

    // a missing file is refused and the old name kept; an empty name means the built-in rows
    EXPECT_THROW(t.SetFileName(pasta.File("nada.txt")), EDAZaTEFArquivo);
    EXPECT_EQ(t.FileName(), pasta.File("RedesPayGo.txt"));
    t.SetFileName("");
    // Changing the name drops the loaded rows, and the next Find loads from the new source.
    EXPECT_FALSE(t.Carregada());
    EXPECT_EQ(t.Find(52)->NomeTrad, "REDECARD");
    pasta.Write("outra.txt", "7|SETE|SETE|7|\r\n");
    t.SetFileName(pasta.File("outra.txt"));
    EXPECT_EQ(t.Find(7)->NomeTrad, "SETE");
    EXPECT_EQ(t.Count(), 1);
}
