/*
 * Takes a sale back in two ways. CancelaVenda keeps the sale's records, marks them cancelled and
 * reverses cash, stock and customer account; DesfazEncerramentoVenda deletes the closing's rows
 * while the sale is not final. Both do their database work inside RepeteEmConflito, with the
 * sale's row locked first, for the company of ProjetoAtual. In a cancellation the card
 * transactions travel from the payment lines through the card-payment manager to the final
 * message. Refusals raised inside the transaction leave it as exceptions, so the work done up to
 * there is dropped.
 */
#include "shell/venda/uCancelamento.h"

#include <algorithm>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uMemo.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uMovimentos.h"
#include "shell/venda/uVenda.h"

namespace vantre {

// An empty list gives true, so a sale without card transactions ends with the plain success
// message in CancelaVenda.
bool ResultadoCancelamento::CartoesCancelados() const {
    for (const auto& c : cartoes)
        if (!c.cancelada) return false;
    return true;
}

namespace {

// The note of a stock reversal: the old note without the sequences \x and \n, trimmed.
std::string NotaEstorno(const std::string& nota) {
    // Removes the two-character sequences, a backslash followed by a letter, not real line breaks.
    std::string limpa = StringReplaceAll(StringReplaceAll(nota, "\\x", ""), "\\n", "");
    // The outer Trim matters for an empty note: the result is then "ESTORNO DE VENDA" without a
    // trailing space.
    return Trim("ESTORNO DE VENDA " + Trim(limpa));
}

// Lists the payment lines of the sale's closings whose form has b_tef 'T'. The amount is the
// line's value plus its troco_dinheiro: a line of 50 with 10 there gives 60. `cancelada` and
// `mensagem` are not filled here; the card step of CancelaVenda settles them.
std::vector<TransacaoCartao> TransacoesCartao(int id_venda, int emp) {
    std::vector<TransacaoCartao> lista;
    TQuery q;
    AbreSQL(q,
            "select ei.enc_001, ei.ite_001, ei.id_formapgto, ei.ite_003 + ei.troco_dinheiro as valor, "
            "coalesce(ei.autorizacao, '') as autorizacao from encerravenda e "
            "join encerravendaitem ei on ei.enc_001=e.enc_001 and ei.emp_001=e.emp_001 "
            "join formapgto f on f.for_001=ei.id_formapgto and f.emp_001=ei.emp_001 "
            "where e.ven_001=:venda and e.emp_001=:emp and f.b_tef='T' order by ei.enc_001, ei.ite_001",
            {id_venda, emp});
    for (q.First(); !q.Eof(); q.Next()) {
        TransacaoCartao t;
        t.id_encerravenda = q.FieldByName("enc_001").AsInteger();
        t.item_encerravenda = q.FieldByName("ite_001").AsInteger();
        t.id_formapgto = q.FieldByName("id_formapgto").AsInteger();
        t.valor = q.FieldByName("valor").AsFloat();
        t.autorizacao = q.FieldByName("autorizacao").AsString();
        lista.push_back(std::move(t));
    }
    return lista;
}

// Marks the sale's receivables as cancelled and keeps their rows, unlike DesfazEncerramentoVenda,
// which deletes them. CancelaVenda has refused by then any sale with receipts on them.
void EstornaReceber(int id_venda, int id_usuario, int emp) {
    const TDateTime agora = DataHoraServidor();
    ExecutaSQLParametros(
        "update creceber set id_situacao=2, id_usuario_cancelamento=:usu, data_cancelamento=:agora "
        "where id_empresa=:emp and id_venda=:venda",
        {id_usuario, agora, emp, id_venda});
    // Only instalments in situation 4 move to 2; those in another situation keep it. The company
    // and the sale are found through the parent receivable.
    ExecutaSQLParametros(
        "update creceber_parcela p set id_situacao=2 from creceber r where p.id_creceber=r.id_creceber "
        "and r.id_empresa=:emp and r.id_venda=:venda and p.id_situacao=4",
        {emp, id_venda});
}

}  // namespace

std::string RecusaRecebimentosVenda(int id_venda, int emp) {
    TQuery q;
    AbreSQL(q,
            "select coalesce(sum(r.valor_pago), 0) as pago from creceber r where r.id_empresa=:emp and"
            " r.id_venda=:venda and r.id_situacao<>2 and r.valor_pago > 0",
            {emp, id_venda});
    // The sum is coalesced and has no grouping, so the query brings one row even without
    // receivables, and 0 means no refusal. Receivables already cancelled (situation 2) are left
    // out. Two receivables with 100 and 50 received are refused with a total of 150.
    if (q.FieldByName("pago").AsFloat() <= 0) return "";
    return "Esta venda tem recebimentos lançados no Contas a Receber (R$ " +
           Format("%.2f", {q.FieldByName("pago").AsFloat()}) +
           "). Estorne os recebimentos no Contas a Receber antes de cancelar a venda.";
}

namespace {

void EstornaCaixa(int id_venda, int emp) {
    std::vector<std::pair<int, int>> itens;
    TQuery q;
    AbreSQL(q, "select id_caixa, item from caixaitem where id_venda=:venda and id_empresa=:emp order by id_caixa, item",
            {id_venda, emp});
    for (q.First(); !q.Eof(); q.Next())
        itens.emplace_back(q.FieldByName("id_caixa").AsInteger(), q.FieldByName("item").AsInteger());
    // The list is complete before the first reversal, so nothing that EstornaMovimentoCaixa writes
    // can change which movements are walked.
    for (const auto& [caixa, item] : itens) EstornaMovimentoCaixa(caixa, item, emp);
}

void EstornaEstoque(int id_venda, int id_usuario, int emp) {
    struct Saida {
        int material;
        double quantidade;
        int setor, vendaitem;
        std::string nota;
    };
    std::vector<Saida> saidas;
    TQuery q;
    // The exits the closing wrote; entries of the sale (an earlier reversal, a return) are not
    // given back twice.
    AbreSQL(q,
            "select id_material, quantidade, coalesce(id_setor, 0) as id_setor, coalesce(id_vendaitem, 0) as "
            "id_vendaitem, coalesce(observacao, '') as observacao from movimentoestoque "
            "where id_venda=:venda and id_empresa=:emp and tipo_movimento<>'E' order by id_movimentoestoque",
            {id_venda, emp});
    for (q.First(); !q.Eof(); q.Next())
        saidas.push_back({q.FieldByName("id_material").AsInteger(), q.FieldByName("quantidade").AsFloat(),
                          q.FieldByName("id_setor").AsInteger(), q.FieldByName("id_vendaitem").AsInteger(),
                          q.FieldByName("observacao").AsString()});
    // Each exit returns as an entry of the same quantity to the same sector. The recipe flag is
    // on, so Movimenta gives the ingredients back too: an exit of 2 with 0.15 of an ingredient per
    // unit returns 0.3. The combo flag is off because MovimentaEstoque records a combo's exit as
    // one row per part, and each part is reversed by its own row. Cost and price go as 0, which
    // leaves those of the product unchanged.
    for (const auto& s : saidas)
        MovimentaEstoque(s.material, "E", NotaEstorno(s.nota), s.quantidade, id_usuario, id_venda, s.vendaitem, "M",
                         true, 0, 0, 0, Clock::Now(), false, false, s.setor, 0);
}

// Answers each "S" movement of the sale with an "E" of the same value in the same account type, so
// a type "H" exit of 30 gets a type "H" entry of 30. The original rows stay as history.
void EstornaContaCliente(int id_venda, int emp) {
    for (const char* tipo : {"C", "H"}) {
        std::vector<std::pair<int, double>> movimentos;
        TQuery q;
        AbreSQL(q,
                "select id_cliente, valor from movimentocontacliente where id_venda=:venda and id_empresa=:emp "
                "and tipo=:tipo and tipo_movimento='S' order by id_movimentocontacliente",
                {id_venda, emp, tipo});
        for (q.First(); !q.Eof(); q.Next())
            movimentos.emplace_back(q.FieldByName("id_cliente").AsInteger(), q.FieldByName("valor").AsFloat());
        for (const auto& [cliente, valor] : movimentos)
            MovimentaContaCliente(tipo, emp, cliente, ProjetoAtual().iUsuario, valor, "E", "Estorno de venda",
                                  Clock::Now(), id_venda, true, 0, false, 0);
    }
}

// Builds the warning for a sale that was cancelled with cards still standing. CancelaVenda calls
// it when CartoesCancelados is false, so at least one line follows the heading. Authorization and
// the manager's message are added when they are not empty.
std::string MensagemCartoes(const std::vector<TransacaoCartao>& cartoes) {
    std::string texto = "Venda cancelada, mas as transações de cartão abaixo não foram canceladas no TEF:";
    for (const auto& c : cartoes) {
        if (c.cancelada) continue;
        texto += "\nR$ " + FormatFloat("#,##0.00", c.valor);
        if (!c.autorizacao.empty()) texto += " - Autorização " + c.autorizacao;
        if (!c.mensagem.empty()) texto += " - " + c.mensagem;
    }
    return texto + "\nCancele-as no Gerenciador TEF.";
}

// The opposite case of MensagemCartoes: the sale stands, but some cards are gone. It lists the
// cancelled ones, and is called after checking that there is at least one.
std::string MensagemCartoesCancelados(const std::vector<TransacaoCartao>& cartoes) {
    std::string texto = "A venda não foi cancelada, mas as transações de cartão abaixo foram canceladas no TEF:";
    for (const auto& c : cartoes) {
        if (!c.cancelada) continue;
        texto += "\nR$ " + FormatFloat("#,##0.00", c.valor);
        if (!c.autorizacao.empty()) texto += " - Autorização " + c.autorizacao;
    }
    return texto;
}

}  // namespace

// Counts receivables in any situation, cancelled ones included.
bool VendaTemReceber(int id_venda) {
    int n = 0;
    BuscaValorInteiro(n, "select count(*) from creceber where id_empresa=:emp and id_venda=:venda",
                      {ProjetoAtual().iEmp, id_venda}, "", false);
    return n > 0;
}

// Looks at the main form of the closing as well as its payment lines, so a closing with a TEF main
// form and no lines counts too. TransacoesCartao reads the lines alone.
bool VendaTemTEF(int id_venda) {
    bool tem = false;
    BuscaValorBoolean(tem,
                      "select exists (select 1 from encerravenda e join formapgto f on f.emp_001=e.emp_001 "
                      "and f.b_tef='T' where e.ven_001=:venda and e.emp_001=:emp and (f.for_001=e.for_001 or "
                      "exists (select 1 from encerravendaitem ei where ei.enc_001=e.enc_001 and ei.emp_001=e.emp_001 "
                      "and ei.id_formapgto=f.for_001)))",
                      {id_venda, ProjetoAtual().iEmp}, "", false);
    return tem;
}

// `resultado` is filled once the card step has been reached, whether the sale is then cancelled or
// refused; the earlier returns leave it untouched. An exception other than EVendaRecusada passes
// through to the caller, without a final message and without filling `resultado`.
bool CancelaVenda(int id_venda, int id_usuario, const std::string& justificativa, bool estorna_caixa,
                  bool estorna_estoque, bool estorna_conta_cliente, ResultadoCancelamento* resultado,
                  const char* situacao, const ConfereCancelamento& confere) {
    const int emp = ProjetoAtual().iEmp;
    // Trimmed before the test, so a justification made of spaces is asked for again like an empty
    // one.
    std::string texto = Trim(justificativa);
    if (texto.empty()) {
        SolicitaJustificativa("Justificativa da Inativação da Venda", "Venda", IntToStr(id_venda), texto);
        texto = Trim(texto);
    }
    if (texto.empty()) {
        MessageBox("É necessário uma justificativa!", "Atenção", DialogIcon::Information);
        return false;
    }
    // The sale is ours until the cancellation ends: a closing, a late emission or another
    // cancellation of it waits or is refused, so the card-payment manager is asked once.
    TBloqueioVenda bloqueio(ConexaoPadrao(), emp, id_venda);
    // The hold comes before the checks below; taken after them, it could let another session
    // change the sale between the answer and the card step.
    if (!bloqueio.Bloqueia()) {
        MostraRecusaVenda(EVendaRecusada(false));
        return false;
    }
    // What the sale is now, before the card-payment manager is asked anything: the caller's refusal,
    // then a sale closed or cancelled meanwhile.
    const auto recusa = [&]() -> std::string {
        if (confere) {
            const std::string motivo = confere();
            if (!motivo.empty()) return motivo;
        }
        // Starts false, so a sale that the query does not find is refused like one already closed.
        // `situacao` is joined into the SQL text rather than bound, so it must be a condition
        // written in the program.
        bool na_situacao = false;
        BuscaValorBoolean(na_situacao,
                          std::string("select (") + situacao + ") from venda where emp_001=:emp and ven_001=:venda",
                          {emp, id_venda}, "", false);
        if (!na_situacao) return std::string(kMsgVendaJaEncerrada);
        return RecusaRecebimentosVenda(id_venda, emp);
    };
    // First of the two checks. Nothing has been changed yet, neither at the card manager nor in
    // the database, so returning here needs no undoing.
    if (const std::string motivo = recusa(); !motivo.empty()) {
        MostraRecusaVenda(EVendaRecusada(true, motivo));
        return false;
    }

    // The card transactions are the operator's business at the card-payment manager, outside any
    // database transaction; what it reports is kept. The sale and its reversals then change as one,
    // with the sale's row locked and only while it may still be cancelled: a failure leaves the sale
    // as it was, to be cancelled again.
    ResultadoCancelamento r;
    if (VendaTemTEF(id_venda)) {
        r.cartoes = TransacoesCartao(id_venda, emp);
        if (auto* tef = PagamentoCartaoAtual()) {
            // The list is handed over and replaced by what the manager reports. A card it could
            // not cancel does not stop the sale's cancellation; it ends up in the final message.
            r.cartoes = tef->CancelaTransacoesVenda(id_venda, std::move(r.cartoes));
        } else {
            // Without a manager the cards stay uncancelled and the sale is still cancelled; this
            // text then follows each of them in the final warning.
            for (auto& c : r.cartoes) c.mensagem = "TEF não configurado nesta estação";
        }
    }

    try {
        // The hold is ours already, and exclusive: the write needs no shared one (which a session
        // waiting for the hold would deny even to its holder).
        RepeteEmConflito(ConexaoPadrao(), [&] {
            // Locks the row before asking `recusa` again, so the answer still holds when the
            // updates run. The block can be run again after a conflict and must therefore contain
            // database work alone: the card step inside it would be repeated with the manager.
            ExecutaSQLParametros("select 1 from venda where emp_001=:emp and ven_001=:venda for update", {emp, id_venda});
            // Thrown rather than returned, so that the transaction is abandoned and the handler
            // below can also report cards cancelled in the meantime.
            if (const std::string motivo = recusa(); !motivo.empty()) throw EVendaRecusada(true, motivo);
            const TDateTime agora = DataHoraServidor();
            // The update repeats `situacao` in its where, and ConfereEscritaVenda judges its
            // result. The justification is appended to ven_027 and the whole is cut at 200
            // characters: with 190 already there, the space takes one and 9 characters of the new
            // text fit.
            ConfereEscritaVenda(ExecutaSQLParametros(
                "update venda set sit_001=2, dat_001_2=:agora, dat_001_3=:agora2, usu_001_2=:usu, usu_001_3=:usu2, "
                "ven_027=left(coalesce(ven_027, '') || ' ' || :justificativa, 200) where emp_001=:emp and "
                "ven_001=:venda and " + std::string(situacao),
                {agora, agora, id_usuario, id_usuario, texto, emp, id_venda}));
            if (VendaTemReceber(id_venda)) EstornaReceber(id_venda, id_usuario, emp);
            // The closing stays with status 2 instead of being deleted, as the reversals below
            // still find its sale's movements.
            ExecutaSQLParametros("update encerravenda set sit_001=2 where emp_001=:emp and ven_001=:venda",
                                 {emp, id_venda});
            if (estorna_caixa) EstornaCaixa(id_venda, emp);
            if (estorna_estoque) EstornaEstoque(id_venda, id_usuario, emp);
            if (estorna_conta_cliente) EstornaContaCliente(id_venda, emp);
            EstornaCartaoContaCorrente(id_venda);
        });
    } catch (const EVendaRecusada& e) {
        MostraRecusaVenda(e);
        // Refused after the manager cancelled some of its cards: the operator must know.
        if (std::any_of(r.cartoes.begin(), r.cartoes.end(), [](const TransacaoCartao& c) { return c.cancelada; }))
            MessageBox(MensagemCartoesCancelados(r.cartoes), "Atenção", DialogIcon::Warning);
        // Given to the caller on refusal as well, since cards may have been cancelled although the
        // sale stands.
        if (resultado) *resultado = std::move(r);
        return false;
    }

    // True also when the sale had no card transactions.
    if (r.CartoesCancelados())
        MessageBox("Venda cancelada com sucesso!", "Atenção", DialogIcon::Information);
    else
        MessageBox(MensagemCartoes(r.cartoes), "Atenção", DialogIcon::Warning);
    if (resultado) *resultado = std::move(r);
    return true;
}

const char* const kMsgDesfazCaixaFechado =
    "Os pagamentos do encerramento anterior desta venda estão no caixa %d, que já foi fechado, e não podem ser"
    " desfeitos pelo caixa %d. Reabra o caixa %d e confirme novamente.";

// The closed shift is passed twice to fit the message's order: with 7 closed and 9 current, it
// speaks of 7, then 9, then asks to reopen 7.
EEncerramentoEmCaixaFechado::EEncerramentoEmCaixaFechado(int id_caixa_fechado, int id_caixa_atual)
    : Exception(Format(kMsgDesfazCaixaFechado, {id_caixa_fechado, id_caixa_atual, id_caixa_fechado})) {}

bool DesfazEncerramentoVenda(int id_venda, int id_encerravenda, int id_caixa) {
    const int emp = ProjetoAtual().iEmp;
    // Most sales have no closing to undo and carry no document's content: that costs one lookup.
    bool algum = false;
    BuscaValorBoolean(algum,
                      "select v.conteudo_documento is not null or exists (select 1 from encerravenda e where"
                      " e.ven_001=v.ven_001 and e.emp_001=v.emp_001) from venda v where v.ven_001=:venda and"
                      " v.emp_001=:emp",
                      {id_venda, emp}, "", false);
    // Returns before any transaction is opened. A sale that does not exist ends here too.
    if (!algum) return false;
    bool desfez = false;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        // Reset at the start of each run: a true left by an attempt that was rolled back must not
        // be reported.
        desfez = false;
        // A closed or cancelled sale keeps its closing: it is final. The sale's row stays locked
        // until the undo commits, so no one closes it meanwhile.
        int situacao = -1;
        BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:venda and emp_001=:emp for update",
                          {id_venda, emp}, "", false);
        // Still -1 when the sale's row was not found. Returning leaves just the block, and the
        // function answers false.
        if (situacao < 0 || situacao == svFechada || situacao == svCancelada || situacao == svExcluida) return;
        // Its lines are free again unless a fiscal document of the sale has them (or may have them).
        ExecutaSQLParametros("update venda set conteudo_documento=null where ven_001=:venda and emp_001=:emp and"
                             " conteudo_documento is not null and not fn_venda_documento_fiscal(:emp2, :venda2)",
                             {id_venda, emp, emp, id_venda});
        int enc = id_encerravenda;
        // A given closing is looked up together with the sale, so the number of another sale's
        // closing removes nothing. Without one, the lowest enc_001 is taken; a sale with two
        // closings needs two calls.
        const bool achou =
            id_encerravenda > 0
                ? BuscaValorInteiro(enc, "select enc_001 from encerravenda where ven_001=:venda and emp_001=:emp "
                                         "and enc_001=:enc",
                                    {id_venda, emp, id_encerravenda}, "", false)
                : BuscaValorInteiro(enc, "select enc_001 from encerravenda where ven_001=:venda and emp_001=:emp "
                                         "order by enc_001",
                                    {id_venda, emp}, "", false);
        // With no closing to remove the work ends here: conteudo_documento may have been cleared
        // above, but the result is false.
        if (!achou) return;

