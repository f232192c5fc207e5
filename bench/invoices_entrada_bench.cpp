// A supplier's note of 990 lines: loaded from its file and matched (goal under 1 s), and imported
// as an incoming invoice with its lines, links and record updates (goal under 500 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "BenchConexao.h"
#include "fiscal/model/pcnNFeW.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "invoices/ImportacaoNFeEntrada.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// Times a supplier's note through TImportacaoNFeEntrada in two stages, loading with matching and
// then importing, against rows seeded for company 95. Both benchmarks open the database with the
// seed and cleanup SQL, set the shared project state, and only then write the note's file and load
// it. The count here, the generate_series bounds in the seed and the code formats in ArquivoNota
// have to agree, or lines will not find their products.
constexpr int kLinhas = 990;

// Each product can be found in one way: an odd one by a 13-digit code in mat_004, an even one by
// its supplier link. Product 7 gets 7890000000007 and no link; product 8 gets P8 and the link F8.
// Only the company and user inserts tolerate a row that already exists.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (95, 'BENCH ENTRADA') on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_nfe) values (9501, 'BENCH', 'entrada95', true)"
    " on conflict do nothing;"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 95, 'UNIDADE', 'UN');"
    "insert into categoria (cat_001, emp_001, cat_002) values (1, 95, 'GERAL');"
    "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, razao_social, cnpj, id_usuario_cadastro)"
    " values (1, 95, 'SABOR', 'DISTRIBUIDORA SABOR', '11222333000181', 9501);"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, uni_001, cat_001, fracao, mat_018)"
    " select n, 95, 'PRODUTO ' || n, case when n % 2 = 0 then 'P' || n else '789' || lpad(n::text, 10, '0') end,"
    " 1, 1, 1, 30 from generate_series(1, 990) n;"
    "insert into materiais_fornecedor (id_material, id_empresa, id_fornecedor, codigo_fornecedor, fracao, unidade)"
    " select n, 95, 1, 'F' || n, 6, 'UN' from generate_series(2, 990, 2) n;";

// Kept apart from kLimpa because the import benchmark also runs it between iterations, when the
// products and links must survive. Items and instalments go before the note they belong to.
const char* const kLimpaNotas =
    "delete from nota_entrada_item where id_empresa=95; delete from nota_entrada_duplicata where id_empresa=95;"
    "delete from nota_entrada where id_empresa=95;";

// Deletes run from dependent rows to the rows they refer to: links before products, products
// before categories and units, the company last.
const std::string kLimpa = std::string(kLimpaNotas) +
    "delete from materiais_fornecedor where id_empresa=95; delete from materiais where emp_001=95;"
    "delete from fornecedor where id_empresa=95; delete from categoria where emp_001=95;"
    "delete from unidades where emp_001=95; delete from usuarios where usu_001=9501;"
    "delete from empresas where emp_001=95";

// The note's file: odd lines carry a product's bar code, even ones the supplier's linked code.
std::string ArquivoNota() {
    TNFe nfe;
    test::MontarNFeNormal(nfe);
    nfe.Transp.Transporta = TTransporta{};
    nfe.Det.Clear();
    double total = 0;
    for (int n = 1; n <= kLinhas; ++n) {
        TDetCollectionItem& d = test::NovoItem(nfe, "F" + std::to_string(n), "PRODUTO DO FORNECEDOR " + std::to_string(n),
                                               2 + n % 5, 1.5 + n % 7);
        if (n % 2 == 1) {
            char ean[16];
            // Must give the same text as the seed's lpad expression. The 13 digits and the
            // terminator fit in the 16 bytes.
            std::snprintf(ean, sizeof ean, "789%010d", n);
            d.Prod.cEAN = d.Prod.cEANTrib = ean;
        }
        d.Prod.CFOP = "5102";
        d.Imposto.ICMS.CST = cst00;
        d.Imposto.PIS.CST = pis01;
        d.Imposto.COFINS.CST = cof01;
        total += d.Prod.vProd;
    }
    // Drops the totals of the model note, which belonged to the items cleared above.
    nfe.Total.ICMSTot = TICMSTot{};
    nfe.Total.ICMSTot.vProd = nfe.Total.ICMSTot.vNF = total;
    nfe.Cobr.Dup[0].vDup = total / 2;
    // Taken as the remainder of the first instalment, so the two add up to the total. The model
    // note must already bring two instalments and one payment, since they are indexed and not
    // added.
    nfe.Cobr.Dup[1].vDup = total - total / 2;
    nfe.pag[0].vPag = total;
    TNFeW w(nfe);
    test::ConfigurarEscritor(w);
    w.GerarXml();
    // The process id keeps simultaneous runs from sharing a file. The temporary stream closes at
    // the end of its statement, so the file is complete on return; the caller deletes it.
    const std::string caminho = "/tmp/vantre_bench_entrada_" + std::to_string(::getpid()) + ".xml";
    std::ofstream(caminho, std::ios::binary) << w.Gerador.ArquivoFormatoXML;
    return caminho;
}

// These ids must be the company and user that kSemeia inserts.
void Projeto() {
    ProjetoAtual().iEmp = 95;
    ProjetoAtual().iUsuario = 9501;
}

void BM_CarregaECasa990Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto();
    const std::string arquivo = ArquivoNota();
    for (auto _ : state) {
        // A new object per iteration, so its construction and the whole load are measured each
        // time.
        TImportacaoNFeEntrada n(9501);
        if (!n.CarregarArquivo(arquivo) || n.Linhas() != kLinhas) {
            state.SkipWithError("a nota não carregou");
            break;
        }
        // This pass over the flags is inside the timed loop and counts in the figure.
        for (int i = 0; i < n.Linhas(); ++i)
            if (!n.Item(i, "flag_encontrado").AsBoolean()) state.SkipWithError("uma linha não foi encontrada");
    }
    std::remove(arquivo.c_str());
}
BENCHMARK(BM_CarregaECasa990Linhas)->Unit(benchmark::kMillisecond);

void BM_Importa990Linhas(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto();
    const std::string arquivo = ArquivoNota();
    TImportacaoNFeEntrada n(9501);
    n.CarregarArquivo(arquivo);
    // The file can go already: the loop imports from n, which holds the loaded note.
    std::remove(arquivo.c_str());
    for (auto _ : state) {
        // The headless Dialogs answer each question yes.
        if (!n.btnImportarNFeClick()) {
            state.SkipWithError("a nota não foi importada");
            break;
        }
        state.PauseTiming();
        // Removes the imported note untimed, so the next iteration imports the same n again
        // without finding the previous one.
        b.c.Executa(kLimpaNotas);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Importa990Linhas)->Unit(benchmark::kMillisecond);

}  // namespace
