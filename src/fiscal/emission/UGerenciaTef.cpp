/*
 * Runs the administrative functions of a card payment (TEF) manager from a dialog and carries the
 * cancellations approved there back to a sale. The dialog owns one TEF component and plays a
 * simulated fiscal printer for it: receipts go to a hidden log, and one state variable supplies
 * the printer state the component asks for. The main button initialises the chosen manager, runs
 * its function, shuts it down and previews the log. Approved cancellations gather in a list that
 * is read once the modal dialog has returned, then matched to the sale's recorded transactions so
 * that the card lines they paid are marked cancelled.
 */
#include "fiscal/emission/UGerenciaTef.h"

#include "fiscal/emission/UTef.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "report/PreparedReport.h"
#include "report/ReportScreens.h"
#include "report/ReportModel.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/TelaTef.h"
#include "shell/venda/TransacoesTef.h"
#include "tef/DAZaTEFDCliDTEF.h"
#include "tef/DAZaTEFDCliSiTef.h"
#include "tef/DAZaTEFDVeSPague.h"
#include "tef/screens/DialogosTEF.h"
#include "ui/QtDialogs.h"

namespace vantre {
namespace {

// Passes the length explicitly, so text holding a zero byte is converted whole instead of being
// cut at it.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A click anywhere on the message panel hides it.
class PainelMensagem : public QWidget {
public:
    explicit PainelMensagem(QWidget* pai, std::function<void()> clique) : QWidget(pai), FClique(std::move(clique)) {}

protected:
    void mousePressEvent(QMouseEvent*) override {
        // An empty std::function would throw when called, hence the test.
        if (FClique) FClique();
    }

private:
    std::function<void()> FClique;
};

}  // namespace

// The position of a name is its TDAZaTEFDTipo value: the combo box is filled in this order and its
// index is cast straight to the enum, and back. gpCliSiTef, for example, sits at index 4.
// Inserting or reordering a name without the same change in the enum would start another manager
// than the one shown.
const std::vector<std::string>& NomesTiposGerenciadorTEF() {
    static const std::vector<std::string> nomes = {
        "gpNenhum",   "gpTefDial",   "gpTefDisc",      "gpHiperTef",        "gpCliSiTef",   "gpTefGpu",
        "gpVeSPague", "gpBanese",    "gpTefAuttar",    "gpGoodCard",        "gpFoxWin",     "gpCliDTEF",
        "gpPetrocard", "gpCrediShop", "gpTicketCar",   "gpConvCard",        "gpCappta",     "gpPayGo",
        "gpPayGoWeb", "gpCliSiTefModular", "gpTefDirecao", "gpTefDialScopeGetcard", "gpTefElgin"};
    return nomes;
}

// Works in a fixed order: widgets, signal connections, the component with its managers, the
// component's events, and last FormCreate, which needs all of these because it fills the combo and
// reads the state of the component.
TFGerenciaTef::TFGerenciaTef(QWidget* owner, double valor) : QDialog(owner), valorInformado(valor) {
    setObjectName("TFGerenciaTef");
    setWindowTitle("Gerenciador TEF");
    resize(560, 300);
    auto* v = new QVBoxLayout(this);
    cbxGP = new QComboBox(this);
    cbxGP->setObjectName("cbxGP");
    QFont grande = cbxGP->font();
    grande.setPointSize(16);
    cbxGP->setFont(grande);
    v->addWidget(cbxGP);
    bInicializar = new QPushButton("Chamar função administrativa", this);
    bInicializar->setObjectName("bInicializar");
    bInicializar->setFont(grande);
    bInicializar->setMinimumHeight(60);
    v->addWidget(bInicializar);
    Memo1 = new QPlainTextEdit(this);  // the receipt log: kept, never shown
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(0);
    v->addWidget(Memo1);
    bCancelarResp = new QPushButton("Cancelar", this);
    bCancelarResp->setObjectName("bCancelarResp");
    bCancelarResp->setVisible(false);
    v->addWidget(bCancelarResp);
    v->addStretch();
    auto* barra = new QStatusBar(this);
    sTEFDial = new QLabel(barra);
    sTEFDial->setObjectName("sTEFDial");
    sTEFDial->setFixedSize(16, 16);
    ckTEFDIAL = new QCheckBox("TEF_DIAL", barra);
    ckTEFDIAL->setObjectName("ckTEFDIAL");
    barra->addWidget(sTEFDial);
    barra->addWidget(ckTEFDIAL);
    v->addWidget(barra);

    // Child of the dialog but in no layout, so it can lie over the other widgets; its geometry is
    // therefore set by hand in resizeEvent and AtualizaPainelMensagem.
    pMensagem = new PainelMensagem(this, [this] { pMensagemOperadorClick(); });
    pMensagem->setObjectName("pMensagem");
    pMensagem->setAutoFillBackground(true);
    pMensagemOperador = new QWidget(pMensagem);
    pMensagemOperador->setObjectName("pMensagemOperador");
    pMensagemCliente = new QWidget(pMensagem);
    pMensagemCliente->setObjectName("pMensagemCliente");
    // Builds one half of the message panel. The label is taken as a reference to the pointer, so
    // the member passed in (lMensagemOperador or lMensagemCliente) is what gets assigned.
    auto metade = [&](QWidget* painel, const char* titulo, QLabel*& rotulo, const char* nome) {
        auto* l = new QVBoxLayout(painel);
        auto* t = new QLabel(titulo, painel);
        l->addWidget(t);
        rotulo = new QLabel(painel);
        rotulo->setObjectName(nome);
        rotulo->setWordWrap(true);
        rotulo->setAlignment(Qt::AlignCenter);
        rotulo->setFont(grande);
        l->addWidget(rotulo, 1);
    };
    metade(pMensagemOperador, "Mensagem Operador", lMensagemOperador, "lMensagemOperador");
    metade(pMensagemCliente, "Mensagem Cliente", lMensagemCliente, "lMensagemCliente");

    connect(bInicializar, &QPushButton::clicked, this, [this] { bInicializarClick(); });
    // activated fires on a choice by the user and not on setCurrentIndex, so AtualizaStatus can
    // move the combo without running cbxGPChange again.
    connect(cbxGP, &QComboBox::activated, this, [this] { cbxGPChange(); });
    connect(ckTEFDIAL, &QCheckBox::toggled, this, [this] { ckTEFDIALChange(); });
    connect(bCancelarResp, &QPushButton::clicked, this, [this] { bCancelarRespClick(); });

    DAZaTEFD1 = std::make_unique<TDAZaTEFD>();
    TDAZaTEFD& t = *DAZaTEFD1;
    t.Identificacao.SetNomeAplicacao("VAZIZire");
    t.Identificacao.SetVersaoAplicacao("3.0");
    t.Identificacao.SetSoftwareHouse("DAZa");
    t.Identificacao.SetRazaoSocial("Projeto DAZa");
    t.SetMultiplosCartoes(true);
    t.SetEsperaSTS(7);
    t.CHQEmGerencial = true;
    t.TEFDial().Habilitado = true;
    t.TEFDial().SetArqLOG(ProgramFolder::File("TEF_DIAL.log"));
    auto& clisitef = t.Gerenciador<TDAZaTEFDCliSiTef>(TDAZaTEFDTipo::gpCliSiTef);
    clisitef.SetArqLOG(ProgramFolder::File("CliSiTef.log"));
    clisitef.EnderecoIP = "localhost";
    clisitef.CodigoLoja = "00000000";
    clisitef.NumeroTerminal = "SE000001";
    auto& vs = t.Gerenciador<TDAZaTEFDVeSPague>(TDAZaTEFDTipo::gpVeSPague);
    vs.SetArqLOG(ProgramFolder::File("VeSPague.log"));
    vs.Aplicacao = "DAZa_VAZIZire";
    vs.AplicacaoVersao = "1.0";
    vs.EnderecoIP = "localhost";
    vs.Porta = "60906";
    vs.SetTimeOut(500);
    // The client program reaches its server on this workstation's own port unless set otherwise.
    vs.GPExeParams = "127.0.0.1 60906";

    // The operator's dialogs first (so every manager initialises), then this screen's own events.
    VinculaDialogosTEF(t);
    // Events assigned from here on replace whatever VinculaDialogosTEF put in the same slots;
    // calling it after these lines could take them away from this screen.
    t.OnAguardaResp = [this](const std::string& a, int s, bool& i) { DAZaTEFD1AguardaResp(a, s, i); };
    t.OnExibeMsg = [this](TDAZaTEFDOperacaoMensagem o, const std::string& m, int& r) { DAZaTEFD1ExibeMsg(o, m, r); };
    t.OnBloqueiaMouseTeclado = [this](bool b, bool& tr) { DAZaTEFD1BloqueiaMouseTeclado(b, tr); };
    t.OnRestauraFocoAplicacao = [this](bool& tr) { DAZaTEFD1RestauraFocoAplicacao(tr); };
    t.OnComandaECF = [this](TDAZaTEFDOperacaoECF o, TDAZaTEFDResp& r, int& ret) { DAZaTEFD1ComandaECF(o, r, ret); };
    t.OnComandaECFSubtotaliza = [this](double d, int& r) { DAZaTEFD1ComandaECFSubtotaliza(d, r); };
    // Registering a payment on a printer is nothing this screen does: the answer stays unset.
    t.OnComandaECFPagamento = [](const std::string&, double, int&) {};
    t.OnComandaECFAbreVinculado = [this](const std::string& c, const std::string& i, double v, int& r) {
        DAZaTEFD1ComandaECFAbreVinculado(c, i, v, r);
    };
    t.OnComandaECFImprimeVia = [this](TDAZaTEFDTipoRelatorio tr, int via, const std::vector<std::string>& img,
                                      int& r) { DAZaTEFD1ComandaECFImprimeVia(tr, via, img, r); };
    t.OnInfoECF = [this](TDAZaTEFDInfoECF o, std::string& r) { DAZaTEFD1InfoECF(o, r); };
    t.OnAntesFinalizarRequisicao = [this](TDAZaTEFDReq& r) { DAZaTEFD1AntesFinalizarRequisicao(r); };
    t.OnAntesCancelarTransacao = [](TDAZaTEFDResp&) {};
    // A leftover of this workstation's managers is settled by the same decision as the closings'
    // (from its row of venda_transacao_tef), and its row follows what the manager did.
    TFTef::LigaRecuperacao(t);
    // The handler present at this point is copied into registra before the slot is overwritten,
    // and runs first. This line must therefore stay after LigaRecuperacao; placed before it, a
    // handler set there would replace this one and the cancellations would not be collected.
    t.OnDepoisConfirmarTransacoes = [this, registra = t.OnDepoisConfirmarTransacoes](TDAZaTEFDRespostasPendentes& l) {
        if (registra) registra(l);
        DAZaTEFD1DepoisConfirmarTransacoes(l);
    };
    t.OnMudaEstadoReq = [this](TDAZaTEFDReqEstado e) { DAZaTEFD1MudaEstadoReq(e); };
    t.OnMudaEstadoResp = [this](TDAZaTEFDRespEstado e) { DAZaTEFD1MudaEstadoResp(e); };
    FormCreate();
}

TFGerenciaTef::~TFGerenciaTef() = default;

void TFGerenciaTef::FormCreate() {
    fCancelado = false;
    cbxGP->clear();
    for (const auto& n : NomesTiposGerenciadorTEF()) cbxGP->addItem(Q(n));
    cbxGP->setCurrentIndex(int(TDAZaTEFDTipo::gpTefDial));
    auto& dtef = DAZaTEFD1->TEFCliDTEF();
    dtef.SetNumVias(1);
    // The accessor returns a more general type; the terminal number and response folder belong to
    // the concrete class, so they are set when the cast succeeds and skipped otherwise.
    auto* d = dynamic_cast<TDAZaTEFDCliDTEF*>(&dtef);
    if (d) {
        d->NumeroTerminal = "001";
        d->SetArqResp("C:\\DPOS3x25\\CUPONS\\");
    }
    pMensagem->hide();
    ckTEFDIAL->setChecked(DAZaTEFD1->TEFDial().Habilitado);
    // With false the combo keeps gpTefDial, selected above, instead of jumping to the component's
    // current manager.
    AtualizaStatus(false);
}

// Brings the lamp, the check box and, when asked, the combo in line with the component, which
// holds the true state; the widgets merely mirror it.
void TFGerenciaTef::AtualizaStatus(bool comGerenciador) {
    const bool ativo = DAZaTEFD1->TEFDial().Inicializado();
    sTEFDial->setStyleSheet(ativo ? "background: lime; border-radius: 8px;" : "background: red; border-radius: 8px;");
    // Keeps the colour name as a plain property too, so the lamp's state can be read without
    // parsing the style sheet.
    sTEFDial->setProperty("cor", ativo ? "lime" : "red");
    // toggled also fires on changes made by code; blocking it keeps this refresh from running
    // ckTEFDIALChange.
    const QSignalBlocker b(ckTEFDIAL);
    ckTEFDIAL->setChecked(DAZaTEFD1->TEFDial().Habilitado);
    if (comGerenciador) cbxGP->setCurrentIndex(int(DAZaTEFD1->GPAtual()));
}

void TFGerenciaTef::AdicionaLog(const std::string& linha) { Memo1->appendPlainText(Q(linha)); }

// The panel is hidden before the message box opens, so a message left by the interrupted operation
// does not stay over the screen.
void TFGerenciaTef::TrataErros(const std::string& mensagem) {
    AdicionaLog(mensagem);
    pMensagem->hide();
    MessageBox(mensagem, "Gerenciador TEF", DialogIcon::Error);
}

void TFGerenciaTef::bInicializarClick() {
    // With nothing selected the index is -1, which falls back to 0, the first entry (gpNenhum).
    const auto gp = TDAZaTEFDTipo(cbxGP->currentIndex() < 0 ? 0 : cbxGP->currentIndex());
    // Each call starts on a free simulated printer: the report closed by the last one would
    // otherwise never let this one's receipt print (and its cancellation would be undone).
    estadoSimuladoEcf = EstadoEcf::tpsLivre;
    try {
        VerificaCartaoDeCupomPendente();
        DAZaTEFD1->Inicializar(gp);
        AtualizaStatus();
        // A false result gives a warning but does not stop the sequence: the manager is still shut
        // down and the preview still opens. An exception takes the other way out, through
        // TrataErros, without a preview.
        if (!DAZaTEFD1->ADM(gp)) MessageBox("Falha ao executar ADM.", "Gerenciador TEF", DialogIcon::Warning);
        DAZaTEFD1->DesInicializar(gp);
    } catch (const std::exception& e) {
        TrataErros(e.what());
        AtualizaStatus();
        return;
    }
    bInicializar->setText("Chamar função administrativa");
    AtualizaStatus();
    GetReportScreens().Preview(comprovantes(), {"", 1, false, "Comprovantes TEF"});
}

// Lays the log out as a single 80 x 1000 mm page. The 2 mm margin on each side leaves a text area
// of 76 x 996 mm, within which long lines wrap.
TPreparedReport TFGerenciaTef::comprovantes() const {
    TPreparedReport r;
    r.Title = "Comprovantes TEF";
    TPreparedPage p;
    p.Width = MMToUnits(80);
    p.Height = MMToUnits(1000);
    TDrawItem RLMemo1;
    RLMemo1.X = MMToUnits(2);
    RLMemo1.Y = MMToUnits(2);
    RLMemo1.W = p.Width - 2 * MMToUnits(2);
    RLMemo1.H = p.Height - 2 * MMToUnits(2);
    RLMemo1.Font.Name = "Arial";
    RLMemo1.Font.Size = 8;
    RLMemo1.Wrap = true;
    RLMemo1.Literal = true;
    // Takes the log as it stands, so error texts written by TrataErros appear beside the receipts.
    RLMemo1.Text = Memo1->toPlainText().toStdString();
    p.Items.push_back(std::move(RLMemo1));
    r.Pages.push_back(std::move(p));
    return r;
}

void TFGerenciaTef::cbxGPChange() {
    // A manager that refuses the selection throws; the error is shown here and must not escape
    // into Qt's event loop. AtualizaStatus then sets the combo back to the manager the component
    // really has.
    try {
        DAZaTEFD1->SetGPAtual(TDAZaTEFDTipo(cbxGP->currentIndex()));
    } catch (const std::exception& e) {
        TrataErros(e.what());
    }
    AtualizaStatus();
}

void TFGerenciaTef::ckTEFDIALChange() { DAZaTEFD1->TEFDial().Habilitado = ckTEFDIAL->isChecked(); }

void TFGerenciaTef::FormClose() {
    // A failure while shutting the manager down is logged without a dialog, so it cannot keep the
    // window from closing.
    try {
        DAZaTEFD1->DesInicializar(TDAZaTEFDTipo(cbxGP->currentIndex() < 0 ? 0 : cbxGP->currentIndex()));
    } catch (const std::exception& e) {
        AdicionaLog(e.what());
    }
}

void TFGerenciaTef::closeEvent(QCloseEvent* e) {
    if (!FormCloseQuery()) {
        // A refused close must ignore the event, or Qt would close the window; the manager also
        // stays initialised, because FormClose is not reached.
        e->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(e);
}

void TFGerenciaTef::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    pMensagem->setGeometry(rect());
    pMensagemResize();
}

// Shares the panel between the two messages: one alone fills it, both together take a half each.
void TFGerenciaTef::pMensagemResize() {
    const int meia = pMensagem->height() / 2;
    // isVisibleTo tells whether a half would show if the panel were shown. isVisible would answer
    // false for both while the panel itself is hidden, and the split would be lost.
    const bool operador = pMensagemOperador->isVisibleTo(pMensagem), cliente = pMensagemCliente->isVisibleTo(pMensagem);
    if (operador && cliente) {
        pMensagemOperador->setGeometry(0, 0, pMensagem->width(), meia);
        // The lower half takes the remainder, so an odd height leaves no gap: 301 pixels give 150
        // above and 151 below.
        pMensagemCliente->setGeometry(0, meia, pMensagem->width(), pMensagem->height() - meia);
    } else {
        pMensagemOperador->setGeometry(0, 0, pMensagem->width(), pMensagem->height());
        pMensagemCliente->setGeometry(0, 0, pMensagem->width(), pMensagem->height());
    }
}

// The label texts decide what is seen: an empty text hides its half, and two empty texts hide the
// whole panel. Callers therefore set the texts first and call this afterwards.
void TFGerenciaTef::AtualizaPainelMensagem() {
    pMensagemOperador->setVisible(!lMensagemOperador->text().isEmpty());
    pMensagemCliente->setVisible(!lMensagemCliente->text().isEmpty());
    const bool algum = !lMensagemOperador->text().isEmpty() || !lMensagemCliente->text().isEmpty();
    pMensagem->setGeometry(rect());
    pMensagem->setVisible(algum);
    if (algum) pMensagem->raise();
    pMensagemResize();
    // The component calls in from the middle of an operation, before control is back in the event
    // loop; pumping events here lets the panel be painted at once.
    ProcessMessages();
}

// --- the component's events ---

void TFGerenciaTef::DAZaTEFD1ExibeMsg(TDAZaTEFDOperacaoMensagem Operacao, const std::string& Mensagem,
                                      int& AModalResult) {
    using M = TDAZaTEFDOperacaoMensagem;
    // The two dialog cases write AModalResult; the message cases leave it as the caller set it.
    switch (Operacao) {
        case M::opmOK:
            MessageBox(Mensagem, "Gerenciador TEF", DialogIcon::Information);
            AModalResult = mrOk;
            break;
        case M::opmYesNo:
            AModalResult = MessageBox(Mensagem, "Gerenciador TEF", DialogIcon::Question, DialogButtons::YesNo) ==
                                   DialogResult::Yes
                               ? mrYes
                               : mrNo;
            break;
        case M::opmExibirMsgCliente:
        // Showing and removing share one path: the label takes the text that comes, and an empty
        // one makes AtualizaPainelMensagem hide that half.
        case M::opmRemoverMsgCliente: lMensagemCliente->setText(Q(Mensagem)); break;
        case M::opmExibirMsgOperador:
        case M::opmRemoverMsgOperador: lMensagemOperador->setText(Q(Mensagem)); break;
        case M::opmDestaqueVia: {
            // The operator's text is saved because the countdown below writes over it, and is put
            // back when the three seconds are over.
            const QString antes = lMensagemOperador->text();
            pMensagemOperador->show();
            pMensagemCliente->show();
            QElapsedTimer relogio;
            relogio.start();
            const int64_t inicio = DAZaTEFD1->AgoraMs();
            for (;;) {
                const int64_t passados = DAZaTEFD1->AgoraMs() - inicio;
                if (passados >= 3000) break;
                // Rounds the remaining time up to whole seconds: at 0 ms, 3999 / 1000 shows 3; at
                // 1000 ms, 2999 / 1000 shows 2; at 2900 ms, 1099 / 1000 shows 1. Zero is not
                // shown, since the loop ends at 3000 ms.
                lMensagemOperador->setText(Q(Mensagem + " " + IntToStr(int((3000 - passados + 999) / 1000))));
                pMensagem->setVisible(true);
                ProcessMessages();
                DAZaTEFD1->Espera(200);
            }
            lMensagemOperador->setText(antes);
            break;
        }
    }
    AtualizaPainelMensagem();
}

void TFGerenciaTef::DAZaTEFD1InfoECF(TDAZaTEFDInfoECF Operacao, std::string& RetornoECF) {
    switch (Operacao) {
        // The subtotal is the amount given to the constructor, since no real printer holds a
        // running sale.
        case TDAZaTEFDInfoECF::ineSubTotal: RetornoECF = FormatFloat("0.00", valorInformado); break;
        case TDAZaTEFDInfoECF::ineEstadoECF: RetornoECF = LetraEstado(); break;
        case TDAZaTEFDInfoECF::ineTotalAPagar: RetornoECF = "0"; break;
    }
}

// Gives the simulated state as the one-letter code that DAZaTEFD1InfoECF returns to the component;
// a state without a case of its own becomes "O".
std::string TFGerenciaTef::LetraEstado() const {
    switch (estadoSimuladoEcf) {
        case EstadoEcf::tpsLivre: return "L";
        case EstadoEcf::tpsVenda: return "V";
        case EstadoEcf::tpsPagamento: return "P";
        case EstadoEcf::tpsRelatorio: return "R";
        default: return "O";
    }
}

// Stands in for the printer. The answer is 1 for done, also for commands without a case here, and
// 0 when handling one throws; the exception does not reach the component.
void TFGerenciaTef::DAZaTEFD1ComandaECF(TDAZaTEFDOperacaoECF Operacao, TDAZaTEFDResp&, int& RetornoECF) {
    using O = TDAZaTEFDOperacaoECF;
    try {
        switch (Operacao) {
            case O::opeAbreGerencial: AdicionaLog(""); break;
            case O::opeFechaGerencial:
            case O::opeFechaVinculado: estadoSimuladoEcf = EstadoEcf::tpsRelatorio; break;
            case O::opeSubTotalizaCupom:
                // To the vouchers of the closing screen open beside this one, when there is one.
                if (TelaTef* tela = TelaTefAberta()) tela->AdicionaComprovante(0, {"Sub Totaliza"});
                break;
            case O::opeFechaCupom: estadoSimuladoEcf = EstadoEcf::tpsLivre; break;
            case O::opeImprimePagamentos: AdicionaLog("ImprimePagamentos"); break;
            default: break;
        }
        RetornoECF = 1;
    } catch (const std::exception&) {
        RetornoECF = 0;
    }
}

void TFGerenciaTef::DAZaTEFD1ComandaECFSubtotaliza(double, int& RetornoECF) {
    estadoSimuladoEcf = EstadoEcf::tpsPagamento;
    RetornoECF = 1;
}

void TFGerenciaTef::DAZaTEFD1ComandaECFAbreVinculado(const std::string&, const std::string&, double,
                                                     int& RetornoECF) {
    RetornoECF = 1;
}

// Prints a copy by writing it to the log, from which comprovantes later builds the preview.
void TFGerenciaTef::DAZaTEFD1ComandaECFImprimeVia(TDAZaTEFDTipoRelatorio TipoRelatorio, int Via,
                                                  const std::vector<std::string>& ImagemComprovante,
                                                  int& RetornoECF) {
    try {
        AdicionaLog("Via: " + IntToStr(Via));
        std::string texto;
        for (const auto& l : ImagemComprovante) {
            AdicionaLog(l);
            texto += l + "\n";
        }
        if (TipoRelatorio == TDAZaTEFDTipoRelatorio::trGerencial || TipoRelatorio == TDAZaTEFDTipoRelatorio::trVinculado) {
            // Drops the line break after the last line, as the log adds its own; an image without
            // lines leaves texto empty, and pop_back on an empty string is undefined.
            if (!texto.empty()) texto.pop_back();
            AdicionaLog(texto);
        }
        RetornoECF = 1;
    } catch (const std::exception&) {
        RetornoECF = 0;
    }
}

void TFGerenciaTef::DAZaTEFD1AntesFinalizarRequisicao(TDAZaTEFDReq& Req) {
    if (Req.Header() == "CRT") Req.GravaInformacao(777, 777, "TESTE REDECARD");
}

void TFGerenciaTef::DAZaTEFD1DepoisConfirmarTransacoes(TDAZaTEFDRespostasPendentes& RespostasPendentes) {
    for (int i = 0; i < RespostasPendentes.Count(); ++i) {
        // The list hands out a more general type, so this cast relies on every entry being a
        // TDAZaTEFDResp.
        auto& r = static_cast<TDAZaTEFDResp&>(RespostasPendentes.Objects(i));
        AdicionaLog("Confirmado: " + r.Header + " ID: " + IntToStr(r.ID));
        AdicionaLog("Rede: " + r.Rede);
        AdicionaLog("NSU: " + r.NSU);
        AdicionaLog("Valor: " + FormatFloat("###,###,##0.00", r.ValorTotal));
        AdicionaLog("Campo 11: " + r.LeInformacao(11, 0).AsString());
        // A cancellation names the transaction it cancelled; a reprint or a report names none.
        const bool cancelamento = r.Header == "CNC" || !Trim(r.NSUTransacaoCancelada).empty();
        // Refused cancellations are logged above but not collected, so they cannot mark a card
        // line as cancelled.
        if (cancelamento && r.TransacaoAprovada()) {
            CancelamentoTef c;
            // The NSU of the cancelled transaction is what the sale's row is found by. The
            // answer's own NSU serves when that field is blank: a cancelled NSU of " 123 " gives
            // "123", a blank one gives the trimmed r.NSU.
            c.nsu = Trim(r.NSUTransacaoCancelada).empty() ? Trim(r.NSU) : Trim(r.NSUTransacaoCancelada);
            c.rede = Trim(r.Rede);
            c.valor = r.ValorTotal;
            CancelamentosConfirmados.push_back(std::move(c));
        }
    }
}

void TFGerenciaTef::DAZaTEFD1AguardaResp(const std::string& Arquivo, int, bool&) {
    const auto gp = DAZaTEFD1->GPAtual();
    // Input is released for this wait because a disabled dialog takes no clicks, not even on its
    // Cancel button.
    if ((gp == TDAZaTEFDTipo::gpCliSiTef || gp == TDAZaTEFDTipo::gpVeSPague) && Arquivo == "23" &&
        DAZaTEFD1->TecladoBloqueado())
        DAZaTEFD1->BloquearMouseTeclado(false);
    ProcessMessages();
}

void TFGerenciaTef::DAZaTEFD1BloqueiaMouseTeclado(bool Bloqueia, bool& Tratado) {
    // Disabling the dialog disables its child widgets with it. Tratado stays false, telling the
    // component that the event was not fully handled here.
    setEnabled(!Bloqueia);
    Tratado = false;
}

void TFGerenciaTef::DAZaTEFD1RestauraFocoAplicacao(bool& Tratado) {
    activateWindow();
    Tratado = false;
}

void TFGerenciaTef::DAZaTEFD1MudaEstadoReq(TDAZaTEFDReqEstado) { fCancelado = false; }

// The Cancel button is offered just while an answer is awaited and disappears at the next change
// of state.
void TFGerenciaTef::DAZaTEFD1MudaEstadoResp(TDAZaTEFDRespEstado EstadoResp) {
    bCancelarResp->setVisible(EstadoResp == TDAZaTEFDRespEstado::respAguardandoResposta);
}

// --- the sale cancellation's card step ---

std::vector<TransacaoCartao> CasaCancelamentosTEF(int id_empresa, int id_venda,
                                                  const std::vector<CancelamentoTef>& cancelamentos,
                                                  std::vector<TransacaoCartao> transacoes) {
    // The sale's standing rows, read before any of them is undone below.
    std::vector<LinhaTransacaoTef> linhas = TransacoesTefVenda(id_empresa, id_venda, "ACU");
    // Marks rows already taken, so two cancellations with the same NSU and amount settle two
    // different rows instead of the first one twice.
    std::vector<bool> usada(linhas.size(), false);
    for (const auto& c : cancelamentos) {
        // Without an NSU there is nothing reliable to find the transaction by, so the entry is
        // passed over and changes nothing.
        if (c.nsu.empty()) continue;
        DesfazPorNsuTef(id_empresa, c.nsu, c.valor, c.rede);
        for (size_t i = 0; i < linhas.size(); ++i) {
            const LinhaTransacaoTef& l = linhas[i];
            // Amounts are compared within half a cent because they are floating point: 25.00
            // against 25.01 is a different amount, a rounding remainder is not.
            if (usada[i] || l.identidade.nsu != c.nsu || std::fabs(l.valor - c.valor) >= 0.005) continue;
            // The network name rules a row out just when both sides have one and they differ; a
            // blank on either side is accepted.
            if (!c.rede.empty() && !l.identidade.rede.empty() && c.rede != l.identidade.rede) continue;
            usada[i] = true;
            // The card line this row paid: its authorisation when it has one, else form and amount.
            TransacaoCartao* achada = nullptr;
            for (auto& t : transacoes) {
                // Lines already cancelled are left out, so a second cancellation of equal amount
                // moves on to the next line.
                if (t.cancelada || std::fabs(t.valor - l.valor) >= 0.005) continue;
                const bool mesmaAutorizacao = !l.autorizacao.empty() && t.autorizacao == l.autorizacao;
                // An equal authorisation settles the search at once, even over a candidate found
                // earlier. With a row of 25.00 and authorisation "A7", a first line of 25.00
                // without authorisation becomes the candidate, and a later line with "A7" replaces
                // it.
                if (mesmaAutorizacao) {
                    achada = &t;
                    break;
                }
                // Second choice: same payment form, with the authorisation missing on at least one
                // side. Two authorisations that differ are never paired. The first such line is
                // kept.
                if (!achada && t.id_formapgto == l.id_formapgto && (l.autorizacao.empty() || t.autorizacao.empty()))
                    achada = &t;
            }
            if (achada) {
                achada->cancelada = true;
                achada->mensagem.clear();
            }
            // One cancellation settles one row, whether or not a card line was found for it.
            break;
        }
    }
    return transacoes;
}

std::vector<TransacaoCartao> CancelaTransacoesVendaTEF(int id_venda, std::vector<TransacaoCartao> transacoes,
                                                       double valorInformado) {
    std::vector<CancelamentoTef> cancelamentos;
    {
        TFGerenciaTef f(nullptr, valorInformado);
        DialogScreen tela(f, "TFGerenciaTef");
        // Blocks until the dialog closes. Its result is not looked at: what counts is the list of
        // approved cancellations, empty when the operator did none, in which case the card lines
        // come back unchanged.
        GetDialogs().ExecuteModal(tela);
        // Copied out because the dialog, and its list with it, is destroyed at the end of this
        // block, before the matching starts.
        cancelamentos = f.CancelamentosConfirmados;
    }
    return CasaCancelamentosTEF(ProjetoAtual().iEmp, id_venda, cancelamentos, std::move(transacoes));
}

}  // namespace vantre
