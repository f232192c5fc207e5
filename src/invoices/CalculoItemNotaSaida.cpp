/*
 * Works out the amounts of an invoice line. CalcularItemNotaSaida picks the ICMS code and the
 * reduction, passes the line total to the three tax functions in fixed point and writes the
 * results back as doubles. The reduced base travels through the context, which outlives the call.
 */
#include "invoices/CalculoItemNotaSaida.h"

#include <cstdlib>

#include "base/Rounding.h"

namespace vantre {

namespace {

const TValorFixo kCem = TValorFixo::De(100);
// The raw value counts ten-thousandths, so 100 is 0.0100.
const TValorFixo kUmCentavo = TValorFixo::DeBruto(100);

// Pads with zeros to `largura` without ever cutting: 0 with width 2 gives "00", 101 stays "101".
std::string Digitos(int codigo, int largura) {
    std::string s = std::to_string(codigo < 0 ? -codigo : codigo);
    if (int(s.size()) < largura) s.insert(0, size_t(largura) - s.size(), '0');
    return codigo < 0 ? "-" + s : s;
}

void CalcularPISCOFINS(TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo& pr_BaseCalc, TValorFixo& pr_Valor) {
    pr_BaseCalc = pr_ValorProd;
    pr_Valor = TValorFixo::MultiplicaDivide(pr_Aliq, pr_ValorProd, kCem).Centavos();
}

}  // namespace

const char* const kObservacaoBaseReduzida =
    "BASE DE CALCULO DO ICMS REDUZIDO EM 90% CONFORME ARTIGO XI DO ANEXO II DO RICMS.";

void CalcularICMS(const std::string& ps_CST, TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo pr_RedBc,
                  TValorFixo& pr_Valor, TValorFixo* lr_Base_Reducao) {
    pr_Valor = TValorFixo();
    if (ps_CST == "00" || ps_CST == "20" || ps_CST == "90" || ps_CST == "101") {
        TValorFixo base = pr_ValorProd;
        if (ps_CST == "20" || ps_CST == "90") {
            // A line of 200.00 with a 90 percent reduction has a base of 20.00, and at 18 percent
            // a tax of 3.60.
            base = TValorFixo::MultiplicaDivide(pr_ValorProd, kCem - pr_RedBc, kCem);
            if (lr_Base_Reducao) *lr_Base_Reducao = base;
        }
        pr_Valor = TValorFixo::MultiplicaDivide(pr_Aliq, base, kCem);
        // 18 percent of 0.02 is 0.0036, which the rounding below would turn into zero; the floor
        // makes it 0.01.
        if (pr_Valor > TValorFixo() && pr_Valor < kUmCentavo) pr_Valor = kUmCentavo;
    }
    pr_Valor = pr_Valor.Centavos();
}

void CalcularPIS(const std::string&, TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo& pr_BaseCalc,
                 TValorFixo& pr_Valor) {
    CalcularPISCOFINS(pr_Aliq, pr_ValorProd, pr_BaseCalc, pr_Valor);
}

void CalcularCOFINS(const std::string&, TValorFixo pr_Aliq, TValorFixo pr_ValorProd, TValorFixo& pr_BaseCalc,
                    TValorFixo& pr_Valor) {
    CalcularPISCOFINS(pr_Aliq, pr_ValorProd, pr_BaseCalc, pr_Valor);
}

std::string CodigoICMSItem(const ItemNotaSaida& linha, int regime_empresa) {
    // With three digits a CSOSN can never equal "00", "20" or "90", so outside regime 3 only "101"
    // is taxed.
    return regime_empresa == 3 ? Digitos(linha.cst, 2) : Digitos(linha.csosn, 3);
}

bool CfopSemICMS(const std::string& cfop) { return cfop == "1917" || cfop == "2917"; }

void CalcularItemNotaSaida(ItemNotaSaida& l, ContextoItemNotaSaida& c) {
    l.valor_subtotal = l.quantidade * l.valor_unitario;
    const double bruto = l.valor_unitario * l.quantidade + l.valor_despesas;
    // A discount of 1.00 on 20.00 of goods plus 0.50 of costs gives 1 / 20.5, about 4.88 percent.
    const double perc = bruto > 0 ? l.valor_desconto / bruto * 100.0 : 100.0;
    const std::string codigo = CodigoICMSItem(l, c.regime_empresa);
    // On an outgoing line this replaces whatever reduction the line held; code "90" gets 0 here,
    // so its base is the full total.
    const double reducao = c.entrada ? l.icms_aliq_reducao : codigo == "20" ? 90.0 : 0.0;
    l.icms_aliq_reducao = reducao;
    const double total = l.valor_unitario * l.quantidade - l.valor_desconto + l.valor_despesas;
    if (c.entrada || l.efetuar_calculos) {
        const TValorFixo t = TValorFixo::De(total);
        TValorFixo icms, pis, cofins, base, baseCofins;
        CalcularICMS(codigo, TValorFixo::De(l.icms_aliq), t, TValorFixo::De(reducao), icms,
                     c.entrada ? nullptr : &c.lr_Base_Reducao);
        CalcularPIS(Digitos(l.cst_pis, 2), TValorFixo::De(l.pis_aliq), t, base, pis);
        CalcularCOFINS(Digitos(l.cst_cofins, 2), TValorFixo::De(l.cofins_aliq), t, baseCofins, cofins);
        if (c.entrada) {
            if (c.calcula_bases) {
                l.valor_base_icms = total;
                l.valor_base_pis_cofins = base.AsDouble();
            }
        } else {
            // For these codes CalcularICMS has just written the reduced base into the context; for
            // others the base is the total only when some tax resulted.
            if (codigo == "20" || codigo == "90")
                l.valor_base_icms = c.lr_Base_Reducao.AsDouble();
            else
                l.valor_base_icms = icms > TValorFixo() ? t.AsDouble() : 0.0;
            l.valor_base_pis_cofins = base.AsDouble();
        }
        l.valor_icms = icms.AsDouble();
        l.valor_pis = pis.AsDouble();
        l.valor_cofins = cofins.AsDouble();
        // Has to come after the assignments above, which would otherwise put the base and value
        // back.
        if (!c.entrada && CfopSemICMS(l.cfop)) {
            l.valor_base_icms = 0;
            l.valor_icms = 0;
        }
    }
    l.valor_desconto_perc = perc;
    l.valor_total = total;
}

double ValorProdutosLinha(double valor_total, double valor_desconto, double valor_despesas) {
    const auto cent = [](double v) { return RoundHalfEven(v, 2); };
    // Undoes the total: 19.50 less 0.50 of costs plus 1.00 of discount gives 20.00.
    return cent(cent(valor_total) - cent(valor_despesas) + cent(valor_desconto));
}

void LimpaTributos(ItemNotaSaida& l) {
    l.icms_aliq = l.valor_base_icms = l.icms_aliq_reducao = l.valor_icms = 0;
    l.mvast = l.valor_base_icms_sub = l.valor_icms_sub = 0;
    l.valor_base_ipi = l.ipi_aliq = l.valor_ipi = 0;
    l.valor_base_pis_cofins = l.pis_aliq = l.valor_pis = l.cofins_aliq = l.valor_cofins = 0;
}

}  // namespace vantre
