#pragma once
// The production ticket of one sale and printer role as receipt-printer tag text: the header of
// the table, tab, delivery or counter order, the customer, and the lines with their fraction
// groups, ingredients, observations and options. The text is a function of its rows and options
// only (no database, no clock), so the same rows always give the same bytes.

#include <string>
#include <vector>

namespace vantre {

struct IngredienteTicketProducao {
    std::string descricao;
    double quantidade = 0;
    std::string unidade;  // uni_003
};

// One waiting line of the ticket, in the order of its line number.
struct ItemTicketProducao {
    int item = 0;                       // ite_001
    int ite_013 = 0;                    // its printer role
    std::string produto;                // the name, with " (" size name ")" when sold by size
    int item_fracionado = 0;            // fraction group; 0 none
    double quantidade_impressao = 0;    // the quantity still to print
    std::string quantidade_texto;       // the same as the database wrote it (what a mark subtracts)
    std::vector<IngredienteTicketProducao> ingredientes;
    std::vector<std::string> observacoes;  // "OBS.: ..." and "OPC.: ..." lines under the line
};

struct TicketProducao {
    std::string mesa_delivery;  // "MESA 07", "DELIVERY", "COMANDA 12", "VENDA"
    int nro_venda = 0;          // ven_029
    std::string tipo_venda;     // ven_024
    std::string nome_mesa;      // ven_027
    bool b_taxa_entrega = false;
    std::string garcom;         // "GARÇOM: " + name of the first line's waiter, or empty
    std::string agendamento;    // a delivery's scheduled date and time "dd/mm/yyyy hh:nn", or empty
    bool tem_cliente = false;
    std::string cliente_nome, cliente_endereco, cliente_bairro;
    std::vector<ItemTicketProducao> itens;
};

struct OpcoesTicketProducao {
    int colunas = 0;                 // "COLUNAS" of the role's printer
    bool expandido = false;          // ckImpressaoProducaoExpandido: width 24 in expanded print
    bool destaque = false;           // CKIMPRIMEDESTAQUE: a counter order opens with its number
    bool endereco_cliente = false;   // ckImprimirDadosEndClienteCozinhaDelivery
    std::string emissao;             // "dd/mm/yyyy hh:nn"
};

// The quantity column of a line: "1/2", "1/3" or "1/4" for a fraction whose quantity (rounded to
// three places) is that share, empty for any other fraction; otherwise the quantity with a decimal
// comma, its decimals only when it has them ("2,", "0,35").
std::string QuantidadeTicketProducao(double quantidade, bool fracionado);

// The title: a table or tab with its name upper-cased (" NOME : " ..., "CONSUMIDOR" when blank); a
// delivery without fee with " - RETIRADA NO BALCÃO"; otherwise `mesa_delivery` alone.
std::string TituloTicketProducao(const TicketProducao& ticket);

// The ticket's text, CR LF after every line, ending with "</corte_total>". Wrapping widths are at
// least one character, whatever the printer's columns.
std::string TextoTicketProducao(const TicketProducao& ticket, const OpcoesTicketProducao& opcoes);

}  // namespace vantre
