/*
 * Sends to and reads from a USB printer through fsWinUSB, and finds out which devices are
 * attached. AcharPortasUSB refreshes the device list and turns it into port names;
 * DetectarTipoEProtocoloDispositivoUSB works the other way, from a port name to the list entry
 * that carries its type and protocol. That second step can also change the owner's port when the
 * device turns out to have a virtual serial port.
 */
#include "devices/DAZaDeviceWinUSB.h"

#include <chrono>
#include <thread>

#include "base/Text.h"
#include "devices/DAZaDevice.h"

namespace vantre {

TDAZaDeviceWinUSB::TDAZaDeviceWinUSB(TDAZaDevice* owner) : TDAZaDeviceClass(owner) {}

void TDAZaDeviceWinUSB::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    fsWinUSB.Connect(porta);
    fsWinUSB.TimeOut = timeOutMilissegundos;
}

void TDAZaDeviceWinUSB::Desconectar(bool ignorarErros) {
    TDAZaDeviceClass::Desconectar(ignorarErros);
    fsWinUSB.Close();
}

void TDAZaDeviceWinUSB::EnviaString(const std::string& bytes) {
    GravaLog("  TDAZaDeviceWinUSB.EnviaString");
    EnviarEmBlocos(bytes, [this](const std::string& block) { fsWinUSB.SendData(block, fsWinUSB.TimeOut); });
}

std::string TDAZaDeviceWinUSB::LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) {
    if (numBytes > 0) return fsWinUSB.ReceiveNumBytes(numBytes, timeOutMilissegundos);
    if (!terminador.empty()) return fsWinUSB.ReceiveTerminated(terminador, timeOutMilissegundos);
    return fsWinUSB.ReceivePacket(timeOutMilissegundos);
}

void TDAZaDeviceWinUSB::AcharPortasUSB(std::vector<std::string>& lista) {
    GravaLog("AcharPortasUSB");
    fsWinUSB.FindUSBPrinters();
    auto& list = fsWinUSB.DeviceList();
    for (int i = 0; i < list.Count(); ++i) lista.push_back("USB:" + list[i].DeviceName());
}

namespace {
// The virtual serial port a device's name carries: "COMn" of "(COMn)", or the tty path of
// "(/dev/tty...)" (a CDC-ACM or USB-serial printer on Linux).
std::string PortaVirtual(const std::string& name) {
    // Only the first occurrence of each marker is examined, COM first: "Printer (COM3)" gives
    // "COM3", while "(COM)" and "(COMBO)" are passed over.
    for (const char* marker : {"(COM", "(/dev/tty"}) {
        auto p = name.find(marker);
        if (p == std::string::npos) continue;
        auto close = name.find(')', p);
        if (close == std::string::npos) continue;
        std::string inside = name.substr(p + 1, close - p - 1);
        if (inside.rfind("COM", 0) == 0) {
            if (inside.size() == 3) continue;
            bool digits = true;
            for (size_t i = 3; i < inside.size(); ++i) digits = digits && isdigit(static_cast<unsigned char>(inside[i]));
            if (!digits) continue;
        }
        return inside;
    }
    return {};
}
}  // namespace

void TDAZaDeviceWinUSB::DetectarTipoEProtocoloDispositivoUSB(const std::string& porta, int& tipo, int& protocolo) {
    auto& list = fsWinUSB.DeviceList();
    // The list is reused once filled. With no device at all, tipo and protocolo keep the caller's
    // values, as they do when nothing matches.
    if (list.Count() == 0) fsWinUSB.FindUSBPrinters();
    if (list.Count() == 0) return;
    std::string up = UpperCase(porta);
    std::string prefixo = up.substr(0, 3);
    for (int i = 0; i < list.Count(); ++i) {
        TDAZaUSBWinDevice& d = list[i];
        bool match = false;
        if (prefixo == "COM") {
            // The brackets keep COM1 from matching a device on COM10.
            match = UpperCase(d.FrendlyName).find("(" + up + ")") != std::string::npos;
        } else if (prefixo == "\\\\?") {
            match = UpperCase(d.DeviceInterface.substr(0, porta.size())) == up;
        } else if (prefixo == "USB") {
            // Only as many characters as the caller gave are compared, so the start of a device
            // name is enough.
            std::string wanted = ComNeutral(UpperCase(porta.size() > 4 ? porta.substr(4) : std::string()));
            match = ComNeutral(UpperCase(d.DeviceName())).substr(0, wanted.size()) == wanted;
        } else if (porta.rfind("/dev/tty", 0) == 0) {
            // Device paths on Linux are case-sensitive, so porta is compared as given.
            match = d.FrendlyName.find("(" + porta + ")") != std::string::npos;
        }
        if (!match) continue;
        tipo = d.DeviceKind();
        protocolo = d.DAZaProtocol();
        // An owner set to USB is switched to the serial port found in the device name or, failing
        // that, in the friendly name. The first matching device ends the search.
        if (fpOwner->DeviceType() == dtUSB) {
            std::string virtualPort = PortaVirtual(d.DeviceName());
            if (virtualPort.empty()) virtualPort = PortaVirtual(d.FrendlyName);
            if (!virtualPort.empty()) fpOwner->SetPorta(virtualPort);
        }
        return;
    }
}

}  // namespace vantre
