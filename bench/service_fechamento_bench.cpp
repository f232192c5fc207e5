// One table closing: a 20-line table with cover (two men), 10 % service charge and two advance
// payments in cash, paid with cash and change, no fiscal document: the hold and the comparison
// with the database, the checks, the closing with its payment lines, the advances' movements
// linked and the new one written, the stock exits and the sale closed. Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"
#include "BenchFechamento.h"

#include <cstdlib>
#include <string>

#include "base/Dialogs.h"
#include "sales/ParcelasPagamento.h"
#include "service/mesa/EncerraVendaMesa.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace {

using namespace vantre;

// The 20 lines cost 6 to 25 and add up to 310. Each advance is seeded twice, as a cash movement
// and as an advance payment that names that movement's item, and the two must agree in value. The
// total is calculated after the lines are in, since it depends on them.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (95, 'BENCH MESA FECHAMENTO') on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9501, 'CAIXA BENCH', 'mesa95') on conflict do nothing;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9501, 95, 9501, 0);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, emite_fiscal) values (1, 95, 'DINHEIRO', 1, false);"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 95, 'GERAL');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_008, id_setor)"
    " select n, 95, 'PRODUTO ' || n, 5 + n, 1 from generate_series(1, 20) n;"
    "insert into mesa (mes_001, emp_001, mes_002, mes_003, sit_001) values (1, 95, 'MESA 1', 1, 4);"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, ven_025, nro_couvert_m, nro_pessoas,"
    " id_caixa_abertura) values (1, 95, 1, 'M', 8, 1, 2, 2, 9501);"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " select 95, 1, n, n, 1, 5 + n, 5 + n, 4 from generate_series(1, 20) n;"
    "select fn_calcula_total_venda(1, 95);"
    "insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, id_formapgto, id_venda, antecipado,"
    " classificacao) values (9501, 95, 1, 'E', 20, 1, 1, true, 'V'), (9501, 95, 2, 'E', 30, 1, 1, true, 'V');"
    "insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto, valor, id_caixa, id_caixaitem, id_situacao)"
    " values (1, 95, 1, 20, 9501, 1, 4), (1, 95, 1, 30, 9501, 2, 4);";

// Takes the sale back to open so that the same table can be closed in every pass. Movements made
// by the closing are deleted, while the two advances stay and only lose their link, which has to
// happen before the closing they point to is deleted. The sale's total returns to the sum of its
// lines, 310.
const char* const kDesfaz =
    "delete from caixaitem where id_empresa=95 and not antecipado;"
    "update caixaitem set id_encerravenda=null, item_encerravenda=null where id_empresa=95;"
    "delete from encerravendaitem where emp_001=95; delete from encerravenda where emp_001=95;"
    "delete from movimentoestoque where id_empresa=95; delete from setor_estoque_material where id_empresa=95;"
    "update vendaitem set ite_012='N' where emp_001=95;"
    "update venda set sit_001=8, numero_cupom=null, ven_009=(select sum(ite_005) from vendaitem where emp_001=95)"
    " where emp_001=95;";

// Covers more than the seed fills: closings, stock movements, card transactions and waiter change
// are tables a closing may write to. Rows that refer to a sale, a register or a product go before
// it.
const char* const kLimpa =
    "delete from caixaitem where id_empresa=95; delete from encerravendaitem where emp_001=95;"
    "delete from encerravenda where emp_001=95; delete from movimentoestoque where id_empresa=95;"
    "delete from setor_estoque_material where id_empresa=95; delete from venda_transacao_tef where id_empresa=95;"
    "delete from venda_pag_antecipado where id_empresa=95; delete from trocogarcom where id_empresa=95;"
    "delete from venda where emp_001=95; delete from mesa where emp_001=95; delete from materiais where emp_001=95;"
    "delete from setor_estoque where id_empresa=95; delete from formapgto where emp_001=95;"
    "delete from caixa where id_empresa=95; delete from usuarios where usu_001=9501;"
    "delete from empresas where emp_001=95";

// What the closing would show the operator (a refusal's reason), kept for the report.
class Mensagens : public Dialogs {
public:
    // Each message overwrites the one before, so after a refusal this holds the last text shown.
    std::string ultima;
    // Every question is answered No at once, whatever its default, so the run cannot wait for an
    // operator; a closing that needs a Yes would not get it.
    DialogResult MessageBox(const std::string& text, const std::string&, DialogIcon, DialogButtons,
                            DialogResult) override {
        ultima = text;
        return DialogResult::No;
    }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool PasswordQuery(const std::string&, const std::string&, std::string&) override { return false; }
    // The screen is not run; the caller just receives a fixed result.
    int ExecuteModal(ModalScreen&) override { return 2; }
};

// Takes the place of the closing screen. The closing reaches the sale and the table through
// references to these two members, so what it changes is changed here, and the object must outlive
// it.
class Tela : public TelaEncerramentoMesa {
public:
    DadosFechamento d;
    DadosMesa m;
    DadosFechamento& Dados() override { return d; }
    DadosMesa& Mesa() override { return m; }
    // The same calculation the benchmark runs while preparing, so both work out the amounts alike.
    void CalculaValorPago() override { CalculaMesa(d, m); }
    // "Menu fiscal": the non-fiscal receipt.
    bool ChamaFiscal(std::string& forma) override {
        forma = "IMP";
        return true;
    }
};

void BM_EncerraMesa20LinhasCouvertServicoDoisAntecipados(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    const std::string pasta = vantre::bench::PreparaCaixaBench(state, "mesa", 95, 9501, 9501);
    // Nothing has been replaced yet at this point, so leaving early needs no undoing.
    if (pasta.empty()) return;
    Mensagens mensagens;
    // The previous dialogs are kept because `mensagens` is local and must not stay installed after
    // this function.
    Dialogs* antes = SetDialogs(&mensagens);
    for (auto _ : state) {
        state.PauseTiming();
        // Run before each closing, not after it, so every pass starts from the same state, the
        // first included.
        b.c.Executa(kDesfaz);
        // The screen as it opens: the sale, its two advances, the table's cover and service.
        Tela tela;
        CarregaVendaMesa(1, 9501, tela.d, tela.m);
        LeOpcoesMesa("M", tela.d, tela.m);
        // Set after the options are read, so that these fixed values win whatever the
        // configuration holds. The service is a fraction (0.10 is 10 %), and the cover of 10 for
        // two men makes 20.
        tela.m.b_taxa_adicional = true;
        tela.m.vl_Ad = 0.10;
        tela.m.couvert_m = 10;
        PagamentoFechamento dinheiro;
        dinheiro.id_formapgto = 1;
        // Must exceed what is owed so that there is change: 310 of lines, 20 of cover and 31 to 33
        // of service, depending on whether it counts the cover, less 50 of advances, leave 311 to
        // 313.
        dinheiro.valor = 320;
        dinheiro.dinheiro = true;
        tela.d.pagamentos.push_back(dinheiro);
        // Comes after the payment is added, so that the amounts paid and the change take it into
        // account.
        CalculaMesa(tela.d, tela.m);
        state.ResumeTiming();
        if (!TEncerraVendaMesa(tela).Executa()) {
            state.SkipWithError(("the closing was refused: " + mensagens.ultima).c_str());
            // Leaves only the loop: the dialogs and the folder below still have to be put back,
            // and the library does not end the loop by itself after an error.
            break;
        }
    }
    SetDialogs(antes);
    vantre::bench::TerminaCaixaBench(pasta);
}
BENCHMARK(BM_EncerraMesa20LinhasCouvertServicoDoisAntecipados)->Unit(benchmark::kMillisecond);

}  // namespace
