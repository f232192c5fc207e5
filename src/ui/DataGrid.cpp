/*
 * Shows the rows of a TDataGridModel in a read-only table, sizes its columns, keeps the row source
 * on the current row and searches as keys are typed. Model signals feed MeasureRows, whose results
 * collect in needs_; FitColumns then turns needs_, the captions and the viewport width into column
 * widths, so measuring has to come before fitting. A change of row goes to the source first and
 * then out as CurrentRowChanged. The typed text lives in incText_ and the matching in the model,
 * and ClearSearch drops both together.
 */
#include "ui/DataGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

namespace vantre {

namespace {

// Rows measured for the columns' widths: the first pages a person reads.
constexpr int kMeasuredRows = 1000;

// Spreads `amount` pixels over the columns `take` chooses, in proportion to their widths (the
// remainder to the last of them).
template <class Take>
void Spread(std::vector<int>& width, int amount, Take take) {
    // For widths 100, 50 and 50 and an amount of 41 the shares round down to 20, 10 and 10, and
    // the last column takes the 1 left over. A negative amount shrinks in the same way.
    long long weight = 0;
    int last = -1;
    for (size_t c = 0; c < width.size(); ++c)
        if (take(int(c))) weight += width[c], last = int(c);
    if (last < 0 || weight <= 0) return;
    int given = 0;
    for (size_t c = 0; c < width.size(); ++c) {
        if (!take(int(c))) continue;
        const int share = int(amount * (long long)width[c] / weight);
        width[c] += share;
        given += share;
    }
    width[size_t(last)] += amount - given;
}

}  // namespace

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
        toContent_.resize(size_t(model_->columnCount()), false);
        MeasureAll();
        if (model_->rowCount() > 0) SetCurrentRow(0);
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        MeasureRows(first, last);
        FitColumns();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        MeasureRows(from.row(), to.row());
        FitColumns();
    });
}

void TDataGrid::SetDataSet(TDataSet& ds) { model_->SetDataSet(ds); }

void TDataGrid::SetSource(std::unique_ptr<RowSource> source) { model_->SetSource(std::move(source)); }

void TDataGrid::SetColumns(std::vector<TGridColumn> columns) {
    // Forgets which old columns were sized to content, so the marks don't pass to new columns at
    // the same positions.
    toContent_.clear();
    model_->SetColumns(std::move(columns));
}

void TDataGrid::SetColumnsFitWidth(bool fit) {
    fit_ = fit;
    FitColumns();
}

void TDataGrid::SizeColumnToContent(int column) {
    // toContent_ gets its size from a model reset or a fit, so a call made before the columns are
    // set has no effect.
    if (column < 0 || column >= int(toContent_.size())) return;
    toContent_[size_t(column)] = true;
    FitColumns();
}

void TDataGrid::MeasureAll() {
    // Starting from zero lets a need shrink, since MeasureRows only raises it.
    needs_.assign(size_t(model_->columnCount()), 0);
    MeasureRows(0, model_->rowCount() - 1);
    FitColumns();
}

void TDataGrid::MeasureRows(int first, int last) {
    const int columns = model_->columnCount();
    if (int(needs_.size()) != columns) needs_.assign(size_t(columns), 0);
    last = std::min(last, kMeasuredRows - 1);
    const int grid = showGrid() ? 1 : 0;  // the grid line is drawn inside the cell
    for (int row = std::max(0, first); row <= last; ++row)
        for (int c = 0; c < columns; ++c)
            if (!isColumnHidden(c))
                needs_[size_t(c)] = std::max(needs_[size_t(c)], sizeHintForIndex(model_->index(row, c)).width() + grid);
}

void TDataGrid::FitColumns() {
    QHeaderView* header = horizontalHeader();
    const int columns = model_->columnCount();
    if (fitting_ || columns == 0 || int(needs_.size()) != columns) return;
    toContent_.resize(size_t(columns), false);
    const auto& cols = model_->Columns();
    std::vector<int> width(size_t(columns), 0), least(size_t(columns), 0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c)) continue;
        const size_t i = size_t(c);
        least[i] = std::max(header->isHidden() ? 0 : header->sectionSizeHint(c), header->minimumSectionSize());
        width[i] = std::max(least[i], needs_[i]);
        if (!toContent_[i]) width[i] = std::max(width[i], cols[i].Width);
        total += width[i];
    }
    const int room = viewport()->width();
    // Columns sized to content keep their width when there is room to spare; if no text column can
    // grow, the space stays empty.
    auto grows = [&](int c) { return !isColumnHidden(c) && !toContent_[size_t(c)] && model_->IsTextColumn(c); };
    if (total < room) {
        Spread(width, room - total, grows);
    } else if (fit_ && total > room) {
        // The text columns give up room first, down to their captions; then every column does.
        int over = total - room;
        std::vector<int> spare(size_t(columns), 0);
        int spareTotal = 0;
        for (int c = 0; c < columns; ++c)
            if (model_->IsTextColumn(c) && !isColumnHidden(c))
                spareTotal += spare[size_t(c)] = width[size_t(c)] - least[size_t(c)];
        // With room 300, a text column of 200 whose caption needs 80 and a number column of 150,
        // 50 are missing; the text column has 120 to spare and ends at 150.
        const int fromText = std::min(over, spareTotal);
        if (fromText > 0) {
            Spread(spare, -fromText, [&](int c) { return spare[size_t(c)] > 0; });
            for (int c = 0; c < columns; ++c)
                if (model_->IsTextColumn(c) && !isColumnHidden(c))
                    width[size_t(c)] = least[size_t(c)] + std::max(spare[size_t(c)], 0);
        }
        over -= fromText;
        // Here the text columns are already down to their captions, so every visible column may
        // shrink below its least width.
        if (over > 0) {
            Spread(width, -over, [&](int c) { return !isColumnHidden(c); });
            for (int& w : width) w = std::max(w, 0);
        }
    }
    // setColumnWidth can bring a scroll bar in or out, which resizes the viewport and calls
    // FitColumns again; the flag stops that recursion.
    fitting_ = true;
    for (int c = 0; c < columns; ++c)
        if (!isColumnHidden(c) && columnWidth(c) != width[size_t(c)]) setColumnWidth(c, width[size_t(c)]);
    fitting_ = false;
}

void TDataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    FitColumns();
}

void TDataGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // Size hints depend on font and style, so all needs are measured afresh.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) MeasureAll();
}

int TDataGrid::CurrentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Loads further rows until the wanted one exists. A row still out of range leaves the current row
// as it was.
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
    // Moving between columns of one row isn't a change of row, so neither the source nor the
    // listeners hear of it.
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
                // For a followed by é the bytes are 61 C3 A9: n steps back from A9 to C3, and one
                // byte is left.
                wanted.resize(n);
            }
            if (wanted.empty()) {
                ClearSearch();
            } else {
                // incText_ changes only on a match. After "ab", an x without a match is dropped
                // and the model searches "ab" again.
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
        // With no search going on, Escape passes to the table and can still reach the window.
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

// Buttons go only to rows the model holds now, and each keeps its row number from this call, so it
// has to be made again after rows are loaded or reordered. A row that the rows test refuses loses
// the button it had.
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
