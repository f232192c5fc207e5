// The CF-e reader: a device's authorised CF-e read and kept byte for byte, every group it holds,
// the application's form read over a document, the version rules (CEST, obsFisco, cAut), the
// item numbers in either quote, and texts that are no CF-e.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Exception.h"
#include "fiscal/sat/pcnCFeR.h"
#include "fiscal/sat/pcnCFeW.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// The golden is read from disk once and shared by the tests, which take it as a constant.
const std::string& Dispositivo() {
    static const std::string texto = test::DadosTeste("cfe-dispositivo-autorizado.xml");
    return texto;
}

// Works on a copy because GerarXML stores its result in XMLOriginal. Run on the document under
// test, it would replace the kept text that several tests check. The full form serves as one
// comparison of the fields it writes, instead of a long list of checks.
std::string FormaCompleta(TCFe& cfe) {
    TCFe copia = cfe;
    return copia.GerarXML(false);
}

TEST(CFeReader, ReadsTheDevicesAuthorisedDocument) {
    TCFe cfe;
    cfe.SetXMLString(Dispositivo());

    // The key is stored without the "CFe" prefix of the Id attribute, while the signature's URI
    // further down carries it.
    EXPECT_EQ(cfe.infCFe.ID, test::kChaveVenda);
    EXPECT_EQ(double(cfe.infCFe.versao), 0.08);
    EXPECT_EQ(double(cfe.infCFe.versaoDadosEnt), 0.08);
    EXPECT_EQ(cfe.infCFe.versaoSB, 10000);

    EXPECT_EQ(cfe.ide.cUF, 35);
    EXPECT_EQ(cfe.ide.cNF, 123456);
    EXPECT_EQ(cfe.ide.modelo, 59);
    EXPECT_EQ(cfe.ide.nserieSAT, 900004019);
    EXPECT_EQ(cfe.ide.nCFe, 123);
    EXPECT_EQ(cfe.ide.DataHoraEmissao(), EncodeDateTime(2026, 12, 15, 12, 30, 45));
    EXPECT_EQ(cfe.ide.cDV, 5);
    EXPECT_EQ(cfe.ide.tpAmb, taHomologacao);
    EXPECT_EQ(cfe.ide.CNPJ, test::kCNPJSoftwareHouse);
    EXPECT_EQ(cfe.ide.signAC.size(), 344u);
    EXPECT_EQ(cfe.ide.assinaturaQRCODE, test::Base64Exemplo(344));
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);

    EXPECT_EQ(cfe.Emit.CNPJ, test::kCNPJEmitenteSAT);
    EXPECT_EQ(cfe.Emit.xFant, "SABOR & CIA");
    EXPECT_EQ(cfe.Emit.EnderEmit.nro, "100");
    // The CEP is held as a number, so eight digits that begin with 0 show as seven here.
    EXPECT_EQ(cfe.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(cfe.Emit.IE, "110042490114");
    EXPECT_EQ(cfe.Emit.cRegTrib, RTSimplesNacional);
    EXPECT_EQ(cfe.Emit.indRatISSQN, irNao);
    // A sale without an identified customer leaves an empty text and no error.
    EXPECT_EQ(cfe.Dest.CNPJCPF, "");

    ASSERT_EQ(cfe.Det.Count(), 2);
    const pcnCFe::TDetCollectionItem& um = cfe.Det[0];
    EXPECT_EQ(um.nItem, 1);
    EXPECT_EQ(um.Prod.qCom, 2.0);
    // The item's amounts agree with each other: 20.00 less the discount of 1.00 gives 19.00.
    EXPECT_EQ(double(um.Prod.vProd), 20.0);
    EXPECT_EQ(double(um.Prod.vDesc), 1.0);
    EXPECT_EQ(double(um.Prod.vItem), 19.0);
    EXPECT_FALSE(um.Prod.EhCombustivel);
    EXPECT_EQ(um.Imposto.ICMS.CSOSN, csosn102);
    EXPECT_EQ(um.Imposto.PIS.CST, pis49);
    EXPECT_EQ(um.Imposto.COFINS.CST, cof49);
    EXPECT_EQ(double(um.Imposto.vItem12741), 2.46);
    EXPECT_EQ(cfe.Det[1].nItem, 2);
    EXPECT_EQ(cfe.Det[1].infAdProd, "SEM ACUCAR");

    // The totals follow the same sum: 27.50 of products less 1.00 gives 26.50, and the payment of
    // 30.00 leaves 3.50 of change.
    EXPECT_EQ(double(cfe.Total.ICMSTot.vProd), 27.5);
    EXPECT_EQ(double(cfe.Total.vCFe), 26.5);
    EXPECT_EQ(double(cfe.Total.vCFeLei12741), 2.46);
    ASSERT_EQ(cfe.Pagto.Count(), 1);
    EXPECT_EQ(double(cfe.Pagto[0].vMP), 30.0);
    EXPECT_EQ(double(cfe.Pagto.vTroco), 3.5);
    EXPECT_EQ(cfe.InfAdic.infCpl, "Mesa 4");
    // In a 0.08 document the fiscal observation belongs to the document's own list, so this one
    // must be empty.
    EXPECT_EQ(cfe.InfAdic.obsFisco.Count(), 0);
    ASSERT_EQ(cfe.obsFisco.Count(), 1);
    EXPECT_EQ(cfe.obsFisco[0].xCampo, "xCampo1");
    EXPECT_EQ(cfe.obsFisco[0].xTexto, "Texto do fisco");

    // The reference is "#" followed by the whole Id, prefix included, so it cannot be compared
    // with infCFe.ID directly.
    EXPECT_EQ(cfe.signature.URI, std::string("#CFe") + test::kChaveVenda);
    EXPECT_EQ(cfe.signature.DigestValue, "n2Gq7b4Qz8mK1xV3cR5tY9uI0oP6aS2dF4gH7jK8lL0=");
    EXPECT_EQ(cfe.signature.SignatureValue, test::Base64Exemplo(344));
    EXPECT_EQ(cfe.signature.X509Certificate, test::Base64Exemplo(200));
}

