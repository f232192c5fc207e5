/*
 * Fills an NF-e document from the database rows of one outgoing invoice. AbrirDadosNotaSaida has
 * to run first: it opens six queries into DadosNotaSaida, and MontarNFeSaida dereferences those it
 * needs without testing the pointers. The builder then goes through identification, issuer,
 * recipient, items, totals, references, transport, payment and additional text. The order matters,
 * because the item loop relies on the destination and taxpayer status settled before it, the
 * totals use sums gathered in that loop, and billing reads the finished total. Bad company,
 * address or tax code data raises an exception, which leaves the document partly filled.
 */
#include "invoices/MontarNFeSaida.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "invoices/CalculoItemNotaSaida.h"
#include "shell/db/Funcao_DB.h"

namespace vantre {

namespace {

// The left joins keep the company row even when its city or state is not registered, so an empty
// result means the company itself does not exist. A null tax regime comes out as 0, which the
// builder refuses when it reaches the issuer's CRT.
constexpr const char* kSqlEmpresa = R"(
SELECT e.emp_004 AS cnpj, e.emp_005 AS ie, e.emp_002 AS razao_social, e.emp_003 AS nome_fantasia,
       e.emp_013 AS telefone, e.emp_006 AS inscmun, est.est_003 AS emit_uf,
       left(replace(replace(replace(coalesce(e.cep_002, ''), '-', ''), '.', ''), ' ', ''), 9) AS emit_cep,
       e.cep_004 AS emit_logradouro, e.emp_007 AS emit_end_numero, e.emp_008 AS emit_end_complemento,
       e.cep_003 AS emit_bairro, cid.cid_002 AS emit_cidade, replace(cid.cid_003, '.', '') AS emit_codmunicip_ibge,
       coalesce(e.crt_codigo, 0) AS regime
  FROM empresas e
  LEFT JOIN cidades cid ON cid.cid_001 = e.cid_001
  LEFT JOIN estados est ON est.est_001 = cid.est_001
 WHERE e.emp_001 = :EMPRESA)";

// City name and state fall back to the text typed in the customer record when the customer has no
// row in cidades, but the IBGE code has no such fallback. A customer without a linked city
// therefore shows a name here and still fails the address check of MontarNFeSaida.
constexpr const char* kSqlNota = R"(
SELECT n.*, coalesce(n.carta_correcao_sequencial, 0) AS seq_carta,
       c.cli_002 AS nome_cliente, c.cli_004 AS cpfcnpj_cliente, c.cli_005 AS ie,
       c.cep_004 AS logradouro_cliente, c.cli_008 AS numero_end_cliente, c.cli_009 AS complemento_end_cliente,
       c.cep_003 AS bairro_cliente, coalesce(ccid.cid_002, c.cidade_desc) AS municipio_cliente,
       replace(ccid.cid_003, '.', '') AS codmunicip_ibge_cliente, coalesce(cest.est_003, c.uf) AS estado_cliente,
       c.tipo_pessoa, c.situacao_ie, c.cep_002 AS cep_cliente, c.email AS email_cliente,
       c.cli_012 AS telefone_cliente, cf.cfop_descricao,
       f.nome_fantasia AS transp_nome, f.cnpj AS transp_cnpj, f.inscricao_estadual AS transp_ie,
       trim(coalesce(f.endereco_logradouro, '') || ' ' || coalesce(f.endereco_numero, '')) AS transp_endereco,
       f.endereco_uf AS transp_uf, f.endereco_cidade AS transp_cidade
  FROM nota_saida n
  LEFT JOIN clientes c ON c.cli_001 = n.id_cliente AND c.emp_001 = n.id_empresa
  LEFT JOIN cidades ccid ON ccid.cid_001 = c.cid_001
  LEFT JOIN estados cest ON cest.est_001 = ccid.est_001
  LEFT JOIN cfop cf ON cf.cfop_codigo = n.cfop
  LEFT JOIN fornecedor f ON f.id_fornecedor = n.id_transportador AND f.id_empresa = n.id_empresa
 WHERE n.id_nota_saida = :NOTA AND n.id_empresa = :EMPRESA)";

