#include "report/TextMeasurer.h"

#include <cmath>
#include <map>

#include "base/Text.h"
#include "report/PangoText.h"

namespace vantre {

std::string MapFontFamily(const std::string& name) {
    static const std::map<std::string, std::string> kMap = {
        {"TIMES NEW ROMAN", "Liberation Serif"}, {"TIMES", "Liberation Serif"},
        {"ARIAL", "Liberation Sans"},           {"HELVETICA", "Liberation Sans"},
        {"MS SANS SERIF", "Liberation Sans"},   {"TAHOMA", "Liberation Sans"},
        {"VERDANA", "Liberation Sans"},         {"COURIER NEW", "Liberation Mono"},
        {"COURIER", "Liberation Mono"},         {"LUCIDA CONSOLE", "DejaVu Sans Mono"},
    };
    auto it = kMap.find(UpperCase(Trim(name)));
    if (it != kMap.end()) return it->second;
    return Trim(name).empty() ? "Liberation Sans" : Trim(name);
}

namespace pangotext {

void ConfigureContext(PangoContext* context) {
    pango_cairo_context_set_resolution(context, 96);
    pango_context_set_round_glyph_positions(context, FALSE);  // fractional widths, as the PDF prints them
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

void SetupLayout(PangoLayout* layout, const std::string& text, const TReportFont& font, double width, bool wrap,
                 THAlign align) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, MapFontFamily(font.Name).c_str());
    pango_font_description_set_size(desc, int(std::lround(font.Size * PANGO_SCALE)));
    pango_font_description_set_weight(desc, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.Italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    // CR LF and lone CR are line breaks as LF is
    std::string t = StringReplaceAll(StringReplaceAll(text, "\r\n", "\n"), "\r", "\n");
    if (!IsValidUtf8(t)) t = DecodeText(t);
    pango_layout_set_text(layout, t.c_str(), int(t.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.Underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    // labels do not wrap: the renderer places them in their box by their own width
    pango_layout_set_width(layout, wrap && width > 0 ? int(width * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    switch (align) {
        case THAlign::Center: pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER); break;
        case THAlign::Right: pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT); break;
        case THAlign::Justify:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            pango_layout_set_justify(layout, TRUE);
            break;
        default: pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT); break;
    }
}

double Units(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }

}  // namespace pangotext

struct TPangoTextMeasurer::Impl {
    PangoContext* context = nullptr;
    PangoLayout* layout = nullptr;
};

TPangoTextMeasurer::TPangoTextMeasurer() : impl_(new Impl) {
    impl_->context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pangotext::ConfigureContext(impl_->context);
    impl_->layout = pango_layout_new(impl_->context);
}

TPangoTextMeasurer::~TPangoTextMeasurer() {
    g_object_unref(impl_->layout);
    g_object_unref(impl_->context);
    delete impl_;
}

double TPangoTextMeasurer::TextWidth(const std::string& text, const TReportFont& font) {
    pangotext::SetupLayout(impl_->layout, text, font, 0, false, THAlign::Left);
    PangoRectangle logical;
    pango_layout_get_extents(impl_->layout, nullptr, &logical);
    return pangotext::Units(logical.width);
}

double TPangoTextMeasurer::TextHeight(const std::string& text, const TReportFont& font, double width) {
    pangotext::SetupLayout(impl_->layout, text, font, width, width > 0, THAlign::Left);
    PangoRectangle logical;
    pango_layout_get_extents(impl_->layout, nullptr, &logical);
    return pangotext::Units(logical.height);
}

TTextMeasurer& DefaultTextMeasurer() {
    thread_local TPangoTextMeasurer measurer;
    return measurer;
}

}  // namespace vantre
