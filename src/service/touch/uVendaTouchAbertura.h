#pragma once
// The touch user dialog: the operator picks a user from large tiles and types that user's password
// on the on-screen keypad. Mode 1 opens a table or tab ("Abertura de Venda": the waiter, the
// covers and the persons); mode 3 authorises a protected action ("Informe o usuário": any active
// user holding the right column types the own password, and becomes the acting user). The
// password is verified against the chosen user's stored hash; the tile list holds no password.
// Tag 1 confirmed, with id_garcom and the covers and persons read by the caller.

#include <QDialog>
#include <string>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

class TTouchKeyboard;

class TfrmVendaTouchAbertura : public QDialog {
    Q_OBJECT
public:
    // No user to pick: "Não foi encontrado nenhum garçom!" and a silent abort. A right column that
    // is none of the users table's raises.
    TfrmVendaTouchAbertura(QWidget* owner, bool b_exige_senha_garcom, bool b_exige_couvert, int modo_tela,
                           const std::string& campo_permissao_usuario);

    int Tag = 0;
    bool b_exige_senha_garcom;
    bool b_exige_couvert;
    int modo_tela;
    std::string campo_permissao_usuario;
    int qtd_couvert_f = 0, qtd_couvert_m = 0, qtd_pessoas = 1;
    int id_garcom = 0;

    // The user list (qrGarcom): id, name and the right asked for (mode 3).
    struct Garcom {
        int id_garcom = 0;
        std::string nome_gacom;
        bool permissao = false;
    };
    std::vector<Garcom> qrGarcom;

    QLabel* lbTitulo;
    std::vector<QPushButton*> tiles;  // one per user, in list order
    QLabel* lbSenha;
    QLineEdit* edSenha;
    QGroupBox* gbCouvert;
    QLineEdit* edMasculino;
    QLineEdit* edFeminino;
    TTouchKeyboard* teclado;
    QPushButton* btConfirma;
    QPushButton* btCancelar;

    // Touching a user's tile (index in the list).
    void SelecionaGarcom(int indice);
    int Selecionado() const { return selecionado_; }
    // True when confirmed (the dialog closes with Tag 1); false keeps it open after its message.
    bool btConfirmaClick();
    void btCancelarClick();

    void reject() override;

private:
    int selecionado_ = 0;
};

// The touch authorisation: the dialog in mode 3 for `direito`; true and the authorising user in
// `id_usuario` when a user holding it typed the own password.
bool AutorizacaoTouch(QWidget* owner, const std::string& direito, int& id_usuario);

}  // namespace vantre
