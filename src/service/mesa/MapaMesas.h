#pragma once
// The table and tab map as data: its one query (every table with a live sale or a reservation and
// every live tab of the company, one row each), the state picture of a row, and which actions the
// map and order entry offer in each state. Read by the map's panels, order entry and the touch
// screens.

#include <string>
#include <vector>

#include "shell/db/Conexao.h"

namespace vantre {

// One row of the map.
struct LinhaMapa {
    int ordenacao = 0;       // 0 tables, 1 tabs
    int nro_mesa = 0;        // the table's mes_003, or the tab's number ven_026
    int id_mesa = 0;         // the table's mes_001; 0 for a tab
    int id_venda = 0;        // 0: a reserved table without a sale
    std::string descricao_mesa;
    double valor_venda = 0;
    int status = 0;          // 19 reserved, 8 open, 21 awaiting closing, 15 closed and waiting for release
    int cod_venda = -1;      // ven_029
    std::string desc_status;
    std::string nro_nome_mesa;  // the panel's caption: number and name
    std::string obs_mesa;
    std::string nome_reserva, telefone_reserva, data_reserva, hora_reserva;  // hora "HH:MI"
    std::string data_abertura;
    int nro_pessoas = 0, nro_couvert_m = 0, nro_couvert_f = 0;
    std::string cpf_cliente;
    double valor_antecipado = 0;
    std::string tipo_venda;  // "M" or "C"
    double valor_pendente = 0;
    std::string nome_cliente;  // cli_003 of the sale's customer
    int id_garcom_abertura = 0;  // the waiter who opened the sale; 0: none
    int nro_itens = 0, nro_itens_cancelados = 0;  // active and cancelled lines (the touch map only)
};

// The map query (one statement) on a connection of the caller.
class TMapaMesas {
public:
    explicit TMapaMesas(TConexao& conexao);
    // The rows of the company of kind `tipo_venda` ("M", "C"; empty: both), ordered by kind and
    // number; with `numero` above 0 only the row of that number of the kind ("M", else "C").
    const std::vector<LinhaMapa>& Abre(int id_empresa, const std::string& tipo_venda, int numero = 0);
    const std::vector<LinhaMapa>& Linhas() const { return linhas_; }
    // The index of the row of that number and kind; -1 when there is none.
    // The touch map: every usable (4) or reserved (19) table with its live sale, every live tab,
    // with the line counts of each sale; ordered by kind and number.
    const std::vector<LinhaMapa>& AbreTouch(int id_empresa);
    int Procura(int numero, const std::string& tipo_venda) const;
    int ProcuraMesa(int id_mesa) const;

private:
    const std::vector<LinhaMapa>& Abre(int id_empresa, const std::string& tipo_venda, int numero, bool touch);

    TConexao& conexao_;
    std::vector<LinhaMapa> linhas_;
};

// The state pictures of the panels and the legend.
enum class TImagemMapa {
    imOcupada, imFechada, imReserva, imLimpeza, imLivre, imComandaOcupada, imComandaFechada, imComandaLimpeza
};
TImagemMapa ImagemMapa(const std::string& tipo_venda, int status);

// The map's actions in the selected row's state (`tem_linha` false: no row). A tab never offers
// the reservation, nor the join when its number is blocked.
struct AcoesMapa {
    bool abertura = false, prefechamento = false, fechar = false, transferir = false, juntar = false,
         pagamento_antecipado = false, reabrir = false, cancelar = false, reservar = false, renomear = false,
         pessoas = false, liberar = false;
};
AcoesMapa AcoesStatusMapa(bool tem_linha, int status, const std::string& tipo_venda, bool comanda_bloqueada);

// The touch map's actions in the selected tile's state: a tab is never moved, nor its lines; the
// line actions need the line list open with lines.
struct AcoesTouch {
    bool abertura = false, inserir = false, cancelar_item = false, prefechamento = false, fechar = false,
         transferir = false, transferir_item = false, pagamento_antecipado = false, reabrir = false,
         cancelar = false, renomear = false, liberar = false;
};
AcoesTouch AcoesStatusTouch(bool tem_linha, int status, const std::string& tipo_venda, bool lista_aberta,
                            bool tem_itens);

// Order entry's actions in its sale row's state; the line actions need lines.
struct AcoesLancamento {
    bool prefechamento = false, fechar = false, cancelar = false, reservar = false;
    // product search, production resend, advance payment, fractional line, join, conversion
    bool produtos = false;
    // quantity, cancel line, discount, observation, options
    bool itens = false;
    bool transferir_item = false, mover = false;
};
AcoesLancamento AcoesStatusLancamento(bool tem_linha, int status, const std::string& tipo_venda, bool tem_itens);

}  // namespace vantre
