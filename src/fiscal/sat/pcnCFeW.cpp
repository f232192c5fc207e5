/*
 * Writes a TCFe as CF-e XML through the generator Gerador, either in full or in the shorter form
 * holding just the application's own tags. GerarXml stores the chosen form first, then calls the
 * group methods in document order; each adds its tags and alerts to the same Gerador. Completo()
 * gates the fields kept for the full document, while VersaoDesde() gates those tied to the layout
 * version. Invalid values and exceeded limits handled here raise alerts and do not stop the
 * writing, so the text is complete even when the result is false.
 */
#include "fiscal/sat/pcnCFeW.h"

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

using namespace pcnCFe;

namespace {

// Field descriptions used by more than one group, kept once so that the same field is described
// alike wherever it is written.
constexpr const char* kDescNro = "Número do Logradouro";
constexpr const char* kDescVBC = "Valor da BC do ICMS";
constexpr const char* kDescQBCProd = "BC da CIDE";
constexpr const char* kDescVAliqProd = "Valor da alíquota (em reais)";

}  // namespace

// The generator option is set on construction because GerarXml does not assign it itself; a writer
// built another way would have to set it before the first group.
TCFeW::TCFeW(TCFe& AOwner) : CFe(AOwner) { Gerador.FIgnorarTagNivel = kIgnorarTagNivelCFe; }

// The name is made from the digits of the ID, so a prefix such as "CFe" drops out: "CFe3525" gives
// "3525-cfe.xml". An empty ID leaves the suffix alone.
std::string TCFeW::ObterNomeArquivo() const { return SomenteDigitos(CFe.infCFe.ID) + "-cfe.xml"; }

// Tests the data-entry layout (versaoDadosEnt), not infCFe.versao. Both sides pass through
// VersaoCFe, so they are compared on one scale; with versaoDadosEnt at 0.08, VersaoDesde(0.08)
// holds and VersaoDesde(0.09) does not.
bool TCFeW::VersaoDesde(double versao) const {
    return VersaoCFe(CFe.infCFe.versaoDadosEnt) >= VersaoCFe(versao);
}

// Returns true when the generator's alert list is empty at the end. False does not mean that
// nothing was written: the groups are closed and the XML is in Gerador in both cases, so the
// caller has to look at the alerts to decide whether to use it.
bool TCFeW::GerarXml(bool ApenasTagsAplicacao) {
    // Has to come before any group method, since the methods below choose their fields by the form
    // requested here.
    FApenasTagsAplicacao = ApenasTagsAplicacao;
    IniciarXMLCFe(Gerador, false);

    Gerador.wGrupo("CFe");
    // Opens infCFe and leaves it open: the groups that follow are its children, and it is closed
    // further down, after the last of them. A new group of infCFe belongs between these two
    // points.
    GerarInfCFe();
    GerarIde();
    GerarEmit();
    GerarDest();
    GerarEntrega();
    GerarDet();
    GerarTotal();
    GerarPagto();
    GerarInfAdic();
    // From 0.08 the fiscal observations are a direct child of infCFe, after infAdic. Earlier
    // layouts carry them inside infAdic, where GerarInfAdic makes the opposite version test, so a
    // document gets them in one place or the other.
    if (Completo() && VersaoDesde(0.08)) GerarObsFisco();
    Gerador.wGrupo("/infCFe");

    // The signature is a sibling of infCFe, not part of it, so it is written after that group
    // closes and before CFe does. It is given the same prefixed ID that GerarInfCFe puts in the Id
    // attribute, which keeps the two in agreement.
    if (DeveGerarAssinatura(Opcoes.GerarTagAssinatura, CFe.signature))
        GerarAssinaturaCFe(Gerador, CFe.signature, IdComPrefixoCFe(CFe.infCFe.ID));
    Gerador.wGrupo("/CFe");
    return Gerador.ListaDeAlertas.empty();
}

// Builds the opening tag as one string, attributes included, and leaves the group open for
// GerarXml to close. The application form carries versaoDadosEnt alone; the full form puts versao
// before it and versaoSB and Id after it.
void TCFeW::GerarInfCFe() {
    const TInfCFe& inf = CFe.infCFe;
    std::string grupo = "infCFe";
    if (Completo()) grupo += " versao=\"" + FormatarDecimalXML(inf.versao, 2) + "\"";
    grupo += " versaoDadosEnt=\"" + FormatarDecimalXML(inf.versaoDadosEnt, 2) + "\"";
    if (Completo()) {
        grupo += " versaoSB=\"" + InteiroComZeros(inf.versaoSB, 6) + "\"";
        grupo += " Id=\"" + IdComPrefixoCFe(inf.ID) + "\"";
    }
    Gerador.wGrupo(grupo, "A01");
}

