#pragma once
// The price and discount rules of a sale line, the customer's credit limit and the running total
// of a sale. Sale types are the kind letters: "M" table, "C" tab, "D" delivery, "B" counter, any
// other the checkout. The weekday comes from the database server's date, the happy hour's time of
// day from the workstation's clock. Company of the login record. Rounding: base/Rounding.h.

#include <string>

namespace vantre {

// True with the product's happy-hour price when one applies now for the sale type; `valor` is
// left as it was otherwise.
bool PrecoHappyHour(const std::string& tipo_venda, int id_material, double& valor);

// True with today's promotion of the product for the sale type: its discount (for the size when
// `usa_tamanho`: "" standard, "P", "M", "G", "GG", "E") and discount type (0 percent, 1 amount per
// unit). Another size text raises Exception.
bool PromocaoDiaSemana(bool usa_tamanho, const std::string& tamanho, const std::string& tipo_venda, int id_material,
                       double& desconto, int& tipo_desconto);

// The line discount and total, half-even to 2 decimals: `tipo` 0 a percentage of (price x
// quantity + extra), 1 an amount per unit, other none; the remainder that keeps the total a whole
// cent unit price times the quantity moves from the discount to the total. `quantidade` is not 0.
void CalculaDescontoItem(int tipo, double& desconto, double& total, double desconto_informado, double quantidade,
                         double preco, double adicional);

// The customer's balance, limit and prepaid credit; true when the limit does not apply or
// balance + credit - valor stays within it. False with the outputs untouched when the customer
// does not exist.
bool VerificaLimiteCredito(double& saldo, double& limite, double& haver, int id_cliente, int id_empresa, double valor);

// The total of the sale's active lines (fn_total_itens_venda); 0 when it is not above 0.
double TotalItensVenda(int id_venda);

}  // namespace vantre
