// "Gerenciador TEF" against the simulated TEF Dial manager: it opens on TEF Dial, its
// administrative call collects the receipts into the preview (the real preview window, offscreen,
// with screenshots of the screen and its preview), a manager that is not there is told to the
// operator and logged, the window stays while the manager blocks input, and the sale cancellation
// of a sale with two card lines marks cancelled (and its row "D") only the one the manager
// cancelled, naming the other.

#include "fiscal/emission/UGerenciaTef.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <iostream>
#include <memory>

#include "TelasEmissaoTeste.h"
#include "report/screens/uVisualizaRelatorio.h"
#include "shell/venda/TelaTef.h"
#include "shell/venda/uCancelamento.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"
#include "support/shell/VendasTeste.h"
#include "support/tef/GerenciadorTEFSimulado.h"
#include "base/Workstation.h"
#include "ui/QtDialogs.h"

using namespace vantre;
using namespace vantre::test;

namespace {

// Both fixtures install this as the process-messages hook and clear it again when they end, so a
// wait that pumps messages through the hook also runs pending Qt events.
void Processa() { QCoreApplication::processEvents(); }

// The component's waits pass in a few real milliseconds while its clock moves the whole time.
void Acelera(TDAZaTEFD& t) {
    // The two lambdas stay in the component after this function returns, so the offset they share
    // lives on the heap and is owned by both.
    auto adiantamento = std::make_shared<int64_t>(0);
    // The init-capture copies the old clock before the assignment replaces it; reading t.RelogioMs
    // inside the lambda would make it call itself.
    t.RelogioMs = [adiantamento, relogio = t.RelogioMs] { return relogio() + *adiantamento; };
    // A wait of 200 ms really sleeps 5 and adds 195 to the offset, so the component still sees 200
    // ms pass and its timeouts expire as usual. A wait of 3 ms sleeps 3 and adds nothing.
    t.Dormir = [adiantamento, dormir = t.Dormir](int ms) {
        const int real = ms < 5 ? ms : 5;
        dormir(real);
        *adiantamento += ms - real;
    };
    t.SetEsperaSleep(10);
}

// The program's report preview, closed as soon as it opens, with a screenshot of the first one.
struct PreviaReal {
    // Installing the real screens hands back the previous ones, which the destructor puts back so
    // that later tests don't open real previews.
    TReportScreens* anteriores = InstallReportScreens();
    QTimer relogio;
    int abertas = 0;
    std::string arquivo;
    explicit PreviaReal(std::string nome = {}) : arquivo(std::move(nome)) {
        relogio.setInterval(20);
        // The modal preview holds up the code that opened it, so it has to be closed from a timer
        // that fires inside its own event loop.
        QObject::connect(&relogio, &QTimer::timeout, [this] {
            auto* frm = qobject_cast<TfrmVisualizaRelatorio*>(QApplication::activeModalWidget());
            // A tick that finds no preview as the active modal window does nothing, so other
            // dialogs are left alone and not counted.
            if (!frm) return;
            // The increment comes first in the condition, so previews are counted even when no
            // screenshot name was given.
            if (++abertas == 1 && !arquivo.empty()) {
                frm->resize(420, 700);
                SalvaTelaEmissao(*frm, arquivo);
            }
            frm->reject();
        });
        relogio.start();
    }
    ~PreviaReal() { SetReportScreens(anteriores); }
};

// Declare it first in a test: the window and the simulated manager are then destroyed before the
// hook, the scripted dialogs and the folder go away.
struct GerenciaTeste {
    TempFolder pasta;
    ScriptedDialogs dialogs;
    GerenciaTeste() {
        AppEmissao();
        SetProcessMessagesHook(&Processa);
    }
    ~GerenciaTeste() { SetProcessMessagesHook(nullptr); }
};

}  // namespace

