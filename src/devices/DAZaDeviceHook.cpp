/*
 * Carries the driver's traffic through callbacks held by the owner. A callback that is not
 * installed is skipped: sends are dropped and reads return empty text.
 */
#include "devices/DAZaDeviceHook.h"

#include <chrono>
#include <thread>

#include "devices/DAZaDevice.h"

namespace vantre {

void TDAZaDeviceHook::Conectar(const std::string& porta, int timeOutMilissegundos) {
    TDAZaDeviceClass::Conectar(porta, timeOutMilissegundos);
    // The base call has already stored fpPorta, which Desconectar later passes to HookDesativar.
    if (fpOwner->HookAtivar) fpOwner->HookAtivar(porta, fpOwner->DeviceToString(false));
}

void TDAZaDeviceHook::Desconectar(bool ignorarErros) {
    TDAZaDeviceClass::Desconectar(ignorarErros);
    if (fpOwner->HookDesativar) fpOwner->HookDesativar(fpPorta);
}

void TDAZaDeviceHook::EnviaString(const std::string& bytes) {
    if (!fpOwner->HookEnviaString) return;
    GravaLog("  TDAZaDeviceHook.EnviaString");
    fpOwner->HookEnviaString(bytes);
}

std::string TDAZaDeviceHook::LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) {
    std::string resposta;
    if (!fpOwner->HookLeString) return resposta;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeOutMilissegundos);
    // With no byte count one byte is enough, so the first piece that is not empty ends the loop.
    size_t desejado = size_t(numBytes < 1 ? 1 : numBytes);
    do {
        std::string pedaco;
        fpOwner->HookLeString(int(desejado), timeOutMilissegundos, pedaco);
        if (!terminador.empty() && pedaco.size() >= terminador.size() &&
            pedaco.compare(pedaco.size() - terminador.size(), terminador.size(), terminador) == 0) {
            // The terminator is cut from the answer, and a target of 0 makes the loop condition
            // false: with terminator "#", the piece "OK#" returns "OK" at once, even if more bytes
            // were requested.
            pedaco.resize(pedaco.size() - terminador.size());
            desejado = 0;
        }
        // A host that answers at once with nothing must not make this loop spin.
        if (pedaco.empty() && desejado > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        resposta += pedaco;
    } while (resposta.size() < desejado && std::chrono::steady_clock::now() < deadline);
    return resposta;
}

}  // namespace vantre
