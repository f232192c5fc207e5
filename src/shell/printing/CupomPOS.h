#pragma once
// The non-fiscal sale coupon ("*** CUPOM PARA SIMPLES CONFERENCIA ***") as receipt-printer text:
// the company, the sale's header by kind, the customer or the delivery address, the lines with
// their options and fraction groups, the totals, payments, change, the credit-sale instalments
// with a signature line, the messages and the program's footer. Two layouts: 48 and 42 columns.
//
// Datasets: the sale and the customer are read at their current row; the others are walked from
// their first row and left on the row they were on. The options of a line are the rows of its
// option dataset whose `id_vendaitem` equals the line's `nro_item`, in the dataset's order, each
// printed from its `descricao`. A dataset left out (nullptr) has no rows. A field missing from a
// given dataset raises the dataset's EDatabaseError.

#include <functional>
#include <string>

class QWidget;

namespace vantre {

class TDataSet;

struct DadosCupomPOS {
    const TDataSet* dsVenda = nullptr;         // tipo_venda, nro_venda, numero_cupom, data_abertura, ...
    const TDataSet* dsDadosCliente = nullptr;  // nome, endereco, bairro, cidade_desc, telefone1, cpf, ...
    TDataSet* dsVendaItem = nullptr;           // nro_item, descricao_item, vlrvenda, qtdevenda, valor_total
    TDataSet* dsVendaItemOpcional = nullptr;   // id_vendaitem, descricao
    TDataSet* dsVendaItemFracionadoRep = nullptr;       // the same plus item_fracionado, qtd_fracao
    TDataSet* dsVendaItemFracionadoOpcional = nullptr;  // id_vendaitem, descricao
    TDataSet* dsParcelasPagamentos = nullptr;  // desc_formapag, valor
    TDataSet* dsCreceberFiado = nullptr;       // documento, data_vencimento, valor
    int variacao_relatorio = 1;                // 1: lines begin with the description; else the quantity
    std::string mensagem_couvert;              // caption of the cover line of tables and tabs
    std::string mensagem_final;                // bold message under the payments
    std::string mensagem_comanda;              // large message at the very end
    bool suprimir_cabecalho_rodape_cupom = false;
    std::string entregador_delivery;
    bool Pre_Fechamento = false;               // a pre-bill: no discount line, change, instalments or courier
};

// What the coupon prints besides its datasets.
struct ContextoCupomPOS {
    std::string emp_003, cep_004, emp_007, cep_003, emp_013, celular;  // the company row
    std::string operador;  // the logged-in user's name
    std::string rodape;    // the developer's footer
    std::string versao;    // the program's version
    bool usa_touch = false;
};
// The company row of the login record, the operator and footer of ProjetoAtual(), the program's
// version and the main window's touch flag (false without a main window).
ContextoCupomPOS ContextoCupomAtual();

// What the main window lends the coupon: its touch flag and itself as the owner of the preview.
// The main window installs it; without it the flag is false and the preview has no owner.
struct JanelaCupomPOS {
    std::function<bool()> usa_touch;
    std::function<QWidget*()> dono;
};
void DefineJanelaCupomPOS(JanelaCupomPOS janela);

// The coupon's text for a printer of `colunas` columns: 48 or 42; any other count gives "".
std::string TextoCupomPOS(const DadosCupomPOS& dados, const ContextoCupomPOS& contexto, int colunas);

// "COLUNAS" of the role's printer settings file (the role upper-cased, as the printer loader
// reads it); 48 when the file or the key is missing.
int ColunasImpressoraPOS(const std::string& impressora);

// Builds the coupon for the role's printer and shows it in the text preview
// (pre_visualizar_relatorio), or prints it numero_vias times on the role's receipt printer when
// that can be set up (otherwise its message was shown and nothing prints). Device errors reach
// the caller.
void ImprimeCupomPOS(const TDataSet* dsVenda, const TDataSet* dsDadosCliente, TDataSet* dsVendaItem,
                     TDataSet* dsVendaItemOpcional, TDataSet* dsVendaItemFracionadoRep,
                     TDataSet* dsVendaItemFracionadoOpcional, TDataSet* dsParcelasPagamentos,
                     TDataSet* dsCreceberFiado, int variacao_relatorio, const std::string& mensagem_couvert,
                     const std::string& mensagem_final, const std::string& mensagem_comanda,
                     bool suprimir_cabecalho_rodape_cupom, const std::string& entregador_delivery,
                     const std::string& impressora, int numero_vias, bool Pre_Fechamento,
                     bool pre_visualizar_relatorio);

}  // namespace vantre
