#pragma once
// An invoice's header kept consistent with its lines: the freight and insurance spread
// over the active lines (RateiaFreteSeguro), the header totals summed from the lines
// (AtualizaTotalNota) and the child rows renumbered 1..n after a deletion (ReordenaItensNf). The
// calculations are plain functions on rows; the forms on the database read the rows of one
// invoice of one company and write them in one transaction (a savepoint inside the caller's), for
// either kind of invoice (an outgoing one when no kind is given).

#include <string>
#include <vector>

#include "invoices/CalculoItemNotaSaida.h"
#include "shell/db/Conexao.h"

namespace vantre {

struct TipoNota;

// Spreads freight F and insurance S over the lines with id_situacao 4 in ascending item order:
// insurance by value (line total / P, the products value, 0.01 when it is 0), freight by gross
// weight (peso_unitario_bruto x quantidade) when the active lines weigh anything, else by value.
// Each share is rounded to the cent (halves to even) and what the shares miss of F and S goes to
// the first active line (what they exceed comes off it, never below 0, then off the next), so the
// lines add up to the header. False when no line is active (then nothing changes).
bool RateiaFreteSeguro(std::vector<ItemNotaSaida>& linhas, double F, double S, double P);

// The header fields the totalling reads (frete, seguro, produtos) and writes.
struct TotaisNotaSaida {
    double valor_frete = 0, valor_seguro = 0, valor_produtos = 0;
    double valor_icms = 0, valor_base_icms = 0, valor_icms_sub = 0, valor_base_icms_sub = 0, valor_ipi = 0;
    double valor_despesas = 0, valor_desconto = 0, valor_icms_retido = 0, valor_pis = 0, valor_cofins = 0;
    double valor_total = 0;
};

// The header totals of `linhas` (all lines, any status): the sums of the same line columns, each
// line's value first rounded to the cent as the line stores it (halves to even), products = the
// sum of the lines' ValorProdutosLinha, withheld ICMS 0, and total = freight + the line totals +
// insurance (neither IPI nor substitution). The header so matches the invoice's items to the cent.
void SomaTotaisNotaSaida(const std::vector<ItemNotaSaida>& linhas, TotaisNotaSaida& totais);

// The lines of one invoice in item order (every column of ItemNotaSaida; those an incoming line
// has not as their defaults).
std::vector<ItemNotaSaida> LerItensNota(const TipoNota& tipo, int id_empresa, int id_nota,
                                        TConexao& conexao = ConexaoPadrao());
std::vector<ItemNotaSaida> LerItensNotaSaida(int id_empresa, int id_nota_saida, TConexao& conexao = ConexaoPadrao());
// Inserts the line, or replaces the row of the same invoice and item; money rounded to the cent and
// rates, quantities and prices to four decimals, halves to even.
void GravarItemNotaSaida(const ItemNotaSaida& linha, TConexao& conexao = ConexaoPadrao());

// RateiaFreteSeguro on the invoice's stored lines with the header's F, S and P; writes each active
// line's valor_frete and valor_seguro.
void RateiaFreteSeguro(const TipoNota& tipo, int id_empresa, int id_nota, double F, double S, double P,
                       TConexao& conexao = ConexaoPadrao());
void RateiaFreteSeguro(int id_empresa, int id_nota_saida, double F, double S, double P,
                       TConexao& conexao = ConexaoPadrao());
// The apportionment with the header's freight, insurance and (previous) products value held in
// `totais`, then `totais` filled from the stored lines (the caller stores the header).
void AtualizaTotalNota(const TipoNota& tipo, int id_empresa, int id_nota, TotaisNotaSaida& totais,
                       TConexao& conexao = ConexaoPadrao());
void AtualizaTotalNota(int id_empresa, int id_nota_saida, TotaisNotaSaida& totais,
                       TConexao& conexao = ConexaoPadrao());
// Writes the totals of `totais` into the header row.
void GravarTotaisNotaSaida(int id_empresa, int id_nota_saida, const TotaisNotaSaida& totais,
                           TConexao& conexao = ConexaoPadrao());

// Renumbers 1..n, in their old order, the rows of one invoice in `tabela`: a child table of either
// kind ("nota_saida_item", "nota_entrada_duplicata" ...; any other name: Exception, nothing run).
void ReordenaItensNf(const std::string& tabela, int id_empresa, int id_nota, TConexao& conexao = ConexaoPadrao());

}  // namespace vantre
