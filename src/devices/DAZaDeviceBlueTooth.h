/*
 * Declares a driver that reaches its device through a replaceable backend. The driver shares
 * ownership of the backend and owns the socket alone; the chosen device is kept apart from the
 * socket so that the connection can be reopened without searching again.
 */
#pragma once
// The Bluetooth driver: "BTH:" + the first letters of a paired device's name.

#include <memory>
#include <optional>
#include <vector>

#include "devices/BlueToothBackend.h"
#include "devices/DAZaDeviceClass.h"

namespace vantre {

class TDAZaDeviceBlueTooth : public TDAZaDeviceClass {
public:
    explicit TDAZaDeviceBlueTooth(TDAZaDevice* owner);
    ~TDAZaDeviceBlueTooth() override;
    std::string ClassName() const override { return "TDAZaDeviceBlueTooth"; }

    int TimeOutMilissegundos() override;
    void SetTimeOutMilissegundos(int v) override;
    bool PedirPermissoes() override;
    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    void EnviaString(const std::string& bytes) override;
    std::string LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) override;

    void AcharPortasBlueTooth(std::vector<std::string>& lista, bool todosDispositivos);

    // An open socket is left as it is; the new backend serves the calls that follow. It must not
    // be null, since the methods dereference it unchecked.
    void SetBackend(std::shared_ptr<BlueToothBackend> b) { fsBluetooth = std::move(b); }
    BlueToothBackend& BlueTooth() { return *fsBluetooth; }
    // The pointer is not owned by the caller and dies with the next reconnection or Desconectar;
    // it is null while no socket exists.
    BlueToothSocket* BlueToothSocketAtivo() { return fsBlueToothSocket.get(); }
    const std::optional<BlueToothPairedDevice>& BlueToothDevice() const { return fsBlueToothDevice; }

    // The pause after a send of `length` bytes (ms).
    static int PausaEnvio(size_t length);
    // Pause hook (tests measure the pauses without sleeping them).
    void (*Sleep)(int ms) = nullptr;

private:
    void GarantirPermissao();
    void Conectar();
    std::string LePrimeiros(int timeOutMilissegundos);
    void Pausa(int ms);

    std::shared_ptr<BlueToothBackend> fsBluetooth;
    std::unique_ptr<BlueToothSocket> fsBlueToothSocket;
    std::optional<BlueToothPairedDevice> fsBlueToothDevice;
    // Bytes received but not yet handed out by LeString; emptied by Desconectar.
    std::string fsInternalBuffer;
    bool fsTemPermissao = false;
};

}  // namespace vantre
