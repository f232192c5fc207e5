#include "sales/TelasSales.h"

#include <QDialog>

#include "sales/uChamaFiscal.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcao.h"
#include "shell/Telas.h"

namespace vantre {

void RegistraTelasSales() {
    RegistraTela("TfrmPDVFechamento", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmPDVFechamento>(owner, a.size() > 0 ? a[0].AsInteger() : 0,
                                                   a.size() > 1 && a[1].AsBoolean(), a.size() > 2 ? a[2].AsFloat() : 0);
    });
    RegistraTela("TfrmChamaFiscal", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmChamaFiscal>(owner);
    });
    RegistraTela("TfrmVendaBalcao", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmVendaBalcao>(owner);
    });
}

}  // namespace vantre
