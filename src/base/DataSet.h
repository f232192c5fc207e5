#pragma once
// Row sets as the screens and helpers see them: a query result (shell's TQuery) or an in-memory
// table (TMemDataSet: settings files, dialogs' result tables, copies). Fields by index and by
// name (case-insensitive), a current row, and the platform's navigation (First/Next/Eof).

#include <memory>
#include <string>
#include <vector>

#include "base/Variant.h"

namespace vantre {

enum class TFieldType { String, Integer, Float, Boolean, DateTime, Memo, Blob };

struct TFieldDef {
    std::string Name;
    TFieldType Type = TFieldType::String;
    int Size = 0;  // characters of a String field; 0 when not given
};

class TDataSet;

// A field of the current row (the platform's TField as callers use it).
class TFieldRef {
public:
    TFieldRef(const TDataSet& ds, int index) : ds_(&ds), index_(index) {}
    Variant Value() const;
    bool IsNull() const { return Value().IsEmpty(); }
    std::string AsString() const { return Value().AsString(); }
    int AsInteger() const { return Value().AsInteger(); }
    int64_t AsInt64() const { return Value().AsInt64(); }
    double AsFloat() const { return Value().AsFloat(); }
    bool AsBoolean() const { return Value().AsBoolean(); }
    TDateTime AsDateTime() const { return Value().AsDateTime(); }
    const TFieldDef& Def() const;
    int Index() const { return index_; }

private:
    const TDataSet* ds_;
    int index_;
};

class TDataSet {
public:
    virtual ~TDataSet() = default;

    virtual int FieldCount() const = 0;
    virtual const TFieldDef& FieldDef(int index) const = 0;
    virtual int RecordCount() const = 0;
    virtual int RecNo() const = 0;             // current row from 0; -1 when there is none
    virtual void SetRecNo(int row) = 0;        // clamps; Eof when past the end
    virtual Variant Value(int field) const = 0;  // of the current row; Null when there is none

    int FieldIndex(const std::string& name) const;  // -1 when not a field (case-insensitive)
    TFieldRef FieldByName(const std::string& name) const;  // EDatabaseError when not a field
    TFieldRef Field(int index) const { return TFieldRef(*this, index); }
    Variant FieldValue(const std::string& name) const { return FieldByName(name).Value(); }

    bool IsEmpty() const { return RecordCount() == 0; }
    bool Eof() const { return RecNo() < 0 || RecNo() >= RecordCount(); }
    void First() { SetRecNo(0); }
    void Next() { SetRecNo(RecNo() + 1); }
    void Last() { SetRecNo(RecordCount() - 1); }
    // Moves to the first row whose field equals `value` (text compared exactly); false leaves the
    // current row where it was.
    bool Locate(const std::string& field, const Variant& value);
};

// An in-memory table: define fields, then append, edit and delete rows.
class TMemDataSet : public TDataSet {
public:
    TMemDataSet() = default;
    explicit TMemDataSet(std::vector<TFieldDef> fields) : fields_(std::move(fields)) {}

    void AddField(std::string name, TFieldType type, int size = 0) {
        fields_.push_back({std::move(name), type, size});
        for (auto& r : rows_) r.resize(fields_.size(), Variant(Null));
    }
    const std::vector<TFieldDef>& Fields() const { return fields_; }

    int FieldCount() const override { return int(fields_.size()); }
    const TFieldDef& FieldDef(int index) const override { return fields_.at(size_t(index)); }
    int RecordCount() const override { return int(rows_.size()); }
    int RecNo() const override { return rows_.empty() ? -1 : cur_; }
    void SetRecNo(int row) override;
    Variant Value(int field) const override;

    // Appends a row of nulls and makes it current.
    void Append();
    // Inserts a row of nulls before the current one and makes it current.
    void Insert();
    void SetValue(int field, Variant v);
    void SetValue(const std::string& field, Variant v);
    void Delete();       // the current row; the next one becomes current
    void EmptyDataSet();
    void Clear() { EmptyDataSet(); fields_.clear(); }

    const std::vector<Variant>& Row(int row) const { return rows_.at(size_t(row)); }

private:
    std::vector<TFieldDef> fields_;
    std::vector<std::vector<Variant>> rows_;
    int cur_ = 0;
};

// Empties `destino`, then appends every row of `origem` from the first, each field into the
// destination field of the same name (EDatabaseError when the destination lacks one).
void CopiaDataSet(TDataSet& origem, TMemDataSet& destino);

}  // namespace vantre
