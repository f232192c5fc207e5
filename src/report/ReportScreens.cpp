/*
 * Keeps one process-wide pointer to the screens shown around a report run, starting at a headless
 * default that refuses previews and accepts the print options unchanged.
 */
#include "report/ReportScreens.h"

#include <atomic>

namespace vantre {

namespace {

class HeadlessScreens : public TReportScreens {
public:
    void Preview(const TPreparedReport&, const TReportPrintOptions&) override {
        throw EReportError("Visualização de relatório indisponível: nenhuma tela de visualização instalada.");
    }
    bool ChoosePrinter(TReportPrintOptions&) override { return true; }
};

HeadlessScreens g_headless;
std::atomic<TReportScreens*> g_screens{&g_headless};

}  // namespace

TReportScreens& GetReportScreens() { return *g_screens.load(); }

TReportScreens* SetReportScreens(TReportScreens* screens) {
    // Null stands for the headless default in both directions, so the returned value can be passed
    // back to restore it.
    TReportScreens* old = g_screens.exchange(screens ? screens : &g_headless);
    return old == &g_headless ? nullptr : old;
}

}  // namespace vantre