TEST(CFeReader, KeepsTheDevicesTextByteForByte) {
    EXPECT_TRUE(test::BemFormado("cfe-dispositivo-autorizado.xml"));
    TCFe cfe;
    cfe.SetXMLString(Dispositivo());
    EXPECT_EQ(cfe.XMLOriginal(), Dispositivo());
    // AsXMLString hands back the kept text and does not generate a new one. The device's signature
    // was made over this document, and XML written again from the fields could differ from what
    // was signed.
    EXPECT_EQ(cfe.AsXMLString(), Dispositivo());

    test::TempFolder pasta;
    // The name comes from the writer, which builds it from the key that was read.
    const std::string arquivo = pasta.Path() + "/" + TCFeW(cfe).ObterNomeArquivo();
    EXPECT_TRUE(cfe.SaveToFile(arquivo));
    EXPECT_EQ(cfe.NomeArquivo, arquivo);
    // Opened in binary so that no line ending is translated and the comparison is of the real
    // bytes.
    std::ifstream in(arquivo, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), Dispositivo());

    TCFe lido;
    EXPECT_TRUE(lido.LoadFromFile(arquivo));
    EXPECT_EQ(lido.NomeArquivo, arquivo);
    // The file route must fill the same fields as the text route, so the two documents are
    // compared through their full forms.
    EXPECT_EQ(FormaCompleta(lido), FormaCompleta(cfe));
}

