/*
 * Keeps the database record of card transactions and uses it to decide what becomes of one the
 * manager still holds as pending. An approval is inserted in situation 'A'; later calls move it
 * between situations, mark its confirmation as sent, or look it up by the manager's identity.
 * ResolvePendenteTef answers whether to confirm, and RegistraPendenteTef then writes the outcome
 * back. VerificaCartaoDeCupomPendente raises an exception when a card approval of this workstation
 * still waits for its fiscal coupon to be settled.
 */
#include "shell/venda/TransacoesTef.h"

#include <exception>

#include "base/Format.h"
#include "base/Workstation.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

namespace {

// Shared by the queries that Linha reads, so its aliases must match the field names there.
// Nullable columns are coalesced, and the trailing space lets a where clause be appended directly.
const char* const kColunas =
    "select id_transacao, id_empresa, id_venda, slot, id_formapgto, valor, coalesce(autorizacao, '') as autorizacao, "
    "coalesce(codbandeira, '') as codbandeira, coalesce(descbandeira, '') as descbandeira, situacao, cnf_enviado, "
    "coalesce(estacao, '') as estacao, coalesce(tipo_gp, 0) as tipo_gp, coalesce(rede, '') as rede, "
    "coalesce(nsu, '') as nsu, coalesce(finalizacao, '') as finalizacao, coalesce(documento, '') as documento, "
    "coalesce(to_char(data_hora_transacao, 'YYYY-MM-DD HH24:MI:SS'), '') as data_hora_transacao, "
    "coalesce(id_venda_ecf, 0) as id_venda_ecf, coalesce((select e.situacao from venda_ecf e where "
    "e.id_venda_ecf = venda_transacao_tef.id_venda_ecf), '') as situacao_cupom "
    "from venda_transacao_tef ";

LinhaTransacaoTef Linha(const TQuery& q) {
    LinhaTransacaoTef l;
    l.id_transacao = q.FieldByName("id_transacao").AsInteger();
    l.id_empresa = q.FieldByName("id_empresa").AsInteger();
    l.id_venda = q.FieldByName("id_venda").AsInteger();
    l.slot = q.FieldByName("slot").AsInteger();
    l.id_formapgto = q.FieldByName("id_formapgto").AsInteger();
    l.valor = q.FieldByName("valor").AsFloat();
    l.autorizacao = q.FieldByName("autorizacao").AsString();
    l.codbandeira = q.FieldByName("codbandeira").AsString();
    l.descbandeira = q.FieldByName("descbandeira").AsString();
    const std::string s = q.FieldByName("situacao").AsString();
    // An empty situation counts as 'A'.
    l.situacao = s.empty() ? 'A' : s[0];
    l.cnf_enviado = q.FieldByName("cnf_enviado").AsBoolean();
    l.identidade.estacao = q.FieldByName("estacao").AsString();
    l.identidade.tipo_gp = q.FieldByName("tipo_gp").AsInteger();
    l.identidade.rede = q.FieldByName("rede").AsString();
    l.identidade.nsu = q.FieldByName("nsu").AsString();
    l.identidade.finalizacao = q.FieldByName("finalizacao").AsString();
    l.identidade.documento = q.FieldByName("documento").AsString();
    l.data_hora_transacao = q.FieldByName("data_hora_transacao").AsString();
    l.id_venda_ecf = q.FieldByName("id_venda_ecf").AsInteger();
    const std::string c = q.FieldByName("situacao_cupom").AsString();
    // 0 means that no coupon situation was found, which includes a transaction with no linked
    // coupon.
    l.situacao_cupom = c.empty() ? 0 : c[0];
    return l;
}

// Used inside exception handlers, so a failure to write the log is swallowed rather than replacing
// the handler's own outcome.
void Registra(const std::string& texto) {
    try {
        GravaLogErroSql(texto);
    } catch (...) {
    }
}

}  // namespace

// True means confirm, false means undo. A pending cancellation is always confirmed, while a sale
// depends on its row: 'C' confirms, 'A' confirms only if the confirmation was already marked as
// sent. For example, an 'A' row with cnf_enviado false gives false, so an approval that no closing
// completed is not charged.
bool DecideConfirmarPendenteTef(const LinhaTransacaoTef* linha, PendenteTef tipo, bool padrao) {
    switch (tipo) {
        case PendenteTef::Outra: return padrao;
        case PendenteTef::Cancelamento: return true;
        case PendenteTef::Venda: break;
    }
    if (!linha) return false;  // never recorded: no closing keeps it
    switch (linha->situacao) {
        case 'C': return true;
        case 'A': return linha->cnf_enviado;
        default: return false;  // "U", "D": an undo was asked
    }
}

