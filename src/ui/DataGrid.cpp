#include "ui/DataGrid.h"

#include <QPushButton>

#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

namespace vantre {

TDataGrid::TDataGrid(QWidget* parent) : QTableView(parent), model_(new TDataGridModel(this)) {
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        ClearSearch();
        ApplyWidths();
        if (model_->rowCount() > 0) SetCurrentRow(0);
    });
}

void TDataGrid::SetDataSet(TDataSet& ds) { model_->SetDataSet(ds); }

void TDataGrid::SetSource(std::unique_ptr<RowSource> source) { model_->SetSource(std::move(source)); }

void TDataGrid::SetColumns(std::vector<TGridColumn> columns) { model_->SetColumns(std::move(columns)); }

void TDataGrid::SetColumnsFitWidth(bool fit) {
    horizontalHeader()->setSectionResizeMode(fit ? QHeaderView::Stretch : QHeaderView::Interactive);
    if (!fit) ApplyWidths();
}

void TDataGrid::ApplyWidths() {
    const auto& cols = model_->Columns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].Width > 0) setColumnWidth(int(i), cols[i].Width);
}

int TDataGrid::CurrentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TDataGrid::SetCurrentRow(int row) {
    while (row >= model_->rowCount() && model_->canFetchMore({})) model_->fetchMore({});
    if (row < 0 || row >= model_->rowCount() || model_->columnCount() == 0) return;
    setCurrentIndex(model_->index(row, std::max(0, currentIndex().column())));
}

Variant TDataGrid::CurrentValue(const std::string& field) const { return model_->Value(CurrentRow(), field); }

void TDataGrid::SetIncSearchColumn(int column) {
    incColumn_ = column;
    ClearSearch();
}

void TDataGrid::ClearSearch() {
    incText_.clear();
    model_->ClearIncSearch();
}

void TDataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.row() == previous.row() && previous.isValid()) return;
    if (current.isValid() && model_->Source()) model_->Source()->SetCurrentRow(current.row());
    Q_EMIT CurrentRowChanged(current.isValid() ? current.row() : -1);
}

void TDataGrid::keyPressEvent(QKeyEvent* event) {
    if (incColumn_ >= 0) {
        const QString text = event->text();
        const bool printable = !text.isEmpty() && text.at(0).isPrint() &&
                               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (printable || (event->key() == Qt::Key_Backspace && !incText_.empty())) {
            std::string wanted = incText_;
            if (printable) {
                wanted += text.toStdString();
            } else {
                // Drops the last character (a whole UTF-8 sequence).
                size_t n = wanted.size() - 1;
                while (n > 0 && (static_cast<unsigned char>(wanted[n]) & 0xC0) == 0x80) --n;
                wanted.resize(n);
            }
            if (wanted.empty()) {
                ClearSearch();
            } else {
                const int row = model_->IncSearch(incColumn_, wanted);
                if (row >= 0) {
                    incText_ = wanted;
                    SetCurrentRow(row);
                } else if (!incText_.empty()) {
                    model_->IncSearch(incColumn_, incText_);  // keeps the longest text that matched
                }
            }
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape && !incText_.empty()) {
            ClearSearch();
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp ||
            event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
            ClearSearch();
    }
    QTableView::keyPressEvent(event);
}

void TDataGrid::SetRowButtons(const std::string& field, const QString& text, const QString& objectName,
                              const std::function<void(int row)>& onClick, const std::function<bool(int row)>& rows) {
    const int column = model_->ColumnOf(field);
    if (column < 0) return;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (rows && !rows(row)) {
            setIndexWidget(model_->index(row, column), nullptr);
            continue;
        }
        auto* b = new QPushButton(text);
        b->setObjectName(objectName);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [onClick, row] { onClick(row); });
        setIndexWidget(model_->index(row, column), b);
    }
}

}  // namespace vantre
