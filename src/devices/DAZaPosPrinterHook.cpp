/*
 * Drives receipt printers through vendor libraries that are loaded at run time. A registry offers,
 * per brand, a test for the library file and a factory for the hook. A hook's life runs Init,
 * Open, WriteData and ReadData, Close, Shutdown; the base class keeps the initialised and
 * connected flags that guard this order, and the brand classes add the library calls. The Elgin
 * hook passes bytes straight through. The Epson hook catches status and information requests in
 * WriteData, remembers them and answers them in ReadData, so there a read must follow its request.
 */
#include "devices/DAZaPosPrinterHook.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "base/ProgramFolder.h"
#include "base/Text.h"

namespace vantre {

namespace {

// Guards gPasta, so that the folder can be set and read from different threads.
std::mutex gPastaMutex;
std::string gPasta;  // empty: the program's folder

// Built on first use, which keeps it independent of the order in which static objects are
// initialised. The two built-in brands are added just that once: after UnRegisterHooks the list
// stays empty until something is registered.
std::vector<TDAZaPosPrinterHookClass>& Registro() {
    static std::vector<TDAZaPosPrinterHookClass> r = [] {
        std::vector<TDAZaPosPrinterHookClass> v;
        v.push_back({TElginUSBPrinter::Brand(), &TElginUSBPrinter::CanInitilize,
                     [] { return std::unique_ptr<TDAZaPosPrinterHook>(new TElginUSBPrinter()); }});
        v.push_back({TEpsonUSBPrinter::Brand(), &TEpsonUSBPrinter::CanInitilize,
                     [] { return std::unique_ptr<TDAZaPosPrinterHook>(new TEpsonUSBPrinter()); }});
        return v;
    }();
    return r;
}

// The vendor's library file on this platform: "HprtPrinter.dll" is looked for as "HprtPrinter.so"
// (and under its own name) in the library folder.
std::string ArquivoBiblioteca(const std::string& libName) {
    std::string pasta = TDAZaPosPrinterHook::PastaBibliotecas();
    std::filesystem::path base = std::filesystem::path(pasta) / libName;
    std::filesystem::path so = base;
    so.replace_extension(".so");
    // The ".so" name wins when both files exist. If neither does, the given name is still
    // returned, so the caller has to test for the file or handle a failed load.
    if (std::filesystem::exists(so)) return so.string();
    return base.string();
}

std::u16string Utf16(const std::string& s) {
    std::u16string r;
    for (char32_t c : Utf8ToCodePoints(s)) {
        if (c > 0xFFFF) {
            // Code points above 0xFFFF need a surrogate pair. For U+1F600 the rest is 0xF600: its
            // upper bits, 0x3D, give 0xD83D and its lower ten bits, 0x200, give 0xDE00.
            c -= 0x10000;
            r += char16_t(0xD800 + (c >> 10));
            r += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            r += char16_t(c);
        }
    }
    return r;
}

}  // namespace

TDAZaLibrary::~TDAZaLibrary() { Liberar(); }

std::string TDAZaLibrary::Arquivo(const std::string& nome) { return ArquivoBiblioteca(nome); }

// Opens the library on the first request and reuses the handle. After a failed open the handle
// stays null, so the next request tries again. A library that does not load and a function that is
// not in it raise the same exception.
void* TDAZaLibrary::Funcao(const std::string& nomeFuncao) {
    // RTLD_NOW resolves the library's function references while loading, so an unmet dependency
    // fails here and not in the middle of a print.
    if (!handle_) handle_ = dlopen(ArquivoBiblioteca(nome_).c_str(), RTLD_NOW | RTLD_LOCAL);
    void* f = handle_ ? dlsym(handle_, nomeFuncao.c_str()) : nullptr;
    if (!f) throw EDAZaPosPrinterHook("Erro ao carregar a função: " + nomeFuncao + " na Biblioteca: " + nome_);
    return f;
}

// May be called twice, as the destructor does after an explicit release. Pointers obtained from
// Funcao must not be called afterwards.
void TDAZaLibrary::Liberar() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

std::string TDAZaPosPrinterHook::PastaBibliotecas() {
    std::lock_guard<std::mutex> l(gPastaMutex);
    return gPasta.empty() ? ProgramFolder::Path() : gPasta;
}

void TDAZaPosPrinterHook::SetPastaBibliotecas(const std::string& pasta) {
    std::lock_guard<std::mutex> l(gPastaMutex);
    gPasta = pasta;
}

TDAZaPosPrinterHook::TDAZaPosPrinterHook() = default;

// Does not shut down: by this point the derived part is gone and a virtual Close would reach only
// the base version. The brand destructors therefore call Shutdown themselves.
TDAZaPosPrinterHook::~TDAZaPosPrinterHook() = default;

std::string TDAZaPosPrinterHook::CaminhoBiblioteca() const { return ArquivoBiblioteca(fpLibName); }

void TDAZaPosPrinterHook::CheckInitialized() {
    if (!Initialized()) throw EDAZaPosPrinterHook(ClassName() + " não foi inicializada");
}

void TDAZaPosPrinterHook::CheckConnected() {
    if (!Connected()) throw EDAZaPosPrinterHook("Não conectado a impressora " + fpPrinterName);
}

void* TDAZaPosPrinterHook::LoadLibFunction(const std::string& AName) {
    // One library object per hook, so its functions come from the same loaded handle.
    if (!fpLib) fpLib = std::make_unique<TDAZaLibrary>(fpLibName);
    return fpLib->Funcao(AName);
}

void TDAZaPosPrinterHook::UnLoadLibFunctions() {
    if (fpLib) fpLib->Liberar();
    fpLib.reset();
}

void TDAZaPosPrinterHook::Init() {
    if (fpInitialized) return;
    LoadLibFunctions();
    // Set only after loading has succeeded; if a function is not found, the exception leaves the
    // hook uninitialised and Init can be called again.
    fpInitialized = true;
    fpConnected = false;
    fpPort.clear();
}

void TDAZaPosPrinterHook::Shutdown() {
    if (!fpInitialized) return;
    // Close is virtual and calls into the library, so it must run before the unload. If it raises,
    // the library stays loaded and the hook stays initialised.
    Close();
    UnLoadLibFunctions();
    fpInitialized = false;
}

void TDAZaPosPrinterHook::Open(const std::string& APort) {
    if (fpConnected) return;
    std::string p = UpperCase(APort.substr(0, 3));
    // Only the first three characters decide, in either case: "usb001" and "DLL:x" both become
    // "USB", while other names pass unchanged.
    fpPort = (p == "USB" || p == "DLL") ? "USB" : APort;
    CheckInitialized();
    fpConnected = true;
}

void TDAZaPosPrinterHook::Close() {
    if (!fpConnected) return;
    fpPort.clear();
    fpConnected = false;
}

// The base moves no data; it only enforces that the hook is connected.
void TDAZaPosPrinterHook::WriteData(const std::string&) { CheckConnected(); }

std::string TDAZaPosPrinterHook::ReadData(int, int) {
    CheckConnected();
    return {};
}

void RegisterHook(const TDAZaPosPrinterHookClass& c) {
    auto& r = Registro();
    for (const auto& e : r)
        if (e.Brand == c.Brand) return;
    r.push_back(c);
}

void UnRegisterHooks() { Registro().clear(); }

const std::vector<TDAZaPosPrinterHookClass>& RegisteredHooks() { return Registro(); }

// Elgin

TElginUSBPrinter::TElginUSBPrinter() {
    fpPrinterName = "ELGIN";
    fpLibName = "HprtPrinter.dll";
}

TElginUSBPrinter::~TElginUSBPrinter() {
    // Shutdown can raise when the port does not close, and an exception leaving a destructor would
    // end the program.
    try {
        Shutdown();
    } catch (...) {
    }
}

// Looks only for the file; whether it loads and has the needed functions shows in Init.
bool TElginUSBPrinter::CanInitilize() { return std::filesystem::exists(ArquivoBiblioteca("HprtPrinter.dll")); }

// The casts give the untyped addresses their signatures. The compiler cannot check them against
// the library, so the types must match what it exports.
void TElginUSBPrinter::LoadLibFunctions() {
    xPrtPrinterCreatorW = reinterpret_cast<PrtPrinterCreatorW_t>(LoadLibFunction("PrtPrinterCreatorW"));
    xPrtPortOpenW = reinterpret_cast<PrtPortOpenW_t>(LoadLibFunction("PrtPortOpenW"));
    xPrtPortClose = reinterpret_cast<PrtPortClose_t>(LoadLibFunction("PrtPortClose"));
    xPrtDirectIO = reinterpret_cast<PrtDirectIO_t>(LoadLibFunction("PrtDirectIO"));
}

void TElginUSBPrinter::Init() {
    // Repeated from the base because the base returns without a result; without this test a second
    // Init would create another printer object.
    if (Initialized()) return;
    TDAZaPosPrinterHook::Init();
    void* p = nullptr;
    std::u16string modelo = u"i7";
    int r = xPrtPrinterCreatorW(&p, modelo.c_str());
    if (r != 0 || !p) {
        // The base Init has already set the flag. It is taken back by hand, or the hook would
        // count as initialised without a printer object.
        fpInitialized = false;
        UnLoadLibFunctions();
        throw EDAZaPosPrinterHook("Erro ao criar instância do Objeto da impressora ELGIN: " + std::to_string(r));
    }
    fPrinter = p;
}

void TElginUSBPrinter::Shutdown() {
    TDAZaPosPrinterHook::Shutdown();
    // Cleared last, because the base Shutdown calls Close, which still passes this handle to the
    // library.
    fPrinter = nullptr;
}

void TElginUSBPrinter::Open(const std::string& APort) {
    if (fpConnected) return;
    try {
        TDAZaPosPrinterHook::Open(APort);
        std::u16string porta = Utf16(fpPort);
        if (xPrtPortOpenW(fPrinter, porta.c_str()) != 0)
            throw Exception("Erro ao Abrir porta " + fpPort + " da impressora " + Brand());
    } catch (...) {
        // The base Open marks the hook as connected before the library has opened the port, so a
        // failure has to undo both fields. The message was built earlier and still names the port.
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TElginUSBPrinter::Close() {
    if (!fpConnected) return;
    // On failure the connected flag and port name stay, so Close can be called again and the
    // message can name the port.
    if (xPrtPortClose(fPrinter) != 0)
        throw Exception("Erro ao Fechar a porta " + fpPort + " da impressora " + Brand());
    TDAZaPosPrinterHook::Close();
}

void TElginUSBPrinter::WriteData(const std::string& AData) {
    CheckConnected();
    unsigned int lidos = 0;
    // One library function serves both directions: here the read side is null with length 0, and
    // in ReadData the write side is.
    xPrtDirectIO(fPrinter, reinterpret_cast<const unsigned char*>(AData.data()), unsigned(AData.size()), nullptr, 0,
                 &lidos);
}

std::string TElginUSBPrinter::ReadData(int, int) {
    CheckConnected();
    unsigned char buffer[1024];
    unsigned int lidos = 0;
    xPrtDirectIO(fPrinter, nullptr, 0, buffer, sizeof(buffer), &lidos);
    // Both parameters are ignored and one call returns at most 1024 bytes. The reported count is
    // limited to the buffer so that the copy cannot run past it.
    return std::string(reinterpret_cast<char*>(buffer), std::min<size_t>(lidos, sizeof(buffer)));
}

// Epson

TEpsonUSBPrinter::TEpsonUSBPrinter() {
    fpPrinterName = "EPSON";
    fpLibName = "InterfaceEpsonNF.dll";
}

TEpsonUSBPrinter::~TEpsonUSBPrinter() {
    try {
        Shutdown();
    } catch (...) {
    }
}

bool TEpsonUSBPrinter::CanInitilize() { return std::filesystem::exists(ArquivoBiblioteca("InterfaceEpsonNF.dll")); }

void TEpsonUSBPrinter::LoadLibFunctions() {
    xIniciaPorta = reinterpret_cast<IniciaPorta_t>(LoadLibFunction("IniciaPorta"));
    xFechaPorta = reinterpret_cast<IntFunc_t>(LoadLibFunction("FechaPorta"));
    xComandoTX = reinterpret_cast<ComandoTX_t>(LoadLibFunction("ComandoTX"));
    xLe_Status = reinterpret_cast<IntFunc_t>(LoadLibFunction("Le_Status"));
    xLe_Status_Slip = reinterpret_cast<Buffer_t>(LoadLibFunction("Le_Status_Slip"));
    xLe_Status_Gaveta = reinterpret_cast<IntFunc_t>(LoadLibFunction("Le_Status_Gaveta"));
    xLeModelo = reinterpret_cast<Buffer_t>(LoadLibFunction("LeModelo"));
    xLeNumeroSerie = reinterpret_cast<Buffer_t>(LoadLibFunction("LeNumeroSerie"));
    xLeMICR = LoadLibFunction("LeMICR");
}

void TEpsonUSBPrinter::Init() {
    TDAZaPosPrinterHook::Init();
    // The base Init gives no sign that it returned early, so these resets run on each call. 0 and
    // a blank mean that no request is pending, and an empty model makes the next query read it
    // again.
    fStatus = 0;
    fInfo = ' ';
    fModelo.clear();
}

void TEpsonUSBPrinter::Open(const std::string& APort) {
    if (fpConnected) return;
    try {
        TDAZaPosPrinterHook::Open(APort);
        // This library reports success as 1, where the Elgin one uses 0.
        if (xIniciaPorta(fpPort.c_str()) != 1)
            throw Exception("Erro ao Abrir porta " + fpPort + " da impressora " + Brand());
    } catch (...) {
        fpConnected = false;
        fpPort.clear();
        throw;
    }
}

void TEpsonUSBPrinter::Close() {
    if (!fpConnected) return;
    if (xFechaPorta() != 1) throw Exception("Erro ao Fechar a porta " + fpPort + " da impressora " + Brand());
    TDAZaPosPrinterHook::Close();
}

void TEpsonUSBPrinter::WriteData(const std::string& AData) {
    CheckConnected();
    // Requests are recognised only at the start of the data, and the whole string is then held
    // back from the printer. Send a request on its own, since bytes behind it would not be
    // printed. Bytes 16, 4, 2 leave fStatus at 2 for the next read.
    if (AData.size() >= 2 && AData[0] == 16 && AData[1] == 4) {
        fStatus = AData.size() > 2 ? uint8_t(AData[2]) : 0;
        return;
    }
    if (AData.size() >= 2 && AData[0] == 29 && AData[1] == 73) {
        fInfo = AData.size() > 2 ? AData[2] : ' ';
        return;
    }
    if (AData.size() >= 2 && AData[0] == 28 && AData[1] == 98) {
        // ReadData has no case for 'b', so this request is answered with an empty string.
        fInfo = 'b';
        return;
    }
    if (xComandoTX(AData.data(), int(AData.size())) != 1)
        throw Exception("Erro ao Enviar Dados para porta " + fpPort + " da impressora " + Brand());
}

std::string TEpsonUSBPrinter::ReadData(int, int) {
    CheckConnected();
    int status = fStatus;
    char info = fInfo;
    // Both requests are cleared before the library is called, so each is answered once. A pending
    // status goes first, and an information request pending beside it is dropped.
    fStatus = 0;
    fInfo = ' ';
    auto bit = [](int n) { return uint8_t(1u << n); };
    if (status > 0) {
        uint8_t b = 0;
        switch (status) {
            case 1:
                if (xLe_Status_Gaveta() == 2) b |= bit(2);
                break;
            // The library's code becomes one bit of the reply: 0 gives 64, 9 gives 4, 32 gives 32
            // and other codes give 0.
            case 2: {
                int s = xLe_Status();
                if (s == 0) b |= bit(6);
                else if (s == 9) b |= bit(2);
                else if (s == 32) b |= bit(5);
                break;
            }
            // The same library call as for request 2 but mapped differently: 5 gives 4 and 32
            // gives 64.
            case 4: {
                int s = xLe_Status();
                if (s == 5) b |= bit(2);
                else if (s == 32) b |= bit(6);
                break;
            }
            case 5: {
                // Starts from 6 and adds bits from three characters, the last two when they are
                // not '1'. "100" gives 6 + 8 + 32 + 64 = 110; if the blanks are left unchanged the
                // result is 102.
                b = 6;
                char buf[5] = "    ";
                xLe_Status_Slip(buf);
                if (buf[0] == '1') b |= bit(3);
                if (buf[1] != '1') b |= bit(5);
                if (buf[2] != '1') b |= bit(6);
                break;
            }
            // An unknown request still gets one byte, with value 0.
            default: break;
        }
        return std::string(1, char(b));
    }
    auto modelo = [this] {
        if (fModelo.empty()) {
            char buf[33];
            std::fill(buf, buf + 32, ' ');
            buf[32] = '\0';
            // Only a successful read is cached, so a failure is tried again at the next query.
            // c_str cuts at the first zero byte and Trim removes the blanks used as filling.
            if (xLeModelo(buf) == 1) fModelo = Trim(std::string(buf, 32).c_str());
        }
        return fModelo;
    };
    switch (info) {
        // The reply is a byte value, not text: 10 is 2 with bit 3 added, for model names
        // containing "H6000".
        case '2': return std::string(1, char(modelo().find("H6000") != std::string::npos ? 10 : 2));
        case 'A': return "A";
        // The leading "_" is the mark that AddInfo strips, which leaves "EPSON".
        case 'B': return "_EPSON";
        case 'C': return modelo();
        case 'D': {
            char buf[33];
            std::fill(buf, buf + 32, ' ');
            buf[32] = '\0';
            // Read from the library at each query, unlike the model; a failed read gives an empty
            // string.
            if (xLeNumeroSerie(buf) != 1) return {};
            return Trim(std::string(buf, 32).c_str());
        }
        default: return {};
    }
}

}  // namespace vantre
