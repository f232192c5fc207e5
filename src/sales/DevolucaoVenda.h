#pragma once
// Goods brought back from a closed sale: the sales that still have something to return, the lines
// of one with what is still returnable, and the return itself (the returned quantities, the goods
// back into stock and the customer's prepaid credit or a cash exit), written as one whole. The sale
// row, its receivables and its fiscal document never change. Company of the login record.

#include <string>
#include <vector>

#include "base/DateTime.h"
#include "shell/db/Query.h"

namespace vantre {

// What the search term is matched against.
enum class FiltroDevolucao { Cliente, NumeroVenda, Cupom };

// The closed sales of the company whose sale date lies from `inicio` to `fim` plus one day (both
// inclusive) with a line still returnable, newest first: ven_001, ven_029, numero_cupom, ven_004,
// nome_cliente, valor (ven_009), tipo_venda (the kind's text), responsavel (the sale's opening
// user). The customer's name contains the term (any case); the sale number or the receipt equals it
// (an empty term: any above 0); a term that is no number lists nothing.
void AbreVendasDevolucao(TQuery& q, TDateTime inicio, TDateTime fim, FiltroDevolucao filtro,
                         const std::string& termo);

// The sale's lines that may still be returned (status other than 0, 2 and 3, something left):
// ite_001, descricao, ite_002, ite_005, quantidade_dev_anterior, quantidade_disponivel (ite_002 less
// what came back, to two decimals), mat_001, id_setor, utiliza_combo, with the sale's cli_001.
void AbreItensDevolucao(TQuery& q, int id_venda);

// The return's payment form: the company's lowest form marked b_devolucao. Without one, false (and,
// when asked, the lookup's message for "Forma de pagamento devolução").
bool FormaPagamentoDevolucao(int& forma, bool mostra_mensagem);

// One line of a return.
struct ItemDevolucao {
    int id_vendaitem = 0;
    double quantidade_devolucao = 0;
    int id_material = 0;
    int id_setor = 0;
    bool utiliza_combo = false;
};

// A line's unit value: its total over its quantity, half-even to two decimals.
double ValorUnitarioDevolucao(double ite_005, double ite_002);
// "Não é possível fazer a devolução do item %d pois a quantidade informada (%.3f) é maior que a
// disponível para devolução (%.3f)" when the request, to two decimals, exceeds what is available;
// empty otherwise.
std::string ExcessoDevolucao(int item, double pedida, double disponivel);

struct DadosDevolucao {
    int id_venda = 0;
    int id_usuario_dev = 0;          // the supervisor who authorised the returns of the search
    int id_formapag_devolucao = 0;
    double valor_devolucao = 0;
    bool credito_cliente = true;     // the customer's prepaid credit; false: a cash exit
    int id_cliente = 0;
    std::string nota;
    std::vector<ItemDevolucao> itens;
};

// Writes the return as one transaction: the credit ("H", "E") or the cash exit ("S", "D") in the
// login record's shift, then for each line its devolucaoitem row and its stock entry (recipes moved,
// the product's sector and combo flag). The sale's lines are locked and what is still returnable
// read again inside it, so two workstations never return the same goods twice; the sale must still
// be closed and the shift open. A refusal shows its message and writes nothing; a database error is
// raised with nothing written. True when the return was written.
bool GravaDevolucao(const DadosDevolucao& d);

}  // namespace vantre
