#include "invoices/TelasInvoices.h"

#include <QDialog>

#include "invoices/EnvioNotaSaida.h"
#include "invoices/uControleNotaFiscalSaida.h"
#include "shell/forms/Telas.h"

namespace vantre {

void RegistraTelasInvoices() {
    // (user: 0 asks a user holding b_acesso_nfe to identify himself).
    RegistraTela("TfrmControleNotaFiscalSaida", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleNotaFiscalSaida>(owner, a.empty() ? 0 : a[0].AsInteger());
    });
    InstalaEmissorNFe();
}

}  // namespace vantre
