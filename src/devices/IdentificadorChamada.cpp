/*
 * Reads caller numbers from a serial line and hands each one over as a single text. Abrir sets up
 * the line, Recebe gathers pieces in texto_ without waiting, and Silencio delivers them and
 * empties texto_ for the next call. The two free functions stand apart from the line: one turns
 * stored settings into a configuration before Abrir, the other extracts the number from a
 * delivered text.
 */
#include "devices/IdentificadorChamada.h"

#include <algorithm>
#include <array>

#include "base/Exception.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/SerialPort.h"

namespace vantre {

namespace {

bool SoDigitos(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Velocidade(const std::string& texto) {
    static constexpr std::array<int, 19> kVelocidades = {110,   300,   600,   1200,   2400,   4800,   9600,
                                                         14400, 19200, 38400, 56000,  57600,  115200, 128000,
                                                         230400, 256000, 460800, 500000, 921600};
    const std::string t = Trim(texto);
    if (t.empty()) return 9600;
    // Seven digits at most keeps std::stoi within int, so a long run of digits ends in the
    // exception below and not in one from stoi.
    if (SoDigitos(t) && t.size() <= 7) {
        const int v = std::stoi(t);
        if (std::find(kVelocidades.begin(), kVelocidades.end(), v) != kVelocidades.end()) return v;
    }
    throw Exception("Velocidade inválida: " + t);
}

}  // namespace

TConfigIdentificadorChamada ConfigIdentificadorChamada(const std::string& porta, const std::string& baud,
                                                       const std::string& data, const std::string& stop,
                                                       const std::string& paridade, const std::string& fluxo) {
    TConfigIdentificadorChamada c;
    c.Porta = Trim(porta);
    c.Baud = Velocidade(baud);
    const std::string d = Trim(data);
    c.Data = d == "5" ? 5 : d == "6" ? 6 : d == "7" ? 7 : 8;
    const std::string s = Trim(stop);
    c.Stop = s == "2" ? s2 : s == "1.5" ? s1eMeio : s1;
    const std::string p = Trim(paridade);
    c.Paridade = p == "Odd" ? pOdd : p == "Even" ? pEven : p == "Mark" ? pMark : p == "Space" ? pSpace : pNone;
    const std::string f = Trim(fluxo);
    c.Fluxo = f == "Hardware" ? hsRTS_CTS : f == "Software" ? hsXON_XOFF : hsNenhum;
    c.FluxoPersonalizado = f == "Custom";
    return c;
}

// With the area code dropped, "1155551234E" gives "55551234", while "11E" leaves nothing and is
// reported as private. A blank inside the digits also makes the number private.
TNumeroChamada NumeroChamada(std::string_view texto, bool ignora_ddd) {
    const std::string t = Trim(texto);
    const auto e = t.find('E');
    std::string numero;
    if (e != std::string::npos) {
        numero = t.substr(0, e);
        numero = ignora_ddd ? (numero.size() > 2 ? numero.substr(2) : std::string()) : numero;
        numero = Trim(numero);
    }
    if (!SoDigitos(numero)) return {kNumeroPrivado, false};
    return {numero, true};
}

TIdentificadorChamada::TIdentificadorChamada() : device_(std::make_unique<TDAZaDevice>()) {
    device_->Name = "IdentificadorChamada";
}

TIdentificadorChamada::~TIdentificadorChamada() { Fechar(); }

void TIdentificadorChamada::Abrir(const TConfigIdentificadorChamada& config) {
    Fechar();
    TDAZaDevice& d = *device_;
    d.SetPorta(config.Porta);
    // The port kind is known only after SetPorta, and the check comes before Ativar so that a port
    // of another kind is never opened.
    if (!d.IsSerialPort())
        throw Exception("A porta " + (config.Porta.empty() ? std::string("(vazia)") : config.Porta) +
                        " não é uma porta serial");
    d.SetBaud(config.Baud);
    d.SetData(config.Data);
    d.SetStop(config.Stop);
    d.SetParity(config.Paridade);
    d.SetHandShake(config.FluxoPersonalizado ? hsNenhum : config.Fluxo);
    d.Ativar();
    // DTR and RTS are set through the open port, so these calls must follow Ativar.
    d.Serial().SetDTR(false);
    d.Serial().SetRTS(false);
    texto_.clear();
}

void TIdentificadorChamada::Fechar() {
    device_->Desativar();
    texto_.clear();
}

bool TIdentificadorChamada::Aberto() const { return device_->Ativo(); }

int TIdentificadorChamada::Descritor() const {
    return device_->Ativo() ? device_->Serial().Handle() : -1;
}

bool TIdentificadorChamada::Recebe() {
    if (!Aberto()) return false;
    TSerialPort& serial = device_->Serial();
    const bool levanta = serial.RaiseExcept;
    // Finding no more bytes is the normal end of this drain, so it must not surface as an
    // exception. The caller's setting is put back after the loop.
    serial.RaiseExcept = false;
    std::string chegou;
    for (int i = 0; i < 64; ++i) {  // a bounded drain: a line that keeps talking is read again next time
        std::string parte = serial.RecvBufferStr(4096, 0);
        if (parte.empty()) break;
        chegou += parte;
    }
    serial.RaiseExcept = levanta;
    if (chegou.empty()) return false;  // readable without bytes: the far end has gone
    // With 250 bytes held and 20 arriving, 6 are kept. The surplus is dropped, yet the result is
    // still true because the line is alive.
    if (texto_.size() < kMaximoAnuncio) texto_ += chegou.substr(0, kMaximoAnuncio - texto_.size());
    return true;
}

void TIdentificadorChamada::Silencio() {
    std::string texto = Trim(texto_);
    // Emptied before the handler runs, so a handler that closes or reopens the line, or throws,
    // does not leave old text to be announced twice.
    texto_.clear();
    if (!texto.empty() && OnAnuncio) OnAnuncio(texto);
}

}  // namespace vantre
