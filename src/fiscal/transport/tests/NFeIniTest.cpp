// The NF-e as INI text and as the TXT mirror through the document list: the three example
// documents as golden INI files read back into new entries whose XML is the original's, a table
// of the reader's edge cases, the refused inputs, and the TXT files of an entry and of the list.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/Exception.h"
#include "base/Text.h"
#include "fiscal/model/IniValores.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NFeIni.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Drives the INI and TXT forms of an invoice by three routes: golden files that are written, read
// back and compared as XML, a table of small INI texts handed straight to LerIniNFe, and the
// document list's own loading and saving. The NFeIni fixture gives each list test a fresh
// component and folder, while the table rows go through Ler, which fills a plain TNFe without a
// component. Where an entry is turned into INI text, GerarXML runs first, because an entry without
// an access key is refused.
std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Reads from the source tree under VANTRE_SOURCE_DIR, which has to be set in the environment. A
// name that does not exist gives an empty text, so a missing golden file shows up as a difference
// from "".
std::string Golden(const std::string& nome) {
    return LerArquivo(std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/transport/tests/data/" + nome);
}

// Keeps a text that differs from its golden file in $TMPDIR, so the difference can be read.
void GuardarDiferente(const std::string& nome, const std::string& texto) {
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    // Binary mode keeps the CRLF line ends as they were generated; without TMPDIR the file goes to
    // /tmp.
    std::ofstream(std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/" + nome, std::ios::binary)
        << texto;
}

// GoogleTest builds a new fixture object for each test, so the list starts empty and the first
// entry added has index 0.
class NFeIni : public ::testing::Test {
protected:
    void SetUp() override {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Geral().SetModeloDF(moNFe);
        c.WebServices().SetUF("SP");
        c.WebServices().Ambiente = taHomologacao;
        // Manual detection makes the -03:00 below the offset in use, so generated dates do not
        // vary with the time zone of the machine running the tests.
        c.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        c.Arquivos().SetPathSalvar(pasta.File("Docs"));
    }

    // The reference points into the list. The golden test keeps using it after LoadFromIni has
    // added a second entry, so entries must keep their address while the list grows.
    NotaFiscal& Nova(void (*montar)(TNFe&)) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        montar(n.NFe());
        return n;
    }

    // Declared before the component, so it is destroyed after it: the folder outlives whatever the
    // component still does with its files.
    test::TempFolder pasta;
    TDAZaNFe nfe;
};

// ---- Golden INI files and the way back ------------------------------------------------------------

struct CasoGolden {
    const char* arquivo;
    void (*montar)(TNFe&);
};

// WithParamInterface instead of TestWithParam, because NFeIni already derives from ::testing::Test
// and a second such base would make the class ambiguous.
class NFeIniGolden : public NFeIni, public testing::WithParamInterface<CasoGolden> {};

TEST_P(NFeIniGolden, WritesTheGoldenIniThatReadsBackToTheSameXml) {
    NotaFiscal& original = Nova(GetParam().montar);
    // The XML writer writes the IPI framing code 999 for an empty one, the INI form writes the
    // IPI group only with a framing code: with 999 in the model both forms say the same.
    for (TDetCollectionItem& d : original.NFe().Det)
        if (d.Imposto.IPI.cEnq.empty()) d.Imposto.IPI.cEnq = "999";
    // Has to come before GerarNFeIni, as it gives the entry its access key. The text is also the
    // reference that the entry read back must reproduce.
    const std::string xml = original.GerarXML();

    const std::string ini = original.GerarNFeIni();
    EXPECT_EQ(ini, Golden(GetParam().arquivo));
    if (ini != Golden(GetParam().arquivo)) GuardarDiferente(GetParam().arquivo, ini);
    // These checks state the layout independently of the golden files, so a golden file
    // regenerated from wrong output still fails: CRLF line ends, no blank line between sections
    // and a CRLF at the end.
    EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos);
    EXPECT_EQ(ini.substr(ini.size() - 2), "\r\n");
    EXPECT_NE(ini.find("\r\ntpemis="), std::string::npos);
    EXPECT_NE(ini.find("[infNFe]\r\nID=NFe"), std::string::npos);
    EXPECT_NE(ini.find("\r\nVersao=4\r\n"), std::string::npos);
    // rfind finds the CRLF in front of the last section header, +2 steps over it, and nine
    // characters are the length of "[procNFe]": that section must close the text.
    EXPECT_EQ(ini.substr(ini.rfind("\r\n[") + 2, 9), "[procNFe]");

    // The read appends, so index 0 is still the original and index 1 is the copy. The assertion
    // stops the test here because the next line indexes that second entry.
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromIni(ini));
    NotaFiscal& lida = nfe.NotasFiscais()[1];
    // What the INI form does not carry, taken over from the original: the NFC-e supplement (made
    // at signing), and the places' name, CEP, country, phone, e-mail and state registration.
    TNFe& l = lida.NFe();
    const TNFe& o = original.NFe();
    l.infNFeSupl.Assign(o.infNFeSupl);
    // The pairs hold pointers, source first and target second, so the assignments land in the
    // entry that was read and not in a copy of its places.
    for (auto [de, para] : {std::pair<const TLocal*, TLocal*>{&o.Retirada, &l.Retirada}, {&o.Entrega, &l.Entrega}}) {
        para->xNome = de->xNome;
        para->CEP = de->CEP;
        para->cPais = de->cPais;
        para->xPais = de->xPais;
        para->fone = de->fone;
        para->Email = de->Email;
        para->IE = de->IE;
    }
    EXPECT_EQ(lida.GerarXML(), xml);
    EXPECT_EQ(l.Ide.cUF, 35);  // from the issuer's state
}

