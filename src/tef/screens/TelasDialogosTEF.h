#pragma once
// The windows behind the TEF managers' questions (bound by VinculaDialogosTEF, DialogosTEF.h):
// a menu, a typed field that checks its answer before it closes, a message shown for a while or
// until the next one, the PIN-pad wait with its cancel button, and the PIX QR code. Controls are
// public and named (objectName too), so tests drive them as an operator would.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace vantre {

// The results a menu or a field ends with (Exec through the program's Dialogs).
inline constexpr int kTEFConfirmado = 1, kTEFCancelado = 2, kTEFVoltar = 3;

// A list of options; Enter or a double click takes the selected one. With `permiteVoltar` a
// "Voltar" button goes back to the manager's previous step.
class TfrmMenuTEF : public QDialog {
public:
    TfrmMenuTEF(const std::string& titulo, const std::vector<std::string>& opcoes, int itemInicial,
                bool permiteVoltar, const std::vector<std::string>& memo = {});

    QLabel* lTitulo = nullptr;
    QPlainTextEdit* mMemo = nullptr;  // the manager's screen lines, when it sent any
    QListWidget* lbOpcoes = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btVoltar = nullptr;
    QPushButton* btCancela = nullptr;

    int ItemSelecionado = -1;  // after Confirma: the chosen row

    void Confirma();
    void Cancela() { done(kTEFCancelado); }
    void Volta() { done(kTEFVoltar); }
};

// What a typed field asks for.
struct TDefinicaoCampoTEF {
    std::string Titulo;
    std::string Mascara;        // shown as the field's pattern; its "@" (or "9") count bounds the length
    std::string ValorInicial;
    int TamanhoMinimo = 0, TamanhoMaximo = 0;  // 0: no bound
    bool SomenteDigitos = false;
    bool Valor = false;         // an amount: digits and one decimal comma
    bool Oculto = false;        // the echo is masked (passwords)
    bool SomenteLeitura = false;
    bool AceitaVazio = true;
    bool PermiteVoltar = false;
    std::string MsgDadoMenor;   // the manager's text for an answer shorter than the minimum
};

// One typed value. Confirma checks the answer (length, then `Validacao`, which may rewrite it and
// returns the refusal's text or empty): refused, the text shows under the field and the dialog
// stays open; accepted, `Resposta` holds the answer and the dialog closes.
class TfrmCampoTEF : public QDialog {
public:
    explicit TfrmCampoTEF(const TDefinicaoCampoTEF& definicao);

    QLabel* lTitulo = nullptr;
    QLineEdit* edResposta = nullptr;
    QLabel* lAviso = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btVoltar = nullptr;
    QPushButton* btCancela = nullptr;

    std::function<std::string(std::string& resposta)> Validacao;
    std::string Resposta;

    bool Confirma();  // true when the answer was accepted
    void Cancela() { done(kTEFCancelado); }
    void Volta() { done(kTEFVoltar); }

private:
    TDefinicaoCampoTEF FDefinicao;
};

// The manager's messages to the operator and to the customer, in one window that stays on top.
class TfrmMensagemTEF : public QDialog {
public:
    TfrmMensagemTEF();

    QLabel* lMensagemOperador = nullptr;
    QLabel* lMensagemCliente = nullptr;
    QPushButton* btOK = nullptr;

    // Sets the operator's and/or the customer's text (an empty text clears it); the window shows
    // while either has text and hides when both are empty.
    void Mostra(const std::string& mensagem, bool operador, bool cliente);
    // Shows the message for `ms` milliseconds (pumping the screen), or until OK, Enter or Esc;
    // afterwards the window is as it was before.
    void MostraPorTempo(const std::string& mensagem, bool operador, bool cliente, int ms);

    // Tests shorten the timed messages (1.0: as the manager asked).
    static inline double EscalaTempo = 1.0;
};

// The wait while the PIN-pad works (card, password, chip, removal, QR code paid on the phone):
// what the PIN-pad is doing, the manager's last message, and "Cancelar". The wait ends when the
// manager stops asking for it (Fim, or a second without being asked).
class TfrmAguardaPinPadTEF : public QDialog {
public:
    TfrmAguardaPinPadTEF();

    QLabel* lOperacao = nullptr;
    QLabel* lMensagem = nullptr;
    QPushButton* btCancela = nullptr;

    bool Cancelado = false;

    // One round of the wait: shows the window with the operation's text, pumps the screen and
    // answers whether the operator cancelled (the window then closes).
    bool Aguarda(const std::string& operacao);
    void Fim();

    static constexpr int kFimSemChamadaMs = 1000;

private:
    QTimer* FFim = nullptr;
};

// The PIX QR code the customer pays with, and its text.
class TfrmQRCodeTEF : public QDialog {
public:
    TfrmQRCodeTEF();

    QLabel* lTitulo = nullptr;
    QLabel* imgQRCode = nullptr;
    QLabel* lDados = nullptr;

    // Shows the code of `dados`; empty hides the window. A text that does not fit a QR code
    // shows as text only.
    void Mostra(const std::string& dados);
};

}  // namespace vantre
