#pragma once
// "Contas a Receber - Fiado": at the checkout, the customers who bought on credit and the
// receivables of their credit sales. The cashier ticks receivables and receives them (the payment
// screen), enters a receivable by hand, prints a customer's pending instalments on the cash
// receipt printer, prints the payments report and a customer's sales of the period, and reprints a
// sale's coupon or a paid receivable's receipt. Opened with a supervisor's (or the user's own)
// right to payables and receivables, who is the user of the receipts.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;
class TDateEdit;

class TfrmControleContasReceberFiado : public TfrmModelo {
    Q_OBJECT
public:
    // Refused authorisation: EAbort (the screen is not opened).
    explicit TfrmControleContasReceberFiado(QWidget* owner);

    int id_usuario_contas_pagar = 0;
    double valor_total_selecionado = 0;
    bool impressora_modo_pos = false;

    // cli_001, cli_002, limite_credito, saldo_atual, situacao, situacao_desc.
    TMemDataSet qrClientesFiado;
    // The current customer's receivables of sales, with flag_marcado.
    TMemDataSet qrCReceberFiado;

    QComboBox* cbFiltroSituacaoConta;  // "Todos", "Pendente", "Pago", "Cancelado"
    QComboBox* cbFiltroTipoData;       // "Lançamento", "Vencimento", "Pagamento"
    TDateEdit* dtInicio;
    TDateEdit* dtFim;
    QLineEdit* edNome;                 // "Cliente:"
    TDataGrid* grClientes;
    TDataGrid* grContas;
    QLabel* lbTotalSelecionado;
    QPushButton *btPesquisar, *btTodas, *btNenhuma, *btPagamento, *btRelatorio, *btPendentes, *btIncluir,
        *btReimprimircupom, *RelConta;

    void btPesquisarClick();   // "Filtrar"
    void btTodasClick();       // "Selecionar Pendentes"
    void btNenhumaClick();     // "Desmarcar Todas"
    void btPagamentoClick();
    void btRelatorioClick();   // "Relatório de Pagamentos"
    void btPendentesClick();   // "Pagamentos Pendentes"
    void btIncluirClick();
    void btReimprimircupomClick();
    void RelContaClick();      // "Total Período"
    // The customer of row `linha` (from 0) becomes current: its receivables are read.
    void MudaCliente(int linha);
    void MarcaConta(int linha, bool marcado);
    std::vector<int> RegistrosSelecionados();
    bool ContemStatus(const std::vector<int>& ids, int status);
    bool ContemPago(const std::vector<int>& ids) { return ContemStatus(ids, 7); }
    bool ContemCancelado(const std::vector<int>& ids) { return ContemStatus(ids, 2); }
    // The text of the last pending ticket built (as it printed).
    const std::string& UltimoTicket() const { return ultimo_ticket_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string CondicaoSituacao() const;
    std::string ColunaData(const char* alias) const;
    void AbreContas();
    void AtualizaTotal();
    int ClienteAtual() const;
    int cliente_ = 0;
    std::string ultimo_ticket_;
};

}  // namespace vantre
