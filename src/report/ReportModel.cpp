/*
 * Builds a report's band tree, binds record sources to it, scales it and splits listing lines into
 * columns. A band may own a sub-report, which is a band set again, so binding and scaling walk the
 * tree recursively. Both reach only what exists when they are called: bands or sub-reports added
 * later must be bound and scaled separately. Print order within a kind rests on each band's Top,
 * which AddBand assigns, BandsOf sorts by and scaling leaves alone.
 */
#include "report/ReportModel.h"

#include <algorithm>

#include "base/ProtectedValue.h"
#include "base/Text.h"

namespace vantre {

TReportPage TReportPage::A4(bool landscape) {
    TReportPage p;
    // 210 x 297 mm at 96 units per inch is 793.7 x 1122.5, rounded to whole units.
    p.Width = landscape ? 1123 : 794;
    p.Height = landscape ? 794 : 1123;
    return p;
}

TReportPage TReportPage::Letter(bool landscape) {
    TReportPage p;
    p.Width = landscape ? 1056 : 816;
    p.Height = landscape ? 816 : 1056;
    return p;
}

TReportPage TReportPage::Roll(double width) {
    TReportPage p;
    p.Width = width;
    p.Height = 0;
    return p;
}

void TReportPage::SetMarginsMM(double left, double top, double right, double bottom) {
    MarginLeft = MMToUnits(left);
    MarginTop = MMToUnits(top);
    MarginRight = MMToUnits(right);
    MarginBottom = MMToUnits(bottom);
}

void TReportImage::SetBytesText(const std::string& base64) {
    std::string bytes;
    // Decoding goes into a local string, so a failure throws with the earlier Bytes still in
    // place.
    if (!DecodeBase64(Trim(base64), bytes)) throw EReportError("Imagem inválida em " + Name);
    Bytes = std::move(bytes);
}

TSubReport& TReportBand::AddSubReport() {
    // A second call destroys the earlier sub-report, and references to it dangle.
    SubReport = std::make_unique<TSubReport>();
    return *SubReport;
}

TReportBand& TBandSet::AddBand(TBandKind kind, double height, std::string name) {
    auto b = std::make_unique<TReportBand>();
    b->BandKind = kind;
    b->Height = height;
    b->Name = std::move(name);
    // a band added later prints after the ones of its kind added before it
    double top = 0;
    // With Tops 0 and 5 already in this kind the new band gets 6; the first of a kind gets 0.
    for (auto& o : Bands)
        if (o->BandKind == kind) top = std::max(top, o->Top + 1);
    b->Top = top;
    Bands.push_back(std::move(b));
    // The band lives on the heap, so this reference survives later growth of Bands.
    return *Bands.back();
}

TReportBand* TBandSet::FindBand(const std::string& name) {
    for (auto& b : Bands)
        if (b->Name == name) return b.get();
    return nullptr;
}

std::vector<TReportBand*> TBandSet::BandsOf(TBandKind kind) const {
    std::vector<TReportBand*> out;
    for (auto& b : Bands)
        if (b->BandKind == kind) out.push_back(b.get());
    // The sort orders a list of borrowed pointers; a Top changed afterwards does not reorder a
    // list already returned.
    std::stable_sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Top < b->Top; });
    return out;
}

TReportText& TReport::AddText(TReportPanel& where, std::string text, double left, double top, double width, double height) {
    auto& t = where.Add<TReportText>();
    t.Text = std::move(text);
    // The font is copied now, so a later change of the report's Font does not reach this text.
    t.Font = Font;
    t.Left = left;
    t.Top = top;
    t.Width = width;
    t.Height = height;
    return t;
}

void TReport::SetParameter(const std::string& name, std::string value) {
    for (auto& p : Parameters)
        if (SameText(p.Name, name)) {
            // Only the value changes; Caption, Type and Asked stay as declared.
            p.Value = std::move(value);
            return;
        }
    TReportParameter p;
    p.Name = name;
    p.Value = std::move(value);
    Parameters.push_back(std::move(p));
}

