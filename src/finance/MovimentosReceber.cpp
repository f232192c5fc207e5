/*
 * Settles, reverses, cancels, reopens, deletes and enters receivables, keeping the receivable, its
 * receipts, the till or bank account and the customer's account in step within one transaction.
 * The functions that act on existing receivables begin with BloqueiaContas, check the locked rows
 * and write after the checks, so a refusal leaves the selection as it was. What a customer owes
 * moves through the "C" account: "S" puts a value on it and "E" takes it off. Amounts are compared
 * in whole cents.
 */
#include "finance/MovimentosReceber.h"

#include <algorithm>
#include <map>

#include "base/Format.h"
#include "base/Parcelamento.h"
#include "finance/ContasReceber.h"
#include "finance/IdsParametro.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/uMovimentos.h"

namespace vantre {

const char* const kMsgReceberAlterado =
    "As contas a receber selecionadas foram alteradas em outro terminal. Confira os valores e confirme novamente.";

std::function<void(int ponto)> PontoTesteReceber;

namespace {

// The points number the stage reached: 1 to 3 in a settlement, 11 and 12 in a reversal, 21 to 23
// in an entry. Without a function set, nothing happens.
void Marca(int ponto) {
    if (PontoTesteReceber) PontoTesteReceber(ponto);
}

// A receivable as its row lock read it.
struct ContaLida {
    int id_situacao = 0, id_cliente = 0, id_venda = 0;
    double valor = 0, valor_pago = 0;
    bool avulsa = false;
    // Counts receipts with id_situacao 4; EstornaRecebimentos sets them to 2, after which they
    // drop out.
    int parcelas_ativas = 0;
};

// Locks the company's receivables of `ids` (FOR UPDATE, in id order) and reads them; a missing one
// refuses with kMsgReceberAlterado.
std::map<int, ContaLida> BloqueiaContas(const std::vector<int>& ids) {
    // A fixed order keeps two workstations with overlapping selections from waiting for each
    // other: {8,3} and {3,8} both lock 3 first. The lock covers creceber alone, so a writer of
    // receipts has to lock the receivable before adding or reversing them, as the functions below
    // do.
    TQuery q;
    AbreSQL(q,
            "select cr.id_creceber, cr.id_situacao, coalesce(cr.id_cliente, 0) as id_cliente,"
            " coalesce(cr.id_venda, 0) as id_venda, cr.valor, cr.valor_pago, cr.conta_avulsa,"
            " (select count(*) from creceber_parcela p where p.id_creceber = cr.id_creceber and p.id_situacao = 4)"
            "  as parcelas_ativas"
            " from creceber cr where cr.id_empresa = :emp and cr.id_creceber = any(cast(:ids as integer[]))"
            " order by cr.id_creceber for update of cr",
            {ProjetoAtual().iEmp, IdsParametro(ids)});
    std::map<int, ContaLida> contas;
    for (q.First(); !q.Eof(); q.Next()) {
        ContaLida c;
        c.id_situacao = q.FieldByName("id_situacao").AsInteger();
        c.id_cliente = q.FieldByName("id_cliente").AsInteger();
        c.id_venda = q.FieldByName("id_venda").AsInteger();
        c.valor = q.FieldByName("valor").AsFloat();
        c.valor_pago = q.FieldByName("valor_pago").AsFloat();
        c.avulsa = q.FieldByName("conta_avulsa").AsInteger() != 0;
        c.parcelas_ativas = q.FieldByName("parcelas_ativas").AsInteger();
        contas[q.FieldByName("id_creceber").AsInteger()] = c;
    }
    // The filter on the company makes another company's id count as missing too. After this loop
    // the callers can use at() without a test.
    for (int id : ids)
        if (!contas.count(id)) throw EReceberRecusado(kMsgReceberAlterado);
    return contas;
}

// Subtracting whole cents avoids binary fractions: 100.10 less 40.05 is 10010 - 4005 = 6005, which
// is 60.05.
double Aberto(const ContaLida& c) { return Reais(Centavos(c.valor) - Centavos(c.valor_pago)); }

// The open value of a receivable typed by hand back to (E) or onto (S) its customer's account.
void MovimentaAberto(const ContaLida& c, int id_creceber, const std::string& tipo, const char* texto, int id_usuario) {
    // A receivable not typed by hand, without a customer or with nothing left open moves nothing.
    // One of 100 with 30 received moves 70.
    if (!c.avulsa || c.id_cliente <= 0 || Centavos(Aberto(c)) <= 0) return;
    MovimentaContaCliente("C", ProjetoAtual().iEmp, c.id_cliente, id_usuario, Aberto(c), tipo,
                          Format(texto, {id_creceber}), DataHoraServidor(), Variant(Null), false, 0, false, 0);
}

}  // namespace

int GravaAcertoContas(const AcertoContas& a) {
    const int emp = ProjetoAtual().iEmp;
    int acerto = 0;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        // One number, drawn first, is written on the till or bank entry, the receipts and the
        // customer movements, which ties them together. A sequence does not go back on rollback,
        // so gaps are normal.
        BuscaValorInteiro(acerto, "select nextval('creceber_acerto_id_seq')::integer", {}, "", false);
        std::vector<int> ids;
        for (const auto& c : a.contas) ids.push_back(c.id_creceber);
        const auto lidas = BloqueiaContas(ids);
        // The whole list is checked before the first money entry. What the screen read is compared
        // with the locked rows, so a receipt taken elsewhere in between refuses the settlement
        // instead of being counted twice.
        for (const auto& c : a.contas) {
            const ContaLida& l = lidas.at(c.id_creceber);
            if (l.id_situacao != c.id_situacao_lida || Centavos(l.valor_pago) != Centavos(c.valor_pago_lido) ||
                l.id_situacao == kReceberRecebido || l.id_situacao == kReceberCancelado)
                throw EReceberRecusado(kMsgReceberAlterado);
            if (l.id_cliente != a.id_cliente)
                throw EReceberRecusado("Só é possível receber contas de um mesmo cliente por vez!");
            // valor_pago is the principal of this receipt: with 100 due and 30 received before, 70
            // passes and 70.01 is refused.
            if (Centavos(c.valor_pago) < 0 || Centavos(l.valor_pago) + Centavos(c.valor_pago) > Centavos(l.valor))
                throw EReceberRecusado(kMsgReceberAlterado);
        }
        const TDateTime agora = DataHoraServidor();
        int item = 0;
        int64_t movimento = 0;
        // Serves both the money and the change; the number returned is a bank movement or a till
        // item, depending on a.conta_corrente.
        auto entrada = [&](double valor, const std::string& texto) {
            if (a.conta_corrente)
                return int64_t(MovimentaContaCorrente(emp, a.id_contacorrente, a.id_usuario, valor, "E", texto,
                                                      DateOf(agora), 0, 0, acerto));
            return int64_t(InsereItemCaixa(a.id_caixa, a.id_formapgto, "E", valor, texto, 0, 0, 0, false, "C", 0, 0,
                                           acerto));
        };
        if (!a.conta_corrente && !BloqueiaCaixaAberto(ConexaoPadrao(), emp, a.id_caixa))
            throw EReceberRecusado(kMsgCaixaFechado);
        if (a.conta_corrente)
            movimento = entrada(a.valor_recebido, a.observacao);
        else
            item = int(entrada(a.valor_recebido, a.observacao));
        Marca(1);

        int64_t principal = 0;
        for (const auto& c : a.contas) {
            if (Centavos(c.valor_recebido) <= 0) continue;
            // Either id_caixa with itemcaixaitem or id_movimentocc is filled and the other side
            // stays null; EstornaRecebimentos tells from id_caixa which way the money came.
            InsereComProximoId(ConexaoPadrao(), "creceber_parcela", "parcela",
                               {{"id_creceber", c.id_creceber}, {"id_empresa", emp}},
                               {{"valor", c.valor_recebido},
                                {"data", agora},
                                {"id_situacao", 4},
                                {"id_usuario", a.id_usuario},
                                {"id_caixa", a.conta_corrente ? Variant(Null) : Variant(a.id_caixa)},
                                {"itemcaixaitem", a.conta_corrente ? Variant(Null) : Variant(item)},
                                {"id_movimentocc", a.conta_corrente ? Variant(movimento) : Variant(Null)},
                                {"valor_desconto", c.valor_desconto},
                                {"valor_acrescimo", c.valor_acrescimo},
                                {"valor_juros", c.valor_juros},
                                {"valor_pago", c.valor_pago},
                                {"id_creceber_acerto", acerto}});
            Marca(2);
            // In an SQL update the right-hand sides see the old column values, so valor_total and
            // the status repeat the additions, and the numbered parameters carry the same values
            // again. With valor 100, 30 received before, 70 now, interest 5 and discount 2,
            // valor_total is 100 + 5 - 2 = 103 and the status 7; receiving 50 instead reaches 80
            // of 100 and gives 13.
            ExecutaSQLParametros(
                "update creceber set id_usuario_pagamento = :usu, data_pagamento = :agora,"
                " valor_pago = valor_pago + :pago, valor_juros = valor_juros + :juros,"
                " valor_desconto = valor_desconto + :desconto, valor_acrescimo = valor_acrescimo + :acrescimo,"
                " valor_total = (valor_pago + :pago2) + (valor_juros + :juros2) - (valor_desconto + :desconto2)"
                "  + (valor_acrescimo + :acrescimo2),"
                " id_situacao = case when round(valor, 2) <= round(valor_pago + :pago3, 2) then 7 else 13 end"
                " where id_creceber = :id and id_empresa = :emp",
                {a.id_usuario, agora, c.valor_pago, c.valor_juros, c.valor_desconto, c.valor_acrescimo, c.valor_pago,
                 c.valor_juros, c.valor_desconto, c.valor_acrescimo, c.valor_pago, c.id_creceber, emp});
            principal += Centavos(c.valor_pago);
        }
        // The customer's account is relieved of the principal alone; interest, surcharge and
        // discount stay on the receivable and its receipt.
        MovimentaContaCliente("C", emp, a.id_cliente, a.id_usuario, Reais(principal), "E", "Pagamento de conta ", agora,
                              Variant(Null), false, 0, false, acerto);
        // Change left as credit goes to the customer's "H" account, apart from the debt in "C",
        // and comes into the till or bank as an entry of its own, beside the one for
        // valor_recebido. Otherwise no change is recorded here.
        if (a.troco_credito && Centavos(a.troco) > 0) {
            MovimentaContaCliente("H", emp, a.id_cliente, a.id_usuario, a.troco, "E", "Troco (Credito) ", agora,
                                  Variant(Null), false, 0, false, acerto);
            entrada(a.troco, "HAVER (TROCO) - " + a.nome_cliente + " - " + a.observacao);
        }
        Marca(3);
    });
    return acerto;
}

