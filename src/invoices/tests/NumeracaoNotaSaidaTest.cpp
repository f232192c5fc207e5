// The numbers of outgoing invoices: taken under the company row's lock in the transaction that
// inserts the invoice, never handed out twice, the counter never moved back.

#include "invoices/NumeracaoNotaSaida.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "NotaSaidaTeste.h"
#include "base/Exception.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre {
namespace {

class NumeracaoNotaSaida : public test::NotaSaidaTeste {
protected:
    int Grava(TConexao& c, int pedido, int serie = 0) {
        TTransacao t(c);
        const NumeroNotaSaida n = TomarNumeroNotaSaida(c, 1, pedido, serie);
        ExecutaSQLParametros("insert into nota_saida (id_empresa, id_cliente, numero, serie, numero_fatura, cfop)"
                             " values (1, 1, :n, :s, :f, '5102')",
                             {n.numero, n.serie, std::to_string(n.numero)}, c);
        t.Commit();
        return n.numero;
    }
    int Contador() { return Inteiro("select numero_nfe from empresas where emp_001=1"); }
};

TEST_F(NumeracaoNotaSaida, TheCounterOnlyMovesForwardAndAUsedNumberIsRefused) {
    EXPECT_EQ(ProximoNumeroNotaSaida(1).numero, 1);  // a null counter counts as 0
    EXPECT_EQ(Grava(conexao, 0), 1);
    EXPECT_EQ(Contador(), 1);
    // A number typed higher moves the counter; a lower free one leaves it where it is.
    EXPECT_EQ(Grava(conexao, 10), 10);
    EXPECT_EQ(Grava(conexao, 5), 5);
    EXPECT_EQ(Contador(), 10);
    try {
        Grava(conexao, 5);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "O número 5 da série 1 já pertence a outra nota fiscal. Informe outro número.");
    }
    EXPECT_EQ(Contador(), 10);
    // Deleting the highest does not give its number back.
    Sql("delete from nota_saida where numero=10");
    EXPECT_EQ(Grava(conexao, 0), 11);
    // A counter left behind stored numbers (older data) does not re-issue them.
    Sql("update empresas set numero_nfe=2 where emp_001=1");
    EXPECT_EQ(Grava(conexao, 0), 12);
    // An invoice typed in another series is checked there and leaves the series 1 counter alone
    // (no gap of numbers to void in series 1).
    EXPECT_EQ(Grava(conexao, 500, 2), 500);
    EXPECT_EQ(Contador(), 12);
    EXPECT_EQ(Grava(conexao, 5, 2), 5);
    EXPECT_THROW(Grava(conexao, 500, 2), Exception);
    EXPECT_EQ(Grava(conexao, 0), 13);
    // Only inside the transaction that stores the invoice.
    EXPECT_THROW(TomarNumeroNotaSaida(conexao, 1), Exception);
    // Another company and another series count on their own.
    Sql("update empresas set serie_nfe=3 where emp_001=2");
    TTransacao t(conexao);
    const NumeroNotaSaida outra = TomarNumeroNotaSaida(conexao, 2);
    EXPECT_EQ(outra.numero, 1);
    EXPECT_EQ(outra.serie, 3);
}

TEST_F(NumeracaoNotaSaida, TwoConnectionsAtOnceGetDifferentNumbers) {
    constexpr int kPorConexao = 15;
    std::vector<int> a, b;
    auto trabalha = [&](std::vector<int>& numeros) {
        TConexao c;
        test::ConectaTeste(c);
        for (int i = 0; i < kPorConexao; ++i) numeros.push_back(Grava(c, 0));
    };
    std::thread ta(trabalha, std::ref(a)), tb(trabalha, std::ref(b));
    ta.join();
    tb.join();
    std::set<int> todos(a.begin(), a.end());
    todos.insert(b.begin(), b.end());
    EXPECT_EQ(todos.size(), size_t(2 * kPorConexao));
    EXPECT_EQ(*todos.rbegin(), 2 * kPorConexao);
    EXPECT_EQ(Contador(), 2 * kPorConexao);
}

}  // namespace
}  // namespace vantre
