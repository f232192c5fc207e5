// The item sections of the NF-e's INI form: the product with its detail groups and the item's
// taxes and observations.

#include "fiscal/transport/component/NFeIniCampos.h"

namespace vantre::nfeini {

namespace {

using TDet = TDetCollectionItem;


// ---- Produto ------------------------------------------------------------------------------------

std::span<const Campo<TDet>> CamposProduto() {
    using O = TDet;
    // Each row ties an INI key to a member: the key as written, the names accepted on reading in
    // order of preference, the format, the member, a default, flags, a condition and a fallback.
    // Row order matters: uTrib, qTrib and vUnTrib fall back to uCom, qCom and vUnCom, so those
    // three must stay above them. With uCom "UN" and no uTrib in the section, uTrib becomes "UN"
    // as well.
    static const Campo<O> c[] = {
        {"nItem", {}, Formato::Inteiro, NFEINI_REF(Prod.nItem), {}, kNaoLido},  // the reader sets n
        {"infAdProd", {}, Formato::Texto, NFEINI_REF(infAdProd)},
        {"cProd", {"cProd", "Codigo"}, Formato::Texto, NFEINI_REF(Prod.cProd)},
        {"cEAN", {"cEAN", "EAN"}, Formato::Texto, NFEINI_REF(Prod.cEAN), {}, kSoPreenchido},
        {"cBarra", {}, Formato::Texto, NFEINI_REF(Prod.cBarra)},
        {"xProd", {"xProd", "Descricao"}, Formato::Texto, NFEINI_REF(Prod.xProd)},
        {"NCM", {}, Formato::Texto, NFEINI_REF(Prod.NCM)},
        {"CEST", {}, Formato::Texto, NFEINI_REF(Prod.CEST)},
        {"indEscala", {}, Formato::Codigo, NFEINI_COD(IndEscala, Prod.indEscala), ""},
        {"CNPJFab", {}, Formato::Texto, NFEINI_REF(Prod.CNPJFab)},
        {"cBenef", {}, Formato::Texto, NFEINI_REF(Prod.cBenef)},
        {"EXTIPI", {}, Formato::Texto, NFEINI_REF(Prod.EXTIPI)},
        {"CFOP", {}, Formato::Texto, NFEINI_REF(Prod.CFOP)},
        {"uCom", {"uCom", "Unidade"}, Formato::Texto, NFEINI_REF(Prod.uCom)},
        {"qCom", {"qCom", "Quantidade"}, Formato::Numero, NFEINI_REF(Prod.qCom)},
        {"vUnCom", {"vUnCom", "ValorUnitario"}, Formato::Double, NFEINI_REF(Prod.vUnCom)},
        {"vProd", {"vProd", "ValorTotal"}, Formato::Numero, NFEINI_REF(Prod.vProd)},
        {"cEANTrib", {}, Formato::Texto, NFEINI_REF(Prod.cEANTrib), {}, kSoPreenchido},
        {"cBarraTrib", {}, Formato::Texto, NFEINI_REF(Prod.cBarraTrib)},
        {"uTrib", {}, Formato::Texto, NFEINI_REF(Prod.uTrib), {}, 0, nullptr,
         [](O& o, const Contexto&) { o.Prod.uTrib = o.Prod.uCom; }},
        {"qTrib", {}, Formato::Numero, NFEINI_REF(Prod.qTrib), {}, 0, nullptr,
         [](O& o, const Contexto&) { o.Prod.qTrib = o.Prod.qCom; }},
        {"vUnTrib", {}, Formato::Double, NFEINI_REF(Prod.vUnTrib), {}, 0, nullptr,
         [](O& o, const Contexto&) { o.Prod.vUnTrib = o.Prod.vUnCom; }},
        NFEINI_NUM("vFrete", Prod.vFrete),
        NFEINI_NUM("vSeg", Prod.vSeg),
        {"vDesc", {"vDesc", "ValorDesconto"}, Formato::Numero, NFEINI_REF(Prod.vDesc)},
        NFEINI_NUM("vOutro", Prod.vOutro),
        {"IndTot", {}, Formato::Codigo, NFEINI_COD(IndicadorTotal, Prod.IndTot), "1"},
        {"xPed", {}, Formato::Texto, NFEINI_REF(Prod.xPed)},
        {"nItemPed", {}, Formato::Texto, NFEINI_REF(Prod.nItemPed)},
        {"nFCI", {}, Formato::Texto, NFEINI_REF(Prod.nFCI)},
        {"nRECOPI", {}, Formato::Texto, NFEINI_REF(Prod.nRECOPI)},
        NFEINI_NUM("pDevol", pDevol),
        NFEINI_NUM("vIPIDevol", vIPIDevol),
        NFEINI_NUM("vTotTrib", Imposto.vTotTrib),
    };
    // The span only points at the array, so the array has to be static: it is built on the first
    // call and then lives until the program ends. The other tables below rely on the same thing.
    return c;
}

// ---- Detail groups ------------------------------------------------------------------------------

std::span<const Campo<TNVECollectionItem>> CamposNVE() {
    using O = TNVECollectionItem;
    // The single text is both the content and the presence test: the writer ends its list at the
    // first empty NVE, the reader at the first section without one.
    static const Campo<O> c[] = {{"NVE", {}, Formato::Texto, NFEINI_REF(NVE)}};
    return c;
}

std::span<const Campo<TRastroCollectionItem>> CamposRastro() {
    using O = TRastroCollectionItem;
    // nLote decides whether an entry exists, on writing and on reading alike. dFab and dVal use
    // DataHora here, while the same keys in CamposMedicamento use Data, so the two tables cannot
    // share rows.
    static const Campo<O> c[] = {
        {"nLote", {}, Formato::Texto, NFEINI_REF(nLote)},
        NFEINI_NUM("qLote", qLote),
        {"dFab", {}, Formato::DataHora, NFEINI_REF(dFab)},
        {"dVal", {}, Formato::DataHora, NFEINI_REF(dVal)},
        {"cAgreg", {}, Formato::Texto, NFEINI_REF(cAgreg)},
    };
    return c;
}

std::span<const Campo<TDICollectionItem>> CamposDI() {
    using O = TDICollectionItem;
    // The reader looks for NumeroDI before nDi, and kNumeroDI in LerItem holds the same names, so
    // the presence test and the read look at the same keys. tpViaTransp and tpIntermedio carry a
    // condition that turns false when the value has no text code.
    static const Campo<O> c[] = {
        {"nDi", {"NumeroDI", "nDi"}, Formato::Texto, NFEINI_REF(nDi)},
        {"dDi", {"dDi", "DataRegistroDI"}, Formato::Data, NFEINI_REF(dDi)},
        {"xLocDesemb", {"xLocDesemb", "LocalDesembaraco"}, Formato::Texto, NFEINI_REF(xLocDesemb)},
        {"UFDesemb", {"UFDesemb", "UFDesembaraco"}, Formato::Texto, NFEINI_REF(UFDesemb)},
        {"dDesemb", {"dDesemb", "DataDesembaraco"}, Formato::Data, NFEINI_REF(dDesemb)},
        {"cExportador", {"cExportador", "CodigoExportador"}, Formato::Texto, NFEINI_REF(cExportador)},
        {"tpViaTransp", {}, Formato::Codigo, NFEINI_COD(TipoViaTransp, tpViaTransp), "", 0,
         [](const O& o, const Contexto&) { return !TipoViaTranspToStr(o.tpViaTransp).empty(); }},
        {"vAFRMM", {}, Formato::Numero, NFEINI_REF(vAFRMM), {}, 0,
         [](const O& o, const Contexto&) {
             // Holds for tvMaritima alone: with another transport route vAFRMM is left out even if
             // the member carries an amount.
             return !TipoViaTranspToStr(o.tpViaTransp).empty() && o.tpViaTransp == tvMaritima;
         }},
        {"tpIntermedio", {}, Formato::Codigo, NFEINI_COD(TipoIntermedio, tpIntermedio), "", 0,
         [](const O& o, const Contexto&) { return !TipoIntermedioToStr(o.tpIntermedio).empty(); }},
        {"CNPJ", {}, Formato::Texto, NFEINI_REF(CNPJ), {}, 0,
         [](const O& o, const Contexto&) {
             // The CNPJ describes a third party, so it is dropped when the item is imported on own
             // account (tiContaPropria) or when the kind has no text code. A further kind with a
             // code would pass, because just the one value is excluded.
             return !TipoIntermedioToStr(o.tpIntermedio).empty() && o.tpIntermedio != tiContaPropria;
         }},
        {"UFTerceiro", {}, Formato::Texto, NFEINI_REF(UFTerceiro), {}, 0,
         [](const O& o, const Contexto&) {
             // Must stay equal to the condition of CNPJ, so that the third party's number and
             // state appear or disappear together.
             return !TipoIntermedioToStr(o.tpIntermedio).empty() && o.tpIntermedio != tiContaPropria;
         }},
    };
    return c;
}

std::span<const Campo<TAdiCollectionItem>> CamposAdi() {
    using O = TAdiCollectionItem;
    // nSeqAdi falls back to Contexto::Numero, which LerItem sets to the position of the section
    // before it reads: the third section of a DI without nSeqAdi gets 3. Whoever reads this table
    // elsewhere has to set Numero first.
    static const Campo<O> c[] = {
        {"nAdicao", {"nAdicao", "NumeroAdicao"}, Formato::Estrito, NFEINI_REF(nAdicao)},
        {"nSeqAdi", {}, Formato::Inteiro, NFEINI_REF(nSeqAdi), {}, 0, nullptr,
         [](O& o, const Contexto& c) { o.nSeqAdi = c.Numero; }},
        {"cFabricante", {"cFabricante", "CodigoFabricante"}, Formato::Texto, NFEINI_REF(cFabricante)},
        {"vDescDI", {"vDescDI", "DescontoADI"}, Formato::Numero, NFEINI_REF(vDescDI)},
        {"nDraw", {}, Formato::Texto, NFEINI_REF(nDraw)},
    };
    return c;
}

std::span<const Campo<TdetExportCollectionItem>> CamposDetExport() {
    using O = TdetExportCollectionItem;
    // LerItem opens this section on nRE, chNFe or nDraw; qExport alone does not make an entry.
    static const Campo<O> c[] = {
        {"nDraw", {}, Formato::Texto, NFEINI_REF(nDraw)},
        {"nRe", {"nRE"}, Formato::Texto, NFEINI_REF(nRE)},
        {"chNFe", {}, Formato::Texto, NFEINI_REF(chNFe)},
        NFEINI_NUM("qExport", qExport),
    };
    return c;
}

std::span<const Campo<TDet>> CamposImpostoDevol() {
    using O = TDet;
    // These are the same two TDet members that CamposProduto maps. LerItem reads the product
    // section first, so values found in impostoDevol are stored over those from the product.
    static const Campo<O> c[] = {NFEINI_NUM("pDevol", pDevol), NFEINI_NUM("vIPIDevol", vIPIDevol)};
    return c;
}

std::span<const Campo<TveicProd>> CamposVeiculo() {
    using O = TveicProd;
    // Chassi decides whether the group exists: the writer skips the section when chassi is empty
    // and the reader looks for that key. Weights, power and engine data are kept as text, so they
    // go through without any numeric conversion.
    static const Campo<O> c[] = {
        {"tpOP", {}, Formato::Codigo, NFEINI_COD(TipoOperacao, tpOP), "0"},
        {"Chassi", {}, Formato::Texto, NFEINI_REF(chassi)},
        {"cCor", {}, Formato::Texto, NFEINI_REF(cCor)},
        {"xCor", {}, Formato::Texto, NFEINI_REF(xCor)},
        {"pot", {}, Formato::Texto, NFEINI_REF(pot)},
        {"Cilin", {"Cilin", "CM3"}, Formato::Texto, NFEINI_REF(Cilin)},
        {"pesoL", {}, Formato::Texto, NFEINI_REF(pesoL)},
        {"pesoB", {}, Formato::Texto, NFEINI_REF(pesoB)},
        {"nSerie", {}, Formato::Texto, NFEINI_REF(nSerie)},
        {"tpComb", {}, Formato::Texto, NFEINI_REF(tpComb)},
        {"nMotor", {}, Formato::Texto, NFEINI_REF(nMotor)},
        {"CMT", {"CMT", "CMKG"}, Formato::Texto, NFEINI_REF(CMT)},
        {"dist", {}, Formato::Texto, NFEINI_REF(dist)},
        {"anoMod", {}, Formato::Inteiro, NFEINI_REF(anoMod), "0"},
        {"anoFab", {}, Formato::Inteiro, NFEINI_REF(anoFab), "0"},
        {"tpPint", {}, Formato::Texto, NFEINI_REF(tpPint)},
        {"tpVeic", {}, Formato::Inteiro, NFEINI_REF(tpVeic), "0"},
        {"espVeic", {}, Formato::Inteiro, NFEINI_REF(espVeic), "0"},
        {"VIN", {}, Formato::Texto, NFEINI_REF(VIN)},
        {"condVeic", {}, Formato::Codigo, NFEINI_COD(CondicaoVeiculo, condVeic), "1"},
        {"cMod", {}, Formato::Texto, NFEINI_REF(cMod)},
        {"cCorDENATRAN", {}, Formato::Texto, NFEINI_REF(cCorDENATRAN)},
        {"lota", {}, Formato::Inteiro, NFEINI_REF(lota), "0"},
        {"tpRest", {}, Formato::Inteiro, NFEINI_REF(tpRest), "0"},
    };
    return c;
}

// Together with Antes400 this splits the layouts with no gap or overlap: 3.10 meets only Antes400,
// 4.00 itself already meets Desde400. Move the limit in both or a row would be lost or doubled.
bool Desde400(const TmedCollectionItem&, const Contexto& c) { return c.Versao >= 4.00; }
bool Antes400(const TmedCollectionItem&, const Contexto& c) { return c.Versao < 4.00; }

std::span<const Campo<TmedCollectionItem>> CamposMedicamento() {
    using O = TmedCollectionItem;
    // From 4.00 on the rows are cProdANVISA, xMotivoIsencao and vPMC; before that, the four lot
    // rows and vPMC. The conditions limit writing; the reader passes each row to LerCampo,
    // whatever the version.
    static const Campo<O> c[] = {
        {"cProdANVISA", {}, Formato::Texto, NFEINI_REF(cProdANVISA), {}, 0, &Desde400},
        {"xMotivoIsencao", {}, Formato::Texto, NFEINI_REF(xMotivoIsencao), {}, 0, &Desde400},
        {"nLote", {}, Formato::Texto, NFEINI_REF(nLote), {}, 0, &Antes400},
        {"qLote", {}, Formato::Numero, NFEINI_REF(qLote), {}, 0, &Antes400},
        {"dFab", {}, Formato::Data, NFEINI_REF(dFab), {}, 0, &Antes400},
        {"dVal", {}, Formato::Data, NFEINI_REF(dVal), {}, 0, &Antes400},
        NFEINI_NUM("vPMC", vPMC),
    };
    return c;
}

std::span<const Campo<TarmaCollectionItem>> CamposArma() {
    using O = TarmaCollectionItem;
    static const Campo<O> c[] = {
        {"tpArma", {}, Formato::Codigo, NFEINI_COD(TipoArma, tpArma), "0"},
        {"nSerie", {}, Formato::Texto, NFEINI_REF(nSerie)},
        {"nCano", {}, Formato::Texto, NFEINI_REF(nCano)},
        {"descr", {}, Formato::Texto, NFEINI_REF(descr)},
    };
    return c;
}

std::span<const Campo<TComb>> CamposCombustivel() {
    using O = TComb;
    // cProdANP is the switch for the fuel group and the sections that hang on it: both directions
    // handle origComb, CIDE, encerrante and the ICMS sections only once this product code has been
    // accepted.
    static const Campo<O> c[] = {
        {"cProdANP", {}, Formato::Inteiro, NFEINI_REF(cProdANP), "0"},
        NFEINI_NUM("pMixGN", pMixGN),
        {"descANP", {}, Formato::Texto, NFEINI_REF(descANP)},
        NFEINI_NUM("pGLP", pGLP),
        NFEINI_NUM("pGNn", pGNn),
        NFEINI_NUM("pGNi", pGNi),
        NFEINI_NUM("vPart", vPart),
        {"CODIF", {}, Formato::Texto, NFEINI_REF(CODIF)},
        NFEINI_NUM("qTemp", qTemp),
        {"UFCons", {}, Formato::Texto, NFEINI_REF(UFcons)},
        NFEINI_NUM("pBio", pBio),
    };
    return c;
}

std::span<const Campo<TorigCombCollectionItem>> CamposOrigComb() {
    using O = TorigCombCollectionItem;
    // cUFOrig is the key the reader uses to tell whether another origin follows.
    static const Campo<O> c[] = {
        {"indImport", {}, Formato::Codigo, NFEINI_COD(IndImport, indImport), "0"},
        {"cUFOrig", {}, Formato::Inteiro, NFEINI_REF(cUFOrig), "0"},
        NFEINI_NUM("pOrig", pOrig),
    };
    return c;
}

std::span<const Campo<TComb>> CamposCIDE() {
    using O = TComb;
    // The table is typed on TComb and not on the nested CIDE, so the rows reach through the outer
    // object and the callers pass the whole comb. The encerrante and ICMS tables below work the
    // same way.
    static const Campo<O> c[] = {NFEINI_NUM("qBCprod", CIDE.qBCProd), NFEINI_NUM("vAliqProd", CIDE.vAliqProd),
                                 NFEINI_NUM("vCIDE", CIDE.vCIDE)};
    return c;
}

std::span<const Campo<TComb>> CamposEncerrante() {
    using O = TComb;
    static const Campo<O> c[] = {
        {"nBico", {}, Formato::Inteiro, NFEINI_REF(encerrante.nBico), "0"},
        {"nBomba", {}, Formato::Inteiro, NFEINI_REF(encerrante.nBomba), "0"},
        {"nTanque", {}, Formato::Inteiro, NFEINI_REF(encerrante.nTanque), "0"},
        NFEINI_NUM("vEncIni", encerrante.vEncIni),
        NFEINI_NUM("vEncFin", encerrante.vEncFin),
    };
    return c;
}

std::span<const Campo<TComb>> CamposICMSComb() {
    using O = TComb;
    static const Campo<O> c[] = {NFEINI_NUM("vBCICMS", ICMS.vBCICMS), NFEINI_NUM("vICMS", ICMS.vICMS),
                                 NFEINI_NUM("vBCICMSST", ICMS.vBCICMSST), NFEINI_NUM("vICMSST", ICMS.vICMSST)};
    return c;
}

std::span<const Campo<TComb>> CamposICMSInter() {
    using O = TComb;
    static const Campo<O> c[] = {NFEINI_NUM("vBCICMSSTDest", ICMSInter.vBCICMSSTDest),
                                 NFEINI_NUM("vICMSSTDest", ICMSInter.vICMSSTDest)};
    return c;
}

std::span<const Campo<TComb>> CamposICMSCons() {
    using O = TComb;
    // UFCons also occurs in CamposCombustivel, but there it maps to the member of TComb itself and
    // here to the one inside ICMSCons. The two do not collide because they sit in different
    // sections.
    static const Campo<O> c[] = {NFEINI_NUM("vBCICMSSTCons", ICMSCons.vBCICMSSTCons),
                                 NFEINI_NUM("vICMSSTCons", ICMSCons.vICMSSTCons),
                                 {"UFCons", {}, Formato::Texto, NFEINI_REF(ICMSCons.UFcons)}};
    return c;
}

std::span<const Campo<TCredPresumidoCollectionItem>> CamposGCred() {
    using O = TCredPresumidoCollectionItem;
    static const Campo<O> c[] = {
        {"cCredPresumido", {}, Formato::Texto, NFEINI_REF(cCredPresumido)},
        {"pCredPresumido", {}, Formato::Double, NFEINI_REF(pCredPresumido)},
        {"vCredPresumido", {}, Formato::Double, NFEINI_REF(vCredPresumido)},
    };
    return c;
}

// ---- Taxes --------------------------------------------------------------------------------------

std::span<const Campo<TICMS>> CamposICMS() {
    using O = TICMS;
    // One table serves the normal tax codes and the CSOSN ones. No row has a condition, so the
    // choice of values that go with a given CST is not made here. The defaults differ on purpose
    // of the reader: "00" for CST, empty for CSOSN, and LerItem opens the section when either key
    // is filled.
    static const Campo<O> c[] = {
        {"orig", {"orig", "Origem"}, Formato::Codigo, NFEINI_COD(OrigemMercadoria, orig), "0"},
        {"CST", {}, Formato::Codigo, NFEINI_COD(CSTIcms, CST), "00"},
        {"CSOSN", {}, Formato::Codigo, NFEINI_COD(CSOSNIcms, CSOSN), ""},
        {"modBC", {"modBC", "Modalidade"}, Formato::Codigo, NFEINI_COD(DeterminacaoBaseIcms, modBC), "0"},
        {"pRedBC", {"pRedBC", "PercentualReducao"}, Formato::Numero, NFEINI_REF(pRedBC)},
        {"cBenefRBC", {}, Formato::Texto, NFEINI_REF(cBenefRBC)},
        {"vBC", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBC)},
        {"pICMS", {"pICMS", "Aliquota"}, Formato::Numero, NFEINI_REF(pICMS)},
        {"vICMS", {"vICMS", "Valor"}, Formato::Numero, NFEINI_REF(vICMS)},
        {"vBCFCP", {"vBCFCP", "ValorBaseFCP"}, Formato::Numero, NFEINI_REF(vBCFCP)},
        {"pFCP", {"pFCP", "PercentualFCP"}, Formato::Numero, NFEINI_REF(pFCP)},
        {"vFCP", {"vFCP", "ValorFCP"}, Formato::Numero, NFEINI_REF(vFCP)},
        {"modBCST", {"modBCST", "ModalidadeST"}, Formato::Codigo, NFEINI_COD(DeterminacaoBaseIcmsST, modBCST), "0"},
        {"pMVAST", {"pMVAST", "PercentualMargemST"}, Formato::Numero, NFEINI_REF(pMVAST)},
        {"pRedBCST", {"pRedBCST", "PercentualReducaoST"}, Formato::Numero, NFEINI_REF(pRedBCST)},
        {"vBCST", {"vBCST", "ValorBaseST"}, Formato::Numero, NFEINI_REF(vBCST)},
        {"pICMSST", {"pICMSST", "AliquotaST"}, Formato::Numero, NFEINI_REF(pICMSST)},
        {"vICMSST", {"vICMSST", "ValorST"}, Formato::Numero, NFEINI_REF(vICMSST)},
        {"vBCFCPST", {"vBCFCPST", "ValorBaseFCPST"}, Formato::Numero, NFEINI_REF(vBCFCPST)},
        {"pFCPST", {"pFCPST", "PercentualFCPST"}, Formato::Numero, NFEINI_REF(pFCPST)},
        {"vFCPST", {"vFCPST", "ValorFCPST"}, Formato::Numero, NFEINI_REF(vFCPST)},
        {"UFST", {}, Formato::Texto, NFEINI_REF(UFST)},
        NFEINI_NUM("pBCOp", pBCOp),
        NFEINI_NUM("vBCSTRet", vBCSTRet),
        NFEINI_NUM("pST", pST),
        NFEINI_NUM("vICMSSTRet", vICMSSTRet),
        {"vBCFCPSTRet", {"vBCFCPSTRet", "ValorBaseFCPSTRes"}, Formato::Numero, NFEINI_REF(vBCFCPSTRet)},
        {"pFCPSTRet", {"pFCPSTRet", "PercentualFCPSTRet"}, Formato::Numero, NFEINI_REF(pFCPSTRet)},
        {"vFCPSTRet", {"vFCPSTRet", "ValorFCPSTRet"}, Formato::Numero, NFEINI_REF(vFCPSTRet)},
        {"motDesICMS", {}, Formato::Codigo, NFEINI_COD(MotivoDesoneracaoICMS, motDesICMS), "0"},
        NFEINI_NUM("pCredSN", pCredSN),
        NFEINI_NUM("vCredICMSSN", vCredICMSSN),
        NFEINI_NUM("vBCSTDest", vBCSTDest),
        NFEINI_NUM("vICMSSTDest", vICMSSTDest),
        NFEINI_NUM("vICMSDeson", vICMSDeson),
        NFEINI_NUM("vICMSOp", vICMSOp),
        NFEINI_NUM("pDif", pDif),
        NFEINI_NUM("vICMSDif", vICMSDif),
        NFEINI_NUM("pRedBCEfet", pRedBCEfet),
        NFEINI_NUM("vBCEfet", vBCEfet),
        NFEINI_NUM("pICMSEfet", pICMSEfet),
        NFEINI_NUM("vICMSEfet", vICMSEfet),
        NFEINI_NUM("vICMSSubstituto", vICMSSubstituto),
        NFEINI_NUM("vICMSSTDeson", vICMSSTDeson),
        {"motDesICMSST", {}, Formato::Codigo, NFEINI_COD(MotivoDesoneracaoICMS, motDesICMSST), "0"},
        NFEINI_NUM("pFCPDif", pFCPDif),
        NFEINI_NUM("vFCPDif", vFCPDif),
        NFEINI_NUM("vFCPEfet", vFCPEfet),
        NFEINI_NUM("adRemICMS", adRemICMS),
        NFEINI_NUM("vICMSMono", vICMSMono),
        NFEINI_NUM("adRemICMSReten", adRemICMSReten),
        NFEINI_NUM("vICMSMonoReten", vICMSMonoReten),
        NFEINI_NUM("vICMSMonoDif", vICMSMonoDif),
        NFEINI_NUM("adRemICMSRet", adRemICMSRet),
        NFEINI_NUM("vICMSMonoRet", vICMSMonoRet),
        NFEINI_NUM("qBCMono", qBCMono),
        NFEINI_NUM("qBCMonoReten", qBCMonoReten),
        NFEINI_NUM("pRedAdRem", pRedAdRem),
        {"motRedAdRem", {}, Formato::Codigo, NFEINI_COD(MotRedAdRem, motRedAdRem), "0"},
        NFEINI_NUM("qBCMonoRet", qBCMonoRet),
        NFEINI_NUM("vICMSMonoOp", vICMSMonoOp),
        {"indDeduzDeson", {}, Formato::Codigo, NFEINI_COD(IndicadorEx, indDeduzDeson), ""},
    };
    return c;
}

// The reader takes pFCPUFDest and vFCPUFDest earlier than the writer writes them; the order of
// reading changes no value, so one table serves.
std::span<const Campo<TICMSUFDest>> CamposICMSUFDest() {
    using O = TICMSUFDest;
    static const Campo<O> c[] = {
        NFEINI_NUM("vBCUFDest", vBCUFDest),       NFEINI_NUM("vBCFCPUFDest", vBCFCPUFDest),
        NFEINI_NUM("pICMSUFDest", pICMSUFDest),   NFEINI_NUM("pICMSInter", pICMSInter),
        NFEINI_NUM("pICMSInterPart", pICMSInterPart), NFEINI_NUM("vICMSUFDest", vICMSUFDest),
        NFEINI_NUM("vICMSUFRemet", vICMSUFRemet), NFEINI_NUM("pFCPUFDest", pFCPUFDest),
        NFEINI_NUM("vFCPUFDest", vFCPUFDest),
    };
    return c;
}

// IPI after its CST, which the section code reads on its own.
std::span<const Campo<TIPI>> CamposIPI() {
    using O = TIPI;
    // CST must remain the first row: LerItem takes it by index, stores it on its own and reads the
    // rest from the second row on. kNaoLido marks it as a row for the writer.
    static const Campo<O> c[] = {
        {"CST", {}, Formato::Codigo, NFEINI_COD(CstIpi, CST), {}, kNaoLido},
        {"cEnq", {"cEnq", "CodigoEnquadramento"}, Formato::Texto, NFEINI_REF(cEnq)},
        {"clEnq", {"clEnq", "ClasseEnquadramento"}, Formato::Texto, NFEINI_REF(clEnq)},
        {"CNPJProd", {"CNPJProd", "CNPJProdutor"}, Formato::Texto, NFEINI_REF(CNPJProd)},
        {"cSelo", {"cSelo", "CodigoSeloIPI"}, Formato::Texto, NFEINI_REF(cSelo)},
        {"qSelo", {"qSelo", "QuantidadeSelos"}, Formato::Inteiro, NFEINI_REF(qSelo), "0"},
        {"vBC", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBC)},
        {"qUnid", {"qUnid", "Quantidade"}, Formato::Numero, NFEINI_REF(qUnid)},
        {"vUnid", {"vUnid", "ValorUnidade"}, Formato::Numero, NFEINI_REF(vUnid)},
        {"pIPI", {"pIPI", "Aliquota"}, Formato::Numero, NFEINI_REF(pIPI)},
        {"vIPI", {"vIPI", "Valor"}, Formato::Numero, NFEINI_REF(vIPI)},
    };
    return c;
}

