/*
 * Checks the text and value helpers of the DANFE print, settings that influence each other, and
 * the link between a print and its component. Most tests take a print with its default settings
 * and a note from a common example, then change fields and settings step by step, so an
 * expectation depends on the assignments above it and the order of the lines matters. Item helpers
 * receive the note and a zero-based position, note helpers the note alone. The end covers the PDF
 * folder, an operation the class refuses and a print that throws halfway.
 */
#include <gtest/gtest.h>

#include "base/Exception.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/base/DAZaNFeDANFEClass.h"
#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "support/TempFolder.h"

using namespace vantre;

namespace {

// Returns a new note on each call, so a test may change it freely. The expected texts lean on the
// example's content, such as the first item's name and the order card, then cash in the payments.
TNFe NFCe() {
    TNFe n;
    test::MontarNFCeSimples(n);
    return n;
}

// A print that fails in the middle of ImprimirDANFE.
class DANFeQueFalha : public TDAZaNFeDANFEClass {
public:
    bool viuCancelada = false;
    void ImprimirDANFE(TNFe*) override {
        // Recorded before the throw, because the flag is expected to be false again once the
        // caller sees the exception.
        viuCancelada = Cancelada;
        throw Exception("falhou");
    }
};

}  // namespace

TEST(DANFeTextos, ItemTextsOfTheBase) {
    TDAZaNFeDANFEClass d;
    TNFe n = NFCe();
    d.ImprimeCodigoEan = true;
    // The bar code wins only when the setting is on and it is a real code; "SEM GTIN" and an empty
    // one fall back to the product code, trimmed.
    EXPECT_EQ(d.ManterCodigo("7894900011517", "205"), "7894900011517");
    EXPECT_EQ(d.ManterCodigo("SEM GTIN", " 205 "), "205");
    EXPECT_EQ(d.ManterCodigo("", "205"), "205");
    d.ImprimeCodigoEan = false;
    EXPECT_EQ(d.ManterCodigo("7894900011517", "205"), "205");

    // A second quantity of 0 is left out, while a filled one goes on a line of its own. The units
    // follow the same pattern, with a blank second unit.
    EXPECT_EQ(d.ManterQuantidades(2, 0), "2,00");
    EXPECT_EQ(d.ManterQuantidades(2, 2.5), "2,00\r\n2,50");
    EXPECT_EQ(d.ManterUnidades(" UN ", " "), "UN");
    EXPECT_EQ(d.ManterUnidades("CX", "UN"), "CX\r\nUN");
    EXPECT_EQ(d.ManterValoresUnitarios(18.5, 0), "18,50");
    EXPECT_EQ(d.TrataDocumento("12345678909"), " CPF: 123.456.789-09");
    EXPECT_EQ(d.TrataDocumento("11222333000181"), " CNPJ: 11.222.333/0001-81");
    // A blank document comes back as it was, without a caption.
    EXPECT_EQ(d.TrataDocumento(" "), " ");
    // Under Simples Nacional the CSOSN is printed, except that CST 61 takes precedence; the normal
    // regime prints the CST and ignores the CSOSN.
    EXPECT_EQ(d.ManterCst(crtSimplesNacional, csosn102, cst00), "102");
    EXPECT_EQ(d.ManterCst(crtSimplesNacional, csosn102, cst61), "61");
    EXPECT_EQ(d.ManterCst(crtRegimeNormal, csosn102, cst00), "00");
    EXPECT_EQ(d.ManterVprod(10, 2.5), "10,00");
    d.ImprimeTotalLiquido = true;
    // With the net total on, the discount comes off: 10 - 2,50 = 7,50.
    EXPECT_EQ(d.ManterVprod(10, 2.5), "7,50");

    n.Det[0].infAdProd = "SEM CEBOLA;PONTO";
    n.Det[0].Prod.xPed = "P1";
    n.Det[0].Prod.nItemPed = "3";
    d.ImprimeXPedNItemPed = true;
    // With line breaks off, " - " joins the parts and also replaces the ";" inside infAdProd.
    d.QuebraLinhaEmDetalhamentos = false;
    EXPECT_EQ(d.ManterXProd(n, 0), "X-BURGUER ESPECIAL - SEM CEBOLA - PONTO - N.Pedido = P1  N.Item = 3");
    // Printed separately, the additional information leaves the description, but the order number
    // and its item stay.
    d.ExibeInforAdicProduto = infSeparadamente;
    EXPECT_EQ(d.ManterXProd(n, 0), "X-BURGUER ESPECIAL - N.Pedido = P1  N.Item = 3");

    // Positions outside the list, and a note without items.
    EXPECT_EQ(d.ManterXProd(n, 2), "");
    EXPECT_EQ(d.ManterXProd(n, -1), "");
    TNFe vazia;
    EXPECT_EQ(d.ManterXProd(vazia, 0), "");
    EXPECT_EQ(d.ManterinfAdProd(vazia, 0), "");
    EXPECT_EQ(d.ManterVeiculos(vazia, 0), "");
    EXPECT_EQ(d.CalcularValorLiquidoItem(vazia, 0), 0);
    EXPECT_EQ(d.CalcularValorDescontoItem(vazia, 0), 0);
}