void EstornaRecebimentos(int id_creceber, int id_usuario, int id_caixa) {
    const int emp = ProjetoAtual().iEmp;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        const ContaLida c = BloqueiaContas({id_creceber}).at(id_creceber);
        if (c.id_situacao == kReceberCancelado)
            throw EReceberRecusado("Não é possivel extornar a(s) conta(s) pois encontra-se cancelada!");
        if (c.id_situacao != kReceberRecebido && c.id_situacao != kReceberParcial)
            throw EReceberRecusado("Só é possivel extornar a(s) conta(s) que teve recebimento!");
        TQuery q;
        // The left joins recover where the money came in: the bank account through the movement,
        // the payment form through the till item. A receipt has one of the two, so inner joins
        // would drop it.
        AbreSQL(q,
                "select p.id_creceber_parcela, p.valor, p.valor_pago, coalesce(p.id_creceber_acerto, 0) as acerto,"
                " coalesce(p.id_caixa, 0) as id_caixa, m.id_contacorrente, ci.id_formapgto"
                " from creceber_parcela p"
                " left join movimentocontacorrente m on m.id_movimentocc = p.id_movimentocc and m.id_empresa = p.id_empresa"
                " left join caixaitem ci on ci.id_caixa = p.id_caixa and ci.item = p.itemcaixaitem"
                "  and ci.id_empresa = p.id_empresa"
                " where p.id_creceber = :id and p.id_empresa = :emp and p.id_situacao = 4 order by p.parcela",
                {id_creceber, emp});
        if (q.IsEmpty()) throw EReceberRecusado("Só é possivel extornar a(s) conta(s) que teve recebimento!");
        const TDateTime agora = DataHoraServidor();
        bool caixa_conferido = false;
        for (q.First(); !q.Eof(); q.Next()) {
            const double valor = q.FieldByName("valor").AsFloat();
            const int acerto = q.FieldByName("acerto").AsInteger();
            if (q.FieldByName("id_caixa").AsInteger() > 0) {
                // Tested once, at the first till receipt, so that a reversal of bank receipts
                // alone works without an open till and with id_caixa 0.
                if (!caixa_conferido) {
                    if (id_caixa <= 0)
                        throw EReceberRecusado("Não existe caixa aberto para o usuário " + ProjetoAtual().sUsuario + "!");
                    if (!BloqueiaCaixaAberto(ConexaoPadrao(), emp, id_caixa)) throw EReceberRecusado(kMsgCaixaFechado);
                    caixa_conferido = true;
                }
                // The money leaves the till given by the caller, which need not be the one that
                // received it, under the payment form of the original entry.
                InsereItemCaixa(id_caixa, q.FieldByName("id_formapgto").AsInteger(), "S", valor,
                                "Extorno de recebimento", 0, 0, 0, false, "D", 0, id_creceber, acerto);
            } else {
                MovimentaContaCorrente(emp, q.FieldByName("id_contacorrente").AsInteger(), id_usuario, valor, "S",
                                       "Extorno de recebimento", agora, 0, id_creceber, acerto);
            }
            Marca(11);
            // Money and debt differ: a receipt of 73 made of 70 principal, 5 interest and 2
            // discount takes 73 out of the till but puts 70 back on the customer.
            const double principal = q.FieldByName("valor_pago").AsFloat();
            if (Centavos(principal) > 0 && c.id_cliente > 0)
                MovimentaContaCliente("C", emp, c.id_cliente, id_usuario, principal, "S", "Extorno de recebimento", agora,
                                      Variant(Null), false, 0, false, acerto);
        }
        ExecutaSQLParametros("update creceber_parcela set id_situacao = 2 where id_creceber = :id and id_empresa = :emp"
                             " and id_situacao = 4",
                             {id_creceber, emp});
        // The active receipts were reversed together, so the totals are set to zero instead of
        // being subtracted one by one, and the receivable is open again.
        ExecutaSQLParametros("update creceber set valor_pago = 0, data_pagamento = null, id_situacao = 4, valor_juros = 0,"
                             " valor_total = 0, valor_desconto = 0, valor_acrescimo = 0, id_usuario_pagamento = null"
                             " where id_creceber = :id and id_empresa = :emp",
                             {id_creceber, emp});
        Marca(12);
    });
}