int RegistraAprovacaoTef(int id_empresa, int id_venda, int slot, int id_formapgto, double valor,
                         const RespostaCartao& r, int id_venda_ecf) {
    int id = 0;
    // The empty date becomes NULL before the cast, because an empty string is not a valid
    // timestamp. A coupon id of 0 is likewise stored as NULL, meaning no coupon.
    BuscaValorInteiro(id,
                      "insert into venda_transacao_tef (id_empresa, id_venda, slot, id_formapgto, valor, autorizacao, "
                      "codbandeira, descbandeira, situacao, estacao, tipo_gp, rede, nsu, finalizacao, "
                      "data_hora_transacao, documento, cnf_enviado, id_venda_ecf) values (:emp, :venda, :slot, :forma, "
                      ":valor, :aut, :codb, :descb, 'A', :estacao, :tipo, :rede, :nsu, :fin, "
                      "nullif(:datahora, '')::timestamp, :doc, :cnf, nullif(:cupom, 0)) returning id_transacao",
                      {id_empresa, id_venda, slot, id_formapgto, valor, r.autorizacao, r.codbandeira, r.descbandeira,
                       r.estacao, r.tipo_gp, r.rede, r.nsu, r.finalizacao, r.data_hora_transacao, r.documento,
                       r.cnf_enviado, id_venda_ecf},
                      "", false);
    return id;
}

std::optional<LinhaTransacaoTef> LocalizaTransacaoTef(const IdentidadeTef& id) {
    // Without an NSU the remaining fields could match an unrelated transaction, so nothing is
    // searched.
    if (id.nsu.empty()) return std::nullopt;
    TQuery q;
    // Workstation, manager kind and network must match exactly, with NULL read as empty or 0. The
    // finalizacao is compared only when both sides have one. If several rows fit, the one with the
    // highest id wins.
    AbreSQL(q,
            std::string(kColunas) +
                "where nsu=:nsu and coalesce(estacao, '')=:estacao and coalesce(tipo_gp, 0)=:tipo and "
                "coalesce(rede, '')=:rede and (:fin = '' or coalesce(finalizacao, '') in ('', :fin)) "
                "order by id_transacao desc limit 1",
            {id.nsu, id.estacao, id.tipo_gp, id.rede, id.finalizacao});
    q.First();
    if (q.Eof()) return std::nullopt;
    return Linha(q);
}

bool ResolvePendenteTef(const IdentidadeTef& id, PendenteTef tipo, bool padrao) {
    // Only a sale depends on its row, so the other kinds are decided without touching the
    // database.
    if (tipo != PendenteTef::Venda) return DecideConfirmarPendenteTef(nullptr, tipo, padrao);
    try {
        const auto linha = LocalizaTransacaoTef(id);
        return DecideConfirmarPendenteTef(linha ? &*linha : nullptr, tipo, padrao);
    } catch (const std::exception& e) {
        Registra("Transação TEF pendente NSU " + id.nsu + ": " + e.what());
        // If the lookup fails, the sale is not confirmed, the same answer as for a sale that was
        // never recorded.
        return false;
    }
}

void RegistraPendenteTef(const IdentidadeTef& id, PendenteTef tipo, bool confirmada) {
    // A confirmed sale keeps its situation, and a transaction of another kind has no row to update
    // here.
    if (tipo == PendenteTef::Outra || (tipo == PendenteTef::Venda && confirmada)) return;
    try {
        const auto linha = LocalizaTransacaoTef(id);
        if (!linha) return;
        // An undone sale and a confirmed cancellation both end in 'D'. A cancellation that was not
        // confirmed only returns a row from 'U' to 'A', so a row already in 'D' is not revived.
        if (tipo == PendenteTef::Venda || confirmada)
            MudaSituacaoTef(linha->id_transacao, "ACU", 'D');
        else
            MudaSituacaoTef(linha->id_transacao, "U", 'A');
    } catch (const std::exception& e) {
        Registra("Transação TEF pendente NSU " + id.nsu + ": " + e.what());
    }
}

std::vector<LinhaTransacaoTef> TransacoesTefVenda(int id_empresa, int id_venda, const std::string& situacoes) {
    TQuery q;
    // The filter is a set of letters: "AC" returns rows in 'A' or 'C'. An empty set returns no
    // rows, unlike the empty `de` of MudaSituacaoTef, which accepts any situation.
    AbreSQL(q,
            std::string(kColunas) +
                "where id_empresa=:emp and id_venda=:venda and strpos(:situacoes, situacao) > 0 order by id_transacao",
            {id_empresa, id_venda, situacoes});
    std::vector<LinhaTransacaoTef> r;
    for (q.First(); !q.Eof(); q.Next()) r.push_back(Linha(q));
    return r;
}

