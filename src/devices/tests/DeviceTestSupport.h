#pragma once
// Helpers of the device tests: the log lines of a device without their time stamps.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vantre::test {

// The lines of a device log file, each without "-- dd/mm hh:nn:ss:zzz" and the separator after it.
inline std::vector<std::string> LogLines(const std::string& file, size_t separator = 1) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < all.size()) {
        auto end = all.find("\r\n-- ", pos);
        std::string line = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (line.size() >= 3 + 18 + separator && line.rfind("-- ", 0) == 0) line = line.substr(3 + 18 + separator);
        if (end == std::string::npos && line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0)
            line.resize(line.size() - 2);
        out.push_back(line);
        if (end == std::string::npos) break;
        pos = end + 2;
    }
    return out;
}

// True when `expected` appear in `lines` in this order (other lines may stand between them).
inline bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected, std::string* missing = nullptr) {
    size_t i = 0;
    for (const auto& e : expected) {
        while (i < lines.size() && lines[i] != e) ++i;
        if (i == lines.size()) {
            if (missing) *missing = e;
            return false;
        }
        ++i;
    }
    return true;
}

}  // namespace vantre::test
