/*
 * Defines the two invoice kinds as constant descriptions and finds the kind that owns a table
 * name. TipoNotaDaTabela tries each kind's header table and then, through TabelaFilha, its child
 * tables. Callers build SQL from these strings, so they must match the database names exactly.
 */
#include "invoices/TipoNota.h"

#include "base/Exception.h"

namespace vantre {

// The values are positional and must follow the member order of TipoNota; two swapped strings
// would still compile. The extern declaration in the header gives this const object external
// linkage, so other source files can refer to it.
const TipoNota kNotaSaida{false,
                          "nota_saida",
                          "id_nota_saida",
                          "nota_saida_id_nota_saida_seq",
                          "nota_saida_item",
                          "nota_saida_doc_referenciado",
                          "nota_saida_duplicata",
                          "nota_saida_pagamentos",
                          "Nota Fiscal de Saída",
                          "Nota Fiscal de Saida - Item",
                          "Nota Fiscal de Saída - Documento Referenciado",
                          "Nota Fiscal de Saída - Duplicata",
                          "TfrmDetalheNotaSaida",
                          "TfrmDetalheNotaSaidaItem",
                          "TfrmDetalheNotaSaidaDocReferenciado",
                          "TfrmDetalheNotaSaidaDuplicata"};

const TipoNota kNotaEntrada{true,
                            "nota_entrada",
                            "id_nota_entrada",
                            "nota_entrada_id_nota_entrada_seq",
                            "nota_entrada_item",
                            "nota_entrada_doc_referenciado",
                            "nota_entrada_duplicata",
                            nullptr,
                            "Nota Fiscal de Entrada",
                            "Nota Fiscal de Entrada - Item",
                            "Nota Fiscal de Entrada - Documento Referenciado",
                            "Nota Fiscal de Entrada - Duplicata",
                            "TfrmDetalheNotaFiscalEntrada",
                            "TfrmDetalheNotaEntradaItem",
                            "TfrmDetalheNotaEntradaDocReferenciado",
                            "TfrmDetalheNotaEntradaDuplicata"};

// The comparison is exact, case included, and the header table does not count as a child. The null
// test must come first, because comparing a std::string with a null pointer is undefined.
bool TabelaFilha(const TipoNota& tipo, const std::string& tabela) {
    return tabela == tipo.itens || tabela == tipo.doc_referenciado || tabela == tipo.duplicatas ||
           (tipo.pagamentos && tabela == tipo.pagamentos);
}

const TipoNota& TipoNotaDaTabela(const std::string& tabela) {
    // The result refers to one of the global constants, so a caller may keep the reference.
    for (const TipoNota* t : {&kNotaSaida, &kNotaEntrada})
        if (tabela == t->cabecalho || TabelaFilha(*t, tabela)) return *t;
    throw Exception("Tabela da nota desconhecida: " + tabela);
}

}  // namespace vantre
