// Reading a sale for its NFC-e and filling the request with it.

#include <algorithm>
#include <cmath>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rateio.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "fiscal/emission/AutorizarNFCe.h"
#include "fiscal/emission/CodigosProdutoNFCe.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "shell/db/Query.h"

namespace vantre {

namespace {

// The sale with its newest closing, company, company city and state, customer and customer city.
constexpr const char* kSqlCabecalho = R"(
SELECT 'P' AS ambiente, 1 AS numcaixa, v.numero_cupom,
       COALESCE(v.ven_039, 0) AS numero_nfce, COALESCE(v.ven_040, 0) AS cnumero_nfce,
       COALESCE(v.ven_041, 0) AS cstat, e.serie_nfce,
       COALESCE(NULLIF(TRIM(ev.ven_cpfconsum), ''), c.cli_004) AS cpfcnpjcliente,
       COALESCE(NULLIF(TRIM(v.nome_cliente), ''), c.cli_002) AS cliente,
       e.emp_004 AS cpfcnpjloja, e.emp_005 AS inscest, e.emp_002 AS razao_social, e.emp_003 AS nome_fantasia,
       e.emp_013 AS telefone, e.emp_006 AS inscmun, est.est_003 AS emit_uf, e.cep_002 AS emit_cep,
       e.cep_004 AS emit_logradouro, e.emp_007 AS emit_end_numero, e.emp_008 AS emit_end_complemento,
       e.cep_003 AS emit_bairro, cid.cid_002 AS emit_cidade,
       REPLACE(cid.cid_003, '.', '') AS emit_codmunicip_ibge, COALESCE(e.crt_codigo, 0) AS regime,
       c.cep_004 AS logradouro, c.cli_008 AS numero, c.cli_009 AS complemento, c.cep_003 AS bairro,
       c.cidade_desc AS municipio, c.uf AS estado, REPLACE(ccid.cid_003, '.', '') AS codmunicip_ibge,
       ev.enc_007 AS descto, ev.enc_006 AS acresc, ev.enc_001,
       (SELECT t.vlr FROM fn_total_itens_venda(v.ven_001, v.emp_001) t) AS total_venda
  FROM venda v
  JOIN encerravenda ev ON ev.ven_001 = v.ven_001 AND ev.emp_001 = v.emp_001
  JOIN empresas e ON e.emp_001 = v.emp_001
  LEFT JOIN cidades cid ON cid.cid_001 = e.cid_001
  LEFT JOIN estados est ON est.est_001 = cid.est_001
  LEFT JOIN clientes c ON c.cli_001 = v.cli_001 AND c.emp_001 = v.emp_001
  LEFT JOIN cidades ccid ON ccid.cid_001 = c.cid_001
 WHERE v.ven_001 = :VENDA AND v.emp_001 = :EMPRESA
 ORDER BY ev.enc_001 DESC
 LIMIT 1)";

// The active lines with their product, unit and tax-burden rates (the first row of the NCM, else
// the company's defaults, else 0).
constexpr const char* kSqlItens = R"(
SELECT i.mat_001 AS codigo, i.ite_001 AS nitem, NULL::varchar AS ean, m.mat_003 AS descricao, m.ncm, m.cest,
       m.cfop_consumidor AS cfop, u.uni_003 AS unidade, i.ite_002 AS quant, i.ite_005 AS total_item,
       round(i.ite_005 / NULLIF(i.ite_002, 0), 3) AS unitario, 'A' AS arrendtrunc, 0.00 AS descto, 0.00 AS acresc,
       '' AS infadic, m.orm_codigo AS icms_origem, m.cst_consumidor AS icms_cst, m.cso_codigo AS icms_csosn,
       m.icms AS icms_perc, m.pis_codigo_saida AS pis_cst, m.pis AS pis_perc, 0 AS pisst_perc,
       m.cof_codigo_saida AS cofins_cst, m.cofins AS cofins_perc, 0 AS cofinsst_perc, 0 AS modalidade,
       m.redbasecalcicms AS redbc, m.redbasecalcst AS redbcst,
       COALESCE(ib.aliqmunicipal, e.aliqmunicipalpadrao, 0) AS aliqmunicipal,
       COALESCE(ib.aliqestadual, e.aliqestadualpadrao, 0) AS aliqestadual,
       COALESCE(ib.aliqfednacional, e.aliqfednacionalpadrao, 0) AS aliqfederal
  FROM vendaitem i
  JOIN materiais m ON m.mat_001 = i.mat_001 AND m.emp_001 = i.emp_001
  LEFT JOIN unidades u ON u.uni_001 = m.uni_001 AND u.emp_001 = m.emp_001
  JOIN empresas e ON e.emp_001 = i.emp_001
  LEFT JOIN LATERAL (SELECT b.aliqmunicipal, b.aliqestadual, b.aliqfednacional
                       FROM ibpt b WHERE b.ncm = m.ncm ORDER BY b.ibpt_001 LIMIT 1) ib ON true
 WHERE i.ven_001 = :VENDA AND i.emp_001 = :EMPRESA AND i.sit_001 NOT IN (0, 1, 2, 3)
 ORDER BY i.ite_001)";

