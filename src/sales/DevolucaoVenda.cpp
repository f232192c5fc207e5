#include "sales/DevolucaoVenda.h"

#include <map>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "sales/SqlVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uMovimentos.h"

namespace vantre {

namespace {

// The lines of a sale that may be returned (status other than 0, 2 and 3) with what is still
// returnable of each, `disponivel`: its quantity less every return of it, to three decimals, the
// precision the screens show. `emp` and `venda` are SQL of ours: an outer query's columns or
// parameters. The sale's returns are read once, by sale.
std::string SqlLinhasDisponiveis(const std::string& emp, const std::string& venda) {
    return "(select i.ite_001, i.mat_001, i.ite_002, i.ite_005,"
           " round(cast(i.ite_002 - coalesce(d.quantidade, 0) as numeric), 3) as disponivel"
           " from vendaitem i left join (select d.id_vendaitem, sum(d.quantidade) as quantidade from devolucaoitem d"
           " where d.id_empresa = " + emp + " and d.id_venda = " + venda +
           " group by d.id_vendaitem) d on d.id_vendaitem = i.ite_001"
           " where i.emp_001 = " + emp + " and i.ven_001 = " + venda + " and i.sit_001 not in (0, 2, 3))";
}

}  // namespace

void AbreVendasDevolucao(TQuery& q, TDateTime inicio, TDateTime fim, FiltroDevolucao filtro,
                         const std::string& termo) {
    // The cheap conditions first (the sale's date, status, number or customer), behind a fence, so
    // that the lines of only the sales they keep are read.
    std::string sql =
        "select v.emp_001, v.ven_001, v.ven_029, v.numero_cupom, v.ven_004, c.cli_002 as nome_cliente,"
        " v.ven_009 as valor, " +
        SqlTextoTipoVenda("v.ven_024") +
        " as tipo_venda, u.usu_002 as responsavel"
        " from venda v"
        " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
        " left join usuarios u on u.usu_001 = v.usu_001_1"
        " where v.emp_001 = :emp and v.sit_001 = 1 and v.ven_004 >= :data1 and v.ven_004 <= :data2";
    VariantArray parametros{ProjetoAtual().iEmp, inicio, fim + 1.0};
    const std::string t = Trim(termo);
    if (filtro == FiltroDevolucao::Cliente) {
        sql += " and upper(coalesce(c.cli_002, '')) like upper(:busca) ";
        parametros.push_back("%" + t + "%");
    } else {
        const char* coluna = filtro == FiltroDevolucao::NumeroVenda ? "v.ven_029" : "v.numero_cupom";
        int numero = 0;
        if (t.empty()) {
            sql += std::string(" and ") + coluna + " > :busca ";
            parametros.push_back(0);
        } else if (TryStrToInt(t, numero)) {
            sql += std::string(" and ") + coluna + " = :busca ";
            parametros.push_back(numero);
        } else {
            sql += " and false ";
        }
    }
    // Over a month the lines' reads are estimated dear enough for the server's JIT, whose compiling
    // would cost more than the reads.
    AbreSQLSemJit(q,
                  "select x.* from (" + sql + " offset 0) x where exists (select 1 from " +
                      SqlLinhasDisponiveis("x.emp_001", "x.ven_001") +
                      " l where l.disponivel > 0) order by x.ven_004 desc, x.ven_001 desc",
                  parametros);
}

void AbreItensDevolucao(TQuery& q, int id_venda) {
    AbreSQL(q,
            "select l.ite_001, m.mat_003 as descricao, l.ite_002, l.ite_005, l.mat_001, m.id_setor, m.utiliza_combo,"
            " v.cli_001, l.disponivel as quantidade_disponivel,"
            " round(cast(l.ite_002 as numeric), 3) - l.disponivel as quantidade_dev_anterior from " +
                SqlLinhasDisponiveis(":emp", ":venda") +
                " l join venda v on v.emp_001 = :emp and v.ven_001 = :venda"
                " join materiais m on m.mat_001 = l.mat_001 and m.emp_001 = :emp"
                " where l.disponivel > 0 order by l.ite_001",
            {ProjetoAtual().iEmp, id_venda});
}

bool FormaPagamentoDevolucao(int& forma, bool mostra_mensagem) {
    return BuscaValorInteiro(forma,
                             "select for_001 from formapgto where emp_001=:emp and b_devolucao order by for_001 limit 1",
                             {ProjetoAtual().iEmp}, "Forma de pagamento devolução", mostra_mensagem);
}

double ValorUnitarioDevolucao(double ite_005, double ite_002) {
    return ite_002 != 0 ? RoundHalfEven(ite_005 / ite_002, 2) : 0.0;
}

std::string ExcessoDevolucao(int item, double pedida, double disponivel) {
    pedida = RoundHalfEven(pedida, 2);
    disponivel = RoundHalfEven(disponivel, 2);
    if (pedida <= disponivel) return {};
    return Format("Não é possível fazer a devolução do item %d pois a quantidade informada (%.3f) é maior que a "
                  "disponível para devolução (%.3f)",
                  {item, pedida, disponivel});
}

bool GravaDevolucao(const DadosDevolucao& d) {
    const Projeto& p = ProjetoAtual();
    const int emp = p.iEmp;
    TConexao& conexao = ConexaoPadrao();
    std::string recusa;
    // Nothing outside the database happens in between: the money, the returned quantities and the
    // stock stand or fall together.
    RepeteEmConflito(conexao, [&] {
        recusa.clear();
        TQuery q(conexao);
        // The sale stays closed until the return commits (its cancellation waits), and its lines are
        // ours: a second return of the same goods waits and then reads what this one took.
        if (!AbreSQL(q, "select 1 from venda where emp_001=:emp and ven_001=:venda and sit_001=1 for share",
                     {emp, d.id_venda})) {
            recusa = "Esta venda já foi cancelada!";
            return;
        }
        AbreSQL(q, "select ite_001 from vendaitem where emp_001=:emp and ven_001=:venda order by ite_001 for update",
                {emp, d.id_venda});
        std::map<int, double> disponivel;
        AbreSQL(q, "select l.ite_001, l.disponivel from " + SqlLinhasDisponiveis(":emp", ":venda") + " l",
                {emp, d.id_venda});
        for (q.First(); !q.Eof(); q.Next())
            disponivel[q.FieldByName("ite_001").AsInteger()] = q.FieldByName("disponivel").AsFloat();
        for (const ItemDevolucao& i : d.itens) {
            recusa = ExcessoDevolucao(i.id_vendaitem, i.quantidade_devolucao, disponivel[i.id_vendaitem]);
            if (!recusa.empty()) return;
        }
        if (!BloqueiaCaixaAberto(conexao, emp, p.iIDCaixa, !d.credito_cliente)) {
            recusa = kMsgCaixaFechado;
            return;
        }
        if (d.credito_cliente)
            MovimentaContaCliente("H", emp, d.id_cliente, d.id_usuario_dev, d.valor_devolucao, "E", d.nota, Clock::Now(),
                                  d.id_venda, false, 0, false, 0);
        else
            InsereItemCaixa(p.iIDCaixa, d.id_formapag_devolucao, "S", d.valor_devolucao, d.nota, 0, 0, 0, false, "D", 0,
                            0, 0, conexao);
        for (const ItemDevolucao& i : d.itens) {
            ExecutaSQLParametros(
                " insert into devolucaoitem (id_venda, id_empresa, id_vendaitem, data, quantidade, id_usuario, id_caixa) "
                " values (:venda, :empresa, :item, localtimestamp, :quant, :usuario, :id_caixa )",
                {d.id_venda, emp, i.id_vendaitem, i.quantidade_devolucao, d.id_usuario_dev, p.iIDCaixa}, conexao);
            MovimentaEstoque(i.id_material, "E", d.nota, i.quantidade_devolucao, d.id_usuario_dev, 0, 0, "M", true, 0, 0,
                             0, Clock::Now(), false, i.utiliza_combo, i.id_setor, 0);
        }
    });
    if (!recusa.empty()) {
        MessageBox(recusa, "Atenção", DialogIcon::Warning);
        return false;
    }
    return true;
}

}  // namespace vantre
