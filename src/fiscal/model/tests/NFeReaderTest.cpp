// The NF-e XML reader: the writer's golden documents read back and written again byte for byte;
// older and odd documents (a 3.10 nfeProc with two payments and CR LF line breaks, a 2.00 NF-e,
// items in single quotes, numbered 2 then 1, a prod found only inside a DI); refused texts; and
// the rules of the groups (defaults, version branches, the ICMS refinements, presence).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "base/Text.h"
#include "fiscal/model/pcnNFeR.h"
#include "fiscal/model/tests/DadosTeste.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"

namespace vantre {
namespace {

// Fills nfe without clearing it first: values set by a test beforehand stay where the reader does
// not write. A false result is recorded and the test goes on, while a refused text throws, so the
// tests for refusals call LerXml() themselves.
void Ler(TNFe& nfe, const std::string& xml) {
    TNFeR r(nfe);
    r.Leitor.Arquivo = xml;
    EXPECT_TRUE(r.LerXml());
}

// A 4.00 document around `conteudo` (the groups after ide), with the tpNF given; `depois` goes
// after infNFe (the supplement, the signature).
std::string Documento(const std::string& conteudo, int tpNF = 1, const std::string& versao = "4.00",
                      const std::string& depois = "") {
    // versao goes in exactly as given, so a test can pass odd forms such as "4,00". Emitter,
    // recipient, items and totals are present only when conteudo brings them.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"" + versao +
           "\" Id=\"NFe35261211222333000181550010000000091000000095\"><ide><cUF>35</cUF><tpNF>" + std::to_string(tpNF) +
           "</tpNF></ide>" + conteudo + "</infNFe>" + depois + "</NFe>";
}

// ---- The golden documents read back -----------------------------------------------------------

struct CasoGolden {
    const char* arquivo;
    // Says whether the writer needs the CSRT values to reproduce the golden bytes. They are set on
    // the writer and not on the document, so reading the golden text does not supply them.
    bool csrt;
};

class NFeReaderGolden : public testing::TestWithParam<CasoGolden> {};

TEST_P(NFeReaderGolden, ReadsBackWhatWritesTheSameBytes) {
    // Line breaks at the end belong to the stored file and not to the document. They are removed
    // before reading because the same string is compared later with the writer's output.
    std::string golden = test::DadosTeste(GetParam().arquivo);
    while (!golden.empty() && (golden.back() == '\n' || golden.back() == '\r')) golden.pop_back();
    TNFe nfe;
    Ler(nfe, golden);
    // The writer works from the nfe just filled, so a value the reader lost or changed shows up as
    // a different byte. The output also depends on the writer's settings, which is why the shared
    // helper is called before GerarXml().
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    if (GetParam().csrt) {
        w.IdCSRT = 1;
        w.CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
    }
    EXPECT_TRUE(w.GerarXml()) << w.Gerador.ListaDeAlertas.front();
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, golden);
}

INSTANTIATE_TEST_SUITE_P(Documentos, NFeReaderGolden,
                         testing::Values(CasoGolden{"nfce-simples-nacional.xml", false},
                                         CasoGolden{"nfe-regime-normal.xml", true},
                                         CasoGolden{"nfce-homologacao.xml", false}));

TEST(NFeReader, GoldenValuesLandInTheirProperties) {
    TNFe nfe;
    Ler(nfe, test::DadosTeste("nfce-simples-nacional.xml"));
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDateTime(2026, 12, 15, 12, 30, 45));  // offset ignored
    EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);                    // no dest group
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag.vTroco, 7);
    EXPECT_EQ(nfe.pag[0].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe.pag[0].tBand, bcVisa);
    EXPECT_EQ(nfe.pag[1].tBand, bcNenhuma);  // no card group: untouched
    ASSERT_EQ(nfe.Det.Count(), 2);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, csosn102);
    EXPECT_DOUBLE_EQ(nfe.Det[0].Prod.vUnCom, 18.5);
    // rfind with position 0 can match only at the start of the text, so a result of 0 means
    // "starts with" and a mismatch gives npos.
    EXPECT_EQ(nfe.infNFeSupl.qrCode.rfind("https://www.homologacao.nfce.fazenda.sp.gov.br/", 0), 0u);
    EXPECT_TRUE(nfe.procNFe.nProt.empty());  // a bare NFe leaves the protocol untouched
}

// ---- Older and odd documents ------------------------------------------------------------------

