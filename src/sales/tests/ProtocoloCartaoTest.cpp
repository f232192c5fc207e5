// A card approval's road through the closing: recorded before it is confirmed, taken over by a
// later closing only once confirmed, undone through "U" before a new charge, never undone by a
// workstation whose manager did not run it, and an undo of doubtful outcome left to a supervisor.
#include "EncerraVendaTeste.h"

#include <algorithm>
#include <QLineEdit>

#include "shell/access/uConfirmacaoSenha.h"
#include "shell/venda/PagamentoCartao.h"

namespace vantre::test {
namespace {

// Runs the real closing against a scripted card manager and then compares three records: the
// situacao letters left in venda_transacao_tef, the manager's protocol of confirmations and undos,
// and the number of charges. A test calls Prepara, may plant an older row with Anterior, and then
// calls Encerra. In the expected results A is an approval still standing, U one whose undo was
// asked, D one undone and C one that a finished closing used.
class ProtocoloCartaoTest : public EncerraVendaTeste {
protected:
    void SetUp() override {
        EncerraVendaTeste::SetUp();
        // The lines add up to 20.00 + 2 x 6.00 + 8.50 + 0.01 = 40.51, which Prepara pays as 20.00
        // by card and 20.51 in cash. A changed price or quantity has to be carried over to those
        // payments.
        venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
        v = std::to_string(venda);
        DefinePagamentoCartao(&cartao);
    }
    // Puts the sale back to the state before a closing, so a loop of cases can close it
    // repeatedly. The card rows and the scripted manager's two files go as well; otherwise the
    // letters, the protocol and the charge count of one case would leak into the next.
    void Prepara() {
        Sql("delete from venda_transacao_tef; update venda set sit_001=0 where ven_001=" + v);
        std::filesystem::remove(pasta.File("cartao.txt"));
        std::filesystem::remove(pasta.File("cartao.txt.cnf"));
        tela = TelaEncerramentoTeste();
        PreparaTela(tela, venda);
        Paga(tela, {{kCartaoTef, 20.00}, {kDinheiro, 20.51}});
        dialogs.Clear();
    }
    // A row an earlier run left for `slot` (1 by default; 0: an advance payment), the card form,
    // R$ 20,00.
    void Anterior(char situacao, bool cnf, const std::string& estacao, int tipo_gp = 3, int slot = 1) {
        // The fixed OLD1 and NSUOLD tell this row's undo apart from the AUT-numbered charges that
        // the run makes itself.
        ExecutaSQLParametros("insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, autorizacao,"
                             " situacao, cnf_enviado, estacao, tipo_gp, rede, nsu) values (1, :v, :slot, 2, 20.00, 'OLD1',"
                             " :s, :cnf, :estacao, :tipo, 'REDE', 'NSUOLD')",
                             {venda, slot, std::string(1, situacao), cnf, estacao, tipo_gp});
    }
    bool Encerra() { return TEncerraVenda(tela).Executa(); }
    std::string Situacoes() {
        // Joins the letters in order of creation, so DC reads as an older row undone and a newer
        // one used. string_agg over no rows is null, which coalesce turns into an empty string.
        return Texto("select coalesce(string_agg(situacao, '' order by id_transacao), '') from venda_transacao_tef");
    }

