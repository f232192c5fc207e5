// The Sweda STX driver in the component against the simulated printer: the codec on its own
// against the protocol's literal frames, then a whole sale that ends in the peer's fiscal memory,
// the model's row, and the peer's scripted faults.
#include <chrono>
#include <functional>

#include "SimuladorTeste.h"
#include "SwedaSTXTeste.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/CodecSwedaSTX.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/LigacoesTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::CodecSwedaSTX;
using test::BytesDoHex;

TEST(CodecSwedaSTX, DecodesTheProtocolsFramesAndBuildsItsBlocks) {
    CodecSwedaSTX codec;
    test::ECFPeerPedido p;
    ASSERT_EQ(codec.FimDoQuadro(BytesDoHex("02 2B 33 34 03")), 0u);  // the check byte has not come
    ASSERT_EQ(codec.FimDoQuadro(BytesDoHex("02 2B 33 34 03 97 06")), 6u);
    EXPECT_EQ(codec.FimDoQuadro("x"), test::ECFPeerCodec::Lixo);
    ASSERT_TRUE(codec.Decodifica(BytesDoHex("02 2B 33 34 03 97"), p));
    EXPECT_EQ(p.Comando, "34");
    EXPECT_EQ(p.Sequencia, 43);
    EXPECT_TRUE(p.Campos.empty());
    test::ECFPeerPedido q;
    ASSERT_TRUE(codec.Decodifica(BytesDoHex("02 2C 30 31 03 92"), q));
    EXPECT_EQ(q.Comando, "01");
    EXPECT_EQ(q.Sequencia, 44);
    test::ECFPeerPedido r;
    ASSERT_TRUE(codec.Decodifica(BytesDoHex("02 FE 33 34 03 6A"), r));
    EXPECT_EQ(r.Sequencia, 254);
    EXPECT_FALSE(codec.Decodifica(BytesDoHex("02 2B 33 34 03 98"), r));
    test::ECFPeerPedido v;
    ASSERT_TRUE(codec.Decodifica(test::QuadroSTX(50, "02|1,000|1|2,50|UN|T18,00%|Produto|T"), v));
    EXPECT_EQ(v.Campos, (std::vector<std::string>{"1,000", "1", "2,50", "UN", "T18,00%", "Produto", "T"}));
    EXPECT_EQ(codec.Recebido(v), "\x06");
    EXPECT_EQ(codec.Rejeita("x"), "\x15");
    // Blocks: the layout, and a run compressed as the driver expands it.
    EXPECT_EQ(CodecSwedaSTX::Bloco(43, "34", '+', "0000", "AB"), test::BlocoSTX(43, "34", '+', "0000", "AB"));
    EXPECT_EQ(CodecSwedaSTX::Comprime("XXXXXX"), "X\x1B$");
    EXPECT_EQ(CodecSwedaSTX::Comprime("XXX"), "XXX");
    EXPECT_EQ(TDAZaECFSwedaSTX::ExpandeRepeticoes(CodecSwedaSTX::Comprime(std::string(200, ' ') + "fim")),
              std::string(200, ' ') + "fim");
}

class SwedaSTXSimulador : public test::NoSimulador {
protected:
    SwedaSTXSimulador()
        : NoSimulador(ecfSwedaSTX, &CriaDriverECF<TDAZaECFSwedaSTX>, std::make_unique<CodecSwedaSTX>()) {}
};

