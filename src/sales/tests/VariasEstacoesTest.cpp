// Several workstations on one database: the shift a closing pays into against the shift's closing,
// in both orders; a line another workstation launches between the closing screen's reads of the
// sale, or after them; the shift's closing while a sale of it waits for its fiscal document (an
// authority that answers late and refuses, a run cut after the answer) and the undo of a closing
// whose shift was closed; and processes that confirm, launch, cancel and close the shift on shared
// sales at random moments, after which one query finds every broken invariant.
#include "EncerraVendaTeste.h"
#include "EstacoesVendaTeste.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <QLineEdit>
#include <QPushButton>
#include <random>
#include <thread>

#include "base/Rounding.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcao.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/db/Transacao.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uVenda.h"
#include "ui/Edits.h"

namespace vantre::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class VariasEstacoesTest : public EncerraVendaTeste {
protected:
    std::vector<std::string> Violacoes() { return ViolacoesVendas(); }
    // A cash sale of 20,00 on shift 1 on the screen `tela`, closing with its NFC-e through `emissao`.
    int VendaNFCe(EmissaoRoteiro& emissao, TelaEncerramentoTeste& tela) {
        DefineEmissaoFiscal(&emissao);
        const int venda = NovaVenda({{kXBurguer, 1, 20.00}});
        PreparaTela(tela, venda);
        tela.d.imprimir_cupom = false;
        tela.d.emite_fiscal = true;
        tela.escolha_fiscal = "NFCE";
        Paga(tela, {{kDinheiro, 20.00}});
        return venda;
    }
    // The shift's closing as the closing screen writes it, on `c`, counting `dinheiro`.
    static bool FechaCaixa(TConexao& c, int id_caixa, double dinheiro) {
        TTransacao t(c);
        if (!GravaFechamentoCaixa(c, 1, id_caixa, {dinheiro, 0, 0, 0}, 2, 1)) return false;
        t.Commit();
        return true;
    }
};

// B has the closing screen open; A closes the shift counting 50,00; B confirms: the sale's cash
// never enters the closed shift, and B may open a shift and confirm again.
TEST_F(VariasEstacoesTest, AClosingAfterTheShiftsClosingWritesNothingIntoIt) {
    const int venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}});
    TelaEncerramentoTeste tela;
    PreparaTela(tela, venda);
    tela.d.imprimir_cupom = false;
    Paga(tela, {{kDinheiro, 32.00}});
    TConexao a;
    ConectaTeste(a);
    ASSERT_TRUE(FechaCaixa(a, 1, 50));
    const auto antes = Estado(venda);

    EXPECT_FALSE(TEncerraVenda(tela).Executa());
    EXPECT_EQ(dialogs.LastMessage(), "O caixa foi fechado. Abra o caixa e confirme novamente.");
    EXPECT_EQ(Estado(venda), antes);
    EXPECT_TRUE(Violacoes().empty());

    Sql("insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (2, 1, 1, 0, 'CX1')");
    tela.d.id_caixa = 2;
    EXPECT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Valor("select sum(valor) from caixaitem where id_caixa=2"), 32);
    EXPECT_TRUE(Violacoes().empty());
}

// The other order: the shift's closing comes while the sale's cash is being written; it waits for
// that transaction and its balance counts the sale.
TEST_F(VariasEstacoesTest, TheShiftsClosingWaitsForACashMovementUnderWayAndCountsIt) {
    const int venda = NovaVenda({{kXBurguer, 1, 20.00}});
    TelaEncerramentoTeste tela;
    PreparaTela(tela, venda);
    tela.d.imprimir_cupom = false;
    Paga(tela, {{kDinheiro, 20.00}});
    pid_t filho = -1;
    bool esperou = false;
    TEncerraVenda::PontoTeste = [&](int passo) {
        if (passo != 155) return;
        // The closing's rows are written, not committed: another workstation closes the shift now.
        filho = fork();
        if (filho == 0) {
            TConexao propria;
            try {
                ConectaTeste(propria);
                _exit(FechaCaixa(propria, 1, 0) ? 0 : 1);
            } catch (...) {
                _exit(2);
            }
        }
        std::this_thread::sleep_for(milliseconds(300));
        int status = 0;
        esperou = waitpid(filho, &status, WNOHANG) == 0;  // still waiting for the shift's row
    };
    EXPECT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    TEncerraVenda::PontoTeste = nullptr;
    int status = -1;
    ASSERT_GT(filho, 0);
    waitpid(filho, &status, 0);
    EXPECT_TRUE(esperou);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Texto("select id_situacao || ' ' || valor_total from caixa where id_caixa=1"), "1 20.00");
    EXPECT_TRUE(Violacoes().empty());
}