TEST(GerenciaTef, AdministrativeCallOnTefDialShowsItsReceiptsInThePreview) {
    GerenciaTeste g;
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    gp.Iniciar();
    PreviaReal previa("gerenciador_tef_previa.png");

    TFGerenciaTef f;
    EXPECT_EQ(f.windowTitle().toStdString(), "Gerenciador TEF");
    EXPECT_EQ(f.cbxGP->count(), 23);
    EXPECT_EQ(f.cbxGP->currentText().toStdString(), "gpTefDial");
    EXPECT_TRUE(f.ckTEFDIAL->isChecked());
    Acelera(*f.DAZaTEFD1);
    f.show();
    // The click returns only after the preview has been closed by the timer, so the memo and the
    // preview count can be checked right after it.
    f.bInicializarClick();
    SalvaTelaEmissao(f, "gerenciador_tef.png");

    // Its logs are under the program folder, never the working one.
    EXPECT_TRUE(g.pasta.Exists("TEF_DIAL.log"));
    const std::string log = f.Memo1->toPlainText().toStdString();
    EXPECT_NE(log.find("Via: 1"), std::string::npos) << log;
    EXPECT_NE(log.find("RELATORIO ADMINISTRATIVO"), std::string::npos) << log;
    EXPECT_NE(log.find("Confirmado: ADM ID: "), std::string::npos) << log;
    EXPECT_NE(log.find("Rede: SIMULADA"), std::string::npos) << log;
    EXPECT_EQ(previa.abertas, 1);
    EXPECT_TRUE(g.dialogs.Messages().empty()) << g.dialogs.LastMessage();
    EXPECT_FALSE(f.DAZaTEFD1->Inicializado(TDAZaTEFDTipo::gpTefDial)) << "one press: initialise, ADM, de-initialise";
    EXPECT_TRUE(f.CancelamentosConfirmados.empty()) << "a report cancels nothing";
    // The prepared report is one page 80 mm wide and 1000 mm high, and its first item carries the
    // whole memo text, not just the last receipt.
    const TPreparedReport r = f.comprovantes();
    ASSERT_EQ(r.Pages.size(), 1u);
    EXPECT_NEAR(r.Pages[0].Width, MMToUnits(80), 0.01);
    EXPECT_NEAR(r.Pages[0].Height, MMToUnits(1000), 0.01);
    EXPECT_EQ(r.Pages[0].Items.at(0).Text, f.Memo1->toPlainText().toStdString());

    // A second press in the same window prints and confirms its receipt as well.
    f.bInicializarClick();
    const std::string depois = f.Memo1->toPlainText().toStdString();
    size_t confirmados = 0;
    // The memo keeps the text of the first press, so two matches are expected. Resuming at p + 1
    // keeps the search from finding the same match for ever.
    for (size_t p = depois.find("Confirmado: ADM ID: "); p != std::string::npos; p = depois.find("Confirmado: ADM ID: ", p + 1))
        ++confirmados;
    EXPECT_EQ(confirmados, 2u) << depois;
    EXPECT_EQ(previa.abertas, 2);
    EXPECT_TRUE(g.dialogs.Messages().empty()) << g.dialogs.LastMessage();
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 2u);
    EXPECT_EQ(razao[1].Estado, EstadoLancamentoTEF::Confirmada);
}

// No simulated manager is created here, so nothing answers the call. Acelera lets the component's
// waits run out in little real time.
TEST(GerenciaTef, AManagerThatIsNotThereIsToldToTheOperatorAndLogged) {
    GerenciaTeste g;
    PreviaReal previa;
    TFGerenciaTef f;
    Acelera(*f.DAZaTEFD1);
    f.bInicializarClick();
    ASSERT_FALSE(g.dialogs.Messages().empty()) << "the error reaches the operator";
    std::cout << "  the operator read: " << g.dialogs.LastMessage() << "\n";
    EXPECT_NE(g.dialogs.LastMessage().find("não está instalado ou não está ativo nesta estação"), std::string::npos)
        << "named as a manager missing here, not as a file error";
    EXPECT_EQ(g.dialogs.Shown().back().Title, "Gerenciador TEF");
    EXPECT_EQ(g.dialogs.Shown().back().Icon, DialogIcon::Error);
    EXPECT_NE(f.Memo1->toPlainText().toStdString().find(g.dialogs.LastMessage()), std::string::npos)
        << "and stays in the receipt log";
    EXPECT_EQ(previa.abertas, 0);
    EXPECT_FALSE(f.pMensagem->isVisible());
}

