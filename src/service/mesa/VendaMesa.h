#pragma once
// The writes of a table's or a tab's sale, shared by the map, order entry and the touch screens.
// Several workstations launch on one table at once, so each write is one transaction:
// - a write of the sale's lines or of its row holds the sale shared (EscreveVenda, BloqueioVenda.h:
//   refused at once while a closing runs; a launch takes it inside its one statement) and checks
//   the status it changes from in SQL;
// - a write that adds lines, or deletes the sale, first locks the sale's row (FOR UPDATE), so a
//   launch and the delete of an empty sale never cross: whichever comes second sees what the first
//   did (every statement of READ COMMITTED takes a new snapshot);
// - line numbers are taken inside the INSERT while the sale's row is locked (so another screen that
//   adds lines to a table's or tab's sale, or moves lines into one, locks its row the same way
//   first), sale ids under the lock of the company's sales (ProximoIdBloqueado);
// - the unique indexes of db/schema/30_mesas.sql keep one live sale per table and per tab number.
// Refusals show their message (through Dialogs) and return false or 0; nothing of a refused write
// stays. Company of the call; user, shift and workstation of the login record.

#include <string>
#include <vector>

#include "base/Variant.h"
#include "shell/db/Conexao.h"

namespace vantre {

extern const char* const kMsgVendaAtiva;     // "Impossível abrir a venda. A venda já encontra-se ativa!"
extern const char* const kMsgMesaNaoAberta;  // "NÃO É POSSÍVEL LANÇAR PRODUTOS, A MESA NÃO ESTÁ ABERTA!"

// The status the writes of an open account expect.
extern const char* const kMesaAberta;     // "sit_001 = 8"
extern const char* const kMesaEmServico;  // "sit_001 in (8, 21)": open or awaiting closing

// What both order entries read of a product (its description with each size's name, unit, the price of
// its default size, code, printer, sizes, scale, category and price rules), over `m` (materiais), `u`
// (unidades) and `d` (desc_tamanho_material), which kSqlOrigemProdutoMesa joins.
extern const char* const kSqlColunasProdutoMesa;
extern const char* const kSqlOrigemProdutoMesa;

// A new sale of kind "M" on the table `id_mesa` or of kind "C" on the tab `nro_comanda`, status 8:
// its id and order number (ven_029) the company's next, the walk-in customer, the logged-in user,
// the open shift, this workstation; a table's reservation is cleared (the table must still exist:
// "Mesa inexistente!" otherwise). A live sale of the table or tab, also one opened by another
// workstation a moment ago, gives kMsgVendaAtiva. The new sale's id; 0 when refused.
// With `abertura` (the touch opening) the sale also records its persons, covers and waiter.
struct AberturaMesa {
    int nro_pessoas = 1, nro_couvert_m = 0, nro_couvert_f = 0;
    int id_garcom = 0;  // 0: none
};
int AbreVendaMesa(TConexao& conexao, int id_empresa, const std::string& tipo_venda, int id_mesa, int nro_comanda,
                  const AberturaMesa* abertura = nullptr);

// A line as order entry prepares it.
struct ItemMesa {
    int id_material = 0;
    double quantidade = 0;
    double valor_unit = 0;
    double valor_total = 0;    // as prepared: quantity x unit price, or a fraction's part value
    std::string observacao;
    Variant id_garcom;         // null: none
    int cod_impressora = 0;    // production printer role 0..5
    std::string tamanho;       // size code; empty: none
    bool b_venda_tamanho = false;
    bool b_70pc_valor_unit = false;
};

// Launches one line on an open sale (status 8, else kMsgMesaNaoAberta): when `nro_agrupar` names
// a line (grouping found it in the screen's grid) and that stored line is still active, of the same
// product, unit price and size, without discount and not a fractional part, it grows by the
// quantity and the total (relative to what is stored, so two waiters growing it both count);
// otherwise a new line is inserted, numbered inside the insert, with the weekday promotion of the
// kind when one applies. `marca_producao` marks it waiting for production. The sale's total is
// recomputed in the same transaction. The line number written; 0 when refused.
int LancaItemMesa(TConexao& conexao, int id_empresa, int id_venda, const std::string& tipo_venda, const ItemMesa& item,
                  int nro_agrupar, bool marca_producao, bool* agrupado = nullptr);

// The parts of a fractional item, in their order: consecutive line numbers after the sale's
// highest, one new group number, each part's total its part value (or the promotion's), none marked
// for production; all of them or none. False when refused.
bool LancaFracionadoMesa(TConexao& conexao, int id_empresa, int id_venda, const std::string& tipo_venda,
                         const std::vector<ItemMesa>& partes);

// A line of one order of the touch pad: as order entry prepares it, priced (the weekday promotion's
// discount and total already applied), with the order's own fraction group (0: none) and the ids of
// its options.
struct ItemPedidoMesa : ItemMesa {
    int item_fracionado = 0;
    double desconto = 0;
    std::vector<int> opcionais;
};
// A line of the sale as the screen listed it before the order: what grouping compares.
struct LinhaAgrupavel {
    int nro_item = 0;
    int id_material = 0;
    double valor_unit = 0;
    double desconto = 0;
    std::string tamanho;
};

// One order of the touch pad written whole, in one transaction under the sale's hold, on an open
// sale (status 8, else kMsgMesaNaoAberta): the next line number and the order number (numero_pedido)
// read under the sale's row lock; with `agrupar`, a line without options, group or discount whose
// product, unit price and size equal a listed line (`carregadas`) grows that line relatively
// (quantity, total and print quantity, waiting for production again), as long as it is still that
// active line; every other line is inserted waiting for production with the order number and its
// options, the order's fraction groups numbered after the sale's highest; the total recomputed.
// False after the refusal's box; a database error is raised. Either way nothing of it stays.
bool GravaPedidoMesa(TConexao& conexao, int id_empresa, int id_venda, const std::vector<ItemPedidoMesa>& itens,
                     const std::vector<LinhaAgrupavel>& carregadas, bool agrupar);

// A row of the production resend as the operator left it.
struct LinhaReenvio {
    int nro_item = 0;
    std::string observacao;
    double quantidade_impressao = 0;
    int ite_013 = 0;
    std::string ite_011, ite_008;
};
// The production resend: the changed rows written back (and put back into production for the
// preparation monitor), then every line not yet printed marked for production; one write of an
// open or pre-billed sale. False when refused.
bool EnviaProducaoMesa(TConexao& conexao, int id_empresa, int id_venda, const std::vector<LinhaReenvio>& alteradas);

// Inside a write that holds both sales and has locked their rows: the line `item` of `origem`
// copied to `destino` as line `nro` with the fraction group `grupo` (null: none), its values,
// status, marks, waiter and launch time kept, and its options moved to the copy. The source line
// is the caller's to delete (with the sale, or at once).
void CopiaLinhaVenda(TConexao& conexao, int id_empresa, int origem, int item, int destino, int nro, const Variant& grupo);

// Recomputes the stored total (fn_calcula_total_venda) of an open or pre-billed sale; a sale held
// by a closing, or no longer in service, is left to its closing (nothing happens, nothing shown).
void AtualizaTotalVendaMesa(TConexao& conexao, int id_empresa, int id_venda);

// A pre-billed sale (21) open again (8); false when the sale is not awaiting closing any more.
bool ReabreVendaMesa(TConexao& conexao, int id_empresa, int id_venda);

// A closed sale whose table or tab waited to be released (ven_015 1) leaves the map.
bool LiberaVendaMesa(TConexao& conexao, int id_empresa, int id_venda);

// The cancel of an account without lines: the sale is deleted only while it is open or pre-billed
// and has no line and no advance payment, in one statement.
enum class TExclusaoVendaMesa { evExcluida, evComItens, evRecusada };
TExclusaoVendaMesa ExcluiVendaMesaVazia(TConexao& conexao, int id_empresa, int id_venda);

// The conversion of an open sale: a table's (tipo_atual "M") to the usable tab `numero`, or a
// tab's to the active table numbered `numero` (whose id goes into ven_025). Refused with the
// dialog's messages when the destination does not exist or already has a live sale. True when done.
bool ConverteVendaMesa(TConexao& conexao, int id_empresa, int id_venda, const std::string& tipo_atual, int numero);

}  // namespace vantre
