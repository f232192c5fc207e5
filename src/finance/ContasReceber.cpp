#include "finance/ContasReceber.h"

#include <cmath>

#include "base/Rounding.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"

namespace vantre {

namespace {

const char* const kEspecies[kQtdEspecies] = {"Boleto",       "Cartão",      "Cheque",      "Crediário", "Débito Conta",
                                             "Duplicata",    "Nota avulsa", "Promissória", "Depósito",  "Dinheiro"};

// The kinds' names as one SQL expression over cr.especie (texts of our own).
std::string SqlEspecieDescricao() {
    std::string s = "case cr.especie";
    for (int i = 0; i < kQtdEspecies; ++i) s += " when " + std::to_string(i) + " then '" + kEspecies[i] + "'";
    return s + " else 'Não informado' end";
}

}  // namespace

std::string EspecieDescricao(const Variant& especie) {
    if (especie.IsNull() || especie.IsEmpty()) return "Não informado";
    const int e = especie.AsInteger();
    return e >= 0 && e < kQtdEspecies ? kEspecies[e] : "Não informado";
}

const char* const* EspeciesDocumentoReceber() { return kEspecies; }

int MesesVencimento(TDateTime referencia, TDateTime hoje) {
    referencia = DateOf(referencia);
    hoje = DateOf(hoje);
    if (!(hoje.Value > referencia.Value)) return 0;
    const DateParts r = DecodeDateTime(referencia), h = DecodeDateTime(hoje);
    int m = (h.Year - r.Year) * 12 + (h.Month - r.Month);
    if (m < 0) m = 0;
    while (IncMonth(referencia, m).Value < hoje.Value) ++m;
    while (m > 1 && IncMonth(referencia, m - 1).Value >= hoje.Value) --m;
    return m < 1 ? 1 : m;
}

double JurosReceber(int tipo_calculo_juros, double taxa_juros, double base, int dias_vencimento,
                    int meses_vencimento, bool abnt) {
    if (dias_vencimento < 1 || taxa_juros <= 0 || base <= 0) return 0;
    double juros = 0;
    if (tipo_calculo_juros == 1)
        juros = taxa_juros * 0.01 * base;
    else if (tipo_calculo_juros == 2)
        juros = base * std::pow(1 + taxa_juros * 0.01, meses_vencimento) - base;
    else
        return 0;
    return abnt ? RoundABNT(juros, 2) : RoundHalfEven(juros, 2);
}

int TipoCalculoJurosEmpresa(int id_empresa) {
    int tipo = 0;
    BuscaValorInteiro(tipo, "select tipo_calculo_juros from empresas where emp_001=:emp", {id_empresa}, "", false);
    return tipo;
}

std::string SqlContasReceber() {
    return "select cr.id_creceber, cr.nota, cr.data, cr.data_vencimento, cr.documento, cr.valor, cr.valor_desconto,"
           " cr.valor_acrescimo, cr.valor_pago, cr.id_cliente, cr.id_situacao, cr.data_cancelamento, cr.data_pagamento,"
           " cr.id_venda,"
           " case when e.b_utiliza_controle_cliente then coalesce(nullif(cli.taxa_juros, 0), e.taxa_juros, 0)"
           "  else 0 end::float8 as taxa_juros,"
           " case when coalesce(cr.data_vencimento::date >= :hoje::date, true) then 0"
           "  else greatest(0, :hoje::date - greatest(cr.data_vencimento::date, cr.data_pagamento::date)) end"
           "  as dias_vencimento,"
           " greatest(cr.data_vencimento::date, cr.data_pagamento::date)::timestamp as data_referencia_juros,"
           " case when cr.id_situacao = 7 and cr.valor_desconto > 0 then 0 else cr.valor - cr.valor_pago end as saldo,"
           " case when cr.id_situacao = 7 then 0 when cr.id_situacao = 2 then 4"
           "  when cr.data_vencimento::date < :hoje::date then 1 when cr.data_vencimento::date = :hoje::date then 2"
           "  else 3 end as cod_status_pag, " +
           SqlEspecieDescricao() +
           " as especie_desc, cli.cli_002 as nome_cliente, ct.descricao as conta_desc, up.usu_002 as usuario_pagamento"
           " from creceber cr"
           " join clientes cli on cli.cli_001 = cr.id_cliente and cli.emp_001 = cr.id_empresa"
           " left join conta ct on ct.id_conta = cr.id_conta and ct.id_empresa = cr.id_empresa"
           " left join usuarios up on up.usu_001 = cr.id_usuario_pagamento"
           " left join empresas e on e.emp_001 = cr.id_empresa"
           " where cr.id_empresa = :id_empresa";
}

void CarregaContasReceber(TMemDataSet& destino, const std::string& sql, const VariantArray& parametros,
                          const std::vector<TFieldDef>& extras) {
    VariantArray valores{DateOf(DataHoraServidor()), ProjetoAtual().iEmp};
    valores.insert(valores.end(), parametros.begin(), parametros.end());
    TQuery q;
    AbreSQL(q, sql, valores);
    destino.Clear();
    for (int i = 0; i < q.FieldCount(); ++i) destino.AddField(q.FieldDef(i).Name, q.FieldDef(i).Type, q.FieldDef(i).Size);
    const int meses = destino.FieldCount();
    destino.AddField("meses_vencimento", TFieldType::Integer);
    for (const TFieldDef& f : extras) destino.AddField(f.Name, f.Type, f.Size);
    const int ref = q.FieldIndex("data_referencia_juros"), dias = q.FieldIndex("dias_vencimento");
    const TDateTime hoje = valores[0].AsDateTime();
    for (q.First(); !q.Eof(); q.Next()) {
        destino.Append();
        for (int i = 0; i < q.FieldCount(); ++i) destino.SetValue(i, q.Value(i));
        destino.SetValue(meses, q.Value(dias).AsInteger() > 0 ? MesesVencimento(q.Value(ref).AsDateTime(), hoje) : 0);
    }
    destino.First();
}

}  // namespace vantre
