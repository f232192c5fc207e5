// The NF-e XML writer: three golden documents (byte-exact, then signed with a test certificate
// and validated against the official schema), the frame (protocol wrapper, QR-code CDATA rule,
// signature rule, access key), the version branches, the presence rules of the groups, the ICMS
// situations and a table of bad inputs with the alert lines they give.

#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/XmlSeguro.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "support/TestPki.h"

namespace vantre {
namespace {

// Binary mode keeps the file's bytes untranslated, since the golden comparison is byte for byte.
// Trailing line ends are dropped so that a golden file may end with a newline although the
// writer's text does not. A file that cannot be opened gives an empty string, which then shows up
// as a failed comparison.
std::string LerArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Needs VANTRE_SOURCE_DIR set in the environment to the root of the source tree.
std::string Golden(const std::string& nome) {
    return LerArquivo(std::string(std::getenv("VANTRE_SOURCE_DIR")) + "/src/fiscal/model/tests/data/" + nome);
}

std::string SchemaNFe() {
    return VANTRE_NFE_SCHEMAS + "/nfe_v4.00.xsd";
}

// Writes the document with the golden files' settings; the alert lines go to `alertas`.
std::string Escrever(TNFe& nfe, std::vector<std::string>* alertas = nullptr,
                     const std::function<void(TNFeW&)>& ajustar = {}) {
    // The writer is bound to the caller's document and may change it while writing (key, numeric
    // code, some defaults), which is why the document comes in by non-const reference and several
    // tests read it again afterwards.
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    // Runs after the common settings so that a test can override them. An empty function means no
    // changes, which the table tests rely on for cases without options.
    if (ajustar) ajustar(w);
    const bool ok = w.GerarXml();
    // Checked on each write: GerarXml returns true exactly when it has raised no alert.
    EXPECT_EQ(ok, w.Gerador.ListaDeAlertas.empty());
    // Assigns rather than appends, so one vector can serve several writes in a test and holds just
    // the alerts of the last one.
    if (alertas) *alertas = w.Gerador.ListaDeAlertas;
    // The text is returned even when there are alerts, because tests also check what is written
    // for bad input.
    return w.Gerador.ArquivoFormatoXML;
}

bool Contem(const std::string& xml, const std::string& trecho) { return xml.find(trecho) != std::string::npos; }

// ---- Golden files ---------------------------------------------------------------------------

struct CasoGolden {
    const char* arquivo;
    // Fills a blank document with the sample data for this case.
    void (*montar)(TNFe&);
    // When true, the test also gives the writer an IdCSRT and a CSRT before writing.
    bool csrt;
};

class NFeWriterGolden : public testing::TestWithParam<CasoGolden> {};

// The text is compared before signing, because the golden files hold the unsigned document. The
// same text is then signed, validated against the schema and verified, so a golden file that is
// wrong in structure fails here too.
TEST_P(NFeWriterGolden, WritesTheGoldenDocumentThatSignsAndValidates) {
    const CasoGolden& caso = GetParam();
    TNFe nfe;
    caso.montar(nfe);
    std::vector<std::string> alertas;
    const std::string xml = Escrever(nfe, &alertas, [&](TNFeW& w) {
        if (caso.csrt) {
            w.IdCSRT = 1;
            w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
        }
    });
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(alertas.empty()) << alertas.front();
    EXPECT_EQ(xml, Golden(caso.arquivo));

    // Static, so the test certificate is made once and shared by the parameter cases.
    static const test::TestPkcs12 empresa =
        test::TestPki::Instance().Empresa("RESTAURANTE E LANCHONETE SABOR LTDA:11222333000181", "1234");
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ssl.SetDadosPFX(empresa.Legacy);
    ssl.SetSenha(empresa.Senha);
    const std::string assinado = ssl.Assinar(xml, "NFe", "infNFe");
    std::string msg;
    // Validation runs on the signed text, since the schema expects the Signature element inside
    // NFe.
    EXPECT_TRUE(ssl.Validar(assinado, SchemaNFe(), msg)) << msg;
    EXPECT_TRUE(ssl.VerificarAssinatura(assinado, msg, "infNFe")) << msg;
    // The reference must name the Id that the writer put on infNFe, so the ID is read from the
    // model after the write.
    EXPECT_NE(assinado.find("<Reference URI=\"#" + nfe.infNFe.ID + "\">"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Documentos, NFeWriterGolden,
                         testing::Values(CasoGolden{"nfce-simples-nacional.xml", &test::MontarNFCeSimples, false},
                                         CasoGolden{"nfe-regime-normal.xml", &test::MontarNFeNormal, true},
                                         CasoGolden{"nfce-homologacao.xml", &test::MontarNFCeHomologacao, false}));

// ---- Frame ------------------------------------------------------------------------------------

TEST(NFeWriter, AuthorisedDocumentIsWrappedWithItsProtocol) {
    TNFe nfe;
    test::MontarNFCeSimples(nfe);
    // Written before any protocol data is set. It is reused below as the inner part of the wrapped
    // document, which proves that adding the envelope leaves the bytes of NFe unchanged.
    const std::string semProtocolo = Escrever(nfe);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(semProtocolo.rfind("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe", 0),
              0u);

    TProcNFe& p = nfe.procNFe;
    p.tpAmb = taProducao;
    p.verAplic = "SP_NFCE_PL_009_V400";
    p.chNFe = "35261211222333000181650010000010011123456785";
    p.dhRecbto = EncodeDateTime(2026, 12, 15, 12, 31, 2);
    p.nProt = "135260000123456";
    p.digVal = "aBc+/=";
    p.cStat = 100;
    // The ampersand is there to show that protocol text is escaped: it has to come out as &amp;.
    p.xMotivo = "Autorizado o uso da NF-e & arquivada";
    const std::string xml = Escrever(nfe);
    EXPECT_EQ(xml, "<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + semProtocolo +
                       "<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
                       "<chNFe>35261211222333000181650010000010011123456785</chNFe>"
                       "<dhRecbto>2026-12-15T12:31:02-03:00</dhRecbto><nProt>135260000123456</nProt>"
                       "<digVal>aBc+/=</digVal><cStat>100</cStat>"
                       "<xMotivo>Autorizado o uso da NF-e &amp; arquivada</xMotivo></infProt></protNFe></nfeProc>");

    // Both message fields were absent from the exact text above while unset. Once filled they
    // follow xMotivo inside infProt.
    p.cMsg = 200;
    p.xMsg = "Aviso";
    EXPECT_TRUE(Contem(Escrever(nfe), "</xMotivo><cMsg>200</cMsg><xMsg>Aviso</xMsg></infProt>"));
}

TEST(NFeWriter, QrCodeOfAnotherFormGoesIntoCData) {
    TNFe nfe;
    test::MontarNFCeSimples(nfe);
    // This address holds raw ampersands and the sequence that closes a CDATA section, the two
    // things that make its quoting delicate.
    const std::string v1 = "https://www.nfce.fazenda.sp.gov.br/qrcode?chNFe=" + std::string(44, '1') +
                           "&nVersao=100&tpAmb=1&dhEmi=" + std::string(50, 'A') + "&vNF=43.00&digVal=X]]>Y";
    nfe.infNFeSupl.qrCode = v1;
    const std::string xml = Escrever(nfe);
    // The closing sequence in the value is split over two sections: the first ends after "X]]" and
    // the second starts with ">Y", so a parser that joins them gets "X]]>Y" back. The ampersands
    // stay unescaped because CDATA content is literal.
    EXPECT_TRUE(Contem(xml, "<qrCode><![CDATA[https://www.nfce.fazenda.sp.gov.br/qrcode?chNFe=" +
                                std::string(44, '1') + "&nVersao=100&tpAmb=1&dhEmi=" + std::string(50, 'A') +
                                "&vNF=43.00&digVal=X]]]]><![CDATA[>Y]]></qrCode><urlChave>"));

    // Below 4.00 there is no consultation address.
    nfe.infNFe.Versao = 3.10;
    const std::string v310 = Escrever(nfe);
    EXPECT_TRUE(Contem(v310, "]]></qrCode></infNFeSupl></NFe>"));
    EXPECT_FALSE(Contem(v310, "urlChave"));

    // Without a QR code the whole group disappears at this version, not just the qrCode element.
    nfe.infNFeSupl.qrCode.clear();
    EXPECT_FALSE(Contem(Escrever(nfe), "infNFeSupl"));
}

// The digest the signing would compute over the infNFe this document is written with.
std::string DigestDoInfNFe(const std::string& xml) {
    // The space after the name matters: it keeps the search from matching infNFeSupl.
    const size_t a = xml.find("<infNFe ");
    const size_t b = xml.find("</infNFe>");
    // The length adds the 9 characters of the closing tag, so the slice covers the whole element.
    // The slice has no xmlns of its own, as that is declared on the NFe parent, so the namespace
    // is passed separately for the canonical form.
    return DigestCanonicoSHA1(xml.substr(a, b + 9 - a), "http://www.portalfiscal.inf.br/nfe");
}

TEST(NFeWriter, SignatureBlockFollowsTheOption) {
    struct Caso {
        // What the table shows: taSomenteSeAssinada writes the block only when all three values
        // are filled, taSomenteParaNaoAssinada only when none is, taSempre even with an incomplete
        // signature, and taNunca not even with a complete one.
        TpcnTagAssinatura opcao;
        int valores;  // how many of DigestValue, SignatureValue, X509Certificate are filled
        bool escrito;
    } casos[] = {
        {taSomenteSeAssinada, 0, false}, {taSomenteSeAssinada, 2, false}, {taSomenteSeAssinada, 3, true},
        {taSomenteParaNaoAssinada, 0, true}, {taSomenteParaNaoAssinada, 1, false}, {taSempre, 1, true},
        {taNunca, 3, false},
    };
    for (const Caso& c : casos) {
        TNFe nfe;
        test::MontarNFCeSimples(nfe);
        // A fixed numeric code keeps the key, and so the Id and cNF, the same in both writes
        // below. The digest taken from the first must match the bytes of the second.
        nfe.Ide.cNF = 12345678;
        // A digest of the bytes written: the signature belongs to this infNFe.
        if (c.valores >= 1) nfe.signature.DigestValue = DigestDoInfNFe(Escrever(nfe));
        // Plain text is enough for these two values: to write the block, the writer compares the
        // digest with the content and needs the others only to be filled.
        if (c.valores >= 2) nfe.signature.SignatureValue = "SIG";
        if (c.valores >= 3) nfe.signature.X509Certificate = "CERT";
        const std::string xml = Escrever(nfe, nullptr, [&](TNFeW& w) { w.Opcoes.GerarTagAssinatura = c.opcao; });
        EXPECT_EQ(Contem(xml, "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"), c.escrito)
            << int(c.opcao) << "/" << c.valores;
        if (c.escrito) {
            // The block has a fixed place, after infNFeSupl and as the last child of NFe, and its
            // reference names the infNFe Id even when no signature value is filled.
            EXPECT_TRUE(Contem(xml, "</infNFeSupl><Signature"));
            EXPECT_TRUE(Contem(xml, "<Reference URI=\"#" + nfe.infNFe.ID + "\">"));
            EXPECT_TRUE(xml.ends_with("</Signature></NFe>"));
        }
    }
}

// A signature over other bytes (a document read and changed) is not written: the document comes
// out bare, without the protocol's envelope, with an alert, ready to be signed again.
TEST(NFeWriter, SignatureOverOtherBytesIsLeftOut) {
    TNFe nfe;
    test::MontarNFCeSimples(nfe);
    // The digest is taken from an unsigned write of the same data, so the signature set below
    // matches until the document is changed.
    const std::string digest = DigestDoInfNFe(Escrever(nfe));
    nfe.signature.DigestValue = digest;
    nfe.signature.SignatureValue = "SIG";
    nfe.signature.X509Certificate = "CERT";
    nfe.procNFe.nProt = "135260000123456";
    // Control case: with a matching digest and a protocol number the envelope is written. The only
    // difference in the second write is the changed tax value.
    EXPECT_TRUE(Escrever(nfe).starts_with("<nfeProc "));

    nfe.Det[0].Imposto.vTotTrib = 5.93;  // one value changed
    std::vector<std::string> alertas;
    const std::string xml = Escrever(nfe, &alertas);
    EXPECT_TRUE(xml.starts_with("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe ")) << xml.substr(0, 80);
    EXPECT_TRUE(xml.ends_with("</infNFeSupl></NFe>"));
    // The protocol goes together with the signature, since it authorised the content that was
    // signed and not the changed one.
    EXPECT_FALSE(Contem(xml, "<Signature") || Contem(xml, "protNFe"));
    ASSERT_EQ(alertas.size(), 1u);
    // The path in the alert still names the nfeProc envelope, although the returned text has none.
    EXPECT_EQ(alertas[0],
              "TAG:<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"> ID:ZZ01/Signature(Assinatura "
              "Digital) - Conteúdo diferente do que foi assinado (DigestValue não "
              "confere): documento gerado sem a assinatura, para ser assinado de novo.");
    EXPECT_EQ(nfe.signature.DigestValue, digest);  // the model keeps what it read
}

TEST(NFeWriter, DrawsTheNumericCodeAndKeepsTheKeyConsistent) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    // Zero asks the writer to draw a code. The key, its check digit and the cNF element then have
    // to agree with the drawn value.
    nfe.Ide.cNF = 0;
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    w.GerarXml();
    // The Id is the key behind the letters "NFe", so keeping the digits leaves the 44-digit key.
    const std::string chave = SomenteDigitos(nfe.infNFe.ID);
    // An assertion and not an expectation, because the lines below index into the key.
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_TRUE(ValidarChave(chave));
    EXPECT_NE(nfe.Ide.cNF, 0);
    EXPECT_EQ(nfe.Ide.cNF, ExtrairCodigoChaveAcesso(chave));
    EXPECT_EQ(nfe.Ide.cDV, chave.back() - '0');
    // The code takes the 8 digits from index 35 of the key: 35 digits come before it (state 2,
    // year and month 4, CNPJ 14, model 2, series 3, number 9, emission type 1) and the check digit
    // is the last one.
    EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<cNF>" + chave.substr(35, 8) + "</cNF>"));
    EXPECT_EQ(w.ObterNomeArquivo(), chave + "-nfe.xml");
    EXPECT_EQ(w.ChaveNFe(), chave);

    // A second run on the same document gives the same text.
    const std::string primeira = w.Gerador.ArquivoFormatoXML;
    // The drawn code now sits in the model, so it is not drawn again. Equal text also shows that a
    // run starts its output afresh and does not append to the previous one.
    w.GerarXml();
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeira);
}

TEST(NFeWriter, DateTimesTakeTheStateOffsetWhenNoFixedOneIsSet) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    nfe.Ide.cUF = 13;  // AM
    // Built without ConfigurarEscritor, so that no fixed offset is set and the state decides.
    // State 13 gives -04:00, against the -03:00 seen in the protocol test.
    TNFeW w(nfe);
    w.GerarXml();
    EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhEmi>2026-12-15T12:30:45-04:00</dhEmi>"));
    EXPECT_TRUE(Contem(w.Gerador.ArquivoFormatoXML, "<dhSaiEnt>2026-12-15T14:00:00-04:00</dhSaiEnt>"));
}

// ---- Version branches and presence rules --------------------------------------------------------

TEST(NFeWriter, OlderLayoutsKeepTheirOwnStructure) {
    TNFe nfce;
    test::MontarNFCeSimples(nfce);
    nfce.infNFe.Versao = 3.10;
    const std::string v310 = Escrever(nfce);
    EXPECT_TRUE(Contem(v310, "<infNFe versao=\"3.10\""));
    EXPECT_TRUE(Contem(v310, "<indPag>0</indPag><mod>65</mod>"));  // indPag back in ide
    // Below 4.00 there is no detPag: each payment is written as its own pag group, directly after
    // transp, so the two payments of the sample give two groups.
    EXPECT_TRUE(Contem(v310, "</transp><pag><tPag>03</tPag><vPag>30.00</vPag><card>"));
    EXPECT_TRUE(Contem(v310, "</pag><pag><tPag>01</tPag><vPag>20.00</vPag></pag><infAdic>"));
    EXPECT_TRUE(Contem(v310, "<NCM>21069090</NCM><CEST>1703100</CEST><CFOP>"));  // without its 4.00 companions
    // Elements that belong to 4.00 only. None of them may leak into a 3.10 document, even though
    // the sample data comes from a 4.00 document.
    for (const char* ausente : {"vTroco", "detPag", "indIntermed", "infRespTec", "<vFCP>", "vIPIDevol"})
        EXPECT_FALSE(Contem(v310, ausente)) << ausente;
    EXPECT_TRUE(Contem(v310, "<vICMSDeson>0.00</vICMSDeson>"));

    TNFe nfe;
    test::MontarNFeNormal(nfe);
    nfe.infNFe.Versao = 3.10;
    // The payment group at 3.10 is seen above for the NFC-e only; the NF-e of the same version has
    // none.
    EXPECT_FALSE(Contem(Escrever(nfe), "<pag>"));
    EXPECT_TRUE(Contem(Escrever(nfe), "<pICMS>18.0000</pICMS>"));

    nfe.infNFe.Versao = 3.00;
    // Set to a value other than the expected one, so that the check after the write proves the
    // writer itself put it back.
    nfe.Dest.indIEDest = inNaoContribuinte;
    const std::string v300 = Escrever(nfe);
    EXPECT_FALSE(Contem(v300, "indIEDest"));
    // Writing at 3.00 changes the model, not just the text: the indicator is left out of the XML
    // and reset to inContribuinte.
    EXPECT_EQ(nfe.Dest.indIEDest, inContribuinte);
    EXPECT_TRUE(Contem(v300, "<pICMS>18.00</pICMS>"));  // percentages with two decimals below 3.10
    for (const char* presente : {"<dhEmi>", "<idDest>", "<indFinal>", "<indPres>"})
        EXPECT_TRUE(Contem(v300, presente)) << presente;

    // At 2.00 the dates lose their time and offset and use other element names, dEmi and dSaiEnt.
    // The date-time form is already in place at 3.00, as checked above.
    nfe.infNFe.Versao = 2.00;
    const std::string v200 = Escrever(nfe);
    EXPECT_TRUE(Contem(v200, "<dEmi>2026-12-15</dEmi><dSaiEnt>2026-12-15</dSaiEnt>"));
    EXPECT_FALSE(Contem(v200, "dhEmi"));
}

TEST(NFeWriter, LayoutVersionTheWriterDoesNotKnowGetsAnAlert) {
    // The versions are matched exactly and not by range: 4.01 is refused although it lies next to
    // the known 4.00.
    for (double versao : {0.0, 1.10, 4.01, 5.00}) {
        TNFe nfe;
        test::MontarNFCeSimples(nfe);
        nfe.infNFe.Versao = versao;
        std::vector<std::string> alertas;
        Escrever(nfe, &alertas);
        ASSERT_FALSE(alertas.empty()) << versao;
        // Only the first alert is compared, as an unknown version may lead to others after it.
        EXPECT_EQ(alertas.front(), "TAG: ID:A02/versao(Versão do leiaute) - Conteúdo inválido.") << versao;
    }
}

TEST(NFeWriter, RecipientGroupFollowsModelAndEnvironment) {
    TNFe nfce;
    test::MontarNFCeSimples(nfce);
    // Name and state alone do not bring the group into an NFC-e. The same data written as model 55
    // gives a dest group with a CNPJ of fourteen zeros.
    nfce.Dest.xNome = "CLIENTE";
    nfce.Dest.EnderDest.UF = "SP";
    EXPECT_FALSE(Contem(Escrever(nfce), "<dest>"));
    nfce.Ide.modelo = 55;
    const std::string nfe = Escrever(nfce);
    EXPECT_TRUE(Contem(nfe, "<dest><CNPJ>00000000000000</CNPJ><xNome>CLIENTE</xNome><enderDest>"));

    TNFe estrangeiro;
    test::MontarNFeNormal(estrangeiro);
    // Country 0 keeps the recipient's CNPJ but turns the address into a foreign one, with city
    // code 9999999, EXTERIOR and EX. With country 1600 the document number gives way to an empty
    // idEstrangeiro.
    estrangeiro.Dest.EnderDest.cPais = 0;
    estrangeiro.Dest.IE = "ISENTO";
    const std::string xml = Escrever(estrangeiro);
    EXPECT_TRUE(Contem(xml, "<dest><CNPJ>11444777000161</CNPJ>"));
    EXPECT_TRUE(Contem(xml, "<cMun>9999999</cMun><xMun>EXTERIOR</xMun><UF>EX</UF>"));
    EXPECT_TRUE(Contem(xml, "<IE>ISENTO</IE>"));
    estrangeiro.Dest.EnderDest.cPais = 1600;
    EXPECT_TRUE(Contem(Escrever(estrangeiro), "<dest><idEstrangeiro/><xNome>"));

    TNFe homologacao;
    test::MontarNFeNormal(homologacao);
    // In the test environment the recipient's name is replaced by the fixed notice, whatever name
    // the document holds.
    homologacao.Ide.tpAmb = taHomologacao;
    const std::string h = Escrever(homologacao);
    EXPECT_TRUE(Contem(h, "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xNome>"));
    EXPECT_TRUE(Contem(h, "<xProd>MOLHO DE TOMATE TRADICIONAL CX 24X340G</xProd>"));  // NF-e keeps the items
}

TEST(NFeWriter, PlacesAdjustTheirMunicipalityOnlyForPickUp) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    // The casts give both places one pointer type, which the initialiser list needs. Both get the
    // same data and no municipality code, so the difference in the output comes from the writer
    // alone.
    for (TLocal* l : {static_cast<TLocal*>(&nfe.Retirada), static_cast<TLocal*>(&nfe.Entrega)}) {
        l->CNPJCPF = "11444777000161";
        l->xLgr = "RUA B";
        l->nro = "1";
        l->xBairro = "VILA";
        l->xMun = "CAMPINAS";
        l->UF = "SP";
    }
    std::vector<std::string> alertas;
    const std::string xml = Escrever(nfe, &alertas, [](TNFeW& w) {
        w.Opcoes.NormatizarMunicipios = true;
        // The option takes a directory, hence the parent path of the data file.
        w.Opcoes.PathArquivoMunicipios = std::filesystem::path(VANTRE_IBGE_DATA).parent_path().string();
    });
    // The code is found from the name and state: CAMPINAS in SP gives 3509502. The delivery place
    // skips this lookup, keeps 0 and causes the only alert.
    EXPECT_TRUE(Contem(xml, "<retirada><CNPJ>11444777000161</CNPJ><xLgr>RUA B</xLgr><nro>1</nro><xBairro>VILA</xBairro>"
                            "<cMun>3509502</cMun>"));
    EXPECT_TRUE(Contem(xml, "<entrega><CNPJ>11444777000161</CNPJ><xLgr>RUA B</xLgr><nro>1</nro><xBairro>VILA</xBairro>"
                            "<cMun>0</cMun>"));
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0], "TAG:<entrega> ID:G07/cMun(Código do município) - Conteúdo inválido.");
}

