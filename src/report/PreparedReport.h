#pragma once
// A report laid out into pages: what the renderers (PDF, PNG, HTML, printer) draw. Positions are
// absolute page positions in report units.

#include <memory>
#include <string>
#include <vector>

#include "base/Barcode.h"
#include "report/ReportModel.h"

namespace vantre {

struct TDrawItem {
    enum class Type { Text, Line, Rect, Image, Bars, Matrix } Kind = Type::Text;
    double X = 0, Y = 0, W = 0, H = 0;
    // text
    std::string Text;
    TReportFont Font;
    THAlign HAlign = THAlign::Left;
    TVAlign VAlign = TVAlign::Top;
    bool Wrap = false;
    int Angle = 0;
    bool Literal = false;  // no page-number fields to resolve
    // lines, rectangles, bars
    TReportColor Pen = TReportColor::None();
    TReportColor Fill = TReportColor::None();
    double PenWidth = 1;
    double Radius = 0;
    // images
    std::shared_ptr<const std::string> Image;  // PNG or JPEG bytes
    TImageMode Mode = TImageMode::Proportional;
    bool Centered = true;
    double Opacity = 1;
    // barcodes: Code 128 bar widths in modules, or a QR matrix
    std::vector<int> Bars;
    std::shared_ptr<const TQRMatrix> Matrix;
    // where it came from (table exports read the detail rows)
    TBandKind Band = TBandKind::Detail;
    int Row = 0;  // the band print it belongs to, counted over the whole report
};

struct TPreparedPage {
    double Width = 0, Height = 0;
    std::vector<TDrawItem> Items;
};

struct TPreparedReport : TDocumentInfo {
    std::vector<TPreparedPage> Pages;
    int Copies = 1;
    bool Duplex = false;
};

}  // namespace vantre
