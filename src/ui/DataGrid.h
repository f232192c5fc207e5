#pragma once
// The grid of the screens: a read-only table view over a TDataGridModel with whole-row selection,
// zebra rows, optional columns fitted to the width, the current row following the data set's
// current record, and incremental search on one column as the operator types.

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
    // The columns, with their widths applied.
    void SetColumns(std::vector<TGridColumn> columns);
    void SetColumnsFitWidth(bool fit);
    void SizeColumnToContent(int column) { resizeColumnToContents(column); }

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

private:
    void ApplyWidths();
    void ClearSearch();

    TDataGridModel* model_;
    int incColumn_ = -1;
    std::string incText_;
};

}  // namespace vantre
