#pragma once
// "Nota Fiscal de Saída - Documento Referenciado": one fiscal document an outgoing invoice refers
// to (an NF-e, NFC-e or CF-e key, or a fiscal-printer coupon).

#include "shell/forms/uModeloCadastroSimples.h"

class QComboBox;
class QLineEdit;

namespace vantre {

class TfrmDetalheNotaSaidaDocReferenciado : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    // `id_tabela` 0: a new row of the invoice.
    TfrmDetalheNotaSaidaDocReferenciado(QWidget* sender, int id_nota, int id_tabela);
    QLineEdit* edItem;
    QComboBox* cbTipoDoc;
    QLineEdit* edChaveNFe;
    QLineEdit* edNumeroECF;
    QLineEdit* edNumeroCupomECF;
    bool btSalvarClick() override;
    void btCancelarClick() override;

protected:
    void NovoRegistro() override;

private:
    int id_nota_;
};

}  // namespace vantre
