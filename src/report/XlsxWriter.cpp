/*
 * Builds XLSX workbooks through libxlsxwriter, and reduces a prepared report to a header and rows
 * of text that go out as XLSX or CSV. A workbook is built against the path given by a
 * TArquivoPorNome, and its last step in Close() puts the result in place of the requested name.
 * Writes go to the current sheet, so AddSheet() must come before them. Their errors are remembered
 * instead of thrown, and the first one surfaces in Close(). The export functions take the table
 * made by ReportTable(), so both formats hold the same cells.
 */
#include "report/XlsxWriter.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <map>

#include "base/Exception.h"
#include "base/FileUtils.h"

namespace vantre {

struct TXlsxWorkbook::Impl {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    std::vector<lxw_format*> styles;
    std::string fileName;
    std::unique_ptr<TArquivoPorNome> saida;  // where libxlsxwriter writes, put in place of fileName by Close()
    lxw_error firstError = LXW_NO_ERROR;

    // An index outside the list, such as the default -1, gives null, which libxlsxwriter takes as
    // its default format.
    lxw_format* Style(int i) const { return i >= 0 && size_t(i) < styles.size() ? styles[size_t(i)] : nullptr; }
    // Keeps the first failure only, so the error reported by Close() is the one that came first
    // and not a later consequence.
    void Check(lxw_error e) {
        if (e != LXW_NO_ERROR && firstError == LXW_NO_ERROR) firstError = e;
    }
    lxw_worksheet* Sheet() {
        if (!sheet) throw EInOutError("Planilha sem folha: " + fileName);
        return sheet;
    }
};

TXlsxWorkbook::TXlsxWorkbook(const std::string& fileName) : impl_(std::make_unique<Impl>()) {
    impl_->fileName = fileName;
    impl_->saida = std::make_unique<TArquivoPorNome>(fileName);
    impl_->book = workbook_new(impl_->saida->Caminho().c_str());
    if (!impl_->book) throw EInOutError("Não foi possível criar a planilha " + fileName);
}

TXlsxWorkbook::~TXlsxWorkbook() {
    // a workbook never closed (an error on the way) is dropped unsaved
    if (impl_->book) lxw_workbook_free(impl_->book);
}

int TXlsxWorkbook::AddSheet(const std::string& name) {
    impl_->sheet = workbook_add_worksheet(impl_->book, name.c_str());
    if (!impl_->sheet) throw EInOutError("Nome de folha inválido na planilha: " + name);
    // The count already includes the new sheet, so the first sheet gets index 0.
    return int(impl_->book->num_sheets) - 1;
}

int TXlsxWorkbook::AddStyle(const TXlsxStyle& s) {
    lxw_format* f = workbook_add_format(impl_->book);
    format_set_font_name(f, s.FontName.c_str());
    format_set_font_size(f, s.FontSize);
    if (s.Bold) format_set_bold(f);
    format_set_align(f, s.Align == THAlign::Center ? LXW_ALIGN_CENTER : s.Align == THAlign::Right ? LXW_ALIGN_RIGHT
                                                                                                   : LXW_ALIGN_LEFT);
    if (!s.NumberFormat.empty()) format_set_num_format(f, s.NumberFormat.c_str());
    // The workbook owns the format and frees it with itself; this list only maps the returned
    // index to the pointer.
    impl_->styles.push_back(f);
    return int(impl_->styles.size()) - 1;
}

void TXlsxWorkbook::WriteText(int row, int col, const std::string& text, int style) {
    impl_->Check(worksheet_write_string(impl_->Sheet(), lxw_row_t(row), lxw_col_t(col), text.c_str(), impl_->Style(style)));
}

void TXlsxWorkbook::WriteNumber(int row, int col, double value, int style) {
    impl_->Check(worksheet_write_number(impl_->Sheet(), lxw_row_t(row), lxw_col_t(col), value, impl_->Style(style)));
}

void TXlsxWorkbook::SetColumnWidth(int col, double characters) {
    impl_->Check(worksheet_set_column(impl_->Sheet(), lxw_col_t(col), lxw_col_t(col), characters, nullptr));
}

// Ends the workbook once: a second call returns at once, even when the first one threw.
void TXlsxWorkbook::Close() {
    if (!impl_->book) return;
    if (!impl_->sheet) AddSheet("Planilha 1");
    const lxw_error e = workbook_close(impl_->book);
    // workbook_close() frees the workbook even when it fails. The pointer is cleared before any
    // throw, or the destructor would free it a second time.
    impl_->book = nullptr;
    if (impl_->firstError != LXW_NO_ERROR)
        throw EInOutError(std::string("Falha ao escrever a planilha: ") + lxw_strerror(impl_->firstError));
    if (e != LXW_NO_ERROR)
        throw EInOutError("Não foi possível gravar a planilha " + impl_->fileName + ": " + lxw_strerror(e));
    // Reached only when every write and the close succeeded, so a failed export does not get as
    // far as replacing the target file.
    impl_->saida->Conclui();
}

// Groups the text items of each page by their Row number and turns each group into one table row.
// The maps are new for each page, so equal Row numbers on two pages stay separate rows, and the
// ordered keys give the rows in ascending order within a page.
TReportTable ReportTable(const TPreparedReport& report) {
    TReportTable table;
    bool headerDone = false;
    for (auto& page : report.Pages) {
        std::map<int, std::vector<const TDrawItem*>> rows, headers;
        for (auto& d : page.Items) {
            if (d.Kind != TDrawItem::Type::Text) continue;
            if (d.Band == TBandKind::Detail) rows[d.Row].push_back(&d);
            else if (d.Band == TBandKind::ColumnHeader && !headerDone) headers[d.Row].push_back(&d);
        }
        auto texts = [](std::vector<const TDrawItem*> items) {
            // Items are put in order of X, whatever order they were drawn in: texts at 70 and 0
            // come out as 0, 70. The stable sort keeps the drawing order for equal X.
            std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->X < b->X; });
            std::vector<std::string> out;
            for (auto* d : items) out.push_back(d->Text);
            return out;
        };
        // Several header rows are joined end to end into one: rows {A, B} and {C} give the header
        // A, B, C.
        for (auto& [row, items] : headers) {
            auto h = texts(items);
            table.Header.insert(table.Header.end(), h.begin(), h.end());
        }
        // Set after the whole page is read, so all header rows of the first page that has them are
        // kept and the repeats on later pages are ignored.
        if (!headers.empty()) headerDone = true;
        for (auto& [row, items] : rows) table.Rows.push_back(texts(items));
    }
    return table;
}

