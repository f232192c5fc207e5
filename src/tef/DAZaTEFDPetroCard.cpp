/*
 * Sets up the field-file exchange of the base class with this manager's type, name, file paths and
 * program.
 */
#include "tef/DAZaTEFDPetroCard.h"

namespace vantre {

TDAZaTEFDPetroCard::TDAZaTEFDPetroCard(TDAZaTEFD* owner) : TDAZaTEFDClassTXT(owner) {
    Configurar(TDAZaTEFDTipo::gpPetrocard, "PetroCard", "C:\\CardTech\\req\\intpos.001", "C:\\CardTech\\resp\\intpos.001",
               "C:\\CardTech\\resp\\intpos.sts", "C:\\CardTech\\req\\intpos.tmp", "C:\\CardTech\\sac.exe");
}

}  // namespace vantre
