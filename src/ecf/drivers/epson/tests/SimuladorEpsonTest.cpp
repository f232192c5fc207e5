// The Epson driver against the simulated printer (ECFPeer with the Epson codec): the codec's
// framing on its own, a whole sale from the component into the peer's fiscal memory with its
// transcript, and the line faults the peer scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "devices/DAZaPosPrinterHook.h"
#include "devices/SerialPort.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/drivers/DAZaECFDrivers.h"
#include "ecf/drivers/epson/DAZaECFEpson.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"
#include "support/ecf/CodecEpson.h"
#include "support/ecf/ECFPeer.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using std::string_literals::operator""s;
using test::CodecEpson;

TEST(EpsonCodec, DecodesTheHostsFramesAndBuildsItsReplies) {
    CodecEpson c;
    // The literal frames of the rules.
    const std::string f0001 = "\x02\x82\x00\x01\x1C\x00\x00\x03"s + "00A4";
    const std::string f0A01 = "\x02\x82\x0A\x01\x1C\x00\x00\x1C\x1C\x03"s + "00E6";
    EXPECT_EQ(CodecEpson::QuadroComando(0x82, "0001", "0000", {}), f0001);
    EXPECT_EQ(CodecEpson::QuadroComando(0x82, "0A01", "0000", {"", ""}), f0A01);
    EXPECT_EQ(CodecEpson::Intermediario(), "\x02\x80\x03"s + "0085");
    EXPECT_EQ(CodecEpson::Escapa("\x1C\x1B|"s), "\x1B\x1C\x1B\x1B|"s);
    EXPECT_EQ(CodecEpson::Soma(std::string(300, '\xFF')), "12AD4");

    EXPECT_EQ(c.FimDoQuadro(f0A01 + "\x02"), f0A01.size());
    EXPECT_EQ(c.FimDoQuadro(f0A01.substr(0, 11)), 0u);
    EXPECT_EQ(c.FimDoQuadro("\x06"), test::ECFPeerCodec::Lixo);
    test::ECFPeerPedido p;
    ASSERT_TRUE(c.Decodifica(f0A01, p));
    EXPECT_EQ(p.Comando, "0A01");
    EXPECT_EQ(p.Sequencia, 0x82);
    EXPECT_EQ(p.Campos, (std::vector<std::string>{"0000", "", ""}));
    // A stuffed command byte, a stuffed FS inside a parameter.
    const std::string f0E1A = "\x02\x83\x0E\x1B\x1A\x1C\x00\x01\x1C" "a\x1B\x1C" "b\x03"s;
    test::ECFPeerPedido q;
    ASSERT_TRUE(c.Decodifica(f0E1A + CodecEpson::Soma(f0E1A), q));
    EXPECT_EQ(q.Comando, "0E1A");
    EXPECT_EQ(q.Campos, (std::vector<std::string>{"0001", "a\x1C" "b"}));
    test::ECFPeerPedido ruim;
    EXPECT_FALSE(c.Decodifica(f0001.substr(0, 8) + "00A5", ruim));
    EXPECT_EQ(c.Rejeita(""), "\x15");
    EXPECT_EQ(c.Recebido(p), "\x06");
    // A reply: status words, an empty field, the return code, an empty field, the data.
    EXPECT_EQ(CodecEpson::QuadroResposta(0x82, 0x0000, 0xC001, "0A15", {"7"}),
              "\x02\x82\x00\x00\x1C\xC0\x01\x1C\x1C\x0A\x15\x1C\x1C" "7\x03"s +
                  CodecEpson::Soma("\x02\x82\x00\x00\x1C\xC0\x01\x1C\x1C\x0A\x15\x1C\x1C" "7\x03"s));
    EXPECT_EQ(CodecEpson::QuadroResposta(0x82, 0x1C00, 0xC000, "0000", {}).substr(2, 3), "\x1B\x1C\x00"s);
}

