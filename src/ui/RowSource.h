#pragma once
// What a grid shows: the rows of a query result, fetched a page at a time as the grid scrolls.
// The adapter over base's TDataSet is DataSetRowSource; a cursor over the database implements
// the same interface and fetches from the server on Fetch.

#include <string>

#include "base/DataSet.h"
#include "base/Variant.h"

namespace vantre {

class RowSource {
public:
    virtual ~RowSource() = default;

    virtual int FieldCount() const = 0;
    virtual const TFieldDef& FieldDef(int field) const = 0;
    // Rows fetched so far (rows 0 .. FetchedRows()-1 can be read).
    virtual int FetchedRows() const = 0;
    // True when every row of the result has been fetched.
    virtual bool AtEnd() const = 0;
    // Fetches up to `count` more rows; returns how many came.
    virtual int Fetch(int count) = 0;
    // Starts again from no fetched rows (the result was reopened).
    virtual void Reset() = 0;
    virtual Variant Value(int row, int field) const = 0;
    // The grid's current row; sources that have a current record follow it. -1: none.
    virtual void SetCurrentRow(int row) { (void)row; }

    int FieldIndex(const std::string& name) const;  // case-insensitive; -1 when not a field
};

// The rows of a TDataSet (shell's TQuery, a TMemDataSet). Reading a row for the screen leaves
// the data set's current record where it was; SetCurrentRow moves it, so code that reads the
// data set's fields sees the row the operator has chosen.
class DataSetRowSource final : public RowSource {
public:
    explicit DataSetRowSource(TDataSet& ds) : ds_(ds) {}

    int FieldCount() const override { return ds_.FieldCount(); }
    const TFieldDef& FieldDef(int field) const override { return ds_.FieldDef(field); }
    int FetchedRows() const override { return fetched_; }
    bool AtEnd() const override { return fetched_ >= ds_.RecordCount(); }
    int Fetch(int count) override;
    void Reset() override { fetched_ = 0; }
    Variant Value(int row, int field) const override;
    void SetCurrentRow(int row) override;

    TDataSet& DataSet() const { return ds_; }

private:
    TDataSet& ds_;
    int fetched_ = 0;
};

}  // namespace vantre
