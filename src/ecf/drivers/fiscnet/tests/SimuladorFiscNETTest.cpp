// The FiscNET driver against the simulated printer (ECFPeer with the FiscNET codec): the codec on
// its own against the protocol's literal frames, one golden sale transcript, and the component
// driving the printer through its model row.
#include <limits>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FiscNETTeste.h"
#include "base/DateTime.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/fiscnet/DAZaECFFiscNET.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/CaminhosTeste.h"
#include "support/ecf/CodecFiscNET.h"
#include "support/ecf/DonoECFTeste.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::CodecFiscNET;

// ---- the codec on its own ----

TEST(FiscNETCodec, HostFramesOfTheProtocolDecode) {
    CodecFiscNET codec;
    struct Caso {
        std::string quadro;
        int sequencia;
        std::string comando;
        std::vector<std::string> campos;
    };
    const Caso casos[] = {
        {"{7;AbreGaveta;;14}", 7, "AbreGaveta", {}},
        {"{8;LeInteiro;NomeInteiro=\"COO\";30}", 8, "LeInteiro", {"NomeInteiro=COO"}},
        {"{250;X;T=\"a\\\"b\" U=\"a\\\\b\" V=\"\\x41\\xE7\" D=#09/03/2024# N=-2,5;59}",
         250,
         "X",
         {"T=a\"b", "U=a\\b", "V=A\xE7", "D=09/03/2024", "N=-2,5"}},
    };
    for (const Caso& c : casos) {
        ASSERT_EQ(codec.FimDoQuadro(c.quadro), c.quadro.size()) << c.quadro;
        test::ECFPeerPedido p;
        ASSERT_TRUE(codec.Decodifica(c.quadro, p)) << c.quadro;
        EXPECT_EQ(p.Sequencia, c.sequencia);
        EXPECT_EQ(p.Comando, c.comando);
        EXPECT_EQ(p.Campos, c.campos);
    }
    // A "}" inside a text is no end; a frame whose length is wrong does not decode.
    const std::string comChave = "{3;ImprimeTexto;TextoLivre=\"a};b\";33}";
    EXPECT_EQ(codec.FimDoQuadro(comChave.substr(0, 31)), 0u);
    EXPECT_EQ(codec.FimDoQuadro(comChave + "{4"), comChave.size());
    test::ECFPeerPedido p;
    EXPECT_FALSE(codec.Decodifica("{7;AbreGaveta;;15}", p));
    EXPECT_EQ(codec.FimDoQuadro("x{7"), test::ECFPeerCodec::Lixo);
}

TEST(FiscNETCodec, RepliesCarryValuesOrTheErrorsNameAndCircumstance) {
    test::ECFPeer peer(std::make_unique<CodecFiscNET>());
    test::ECFPeerPedido p;
    p.Sequencia = 8;
    test::ECFPeerResultado ok;
    ok.Dados = "ValorInteiro=1";
    EXPECT_EQ(peer.Codec().Responde(p, ok, peer), "{8;0;ValorInteiro=1;19}");
    test::ECFPeerResultado erro;
    erro.Ok = false;
    erro.Erro = "8000 ErroCMDEstadoInvalido";
    erro.Mensagem = "Cupom não aberto";
    EXPECT_EQ(peer.Codec().Responde(p, erro, peer),
              "{8;8000;NomeErro=\"ErroCMDEstadoInvalido\" Circunstancia=\"Cupom n\\xC6o aberto\";76}");
    EXPECT_EQ(CodecFiscNET::ValorTexto("T", "a\"b\n"), "T=\"a\\x22b\\x0A\"");
}

// ---- against the simulated printer ----

class FiscNETSimulador : public ::testing::Test {
protected:
    FiscNETSimulador() : peer(std::make_unique<CodecFiscNET>()) {}

    void ConectaDriver() {
        dono.Dispositivo.SetPorta(peer.Path());
        dono.Dispositivo.Serial().SetLines(peer.Linhas());
        driver = &dono.Cria<TDAZaECFFiscNET>();
        driver->SetIntervaloAposComando(0);
        driver->SetTimeOut(2);
        driver->SetRetentar(false);
        peer.Start();
    }
    void ConectaComponente() {
        ecf.SetModelo(ecfFiscNET);
        ecf.SetPorta(peer.Path());
        ecf.Device()->Serial().SetLines(peer.Linhas());
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(2);
        ecf.SetReTentar(false);
        ecf.SetExibeMensagem(false);
        peer.Start();
        ecf.Ativar();
    }

