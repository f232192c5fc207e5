#pragma once
// The grid of the screens: a read-only table view over a TDataGridModel with whole-row selection,
// zebra rows, the current row following the data set's current record, and incremental search on
// one column as the operator types.
//
// Its columns take the room it has: each column is at least as wide as its caption and the texts
// of the rows fetched so far need (and at least its given width), and the room left goes to the
// text columns. Fitted to the width (SetColumnsFitWidth), the columns never pass the grid's width:
// when they would, the text columns give up room first, down to their captions. A column sized to
// its content (SizeColumnToContent) takes what its texts need and no more, until the columns are
// set again.

#include <QTableView>
#include <functional>
#include <string>
#include <vector>

#include "ui/DataGridModel.h"

namespace vantre {

class TDataGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDataGrid(QWidget* parent = nullptr);

    TDataGridModel& Model() { return *model_; }
    const TDataGridModel& Model() const { return *model_; }

    void SetDataSet(TDataSet& ds);
    void SetSource(std::unique_ptr<RowSource> source);
    // The columns, sized as above.
    void SetColumns(std::vector<TGridColumn> columns);
    void SetColumnsFitWidth(bool fit);
    // Sizes the columns again (the grid does it when its rows, font or width change).
    void FitColumns();
    void SizeColumnToContent(int column);

    int CurrentRow() const;  // -1 when there is none
    void SetCurrentRow(int row);
    Variant CurrentValue(const std::string& field) const;
    bool HasRows() const { return model_->rowCount() > 0; }

    // A button in the column `field` of every row (`rows` given: only the rows it accepts), which
    // never takes the focus and calls `onClick` with its row; set again after each reload.
    void SetRowButtons(const std::string& field, const QString& text, const QString& objectName,
                       const std::function<void(int row)>& onClick,
                       const std::function<bool(int row)>& rows = {});

    // Typing in the grid searches this column (-1: off, the default).
    void SetIncSearchColumn(int column);
    const std::string& IncSearchText() const { return incText_; }

Q_SIGNALS:
    void CurrentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ClearSearch();
    // Widens needs_ to the texts of rows [first, last] (the first kMeasuredRows rows at most).
    void MeasureRows(int first, int last);
    void MeasureAll();

    TDataGridModel* model_;
    int incColumn_ = -1;
    std::string incText_;
    bool fit_ = false;
    bool fitting_ = false;
    std::vector<int> needs_;          // per column: the widest text of the rows measured
    std::vector<bool> toContent_;     // per column: sized to its content
};

}  // namespace vantre