// What the sale was paid (its closing's lines, net of change) and what its active lines are worth.
std::string PagoELinhas(int venda) {
    std::string v;
    BuscaValorString(v,
                     "select coalesce((select sum(i.ite_003) from encerravenda e join encerravendaitem i on"
                     " i.emp_001 = e.emp_001 and i.enc_001 = e.enc_001 where e.emp_001 = 1 and e.ven_001 = :v), 0)"
                     " || ' / ' || (select coalesce(sum(ite_005), 0) from vendaitem where emp_001 = 1 and"
                     " ven_001 = :v2 and sit_001 = 4)",
                     {venda, venda}, "", false);
    return v;
}

// Another window launches a line while the closing screen opens, between its read of the sale's
// header and lines and its read of what the closing compares: the screen charges what the closing
// compares, so the sale closes paid for every line it has.
TEST_F(VariasEstacoesTest, ALineLaunchedBetweenTheClosingScreensReadsIsCharged) {
    const int venda = NovaVenda({{kXBurguer, 2, 20.00}});
    std::unique_ptr<TfrmPDVFechamento> tela;
    ASSERT_TRUE(EntreLeituras(
        "venda_pag_antecipado", [venda] { LancaLinhaBalcao(ConexaoPadrao(), venda, kRefri, 1, 6.00); },
        [&] { tela = std::make_unique<TfrmPDVFechamento>(nullptr, venda, false, 0.0); }));
    tela->show();
    EXPECT_EQ(tela->Dados().valor_total_venda, 46.00);
    tela->edValorPag[0]->setFocus();
    tela->edValorPag[0]->setText("50,00");
    tela->btConfirma->click();
    EXPECT_EQ(tela->Tag, 1) << dialogs.LastMessage();
    EXPECT_EQ(PagoELinhas(venda), "46.00 / 46.00");
    EXPECT_TRUE(Violacoes().empty());
}

// A screen that read the amount it charges apart from what the closing compares: a line launched
// between the two, or after both, is refused at "Confirma", which reads the sale again; the next
// confirmation charges every line.
TEST_F(VariasEstacoesTest, AnAmountThatIsNotTheLinesComparedIsRefusedUnderTheHold) {
    const int venda = NovaVenda({{kXBurguer, 2, 20.00}});
    TelaEncerramentoTeste tela;
    PreparaTela(tela, venda);
    tela.d.imprimir_cupom = false;
    TConexao outra;
    ConectaTeste(outra);
    LancaLinhaBalcao(outra, venda, kRefri, 1, 6.00);
    tela.d.lida = LeVendaEncerramento(1, venda);  // read after the line; the amount before it
    Paga(tela, {{kDinheiro, 40.00}});
    EXPECT_FALSE(TEncerraVenda(tela).Executa());
    EXPECT_EQ(dialogs.LastMessage(), kMsgItensAlterados);
    EXPECT_EQ(tela.d.total_itens, 46.00);
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001=" + std::to_string(venda)), 0);
    Paga(tela, {{kDinheiro, 46.00}});
    EXPECT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(PagoELinhas(venda), "46.00 / 46.00");
    EXPECT_TRUE(Violacoes().empty());
}

// The shift's closing at another workstation, on its own connection, as the closing screen writes
// it: "fechou", "já fechado" or the refusal's text.
std::string FechaCaixaEmOutraEstacao(int id_caixa, double dinheiro) {
    TConexao outra;
    ConectaTeste(outra);
    try {
        TTransacao t(outra);
        if (!GravaFechamentoCaixa(outra, 1, id_caixa, {dinheiro, 0, 0, 0}, 2, 1)) return "já fechado";
        t.Commit();
        return "fechou";
    } catch (const Exception& e) {
        return e.Message();
    }
}

// The NFC-e closing of a cash sale of 20,00 on the shift 1. The authority answers late and
// refuses; meanwhile another workstation closes the shift the sale's cash went into: the closing of
// the shift is refused and names the sale, the closing is undone in the open shift, and the shift
// then closes with the movements it has.
TEST_F(VariasEstacoesTest, TheShiftIsNotClosedWhileASaleOfItWaitsForALateAuthority) {
    EmissaoRoteiro emissao(pasta.File("emissao.txt"));
    TelaEncerramentoTeste tela;
    const int venda = VendaNFCe(emissao, tela);
    std::string fechamento;
    emissao.resposta = EmissaoRoteiro::Recusa;
    emissao.durante = [&] { fechamento = FechaCaixaEmOutraEstacao(1, 20); };
    EXPECT_FALSE(TEncerraVenda(tela).Executa());
    EXPECT_NE(fechamento.find(Format("Venda: %d | ", {venda})), std::string::npos) << fechamento;
    EXPECT_EQ(Texto("select id_situacao::text from caixa where id_caixa=1"), "4");
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_venda=" + std::to_string(venda)), 0);
    EXPECT_EQ(FechaCaixaEmOutraEstacao(1, 0), "fechou");
    EXPECT_EQ(Texto("select valor_total::text from caixa where id_caixa=1"), "0.00");
    EXPECT_TRUE(Violacoes().empty());
}

