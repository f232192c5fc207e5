#pragma once
// The byte cipher that keeps a secret out of plain sight in memory: every byte at position i is
// combined by exclusive-or with the key byte at position i modulo the key length, except that a
// byte equal to its key byte is left unchanged (so no byte 0 appears). An empty text or key leaves
// the text unchanged; applying it twice with the same key gives the text back.
// Not a protection for files: those use the protected values of base/ProtectedValue.h.

#include <string>

namespace vantre {

std::string StrCrypt(const std::string& texto, const std::string& chave);

// A nine-digit key taken from the time of day ("hhnnsszzz").
std::string ChaveCryptDoRelogio();

// A secret held in memory only under the byte cipher, with a new key from the clock whenever a
// different value is set.
class TSegredoEmMemoria {
public:
    std::string Get() const { return StrCrypt(cifrado_, chave_); }
    // False (nothing changes) when the value is the one held.
    bool Set(const std::string& valor);
    void Clear() { cifrado_.clear(); chave_.clear(); }

private:
    std::string cifrado_, chave_;
};

}  // namespace vantre
