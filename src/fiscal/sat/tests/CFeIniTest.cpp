// The CF-e INI form: a whole form read into the document, one table of the edge cases of the
// form (missing sections, older keys, versions) with the two refusals, a form in a file, and the
// issue date and time.

#include <gtest/gtest.h>

#include <functional>

#include "base/Clock.h"
#include "base/Exception.h"
#include "fiscal/sat/pcnCFe.h"
#include "fiscal/sat/pcnCFeW.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// The one-item sale of the application's golden in INI form, older keys mixed with tag names.
const char* kFormaAplicacao = R"([infCFe]
versao=0,08
[Identificacao]
CNPJ=11444777000161
numeroCaixa=1
mod=59
tpAmb=2
[Emitente]
CNPJCPF=11222333000181
IE=110.042.490.114
indRatISSQN=N
cRegTrib=1
UF=SP
[Produto001]
Codigo=101
Descricao=X-BURGUER
NCM=21069090
CFOP=5.102
Unidade=UN
Quantidade=1
ValorUnitario=10,00
vTotTrib=1.23
[ICMS001]
Origem=0
CSOSN=102
[PIS001]
CST=49
[COFINS001]
CST=49
[Total]
vCFeLei12741=1,23
[pag001]
cMP=01
vMP=10.00
)";

// The form mixes tag names with older keys and writes decimals with a comma (10,00) and with a dot
// (1.23), and both must end in the same XML. The expected text is the golden that CFeWriterTest
// gets from MontarCFeAplicacao, so the INI route and the document built in code are held to one
// result.
TEST(CFeIni, ReadsTheFormOfTheApplicationsGolden) {
    TCFe cfe;
    // The form has no signAC key, so the value is put on the document before the load.
    cfe.ide.signAC = test::Base64Exemplo(344);
    ASSERT_TRUE(cfe.LoadFromIni(kFormaAplicacao));
    EXPECT_EQ(cfe.ide.cUF, 35);  // from the issuer's UF
    EXPECT_EQ(cfe.GerarXML(true), test::DadosTeste("cfe-aplicacao-simples-nacional.xml"));
}

// A form and what it gives: the document's values, or the error it raises (the document then
// unchanged).
struct CasoIni {
    // Becomes the test's name through the generator below, so it has to be unique and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* nome;
    // Either the text of a form or the path of one, since LoadFromIni takes both in the same
    // argument.
    std::string ini;
    // Called when erro is empty. The refusal rows leave it empty, and calling an empty
    // std::function would throw std::bad_function_call.
    std::function<void(const TCFe&)> verificar;
    // An empty text selects the success branch of the test. Otherwise it is compared with the
    // whole message of the exception.
    std::string erro = "";
};

