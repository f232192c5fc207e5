/*
 * Routes port work to one of eight drivers created with the device. Setting the port name deduces
 * a port type, which selects the active driver; activation connects that driver, and sending,
 * reading and clearing are then logged and forwarded to it. Line parameters go to the serial
 * driver whichever one is active. The device also holds the state the drivers share, such as
 * timeout, log path, hooks and printer queue, and tracks a print position for text placed by line
 * and column. The port must be set before activation and cannot be changed while the device is
 * active.
 */
#include "devices/DAZaDevice.h"

#include "base/Text.h"
#include "devices/BlueToothBackend.h"
#include "devices/DAZaDeviceBlueTooth.h"
#include "devices/DAZaDeviceHook.h"
#include "devices/DAZaDeviceLPT.h"
#include "devices/DAZaDeviceRaw.h"
#include "devices/DAZaDeviceSerial.h"
#include "devices/DAZaDeviceTCP.h"
#include "devices/DAZaDeviceWinUSB.h"
#include "devices/DeviceLog.h"
#include "devices/PortMap.h"
#include "devices/PrinterQueue.h"

#include <mutex>

namespace vantre {

namespace {
// Guards g_queue, which devices on different threads may read or replace. The per-device printers_
// pointer is not covered by it.
std::mutex g_queueMutex;
std::shared_ptr<PrinterQueue> g_queue;
}  // namespace

// Affects devices that have not yet fetched their queue. A device that has already called
// Printers() keeps the one it holds.
void TDAZaDevice::SetDefaultPrinterQueue(std::shared_ptr<PrinterQueue> q) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue = std::move(q);
}
// Creates the CUPS queue on first demand, under the lock, so two threads cannot create two. The
// returned shared pointer keeps the queue alive even if the default is replaced meanwhile.
std::shared_ptr<PrinterQueue> TDAZaDevice::DefaultPrinterQueue() {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    if (!g_queue) g_queue = CupsPrinterQueue();
    return g_queue;
}
// Passing null makes the next Printers() call fetch the process-wide default again.
void TDAZaDevice::SetPrinterQueue(std::shared_ptr<PrinterQueue> q) { printers_ = std::move(q); }
// The reference stays good only while this device keeps the same queue; do not hold it across
// SetPrinterQueue.
PrinterQueue& TDAZaDevice::Printers() {
    if (!printers_) printers_ = DefaultPrinterQueue();
    return *printers_;
}

// All drivers exist from here until destruction, so the forwarding methods need no null checks.
// The serial driver must be created before SetDefaultValues, which writes to it. Each driver
// receives `this` while the device is still being built.
TDAZaDevice::TDAZaDevice() {
    fsDeviceNenhum = std::make_unique<TDAZaDeviceClass>(this);
    fsDeviceSerial = std::make_unique<TDAZaDeviceSerial>(this);
    fsDeviceTCP = std::make_unique<TDAZaDeviceTCP>(this);
    fsDeviceLPT = std::make_unique<TDAZaDeviceLPT>(this);
    fsDeviceHook = std::make_unique<TDAZaDeviceHook>(this);
    fsDeviceRaw = std::make_unique<TDAZaDeviceRaw>(this);
    fsDeviceWinUSB = std::make_unique<TDAZaDeviceWinUSB>(this);
    fsDeviceBlueTooth = std::make_unique<TDAZaDeviceBlueTooth>(this);
    fsDeviceAtivo = fsDeviceNenhum.get();
    SetDefaultValues();
}

// The drivers are members, so they are still alive while this body disconnects the active one.
// Nothing may leave the destructor, since an exception escaping it would end the program.
TDAZaDevice::~TDAZaDevice() {
    GravaLog("Destroy");
    try {
        Desativar();
    } catch (...) {
    }
}

void TDAZaDevice::GravaLog(const std::string& text, bool translate) {
    AppendLogLine(fsArqLOG, " ", translate ? LogForm(text) : text);
}

