/*
 * Keeps the cleared balance of a bank account in step with the rows that feed it. A row with
 * compensado 1 is pending and outside the balance; turning it to 0 and adding its signed value to
 * saldo belong to one transaction, in bulk, by hand or when a posting is written already due.
 * Functions that change saldo lock the account first, and an exception undoes the work when a row
 * is no longer as expected. Transfers write their postings with states 2 and 3, which the
 * clearing, looking for 1, passes by.
 */
#include "finance/LancamentosConta.h"

#include "base/Format.h"
#include "base/Rounding.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"

namespace vantre {

const char* const kMsgContaNaoEncontrada = "CONTA CORRENTE NÃO ENCONTRADA";
const char* const kMsgTituloCompensadoAlterar = "ESSE TÍTULO JÁ FOI COMPENSADO, NÃO É POSSÍVEL ALTERAR";
const char* const kMsgTituloCompensadoExcluir = "ESSE TÍTULO JÁ FOI COMPENSADO, NÃO É POSSÍVEL EXCLUIR";
const char* const kMsgTituloCompensado = "ESSE TÍTULO JÁ FOI COMPENSADO";
const char* const kMsgTituloBaixado = "ESSE TÍTULO JÁ FOI BAIXADO OU CANCELADO ANTERIORMENTE";
const char* const kMsgSemLancamento = "NÃO EXISTE LANÇAMENTO A SER EXCLUÍDO";

std::function<void()> PontoTesteTransferencia;

namespace {

// Every write of a balance starts here: the account's row locked until the transaction ends, so
// that the writers of one account take turns (and always in the same order: the account first).
void TravaConta(int emp, int conta) {
    int achou = 0;
    // An account whose id_situacao is not 4 gives no row either, so an inactive account refuses
    // like a missing one.
    if (!BuscaValorInteiro(achou,
                           "select 1 from contacorrente where id_empresa = :emp and id_contacorrente = :conta"
                           " and id_situacao = 4 for update",
                           {emp, conta}, "", false))
        throw ELancamentoRecusado(kMsgContaNaoEncontrada);
}

// Marks what `marca` (a data-modifying statement returning the signed value `v` of each row it
// marks) selects and raises the balance by their sum, in one statement.
Compensacao Compensa(int emp, int conta, const std::string& marca, const VariantArray& valores) {
    Compensacao c;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        TravaConta(emp, conta);
        TQuery q;
        // The new balance has to come from the update's returning: in PostgreSQL the outer select
        // still sees the table as it was before the statement. With saldo 100, a credit of 50 and
        // a debit of 20, the result is n 2, valor 30 and saldo 130, where the table would still
        // read 100. When nothing was marked, conta updates and returns no row, and the coalesce
        // falls back to the stored balance.
        AbreSQL(q,
                "with marcados as (" + marca +
                    "), soma as (select count(*) as n, coalesce(sum(v), 0) as valor from marcados),"
                    " conta as (update contacorrente set saldo = saldo + (select valor from soma)"
                    " where id_empresa = :emp and id_contacorrente = :conta and (select n from soma) > 0 returning saldo)"
                    " select s.n, s.valor, coalesce((select saldo from conta),"
                    " (select saldo from contacorrente where id_empresa = :emp and id_contacorrente = :conta)) as saldo"
                    " from soma s",
                valores);
        c.quantidade = q.FieldByName("n").AsInteger();
        c.valor = q.FieldByName("valor").AsFloat();
        c.saldo = q.FieldByName("saldo").AsFloat();
    });
    return c;
}

// The posting's state, for the refusal of an action that found it no longer pending.
std::string MotivoLancamento(int emp, int conta, int id, const char* compensado) {
    // Called after an update that needed compensado 1 and id_situacao 4 matched nothing, to find
    // the condition that failed. No row means a wrong id or account. A compensado other than 1,
    // the 2 and 3 of transfers included, gives the caller's text. If it is still 1, id_situacao is
    // what failed, as for a posting replaced or deleted before.
    TQuery q;
    if (!AbreSQL(q,
                 "select compensado, id_situacao from tipo_movimento where id_movimento = :id and id_empresa = :emp"
                 " and id_contacorrente = :conta",
                 {id, emp, conta}))
        return kMsgSemLancamento;
    if (q.FieldByName("compensado").AsInteger() != 1) return compensado;
    return kMsgTituloBaixado;
}

}  // namespace