TEST(NFeReader, Layout310EnvelopeWithTwoPaymentGroups) {
    TNFe nfe;
    Ler(nfe, test::DadosTeste("nfeproc-310-dois-pag.xml"));
    // 3.10 has no exact binary form. EXPECT_DOUBLE_EQ accepts a difference of a few units in the
    // last place, so the check does not hang on how the decimal text was converted.
    EXPECT_DOUBLE_EQ(nfe.infNFe.Versao, 3.10);
    EXPECT_EQ(nfe.infNFe.ID, "NFe35150611222333000181650010000001231000001234");
    EXPECT_EQ(nfe.Ide.indPag, ipVista);
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDateTime(2015, 6, 10, 19, 20, 30));
    EXPECT_EQ(nfe.Emit.CRT, crtSimplesNacional);
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    // Here each payment has its own pag group, while a 4.00 document puts several detPag in a
    // single pag. Both shapes must end as items of the same list.
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[0].tPag, fpDinheiro);
    EXPECT_DOUBLE_EQ(nfe.pag[0].vPag, 10);
    EXPECT_EQ(nfe.pag[1].tPag, fpCartaoCredito);
    EXPECT_EQ(nfe.pag[1].tBand, bcMasterCard);
    EXPECT_EQ(nfe.pag[1].cAut, "XYZ9");
    ASSERT_EQ(nfe.Det.Count(), 1);
    EXPECT_EQ(nfe.Det[0].infAdProd, "GELADOCOM COLARINHO");  // CR LF dropped inside the items
    EXPECT_EQ(nfe.Det[0].Prod.indEscala, ieNenhum);         // 4.00 only: untouched
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CSOSN, csosn102);
    EXPECT_EQ(nfe.Det[0].Imposto.PIS.CST, pis07);
    EXPECT_EQ(nfe.procNFe.nProt, "135150000111222");
    EXPECT_EQ(nfe.procNFe.verAplic, "SP_NFCE_PL_008i2");
    EXPECT_EQ(nfe.procNFe.dhRecbto, EncodeDateTime(2015, 6, 10, 19, 20, 35));
    EXPECT_EQ(nfe.procNFe.cStat, 100);
}

TEST(NFeReader, Layout200Document) {
    TNFe nfe;
    // Values are planted before reading so that "not read" can be told from "read as the default".
    // The payment of 99 and inIsento must survive this older layout.
    nfe.pag.New().vPag = 99;  // payment is read from 3.10 on
    // The fresh document already holds 1058 and BRASIL. Clearing both makes sure that the values
    // expected below were put there by the reading.
    nfe.Emit.EnderEmit.cPais = 0;
    nfe.Emit.EnderEmit.xPais.clear();
    nfe.Dest.indIEDest = inIsento;  // read from 3.10 on
    Ler(nfe, test::DadosTeste("nfe-200.xml"));
    EXPECT_DOUBLE_EQ(nfe.infNFe.Versao, 2.0);
    EXPECT_EQ(nfe.Ide.cNF, -2);
    EXPECT_EQ(nfe.Ide.indPag, ipPrazo);
    // In this layout the issue date has no time of day, and the exit is split into a date and a
    // separate time field. In the 3.10 and 4.00 tests dEmi holds date and time together.
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDate(2011, 3, 14));
    EXPECT_EQ(nfe.Ide.dSaiEnt, EncodeDate(2011, 3, 15));
    EXPECT_EQ(nfe.Ide.hSaiEnt, EncodeTime(8, 30, 0));
    EXPECT_EQ(nfe.Ide.tpNF, tnEntrada);
    EXPECT_EQ(nfe.Ide.tpAmb, taHomologacao);
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.indIEDest, inIsento);
    EXPECT_EQ(nfe.Dest.EnderDest.UF, "RJ");
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_DOUBLE_EQ(nfe.pag[0].vPag, 99);

    ASSERT_EQ(nfe.Ide.NFref.Count(), 3);
    EXPECT_EQ(nfe.Ide.NFref[0].refNFe, "35110211222333000181550010000003211000003217");
    // Each kind of reference fills its own sub-object of the item. The third item is a RefNFP, so
    // its RefNF must still hold number 0, as checked at the end of this block.
    EXPECT_EQ(nfe.Ide.NFref[1].RefNF.AAMM, "1102");
    EXPECT_EQ(nfe.Ide.NFref[1].RefNF.modelo, 1);
    EXPECT_EQ(nfe.Ide.NFref[1].RefNF.nNF, 98);
    EXPECT_EQ(nfe.Ide.NFref[2].RefNFP.CNPJCPF, "12345678909");
    // modelo is a text in RefNFP but a number in RefNF, which is why "4" is quoted here and the 1
    // above is not.
    EXPECT_EQ(nfe.Ide.NFref[2].RefNFP.modelo, "4");
    EXPECT_EQ(nfe.Ide.NFref[2].RefNFP.cUF, 31);
    EXPECT_EQ(nfe.Ide.NFref[2].RefNF.nNF, 0);

    ASSERT_EQ(nfe.Det.Count(), 1);
    const TImposto& imp = nfe.Det[0].Imposto;
    EXPECT_EQ(imp.ICMS.orig, oeEstrangeiraImportacaoDireta);
    EXPECT_DOUBLE_EQ(imp.ICMS.vICMS, 86.4);
    EXPECT_EQ(imp.IPI.CST, ipi53);  // incoming, neither IPITrib nor IPINT
    EXPECT_EQ(imp.IPI.cEnq, "999");
    EXPECT_DOUBLE_EQ(imp.PIS.vPIS, 11.88);
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMicroempresaMunicipal);  // 3.10 on
    EXPECT_EQ(nfe.Transp.modFrete, mfContaDestinatario);
}

