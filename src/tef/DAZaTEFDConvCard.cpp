/*
 * Points the text-file exchange at C:\ger_convenio with crtsol file names and an .ok status file;
 * the program sits in C:\ger_convcard.
 */
#include "tef/DAZaTEFDConvCard.h"

namespace vantre {

TDAZaTEFDConvCard::TDAZaTEFDConvCard(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpConvCard, "ConvCard", "C:\\ger_convenio\\tx\\crtsol.001", "C:\\ger_convenio\\rx\\crtsol.001",
               "C:\\ger_convenio\\rx\\crtsol.ok", "C:\\ger_convenio\\tx\\crtsol.tmp", "C:\\ger_convcard\\convcard.exe");
}

}  // namespace vantre
