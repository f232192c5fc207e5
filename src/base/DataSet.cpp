/*
 * Implements column lookup and search over any data set, and the one that keeps its rows in
 * memory. Both work around a cursor: reads and writes apply to the current row, and a field
 * reference holds only its data set and column, so its value follows the cursor.
 */
#include "base/DataSet.h"

#include "base/Exception.h"
#include "base/Text.h"

namespace vantre {

Variant TFieldRef::Value() const { return ds_->Value(index_); }
const TFieldDef& TFieldRef::Def() const { return ds_->FieldDef(index_); }

int TDataSet::FieldIndex(const std::string& name) const {
    for (int i = 0; i < FieldCount(); ++i)
        if (SameText(FieldDef(i).Name, name)) return i;
    return -1;
}

TFieldRef TDataSet::FieldByName(const std::string& name) const {
    const int i = FieldIndex(name);
    if (i < 0) throw EDatabaseError("Field '" + name + "' not found");
    return TFieldRef(*this, i);
}

// Stops on the first match, or returns to the starting row. Values of different types also match
// by text, so the number 5 finds "5"; a null is left to the plain comparison.
bool TDataSet::Locate(const std::string& field, const Variant& value) {
    const int f = FieldByName(field).Index();
    const int saved = RecNo();
    const std::string want = value.AsString();
    for (First(); !Eof(); Next()) {
        const Variant v = Value(f);
        if (v == value || (!v.IsEmpty() && !value.IsEmpty() && v.AsString() == want)) return true;
    }
    SetRecNo(saved);
    return false;
}

// The row count itself is allowed as a position past the end, where Value gives null and SetValue
// throws.
void TMemDataSet::SetRecNo(int row) {
    if (row < 0) row = 0;
    if (row > int(rows_.size())) row = int(rows_.size());
    cur_ = row;
}

Variant TMemDataSet::Value(int field) const {
    if (field < 0 || field >= FieldCount()) throw EDatabaseError("Field index out of range");
    if (cur_ < 0 || cur_ >= int(rows_.size())) return Variant(Null);
    return rows_[size_t(cur_)][size_t(field)];
}

void TMemDataSet::Append() {
    rows_.emplace_back(fields_.size(), Variant(Null));
    cur_ = int(rows_.size()) - 1;
}

void TMemDataSet::Insert() {
    if (cur_ > int(rows_.size())) cur_ = int(rows_.size());
    // The cursor number stays the same and so now points at the new row.
    rows_.insert(rows_.begin() + cur_, std::vector<Variant>(fields_.size(), Variant(Null)));
}

void TMemDataSet::SetValue(int field, Variant v) {
    if (field < 0 || field >= FieldCount()) throw EDatabaseError("Field index out of range");
    if (cur_ < 0 || cur_ >= int(rows_.size())) throw EDatabaseError("Dataset has no current record");
    rows_[size_t(cur_)][size_t(field)] = std::move(v);
}

void TMemDataSet::SetValue(const std::string& field, Variant v) { SetValue(FieldByName(field).Index(), std::move(v)); }

void TMemDataSet::Delete() {
    if (cur_ < 0 || cur_ >= int(rows_.size())) return;
    rows_.erase(rows_.begin() + cur_);
    // The cursor falls on the following row; after the last of three is deleted it moves from 2 to
    // 1.
    if (cur_ >= int(rows_.size()) && cur_ > 0) cur_ = int(rows_.size()) - 1;
}

void TMemDataSet::EmptyDataSet() {
    rows_.clear();
    cur_ = 0;
}

void CopiaDataSet(TDataSet& origem, TMemDataSet& destino) {
    destino.EmptyDataSet();
    for (origem.First(); !origem.Eof(); origem.Next()) {
        destino.Append();
        // Columns pair up by name, so their order may differ; one missing in destino throws.
        for (int i = 0; i < origem.FieldCount(); ++i) destino.SetValue(origem.FieldDef(i).Name, origem.Value(i));
    }
}

}  // namespace vantre
