#include "invoices/TelasInvoices.h"

#include <QDialog>

#include "invoices/EnvioNotaSaida.h"
#include "invoices/uControleNotaFiscalEntrada.h"
#include "invoices/uControleNotaFiscalEntradaImportacao.h"
#include "invoices/uControleNotaFiscalSaida.h"
#include "invoices/uDetalheIBPT.h"
#include "invoices/uDetalheNota.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"

namespace vantre {

namespace {

int Argumento(const VariantArray& a, size_t i) { return a.size() > i ? a[i].AsInteger() : 0; }

// An invoice editor opened by class name with (user, invoice id; 0 a new one).
template <class T>
void RegistraEditorNota(const std::string& classe) {
    RegistraTela(classe, [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<T>(owner, Argumento(a, 0), Argumento(a, 1));
    });
}

}  // namespace

void RegistraTelasInvoices() {
    // (user: 0 asks a user holding b_acesso_nfe to identify himself).
    RegistraTela("TfrmControleNotaFiscalSaida", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleNotaFiscalSaida>(owner, Argumento(a, 0));
    });
    RegistraEditorNota<TfrmDetalheNotaSaida>("TfrmDetalheNotaSaida");
    RegistraEditorNota<TfrmDetalheNotaFiscalEntrada>("TfrmDetalheNotaFiscalEntrada");
    RegistraTela("TfrmControleNotaFiscalEntrada", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleNotaFiscalEntrada>(owner);
    });
    // (user of the import's writes: the stock movement screen passes the logged-in one).
    RegistraTela("TfrmControleNotaFiscalEntradaImportacao",
                 [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
                     return std::make_unique<TfrmControleNotaFiscalEntradaImportacao>(owner, Argumento(a, 0));
                 });
    RegistraConsultaCadastro("TfrmConsIBPT");
    RegistraTelaId<TfrmDetalheIBPT>("TfrmDetalheIBPT");
    InstalaEmissorNFe();
}

}  // namespace vantre
