/*
 * Prints the fiscal printer's readings and the Z reduction, and opens the card manager's
 * administrative functions, from a single dialog. The constructor sets up the printer and the card
 * component and routes the card component's printer events to the bridge in ponte_. The reading
 * and reduction buttons hand their work to Executa, which activates the printer, settles what was
 * left open, runs the work and deactivates. The administrative button follows its own sequence,
 * because it goes on even when the printer cannot be activated. Both paths share one printer
 * object, so each leaves it inactive for the next.
 */
#include "sales/uPDVMenuFiscal.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <chrono>
#include <thread>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/LogPrograma.h"
#include "base/SettingsStore.h"
#include "fiscal/emission/AcertoCuponsECF.h"
#include "fiscal/emission/PonteECF.h"
#include "fiscal/emission/uGeradorECF.h"
#include "shell/configuracao/ChavesECF.h"
#include "shell/configuracao/EstabelecimentoECF.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"

namespace vantre {

TfrmPDVMenuFiscalECF::TfrmPDVMenuFiscalECF(QWidget* owner) : QDialog(owner) {
    setObjectName("frmPDVMenuFiscalECF");
    setProperty("classe", "TfrmPDVMenuFiscalECF");
    setWindowTitle(QString::fromUtf8("Menu Fiscal - ECF"));
    const std::string cfg = ArquivoConfiguracao();
    // A failure to set up the printer does not keep the screen from opening. Its text is kept:
    // Executa shows it instead of running an action, and btAdmTEFClick skips the printer because
    // of it.
    try {
        PreparaECFEstacao(DAZaECF1, LeChavesECF(cfg));
    } catch (const std::exception& e) {
        erroConfiguracao_ = e.what();
    }
    // The bridge is built from the printer and the card component, so both must exist before it.
    // ponte_ is also declared after them in the class, so it is destroyed first.
    DAZaTEFD1 = std::make_unique<TTEF>(cfg);
    ponte_ = std::make_unique<TPonteECF>(DAZaECF1, *DAZaTEFD1);
    ponte_->rodape = ProjetoAtual().sInfoDevSistema1;
    TTEF& t = *DAZaTEFD1;
    // These handlers reach the bridge through ponte_, and the result goes by reference, so what
    // the bridge writes in it is what the card component reads. ExibeMsg alone goes first to a
    // method of the screen, which can show the message itself.
    t.OnComandaECF = [this](TDAZaTEFDOperacaoECF o, TDAZaTEFDResp&, int& r) { ponte_->ComandaECF(o, r); };
    t.OnComandaECFSubtotaliza = [this](double d, int& r) { ponte_->ComandaECFSubtotaliza(d, "", r); };
    t.OnComandaECFPagamento = [this](const std::string& i, double v, int& r) { ponte_->ComandaECFPagamento(i, v, r); };
    t.OnComandaECFAbreVinculado = [this](const std::string& coo, const std::string& i, double v, int& r) {
        ponte_->ComandaECFAbreVinculado(coo, i, v, r);
    };
    t.OnComandaECFImprimeVia = [this](TDAZaTEFDTipoRelatorio tr, int, const std::vector<std::string>& img, int& r) {
        ponte_->ComandaECFImprimeVia(tr, img, r);
    };
    t.OnInfoECF = [this](TDAZaTEFDInfoECF o, std::string& r) { ponte_->InfoECF(o, r); };
    t.OnExibeMsg = [this](TDAZaTEFDOperacaoMensagem o, const std::string& m, int& r) { DAZaTEFD1ExibeMsg(o, m, r); };

    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        b->setMinimumSize(180, 40);
        return b;
    };
    btLeituraX = botao("btLeituraX", "Leitura X");
    btLeituraMF = botao("btLeituraMF", "Leitura MF");
    btLeituraMFS = botao("btLeituraMFS", "Leitura MFS");
    btReducaoZ = botao("btReducaoZ", "Redução Z");
    btAdmTEF = botao("btAdmTEF", "Ações Administrativas TEF");
    btSair = botao("btSair", "Sair");
    rbData = new QRadioButton(QString::fromUtf8("Emissão por intervalo de data"), this);
    rbData->setObjectName("rbData");
    rbData->setChecked(true);
    rbCOO = new QRadioButton(QString::fromUtf8("Emissão por intervalo de COO"), this);
    rbCOO->setObjectName("rbCOO");
    edDataInicial = new TDateEdit(this);
    edDataInicial->setObjectName("edDataInicial");
    edDataFinal = new TDateEdit(this);
    edDataFinal->setObjectName("edDataFinal");
    const TDateTime hoje = DateOf(Clock::Now());
    // The date range starts as the current month up to today: on 17 March it runs from 1 March to
    // 17 March.
    const DateParts d = DecodeDateTime(hoje);
    edDataInicial->SetDate(EncodeDate(d.Year, d.Month, 1));
    edDataFinal->SetDate(hoje);
    edCRZInicial = new QLineEdit("1", this);
    edCRZInicial->setObjectName("edCRZInicial");
    edCRZFinal = new QLineEdit("1", this);
    edCRZFinal->setObjectName("edCRZFinal");