const TReportParameter* TReport::FindParameter(const std::string& name) const {
    // The pointer goes into the vector, so adding a parameter may invalidate it.
    for (auto& p : Parameters)
        if (SameText(p.Name, name)) return &p;
    return nullptr;
}

namespace {
void Bind(TBandSet& set, const std::string& name, TRecordSource* source) {
    // The walk goes on after a match, so several sets of the same name share one source.
    if (SameText(set.DataSetName, name)) set.Source = source;
    for (auto& b : set.Bands)
        if (b->SubReport) Bind(*b->SubReport, name, source);
}
}  // namespace

namespace {
void ScaleObject(TReportObject& o, double f);
void ScaleSet(TBandSet& set, double f);

void ScaleObject(TReportObject& o, double f) {
    o.Left *= f;
    if (!dynamic_cast<TReportBand*>(&o)) o.Top *= f;  // a band's Top is its print order
    o.Width *= f;
    o.Height *= f;
    if (auto* t = dynamic_cast<TReportText*>(&o)) {
        t->Font.Size *= f;
        t->MinFontSize *= f;
    } else if (auto* b = dynamic_cast<TReportBarcode*>(&o)) {
        // A width of 0 stays 0, so a code stretched over its box still is.
        b->ModuleWidth *= f;
    }
    if (auto* p = dynamic_cast<TReportPanel*>(&o))
        for (auto& c : p->Objects) ScaleObject(*c, f);
    // A band is a panel too, so it passes both tests: its children scale above, its sub-report
    // here.
    if (auto* band = dynamic_cast<TReportBand*>(&o)) {
        band->ColumnSpacing *= f;
        if (band->SubReport) ScaleSet(*band->SubReport, f);
    }
}

void ScaleSet(TBandSet& set, double f) {
    for (auto& b : set.Bands) ScaleObject(*b, f);
}
}  // namespace

void ScaleReport(TReport& report, double factor) {
    // Factors compound over calls: 1.5 applied twice gives 2.25.
    if (factor <= 0 || factor == 1) return;
    ScaleSet(report, factor);
    // Texts a hook adds after scaling copy this font, so it must scale as well.
    report.Font.Size *= factor;
    if (report.SidePanel) ScaleObject(*report.SidePanel, factor);
    if (report.Watermark) ScaleObject(*report.Watermark, factor);
}

void TReport::BindSource(const std::string& dataSetName, TRecordSource* source) { Bind(*this, dataSetName, source); }

namespace {

double Shares(const std::vector<TReportColumn>& columns) {
    double total = 0;
    for (const auto& c : columns) total += c.Share;
    // The fallback of 1 avoids dividing by zero when there are no columns or all shares are 0.
    return total > 0 ? total : 1;
}

}  // namespace

double ColumnWidth(const std::vector<TReportColumn>& columns, size_t index, double width) {
    // Shares 2, 1, 1 over 400 units give 200, 100 and 100. An index out of range throws here,
    // while ColumnLeft stops at the last column's end.
    return width * columns.at(index).Share / Shares(columns);
}

double ColumnLeft(const std::vector<TReportColumn>& columns, size_t index, double width) {
    double x = 0;
    for (size_t i = 0; i < index && i < columns.size(); ++i) x += ColumnWidth(columns, i, width);
    return x;
}

void AddColumnLine(TReport& report, TReportBand& band, const std::vector<TReportColumn>& columns, double width,
                   double top, bool captions, double height) {
    double x = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const TReportColumn& c = columns[i];
        const double w = ColumnWidth(columns, i, width);
        auto& t = report.AddText(band, captions ? c.Caption : c.Text, x, top, w - 4, height);
        t.Font.Bold = captions;
        if (c.Right) t.HAlign = THAlign::Right;
        x += w;
    }
}

}  // namespace vantre