        // The shifts the closing's cash went into, held while it is removed: a closed one keeps it.
        TQuery caixas;
        // Advance payments are left out of the search because their cash rows stay, so a closed
        // shift holding nothing but those does not block the undo.
        AbreSQL(caixas,
                "select id_caixa, id_situacao from caixa where id_empresa=:emp and id_caixa in (select ci.id_caixa"
                " from caixaitem ci where ci.id_encerravenda=:enc and ci.id_empresa=:emp2 and not ci.antecipado)"
                " order by id_caixa for share",
                {emp, enc, emp});
        // Any situation other than 4 counts as closed. The rows come ordered, so the exception
        // names the lowest such shift, and it is raised before the first delete.
        for (caixas.First(); !caixas.Eof(); caixas.Next())
            if (caixas.FieldByName("id_situacao").AsInteger() != 4)
                throw EEncerramentoEmCaixaFechado(caixas.FieldByName("id_caixa").AsInteger(), id_caixa);

        // A card credit of the closing already in its bank account leaves it with its line.
        EstornaCartaoEncerramento(id_venda, enc);
        // Rows that point to the closing go first and the closing itself last: cash movements,
        // then payment lines, then encerravenda.
        ExecutaSQLParametros("delete from caixaitem where id_encerravenda=:enc and id_empresa=:emp and not antecipado",
                             {enc, emp});
        // Both references are cleared before the lines and the closing they name are deleted, so
        // an advance payment is not left pointing at missing rows.
        ExecutaSQLParametros(
            "update caixaitem set id_encerravenda=null, item_encerravenda=null where id_encerravenda=:enc "
            "and id_empresa=:emp and antecipado",
            {enc, emp});
        ExecutaSQLParametros("delete from encerravendaitem where enc_001=:enc and emp_001=:emp", {enc, emp});
        ExecutaSQLParametros("delete from encerravenda where enc_001=:enc and emp_001=:emp", {enc, emp});
        // Removed by sale, not by closing, since the filter has no closing number; the
        // customer-account movements below are handled the same way.
        ExecutaSQLParametros("delete from creceber where id_venda=:venda and id_empresa=:emp", {id_venda, emp});

