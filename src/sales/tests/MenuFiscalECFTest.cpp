// The fiscal printer menu on the non-fiscal emulator printing to a file of the program folder: the
// X reading; the fiscal-memory readings by dates and by counter range, which the emulator does not
// print, shown with the procedure's message; the Z with its question, skipped when the printer
// requires it; the printer inactive after every button; the card manager's administrative function
// with its voucher printed through the bridge; and the screen set from the keys, line settings
// included.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QRadioButton>

#include "BalcaoTeste.h"
#include "EstacoesTeste.h"
#include "base/Clock.h"
#include "base/IniFile.h"
#include "base/Installation.h"
#include "base/LogPrograma.h"
#include "base/SettingsStore.h"
#include "base/Workstation.h"
#include "ecf/componente/DAZaECF.h"
#include "fiscal/emission/PonteECF.h"
#include "fiscal/emission/uGeradorECF.h"
#include "sales/uPDVMenuFiscal.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/ecf/EmuladorNaoFiscalTeste.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "ui/Edits.h"
#include "ui/tests/Artefato.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre {
namespace {

class MenuFiscalECF : public ::testing::Test {
protected:
    test::TempFolder pasta;
    test::ScriptedDialogs dialogs;
    std::string cfg;

    void SetUp() override {
        Clock::SetFixed(EncodeDateTime(2024, 9, 9, 12, 30, 0));
        cfg = test::EstacaoComEmuladorNaoFiscal(pasta.File("ecf.txt"));
        GravaTextoXML("CBECFBAUD", "19200", cfg);
        GravaNumeroXML("CBECFPARITY", 2, cfg);
        GravaLogicoXML("ckECFBloqueiaMouseTeclado", true, cfg);
        test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"));
        dialogs.Clear();
    }
    void TearDown() override { Clock::Reset(); }
    std::string Impresso() { return pasta.Exists("ecf.txt") ? pasta.Read("ecf.txt") : std::string(); }
};

TEST_F(MenuFiscalECF, MontadoPelasChaves) {
    TfrmPDVMenuFiscalECF t;
    EXPECT_EQ(t.windowTitle().toStdString(), "Menu Fiscal - ECF");
    EXPECT_EQ(t.DAZaECF1.Modelo(), ecfNaoFiscal);
    EXPECT_EQ(t.DAZaECF1.Device()->Baud(), 19200);
    EXPECT_EQ(t.DAZaECF1.Device()->Parity(), pEven);
    EXPECT_TRUE(t.DAZaECF1.BloqueiaMouseTeclado());
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    EXPECT_TRUE(t.rbData->isChecked());
    EXPECT_EQ(t.edDataInicial->Date(), EncodeDate(2024, 9, 1));
    EXPECT_EQ(t.edDataFinal->Date(), EncodeDate(2024, 9, 9));
    EXPECT_EQ(t.edCRZInicial->text().toStdString(), "1");
    EXPECT_EQ(t.DAZaTEFD1->tipo_tef, TDAZaTEFDTipo::gpTefDial);
}

TEST_F(MenuFiscalECF, LeiturasEReducaoZ) {
    TfrmPDVMenuFiscalECF t;
    t.btLeituraXClick();
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    EXPECT_NE(Impresso().find("LEITURA X"), std::string::npos) << Impresso();
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();

    // The emulator keeps no fiscal memory to read: the error is the procedure's, the screen stays.
    for (bool porCOO : {false, true}) {
        for (auto botao : {&TfrmPDVMenuFiscalECF::btLeituraMFClick, &TfrmPDVMenuFiscalECF::btLeituraMFSClick}) {
            dialogs.Clear();
            (porCOO ? t.rbCOO : t.rbData)->setChecked(true);
            (t.*botao)();
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(dialogs.Shown()[0].Title, "Atenção");
            EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao completar o procedimento:\r\n", 0), 0u) << dialogs.LastMessage();
            EXPECT_GT(dialogs.LastMessage().size(), std::string("Erro ao completar o procedimento:\r\n").size());
            EXPECT_FALSE(t.DAZaECF1.Ativo());
        }
    }

    // The Z asked, refused: nothing; confirmed: done.
    dialogs.Clear();
    dialogs.Answer(DialogResult::No);
    const size_t antes = Impresso().size();
    t.btReducaoZClick();
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.LastMessage(),
              "A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?");
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    dialogs.Answer(DialogResult::Yes);
    t.btReducaoZClick();
    EXPECT_NE(Impresso().find("REDUCAO Z"), std::string::npos) << Impresso().substr(antes);
    EXPECT_FALSE(t.DAZaECF1.Ativo());
}

