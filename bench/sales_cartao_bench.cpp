// A counter sale closed with one card slot through the TEF module and the simulated manager
// (it answers at once; the component checks every 10 ms): the charge, its row, its confirmation
// and the closing. Goal: under 150 ms. And the statements the card protocol adds to a charge
// (its identity row "A", the cnf_enviado mark, an undo's "U" and "D"). Goal: under 3 ms.
#include <benchmark/benchmark.h>

#include "BenchConexao.h"
#include "BenchFechamento.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "fiscal/emission/UTef.h"
#include "sales/EncerraVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/TransacoesTef.h"
#include "support/tef/GerenciadorTEFSimulado.h"

namespace {

using namespace vantre;

// Rows are inserted parents first. The sale has one line of 1 x 20, and payment form 2 is the card
// form marked for TEF; the benchmark's total and payment repeat these numbers by hand, so they
// have to change together.
const char* const kSemeia =
    "insert into empresas (emp_001, emp_002) values (95, 'BENCH CARTAO') on conflict do nothing;"
    "insert into usuarios (usu_001, usu_002, usu_003) values (9501, 'CAIXA BENCH', 'cartao95') on conflict do nothing;"
    "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial) values (9501, 95, 9501, 0);"
    "insert into formapgto (for_001, emp_001, for_002, sfi_codigo, b_tef, tipo_integracao, cnpjcred, emite_fiscal, sit_001)"
    " values (2, 95, 'CARTAO TEF', 3, 'T', 1, '12345678000195', false, 4);"
    "insert into setor_estoque (id_setor, id_empresa, descricao) values (1, 95, 'GERAL');"
    "insert into materiais (mat_001, emp_001, mat_003, mat_008, id_setor) values (1, 95, 'PRODUTO', 20, 1);"
    "insert into venda (ven_001, emp_001, ven_029, ven_024, sit_001, id_caixa_abertura) values (1, 95, 1, 'B', 0, 9501);"
    "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001)"
    " values (95, 1, 1, 1, 1, 20, 20, 4);";

// Puts the sale back to open between passes: the rows a closing leaves are deleted, while the sale
// and its line stay and get their seeded status again. Without it the second pass would meet a
// sale that is already closed.
const char* const kDesfaz =
    "delete from caixaitem where id_empresa=95; delete from encerravendaitem where emp_001=95;"
    "delete from encerravenda where emp_001=95; delete from movimentoestoque where id_empresa=95;"
    "delete from setor_estoque_material where id_empresa=95; delete from venda_transacao_tef where id_empresa=95;"
    "update vendaitem set ite_012='N' where emp_001=95;"
    "update venda set sit_001=0, numero_cupom=null where emp_001=95;";

// Starts with the same deletes as kDesfaz, then removes the seeded rows themselves, from the
// sale's line back to the company.
const char* const kLimpa =
    "delete from caixaitem where id_empresa=95; delete from encerravendaitem where emp_001=95;"
    "delete from encerravenda where emp_001=95; delete from movimentoestoque where id_empresa=95;"
    "delete from setor_estoque_material where id_empresa=95; delete from venda_transacao_tef where id_empresa=95;"
    "delete from vendaitem where emp_001=95; delete from venda where emp_001=95; delete from materiais where emp_001=95;"
    "delete from setor_estoque where id_empresa=95; delete from formapgto where emp_001=95;"
    "delete from caixa where id_empresa=95; delete from usuarios where usu_001=9501;"
    "delete from empresas where emp_001=95";

// The inner block sets the lifetimes. The manager is started before the component and, being
// declared first, is destroyed after it. DefinePagamentoCartao receives a plain pointer to tef, so
// it is set back to null before tef goes out of scope, and both objects are gone when
// TerminaCaixaBench gets the folder.
void BM_EncerraVendaCartao(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    const std::string pasta = vantre::bench::PreparaCaixaBench(state, "cartao", 95, 9501, 9501);
    if (pasta.empty()) return;
    {
        test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
        gp.Iniciar();
        TFTef tef;
        // The polling interval is part of the result: an answer that just misses one check waits
        // up to 10 ms for the next, out of a goal of 150 ms.
        tef.DAZaTEFDNfce.SetEsperaSleep(10);
        tef.DAZaTEFDNfce.SetAutoAtivarGP(false);
        tef.DAZaTEFDNfce.EsperaMinimaMensagemFinal = 0;
        DefinePagamentoCartao(&tef);
        for (auto _ : state) {
            // The undo and the filling of a fresh screen stay out of the time; only the closing,
            // and the screen's destruction at the end of the pass, are counted.
            state.PauseTiming();
            b.c.Executa(kDesfaz);
            vantre::bench::TelaBalcaoBench tela;
            tela.d.id_venda = 1;
            tela.d.nro_venda = 1;
            tela.d.tipo_venda = "B";
            tela.d.id_caixa = 9501;
            tela.d.total_itens = 20.00;
            tela.d.pagamentos[0] = {2, 20.00};
            state.ResumeTiming();
            if (!TEncerraVenda(tela).Executa()) {
                state.SkipWithError("the closing was refused");
                // SkipWithError does not leave the loop by itself. A break rather than a return,
                // so that the pointer is still cleared and the folder still handed back.
                break;
            }
        }
        DefinePagamentoCartao(nullptr);
    }
    vantre::bench::TerminaCaixaBench(pasta);
}
BENCHMARK(BM_EncerraVendaCartao)->Unit(benchmark::kMillisecond);

// The protocol's statements of one charge and one undo (each committed by itself).
void BM_ProtocoloCartaoDeclaracoes(benchmark::State& state) {
    vantre::bench::BancoBench b(kSemeia, kLimpa);
    if (!b.Abre(state)) return;
    // Each pass inserts a row with a new id, so no undo is needed between passes; the rows pile up
    // until the delete after the loop, which is not timed.
    for (auto _ : state) {
        int id = 0;
        BuscaValorInteiro(id,
                          "insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, situacao, "
                          "estacao, tipo_gp, rede, nsu, finalizacao, documento, cnf_enviado) values (95, 1, 1, 2, 20, 'A',"
                          " 'BENCH', 1, 'REDE', '123', 'F', '1', false) returning id_transacao",
                          {}, "", false);
        MarcaCnfEnviadoTef(id);
        // The row starts as "A", and each call names the status the step before left, so the two
        // changes cannot be swapped.
        MudaSituacaoTef(id, "A", 'U');
        MudaSituacaoTef(id, "U", 'D');
    }
    b.c.Executa("delete from venda_transacao_tef where id_empresa=95");
}
BENCHMARK(BM_ProtocoloCartaoDeclaracoes)->Unit(benchmark::kMillisecond);

}  // namespace
