#pragma once
// The rows of venda_transacao_tef: every card transaction a closing took, with its identity at the
// manager, and the one decision that settles a manager's leftover (a transaction the manager still
// holds pending after a crash) from its row. Every change of a row is one statement committed by
// itself on the default connection, so the record of a charge outlives whatever fails after it.
//
// Situations: "A" approved, not yet kept by a closing; "C" kept by the sale's closing; "U" an undo
// asked of the manager, not yet known done; "D" undone (or cancelled) at the manager.

#include <optional>
#include <string>
#include <vector>

#include "base/Exception.h"
#include "shell/venda/PagamentoCartao.h"

namespace vantre {

// Who holds a card transaction: the workstation and kind of its manager, and the transaction at
// that manager.
struct IdentidadeTef {
    std::string estacao;      // the workstation whose manager ran it (NomeComputador)
    int tipo_gp = 0;          // the manager kind (the component's manager enumeration as a number)
    std::string rede;         // the network
    std::string nsu;
    std::string finalizacao;  // the manager's finalisation key; may be empty
    std::string documento;    // the linked document (the sale number)
};

// One row of venda_transacao_tef.
struct LinhaTransacaoTef {
    int id_transacao = 0;
    int id_empresa = 0;
    int id_venda = 0;
    int slot = 0;
    int id_formapgto = 0;
    double valor = 0;
    std::string autorizacao, codbandeira, descbandeira;
    char situacao = 'A';
    bool cnf_enviado = false;
    IdentidadeTef identidade;
    std::string data_hora_transacao;  // the manager's, "yyyy-mm-dd hh:nn:ss"; empty when unknown
    // A charge taken inside a fiscal-printer coupon: the coupon's record (venda_ecf) and its
    // situation ('A' open, 'F' closed, 'C' cancelled); 0 and 0 for any other charge.
    int id_venda_ecf = 0;
    char situacao_cupom = 0;
};

// The kind of a manager's leftover.
enum class PendenteTef {
    Venda,         // a charge (CRT, CHQ ...)
    Cancelamento,  // a cancellation (CNC) of an earlier charge
    Outra          // anything else (ADM reports ...): the manager's own choice holds
};

// What to do with a leftover, from its row: a charge with no row, an "A" row without
// cnf_enviado, a "U" or a "D" row is undone; an "A" row with cnf_enviado or a "C" row is
// confirmed. A cancellation is confirmed (it was asked for: an undo or the management screen).
// `padrao` is the manager's own choice, kept for PendenteTef::Outra.
bool DecideConfirmarPendenteTef(const LinhaTransacaoTef* linha, PendenteTef tipo, bool padrao);

// The row of a transaction of this identity: same workstation, manager kind, network and NSU, and
// the same finalisation when both carry one. For a cancellation, `identidade.nsu` is the cancelled
// transaction's NSU. The newest such row, or none.
std::optional<LinhaTransacaoTef> LocalizaTransacaoTef(const IdentidadeTef& identidade);

// The recovery decision every manager's hook takes (the component's pending handler, the PayGo
// Web evaluation, the management screen's component): reads the row and decides. True: confirm.
// A database error keeps the manager's choice only for PendenteTef::Outra; a charge is then
// undone, never confirmed on a guess (the charge's row may be missing).
bool ResolvePendenteTef(const IdentidadeTef& identidade, PendenteTef tipo, bool padrao);

// After the manager settled a leftover: a charge undone -> its row "D"; a cancellation confirmed
// -> the cancelled row "D"; a cancellation undone -> a "U" row back to "A" (the charge stands,
// confirmed). A confirmed charge changes nothing. Errors are logged, not raised.
void RegistraPendenteTef(const IdentidadeTef& identidade, PendenteTef tipo, bool confirmada);

// ---- row-state helpers ----

// An approved charge on record as "A" (one statement committed by itself, before anything else
// happens to it), with its identity at the manager; `slot` the closing's line (0: an advance
// payment, no closing line); `id_venda_ecf` the record of the fiscal-printer coupon it was taken
// in (0: none). The new row's id.
int RegistraAprovacaoTef(int id_empresa, int id_venda, int slot, int id_formapgto, double valor,
                         const RespostaCartao& resposta, int id_venda_ecf = 0);

// The sale's rows whose situation is one of `situacoes` ("AU", "C" ...), oldest first.
std::vector<LinhaTransacaoTef> TransacoesTefVenda(int id_empresa, int id_venda, const std::string& situacoes);
// One row by id; none when missing.
std::optional<LinhaTransacaoTef> TransacaoTef(int id_transacao);
// Moves one row to `para` when its situation is one of `de` (empty: any); true when it moved.
bool MudaSituacaoTef(int id_transacao, const std::string& de, char para);
// The manager has the row's charge confirmed.
void MarcaCnfEnviadoTef(int id_transacao);
// A confirmed cancellation of the NSU `nsu` for `valor` (to the cent), on network `rede` when not
// empty, of the company: every such row "A", "C" or "U" becomes "D". The rows it changed.
int DesfazPorNsuTef(int id_empresa, const std::string& nsu, double valor, const std::string& rede = "");

// How one row is named to the operator: "R$ 12,50 (NSU 123, Rede X)".
std::string DescricaoTransacaoTef(const LinhaTransacaoTef& linha);

// ---- a charge waiting for its coupon ----

// A card manager of this workstation may not start yet: an approval it still holds belongs to a
// fiscal-printer coupon whose record is still open.
VANTRE_EXCEPTION(ECartaoDeCupomPendente, Exception);

// Before a card manager of this workstation starts (its start settles each leftover by its row, and
// undoes an approval never confirmed): an approval taken by this workstation inside a fiscal-printer
// coupon whose record is still open ("A", its fate not yet read at the printer), never confirmed,
// waits for that coupon to be settled on its printer. Raises ECartaoDeCupomPendente naming the
// first such charge, its coupon and sale. `exceto`: a coupon record left out (the one under way).
// Rows that cannot be read are logged and stop nothing: the recovery then decides without them.
void VerificaCartaoDeCupomPendente(int exceto = 0);

}  // namespace vantre
