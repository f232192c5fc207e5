/*
 * Talks to a device over a TCP socket whose address is cut out of the port name. Conectar parses
 * the name, drops an earlier connection and opens the new one; sending goes through the base
 * class's EnviarEmBlocos, with a callback that passes each block to the socket. There is no
 * handler around Connect, so its exceptions go straight to the caller.
 */
#include "devices/DAZaDeviceTCP.h"

namespace vantre {

void TDAZaDeviceTCP::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    // Skips the four characters of "TCP:", so "TCP:printer:9101" gives host "printer" and port
    // "9101", while "TCP:printer:" ends up with 9100.
    std::string resto = porta.size() > 4 ? porta.substr(4, 255) : std::string();
    auto colon = resto.find(':');
    fsIP = resto.substr(0, colon);
    fsPorta = colon == std::string::npos ? std::string() : resto.substr(colon + 1, 5);
    if (fsPorta.empty()) fsPorta = "9100";
    fsSocket.RaiseExcept = false;
    fsSocket.CloseSocket();
    fsSocket.RaiseExcept = true;
    GravaLog("  IP:" + fsIP + ", Porta:" + fsPorta + ")");
    fsSocket.ConnectionTimeout = timeOutMilissegundos;
    fsSocket.Connect(fsIP, fsPorta);
    fsSocket.Purge();
}

void TDAZaDeviceTCP::Desconectar(bool ignorarErros) {
    TDAZaDeviceClass::Desconectar(ignorarErros);
    fsSocket.RaiseExcept = !ignorarErros;
    try {
        fsSocket.CloseSocket();
    } catch (...) {
        fsSocket.RaiseExcept = true;
        throw;
    }
    fsSocket.RaiseExcept = true;
}

void TDAZaDeviceTCP::EnviaString(const std::string& bytes) {
    GravaLog("  TDAZaDeviceTCP.EnviaString");
    EnviarEmBlocos(bytes, [this](const std::string& block) { fsSocket.SendString(block); });
}

std::string TDAZaDeviceTCP::LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) {
    if (numBytes > 0) return fsSocket.RecvBufferStr(numBytes, timeOutMilissegundos);
    if (!terminador.empty()) return fsSocket.RecvTerminated(timeOutMilissegundos, terminador);
    return fsSocket.RecvPacket(timeOutMilissegundos);
}

}  // namespace vantre