    int venda = 0;
    std::string v;
    TelaEncerramentoTeste tela;
    CartaoRoteiro cartao{pasta.File("cartao.txt")};
};

TEST_F(ProtocoloCartaoTest, AnApprovalIsRecordedAndMarkedBeforeItIsConfirmed) {
    Prepara();
    std::string no_banco;
    // Runs while the manager is being asked to confirm, the one moment at which the order can be
    // seen: the row must already exist as A with its flag set.
    cartao.ao_confirmar = [&](const RespostaCartao& r) {
        no_banco = Texto("select situacao || ' ' || cnf_enviado || ' ' || nsu from venda_transacao_tef");
        EXPECT_EQ(r.nsu, "NSU1");
    };
    ASSERT_TRUE(Encerra()) << dialogs.LastMessage();
    EXPECT_EQ(no_banco, "A true NSU1");
    EXPECT_EQ(cartao.Protocolo(), std::vector<std::string>{"CNF AUT1 marcada"});
    EXPECT_EQ(Texto("select situacao || ' ' || cnf_enviado || ' ' || estacao || ' ' || tipo_gp || ' ' || rede || ' ' || "
                    "nsu || ' ' || finalizacao || ' ' || documento || ' ' || autorizacao from venda_transacao_tef"),
              "C true " + NomeComputador() + " 3 REDE NSU1 FIN1 " + std::to_string(tela.d.nro_venda) + " AUT1");

    // A manager that confirmed on its own (cnf_enviado in its answer) is recorded so at once.
    struct JaConfirma : CartaoRoteiro {
        using CartaoRoteiro::CartaoRoteiro;
        bool CRT(double valor, const std::string& i, const std::string& d, const std::string& c, RespostaCartao& r) override {
            const bool ok = CartaoRoteiro::CRT(valor, i, d, c, r);
            r.cnf_enviado = true;
            return ok;
        }
    } ja{pasta.File("ja.txt")};
    DefinePagamentoCartao(&ja);
    Prepara();
    ja.ao_confirmar = [&](const RespostaCartao&) {
        // Leaving the NSU out makes the expected text differ from the "A true NSU1" of the first
        // run, so the check below also fails if this callback is not reached.
        no_banco = Texto("select situacao || ' ' || cnf_enviado from venda_transacao_tef");
    };
    ASSERT_TRUE(Encerra()) << dialogs.LastMessage();
    EXPECT_EQ(no_banco, "A true");
}

TEST_F(ProtocoloCartaoTest, ALaterClosingTakesOverOnlyAConfirmedApprovalAndUndoesTheRest) {
    const std::string outra = NomeComputador() + "-OUTRA";
    struct Caso {
        const char* nome;
        char situacao;
        bool cnf;
        std::string estacao;
        int tipo_gp;
        bool encerra;
        std::string situacoes;
        std::vector<std::string> protocolo;
    };
    // A confirmed A is adopted whichever workstation made it. An unconfirmed A is undone by NCN
    // and a confirmed charge already at U by CNC, and then a new charge follows. The undo needs
    // this workstation and manager type 3, or a row with no workstation and type 0; otherwise the
    // closing stops and the row keeps its letter.
    const std::vector<Caso> casos = {
        {"confirmada: assumida", 'A', true, NomeComputador(), 3, true, "C", {}},
        {"confirmada em outra estação: assumida", 'A', true, outra, 3, true, "C", {}},
        {"sem confirmação: desfeita antes da nova cobrança", 'A', false, NomeComputador(), 3, true, "DC",
         {"NCN OLD1", "CNF AUT2 marcada"}},
        {"desfazimento pedido antes: desfeita outra vez", 'U', true, NomeComputador(), 3, true, "DC",
         {"CNC OLD1", "CNF AUT2 marcada"}},
        {"gravada antes de as linhas nomearem a estação", 'A', false, "", 0, true, "DC", {"NCN OLD1", "CNF AUT2 marcada"}},
        {"sem confirmação, de outra estação: nada cobrado", 'A', false, outra, 3, false, "A", {}},
        {"de outro gerenciador desta estação: nada cobrado", 'U', true, NomeComputador(), 5, false, "U", {}},
    };
    cartao.tipo_gp = 3;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Anterior(c.situacao, c.cnf, c.estacao, c.tipo_gp);
        EXPECT_EQ(Encerra(), c.encerra) << dialogs.LastMessage();
        EXPECT_EQ(Situacoes(), c.situacoes);
        EXPECT_EQ(cartao.Protocolo(), c.protocolo);
        // One row is planted in each case, so a further letter is a new charge: DC has two letters
        // and gives 1, while C, A and U give 0.
        EXPECT_EQ(cartao.Cobrancas(), c.situacoes.size() - 1);
        if (!c.encerra) {
            EXPECT_EQ(dialogs.LastMessage(), "A transação de cartão de R$ 20,00 (NSU NSUOLD, Rede REDE) desta venda foi "
                                             "feita no Gerenciador TEF da estação " + c.estacao +
                                                 ". Desfaça-a nessa estação e confirme novamente.");
            EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 0);
        }
    }
}

// An advance payment's charge that another workstation left approved and unconfirmed (it died
// mid-charge) never became a payment: the closing asks its undo ("U", done by that workstation's
// manager when it starts), says so and goes on. A confirmed one still names its workstation.
TEST_F(ProtocoloCartaoTest, AnAdvanceChargeLeftByADeadWorkstationDoesNotBlockTheClosing) {
    const std::string outra = NomeComputador() + "-OUTRA";
    const std::string aviso = "A transação de cartão de R$ 20,00 (NSU NSUOLD, Rede REDE) de um pagamento antecipado, "
                              "feita na estação " + outra + " e não concluída, não entra nesta venda: o Gerenciador "
                              "TEF dessa estação a desfaz ao ser iniciado.";
    struct Caso {
        const char* nome;
        char situacao;
        bool cnf;
        bool encerra;
        std::string situacoes;
    };
    // Slot 0 changes the outcome: an unconfirmed A of another workstation in slot 1 stops the
    // closing in the test above. Here it becomes U, and the sale's own charge adds the C, hence
    // UC.
    const Caso casos[] = {
        {"aprovada sem confirmação", 'A', false, true, "UC"},
        {"desfazimento já pedido", 'U', false, true, "UC"},
        {"confirmada: só a estação dela a resolve", 'A', true, false, "A"},
    };
    cartao.tipo_gp = 3;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Anterior(c.situacao, c.cnf, outra, 3, 0);
        EXPECT_EQ(Encerra(), c.encerra) << dialogs.LastMessage();
        EXPECT_EQ(Situacoes(), c.situacoes);
        const auto& m = dialogs.Messages();
        // Searched among all the messages, because the closing goes on after this notice and may
        // show others. Where the closing is refused the notice must be missing.
        EXPECT_EQ(std::find(m.begin(), m.end(), aviso) != m.end(), c.encerra);
        if (c.encerra) {
            // No NCN or CNC for OLD1 appears, since its undo is left to the other workstation's
            // manager.
            EXPECT_EQ(cartao.Protocolo(), std::vector<std::string>{"CNF AUT1 marcada"});
            EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 1);
        } else {
            EXPECT_EQ(dialogs.LastMessage(), "A transação de cartão de R$ 20,00 (NSU NSUOLD, Rede REDE) desta venda foi "
                                             "feita no Gerenciador TEF da estação " + outra +
                                                 ". Desfaça-a nessa estação e confirme novamente.");
        }
    }
}

