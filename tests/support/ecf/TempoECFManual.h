#pragma once
// A clock for the fiscal printers' waits that moves only when they pause: a pause of 10 ms moves
// it 10 ms at once, so a 5-second wait between copies takes no time. Installed for the life of
// the object.

#include "base/DateTime.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre::test {

class TempoECFManual : public TDAZaECFTempo {
public:
    TempoECFManual() : anterior_(DefineTempoECF(this)) {}
    ~TempoECFManual() override { DefineTempoECF(anterior_); }
    TempoECFManual(const TempoECFManual&) = delete;
    TempoECFManual& operator=(const TempoECFManual&) = delete;

    TDateTime Agora() override { return SomaSegundos(origem_, double(ms_) / 1000.0); }
    void Dorme(int ms) override {
        if (ms > 0) ms_ += ms;
        dormido_ += ms > 0 ? ms : 0;
    }
    void Avanca(int ms) { ms_ += ms; }
    long long Decorrido() const { return ms_; }  // milliseconds since it was installed
    long long Dormido() const { return dormido_; }

private:
    TDAZaECFTempo* anterior_;
    TDateTime origem_ = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    long long ms_ = 0;
    long long dormido_ = 0;
};

}  // namespace vantre::test
