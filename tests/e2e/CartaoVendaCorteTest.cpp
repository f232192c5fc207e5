// A counter closing paid by card killed (SIGKILL, a real child process with its own card module
// and connection) at each step of the card protocol, while the manager's side lives on (the
// simulated TEF Dial program; the PayGo Web stand-in library's ledger); the program starts again
// and the operator confirms again: the sale ends closed once, with one standing charge at the
// manager and no row left approved-unconfirmed or undo-asked. The one ambiguous step (an undo done
// at the manager whose record was lost) ends at the supervisor's question, never charged twice.

#include "CartaoVendaTeste.h"

#include <csignal>
#include <map>
#include <sstream>

#include "support/tef/PGWebSimulada.h"
#include "tef/DAZaTEFDPayGoWeb.h"

namespace vantre::test {
namespace {

// The cuts, with what the sale's rows end as.
struct CasoCorte {
    const char* nome;
    int ponto;
    bool fiscal_falha;      // the killed run's fiscal step fails, so its charge is being undone
    bool supervisor;        // the next run meets an undo the manager already did
    const char* situacoes;  // the sale's rows at the end, in order
};
const CasoCorte kCortes[] = {
    {"aprovada, ainda não gravada", 120, false, false, "C"},
    {"gravada \"A\"", 122, false, false, "DC"},
    {"marcada para confirmar", 123, false, false, "C"},
    {"confirmada", 121, false, false, "C"},
    {"desfazimento pedido (\"U\")", 124, true, false, "DC"},
    {"desfeita no gerenciador, \"D\" perdido", 125, true, true, "DC"},
};

// The table of cuts on one manager; the fixture says how the module is made and what the manager
// holds.
template <class Base>
class CorteCartao : public Base {
protected:
    virtual void ConfiguraModulo(TFTef& t) = 0;
    virtual void NovoModulo() = 0;        // the program starts again
    virtual void AntesDoFilho() {}        // the parent's state before it forks
    virtual size_t TamanhoRazao() = 0;
    virtual int CobrancasDePeDesde(size_t linha) = 0;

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
            ConfiguraModulo(*modulo);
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

    void CortaEmCadaPasso() {
        EmissaoRoteiro emissao{this->pasta.File("fiscal.txt")};
        DefineEmissaoFiscal(&emissao);
        for (const auto& c : kCortes) {
            SCOPED_TRACE(c.nome);
            this->Sql("delete from venda_transacao_tef; delete from caixaitem; delete from encerravendaitem; "
                      "delete from encerravenda; delete from movimentoestoque; delete from setor_estoque_material");
            const int id = this->NovaVenda({{this->kXBurguer, 1, 20.00}, {this->kRefri, 2, 6.00}, {this->kSuco, 1, 8.50},
                                            {this->kBrinde, 1, 0.01}});
            const std::string v = std::to_string(id);
            AntesDoFilho();
            const size_t razao_antes = TamanhoRazao();
            auto prepara = [&](TelaEncerramentoTeste& t) {
                this->EncerraVendaTeste::PreparaTela(t, id);
                this->Paga(t, {{this->kCartaoTef, 20.00}, {this->kDinheiro, 30.00}});
            };
            TelaEncerramentoTeste tela;
            prepara(tela);
            tela.d.emite_fiscal = c.fiscal_falha;
            tela.escolha_fiscal = c.fiscal_falha ? "NFCE" : "";
            emissao.resposta = c.fiscal_falha ? EmissaoRoteiro::Lanca : EmissaoRoteiro::Autoriza;

            ASSERT_TRUE(EncerraAteCorte(c.ponto, tela));
            EXPECT_EQ(this->Inteiro("select sit_001 from venda where ven_001=" + v), 0);  // never closed with the card

            // The program starts again; the operator confirms again.
            emissao.resposta = EmissaoRoteiro::Autoriza;
            NovoModulo();
            this->dialogs.Clear();
            if (c.supervisor) {
                this->dialogs.Answer(DialogResult::Yes);  // "Ela já está desfeita no Gerenciador TEF?"
                this->dialogs.OnModal("TfrmConfirmacaoSenha", [](ModalScreen& s) {
                    auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
                    d.edUsuario->setText("gerente");
                    d.edSenha->setText("g2");
                    d.Confirma();
                    return d.Tag == 1 ? 1 : 2;
                });
            }
            TelaEncerramentoTeste outra;
            prepara(outra);
            EXPECT_TRUE(TEncerraVenda(outra).Executa()) << this->dialogs.LastMessage();

            EXPECT_EQ(this->Inteiro("select count(*) from encerravenda where ven_001=" + v), 1);
            EXPECT_EQ(this->Inteiro("select sit_001 from venda where ven_001=" + v), 1);
            EXPECT_EQ(this->Texto("select coalesce(string_agg(situacao, '' order by id_transacao), '') "
                                  "from venda_transacao_tef"),
                      c.situacoes);
            EXPECT_EQ(CobrancasDePeDesde(razao_antes), 1);
            if (c.supervisor) {
                bool perguntou = false;
                for (const auto& m : this->dialogs.Messages())
                    perguntou = perguntou || m.find("já está desfeita") != std::string::npos;
                EXPECT_TRUE(perguntou);
            }
        }
    }
};

// TEF Dial: the simulated manager program.
class CartaoVendaCorte : public CorteCartao<CartaoVendaBalcao> {
protected:
    void ConfiguraModulo(TFTef& t) override { ConfiguraTef(t); }
    void NovoModulo() override { NovoTef(); }
    size_t TamanhoRazao() override { return gp->Razao().size(); }
    int CobrancasDePeDesde(size_t linha) override { return CobrancasDePe(linha); }
};

TEST_F(CartaoVendaCorte, AClosingKilledAnywhereInTheCardProtocolEndsClosedOnceWithOneCharge) { CortaEmCadaPasso(); }

// PayGo Web: the stand-in library.
class CartaoVendaCortePGWeb : public CorteCartao<EncerraVendaTeste> {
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
    void ConfiguraModulo(TFTef& t) override {
        TDAZaTEFD& c = t.DAZaTEFDNfce;
        c.Identificacao.SetNomeAplicacao("Vantre");
        c.EsperaMinimaMensagemFinal = 0;
        c.Dormir = [d = c.Dormir](int ms) { d(ms < 5 ? ms : 5); };
        auto& pw = c.Gerenciador<TDAZaTEFDPayGoWeb>(TDAZaTEFDTipo::gpPayGoWeb);
        pw.SetPathDLL(PastaPGWebLibSimulada());
        pw.PGWebAPI().Dormir = [](int) {};
        pw.PGWebAPI().OnExibeMensagem = [](const std::string&, TDAZaTEFPGWebAPITerminalMensagem, int) {};
    }
    void NovoModulo() override {
        AntesDoFilho();
        tef = std::make_unique<TFTef>();
        ConfiguraModulo(*tef);
        DefinePagamentoCartao(tef.get());
    }
    void AntesDoFilho() override {  // the parent holds no library session while the child runs
        DefinePagamentoCartao(nullptr);
        tef.reset();
    }
    size_t TamanhoRazao() override { return sim->Razao().size(); }
    // Approvals confirmed and not voided.
    int CobrancasDePeDesde(size_t linha) override {
        const auto razao = sim->Razao();
        std::map<std::string, std::string> nsu_do_pedido;
        std::set<std::string> confirmados, cancelados;
        for (size_t i = linha; i < razao.size(); ++i) {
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
    CortaEmCadaPasso();
}

}  // namespace
}  // namespace vantre::test
