#pragma once
// "Nota Fiscal de Saída - Duplicata" / "Nota Fiscal de Entrada - Duplicata": one instalment of an
// invoice, typed by hand. One screen for both kinds of invoice.

#include "invoices/uCadastroFilhaNota.h"

class QLineEdit;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmDetalheNotaDuplicata : public TfrmCadastroFilhaNota {
    Q_OBJECT
public:
    // `id_tabela` 0: a new instalment of the invoice, due today, of what the instalments lack.
    TfrmDetalheNotaDuplicata(QWidget* sender, const TipoNota& tipo, int id_nota, int id_tabela);
    QLineEdit* edNumeroDuplicata;
    QLineEdit* edItem;
    TDateEdit* edDataVencimento;
    TMoneyEdit* edValor;

protected:
    void NovoRegistro() override;
};

using TfrmDetalheNotaSaidaDuplicata = TelaNota<TfrmDetalheNotaDuplicata, kNotaSaida>;
using TfrmDetalheNotaEntradaDuplicata = TelaNota<TfrmDetalheNotaDuplicata, kNotaEntrada>;

}  // namespace vantre
