#include "invoices/ImportarVenda.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rateio.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "invoices/CalculoItemNotaSaida.h"
#include "invoices/TotaisNotaSaida.h"
#include "invoices/NumeracaoNotaSaida.h"

namespace vantre {

namespace {

struct LinhaVenda {
    int material = 0;
    double quantidade = 0, unitario = 0, desconto = 0, acrescimo = 0;
    std::string cst, cfop, ncm, unidade, csosn, cest, cst_pis, cst_cofins;
    double pis = 0, cofins = 0;
};

// The sale's lines as its NFC-e carries them: every line but those of status 0 to 3, in line order.
constexpr const char* kSqlLinhas =
    "select i.mat_001, i.ite_002, i.ite_003, i.desconto, i.acrescimo, m.ncm, m.cst_consumidor, m.cfop_consumidor,"
    " m.cso_codigo, m.cest, coalesce(m.pis, 0) as pis, coalesce(m.cofins, 0) as cofins, m.pis_codigo_saida,"
    " m.cof_codigo_saida, u.uni_003"
    " from vendaitem i"
    " join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
    " left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001"
    " where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3)"
    " order by i.ite_001";

std::string Texto(const TFieldRef& f) { return f.IsNull() ? std::string() : Trim(f.AsString()); }

// The instalments of the sale's newest closing: each payment that is not store credit (5) nor a
// bank boleto (15) as one instalment "001" due now; then the sale's receivables by due date, from
// "002" on, of kind "05", the first one carrying what the credit payments and the receivables differ.
void InsereDuplicatasVenda(int id_nota, int empresa, int id_venda) {
    TQuery pagamentos;
    const bool encerrada =
        AbreSQL(pagamentos,
                "select ei.ite_003, coalesce(f.sfi_codigo, 0) as sfi_codigo from encerravendaitem ei"
                " left join formapgto f on f.for_001 = ei.id_formapgto and f.emp_001 = ei.emp_001"
                " where ei.emp_001 = :emp and ei.enc_001 = (select ev.enc_001 from encerravenda ev where ev.ven_001 ="
                " :venda and ev.emp_001 = :emp2 order by ev.enc_001 desc limit 1)"
                " order by ei.ite_001",
                {empresa, id_venda, empresa});
    if (!encerrada) return;
    const TDateTime agora = Clock::Now();
    auto insere = [&](int item, const std::string& numero, TDateTime vencimento, double valor,
                      const std::string& tipo) {
        ExecutaSQLParametros(
            "insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, data_vencimento,"
            " valor, id_situacao, b_entrada, tipo_pagamento) values (:id, :emp, :item, :numero, :venc, :valor, 4,"
            " false, :tipo)",
            {id_nota, empresa, item, numero, vencimento, RoundHalfEven(valor, 2), tipo});
    };
    int item = 1;
    double credito = 0;
    for (pagamentos.First(); !pagamentos.Eof(); pagamentos.Next()) {
        const int sfi = pagamentos.FieldByName("sfi_codigo").AsInteger();
        const double valor = pagamentos.FieldByName("ite_003").AsFloat();
        if (sfi == 5 || sfi == 15) {
            credito += valor;
            continue;
        }
        std::string tipo;
        FormataNumeroZeros(2, 0, tipo, sfi);
        insere(item++, "001", agora, valor, tipo);
    }
    TQuery receber;
    AbreSQL(receber,
            "select data_vencimento, valor from creceber where id_empresa=:emp and id_venda=:venda"
            " order by data_vencimento, id_creceber",
            {empresa, id_venda});
    double soma = 0;
    for (receber.First(); !receber.Eof(); receber.Next()) soma += receber.FieldByName("valor").AsFloat();
    const double diferenca = RoundHalfEven(credito - soma, 2);
    int posicao = 2;
    for (receber.First(); !receber.Eof(); receber.Next()) {
        double valor = receber.FieldByName("valor").AsFloat();
        if (posicao == 2) valor += diferenca;
        const TFieldRef venc = receber.FieldByName("data_vencimento");
        const TDateTime vencimento =
            venc.IsNull() ? agora : TDateTime(DateOf(venc.AsDateTime()).Value + TimeOf(agora).Value);
        std::string numero;
        FormataNumeroZeros(3, 0, numero, posicao++);
        insere(item++, numero, vencimento, valor, "05");
    }
}

// A line calculated as it will be stored: the money to the cent, halves to even.
void CalculaLinha(ItemNotaSaida& l, ContextoItemNotaSaida& contexto) {
    CalcularItemNotaSaida(l, contexto);
    for (double* v : {&l.valor_total, &l.valor_base_icms, &l.valor_icms, &l.valor_base_pis_cofins, &l.valor_pis,
                      &l.valor_cofins, &l.valor_desconto, &l.valor_despesas})
        *v = RoundHalfEven(*v, 2);
}

// Brings the invoice's total to the sale's: each line's net value moves by its share of the
// difference (its net value over the invoice total), in cents, the cents the rounding leaves going
// to the largest line that can take them (a discount never beyond a line's value); a line below
// its gross value carries the difference as its discount, one above it as its expenses. A quantity
// of four decimals makes a line's gross value carry more than cents: a further pass shares what
// its rounding left the same way.
void AjustaAoTotalVenda(std::vector<ItemNotaSaida>& linhas, ContextoItemNotaSaida& contexto, double total_venda) {
    if (linhas.empty()) return;
    for (int passo = 0; passo < 3; ++passo) {
        TotaisNotaSaida t;
        SomaTotaisNotaSaida(linhas, t);
        const double diferenca = RoundHalfEven(t.valor_total - total_venda, 2);
        if (diferenca == 0 || t.valor_total <= 0) return;
        // A discount (the invoice above the sale) never takes a line below 0.
        std::vector<double> bases;
        for (const ItemNotaSaida& l : linhas) bases.push_back(std::max(0.0, RoundHalfEven(l.valor_total, 2)));
        std::vector<double> ajuste = RateiaProporcional(std::abs(diferenca), bases, diferenca > 0);
        for (size_t i = 0; i < linhas.size(); ++i) {
            if (ajuste[i] == 0) continue;
            if (diferenca < 0) ajuste[i] = -ajuste[i];
            ItemNotaSaida& l = linhas[i];
            const double bruto = l.valor_unitario * l.quantidade;
            const double liquido = RoundHalfEven(l.valor_total - ajuste[i], 2);
            l.valor_desconto = liquido < bruto ? RoundHalfEven(bruto - liquido, 2) : 0.0;
            l.valor_despesas = liquido > bruto ? RoundHalfEven(liquido - bruto, 2) : 0.0;
            CalculaLinha(l, contexto);
        }
    }
}

}  // namespace

int ImportaVendaNota(int id_venda, int id_usuario_nota) {
    if (id_venda == 0) return 0;
    const int empresa = ProjetoAtual().iEmp;
    const int usuario = id_usuario_nota != 0 ? id_usuario_nota : ProjetoAtual().iUsuario;

    TTransacao transacao;
    // The sale's row lock: two imports of one sale wait for each other, and the second sees the
    // invoice of the first.
    int cliente = 0;
    double total_venda = 0;
    {
        TQuery q;
        if (!AbreSQL(q, "select coalesce(cli_001, 0) as cli_001, ven_009 from venda where ven_001=:venda and"
                        " emp_001=:emp for update",
                     {id_venda, empresa}))
            return 0;
        cliente = q.FieldByName("cli_001").AsInteger();
        total_venda = q.FieldByName("ven_009").AsFloat();
    }
    std::vector<LinhaVenda> linhas;
    {
        TQuery q;
        AbreSQL(q, kSqlLinhas, {id_venda, empresa});
        for (q.First(); !q.Eof(); q.Next()) {
            LinhaVenda l;
            l.material = q.FieldByName("mat_001").AsInteger();
            l.quantidade = q.FieldByName("ite_002").AsFloat();
            l.unitario = q.FieldByName("ite_003").AsFloat();
            l.desconto = q.FieldByName("desconto").AsFloat();
            l.acrescimo = q.FieldByName("acrescimo").AsFloat();
            l.ncm = Texto(q.FieldByName("ncm"));
            l.cst = Texto(q.FieldByName("cst_consumidor"));
            l.cfop = Texto(q.FieldByName("cfop_consumidor"));
            l.csosn = Texto(q.FieldByName("cso_codigo"));
            l.cest = Texto(q.FieldByName("cest"));
            l.pis = q.FieldByName("pis").AsFloat();
            l.cofins = q.FieldByName("cofins").AsFloat();
            l.cst_pis = Texto(q.FieldByName("pis_codigo_saida"));
            l.cst_cofins = Texto(q.FieldByName("cof_codigo_saida"));
            l.unidade = Texto(q.FieldByName("uni_003"));
            linhas.push_back(std::move(l));
        }
    }
    if (linhas.empty()) return 0;

    // Final consumer: the customer's own mark; else a contributor is not one.
    std::string tipo_consumidor = "S";
    {
        TQuery q;
        if (AbreSQL(q, "select coalesce(tipo_cliente, '') as tipo_cliente, coalesce(situacao_ie, '') as situacao_ie"
                       " from clientes where cli_001=:cli and emp_001=:emp",
                    {cliente, empresa})) {
            const std::string tipo = Trim(q.FieldByName("tipo_cliente").AsString());
            if (!tipo.empty()) tipo_consumidor = tipo;
            else tipo_consumidor = Trim(q.FieldByName("situacao_ie").AsString()) == "C" ? "N" : "S";
        }
    }
    {
        int numero = 0;
        if (BuscaValorInteiro(numero, "select numero from nota_saida where id_venda=:venda and id_empresa=:emp"
                                      " order by id_nota_saida limit 1",
                              {id_venda, empresa}, "", false)) {
            transacao.Rollback();
            MessageBox(Format("Já foi gerada a nota %d para a Venda selecionado!", {numero}), "Atenção",
                       DialogIcon::Information);
            Abort();
        }
    }
    // An NF-e names its customer: a sale without one is refused before a number is taken.
    if (cliente <= 0) {
        transacao.Rollback();
        MessageBox(Format("A venda %d não tem cliente: informe o cliente da venda para emitir a NF-e.", {id_venda}),
                   "Atenção", DialogIcon::Information);
        Abort();
    }

    std::string cfop_nota = Trim(LerTextoXML("EDNFECFOPSAIDAPADRAO", ArquivoConfiguracao(), ""));
    if (cfop_nota.empty()) cfop_nota = "5102";

    const NumeroNotaSaida numeracao = TomarNumeroNotaSaida(ConexaoPadrao(), empresa);
    int id_nota = 0;
    BuscaValorInteiro(id_nota, "select nextval('nota_saida_id_nota_saida_seq')", {}, "", false);

    ExecutaSQLParametros(
        "insert into nota_saida (id_nota_saida, id_empresa, id_cliente, id_usuario, numero, numero_fatura,"
        " modelo_especie, data_emissao, cfop, serie, valor_icms, valor_base_icms, valor_icms_sub,"
        " valor_base_icms_sub, valor_frete, valor_seguro, valor_ipi, valor_despesas, valor_desconto, valor_total,"
        " valor_produtos, valor_icms_retido, valor_pis, valor_cofins, finalidade, tipo_pagamento, transp_modalidade,"
        " tipo_consumidor, transp_peso_liquido, transp_peso_bruto, id_venda, indpres)"
        " values (:id, :emp, :cli, :usu, :numero, :fatura, 6, localtimestamp, :cfop, :serie, 0, 0, 0, 0, 0, 0, 0, 0,"
        " 0, 0, 0, 0, 0, 0, 0, 0, 0, :tipo_consumidor, 0, 0, :venda, 1)",
        {id_nota, empresa, cliente, usuario, numeracao.numero,
         IntToStr(numeracao.numero), cfop_nota, numeracao.serie, tipo_consumidor, id_venda});

    // The lines with their taxes, worked out here and written once.
    ContextoItemNotaSaida contexto;
    BuscaValorInteiro(contexto.regime_empresa, "select coalesce(crt_codigo, 0) from empresas where emp_001=:emp",
                      {empresa}, "", false);
    std::vector<ItemNotaSaida> itens;
    int item = 0;
    for (const LinhaVenda& l : linhas) {
        ItemNotaSaida it;
        it.id_nota_saida = id_nota;
        it.id_empresa = empresa;
        it.item = ++item;
        it.id_material = l.material;
        it.cst = StrToIntDef(l.cst, 0);
        it.csosn = StrToIntDef(l.csosn, 0);
        it.cst_pis = StrToIntDef(l.cst_pis, 0);
        it.cst_cofins = StrToIntDef(l.cst_cofins, 0);
        it.cfop = l.cfop.empty() ? cfop_nota : l.cfop;
        it.quantidade = l.quantidade;
        it.valor_unitario = l.unitario;
        it.valor_desconto = RoundHalfEven(l.desconto, 2);
        it.valor_despesas = RoundHalfEven(l.acrescimo, 2);
        it.ncm = l.ncm;
        it.unidade = l.unidade;
        it.cest = l.cest;
        it.pis_aliq = l.pis;
        it.cofins_aliq = l.cofins;
        it.id_situacao = 4;
        it.efetuar_calculos = true;
        CalculaLinha(it, contexto);
        itens.push_back(std::move(it));
    }
    AjustaAoTotalVenda(itens, contexto, total_venda);
    for (const ItemNotaSaida& it : itens) GravarItemNotaSaida(it);
    TotaisNotaSaida totais;
    SomaTotaisNotaSaida(itens, totais);
    GravarTotaisNotaSaida(empresa, id_nota, totais);

    InsereDuplicatasVenda(id_nota, empresa, id_venda);
    transacao.Commit();
    return id_nota;
}

}  // namespace vantre