    test::PausasInstantaneas pausas;
    test::LinhaModeloECF linha{ecfFiscNET, nullptr};  // the row as RegistraDriversECF leaves it, put back after
    test::ECFPeer peer;
    test::TDonoECFTeste dono;
    TDAZaECFFiscNET* driver = nullptr;
    TDAZaECF ecf;
};

TEST_F(FiscNETSimulador, TheGoldenSaleTranscript) {
    ConectaDriver();
    driver->Ativar();
    EXPECT_EQ(driver->Colunas(), 48);
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "-2", 1, 2.5, 0, "UN", "$", "D", -1);
    driver->SubtotalizaCupom(-0.5, "");
    driver->EfetuaPagamento("0", 5, "", false, 0);
    driver->FechaCupom("", 0);
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 1);
        EXPECT_DOUBLE_EQ(v.Subtotal(), 2.0);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 5.0);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        EXPECT_DOUBLE_EQ(v.TotalDescontos(), 0.5);
        EXPECT_DOUBLE_EQ(v.TotalSubstituicaoTributaria(), 2.0);
    });
    const int coo = peer.COO();
    driver->LeituraX();
    driver->ReducaoZ(EncodeDateTime(2024, 3, 9, 23, 0, 0));
    EXPECT_GT(peer.COO(), coo);

    std::vector<std::string> esperado;
    std::ifstream f(test::NasFontes("src/ecf/drivers/fiscnet/tests/golden/venda_fiscnet.txt"));
    for (std::string l; std::getline(f, l);)
        if (!l.empty() && l[0] != '#') esperado.push_back(l);
    ASSERT_EQ(esperado.size(), 22u);
    EXPECT_EQ(peer.Transcricao(), esperado) << peer.TranscricaoTexto();
    EXPECT_EQ(peer.Falha(), "");
}

// The consumer went with the opening and is given again before the closing: the printer has
// identified one already and refuses the second; the coupon closes all the same.
TEST_F(FiscNETSimulador, AConsumerRefusedAtTheClosingStillClosesTheCoupon) {
    ConectaDriver();
    driver->Ativar();
    driver->Consumidor().AtribuiConsumidor("12345678909", "MARIA", "RUA A, 1");
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "-2", 2, 2.5, 0, "UN", "$", "D", -1);
    driver->Consumidor().AtribuiConsumidor("98765432100", "JOSE", "");
    driver->SubtotalizaCupom(0, "");
    driver->EfetuaPagamento("0", 5, "", false, 0);
    driver->FechaCupom("", 0);
    EXPECT_EQ(peer.Executados("IdentificaConsumidor"), 1);
    EXPECT_EQ(peer.Executados("EncerraDocumento"), 1);
    EXPECT_FALSE(driver->Consumidor().Enviado());
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 5.0);
    });
    EXPECT_EQ(peer.Falha(), "");
}

// The transcript's form of bytes: "H> 7B 31 ...".
std::string LinhaHost(const std::string& bytes) {
    std::string r = "H>";
    static const char hexa[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) r += std::string(" ") + hexa[c >> 4] + hexa[c & 15];
    return r;
}

