// A counter closing paid by card killed (SIGKILL, a real child process with its own card module
// and connection) at each step of the card protocol, while the simulated manager lives on; the
// program starts again and the operator confirms again: the sale ends closed once, with one
// standing charge at the manager and no row left approved-unconfirmed or undo-asked. The one
// ambiguous step (an undo done at the manager whose record was lost) ends at the supervisor's
// question, never charged twice.

#include "CartaoVendaTeste.h"

#include <csignal>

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

}  // namespace
}  // namespace vantre::test
