#pragma once
// A clock for the fiscal printers' waits that runs `fator` times faster than the steady one, its
// pauses as much shorter: a driver's time-outs of tens of seconds (a reading's, a report's) end
// in a fraction of that, while the pseudo-terminal's bytes keep their own pace. For the tests of
// waits that must end. Installed for the life of the object.

#include <chrono>
#include <thread>

#include "base/DateTime.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre::test {

class TempoECFAcelerado : public TDAZaECFTempo {
public:
    explicit TempoECFAcelerado(int fator) : fator_(fator), anterior_(DefineTempoECF(this)) {}
    ~TempoECFAcelerado() override { DefineTempoECF(anterior_); }
    TempoECFAcelerado(const TempoECFAcelerado&) = delete;
    TempoECFAcelerado& operator=(const TempoECFAcelerado&) = delete;

    TDateTime Agora() override {
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
        return SomaSegundos(origem_, real * fator_);
    }
    void Dorme(int ms) override {
        if (ms > 0) std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000LL / fator_));
    }

private:
    int fator_;
    TDAZaECFTempo* anterior_;
    std::chrono::steady_clock::time_point inicio_ = std::chrono::steady_clock::now();
    TDateTime origem_ = EncodeDateTime(2024, 3, 1, 10, 0, 0);
};

}  // namespace vantre::test
