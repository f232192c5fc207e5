#pragma once
// A seeded mutator of what the simulated fiscal printer (ECFPeer) sends, for the fuzz runs of the
// drivers' reply handling: each acknowledgement, reply and answer to a control byte the printer
// sends may go cut, repeated, with garbage put in, with bytes flipped, not at all, or be followed
// by bytes the printer keeps feeding. The same seed gives the same choices for the same traffic,
// so a run that found something is run again from its seed.

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "support/ecf/ECFPeer.h"

namespace vantre::test {

class MutadorRespostas {
public:
    enum Mutacao { Nenhuma, Corta, Repete, Lixo, Inverte, Silencio, Alimenta, Mutacoes };
    static const char* Nome(Mutacao m);

    explicit MutadorRespostas(ECFPeer& peer) : peer_(peer) {}
    ~MutadorRespostas() { Para(); }
    MutadorRespostas(const MutadorRespostas&) = delete;
    MutadorRespostas& operator=(const MutadorRespostas&) = delete;

    // From now on what the printer sends is mutated from `semente`: each message, with a chance
    // drawn for the whole run, by one of the mutations; Alimenta keeps sending a piece of the
    // message or garbage every few tens of milliseconds until Para.
    void Inicia(uint32_t semente);
    // Everything goes as the codec makes it again; the feeding stops.
    void Para();
    // What was mutated since Inicia, one line per mutation, for the report of a fault.
    std::vector<std::string> Feitas() const;

private:
    std::string Muta(ECFPeer::Envio envio, const std::string& comando, const std::string& bytes);
    std::string Aleatorios(size_t n);

    ECFPeer& peer_;
    mutable std::mutex mutex_;
    std::mt19937 gerador_;
    double chance_ = 0;
    std::vector<std::string> feitas_;
};

}  // namespace vantre::test
