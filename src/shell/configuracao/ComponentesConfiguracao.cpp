#include "shell/configuracao/ComponentesConfiguracao.h"

#include "devices/DAZaBAL.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/IdentificadorChamada.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

ComponentesConfiguracao::ComponentesConfiguracao() = default;
ComponentesConfiguracao::~ComponentesConfiguracao() = default;

}  // namespace vantre
