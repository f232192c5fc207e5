#pragma once
// What the touch sale screens show as picture buttons: the category row (the company's active
// categories that have active products, the one with most products first) and the products.

#include <string>
#include <vector>

#include "shell/db/Query.h"
#include "ui/GradeBotoes.h"

namespace vantre {

// qrCategoria of the touch screens: id_categoria, descricao, b_exibir_icone, arquivo_img,
// nro_produtos.
void AbreCategoriasTouch(TQuery& categorias);
// The buttons of the categories: each its name with its picture when it is to be shown.
std::vector<TGradeBotoes::Item> BotoesCategorias(TQuery& categorias);
// The buttons of a product list: each the field `descricao` with the picture named by `arquivo_img`.
std::vector<TGradeBotoes::Item> BotoesProdutos(TQuery& produtos);

}  // namespace vantre
