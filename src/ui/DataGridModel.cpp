/*
 * Turns the rows of a source into what a table view asks for: texts, check boxes, colours, fonts
 * and alignment. Columns name their fields, and Bind turns those names into the source's field
 * numbers, which painting and searching then use. Rows are known only as far as they have been
 * fetched: Reload takes the first page, and fetchMore adds further ones for the view or for
 * IncSearch. CellStyle settles which style a cell wears, and data takes the colours and font from
 * it.
 */
#include "ui/DataGridModel.h"

#include <exception>

#include "base/Format.h"
#include "base/Text.h"

namespace vantre {
namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool IsNumber(TFieldType t) { return t == TFieldType::Integer || t == TFieldType::Float; }

// An empty value gives an empty text whatever its type. Booleans and blobs give none either, as
// data shows a Boolean by its check state. What a conversion or mask raises is left to
// DisplayText.
std::string Render(const Variant& v, TFieldType type, const std::string& mask) {
    if (v.IsEmpty()) return {};
    switch (type) {
        case TFieldType::Float:
            return mask.empty() ? FloatToStr(v.AsFloat()) : FormatFloat(mask, v.AsFloat());
        case TFieldType::Integer:
            // FormatFloat is given a double, so a masked integer above 2^53 in size may lose its
            // last digits.
            return mask.empty() ? IntToStr(v.AsInt64()) : FormatFloat(mask, double(v.AsInt64()));
        case TFieldType::DateTime:
            return mask.empty() ? DateTimeToStr(v.AsDateTime()) : FormatDateTime(mask, v.AsDateTime());
        case TFieldType::Boolean:
        case TFieldType::Blob: return {};
        case TFieldType::String:
        case TFieldType::Memo: break;
    }
    return v.AsString();
}

}  // namespace

TDataGridModel::TDataGridModel(QObject* parent) : QAbstractTableModel(parent) {}
TDataGridModel::~TDataGridModel() = default;

void TDataGridModel::SetSource(std::unique_ptr<RowSource> source) {
    source_ = std::move(source);
    Reload();
}

void TDataGridModel::SetDataSet(TDataSet& ds) { SetSource(std::make_unique<DataSetRowSource>(ds)); }

// The source is rewound before its first page is fetched, all between beginResetModel and
// endResetModel, so that views drop their old indexes. The search match goes too, because its row
// number belonged to the old rows.
void TDataGridModel::Reload() {
    beginResetModel();
    rows_ = 0;
    incRow_ = incColumn_ = -1;
    if (source_) {
        source_->Reset();
        rows_ = source_->Fetch(PageSize);
    }
    Bind();
    endResetModel();
}

void TDataGridModel::SetColumns(std::vector<TGridColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    Bind();
    endResetModel();
}

void TDataGridModel::SetColumnsForAllFields() {
    std::vector<TGridColumn> cols;
    if (source_)
        for (int i = 0; i < source_->FieldCount(); ++i) cols.push_back({source_->FieldDef(i).Name, {}, 0, {}, {}});
    SetColumns(std::move(cols));
}

// fields_ runs parallel to columns_, so this must run again whenever the columns or the source
// change. A column whose field the source lacks gets -1: it keeps its header, but its cells stay
// blank.
void TDataGridModel::Bind() {
    fields_.clear();
    for (const TGridColumn& c : columns_) fields_.push_back(source_ ? source_->FieldIndex(c.FieldName) : -1);
}

int TDataGridModel::ColumnOf(const std::string& fieldName) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (SameText(columns_[i].FieldName, fieldName)) return int(i);
    return -1;
}

int TDataGridModel::FieldOfColumn(int column) const {
    return column >= 0 && column < int(fields_.size()) ? fields_[size_t(column)] : -1;
}

bool TDataGridModel::IsTextColumn(int column) const {
    const int field = FieldOfColumn(column);
    if (!source_ || field < 0) return false;
    const TFieldType t = source_->FieldDef(field).Type;
    return t == TFieldType::String || t == TFieldType::Memo;
}

void TDataGridModel::SetRowStyle(RowStyleFn fn) {
    rowStyle_ = std::move(fn);
    if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

void TDataGridModel::SetZebra(bool on) {
    zebra_ = on;
    if (rows_ > 0) Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, columnCount() - 1));
}

// The first that applies wins: the search match on its single cell, then a row style other than
// None, then the zebra, where row 0 takes cxZebra1 and row 1 cxZebra2.
TGridStyle TDataGridModel::CellStyle(int row, int column) const {
    if (row == incRow_ && column == incColumn_) return TGridStyle::cxIncSearch;
    if (rowStyle_) {
        const TGridStyle s = rowStyle_(row);
        if (s != TGridStyle::None) return s;
    }
    if (!zebra_) return TGridStyle::None;
    return row % 2 == 0 ? TGridStyle::cxZebra1 : TGridStyle::cxZebra2;
}