std::optional<LinhaTransacaoTef> TransacaoTef(int id_transacao) {
    TQuery q;
    AbreSQL(q, std::string(kColunas) + "where id_transacao=:id", {id_transacao});
    q.First();
    if (q.Eof()) return std::nullopt;
    return Linha(q);
}

// The expected situation is tested within the update itself, so no other session can change it
// between check and write. False means that the row does not exist or was in none of the
// situations in `de`.
bool MudaSituacaoTef(int id_transacao, const std::string& de, char para) {
    return ExecutaSQLParametros("update venda_transacao_tef set situacao=:para where id_transacao=:id and "
                                "(:de = '' or strpos(:de, situacao) > 0)",
                                {std::string(1, para), id_transacao, de}) > 0;
}

void MarcaCnfEnviadoTef(int id_transacao) {
    ExecutaSQLParametros("update venda_transacao_tef set cnf_enviado=true where id_transacao=:id", id_transacao);
}

int DesfazPorNsuTef(int id_empresa, const std::string& nsu, double valor, const std::string& rede) {
    if (nsu.empty()) return 0;
    // Amounts are compared rounded to cents, so 10.004 matches 10.00. Rows already in 'D' are left
    // out, so repeating the call does not count them again. An empty `rede` matches any network,
    // and the result may exceed one.
    return ExecutaSQLParametros("update venda_transacao_tef set situacao='D' where id_empresa=:emp and nsu=:nsu and "
                                "round(valor::numeric, 2)=round(:valor::numeric, 2) and "
                                "(:rede = '' or coalesce(rede, '')=:rede) and situacao in ('A', 'C', 'U')",
                                {id_empresa, nsu, valor, rede});
}

std::string DescricaoTransacaoTef(const LinhaTransacaoTef& l) {
    std::string d = "R$ " + FormatFloat("#,##0.00", l.valor);
    std::string id;
    if (!l.identidade.nsu.empty()) id = "NSU " + l.identidade.nsu;
    if (!l.identidade.rede.empty()) id += (id.empty() ? "" : ", ") + std::string("Rede ") + l.identidade.rede;
    // The authorisation is used only when both NSU and network are empty.
    if (id.empty() && !l.autorizacao.empty()) id = "autorização " + l.autorizacao;
    return id.empty() ? d : d + " (" + id + ")";
}

// Looks for one unconfirmed 'A' transaction of this workstation whose coupon is also still in 'A',
// ignoring the coupon `exceto`; passing 0 ignores none. Returns quietly when there is none.
void VerificaCartaoDeCupomPendente(int exceto) {
    std::string mensagem;
    try {
        TQuery q;
        AbreSQL(q,
                std::string(kColunas) +
                    "where cnf_enviado=false and situacao='A' and coalesce(estacao, '')=:estacao and "
                    "coalesce(id_venda_ecf, 0) <> :exceto and id_venda_ecf in (select e.id_venda_ecf from venda_ecf e "
                    "where e.situacao='A') order by id_transacao limit 1",
                {NomeComputador(), exceto});
        q.First();
        if (q.Eof()) return;
        const LinhaTransacaoTef l = Linha(q);
        TQuery c;
        AbreSQL(c,
                "select e.coo, e.numero_serie, coalesce(v.ven_029, v.ven_001) as venda from venda_ecf e join venda v on"
                " v.ven_001=e.ven_001 and v.emp_001=e.emp_001 where e.id_venda_ecf=:id",
                {l.id_venda_ecf});
        c.First();
        // If the coupon's sale cannot be read, the transaction's own sale id stands in, with COO 0
        // and an empty serial number in the message.
        const int venda = c.Eof() ? l.id_venda : c.FieldByName("venda").AsInteger();
        mensagem = Format(
            "A transação de cartão de %s do cupom fiscal COO %d da venda %d ainda aguarda o acerto desse cupom no ECF "
            "%s: confirme novamente o encerramento da venda %d pelo cupom fiscal (ECF) antes de usar o Gerenciador TEF.",
            {DescricaoTransacaoTef(l), c.Eof() ? 0 : c.FieldByName("coo").AsInteger(), venda,
             c.Eof() ? std::string() : c.FieldByName("numero_serie").AsString(), venda});
    } catch (const std::exception& e) {
        // Without the rows the manager's recovery decides as it does without them (ResolvePendenteTef).
        Registra(std::string("Transações TEF de cupom fiscal pendentes não verificadas: ") + e.what());
        return;
    }
    // Raised outside the try, so that the handler for failed lookups cannot swallow it and let the
    // caller go on.
    throw ECartaoDeCupomPendente(mensagem);
}

}  // namespace vantre