// The component on the Epson driver, its port the peer's pseudo-terminal.
class EpsonSimulador : public ::testing::Test {
protected:
    EpsonSimulador() : peer(std::make_unique<CodecEpson>("TM-T81FBIII")) {
        RegistraDriversECF();
        ecf.SetModelo(ecfEpson);
        ecf.SetPorta(peer.Path());
        ecf.Device()->Serial().SetLines(peer.Linhas());
        ecf.SetIntervaloAposComando(0);
        ecf.SetTimeOut(1);
        ecf.SetReTentar(false);
        ecf.SetExibeMensagem(false);
        if (getenv("EPSON_LOG")) ecf.SetArqLOG(getenv("EPSON_LOG"));
    }
    CodecEpson& Codec() { return static_cast<CodecEpson&>(peer.Codec()); }
    TDAZaECFEpson& Driver() { return static_cast<TDAZaECFEpson&>(ecf.ECF()); }
    // Everything the host sent, as hex.
    std::string DoHost() const {
        std::string r;
        for (const std::string& l : peer.Transcricao())
            if (l.rfind("H> ", 0) == 0) r += l.substr(3) + " ";
        return r;
    }

    test::ECFPeer peer;
    TDAZaECF ecf;
};

std::string Hex(const std::string& bytes) {
    std::string r;
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        r += b;
    }
    if (!r.empty()) r.pop_back();
    return r;
}

TEST_F(EpsonSimulador, AWholeSaleEndsInThePeersMemory) {
    peer.Start();
    ecf.Ativar();
    EXPECT_EQ(ecf.ModeloStr(), "Epson");
    ecf.AbreCupom();
    ecf.VendeItem("1", "CAFE", "FF", 1, 2.5);
    ecf.SubtotalizaCupom(0);
    EXPECT_EQ(ecf.Estado(), estPagamento);
    ecf.EfetuaPagamento("2", 2.5);  // the printer's second form: the memory's DINHEIRO
    ecf.FechaCupom();
    ecf.LeituraX();
    ecf.ReducaoZ();
    EXPECT_EQ(peer.Falha(), "");
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estBloqueada);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
    });
    EXPECT_EQ(peer.Executados("0A01"), 1);
    EXPECT_EQ(peer.Executados("0A12"), 1);
    EXPECT_EQ(peer.Executados("0A05"), 1);
    EXPECT_EQ(peer.Executados("0A06"), 1);
    EXPECT_EQ(peer.Executados("0802"), 1);
    EXPECT_EQ(peer.Executados("0801"), 1);
    EXPECT_EQ(peer.Executados("0A04"), 0);  // a subtotal without discount sends nothing
    std::vector<std::string> comandos = peer.Comandos();
    EXPECT_EQ(std::vector<std::string>(comandos.begin(), comandos.begin() + 4),
              (std::vector<std::string>{"0905", "0585", "090A", "0402"}));
    // The frames the host sent, as the rules write them (sequence 82h first).
    const std::string h = DoHost();
    EXPECT_EQ(h.find("02 82 09 05 1C 00 00 03 30 30 42 31 "), 0u) << h;
    EXPECT_NE(h.find("02 83 05 85 1C 00 00 03 30 31 32 45 "), std::string::npos) << h;
    // 0A01 with its two empty parameters: 02 seq 0A 01 1C 00 00 1C 1C 03 and the sum.
    const size_t p = h.find(" 0A 01 1C 00 00 1C 1C 03 ");
    ASSERT_NE(p, std::string::npos) << h;
    const uint8_t seq = uint8_t(std::stoi(h.substr(p - 2, 2), nullptr, 16));
    char soma[8];
    std::snprintf(soma, sizeof soma, "%04X", 0x02 + seq + 0x0A + 0x01 + 0x1C + 0x1C + 0x1C + 0x03);
    EXPECT_EQ(h.substr(p - 5, 41), Hex("\x02"s + char(seq) + "\x0A\x01\x1C\x00\x00\x1C\x1C\x03"s + soma));
}