std::span<const Campo<TII>> CamposII() {
    using O = TII;
    // The base is written as vBc but looked up as vBC or ValorBase, the same two names that
    // kBaseII uses in LerItem for the presence test.
    static const Campo<O> c[] = {
        {"vBc", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBc)},
        {"vDespAdu", {"vDespAdu", "ValorDespAduaneiras"}, Formato::Numero, NFEINI_REF(vDespAdu)},
        {"vII", {"vII", "ValorII"}, Formato::Numero, NFEINI_REF(vII)},
        {"vIOF", {"vIOF", "ValorIOF"}, Formato::Numero, NFEINI_REF(vIOF)},
    };
    return c;
}

// PIS and COFINS: the values a CST writes (01 and 02 the rate, 03 the quantity, 99 both); the
// reader reads all five whatever the CST.
enum : uint8_t { kAliquota = 1, kQuantidade = 2 };
// The result is a bit mask: "01" gives 1, "03" gives 2, "99" gives 3, and "04" gives 0, which
// leaves the CST as the only row written. The comparison is on the text code, so "1" without the
// leading zero would count as unknown.
uint8_t ValoresDoCST(const std::string& cst) {
    if (cst == "01" || cst == "02") return kAliquota;
    if (cst == "03") return kQuantidade;
    if (cst == "99") return kAliquota | kQuantidade;
    return 0;
}