TEST(GerenciaTef, TheWindowStaysWhileTheManagerBlocksInput) {
    GerenciaTeste g;
    TFGerenciaTef f;
    f.show();
    // Starts as true so that the check below proves the handler itself sets it to false.
    bool tratado = true;
    f.DAZaTEFD1BloqueiaMouseTeclado(true, tratado);
    EXPECT_FALSE(tratado) << "the component blocks input itself too";
    // QWidget::close returns false when the close event is refused. The same call succeeds below
    // once the handler has been told that input is released.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    f.DAZaTEFD1BloqueiaMouseTeclado(false, tratado);
    EXPECT_TRUE(f.close());

    // The simulated printer: its state letters and the subtotal of the data module.
    TFGerenciaTef h(nullptr, 12.5);
    std::string r;
    h.DAZaTEFD1InfoECF(TDAZaTEFDInfoECF::ineEstadoECF, r);
    EXPECT_EQ(r, "L");
    int ret = 0;
    TDAZaTEFDResp resp;
    // The printer state starts at "L", closing a managerial report moves it to "R", and the
    // subtotal call further down moves it to "P". Both commands report success by setting ret to
    // 1.
    h.DAZaTEFD1ComandaECF(TDAZaTEFDOperacaoECF::opeFechaGerencial, resp, ret);
    h.DAZaTEFD1InfoECF(TDAZaTEFDInfoECF::ineEstadoECF, r);
    EXPECT_EQ(r, "R");
    EXPECT_EQ(ret, 1);
    h.DAZaTEFD1ComandaECFSubtotaliza(0, ret);
    h.DAZaTEFD1InfoECF(TDAZaTEFDInfoECF::ineEstadoECF, r);
    EXPECT_EQ(r, "P");
    // The 12.5 given to the constructor comes back as text with a decimal comma and two places,
    // while the total to pay is a plain "0".
    h.DAZaTEFD1InfoECF(TDAZaTEFDInfoECF::ineSubTotal, r);
    EXPECT_EQ(r, "12,50");
    h.DAZaTEFD1InfoECF(TDAZaTEFDInfoECF::ineTotalAPagar, r);
    EXPECT_EQ(r, "0");
}

namespace {

// The card-payment manager of the sale cancellation: the management screen and its matching.
class CartaoGerenciador : public PagamentoCartao {
public:
    // These tests only cancel, so a charge attempted through this class is refused.
    bool AdicionarPagamento(const std::string&, double, int, RespostaCartao&) override { return false; }
    std::vector<TransacaoCartao> CancelaTransacoesVenda(int id_venda, std::vector<TransacaoCartao> t) override {
        return CancelaTransacoesVendaTEF(id_venda, std::move(t));
    }
};

// Seeds one closed sale with two confirmed card lines and routes card cancellations through the
// real management window and matching code. Tests change the rows freely, since they are deleted
// before and after each one.
class CancelamentoGerenciaTef : public VendasTeste {
protected:
    void SetUp() override {
        AppEmissao();
        SetProcessMessagesHook(&Processa);
        VendasTeste::SetUp();
        Sql("delete from venda_transacao_tef where id_empresa=71");
        // A fixed server time gives the cancellation the same instant on each run, whatever day
        // the tests are run.
        DefineFonteDataHoraServidor([] { return EncodeDateTime(2026, 12, 15, 22, 0, 0); });
        // Sale 40 closed with two card lines: 30.00 (NSU 000101) and 20.00 (NSU 000102).
        Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_009) values (40, 71, 'B', 1, 50);"
            "insert into encerravenda (enc_001, emp_001, ven_001, for_001, enc_003) values (1, 71, 40, 2, 50);"
            "insert into encerravendaitem (emp_001, enc_001, ite_001, ite_004, ite_003, id_formapgto, autorizacao)"
            " values (71, 1, 1, 1, 30, 2, 'A000101'), (71, 1, 2, 2, 20, 2, 'A000102');"
            "insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, autorizacao, situacao,"
            " estacao, tipo_gp, rede, nsu, cnf_enviado) values"
            " (71, 40, 1, 2, 30, 'A000101', 'C', 'CAIXA1', 1, 'SIMULADA', '000101', true),"
            " (71, 40, 2, 2, 20, 'A000102', 'C', 'CAIXA1', 1, 'SIMULADA', '000102', true)");
        // The program keeps a pointer to a member of this fixture, so TearDown must clear it
        // before the fixture is destroyed.
        DefinePagamentoCartao(&cartao);
    }
    void TearDown() override {
        DefinePagamentoCartao(nullptr);
        Sql("delete from venda_transacao_tef where id_empresa=71");
        VendasTeste::TearDown();
        SetProcessMessagesHook(nullptr);
    }
    // Gives one token per row, NSU followed by state, such as "000101D 000102C". Ordering by NSU
    // keeps the text stable for exact comparison.
    std::string Situacoes() { return Texto("select string_agg(nsu || situacao, ' ' order by nsu) from venda_transacao_tef"); }

    TempFolder pasta;
    ScriptedDialogs dialogs;
    CartaoGerenciador cartao;
};

}  // namespace

