// The NFC-e number ledger on the test database: each number handed out once, whatever workstation
// or copy of dfe.ini asks, and the write-ahead that holds a number for its sale.

#include "fiscal/emission/NumeracaoNFCe.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "BancoTeste.h"
#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

using test::BancoTeste;
using test::TempFolder;

class NumeracaoNFCe : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        Sql("delete from nfce_numeracao; delete from empresas where emp_001 in (1, 2);"
            "insert into empresas (emp_001, emp_002, serie_nfce, numero_nfce) values (1, 'LOJA', 1, 10),"
            " (2, 'OUTRA', 3, 500)");
    }
    void TearDown() override {
        ProgramFolder::Reset();
        BancoTeste::TearDown();
    }
    TempFolder estacaoA{false}, estacaoB{false};
    void Em(const TempFolder& estacao) { ProgramFolder::Set(estacao.Path()); }
    int Numero() { return Inteiro("select numero_nfce from empresas where emp_001=1"); }
};

TEST_F(NumeracaoNFCe, ANumberIsHandedOutOnceAndACopiedReservationFileIsNotTrusted) {
    Em(estacaoA);
    const NumeroNFCe a = ReservarNumeroNFCe(1, 100);
    EXPECT_EQ(a.numero, 11);
    EXPECT_EQ(a.serie, 1);
    EXPECT_GT(a.cnumero, 0);
    EXPECT_EQ(Numero(), 11);
    // The file follows the ledger's commit, with the keys the program has always written.
    const NumeroNFCe arquivo = LerReservaNFCe();
    EXPECT_EQ(arquivo.numero, 11);
    EXPECT_EQ(arquivo.cnumero, a.cnumero);
    EXPECT_NE(estacaoA.Read("dfe.ini").find("[NFCE]"), std::string::npos);
    EXPECT_EQ(Texto("select situacao from nfce_numeracao where numero=11"), "reservado");
    EXPECT_EQ(Inteiro("select id_venda from nfce_numeracao where numero=11"), 100);

    // The issue of sale 100 failed before it was sent and gave the number back: the next sale of
    // this workstation takes the same number and code, and the counter does not move.
    LiberarReservaNFCe(1, 100);
    EXPECT_EQ(Texto("select coalesce(id_venda::text, 'nenhuma') from nfce_numeracao where numero=11"), "nenhuma");
    const NumeroNFCe b = ReservarNumeroNFCe(1, 101);
    EXPECT_EQ(b.numero, 11);
    EXPECT_EQ(b.cnumero, a.cnumero);
    EXPECT_EQ(Numero(), 11);
    EXPECT_EQ(Inteiro("select id_venda from nfce_numeracao where numero=11"), 101);

    // Another workstation with a copy of that dfe.ini gets a number of its own.
    std::filesystem::copy_file(estacaoA.File("dfe.ini"), estacaoB.File("dfe.ini"));
    Em(estacaoB);
    const NumeroNFCe c = ReservarNumeroNFCe(1, 102);
    EXPECT_EQ(c.numero, 12);
    EXPECT_EQ(LerReservaNFCe().numero, 12);
    // ... and cannot send under the copied one.
    EXPECT_THROW(GravarEnvioNFCe(1, a, 102, std::string(44, '1'), "<NFe/>"), Exception);
    EXPECT_EQ(Texto("select situacao from nfce_numeracao where numero=11"), "reservado");

    // A number sent leaves the reservation for good: the workstation that held it gets the next.
    Em(estacaoA);
    GravarEnvioNFCe(1, a, 101, std::string(44, '1'), "<NFe/>");
    EXPECT_EQ(Texto("select situacao from nfce_numeracao where numero=11"), "enviando");
    EXPECT_EQ(Texto("select chave from nfce_numeracao where numero=11"), std::string(44, '1'));
    const auto pendentes = EnviosPendentesNFCe(1, 0);
    ASSERT_EQ(pendentes.size(), 1u);
    EXPECT_EQ(pendentes[0].id_venda, 101);
    EXPECT_EQ(pendentes[0].xml, "<NFe/>");
    Em(estacaoB);
    EXPECT_TRUE(EnviosPendentesNFCe(1, 0).empty());
    EXPECT_EQ(EnviosPendentesNFCe(1, 101).size(), 1u);  // the sale's own, from anywhere
    // A sale with a document in the ledger gets no second number.
    EXPECT_THROW(ReservarNumeroNFCe(1, 101), Exception);
}

TEST_F(NumeracaoNFCe, NumbersTheLedgerHoldsAreSkippedAndCompaniesKeepTheirOwn) {
    Sql("insert into nfce_numeracao (id_empresa, serie, numero, cnumero, estacao, situacao) values"
        " (1, 1, 11, 1, 'x', 'autorizado'), (1, 1, 12, 1, 'x', 'inutilizado')");
    Em(estacaoA);
    EXPECT_EQ(ReservarNumeroNFCe(1, 100).numero, 13);
    EXPECT_EQ(Numero(), 13);
    const NumeroNFCe outra = ReservarNumeroNFCe(2, 100);
    EXPECT_EQ(outra.numero, 501);
    EXPECT_EQ(outra.serie, 3);
    // dfe.ini now holds company 2's number: company 1's next sale takes the row its workstation got
    // back.
    LiberarReservaNFCe(1, 100);
    EXPECT_EQ(ReservarNumeroNFCe(1, 103).numero, 13);
    // A denied number stays in the ledger and is not the sale's live document.
    Sql("update nfce_numeracao set situacao='denegado' where id_empresa=1 and numero=13");
    EXPECT_EQ(ReservarNumeroNFCe(1, 103).numero, 14);
    EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where id_empresa=1 and id_venda=103"), 2);
}