// Logs the error and throws it again as the most specific type listed. `throw *x` copies the
// static type of x, so a derived type has to be tested before its base or it would be cut down to
// the base. The logged_ flag tells Ativar that the error is already in the log.
void TDAZaDevice::DoException(const Exception& e) {
    GravaLog(e.ClassName() + ": " + e.Message());
    logged_ = true;
    // Keep the family of the error for the caller.
    if (auto* x = dynamic_cast<const ESerialTimeout*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const ESerialError*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const ESocketTimeout*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const ESocketError*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const EStreamError*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const EInOutError*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const EDAZaUSBErro*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const EDAZaBlueToothIOErro*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const EDAZaBlueToothErro*>(&e)) throw *x;
    if (auto* x = dynamic_cast<const EConvertError*>(&e)) throw *x;
    // Any type not listed above reaches the caller as a plain Exception carrying only the message.
    // A new error family that callers need to catch by type must be added to the chain.
    throw Exception(e.Message());
}

// Files and parallel ports share the LPT driver. Any type without a case gets the "none" driver,
// so the result is never null.
TDAZaDeviceClass* TDAZaDevice::DriverFor(TDAZaDeviceType t) {
    switch (t) {
        case dtFile:
        case dtParallel: return fsDeviceLPT.get();
        case dtSerial: return fsDeviceSerial.get();
        case dtTCP: return fsDeviceTCP.get();
        case dtRawPrinter: return fsDeviceRaw.get();
        case dtHook: return fsDeviceHook.get();
        case dtUSB: return fsDeviceWinUSB.get();
        case dtBlueTooth: return fsDeviceBlueTooth.get();
        default: return fsDeviceNenhum.get();
    }
}

// The port-name grammar: the first rule that matches decides. Rules 13a-13d are the Linux names
// (see PortMap.h); they stand between the USB interface path and the installed printers.
TDAZaDeviceType TDAZaDevice::DeduzirTipoPorta(const std::string& porta) {
    GravaLog("DeduzirTipoPorta(" + porta + ")");
    // Most rules compare the upper-case copy and so ignore case. The rules that need the exact
    // name, such as the Linux paths and the installed printers, use porta itself.
    std::string up = UpperCase(porta);
    auto begins = [&](const char* p) { return up.rfind(p, 0) == 0; };
    auto ends = [&](const std::string& p) {
        return up.size() >= p.size() && up.compare(up.size() - p.size(), p.size(), p) == 0;
    };
    TDAZaDeviceType t = dtNenhum;
    // Order carries meaning. "RAW:notas.txt" is a printer queue by rule 4 although it ends in
    // .txt, while "LPT1.txt" is a file by rule 6 before rule 8 sees its prefix. The printer lookup
    // comes late, so a queue whose name starts with "COM" is taken as serial unless it is written
    // with "RAW:".
    if (up == "*") t = dtRawPrinter;                                     // 1
    else if (begins("NULL")) t = dtNenhum;                               // 2
    else if (begins("TCP:")) t = dtTCP;                                  // 3
    else if (begins("RAW:")) t = dtRawPrinter;                           // 4
    else if (begins("BTH:")) t = dtBlueTooth;                            // 5
    else if (ends(".TXT")) t = dtFile;                                   // 6
    else if (begins("FILE:")) t = dtFile;                                // 7
    else if (begins("LPT")) t = dtParallel;                              // 8
    else if (begins("COM")) t = dtSerial;                                // 9
    else if (porta.rfind("\\\\.\\", 0) == 0) t = dtSerial;               // 10
    else if (begins("DLL")) t = dtHook;                                  // 11
    else if (begins("USB")) t = dtUSB;                                   // 12
    else if (LowerCase(porta.substr(0, 7)) == "\\\\?\\usb") t = dtUSB;   // 13
    else if (DeduzirTipoPortaLinux(porta, t)) {                          // 13a-13d
    } else if (!porta.empty() && fsDeviceRaw->GetLabelPrinterIndex(porta) >= 0) t = dtRawPrinter;  // 14
    else if (porta.find('\\') != std::string::npos) t = dtFile;          // 15
    else t = dtNenhum;                                                   // 16
    if (!fsArqLOG.empty()) GravaLog(std::string("  ") + DeviceTypeName(t));
    return t;
}

