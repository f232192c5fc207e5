#pragma once
// The supervisor confirmation dialog: an active user holding the right asked for identifies himself
// with login and password.

#include <QDialog>
#include <string>

class QLineEdit;
class QPushButton;

namespace vantre {

class TfrmConfirmacaoSenha : public QDialog {
    Q_OBJECT
public:
    TfrmConfirmacaoSenha(QWidget* owner, const std::string& campo_permissao);

    std::string campo_permissao;
    int id_usuario_retorno = 0;
    int Tag = 0;

    QLineEdit* edUsuario;
    QLineEdit* edSenha;
    QPushButton* btCancela;
    QPushButton* btConfirma;

    // Confirma: true (and the dialog accepted) when a user holding the right identified himself.
    bool Confirma();
    void Cancela();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace vantre
