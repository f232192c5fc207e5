// The CF-e writer: golden documents (the application's form of a one-item sale and the full form
// of a normal-regime sale under layouts 0.07 and 0.08, byte-exact and well-formed), then one
// table of format and alert cases over the fields of the layout.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fiscal/sat/pcnCFeW.h"
#include "fiscal/sat/tests/CFeExemplos.h"

namespace vantre {
namespace {

// Holds one run by value, so the results can still be compared after the writer is gone.
struct Escrito {
    std::string xml;  // with the declaration, as TCFe::GerarXML gives it
    // Kept in the order the writer raised them, which follows the order of the groups in the XML,
    // and compared in that order.
    std::vector<std::string> alertas;
    bool ok = false;
};

// Uses a new writer on each call because the alert list of a reused one carries over. The document
// is not const, since writing sets its signature URI.
Escrito Escrever(TCFe& cfe, bool apenasAplicacao) {
    TCFeW w(cfe);
    Escrito r;
    r.ok = w.GerarXml(apenasAplicacao);
    // The writer's own text has no XML declaration. It is added here so that the result can be
    // compared with the goldens and with TCFe::GerarXML.
    r.xml = std::string(kDeclaracaoXML) + w.Gerador.ArquivoFormatoXML;
    r.alertas = w.Gerador.ListaDeAlertas;
    return r;
}

// Item 2 of the full sample has both ways of computing the tax filled in, by percentage and by
// quantity. This alert and the next one are therefore expected wherever that sample is written in
// full.
const std::string kAlertaPISOutr =
    "TAG:<CFe><det nItem=\"2\"><imposto><PIS> ID:Q06/PISOutr(Grupo PIS outras operações) - As TAG <vBC> e <pPIS> "
    "não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>.";
const std::string kAlertaCOFINSOutr =
    "TAG:<CFe><det nItem=\"2\"><imposto><COFINS> ID:S06/COFINSOutr(Grupo COFINS outras operações) - As TAG <vBC> e "
    "<pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e <vAliqProd>.";

// ---- Golden documents -------------------------------------------------------------------------

struct CasoGolden {
    const char* arquivo;
    // Fills an empty document, and it is a function so that the layout version can be chosen for
    // each golden.
    std::function<void(TCFe&)> montar;
    // True writes the form an application sends, false the full form with the key and the
    // signature.
    bool apenasAplicacao;
    // The complete list in order, not a part of it. An empty one also means that the writer has to
    // report success.
    std::vector<std::string> alertas;
};

class CFeWriterGolden : public testing::TestWithParam<CasoGolden> {};

TEST_P(CFeWriterGolden, WritesTheGoldenDocument) {
    const CasoGolden& caso = GetParam();
    TCFe cfe;
    caso.montar(cfe);
    const Escrito escrito = Escrever(cfe, caso.apenasAplicacao);
    EXPECT_EQ(escrito.xml, test::DadosTeste(caso.arquivo, &escrito.xml));
    EXPECT_EQ(escrito.alertas, caso.alertas);
    // The result is false as soon as there is an alert, yet the text is still written to the end.
    // The two full goldens are compared in this state.
    EXPECT_EQ(escrito.ok, caso.alertas.empty());
    EXPECT_TRUE(test::BemFormado(caso.arquivo));
    // The document's own GerarXML gives the same text and keeps it.
    EXPECT_EQ(cfe.GerarXML(caso.apenasAplicacao), escrito.xml);
    EXPECT_EQ(cfe.XMLOriginal(), escrito.xml);
}

INSTANTIATE_TEST_SUITE_P(
    Documentos, CFeWriterGolden,
    testing::Values(CasoGolden{"cfe-aplicacao-simples-nacional.xml", test::MontarCFeAplicacao, true, {}},
                    CasoGolden{"cfe-completo-regime-normal-007.xml",
                               [](TCFe& c) { test::MontarCFeCompleto(c, 0.07); }, false,
                               {kAlertaPISOutr, kAlertaCOFINSOutr}},
                    CasoGolden{"cfe-completo-regime-normal-008.xml",
                               [](TCFe& c) { test::MontarCFeCompleto(c, 0.08); }, false,
                               {kAlertaPISOutr, kAlertaCOFINSOutr}}),
    [](const testing::TestParamInfo<CasoGolden>& i) { return "Golden" + std::to_string(i.index); });

TEST(CFeWriter, SetsTheSignatureUriToTheWrittenIdAndWritesNoBlockForAnUnsignedDocument) {
    TCFe cfe;
    test::MontarCFeCompleto(cfe, 0.08);
    // Just the effect on the document matters here: the writer fills the URI from the Id it has
    // written.
    Escrever(cfe, false);
    EXPECT_EQ(cfe.signature.URI, std::string("#CFe") + test::kChaveVenda);

    // Emptying the certificate is enough for the document to count as unsigned, and the whole
    // Signature block is then left out.
    cfe.signature.X509Certificate.clear();
    const Escrito escrito = Escrever(cfe, false);
    EXPECT_EQ(escrito.xml.find("<Signature"), std::string::npos);
    EXPECT_TRUE(escrito.xml.ends_with("</infCFe></CFe>"));
}

TEST(CFeWriter, NamesItsFileAfterTheKeyDigits) {
    TCFe cfe;
    // The key is given with its prefix, and the file name must hold the digits alone.
    cfe.infCFe.ID = std::string("CFe") + test::kChaveVenda;
    EXPECT_EQ(TCFeW(cfe).ObterNomeArquivo(), std::string(test::kChaveVenda) + "-cfe.xml");
}

TEST(CFeWriter, GivesTheSameTextOnASecondRun) {
    TCFe cfe;
    test::MontarCFeCompleto(cfe, 0.08);
    TCFeW w(cfe);
    w.GerarXml(false);
    const std::string primeiro = w.Gerador.ArquivoFormatoXML;
    // The text is built anew on the second run and not added to the first. The alerts do add up:
    // two from each run make the four counted below.
    w.GerarXml(false);
    EXPECT_EQ(w.Gerador.ArquivoFormatoXML, primeiro);
    EXPECT_EQ(w.Gerador.ListaDeAlertas.size(), 4u);  // the alert list is not emptied between runs
}

// ---- Formats and alerts -----------------------------------------------------------------------

struct CasoFormato {
    // Also the name of the test, so it must be unique and free of spaces and accents.
    const char* nome;
    // Changes the application's one-item sale, which the test fills in beforehand. A row that
    // needs the full sample swaps it in through Completo.
    std::function<void(TCFe&)> ajustar;
    bool apenasAplicacao;
    // Fragments looked for one by one. A fragment that spans several tags also fixes their order
    // and that nothing stands between them.
    std::vector<std::string> contem;
    std::vector<std::string> naoContem;
    // Compared as a whole, so a row about a format fails as well when an unexpected alert appears.
    std::vector<std::string> alertas;
};

// Needs a document that has at least one item, which both samples give.
pcnCFe::TDetCollectionItem& Item(TCFe& c) { return c.Det[0]; }

// Turns the first item into a service. With a rate the writer gives the ISSQN group and no ICMS,
// the rate as 005.00 and the nature of operation as 01. The municipality code has to pass the
// writer's check, or the rows that use this would gain an alert.
void Servico(TCFe& c) {
    pcnCFe::TISSQN& iss = Item(c).Imposto.ISSQN;
    iss.cNatOp = 1;
    iss.vAliq = 5;
    iss.cMunFG = 3550308;
}

// The eleven MP groups of the case of eleven payments: the form's cash payment and ten more.
std::string OnzePagamentos() {
    // One payment of 10.00 and ten of 1.00 make eleven groups. The ten are created without a kind
    // of payment, and their code 01 is the default, cash.
    std::string r = "<pgto><MP><cMP>01</cMP><vMP>10.00</vMP></MP>";
    for (int i = 0; i < 10; ++i) r += "<MP><cMP>01</cMP><vMP>1.00</vMP></MP>";
    return r + "</pgto>";
}

void Completo(TCFe& c) {
    // The test has already filled in the application's sale, so it is removed first and nothing of
    // it mixes with the full one.
    c.Clear();
    test::MontarCFeCompleto(c, 0.08);
}

// Rows cover padding, cutting, optional groups and checks. A value that fails a check is still
// written as it is and reported by an alert, so these rows expect both the bad value and its
// message.
const std::vector<CasoFormato>& CasosFormato() {
    // The state registration is reduced to its digits and fitted to twelve places: ten digits gain
    // two spaces and fourteen lose the last two, without an alert. A customer number of fourteen
    // digits goes out as CNPJ. The short "123" goes out as a CPF filled with zeros to 00000000123,
    // which then fails the check.
    static const std::vector<CasoFormato> casos = {
        {"CaixaComTresDigitos", [](TCFe&) {}, true, {"<numeroCaixa>001</numeroCaixa>", "<qCom>1.0000</qCom>"}, {}, {}},
        {"ServicoNatOpEAliquota", Servico, true,
         {"<ISSQN><vDeducISSQN>0.00</vDeducISSQN><vAliq>005.00</vAliq><cMunFG>3550308</cMunFG><cNatOp>01</cNatOp>"
          "<indIncFisc>2</indIncFisc></ISSQN>"},
         {"<ICMS>"}, {}},
        {"ServicoSemValoresSoPISeCOFINS",
         [](TCFe& c) {
             // A service with no rate or amounts: ICMS is left out because the item is a service,
             // ISSQN because it has nothing to state, and the taxes begin directly with PIS.
             Item(c).Imposto.ISSQN.cNatOp = 1;
             Item(c).Imposto.ISSQN.cMunFG = 3550308;
         },
         true,
         {"<imposto><vItem12741>1.23</vItem12741><PIS><PISSN><CST>49</CST></PISSN></PIS><COFINS>"},
         {"<ICMS>", "<ISSQN>"}, {}},
        {"CombustivelTresCasas",
         [](TCFe& c) {
             // The flag alone gives the price three decimals and the rule T. The item's own
             // indRegra is not touched here.
             Item(c).Prod.EhCombustivel = true;
             Item(c).Prod.vUnCom = 4.599;
         },
         true, {"<vUnCom>4.599</vUnCom><indRegra>T</indRegra>"}, {}, {}},
        {"NaoCombustivelDuasCasas",
         [](TCFe& c) {
             // The opposite case: truncation is asked for, but the item is not fuel, so 4.599 is
             // written as 4.60 and the rule as A. The written rule follows the flag and not
             // indRegra.
             Item(c).Prod.indRegra = irTruncamento;
             Item(c).Prod.vUnCom = 4.599;
         },
         true, {"<vUnCom>4.60</vUnCom><indRegra>A</indRegra>"}, {}, {}},
        {"IEDezDigitosComPontos", [](TCFe& c) { c.Emit.IE = "12.345.678-90"; }, true, {"<IE>1234567890  </IE>"}, {}, {}},
        {"IEQuatorzeDigitosCortada", [](TCFe& c) { c.Emit.IE = "12345678901234"; }, true, {"<IE>123456789012</IE>"}, {},
         {}},
        {"NumeroDoEnderecoComZeros",
         [](TCFe& c) {
             c.Entrega.xLgr = "RUA A";
             // A numeric house number is filled with zeros to three digits, so 7 becomes 007.
             c.Entrega.nro = "7";
             c.Entrega.xBairro = "CENTRO";
             c.Entrega.xMun = "SAO PAULO";
             c.Entrega.UF = "SP";
         },
         true, {"<entrega><xLgr>RUA A</xLgr><nro>007</nro><xBairro>CENTRO</xBairro>"}, {}, {}},
        {"NumeroDoEnderecoComLetra",
         [](TCFe& c) {
             c.Entrega.xLgr = "RUA A";
             // A number with a letter in it is written as given, with no zeros added.
             c.Entrega.nro = "12A";
             c.Entrega.xBairro = "CENTRO";
             c.Entrega.xMun = "SAO PAULO";
             c.Entrega.UF = "SP";
         },
         true, {"<nro>12A</nro>"}, {}, {}},
        {"SemGTINDesde010", [](TCFe& c) { c.infCFe.versaoDadosEnt = 0.10; }, true,
         {"<infCFe versaoDadosEnt=\"0.10\">", "<cProd>101</cProd><cEAN>SEM GTIN</cEAN><xProd>"}, {}, {}},
        {"SemGTINAntesDe010", [](TCFe&) {}, true, {"<cProd>101</cProd><xProd>"}, {"<cEAN>"}, {}},
        {"ClienteCPF", [](TCFe& c) { c.Dest.CNPJCPF = "123.456.789-09"; }, true, {"<dest><CPF>12345678909</CPF></dest>"},
         {}, {}},
        {"ClienteCNPJ", [](TCFe& c) { c.Dest.CNPJCPF = "11.222.333/0001-81"; }, true,
         {"<dest><CNPJ>11222333000181</CNPJ></dest>"}, {}, {}},
        {"ClienteTresDigitosViraCPF", [](TCFe& c) { c.Dest.CNPJCPF = "123"; }, true, {"<dest><CPF>00000000123</CPF>"},
         {}, {"TAG:<CFe><dest> ID:E03/CPF(CPF) - Conteúdo inválido."}},
        {"ClienteCNPJInvalido", [](TCFe& c) { c.Dest.CNPJCPF = "11222333000100"; }, true,
         {"<dest><CNPJ>11222333000100</CNPJ>"}, {}, {"TAG:<CFe><dest> ID:E02/CNPJ(CNPJ) - Conteúdo inválido."}},
        {"ClienteVazioSoOGrupo", [](TCFe&) {}, true, {"<dest></dest>"}, {"<CPF>"}, {}},
        {"OnzePagamentosTodosEscritos",
         [](TCFe& c) {
             // Ten more payments beside the one in the sample pass the limit of ten. All eleven
             // are still written, and the excess is reported once.
             for (int i = 0; i < 10; ++i) c.Pagto.New().vMP = 1;
         },
         true, {OnzePagamentos()}, {},
         {"TAG:<CFe><pgto> ID:WA02/MP(Grupo de informações sobre Pagamento do CFe) - Número de ocorrências maior "
          "que o máximo permitido - Máximo 10."}},
        {"MaisDeQuinhentosItens",
         [](TCFe& c) {
             while (c.Det.Count() < 501) {
                 pcnCFe::TDetCollectionItem& det = c.Det.New();
                 det.Assign(c.Det[0]);
                 // Numbered after Assign, so that whatever the copy brings from the first item
                 // cannot replace it. The count already includes the new item, which makes the
                 // last one 501.
                 det.nItem = c.Det.Count();
             }
         },
         true, {"<det nItem=\"501\">"}, {},
         {"TAG:<CFe> ID:H02/nItem(Numero do item) - Número de ocorrências maior que o máximo permitido - Máximo 500."}},
        {"UFInvalida",
         [](TCFe& c) {
             c.Entrega.xLgr = "RUA A";
             c.Entrega.nro = "1";
             c.Entrega.xBairro = "CENTRO";
             c.Entrega.xMun = "SAO PAULO";
             c.Entrega.UF = "XX";
         },
         true, {"<UF>XX</UF>"}, {}, {"TAG:<CFe><entrega> ID:G07/UF(Sigla da UF) - Conteúdo inválido."}},
        {"MunicipioInvalido",
         [](TCFe& c) {
             Servico(c);
             // One digit away from 3550308, the code that raises no alert in the other service
             // rows.
             Item(c).Imposto.ISSQN.cMunFG = 3550309;
         },
         true, {"<cMunFG>3550309</cMunFG>"}, {},
         {"TAG:<CFe><det nItem=\"1\"><imposto><ISSQN> ID:U06/cMunFG(Código do Município FG) - Conteúdo inválido."}},
        {"CodigoUFInvalidoNaFormaCompleta",
         [](TCFe& c) {
             Completo(c);
             // cUF is written in the full form, hence Completo. Its alert comes before the two of
             // the full sample because ide is written before the items.
             c.ide.cUF = 99;
         },
         false, {"<cUF>99</cUF>"}, {},
         {"TAG:<CFe><ide> ID:B02/cUF(Código IBGE da UF) - Conteúdo inválido.", kAlertaPISOutr, kAlertaCOFINSOutr}},
        {"ListaDeServicosSoComAOpcao",
         [](TCFe& c) {
             Servico(c);
             // An unknown service code passes without an alert, because the check of the list is
             // off unless the writer's options turn it on.
             Item(c).Imposto.ISSQN.cListServ = "99.99";
         },
         true, {"<cListServ>99.99</cListServ>"}, {}, {}},
        {"CampoDeObservacaoLongoEVazio",
         [](TCFe& c) {
             Completo(c);
             // A name over the limit is reported but not cut, unlike the state registration.
             c.obsFisco[0].xCampo = "UM NOME DE CAMPO LONGO DEMAIS";
             // Two spaces are trimmed to nothing, so the attribute is written empty and the alert
             // says that no value was given. The observations come after the items, so both alerts
             // follow those of PIS and COFINS.
             c.obsFisco[1].xCampo = "  ";
         },
         false, {"<obsFisco xCampo=\"UM NOME DE CAMPO LONGO DEMAIS\">", "<obsFisco xCampo=\"\">"}, {},
         {kAlertaPISOutr, kAlertaCOFINSOutr,
          "TAG:<CFe> ID:ZA02/xCampo(Identificação do Campo) - Tamanho maior que o máximo permitido.",
          "TAG:<CFe> ID:ZA02/xCampo(Identificação do Campo) - Nenhum valor informado."}},
        {"DescontoSobreSubtotalNaAplicacao", [](TCFe& c) { c.Total.DescAcrEntr.vAcresSubtot = 0.5; }, true,
         {"<total><DescAcrEntr><vAcresSubtot>0.50</vAcresSubtot></DescAcrEntr><vCFeLei12741>"}, {}, {}},
        {"InscricaoMunicipalERegimeISSQN",
         [](TCFe& c) {
             // The two optional fields of the issuer must come between IE and indRatISSQN, and the
             // long fragment expected below fixes that order.
             c.Emit.IM = "12345678";
             c.Emit.cRegTribISSQN = RTISSMEEPP;
         },
         true, {"<IE>110042490114</IE><IM>12345678</IM><cRegTribISSQN>6</cRegTribISSQN><indRatISSQN>N</indRatISSQN>"},
         {}, {}},
        {"AutorizacaoDoCartaoDesde009",
         [](TCFe& c) {
             // cAut needs layout 0.09. The administrator's code 7 is filled with zeros to 007 and
             // comes before it.
             c.infCFe.versaoDadosEnt = 0.09;
             c.Pagto[0].cAut = "123456";
             c.Pagto[0].cAdmC = 7;
         },
         true, {"<MP><cMP>01</cMP><vMP>10.00</vMP><cAdmC>007</cAdmC><cAut>123456</cAut></MP>"}, {}, {}},
    };
    return casos;
}

class CFeWriterFormato : public testing::TestWithParam<CasoFormato> {};

TEST_P(CFeWriterFormato, WritesTheFieldAndItsAlerts) {
    const CasoFormato& caso = GetParam();
    TCFe cfe;
    test::MontarCFeAplicacao(cfe);
    // Runs after the sample is filled in, so a row states just what differs from a valid sale that
    // gives no alert.
    caso.ajustar(cfe);
    const Escrito escrito = Escrever(cfe, caso.apenasAplicacao);
    for (const std::string& trecho : caso.contem) EXPECT_NE(escrito.xml.find(trecho), std::string::npos) << trecho;
    for (const std::string& trecho : caso.naoContem) EXPECT_EQ(escrito.xml.find(trecho), std::string::npos) << trecho;
    EXPECT_EQ(escrito.alertas, caso.alertas);
    EXPECT_EQ(escrito.ok, caso.alertas.empty());
}

INSTANTIATE_TEST_SUITE_P(Campos, CFeWriterFormato, testing::ValuesIn(CasosFormato()),
                         [](const testing::TestParamInfo<CasoFormato>& i) { return i.param.nome; });

TEST(CFeWriter, ChecksTheServiceListOnlyWhenAsked) {
    TCFe cfe;
    test::MontarCFeAplicacao(cfe);
    Servico(cfe);
    Item(cfe).Imposto.ISSQN.cListServ = "99.99";
    TCFeW w(cfe);
    // The option belongs to the writer and not to the document, so it has to be set again on the
    // second writer below.
    w.Opcoes.ValidarListaServicos = true;
    EXPECT_FALSE(w.GerarXml(true));
    EXPECT_EQ(w.Gerador.ListaDeAlertas,
              std::vector<std::string>{"TAG:<CFe><det nItem=\"1\"><imposto><ISSQN> ID:U07/cListServ(Lista Prestação de "
                                       "Serviços) - Conteúdo inválido."});
    Item(cfe).Imposto.ISSQN.cListServ = "16.01";
    // A new writer, because the alert of the first run stays in the list of w. The document is the
    // same, with the service code now one from the list.
    TCFeW valido(cfe);
    valido.Opcoes.ValidarListaServicos = true;
    EXPECT_TRUE(valido.GerarXml(true));
}

}  // namespace
}  // namespace vantre
