#pragma once
// The program's own log: one line per event the operator is not told in full (a setting read in
// place of a stored value it could not use, the words of a library behind a Portuguese message),
// appended to <program folder>/Log/Vantre_<ddmmyyyy>.log as "dd/mm/yyyy hh:nn:ss  <origem>: <texto>".
// A log that cannot be written is not an error of the action that logs.

#include <string>

namespace vantre {

// Appends the line (line breaks of `texto` become " | "); the path of the log, empty when it could
// not be written.
std::string GravaLogPrograma(const std::string& origem, const std::string& texto);
// Today's log file.
std::string ArquivoLogPrograma();

}  // namespace vantre
