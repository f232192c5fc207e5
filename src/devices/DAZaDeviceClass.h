#pragma once
// The driver interface behind TDAZaDevice: one driver object per kind of port. The base class
// is itself the null driver (opens nothing, discards what is sent, reads nothing).

#include <functional>
#include <string>

#include "devices/DeviceTypes.h"

namespace vantre {

class TDAZaDevice;

class TDAZaDeviceClass {
public:
    explicit TDAZaDeviceClass(TDAZaDevice* owner);  // owner must be a device component
    virtual ~TDAZaDeviceClass() = default;
    TDAZaDeviceClass(const TDAZaDeviceClass&) = delete;
    TDAZaDeviceClass& operator=(const TDAZaDeviceClass&) = delete;

    virtual std::string ClassName() const { return "TDAZaDeviceClass"; }

    // Slots, in order.
    virtual int MaxSendBandwidth() { return 0; }
    virtual int TimeOutMilissegundos() { return 100; }
    virtual void SetMaxSendBandwidth(int) {}
    virtual void SetTimeOutMilissegundos(int) {}
    virtual bool PedirPermissoes() { return true; }
    virtual void Conectar(const std::string& porta, int timeOutMilissegundos);
    virtual void Desconectar(bool ignorarErros = true);
    virtual bool EmLinha(int timeOutMilissegundos) { return true; }
    virtual int BytesParaLer() { return 0; }
    virtual void EnviaString(const std::string& bytes) {}
    virtual void EnviaByte(unsigned char b) { EnviaString(std::string(1, char(b))); }
    virtual std::string LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) { return {}; }
    virtual unsigned char LeByte(int timeOutMilissegundos);
    // Discards pending input. The base reads in 100 ms steps until nothing comes; it stops after
    // 64 KiB or 3 seconds, so a device that keeps sending (a scale in listen mode) cannot hold
    // the caller for ever.
    virtual void Limpar();

    const std::string& Porta() const { return fpPorta; }
    void GravaLog(const std::string& text, bool translate = false);
    [[noreturn]] void DoException(const Exception& e);

    static constexpr int LimparMaxBytes = 64 * 1024;
    static constexpr int LimparMaxMs = 3000;

protected:
    // Cuts `bytes` in blocks of the owner's SendBytesCount (the whole text when 0), logs
    // "  BytesToSend:" + size per block, hands each block to `send` and pauses the owner's
    // SendBytesInterval after it (logged "  Sleep(n)").
    void EnviarEmBlocos(const std::string& bytes, const std::function<void(const std::string&)>& send);

    TDAZaDevice* fpOwner;
    std::string fpPorta;
};

}  // namespace vantre
