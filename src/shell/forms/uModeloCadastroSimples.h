#pragma once
// The record screen of a simple register: New, Edit, Delete, Save and Cancel over one row of a
// table (TRegistroCadastro), the buttons following the state of the row, required fields, and the
// offer to inactivate a row whose delete the database refuses because it is in use.
//
// A child sets the table, the SELECT of its row and its key columns (the constructor's key and
// status names are kept), binds its editors to the row's fields, adds its rules and checks, and
// calls Abre() at the end of its constructor.

#include <string>

#include "shell/forms/uFrmModelo.h"
#include "shell/forms/uRegistroCadastro.h"

class QPushButton;
class QWidget;

namespace vantre {

class TfrmModeloCadastroSimples : public TfrmModelo, public TRegistroCadastro {
    Q_OBJECT
public:
    TfrmModeloCadastroSimples(QWidget* sender, const std::string& nome_campo_chave,
                              const std::string& nome_campo_status, int id_tabela, bool permite_novo,
                              bool permite_editar, bool permite_excluir, const std::string& nome_campo_chave2 = {},
                              int id_tabela2 = 0);

    QPushButton* btCancelar;
    QPushButton* btSalvar;
    QPushButton* btExcluir;
    QPushButton* btEditar;
    QPushButton* btNovo;

    bool permite_novo, permite_editar, permite_excluir;

    // Buttons by state: closed, only "Novo" (when allowed); browsing, "Novo", and "Editar" and
    // "Excluir" when a row is shown (when allowed); editing or inserting, only "Salvar" and
    // "Cancelar".
    void ValidaBotoes() override;
    virtual bool btNovoClick();
    // Invokable by name: callers that open a row for change press "Editar" themselves.
    Q_INVOKABLE virtual bool btEditarClick();
    // Posts the row (the base's checks first); false when refused. Children run their own checks
    // first and then call it.
    virtual bool btSalvarClick();
    virtual void btCancelarClick();
    // The question (PerguntaExclusao), then the delete.
    virtual bool btExcluirClick();
    // Escape and "Cancelar" ask first only when the row holds changes not saved (a new row left
    // as it was started asks nothing).
    bool AlteracoesPendentes() const override { return TfrmModelo::AlteracoesPendentes() && Alterado(); }

protected:
    std::string PerguntaExclusao = "Confirma a exclusão do registro? Esta ação não pode ser desfeita";
    // Opens the row of the constructor's key; appends a new one when it is 0.
    void Abre();

private:
    int id_inicial_, id2_inicial_;
};

}  // namespace vantre
