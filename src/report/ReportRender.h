#pragma once
// Output of prepared reports: PDF (a file or bytes in memory, with title, author, keywords and
// creator), PNG pages (the preview) and an HTML file.

#include <string>

#include "report/PreparedReport.h"

namespace vantre {

void SaveReportPDF(const TPreparedReport& report, const std::string& fileName);
std::string ReportPDF(const TPreparedReport& report);
// One page as PNG bytes at the resolution (96 = one pixel per report unit).
std::string ReportPagePNG(const TPreparedReport& report, size_t page, double dpi = 96);
void SaveReportHTML(const TPreparedReport& report, const std::string& fileName);
std::string ReportHTML(const TPreparedReport& report);

}  // namespace vantre