INSTANTIATE_TEST_SUITE_P(Documentos, NFeIniGolden,
                         testing::Values(CasoGolden{"nfce-simples-nacional.ini", &test::MontarNFCeSimples},
                                         CasoGolden{"nfe-regime-normal.ini", &test::MontarNFeNormal},
                                         CasoGolden{"nfce-homologacao.ini", &test::MontarNFCeHomologacao}));

// Sets by hand the fields that the INI form drops, because their absence after the read proves
// something only if they were filled before it.
TEST_F(NFeIni, PlacesAndEcfReferenceComeBackWithoutWhatTheWriterLeavesOut) {
    NotaFiscal& n = Nova(&test::MontarNFeNormal);
    TNFe& d = n.NFe();
    d.Entrega.CNPJCPF = "11444777000161";
    d.Entrega.xNome = "MERCADO BOM PRECO - CD";
    d.Entrega.xLgr = "RUA DO DEPOSITO";
    d.Entrega.nro = "10";
    d.Entrega.xBairro = "DISTRITO";
    d.Entrega.cMun = 3509502;
    d.Entrega.xMun = "CAMPINAS";
    d.Entrega.UF = "SP";
    d.Entrega.CEP = 13000000;
    d.Entrega.cPais = 1058;
    d.Entrega.IE = "244040910115";
    auto& ecf = d.Ide.NFref.New();
    ecf.RefECF.modelo = ECFModRef2D;
    ecf.RefECF.nECF = "001";
    ecf.RefECF.nCOO = "000123";
    n.GerarXML();
    ASSERT_TRUE(nfe.NotasFiscais().LoadFromIni(n.GerarNFeIni()));
    const TNFe& l = nfe.NotasFiscais()[1].NFe();
    EXPECT_EQ(l.Entrega.xLgr, "RUA DO DEPOSITO");
    EXPECT_EQ(l.Entrega.xNome, "");
    EXPECT_EQ(l.Entrega.CEP, 0);
    EXPECT_EQ(l.Entrega.IE, "");
    // The country is not carried by the INI form, so both values come from the reader: code 1058
    // and the name "BRASIL".
    EXPECT_EQ(l.Entrega.cPais, 1058);
    EXPECT_EQ(l.Entrega.xPais, "BRASIL");
    ASSERT_EQ(l.Ide.NFref.Count(), 1);
    EXPECT_EQ(l.Ide.NFref[0].RefECF.nCOO, "000123");
    bool ok = false;
    // The expected value is whatever the conversion gives for an empty text, which is what a
    // missing "modelo" amounts to. The flag is only there because the function needs one.
    EXPECT_EQ(l.Ide.NFref[0].RefECF.modelo, StrToECFModRef(ok, ""));  // "modelo" is not read back
}

// ---- The reader's edge cases ----------------------------------------------------------------------