TEST(CFeReader, AnAuthorisedDocumentLeavesNoTraceOfTheSaleBefore) {
    TCFe anterior;
    // The earlier sale is a full one under another layout, so it holds a customer, a delivery
    // address and a municipal registration that the device's document lacks.
    test::MontarCFeCompleto(anterior, 0.07);
    anterior.SetXMLString(Dispositivo());

    TCFe novo;
    novo.SetXMLString(Dispositivo());
    // An authorised document replaces the whole content. If fields absent from the text kept their
    // old values, the two full forms would differ.
    EXPECT_EQ(FormaCompleta(anterior), FormaCompleta(novo));
    EXPECT_EQ(anterior.Dest.xNome, "");
    EXPECT_EQ(anterior.Entrega.xLgr, "");
    EXPECT_EQ(anterior.Emit.IM, "");
}

TEST(CFeReader, TheApplicationsFormReadTwiceDoublesItemsAndPayments) {
    TCFe origem;
    test::MontarCFeAplicacao(origem);
    const std::string aplicacao = origem.GerarXML(true);

    TCFe cfe;
    // Set before the reading to show that the application's form is read over the document and not
    // into an emptied one.
    cfe.Emit.xNome = "NOME GUARDADO";
    cfe.SetXMLString(aplicacao);
    // Items and payments are added to those present, so one of each read twice gives two. A caller
    // that wants just the new sale has to clear the document first.
    cfe.SetXMLString(aplicacao);
    EXPECT_EQ(cfe.Det.Count(), 2);
    EXPECT_EQ(cfe.Pagto.Count(), 2);
    EXPECT_EQ(cfe.Emit.xNome, "NOME GUARDADO");  // the form has no xNome
    EXPECT_EQ(cfe.Emit.IE, "110042490114");
    EXPECT_EQ(double(cfe.infCFe.versaoDadosEnt), 0.08);
    EXPECT_EQ(cfe.Det[1].Prod.CFOP, "5102");
}

// A minimal authorised document of layout `versao` around one item's `prod` and `imposto`.
std::string Documento(const std::string& versao, const std::string& prod, const std::string& imposto = "",
                      const std::string& resto = "", const std::string& id = "CFe") {
    // The versao attribute makes this an authorised document. The text in resto lands inside
    // <total> after vCFe, so a caller can close that group, add others and open it again. The
    // prefix of the Id is a parameter because its letter case is itself under test.
    return "<CFe><infCFe versao=\"" + versao + "\" Id=\"" + id + test::kChaveVenda +
           "\"><ide><nserieSAT>900004019</nserieSAT></ide><det nItem=\"1\"><prod>" + prod +
           "</prod><imposto>" + imposto + "</imposto></det><total><vCFe>1.00</vCFe>" + resto + "</total></infCFe></CFe>";
}

TEST(CFeReader, KeyVersionAndFuelRules) {
    TCFe cfe;
    cfe.SetXMLString(Documento("0.08", "<CEST>0300700</CEST>", "", "", "cfe"));
    EXPECT_EQ(cfe.infCFe.ID, test::kChaveVenda);  // "cfe" in lower case is removed as well
    EXPECT_EQ(cfe.Det[0].Prod.CEST, "0300700");

    // Read into the same document on purpose: the tag is present but ignored under 0.07, and the
    // 0300700 of the reading before must be gone too.
    cfe.SetXMLString(Documento("0.07", "<CEST>0300700</CEST>"));
    EXPECT_EQ(cfe.Det[0].Prod.CEST, "");  // CEST comes with 0.08

    cfe.SetXMLString(Documento("0.08", "<vUnCom>4.599</vUnCom><indRegra>T</indRegra>"));
    // The text has no fuel field. The flag is worked out from what the item holds, a price with
    // three decimals and the rule T.
    EXPECT_TRUE(cfe.Det[0].Prod.EhCombustivel);
    // The flag has to be right for the price to be written back as 4.599. Without it the writer
    // gives two decimals and the rule A, as its own test shows with 4.60.
    EXPECT_NE(FormaCompleta(cfe).find("<vUnCom>4.599</vUnCom><vProd>0.00</vProd><indRegra>T</indRegra>"),
              std::string::npos);
}