TEST(DANFeTextos, ItemAndNoteValues) {
    TDAZaNFeDANFEClass d;
    TNFe n = NFCe();
    TProd& p = n.Det[0].Prod;  // 37,00
    p.vDesc = 1.1;
    p.vFrete = 0.2;
    p.vSeg = 0.3;
    p.vOutro = 0.7;
    n.Det[0].Imposto.ICMS.vICMSDeson = 0.4;
    // 37 less the discount of 1,10, plus 0,70, 0,20 and 0,30, gives 37,10. The vICMSDeson of 0,40
    // does not enter.
    EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0), 37 - 1.1 + 0.7 + 0.2 + 0.3);
    EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0, TVLFrete), 37.5);  // the insurance comes with the freight
    // This mode takes off the discount alone: 37 - 1,10 = 35,90.
    EXPECT_DOUBLE_EQ(d.CalcularValorLiquidoItem(n, 0, TVLDesconto), 35.9);
    d.ExibeICMSDesoneradoComoDesconto = true;
    // The setting adds the relieved ICMS to the discount: 1,10 + 0,40 = 1,50.
    EXPECT_DOUBLE_EQ(d.CalcularValorDescontoItem(n, 0), 1.5);
    n.Total.ICMSTot.vDesc = 1.1;
    n.Total.ICMSTot.vICMSDeson = 0.4;
    EXPECT_DOUBLE_EQ(d.CalcularValorDescontoTotal(n), 1.5);
}