TEST(NFeReader, ItemsAreFoundByTheirNumberInDocumentOrder) {
    struct Caso {
        const char* arquivo;
        // The expected pairs follow the position in the document, not the number. In the second
        // file Det[0] carries nItem 2 and Det[1] carries nItem 1, so code that needs an item by
        // its number must look at Prod.nItem and not at the index.
        std::vector<std::pair<int, std::string>> itens;
    } casos[] = {
        {"nitem-aspas-simples.xml", {{1, "A"}, {2, "B"}}},
        {"itens-2-e-1.xml", {{2, "SEGUNDO"}, {1, "PRIMEIRO"}}},
    };
    for (const Caso& caso : casos) {
        TNFe nfe;
        Ler(nfe, test::DadosTeste(caso.arquivo));
        ASSERT_EQ(nfe.Det.Count(), int(caso.itens.size())) << caso.arquivo;
        for (int i = 0; i < nfe.Det.Count(); ++i) {
            EXPECT_EQ(nfe.Det[i].Prod.nItem, caso.itens[size_t(i)].first) << caso.arquivo;
            EXPECT_EQ(nfe.Det[i].Prod.cProd, caso.itens[size_t(i)].second) << caso.arquivo;
            EXPECT_EQ(nfe.Det[i].Imposto.ICMS.CST, cst40) << caso.arquivo;
        }
        EXPECT_DOUBLE_EQ(nfe.Total.ICMSTot.vNF, 3) << caso.arquivo;  // the whole text again after the items
    }

    // A prod tag inside a DI is the one the item's product is read from; that DI is then no
    // import declaration of the product.
    TNFe nfe;
    Ler(nfe, test::DadosTeste("prod-so-na-di.xml"));
    ASSERT_EQ(nfe.Det.Count(), 1);
    EXPECT_EQ(nfe.Det[0].Prod.cProd, "IMP-1");
    EXPECT_EQ(nfe.Det[0].Prod.CFOP, "3102");
    EXPECT_EQ(nfe.Det[0].Prod.DI.Count(), 0);
    EXPECT_EQ(nfe.Det[0].Imposto.ICMS.CST, cst00);
}

// ---- Refused texts and errors -----------------------------------------------------------------