TEST(CFeReader, KeepsTheISSQNTotalsApart) {
    TCFe cfe;
    // Four different amounts for PIS, COFINS and their ST pairs, so a value read into its
    // neighbour's field would be noticed.
    cfe.SetXMLString(Documento("0.08", "", "",
                               "<ISSQNtot><vBC>10.00</vBC><vISS>0.50</vISS><vPIS>1.00</vPIS><vCOFINS>3.00</vCOFINS>"
                               "<vPISST>2.00</vPISST><vCOFINSST>4.00</vCOFINSST></ISSQNtot>"));
    const pcnCFe::TISSQNtot& s = cfe.Total.ISSQNtot;
    EXPECT_EQ(double(s.vPIS), 1.0);
    EXPECT_EQ(double(s.vPISST), 2.0);
    EXPECT_EQ(double(s.vCOFINS), 3.0);
    EXPECT_EQ(double(s.vCOFINSST), 4.0);
    EXPECT_EQ(double(s.vBC), 10.0);
    EXPECT_EQ(double(s.vISS), 0.5);
}

TEST(CFeReader, ReadsTheAuthorisationOfACardFrom009) {
    // Payments stand outside <total>, so this text closes the group that Documento opened and
    // opens a second one for its closing tag to match.
    const std::string pgto =
        "</total><pgto><MP><cMP>03</cMP><vMP>1.00</vMP><cAdmC>007</cAdmC><cAut>A1B2</cAut></MP></pgto><total>";
    TCFe cfe;
    cfe.SetXMLString(Documento("0.09", "", "", pgto));
    ASSERT_EQ(cfe.Pagto.Count(), 1);
    EXPECT_EQ(cfe.Pagto[0].cMP, mpCartaodeCredito);
    // The "007" of the text is kept as the number 7, and the writer puts the zeros back.
    EXPECT_EQ(cfe.Pagto[0].cAdmC, 7);
    EXPECT_EQ(cfe.Pagto[0].cAut, "A1B2");
    // The same payment under 0.08: the cAut tag is in the text, but the version decides that it is
    // not read.
    cfe.SetXMLString(Documento("0.08", "", "", pgto));
    EXPECT_EQ(cfe.Pagto[0].cAut, "");
}

// The full goldens read back: the fiscal observations by version, and the full form written
// again from what was read is the golden itself.
class CFeReaderGolden : public testing::TestWithParam<const char*> {};

TEST_P(CFeReaderGolden, WritesAgainTheFullFormItRead) {
    const std::string golden = test::DadosTeste(GetParam());
    TCFe cfe;
    cfe.SetXMLString(golden);
    // A field that is lost, rounded or reordered between reading and writing shows up here as a
    // difference from the golden.
    EXPECT_EQ(FormaCompleta(cfe), golden);

    // The layout is taken from the golden's file name, so a new golden has to keep the "-007"
    // ending for that version.
    const bool v007 = std::string(GetParam()).find("-007") != std::string::npos;
    // Under 0.07 the observations are in both lists, two in each. Under 0.08 they are just in the
    // document's own list.
    EXPECT_EQ(cfe.InfAdic.obsFisco.Count(), v007 ? 2 : 0);
    ASSERT_EQ(cfe.obsFisco.Count(), 2);
    EXPECT_EQ(cfe.obsFisco[1].xCampo, "xCampo2");
    EXPECT_EQ(cfe.obsFisco[1].xTexto, "Processo 0001/2026");
    EXPECT_EQ(cfe.Det[0].Prod.obsFiscoDet[0].xCampoDet, "Cod.Prod.Fisco");
    EXPECT_EQ(cfe.Det[2].Imposto.ISSQN.cNatOp, 1);
    // The customer has a CPF of eleven digits here, held in the one field that serves both CPF and
    // CNPJ.
    EXPECT_EQ(cfe.Dest.CNPJCPF, "12345678909");
    EXPECT_EQ(cfe.Entrega.UF, "SP");
    EXPECT_EQ(cfe.Pagto[1].cAdmC, 12);
    EXPECT_EQ(cfe.InfAdic.infCpl, "Mesa 12  -  obrigado pela preferencia");
}