TEST_F(SwedaSTXSimulador, ASaleThroughTheComponentEndsInThePeersMemory) {
    Ativa();
    EXPECT_EQ(ecf.ECF().ModeloStr(), "SWEDA");
    EXPECT_EQ(ecf.Colunas(), 56);
    const std::string coo = ecf.NumCupom();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN");
    ecf.VendeItem("2", "CAFE", "F1", 2, 3.00, 0, "UN");
    ecf.SubtotalizaCupom(-0.50);
    ecf.EfetuaPagamento("01", 10);
    ecf.FechaCupom("OBRIGADO");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(StrToIntDef(ecf.NumCupom(), 0), StrToIntDef(coo, 0) + 1);
    peer.Memoria([](TDAZaECF& e, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(e.Estado(), estLivre);
        EXPECT_EQ(v.Cupom().Itens().Count(), 2);
        EXPECT_DOUBLE_EQ(v.Subtotal(), 8.0);
        EXPECT_DOUBLE_EQ(v.TotalPago(), 10.0);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 8.5);
        EXPECT_DOUBLE_EQ(v.TotalDescontos(), 0.5);
    });
    ecf.LeituraX();
    EXPECT_EQ(peer.Executados("02"), 2);
    EXPECT_EQ(peer.Executados("15"), 1);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(SwedaSTXSimulador, TheMemorysRefusalsComeBackAsTheBrandsCodes) {
    Ativa();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.EfetuaPagamento("01", 10); }).rfind(
                  "Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0058) ", 0),
              0u);
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(SwedaSTXSimulador, ThePeersFaultsGetTheProtocolsAnswers) {
    Ativa();
    peer.Nak(1);
    EXPECT_EQ(ecf.Estado(), estLivre);  // a NAK is tried again at once
    peer.VerificacaoErrada(1);
    EXPECT_EQ(ecf.Estado(), estLivre);  // the block is refused and comes again
    peer.Ocupado(1);  // a busy printer refuses the command, which does not run
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.LeituraX(); }),
              "Erro retornado pela Impressora: SWEDA\r\n\r\nErro (0098) Processando...");
    EXPECT_EQ(peer.Executados("15"), 0);
    peer.StatusEspontaneo();
    EXPECT_EQ(ecf.Estado(), estLivre);
    peer.Divide(3, 100);
    EXPECT_EQ(ecf.Estado(), estLivre);
    peer.Divide(1, 0);
    peer.Lixo("\x7F\x10zz");
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.Falha(), "");
}

// The reply of a reading ("15|TXT"), which the simulated memory does not make: 20 text blocks and
// the final answer.
std::string LeituraSTX(const std::string& resposta) {
    const int seq = uint8_t(resposta[1]);
    std::string r;
    for (int i = 1; i <= 20; ++i) r += CodecSwedaSTX::Bloco(seq, "15", '>', "0", "LINHA " + std::to_string(i) + "\n");
    return r + CodecSwedaSTX::Bloco(seq, "15", '+', "0000", "");
}

// A reading whose text blocks come slowly, longer in all than a few time-outs, is read whole:
// each new block is progress.
TEST_F(SwedaSTXSimulador, AReadingWhoseBlocksComeSlowlyIsReadWhole) {
    Ativa();
    ecf.SetTimeOut(1);
    peer.Altera([](test::ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
        return envio == test::ECFPeer::Envio::Resposta && comando == "15" ? LeituraSTX(bytes) : bytes;
    });
    peer.Divide(10, 400);
    const auto inicio = std::chrono::steady_clock::now();
    std::vector<std::string> linhas;
    ecf.LeituraXSerial(linhas);
    EXPECT_GT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
              TDAZaECFClass::kTemposResposta + 0.5);
    ASSERT_EQ(linhas.size(), 20u);
    EXPECT_EQ(linhas[0], "LINHA 1");
    EXPECT_EQ(linhas[19], "LINHA 20");
    EXPECT_EQ(peer.Falha(), "");
}

// A printer that keeps answering a reading without ever ending it (for 8 seconds here, a few
// time-outs of 1 second being the bound), and one that keeps saying it still prints, or keeps
// feeding its status without ever finishing it: each wait ends a few time-outs after it began
// with the printer "não está respondendo", and the next command finds the line clear.
struct CasoSTXQueNaoPara {
    const char* nome;
    bool imprimindo;  // the wait for the end of printing (LeituraX), else the reply (LeituraXSerial)
    std::function<std::string(const std::string& bytes)> alimentacao;  // the bytes kept coming after the reply
};

