/*
 * Writes the live sale of a table or tab: opening it, launching lines, sending them to production,
 * reopening, releasing, converting between table and tab, and deleting it while empty. Most
 * changes run inside EscreveVendaSeAceita, which takes the sale's hold, and then check the sale's
 * status again in SQL, since another workstation may have changed it after the screen was read. A
 * single launched line instead takes the hold within its one server statement. Numbers for new
 * lines, orders and fraction groups are read only once the sale's row is locked, and unique
 * indexes decide between two simultaneous openings of the same table or tab.
 */
#include "service/mesa/VendaMesa.h"

#include <libpq-fe.h>

#include <algorithm>

#include "base/Dialogs.h"
#include "base/Workstation.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/uPrecos.h"
#include "shell/venda/uUtilitarios.h"

namespace vantre {

const char* const kMsgVendaAtiva = "Impossível abrir a venda. A venda já encontra-se ativa!";
const char* const kMsgMesaNaoAberta = "NÃO É POSSÍVEL LANÇAR PRODUTOS, A MESA NÃO ESTÁ ABERTA!";
// Pieces of a where clause, joined into statements as they stand. The column has no alias, so the
// statement may have only one sit_001 in scope where the piece is placed.
const char* const kMesaAberta = "sit_001 = 8";
const char* const kMesaEmServico = "sit_001 in (8, 21)";

// Select list to be followed by kSqlOrigemProdutoMesa, which defines the aliases m, u and d. A
// product sold by size takes the price of its default size: with tamanho_padrao 'G', valor_unit is
// valor_tam_g. An unknown size falls back to mat_008, but a known size with a null price gives 0,
// not mat_008. valor_unit_old is mat_008 in every case.
const char* const kSqlColunasProdutoMesa =
    " m.mat_001 as id_material, m.mat_003 as descricao, m.mat_003 as descricao_old,"
    " m.mat_003 || ' (' || coalesce(d.tamanho_p, '') || ')' as descricao_p,"
    " m.mat_003 || ' (' || coalesce(d.tamanho_m, '') || ')' as descricao_m,"
    " m.mat_003 || ' (' || coalesce(d.tamanho_g, '') || ')' as descricao_g,"
    " m.mat_003 || ' (' || coalesce(d.tamanho_gg, '') || ')' as descricao_gg,"
    " m.mat_003 || ' (' || coalesce(d.tamanho_extra, '') || ')' as descricao_extra,"
    " u.uni_003 as unidade,"
    " coalesce(case when m.b_venda_tamanho then case m.tamanho_padrao when 'P' then m.valor_tam_p when 'M' then"
    " m.valor_tam_m when 'G' then m.valor_tam_g when 'GG' then m.valor_tam_gg when 'E' then m.valor_tam_extra"
    " else m.mat_008 end else m.mat_008 end, 0) as valor_unit, m.mat_008 as valor_unit_old, m.mat_004 as cod_ref,"
    " 1.00 as quantidade, coalesce(m.mat_021, 0) as cod_impressora, m.tamanho_padrao, m.b_venda_tamanho,"
    " m.valor_tam_p, m.valor_tam_m, m.valor_tam_g, m.valor_tam_gg, m.valor_tam_extra, m.b_peso_balanca,"
    " coalesce(m.tara_balanca, 0) as tara_balanca, m.cat_001 as id_categoria, m.b_exige_alterar_preco_venda,"
    " m.b_exige_70pc_valor_unit ";

// The size names are joined by company alone, so they are the same for all its products; a company
// without that row still lists its products, with captions ending in "()". A product without a
// matching unit is left out.
const char* const kSqlOrigemProdutoMesa =
    " from materiais m join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
    " left join desc_tamanho_material d on d.id_empresa = m.emp_001 ";

namespace {

const char* const kMsgComandaInexistenteDestino = "Comanda não existente, Por favor informe uma comanda válida";
const char* const kMsgMesaComVenda =
    "Está Mesa já possui venda, só é permitido transferir quando a mesa não estiver aberta";
const char* const kMsgComandaComVenda =
    "Está comanda já possui venda, só é permitido transferir quando a comanda não estiver aberta";

// A unique index refused the row: another live sale of the table or tab, or a number taken.
bool Duplicado(const EPgError& e) { return e.SqlState() == "23505"; }

// One statement with ":name" parameters in order; the server's error passes unchanged, with its
// SQLSTATE, for the callers that tell a unique violation apart.
int Executa(TConexao& c, const std::string& sql, const VariantArray& valores) {
    TQuery q(c);
    q.Preparada = true;  // texts of our own, run on every launch
    q.SQL.Add(sql);
    // Values are matched by position, not by name, so `valores` must follow the order in which the
    // names appear in the text. The result is the number of rows changed, which callers compare
    // with 1 to learn whether their conditions held.
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q.ExecSQL();
}

bool Abre(TQuery& q, const std::string& sql, const VariantArray& valores) {
    q.Preparada = true;
    // The query object can be reused, but its earlier result is gone after this; copy needed
    // fields out first, as GravaPedidoMesa does with its numbers.
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    q.Open();
    return q.RecordCount() > 0;
}

// Keeps an empty text as null in the table.
Variant TextoOuNulo(const std::string& s) { return s.empty() ? Variant(Null) : Variant(s); }

// Inside the write: the sale's row locked while it is open (status 8), so every launch, the
// deletion of an empty sale and a pre-bill of the same sale take turns.
void TravaVendaAberta(TConexao& c, int emp, int venda) {
    TQuery q(c);
    // If the row is locked elsewhere this waits, and under PostgreSQL's default isolation the
    // status is tested again afterwards. A sale that left status 8 during the wait therefore gives
    // no row and is refused.
    if (!Abre(q, "select 1 from venda where emp_001 = :emp and ven_001 = :venda and sit_001 = 8 for update",
              {emp, venda}))
        throw EVendaRecusada(true, kMsgMesaNaoAberta);
}

// The weekday promotion of the kind for a new line: its discount and total replace 0 and the
// prepared total.
void Promocao(const std::string& tipo_venda, const ItemMesa& item, double& desconto, double& total) {
    desconto = 0;
    total = item.valor_total;
    double valor = 0;
    int tipo = 0;
    // The size takes part in the search only for a product sold by size; for others it is passed
    // empty, even if the item carries one.
    if (PromocaoDiaSemana(item.b_venda_tamanho, item.b_venda_tamanho ? item.tamanho : std::string(), tipo_venda,
                          item.id_material, valor, tipo))
        CalculaDescontoItem(tipo, desconto, total, valor, item.quantidade, item.valor_unit, 0);
}

// One line launched (fn_lanca_item_mesa: the row's lock, the line and the total in one statement).
// With `chave` (the sale's hold key) the statement is the whole write and takes the hold itself, so
// the sale's row is locked only while the server runs it, however many waiters launch on the
// table; with a null `chave` it runs inside a write that holds the sale already. EVendaRecusada
// when a closing holds the sale, or (kMsgMesaNaoAberta) when it is not open.
int GravaLinha(TConexao& c, int emp, int venda, const ItemMesa& item, int nro_agrupar, double desconto, double total,
               bool marca, int fracao, const Variant& chave, bool& cresceu) {
    // The prepared total and the total after the promotion are both sent, as :preparado and
    // :total, so the two must not be swapped in the list.
    TQuery q(c);
    Abre(q,
         "select nro, agrupado from fn_lanca_item_mesa(:emp, :venda, :agrupar, :material, :quantidade, :valor_unit,"
         " :preparado, :total, :desconto, :observacao, :garcom, :impressora, :tamanho, :venda_tamanho, :setenta,"
         " :marca, :fracionado, :chave)",
         {emp, venda, nro_agrupar, item.id_material, item.quantidade, item.valor_unit, item.valor_total, total,
          desconto, item.observacao, item.id_garcom.IsEmpty() ? Variant(Null) : item.id_garcom, item.cod_impressora,
          item.tamanho, item.b_venda_tamanho, item.b_70pc_valor_unit, std::string(marca ? "S" : "N"), fracao, chave});
    const int nro = q.Field(0).AsInteger();
    cresceu = q.Field(1).AsBoolean();
    // -2 must be tested first: it also satisfies nro <= 0 and would otherwise be reported as a
    // table that is not open.
    if (nro == -2) throw EVendaRecusada(false);
    if (nro <= 0) throw EVendaRecusada(true, kMsgMesaNaoAberta);
    return nro;
}

}  // namespace

// Returns the new sale's number, or 0 after telling the user why nothing was opened. A table sale
// fills ven_025 and leaves ven_026 null, a tab does the reverse, and ConverteVendaMesa keeps the
// same rule. Without `abertura` the counts of people and couverts are null and the waiter is
// passed as 0.
int AbreVendaMesa(TConexao& c, int emp, const std::string& tipo_venda, int id_mesa, int nro_comanda,
                  const AberturaMesa* abertura) {
    const bool mesa = tipo_venda == "M";
    const Projeto& p = ProjetoAtual();
    const Variant cliente = IdOuNulo(ClienteConsumidor());
    const std::string terminal = NomeComputador();
    int id = 0;
    bool existe = true;
    try {
        // The block may run more than once, so it assigns `existe` and `id` itself, and a repeated
        // attempt replaces what the previous one left. Opening a table also clears its reservation
        // and brings it back to status 4.
        RepeteEmConflito(c, [&] {
            // The table's row first: it must still be there, and two openings of it take turns.
            existe = !mesa || Executa(c,
                                      " update mesa set sit_001=4, nome_reserva=null, telefone_reserva=null, "
                                      " data_reserva=null,  hora_reserva=null where mes_001=:mesa and emp_001=:emp",
                                      {id_mesa, emp}) == 1;
            // Zero rows changed means the table is gone, and nothing is inserted. For a tab
            // `existe` is true from the start, so its number is not looked up here.
            if (!existe) return;
            // Numbers run separately for each company. The same number is stored in ven_029, so
            // both start equal.
            id = int(ProximoIdBloqueado(c, "venda", "ven_001", {{"emp_001", emp}}));
            Executa(c,
                    "insert into venda (ven_001, ven_002, emp_001, dat_001_1, ven_025, cli_001, sit_001, usu_001_1,"
                    " ven_024, ven_029, ven_004, ven_023, id_caixa_abertura, ven_026, terminal_abertura, nro_pessoas,"
                    " nro_couvert_m, nro_couvert_f, id_garcom_abertura) values"
                    " (:id, 0, :emp, localtimestamp, :mesa, :cliente, 8, :usuario, :tipo, :nro, localtimestamp, 'N',"
                    " :caixa, :comanda, :terminal, :pessoas, :couvert_m, :couvert_f, :garcom)",
                    {id, emp, mesa ? Variant(id_mesa) : Variant(Null), cliente, p.iUsuario, tipo_venda, id,
                     IdOuNulo(p.iIDCaixa), mesa ? Variant(Null) : Variant(nro_comanda), terminal,
                     abertura ? Variant(abertura->nro_pessoas) : Variant(Null),
                     abertura ? Variant(abertura->nro_couvert_m) : Variant(Null),
                     abertura ? Variant(abertura->nro_couvert_f) : Variant(Null),
                     IdOuNulo(abertura ? abertura->id_garcom : 0)});
        });
    } catch (const EPgError& e) {
        // Only a unique violation is read as an already active sale; any other database error goes
        // on to the caller.
        if (!Duplicado(e)) throw;
        MessageBox(kMsgVendaAtiva, "Atenção", DialogIcon::Information);
        return 0;
    }
    // Shown outside the write, so a dialog left open does not keep the block waiting.
    if (!existe) {
        MessageBox("Mesa inexistente!", "Atenção", DialogIcon::Information);
        return 0;
    }
    return id;
}

// Returns the line's number, or 0 when the launch was refused and the user was told. `agrupado`,
// when given, tells whether the quantity went onto an existing line. The promotion is worked out
// before the statement, so its lookup does not lengthen the time the sale is locked.
int LancaItemMesa(TConexao& c, int emp, int venda, const std::string& tipo_venda, const ItemMesa& item,
                  int nro_agrupar, bool marca_producao, bool* agrupado) {
    double desconto = 0, total = 0;
    Promocao(tipo_venda, item, desconto, total);
    int nro = 0;
    bool cresceu = false;
    try {
        // One statement, a transaction by itself (the hold, the row's lock, the line, the total).
        const Variant chave(int64_t(ChaveBloqueioVenda(emp, venda)));
        ComRecusaVendaComDocumento([&] {
            RepeteTentativaEmConflito([&] {
                nro = GravaLinha(c, emp, venda, item, nro_agrupar, desconto, total, marca_producao, 0, chave, cresceu);
            });
        });
    } catch (const EVendaRecusada& e) {
        MostraRecusaVenda(e);
        // GravaLinha fills `cresceu` before it tests for a refusal, so it must be cleared here
        // along with the number.
        nro = 0;
        cresceu = false;
    }
    if (agrupado) *agrupado = cresceu;
    return nro;
}

// Launches the parts of one fractional product as separate lines sharing a group number. They go
// in one write, so a refusal of any part throws out of the whole block instead of going on with
// the rest.
bool LancaFracionadoMesa(TConexao& c, int emp, int venda, const std::string& tipo_venda,
                         const std::vector<ItemMesa>& partes) {
    // Filled in the order of `partes` and read by the same index below. The promotions are looked
    // up before the sale is held.
    std::vector<std::pair<double, double>> valores;  // discount and total of each part
    for (const ItemMesa& parte : partes) {
        double desconto = 0, total = 0;
        Promocao(tipo_venda, parte, desconto, total);
        valores.emplace_back(desconto, total);
    }
    return EscreveVendaSeAceita(c, emp, venda, [&] {
        TravaVendaAberta(c, emp, venda);
        TQuery q(c);
        Abre(q, "select coalesce(max(item_fracionado), 0) + 1 from vendaitem where emp_001 = :emp and ven_001 = :venda",
             {emp, venda});
        // The next free group of the sale: with groups 1 and 2 present the parts get 3, and in a
        // sale without groups they get 1. The row lock keeps another launch from reading the same
        // maximum.
        const int fracao = q.Field(0).AsInteger();
        bool cresceu = false;
        // The null key is needed because this write already holds the sale. Grouping is passed as
        // 0 and the production mark as false.
        for (size_t i = 0; i < partes.size(); ++i)
            GravaLinha(c, emp, venda, partes[i], 0, valores[i].first, valores[i].second, false, fracao, Variant(Null),
                       cresceu);
    });
}

// Writes a whole order as one batch under one order number, either growing a loaded line or
// inserting a new one for each item. An empty order succeeds without touching the database.
// `carregadas` is the caller's earlier reading of the sale, used only to find candidates.
bool GravaPedidoMesa(TConexao& c, int emp, int venda, const std::vector<ItemPedidoMesa>& itens,
                     const std::vector<LinhaAgrupavel>& carregadas, bool agrupar) {
    if (itens.empty()) return true;
    return EscreveVendaSeAceita(c, emp, venda, [&] {
        TravaVendaAberta(c, emp, venda);
        // The batch's numbers, read while the sale's row is locked.
        TQuery q(c);
        Abre(q,
             "select coalesce(max(ite_001),0)+1 as item, coalesce(max(numero_pedido),0)+1 as numero_pedido,"
             " coalesce(max(item_fracionado),0) as item_fracionado from vendaitem where ven_001=:venda and"
             " emp_001=:emp",
             {venda, emp});
        int nro = q.Field(0).AsInteger();
        const int pedido = q.Field(1).AsInteger();
        const int maior_grupo = q.Field(2).AsInteger();
        for (const ItemPedidoMesa& item : itens) {
            // Grouping: only a plain line (its options and its group would be lost on a grown line).
            if (agrupar && item.opcionais.empty() && item.item_fracionado == 0 && item.desconto == 0) {
                // Takes the first loaded line with the same product, price and size and no
                // discount; further matches are not tried.
                const auto igual = std::find_if(carregadas.begin(), carregadas.end(), [&](const LinhaAgrupavel& l) {
                    return l.id_material == item.id_material && l.valor_unit == item.valor_unit && l.desconto == 0 &&
                           l.tamanho == item.tamanho;
                });
                // The loaded line may be out of date, so the update repeats the conditions on the
                // stored row and adds that it is active and in no group. If no row changes, the
                // item falls through to the insert. Adding 1 unit at 5.00 to a line of 2 makes it
                // 3, adds 5.00 to its total and 1 to the quantity to print. `continue` leaves
                // `nro` unused for the next new line.
                if (igual != carregadas.end() &&
                    Executa(c,
                            "update vendaitem set ite_002 = ite_002 + :qtde, quantidade_impressao ="
                            " quantidade_impressao + :qtde2, ite_005 = ite_005 + :total, ite_011 = 'S', ite_008 = 'N'"
                            " where emp_001 = :emp and ven_001 = :venda and ite_001 = :nro and mat_001 = :material"
                            " and ite_003 = round(cast(:valor as numeric), 4) and desconto = 0 and"
                            " coalesce(tamanho, '') = :tamanho and sit_001 = 4 and coalesce(item_fracionado, 0) = 0",
                            {item.quantidade, item.quantidade, item.valor_total, emp, venda, igual->nro_item,
                             item.id_material, item.valor_unit, item.tamanho}) == 1)
                    continue;
            }
            // The quantity goes in twice, as ordered and as quantity to print, so a new line is
            // due for printing in full. An item outside a group stores null in item_fracionado,
            // not 0.
            Executa(c,
                    "insert into vendaitem (emp_001, ven_001, mat_001, ite_002, ite_003, ite_005, ite_006, ite_001,"
                    " gar_001, ite_013, ite_012, sit_001, ite_011, ite_008, tamanho, b_venda_tamanho, item_fracionado,"
                    " quantidade_impressao, desconto, numero_pedido) values (:emp, :venda, :material, :qtde, :valor,"
                    " :total, :obs, :nro, :garcom, :impressora, 'N', 4, 'S', 'N', :tamanho, :venda_tamanho, :grupo,"
                    " :qtde2, :desconto, :pedido)",
                    {emp, venda, item.id_material, item.quantidade, item.valor_unit, item.valor_total,
                     TextoOuNulo(item.observacao), nro, item.id_garcom.IsEmpty() ? Variant(Null) : item.id_garcom,
                     item.cod_impressora, TextoOuNulo(item.tamanho), item.b_venda_tamanho,
                     item.item_fracionado > 0 ? Variant(maior_grupo + item.item_fracionado) : Variant(Null),
                     item.quantidade, item.desconto, pedido});
            // Options refer to the line by `nro`, so they are written after it and before the
            // number advances.
            for (int opcional : item.opcionais)
                Executa(c,
                        " insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) "
                        " values (:id_venda, :id_empresa, :id_vendaietem, :id_opcional)",
                        {venda, emp, nro, opcional});
            ++nro;
        }
        // Run for its effect on the sale's total, once, after the last line and in the same write,
        // so that lines and total change together.
        Abre(q, "select fn_calcula_total_venda(:idvenda,:idempresa);", {venda, emp});
    });
}

// Accepts a sale that is open or awaiting closing, unlike the launches, which need status 8. Each
// changed line is also put back into production as not delivered.
bool EnviaProducaoMesa(TConexao& c, int emp, int venda, const std::vector<LinhaReenvio>& alteradas) {
    return EscreveVendaSeAceita(c, emp, venda, [&] {
        ConfereSituacaoVenda(c, emp, venda, kMesaEmServico);
        for (const LinhaReenvio& l : alteradas)
            Executa(c,
                    "update vendaitem set ITE_006=:obs, quantidade_impressao=:qtde, ite_013=:impressora, ite_011=:imprimir,"
                    " ite_008=:impresso, b_producao=true, b_entregue=false where emp_001=:emp and ven_001=:venda"
                    " and ite_001=:item",
                    {TextoOuNulo(l.observacao), l.quantidade_impressao, l.ite_013, l.ite_011, l.ite_008, emp, venda,
                     l.nro_item});
        // Must follow the loop, which sets ite_008. It covers the whole sale, not just
        // `alteradas`: a line the loop stored with ite_008 'N' and ite_011 'N' ends with ite_011
        // 'S', and so does an untouched line whose ite_008 is 'N'.
        Executa(c, "UPDATE VENDAITEM SET ITE_011 = 'S' where ven_001 = :venda and emp_001 = :emp and ite_008 = 'N' ",
                {venda, emp});
    });
}

// Copies a line to another sale of the same company under the number `nro`, keeping its status,
// launch time and order number. The group comes from `grupo`, not from the source line, and null
// leaves the copy outside any group. The caller picks a free `nro`, runs this within its own
// write, and takes care of the source line and of both totals.
void CopiaLinhaVenda(TConexao& c, int emp, int origem, int item, int destino, int nro, const Variant& grupo) {
    Executa(c,
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_006, sit_001,"
            " id_usuario_cancelamento, justificativa_cancelamento, tamanho, gar_001, ite_013, ite_012, ite_011,"
            " ite_008, b_venda_tamanho, quantidade_impressao, desconto, b_70pc_valor_unit, b_entregue, b_producao,"
            " numero_pedido, acrescimo, item_fracionado, data_hora_lancamento) select emp_001, :destino, :nro,"
            " mat_001, ite_002, ite_003, ite_005, ite_006, sit_001, id_usuario_cancelamento,"
            " justificativa_cancelamento, tamanho, gar_001, ite_013, ite_012, ite_011, ite_008, b_venda_tamanho,"
            " quantidade_impressao, desconto, b_70pc_valor_unit, b_entregue, b_producao, numero_pedido, acrescimo,"
            " cast(:grupo as integer), data_hora_lancamento from vendaitem where emp_001 = :emp and ven_001 = :origem"
            " and ite_001 = :item",
            {destino, nro, grupo, emp, origem, item});
    // The options are moved, not copied: the source line has none afterwards. The new line is
    // inserted first, so it exists by the time they point to it.
    Executa(c,
            "update vendaitemopcional set id_venda = :destino, id_vendaitem = :nro where id_empresa = :emp"
            " and id_venda = :origem and id_vendaitem = :item",
            {destino, nro, emp, origem, item});
}

// Recalculates the total of a sale in service without reporting anything to the user or the
// caller.
void AtualizaTotalVendaMesa(TConexao& c, int emp, int venda) {
    RepeteEmConflito(c, [&] {
        const PgResult r = c.Executa("select pg_try_advisory_xact_lock_shared($1)",
                                     {std::to_string(ChaveBloqueioVenda(emp, venda))});
        // The lock is only tried, never waited for. If another session holds the sale exclusively,
        // the total is left as it is. Shared holders do not block one another, and the lock ends
        // with the transaction.
        if (PQntuples(r.get()) == 0 || std::string(PQgetvalue(r.get(), 0, 0)) != "t") return;
        TQuery q(c);
        // The function is called from a select on the sale itself, so outside statuses 8 and 21 no
        // row is found and it does not run.
        Abre(q,
             std::string("select fn_calcula_total_venda(ven_001, emp_001) from venda where emp_001 = :emp and"
                         " ven_001 = :venda and ") + kMesaEmServico,
             {emp, venda});
    });
}

// Takes a sale awaiting closing (21) back to open (8). The status in the where clause is the
// guard: a sale in any other state changes no row, and ConfereEscritaVenda receives that count.
bool ReabreVendaMesa(TConexao& c, int emp, int venda) {
    return EscreveVendaSeAceita(c, emp, venda, [&] {
        ConfereEscritaVenda(
            Executa(c, " update venda set sit_001=8 where emp_001=:emp and ven_001=:venda and sit_001=21", {emp, venda}));
    });
}

// Clears ven_015 from 1 to 0 on a sale with status 1. It is a single conditional statement without
// the sale's hold; a second call finds ven_015 already 0 and returns false.
bool LiberaVendaMesa(TConexao& c, int emp, int venda) {
    return Executa(c,
                   "update venda set ven_015=0 where ven_001=:ivenda and emp_001=:emp and sit_001=1 and ven_015=1",
                   {venda, emp}) > 0;
}

// Tells three outcomes apart: deleted, kept because it has content, or refused. The result travels
// in `r`, since the write's own return value cannot separate the first two.
TExclusaoVendaMesa ExcluiVendaMesaVazia(TConexao& c, int emp, int venda) {
    TExclusaoVendaMesa r = TExclusaoVendaMesa::evRecusada;
    EscreveVendaSeAceita(c, emp, venda, [&] {
        // Reset at the start of the block so that a repeated attempt does not inherit the previous
        // result.
        r = TExclusaoVendaMesa::evRecusada;
        // The row locked first: a launch under way ends before the delete looks for lines.
        TQuery q(c);
        if (!Abre(q, std::string("select 1 from venda where emp_001 = :emp and ven_001 = :venda and ") +
                         kMesaEmServico + " for update",
                  {emp, venda}))
            throw EVendaRecusada(true);
        // Lines are looked for without regard to status, so a sale with only cancelled lines is
        // kept too. An advance payment also keeps it, and gives evComItens as well. With the
        // status already checked under the lock, zero rows here means that content was found.
        r = Executa(c,
                    std::string("delete from venda where ven_001=:id_venda and emp_001=:emp and ") + kMesaEmServico +
                        " and not exists (select 1 from vendaitem i where i.emp_001 = venda.emp_001 and"
                        " i.ven_001 = venda.ven_001) and not exists (select 1 from venda_pag_antecipado a where"
                        " a.id_empresa = venda.emp_001 and a.id_venda = venda.ven_001)",
                    {venda, emp}) == 1
                ? TExclusaoVendaMesa::evExcluida
                : TExclusaoVendaMesa::evComItens;
    });
    return r;
}

// Turns a table's sale into a tab's or the reverse; `numero` is the destination's number, of the
// kind opposite to `tipo_atual`. The early lookups serve to give the user a precise message, while
// the update and the unique index settle the matter if something changes in between.
bool ConverteVendaMesa(TConexao& c, int emp, int venda, const std::string& tipo_atual, int numero) {
    auto alerta = [](const char* texto) {
        MessageBox(texto, "alerta", DialogIcon::Information);
        return false;
    };
    const bool para_mesa = tipo_atual != "M";
    int id_mesa = 0, um = 0;
    if (para_mesa) {
        // The sale refers to a table by its mes_001, so the number typed, mes_003, is translated
        // here. Only status 4 is accepted, which leaves out a reserved table (19).
        if (!BuscaValorInteiro(id_mesa, "select mes_001 from mesa where mes_003=:mes_003 and sit_001=4 and emp_001=:emp",
                               {numero, emp}, "", false, c))
            return alerta(kMsgComandaInexistenteDestino);
        if (BuscaValorInteiro(um,
                              "select 1 from venda where ven_025=:mesa and emp_001=:emp and ven_024='M' and"
                              " sit_001 in (8,21)",
                              {id_mesa, emp}, "", false, c))
            return alerta(kMsgMesaComVenda);
    } else {
        // A tab needs no translation: the sale stores its number directly in ven_026.
        if (!BuscaValorInteiro(um, "select com_003 from comanda where com_003=:com_003 and sit_001=4 and emp_001=:emp",
                               {numero, emp}, "", false, c))
            return alerta(kMsgComandaInexistenteDestino);
        if (BuscaValorInteiro(um, "select ven_026 from venda where ven_026=:ven_026 and emp_001=:emp and sit_001 in(8,21)",
                              {numero, emp}, "", false, c))
            return alerta(kMsgComandaComVenda);
    }
    try {
        return EscreveVendaSeAceita(c, emp, venda, [&] {
            // Kind, table and tab number change in one statement, so the sale never points to both
            // or to neither. The status is tested again because the lookups ran before the sale
            // was held.
            if (para_mesa)
                ConfereEscritaVenda(Executa(c,
                                            std::string("update venda set ven_024='M', ven_026=null, ven_025=:mesa"
                                                        " where ven_001=:ven_001 and emp_001=:emp and ") +
                                                kMesaEmServico,
                                            {id_mesa, venda, emp}));
            else
                ConfereEscritaVenda(Executa(c,
                                            std::string("update venda set ven_024='C',ven_025=null,ven_026=:ven_026"
                                                        " where ven_001=:ven_001 and emp_001=:emp and ") +
                                                kMesaEmServico,
                                            {numero, venda, emp}));
        });
    } catch (const EPgError& e) {
        // The destination was opened at another workstation a moment ago.
        if (!Duplicado(e)) throw;
        return alerta(para_mesa ? kMsgMesaComVenda : kMsgComandaComVenda);
    }
}

}  // namespace vantre
