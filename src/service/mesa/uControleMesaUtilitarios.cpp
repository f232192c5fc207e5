/*
 * Builds a two-column menu of utility buttons; each click runs one member function through
 * RunGuarded. The constructor decides once what is visible or enabled, from the workstation's
 * settings and from which screens are registered. The handlers of those optional buttons test the
 * same thing again, so calling them directly does nothing when the utility is unavailable. The
 * menu owns one SAT component, configured during construction and used by the device consultation.
 */
#include "service/mesa/uControleMesaUtilitarios.h"

#include <QGridLayout>
#include <QPushButton>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/untConstSAT.h"
#include "fiscal/sat/DAZaSAT.h"
#include "sales/caixa/uCaixaLancaMovimento.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressoraPOS.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// These names are the keys by which screens are looked up, so they must match the registered names
// exactly. The cash movement screen differs: it is constructed here, and its name only accompanies
// the call to ExibeModal.
constexpr const char* kConsoleFiscal = "TfrmConsVendaSAT";
constexpr const char* kReimpressao = "TfrmReimpressaoCupom";
constexpr const char* kMenuFiscalECF = "TfrmPDVMenuFiscalECF";
constexpr const char* kMovimentoCaixa = "TfrmCaixaLancaMovimento";
}  // namespace

TfrmControleMesaUtilitarios::TfrmControleMesaUtilitarios(QWidget* owner)
    : TfrmModelo(owner), sat_(std::make_unique<TDAZaSAT>()) {
    setObjectName("frmControleMesaUtilitarios");
    setWindowTitle(QString::fromUtf8("Utilitários"));
    auto* g = new QGridLayout(pnPrincipal);
    g->setContentsMargins(12, 12, 12, 12);
    g->setSpacing(8);
    int n = 0;
    // Creates a button and places it in the next free cell, counting with n. The action is a
    // pointer to a member function, so a new utility needs only a method and one call here.
    auto botao = [&](const char* nome, const char* caption, void (TfrmControleMesaUtilitarios::*acao)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), pnPrincipal);
        b->setObjectName(nome);
        // Inside a QDialog push buttons are auto-default, so Enter could trigger whichever has the
        // focus; this turns that off.
        b->setAutoDefault(false);
        b->setMinimumSize(260, 48);
        // Cells fill from left to right: the third button has n = 2 and goes to row 1, column 0. A
        // button hidden later still keeps its cell.
        g->addWidget(b, n / 2, n % 2);
        ++n;
        // acao is captured by value because the click comes long after this lambda's parameters
        // are gone.
        connect(b, &QPushButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
        return b;
    };
    btConsultarSat = botao("btConsultarSat", "Consultar aparelho sat", &TfrmControleMesaUtilitarios::btConsultarSatClick);
    btSangria = botao("btSangria", "Sangria (Retirada de dinheiro)", &TfrmControleMesaUtilitarios::btSangriaClick);
    btSuprimento = botao("btSuprimento", "Suprimento (Entrada no caixa)", &TfrmControleMesaUtilitarios::btSuprimentoClick);
    btCancelarCupomSat = botao("btCancelarCupomSat", "Cancelar cupom fiscal (SAT)",
                               &TfrmControleMesaUtilitarios::btCancelarCupomSatClick);
    btReimpressaoCupomSat = botao("btReimpressaoCupomSat", "Reimpressão cupom fiscal (SAT)",
                                  &TfrmControleMesaUtilitarios::btReimpressaoCupomSatClick);
    btBalanca = botao("btBalanca", "Balança de checkout", &TfrmControleMesaUtilitarios::btBalancaClick);
    btGaveta = botao("btGaveta", "Gaveta dinheiro", &TfrmControleMesaUtilitarios::btGavetaClick);
    btECF = botao("btECF", "Impressora fiscal (ECF)", &TfrmControleMesaUtilitarios::btECFClick);
    btCancelarCupomNaoFiscal = botao("btCancelarCupomNaoFiscal", "Cancelar cupom não fiscal",
                                     &TfrmControleMesaUtilitarios::btCancelarCupomNaoFiscalClick);
    btReimpressaoCupomNaoFiscal = botao("btReimpressaoCupomNaoFiscal", "Reimpressão cupom não fiscal",
                                        &TfrmControleMesaUtilitarios::btReimpressaoCupomNaoFiscalClick);
    btSair = AdicionaBotao("btSair", "Sair");
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);

    const std::string cfg = ArquivoConfiguracao();
    // With false as the fallback, a workstation that never set these options gets both buttons
    // disabled.
    btBalanca->setEnabled(LerLogicoXML("CKUTILIZABALANCA", cfg, false));
    btGaveta->setEnabled(LerLogicoXML("CKUTILIZAGAVETA", cfg, false));
    // The fiscal documents console and the reprint screen come with their own parts of the program.
    const bool console = TelaRegistrada(kConsoleFiscal);
    // One registered screen decides a pair of buttons: the console serves both SAT ones, the
    // reprint screen both non-fiscal ones.
    const bool reimpressao = TelaRegistrada(kReimpressao);
    btCancelarCupomSat->setVisible(console);
    btReimpressaoCupomSat->setVisible(console);
    btCancelarCupomNaoFiscal->setVisible(reimpressao);
    btReimpressaoCupomNaoFiscal->setVisible(reimpressao);
    ConfiguraSAT();
    // Sized last, so that hidden buttons are already left out of the calculation.
    adjustSize();
}

