/*
 * Keeps the settings of a serial line, applies them to the port and moves bytes through it with
 * retries and timeouts. A setting is stored in a field first and reaches the port through
 * ConfigurarSerial, which does nothing while the port is closed, so settings may be chosen before
 * Conectar. SetParamsString and ParametrosSerial exchange the same settings as text, along with
 * the send limits held by the owner. RaiseExcept on the port is shared state: it is switched off
 * around closes whose errors must not surface, and has to be true again afterwards.
 */
#include "devices/DAZaDeviceSerial.h"

#include <chrono>
#include <thread>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/PortMap.h"

namespace vantre {

TDAZaDeviceSerial::TDAZaDeviceSerial(TDAZaDevice* owner) : TDAZaDeviceClass(owner) { fsSerial.RaiseExcept = true; }

TDAZaDeviceSerial::~TDAZaDeviceSerial() {
    // An exception leaving a destructor would end the program, so errors are off before the close.
    fsSerial.RaiseExcept = false;
    fsSerial.CloseSocket();
}

void TDAZaDeviceSerial::SetBaud(int v) {
    if (v == fsBaud) return;
    GravaLog("SetBaud(" + std::to_string(v) + ")");
    // The check runs before the store, so fsBaud still holds the old value when DoException is
    // called. Both limits pass.
    if (v < 50 || v > 4000000)
        DoException(Exception("Valor deve estar na faixa de 50 a 4000000.\nNormalmente os equipamentos Seriais utilizam: 9600"));
    fsBaud = v;
    ConfigurarSerial();
}

void TDAZaDeviceSerial::SetData(int v) {
    if (v == fsData) return;
    GravaLog("SetData(" + std::to_string(v) + ")");
    if (v < 5 || v > 8)
        DoException(Exception("Valor deve estar na faixa de 5 a 8.\nNormalmente os equipamentos Seriais utilizam: 7 ou 8"));
    fsData = v;
    ConfigurarSerial();
}

TDAZaSerialParity TDAZaDeviceSerial::Parity() const {
    switch (fsParity) {
        case 'O': return pOdd;
        case 'E': return pEven;
        case 'M': return pMark;
        case 'S': return pSpace;
        default: return pNone;
    }
}

void TDAZaDeviceSerial::SetParity(TDAZaSerialParity v) {
    if (v == Parity()) return;
    GravaLog(std::string("SetParity(") + ParityName(v) + ")");
    // The enum value picks the letter, so 2 gives 'E'. The cast makes a negative value huge, and
    // everything outside 0 to 4 becomes 'N'.
    fsParity = "NOEMS"[unsigned(v) < 5 ? v : 0];
    ConfigurarSerial();
}

TDAZaSerialStop TDAZaDeviceSerial::Stop() const { return fsStop == 1 ? s1eMeio : fsStop == 2 ? s2 : s1; }

void TDAZaDeviceSerial::SetStop(TDAZaSerialStop v) {
    if (v == Stop()) return;
    GravaLog(std::string("SetStop(") + StopName(v) + ")");
    fsStop = int(v);
    ConfigurarSerial();
}

// Both flags follow from the mode, so hsDTR_DSR and hsNenhum clear them.
void TDAZaDeviceSerial::SetHandShake(TDAZaHandShake v) {
    GravaLog(std::string("SetHandShake(") + HandShakeName(v) + ")");
    fsHardFlow = v == hsRTS_CTS;
    fsSoftFlow = v == hsXON_XOFF;
    fsHandShake = v;
    ConfigurarSerial();
}

// Changes only the fields; an open port gets them at the next ConfigurarSerial. Switching off
// cancels hsRTS_CTS and leaves other handshakes alone.
void TDAZaDeviceSerial::SetHardFlow(bool v) {
    GravaLog(std::string("SetHardFlow(") + (v ? "True" : "False") + ")");
    fsHardFlow = v;
    if (v)
        fsHandShake = hsRTS_CTS;
    else if (fsHandShake == hsRTS_CTS)
        fsHandShake = hsNenhum;
}

void TDAZaDeviceSerial::SetSoftFlow(bool v) {
    GravaLog(std::string("SetSoftFlow(") + (v ? "True" : "False") + ")");
    fsSoftFlow = v;
    if (v)
        fsHandShake = hsXON_XOFF;
    else if (fsHandShake == hsXON_XOFF)
        fsHandShake = hsNenhum;
}

void TDAZaDeviceSerial::ValoresPadroes() {
    fsHardFlow = false;
    fsSoftFlow = false;
    fsHandShake = hsNenhum;
    fsParity = 'N';
    fsData = 8;
    fsBaud = 9600;
    fsStop = 0;
}

// With apenasExcecoes only values that differ from the defaults are written: 115200 baud and
// nothing else changed gives "BAUD=115200".
std::string TDAZaDeviceSerial::ParametrosSerial(bool apenasExcecoes) {
    std::string s;
    auto add = [&](bool write, const std::string& item) {
        if (write) s += " " + item;
    };
    // Indexed by fsStop and fsHandShake, so the entries must keep the order of those values.
    static const char* stops[] = {"1", "1,5", "2"};
    static const char* hs[] = {"", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
    add(!apenasExcecoes || fsBaud != 9600, "BAUD=" + std::to_string(fsBaud));
    add(!apenasExcecoes || fsData != 8, "DATA=" + std::to_string(fsData));
    add(!apenasExcecoes || fsParity != 'N', std::string("PARITY=") + fsParity);
    add(!apenasExcecoes || fsStop != 0, std::string("STOP=") + stops[fsStop]);
    add(!apenasExcecoes || fsHandShake != hsNenhum, std::string("HANDSHAKE=") + hs[fsHandShake]);
    add(fsHardFlow, "HARDFLOW");
    add(fsSoftFlow, "SOFTFLOW");
    int bw = fpOwner->MaxBandwidth();
    add(!apenasExcecoes || bw > 0, "MAXBANDWIDTH=" + std::to_string(bw));
    add(!apenasExcecoes || fpOwner->SendBytesCount() > 0, "SENDBYTESCOUNT=" + std::to_string(fpOwner->SendBytesCount()));
    add(!apenasExcecoes || fpOwner->SendBytesInterval() > 0,
        "SENDBYTESINTERVAL=" + std::to_string(fpOwner->SendBytesInterval()));
    s = Trim(s);
    GravaLog("  DeviceToString: " + s);
    return s;
}

void TDAZaDeviceSerial::SetParamsString(const std::string& value) {
    GravaLog("SetParamsString(" + value + ")");
    // Starting from the defaults means a serial key missing from the text falls back to them
    // instead of keeping the earlier setting.
    ValoresPadroes();
    std::string texto = Trim(UpperCase(value));
    // Takes the text after a key up to the next blank: BAUD in "BAUD=115200 DATA=7" gives
    // "115200". A missing key gives an empty string, so StrToIntDef returns its fallback.
    auto valor = [&](const std::string& chave) -> std::string {
        auto p = texto.find(chave);
        if (p == std::string::npos) return {};
        std::string v = Trim(texto.substr(p + chave.size(), 200));
        if (!v.empty() && v[0] == '=') v = Trim(v.substr(1));
        return v.substr(0, v.find(' '));
    };
    SetBaud(StrToIntDef(valor("BAUD"), fsBaud));
    std::string parity = valor("PARITY");
    if (!parity.empty() && std::string("EMNOS").find(parity[0]) != std::string::npos) {
        fsParity = parity[0];
    }
    SetData(StrToIntDef(valor("DATA"), fsData));
    std::string stop = valor("STOP");
    if (stop == "1") fsStop = 0;
    else if (stop == "1,5") fsStop = 1;
    else if (stop == "2") fsStop = 2;
    SetHardFlow(texto.find("HARDFLOW") != std::string::npos);
    SetSoftFlow(texto.find("SOFTFLOW") != std::string::npos);
    // SetHandShake rewrites both flow flags, so coming after them it lets a recognised mode
    // override HARDFLOW and SOFTFLOW.
    std::string hs = valor("HANDSHAKE");
    if (hs == "XON/XOFF") SetHandShake(hsXON_XOFF);
    else if (hs == "DTR/DSR") SetHandShake(hsDTR_DSR);
    else if (hs == "RTS/CTS") SetHandShake(hsRTS_CTS);
    // Unlike the serial settings, these keep the owner's current value when the key is absent.
    fpOwner->SetMaxBandwidth(StrToIntDef(valor("MAXBANDWIDTH"), fpOwner->MaxBandwidth()));
    fpOwner->SetSendBytesCount(StrToIntDef(valor("SENDBYTESCOUNT"), fpOwner->SendBytesCount()));
    fpOwner->SetSendBytesInterval(StrToIntDef(valor("SENDBYTESINTERVAL"), fpOwner->SendBytesInterval()));
    ConfigurarSerial();
}

void TDAZaDeviceSerial::ConfigurarSerial() {
    if (!fsSerial.InstanceActive()) return;
    GravaLog("  ConfigurarSerial");
    fsSerial.Config(fsBaud, fsData, fsParity, fsStop, fsSoftFlow, fsHardFlow);
    if (fsHandShake == hsRTS_CTS) {
        GravaLog("  Serial.RTS");
        fsSerial.SetRTS(true);
    } else if (fsHandShake == hsDTR_DSR) {
        GravaLog("  Serial.DTR");
        fsSerial.SetDTR(true);
    }
}

void TDAZaDeviceSerial::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    // A port left open is closed with errors off, so a failed close cannot stop the new
    // connection. RaiseExcept is true again before Connect so that failures reach the handlers
    // below.
    fsSerial.RaiseExcept = false;
    fsSerial.CloseSocket();
    fsSerial.RaiseExcept = true;
    try {
        fsSerial.DeadlockTimeout = timeOutMilissegundos;
        fsSerial.Connect(DispositivoSerial(porta));
        ConfigurarSerial();
        fsSerial.Purge();
    } catch (const ESerialError& e) {
        std::string msg = e.Code() == 2 ? Format("Porta %s não encontrada", {porta}) : e.Message();
        fsSerial.RaiseExcept = false;
        fsSerial.CloseSocket();
        fsSerial.RaiseExcept = true;
        DoException(Exception(msg));
    } catch (const Exception& e) {
        DoException(Exception(e.ClassName() + ": " + e.Message()));
    }
}

void TDAZaDeviceSerial::Desconectar(bool ignorarErros) {
    TDAZaDeviceClass::Desconectar(ignorarErros);
    // The flag follows ignorarErros for this one close and is set back to true on both ways out.
    fsSerial.RaiseExcept = !ignorarErros;
    try {
        if (fsSerial.InstanceActive()) fsSerial.CloseSocket();
    } catch (...) {
        fsSerial.RaiseExcept = true;
        throw;
    }
    fsSerial.RaiseExcept = true;
}

// Under hsRTS_CTS or hsDTR_DSR the device's CTS or DSR line decides; otherwise an open port counts
// as on line. The line is read before the clock, so a timeout of 0 still gets one reading.
bool TDAZaDeviceSerial::EmLinha(int timeOutMilissegundos) {
    if (!fsSerial.InstanceActive()) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeOutMilissegundos);
    bool resposta = false;
    for (;;) {
        if (fsHandShake == hsRTS_CTS)
            resposta = fsSerial.CTS();
        else if (fsHandShake == hsDTR_DSR)
            resposta = fsSerial.DSR();
        else
            resposta = true;
        if (resposta || std::chrono::steady_clock::now() >= deadline) return resposta;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void TDAZaDeviceSerial::EnviaString(const std::string& bytes) {
    GravaLog("  TDAZaDeviceSerial.EnviaString");
    // A count of 64 sends 150 bytes as 64, 64 and 22 when each write is complete; a count of 0
    // puts everything in one block.
    size_t block = fpOwner->SendBytesCount() > 0 ? size_t(fpOwner->SendBytesCount()) : bytes.size();
    int interval = fpOwner->SendBytesInterval();
    size_t pos = 0;
    int falhas = 0;
    while (pos < bytes.size() && falhas < 10) {
        GravaLog("  BytesToSend:" + std::to_string(block));
        size_t n = std::min(block, bytes.size() - pos);
        int written = fsSerial.SendBuffer(bytes.data() + pos, int(n));
        if (written > 0) {
            // Only ten failures in a row give up; a write that gets through starts the count
            // again.
            falhas = 0;
        } else {
            ++falhas;
            GravaLog("  FailCount:" + std::to_string(falhas));
        }
        if (interval > 0) {
            GravaLog("  Sleep(" + std::to_string(interval) + ")");
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        }
        // Advancing by the bytes really written makes the next round resume after a partial write.
        pos += size_t(written > 0 ? written : 0);
    }
    if (falhas >= 10) DoException(Exception(Format("Erro ao enviar dados para a porta: %s", {fpPorta})));
}

std::string TDAZaDeviceSerial::LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) {
    if (numBytes > 0) return fsSerial.RecvExact(numBytes, timeOutMilissegundos);
    if (!terminador.empty()) return fsSerial.RecvTerminated(timeOutMilissegundos, terminador);
    return fsSerial.RecvPacket(timeOutMilissegundos);
}

void TDAZaDeviceSerial::AcharPortasSeriais(std::vector<std::string>& lista, int ultimaPorta) {
    GravaLog("AcharPortasSeriais(" + std::to_string(ultimaPorta) + ")");
    TSerialPort probe;
    probe.RaiseExcept = false;
    for (int n = 1; n <= ultimaPorta; ++n) {
        std::string porta = "COM" + std::to_string(n);
        try {
            probe.Connect(DispositivoSerial(porta));
            int err = probe.LastError();
            // Codes 2, 5 and 13 drop the name, code 2 being the one Conectar reports as not found;
            // after any other error the port is still listed.
            if (err != 2 && err != 5 && err != 13) lista.push_back(porta);
            probe.CloseSocket();
        } catch (...) {
        }
    }
    // Ports with no COM number: USB adapters, CDC-ACM devices, board UARTs, bound RFCOMM links.
    for (const auto& porta : PortasSeriaisLinux()) {
        probe.Connect(porta);
        // Stricter than the COM loop: only a port that really opened is listed.
        if (probe.InstanceActive()) {
            lista.push_back(porta);
            probe.CloseSocket();
        }
    }
}

}  // namespace vantre