std::string TDAZaDevice::DescricaoPorta() const {
    const std::string& p = fsPorta;
    // Drops the first n characters but returns an empty string when nothing follows them; a bare
    // substr would throw for a name shorter than n.
    auto depois = [&](size_t n) { return p.size() > n ? p.substr(n) : std::string(); };
    switch (fsDeviceType) {
        case dtSerial: {
            // The resolved device comes first, and the name as configured follows in parentheses
            // only when the two differ.
            const std::string dispositivo = DispositivoSerial(p);
            return "porta serial " + dispositivo + (dispositivo == p ? "" : " (" + p + ")");
        }
        case dtParallel: {
            const std::string dispositivo = DispositivoParalelo(p);
            return "porta paralela " + dispositivo + (dispositivo == p ? "" : " (" + p + ")");
        }
        case dtFile: return "arquivo \"" + (StartsText("FILE:", p) ? depois(5) : p) + "\"";
        case dtRawPrinter:
            return p == "*" ? std::string("impressora padrão do sistema")
                            : "fila de impressão \"" + (StartsText("RAW:", p) ? depois(4) : p) + "\"";
        case dtTCP: return "conexão TCP " + depois(4);
        case dtBlueTooth: return "dispositivo Bluetooth " + depois(4);
        case dtUSB: return "dispositivo USB " + p;
        case dtHook: return "biblioteca " + p;
        case dtNenhum: break;
    }
    // Reached only when the type is dtNenhum, since the other listed cases return. A deliberate
    // NULL port is told apart from a name that no rule recognised.
    if (StartsText("NULL", p)) return "nenhuma porta (NULL)";
    return "nenhum tipo de porta reconhecido; informe uma porta serial (/dev/ttyS0, /dev/ttyUSB0, COM1), uma fila "
           "de impressão (RAW:nome_da_fila), TCP:endereço:porta ou o caminho de um arquivo";
}

// Stores the name and picks the driver in one step. An invalid change is refused before anything
// is modified.
void TDAZaDevice::SetPorta(const std::string& value) {
    // Compares the text as given, before trimming. " COM1 " therefore counts as a change from
    // "COM1" and raises the error below if the device is active.
    if (value == fsPorta) return;
    GravaLog("SetPorta(" + value + ")");
    if (fsAtivo) DoException(Exception("Não é possível mudar a Porta com o Dispositivo Ativo"));
    std::string p = Trim(value);
    std::string up = UpperCase(p);
    // "com3" is stored as "COM3". Other names keep their case because Linux paths and queue names
    // may depend on it.
    if (up.rfind("LPT", 0) == 0 || up.rfind("COM", 0) == 0) p = up;
    fsPorta = p;
    // fsPorta has to be assigned first: SetDeviceType deduces the type again from that field to
    // check the value it is given.
    SetDeviceType(DeduzirTipoPorta(fsPorta));
}

// Lets a caller override the deduced type within limits, and keeps fsDeviceType and fsDeviceAtivo
// in step.
void TDAZaDevice::SetDeviceType(TDAZaDeviceType value) {
    if (value == fsDeviceType) return;
    if (!fsArqLOG.empty()) GravaLog(std::string("SetDeviceType(") + DeviceTypeName(value) + ")");
    if (value >= dtTCP || value == dtFile || value == dtSerial) {
        TDAZaDeviceType deduzido = DeduzirTipoPorta(fsPorta);
        // Types from dtTCP upward must equal the deduced one. File and serial may stand in for
        // each other, so a port deduced as dtFile can be forced to dtSerial, but a port deduced as
        // dtTCP cannot.
        bool ok = value >= dtTCP ? value == deduzido : (deduzido == dtFile || deduzido == dtSerial);
        if (!ok) DoException(Exception("Tipo de dispositivo informado não condiz com o valor da Porta"));
    }
    fsDeviceType = value;
    fsDeviceAtivo = DriverFor(value);
}

// Does nothing when already active, so repeated calls do not reconnect.
void TDAZaDevice::Ativar() {
    if (fsAtivo) return;
    // Adding 2 to the type name skips its first two characters in the log.
    GravaLog("Ativar - Porta " + std::string(DeviceTypeName(fsDeviceType) + 2) + ": " + fsPorta);
    // A type of dtNenhum is accepted only for names starting with "NULL", which connect through
    // the "none" driver. Any other unrecognised name stops here.
    if (fsPorta.empty() || (fsDeviceType == dtNenhum && UpperCase(fsPorta).rfind("NULL", 0) != 0))
        DoException(Exception("Porta não definida"));
    // Clears what an earlier error left behind; a stale true would keep the handler below from
    // logging a new failure.
    logged_ = false;
    try {
        fsDeviceAtivo->Conectar(fsPorta, fsTimeOutMilissegundos);
    } catch (const Exception& e) {
        // Errors of the platform layers (socket, USB, queue) are logged here like the drivers' own.
        if (!logged_) GravaLog(e.ClassName() + ": " + e.Message());
        // A bare throw keeps the original exception type for the caller.
        throw;
    }
    // Set only after Conectar returns, so a failed activation leaves the device inactive and
    // Ativar can be tried again.
    fsAtivo = true;
}

