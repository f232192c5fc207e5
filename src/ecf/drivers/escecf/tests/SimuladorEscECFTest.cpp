// The component on the ESC/ECF driver against the simulated printer (ECFPeer with the ESC/ECF
// codec): a whole sale into the peer's fiscal memory, the frames of its documents written from the
// protocol rules, and the brands' differences.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/escecf/DAZaECFEscECFDriver.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/TempFolder.h"
#include "support/ecf/CodecEscECF.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/MensagemDoErro.h"
#include "support/ecf/PausasInstantaneas.h"
#include "support/ecf/TranscricaoTeste.h"

namespace vantre::test {
namespace {

using std::string;
using std::vector;

class EscECFSimulador {
public:
    explicit EscECFSimulador(const string& marca) : peer(std::make_unique<CodecEscECF>(marca)) {
        RegistraDriversECF();
        ecf.SetModelo(ecfEscECF);
        ecf.SetPorta(peer.Path());
        ecf.Device()->Serial().SetLines(peer.Linhas());
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(2);
        ecf.SetReTentar(false);
        ecf.SetExibeMensagem(false);
        Driver().SetNomeArqMemoria(pasta.File("memoria.txt"));
        if (getenv("ESCECF_LOG")) ecf.SetArqLOG(getenv("ESCECF_LOG"));
    }
    CodecEscECF& Codec() { return static_cast<CodecEscECF&>(peer.Codec()); }
    TDAZaECFEscECF& Driver() { return static_cast<TDAZaECFEscECF&>(ecf.ECF()); }
    // Every line of the transcript, its side mark kept ("H> ..." / "P< ...").
    string Transcricao() const { return peer.TranscricaoTexto(); }

    // The exchange of one command, as the rules write it: the frame, ACK, ENQ 0, the reply block.
    static string Troca(int seq, int cmd, const vector<string>& params, const string& dados) {
        return "H> " + HexDosBytes(CodecEscECF::Quadro(seq, cmd, 0, params)) + "\nP< 06\nH> 05 00\nP< " +
               HexDosBytes(CodecEscECF::Bloco(seq, cmd, 0, 0, string("\x01\0\0\0", 4), dados)) + "\n";
    }

    PausasInstantaneas pausas;
    TempFolder pasta;
    ECFPeer peer;
    TDAZaECF ecf;
};

// Where `trecho` starts in the transcript at or after `de`; npos when absent.
size_t Acha(const string& transcricao, const string& trecho, size_t de) { return transcricao.find(trecho, de); }

// The first host frame of command `cmd` with these parameters at or after `de`, whatever its
// sequence number, checked whole (its check byte counts the sequence): its position, or npos.
size_t AchaQuadro(const string& t, int cmd, const vector<string>& params, size_t de = 0) {
    const string modelo = HexDosBytes(CodecEscECF::Quadro(0, cmd, 0, params));
    const string corpo = modelo.substr(5, modelo.size() - 8);  // without SOH, SEQ and the check
    for (size_t achado = t.find(corpo, de); achado != string::npos; achado = t.find(corpo, achado + 1)) {
        if (achado < 5) continue;
        const int seq = std::stoi(t.substr(achado - 2, 2), nullptr, 16);
        const string inteiro = HexDosBytes(CodecEscECF::Quadro(seq, cmd, 0, params));
        if (t.compare(achado - 5, inteiro.size(), inteiro) == 0) return achado - 5;
    }
    return string::npos;
}

// The whole host line that holds the frame at `pos`.
string LinhaDe(const string& t, size_t pos) {
    const size_t ini = t.rfind("H> ", pos);
    return t.substr(ini, t.find('\n', pos) - ini);
}

TEST(EscECFSimulador, AnEpsonSaleFromTheComponentEndsInThePeersMemory) {
    EscECFSimulador s("EPSON");
    s.peer.Start();
    s.ecf.Ativar();
    EXPECT_EQ(s.ecf.ModeloStr(), "EPSON");
    s.ecf.AbreCupom();
    s.ecf.VendeItem("1", "CAFE", "FF", 1, 2.5);
    const int executadosAntes = s.peer.Executados("29");
    s.ecf.SubtotalizaCupom(0);
    EXPECT_EQ(s.peer.Executados("29"), executadosAntes);  // nothing sent for a subtotal of 0
    EXPECT_EQ(s.ecf.Estado(), estPagamento);
    s.ecf.EfetuaPagamento("01", 2.5);
    EXPECT_DOUBLE_EQ(s.ecf.TotalPago(), 2.5);
    s.Codec().OcupadoDepois(1);  // the coupon's close is busy once after its ACK
    s.ecf.FechaCupom();
    s.Codec().OcupadoAntes(1);  // the X reading is refused busy once before its ACK: sent again
    s.ecf.LeituraX();
    s.ecf.ReducaoZ();
    EXPECT_EQ(s.peer.Falha(), "");
    s.peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
        EXPECT_EQ(std::stoi(memoria.NumCRZ()), 1);
    });
    for (const char* c : {"1", "2", "4", "5", "20", "21"}) EXPECT_EQ(s.peer.Executados(c), 1) << c;