// PIS and COFINS have separate enums and conversion functions. These two overloads hide that, so
// the three condition templates below can be written once and the right conversion is picked by
// the argument type.
std::string CSTTexto(const TPIS& o) { return CstPisToStr(o.CST); }
std::string CSTTexto(const TCOFINS& o) { return CstCofinsToStr(o.CST); }

// True for 01, 02 and 99. For 99 the mask is 3, and 3 & 1 leaves 1, which converts to true.
template <class O>
bool PorAliquota(const O& o, const Contexto&) {
    return ValoresDoCST(CSTTexto(o)) & kAliquota;
}

// True for 03 and 99: 3 & 2 leaves 2, and any nonzero value converts to true.
template <class O>
bool PorQuantidade(const O& o, const Contexto&) {
    return ValoresDoCST(CSTTexto(o)) & kQuantidade;
}

// The tax amount goes with either way of calculating, so one set bit is enough.
template <class O>
bool ComValor(const O& o, const Contexto&) {
    return ValoresDoCST(CSTTexto(o)) != 0;
}

std::span<const Campo<TPIS>> CamposPIS() {
    using O = TPIS;
    // CST has to stay in row 0, because LerPISCOFINS fetches it by index. What is written depends
    // on it: 01 gives CST, vBC, pPIS and vPIS; 03 gives CST, qBCProd, vAliqProd and vPIS; 99 gives
    // all six rows.
    static const Campo<O> c[] = {
        {"CST", {}, Formato::Codigo, NFEINI_COD(CstPis, CST), {}, kNaoLido},
        {"vBC", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBC), {}, 0, &PorAliquota<O>},
        {"pPIS", {"pPIS", "Aliquota"}, Formato::Numero, NFEINI_REF(pPIS), {}, 0, &PorAliquota<O>},
        {"qBCProd", {"qBCProd", "Quantidade"}, Formato::Numero, NFEINI_REF(qBCProd), {}, 0, &PorQuantidade<O>},
        {"vAliqProd", {"vAliqProd", "ValorAliquota"}, Formato::Numero, NFEINI_REF(vAliqProd), {}, 0,
         &PorQuantidade<O>},
        {"vPIS", {"vPIS", "Valor"}, Formato::Numero, NFEINI_REF(vPIS), {}, 0, &ComValor<O>},
    };
    return c;
}

