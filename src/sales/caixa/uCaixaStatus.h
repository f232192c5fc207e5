#pragma once
// The cash register status: the shifts opened in a date range with the summary of each (sales by
// kind, receipts by payment type, supplies, withdrawals, discounts, service charges, balance,
// counted values and difference), the payment-form totals of a shift, the summary ticket, and the
// reopening of a closed shift. The summary is one set-based query over the shift's movements and
// sales.

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/Variant.h"
#include "shell/db/Query.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vantre {

// The summary query's text for the shifts of a company opened between :data1 and :data2, ordered
// by opening date (parameters data1, data2, id_empresa).
std::string SqlResumoCaixa();
// Opens a summary query (SqlResumoCaixa's text, as is or with an ending of its own) into `q`, in a
// transaction whose planner reads each table as a set, from the summary's covering indexes; false
// when it has no rows.
bool AbreSQLResumoCaixa(TQuery& q, const std::string& sql, const VariantArray& parametros);
// The summary of one shift (parameters id_caixa, id_empresa) into `q`; false when there is none.
bool AbreResumoCaixa(TQuery& q, int id_caixa, int id_empresa);

// One row of the payment-form totals of a shift: its entries that carry a sale, leaving out the
// cancelled sales, by form, movement type and sale kind.
struct TotalFormaPagamento {
    std::string desc_forma, tipo_movimento, tipo_venda;
    double total_forma = 0;
};
std::vector<TotalFormaPagamento> TotaisFormaPagamento(int id_caixa, int id_empresa);

// The kind text of a sale kind for the cash lists: "Mesa", "Balcão", "Comanda", "Delivery", "PDV",
// "Outro".
std::string TextoTipoVenda(const std::string& ven_024);

// The summary ticket of the current row of a summary query, `largura` columns wide (the difference
// negated: counted minus balance).
std::string TextoResumidoCaixa(const TDataSet& resumo, int largura);

// The detailed ticket of the current row of a summary query: 42 columns of tagged text.
std::string TextoDetalhadoCaixa(const TDataSet& resumo);

// The shift report: the summary's labels and values on a report page, exported as PDF to
// <pasta>/Caixa<opening date dd-mm-yyyy>(cod-<shift>).pdf, overwriting. The file's path; empty
// when the shift does not exist.
std::string ExportaRelatorioCaixaPDF(int id_caixa, int id_empresa, const std::string& pasta);

// Reopens a closed shift of the login record's company: the shift becomes open with its closing
// columns cleared, and the bank movements of its closing are taken back out, all in one
// transaction. Asks first; refuses an open shift. True when reopened.
bool ReabreCaixa(int id_caixa);

class TfrmCaixaStatus : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCaixaStatus(QWidget* sender);
    ~TfrmCaixaStatus() override;

    QDateEdit* dtpDataInicial;
    QDateEdit* dtpDataFinal;
    QTableWidget* grdCaixas;
    QLabel* lblResumo;
    QPushButton* btnImprimirResumido;
    QPushButton* btnImprimirDetalhado;
    QPushButton* btnReabrirCaixa;
    std::vector<QPushButton*> btnRelatorios;
    std::unique_ptr<TQuery> qrCaixa;
    std::string sCamImpCaixa;
    // The differences shown, one per listed shift: counted total minus balance.
    std::vector<double> diferencas;

    void FiltraCaixaData();
    // The selected shift (0 when none) and its row of qrCaixa.
    int CaixaSelecionado() const;
    void SelecionaCaixa(int linha);
    // "Imprimir" / "Resumido": the ticket text (empty when no shift is selected; then the message).
    std::string ImprimeRelatorioResumidoCaixa();
    // "Imprimir" / "Detalhado": likewise.
    std::string ImprimeRelatorioDetalhadoCaixa();
    void btnReabrirCaixaClick();
    // A report button: the report `indice` of the selected shift, previewed; false when there was
    // nothing to show (its message then). `nome_cliente` picks the variant of a report that names
    // the customer.
    bool AbreRelatorio(size_t indice, bool nome_cliente = true);

private:
    void MostraResumo();
    std::string sqlMantido_;
};

}  // namespace vantre