// In the application form this group shrinks to the CNPJ, signAC and numeroCaixa. The number,
// date, time, check digit and QR code signature belong to the full form.
void TCFeW::GerarIde() {
    Tide& ide = CFe.ide;
    Gerador.wGrupo("ide", "B01");
    if (Completo()) {
        // The field is written first and checked afterwards: an invalid state code still appears
        // in the XML, and the alert is what makes GerarXml return false.
        Gerador.wCampo(tcInt, "B02", "cUF", 2, 2, 0, ide.cUF, "Código IBGE da UF");
        if (!ValidarCodigoUF(ide.cUF))
            Gerador.wAlerta("B02", "cUF", "Código IBGE da UF", TGerador::ERR_MSG_INVALIDO);
        Gerador.wCampo(tcInt, "B03", "cNF", 6, 6, 0, ide.cNF, "Código do Documento Fiscal");
        Gerador.wCampo(tcInt, "B04", "mod", 2, 2, 0, ide.modelo, "Modelo do Documento Fiscal");
        Gerador.wCampo(tcInt, "B05", "nserieSAT", 9, 9, 0, ide.nserieSAT, "Série do Documento Fiscal");
        Gerador.wCampo(tcInt, "B06", "nCFe", 6, 6, 0, ide.nCFe, "Número do Cupom Fiscal Eletronico");
        Gerador.wCampo(tcDatCFe, "B07", "dEmi", 8, 8, 0, ide.dEmi(), "Data de emissão");
        Gerador.wCampo(tcHorCFe, "B08", "hEmi", 6, 6, 0, ide.hEmi(), "Hora de emissão");
        Gerador.wCampo(tcInt, "B09", "cDV", 1, 1, 0, ide.cDV, "Digito Verificador");
        Gerador.wCampo(tcStr, "B10", "tpAmb", 1, 1, 0, TipoAmbienteToStr(ide.tpAmb), "Identificação do Ambiente");
    }
    Gerador.wCampoCNPJCPF("B11", "B11", ide.CNPJ);
    Gerador.wCampo(tcStr, "B12", "signAC", 1, 344, 1, ide.signAC, "Assinatura do Aplicativo Comercial");
    if (Completo())
        Gerador.wCampo(tcStr, "B13", "assinaturaQRCODE", 344, 344, 0, ide.assinaturaQRCODE,
                       "Assinatura Digital para uso em QRCODE");
    Gerador.wCampo(tcInt, "B14", "numeroCaixa", 3, 3, 1, ide.numeroCaixa,
                   "Número do Caixa ao qual o SAT está conectado");
    Gerador.wGrupo("/ide");
}

// The application form keeps the CNPJ, IE, IM, the ISSQN regime and the apportionment flag; names,
// address and cRegTrib are added in the full form. Even when the cRegTrib tag is left out, its
// value must be set in the document, because GerarICMS reads it to choose the ICMS group.
void TCFeW::GerarEmit() {
    const TEmit& emit = CFe.Emit;
    Gerador.wGrupo("emit", "C01");
    Gerador.wCampoCNPJCPF("C02", "C02", emit.CNPJ);
    if (Completo()) {
        Gerador.wCampo(tcStr, "C03", "xNome", 1, 60, 0, emit.xNome, "Razão social ou Nome");
        Gerador.wCampo(tcStr, "C04", "xFant", 1, 60, 0, emit.xFant, "Nome fantasia");
        const TenderEmit& ender = emit.EnderEmit;
        Gerador.wGrupo("enderEmit", "C05");
        Gerador.wCampo(tcStr, "C06", "xLgr", 2, 60, 0, ender.xLgr, "Logradouro");
        Gerador.wCampo(tcStr, "C07", "nro", 1, 60, 0, AjustarNro(Opcoes.AjustarTagNro, ender.nro), kDescNro);
        Gerador.wCampo(tcStr, "C08", "xCpl", 1, 60, 0, ender.xCpl, "Complemento");
        Gerador.wCampo(tcStr, "C09", "xBairro", 2, 60, 0, ender.xBairro, "Bairro");
        Gerador.wCampo(tcStr, "C10", "xMun", 2, 60, 0, ender.xMun, "Nome do município");
        Gerador.wCampo(tcInt, "C11", "CEP", 8, 8, 0, ender.CEP, "CEP");
        Gerador.wGrupo("/enderEmit");
    }
    // Blanks fill the IE to 12 characters: the field is written as it stands, never trimmed.
    Gerador.wCampo(tcStrOrig, "C12", "IE", 2, 14, 1, IECFe(emit.IE, true), "Inscrição Estadual", false);
    // One test governs two tags: without a municipal registration neither IM nor cRegTribISSQN is
    // written, even if the ISSQN regime is filled. With an IM, the regime is still left out when
    // it is RTISSNenhum.
    const bool temIM = !Trim(emit.IM).empty();
    if (temIM) Gerador.wCampo(tcStr, "C13", "IM", 1, 15, 1, emit.IM, "Inscrição Municipal");
    if (Completo())
        Gerador.wCampo(tcInt, "C14", "cRegTrib", 1, 1, 1, RegTribToStr(emit.cRegTrib), "Código de Regime Tributário");
    if (temIM && emit.cRegTribISSQN != RTISSNenhum)
        Gerador.wCampo(tcInt, "C15", "cRegTribISSQN", 1, 1, 1, RegTribISSQNToStr(emit.cRegTribISSQN),
                       "Regime Especial de Tributação do ISSQN");
    Gerador.wCampo(tcStr, "C16", "indRatISSQN", 1, 1, 1, IndRatISSQNToStr(emit.indRatISSQN),
                   "Indicador de rateio do Desconto sobre subtotal entre itens sujeitos à tributação pelo ISSQN.");
    Gerador.wGrupo("/emit");
}

