// Writing and reading the fields of a 50-item NF-e with the fiscal field writer and reader.
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/model/pcnGerador.h"
#include "fiscal/model/pcnLeitor.h"

using namespace vantre;

namespace {

// Used by the writer alone; the reader finds out the number of items from the document.
constexpr int kItens = 50;

// Writes the same document on each call. A group is opened by its name, with attributes inside the
// same text, and closed by the name after a slash, so the calls must stay paired and in nesting
// order.
void Escrever(TGerador& g) {
    // The writer object is reused between iterations and appends to its text; without clearing,
    // the document would grow with each round.
    g.ArquivoFormatoXML.clear();
    g.ListaDeAlertas.clear();
    const TDateTime emissao = EncodeDateTime(2024, 5, 2, 14, 5, 9);
    g.wGrupo("NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
    g.wGrupo("infNFe versao=\"4.00\" Id=\"NFe35240511222333000181650010000001231123456780\"", "A01");
    g.wGrupo("ide", "B01");
    g.wCampo(tcInt, "B02", "cUF", 2, 2, 1, 35);
    g.wCampo(tcStr, "B04", "natOp", 1, 60, 1, "Venda ao consumidor");
    g.wCampo(tcDatHor, "B09", "dhEmi", 19, 19, 1, emissao);
    g.wGrupo("/ide");
    g.wGrupo("emit", "C01");
    g.wCampoCNPJCPF("C02", "C02a", "11222333000181");
    // The ampersand needs escaping in XML, so this field covers that path, as the accented product
    // names below cover non-ASCII text.
    g.wCampo(tcStr, "C03", "xNome", 2, 60, 1, "Restaurante Sabor & Arte Ltda");
    g.wGrupo("/emit");
    for (int i = 1; i <= kItens; ++i) {
        g.wGrupo("det nItem=\"" + std::to_string(i) + "\"", "H01");
        g.wGrupo("prod", "I01");
        g.wCampo(tcStr, "I02", "cProd", 1, 60, 1, "PROD" + std::to_string(i));
        g.wCampo(tcStr, "I03", "cEAN", 0, 14, 1, "SEM GTIN");
        g.wCampo(tcStr, "I04", "xProd", 1, 120, 1, "Prato executivo com açaí nº " + std::to_string(i));
        g.wCampo(tcStr, "I05", "NCM", 2, 8, 1, "21069090");
        g.wCampo(tcInt, "I08", "CFOP", 4, 4, 1, 5102);
        g.wCampo(tcStr, "I09", "uCom", 1, 6, 1, "UN");
        // Quantity and total vary with the item, so the numbers formatted differ in length: item 2
        // has 3 units and a total of 38.70, item 50 has 75 units and 967.50.
        g.wCampo(tcDe4, "I10", "qCom", 1, 15, 1, 1.5 * i);
        g.wCampo(tcDe10, "I10a", "vUnCom", 1, 21, 1, 12.9);
        g.wCampo(tcDe2, "I11", "vProd", 1, 15, 1, 12.9 * 1.5 * i);
        g.wCampo(tcInt, "I17b", "indTot", 1, 1, 1, 1);
        g.wGrupo("/prod");
        g.wGrupo("imposto", "M01");
        g.wGrupo("ICMS", "N01");
        g.wGrupo("ICMSSN102", "N10d");
        g.wCampo(tcStr, "N11", "orig", 1, 1, 1, "0");
        g.wCampo(tcStr, "N12a", "CSOSN", 3, 3, 1, "102");
        g.wGrupo("/ICMSSN102");
        g.wGrupo("/ICMS");
        g.wGrupo("/imposto");
        g.wGrupo("/det");
    }
    g.wGrupo("total", "W01");
    g.wCampo(tcDe2, "W16", "vNF", 1, 15, 1, 2468.75);
    g.wGrupo("/total");
    g.wGrupo("/infNFe");
    g.wGrupo("/NFe");
}

// The first argument of rExtrai is the nesting depth: infNFe at 1, det at 2, prod and imposto at
// 3, the tax group at 4. Fields are read from the group extracted before them, so moving an
// rExtrai changes what the following rCampo calls find.
void Ler(TLeitor& l, const std::string& xml) {
    l.Arquivo = xml;
    l.rExtrai(1, "infNFe");
    // DoNotOptimize keeps the compiler from dropping reads whose results are not used.
    benchmark::DoNotOptimize(l.rAtributo("Id"));
    l.rExtrai(2, "ide");
    benchmark::DoNotOptimize(l.rCampo(tcInt, "cUF"));
    benchmark::DoNotOptimize(l.rCampo(tcDatHor, "dhEmi"));
    l.rExtrai(2, "emit");
    benchmark::DoNotOptimize(l.rCampoCNPJCPF());
    benchmark::DoNotOptimize(l.rCampo(tcStr, "xNome"));
    // Items are asked for by position from 1 until an empty text comes back; with 50 items, the
    // call for the 51st ends the loop.
    for (int i = 1; !l.rExtrai(2, "det", "", i).empty(); ++i) {
        l.rExtrai(3, "prod");
        benchmark::DoNotOptimize(l.rCampo(tcStr, "cProd"));
        benchmark::DoNotOptimize(l.rCampo(tcStr, "xProd"));
        benchmark::DoNotOptimize(l.rCampo(tcInt, "CFOP"));
        benchmark::DoNotOptimize(l.rCampo(tcDe4, "qCom"));
        benchmark::DoNotOptimize(l.rCampo(tcDe10, "vUnCom"));
        benchmark::DoNotOptimize(l.rCampo(tcDe2, "vProd"));
        l.rExtrai(3, "imposto");
        l.rExtrai(4, "ICMSSN102");
        benchmark::DoNotOptimize(l.rCampo(tcStr, "CSOSN"));
    }
}

// As the NF-e writer sets it: the frame groups carry attributes and stay out of the group path.
constexpr const char* kIgnorarTagNivel = "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|";

void BM_EscreverDocumento50Itens(benchmark::State& state) {
    TGerador g;
    // Set before the first group is written, since it governs how wGrupo tracks the group path.
    g.FIgnorarTagNivel = kIgnorarTagNivel;
    for (auto _ : state) {
        Escrever(g);
        benchmark::DoNotOptimize(g.ArquivoFormatoXML.data());
    }
}
BENCHMARK(BM_EscreverDocumento50Itens)->Unit(benchmark::kMicrosecond);

void BM_LerDocumento50Itens(benchmark::State& state) {
    TGerador g;
    g.FIgnorarTagNivel = kIgnorarTagNivel;
    // The document is written once, ahead of the loop, so only the reading is timed, including
    // handing the text to the reader.
    Escrever(g);
    TLeitor l;
    for (auto _ : state) Ler(l, g.ArquivoFormatoXML);
}
BENCHMARK(BM_LerDocumento50Itens)->Unit(benchmark::kMicrosecond);

}  // namespace