TEST(NFeReader, RefusesDeclarationsAndHugeTextsQuickly) {
    // A document of this form is read without error, so the texts built around it are refused for
    // what was added to them. The size row exceeds the limit by exactly the length of this text.
    const std::string valido = Documento("");
    const std::string raiz = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">";
    // An Id that holds only the prefix NFe, with no key after it, counts as a missing attribute,
    // and so does a versao that is not a number. Both are reported with the same message as a real
    // absence.
    struct Caso {
        const char* nome;
        std::string texto;
        const char* mensagem;
        bool inicio = false;  // the message begins so (the parser's own text follows)
    } casos[] = {
        {"entity expansion", test::DadosTeste("doctype-entidades.xml"),
         "O XML foi recusado: contém declaração DOCTYPE ou ENTITY, que não é aceita."},
        {"entity without doctype", "<!entity x \"y\">" + valido, "O XML não pôde ser lido (linha 1): ", true},
        {"undeclared entity", Documento("<emit><xNome>&xxe;</xNome></emit>"), "O XML não pôde ser lido (linha 1): ", true},
        {"over 10 MB", valido + std::string(kTamanhoMaximoXml, ' '), "O XML foi recusado: o arquivo tem mais de 10 MB."},
        {"no Id", raiz + "<infNFe versao=\"4.00\" Id=\"NFe\"><ide/></infNFe></NFe>", "Não encontrei o atributo: Id"},
        {"no versao", raiz + "<infNFe Id=\"NFe352612\"><ide/></infNFe></NFe>", "Não encontrei o atributo: versao"},
        {"versao not a number", raiz + "<infNFe versao=\"x\" Id=\"NFe352612\"><ide/></infNFe></NFe>",
         "Não encontrei o atributo: versao"},
    };
    for (const Caso& caso : casos) {
        TNFe nfe;
        TNFeR r(nfe);
        r.Leitor.Arquivo = caso.texto;
        // The time is measured because refusal must come before the costly work: nested entities
        // could grow enormously if they were expanded first. The steady clock does not jump when
        // the system time is changed.
        const auto inicio = std::chrono::steady_clock::now();
        try {
            r.LerXml();
            // Reached only when LerXml() returns instead of throwing. The try block is used in
            // place of EXPECT_THROW because the message has to be compared too.
            ADD_FAILURE() << caso.nome << ": read";
        } catch (const ELeitorErro& e) {
            if (caso.inicio)
                EXPECT_EQ(e.Message().rfind(caso.mensagem, 0), 0u) << caso.nome << ": " << e.Message();
            else
                EXPECT_STREQ(e.what(), caso.mensagem) << caso.nome;
        }
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(1)) << caso.nome;
        EXPECT_TRUE(nfe.Ide.natOp.empty()) << caso.nome;
    }

    // A comma as the decimal mark of the version is taken.
    TNFe nfe;
    Ler(nfe, Documento("", 1, "4,00"));
    EXPECT_DOUBLE_EQ(nfe.infNFe.Versao, 4.0);

    // An item number that is no number is the platform's conversion error.
    TNFe outro;
    TNFeR r(outro);
    // The document itself is accepted and the failure comes later, from converting nItem. Callers
    // of LerXml() therefore have to expect this exception as well as ELeitorErro.
    r.Leitor.Arquivo = Documento("<det nItem=\"x\"><prod/></det><total/>");
    EXPECT_THROW(r.LerXml(), EConvertError);
}

TEST(NFeReader, SetXMLStringTakesCp1252Bytes) {
    TNFe nfe;
    // The byte C9 is É in Windows-1252, and before a space it is no valid UTF-8, so the text must
    // be converted on the way in. The model then holds UTF-8, with the escaped ampersand resolved.
    // The space also ends the hex escape, which would otherwise swallow the letters DA.
    nfe.SetXMLString(Documento("<emit><CNPJ>11222333000181</CNPJ><xNome>CAF\xC9 DA ESQUINA &amp; CIA</xNome></emit>"));
    EXPECT_EQ(nfe.Emit.xNome, "CAFÉ DA ESQUINA & CIA");
    // A root element without the required attributes raises the reader's own error through this
    // entry point too; it is not turned into a silent empty document.
    EXPECT_THROW(nfe.SetXMLString("<NFe/>"), ELeitorErro);
}

// ---- Item taxes -------------------------------------------------------------------------------

struct CasoImposto {
    // A label for people reading the table. It contains spaces, which a test name may not have, so
    // the suite names its cases by index instead: caso0, caso1 and so on.
    const char* nome;
    // 1 stands for an outgoing document and 0 for an incoming one. It goes into ide, outside the
    // item, because part of the item's tax reading depends on it.
    int tpNF;
    const char* det;  // the item's groups after prod
    // Each row brings its own checks, run only after the test has made sure that there is exactly
    // one item to hand over.
    std::function<void(const TDetCollectionItem&)> conferir;
};

class NFeReaderImposto : public testing::TestWithParam<CasoImposto> {};