// A small document: an identification, an issuer and one item.
constexpr const char* kBase =
    "[Identificacao]\nnatOp=VENDA\nnNF=10\ndhEmi=15/12/2026 10:00:00\n"
    "[Emitente]\nCNPJ=11222333000181\nxNome=EMPRESA\nUF=SP\ncMun=3550308\n"
    "[Produto001]\ncProd=1\nxProd=ITEM\nqCom=2\nvUnCom=3\nvProd=6\nuCom=UN\n";

// The issuer's address number is set before the read, so a row can tell a field the reader leaves
// alone from one it overwrites with an empty text. The context is a default one: what a row finds
// for absent keys comes from it or from the reader, not from a component's settings.
TNFe Ler(const std::string& texto) {
    TNFe n;
    n.Emit.EnderEmit.nro = "SEM NUMERO";
    LerIniNFe(CarregarIni(texto, true), n, TContextoIniNFe{});
    return n;
}

struct CasoLeitura {
    // Becomes part of the GoogleTest name, so it must be unique in the table and made of letters,
    // digits or underscores.
    const char* nome;
    std::string texto;
    std::function<void(const TNFe&)> conferir;
};

class NFeIniLeitura : public testing::TestWithParam<CasoLeitura> {};

// The document is a temporary that lives until conferir returns. An ASSERT that fails inside a
// check leaves just that lambda, which is enough because nothing follows it.
TEST_P(NFeIniLeitura, ReadsTheEdgeCase) { GetParam().conferir(Ler(GetParam().texto)); }