        TQuery q;
        if (AbreSQL(q,
                    "select id_cliente, tipo, valor from movimentocontacliente where id_venda=:venda and id_empresa=:emp "
                    "order by id_movimentocontacliente",
                    {id_venda, emp})) {
            // Read before the loop runs the cursor to the end. This one client receives both sums.
            const int cliente = q.FieldByName("id_cliente").AsInteger();
            double haver = 0, outros = 0;
            // Type "H" adds to one sum and any other type to the second: H 20, C 50 and C 10 give
            // `haver` 20 and `outros` 60. The movements are then deleted, so the balances are
            // corrected directly: em_haver rises by 20 and saldo_atual by 60.
            for (q.First(); !q.Eof(); q.Next())
                (q.FieldByName("tipo").AsString() == "H" ? haver : outros) += q.FieldByName("valor").AsFloat();
            ExecutaSQLParametros("delete from movimentocontacliente where id_venda=:venda and id_empresa=:emp",
                                 {id_venda, emp});
            if (outros > 0)
                ExecutaSQLParametros("update clientes set saldo_atual=coalesce(saldo_atual, 0.00) + :valor "
                                     "where cli_001=:cli and emp_001=:emp",
                                     {outros, cliente, emp});
            if (haver > 0)
                ExecutaSQLParametros("update clientes set em_haver=coalesce(em_haver, 0.00) + :valor "
                                     "where cli_001=:cli and emp_001=:emp",
                                     {haver, cliente, emp});
        }
        desfez = true;
    });
    return desfez;
}