TEST(DANFeTextos, NoteTexts) {
    TDAZaNFeDANFEClass d;
    TNFe n = NFCe();
    n.InfAdic.infAdFisco = "ICMS;";
    // A text that already ends in ";" is left alone; any other gets "; " so that the next text can
    // follow it.
    EXPECT_EQ(d.ManterInfAdFisco(n), "ICMS;");
    n.InfAdic.infAdFisco = "ICMS";
    EXPECT_EQ(d.ManterInfAdFisco(n), "ICMS; ");
    n.InfAdic.procRef.New().nProc = "123";
    TprocRefCollectionItem& p2 = n.InfAdic.procRef.New();
    p2.nProc = "456";
    p2.indProc = ipJusticaFederal;
    // The first process leaves indProc untouched and prints as SEFAZ. A bare ";" separates the
    // processes and "; " closes the list.
    EXPECT_EQ(d.ManterProcreferenciado(n),
              "PROCESSO OU ATO CONCESSÓRIO Nº: 123 - ORIGEM: SEFAZ;"
              "PROCESSO OU ATO CONCESSÓRIO Nº: 456 - ORIGEM: JUSTIÇA FEDERAL; ");
    TobsContCollectionItem& o = n.InfAdic.obsCont.New();
    o.xCampo = "Pedido";
    o.xTexto = "77";
    EXPECT_EQ(d.ManterInfContr(n), "Pedido: 77; ");
    d.ImprimeInfContr = false;
    EXPECT_EQ(d.ManterInfContr(n), "");

    TNFrefCollectionItem& r1 = n.Ide.NFref.New();
    r1.refNFe = "35261211222333000181550010000010011123456785";
    TNFrefCollectionItem& r2 = n.Ide.NFref.New();
    r2.refNFe = "35261211222333000181550010000010021123456780";
    TNFrefCollectionItem& r3 = n.Ide.NFref.New();
    r3.refNFe = "35261211222333000181650010000010021123456780";
    d.QuebraLinhaEmDetalhamentos = false;
    // Positions 21 and 22 of a key hold the model, 55 for NF-e and 65 for NFC-e. The caption is
    // printed when the model changes, so the second key, also 55, has none and the third starts a
    // new caption.
    EXPECT_EQ(d.ManterDocreferenciados(n),
              "NFe Ref.:(3526 1211 2223 3300 0181 5500 1000 0010 0111 2345 6785), "
              "(3526 1211 2223 3300 0181 5500 1000 0010 0211 2345 6780), "
              "NFCe Ref.:(3526 1211 2223 3300 0181 6500 1000 0010 0211 2345 6780) - ");

    EXPECT_EQ(d.ManterContingencia(n), "");
    n.Ide.tpEmis = teSVCAN;
    EXPECT_EQ(d.ManterContingencia(n), "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;");
    n.Ide.tpEmis = teDPEC;
    // The start and the reason of the contingency keep their captions even when the note has
    // neither.
    EXPECT_EQ(d.ManterContingencia(n),
              "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
              "DATA/HORA INÍCIO:  ;MOTIVO CONTINGÊNCIA:  ;");

    n.Ide.tpEmis = teFSDA;
    n.procNFe.cStat = 100;
    n.procNFe.nProt = "135";
    n.procNFe.dhRecbto = EncodeDateTime(2026, 1, 2, 3, 4, 5);
    // Status 100 means authorised, which selects this caption; the number and the time of receipt
    // follow it.
    EXPECT_EQ(d.ManterProtocolo(n), "PROTOCOLO DE AUTORIZAÇÃO DE USO: 135 02/01/2026 03:04:05;");
    n.Dest.ISUF = "123456789";
    EXPECT_EQ(d.ManterSuframa(n), "INSCRIÇÃO SUFRAMA: 123456789;");
    // Payments stay out of the additional data until the setting places them there.
    EXPECT_EQ(d.ManterPagamentos(n), "");
    d.ExibeCampoDePagamento = eipAdicionais;
    EXPECT_EQ(d.ManterPagamentos(n), "Pagamento(s): (Cartão de Crédito R$30,00, Dinheiro R$20,00) - ");
    const std::string caixa = d.ManterInformacoesDadosAdicionais(n);
    // In the finished box the semicolons that separate the texts have become line breaks, so none
    // may remain.
    EXPECT_EQ(caixa.find(';'), std::string::npos);
    EXPECT_TRUE(caixa.starts_with("PROTOCOLO DE AUTORIZAÇÃO DE USO: 135 02/01/2026 03:04:05\r\nINSCRIÇÃO SUFRAMA"))
        << caixa;
}

