// The table closing with several workstations, each a process with its own connection: two
// confirmations of one table close it once (the second refuses within the wait and removes
// nothing); a confirmation racing a launch waits for it and then refuses, because the screen did
// not show the new line; a line or an advance payment committed after the screen read the sale
// makes "Confirma" refuse and reload, and the next confirmation closes everything; a line launched
// between the screen's reads of the table and moved to another table before "Confirma" is charged
// on neither; a launch on a sale whose closing is under way is refused. And a closing cut off at any step (the process dies
// there) ends, at the next confirmation, with exactly one closing.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FechamentoMesaTeste.h"
#include "base/Format.h"
#include "sales/tests/EncerraVendaTeste.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uTransferenciaiten.h"
#include "shell/venda/BloqueioVenda.h"

namespace vantre::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class FechamentoMesaEstacoes : public FechamentoMesaTeste {
protected:
    void TearDown() override {
        TEncerraVenda::PontoTeste = nullptr;
        FechamentoMesaTeste::TearDown();
    }
    std::vector<std::string> Estacoes(int n, const std::function<std::string(int)>& estacao) {
        return Barreira::Executa(conexao, pasta.Path(), n, estacao);
    }
    // The sale's closings, its cash movements (non-advance) and those linked to a closing line.
    std::string Fechamentos(int venda) {
        const std::string v = std::to_string(venda);
        return Texto("select concat_ws('|', (select count(*) from encerravenda where ven_001 = " + v + "),"
                     " (select count(*) from caixaitem where not antecipado and id_venda = " + v + "),"
                     " (select count(*) from caixaitem where item_encerravenda is not null and id_venda = " + v + "),"
                     " (select count(*) from movimentoestoque where id_venda = " + v + "),"
                     " (select sit_001 || ' ' || ven_009 from venda where ven_001 = " + v + "))");
    }
    std::string Fecha(int venda, double dinheiro) {
        TelaMesaTeste tela;
        if (!tela.Abre(venda)) return "nao abriu";
        tela.Paga(kDinheiro, dinheiro);
        const bool ok = TEncerraVendaMesa(tela).Executa();
        return ok ? std::string("fechou") : "recusou: " + dialogs.LastMessage();
    }
};

TEST_F(FechamentoMesaEstacoes, TwoConfirmationsOfOneTableCloseItOnce) {
    const int venda = Conta("M", 1, 8, {{kXBurguer, 2, 20.00}});
    const auto saidas = Estacoes(2, [this, venda](int e) {
        if (e == 0) {
            // The first holds its closing a while inside the writing steps.
            TEncerraVenda::PontoTeste = [](int passo) {
                if (passo == 16) std::this_thread::sleep_for(milliseconds(3000));
            };
        } else {
            std::this_thread::sleep_for(milliseconds(300));
        }
        const auto inicio = steady_clock::now();
        TelaMesaTeste tela;
        tela.Abre(venda);
        tela.Paga(kDinheiro, 40.00);
        const bool ok = TEncerraVendaMesa(tela).Executa();
        const auto ms = std::chrono::duration_cast<milliseconds>(steady_clock::now() - inicio).count();
        return ok ? std::string("fechou") : dialogs.LastMessage() + (ms < 2800 ? " (dentro da espera)" : " (demorou)");
    });
    EXPECT_EQ(saidas[0], "fechou");
    EXPECT_EQ(saidas[1], std::string(kMsgEncerramentoEmOutroTerminal) + " (dentro da espera)");
    EXPECT_EQ(Fechamentos(venda), "1|1|1|1|1 40.00");
}

