#pragma once
// The log form of bytes and the time-stamped log lines of the device components.

#include <string>
#include <string_view>

namespace vantre {

// Bytes 32..126 as they are; named control bytes as "[ESC]", "[LF]" ...; any other as "[nnn]".
std::string LogForm(std::string_view bytes);

// The mode a device component's log is created with: only this user reads what went to and from
// the device.
constexpr int kModoLogDispositivo = 0600;

// Appends "-- " + "dd/mm hh:nn:ss:zzz" + separator + text + CR LF to `file` (a name without a
// folder is under the program folder: CaminhoSobPastaDoPrograma). The file is created when missing
// (its folder is not), mode kModoLogDispositivo; never written through a link (AcrescentaArquivo);
// a failure to write is ignored.
void AppendLogLine(const std::string& file, const std::string& separator, const std::string& text);

}  // namespace vantre
