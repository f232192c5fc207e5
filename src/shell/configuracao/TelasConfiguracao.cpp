/*
 * Registers the settings dialog by name; its first argument, when given, is passed on as an
 * integer, otherwise -1.
 */
#include <QDialog>

#include "shell/configuracao/ServicosConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "shell/forms/Telas.h"

namespace vantre {

void RegistraTelasConfiguracao() {
    RegistraTela("TfrmConfiguracao", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConfiguracao>(owner, a.empty() ? -1 : a[0].AsInteger());
    });
}

}  // namespace vantre
