/*
 * Registers factories for shell screens by name, so that a caller holding only a name and an
 * argument list can build the dialog.
 */
#include <QDialog>

#include "shell/Telas.h"
#include "shell/uConsCidade.h"
#include "shell/uGerador.h"
#include "shell/uMenu.h"

namespace vantre {

void RegistraTelasShell() {
    RegistraTela("TfrmConsCidade", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConsCidade>(owner);
    });
    RegistraTela("TfrmDetalheCidade", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // Without arguments the id is 0.
        return std::make_unique<TfrmDetalheCidade>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
    RegistraTelasGerador();
}

}  // namespace vantre
