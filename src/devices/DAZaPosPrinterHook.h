#pragma once
// Vendor-library hooks: some USB receipt printers are driven through their maker's library (a
// shared object loaded with dlopen) instead of a port. A hook wraps one library behind initialise,
// open, close, write, read and shut down; the receipt printer routes the "DLL" port's device
// callbacks to it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "devices/DAZaPosPrinterTypes.h"

namespace vantre {

VANTRE_EXCEPTION(EDAZaPosPrinterHook, Exception);

// A loaded shared library; the functions are looked up by name.
class TDAZaLibrary {
public:
    explicit TDAZaLibrary(std::string nome) : nome_(std::move(nome)) {}
    ~TDAZaLibrary();
    TDAZaLibrary(const TDAZaLibrary&) = delete;
    TDAZaLibrary& operator=(const TDAZaLibrary&) = delete;
    void* Funcao(const std::string& nomeFuncao);  // "Erro ao carregar a função: ..." when missing
    void Liberar();
    const std::string& Nome() const { return nome_; }
    // The file a library of that name is loaded from: its Linux build (the same name with ".so")
    // when there is one, else the name itself; a relative name lies in the libraries' folder.
    static std::string Arquivo(const std::string& nome);

private:
    std::string nome_;
    void* handle_ = nullptr;
};

class TDAZaPosPrinterHook {
public:
    TDAZaPosPrinterHook();
    virtual ~TDAZaPosPrinterHook();
    TDAZaPosPrinterHook(const TDAZaPosPrinterHook&) = delete;
    TDAZaPosPrinterHook& operator=(const TDAZaPosPrinterHook&) = delete;

    virtual bool Initialized() const { return fpInitialized; }
    virtual bool Connected() const { return fpConnected; }
    virtual void Init();
    virtual void Shutdown();
    virtual void Open(const std::string& APort);
    virtual void Close();
    virtual void WriteData(const std::string& AData);
    virtual std::string ReadData(int NumBytes, int ATimeOut);
    virtual std::string ClassName() const = 0;

    const std::string& PrinterName() const { return fpPrinterName; }
    const std::string& LibName() const { return fpLibName; }
    TDAZaPosPrinterModelo PosPrinterModel = ppEscPosEpson;
    void SetPosPrinterModel(TDAZaPosPrinterModelo m) { PosPrinterModel = m; }
    const std::string& Port() const { return fpPort; }

    // The folder the vendor libraries are looked for in (the program's folder by default).
    static std::string PastaBibliotecas();
    static void SetPastaBibliotecas(const std::string& pasta);

protected:
    virtual void CheckInitialized();
    virtual void CheckConnected();
    virtual void LoadLibFunctions() {}
    virtual void UnLoadLibFunctions();
    void* LoadLibFunction(const std::string& AName);
    std::string CaminhoBiblioteca() const;

    std::string fpPrinterName = "NONE";
    std::string fpLibName;
    std::string fpPort;
    bool fpInitialized = false;
    bool fpConnected = false;
    std::unique_ptr<TDAZaLibrary> fpLib;
};

// The registry of hook classes: each class has its brand, its CanInitilize and a factory.
struct TDAZaPosPrinterHookClass {
    std::string Brand;
    std::function<bool()> CanInitilize;
    std::function<std::unique_ptr<TDAZaPosPrinterHook>()> Create;
};

void RegisterHook(const TDAZaPosPrinterHookClass& c);   // a brand already registered changes nothing
void UnRegisterHooks();
const std::vector<TDAZaPosPrinterHookClass>& RegisteredHooks();  // Elgin, then Epson, at start-up

class TElginUSBPrinter : public TDAZaPosPrinterHook {
public:
    TElginUSBPrinter();
    ~TElginUSBPrinter() override;
    static bool CanInitilize();
    static std::string Brand() { return "ELGIN"; }
    std::string ClassName() const override { return "TElginUSBPrinter"; }
    bool Initialized() const override { return fPrinter != nullptr; }
    void Init() override;
    void Shutdown() override;
    void Open(const std::string& APort) override;
    void Close() override;
    void WriteData(const std::string& AData) override;
    std::string ReadData(int NumBytes, int ATimeOut) override;

protected:
    void LoadLibFunctions() override;

private:
    using PrtPrinterCreatorW_t = int (*)(void** printer, const char16_t* model);
    using PrtPortOpenW_t = int (*)(void* printer, const char16_t* port);
    using PrtPortClose_t = int (*)(void* printer);
    using PrtDirectIO_t = int (*)(void* printer, const unsigned char* write, unsigned int writeLen,
                                  unsigned char* read, unsigned int readLen, unsigned int* readCount);
    PrtPrinterCreatorW_t xPrtPrinterCreatorW = nullptr;
    PrtPortOpenW_t xPrtPortOpenW = nullptr;
    PrtPortClose_t xPrtPortClose = nullptr;
    PrtDirectIO_t xPrtDirectIO = nullptr;
    void* fPrinter = nullptr;
};

class TEpsonUSBPrinter : public TDAZaPosPrinterHook {
public:
    TEpsonUSBPrinter();
    ~TEpsonUSBPrinter() override;
    static bool CanInitilize();
    static std::string Brand() { return "EPSON"; }
    std::string ClassName() const override { return "TEpsonUSBPrinter"; }
    void Init() override;
    void Open(const std::string& APort) override;
    void Close() override;
    void WriteData(const std::string& AData) override;
    std::string ReadData(int NumBytes, int ATimeOut) override;

protected:
    void LoadLibFunctions() override;

private:
    using IntFunc_t = int (*)();
    using IniciaPorta_t = int (*)(const char* port);
    using ComandoTX_t = int (*)(const char* data, int len);
    using Buffer_t = int (*)(char* buffer);
    IniciaPorta_t xIniciaPorta = nullptr;
    IntFunc_t xFechaPorta = nullptr;
    ComandoTX_t xComandoTX = nullptr;
    IntFunc_t xLe_Status = nullptr;
    Buffer_t xLe_Status_Slip = nullptr;
    IntFunc_t xLe_Status_Gaveta = nullptr;
    Buffer_t xLeModelo = nullptr;
    Buffer_t xLeNumeroSerie = nullptr;
    void* xLeMICR = nullptr;
    int fStatus = 0;
    char fInfo = ' ';
    std::string fModelo;
};

}  // namespace vantre