// The group is written for every document, even one with no consumer identified; there is no early
// return here, unlike in GerarEntrega.
void TCFeW::GerarDest() {
    Gerador.wGrupo("dest", "E01");
    // Two field codes are passed because the one value may be a CNPJ or a CPF, each with its own
    // code in the layout.
    Gerador.wCampoCNPJCPF("E02", "E03", CFe.Dest.CNPJCPF, false, true);
    Gerador.wCampo(tcStr, "E04", "xNome", 1, 60, 0, CFe.Dest.xNome, "Razão social ou Nome");
    Gerador.wGrupo("/dest");
}

// Optional group: it appears as soon as one of the six address fields is not blank. A value made
// of spaces counts as blank, because each is trimmed for the test.
void TCFeW::GerarEntrega() {
    const TEntrega& e = CFe.Entrega;
    const bool algum = !Trim(e.xLgr).empty() || !Trim(e.nro).empty() || !Trim(e.xCpl).empty() ||
                       !Trim(e.xBairro).empty() || !Trim(e.xMun).empty() || !Trim(e.UF).empty();
    if (!algum) return;
    Gerador.wGrupo("entrega", "G01");
    Gerador.wCampo(tcStr, "G02", "xLgr", 2, 60, 1, e.xLgr, "Logradouro");
    Gerador.wCampo(tcStr, "G03", "nro", 1, 60, 1, AjustarNro(Opcoes.AjustarTagNro, e.nro), kDescNro);
    Gerador.wCampo(tcStr, "G04", "xCpl", 1, 60, 0, e.xCpl, "Complemento");
    Gerador.wCampo(tcStr, "G05", "xBairro", 1, 60, 1, e.xBairro, "Bairro");
    Gerador.wCampo(tcStr, "G06", "xMun", 2, 60, 1, e.xMun, "Nome do município");
    Gerador.wCampo(tcStr, "G07", "UF", 2, 2, 1, e.UF, "Sigla da UF");
    // Reached just when the group is open, so a document without a delivery address never gets
    // this alert. The UF is written as it stands either way.
    if (!ValidarUF(e.UF)) Gerador.wAlerta("G07", "UF", "Sigla da UF", TGerador::ERR_MSG_INVALIDO);
    Gerador.wGrupo("/entrega");
}

// Items go out in list order with the nItem they already hold; nothing is renumbered or sorted
// here, so the caller must have numbered them.
void TCFeW::GerarDet() {
    for (TDetCollectionItem& det : CFe.Det) {
        Gerador.wGrupo("det nItem=\"" + IntToStr(det.nItem) + "\"", "H01");
        GerarProd(det);
        GerarImposto(det);
        Gerador.wCampo(tcStr, "V01", "infAdProd", 1, 500, 0, det.infAdProd, "Informações adicionais do Produto");
        Gerador.wGrupo("/det");
    }
    // Checked after the loop, and it cuts nothing: 501 items are all written and add one alert,
    // 500 add none.
    if (CFe.Det.Count() > 500)
        Gerador.wAlerta("H02", "nItem", "Numero do item", std::string(kMsgMaximoOcorrencias) + "500");
}

// Takes the item by non-const reference because it changes the document: indRegra is replaced on
// each call, whatever the caller had stored in it.
void TCFeW::GerarProd(TDetCollectionItem& det) {
    TProd& prod = det.Prod;
    // The calculation rule follows from the kind of product: fuel is truncated, anything else is
    // rounded. The same flag selects three or two decimals for vUnCom below, so the two choices
    // have to stay together.
    prod.indRegra = prod.EhCombustivel ? irTruncamento : irArredondamento;
    const bool desde010 = VersaoDesde(0.10);

    Gerador.wGrupo("prod", "I01");
    Gerador.wCampo(tcStr, "I02", "cProd", 1, 60, 1, prod.cProd, "Código do produto ou serviço");
    // From 0.10 a blank barcode is replaced by the literal "SEM GTIN", whose 8 characters just
    // meet the minimum length given to the field. Older layouts pass the blank value on. The
    // replacement is a local copy; prod.cEAN is not changed.
    const std::string cEAN = desde010 && Trim(prod.cEAN).empty() ? std::string("SEM GTIN") : prod.cEAN;
    Gerador.wCampo(tcStr, "I03", "cEAN", 8, 14, desde010 ? 1 : 0, cEAN, "Código de Barra do Item");
    Gerador.wCampo(tcStr, "I04", "xProd", 1, 120, 1, prod.xProd, "Descrição do Produto ou Serviço");
    Gerador.wCampo(tcStr, "I05", "NCM", 2, 8, desde010 ? 1 : 0, prod.NCM, "Código NCM");
    if (VersaoDesde(0.08))
        Gerador.wCampo(tcStr, "I05w", "CEST", 7, 7, 0, prod.CEST, "Código Identificador da Substitução Tributária");
    // Punctuation is removed before the four-character field is written: "5.102" becomes "5102".
    Gerador.wCampo(tcEsp, "I06", "CFOP", 4, 4, 1, SomenteDigitos(prod.CFOP), "CFOP");
    Gerador.wCampo(tcStr, "I07", "uCom", 1, 6, 1, prod.uCom, "Unidade Comercial");
    Gerador.wCampo(tcDe4, "I08", "qCom", 5, 15, 1, prod.qCom, "Quantidade Comercial");
    Gerador.wCampo(prod.EhCombustivel ? tcDe3 : tcDe2, "I09", "vUnCom", 3, 15, 1, prod.vUnCom,
                   "Valor Unitário de Comercialização");
    // vProd, and further down vItem and the two apportioned amounts, belong to the full form. The
    // application form sends quantity, unit price, calculation rule, discount and other expenses
    // instead of the item totals.
    if (Completo())
        Gerador.wCampo(tcDe2, "I10", "vProd", 3, 15, 1, double(prod.vProd), "Valor Total Bruto dos Produtos ou Serviços");
    Gerador.wCampo(tcStr, "I11", "indRegra", 1, 1, 1, IndRegraToStr(prod.indRegra), "Regra de cálculo do valor do item");
    Gerador.wCampo(tcDe2, "I12", "vDesc", 3, 15, 0, double(prod.vDesc), "Valor do desconto");
    Gerador.wCampo(tcDe2, "I13", "vOutro", 3, 15, 0, double(prod.vOutro), "Outras Despesas Acessórias");
    if (Completo()) {
        Gerador.wCampo(tcDe2, "I14", "vItem", 3, 15, 1, double(prod.vItem), "Valor líquido do Item");
        Gerador.wCampo(tcDe2, "I15", "vRatDesc", 3, 15, 0, double(prod.vRatDesc), "Rateio do desconto sobre subtotal");
        Gerador.wCampo(tcDe2, "I16", "vRatAcr", 3, 15, 0, double(prod.vRatAcr), "Rateio do acréscimo sobre subtotal");
    }
    // The field name travels as an attribute of the group and the text as its child tag. An empty
    // list writes nothing, as there is no enclosing group.
    for (const TobsFiscoDetCollectionItem& obs : prod.obsFiscoDet) {
        Gerador.wGrupo("obsFiscoDet xCampoDet=\"" + obs.xCampoDet + "\"", "I18");
        Gerador.wCampo(tcStr, "I19", "xTextoDet", 1, 60, 1, obs.xTextoDet, "Conteúdo do Campo");
        Gerador.wGrupo("/obsFiscoDet");
    }
    if (desde010) Gerador.wCampo(tcInt64, "I20", "cANP", 9, 9, 0, prod.cANP, "Código ANP referente ao Produto");
    Gerador.wGrupo("/prod");
}

