#pragma once
// The banded report model. Every position and size is in report units of 1/96 inch (A4 portrait
// is 794 x 1123 units); font sizes are in points.
//
// A report is a page format, a list of bands and an optional record source. The engine prints the
// bands by kind (the order of TBandKind) and, within a kind, by their Top. Bands and objects have
// before-print hooks that may change anything of themselves (text, visibility, position, size,
// font, colour) or add objects at run time.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "report/RecordSource.h"

namespace vantre {

VANTRE_EXCEPTION(EReportError, Exception);

constexpr double kUnitsPerMM = 96.0 / 25.4;
inline double MMToUnits(double mm) { return mm * kUnitsPerMM; }

struct TReportColor {
    unsigned char R = 0, G = 0, B = 0, A = 255;  // A 0: none (transparent)
    static TReportColor None() { return {0, 0, 0, 0}; }
    bool IsNone() const { return A == 0; }
    friend bool operator==(const TReportColor&, const TReportColor&) = default;
};
namespace clr {
inline constexpr TReportColor Black{0, 0, 0, 255};
inline constexpr TReportColor White{255, 255, 255, 255};
inline constexpr TReportColor Red{255, 0, 0, 255};
inline constexpr TReportColor Silver{192, 192, 192, 255};
inline constexpr TReportColor Gray{128, 128, 128, 255};
}  // namespace clr

struct TReportFont {
    std::string Name = "Arial";  // the layout's font name; the font map chooses the installed one
    double Size = 8;             // points
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    TReportColor Color = clr::Black;
    friend bool operator==(const TReportFont&, const TReportFont&) = default;
};

struct TReportPage {
    double Width = 794;     // units
    double Height = 1123;   // units; 0 = a roll of unlimited height (the page grows with its bands)
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;  // units
    static TReportPage A4(bool landscape = false);
    static TReportPage Letter(bool landscape = false);
    static TReportPage Roll(double width);  // 280, 302 units; MMToUnits(90) for the simplified DANFE
    void SetMarginsMM(double left, double top, double right, double bottom);
    bool Unlimited() const { return Height <= 0; }
};

// Left/Right take the full height beside the others; LeftTop/RightTop keep their own height at
// the top of that edge.
enum class TAlign { None, Top, Bottom, Left, Right, Client, LeftTop, RightTop };
enum class THAlign { Left, Center, Right, Justify };
enum class TVAlign { Top, Middle, Bottom };

class TReportBand;
class TReport;

// What an object's or band's hook may look at: the report, its current record and page.
struct TPrintContext {
    TReport* Report = nullptr;
    TRecordSource* Source = nullptr;  // the source whose record is current for the band
    int Page = 0;                     // page number within the report, from 1
    int RecNo = 0;
};

class TReportObject {
public:
    virtual ~TReportObject() = default;
    std::string Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;  // relative to the band or panel
    TAlign Align = TAlign::None;
    bool Visible = true;
    TReportColor Fill = TReportColor::None();
    // Runs before the object prints; setting print to false skips it this time.
    std::function<void(TReportObject& self, const TPrintContext& ctx, bool& print)> BeforePrint;
    virtual const char* Kind() const = 0;
};

// A label or a memo. Text may hold "[name]" placeholders: a field of the band's record source
// (or of an outer one), a report variable or parameter, "[Page]", "[PageCount]", "[Date]",
// "[Time]", and the totals "[Sum(field)]" and "[Count]" of the records so far (in a group footer:
// of the group; in a summary: of all). "[name:mask]" formats a number with a FormatFloat mask
// ("[Sum(valor):#,##0.00]"). Unknown names stay as they are, so markers a hook replaces
// ("[DesProd]") pass through.
class TReportText : public TReportObject {
public:
    const char* Kind() const override { return "text"; }
    std::string Text;
    std::string DataField;  // when set, the text is that field of the current record
    bool Literal = false;   // the text prints as it stands, brackets and all (document data)
    TReportFont Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    bool WordWrap = false;      // a memo: lines wrap at the width
    bool AutoGrow = false;      // a memo taller than its box makes the box (and the band) taller
    bool ShrinkToFit = false;   // the font shrinks (down to MinFontSize) until every line fits
    double MinFontSize = 5;
    int Angle = 0;              // 0, 90 (bottom-up) or 270 (top-down)
    bool Frame = false;         // a thin frame around the box
};

class TReportLine : public TReportObject {
public:
    const char* Kind() const override { return "line"; }
    bool Vertical = false;       // along the left edge of the box, else along its top
    double PenWidth = 1;
    TReportColor Color = clr::Black;
};

// A rectangle (frame, grey box) with optional rounded corners.
class TReportShape : public TReportObject {
public:
    const char* Kind() const override { return "shape"; }
    double PenWidth = 1;
    TReportColor Color = clr::Black;  // the pen; None for a fill only
    double Radius = 0;
};

enum class TImageMode { Proportional, Stretch, Center };
class TReportImage : public TReportObject {
public:
    const char* Kind() const override { return "image"; }
    std::string FileName;   // a PNG or JPEG file
    std::string Bytes;      // or its bytes (SetBytesText takes them held as Base64 text)
    TImageMode Mode = TImageMode::Proportional;
    bool Centered = true;
    double Opacity = 1;     // below 1 for a watermark
    void SetBytesText(const std::string& base64);
};

enum class TBarcodeKind { Code128, Code128C, QRCode };
class TReportBarcode : public TReportObject {
public:
    const char* Kind() const override { return "barcode"; }
    TBarcodeKind Type = TBarcodeKind::Code128C;
    std::string Data;       // the raw bytes (QR: UTF-8 with or without byte-order mark as the caller chose)
    double ModuleWidth = 0; // Code 128: units per module; 0 stretches the code over the box
    TReportColor Color = clr::Black;
};

// A panel holds objects of its own, laid out within its box; aligned panels take the band's
// top, bottom, left or right edge or what is left (client), in the order they were added.
class TReportPanel : public TReportObject {
public:
    const char* Kind() const override { return "panel"; }
    std::vector<std::unique_ptr<TReportObject>> Objects;
    bool Frame = false;
    bool AutoSize = false;  // as tall as its tallest child
    template <class T> T& Add(std::string name = {}) {
        auto p = std::make_unique<T>();
        p->Name = std::move(name);
        T& ref = *p;
        Objects.push_back(std::move(p));
        return ref;
    }
};

// Kinds in print order.
enum class TBandKind { PageHeader, Title, ColumnHeader, GroupHeader, Detail, SubDetail, GroupFooter, Summary, PageFooter };

class TSubReport;

class TReportBand : public TReportPanel {
public:
    const char* Kind() const override { return "band"; }
    TReportBand() { AutoSize = true; }  // grows to its tallest child (designed Height is the minimum)
    TBandKind BandKind = TBandKind::Detail;
    bool AlignToBottom = false;       // a summary or footer printed against the page bottom
    bool PageBreakBefore = false;     // a forced page break before the band
    std::string GroupField;           // group header/footer: the field whose change starts a group
    int Columns = 1;                  // detail: labels side by side
    double ColumnSpacing = 0;
    std::unique_ptr<TSubReport> SubReport;  // printed right after the band (details, summaries)
    std::function<void(TReportBand& self, const TPrintContext& ctx, bool& print)> BeforeBandPrint;
    TSubReport& AddSubReport();
};

// A set of bands with its own records (a sub-detail): its header, detail, summary and footer
// bands print once per record of the band that holds it.
class TBandSet {
public:
    TBandSet() = default;
    TBandSet(TBandSet&&) = default;
    TBandSet& operator=(TBandSet&&) = default;
    virtual ~TBandSet() = default;
    std::vector<std::unique_ptr<TReportBand>> Bands;
    TRecordSource* Source = nullptr;  // not owned; none = the detail bands print once
    std::string DataSetName;          // binds Source by name (TReport::BindSource)
    TReportBand& AddBand(TBandKind kind, double height, std::string name = {});
    TReportBand* FindBand(const std::string& name);
    // The bands of the kind in print order (by Top, then as added).
    std::vector<TReportBand*> BandsOf(TBandKind kind) const;
};

class TSubReport : public TBandSet {};

// What a PDF's properties show, and the job's name in a printer queue.
struct TDocumentInfo {
    std::string Title, Author, Keywords, Subject, Creator = "Vantre";
};

// A parameter a report asks for or the caller sets: Caption is shown in the parameter dialog.
struct TReportParameter {
    std::string Name, Caption, Type = "string", Value;
    bool Asked = false;  // true when the user must be asked before a run
};

// A template's dataset: one SQL statement run through the program's connection with parameters.
struct TReportDataSet {
    std::string Name, SQL;
    std::vector<std::string> Parameters;  // names of report parameters, bound as $1, $2 ... in order
};

class TReport : public TBandSet, public TDocumentInfo {
public:
    std::string Name;
    TReportPage Page;
    TReportFont Font;                    // the default font of new texts
    int Copies = 1;
    bool Duplex = false;
    std::map<std::string, std::string> Variables;  // set by the caller ("sTituloRep", "sPeriodo" ...)
    std::vector<TReportParameter> Parameters;
    std::vector<TReportDataSet> DataSets;
    // A panel beside the bands on every page, full height (aligned Left or Right).
    std::unique_ptr<TReportPanel> SidePanel;
    // Objects drawn behind everything on every page, placed in the print area (a watermark).
    std::unique_ptr<TReportPanel> Watermark;
    std::function<void(TReport& self, bool& print)> BeforeReportPrint;

