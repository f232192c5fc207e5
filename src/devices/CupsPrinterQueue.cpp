#include <cups/cups.h>

#include "devices/DeviceTypes.h"
#include "devices/PrinterQueue.h"

namespace vantre {

namespace {

class CupsQueue : public PrinterQueue {
public:
    std::vector<std::string> Printers() override {
        std::vector<std::string> out;
        cups_dest_t* dests = nullptr;
        int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < n; ++i)
            if (!dests[i].instance) out.emplace_back(dests[i].name);
        cupsFreeDests(n, dests);
        return out;
    }

    std::string DefaultPrinter() override {
        std::string out;
        cups_dest_t* dests = nullptr;
        int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        for (int i = 0; i < n; ++i)
            if (dests[i].is_default && !dests[i].instance) out = dests[i].name;
        cupsFreeDests(n, dests);
        return out;
    }

    void PrintRaw(const std::string& printer, const std::string& jobName, const std::string& bytes) override {
        cups_option_t* options = nullptr;
        int nOptions = cupsAddOption("raw", "true", 0, &options);
        int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), jobName.c_str(), nOptions, options);
        cupsFreeOptions(nOptions, options);
        if (job <= 0) throw EStreamError(std::string("Erro ao criar o trabalho de impressão: ") + cupsLastErrorString());
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, jobName.c_str(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            cupsCancelJob(printer.c_str(), job);
            throw EStreamError(std::string("Erro ao iniciar o documento: ") + cupsLastErrorString());
        }
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE) {
            cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str());
            cupsCancelJob(printer.c_str(), job);
            throw EStreamError(std::string("Erro ao enviar o documento: ") + cupsLastErrorString());
        }
        if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) != IPP_STATUS_OK)
            throw EStreamError(std::string("Erro ao concluir o documento: ") + cupsLastErrorString());
    }
};

}  // namespace

std::shared_ptr<PrinterQueue> CupsPrinterQueue() { return std::make_shared<CupsQueue>(); }

}  // namespace vantre
