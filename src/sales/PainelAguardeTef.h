#pragma once
// The wait panel of a closing screen while the card-payment manager works: the manager's messages
// to the operator and to the customer, and "Esc" to stop waiting (asked first). The screen's other
// controls are disabled while the manager blocks input; the panel keeps the keyboard.

#include <QFrame>
#include <string>

class QLabel;

namespace vantre {

class TPainelAguardeTef : public QFrame {
    Q_OBJECT
public:
    explicit TPainelAguardeTef(QWidget* tela);

    QLabel* lMensagemOperador;
    QLabel* lMensagemCliente;

    // Shown (with the focus) or hidden (its messages cleared).
    void Mostra(bool mostra);
    void MostraMensagem(bool operador, const std::string& mensagem);
    std::string MensagemOperador() const;
    // The screen's direct children but this panel enabled or not.
    void HabilitaTela(bool habilitada);
    // Esc while shown: confirmed, the card-payment module stops waiting for the manager.
    void InterrompeEspera();
};

}  // namespace vantre
