#pragma once
// TCartaCorrecao: the correction letters the application fills and sends with the component's
// EnviarCartaCorrecao.

#include "fiscal/model/messages/EventoNFe.h"

namespace vantre {

class TCartaCorrecao {
public:
    TEventoNFe CCe;
};

}  // namespace vantre
