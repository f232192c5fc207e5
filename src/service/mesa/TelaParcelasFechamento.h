#pragma once
// The payment controls both service closing screens share (a table's and a delivery order's):
// the payment line built from a handler's values, the form's fiscal code, the payment buttons with
// their menus, and the grid of the payment lines with each row's delete button.

#include <functional>
#include <string>
#include <vector>

#include "sales/ParcelasPagamento.h"

class QMenu;
class QPushButton;
class QTableWidget;
class QWidget;

namespace vantre {

// The line insereParcela adds.
PagamentoFechamento NovaParcela(int id_formapgto, const std::string& desc_formapgto, double valor,
                                const std::string& nro_autorizacao, bool flag_dinheiro, bool flag_antecipado,
                                bool flag_fiado, const std::string& cod_bandeira, const std::string& desc_bandeira,
                                int sfi_codigo, bool flag_tef, bool flag_pos);

// The form's sfi_codigo (0 when missing).
int SfiCodigoForma(int id_formapgto, int id_empresa);

struct ControlesPagamento {
    QPushButton *dinheiro, *cheque, *fiado, *credito, *debito, *outra;
    QMenu *menu_credito, *menu_debito, *menu_outra;
};

// Enables the buttons and fills the menus from `b`: "Crédito" and "Débito" hold "TEF" and "POS"
// (named "miTEF"/"miPOS", disabled without their form), "Outra" one item a form. `marca_outras`:
// the "Outra" items are named and enabled the same way. Choosing an item calls `escolhe` with its
// form, "Crédito ", "Débito " or "", and its caption.
void MontaBotoesPagamento(QWidget* tela, const ControlesPagamento& c, const BotoesPagamento& b, bool marca_outras,
                          const std::function<void(int, const char*, const std::string&)>& escolhe);

// One grid row a line (form, amount, authorisation, delete button "btExcluirParcelaN" that calls
// `exclui` with its row). `trava_antecipadas`: an advance line's button is disabled.
void MostraGradeParcelas(QWidget* tela, QTableWidget* grid, const std::vector<PagamentoFechamento>& lista,
                         bool trava_antecipadas, const std::function<void(int)>& exclui);

}  // namespace vantre