// On false `conta` keeps its former contents.
bool LeContaCorrente(int id_empresa, int id, ContaCorrenteLedger& conta) {
    TQuery q;
    if (!AbreSQL(q,
                 "select id_contacorrente, conta, agencia, banco, saldo, titular from contacorrente"
                 " where id_contacorrente = :id and id_empresa = :emp and id_situacao = 4",
                 {id, id_empresa}))
        return false;
    conta.id_contacorrente = q.FieldByName("id_contacorrente").AsInteger();
    conta.banco = q.FieldByName("banco").AsString();
    conta.agencia = q.FieldByName("agencia").AsString();
    conta.conta = q.FieldByName("conta").AsString();
    conta.titular = q.FieldByName("titular").AsString();
    conta.saldo = q.FieldByName("saldo").AsFloat();
    return true;
}

std::string TextoBanco(const ContaCorrenteLedger& c) { return " Banco:  " + c.banco; }
std::string TextoAgencia(const ContaCorrenteLedger& c) { return " Agencia: " + c.agencia; }
std::string TextoConta(const ContaCorrenteLedger& c) { return " Conta:  " + c.conta; }
std::string TextoTitular(const ContaCorrenteLedger& c) { return " Titular:  " + c.titular; }
std::string TextoSaldo(const ContaCorrenteLedger& c) { return Format("O Saldo atual: R$%.2f ", {c.saldo}); }

// DateOf drops the time of `hoje`, so a posting dated today is cleared whatever the hour. The
// returned v carries the sign: an entry of 80 and an exit of 30 give 80 and -30, which adds 50 to
// the balance.
Compensacao CompensaLancamentosConta(int id_empresa, int id_contacorrente, TDateTime hoje) {
    return Compensa(id_empresa, id_contacorrente,
                    "update tipo_movimento set compensado = 0 where id_empresa = :emp and id_contacorrente = :conta"
                    " and id_situacao = 4 and compensado = 1 and data_emissao <= :hoje"
                    " returning case when tipo = '0' then valor else -valor end as v",
                    {id_empresa, id_contacorrente, DateOf(hoje)});
}

// The flag is set in encerravendaitem, while the value, the expected date and the account are read
// from credito_cartao; both sides are tested for compensado 1. A card credit is money coming in,
// so v is the net value without a sign change.
Compensacao CompensaCartoesConta(int id_empresa, int id_contacorrente, TDateTime hoje) {
    return Compensa(id_empresa, id_contacorrente,
                    "update encerravendaitem ei set compensado = 0 from credito_cartao c"
                    " where c.id_empresa = :emp and c.id_contacorrente = :conta and c.situacao_encerramento = 1"
                    " and c.compensado = 1 and c.data_prevista <= :hoje and ei.emp_001 = c.id_empresa"
                    " and ei.enc_001 = c.enc_001 and ei.ite_001 = c.ite_001 and ei.compensado = 1"
                    " returning c.valor_liquido as v",
                    {id_empresa, id_contacorrente, DateOf(hoje)});
}

// Three sources under the column names of the first select. Bank movements are compared with the
// day after :fim because their date can carry a time: one made on the 31st at 15:00 would be lost
// with "<= the 31st". Within a day the order is C, M, V, by the letter.
const char* SqlLancamentosConta() {
    // The bounds on ite_002 narrow the reading, while the test on data_prevista still decides. For
    // 1 to 31 July with terms of 2 to 30 days, closings from 1 June (1 July less 30) to before 1
    // August are read. The greatest and least with 0 keep the period itself inside the bounds,
    // also when the account has no term.
    return "select l.*, case when l.tipo = '1' then -l.valor else l.valor end as valor_lista,"
           " case when l.tipo = '1' then 'SAIDA' else 'ENTRADA' end as tipo_texto,"
           " case l.compensado when 0 then 'Compensado' when 1 then 'À Compensar' when 2 then 'Transferência (saída)'"
           " when 3 then 'Transferência (entrada)' end as situacao"
           " from ("
           "select t.id_movimento, t.tipo, t.data_emissao, t.valor, t.documento, t.observacao, t.id_contacorrente,"
           " t.compensado, 'M' as identificador from tipo_movimento t"
           " where t.id_empresa = :emp and t.id_contacorrente = :conta and t.id_situacao = 4"
           " and t.data_emissao >= cast(:ini as date) and t.data_emissao <= cast(:fim as date)"
           " union all "
           "select cast(m.id_movimentocc as integer), case when m.tipo_movimento = 'E' then '0' else '1' end,"
           " cast(m.data as date), m.valor, cast(null as varchar), cast(m.observacao as varchar), m.id_contacorrente, 0,"
           " 'C' from movimentocontacorrente m"
           " where m.id_empresa = :emp and m.id_contacorrente = :conta and m.data >= cast(:ini as date)"
           " and m.data < cast(:fim as date) + 1"
           " union all "
           "select c.enc_001, '0', c.data_prevista, c.valor_liquido, cast(c.enc_001 as varchar),"
           " 'VENDA: ' || c.ven_001 || ' ' || case c.bandeira_cartao when 'V' then 'CARTÃO VISA'"
           " when 'M' then 'CARTÃO MASTERCARD' when 'A' then 'CARTÃO AMERICAN EXPRESS'"
           " when 'O' then 'CARTÃO OUTRA BANDEIRA' else '' end, c.id_contacorrente, c.compensado, 'V'"
           " from credito_cartao c"
           " where c.id_empresa = :emp and c.id_contacorrente = :conta and c.situacao_encerramento = 1"
           " and c.data_prevista >= cast(:ini as date) and c.data_prevista <= cast(:fim as date)"
           // The closing days that can fall due in the period, so that the lines are read by day.
           " and c.ite_002 >= cast(:ini as date) - (select greatest(coalesce(max(f.prazo_cartao), 0), 0) from formapgto f"
           " where f.emp_001 = :emp and f.id_contacorrente = :conta)"
           " and c.ite_002 < cast(:fim as date) + 1 - (select least(coalesce(min(f.prazo_cartao), 0), 0) from formapgto f"
           " where f.emp_001 = :emp and f.id_contacorrente = :conta)"
           ") l order by l.data_emissao, l.identificador, l.id_movimento";
}

