#pragma once
// The workstation: its name, the program's version, name resolution, and the file primitives the
// settings files share (read with the file's identity; the atomic replace, WriteFileAtomically, is
// the one writer of base/FileUtils.h, included here for them).

#include <cstdint>
#include <string>
#include <string_view>

#include "base/FileUtils.h"

namespace vantre {

// The host name (up to 256 characters); empty when it cannot be read.
std::string NomeComputador();
// The program's version (set at build time) for the program's own executable, or for an empty
// argument; empty for any other file.
std::string VersaoArquivo(const std::string& arquivo);
// The first IPv4 address of `host` as "%d.%d.%d.%d"; "localhost" gives the address of the
// workstation's own host name. Raises Exception when the name cannot be resolved.
std::string ObtemIP(const std::string& host);

// What tells one state of a file from another: a rewrite by another program changes at least one
// of these, even within the same second and at the same size.
struct FileIdentity {
    uint64_t Device = 0, Inode = 0, Size = 0;
    int64_t ModifiedNs = 0, ChangedNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// False when the file does not exist; EInOutError when it cannot be read.
bool StatFile(const std::string& path, FileIdentity& id);
// Reads the whole file and the identity of what was read. False when the file does not exist;
// EInOutError when it cannot be read or is bigger than `limit` bytes.
bool ReadWholeFile(const std::string& path, std::string& bytes, FileIdentity* id = nullptr,
                   size_t limit = SIZE_MAX);

}  // namespace vantre
