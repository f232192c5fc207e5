// Reading 20 keys from a 300-key workstation store, as a screen does at its creation.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "base/DataSet.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"

using namespace vantre;

namespace {

// A store in a temporary folder of its own, removed with the object. Keys take turns by i % 3:
// EDCHAVE0 is logical, EDCHAVE1 a number, EDCHAVE2 a text, so each row has a value in just one of
// the three fields.
struct Store {
    std::string folder, file;
    Store() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vantre-bench-XXXXXX").string();
        // mkdtemp writes the final name over the XXXXXX, so it needs the string's own writable
        // buffer.
        folder = mkdtemp(tmpl.data());
        file = folder + "/CONFIGURACAO.XML";
        TMemDataSet ds(CamposConfiguracao());
        for (int i = 0; i < 300; ++i) {
            ds.Append();
            ds.SetValue("NOME", "EDCHAVE" + std::to_string(i));
            if (i % 3 == 0) ds.SetValue("LOGICO", i % 2 == 0);
            else if (i % 3 == 1) ds.SetValue("NUMERO", double(i));
            else ds.SetValue("TEXTO", "valor de texto da chave " + std::to_string(i));
        }
        SalvaArquivoDados(file, ds);
    }
    ~Store() { std::filesystem::remove_all(folder); }
};

// Steps of 15 over 300 keys give the 20 reads, from edchave0 to edchave285.
void Read20(const std::string& file) {
    for (int i = 0; i < 300; i += 15) {
        const std::string key = "edchave" + std::to_string(i);
        if (i % 3 == 0) benchmark::DoNotOptimize(LerLogicoXML(key, file, false));
        else if (i % 3 == 1) benchmark::DoNotOptimize(LerInteiroXML(key, file, 0));
        else benchmark::DoNotOptimize(LerTextoXML(key, file, ""));
    }
}

void BM_Read20KeysWarm(benchmark::State& state) {
    Store s;
    // One untimed pass first, so that the cost of a first read stays out of the loop.
    Read20(s.file);
    for (auto _ : state) Read20(s.file);
}
BENCHMARK(BM_Read20KeysWarm);

void BM_Read20KeysAfterChange(benchmark::State& state) {
    Store s;
    std::string bytes;
    ReadWholeFile(s.file, bytes);
    for (auto _ : state) {
        state.PauseTiming();
        // The bytes are the same each time, so only the replacing of the file differs from the
        // warm case.
        WriteFileAtomically(s.file, bytes);  // another program rewrote the file
        state.ResumeTiming();
        Read20(s.file);
    }
}
BENCHMARK(BM_Read20KeysAfterChange);

void BM_WriteOneKey(benchmark::State& state) {
    Store s;
    int n = 0;
    // The number grows with each pass, so no write repeats the value already stored.
    for (auto _ : state) GravaNumeroXML("EDCHAVE1", ++n, s.file);
}
BENCHMARK(BM_WriteOneKey);

}  // namespace
