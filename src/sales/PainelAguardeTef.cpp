/*
 * Builds and drives the panel a closing screen shows while it waits for the card-payment manager:
 * two bold, wrapped message labels and a fixed Esc hint. Mostra takes the keyboard focus when
 * showing and empties both labels when hiding, so one wait's messages do not carry over to the
 * next. HabilitaTela reaches the screen through the parent widget, and InterrompeEspera only
 * requests the interruption after a confirmation.
 */
#include "sales/PainelAguardeTef.h"

#include <QLabel>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "shell/venda/TelaTef.h"

namespace vantre {

TPainelAguardeTef::TPainelAguardeTef(QWidget* tela) : QFrame(tela) {
    setObjectName("pAguardeTef");
    setFrameShape(QFrame::Panel);
    auto* aguarde = new QVBoxLayout(this);
    lMensagemOperador = new QLabel(this);
    lMensagemOperador->setObjectName("lMensagemOperador");
    lMensagemCliente = new QLabel(this);
    lMensagemCliente->setObjectName("lMensagemCliente");
    for (QLabel* l : {lMensagemOperador, lMensagemCliente}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        aguarde->addWidget(l);
    }
    auto* esc = new QLabel(QString::fromUtf8("Esc: parar de aguardar o Gerenciador TEF"), this);
    esc->setAlignment(Qt::AlignCenter);
    aguarde->addWidget(esc);
    hide();
}

void TPainelAguardeTef::Mostra(bool mostra) {
    if (mostra) {
        show();
        setFocus();
    } else {
        hide();
        lMensagemOperador->clear();
        lMensagemCliente->clear();
    }
}

void TPainelAguardeTef::MostraMensagem(bool operador, const std::string& mensagem) {
    (operador ? lMensagemOperador : lMensagemCliente)->setText(QString::fromStdString(mensagem));
}

std::string TPainelAguardeTef::MensagemOperador() const { return lMensagemOperador->text().toStdString(); }

void TPainelAguardeTef::HabilitaTela(bool habilitada) {
    if (!parentWidget()) return;
    // Direct children are enough, since Qt disables everything inside a disabled widget. The panel
    // itself is skipped, or it would stop receiving the Esc key.
    for (QWidget* w : parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != this) w->setEnabled(habilitada);
}

void TPainelAguardeTef::InterrompeEspera() {
    // Only an explicit Yes requests the interruption; any other result goes on waiting.
    if (MessageBox("Parar de aguardar a resposta do Gerenciador TEF?\nUma transação aprovada depois disso será "
                   "desfeita na próxima inicialização.",
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) == DialogResult::Yes)
        SolicitaInterrupcaoTef();
}

}  // namespace vantre
