/*
 * Gives the register lists and the search dialog their common base: a form with search box, column
 * choice, grid and buttons, and two free functions that turn a field and a term into an SQL
 * condition and field indexes into grid columns. The form runs no query itself. A derived form
 * fills qrConsulta, hands it to the grid and overrides the click methods, which the buttons reach
 * through RunGuarded.
 */
#include "shell/forms/ufrmModeloConsulta.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Format.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

// `nome` goes into the SQL text as it is, so it must be a real column name; the typed term travels
// as a parameter. For a text field, "ana" with `parcial` gives the value "%ana%", without it
// "ana%". When the result is false, `condicao` and `valor` keep what they held.
bool CondicaoBusca(const TFieldDef& campo, const std::string& nome, const std::string& termo, bool parcial,
                   std::string& condicao, Variant& valor) {
    switch (campo.Type) {
        case TFieldType::Integer:
        case TFieldType::Float: {
            double numero = 0;
            if (!TryStrToFloat(termo, numero)) return false;
            condicao = " and " + nome + " = :termo ";
            valor = numero;
            return true;
        }
        case TFieldType::String:
        case TFieldType::Memo:
            condicao = " and upper(" + nome + ") like upper(:termo) ";
            valor = (parcial ? "%" : "") + termo + "%";
            return true;
        default:
            condicao = " and " + nome + " = :termo ";
            valor = termo;
            return true;
    }
}

std::vector<TGridColumn> ColunasVisiveis(const TDataSet& ds, const std::vector<int>& campos_visiveis,
                                         const std::vector<std::string>& captions, std::vector<std::string>& nomes) {
    std::vector<TGridColumn> colunas;
    nomes.clear();
    // Compared with the requested fields, before any is skipped, so that captions[i] still belongs
    // to campos_visiveis[i] when an index outside the data set is dropped below.
    const bool comCaptions = captions.size() == campos_visiveis.size();
    for (size_t i = 0; i < campos_visiveis.size(); ++i) {
        const int f = campos_visiveis[i];
        if (f < 0 || f >= ds.FieldCount()) continue;
        const TFieldDef& def = ds.FieldDef(f);
        TGridColumn c;
        c.FieldName = def.Name;
        c.Caption = comCaptions ? captions[i] : def.Name;
        if (def.Type == TFieldType::Float) c.DisplayFormat = "#,##0.00";
        colunas.push_back(c);
        nomes.push_back(def.Name);
    }
    return colunas;
}

TfrmModeloConsulta::TfrmModeloConsulta(QWidget* owner) : TfrmModelo(owner) {
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* h = new QHBoxLayout;
    edBusca = new QLineEdit(pnPrincipal);
    edBusca->setObjectName("edBusca");
    cbCampoFiltro = new QComboBox(pnPrincipal);
    cbCampoFiltro->setObjectName("cbCampoFiltro");
    cbCampoFiltro->addItem(QString::fromUtf8("Descrição"));
    btPesquisar = new QPushButton("Pesquisar", pnPrincipal);
    btPesquisar->setObjectName("btPesquisar");
    btPesquisar->setAutoDefault(false);
    h->addWidget(new QLabel("Buscar:", pnPrincipal));
    h->addWidget(edBusca, 1);
    h->addWidget(cbCampoFiltro);
    h->addWidget(btPesquisar);
    v->addLayout(h);
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->SetColumnsFitWidth(true);
    v->addWidget(cxGrid1, 1);
    btAbrirRegistro = AdicionaBotao("btAbrirRegistro", "Abrir");
    btAbrirRegistro->setToolTip("Abrir registro");
    btNovo = AdicionaBotao("btNovo", "Novo");
    // The lambda makes the virtual call at the click, long after construction, so the override of
    // the derived form is the one that runs.
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btAbrirRegistro, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAbrirRegistroClick(); }); });
    // Goes through the button's click(), which does nothing while the button is disabled, so a
    // double click obeys the same state.
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { btAbrirRegistro->click(); });
    resize(700, 450);
}

bool TfrmModeloConsulta::IsGridFocused() const {
    QWidget* f = QApplication::focusWidget();
    // The focus may sit on a child of the grid, such as its viewport or a cell editor, and that
    // counts too.
    return f && (f == cxGrid1 || cxGrid1->isAncestorOf(f));
}

}  // namespace vantre