// ---- Items and taxes ----------------------------------------------------------------------------

struct CasoICMS {
    const char* nome;
    std::function<void(TNFe&, TICMS&)> preparar;
    // Left empty when the case needs no special options.
    std::function<void(TNFeW&)> opcoes;
    // Compared in full, so an element too many, missing or out of order fails the case.
    const char* esperado;  // the whole ICMS group of the first item
};

TEST(NFeWriter, ICMSGroupBySituation) {
    // Each case starts from the NF-e sample, whose first item has CST 00 with base 1000.00, rate
    // 18 and tax 180.00. The setup functions change only what the case is about, so the other
    // figures in the expected text come from that sample.
    const CasoICMS casos[] = {
        {"cst00 FCP at 3.10 left out", [](TNFe& n, TICMS& c) { n.infNFe.Versao = 3.10; c.pFCP = 2; c.vFCP = 20; }, {},
         "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>18.0000</pICMS>"
         "<vICMS>180.00</vICMS></ICMS00></ICMS>"},
        {"cst00 FCP at 4.00", [](TNFe&, TICMS& c) { c.pFCP = 2; c.vFCP = 20; }, {},
         "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>18.0000</pICMS>"
         "<vICMS>180.00</vICMS><pFCP>2.0000</pFCP><vFCP>20.00</vFCP></ICMS00></ICMS>"},
        {"cst60 without values", [](TNFe&, TICMS& c) { c.CST = cst60; }, {},
         "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>"},
        {"cst60 forced in homologation",
         [](TNFe& n, TICMS& c) {
             c.CST = cst60;
             // The option acts only in the test environment, so the case needs both settings.
             // Forcing writes the retained-tax block with zeros where the case before it writes
             // nothing.
             n.Ide.tpAmb = taHomologacao;
         },
         [](TNFeW& w) { w.Opcoes.ForcarGerarTagRejeicao938 = fgtSomenteHomologacao; },
         "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>0.00</vBCSTRet><pST>0.0000</pST>"
         "<vICMSSubstituto>0.00</vICMSSubstituto><vICMSSTRet>0.00</vICMSSTRet></ICMS60></ICMS>"},
        {"cst60 effective block forced only for a final consumer",
         [](TNFe& n, TICMS& c) {
             c.CST = cst60;
             // Even fgtSempre does not force the effective block by itself: the document must also
             // be for a final consumer, as the following case shows by leaving this line out.
             n.Ide.indFinal = cfConsumidorFinal;
         },
         [](TNFeW& w) { w.Opcoes.ForcarGerarTagRejeicao906 = fgtSempre; },
         "<ICMS><ICMS60><orig>0</orig><CST>60</CST><pRedBCEfet>0.0000</pRedBCEfet><vBCEfet>0.00</vBCEfet>"
         "<pICMSEfet>0.0000</pICMSEfet><vICMSEfet>0.00</vICMSEfet></ICMS60></ICMS>"},
        {"cst60 effective block not forced for a non-final consumer", [](TNFe&, TICMS& c) { c.CST = cst60; },
         [](TNFeW& w) { w.Opcoes.ForcarGerarTagRejeicao906 = fgtSempre; },
         "<ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS>"},
        {"cstRep60 below 4.00",
         [](TNFe& n, TICMS& c) {
             n.infNFe.Versao = 3.10;
             // The same situation and amounts go into ICMS60 below 4.00 and into ICMSST from 4.00
             // on, with CST 60 written both times.
             c.CST = cstRep60;
             c.vBCSTRet = 10;
             c.vICMSSTRet = 1.8;
         },
         {},
         "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet><vICMSSTRet>1.80</vICMSSTRet>"
         "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMS60></ICMS>"},
        {"cstRep60 at 4.00", [](TNFe&, TICMS& c) { c.CST = cstRep60; c.vBCSTRet = 10; c.vICMSSTRet = 1.8; }, {},
         "<ICMS><ICMSST><orig>0</orig><CST>60</CST><vBCSTRet>10.00</vBCSTRet><vICMSSTRet>1.80</vICMSSTRet>"
         "<vBCSTDest>0.00</vBCSTDest><vICMSSTDest>0.00</vICMSSTDest></ICMSST></ICMS>"},
        {"cst51 without modBC",
         [](TNFe&, TICMS& c) {
             c.CST = cst51;
             // Without a base mode only modBC is left out; the other amounts are written even when
             // zero. The tax stays 180.00 although the base is now 100 at 18 percent: the writer
             // copies amounts and does not compute them.
             c.modBC = dbiNenhum;
             c.vBC = 100;
         },
         {},
         "<ICMS><ICMS51><orig>0</orig><CST>51</CST><pRedBC>0.0000</pRedBC><vBC>100.00</vBC><pICMS>18.0000</pICMS>"
         "<vICMSOp>0.00</vICMSOp><pDif>0.0000</pDif><vICMSDif>0.00</vICMSDif><vICMS>180.00</vICMS></ICMS51></ICMS>"},
        {"cst20 relief needs 3.10",
         [](TNFe& n, TICMS& c) {
             n.infNFe.Versao = 3.00;
             c.CST = cst20;
             c.pRedBC = 10;
             // The relief amount is set but missing from the expected text, as CST 20 writes it
             // only from 3.10 on. CST 70 already writes it at 3.00, as the next case shows.
             c.vICMSDeson = 5;
         },
         {},
         "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><pRedBC>10.00</pRedBC><vBC>1000.00</vBC>"
         "<pICMS>18.00</pICMS><vICMS>180.00</vICMS></ICMS20></ICMS>"},
        {"cst70 relief from 3.00",
         [](TNFe& n, TICMS& c) {
             n.infNFe.Versao = 3.00;
             c.CST = cst70;
             c.vICMSDeson = 5;
             c.motDesICMS = mdiOutros;
         },
         {},
         "<ICMS><ICMS70><orig>0</orig><CST>70</CST><modBC>3</modBC><pRedBC>0.00</pRedBC><vBC>1000.00</vBC>"
         "<pICMS>18.00</pICMS><vICMS>180.00</vICMS><modBCST>0</modBCST><vBCST>0.00</vBCST><pICMSST>0.00</pICMSST>"
         "<vICMSST>0.00</vICMSST><vICMSDeson>5.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS70></ICMS>"},
        {"cst90 negative relief counts as absent, pMVAST with two decimals",
         [](TNFe&, TICMS& c) {
             c.CST = cst90;
             // The relief is written only for an amount above zero, so -1 gives no element and no
             // alert.
             c.vICMSDeson = -1;
             c.vBCST = 50;
             // This percentage keeps two decimals at 4.00, while pICMS and pICMSST in the same
             // group have four.
             c.pMVAST = 40;
         },
         {},
         "<ICMS><ICMS90><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>1000.00</vBC><pICMS>18.0000</pICMS>"
         "<vICMS>180.00</vICMS><modBCST>0</modBCST><pMVAST>40.00</pMVAST><vBCST>50.00</vBCST>"
         "<pICMSST>0.0000</pICMSST><vICMSST>0.00</vICMSST></ICMS90></ICMS>"},
        {"fuel CST before the regime",
         [](TNFe& n, TICMS& c) {
             // A Simples Nacional issuer is normally written by CSOSN. The fuel CST has to win
             // over that choice, or the item would lose its ICMS61 group.
             n.Emit.CRT = crtSimplesNacional;
             c.CST = cst61;
             c.qBCMonoRet = 100;
             c.adRemICMSRet = 1.2;
             c.vICMSMonoRet = 120;
         },
         {},
         "<ICMS><ICMS61><orig>0</orig><CST>61</CST><qBCMonoRet>100.0000</qBCMonoRet>"
         "<adRemICMSRet>1.2000</adRemICMSRet><vICMSMonoRet>120.00</vICMSMonoRet></ICMS61></ICMS>"},
        {"csosn900 without amounts, MEI issuer",
         [](TNFe& n, TICMS& c) {
             n.Emit.CRT = crtMEI;
             c.CSOSN = csosn900;
             c.orig = oeVazio;
             // The sample's base and tax have to be cleared, so that nothing but the CSOSN is left
             // to write. The empty origin leaves out orig as well.
             c.vBC = 0;
             c.vICMS = 0;
         },
         {},
         "<ICMS><ICMSSN900><CSOSN>900</CSOSN></ICMSSN900></ICMS>"},
        {"csosn101 credit",
         [](TNFe& n, TICMS& c) {
             n.Emit.CRT = crtSimplesNacional;
             c.CSOSN = csosn101;
             c.pCredSN = 1.25;
             c.vCredICMSSN = 12.5;
         },
         {},
         "<ICMS><ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.2500</pCredSN><vCredICMSSN>12.50</vCredICMSSN>"
         "</ICMSSN101></ICMS>"},
    };
    for (const CasoICMS& caso : casos) {
        TNFe nfe;
        test::MontarNFeNormal(nfe);
        // The setup function gets the document for version, environment or issuer changes, and the
        // tax group of the first item, the one compared below.
        caso.preparar(nfe, nfe.Det[0].Imposto.ICMS);
        const std::string xml = Escrever(nfe, nullptr, caso.opcoes);
        // The closing bracket keeps the search from stopping at ICMS00 or ICMSTot. The first match
        // belongs to item 1, and the 7 added below is the length of the closing tag.
        const size_t ini = xml.find("<ICMS>"), fim = xml.find("</ICMS>");
        ASSERT_NE(ini, std::string::npos) << caso.nome;
        EXPECT_EQ(xml.substr(ini, fim + 7 - ini), caso.esperado) << caso.nome;
    }
}

