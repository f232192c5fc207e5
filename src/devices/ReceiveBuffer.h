#pragma once
// The receive buffer that the port objects keep: bytes that came beyond what a read asked for
// stay for the next read.

#include <string>

namespace vantre {

// Takes the bytes before `terminator` and drops them with the terminator; false (buffer kept)
// when the terminator has not come yet.
inline bool TakeUntil(std::string& buffer, const std::string& terminator, std::string& out) {
    auto pos = buffer.find(terminator);
    if (pos == std::string::npos) return false;
    out = buffer.substr(0, pos);
    buffer.erase(0, pos + terminator.size());
    return true;
}

// Takes up to `count` bytes from the front.
inline std::string TakeFirst(std::string& buffer, size_t count) {
    std::string out = buffer.substr(0, count);
    buffer.erase(0, out.size());
    return out;
}

}  // namespace vantre
