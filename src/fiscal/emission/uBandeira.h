#pragma once
// "Modo Cartão": the card brand, and when asked the authorisation number, of a payment taken on a
// card machine that is not linked to TEF. The form's Tag carries the request and the answer: set
// to 0 (brand only) or 1 (brand and authorisation) before showing; -1 while no button was used
// (the window closed otherwise); after "Confirma" the brand's code (1 to 27, 99 for "Outros" or a
// brand typed that is not in the list); after "Cancelar" 0. Tag takes the code only once the
// confirmation is accepted (an empty authorisation leaves it at -1).

#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

struct BandeiraCartaoPOS;

class TfrmBandeira : public QDialog {
public:
    explicit TfrmBandeira(QWidget* owner = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* cbxBandeira = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edNroAutorizacao = nullptr;
    QPushButton* btConfirma = nullptr;
    QPushButton* btCancela = nullptr;

    int Tag = 0;

    static constexpr int kAlturaSoBandeira = 255;
    static constexpr int kAlturaComAutorizacao = 290;

    void FormCreate();
    void FormShow();
    void btConfirmaClick();
    void btCancelaClick();
    // Enter and Esc as the operator uses them; true when the key was taken.
    bool FormKeyDown(QWidget* emFoco, int tecla);
    // The code of a brand's text: its position in the list plus one, 99 for "Outros" and for a text
    // that is not in the list.
    int CodigoBandeira(const std::string& texto) const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

// The closings' question (installed with DefinePerguntaBandeiraCartao, shell/venda/BandeiraCartao.h):
// the dialog shown modally through the program's Dialogs; Tag -1 shows "Bandeira não definida.";
// the code is written with two digits.
bool PerguntaBandeiraModoCartao(bool comAutorizacao, BandeiraCartaoPOS& resposta);

}  // namespace vantre
