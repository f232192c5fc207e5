#pragma once
// Text measures in report units for a font, and the one map from the layouts' font names to the
// fonts installed here (Times New Roman, Arial, Courier New -> Liberation Serif/Sans/Mono;
// Lucida Console -> DejaVu Sans Mono).

#include <string>

#include "report/ReportModel.h"

namespace vantre {

// The installed family that prints a layout's font name.
std::string MapFontFamily(const std::string& name);

class TTextMeasurer {
public:
    virtual ~TTextMeasurer() = default;
    // The width of the text on one line (line breaks start new lines; the widest counts).
    virtual double TextWidth(const std::string& text, const TReportFont& font) = 0;
    // The height of the text wrapped at the width (no wrapping when width <= 0).
    virtual double TextHeight(const std::string& text, const TReportFont& font, double width) = 0;
};

// Measures with pango on the fonts that render the reports, at 96 units per inch.
class TPangoTextMeasurer : public TTextMeasurer {
public:
    TPangoTextMeasurer();
    ~TPangoTextMeasurer() override;
    TPangoTextMeasurer(const TPangoTextMeasurer&) = delete;
    TPangoTextMeasurer& operator=(const TPangoTextMeasurer&) = delete;
    double TextWidth(const std::string& text, const TReportFont& font) override;
    double TextHeight(const std::string& text, const TReportFont& font, double width) override;

private:
    struct Impl;
    Impl* impl_;
};

// The measurer shared by a thread (the fonts are loaded once).
TTextMeasurer& DefaultTextMeasurer();

}  // namespace vantre