// The two sums have their own coalesce because null plus a number is null, which would lose the
// card credits of an account without postings. Pending entries of 100, exits of 30 and card
// credits of 50 give 120. Bank movements are left out, being in the balance already.
double PrevisaoConta(int id_empresa, int id_contacorrente, TDateTime inicio, TDateTime fim) {
    double p = 0;
    BuscaValorFloat(p,
                    "select coalesce((select sum(case when tipo = '0' then valor else -valor end) from tipo_movimento"
                    " where id_empresa = :emp and id_contacorrente = :conta and id_situacao = 4 and compensado = 1"
                    " and data_emissao >= :ini and data_emissao <= :fim), 0)"
                    " + coalesce((select sum(valor_liquido) from credito_cartao where id_empresa = :emp"
                    " and id_contacorrente = :conta and situacao_encerramento = 1 and compensado = 1"
                    " and data_prevista >= :ini and data_prevista <= :fim), 0)",
                    {id_empresa, id_contacorrente, DateOf(inicio), DateOf(fim)}, "", false);
    return p;
}

int GravaLancamentoConta(int id_empresa, const LancamentoConta& l, TDateTime hoje, int id_alteracao) {
    // Whole days are compared: with `hoje` on the 10th, a posting of the 10th is cleared at once
    // and one of the 11th is stored with compensado 1.
    const bool compensa = DateOf(l.data) <= DateOf(hoje);
    int id = 0;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        TravaConta(id_empresa, l.id_contacorrente);
        // The update itself tests that the old posting is still pending, so if another workstation
        // cleared it first the count is 0 and the write is refused. Its value needs no return,
        // since a pending posting was not in the balance. The filter uses the new posting's
        // account, so the replaced one must belong to the same account.
        if (id_alteracao != 0 &&
            ExecutaSQLParametros("update tipo_movimento set id_situacao = 2 where id_movimento = :id and id_empresa = :emp"
                                 " and id_contacorrente = :conta and compensado = 1 and id_situacao = 4",
                                 {id_alteracao, id_empresa, l.id_contacorrente}) != 1)
            throw ELancamentoRecusado(MotivoLancamento(id_empresa, l.id_contacorrente, id_alteracao,
                                                       kMsgTituloCompensadoAlterar));
        TQuery q;
        AbreSQL(q,
                "insert into tipo_movimento (id_empresa, tipo, data_emissao, valor, documento, observacao, compensado,"
                " id_usuario_lancamento, id_contacorrente, id_situacao) values (:emp, :tipo, :data, :valor, :documento,"
                " :observacao, :compensado, :usuario, :conta, 4) returning id_movimento",
                {id_empresa, std::to_string(l.tipo), DateOf(l.data), RoundHalfEven(l.valor, 2), l.documento,
                 l.observacao, compensa ? 0 : 1, l.id_usuario, l.id_contacorrente});
        id = q.FieldByName("id_movimento").AsInteger();
        // Rounded to two places like the row just written, so that the balance moves by the amount
        // the ledger shows.
        if (compensa)
            ExecutaSQLParametros("update contacorrente set saldo = saldo + :valor where id_empresa = :emp"
                                 " and id_contacorrente = :conta",
                                 {RoundHalfEven(l.tipo == 0 ? l.valor : -l.valor, 2), id_empresa, l.id_contacorrente});
    });
    return id;
}