INSTANTIATE_TEST_SUITE_P(Completos, CFeReaderGolden,
                         testing::Values("cfe-completo-regime-normal-007.xml", "cfe-completo-regime-normal-008.xml"));

TEST(CFeReader, ReadsItemNumbersInTheQuoteTheyAreWrittenIn) {
    // An application's form with apostrophes and no versao attribute, and one with both quotes.
    const std::string apostrofos =
        "<CFe><infCFe versaoDadosEnt='0.08'><ide><numeroCaixa>2</numeroCaixa></ide>"
        "<det nItem='1'><prod><cProd>A</cProd></prod></det><det nItem='2'><prod><cProd>B</cProd></prod></det>"
        "<total/><pgto/></infCFe></CFe>";
    // The text has versaoDadosEnt but no versao, so it is read as an application's form, and its
    // attributes are in apostrophes throughout.
    TCFe cfe;
    cfe.SetXMLString(apostrofos);
    ASSERT_EQ(cfe.Det.Count(), 2);
    EXPECT_EQ(cfe.Det[1].nItem, 2);
    EXPECT_EQ(cfe.Det[1].Prod.cProd, "B");
    EXPECT_EQ(cfe.ide.numeroCaixa, 2);

    // One item in each kind of quote. A reader that settled on the first quote it met would miss
    // the second item.
    const std::string misturadas =
        "<CFe><infCFe versao=\"0.08\"><det nItem=\"7\"><prod><cProd>A</cProd></prod></det>"
        "<det nItem='8'><prod><cProd>B</cProd></prod></det><total></total></infCFe></CFe>";
    TCFe outro;
    outro.SetXMLString(misturadas);
    ASSERT_EQ(outro.Det.Count(), 2);
    // The number comes from the attribute and not from the position in the list, so the first item
    // is 7 and not 1.
    EXPECT_EQ(outro.Det[0].nItem, 7);
    EXPECT_EQ(outro.Det[1].nItem, 8);
}

TEST(CFeReader, ANonNumericItemNumberRaisesAndKeepsTheItemsBefore) {
    const std::string texto =
        "<CFe><infCFe><det nItem=\"1\"><prod><cProd>A</cProd></prod></det>"
        "<det nItem=\"x2\"><prod><cProd>B</cProd></prod></det><total></total></infCFe></CFe>";
    TCFe cfe;
    // FAIL leaves the test at once, so the checks after the catch run just when the expected error
    // was raised.
    try {
        cfe.SetXMLString(texto);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'x2' não é um valor inteiro válido");
    }
    // The reading is not undone. The item before the bad one stays, so after this error the
    // document is partly filled, unlike a refused INI form, which changes nothing.
    ASSERT_EQ(cfe.Det.Count(), 1);
    EXPECT_EQ(cfe.Det[0].Prod.cProd, "A");
}

TEST(CFeReader, ATextThatIsNoCFeChangesNothingAndRaisesNothing) {
    TCFe cfe;
    // A filled document is needed, since an empty one could not show that its fields were left
    // alone.
    test::MontarCFeAplicacao(cfe);
    const std::string antes = FormaCompleta(cfe);
    // An empty text, an HTML error page, plain words, and a CF-e cut off after an item and before
    // its totals. The last one has a det tag and still must not add an item.
    for (const std::string texto : {"", "<html><body>erro 500</body></html>", "não é XML", "<det nItem=\"1\">sem total"}) {
        EXPECT_NO_THROW(cfe.SetXMLString(texto)) << texto;
        EXPECT_EQ(FormaCompleta(cfe), antes) << texto;
        // The fields stay but the kept text is replaced by what was given. No error tells the
        // caller, and from here on XMLOriginal no longer matches the document.
        EXPECT_EQ(cfe.XMLOriginal(), texto);
    }
}

}  // namespace
}  // namespace vantre
