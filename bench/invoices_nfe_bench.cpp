/*
 * Times how one invoice goes from its database rows to signed XML, as a whole and in parts. Each
 * benchmark builds its own Bancada, which seeds company 84, fixes the clock and stores a 50-line
 * invoice before the timed loop starts. They differ in what else stays outside the loop: nothing,
 * the making of the generator, or that and Autorizar too. Autorizar has to run first, because
 * signing, validation and the file write work on the notes it leaves in the component.
 */
#include <benchmark/benchmark.h>

#include "AmbienteNFe.h"
#include "BenchConexao.h"
#include "base/Clock.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "invoices/TotaisNotaSaida.h"
#include "invoices/uGeradorNFe.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

using namespace vantre;

namespace {

constexpr int kEmp = 84;

// Dependent rows go before the rows they refer to: instalments and items, then the invoice, with
// the company last. The number 84 is written out here and in the other statements, so changing
// kEmp alone would split the data between two companies.
const std::string kLimpa =
    "delete from nota_saida_duplicata where id_empresa=84; delete from nota_saida_item where id_empresa=84;"
    " delete from nota_saida where id_empresa=84; delete from movimentoestoque where id_empresa=84;"
    " delete from setor_estoque_material where id_empresa=84; delete from materiais where emp_001=84;"
    " delete from unidades where emp_001=84; delete from clientes where emp_001=84;"
    " delete from fornecedor where id_empresa=84; delete from empresas where emp_001=84;";

// An invoice of 50 lines (products 1 and 2 in turn), its totals and one instalment.
int Nota() {
    int nota = 0;
    BuscaValorInteiro(nota,
                      "insert into nota_saida (id_empresa, id_cliente, numero, serie, cfop, indpres, numero_fatura,"
                      " transp_modalidade) values (84, 1, 1, 1, '5102', 1, '1', 9) returning id_nota_saida",
                      VariantArray{}, "", false);
    ContextoItemNotaSaida ctx{3, {}};
    for (int i = 1; i <= 50; ++i) {
        ItemNotaSaida l;
        l.id_nota_saida = nota, l.id_empresa = kEmp, l.item = i, l.id_material = 1 + i % 2, l.cfop = "5102";
        l.unidade = "UN", l.quantidade = 1 + i % 3, l.valor_unitario = 9.9 + i, l.cst = i % 2 ? 0 : 20;
        l.icms_aliq = 18, l.cst_pis = 1, l.cst_cofins = 1, l.pis_aliq = 1.65, l.cofins_aliq = 7.6;
        CalcularItemNotaSaida(l, ctx);
        GravarItemNotaSaida(l);
    }
    TotaisNotaSaida t;
    // This call gets just the keys and an empty t, so the 50 lines have to be stored before it;
    // the instalment further down takes its value from t and so has to come after.
    AtualizaTotalNota(kEmp, nota, t);
    GravarTotaisNotaSaida(kEmp, nota, t);
    ExecutaSQLParametros("insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata,"
                         " data_vencimento, valor, b_entrada) values (:n, 84, 1, '001', '2024-06-13', :v, true)",
                         {nota, t.valor_total});
    return nota;
}

struct Bancada {
    bench::BancoBench banco{"insert into empresas (emp_001, emp_002) values (84, 'BENCH');" + test::SementeNFe(kEmp),
                            kLimpa};
    test::AmbienteNFe amb;
    int nota = 0;
    bool Abre(benchmark::State& state) {
        if (!banco.Abre(state)) return false;
        Clock::SetFixed(EncodeDateTime(2024, 6, 13, 10, 7, 35));
        ProjetoAtual().iEmp = kEmp;
        nota = Nota();
        return true;
    }
    ~Bancada() { Clock::Reset(); }
};

// From the tables: the six queries, the document built, generated, signed, validated, its file
// written and its XML stored in the invoice row.
void BM_NotaDasTabelasAteGravada(benchmark::State& state) {
    Bancada b;
    if (!b.Abre(state)) return;
    for (auto _ : state) {
        // Made and destroyed inside the loop, so both count here; BM_NotaDasTabelasMesmoGerador
        // runs the same steps without that cost.
        TGerarNFe g(b.amb.cfg);
        g.Autorizar(opNfeImprimir, b.nota, kEmp);
        TNotasFiscais& notas = g.Componente().NotasFiscais();
        notas.Assinar();
        notas.Validar();
        notas.Items(0).GravarXML();
        ExecutaSQLParametros("update nota_saida set xml=:xml where id_nota_saida=:n and id_empresa=84",
                             {notas.Items(0).XMLAssinado(), b.nota});
    }
}
BENCHMARK(BM_NotaDasTabelasAteGravada)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same document's signing, file write and schema validation alone.
void BM_AssinarGravarValidar(benchmark::State& state) {
    Bancada b;
    if (!b.Abre(state)) return;
    TGerarNFe g(b.amb.cfg);
    // Done once and untimed, so each pass signs, validates and writes this one document again.
    g.Autorizar(opNfeImprimir, b.nota, kEmp);
    TNotasFiscais& notas = g.Componente().NotasFiscais();
    for (auto _ : state) {
        notas.Assinar();
        notas.Validar();
        notas.Items(0).GravarXML();
    }
}
// The tables to the stored document on a generator made once (what the creation costs).
void BM_NotaDasTabelasMesmoGerador(benchmark::State& state) {
    Bancada b;
    if (!b.Abre(state)) return;
    TGerarNFe g(b.amb.cfg);
    for (auto _ : state) {
        g.Autorizar(opNfeImprimir, b.nota, kEmp);
        TNotasFiscais& notas = g.Componente().NotasFiscais();
        notas.Assinar();
        notas.Validar();
        notas.Items(0).GravarXML();
        ExecutaSQLParametros("update nota_saida set xml=:xml where id_nota_saida=:n and id_empresa=84",
                             {notas.Items(0).XMLAssinado(), b.nota});
    }
}
BENCHMARK(BM_NotaDasTabelasMesmoGerador)->Unit(benchmark::kMillisecond)->Iterations(30);

BENCHMARK(BM_AssinarGravarValidar)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
