/*
 * Changes a simulated printer's messages at random but repeatably, through a hook placed on the
 * peer. Inicia seeds the generator and installs the hook, Muta decides for each message whether
 * and how to change it, and Para takes the hook out. The choices come from one generator, so a
 * draw added or moved changes what later messages get from the same seed.
 */
#include "support/ecf/MutadorRespostas.h"

#include <algorithm>

namespace vantre::test {

const char* MutadorRespostas::Nome(Mutacao m) {
    switch (m) {
        case Nenhuma: return "nenhuma";
        case Corta: return "cortada";
        case Repete: return "repetida";
        case Lixo: return "com lixo";
        case Inverte: return "bytes trocados";
        case Silencio: return "silencio";
        case Alimenta: return "alimentada sem fim";
        default: return "?";
    }
}

void MutadorRespostas::Inicia(uint32_t semente) {
    {
        std::lock_guard<std::mutex> l(mutex_);
        gerador_.seed(semente);
        chance_ = std::uniform_real_distribution<double>(0.05, 0.5)(gerador_);
        feitas_.clear();
    }
    peer_.Altera([this](ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
        return Muta(envio, comando, bytes);
    });
}

// The hook goes first, so that no message changed in between can start the feeding again after it
// is stopped.
void MutadorRespostas::Para() {
    peer_.Altera(nullptr);
    peer_.Alimenta("", 0);
}

std::vector<std::string> MutadorRespostas::Feitas() const {
    std::lock_guard<std::mutex> l(mutex_);
    return feitas_;
}

// Takes no lock itself: the caller must hold `mutex_`, as Muta does.
std::string MutadorRespostas::Aleatorios(size_t n) {
    std::string r(n, '\0');
    for (char& c : r) c = char(std::uniform_int_distribution<int>(0, 255)(gerador_));
    return r;
}

std::string MutadorRespostas::Muta(ECFPeer::Envio envio, const std::string& comando, const std::string& bytes) {
    std::lock_guard<std::mutex> l(mutex_);
    // An empty message returns before any draw, so it does not shift the later choices.
    if (bytes.empty() || std::uniform_real_distribution<double>(0, 1)(gerador_) >= chance_) return bytes;
    const auto m = Mutacao(std::uniform_int_distribution<int>(Corta, Mutacoes - 1)(gerador_));
    // Both ends count: for a message of 5 bytes Corta draws 0 to 4 and keeps that many, so the
    // result is shorter and may be empty.
    auto posicao = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n)(gerador_); };
    std::string r = bytes;
    switch (m) {
        case Corta: r.resize(posicao(bytes.size() - 1)); break;
        case Repete: {
            const int vezes = std::uniform_int_distribution<int>(1, 6)(gerador_);
            for (int i = 0; i < vezes; ++i) r += bytes;
            break;
        }
        case Lixo: r.insert(posicao(r.size()), Aleatorios(1 + posicao(15))); break;
        case Inverte: {
            const int vezes = std::uniform_int_distribution<int>(1, 3)(gerador_);
            for (int i = 0; i < vezes; ++i) r[posicao(r.size() - 1)] ^= char(1 + posicao(254));
            break;
        }
        case Silencio: r.clear(); break;
        case Alimenta: {
            // A piece of the message or garbage, again and again.
            const bool lixo = posicao(1) == 0;
            // At most 32 bytes and no more than the message has. With 40 bytes and n = 32 the
            // piece starts at 0 to 8, which keeps substr inside the message; the message itself
            // still goes out unchanged.
            const size_t n = 1 + posicao(std::min<size_t>(bytes.size(), 32) - 1);
            const std::string pedaco = lixo ? Aleatorios(n) : bytes.substr(posicao(bytes.size() - n), n);
            peer_.Alimenta(pedaco, 20 + int(posicao(180)), 0, true);
            break;
        }
        default: break;
    }
    const char* tipo = envio == ECFPeer::Envio::Resposta ? "resposta" : envio == ECFPeer::Envio::Recebido ? "recebido" : "controle";
    feitas_.push_back(std::string(tipo) + " " + comando + ": " + Nome(m));
    return r;
}

}  // namespace vantre::test
