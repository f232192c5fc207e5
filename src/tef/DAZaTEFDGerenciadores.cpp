/*
 * Builds the objects the TEF component works with: one manager of each supported class, and the
 * response object that suits a manager kind. The managers come back in a fixed order and share a
 * pointer to the same component. The caller owns everything returned, through unique pointers. A
 * new manager whose answers need their own parsing has to be added in both functions.
 */
#include "tef/DAZaTEFDGerenciadores.h"

#include "tef/DAZaTEFDAuttar.h"
#include "tef/DAZaTEFDBanese.h"
#include "tef/DAZaTEFDCappta.h"
#include "tef/DAZaTEFDClassTXT.h"
#include "tef/DAZaTEFDCliDTEF.h"
#include "tef/DAZaTEFDCliSiTef.h"
#include "tef/DAZaTEFDCliSiTefModular.h"
#include "tef/DAZaTEFDConvCard.h"
#include "tef/DAZaTEFDCrediShop.h"
#include "tef/DAZaTEFDDial.h"
#include "tef/DAZaTEFDDialScopeGetcard.h"
#include "tef/DAZaTEFDDirecao.h"
#include "tef/DAZaTEFDDisc.h"
#include "tef/DAZaTEFDElgin.h"
#include "tef/DAZaTEFDFoxWin.h"
#include "tef/DAZaTEFDGoodCard.h"
#include "tef/DAZaTEFDGpu.h"
#include "tef/DAZaTEFDHiper.h"
#include "tef/DAZaTEFDPayGo.h"
#include "tef/DAZaTEFDPayGoWeb.h"
#include "tef/DAZaTEFDPetroCard.h"
#include "tef/DAZaTEFDTicketCar.h"
#include "tef/DAZaTEFDVeSPague.h"

namespace vantre {

// Positions follow the order of the calls below: PayGo is at index 0, Dial at 2 and Elgin at 21.
// Code that goes by index depends on this order, so an insertion in the middle shifts every later
// manager.
std::vector<std::unique_ptr<TDAZaTEFDClass>> CriarGerenciadoresTEF(TDAZaTEFD& owner) {
    using T = TDAZaTEFDTipo;
    // The managers go back to the component through this pointer while they work, so the component
    // has to outlive the list.
    TDAZaTEFD* o = &owner;
    std::vector<std::unique_ptr<TDAZaTEFDClass>> l;
    l.push_back(std::make_unique<TDAZaTEFDPayGo>(o));
    l.push_back(std::make_unique<TDAZaTEFDPayGoWeb>(o));
    l.push_back(std::make_unique<TDAZaTEFDDial>(o));
    l.push_back(std::make_unique<TDAZaTEFDAuttar>(o));
    l.push_back(std::make_unique<TDAZaTEFDDisc>(o));
    l.push_back(std::make_unique<TDAZaTEFDHiper>(o));
    l.push_back(std::make_unique<TDAZaTEFDCliSiTef>(o));
    l.push_back(std::make_unique<TDAZaTEFDVeSPague>(o));
    l.push_back(std::make_unique<TDAZaTEFDGpu>(o));
    l.push_back(std::make_unique<TDAZaTEFDBanese>(o));
    l.push_back(std::make_unique<TDAZaTEFDGoodCard>(o));
    l.push_back(std::make_unique<TDAZaTEFDFoxWin>(o));
    l.push_back(std::make_unique<TDAZaTEFDCliDTEF>(o));
    l.push_back(std::make_unique<TDAZaTEFDPetroCard>(o));
    l.push_back(std::make_unique<TDAZaTEFDCrediShop>(o));
    l.push_back(std::make_unique<TDAZaTEFDTicketCar>(o));
    l.push_back(std::make_unique<TDAZaTEFDConvCard>(o));
    l.push_back(std::make_unique<TDAZaTEFDCappta>(o));
    l.push_back(std::make_unique<TDAZaTEFDCliSitefModular>(o));
    l.push_back(std::make_unique<TDAZaTEFDDirecao>(o));
    l.push_back(std::make_unique<TDAZaTEFDDialScopeGetcard>(o));
    l.push_back(std::make_unique<TDAZaTEFDElgin>(o));
    return l;
}

// The class matters because ConteudoToProperty is virtual: a copy made with the wrong class would
// read the same lines by other rules.
std::unique_ptr<TDAZaTEFDResp> CriarRespostaTEF(TDAZaTEFDTipo tipo) {
    switch (tipo) {
        case TDAZaTEFDTipo::gpTefDialScopeGetcard: return std::make_unique<TDAZaTEFDRespScopeGetcard>();
        case TDAZaTEFDTipo::gpPayGo: return std::make_unique<TDAZaTEFDRespPayGo>();
        case TDAZaTEFDTipo::gpPayGoWeb: return std::make_unique<TDAZaTEFDRespPayGoWeb>();
        case TDAZaTEFDTipo::gpBanese: return std::make_unique<TDAZaTEFDRespBanese>();
        case TDAZaTEFDTipo::gpTicketCar: return std::make_unique<TDAZaTEFDRespTicketCar>();
        case TDAZaTEFDTipo::gpCliSiTef: return std::make_unique<TDAZaTEFDRespCliSiTef>();
        case TDAZaTEFDTipo::gpVeSPague: return std::make_unique<TDAZaTEFDRespVeSPague>();
        case TDAZaTEFDTipo::gpCliDTEF: return std::make_unique<TDAZaTEFDRespCliDTEF>();
        // Kinds without a class of their own, such as gpTefElgin, gpTefDisc and gpFoxWin, use the
        // common field-file response.
        default: return std::make_unique<TDAZaTEFDRespTXT>();
    }
}

}  // namespace vantre