// The payment lines of the sale's newest closing.
constexpr const char* kSqlPagamentos = R"(
SELECT f.sfi_codigo AS formapagto, f.cnpjcred, f.bandeira_cartao, f.tipo_integracao, f.for_002 AS xformapagto,
       COALESCE(ei.troco_dinheiro, 0.00) AS troco, ei.ite_003 AS valor, 999 AS admcartao, ei.ite_001 AS npagto,
       ei.autorizacao, ei.codbandeira, ei.descbandeira
  FROM encerravendaitem ei
  JOIN formapgto f ON f.emp_001 = ei.emp_001 AND f.for_001 = ei.id_formapgto
 WHERE ei.emp_001 = :EMPRESA
   AND ei.enc_001 = (SELECT ev.enc_001 FROM encerravenda ev
                      WHERE ev.ven_001 = :VENDA AND ev.emp_001 = :EMPRESA ORDER BY ev.enc_001 DESC LIMIT 1)
 ORDER BY ei.ite_001)";

// The order here is the order of the printed list; the id settles receivables due on the same day.
constexpr const char* kSqlReceber = R"(
SELECT documento, data_vencimento, valor
  FROM creceber
 WHERE id_venda = :VENDA AND id_empresa = :EMPRESA
 ORDER BY data_vencimento, id_creceber)";

// Closing first lets the same query object be opened again for another sale. A statement run
// through here must contain both the VENDA and EMPRESA parameters.
void Abrir(TQuery& q, const char* sql, int venda, int empresa) {
    q.Close();
    q.SQL.SetText(sql);
    q.ParamByName("VENDA") = Variant(venda);
    q.ParamByName("EMPRESA") = Variant(empresa);
    q.Open();
    q.First();
}

double R2(double v) { return RoundHalfEven(v, 2); }

std::string Texto(const TDataSet& q, const char* campo) { return q.FieldByName(campo).AsString(); }
double Valor(const TDataSet& q, const char* campo) { return q.FieldByName(campo).AsFloat(); }

// A code column as the code tables read it: two digits ("00", "40"); empty when not filled.
std::string DoisDigitos(const TDataSet& q, const char* campo) {
    // NULL and 0 must stay apart: NULL means the code was not filled and gives an empty text,
    // while 0 is a real code and gives "00".
    const TFieldRef f = q.FieldByName(campo);
    if (f.IsNull()) return "";
    return FormatFloat("00", f.AsFloat());
}

// Pads with dots up to the width, counting characters and not bytes, so accented text keeps the
// columns aligned. "NF-12" at width 16 gets eleven dots; a longer text is returned whole, not cut.
std::string Preenchido(const std::string& s, size_t largura) {
    std::string r = s;
    const size_t n = Utf8Length(r);
    if (n < largura) r.append(largura - n, '.');
    return r;
}

}  // namespace

