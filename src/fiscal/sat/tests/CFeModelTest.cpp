// The CF-e model: the two views of the issue date-time, what Clear and ClearSessao keep, the
// four-decimal amounts, the lists, and the document's files.

#include <gtest/gtest.h>

#include <fstream>

#include "base/Exception.h"
#include "base/Text.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Each setter must replace its own half of the stored value and leave the other half as it was.
TEST(CFeModel, IssueDayAndTimeAreTwoViewsOfOneDateTime) {
    pcnCFe::Tide ide;
    ide.SetDataHoraEmissao(EncodeDateTime(2024, 5, 10, 14, 30, 0));
    EXPECT_EQ(ide.dEmi(), EncodeDate(2024, 5, 10));
    EXPECT_EQ(ide.hEmi(), EncodeTime(14, 30, 0));
    // The 09:00 passed along with the new day is dropped: 1 June is taken and 14:30 stays.
    ide.SetdEmi(EncodeDateTime(2024, 6, 1, 9, 0, 0));
    EXPECT_EQ(ide.DataHoraEmissao(), EncodeDateTime(2024, 6, 1, 14, 30, 0));
    // Here the day is dropped: 8:15 is taken and 1 June 2024 stays.
    ide.SethEmi(EncodeDateTime(2024, 1, 1, 8, 15, 0));
    EXPECT_EQ(ide.DataHoraEmissao(), EncodeDateTime(2024, 6, 1, 8, 15, 0));
}

// ClearSessao prepares the document for the next sale of the same issuer and cash register, while
// Clear empties the issuer and the identification too.
TEST(CFeModel, ClearSessaoKeepsTheIssuerVersionsAndFixedIdentification) {
    TCFe cfe;
    test::MontarCFeCompleto(cfe, 0.08);
    cfe.Emit.xNome = "SABOR LTDA";
    // Generating stores the text in the document. Without it, the later check that ClearSessao
    // empties XMLOriginal would pass for no reason.
    cfe.GerarXML(true);
    ASSERT_FALSE(cfe.XMLOriginal().empty());

    cfe.ClearSessao();
    EXPECT_EQ(cfe.Emit.xNome, "SABOR LTDA");
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);
    EXPECT_EQ(cfe.ide.signAC, test::Base64Exemplo(344));
    EXPECT_EQ(cfe.ide.nserieSAT, 900004019);
    EXPECT_EQ(double(cfe.infCFe.versaoDadosEnt), 0.08);
    // The key of the previous sale outlives the session, so its presence does not mean that the
    // current sale has been issued.
    EXPECT_EQ(cfe.infCFe.ID, test::kChaveVenda);
    EXPECT_EQ(cfe.Det.Count(), 0);
    EXPECT_EQ(cfe.Pagto.Count(), 0);
    // The change is a field of the payment list itself, not of a payment, so emptying the list is
    // not enough to reset it.
    EXPECT_EQ(double(cfe.Pagto.vTroco), 0.0);
    EXPECT_TRUE(cfe.XMLOriginal().empty());
    EXPECT_EQ(cfe.ide.nCFe, 0);
    EXPECT_EQ(cfe.ide.DataHoraEmissao(), TDateTime());
    EXPECT_EQ(cfe.ide.assinaturaQRCODE, "");
    EXPECT_EQ(cfe.Dest.CNPJCPF, "");
    EXPECT_EQ(cfe.obsFisco.Count(), 0);
    EXPECT_EQ(cfe.signature.DigestValue, "");

    cfe.Clear();
    EXPECT_EQ(cfe.Emit.xNome, "");
    EXPECT_EQ(cfe.ide.numeroCaixa, 0);
    // After Clear the enumerations go back to set defaults and not to a blank: test environment,
    // Simples Nacional and ISSQN apportionment on.
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_EQ(cfe.Emit.cRegTrib, RTSimplesNacional);
    EXPECT_EQ(cfe.Emit.indRatISSQN, irSim);
    EXPECT_EQ(double(cfe.infCFe.versaoDadosEnt), 0.0);
}

