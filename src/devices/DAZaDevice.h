#pragma once
// TDAZaDevice: the one object through which every receipt printer, scale, fiscal printer and SAT
// receipt talks to its port. The port name (Porta) decides the kind of port and the driver.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devices/DAZaDeviceClass.h"
#include "devices/DeviceTypes.h"

namespace vantre {

class TDAZaDeviceSerial;
class TDAZaDeviceTCP;
class TDAZaDeviceLPT;
class TDAZaDeviceHook;
class TDAZaDeviceRaw;
class TDAZaDeviceWinUSB;
class TDAZaDeviceBlueTooth;
class TSerialPort;
class TTCPBlockSocket;
class TDAZaUSBWinDeviceAPI;
class BlueToothBackend;
class PrinterQueue;

struct TPoint {
    int X = 0;
    int Y = 0;
};

// Host callbacks of the "DLL" ports (the vendor printer hooks use them).
using TDAZaDeviceHookAtivar = std::function<void(const std::string& APort, const std::string& Params)>;
using TDAZaDeviceHookDesativar = std::function<void(const std::string& APort)>;
using TDAZaDeviceHookEnviaString = std::function<void(const std::string& cmd)>;
using TDAZaDeviceHookLeString = std::function<void(int NumBytes, int ATimeOut, std::string& Retorno)>;
using TDAZaSerialStatus = std::function<void(TSerialPort* sender, int reason, const std::string& value)>;

class TDAZaDevice {
public:
    TDAZaDevice();
    ~TDAZaDevice();
    TDAZaDevice(const TDAZaDevice&) = delete;
    TDAZaDevice& operator=(const TDAZaDevice&) = delete;

    std::string Name = "DAZaDevice";
    int Tag = 0;

    void Ativar();
    void Desativar();
    bool Ativo() const { return fsAtivo; }
    void SetAtivo(bool v) { v ? Ativar() : Desativar(); }

    const std::string& Porta() const { return fsPorta; }
    void SetPorta(const std::string& value);
    TDAZaDeviceType DeviceType() const { return fsDeviceType; }
    void SetDeviceType(TDAZaDeviceType value);
    TDAZaDeviceType DeduzirTipoPorta(const std::string& porta);
    // What opening the port tries, for the operator: "porta serial /dev/ttyS0", "fila de
    // impressão \"Caixa\"", "arquivo \"/tmp/ecf.txt\"", ... or, for a name of no known form, the
    // forms a port may take.
    std::string DescricaoPorta() const;

    void EnviaString(const std::string& bytes);
    void EnviaByte(unsigned char b);
    std::string LeString(int timeOutMilissegundos = 0, int numBytes = 0, const std::string& terminador = "");
    unsigned char LeByte(int timeOutMilissegundos = 0);
    void Limpar();
    int BytesParaLer();
    bool EmLinha(int timeOutSegundos = 1);
    bool PedirPermissoes();
    bool PedirPermissoesBlueTooth();

    int TimeOut() const;
    void SetTimeOut(int segundos);
    int TimeOutMilissegundos() const { return fsTimeOutMilissegundos; }
    void SetTimeOutMilissegundos(int ms);
    int MaxBandwidth();
    void SetMaxBandwidth(int v);

    // Line parameters (kept in the serial driver whatever the port type).
    int Baud() const;
    void SetBaud(int v);
    int Data() const;
    void SetData(int v);
    TDAZaSerialParity Parity() const;
    void SetParity(TDAZaSerialParity v);
    TDAZaSerialStop Stop() const;
    void SetStop(TDAZaSerialStop v);
    TDAZaHandShake HandShake() const;
    void SetHandShake(TDAZaHandShake v);
    bool HardFlow() const;
    void SetHardFlow(bool v);
    bool SoftFlow() const;
    void SetSoftFlow(bool v);
    std::string ParamsString();
    void SetParamsString(const std::string& value);
    void SetOnStatus(TDAZaSerialStatus ev);
    TDAZaSerialStatus OnStatus() const;

    int SendBytesCount() const { return fsSendBytesCount; }
    void SetSendBytesCount(int v) { fsSendBytesCount = v; }
    int SendBytesInterval() const { return fsSendBytesInterval; }
    void SetSendBytesInterval(int v) { fsSendBytesInterval = v; }
    bool ProcessMessages() const { return fProcessMessages; }
    void SetProcessMessages(bool v) { fProcessMessages = v; }
    // A file or parallel port held by this device alone, among the program's processes of the
    // workstation, from its activation to its deactivation (a fiscal printer's documents never
    // interleave with another window's); another holder makes the activation fail with a message
    // that names it. A serial port is always held so.
    bool Exclusivo() const { return fsExclusivo; }
    void SetExclusivo(bool v) { fsExclusivo = v; }
    std::string NomeDocumento();
    void SetNomeDocumento(const std::string& v);
    const std::string& ArqLOG() const { return fsArqLOG; }
    void SetArqLOG(const std::string& v);

