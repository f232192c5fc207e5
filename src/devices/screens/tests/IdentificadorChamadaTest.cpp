// The caller-identification reader against a pseudo-terminal whose far end plays the device: the
// number rules, one announcement for a number written in pieces, separate calls, line noise, the
// line settings (DTR and RTS off, "Custom" flow opened as none) and a far end that goes away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"
#include "devices/screens/LeitorIdentificadorChamada.h"
#include "support/PtyPeer.h"

namespace vantre {
namespace {

// One application per test program: the other screens' tests may have made it already.
QApplication& App() {
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
    static int argc = 1;
    static char name[] = "vantre_devices_screens_tests";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Runs the event loop until `feito` holds or `ms` pass; whether it held.
bool Espera(const std::function<bool()>& feito, int ms) {
    QElapsedTimer t;
    t.start();
    while (!feito() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return feito();
}

class StandInLines : public SerialLines {
public:
    int dtr = -1, rts = -1;
    void SetDTR(int, bool on) override { dtr = on; }
    void SetRTS(int, bool on) override { rts = on; }
    bool CTS(int) override { return false; }
    bool DSR(int) override { return false; }
};

struct Leitor {
    std::unique_ptr<test::PtyPeer> far = std::make_unique<test::PtyPeer>();
    test::PtyPeer& peer = *far;
    TLeitorIdentificadorChamada leitor;
    std::vector<std::string> anuncios;
    std::shared_ptr<StandInLines> linhas = std::make_shared<StandInLines>();

    explicit Leitor(const std::string& fluxo = "None") {
        App();
        leitor.Identificador().Device().Serial().SetLines(linhas);
        leitor.SetOnAnuncio([this](const std::string& t) { anuncios.push_back(t); });
        leitor.Abrir(ConfigIdentificadorChamada(peer.Path(), "9600", "8", "1", "None", fluxo));
    }
};

TEST(IdentificadorChamada, TheNumberRules) {
    struct Caso {
        const char* texto;
        bool ignora_ddd;
        const char* numero;
        bool identificado;
    };
    const Caso casos[] = {
        {"1155551234E", false, "1155551234", true},
        {"1155551234E", true, "55551234", true},
        {"  1155551234E\r\n", false, "1155551234", true},
        {"1155551234E0312", false, "1155551234", true},  // what follows the "E" is not the number
        {"1155551234", false, kNumeroPrivado, false},     // no "E"
        {"E1155551234", false, kNumeroPrivado, false},    // a leading "E"
        {"11E", true, kNumeroPrivado, false},             // nothing left once the area code is dropped
        {"11 5555-1234E", false, kNumeroPrivado, false},  // line noise is no number
        {"\x01\xff\x7f" "E", false, kNumeroPrivado, false},
        {"", false, kNumeroPrivado, false},
    };
    for (const Caso& c : casos) {
        const TNumeroChamada n = NumeroChamada(c.texto, c.ignora_ddd);
        EXPECT_EQ(n.Numero, c.numero) << c.texto;
        EXPECT_EQ(n.Identificado, c.identificado) << c.texto;
    }
}

TEST(IdentificadorChamada, TheSettingsTextsAndAnUnknownRate) {
    TConfigIdentificadorChamada c = ConfigIdentificadorChamada(" COM2 ", "", "", "", "", "");
    EXPECT_EQ(c.Porta, "COM2");
    EXPECT_EQ(c.Baud, 9600);
    EXPECT_EQ(c.Data, 8);
    EXPECT_EQ(c.Stop, s1);
    EXPECT_EQ(c.Paridade, pNone);
    EXPECT_EQ(c.Fluxo, hsNenhum);
    c = ConfigIdentificadorChamada("COM1", "19200", "7", "2", "Even", "Hardware");
    EXPECT_EQ(c.Baud, 19200);
    EXPECT_EQ(c.Data, 7);
    EXPECT_EQ(c.Stop, s2);
    EXPECT_EQ(c.Paridade, pEven);
    EXPECT_EQ(c.Fluxo, hsRTS_CTS);
    c = ConfigIdentificadorChamada("COM1", "9600", "9", "1.5", "Space", "Software");
    EXPECT_EQ(c.Data, 8);
    EXPECT_EQ(c.Stop, s1eMeio);
    EXPECT_EQ(c.Paridade, pSpace);
    EXPECT_EQ(c.Fluxo, hsXON_XOFF);
    c = ConfigIdentificadorChamada("COM1", "9600", "8", "1", "Mark", "Custom");
    EXPECT_EQ(c.Paridade, pMark);
    EXPECT_TRUE(c.FluxoPersonalizado);
    try {
        ConfigIdentificadorChamada("COM1", "9601", "8", "1", "None", "None");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Velocidade inválida: 9601");
    }
}

TEST(IdentificadorChamada, APieceByPieceNumberIsOneAnnouncementAndTwoCallsAreTwo) {
    Leitor l("Custom");
    // Opened as none, with DTR and RTS off.
    EXPECT_EQ(l.leitor.Identificador().Device().HandShake(), hsNenhum);
    EXPECT_EQ(l.linhas->dtr, 0);
    EXPECT_EQ(l.linhas->rts, 0);
    l.peer.SendSplit({"11555", "51234E"}, 50).Pause(600).Send("E\r\n").Pause(600).Send("0213334444E");
    l.peer.Start();
    ASSERT_TRUE(Espera([&] { return l.anuncios.size() >= 3; }, 4000)) << l.anuncios.size();
    EXPECT_EQ(l.anuncios, (std::vector<std::string>{"1155551234E", "E", "0213334444E"}));
    EXPECT_TRUE(l.peer.Finish()) << l.peer.Failure();
    // No further announcement comes out of the silence.
    Espera([] { return false; }, 400);
    EXPECT_EQ(l.anuncios.size(), 3u);
}

TEST(IdentificadorChamada, TheAnnouncementWaitsForTheSilence) {
    Leitor l;
    l.peer.Send("1155551234E");
    l.peer.Start();
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(Espera([&] { return !l.anuncios.empty(); }, 3000));
    EXPECT_GE(t.elapsed(), TIdentificadorChamada::kSilencioMs - 20);
    EXPECT_EQ(l.anuncios[0], "1155551234E");
}

TEST(IdentificadorChamada, NoiseIsBoundedAndAFarEndThatGoesAwayStopsTheWatch) {
    auto l = std::make_unique<Leitor>();
    App();
    l->peer.Send(std::string(2000, '#') + "1155551234E");
    l->peer.Start();
    ASSERT_TRUE(Espera([&] { return !l->anuncios.empty(); }, 3000));
    EXPECT_LE(l->anuncios[0].size(), TIdentificadorChamada::kMaximoAnuncio);
    EXPECT_FALSE(NumeroChamada(l->anuncios[0], false).Identificado);
    EXPECT_TRUE(l->peer.Finish());
    EXPECT_TRUE(l->leitor.Vigiando());
    // The device is unplugged: the reader stops watching a line that only reports its end.
    l->far.reset();
    EXPECT_TRUE(Espera([&] { return !l->leitor.Vigiando(); }, 2000));
    EXPECT_EQ(l->anuncios.size(), 1u);
}

TEST(IdentificadorChamada, AMissingOrNonSerialPortIsRefusedAtOpening) {
    App();
    TLeitorIdentificadorChamada leitor;
    EXPECT_THROW(leitor.Abrir(ConfigIdentificadorChamada("/dev/ttyUSB97", "9600", "8", "1", "None", "None")),
                 Exception);
    EXPECT_FALSE(leitor.Aberto());
    try {
        leitor.Abrir(ConfigIdentificadorChamada("LPT1", "9600", "8", "1", "None", "None"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A porta LPT1 não é uma porta serial");
    }
}

}  // namespace
}  // namespace vantre
