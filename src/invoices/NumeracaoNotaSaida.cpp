/*
 * Reads and advances the invoice counter kept in the company's row. ProximoNumeroNotaSaida is a
 * plain read that holds nothing, so the number it shows may be gone when the invoice is saved.
 * TomarNumeroNotaSaida locks the row, settles the series, checks the requested number or derives
 * one, and moves the counter before it returns. The lock lasts until the caller's transaction
 * ends, which is why the insert belongs in that same transaction.
 */
#include "invoices/NumeracaoNotaSaida.h"

#include <algorithm>

#include "base/Exception.h"
#include "base/Format.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

NumeroNotaSaida ProximoNumeroNotaSaida(int id_empresa, TConexao& conexao) {
    auto q = CriaQuery(conexao);
    if (!AbreSQL(*q, "select coalesce(numero_nfe, 0) + 1 as numero, coalesce(serie_nfe, 1) as serie from empresas"
                     " where emp_001=:emp",
                 {id_empresa}))
        throw Exception(Format("Empresa %d não encontrada.", {id_empresa}));
    return {q->FieldByName("numero").AsInteger(), q->FieldByName("serie").AsInteger()};
}

NumeroNotaSaida TomarNumeroNotaSaida(TConexao& conexao, int id_empresa, int numero_pedido, int serie) {
    // Outside a transaction the row lock would end with its own statement and protect nothing.
    if (conexao.NivelTransacao() == 0)
        throw Exception("O número da nota fiscal só pode ser tomado na transação que grava a nota.");
    auto q = CriaQuery(conexao);
    // The company row's lock serialises every workstation that numbers an invoice of the company.
    if (!AbreSQL(*q, "select coalesce(numero_nfe, 0) as contador, coalesce(serie_nfe, 1) as serie from empresas"
                     " where emp_001=:emp for update",
                 {id_empresa}))
        throw Exception(Format("Empresa %d não encontrada.", {id_empresa}));
    NumeroNotaSaida n;
    const int serie_empresa = q->FieldByName("serie").AsInteger();
    n.serie = serie > 0 ? serie : serie_empresa;
    // The counter is the company series' one.
    const int contador = n.serie == serie_empresa ? q->FieldByName("contador").AsInteger() : 0;
    if (numero_pedido > 0) {
        if (ExisteRegistro(conexao, "nota_saida", {"id_empresa", "serie", "numero"}, {id_empresa, n.serie, numero_pedido},
                           ""))
            throw Exception(Format("O número %d da série %d já pertence a outra nota fiscal. Informe outro número.",
                                   {numero_pedido, n.serie}));
        n.numero = numero_pedido;
    } else {
        int maior = 0;
        BuscaValorInteiro(maior, "select coalesce(max(numero), 0) from nota_saida where id_empresa=:emp and serie=:serie",
                          {id_empresa, n.serie}, "", false, conexao);
        // The greater of the two covers a counter that lags behind the stored invoices: counter 10
        // and highest stored number 12 give 13.
        n.numero = std::max(contador, maior) + 1;
    }
    // A typed number below the counter leaves it alone: 5 against a counter of 10 keeps 10.
    if (n.serie == serie_empresa)
        ExecutaSQLParametros("update empresas set numero_nfe=greatest(coalesce(numero_nfe, 0), :numero) where emp_001=:emp",
                             {n.numero, id_empresa}, conexao);
    return n;
}

}  // namespace vantre
