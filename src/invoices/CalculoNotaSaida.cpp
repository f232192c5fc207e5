#include "invoices/CalculoNotaSaida.h"

#include <set>

#include "base/Exception.h"
#include "invoices/TotaisNotaSaida.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre {

ContextoLinhaNota LeContextoLinhaNota(int id_nota, int id_empresa) {
    ContextoLinhaNota c;
    TQuery q;
    if (AbreSQL(q,
                "select coalesce(e.crt_codigo, 0) as crt_codigo, n.cfop, n.finalidade,"
                " coalesce(upper(es.est_003) = upper(cl.uf), false) as mesma_uf"
                " from nota_saida n join empresas e on e.emp_001 = n.id_empresa"
                " join clientes cl on cl.cli_001 = n.id_cliente and cl.emp_001 = n.id_empresa"
                " left join cidades ci on ci.cid_001 = e.cid_001 left join estados es on es.est_001 = ci.est_001"
                " where n.id_nota_saida = :id and n.id_empresa = :emp",
                {id_nota, id_empresa})) {
        c.regime_empresa = q.FieldByName("crt_codigo").AsInteger();
        c.cfop_nota = q.FieldByName("cfop").IsNull() ? std::string() : q.FieldByName("cfop").AsString();
        c.finalidade_nota = q.FieldByName("finalidade").AsInteger();
        c.mesma_uf_cliente = q.FieldByName("mesma_uf").AsBoolean();
    }
    return c;
}

void ExcluiItemNotaSaida(const std::string& tabela, int id_nota, int id_empresa, int item) {
    static const std::set<std::string> tabelas{"nota_saida_item", "nota_saida_doc_referenciado",
                                               "nota_saida_duplicata", "nota_saida_pagamentos"};
    if (!tabelas.count(tabela)) throw Exception("Tabela da nota desconhecida: " + tabela);
    TTransacao t;
    ExecutaSQLParametros("delete from " + tabela + " where id_nota_saida=:id and item=:item and id_empresa=:emp",
                         {id_nota, item, id_empresa});
    ReordenaItensNf(tabela, id_empresa, id_nota);
    t.Commit();
}

}  // namespace vantre