TEST(NFeWriter, OtherTaxesFollowModelAndForm) {
    // NFC-e: no IPI ever; PIS 01 without amounts left out; an NF-e writes the zeros.
    TNFe nfce;
    test::MontarNFCeSimples(nfce);
    // An IPI amount on an item shows that the group is left out because of the model and not for
    // lack of data.
    nfce.Det[1].Imposto.IPI.vIPI = 10;
    const std::string c = Escrever(nfce);
    EXPECT_FALSE(Contem(c, "<IPI>"));
    nfce.Ide.modelo = 55;
    const std::string n = Escrever(nfce);
    EXPECT_TRUE(Contem(n, "<PIS><PISAliq><CST>01</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISAliq></PIS>"));

    TNFe nfe;
    test::MontarNFeNormal(nfe);
    TImposto& imp = nfe.Det[0].Imposto;
    imp.IPI.CST = ipi53;
    imp.PIS.CST = pis99;
    // Adds quantity and unit rate to an item that already has base and percentage. The two forms
    // exclude each other: the quantity form is written, with an alert. The amount stays 16.50 and
    // is not recomputed as 10 times 0.5.
    imp.PIS.qBCProd = 10;
    imp.PIS.vAliqProd = 0.5;
    // For PISST both forms are filled too, but here the group is written twice, once per form,
    // each with the same amount and indicator, plus one alert.
    imp.PISST.vBc = 100;
    imp.PISST.pPis = 1;
    imp.PISST.qBCProd = 2;
    imp.PISST.vPIS = 1;
    imp.PISST.indSomaPISST = ispPISSTCompoe;
    std::vector<std::string> alertas;
    const std::string xml = Escrever(nfe, &alertas);
    EXPECT_TRUE(Contem(xml, "<IPI><cEnq>999</cEnq><IPINT><CST>53</CST></IPINT></IPI>"));
    // The default framing code 999 is stored in the model too, not only written.
    EXPECT_EQ(nfe.Det[0].Imposto.IPI.cEnq, "999");
    EXPECT_TRUE(Contem(xml, "<PIS><PISOutr><CST>99</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd>"
                            "<vPIS>16.50</vPIS></PISOutr></PIS>"));
    EXPECT_TRUE(Contem(xml, "<PISST><vBC>100.00</vBC><pPIS>1.0000</pPIS><vPIS>1.00</vPIS><indSomaPISST>1</indSomaPISST>"
                            "</PISST><PISST><qBCProd>2.0000</qBCProd><vAliqProd>0.0000</vAliqProd><vPIS>1.00</vPIS>"
                            "<indSomaPISST>1</indSomaPISST></PISST>"));
    const std::vector<std::string> esperados = {
        "TAG:<det nItem=\"1\"><imposto><PIS><PISOutr> ID:Q05/PISOutr(Grupo PIS outras operações) - As TAG <vBC> e "
        "<pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>.",
        "TAG:<det nItem=\"1\"><imposto> ID:R01/PISST(Grupo PIS Substituição Tributária) - As TAG <vBC> e <pPIS> não "
        "podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>.",
    };
    EXPECT_EQ(alertas, esperados);
}

