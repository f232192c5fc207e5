// The fiscal-printer and card-payment pages of the settings screen. The card-payment tests run the
// screen's own TEF component against a fiscal printer the screen only simulates.

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QThread>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/configuracao/ComponentesConfiguracao.h"
#include "shell/configuracao/uConfiguracao.h"
#include "tef/DAZaTEFD.h"
#include "tef/DAZaTEFDClass.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

constexpr const char* kECFIndisponivel = "Impressora fiscal (ECF) não disponível nesta versão.";

// The managers the page shows, with their shape and check box.
struct GerenciadorMostrado {
    const char* nome;
    TDAZaTEFDTipo tipo;
};
const GerenciadorMostrado kMostrados[] = {
    {"TEF_DIAL", TDAZaTEFDTipo::gpTefDial},   {"TEF_DISC", TDAZaTEFDTipo::gpTefDisc},
    {"HIPER_TEF", TDAZaTEFDTipo::gpHiperTef}, {"CliSiTef", TDAZaTEFDTipo::gpCliSiTef},
    {"VeSPague", TDAZaTEFDTipo::gpVeSPague},  {"Auttar", TDAZaTEFDTipo::gpTefAuttar},
    {"Elgin", TDAZaTEFDTipo::gpTefElgin},
};

void Log(QPlainTextEdit* memo, const std::string& linha) { memo->appendPlainText(QString::fromStdString(linha)); }

}  // namespace

char TfrmConfiguracao::EstadoSimuladorECF() const {
    switch (EstadoECFSimulado()) {
        case 0: return 'L';
        case 1: return 'V';
        case 4: return 'P';
        case 5: return 'R';
        default: return 'O';
    }
}

// ---- Fiscal printer: its settings are kept; the device itself comes with the fiscal-printer work.

void TfrmConfiguracao::bAtivarClick() { MessageBox(kECFIndisponivel, "Atenção", DialogIcon::Information); }
void TfrmConfiguracao::BotaoECFClick() { MessageBox(kECFIndisponivel, "Atenção", DialogIcon::Information); }

// ---- Card payments.

