/*
 * Writes movements of a bank account tied to a cash register shift and event, and takes a
 * closing's movements back out by that tie. The reversal reads the shift's closing rows, sends
 * each through the same linked write with the opposite direction, then marks the original row, all
 * in one transaction.
 */
#include "sales/caixa/CaixaContaCorrente.h"

#include "base/Clock.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uMovimentos.h"

namespace vantre {

void MovimentaContaCorrenteCaixa(int id_contacorrente, double valor, const std::string& tipo_movimento,
                                 const std::string& observacao, int id_caixa, const char* evento) {
    const Projeto& p = ProjetoAtual();
    // The movement and its link belong to one transaction. currval gives this session's latest
    // identity value, so no other insert into the table may come between the two statements.
    TTransacao t;
    MovimentaContaCorrente(p.iEmp, id_contacorrente, p.iUsuario, valor, tipo_movimento, observacao, Clock::Now(), 0,
                           0, 0);
    // The row just written by this session: its identity value, never the table's highest.
    ExecutaSQLParametros(
        "update movimentocontacorrente set id_caixa=:caixa, evento_caixa=:evento, estornado=:estornado"
        " where id_movimentocc=currval(pg_get_serial_sequence('movimentocontacorrente', 'id_movimentocc'))",
        {id_caixa, std::string(evento), std::string(evento) == kEventoEstorno});
    t.Commit();
}

int EstornaFechamentoContaCorrente(int id_caixa) {
    const int emp = ProjetoAtual().iEmp;
    TTransacao t;
    auto q = CriaQuery();
    // The row locks make a second reopening wait; the rows already marked then no longer match its
    // filter.
    AbreSQL(*q,
            "select id_movimentocc, id_contacorrente, valor, tipo_movimento, coalesce(observacao, '') as observacao"
            " from movimentocontacorrente where id_empresa=:emp and id_caixa=:caixa and evento_caixa in ('F', 'D')"
            " and not estornado order by id_movimentocc for update",
            {emp, id_caixa});
    int n = 0;
    for (q->First(); !q->Eof(); q->Next(), ++n) {
        // An entry of 150.00 of type E goes back as 150.00 of type S; the value keeps its sign.
        const std::string tipo = q->FieldByName("tipo_movimento").AsString() == "E" ? "S" : "E";
        MovimentaContaCorrenteCaixa(q->FieldByName("id_contacorrente").AsInteger(),
                                    q->FieldByName("valor").AsFloat(), tipo,
                                    "Estorno " + q->FieldByName("observacao").AsString(), id_caixa, kEventoEstorno);
        ExecutaSQLParametros("update movimentocontacorrente set estornado=true where id_movimentocc=:id",
                             VariantArray{q->FieldByName("id_movimentocc").AsInteger()});
    }
    t.Commit();
    return n;
}

}  // namespace vantre
