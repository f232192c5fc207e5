#pragma once
// Where a report's records come from. The report engine walks a source with First/Next/Eof and
// reads fields by name; it never touches the database (the SQL source lives in the shell).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vantre {

class TRecordSource {
public:
    virtual ~TRecordSource() = default;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecNo() const = 0;  // 1 for the first record
    // The field's text in the current record; false when the source has no such field.
    virtual bool FieldText(const std::string& name, std::string& text) const = 0;
};

// Rows held in memory: column names and one text per column.
class TMemRecordSource : public TRecordSource {
public:
    TMemRecordSource() = default;
    explicit TMemRecordSource(std::vector<std::string> columns) : columns_(std::move(columns)) {}
    void AddRow(std::vector<std::string> values) { rows_.push_back(std::move(values)); }
    size_t RowCount() const { return rows_.size(); }
    const std::vector<std::string>& Columns() const { return columns_; }

    void First() override { pos_ = 0; }
    void Next() override { if (pos_ < rows_.size()) ++pos_; }
    bool Eof() const override { return pos_ >= rows_.size(); }
    int RecNo() const override { return int(pos_) + 1; }
    bool FieldText(const std::string& name, std::string& text) const override;

private:
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
    size_t pos_ = 0;
};

// One record per call of the callback: it gets the record number (1, 2, ...) and answers whether
// that record exists ("one record per item, ends after the last"). Fields come from the
// variables the callback sets or from the band hooks.
class TCallbackRecordSource : public TRecordSource {
public:
    using Callback = std::function<bool(int recNo)>;
    explicit TCallbackRecordSource(Callback more) : more_(std::move(more)) {}
    void First() override { rec_ = 1; eof_ = !more_(rec_); }
    void Next() override { if (!eof_) { ++rec_; eof_ = !more_(rec_); } }
    bool Eof() const override { return eof_; }
    int RecNo() const override { return rec_; }
    bool FieldText(const std::string&, std::string&) const override { return false; }

private:
    Callback more_;
    int rec_ = 0;
    bool eof_ = true;
};

// A fixed number of empty records.
class TCountRecordSource : public TRecordSource {
public:
    explicit TCountRecordSource(int count) : count_(count) {}
    void First() override { rec_ = 1; }
    void Next() override { if (rec_ <= count_) ++rec_; }
    bool Eof() const override { return rec_ > count_; }
    int RecNo() const override { return rec_; }
    bool FieldText(const std::string&, std::string&) const override { return false; }

private:
    int count_;
    int rec_ = 1;
};

}  // namespace vantre
