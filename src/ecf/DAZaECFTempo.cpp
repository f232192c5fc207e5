/*
 * Supplies the steady clock behind the printer waits, lets another clock take its place, and does
 * the arithmetic of deadlines in date-times.
 */
#include "ecf/DAZaECFTempo.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "base/Clock.h"

namespace vantre {

namespace {

class TempoEstavel : public TDAZaECFTempo {
public:
    // The wall clock is read once, here; Agora adds the steady time elapsed since.
    TempoEstavel() : origem_(Clock::SystemNow()), inicio_(std::chrono::steady_clock::now()) {}
    TDateTime Agora() override {
        const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio_);
        return SomaSegundos(origem_, double(ms.count()) / 1e6);
    }
    void Dorme(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    TDateTime origem_;
    std::chrono::steady_clock::time_point inicio_;
};

TempoEstavel& Estavel() {
    static TempoEstavel t;
    return t;
}

std::atomic<TDAZaECFTempo*> g_tempo{nullptr};

}  // namespace

TDAZaECFTempo& TempoECF() {
    TDAZaECFTempo* t = g_tempo.load();
    return t ? *t : Estavel();
}

// Only the pointer is kept, so the caller owns the clock and must keep it alive while installed.
TDAZaECFTempo* DefineTempoECF(TDAZaECFTempo* tempo) { return g_tempo.exchange(tempo); }

int SegundosAte(TDateTime limite, TDateTime agora) {
    // Rounding first keeps a 3-second gap computed as 2999.9999 ms at 3, not 2; 2500 ms gives 2.
    const double ms = std::round((limite - agora) * 86400000.0);
    return ms <= 0 ? 0 : int(ms / 1000);
}

TDateTime SomaSegundos(TDateTime instante, double segundos) { return instante + segundos / 86400.0; }

}  // namespace vantre