void CancelaContasReceber(const std::vector<int>& ids, int id_usuario) {
    const int emp = ProjetoAtual().iEmp;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        const auto contas = BloqueiaContas(ids);
        // One unfit receivable refuses the whole selection before anything changes. A partly
        // received one passes, and its receipts stay as they are.
        for (const auto& [id, c] : contas) {
            if (c.id_situacao == kReceberRecebido)
                throw EReceberRecusado("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!");
            if (c.id_situacao == kReceberCancelado)
                throw EReceberRecusado(
                    "Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!");
            if (c.id_venda > 0) throw EReceberRecusado("Não é possivel cancelar contas(s) vinda(s) de uma venda!");
        }
        const TDateTime agora = DataHoraServidor();
        for (const auto& [id, c] : contas) {
            ExecutaSQLParametros("update creceber set id_situacao = 2, data_cancelamento = :agora,"
                                 " id_usuario_cancelamento = :usu where id_creceber = :id and id_empresa = :emp",
                                 {agora, id_usuario, id, emp});
            // The open value comes from the locked read: 100 with 30 received takes 70 off the
            // customer.
            MovimentaAberto(c, id, "E", "Cancelamento da conta a receber %d", id_usuario);
        }
    });
}

void ReabreContasReceber(const std::vector<int>& ids, int id_usuario) {
    const int emp = ProjetoAtual().iEmp;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        const auto contas = BloqueiaContas(ids);
        for (const auto& [id, c] : contas) {
            if (c.id_situacao != kReceberCancelado)
                throw EReceberRecusado("Só é possivel reabrir a(s) conta(s) que teve cancelamento!");
            if (c.id_venda > 0) throw EReceberRecusado("Não é possivel reabrir contas(s) vinda(s) de uma venda!");
        }
        for (const auto& [id, c] : contas) {
            // Partly received when a receipt stands: one that paid only interest leaves valor_pago 0.
            ExecutaSQLParametros("update creceber set id_situacao = case when valor_pago > 0 or exists (select 1"
                                 " from creceber_parcela p where p.id_creceber = creceber.id_creceber"
                                 " and p.id_situacao = 4) then 13 else 4 end,"
                                 " data_cancelamento = null, id_usuario_cancelamento = null"
                                 " where id_creceber = :id and id_empresa = :emp",
                                 {id, emp});
            // Cancelling leaves valor and valor_pago alone, so the amount put back here equals the
            // one taken off then.
            MovimentaAberto(c, id, "S", "Reabertura da conta a receber %d", id_usuario);
        }
    });
}