// The closing is cut off after the authority authorised its document (the workstation died before
// the sale was closed): the shift's closing is refused and names the sale until the next
// confirmation closes it, without a second document; then the shift closes counting its cash once.
TEST_F(VariasEstacoesTest, AClosingCutAfterTheAuthoritysAnswerKeepsItsShiftOpenUntilItEnds) {
    EmissaoRoteiro emissao(pasta.File("emissao.txt"));
    TelaEncerramentoTeste tela;
    const int venda = VendaNFCe(emissao, tela);
    ASSERT_TRUE(EncerraAteCorte(165, tela));
    const std::string fechamento = FechaCaixaEmOutraEstacao(1, 20);
    EXPECT_NE(fechamento.find(Format("Venda: %d | ", {venda})), std::string::npos) << fechamento;
    EXPECT_EQ(Texto("select id_situacao::text from caixa where id_caixa=1"), "4");

    EXPECT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(emissao.Emissoes(), 1);
    EXPECT_EQ(FechaCaixaEmOutraEstacao(1, 20), "fechou");
    EXPECT_EQ(Texto("select valor_total::text from caixa where id_caixa=1"), "20.00");
    EXPECT_EQ(PagoELinhas(venda), "20.00 / 20.00");
    EXPECT_TRUE(Violacoes().empty());
}

// A closing cut off after its step 15 committed, before and after the authority's answer: until a
// confirmation ends it, no window changes the sale's lines or advance payments (the database
// refuses each writer, whichever connection it comes from, with its message), while the marks of
// the lines (printed, produced) still change; the next confirmation closes the sale as its
// document has it.
TEST_F(VariasEstacoesTest, ASaleWhoseDocumentIsUnderWayTakesNoLineFromAnyWindowUntilItsClosingEnds) {
    const std::string msg = "Esta venda está sendo encerrada com documento fiscal: seus itens e pagamentos não podem ser"
                            " alterados até o encerramento ser concluído.";
    struct Escrita {
        const char* nome;
        std::function<void(TConexao&, int)> escreve;
    };
    auto sql = [](const std::string& texto) {
        return [texto](TConexao& c, int venda) {
            EscreveVenda(c, 1, venda, [&] { ExecutaSQLParametros(texto, VariantArray{venda}, c); });
        };
    };
    const std::vector<Escrita> escritas = {
        {"lança uma linha", [](TConexao& c, int venda) { LancaLinhaBalcao(c, venda, kRefri, 1, 6.00); }},
        {"muda a quantidade", sql("update vendaitem set ite_002=2, ite_005=40 where emp_001=1 and ven_001=:v and"
                                  " ite_001=1")},
        {"cancela uma linha", sql("update vendaitem set sit_001=2 where emp_001=1 and ven_001=:v and ite_001=1")},
        {"exclui uma linha", sql("delete from vendaitem where emp_001=1 and ven_001=:v and ite_001=1")},
        {"lança um pagamento antecipado", sql("insert into venda_pag_antecipado (id_venda, id_empresa, id_formapgto,"
                                              " valor) values (:v, 1, 1, 5)")},
    };
    EmissaoRoteiro emissao(pasta.File("emissao.txt"));
    TConexao outra;
    ConectaTeste(outra);
    for (const int corte : {16, 165}) {
        SCOPED_TRACE(corte);
        std::filesystem::remove(pasta.File("emissao.txt"));
        TelaEncerramentoTeste tela;
        const int venda = VendaNFCe(emissao, tela);
        ASSERT_TRUE(EncerraAteCorte(corte, tela));
        for (const auto& e : escritas) {
            SCOPED_TRACE(e.nome);
            dialogs.Clear();
            EXPECT_THROW(e.escreve(outra, venda), EVendaRecusada);
            EXPECT_EQ(dialogs.LastMessage(), msg);
        }
        // Not through the hold either: the database itself refuses.
        EXPECT_THROW(ExecutaSQLParametros("update vendaitem set ite_005=1 where emp_001=1 and ven_001=:v",
                                          VariantArray{venda}, outra),
                     EPgError);
        ExecutaSQLParametros("update vendaitem set ite_011='S', b_producao=true, quantidade_impressao=0 where"
                             " emp_001=1 and ven_001=:v",
                             VariantArray{venda}, outra);

        dialogs.Clear();
        EXPECT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
        EXPECT_EQ(emissao.Emissoes(), 1);
        EXPECT_EQ(PagoELinhas(venda), "20.00 / 20.00");
        EXPECT_EQ(DaVenda("conteudo_documento", venda), "");
    }
    EXPECT_TRUE(Violacoes().empty());
}

