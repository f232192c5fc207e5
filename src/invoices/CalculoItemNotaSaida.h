#pragma once
// The tax calculation of an invoice line: ICMS, PIS and COFINS on the four-decimal fixed point, and
// the line calculation the item editors run at every change and the sale import runs on the lines
// it writes (total, discount percentage, the ICMS reduction of code 20 of an outgoing line, bases
// and values). IPI and ICMS substitution amounts are typed, never computed here.

#include <string>

#include "invoices/ValorFixo.h"

namespace vantre {

// ICMS of a line. Only the codes "00", "20", "90" and "101" are taxed: base = the line value, for
// "20" and "90" reduced by pr_RedBc percent (that reduced base also goes to *lr_Base_Reducao when
// given); value = pr_Aliq percent of the base, a value above 0 and below 0.01 becoming 0.01. The
// result is rounded to the cent, halves to even.
void CalcularICMS(const std::string& ps_CST, TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo pr_RedBc,
                  TValorFixo& pr_Valor, TValorFixo* lr_Base_Reducao = nullptr);
// PIS and COFINS: the base is the line value, the value pr_Aliq percent of it rounded to the cent,
// halves to even. The code is accepted and does not change the result.
void CalcularPIS(const std::string& ps_CST, TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo& pr_BaseCalc,
                 TValorFixo& pr_Valor);
void CalcularCOFINS(const std::string& ps_CST, TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo& pr_BaseCalc,
                    TValorFixo& pr_Valor);

// One row of nota_saida_item (or of nota_entrada_item, as far as the calculation and the totals
// read it) as the calculation and the writes see it (doubles, as stored).
struct ItemNotaSaida {
    int id_nota_saida = 0, id_empresa = 0, item = 0, id_material = 0, id_situacao = 4;
    std::string cfop;
    int cst = 0, csosn = 0;
    std::string ncm, cest, unidade;
    double quantidade = 1, valor_unitario = 0, valor_total = 0, valor_desconto = 0, valor_despesas = 0;
    double valor_frete = 0, valor_seguro = 0;
    bool b_icms_retido = false;
    double icms_aliq = 0, icms_aliq_reducao = 0, valor_base_icms = 0, valor_icms = 0;
    double mvast = 0, icms_aliq_sub = 0, valor_base_icms_sub = 0, valor_icms_sub = 0;
    double valor_icms_isento = 0, valor_icms_nao_trib = 0;
    int tipo_ipi = 0;
    double ipi_aliq = 0, valor_base_ipi = 0, valor_ipi = 0;
    int cst_pis = 0, cst_cofins = 0;
    double valor_base_pis_cofins = 0, pis_aliq = 0, cofins_aliq = 0, valor_pis = 0, valor_cofins = 0;
    double peso_unitario_liquido = 0, peso_unitario_bruto = 0;
    std::string serial, numeracao, complemento_descricao, codigo_anp;
    bool efetuar_calculos = true;

    // Shown, not stored: quantidade x valor_unitario, and the discount percentage.
    double valor_subtotal = 0, valor_desconto_perc = 0;
};

// What the line calculation knows of its invoice and keeps between two runs.
struct ContextoItemNotaSaida {
    int regime_empresa = 0;           // crt_codigo of the company (0 when null): 3 uses CST, others CSOSN
    TValorFixo lr_Base_Reducao;       // the reduced base of the last code "20" or "90"
    // An incoming line: the taxes are always worked out, with the line's own ICMS reduction; the
    // ICMS base (the line total) and the PIS/COFINS base are written only with `calcula_bases`
    // (the unit price changed since the operator typed a base); no CFOP clears the ICMS.
    bool entrada = false;
    bool calcula_bases = false;
};

// The line's ICMS code as the calculation reads it: regime 3 the CST with two digits ("00",
// "20"), otherwise the CSOSN with three ("101", "400").
std::string CodigoICMSItem(const ItemNotaSaida& linha, int regime_empresa);

// The line calculation on a line being inserted or edited: subtotal, discount percentage (100 when
// the gross value is not positive), the reduction of code "20" (90 %, 0 for any other code, also
// without automatic calculation), the total, and with efetuar_calculos the ICMS, PIS and COFINS
// bases and values (zero ICMS for CFOP 1917 and 2917). An incoming line as its context says.
// Amounts are left as computed; the write rounds them to the cent.
void CalcularItemNotaSaida(ItemNotaSaida& linha, ContextoItemNotaSaida& contexto);

// The products value of a line as the invoice shows it (its item's vProd): the line total less
// the other costs plus the discount, each to the cent (halves to even) as the line stores them,
// so that the invoice's products value, the sum of these, matches its items to the cent.
double ValorProdutosLinha(double valor_total, double valor_desconto, double valor_despesas);

// Every tax field of the line set to zero (automatic calculation turned off).
void LimpaTributos(ItemNotaSaida& linha);

// A CFOP of a return of goods in consignment or on approval ("1917", "2917"): no ICMS, CST 40 and
// CSOSN 400.
bool CfopSemICMS(const std::string& cfop);

// The note the invoice's complementary information takes when a line has CST 20 and it is empty.
extern const char* const kObservacaoBaseReduzida;

}  // namespace vantre