// ---- Bad inputs -----------------------------------------------------------------------------------

struct CasoAlerta {
    const char* nome;
    // Spoils one thing in a sample that otherwise gives no alerts.
    std::function<void(TNFe&)> estragar;
    // The complete expected list, so one mistake must not bring further alerts with it.
    std::vector<std::string> alertas;
};

TEST(NFeWriter, BadInputsGiveTheirAlertLines) {
    // An alert line holds the path of open elements after TAG, then the layout code, the element
    // and its description after ID, and last the message. An error at the infNFe level has an
    // empty path, as with the payment count.
    const CasoAlerta casos[] = {
        {"invalid state code", [](TNFe& n) { n.Ide.cUF = 99; },
         {"TAG:<ide> ID:B02/cUF(Código IBGE da UF) - Conteúdo inválido."}},
        {"empty nature of operation", [](TNFe& n) { n.Ide.natOp = ""; },
         {"TAG:<ide> ID:B04/natOp(Descrição da natureza da operação) - Nenhum valor informado."}},
        {"unknown municipality", [](TNFe& n) { n.Ide.cMunFG = 3550309; },
         {"TAG:<ide> ID:B12/cMunFG(Código do Município FG) - Conteúdo inválido."}},
        {"wrong referenced key",
         [](TNFe& n) { n.Ide.NFref.New().refNFe = "35261211222333000181650010000010011123456784"; },
         {"TAG:<ide><NFref> ID:B13/refNFe(Chave de acesso das NF-e referenciadas) - Conteúdo inválido."}},
        {"issuer without CNPJ", [](TNFe& n) { n.Emit.CNPJCPF = ""; },
         {"TAG:<emit> ID:C02/CNPJ(CNPJ) - Conteúdo inválido."}},
        {"issuer state", [](TNFe& n) { n.Emit.EnderEmit.UF = "XX"; },
         {"TAG:<emit><enderEmit> ID:C12/UF(Sigla da UF) - Conteúdo inválido."}},
        {"four-digit NCM", [](TNFe& n) { n.Det[0].Prod.NCM = "2106"; },
         {"TAG:<det nItem=\"1\"><prod> ID:I05/NCM(Código NCM) - Conteúdo inválido."}},
        {"GTIN check digit", [](TNFe& n) { n.Det[1].Prod.cEAN = "7894900011518"; },
         {"TAG:<det nItem=\"2\"><prod> ID:I03/cEAN(Código de Barra do Item) - GTIN 7894900011518 com dígito "
          "verificador inválido."}},
        {"long product text", [](TNFe& n) { n.Det[0].Prod.xProd = std::string(121, 'A'); },
         {"TAG:<det nItem=\"1\"><prod> ID:I04/xProd(Descrição do produto ou serviço) - Tamanho maior que o máximo "
          "permitido [" +
          std::string(121, 'A') + "]."}},
        {"payment with UF and no CNPJ", [](TNFe& n) { n.pag[1].UFPag = "SP"; },
         {"TAG:<pag><detPag> ID:YA03c/CNPJPag(CNPJ transacional do pagamento) - Nenhum valor informado."}},
        {"101 payments",
         [](TNFe& n) {
             // The sample already has two payments, so 99 more make 101, one over the limit of
             // 100.
             for (int i = 0; i < 99; ++i) n.pag.New().vPag = 1;
         },
         {"TAG: ID:YA01/pag() - Número de ocorrências maior que o máximo permitido - Máximo 100."}},
        {"observation field name",
         [](TNFe& n) {
             auto& o = n.InfAdic.obsCont.New();
             o.xCampo = std::string(21, 'C');
             o.xTexto = "T";
         },
         {"TAG:<infAdic> ID:Z05/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido."}},
        {"short QR code", [](TNFe& n) { n.infNFeSupl.qrCode = "https://x/?p=1"; },
         {"TAG:<infNFeSupl> ID:ZX02/qrCode(Texto do QR-Code) - Tamanho menor que o mínimo permitido "
          "[https://x/?p=1]."}},
    };
    for (const CasoAlerta& caso : casos) {
        // A fresh document per case, since both the spoiling and the writing change it.
        TNFe nfe;
        test::MontarNFCeSimples(nfe);
        caso.estragar(nfe);
        std::vector<std::string> alertas;
        const std::string xml = Escrever(nfe, &alertas);
        EXPECT_EQ(alertas, caso.alertas) << caso.nome;
        EXPECT_TRUE(xml.ends_with("</NFe>")) << caso.nome;  // the document is still written whole
    }
}