// The table is built on the first call and then shared. A new row needs either a check or an error
// text, because the test picks its branch by the error alone.
const std::vector<CasoIni>& CasosIni() {
    static const std::vector<CasoIni> casos = {
        {"ItemAusenteTerminaOsItens", "[Produto001]\ncProd=1\n[Produto003]\ncProd=3\n",
         [](const TCFe& c) {
             // Sections are read by consecutive number. Produto002 is absent, so the reading stops
             // there and Produto003 is never reached, which leaves one item and not two.
             ASSERT_EQ(c.Det.Count(), 1);
             EXPECT_EQ(c.Det[0].nItem, 1);
         }},
        {"CodigoAntigoDoProduto", "[Produto001]\nCodigo=ABC\nValorDesconto=0,5\nCombustivel=1\n",
         [](const TCFe& c) {
             ASSERT_EQ(c.Det.Count(), 1);
             EXPECT_EQ(c.Det[0].Prod.cProd, "ABC");
             // The older key ValorDesconto takes a decimal comma: "0,5" becomes 0.5.
             EXPECT_EQ(double(c.Det[0].Prod.vDesc), 0.5);
             EXPECT_TRUE(c.Det[0].Prod.EhCombustivel);
             // Combustivel=1 sets the fuel flag but leaves the rounding rule at irArredondamento,
             // since the form gives no value for that rule.
             EXPECT_EQ(c.Det[0].Prod.indRegra, irArredondamento);
         }},
        {"PagamentoVazioCaiParaPagto", "[pag001]\ncMP=\nvMP=9\n[Pagto001]\ncMP=03\nvMP=12.5\ncAdmC=7\n",
         [](const TCFe& c) {
             // An empty cMP in pag001 ends that family of sections with no payment, and the 9 is
             // dropped. The Pagto family is then tried, so the single payment is the one of 12.5.
             ASSERT_EQ(c.Pagto.Count(), 1);
             EXPECT_EQ(c.Pagto[0].cMP, mpCartaodeCredito);
             EXPECT_EQ(double(c.Pagto[0].vMP), 12.5);
             EXPECT_EQ(c.Pagto[0].cAdmC, 7);
         }},
        {"PISDoTotalNosDoisTotais", "[Total]\nvPIS=1.50\nValorCOFINS=2,25\n[ISSQNtot]\nValorCONFINSISS=0.75\n",
         [](const TCFe& c) {
             // The PIS amount of [Total] goes to both totals: one vPIS=1.50 gives 1.5 twice.
             // COFINS is read from each section on its own, 2.25 from [Total] and 0.75 from
             // [ISSQNtot].
             EXPECT_EQ(double(c.Total.ICMSTot.vPIS), 1.5);
             EXPECT_EQ(double(c.Total.ISSQNtot.vPIS), 1.5);
             EXPECT_EQ(double(c.Total.ICMSTot.vCOFINS), 2.25);
             EXPECT_EQ(double(c.Total.ISSQNtot.vCOFINS), 0.75);
         }},
        {"ObservacaoDoFiscoPor008", "[infCFe]\nversao=0.08\n[ObsFisco001]\nxCampo=xCampo1\nxTexto=texto\n",
         [](const TCFe& c) {
             // Under 0.08 the observation goes into the document's own list, and the list inside
             // InfAdic has to stay empty.
             ASSERT_EQ(c.obsFisco.Count(), 1);
             EXPECT_EQ(c.obsFisco[0].xTexto, "texto");
             EXPECT_EQ(c.InfAdic.obsFisco.Count(), 0);
         }},
        {"ObservacaoDoFiscoPor007", "[infCFe]\nversao=0.07\n[ObsFisco001]\nCampo=c1\nTexto=t1\n[ObsFisco002]\nCampo=\n",
         [](const TCFe& c) {
             // Under 0.07 the same section fills the list in InfAdic instead. ObsFisco002 has an
             // empty Campo, so it adds nothing and the count stays at 1.
             ASSERT_EQ(c.InfAdic.obsFisco.Count(), 1);
             EXPECT_EQ(c.InfAdic.obsFisco[0].xCampo, "c1");
             EXPECT_EQ(c.obsFisco.Count(), 0);
         }},
        {"ImpostosDoItem",
         "[Produto001]\ncProd=1\n[OBSFISCODET001001]\nxCampoDet=campo\nxTextoDet=texto\n[OBSFISCODET001002]\n"
         "xTextoDet=sem campo\n[ICMS001]\nCST=40\n[PIS001]\nCST=99\nQuantidade=2\nValorAliquota=0,10\n"
         "[PISST001]\nValorBase=3\nAliquotaPerc=0,0165\n[ISSQN001]\nAliquota=5\ncNatOp=1\nMunicipioFatoGerador=3550308\n",
         [](const TCFe& c) {
             const pcnCFe::TDetCollectionItem& d = c.Det[0];
             // The section name holds two numbers, the item and then the observation.
             // OBSFISCODET001002 has a text but no xCampoDet, so one observation is left.
             ASSERT_EQ(d.Prod.obsFiscoDet.Count(), 1);
             EXPECT_EQ(d.Imposto.ICMS.CST, cst40);
             // ICMS001 gives no origin, so the value expected here is the default one.
             EXPECT_EQ(d.Imposto.ICMS.orig, oeNacional);
             EXPECT_EQ(d.Imposto.PIS.CST, pis99);
             // Quantidade and ValorAliquota of the PIS section fill the pair for tax by quantity:
             // 2 goes to qBCProd and 0,10 to vAliqProd.
             EXPECT_EQ(double(d.Imposto.PIS.qBCProd), 2.0);
             EXPECT_EQ(double(d.Imposto.PIS.vAliqProd), 0.1);
             // Four decimals have to survive, because 0,0165 cut to two would become 0.02.
             EXPECT_EQ(double(d.Imposto.PISST.pPis), 0.0165);
             EXPECT_EQ(d.Imposto.COFINS.CST, cof01);  // no COFINS section
             EXPECT_EQ(d.Imposto.ISSQN.cNatOp, 1);
             EXPECT_EQ(d.Imposto.ISSQN.cMunFG, 3550308);
             // ISSQN001 has no key for the tax incentive, so this is the default as well.
             EXPECT_EQ(d.Imposto.ISSQN.indIncFisc, iiSim);
         }},
        {"AutorizacaoDoCartaoSoDesde009", "[infCFe]\nversao=0.09\n[pag001]\ncMP=04\ncAut=XYZ\n[pag002]\ntpag=03\n",
         [](const TCFe& c) {
             ASSERT_EQ(c.Pagto.Count(), 1);  // pag002 has no cMP
             EXPECT_EQ(c.Pagto[0].cAut, "XYZ");
         }},
        {"NumerosQueNaoSaoNumeros", "[Identificacao]\nnumeroCaixa=abc\n[Produto001]\ncProd=1\nQuantidade=1.234,5\n",
         [](const TCFe& c) {
             EXPECT_EQ(c.ide.numeroCaixa, 7);  // the current value
             // A dot for thousands together with a decimal comma is not accepted as a number. The
             // quantity becomes 0, not 1234.5, while numeroCaixa above keeps what it had.
             EXPECT_EQ(c.Det[0].Prod.qCom, 0.0);
         }},
        {"XMLNaoEFormaINI", "<CFe><infCFe/></CFe>", {}, "String INI informada não é válida."},
        {"NomeLongoDemais", std::string(300, 'a'), {}, "String INI informada não é válida."},
        {"TextoVazio", "", {}, "String INI informada não é válida."},
        {"ArquivoQueNaoExiste", "/nao/existe/cfe.ini", {}, "Arquivo: /nao/existe/cfe.ini não encontrado."},
    };
    return casos;
}

