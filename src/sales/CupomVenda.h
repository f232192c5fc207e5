#pragma once
// The receipt of a closing screen: the sale coupon (as tagged text on a receipt printer or as a
// report on the cash printer queue), the queue ticket of the password panel, the payment lines
// of a reprint and the product tickets printed after a closing.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/DataSet.h"
#include "shell/db/Query.h"

class QWidget;

namespace vantre {

// One more copy of a closed sale's non-fiscal coupon, as its closing printed it: the closing screen
// created hidden for the sale (by its class name, TfrmPDVFechamento) runs its ReimpressaoCupom.
// False, after a box, when that screen could not do it.
bool ReimprimeCupomVenda(QWidget* owner, int id_venda);

// What the closing screen knows about how its receipt prints.
struct OpcoesCupom {
    bool impressora_modo_pos = false;  // the cash printer is a receipt printer (tagged text)
    std::string impressora_caixa;      // the cash printer queue of the report path
    std::string mensagem_txservico;    // the service-charge message of the coupon
    bool utiliza_painel_senha = false;
    bool bTaxaAdicional = false;
    // A table's, tab's or touch counter's receipt: the lines above 0.01 of line total, grouped
    // when asked, the cover's caption, and its own report template.
    bool mesa = false;
    bool agrupa_itens = false;
    std::string mensagem_couvert;
    std::string modelo_relatorio = "RepFechaConta";
};

// cdsVenda: the closing screen's sale row (id_venda, nro_venda, numero_cupom, tipo_venda,
// data_atual, nome_vendedor, total_itens, valor_desconto_itens, desconto, acrescimo, valor_tx,
// valor_total_venda, total_pago, valor_troco, cpf_cliente, cli_001, data_abertura,
// descricao_mesa, total_couvert, nro_pessoas, valor_pessoa, nro_itens, b_taxa_entrega, ...).
// cdsParcelasPagamentos: desc_formapag, valor, nro_autorizacao, dinheiro, antecipado, fiado,
// codbandeira, descbandeira.
// The sale's lines, options, fractions, receivables and customer (cli_001) are read from the
// database for id_venda. The payment list is walked and left on the row it was on.
// With impressora_modo_pos: the coupon (ImprimeCupomPOS) on the receipt printer of role "CAIXA",
// numero_vias times, layout 2 when relatorio2; device errors reach the caller. Otherwise the
// report "Relatorios/RepFechaConta.fr3" of the program folder printed numero_vias times, or
// "RepFechaConta2.fr3" (relatorio2) once, on impressora_caixa; a missing template or a failed print
// is told to the operator and never raised (the sale is closed by then).
// The closing screens' receipt datasets, empty: the sale row and the payment list named above.
TMemDataSet CdsVendaCupom();
TMemDataSet CdsParcelasCupom();

void ImprimeCupomVenda(const TDataSet& cdsVenda, TDataSet& cdsParcelasPagamentos,
                       const OpcoesCupom& opcoes, bool relatorio2, int numero_vias);

// The datasets of a sale's lines as the receipts show them (current company): the lines of no
// fraction group, their observations and options, the fractional lines with their fraction text,
// the groups' options, the sale's receivables; `taxa_adicional`: the 10 % columns carry values.
struct LinhasCupomVenda {
    std::unique_ptr<TQuery> itens, opcionais, fracionados, opcionais_fracionados, receber;
};
LinhasCupomVenda AbreLinhasCupomVenda(int id_venda, bool taxa_adicional);

// A receipt printed as a report: the template "Relatorios/<modelo>.fr3" of the program folder with
// every field of the sale row and the company as variables, the extra variables, and the datasets
// bound under their report names; prepared once and printed `numero_vias` times on `impressora`.
// A missing template or a failed print is told to the operator and never raised.
struct RelatorioCupomVenda {
    std::string modelo;
    std::string impressora;
    std::string titulo;
    std::vector<std::pair<std::string, std::string>> variaveis;
};
void ImprimeRelatorioCupomVenda(const RelatorioCupomVenda& relatorio, const TDataSet& cdsVenda, TDataSet& cliente,
                                LinhasCupomVenda& linhas, TDataSet& cdsParcelasPagamentos, int numero_vias);

// The queue ticket (the sale's number) for the password panel: tagged text on the receipt printer
// of role "CAIXA", or the report "Relatorios/repPainelSenha.fr3" on impressora_caixa when the
// cash printer is no receipt printer or the workstation's ATIVASATCARTAO is set.
void ImprimePainelSenhaVenda(const TDataSet& cdsVenda, const OpcoesCupom& opcoes);

// One payment line of a closed sale as the reprint shows it: the amount received (kept + change).
struct ParcelaReimpressao {
    int id_formapgto = 0;
    std::string desc_fpag;
    double valor = 0;
    double troco_dinheiro = 0;
};
// The sale's payment lines above 0.01 of the current company.
std::vector<ParcelaReimpressao> ParcelasReimpressao(int id_venda);

// The vouchers of a closing's card payments (the lines of `texto`): "Tef.txt" in the program folder
// (replaced whole, CP1252, CR LF; empty when there are none), then printed when not blank: tagged
// text on the role "CAIXA" in receipt-printer mode, else report pages on the cash printer.
void GravaComprovantesTefFechamento(const std::string& texto, bool impressora_modo_pos,
                                    const std::string& impressora_caixa);

// The product tickets of a closed sale: for each active line of the sale (current company), one
// ticket per whole unit of its quantity, from the template "Relatorios/pedido.fr3" of the program
// folder, on the workstation's cash printer (CAMIMPCAIXA).
void ImprimeProdutosVenda(int id_venda);

}  // namespace vantre
