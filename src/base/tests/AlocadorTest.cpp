// The allocator keeps what a large model frees for the next one: reading a document, dropping it
// and reading the next must not hand the heap back to the system and fault it in again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/Alocador.h"

namespace vantre {
namespace {

#if defined(__GLIBC__)
TEST(Alocador, WhatALargeModelFreesStaysForTheNextOne) {
    AjustaAlocadorDoProcesso();
    // About 4 MB in pieces the size of an NFC-e item, the top of the heap grown for them.
    auto modelo = [] {
        std::vector<std::unique_ptr<char[]>> itens;
        for (int i = 0; i < 1300; ++i) {
            itens.emplace_back(new char[3128]);
            std::memset(itens.back().get(), i & 0xff, 3128);
        }
        return itens;
    };
    auto primeiro = modelo();
    void* const topoComModelo = sbrk(0);
    primeiro.clear();
    EXPECT_EQ(sbrk(0), topoComModelo) << "the freed model was handed back to the system";
    auto segundo = modelo();
    EXPECT_EQ(sbrk(0), topoComModelo) << "the next model took fresh memory instead of the freed one";
}
#endif

}  // namespace
}  // namespace vantre
