#pragma once
// "Venda - Fechamento": the modal screen that closes a counter or checkout sale. It shows what is
// to be paid, takes up to three payments with their forms, a discount or a surcharge, the customer
// and the consumer's CPF, and runs the closing procedure (TEncerraVenda) on "Confirma". Created
// hidden, it reprints a closed sale's receipt.

#include <QDialog>
#include <memory>
#include <string>

#include "base/DataSet.h"
#include "sales/EncerraVenda.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmPDVFechamento : public QDialog, public TelaEncerramento {
    Q_OBJECT
public:
    // Refuses (its message, then EAbort) without an open shift of the user or without an active line.
    TfrmPDVFechamento(QWidget* owner, int id_venda, bool modo_devolucao_pdv, double valor_devolucao);
    ~TfrmPDVFechamento() override;

    int Tag = 0;  // 1 after a successful closing

    // Rebuilds the payment list of the closed sale from its closing and prints one copy.
    void ReimpressaoCupom();

    // TelaEncerramento
    DadosFechamento& Dados() override { return dados_; }
    void CalculaValorPago() override;

private:
    DadosFechamento dados_;
};

}  // namespace vantre
