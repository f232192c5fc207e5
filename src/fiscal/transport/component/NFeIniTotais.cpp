// The sections of the NF-e's INI form after the items: totals, transport, invoice, payments,
// additional information, export, purchase, sugar cane and the protocol.

#include "fiscal/transport/component/NFeIniCampos.h"

namespace vantre::nfeini {

namespace {


// ---- Totals -------------------------------------------------------------------------------------

// In the writer's order; the reader takes vFCPUFDest, vICMSUFDest and vICMSUFRemet last, which
// changes no value.
std::span<const Campo<TICMSTot>> CamposTotal() {
    using O = TICMSTot;
    // The table is static so that the span returned below stays valid after the function ends; a
    // plain local array would leave the caller with a dangling view. It is built on the first call
    // and shared by the writer and the reader, so a field added here takes part in both
    // directions. Where a row has a list of accepted names, the list repeats the row's own name
    // before the older alias.
    static const Campo<O> c[] = {
        {"vBC", {"vBC", "BaseICMS"}, Formato::Numero, NFEINI_REF(vBC)},
        {"vICMS", {"vICMS", "ValorICMS"}, Formato::Numero, NFEINI_REF(vICMS)},
        NFEINI_NUM("vICMSDeson", vICMSDeson),
        {"vFCP", {"vFCP", "ValorFCP"}, Formato::Numero, NFEINI_REF(vFCP)},
        NFEINI_NUM("vICMSUFDest", vICMSUFDest),
        NFEINI_NUM("vICMSUFRemet", vICMSUFRemet),
        NFEINI_NUM("vFCPUFDest", vFCPUFDest),
        {"vBCST", {"vBCST", "BaseICMSSubstituicao"}, Formato::Numero, NFEINI_REF(vBCST)},
        {"vST", {"vST", "ValorICMSSubstituicao"}, Formato::Numero, NFEINI_REF(vST)},
        {"vFCPST", {"vFCPST", "ValorFCPST"}, Formato::Numero, NFEINI_REF(vFCPST)},
        {"vFCPSTRet", {"vFCPSTRet", "ValorFCPSTRet"}, Formato::Numero, NFEINI_REF(vFCPSTRet)},
        NFEINI_NUM("qBCMono", qBCMono),
        NFEINI_NUM("vICMSMono", vICMSMono),
        NFEINI_NUM("qBCMonoReten", qBCMonoReten),
        NFEINI_NUM("vICMSMonoReten", vICMSMonoReten),
        NFEINI_NUM("qBCMonoRet", qBCMonoRet),
        NFEINI_NUM("vICMSMonoRet", vICMSMonoRet),
        {"vProd", {"vProd", "ValorProduto"}, Formato::Numero, NFEINI_REF(vProd)},
        {"vFrete", {"vFrete", "ValorFrete"}, Formato::Numero, NFEINI_REF(vFrete)},
        {"vSeg", {"vSeg", "ValorSeguro"}, Formato::Numero, NFEINI_REF(vSeg)},
        {"vDesc", {"vDesc", "ValorDesconto"}, Formato::Numero, NFEINI_REF(vDesc)},
        {"vII", {"vII", "ValorII"}, Formato::Numero, NFEINI_REF(vII)},
        {"vIPI", {"vIPI", "ValorIPI"}, Formato::Numero, NFEINI_REF(vIPI)},
        {"vIPIDevol", {"vIPIDevol", "ValorIPIDevol"}, Formato::Numero, NFEINI_REF(vIPIDevol)},
        {"vPIS", {"vPIS", "ValorPIS"}, Formato::Numero, NFEINI_REF(vPIS)},
        {"vCOFINS", {"vCOFINS", "ValorCOFINS"}, Formato::Numero, NFEINI_REF(vCOFINS)},
        {"vOutro", {"vOutro", "ValorOutrasDespesas"}, Formato::Numero, NFEINI_REF(vOutro)},
        {"vNF", {"vNF", "ValorNota"}, Formato::Numero, NFEINI_REF(vNF)},
        NFEINI_NUM("vTotTrib", vTotTrib),
    };
    return c;
}

std::span<const Campo<TISSQNtot>> CamposISSQNtot() {
    using O = TISSQNtot;
    // Several names also occur in CamposTotal (vBC, vPIS, vCOFINS, vOutro). They do not collide
    // because this table is applied to the section "ISSQNtot" and the other to "Total". The
    // aliases still differ between the two, for example ValorPISISS here and ValorPIS there.
    static const Campo<O> c[] = {
        {"vServ", {"vServ", "ValorServicos"}, Formato::Numero, NFEINI_REF(vServ)},
        {"vBC", {"vBC", "ValorBaseISS"}, Formato::Numero, NFEINI_REF(vBC)},
        {"vISS", {"vISS", "ValorISSQN"}, Formato::Numero, NFEINI_REF(vISS)},
        {"vPIS", {"vPIS", "ValorPISISS"}, Formato::Numero, NFEINI_REF(vPIS)},
        {"vCOFINS", {"vCOFINS", "ValorCONFINSISS"}, Formato::Numero, NFEINI_REF(vCOFINS)},
        {"dCompet", {}, Formato::DataHora, NFEINI_REF(dCompet)},
        NFEINI_NUM("vDeducao", vDeducao),
        NFEINI_NUM("vOutro", vOutro),
        NFEINI_NUM("vDescIncond", vDescIncond),
        NFEINI_NUM("vDescCond", vDescCond),
        NFEINI_NUM("vISSRet", vISSRet),
        {"cRegTrib", {}, Formato::Codigo, NFEINI_COD(RegTribISSQN, cRegTrib), "0"},
    };
    return c;
}

std::span<const Campo<TretTrib>> CamposRetTrib() {
    using O = TretTrib;
    static const Campo<O> c[] = {
        NFEINI_NUM("vRetPIS", vRetPIS),       NFEINI_NUM("vRetCOFINS", vRetCOFINS), NFEINI_NUM("vRetCSLL", vRetCSLL),
        NFEINI_NUM("vBCIRRF", vBCIRRF),       NFEINI_NUM("vIRRF", vIRRF),           NFEINI_NUM("vBCRetPrev", vBCRetPrev),
        NFEINI_NUM("vRetPrev", vRetPrev),
    };
    return c;
}

// ---- Transport ----------------------------------------------------------------------------------

std::span<const Campo<TTransp>> CamposTransportador() {
    using O = TTransp;
    // One flat section gathers the carrier, the withheld ICMS, the vehicle and two direct members
    // of TTransp. Since keys must be unique within the section, the vehicle's state is stored as
    // UFPlaca, because UF already belongs to Transporta.UF. The lists Reboque and Vol have no row
    // here; they go to numbered sections of their own.
    static const Campo<O> c[] = {
        {"modFrete", {"modFrete", "FretePorConta"}, Formato::Codigo, NFEINI_COD(ModalidadeFrete, modFrete), "0"},
        NFEINI_TXT("CNPJCPF", Transporta.CNPJCPF),
        {"xNome", {"xNome", "NomeRazao"}, Formato::Texto, NFEINI_REF(Transporta.xNome)},
        NFEINI_TXT("IE", Transporta.IE),
        {"xEnder", {"xEnder", "Endereco"}, Formato::Texto, NFEINI_REF(Transporta.xEnder)},
        {"xMun", {"xMun", "Cidade"}, Formato::Texto, NFEINI_REF(Transporta.xMun)},
        NFEINI_TXT("UF", Transporta.UF),
        {"vServ", {"vServ", "ValorServico"}, Formato::Numero, NFEINI_REF(retTransp.vServ)},
        {"vBCRet", {"vBCRet", "ValorBase"}, Formato::Numero, NFEINI_REF(retTransp.vBCRet)},
        {"pICMSRet", {"pICMSRet", "Aliquota"}, Formato::Numero, NFEINI_REF(retTransp.pICMSRet)},
        {"vICMSRet", {"vICMSRet", "Valor"}, Formato::Numero, NFEINI_REF(retTransp.vICMSRet)},
        NFEINI_TXT("CFOP", retTransp.CFOP),
        {"cMunFG", {"cMunFG", "CidadeCod"}, Formato::Inteiro, NFEINI_REF(retTransp.cMunFG), "0"},
        NFEINI_TXT("Placa", veicTransp.placa),
        NFEINI_TXT("UFPlaca", veicTransp.UF),
        NFEINI_TXT("RNTC", veicTransp.RNTC),
        NFEINI_TXT("vagao", vagao),
        NFEINI_TXT("balsa", balsa),
    };
    return c;
}

std::span<const Campo<TreboqueCollectionItem>> CamposReboque() {
    using O = TreboqueCollectionItem;
    // LerTotais uses placa to decide whether a trailer exists, so renaming that key means changing
    // kPlaca as well.
    static const Campo<O> c[] = {NFEINI_TXT("placa", placa), NFEINI_TXT("UF", UF), NFEINI_TXT("RNTC", RNTC)};
    return c;
}

std::span<const Campo<TVolCollectionItem>> CamposVolume() {
    using O = TVolCollectionItem;
    // LerTotais repeats these names and aliases in kVolume to detect a volume. Any key added or
    // renamed here must be changed there too, or a volume that fills only that key will be taken
    // as the end of the list.
    static const Campo<O> c[] = {
        {"qVol", {"qVol", "Quantidade"}, Formato::Inteiro, NFEINI_REF(qVol), "0"},
        {"esp", {"esp", "Especie"}, Formato::Texto, NFEINI_REF(esp)},
        NFEINI_TXT("marca", marca),
        {"nVol", {"nVol", "Numeracao"}, Formato::Texto, NFEINI_REF(nVol)},
        {"pesoL", {"pesoL", "PesoLiquido"}, Formato::Numero, NFEINI_REF(pesoL)},
        {"pesoB", {"pesoB", "PesoBruto"}, Formato::Numero, NFEINI_REF(pesoB)},
    };
    return c;
}

std::span<const Campo<TLacresCollectionItem>> CamposLacre() {
    using O = TLacresCollectionItem;
    static const Campo<O> c[] = {NFEINI_TXT("nLacre", nLacre)};
    return c;
}

// ---- Invoice and payments -------------------------------------------------------------------------

std::span<const Campo<TFat>> CamposFatura() {
    using O = TFat;
    static const Campo<O> c[] = {
        {"nFat", {"nFat", "Numero"}, Formato::Texto, NFEINI_REF(nFat)},
        {"vOrig", {"vOrig", "ValorOriginal"}, Formato::Numero, NFEINI_REF(vOrig)},
        {"vDesc", {"vDesc", "ValorDesconto"}, Formato::Numero, NFEINI_REF(vDesc)},
        {"vLiq", {"vLiq", "ValorLiquido"}, Formato::Numero, NFEINI_REF(vLiq)},
    };
    return c;
}

std::span<const Campo<TDupCollectionItem>> CamposDuplicata() {
    using O = TDupCollectionItem;
    // "Numero" and "Valor" are short aliases that only make sense inside their section; the
    // invoice table also accepts "Numero", for nFat. The pair nDup and Numero is repeated in kDup,
    // which decides where the list of instalments ends.
    static const Campo<O> c[] = {
        {"nDup", {"nDup", "Numero"}, Formato::Texto, NFEINI_REF(nDup)},
        {"dVenc", {"dVenc", "DataVencimento"}, Formato::Data, NFEINI_REF(dVenc)},
        {"vDup", {"vDup", "Valor"}, Formato::Numero, NFEINI_REF(vDup)},
    };
    return c;
}

std::span<const Campo<TpagCollectionItem>> CamposPag() {
    using O = TpagCollectionItem;
    // The change, vTroco, has no row because it belongs to the whole collection nfe.pag and not to
    // one payment. EscreverTransporte and LerTotais handle it separately, next to the calls that
    // use this table.
    static const Campo<O> c[] = {
        {"tPag", {}, Formato::Codigo, NFEINI_COD(FormaPagamento, tPag), ""},
        NFEINI_TXT("xPag", xPag),
        NFEINI_NUM("vPag", vPag),
        {"dPag", {}, Formato::Data, NFEINI_REF(dPag)},
        NFEINI_TXT("CNPJPag", CNPJPag),
        NFEINI_TXT("UFPag", UFPag),
        {"indPag", {}, Formato::Codigo, NFEINI_COD(IndicadorPagamento, indPag), ""},
        {"tpIntegra", {}, Formato::Codigo, NFEINI_COD(TpIntegra, tpIntegra), ""},
        NFEINI_TXT("CNPJ", CNPJ),
        {"tBand", {}, Formato::Codigo, NFEINI_COD(BandeiraCartao, tBand), ""},
        NFEINI_TXT("cAut", cAut),
        NFEINI_TXT("CNPJReceb", CNPJReceb),
        NFEINI_TXT("idTermPag", idTermPag),
    };
    return c;
}

// ---- Closing groups -------------------------------------------------------------------------------

std::span<const Campo<TInfAdic>> CamposDadosAdicionais() {
    using O = TInfAdic;
    static const Campo<O> c[] = {
        {"infAdFisco", {"infAdFisco", "Fisco"}, Formato::Texto, NFEINI_REF(infAdFisco)},
        {"infCpl", {"infCpl", "Complemento"}, Formato::Texto, NFEINI_REF(infCpl)},
    };
    return c;
}

// Taxpayer and tax authority observations are distinct element types with the same two members, so
// one template serves both. Each instantiation has its own static table, and the element type must
// be given explicitly because there is no argument to deduce it from.
template <class O>
std::span<const Campo<O>> CamposObservacao() {
    static const Campo<O> c[] = {
        {"xCampo", {"xCampo", "Campo"}, Formato::Texto, NFEINI_REF(xCampo)},
        {"xTexto", {"xTexto", "Texto"}, Formato::Texto, NFEINI_REF(xTexto)},
    };
    return c;
}

std::span<const Campo<TprocRefCollectionItem>> CamposProcRef() {
    using O = TprocRefCollectionItem;
    // nProc is the key that LerFechamento tests, so an entry with only indProc or tpAto filled
    // ends the list on reading.
    static const Campo<O> c[] = {
        NFEINI_TXT("nProc", nProc),
        {"indProc", {}, Formato::Codigo, NFEINI_COD(IndicadorProcesso, indProc), "0"},
        {"tpAto", {}, Formato::Codigo, NFEINI_COD(TpAto, tpAto), ""},
    };
    return c;
}

std::span<const Campo<TExporta>> CamposExporta() {
    using O = TExporta;
    static const Campo<O> c[] = {NFEINI_TXT("UFembarq", UFembarq), NFEINI_TXT("xLocEmbarq", xLocEmbarq),
                                 NFEINI_TXT("UFSaidaPais", UFSaidaPais), NFEINI_TXT("xLocExporta", xLocExporta),
                                 NFEINI_TXT("xLocDespacho", xLocDespacho)};
    return c;
}

std::span<const Campo<TCompra>> CamposCompra() {
    using O = TCompra;
    static const Campo<O> c[] = {NFEINI_TXT("xNEmp", xNEmp), NFEINI_TXT("xPed", xPed), NFEINI_TXT("xCont", xCont)};
    return c;
}

std::span<const Campo<TCana>> CamposCana() {
    using O = TCana;
    // The daily supplies and the deductions are lists inside TCana and are left out here; they are
    // stored in the forDia and deduc sections, one per element.
    static const Campo<O> c[] = {
        NFEINI_TXT("safra", safra),
        NFEINI_TXT("ref", ref),
        {"qTotMes", {}, Formato::Double, NFEINI_REF(qTotMes)},
        {"qTotAnt", {}, Formato::Double, NFEINI_REF(qTotAnt)},
        {"qTotGer", {}, Formato::Double, NFEINI_REF(qTotGer)},
        NFEINI_NUM("vFor", vFor),
        NFEINI_NUM("vTotDed", vTotDed),
        NFEINI_NUM("vLiqFor", vLiqFor),
    };
    return c;
}

std::span<const Campo<TForDiaCollectionItem>> CamposForDia() {
    using O = TForDiaCollectionItem;
    // Besides being a value, dia marks the entry as present when LerFechamento walks the forDia
    // sections.
    static const Campo<O> c[] = {{"dia", {}, Formato::Estrito, NFEINI_REF(dia)}, NFEINI_NUM("qtde", qtde)};
    return c;
}

std::span<const Campo<TDeducCollectionItem>> CamposDeduc() {
    using O = TDeducCollectionItem;
    static const Campo<O> c[] = {NFEINI_TXT("xDed", xDed), NFEINI_NUM("vDed", vDed)};
    return c;
}

std::span<const Campo<TProcNFe>> CamposProtocolo() {
    using O = TProcNFe;
    // Among the functions here the protocol is only written: neither LerTotais nor LerFechamento
    // touches nfe.procNFe.
    static const Campo<O> c[] = {
        {"tpAmb", {}, Formato::Codigo, NFEINI_COD(TipoAmbiente, tpAmb)},
        NFEINI_TXT("verAplic", verAplic),
        NFEINI_TXT("chNFe", chNFe),
        {"dhRecbto", {}, Formato::DataHora, NFEINI_REF(dhRecbto)},
        NFEINI_TXT("nProt", nProt),
        NFEINI_TXT("digVal", digVal),
        {"cStat", {}, Formato::Inteiro, NFEINI_REF(cStat)},
        NFEINI_TXT("xMotivo", xMotivo),
    };
    return c;
}

// ---- Helpers ------------------------------------------------------------------------------------

template <class Colecao, class T>
void EscreverLista(TMemIniFile& ini, const std::string& prefixo, const Colecao& lista,
                   std::span<const Campo<T>> campos, const Contexto& ctx) {
    // Indexes start at 0 but section numbers at 1, so lista[0] goes to the section ending in
    // Num(1, 3). The numbers run without gaps, which LerLista needs because it stops at the first
    // section that fails its test. An empty list writes nothing.
    for (int k = 0; k < lista.Count(); ++k) Escrever(ini, prefixo + Num(k + 1, 3), lista[k], campos, ctx);
}

// Appends elements while the section of k (from `secao`) has one of `chaves` filled.
template <class Colecao, class T, class FSecao>
void LerLista(const TIniValores& v, Colecao& lista, FSecao secao, std::span<const std::string_view> chaves,
              bool fimAusente, std::span<const Campo<T>> campos, const Contexto& ctx) {
    // Elements are appended and the list is not cleared first, so reading twice into the same note
    // would duplicate them. Maximo(3) bounds the loop even if every section is filled.
    for (int k = 1; k <= Maximo(3); ++k) {
        const std::string s = secao(k);
        // The test comes before lista.New(), so no blank element is left at the end. It also means
        // a gap hides whatever follows: with sections 1 and 3 filled and 2 missing its key, only
        // the first element is read.
        if (!v.Preenchido(s, chaves, fimAusente)) return;
        Ler(v, s, lista.New(), campos, ctx);
    }
}

}  // namespace

// ---- Writing ------------------------------------------------------------------------------------

void EscreverTotais(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx) {
    Escrever(ini, "Total", nfe.Total.ICMSTot, CamposTotal(), ctx);
    Escrever(ini, "ISSQNtot", nfe.Total.ISSQNtot, CamposISSQNtot(), ctx);
    Escrever(ini, "retTrib", nfe.Total.retTrib, CamposRetTrib(), ctx);
    // The carrier section is written here, while trailers, volumes and seals come from
    // EscreverTransporte. A caller needs both functions to save the whole transport group,
    // although LerTotais reads all of it in one call.
    Escrever(ini, "Transportador", nfe.Transp, CamposTransportador(), ctx);
}

// Also writes the invoice, the instalments and the payments, not just transport. Their counterpart
// on the reading side is LerTotais.
void EscreverTransporte(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx) {
    EscreverLista(ini, "Reboque", nfe.Transp.Reboque, CamposReboque(), ctx);
    // Written as an explicit loop instead of EscreverLista because each volume carries its own
    // list of seals, whose section names need the volume's number.
    for (int k = 0; k < nfe.Transp.Vol.Count(); ++k) {
        const TVolCollectionItem& vol = nfe.Transp.Vol[k];
        Escrever(ini, "Volume" + Num(k + 1, 3), vol, CamposVolume(), ctx);
        // The volume number becomes part of the prefix and EscreverLista adds the seal number. The
        // first seal of the second volume therefore goes to "Lacre" + Num(2, 3) + Num(1, 3), the
        // second of the two names LerTotais accepts.
        EscreverLista(ini, "Lacre" + Num(k + 1, 3), vol.Lacres, CamposLacre(), ctx);
    }
    Escrever(ini, "Fatura", nfe.Cobr.Fat, CamposFatura(), ctx);
    EscreverLista(ini, "Duplicata", nfe.Cobr.Dup, CamposDuplicata(), ctx);
    EscreverLista(ini, "pag", nfe.pag, CamposPag(), ctx);
    // The change is stored once, in the last payment's section: with three payments it goes to
    // "pag" + Num(3, 3). Without the check, an empty list would put it in a section numbered 0,
    // which the reader never visits since it counts from 1.
    if (nfe.pag.Count() > 0)
        ini.WriteString("pag" + Num(nfe.pag.Count(), 3), "vTroco", IniNumeroTexto(nfe.pag.vTroco));
}

void EscreverFechamento(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx) {
    const TInfAdic& inf = nfe.InfAdic;
    Escrever(ini, "DadosAdicionais", inf, CamposDadosAdicionais(), ctx);
    // These sections share the word InfAdic with the alias "infAdic" that LerFechamento accepts
    // for DadosAdicionais; only the number tells an observation from the general section.
    EscreverLista(ini, "InfAdic", inf.obsCont, CamposObservacao<TobsContCollectionItem>(), ctx);
    EscreverLista(ini, "ObsFisco", inf.obsFisco, CamposObservacao<TobsFiscoCollectionItem>(), ctx);
    EscreverLista(ini, "procRef", inf.procRef, CamposProcRef(), ctx);
    // Either state is enough to write the group, matching the two separate tests in LerFechamento.
    // The section is spelled "Exporta" here and "exporta" there, so reading back what was written
    // relies on section names matching regardless of case. The same holds for Compra and ObsFisco.
    if (!nfe.exporta.UFembarq.empty() || !nfe.exporta.UFSaidaPais.empty())
        Escrever(ini, "Exporta", nfe.exporta, CamposExporta(), ctx);
    if (!nfe.compra.xNEmp.empty()) Escrever(ini, "Compra", nfe.compra, CamposCompra(), ctx);
    Escrever(ini, "cana", nfe.cana, CamposCana(), ctx);
    EscreverLista(ini, "forDia", nfe.cana.fordia, CamposForDia(), ctx);
    EscreverLista(ini, "deduc", nfe.cana.deduc, CamposDeduc(), ctx);
}

void EscreverProtocolo(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx) {
    Escrever(ini, "procNFe", nfe.procNFe, CamposProtocolo(), ctx);
}

// ---- Reading ------------------------------------------------------------------------------------

void LerTotais(const TIniValores& v, TNFe& nfe, const Contexto& ctx) {
    Ler(v, "Total", nfe.Total.ICMSTot, CamposTotal(), ctx);
    Ler(v, "ISSQNtot", nfe.Total.ISSQNtot, CamposISSQNtot(), ctx);
    Ler(v, "retTrib", nfe.Total.retTrib, CamposRetTrib(), ctx);
    // The section may go by either name, and the one chosen by SecaoOu is read with the same
    // table. The writer uses "Transportador".
    Ler(v, SecaoOu(v, "Transportador", "transp"), nfe.Transp, CamposTransportador(), ctx);

    static constexpr std::string_view kPlaca[] = {"placa"};
    // A trailer counts only if its plate is filled; a state or RNTC alone ends the list.
    LerLista(v, nfe.Transp.Reboque, [](int k) { return "Reboque" + Num(k, 3); }, kPlaca, true, CamposReboque(), ctx);

    // A volume exists when any of its keys (or their aliases) is filled.
    static constexpr std::string_view kVolume[][2] = {{"qVol", "Quantidade"}, {"esp", "Especie"},
                                                      {"marca", ""},          {"nVol", "Numeracao"},
                                                      {"pesoL", "PesoLiquido"}, {"pesoB", "PesoBruto"}};
    for (int k = 1; k <= Maximo(3); ++k) {
        // The number is kept because the seals of this volume need it as well, to build their own
        // section names further down.
        const std::string nk = Num(k, 3);
        const std::string s = SecaoOu(v, "Volume" + nk, "vol" + nk);
        bool existe = false;
        // marca has no alias and carries an empty second name, so the span is cut to one entry to
        // avoid looking up an empty key. One filled key is enough: a volume with just PesoBruto is
        // accepted.
        for (const auto& chaves : kVolume)
            if (v.Preenchido(s, std::span(chaves, chaves[1].empty() ? 1 : 2), false)) {
                existe = true;
                break;
            }
        if (!existe) break;
        // Created only after the test has passed. The reference is used for the fields and then
        // for the seals, all before the next pass appends another volume.
        TVolCollectionItem& vol = nfe.Transp.Vol.New();
        Ler(v, s, vol, CamposVolume(), ctx);
        static constexpr std::string_view kLacre[] = {"nLacre"};
        // The lambda captures nk and v by reference, which is fine because LerLista calls it only
        // while it runs. Here j counts the seals within the volume, so numbering restarts at 1 for
        // each volume.
        LerLista(v, vol.Lacres, [&](int j) { return SecaoOu(v, "lacres" + nk + Num(j, 3), "Lacre" + nk + Num(j, 3)); },
                 kLacre, true, CamposLacre(), ctx);
    }

    Ler(v, SecaoOu(v, "Fatura", "fat"), nfe.Cobr.Fat, CamposFatura(), ctx);
    static constexpr std::string_view kDup[] = {"nDup", "Numero"};
    // Either nDup or its alias Numero marks the instalment as present, so files using the older
    // key are read in full.
    LerLista(v, nfe.Cobr.Dup, [&](int k) { return SecaoOu(v, "Duplicata" + Num(k, 3), "dup" + Num(k, 3)); }, kDup,
             true, CamposDuplicata(), ctx);

    // Payments; the last section with a positive change decides it.
    static constexpr std::string_view kTPag[] = {"tPag"};
    for (int k = 1; k <= Maximo(3); ++k) {
        const std::string s = "pag" + Num(k, 3);
        // A section without tPag ends the payments, and any vTroco in it is ignored along with the
        // rest.
        if (!v.Preenchido(s, kTPag)) break;
        Ler(v, s, nfe.pag.New(), CamposPag(), ctx);
        double troco = 0;
        // A missing key, text that is not a number, zero and negative values all leave the earlier
        // change in place. Sections holding 5, 0 and nothing give 5; sections holding 5 and then 2
        // give 2. The result is rounded to four decimals, so 10.12344 becomes 10.1234.
        if (const std::string* t = v.Ini().FindValue(s, "vTroco"); t && IniTryNumero(*t, troco) && troco > 0)
            nfe.pag.vTroco = RoundHalfEven(troco, 4);
    }
}

void LerFechamento(const TIniValores& v, TNFe& nfe, const Contexto& ctx) {
    TInfAdic& inf = nfe.InfAdic;
    Ler(v, SecaoOu(v, "DadosAdicionais", "infAdic"), inf, CamposDadosAdicionais(), ctx);
    static constexpr std::string_view kCampo[] = {"xCampo", "Campo"};
    // The writer produces the second name, "InfAdic" plus the number, so both must stay accepted
    // for its own output to be read back.
    LerLista(v, inf.obsCont, [&](int k) { return SecaoOu(v, "obsCont" + Num(k, 3), "InfAdic" + Num(k, 3)); }, kCampo,
             true, CamposObservacao<TobsContCollectionItem>(), ctx);
    LerLista(v, inf.obsFisco, [](int k) { return "obsFisco" + Num(k, 3); }, kCampo, true,
             CamposObservacao<TobsFiscoCollectionItem>(), ctx);
    static constexpr std::string_view kProc[] = {"nProc"};
    LerLista(v, inf.procRef, [](int k) { return "procRef" + Num(k, 3); }, kProc, true, CamposProcRef(), ctx);

    // UFembarq filled, else UFSaidaPais (the writer writes both, one of them empty).
    static constexpr std::string_view kEmbarque[] = {"UFembarq"}, kSaida[] = {"UFSaidaPais"};
    // UFembarq and UFSaidaPais are different fields, not aliases, so each has its own test. If
    // neither is filled, nfe.exporta keeps the values it had, even if a place name is present.
    if (v.Preenchido("exporta", kEmbarque) || v.Preenchido("exporta", kSaida)) Ler(v, "exporta", nfe.exporta, CamposExporta(), ctx);
    static constexpr std::string_view kCompra[][1] = {{"xNEmp"}, {"xPed"}, {"xCont"}};
    // Any one of the three keys is enough to read the whole section. Each sits in an array of its
    // own so that it can be passed as a list of one name, and the break keeps the section from
    // being read again for the next filled key.
    for (const auto& chave : kCompra)
        if (v.Preenchido("compra", chave, false)) {
            Ler(v, "compra", nfe.compra, CamposCompra(), ctx);
            break;
        }
    Ler(v, "cana", nfe.cana, CamposCana(), ctx);
    static constexpr std::string_view kDia[] = {"dia"};
    LerLista(v, nfe.cana.fordia, [](int k) { return "forDia" + Num(k, 3); }, kDia, true, CamposForDia(), ctx);
    static constexpr std::string_view kDed[] = {"xDed"};
    // A deduction is recognised by its description, so one with only vDed filled ends the list.
    LerLista(v, nfe.cana.deduc, [](int k) { return "deduc" + Num(k, 3); }, kDed, true, CamposDeduc(), ctx);
}

}  // namespace vantre::nfeini
