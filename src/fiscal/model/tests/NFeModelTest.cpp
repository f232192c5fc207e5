// The NF-e document model: the defaults a fresh document and fresh items start with, the owning
// lists (range checks, replacement), the deep copy, the fuel-code description and the signature
// block.

#include <gtest/gtest.h>

#include <memory>

#include "fiscal/model/pcnNFe.h"

namespace vantre {
namespace {

// The document is const, so the test reads exactly what the constructors leave. The reader tests
// lean on these values: a group that is absent from the XML leaves its fields as they start here.
TEST(NFeModel, FreshDocumentStartsWithTheLayoutDefaults) {
    const TNFe nfe;
    EXPECT_EQ(nfe.infNFe.Versao, 0);
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    // The issuer's and the recipient's addresses start with country 1058 and BRASIL, but the
    // pickup place starts with 0. The country default belongs to the two party addresses, not to
    // the places.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe.Ide.tpAmb, taProducao);
    EXPECT_EQ(nfe.Ide.tpEmis, teNormal);
    EXPECT_EQ(nfe.Ide.modelo, 0);
    EXPECT_EQ(nfe.Ide.indPag, ipVista);
    EXPECT_EQ(nfe.Transp.modFrete, mfContaEmitente);
    EXPECT_EQ(nfe.pag.vTroco, 0);
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMicroempresaMunicipal);
    // The braces form one initializer list, so every Count() in it must have the type int. A new
    // owning list joins the check by adding its Count() here.
    for (int n : {nfe.Ide.NFref.Count(), nfe.autXML.Count(), nfe.Det.Count(), nfe.pag.Count(), nfe.Cobr.Dup.Count(),
                  nfe.Transp.Vol.Count(), nfe.Transp.Reboque.Count(), nfe.InfAdic.obsCont.Count(),
                  nfe.InfAdic.procRef.Count(), nfe.cana.fordia.Count()})
        EXPECT_EQ(n, 0);
}

TEST(NFeModel, NewItemsCarryTheirOwnDefaultsAndSubObjects) {
    TNFe nfe;
    // New() appends an item and returns a reference to the one the list holds, so the checks look
    // at the object inside the document, with its nested product and tax objects already built.
    TDetCollectionItem& det = nfe.Det.New();
    EXPECT_EQ(det.Prod.indEscala, ieNenhum);
    EXPECT_EQ(det.Prod.IndTot, itSomaTotalNFe);
    EXPECT_TRUE(det.Prod.veicProd.chassi.empty());
    EXPECT_EQ(det.Prod.comb.cProdANP, 0);
    EXPECT_EQ(det.Prod.DI.Count() + det.Prod.med.Count() + det.Prod.rastro.Count() + det.Prod.CredPresumido.Count(), 0);
    const TICMS& icms = det.Imposto.ICMS;
    EXPECT_EQ(icms.orig, oeNacional);
    // CST starts on a real code while CSOSN starts on its empty value. A cst00 alone therefore
    // does not tell whether 00 was read or the item is simply fresh, whereas csosnVazio does show
    // that no CSOSN was set.
    EXPECT_EQ(icms.CST, cst00);
    EXPECT_EQ(icms.CSOSN, csosnVazio);
    EXPECT_EQ(icms.modBC, dbiMargemValorAgregado);
    EXPECT_EQ(icms.indDeduzDeson, tieNenhum);
    EXPECT_EQ(icms.vICMS, 0);
    EXPECT_EQ(det.Imposto.PIS.CST, pis01);
    EXPECT_EQ(det.Imposto.COFINS.CST, cof01);
    EXPECT_EQ(det.Imposto.IPI.CST, ipi00);

    const TpagCollectionItem& pag = nfe.pag.Add();
    EXPECT_EQ(pag.indPag, ipNenhum);
    EXPECT_EQ(pag.tPag, fpDinheiro);
    // The cast compares the stored number and so fixes the unset brand at 255. The reader test
    // expects bcNenhuma for a payment without a card group.
    EXPECT_EQ(int(pag.tBand), 255);
    EXPECT_EQ(pag.tpIntegra, tiNaoInformado);

    const TNFrefCollectionItem& ref = nfe.Ide.NFref.New();
    EXPECT_EQ(ref.RefNF.nNF, 0);
    EXPECT_TRUE(ref.RefNFP.CNPJCPF.empty());
    EXPECT_EQ(ref.RefECF.modelo, ECFModRefVazio);
}

TEST(NFeModel, ListsCheckTheirIndexAndOwnReplacedItems) {
    TNFe nfe;
    nfe.Ide.NFref.New().refNFe = "1";
    nfe.Ide.NFref.New().refNFe = "2";
    // With two items the valid indexes are 0 and 1, so 2 and -1 are the nearest bad ones on each
    // side. SetItems keeps the same range, which means it replaces an existing slot and cannot
    // append at Count().
    EXPECT_THROW(nfe.Ide.NFref.Items(2), EArgumentOutOfRangeException);
    EXPECT_THROW(nfe.Ide.NFref.Items(-1), EArgumentOutOfRangeException);
    EXPECT_THROW(nfe.Ide.NFref.SetItems(2, std::make_unique<TNFrefCollectionItem>()), EArgumentOutOfRangeException);

    auto novo = std::make_unique<TNFrefCollectionItem>();
    novo->refCTe = "C";
    // The list takes ownership through the move. An empty refNFe at index 0 shows that the old
    // item was replaced as a whole and not merged field by field, and the "2" at index 1 shows
    // that the neighbour stayed in place.
    nfe.Ide.NFref.SetItems(0, std::move(novo));
    EXPECT_EQ(nfe.Ide.NFref[0].refCTe, "C");
    EXPECT_TRUE(nfe.Ide.NFref[0].refNFe.empty());
    EXPECT_EQ(nfe.Ide.NFref[1].refNFe, "2");

    // Items keep their addresses while the list grows.
    TDetCollectionItem* primeiro = &nfe.Det.New();
    // The list ends with 101 items, enough to make its storage grow. Code that keeps the reference
    // New() returned while adding further items depends on the first address staying valid.
    for (int i = 0; i < 100; ++i) nfe.Det.New();
    EXPECT_EQ(primeiro, &nfe.Det[0]);
    nfe.Det.Clear();
    EXPECT_EQ(nfe.Det.Count(), 0);
}

// Fills values on several nesting levels, many of them built from i so that item 2 cannot pass for
// item 1. Each call builds a new equal document, and the unique_ptr lets the caller choose when
// the source dies.
std::unique_ptr<TNFe> DocumentoCheio() {
    auto nfe = std::make_unique<TNFe>();
    nfe->infNFe.Versao = 4.00;
    nfe->Ide.natOp = "VENDA";
    nfe->Ide.NFref.New().RefNF.nNF = 77;
    nfe->Emit.EnderEmit.xLgr = "RUA A";
    for (int i = 1; i <= 2; ++i) {
        TDetCollectionItem& det = nfe->Det.New();
        det.Prod.nItem = i;
        det.Prod.xProd = "ITEM " + std::to_string(i);
        TDICollectionItem& di = det.Prod.DI.New();
        di.nDi = "DI" + std::to_string(i);
        // Item 1 gets additions 10 and 11, item 2 gets 20 and 21. The 21 expected after the copy
        // can thus come only from the second addition of the second item.
        di.adi.New().nAdicao = 10 * i;
        di.adi.New().nAdicao = 10 * i + 1;
        det.Imposto.ICMS.cBenefRBC = "SP123456";
        // 1.25 and 2.5 are exact in binary, as is the 3.5 below, so the copies can be compared
        // with EXPECT_EQ and need no tolerance.
        det.Imposto.ICMS.vICMSMonoRet = 1.25 * i;
        det.Imposto.ICMS.qBCMonoReten = 3.5;
        det.Prod.comb.origComb.New().pOrig = 40;
        det.obsFisco.xTexto = "OBS " + std::to_string(i);
    }
    nfe->pag.New().vPag = 10;
    nfe->pag.New().vPag = 20;
    // The change amount is a field of the payment list object itself, beside its items. A copy
    // that walked only the items would lose it.
    nfe->pag.vTroco = 5.50;
    TVolCollectionItem& vol = nfe->Transp.Vol.New();
    vol.Lacres.New().nLacre = "L1";
    vol.Lacres.New().nLacre = "L2";
    nfe->Cobr.Dup.New().nDup = "001";
    nfe->InfAdic.procRef.New().nProc = "P1";
    nfe->signature.DigestValue = "DIGEST";
    nfe->procNFe.nProt = "135";
    nfe->infNFeSupl.qrCode = "QR";
    return nfe;
}

TEST(NFeModel, AssignCopiesDeepAndTheCopyOutlivesItsSource) {
    TNFe copia;
    {
        auto origem = DocumentoCheio();
        copia.Assign(*origem);
        copia.Assign(*origem);  // a second copy replaces, it does not append
    }  // the source is freed here

    // Appending would give 4 items here instead of 2. The counts are ASSERTs because the lines
    // after them index into the lists.
    ASSERT_EQ(copia.Det.Count(), 2);
    const TDetCollectionItem& det2 = copia.Det[1];
    EXPECT_EQ(det2.Prod.xProd, "ITEM 2");
    ASSERT_EQ(det2.Prod.DI.Count(), 1);
    ASSERT_EQ(det2.Prod.DI[0].adi.Count(), 2);
    EXPECT_EQ(det2.Prod.DI[0].adi[1].nAdicao, 21);
    EXPECT_EQ(det2.Imposto.ICMS.cBenefRBC, "SP123456");
    EXPECT_EQ(det2.Imposto.ICMS.vICMSMonoRet, 2.5);
    EXPECT_EQ(det2.Imposto.ICMS.qBCMonoReten, 3.5);
    EXPECT_EQ(det2.Prod.comb.origComb[0].pOrig, 40);
    EXPECT_EQ(det2.obsFisco.xTexto, "OBS 2");
    ASSERT_EQ(copia.pag.Count(), 2);
    EXPECT_EQ(copia.pag[1].vPag, 20);
    EXPECT_EQ(copia.pag.vTroco, 5.50);
    ASSERT_EQ(copia.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(copia.Transp.Vol[0].Lacres[1].nLacre, "L2");
    EXPECT_EQ(copia.Ide.NFref[0].RefNF.nNF, 77);
    EXPECT_EQ(copia.Cobr.Dup.Count(), 1);
    EXPECT_EQ(copia.InfAdic.procRef.Count(), 1);
    EXPECT_EQ(copia.signature.DigestValue, "DIGEST");
    EXPECT_EQ(copia.procNFe.nProt, "135");
    EXPECT_EQ(copia.infNFeSupl.qrCode, "QR");
    EXPECT_EQ(copia.infNFe.Versao, 4.00);

    // Changing the copy leaves a living source unchanged.
    auto origem = DocumentoCheio();
    TNFe outra;
    outra.Assign(*origem);
    // The copy is changed in three ways: a number three lists deep, an added payment and a seal's
    // text. The source must still show 10, two payments and "L1", which fails if any of these
    // levels shares its objects.
    outra.Det[0].Prod.DI[0].adi[0].nAdicao = 999;
    outra.pag.New();
    outra.Transp.Vol[0].Lacres[0].nLacre = "X";
    EXPECT_EQ(origem->Det[0].Prod.DI[0].adi[0].nAdicao, 10);
    EXPECT_EQ(origem->pag.Count(), 2);
    EXPECT_EQ(origem->Transp.Vol[0].Lacres[0].nLacre, "L1");

    // A list copied onto itself keeps its items.
    outra.Det.Assign(outra.Det);
    // Source and target are one object here, so an Assign that emptied the target before reading
    // the source would leave 0 items.
    EXPECT_EQ(outra.Det.Count(), 2);
}

TEST(NFeModel, FuelCodeDescription) {
    // A one-digit code is matched as two digits, so "2" gives the text of "02". A code without a
    // description comes back as given: "19", "XX", the empty text, and "0", which is not padded to
    // "00".
    const struct {
        const char* codigo;
        const char* descricao;
    } casos[] = {{"02", "02 - GASOLINA"}, {"2", "02 - GASOLINA"},   {"18", "18 - GASOLINA/ELETRICO"},
                 {"1", "01 - ALCOOL"},    {"19", "19"},             {"XX", "XX"},
                 {"", ""},                {"0", "0"}};
    for (const auto& c : casos) {
        TveicProd v;
        v.tpComb = c.codigo;
        EXPECT_EQ(v.CombDescricao(), c.descricao) << c.codigo;
    }
}

TEST(NFeSignature, EmptyBlockIsTheFullTemplate) {
    TSignature s;
    s.URI = "#NFe123";
    // The result is true although digest, signature value and certificate are empty; these are
    // written as empty elements without an alert. The comparison takes the whole text, so element
    // order and the absence of white space are fixed too.
    EXPECT_TRUE(s.GerarXML());
    EXPECT_EQ(s.Gerador.ArquivoFormatoXML,
              "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
              "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
              "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
              "<Reference URI=\"#NFe123\"><Transforms>"
              "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
              "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
              "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue></DigestValue>"
              "</Reference></SignedInfo><SignatureValue></SignatureValue><KeyInfo><X509Data>"
              "<X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>");
}

TEST(NFeSignature, LongCertificateIsWrittenWholeWithAnAlertAndAssignCopiesTexts) {
    TSignature s;
    s.DigestValue = "ab+/=";
    s.X509Certificate = std::string(1600, 'M');
    // False here means that an alert was recorded, not that the text is missing: the 1600
    // characters are still written in full. The envelope class differs, since its failed runs
    // leave the output text as it was.
    EXPECT_FALSE(s.GerarXML());
    EXPECT_NE(s.Gerador.ArquivoFormatoXML.find("<X509Certificate>" + std::string(1600, 'M') + "</X509Certificate>"),
              std::string::npos);
    EXPECT_NE(s.Gerador.ArquivoFormatoXML.find("<DigestValue>ab+/=</DigestValue>"), std::string::npos);
    ASSERT_EQ(s.Gerador.ListaDeAlertas.size(), 1u);
    EXPECT_NE(s.Gerador.ListaDeAlertas[0].find("Tamanho maior que o máximo permitido"), std::string::npos);

    TSignature copia;
    copia.Assign(s);
    EXPECT_EQ(copia.X509Certificate, s.X509Certificate);
    EXPECT_EQ(copia.DigestValue, "ab+/=");
    // Only the values are copied. The copy has not run GerarXML(), so the alert in the source's
    // list must not appear in its own.
    EXPECT_TRUE(copia.Gerador.ListaDeAlertas.empty());
}

}  // namespace
}  // namespace vantre
