#include "sales/uVendaSelecaoVendedor.h"

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "shell/Funcao_DB.h"
#include "shell/uProjeto.h"
#include "ui/DataGrid.h"

namespace vantre {

TfrmVendaSelecaoVendedor::TfrmVendaSelecaoVendedor(QWidget* owner) : TfrmVendaSelecao(owner, "Vendedor") {
    setObjectName("frmVendaSelecaoVendedor");
    lbDescricao->hide();
    if (!AbreSQL(qrVendedor, "select usu_001 as id_usuario, usu_002 as nome from usuarios where sit_001=4 and"
                             " b_funcao_vendedor order by usu_001")) {
        Tag = 0;
        MessageBox("Não foi encontrado nenhum usuário com a função de vendedor!", "Atenção", DialogIcon::Information);
        Abort();
    }
    MontaGrade(qrVendedor, {{"id_usuario", "Código", 80, {}, {}}, {"nome", "Nome", 280, {}, {}}});
    int linha = 0;
    if (qrVendedor.Locate("id_usuario", ProjetoAtual().iUsuario)) linha = qrVendedor.RecNo();
    qrVendedor.SetRecNo(linha);
    cxGrid1->SetCurrentRow(linha);
}

void TfrmVendaSelecaoVendedor::btConfirmarClick() {
    if (qrVendedor.IsEmpty()) return;
    if (cxGrid1->CurrentRow() >= 0) qrVendedor.SetRecNo(cxGrid1->CurrentRow());
    id_usuario = qrVendedor.FieldByName("id_usuario").AsInteger();
    nome_usuario = qrVendedor.FieldByName("nome").AsString();
    Confirma();
}

}  // namespace vantre
