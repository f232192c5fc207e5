#include "ui/RowSource.h"

#include <algorithm>

#include "base/Text.h"

namespace vantre {

int RowSource::FieldIndex(const std::string& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (SameText(FieldDef(i).Name, name)) return i;
    return -1;
}

int DataSetRowSource::Fetch(int count) {
    const int before = fetched_;
    fetched_ = std::min(ds_.RecordCount(), fetched_ + std::max(0, count));
    return fetched_ - before;
}

Variant DataSetRowSource::Value(int row, int field) const {
    // A data set emptied or shortened before the grid was reloaded has no such row any more.
    if (row < 0 || row >= fetched_ || row >= ds_.RecordCount() || field < 0 || field >= ds_.FieldCount())
        return Variant(Null);
    const int saved = ds_.RecNo();
    if (saved == row) return ds_.Value(field);
    ds_.SetRecNo(row);
    Variant v = ds_.Value(field);
    ds_.SetRecNo(saved);
    return v;
}

void DataSetRowSource::SetCurrentRow(int row) {
    if (row >= 0 && row < ds_.RecordCount()) ds_.SetRecNo(row);
}

}  // namespace vantre
