/*
 * Enciphers text by exclusive-or with a repeating key, draws keys from the local clock, and
 * replaces a held secret only when its value changes.
 */
#include "fiscal/transport/util/StrCrypt.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vantre {

std::string StrCrypt(const std::string& texto, const std::string& chave) {
    if (texto.empty() || chave.empty()) return texto;
    std::string out = texto;
    for (size_t i = 0; i < out.size(); ++i) {
        const char k = chave[i % chave.size()];
        if (out[i] != k) out[i] = char(out[i] ^ k);
    }
    return out;
}

std::string ChaveCryptDoRelogio() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[16];
    // 14:05:09 and 37 ms give "140509037".
    std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return buf;
}

bool TSegredoEmMemoria::Set(const std::string& valor) {
    // Enciphering the new value with the current key allows a comparison without deciphering the
    // held one; with no key yet, the value is stored.
    if (!chave_.empty() && StrCrypt(valor, chave_) == cifrado_) return false;
    chave_ = ChaveCryptDoRelogio();
    cifrado_ = StrCrypt(valor, chave_);
    return true;
}

}  // namespace vantre
