#pragma once
// What a report shows the operator around a run: the modal preview and the printer choice. The
// report library and the prints built on it stay headless: the program installs the screens of
// report/screens (InstallReportScreens), tests install a recording stand-in, like the Dialogs
// interface of base. Nothing installed: a preview is refused with a clear message and the printer
// choice keeps the options it was given.

#include <string>

#include "report/PreparedReport.h"
#include "report/ReportPrinter.h"

namespace vantre {

class TReportScreens {
public:
    virtual ~TReportScreens() = default;
    // Shows the report modally; its print button starts from `options` (queue, copies, duplex).
    virtual void Preview(const TPreparedReport& report, const TReportPrintOptions& options) = 0;
    // The printer dialog before a print: false when the operator cancels; the chosen queue,
    // copies and duplex in `options`.
    virtual bool ChoosePrinter(TReportPrintOptions& options) = 0;
    // Called while a job is sent when the print asks for a progress window (false cancels).
    virtual TPrintProgress PrintProgress(const std::string& title) {
        (void)title;
        return {};
    }
};

// The installed screens (never null).
TReportScreens& GetReportScreens();
// Installs screens, returning the previous ones (tests restore them); ownership stays with the
// caller; nullptr reinstalls the headless default.
TReportScreens* SetReportScreens(TReportScreens* screens);

}  // namespace vantre
