#pragma once
// The process's peak resident memory (VmHWM of /proc/self/status), and its reset (5 written to
// /proc/self/clear_refs), so a test can tell how much one call took at its worst.

#include <fstream>
#include <string>

namespace vantre::test {

// Starts the peak over from the current resident size; false when the kernel does not allow it.
inline bool ReiniciaPicoMemoria() {
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return bool(f);
}

// The peak resident size in kB since the start or the last reset; -1 when it cannot be read.
inline long PicoMemoriaKb() {
    std::ifstream f("/proc/self/status");
    std::string linha;
    while (std::getline(f, linha))
        if (linha.rfind("VmHWM:", 0) == 0) return std::stol(linha.substr(6));
    return -1;
}

}  // namespace vantre::test
