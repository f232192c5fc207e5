#pragma once
// The names of the fiscal printers' daily files (CAT52, and the RFD files named the same way).

#include <string>

#include "base/DateTime.h"

namespace vantre {

// One base-36 digit: 0-9 "0"-"9", 10-34 "A"-"Y", 35 and above "Z".
char CaractereBase36(int valor);
// The maker code padded with "1" to 3 characters, the last 5 characters of the trimmed serial
// padded with "0" to 5, ".", and day, month and two-digit year as one base-36 digit each:
// ("BE", "BE0509SC56541010164", 31/12/2024) gives "BE110164.VCO".
std::string NomeArquivoCAT52(const std::string& codigo, const std::string& numSerie, TDateTime data);

}  // namespace vantre
