// The receivables' writes with several workstations and cut off: two workstations receiving one
// receivable (one is refused), and a settlement, a reversal and new receivables ended by a crash
// at each point inside their transaction (the database as before).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ReceberTeste.h"
#include "finance/MovimentosReceber.h"

namespace vantre::test {
namespace {

// Runs the receivables writes against the test database and compares what they leave behind, once
// with simultaneous callers and once with each write interrupted. Acerto builds the settlement
// that both tests pass to GravaAcertoContas, and NovoReceber must come first because its id and
// status go into it. Estado flattens the affected tables into one string, so a single comparison
// before and after a cut shows anything left over. The cut goes through the global
// PontoTesteReceber, which TearDown clears.
class ReceberEstacoes : public ReceberTeste {
protected:
    void TearDown() override {
        // Cleared before the base teardown, which still queries and cleans the database, so that
        // no hook outlives its test.
        PontoTesteReceber = nullptr;
        ReceberTeste::TearDown();
    }
    // A settlement of `valor` of the open receivable `id` into the shift, as the screen showed it.
    static AcertoContas Acerto(int id, double valor) {
        AcertoContas a;
        a.id_usuario = 1;
        a.id_cliente = kMaria;
        a.nome_cliente = "MARIA DA SILVA";
        a.valor_recebido = valor;
        a.id_formapgto = kDinheiro;
        a.id_caixa = 1;
        a.observacao = "Contas a Receber: MARIA DA SILVA";
        RecebimentoConta c;
        c.id_creceber = id;
        // The status NovoReceber inserts. A full settlement moves the row to 7, so a second caller
        // still holding 4 carries an outdated reading.
        c.id_situacao_lida = 4;
        c.valor_recebido = c.valor_pago = valor;
        a.contas.push_back(c);
        return a;
    }
    // Every row and balance a receivables write touches.
    std::string Estado() {
        // Counts reveal added or lost rows, while the sums, statuses and balances reveal changes
        // to existing ones.
        return Texto("select concat_ws(' | ',"
                     " (select count(*) || ' ' || coalesce(sum(valor_pago), 0) || ' ' || string_agg(id_situacao::text, ',')"
                     "  from creceber),"
                     " (select count(*) from creceber_parcela), (select count(*) from caixaitem),"
                     " (select count(*) from movimentocontacliente), (select count(*) from movimentocontacorrente),"
                     " (select string_agg(saldo_atual || '/' || em_haver, ',' order by cli_001) from clientes),"
                     " (select string_agg(saldo::text, ',' order by id_contacorrente) from contacorrente))");
    }
};

TEST_F(ReceberEstacoes, TwoWorkstationsReceivingOneReceivableOneIsRefused) {
    const int id = NovoReceber(kMaria, 100, "2026-12-20");
    const AcertoContas a = Acerto(id, 100);
    // Both workstations send the same settlement, and the refusal is turned into text so that each
    // outcome can be compared.
    const auto resultados = Estacoes(2, [&](int) {
        try {
            GravaAcertoContas(a);
            return std::string("recebeu");
        } catch (const EReceberRecusado& e) {
            return std::string("recusada: ") + e.what();
        }
    });
    // Either workstation may win, so the outcomes are compared without regard to order.
    std::multiset<std::string> r(resultados.begin(), resultados.end());
    EXPECT_EQ(r, (std::multiset<std::string>{"recebeu", std::string("recusada: ") + kMsgReceberAlterado}));
    EXPECT_EQ(Texto("select id_situacao || ' ' || valor_pago from creceber"), "7 100.00");
    EXPECT_EQ(Inteiro("select count(*) from creceber_parcela"), 1);
    EXPECT_EQ(Texto("select count(*) || ' ' || sum(valor) from caixaitem"), "1 100.00");
    // The receivable took the balance to -100 and one settlement of 100 brings it back to 0; a
    // second would leave 100.
    EXPECT_EQ(Saldos(kMaria), "0.00/0.00");
}

TEST_F(ReceberEstacoes, AWriteCutOffInsideItsTransactionLeavesTheDatabaseAsBefore) {
    const int recebida = NovoReceber(kMaria, 100, "2026-12-20");
    // A payment of 30 has to exist already, or the reversal cases would have nothing to reverse.
    ASSERT_NO_THROW(GravaAcertoContas(Acerto(recebida, 30)));
    const int aberta = NovoReceber(kMaria, 50, "2026-12-21");
    Haver(kMaria, 5);
    struct Caso {
        const char* nome;
        int ponto;
        std::function<void()> escrita;
    };
    AcertoContas credito = Acerto(aberta, 50);
    // The change of 10 becomes prepaid credit instead of cash, so the settlement also touches
    // em_haver.
    credito.troco = 10;
    credito.troco_credito = true;
    InclusaoContas nova;
    nova.id_cliente = kMaria;
    nova.id_conta = kContaReceber;
    nova.id_usuario_login = nova.id_usuario = 1;
    nova.emissao = EncodeDate(2026, 12, 15);
    nova.nota = "90";
    nova.valor_nota = 40;
    nova.mescompetencia = 12;
    nova.anocompetencia = 2026;
    // Two instalments of 20 make up the note's 40, the first being "90/1" due on 10 January 2027.
    for (int i = 1; i <= 2; ++i) nova.parcelas.push_back({EncodeDate(2027, i, 10), "90/" + std::to_string(i), 7, 20, "", i});
    const std::vector<Caso> casos = {
        {"settlement, its money written", 1, [&] { GravaAcertoContas(credito); }},
        {"settlement, a partial payment written", 2, [&] { GravaAcertoContas(credito); }},
        {"settlement, before its commit", 3, [&] { GravaAcertoContas(credito); }},
        {"reversal, an opposite movement written", 11, [&] { EstornaRecebimentos(recebida, 1, 1); }},
        {"reversal, before its commit", 12, [&] { EstornaRecebimentos(recebida, 1, 1); }},
        {"new receivables, the customer debited", 21, [&] { IncluiContasReceber(nova); }},
        {"new receivables, one written", 22, [&] { IncluiContasReceber(nova); }},
        {"new receivables, before their commit", 23, [&] { IncluiContasReceber(nova); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string antes = Estado();
        // Asserted first, because an unchanged state proves nothing unless the cut took place.
        ASSERT_TRUE(CortaNoPasso(c.ponto, c.escrita, &PontoTesteReceber));
        EXPECT_EQ(Estado(), antes);
        ConfereInvariantesFinanceiros();
    }
    // Each runs whole afterwards.
    ASSERT_NO_THROW(GravaAcertoContas(credito));
    ASSERT_NO_THROW(EstornaRecebimentos(recebida, 1, 1));
    ASSERT_NO_THROW(IncluiContasReceber(nova));
    // Balance: -100 + 30 - 50 = -120 before the loop, then +50 settled, -30 reversed and -40 new
    // gives -140. Credit: 5 + 10 of change = 15.
    EXPECT_EQ(Saldos(kMaria), "-140.00/15.00");
}

}  // namespace
}  // namespace vantre::test
