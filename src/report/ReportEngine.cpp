/*
 * Turns a report's bands and records into pages of absolutely placed draw items. Bands go through
 * the same path: hooks and placeholders are resolved, heights measured, objects placed relative to
 * the band's corner, and the result shifted onto the open page, after a page break when a body
 * band does not fit. One stack of record sources and one of totals decide what a placeholder
 * reads, innermost first. Page numbers stay as placeholders until the page count is known, and a
 * last pass fills them in.
 */
#include "report/ReportEngine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <functional>
#include <sstream>

#include "base/DateTime.h"
#include "base/Format.h"
#include "base/Text.h"

namespace vantre {

namespace {

// An object after its hook ran: whether it prints, its text and font, its grown height.
struct Resolved {
    TReportObject* Obj = nullptr;
    bool Print = true;
    std::string Text;
    // A copy, so shrinking text to fit leaves the font of the report's own object as it was.
    TReportFont Font;
    // Zero until Measure runs; Needed and Place read it, so they must come after.
    double Height = 0;
    std::vector<Resolved> Children;
};

constexpr double kMinFontStep = 0.5;

// Totals of a group or of a whole band set: "[Sum(field)]" and "[Count]".
struct Aggregate {
    std::map<std::string, double> Sum;
    int Count = 0;
};

bool ParseNumber(const std::string& text, double& v) {
    // Dots are dropped only when the text does not parse as it stands: "1.234,56" is tried again
    // as "1234,56".
    if (TryStrToFloat(text, v)) return true;
    return TryStrToFloat(StringReplaceAll(text, ".", ""), v);  // "1.234,56"
}

// The fields named in "Sum(...)" anywhere in the objects.
void SumFields(const TReportPanel& panel, std::vector<std::string>& out) {
    // Each field goes in once, so a field used in two totals is still added once per record.
    // "[Sum(Total):0.00]" gives "Total"; without a closing parenthesis the search in that text
    // ends. Nested panels are walked too.
    for (auto& o : panel.Objects) {
        if (auto* t = dynamic_cast<const TReportText*>(o.get())) {
            for (size_t at = t->Text.find("[Sum("); at != std::string::npos; at = t->Text.find("[Sum(", at + 1)) {
                const size_t close = t->Text.find(')', at);
                if (close == std::string::npos) break;
                const std::string f = t->Text.substr(at + 5, close - at - 5);
                if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
            }
        } else if (auto* p = dynamic_cast<const TReportPanel*>(o.get())) {
            SumFields(*p, out);
        }
    }
}

// The state of one layout run. Position, stacks and pages are members and the pages are moved out
// at the end, so an instance serves a single Run.
class Layout {
public:
    Layout(TReport& report, TTextMeasurer& measurer) : report_(report), m_(measurer) {}

    std::vector<TPreparedPage> Run() {
        bool print = true;
        if (report_.BeforeReportPrint) report_.BeforeReportPrint(report_, print);
        if (!print) return {};
        const auto& pg = report_.Page;
        contentLeft_ = pg.MarginLeft;
        contentWidth_ = pg.Width - pg.MarginLeft - pg.MarginRight;
        // The side panel takes its width from the bands. With a page 794 wide, margins of 38 and a
        // panel of 100, the bands get 618, starting at 138, or at 38 when the panel is on the
        // right.
        if (report_.SidePanel && report_.SidePanel->Visible) {
            contentWidth_ -= report_.SidePanel->Width;
            if (report_.SidePanel->Align != TAlign::Right) contentLeft_ += report_.SidePanel->Width;
        }
        if (contentWidth_ <= 0) throw EReportError("As margens do relatório não deixam espaço para impressão");
        StartPage();
        PrintSet(report_, true);
        FinishPage();
        // Must follow FinishPage: the page count is final only now, and the last page's footers
        // hold placeholders too.
        ResolvePageNumbers();
        return std::move(pages_);
    }

private:
    TReport& report_;
    TTextMeasurer& m_;
    std::vector<TPreparedPage> pages_;
    // Not owned. A band set without a source pushes null, which keeps push and pop paired; Lookup
    // steps over it.
    std::vector<TRecordSource*> sources_;  // innermost last
    // Points at totals that live in a running PrintSet. Only the last entry is read, so a
    // sub-report's totals hide those of the set around it.
    std::vector<const Aggregate*> aggs_;   // the totals "[Sum()]" reads, innermost last
    double y_ = 0, contentLeft_ = 0, contentWidth_ = 0, footerReserve_ = 0;
    // bodyOnPage_ stops a break that would leave a page with nothing but headers and footers.
    // breakPending_ holds a requested break until PrintBody has another band, so a request after
    // the last band adds no empty page.
    bool bodyOnPage_ = false, breakPending_ = false;
    // Advances with each band that prints, headers and footers included, so the items of one print
    // share a number.
    int row_ = 0;
    // multi-column details
    TReportBand* columnBand_ = nullptr;
    int column_ = 0;
    // The tallest print of the current row; y_ moves down by it when the row is full or the
    // columns end.
    double columnRowHeight_ = 0;

