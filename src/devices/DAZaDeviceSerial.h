/*
 * Declares the serial driver as a thin layer over one TSerialPort: single bytes, purges and
 * timeouts are forwarded inline, while connecting, block sending and the line settings have bodies
 * of their own. The settings live in private fields and are copied to the port by
 * ConfigurarSerial, so the getters report what was asked for, whether the port is open or not.
 */
#pragma once
// The serial driver: the line parameters of the whole component and the serial-port object.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "devices/DAZaDeviceClass.h"
#include "devices/SerialPort.h"

namespace vantre {

class TDAZaDeviceSerial : public TDAZaDeviceClass {
public:
    explicit TDAZaDeviceSerial(TDAZaDevice* owner);
    ~TDAZaDeviceSerial() override;
    std::string ClassName() const override { return "TDAZaDeviceSerial"; }

    int MaxSendBandwidth() override { return fsSerial.MaxSendBandwidth; }
    int TimeOutMilissegundos() override { return fsSerial.DeadlockTimeout; }
    void SetMaxSendBandwidth(int v) override { fsSerial.MaxSendBandwidth = v; }
    void SetTimeOutMilissegundos(int v) override { fsSerial.DeadlockTimeout = v; }
    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    bool EmLinha(int timeOutMilissegundos) override;
    int BytesParaLer() override { return fsSerial.WaitingDataEx(); }
    void EnviaString(const std::string& bytes) override;
    void EnviaByte(unsigned char b) override { fsSerial.SendByte(b); }
    std::string LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) override;
    unsigned char LeByte(int timeOutMilissegundos) override { return fsSerial.RecvByte(timeOutMilissegundos); }
    void Limpar() override { fsSerial.Purge(); }

    // Line parameters changed through this reference do not reach the fields, and the next
    // ConfigurarSerial replaces them with the fields' values.
    TSerialPort& Serial() { return fsSerial; }

    int Baud() const { return fsBaud; }
    void SetBaud(int v);
    int Data() const { return fsData; }
    void SetData(int v);
    TDAZaSerialParity Parity() const;
    void SetParity(TDAZaSerialParity v);
    TDAZaSerialStop Stop() const;
    void SetStop(TDAZaSerialStop v);
    TDAZaHandShake HandShake() const { return fsHandShake; }
    void SetHandShake(TDAZaHandShake v);
    bool HardFlow() const { return fsHardFlow; }
    void SetHardFlow(bool v);
    bool SoftFlow() const { return fsSoftFlow; }
    void SetSoftFlow(bool v);

    void ValoresPadroes();
    std::string ParametrosSerial(bool apenasExcecoes);
    std::string ParamsString() { return ParametrosSerial(true); }
    void SetParamsString(const std::string& value);
    void ConfigurarSerial();
    void AcharPortasSeriais(std::vector<std::string>& lista, int ultimaPorta);

private:
    TSerialPort fsSerial;
    // The two flags and fsHandShake describe one choice from two sides, so change them through the
    // setters, which keep them in step.
    bool fsHardFlow = false;
    bool fsSoftFlow = false;
    TDAZaHandShake fsHandShake = hsNenhum;
    // One of N, O, E, M or S, as passed to TSerialPort::Config.
    char fsParity = 'N';
    int fsData = 8;
    int fsBaud = 9600;
    // The values 0, 1 and 2 stand for 1, 1.5 and 2 stop bits.
    int fsStop = 0;
};

}  // namespace vantre
