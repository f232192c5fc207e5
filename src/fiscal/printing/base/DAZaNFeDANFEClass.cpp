/*
 * Builds the longer texts of the DANFE: the details appended to a product description, the
 * additional-information block of the note, and the percentages and column choices that depend on
 * options. Item texts flow through ManterinfAdProd, which extends the base version and adds the
 * tax estimate and the product-specific groups. Note texts flow through
 * ManterInformacoesDadosAdicionais, which joins the parts in a fixed order and only then turns
 * each ";" into a line break. A part that does not apply returns an empty text, so callers can
 * concatenate without testing. The tax percentage mode is shared by the item and note calculations
 * and must be chosen before a custom percentage is set.
 */
#include "fiscal/printing/base/DAZaNFeDANFEClass.h"

#include "base/Text.h"
#include "base/TextUtils.h"
#include "fiscal/model/DFeTexto.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnNFe.h"

namespace vantre {

namespace {

// Gives null outside the list, which the item methods below turn into an empty text. The pointer
// is valid only while the note's Det list stays unchanged.
const TDetCollectionItem* Item(const TNFe& nfe, int indice) {
    return indice >= 0 && indice < nfe.Det.Count() ? &nfe.Det[indice] : nullptr;
}

std::string Data(TDateTime d) { return FormatarDataHora(d, "DD/MM/YYYY"); }

// Pieces each followed by the separator, the whole led by it when not empty.
class Pecas {
public:
    explicit Pecas(std::string separador) : sep_(std::move(separador)) {}
    void Add(const std::string& peca) { texto_ += peca + sep_; }
    // With " - " as separator, the pieces A and B give " - A - B - ", and no pieces give an empty
    // text, so a group with nothing selected leaves no stray separator.
    std::string Texto() const { return texto_.empty() ? "" : sep_ + texto_; }

private:
    std::string sep_, texto_;
};

}  // namespace

// Leaving the custom mode discards its percentage, so coming back to ptPersonalizado starts from 0
// until a new value is set.
void TDAZaNFeDANFEClass::SetTributosPercentual(TpcnPercentualTributos valor) {
    tributosPercentual_ = valor;
    if (valor != ptPersonalizado) tributosPercentualPersonalizado_ = 0;
}

// The mode has to be set first: assigning 12.5 while the mode is ptValorNF stores 0, and switching
// to ptPersonalizado afterwards does not recover it.
void TDAZaNFeDANFEClass::SetTributosPercentualPersonalizado(double valor) {
    tributosPercentualPersonalizado_ = tributosPercentual_ == ptPersonalizado ? valor : 0;
}

// The base text obeys ExibeInforAdicProduto, but the parts added here do not depend on it. The tax
// estimate has its own option, and the five product groups share ImprimeDetalhamentoEspecifico.
std::string TDAZaNFeDANFEClass::ManterinfAdProd(const TNFe& aNFE, int inItem) const {
    std::string r = TDAZaDFeDANFeReport::ManterinfAdProd(aNFE, inItem) + ManterValAprox(aNFE, inItem);
    if (ImprimeDetalhamentoEspecifico)
        r += ManterVeiculos(aNFE, inItem) + ManterMedicamentos(aNFE, inItem) + ManterRastro(aNFE, inItem) +
             ManterArma(aNFE, inItem) + ManterCombustivel(aNFE, inItem);
    return r;
}

std::string TDAZaNFeDANFEClass::ManterValAprox(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (!item || !ExibeTotalTributosItem || item->Imposto.vTotTrib == 0) return "";
    const TProd& p = item->Prod;
    // For ptValorNF the base is the item's share of the note value, with charges, IPI and ICMS-ST
    // added and no discount taken off; other modes use the product value alone. With 18.00 of tax,
    // 80.00 of product and 20.00 of freight, the first gives 18.00% and the second 22.50%.
    const double base = tributosPercentual_ == ptValorNF
                            ? p.vProd + p.vFrete + p.vOutro + p.vSeg + item->Imposto.IPI.vIPI +
                                  item->Imposto.ICMS.vICMSST
                            : p.vProd;
    std::string r = SeparadorDetalhamentos() + "Val Aprox Tributos: " + FormatFloatBr(item->Imposto.vTotTrib, ",0.00");
    // A zero base would divide by zero, so the amount is then shown without a percentage.
    if (base != 0) r += " (" + FormatFloatBr(item->Imposto.vTotTrib * 100 / base, ",0.00") + "%)";
    return r;
}

std::string TDAZaNFeDANFEClass::ManterVeiculos(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    // The chassis number marks an item as a vehicle; when it is blank the whole group is skipped,
    // whatever the other fields hold.
    if (!item || Trim(item->Prod.veicProd.chassi).empty()) return "";
    const TveicProd& v = item->Prod.veicProd;
    Pecas p(SeparadorDetalhamentos());
    // DetVeiculos both selects the fields and sets their order, as the loop walks it. A selected
    // field is printed even when its value is blank, leaving just the label.
    for (TDetVeiculo d : DetVeiculos) {
        switch (d) {
            case dv_tpOp: p.Add("TIPO DA OPERAÇÃO: " + TipoOperacaoToDescricao(v.tpOP)); break;
            case dv_chassi: p.Add("CHASSI: " + v.chassi); break;
            case dv_cCor: p.Add("CÓDIGO DA COR: " + v.cCor); break;
            case dv_xCor: p.Add("NOME DA COR: " + v.xCor); break;
            case dv_pot: p.Add("POTÊNCIA DO MOTOR: " + v.pot); break;
            case dv_cilin: p.Add("CILINDRADAS: " + v.Cilin); break;
            case dv_pesoL: p.Add("PESO LÍQUIDO: " + v.pesoL); break;
            case dv_pesoB: p.Add("PESO BRUTO: " + v.pesoB); break;
            case dv_nSerie: p.Add("NÚMERO DE SÉRIE: " + v.nSerie); break;
            case dv_tpComb: p.Add("COMBUSTÍVEL: " + CombustivelVeiculoToDescricao(v.tpComb)); break;
            case dv_nMotor: p.Add("NÚMERO DO MOTOR: " + v.nMotor); break;
            case dv_CMT: p.Add("CAP. MÁX. TRAÇÃO: " + v.CMT); break;
            case dv_dist: p.Add("DISTÂNCIA ENTRE EIXOS: " + v.dist); break;
            case dv_anoMod: p.Add("ANO DO MODELO: " + std::to_string(v.anoMod)); break;
            case dv_anoFab: p.Add("ANO DE FABRICAÇÃO: " + std::to_string(v.anoFab)); break;
            case dv_tpPint: p.Add("TIPO DE PINTURA: " + v.tpPint); break;
            case dv_tpVeic: p.Add("TIPO DE VEÍCULO: " + TipoVeiculoToDescricao(v.tpVeic)); break;
            case dv_espVeic: p.Add("ESPÉCIE DO VEÍCULO: " + EspecieVeiculoToDescricao(v.espVeic)); break;
            case dv_VIN: p.Add("VIN (CHASSI): " + VINToDescricao(v.VIN)); break;
            case dv_condVeic: p.Add("CONDIÇÃO DO VEÍCULO: " + CondicaoVeiculoToDescricao(v.condVeic)); break;
            case dv_cMod: p.Add("CÓDIGO MARCA MODELO: " + v.cMod); break;
            case dv_cCorDENATRAN: p.Add("CÓDIGO COR DENATRAN: " + CorVeiculoToDescricao(v.cCorDENATRAN)); break;
            case dv_lota: p.Add("CAPACIDADE MÁXIMA DE LOTAÇÃO: " + std::to_string(v.lota)); break;
            case dv_tpRest: p.Add("RESTRIÇÃO: " + RestricaoVeiculoToDescricao(v.tpRest)); break;
        }
    }
    return p.Texto();
}

std::string TDAZaNFeDANFEClass::ManterMedicamentos(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (!item || item->Prod.med.Count() == 0) return "";
    // The options are tested per field, so the order of the pieces is fixed by the statements
    // below and not by the option set.
    auto tem = [&](TDetMedicamento m) { return DetMedicamentos.count(m) > 0; };
    Pecas p(SeparadorDetalhamentos());
    for (int i = 0; i < item->Prod.med.Count(); ++i) {
        const TmedCollectionItem& m = item->Prod.med[i];
        // Before layout 4.00 the medicine group carries the lot, quantity and dates itself. From
        // 4.00 on it carries the ANVISA code, and lots are printed by ManterRastro.
        if (aNFE.infNFe.Versao < 4.0) {
            if (tem(dm_nLote)) p.Add("LOTE: " + m.nLote);
            if (tem(dm_qLote)) p.Add("QTD: " + FormatFloatBr(m.qLote, ",0.000"));
            if (tem(dm_dFab)) p.Add("FAB: " + Data(m.dFab));
            if (tem(dm_dVal)) p.Add("VAL: " + Data(m.dVal));
        } else {
            // The ANVISA code does not depend on DetMedicamentos, so it appears even when no
            // medicine field is selected.
            p.Add("C.P. ANVISA " + m.cProdANVISA);
        }
        // The maximum consumer price applies to both layouts and is left out when it is zero.
        if (tem(dm_vPMC) && m.vPMC > 0) p.Add("PMC: R$" + FormatFloatBr(m.vPMC, ",0.00"));
    }
    return p.Texto();
}

// Prints one run of pieces per lot, all in a single text. The layout version is not consulted, so
// tracking data is shown wherever the item has it.
std::string TDAZaNFeDANFEClass::ManterRastro(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (!item || DetRastros.empty() || item->Prod.rastro.Count() == 0) return "";
    auto tem = [&](TDetRastro r) { return DetRastros.count(r) > 0; };
    Pecas p(SeparadorDetalhamentos());
    for (int i = 0; i < item->Prod.rastro.Count(); ++i) {
        const TRastroCollectionItem& r = item->Prod.rastro[i];
        if (tem(dr_nLote)) p.Add("LOTE: " + r.nLote);
        if (tem(dr_qLote)) p.Add("QTD: " + FormatFloatBr(r.qLote, ",0.00"));
        if (tem(dr_dFab)) p.Add("FAB: " + Data(r.dFab));
        if (tem(dr_dVal)) p.Add("VAL: " + Data(r.dVal));
        // The aggregation code needs both the option and a value, unlike the fields above, which
        // need only the option.
        if (tem(dr_cAgreg) && !Trim(r.cAgreg).empty()) p.Add("C.AGREGAÇÃO: " + r.cAgreg);
    }
    return p.Texto();
}

// Each weapon adds up to four pieces, and all the weapons of the item share one leading separator.
std::string TDAZaNFeDANFEClass::ManterArma(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    if (!item || item->Prod.arma.Count() == 0) return "";
    auto tem = [&](TDetArmamento a) { return DetArmamentos.count(a) > 0; };
    Pecas p(SeparadorDetalhamentos());
    for (int i = 0; i < item->Prod.arma.Count(); ++i) {
        const TarmaCollectionItem& a = item->Prod.arma[i];
        if (tem(da_tpArma)) p.Add("TIPO DE ARMA: " + TipoArmaToDescricao(a.tpArma));
        if (tem(da_nSerie)) p.Add("No. SÉRIE ARMA: " + a.nSerie);
        if (tem(da_nCano)) p.Add("No. SÉRIE CANO: " + a.nCano);
        if (tem(da_descr)) p.Add("DESCRIÇÃO ARMA: " + a.descr);
    }
    return p.Texto();
}

std::string TDAZaNFeDANFEClass::ManterCombustivel(const TNFe& aNFE, int inItem) const {
    const TDetCollectionItem* item = Item(aNFE, inItem);
    // A positive ANP product code marks the item as fuel. Without it neither the CIDE nor the pump
    // data is looked at.
    if (!item || item->Prod.comb.cProdANP <= 0) return "";
    const TComb& c = item->Prod.comb;
    auto tem = [&](TDetCombustivel d) { return DetCombustiveis.count(d) > 0; };
    Pecas p(SeparadorDetalhamentos());
    if (tem(dc_cProdANP)) p.Add("CÓD. PRODUTO ANP: " + std::to_string(c.cProdANP));
    if (tem(dc_CODIF) && !Trim(c.CODIF).empty()) p.Add("AUTORIZAÇÃO/CODIF: " + c.CODIF);
    if (tem(dc_qTemp) && c.qTemp > 0) p.Add("QTD. FATURADA TEMP. AMBIENTE: " + FormatFloatBr(c.qTemp, ",0.0000"));
    if (tem(dc_UFCons)) p.Add("UF DE CONSUMO: " + c.UFcons);
    // The three CIDE pieces stand or fall with the taxed quantity: when that is zero, rate and
    // value are skipped even if selected.
    if (c.CIDE.qBCProd > 0) {
        if (tem(dc_qBCProd)) p.Add("BASE DE CÁLCULO CIDE: " + FormatFloatBr(c.CIDE.qBCProd, ",0.0000"));
        if (tem(dc_vAliqProd)) p.Add("ALÍQUOTA CIDE: " + FormatFloatBr(c.CIDE.vAliqProd, ",0.0000"));
        if (tem(dc_vCIDE)) p.Add("VALOR CIDE: " + FormatFloatBr(c.CIDE.vCIDE, ",0.00"));
    }
    const Tencerrante& e = c.encerrante;
    // A positive nozzle number means pump readings are present. They are printed whatever
    // DetCombustiveis selects, under a heading that is a piece of its own; only the pump number is
    // optional.
    if (e.nBico > 0) {
        p.Add("ENCERRANTE");
        p.Add("BICO: " + std::to_string(e.nBico));
        if (e.nBomba > 0) p.Add("BOMBA: " + std::to_string(e.nBomba));
        p.Add("TANQUE: " + std::to_string(e.nTanque));
        p.Add("NO INÍCIO: " + FormatFloatBr(e.vEncIni, ",0.000"));
        p.Add("NO FINAL: " + FormatFloatBr(e.vEncFin, ",0.000"));
    }
    return p.Texto();
}

// Returns either the amount or its percentage of the gross item value, so the caller needs the
// same option to label it. A discount of 10 on 2 units at 50 is 10 * 100 / 100 = 10.
double TDAZaNFeDANFEClass::ManterVDesc(double dvDesc, double dVUnCom, double dQCom) const {
    if (!ImprimeDescPorPercentual) return dvDesc;
    // A factor of zero or less gives 0, which also rules out a division by zero.
    return dvDesc > 0 && dVUnCom > 0 && dQCom > 0 ? dvDesc * 100 / (dVUnCom * dQCom) : 0;
}

std::string TDAZaNFeDANFEClass::ManterDocreferenciados(const TNFe& aNFE) const {
    const TNFrefCollection& refs = aNFE.Ide.NFref;
    if (!ExibeDadosDocReferenciados || refs.Count() == 0) return "";
    std::string r;
    // Writes a label once and then lists later values of the same kind behind it: two NF-e keys
    // give "NFe Ref.:(A), (B)". The search works because no label is contained in another, which
    // any new label has to respect.
    auto entrada = [&r](const std::string& rotulo, const std::string& valor) {
        if (r.empty())
            r = rotulo;
        else if (r.find(rotulo) != std::string::npos)
            r += ", ";
        else
            r += ", " + rotulo;
        r += "(" + valor + ")";
    };
    // The tests in the loop are independent, so one reference with several groups filled would add
    // an entry for each.
    for (int i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& ref = refs[i];
        if (!Trim(ref.refNFe).empty()) {
            const std::string d = SomenteNumeros(ref.refNFe);
            // In an access key the model follows the state (2 digits), year and month (4) and CNPJ
            // (14), so it sits at offset 20. Text with fewer than 22 digits has no model and is
            // labelled as an NF-e.
            const std::string modelo = d.size() >= 22 ? d.substr(20, 2) : "";
            entrada(modelo == "59" ? "CFe-SAT Ref.:" : modelo == "65" ? "NFCe Ref.:" : "NFe Ref.:",
                    FormatarChaveAcesso(ref.refNFe));
        }
        if (!Trim(ref.refCTe).empty()) entrada("CTe Ref.:", FormatarChaveAcesso(ref.refCTe));
        if (ref.RefECF.modelo != ECFModRefVazio)
            entrada("ECF Ref.:", "modelo: " + ECFModRefToStr(ref.RefECF.modelo) + " ECF: " + ref.RefECF.nECF +
                                     " COO: " + ref.RefECF.nCOO);
        if (!Trim(ref.RefNF.CNPJ).empty())
            entrada("NF Ref.:", "série: " + std::to_string(ref.RefNF.serie) + " número: " +
                                    std::to_string(ref.RefNF.nNF) + " emit: " + FormatarCNPJ(ref.RefNF.CNPJ) +
                                    " modelo: " + std::to_string(ref.RefNF.modelo));
        if (ref.RefNFP.nNF > 0)
            entrada("NFP Ref.:", "série: " + std::to_string(ref.RefNFP.serie) + " número: " +
                                     std::to_string(ref.RefNFP.nNF) + " modelo: " + ref.RefNFP.modelo + " emit: " +
                                     FormatarDocumento(ref.RefNFP.CNPJCPF) + " IE: " + ref.RefNFP.IE +
                                     " UF: " + CUFToUF(ref.RefNFP.cUF));
    }
    // The closing separator is added only when something was listed, to keep this block apart from
    // the authority's text that follows.
    return r.empty() ? "" : r + SeparadorDetalhamentos();
}

// The semicolons in these texts mark line ends, which ManterInformacoesDadosAdicionais converts.
// Normal emission prints nothing, DPEC has its own wording with start time and reason, and the
// remaining emission types share one notice.
std::string TDAZaNFeDANFEClass::ManterContingencia(const TNFe& aNFE) const {
    switch (aNFE.Ide.tpEmis) {
        case teNormal: return "";
        case teDPEC:
            return "DANFE IMPRESSO EM CONTINGÊNCIA - DPEC REGULARMENTE RECEBIDA PELA RECEITA FEDERAL DO BRASIL;"
                   "DATA/HORA INÍCIO: " +
                   (aNFE.Ide.dhCont.IsZero() ? std::string(" ") : FormatarDataHora(aNFE.Ide.dhCont)) + ";" +
                   "MOTIVO CONTINGÊNCIA: " + (Trim(aNFE.Ide.xJust).empty() ? std::string(" ") : aNFE.Ide.xJust) +
                   ";";
        default: return "DANFE EM CONTINGÊNCIA, IMPRESSO EM DECORRÊNCIA DE PROBLEMAS TÉCNICOS;";
    }
}

// Gives the tax share for the whole note: 15 of tax on a base of 120 is 12.5. A base of zero or
// less gives 0, and the custom mode returns its stored percentage without looking at the amounts.
double TDAZaNFeDANFEClass::ManterVTribPerc(double dVTotTrib, double dVProd, double dVNF) const {
    switch (tributosPercentual_) {
        case ptValorProdutos: return dVProd > 0 ? dVTotTrib * 100 / dVProd : 0;
        case ptValorNF: return dVNF > 0 ? dVTotTrib * 100 / dVNF : 0;
        case ptPersonalizado: return tributosPercentualPersonalizado_;
    }
    return 0;
}

// Value matters only in the idaiComValor mode, where zero or a negative amount hides the column.
bool TDAZaNFeDANFEClass::ManterColunaDesconto(double Value) const {
    switch (ImprimeDescAcrescItem) {
        case idaiSempre: return true;
        case idaiNunca: return false;
        case idaiComValor: return Value > 0;
    }
    return false;
}

std::string TDAZaNFeDANFEClass::ManterProtocolo(const TNFe& aNFE) const {
    // Status 100 is SEFAZ's answer for an authorised note. The protocol is added here just for
    // these two contingency types; with any other type or status the text is empty.
    if ((aNFE.Ide.tpEmis == teContingencia || aNFE.Ide.tpEmis == teFSDA) && aNFE.procNFe.cStat == 100)
        return "PROTOCOLO DE AUTORIZAÇÃO DE USO: " + aNFE.procNFe.nProt + " " +
               FormatarDataHora(aNFE.procNFe.dhRecbto) + ";";
    return "";
}

std::string TDAZaNFeDANFEClass::ManterSuframa(const TNFe& aNFE) const {
    if (Trim(aNFE.Dest.ISUF).empty() || !ExibeDadosInscricaoSuframa) return "";
    return "INSCRIÇÃO SUFRAMA: " + aNFE.Dest.ISUF + ";";
}

// Applies only when payments are configured to appear among the additional information.
std::string TDAZaNFeDANFEClass::ManterPagamentos(const TNFe& aNFE) const {
    if (ExibeCampoDePagamento != eipAdicionais || aNFE.pag.Count() == 0) return "";
    std::string r;
    for (int i = 0; i < aNFE.pag.Count(); ++i) {
        const TpagCollectionItem& p = aNFE.pag[i];
        // The first payment opens the parenthesis and later ones are joined by a comma; the return
        // closes it once after the last.
        r += (i ? ", " : "Pagamento(s): (") + FormaPagamentoToDescricao(p.tPag, p.xPag) + " R$" +
             FormatFloatBr(p.vPag, ",0.00");
    }
    return r + ")" + SeparadorDetalhamentos();
}

std::string TDAZaNFeDANFEClass::ManterInformacoesDadosAdicionais(const TNFe& aNFE) const {
    // The order of these calls is the printed order: protocol first, contingency notice last.
    // ManterInfAdFisco looks ahead to the complementary text when it decides on its "; ", so the
    // two belong in this sequence.
    const std::string r = ManterProtocolo(aNFE) + ManterSuframa(aNFE) + ManterPagamentos(aNFE) +
                          ManterDocreferenciados(aNFE) + ManterInfAdFisco(aNFE) + ManterObsFisco(aNFE) +
                          ManterProcreferenciado(aNFE) + ManterInfContr(aNFE) + ManterInfCompl(aNFE) +
                          ManterContingencia(aNFE);
    // Converting after joining also breaks lines at semicolons typed in the note's own texts. The
    // "; " endings leave a space at the start of the next line.
    return StringReplaceAll(r, ";", "\r\n");
}

}  // namespace vantre