void ExcluiLancamentoConta(int id_empresa, int id_contacorrente, int id_movimento) {
    RepeteEmConflito(ConexaoPadrao(), [&] {
        // No account lock here, because the balance is not touched. If a clearing of the same
        // posting runs meanwhile, the row's own lock puts the two in turn and the second no longer
        // finds it pending.
        if (ExecutaSQLParametros("update tipo_movimento set id_situacao = 2 where id_movimento = :id and id_empresa = :emp"
                                 " and id_contacorrente = :conta and compensado = 1 and id_situacao = 4",
                                 {id_movimento, id_empresa, id_contacorrente}) != 1)
            throw ELancamentoRecusado(
                MotivoLancamento(id_empresa, id_contacorrente, id_movimento, kMsgTituloCompensadoExcluir));
    });
}

void CompensaLancamentoConta(int id_empresa, int id_contacorrente, int id_movimento) {
    RepeteEmConflito(ConexaoPadrao(), [&] {
        TravaConta(id_empresa, id_contacorrente);
        TQuery q;
        // The date is not tested, so a posting not yet due can be cleared by hand. The update
        // returns the signed value: a SAIDA of 40 brings -40 and lowers the balance without a
        // second read.
        if (!AbreSQL(q,
                     "update tipo_movimento set compensado = 0 where id_movimento = :id and id_empresa = :emp"
                     " and id_contacorrente = :conta and compensado = 1 and id_situacao = 4"
                     " returning case when tipo = '0' then valor else -valor end as v",
                     {id_movimento, id_empresa, id_contacorrente}))
            throw ELancamentoRecusado(
                MotivoLancamento(id_empresa, id_contacorrente, id_movimento, kMsgTituloCompensado));
        ExecutaSQLParametros("update contacorrente set saldo = saldo + :valor where id_empresa = :emp"
                             " and id_contacorrente = :conta",
                             {q.FieldByName("v").AsFloat(), id_empresa, id_contacorrente});
    });
}

void TransfereEntreContas(int id_empresa, int debito, int credito, double valor, int id_usuario, TDateTime hoje,
                          const std::string& observacao) {
    const double v = RoundHalfEven(valor, 2);
    RepeteEmConflito(ConexaoPadrao(), [&] {
        // Both accounts locked in key order: two transfers between the same accounts in opposite
        // directions take turns instead of waiting for each other.
        int contas = 0;
        BuscaValorInteiro(contas,
                          "select count(*) from (select 1 from contacorrente where id_empresa = :emp"
                          " and id_contacorrente in (:a, :b) and id_situacao = 4 order by id_contacorrente for update) x",
                          {id_empresa, debito, credito}, "", false);
        // A missing or inactive account gives fewer than two rows, and so does the same id on both
        // sides, since the list then matches one row.
        if (contas != 2) throw ELancamentoRecusado(kMsgContaNaoEncontrada);
        const char* saldo = "update contacorrente set saldo = saldo + :valor where id_empresa = :emp"
                            " and id_contacorrente = :conta";
        ExecutaSQLParametros(saldo, {v, id_empresa, credito});
        // At this point the credit is in and the debit is not; an exception thrown here has to
        // leave both balances as they were.
        if (PontoTesteTransferencia) PontoTesteTransferencia();
        ExecutaSQLParametros(saldo, {-v, id_empresa, debito});
        const char* lancamento =
            "insert into tipo_movimento (id_empresa, tipo, data_emissao, valor, documento, observacao, compensado,"
            " id_usuario_lancamento, id_contacorrente, id_situacao) values (:emp, :tipo, :data, :valor, 'Ted/Doc',"
            " :observacao, :compensado, :usuario, :conta, 4)";
        // Both balances were moved above, so these postings must not count as pending: states 2
        // and 3 keep them out of clearing, deletion, replacement and forecast, which ask for
        // compensado 1.
        ExecutaSQLParametros(lancamento, {id_empresa, "1", DateOf(hoje), v, observacao, 2, id_usuario, debito});
        ExecutaSQLParametros(lancamento, {id_empresa, "0", DateOf(hoje), v, observacao, 3, id_usuario, credito});
    });
}

}  // namespace vantre
