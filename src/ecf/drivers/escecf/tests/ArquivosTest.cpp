// The ESC/ECF driver's fiscal-memory files: made by a driver of the printer's own brand with its
// maker's library (the Bematech, Daruma and Epson stand-ins), while this driver lends the port;
// afterwards, also after a failure, the device has its port and line settings exactly as before
// and the ESC/ECF driver is active again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EscECFDocumentosTeste.h"
#include "base/FileUtils.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFErros.h"
#include "support/CaminhosTeste.h"
#include "support/ecf/ChaveRSATeste.h"

namespace vantre::test {
namespace {

using std::string;

struct LinhaSerial {
    string porta;
    int baud, data;
    TDAZaSerialParity paridade;
    TDAZaSerialStop stop;
    TDAZaHandShake handShake;
    bool hardFlow;
    explicit LinhaSerial(TDAZaDevice& d)
        : porta(d.Porta()), baud(d.Baud()), data(d.Data()), paridade(d.Parity()), stop(d.Stop()),
          handShake(d.HandShake()), hardFlow(d.HardFlow()) {}
    bool operator==(const LinhaSerial&) const = default;
};

std::ostream& operator<<(std::ostream& o, const LinhaSerial& l) {
    return o << l.porta << " " << l.baud << " " << l.data << " " << int(l.paridade) << " " << int(l.stop) << " "
             << int(l.handShake) << " " << l.hardFlow;
}

TEST(EscECFArquivos, TheBrandsDriverMakesTheFileAndThePortComesBackExactly) {
    const struct {
        string marca, biblioteca;
    } casos[] = {{"BEMATECH", "bematech_standin/bemafi32"},
                 {"DARUMA", "ecf_standin/daruma"},
                 {"EPSON", "epson_standin"}};
    for (const auto& c : casos) {
        for (const bool falha : {false, true}) {
            SCOPED_TRACE(c.marca + (falha ? " failing" : ""));
            EscECFDocumentos r(c.marca);
            // The signature key the brand's library signs its files with, from the component.
            r.dono.ChaveEAD = LerBytesArquivo(ChaveRSA1024());
            r.Ativacao(EscRegistro15(c.marca));  // taken back: activated again
            TDAZaDevice& d = r.dono.Dispositivo;
            // Line settings of the installation, none of them the defaults nor a brand's.
            d.SetBaud(19200);
            d.SetData(7);
            d.SetParity(pEven);
            d.SetStop(s2);
            r.Inicia();
            d.SetHandShake(hsXON_XOFF);
            const LinhaSerial antes(d);
            // A library folder without the library makes the brand's operation fail.
            r.driver.SetPathDLL(falha ? r.pasta.File("vazia") : NaPastaBuild(c.biblioteca));
            std::filesystem::create_directories(r.pasta.File("vazia"));
            const string arquivo = r.pasta.File("espelho.txt");
            if (falha) {
                EXPECT_THROW(r.driver.EspelhoMFD_DLL(EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 2), arquivo, {}),
                             EDAZaECFErro);
            } else {
                EXPECT_NO_THROW(
                    r.driver.EspelhoMFD_DLL(EncodeDate(2026, 12, 1), EncodeDate(2026, 12, 2), arquivo, {}));
                EXPECT_TRUE(std::filesystem::exists(arquivo));
            }
            EXPECT_EQ(LinhaSerial(d), antes);
            EXPECT_TRUE(r.driver.Ativo());
            EXPECT_TRUE(d.Ativo());
            EXPECT_EQ(&r.dono.Driver(), static_cast<TDAZaECFClass*>(&r.driver));
            EXPECT_TRUE(r.Conclui());
        }
    }
}

TEST(EscECFArquivos, OtherBrandsHaveNoFiles) {
    EscECFDocumentos r("OUTRA");
    r.Inicia();
    TDAZaDevice& d = r.dono.Dispositivo;
    const LinhaSerial antes(d);
    EXPECT_THROW(r.driver.ArquivoMF_Binario_DLL(r.pasta.File("mf.bin")), EDAZaECFCMDInvalido);
    EXPECT_THROW(r.driver.EspelhoMFD_DLL(1, 2, r.pasta.File("e.txt"), {}), EDAZaECFCMDInvalido);
    EXPECT_EQ(LinhaSerial(d), antes);
    EXPECT_TRUE(r.driver.Ativo());
    EXPECT_TRUE(r.Conclui());
}

}  // namespace
}  // namespace vantre::test
