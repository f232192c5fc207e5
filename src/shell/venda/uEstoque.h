#pragma once
// The one writer of stock: movements of products and recipe ingredients with the balance of each
// item in each stock sector; recipe and combo expansion; the costs and margins kept on entries.
// Everything runs on ConexaoPadrao() for the company of the login record.

#include <functional>
#include <string>
#include <vector>

#include "base/DateTime.h"

namespace vantre {

// `data` 1.0 exactly means now (the workstation's clock); `id_usuario` 0 the logged-in user.
// `tipo_item` "M" moves a product, any other text an ingredient. Sale, line, supplier, sector and
// destination ids not above 0 are stored as NULL; a movement without a sector changes the
// balance of sector 0. With `utiliza_combo` the combo's parts move in its place, into `id_setor`.
// One movement with all its expansions is written as a whole or not at all.
void MovimentaEstoque(int id_item, const std::string& tipo_movimento, const std::string& observacao,
                      double quantidade, int id_usuario, int id_venda, int id_vendaitem,
                      const std::string& tipo_item, bool movimenta_composicao, int id_fornecedor,
                      double valor_custo, double valor_venda, TDateTime data, bool atualiza_preco_venda,
                      bool utiliza_combo, int id_setor, int id_setor_destino);

// One line of a batch of plain movements (no sale, supplier, cost or price, no recipe or combo
// expansion): the item, "E" adds and any other kind subtracts, the sector and the destination
// sector it names (0: none).
struct LinhaMovimentoEstoque {
    int id_item = 0;
    std::string tipo_movimento;
    double quantidade = 0;
    int id_setor = 0;
    int id_setor_destino = 0;
};

// The batch as MovimentaEstoque would write it line by line (with item kind `tipo_item`, the
// observation, user and date given, and every other argument 0 or false), in a few set-based
// statements and as a whole: the movement rows in the order of the lines, the balances, and the
// margins and recipe costs that entries recompute.
void MovimentaEstoqueLote(const std::vector<LinhaMovimentoEstoque>& linhas, const std::string& tipo_item,
                          const std::string& observacao, int id_usuario, TDateTime data);

// mat_018 := (sale price / (cost + recipe cost) - 1) * 100, half-even to 2 decimals, when both
// are above 0.
void RecalculaMargemProduto(int id_material);
// For every product whose recipe uses the ingredient: its recipe cost and margin (not rounded).
void RecalculaProdutosComposicao(int id_composicao);
// The sum of ingredient cost * quantity over the product's recipe; 0 without a recipe.
double CustoComposicaoProduto(int id_material);

// The workstation key that turns the minimum-stock warning on for a sale kind ("M", "D", "C", "B",
// any other the checkout).
std::string ChaveAvisoEstoqueMinimo(const std::string& tipo_venda);
// The minimum-stock warning of a line being sold: when the key of the sale kind is on (read by
// `chaveLigada`) and the product's balance in its own sector less `qtd_mov` reaches its minimum
// (above 0), shows the product, its balance before the sale and the minimum. The sale goes on.
void AvisaEsoqueMinimo(int id_material, const std::string& tipo_venda, double qtd_mov,
                       const std::function<bool(const std::string&)>& chaveLigada);

}  // namespace vantre
