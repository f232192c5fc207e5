/*
 * Settles the price a product is sold at, from its happy hour or from its own price list.
 * PrecoVendaProduto tries the happy hour first and builds the picker only when that gives nothing,
 * then reads Tag and `valor` from it, whether or not it was shown.
 */
#include "sales/uVendaSelecaoPreco.h"

#include "base/Dialogs.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/venda/uPrecos.h"
#include "ui/DataGrid.h"

namespace vantre {

TfrmVendaSelecaoPreco::TfrmVendaSelecaoPreco(QWidget* owner, int id_material) : TfrmVendaSelecao(owner, "Preço") {
    setObjectName("frmVendaSelecaoPreco");
    // The lateral values turn three price columns of one product into up to three rows. Prices 10,
    // null and 8 give "A vista" 10 and "Atacado" 8, as the null becomes 0 and is filtered out.
    AbreEscolhas(
        qrTamanhoMaterial,
        "select p.descricao, p.valor, m.mat_003 as desc from materiais m"
        " cross join lateral (values (1, 'A vista', coalesce(m.mat_008, 0.00)),"
        " (2, 'A prazo', coalesce(m.valor_tabela2, 0.00)), (3, 'Atacado', coalesce(m.valor_atacado, 0.00)))"
        " as p (ordem, descricao, valor)"
        " where m.mat_001 = :id and m.emp_001 = :emp and p.valor > 0 order by p.ordem",
        {id_material, ProjetoAtual().iEmp}, "Produto não encontrado!");
    MontaGrade(qrTamanhoMaterial, {{"descricao", "Opção", 240, {}, {}}, {"valor", "Valor", 110, {}, "#,##0.00"}});
    cxGrid1->SetCurrentRow(0);
    // This sets Tag to 1 and fills `valor` while still constructing, so the caller must not show
    // the dialog for a single row.
    if (qrTamanhoMaterial.RecordCount() == 1) btConfirmarClick();
}

void TfrmVendaSelecaoPreco::btConfirmarClick() {
    if (!LinhaAtual(qrTamanhoMaterial)) return;
    valor = qrTamanhoMaterial.FieldByName("valor").AsFloat();
    if (valor > 0) {
        Confirma();
        return;
    }
    MessageBox("Valor inválido!", "Atenção", DialogIcon::Information);
}

bool PrecoVendaProduto(QWidget* dono, const std::string& tipo_venda, int id_material, bool lista_precos,
                       double& valor) {
    // Works on a copy, so `valor` stays untouched when no happy-hour price applies.
    double hh = valor;
    if (PrecoHappyHour(tipo_venda, id_material, hh)) {
        valor = hh;
        return true;
    }
    if (!lista_precos) return false;
    TfrmVendaSelecaoPreco lista(dono, id_material);
    if (lista.qrTamanhoMaterial.RecordCount() > 1) ExibeModal(lista, "TfrmVendaSelecaoPreco");
    if (lista.Tag != 1) return false;
    valor = lista.valor;
    return true;
}

}  // namespace vantre