    // ----- text placeholders
    std::string Lookup(const std::string& name, bool& found) const {
        // Sources come first, from the innermost out, then variables, parameters and the built-in
        // date and time, so a field hides a variable of the same name. An empty value still counts
        // as found.
        found = true;
        std::string v;
        for (auto it = sources_.rbegin(); it != sources_.rend(); ++it)
            if (*it && (*it)->FieldText(name, v)) return v;
        for (auto& [k, val] : report_.Variables)
            if (SameText(k, name)) return val;
        if (auto* p = report_.FindParameter(name)) return p->Value;
        if (SameText(name, "Date")) return FormatDateTime("dd/mm/yyyy", Now());
        if (SameText(name, "Time")) return FormatDateTime("hh:nn:ss", Now());
        found = false;
        return {};
    }

    // "name" or "name:mask" (a FormatFloat mask for numeric values).
    std::string Value(const std::string& marcador, bool& found) const {
        std::string name = marcador, mask;
        const size_t colon = marcador.find(':');
        // Split at the first colon: "Total:0.00" is the name "Total" with the mask "0.00".
        if (colon != std::string::npos) {
            name = marcador.substr(0, colon);
            mask = marcador.substr(colon + 1);
        }
        std::string v;
        double number = 0;
        bool isNumber = false;
        found = false;
        if (StartsText("Sum(", name) && name.back() == ')' && !aggs_.empty()) {
            const auto& sums = aggs_.back()->Sum;
            // Cuts off "Sum(" and the closing parenthesis: "Sum(Valor)" has 10 characters, so 5
            // are taken from position 4. A field with no numeric value so far has no entry and
            // prints as 0.
            auto it = sums.find(name.substr(4, name.size() - 5));
            number = it == sums.end() ? 0 : it->second;
            isNumber = found = true;
        } else if (SameText(name, "Count") && !aggs_.empty()) {
            number = aggs_.back()->Count;
            isNumber = found = true;
        } else {
            v = Lookup(name, found);
            // Without a mask the field's text goes out exactly as the source gave it; with one,
            // text that is not a number also stays unchanged.
            if (found && !mask.empty()) isNumber = ParseNumber(v, number);
        }
        if (!found) return {};
        if (isNumber) return mask.empty() ? FloatToStr(number) : FormatFloat(mask, number);
        return v;
    }

    // Replaces the bracketed names in one pass from left to right. Inserted values are not scanned
    // again here, an unknown name stays with its brackets, and an opening bracket without a
    // closing one ends the pass with the rest copied as it is.
    std::string Expand(const std::string& text) const {
        std::string out;
        size_t i = 0;
        while (i < text.size()) {
            size_t open = text.find('[', i);
            if (open == std::string::npos) break;
            size_t close = text.find(']', open + 1);
            if (close == std::string::npos) break;
            out.append(text, i, open - i);
            const std::string name = text.substr(open + 1, close - open - 1);
            bool found = false;
            std::string v;
            // Page names are left in place for ResolvePageNumbers, even when a source has a field
            // so named.
            if (!SameText(name, "Page") && !SameText(name, "PageCount") && name != "PAGE#" && name != "TOTALPAGES#")
                v = Value(name, found);
            out += found ? v : text.substr(open, close - open + 1);
            i = close + 1;
        }
        out.append(text, i, std::string::npos);
        return out;
    }

    // What a hook gets to see. A body band's hooks run before the break that may move the band, so
    // Page is the page open at that moment. RecNo is 1 when the innermost set has no source.
    TPrintContext Context() {
        TPrintContext c;
        c.Report = &report_;
        c.Source = sources_.empty() ? nullptr : sources_.back();
        c.Page = int(pages_.size());
        c.RecNo = c.Source ? c.Source->RecNo() : 1;
        return c;
    }