std::span<const Campo<TCOFINS>> CamposCOFINS() {
    using O = TCOFINS;
    // Same shape as CamposPIS, again with CST in row 0 for LerPISCOFINS. A change to the
    // conditions of one table normally belongs in the other too.
    static const Campo<O> c[] = {
        {"CST", {}, Formato::Codigo, NFEINI_COD(CstCofins, CST), {}, kNaoLido},
        {"vBC", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBC), {}, 0, &PorAliquota<O>},
        {"pCOFINS", {"pCOFINS", "Aliquota"}, Formato::Numero, NFEINI_REF(pCOFINS), {}, 0, &PorAliquota<O>},
        {"qBCProd", {"qBCProd", "Quantidade"}, Formato::Numero, NFEINI_REF(qBCProd), {}, 0, &PorQuantidade<O>},
        {"vAliqProd", {"vAliqProd", "ValorAliquota"}, Formato::Numero, NFEINI_REF(vAliqProd), {}, 0,
         &PorQuantidade<O>},
        {"vCOFINS", {"vCOFINS", "Valor"}, Formato::Numero, NFEINI_REF(vCOFINS), {}, 0, &ComValor<O>},
    };
    return c;
}

std::span<const Campo<TPISST>> CamposPISST() {
    using O = TPISST;
    // Unlike PIS there is no CST to steer the rows, so none has a condition. TemST decides on
    // reading whether the section counts, by looking at the base and the quantity.
    static const Campo<O> c[] = {
        {"vBc", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBc)},
        {"pPis", {"pPis", "AliquotaPerc"}, Formato::Numero, NFEINI_REF(pPis)},
        {"qBCProd", {"qBCProd", "Quantidade"}, Formato::Numero, NFEINI_REF(qBCProd)},
        {"vAliqProd", {"vAliqProd", "AliquotaValor"}, Formato::Numero, NFEINI_REF(vAliqProd)},
        {"vPIS", {"vPIS", "ValorPISST"}, Formato::Numero, NFEINI_REF(vPIS)},
        {"indSomaPISST", {}, Formato::Codigo, NFEINI_COD(IndSomaPISST, indSomaPISST), ""},
    };
    return c;
}