void ExcluiContasReceber(const std::vector<int>& ids, int id_usuario) {
    const int emp = ProjetoAtual().iEmp;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        const auto contas = BloqueiaContas(ids);
        for (const auto& [id, c] : contas) {
            if (c.id_venda > 0) throw EReceberRecusado("Não é possivel excluir contas(s) vinda(s) de uma venda!");
            if (c.id_situacao == kReceberRecebido)
                throw EReceberRecusado(
                    "Não é possivel excluir a(s) conta(s) pois uma conta já recebida foi selecionada!");
            if (c.id_situacao == kReceberCancelado)
                throw EReceberRecusado(
                    "Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!");
            // valor_pago cannot replace this count: a receipt of interest alone leaves it at 0,
            // and the delete would take away the receivable that the receipt refers to.
            if (c.parcelas_ativas > 0)
                throw EReceberRecusado("Não é possivel excluir contas(s) com parcelas recebidas!");
        }
        for (const auto& [id, c] : contas) {
            MovimentaAberto(c, id, "E", "Exclusão da conta a receber %d", id_usuario);
            ExecutaSQLParametros("delete from creceber where id_creceber = :id and id_empresa = :emp", {id, emp});
        }
    });
}

void IncluiContasReceber(const InclusaoContas& n) {
    const int emp = ProjetoAtual().iEmp;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        // The customer is charged the whole note once: a note of 300 in three instalments of 100
        // makes one movement and three rows. The instalments must add up to valor_nota, because
        // cancelling or deleting one later takes off its own open value.
        MovimentaContaCliente("C", emp, n.id_cliente, n.id_usuario_login, n.valor_nota, "S", "", n.emissao,
                              Variant(Null), false, 0, false, 0);
        Marca(21);
        for (const ParcelaInclusao& p : n.parcelas) {
            // conta_avulsa 1 is what lets MovimentaAberto and ConfereEdicaoReceber move the
            // customer's account later; status 4 with valor_pago 0 is an open receivable.
            ExecutaSQLParametros(
                "insert into creceber (id_empresa, id_cliente, data, id_conta, nota, valor_nota, descricao, valor,"
                " data_vencimento, documento, especie, parcela_nota, id_usuario, valor_pago, id_situacao, conta_avulsa,"
                " mescompetencia, anocompetencia) values (:emp, :cli, :data, :conta, :nota, :valor_nota, :descricao,"
                " :valor, :venc, :documento, :especie, :parcela, :usu, 0, 4, 1, :mes, :ano)",
                {emp, n.id_cliente, n.emissao, n.id_conta, n.nota, n.valor_nota, p.descricao, p.valor, p.vencimento,
                 p.documento, p.especie, p.nro_parcela, n.id_usuario, n.mescompetencia, n.anocompetencia});
            Marca(22);
        }
        Marca(23);
    });
}

