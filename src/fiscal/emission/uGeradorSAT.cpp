/*
 * Issues, cancels and queries the CF-e of a sale, talking to the device through the request
 * classes and keeping the sale's rows in step with its answers. Autorizar loads the sale into
 * Cabecalho, Item and Pagamento, then takes one of three ways: a recorded key only marks the
 * closing, a stored session is asked of the device, and otherwise a new request is built and sent.
 * GravaCFe is the meeting point of the last two, writing what the document holds back to the same
 * lines and payments. The order of store session, send, record and print must hold, since each
 * step relies on the one before it.
 */
#include "fiscal/emission/uGeradorSAT.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProtectedValue.h"
#include "base/Rounding.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/emission/RequisicoesSAT.h"
#include "fiscal/emission/SqlItensVenda.h"
#include "fiscal/sat/DAZaSAT.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/printing/TextoTicket.h"

namespace vantre {

// GravaCFe throws this one, so the operator sees it as exception text; the next two reach the
// caller through mensagem.
const char* const kMsgCFeJaRegistrado =
    "O CF-e desta venda já foi registrado por outra estação: o registro dela foi mantido.";
const char* const kMsgCFeEmOutraEstacao =
    "O CF-e desta venda está sendo emitido ou já foi emitido em outra estação. Consulte a venda antes de "
    "tentar de novo.";
const char* const kMsgCFeJaCancelado = "Este cupom já foi cancelado!";

std::function<void(const char*)> GerarCFe::PontoTeste;

namespace {

// Calling an empty std::function throws, so the hook is tested first and costs nothing when no
// test has set it.
void Ponto(const char* p) {
    if (GerarCFe::PontoTeste) GerarCFe::PontoTeste(p);
}

// A four-decimal amount rounded to cents as it reads with two decimals.
double Centavos(double v) { return RoundHalfAwayFromZero(TMoeda::Arredondar(v), 2); }

// "5" becomes "05"; a blank or non-numeric code falls to the default 0 and becomes "00", which for
// an ICMS code in LerItens is one of the taxed ones.
std::string DoisDigitos(const std::string& codigo) { return Format("%.2d", {StrToIntDef(Trim(codigo), 0)}); }

// The sale joined with its newest closing, its company and its client. A sessao of 0 means the
// sale holds none, and an empty chave means no CF-e is recorded; Autorizar chooses its way by
// these two.
struct Cabecalho {
    std::string cpfCnpj, cliente, cnpjLoja, inscEst, inscMun;
    int regime = 0;
    std::string logradouro, numero, complemento, bairro, municipio, estado;
    double descto = 0, acresc = 0, total = 0;
    int enc_001 = 0;
    int sessao = 0;
    std::string chave;
};

// nItem keeps the line's ite_001 so that GravaCFe can update that very row. The two reduction
// rates travel beside the product because they are written back from here and not from the CF-e.
struct Item {
    int nItem = 0;
    TProdutoCFe produto;
    double redBc = 0, redBcSt = 0;
};

// nPagto is the ite_001 of the payment row, the key by which its fiscal code is written back
// later.
struct Pagamento {
    int formaPagto = 0, nPagto = 0;
    double valor = 0;
};

// False when no row comes back. The closing and the company are inner joins, so a sale that was
// never closed also counts as not found, while a missing client only leaves blanks. With several
// closings the highest enc_001 wins. The consumer's number typed at the closing goes before the
// one in the client's record.
bool LerCabecalho(int venda, int emp, Cabecalho& c) {
    TQuery q;
    if (!AbreSQL(q,
                 "select coalesce(nullif(ev.ven_cpfconsum, ''), c.cli_004, '') as cpfcnpjcliente,"
                 " coalesce(nullif(v.nome_cliente, ''), c.cli_002, '') as cliente,"
                 " coalesce(em.emp_004, '') as emp_004, coalesce(em.emp_005, '') as emp_005,"
                 " coalesce(em.emp_006, '') as emp_006, coalesce(em.crt_codigo, 0) as regime,"
                 " coalesce(c.cep_004, '') as logradouro, coalesce(c.cli_008, '') as numero,"
                 " coalesce(c.cli_009, '') as complemento, coalesce(c.cep_003, '') as bairro,"
                 " coalesce(c.cidade_desc, '') as municipio, coalesce(c.uf, '') as estado,"
                 " coalesce(ev.enc_007, 0) as descto, coalesce(ev.enc_006, 0) as acresc, ev.enc_001,"
                 " coalesce(v.ven_009, 0) as total_venda, coalesce(v.ven_033, 0) as sessao,"
                 " coalesce(v.ven_038, '') as chave"
                 " from venda v"
                 " join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001"
                 " join empresas em on em.emp_001 = v.emp_001"
                 " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
                 " where v.ven_001 = :venda and v.emp_001 = :emp"
                 " order by ev.enc_001 desc limit 1",
                 {venda, emp}))
        return false;
    c.cpfCnpj = q.FieldByName("cpfcnpjcliente").AsString();
    c.cliente = q.FieldByName("cliente").AsString();
    c.cnpjLoja = q.FieldByName("emp_004").AsString();
    c.inscEst = q.FieldByName("emp_005").AsString();
    c.inscMun = q.FieldByName("emp_006").AsString();
    c.regime = q.FieldByName("regime").AsInteger();
    c.logradouro = q.FieldByName("logradouro").AsString();
    c.numero = q.FieldByName("numero").AsString();
    c.complemento = q.FieldByName("complemento").AsString();
    c.bairro = q.FieldByName("bairro").AsString();
    c.municipio = q.FieldByName("municipio").AsString();
    c.estado = q.FieldByName("estado").AsString();
    c.descto = TMoeda::Arredondar(q.FieldByName("descto").AsFloat());
    c.acresc = TMoeda::Arredondar(q.FieldByName("acresc").AsFloat());
    c.enc_001 = q.FieldByName("enc_001").AsInteger();
    c.total = TMoeda::Arredondar(q.FieldByName("total_venda").AsFloat());
    c.sessao = q.FieldByName("sessao").AsInteger();
    // Trimmed because Autorizar takes any non-empty key as proof of a recorded CF-e.
    c.chave = Trim(q.FieldByName("chave").AsString());
    return true;
}

// The lines of the sale with their products' fiscal data and tax-burden rates.
std::vector<Item> LerItens(int venda, int emp, int regime, double& vTribTotal, double& vFed, double& vEst,
                           double& vMun) {
    // The four totals are added to and never reset here, so the caller must hand them over at
    // zero.
    TQuery q;
    // Lines in situations 0 to 3 and lines priced at 0.01 or less stay out of the CF-e. The order
    // by ite_001 matters: products are added to the request in this order and GravaCFe pairs them
    // again by position.
    AbreSQL(q,
            "select m.mat_001, i.ite_001, m.mat_003, coalesce(m.ncm, '') as ncm, coalesce(m.cest, '') as cest,"
            " coalesce(m.cfop_consumidor::text, '') as cfop, coalesce(u.uni_003, '') as unidade, i.ite_002, i.ite_003,"
            " coalesce(i.desconto, 0) as desconto, coalesce(i.acrescimo, 0) as acrescimo,"
            " coalesce(m.orm_codigo::text, '0') as orm_codigo, coalesce(m.cst_consumidor::text, '') as cst,"
            " coalesce(m.cso_codigo::text, '') as csosn, coalesce(m.icms, 0) as icms,"
            " coalesce(m.pis_codigo_saida::text, '') as pis_cst, coalesce(m.pis, 0) as pis,"
            " coalesce(m.cof_codigo_saida::text, '') as cofins_cst, coalesce(m.cofins, 0) as cofins,"
            " coalesce(m.redbasecalcicms, 0) as redbc, coalesce(m.redbasecalcst, 0) as redbcst,"
            " coalesce(m.codigo_anp, '') as codigo_anp," +
                std::string(kSqlAliquotasAproximadas) + kSqlDeItensVenda +
                " where i.ven_001 = :venda and i.emp_001 = :emp and i.sit_001 not in (0, 1, 2, 3) and i.ite_003 > 0.01"
            " order by i.ite_001",
            {venda, emp});
    std::vector<Item> itens;
    for (q.First(); !q.Eof(); q.Next()) {
        Item it;
        it.nItem = q.FieldByName("ite_001").AsInteger();
        TProdutoCFe& p = it.produto;
        const double quant = q.FieldByName("ite_002").AsFloat();
        const double descto = Centavos(q.FieldByName("desconto").AsFloat());
        const double acresc = Centavos(q.FieldByName("acrescimo").AsFloat());
        const double unit = Centavos(q.FieldByName("ite_003").AsFloat());
        // The gross amount is rounded before the discount and surcharge come in: 3 x 2.50 = 7.50,
        // less 0.50, plus 0.20, gives 7.20.
        const double vItem = Centavos(quant * unit) - descto + acresc;
        // Each share is rounded on its own line, so the totals are sums of whole cents: 18% of
        // 7.20 is 1.296 and counts as 1.30.
        const double est = Centavos(q.FieldByName("aliqestadual").AsFloat() / 100 * vItem);
        const double mun = Centavos(q.FieldByName("aliqmunicipal").AsFloat() / 100 * vItem);
        const double fed = Centavos(q.FieldByName("aliqfederal").AsFloat() / 100 * vItem);
        vEst += est;
        vMun += mun;
        vFed += fed;
        const double vTrib = Centavos(est + mun + fed);
        vTribTotal += vTrib;
        // Regime 3 takes the two-digit CST; the others take the CSOSN as stored, which has three
        // digits and must not pass through the padding.
        const std::string icms = regime == 3 ? DoisDigitos(q.FieldByName("cst").AsString())
                                             : Trim(q.FieldByName("csosn").AsString());
        const double pICMS = Centavos(q.FieldByName("icms").AsFloat());
        it.redBc = q.FieldByName("redbc").AsFloat();
        it.redBcSt = q.FieldByName("redbcst").AsFloat();
        double vICMS = 0;
        // Only these four codes carry an ICMS amount; under any other code the rate is still
        // passed on but the value stays 0.
        if (icms == "00" || icms == "20" || icms == "90" || icms == "101") {
            double base = vItem;
            // Codes 20 and 90 shrink the base first: 100.00 with a reduction of 33.33 leaves
            // 66.67, and 18% of that is 12.0006, recorded as 12.00.
            if (icms == "20" || icms == "90") base = vItem * (1 - Centavos(it.redBc) / 100);
            vICMS = pICMS / 100 * base;
            // A tax above zero never vanishes in the rounding: 18% of 0.02 is 0.0036, which would
            // round to 0.00 and is raised to 0.01.
            if (vICMS > 0 && vICMS < 0.01) vICMS = 0.01;
            vICMS = Centavos(vICMS);
        }
        const double pPIS = Centavos(q.FieldByName("pis").AsFloat());
        const double pCOFINS = Centavos(q.FieldByName("cofins").AsFloat());
        p.codigo = q.FieldByName("mat_001").AsString();
        p.descricao = q.FieldByName("mat_003").AsString();
        p.NCM = q.FieldByName("ncm").AsString();
        p.CEST = q.FieldByName("cest").AsString();
        p.CFOP = q.FieldByName("cfop").AsString();
        p.unidade = q.FieldByName("unidade").AsString();
        p.quantidade = quant;
        p.unitario = unit;
        p.arredTrunc = "A";
        p.descto = descto;
        p.outros = acresc;
        p.vTrib12741 = vTrib;
        p.ICMS_Origem = q.FieldByName("orm_codigo").AsString();
        p.ICMS_CSTCSOSN = icms;
        p.ICMS_Perc = pICMS;
        p.ICMS_Valor = vICMS;
        p.PIS_CST = DoisDigitos(q.FieldByName("pis_cst").AsString());
        // PIS and COFINS are both computed on the full vItem, after discount and surcharge; the
        // ICMS base reduction does not touch them.
        p.PIS_vBC = vItem;
        p.PIS_Perc = pPIS;
        p.PIS_Valor = Centavos(pPIS / 100 * vItem);
        p.COFINS_CST = DoisDigitos(q.FieldByName("cofins_cst").AsString());
        p.COFINS_vBC = vItem;
        p.COFINS_Perc = pCOFINS;
        p.COFINS_Valor = Centavos(pCOFINS / 100 * vItem);
        p.codigo_anp = q.FieldByName("codigo_anp").AsString();
        // p refers into it, so the move has to stay after the last use of p.
        itens.push_back(std::move(it));
    }
    return itens;
}

// Empty when the sale has no receivables, so that the additional text then starts directly with
// the tax figures. Otherwise a heading, one entry per receivable in order of due date, each ended
// by a semicolon, and a closing " ;" that parts it from what Autorizar appends.
std::string TextoRecebiveis(int venda, int emp) {
    TQuery q;
    AbreSQL(q,
            "select coalesce(documento, '') as documento, data_vencimento, valor from creceber"
            " where id_empresa = :emp and id_venda = :venda order by data_vencimento, id_creceber",
            {emp, venda});
    if (q.Eof()) return "";
    std::string t = "Documento    Vencimento    Valor;";
    for (q.First(); !q.Eof(); q.Next())
        t += Format("%s%sR$ %.2f;", {AlinhaTexto(q.FieldByName("documento").AsString(), "E", 16, "."),
                                     AlinhaTexto(FormatDateTime("dd/mm/yyyy", q.FieldByName("data_vencimento").AsDateTime()),
                                                 "E", 16, "."),
                                     q.FieldByName("valor").AsFloat()});
    return t + " ;";
}

// The value sent is the payment plus the cash change kept beside it: 47.00 with 3.00 of change
// goes out as 50.00. A payment whose form is not registered for the company drops out through the
// inner join, and a form with no fiscal code yields 0. The order by ite_001 is the one GravaCFe
// pairs by.
std::vector<Pagamento> LerPagamentos(int enc, int emp) {
    TQuery q;
    AbreSQL(q,
            "select coalesce(f.sfi_codigo, 0) as sfi_codigo, p.ite_003 + coalesce(p.troco_dinheiro, 0) as valor, p.ite_001"
            " from encerravendaitem p"
            " join formapgto f on f.for_001 = p.id_formapgto and f.emp_001 = p.emp_001"
            " where p.enc_001 = :enc and p.emp_001 = :emp order by p.ite_001",
            {enc, emp});
    std::vector<Pagamento> r;
    for (q.First(); !q.Eof(); q.Next())
        r.push_back({q.FieldByName("sfi_codigo").AsInteger(), q.FieldByName("ite_001").AsInteger(),
                     q.FieldByName("valor").AsFloat()});
    return r;
}

// A consumer typed at the closing: empty for none; asked again while its check digits fail.
std::string PerguntaConsumidor() {
    // Leaves only by cancelling, by a blank answer or by a valid number.
    for (;;) {
        std::string doc;
        if (!GetDialogs().InputQuery("CPF/CNPJ", "Digite o CPF/CNPJ", doc)) return "";
        const std::string digitos = ApenasDigitos(doc);
        // The typed text is tested here, not its digits: "abc" has no digits, yet it is asked
        // again instead of passing for no consumer.
        if (Trim(doc).empty()) return "";
        // The length picks the check, 11 digits for a CPF and 14 for a CNPJ, and the digits alone
        // are returned, without the punctuation typed.
        if ((digitos.size() == 11 && ValidaCPF(digitos)) || (digitos.size() == 14 && ValidaCNPJ(digitos))) return digitos;
        MessageBox("CPF/CNPJ inválido!", "Atenção", DialogIcon::Warning);
    }
}

// A session as the SAT component draws one: 1 to 999999.
int NovaSessao() {
    const std::string b = RandomBytes(4);
    uint32_t v = 0;
    std::memcpy(&v, b.data(), 4);
    // The remainder lies between 0 and 999998, so adding 1 keeps the session off 0, the value
    // LerCabecalho uses for a sale with no session. A draw of 999999 gives 1 and one of 999998
    // gives 999999.
    return int(v % 999999u) + 1;
}

// A code of the CF-e as the column takes it: none for an empty one.
Variant CodigoOuNulo(const std::string& codigo) { return Trim(codigo).empty() ? Variant() : Variant(codigo); }

// The CF-e, its lines' and payments' fiscal data, in one transaction.
void GravaCFe(int venda, int emp, int enc, int sessao, const std::string& serie, TCFe& cfe, const std::string& tipo,
              const std::vector<Item>& itens, const std::vector<Pagamento>& pagtos, const std::string& chaveResposta = "") {
    // Without its 44 digits the sale would pass for issued with no key: nothing is recorded then,
    // and the stored session finds the CF-e again.
    std::string chave = ApenasDigitos(cfe.infCFe.ID);
    // The document's own ID comes first, stripped of everything but digits; the key from the
    // device's reply serves only when that does not leave 44.
    if (chave.size() != 44) chave = ApenasDigitos(chaveResposta);
    if (chave.size() != 44) throw Exception("CF-e autorizado sem chave de acesso legível.");
    // Every write from here to Commit belongs together. An exception on the way skips the Commit,
    // so the sale cannot end up with a key but without its lines' data.
    TTransacao t;
    // Only a sale without a CF-e takes this one: another workstation's record stays as it is.
    if (ExecutaSQLParametros("UPDATE VENDA SET VEN_033 = :SESSAO, VEN_036 = :SERIE, VEN_038 = :CHAVEAUT,"
                             " VEN_037 = :DHEMISSAO, numero_cupom = :NUMCFE WHERE VEN_001 = :VENDA AND EMP_001 = :EMP"
                             " AND COALESCE(VEN_038, '') = ''",
                             {sessao, CodigoOuNulo(cfe.ide.nserieSAT > 0 ? IntToStr(cfe.ide.nserieSAT) : serie),
                              chave, cfe.ide.DataHoraEmissao(), cfe.ide.nCFe, venda, emp}) == 0)
        throw Exception(kMsgCFeJaRegistrado);
    // Reached with the sale's row already changed and the transaction still open.
    Ponto("gravando");
    // The regime comes from the issuer in the CF-e, not from the company's row, and it decides
    // below which of CST and CSOSN is filled; the other column is set to null.
    const bool normal = cfe.Emit.cRegTrib == RTRegimeNormal;
    // TIPOFISCAL is what MarcarEncerramento later compares with "SAT" and "MFE" to recognise the
    // sale.
    ExecutaSQLParametros("UPDATE VENDA SET PDV_CODIGO = :PDV, CRT_CODIGO = :CRT, TIPOFISCAL = :TIPO_FISCAL"
                         " WHERE VEN_001 = :VENDA AND EMP_001 = :EMP",
                         {1, normal ? 1 : 0, tipo, venda, emp});
    // Keyed by the sale and not by enc, so every closing of this sale takes the status.
    ExecutaSQLParametros("UPDATE ENCERRAVENDA SET VEN_SATSTATUS = :STAT WHERE VEN_001 = :VENDA AND EMP_001 = :EMP",
                         {"23", venda, emp});
    // Line i of the sale is matched with detail i of the CF-e, which holds because Autorizar adds
    // the products in the order of itens. A service charge is added after them: with 3 lines and a
    // charge the CF-e has 4 details, and the loop stops at 3, as the charge has no row of its own.
    for (size_t i = 0; i < itens.size() && int(i) < cfe.Det.Count(); ++i) {
        const auto& d = cfe.Det[int(i)];
        const auto& icms = d.Imposto.ICMS;
        // The tax values come from the document, so the sale keeps what was issued even if the
        // product's registration has changed since.
        ExecutaSQLParametros(
            "UPDATE VENDAITEM SET ORM_CODIGO = :ORM, CST_CONSUMIDOR = :CST, CSO_CODIGO = :CSO, ICMS_PERC = :PICMS,"
            " ICMS_VALOR = :VICMS, PIS_CODIGO_SAIDA = :PIS_CST, PIS_PERC = :PPIS, PIS_VALOR = :VPIS,"
            " COF_CODIGO_SAIDA = :COF_CST, COFINS_PERC = :PCOFINS, COFINS_VALOR = :VCOFINS, MOD_CODIGO = :MOD,"
            " CFOP_CONSUMIDOR = :CFOP, REDBASECALCICMS = :REDBC, REDBASECALCST = :REDBCST"
            " WHERE VEN_001 = :VENDA AND EMP_001 = :EMP AND ITE_001 = :ITEM",
            {CodigoOuNulo(OrigemMercadoriaToStr(icms.orig)), normal ? CodigoOuNulo(CSTIcmsToStr(icms.CST)) : Variant(),
             normal ? Variant() : CodigoOuNulo(CSOSNIcmsToStr(icms.CSOSN)), double(icms.pICMS), double(icms.vICMS),
             CodigoOuNulo(CstPisToStr(d.Imposto.PIS.CST)), double(d.Imposto.PIS.pPIS), double(d.Imposto.PIS.vPIS),
             CodigoOuNulo(CstCofinsToStr(d.Imposto.COFINS.CST)), double(d.Imposto.COFINS.pCOFINS),
             double(d.Imposto.COFINS.vCOFINS), 0, CodigoOuNulo(d.Prod.CFOP), itens[i].redBc, itens[i].redBcSt, venda, emp,
             itens[i].nItem});
    }
    // Paired by position like the lines, and bounded by both lists. In this statement :VENDA
    // receives enc, the closing's id, and not the sale's.
    for (size_t i = 0; i < pagtos.size() && int(i) < cfe.Pagto.Count(); ++i)
        ExecutaSQLParametros("UPDATE ENCERRAVENDAITEM SET SFI_CODIGO = :FIN_NFC WHERE ENC_001 = :VENDA AND EMP_001 = :EMP"
                             " AND ITE_001 = :FIN_VND",
                             {pagtos[i].formaPagto, enc, emp, pagtos[i].nPagto});
    t.Commit();
}

// A recorded CF-e: the new closing only gets its fiscal status and its payments' codes.
void GravaNovoEncerramento(int venda, int emp, int enc, const std::vector<Pagamento>& pagtos) {
    // Repeats the closing and payment writes of GravaCFe and leaves the sale and its lines alone.
    // Running it twice writes the same values, so a closing may be retried.
    TTransacao t;
    ExecutaSQLParametros("UPDATE ENCERRAVENDA SET VEN_SATSTATUS = :STAT WHERE VEN_001 = :VENDA AND EMP_001 = :EMP",
                         {"23", venda, emp});
    // There is no CF-e at hand to pair with here, so every payment of the closing gets its code.
    for (const Pagamento& p : pagtos)
        ExecutaSQLParametros("UPDATE ENCERRAVENDAITEM SET SFI_CODIGO = :FIN_NFC WHERE ENC_001 = :VENDA AND EMP_001 = :EMP"
                             " AND ITE_001 = :FIN_VND",
                             {p.formaPagto, enc, emp, p.nPagto});
    t.Commit();
}

}  // namespace

// True means that a CF-e exists for the sale, even if recording or printing it failed and the
// operator was only shown a message. On false, codigoRet is 0 when the refusal was decided here
// and otherwise holds the device's code, with the reason in mensagem.
bool GerarCFe::Autorizar(int Ven_001, int Emp_001) {
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    codigoRet = -1;
    mensagem.clear();
    Cabecalho c;
    if (!LerCabecalho(Ven_001, Emp_001, c)) {
        codigoRet = 0;
        mensagem = "Venda não encontrada!";
        return false;
    }
    // LerItens adds to these, hence the zeros.
    double vTrib = 0, vFed = 0, vEst = 0, vMun = 0;
    const std::vector<Item> itens = LerItens(Ven_001, Emp_001, c.regime, vTrib, vFed, vEst, vMun);
    const std::vector<Pagamento> pagtos = LerPagamentos(c.enc_001, Emp_001);
    Ponto("lido");
    if (!c.chave.empty()) {
        // The sale may have been closed again since the CF-e was recorded, so c.enc_001 can be a
        // closing that has no fiscal codes yet.
        GravaNovoEncerramento(Ven_001, Emp_001, c.enc_001, pagtos);
        // Set by hand, since the device is not asked on this way; callers see the same code as
        // after an authorisation.
        codigoRet = 6000;
        return true;
    }
    // A product without its required data is refused before anything is written.
    for (const Item& it : itens)
        for (const auto& [valor, chave] : {std::pair{&it.produto.NCM, "Prod_NCM"}, std::pair{&it.produto.CFOP, "Prod_CFOP"},
                                           std::pair{&it.produto.unidade, "Prod_Unidade"}})
            if (Trim(*valor).empty()) {
                // The first blank field ends the check, and the message names it, for example
                // [Prod_CFOP].
                codigoRet = 0;
                mensagem = std::string("Campo Obrigatório com valor em branco [") + chave + "].";
                return false;
            }

    // Created ahead of the session query because the recovery below borrows its SAT component to
    // hold the returned XML and print the receipt.
    AutorizarCFe req;
    // A sale sent before under a session that never came back recorded: the device says what
    // became of it.
    if (c.sessao > 0) {
        ConsultarCFe q;
        q.addGeral("P", c.sessao);
        // The answer goes into locals so that codigoRet and mensagem change only if this query
        // settles the operation; when a new issue follows, they belong to that one.
        int sessao = 0, codigo = 0;
        std::string msg, chave, serie;
        q.transmitir(sessao, codigo, msg, chave, serie);
        if (codigo == 6000) {
            // The component is emptied and refilled with the XML the device returned, so GravaCFe
            // and ImprimirExtrato work on the CF-e that was really issued and not on one rebuilt
            // from today's data.
            req.SAT().CFe.Clear();
            req.SAT().CFe.SetXMLString(q.XML);
            codigoRet = 6000;
            mensagem = msg;
            try {
                GravaCFe(Ven_001, Emp_001, c.enc_001, c.sessao, serie, req.SAT().CFe, q.tipo_fiscal, itens, pagtos, chave);
            } catch (const Exception& e) {
                MessageBox("AtualizarSituacaoCFe erro => " + std::string(e.what()), "Atenção", DialogIcon::None);
                // Still true, because the device did issue the CF-e; only the receipt is skipped.
                return true;
            }
            try {
                req.ImprimirExtrato();
            } catch (const Exception& e) {
                MessageBox(e.what(), "Atenção", DialogIcon::Warning);
            }
            return true;
        }
        // Codes 6001 to 6999 and 11003 fall through to a new issue. Anything else, such as 0 or
        // 7000, stops here with the stored session untouched, because issuing without knowing the
        // fate of the first sending could produce a second CF-e.
        if (codigo != 11003 && !(codigo > 6000 && codigo < 7000)) {
            codigoRet = codigo;
            mensagem = msg;
            return false;
        }
    }

    // The consumer.
    if (!Trim(c.cpfCnpj).empty())
        req.addDestinatario(c.cpfCnpj, c.cliente);
    else
        req.addDestinatario(PerguntaConsumidor(), "");
    req.addEmitente(c.cnpjLoja, c.inscEst, c.inscMun, c.regime);
    req.addLocalEntrega(c.logradouro, c.numero, c.complemento, c.bairro, c.municipio, c.estado);
    // The sale's lines go in first and in order; GravaCFe finds them again by their position.
    for (const Item& it : itens) req.addProduto(it.produto);
    double acresc = c.acresc;
    // A surcharge on the closing travels as a product of its own with fixed fiscal codes. It adds
    // nothing to vTrib, which was summed from the sale's lines alone.
    if (acresc > 0) {
        TProdutoCFe s;
        s.codigo = "999999";
        s.descricao = "Taxa de Serviços de Garçom";
        s.NCM = "99999999";
        s.CFOP = "5949";
        s.unidade = "UN";
        s.quantidade = 1;
        s.unitario = acresc;
        s.arredTrunc = "A";
        s.ICMS_Origem = "0";
        s.ICMS_CSTCSOSN = "400";
        s.PIS_CST = "07";
        s.COFINS_CST = "07";
        req.addProduto(s);
        // The amount is now in the line above, so the totals must not carry it a second time: a
        // charge of 10.00 is sent as 1 x 10.00 and a surcharge of 0.
        acresc = 0;
    }
    req.addTotais(c.descto, acresc, vTrib, c.total);
    // The three shares add up to the printed total, because each line's total is the sum of its
    // shares after rounding.
    const std::string infAdic = TextoRecebiveis(Ven_001, Emp_001) + "Tributos Incidentes Lei Federal 12.741/12 - Total R$ " +
                                Format("%.2f", {vTrib}) + " ;Federal R$ " + Format("%.2f", {vFed}) + " ;Estadual R$ " +
                                Format("%.2f", {vEst}) + " ;Municipal R$ " + Format("%.2f", {vMun});
    req.addGeral(1, "P", infAdic);
    for (const Pagamento& p : pagtos) req.addFormasPagto(p.formaPagto, p.valor, 999);

    // The session is in the sale before the sale reaches the device: taking over the session read
    // above, on a sale still without a CF-e; otherwise another workstation is issuing it or has.
    const int sessao = NovaSessao();
    // Two stations that both read session 0 meet here: the first stores, say, 123456, and the
    // second then looks for a row still at 0, changes none and stops before sending.
    if (ExecutaSQLParametros("UPDATE VENDA SET VEN_033 = :SESSAO WHERE VEN_001 = :VENDA AND EMP_001 = :EMP"
                             " AND COALESCE(VEN_038, '') = '' AND COALESCE(VEN_033, 0) = :LIDA",
                             {sessao, Ven_001, Emp_001, c.sessao}) == 0) {
        codigoRet = 0;
        mensagem = kMsgCFeEmOutraEstacao;
        return false;
    }
    Ponto("sessao");
    // The device must receive the very number stored in the sale, or a later query by ven_033
    // would not find this sending.
    req.setNumeroSessao(sessao);

    int numeroSessao = 0, numCFe = 0;
    std::string chave, serie, xml, tipo;
    TDateTime dh;
    const bool ok = req.transmitir(numeroSessao, codigoRet, mensagem, chave, serie, numCFe, dh, xml, tipo);
    if (!ok) {
        // The device answered and did not issue: the session is spent.
        if (codigoRet > 0)
            ExecutaSQLParametros("UPDATE VENDA SET VEN_033 = NULL WHERE VEN_001 = :VENDA AND EMP_001 = :EMP"
                                 " AND VEN_033 = :SESSAO AND COALESCE(VEN_038, '') = ''",
                                 {Ven_001, Emp_001, sessao});
        // With a codigoRet of 0 or below it is unknown whether the device issued, so ven_033 keeps
        // the session and the next Autorizar asks about it before sending again.
        return false;
    }
    Ponto("autorizado");
    try {
        GravaCFe(Ven_001, Emp_001, c.enc_001, numeroSessao, serie, req.SAT().CFe, tipo, itens, pagtos, chave);
    } catch (const Exception& e) {
        // The CF-e is issued: a later Autorizar of this sale finds it by its session.
        MessageBox("AtualizarSituacaoCFe erro => " + std::string(e.what()), "Atenção", DialogIcon::None);
        return true;
    }
    // Kept apart from the recording: at this point the CF-e is committed, and a printer failure
    // only shows a warning.
    try {
        req.ImprimirExtrato();
    } catch (const Exception& e) {
        MessageBox(e.what(), "Atenção", DialogIcon::Warning);
    }
    return true;
}

// Leaves codigoRet and mensagem as they were, so a caller cannot read an outcome from them after
// this call.
void GerarCFe::MarcarEncerramento(int Ven_001, int Emp_001) {
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    std::string tipo;
    BuscaValorString(tipo, "select coalesce(tipofiscal, '') from venda where ven_001 = :venda and emp_001 = :emp",
                     {Ven_001, Emp_001}, "", false);
    Cabecalho c;
    // The type is tested first, so a sale of another document is dropped without reading its
    // header. A sale with no recorded key is left alone too, since its closing would otherwise be
    // marked as fiscal without a CF-e.
    if ((tipo != "SAT" && tipo != "MFE") || !LerCabecalho(Ven_001, Emp_001, c) || c.chave.empty()) return;
    GravaNovoEncerramento(Ven_001, Emp_001, c.enc_001, LerPagamentos(c.enc_001, Emp_001));
}

// Cancels at the device first and records afterwards, then prints. The checks made here answer
// false with codigoRet 0; a refusal by the device keeps the device's own code and writes nothing.
bool GerarCFe::Cancelar(int Ven_001, int Emp_001) {
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    codigoRet = -1;
    mensagem.clear();
    TQuery q;
    if (!AbreSQL(q,
                 "select coalesce(em.emp_004, '') as emitcnpj, v.ven_037, coalesce(v.ven_038, '') as chaveaut,"
                 " coalesce(v.ven_034, '') as chavecanc, coalesce(ev.ven_cpfconsum, '') as destcnpjcpf"
                 " from venda v join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001"
                 " join empresas em on em.emp_001 = v.emp_001"
                 " where v.ven_001 = :venda and v.emp_001 = :emp order by ev.enc_001 desc limit 1",
                 {Ven_001, Emp_001})) {
        codigoRet = 0;
        mensagem = "Venda não encontrada!";
        return false;
    }
    // Kept exactly as stored, without trimming, because the UPDATE below compares it with the
    // column to be sure that the sale still holds this CF-e.
    const std::string chaveVenda = q.FieldByName("chaveaut").AsString();
    // Spares the device a second request for a coupon already cancelled; the same condition in the
    // UPDATE covers a cancellation recorded between this read and that write.
    if (!Trim(q.FieldByName("chavecanc").AsString()).empty()) {
        codigoRet = 0;
        mensagem = kMsgCFeJaCancelado;
        return false;
    }
    CancelarCFe req;
    req.addGeral(1, "P", q.FieldByName("emitcnpj").AsString(), q.FieldByName("ven_037").AsDateTime(), chaveVenda,
                 q.FieldByName("destcnpjcpf").AsString());
    int sessao = 0;
    std::string chave, serie;
    if (!req.transmitir(sessao, codigoRet, mensagem, chave, serie)) return false;
    Ponto("cancelado");
    // Recorded on the CF-e it cancelled, when no cancellation is recorded yet; the sale's lines are
    // held by no document any more.
    if (ExecutaSQLParametros("UPDATE VENDA SET VEN_033 = :SESSAO, VEN_036 = :SERIE, VEN_034 = :CHAVECANC,"
                             " CONTEUDO_DOCUMENTO = NULL"
                             " WHERE VEN_001 = :VENDA AND EMP_001 = :EMP AND COALESCE(VEN_034, '') = ''"
                             " AND COALESCE(VEN_038, '') = :CHAVEAUT",
                             {sessao, CodigoOuNulo(serie), ApenasDigitos(chave), Ven_001, Emp_001, chaveVenda}) == 0) {
        // The device has already accepted the cancellation by now; the row changed in the
        // meantime, so its success code gives way to 0 and no receipt prints.
        codigoRet = 0;
        mensagem = kMsgCFeJaCancelado;
        return false;
    }
    try {
        req.ImprimirExtratoCancelamento();
    } catch (const Exception& e) {
        MessageBox(e.what(), "Atenção", DialogIcon::Warning);
    }
    return true;
}

// Asks the device about the session stored in ven_033 and shows the answer, writing nothing to the
// sale. After Cancelar that column holds the cancellation's session, which is why 7000 counts as
// success next to 6000.
bool GerarCFe::Consultar(int Ven_001, int Emp_001) {
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    int sessao = 0;
    BuscaValorInteiro(sessao, "select coalesce(ven_033, 0) from venda where ven_001 = :venda and emp_001 = :emp",
                      {Ven_001, Emp_001}, "Venda", false);
    ConsultarCFe req;
    req.addGeral("P", sessao);
    int numeroSessao = 0;
    std::string chave, serie;
    req.transmitir(numeroSessao, codigoRet, mensagem, chave, serie);
    ShowMessage(IntToStr(codigoRet) + "\r" + mensagem);
    return codigoRet == 6000 || codigoRet == 7000;
}

}  // namespace vantre
