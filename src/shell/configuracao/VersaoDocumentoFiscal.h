#pragma once
// The layout version of the workstation's NF-e and NFC-e: "Versão Documento Fiscal" (key
// CBNFCEVERSAODF, the item index of ve200, ve300, ve310, ve400) on the settings page "NFE / NFCe",
// inner page "Geral". A missing key is 4.00, the one version the authorities take today; a stored
// value outside 0 to 3, or one that is no whole number, is read as missing, with one line in the
// program's log. An older version that is stored stays as it is (the settings screen shows it),
// and the emission refuses it with RecusaVersaoDF before it reserves, builds or sends anything.

#include <string>

#include "fiscal/model/pcnConversao.h"

namespace vantre {

TpcnVersaoDF VersaoDFConfigurada(const std::string& arquivoConfiguracao);
// The operator's message for a stored version older than 4.00, naming the setting and its page;
// empty when the version the store gives is 4.00.
std::string RecusaVersaoDF(const std::string& arquivoConfiguracao);

}  // namespace vantre