std::span<const Campo<TCOFINSST>> CamposCOFINSST() {
    using O = TCOFINSST;
    // The base is vBC here but vBc in CamposPISST, in the key written as well as in the member;
    // the names accepted on reading are the same in both.
    static const Campo<O> c[] = {
        {"vBC", {"vBC", "ValorBase"}, Formato::Numero, NFEINI_REF(vBC)},
        {"pCOFINS", {"pCOFINS", "AliquotaPerc"}, Formato::Numero, NFEINI_REF(pCOFINS)},
        {"qBCProd", {"qBCProd", "Quantidade"}, Formato::Numero, NFEINI_REF(qBCProd)},
        {"vAliqProd", {"vAliqProd", "AliquotaValor"}, Formato::Numero, NFEINI_REF(vAliqProd)},
        {"vCOFINS", {"vCOFINS", "ValorCOFINSST"}, Formato::Numero, NFEINI_REF(vCOFINS)},
        {"indSomaCOFINSST", {}, Formato::Codigo, NFEINI_COD(IndSomaCOFINSST, indSomaCOFINSST), ""},
    };
    return c;
}

std::span<const Campo<TISSQN>> CamposISSQN() {
    using O = TISSQN;
    // ValorBase comes before vBC here, the reverse of the other tax tables. LerItem tests the base
    // with kBase in this same order, so that the value it checks is the one this row then reads;
    // change both together.
    static const Campo<O> c[] = {
        {"vBC", {"ValorBase", "vBC"}, Formato::Numero, NFEINI_REF(vBC)},
        {"vAliq", {"vAliq", "Aliquota"}, Formato::Numero, NFEINI_REF(vAliq)},
        {"vISSQN", {"vISSQN", "ValorISSQN"}, Formato::Numero, NFEINI_REF(vISSQN)},
        {"cMunFG", {"cMunFG", "MunicipioFatoGerador"}, Formato::Estrito, NFEINI_REF(cMunFG)},
        {"cListServ", {"cListServ", "CodigoServico"}, Formato::Texto, NFEINI_REF(cListServ)},
        {"cSitTrib", {}, Formato::Codigo, NFEINI_COD(ISSQNcSitTrib, cSitTrib), ""},
        {"vDeducao", {"vDeducao", "ValorDeducao"}, Formato::Numero, NFEINI_REF(vDeducao)},
        {"vOutro", {"vOutro", "ValorOutro"}, Formato::Numero, NFEINI_REF(vOutro)},
        {"vDescIncond", {"vDescIncond", "ValorDescontoIncondicional"}, Formato::Numero, NFEINI_REF(vDescIncond)},
        {"vDescCond", {"vDescCond", "vDescontoCondicional"}, Formato::Numero, NFEINI_REF(vDescCond)},
        {"vISSRet", {"vISSRet", "ValorISSRetido"}, Formato::Numero, NFEINI_REF(vISSRet)},
        {"indISS", {}, Formato::Codigo, NFEINI_COD(IndISS, indISS), ""},
        {"cServico", {}, Formato::Texto, NFEINI_REF(cServico)},
        {"cMun", {}, Formato::Inteiro, NFEINI_REF(cMun), "0"},
        {"cPais", {}, Formato::Inteiro, NFEINI_REF(cPais), "1058"},
        {"nProcesso", {}, Formato::Texto, NFEINI_REF(nProcesso)},
        {"indIncentivo", {}, Formato::Codigo, NFEINI_COD(IndIncentivo, indIncentivo), ""},
    };
    return c;
}