// Disconnect errors are swallowed and the flag is cleared regardless, so the device can be given a
// new port or activated again even after the link has failed.
void TDAZaDevice::Desativar() {
    if (!fsAtivo) return;
    GravaLog("Desativar");
    try {
        fsDeviceAtivo->Desconectar(true);
    } catch (...) {
    }
    fsAtivo = false;
}

void TDAZaDevice::EnviaString(const std::string& bytes) {
    // Logged before the driver call, so the log shows the bytes even when sending fails.
    GravaLog("EnviaString(" + LogForm(bytes) + ")");
    fsDeviceAtivo->EnviaString(bytes);
}

void TDAZaDevice::EnviaByte(unsigned char b) {
    GravaLog("EnviaByte(" + std::to_string(int(b)) + ")");
    fsDeviceAtivo->EnviaByte(b);
}

std::string TDAZaDevice::LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) {
    // Zero or a negative value means the device's own timeout, which is also what the default
    // argument gives.
    if (timeOutMilissegundos < 1) timeOutMilissegundos = fsTimeOutMilissegundos;
    GravaLog("LeString(" + std::to_string(timeOutMilissegundos) + ", " + std::to_string(numBytes) + ", " +
             LogForm(terminador) + ")");
    std::string r = fsDeviceAtivo->LeString(timeOutMilissegundos, numBytes, terminador);
    // An answer is logged only if the driver returns; when it throws, the log holds the request
    // line without a result.
    GravaLog("  " + LogForm(r));
    return r;
}

unsigned char TDAZaDevice::LeByte(int timeOutMilissegundos) {
    if (timeOutMilissegundos <= 0) timeOutMilissegundos = fsTimeOutMilissegundos;
    GravaLog("LeByte(" + std::to_string(timeOutMilissegundos) + ")");
    unsigned char b = fsDeviceAtivo->LeByte(timeOutMilissegundos);
    GravaLog("  " + std::to_string(int(b)));
    return b;
}

void TDAZaDevice::Limpar() {
    GravaLog("Limpar");
    fsDeviceAtivo->Limpar();
}

int TDAZaDevice::BytesParaLer() {
    int n = fsDeviceAtivo->BytesParaLer();
    GravaLog("BytesParaLer: " + std::to_string(n));
    return n;
}

bool TDAZaDevice::EmLinha(int timeOutSegundos) {
    GravaLog("EmLinha(" + std::to_string(timeOutSegundos) + ")");
    // Converts seconds to milliseconds with a floor of one second: 0 gives 1000 and 3 gives 3000.
    bool r = fsDeviceAtivo->EmLinha(std::max(timeOutSegundos, 1) * 1000);
    GravaLog(r ? "  True" : "  False");
    return r;
}

bool TDAZaDevice::PedirPermissoes() {
    GravaLog("PedirPermissoes");
    bool r = fsDeviceAtivo->PedirPermissoes();
    GravaLog(r ? "  True" : "  False");
    return r;
}

// Asks the Bluetooth driver directly, so it works whatever port is configured, unlike
// PedirPermissoes, which asks the active driver.
bool TDAZaDevice::PedirPermissoesBlueTooth() {
    GravaLog("PedirPermissoesBlueTooth");
    bool r = fsDeviceBlueTooth->PedirPermissoes();
    GravaLog(r ? "  True" : "  False");
    return r;
}

// Whole seconds, rounded down but never below 1: 2999 ms reads as 2 and 500 ms as 1. Use
// TimeOutMilissegundos when the exact value matters.
int TDAZaDevice::TimeOut() const { return std::max(fsTimeOutMilissegundos / 1000, 1); }

void TDAZaDevice::SetTimeOut(int segundos) {
    // Brings zero and negative values up to 1 second.
    if (segundos < 2) segundos = 1;
    int ms = segundos * 1000;
    if (ms == fsTimeOutMilissegundos) return;
    GravaLog("SetTimeOut(" + std::to_string(segundos) + ")");
    fsTimeOutMilissegundos = ms;
    // Only the active driver is told now. A driver selected later receives the stored timeout
    // through Conectar in Ativar.
    fsDeviceAtivo->SetTimeOutMilissegundos(ms);
}