// Each program of `pastas` (its program folder: two entries of one folder are two windows of one
// workstation) in a process of its own reserves and sends `vendas` numbers for sales of its own, all
// of them at once; every number handed out, in the order the programs wrote them. A program that
// failed fails the test.
std::vector<int> ReservamAoMesmoTempo(const std::vector<std::string>& pastas, int vendas) {
    std::vector<pid_t> filhos;
    for (size_t e = 0; e < pastas.size(); ++e) {
        const std::string saida = pastas[e] + "/numeros" + std::to_string(e) + ".txt";
        std::filesystem::remove(saida);
        const pid_t pid = fork();
        EXPECT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                TConexao c;
                test::ConectaTeste(c);
                DefineConexaoPadrao(&c);
                ProgramFolder::Set(pastas[e]);
                std::ofstream arquivo(saida);
                for (int v = 0; v < vendas; ++v) {
                    const int venda = 1000 + int(e) * 100 + v;
                    const NumeroNFCe n = ReservarNumeroNFCe(1, venda);
                    GravarEnvioNFCe(1, n, venda, std::to_string(venda), "<NFe/>");
                    arquivo << n.numero << "\n";
                }
            } catch (...) {
                rc = 1;
            }
            _exit(rc);
        }
        filhos.push_back(pid);
    }
    for (pid_t p : filhos) {
        int st = 0;
        waitpid(p, &st, 0);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    std::vector<int> numeros;
    for (size_t e = 0; e < pastas.size(); ++e) {
        std::ifstream in(pastas[e] + "/numeros" + std::to_string(e) + ".txt");
        for (int n; in >> n;) numeros.push_back(n);
    }
    return numeros;
}

TEST_F(NumeracaoNFCe, WorkstationsReservingAtOnceNeverShareANumber) {
    constexpr int kEstacoes = 4, kVendas = 5;
    std::vector<std::unique_ptr<TempFolder>> pastas;
    std::vector<std::string> caminhos;
    for (int e = 0; e < kEstacoes; ++e) {
        pastas.push_back(std::make_unique<TempFolder>(false));
        caminhos.push_back(pastas.back()->Path());
    }
    std::set<int> numeros;
    for (int n : ReservamAoMesmoTempo(caminhos, kVendas)) EXPECT_TRUE(numeros.insert(n).second) << n;
    EXPECT_EQ(numeros.size(), size_t(kEstacoes * kVendas));
    EXPECT_EQ(*numeros.rbegin(), 10 + kEstacoes * kVendas);
    EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where situacao='enviando'"), kEstacoes * kVendas);
}

// Two windows of one workstation (one program folder, one dfe.ini) reserve before either sends: each
// gets a number of its own and sends under it; a number sent for one sale is refused to the other.
TEST_F(NumeracaoNFCe, TwoWindowsOfOneWorkstationEachGetTheirOwnNumber) {
    Em(estacaoA);
    TConexao segunda;
    test::ConectaTeste(segunda);
    const NumeroNFCe a = ReservarNumeroNFCe(1, 100);
    DefineConexaoPadrao(&segunda);
    const NumeroNFCe b = ReservarNumeroNFCe(1, 101);
    DefineConexaoPadrao(&conexao);
    EXPECT_EQ(a.numero, 11);
    EXPECT_EQ(b.numero, 12);
    EXPECT_EQ(Inteiro("select id_venda from nfce_numeracao where numero=11"), 100);
    EXPECT_EQ(Inteiro("select id_venda from nfce_numeracao where numero=12"), 101);
    EXPECT_NO_THROW(GravarEnvioNFCe(1, a, 100, std::string(44, '1'), "<NFe/>"));
    DefineConexaoPadrao(&segunda);
    EXPECT_NO_THROW(GravarEnvioNFCe(1, b, 101, std::string(44, '2'), "<NFe/>"));
    EXPECT_THROW(GravarEnvioNFCe(1, a, 101, std::string(44, '2'), "<NFe/>"), Exception);
    DefineConexaoPadrao(&conexao);
    EXPECT_EQ(Texto("select string_agg(numero || ':' || id_venda || ':' || situacao, ' ' order by numero)"
                    " from nfce_numeracao"),
              "11:100:enviando 12:101:enviando");

    // And at once, many times: two windows of this workstation and a window of another.
    const std::vector<std::string> janelas = {estacaoA.Path(), estacaoA.Path(), estacaoB.Path()};
    std::set<int> numeros = {11, 12};
    for (int n : ReservamAoMesmoTempo(janelas, 15)) EXPECT_TRUE(numeros.insert(n).second) << n;
    EXPECT_EQ(numeros.size(), 2u + 3 * 15);
    EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where situacao='enviando'"), 2 + 3 * 15);
}

}  // namespace
}  // namespace vantre