    auto* g = new QGridLayout(this);
    g->addWidget(btLeituraX, 0, 0);
    g->addWidget(btLeituraMF, 1, 0);
    g->addWidget(btLeituraMFS, 2, 0);
    g->addWidget(btReducaoZ, 3, 0);
    g->addWidget(btAdmTEF, 4, 0);
    g->addWidget(btSair, 5, 0);
    g->addWidget(rbData, 0, 1, 1, 2);
    g->addWidget(edDataInicial, 1, 1);
    g->addWidget(edDataFinal, 1, 2);
    g->addWidget(rbCOO, 2, 1, 1, 2);
    g->addWidget(edCRZInicial, 3, 1);
    g->addWidget(edCRZFinal, 3, 2);
    connect(btLeituraX, &QPushButton::clicked, this, [this] { btLeituraXClick(); });
    connect(btLeituraMF, &QPushButton::clicked, this, [this] { btLeituraMFClick(); });
    connect(btLeituraMFS, &QPushButton::clicked, this, [this] { btLeituraMFSClick(); });
    connect(btReducaoZ, &QPushButton::clicked, this, [this] { btReducaoZClick(); });
    connect(btAdmTEF, &QPushButton::clicked, this, [this] { btAdmTEFClick(); });
    connect(btSair, &QPushButton::clicked, this, [this] { close(); });
}

TfrmPDVMenuFiscalECF::~TfrmPDVMenuFiscalECF() {
    // An exception leaving a destructor would end the program, so a printer that fails to
    // deactivate here is ignored.
    try {
        if (DAZaECF1.Ativo()) DAZaECF1.Desativar();
    } catch (const std::exception&) {
    }
}

void TfrmPDVMenuFiscalECF::Executa(const std::function<void()>& acao) {
    try {
        // Thrown inside the try, so a setup error is told like a printer error and the activation
        // is not attempted.
        if (!erroConfiguracao_.empty()) throw Exception(erroConfiguracao_);
        DAZaECF1.Ativar();
        TAcertoCuponsECF acerto(DAZaECF1, *DAZaTEFD1, DAZaTEFD1->tipo_tef, ProjetoAtual().iEmp);
        // The order matters: open coupon records first, then a report left open, then the action.
        // A failed settlement is logged and the action still tried, while a failure to close the
        // report skips the action and is shown.
        AcertaCupons(acerto);
        acerto.FechaRelatorioDeixado();
        acao();
    } catch (const std::exception& e) {
        MessageBox("Erro ao completar o procedimento:\r\n" + std::string(e.what()), "Atenção", DialogIcon::Warning);
    }
    // Runs after success and after failure alike. An error here is dropped, since the action's own
    // outcome has already been told.
    try {
        if (DAZaECF1.Ativo()) DAZaECF1.Desativar();
    } catch (const std::exception&) {
    }
}

// Nothing derived from std::exception leaves this method, so Executa still reaches its action and
// btAdmTEFClick still starts the card manager.
void TfrmPDVMenuFiscalECF::AcertaCupons(TAcertoCuponsECF& acerto) {
    try {
        acerto.Acerta();
    } catch (const std::exception& e) {
        // The printer still refuses what a coupon left open keeps it from.
        GravaLogPrograma("ECF", std::string("Cupons em aberto do ECF não acertados: ") + e.what());
    }
}

