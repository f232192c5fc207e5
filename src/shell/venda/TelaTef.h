#pragma once
// What the card-payment module writes to the closing screen that is open: the card vouchers (all
// of them, and per payment line), the operator's and customer's messages, the wait panel, and the
// screen enabled or not while the manager blocks input. Closing screens register while they are
// open; the module writes to the first one in the fixed order of TOrdemTelaTef.

#include <string>
#include <vector>

namespace vantre {

// The closing screens in the order the module looks for an open one.
enum class TOrdemTelaTef { otCheckout = 0, otMesa = 1, otDelivery = 2, otPagamentoAntecipado = 3 };

class TelaTef {
public:
    virtual ~TelaTef() = default;
    // Lines to the voucher memo of payment line `linha` (1 to 3; another value: none) and to the
    // memo of all the closing's vouchers. A screen without line memos writes only the latter.
    virtual void AdicionaComprovante(int linha, const std::vector<std::string>& linhas) = 0;
    // The operator's or the customer's message (a screen without message labels shows it on the
    // wait panel); the operator's message as it shows now.
    virtual void MostraMensagem(bool operador, const std::string& mensagem) = 0;
    virtual std::string MensagemOperador() const = 0;
    // False for a screen that has no message labels and takes no messages (the delivery finishing).
    virtual bool RecebeMensagens() const { return true; }
    // The wait panel ("Esc" on it asks to stop waiting: SolicitaInterrupcaoTef).
    virtual void MostraAguardeTef(bool mostra) = 0;
    // The screen enabled or disabled while the manager blocks input.
    virtual void HabilitaTelaTef(bool habilitada) = 0;
};

// A closing screen registers when it opens and leaves when it closes (one per kind).
void RegistraTelaTef(TOrdemTelaTef ordem, TelaTef* tela);
void RemoveTelaTef(TelaTef* tela);
// The first open closing screen in the fixed order; `mensagem`: the first that takes messages.
// nullptr when none is open.
TelaTef* TelaTefAberta(bool mensagem = false);

// The operator asked (Esc on the wait panel, confirmed) to stop waiting for the manager's answer;
// the module takes the request once (Interromper of its wait) and clears it.
void SolicitaInterrupcaoTef();
bool TomaInterrupcaoTef();

}  // namespace vantre