DadosVendaNFCe::DadosVendaNFCe(TConexao& conexao)
    : Cabecalho(std::make_unique<TQuery>(conexao)),
      Itens(std::make_unique<TQuery>(conexao)),
      Pagamentos(std::make_unique<TQuery>(conexao)),
      Receber(std::make_unique<TQuery>(conexao)) {}

// Defined in this file because destroying the unique_ptr members needs the complete TQuery type.
DadosVendaNFCe::~DadosVendaNFCe() = default;

// Must run before PreencherNFCe, which only walks the four open results. All four are opened for
// the same sale and company, so the lines, payments and receivables belong to the header row.
void AbrirDadosVenda(DadosVendaNFCe& dados, int id_venda, int id_empresa) {
    Abrir(*dados.Cabecalho, kSqlCabecalho, id_venda, id_empresa);
    Abrir(*dados.Itens, kSqlItens, id_venda, id_empresa);
    Abrir(*dados.Pagamentos, kSqlPagamentos, id_venda, id_empresa);
    Abrir(*dados.Receber, kSqlReceber, id_venda, id_empresa);
}

// Works in a fixed order: checks, header, lines, checks on the sums, number, shares, totals, texts
// and payments. Lines are first gathered in a local list and reach the request only once the
// number is known. An exception from the checks on the lines or sums leaves the header fields of
// `pedido` already set, but no number and no products.
PreenchimentoNFCe PreencherNFCe(DadosVendaNFCe& dados, AutorizarNFCe& pedido, const ReservaNumeroNFCe& reservar) {
    TQuery& cab = *dados.Cabecalho;
    TQuery& itens = *dados.Itens;

    // Everything that can stop the issue is checked before a number is reserved.
    if (const std::string falta = FaltaConfiguracaoNFCe(pedido.FDAZaNFe().ArquivoConfiguracaoLido()); !falta.empty()) throw Exception(falta);
    // The header query joins the closing, so a sale that was never closed gives no row, just like
    // one that does not exist.
    if (cab.IsEmpty()) throw Exception("Venda não encontrada ou não encerrada: a NFC-e não pode ser emitida.");
    // The query turns a missing code into 0, which the range check below then refuses together
    // with unknown values.
    const int regime = cab.FieldByName("regime").AsInteger();
    if (regime < 1 || regime > 3)
        throw Exception("Regime tributário (CRT) da empresa não informado: ajuste o cadastro da empresa antes de "
                        "emitir a NFC-e.");
    // The query leaves out lines by their situation, so a sale whose lines are all left out counts
    // as having none.
    if (itens.IsEmpty()) throw Exception("A venda não tem itens: a NFC-e não pode ser emitida.");

    PreenchimentoNFCe r;
    // The status code stored with the sale before this attempt, 0 when there is none, handed back
    // to the caller with the result.
    r.codigoAnt = cab.FieldByName("cstat").AsInteger();
    r.NumCumpom = Texto(cab, "numero_cupom");

    // Consumer and issuer.
    pedido.ambiente = Texto(cab, "ambiente");
    pedido.numeroCaixa = cab.FieldByName("numcaixa").AsInteger();
    pedido.dest_CNPJCPF = Texto(cab, "cpfcnpjcliente");
    pedido.dest_Nome = Texto(cab, "cliente");
    pedido.emit_CNPJ = Texto(cab, "cpfcnpjloja");
    pedido.emit_InscEst = Texto(cab, "inscest");
    pedido.emit_razao_social = Texto(cab, "razao_social");
    pedido.emit_fantasia = Texto(cab, "nome_fantasia");
    pedido.emit_fone = Texto(cab, "telefone");
    pedido.emit_InscMun = Texto(cab, "inscmun");
    pedido.emit_uf = Texto(cab, "emit_uf");
    pedido.emit_cep = Texto(cab, "emit_cep");
    pedido.emit_logradouro = Texto(cab, "emit_logradouro");
    pedido.emit_numero = Texto(cab, "emit_end_numero");
    pedido.emit_complemento = Texto(cab, "emit_end_complemento");
    pedido.emit_bairro = Texto(cab, "emit_bairro");
    pedido.emit_cidade = Texto(cab, "emit_cidade");
    pedido.emit_cod_municip = Texto(cab, "emit_codmunicip_ibge");
    pedido.emit_RegTrib = regime;
    // The address is the registered customer's. The customer is an outer join, so a sale without
    // one still gets here, with these columns NULL.
    pedido.addLocalEntrega(Texto(cab, "logradouro"), Texto(cab, "numero"), Texto(cab, "complemento"),
                           Texto(cab, "bairro"), Texto(cab, "municipio"), Texto(cab, "estado"),
                           Texto(cab, "codmunicip_ibge"));

    // Discount and surcharge of the closing, netted when both are given.
    double D = Valor(cab, "descto"), A = Valor(cab, "acresc");
    const double T = Valor(cab, "total_venda");
    if (D > 0 && A > 0) {
        // A discount of 5.00 with a surcharge of 8.00 leaves a surcharge of 3.00 and no discount.
        // Equal amounts take the other branch and leave both at 0.
        if (A > D) {
            A = A - D;
            D = 0;
        } else {
            D = D - A;
            A = 0;
        }
    }
    // Rounded after the netting, so the difference is rounded once and not built from two rounded
    // amounts.
    D = R2(D);
    A = R2(A);
    // The database total serves only this early refusal. The totals put in the request are summed
    // from the rounded lines further down.
    if (T <= 0) throw Exception("O total dos itens da venda é zero: a NFC-e não pode ser emitida.");

    // The lines.
    std::vector<TProdutoNFCe> produtos;
    // These add up amounts already rounded per line, so the document's tax totals agree with the
    // sum of its lines.
    double somaEst = 0, somaMun = 0, somaFed = 0, somaTrib = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        TProdutoNFCe p;
        const double q = Valor(itens, "quant");
        // The stored line total is the line's value; the unit price is what gives it back (the
        // document's unit price carries up to 10 decimals: three for 10.00 is 3.3333333333).
        const double L = R2(Valor(itens, "total_item"));
        // Quantity 0 gives a unit price of 0 instead of a division by zero; the line total is kept
        // as stored.
        const double U = q != 0 ? RoundHalfEven(L / q, 10) : 0;
        // Each share is rounded on its own before being added. A line of 10.00 at 18% state, 0%
        // municipal and 4.2% federal gives 1.80, 0.00 and 0.42, so 2.22 for the line.
        const double est = R2(Valor(itens, "aliqestadual") / 100 * L);
        const double mun = R2(Valor(itens, "aliqmunicipal") / 100 * L);
        const double fed = R2(Valor(itens, "aliqfederal") / 100 * L);
        somaEst += est;
        somaMun += mun;
        somaFed += fed;
        // Rounding the sum again removes the binary residue of adding cents as doubles.
        const double trib = R2(est + mun + fed);
        somaTrib += trib;

        // The ICMS situation: the product's CST for the normal regime and for Simples Nacional
        // with excess revenue (both report a CST), its CSOSN for Simples Nacional.
        const std::string cst = regime == 1 ? Trim(Texto(itens, "icms_csosn")) : DoisDigitos(itens, "icms_cst");
        const double P = R2(Valor(itens, "icms_perc"));
        const double R = R2(Valor(itens, "redbc"));
        double base = 0, valor = 0;
        // Only these situations carry a base and a tax; the others keep both at 0. The reduction
        // counts for 20 and 90 alone: 100.00 with a 40% reduction and an 18% rate gives a base of
        // 60.00 and a tax of 10.80, while "00" ignores the reduction and gives 18.00. The
        // one-digit "0" can only come from the CSOSN text, since DoisDigitos gives at least two
        // digits.
        if (cst == "00" || cst == "20" || cst == "90" || cst == "0" || cst == "101") {
            base = (cst == "20" || cst == "90") ? L * (100 - R) / 100 : L;
            valor = base * P / 100;
            // A tax above zero is never rounded away: 0.02 at 18% is 0.0036, which would become
            // 0.00 and is raised to 0.01. A rate of 0 still gives 0.
            if (valor > 0 && valor < 0.01) valor = 0.01;
        }
        valor = R2(valor);

        p.codigo = Texto(itens, "codigo");
        p.EAN = Texto(itens, "ean");
        p.descricao = Texto(itens, "descricao");
        p.NCM = Texto(itens, "ncm");
        p.CEST = Texto(itens, "cest");
        p.CFOP = Texto(itens, "cfop");
        p.unidade = Texto(itens, "unidade");
        p.quantidade = q;
        p.unitario = U;
        p.arredTrunc = Texto(itens, "arrendtrunc");
        p.vTrib12741 = trib;
        p.infAdic = Texto(itens, "infadic");
        p.ICMS_Origem = itens.FieldByName("icms_origem").IsNull() ? "" : Texto(itens, "icms_origem");
        p.ICMS_CSTCSOSN = cst;
        p.ICMS_Perc = P;
        p.ICMS_vBC = R2(base);
        // Rounded only when stored; the tax above was worked out from the unrounded base.
        p.ICMS_Valor = valor;
        p.ICMS_pRedBC = R;
        p.PIS_CST = DoisDigitos(itens, "pis_cst");
        // PIS and COFINS take the full line value as their base: the ICMS reduction does not touch
        // them. 100.00 at 1.65% gives 1.65.
        p.PIS_vBC = L;
        p.PIS_Perc = R2(Valor(itens, "pis_perc"));
        p.PIS_Valor = R2(L * p.PIS_Perc / 100);
        p.COFINS_CST = DoisDigitos(itens, "cofins_cst");
        p.COFINS_vBC = L;
        p.COFINS_Perc = R2(Valor(itens, "cofins_perc"));
        p.COFINS_Valor = R2(L * p.COFINS_Perc / 100);
        p.COFINS_vBCProd = p.COFINS_vBC;
        p.total_item = L;

        // The codes must be known before the number is taken.
        LerCodigosProdutoNFCe(p, regime);
        // Kept back instead of going straight to the request, because a line's share of the
        // discount and surcharge depends on the values of all the lines.
        produtos.push_back(std::move(p));
    }
    double somaItens = 0;
    std::vector<double> linhas;
    for (const TProdutoNFCe& p : produtos) {
        somaItens += p.total_item;
        // Filled in the order of `produtos`, so the shares computed from it can be matched to the
        // products by index.
        linhas.push_back(p.total_item);
    }
    // Repeats the zero check on the rounded lines, since a total slightly above zero can vanish in
    // the rounding: a single line of 0.004 counts as 0.00.
    if (R2(somaItens) <= 0) throw Exception("O total dos itens da venda é zero: a NFC-e não pode ser emitida.");
    // Items of 20.00 with a discount of 20.00 leave 0 and are refused here, before a number is
    // spent on them.
    if (R2(somaItens) - D + A <= 0)
        throw Exception("O desconto da venda cobre todo o valor dos itens: a NFC-e não pode ser emitida.");

    // The number: the sale's own, else a new reservation.
    const int numeroVenda = cab.FieldByName("numero_nfce").AsInteger();
    // A sale that already has a number keeps it, so issuing it again does not call `reservar` or
    // use up another number.
    if (numeroVenda != 0) {
        r.NumNFCe = numeroVenda;
        r.SerieNFCe = cab.FieldByName("serie_nfce").AsInteger();
        r.CNumNFCe = cab.FieldByName("cnumero_nfce").AsInteger();
        // A stored number whose code is 0 gets a code generated from the number. It goes into the
        // result as well as the request, so the caller works with the same code.
        if (r.CNumNFCe == 0) r.CNumNFCe = GerarCodigoDFe(r.NumNFCe, 8);
    } else {
        // Without a reservation function, only sales that already have a number can be filled.
        if (!reservar) throw Exception("Nenhuma reserva de número de NFC-e disponível.");
        // The checks on the sale's data all stand above this call, because a number taken for a
        // sale that is then refused would have to be given back. A new check of that kind belongs
        // before it.
        const NumeroNFCe n = reservar();
        r.NumNFCe = n.numero;
        r.CNumNFCe = n.cnumero;
        r.SerieNFCe = n.serie;
        // Tells the caller that the number was taken during this call and was not already stored
        // with the sale.
        r.NumeroReservado = true;
    }
    pedido.numero_nfce = r.NumNFCe;
    pedido.cnumero_nfce = r.CNumNFCe;
    pedido.serie_nfce = r.SerieNFCe;

    // The discount and the surcharge shared by the lines' values, each line's share between 0 and
    // its value, the shares adding up to the closing's amounts.
    const std::vector<double> descontos = RateiaProporcional(D, linhas, true);
    const std::vector<double> acrescimos = RateiaProporcional(A, linhas, true);
    for (size_t i = 0; i < produtos.size(); ++i) {
        produtos[i].descto = descontos[i];
        produtos[i].outros = acrescimos[i];
        pedido.addProduto(produtos[i]);
    }
    // The arguments are all plain amounts, so a swap would compile unnoticed. The last three go
    // state, federal, municipal, which is not the order in which the sums are declared above.
    pedido.addTotais(D, A, R2(somaTrib), R2(somaItens), R2(somaEst), R2(somaFed), R2(somaMun));

    // Additional information: the receivables, then the approximate taxes.
    std::string info;
    TQuery& receber = *dados.Receber;
    if (!receber.IsEmpty()) {
        // The heading is written only when there are receivables; otherwise the text starts with
        // the taxes. A semicolon ends each entry.
        info = "Documento    Vencimento    Valor;";
        for (receber.First(); !receber.Eof(); receber.Next()) {
            const TFieldRef venc = receber.FieldByName("data_vencimento");
            // A receivable without a due date gives an empty text, which the padding turns into
            // sixteen dots, so the value stays in its column.
            const std::string data = venc.IsNull() ? "" : FormatDateTime("dd/mm/yyyy", venc.AsDateTime());
            info += Format("%s%sR$ %.2f;", {Preenchido(Texto(receber, "documento"), 16), Preenchido(data, 16),
                                            Valor(receber, "valor")});
        }
        info += " ;";
    }
    // Uses the same rounded sums that were passed to addTotais, so the text and the document's
    // totals show equal amounts.
    info += " Federal R$ " + Format("%.2f", {R2(somaFed)}) + " ;Estadual R$ " + Format("%.2f", {R2(somaEst)}) +
            " ;Municipal R$ " + Format("%.2f", {R2(somaMun)});
    pedido.infAdicCFe = info;

    // Payments.
    TQuery& pagamentos = *dados.Pagamentos;
    // One entry per payment line of the newest closing, in line order. The text and code arguments
    // are positional and several share a type, so their order has to follow addFormasPagto.
    for (pagamentos.First(); !pagamentos.Eof(); pagamentos.Next())
        pedido.addFormasPagto(pagamentos.FieldByName("formapagto").AsInteger(), Texto(pagamentos, "xformapagto"),
                              Valor(pagamentos, "valor"), pagamentos.FieldByName("admcartao").AsInteger(),
                              Texto(pagamentos, "cnpjcred"), Texto(pagamentos, "bandeira_cartao"),
                              Texto(pagamentos, "autorizacao"), pagamentos.FieldByName("tipo_integracao").AsInteger(),
                              Texto(pagamentos, "codbandeira"));
    // Nothing has been sent at this point: the request is filled, and the result carries the
    // number, series, code and earlier status for the caller's next steps.
    return r;
}

}  // namespace vantre
