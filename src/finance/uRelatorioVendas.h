#pragma once
// "Relatórios": the 31 sales, fiscal-document, cash, commission, product, payables and receivables
// reports, chosen in one list and limited by the period and, for some, by the sale kind, the
// category, the supplier, the NF-e's customer and CFOP or the status. Each shows in the report
// engine's preview, from where it prints or is saved; the receipt-printer variants print on the
// cash register's printer (CAMIMPCAIXA). The fiscal-document lists and the financial summary are
// also made without the screen (the monthly fiscal export writes them as PDF files).

#include <QDate>
#include <QString>

#include <string>

#include "base/DateTime.h"
#include "finance/RelatoriosVendas.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDateEdit;
class TRadioGroup;

// The fiscal-document reports (6 to 11, 23 and 24 on the sales; any other index, 15 and 16, on the
// outgoing NF-e of `cod_cliente` when above 0) of the period and fiscal type; `cfop_rep` "0" means
// every CFOP. With `exporta_pdf` the report is written to `caminho_pdf` (its folder made when
// missing, an existing file replaced, no question), otherwise previewed over `owner`. True when the
// list has rows; otherwise nothing is written or shown.
bool GeraRelatorioCFe(int indice_rel, TDateTime data_inicial, TDateTime data_final, const std::string& tipo_fiscal,
                      bool exporta_pdf, const std::string& caminho_pdf, const std::string& cfop_rep,
                      int cod_cliente = 0, QWidget* owner = nullptr);
// The financial summary (report 19) of the period, previewed or written to `caminho_pdf`; false
// when the period has no rows.
bool GeraRelatorioResumoFinanceiro(TDateTime data_inicial, TDateTime data_final, bool exporta_pdf = false,
                                   const std::string& caminho_pdf = {}, QWidget* owner = nullptr);

class TfrmRelatorioVendas : public TfrmModelo {
    Q_OBJECT
public:
    // `i_relatorio`: the report chosen at start, in the order of the list.
    TfrmRelatorioVendas(QWidget* owner, int i_relatorio);

    int cod_cliente = 0;  // the NF-e reports' customer (0 none)
    int cfop = 0;         // the NF-e reports' CFOP (0 none)
    int cod_fornecedor = 0;

    QComboBox* cbRelatorio;
    TDateEdit *dtpDataInicial, *dtpDataFinal;
    TRadioGroup *rgFiltro, *rgImpressora;
    QLabel* lbCategoria;
    QComboBox* cbFiltroCategoria;
    QLabel* lbSituacao;
    QComboBox* cbFiltroSituacao;
    QGroupBox* gbFiltroNFe;
    QLineEdit *edCodCliente, *edCFOP;
    QLabel *lbCliente, *lbCFOP;
    QPushButton *btBuscaCliente, *btBuscaCFOP;
    QGroupBox* gbFornecedor;
    QLineEdit* edCodigofornecedor;
    QLabel* lblFornecedor;
    QPushButton* btBuscafornecedor;
    QGroupBox* gbCliente;
    QLineEdit* edCodigoCliente;
    QLabel* lblCliente;
    QPushButton* btBuscaClienteVenda;
    QPushButton *btImprimir, *btCancelar;

    // Enables each filter for the reports that apply it.
    void cbRelatorioChange();
    // The chosen report: previewed, or the box of its empty result. True when it was shown.
    bool btImprimirClick();
    void btCancelarClick();
    // The screen's choices as the reports read them.
    FiltroRelatorioVendas Filtro() const;

    void edCodClienteExit();
    void acBuscaClienteExecute();
    void edCFOPExit();
    void acBuscaCFOPExecute();
    void edCodigofornecedorExit();
    void acBuscafornecedorExecute();
    void edCodigoClienteExit();
    void acClienteExecute();

    // The two reports the monthly export asks for, by name through the screen registry (the dates
    // are days; `caminho_pdf` empty with `exporta_pdf` false previews).
    Q_INVOKABLE bool GeraRelatorioCFe(int indice_rel, const QDate& data_inicial, const QDate& data_final,
                                      const QString& tipo_fiscal, bool exporta_pdf, const QString& caminho_pdf,
                                      const QString& cfop_rep);
    Q_INVOKABLE bool GeraRelatorioResumoFinanceiro(bool exporta_pdf = false, const QString& caminho_pdf = {});
    // The period of the screen, for those calls.
    Q_INVOKABLE void DefinePeriodo(const QDate& inicio, const QDate& fim);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool mostrado_ = false;
};

}  // namespace vantre
