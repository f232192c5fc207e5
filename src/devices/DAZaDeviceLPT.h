#pragma once
// The parallel-port and file driver. Nothing stays open between sends: each send opens the
// output, writes and closes it. A parallel port (LPTn, /dev/lp*, /dev/usb/lp*) is rewritten on
// every send; a file is emptied at opening and appended to by each send. An exclusive device
// (TDAZaDevice::Exclusivo) holds the port's lock file (base/TravaArquivo.h) from the opening,
// before the file is emptied, to the closing.

#include <string>

#include "base/TravaArquivo.h"
#include "devices/DAZaDeviceClass.h"

namespace vantre {

// Everything one send needs, copied from the driver, so that a send thread left blocked in the
// system write never reaches back into a driver that may be gone.
struct TDAZaSaidaLPT {
    std::string Porta;       // as given, for messages
    std::string NomeArquivo; // the path written to
    bool Arquivo = false;    // a file port (appended) rather than a parallel port (rewritten)
    bool UsarStream = false;
    int BlockSize = 0;       // SendBytesCount
    int Interval = 0;        // SendBytesInterval
    std::string ArqLOG;      // the device's log
};

// Opens the output, writes the bytes in blocks (logged), closes it in every case.
void EnviarParaSaida(const TDAZaSaidaLPT& saida, const std::string& bytes);

class TDAZaDeviceLPT : public TDAZaDeviceClass {
public:
    using TDAZaDeviceClass::TDAZaDeviceClass;
    std::string ClassName() const override { return "TDAZaDeviceLPT"; }

    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    void EnviaString(const std::string& bytes) override;

    bool UsarStream = false;
    bool UsarThread = false;

    // The path written to: the port without "FILE:", a mapped LPTn for parallel ports.
    std::string NomeArquivo() const;
    void EnviarStringNormal(const std::string& bytes);

private:
    TDAZaSaidaLPT Saida() const;
    void EnviarComThread(const std::string& bytes);
    // Holds the port for this device, or raises naming the other window that holds it.
    void Reserva(const std::string& nome);
    TravaArquivo fsTrava;
};

}  // namespace vantre
