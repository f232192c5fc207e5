/*
 * Runs a one-shot check of the checkout scale and shows what came back. The constructor builds the
 * window, reads the time-out and creates the scale object; if that fails, the error text is kept
 * until the operator tests. A click switches the scale on, reads once, switches it off and fills
 * the read-only edits. The scale object lives as long as the window, so the click handler and the
 * destructor both see to it that it ends up switched off.
 */
#include "service/mesa/uControleMesaUtilitariosBalanca.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "devices/DAZaBAL.h"
#include "sales/BalancaVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

// The limit is inclusive: 0, the default when nothing is configured, and 1000 both give 2000,
// while 1001 is used as it stands.
int TimeOutTesteBalanca(int configurado) { return configurado <= 1000 ? 2000 : configurado; }

TfrmControleMesaUtilitariosBalanca::TfrmControleMesaUtilitariosBalanca(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmControleMesaUtilitariosBalanca");
    setWindowTitle(QString::fromUtf8("Testar Balança"));
    auto* v = new QVBoxLayout(pnPrincipal);
    v->setContentsMargins(12, 12, 12, 12);
    btTestarLeitura = new QPushButton(QString::fromUtf8("Testar Leitura de Peso"), pnPrincipal);
    btTestarLeitura->setObjectName("btTestarLeitura");
    // Without this, Enter elsewhere in the dialog could press the button and start a reading.
    btTestarLeitura->setAutoDefault(false);
    btTestarLeitura->setMinimumHeight(48);
    v->addWidget(btTestarLeitura);
    auto* f = new QFormLayout;
    v->addLayout(f);
    edPesoLido = AdicionaCampoTexto(*f, "edPesoLido", "Peso Lido:");
    edResposta = AdicionaCampoTexto(*f, "edResposta", "Resposta");
    edMensagem = AdicionaCampoTexto(*f, "edMensagem", "Mensagem");
    for (QLineEdit* e : {edPesoLido, edResposta, edMensagem}) e->setReadOnly(true);
    btSair = AdicionaBotao("btSair", "Sair");
    connect(btSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(btTestarLeitura, &QPushButton::clicked, this, [this] { RunGuarded([this] { btTestarLeituraClick(); }); });

    timeout_ = LerInteiroXML("EDBALANCATIMEOUT", ArquivoConfiguracao(), 0);
    // Settings that cannot be read are told when the operator tests, as any other failure of the test.
    try {
        balanca_ = CriaBalancaVenda();
    } catch (const std::exception& e) {
        // balanca_ stays null here; the click handler throws this text so that it reaches the
        // operator through the same message box.
        erroConfiguracao_ = e.what();
    }
    resize(520, 230);
}

TfrmControleMesaUtilitariosBalanca::~TfrmControleMesaUtilitariosBalanca() {
    // An exception leaving a destructor would end the program, so a failure to switch off is
    // dropped.
    if (balanca_ && balanca_->Ativo()) {
        try {
            balanca_->Desativar();
        } catch (const std::exception&) {
        }
    }
}

int TfrmControleMesaUtilitariosBalanca::TimeOutLeitura() const { return TimeOutTesteBalanca(timeout_); }

void TfrmControleMesaUtilitariosBalanca::btTestarLeituraClick() {
    btTestarLeitura->setEnabled(false);
    edPesoLido->clear();
    edResposta->clear();
    edMensagem->clear();
    try {
        if (!balanca_) throw Exception(erroConfiguracao_);
        TDAZaBAL& b = *balanca_;
        if (b.Ativo()) b.Desativar();
        b.Ativar();
        const double peso = b.LePeso(TimeOutLeitura());
        b.Desativar();
        edPesoLido->setText(QString::fromStdString(FormatFloat("0.000", peso)));
        edResposta->setText(QString::fromStdString(b.UltimaResposta()));
        // A result of zero or less is a reason code and not a weight; trunc cuts toward zero, so
        // -2.0 is passed on as -2.
        if (peso <= 0) edMensagem->setText(QString::fromStdString(MotivoPesoNaoLido(int(std::trunc(peso)))));
    } catch (const std::exception& e) {
        // The failure may have come between Ativar and Desativar. An error while switching off is
        // swallowed so that the first error is the one shown.
        if (balanca_ && balanca_->Ativo()) {
            try {
                balanca_->Desativar();
            } catch (const std::exception&) {
            }
        }
        MessageBox(std::string("Erro ao executar o teste, verifique as configurações! Detalhes do erro:\r\n") + e.what(),
                   "Atenção", DialogIcon::Error);
    }
    btTestarLeitura->setEnabled(true);
}

}  // namespace vantre