    // ----- hooks and measures
    Resolved Resolve(TReportObject& o, bool hooks = true) {
        // The hook runs first because it may change the visibility, text and font read below. With
        // hooks off, the object is taken as it stands, which lets footers be measured without
        // running their hooks twice.
        Resolved r;
        r.Obj = &o;
        if (hooks && o.BeforePrint) {
            bool print = true;
            o.BeforePrint(o, Context(), print);
            r.Print = print;
        }
        r.Print = r.Print && o.Visible;
        // Children are resolved even when the panel itself does not print, so their hooks still
        // run.
        if (auto* panel = dynamic_cast<TReportPanel*>(&o)) {
            // objects a hook adds while the panel resolves are taken too (index walk)
            for (size_t i = 0; i < panel->Objects.size(); ++i) r.Children.push_back(Resolve(*panel->Objects[i], hooks));
        }
        if (auto* t = dynamic_cast<TReportText*>(&o)) {
            if (t->Literal) {
                r.Text = t->Text;
            } else if (!t->DataField.empty()) {
                bool found = false;
                // An unknown data field prints as empty text, unlike an unknown name inside
                // brackets, which stays visible.
                r.Text = Value(t->DataField, found);
            } else {
                r.Text = Expand(t->Text);
            }
            r.Font = t->Font;
        }
        return r;
    }

    // Settles the final font size and height of a resolved object. One that does not print keeps
    // its set height, and Needed and Place skip it.
    void Measure(Resolved& r) {
        TReportObject& o = *r.Obj;
        r.Height = o.Height;
        if (!r.Print) return;
        if (auto* t = dynamic_cast<TReportText*>(&o)) {
            // Rotated text neither shrinks nor grows.
            if (t->Angle != 0) return;
            if (t->ShrinkToFit) {
                // From size 10 with a minimum of 8 the sizes tried are 9.5, 9, 8.5 and 8; text
                // still too large then prints at 8. The step count bounds the loop.
                for (int step = 0; step < 200 && r.Font.Size - kMinFontStep >= t->MinFontSize && !Fits(*t, r); ++step)
                    r.Font.Size -= kMinFontStep;
            }
            if (t->AutoGrow) {
                // Measured after shrinking, so the height belongs to the font that prints. A width
                // of 0 means no wrapping, and the set height is the least the object gets.
                const double h = m_.TextHeight(r.Text, r.Font, t->WordWrap ? t->Width : 0);
                r.Height = std::max(o.Height, std::ceil(h));
            }
        } else if (auto* p = dynamic_cast<TReportPanel*>(&o)) {
            // Children first: the panel's own height is worked out from theirs.
            for (auto& c : r.Children) Measure(c);
            if (p->AutoSize) r.Height = std::max(o.Height, Needed(r.Children));
        }
    }

    bool Fits(const TReportText& t, const Resolved& r) {
        // Wrapped text of fixed height is judged by its height, other text by its width, even
        // wrapped text that may grow. The half unit absorbs small measuring differences.
        if (t.WordWrap && !t.AutoGrow) return m_.TextHeight(r.Text, r.Font, t.Width) <= t.Height + 0.5;
        return m_.TextWidth(r.Text, r.Font) <= t.Width + 0.5;
    }

    // The height the objects need: free objects from the top, aligned ones stacked.
    static double Needed(const std::vector<Resolved>& items) {
        // Top and bottom objects add up, while those side by side count once by the tallest. Top
        // 20, bottom 10, left 30 and client 25 need 60; a free object at 50 with height 15 raises
        // that to 65.
        double topSum = 0, bottomSum = 0, free = 0, side = 0;
        for (auto& c : items) {
            if (!c.Print) continue;
            switch (c.Obj->Align) {
                case TAlign::Top: topSum += c.Height; break;
                case TAlign::Bottom: bottomSum += c.Height; break;
                case TAlign::Left:
                case TAlign::Right:
                case TAlign::LeftTop:
                case TAlign::RightTop:
                case TAlign::Client: side = std::max(side, c.Height); break;
                default: free = std::max(free, c.Obj->Top + c.Height); break;
            }
        }
        return std::max(free, topSum + bottomSum + side);
    }

    // ----- placing
    void Place(const std::vector<Resolved>& items, double x, double y, double w, double h, TBandKind kind,
               std::vector<TDrawItem>& out) {
        // The rectangle still free. Aligned objects cut their part from it in list order, so the
        // order of the objects matters: in a width of 200, a left object of 50 leaves the next
        // client object 150, starting at 50.
        double l = x, t = y, r = x + w, b = y + h;
        for (auto& c : items) {
            if (!c.Print) continue;
            TReportObject& o = *c.Obj;
            // Free objects keep their offset from the container's corner, whatever the aligned
            // ones have taken.
            double ox = x + o.Left, oy = y + o.Top, ow = o.Width, oh = c.Height;
            switch (o.Align) {
                case TAlign::Top: ox = l; oy = t; ow = r - l; t += oh; break;
                case TAlign::Bottom: ox = l; oy = b - oh; ow = r - l; b -= oh; break;
                case TAlign::Left: ox = l; oy = t; oh = b - t; l += ow; break;
                case TAlign::Right: ox = r - ow; oy = t; oh = b - t; r -= ow; break;
                // A client object does not reduce the free rectangle, so aligned objects listed
                // after it land on top of it.
                case TAlign::Client: ox = l; oy = t; ow = r - l; oh = b - t; break;
                // Keeps its own height, unlike Left, yet takes its width from the free rectangle
                // all the way down.
                case TAlign::LeftTop: ox = l; oy = t; l += ow; break;
                case TAlign::RightTop: ox = r - ow; oy = t; r -= ow; break;
                default: break;
            }
            Emit(c, ox, oy, ow, oh, kind, out);
        }
    }

