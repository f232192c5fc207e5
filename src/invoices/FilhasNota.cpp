/*
 * Gives a new child row its number and its starting value, for outgoing and incoming invoices
 * alike. Table and key names are joined into the SQL text, where parameters cannot stand, so both
 * functions first pass the table through Filha, which raises for a name it does not know.
 */
#include "invoices/FilhasNota.h"

#include "base/Exception.h"
#include "invoices/TipoNota.h"
#include "shell/db/Funcao_DB.h"

namespace vantre {

namespace {

// A child table of either kind (its name is ours, never typed) and its kind.
const TipoNota& Filha(const std::string& tabela) {
    const TipoNota& tipo = TipoNotaDaTabela(tabela);
    if (!TabelaFilha(tipo, tabela)) throw Exception("Tabela da nota desconhecida: " + tabela);
    return tipo;
}

}  // namespace

int ProximoItemNota(const std::string& tabela, int id_nota, int id_empresa) {
    const TipoNota& tipo = Filha(tabela);
    int item = 1;
    // Rows 1, 2 and 4 give 5: a gap is not filled.
    BuscaValorInteiro(item,
                      "select coalesce(max(item), 0) + 1 from " + tabela + " where " + tipo.chave +
                          " = :id and id_empresa = :emp",
                      {id_nota, id_empresa}, "", false);
    return item;
}

double RestanteNota(const std::string& tabela, const std::string& coluna, int id_nota, int id_empresa) {
    const TipoNota& tipo = Filha(tabela);
    // The query below sums `valor` by name, so another column is refused.
    if (coluna != "valor") throw Exception("Coluna da nota desconhecida: " + coluna);
    const std::string chave = tipo.chave;
    double restante = 0;
    // A total of 1000.00 with instalments of 300.00 and 300.00 leaves 400.00; rows above the total
    // give a negative rest.
    BuscaValorFloat(restante,
                    "select n.valor_total - coalesce((select sum(d.valor) from " + tabela + " d where d." + chave +
                        " = n." + chave + " and d.id_empresa = n.id_empresa), 0) from " + tipo.cabecalho +
                        " n where n." + chave + " = :id and n.id_empresa = :emp",
                    {id_nota, id_empresa}, "", false);
    return restante;
}

}  // namespace vantre