// An item is taxed by ICMS or by ISSQN, never both, and cNatOp decides: zero or less takes the
// ICMS path, a positive value the ISSQN path. A service item therefore needs cNatOp filled, or its
// ISSQN values are ignored. The PIS and COFINS groups follow in both cases.
void TCFeW::GerarImposto(const TDetCollectionItem& det) {
    const TImposto& imposto = det.Imposto;
    Gerador.wGrupo("imposto", "M01");
    Gerador.wCampo(tcDe2, "M02", "vItem12741", 3, 15, 0, double(imposto.vItem12741),
                   "Valor aproximado dos tributos do Produto ou serviço – Lei 12741/12");
    if (imposto.ISSQN.cNatOp <= 0)
        GerarICMS(imposto.ICMS);
    else
        GerarISSQN(imposto.ISSQN);
    GerarPIS(imposto.PIS);
    GerarPISST(imposto.PISST);
    GerarCOFINS(imposto.COFINS);
    GerarCOFINSST(imposto.COFINSST);
    Gerador.wGrupo("/imposto");
}

// Works in two steps: the issuer's regime and the item's code select a group, then the switch
// below writes it. Under RTRegimeNormal the CST is read; under any other regime the CSOSN is, and
// the CST is ignored. A code found in neither list leaves the outer ICMS group empty, with no
// alert.
void TCFeW::GerarICMS(const TICMS& icms) {
    enum { Nenhum, ICMS00, ICMS40, ICMSSN102, ICMSSN900 } grupo = Nenhum;
    if (CFe.Emit.cRegTrib == RTRegimeNormal) {
        switch (icms.CST) {
            case cst00: case cst20: case cst90: case cst01: case cst12: case cst13: case cst14: case cst21:
            case cst72: case cst73: case cst74:
                grupo = ICMS00;
                break;
            case cst30: case cst40: case cst41: case cst50: case cst60: case cst61:
                grupo = ICMS40;
                break;
            default:
                break;
        }
    } else {
        switch (icms.CSOSN) {
            case csosn102: case csosn300: case csosn400: case csosn500: grupo = ICMSSN102; break;
            case csosn900: grupo = ICMSSN900; break;
            default: break;
        }
    }

    // The lambdas hold the fields that the four groups share, so that each field's code and limits
    // are written once. The order of the calls in each case is the order of the tags.
    auto orig = [&] {
        Gerador.wCampo(tcStr, "N06", "Orig", 1, 1, 1, OrigemMercadoriaToStr(icms.orig), "Origem da mercadoria");
    };
    auto cst = [&] {
        Gerador.wCampo(tcStr, "N07", "CST", 2, 2, 1, CSTIcmsToStr(icms.CST), "Código da situação tributária");
    };
    auto csosn = [&] {
        Gerador.wCampo(tcStr, "N10", "CSOSN", 3, 3, 1, CSOSNIcmsToStr(icms.CSOSN),
                       "Código de Situação da Operação – Simples Nacional");
    };
    // Rate and amount go together, but the amount is kept for the full form; in the application
    // form a taxed group ends at pICMS.
    auto aliquota = [&] {
        Gerador.wCampo(tcDe2, "N08", "pICMS", 3, 5, 1, double(icms.pICMS), "Alíquota do imposto");
        if (Completo()) Gerador.wCampo(tcDe2, "N09", "vICMS", 3, 15, 1, double(icms.vICMS), "Valor do ICMS");
    };

    Gerador.wGrupo("ICMS", "N01");
    switch (grupo) {
        case ICMS00:
            Gerador.wGrupo("ICMS00", "N02");
            orig();
            cst();
            aliquota();
            Gerador.wGrupo("/ICMS00");
            break;
        case ICMS40:
            Gerador.wGrupo("ICMS40", "N03");
            orig();
            cst();
            Gerador.wGrupo("/ICMS40");
            break;
        case ICMSSN102:
            Gerador.wGrupo("ICMSSN102", "N04");
            orig();
            csosn();
            Gerador.wGrupo("/ICMSSN102");
            break;
        case ICMSSN900:
            Gerador.wGrupo("ICMSSN900", "N05");
            orig();
            csosn();
            aliquota();
            Gerador.wGrupo("/ICMSSN900");
            break;
        case Nenhum:
            break;
    }
    Gerador.wGrupo("/ICMS");
}

