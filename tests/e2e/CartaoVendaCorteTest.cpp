// A counter closing paid by card killed (SIGKILL, a real child process with its own card module
// and connection) at each step of the card protocol, while the simulated manager lives on; the
// program starts again and the operator confirms again: the sale ends closed once, with one
// standing charge at the manager and no row left approved-unconfirmed or undo-asked. The one
// ambiguous step (an undo done at the manager whose record was lost) ends at the supervisor's
// question, never charged twice.

#include "CartaoVendaTeste.h"

#include <csignal>
#include <map>
#include <sstream>

#include "support/tef/PGWebSimulada.h"
#include "tef/DAZaTEFDPayGoWeb.h"

namespace vantre::test {
namespace {

class CartaoVendaCorte : public CartaoVendaBalcao {
protected:
    // Runs the closing in a child killed at `ponto`; true when the child died there. The child
    // never touches the parent's connection or card module: its own, and no destructor runs.
    bool EncerraAteCorte(int ponto, const TelaEncerramentoTeste& modelo) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            SetProcessMessagesHook(nullptr);  // no event loop of the parent's screens here
            auto* propria = new TConexao;
            try {
                ConectaTeste(*propria);
            } catch (...) {
                _exit(2);
            }
            DefineConexaoPadrao(propria);
            auto* modulo = new TFTef;
            ConfiguraTef(*modulo);
            DefinePagamentoCartao(modulo);
            TEncerraVenda::PontoTeste = [ponto](int passo) {
                if (passo == ponto) ::kill(::getpid(), SIGKILL);
            };
            TelaEncerramentoTeste tela = modelo;
            try {
                TEncerraVenda(tela).Executa();
            } catch (...) {
            }
            _exit(3);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return false;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
};

TEST_F(CartaoVendaCorte, AClosingKilledAnywhereInTheCardProtocolEndsClosedOnceWithOneCharge) {
    struct Caso {
        const char* nome;
        int ponto;
        bool fiscal_falha;  // the killed run's fiscal step fails, so its charge is being undone
        bool supervisor;    // the next run meets an undo the manager already did
        const char* situacoes;  // the sale's rows at the end, in order
    };
    const Caso casos[] = {
        {"aprovada, ainda não gravada", 120, false, false, "C"},
        {"gravada \"A\"", 122, false, false, "DC"},
        {"marcada para confirmar", 123, false, false, "C"},
        {"confirmada", 121, false, false, "C"},
        {"desfazimento pedido (\"U\")", 124, true, false, "DC"},
        {"desfeita no gerenciador, \"D\" perdido", 125, true, true, "DC"},
    };
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("delete from venda_transacao_tef; delete from caixaitem; delete from encerravendaitem; delete from encerravenda;"
            " delete from movimentoestoque; delete from setor_estoque_material");
        const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
        const std::string v = std::to_string(id);
        const size_t razao_antes = gp->Razao().size();
        TelaEncerramentoTeste tela;
        PreparaTela(tela, id);
        tela.d.emite_fiscal = c.fiscal_falha;
        tela.escolha_fiscal = c.fiscal_falha ? "NFCE" : "";
        emissao.resposta = c.fiscal_falha ? EmissaoRoteiro::Lanca : EmissaoRoteiro::Autoriza;

        ASSERT_TRUE(EncerraAteCorte(c.ponto, tela));
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 0);  // never closed with the card

        // The program starts again; the operator confirms again.
        emissao.resposta = EmissaoRoteiro::Autoriza;
        NovoTef();
        dialogs.Clear();
        if (c.supervisor) {
            dialogs.Answer(DialogResult::Yes);  // "Ela já está desfeita no Gerenciador TEF?"
            dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen& s) {
                auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
                d.edUsuario->setText("gerente");
                d.edSenha->setText("g2");
                d.Confirma();
                return d.Tag == 1 ? 1 : 2;
            });
        }
        TelaEncerramentoTeste outra;
        PreparaTela(outra, id);
        EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();

        EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001=" + v), 1);
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
        EXPECT_EQ(Texto("select coalesce(string_agg(situacao, '' order by id_transacao), '') from venda_transacao_tef"),
                  c.situacoes);
        EXPECT_EQ(CobrancasDePe(razao_antes), 1);
        if (c.supervisor) {
            bool perguntou = false;
            for (const auto& m : dialogs.Messages()) perguntou = perguntou || m.find("já está desfeita") != std::string::npos;
            EXPECT_TRUE(perguntou);
        }
    }
}


