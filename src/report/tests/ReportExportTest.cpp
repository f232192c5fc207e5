/*
 * Builds a small price list, prepares it as a report, turns the prepared report back into a table
 * and checks the CSV and XLSX written from that table. A second test drives the workbook writer
 * directly, with styles and typed cells. The XLSX files are read back through Python's openpyxl,
 * so an independent reader judges them. Both tests therefore need /usr/bin/python3 with that
 * module, and both write into a temporary folder of their own.
 */
#include <gtest/gtest.h>

#include "report/ReportEngine.h"
#include "report/XlsxWriter.h"
#include "report/tests/ReportTools.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

TPreparedReport PriceList() {
    // Static, because the report keeps only the address of its source; the flag below stops a
    // second call from adding the two rows again.
    static TMemRecordSource rows({"cod", "desc", "preco"});
    static bool filled = false;
    if (!filled) {
        rows.AddRow({"1", "Café; expresso", "4,50"});
        rows.AddRow({"2", "Pão de queijo \"grande\"", "6,00"});
        filled = true;
    }
    TReport report;
    report.Page = TReportPage::A4();
    report.Source = &rows;
    auto& cols = report.AddBand(TBandKind::ColumnHeader, 14);
    // Added out of order on purpose of the check: the table must order its columns by Left (0, 60,
    // 300), giving Código, Descrição, Preço.
    report.AddText(cols, "Preço", 300, 0, 80, 14);
    report.AddText(cols, "Código", 0, 0, 50, 14);
    report.AddText(cols, "Descrição", 60, 0, 200, 14);
    auto& d = report.AddBand(TBandKind::Detail, 14);
    report.AddText(d, "[preco]", 300, 0, 80, 14);
    report.AddText(d, "[cod]", 0, 0, 50, 14);
    report.AddText(d, "[desc]", 60, 0, 200, 14);
    report.AddText(report.AddBand(TBandKind::PageFooter, 14), "fl. [Page]", 0, 0, 80, 14);
    return TReportEngine().Prepare(report);
}

TEST(ReportExport, TableOfAReportGoesToXlsxAndCsv) {
    test::TempFolder dir(false);
    const auto table = ReportTable(PriceList());
    EXPECT_EQ(table.Header, (std::vector<std::string>{"Código", "Descrição", "Preço"}));
    ASSERT_EQ(table.Rows.size(), 2u);
    EXPECT_EQ(table.Rows[1], (std::vector<std::string>{"2", "Pão de queijo \"grande\"", "6,00"}));

    const std::string csv = dir.File("precos.csv");
    SaveTableCSV(table, csv);
    // The semicolon separates fields, so "4,50" stays bare, while a field holding a semicolon or a
    // quote is quoted and its inner quotes are doubled.
    EXPECT_EQ(test::ReadFile(csv),
              "Código;Descrição;Preço\r\n1;\"Café; expresso\";4,50\r\n2;\"Pão de queijo \"\"grande\"\"\";6,00\r\n");

    const std::string xlsx = dir.File("precos.xlsx");
    SaveTableXLSX(table, xlsx);
    // Prints the bold flag of A1, then the cells row by row joined with "|".
    const std::string read = test::RunTool(
        "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1])['Planilha 1']; "
        "print(ws['A1'].font.b, '|'.join(str(c.value) for r in ws.iter_rows() for c in r))\" '" + xlsx + "'");
    EXPECT_EQ(read, "True Código|Descrição|Preço|1|Café; expresso|4,50|2|Pão de queijo \"grande\"|6,00\n");
}

TEST(ReportExport, WorkbookWritesTypedCellsWithStyles) {
    test::TempFolder dir(false);
    const std::string xlsx = dir.File("estoque.xlsx");
    {
        TXlsxWorkbook book(xlsx);
        book.AddSheet("Planilha 1");
        TXlsxStyle h;
        h.FontName = "Tahoma";
        h.FontSize = 10;
        h.Bold = true;
        const int header = book.AddStyle(h);
        TXlsxStyle n;
        n.FontName = "Tahoma";
        n.NumberFormat = "#0.000";
        const int number = book.AddStyle(n);
        book.WriteText(0, 0, "Saldo", header);
        book.WriteNumber(1, 0, 12.5, number);
        // Written without a style. The quotes that repr adds show that the cell came back as a
        // string and not as a boolean.
        book.WriteText(2, 0, "VERDADEIRO");
        book.Close();
    }
    const std::string read = test::RunTool(
        "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print(ws['A1'].font.name, ws['A1'].font.b, repr(ws['A2'].value), ws['A2'].number_format, repr(ws['A3'].value))\" '" +
        xlsx + "'");
    EXPECT_EQ(read, "Tahoma True 12.5 #0.000 'VERDADEIRO'\n");
    // The folder was never created. The whole life of the workbook sits in the block, so the error
    // may come from opening, adding a sheet or closing.
    EXPECT_THROW(
        {
            TXlsxWorkbook bad(dir.File("nao/existe/x.xlsx"));
            bad.AddSheet("a");
            bad.Close();
        },
        EInOutError);
}

}  // namespace
}  // namespace vantre
