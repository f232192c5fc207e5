#pragma once
// The detail screen of one register row: New, Edit, Delete, Save and Cancel over the row of a
// table, with the buttons following the state of the row, required fields, and the offer to
// inactivate a row whose delete the database refuses because it is in use.
//
// A child gives the table, the SELECT of the row (":<key>" parameters, and ":id_empresa" when
// the table belongs to a company), binds its editors to the row's fields, and calls Abre() at the
// end of its constructor.

#include <QMap>
#include <string>
#include <vector>

#include "base/DataSet.h"
#include "shell/forms/uFrmModelo.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantre {

class TfrmModeloCadastroSimples : public TfrmModelo {
    Q_OBJECT
public:
    enum class TEstado { Fechado, Navegando, Editando, Inserindo };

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
    std::string campo_chave, campo_chave2, campo_status;

    // The row being shown or edited (one row at most).
    TMemDataSet qrCadastro;
    TEstado Estado() const { return estado_; }

    void ValidaBotoes();
    bool btNovoClick();
    bool btEditarClick();
    // Posts the row (required fields checked first); false when refused.
    virtual bool btSalvarClick();
    void btCancelarClick();
    bool btExcluirClick();

protected:
    // Set by the child before Abre().
    std::string Tabela;      // the table (an identifier of our own)
    std::string SqlSelect;   // the row by its key parameters

    // Opens the row (key parameters := the ids) and appends a new one when the id is 0.
    void Abre();
    // Binds an editor to a field; `rotulo` is the field's display label for the required-field check.
    void Vincula(QLineEdit* editor, const std::string& campo, const std::string& rotulo, bool obrigatorio = false);
    // A list whose items carry the field's values (item data); no item chosen is an empty field.
    void Vincula(QComboBox* lista, const std::string& campo, const std::string& rotulo, bool obrigatorio = false);
    // A new row's values before it is shown (the child's defaults).
    virtual void NovoRegistro() {}
    // Writes the posted row; the default inserts the fields that hold values, or updates them by key.
    virtual void GravaRegistro(bool inserindo);
    // The database refused the delete (the row is in use): offers to inactivate it (status 3).
    virtual void ExclusaoRecusada();

private:
    struct Vinculo {
        QLineEdit* Editor;
        QComboBox* Lista;
        std::string Campo, Rotulo;
        bool Obrigatorio;
        QWidget* Controle() const;
        std::string Texto() const;  // the typed text, or the chosen item's value
    };
    void Carrega(int id, int id2);
    // " where <key> = :k1 [and <key2> = :k2]", the key values appended to `parametros`.
    std::string CondicaoChave(VariantArray& parametros) const;
    void MostraRegistro();
    void MudaEstado(TEstado e);
    std::vector<Vinculo> vinculos_;
    TEstado estado_ = TEstado::Fechado;
    int id_ = 0, id2_ = 0;
};

}  // namespace vantre
