#pragma once
// "Relatórios de estoque": the thirteen stock listings, each previewed in the report engine (from
// where it prints or is saved) or written to a spreadsheet, by the filters the chosen report takes.

#include <functional>
#include <memory>
#include <string>

#include "catalog/RelatoriosEstoque.h"
#include "report/PreparedReport.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vantre {

class TDateEdit;
class TRadioGroup;

class TfrmRelatorioEstoque : public TfrmModelo {
    Q_OBJECT
public:
    // `relatorio` from 0 in the order of the list (0 "Estoque atual", 6 "Estoque minimo").
    TfrmRelatorioEstoque(QWidget* owner, int relatorio);

    int cod_fornecedor_filtro = 0;

    QComboBox* cbRelatorio;
    TDateEdit *dtpDataInicial, *dtpDataFinal;
    QGroupBox *gbCategoria, *gbMovimento, *gbGeracao, *gbSetor;
    QRadioButton *ckTodasCategoria, *ckCategoria, *ckTodosSetor, *ckSetor;
    QComboBox *cbCategoria, *cbSetor;
    TRadioGroup* rgTipoMovimento;
    QLineEdit* edCodFornecedor;
    QPushButton* btBuscaFornecedor;
    QLabel* lbFornecedor;
    TRadioGroup *rgTipoGeracaoRelatorio, *rgSituacoes;
    QPushButton *btImprimir, *btSair;

    TQuery qrRelatorio;
    // The file of "Arquivo Excel"; empty when cancelled (a save dialog unless replaced).
    std::function<std::string()> PedeArquivoXLSX;
    // What "Impressão" does with the prepared report (the engine's preview unless replaced).
    std::function<void(TPreparedReport&)> MostraRelatorio;

    void cbRelatorioChange();
    void edCodFornecedorExit();
    void btBuscaFornecedorClick();
    // The choices as the listings read them.
    FiltroRelatorioEstoque Filtro() const;
    // Opens the chosen report's query; false (after the message of the report) when it has no rows
    // or cannot be run.
    bool AbreRelatorio();
    // The chosen report's template filled with the rows of qrRelatorio.
    TPreparedReport PreparaRelatorio();
    // True when the report was shown or written.
    bool btImprimirClick();
};

}  // namespace vantre
