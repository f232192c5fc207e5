/*
 * Gives a test a uniquely named directory that lives as long as the object, with file access by
 * relative path. Unless told otherwise, the constructor also makes it the process-wide program
 * folder, and the destructor undoes that before deleting the tree.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/ProgramFolder.h"

namespace fs = std::filesystem;

namespace vantre::test {

TempFolder::TempFolder(bool setAsProgramFolder) : setProgramFolder_(setAsProgramFolder) {
    std::string tmpl = (fs::temp_directory_path() / "vantre-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `tmpl` holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    if (setProgramFolder_) ProgramFolder::Set(path_);
}

TempFolder::~TempFolder() {
    if (setProgramFolder_) ProgramFolder::Reset();
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TempFolder::Write(const std::string& relative, const std::string& bytes) const {
    const fs::path p = fs::path(path_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Catches a failed open too, since the stream is then already in a failed state.
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::string TempFolder::Read(const std::string& relative) const {
    std::ifstream f(fs::path(path_) / relative, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + relative);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool TempFolder::Exists(const std::string& relative) const { return fs::exists(fs::path(path_) / relative); }

}  // namespace vantre::test
