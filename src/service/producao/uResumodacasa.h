#pragma once
// "RESUMO DA CASA": for the company's latest cash register shift (open or closed), the number and
// total of the finished sales of each kind and the shift's balance; the totals of the tables,
// deliveries and tabs still open; and the house's total, balance plus open sales. Read when shown.

#include "shell/forms/uFrmModelo.h"

class QLabel;

namespace vantre {

// The shift part. Counts: distinct sales of the kind with sale entries ("E"/"V") in the shift;
// totals: those entries whose closing is in force (sit_001 1), matched by the closing's payment line.
struct TResumoCaixa {
    int id_caixa = 0;  // 0: the company has no shift
    int qtde_vendas_mesa = 0, qtde_vendas_delivery = 0, qtde_vendas_balcao = 0, qtde_vendas_comanda = 0,
        qtde_vendas_pdv = 0;
    double total_mesa = 0, total_delivery = 0, total_balcao = 0, total_comanda = 0, total_pdv = 0;
    double saldo = 0;
};

// The sales still open (sit_001 8) of each kind, and their sum.
struct TResumoAberto {
    double total_mesa = 0, total_delivery = 0, total_comanda = 0, total_geral = 0;
};

TResumoCaixa ResumoCaixa(int id_empresa);
TResumoAberto ResumoAberto(int id_empresa);

class TfrmResumodacasa : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmResumodacasa(QWidget* owner);

    QLabel* lbQtdeMesa;
    QLabel* lbQtdeDelivery;
    QLabel* lbQtdeBalcao;
    QLabel* lbQtdeComanda;
    QLabel* lbQtdePDV;
    QLabel* lbTotalMesa;
    QLabel* lbTotalDelivery;
    QLabel* lbTotalBalcao;
    QLabel* lbTotalComanda;
    QLabel* lbTotalPDV;
    QLabel* lbSaldo;
    QLabel* lbAbertoMesa;
    QLabel* lbAbertoDelivery;
    QLabel* lbAbertoComanda;
    QLabel* lbAbertoTotal;
    QLabel* lbTotal;

    TResumoCaixa caixa;
    TResumoAberto aberto;

    // Reads both parts and shows them.
    void Atualiza();

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace vantre
