/*
 * Registers the factories of the stock adjustment, transfer and report screens; the first two
 * ignore the argument array, while the report screen takes its starting report from it.
 */
#include "catalog/TelasEstoque.h"

#include <QDialog>

#include "catalog/uAjusteestoque.h"
#include "catalog/uRelatorioEstoque.h"
#include "catalog/uTransferenciaestoque.h"
#include "shell/forms/Telas.h"

namespace vantre {

void RegistraTelasEstoque() {
    RegistraTela("TfrmAjusteestoque", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmAjusteestoque>(owner);
    });
    RegistraTela("TfrmTransferenciaestoque", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmTransferenciaestoque>(owner);
    });
    // The report chosen on opening: 0 "Estoque atual" ... 12.
    RegistraTela("TfrmRelatorioEstoque", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // The argument is a zero-based index, so 1 opens the second report; no argument opens the
        // first.
        return std::make_unique<TfrmRelatorioEstoque>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
}

}  // namespace vantre
