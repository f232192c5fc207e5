#pragma once
// One print job at a time per printer port in this process: the production run (on its own
// thread, with its own printer object) and the main window's printing (coupons, vouchers, the
// drawer) take the port's lock around a job, so two jobs never mix their bytes on one printer.

#include <memory>
#include <mutex>
#include <string>

namespace vantre {

// How long a job waits for the port at most: longer than a job whose device gives up on its own
// time-outs.
constexpr int kEsperaPortaImpressoraMs = 60000;

class TTravaPortaImpressora {
public:
    // Waits for the port (its name as the settings give it; an empty name locks nothing). After
    // `esperaMs` raises EPosPrinterException "A impressora da porta <porta> está ocupada com outra
    // impressão. Tente novamente."
    explicit TTravaPortaImpressora(const std::string& porta, int esperaMs = kEsperaPortaImpressoraMs);
    ~TTravaPortaImpressora();
    TTravaPortaImpressora(const TTravaPortaImpressora&) = delete;
    TTravaPortaImpressora& operator=(const TTravaPortaImpressora&) = delete;

private:
    std::shared_ptr<std::timed_mutex> trava_;
};

}  // namespace vantre
