// The ESC/ECF driver's registers and tables through the component against the simulated printer:
// the tables read from the peer's fiscal memory, programmed into it, and looked up by their
// folded descriptions.
#include <gtest/gtest.h>

#include <string>

#include "ecf/componente/DAZaECF.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/SimuladorMarcaTeste.h"

namespace vantre::test {
namespace {

using std::string;

// Runs the component and the ESC/ECF driver against a simulated printer and checks the tables on
// both sides: in the component's own lists and in the peer's memory, reached inside the Memoria
// callback. One test asks the codec for register replies directly, with no activation. The other
// must call Ativa first, then programs a rate and three descriptions, checks them in the memory
// and looks the descriptions up again through the component.
class EscECFTabelasSimulador : public SimuladorDaMarca<CodecEscECF> {
protected:
    EscECFTabelasSimulador() : SimuladorDaMarca(ecfEscECF, &CriaDriverECF<TDAZaECFEscECF>) {}
};

TEST_F(EscECFTabelasSimulador, TheCodecAnswersTheVoucherAndReportTablesFromTheMemory) {
    peer.Memoria([this](TDAZaECF& e, TDAZaECFVirtualClass&) {
        string troco = "Troco", geral = "Geral";
        e.ProgramaComprovanteNaoFiscal(troco, "");
        e.ProgramaRelatoriosGerenciais(geral);
        string dados;
        ASSERT_TRUE(CodecEscECF::RegistroDeTabela(peer, "12|0", dados));
        EXPECT_NE(dados.find("|Troco|"), string::npos) << dados;
        ASSERT_TRUE(CodecEscECF::RegistroDeTabela(peer, "3|0", dados));
        EXPECT_EQ(dados.back(), '|');
        ASSERT_TRUE(CodecEscECF::RegistroDeTabela(peer, "13|0", dados));
        EXPECT_NE(dados.find("|Geral|"), string::npos) << dados;
        // RegistroDeTabela gives no reply for register 5; the false is the result under test, so
        // dados is not looked at.
        EXPECT_FALSE(CodecEscECF::RegistroDeTabela(peer, "5|0", dados));
    });
}

TEST_F(EscECFTabelasSimulador, TablesAreReadProgrammedAndLookedUpThroughTheComponent) {
    Ativa();
    EXPECT_EQ(ecf.ECF().ModeloStr(), "EPSON");
    EXPECT_EQ(ecf.ECF().SubModeloECF(), "SIMULADO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    ASSERT_EQ(ecf.Aliquotas().Count(), 1);
    EXPECT_EQ(ecf.Aliquotas()[0].Indice, "T07");
    ecf.ProgramaAliquota(7, 'T');
    ASSERT_EQ(ecf.Aliquotas().Count(), 2);
    EXPECT_DOUBLE_EQ(ecf.Aliquotas()[1].Aliquota, 7.00);

    string descricao = "Cartão Crédito Parcelado";
    ecf.ProgramaFormaPagamento(descricao, true);
    // The folded text comes back through the argument, cut to 15 characters with its trailing
    // space; the memory below holds it without that space.
    EXPECT_EQ(descricao, "Cartao Credito ");
    string sangria = "Retirada de Caixa";
    ecf.ProgramaComprovanteNaoFiscal(sangria, "-");
    string relatorio = "Relatório Diário";
    ecf.ProgramaRelatoriosGerenciais(relatorio);

    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass&) {
        bool sete = false;
        for (const auto& a : e.Aliquotas()) sete = sete || (a.Aliquota == 7 && a.Tipo() == 'T');
        EXPECT_TRUE(sete);
        bool forma = false;
        for (const auto& f : e.FormasPagamento()) forma = forma || (f.Descricao == "Cartao Credito" && f.PermiteVinculado);
        EXPECT_TRUE(forma);
        // The new entry is expected last, whatever the table held before; the ASSERT keeps Count()
        // - 1 from becoming -1.
        ASSERT_GE(e.ComprovantesNaoFiscais().Count(), 1);
        EXPECT_EQ(e.ComprovantesNaoFiscais()[e.ComprovantesNaoFiscais().Count() - 1].Descricao, "Retirada de Cai");
        ASSERT_GE(e.RelatoriosGerenciais().Count(), 1);
        EXPECT_EQ(e.RelatoriosGerenciais()[e.RelatoriosGerenciais().Count() - 1].Descricao, "Relatorio Diari");
    });

    TDAZaECFFormaPagamento* f = ecf.AchaFPGDescricao("Cartão Crédito", false, true);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->PermiteVinculado);
    // The 17 characters fold to "RETIRADA DE CAI", which matches the stored "Retirada de Cai"
    // because case is ignored here.
    EXPECT_NE(ecf.AchaCNFDescricao("RETIRADA DE CAIXA", false, true), nullptr);
    // An exact search that keeps case still succeeds, since the 16 characters given are cut to
    // "Relatorio Diari" as well.
    EXPECT_NE(ecf.AchaRGDescricao("Relatório Diário", true, false), nullptr);
    ecf.LerTotaisRelatoriosGerenciais();
    ecf.LerTotaisComprovanteNaoFiscal();
    EXPECT_DOUBLE_EQ(ecf.ECF().TotalNaoTributado(), 0);
}

}  // namespace
}  // namespace vantre::test
