/*
 * Brings the coupon records in venda_ecf into line with what the fiscal printer reports after an
 * interruption. Acerta lists the records still open ('A') for this printer, closes a report and
 * cancels a coupon left open, then compares the printer's coupon number with each remaining record
 * to mark it closed, delete it or leave it. Cards tied to the settled coupons are handled once, at
 * the end, through AcertaCartoes.
 */
#include "fiscal/emission/AcertoCuponsECF.h"

#include <set>
#include <utility>
#include <vector>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/LogPrograma.h"
#include "base/Text.h"
#include "fiscal/emission/PonteECF.h"
#include "fiscal/emission/uGeradorECF.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/venda/TransacoesTef.h"

namespace vantre {

namespace {

void Registra(const std::string& texto) { GravaLogPrograma("ECF", texto); }

bool TemCartoes(int id_venda_ecf) {
    bool tem = false;
    BuscaValorBoolean(tem, "select exists (select 1 from venda_transacao_tef where id_venda_ecf = :id)", {id_venda_ecf},
                      "", false);
    return tem;
}

}  // namespace

// Lets an 'A' record take the given state and an 'F' record go only to 'C'; nothing leaves 'C'.
// Recording 'F' twice, or after a cancellation, therefore changes nothing. An id of 0 or less
// stands for no record.
void RegistraSituacaoCupom(int id, char situacao) {
    if (id <= 0) return;
    ExecutaSQLParametros("update venda_ecf set situacao = :s, data_hora = localtimestamp where id_venda_ecf = :id"
                         " and situacao <> 'C' and (situacao = 'A' or :s2 = 'C')",
                         {std::string(1, situacao), id, std::string(1, situacao)});
}

// Both updates share one transaction, so the coupon and its cards change together. The exists test
// leaves the cards alone unless the coupon really ended as 'F'. In venda_transacao_tef 'C' goes
// with a closed coupon, whereas in venda_ecf it marks a cancelled one.
void RegistraCupomFechado(int id) {
    if (id <= 0) return;
    TTransacao t(ConexaoPadrao());
    RegistraSituacaoCupom(id, 'F');
    ExecutaSQLParametros("update venda_transacao_tef set situacao = 'C' where id_venda_ecf = :id and situacao = 'A'"
                         " and exists (select 1 from venda_ecf e where e.id_venda_ecf = :id2 and e.situacao = 'F')",
                         {id, id});
    t.Commit();
}

TAcertoCuponsECF::TAcertoCuponsECF(TDAZaECF& ecf, TDAZaTEFD& tef, TDAZaTEFDTipo tipo, int id_empresa,
                                   std::string serie)
    : ecf_(ecf), tef_(tef), tipo_(tipo), id_empresa_(id_empresa), serie_(std::move(serie)) {}

// Asks the printer only while no serial number is held, then keeps the answer for later calls.
const std::string& TAcertoCuponsECF::Serie() {
    if (serie_.empty()) serie_ = Trim(ecf_.NumSerie());
    return serie_;
}

// Returns true even when the cancelled coupon had no record; cancelado is then 0, so callers that
// need the record must test the id.
bool TAcertoCuponsECF::CancelaCupomAberto(int* cancelado) {
    if (cancelado) *cancelado = 0;
    const TDAZaECFEstado est = ecf_.Estado();
    if (est != estVenda && est != estPagamento) return false;
    const int coo = StrToIntDef(Trim(ecf_.NumCupom()), 0);
    int id = 0;
    BuscaValorInteiro(id,
                      "select coalesce(max(id_venda_ecf), 0) from venda_ecf where emp_001 = :empresa and"
                      " numero_serie = :serie and coo = :coo and situacao = 'A'",
                      {id_empresa_, Serie(), coo}, "", false);
    // On record before the printer: a cut in between leaves an open coupon no record claims, which
    // the next settlement cancels, never a cancelled coupon taken for a closed one.
    RegistraSituacaoCupom(id, 'C');
    ecf_.CancelaCupom(0);
    Registra(id > 0 ? Format("Cupom COO %d do ECF %s, deixado aberto, cancelado no seu registro.", {coo, Serie()})
                    : Format("Cupom COO %d do ECF %s, aberto sem registro de venda, cancelado.", {coo, Serie()}));
    if (cancelado) *cancelado = id;
    return true;
}

void TAcertoCuponsECF::Acerta() {
    struct Registro {
        int id, venda, coo;
    };
    // Listed newest first, so that the newest record has the first claim on a COO and an older one
    // with the same number finds it taken.
    std::vector<Registro> abertos;
    {
        TQuery q;
        AbreSQL(q,
                "select id_venda_ecf, ven_001, coo from venda_ecf where emp_001 = :empresa and numero_serie = :serie"
                " and situacao = 'A' order by id_venda_ecf desc",
                {id_empresa_, Serie()});
        for (q.First(); !q.Eof(); q.Next())
            abertos.push_back({q.FieldByName("id_venda_ecf").AsInteger(), q.FieldByName("ven_001").AsInteger(),
                               q.FieldByName("coo").AsInteger()});
    }
    TDAZaECFEstado est = ecf_.Estado();
    const bool emCupom = est == estVenda || est == estPagamento;
    if (abertos.empty() && !emCupom) return;
    // A report left open hides what became of the coupon before it.
    if (est == estRelatorio) {
        FechaRelatorioDeixado();
        // Closing the report can change the printer's state, and the steps below depend on the new
        // one.
        est = ecf_.Estado();
    }
    bool cartoes = false;
    // The COOs settled: a record that claims one a newer record took is another's, left open.
    std::set<int> tomados;
    int cancelado = 0;
    if (CancelaCupomAberto(&cancelado)) {
        // The number the printer gives after the cancellation counts as taken, so no open record
        // is marked closed because of it.
        tomados.insert(StrToIntDef(Trim(ecf_.NumCupom()), 0));
        cartoes = cancelado > 0 && TemCartoes(cancelado);
        est = ecf_.Estado();
    }
    const int coo_ecf = StrToIntDef(Trim(ecf_.NumCupom()), -1);
    for (const Registro& r : abertos) {
        if (r.id == cancelado) continue;
        const std::string cupom = Format("Cupom COO %d (venda %d) do ECF %s", {r.coo, r.venda, Serie()});
        const bool livre = est == estLivre && !tomados.count(r.coo);
        // With a free printer at COO 120, a record of 120 is marked closed and one of 121 is
        // removed as never opened. A record of 119 or 125 is only logged.
        if (livre && coo_ecf == r.coo) {
            bool outro = false;
            BuscaValorBoolean(outro,
                              "select exists (select 1 from venda_ecf where emp_001 = :empresa and numero_serie = :serie"
                              " and coo = :coo and situacao = 'F')",
                              {id_empresa_, Serie(), r.coo}, "", false);
            // If another record already closed this number, the printer's count proves nothing
            // about this one, which falls through to the log line.
            if (!outro) {
                // Free at that number: the printer closed it, and a cut came before its record.
                tomados.insert(r.coo);
                RegistraCupomFechado(r.id);
                cartoes = cartoes || TemCartoes(r.id);
                Registra(cupom + ": fechado no ECF, registrado como fechado.");
                continue;
            }
        }
        if (livre && coo_ecf == r.coo - 1) {
            // On record before the printer numbered it, and never opened: nothing was printed.
            cartoes = cartoes || TemCartoes(r.id);
            // The situacao test spares a record that has left 'A' since the list was read.
            ExecutaSQLParametros("delete from venda_ecf where id_venda_ecf = :id and situacao = 'A'", r.id);
            Registra(cupom + ": nunca aberto no ECF, registro removido.");
            continue;
        }
        Registra(Format("%s: não acertado pelo ECF (COO %d, estado %s), deixado para a venda.",
                        {cupom, coo_ecf, DescricaoEstadoECF(est)}));
    }
    if (cartoes) AcertaCartoes();
}

bool TAcertoCuponsECF::FechaRelatorioDeixado() {
    if (ecf_.Estado() != estRelatorio) return false;
    TDAZaTEFDTipo tipo = tipo_;
    try {
        VerificaCartaoDeCupomPendente();
    } catch (const ECartaoDeCupomPendente& e) {
        Registra(e.Message());
        // With a coupon's card still pending, the report is closed without a card manager, so the
        // printer isn't held up by the card.
        tipo = TDAZaTEFDTipo::gpNenhum;
    }
    return TPonteECF(ecf_, tef_).FechaRelatorioDeixado(tipo);
}

// Neither a pending card nor a manager failure stops the caller: the first is logged, the second
// is shown to the operator as a warning.
void TAcertoCuponsECF::AcertaCartoes(int exceto) {
    if (tipo_ == TDAZaTEFDTipo::gpNenhum) return;
    try {
        VerificaCartaoDeCupomPendente(exceto);
    } catch (const ECartaoDeCupomPendente& e) {
        Registra(e.Message());
        return;
    }
    try {
        TPonteECF(ecf_, tef_).AcertaPendentesTef(tipo_);
    } catch (const std::exception& e) {
        MessageBox("O Gerenciador TEF não pôde acertar agora o cartão do cupom fiscal: " + MensagemParaOperador(e.what()) +
                       "\r\nO acerto será feito quando o Gerenciador TEF for iniciado.",
                   "Atenção", DialogIcon::Warning);
    }
}

void TAcertoCuponsECF::IniciaGerenciador(int exceto) {
    if (tef_.Inicializado(tipo_)) return;
    // Throws when a card is pending, so the manager isn't started in that case. Unlike in
    // AcertaCartoes, the exception goes on to the caller.
    VerificaCartaoDeCupomPendente(exceto);
    tef_.Inicializar(tipo_);
}

}  // namespace vantre