    TReportText& AddText(TReportPanel& where, std::string text, double left, double top, double width, double height);
    void SetVariable(const std::string& name, std::string value) { Variables[name] = std::move(value); }
    void SetParameter(const std::string& name, std::string value);
    const TReportParameter* FindParameter(const std::string& name) const;
    // Binds sources by dataset name in this report and its sub-reports.
    void BindSource(const std::string& dataSetName, TRecordSource* source);
    // Ends the page after the band that is printing (called from a hook).
    void NewPage() { newPageRequested_ = true; }
    bool TakeNewPageRequest() { bool r = newPageRequested_; newPageRequested_ = false; return r; }

private:
    bool newPageRequested_ = false;
};

// Scales a report form as a screen of another density would (positions, sizes, band heights,
// fonts, barcode modules; the paper and its margins stay): a layout designed at 96 units per
// inch printed at `factor` times its size.
void ScaleReport(TReport& report, double factor);

// Reports printed as one job; each numbered from its own page 1.
struct TReportJob : TDocumentInfo {
    std::vector<TReport*> Reports;
    int Copies = 1;
};

// A column of a listing's line: its caption, its text ("[field]", "[field:mask]"), its share of
// the line's width, and whether it is right-aligned.
struct TReportColumn {
    std::string Caption, Text;
    double Share = 1;
    bool Right = false;
};
// One line of `columns` in `band` at `top`, across `width` split by their shares: the captions
// (bold) or the texts, each 4 units narrower than its column.
void AddColumnLine(TReport& report, TReportBand& band, const std::vector<TReportColumn>& columns, double width,
                   double top, bool captions, double height = 14);
// Where column `index` of such a line starts, and how wide it is.
double ColumnLeft(const std::vector<TReportColumn>& columns, size_t index, double width);
double ColumnWidth(const std::vector<TReportColumn>& columns, size_t index, double width);

}  // namespace vantre
