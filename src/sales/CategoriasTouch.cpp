/*
 * Turns query rows into the picture buttons of the touch screens. AbreCategoriasTouch opens the
 * category query, and the two button builders walk a query from first to last and leave it on its
 * first record, so button order is row order.
 */
#include "sales/CategoriasTouch.h"

#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

// The inner join drops categories without active products, and the product count per category is
// what the rows are sorted by, then the name.
void AbreCategoriasTouch(TQuery& categorias) {
    AbreSQL(categorias,
            "select c.cat_001 as id_categoria, c.cat_002 as descricao, c.b_exibir_icone, c.arquivo_img,"
            " count(m.mat_001) as nro_produtos from categoria c join materiais m on m.emp_001 = c.emp_001 and"
            " m.cat_001 = c.cat_001 and m.sit_001 = 4 where c.emp_001 = :emp and c.sit_001 = 4"
            " group by c.cat_001, c.cat_002, c.b_exibir_icone, c.arquivo_img order by nro_produtos desc, c.cat_002",
            {ProjetoAtual().iEmp});
}

std::vector<TGradeBotoes::Item> BotoesCategorias(TQuery& categorias) {
    std::vector<TGradeBotoes::Item> itens;
    // The query must already be open here. A picture not to be shown becomes an empty name.
    for (categorias.First(); !categorias.Eof(); categorias.Next())
        itens.push_back({QString::fromStdString(categorias.FieldByName("descricao").AsString()),
                         categorias.FieldByName("b_exibir_icone").AsBoolean()
                             ? QString::fromStdString(categorias.FieldByName("arquivo_img").AsString())
                             : QString()});
    categorias.First();
    return itens;
}

std::vector<TGradeBotoes::Item> BotoesProdutos(TQuery& produtos) {
    std::vector<TGradeBotoes::Item> itens;
    // Unlike the categories, a product query that is not open yet is accepted and gives no
    // buttons.
    if (!produtos.Active()) return itens;
    for (produtos.First(); !produtos.Eof(); produtos.Next())
        itens.push_back({QString::fromStdString(produtos.FieldByName("descricao").AsString()),
                         QString::fromStdString(produtos.FieldByName("arquivo_img").AsString())});
    produtos.First();
    return itens;
}

}  // namespace vantre
