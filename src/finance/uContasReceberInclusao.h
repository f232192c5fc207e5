#pragma once
// "Contas a Receber- Inclusão": a customer's debt that did not come from a sale (a promissory note,
// a cheque, an old debt) entered as monthly instalments: generated from the total, the first due
// date and their number, reviewed and edited in the grid, then written in one transaction
// (IncluiContasReceber: the customer's account debited with the total, one open receivable per
// instalment). The screen stays open for the next entry.

#include <string>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace vantre {

class TDateEdit;
class TMoneyEdit;

class TfrmContasReceberInclusao : public TfrmModelo {
    Q_OBJECT
public:
    TfrmContasReceberInclusao(QWidget* owner, int id_usuario);

    int cod_cliente = 0;
    int cod_conta = 0;
    int id_usuario_contas_receber = 0;
    // data_vencimento, documento, especie, valor, descricao, nro_parcela.
    TMemDataSet cdsParcelas;

    TDateEdit* dtDataDocumento;
    QLineEdit* edCodCliente;
    QLabel* lbCliente;
    QPushButton* btBuscaCliente;
    QPushButton* btIncluirCliente;
    QLineEdit* edCodConta;
    QLabel* lbConta;
    QPushButton* btBuscaConta;
    QPushButton* btAddConta;
    QLineEdit* edNota;
    QLineEdit* edHistorico;
    TMoneyEdit* edValor;
    QComboBox* cbEspecie;
    TDateEdit* dtDataVencimento;
    QComboBox* cmbMesCompetencia;
    QLineEdit* edtAnoCompetencia;
    QSpinBox* edQtdParcelas;
    QPushButton* btGerarParcelas;
    QTableWidget* cxGridParcelas;  // "Vencimento", "Documento", "Espécie", "Histórico", "Valor"
    QLabel* lbTotal;               // "Valor Total: "
    QPushButton* btConfirma;
    QPushButton* btCancela;

    void edCodClienteExit();
    void edCodContaExit();
    void acBuscaClienteExecute();
    void acBuscaContaExecute();
    void btIncluirClienteClick();
    void btAddContaClick();
    void btGerarParcelasClick();
    // True when the receivables were written (the screen then empties itself for the next entry).
    bool btConfirmaClick();
    // A row edited in the grid (from 0): field "data_vencimento", "documento", "especie", "descricao"
    // or "valor".
    void AlteraParcela(int linha, const std::string& campo, const Variant& valor);
    double TotalParcelas() const;
    // Closing while generated rows are not written asks first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MostraParcelas();
    void Limpa();
    bool mostrando_ = false;
};

}  // namespace vantre
