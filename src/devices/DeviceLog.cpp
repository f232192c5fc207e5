/*
 * Makes raw device bytes readable and appends time-stamped lines to a log file. The two functions
 * do not call each other: AppendLogLine writes its text as given, so a caller with raw bytes
 * passes them through LogForm first.
 */
#include "devices/DeviceLog.h"

#include "base/DateTime.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/PastaExterna.h"

namespace vantre {

std::string LogForm(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // The unsigned type matters: with a signed char, byte 200 would come out as "[-56]" instead of
    // "[200]".
    for (unsigned char c : bytes) {
        if (c >= 32 && c <= 126) {
            out += char(c);
            continue;
        }
        const char* name = nullptr;
        switch (c) {
            case 0: name = "[NUL]"; break;
            case 1: name = "[SOH]"; break;
            case 2: name = "[STX]"; break;
            case 3: name = "[ETX]"; break;
            case 5: name = "[ENQ]"; break;
            case 6: name = "[ACK]"; break;
            case 8: name = "[BS]"; break;
            case 9: name = "[TAB]"; break;
            case 10: name = "[LF]"; break;
            case 12: name = "[FF]"; break;
            case 13: name = "[CR]"; break;
            case 17: name = "[WAK]"; break;
            case 21: name = "[NAK]"; break;
            case 27: name = "[ESC]"; break;
            case 28: name = "[FS]"; break;
            case 29: name = "[GS]"; break;
            default: break;
        }
        if (name)
            out += name;
        else
            out += "[" + std::to_string(int(c)) + "]";
    }
    return out;
}

void AppendLogLine(const std::string& file, const std::string& separator, const std::string& text) {
    // An empty name means that no log is kept, and the call costs nothing more.
    if (file.empty()) return;
    std::string line = "-- " + FormatDateTime("dd/mm hh:nn:ss:zzz", Now()) + separator + text + "\r\n";
    // Only Exception and its descendants are swallowed; anything else still reaches the caller.
    try {
        AcrescentaArquivo(CaminhoSobPastaDoPrograma(file), line, kModoLogDispositivo);
    } catch (const Exception&) {
        // A log that cannot be written (a link or a folder under its name, a full disk) never stops
        // the device.
    }
}

}  // namespace vantre