TEST_F(FiscNETSimulador, ASubtotalOfZeroSendsNothingButTheCouponIsInPayment) {
    ConectaDriver();
    driver->Ativar();
    driver->AbreCupom();
    driver->VendeItem("1", "CAFE", "-2", 2, 1.5, 0, "UN", "$", "D", -1);
    driver->SubtotalizaCupom(0, "");
    EXPECT_EQ(peer.Executados("AcresceSubtotal"), 0);
    EXPECT_EQ(peer.Estado(), estVenda);
    EXPECT_EQ(driver->Estado(), estPagamento);
    driver->EfetuaPagamento("0", 3, "", false, 0);
    driver->FechaCupom("", 0);
    EXPECT_EQ(driver->Estado(), estLivre);
    EXPECT_DOUBLE_EQ(peer.GrandeTotal(), 3.0);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(FiscNETSimulador, AReportOf600CharactersGoesInTwoBlocks) {
    std::string texto, primeiro;
    for (int i = 0; i < 12; ++i) texto.append(47, char('a' + i)).append("\n");
    texto += std::string(24, 'z');
    for (int i = 0; i < 10; ++i) primeiro.append(47, char('a' + i)).append("\\x0A");
    ConectaDriver();
    driver->Ativar();
    driver->AbreRelatorioGerencial(0);
    driver->LinhaRelatorioGerencial(texto, 0);
    driver->FechaRelatorio();
    EXPECT_EQ(peer.Executados("ImprimeTexto"), 2);
    EXPECT_EQ(peer.Estado(), estLivre);
    const std::vector<std::string> t = peer.Transcricao();
    // Activation 4, the report's check and opening 2: the first block is the seventh frame.
    ASSERT_GT(t.size(), 12u);
    EXPECT_EQ(t[12], LinhaHost(test::QuadroFiscNET(7, "ImprimeTexto", "TextoLivre=\"" + primeiro + "\"")));
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(FiscNETSimulador, TheComponentSellsThroughTheModelRowAndReadsTheDayTotals) {
    RegistraDriversECF();
    ASSERT_NE(ConstrutorECF(ecfFiscNET), nullptr);
    ConectaComponente();
    EXPECT_EQ(ecf.ModeloStr(), "FiscNET: DAZa - Simulador");
    ecf.AbreCupom();
    ecf.VendeItem("7891", "PAO", "FF", 2, 1.25);
    EXPECT_EQ(ecf.Estado(), estVenda);
    EXPECT_DOUBLE_EQ(ecf.Subtotal(), 2.5);
    ecf.EfetuaPagamento("0", 10);
    ecf.FechaCupom("Volte sempre");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.Estado(), estLivre);
    EXPECT_DOUBLE_EQ(ecf.GrandeTotal(), 2.5);
    // The payment forms' day totals begin at index 01: 00 answers 11017 once.
    ecf.LerTotaisFormaPagamento();
    ASSERT_GE(ecf.FormasPagamento().Count(), 1);
    EXPECT_DOUBLE_EQ(ecf.FormasPagamento()[0].Total, 10);  // paid in DINHEIRO (the change is apart)
    EXPECT_EQ(peer.Executados("LeMoeda"), 5);  // subtotal, GT, [00], [01], TotalDiaDinheiro
    // A sale outside a coupon: the memory refuses, in the printer's words.
    const std::string erro = test::MensagemDoErro<EDAZaECFErro>([&] { ecf.VendeItem("1", "X", "FF", 1, 1); });
    EXPECT_NE(erro.find("Erro: 8000 - ErroCMDEstadoInvalido\n"), std::string::npos) << erro;
    EXPECT_EQ(peer.Falha(), "");
}

// The protocol takes a price of any length, never one that is not a number.
TEST_F(FiscNETSimulador, APriceThatIsNoNumberIsRefusedBeforeAnythingIsSent) {
    ConectaDriver();
    driver->Ativar();
    driver->AbreCupom();
    EXPECT_EQ(peer.RecusaSemEnvio([&] {
        driver->VendeItem("1", "PAO", "0", 1, std::numeric_limits<double>::infinity(), 0, "UN", "%", "D", -1);
    }),
              "Valor Unitário: valor inválido (INF)");
    EXPECT_EQ(peer.Itens(), 0);
}

// A serial reading whose text the printer never ends (the same part to every "LeImpressao", for
// 8 seconds here) ends a few time-outs after its last new part, the printer "não está
// respondendo".
TEST_F(FiscNETSimulador, AReadingWhoseTextNeverEndsIsLeftAfterAFewTimeOuts) {
    RegistraDriversECF();
    ConectaComponente();
    ecf.SetTimeOut(1);
    const auto inicio = std::chrono::steady_clock::now();
    peer.Altera([&](test::ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
        if (envio != test::ECFPeer::Envio::Resposta || std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8))
            return bytes;
        const int cont = StrToIntDef(bytes.substr(1, bytes.find(';') - 1), 0);
        if (comando == "EmiteLeituraX") return CodecFiscNET::Resposta(cont, 0, "");
        if (comando == "LeImpressao") return CodecFiscNET::Resposta(cont, 0, CodecFiscNET::ValorTexto("TextoImpressao", "LINHA\r\n"));
        return bytes;
    });
    std::vector<std::string> linhas;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { ecf.LeituraXSerial(linhas); }),
              "Impressora " + ecf.ECF().ModeloStr() + " não está respondendo");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
              TDAZaECFClass::kTemposResposta + 1.0);
}

}  // namespace
}  // namespace vantre