// The lateral subquery takes a single ibpt row per NCM; a plain join would repeat an invoice line
// for each matching row. The three aliq columns are amounts, not rates: a rate of 12 on 2 units at
// 50.00 gives 12 * 50 * 2 * 0.01 = 12.00. Without an ibpt rate the company's default is used, then
// 0. The CST codes are padded to the two digits their converters are given, so 1 becomes "01".
constexpr const char* kSqlItens = R"(
SELECT i.*, m.mat_003 AS descricao_material, m.mat_004 AS codigo_material, m.orm_codigo AS icms_origem,
       m.id_setor, m.utiliza_combo, coalesce(m.nao_relevante, false) AS nao_relevante, m.cnpj_fabricante,
       coalesce(m.peso_partida_anp, 0) AS peso_partida_anp, u.uni_003 AS unidade_material,
       coalesce(i.ncm, m.ncm) AS ncm_item, lpad(coalesce(i.cst_pis, 0)::text, 2, '0') AS cst_pis_texto,
       lpad(coalesce(i.cst_cofins, 0)::text, 2, '0') AS cst_cofins_texto,
       coalesce(ib.aliqmunicipal, e.aliqmunicipalpadrao, 0) * i.valor_unitario * i.quantidade * 0.01 AS aliqmunicipal,
       coalesce(ib.aliqestadual, e.aliqestadualpadrao, 0) * i.valor_unitario * i.quantidade * 0.01 AS aliqestadual,
       coalesce(ib.aliqfednacional, e.aliqfednacionalpadrao, 0) * i.valor_unitario * i.quantidade * 0.01 AS aliqfederal
  FROM nota_saida_item i
  JOIN empresas e ON e.emp_001 = i.id_empresa
  LEFT JOIN materiais m ON m.mat_001 = i.id_material AND m.emp_001 = i.id_empresa
  LEFT JOIN unidades u ON u.uni_001 = m.uni_001 AND u.emp_001 = m.emp_001
  LEFT JOIN LATERAL (SELECT b.aliqmunicipal, b.aliqestadual, b.aliqfednacional FROM ibpt b
                      WHERE b.ncm = coalesce(i.ncm, m.ncm) ORDER BY b.ibpt_001 LIMIT 1) ib ON true
 WHERE i.id_nota_saida = :NOTA AND i.id_empresa = :EMPRESA
 ORDER BY i.item)";

// The order by item decides more than presentation: Partilha takes the first row as the invoice
// being returned.
constexpr const char* kSqlDocRef =
    "SELECT * FROM nota_saida_doc_referenciado WHERE id_nota_saida = :NOTA AND id_empresa = :EMPRESA ORDER BY item";
constexpr const char* kSqlDuplicatas =
    "SELECT * FROM nota_saida_duplicata WHERE id_nota_saida = :NOTA AND id_empresa = :EMPRESA ORDER BY item";
constexpr const char* kSqlPagamentos = R"(
SELECT p.*, f.for_002 AS forma, f.sfi_codigo
  FROM nota_saida_pagamentos p
  LEFT JOIN formapgto f ON f.for_001 = p.id_forma AND f.emp_001 = p.id_empresa
 WHERE p.id_nota_saida = :NOTA AND p.id_empresa = :EMPRESA
 ORDER BY p.item)";

// The CFOPs that never carry the interstate share.
const std::set<std::string> kCfopSemPartilha = {
    "1414", "1415", "1451", "1452", "1554", "1664", "1902", "1903", "1904", "1906", "1907", "1909", "6552", "6922",
    "6929", "1913", "1914", "1916", "1921", "1925", "2414", "2415", "2554", "2664", "2902", "2903", "2904", "2906",
    "2907", "2909", "2913", "2914", "2916", "2921", "2925", "5664", "5665", "5902", "5903", "5906", "5907", "5909",
    "5913", "5916", "5925", "6664", "6665", "6902", "6903", "6906", "6907", "6909", "6913", "6916", "6925"};

// The fuel codes whose CST 60 passes on ICMS withheld earlier.
const std::set<std::string> kAnpRepasse = {
    "210203001", "320101001", "320101002", "320102002", "320102001", "320102003", "320102005", "320201001",
    "320103001", "220102001", "320301001", "320103002", "820101032", "820101026", "820101027", "820101004",
    "820101005", "820101022", "820101031", "820101030", "820101014", "820101006", "820101016", "820101015",
    "820101025", "820101017", "820101018", "820101019", "820101020", "820101021", "420105001", "420101005",
    "420101004", "420102005", "420106001", "420106002", "420301002", "510101001", "510201003", "420102004",
    "820101011", "830101001", "410103001", "510101002", "510301003", "420104001", "820101003", "420301004",
    "410101001", "510102001", "510103001", "820101033", "820101013", "420202001", "410102001", "510102002",
    "510301001", "820101034", "820101012", "420301001", "430101004", "510201001"};

// The states whose rate columns exist in aliquotas.
const std::set<std::string> kUFs = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT", "PA",
                                    "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

std::string S(TQuery& q, const char* campo) { return q.FieldByName(campo).AsString(); }
double D(TQuery& q, const char* campo) { return q.FieldByName(campo).AsFloat(); }
int I(TQuery& q, const char* campo) { return q.FieldByName(campo).AsInteger(); }
bool Nulo(TQuery& q, const char* campo) { return q.FieldByName(campo).IsNull(); }

// The digits of `texto` as a number; `padrao` when there are none.
int NumeroDe(const std::string& texto, int padrao) {
    // The nine digit limit keeps the value within an int, so atoi cannot overflow. Punctuation is
    // dropped before counting: "40.010-000" becomes 40010000, while a text of ten digits gives
    // `padrao`.
    const std::string d = SomenteNumeros(texto);
    if (d.empty() || d.size() > 9) return padrao;
    return std::atoi(d.c_str());
}

