/*
 * Configures a field-file manager that keeps its .dat files in one folder, without req and resp
 * subfolders.
 */
#include "tef/DAZaTEFDGoodCard.h"

namespace vantre {

TDAZaTEFDGoodCard::TDAZaTEFDGoodCard(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpGoodCard, "GoodCard", "C:\\good\\getreq.dat", "C:\\good\\getresp.dat",
               "C:\\good\\getstat.dat", "C:\\good\\gettemp.dat", "C:\\good\\GETGoodMed.exe");
}

}  // namespace vantre
