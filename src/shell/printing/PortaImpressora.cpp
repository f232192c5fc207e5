/*
 * Keeps one timed mutex per port name for the whole process; a lock object holds its port's mutex
 * from construction to destruction.
 */
#include "shell/printing/PortaImpressora.h"

#include <chrono>
#include <unordered_map>

#include "devices/DAZaPosPrinterTypes.h"

namespace vantre {

namespace {
std::shared_ptr<std::timed_mutex> TravaDa(const std::string& porta) {
    static std::mutex guarda;
    static std::unordered_map<std::string, std::shared_ptr<std::timed_mutex>> travas;
    // This guard covers only the map lookup, so waiting for one port never delays jobs on another.
    std::lock_guard<std::mutex> l(guarda);
    auto& t = travas[porta];
    if (!t) t = std::make_shared<std::timed_mutex>();
    return t;
}
}  // namespace

TTravaPortaImpressora::TTravaPortaImpressora(const std::string& porta, int esperaMs) {
    if (porta.empty()) return;
    auto t = TravaDa(porta);
    if (!t->try_lock_for(std::chrono::milliseconds(esperaMs)))
        throw EPosPrinterException("A impressora da porta " + porta +
                                   " está ocupada com outra impressão. Tente novamente.");
    // Stored only once locked, so the destructor unlocks just what was really taken.
    trava_ = std::move(t);
}

TTravaPortaImpressora::~TTravaPortaImpressora() {
    if (trava_) trava_->unlock();
}

}  // namespace vantre
