// Vendor-library hooks through the stand-in libraries (HprtPrinter.so, InterfaceEpsonNF.so).
#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"

#include <dlfcn.h>

#include "devices/DAZaPosPrinter.h"
#include "devices/DAZaPosPrinterHook.h"
#include "devices/tests/PosPrinterTestSupport.h"

namespace vantre {
namespace {

// The stand-in's own control functions, reached through the library the hook loaded.
struct Falso {
    void* h;
    explicit Falso(const char* nome) {
        // Opening a library that is already loaded gives the same handle with a higher count, so
        // these control calls and the hook work on the same global state, whichever of them opens
        // it first.
        h = dlopen((std::string(VANTRE_FAKE_PRINTER_LIBS) + "/" + nome).c_str(), RTLD_NOW);
        if (!h) throw std::runtime_error(dlerror());
        // Clears what an earlier test left in the library's state.
        reinterpret_cast<void (*)()>(dlsym(h, "FakeReset"))();
    }
    // Gives back this object's reference; the library stays loaded while the hook holds its own.
    ~Falso() { dlclose(h); }
    // The first value is the result of creating the printer object, where 7 makes Init fail below;
    // the others are the drawer state and the printer status.
    void Set(int criar, int gaveta, int status) {
        reinterpret_cast<void (*)(int, int, int)>(dlsym(h, "FakeSet"))(criar, gaveta, status);
    }
    // Pointer and length are passed, so the prepared reading may hold zero bytes.
    void Leitura(const std::string& s) {
        reinterpret_cast<void (*)(const char*, int)>(dlsym(h, "FakeSetLeitura"))(s.data(), int(s.size()));
    }
    // The text is built from the returned length and not up to the first zero, because printer
    // commands contain zero bytes.
    std::string Escrito() {
        char buf[4096];
        int n = reinterpret_cast<int (*)(char*, int)>(dlsym(h, "FakeEscrito"))(buf, sizeof buf);
        return std::string(buf, size_t(n));
    }
    std::string Porta() { return reinterpret_cast<const char* (*)()>(dlsym(h, "FakePorta"))(); }
};

// The library folder is static and shared between tests, so it is put back on every way out,
// including a failed ASSERT or an exception.
struct PastaFalsa {
    PastaFalsa() { TDAZaPosPrinterHook::SetPastaBibliotecas(VANTRE_FAKE_PRINTER_LIBS); }
    ~PastaFalsa() { TDAZaPosPrinterHook::SetPastaBibliotecas(""); }
};

TEST(PosPrinterHook, DllPortUsesTheFirstLibraryFound) {
    PastaFalsa pasta;
    Falso elgin("HprtPrinter.so");
    TDAZaPosPrinter::SetPausaMs(0);
    TDAZaPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    // Without a brand after "DLL" the hook is picked by which library can be found; here that is
    // the Elgin one, opened on "USB".
    pp.SetPorta("DLL");
    pp.Ativar();
    ASSERT_NE(pp.Hook(), nullptr);
    EXPECT_EQ(pp.Hook()->ClassName(), "TElginUSBPrinter");
    EXPECT_EQ(elgin.Porta(), "USB");
    pp.Imprimir("<n>x</n>");
    // Line spacing and code page come first as initialisation, then bold on, the letter x (78) and
    // bold off.
    EXPECT_EQ(test::Hex(elgin.Escrito()), "1B 32 1B 74 02 1B 21 08 78 1B 21 00");
    elgin.Leitura(std::string(2000, 'r'));  // the library gives at most what fits in 1024 bytes
    EXPECT_EQ(pp.Hook()->ReadData(1, 100).size(), 1024u);
    pp.Hook()->Open("USB");  // a second open while connected calls nothing
    pp.Desativar();
}

TEST(PosPrinterHook, EpsonAnswersStatusAndIdentification) {
    PastaFalsa pasta;
    Falso epson("InterfaceEpsonNF.so");
    // Creation succeeds with 0; the drawer state 2 and status 9 feed the two status answers below.
    epson.Set(0, 2, 9);
    TDAZaPosPrinter pp;
    pp.SetModelo(ppEscPosEpson);
    pp.SetPorta("DLL:epson");
    pp.Ativar();
    EXPECT_EQ(pp.Hook()->ClassName(), "TEpsonUSBPrinter");
    TDAZaPosPrinterHook& h = *pp.Hook();
    // The hook takes this status request itself and keeps the answer for the next ReadData.
    h.WriteData("\x10\x04\x01");
    EXPECT_EQ(epson.Escrito(), "");          // nothing sent to the library
    EXPECT_EQ(h.ReadData(1, 100), "\x04");    // drawer state 2: bit 2
    h.WriteData("\x10\x04\x02");
    EXPECT_EQ(h.ReadData(1, 100), "\x04");    // status 9: bit 2
    h.WriteData("\x1DIB");
    // The leading underscore matches what a printer on a real port sends for this request, but no
    // closing zero byte follows.
    EXPECT_EQ(h.ReadData(0, 100), "_EPSON");
    h.WriteData("\x1DI2");
    // 0A has bits 1 and 3 set, which the identification reads as cutter and cheque station.
    EXPECT_EQ(h.ReadData(1, 100), "\x0A");    // an H6000 model
    h.WriteData("\x1DID");
    EXPECT_EQ(h.ReadData(0, 100), "SN42");
    EXPECT_EQ(h.ReadData(0, 100), "");        // answered once
    // Data that is not one of the known requests goes through to the library. Finding just "abc"
    // there also shows that none of the requests above was forwarded.
    h.WriteData("abc");
    EXPECT_EQ(epson.Escrito(), "abc");
    pp.Desativar();
}

TEST(PosPrinterHook, Refusals) {
    // A folder that does not exist makes each library load fail.
    TDAZaPosPrinterHook::SetPastaBibliotecas("/nonexistent");
    TDAZaPosPrinter pp;
    pp.SetPorta("DLL");
    try {
        pp.Ativar();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Nenhuma biblioteca de modo USB encontrada");
    }
    // A named brand without a hook is refused with its own message, not as a missing library.
    pp.SetPorta("DLL:DARUMA");
    try {
        pp.Ativar();
        FAIL();
    } catch (const EPosPrinterException& e) {
        EXPECT_EQ(e.Message(), "Marca DARUMA, não tem suporte em modo USB");
    }
    TElginUSBPrinter elgin;
    try {
        elgin.Init();
        FAIL();
    } catch (const EDAZaPosPrinterHook& e) {
        EXPECT_EQ(e.Message(), "Erro ao carregar a função: PrtPrinterCreatorW na Biblioteca: HprtPrinter.dll");
    }
    try {
        elgin.WriteData("x");
        FAIL();
    } catch (const EDAZaPosPrinterHook& e) {
        EXPECT_EQ(e.Message(), "Não conectado a impressora ELGIN");
    }
    // From here the library can be found, and the same elgin object is tried again after its
    // failed Init.
    TDAZaPosPrinterHook::SetPastaBibliotecas(VANTRE_FAKE_PRINTER_LIBS);
    Falso f("HprtPrinter.so");
    f.Set(7, 0, 0);
    try {
        elgin.Init();
        FAIL();
    } catch (const EDAZaPosPrinterHook& e) {
        EXPECT_EQ(e.Message(), "Erro ao criar instância do Objeto da impressora ELGIN: 7");
    }
    // A failed creation must not leave the object marked as ready.
    EXPECT_FALSE(elgin.Initialized());
    TDAZaPosPrinterHook::SetPastaBibliotecas("");
}

}  // namespace
}  // namespace vantre
