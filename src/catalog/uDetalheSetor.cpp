/*
 * Edits one row of setor_estoque for the current company. The constructor builds the two fields
 * and sets the table, select, bindings and references that the base form works from, then opens
 * the record. NovoRegistro fills the columns of a new row that the operator does not type.
 */
#include "catalog/uDetalheSetor.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TfrmDetalheSetor::TfrmDetalheSetor(QWidget* owner, int id_setor)
    : TfrmModeloCadastroSimples(owner, "id_setor", "id_situacao", id_setor, true, true, true) {
    setObjectName("frmDetalheSetor");
    setWindowTitle("Setor");
    auto* f = new QFormLayout(pnPrincipal);
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 50);
    Tabela = "setor_estoque";
    SqlSelect = "select id_setor, id_empresa, descricao, id_situacao from setor_estoque"
                " where id_setor = :id_setor and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_setor", "Código").Exibe();
    Vincula(edDescricao, "descricao", "Descrição", true);
    // The third argument is the column holding the company: materiais calls it emp_001, the tables
    // below id_empresa.
    Referencia("materiais", "id_setor", "emp_001");
    for (const char* tabela : {"composicao", "setor_estoque_material", "setor_estoque_composicao", "movimentoestoque",
                               "movimento_estoque_composicao"})
        Referencia(tabela, "id_setor", "id_empresa");
    resize(420, 150);
    // Called here and not in the base constructor, where a virtual call would not yet reach this
    // class's NovoRegistro.
    Abre();
}

void TfrmDetalheSetor::NovoRegistro() {
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("id_setor", ProximoCodigo("setor_estoque", "id_setor", ProjetoAtual().iEmp, "id_empresa", ""));
    DefineCampo("id_situacao", 4);
}

bool TfrmDetalheSetor::btExcluirClick() {
    if (!btExcluir->isEnabled()) return false;
    // Checked before the base class gets to act, so sector 1 never reaches its delete code.
    if (Campo("id_setor").AsInteger() == 1) {
        MessageBox("Este registro é reservado pelo sistema e não pode ser excluído!", "Atenção", DialogIcon::Warning);
        return false;
    }
    return TfrmModeloCadastroSimples::btExcluirClick();
}

}  // namespace vantre
