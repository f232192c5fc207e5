// The product list (TfrmConsProduto) of a company with 20,000 products: each keystroke of a
// search runs it again, from the typed term to the first page read for the grid, by the start or
// any part of the description and of the code. Then the product register saving a product with
// its weekday promotion (the row, the size names and the promotion in one transaction). Reports
// the 95th percentile as "p95_ms".
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchConexao.h"
#include "catalog/uConsProduto.h"
#include "catalog/uDetalheProduto.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CursorRowSource.h"
#include "ui/Edits.h"

namespace {

using namespace vantre;

// 20,000 products of company 95 named from 40 words, two by two, and a number; codes 1 to 20,000
// and, for one in ten, a bar code; another company beside it with as many.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (95, 'BENCH PRODUTOS'), (96, 'BENCH OUTRA');"
    "insert into usuarios (usu_001, usu_002, usu_003, b_acesso_produtos) values (9501, 'BENCH', 'benchprod', true);"
    "insert into unidades (uni_001, emp_001, uni_002, uni_003, sit_001) values (1, 95, 'UNIDADE', 'UN', 4);"
    "insert into categoria (cat_001, emp_001, cat_002, sit_001) values (1, 95, 'LANCHES', 4);"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 95, 'GERAL');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, sit_001)"
    " select g, e, (array['CAFE','BOLO','PAO','SUCO','PASTEL','PIZZA','LANCHE','SALADA','TORTA','CERVEJA',"
    "  'REFRIGERANTE','AGUA','QUEIJO','PRESUNTO','FRANGO','CARNE','PEIXE','ARROZ','FEIJAO','BATATA','OVO','LEITE',"
    "  'CHOCOLATE','MORANGO','LIMAO','LARANJA','UVA','MANGA','ABACAXI','COCO','MILHO','TOMATE','CEBOLA','ALHO',"
    "  'PIMENTA','MEL','CANELA','BAUNILHA','CREME','DOCE'])[1 + g % 40] || ' ' ||"
    "  (array['EXPRESSO','CASEIRO','ESPECIAL','GRANDE','PEQUENO','MEDIO','DUPLO','SIMPLES','TRADICIONAL','LIGHT',"
    "  'INTEGRAL','GELADO','QUENTE','NATURAL','FRITO','ASSADO','RECHEADO','CROCANTE','CREMOSO','PICANTE'])"
    "  [1 + (g / 40) % 20] || ' ' || g,"
    "  case when g % 10 = 0 then (7890000000000 + g)::text else g::text end, 10, 1, 1, 1, 4"
    " from generate_series(1, 20000) g, (values (95), (96)) as emp(e)"
    " where e = 95 or true;"
    "update materiais set cat_001 = null, uni_001 = null, id_setor = null where emp_001 = 96;"
    "analyze materiais";

const char* const kLimpa =
    "delete from promocao where id_empresa = 95; delete from desc_tamanho_material where id_empresa = 95;"
    "delete from materiais where emp_001 in (95, 96); delete from setor_estoque where id_empresa = 95;"
    "delete from categoria where emp_001 = 95; delete from unidades where emp_001 = 95;"
    "delete from usuarios where usu_001 = 9501; delete from empresas where emp_001 in (95, 96)";

void Projeto95() {
    Projeto& p = ProjetoAtual();
    p.iEmp = 95;
    p.iUsuario = 9501;
    p.sUsuario = "BENCH";
}

double P95(std::vector<double> ms) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.95))];
}

// Types `termo` key by key into the search box of field `campo`, the search run at each key.
void Digita(benchmark::State& state, int campo, bool parcial, const std::string& termo) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto95();
    TfrmConsProduto lista;
    lista.FormShow();
    lista.cbCampoFiltro->setCurrentIndex(campo);
    lista.chkTermoParcialBusca->setChecked(parcial);
    std::vector<double> ms;
    int linhas = 0;
    for (auto _ : state) {
        for (size_t n = 1; n <= termo.size(); ++n) {
            lista.edBusca->setText(QString::fromStdString(termo.substr(0, n)));
            const auto inicio = std::chrono::steady_clock::now();
            lista.btPesquisarClick();
            ms.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count() * 1000);
            linhas = lista.Linhas().Linhas().RecordCount();
        }
        double total = 0;
        for (size_t i = ms.size() - termo.size(); i < ms.size(); ++i) total += ms[i];
        state.SetIterationTime(total / 1000 / double(termo.size()));
    }
    state.counters["p95_ms"] = P95(ms);
    state.counters["linhas_ultima"] = linhas;
}

void BM_ProdutosDescricaoInicio(benchmark::State& s) { Digita(s, 0, false, "cafe expresso"); }
void BM_ProdutosDescricaoParcial(benchmark::State& s) { Digita(s, 0, true, "expresso 1"); }
void BM_ProdutosCodigoInicio(benchmark::State& s) { Digita(s, 1, false, "1234"); }
void BM_ProdutosCodigoParcial(benchmark::State& s) { Digita(s, 1, true, "0001"); }
BENCHMARK(BM_ProdutosDescricaoInicio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProdutosDescricaoParcial)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProdutosCodigoInicio)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ProdutosCodigoParcial)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A product edited and saved with its Friday promotion, its price changed every time.
void BM_ProdutoSalvoComPromocao(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    Projeto95();
    TfrmDetalheProduto cadastro(nullptr, 100);
    std::vector<double> ms;
    double preco = 10;
    for (auto _ : state) {
        cadastro.btEditarClick();
        preco += 0.01;
        cadastro.edValorVenda->SetValue(preco);
        cadastro.ckSexta->setChecked(true);
        cadastro.ckPromoTipo[0]->setChecked(true);
        cadastro.edDesconto[4][0]->SetValue(10);
        const auto inicio = std::chrono::steady_clock::now();
        if (!cadastro.btSalvarClick()) {
            state.SkipWithError("o produto não foi salvo");
            return;
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["p95_ms"] = P95(ms);
}
BENCHMARK(BM_ProdutoSalvoComPromocao)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
