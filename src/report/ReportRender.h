#pragma once
// Output of prepared reports: PDF (a file or bytes in memory, with title, author, keywords and
// creator), PNG pages (the preview) and an HTML file.

#include <functional>
#include <string>

#include "report/PreparedReport.h"

namespace vantre {

// Called after each page is written (page from 1, page count), for a progress window.
using TPageProgress = std::function<void(size_t page, size_t pages)>;

void SaveReportPDF(const TPreparedReport& report, const std::string& fileName, const TPageProgress& progress = {});
std::string ReportPDF(const TPreparedReport& report, const TPageProgress& progress = {});
// One page as PNG bytes at the resolution (96 = one pixel per report unit).
std::string ReportPagePNG(const TPreparedReport& report, size_t page, double dpi = 96);
void SaveReportHTML(const TPreparedReport& report, const std::string& fileName);
std::string ReportHTML(const TPreparedReport& report);

}  // namespace vantre
