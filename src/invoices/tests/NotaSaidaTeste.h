#pragma once
// The invoices tests' database: a company, a customer and empty invoice tables.

#include <string>

#include "BancoTeste.h"

namespace vantre::test {

class NotaSaidaTeste : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        Limpa();
        Sql("insert into empresas (emp_001, emp_002) values (1, 'LOJA'), (2, 'OUTRA') on conflict do nothing;"
            " update empresas set numero_nfe=null, serie_nfe=1 where emp_001 in (1, 2)");
    }
    // No invoice left for the suites that follow.
    void TearDown() override {
        Limpa();
        BancoTeste::TearDown();
    }
    void Limpa() {
        Sql("delete from nota_saida_item; delete from nota_saida_duplicata; delete from nota_saida_pagamentos;"
            " delete from nota_saida_doc_referenciado; delete from nota_saida");
    }
    // A header in status 0 with the given number (series 1).
    int NovaNota(int numero, int id_empresa = 1) {
        return Inteiro("insert into nota_saida (id_empresa, id_cliente, numero, serie, cfop) values (" +
                       std::to_string(id_empresa) + ", 1, " + std::to_string(numero) +
                       ", 1, '5102') returning id_nota_saida");
    }
};

}  // namespace vantre::test