// A shift closed while a closing of it was under way (as a program without that refusal left it):
// the next confirmation, in another shift, does not touch the closed shift's movements and refuses
// naming both shifts; once the shift is reopened the confirmation moves the cash into the new one.
TEST_F(VariasEstacoesTest, TheUndoOfAClosingNeverTouchesAClosedShift) {
    EmissaoRoteiro emissao(pasta.File("emissao.txt"));
    TelaEncerramentoTeste tela;
    const int venda = VendaNFCe(emissao, tela);
    ASSERT_TRUE(EncerraAteCorte(165, tela));
    Sql("update caixa set id_situacao=1, valor_total=fn_saldo_caixa(1, 1) where id_caixa=1;"
        "insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (2, 1, 1, 0, 'CX1')");
    tela.d.id_caixa = 2;
    EXPECT_FALSE(TEncerraVenda(tela).Executa());
    EXPECT_EQ(dialogs.LastMessage(),
              "Os pagamentos do encerramento anterior desta venda estão no caixa 1, que já foi fechado, e não podem"
              " ser desfeitos pelo caixa 2. Reabra o caixa 1 e confirme novamente.");
    EXPECT_EQ(Valor("select sum(valor) from caixaitem where id_caixa=1 and id_venda=" + std::to_string(venda)), 20);
    EXPECT_EQ(Texto("select (valor_total = fn_saldo_caixa(1, 1))::text from caixa where id_caixa=1"), "true");
    EXPECT_EQ(Inteiro("select count(*) from caixaitem where id_caixa=2"), 0);

    Sql("update caixa set id_situacao=4, valor_total=0 where id_caixa=1");
    EXPECT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Valor("select coalesce(sum(valor), 0) from caixaitem where id_caixa=1 and id_venda=" +
                    std::to_string(venda)), 0);
    EXPECT_EQ(Valor("select sum(valor) from caixaitem where id_caixa=2 and id_venda=" + std::to_string(venda)), 20);
    EXPECT_EQ(emissao.Emissoes(), 1);
    EXPECT_TRUE(Violacoes().empty());
}

// ---- Processes on shared sales ----

struct Contagem {
    int lancados = 0, encerradas = 0, canceladas = 0, caixas = 0, recusas = 0;
};

