/*
 * Declares the driver that pairs the common device interface with one TDAZaUSBWinDeviceAPI, which
 * holds the time-out and the list of devices found. Listing and detection work on that same list,
 * so a listing refreshes what detection later sees.
 */
#pragma once
// The USB driver: "USB", "USB:" + device name, or an interface path "\\?\usb#...".

#include <vector>

#include "devices/DAZaDeviceClass.h"
#include "devices/DAZaUSB.h"

namespace vantre {

class TDAZaDeviceWinUSB : public TDAZaDeviceClass {
public:
    explicit TDAZaDeviceWinUSB(TDAZaDevice* owner);
    std::string ClassName() const override { return "TDAZaDeviceWinUSB"; }

    int TimeOutMilissegundos() override { return fsWinUSB.TimeOut; }
    void SetTimeOutMilissegundos(int v) override { fsWinUSB.TimeOut = v; }
    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    void EnviaString(const std::string& bytes) override;
    std::string LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) override;
    void Limpar() override { fsWinUSB.Purge(); }

    TDAZaUSBWinDeviceAPI& WinUSB() { return fsWinUSB; }
    void AcharPortasUSB(std::vector<std::string>& lista);
    // Writes tipo and protocolo only when a device matches, so give them a starting value first.
    void DetectarTipoEProtocoloDispositivoUSB(const std::string& porta, int& tipo, int& protocolo);

private:
    TDAZaUSBWinDeviceAPI fsWinUSB;
};

}  // namespace vantre
