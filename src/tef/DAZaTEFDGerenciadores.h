#pragma once
// The manager objects of the component and the response object of each manager kind.

#include "tef/DAZaTEFDClass.h"

#include <memory>
#include <vector>

namespace vantre {

// The 22 managers in the component's order: PayGo, PayGo Web, Dial, Auttar, Disc, Hiper,
// CliSiTef, V&SPague, GPU, Banese, GoodCard, FoxWin, D-TEF, PetroCard, CrediShop, TicketCar,
// ConvCard, Cappta, CliSiTef Modular, Direção, Scope/Getcard, Elgin.
std::vector<std::unique_ptr<TDAZaTEFDClass>> CriarGerenciadoresTEF(TDAZaTEFD& owner);

// A new, empty response of the class a manager kind answers with.
std::unique_ptr<TDAZaTEFDResp> CriarRespostaTEF(TDAZaTEFDTipo tipo);

}  // namespace vantre
