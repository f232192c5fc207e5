/*
 * Reads from the database what a line's calculation needs to know of its invoice, and deletes a
 * line. Incoming and outgoing notes share the code through TipoNota, which supplies the table's
 * key and the direction.
 */
#include "invoices/CalculoNotaSaida.h"

#include "base/Exception.h"
#include "invoices/TipoNota.h"
#include "invoices/TotaisNotaSaida.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre {

ContextoLinhaNota LeContextoLinhaNota(int id_nota, int id_empresa) {
    return LeContextoLinhaNota(kNotaSaida, id_nota, id_empresa);
}

ContextoLinhaNota LeContextoLinhaNota(const TipoNota& tipo, int id_nota, int id_empresa) {
    ContextoLinhaNota c;
    TQuery q;
    // The incoming query returns constants for the purpose and the same-state flag, so both
    // queries offer the same columns to the reading below. In the outgoing one, a company without
    // city or state still yields a row, with the flag false.
    const std::string sql =
        tipo.entrada
            ? "select coalesce(e.crt_codigo, 0) as crt_codigo, n.cfop, 0 as finalidade, false as mesma_uf"
              " from nota_entrada n join empresas e on e.emp_001 = n.id_empresa"
              " join fornecedor f on f.id_fornecedor = n.id_fornecedor and f.id_empresa = n.id_empresa"
              " where n.id_nota_entrada = :id and n.id_empresa = :emp"
            : "select coalesce(e.crt_codigo, 0) as crt_codigo, n.cfop, n.finalidade,"
              " coalesce(upper(es.est_003) = upper(cl.uf), false) as mesma_uf"
              " from nota_saida n join empresas e on e.emp_001 = n.id_empresa"
              " join clientes cl on cl.cli_001 = n.id_cliente and cl.emp_001 = n.id_empresa"
              " left join cidades ci on ci.cid_001 = e.cid_001 left join estados es on es.est_001 = ci.est_001"
              " where n.id_nota_saida = :id and n.id_empresa = :emp";
    // When no row is found the context goes back with its defaults.
    if (AbreSQL(q, sql, {id_nota, id_empresa})) {
        c.regime_empresa = q.FieldByName("crt_codigo").AsInteger();
        c.cfop_nota = q.FieldByName("cfop").IsNull() ? std::string() : q.FieldByName("cfop").AsString();
        c.finalidade_nota = q.FieldByName("finalidade").AsInteger();
        c.mesma_uf_cliente = q.FieldByName("mesma_uf").AsBoolean();
    }
    return c;
}

void ExcluiItemNota(const std::string& tabela, int id_nota, int id_empresa, int item) {
    const TipoNota& tipo = TipoNotaDaTabela(tabela);
    // The table name becomes part of the SQL text and cannot be a parameter, so only a child table
    // of the note type gets through.
    if (!TabelaFilha(tipo, tabela)) throw Exception("Tabela da nota desconhecida: " + tabela);
    TTransacao t;
    ExecutaSQLParametros("delete from " + tabela + " where " + tipo.chave + "=:id and item=:item and id_empresa=:emp",
                         {id_nota, item, id_empresa});
    // Renumbering shares the transaction with the delete, so both are committed together.
    ReordenaItensNf(tabela, id_empresa, id_nota);
    t.Commit();
}

}  // namespace vantre
