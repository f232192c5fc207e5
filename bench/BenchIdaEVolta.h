#pragma once
// The raw HTTPS round trip of a service's last envelope, to the same address and action, through
// the component's SSL facade: the yardstick the web-service benchmarks set the component's road
// beside.

#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/transport/component/DAZaDFe.h"
#include "fiscal/transport/services/DFeWebService.h"

namespace vantre::bench {

inline void IdaEVoltaHttps(benchmark::State& state, TDAZaDFe& componente, const TDFeWebService& servico) {
    const std::string envelope = servico.EnvelopeSoap, url = servico.URL, acao = servico.SoapAction;
    for (auto _ : state) {
        std::string corpo = envelope;
        benchmark::DoNotOptimize(componente.SSL().Enviar(corpo, url, acao));
    }
}

}  // namespace vantre::bench
