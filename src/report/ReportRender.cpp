/*
 * Turns a prepared report into PDF, PNG or HTML. PDF and PNG share Painter, which draws a page's
 * items through cairo in report units, while the caller sets the scale to points or pixels
 * beforehand. HTML places text, lines and rectangles as positioned elements and falls back on
 * Painter only for images and barcodes, embedded as small PNGs. WritePdf serves both the file and
 * the in-memory PDF, and AppendBytes collects whatever cairo streams to memory. Items are drawn in
 * list order, so later ones cover earlier ones.
 */
#include "report/ReportRender.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <jpeglib.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "report/PangoText.h"
#include "report/TextMeasurer.h"

namespace vantre {

namespace {

// Drops the one reference a create call hands over. A context holds its own reference to its
// surface, so either owner may go first.
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Cairo = std::unique_ptr<cairo_t, CairoFree>;

// The opacity multiplies the colour's own alpha: A 128 with opacity 0.5 paints at about 0.25.
void SetColor(cairo_t* cr, const TReportColor& c, double opacity = 1) {
    cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0 * opacity);
}

// ----- images: PNG through cairo, JPEG through libjpeg
struct ReadCursor {
    const std::string* bytes;
    size_t pos;
};

// A request is served whole or refused: when fewer bytes remain than cairo wants, the error ends
// the decoding and DecodeImage sees it in the surface status.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length) {
    auto* c = static_cast<ReadCursor*>(closure);
    if (c->pos + length > c->bytes->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, c->bytes->data() + c->pos, length);
    c->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// The manager must stay the first member, because JpegFail casts libjpeg's pointer to it back to
// the whole struct to reach the jump buffer.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, so control jumps back to the setjmp in
// DecodeJpeg.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

Surface DecodeJpeg(const std::string& bytes) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    // Set before the decompressor is created, since creating it can already report an error, and
    // the default handler would end the process.
    err.mgr.error_exit = JpegFail;
    // Assigned after setjmp and read after a longjmp: without volatile its value there would be
    // indeterminate.
    cairo_surface_t* volatile out = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        if (out) cairo_surface_destroy(out);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), (unsigned long)bytes.size());
    jpeg_read_header(&info, TRUE);
    // The output format has to be chosen between reading the header and starting. RGB makes a
    // greyscale file also deliver three bytes per pixel, as the row buffer expects; a conversion
    // libjpeg does not support takes the error path.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width), int(info.output_height));
    unsigned char* dst = cairo_image_surface_get_data(out);
    const int stride = cairo_image_surface_get_stride(out);
    std::vector<unsigned char> row(size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        unsigned char* rp = row.data();
        const unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, &rp, 1);
        // Rows are found by cairo's stride, which may exceed the pixel width. Each pixel is packed
        // into one native 32-bit value: red 255, green 128, blue 0 becomes 0x00FF8000.
        auto* line = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
        for (unsigned x = 0; x < info.output_width; ++x)
            line[x] = (uint32_t(row[x * 3]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    // Pixels were written behind cairo's back, so it must be told before it uses the surface.
    cairo_surface_mark_dirty(out);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return Surface(out);
}

// Bytes starting with FF D8 are taken as JPEG and everything else is tried as PNG. Cairo reports a
// bad PNG through an error surface, not a null pointer, hence the status test; callers get null
// for either kind of failure.
Surface DecodeImage(const std::string& bytes) {
    if (bytes.size() > 3 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xD8) return DecodeJpeg(bytes);
    ReadCursor c{&bytes, 0};
    Surface s(cairo_image_surface_create_from_png_stream(ReadPng, &c));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
}

// Holds decoded images for as long as it lives, so using one Painter for a whole document decodes
// an image shared by many pages once.
class Painter {
public:
    void Page(cairo_t* cr, const TPreparedPage& page) {
        for (auto& d : page.Items) Item(cr, d);
    }

private:
    // Keyed by the address of the encoded bytes, not their content: the report must stay alive and
    // unchanged while the Painter is in use, and equal images stored twice are decoded twice.
    std::map<const std::string*, Surface> images_;

    void Item(cairo_t* cr, const TDrawItem& d) {
        switch (d.Kind) {
            case TDrawItem::Type::Text: Text(cr, d); break;
            case TDrawItem::Type::Line:
                if (d.Pen.IsNone()) break;
                SetColor(cr, d.Pen);
                cairo_set_line_width(cr, d.PenWidth);
                cairo_move_to(cr, d.X, d.Y);
                // W and H are the distance to the end point, so W 0 gives a vertical line and H 0
                // a horizontal one.
                cairo_line_to(cr, d.X + d.W, d.Y + d.H);
                cairo_stroke(cr);
                break;
            case TDrawItem::Type::Rect: Rect(cr, d); break;
            case TDrawItem::Type::Image: Image(cr, d); break;
            case TDrawItem::Type::Bars: Bars(cr, d); break;
            case TDrawItem::Type::Matrix: Matrix(cr, d); break;
        }
    }

    // Only builds the outline; the caller fills or strokes it.
    static void Path(cairo_t* cr, const TDrawItem& d) {
        if (d.Radius <= 0) {
            cairo_rectangle(cr, d.X, d.Y, d.W, d.H);
            return;
        }
        // The radius is capped at half the shorter side so opposite corners cannot overlap: a 100
        // by 20 box with radius 15 gets 10.
        const double r = std::min({d.Radius, d.W / 2, d.H / 2});
        // Without a new sub-path cairo would join the current point to the first arc. The arcs run
        // clockwise from the top right corner, and cairo adds the straight edges between them.
        cairo_new_sub_path(cr);
        cairo_arc(cr, d.X + d.W - r, d.Y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, d.X + d.W - r, d.Y + d.H - r, r, 0, M_PI / 2);
        cairo_arc(cr, d.X + r, d.Y + d.H - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, d.X + r, d.Y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    }

    void Rect(cairo_t* cr, const TDrawItem& d) {
        if (!d.Fill.IsNone()) {
            SetColor(cr, d.Fill);
            // Filling consumes the path, so the border below builds it again. Stroking last keeps
            // the border above the fill.
            Path(cr, d);
            cairo_fill(cr);
        }
        if (!d.Pen.IsNone()) {
            SetColor(cr, d.Pen);
            cairo_set_line_width(cr, d.PenWidth);
            Path(cr, d);
            cairo_stroke(cr);
        }
    }

    void Text(cairo_t* cr, const TDrawItem& d) {
        if (d.Text.empty()) return;
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pangotext::ConfigureContext(pango_layout_get_context(layout));
        // The layout has to be told that its context changed, or it may keep using what it worked
        // out from the earlier settings.
        pango_layout_context_changed(layout);
        const bool rotated = d.Angle == 90 || d.Angle == 270;
        // The text is laid out in the box as seen along its reading direction: 20 wide by 100 high
        // at 90 degrees becomes 100 by 20. Angles other than 90 and 270 are drawn upright.
        const double boxW = rotated ? d.H : d.W, boxH = rotated ? d.W : d.H;
        pangotext::SetupLayout(layout, d.Text, d.Font, boxW, d.Wrap, d.HAlign);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double tw = pangotext::Units(logical.width), th = pangotext::Units(logical.height);
        double dx = 0, dy = 0;
        // Without wrapping the text is aligned here from its measured width. The offset may be
        // negative: text 70 wide centred in a box of 50 starts at -10 and overhangs both sides
        // equally.
        if (!d.Wrap) {
            if (d.HAlign == THAlign::Center) dx = (boxW - tw) / 2;
            else if (d.HAlign == THAlign::Right) dx = boxW - tw;
        }
        if (d.VAlign == TVAlign::Middle) dy = (boxH - th) / 2;
        else if (d.VAlign == TVAlign::Bottom) dy = boxH - th;
        cairo_save(cr);
        // At 90 the origin moves to the bottom left corner and the text reads upwards; at 270 it
        // moves to the top right corner and the text reads downwards. Either way the layout's own
        // box then falls on the item's box.
        if (d.Angle == 90) {
            cairo_translate(cr, d.X, d.Y + d.H);
            cairo_rotate(cr, -M_PI / 2);
        } else if (d.Angle == 270) {
            cairo_translate(cr, d.X + d.W, d.Y);
            cairo_rotate(cr, M_PI / 2);
        } else {
            cairo_translate(cr, d.X, d.Y);
        }
        // A wrapped layout places its lines itself (centred or right-aligned within the width):
        // its logical x is that placement, not an offset to undo.
        cairo_move_to(cr, dx - (d.Wrap ? 0 : pangotext::Units(logical.x)), dy);
        SetColor(cr, d.Font.Color);
        pango_cairo_show_layout(cr, layout);
        cairo_restore(cr);
        g_object_unref(layout);
    }

    void Image(cairo_t* cr, const TDrawItem& d) {
        // The lookup creates an empty slot for a new image. A failed decode leaves it empty, so it
        // is tried again at the next use.
        auto& slot = images_[d.Image.get()];
        if (!slot) slot = DecodeImage(*d.Image);
        if (!slot) return;  // not an image we read: nothing printed
        const double iw = cairo_image_surface_get_width(slot.get()), ih = cairo_image_surface_get_height(slot.get());
        if (iw <= 0 || ih <= 0 || d.W <= 0 || d.H <= 0) return;
        double sx = d.W / iw, sy = d.H / ih;
        // A 200 by 100 picture in a 100 by 100 box has scales 0.5 and 1. Proportional uses 0.5 for
        // both; Center does too, but is also capped at 1, so a small picture is not enlarged.
        // Other modes stretch each side separately.
        if (d.Mode == TImageMode::Proportional) sx = sy = std::min(sx, sy);
        else if (d.Mode == TImageMode::Center) sx = sy = std::min(1.0, std::min(sx, sy));
        double ox = d.X, oy = d.Y;
        if (d.Centered) {
            ox += (d.W - iw * sx) / 2;
            oy += (d.H - ih * sy) / 2;
        }
        cairo_save(cr);
        cairo_rectangle(cr, d.X, d.Y, d.W, d.H);
        // Keeps the picture within its box. The translation comes before the scaling because ox
        // and oy are in page units, not picture pixels.
        cairo_clip(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, slot.get(), 0, 0);
        cairo_paint_with_alpha(cr, d.Opacity);
        cairo_restore(cr);
    }

    // Entries are widths in modules, alternately bar and gap, starting with a bar. With W 100 and
    // widths 2, 1, 2 a module is 20 wide, so bars cover 0 to 40 and 60 to 100 from the left edge.
    static void Bars(cairo_t* cr, const TDrawItem& d) {
        int modules = 0;
        for (int b : d.Bars) modules += b;
        if (modules == 0) return;
        const double mw = d.W / modules;
        SetColor(cr, d.Fill.IsNone() ? clr::Black : d.Fill);
        double x = d.X;
        for (size_t i = 0; i < d.Bars.size(); ++i) {
            if (i % 2 == 0) cairo_rectangle(cr, x, d.Y, d.Bars[i] * mw, d.H);
            x += d.Bars[i] * mw;
        }
        // One fill paints all the rectangles collected in the path.
        cairo_fill(cr);
    }

    // A QR code is a bitmap of one pixel per module, scaled into its square without smoothing: a
    // PDF carries it as one small image (not a rectangle per module) and every renderer keeps the
    // module edges sharp.
    static void Matrix(cairo_t* cr, const TDrawItem& d) {
        const auto& m = *d.Matrix;
        if (m.Size == 0) return;
        // The code stays square and centred: in a 60 by 40 box the side is 40 and the left offset
        // 10.
        const double side = std::min(d.W, d.H);
        const double ox = d.X + (d.W - side) / 2, oy = d.Y + (d.H - side) / 2;
        const TReportColor dark = d.Fill.IsNone() ? clr::Black : d.Fill;
        const uint32_t escuro = (uint32_t(dark.R) << 16) | (uint32_t(dark.G) << 8) | dark.B;
        Surface bitmap(cairo_image_surface_create(CAIRO_FORMAT_RGB24, m.Size, m.Size));
        unsigned char* dst = cairo_image_surface_get_data(bitmap.get());
        const int stride = cairo_image_surface_get_stride(bitmap.get());
        for (int y = 0; y < m.Size; ++y) {
            auto* line = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
            for (int x = 0; x < m.Size; ++x) line[x] = m.Dark(x, y) ? escuro : 0xFFFFFFu;
        }
        cairo_surface_mark_dirty(bitmap.get());
        cairo_save(cr);
        cairo_translate(cr, ox, oy);
        cairo_scale(cr, side / m.Size, side / m.Size);
        cairo_set_source_surface(cr, bitmap.get(), 0, 0);
        // The filter belongs to the pattern that cairo_set_source_surface has just created, so
        // setting it earlier would have no effect on this drawing.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, m.Size, m.Size);
        cairo_fill(cr);
        cairo_restore(cr);
    }
};

// PDF points are 1/72 inch and report units 1/96, so a page 800 units wide becomes 600 points.
constexpr double kPointsPerUnit = 72.0 / 96.0;

// The closure must be a std::string; both the PDF stream and the PNG writers use this callback.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Shared by file and memory output: the caller creates and owns the surface, and this function
// finishes it, so nothing can be drawn on it afterwards.
void WritePdf(const TPreparedReport& report, cairo_surface_t* surface, const TPageProgress& progress) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        throw EReportError(std::string("Não foi possível criar o PDF: ") + cairo_status_to_string(cairo_surface_status(surface)));
    auto meta = [&](cairo_pdf_metadata_t key, const std::string& value) {
        if (!value.empty()) cairo_pdf_surface_set_metadata(surface, key, value.c_str());
    };
    meta(CAIRO_PDF_METADATA_TITLE, report.Title);
    meta(CAIRO_PDF_METADATA_AUTHOR, report.Author);
    meta(CAIRO_PDF_METADATA_KEYWORDS, report.Keywords);
    meta(CAIRO_PDF_METADATA_SUBJECT, report.Subject);
    meta(CAIRO_PDF_METADATA_CREATOR, report.Creator);
    Cairo cr(cairo_create(surface));
    Painter painter;
    for (auto& page : report.Pages) {
        // The size must be set before anything is drawn on the page, and it replaces the 100 by
        // 100 given when the surface was created. Pages may differ in size.
        cairo_pdf_surface_set_size(surface, page.Width * kPointsPerUnit, page.Height * kPointsPerUnit);
        // Save and restore keep the scale to one page; otherwise it would multiply with each page,
        // 0.75 and then 0.5625.
        cairo_save(cr.get());
        cairo_scale(cr.get(), kPointsPerUnit, kPointsPerUnit);
        painter.Page(cr.get(), page);
        cairo_restore(cr.get());
        cairo_show_page(cr.get());
        // The index comes from the page's distance to the first element, so the first page reports
        // 1.
        if (progress) progress(size_t(&page - report.Pages.data()) + 1, report.Pages.size());
    }
    cr.reset();
    // Finishing writes the end of the PDF, so a write error may show only now and the status is
    // tested again.
    cairo_surface_finish(surface);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        throw EReportError(std::string("Falha ao gravar o PDF: ") + cairo_status_to_string(cairo_surface_status(surface)));
}

void Require(const TPreparedReport& report) {
    if (report.Pages.empty()) throw EReportError("O relatório não tem páginas para imprimir");
}

// Line feeds become br elements and carriage returns are dropped, so "a<b", CR, LF gives
// "a&lt;b<br>".
std::string HtmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "<br>"; break;
            case '\r': break;
            default: out += c;
        }
    }
    return out;
}