bool MarcaPreFechamento(int id_venda) {
    const int emp = ProjetoAtual().iEmp;
    try {
        // Accepting 21 as well as 8 makes a repeated call succeed, renewing the date and the user.
        EscreveVenda(ConexaoPadrao(), emp, id_venda, [&] {
            ConfereEscritaVenda(ExecutaSQLParametros(
                "update venda set sit_001=21, dat_001_2=:agora, usu_001_2=:usu where emp_001=:emp and ven_001=:venda"
                " and sit_001 in (8, 21)",
                {DataHoraServidor(), ProjetoAtual().iUsuario, emp, id_venda}));
        });
    } catch (const EVendaRecusada&) {
        // Just the refusal becomes false; a database error still reaches the caller.
        return false;
    }
    return true;
}

// An unknown code gives an empty name, so callers must treat empty as a case of its own. The
// switch has no default, which lets a compiler warn when a new kind of sale is left without a
// right.
std::string DireitoCancelamento(const std::string& ven_024) {
    TTipoVenda t;
    if (!TipoVendaDoCodigo(ven_024, t)) return {};
    switch (t) {
        case TTipoVenda::tvMesa:
        case TTipoVenda::tvComanda:
            return "b_cancelamento_mesa";
        case TTipoVenda::tvDelivery:
            return "b_cancelamento_delivery";
        case TTipoVenda::tvPDV:
            return "b_cancelamento_pdv";
        case TTipoVenda::tvBalcao:
            return "b_cancelamento_balcao";
    }
    return {};
}

}  // namespace vantre