// One workstation: `operacoes` random operations on the company's open counter sales (keeping
// `vendas` of them open), each at a random moment 0 to 15 ms after it read what it acts on. What
// it did: "lancados encerradas canceladas caixas recusas".
std::string Estacao(unsigned semente, int operacoes, int vendas) {
    std::mt19937 sorte(semente);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(sorte); };
    auto espera = [&] { std::this_thread::sleep_for(std::chrono::microseconds(entre(0, 15000))); };
    Contagem n;
    TConexao& c = ConexaoPadrao();
    auto inteiro = [&](const std::string& sql) {
        int v = 0;
        BuscaValorInteiro(v, sql, "", false);
        return v;
    };
    auto uma_venda = [&](const char* situacao) {
        return inteiro(std::string("select ven_001 from venda where emp_001=1 and ven_024='B' and ") + situacao +
                       " order by random() limit 1");
    };
    const int produtos[] = {1, 2, 6};
    const double precos[] = {20.00, 6.00, 8.50};
    for (int op = 0; op < operacoes; ++op) {
        try {
            // Open sales to work on, as the counter screens open them.
            if (inteiro("select count(*) from venda where emp_001=1 and sit_001=0") < vendas) AbreVendaBalcao(c);
            const int r = entre(1, 100);
            if (r <= 45) {
                const int venda = uma_venda("sit_001 = 0");
                if (!venda) continue;
                const int p = entre(0, 2);
                const double qtd = entre(1, 3);
                espera();
                try {
                    LancaLinhaBalcao(c, venda, produtos[p], qtd, precos[p]);
                    ++n.lancados;
                } catch (const EVendaRecusada&) {
                    ++n.recusas;
                }
            } else if (r <= 80) {
                // The closing screen opens on a sale, the cashier types the cash, confirms.
                const int venda = uma_venda("sit_001 = 0 and exists (select 1 from vendaitem i where i.emp_001 = 1"
                                            " and i.ven_001 = venda.ven_001 and i.sit_001 = 4)");
                if (!venda) continue;
                TelaEncerramentoTeste tela;
                tela.d.id_venda = venda;
                tela.d.nro_venda = venda;
                tela.d.tipo_venda = "B";
                tela.d.id_caixa = CaixaAberto(c);
                double itens = 0;
                BuscaValorFloat(itens, "select coalesce(sum(ite_005), 0) from vendaitem where emp_001=1 and ven_001=:v"
                                       " and sit_001=4", {venda}, "", false);
                tela.d.total_itens = itens;
                tela.d.pagamentos[0] = {1, RoundHalfEven(itens, 2)};
                tela.CalculaValorPago();
                espera();
                if (TEncerraVenda(tela).Executa()) ++n.encerradas;
                else ++n.recusas;
            } else if (r <= 97) {
                // Cancelled at the counter while open, or afterwards from the reprint screen.
                const bool aberta = r <= 90;
                const int venda = uma_venda(aberta ? "sit_001 = 0" : "sit_001 = 1");
                if (!venda) continue;
                espera();
                if (CancelaVenda(venda, 1, "teste", true, true, true, nullptr, aberta ? kVendaEmDigitacao : "sit_001 = 1"))
                    ++n.canceladas;
                else
                    ++n.recusas;
            } else {
                // The shift is closed and the next one opened.
                espera();
                if (TrocaCaixa(c) == TrocaDeCaixa::Fechou) ++n.caixas;
            }
        } catch (const EPgError& e) {
            // A conflict the code could not run again is told to the operator: only in Portuguese.
            if (!e.Conflito()) throw;
            ++n.recusas;
        }
    }
    return std::to_string(n.lancados) + " " + std::to_string(n.encerradas) + " " + std::to_string(n.canceladas) +
           " " + std::to_string(n.caixas) + " " + std::to_string(n.recusas);
}

TEST_F(VariasEstacoesTest, StationsOnSharedSalesAtRandomMomentsBreakNoInvariant) {
    struct Caso {
        int estacoes, operacoes, vendas;
    };
    const Caso casos[] = {{2, 500, 3}, {8, 250, 10}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::to_string(caso.estacoes) + " estações");
        // The sales, shifts and stock start again; the registers stay.
        Sql("delete from venda_transacao_tef; delete from caixaitem; delete from encerravendaitem;"
            " delete from encerravenda; delete from vendaitemopcional; delete from vendaitem; delete from venda;"
            " delete from caixa; delete from movimentoestoque; delete from setor_estoque_material;"
            " delete from creceber; delete from movimentocontacliente; delete from movimentocontacorrente;"
            " insert into caixa (id_caixa, id_empresa, id_usuario, valor_inicial, terminal) values (1, 1, 1, 0, 'CX1')");
        const auto inicio = steady_clock::now();
        const auto linhas = Estacoes(caso.estacoes, [&](int e) {
            return Estacao(unsigned(1000 * caso.estacoes + e), caso.operacoes, caso.vendas);
        });
        ASSERT_FALSE(HasFailure());
        Contagem total;
        for (const std::string& linha : linhas) {
            std::istringstream s(linha);
            Contagem n;
            s >> n.lancados >> n.encerradas >> n.canceladas >> n.caixas >> n.recusas;
            total.lancados += n.lancados;
            total.encerradas += n.encerradas;
            total.canceladas += n.canceladas;
            total.caixas += n.caixas;
            total.recusas += n.recusas;
        }
        const auto tempo = std::chrono::duration_cast<milliseconds>(steady_clock::now() - inicio).count();
        EXPECT_EQ(Violacoes(), std::vector<std::string>{});
        // Every kind of operation ran, and the workstations did meet.
        EXPECT_GT(total.lancados, 0);
        EXPECT_GT(total.encerradas, 0);
        EXPECT_GT(total.canceladas, 0);
        EXPECT_GT(total.caixas, 0);
        EXPECT_GT(total.recusas, 0);
        EXPECT_LT(tempo, 45000);
        std::printf("[ estações ] %d estações: %d itens, %d encerramentos, %d cancelamentos, %d caixas, %d recusas, %lld ms\n",
                    caso.estacoes, total.lancados, total.encerradas, total.canceladas, total.caixas, total.recusas,
                    static_cast<long long>(tempo));
    }
}

}  // namespace
}  // namespace vantre::test