TEST_F(CancelamentoGerenciaTef, OnlyTheCardTheManagerCancelledIsMarkedAndTheMessageNamesTheOther) {
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    // The administrative function cancels NSU 000101 of 30.00 (the manager's answer names it).
    gp.SetCampoExtra("025-000", "000101");
    // The amount travels in cents without a separator: 3000 is the 30.00 of the first card line.
    gp.SetCampoExtra("003-000", "3000");
    gp.Iniciar();
    PreviaReal previa;
    bool abriu = false;
    // Plays the operator when the cancellation opens the window: one press runs the administrative
    // call, and the returned 1 is the modal result. The reference casts throw if another dialog
    // arrives under this name.
    dialogs.OnModal("TFGerenciaTef", [&](ModalScreen& s) {
        auto& f = dynamic_cast<TFGerenciaTef&>(dynamic_cast<DialogScreen&>(s).Dialog());
        abriu = true;
        Acelera(*f.DAZaTEFD1);
        f.bInicializarClick();
        return 1;
    });
    ResultadoCancelamento r;
    // The cancellation succeeds even though one card stays charged; that card is reported through
    // r and the message instead.
    ASSERT_TRUE(CancelaVenda(40, 72, "cliente desistiu", false, false, false, &r));
    EXPECT_TRUE(abriu);
    ASSERT_EQ(r.cartoes.size(), 2u);
    EXPECT_TRUE(r.cartoes[0].cancelada);
    EXPECT_FALSE(r.cartoes[1].cancelada);
    EXPECT_EQ(Situacoes(), "000101D 000102C");
    EXPECT_EQ(dialogs.LastMessage(),
              "Venda cancelada, mas as transações de cartão abaixo não foram canceladas no TEF:\n"
              "R$ 20,00 - Autorização A000102\nCancele-as no Gerenciador TEF.");
}

TEST_F(CancelamentoGerenciaTef, ConfirmedCancellationsAreMatchedByNsuAndAmount) {
    Sql("update venda_transacao_tef set situacao='U' where nsu='000102'");
    std::vector<TransacaoCartao> cartoes(2);
    cartoes[0] = {1, 1, 2, 30, "A000101"};
    cartoes[1] = {1, 2, 2, 20, "A000102"};
    // A match needs the NSU and the amount, and the network too when the manager names one: 29.99
    // against 30 fails, "OUTRA" fails, but an empty network passes. Rows in state U can be matched
    // just like those in state C.
    struct Caso {
        const char* nome;
        std::vector<CancelamentoTef> cancelamentos;
        bool primeiro, segundo;
        const char* situacoes;
    } casos[] = {
        {"nothing confirmed", {}, false, false, "000101C 000102U"},
        {"another amount", {{"000101", "SIMULADA", 29.99}}, false, false, "000101C 000102U"},
        {"another network", {{"000101", "OUTRA", 30}}, false, false, "000101C 000102U"},
        {"another sale's NSU", {{"000999", "SIMULADA", 30}}, false, false, "000101C 000102U"},
        {"the undo asked, now cancelled", {{"000102", "", 20}}, false, true, "000101C 000102D"},
        {"both", {{"000101", "SIMULADA", 30}, {"000102", "SIMULADA", 20}}, true, true, "000101D 000102D"},
    };
    for (const Caso& c : casos) {
        // A matched row is left in state D, so both rows are reset before each case; otherwise one
        // case would decide the next.
        Sql("update venda_transacao_tef set situacao=case nsu when '000101' then 'C' else 'U' end");
        const auto r = CasaCancelamentosTEF(71, 40, c.cancelamentos, cartoes);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].cancelada, c.primeiro) << c.nome;
        EXPECT_EQ(r[1].cancelada, c.segundo) << c.nome;
        EXPECT_EQ(Situacoes(), c.situacoes) << c.nome;
    }
}

