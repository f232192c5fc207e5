#pragma once
// The receipt-printer settings file of a printer role, "CONF/IMP_" + role + ".xml" in the program's
// folder (a settings table of the workstation store's format), and its loader.

#include <string>

namespace vantre {

class TDAZaPosPrinter;

// "<program folder>/CONF/IMP_" + role + ".xml" (the role as given).
std::string ArquivoConfigImpressoraPOS(const std::string& APapel);

// Creates the file as an empty settings table (and its folder) when it is missing.
void CriaConfigImpressoraPOS(const std::string& AArquivo);

// Reads the role's settings (role upper-cased) into the printer and activates it. Raises
// "Configuração do modo ESC/POS da impressora " + role + " não encontrada!" when the file is
// missing; any other failure (a port that cannot be opened) reaches the caller. True when it
// returns.
bool CarregaConfigImpressoraPOS(TDAZaPosPrinter& AImpressora, const std::string& APapel);
// The same settings without activating the printer (its first print opens the port); the same
// refusals of a missing or damaged file.
void LerConfigImpressoraPOS(TDAZaPosPrinter& AImpressora, const std::string& APapel);

}  // namespace vantre