static TDAZaTEFD& TEF(TfrmConfiguracao& tela, ComponentesConfiguracao& c) {
    if (c.DAZaTEFD1) return *c.DAZaTEFD1;
    c.DAZaTEFD1 = std::make_unique<TDAZaTEFD>();
    TDAZaTEFD& t = *c.DAZaTEFD1;
    t.SetEsperaSTS(7);
    QPlainTextEdit* memo = tela.MemoCupomTEF;
    t.OnComandaECF = [memo, &t](TDAZaTEFDOperacaoECF op, TDAZaTEFDResp&, int& ret) {
        try {
            switch (op) {
                case TDAZaTEFDOperacaoECF::opeAbreGerencial: Log(memo, "Abre Gerencial"); break;
                case TDAZaTEFDOperacaoECF::opeFechaGerencial:
                case TDAZaTEFDOperacaoECF::opeFechaVinculado: EstadoECFSimulado() = 5; break;
                case TDAZaTEFDOperacaoECF::opePulaLinhas:
                    Log(memo, "PulaLinhas");
                    t.Espera(200);
                    break;
                case TDAZaTEFDOperacaoECF::opeSubTotalizaCupom: Log(memo, "Sub Totaliza"); break;
                case TDAZaTEFDOperacaoECF::opeFechaCupom: EstadoECFSimulado() = 0; break;
                case TDAZaTEFDOperacaoECF::opeCancelaCupom: break;
                case TDAZaTEFDOperacaoECF::opeImprimePagamentos: Log(memo, "ImprimePagamentos"); break;
            }
            ret = 1;
        } catch (const std::exception&) {
            ret = 0;
        }
    };
    t.OnComandaECFSubtotaliza = [](double, int& ret) {
        EstadoECFSimulado() = 4;
        ret = 1;
    };
    t.OnComandaECFPagamento = [](const std::string&, double, int& ret) { ret = 1; };
    t.OnComandaECFAbreVinculado = [](const std::string&, const std::string&, double, int& ret) { ret = 1; };
    t.OnComandaECFImprimeVia = [memo](TDAZaTEFDTipoRelatorio tipo, int, const std::vector<std::string>& linhas,
                                      int& ret) {
        std::string texto;
        for (const auto& l : linhas) texto += l + "\r\n";
        Log(memo, (tipo == TDAZaTEFDTipoRelatorio::trGerencial ? "GERENCIAL:" : "VINCULADO:") + texto);
        ret = 1;
    };
    t.OnInfoECF = [&tela](TDAZaTEFDInfoECF op, std::string& ret) {
        ret = op == TDAZaTEFDInfoECF::ineEstadoECF ? std::string(1, tela.EstadoSimuladorECF()) : "0";
    };
    t.OnExibeMsg = [&tela](TDAZaTEFDOperacaoMensagem op, const std::string& msg, int& resultado) {
        QLabel* operador = tela.lMensagemOperador;
        QLabel* cliente = tela.lMensagemCliente;
        switch (op) {
            case TDAZaTEFDOperacaoMensagem::opmOK:
                MessageBox(msg, "Atenção", DialogIcon::Information);
                resultado = mrOk;
                break;
            case TDAZaTEFDOperacaoMensagem::opmYesNo:
                resultado = MessageBox(msg, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes
                                ? mrYes
                                : mrNo;
                break;
            case TDAZaTEFDOperacaoMensagem::opmExibirMsgCliente:
            case TDAZaTEFDOperacaoMensagem::opmRemoverMsgCliente: cliente->setText(QString::fromStdString(msg)); break;
            case TDAZaTEFDOperacaoMensagem::opmDestaqueVia: {
                const QString antes = operador->text();
                QElapsedTimer tempo;
                tempo.start();
                while (tempo.elapsed() < 3000) {
                    const int restam = int((3000 - tempo.elapsed() + 999) / 1000);
                    operador->setText(QString::fromStdString(msg + " " + std::to_string(restam)));
                    QCoreApplication::processEvents();
                    QThread::msleep(200);
                }
                operador->setText(antes);
                break;
            }
            default: operador->setText(QString::fromStdString(msg)); break;
        }
        operador->parentWidget()->setVisible(!operador->text().isEmpty() || !cliente->text().isEmpty());
        QCoreApplication::processEvents();
    };
    return t;
}

void TfrmConfiguracao::AtualizaStatusTEF() {
    TDAZaTEFD& t = TEF(*this, *Componentes);
    for (const auto& g : kMostrados) {
        auto* forma = findChild<QFrame*>(QString("shp") + g.nome);
        auto* marca = findChild<QCheckBox*>(QString("ck") + g.nome);
        TDAZaTEFDClass* gp = t.Gerenciador(g.tipo);
        if (forma) forma->setStyleSheet(gp && gp->Inicializado() ? "background: #00C000;" : "background: #E00000;");
        if (marca) marca->setChecked(gp && gp->Habilitado);
    }
    if (auto* cb = qobject_cast<QComboBox*>(Controle("CBXGP"))) {
        const QSignalBlocker bloqueio(cb);
        cb->setCurrentIndex(int(t.GPAtual()));
    }
}

void TfrmConfiguracao::cbxGPChange() {
    const int i = Indice("CBXGP");
    if (i < 0) return;
    TEF(*this, *Componentes).SetGPAtual(TDAZaTEFDTipo(i));
    AtualizaStatusTEF();
}

void TfrmConfiguracao::btInicializarTEFClick() {
    TDAZaTEFD& t = TEF(*this, *Componentes);
    const auto tipo = TDAZaTEFDTipo(std::max(0, Indice("CBXGP")));
    if (btInicializarTEF->text() == "Inicializar") {
        EstadoECFSimulado() = 0;
        t.Inicializar(tipo);
        Log(MemoCupomTEF, "Inicializar");
        btInicializarTEF->setText("DesInicializar");
    } else {
        t.DesInicializar(tipo);
        Log(MemoCupomTEF, "DAZaTEFD.DesInicializar Executado");
        btInicializarTEF->setText("Inicializar");
    }
    AtualizaStatusTEF();
}

void TfrmConfiguracao::btAtivarGPClick() {
    TDAZaTEFD& t = TEF(*this, *Componentes);
    t.ATV(TDAZaTEFDTipo(std::max(0, Indice("CBXGP"))));
    AtualizaStatusTEF();
    Log(MemoCupomTEF, "AtivarGP");
}

void TfrmConfiguracao::btAdministrativoTEFClick() {
    if (EstadoSimuladorECF() != 'L') throw Exception("Estado do Simulador ECF deve ser Livre");
    TEF(*this, *Componentes).ADM(TDAZaTEFDTipo(std::max(0, Indice("CBXGP"))));
}

void TfrmConfiguracao::MontaTEF() {
    QWidget* pagina = PaginaDe(vantre::Pagina::TEF);
    auto* grupo = new QGroupBox("Gerenciadores", pagina);
    grupo->setObjectName("gbGerenciadoresTEF");
    auto* h = new QHBoxLayout(grupo);
    for (const auto& g : kMostrados) {
        auto* forma = new QFrame(grupo);
        forma->setObjectName(QString("shp") + g.nome);
        forma->setFixedSize(14, 14);
        forma->setStyleSheet("background: #E00000;");
        auto* marca = new QCheckBox(g.nome, grupo);
        marca->setObjectName(QString("ck") + g.nome);
        marca->setEnabled(false);
        h->addWidget(forma);
        h->addWidget(marca);
    }
    paginas_[size_t(vantre::Pagina::TEF)]->topo->addWidget(grupo);
    if (auto* cb = qobject_cast<QComboBox*>(Controle("CBXGP")))
        connect(cb, &QComboBox::currentIndexChanged, this, [this] {
            if (mostrado_) RunGuarded([this] { cbxGPChange(); });
        });
    // Speed and data bits of the fiscal printer: a text that is no integer gives way to the default.
    for (const auto& [chave, padrao] : {std::pair<const char*, const char*>{"CBECFBAUD", "9600"}, {"CBECFDATABITS", "8"}})
        if (auto* cb = qobject_cast<QComboBox*>(Controle(chave)); cb && cb->lineEdit())
            connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [cb, padrao = padrao] {
                int v = 0;
                if (!TryStrToInt(Trim(cb->currentText().toStdString()), v)) cb->setCurrentText(padrao);
            });
}

}  // namespace vantre