// Rows that start from kBase append their sections after its Produto001, so tax sections numbered
// 001 belong to that one item.
const CasoLeitura kCasos[] = {
    {"IdeNoLugarDeIdentificacao", "[ide]\nnNF=77\nnatOp=X\n[Emitente]\nUF=SP\n",
     [](const TNFe& n) {
         EXPECT_EQ(n.Ide.nNF, 77);
         EXPECT_EQ(n.Ide.modelo, 65);  // defaults for the rest
         EXPECT_EQ(n.Ide.serie, 1);
         EXPECT_EQ(n.Ide.verProc, "DAZaNFe");
         EXPECT_EQ(n.Ide.tpAmb, taHomologacao);
         EXPECT_EQ(n.Ide.cUF, 35);
     }},
    {"NroAntesDeNumeroENadaMantem", std::string(kBase) + "[Destinatario]\nNumero=9\nnro=12\n",
     [](const TNFe& n) {
         // Numero stands first in the text, yet nro wins: the order in which the reader tries the
         // keys decides, not their order in the file.
         EXPECT_EQ(n.Dest.EnderDest.nro, "12");
         // kBase has no number key for the issuer, so the text set in Ler has to survive.
         EXPECT_EQ(n.Emit.EnderEmit.nro, "SEM NUMERO");
     }},
    {"AliasesDoEmitente", "[Emitente]\nRazao=ACME LTDA\nFantasia=ACME\nCidadeCod=3509502\n",
     [](const TNFe& n) {
         EXPECT_EQ(n.Emit.xNome, "ACME LTDA");
         EXPECT_EQ(n.Emit.xFant, "ACME");
         EXPECT_EQ(n.Ide.cMunFG, 3509502);  // the place of the taxable event from the issuer
     }},
    {"NumerosComQualquerSeparador",
     std::string(kBase) + "[Total]\nvNF=2.500,75\nvProd=2,500.75\nvBC=0x10\nvICMS=abc\n",
     [](const TNFe& n) {
         // In each of the two texts the separator that comes last is the decimal one and the other
         // groups thousands, so both give 2500.75.
         EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vNF, 2500.75);
         EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vProd, 2500.75);
         // Hexadecimal does not count in decimal fields: 0x10 gives 0 and not 16, the same as the
         // unreadable "abc". Integer fields differ, as the next row shows.
         EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vBC, 0);
         EXPECT_DOUBLE_EQ(n.Total.ICMSTot.vICMS, 0);
     }},
    {"InteirosHexadecimaisEAliasSeguinte", "[Identificacao]\nnNF=0x1F\ncNF=abc\nCodigo=5\nSerie=x\n",
     [](const TNFe& n) {
         // 0x1F is 1 * 16 + 15 = 31.
         EXPECT_EQ(n.Ide.nNF, 31);
         EXPECT_EQ(n.Ide.cNF, 5);    // an integer that does not read falls through to the next key
         EXPECT_EQ(n.Ide.serie, 1);  // and then to the default
     }},
    {"VersaoComVirgula", "[infNFe]\nVersao=4,00\n", [](const TNFe& n) { EXPECT_DOUBLE_EQ(n.infNFe.Versao, 4.0); }},
    {"VersaoIlegivelEZero", "[infNFe]\nVersao=x\n", [](const TNFe& n) { EXPECT_DOUBLE_EQ(n.infNFe.Versao, 0); }},
    {"VersaoAusenteDasConfiguracoes", "[Emitente]\nUF=SP\n",
     [](const TNFe& n) { EXPECT_DOUBLE_EQ(n.infNFe.Versao, 4.0); }},
    {"DhEmiZeroEFusos",
     "[Identificacao]\ndhEmi=0\ndhSaiEnt=15/12/2026 10:00:00-03:00\ndhCont=15-12-2026 11:00:00Z\n",
     [](const TNFe& n) {
         // A single 0 is accepted as the zero date and does not raise a conversion error.
         EXPECT_EQ(n.Ide.dEmi, TDateTime(0));
         // The offset is dropped and not applied: 10:00:00-03:00 stays 10:00 and 11:00:00Z stays
         // 11:00. The third date also shows hyphens accepted in place of slashes.
         EXPECT_EQ(n.Ide.dSaiEnt, EncodeDateTime(2026, 12, 15, 10, 0, 0));
         EXPECT_EQ(n.Ide.dhCont, EncodeDateTime(2026, 12, 15, 11, 0, 0));
     }},
    {"EscapesHexadecimais", "[Identificacao]\nnatOp=VENDA \\xC0 VISTA \\x41\n",
     [](const TNFe& n) { EXPECT_EQ(n.Ide.natOp, "VENDA \u00C0 VISTA A"); }},
    {"Det001ECamposTributaveis", "[det001]\nCodigo=9\nqCom=2\nvUnCom=1,5\nuCom=KG\nqTrib=\nnItem=7\n",
     [](const TNFe& n) {
         ASSERT_EQ(n.Det.Count(), 1);
         const TProd& p = n.Det[0].Prod;
         EXPECT_EQ(p.cProd, "9");
         // The nItem=7 in the text has no effect; the first item is number 1.
         EXPECT_EQ(p.nItem, 1);
         // qTrib is present but empty and the other two taxable fields are absent, so all three
         // are taken from the commercial ones: quantity 2, unit price 1.5 and unit KG.
         EXPECT_DOUBLE_EQ(p.qTrib, 2);
         EXPECT_DOUBLE_EQ(p.vUnTrib, 1.5);
         EXPECT_EQ(p.uTrib, "KG");
     }},
    {"ProdutoFimEncerraItens", "[Produto001]\ncProd=\n[Produto002]\ncProd=FIM\n[Produto003]\ncProd=3\n",
     [](const TNFe& n) {
         ASSERT_EQ(n.Det.Count(), 1);  // an empty code is an item; "FIM" ends them
         EXPECT_EQ(n.Det[0].Prod.cProd, "");
     }},
    {"PISCST04EPISComQuantidade",
     std::string(kBase) + "[PIS001]\nCST=04\nvPIS=9\n[COFINS001]\nCST=01\nqBCProd=3\nvBC=10\n",
     [](const TNFe& n) {
         EXPECT_EQ(n.Det[0].Imposto.PIS.CST, pis04);
         // The amount is kept under CST 04 as well, and the COFINS section below keeps a quantity
         // and a value base side by side: the reader takes what is there without weighing it
         // against the code.
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.PIS.vPIS, 9);
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.COFINS.qBCProd, 3);
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.COFINS.vBC, 10);
     }},
    {"PISComCSTForaDaTabela", std::string(kBase) + "[PIS001]\nCST=88\nvPIS=9\n",
     [](const TNFe& n) { EXPECT_DOUBLE_EQ(n.Det[0].Imposto.PIS.vPIS, 0); }},
    {"BaseDoISSQN", std::string(kBase) + "[ISSQN001]\nValorBase=100\nvBC=50\ncMunFG=3550308\n",
     [](const TNFe& n) {
         // ValorBase is tried before vBC, so 100 wins over 50.
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.ISSQN.vBC, 100);
         // The municipality is converted strictly once there is a base: a base of 10 without
         // cMunFG ends the read, as the failure test shows. With a base of 0, as in the next row,
         // the group is passed over and even "abc" does no harm.
         EXPECT_EQ(n.Det[0].Imposto.ISSQN.cMunFG, 3550308);
     }},
    {"ISSQNComBaseZeroNaoLido", std::string(kBase) + "[ISSQN001]\nvBC=0\ncMunFG=abc\n",
     [](const TNFe& n) { EXPECT_DOUBLE_EQ(n.Det[0].Imposto.ISSQN.vBC, 0); }},
    {"ICMSPeloCSOSN", std::string(kBase) + "[ICMS001]\nCST=\nCSOSN=102\nvBC=7\n",
     [](const TNFe& n) {
         // An empty CST does not stop the group, since CSOSN=102 is enough to have it read. In the
         // next row neither key gives a code, and vBC stays 0.
         EXPECT_EQ(n.Det[0].Imposto.ICMS.CSOSN, csosn102);
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.ICMS.vBC, 7);
     }},
    {"ICMSSemCSTNemCSOSN", std::string(kBase) + "[ICMS001]\nCST=FIM\nvBC=7\n",
     [](const TNFe& n) { EXPECT_DOUBLE_EQ(n.Det[0].Imposto.ICMS.vBC, 0); }},
    {"PISSTSoComValorBaseVazio", std::string(kBase) + "[PISST001]\nValorBase=\npPis=2\n[COFINSST001]\npCOFINS=3\n",
     [](const TNFe& n) {
         // The two sections differ in the ValorBase key: PISST has it, though empty, and is read;
         // COFINSST lacks it, so its rate of 3 is not taken.
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.PISST.pPis, 2);
         EXPECT_DOUBLE_EQ(n.Det[0].Imposto.COFINSST.pCOFINS, 0);
     }},
    {"TrocoDaUltimaSecaoPositiva",
     std::string(kBase) + "[pag001]\ntPag=01\nvPag=10\nvTroco=5\n[pag002]\ntPag=03\nvPag=5\nvTroco=0\n",
     [](const TNFe& n) {
         EXPECT_EQ(n.pag.Count(), 2);
         // The model has one change amount for all payments. The first section sets 5, and the 0
         // of the second does not replace it.
         EXPECT_DOUBLE_EQ(n.pag.vTroco, 5);
     }},
    {"LacresAntesDeLacreEVolumeSoComPeso",
     std::string(kBase) +
         "[Volume001]\npesoB=3\n[Lacre001001]\nnLacre=A\n[lacres001001]\nnLacre=B\n[Volume002]\nqVol=\nesp=\n",
     [](const TNFe& n) {
         // Volume001 counts for its weight alone, while Volume002 has only empty values and adds
         // nothing.
         ASSERT_EQ(n.Transp.Vol.Count(), 1);
         EXPECT_DOUBLE_EQ(n.Transp.Vol[0].pesoB, 3);
         ASSERT_EQ(n.Transp.Vol[0].Lacres.Count(), 1);
         EXPECT_EQ(n.Transp.Vol[0].Lacres[0].nLacre, "B");  // lacres before Lacre
     }},
    {"ObsContAntesDeInfAdic", std::string(kBase) + "[InfAdic001]\nxCampo=A\nxTexto=1\n[obsCont001]\nCampo=B\nTexto=2\n",
     [](const TNFe& n) {
         ASSERT_EQ(n.InfAdic.obsCont.Count(), 1);
         // Only one of the two section families is used, obsCont before InfAdic, and the short
         // keys Campo and Texto are accepted for xCampo and xTexto.
         EXPECT_EQ(n.InfAdic.obsCont[0].xCampo, "B");
         EXPECT_EQ(n.InfAdic.obsCont[0].xTexto, "2");
     }},
    {"ExportacaoSoComSaidaECompraSoComPedido",
     std::string(kBase) + "[Exporta]\nUFembarq=\nUFSaidaPais=SP\nxLocExporta=SANTOS\n[compra]\nxPed=P1\n",
     [](const TNFe& n) {
         // The empty UFembarq does not discard the section; the exit state alone is enough to have
         // it read.
         EXPECT_EQ(n.exporta.UFSaidaPais, "SP");
         EXPECT_EQ(n.exporta.xLocExporta, "SANTOS");
         EXPECT_EQ(n.compra.xPed, "P1");
     }},
    {"ReferenciasComLacunaESat",
     "[NFRef001]\nTipo=sat\nrefNFeSig=CFE1\n[NFRef002]\nrefCTe=35261211222333000181570010000000011000000010\n"
     "[NFRef004]\nTipo=NFe\nrefNFe=X\n",
     [](const TNFe& n) {
         // NFRef003 is missing, which ends the list, so NFRef004 is never reached. NFRef002 has no
         // Tipo and is still recognised by its refCTe key.
         ASSERT_EQ(n.Ide.NFref.Count(), 2);
         EXPECT_EQ(n.Ide.NFref[0].refNFeSig, "CFE1");
         EXPECT_EQ(n.Ide.NFref[1].refCTe, "35261211222333000181570010000000011000000010");
     }},
    {"AutXMLSoOsDigitos", "[autXML01]\nCNPJCPF=11.444.777/0001-61\n[autXML02]\nCPF=\n",
     [](const TNFe& n) {
         // The second section exists but its CPF is empty, so it adds no entry; in the first the
         // punctuation is removed.
         ASSERT_EQ(n.autXML.Count(), 1);
         EXPECT_EQ(n.autXML[0].CNPJCPF, "11444777000161");
     }},
    {"PrimeiroDeDoisCabecalhosIguais", "[Identificacao]\nnNF=1\n[identificacao]\nnNF=2\nnatOp=X\n",
     [](const TNFe& n) {
         // Section names match regardless of case. The second header is ignored as a whole: its
         // natOp does not fill the gap left by the first.
         EXPECT_EQ(n.Ide.nNF, 1);
         EXPECT_EQ(n.Ide.natOp, "");
     }},
};

