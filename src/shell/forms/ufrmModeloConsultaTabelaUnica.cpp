/*
 * Runs one base query in a list and searches it again by a chosen column. The constructor opens
 * the query through MontaConsulta, then fills the column choice; a search replaces one line of the
 * query's SQL, reopens it and rebuilds the columns. Both roads end in qrConsultaAfterOpen and
 * AtualizaCaptionsColunas. Enter in the box searches, and Enter on a row opens it.
 */
#include "shell/forms/ufrmModeloConsultaTabelaUnica.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "shell/db/Funcao_DB.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmModeloConsultaTabelaUnica::TfrmModeloConsultaTabelaUnica(
    QWidget* sender, const std::string& sql_consulta, const std::vector<int>& campos_visiveis_grid,
    const std::vector<int>& campos_filtro_, const std::vector<std::string>& descricao_campos, int indice_padrao_filtro,
    const std::string& filtro_where, int largura_janela, int altura_janela)
    : TfrmModeloConsulta(sender),
      sql(sql_consulta),
      filtro(filtro_where),
      campos_visiveis(campos_visiveis_grid),
      campos_filtro(campos_filtro_),
      caption_campos(descricao_campos) {
    MontaConsulta();
    cbCampoFiltro->clear();
    // Items follow the order of campos_visiveis, while btPesquisarClick reads campos_filtro by
    // item index. The two lists must therefore agree in order, and the filter fields must be
    // visible: visible {0, 2, 5} with filter {2, 5} puts field 2 at item 0 and field 5 at item 1.
    for (size_t i = 0; i < campos_visiveis.size(); ++i) {
        if (std::find(campos_filtro.begin(), campos_filtro.end(), campos_visiveis[i]) == campos_filtro.end()) continue;
        cbCampoFiltro->addItem(QString::fromStdString(i < caption_campos.size() ? caption_campos[i] : ""));
    }
    cbCampoFiltro->setCurrentIndex(indice_padrao_filtro);
    // Sizes at or under these bounds are ignored, and the base form's 700 by 450 stays.
    if (largura_janela > 500) resize(largura_janela, height());
    if (altura_janela > 280) resize(width(), altura_janela);
    // Cleared after the first MontaConsulta, so that a later call does not hand the data set to
    // the grid again.
    f_exec1 = false;
    edBusca->installEventFilter(this);
    cxGrid1->installEventFilter(this);
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
}

void TfrmModeloConsultaTabelaUnica::MontaConsulta() {
    qrConsulta.Close();
    qrConsulta.SQL.Clear();
    qrConsulta.SQL.Add(sql);
    qrConsulta.SQL.Add("where " + (filtro.empty() ? std::string("true") : filtro));
    qrConsulta.SQL.Add(" limit 10000 ");
    i_where = 2;
    qrConsulta.Open();
    if (f_exec1) cxGrid1->SetDataSet(qrConsulta);
    qrConsultaAfterOpen();
    AtualizaCaptionsColunas();
}

void TfrmModeloConsultaTabelaUnica::qrConsultaAfterOpen() {
    std::vector<TGridColumn> colunas = ColunasVisiveis(qrConsulta, campos_visiveis, caption_campos, nomesdb_campos);
    // The model is reloaded from the reopened query before the new columns are set on it.
    cxGrid1->Model().Reload();
    cxGrid1->SetColumns(std::move(colunas));
}

void TfrmModeloConsultaTabelaUnica::AtualizaCaptionsColunas() {
    const int n = cxGrid1->Model().columnCount();
    if (n == 0) return;
    cxGrid1->SizeColumnToContent(0);
    cxGrid1->SizeColumnToContent(n - 1);
}

bool TfrmModeloConsultaTabelaUnica::btPesquisarClick() {
    const int item = cbCampoFiltro->currentIndex();
    if (item < 0 || item >= int(campos_filtro.size())) return false;
    const int f = campos_filtro[size_t(item)];
    if (f < 0 || f >= qrConsulta.FieldCount()) return false;
    // A copy, since the query is closed below. The condition is also built before the close, so a
    // refused term leaves the present rows on the screen.
    const TFieldDef def = qrConsulta.FieldDef(f);
    std::string condicao;
    Variant valor;
    if (!CondicaoBusca(def, def.Name, edBusca->text().toStdString(), true, condicao, valor)) {
        edBusca->setFocus();
        return false;
    }
    qrConsulta.Close();
    std::vector<std::string> linhas = qrConsulta.SQL.Lines();
    // The second search overwrites the first one's condition, so conditions do not pile up.
    if (int(linhas.size()) > i_where) linhas[size_t(i_where)] = condicao;
    else linhas.push_back(condicao);
    qrConsulta.SQL.Clear();
    for (const auto& l : linhas) qrConsulta.SQL.Add(l);
    qrConsulta.ParamByName("termo") = valor;
    qrConsulta.Open();
    qrConsultaAfterOpen();
    AtualizaCaptionsColunas();
    // With rows found, the focus moves to the first one and a second Enter opens it; with none, it
    // returns to the box for another term.
    if (cxGrid1->HasRows()) {
        cxGrid1->setFocus();
        cxGrid1->SetCurrentRow(0);
    } else {
        edBusca->setFocus();
    }
    return true;
}

void TfrmModeloConsultaTabelaUnica::showEvent(QShowEvent* event) {
    TfrmModeloConsulta::showEvent(event);
    edBusca->setFocus();
}

// Returning true ends the key's journey here. Enter on a grid without rows is not taken and goes
// on to the base form.
bool TfrmModeloConsultaTabelaUnica::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == cxGrid1 && cxGrid1->HasRows()) {
                RunGuarded([this] { btAbrirRegistroClick(); });
                return true;
            }
            if (watched == edBusca) {
                RunGuarded([this] { btPesquisarClick(); });
                return true;
            }
        }
    }
    return TfrmModeloConsulta::eventFilter(watched, event);
}

}  // namespace vantre