    // Turns one placed object into draw items. Their order is the drawing order: the fill goes in
    // first so that the content covers it.
    void Emit(const Resolved& c, double x, double y, double w, double h, TBandKind kind, std::vector<TDrawItem>& out) {
        TReportObject& o = *c.Obj;
        auto item = [&](TDrawItem::Type type) {
            TDrawItem d;
            d.Kind = type;
            d.X = x;
            d.Y = y;
            d.W = w;
            d.H = h;
            d.Band = kind;
            d.Row = row_;
            return d;
        };
        if (!o.Fill.IsNone()) {
            auto d = item(TDrawItem::Type::Rect);
            d.Fill = o.Fill;
            if (auto* s = dynamic_cast<TReportShape*>(&o)) d.Radius = s->Radius;
            out.push_back(std::move(d));
        }
        if (auto* t = dynamic_cast<TReportText*>(&o)) {
            auto d = item(TDrawItem::Type::Text);
            d.Text = c.Text;
            d.Font = c.Font;
            d.HAlign = t->HAlign;
            d.VAlign = t->VAlign;
            d.Wrap = t->WordWrap;
            d.Angle = t->Angle;
            d.Literal = t->Literal;
            out.push_back(std::move(d));
            if (t->Frame) {
                auto f = item(TDrawItem::Type::Rect);
                f.Pen = clr::Black;
                out.push_back(std::move(f));
            }
        } else if (auto* l = dynamic_cast<TReportLine*>(&o)) {
            auto d = item(TDrawItem::Type::Line);
            // The direction decides which side of the box becomes zero; the other gives the line's
            // length.
            if (l->Vertical) d.W = 0; else d.H = 0;
            d.Pen = l->Color;
            d.PenWidth = l->PenWidth;
            out.push_back(std::move(d));
        } else if (auto* s = dynamic_cast<TReportShape*>(&o)) {
            if (!s->Color.IsNone()) {
                auto d = item(TDrawItem::Type::Rect);
                d.Pen = s->Color;
                d.PenWidth = s->PenWidth;
                d.Radius = s->Radius;
                out.push_back(std::move(d));
            }
        } else if (auto* im = dynamic_cast<TReportImage*>(&o)) {
            auto bytes = ImageBytes(*im);
            if (bytes) {
                auto d = item(TDrawItem::Type::Image);
                d.Image = std::move(bytes);
                d.Mode = im->Mode;
                d.Centered = im->Centered;
                d.Opacity = im->Opacity;
                out.push_back(std::move(d));
            }
        } else if (auto* bc = dynamic_cast<TReportBarcode*>(&o)) {
            if (!bc->Data.empty()) {
                if (bc->Type == TBarcodeKind::QRCode) {
                    auto d = item(TDrawItem::Type::Matrix);
                    d.Matrix = std::make_shared<const TQRMatrix>(EncodeQRCode(bc->Data, 1));
                    d.Fill = bc->Color;
                    out.push_back(std::move(d));
                } else {
                    auto d = item(TDrawItem::Type::Bars);
                    d.Bars = EncodeCode128(bc->Data, bc->Type == TBarcodeKind::Code128C ? TCode128Mode::SubsetC
                                                                                         : TCode128Mode::Auto);
                    // With a module width the bars take their natural size, capped at the box and
                    // centred: 101 modules of 1.5 in a box of 200 are 151.5 wide and start 24.25
                    // in. Without one they fill the box.
                    if (bc->ModuleWidth > 0) {
                        int modules = 0;
                        for (int b : d.Bars) modules += b;
                        d.W = std::min(w, modules * bc->ModuleWidth);
                        if (d.W < w) d.X = x + (w - d.W) / 2;
                    }
                    d.Fill = bc->Color;
                    out.push_back(std::move(d));
                }
            }
        } else if (auto* p = dynamic_cast<TReportPanel*>(&o)) {
            // Frame before children, so the children are drawn over it.
            if (p->Frame) {
                auto f = item(TDrawItem::Type::Rect);
                f.Pen = clr::Black;
                out.push_back(std::move(f));
            }
            Place(c.Children, x, y, w, h, kind, out);
        }
    }

