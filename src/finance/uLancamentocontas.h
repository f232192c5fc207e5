#pragma once
// "Lançamento de contas": the ledger of one bank account. Choosing the account clears what has
// fallen due (its pending postings and card credits) into its balance and lists the period: the
// postings, the bank movements of payments, receipts and the cash register (already in the
// balance, changed only where they came from) and the card credits of the sale closings, with the
// balance expected at the end of the period. Postings are entered, replaced, deleted and cleared
// here; transfers move money between two accounts. Opening asks for a user holding
// b_acesso_cpagar_creceber, in whose name every posting is written.

#include <string>

#include "base/DateTime.h"
#include "finance/LancamentosConta.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TDateEdit;

class TfrmLancamentocontas : public TfrmModelo {
    Q_OBJECT
public:
    // EAbort (silently) when no user holding the right identifies himself.
    explicit TfrmLancamentocontas(QWidget* owner);
    ~TfrmLancamentocontas() override;

    int id_contacorrente = 0;
    int id_usuario_lancamento_contas = 0;
    TQuery qrLista;

    TDateEdit *dtPeriodoInicial, *dtPeriodoFinal;
    QLineEdit* edBuscaconta;
    QPushButton *acBuscaconta, *btPesquisar;
    QLabel *lbBanco, *lbAgencia, *lbConta, *lbTitular, *lbSaldo, *lbPrevisao;
    TDataGrid* grLista;
    QPushButton *btIncluir, *btEditar, *btExcluir, *btCompensar, *btTransferencia, *btSair;

    void LimpaCampos();
    // False when the code was refused or not found (its box shown).
    bool edBuscacontaExit();
    void acBuscacontaExecute();
    bool btPesquisarClick();
    // Each true when it wrote something (or opened its screen).
    bool btIncluirClick();
    bool btEditarClick();
    bool btExcluirClick();
    bool btCompensarClick();
    bool btTransferenciaClick();
    void calculo_conta();
    void calculo_cartao();
    // The current row of the list: "M" posting, "C" bank movement, "V" card credit ("" none).
    std::string Identificador() const;
    // The forecast label's value: the balance plus what is pending in the period.
    double ValorPrevisto() const { return valor_previsto_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The account chosen again after an action: clearing, labels, list.
    void EscolheConta();
    bool Alerta(const std::string& texto, bool informacao = false);
    double valor_previsto_ = 0;
    bool mostrado_ = false;
};

// An account's bank, branch, number and holder in its four labels.
void MostraContaCorrente(const ContaCorrenteLedger& c, QLabel* banco, QLabel* agencia, QLabel* conta, QLabel* titular);

// The company's active bank accounts in the search dialog ("Código", "Agencia", "Conta",
// "Titular", "Saldo"); true and the chosen code in the edit.
bool BuscaContaCorrenteLedger(QWidget* owner, QLineEdit* edit);

}  // namespace vantre
