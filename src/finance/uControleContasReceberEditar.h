#pragma once
// "Editar Conta a Receber": one receivable's register row. A receivable of a sale, or one already
// partly received, keeps everything but its due date; a received one keeps that too. Its partial
// payments ("Baixas") are listed under it. The save checks the row is still as read (another
// workstation's receipt refuses it) and moves the customer's debit of a receivable typed by hand
// whose customer or value changed, in the save's transaction.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uModeloCadastroSimples.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace vantre {

class TDataGrid;
class TDateEdit;
class TMoneyEdit;

class TfrmControleContasReceberEditar : public TfrmModeloCadastroSimples {
    Q_OBJECT
public:
    TfrmControleContasReceberEditar(QWidget* owner, int id_creceber);

    TDateEdit* edData;            // "Data de Lançamento"
    QLineEdit* edCodCliente;      // "Cliente"
    QLabel* lbNomeCli;
    QLineEdit* edCodConta;        // "Conta"
    QLabel* lbNomeConta;
    QLineEdit* edNota;
    QPlainTextEdit* meHistorico;
    TDateEdit* edDataVencimento;
    QLineEdit* edDocumento;
    QComboBox* cbEspecie;
    TMoneyEdit* edValor;
    TMoneyEdit* edDesconto;
    TMoneyEdit* edSaldo;
    QComboBox* cbMesCompetencia;
    QLineEdit* edAnoCompetencia;
    TDataGrid* grBaixas;          // "Valor", "Data", "Conta", "Usuário"
    QLabel* lbTotalBaixas;        // "Total"
    TMemDataSet qrBaixas;

    // The register's save (a refusal told after the rollback, the row read again) or cancel; both
    // close the editor when done.
    bool btSalvarClick() override;
    void btCancelarClick() override;
    void ValidaBotoes() override;

protected:
    void AposLeitura() override;
    void GravaRegistro(bool inserindo) override;

private:
    std::string recusa_;
};

}  // namespace vantre
