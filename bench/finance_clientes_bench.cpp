// The customer list (TfrmConsCliente) of a company with 50,000 customers: a search by a part of
// the name, from the typed term to the grid showing its first rows, for a term that finds a few
// customers and for a common surname that finds thousands (the list shows at most 10,000).
// Reports the 95th percentile as "p95_ms" and the rows found as "linhas".
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchConexao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uConsCadastro.h"

namespace {

using namespace vantre;

// 50,000 customers of company 93 named from 40 first names, 40 surnames and a number, so that a
// surname is shared by 1,250 of them and a whole name by one; another company beside it.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (93, 'BENCH CLIENTES'), (94, 'BENCH OUTRA');"
    "insert into clientes (cli_001, emp_001, cli_002, cli_012, cidade_desc, codigo_fidelidade)"
    " select g, e, (array['MARIA','JOSE','ANA','JOAO','ANTONIO','FRANCISCA','CARLOS','PAULO','PEDRO','LUCAS',"
    "  'LUIZ','MARCOS','LUIS','GABRIEL','RAFAEL','DANIEL','MARCELO','BRUNO','EDUARDO','FELIPE','JULIANA','ADRIANA',"
    "  'MARCIA','FERNANDA','PATRICIA','ALINE','SANDRA','CAMILA','AMANDA','BRUNA','JESSICA','LETICIA','JULIA',"
    "  'LUCIANA','VANESSA','MARIANA','GABRIELA','VERA','VITORIA','LARISSA'])[1 + g % 40] || ' ' ||"
    "  (array['SILVA','SANTOS','OLIVEIRA','SOUZA','RODRIGUES','FERREIRA','ALVES','PEREIRA','LIMA','GOMES','COSTA',"
    "  'RIBEIRO','MARTINS','CARVALHO','ALMEIDA','LOPES','SOARES','FERNANDES','VIEIRA','BARBOSA','ROCHA','DIAS',"
    "  'NASCIMENTO','ANDRADE','MOREIRA','NUNES','MARQUES','MACHADO','MENDES','FREITAS','CARDOSO','RAMOS',"
    "  'GONCALVES','SANTANA','TEIXEIRA','ARAUJO','PINTO','CORREIA','CAVALCANTI','MONTEIRO'])[1 + (g / 40) % 40]"
    "  || ' ' || g, '(11) 9' || lpad(g::text, 4, '0') || '-0000', 'SÃO PAULO', 'F' || g"
    " from generate_series(1, 50000) g, (values (93), (94)) as emp(e);"
    "analyze clientes";

const char* const kLimpa =
    "delete from clientes where emp_001 in (93, 94); delete from empresas where emp_001 in (93, 94)";

void Pesquisa(benchmark::State& state, const char* termo) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    ProjetoAtual().iEmp = 93;
    TfrmConsCadastro lista(nullptr, "TfrmConsCliente");
    lista.cbCampoFiltro->setCurrentIndex(1);  // "Nome"
    lista.edBusca->setText(QString::fromUtf8(termo));
    std::vector<double> ms;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        lista.btPesquisarClick();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["linhas"] = lista.qrConsulta.RecordCount();
    state.counters["p95_ms"] = vantre::bench::P95(ms);
}

void BM_ListaClientesPesquisaNome(benchmark::State& state) { Pesquisa(state, "lucas souza 2"); }
void BM_ListaClientesPesquisaSobrenome(benchmark::State& state) { Pesquisa(state, "cavalcanti"); }
BENCHMARK(BM_ListaClientesPesquisaNome)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ListaClientesPesquisaSobrenome)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