TEST_F(FechamentoMesaEstacoes, AConfirmationRacingALaunchWaitsForItThenRefusesAndReloads) {
    const int venda = Conta("M", 2, 8, {{kXBurguer, 2, 20.00}});
    const auto saidas = Estacoes(2, [this, venda](int e) -> std::string {
        if (e == 0) {
            // A launch in flight: its transaction holds the sale shared for a second.
            TTransacao t(ConexaoPadrao());
            BloqueiaVendaEscrita(ConexaoPadrao(), 1, venda);
            ExecutaSQLParametros("insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005,"
                                 " sit_001) values (1, :v, 3, :m, 1, 6, 6, 4)",
                                 {venda, kRefri});
            ExecutaSQL("select fn_calcula_total_venda(" + std::to_string(venda) + ", 1)");
            std::this_thread::sleep_for(milliseconds(1000));
            t.Commit();
            return "lancou";
        }
        TelaMesaTeste tela;
        tela.Abre(venda);  // read before the launch commits: 40.00
        tela.Paga(kDinheiro, 50.00);
        std::this_thread::sleep_for(milliseconds(200));
        const bool primeira = TEncerraVendaMesa(tela).Executa();
        const std::string msg = dialogs.LastMessage();
        // Reloaded: the new line is there and the amount typed still pays it.
        const double total = tela.Dados().valor_total_venda;
        const bool segunda = TEncerraVendaMesa(tela).Executa();
        return std::string(primeira ? "fechou" : msg) + " | " + FormatFloat("0.00", total) + " | " +
               (segunda ? "fechou" : dialogs.LastMessage());
    });
    EXPECT_EQ(saidas[0], "lancou");
    EXPECT_EQ(saidas[1], std::string(kMsgItensAlterados) + " | 46,00 | fechou");
    EXPECT_EQ(Fechamentos(venda), "1|1|1|2|1 46.00");
}

TEST_F(FechamentoMesaEstacoes, ALineOrAnAdvanceCommittedAfterTheScreenReadIsRefusedThenClosed) {
    struct Caso {
        const char* nome;
        std::function<void(int venda)> depois_da_leitura;
        double total_recarregado;
        const char* linhas;
    };
    const std::vector<Caso> casos = {
        {"uma linha lançada em outro terminal",
         [](int venda) { ASSERT_GT(LancaItemMesa(ConexaoPadrao(), 1, venda, "M", Item(kRefri, 1, 6.00), 0, false), 0); },
         46.00, "1:1:46.00:4.00"},
        {"um pagamento antecipado em outro terminal",
         [this](int venda) { Antecipado(venda, kDinheiro, 15.00); }, 40.00, "1:1:15.00:0.00 2:1:25.00:25.00"},
    };
    int mesa = 2;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const int venda = Conta("M", ++mesa, 8, {{kXBurguer, 2, 20.00}});
        TelaMesaTeste tela;
        ASSERT_TRUE(tela.Abre(venda));
        tela.Paga(kDinheiro, 50.00);
        c.depois_da_leitura(venda);
        EXPECT_FALSE(TEncerraVendaMesa(tela).Executa());
        EXPECT_EQ(dialogs.LastMessage(), kMsgItensAlterados);
        EXPECT_EQ(Inteiro("select count(*) from encerravenda"), 0);
        EXPECT_DOUBLE_EQ(tela.d.valor_total_venda, c.total_recarregado);
        ASSERT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
        EXPECT_EQ(Texto("select string_agg(i.ite_001 || ':' || i.id_formapgto || ':' || i.ite_003 || ':' ||"
                        " i.troco_dinheiro, ' ' order by i.ite_001) from encerravendaitem i join encerravenda e on"
                        " e.enc_001 = i.enc_001 where e.ven_001 = " + std::to_string(venda)),
                  c.linhas);
        Sql("delete from caixaitem; delete from encerravendaitem; delete from encerravenda");
    }
}