    // Loaded pictures by report object, each with the key of its content. Draw items share the
    // bytes, so a logo repeated on many pages is held once.
    std::map<const TReportImage*, std::pair<std::string, std::shared_ptr<const std::string>>> images_;

    std::shared_ptr<const std::string> ImageBytes(const TReportImage& im) {
        auto& slot = images_[&im];
        // The key changes when a hook puts another picture in the same object between records,
        // which forces a reload. The prefixes keep a file name from matching the key of in-memory
        // bytes.
        const std::string key = im.Bytes.empty() ? "f:" + im.FileName : "b:" + std::to_string(im.Bytes.size()) + ":" +
                                                                            std::to_string(std::hash<std::string>{}(im.Bytes));
        if (slot.second && slot.first == key) return slot.second;
        std::string bytes = im.Bytes;
        if (bytes.empty() && !im.FileName.empty()) {
            std::ifstream f(im.FileName, std::ios::binary);
            if (!f) return nullptr;  // a missing logo prints nothing
            std::ostringstream ss;
            ss << f.rdbuf();
            bytes = ss.str();
        }
        // Nothing is stored for a failed or empty load, so the next print tries the file again.
        if (bytes.empty()) return nullptr;
        slot = {key, std::make_shared<const std::string>(std::move(bytes))};
        return slot.second;
    }

    // ----- bands and pages
    struct BandOut {
        double Height = 0;
        std::vector<TDrawItem> Items;  // relative to the band's top left
    };

    // Builds a band without touching the page, so the caller can learn its height and break the
    // page before placing it. False means that the hook or Visible suppressed it; then out is
    // unchanged and no row number is used.
    bool LayoutBand(TReportBand& band, double width, BandOut& out) {
        bool print = true;
        if (band.BeforeBandPrint) band.BeforeBandPrint(band, Context(), print);
        if (!print || !band.Visible) return false;
        Resolved r;
        r.Obj = &band;
        // The index loop also takes objects that a hook appends to the band during the walk.
        for (size_t i = 0; i < band.Objects.size(); ++i) r.Children.push_back(Resolve(*band.Objects[i]));
        for (auto& c : r.Children) Measure(c);
        out.Height = band.AutoSize ? std::max(band.Height, Needed(r.Children)) : band.Height;
        // Must come before any item is made, as the items carry this number.
        ++row_;
        if (!band.Fill.IsNone()) {
            TDrawItem d;
            d.Kind = TDrawItem::Type::Rect;
            d.W = width;
            d.H = out.Height;
            d.Fill = band.Fill;
            d.Band = band.BandKind;
            d.Row = row_;
            out.Items.push_back(std::move(d));
        }
        Place(r.Children, 0, 0, width, out.Height, band.BandKind, out.Items);
        // The frame goes in last and so lies over the content, as the fill above lies under it.
        if (band.Frame) {
            TDrawItem d;
            d.Kind = TDrawItem::Type::Rect;
            d.W = width;
            d.H = out.Height;
            d.Pen = clr::Black;
            d.Band = band.BandKind;
            d.Row = row_;
            out.Items.push_back(std::move(d));
        }
        return true;
    }

    double BottomLimit() const {
        const auto& pg = report_.Page;
        // A limit no band reaches: an unlimited page grows with its content and gets its height in
        // FinishPage.
        if (pg.Unlimited()) return 1e12;
        // With a height of 1123, a bottom margin of 38 and footers of 40, bands may reach down to
        // 1045.
        return pg.Height - pg.MarginBottom - footerReserve_;
    }

    // The room the page footers take, measured when the page's headers are out (their hooks may
    // have hidden or filled footers); the footers' own hooks run when they print.
    void MeasureFooters() {
        // The reserve holds for the whole page: a footer that its own hook hides later still keeps
        // its room free.
        footerReserve_ = 0;
        for (auto* b : report_.BandsOf(TBandKind::PageFooter)) {
            if (!b->Visible) continue;
            double h = b->Height;
            if (b->AutoSize) {
                std::vector<Resolved> children;
                for (auto& o : b->Objects) children.push_back(Resolve(*o, false));
                for (auto& c : children) Measure(c);
                h = std::max(h, Needed(children));
            }
            footerReserve_ += h;
        }
    }

    // Moves the items out of the band, so a BandOut can be put only once.
    void Put(BandOut& b, double x, double y) {
        auto& items = pages_.back().Items;
        for (auto& d : b.Items) {
            d.X += x;
            d.Y += y;
            items.push_back(std::move(d));
        }
    }

