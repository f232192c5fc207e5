// Handlers of the pages not yet built here.
#include "base/Dialogs.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"

namespace vantre {


// Gives these handlers bodies that return at once, changing nothing on the screen, while the
// simulator state is answered with the fixed letter 'L' whatever the page holds.
void TfrmConfiguracao::bAtivarClick() {}
void TfrmConfiguracao::BotaoECFClick() {}
void TfrmConfiguracao::cbxGPChange() {}
void TfrmConfiguracao::AtualizaStatusTEF() {}
void TfrmConfiguracao::btInicializarTEFClick() {}
void TfrmConfiguracao::btAtivarGPClick() {}
void TfrmConfiguracao::btAdministrativoTEFClick() {}
char TfrmConfiguracao::EstadoSimuladorECF() const { return 'L'; }

}  // namespace vantre
