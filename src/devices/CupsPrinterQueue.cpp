/*
 * Lists printers and sends ready-made bytes to them through CUPS, on the default server or on one
 * given by name. Every operation first asks Unreachable(), which opens the connection to a named
 * server on demand through Http(). The connection is then kept and reused until the queue is
 * destroyed. When a named server doesn't answer, the listing methods return empty results while
 * printing throws EStreamError.
 */
#include <cups/cups.h>

#include <cstdlib>

#include "devices/DeviceTypes.h"
#include "devices/PrinterQueue.h"

namespace vantre {

namespace {

class CupsQueue : public PrinterQueue {
public:
    explicit CupsQueue(std::string server) : server_(std::move(server)) {}
    ~CupsQueue() override {
        if (http_) httpClose(http_);
    }

    std::vector<std::string> Printers() override {
        std::vector<std::string> out;
        if (Unreachable()) return out;
        cups_dest_t* dests = nullptr;
        int n = cupsGetDests2(Http(), &dests);
        // An instance is a saved option set of a printer, listed as a further entry under the same
        // name; skipping it keeps each name from appearing twice.
        for (int i = 0; i < n; ++i)
            if (!dests[i].instance) out.emplace_back(dests[i].name);
        cupsFreeDests(n, dests);
        return out;
    }

    std::string DefaultPrinter() override {
        std::string out;
        if (Unreachable()) return out;
        cups_dest_t* dests = nullptr;
        int n = cupsGetDests2(Http(), &dests);
        for (int i = 0; i < n; ++i)
            if (dests[i].is_default && !dests[i].instance) out = dests[i].name;
        cupsFreeDests(n, dests);
        return out;
    }

    // The calls must run in this order: create the job, start its document, write the data,
    // finish. If starting or writing fails the job is cancelled, so no incomplete job stays in the
    // queue.
    void PrintRaw(const std::string& printer, const std::string& jobName, const std::string& bytes) override {
        if (Unreachable()) throw EStreamError("Servidor de impressão " + server_ + " não responde");
        cups_option_t* options = nullptr;
        // Raw makes CUPS pass the bytes on without filtering, which printer command sequences need
        // to arrive unchanged.
        int nOptions = cupsAddOption("raw", "true", 0, &options);
        int job = cupsCreateJob(Http(), printer.c_str(), jobName.c_str(), nOptions, options);
        cupsFreeOptions(nOptions, options);
        if (job <= 0) throw EStreamError(std::string("Erro ao criar o trabalho de impressão: ") + cupsLastErrorString());
        if (cupsStartDocument(Http(), printer.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelJob2(Http(), printer.c_str(), job, 0);
            throw EStreamError(std::string("Erro ao iniciar o documento: ") + cupsLastErrorString());
        }
        if (cupsWriteRequestData(Http(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(Http(), printer.c_str());
            cupsCancelJob2(Http(), printer.c_str(), job, 0);
            throw EStreamError(std::string("Erro ao enviar o documento: ") + cupsLastErrorString());
        }
        if (cupsFinishDocument(Http(), printer.c_str()) != IPP_STATUS_OK)
            throw EStreamError(std::string("Erro ao concluir o documento: ") + cupsLastErrorString());
    }

private:
    // The name is tested first because CUPS_HTTP_DEFAULT is itself a null pointer; testing Http()
    // alone would report the default server as unreachable.
    bool Unreachable() { return !server_.empty() && !Http(); }

    // The connection to the given server; the default one (CUPS_SERVER, else the local) otherwise.
    http_t* Http() {
        if (server_.empty()) return CUPS_HTTP_DEFAULT;
        // A failed attempt leaves http_ null, so the next call tries again and may wait up to 3000
        // ms each time.
        if (!http_) {
            std::string host = server_;
            int port = ippPort();
            // "servidor:8631" gives host "servidor" and port 8631; without a colon the port is the
            // CUPS default.
            auto colon = host.rfind(':');
            if (colon != std::string::npos) {
                port = std::atoi(host.c_str() + colon + 1);
                host.resize(colon);
            }
            http_ = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 3000, nullptr);
        }
        return http_;
    }

    std::string server_;
    http_t* http_ = nullptr;
};

}  // namespace

std::shared_ptr<PrinterQueue> CupsPrinterQueue(const std::string& server) { return std::make_shared<CupsQueue>(server); }

}  // namespace vantre
