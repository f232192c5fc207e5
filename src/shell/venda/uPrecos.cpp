/*
 * Prices a sale line, checks a customer's credit and totals a sale. The happy-hour and promotion
 * lookups build column names from the weekday and the sale type, while ids, company and time
 * travel as query parameters. The line arithmetic touches no database, so a caller fetches the
 * discount and its type first and then passes them on.
 */
#include "shell/venda/uPrecos.h"

#include "base/Clock.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uVenda.h"

namespace vantre {

namespace {

// The three letters of the server's weekday: seg, ter, qua, qui, sex, sab, dom.
std::string DiaSemanaServidor() {
    static const char* const kDias[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sab"};  // DayOfWeek 1 = Sunday
    // DayOfWeek counts from 1, hence the minus one. These words become part of column names, so
    // changing one breaks the queries.
    return kDias[DayOfWeek(DataHoraServidor()) - 1];
}

}  // namespace

bool PrecoHappyHour(const std::string& tipo_venda, int id_material, double& valor) {
    // For "M" on a Monday this tests hh_dia_seg and hh_tipo_mesa; both ends of the time window
    // count as inside.
    const std::string sql = "select hh_valor from materiais where mat_001=:id and emp_001=:emp and hh_ativar "
                            "and hh_dia_" + DiaSemanaServidor() + " and hh_tipo_" + SufixoTipoVenda(tipo_venda) +
                            " and cast(:hora as time) between hh_inicial and hh_final";
    double v = 0;
    if (!BuscaValorFloat(v, sql, {id_material, ProjetoAtual().iEmp, FormatDateTime("hh:nn:ss", Clock::Now())}, "",
                         false))
        return false;
    valor = v;
    return true;
}

bool PromocaoDiaSemana(bool usa_tamanho, const std::string& tamanho, const std::string& tipo_venda, int id_material,
                       double& desconto, int& tipo_desconto) {
    std::string sufixo = "_padrao";
    if (usa_tamanho) {
        if (tamanho == "P") sufixo = "_tam_p";
        else if (tamanho == "M") sufixo = "_tam_m";
        else if (tamanho == "G") sufixo = "_tam_g";
        else if (tamanho == "GG") sufixo = "_tam_gg";
        else if (tamanho == "E") sufixo = "_tam_extra";
        else if (!tamanho.empty()) throw Exception("Tamanho inválido para a promoção: " + tamanho);
    }
    // Read once, so the discount column and the day flag name the same day even when midnight
    // passes.
    const std::string dia = DiaSemanaServidor();
    TQuery q;
    // When several promotions match, the one with the lowest id_promocao is used.
    if (!AbreSQL(q,
                 "select desconto_" + dia + sufixo + " as desconto, tipo_desconto from promocao where id_material=:id "
                 "and id_empresa=:emp and dia_" + dia + " and tipo_" + SufixoTipoVenda(tipo_venda) +
                     " order by id_promocao",
                 {id_material, ProjetoAtual().iEmp}))
        return false;
    desconto = q.FieldByName("desconto").AsFloat();
    tipo_desconto = q.FieldByName("tipo_desconto").AsInteger();
    return true;
}

// Price 10, quantity 3, extra 1 and 5 percent give a discount of 1.55 and a total of 29.45. The
// unit price rounds to 9.82, and 3 x 9.82 is 29.46, so the remainder 0.01 leaves a discount of
// 1.54 and a total of 29.46. Without any discount, the same line goes from 31.00 to 30.99 with a
// discount of 0.01.
void CalculaDescontoItem(int tipo, double& desconto, double& total, double desconto_informado, double quantidade,
                         double preco, double adicional) {
    if (tipo == 0)
        desconto = RoundHalfEven((preco * quantidade + adicional) * desconto_informado / 100, 2);
    else if (tipo == 1)
        desconto = RoundHalfEven(desconto_informado * quantidade, 2);
    else
        desconto = 0;
    total = RoundHalfEven(preco * quantidade - desconto + adicional, 2);
    // The remainder is exact to the quantity's decimals; what lies beyond is binary noise.
    const double resto = RoundHalfEven(RoundHalfEven(total / quantidade, 2) * quantidade - total, 6);
    // Less than half a cent is ignored: a total of 10.00 for 0.333 units leaves -0.00001 and stays
    // 10.00.
    if (resto >= 0.005 || resto <= -0.005) {
        desconto -= resto;
        total += resto;
    }
}

bool VerificaLimiteCredito(double& saldo, double& limite, double& haver, int id_cliente, int id_empresa, double valor) {
    TQuery q;
    if (!AbreSQL(q,
                 "select coalesce(limite_credito, 0.00) as limite, coalesce(saldo_atual, 0.00) as saldo, "
                 "coalesce(em_haver, 0.00) as haver, coalesce(b_limite_fiado, false) as aplica from clientes "
                 "where cli_001=:cli and emp_001=:emp",
                 {id_cliente, id_empresa}))
        return false;
    saldo = q.FieldByName("saldo").AsFloat();
    limite = q.FieldByName("limite").AsFloat();
    haver = q.FieldByName("haver").AsFloat();
    // The outputs are already filled here, so a customer without a limit still gets the three
    // amounts.
    if (!q.FieldByName("aplica").AsBoolean()) return true;
    // With balance -50, credit 10 and limit 100, a sale of 60 reaches exactly -100 and passes,
    // while 70 fails. Rounding keeps binary noise from refusing the exact limit.
    return RoundHalfEven(saldo + haver - valor, 2) >= -limite;
}

double TotalItensVenda(int id_venda) {
    double total = 0;
    BuscaValorFloat(total, "select vlr from fn_total_itens_venda(:venda, :emp)", {id_venda, ProjetoAtual().iEmp}, "",
                    false);
    return total > 0 ? total : 0;
}

}  // namespace vantre