TEST(NFeWriter, ListsOverTheirLimitAreWrittenWholeWithOneAlert) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    // With the two instalments of the sample this makes 121, one over the limit of 120. The
    // trailers and autXML entries below also go one over theirs, 6 against 5 and 11 against 10.
    for (int i = 0; i < 119; ++i) nfe.Cobr.Dup.New() = nfe.Cobr.Dup[0];
    for (int i = 0; i < 6; ++i) nfe.Transp.Reboque.New().placa = "XYZ9A87";
    for (int i = 0; i < 11; ++i) nfe.autXML.New().CNPJCPF = "11444777000161";
    std::vector<std::string> alertas;
    const std::string xml = Escrever(nfe, &alertas);
    auto conta = [&](const std::string& t) {
        size_t n = 0;
        for (size_t p = xml.find(t); p != std::string::npos; p = xml.find(t, p + 1)) ++n;
        return n;
    };
    // Every entry is written, including the ones over the limit: the writer reports the excess and
    // does not cut the list.
    EXPECT_EQ(conta("<dup>"), 121u);
    EXPECT_EQ(conta("<reboque>"), 6u);
    EXPECT_EQ(conta("<autXML>"), 11u);
    // Alerts follow the order of the document, with autXML before transp and cobr, not the order
    // in which the lists were filled. Each list gives one alert, however many entries it has.
    const std::vector<std::string> esperados = {
        "TAG: ID:G50/autXML() - Número de ocorrências maior que o máximo permitido - Máximo 10.",
        "TAG:<transp> ID:X22/reboque(Reboque) - Número de ocorrências maior que o máximo permitido - Máximo 5.",
        "TAG:<cobr> ID:Y07/dup(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 120.",
    };
    EXPECT_EQ(alertas, esperados);
}

