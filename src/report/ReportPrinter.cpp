/*
 * Sends PDF bytes to a CUPS queue as one job and finds the queues to print to. PrintReport merges
 * the report's own settings into the options, renders the PDF in memory and hands it to PrintPDF,
 * which creates the job, opens its document, streams the bytes in chunks and finishes it, in that
 * order. The steps share the default CUPS connection, which stays occupied by the document until
 * it is finished. A CUPS failure after the job exists cancels it before the exception leaves.
 */
#include "report/ReportPrinter.h"

#include <cups/cups.h>

#include <algorithm>

#include "report/ReportRender.h"

namespace vantre {

namespace {

constexpr size_t kChunk = 64 * 1024;

std::string LastError() {
    const char* e = cupsLastErrorString();
    return e && *e ? e : "erro desconhecido";
}

}  // namespace

std::vector<std::string> PrinterQueues() {
    cups_dest_t* dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    std::vector<std::string> out;
    // An entry with an instance is a saved set of options for a queue, so skipping those lists the
    // queue itself once.
    for (int i = 0; i < n; ++i)
        if (!dests[i].instance) out.push_back(dests[i].name);
    cupsFreeDests(n, dests);
    std::sort(out.begin(), out.end());
    return out;
}

std::string DefaultPrinterQueue() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) return {};
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

int PrintPDF(const std::string& pdf, const TReportPrintOptions& options, const TPrintProgress& progress) {
    const std::string queue = options.Queue.empty() ? DefaultPrinterQueue() : options.Queue;
    if (queue.empty()) throw EReportPrintError("Nenhuma impressora padrão configurada.");
    const std::string title = options.Title.empty() ? "Relatório" : options.Title;
    cups_option_t* opts = nullptr;
    int n = 0;
    // Zero or negative copies become 1. cupsAddOption returns the new count and may move the
    // array, so both n and opts go through each call.
    n = cupsAddOption("copies", std::to_string(std::max(1, options.Copies)).c_str(), n, &opts);
    n = cupsAddOption("sides", options.Duplex ? "two-sided-long-edge" : "one-sided", n, &opts);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.c_str(), title.c_str(), n, opts);
    cupsFreeOptions(n, opts);
    if (job <= 0) throw EReportPrintError("Não foi possível imprimir em \"" + queue + "\": " + LastError());
    // The reason comes in as an argument, so LastError() is read before the cancel request can
    // replace it.
    auto fail = [&](const std::string& why) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
        throw EReportPrintError("Falha ao enviar o relatório para \"" + queue + "\": " + why);
    };
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE)
        fail(LastError());
    // 150000 bytes go out as 65536, 65536 and 18928, with progress asked after each chunk.
    for (size_t at = 0; at < pdf.size(); at += kChunk) {
        const size_t len = std::min(kChunk, pdf.size() - at);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data() + at, len) != HTTP_STATUS_CONTINUE) fail(LastError());
        if (progress && !progress(at + len, pdf.size())) {
            // Cancelled while the document is still incomplete, on a connection of its own (the
            // default one is carrying the document): finishing it first would let the job start
            // printing before the cancel arrives.
            if (http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                            30000, nullptr)) {
                cupsCancelJob2(http, queue.c_str(), job, 0);
                httpClose(http);
            }
            // The default connection is still inside the document and has to leave it before
            // carrying the second cancel, which also covers a separate connection that could not
            // be opened.
            cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str());
            cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), job, 0);
            throw EAbort("Impressão cancelada");
        }
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, queue.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) fail(LastError());
    return job;
}

int PrintReport(const TPreparedReport& report, TReportPrintOptions options, const TPrintProgress& progress) {
    // One copy counts as not chosen: 1 in the options with 3 in the report prints 3, while 2 in
    // the options stays 2. Duplex is on when either side asks for it.
    if (options.Copies <= 1) options.Copies = std::max(1, report.Copies);
    options.Duplex = options.Duplex || report.Duplex;
    if (options.Title.empty()) options.Title = report.Title;
    return PrintPDF(ReportPDF(report), options, progress);
}

}  // namespace vantre