TEST_P(NFeReaderImposto, ReadsTheTaxGroups) {
    const CasoImposto& caso = GetParam();
    TNFe nfe;
    // The first piece is turned into a std::string because two character pointers cannot be joined
    // with a plus sign.
    Ler(nfe, Documento(std::string("<det nItem=\"1\"><prod><cProd>1</cProd></prod>") + caso.det + "</det><total/>",
                       caso.tpNF));
    ASSERT_EQ(nfe.Det.Count(), 1);
    caso.conferir(nfe.Det[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, NFeReaderImposto,
    testing::Values(
        CasoImposto{"ICMS00", 1,
                    "<imposto><vTotTrib>3.10</vTotTrib><ICMS><ICMS00><orig>2</orig><CST>00</CST><modBC>3</modBC>"
                    "<vBC>100.00</vBC><pICMS>18.0000</pICMS><vICMS>18.00</vICMS></ICMS00></ICMS></imposto>",
                    [](const TDetCollectionItem& d) {
                        const TICMS& i = d.Imposto.ICMS;
                        EXPECT_DOUBLE_EQ(d.Imposto.vTotTrib, 3.1);
                        EXPECT_EQ(i.orig, oeEstrangeiraAdquiridaBrasil);
                        EXPECT_EQ(i.CST, cst00);
                        EXPECT_EQ(i.modBC, dbiValorOperacao);
                        EXPECT_DOUBLE_EQ(i.vBC, 100);
                        EXPECT_DOUBLE_EQ(i.pICMS, 18);
                        EXPECT_DOUBLE_EQ(i.vICMS, 18);
                        // These four have no tag in the ICMS00 group and must stay at 0. One sum
                        // checks them together.
                        EXPECT_EQ(i.vBCST + i.pFCP + i.vICMSDeson + i.pRedBC, 0);
                        EXPECT_EQ(i.indDeduzDeson, tieNenhum);
                        // This is the starting value of the field and not something read: the
                        // group has no such tag.
                        EXPECT_EQ(i.motRedAdRem, motTranspColetivo);
                    }},
        CasoImposto{"ICMSPart with CST 10", 1,
                    "<imposto><ICMS><ICMSPart><orig>0</orig><CST>10</CST><pBCOp>60.00</pBCOp><UFST>RJ</UFST></ICMSPart>"
                    "</ICMS></imposto>",
                    [](const TDetCollectionItem& d) {
                        // CST 10 alone would be the ordinary code. The enclosing ICMSPart group
                        // turns it into cstPart10, so the group's name has to be looked at before
                        // the code is settled.
                        EXPECT_EQ(d.Imposto.ICMS.CST, cstPart10);
                        EXPECT_DOUBLE_EQ(d.Imposto.ICMS.pBCOp, 60);
                        EXPECT_EQ(d.Imposto.ICMS.UFST, "RJ");
                    }},
        CasoImposto{"ICMSST with CST 60", 1,
                    "<imposto><ICMS><ICMSST><orig>0</orig><CST>60</CST><vICMSSTRet>4.50</vICMSSTRet></ICMSST></ICMS>"
                    "</imposto>",
                    [](const TDetCollectionItem& d) {
                        // The same refinement for another group: 60 inside ICMSST becomes
                        // cstRep60, while the next row has 60 inside ICMS60 and keeps cst60.
                        EXPECT_EQ(d.Imposto.ICMS.CST, cstRep60);
                        EXPECT_DOUBLE_EQ(d.Imposto.ICMS.vICMSSTRet, 4.5);
                    }},
        CasoImposto{"ICMS60 is no repass", 1,
                    "<imposto><ICMS><ICMS60><orig>0</orig><CST>60</CST></ICMS60></ICMS></imposto>",
                    [](const TDetCollectionItem& d) { EXPECT_EQ(d.Imposto.ICMS.CST, cst60); }},
        CasoImposto{"deduction flag and monophasic reduction", 1,
                    "<imposto><ICMS><ICMS02><CST>02</CST><pRedAdRem>0.0000</pRedAdRem><motRedAdRem>9</motRedAdRem>"
                    "<indDeduzDeson>1</indDeduzDeson></ICMS02></ICMS></imposto>",
                    [](const TDetCollectionItem& d) {
                        EXPECT_EQ(d.Imposto.ICMS.motRedAdRem, motTranspColetivo);  // only read with a reduction
                        EXPECT_EQ(d.Imposto.ICMS.indDeduzDeson, tieSim);
                    }},
        CasoImposto{"monophasic reduction read", 1,
                    "<imposto><ICMS><ICMS02><CST>02</CST><pRedAdRem>10.0000</pRedAdRem><motRedAdRem>9</motRedAdRem>"
                    "<indDeduzDeson>0</indDeduzDeson></ICMS02></ICMS></imposto>",
                    [](const TDetCollectionItem& d) {
                        // The same tags as in the row before, with pRedAdRem at 10.0000 instead of
                        // 0.0000. Now code 9 is read and gives motOutros.
                        EXPECT_EQ(d.Imposto.ICMS.motRedAdRem, motOutros);
                        // The flag has three states over these rows: 1 gives tieSim, 0 gives
                        // tieNao and a missing tag leaves tieNenhum. Zero is therefore a real
                        // answer and must not be treated as absent.
                        EXPECT_EQ(d.Imposto.ICMS.indDeduzDeson, tieNao);
                    }},
        CasoImposto{"IPI of an outgoing document without its variant", 1,
                    "<imposto><IPI><cEnq>999</cEnq></IPI></imposto>",
                    [](const TDetCollectionItem& d) { EXPECT_EQ(d.Imposto.IPI.CST, ipi03); }},
        CasoImposto{"IPI taxed and not taxed", 0,
                    "<imposto><IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC><pIPI>5.00</pIPI>"
                    "<vIPI>5.00</vIPI></IPITrib></IPI><II><vBC>80.00</vBC><vII>8.00</vII></II>"
                    "<PIS><PISQtde><CST>03</CST><qBCProd>10.0000</qBCProd><vAliqProd>0.5000</vAliqProd><vPIS>5.00</vPIS>"
                    "</PISQtde></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>100.00</vBC><pCOFINS>7.60</pCOFINS>"
                    "<vCOFINS>7.60</vCOFINS></COFINSAliq></COFINS></imposto>"
                    "<impostoDevol><pDevol>50.00</pDevol><IPI><vIPIDevol>2.50</vIPIDevol></IPI></impostoDevol>"
                    "<obsItem><obsCont xCampo=\"lote\"><xTexto>L-9</xTexto></obsCont></obsItem>",
                    [](const TDetCollectionItem& d) {
                        EXPECT_EQ(d.Imposto.IPI.CST, ipi50);
                        EXPECT_DOUBLE_EQ(d.Imposto.IPI.vIPI, 5);
                        // vBC occurs in the IPI, II and COFINS groups with 100, 80 and 100. The 80
                        // shows that the import tax is read from its own group and not from the
                        // first vBC of the item.
                        EXPECT_DOUBLE_EQ(d.Imposto.II.vBc, 80);
                        EXPECT_EQ(d.Imposto.PIS.CST, pis03);
                        EXPECT_DOUBLE_EQ(d.Imposto.PIS.vAliqProd, 0.5);
                        EXPECT_EQ(d.Imposto.COFINS.CST, cof01);
                        EXPECT_DOUBLE_EQ(d.Imposto.COFINS.vCOFINS, 7.6);
                        EXPECT_DOUBLE_EQ(d.pDevol, 50);
                        // impostoDevol contains an IPI group of its own. Its 2.50 belongs to the
                        // item's vIPIDevol and must not disturb the 5.00 of the regular IPI above.
                        EXPECT_DOUBLE_EQ(d.vIPIDevol, 2.5);
                        // xCampo is an attribute of the element and xTexto a child. Only obsCont
                        // is present in the text, so obsFisco must stay empty.
                        EXPECT_EQ(d.obsCont.xCampo, "lote");
                        EXPECT_EQ(d.obsCont.xTexto, "L-9");
                        EXPECT_TRUE(d.obsFisco.xCampo.empty());
                    }},
        CasoImposto{"IPI not taxed of an incoming document", 0,
                    "<imposto><IPI><cEnq>999</cEnq><IPINT><CST>52</CST></IPINT></IPI></imposto>",
                    [](const TDetCollectionItem& d) { EXPECT_EQ(d.Imposto.IPI.CST, ipi52); }}),
    [](const testing::TestParamInfo<CasoImposto>& i) { return "caso" + std::to_string(i.index); });

// ---- Products -----------------------------------------------------------------------------------

TEST(NFeReader, ProductSubgroups) {
    TNFe nfe;
    Ler(nfe, Documento(
                 "<det nItem=\"1\"><prod><cProd>7</cProd><xProd>DIESEL S10</xProd><indEscala>S</indEscala>"
                 "<CNPJFab>11222333000181</CNPJFab><cBenef>SP123456</cBenef>"
                 "<gCred><cCredPresumido>CP1</cCredPresumido><pCredPresumido>1.50</pCredPresumido><vCredPresumido>3.00</vCredPresumido></gCred>"
                 "<gCred><cCredPresumido>CP2</cCredPresumido><pCredPresumido>2.50</pCredPresumido><vCredPresumido>5.00</vCredPresumido></gCred>"
                 "<CFOP>5656</CFOP><uCom>L</uCom><qCom>100.0000</qCom><vUnCom>5.9900000000</vUnCom><vProd>599.00</vProd>"
                 "<indTot>0</indTot>"
                 "<DI><nDI>111</nDI><dDI>2026-01-05</dDI><tpViaTransp>1</tpViaTransp><tpIntermedio>1</tpIntermedio>"
                 "<adi><nAdicao>1</nAdicao><nSeqAdic>1</nSeqAdic></adi><adi><nAdicao>1</nAdicao><nSeqAdic>2</nSeqAdic></adi>"
                 "<adi><nAdicao>2</nAdicao><nSeqAdic>3</nSeqAdic></adi></DI>"
                 "<DI><nDI>222</nDI><adi><nAdicao>9</nAdicao></adi></DI>"
                 "<rastro><nLote>A1</nLote><qLote>2.500</qLote><dFab>2026-01-01</dFab><dVal>2027-01-01</dVal></rastro>"
                 "<comb><cProdANP>820101034</cProdANP><descANP>OLEO DIESEL B S10</descANP><UFCons>SP</UFCons>"
                 "<encerrante><nBico>3</nBico><vEncIni>1000.500</vEncIni><vEncFin>1100.500</vEncFin></encerrante>"
                 "<origComb><indImport>1</indImport><cUFOrig>35</cUFOrig><pOrig>100.0000</pOrig></origComb></comb>"
                 "</prod></det><total/>"));
    ASSERT_EQ(nfe.Det.Count(), 1);
    const TProd& p = nfe.Det[0].Prod;
    EXPECT_EQ(p.indEscala, ieRelevante);
    EXPECT_EQ(p.cBenef, "SP123456");
    ASSERT_EQ(p.CredPresumido.Count(), 2);
    // The second entry is checked because a reader that kept returning to the first gCred would
    // still look right at index 0.
    EXPECT_EQ(p.CredPresumido[1].cCredPresumido, "CP2");
    EXPECT_DOUBLE_EQ(p.CredPresumido[1].pCredPresumido, 2.5);
    EXPECT_DOUBLE_EQ(p.CredPresumido[1].vCredPresumido, 5);
    EXPECT_EQ(p.CFOP, "5656");
    EXPECT_DOUBLE_EQ(p.vUnCom, 5.99);
    // A fresh item starts with itSomaTotalNFe, so this value proves that the 0 in the text was
    // really read.
    EXPECT_EQ(p.IndTot, itNaoSomaTotalNFe);
    ASSERT_EQ(p.DI.Count(), 2);
    EXPECT_EQ(p.DI[0].dDi, EncodeDate(2026, 1, 5));
    // The text holds four adi in all, three in the first DI and one in the second. Counting them
    // across the whole product instead of inside each DI would give 4 here.
    ASSERT_EQ(p.DI[0].adi.Count(), 3);
    // nAdicao repeats as 1, 1, 2, so the sequence number is what identifies the third entry. The
    // property is nSeqAdi although the tag is nSeqAdic.
    EXPECT_EQ(p.DI[0].adi[2].nSeqAdi, 3);
    ASSERT_EQ(p.DI[1].adi.Count(), 1);
    EXPECT_EQ(p.DI[1].adi[0].nAdicao, 9);
    ASSERT_EQ(p.rastro.Count(), 1);
    EXPECT_DOUBLE_EQ(p.rastro[0].qLote, 2.5);
    EXPECT_EQ(p.comb.cProdANP, 820101034);
    EXPECT_EQ(p.comb.UFcons, "SP");
    EXPECT_EQ(p.comb.encerrante.nBico, 3);
    EXPECT_DOUBLE_EQ(p.comb.encerrante.vEncFin, 1100.5);
    ASSERT_EQ(p.comb.origComb.Count(), 1);
    EXPECT_EQ(p.comb.origComb[0].indImport, iiImportado);
}

// ---- Totals to the end ------------------------------------------------------------------------

TEST(NFeReader, ClosingGroupsFollowTheirPresence) {
    TNFe nfe;
    // Old values are planted in three places to tell a group that is present but incomplete from
    // one that is absent: the first empties its list, the second leaves the document as it was.
    nfe.Cobr.Dup.New().nDup = "velha";
    nfe.procNFe.nProt = "anterior";
    nfe.compra.xPed = "anterior";
    Ler(nfe, Documento("<total><ICMSTot><vNF>10.00</vNF></ICMSTot><ISSQNtot><vServ>10.00</vServ><cRegTrib></cRegTrib>"
                       "</ISSQNtot></total><transp><modFrete>9</modFrete><vol><qVol>2</qVol><lacres><nLacre>L1</nLacre>"
                       "</lacres><lacres><nLacre>L2</nLacre></lacres></vol></transp><cobr><fat><nFat>9</nFat></fat></cobr>"
                       "<pag><detPag><tPag>17</tPag><vPag>4.00</vPag></detPag><detPag><tPag>01</tPag><vPag>10.00</vPag>"
                       "</detPag><vTroco>4.00</vTroco></pag><infAdic><obsCont xCampo=\"Mesa\"><xTexto>12</xTexto></obsCont>"
                       "<obsCont xCampo=\"Garcom\"><xTexto>Ana</xTexto></obsCont></infAdic>"
                       "<cana><safra>2025/2026</safra><forDia dia=\"3\"><qtde>1.5000000000</qtde></forDia></cana>",
                       1, "4.00",
                       "<infNFeSupl><qrCode><![CDATA[https://x/qr?chNFe=1&nVersao=100]]></qrCode><urlChave>u</urlChave>"
                       "</infNFeSupl>"));
    EXPECT_DOUBLE_EQ(nfe.Total.ICMSTot.vNF, 10);
    // The tag is there but empty, which gives RTISSNenhum. That differs from a document where it
    // is not read at all, which keeps the starting RTISSMicroempresaMunicipal.
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSNenhum);
    ASSERT_EQ(nfe.Transp.Vol.Count(), 1);
    ASSERT_EQ(nfe.Transp.Vol[0].Lacres.Count(), 2);
    EXPECT_EQ(nfe.Transp.Vol[0].Lacres[1].nLacre, "L2");
    EXPECT_EQ(nfe.Cobr.Fat.nFat, "9");
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);  // cobr without dup: the list ends empty
    ASSERT_EQ(nfe.pag.Count(), 2);
    EXPECT_EQ(nfe.pag[0].tPag, fpPagamentoInstantaneo);
    // vTroco stands once in pag, after the detPag entries, and lands on the payment list object
    // and not on one of its items.
    EXPECT_DOUBLE_EQ(nfe.pag.vTroco, 4);
    ASSERT_EQ(nfe.InfAdic.obsCont.Count(), 2);
    EXPECT_EQ(nfe.InfAdic.obsCont[1].xCampo, "Garcom");
    EXPECT_EQ(nfe.InfAdic.obsCont[1].xTexto, "Ana");
    ASSERT_EQ(nfe.cana.fordia.Count(), 1);
    EXPECT_EQ(nfe.cana.fordia[0].dia, 3);
    // The CDATA section allows a bare ampersand in the XML. The property must hold the plain
    // address without the CDATA marks, and the group is found although it stands after infNFe.
    EXPECT_EQ(nfe.infNFeSupl.qrCode, "https://x/qr?chNFe=1&nVersao=100");
    EXPECT_EQ(nfe.procNFe.nProt, "anterior");  // no protocol in a bare NFe
    EXPECT_EQ(nfe.compra.xPed, "anterior");    // no compra group

    TNFe semCobr;
    // The counterpart of the emptied list above: with no cobr group the old entry stays. A
    // document object used for a second reading can therefore still carry entries of the first, so
    // a clean result needs a fresh TNFe.
    semCobr.Cobr.Dup.New().nDup = "mantida";
    Ler(semCobr, Documento("<total/>"));
    EXPECT_EQ(semCobr.Cobr.Dup.Count(), 1);
}

