// The SAT component's batch files and the INI text of its CF-e; the CF-e readers' safe parse.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/Clock.h"
#include "base/Text.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Joins three cancellation documents into one batch by hand, reads it back, and checks both the
// in-memory list and the files written for it.
TEST(SATLote, LoteDeCancelamentosGravaUmArquivoPorDocumento) {
    test::TempFolder pasta;
    TDAZaSAT sat;
    std::string lote = "<LoteCFeCanc>\r\n";
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        TCFeCanc canc;
        test::MontarCFeCanc(canc, 0.08, true);
        std::string id = test::kChaveCancelamento;
        // The three documents differ in one character of the key, '1' to '3'. Without that they
        // would share an ID and the expected file names would coincide.
        id[37] = char('1' + i);
        canc.infCFe.ID = id;
        ids.push_back(id);
        std::string xml = canc.GerarXML(false);
        // An XML declaration may appear just once, at the start of a document, so each one is cut
        // off before the text goes inside the batch element.
        xml.erase(0, xml.find("?>") + 2);
        lote += xml + "\r\n  ";
    }
    lote += "</LoteCFeCanc>";
    pasta.Write("lote.xml", lote);
    ASSERT_TRUE(sat.LerLoteCFe(pasta.File("lote.xml"), true));
    ASSERT_EQ(sat.LoteCFeCanc.Count(), 3);
    // The cancellation batch must leave the list of sale documents empty.
    EXPECT_EQ(sat.LoteCFe.Count(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sat.LoteCFeCanc[i].infCFe.ID, ids[size_t(i)]);
        EXPECT_TRUE(pasta.Exists("Cancelamentos/ADC" + ids[size_t(i)] + ".xml")) << ids[size_t(i)];
    }

    // A batch without its end tag holds no document; no batch at all is false.
    pasta.Write("aberto.xml", "<LoteCFe><CFe><infCFe/></CFe>");
    EXPECT_TRUE(sat.LerLoteCFe(pasta.File("aberto.xml"), false));
    EXPECT_EQ(sat.LoteCFe.Count(), 0);
    pasta.Write("nada.xml", "<CFe/>");
    EXPECT_FALSE(sat.LerLoteCFe(pasta.File("nada.xml"), false));
}

// Round trip of a two-item document: XML, then INI text, then a second object whose XML must equal
// the first.
TEST(SATLote, TextoIniDoCFeEDeVolta) {
    test::TempFolder pasta;
    TDAZaSAT sat;
    test::MontarCFeAplicacao(sat.CFe);
    pcnCFe::TDetCollectionItem& det = sat.CFe.Det.New();
    det.nItem = 2;
    det.Prod.cProd = "202";
    det.Prod.xProd = "REFRIGERANTE LATA";
    det.Prod.NCM = "22021000";
    det.Prod.CFOP = "5.405";
    det.Prod.uCom = "UN";
    det.Prod.qCom = 2;
    det.Prod.vUnCom = 5.5;
    det.Prod.vDesc = 1;
    det.Prod.indRegra = irTruncamento;
    pcnCFe::TobsFiscoDetCollectionItem& obs = det.Prod.obsFiscoDet.New();
    obs.xCampoDet = "Cod.Prod";
    obs.xTextoDet = "7891234";
    det.Imposto.ICMS.CSOSN = csosn500;
    det.Imposto.PIS.CST = pis49;
    det.Imposto.COFINS.CST = cof49;
    sat.CFe.Pagto[0].vMP = 21;
    sat.CFe.InfAdic.infCpl = "Mesa 4";
    sat.CFe.infCFe.versao = 0.08;  // the INI form reads its versao as the data's version

    // Taken before GerarCFeIni runs, so the later comparison can reveal a change made by
    // rendering.
    const std::string antes = sat.CFe.GerarXML(true);
    const std::string ini = sat.GerarCFeIni();
    EXPECT_EQ(ini, test::DadosTeste("cfe-duas-linhas.ini", &ini));
    EXPECT_EQ(sat.CFe.GerarXML(true), antes);  // rendering it changes nothing

    TCFe lido;
    ASSERT_TRUE(lido.LoadFromIni(ini));
    // Comparing the XML covers each field that reaches it, on both items, without listing them
    // here.
    EXPECT_EQ(lido.GerarXML(true), antes);
}

// The first text declares an entity in a DOCTYPE; the second passes the size limit through its
// padding alone, kTamanhoMaximoXml spaces plus the tags.
TEST(SATLote, LeitoresNaoLeemTextoInseguroOuGrande) {
    const std::string id = std::string("CFe") + test::kChaveVenda;
    const std::vector<std::string> textos = {
        "<!DOCTYPE CFe [<!ENTITY x \"1\">]><CFe><infCFe Id=\"" + id + "\"><ide><nCFe>&x;</nCFe></ide></infCFe></CFe>",
        "<CFe><infCFe Id=\"" + id + "\"><ide><nCFe>1</nCFe></ide>" + std::string(kTamanhoMaximoXml, ' ') + "</infCFe></CFe>",
    };
    for (const std::string& t : textos) {
        TCFe cfe;
        TCFeCanc canc;
        EXPECT_NO_THROW(cfe.SetXMLString(t));
        EXPECT_NO_THROW(canc.SetXMLString(StringReplaceAll(t, "<CFe>", "<CFeCanc>")));
        // In the second text the Id comes before the padding, so an empty ID shows that no leading
        // part was kept either.
        EXPECT_EQ(cfe.infCFe.ID, "");
        EXPECT_EQ(cfe.ide.nCFe, 0);
        EXPECT_EQ(canc.infCFe.ID, "");
    }
    TRede rede;
    rede.SetXMLString("<!DOCTYPE config [<!ENTITY s \"segredo\">]><config><SSID>&s;</SSID></config>");
    // The entity's text must not reach the field.
    EXPECT_EQ(rede.SSID, "");
}

}  // namespace
}  // namespace vantre