std::span<const Campo<TobsItem>> CamposObsItem() {
    using O = TobsItem;
    // Shared by obsCont and obsFisco, which have the same type and differ only in the section
    // name.
    static const Campo<O> c[] = {{"xCampo", {}, Formato::Texto, NFEINI_REF(xCampo)},
                                 {"xTexto", {}, Formato::Texto, NFEINI_REF(xTexto)}};
    return c;
}

// ---- Helpers ------------------------------------------------------------------------------------

bool Tem(const TIniValores& v, const std::string& secao, std::string_view chave, bool fimAusente) {
    // Preenchido takes a list of keys, so the single key is wrapped in an array of one that lives
    // as long as the call.
    const std::string_view chaves[] = {chave};
    return v.Preenchido(secao, chaves, fimAusente);
}

// Appends elements read from `secao(k)` for k = 1 .. max while `existe(secao)` holds.
template <class Colecao, class FSecao, class FExiste, class FLer>
void LerLista(Colecao& lista, int maximo, FSecao secao, FExiste existe, FLer ler) {
    // Numbering starts at 1 and has no holes: the first section that fails the test ends the list,
    // and later ones are not looked at. With sections 1, 2 and 4 present, two elements are read.
    for (int k = 1; k <= maximo; ++k) {
        // The name is built once and handed to both the test and the read, so a callback that
        // picks between two section names cannot give different answers to them.
        const std::string s = secao(k);
        // Tested before New is called, so the missing section that ends the loop leaves no empty
        // element behind.
        if (!existe(s)) return;
        // The element is in the collection before it is filled; ler gets it by reference and
        // writes into it directly. k goes along for readers that need the position, as the one for
        // adi does.
        ler(lista.New(), s, k);
    }
}

// The PIS (COFINS) CST read with its table; the other values only when it is a code of it.
template <class T>
void LerPISCOFINS(const TIniValores& v, const std::string& secao, T& o, std::span<const Campo<T>> campos,
                  const Contexto& ctx) {
    // A section without a filled CST is left alone as a whole, even if it holds a base or an
    // amount. The test also makes sure that FindValue below has a value to point to.
    if (!Tem(v, secao, "CST", false)) return;
    // Row 0 must be the CST row and its Ref must hold the code alternative, number 4; with another
    // kind std::get throws. Gravar stores the code and reports whether it was recognised; if not,
    // the rates and amounts are not read either.
    if (!std::get<4>(campos[0].Ref).Gravar(o, *v.Ini().FindValue(secao, "CST"))) return;
    // All five values, whatever the CST.
    for (const Campo<T>& c : campos.subspan(1)) LerCampo(v, secao, o, c, ctx);
}