// Defined here and not in the header, where TDAZaSAT is only declared: unique_ptr needs the
// complete type to delete it.
TfrmControleMesaUtilitarios::~TfrmControleMesaUtilitarios() = default;

// Copies the settings into the component once, so a change to them reaches the next menu opened.
// The two callbacks are the exception, as they read ConstSAT() again each time.
void TfrmControleMesaUtilitarios::ConfiguraSAT() {
    const TConfiguracaoSAT cfg = ConstSAT();
    TDAZaSAT& sat = *sat_;
    // On 5 March 2024 the file is LogDaza_05032024.log. The folder is joined with no separator
    // added, so the setting has to end with one. The date is fixed when the menu is created.
    sat.ArqLOG = cfg.PastaLogDAZa + "LogDaza_" + FormatDateTime("ddmmyyyy", Clock::Now()) + ".log";
    sat.SetModelo(satDinamico_stdcall);
    sat.SetNomeDLL(cfg.CaminhoDLLSAT);
    // What the component sends goes as UTF-8 (its rule); the device library's answers are read in
    // its ANSI code page, as the SAT executor of the sales reads them.
    sat.Config.infCFe_versaoDadosEnt = cfg.VersaoDadosEnt;
    sat.Config.ide_CNPJ = cfg.CNPJSoftwareHouse;
    sat.Rede = cfg.RedeSAT;
    // The secrets are asked for on each use and never kept by the component.
    sat.OnGetcodigoDeAtivacao = [](std::string& c) { c = ConstSAT().CodigoAtivacaoSAT; };
    sat.OnGetsignAC = [](std::string& c) { c = ConstSAT().AssinaturaSoftwareHouse; };
}

void TfrmControleMesaUtilitarios::btConsultarSatClick() {
    TDAZaSAT& sat = *sat_;
    // Shutting down first lets the button be pressed repeatedly, each time starting from a fresh
    // initialization. The consultation comes last because it needs the component initialized.
    try {
        sat.DesInicializar();
        sat.Inicializar();
        sat.InicializaCFe();
        sat.ConsultarSAT();
    } catch (const std::exception& e) {
        MessageBox(e.what(), "Atenção", DialogIcon::Error);
        // Leaving here keeps the answer of an earlier consultation from being shown after a
        // failure.
        return;
    }
    ShowMessage(sat.Resposta.mensagemRetorno());
}

void TfrmControleMesaUtilitarios::btSangriaClick() {
    // "S" selects a withdrawal and "E", in the next method, a supply, on the same screen. It lives
    // on the stack, so it is destroyed once the modal call returns.
    TfrmCaixaLancaMovimento tela(this, "S");
    ExibeModal(tela, kMovimentoCaixa);
}
void TfrmControleMesaUtilitarios::btSuprimentoClick() {
    TfrmCaixaLancaMovimento tela(this, "E");
    ExibeModal(tela, kMovimentoCaixa);
}
void TfrmControleMesaUtilitarios::btCancelarCupomSatClick() {
    // Cancelling and reprinting a SAT document open the same console, with no argument to tell
    // them apart.
    if (TelaRegistrada(kConsoleFiscal)) AbreTelaModal(kConsoleFiscal, this);
}
void TfrmControleMesaUtilitarios::btReimpressaoCupomSatClick() {
    if (TelaRegistrada(kConsoleFiscal)) AbreTelaModal(kConsoleFiscal, this);
}

void TfrmControleMesaUtilitarios::btBalancaClick() {
    // The enabled state carries the CKUTILIZABALANCA setting, so a direct call respects it too.
    if (btBalanca->isEnabled()) AbreTelaModal("TfrmControleMesaUtilitariosBalanca", this);
}

void TfrmControleMesaUtilitarios::btGavetaClick() {
    // The drawer shows its own message when it fails; the menu stays.
    if (btGaveta->isEnabled()) AbrirGaveta(false);
}

void TfrmControleMesaUtilitarios::btECFClick() {
    // This button is not hidden when its screen is unregistered, so this test is what makes the
    // click do nothing then.
    if (TelaRegistrada(kMenuFiscalECF)) AbreTelaModal(kMenuFiscalECF, this);
}

void TfrmControleMesaUtilitarios::btCancelarCupomNaoFiscalClick() {
    // The argument sets the purpose of the shared screen: "C" for cancelling, "I" for reprinting.
    if (TelaRegistrada(kReimpressao)) AbreTelaModal(kReimpressao, this, {std::string("C")});
}
void TfrmControleMesaUtilitarios::btReimpressaoCupomNaoFiscalClick() {
    if (TelaRegistrada(kReimpressao)) AbreTelaModal(kReimpressao, this, {std::string("I")});
}

}  // namespace vantre