TEST(NFeReader, PartiesAndPlaces) {
    TNFe nfe;
    Ler(nfe, Documento("<emit><CPF>12345678909</CPF><xNome>JOAO</xNome><CRT>4</CRT></emit>"
                       "<dest><idEstrangeiro>AB123</idEstrangeiro><xNome>JOHN</xNome><indIEDest>9</indIEDest>"
                       "<enderDest><UF>EX</UF><cPais>2496</cPais><xPais>ESTADOS UNIDOS</xPais></enderDest></dest>"
                       "<entrega><CNPJ>11444777000161</CNPJ><xLgr>RUA C</xLgr><cMun>3550308</cMun><CEP>01001000</CEP>"
                       "<email>e@x.com</email></entrega><autXML><CNPJ>11222333000181</CNPJ></autXML>"
                       "<autXML><CPF>12345678909</CPF></autXML><total/>"));
    // CPF and CNPJ share one property. The emitter brings a CPF, the delivery place a CNPJ and the
    // two autXML entries one of each, so both tags must be tried in all three places. A foreign
    // identifier has its own field.
    EXPECT_EQ(nfe.Emit.CNPJCPF, "12345678909");
    EXPECT_EQ(nfe.Dest.idEstrangeiro, "AB123");
    EXPECT_EQ(nfe.Dest.indIEDest, inNaoContribuinte);
    // The address starts with 1058, so 2496 shows that a country in the text replaces the default.
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 2496);
    EXPECT_EQ(nfe.Entrega.CNPJCPF, "11444777000161");
    // The postal code is held as a number, so 01001000 becomes 1001000. The leading zero is gone
    // and has to be restored by padding to eight digits wherever the code is written as text.
    EXPECT_EQ(nfe.Entrega.CEP, 1001000);
    EXPECT_EQ(nfe.Entrega.cPais, 0);  // no default for places
    EXPECT_EQ(nfe.Entrega.Email, "e@x.com");
    EXPECT_TRUE(nfe.Retirada.xLgr.empty());
    ASSERT_EQ(nfe.autXML.Count(), 2);
    EXPECT_EQ(nfe.autXML[1].CNPJCPF, "12345678909");
}

}  // namespace
}  // namespace vantre
