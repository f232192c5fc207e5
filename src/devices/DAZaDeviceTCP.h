/*
 * Declares the driver that maps the common device interface onto one TTCPBlockSocket, mostly by
 * inline forwarding. Host and port are kept as text, filled in by Conectar, and stay empty until
 * it has run.
 */
#pragma once
// The TCP driver: "TCP:" host ":" port (port 9100 when missing).

#include "devices/DAZaDeviceClass.h"
#include "devices/TCPBlockSocket.h"

namespace vantre {

class TDAZaDeviceTCP : public TDAZaDeviceClass {
public:
    using TDAZaDeviceClass::TDAZaDeviceClass;
    std::string ClassName() const override { return "TDAZaDeviceTCP"; }

    int MaxSendBandwidth() override { return fsSocket.MaxSendBandwidth; }
    // ConnectionTimeout is the time-out stored for connecting; LeString and LeByte receive theirs
    // with each call.
    int TimeOutMilissegundos() override { return fsSocket.ConnectionTimeout; }
    void SetMaxSendBandwidth(int v) override { fsSocket.MaxSendBandwidth = v; }
    void SetTimeOutMilissegundos(int v) override { fsSocket.ConnectionTimeout = v; }
    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    int BytesParaLer() override { return fsSocket.WaitingData(); }
    void EnviaString(const std::string& bytes) override;
    void EnviaByte(unsigned char b) override { fsSocket.SendByte(b); }
    std::string LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) override;
    unsigned char LeByte(int timeOutMilissegundos) override { return fsSocket.RecvByte(timeOutMilissegundos); }
    void Limpar() override { fsSocket.Purge(); }

    // The driver owns the socket, so this reference must not outlive it.
    TTCPBlockSocket& Socket() { return fsSocket; }
    const std::string& IP() const { return fsIP; }
    const std::string& PortaTCP() const { return fsPorta; }

private:
    TTCPBlockSocket fsSocket;
    // Both hold the parts parsed by the last Conectar, even after Desconectar or a failed
    // connection.
    std::string fsIP;
    std::string fsPorta;
};

}  // namespace vantre
