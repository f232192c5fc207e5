#pragma once
// "Nota Fiscal de Saída - Documento Referenciado" / "Nota Fiscal de Entrada - Documento
// Referenciado": one fiscal document an invoice refers to (an NF-e, NFC-e or CF-e key, or a
// fiscal-printer coupon). One screen for both kinds of invoice.

#include "invoices/uCadastroFilhaNota.h"

class QComboBox;
class QLineEdit;

namespace vantre {

class TfrmDetalheNotaDocReferenciado : public TfrmCadastroFilhaNota {
    Q_OBJECT
public:
    // `id_tabela` 0: a new row of the invoice.
    TfrmDetalheNotaDocReferenciado(QWidget* sender, const TipoNota& tipo, int id_nota, int id_tabela);
    QLineEdit* edItem;
    QComboBox* cbTipoDoc;
    QLineEdit* edChaveNFe;
    QLineEdit* edNumeroECF;
    QLineEdit* edNumeroCupomECF;

protected:
    void NovoRegistro() override;
};

using TfrmDetalheNotaSaidaDocReferenciado = TelaNota<TfrmDetalheNotaDocReferenciado, kNotaSaida>;
using TfrmDetalheNotaEntradaDocReferenciado = TelaNota<TfrmDetalheNotaDocReferenciado, kNotaEntrada>;

}  // namespace vantre