// A number for CSS: point as the decimal separator whatever the locale.
std::string Num(double v) {
    std::string s = FormatFloat("0.##", v);
    for (auto& ch : s)
        if (ch == ',') ch = '.';
    return s;
}

std::string Px(double v) { return Num(v) + "px"; }

// CSS takes alpha from 0 to 1, so A 128 is written as 0.5.
std::string Css(const TReportColor& c) {
    return "rgba(" + IntToStr(c.R) + "," + IntToStr(c.G) + "," + IntToStr(c.B) + "," + Num(c.A / 255.0) + ")";
}

// One drawn item alone as a PNG (images and barcodes in HTML pages).
std::string ItemPng(const TDrawItem& d) {
    // Sizes round up, with at least one pixel, so an item with no width or height still gives a
    // valid bitmap.
    const int w = std::max(1, int(std::ceil(d.W))), h = std::max(1, int(std::ceil(d.H)));
    // Barcodes are drawn at four times the size to keep their edges sharp when the browser scales
    // them: 100 by 30 gives 400 by 120 pixels.
    const int scale = d.Kind == TDrawItem::Type::Image ? 1 : 4;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * scale));
    Cairo cr(cairo_create(s.get()));
    cairo_scale(cr.get(), scale, scale);
    // The copy moves to the origin because the bitmap covers only this item; the page position
    // comes from the img style.
    TDrawItem local = d;
    local.X = 0;
    local.Y = 0;
    TPreparedPage page;
    page.Items.push_back(local);
    Painter().Page(cr.get(), page);
    cr.reset();
    std::string png;
    cairo_surface_write_to_png_stream(s.get(), AppendBytes, &png);
    return png;
}

}  // namespace

