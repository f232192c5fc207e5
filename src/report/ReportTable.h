#pragma once
// A listing laid out from its description: the title at the top of every page with the lines
// under it, the column captions, one detail line per record in columns, groups (outer first) with
// their header lines and footers, the summary lines after the last record and the page footer.
// The texts take the engine's placeholders ("[campo]", "[campo:#,##0.00]", "[Sum(valor):#,##0.00]",
// "[Count]", report variables such as "[sPeriodo]"); the title is the variable "sTituloRep".
//
//     TTableReport t;
//     t.Title = "RELATÓRIO DE VENDA DE PRODUTOS";
//     t.Columns = {{"Código", "[codigo]", 12}, {"Total", "[valor:#,##0.00]", 10, true}};
//     t.Summary = {{{"Total:", "[Sum(valor):#,##0.00]"}}};
//     auto report = BuildTableReport(t);   // its Source set by the caller

#include <memory>
#include <string>
#include <vector>

#include "report/ReportModel.h"

namespace vantre {

struct TTableColumn {
    std::string Caption;
    std::string Text;     // what each record prints in the column
    double Width = 1;     // its share of the line
    bool Right = false;
};

// A line of a header, footer or summary: one text per column (fewer: the rest stay blank), or,
// with Cells empty, Text across the line (aligned right unless Left).
struct TTableLine {
    std::vector<std::string> Cells;
    std::string Text;
    bool Left = false;
    bool Bold = true;
};

struct TTableGroup {
    std::string Field;                // a change of this field's value starts a group
    std::vector<TTableLine> Header;   // above the group's records
    bool Captions = false;            // the column captions under the header (and not on the page)
    std::vector<TTableLine> Footer;   // after its records, with its totals
};

enum class TTablePaper { A4, A4Landscape, Roll };

struct TTableReport {
    std::string Name;
    std::string Title;                   // "sTituloRep"
    std::vector<TTableLine> Header;      // under the title, on every page
    std::vector<TTableColumn> Columns;
    std::vector<TTableGroup> Groups;     // outer first
    std::vector<TTableLine> Summary;     // after the last record
    std::string PageFooter = "Página [PAGE#] de [TOTALPAGES#]";
    TTablePaper Paper = TTablePaper::A4;
    double RollWidth = 280;              // units, for TTablePaper::Roll (80 mm paper)
    double FontSize = 8;
};

std::unique_ptr<TReport> BuildTableReport(const TTableReport& table);

// Under each record of `band` the records of `source` (a master's details) in columns of their
// own with their captions above them, from `indent` units to the right edge, in italics.
TSubReport& AddTableSubReport(TReport& report, TReportBand& band, const std::vector<TTableColumn>& columns,
                              TRecordSource* source, double indent, double fontSize = 7);

}  // namespace vantre
