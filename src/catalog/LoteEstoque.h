#pragma once
// What the stock adjustment and the stock transfer share: their "ALERTA" boxes, the refusals of a
// batch (one item kind per batch, each item once), the sector lists and the writing of a whole
// batch as one transaction.

#include <functional>
#include <string>

#include "base/DataSet.h"

class QComboBox;
class QWidget;

namespace vantre {

constexpr const char* kTituloAlerta = "ALERTA";

// An "ALERTA" box with a warning icon.
void Alerta(const std::string& texto);

enum class TRecusaLote { Nenhuma, TipoDiferente, Repetido };
// Why a new item cannot join the batch `lista` (whose item ids are in `campo_id`, kinds in
// `tipo_material`): its kind differs from the current row's, or the item is already listed (in
// any sector, with any movement kind); the refusal's box is shown. Nenhuma when it may join.
TRecusaLote RecusaItemLote(const TMemDataSet& lista, const std::string& campo_id, int id_item,
                           const std::string& tipo_material);

// The company's active stock sectors (id as the item's data, description as its text).
void PreencheSetoresAtivos(QComboBox* lista);
int SetorEscolhido(const QComboBox* lista);  // 0 when none is chosen

// The search dialog (800 x 500) over the active products (no combos) or the active ingredients
// that have a balance row in `id_setor`: true and the chosen item's code in `codigo`. Products
// show `coluna_preco` ("mat_008" the price, "mat_012" the cost) as "Preço".
bool PesquisaItemSetor(QWidget* owner, bool produtos, int id_setor, const std::string& coluna_preco,
                       std::string& codigo);

// Runs `grava` (the batch's movements) as one transaction, again as a whole when the server
// undoes it for a conflict with another workstation. A failure moves nothing: it is logged, shown
// ("ALERTA", the Portuguese text of its kind) and false is returned; the caller keeps its list.
bool GravaLoteEstoque(const std::function<void()>& grava, const std::string& descricao);

}  // namespace vantre