void SaveTableXLSX(const TReportTable& table, const std::string& fileName, const std::string& sheet) {
    TXlsxWorkbook book(fileName);
    book.AddSheet(sheet);
    TXlsxStyle hs;
    hs.Bold = true;
    const int header = book.AddStyle(hs);
    int r = 0;
    if (!table.Header.empty()) {
        for (size_t c = 0; c < table.Header.size(); ++c) book.WriteText(r, int(c), table.Header[c], header);
        ++r;
    }
    // Each cell is written as text, numbers included. Without a header, r is still 0 and the data
    // starts on the first row.
    for (auto& row : table.Rows) {
        for (size_t c = 0; c < row.size(); ++c) book.WriteText(r, int(c), row[c]);
        ++r;
    }
    book.Close();
}

void SaveTableCSV(const TReportTable& table, const std::string& fileName) {
    std::string out;
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c) out += ';';
            const std::string& v = cells[c];
            if (v.find_first_of(";\"\r\n") != std::string::npos) {
                out += '"';
                for (char ch : v) {
                    // A quote inside a quoted field is doubled: a"b;c is written as "a""b;c".
                    if (ch == '"') out += '"';
                    out += ch;
                }
                out += '"';
            } else {
                out += v;
            }
        }
        out += "\r\n";
    };
    if (!table.Header.empty()) line(table.Header);
    for (auto& row : table.Rows) line(row);
    WriteFileAtomically(fileName, out);
}

}  // namespace vantre