void TDAZaDevice::SetTimeOutMilissegundos(int ms) {
    if (ms == fsTimeOutMilissegundos) return;
    GravaLog("SetTimeOutMilissegundos(" + std::to_string(ms) + ")");
    fsTimeOutMilissegundos = ms;
    fsDeviceAtivo->SetTimeOutMilissegundos(ms);
}

// Reads and writes the limit of the active driver, so the value depends on the port type at the
// time of the call. Choose the port first, then set the limit.
int TDAZaDevice::MaxBandwidth() { return fsDeviceAtivo->MaxSendBandwidth(); }
void TDAZaDevice::SetMaxBandwidth(int v) {
    GravaLog("SetMaxBandwidth(" + std::to_string(v) + ")");
    fsDeviceAtivo->SetMaxSendBandwidth(v);
}

int TDAZaDevice::Baud() const { return fsDeviceSerial->Baud(); }
void TDAZaDevice::SetBaud(int v) { fsDeviceSerial->SetBaud(v); }
int TDAZaDevice::Data() const { return fsDeviceSerial->Data(); }
void TDAZaDevice::SetData(int v) { fsDeviceSerial->SetData(v); }
TDAZaSerialParity TDAZaDevice::Parity() const { return fsDeviceSerial->Parity(); }
void TDAZaDevice::SetParity(TDAZaSerialParity v) { fsDeviceSerial->SetParity(v); }
TDAZaSerialStop TDAZaDevice::Stop() const { return fsDeviceSerial->Stop(); }
void TDAZaDevice::SetStop(TDAZaSerialStop v) { fsDeviceSerial->SetStop(v); }
TDAZaHandShake TDAZaDevice::HandShake() const { return fsDeviceSerial->HandShake(); }
void TDAZaDevice::SetHandShake(TDAZaHandShake v) { fsDeviceSerial->SetHandShake(v); }
bool TDAZaDevice::HardFlow() const { return fsDeviceSerial->HardFlow(); }
void TDAZaDevice::SetHardFlow(bool v) { fsDeviceSerial->SetHardFlow(v); }
bool TDAZaDevice::SoftFlow() const { return fsDeviceSerial->SoftFlow(); }
void TDAZaDevice::SetSoftFlow(bool v) { fsDeviceSerial->SetSoftFlow(v); }
std::string TDAZaDevice::ParamsString() { return fsDeviceSerial->ParamsString(); }
void TDAZaDevice::SetParamsString(const std::string& value) { fsDeviceSerial->SetParamsString(value); }
// The handler lives in the serial port object, not in the device.
void TDAZaDevice::SetOnStatus(TDAZaSerialStatus ev) { fsDeviceSerial->Serial().OnStatus = std::move(ev); }
TDAZaSerialStatus TDAZaDevice::OnStatus() const { return fsDeviceSerial->Serial().OnStatus; }

std::string TDAZaDevice::NomeDocumento() {
    // Fills in and stores the default name on first reading. Setting a blank name trims to empty,
    // which brings the default back at the next read.
    if (fsNomeDocumento.empty()) fsNomeDocumento = "TDAZaDevice";
    return fsNomeDocumento;
}
void TDAZaDevice::SetNomeDocumento(const std::string& v) {
    GravaLog("SetNomeDocumento(" + v + ")");
    fsNomeDocumento = Trim(v);
}

void TDAZaDevice::SetArqLOG(const std::string& v) {
    if (v == fsArqLOG) return;
    fsArqLOG = v;
    // The USB layer keeps its own copy of the log path, so the two must change together.
    fsDeviceWinUSB->WinUSB().LogFile = v;
}

// Resets the serial parameters and puts the print position back at 0, 0. Port, timeout and log
// path are left alone.
void TDAZaDevice::SetDefaultValues() {
    GravaLog("SetDefaultValues");
    fsDeviceSerial->ValoresPadroes();
    fsPosImp = {};
}

std::string TDAZaDevice::DeviceToString(bool apenasExcecoes) { return fsDeviceSerial->ParametrosSerial(apenasExcecoes); }