// The consumer given at the opening and again before the closing: the printer has printed the
// first and refuses the second block (0A28); the coupon closes all the same, once.
TEST_F(EpsonSimulador, AConsumerBlockRefusedAtTheClosingStillClosesTheCoupon) {
    peer.Start();
    ecf.Ativar();
    ecf.AbreCupom("12345678909", "MARIA", "RUA A, 1");
    ecf.VendeItem("1", "CAFE", "FF", 2, 2.5);
    ecf.IdentificaConsumidor("98765432100", "JOSE");
    ecf.SubtotalizaCupom(0);
    ecf.EfetuaPagamento("2", 5.0);
    ecf.FechaCupom();
    EXPECT_EQ(ecf.Estado(), estLivre);
    EXPECT_EQ(peer.Executados("0A20"), 2);
    EXPECT_EQ(peer.Executados("0A06"), 1);
    EXPECT_NE(peer.TranscricaoTexto().find(" 1C 0A 28 1C "), std::string::npos);  // 0A28 came back
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estLivre);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 5.0);
    });
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(EpsonSimulador, LineFaultsTheDriverSortsOut) {
    peer.Start();
    ecf.Ativar();
    Codec().OcupadoAntes(2);
    EXPECT_FALSE(ecf.NumCupom().empty());
    peer.VerificacaoErrada(1);  // a bad sum: NAK, the reply again
    Driver().LimpaCache(true);
    EXPECT_FALSE(ecf.NumCupom().empty());
    Codec().SemAck(1);  // the reply in place of the ACK
    EXPECT_EQ(ecf.Estado(), estLivre);
    Codec().RespostaAntiga(1);  // the previous reply first: dropped
    EXPECT_EQ(ecf.Estado(), estLivre);
    peer.Divide(3, 400);  // a reply in bursts past the time-out
    EXPECT_EQ(ecf.Estado(), estLivre);
    peer.Divide(1, 0);
    Codec().SemPapel(1);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemPapel>([&] { Driver().HorarioVerao(); }), "FIM DE PAPEL");
    peer.Nak(1);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { ecf.Estado(); }),
              "Impressora Epson não reconheceu o Comando\r\n (NACK)");
    EXPECT_EQ(peer.Falha(), "");
}

TEST_F(EpsonSimulador, ThePrinterAt115200IsFoundOnce) {
    Codec().SetVelocidade(115200);
    peer.Start();
    ecf.Ativar();
    EXPECT_TRUE(ecf.Ativo());
    EXPECT_EQ(ecf.Device()->Baud(), 115200);
    const std::vector<int> v = peer.Velocidades();
    ASSERT_FALSE(v.empty());
    EXPECT_EQ(v.back(), 115200);
    EXPECT_EQ(peer.Executados("0905"), 1);
}

}  // namespace
}  // namespace vantre

namespace vantre {
namespace {

// The maker's library in front of the simulated printer: each command text the driver hands to
// EPSON_Send_From_FileEXX goes to the peer as a frame on a serial line of the test's own, and the
// reply frame comes back as the library's state head and "|"-separated fields.
struct PonteBiblioteca {
    TSerialPort porta;
    uint8_t seq = 0x81;
    std::string falha;