TEST_F(MenuFiscalECF, ReducaoZExigidaSemPergunta) {
    // A coupon yesterday: today the printer requires its Z.
    test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"), [](TDAZaECF& ecf) {
        ecf.AbreCupom();
        ecf.VendeItem("1", "ITEM", "FF", 1, 1.00);
        ecf.SubtotalizaCupom();
        ecf.EfetuaPagamento("01", 1.00);
        ecf.FechaCupom();
    });
    Clock::SetFixed(EncodeDateTime(2024, 9, 10, 8, 0, 0));
    TfrmPDVMenuFiscalECF t;
    t.DAZaECF1.Ativar();
    ASSERT_EQ(t.DAZaECF1.Estado(), estRequerZ);
    t.DAZaECF1.Desativar();
    dialogs.Clear();
    t.btReducaoZClick();
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
    t.DAZaECF1.Ativar();
    EXPECT_NE(t.DAZaECF1.Estado(), estRequerZ);
    t.DAZaECF1.Desativar();
}

// The workstation's manager, not yet initialised, is initialised and its administrative function
// runs; its voucher is printed on the fiscal printer as a managerial report through the bridge, and
// the printer is left inactive. The question about other payment forms never reaches the operator;
// any other question does.
TEST_F(MenuFiscalECF, AcoesAdministrativasTEFPelaPonte) {
    test::GerenciadorTEFSimulado gp(test::ConjuntoTEF::Dial);
    gp.Config().LinhasComprovante = {"COMPROVANTE ADMINISTRATIVO", "TERMINAL 0001"};
    gp.Aplicar();
    gp.Iniciar();
    TfrmPDVMenuFiscalECF t;
    ASSERT_FALSE(t.DAZaTEFD1->Inicializado(t.DAZaTEFD1->tipo_tef));
    t.btAdmTEFClick();
    ASSERT_TRUE(gp.EsperaRecebidas(1));
    bool adm = false;
    for (const auto& r : gp.Recebidas()) adm = adm || r.Header() == "ADM";
    EXPECT_TRUE(adm);
    EXPECT_TRUE(t.DAZaTEFD1->Inicializado(t.DAZaTEFD1->tipo_tef));
    const std::string impresso = Impresso();
    EXPECT_NE(impresso.find("COMPROVANTE ADMINISTRATIVO"), std::string::npos) << impresso;
    EXPECT_NE(impresso.find("TERMINAL 0001"), std::string::npos) << impresso;
    EXPECT_FALSE(t.DAZaECF1.Ativo());
    for (const auto& d : dialogs.Messages())
        EXPECT_EQ(d.find("Erro ao completar"), std::string::npos) << d;

    dialogs.Clear();
    int resultado = -1;
    t.DAZaTEFD1->OnExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, TPonteECF::kOutrasFormas, resultado);
    EXPECT_EQ(resultado, mrNo);
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
    dialogs.Answer(DialogResult::Yes);
    t.DAZaTEFD1->OnExibeMsg(TDAZaTEFDOperacaoMensagem::opmYesNo, "Imprimir a segunda via?", resultado);
    EXPECT_EQ(resultado, mrYes);
    EXPECT_EQ(dialogs.LastMessage(), "Imprimir a segunda via?");
    gp.Matar();
}

// Shown offscreen: every button and the range choice, saved as a test artefact.
TEST_F(MenuFiscalECF, MostradoComoArtefato) {
    TfrmPDVMenuFiscalECF t;
    ASSERT_TRUE(test::ShowActive(t));
    for (QWidget* w : std::initializer_list<QWidget*>{t.btLeituraX, t.btLeituraMF, t.btLeituraMFS, t.btReducaoZ,
                                                      t.btAdmTEF, t.btSair, t.rbData, t.rbCOO, t.edDataInicial,
                                                      t.edDataFinal, t.edCRZInicial, t.edCRZFinal})
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_TRUE(test::SalvaArtefato(t, "sales", "menu_fiscal_ecf"));
    t.hide();
}

