#pragma once
// The parallel-port and file driver. Nothing stays open between sends: each send opens the
// output, writes and closes it. A parallel port (LPTn, /dev/lp*, /dev/usb/lp*) is rewritten on
// every send; a file is emptied at opening and appended to by each send.

#include <atomic>
#include <cstdio>
#include <string>

#include "devices/DAZaDeviceClass.h"

namespace vantre {

class TDAZaDeviceLPT : public TDAZaDeviceClass {
public:
    using TDAZaDeviceClass::TDAZaDeviceClass;
    ~TDAZaDeviceLPT() override;
    std::string ClassName() const override { return "TDAZaDeviceLPT"; }

    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    void EnviaString(const std::string& bytes) override;

    bool UsarStream = false;
    bool UsarThread = false;

    // The path written to: the port without "FILE:", a mapped LPTn for parallel ports.
    std::string NomeArquivo() const;
    // Used by the send thread: open, write and close one piece.
    void EnviarStringNormal(const std::string& bytes);

private:
    void AbrirSaida();
    void FecharSaida();
    void EnviarComThread(const std::string& bytes);

    FILE* saida_ = nullptr;
    int streamFd_ = -1;
};

}  // namespace vantre