TEST(DANFeTextos, SpecificDetailsOfItems) {
    TDAZaNFeDANFEClass d;
    d.QuebraLinhaEmDetalhamentos = false;
    TNFe n = NFCe();
    TProd& p = n.Det[0].Prod;

    p.veicProd.xCor = "AZUL";
    p.veicProd.nMotor = "M1";
    EXPECT_EQ(d.ManterVeiculos(n, 0), "");  // no chassis: no vehicle
    p.veicProd.chassi = "9BWZZZ377VT004251";
    p.veicProd.anoMod = 2026;
    // Only the listed details are printed: nMotor is filled above but missing from the expected
    // text.
    d.DetVeiculos = {dv_chassi, dv_xCor, dv_anoMod};
    EXPECT_EQ(d.ManterVeiculos(n, 0), " - CHASSI: 9BWZZZ377VT004251 - NOME DA COR: AZUL - ANO DO MODELO: 2026 - ");

    TmedCollectionItem& m = p.med.New();
    m.nLote = "L1";
    m.cProdANVISA = "1234567890123";
    EXPECT_EQ(d.ManterMedicamentos(n, 0), " - C.P. ANVISA 1234567890123 - ");  // 4.00: never the lot
    m.vPMC = 12.5;
    EXPECT_EQ(d.ManterMedicamentos(n, 0), " - C.P. ANVISA 1234567890123 - PMC: R$12,50 - ");
    n.infNFe.Versao = 3.10;
    m.qLote = 2;
    m.dFab = EncodeDate(2026, 1, 2);
    m.dVal = EncodeDate(2027, 1, 2);
    // Layout 3.10 prints the lot, quantity and dates and drops the ANVISA code, the reverse of
    // 4.00.
    EXPECT_EQ(d.ManterMedicamentos(n, 0),
              " - LOTE: L1 - QTD: 2,000 - FAB: 02/01/2026 - VAL: 02/01/2027 - PMC: R$12,50 - ");
    // Back to 4.00, so that the checks below do not run under the older layout.
    n.infNFe.Versao = 4.00;

    p.comb.encerrante.nBico = 3;
    EXPECT_EQ(d.ManterCombustivel(n, 0), "");  // no ANP code: nothing, readings neither
    p.comb.cProdANP = 320102001;
    p.comb.UFcons = "SP";
    p.comb.encerrante.nTanque = 1;
    p.comb.encerrante.vEncIni = 10;
    p.comb.encerrante.vEncFin = 12.5;
    // With the ANP code filled, the pump data set above appears too, its readings with three
    // decimals.
    EXPECT_EQ(d.ManterCombustivel(n, 0),
              " - CÓD. PRODUTO ANP: 320102001 - UF DE CONSUMO: SP - ENCERRANTE - BICO: 3 - TANQUE: 1 - "
              "NO INÍCIO: 10,000 - NO FINAL: 12,500 - ");

    TarmaCollectionItem& a = p.arma.New();
    a.tpArma = taUsoRestrito;
    a.nSerie = "S1";
    d.DetArmamentos = {da_tpArma, da_nSerie};
    EXPECT_EQ(d.ManterArma(n, 0), " - TIPO DE ARMA: 1-USO RESTRITO - No. SÉRIE ARMA: S1 - ");

    TRastroCollectionItem& r = p.rastro.New();
    r.nLote = "R9";
    r.qLote = 1;
    r.dFab = EncodeDate(2026, 3, 4);
    r.dVal = EncodeDate(2026, 9, 4);
    EXPECT_EQ(d.ManterRastro(n, 0), " - LOTE: R9 - QTD: 1,00 - FAB: 04/03/2026 - VAL: 04/09/2026 - ");
    // An empty set of details silences the text although the item still has its lot.
    d.DetRastros.clear();
    EXPECT_EQ(d.ManterRastro(n, 0), "");

    n.Det[1].Imposto.vTotTrib = 1.5;
    EXPECT_EQ(d.ManterValAprox(n, 1), "");
    d.ExibeTotalTributosItem = true;
    // 1,50 being 25,00% means that the percentage is taken over an item value of 6,00.
    EXPECT_EQ(d.ManterValAprox(n, 1), " - Val Aprox Tributos: 1,50 (25,00%)");
}