    // The frames of the documents, in order, as the rules build them.
    const string t = s.Transcricao();
    size_t pos = Acha(t, "H> 16\nP< 16 ", 0);  // synchronisation: SYN, SYN and the last sequence
    ASSERT_EQ(pos, 0u) << t;
    const int primeiro = std::stoi(t.substr(12, 2), nullptr, 16) + 1;
    pos = Acha(t, "H> " + HexDosBytes(CodecEscECF::Quadro(primeiro, 26, 0, {"15", "0"})) + "\nP< 06\nH> 05 00\n", 0);
    EXPECT_NE(pos, string::npos) << t;
    struct Passo {
        int cmd;
        vector<string> params;
    } passos[] = {
        {1, {"", "", ""}},
        {2, {"001", "CAFE", "F1", "UN", "1000", "3", "250", "2", "T"}},
        {4, {"01", "250", "1", "", "7"}},
        {5, {"0", "1", ""}},
        {20, {"0"}},
        {21, {"", "", "0"}},
    };
    for (const Passo& p : passos) {
        const size_t achado = AchaQuadro(t, p.cmd, p.params, pos);
        ASSERT_NE(achado, string::npos) << "comando " << p.cmd << "\n" << t;
        pos = achado;
    }
    // The Z reduction's whole exchange: its frame, ACK, ENQ 0 and the last (only) block.
    const size_t z = AchaQuadro(t, 21, {"", "", "0"});
    ASSERT_NE(z, string::npos);
    const int seqZ = std::stoi(t.substr(z + 3, 2), nullptr, 16);
    EXPECT_EQ(t.substr(z - 3, EscECFSimulador::Troca(seqZ, 21, {"", "", "0"}, "").size()),
              EscECFSimulador::Troca(seqZ, 21, {"", "", "0"}, ""));
    // DC1 after the ACK of the close: polled again with ENQ 0; DC1 before the ACK of the X
    // reading: the same frame sent again.
    const size_t f = AchaQuadro(t, 5, {"0", "1", ""});
    EXPECT_EQ(t.find("P< 06\nH> 05 00\nP< 11 00 00 00 00 00\nH> 05 00\nP< 01 ", f), t.find("P< 06\n", f)) << t;
    const size_t xi = AchaQuadro(t, 20, {"0"});
    const string quadroX = LinhaDe(t, xi);
    EXPECT_NE(t.find(quadroX + "\nP< 11 00 00 00 00 00\n" + quadroX + "\nP< 06\n", xi - 3), string::npos) << t;
}

// A printer busy for ever after its ACK, or answering every status request with the same block of
// a longer reply (for 8 seconds here, a few time-outs of 1 second being the bound): the reply's
// wait ends a few time-outs after it began, the printer "não está respondendo", and the next
// command finds the line clear.
TEST(EscECFSimulador, APrinterThatKeepsAnsweringIsLeftAfterAFewTimeOuts) {
    EscECFSimulador s("EPSON");
    s.peer.Start();
    s.ecf.Ativar();
    s.ecf.SetTimeOut(1);
    for (const bool ocupada : {true, false}) {
        SCOPED_TRACE(ocupada ? "busy" : "the same block");
        const auto inicio = std::chrono::steady_clock::now();
        s.peer.Altera([&, ocupada](test::ECFPeer::Envio envio, const string& controle, const string& bytes) {
            if (envio != test::ECFPeer::Envio::Controle || controle.empty() || controle[0] != '\x05' ||
                std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8))
                return bytes;
            return ocupada ? CodecEscECF::Curta('\x11', 0, string(4, '\0'))
                           : CodecEscECF::Bloco(s.Codec().UltimaSequencia(), 26, 0, 0, string(4, '\0'), "1|");
        });
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { s.ecf.AbreGaveta(); }), "Impressora EPSON não está respondendo");
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
                  TDAZaECFClass::kTemposResposta + 1.0);
        s.peer.Altera(nullptr);
        EXPECT_NO_THROW(s.ecf.AbreGaveta());
    }
    EXPECT_EQ(s.peer.Falha(), "");
}