void TfrmPDVMenuFiscalECF::btLeituraXClick() {
    Executa([this] { DAZaECF1.PafMF_LX_Impressao(); });
}

void TfrmPDVMenuFiscalECF::btLeituraMFClick() { LeituraMF(false); }

void TfrmPDVMenuFiscalECF::btLeituraMFSClick() { LeituraMF(true); }

void TfrmPDVMenuFiscalECF::LeituraMF(bool simplificada) {
    Executa([this, simplificada] {
        if (rbData->isChecked()) {
            // The argument types choose the overload: a pair of TDateTime reads by date, a pair of
            // int reads by counter.
            const TDateTime de = edDataInicial->Date(), ate = edDataFinal->Date();
            if (simplificada) DAZaECF1.PafMF_LMFS_Impressao(de, ate);
            else DAZaECF1.PafMF_LMFC_Impressao(de, ate);
        } else {
            // The texts are converted inside the action, with the printer already active, so an
            // exception raised here is shown by Executa and the printer is still deactivated.
            const int de = StrToInt(edCRZInicial->text().toStdString()), ate = StrToInt(edCRZFinal->text().toStdString());
            if (simplificada) DAZaECF1.PafMF_LMFS_Impressao(de, ate);
            else DAZaECF1.PafMF_LMFC_Impressao(de, ate);
        }
    });
}

void TfrmPDVMenuFiscalECF::btReducaoZClick() {
    Executa([this] {
        // The state can be asked here because Executa has activated the printer. A printer already
        // waiting for its reduction gets it without the question. Answering No leaves just this
        // lambda, and Executa still deactivates.
        if (DAZaECF1.Estado() != estRequerZ &&
            MessageBox("A Redução Z vai bloquear o ECF até o próximo dia útil. Confirma a geração da Redução Z?",
                       "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
            return;
        DAZaECF1.ReducaoZ(TDateTime());
    });
}

void TfrmPDVMenuFiscalECF::btAdmTEFClick() {
    TTEF& t = *DAZaTEFD1;
    TAcertoCuponsECF acerto(DAZaECF1, t, t.tipo_tef, ProjetoAtual().iEmp);
    try {
        // The coupons a cut left on the printer are settled before the manager's start settles
        // their cards; a printer that cannot be read leaves them to the next coupon.
        if (erroConfiguracao_.empty()) {
            // A failed activation is logged and goes no further, so the administrative functions
            // stay reachable with the printer off. The Ativo test below then skips the settlement.
            try {
                DAZaECF1.Ativar();
            } catch (const std::exception& e) {
                GravaLogPrograma("ECF", std::string("Cupons em aberto não acertados antes do TEF: ") + e.what());
            }
            if (DAZaECF1.Ativo()) AcertaCupons(acerto);
        }
        // The same acerto that settled the coupons starts the manager, and this must come before
        // ADM. If the start throws, ADM is not called and the error is shown.
        acerto.IniciaGerenciador();
        t.ADM(t.tipo_tef);
    } catch (const std::exception& e) {
        MessageBox("Erro ao completar o procedimento:\r\n" + std::string(e.what()), "Atenção", DialogIcon::Warning);
    }
    try {
        if (DAZaECF1.Ativo()) DAZaECF1.Desativar();
    } catch (const std::exception&) {
    }
}

void TfrmPDVMenuFiscalECF::DAZaTEFD1ExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem,
                                              int& AModalResult) {
    // The bridge gets the message first. When it answers false the message is shown here, and
    // AModalResult keeps what the bridge left in it.
    if (!ponte_->ExibeMsg(Operacao, Mensagem, AModalResult)) {
        MessageBox(Mensagem, "Atenção", DialogIcon::Information);
        if (Operacao == TDAZaTEFDOperacaoMensagem::opmDestaqueVia) {
            const auto prazo = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            do {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                MessageBox(Mensagem, "Atenção", DialogIcon::Information);
                ProcessMessages();
            } while (std::chrono::steady_clock::now() < prazo);
        }
    }
    // Lets the pending screen events run before control returns to the card component, whichever
    // way the message was handled.
    ProcessMessages();
}

}  // namespace vantre
