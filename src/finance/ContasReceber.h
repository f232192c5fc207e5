#pragma once
// What the receivables screens read alike: the rows of the company's receivables with their
// interest rate, days overdue, open balance and payment status, the interest of an overdue one, and
// the names of the kinds of document.
//
// "Today" is the database server's date (DataHoraServidor), the one clock every workstation shares.

#include <string>

#include "base/DataSet.h"
#include "base/DateTime.h"
#include "base/Variant.h"

namespace vantre {

// Receivable statuses (creceber.id_situacao).
constexpr int kReceberAberto = 4, kReceberParcial = 13, kReceberRecebido = 7, kReceberCancelado = 2;

// The name of a kind of document: 0 "Boleto" ... 7 "Promissória", 8 "Depósito", 9 "Dinheiro";
// any other (or none) "Não informado".
std::string EspecieDescricao(const Variant& especie);
// The ten kinds in order, as the lists offer them.
const char* const* EspeciesDocumentoReceber();
constexpr int kQtdEspecies = 10;

// Whole calendar months overdue from `referencia` (the due date, or the last partial payment after
// it) to `hoje`: 0 when not after it; a month begun counts as one (10/01 to 11/01 is 1, to 10/02 is
// 1, to 11/02 is 2).
int MesesVencimento(TDateTime referencia, TDateTime hoje);

// The interest now of an overdue receivable (`dias_vencimento` 1 or more; none otherwise) on `base`
// at `taxa_juros` percent a month, by the company's kind: 1 the rate once on the base, whatever
// the days; 2 compound over `meses_vencimento` months; 3, 4 and any other none. Rounded to cents
// half to even, or with `abnt` by ABNT NBR 5891.
double JurosReceber(int tipo_calculo_juros, double taxa_juros, double base, int dias_vencimento,
                    int meses_vencimento, bool abnt);

// The company's interest kind (empresas.tipo_calculo_juros; 0 when the row is missing).
int TipoCalculoJurosEmpresa(int id_empresa);

// The list query of receivables: its parameters are :hoje (the server's date, first) and
// :id_empresa; the text ends in " where cr.id_empresa = :id_empresa", so a caller appends " and ..."
// conditions. Columns: the receivable's own that the screens show or check (id_creceber, nota,
// data, data_vencimento, documento, valor, valor_desconto, valor_acrescimo, valor_pago, id_cliente,
// id_situacao, data_cancelamento, data_pagamento, id_venda) and: taxa_juros (the customer's rate,
// or the company's when the customer's is 0 or none, when the company uses customer control; else
// 0), dias_vencimento (0 when due today or later; else the days since the due date or since the
// last partial payment when it is later), data_referencia_juros (that date), saldo (0 for a
// received one with a discount, else valor - valor_pago), cod_status_pag (0 received, 4 cancelled,
// 1 overdue, 2 due today, 3 other), especie_desc, nome_cliente, conta_desc and usuario_pagamento
// (who received it last).
std::string SqlContasReceber();

// Runs `sql` (SqlContasReceber with the caller's conditions; the values after :hoje and
// :id_empresa in `parametros`) with today's date and the login company, and puts its rows into
// `destino` (emptied; its fields those of the query, then `meses_vencimento` and the fields of
// `extras` in their order, Null).
void CarregaContasReceber(TMemDataSet& destino, const std::string& sql, const VariantArray& parametros,
                          const std::vector<TFieldDef>& extras);

}  // namespace vantre