void ConfereEdicaoReceber(int id_creceber, int id_situacao_lida, double valor_pago_lido, int id_cliente_antigo,
                          double valor_antigo, int id_cliente_novo, double valor_novo, int id_usuario) {
    // Opens no transaction of its own: it has to run inside the caller's, before the edited row is
    // written, so that the lock lasts until that write.
    const ContaLida c = BloqueiaContas({id_creceber}).at(id_creceber);
    if (c.id_situacao != id_situacao_lida || Centavos(c.valor_pago) != Centavos(valor_pago_lido) ||
        c.id_cliente != id_cliente_antigo || Centavos(c.valor) != Centavos(valor_antigo))
        throw EReceberRecusado(kMsgReceberAlterado);
    // A cancelled receivable has had its open value taken off the customer already, so an edit has
    // nothing to correct there.
    if (!c.avulsa || c.id_venda > 0 || c.id_situacao == kReceberCancelado) return;
    if (c.id_cliente == id_cliente_novo && Centavos(valor_antigo) == Centavos(valor_novo)) return;
    const int emp = ProjetoAtual().iEmp;
    const TDateTime agora = DataHoraServidor();
    const std::string texto = Format("Alteração da conta a receber %d", {id_creceber});
    // The old open value comes off and the new one goes on, which covers a change of customer too.
    // With 30 received, going from 100 to 150 takes off 70 and puts on 120, a net 50; with a new
    // customer, the 70 leaves the old one and the 120 falls on the new.
    const double aberto_antigo = Reais(Centavos(valor_antigo) - Centavos(c.valor_pago));
    const double aberto_novo = Reais(Centavos(valor_novo) - Centavos(c.valor_pago));
    if (id_cliente_antigo > 0 && Centavos(aberto_antigo) > 0)
        MovimentaContaCliente("C", emp, id_cliente_antigo, id_usuario, aberto_antigo, "E", texto, agora, Variant(Null),
                              false, 0, false, 0);
    if (id_cliente_novo > 0 && Centavos(aberto_novo) > 0)
        MovimentaContaCliente("C", emp, id_cliente_novo, id_usuario, aberto_novo, "S", texto, agora, Variant(Null), false,
                              0, false, 0);
}

}  // namespace vantre
