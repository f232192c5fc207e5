#pragma once
// The command-line tools the report tests check output with (poppler-utils, zbar-tools).

#include <cstdio>
#include <fstream>
#include <string>

#include "support/CupsTestServer.h"

namespace vantre::test {

inline std::string RunTool(const std::string& command) { return CommandOutput(command + " 2>/dev/null"); }

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The text of one page (from 1), as pdftotext lays it out.
inline std::string PdfPageText(const std::string& pdf, int page) {
    return RunTool("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' -");
}

inline std::string PdfInfo(const std::string& pdf) { return RunTool("pdfinfo '" + pdf + "'"); }

inline int PdfPages(const std::string& pdf) {
    const std::string info = PdfInfo(pdf);
    const auto at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::stoi(info.substr(at + 6));
}

// What zbarimg reads in the page rendered at 300 dpi.
inline std::string DecodeBarcodes(const std::string& pdf, const std::string& folder) {
    RunTool("pdftoppm -r 300 -png -f 1 -l 1 '" + pdf + "' '" + folder + "/scan'");
    return RunTool("zbarimg --quiet --raw '" + folder + "/scan-1.png'");
}

}  // namespace vantre::test
