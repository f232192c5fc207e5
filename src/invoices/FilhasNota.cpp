#include "invoices/FilhasNota.h"

#include <set>

#include "base/Exception.h"
#include "shell/db/Funcao_DB.h"

namespace vantre {

namespace {

// Table and column names are ours, never typed.
const std::string& Tabela(const std::string& t) {
    static const std::set<std::string> tabelas{"nota_saida_item", "nota_saida_doc_referenciado",
                                               "nota_saida_duplicata", "nota_saida_pagamentos"};
    if (!tabelas.count(t)) throw Exception("Tabela da nota desconhecida: " + t);
    return t;
}

}  // namespace

int ProximoItemNota(const std::string& tabela, int id_nota, int id_empresa) {
    int item = 1;
    BuscaValorInteiro(item,
                      "select coalesce(max(item), 0) + 1 from " + Tabela(tabela) +
                          " where id_nota_saida = :id and id_empresa = :emp",
                      {id_nota, id_empresa}, "", false);
    return item;
}

double RestanteNota(const std::string& tabela, const std::string& coluna, int id_nota, int id_empresa) {
    if (coluna != "valor") throw Exception("Coluna da nota desconhecida: " + coluna);
    double restante = 0;
    BuscaValorFloat(restante,
                    "select n.valor_total - coalesce((select sum(d.valor) from " + Tabela(tabela) +
                        " d where d.id_nota_saida = n.id_nota_saida and d.id_empresa = n.id_empresa), 0)"
                        " from nota_saida n where n.id_nota_saida = :id and n.id_empresa = :emp",
                    {id_nota, id_empresa}, "", false);
    return restante;
}

}  // namespace vantre
