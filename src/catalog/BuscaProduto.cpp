/*
 * Lets the operator pick a product in a search window and shows the description that belongs to a
 * code field. BuscaProdutoCampo chains the two: the chosen code goes into the field, and
 * MostraProdutoCodigo reads it back and looks it up, just as for a typed code. Search and lookup
 * are both bound to the company of ProjetoAtual and must get the same semCombos, or a chosen combo
 * would be refused by the lookup.
 */
#include "catalog/BuscaProduto.h"

#include <QLabel>
#include <QLineEdit>

#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"

namespace vantre {

bool BuscaCodigoProduto(QWidget* owner, bool semCombos, std::string& codigo) {
    // The left joins keep a product that has no unit, category or stock row; its quantity then
    // reads 0 through coalesce.
    TfrmBuscaRegistro busca(owner,
                            "select mat.mat_004, mat.mat_003, cat.cat_002, coalesce(sem.quantidade, 0) as quantidade,"
                            " uni.uni_002, mat.mat_008 from materiais mat"
                            " left join unidades uni on uni.uni_001 = mat.uni_001 and uni.emp_001 = mat.emp_001"
                            " left join categoria cat on cat.cat_001 = mat.cat_001 and cat.emp_001 = mat.emp_001"
                            " left join setor_estoque_material sem on sem.id_material = mat.mat_001"
                            " and sem.id_empresa = mat.emp_001 and sem.id_setor = mat.id_setor",
                            ArrayInt({0, 1, 2, 3, 4, 5}),
                            ArrayStr({"Código", "Produto", "Categoria", "Qtd. Estoque", "Unidade", "Preço"}), 0, 1,
                            std::string("mat.sit_001 = 4") + (semCombos ? " and mat.utiliza_combo = false" : "") +
                                " and mat.emp_001 = " + std::to_string(ProjetoAtual().iEmp),
                            800, 500, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    // The caller's codigo is written only past this test, so a cancelled search leaves it as it
    // was.
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    codigo = busca.valor_retorno.AsString();
    return true;
}

std::string DescricaoProdutoCodigo(const std::string& codigo, bool semCombos) {
    const std::string t = Trim(codigo);
    if (t.empty()) return {};
    std::string descricao;
    // Unlike the search, this does not filter by sit_001, so a typed code of a product the search
    // leaves out can still get its description.
    if (!BuscaValorString(descricao,
                          std::string("select mat_003 from materiais where mat_004 = :codigo and emp_001 = :emp") +
                              (semCombos ? " and utiliza_combo = false" : ""),
                          {t, ProjetoAtual().iEmp}, "Produto", true))
        return {};
    return descricao;
}

void MostraProdutoCodigo(QLineEdit* codigo, QLabel* descricao, bool semCombos) {
    const std::string texto = DescricaoProdutoCodigo(codigo->text().toStdString(), semCombos);
    descricao->setText(QString::fromStdString(texto));
    if (texto.empty()) codigo->clear();
}

void BuscaProdutoCampo(QWidget* owner, QLineEdit* codigo, QLabel* descricao, bool semCombos) {
    std::string escolhido;
    if (!BuscaCodigoProduto(owner, semCombos, escolhido)) return;
    codigo->setText(QString::fromStdString(escolhido));
    MostraProdutoCodigo(codigo, descricao, semCombos);
}

}  // namespace vantre