// `n` written with at least `largura` digits.
std::string Zeros(int n, size_t largura) {
    // Pads without cutting: 7 at width 3 gives "007", but 1234 at width 3 stays "1234". A caller
    // that needs an exact width has to trim the result itself, as the instalment numbers do.
    std::string s = std::to_string(n);
    if (s.size() < largura) s.insert(0, largura - s.size(), '0');
    return s;
}

void Abrir(TQuery& q, const char* sql, int id_nota, int id_empresa) {
    // The company query has no :NOTA, so it takes one value where the others take two. The values
    // are given in the order the placeholders appear in the SQL, :NOTA before :EMPRESA, and a new
    // query has to keep that order.
    if (std::string(sql).find(":NOTA") == std::string::npos)
        AbreSQL(q, sql, {id_empresa});
    else
        AbreSQL(q, sql, {id_nota, id_empresa});
}

// The rate of column c_<uf destino> in the row of `uf_linha`; 0 when there is none.
double Aliquota(const std::string& uf_linha, const std::string& uf_destino, TConexao& conexao) {
    // A column name cannot be bound as a parameter, so the state is pasted into the SQL text. The
    // test against kUFs has to stay ahead of that concatenation; it also makes "EX" or an empty
    // state return 0 without a query.
    const std::string destino = UpperCase(uf_destino);
    if (kUFs.count(destino) == 0) return 0;
    double valor = 0;
    BuscaValorFloat(valor, "select coalesce(c_" + LowerCase(destino) + ", 0) from aliquotas where \"UF\"=:uf",
                    {UpperCase(uf_linha)}, "", false, conexao);
    return valor;
}

// The share of the destination state for a return whose first referenced invoice is ours.
double Partilha(DadosNotaSaida& dados, TConexao& conexao) {
    // The year that counts is that of the sale being returned, not of the return, so the return is
    // split in the same proportion as the sale. A return of a 2017 sale gives 60 to the
    // destination and leaves 40 to the origin. With no reference, no matching invoice of this
    // company or no issue date, the destination gets 100.
    TQuery& ref = *dados.DocRef;
    ref.First();
    if (ref.Eof()) return 100;
    TDateTime emissao;
    Variant v;
    if (!BuscaValorVariant(v, "select data_emissao from nota_saida where chave_autorizacao=:chave and id_empresa=:emp",
                           {S(ref, "chave_nfe"), I(*dados.Nota, "id_empresa")}, "", false, conexao) ||
        v.IsNull())
        return 100;
    switch (DecodeDateTime(v.AsDateTime()).Year) {
        case 2016: return 40;
        case 2017: return 60;
        case 2018: return 80;
        default: return 100;
    }
}

}  // namespace

void AbrirDadosNotaSaida(DadosNotaSaida& d, int id_nota, int id_empresa, TConexao& conexao) {
    // Each pointer receives a new query, and whatever it held before is destroyed. The structure
    // can thus be reused for another invoice, but references taken to its earlier queries are no
    // longer valid.
    for (auto* q : {&d.Empresa, &d.Nota, &d.Itens, &d.DocRef, &d.Duplicatas, &d.Pagamentos})
        *q = std::make_unique<TQuery>(conexao);
    Abrir(*d.Empresa, kSqlEmpresa, id_nota, id_empresa);
    Abrir(*d.Nota, kSqlNota, id_nota, id_empresa);
    Abrir(*d.Itens, kSqlItens, id_nota, id_empresa);
    Abrir(*d.DocRef, kSqlDocRef, id_nota, id_empresa);
    Abrir(*d.Duplicatas, kSqlDuplicatas, id_nota, id_empresa);
    Abrir(*d.Pagamentos, kSqlPagamentos, id_nota, id_empresa);
}

