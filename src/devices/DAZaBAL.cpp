/*
 * Reads weights from a scale over a serial or socket device and turns the reply text into a
 * number. TDAZaBAL owns the device and one driver for the chosen model; the driver sends the
 * request, reads the reply, interprets it and keeps both the text and the weight as the last
 * result. Negative results are status codes, not weights. Monitoring has no timer of its own here:
 * OnTimerChange tells the listener when to run one, and MonitorarLeitura does the work of a tick.
 */
#include "devices/DAZaBAL.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"
#include "devices/DeviceLog.h"

namespace vantre {

namespace balanca {

// Positions count from 1 and a count past the end is cut short: Copy("AB1250", 3, 9) gives "1250".
// The start is checked first because substr throws when it lies beyond the end.
std::string Copy(const std::string& s, int pos1, int count) {
    if (pos1 < 1) pos1 = 1;
    if (count <= 0 || pos1 > int(s.size())) return {};
    return s.substr(size_t(pos1 - 1), size_t(count));
}

// The result counts from 1 to suit Copy, which leaves 0 free to mean not found.
int Pos(const std::string& sub, const std::string& s) {
    auto p = s.find(sub);
    return p == std::string::npos ? 0 : int(p) + 1;
}

int LastPos(const std::string& sub, const std::string& s) {
    auto p = s.rfind(sub);
    return p == std::string::npos ? 0 : int(p) + 1;
}

namespace {
// Optional sign, digits, at most one separator ('.' or ','), digits; nothing else.
bool Parse(const std::string& raw, bool& hasSeparator, double& valor) {
    std::string t = Trim(raw);
    hasSeparator = false;
    if (t.empty()) return false;
    size_t i = 0;
    bool neg = false;
    if (t[0] == '-' || t[0] == '+') neg = t[0] == '-', i = 1;
    double intPart = 0, frac = 0, scale = 1;
    bool digits = false;
    for (; i < t.size(); ++i) {
        char c = t[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            if (hasSeparator) {
                scale /= 10;
                frac += (c - '0') * scale;
            } else {
                intPart = intPart * 10 + (c - '0');
            }
        } else if ((c == '.' || c == ',') && !hasSeparator) {
            hasSeparator = true;
        } else {
            return false;
        }
    }
    if (!digits) return false;
    valor = (intPart + frac) * (neg ? -1 : 1);
    return true;
}
}  // namespace

// Without a separator the digits count in units of 1/divisor: with 1000, "01500" gives 1.5.
// "1,500" already carries its decimals and also gives 1.5, undivided.
bool RegraNumero(const std::string& texto, int divisor, double& valor) {
    bool sep = false;
    if (!Parse(texto, sep, valor)) return false;
    if (!sep) valor /= divisor;
    return true;
}

bool ValorDecimal(const std::string& texto, double& valor) {
    bool sep = false;
    return Parse(texto, sep, valor);
}

// Only the first character after trimming counts, and only in upper case. The -1 for 'I' matters
// beyond this function: AguardarRespostaPeso keeps reading while it gets that value.
double RegraLetra(const std::string& texto, double padrao) {
    std::string t = Trim(texto);
    if (t.empty()) return padrao;
    switch (t[0]) {
        case 'I': return -1;
        case 'N': return -2;
        case 'S': return -10;
        default: return padrao;
    }
}

}  // namespace balanca

using namespace balanca;

// ---------------------------------------------------------------- driver base

TDAZaBALClass::TDAZaBALClass(TDAZaBAL* owner) {
    if (!owner) throw Exception("Essa Classe deve ser instanciada por TDAZaBAL");
    // Borrowed, not owned: the device must exist before the driver is built and outlive it. Each
    // driver built also calls SetDefaultValues on this shared device.
    fpDevice = &owner->Device();
    fpDevice->SetDefaultValues();
}

std::string TDAZaBALClass::Hora() { return FormatDateTime("hh:nn:ss:zzz", Now()); }

void TDAZaBALClass::GravaLog(const std::string& linha) {
    bool tratado = false;
    // A handler that sets tratado to true takes the line over, and it isn't written to ArqLOG.
    if (OnGravarLog) OnGravarLog(linha, tratado);
    if (!tratado) AppendLogLine(ArqLOG, " - ", linha);
}

void TDAZaBALClass::Pausa(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void TDAZaBALClass::LogTX(const std::string& request) { GravaLog(" - " + Hora() + " TX -> " + LogForm(request)); }
void TDAZaBALClass::LogRX(const std::string& answer, const std::string& prefix) {
    GravaLog(prefix + Hora() + " RX <- " + LogForm(answer));
}
void TDAZaBALClass::LogResultado() {
    GravaLog("              UltimoPesoLido: " + FloatToStr(fpUltimoPesoLido) + SeparadorResposta() +
             LogForm(fpUltimaResposta) + SufixoResultado());
}

// A time-out becomes an empty answer, which the base interpretation reads as 0. Other exceptions
// pass through, and LeSerial turns them into -9.
std::string TDAZaBALClass::LerResposta(int millisecTimeOut, const std::string& terminador) {
    try {
        return fpDevice->LeString(millisecTimeOut, 0, terminador);
    } catch (const ESerialTimeout&) {
        return {};
    } catch (const ESocketTimeout&) {
        return {};
    }
}

void TDAZaBALClass::Ativar() {
    if (fAtivo) return;
    std::string linha(80, '-');
    GravaLog("\r\n" + linha + "\r\nATIVAR - " + FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Now()) + " - Modelo: " +
             fpModeloStr + " - Porta: " + fpDevice->Porta() + "         Device: " + fpDevice->DeviceToString(false) +
             "\r\n" + linha + "\r\n");
    // Without a port the driver becomes active but opens no device. If opening throws, fAtivo
    // stays false and activation can be tried again.
    if (!fpDevice->Porta().empty()) fpDevice->Ativar();
    fAtivo = true;
    fpUltimaResposta.clear();
    fpUltimoPesoLido = 0;
}

void TDAZaBALClass::Desativar() {
    if (!fpDevice->Porta().empty()) fpDevice->Desativar();
    fAtivo = false;
}

void TDAZaBALClass::SolicitarPeso() {
    const std::string enq(1, '\x05');
    LogTX(enq);
    // Cleared before the request goes out, not after, since the reply may start arriving at once.
    fpDevice->Limpar();
    fpDevice->EnviaString(enq);
}

// Leaves its result in fpUltimoPesoLido and fpUltimaResposta instead of returning it. A
// std::exception while reading or interpreting becomes -9 and a log line, so callers have to look
// at the value to notice a failure.
void TDAZaBALClass::LeSerial(int millisecTimeOut) {
    fpUltimoPesoLido = 0;
    fpUltimaResposta.clear();
    try {
        fpUltimaResposta = LerResposta(millisecTimeOut);
        LogRX(fpUltimaResposta, PrefixoRX());
        fpUltimoPesoLido = InterpretarRepostaPeso(fpUltimaResposta);
    } catch (const std::exception& e) {
        fpUltimoPesoLido = -9;
        GravaLog(" - " + Hora() + " " + e.what());
    }
    LogResultado();
}

double TDAZaBALClass::LeituraSimples(int millisecTimeOut) {
    SolicitarPeso();
    Pausa(200);
    LeSerial(millisecTimeOut);
    return fpUltimoPesoLido;
}

double TDAZaBALClass::LePeso(int millisecTimeOut) {
    if (fpModeloStr == "Generica") return AguardarRespostaPeso(millisecTimeOut, true);
    return LeituraSimples(millisecTimeOut);
}

// Repeats while the result is -1; any other value ends the loop, including 0 for silence and -9
// for an error. With a time-out of zero or less nothing is sent and -1 comes back.
double TDAZaBALClass::AguardarRespostaPeso(int millisecTimeOut, bool reenviarSolicitacao) {
    double resultado = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millisecTimeOut);
    while (resultado == -1 && std::chrono::steady_clock::now() < deadline) {
        if (reenviarSolicitacao) {
            SolicitarPeso();
            Pausa(200);
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Each read gets at least 1000 ms, so the call can outlast its time-out: a read begun with
        // 100 ms left may still wait a full second.
        LeSerial(std::max<int>(int(left), 1000));
        resultado = fpUltimoPesoLido;
    }
    return resultado;
}

double TDAZaBALClass::InterpretarRepostaPeso(const std::string& aResposta) {
    if (aResposta.empty() || (PosIni == 0 && PosFim == 0)) return 0;
    // PosFim is used as a length, not an end position. With PosIni 2 and PosFim 5, "A01250B"
    // yields "01250", which becomes 1.25.
    std::string s = Trim(Copy(aResposta, PosIni, PosFim));
    double v = 0;
    if (RegraNumero(s, 1000, v)) return v;
    return RegraLetra(s, 0);
}

bool TDAZaBALClass::EnviarPrecoKg(double, int) {
    throw Exception("Modelo " + fpModeloStr + " não possui essa funcionalidade");
}

// ---------------------------------------------------------------- component

TDAZaBAL::TDAZaBAL() : fsDevice(std::make_unique<TDAZaDevice>()) {
    fsDevice->Name = "DAZaDevice";
    fsDevice->SetPorta("COM1");
    fsDevice->SetTimeOut(1);
    // Starting with the balNenhum driver lets the other methods use fsBAL without a null check.
    fsBAL = CriarDriverBalanca(balNenhum, this);
}

TDAZaBAL::~TDAZaBAL() {
    // A destructor must not let an exception out, and closing the device may throw.
    try {
        Desativar();
    } catch (...) {
    }
    SetTimer(false);
    // The driver goes first because it holds a plain pointer to the device.
    fsBAL.reset();
    fsDevice.reset();
}

void TDAZaBAL::SetModelo(TDAZaBALModelo m) {
    if (m == fsModelo) return;
    if (fsAtivo) throw Exception("Não é possível mudar o Modelo com DAZaBAL Ativo");
    // The log file and its handler live in the driver, so they are saved here and handed to its
    // successor.
    std::string arq = fsBAL->ArqLOG;
    TDAZaGravarLog ev = fsBAL->OnGravarLog;
    int ini = fsBAL->PosIni, fim = fsBAL->PosFim;
    fsBAL.reset();
    fsBAL = CriarDriverBalanca(m, this);
    fsBAL->ArqLOG = arq;
    fsBAL->OnGravarLog = ev;
    // A slice that was set carries over; with none set the new model keeps its own (Libratek reads
    // 9 characters from the 7th), which a blank slice would otherwise wipe out.
    if (ini != 0 || fim != 0) {
        fsBAL->PosIni = ini;
        fsBAL->PosFim = fim;
    }
    fsModelo = m;
}

void TDAZaBAL::SetTimer(bool on) {
    if (on == timerAtivo_) return;
    timerAtivo_ = on;
    if (OnTimerChange) OnTimerChange(on, fsIntervalo);
}

// Also the place where the timer state is worked out again: Ativar and SetMonitorarBalanca call it
// with the unchanged interval. The timer runs only when monitoring is on, the scale is active and
// the interval is positive.
void TDAZaBAL::SetIntervalo(int ms) {
    fsIntervalo = ms;
    SetTimer(fsMonitorarBalanca && fsAtivo && fsIntervalo > 0);
}

void TDAZaBAL::SetMonitorarBalanca(bool v) {
    fsMonitorarBalanca = v;
    SetIntervalo(fsIntervalo);
}

void TDAZaBAL::Ativar() {
    if (fsAtivo) return;
    fsBAL->Ativar();
    fsAtivo = true;
    SetIntervalo(fsIntervalo);
}

void TDAZaBAL::Desativar() {
    if (!fsAtivo) return;
    SetTimer(false);
    fsBAL->Desativar();
    fsAtivo = false;
}

// Monitoring is paused so that a timer tick can't take the reply meant for this read. An inactive
// scale is activated for the one reading. Both states are put back even on an exception, the
// active state first because the timer depends on it.
double TDAZaBAL::LePeso(int millisecTimeOut) {
    bool estavaAtivo = fsAtivo, monitorando = fsMonitorarBalanca;
    SetMonitorarBalanca(false);
    double r = 0;
    try {
        if (!fsAtivo) Ativar();
        r = fsBAL->LePeso(millisecTimeOut);
        if (OnLePeso) OnLePeso(fsBAL->UltimoPesoLido(), fsBAL->UltimaResposta());
    } catch (...) {
        SetAtivo(estavaAtivo);
        SetMonitorarBalanca(monitorando);
        throw;
    }
    SetAtivo(estavaAtivo);
    SetMonitorarBalanca(monitorando);
    return r;
}

bool TDAZaBAL::EnviarPrecoKg(double aValor, int aMillisecTimeOut) {
    bool estavaAtivo = fsAtivo;
    if (!fsAtivo) Ativar();
    bool r = false;
    try {
        r = fsBAL->EnviarPrecoKg(aValor, aMillisecTimeOut);
    } catch (...) {
        SetAtivo(estavaAtivo);
        throw;
    }
    SetAtivo(estavaAtivo);
    return r;
}

void TDAZaBAL::MonitorarLeitura() {
    // Stopped during the reading so that a tick can't start another one inside it.
    SetTimer(false);
    // Sends no request: it only picks up what the scale has already sent, and without waiting
    // bytes the tick does nothing.
    if (fsDevice->Ativo() && fsDevice->BytesParaLer() > 0) {
        fsBAL->LeSerial(500);
        if (OnLePeso) OnLePeso(fsBAL->UltimoPesoLido(), fsBAL->UltimaResposta());
    }
    // Worked out afresh instead of simply switched on, since the OnLePeso handler may have
    // deactivated the scale or ended monitoring.
    SetTimer(fsMonitorarBalanca && fsAtivo && fsIntervalo > 0);
}

}  // namespace vantre