    void StartPage() {
        const auto& pg = report_.Page;
        TPreparedPage page;
        page.Width = pg.Width;
        page.Height = pg.Height;
        pages_.push_back(std::move(page));
        y_ = pg.MarginTop;
        bodyOnPage_ = false;
        columnBand_ = nullptr;
        // Headers read the report's own records. Without the swap, a break inside a sub-report
        // would let them pick up fields of the sub-report's source; the stack is put back for the
        // band that caused the break.
        auto saved = sources_;
        sources_.clear();
        sources_.push_back(report_.Source);
        for (auto* b : report_.BandsOf(TBandKind::PageHeader)) PrintFixed(*b);
        if (pages_.size() == 1)
            for (auto* b : report_.BandsOf(TBandKind::Title)) PrintFixed(*b);
        for (auto* b : report_.BandsOf(TBandKind::ColumnHeader)) PrintFixed(*b);
        MeasureFooters();
        sources_ = saved;
    }

    // Prints without checking for room: this runs while the page is being started, and a break
    // here would start another page with the same headers.
    void PrintFixed(TReportBand& b) {
        BandOut out;
        if (!LayoutBand(b, contentWidth_, out)) return;
        Put(out, contentLeft_, y_);
        y_ += out.Height;
    }

    void FinishPage() {
        // First, so that y_ includes a column row that is only partly filled.
        EndColumns();
        const auto& pg = report_.Page;
        // The footers are all laid out before any is placed, because their start depends on their
        // total height.
        std::vector<BandOut> footers;
        double total = 0;
        for (auto* b : report_.BandsOf(TBandKind::PageFooter)) {
            BandOut out;
            if (LayoutBand(*b, contentWidth_, out)) {
                total += out.Height;
                footers.push_back(std::move(out));
            }
        }
        // Footers sit on the bottom margin, but move down when the body already reaches further.
        // On an unlimited page they follow the body directly.
        double fy = pg.Unlimited() ? y_ : std::max(y_, pg.Height - pg.MarginBottom - total);
        for (auto& f : footers) {
            const double h = f.Height;
            Put(f, contentLeft_, fy);
            fy += h;
        }
        y_ = std::max(y_, fy);
        // An unlimited page's height is known only here, and the watermark and side panel below
        // are sized from it.
        if (pg.Unlimited()) pages_.back().Height = std::ceil(y_ + pg.MarginBottom);
        if (report_.Watermark) {
            Resolved r = Resolve(*report_.Watermark);
            Measure(r);
            if (r.Print) {
                std::vector<TDrawItem> behind;
                Emit(r, pg.MarginLeft, pg.MarginTop, pg.Width - pg.MarginLeft - pg.MarginRight,
                     pages_.back().Height - pg.MarginTop - pg.MarginBottom, TBandKind::PageHeader, behind);
                auto& items = pages_.back().Items;
                // Inserted at the front so that it is drawn behind everything already on the page.
                items.insert(items.begin(), std::make_move_iterator(behind.begin()), std::make_move_iterator(behind.end()));
            }
        }
        if (report_.SidePanel && report_.SidePanel->Visible) {
            Resolved r = Resolve(*report_.SidePanel);
            Measure(r);
            if (r.Print) {
                const double w = report_.SidePanel->Width;
                const double x = report_.SidePanel->Align == TAlign::Right ? pg.Width - pg.MarginRight - w : pg.MarginLeft;
                const double h = pages_.back().Height - pg.MarginTop - pg.MarginBottom;
                Emit(r, x, pg.MarginTop, w, h, TBandKind::PageHeader, pages_.back().Items);
            }
        }
    }

    void NewPage() {
        FinishPage();
        StartPage();
    }

    void EndColumns() {
        // Adds the height of an unfinished row. After a full row the height is already counted and
        // reset, so nothing is added twice.
        if (columnBand_) {
            y_ += columnRowHeight_;
            columnBand_ = nullptr;
            column_ = 0;
            columnRowHeight_ = 0;
        }
    }

    // A body band: breaks the page when it does not fit.
    bool PrintBody(TReportBand& b) {
        const bool limited = !report_.Page.Unlimited();
        if (b.Columns > 1 && b.BandKind == TBandKind::Detail) return PrintColumn(b);
        EndColumns();
        BandOut out;
        // Laid out before the break checks, since the hooks can change both the height and
        // PageBreakBefore. Items are relative to the band, so a break needs no second layout.
        if (!LayoutBand(b, contentWidth_, out)) return false;
        // the band's hook may have asked for a break before it (PageBreakBefore)
        if ((breakPending_ || b.PageBreakBefore) && bodyOnPage_) NewPage();
        breakPending_ = false;
        // A band too tall for a page prints on a fresh one and runs past the limit. The 0.01 keeps
        // rounding from breaking a page that is exactly full.
        if (limited && bodyOnPage_ && y_ + out.Height > BottomLimit() + 0.01) NewPage();
        double at = y_;
        // Rests on the footer area; y_ then stands at the limit, so the next body band with any
        // height goes to a new page.
        if (b.AlignToBottom && limited) at = std::max(y_, BottomLimit() - out.Height);
        const double h = out.Height;
        Put(out, contentLeft_, at);
        y_ = at + h;
        bodyOnPage_ = true;
        if (report_.TakeNewPageRequest()) breakPending_ = true;
        return true;
    }

