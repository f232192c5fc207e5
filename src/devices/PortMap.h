#pragma once
// How the port names of the settings reach a Linux device path.
//
// The port-name grammar of TDAZaDevice is kept rule by rule; between the USB interface-path rule
// and the installed-printer rule it adds the Linux names:
//   - "/dev/ttyS*", "/dev/ttyUSB*", "/dev/ttyACM*", "/dev/ttyAMA*", "/dev/rfcomm*", "/dev/pts/*",
//     "/dev/serial/*": serial;
//   - "/dev/lp*", "/dev/usb/lp*": parallel (written to as a printer device, never as a file);
//   - any other "/dev/" path: no port;
//   - any other absolute path: a file (an existing regular file is emptied at opening).
// "COMn" and "\\.\COMn" keep the port "COMn" and reach a device only at opening, through the
// workstation setting "PORTACOMn" (default /dev/ttyS(n-1)); "LPTn" through "PORTALPTn" (default
// /dev/lp(n-1), or /dev/usb/lp(n-1) when only that one exists).

#include <string>
#include <vector>

#include "devices/DeviceTypes.h"

namespace vantre {

// The type of a Linux device path, or false when `porta` is not an absolute path.
bool DeduzirTipoPortaLinux(const std::string& porta, TDAZaDeviceType& tipo);

std::string DispositivoSerial(const std::string& porta);    // COMn, \\.\COMn or a /dev path
std::string DispositivoParalelo(const std::string& porta);  // LPTn or a /dev path

// The serial devices of this workstation that have no COM number: /dev/ttyUSB*, /dev/ttyACM*,
// /dev/ttyAMA*, /dev/rfcomm*, in name order.
std::vector<std::string> PortasSeriaisLinux();

// The number of a "COMn"/"LPTn"/"\\.\COMn" name, 0 when it has none.
int NumeroDaPorta(const std::string& porta, const std::string& prefixo);

}  // namespace vantre
