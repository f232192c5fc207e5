#pragma once
// "Contas a Receber": the back-office list of every receivable of the company, from sales and typed
// by hand, filtered by dates, status, customer, account, kind and text, each with its interest and
// current value (on its whole value, ABNT rounding), with the screen's totals. From ticked rows it
// receives them (the payment screen), reverses a receivable's receipts, cancels, reopens and deletes
// receivables typed by hand, edits one (the editor), enters new ones, prints the list and exports
// it to a spreadsheet. Every action that writes is one transaction (MovimentosReceber.h) and
// reopens the list.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantre {

class TDataGrid;
class TDateEdit;

class TfrmControleContasReceber : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmControleContasReceber(QWidget* owner);

    std::string FSql;
    int cod_cliente = 0;
    int cod_conta = 0;
    double valor_total_selecionado = 0;
    bool flag_calculando = false;
    int tipo_calculo_juros = 0;

    // The listed rows (the list query's columns, flag_marcado, valor_juros_calc,
    // valor_restante_calc and status_desc).
    TMemDataSet qrCReceber;
    double soma_valor = 0, soma_desconto = 0, soma_acrescimo = 0, soma_pago = 0, soma_saldo = 0, soma_juros = 0,
           soma_atual = 0;

    QRadioButton* rbTodasDatas;
    QRadioButton* rbIntervaloDatas;
    QComboBox* cbFiltroData;
    TDateEdit* dtInicio;
    TDateEdit* dtFim;
    QComboBox* cbFiltroCampo;
    QLineEdit* edFiltroCampo;
    QComboBox* cbFiltroSituacao;
    QLineEdit* edCodCliente;
    QLabel* lbCliente;
    QLineEdit* edCodConta;
    QLabel* lbConta;
    QComboBox* cbEspecie;
    TDataGrid* cxGrid;
    QLabel* lbSemDados;   // "Sem dados para exibir"
    QLabel* lbRodape;     // the row count and the sums of "Valor" and "Saldo"
    QLabel* lbDetalhe;    // the current row's last receipt, receiving user, cancellation, account
    QLabel* lbTotais;     // "Valores totais"
    QLabel* lbTotalSelecionado;
    QPushButton *btPesquisar, *SpeedButton1, *SpeedButton2, *btSair, *btIncluir, *btEditar, *btExcluirNF, *btExcluir,
        *btPagamento, *btEstorno, *btAbrirRegistro, *btRelatorio;

    void btPesquisarClick();
    void SpeedButton1Click();   // "Hoje"
    void SpeedButton2Click();   // "Exportar Planilha"
    void btIncluirClick();
    void btEditarClick();       // "Alterar"
    void btExcluirNFClick();    // "Excluir"
    void btExcluirClick();      // "Cancelar"
    void btPagamentoClick();    // "Receber"
    void btEstornoClick();
    void btAbrirRegistroClick();  // "Reabrir"
    void btRelatorioClick();
    void edCodClienteExit();
    void edCodContaExit();
    void acBuscaClienteExecute();
    void acBuscaContaExecute();
    // Ticks or unticks a row (from 0) and recomputes the selected total.
    void MarcaLinha(int linha, bool marcado);

    std::vector<int> RegistrosSelecionados();
    bool ContemStatus(const std::vector<int>& ids, int status);
    bool ContemPago(const std::vector<int>& ids) { return ContemStatus(ids, 7); }
    bool ContemParcial(const std::vector<int>& ids) { return ContemStatus(ids, 13); }
    bool ContemCancelado(const std::vector<int>& ids) { return ContemStatus(ids, 2); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AbreLista(const std::string& condicao, const VariantArray& parametros);
    void CalculaLinhas();
    void AtualizaControles();
    void MostraDetalhe();
    void MostraTotalSelecionado();
    bool Algum(const std::vector<int>& ids, const char* campo);
    std::string condicao_;
    VariantArray parametros_;
};

}  // namespace vantre