TEST_F(SwedaSTXSimulador, APrinterThatKeepsAnsweringIsLeftAfterAFewTimeOuts) {
    const std::vector<CasoSTXQueNaoPara> casos = {
        {"the same text block", false,
         [](const std::string& b) {
             const std::string r = LeituraSTX(b);
             return r.substr(0, r.find('\x03') + 2);
         }},
        {"progress notices", false,
         [](const std::string& b) { return CodecSwedaSTX::Bloco(uint8_t(b[1]), "15", '!', "0054", ""); }},
        {"another command's answer", false,
         [](const std::string& b) { return CodecSwedaSTX::Bloco(uint8_t(b[1]) == 43 ? 44 : 43, "15", '+', "0000", ""); }},
        {"noise", false, [](const std::string&) { return std::string("\x7F\x10"); }},
        {"the status of a printer still printing", true, {}},
        {"a status that never ends", true, [](const std::string&) { return std::string("x"); }},
    };
    Ativa();
    ecf.SetTimeOut(1);
    for (const CasoSTXQueNaoPara& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto inicio = std::chrono::steady_clock::now();
        const auto fim = inicio + std::chrono::seconds(8);
        peer.Altera([&](test::ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
            if (envio != test::ECFPeer::Envio::Resposta || std::chrono::steady_clock::now() > fim) return bytes;
            if (comando == "15" && !caso.imprimindo) {
                peer.Alimenta(caso.alimentacao(bytes), 50, 8000);
                return std::string();
            }
            if (comando == "34" && caso.imprimindo) {
                if (caso.alimentacao) {
                    peer.Alimenta(caso.alimentacao(bytes), 50, 8000);
                    return std::string();
                }
                std::string b = bytes;  // the document's state: a report still printing
                b[10] = 'E';
                b.back() = char(Soma8(b.substr(0, b.size() - 1)));
                return b;
            }
            return bytes;
        });
        std::vector<std::string> linhas;
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] {
                      if (caso.imprimindo)
                          ecf.LeituraX();
                      else
                          ecf.LeituraXSerial(linhas);
                  }),
                  "Impressora SWEDA não está respondendo");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
                  TDAZaECFClass::kTemposResposta + 1.0);
        peer.Altera(nullptr);
        EXPECT_EQ(ecf.Estado(), estLivre);
    }
    EXPECT_EQ(peer.Falha(), "");
}

TEST(SwedaSTXModelo, TheModelsRowCreatesTheDriver) {
    test::LinhaModeloECF linha{ecfSwedaSTX, nullptr};
    TDAZaECF ecf;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetModelo(ecfSwedaSTX); }),
              "Modelo ecfSwedaSTX ainda não disponível nesta versão");
    RegistraDriversECF();
    ecf.SetModelo(ecfSwedaSTX);
    EXPECT_NE(dynamic_cast<TDAZaECFSwedaSTX*>(&ecf.ECF()), nullptr);
}

// The protocol takes a price of any length, never one that is not a number.
TEST_F(SwedaSTXSimulador, APriceThatIsNoNumberIsRefusedBeforeAnythingIsSent) {
    Ativa();
    ecf.AbreCupom();
    ecf.VendeItem("1", "PRODUTO", "T01", 1, 2.50, 0, "UN");
    // The driver itself: the component reads the printer's registers again after the first item.
    TDAZaECFClass& driver = ecf.ECF();
    EXPECT_EQ(peer.RecusaSemEnvio([&] {
        driver.VendeItem("2", "CAFE", "F1", 1, std::numeric_limits<double>::infinity(), 0, "UN", "%", "D", -1);
    }),
              "Valor Unitário: valor inválido (INF)");
    EXPECT_EQ(peer.Itens(), 1);
}

}  // namespace
}  // namespace vantre