TEST_F(ProtocoloCartaoTest, AnUndoTheManagerRefusesAgainIsLeftToASupervisor) {
    struct Caso {
        const char* nome;
        DialogResult resposta;
        bool senha;
        bool encerra;
        const char* situacoes;
    };
    // Yes states that the charge is already undone, and it counts only with a supervisor's
    // password: the row then becomes D and a new charge is made. A wrong password or a No keeps
    // the U and charges nothing, so a doubtful charge is not doubled.
    const Caso casos[] = {
        {"já desfeita, supervisor confirma", DialogResult::Yes, true, true, "DC"},
        {"já desfeita, senha recusada", DialogResult::Yes, false, false, "U"},
        {"não desfeita", DialogResult::No, false, false, "U"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Prepara();
        Anterior('U', true, NomeComputador());
        cartao.desfaz = false;
        dialogs.Answer(c.resposta);
        std::string direito;
        // The supervisor's screen: "gerente" holds the counter sale's cancellation right.
        dialogs.OnModal("TfrmConfirmacaoSenha", [&](ModalScreen& s) {
            auto& d = TelaDe<TfrmConfirmacaoSenha>(s);
            direito = d.campo_permissao;
            d.edUsuario->setText("gerente");
            d.edSenha->setText(c.senha ? "g2" : "errada");
            d.Confirma();
            return d.Tag == 1 ? 1 : 2;
        });
        EXPECT_EQ(Encerra(), c.encerra) << dialogs.LastMessage();
        EXPECT_EQ(Situacoes(), c.situacoes);
        EXPECT_EQ(cartao.Cobrancas(), c.encerra ? 1 : 0);
        if (c.resposta == DialogResult::Yes) { EXPECT_EQ(direito, "b_cancelamento_balcao"); }
        if (!c.encerra) {
            EXPECT_EQ(dialogs.LastMessage(), "A transação de cartão de R$ 20,00 (NSU NSUOLD, Rede REDE) não foi desfeita. "
                                             "Verifique no Gerenciador TEF.");
        }
        cartao.desfaz = true;
    }
}

TEST_F(ProtocoloCartaoTest, AFirstUndoRefusedLeavesTheChargeStandingForTheNextTry) {
    // The fiscal step fails: the approval is undone; the manager refuses, the row is "A" again.
    EmissaoRoteiro emissao{pasta.File("fiscal.txt")};
    DefineEmissaoFiscal(&emissao);
    Prepara();
    tela.d.emite_fiscal = true;
    tela.escolha_fiscal = "NFCE";
    // The exception comes after the card was confirmed, which is why the protocol shows CNF first
    // and the undo is a CNC and not an NCN.
    emissao.resposta = EmissaoRoteiro::Lanca;
    cartao.desfaz = false;
    EXPECT_FALSE(Encerra());
    EXPECT_EQ(Situacoes(), "A");
    EXPECT_EQ(cartao.Protocolo(), (std::vector<std::string>{"CNF AUT1 marcada", "CNC AUT1"}));

    // The next try takes it over and charges nothing more.
    emissao.resposta = EmissaoRoteiro::Autoriza;
    cartao.desfaz = true;
    // The second screen is filled by hand because Prepara would delete the card row and the
    // manager's record that this try has to find.
    TelaEncerramentoTeste outra;
    PreparaTela(outra, venda);
    outra.d.emite_fiscal = true;
    outra.escolha_fiscal = "NFCE";
    Paga(outra, {{kCartaoTef, 20.00}, {kDinheiro, 20.51}});
    EXPECT_TRUE(TEncerraVenda(outra).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(Situacoes(), "C");
    EXPECT_EQ(cartao.Cobrancas(), 1);
}

TEST_F(ProtocoloCartaoTest, AnApprovalTheManagerCannotConfirmIsUndoneAndNotKept) {
    Prepara();
    // The row is flagged as confirmed before the manager is asked, so the flag is already there
    // when the confirmation fails. The closing must therefore take the row to D: left at A with
    // that flag, a later closing would adopt it as a paid charge.
    cartao.confirma = false;
    EXPECT_FALSE(Encerra());
    EXPECT_EQ(Situacoes(), "D");
    EXPECT_EQ(cartao.Protocolo(), (std::vector<std::string>{"CNF AUT1 marcada", "NCN AUT1"}));
    EXPECT_EQ(dialogs.Messages().front(), "Não foi possível confirmar a transação de cartão de R$ 20,00 (autorização AUT1).");
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + v), 0);
}

}  // namespace
}  // namespace vantre::test
