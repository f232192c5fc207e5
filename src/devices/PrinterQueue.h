#pragma once
// The system's printer queue as the printer-queue driver sees it: installed printers, the
// default printer and raw jobs, through libcups.

#include <memory>
#include <string>
#include <vector>

namespace vantre {

class PrinterQueue {
public:
    virtual ~PrinterQueue() = default;
    virtual std::vector<std::string> Printers() = 0;
    virtual std::string DefaultPrinter() = 0;  // empty when none
    // One raw job; throws EStreamError with the server's message on failure.
    virtual void PrintRaw(const std::string& printer, const std::string& jobName, const std::string& bytes) = 0;
};

// `server` "host:port" talks to that server; empty uses CUPS_SERVER, else the local one.
std::shared_ptr<PrinterQueue> CupsPrinterQueue(const std::string& server = "");

}  // namespace vantre