// The CST selects the group. Codes 01, 02 and 05 are taxed by percentage, 03 by quantity, and 04,
// 06 to 09 and 49 carry the code alone. The remaining codes go to PISOutr, which looks at the
// values to choose between percentage and quantity.
void TCFeW::GerarPIS(const TPIS& pis) {
    Gerador.wGrupo("PIS", "Q01");
    auto cst = [&] {
        Gerador.wCampo(tcStr, "Q07", "CST", 2, 2, 1, CstPisToStr(pis.CST), "Código da situação tributária");
    };
    // The minimum length is a parameter because the groups do not agree on it: PISAliq passes 1,
    // PISQtde and PISOutr pass 3. The same holds for the quantity below.
    auto valor = [&](int min) {
        if (Completo()) Gerador.wCampo(tcDe2, "Q10", "vPIS", min, 15, 1, double(pis.vPIS), "Valor do PIS");
    };
    auto base = [&] {
        Gerador.wCampo(tcDe2, "Q08", "vBC", 3, 15, 1, double(pis.vBC), kDescVBC);
        Gerador.wCampo(tcDe4, "Q09", "pPIS", 5, 5, 1, double(pis.pPIS), "Alíquota do PIS (em percentual)");
    };
    auto quantidade = [&](int min) {
        Gerador.wCampo(tcDe4, "Q11", "qBCProd", min, 16, 1, double(pis.qBCProd), kDescQBCProd);
        Gerador.wCampo(tcDe4, "Q12", "vAliqProd", 5, 15, 1, double(pis.vAliqProd), kDescVAliqProd);
    };
    switch (pis.CST) {
        case pis01: case pis02: case pis05:
            Gerador.wGrupo("PISAliq", "Q02");
            cst();
            base();
            valor(1);
            Gerador.wGrupo("/PISAliq");
            break;
        case pis03:
            Gerador.wGrupo("PISQtde", "Q03");
            cst();
            quantidade(1);
            valor(3);
            Gerador.wGrupo("/PISQtde");
            break;
        case pis04: case pis06: case pis07: case pis08: case pis09:
            Gerador.wGrupo("PISNT", "Q04");
            cst();
            Gerador.wGrupo("/PISNT");
            break;
        case pis49:
            Gerador.wGrupo("PISSN", "Q05");
            cst();
            Gerador.wGrupo("/PISSN");
            break;
        default: {  // 50 and every later code
            // Quantity wins when both pairs are filled. With vBC 100, pPIS 1.65 and no quantity,
            // the sum is 0 and vBC and pPIS are written. Add a qBCProd of 10 and the sum is 10:
            // the alert is raised, qBCProd and vAliqProd are written, and vBC and pPIS are left
            // out.
            const bool porQuantidade = pis.vAliqProd + pis.qBCProd > 0;
            if (pis.pPIS + pis.vBC > 0 && porQuantidade)
                Gerador.wAlerta("Q06", "PISOutr", "Grupo PIS outras operações",
                                "As TAG <vBC> e <pPIS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                                "<vAliqProd>");
            Gerador.wGrupo("PISOutr", "Q06");
            cst();
            if (porQuantidade)
                quantidade(5);
            else
                base();
            valor(3);
            Gerador.wGrupo("/PISOutr");
            break;
        }
    }
    Gerador.wGrupo("/PIS");
}

// Optional group, unlike PIS: it is skipped unless one of its five values is above zero.
void TCFeW::GerarPISST(const TPISST& st) {
    if (!(st.vBc > 0 || st.pPis > 0 || st.qBCProd > 0 || st.vAliqProd > 0 || st.vPIS > 0)) return;
    Gerador.wGrupo("PISST", "R01");
    // Same precedence as in PISOutr, but without an alert: if either quantity value is filled, the
    // percentage pair is dropped silently. An item with just vPIS filled has a sum of 0 and takes
    // the percentage branch.
    if (st.vAliqProd + st.qBCProd <= 0) {
        Gerador.wCampo(tcDe2, "R02", "vBC", 3, 15, 0, double(st.vBc), kDescVBC);
        Gerador.wCampo(tcDe4, "R03", "pPIS", 5, 5, 0, double(st.pPis), "Alíquota do PIS (em percentual)");
    } else {
        Gerador.wCampo(tcDe4, "R04", "qBCProd", 5, 16, 0, double(st.qBCProd), kDescQBCProd);
        Gerador.wCampo(tcDe4, "R05", "vAliqProd", 5, 15, 0, double(st.vAliqProd), kDescVAliqProd);
    }
    if (Completo()) Gerador.wCampo(tcDe2, "R06", "vPIS", 3, 15, 1, double(st.vPIS), "Valor do PIS");
    Gerador.wGrupo("/PISST");
}

// Follows the same scheme as GerarPIS: the same code numbers lead to the matching groups, and the
// lambdas keep the shared fields in one place. A change to how codes map to groups in one method
// most likely concerns the other too.
void TCFeW::GerarCOFINS(const TCOFINS& cofins) {
    Gerador.wGrupo("COFINS", "S01");
    auto cst = [&] {
        Gerador.wCampo(tcStr, "S07", "CST", 2, 2, 1, CstCofinsToStr(cofins.CST), "Código da situação tributária");
    };
    auto valor = [&] {
        if (Completo()) Gerador.wCampo(tcDe2, "S10", "vCOFINS", 3, 15, 1, double(cofins.vCOFINS), "Valor do COFINS");
    };
    auto base = [&] {
        Gerador.wCampo(tcDe2, "S08", "vBC", 3, 15, 1, double(cofins.vBC), kDescVBC);
        Gerador.wCampo(tcDe4, "S09", "pCOFINS", 5, 5, 1, double(cofins.pCOFINS), "Alíquota da COFINS (em percentual)");
    };
    auto quantidade = [&] {
        Gerador.wCampo(tcDe4, "S11", "qBCProd", 5, 16, 1, double(cofins.qBCProd), kDescQBCProd);
        Gerador.wCampo(tcDe4, "S12", "vAliqProd", 5, 15, 1, double(cofins.vAliqProd), kDescVAliqProd);
    };
    switch (cofins.CST) {
        case cof01: case cof02: case cof05:
            Gerador.wGrupo("COFINSAliq", "S02");
            cst();
            base();
            valor();
            Gerador.wGrupo("/COFINSAliq");
            break;
        case cof03:
            Gerador.wGrupo("COFINSQtde", "S03");
            cst();
            quantidade();
            valor();
            Gerador.wGrupo("/COFINSQtde");
            break;
        case cof04: case cof06: case cof07: case cof08: case cof09:
            Gerador.wGrupo("COFINSNT", "S04");
            cst();
            Gerador.wGrupo("/COFINSNT");
            break;
        case cof49:
            Gerador.wGrupo("COFINSSN", "S05");
            cst();
            Gerador.wGrupo("/COFINSSN");
            break;
        default: {  // 50 and every later code
            // Decided as in PISOutr: any positive quantity or per-unit value selects the quantity
            // pair, and values in both pairs add an alert while the percentage pair is left out.
            const bool porQuantidade = cofins.vAliqProd + cofins.qBCProd > 0;
            if (cofins.pCOFINS + cofins.vBC > 0 && porQuantidade)
                Gerador.wAlerta("S06", "COFINSOutr", "Grupo COFINS outras operações",
                                "As TAG <vBC> e <pCOFINS> não podem ser informadas em conjunto com as TAG <qBCProd> e "
                                "<vAliqProd>");
            Gerador.wGrupo("COFINSOutr", "S06");
            cst();
            if (porQuantidade)
                quantidade();
            else
                base();
            valor();
            Gerador.wGrupo("/COFINSOutr");
            break;
        }
    }
    Gerador.wGrupo("/COFINS");
}

// Counterpart of GerarPISST: skipped when its five values are all zero, with quantity taking
// precedence over percentage when both are filled.
void TCFeW::GerarCOFINSST(const TCOFINSST& st) {
    if (!(st.vBC > 0 || st.pCOFINS > 0 || st.qBCProd > 0 || st.vAliqProd > 0 || st.vCOFINS > 0)) return;
    Gerador.wGrupo("COFINSST", "T01");
    if (st.vAliqProd + st.qBCProd <= 0) {
        Gerador.wCampo(tcDe2, "T02", "vBC", 3, 15, 0, double(st.vBC), kDescVBC);
        Gerador.wCampo(tcDe4, "T03", "pCOFINS", 5, 5, 0, double(st.pCOFINS), "Alíquota da COFINS (em percentual)");
    } else {
        Gerador.wCampo(tcDe4, "T04", "qBCProd", 4, 16, 0, double(st.qBCProd), kDescQBCProd);
        Gerador.wCampo(tcDe4, "T05", "vAliqProd", 4, 15, 0, double(st.vAliqProd), kDescVAliqProd);
    }
    if (Completo()) Gerador.wCampo(tcDe2, "T06", "vCOFINS", 1, 15, 0, double(st.vCOFINS), "Valor do COFINS");
    Gerador.wGrupo("/COFINSST");
}

// Reached from GerarImposto when cNatOp is positive. That alone does not open the group: one of
// the deduction, base, rate or tax amount must be above zero. The application form sends the
// deduction and the rate and leaves the base and the tax amount to the full form.
void TCFeW::GerarISSQN(const TISSQN& iss) {
    if (!(iss.vDeducISSQN > 0 || iss.vBC > 0 || iss.vAliq > 0 || iss.vISSQN > 0)) return;
    Gerador.wGrupo("ISSQN", "U01");
    Gerador.wCampo(tcDe2, "U02", "vDeducISSQN", 3, 15, 1, double(iss.vDeducISSQN), "Valor das deduções para ISSQN");
    if (Completo())
        Gerador.wCampo(tcDe2, "U03", "vBC", 3, 15, 1, double(iss.vBC), "Valor da Base de Cálculo do ISSQN");
    Gerador.wCampo(tcDe2, "U04", "vAliq", 5, 5, 1, double(iss.vAliq), "Alíquota");
    if (Completo())
        Gerador.wCampo(tcDe2, "U05", "vISSQN", 3, 15, 1, double(iss.vISSQN),
                       "Valor do Imposto sobre Serviço de Qualquer Natureza");
    Gerador.wCampo(tcInt, "U06", "cMunFG", 7, 7, 0, iss.cMunFG, "Código do Município FG");
    if (!ValidarCodigoMunicipio(iss.cMunFG))
        Gerador.wAlerta("U06", "cMunFG", "Código do Município FG", TGerador::ERR_MSG_INVALIDO);
    Gerador.wCampo(tcStr, "U07", "cListServ", 5, 5, 0, iss.cListServ, "Lista Prestação de Serviços");
    // The check runs just when the option is on and a code was given. The code is reduced to its
    // digits and compared as a number, so "14.01" is looked up as 1401; text with no digits falls
    // back to 0.
    if (Opcoes.ValidarListaServicos && !Trim(iss.cListServ).empty() &&
        !ValidarCListServ(StrToIntDef(SomenteDigitos(iss.cListServ), 0)))
        Gerador.wAlerta("U07", "cListServ", "Lista Prestação de Serviços", TGerador::ERR_MSG_INVALIDO);
    Gerador.wCampo(tcStr, "U08", "cServTribMun", 20, 20, 0, iss.cServTribMun, "Codigo de tributação pelo ISSQN do municipio");
    Gerador.wCampo(tcInt, "U09", "cNatOp", 2, 2, 1, iss.cNatOp, "Natureza da Operação de ISSQN");
    Gerador.wCampo(tcStr, "U10", "indIncFisc", 1, 1, 1, IndIncentivoToStr(iss.indIncFisc),
                   "Indicador de Incentivo Fiscal do ISSQN");
    Gerador.wGrupo("/ISSQN");
}

// The ICMS and ISSQN totals and vCFe belong to the full form. The application form sends the
// discount or surcharge on the subtotal, if there is one, and the approximate tax amount, which is
// written in both forms.
void TCFeW::GerarTotal() {
    const TTotal& total = CFe.Total;
    Gerador.wGrupo("total", "W01");
    if (Completo()) {
        const TICMSTot& t = total.ICMSTot;
        // The subgroup is skipped when its eight amounts are all zero, as can happen in a sale
        // made of services alone. Once one is positive, all eight tags are written, zeros
        // included. A total added to the group needs a place in this test as well.
        if (t.vICMS > 0 || t.vProd > 0 || t.vDesc > 0 || t.vPIS > 0 || t.vCOFINS > 0 || t.vPISST > 0 ||
            t.vCOFINSST > 0 || t.vOutro > 0) {
            Gerador.wGrupo("ICMSTot", "W02");
            Gerador.wCampo(tcDe2, "W03", "vICMS", 3, 15, 1, double(t.vICMS), "Valor do ICMS");
            Gerador.wCampo(tcDe2, "W04", "vProd", 3, 15, 1, double(t.vProd), "Valor Total Bruto dos Produtos ou Serviços");
            Gerador.wCampo(tcDe2, "W05", "vDesc", 3, 15, 1, double(t.vDesc), "Valor do desconto");
            Gerador.wCampo(tcDe2, "W06", "vPIS", 3, 15, 1, double(t.vPIS), "Valor do PIS");
            Gerador.wCampo(tcDe2, "W07", "vCOFINS", 3, 15, 1, double(t.vCOFINS), "Valor do COFINS");
            Gerador.wCampo(tcDe2, "W08", "vPISST", 3, 15, 1, double(t.vPISST), "Valor do PIS ST");
            Gerador.wCampo(tcDe2, "W09", "vCOFINSST", 3, 15, 1, double(t.vCOFINSST), "Valor do COFINS ST");
            Gerador.wCampo(tcDe2, "W10", "vOutro", 3, 15, 1, double(t.vOutro), "Outras Despesas Acessórias");
            Gerador.wGrupo("/ICMSTot");
        }
        Gerador.wCampo(tcDe2, "W11", "vCFe", 3, 15, 1, double(total.vCFe), "Valor Total do CF-e");
        const TISSQNtot& s = total.ISSQNtot;
        // The same rule for the service totals: one positive amount brings in all six tags.
        if (s.vBC > 0 || s.vISS > 0 || s.vPIS > 0 || s.vCOFINS > 0 || s.vPISST > 0 || s.vCOFINSST > 0) {
            Gerador.wGrupo("ISSQNtot", "W12");
            Gerador.wCampo(tcDe2, "W13", "vBC", 3, 15, 1, double(s.vBC), "Valor da BC do ICMS");
            Gerador.wCampo(tcDe2, "W14", "vISS", 3, 15, 1, double(s.vISS), "Valor do Imposto sobre Serviço");
            Gerador.wCampo(tcDe2, "W15", "vPIS", 3, 15, 1, double(s.vPIS), "Valor do PIS");
            Gerador.wCampo(tcDe2, "W16", "vCOFINS", 3, 15, 1, double(s.vCOFINS), "Valor do COFINS");
            Gerador.wCampo(tcDe2, "W17", "vPISST", 3, 15, 1, double(s.vPISST), "Valor do PIS ST");
            Gerador.wCampo(tcDe2, "W18", "vCOFINSST", 3, 15, 1, double(s.vCOFINSST), "Valor do COFINS ST");
            Gerador.wGrupo("/ISSQNtot");
        }
    }
    const TDescAcrEntr& d = total.DescAcrEntr;
    // Outside the full-form block on purpose of the layout: these two values are input from the
    // application, not results, so both forms carry them.
    if (d.vDescSubtot > 0 || d.vAcresSubtot > 0) {
        Gerador.wGrupo("DescAcrEntr", "W19");
        Gerador.wCampo(tcDe2, "W20", "vDescSubtot", 3, 15, 0, double(d.vDescSubtot), "Valor de Desconto sobre Subtotal");
        Gerador.wCampo(tcDe2, "W21", "vAcresSubtot", 3, 15, 0, double(d.vAcresSubtot), "Valor de Acréscimo sobre Subtotal");
        Gerador.wGrupo("/DescAcrEntr");
    }
    Gerador.wCampo(tcDe2, "W22", "vCFeLei12741", 3, 15, 1, double(total.vCFeLei12741),
                   "Valor aproximado dos tributos do CFe-SAT – Lei 12741/12.");
    Gerador.wGrupo("/total");
}

void TCFeW::GerarPagto() {
    Gerador.wGrupo("pgto", "WA01");
    // The limit only raises an alert: with 11 payments, all 11 are still written by the loop
    // below. Payments keep their list order.
    if (CFe.Pagto.Count() > 10)
        Gerador.wAlerta("WA02", "MP", "Grupo de informações sobre Pagamento do CFe",
                        std::string(kMsgMaximoOcorrencias) + "10");
    const bool desde009 = VersaoDesde(0.09);
    for (const TMPCollectionItem& mp : CFe.Pagto) {
        Gerador.wGrupo("MP", "WA02");
        Gerador.wCampo(tcStr, "WA03", "cMP", 2, 2, 0, CodigoMPToStr(mp.cMP), "Código do Meio de Pagamento");
        Gerador.wCampo(tcDe2, "WA04", "vMP", 3, 15, 1, double(mp.vMP), "Valor do Meio de Pagamento");
        Gerador.wCampo(tcInt, "WA05", "cAdmC", 3, 3, 0, mp.cAdmC, "Credenciadora de cartão de débito ou crédito");
        // Its code, WA07, is higher than that of vTroco, WA06, yet it is written earlier: it
        // belongs to each payment, whereas the change is given once, after the last MP group.
        if (desde009) Gerador.wCampo(tcStr, "WA07", "cAut", 1, 20, 0, mp.cAut, "Número da Autorização");
        Gerador.wGrupo("/MP");
    }
    if (Completo()) Gerador.wCampo(tcDe2, "WA06", "vTroco", 3, 15, 1, double(CFe.Pagto.vTroco), "Valor do troco");
    Gerador.wGrupo("/pgto");
}

// Omitted when there is neither complementary text nor an observation in InfAdic's own list. That
// list is separate from CFe.obsFisco, which GerarObsFisco writes and which plays no part in this
// test.
void TCFeW::GerarInfAdic() {
    const TInfAdic& adic = CFe.InfAdic;
    if (Trim(adic.infCpl).empty() && adic.obsFisco.Count() == 0) return;
    Gerador.wGrupo("infAdic", "Z01");
    // Space removal is switched off for this one field so that the spacing of the free text
    // survives, then put back to the value it had. The option lives in the shared generator, so
    // leaving it off would affect the fields written afterwards.
    const bool retirarEspacos = Gerador.Opcoes.RetirarEspacos;
    Gerador.Opcoes.RetirarEspacos = false;
    Gerador.wCampo(tcStr, "Z02", "infCpl", 1, 5000, 0, adic.infCpl,
                   "Informações complementares de interesse do Contribuinte");
    Gerador.Opcoes.RetirarEspacos = retirarEspacos;
    // The layouts before 0.08 keep the observations here; GerarXml handles the later ones. The two
    // version tests must remain exact opposites, or observations would be written twice or lost.
    if (Completo() && !VersaoDesde(0.08)) GerarObsFiscoCFe(Gerador, adic.obsFisco, {"Z03", "Z03", "Z04", "Z05"});
    Gerador.wGrupo("/infAdic");
}

// Writes the document-level list with the ZA codes. The shared routine is the one GerarInfAdic
// calls with the Z codes; just the list and the field codes differ. The caller makes the form and
// version tests, as none is made here.
void TCFeW::GerarObsFisco() { GerarObsFiscoCFe(Gerador, CFe.obsFisco, {"ZA01", "ZA01", "ZA02", "ZA03"}); }

}  // namespace vantre
