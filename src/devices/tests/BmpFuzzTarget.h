#pragma once
// The BMP reader as a fuzz target: any bytes either convert within their own size or are refused
// with the reader's own error. Run by the fuzzer build (devices/tests/BmpFuzz.cpp) and, over a
// bounded set of mutations, by the unit tests.

#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/DAZaImage.h"

namespace vantre::test {

inline int FuzzBmp(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    try {
        int w = 0, h = 0;
        std::string raster;
        BMPMonoParaRasterStr(s, true, w, h, raster);
        if (size_t(w / 8) * size_t(h) != raster.size() || raster.size() > size) __builtin_trap();
    } catch (const EDAZaImage&) {
    }
    try {
        CarregarImagemStream(s);
    } catch (const EDAZaImage&) {
    }
    return 0;
}

}  // namespace vantre::test
