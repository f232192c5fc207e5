#include "service/TelasService.h"

#include <QDialog>

#include "service/uControleMesaItensAcoes.h"
#include "shell/forms/Telas.h"

namespace vantre {

void RegistraTelasService() {
    // Arguments: id_venda, id_usuario, modoTela, ModoTouch, ModoTemporario, nro_item.
    RegistraTela("TfrmControleMesaItensAcoes", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        auto arg = [&](size_t i) { return a.size() > i ? a[i] : Variant(0); };
        return std::make_unique<TfrmControleMesaItensAcoes>(owner, arg(0).AsInteger(), arg(1).AsInteger(),
                                                            arg(2).AsInteger(), arg(3).AsBoolean(),
                                                            arg(4).AsBoolean(), arg(5).AsInteger());
    });
}

}  // namespace vantre
