#pragma once
// Spreadsheets (XLSX) over libxlsxwriter: a workbook of sheets with cell styles, and the export of
// a report's table (its column header and detail rows) to XLSX or CSV.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "report/PreparedReport.h"

namespace vantre {

struct TXlsxStyle {
    std::string FontName = "Calibri";
    double FontSize = 11;
    bool Bold = false;
    THAlign Align = THAlign::Left;
    std::string NumberFormat;  // "#0.000", "#,##0.00" ...; empty for the general format
};

class TXlsxWorkbook {
public:
    explicit TXlsxWorkbook(const std::string& fileName);  // written by Close()
    ~TXlsxWorkbook();
    TXlsxWorkbook(const TXlsxWorkbook&) = delete;
    TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

    int AddSheet(const std::string& name);       // the sheet's index; it becomes the current sheet
    int AddStyle(const TXlsxStyle& style);       // a style index for the writes
    // Rows and columns from 0, on the current sheet; style -1 is the default.
    void WriteText(int row, int col, const std::string& text, int style = -1);
    void WriteNumber(int row, int col, double value, int style = -1);
    void SetColumnWidth(int col, double characters);
    // Writes the file; EInOutError when it cannot.
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A table-like report: the texts of the column header band and of each detail band print,
// left to right.
struct TReportTable {
    std::vector<std::string> Header;
    std::vector<std::vector<std::string>> Rows;
};
TReportTable ReportTable(const TPreparedReport& report);
void SaveTableXLSX(const TReportTable& table, const std::string& fileName, const std::string& sheet = "Planilha 1");
// Fields separated by ";", quoted when they hold ";", quotes or line breaks; UTF-8, CR LF lines.
void SaveTableCSV(const TReportTable& table, const std::string& fileName);

}  // namespace vantre