    TDAZaDeviceHookAtivar HookAtivar;
    TDAZaDeviceHookDesativar HookDesativar;
    TDAZaDeviceHookEnviaString HookEnviaString;
    TDAZaDeviceHookLeString HookLeString;

    void SetDefaultValues();
    std::string DeviceToString(bool apenasExcecoes);
    void Assign(TDAZaDevice& source);

    bool IsSerialPort() const { return fsDeviceType == dtSerial; }
    bool IsParallelPort() const { return fsDeviceType == dtParallel; }
    bool IsTCPPort() const { return fsDeviceType == dtTCP; }
    bool IsRawPort() const { return fsDeviceType == dtRawPrinter; }
    bool IsTXTFilePort() const { return fsDeviceType == dtFile; }
    bool IsDLLPort() const { return fsDeviceType == dtHook; }
    bool IsUSBPort() const { return fsDeviceType == dtUSB; }

    void AcharPortas(std::vector<std::string>& lista);
    void AcharPortasSeriais(std::vector<std::string>& lista, int ultimaPorta = 64);
    void AcharPortasRAW(std::vector<std::string>& lista);
    void AcharPortasUSB(std::vector<std::string>& lista);
    void AcharPortasBlueTooth(std::vector<std::string>& lista, bool todosDispositivos = false);
    void DetectarTipoEProtocoloDispositivoUSB(int& tipoHardware, int& protocolo);

    void ImprimePos(int linha, int coluna, const std::string& texto);
    void Eject();
    TPoint PosImp() const { return fsPosImp; }
    void SetPosImp(TPoint p) { fsPosImp = p; }

    TSerialPort& Serial();
    TTCPBlockSocket& Socket();
    TDAZaUSBWinDeviceAPI& WinUSB();
    BlueToothBackend& BlueTooth();
    TDAZaDeviceClass& DeviceAtivo() { return *fsDeviceAtivo; }
    TDAZaDeviceSerial& DeviceSerial() { return *fsDeviceSerial; }
    TDAZaDeviceLPT& DeviceLPT() { return *fsDeviceLPT; }
    TDAZaDeviceRaw& DeviceRaw() { return *fsDeviceRaw; }
    TDAZaDeviceBlueTooth& DeviceBlueTooth() { return *fsDeviceBlueTooth; }

    // The platform layers behind the printer-queue, USB and Bluetooth drivers. Every new device
    // takes the process-wide defaults (CUPS, libusb, BlueZ); tests put fakes in their place.
    static void SetDefaultPrinterQueue(std::shared_ptr<PrinterQueue> q);
    static std::shared_ptr<PrinterQueue> DefaultPrinterQueue();
    void SetPrinterQueue(std::shared_ptr<PrinterQueue> q);
    PrinterQueue& Printers();

    void GravaLog(const std::string& text, bool translate = false);
    [[noreturn]] void DoException(const Exception& e);

private:
    TDAZaDeviceClass* DriverFor(TDAZaDeviceType t);

    TDAZaDeviceClass* fsDeviceAtivo = nullptr;
    std::unique_ptr<TDAZaDeviceClass> fsDeviceNenhum;
    std::unique_ptr<TDAZaDeviceSerial> fsDeviceSerial;
    std::unique_ptr<TDAZaDeviceTCP> fsDeviceTCP;
    std::unique_ptr<TDAZaDeviceLPT> fsDeviceLPT;
    std::unique_ptr<TDAZaDeviceHook> fsDeviceHook;
    std::unique_ptr<TDAZaDeviceRaw> fsDeviceRaw;
    std::unique_ptr<TDAZaDeviceWinUSB> fsDeviceWinUSB;
    std::unique_ptr<TDAZaDeviceBlueTooth> fsDeviceBlueTooth;
    TPoint fsPosImp;
    std::string fsPorta;
    std::string fsNomeDocumento;
    TDAZaDeviceType fsDeviceType = dtNenhum;
    int fsTimeOutMilissegundos = 3000;
    bool fsAtivo = false;
    bool fsExclusivo = false;
    int fsSendBytesCount = 0;
    int fsSendBytesInterval = 0;
    bool fProcessMessages = true;
    std::string fsArqLOG;
    std::shared_ptr<PrinterQueue> printers_;
    bool logged_ = false;  // the error being raised was logged by DoException
};

}  // namespace vantre
