#pragma once
// The user detail: one row of `usuarios` with its rights, created, edited, deleted or inactivated.
// The password is never shown: the field sets a new one, stored as its hash; left empty while
// editing a user who has one, the stored password stays.
//
// While a user is being edited, the screen holds a transaction of its own connection with the
// row locked ("for update nowait"), so a second workstation that tries to edit the same user is
// refused at once; the save runs inside that transaction and ends it.

#include <map>
#include <memory>
#include <string>

#include "base/DataSet.h"
#include "shell/db/Conexao.h"
#include "shell/forms/uFrmModelo.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vantre {

class TTransacao;

class TfrmDetalheUsuario : public TfrmModelo {
    Q_OBJECT
public:
    enum class TEstado { Fechado, Navegando, Editando, Inserindo };

    // Refuses (EAbort after its box) when no one holding b_acesso_usuarios identifies himself,
    // or when the user is the administrator and the one who identified himself is not.
    TfrmDetalheUsuario(QWidget* sender, int id_usuario);
    ~TfrmDetalheUsuario() override;

    int id_usuario_alteracao = 0;

    QLineEdit* edCodigo;
    QLineEdit* edNome;
    QLineEdit* edLogin;
    QLineEdit* edSenha;
    std::map<std::string, QCheckBox*> Direitos;  // by column
    QPushButton* btCancelar;
    QPushButton* btSalvar;
    QPushButton* btExcluir;
    QPushButton* btEditar;
    QPushButton* btNovo;
    QPushButton* btCopiarPermissoes;

    TMemDataSet qrUsuario;  // the row (one at most)
    TEstado Estado() const { return estado_; }

    bool TemEsseCampoAi(const std::string& campo) const;
    void ValidaBotoes();
    bool btNovoClick();
    // Locks the row for this screen; false (with the message) when another workstation holds it.
    bool btEditarClick();
    // The checks, then the write; false (the row still in editing) when refused.
    bool btSalvarClick();
    void btCancelarClick();
    bool btExcluirClick();
    // Picks the model user in the search dialog, then CopiaPermissoesDe.
    void btCopiarPermissoesClick();
    // Asks, then copies every right of that user into the edited row (b_adm false); not saved.
    bool CopiaPermissoesDe(int id_origem);

private:
    void Carrega(int id);
    void MostraRegistro();
    void LeTela();
    void MudaEstado(TEstado e);
    void LiberaBloqueio();
    void Grava(bool inserindo);
    TConexao& ConexaoEdicao();

    TEstado estado_ = TEstado::Fechado;
    int id_ = 0;
    std::string senhaArmazenada_;
    TConexao conexaoEdicao_;
    std::unique_ptr<TTransacao> bloqueio_;
};

}  // namespace vantre