TEST(NFeWriter, ItemAndReferenceLimits) {
    TNFe nfe;
    test::MontarNFCeSimples(nfe);
    while (nfe.Det.Count() < 991) nfe.Det.New().Assign(nfe.Det[1]);
    // One over the limit of 999 references. The made-up keys themselves give no alert, so only the
    // count is reported.
    for (int i = 0; i < 1000; ++i) nfe.Ide.NFref.New().refNFeSig = std::string(44, '1');
    std::vector<std::string> alertas;
    Escrever(nfe, &alertas);
    const std::vector<std::string> esperados = {
        "TAG:<ide> ID:B12a/NFref(Quantidade de Documento Fiscal) - Número de ocorrências maior que o máximo "
        "permitido - Máximo 999.",
        "TAG: ID:H02/nItem(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 990.",
    };
    EXPECT_EQ(alertas, esperados);
    // The other side of the limit: exactly 990 items are accepted without an alert.
    TNFe menor;
    test::MontarNFCeSimples(menor);
    while (menor.Det.Count() < 990) menor.Det.New().Assign(menor.Det[1]);
    Escrever(menor, &alertas);
    EXPECT_TRUE(alertas.empty());
}

TEST(NFeWriter, TransportBillingAndClosingGroupsFollowTheirData) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    // Reset to blank, so that the state is the only carrier field left; one filled field is enough
    // for the group to be written.
    nfe.Transp.Transporta = TTransporta();
    nfe.Transp.Transporta.UF = "MG";
    nfe.Cobr.Fat = TFat();
    nfe.InfAdic = TInfAdic();
    // Text made only of blanks counts as empty and does not bring out infAdic.
    nfe.InfAdic.infCpl = "   ";
    std::string xml = Escrever(nfe);
    EXPECT_TRUE(Contem(xml, "<transporta><UF>MG</UF></transporta>"));
    EXPECT_TRUE(Contem(xml, "<cobr><dup><nDup>001</nDup>"));
    EXPECT_FALSE(Contem(xml, "<fat>"));
    EXPECT_FALSE(Contem(xml, "<infAdic>"));

    nfe.InfAdic.procRef.New().nProc = "123";
    TprocRefCollectionItem& judicial = nfe.InfAdic.procRef.New();
    judicial.nProc = "456";
    judicial.indProc = ipJusticaFederal;
    // Set on purpose for a process that is not at the tax authority. The expected text has tpAto
    // only for the first process, with indProc 0, and drops it here.
    judicial.tpAto = taTermoAcordo;
    nfe.InfAdic.procRef[0].tpAto = taRegimeEspecial;
    // Exactly the 31 entries allowed, so this write must give no alert. The quantity comes out
    // with ten decimals.
    for (int d = 1; d <= 31; ++d) {
        TForDiaCollectionItem& f = nfe.cana.fordia.New();
        f.dia = d;
        f.qtde = 1.5;
    }
    std::vector<std::string> alertas;
    xml = Escrever(nfe, &alertas);
    EXPECT_TRUE(Contem(xml, "<procRef><nProc>123</nProc><indProc>0</indProc><tpAto>10</tpAto></procRef>"
                            "<procRef><nProc>456</nProc><indProc>1</indProc></procRef>"));
    EXPECT_TRUE(Contem(xml, "<cana><forDia dia=\"1\"><qtde>1.5000000000</qtde></forDia>"));
    EXPECT_TRUE(alertas.empty());
    // The 32nd entry breaks the limit on the number of entries, and the alert is about that count.
    nfe.cana.fordia.New().dia = 32;
    Escrever(nfe, &alertas);
    ASSERT_EQ(alertas.size(), 1u);
    EXPECT_EQ(alertas[0], "TAG:<cana> ID:ZC04/forDia(Grupo de Fornecimento diário de cana) - Número de ocorrências "
                          "maior que o máximo permitido - Máximo 31.");

    // Below 4.00 the instalment fields are optional and the invoice fields are not forced.
    nfe.infNFe.Versao = 3.10;
    nfe.Cobr.Dup[0].nDup.clear();
    // A zero date stands for no date, so dVenc is left out.
    nfe.Cobr.Dup[0].dVenc = TDateTime(0);
    // The other invoice fields stay empty after the reset above, so the expected fat group holds
    // vOrig alone.
    nfe.Cobr.Fat.vOrig = 10;
    xml = Escrever(nfe);
    EXPECT_TRUE(Contem(xml, "<cobr><fat><vOrig>10.00</vOrig></fat><dup><vDup>525.00</vDup></dup>"));
}