void SaveReportPDF(const TPreparedReport& report, const std::string& fileName, const TPageProgress& progress) {
    Require(report);
    TArquivoPorNome saida(fileName);
    {
        // The inner scope releases the surface before Conclui runs, and an exception from WritePdf
        // skips Conclui.
        Surface s(cairo_pdf_surface_create(saida.Caminho().c_str(), 100, 100));
        WritePdf(report, s.get(), progress);
    }
    saida.Conclui();
}

std::string ReportPDF(const TPreparedReport& report, const TPageProgress& progress) {
    Require(report);
    std::string bytes;
    // Cairo writes through the pointer to bytes until the surface is finished, so the string is
    // declared first and outlives it. WritePdf finishes the surface before the return, so the PDF
    // is complete.
    Surface s(cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, 100, 100));
    WritePdf(report, s.get(), progress);
    return bytes;
}

std::string ReportPagePNG(const TPreparedReport& report, size_t page, double dpi) {
    // The page index starts at 0, while the message counts from 1.
    if (page >= report.Pages.size()) throw EReportError("Página inexistente: " + IntToStr(int64_t(page + 1)));
    const auto& p = report.Pages[page];
    // At 192 dpi the scale is 2, so a page of 800 by 1000 units gives 1600 by 2000 pixels.
    const double scale = dpi / 96.0;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, int(std::ceil(p.Width * scale))),
                                         std::max(1, int(std::ceil(p.Height * scale)))));
    Cairo cr(cairo_create(s.get()));
    // A new RGB24 surface is black, so the paper is painted before the items.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_scale(cr.get(), scale, scale);
    Painter().Page(cr.get(), p);
    cr.reset();
    std::string png;
    if (cairo_surface_write_to_png_stream(s.get(), AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
        throw EReportError("Falha ao gerar a imagem da página");
    return png;
}

std::string ReportHTML(const TPreparedReport& report) {
    Require(report);
    std::string h = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(report.Title) +
                    "</title>\n<style>body{background:#888;margin:0}.pg{position:relative;background:#fff;"
                    "margin:8px auto;overflow:hidden}.pg *{position:absolute;margin:0;white-space:pre}"
                    ".pg .w{white-space:pre-wrap}</style></head><body>\n";
    for (auto& p : report.Pages) {
        h += "<div class=\"pg\" style=\"width:" + Px(p.Width) + ";height:" + Px(p.Height) + "\">\n";
        for (auto& d : p.Items) {
            const std::string box = "left:" + Px(d.X) + ";top:" + Px(d.Y) + ";width:" + Px(d.W) + ";height:" + Px(d.H);
            switch (d.Kind) {
                case TDrawItem::Type::Text: {
                    if (d.Text.empty()) break;
                    const char* align = d.HAlign == THAlign::Center ? "center" : d.HAlign == THAlign::Right ? "right" : "left";
                    std::string style = box + ";font-family:'" + MapFontFamily(d.Font.Name) + "';font-size:" +
                                        Num(d.Font.Size) + "pt;color:" + Css(d.Font.Color) + ";text-align:" + align;
                    if (d.Font.Bold) style += ";font-weight:bold";
                    if (d.Font.Italic) style += ";font-style:italic";
                    if (d.Font.Underline) style += ";text-decoration:underline";
                    // The vertical mode reads downwards, which suits 270; a half turn makes it
                    // read upwards for 90.
                    if (d.Angle == 90 || d.Angle == 270)
                        style += ";writing-mode:vertical-rl" + std::string(d.Angle == 90 ? ";transform:rotate(180deg)" : "");
                    h += "<div" + std::string(d.Wrap ? " class=\"w\"" : "") + " style=\"" + style + "\">" + HtmlEscape(d.Text) + "</div>\n";
                    break;
                }
                case TDrawItem::Type::Line: {
                    if (d.Pen.IsNone()) break;
                    // Pens thinner than one pixel are raised to 1px so that browsers still show
                    // them.
                    const std::string pen = Px(std::max(1.0, d.PenWidth)) + " solid " + Css(d.Pen);
                    // The line is a border of an empty div: the left border when W is 0, the top
                    // border otherwise.
                    h += "<div style=\"left:" + Px(d.X) + ";top:" + Px(d.Y) + ";width:" + Px(d.W) + ";height:" + Px(d.H) +
                         (d.W == 0 ? ";border-left:" : ";border-top:") + pen + "\"></div>\n";
                    break;
                }
                case TDrawItem::Type::Rect: {
                    // The border counts within the width and height, so a bordered box keeps its
                    // size.
                    std::string style = box + ";box-sizing:border-box";
                    if (!d.Fill.IsNone()) style += ";background:" + Css(d.Fill);
                    if (!d.Pen.IsNone()) style += ";border:" + Px(std::max(1.0, d.PenWidth)) + " solid " + Css(d.Pen);
                    if (d.Radius > 0) style += ";border-radius:" + Px(d.Radius);
                    h += "<div style=\"" + style + "\"></div>\n";
                    break;
                }
                case TDrawItem::Type::Image:
                case TDrawItem::Type::Bars:
                case TDrawItem::Type::Matrix:
                    h += "<img style=\"" + box + "\" src=\"data:image/png;base64," + EncodeBase64(ItemPng(d)) + "\">\n";
                    break;
            }
        }
        h += "</div>\n";
    }
    h += "</body></html>\n";
    return h;
}

void SaveReportHTML(const TPreparedReport& report, const std::string& fileName) {
    // The HTML is built whole before the file is touched, so a report without pages throws and
    // leaves an existing file as it was.
    const std::string html = ReportHTML(report);
    WriteFileAtomically(fileName, html);
}

}  // namespace vantre
