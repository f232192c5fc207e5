/*
 * Drives a paired Bluetooth device through a serial-port socket obtained from a backend object.
 * Conectar(porta, ...) picks the device by name and hands over to the private Conectar(), which
 * opens the socket and is used again by EnviaString to reconnect after an I/O error. Reads go
 * through LePrimeiros, and LeString collects the bytes in fsInternalBuffer, where what one call
 * does not take waits for the next. A device must be chosen before the private Conectar() runs,
 * because it dereferences fsBlueToothDevice.
 */
#include "devices/DAZaDeviceBlueTooth.h"

#include <chrono>
#include <thread>

#include "base/Format.h"
#include "base/Text.h"
#include "devices/DAZaDevice.h"
#include "devices/Deadline.h"
#include "devices/ReceiveBuffer.h"

namespace vantre {


TDAZaDeviceBlueTooth::TDAZaDeviceBlueTooth(TDAZaDevice* owner)
    : TDAZaDeviceClass(owner), fsBluetooth(DefaultBlueToothBackend()) {}

TDAZaDeviceBlueTooth::~TDAZaDeviceBlueTooth() {
    if (fsBlueToothSocket) fsBlueToothSocket->Close();
}

void TDAZaDeviceBlueTooth::Pausa(int ms) {
    if (Sleep)
        Sleep(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Estimates the transmission time as length * 1000 / 9600 ms, with a floor of 100 ms: 4800 bytes
// give 500, while 96 bytes give 10 and are raised to 100. The 64-bit product keeps long texts from
// overflowing before the division.
int TDAZaDeviceBlueTooth::PausaEnvio(size_t length) {
    int ms = int(int64_t(length) * 1000 / 9600);
    return ms < 100 ? 100 : ms;
}

bool TDAZaDeviceBlueTooth::PedirPermissoes() {
    fsTemPermissao = true;
    return true;
}

void TDAZaDeviceBlueTooth::GarantirPermissao() {
    if (!PedirPermissoes()) DoException(EDAZaBlueToothErro("Sem Permissão para acesso a Dispositivos BlueTooth"));
    if (!fsBluetooth->Enabled()) fsBluetooth->Enable();
}

int TDAZaDeviceBlueTooth::TimeOutMilissegundos() {
    GarantirPermissao();
    // Without a manager the answer is a fixed 5000 and the setter below stores nothing, so setting
    // 2000 still reads back 5000.
    return fsBluetooth->HasManager() ? fsBluetooth->SocketTimeout() : 5000;
}

void TDAZaDeviceBlueTooth::SetTimeOutMilissegundos(int v) {
    GarantirPermissao();
    if (fsBluetooth->HasManager()) fsBluetooth->SetSocketTimeout(v);
}

void TDAZaDeviceBlueTooth::AcharPortasBlueTooth(std::vector<std::string>& lista, bool todosDispositivos) {
    GravaLog("AcharPortasBlueTooth");
    GarantirPermissao();
    bool conectado = fsBluetooth->StateConnected();
    GravaLog(conectado ? "BlueTooth Conectado!" : "BlueTooth Desconetado!");
    if (!conectado) return;
    // Unless every device is asked for, both bits of 0x600 must be set in the class: 0x680 passes,
    // 0x200 does not.
    for (const auto& d : fsBluetooth->PairedDevices())
        if (todosDispositivos || (d.ClassOfDevice & 0x600) == 0x600) lista.push_back("BTH:" + d.Name);
}

void TDAZaDeviceBlueTooth::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    if (!PedirPermissoes()) DoException(EDAZaBlueToothErro("Sem Permissão para acesso a Dispositivos BlueTooth"));
    GarantirPermissao();
    std::string nome = porta;
    if (StartsText("BTH:", nome)) nome = nome.substr(4);
    nome = UpperCase(Trim(nome));
    fsBlueToothDevice.reset();
    // The name only has to begin with the requested letters, ignoring case, and the first match in
    // the paired list wins: "BTH:print" finds "Printer-01". A device name shorter than the request
    // cannot match.
    for (const auto& d : fsBluetooth->PairedDevices())
        if (UpperCase(d.Name.substr(0, nome.size())) == nome) {
            fsBlueToothDevice = d;
            break;
        }
    if (!fsBlueToothDevice)
        DoException(EDAZaBlueToothErro(Format("Dispositivo [%s] não encontrado ou não pareado", {porta})));
    SetTimeOutMilissegundos(timeOutMilissegundos);
    Conectar();
}

void TDAZaDeviceBlueTooth::Conectar() {
    if (fsBlueToothSocket) {
        fsBlueToothSocket->Close();
        fsBlueToothSocket.reset();
    }
    std::string erro = Format("Erro ao conectar com Dispositivo [%s]", {fsBlueToothDevice->Name});
    fsBlueToothSocket = fsBluetooth->CreateSocket(*fsBlueToothDevice, SPP_UUID);
    if (!fsBlueToothSocket) DoException(EDAZaBlueToothErro(erro));
    try {
        // A Connect error is only logged here; the Connected() test below decides whether the
        // connection failed, so the caller gets one message that names the device.
        fsBlueToothSocket->Connect();
    } catch (const Exception& e) {
        GravaLog("  " + e.Message());
    }
    if (!fsBlueToothSocket->Connected()) DoException(EDAZaBlueToothErro(erro));
}

void TDAZaDeviceBlueTooth::Desconectar(bool) {
    if (fsBlueToothSocket) {
        fsBlueToothSocket->Close();
        fsBlueToothSocket.reset();
    }
    fsInternalBuffer.clear();
    fsTemPermissao = false;
}

void TDAZaDeviceBlueTooth::EnviaString(const std::string& bytes) {
    GravaLog("  TDAZaDeviceBlueTooth.EnviaString");
    if (!fsBlueToothSocket) return;
    int reconexoes = 0;
    // Every retry sends the whole text again from its first byte. Five reconnections are allowed,
    // so the sixth failed send is rethrown; an error raised by Conectar() itself leaves the loop
    // at once.
    for (;;) {
        try {
            fsBlueToothSocket->Send(bytes);
            Pausa(PausaEnvio(bytes.size()));
            return;
        } catch (const EDAZaBlueToothIOErro& e) {
            if (reconexoes >= 5) throw;
            ++reconexoes;
            GravaLog("  " + e.Message());
            fsBlueToothSocket->Close();
            Pausa(100);
            Conectar();
        }
    }
}

std::string TDAZaDeviceBlueTooth::LePrimeiros(int timeOutMilissegundos) {
    std::string out;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeOutMilissegundos);
    // The body runs before the time is tested, so even a timeout of 0 makes one Receive attempt.
    // The first bytes that arrive end the wait, however few they are.
    do {
        out += fsBlueToothSocket ? fsBlueToothSocket->Receive(MsLeft(deadline)) : std::string();
    } while (out.empty() && MsLeft(deadline) > 0 && fsBlueToothSocket);
    return out;
}

std::string TDAZaDeviceBlueTooth::LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) {
    if (timeOutMilissegundos == 0) timeOutMilissegundos = 5000;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeOutMilissegundos);
    // A byte count takes precedence over the terminator. Bytes beyond numBytes stay buffered,
    // which lets LeByte take a longer answer one byte at a time.
    if (numBytes > 0) {
        while (int(fsInternalBuffer.size()) < numBytes && MsLeft(deadline) > 0)
            fsInternalBuffer += LePrimeiros(MsLeft(deadline));
        return TakeFirst(fsInternalBuffer, size_t(numBytes));
    }
    if (!terminador.empty()) {
        for (;;) {
            if (std::string out; TakeUntil(fsInternalBuffer, terminador, out)) return out;
            // On timeout the answer is empty, but what has arrived is not cleared, so a later call
            // can still complete the text.
            if (MsLeft(deadline) == 0) return {};
            fsInternalBuffer += LePrimeiros(MsLeft(deadline));
        }
    }
    // With neither count nor terminator, leftovers are returned at once without touching the
    // socket. Limpar reads this way, so it empties the buffer as well as the line.
    if (!fsInternalBuffer.empty()) {
        std::string out;
        out.swap(fsInternalBuffer);
        return out;
    }
    return LePrimeiros(timeOutMilissegundos);
}

}  // namespace vantre