TEST(NFeWriter, ServiceItemsAndItemObservations) {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    TDetCollectionItem& det = nfe.Det[0];
    // A service code together with its amounts turns the item into a service: ISSQN takes the
    // place of ICMS, while IPI and PIS stay around it.
    det.Imposto.ISSQN.cListServ = "14.01";
    det.Imposto.ISSQN.vBC = 100;
    det.Imposto.ISSQN.vAliq = 5;
    det.Imposto.ISSQN.vISSQN = 5;
    det.Imposto.ISSQN.cMunFG = 3550308;
    det.obsCont.xCampo = "Garantia";
    det.obsCont.xTexto = "12 meses";
    const std::string xml = Escrever(nfe);
    EXPECT_FALSE(Contem(xml, "<ICMS>"));
    // indISS and indIncentivo appear as 1 although this test does not set them.
    EXPECT_TRUE(Contem(xml, "</IPI><ISSQN><vBC>100.00</vBC><vAliq>5.0000</vAliq><vISSQN>5.00</vISSQN>"
                            "<cMunFG>3550308</cMunFG><cListServ>14.01</cListServ><indISS>1</indISS>"
                            "<indIncentivo>1</indIncentivo></ISSQN><PIS>"));
    EXPECT_TRUE(Contem(xml, "<obsItem><obsCont xCampo=\"Garantia\"><xTexto>12 meses</xTexto></obsCont></obsItem></det>"));

    // Layout 3.00 with only the service code keeps the goods groups.
    nfe.infNFe.Versao = 3.00;
    // Clears the service amounts so that only the code remains. At 3.00 that is not enough to make
    // it a service item, and the ICMS group comes back.
    det.Imposto.ISSQN = TISSQN();
    det.Imposto.ISSQN.cListServ = "1401";
    EXPECT_TRUE(Contem(Escrever(nfe), "<ICMS><ICMS00>"));
}

}  // namespace
}  // namespace vantre