// A row beyond those fetched gives an empty text; nothing is fetched from here.
std::string TDataGridModel::DisplayText(int row, int column) const {
    const int field = FieldOfColumn(column);
    if (!source_ || field < 0 || row < 0 || row >= rows_) return {};
    const Variant v = source_->Value(row, field);
    try {
        return Render(v, source_->FieldDef(field).Type, columns_[size_t(column)].DisplayFormat);
    } catch (const std::exception&) {
        // A value the mask cannot take is shown as it is rather than not at all.
        try {
            return v.AsString();
        } catch (const std::exception&) {
            return {};
        }
    }
}

// The field is looked up in the source and not among the columns, so one that is not shown can be
// read too. An unknown field or a row not yet fetched gives Null.
Variant TDataGridModel::Value(int row, const std::string& field) const {
    if (!source_) return Variant(Null);
    const int f = source_->FieldIndex(field);
    if (f < 0 || row < 0 || row >= rows_) return Variant(Null);
    return source_->Value(row, f);
}

// Compares the texts as displayed, masks included, and starts from row 0 on each call. An empty
// text or an unbound column finds nothing and only removes the old match.
int TDataGridModel::IncSearch(int column, const std::string& text) {
    const int oldRow = incRow_;
    incRow_ = -1;
    incColumn_ = column;
    if (!text.empty() && FieldOfColumn(column) >= 0) {
        const std::string wanted = AnsiUpperCase(text);
        for (int row = 0;; ++row) {
            // With 50 rows fetched and no match, row reaches 50, a further page is fetched and the
            // scan goes on at row 50. When the fetch brings nothing, row is still past the end and
            // the second test stops the loop.
            if (row >= rows_) {
                if (!canFetchMore({})) break;
                fetchMore({});
                if (row >= rows_) break;
            }
            if (AnsiUpperCase(DisplayText(row, column)).starts_with(wanted)) {
                incRow_ = row;
                break;
            }
        }
    }
    // Both repaints wait until incRow_ has its new value, because the view asks CellStyle again:
    // the old row loses the match colour and the new one gains it.
    RepaintRow(oldRow);
    RepaintRow(incRow_);
    return incRow_;
}

void TDataGridModel::ClearIncSearch() {
    const int oldRow = incRow_;
    incRow_ = incColumn_ = -1;
    RepaintRow(oldRow);
}

void TDataGridModel::RepaintRow(int row) {
    if (row >= 0 && row < rows_ && columnCount() > 0) Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TDataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TDataGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TDataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_) return {};
    const int row = index.row(), column = index.column();
    const int field = FieldOfColumn(column);
    if (field < 0) return {};
    const TFieldType type = source_->FieldDef(field).Type;
    switch (role) {
        case Qt::DisplayRole: return Q(DisplayText(row, column));
        case Qt::CheckStateRole: {
            if (type != TFieldType::Boolean) return {};
            const Variant v = source_->Value(row, field);
            // A value that cannot be read as a Boolean shows as unticked.
            bool on = false;
            try {
                on = v.AsBoolean();
            } catch (const std::exception&) {
            }
            return on ? Qt::Checked : Qt::Unchecked;
        }
        case Qt::TextAlignmentRole: {
            Qt::Alignment a = columns_[size_t(column)].Alignment;
            // The default side applies only when the column gives no alignment flags at all; a
            // missing vertical part is filled in separately below.
            if (!a) a = IsNumber(type) ? Qt::AlignRight : Qt::AlignLeft;
            if (!(a & Qt::AlignVertical_Mask)) a |= Qt::AlignVCenter;
            return QVariant::fromValue(a);
        }
        case Qt::BackgroundRole: {
            const TGridStyle s = CellStyle(row, column);
            QColor c = GridStyleLook(s).Background;
            // A style without a background of its own lets the zebra colour show through.
            if (!c.isValid() && zebra_) c = GridStyleLook(row % 2 == 0 ? TGridStyle::cxZebra1 : TGridStyle::cxZebra2).Background;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::ForegroundRole: {
            const QColor c = GridStyleLook(CellStyle(row, column)).Text;
            return c.isValid() ? QVariant(c) : QVariant();
        }
        case Qt::FontRole: {
            const TGridStyle s = CellStyle(row, column);
            const TGridStyleLook& look = GridStyleLook(s);
            // Returning nothing leaves the cell in the view's own font.
            if (look.PixelSize == 0 && !look.Bold) return {};
            return TahomaFont(look.PixelSize, look.Bold);
        }
        default: return {};
    }
}

QVariant TDataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    if (role == Qt::DisplayRole) {
        const TGridColumn& c = columns_[size_t(section)];
        return Q(c.Caption.empty() ? c.FieldName : c.Caption);
    }
    return {};
}

Qt::ItemFlags TDataGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TDataGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && source_ && !source_->AtEnd();
}

// The page is fetched first because beginInsertRows needs the exact range, last row included: with
// 50 rows and 20 more got, it announces 50 to 69. rows_ changes only between the begin and end
// calls, as Qt requires.
void TDataGridModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int got = source_->Fetch(PageSize);
    if (got <= 0) return;
    beginInsertRows({}, rows_, rows_ + got - 1);
    rows_ += got;
    endInsertRows();
}

}  // namespace vantre
