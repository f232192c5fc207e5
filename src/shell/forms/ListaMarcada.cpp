/*
 * Shows a copy of a search's rows in a grid with a tick box on each. Carrega, Fecha and MarcaTodos
 * change the rows or the ticks and then call Mostra, which rebuilds the grid from them; a tick set
 * by the operator travels the other way, through the itemChanged handler. Grid row, row of Linhas
 * and position in Marcados are the same number, so the grid must not be sorted or reordered on its
 * own.
 */
#include "shell/forms/ListaMarcada.h"

#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>

#include "base/Format.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

TListaMarcada::TListaMarcada(QTableWidget& grade, std::vector<TColunaMarcada> colunas)
    : grade_(grade), colunas_(std::move(colunas)) {
    grade_.setColumnCount(int(colunas_.size()) + 1);
    QStringList captions{QString()};
    for (const TColunaMarcada& c : colunas_) captions << Q(c.Caption);
    grade_.setHorizontalHeaderLabels(captions);
    grade_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_.setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_.setSelectionMode(QAbstractItemView::SingleSelection);
    grade_.verticalHeader()->setVisible(false);
    grade_.setColumnWidth(0, 28);
    // The handler captures this object but lives as long as the grid, so the object must stay in
    // place while the grid can still report changes. The size check ignores a row that has no
    // tick.
    QObject::connect(&grade_, &QTableWidget::itemChanged, &grade_, [this](QTableWidgetItem* item) {
        if (item->column() == 0 && item->row() < int(Marcados.size()))
            Marcados[size_t(item->row())] = item->checkState() == Qt::Checked;
    });
}

// The fields are rebuilt from `origem` before the copy, and the ticks are sized after it, because
// Mostra reads one tick for each row.
void TListaMarcada::Carrega(TDataSet& origem, bool marcados) {
    Linhas.Clear();
    for (int i = 0; i < origem.FieldCount(); ++i)
        Linhas.AddField(origem.FieldDef(i).Name, origem.FieldDef(i).Type, origem.FieldDef(i).Size);
    CopiaDataSet(origem, Linhas);
    Marcados.assign(size_t(Linhas.RecordCount()), marcados);
    Mostra();
}

void TListaMarcada::Fecha() {
    // Clearing also drops the fields, which is what makes Carregada answer false.
    Linhas.Clear();
    Marcados.clear();
    Mostra();
}

void TListaMarcada::MarcaTodos(bool marcado) {
    Marcados.assign(Marcados.size(), marcado);
    Mostra();
}

void TListaMarcada::Mostra() {
    // Without the blocker, filling the cells would run the itemChanged handler as if the operator
    // had ticked them.
    const QSignalBlocker bloqueio(&grade_);
    const int linhas = Carregada() ? Linhas.RecordCount() : 0;
    grade_.setRowCount(linhas);
    for (int l = 0; l < linhas; ++l) {
        // Moves the current record of Linhas, so code that depends on that position must set it
        // again after Mostra.
        Linhas.SetRecNo(l);
        auto* marca = new QTableWidgetItem;
        marca->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        marca->setCheckState(Marcados[size_t(l)] ? Qt::Checked : Qt::Unchecked);
        grade_.setItem(l, 0, marca);
        for (size_t c = 0; c < colunas_.size(); ++c) {
            const TColunaMarcada& col = colunas_[c];
            const Variant valor = Linhas.FieldValue(col.Campo);
            const bool data = valor.GetKind() == Variant::Kind::DateTime;
            // An empty value skips the mask, so it does not appear as a formatted zero or date,
            // but the suffix is still added. The kind of the value, not of the column, chooses
            // between the date and number formats.
            const std::string texto = col.Mascara.empty() || valor.IsEmpty() ? valor.AsString()
                                      : data ? FormatDateTime(col.Mascara, valor.AsDateTime())
                                             : FormatFloat(col.Mascara, valor.AsFloat());
            auto* item = new QTableWidgetItem(Q(texto + col.Sufixo));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!col.Mascara.empty() && !data) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (col.Destaque) item->setBackground(QColor(255, 255, 160));
            // Column 0 holds the ticks, so colunas_[0] goes to grid column 1.
            grade_.setItem(l, int(c) + 1, item);
        }
    }
}

}  // namespace vantre
