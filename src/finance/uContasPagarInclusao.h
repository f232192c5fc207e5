#pragma once
// "Contas a Pagar - Inclusão": one supplier's bill entered as monthly instalments. "Gerar" splits
// the bill's value (the remainder of the rounding on the last instalment); the operator may change
// any instalment in the grid; "Confirma" writes every instalment as an open payable, all of them
// or none.

#include <string>
#include <vector>

#include "finance/ContasPagar.h"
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

class TfrmContasPagarInclusao : public TfrmModelo {
    Q_OBJECT
public:
    TfrmContasPagarInclusao(QWidget* owner, int id_usuario);
    ~TfrmContasPagarInclusao() override;

    int cod_fornecedor = 0;
    int cod_conta = 0;
    int id_usuario_contas_pagar = 0;
    // The instalments shown (nro_parcela from 1).
    std::vector<ParcelaPagar> cdsParcelas;

    TDateEdit* dtDataDocumento;
    QLineEdit *edCodFornecedor, *edCodConta, *edHistorico, *edNota;
    QLabel *lbFornecedor, *lbConta, *lbTotal;
    QPushButton *acBuscaFornecedor, *acBuscaConta;
    TMoneyEdit* edValor;
    QComboBox *cbEspecie, *cbTipoConta;
    QSpinBox* edQtdParcelas;
    QTableWidget* grParcelas;
    QPushButton *btGerarParcelas, *btConfirma, *btCancela;

    void edCodFornecedorExit();
    void edCodContaExit();
    void acBuscaFornecedorExecute();
    void acBuscaContaExecute();
    // False when a check refused (its box shown).
    bool btGerarParcelasClick();
    // True when every instalment was written (the screen then closes).
    bool btConfirmaClick();
    void btCancelaClick();
    // A cell of the grid typed (column 0 due date, 1 document, 2 kind, 3 history, 4 value).
    void AlteraParcela(int linha, int coluna, const std::string& texto);
    double TotalParcelas() const;

    // While instalments are not written: "As informações geradas ainda não foram lançadas.
    // Gostaria de sair sem salvar?"; anything but Yes keeps the screen open.
    void reject() override;

private:
    void MostraParcelas();
    bool mostrando_ = false;
};

}  // namespace vantre
