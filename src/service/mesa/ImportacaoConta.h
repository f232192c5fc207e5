#pragma once
// The common frame of the two pickers the checkout opens to import an open account
// (TfrmImportarcomanda for a tab, TfrmImportamesa for a table): a number box, the account's lines
// and the totals. Enter on a number that has an open or pre-billed account with lines returns
// that account at once (its sale id and number in the screen's properties, modal result 1); the
// pickers write nothing.

#include <string>

#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantre {

class TfrmImportacaoConta : public TfrmModelo {
    Q_OBJECT
public:
    // The lines of the company's accounts (status 8 or 21) of kind `tipo_venda` whose number is
    // the typed one, ordered by sale id and line: a tab's number ven_026; a table's number mes_003
    // of the table its sale stands on.
    static std::string SqlConsulta(const std::string& tipo_venda);

    QLineEdit* edNumero;
    QTableWidget* grdItens;
    QLabel* lbProdutos;
    QLabel* lbServicos;
    QLabel* lbDescontos;
    QLabel* lbTotal;
    QPushButton* btImportar;
    QPushButton* btCancelar;

    TQuery qrConsultacomanda;

    // Enter in the number box: true when an account was found and the picker closed with it.
    // A number too large for the box raises the conversion error (the picker stays open).
    bool edNumeroEnter();
    void btCancelarClick();

    bool AlteracoesPendentes() const override { return false; }

protected:
    // `tipo_venda` "C" or "M"; `numero_campo` the number's column name in the lines.
    TfrmImportacaoConta(QWidget* owner, const std::string& tipo_venda, const char* numero_campo,
                        const char* rotulo_numero, const char* rotulo_coluna, const char* importar,
                        const char* sem_vendas);
    // The first line's account as the result: its sale id and number; modal result 1.
    virtual void DefineRetorno(int id_venda, int numero) = 0;
    void Retorna();
    void showEvent(QShowEvent* event) override;

private:
    void ZeraTotais();
    void MostraLinhas();

    std::string tipo_venda_;
    std::string numero_campo_;
    std::string sem_vendas_;
};

}  // namespace vantre
