// Randomised runs of several workstations on shared sales, each a process with its own connection,
// for VANTRE_CORRIDA_SEGUNDOS seconds each (20 by default): two waiters launching, moving lines
// between tables, pre-billing and reopening while two cashiers close the same tables and change
// the shift; and two windows of one counter workstation (one program folder, one dfe.ini) launching
// and closing shared sales with their real NFC-e against the loopback authority, which answers late
// or refuses now and then, while they change the shift. Afterwards every closed sale was paid what
// its lines are worth, every closed shift stores the total of its movements, and no NFC-e number
// went to two sales nor to the authority under two keys. Each run prints its figures.

#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "Barreira.h"
#include "EstacoesVendaTeste.h"
#include "FechamentoMesaTeste.h"
#include "VendaBalcaoNFCeTeste.h"
#include "VendaNFCeTeste.h"
#include "base/Exception.h"
#include "sales/TelasSales.h"
#include "sales/uChamaFiscal.h"
#include "sales/uPDVFechamento.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uTransferenciaiten.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"

namespace vantre::test {
namespace {

using std::chrono::steady_clock;

int SegundosCorrida() {
    const char* v = std::getenv("VANTRE_CORRIDA_SEGUNDOS");
    const int s = v ? std::atoi(v) : 0;
    return s > 0 ? s : 20;
}

// A workstation's dice and its own deadline.
struct Sorte {
    explicit Sorte(unsigned semente) : gerador(semente), fim(steady_clock::now() + std::chrono::seconds(SegundosCorrida())) {}
    int Entre(int a, int b) { return std::uniform_int_distribution<int>(a, b)(gerador); }
    void Pausa(int max_ms) { std::this_thread::sleep_for(std::chrono::microseconds(Entre(0, max_ms * 1000))); }
    bool NoTempo() const { return steady_clock::now() < fim; }
    std::mt19937 gerador;
    steady_clock::time_point fim;
};

int UmInteiro(const std::string& sql, const VariantArray& parametros = {}) {
    int v = 0;
    BuscaValorInteiro(v, sql, parametros, "", false);
    return v;
}

// Counts by name, written by a workstation as "name=n name=n ..." and added up by the test.
using Contagem = std::map<std::string, int>;
std::string Figuras(const Contagem& c) {
    std::string s;
    for (const auto& [nome, n] : c) s += nome + "=" + std::to_string(n) + " ";
    return s;
}
int De(const Contagem& c, const char* nome) {
    const auto i = c.find(nome);
    return i == c.end() ? 0 : i->second;
}
Contagem Soma(const std::vector<std::string>& saidas) {
    Contagem total;
    for (const std::string& saida : saidas) {
        EXPECT_EQ(saida.rfind("erro", 0), std::string::npos) << saida;
        std::istringstream s(saida);
        for (std::string par; s >> par;) {
            const auto igual = par.find('=');
            if (igual != std::string::npos) total[par.substr(0, igual)] += std::stoi(par.substr(igual + 1));
        }
    }
    return total;
}

// ---- Two waiters and two cashiers on shared tables ----

class CorridaMesas : public FechamentoMesaTeste {};

constexpr int kMesas = 4;  // tables 1 to 4 (ids 101 to 104)

// The live sale of the table (0: none).
int VendaDaMesa(int mesa) {
    return UmInteiro("select coalesce(max(ven_001), 0) from venda where emp_001=1 and ven_024='M' and ven_025=:mesa"
                   " and sit_001 in (8, 21)",
                   {100 + mesa});
}

std::string Garcom(unsigned semente) {
    Sorte sorte(semente);
    Contagem n;
    TConexao& c = ConexaoPadrao();
    const int produtos[] = {1, 2, 6};
    const double precos[] = {20.00, 6.00, 8.50};
    while (sorte.NoTempo()) {
        const int mesa = sorte.Entre(1, kMesas);
        const int venda = VendaDaMesa(mesa);
        sorte.Pausa(5);
        if (!venda) {
            n[AbreVendaMesa(c, 1, "M", 100 + mesa, 0) > 0 ? "aberturas" : "recusas"]++;
            continue;
        }
        const int r = sorte.Entre(1, 100);
        if (r <= 60) {
            const int p = sorte.Entre(0, 2);
            ItemMesa item;
            item.id_material = produtos[p];
            item.quantidade = sorte.Entre(1, 3);
            item.valor_unit = precos[p];
            item.valor_total = item.quantidade * item.valor_unit;
            item.cod_impressora = 2;
            n[LancaItemMesa(c, 1, venda, "M", item, 0, false) > 0 ? "lancamentos" : "recusas"]++;
        } else if (r <= 85) {
            // A line of this table to another table's open sale.
            const int destino = VendaDaMesa(1 + (mesa + sorte.Entre(0, kMesas - 2)) % kMesas);
            const int linha = UmInteiro("select coalesce(max(ite_001), 0) from vendaitem where emp_001=1 and ven_001=:v"
                                      " and sit_001=4",
                                      {venda});
            if (!destino || !linha) continue;
            n[TransfereItensVenda(c, 1, venda, destino, {linha}) ? "transferencias" : "recusas"]++;
        } else if (r <= 92) {
            n[MarcaPreFechamento(venda) ? "prefechamentos" : "recusas"]++;
        } else {
            n[ReabreVendaMesa(c, 1, venda) ? "reaberturas" : "recusas"]++;
        }
    }
    return Figuras(n);
}

std::string Caixa(unsigned semente) {
    Sorte sorte(semente);
    Contagem n;
    TConexao& c = ConexaoPadrao();
    while (sorte.NoTempo()) {
        if (sorte.Entre(1, 100) <= 2) {
            const TrocaDeCaixa t = TrocaCaixa(c);
            if (t == TrocaDeCaixa::Fechou) n["caixas"]++;
            else if (t == TrocaDeCaixa::Recusada) n["caixas_recusados"]++;
            continue;
        }
        const int venda = VendaDaMesa(sorte.Entre(1, kMesas));
        ProjetoAtual().iIDCaixa = CaixaAberto(c);
        if (!venda || !ProjetoAtual().iIDCaixa) continue;
        // The closing screen opens on the table; the waiters go on meanwhile; the cashier takes
        // the amount shown in cash and confirms.
        TelaMesaTeste tela;
        if (!tela.Abre(venda) || tela.d.valor_total_venda <= 0) continue;
        sorte.Pausa(15);
        tela.Paga(1, tela.d.valor_total_venda);
        n[TEncerraVendaMesa(tela).Executa() ? "fechamentos" : "recusas_fechamento"]++;
    }
    return Figuras(n);
}

TEST_F(CorridaMesas, TwoWaitersAndTwoCashiersOnSharedTablesBreakNoRule) {
    const auto inicio = steady_clock::now();
    const Contagem total = Soma(Barreira::Executa(conexao, pasta.Path(), 4, [](int e) {
        return e < 2 ? Garcom(100 + unsigned(e)) : Caixa(200 + unsigned(e));
    }));
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - inicio).count();
    ASSERT_FALSE(HasFailure());
    const auto violacoes = ViolacoesVendas();
    EXPECT_EQ(violacoes, std::vector<std::string>{});
    // Every kind of operation ran.
    for (const char* k : {"lancamentos", "transferencias", "prefechamentos", "fechamentos", "caixas"})
        EXPECT_GT(De(total, k), 0) << k;
    Contagem figuras = total;
    figuras["segundos"] = int(s);
    figuras["vendas_fechadas"] = UmInteiro("select count(*) from venda where emp_001=1 and ven_024='M' and sit_001=1");
    figuras["caixas_fechados"] = UmInteiro("select count(*) from caixa where id_empresa=1 and id_situacao=1");
    figuras["regras_quebradas"] = int(violacoes.size());
    std::printf("[ corrida ] mesas: %s\n", Figuras(figuras).c_str());
}

// ---- Two windows of one counter workstation on shared sales, with their NFC-e ----

class CorridaBalcaoNFCe : public VendaBalcaoNFCeTeste {
protected:
    void SetUp() override {
        VendaBalcaoNFCeTeste::SetUp();
        RegistraTelasSales();
        GravaLogicoXML("CKEMITEFISCALBALCAO", true, ArquivoConfiguracao());
        GravaLogicoXML("CKUTILIZANFE", true, ArquivoConfiguracao());
    }
};

// The cashier will pick the NFC-e in the next fiscal chooser (key 4).
void EscolheNFCe(ScriptedDialogs& dialogs) {
    dialogs.OnModal("TfrmChamaFiscal", [](ModalScreen& s) {
        auto& m = TelaDe<TfrmChamaFiscal>(s);
        QTest::keyClick(&m, Qt::Key_4);
        return m.result();
    });
}

// The numbers the authority received under more than one key, as "number: key key".
std::vector<std::string> NumerosComDuasChaves(const SefazTestServer& sefaz) {
    std::map<std::string, std::set<std::string>> chaves;
    for (const SefazPedido& p : sefaz.Pedidos("enviNFe")) {
        const std::string numero = Tag(p.Mensagem, "nNF");
        const auto id = p.Mensagem.find("Id=\"NFe");
        if (!numero.empty() && id != std::string::npos) chaves[numero].insert(p.Mensagem.substr(id + 7, 44));
    }
    std::vector<std::string> duas;
    for (const auto& [numero, ks] : chaves)
        if (ks.size() > 1) {
            std::string l = numero + ":";
            for (const auto& k : ks) l += " " + k;
            duas.push_back(l);
        }
    return duas;
}

// A window that launches `lanca` % of the time, closes most of the rest and now and then changes
// the shift.
std::string JanelaBalcao(unsigned semente, int lanca, ScriptedDialogs& dialogs) {
    Sorte sorte(semente);
    Contagem n;
    TConexao& c = ConexaoPadrao();
    const int produtos[] = {1, 2, 6};
    const double precos[] = {20.00, 6.00, 8.50};
    auto uma_venda = [&](const char* condicao) {
        return UmInteiro(std::string("select coalesce(max(ven_001), 0) from (select ven_001 from venda where emp_001=1"
                                   " and ven_024='B' and sit_001=0 ") +
                       condicao + " order by random() limit 1) v");
    };
    while (sorte.NoTempo()) {
        if (UmInteiro("select count(*) from venda where emp_001=1 and ven_024='B' and sit_001=0") < 2) AbreVendaBalcao(c);
        const int r = sorte.Entre(1, 100);
        if (r <= lanca) {
            const int venda = uma_venda("");
            const int p = sorte.Entre(0, 2);
            sorte.Pausa(3);
            try {
                LancaLinhaBalcao(c, venda, produtos[p], sorte.Entre(1, 3), precos[p]);
                n["lancamentos"]++;
            } catch (const EVendaRecusada&) {
                n["recusas"]++;
            }
        } else if (r <= 96) {
            const int venda = uma_venda("and exists (select 1 from vendaitem i where i.emp_001=1 and"
                                        " i.ven_001=venda.ven_001 and i.sit_001=4)");
            ProjetoAtual().iIDCaixa = CaixaAberto(c);
            if (!venda || !ProjetoAtual().iIDCaixa) continue;
            // The closing screen opens on the sale (the other window may launch on it meanwhile);
            // the cashier confirms the amount it shows in cash, and opens the screen again when
            // told that the sale changed.
            for (int vez = 0; vez < 3; ++vez) {
                std::unique_ptr<TfrmPDVFechamento> tela;
                try {
                    tela = std::make_unique<TfrmPDVFechamento>(nullptr, venda, false, 0.0);
                } catch (const EAbort&) {
                    n["recusas"]++;
                    break;
                }
                tela->show();
                sorte.Pausa(20);
                dialogs.Clear();
                EscolheNFCe(dialogs);
                tela->btConfirma->click();
                if (tela->Tag == 1) {
                    n["fechamentos"]++;
                    break;
                }
                const std::string motivo = dialogs.LastMessage();
                if (motivo != kMsgItensAlterados) {
                    // A number the other window took over would refuse the send.
                    n[motivo.find("Rejeição") != std::string::npos         ? "rejeicoes_nfce"
                      : motivo.find("não está reservado") != std::string::npos ? "numeros_tomados"
                                                                              : "recusas_fechamento"]++;
                    break;
                }
                n["recarregamentos"]++;
            }
        } else {
            const TrocaDeCaixa t = TrocaCaixa(c);
            if (t == TrocaDeCaixa::Fechou) n["caixas"]++;
            else if (t == TrocaDeCaixa::Recusada) n["caixas_recusados"]++;
        }
    }
    return Figuras(n);
}

TEST_F(CorridaBalcaoNFCe, TwoCounterWindowsOfOneWorkstationOnSharedSalesBreakNoRule) {
    // The authority, now and then, answers a send late or refuses it without using its number.
    std::atomic<bool> correndo{true};
    int atrasos = 0, recusas = 0;
    std::thread autoridade([&] {
        std::mt19937 sorte(7);
        while (correndo) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(200, 700)(sorte)));
            const int r = std::uniform_int_distribution<int>(1, 10)(sorte);
            if (r <= 2) {
                amb->sefaz.Falha("enviNFe", {SefazFalha::Atraso, false, 1200});
                ++atrasos;
            } else if (r == 3) {
                amb->sefaz.StatusDasNotas({225});
                ++recusas;
            }
        }
    });
    const auto inicio = steady_clock::now();
    const Contagem total = Soma(Barreira::Executa(conexao, pasta.Path(), 2, [this](int e) {
        return JanelaBalcao(300 + unsigned(e), e == 0 ? 70 : 30, dialogs);
    }));
    correndo = false;
    autoridade.join();
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(steady_clock::now() - inicio).count();
    ASSERT_FALSE(HasFailure());
    const auto violacoes = ViolacoesVendas();
    EXPECT_EQ(violacoes, std::vector<std::string>{});
    const auto duas_chaves = NumerosComDuasChaves(amb->sefaz);
    EXPECT_EQ(duas_chaves, std::vector<std::string>{});
    // Every closed sale has its document.
    EXPECT_EQ(UmInteiro("select count(*) from venda where emp_001=1 and sit_001=1 and coalesce(ven_038, '') = ''"), 0);
    for (const char* k : {"lancamentos", "fechamentos", "caixas"})
        EXPECT_GT(De(total, k), 0) << k;
    EXPECT_EQ(De(total, "numeros_tomados"), 0);
    Contagem figuras = total;
    figuras["segundos"] = int(s);
    figuras["vendas_fechadas"] = UmInteiro("select count(*) from venda where emp_001=1 and ven_024='B' and sit_001=1");
    figuras["caixas_fechados"] = UmInteiro("select count(*) from caixa where id_empresa=1 and id_situacao=1");
    figuras["numeros_nfce"] = UmInteiro("select count(*) from nfce_numeracao where id_empresa=1");
    figuras["envios_nfce"] = int(amb->sefaz.Pedidos("enviNFe").size());
    figuras["atrasos_autoridade"] = atrasos;
    figuras["recusas_autoridade"] = recusas;
    figuras["regras_quebradas"] = int(violacoes.size());
    figuras["numeros_com_duas_chaves"] = int(duas_chaves.size());
    std::printf("[ corrida ] balcão NFC-e: %s\n", Figuras(figuras).c_str());
}

}  // namespace
}  // namespace vantre::test
