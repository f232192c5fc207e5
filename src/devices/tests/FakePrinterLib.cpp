// Stand-in of the vendor printer libraries for the hook tests: the functions the hooks call, over
// a state that the tests set and read through the Fake* functions.
#include <cstring>
#include <string>

namespace {
std::string gEscrito;      // every byte written
std::string gLeitura;      // what the next read answers
std::string gPorta;
int gCriar = 0;            // result of PrtPrinterCreatorW
int gGaveta = 0, gStatus = 0;
char gSlip[4] = {'1', '1', '1', '1'};
int gPrinter = 42;
}  // namespace

extern "C" {

// Control of the stand-in.
void FakeReset() {
    gEscrito.clear();
    gLeitura.clear();
    gPorta.clear();
    gCriar = gGaveta = gStatus = 0;
}
void FakeSet(int criar, int gaveta, int status) {
    gCriar = criar;
    gGaveta = gaveta;
    gStatus = status;
}
void FakeSetLeitura(const char* bytes, int n) { gLeitura.assign(bytes, size_t(n)); }
int FakeEscrito(char* out, int cap) {
    int n = int(std::min<size_t>(gEscrito.size(), size_t(cap)));
    std::memcpy(out, gEscrito.data(), size_t(n));
    return n;
}
const char* FakePorta() { return gPorta.c_str(); }

// The Elgin library.
int PrtPrinterCreatorW(void** printer, const char16_t* model) {
    if (gCriar != 0) return gCriar;
    if (!(model[0] == u'i' && model[1] == u'7' && model[2] == 0)) return -5;
    *printer = &gPrinter;
    return 0;
}
int PrtPortOpenW(void* printer, const char16_t* port) {
    if (printer != &gPrinter) return -1;
    gPorta.clear();
    for (; *port; ++port) gPorta += char(*port);
    return 0;
}
int PrtPortClose(void* printer) { return printer == &gPrinter ? 0 : -1; }
int PrtDirectIO(void* printer, const unsigned char* write, unsigned int writeLen, unsigned char* read,
                unsigned int readLen, unsigned int* readCount) {
    if (printer != &gPrinter) return -1;
    if (write && writeLen) gEscrito.append(reinterpret_cast<const char*>(write), writeLen);
    *readCount = 0;
    if (read && readLen) {
        unsigned int n = std::min<unsigned int>(readLen, unsigned(gLeitura.size()));
        std::memcpy(read, gLeitura.data(), n);
        *readCount = n;
        gLeitura.clear();
    }
    return 0;
}

// The Epson library.
int IniciaPorta(const char* port) {
    gPorta = port;
    return 1;
}
int FechaPorta() { return 1; }
int ComandoTX(const char* data, int len) {
    gEscrito.append(data, size_t(len));
    return 1;
}
int Le_Status() { return gStatus; }
int Le_Status_Slip(char* buffer) {
    std::memcpy(buffer, gSlip, 4);
    return 1;
}
int Le_Status_Gaveta() { return gGaveta; }
int LeModelo(char* buffer) {
    std::memcpy(buffer, "TM-H6000IV", 10);
    return 1;
}
int LeNumeroSerie(char* buffer) {
    std::memcpy(buffer, "  SN42  ", 8);
    return 1;
}
int LeMICR() { return 1; }
}
