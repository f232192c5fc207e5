/*
 * Flattens a text into one line and appends it, stamped with date and time, to a log file named
 * after the current day. The line is built from local data first; a lock shared by the process's
 * threads then covers the folder's creation and the append. A failed append comes back as an empty
 * path instead of an exception.
 */
#include "base/LogPrograma.h"

#include <filesystem>
#include <mutex>

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"

namespace vantre {

std::string ArquivoLogPrograma() {
    return ProgramFolder::File("Log/Vantre_" + FormatDateTime("ddmmyyyy", Clock::Now()) + ".log");
}

std::string GravaLogPrograma(const std::string& origem, const std::string& texto) {
    static std::mutex trava;
    // One line: the text's non-blank lines, trimmed, joined by " | ".
    std::string linha, parte;
    auto junta = [&] {
        const std::string t = Trim(parte);
        // CR LF ends two pieces, the second empty and dropped: "a\r\n b" gives "a | b".
        if (!t.empty()) linha += (linha.empty() ? "" : " | ") + t;
        parte.clear();
    };
    for (const char c : texto) {
        if (c == '\r' || c == '\n')
            junta();
        else
            parte += c;
    }
    // The last piece has no line break after it, so it is joined here.
    junta();
    const std::string arquivo = ArquivoLogPrograma();
    std::lock_guard l(trava);
    std::error_code erro;
    std::filesystem::create_directories(std::filesystem::path(arquivo).parent_path(), erro);
    try {
        AcrescentaArquivo(arquivo,
                          FormatDateTime("dd/mm/yyyy hh:nn:ss", Clock::Now()) + "  " + origem + ": " + linha + "\n", 0666);
    } catch (const Exception&) {
        return {};
    }
    return arquivo;
}

}  // namespace vantre