    bool PrintColumn(TReportBand& b) {
        const int n = b.Columns;
        // A content width of 700 with 3 columns and a spacing of 20 gives columns of 220, starting
        // at 0, 240 and 480.
        const double colW = (contentWidth_ - (n - 1) * b.ColumnSpacing) / n;
        const double w = b.Width > 0 ? std::min(b.Width, colW) : colW;
        if (columnBand_ != &b) {
            EndColumns();
            columnBand_ = &b;
        }
        BandOut out;
        if (!LayoutBand(b, w, out)) return false;
        // Checked at the first column only, so the prints of a row stay together on one page.
        if (column_ == 0 && !report_.Page.Unlimited() && bodyOnPage_ && y_ + out.Height > BottomLimit() + 0.01) {
            NewPage();
            // StartPage cleared it; left null, EndColumns would not count this row's height if no
            // further print followed.
            columnBand_ = &b;
        }
        const double h = out.Height;
        Put(out, contentLeft_ + column_ * (colW + b.ColumnSpacing), y_);
        columnRowHeight_ = std::max(columnRowHeight_, h);
        bodyOnPage_ = true;
        if (++column_ >= n) {
            y_ += columnRowHeight_;
            column_ = 0;
            columnRowHeight_ = 0;
        }
        return true;
    }

    void PrintWithSub(TReportBand& b) {
        // A band that is suppressed takes its sub-report with it.
        if (PrintBody(b) && b.SubReport) PrintSet(*b.SubReport, false);
    }

    std::string GroupValue(const TReportBand& b) const {
        bool found = false;
        // Without a group field the value never changes, so the whole set forms one group.
        return b.GroupField.empty() ? std::string() : Lookup(b.GroupField, found);
    }