// The joined text of the PIS ST (COFINS ST) presence test.
bool TemST(const TIniValores& v, const std::string& secao) {
    // Each half has its own default, "F" and "IM", so the joined text is "FIM" exactly when
    // neither key supplies a value of its own. A base of "10" without a quantity gives "10IM", a
    // quantity of "5" without a base gives "F5"; both count as present.
    auto juntar = [&](std::string_view base, std::string_view quantidade) {
        return v.Texto(secao, {base}, "F") + v.Texto(secao, {quantidade}, "IM");
    };
    std::string t = juntar("ValorBase", "Quantidade");
    // The short names are tried only if neither long one was found. If ValorBase and Quantidade
    // both exist but are empty, the text is "" and not "FIM", so vBC and qBCProd are not
    // consulted.
    if (t == "FIM") t = juntar("vBC", "qBCProd");
    // Absent keys give "FIM" and two empty ones give "", so both cases mean that there is no such
    // tax.
    return t != "FIM" && !t.empty();
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------------------

void EscreverItem(TMemIniFile& ini, const TDetCollectionItem& det, int n, const Contexto& ctx) {
    // Section names are a prefix, the item number and, for lists, the position, joined without a
    // separator. The widths passed to Num therefore have to match those in LerItem, or the reader
    // would look for other names.
    const std::string ni = Num(n, 3);
    const TProd& p = det.Prod;
    Escrever(ini, "Produto" + ni, det, CamposProduto(), ctx);
    // Ends at the first empty entry instead of skipping it, because the reader stops at the first
    // missing number and would not reach the entries after a hole. Count is tested first, so the
    // index stays in range.
    for (int k = 0; k < p.NVE.Count() && !p.NVE[k].NVE.empty(); ++k)
        Escrever(ini, "NVE" + ni + Num(k + 1, 3), p.NVE[k], CamposNVE(), ctx);
    // Same rule as for NVE, with nLote as the text that must be filled.
    for (int k = 0; k < p.rastro.Count() && !p.rastro[k].nLote.empty(); ++k)
        Escrever(ini, "Rastro" + ni + Num(k + 1, 3), p.rastro[k], CamposRastro(), ctx);
    // A DI without a number ends the list, and its adi entries are not written either, since they
    // are written inside this loop.
    for (int d = 0; d < p.DI.Count() && !p.DI[d].nDi.empty(); ++d) {
        const TDICollectionItem& di = p.DI[d];
        Escrever(ini, "DI" + ni + Num(d + 1, 3), di, CamposDI(), ctx);
        // The name carries three numbers: item, DI and position. The second adi of the first DI
        // thus cannot be confused with the first adi of the second DI.
        for (int a = 0; a < di.adi.Count(); ++a)
            Escrever(ini, "LADI" + ni + Num(d + 1, 3) + Num(a + 1, 3), di.adi[a], CamposAdi(), ctx);
    }
    for (int k = 0; k < p.detExport.Count(); ++k)
        if (!p.detExport[k].nDraw.empty())
            Escrever(ini, "detExport" + ni + Num(k + 1, 3), p.detExport[k], CamposDetExport(), ctx);
    // det is passed, not a member of it, because pDevol and vIPIDevol belong to the item. Zero or
    // a negative percentage writes no section.
    if (det.pDevol > 0) Escrever(ini, "impostoDevol" + ni, det, CamposImpostoDevol(), ctx);
    if (!p.veicProd.chassi.empty()) Escrever(ini, "Veiculo" + ni, p.veicProd, CamposVeiculo(), ctx);
    for (int k = 0; k < p.med.Count(); ++k)
        Escrever(ini, "Medicamento" + ni + Num(k + 1, 3), p.med[k], CamposMedicamento(), ctx);
    for (int k = 0; k < p.arma.Count(); ++k)
        Escrever(ini, "Arma" + ni + Num(k + 1, 3), p.arma[k], CamposArma(), ctx);
    const TComb& comb = p.comb;
    // Without a positive product code nothing of the fuel group is written, not even CIDE or
    // ICMSComb values that happen to be filled.
    if (comb.cProdANP > 0) {
        Escrever(ini, "Combustivel" + ni, comb, CamposCombustivel(), ctx);
        // Positions use width 2 here, not 3, as in the reader's origComb list.
        for (int k = 0; k < comb.origComb.Count(); ++k)
            Escrever(ini, "origComb" + ni + Num(k + 1, 2), comb.origComb[k], CamposOrigComb(), ctx);
        Escrever(ini, "CIDE" + ni, comb, CamposCIDE(), ctx);
        Escrever(ini, "encerrante" + ni, comb, CamposEncerrante(), ctx);
        Escrever(ini, "ICMSComb" + ni, comb, CamposICMSComb(), ctx);
        // The interstate and consumption sections need a positive base of their own, while CIDE,
        // encerrante and ICMSComb above follow from the product code alone.
        if (comb.ICMSInter.vBCICMSSTDest > 0) Escrever(ini, "ICMSInter" + ni, comb, CamposICMSInter(), ctx);
        if (comb.ICMSCons.vBCICMSSTCons > 0) Escrever(ini, "ICMSCons" + ni, comb, CamposICMSCons(), ctx);
    }
    // This list uses width 1 for the position, the same as the gCred names in LerItem.
    for (int k = 0; k < p.CredPresumido.Count(); ++k)
        Escrever(ini, "gCred" + ni + Num(k + 1, 1), p.CredPresumido[k], CamposGCred(), ctx);

    const TImposto& imp = det.Imposto;
    // ICMS, ICMSUFDEST, PIS and COFINS are handed to Escrever for each item without a test here;
    // the other taxes depend on a filled code or a positive base.
    Escrever(ini, "ICMS" + ni, imp.ICMS, CamposICMS(), ctx);
    Escrever(ini, "ICMSUFDEST" + ni, imp.ICMSUFDest, CamposICMSUFDest(), ctx);
    // The gate for IPI is the classification code cEnq and not the CST or the amount, so an IPI
    // without tax but with a classification is still written.
    if (!imp.IPI.cEnq.empty()) Escrever(ini, "IPI" + ni, imp.IPI, CamposIPI(), ctx);
    if (imp.II.vBc > 0) Escrever(ini, "II" + ni, imp.II, CamposII(), ctx);
    Escrever(ini, "PIS" + ni, imp.PIS, CamposPIS(), ctx);
    if (imp.PISST.vBc > 0) Escrever(ini, "PISST" + ni, imp.PISST, CamposPISST(), ctx);
    Escrever(ini, "COFINS" + ni, imp.COFINS, CamposCOFINS(), ctx);
    if (imp.COFINSST.vBC > 0) Escrever(ini, "COFINSST" + ni, imp.COFINSST, CamposCOFINSST(), ctx);
    // The reader sets the same limit: an ISSQN base that is not above zero is ignored there as
    // well.
    if (imp.ISSQN.vBC > 0) Escrever(ini, "ISSQN" + ni, imp.ISSQN, CamposISSQN(), ctx);
    // The text decides; an observation with only xCampo filled is not written.
    if (!det.obsCont.xTexto.empty()) Escrever(ini, "obsContItem" + ni, det.obsCont, CamposObsItem(), ctx);
    if (!det.obsFisco.xTexto.empty()) Escrever(ini, "obsFiscoItem" + ni, det.obsFisco, CamposObsItem(), ctx);
}

// ---- Reading ------------------------------------------------------------------------------------

namespace {

// Fills one item that LerItens has already appended. secao is the product section it found, under
// either name; the other section names are derived from n. ctx is taken by value.
void LerItem(const TIniValores& v, const std::string& secao, TDetCollectionItem& det, int n, Contexto ctx) {
    const std::string ni = Num(n, 3);
    TProd& p = det.Prod;
    // Comes before the detail groups because impostoDevol further down stores into the same
    // members pDevol and vIPIDevol.
    Ler(v, secao, det, CamposProduto(), ctx);
    // CamposProduto marks nItem as not read, so the number comes from the section's position; a
    // nItem key in the INI has no influence.
    p.nItem = n;

    // The lambdas capture by reference, which works because LerLista calls them before it returns
    // and keeps none of them.
    LerLista(p.CredPresumido, Maximo(1), [&](int k) { return "gCred" + ni + Num(k, 1); },
             [&](const std::string& s) { return Tem(v, s, "cCredPresumido", false); },
             [&](auto& o, const std::string& s, int) { Ler(v, s, o, CamposGCred(), ctx); });
    LerLista(p.NVE, Maximo(3), [&](int k) { return "NVE" + ni + Num(k, 3); },
             [&](const std::string& s) { return Tem(v, s, "NVE", false); },
             [&](auto& o, const std::string& s, int) { Ler(v, s, o, CamposNVE(), ctx); });
    LerLista(p.rastro, Maximo(3), [&](int k) { return "rastro" + ni + Num(k, 3); },
             [&](const std::string& s) { return Tem(v, s, "nLote", false); },
             [&](auto& o, const std::string& s, int) { Ler(v, s, o, CamposRastro(), ctx); });
    // Static, so that the lambdas can use the array without capturing it; the names are those of
    // the nDi row in CamposDI.
    static constexpr std::string_view kNumeroDI[] = {"NumeroDI", "nDi"};
    LerLista(p.DI, Maximo(3), [&](int d) { return "DI" + ni + Num(d, 3); },
             [&](const std::string& s) { return v.Preenchido(s, kNumeroDI, false); },
             [&](TDICollectionItem& di, const std::string& s, int d) {
                 Ler(v, s, di, CamposDI(), ctx);
                 static constexpr std::string_view kNumeroAdi[] = {"nAdicao", "NumeroAdicao"};
                 // Nested inside the reader of a DI, so the entries go to the di just appended and
                 // the names include its number d.
                 LerLista(di.adi, Maximo(3),
                          [&](int a) {
                              // The digits are built once because the section may be called LADI,
                              // as the writer names it, or adi, with the same numbers behind
                              // either.
                              const std::string numeros = ni + Num(d, 3) + Num(a, 3);
                              return SecaoOu(v, "LADI" + numeros, "adi" + numeros);
                          },
                          [&](const std::string& sa) { return v.Preenchido(sa, kNumeroAdi, false); },
                          [&](TAdiCollectionItem& adi, const std::string& sa, int a) {
                              // A copy, so that the number set for this adi does not leak into
                              // ctx, which the rest of the item goes on using.
                              Contexto c = ctx;
                              c.Numero = a;
                              Ler(v, sa, adi, CamposAdi(), c);
                          });
             });
    static constexpr std::string_view kExport[] = {"nRE", "chNFe", "nDraw"};
    LerLista(p.detExport, Maximo(3), [&](int k) { return "detExport" + ni + Num(k, 3); },
             [&](const std::string& s) {
                 // Any one of the three keys is enough, because an export entry can be identified
                 // by its registration, its invoice key or its drawback number.
                 for (std::string_view chave : kExport)
                     if (Tem(v, s, chave, true)) return true;
                 return false;
             },
             [&](auto& o, const std::string& s, int) { Ler(v, s, o, CamposDetExport(), ctx); });
    if (const std::string s = "impostoDevol" + ni; Tem(v, s, "pDevol", true)) Ler(v, s, det, CamposImpostoDevol(), ctx);
    // The writer uses Veiculo; veicProd is accepted as a second name. The chosen name serves both
    // the test and the read.
    if (const std::string s = SecaoOu(v, "Veiculo" + ni, "veicProd" + ni); Tem(v, s, "Chassi", true))
        Ler(v, s, p.veicProd, CamposVeiculo(), ctx);
    LerLista(p.med, Maximo(3), [&](int k) { return SecaoOu(v, "Medicamento" + ni + Num(k, 3), "med" + ni + Num(k, 3)); },
             [&](const std::string& s) { return Tem(v, s, "cProdANVISA", true); },
             [&](TmedCollectionItem& o, const std::string& s, int) {
                 // The rows go to LerCampo one by one, as in LerPISCOFINS, so the version
                 // conditions of the table do not decide what is read.
                 for (const Campo<TmedCollectionItem>& c : CamposMedicamento()) LerCampo(v, s, o, c, ctx);
             });
    LerLista(p.arma, Maximo(3), [&](int k) { return "Arma" + ni + Num(k, 3); },
             [&](const std::string& s) { return Tem(v, s, "nSerie", true); },
             [&](auto& o, const std::string& s, int) { Ler(v, s, o, CamposArma(), ctx); });
    // Comb and Combustivel are alternatives for this section only; the sections that follow have a
    // single name and are read only if cProdANP is filled here.
    if (const std::string s = SecaoOu(v, "Combustivel" + ni, "comb" + ni); Tem(v, s, "cProdANP", true)) {
        TComb& comb = p.comb;
        Ler(v, s, comb, CamposCombustivel(), ctx);
        LerLista(comb.origComb, Maximo(2), [&](int k) { return "origComb" + ni + Num(k, 2); },
                 [&](const std::string& so) { return Tem(v, so, "cUFOrig", true); },
                 [&](auto& o, const std::string& so, int) { Ler(v, so, o, CamposOrigComb(), ctx); });
        // These three are read without a presence test, mirroring the writer, which writes them
        // whenever the fuel group is written.
        Ler(v, "CIDE" + ni, comb, CamposCIDE(), ctx);
        Ler(v, "encerrante" + ni, comb, CamposEncerrante(), ctx);
        Ler(v, "ICMSComb" + ni, comb, CamposICMSComb(), ctx);
        if (Tem(v, "ICMSInter" + ni, "vBCICMSSTDest", true)) Ler(v, "ICMSInter" + ni, comb, CamposICMSInter(), ctx);
        if (Tem(v, "ICMSCons" + ni, "vBCICMSSTCons", true)) Ler(v, "ICMSCons" + ni, comb, CamposICMSCons(), ctx);
    }

    TImposto& imp = det.Imposto;
    // An item carries either a CST or, under the Simples Nacional regime, a CSOSN, so one of the
    // two keys is enough to accept the section.
    if (const std::string s = "ICMS" + ni; Tem(v, s, "CST", true) || Tem(v, s, "CSOSN", true))
        Ler(v, s, imp.ICMS, CamposICMS(), ctx);
    if (const std::string s = "ICMSUFDest" + ni; Tem(v, s, "vBCUFDest", true))
        Ler(v, s, imp.ICMSUFDest, CamposICMSUFDest(), ctx);
    if (const std::string s = "IPI" + ni; Tem(v, s, "CST", true)) {
        // Row 0 is the CST. It is handled separately because it decides about the rest, and
        // subspan(1) then leaves it out of the general read.
        const auto campos = CamposIPI();
        // Tem has confirmed that the key exists, so the pointer can be dereferenced. If Gravar
        // does not accept the code, the other IPI values are not read.
        if (std::get<4>(campos[0].Ref).Gravar(imp.IPI, *v.Ini().FindValue(s, "CST")))
            Ler(v, s, imp.IPI, campos.subspan(1), ctx);
    }
    static constexpr std::string_view kBaseII[] = {"vBC", "ValorBase"};
    if (const std::string s = "II" + ni; v.Preenchido(s, kBaseII)) Ler(v, s, imp.II, CamposII(), ctx);
    LerPISCOFINS(v, "PIS" + ni, imp.PIS, CamposPIS(), ctx);
    // A quantity without a base is enough here, since this tax can be calculated per unit; that is
    // why TemST is used and not a test of the base alone.
    if (const std::string s = "PISST" + ni; TemST(v, s)) Ler(v, s, imp.PISST, CamposPISST(), ctx);
    LerPISCOFINS(v, "COFINS" + ni, imp.COFINS, CamposCOFINS(), ctx);
    if (const std::string s = "COFINSST" + ni; TemST(v, s)) Ler(v, s, imp.COFINSST, CamposCOFINSST(), ctx);
    {
        const std::string s = "ISSQN" + ni;
        static constexpr std::string_view kBase[] = {"ValorBase", "vBC"};
        // Takes the first of the two names that is found, with ValorBase ahead of vBC as in
        // CamposISSQN.
        const std::string* base = v.Primeiro(s, kBase);
        double valor = 0;
        // The order of the tests matters: the pointer before its use, the end marker and the empty
        // text before the conversion. valor serves this test only; the table reads the base again.
        // A base of "0" converts but is not above zero, so the section is ignored.
        if (base && !base->empty() && !IniValorFim(*base) && IniTryNumero(*base, valor) && valor > 0)
            Ler(v, s, imp.ISSQN, CamposISSQN(), ctx);
    }
    // Neither observation has a presence test, unlike the writer, which checks xTexto; the keys
    // are looked up in both sections for each item.
    Ler(v, "obsContItem" + ni, det.obsCont, CamposObsItem(), ctx);
    Ler(v, "obsFiscoItem" + ni, det.obsFisco, CamposObsItem(), ctx);
}

}  // namespace

// Items are appended to nfe.Det, so anything already there stays and reading twice into the same
// object would double the items. Numbering still starts at 1, whatever Det holds.
void LerItens(const TIniValores& v, TNFe& nfe, const Contexto& ctx) {
    for (int n = 1; n <= Maximo(3); ++n) {
        const std::string ni = Num(n, 3);
        // The chosen name is passed on to LerItem, so the product is read from the same section
        // that was tested here.
        const std::string secao = SecaoOu(v, "Produto" + ni, "det" + ni);
        // Codigo is asked first and cProd only if that key is missing altogether. An empty Codigo
        // is still a found key, so cProd is not consulted then.
        const std::string* codigo = v.Ini().FindValue(secao, "Codigo");
        if (!codigo) codigo = v.Ini().FindValue(secao, "cProd");
        // A missing product code or the end marker finishes the whole reading, not just this item:
        // if item 2 is missing, item 3 is not read. The null test must come first because the
        // marker test dereferences the pointer.
        if (!codigo || IniValorFim(*codigo)) return;
        LerItem(v, secao, nfe.Det.New(), n, ctx);
    }
}

}  // namespace vantre::nfeini
