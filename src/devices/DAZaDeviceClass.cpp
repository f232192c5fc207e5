/*
 * Supplies the behaviour drivers share: logging and errors pass to the owner, and LeByte and
 * Limpar are built on the virtual LeString, so a driver that overrides LeString gets both.
 */
#include "devices/DAZaDeviceClass.h"

#include <chrono>
#include <thread>

#include "devices/DAZaDevice.h"

namespace vantre {

TDAZaDeviceClass::TDAZaDeviceClass(TDAZaDevice* owner) : fpOwner(owner) {
    // Thrown directly, because DoException would go through the missing owner.
    if (!owner) throw Exception("Dono de TDAZaDeviceClass deve ser TDAZaDevice");
}

void TDAZaDeviceClass::GravaLog(const std::string& text, bool translate) { fpOwner->GravaLog(text, translate); }

void TDAZaDeviceClass::DoException(const Exception& e) { fpOwner->DoException(e); }

void TDAZaDeviceClass::Conectar(const std::string& porta, int timeOutMilissegundos) {
    GravaLog("   " + ClassName() + ".Conectar(" + porta + ", " + std::to_string(timeOutMilissegundos) + ")");
    fpPorta = porta;
}

void TDAZaDeviceClass::Desconectar(bool ignorarErros) {
    GravaLog("   " + ClassName() + ".Desconectar(" + (ignorarErros ? "True" : "False") + ")");
}

unsigned char TDAZaDeviceClass::LeByte(int timeOutMilissegundos) {
    std::string s = LeString(timeOutMilissegundos, 1, "");
    // A timeout gives 0, the same value as a received zero byte.
    return s.empty() ? 0 : static_cast<unsigned char>(s[0]);
}

void TDAZaDeviceClass::Limpar() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(LimparMaxMs);
    size_t discarded = 0;
    for (;;) {
        std::string got = LeString(100, 0, "");
        if (got.empty()) break;
        discarded += got.size();
        // The limits are tested after each read, so the last piece may carry the total past
        // LimparMaxBytes.
        if (discarded >= size_t(LimparMaxBytes) || std::chrono::steady_clock::now() >= deadline) break;
    }
}

void TDAZaDeviceClass::EnviarEmBlocos(const std::string& bytes, const std::function<void(const std::string&)>& send) {
    // With a count of 4, 10 bytes go out as 4, 4 and 2, with a pause after the last block too.
    // Empty text gives a block of 0 but never enters the loop.
    size_t block = fpOwner->SendBytesCount() > 0 ? size_t(fpOwner->SendBytesCount()) : bytes.size();
    int interval = fpOwner->SendBytesInterval();
    for (size_t i = 0; i < bytes.size(); i += block) {
        std::string piece = bytes.substr(i, block);
        GravaLog("  BytesToSend:" + std::to_string(piece.size()));
        send(piece);
        if (interval > 0) {
            GravaLog("  Sleep(" + std::to_string(interval) + ")");
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        }
    }
}

}  // namespace vantre