    // Prints one band set, and calls itself through PrintWithSub for sub-reports. Each level has
    // its own totals and groups, while the sources stay stacked, so a sub-report can read the
    // fields of the record it belongs to.
    void PrintSet(TBandSet& set, bool main) {
        sources_.push_back(set.Source);
        // In a sub-report these bands print once, in the flow of the body. For the main set
        // StartPage prints them on the pages instead.
        if (!main) {
            for (auto kind : {TBandKind::PageHeader, TBandKind::Title, TBandKind::ColumnHeader})
                for (auto* b : set.BandsOf(kind)) PrintWithSub(*b);
        }
        auto groups = set.BandsOf(TBandKind::GroupHeader);
        auto footers = set.BandsOf(TBandKind::GroupFooter);
        auto details = set.BandsOf(TBandKind::Detail);
        auto subs = set.BandsOf(TBandKind::SubDetail);
        std::vector<std::string> current(groups.size());
        std::vector<std::string> summed;
        for (auto& b : set.Bands) SumFields(*b, summed);
        Aggregate total;
        // Sized once and not resized, because aggs_ holds pointers to its elements while bands
        // print.
        std::vector<Aggregate> groupTotals(groups.size());
        auto withTotals = [&](const Aggregate& a, const std::function<void()>& print) {
            aggs_.push_back(&a);
            print();
            aggs_.pop_back();
        };
        // A footer naming the group's field wins wherever it is listed; otherwise the one at the
        // same position serves, provided it names no field.
        auto footerFor = [&](size_t gi) -> TReportBand* {
            for (auto* f : footers)
                if (!groups[gi]->GroupField.empty() && SameText(f->GroupField, groups[gi]->GroupField)) return f;
            return gi < footers.size() && footers[gi]->GroupField.empty() ? footers[gi] : nullptr;
        };
        // A footer prints when the next group's record is already current: the group fields
        // show the values of the group that ends.
        auto closeGroups = [&](size_t from) {
            TMemRecordSource ending;
            std::vector<std::string> names, values;
            for (size_t gi = 0; gi < groups.size(); ++gi) {
                names.push_back(groups[gi]->GroupField);
                values.push_back(current[gi]);
            }
            ending = TMemRecordSource(names);
            ending.AddRow(values);
            ending.First();
            // On top of the stack, so group fields are found here first and other names fall
            // through to the current record. Footer hooks therefore get this one-row source in
            // their context, with RecNo 1.
            sources_.push_back(&ending);
            // Inner groups close before outer ones: with three groups and from = 1, the footers of
            // 2 and then 1 print.
            for (size_t gi = groups.size(); gi-- > from;)
                if (auto* f = footerFor(gi)) withTotals(groupTotals[gi], [&] { PrintWithSub(*f); });
            sources_.pop_back();
        };
        bool any = false;
        auto record = [&]() {
            // The outermost group whose value changed; the groups inside it restart too, even with
            // equal values. With City and Client, going from (A, 7) to (B, 7) closes Client and
            // City, then opens both again. groups.size() means no change.
            size_t changed = groups.size();
            for (size_t gi = 0; gi < groups.size(); ++gi)
                if (!any || GroupValue(*groups[gi]) != current[gi]) {
                    changed = gi;
                    break;
                }
            if (any && changed < groups.size()) closeGroups(changed);
            for (size_t gi = changed; gi < groups.size(); ++gi) {
                current[gi] = GroupValue(*groups[gi]);
                // Reset before the header prints and filled after it, so a total placed in a group
                // header reads 0.
                groupTotals[gi] = Aggregate();
                withTotals(groupTotals[gi], [&] { PrintWithSub(*groups[gi]); });
            }
            any = true;
            auto add = [&](Aggregate& a) {
                // Counts the record even if none of its summed fields holds a number; such fields
                // are just left out of the sum.
                ++a.Count;
                for (auto& f : summed) {
                    bool found = false;
                    double v = 0;
                    const std::string text = Lookup(f, found);
                    if (found && ParseNumber(text, v)) a.Sum[f] += v;
                }
            };
            // Totals grow before the details print, so "[Count]" in a detail is a running number
            // that includes its own record: 3 on the third. The summed values are read before the
            // detail hooks run.
            add(total);
            for (auto& g : groupTotals) add(g);
            withTotals(total, [&] {
                for (auto* b : details) PrintWithSub(*b);
                for (auto* b : subs) PrintWithSub(*b);
            });
        };
        if (set.Source) {
            // First rewinds the source, so a sub-report goes through its records again for each
            // print of its parent band. With no records there are no details or group footers, but
            // the summary still prints, with totals of 0.
            for (set.Source->First(); !set.Source->Eof(); set.Source->Next()) record();
        } else {
            // A set without a source prints its bands once, as if it had a single record.
            record();
        }
        EndColumns();
        if (any) closeGroups(0);
        withTotals(total, [&] {
            for (auto* b : set.BandsOf(TBandKind::Summary)) PrintWithSub(*b);
            if (!main)
                for (auto* b : set.BandsOf(TBandKind::PageFooter)) PrintWithSub(*b);
        });
        sources_.pop_back();
    }

    void ResolvePageNumbers() {
        const std::string count = IntToStr(int64_t(pages_.size()));
        for (size_t p = 0; p < pages_.size(); ++p) {
            const std::string num = IntToStr(int64_t(p + 1));
            // Heights were measured with the placeholders in the text, so filling in the numbers
            // moves nothing on the page.
            for (auto& d : pages_[p].Items) {
                if (d.Kind != TDrawItem::Type::Text || d.Literal || d.Text.find('[') == std::string::npos) continue;
                d.Text = StringReplaceAll(StringReplaceAll(d.Text, "[PageCount]", count), "[Page]", num);
                d.Text = StringReplaceAll(StringReplaceAll(d.Text, "[TOTALPAGES#]", count), "[PAGE#]", num);
            }
        }
    }
};

}  // namespace

TPreparedReport TReportEngine::Prepare(TReport& report) {
    TPreparedReport out;
    out.Pages = Layout(report, measurer_).Run();
    // Copies just the document fields, leaving the pages alone. It comes after Run, so changes the
    // hooks made to them are included.
    static_cast<TDocumentInfo&>(out) = report;
    out.Copies = report.Copies;
    out.Duplex = report.Duplex;
    return out;
}

TPreparedReport TReportEngine::Prepare(const TReportJob& job) {
    TPreparedReport out;
    for (auto* r : job.Reports) {
        // Each report gets its own layout, so page numbers start again: with reports of 3 and 2
        // pages, the fourth page of the job is numbered 1 of 2. A report that its hook refuses
        // adds no pages.
        auto pages = Layout(*r, measurer_).Run();
        for (auto& p : pages) out.Pages.push_back(std::move(p));
    }
    static_cast<TDocumentInfo&>(out) = job;
    out.Copies = job.Copies;
    return out;
}

}  // namespace vantre
