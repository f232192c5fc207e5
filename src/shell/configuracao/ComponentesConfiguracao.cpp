/*
 * Builds and destroys the settings screen's component holder; only the scale and the
 * caller-identification reader exist from the start, the other pointers begin null.
 */
#include "shell/configuracao/ComponentesConfiguracao.h"

#include "devices/DAZaBAL.h"
#include "devices/DAZaPosPrinter.h"
#include "devices/screens/LeitorIdentificadorChamada.h"
#include "ecf/componente/DAZaECF.h"
#include "fiscal/printing/cfe/DAZaSATExtratoESCPOS.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "shell/configuracao/ServicosConfiguracao.h"
#include "tef/DAZaTEFD.h"

namespace vantre {

ComponentesConfiguracao::ComponentesConfiguracao()
    : DAZaBAL1(std::make_unique<TDAZaBAL>()), ComPort1(std::make_unique<TLeitorIdentificadorChamada>()) {}
// Defaulted here because unique_ptr needs the complete types to delete them.
ComponentesConfiguracao::~ComponentesConfiguracao() = default;

}  // namespace vantre