TEST(CFeModel, AmountsKeepFourDecimalsRoundedHalfToEven) {
    pcnCFe::TMPCollectionItem mp;
    EXPECT_EQ(mp.cMP, mpDinheiro);
    EXPECT_EQ(double(mp.vMP), 0.0);
    EXPECT_EQ(mp.cAdmC, 0);
    // A tie at the fifth decimal goes to the even fourth digit: 1.00005 falls to 1.0, 1.00015
    // rises to 1.0002 and -2.34565 becomes -2.3456. Near 1e12 neighbouring doubles are about
    // 0.00012 apart, so the last input is already 1e12 before it is stored.
    const struct {
        double atribuido, guardado;
    } casos[] = {{1.00005, 1.0}, {1.00015, 1.0002}, {2.675, 2.675}, {0.1 + 0.2, 0.3}, {-2.34565, -2.3456},
                 {12.345678, 12.3457}, {1e12 + 0.00005, 1e12}};
    for (const auto& c : casos) {
        mp.vMP = c.atribuido;
        EXPECT_EQ(double(mp.vMP), c.guardado) << c.atribuido;
    }
    mp.vMP = 10;
    // Rounding happens on each store, so 10.00004 goes back to 10.0 and amounts this small never
    // add up.
    mp.vMP += 0.00004;
    EXPECT_EQ(double(mp.vMP), 10.0);
}

TEST(CFeModel, ListsAreRangeCheckedAndBatchesHoldWholeDocuments) {
    TCFe cfe;
    // New returns the element held by the list, not a copy, so what is set through it is set in
    // the document.
    pcnCFe::TDetCollectionItem* novo = &cfe.Det.New();
    EXPECT_EQ(novo, &cfe.Det[0]);
    // The index equal to the count is the first one past the end, and -1 is the one before the
    // start.
    EXPECT_THROW(cfe.Det.Items(cfe.Det.Count()), EArgumentOutOfRangeException);
    EXPECT_THROW(cfe.Pagto.Items(-1), EArgumentOutOfRangeException);

    TLoteCFeCollection lote;
    TCFe& primeiro = lote.New();
    EXPECT_TRUE(primeiro.RetirarAcentos);
    EXPECT_EQ(primeiro.TamanhoIdentacao, 3);
    test::MontarCFeCompleto(primeiro, 0.08);
    // Copying a batch copies the documents down to their items, so the change made through the
    // copy must not show in the first batch.
    TLoteCFeCollection copia = lote;
    copia[0].Det[0].Prod.xProd = "OUTRO";
    EXPECT_EQ(lote[0].Det[0].Prod.xProd, "REFRIGERANTE LATA 350ML");
    EXPECT_EQ(copia[0].Det.Count(), 3);
}

TEST(CFeModel, AsXMLStringOfAFilledDocumentIsTheFullFormAndIsKept) {
    TCFe cfe;
    test::MontarCFeCompleto(cfe, 0.08);
    // No text has been kept yet, so it is generated in the full form and stored. Once a text is
    // kept, AsXMLString returns that one, as the reader's test of the device document shows.
    const std::string xml = cfe.AsXMLString();
    EXPECT_EQ(xml, test::DadosTeste("cfe-completo-regime-normal-008.xml"));
    EXPECT_EQ(cfe.XMLOriginal(), xml);
}

TEST(CFeModel, FilesAreReadAsUtf8OrCp1252AndAMissingFileRaises) {
    test::TempFolder pasta;
    TCFe cfe;
    test::MontarCFeAplicacao(cfe);
    // The error comes before the document is touched, so the item it had is still there.
    EXPECT_THROW(cfe.LoadFromFile(pasta.File("nao-existe.xml")), EInOutError);
    EXPECT_EQ(cfe.Det.Count(), 1);

    // The same form with the name of an issuer in CP1252 bytes and in UTF-8, lines broken by LF.
    const std::string utf8 = "<CFe><infCFe>\n<emit><xNome>JOSÉ AÇAÍ</xNome></emit>\n</infCFe></CFe>";
    // É is the single byte C9 in CP1252 and the pair C3 89 in UTF-8, so the loader has to tell the
    // encoding from the content.
    pasta.Write("cp1252.xml", ToCodePage(utf8, "CP1252"));
    pasta.Write("utf8.xml", utf8);
    for (const char* nome : {"cp1252.xml", "utf8.xml"}) {
        TCFe lido;
        EXPECT_TRUE(lido.LoadFromFile(pasta.File(nome)));
        EXPECT_EQ(lido.Emit.xNome, "JOSÉ AÇAÍ") << nome;
        EXPECT_EQ(lido.NomeArquivo, pasta.File(nome));
        // The kept text is UTF-8 whichever file was read. Lines come out with CRLF and one is
        // added at the end, so a file written with LF is not kept byte for byte.
        EXPECT_EQ(lido.XMLOriginal(), "<CFe><infCFe>\r\n<emit><xNome>JOSÉ AÇAÍ</xNome></emit>\r\n</infCFe></CFe>\r\n");
    }
}

}  // namespace
}  // namespace vantre
