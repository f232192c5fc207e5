// Payables and the bank ledger with a workstation cut off in the middle of a write (a child
// process ends itself there, as a crash or a power cut would) and with two workstations at once:
// the database is then as before the cut, and what two workstations do together is done once.

#include <gtest/gtest.h>

#include <map>

#include "Barreira.h"
#include "EstacoesTeste.h"
#include "PagarTeste.h"
#include "finance/LancamentosConta.h"

namespace vantre::test {
namespace {

class PagarEstacoes : public PagarTeste {
protected:
    // Every table a payment, a reversal or a transfer writes, as text.
    std::map<std::string, std::string> Estado() {
        std::map<std::string, std::string> e;
        e["cpagar"] = Texto("select string_agg(id_cpagar || ':' || id_situacao || ':' || valor_pago || ':' ||"
                            " coalesce(id_caixa::text, '-') || ':' || coalesce(id_movimentocc::text, '-'), ' '"
                            " order by id_cpagar) from cpagar");
        e["caixaitem"] = std::to_string(Inteiro("select count(*) from caixaitem"));
        e["movimentocontacorrente"] = std::to_string(Inteiro("select count(*) from movimentocontacorrente"));
        e["tipo_movimento"] = std::to_string(Inteiro("select count(*) from tipo_movimento"));
        e["saldos"] = Texto("select string_agg(id_contacorrente || ':' || saldo, ' ' order by id_contacorrente)"
                            " from contacorrente");
        return e;
    }
};

TEST_F(PagarEstacoes, ACutInsideAPaymentAReversalOrATransferLeavesTheDatabaseAsBefore) {
    AbreCaixa(1);
    const int a = NovaConta(10), b = NovaConta(20), c = NovaConta(30);
    const auto tres = Contas({{a, 10}, {b, 20}, {c, 30}});
    // Where the child ends itself: after the row of that position of a payment or a reversal, or
    // between a transfer's two balances.
    const auto linha = [](std::function<void(int)> passo) { PontoTestePagar = std::move(passo); };
    const auto transferencia = [](std::function<void(int)> passo) {
        PontoTesteTransferencia = [passo] { passo(0); };
    };
    MeioPagamentoPagar caixa;
    caixa.id_caixa = 1;
    caixa.id_formapgto = kDinheiro;
    caixa.id_usuario = 2;
    struct Caso {
        const char* nome;
        int ponto;
        std::function<void(std::function<void(int)>)> instala;
        std::function<void()> acao;
    };
    const std::vector<Caso> casos = {
        {"pagamento de três contas pelo banco, depois da segunda", 1, linha, [&] { PagaContasPagar(Banco(), tres); }},
        {"pagamento de três contas pelo caixa, depois da terceira", 2, linha, [&] { PagaContasPagar(caixa, tres); }},
        {"estorno de duas contas, depois da primeira", 0, linha, [&] { EstornaContasPagar({a, b}, 2, 1); }},
        {"transferência entre os dois saldos", 0, transferencia,
         [&] { TransfereEntreContas(1, kBancoX, kBancoY, 10, 2, EncodeDate(2027, 3, 15), "Transferência entre"); }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        if (std::string(caso.nome).rfind("estorno", 0) == 0) {
            // What the reversal starts from: two payables paid, one by the bank and one by the cash.
            PagaContasPagar(Banco(), Contas({{a, 10}}));
            PagaContasPagar(caixa, Contas({{b, 20}}));
        }
        const auto antes = Estado();
        ASSERT_TRUE(CortaNoPasso(caso.ponto, caso.instala, caso.acao));
        EXPECT_EQ(Estado(), antes);
        ConfereInvariantesFinanceiros();
    }
}

TEST_F(PagarEstacoes, TwoWorkstationsChoosingOneAccountClearEachPostingAndCardCreditOnce) {
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001) values (1, 1, 'B', 1);"
        "insert into encerravenda (enc_001, emp_001, ven_001, sit_001) values (1, 1, 1, 1);"
        "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_002, ite_003, id_formapgto) values"
        " (1, 1, 1, '2027-02-01 12:00', 100, 2), (1, 1, 2, '2027-02-02 12:00', 50, 2);"
        "insert into tipo_movimento (id_empresa, id_contacorrente, tipo, data_emissao, valor, documento, compensado)"
        " select 1, 20, case when i % 3 = 0 then '1' else '0' end, '2027-03-01', i, i::text, 1"
        " from generate_series(1, 40) i");
    const double esperado = 1000 + 97 + 48.5 + (820 - 2 * 273);  // credits 1..40 less the debits (3, 6 .. 39)
    for (int rodada = 0; rodada < 3; ++rodada) {
        const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [](int) {
            const Compensacao l = CompensaLancamentosConta(1, kBancoX, EncodeDate(2027, 3, 15));
            const Compensacao c = CompensaCartoesConta(1, kBancoX, EncodeDate(2027, 3, 15));
            return std::to_string(l.quantidade) + " " + std::to_string(c.quantidade);
        });
        if (rodada == 0) {
            std::vector<std::string> s = saidas;
            std::sort(s.begin(), s.end());
            // Each posting and each card credit was cleared by one of them.
            int lancamentos = 0, cartoes = 0;
            for (const auto& linha : s) {
                lancamentos += std::stoi(linha.substr(0, linha.find(' ')));
                cartoes += std::stoi(linha.substr(linha.find(' ') + 1));
            }
            EXPECT_EQ(lancamentos, 40) << s[0] << " | " << s[1];
            EXPECT_EQ(cartoes, 2) << s[0] << " | " << s[1];
        } else {
            EXPECT_EQ(saidas, (std::vector<std::string>{"0 0", "0 0"}));
        }
        EXPECT_DOUBLE_EQ(Saldo(kBancoX), esperado);
    }
}

TEST_F(PagarEstacoes, TwoWorkstationsPayingOnePayableOnePaysAndTheOtherIsRefused) {
    const int a = NovaConta(75);
    const auto saidas = Barreira::Executa(conexao, pasta.Path(), 2, [a](int) {
        try {
            PagaContasPagar(Banco(), Contas({{a, 75}}));
            return std::string("pagou");
        } catch (const EContaPagarAlterada&) {
            return std::string("recusada");
        }
    });
    std::vector<std::string> s = saidas;
    std::sort(s.begin(), s.end());
    EXPECT_EQ(s, (std::vector<std::string>{"pagou", "recusada"}));
    EXPECT_DOUBLE_EQ(Saldo(kBancoX), 925);
    EXPECT_EQ(Inteiro("select count(*) from movimentocontacorrente"), 1);
}

}  // namespace
}  // namespace vantre::test
