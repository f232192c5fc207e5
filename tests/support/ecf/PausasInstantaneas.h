#pragma once
// A clock for the fiscal printers' pauses that makes them instant (and adds them up) while the
// deadlines keep the real clock, so a printer that never answers still times out. Installed for
// the life of the object.

#include "base/DateTime.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre::test {

// Pauses cost nothing and are added up; deadlines keep the real clock.
class PausasInstantaneas : public TDAZaECFTempo {
public:
    PausasInstantaneas() : relogio_(&TempoECF()), anterior_(DefineTempoECF(this)) {}
    ~PausasInstantaneas() override { DefineTempoECF(anterior_); }
    PausasInstantaneas(const PausasInstantaneas&) = delete;
    PausasInstantaneas& operator=(const PausasInstantaneas&) = delete;
    TDateTime Agora() override { return relogio_->Agora(); }
    void Dorme(int ms) override { dormido_ += ms > 0 ? ms : 0; }
    long long Dormido() const { return dormido_; }

private:
    TDAZaECFTempo* relogio_;   // the clock in place before
    TDAZaECFTempo* anterior_;  // what to put back (null: the steady one)
    long long dormido_ = 0;
};

}  // namespace vantre::test