// The same cuts with PayGo Web (the stand-in library, whose ledger outlives the killed program).
class CartaoVendaCortePGWeb : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        LimpaAmbiente();
        GravaNumeroXML("TEF_TIPO", int(TDAZaTEFDTipo::gpPayGoWeb), ArquivoConfiguracao());
        sim = std::make_unique<PGWebSimulada>(pasta.File("TEF/PGWeb"));
        sim->Roteiro("");
    }
    void TearDown() override {
        TEncerraVenda::PontoTeste = nullptr;
        DefinePagamentoCartao(nullptr);
        tef.reset();
        LimpaAmbiente();
        EncerraVendaTeste::TearDown();
    }
    static void LimpaAmbiente() {
        for (const char* v : {"PontoDeCaptura", "CPFCNPJ", "PathPGWebLib", "PGWebLibPermiteAtualiza", "PGWebLibAtualiza"})
            ::unsetenv(v);
    }
    // The module as a program start makes it, on the stand-in library; its timed messages pass at once.
    static void ConfiguraTef(TFTef& t) {
        TDAZaTEFD& c = t.DAZaTEFDNfce;
        c.Identificacao.SetNomeAplicacao("Vantre");
        c.EsperaMinimaMensagemFinal = 0;
        c.Dormir = [d = c.Dormir](int ms) { d(ms < 5 ? ms : 5); };
        auto& pw = c.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
        pw.SetPathDLL(PastaPGWebLibSimulada());
        pw.PGWebAPI().Dormir = [](int) {};
        pw.PGWebAPI().OnExibeMensagem = [](const std::string&, TDAZaTEFPGWebAPITerminalMensagem, int) {};
    }
    void NovoTef() {
        DefinePagamentoCartao(nullptr);
        tef.reset();
        tef = std::make_unique<TFTef>();
        ConfiguraTef(*tef);
        DefinePagamentoCartao(tef.get());
    }
    bool EncerraAteCorte(int ponto, const TelaEncerramentoTeste& modelo) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            SetProcessMessagesHook(nullptr);
            auto* propria = new TConexao;
            try {
                ConectaTeste(*propria);
            } catch (...) {
                _exit(2);
            }
            DefineConexaoPadrao(propria);
            auto* modulo = new TFTef;
            ConfiguraTef(*modulo);
            DefinePagamentoCartao(modulo);
            TEncerraVenda::PontoTeste = [ponto](int passo) {
                if (passo == ponto) ::kill(::getpid(), SIGKILL);
            };
            TelaEncerramentoTeste tela = modelo;
            try {
                TEncerraVenda(tela).Executa();
            } catch (...) {
            }
            _exit(3);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return false;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    // Approvals of the ledger (from line `desde` on) confirmed and not voided.
    int CobrancasDePe(size_t desde) const {
        const auto razao = sim->Razao();
        std::map<std::string, std::string> nsu_do_pedido;
        std::set<std::string> confirmados, cancelados;
        for (size_t i = desde; i < razao.size(); ++i) {
            std::istringstream l(razao[i]);
            std::string tipo, a, b;
            l >> tipo >> a >> b;
            if (tipo == "APROVADA") nsu_do_pedido[a] = b;
            if (tipo == "CONFIRMADA") confirmados.insert(a);
            if (tipo == "CANCELADA") cancelados.insert(a);
        }
        int n = 0;
        for (const auto& [pedido, nsu] : nsu_do_pedido) n += confirmados.count(pedido) && !cancelados.count(nsu);
        return n;
    }

    std::unique_ptr<PGWebSimulada> sim;
    std::unique_ptr<TFTef> tef;
};

TEST_F(CartaoVendaCortePGWeb, AClosingKilledAnywhereInTheCardProtocolEndsClosedOnceWithOneCharge) {
    struct Caso {
        const char* nome;
        int ponto;
        bool fiscal_falha;
        bool supervisor;
        const char* situacoes;
    };
    const Caso casos[] = {
        {"aprovada, ainda não gravada", 120, false, false, "C"},
        {"gravada \"A\"", 122, false, false, "DC"},
        {"marcada para confirmar", 123, false, false, "C"},
        {"confirmada", 121, false, false, "C"},
        {"desfazimento pedido (\"U\")", 124, true, false, "DC"},
        {"desfeita no gerenciador, \"D\" perdido", 125, true, true, "DC"},
    };
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql("delete from venda_transacao_tef; delete from caixaitem; delete from encerravendaitem; delete from encerravenda;"
            " delete from movimentoestoque; delete from setor_estoque_material");
        const int id = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
        const std::string v = std::to_string(id);
        tef.reset();  // the parent holds no library session while the child runs
        DefinePagamentoCartao(nullptr);
        const size_t razao_antes = sim->Razao().size();
        TelaEncerramentoTeste tela;
        PreparaTela(tela, id);
        Paga(tela, {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
        tela.d.emite_fiscal = c.fiscal_falha;
        tela.escolha_fiscal = c.fiscal_falha ? "NFCE" : "";
        emissao.resposta = c.fiscal_falha ? EmissaoRoteiro::Lanca : EmissaoRoteiro::Autoriza;

        ASSERT_TRUE(EncerraAteCorte(c.ponto, tela));
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 0);

        emissao.resposta = EmissaoRoteiro::Autoriza;
        NovoTef();
        dialogs.Clear();
        if (c.supervisor) {
            dialogs.Answer(DialogResult::Yes);
            dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen& s) {
                auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
                d.edUsuario->setText("gerente");
                d.edSenha->setText("g2");
                d.Confirma();
                return d.Tag == 1 ? 1 : 2;
            });
        }
        TelaEncerramentoTeste outra;
        PreparaTela(outra, id);
        Paga(outra, {{kCartaoTef, 20.00}, {kDinheiro, 30.00}});
        EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();

        EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001=" + v), 1);
        EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
        EXPECT_EQ(Texto("select coalesce(string_agg(situacao, '' order by id_transacao), '') from venda_transacao_tef"),
                  c.situacoes);
        EXPECT_EQ(CobrancasDePe(razao_antes), 1);
        if (c.supervisor) {
            bool perguntou = false;
            for (const auto& m : dialogs.Messages()) perguntou = perguntou || m.find("já está desfeita") != std::string::npos;
            EXPECT_TRUE(perguntou);
        }
    }
}

}  // namespace
}  // namespace vantre::test
