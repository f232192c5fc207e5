#pragma once
// The layout of a register list: search box, column to search, grid, New and Open; and the search
// condition that the lists and the search dialog build from the chosen column and the term.

#include <string>
#include <vector>

#include "base/DataSet.h"
#include "base/Variant.h"
#include "shell/db/Query.h"
#include "shell/forms/uFrmModelo.h"
#include "ui/DataGridModel.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vantre {

class TDataGrid;

// The condition line of a search on field `nome` of type `campo` with the typed term, its value
// as the parameter ":termo": a number (decimal comma) for numeric fields, the term with "%"
// after it (and before it when `parcial`) for text, the term itself for any other field. False
// when a numeric field's term is not a number.
bool CondicaoBusca(const TFieldDef& campo, const std::string& nome, const std::string& termo, bool parcial,
                   std::string& condicao, Variant& valor);

// The grid columns of the shown fields (captions when there are exactly as many as shown columns,
// float fields "#,##0.00"); the shown fields' names go to `nomes`.
std::vector<TGridColumn> ColunasVisiveis(const TDataSet& ds, const std::vector<int>& campos_visiveis,
                                         const std::vector<std::string>& captions, std::vector<std::string>& nomes);

class TfrmModeloConsulta : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmModeloConsulta(QWidget* owner = nullptr);

    QLineEdit* edBusca;
    QComboBox* cbCampoFiltro;
    QPushButton* btPesquisar;
    TDataGrid* cxGrid1;
    QPushButton* btNovo;
    QPushButton* btAbrirRegistro;
    TQuery qrConsulta;

    bool IsGridFocused() const;
    virtual void btNovoClick() {}
    virtual void btAbrirRegistroClick() {}
};

}  // namespace vantre
