#pragma once
// "Contas a Pagar": the company's payables filtered by dates, text, status, supplier and account,
// each with a selection box; new bills, editing, cancelling, paying and reversing the selected
// rows, and the report of the list. Opening asks for a user holding b_acesso_cpagar_creceber, in
// whose name every row is written.

#include <string>
#include <vector>

#include "shell/forms/ListaMarcada.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vantre {

class TDateEdit;

class TfrmControleContasPagar : public TfrmModelo {
    Q_OBJECT
public:
    // EAbort (silently) when no user holding the right identifies himself.
    explicit TfrmControleContasPagar(QWidget* owner);
    ~TfrmControleContasPagar() override;

    int cod_fornecedor = 0;
    int cod_conta = 0;
    int id_usuario_contas_pagar = 0;

    QRadioButton *rbTodasDatas, *rbIntervaloDatas;
    QComboBox *cbTipoData, *cbCampo, *cbStatus;
    TDateEdit *dtInicial, *dtFinal;
    QLineEdit *edFiltro, *edCodFornecedor, *edCodConta;
    QLabel *lbFornecedor, *lbConta;
    QPushButton *acBuscaFornecedor, *acBuscaConta, *btPesquisar;
    QTableWidget* grContas;
    QLabel *lbDataPagamento, *lbValorPago, *lbResponsavelPagamento, *lbDataCancelamento, *lbResponsavelCancelamento;
    QPushButton *btIncluir, *btEditar, *btExcluir, *btPagamento, *btEstorno, *btRelatorio, *btSair;
    // The list's rows and their selection boxes.
    TListaMarcada lista;

    // The ids of the ticked rows, in list order.
    std::vector<int> RegistrosSelecionados() const;
    bool ContemStatus(const std::vector<int>& registros, int id_status) const;
    bool ContemNaoPago(const std::vector<int>& r) const { return ContemStatus(r, 4); }
    bool ContemPago(const std::vector<int>& r) const { return ContemStatus(r, 7); }
    bool ContemCancelado(const std::vector<int>& r) const { return ContemStatus(r, 2); }
    // Ticks (or clears) the row of a payable.
    void Marca(int id_cpagar, bool marcado = true);

    void btPesquisarClick();
    void rbIntervaloDatasClick();
    void edCodFornecedorExit();
    void edCodContaExit();
    void acBuscaFornecedorExecute();
    void acBuscaContaExecute();
    void btIncluirClick();
    // Each true when it wrote something (or opened its screen).
    bool btEditarClick();
    bool btExcluirClick();
    bool btPagamentoClick();
    bool btEstornoClick();
    bool btRelatorioClick();

    // The report's filter line: "Situação: %s | Período de %s: %s a %s" or "... : TODOS".
    std::string InfoFiltro() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MostraLinhaAtual();
    bool Aviso(const std::string& texto);
    bool mostrado_ = false;
};

}  // namespace vantre