// A waiter launches a line while the closing screen reads the table, between its read of what the
// closing compares and its read of the header, and moves it to another table before "Confirma":
// the table is charged what its lines are worth, the other table keeps the line.
TEST_F(FechamentoMesaEstacoes, ALineLaunchedAndMovedAwayBetweenTheScreensReadsIsNotCharged) {
    const int venda = Conta("M", 7, 8, {{kXBurguer, 1, 3.00}});
    const int outra = Conta("M", 8, 8, {{kRefri, 1, 6.00}});
    TelaMesaTeste tela;
    bool abriu = false;
    ASSERT_TRUE(EntreLeituras(
        "clientes",
        [venda] {
            if (LancaItemMesa(ConexaoPadrao(), 1, venda, "M", Item(kSuco, 1, 8.00), 0, false) <= 0)
                throw Exception("a linha não foi lançada");
        },
        [&] { abriu = tela.Abre(venda); }));
    ASSERT_TRUE(abriu);
    ASSERT_TRUE(TransfereItensVenda(conexao, 1, venda, outra, {2}));
    tela.Paga(kDinheiro, tela.d.valor_total_venda);
    if (!TEncerraVendaMesa(tela).Executa()) {
        EXPECT_EQ(dialogs.LastMessage(), kMsgItensAlterados);
        ASSERT_TRUE(TEncerraVendaMesa(tela).Executa()) << dialogs.LastMessage();
    }
    EXPECT_EQ(Fechamentos(venda), "1|1|1|1|1 3.00");
    EXPECT_EQ(Texto("select sum(ite_003)::text from encerravendaitem"), "3.00");
    EXPECT_EQ(Venda(outra, "sit_001, ven_009"), "8|14.00");
}

TEST_F(FechamentoMesaEstacoes, ALaunchWhileTheClosingIsUnderWayIsRefused) {
    const int venda = Conta("M", 6, 8, {{kXBurguer, 2, 20.00}});
    const auto saidas = Estacoes(2, [this, venda](int e) -> std::string {
        if (e == 0) {
            TEncerraVenda::PontoTeste = [](int passo) {
                if (passo == 155) std::this_thread::sleep_for(milliseconds(1500));
            };
            return Fecha(venda, 40.00);
        }
        std::this_thread::sleep_for(milliseconds(400));
        const int linha = LancaItemMesa(ConexaoPadrao(), 1, venda, "M", Item(kRefri, 1, 6.00), 0, false);
        return std::to_string(linha) + " " + dialogs.LastMessage();
    });
    EXPECT_EQ(saidas[0], "fechou");
    EXPECT_EQ(saidas[1], std::string("0 ") + kMsgVendaEmEncerramento);
    EXPECT_EQ(Fechamentos(venda), "1|1|1|1|1 40.00");
    EXPECT_EQ(Linhas(venda), 1);
}

TEST_F(FechamentoMesaEstacoes, AClosingCutOffAtAnyStepEndsWithOneClosing) {
    struct Caso {
        int ponto;
        bool documento;  // the cash form asks for a CF-e
    };
    const Caso casos[] = {{0, false},  {1, false},  {9, false},  {12, false}, {15, false}, {155, false},
                          {16, false}, {17, false}, {175, false}, {19, false}, {155, true}, {16, true},
                          {165, true}, {175, true}};
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    int mesa = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.ponto) + (c.documento ? " com CF-e" : ""));
        Sql(std::string("update formapgto set emite_fiscal = ") + (c.documento ? "true" : "false") +
            ", tipo_fiscal = 1 where for_001 = 1");
        std::filesystem::remove(pasta.File("fiscal.txt"));
        const int venda = Conta("M", ++mesa, 8, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});
        Antecipado(venda, kPix, 10.00);
        ASSERT_TRUE(CortaNoPasso(c.ponto, [&] { Fecha(venda, 40.00); }));
        // The next confirmation (none when the cut came after the sale was closed).
        const bool fechada = Inteiro("select sit_001 from venda where ven_001 = " + std::to_string(venda)) == 1;
        if (!fechada) { EXPECT_EQ(Fecha(venda, 40.00), "fechou"); }
        EXPECT_EQ(Fechamentos(venda), "1|1|2|2|1 46.00");
        EXPECT_EQ(Inteiro("select count(*) from caixaitem where antecipado and id_venda = " + std::to_string(venda)), 1);
        // An authorised document is never issued twice.
        EXPECT_EQ(emissao.Emissoes(), c.documento ? 1 : 0);
    }
    DefineEmissaoFiscal(nullptr);
}

}  // namespace
}  // namespace vantre::test
