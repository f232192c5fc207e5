#pragma once
// Internal to the report folder: one way to turn a report font and text into a pango layout,
// shared by the measurer and the renderers so measures and prints agree.

#include <pango/pangocairo.h>

#include <string>

#include "report/ReportModel.h"

namespace vantre::pangotext {

// Sets 96 units per inch and unhinted metrics on the context.
void ConfigureContext(PangoContext* context);
// Text, font, width (<= 0: no wrap) and horizontal alignment of the layout.
void SetupLayout(PangoLayout* layout, const std::string& text, const TReportFont& font, double width, bool wrap,
                 THAlign align);
double Units(int pangoUnits);

}  // namespace vantre::pangotext