// Cash movements and the printer's functions from the component into the peer's memory.
TEST(EscECFSimulador, CashMovementsAndPrinterFunctionsReachTheMemory) {
    EscECFSimulador s("EPSON");
    s.peer.Start();
    s.ecf.Ativar();
    const int cooAntes = s.peer.COO();
    s.ecf.Sangria(10, "TROCO");
    s.ecf.Suprimento(5.25, "");
    s.ecf.AbreGaveta();
    s.ecf.CortaPapel();
    s.ecf.IdentificaOperador("MARIA");
    s.ecf.LeituraMemoriaFiscal(1, 1, true);
    EXPECT_EQ(s.peer.Falha(), "");
    EXPECT_GE(s.peer.COO(), cooAntes + 2);
    for (const char* c : {"6", "11", "154", "22"}) EXPECT_EQ(s.peer.Executados(c), 1) << c;
    EXPECT_EQ(s.peer.Executados("23"), 2);
    const string t = s.Transcricao();
    EXPECT_NE(AchaQuadro(t, 23, {"2", "1000", string("TROCO") + '\0'}), string::npos) << t;
    EXPECT_NE(AchaQuadro(t, 23, {"1", "525", string(1, '\0')}), string::npos) << t;
    EXPECT_NE(AchaQuadro(t, 154, {"MARIA"}), string::npos) << t;
    EXPECT_NE(AchaQuadro(t, 22, {"0", "2", "2", "1", "1"}), string::npos) << t;
}

// The same sale on the other brands: what differs on the wire.
TEST(EscECFSimulador, BrandsDifferInTheirItemAndClosingLines) {
    const struct {
        const char* marca;
        const char* modelo;
        int colunas;
    } casos[] = {{"BEMATECH S.A.", "BEMATECH S.A.", 48}, {"DARUMA AUTOMACAO", "DARUMA AUTOMACAO", 48},
                 {"EPSON", "EPSON", 57}};
    for (const auto& c : casos) {
        EscECFSimulador s(c.marca);
        s.peer.Start();
        s.ecf.Ativar();
        EXPECT_EQ(s.ecf.ModeloStr(), c.modelo);
        EXPECT_EQ(s.Driver().Colunas(), c.colunas) << c.marca;
        s.ecf.AbreCupom();
        s.ecf.VendeItem("7", "CAFE", "FF", 1.5, 2, 0, "UN");
        s.ecf.EfetuaPagamento("01", 3, "", false);
        s.ecf.FechaCupom("OBRIGADO\nVOLTE");
        EXPECT_EQ(s.peer.Falha(), "") << c.marca;
        s.peer.Memoria([&](TDAZaECF&, TDAZaECFVirtualClass& v) { EXPECT_DOUBLE_EQ(v.GrandeTotal(), 3) << c.marca; });
        const string t = s.Transcricao();
        EXPECT_NE(AchaQuadro(t, 2, {"007", "CAFE", "F1", "UN", "1500", "3", "200", "2", "T"}), string::npos)
            << c.marca << "\n" << t;
        // Bematech (and brands other than Daruma and Epson) send their line ends as CR LF.
        const string obs = string(c.marca).rfind("BEMATECH", 0) == 0 ? "OBRIGADO\r\nVOLTE" : "OBRIGADO\nVOLTE";
        EXPECT_NE(AchaQuadro(t, 5, {"0", "1", obs}), string::npos) << c.marca << "\n" << t;
    }
}

// The protocol takes integers of cents of any length, as far as an integer holds them.
TEST(EscECFSimulador, APriceBeyondThePrintersIntegersIsRefusedBeforeAnythingIsSent) {
    EscECFSimulador s("EPSON");
    s.peer.Start();
    s.ecf.Ativar();
    s.ecf.AbreCupom();
    s.ecf.VendeItem("1", "CAFE", "FF", 1, 2.5);
    EXPECT_EQ(s.peer.RecusaSemEnvio([&] { s.ecf.VendeItem("2", "CAFE", "FF", 1, 1e16); }),
              "Valor Unitário: 1E16 excede o limite da impressora (9.999.999.999.999.999,99)");
    EXPECT_EQ(s.peer.Itens(), 1);
}

}  // namespace
}  // namespace vantre::test
