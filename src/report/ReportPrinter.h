#pragma once
// Printing a report: a PDF job to a named CUPS queue or the default one, duplex off unless
// asked, copies by the queue, progress reported while the job is sent.

#include <functional>
#include <string>
#include <vector>

#include "report/PreparedReport.h"

namespace vantre {

VANTRE_EXCEPTION(EReportPrintError, EReportError);

struct TReportPrintOptions {
    std::string Queue;  // empty: the default queue
    int Copies = 1;
    bool Duplex = false;
    std::string Title;  // the job's name in the queue
};

// Answers false to cancel the job while it is being sent.
using TPrintProgress = std::function<bool(size_t sentBytes, size_t totalBytes)>;

std::vector<std::string> PrinterQueues();
std::string DefaultPrinterQueue();  // empty when there is none

// Sends the PDF as one job; the job id. EReportPrintError with the queue's reason on failure,
// EAbort when the progress callback cancelled it (the job is cancelled in the queue too).
int PrintPDF(const std::string& pdf, const TReportPrintOptions& options, const TPrintProgress& progress = {});
// The report as PDF on the queue, with its copies and duplex unless the options say otherwise.
int PrintReport(const TPreparedReport& report, TReportPrintOptions options, const TPrintProgress& progress = {});

}  // namespace vantre