TEST_F(MenuFiscalECF, ConfiguracaoRuimDitaAoUsar) {
    GravaTextoXML("CBECFBAUD", "rapido", cfg);
    TfrmPDVMenuFiscalECF t;
    t.btLeituraXClick();
    EXPECT_EQ(dialogs.LastMessage().rfind("Erro ao completar o procedimento:\r\nVelocidade (baud) do ECF inválida", 0), 0u)
        << dialogs.LastMessage();
}

// The printer left in a card voucher by a program killed between the voucher's two copies (a
// workstation of its own, on this one's printer and card manager), twice: the sale's closing
// confirmed again keeps its coupon; the next sale's coupon goes through; after the second cut the
// fiscal menu's X reading and Z go through. Each time the card manager settles the charge left
// pending first (confirmed once, never undone, for its coupon stands), and the report's close is
// logged.
class CorteNoComprovanteECF : public test::BalcaoTeste {
protected:
    std::string cfg;
    std::unique_ptr<test::GerenciadorTEFSimulado> gp;
    std::string mensagem;

    void SetUp() override {
        BalcaoTeste::SetUp();
        cfg = ArquivoConfiguracao();
        test::ChavesEmuladorNaoFiscal(cfg, pasta.File("ecf.txt"));
        GravaNumeroXML("cbTEFGP", int(TDAZaTEFDTipo::gpTefDial), cfg);
        GravaNumeroXML("edTEFEsperaSleep", 10, cfg);
        GravaNumeroXML("edTEFEsperaSTS", 5, cfg);
        Sql("update materiais set cst_consumidor=60, cso_codigo=500 where emp_001=1;"
            "update formapgto set codigo_ecf=for_001::text where emp_001=1 and for_001 in (1, 2)");
        test::NoEmuladorNaoFiscal(dialogs, pasta.File("ecf.txt"), [](TDAZaECF& e) {
            std::string cartao = "CARTAO";
            e.ProgramaFormaPagamento(cartao);
        });
        gp = std::make_unique<test::GerenciadorTEFSimulado>(test::ConjuntoTEF::Dial);
        gp->Iniciar();
    }
    void TearDown() override {
        GerarECF::PontoTeste = nullptr;
        gp.reset();
        BalcaoTeste::TearDown();
    }
    // A sale closed with one X-BURGUER of 20.00 paid by `forma`, its coupon yet to be issued.
    int Encerrada(int forma) {
        const int id = NovaVenda({{kXBurguer, 1, 20.00}});
        ExecutaSQLParametros("insert into encerravenda (enc_001, emp_001, ven_001) values (:e, 1, :v)", {id, id});
        ExecutaSQLParametros("insert into encerravendaitem (emp_001, enc_001, ite_001, ite_003, id_formapgto,"
                             " troco_dinheiro) values (1, :e, 1, 20, :f, 0)",
                             {id, forma});
        return id;
    }
    bool Emite(int venda) {
        GerarECF g(cfg);
        g.TEF().EsperaMinimaMensagemFinal = 0;
        const bool ok = g.Emitir(venda, 1);
        mensagem = g.mensagem;
        return ok;
    }
    // The coupon issued by a program that is killed at the coupon's point `ponto` ("vias": once the
    // voucher's first copy is out).
    bool Cortada(int venda, const std::string& ponto) {
        const pid_t pid = test::EstacaoFilha([&] {
            GerarECF::PontoTeste = [ponto](const char* p) {
                if (p == ponto) kill(getpid(), SIGKILL);
            };
            Emite(venda);
        });
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    int EstadoNaMemoria() const {
        return TMemIniFile(pasta.File("DAZaECF001.INI")).ReadInteger("Variaveis", "Estado", -1);
    }
};

TEST_F(CorteNoComprovanteECF, OProximoCupomALeituraXEAReducaoZPassam) {
    const int a = Encerrada(kCartaoTef);
    ASSERT_TRUE(Cortada(a, "vias"));
    EXPECT_EQ(EstadoNaMemoria(), int(estRelatorio));
    ASSERT_EQ(gp->Razao().size(), 1u);
    EXPECT_EQ(gp->Razao()[0].Estado, test::EstadoLancamentoTEF::Pendente);

    // The retry of the cut sale settles its card at the manager, whose recovery closes the voucher.
    ASSERT_TRUE(Emite(a)) << mensagem;
    EXPECT_EQ(EstadoNaMemoria(), int(estLivre));
    const int b = Encerrada(kDinheiro);
    ASSERT_TRUE(Emite(b)) << mensagem;
    EXPECT_EQ(Texto("select tipofiscal from venda where ven_001=" + std::to_string(b)), "ECF");
    EXPECT_NE(pasta.Read("ecf.txt").find("DINHEIRO"), std::string::npos) << pasta.Read("ecf.txt");
    EXPECT_EQ(gp->Razao()[0].Estado, test::EstadoLancamentoTEF::Confirmada);

    const int c = Encerrada(kCartaoTef);
    ASSERT_TRUE(Cortada(c, "vias"));
    EXPECT_EQ(EstadoNaMemoria(), int(estRelatorio));
    TfrmPDVMenuFiscalECF menu;
    dialogs.Clear();
    menu.btLeituraXClick();
    EXPECT_NE(pasta.Read("ecf.txt").find("LEITURA X"), std::string::npos) << pasta.Read("ecf.txt");
    dialogs.Answer(DialogResult::Yes);
    menu.btReducaoZClick();
    EXPECT_NE(pasta.Read("ecf.txt").find("REDUCAO Z"), std::string::npos) << pasta.Read("ecf.txt");
    for (const auto& m : dialogs.Messages()) EXPECT_EQ(m.find("Erro ao completar"), std::string::npos) << m;

    const auto razao = gp->Razao();
    ASSERT_EQ(razao.size(), 2u);
    for (const auto& l : razao) {
        EXPECT_EQ(l.Estado, test::EstadoLancamentoTEF::Confirmada) << l.NSU;
        EXPECT_EQ(l.CNFs, 1) << l.NSU;
        EXPECT_EQ(l.NCNs, 0) << l.NSU;
    }
    std::string log;
    ASSERT_TRUE(ReadWholeFile(ArquivoLogPrograma(), log));
    size_t fechados = 0;
    for (size_t i = 0; (i = log.find("ECF: Relatório do ECF ", i)) != std::string::npos; ++i) ++fechados;
    EXPECT_EQ(fechados, 1u) << log;  // the X reading's: it found the voucher of the second cut open
}

// A program killed with its card approved inside the open coupon: the fiscal menu's X reading
// first cancels that coupon under its record and has the manager undo the approval (never left
// pending, never confirmed under a cancelled coupon); the reading prints, and the sale's next
// confirmation issues its coupon with one confirmed charge.
TEST_F(CorteNoComprovanteECF, ALeituraXAcertaOCupomDeixadoAbertoEDesfazSeuCartao) {
    const int a = Encerrada(kCartaoTef);
    ASSERT_TRUE(Cortada(a, "aprovado"));
    EXPECT_EQ(EstadoNaMemoria(), int(estPagamento));
    ASSERT_EQ(gp->Razao().size(), 1u);
    EXPECT_EQ(gp->Razao()[0].Estado, test::EstadoLancamentoTEF::Pendente);

    TfrmPDVMenuFiscalECF menu;
    dialogs.Clear();
    menu.btLeituraXClick();
    for (const auto& m : dialogs.Messages()) EXPECT_EQ(m.find("Erro ao completar"), std::string::npos) << m;
    EXPECT_NE(pasta.Read("ecf.txt").find("LEITURA X"), std::string::npos) << pasta.Read("ecf.txt");
    EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_ecf where ven_001=" + std::to_string(a)), "C");
    EXPECT_EQ(Texto("select string_agg(situacao, '') from venda_transacao_tef where id_venda=" + std::to_string(a)), "D");
    EXPECT_EQ(gp->Razao()[0].Estado, test::EstadoLancamentoTEF::Desfeita);

    ASSERT_TRUE(Emite(a)) << mensagem;
    EXPECT_EQ(Texto("select string_agg(situacao, '' order by id_venda_ecf) from venda_ecf where ven_001=" +
                    std::to_string(a)),
              "CF");
    const auto razao = gp->Razao();
    ASSERT_EQ(razao.size(), 2u);
    EXPECT_EQ(razao[1].Estado, test::EstadoLancamentoTEF::Confirmada);
}

}  // namespace
}  // namespace vantre