// Empty fixture that ties the rows of CasosIni to the test body below.
class CFeIniCaso : public testing::TestWithParam<CasoIni> {};

TEST_P(CFeIniCaso, ReadsTheFormOrRefusesIt) {
    const CasoIni& caso = GetParam();
    TCFe cfe;
    // A value no form in the table contains, so the row with numeroCaixa=abc can show that the
    // earlier value stays.
    cfe.ide.numeroCaixa = 7;
    if (caso.erro.empty()) {
        ASSERT_TRUE(cfe.LoadFromIni(caso.ini));
        caso.verificar(cfe);
        return;
    }
    // A refusal is tried on a filled document, since on an empty one "unchanged" would prove
    // nothing. The sample has one item and cash register 1, which replaces the 7 above.
    test::MontarCFeAplicacao(cfe);
    try {
        cfe.LoadFromIni(caso.ini);
        // ADD_FAILURE records the failure without leaving the test, so the checks after the catch
        // still run.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), caso.erro);
    }
    EXPECT_EQ(cfe.Det.Count(), 1);
    EXPECT_EQ(cfe.ide.numeroCaixa, 1);
}

INSTANTIATE_TEST_SUITE_P(Formas, CFeIniCaso, testing::ValuesIn(CasosIni()),
                         [](const testing::TestParamInfo<CasoIni>& i) { return i.param.nome; });

TEST(CFeIni, ReadsAFormFromAFile) {
    test::TempFolder pasta;
    pasta.Write("cfe.ini", "[Produto001]\ncProd=9\n");
    TCFe cfe;
    // The same method that reads form text opens the file when it is given a path.
    EXPECT_TRUE(cfe.LoadFromIni(pasta.File("cfe.ini")));
    ASSERT_EQ(cfe.Det.Count(), 1);
    EXPECT_EQ(cfe.Det[0].Prod.cProd, "9");
}

TEST(CFeIni, ReadsTheIssueDateAndTime) {
    // With the clock fixed, a day or time the form does not supply has one known value, 4 March
    // 2026 at 05:06:07.
    Clock::SetFixed(EncodeDateTime(2026, 3, 4, 5, 6, 7));
    // dhEmi sets day and time together, so a dhEmi with just a day gives midnight and hEmi is
    // ignored. With dEmi or Emissao the day comes from the form, and a missing hEmi takes the
    // clock's time: Emissao=15/12/2026 gives 05:06:07 on that day. Values that cannot be read,
    // such as 2026-12-15, 25:99:00 or a dhEmi holding just a time, leave the clock's day and time.
    const struct {
        const char* identificacao;
        TDateTime esperado;
    } casos[] = {
        {"dhEmi=15/12/2026 12:30:45", EncodeDateTime(2026, 12, 15, 12, 30, 45)},
        {"dhEmi=15/12/2026\nhEmi=10:00:00", EncodeDateTime(2026, 12, 15, 0, 0, 0)},
        {"dEmi=15/12/2026\nhEmi=10:20:30", EncodeDateTime(2026, 12, 15, 10, 20, 30)},
        {"Emissao=15/12/2026", EncodeDateTime(2026, 12, 15, 5, 6, 7)},
        {"dEmi=2026-12-15\nhEmi=25:99:00", EncodeDateTime(2026, 3, 4, 5, 6, 7)},
        {"dhEmi=12:30:45", EncodeDateTime(2026, 3, 4, 5, 6, 7)},
        {"", EncodeDateTime(2026, 3, 4, 5, 6, 7)},
    };
    for (const auto& c : casos) {
        TCFe cfe;
        // The nCFe line gives the section a key even in the row whose text is empty.
        ASSERT_TRUE(cfe.LoadFromIni(std::string("[Identificacao]\n") + c.identificacao + "\nnCFe=1\n"));
        EXPECT_EQ(cfe.ide.DataHoraEmissao(), c.esperado) << c.identificacao;
    }
    // The fixed time is shared by the whole process and would otherwise reach the tests that run
    // after this one.
    Clock::Reset();
}

}  // namespace
}  // namespace vantre
