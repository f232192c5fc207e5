#pragma once
// The receivables' reports, laid out by the report engine: the settlement's receipt and a paid
// receivable's receipt on an 80 mm page, the payments of the customers on credit, the sales of a
// customer in a period (products grouped or not), and the receivables control's list. The screens
// preview them (their print and export functions are the preview's).

#include <string>

#include "base/DataSet.h"
#include "finance/TicketsReceber.h"
#include "report/PreparedReport.h"

namespace vantre {

// "*** RECIBO DE PAGAMENTO ***" of a settlement (sTroco, sTrocoValor, sDataPagamento, sSisDev,
// sFormaPag, sFormaValor).
TPreparedReport RelatorioReciboPagamento(const ReciboPagamento& r);

// The receipt of one paid receivable.
struct ReciboConta {
    EmpresaTicket empresa;
    ClienteTicket cliente;
    std::string documento;
    TDateTime vencimento, pagamento;
    double valor_pago = 0;
    std::string rodape;
};
TPreparedReport RelatorioReciboConta(const ReciboConta& r);

// "RELATÓRIO DE CONTAS A RECEBER - PAGAMENTOS": per customer (`clientes`: cli_001, cli_002,
// limite_credito, saldo_atual) its receivables (`contas`: id_cliente, id_creceber, data, id_venda,
// tipo_venda, valor, valor_pago, descricao, data_pagamento, valor_juros) and their active partial
// payments (`parcelas`: id_creceber, parcela, valor, data).
TPreparedReport RelatorioPagamentosReceber(TDataSet& clientes, TDataSet& contas, TDataSet& parcelas);

// "Relatorio Agrupado por periodo" (`itens`: cli_003, qtde, unitario, total, mat_003, mat_001; the
// footer "Total da Nota: ") or "Relatório de vendas período" (`itens`: cli_003, nota, qtde,
// unitario, data, total, mat_001, mat_003; the footer "Total do Mês:" with `total_mes`).
TPreparedReport RelatorioTotalPeriodo(bool agrupado, TDataSet& itens, double total_mes);

// "RELATÓRIO - CONTAS À RECEBER" of the receivables control: its listed rows (data, documento,
// conta_desc, nome_cliente, data_vencimento, valor, data_pagamento, valor_pago, valor_acrescimo,
// saldo) under the company's header and the filter text `parametro`, with their sums.
struct CabecalhoEmpresa {
    std::string fantasia, razao, rua, numero, cidade, uf, fone, email;
};
CabecalhoEmpresa LeCabecalhoEmpresa(int id_empresa);
TPreparedReport RelatorioContasReceber(TDataSet& contas, const CabecalhoEmpresa& empresa, const std::string& parametro);

}  // namespace vantre
