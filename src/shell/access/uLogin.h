#pragma once
// The login screen and the first-password dialog.

#include <QDialog>
#include <string>

#include "shell/forms/uPadrao.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantre {

// The object each company item of the login list carries.
struct TEmpresa {
    int iEMP = 0;
    std::string sEMP;
};

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* owner = nullptr);

    QLabel* lbVersao;
    QLabel* lbEmpresa;
    QComboBox* cbEmpresa;
    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btnEntrar;
    QPushButton* btnCancel;

    // The edition identifier (upper-cased) read at the last successful login: the main window's caption.
    std::string Identificador;

    // Fills the company list (run once when the screen is first shown).
    void FormShow();
    // Entrar: the checks and the login; true (and the screen accepted) on success.
    bool btnEntrarClick();
    // Looks the user up by login and verifies the password; fills the user fields of the login
    // record and the developer's texts.
    bool Valida_Usuario(const std::string& sUsuario, const std::string& sSenha);
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // An active user of this login without a stored password: asks the new one. False when the
    // login has a password.
    bool PrimeiraSenha(const std::string& login);
    bool preenchido_ = false;
};

class TfrmNovaSenha : public TfrmPadrao {
    Q_OBJECT
public:
    explicit TfrmNovaSenha(QWidget* owner = nullptr);
    QLineEdit* edNovaSenha;
    // A blank password is refused ("É necessário informar uma senha."), the dialog stays.
    bool Confirmar();
};

// Stores the hash of a new password for the user.
void GravaNovaSenha(int idUsuario, const std::string& senha);

}  // namespace vantre
