/*
 * Lets the operator choose one of a product's five sizes and hands back the code, description and
 * price. The constructor opens a query with one row per size and shows it in a grid; confirming
 * copies the current row's code into tamanho. EscolheTamanhoProduto runs the picker modally, then
 * takes name and price from the caller's busca row, not from the grid.
 */
#include "sales/uVendaSelecaoTamanho.h"

#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre {

TfrmVendaSelecaoTamanho::TfrmVendaSelecaoTamanho(QWidget* owner, int id_material)
    : TfrmVendaSelecao(owner, "Tamanho") {
    setObjectName("frmVendaSelecaoTamanho");
    // The fixed list of values turns the one product row into five; ordem keeps P, M, G, GG, E,
    // which sorting by the letters would not.
    AbreEscolhas(
        qrTamanhoMaterial,
        "select m.mat_003 as desc, coalesce(t.tamanho = m.tamanho_padrao, false) as padrao, t.tamanho,"
        + SqlNomeTamanho("t.tamanho", "d") + "as desc_tamanho,"
        " case t.tamanho when 'P' then m.valor_tam_p when 'M' then m.valor_tam_m when 'G' then m.valor_tam_g"
        " when 'GG' then m.valor_tam_gg else m.valor_tam_extra end as valor"
        " from materiais m join desc_tamanho_material d on d.id_empresa = m.emp_001"
        " cross join (values (1, 'P'), (2, 'M'), (3, 'G'), (4, 'GG'), (5, 'E')) as t (ordem, tamanho)"
        " where m.mat_001 = :id and m.emp_001 = :emp order by t.ordem",
        {id_material, ProjetoAtual().iEmp}, "Produto não encontrado!");
    MontaGrade(qrTamanhoMaterial, {{"desc_tamanho", "Tamanho", 240, {}, {}}, {"valor", "Valor", 110, {}, "#,##0.00"}});
    SelecionaLinha("padrao");
}

void TfrmVendaSelecaoTamanho::btConfirmarClick() {
    if (!LinhaAtual(qrTamanhoMaterial)) return;
    tamanho = qrTamanhoMaterial.FieldByName("tamanho").AsString();
    Confirma();
}

bool EscolheTamanhoProduto(QWidget* dono, int id_material, const TDataSet& busca, std::string& tamanho,
                           std::string& descricao, double& valor) {
    TfrmVendaSelecaoTamanho picker(dono, id_material);
    ExibeModal(picker, "TfrmVendaSelecaoTamanho");
    // Up to here none of the three outputs has been touched.
    if (picker.Tag != 1) return false;
    tamanho = picker.tamanho;
    const std::string sufixo = SufixoTamanho(picker.tamanho);
    if (sufixo.empty()) {
        // Without a suffix valor keeps what the caller passed in.
        descricao = busca.FieldByName("descricao_old").AsString();
    } else {
        descricao = busca.FieldByName("descricao_" + sufixo).AsString();
        valor = busca.FieldByName("valor_tam_" + sufixo).AsFloat();
    }
    return true;
}

}  // namespace vantre
