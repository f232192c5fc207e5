/*
 * Keeps a closing's payment lines in memory: adds or merges a line, deletes one after asking, and
 * works out what is paid, left or due as change. The list belongs to the caller and is changed in
 * place. The database is only read, for a credit-sale form's account and for the payment buttons.
 */
#include "sales/ParcelasPagamento.h"

#include "base/Dialogs.h"
#include "base/Rounding.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"

namespace vantre {

bool InsereParcela(std::vector<PagamentoFechamento>& lista, PagamentoFechamento linha, int id_empresa) {
    // Rounding comes before the test, so 0.004 becomes 0.00 and is refused instead of adding an
    // empty line.
    linha.valor = RoundHalfEven(linha.valor, 2);
    if (linha.valor <= 0) {
        MessageBox("Valor inválido!", "Atenção", DialogIcon::Information);
        return false;
    }
    if (linha.fiado && !linha.antecipado) {
        BuscaValorInteiro(linha.id_conta, "select coalesce(id_conta, 0) from formapgto where for_001 =:forma and emp_001=:emp",
                          {linha.id_formapgto, id_empresa}, "", false);
    }
    if ((linha.dinheiro || linha.fiado) && !linha.antecipado) {
        // The match is by form alone and the existing line keeps its other fields: cash of 10.00
        // followed by cash of 5.50 leaves one line of 15.50.
        for (PagamentoFechamento& p : lista)
            if (p.id_formapgto == linha.id_formapgto && !p.antecipado) {
                p.valor = RoundHalfEven(p.valor + linha.valor, 2);
                return true;
            }
    }
    lista.push_back(std::move(linha));
    return true;
}

bool ExcluiParcela(std::vector<PagamentoFechamento>& lista, size_t indice) {
    if (indice >= lista.size()) return false;
    if (lista[indice].antecipado) {
        MessageBox("Não é possível excluir um pagamento antecipado!", "Atenção", DialogIcon::Information);
        return false;
    }
    if (MessageBox("Deseja exluir o registro?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return false;
    lista.erase(lista.begin() + long(indice));
    return true;
}

ValoresPagos CalculaValorPago(double valor_total_venda, const std::vector<PagamentoFechamento>& lista) {
    ValoresPagos v;
    for (const PagamentoFechamento& p : lista) {
        // An advance line counts in both sums, so total_pago already includes
        // total_pago_antecipado.
        v.total_pago += p.valor;
        if (p.antecipado) v.total_pago_antecipado += p.valor;
    }
    // At most one of remainder and change is above zero: a total of 50.00 paid with 30.00 and
    // 25.00 gives d = -5.00, so the change is 5.00 and the remainder stays 0.
    const double d = valor_total_venda - v.total_pago;
    if (d >= 0) {
        v.valor_restante = RoundHalfEven(d, 3);
    } else {
        v.valor_troco = RoundHalfEven(-d, 3);
    }
    return v;
}

BotoesPagamento LeBotoesPagamento(int id_empresa) {
    BotoesPagamento b;
    TQuery q;
    AbreSQL(q,
            " select for_001, emp_001, for_002, (sfi_codigo = 3) as credito, b_fiado as fiado,  (sfi_codigo = 4) as debito,"
            " (sfi_codigo = 2) as cheque, b_tef = 'T' as b_tef, b_pos,  (sfi_codigo = 1) as dinheiro, bandeira_cartao"
            " from formapgto where sit_001=4 and emp_001=:emp and ( (b_fiado and id_conta is not null ) or (not b_fiado) )"
            " and (not b_devolucao) and sit_001 = 4 order by for_001",
            {id_empresa});
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("for_001").AsInteger();
        auto sim = [&q](const char* campo) { return !q.FieldByName(campo).IsNull() && q.FieldByName(campo).AsBoolean(); };
        // The order of the tests decides the button when a form fits several: cash and cheque win
        // over the credit-sale flag, which wins over the card kinds. Rows come by for_001, so the
        // lowest id of each kind is kept.
        if (sim("dinheiro")) {
            if (!b.dinheiro) b.dinheiro = id;
        } else if (sim("cheque")) {
            if (!b.cheque) b.cheque = id;
        } else if (sim("fiado")) {
            if (!b.fiado) b.fiado = id;
        } else if (sim("credito") || sim("debito")) {
            BotaoCartao& c = sim("credito") ? b.credito : b.debito;
            c.habilitado = true;
            // One form can serve both items when it has both flags; with neither, the button is
            // enabled but both items stay 0.
            if (sim("b_tef") && !c.tef) c.tef = id;
            if (sim("b_pos") && !c.pos) c.pos = id;
        } else {
            b.outras.push_back({id, q.FieldByName("for_002").AsString()});
        }
    }
    return b;
}

}  // namespace vantre