INSTANTIATE_TEST_SUITE_P(Casos, NFeIniLeitura, testing::ValuesIn(kCasos),
                         [](const testing::TestParamInfo<CasoLeitura>& i) { return std::string(i.param.nome); });

// The table shows many unreadable values falling back to a default; these end the read instead: a
// day that does not exist, an nAdicao that is not a number, an ISSQN with a base but no
// municipality, and a day given as a word.
TEST(NFeIniLeituraFalhas, BadDatesAndStrictIntegersEndTheRead) {
    for (const char* texto : {"[Identificacao]\ndhEmi=31/02/2024\n",
                              "[Produto001]\ncProd=1\n[DI001001]\nnDi=1\n[LADI001001001]\nnAdicao=X1\n",
                              "[Produto001]\ncProd=1\n[ISSQN001]\nvBC=10\n",
                              "[forDia001]\ndia=dez\n"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(Ler(texto), EConvertError);
    }
}

TEST(NFeIniLeituraFalhas, TextFileAndRefusedInputs) {
    test::TempFolder pasta;
    // A file by its byte-order mark (UTF-8 here), else as UTF-8 text.
    pasta.Write("nota.ini", "\xEF\xBB\xBF[Identificacao]\nnatOp=VENDA COM AÇÚCAR\n");
    // The byte-order mark has to be dropped, or it would stand in front of the bracket that opens
    // the first header.
    EXPECT_EQ(Ler(pasta.File("nota.ini")).Ide.natOp, "VENDA COM AÇÚCAR");
    // The literal is split after \xDA because a hexadecimal escape swallows all hex digits that
    // follow, and the C of "CAR" is one.
    pasta.Write("latin.ini", "[Identificacao]\nnatOp=A\xC7\xDA" "CAR\n");  // CP1252 bytes
    // These bytes are not valid UTF-8, so the file is read as CP1252, where C7 is Ç and DA is Ú.
    EXPECT_EQ(Ler(pasta.File("latin.ini")).Ide.natOp, "AÇÚCAR");

    // Returns the message so that each refusal can be compared word for word; "nada" stands for a
    // read that went through and matches none of the expected texts.
    auto mensagem = [](const std::string& entrada) {
        try {
            Ler(entrada);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("nada");
    };
    EXPECT_EQ(mensagem(""), "String INI informada não é válida.");
    EXPECT_EQ(mensagem("<NFe>x</NFe>"), "String INI informada não é válida.");
    // A long run of letters is refused as INI text, while the path below is refused as a missing
    // file; the two messages show which way the input was taken.
    EXPECT_EQ(mensagem(std::string(255, 'a')), "String INI informada não é válida.");
    EXPECT_EQ(mensagem(pasta.File("nao-existe.ini")), "Arquivo: " + pasta.File("nao-existe.ini") + " não encontrado.");
}

TEST_F(NFeIni, RefusedDocumentsWriteNothingAndAFailedReadLeavesNoEntry) {
    NotaFiscal& n = Nova(&test::MontarNFeNormal);
    // Changes the name in the message below to "NFCe": it follows the configured model, although
    // the document was built as an NF-e.
    nfe.Configuracoes().Geral().SetModeloDF(moNFCe);
    try {  // no access key yet
        n.GerarNFeIni();
        ADD_FAILURE();
    } catch (const EDAZaNFeException& e) {
        EXPECT_STREQ(e.what(), "NFCe Inconsistente para gerar INI. Chave Inválida.");
    }
    n.GerarXML();
    // Seal sections are named with three digits for the volume and three for the seal, as in
    // [Lacre001001], so a seal number above 999 does not fit.
    for (int i = 0; i < 1000; ++i) n.NFe().Transp.Vol[0].Lacres.New().nLacre = "L" + std::to_string(i);
    EXPECT_THROW(n.GerarNFeIni(), EDAZaNFeException);  // seal 1000 would overwrite section 100

    EXPECT_EQ(nfe.NotasFiscais().Count(), 1);
    // kBase reads well by itself, so it is the impossible due date that throws; the count below
    // shows that the part already read does not stay in the list.
    EXPECT_THROW(nfe.NotasFiscais().LoadFromIni(std::string(kBase) + "[Duplicata001]\nnDup=1\ndVenc=99/99/2026\n"),
                 EConvertError);
    EXPECT_EQ(nfe.NotasFiscais().Count(), 1);
    EXPECT_THROW(nfe.NotasFiscais().LoadFromIni("nenhum-arquivo.ini"), Exception);
    EXPECT_EQ(nfe.NotasFiscais().Count(), 1);

    TDAZaNFe vazio;
    EXPECT_EQ(vazio.NotasFiscais().GerarIni(), "");
    // With the seals gone the entry can be written again, and the INI of a list of one is exactly
    // that entry's own text.
    n.NFe().Transp.Vol[0].Lacres.Clear();
    EXPECT_EQ(nfe.NotasFiscais().GerarIni(), n.GerarNFeIni());
}

// ---- TXT files --------------------------------------------------------------------------------------

TEST_F(NFeIni, TxtOfAnEntryAndOneFileForTheList) {
    TDAZaNFe vazio;
    // An empty list is reported by the return value and not by an exception, and no file is
    // created.
    EXPECT_FALSE(vazio.NotasFiscais().GravarTXT(pasta.File("nada.txt")));
    EXPECT_FALSE(pasta.Exists("nada.txt"));

    NotaFiscal& a = Nova(&test::MontarNFeNormal);
    NotaFiscal& b = Nova(&test::MontarNFCeSimples);
    const std::string txtA = a.GerarTXT();
    ASSERT_EQ(txtA.rfind("A|4.00|NFe", 0), 0u);
    EXPECT_FALSE(a.XMLOriginal().empty());  // generated with the XML

    ASSERT_TRUE(a.GravarTXT("", pasta.File("saida")));
    // NomeArq keeps the XML name even though a TXT was saved: both are built from the key in the
    // given folder and differ only in the extension.
    EXPECT_EQ(a.NomeArq(), pasta.File("saida/") + a.NumID() + "-nfe.xml");
    EXPECT_EQ(pasta.Read("saida/" + a.NumID() + "-nfe.txt"), txtA);

    // Called without a name, so the list goes to NFe.TXT in the folder set by SetPathSalvar.
    ASSERT_TRUE(nfe.NotasFiscais().GravarTXT());
    const std::string lista = pasta.Read("Docs/NFe.TXT");
    // The header line carries the number of entries, here 2. A CRLF is put between the entries'
    // texts but none is added after the last.
    EXPECT_EQ(lista, "NOTA FISCAL|2\r\n" + txtA + "\r\n" + b.GerarTXT());
}

}  // namespace
}  // namespace vantre
