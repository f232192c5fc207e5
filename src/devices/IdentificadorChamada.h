#pragma once
// The caller-identification device: a box on a serial line that writes the number of every
// incoming call, digits followed by "E" (for example "1155551234E"), sometimes in several
// pieces. The reader opens the line through the device component (TDAZaDevice) with the
// workstation's settings, DTR and RTS off, takes what arrives without ever waiting, and announces
// the text once the line has been silent for kSilencioMs: a number that arrives in pieces is one
// announcement. The caller drives it from its event loop: Recebe() when the line's descriptor is
// readable, Silencio() when the silence has lasted (devices/screens/LeitorIdentificadorChamada
// does both on the Qt event loop).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "devices/DeviceTypes.h"

namespace vantre {

class TDAZaDevice;

// What is shown for a call that carries no number.
inline constexpr const char* kNumeroPrivado = "NÚMERO PRIVADO";

// The line settings of the device.
struct TConfigIdentificadorChamada {
    std::string Porta;  // "COM1", "/dev/ttyUSB0" ... (devices/PortMap.h)
    int Baud = 9600;
    int Data = 8;
    TDAZaSerialStop Stop = s1;
    TDAZaSerialParity Paridade = pNone;
    TDAZaHandShake Fluxo = hsNenhum;
    // "Custom" flow control names settings the line cannot take: the line is opened without
    // flow control.
    bool FluxoPersonalizado = false;
};

// The settings as the workstation keeps them (the texts of the settings screen's lists): the
// rate by its number (empty: 9600); data bits "5", "6", "7", anything else 8; stop bits "2",
// "1.5", anything else 1; parity "None", "Odd", "Even", "Mark", "Space" (anything else none);
// flow control "None", "Hardware", "Software", "Custom" (anything else none). A rate that is not
// a number of the standard list raises Exception("Velocidade inválida: " + text).
TConfigIdentificadorChamada ConfigIdentificadorChamada(const std::string& porta, const std::string& baud,
                                                       const std::string& data, const std::string& stop,
                                                       const std::string& paridade, const std::string& fluxo);

// The number an announcement carries: the trimmed text before its first "E" (from its third
// character when the area code is dropped), trimmed. Identified only when that leaves digits and
// nothing else; otherwise (no "E", a leading "E", line noise) the number is kNumeroPrivado.
struct TNumeroChamada {
    std::string Numero;
    bool Identificado = false;
};
TNumeroChamada NumeroChamada(std::string_view texto, bool ignora_ddd);

class TIdentificadorChamada {
public:
    // Silence that ends an announcement.
    static constexpr int kSilencioMs = 300;
    // Bytes kept of one announcement; what comes beyond them until the silence is dropped.
    static constexpr std::size_t kMaximoAnuncio = 256;

    using TAnuncio = std::function<void(const std::string& texto)>;

    TIdentificadorChamada();
    ~TIdentificadorChamada();
    TIdentificadorChamada(const TIdentificadorChamada&) = delete;
    TIdentificadorChamada& operator=(const TIdentificadorChamada&) = delete;

    // Called with the text of each announcement, trimmed (never empty).
    TAnuncio OnAnuncio;

    // Opens the line (closing it first when open). A port that is not a serial line, or that
    // cannot be opened or configured, raises the device layer's exception with its reason.
    void Abrir(const TConfigIdentificadorChamada& config);
    void Fechar();
    bool Aberto() const;
    // The line's file descriptor while open, -1 otherwise.
    int Descritor() const;

    // The line is readable: takes every byte it holds, without waiting. False when the line has
    // gone (its far end closed): nothing more will arrive and the caller stops watching it.
    bool Recebe();
    // The line has been silent for kSilencioMs since the last bytes: announces what came (when
    // anything but blanks came) and starts a new announcement.
    void Silencio();
    // Bytes received since the last announcement.
    bool Pendente() const { return !texto_.empty(); }

    TDAZaDevice& Device() { return *device_; }

private:
    std::unique_ptr<TDAZaDevice> device_;
    std::string texto_;
};

}  // namespace vantre