    static std::vector<std::string> Separa(const std::string& t, char sep) {
        std::vector<std::string> r;
        size_t inicio = 0;
        for (;;) {
            const size_t p = t.find(sep, inicio);
            r.push_back(t.substr(inicio, p == std::string::npos ? std::string::npos : p - inicio));
            if (p == std::string::npos) return r;
            inicio = p + 1;
        }
    }
    static int Responde(const char* comando, char* estado, char* resposta, void* contexto) {
        auto& self = *static_cast<PonteBiblioteca*>(contexto);
        std::vector<std::string> partes = Separa(comando, '|');
        if (partes.size() < 2) return 1;
        self.seq = self.seq < 0xFF ? uint8_t(self.seq + 1) : uint8_t(0x81);
        self.porta.SendString(CodecEpson::QuadroComando(self.seq, partes[0], partes[1],
                                                        std::vector<std::string>(partes.begin() + 2, partes.end())));
        std::string r;
        CodecEpson fim;
        for (int i = 0; i < 50; ++i) {
            r += self.porta.RecvPacket(100);
            if (!r.empty() && r[0] == '\x06') r.erase(0, 1);
            const size_t n = fim.FimDoQuadro(r);
            if (n != 0 && n != test::ECFPeerCodec::Lixo && n == r.size()) break;
        }
        self.porta.SendByte(0x06);
        // STX, seq, printer status FS fiscal status FS FS code FS FS fields ... ETX sum.
        std::vector<std::string> campos;
        std::string campo;
        if (r.size() < 7) {
            self.falha = "sem resposta";
            return 1;
        }
        for (size_t i = 2; i < r.size() - 5; ++i) {
            if (r[i] == '\x1B') {
                campo += r[++i];
            } else if (r[i] == '\x1C') {
                campos.push_back(campo);
                campo.clear();
            } else {
                campo += r[i];
            }
        }
        campos.push_back(campo);
        if (campos.size() < 5) {
            self.falha = "resposta curta";
            return 1;
        }
        auto hex = [](const std::string& b) {
            std::string h;
            char x[4];
            for (unsigned char c : b) {
                std::snprintf(x, sizeof x, "%02X", c);
                h += x;
            }
            return h;
        };
        const std::string cabeca = "0000" "0000" + hex(campos[0]).substr(0, 3) + "0" + hex(campos[1]) + hex(campos[3]);
        std::snprintf(estado, 21, "%s", cabeca.c_str());
        std::string corpo;
        for (size_t i = 5; i < campos.size(); ++i) corpo += (i > 5 ? "|" : "") + campos[i];
        std::snprintf(resposta, 4097, "%s", corpo.c_str());
        return 0;
    }
};

TEST_F(EpsonSimulador, TheSaleThroughTheLibrarysPort) {
    peer.Start();
    PonteBiblioteca ponte;
    ponte.porta.Connect(peer.Path());
    ponte.porta.Config(38400, 8, 'N', 0, false, false);
    const std::string pasta = VANTRE_EPSON_STANDIN_DIR;
    TDAZaLibrary standin(pasta + "/InterfaceEpson.so");
    auto anexa = reinterpret_cast<void (*)(int (*)(const char*, char*, char*, void*), void*)>(
        standin.Funcao("StandInEpson_Anexa"));
    auto limpa = reinterpret_cast<void (*)()>(standin.Funcao("StandInEpson_Limpa"));
    limpa();
    anexa(&PonteBiblioteca::Responde, &ponte);
    ecf.SetPorta("DLL");
    ecf.ECF().SetPathDLL(pasta);
    ecf.Ativar();
    EXPECT_TRUE(Driver().UsarDLL());
    ecf.AbreCupom();
    ecf.VendeItem("1", "CAFE", "FF", 1, 2.5);
    ecf.SubtotalizaCupom(0);
    ecf.EfetuaPagamento("2", 2.5);
    ecf.FechaCupom();
    ecf.LeituraX();
    ecf.ReducaoZ();
    ecf.Desativar();
    limpa();
    EXPECT_EQ(ponte.falha, "");
    EXPECT_EQ(peer.Falha(), "");
    EXPECT_EQ(peer.Executados("0A12"), 1);
    EXPECT_EQ(peer.Executados("0801"), 1);
    peer.Memoria([](TDAZaECF& memoria, TDAZaECFVirtualClass& v) {
        EXPECT_EQ(memoria.Estado(), estBloqueada);
        EXPECT_DOUBLE_EQ(v.GrandeTotal(), 2.5);
    });
}

// The printer takes amounts as 32-bit integers of cents: one cent more is refused before anything is sent.
TEST_F(EpsonSimulador, APriceBeyondThePrintersIntegersIsRefusedBeforeAnythingIsSent) {
    peer.Start();
    ecf.Ativar();
    ecf.AbreCupom();
    ecf.VendeItem("1", "CAFE", "FF", 1, 2.5);
    EXPECT_EQ(peer.RecusaSemEnvio([&] { ecf.VendeItem("2", "CAFE", "FF", 1, 21474836.48); }),
              "Valor Unitário: 21.474.836,48 excede o limite da impressora (21.474.836,47)");
    EXPECT_EQ(peer.Itens(), 1);
}

// A serial reading whose blocks the printer never ends (the same block to every "next", for 8
// seconds here) ends a few time-outs after its last new block, the printer "não está
// respondendo".
TEST_F(EpsonSimulador, AReadingWhoseBlocksNeverEndIsLeftAfterAFewTimeOuts) {
    peer.Start();
    ecf.Ativar();
    const auto inicio = std::chrono::steady_clock::now();
    peer.Altera([&](test::ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
        if (envio != test::ECFPeer::Envio::Resposta || comando != "0910" ||
            std::chrono::steady_clock::now() > inicio + std::chrono::seconds(8))
            return bytes;
        return CodecEpson::QuadroResposta(uint8_t(bytes[1]), 0, 0, "0000", {"LINHA", "N"});
    });
    std::vector<std::string> linhas;
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFTimeOut>([&] { ecf.LeituraMemoriaFiscalSerial(1, 2, linhas); }),
              "Impressora " + ecf.ECF().ModeloStr() + " não está respondendo");
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count(),
              TDAZaECFClass::kTemposResposta + 1.0);
}

}  // namespace
}  // namespace vantre
