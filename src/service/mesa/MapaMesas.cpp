/*
 * Loads the rows of the table and tab map from the database and decides which picture and which
 * actions each row gets. The SQL is assembled from shared fragments in three forms: the whole map,
 * the touch map and a single account, each pairing a table or tab with one live sale. Abre picks
 * the form, runs it and replaces linhas_, which Procura and ProcuraMesa then search. The picture
 * and action functions at the end keep no state: they work only from the status, kind and flags
 * they are given.
 */
#include "service/mesa/MapaMesas.h"

#include "shell/db/Query.h"

namespace vantre {

namespace {

// The live sale of a table or tab: open, awaiting closing, or closed and waiting for the release.
const std::string kVendaNoMapa = "(v.sit_001 in (8, 21) or (v.sit_001 = 1 and v.ven_015 = 1))";
// When a closed sale still waits for its release beside a new live one (a tab converted into the
// table), the live one is shown.
const std::string kOrdemVendas = "v.sit_001 = 1, v.ven_001 desc";
// The sale's columns the rows read.
const std::string kColunasVenda =
    "v.ven_001, v.ven_009, v.sit_001, v.ven_029, v.ven_027, v.dat_001_1, v.nro_pessoas, v.nro_couvert_m,"
    " v.nro_couvert_f, v.cpf_cliente, v.cli_001, v.id_garcom_abertura";

// A table's row over its table m and its live sale v.
const std::string kColunasMesa =
    "select 0 as ordenacao, m.mes_003 as nro_mesa, m.mes_001 as id_mesa, v.ven_001 as id_venda,"
    " cast(case when v.ven_001 is null and m.sit_001 = 19 then trim(coalesce(m.mes_002, '') || ' ' ||"
    " coalesce(to_char(m.hora_reserva, 'HH24:MI'), '')) else coalesce(m.mes_002, '') end as varchar(60))"
    " as descricao_mesa, coalesce(v.ven_009, 0) as valor_venda,"
    " case when v.ven_001 is null then m.sit_001 when v.sit_001 = 1 then 15 else v.sit_001 end as status,"
    " coalesce(v.ven_029, -1) as cod_venda,"
    " cast(trim(m.mes_003 || ' ' || coalesce(case when v.ven_001 is null then m.nome_reserva else v.ven_027 end,"
    " '')) as varchar(100)) as nro_nome_mesa, v.ven_027 as obs_mesa, m.nome_reserva, m.telefone_reserva,"
    " to_char(m.data_reserva, 'DD/MM/YYYY') as data_reserva, to_char(m.hora_reserva, 'HH24:MI') as hora_reserva,"
    " to_char(v.dat_001_1, 'DD/MM/YYYY HH24:MI') as data_abertura, v.nro_pessoas, v.nro_couvert_m,"
    " v.nro_couvert_f, v.cpf_cliente, cast('M' as varchar(1)) as tipo_venda, v.cli_001, v.id_garcom_abertura"
    " from mesa m ";
// A free table (4) enters only with a live sale, a reserved one (19) even without. It reads v, so
// it must follow the join that defines v. Looking up a free table by its number therefore gives no
// row, while the touch map uses its own wider filter.
const std::string kFiltroMesa =
    " where m.emp_001 = :emp and (m.sit_001 = 19 or (m.sit_001 = 4 and v.ven_001 is not null))";
// A tab's row over its live sale v.
const std::string kColunasComanda =
    "select 1 as ordenacao, v.ven_026 as nro_mesa, cast(null as integer) as id_mesa, v.ven_001 as id_venda,"
    " cast(left('COMANDA ' || v.ven_026, 40) as varchar(60)) as descricao_mesa, v.ven_009 as valor_venda,"
    " case when v.sit_001 = 1 then 15 else v.sit_001 end as status, coalesce(v.ven_029, -1) as cod_venda,"
    " cast(trim(v.ven_026 || ' ' || coalesce(v.ven_027, '')) as varchar(100)) as nro_nome_mesa,"
    " v.ven_027 as obs_mesa, cast(null as varchar) as nome_reserva, cast(null as varchar) as telefone_reserva,"
    " cast(null as text) as data_reserva, cast(null as text) as hora_reserva,"
    " to_char(v.dat_001_1, 'DD/MM/YYYY HH24:MI') as data_abertura, v.nro_pessoas, v.nro_couvert_m,"
    " v.nro_couvert_f, v.cpf_cliente, cast('C' as varchar(1)) as tipo_venda, v.cli_001, v.id_garcom_abertura"
    " from ";

// The rows `linhas` with what the map adds to each: the status text, the advance payments in force
// (`pagamentos`: a join giving `a.valor` by mp.id_venda), the pending value, the customer.
std::string ComDetalhes(const std::string& linhas, const std::string& pagamentos) {
    // The rows must expose status, valor_venda, cli_001 and id_venda, and the statement must bind
    // :emp. The left joins and coalesce keep rows without payments or customer: a sale of 150 with
    // 50 paid in advance leaves 100 pending, without a payment 150. The text ends in a join with
    // no where clause, so that a caller can append its own.
    return "select mp.*, cast(case when mp.status = 4 then 'LIVRE' else fn_situacoes(mp.status) end as varchar(100))"
           " as desc_status, coalesce(a.valor, 0) as valor_antecipado, mp.valor_venda - coalesce(a.valor, 0) as"
           " valor_pendente, coalesce(cl.cli_003, '') as nome_cliente from (" +
           linhas + ") mp " + pagamentos + " left join clientes cl on cl.emp_001 = :emp and cl.cli_001 = mp.cli_001";
}

// The advance payments in force of each sale of the company.
const std::string kPagamentosMapa =
    "left join (select p.id_venda, sum(p.valor) as valor from venda_pag_antecipado p where"
    " p.id_empresa = :emp and p.id_situacao = 4 group by p.id_venda) a on a.id_venda = mp.id_venda";

// The whole map: every table with a live sale or a reservation and every live tab, of one kind
// (:tipo, null for both), ordered by kind and number.
const std::string& SqlMapa() {
    // Distinct on keeps the first sale of each table or tab, so the order by has to start with the
    // same column. False sorts before true: with sale 880 open and sale 900 closed but unreleased
    // on one table, 880 is shown; among equals the highest id wins. The two halves of the union
    // must list the same columns in the same order, so a column added to kColunasMesa also belongs
    // in kColunasComanda.
    static const std::string sql =
        ComDetalhes(kColunasMesa + "left join (select distinct on (v.ven_025) v.ven_025, " + kColunasVenda +
                        " from venda v where v.emp_001 = :emp and v.ven_024 = 'M' and v.ven_025 is not null and " +
                        kVendaNoMapa + " order by v.ven_025, " + kOrdemVendas + ") v on v.ven_025 = m.mes_001" +
                        kFiltroMesa + " union all " + kColunasComanda + "(select distinct on (v.ven_026) v.ven_026, " +
                        kColunasVenda + " from venda v where v.emp_001 = :emp and v.ven_024 = 'C' and " +
                        kVendaNoMapa + " order by v.ven_026, " + kOrdemVendas + ") v",
                    kPagamentosMapa) +
        " where cast(:tipo as varchar) is null or mp.tipo_venda = :tipo order by mp.ordenacao, mp.nro_mesa";
    return sql;
}

// The touch map: every usable or reserved table of the company with its live sale, every live
// tab, and the counts of active and cancelled lines of each sale.
const std::string& SqlMapaTouch() {
    // Unlike the whole map this keeps free tables without a sale and takes no :tipo. Their
    // id_venda is null, matches nothing in n, and both counts become 0. The counting subquery is
    // limited to live sales, so old sales' lines are not grouped. Abre reads nro_itens_cacelados
    // under exactly this spelling.
    static const std::string sql =
        "select t.*, coalesce(n.nro_itens, 0) as nro_itens, coalesce(n.nro_itens_cacelados, 0) as"
        " nro_itens_cacelados from (" +
        ComDetalhes(kColunasMesa + "left join (select distinct on (v.ven_025) v.ven_025, " + kColunasVenda +
                        " from venda v where v.emp_001 = :emp and v.ven_024 = 'M' and v.ven_025 is not null and " +
                        kVendaNoMapa + " order by v.ven_025, " + kOrdemVendas + ") v on v.ven_025 = m.mes_001" +
                        " where m.emp_001 = :emp and m.sit_001 in (4, 19) union all " + kColunasComanda +
                        "(select distinct on (v.ven_026) v.ven_026, " + kColunasVenda +
                        " from venda v where v.emp_001 = :emp and v.ven_024 = 'C' and " + kVendaNoMapa +
                        " order by v.ven_026, " + kOrdemVendas + ") v",
                    kPagamentosMapa) +
        ") t left join (select i.ven_001, count(*) filter (where i.sit_001 = 4) as nro_itens, count(*) filter"
        " (where i.sit_001 = 2) as nro_itens_cacelados from vendaitem i join venda v on v.emp_001 = i.emp_001 and"
        " v.ven_001 = i.ven_001 and " + kVendaNoMapa + " where i.emp_001 = :emp group by i.ven_001) n"
        " on n.ven_001 = t.id_venda order by t.ordenacao, t.nro_mesa";
    return sql;
}

// The row of one table or tab (:numero).
const std::string& SqlConta(bool mesa) {
    // For a single account the payments are summed for its sale alone instead of being grouped for
    // the whole company. A sum without group by gives one row even when nothing was paid; its null
    // becomes 0 in ComDetalhes.
    const std::string pagamentos =
        "left join lateral (select sum(p.valor) as valor from venda_pag_antecipado p where p.id_empresa = :emp and"
        " p.id_venda = mp.id_venda and p.id_situacao = 4) a on true";
    // Limit 1 with kOrdemVendas picks the same sale that distinct on picks for the whole map, so a
    // refreshed single row agrees with the full list. The left join on true keeps a reserved table
    // that has no sale.
    static const std::string sql_mesa = ComDetalhes(
        kColunasMesa + "left join lateral (select " + kColunasVenda +
            " from venda v where v.emp_001 = m.emp_001 and v.ven_024 = 'M' and v.ven_025 = m.mes_001 and " +
            kVendaNoMapa + " order by " + kOrdemVendas + " limit 1) v on true" + kFiltroMesa +
            " and m.mes_003 = :numero",
        pagamentos);
    // The tab is read from its sale directly, so a number without a live sale gives no row at all.
    static const std::string sql_comanda = ComDetalhes(
        kColunasComanda + "(select v.ven_026, " + kColunasVenda +
            " from venda v where v.emp_001 = :emp and v.ven_024 = 'C' and v.ven_026 = :numero and " + kVendaNoMapa +
            " order by " + kOrdemVendas + " limit 1) v",
        pagamentos);
    return mesa ? sql_mesa : sql_comanda;
}

}  // namespace

TMapaMesas::TMapaMesas(TConexao& conexao) : conexao_(conexao) {}

// Covers both kinds at once; the empty kind and the 0 are not used on the touch path.
const std::vector<LinhaMapa>& TMapaMesas::AbreTouch(int emp) { return Abre(emp, "", 0, true); }

// A number above 0 loads that single account; 0 or less loads the whole map, filtered by kind.
// Either way linhas_ is replaced, so after a single lookup it no longer holds the map.
const std::vector<LinhaMapa>& TMapaMesas::Abre(int emp, const std::string& tipo, int numero) {
    return Abre(emp, tipo, numero, false);
}

const std::vector<LinhaMapa>& TMapaMesas::Abre(int emp, const std::string& tipo, int numero, bool touch) {
    TQuery q(conexao_);
    q.Preparada = true;  // every refresh and every line launched runs it again
    if (touch) {
        q.SQL.Add(SqlMapaTouch());
    } else if (numero > 0) {
        // Here any kind but "M" means a tab, even an empty one, whereas for the whole map empty
        // means both kinds.
        q.SQL.Add(SqlConta(tipo == "M"));
        q.ParamByName("numero") = numero;
    } else {
        q.SQL.Add(SqlMapa());
        // Null switches the kind filter off, since the statement tests :tipo for null first.
        q.ParamByName("tipo") = tipo.empty() ? Variant(Null) : Variant(tipo);
    }
    q.ParamByName("emp") = emp;
    q.Open();
    // Cleared only after Open has returned, so a query that raises leaves the previous rows in
    // place.
    linhas_.clear();
    linhas_.reserve(size_t(q.RecordCount()));
    // Column positions are resolved once and reused for every row, which avoids a search by name
    // per field and row.
    const int f_ordenacao = q.FieldIndex("ordenacao"), f_nro = q.FieldIndex("nro_mesa"),
              f_id_mesa = q.FieldIndex("id_mesa"), f_id_venda = q.FieldIndex("id_venda"),
              f_descricao = q.FieldIndex("descricao_mesa"), f_valor = q.FieldIndex("valor_venda"),
              f_status = q.FieldIndex("status"), f_cod = q.FieldIndex("cod_venda"),
              f_desc_status = q.FieldIndex("desc_status"), f_nome = q.FieldIndex("nro_nome_mesa"),
              f_obs = q.FieldIndex("obs_mesa"), f_nome_reserva = q.FieldIndex("nome_reserva"),
              f_fone = q.FieldIndex("telefone_reserva"), f_data_reserva = q.FieldIndex("data_reserva"),
              f_hora = q.FieldIndex("hora_reserva"), f_abertura = q.FieldIndex("data_abertura"),
              f_pessoas = q.FieldIndex("nro_pessoas"), f_couvert_m = q.FieldIndex("nro_couvert_m"),
              f_couvert_f = q.FieldIndex("nro_couvert_f"), f_cpf = q.FieldIndex("cpf_cliente"),
              f_antecipado = q.FieldIndex("valor_antecipado"), f_tipo = q.FieldIndex("tipo_venda"),
              f_pendente = q.FieldIndex("valor_pendente"), f_cliente = q.FieldIndex("nome_cliente"),
              f_garcom = q.FieldIndex("id_garcom_abertura"), f_itens = q.FieldIndex("nro_itens"),
              f_cancelados = q.FieldIndex("nro_itens_cacelados");
    for (q.First(); !q.Eof(); q.Next()) {
        auto v = [&q](int f) { return q.Field(f); };
        LinhaMapa l;
        l.ordenacao = v(f_ordenacao).AsInteger();
        l.nro_mesa = v(f_nro).AsInteger();
        l.id_mesa = v(f_id_mesa).AsInteger();
        l.id_venda = v(f_id_venda).AsInteger();
        l.descricao_mesa = v(f_descricao).AsString();
        l.valor_venda = v(f_valor).AsFloat();
        l.status = v(f_status).AsInteger();
        l.cod_venda = v(f_cod).AsInteger();
        l.desc_status = v(f_desc_status).AsString();
        l.nro_nome_mesa = v(f_nome).AsString();
        l.obs_mesa = v(f_obs).AsString();
        l.nome_reserva = v(f_nome_reserva).AsString();
        l.telefone_reserva = v(f_fone).AsString();
        l.data_reserva = v(f_data_reserva).AsString();
        l.hora_reserva = v(f_hora).AsString();
        l.data_abertura = v(f_abertura).AsString();
        l.nro_pessoas = v(f_pessoas).AsInteger();
        l.nro_couvert_m = v(f_couvert_m).AsInteger();
        l.nro_couvert_f = v(f_couvert_f).AsInteger();
        l.cpf_cliente = v(f_cpf).AsString();
        l.valor_antecipado = v(f_antecipado).AsFloat();
        l.tipo_venda = v(f_tipo).AsString();
        l.valor_pendente = v(f_pendente).AsFloat();
        l.nome_cliente = v(f_cliente).AsString();
        l.id_garcom_abertura = v(f_garcom).AsInteger();
        // The two counts are columns of the touch query alone; in the other forms the fields keep
        // their defaults.
        if (touch) {
            l.nro_itens = v(f_itens).AsInteger();
            l.nro_itens_cancelados = v(f_cancelados).AsInteger();
        }
        linhas_.push_back(std::move(l));
    }
    // The reference is to the member itself: the next Abre or AbreTouch replaces its contents, so
    // rows and indices must not be kept across a refresh.
    return linhas_;
}

// Both number and kind are compared, because table 5 and tab 5 can be on the map together. The
// rows carry "M" or "C", so an empty kind finds nothing. The index is a position in linhas_, or
// -1.
int TMapaMesas::Procura(int numero, const std::string& tipo) const {
    for (size_t i = 0; i < linhas_.size(); ++i)
        if (linhas_[i].nro_mesa == numero && linhas_[i].tipo_venda == tipo) return int(i);
    return -1;
}

// Id 0 is refused outright, since tab rows have no table id and must not be taken for a table.
int TMapaMesas::ProcuraMesa(int id_mesa) const {
    for (size_t i = 0; i < linhas_.size(); ++i)
        if (id_mesa != 0 && linhas_[i].id_mesa == id_mesa) return int(i);
    return -1;
}

// An empty kind counts as a table. The defaults carry real states: a table with status 15, a
// closed sale awaiting release, gets imLimpeza that way, and a tab with status 21 gets
// imComandaFechada. A new status would fall into these same pictures until it has its own case.
TImagemMapa ImagemMapa(const std::string& tipo, int status) {
    if (tipo == "M" || tipo.empty()) {
        switch (status) {
            case 4: return TImagemMapa::imLivre;
            case 19: return TImagemMapa::imReserva;
            case 8: return TImagemMapa::imOcupada;
            case 21: return TImagemMapa::imFechada;
            default: return TImagemMapa::imLimpeza;
        }
    }
    switch (status) {
        case 8: return TImagemMapa::imComandaOcupada;
        case 15: return TImagemMapa::imComandaLimpeza;
        default: return TImagemMapa::imComandaFechada;
    }
}

// Without a row the flags stay at their defaults. Otherwise the status sets them and the kind then
// takes some away. Status 15 leaves just liberar.
AcoesMapa AcoesStatusMapa(bool tem_linha, int status, const std::string& tipo, bool comanda_bloqueada) {
    AcoesMapa a;
    if (!tem_linha) return a;
    const bool livre = status == 4 || status == 19, aberta = status == 8, fechada = status == 21,
               limpeza = status == 15;
    a.abertura = livre;
    // Free and reserved rows are included here too, unlike in AcoesStatusTouch, where they allow
    // only the opening.
    a.prefechamento = a.fechar = livre || aberta || fechada;
    a.transferir = aberta && tipo == "M";
    a.juntar = aberta;
    a.pagamento_antecipado = aberta;
    a.reabrir = fechada;
    a.cancelar = aberta || fechada;
    a.reservar = livre || aberta;
    a.renomear = aberta || fechada;
    a.pessoas = aberta;
    a.liberar = limpeza;
    // Runs last because it withdraws flags set above. For an open tab that is blocked, reservar
    // and juntar end up false while cancelar and renomear stay true. An empty kind is handled as a
    // tab here, though ImagemMapa draws it as a table.
    if (tipo != "M") {
        a.reservar = false;
        if (comanda_bloqueada) a.juntar = false;
    }
    return a;
}

// Each status grants its own set, and an unknown one grants nothing. The two line actions also
// depend on the screen: lista_aberta and tem_itens must both hold.
AcoesTouch AcoesStatusTouch(bool tem_linha, int status, const std::string& tipo, bool lista_aberta,
                             bool tem_itens) {
    AcoesTouch a;
    if (!tem_linha) return a;
    switch (status) {
        case 4:
        case 19: a.abertura = true; break;
        case 8:
            a.prefechamento = a.fechar = a.pagamento_antecipado = a.cancelar = a.inserir = a.renomear = true;
            // With the list open and lines present both flags are set; for a tab the check below
            // then withdraws transferir_item, leaving cancelar_item.
            a.cancelar_item = a.transferir_item = lista_aberta && tem_itens;
            a.transferir = tipo == "M";
            if (tipo != "M") a.transferir_item = false;
            break;
        case 21: a.fechar = a.reabrir = a.cancelar = a.renomear = true; break;
        case 15: a.liberar = true; break;
        default: break;
    }
    return a;
}

// Status 15 and unknown values enable nothing. The kind affects only transferir_item and mover;
// reservar follows the status alone, unlike in AcoesStatusMapa.
AcoesLancamento AcoesStatusLancamento(bool tem_linha, int status, const std::string& tipo, bool tem_itens) {
    AcoesLancamento a;
    if (!tem_linha) return a;
    const bool livre = status == 4 || status == 19, aberta = status == 8, fechada = status == 21;
    a.prefechamento = a.fechar = livre || aberta || fechada;
    a.cancelar = aberta || fechada;
    a.reservar = livre || aberta;
    a.produtos = aberta;
    a.itens = aberta && tem_itens;
    // Built on a.itens, so it must stay after it: an open table with no lines allows produtos and
    // mover, but neither itens nor transferir_item.
    a.transferir_item = a.itens && tipo == "M";
    a.mover = aberta && tipo == "M";
    return a;
}

}  // namespace vantre