// Copies line parameters, send pacing and callbacks. The port, timeout, log path, exclusive flag,
// printer queue and print position are not copied, so the target still needs its own port before
// it can be activated. The bandwidth moves between whichever drivers are active on each side.
void TDAZaDevice::Assign(TDAZaDevice& s) {
    SetBaud(s.Baud());
    SetData(s.Data());
    SetParity(s.Parity());
    SetStop(s.Stop());
    SetMaxBandwidth(s.MaxBandwidth());
    fsSendBytesCount = s.fsSendBytesCount;
    fsSendBytesInterval = s.fsSendBytesInterval;
    SetHandShake(s.HandShake());
    SetSoftFlow(s.SoftFlow());
    SetHardFlow(s.HardFlow());
    fProcessMessages = s.fProcessMessages;
    SetOnStatus(s.OnStatus());
    HookAtivar = s.HookAtivar;
    HookDesativar = s.HookDesativar;
    HookEnviaString = s.HookEnviaString;
    HookLeString = s.HookLeString;
}

// Results are gathered in the order USB, serial, print queues, Bluetooth. Only the Bluetooth
// search has its errors caught; an exception from an earlier search ends the listing.
void TDAZaDevice::AcharPortas(std::vector<std::string>& lista) {
    AcharPortasUSB(lista);
    AcharPortasSeriais(lista, 64);
    AcharPortasRAW(lista);
    try {
        AcharPortasBlueTooth(lista, true);
    } catch (const Exception& e) {
        // No Bluetooth on this workstation: the other ports are still listed.
        GravaLog("  " + e.Message());
    }
}

void TDAZaDevice::AcharPortasSeriais(std::vector<std::string>& lista, int ultimaPorta) {
    fsDeviceSerial->AcharPortasSeriais(lista, ultimaPorta);
}
void TDAZaDevice::AcharPortasRAW(std::vector<std::string>& lista) { fsDeviceRaw->AcharPortasRAW(lista); }
void TDAZaDevice::AcharPortasUSB(std::vector<std::string>& lista) { fsDeviceWinUSB->AcharPortasUSB(lista); }
void TDAZaDevice::AcharPortasBlueTooth(std::vector<std::string>& lista, bool todos) {
    fsDeviceBlueTooth->AcharPortasBlueTooth(lista, todos);
}

void TDAZaDevice::DetectarTipoEProtocoloDispositivoUSB(int& tipoHardware, int& protocolo) {
    // The protocol is cleared for every port type, but tipoHardware is left as the caller passed
    // it unless the port is serial or USB.
    protocolo = 0;
    if (fsDeviceType == dtSerial || fsDeviceType == dtUSB)
        fsDeviceWinUSB->DetectarTipoEProtocoloDispositivoUSB(fsPorta, tipoHardware, protocolo);
}

void TDAZaDevice::Eject() {
    EnviaString(std::string(1, char(12)));
    fsPosImp.X = 0;
}

void TDAZaDevice::ImprimePos(int linha, int coluna, const std::string& texto) {
    if (texto.empty() || linha < 0 || coluna < 0) return;
    // Paper cannot move back up, so an earlier line means a new page; Eject sets X to 0 and the
    // line feeds below are counted from there.
    if (linha < fsPosImp.X) Eject();
    std::string prefixo;
    if (fsPosImp.X < linha) {
        prefixo.append(size_t(linha - fsPosImp.X), char(10));
        fsPosImp.X = linha;
    }
    // A line feed is taken to keep the column, so moving left needs a carriage return followed by
    // spaces from column 0.
    if (coluna < fsPosImp.Y) {
        prefixo += char(13);
        fsPosImp.Y = 0;
    }
    if (fsPosImp.Y < coluna) {
        prefixo.append(size_t(coluna - fsPosImp.Y), ' ');
        fsPosImp.Y = coluna;
    }
    EnviaString(prefixo + texto);
    // Counts bytes, so the tracked column matches the paper when each character is one byte and
    // the text holds no line breaks of its own.
    fsPosImp.Y += int(texto.size());
}

// This and the next three accessors return objects reached through the device's drivers, whichever
// port type is active. Do not keep the references beyond the life of the device.
TSerialPort& TDAZaDevice::Serial() { return fsDeviceSerial->Serial(); }
TTCPBlockSocket& TDAZaDevice::Socket() { return fsDeviceTCP->Socket(); }
TDAZaUSBWinDeviceAPI& TDAZaDevice::WinUSB() { return fsDeviceWinUSB->WinUSB(); }
BlueToothBackend& TDAZaDevice::BlueTooth() { return fsDeviceBlueTooth->BlueTooth(); }

}  // namespace vantre