TEST_F(CancelamentoGerenciaTef, ALeftoverChargeOfAnOpenSaleIsUndoneByTheClosingsDecision) {
    GerenciadorTEFSimulado gp(ConjuntoTEF::Dial);
    gp.Iniciar();
    std::string nsu;
    {
        // A charge approved and backed up, never confirmed: the program stopped before its closing.
        TFGerenciaTef a(nullptr, 15);
        Acelera(*a.DAZaTEFD1);
        // With automatic finishing off, the approved charge stays among the pending responses,
        // which is the state this test needs.
        a.DAZaTEFD1->SetAutoFinalizarCupom(false);
        a.DAZaTEFD1->Inicializar(TDAZaTEFDTipo::gpTefDial);
        int ret = 0;
        a.DAZaTEFD1ComandaECFSubtotaliza(0, ret);  // the simulated printer in payment
        ASSERT_TRUE(a.DAZaTEFD1->CRT(15, "01", "41"));
        ASSERT_EQ(a.DAZaTEFD1->RespostasPendentes().Count(), 1);
        nsu = static_cast<TDAZaTEFDResp&>(a.DAZaTEFD1->RespostasPendentes().Objects(0)).NSU;
        // The NSU was copied first because this drops the response. With the list empty, the
        // window closes without settling the charge, and the simulated manager still holds it as
        // pending.
        a.DAZaTEFD1->RespostasPendentes().Clear();
    }
    ASSERT_FALSE(nsu.empty());
    ASSERT_EQ(gp.Lancamento(nsu).Estado, EstadoLancamentoTEF::Pendente);
    // The row ties the charge to sale 41, which this fixture never closes, and to this computer,
    // with the confirmation marked as not sent. The values fill :est and :nsu in that order.
    ExecutaSQLParametros("insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, situacao, "
                         "estacao, tipo_gp, rede, nsu, cnf_enviado) values (71, 41, 1, 2, 15, 'A', :est, 1, "
                         "'SIMULADA', :nsu, false)",
                         {NomeComputador(), nsu});
    PreviaReal previa;
    // This new window made no charge itself, so the undo can only come from what the first window
    // and the row left behind.
    TFGerenciaTef f;
    Acelera(*f.DAZaTEFD1);
    f.bInicializarClick();
    EXPECT_EQ(gp.Lancamento(nsu).Estado, EstadoLancamentoTEF::Desfeita) << "never confirmed for an open sale";
    EXPECT_EQ(Texto("select situacao from venda_transacao_tef where nsu='" + nsu + "'"), "D");
}

namespace {
struct TelaAberta : TelaTef {
    std::vector<std::string> todos;
    // Lines are appended in order of arrival, so a voucher sent twice or by mistake would show in
    // the final comparison.
    void AdicionaComprovante(int linha, const std::vector<std::string>& l) override {
        EXPECT_EQ(linha, 0);
        todos.insert(todos.end(), l.begin(), l.end());
    }
    void MostraMensagem(bool, const std::string&) override {}
    std::string MensagemOperador() const override { return {}; }
    void MostraAguardeTef(bool) override {}
    void HabilitaTelaTef(bool) override {}
};
}  // namespace

TEST(GerenciaTef, SubtotalGoesToTheVouchersOfTheOpenClosingScreen) {
    GerenciaTeste g;
    TFGerenciaTef f;
    TDAZaTEFDResp resp;
    int ret = 0;
    f.DAZaTEFD1ComandaECF(TDAZaTEFDOperacaoECF::opeSubTotalizaCupom, resp, ret);  // none open: nothing
    EXPECT_EQ(ret, 1);
    TelaAberta tela;
    // The registry holds a pointer to a local object, so the screen is removed again before the
    // test ends.
    RegistraTelaTef(TOrdemTelaTef::otCheckout, &tela);
    f.DAZaTEFD1ComandaECF(TDAZaTEFDOperacaoECF::opeSubTotalizaCupom, resp, ret);
    // Payments go to the window's own memo even while a closing screen is registered. The exact
    // comparisons below also prove that the first subtotal, sent with no screen open, left no text
    // anywhere.
    f.DAZaTEFD1ComandaECF(TDAZaTEFDOperacaoECF::opeImprimePagamentos, resp, ret);
    RemoveTelaTef(&tela);
    EXPECT_EQ(tela.todos, std::vector<std::string>{"Sub Totaliza"});
    EXPECT_EQ(f.Memo1->toPlainText().toStdString(), "ImprimePagamentos");
}
