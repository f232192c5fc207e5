#include "finance/ContasPagar.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "finance/IdsParametro.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uMovimentos.h"

namespace vantre {

const char* const kMsgContaPagarAlterada =
    "Uma ou mais contas selecionadas foram alteradas em outro terminal. A lista foi atualizada: confira as contas e "
    "tente novamente.";

std::function<void(int)> PontoTestePagar;

namespace {

const char* const kMsgEstornoSemCaixa =
    "Não é possivel estornar a(s) conta(s) pois o método de pagamento selecionado de uma das conta foi CAIXA e não "
    "existe caixa aberto para receber o estorno!";

struct ContaTravada {
    int situacao = 0;
    double valor = 0;
    std::string documento;
    int id_caixa = 0, item = 0;
    int64_t id_movimentocc = 0;
};

// The rows of `ids` locked until the transaction ends (in key order, so that two workstations
// locking overlapping selections never wait for each other in a circle).
std::map<int, ContaTravada> TravaContas(int emp, const std::vector<int>& ids) {
    std::map<int, ContaTravada> r;
    TQuery q;
    AbreSQL(q,
            "select id_cpagar, id_situacao, valor, documento, id_caixa, itemcaixaitem, id_movimentocc from cpagar"
            " where id_empresa = :emp and id_cpagar = any(cast(:ids as integer[])) order by id_cpagar for update",
            {emp, IdsParametro(ids)});
    for (q.First(); !q.Eof(); q.Next()) {
        ContaTravada c;
        c.situacao = q.FieldByName("id_situacao").AsInteger();
        c.valor = q.FieldByName("valor").AsFloat();
        c.documento = q.FieldByName("documento").AsString();
        c.id_caixa = q.FieldByName("id_caixa").AsInteger();
        c.item = q.FieldByName("itemcaixaitem").AsInteger();
        c.id_movimentocc = q.FieldByName("id_movimentocc").AsInt64();
        r[q.FieldByName("id_cpagar").AsInteger()] = c;
    }
    return r;
}

void Ponto(int linha) {
    if (PontoTestePagar) PontoTestePagar(linha);
}

// The row open again, without payment or link.
void ReabreConta(int emp, int id) {
    ExecutaSQLParametros(
        "update cpagar set id_situacao = 4, valor_pago = 0, valor_desconto = 0, valor_acrescimo = 0,"
        " data_pagamento = null, id_usuario_pagamento = null, id_caixa = null, itemcaixaitem = null,"
        " id_movimentocc = null where id_cpagar = :id and id_empresa = :emp",
        {id, emp});
}

}  // namespace

const std::vector<std::string>& EspeciesDocumentoPagar() {
    static const std::vector<std::string> e = {"Boleto",   "Cartão",    "Cheque",      "Crediário",
                                               "Débito Conta", "Duplicata", "Nota avulsa", "Promissória"};
    return e;
}

std::string TextoEspecie(int especie) {
    const auto& e = EspeciesDocumentoPagar();
    return especie >= 0 && especie < int(e.size()) ? e[size_t(especie)] : "Não informado";
}

std::string TextoStatusPagar(int cod_status_pag) {
    static const char* const t[] = {"PAGO", "VENCIDO", "VENCE HOJE", "PENDENTE", "CANCELADO"};
    return cod_status_pag >= 0 && cod_status_pag < 5 ? t[cod_status_pag] : "";
}

std::vector<int> InsereContasPagar(const ContaPagarNova& conta, const std::vector<ParcelaPagar>& parcelas) {
    const int emp = ProjetoAtual().iEmp;
    std::vector<int> ids;
    TTransacao t;
    TQuery q;
    for (const ParcelaPagar& p : parcelas) {
        AbreSQL(q,
                "insert into cpagar (id_empresa, id_fornecedor, data, id_conta, nota, valor_nota, descricao, valor,"
                " data_vencimento, documento, especie, parcela_nota, id_usuario, valor_pago, id_situacao, conta_fixa)"
                " values (:emp, :fornecedor, :data, :conta, :nota, :valor_nota, :descricao, :valor, :vencimento,"
                " :documento, :especie, :parcela, :usuario, 0, 4, :fixa) returning id_cpagar",
                {emp, conta.id_fornecedor, conta.data, conta.id_conta, conta.nota, conta.valor_nota, p.descricao, p.valor,
                 DateOf(p.data_vencimento), p.documento, p.especie, p.nro_parcela, conta.id_usuario, conta.conta_fixa});
        ids.push_back(q.FieldByName("id_cpagar").AsInteger());
    }
    t.Commit();
    return ids;
}

ConsultaPagar ConsultaContasPagar(int id_empresa, const FiltroContasPagar& f) {
    ConsultaPagar c;
    std::string especies = "case cp.especie";
    for (size_t i = 0; i < EspeciesDocumentoPagar().size(); ++i)
        especies += " when " + std::to_string(i) + " then '" + EspeciesDocumentoPagar()[i] + "'";
    especies += " else 'Não informado' end";
    c.sql =
        "select cp.id_cpagar, cp.descricao, cp.nota, cp.data, cp.data_vencimento, cp.documento, cp.valor, cp.valor_pago,"
        " case when cp.id_situacao = 7 then 0 when cp.id_situacao = 2 then 4"
        " when cp.data_vencimento < cast(:hoje as date) then 1 when cp.data_vencimento = cast(:hoje as date) then 2"
        " else 3 end as cod_status_pag, " +
        especies +
        " as especie_desc, cp.id_situacao, cp.data_cancelamento, cp.data_pagamento, cp.id_caixa, cp.itemcaixaitem,"
        " cp.id_movimentocc, cp.conta_fixa, cp.valor_nota, cp.especie, cp.id_fornecedor, cp.id_conta,"
        " cast(cp.data as date) as emissao, cast(cp.data_pagamento as date) as pagamento,"
        " case when cp.id_situacao = 7 then 'PAGO' when cp.id_situacao = 2 then 'CANCELADO'"
        " when cp.data_vencimento < cast(:hoje as date) then 'VENCIDO'"
        " when cp.data_vencimento = cast(:hoje as date) then 'VENCE HOJE' else 'PENDENTE' end as status_desc,"
        " f.nome_fantasia as nome_fornecedor, c.descricao as conta_desc, u1.usu_002 as usuario_insercao,"
        " u2.usu_002 as usuario_pagamento, u3.usu_002 as usuario_cancelamento"
        " from cpagar cp"
        " join fornecedor f on f.id_fornecedor = cp.id_fornecedor and f.id_empresa = cp.id_empresa"
        " join conta c on c.id_conta = cp.id_conta and c.id_empresa = cp.id_empresa"
        " left join usuarios u1 on u1.usu_001 = cp.id_usuario"
        " left join usuarios u2 on u2.usu_001 = cp.id_usuario_pagamento"
        " left join usuarios u3 on u3.usu_001 = cp.id_usuario_cancelamento"
        " where cp.id_empresa = :emp";
    c.valores = {DateOf(f.agora), id_empresa};
    if (f.intervalo) {
        static const char* const colunas[] = {"cp.data", "cp.data_vencimento", "cp.data_pagamento", "cp.data_cancelamento"};
        const char* coluna = colunas[std::clamp(f.tipo_data, 0, 3)];
        // The whole final day, up to the start of the next one.
        c.sql += std::string(" and ") + coluna + " >= :data1 and " + coluna + " < :data2";
        c.valores.push_back(DateOf(f.data1));
        c.valores.push_back(IncDay(DateOf(f.data2), 1));
    }
    if (f.campo == 3 || f.campo == 4) {
        c.sql += f.campo == 4 ? " and cp.conta_fixa" : " and not cp.conta_fixa";
    } else if (const std::string texto = Trim(f.texto); !texto.empty()) {
        if (f.campo == 0) {
            c.sql += " and cp.nota = :nota";
            c.valores.push_back(StrToIntDef(texto, 0));
        } else {
            c.sql += std::string(" and ") + (f.campo == 1 ? "cp.documento" : "cp.descricao") + " like :texto";
            c.valores.push_back("%" + texto + "%");
        }
    }
    switch (f.situacao) {
        case 0: c.sql += " and cp.id_situacao = 4"; break;
        case 1:
            c.sql += " and cp.id_situacao = 4 and cp.data_vencimento <= :agora";
            c.valores.push_back(f.agora);
            break;
        case 2: c.sql += " and cp.id_situacao = 7"; break;
        case 3: c.sql += " and cp.id_situacao = 2"; break;
        default: break;
    }
    if (f.id_fornecedor != 0) {
        c.sql += " and cp.id_fornecedor = :fornecedor";
        c.valores.push_back(f.id_fornecedor);
    }
    if (f.id_conta != 0) {
        c.sql += " and cp.id_conta = :conta";
        c.valores.push_back(f.id_conta);
    }
    c.sql += " order by cp.data_vencimento, cp.id_cpagar";
    return c;
}

void CancelaContasPagar(const std::vector<int>& ids, int id_usuario) {
    const int emp = ProjetoAtual().iEmp;
    const size_t distintos = std::set<int>(ids.begin(), ids.end()).size();
    RepeteEmConflito(ConexaoPadrao(), [&] {
        const int n = ExecutaSQLParametros(
            "update cpagar set id_situacao = 2, data_cancelamento = :agora, id_usuario_cancelamento = :usuario"
            " where id_empresa = :emp and id_cpagar = any(cast(:ids as integer[])) and id_situacao = 4",
            {DataHoraServidor(), id_usuario, emp, IdsParametro(ids)});
        if (size_t(n) != distintos) throw EContaPagarAlterada(kMsgContaPagarAlterada);
    });
}

void PagaContasPagar(const MeioPagamentoPagar& meio, const std::vector<PagamentoContaPagar>& contas) {
    const int emp = ProjetoAtual().iEmp;
    for (const auto& c : contas)
        if (c.valor_desconto < 0 || c.valor_acrescimo < 0 || c.valor_desconto > c.valor ||
            RoundHalfEven(c.valor - c.valor_desconto + c.valor_acrescimo, 2) != RoundHalfEven(c.valor_pago, 2))
            throw EContaPagarRecusada("Valor inválido!");
    std::vector<int> ids;
    for (const auto& c : contas) ids.push_back(c.id_cpagar);
    RepeteEmConflito(ConexaoPadrao(), [&] {
        TConexao& conexao = ConexaoPadrao();
        const auto travadas = TravaContas(emp, ids);
        for (const auto& c : contas) {
            const auto it = travadas.find(c.id_cpagar);
            if (it == travadas.end() || it->second.situacao != spAberta ||
                RoundHalfEven(it->second.valor, 2) != RoundHalfEven(c.valor, 2))
                throw EContaPagarAlterada(kMsgContaPagarAlterada);
        }
        if (meio.caixa) {
            if (!BloqueiaCaixaAberto(conexao, emp, meio.id_caixa)) throw EContaPagarRecusada(kMsgCaixaFechado);
        } else {
            int ativa = 0;
            if (!BuscaValorInteiro(ativa,
                                   "select 1 from contacorrente where id_empresa = :emp and id_contacorrente = :conta"
                                   " and id_situacao = 4",
                                   {emp, meio.id_contacorrente}, "", false))
                throw EContaPagarRecusada("Conta corrente não encontrada(o)!");
        }
        for (size_t i = 0; i < contas.size(); ++i) {
            const PagamentoContaPagar& c = contas[i];
            Variant caixa(Null), item(Null), movimento(Null);
            if (meio.caixa) {
                caixa = meio.id_caixa;
                item = InsereItemCaixa(meio.id_caixa, meio.id_formapgto, "S", c.valor_pago, meio.observacao, 0, 0, 0,
                                       false, "D", c.id_cpagar, 0, 0, conexao);
            } else {
                movimento = MovimentaContaCorrente(emp, meio.id_contacorrente, meio.id_usuario, c.valor_pago, "S",
                                                   meio.observacao, c.data_pagamento, c.id_cpagar, 0, 0);
            }
            ExecutaSQLParametros(
                "update cpagar set id_conta = :conta, descricao = :descricao, valor_desconto = :desconto,"
                " valor_acrescimo = :acrescimo, valor_pago = :pago, data_pagamento = :data, id_situacao = 7,"
                " id_usuario_pagamento = :usuario, id_caixa = :caixa, itemcaixaitem = :item, id_movimentocc = :movimento"
                " where id_cpagar = :id and id_empresa = :emp",
                {c.id_conta, c.descricao, RoundHalfEven(c.valor_desconto, 2), RoundHalfEven(c.valor_acrescimo, 2),
                 RoundHalfEven(c.valor_pago, 2), c.data_pagamento, meio.id_usuario, caixa, item, movimento, c.id_cpagar,
                 emp});
            Ponto(int(i));
        }
    });
}

void EstornaContasPagar(const std::vector<int>& ids, int id_usuario, int id_caixa) {
    const int emp = ProjetoAtual().iEmp;
    RepeteEmConflito(ConexaoPadrao(), [&] {
        TConexao& conexao = ConexaoPadrao();
        const auto travadas = TravaContas(emp, ids);
        bool caixa = false;
        for (int id : ids) {
            const auto it = travadas.find(id);
            if (it == travadas.end() || it->second.situacao != spPaga) throw EContaPagarAlterada(kMsgContaPagarAlterada);
            caixa = caixa || it->second.id_caixa != 0;
        }
        if (caixa) {
            if (id_caixa == 0) throw EContaPagarRecusada(kMsgEstornoSemCaixa);
            if (!BloqueiaCaixaAberto(conexao, emp, id_caixa)) throw EContaPagarRecusada(kMsgCaixaFechado);
        }
        const TDateTime agora = DataHoraServidor();
        for (size_t i = 0; i < ids.size(); ++i) {
            const int id = ids[i];
            const ContaTravada& c = travadas.at(id);
            const std::string observacao = Format("Estorno de conta a pagar %s", {c.documento});
            if (c.id_caixa == 0 && c.id_movimentocc != 0) {
                TQuery q;
                if (!AbreSQL(q,
                             "select id_contacorrente, valor from movimentocontacorrente where id_movimentocc = :id"
                             " and id_empresa = :emp",
                             {c.id_movimentocc, emp}))
                    throw EDatabaseError("O movimento bancário do pagamento da conta " + std::to_string(id) +
                                         " não foi encontrado.");
                MovimentaContaCorrente(emp, q.FieldByName("id_contacorrente").AsInteger(), id_usuario,
                                       q.FieldByName("valor").AsFloat(), "E", observacao, agora, id, 0, 0);
                ReabreConta(emp, id);
            } else if (c.id_caixa != 0) {
                if (c.id_caixa == id_caixa) {
                    if (!EstornaMovimentoCaixa(id_caixa, c.item, emp)) throw EContaPagarRecusada(kMsgCaixaFechado);
                } else {
                    TQuery q;
                    if (!AbreSQL(q,
                                 "select id_formapgto, valor, id_venda, id_encerravenda, item_encerravenda, antecipado"
                                 " from caixaitem where id_caixa = :caixa and item = :item and id_empresa = :emp",
                                 {c.id_caixa, c.item, emp}))
                        throw EDatabaseError("O movimento de caixa do pagamento da conta " + std::to_string(id) +
                                             " não foi encontrado.");
                    InsereItemCaixa(id_caixa, q.FieldByName("id_formapgto").AsInteger(), "E",
                                    q.FieldByName("valor").AsFloat(), observacao, q.FieldByName("id_venda").AsInteger(),
                                    q.FieldByName("id_encerravenda").AsInteger(),
                                    q.FieldByName("item_encerravenda").AsInteger(), q.FieldByName("antecipado").AsBoolean(),
                                    "C", id, 0, 0, conexao);
                }
                ReabreConta(emp, id);
            }
            Ponto(int(i));
        }
    });
}

}  // namespace vantre
