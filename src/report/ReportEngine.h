#pragma once
// Lays reports out into pages.
//
// Per page: page header bands, the title bands (page 1 only), column header bands, then the body
// and the page footer bands at the page bottom. The body walks the record source: group headers
// when their field changes, detail bands (in columns for labels), each band's sub-report with its
// own records, group footers; after the last record, the summary bands. A band that does not fit
// starts a new page; a roll (page height 0) is one page as tall as its bands. "[Page]" and
// "[PageCount]" (also "[PAGE#]" and "[TOTALPAGES#]", as designed templates write them) count the
// pages of each report, so every report of a job starts at page 1.

#include "report/PreparedReport.h"
#include "report/TextMeasurer.h"

namespace vantre {

class TReportEngine {
public:
    explicit TReportEngine(TTextMeasurer& measurer = DefaultTextMeasurer()) : measurer_(measurer) {}
    TPreparedReport Prepare(TReport& report);
    TPreparedReport Prepare(const TReportJob& job);

private:
    TTextMeasurer& measurer_;
};

}  // namespace vantre
