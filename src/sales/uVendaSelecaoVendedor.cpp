/*
 * Offers the sellers in a grid and keeps the chosen id and name in id_usuario and nome_usuario.
 * The constructor loads the list and preselects a row; confirming reads the dataset's current
 * record, and copies nothing while LinhaAtual reports no row.
 */
#include "sales/uVendaSelecaoVendedor.h"

#include "shell/db/uProjeto.h"
#include "ui/DataGrid.h"

namespace vantre {

TfrmVendaSelecaoVendedor::TfrmVendaSelecaoVendedor(QWidget* owner) : TfrmVendaSelecao(owner, "Vendedor") {
    setObjectName("frmVendaSelecaoVendedor");
    lbDescricao->hide();
    AbreEscolhas(qrVendedor,
                 "select usu_001 as id_usuario, usu_002 as nome from usuarios where sit_001=4 and b_funcao_vendedor"
                 " order by usu_001",
                 {}, "Não foi encontrado nenhum usuário com a função de vendedor!");
    MontaGrade(qrVendedor, {{"id_usuario", "Código", 80, {}, {}}, {"nome", "Nome", 280, {}, {}}});
    // Row 0 is the choice when the logged-in user is not listed; dataset and grid get the same
    // number so that they agree.
    int linha = 0;
    if (qrVendedor.Locate("id_usuario", ProjetoAtual().iUsuario)) linha = qrVendedor.RecNo();
    qrVendedor.SetRecNo(linha);
    cxGrid1->SetCurrentRow(linha);
}

void TfrmVendaSelecaoVendedor::btConfirmarClick() {
    if (!LinhaAtual(qrVendedor)) return;
    id_usuario = qrVendedor.FieldByName("id_usuario").AsInteger();
    nome_usuario = qrVendedor.FieldByName("nome").AsString();
    Confirma();
}

}  // namespace vantre
