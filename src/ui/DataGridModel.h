#pragma once
// The table model of the grids: the rows of a RowSource, fetched PageSize rows at a time as the
// view scrolls (never all at once), shown through columns chosen by field with their captions,
// widths, alignment and display masks, painted in the shared row styles (zebra rows, a style per
// row chosen by a callback, the incremental-search match).

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GridStyles.h"
#include "ui/RowSource.h"

namespace vantre {

struct TGridColumn {
    std::string FieldName;
    std::string Caption;          // empty: the field's name
    int Width = 0;                // pixels; 0 leaves the view's width
    Qt::Alignment Alignment = {};  // empty: numbers to the right, the rest to the left
    std::string DisplayFormat;    // a FormatFloat mask ("#,##0.00") or a FormatDateTime pattern
};

class TDataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageSize = 50;
    // The style of a row (None: the zebra style of its position).
    using RowStyleFn = std::function<TGridStyle(int row)>;

    explicit TDataGridModel(QObject* parent = nullptr);
    ~TDataGridModel() override;

    // Shows a new row source (the model owns it) from its first page.
    void SetSource(std::unique_ptr<RowSource> source);
    void SetDataSet(TDataSet& ds);  // a DataSetRowSource over `ds` (not owned)
    RowSource* Source() const { return source_.get(); }
    // The source's result was reopened: starts again from its first page.
    void Reload();

    void SetColumns(std::vector<TGridColumn> columns);
    void SetColumnsForAllFields();  // one column per field, in field order
    const std::vector<TGridColumn>& Columns() const { return columns_; }
    int ColumnOf(const std::string& fieldName) const;  // -1 when not shown
    int FieldOfColumn(int column) const;                // -1 when the field is not in the source
    bool IsTextColumn(int column) const;                // its field holds text

    void SetRowStyle(RowStyleFn fn);
    void SetZebra(bool on);
    TGridStyle CellStyle(int row, int column) const;

    std::string DisplayText(int row, int column) const;
    Variant Value(int row, const std::string& field) const;

    // Incremental search: the first row whose text in `column` starts with `text` (letter case
    // and accents' case ignored), fetching further pages while needed; -1 when none. The match
    // is painted in cxIncSearch until the search is cleared or changed.
    int IncSearch(int column, const std::string& text);
    void ClearIncSearch();
    int IncSearchRow() const { return incRow_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    void Bind();
    void RepaintRow(int row);

    std::unique_ptr<RowSource> source_;
    std::vector<TGridColumn> columns_;
    std::vector<int> fields_;
    int rows_ = 0;
    RowStyleFn rowStyle_;
    bool zebra_ = true;
    int incRow_ = -1;
    int incColumn_ = -1;
};

}  // namespace vantre