TEST(DANFeTextos, SettingsThatMoveTogether) {
    TDAZaNFeDANFEClass d;
    d.SetTributosPercentual(ptPersonalizado);
    d.SetTributosPercentualPersonalizado(12.5);
    // The custom percentage is returned whatever the three amounts are.
    EXPECT_EQ(d.ManterVTribPerc(1, 10, 20), 12.5);
    d.SetTributosPercentual(ptValorNF);
    // Leaving the custom mode resets its percentage to 0, and outside that mode the setter has no
    // effect, as the second attempt below shows.
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    // Over the note's value the third argument is the base: 1 of 20 is 5%.
    EXPECT_EQ(d.ManterVTribPerc(1, 10, 20), 5);
    d.SetTributosPercentualPersonalizado(3);
    EXPECT_EQ(d.TributosPercentualPersonalizado(), 0);
    d.SetTributosPercentual(ptValorProdutos);
    // Over the products the second argument is the base; at 0 the result is 0 instead of a
    // division by zero.
    EXPECT_EQ(d.ManterVTribPerc(1, 0, 20), 0);

    d.ImprimeDescAcrescItem = idaiComValor;
    EXPECT_FALSE(d.ManterColunaDesconto(0));
    EXPECT_TRUE(d.ManterColunaDesconto(0.01));
    EXPECT_EQ(d.ManterVDesc(2, 10, 2), 2);
    d.ImprimeDescPorPercentual = true;
    // As a percentage, 2 over 10 times 2 is 10. The next line has a base of 0 and gives 0.
    EXPECT_EQ(d.ManterVDesc(2, 10, 2), 10);
    EXPECT_EQ(d.ManterVDesc(2, 0, 2), 0);

    TDAZaNFeDANFCEClass c;
    c.SetImprimeEmUmaLinha(true);
    c.SetImprimeEmDuasLinhas(true);
    // The two layouts exclude each other: turning one on turns the other off. Turning one off
    // leaves the other as it was.
    EXPECT_FALSE(c.ImprimeEmUmaLinha());
    c.SetImprimeEmUmaLinha(true);
    EXPECT_FALSE(c.ImprimeEmDuasLinhas());
    c.SetImprimeEmDuasLinhas(false);
    EXPECT_TRUE(c.ImprimeEmUmaLinha());

    TNFe n = NFCe();
    EXPECT_EQ(c.ManterDescricaoPagamentos(n.pag[0]), "Cartão de Crédito Visa ");
    c.DescricaoPagamentos = {icaTipo, icaAutorizacao};
    EXPECT_EQ(c.ManterDescricaoPagamentos(n.pag[0]), "Cartão de Crédito - Aut: A1B2C3");
    // Cash has no authorisation code, so the type stands alone, followed by a blank.
    EXPECT_EQ(c.ManterDescricaoPagamentos(n.pag[1]), "Dinheiro ");
}

TEST(DANFeTextos, LinkPdfFolderAndOperationsNotOffered) {
    // Declared first, because the default PDF folder is expected inside it.
    test::TempFolder programa;
    TDAZaNFeDANFEClass d;
    EXPECT_EQ(d.PathPDF(), programa.Path() + "/pdf/");
    d.UsaSeparadorPathPDF = true;
    EXPECT_EQ(d.PathPDF(), programa.Path() + "/pdf/");  // no component: unchanged
    try {
        d.ImprimirEVENTOPDF();
        // Reached only if the call did not throw.
        FAIL();
    } catch (const EDAZaNFeException& e) {
        EXPECT_EQ(e.Message(), "ImprimirEVENTOPDF não implementado em: TDAZaNFeDANFEClass");
    }

    {
        // The inner block destroys the component before the print, which the check after it needs.
        TDAZaNFe nfe;
        d.SetDAZaNFe(&nfe);
        EXPECT_EQ(nfe.DANFE(), &d);
        // The note supplies the issuer's CNPJ and the model that the two settings below turn into
        // parts of the folder.
        TNFe& n = nfe.NotasFiscais().Add().NFe();
        test::MontarNFCeSimples(n);
        nfe.Configuracoes().Arquivos().SepararPorCNPJ = true;
        nfe.Configuracoes().Arquivos().SepararPorModelo = true;
        const std::string pasta = d.PathPDF();
        EXPECT_NE(pasta.find("11222333000181"), std::string::npos) << pasta;
        EXPECT_NE(pasta.find("NFCe"), std::string::npos) << pasta;
        EXPECT_EQ(pasta.back(), '/');
    }
    EXPECT_EQ(d.DAZaNFe(), nullptr);  // the component went: the link is gone

    DANFeQueFalha f;
    // The error must reach the caller, with the flag on during the print and off again afterwards.
    EXPECT_THROW(f.ImprimirDANFECancelado(), Exception);
    EXPECT_TRUE(f.viuCancelada);
    EXPECT_FALSE(f.Cancelada);
}
