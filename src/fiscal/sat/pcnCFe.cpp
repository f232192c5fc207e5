/*
 * Holds the life cycle of a CF-e sale: emptying it, writing and reading its XML, and filling it
 * from an INI. GerarXML and SetXMLString hand the object to a writer or reader and keep the
 * resulting text in FXMLOriginal. LoadFromIni runs LerIni, which fills the header, then calls
 * LerItemIni for each numbered product, then reads totals, payments and observations. The layout
 * version is read first because later steps depend on it. Identification and emitter act as
 * settings that survive from sale to sale, while the rest belongs to one sale.
 */
#include "fiscal/sat/pcnCFe.h"

#include "base/Exception.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "fiscal/model/IniValores.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/sat/pcnCFeR.h"
#include "fiscal/sat/pcnCFeW.h"

namespace vantre {

using namespace pcnCFe;

// Resets what belongs to a single sale and leaves the other identification fields, such as cUF,
// nserieSAT, signAC and numeroCaixa, for the next one.
void pcnCFe::Tide::ClearSessao() {
    cNF = 0;
    nCFe = 0;
    SetDataHoraEmissao(TDateTime());
    cDV = 0;
    assinaturaQRCODE.clear();
}

// Drops the settings as well as the sale, so the emitter and identification have to be filled
// again afterwards.
void TCFe::Clear() {
    infCFe.Clear();
    ide.Clear();
    Emit.Clear();
    ClearSessao();
}

// Prepares for the next sale of the same emitter: infCFe, Emit and the lasting part of ide are
// kept. The stored XML and file name go too, as they describe the sale being dropped.
void TCFe::ClearSessao() {
    FXMLOriginal.clear();
    NomeArquivo.clear();
    ide.ClearSessao();
    Dest.Clear();
    Entrega.Clear();
    Det.Clear();
    Total.Clear();
    Pagto.Clear();
    InfAdic.Clear();
    obsFisco.Clear();
    signature.Clear();
}

// The text options must be copied to the writer before GerarXml runs, since it produces the text.
// The result, with the XML declaration in front, replaces FXMLOriginal and is also returned.
std::string TCFe::GerarXML(bool ApenasTagsAplicacao) {
    TCFeW escritor(*this);
    CopiarOpcoesTexto(escritor.Gerador);
    escritor.Opcoes.AjustarTagNro = AjustarTagNro;
    escritor.GerarXml(ApenasTagsAplicacao);
    FXMLOriginal = std::string(kDeclaracaoXML) + escritor.Gerador.ArquivoFormatoXML;
    return FXMLOriginal;
}

void TCFe::SetXMLString(const std::string& AValue) {
    TCFeR leitor(*this);
    CarregarTextoCFe(leitor.Leitor, AValue);
    leitor.LerXml();
    // Stored after the reader has finished, and as given rather than regenerated. If loading or
    // reading throws, this assignment is not reached.
    FXMLOriginal = AValue;
}

// ---- The INI form ---------------------------------------------------------------------------

namespace {

// Item, payment and observation sections are numbered with three digits, from 001 on.
constexpr int kMaximoSecoes = 999;

std::string Secao(const char* nome, int n) { return nome + InteiroComZeros(n, 3); }

// Fills one new item from the sections carrying its number. Value reads list the XML tag name
// first and then, where there is one, an older key. A tax group whose test fails is skipped and
// keeps the state of the new item.
void LerItemIni(const TIniValores& v, TDetCollectionItem& det, int n) {
    const std::string produto = Secao("Produto", n);
    det.nItem = n;
    det.infAdProd = v.Texto(produto, {"infAdProd"});
    TProd& prod = det.Prod;
    prod.cProd = v.Texto(produto, {"cProd", "Codigo"});
    prod.cEAN = v.Texto(produto, {"cEAN", "EAN"});
    prod.xProd = v.Texto(produto, {"xProd", "Descricao"});
    prod.NCM = v.Texto(produto, {"NCM"});
    prod.CEST = v.Texto(produto, {"CEST"});
    prod.CFOP = v.Texto(produto, {"CFOP"});
    prod.uCom = v.Texto(produto, {"uCom", "Unidade"});
    // Only the value 1 marks fuel; a missing key counts as 0.
    prod.EhCombustivel = v.Inteiro(produto, {"Combustivel"}, 0) == 1;
    prod.qCom = v.Decimal(produto, {"qCom", "Quantidade"});
    prod.vUnCom = v.Decimal(produto, {"vUnCom", "ValorUnitario"});
    prod.vProd = v.Decimal(produto, {"vProd", "ValorTotal"});
    prod.indRegra = IniCodigo(StrToIndRegra, v.Texto(produto, {"indRegra"}, "A"));
    prod.vDesc = v.Decimal(produto, {"vDesc", "ValorDesconto"});
    prod.vOutro = v.Decimal(produto, {"vOutro"});
    prod.vItem = v.Decimal(produto, {"vItem"});
    prod.vRatDesc = v.Decimal(produto, {"vRatDesc"});
    prod.vRatAcr = v.Decimal(produto, {"vRatAcr"});
    det.Imposto.vItem12741 = v.Decimal(produto, {"vItem12741", "vTotTrib"});

    for (int m = 1; m <= kMaximoSecoes; ++m) {
        const std::string secao = "OBSFISCODET" + InteiroComZeros(n, 3) + InteiroComZeros(m, 3);
        // The first missing number ends the list: with observations 001 and 003 present but not
        // 002, only 001 is read.
        if (!v.Existe(secao, {"xCampoDet"})) break;
        TobsFiscoDetCollectionItem& obs = prod.obsFiscoDet.New();
        obs.xCampoDet = v.Texto(secao, {"xCampoDet"});
        obs.xTextoDet = v.Texto(secao, {"xTextoDet"});
    }

    TImposto& imposto = det.Imposto;
    // Either key is enough, as an item carries its ICMS situation in CST or in CSOSN. With CSOSN
    // alone, CST falls back to "00".
    if (const std::string s = Secao("ICMS", n); v.Existe(s, {"CST", "CSOSN"})) {
        imposto.ICMS.orig = IniCodigo(StrToOrigemMercadoria, v.Texto(s, {"orig", "Origem"}, "0"));
        imposto.ICMS.CST = IniCodigo(StrToCSTIcms, v.Texto(s, {"CST"}, "00"));
        imposto.ICMS.CSOSN = IniCodigo(StrToCSOSNIcms, v.Texto(s, {"CSOSN"}));
        imposto.ICMS.pICMS = v.Decimal(s, {"pICMS", "Aliquota"});
        imposto.ICMS.vICMS = v.Decimal(s, {"vICMS", "Valor"});
    }
    // PIS, and COFINS below, are recognised by their CST; values in a section without that key are
    // ignored.
    if (const std::string s = Secao("PIS", n); v.Existe(s, {"CST"})) {
        TPIS& pis = imposto.PIS;
        pis.CST = IniCodigo(StrToCstPis, v.Texto(s, {"CST"}, "01"));
        pis.vBC = v.Decimal(s, {"vBC", "ValorBase"});
        pis.pPIS = v.Decimal(s, {"pPIS", "Aliquota"});
        pis.qBCProd = v.Decimal(s, {"qBCProd", "Quantidade"});
        pis.vAliqProd = v.Decimal(s, {"vAliqProd", "ValorAliquota"});
        pis.vPIS = v.Decimal(s, {"vPIS", "Valor"});
    }
    // PISST has no CST, so a base value or a quantity, under the new or the old key, shows that
    // the group is present. COFINSST is tested the same way.
    if (const std::string s = Secao("PISST", n); v.Existe(s, {"ValorBase", "Quantidade", "vBC", "qBCProd"})) {
        TPISST& st = imposto.PISST;
        st.vBc = v.Decimal(s, {"vBC", "ValorBase"});
        st.pPis = v.Decimal(s, {"pPis", "AliquotaPerc"});
        st.qBCProd = v.Decimal(s, {"qBCProd", "Quantidade"});
        st.vAliqProd = v.Decimal(s, {"vAliqProd", "AliquotaValor"});
        st.vPIS = v.Decimal(s, {"vPIS", "ValorPISST"});
    }
    if (const std::string s = Secao("COFINS", n); v.Existe(s, {"CST"})) {
        TCOFINS& cofins = imposto.COFINS;
        cofins.CST = IniCodigo(StrToCstCofins, v.Texto(s, {"CST"}, "01"));
        cofins.vBC = v.Decimal(s, {"vBC", "ValorBase"});
        cofins.pCOFINS = v.Decimal(s, {"pCOFINS", "Aliquota"});
        cofins.qBCProd = v.Decimal(s, {"qBCProd", "Quantidade"});
        cofins.vAliqProd = v.Decimal(s, {"vAliqProd", "ValorAliquota"});
        cofins.vCOFINS = v.Decimal(s, {"vCOFINS", "Valor"});
    }
    if (const std::string s = Secao("COFINSST", n); v.Existe(s, {"ValorBase", "Quantidade", "vBC", "qBCProd"})) {
        TCOFINSST& st = imposto.COFINSST;
        st.vBC = v.Decimal(s, {"vBC", "ValorBase"});
        st.pCOFINS = v.Decimal(s, {"pCOFINS", "AliquotaPerc"});
        st.qBCProd = v.Decimal(s, {"qBCProd", "Quantidade"});
        st.vAliqProd = v.Decimal(s, {"vAliqProd", "AliquotaValor"});
        st.vCOFINS = v.Decimal(s, {"vCOFINS", "ValorCOFINSST"});
    }
    // The section's existence is enough here, with no key required.
    if (const std::string s = Secao("ISSQN", n); v.Ini().SectionExists(s)) {
        TISSQN& iss = imposto.ISSQN;
        iss.vDeducISSQN = v.Decimal(s, {"vDeducISSQN"});
        iss.vBC = v.Decimal(s, {"vBC", "ValorBase"});
        iss.vAliq = v.Decimal(s, {"vAliq", "Aliquota"});
        iss.vISSQN = v.Decimal(s, {"vISSQN", "ValorISSQN"});
        iss.cMunFG = v.Inteiro(s, {"cMunFG", "MunicipioFatoGerador"}, 0);
        iss.cListServ = v.Texto(s, {"cListServ", "CodigoServico"});
        iss.cServTribMun = v.Texto(s, {"cServTribMun"});
        iss.cNatOp = v.Inteiro(s, {"cNatOp"}, 0);
        iss.indIncFisc = IniCodigo(StrToIndIncentivo, v.Texto(s, {"indIncFisc"}, "0"));
    }
}

// For identification and emitter the current value serves as default, so an INI with a few keys
// changes just those. Recipient and totals are read without that fallback. Items, payments and
// observations are appended to the ones the document already holds.
void LerIni(const TIniValores& v, TCFe& cfe) {
    cfe.infCFe.versaoDadosEnt = v.Decimal("infCFe", {"versao"}, cfe.infCFe.versaoDadosEnt);
    // Both sides go through VersaoCFe, so versions are compared in its form and not as raw
    // decimals. The flag decides below where the observations are stored.
    const bool ate007 = VersaoCFe(cfe.infCFe.versaoDadosEnt) <= VersaoCFe(0.07);

    const char* ident = "Identificacao";
    Tide& ide = cfe.ide;
    // An explicit cUF wins, then the code derived from the emitter's UF, then the current value.
    // With UF=SP and no cUF the result is 35; an unknown UF gives no positive code and is passed
    // over.
    int cUFdaUF = ide.cUF;
    if (const std::optional<std::string> uf = v.Valor("Emitente", {"UF"}))
        if (const int c = UFToCUF(*uf); c > 0) cUFdaUF = c;
    ide.cUF = v.Inteiro(ident, {"cUF"}, cUFdaUF);
    ide.cNF = v.Inteiro(ident, {"cNF", "Codigo"}, ide.cNF);
    ide.modelo = v.Inteiro(ident, {"mod", "Modelo"}, ide.modelo);
    ide.nserieSAT = v.Inteiro(ident, {"nserieSAT"}, ide.nserieSAT);
    ide.nCFe = v.Inteiro(ident, {"nCFe", "nNF"}, ide.nCFe);
    // The issue date, and its time: from dhEmi when given (midnight for a plain date), else hEmi.
    const TDateTime agora = Now();
    // agora is read once and serves both date and time, so an INI without either gets one
    // consistent moment.
    const TDateTime data = v.DataHora(ident, {"dhEmi", "dEmi", "Emissao"}, agora);
    const TDateTime hora = v.Existe(ident, {"dhEmi"}) ? TimeOf(v.DataHora(ident, {"dhEmi"}, agora))
                                                       : v.Hora(ident, {"hEmi"}, TimeOf(agora));
    ide.SetDataHoraEmissao(data);
    // Has to follow SetDataHoraEmissao, so that the chosen time replaces the one that came with
    // the date. With dEmi and hEmi=14:30 the sale gets 14:30 on that day.
    ide.SethEmi(hora);
    ide.cDV = v.Inteiro(ident, {"cDV"}, ide.cDV);
    // The current value is turned into its code text to serve as default, so a missing key leaves
    // it unchanged after the conversion back. The emitter's enumerated fields use the same
    // pattern.
    ide.tpAmb = IniCodigo(StrToTipoAmbiente, v.Texto(ident, {"tpAmb"}, TipoAmbienteToStr(ide.tpAmb)));
    ide.CNPJ = v.Texto(ident, {"CNPJ"}, ide.CNPJ);
    ide.signAC = v.Texto(ident, {"signAC"}, ide.signAC);
    ide.assinaturaQRCODE = v.Texto(ident, {"assinaturaQRCODE"}, ide.assinaturaQRCODE);
    ide.numeroCaixa = v.Inteiro(ident, {"numeroCaixa"}, ide.numeroCaixa);

    const char* emitente = "Emitente";
    TEmit& emit = cfe.Emit;
    emit.CNPJ = v.Texto(emitente, {"CNPJ", "CNPJCPF"}, emit.CNPJ);
    emit.xNome = v.Texto(emitente, {"xNome", "Razao"}, emit.xNome);
    emit.xFant = v.Texto(emitente, {"xFant", "Fantasia"}, emit.xFant);
    emit.IE = v.Texto(emitente, {"IE"}, emit.IE);
    emit.IM = v.Texto(emitente, {"IM"}, emit.IM);
    emit.cRegTrib = IniCodigo(StrToRegTrib, v.Texto(emitente, {"cRegTrib"}, RegTribToStr(emit.cRegTrib)));
    emit.cRegTribISSQN =
        IniCodigo(StrToRegTribISSQN, v.Texto(emitente, {"cRegTribISSQN"}, RegTribISSQNToStr(emit.cRegTribISSQN)));
    emit.indRatISSQN = IniCodigo(StrToIndRatISSQN, v.Texto(emitente, {"indRatISSQN"}, IndRatISSQNToStr(emit.indRatISSQN)));
    TenderEmit& ender = emit.EnderEmit;
    ender.xLgr = v.Texto(emitente, {"xLgr", "Logradouro"}, ender.xLgr);
    ender.nro = v.Texto(emitente, {"nro", "Numero"}, ender.nro);
    ender.xCpl = v.Texto(emitente, {"xCpl", "Complemento"}, ender.xCpl);
    ender.xBairro = v.Texto(emitente, {"xBairro", "Bairro"}, ender.xBairro);
    ender.xMun = v.Texto(emitente, {"xMun", "Cidade"}, ender.xMun);
    ender.CEP = v.Inteiro(emitente, {"CEP"}, ender.CEP);

    cfe.Dest.CNPJCPF = v.Texto("Destinatario", {"CNPJ", "CNPJCPF", "CPF"});
    cfe.Dest.xNome = v.Texto("Destinatario", {"xNome", "NomeRazao"});

    // The street decides whether there is a delivery address: without it the other keys of the
    // section are ignored.
    if (const std::string xLgr = v.Texto("Entrega", {"xLgr"}); !xLgr.empty()) {
        TEntrega& e = cfe.Entrega;
        e.xLgr = xLgr;
        e.nro = v.Texto("Entrega", {"nro"});
        e.xCpl = v.Texto("Entrega", {"xCpl"});
        e.xBairro = v.Texto("Entrega", {"xBairro"});
        e.xMun = v.Texto("Entrega", {"xMun"});
        e.UF = v.Texto("Entrega", {"UF"});
    }

    // Products are read from 001 until a number lacks its code, so a gap hides the products after
    // it.
    for (int n = 1; n <= kMaximoSecoes && v.Existe(Secao("Produto", n), {"cProd", "Codigo"}); ++n)
        LerItemIni(v, cfe.Det.New(), n);

    // Totals: the tag-name keys of section Total, else the older keys of their own sections.
    auto total = [&](const char* chave, const char* secaoAntiga, const char* chaveAntiga) {
        // Presence decides, not the value: vISS=0 in Total is taken as 0 even when ValorISSQN in
        // the older section says 5.
        return v.Existe("Total", {chave}) ? v.Decimal("Total", {chave}) : v.Decimal(secaoAntiga, {chaveAntiga});
    };
    TICMSTot& icms = cfe.Total.ICMSTot;
    icms.vICMS = v.Decimal("Total", {"vICMS", "ValorICMS"});
    icms.vProd = v.Decimal("Total", {"vProd", "ValorProduto"});
    icms.vDesc = v.Decimal("Total", {"vDesc", "ValorDesconto"});
    icms.vPIS = v.Decimal("Total", {"vPIS", "ValorPIS"});
    icms.vCOFINS = v.Decimal("Total", {"vCOFINS", "ValorCOFINS"});
    icms.vPISST = v.Decimal("Total", {"vPISST", "ValorPISST"});
    icms.vCOFINSST = v.Decimal("Total", {"vCOFINSST", "ValorCOFINSST"});
    icms.vOutro = v.Decimal("Total", {"vOutro", "ValorOutrasDespesas"});
    cfe.Total.vCFe = v.Decimal("Total", {"vCFe", "ValorNota"});
    cfe.Total.vCFeLei12741 = v.Decimal("Total", {"vCFeLei12741", "vTotTrib"});
    TISSQNtot& iss = cfe.Total.ISSQNtot;
    iss.vBC = total("vBC", "ISSQNtot", "ValorBaseISS");
    iss.vISS = total("vISS", "ISSQNtot", "ValorISSQN");
    iss.vPIS = total("vPIS", "ISSQNtot", "ValorPISISS");
    iss.vCOFINS = total("vCOFINS", "ISSQNtot", "ValorCONFINSISS");
    iss.vPISST = total("vPISST", "ISSQNtot", "ValorPISISSST");
    iss.vCOFINSST = total("vCOFINSST", "ISSQNtot", "ValorCONFINSISSST");
    cfe.Total.DescAcrEntr.vAcresSubtot = total("vAcresSubtot", "DescAcrEntr", "vAcresSubtot");
    cfe.Total.DescAcrEntr.vDescSubtot = total("vDescSubtot", "DescAcrEntr", "vDescSubtot");
    cfe.Pagto.vTroco = v.Decimal("Total", {"vTroco"});

    // From version 0.09 on, payments also carry cAut; with 0.08 the key is ignored even when
    // given.
    const bool desde009 = VersaoCFe(cfe.infCFe.versaoDadosEnt) >= VersaoCFe(0.09);
    for (int n = 1; n <= kMaximoSecoes; ++n) {
        // The fallback to the older section name is made for each number separately, so pag001
        // followed by Pagto002 gives two payments. The list ends at the first number where neither
        // section has a cMP.
        std::string secao = Secao("pag", n);
        if (v.Texto(secao, {"cMP"}).empty()) {
            secao = Secao("Pagto", n);
            if (v.Texto(secao, {"cMP"}).empty()) break;
        }
        TMPCollectionItem& mp = cfe.Pagto.New();
        mp.cMP = IniCodigo(StrToCodigoMP, v.Texto(secao, {"cMP", "tpag"}, "01"));
        mp.vMP = v.Decimal(secao, {"vMP", "vPag"});
        mp.cAdmC = v.Inteiro(secao, {"cAdmC"}, 0);
        if (desde009) mp.cAut = v.Texto(secao, {"cAut"});
    }

    cfe.InfAdic.infCpl = v.Texto("DadosAdicionais", {"infCpl", "Complemento"});
    for (int n = 1; n <= kMaximoSecoes; ++n) {
        const std::string secao = Secao("ObsFisco", n);
        const std::string xCampo = v.Texto(secao, {"xCampo", "Campo"});
        // Tests xCampo and not the section, because an ObsFisco section may hold nothing but an
        // item's xCampoDet keys, as GerarCFeIni writes them.
        if (xCampo.empty()) break;
        // Up to version 0.07 the observations sit in InfAdic, later ones directly in the document.
        TobsFiscoCollectionItem& obs = ate007 ? cfe.InfAdic.obsFisco.New() : cfe.obsFisco.New();
        obs.xCampo = xCampo;
        obs.xTexto = v.Texto(secao, {"xTexto", "Texto"});
    }
}

}  // namespace

// Takes a file name or the INI text itself. CarregarIni runs outside the try, so an exception from
// it reaches the caller and leaves the document as it was; an error while reading values gives
// false instead.
bool TCFe::LoadFromIni(const std::string& IniArquivoOuString) {
    const TMemIniFile ini = CarregarIni(IniArquivoOuString);
    try {
        LerIni(TIniValores(ini), *this);
    } catch (const std::exception&) {
        // LerIni may have failed halfway, so the partly filled document is emptied. This also
        // drops the emitter and identification settings held before the call; they are not
        // restored.
        Clear();
        return false;
    }
    return true;
}

}  // namespace vantre