void MontarNFeSaida(DadosNotaSaida& dados, const ParametrosNFeSaida& p, TNFe& nfe, TConexao& conexao) {
    TQuery& emp = *dados.Empresa;
    TQuery& nota = *dados.Nota;
    TQuery& itens = *dados.Itens;
    // Both checks come before the first write to the document, so a missing company or invoice
    // leaves it untouched.
    if (emp.Eof()) throw Exception("Empresa não encontrada.");
    if (nota.Eof()) throw Exception("Nota fiscal não encontrada.");
    const int finalidade = I(nota, "finalidade");
    const int regime = I(emp, "regime");
    const std::string emit_uf = S(emp, "emit_uf");
    const std::string estado_cliente = S(nota, "estado_cliente");

    // Identification.
    TIde& ide = nfe.Ide;
    // Read this together with finNFe below, which depends on the same column. Value 7 is an entry
    // and a return, 8 an entry with normal purpose, 0 and 9 are exits with normal purpose, and
    // other values are exits treated as returns.
    ide.tpNF = (finalidade == 7 || finalidade == 8) ? tnEntrada : tnSaida;
    ide.cNF = p.cnumero;
    {
        // The layout allows 60 characters for natOp. The cut is made on code points because a cut
        // on bytes could split an accented letter, which takes two bytes in UTF-8, and leave
        // invalid text in the XML.
        auto cps = Utf8ToCodePoints(S(nota, "cfop_descricao"));
        if (cps.size() > 60) cps.resize(60);
        ide.natOp = CodePointsToUtf8(cps);
    }
    // The buyer's presence is taken from the invoice just for purpose 0. There, a code outside 1,
    // 2, 3 and 9 leaves the field as the document was created.
    if (finalidade != 0)
        ide.indPres = pcNao;
    else
        switch (I(nota, "indpres")) {
            case 1: ide.indPres = pcPresencial; break;
            case 2: ide.indPres = pcInternet; break;
            case 3: ide.indPres = pcTeleatendimento; break;
            case 9: ide.indPres = pcOutros; break;
            default: break;
        }
    ide.indIntermed = iiOperacaoSemIntermediador;
    ide.modelo = 55;
    ide.serie = I(nota, "serie");
    ide.nNF = I(nota, "numero");
    ide.dEmi = p.DhEmi;
    ide.dSaiEnt = p.DhEmi;
    ide.hSaiEnt = p.DhEmi;
    // The number is brought into the enum's range before the cast: -1 becomes 0, and anything
    // above teOffLine becomes teOffLine.
    ide.tpEmis = TpcnTipoEmissao(std::clamp(p.FormaEmissao, 0, int(teOffLine)));
    // Just the value 1 selects homologation; any other number issues in production.
    ide.tpAmb = p.Ambiente == 1 ? taHomologacao : taProducao;
    ide.verProc = p.verProc;
    ide.cUF = UFToCUF(emit_uf);
    ide.cMunFG = NumeroDe(S(emp, "emit_codmunicip_ibge"), 0);
    ide.finNFe = (finalidade == 0 || finalidade == 8 || finalidade == 9) ? fnNormal : fnDevolucao;
    if (p.TemDanfe) ide.tpImp = TpcnTipoImpressao(p.TipoDanfe);
    ide.indFinal = cfConsumidorFinal;
    // Same state is tested first, then "EX" for abroad, and what remains is interstate. The result
    // is not just a label: the ICMS share in the item loop requires doInterestadual.
    ide.idDest = SameText(emit_uf, estado_cliente) ? doInterna
                 : SameText(estado_cliente, "EX")  ? doExterior
                                                   : doInterestadual;

    // Issuer.
    TEmit& emitente = nfe.Emit;
    emitente.CNPJCPF = S(emp, "cnpj");
    emitente.IE = S(emp, "ie");
    emitente.xNome = S(emp, "razao_social");
    emitente.xFant = S(emp, "nome_fantasia");
    emitente.IEST.clear();
    emitente.IM.clear();
    emitente.CNAE.clear();
    // A company without a tax regime has no CRT of the layout: refused here, never issued as another regime.
    if (regime < 1 || regime > 4) throw Exception("Regime tributário (CRT) da empresa não informado.");
    // The codes 1 to 4 of the table become the ordinals 0 to 3 of the enum. The range check above
    // has to stay before this cast, since a regime of 0 would turn into -1.
    emitente.CRT = TpcnCRT(regime - 1);
    emitente.EnderEmit.xLgr = S(emp, "emit_logradouro");
    emitente.EnderEmit.nro = S(emp, "emit_end_numero");
    emitente.EnderEmit.xCpl = S(emp, "emit_end_complemento");
    emitente.EnderEmit.xBairro = S(emp, "emit_bairro");
    emitente.EnderEmit.cMun = NumeroDe(S(emp, "emit_codmunicip_ibge"), 1);
    emitente.EnderEmit.xMun = S(emp, "emit_cidade");
    emitente.EnderEmit.UF = emit_uf;
    emitente.EnderEmit.CEP = NumeroDe(S(emp, "emit_cep"), 0);
    emitente.EnderEmit.cPais = 1058;
    emitente.EnderEmit.xPais = "BRASIL";
    emitente.EnderEmit.fone = S(emp, "telefone");
    // autXML lists who may obtain the XML of the document besides the parties. This fixed entry is
    // added for issuers in Bahia alone.
    if (SameText(emit_uf, "BA")) nfe.autXML.New().CNPJCPF = "13.937.073/0001-56";

    // Recipient.
    TDest& dest = nfe.Dest;
    const std::string situacao_ie = S(nota, "situacao_ie");
    // Anything other than "C" or "I", including an empty value, makes the customer a
    // non-contributor with no IE. That choice has a tax effect: inNaoContribuinte is one of the
    // conditions for the interstate share.
    if (situacao_ie == "C") {
        dest.IE = S(nota, "ie");
        dest.indIEDest = inContribuinte;
    } else if (situacao_ie == "I") {
        dest.IE.clear();
        dest.indIEDest = inIsento;
    } else {
        dest.IE.clear();
        dest.indIEDest = inNaoContribuinte;
    }
    dest.CNPJCPF = S(nota, "cpfcnpj_cliente");
    dest.xNome = S(nota, "nome_cliente");
    // The problems are collected rather than raised one by one, so the user sees the whole list in
    // a single message. The customer's address is written to the document once the list is known
    // to be empty.
    std::string faltas;
    if (Nulo(nota, "logradouro_cliente")) faltas += "- Logradouro não informado\r\n";
    if (Nulo(nota, "numero_end_cliente")) faltas += "- Número não informado\r\n";
    if (Nulo(nota, "bairro_cliente")) faltas += "- Bairro não informado\r\n";
    if (Nulo(nota, "codmunicip_ibge_cliente")) faltas += "- Código IBGE do municio não informado\r\n";
    if (Nulo(nota, "municipio_cliente")) faltas += "- Município não informado\r\n";
    if (Nulo(nota, "estado_cliente")) faltas += "- Estado não informado\r\n";
    // A code without usable digits becomes 1 and goes through the same validation as a real one.
    // The null test above reports a code that is absent, and this one a code that is present but
    // wrong.
    const int cMunDest = NumeroDe(S(nota, "codmunicip_ibge_cliente"), 1);
    if (!ValidarCodigoMunicipio(cMunDest)) faltas += "- Código Ibge inválido\r\n";
    if (!Trim(faltas).empty())
        throw Exception("Dados de endereço do cliente inválidos ou insuficientes:\r\n" + Trim(faltas));
    dest.EnderDest.fone = S(nota, "telefone_cliente");
    dest.EnderDest.xLgr = S(nota, "logradouro_cliente");
    dest.EnderDest.nro = S(nota, "numero_end_cliente");
    dest.EnderDest.xCpl = S(nota, "complemento_end_cliente");
    dest.EnderDest.xBairro = S(nota, "bairro_cliente");
    dest.EnderDest.cMun = cMunDest;
    dest.EnderDest.xMun = S(nota, "municipio_cliente");
    dest.EnderDest.UF = estado_cliente;
    dest.EnderDest.cPais = 1058;
    dest.EnderDest.xPais = "BRASIL";
    dest.EnderDest.CEP = NumeroDe(StringReplaceAll(S(nota, "cep_cliente"), "-", ""), 0);

    // Items.
    double somaEst = 0, somaFed = 0, somaMun = 0, somaTrib = 0, somaFCP = 0, somaUFDest = 0, somaUFRemet = 0;
    // These conditions depend on the issuer and customer, so they are worked out once for the
    // invoice; CST and CFOP are tested per item. The final consumer condition needs no test
    // because indFinal is set to cfConsumidorFinal above.
    const bool partilhaPossivel = emitente.CRT != crtSimplesNacional && ide.idDest == doInterestadual &&
                                  dest.indIEDest == inNaoContribuinte;
    // A negative value means the share has not been looked up yet. Real shares run from 40 to 100,
    // so -1 cannot be mistaken for one, and Partilha queries the database at most once per
    // invoice.
    double partilha = -1;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        TDetCollectionItem& det = nfe.Det.New();
        TProd& prod = det.Prod;
        prod.nItem = I(itens, "item");
        prod.cProd = S(itens, "codigo_material");
        // A product code of exactly 13 characters is taken as the barcode; the length is the whole
        // test. A code such as "1052" goes out as "SEM GTIN", the text the layout expects for a
        // product without one.
        prod.cEAN = prod.cProd.size() == 13 ? prod.cProd : "SEM GTIN";
        prod.cEANTrib = prod.cEAN;
        prod.xProd = S(itens, "descricao_material");
        prod.NCM = S(itens, "ncm_item");
        prod.CFOP = S(itens, "cfop");
        // The unit registered for the material wins over the one stored on the invoice line, which
        // serves when the material has none.
        const std::string unidade = Nulo(itens, "unidade_material") ? S(itens, "unidade") : S(itens, "unidade_material");
        prod.uCom = prod.uTrib = unidade;
        prod.qCom = prod.qTrib = D(itens, "quantidade");
        prod.vUnCom = prod.vUnTrib = D(itens, "valor_unitario");
        // The product value is derived from the line's total, discount and expenses instead of
        // being read from a column. Discount and expenses are also declared on their own in vDesc
        // and vOutro, so the three fields have to agree.
        prod.vProd = ValorProdutosLinha(D(itens, "valor_total"), D(itens, "valor_desconto"), D(itens, "valor_despesas"));
        prod.vOutro = D(itens, "valor_despesas");
        prod.vFrete = D(itens, "valor_frete");
        prod.vSeg = D(itens, "valor_seguro");
        prod.vDesc = D(itens, "valor_desconto");
        prod.CEST = S(itens, "cest");
        det.infAdProd = S(itens, "complemento_descricao");

        TICMS& icms = det.Imposto.ICMS;
        // One flag serves all the converters of the item and is overwritten by each call, so each
        // result has to be tested before the next conversion.
        bool ok = false;
        const std::string origem = S(itens, "icms_origem");
        icms.orig = StrToOrigemMercadoria(ok, origem);
        // An empty origin is refused whatever the converter answers, so an item cannot go out with
        // an origin nobody registered.
        if (!ok || origem.empty()) throw Exception("Origem do Produto não cadastrado [" + origem + "].");
        const std::string cst = Zeros(I(itens, "cst"), 2);
        // Regime 3 is described by CST and regimes 1, 2 and 4 by CSOSN. Just one of the two fields
        // is filled, so later tests on icms.CST also check that the regime is 3.
        if (regime == 3) {
            icms.CST = StrToCSTIcms(ok, cst);
            if (!ok) throw Exception("CST/CSOSN do Produto não cadastrado [" + cst + "].");
        } else {
            const std::string csosn = std::to_string(I(itens, "csosn"));
            icms.CSOSN = StrToCSOSNIcms(ok, csosn);
            if (!ok) throw Exception("CST/CSOSN do Produto não cadastrado [" + csosn + "].");
        }
        icms.pICMS = D(itens, "icms_aliq");
        icms.vICMS = D(itens, "valor_icms");
        icms.modBC = dbiValorOperacao;
        icms.vBC = D(itens, "valor_base_icms");
        icms.pRedBC = D(itens, "icms_aliq_reducao");
        icms.pMVAST = D(itens, "mvast");
        icms.modBCST = dbisMargemValorAgregado;
        icms.pRedBCST = 0;
        icms.vBCST = D(itens, "valor_base_icms_sub");
        icms.pICMSST = D(itens, "icms_aliq_sub");
        icms.vICMSST = D(itens, "valor_icms_sub");

        TPIS& pis = det.Imposto.PIS;
        const std::string cstPis = S(itens, "cst_pis_texto");
        pis.CST = StrToCstPis(ok, cstPis);
        if (!ok) throw Exception("PIS CST do Produto não cadastrado [" + cstPis + "].");
        pis.vBC = D(itens, "valor_base_pis_cofins");
        pis.pPIS = D(itens, "pis_aliq");
        pis.vPIS = D(itens, "valor_pis");
        pis.qBCProd = pis.vAliqProd = 0;
        det.Imposto.PISST = TPISST{};
        TCOFINS& cofins = det.Imposto.COFINS;
        const std::string cstCofins = S(itens, "cst_cofins_texto");
        cofins.CST = StrToCstCofins(ok, cstCofins);
        if (!ok) throw Exception("COFINS CST do Produto não cadastrado [" + cstCofins + "].");
        cofins.vBC = D(itens, "valor_base_pis_cofins");
        cofins.pCOFINS = D(itens, "cofins_aliq");
        cofins.vCOFINS = D(itens, "valor_cofins");
        cofins.qBCProd = cofins.vAliqProd = 0;
        det.Imposto.COFINSST = TCOFINSST{};

        // Each part is rounded to cents before the sum, so that the item's total matches its
        // parts. With 3.604, 1.124 and 2.694 the parts are 3.60, 1.12 and 2.69 and the total is
        // 7.41; rounding just the sum of 7.422 would give 7.42. The invoice sums add these rounded
        // figures.
        const double est = RoundABNT(D(itens, "aliqestadual"), 2);
        const double mun = RoundABNT(D(itens, "aliqmunicipal"), 2);
        const double fed = RoundABNT(D(itens, "aliqfederal"), 2);
        det.Imposto.vTotTrib = RoundHalfEven(est + mun + fed, 2);
        somaEst += est, somaMun += mun, somaFed += fed, somaTrib += det.Imposto.vTotTrib;

        // Interstate share of ICMS for a final consumer who does not contribute.
        TICMSUFDest& uf = det.Imposto.ICMSUFDest;
        // Under Simples Nacional the share group is reset to empty, so the item adds nothing to
        // the three share totals.
        if (emitente.CRT == crtSimplesNacional) {
            uf = TICMSUFDest{};
            icms.pST = icms.pICMS;
        } else if (partilhaPossivel && (ide.finNFe == fnNormal || ide.finNFe == fnDevolucao) &&
                   regime == 3 && icms.CST != cst40 && icms.CST != cst41 && kCfopSemPartilha.count(prod.CFOP) == 0) {
            // Example with base 1000, internal rate 18, interstate rate 12 and share 60: the 2
            // percent fund gives 20.00, the difference between the rates gives 60, of which 36.00
            // goes to the destination state and 24.00 to the origin. With share 100 the
            // destination gets the full 60.00.
            uf.vBCUFDest = uf.vBCFCPUFDest = icms.vBC;
            uf.pFCPUFDest = 2;
            icms.pST = icms.pICMS;
            // Same column, different rows: the destination's own row holds its internal rate, and
            // the issuer's row holds the rate from the issuer's state to the destination. Swapping
            // the arguments would reverse the direction of the sale.
            uf.pICMSUFDest = Aliquota(estado_cliente, estado_cliente, conexao);
            uf.pICMSInter = Aliquota(emit_uf, estado_cliente, conexao);
            if (partilha < 0) partilha = ide.finNFe == fnDevolucao ? Partilha(dados, conexao) : 100;
            uf.pICMSInterPart = partilha;
            uf.vFCPUFDest = RoundHalfEven(uf.vBCFCPUFDest * uf.pFCPUFDest / 100, 2);
            const double diferenca = icms.vBC * (uf.pICMSUFDest - uf.pICMSInter) / 100;
            uf.vICMSUFDest = RoundHalfEven(diferenca * uf.pICMSInterPart / 100, 2);
            uf.vICMSUFRemet = RoundHalfEven(diferenca * (100 - uf.pICMSInterPart) / 100, 2);
            somaFCP += uf.vFCPUFDest, somaUFDest += uf.vICMSUFDest, somaUFRemet += uf.vICMSUFRemet;
        }

        // Fuel.
        const std::string anp = Trim(S(itens, "codigo_anp"));
        if (!anp.empty()) {
            // stoi throws when the code does not begin with a number. It runs before the other
            // fuel fields are set, so such an item stays in the invoice with no fuel data and its
            // CST unchanged.
            try {
                TComb& comb = prod.comb;
                comb.cProdANP = std::stoi(anp);
                comb.descANP = prod.xProd;
                comb.UFcons = estado_cliente;
                if (anp == "210203001") {
                    comb.pGLP = 100, comb.pGNn = 0, comb.pGNi = 0;
                    // The value per unit of weight needs a positive weight, hence the guard
                    // against dividing by zero. A product value of 100.00 over a weight of 13
                    // gives 7.69.
                    const double peso = D(itens, "peso_partida_anp");
                    comb.vPart = peso > 0 ? RoundHalfAwayFromZero(prod.vProd / peso, 2) : 0;
                }
                // The change is made in the document and not in the table. It comes after the
                // share calculation, which has already tested the item's original CST.
                if (regime == 3 && icms.CST == cst60 && kAnpRepasse.count(anp)) icms.CST = cstRep60;
            } catch (const std::exception&) {
            }
        }

        // The manufacturer's CNPJ accompanies just the products marked as not of relevant scale;
        // for the others it is cleared.
        if (itens.FieldByName("nao_relevante").AsBoolean()) {
            prod.indEscala = ieNaoRelevante;
            prod.CNPJFab = S(itens, "cnpj_fabricante");
        } else {
            prod.indEscala = ieRelevante;
            prod.CNPJFab.clear();
        }
    }

    // Totals.
    TICMSTot& tot = nfe.Total.ICMSTot;
    // Most totals are copied from the invoice header and not added up from the items, so the
    // header has to be consistent with its lines before this runs. The share amounts and the tax
    // burden are the exception, because they are worked out in the item loop.
    tot.vBC = emitente.CRT == crtSimplesNacional ? 0 : D(nota, "valor_base_icms");
    tot.vICMS = D(nota, "valor_icms");
    tot.vFCPUFDest = RoundHalfEven(somaFCP, 2);
    tot.vICMSUFDest = RoundHalfEven(somaUFDest, 2);
    tot.vICMSUFRemet = RoundHalfEven(somaUFRemet, 2);
    tot.vBCST = D(nota, "valor_base_icms_sub");
    tot.vST = D(nota, "valor_icms_sub");
    tot.vProd = D(nota, "valor_produtos");
    tot.vFrete = D(nota, "valor_frete");
    tot.vSeg = D(nota, "valor_seguro");
    tot.vDesc = D(nota, "valor_desconto");
    tot.vII = 0;
    tot.vIPI = D(nota, "valor_ipi");
    tot.vPIS = D(nota, "valor_pis");
    tot.vCOFINS = D(nota, "valor_cofins");
    tot.vOutro = D(nota, "valor_despesas");
    tot.vNF = D(nota, "valor_total");
    tot.vTotTrib = RoundHalfEven(somaTrib, 2);

    // Referenced documents.
    TQuery& ref = *dados.DocRef;
    // The cursor is sent back to the start because Partilha may have used this same query. A
    // tipo_doc other than "NFE" is treated as a fiscal printer coupon, identified by printer and
    // coupon number instead of an access key.
    for (ref.First(); !ref.Eof(); ref.Next()) {
        TNFrefCollectionItem& r = ide.NFref.New();
        if (S(ref, "tipo_doc") == "NFE") {
            r.refNFe = S(ref, "chave_nfe");
        } else {
            r.RefECF.modelo = ECFModRef2D;
            r.RefECF.nECF = S(ref, "numero_ecf");
            r.RefECF.nCOO = S(ref, "numero_cupom_ecf");
        }
    }

    // Transport.
    TTransp& transp = nfe.Transp;
    const int modalidade = I(nota, "transp_modalidade");
    // Codes 0 to 4 match the enum's ordinals and are cast directly. Anything else, such as 9,
    // becomes mfSemFrete, which keeps the cast from producing a value outside the enum.
    transp.modFrete = (modalidade >= 0 && modalidade <= 4) ? TpcnModalidadeFrete(modalidade) : mfSemFrete;
    transp.Transporta.CNPJCPF = S(nota, "transp_cnpj");
    transp.Transporta.xNome = S(nota, "transp_nome");
    transp.Transporta.IE = S(nota, "transp_ie");
    transp.Transporta.xEnder = S(nota, "transp_endereco");
    transp.Transporta.xMun = S(nota, "transp_cidade");
    transp.Transporta.UF = S(nota, "transp_uf");
    // One volume is added to the document whatever the invoice says, even when its quantity and
    // weights are zero.
    TVolCollectionItem& vol = transp.Vol.New();
    vol.qVol = I(nota, "transp_quantidade_volumes");
    vol.esp = S(nota, "transp_especie");
    vol.marca = S(nota, "transp_marca");
    vol.nVol = S(nota, "transp_numero_volumes");
    vol.pesoL = D(nota, "transp_peso_liquido");
    vol.pesoB = D(nota, "transp_peso_bruto");
    transp.veicTransp.placa = S(nota, "transp_placa_numero");
    transp.veicTransp.UF = S(nota, "transp_placa_uf");
    transp.veicTransp.RNTC = S(nota, "transp_rntc");

    // Payment and billing.
    std::string textoDuplicatas;
    // Invoices with another purpose, or with payment type 2, get a single payment line of "no
    // payment" and value 0. Their instalments are not read, so neither the billing group nor the
    // instalment text is produced.
    if (finalidade != 0 || I(nota, "tipo_pagamento") == 2) {
        TpagCollectionItem& pag = nfe.pag.New();
        pag.tPag = fpSemPagamento;
        pag.vPag = 0;
        pag.tpIntegra = tiPagNaoIntegrado;
        pag.CNPJ.clear();
        pag.tBand = bcOutros;
        pag.cAut.clear();
        nfe.pag.vTroco = 0;
    } else {
        double entrada = 0, outras = 0;
        TQuery& dup = *dados.Duplicatas;
        for (dup.First(); !dup.Eof(); dup.Next()) {
            TDupCollectionItem& d = nfe.Cobr.Dup.New();
            // nDup has three digits: item 7 gives "007", and item 1234 keeps its last three,
            // "234". The text for the additional information uses the stored numero_duplicata
            // instead, so the two may differ.
            std::string n = Zeros(I(dup, "item"), 3);
            if (n.size() > 3) n = n.substr(n.size() - 3);
            d.nDup = n;
            d.dVenc = dup.FieldByName("data_vencimento").AsDateTime();
            d.vDup = D(dup, "valor");
            // The instalments are reduced to at most two payment lines, cash for the down payment
            // and bank slip for the rest. A down payment of 100.00 and two instalments of 150.00
            // give 100.00 in cash and 300.00 by slip; a sum of zero adds no line.
            if (dup.FieldByName("b_entrada").AsBoolean())
                entrada += d.vDup;
            else
                outras += d.vDup;
            textoDuplicatas += " Duplicata Nro: " + S(dup, "numero_duplicata") +
                               " Dt.Venc: " + FormatDateTime("dd/mm/yyyy", d.dVenc) +
                               " Valor R$: " + FormatFloat("0.00", d.vDup) + " / ";
        }
        if (entrada > 0) {
            TpagCollectionItem& pag = nfe.pag.New();
            pag.tPag = fpDinheiro;
            pag.vPag = RoundHalfEven(entrada, 2);
        }
        if (outras > 0) {
            TpagCollectionItem& pag = nfe.pag.New();
            pag.tPag = fpBoletoBancario;
            pag.vPag = RoundHalfEven(outras, 2);
        }
        // The bill is written just when the invoice has a bill number. Its amounts come from
        // tot.vNF, so the totals have to be filled before this block.
        if (!Trim(S(nota, "numero_fatura")).empty()) {
            nfe.Cobr.Fat.nFat = S(nota, "numero_fatura");
            nfe.Cobr.Fat.vOrig = tot.vNF;
            nfe.Cobr.Fat.vDesc = 0;
            nfe.Cobr.Fat.vLiq = tot.vNF;
        }
    }

    // Additional information.
    std::string infCpl = textoDuplicatas;
    if (regime == 1)
        infCpl += "\r\nDOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL, NÃO GERA DIREITO A CRÉDITO FISCAL "
                  "DE ICMS, DE ISS E DE IPI  " +
                  S(nota, "info_complementar");
    // The last figure includes the municipal part, which is not printed on its own, so it can
    // exceed the two before it. With 3.60 state, 2.69 federal and 1.12 municipal, the text shows
    // 3.60, 2.69 and 7.41.
    infCpl += ";** Valor Aproximado de Impostos   (Imp.Est) R$ " + FormatFloat("#0.00", somaEst) + " ( Imp.Fed ) R$ " +
              FormatFloat("#0.00", somaFed) + "\r Valor Aproximado de Tributos desta NFe  R$ " +
              FormatFloat("#0.00", somaTrib) + "\r (Conforme lei Fed 12.741/2012 \"Fonte IBPT\")";
    (void)somaMun;
    nfe.InfAdic.infCpl = infCpl;
    nfe.InfAdic.infAdFisco.clear();
}

}  // namespace vantre
