/*
 * Turns a document model into INI text and fills a model from such text by walking static tables
 * of rows. The Campos functions hand out the tables, and the generic Escrever and Ler apply them
 * in row order, so a row can build on fields read by the rows above it. GerarIniNFe checks the
 * access key and the group sizes, writes section after section into a memory store and copies its
 * text out with CR LF. LerIniNFe goes the other way and has to read the identification before the
 * issuer. Items, totals and closing groups go through functions declared in NFeIniCampos.h.
 */
#include "fiscal/transport/component/NFeIni.h"

#include <algorithm>

#include "base/TaxNumbers.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/NFeIniCampos.h"

namespace vantre {

using namespace nfeini;

namespace {

// ---- infNFe, Identificacao ------------------------------------------------------------------------

std::span<const Campo<TNFe>> CamposInfNFe() {
    using O = TNFe;
    // Static, because the returned span only points at the rows. The row lambdas capture nothing,
    // so they convert to the plain function pointers of Campo. Versao has two fallbacks: a text
    // that is present but is no number gives 0 (kIlegivelZero), while an absent or empty one takes
    // the setting through the lambda below.
    static const Campo<O> c[] = {
    {"ID", {}, Formato::Texto, NFEINI_REF(infNFe.ID), {}, kNaoLido},
    {"Versao", {}, Formato::Double, NFEINI_REF(infNFe.Versao), {}, kIlegivelZero, nullptr,
     [](O& o, const Contexto& c) {
         // A VersaoDF that does not read as a number also ends as 0, so the version the model held
         // before does not survive the read.
         double v = 0;
         o.infNFe.Versao = IniTryNumero(c.Config.VersaoDF, v) ? v : 0;
     }},
    };
    return c;
}

std::span<const Campo<TNFe>> CamposIdentificacao() {
    using O = TNFe;
    // Integer rows try their keys until one holds an integer: mod=abc with Modelo=55 gives 55, and
    // 65 comes only when neither reads. Code rows use the default only when no value is found; a
    // code that is present goes to the conversion as it is. tpAmb and tpemis have no default text
    // and take the component's settings instead.
    static const Campo<O> c[] = {
    {"cUF", {}, Formato::Inteiro, NFEINI_REF(Ide.cUF), {}, kNaoLido},  // read from the issuer's section
    {"cNF", {"cNF", "Codigo"}, Formato::Inteiro, NFEINI_REF(Ide.cNF), "0"},
    {"natOp", {"natOp", "NaturezaOperacao"}, Formato::Texto, NFEINI_REF(Ide.natOp)},
    {"indPag", {"indPag", "FormaPag"}, Formato::Codigo, NFEINI_COD(IndicadorPagamento, Ide.indPag), "0"},
    {"Modelo", {"mod", "Modelo"}, Formato::Inteiro, NFEINI_REF(Ide.modelo), "65"},
    {"Serie", {}, Formato::Inteiro, NFEINI_REF(Ide.serie), "1"},
    {"nNF", {"nNF", "Numero"}, Formato::Inteiro, NFEINI_REF(Ide.nNF), "0"},
    {"dhEmi", {"dhEmi", "dEmi", "Emissao"}, Formato::DataHora, NFEINI_REF(Ide.dEmi)},
    {"dhSaiEnt", {"dhSaiEnt", "dSaiEnt", "Saida"}, Formato::DataHora, NFEINI_REF(Ide.dSaiEnt)},
    {{}, {"hSaiEnt"}, Formato::DataHora, NFEINI_REF(Ide.hSaiEnt)},  // read, never written
    {"tpNF", {"tpNF", "Tipo"}, Formato::Codigo, NFEINI_COD(TipoNFe, Ide.tpNF), "1"},
    {"idDest", {}, Formato::Codigo, NFEINI_COD(DestinoOperacao, Ide.idDest), "1"},
    {"cMunFG", {}, Formato::Inteiro, NFEINI_REF(Ide.cMunFG), "0"},
    {"tpAmb", {}, Formato::Codigo, NFEINI_COD(TipoAmbiente, Ide.tpAmb), {}, 0, nullptr,
     [](O& o, const Contexto& c) { o.Ide.tpAmb = c.Config.Ambiente; }},
    {"tpImp", {}, Formato::Codigo, NFEINI_COD(TipoImpressao, Ide.tpImp), "1"},
    {"tpemis", {}, Formato::Codigo, NFEINI_COD(TipoEmissao, Ide.tpEmis), {}, 0, nullptr,
     [](O& o, const Contexto& c) { o.Ide.tpEmis = IniCodigo(StrToTipoEmissao, IntToStr(c.Config.FormaEmissaoCodigo)); }},
    {"finNFe", {"finNFe", "Finalidade"}, Formato::Codigo, NFEINI_COD(FinalidadeNFe, Ide.finNFe), "0"},
    {"indFinal", {}, Formato::Codigo, NFEINI_COD(ConsumidorFinal, Ide.indFinal), "0"},
    {"indPres", {}, Formato::Codigo, NFEINI_COD(PresencaComprador, Ide.indPres), "0"},
    {"indIntermed", {}, Formato::Codigo, NFEINI_COD(IndIntermed, Ide.indIntermed), ""},
    {"procEmi", {}, Formato::Codigo, NFEINI_COD(ProcessoEmissao, Ide.procEmi), "0"},
    {"verProc", {}, Formato::Texto, NFEINI_REF(Ide.verProc), "DAZaNFe"},
    {"dhCont", {}, Formato::DataHoraFixa, NFEINI_REF(Ide.dhCont)},
    {"xJust", {}, Formato::Texto, NFEINI_REF(Ide.xJust)},
    };
    return c;
}

// ---- Emitente, Avulsa, Destinatario -------------------------------------------------------------------

std::span<const Campo<TNFe>> CamposEmitente() {
    using O = TNFe;
    // UF and cMun must stay above the last two rows, which fall back on them. When this section
    // has no cUF it is computed from UF, a negative result becoming 0. cMunFG is looked up only
    // while the identification left it at 0: with no cMunFG in either section and cMun=3550308 it
    // ends as 3550308, whereas a code already read is left alone.
    static const Campo<O> c[] = {
    {"CNPJCPF", {"CNPJ", "CNPJCPF", "CPF"}, Formato::Texto, NFEINI_REF(Emit.CNPJCPF)},
    {"xNome", {"xNome", "Razao"}, Formato::Texto, NFEINI_REF(Emit.xNome)},
    {"xFant", {"xFant", "Fantasia"}, Formato::Texto, NFEINI_REF(Emit.xFant)},
    {"IE", {}, Formato::Texto, NFEINI_REF(Emit.IE)},
    {"IEST", {}, Formato::Texto, NFEINI_REF(Emit.IEST)},
    {"IM", {}, Formato::Texto, NFEINI_REF(Emit.IM)},
    {"CNAE", {}, Formato::Texto, NFEINI_REF(Emit.CNAE)},
    {"CRT", {}, Formato::Codigo, NFEINI_COD(CRT, Emit.CRT), "3"},
    {"xLgr", {"xLgr", "Logradouro"}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.xLgr)},
    {"nro", {"nro", "Numero"}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.nro), {}, kSoPreenchido},
    {"xCpl", {"xCpl", "Complemento"}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.xCpl), {}, kSoPreenchido},
    {"xBairro", {"xBairro", "Bairro"}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.xBairro)},
    {"cMun", {"cMun", "CidadeCod"}, Formato::Inteiro, NFEINI_REF(Emit.EnderEmit.cMun), "0"},
    {"xMun", {"xMun", "Cidade"}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.xMun)},
    {"UF", {}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.UF)},
    {"CEP", {}, Formato::Inteiro, NFEINI_REF(Emit.EnderEmit.CEP), "0"},
    {"cPais", {"cPais", "PaisCod"}, Formato::Inteiro, NFEINI_REF(Emit.EnderEmit.cPais), "1058"},
    {"xPais", {"xPais", "Pais"}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.xPais), "BRASIL"},
    {"Fone", {}, Formato::Texto, NFEINI_REF(Emit.EnderEmit.fone)},
    // The identification's state and place of the taxable event come from here (read only).
    {{}, {"cUF"}, Formato::Inteiro, NFEINI_REF(Ide.cUF), {}, 0, nullptr,
     [](O& o, const Contexto&) { o.Ide.cUF = std::max(0, UFToCUF(o.Emit.EnderEmit.UF)); }},
    {{}, {"cMunFG", "CidadeCod"}, Formato::Inteiro, NFEINI_REF(Ide.cMunFG), {}, 0, nullptr,
     [](O& o, const Contexto&) { o.Ide.cMunFG = o.Emit.EnderEmit.cMun; }, [](const O& o) { return o.Ide.cMunFG == 0; }},
    };
    return c;
}

std::span<const Campo<TAvulsa>> CamposAvulsa() {
    using O = TAvulsa;
    // The rows are relative to TAvulsa, so the callers pass nfe.Avulsa and not the document. None
    // has a write condition: once the section is written, its empty keys appear too. On reading,
    // vDAR is rounded half to even to four decimals.
    static const Campo<O> c[] = {
    {"CNPJ", {}, Formato::Texto, NFEINI_REF(CNPJ)},
    {"xOrgao", {}, Formato::Texto, NFEINI_REF(xOrgao)},
    {"matr", {}, Formato::Texto, NFEINI_REF(matr)},
    {"xAgente", {}, Formato::Texto, NFEINI_REF(xAgente)},
    {"fone", {}, Formato::Texto, NFEINI_REF(fone)},
    {"UF", {}, Formato::Texto, NFEINI_REF(UF)},
    {"nDAR", {}, Formato::Texto, NFEINI_REF(nDAR)},
    {"dEmi", {}, Formato::Data, NFEINI_REF(dEmi)},
    {"vDAR", {}, Formato::Numero, NFEINI_REF(vDAR)},
    {"repEmi", {}, Formato::Texto, NFEINI_REF(repEmi)},
    {"dPag", {}, Formato::Data, NFEINI_REF(dPag)},
    };
    return c;
}

std::span<const Campo<TNFe>> CamposDestinatario() {
    using O = TNFe;
    // idEstrangeiro is the one row with a write condition; the other keys are written even when
    // empty. nro and xCpl are stored only when a non-empty value is read, so otherwise they keep
    // what the model held, while an absent xPais becomes BRASIL and the other absent texts become
    // empty.
    static const Campo<O> c[] = {
        {"idEstrangeiro", {}, Formato::Texto, NFEINI_REF(Dest.idEstrangeiro), {}, 0,
         [](const O& o, const Contexto&) { return !o.Dest.idEstrangeiro.empty(); }},
        {"CNPJCPF", {"CNPJ", "CNPJCPF", "CPF"}, Formato::Texto, NFEINI_REF(Dest.CNPJCPF)},
        {"xNome", {"xNome", "NomeRazao"}, Formato::Texto, NFEINI_REF(Dest.xNome)},
        {"indIEDest", {}, Formato::Codigo, NFEINI_COD(IndIEDest, Dest.indIEDest), "1"},
        {"IE", {}, Formato::Texto, NFEINI_REF(Dest.IE)},
        {"ISUF", {}, Formato::Texto, NFEINI_REF(Dest.ISUF)},
        {"IM", {}, Formato::Texto, NFEINI_REF(Dest.IM)},
        {"Email", {}, Formato::Texto, NFEINI_REF(Dest.Email)},
        {"xLgr", {"xLgr", "Logradouro"}, Formato::Texto, NFEINI_REF(Dest.EnderDest.xLgr)},
        {"nro", {"nro", "Numero"}, Formato::Texto, NFEINI_REF(Dest.EnderDest.nro), {}, kSoPreenchido},
        {"xCpl", {"xCpl", "Complemento"}, Formato::Texto, NFEINI_REF(Dest.EnderDest.xCpl), {}, kSoPreenchido},
        {"xBairro", {"xBairro", "Bairro"}, Formato::Texto, NFEINI_REF(Dest.EnderDest.xBairro)},
        {"cMun", {"cMun", "CidadeCod"}, Formato::Inteiro, NFEINI_REF(Dest.EnderDest.cMun), "0"},
        {"xMun", {"xMun", "Cidade"}, Formato::Texto, NFEINI_REF(Dest.EnderDest.xMun)},
        {"UF", {}, Formato::Texto, NFEINI_REF(Dest.EnderDest.UF)},
        {"CEP", {}, Formato::Inteiro, NFEINI_REF(Dest.EnderDest.CEP), "0"},
        {"cPais", {"cPais", "PaisCod"}, Formato::Inteiro, NFEINI_REF(Dest.EnderDest.cPais), "1058"},
        {"xPais", {"xPais", "Pais"}, Formato::Texto, NFEINI_REF(Dest.EnderDest.xPais), "BRASIL"},
        {"Fone", {}, Formato::Texto, NFEINI_REF(Dest.EnderDest.fone)},
    };
    return c;
}

// ---- Retirada, Entrega ---------------------------------------------------------------------------------

// The pick-up and delivery places: the identifier first (the reader reads the rest only when it
// is filled); the writer leaves out name, CEP, country, phone, e-mail and state registration.
std::span<const Campo<TLocal>> CamposLocal() {
    using O = TLocal;
    // The identifier row must stay first, because LerLocal picks it by position before it decides
    // on the rest. A row with an empty first key is known to the reader only.
    static const Campo<O> c[] = {
        {"CNPJCPF", {"CNPJ", "CPF", "CNPJCPF"}, Formato::Texto, NFEINI_REF(CNPJCPF)},
        {{}, {"xNome"}, Formato::Texto, NFEINI_REF(xNome)},
        {"xLgr", {}, Formato::Texto, NFEINI_REF(xLgr)},
        {"nro", {}, Formato::Texto, NFEINI_REF(nro)},
        {"xCpl", {}, Formato::Texto, NFEINI_REF(xCpl)},
        {"xBairro", {}, Formato::Texto, NFEINI_REF(xBairro)},
        {"cMun", {}, Formato::Inteiro, NFEINI_REF(cMun), "0"},
        {"xMun", {}, Formato::Texto, NFEINI_REF(xMun)},
        {"UF", {}, Formato::Texto, NFEINI_REF(UF)},
        {{}, {"CEP"}, Formato::Inteiro, NFEINI_REF(CEP), "0"},
        {{}, {"cPais", "PaisCod"}, Formato::Inteiro, NFEINI_REF(cPais), "1058"},
        {{}, {"xPais", "Pais"}, Formato::Texto, NFEINI_REF(xPais), "BRASIL"},
        {{}, {"Fone"}, Formato::Texto, NFEINI_REF(fone)},
        {{}, {"Email"}, Formato::Texto, NFEINI_REF(Email)},
        {{}, {"IE"}, Formato::Texto, NFEINI_REF(IE)},
    };
    return c;
}

void EscreverLocal(TMemIniFile& ini, const std::string& secao, const TLocal& local, const Contexto& ctx) {
    // Without an identifier no section is written, since LerLocal would skip the address anyway.
    if (!local.CNPJCPF.empty()) Escrever(ini, secao, local, CamposLocal(), ctx);
}

void LerLocal(const TIniValores& v, const std::string& secao, TLocal& local, const Contexto& ctx) {
    const auto campos = CamposLocal();
    // When none of its keys is found the identifier is set to empty, even if the model held one;
    // the address fields then stay as they were.
    Ler(v, secao, local, campos.first(1), ctx);
    if (!local.CNPJCPF.empty()) Ler(v, secao, local, campos.subspan(1), ctx);
}

// ---- Referenced documents --------------------------------------------------------------------------

using TRef = TNFrefCollectionItem;

std::span<const Campo<TRef>> CamposRefNFe() {
    using O = TRef;
    // The two conditions exclude each other: a refNFe that is more than blanks is written alone,
    // otherwise refNFeSig takes its place. They bind the writer only. The reader takes both keys
    // and sets an absent one to empty, so this table serves both the NFE and the SAT kind.
    static const Campo<O> c[] = {
        {"refNFe", {}, Formato::Texto, NFEINI_REF(refNFe), {}, 0,
         [](const O& o, const Contexto&) { return !Trim(o.refNFe).empty(); }},
        {"refNFeSig", {}, Formato::Texto, NFEINI_REF(refNFeSig), {}, 0,
         [](const O& o, const Contexto&) { return Trim(o.refNFe).empty(); }},
    };
    return c;
}

std::span<const Campo<TRef>> CamposRefNF() {
    using O = TRef;
    // AAMM is text so that a leading zero survives: 0912 stays 0912, where an integer row would
    // give 912.
    static const Campo<O> c[] = {
        {"cUF", {}, Formato::Inteiro, NFEINI_REF(RefNF.cUF), "0"},
        {"AAMM", {}, Formato::Texto, NFEINI_REF(RefNF.AAMM)},
        {"CNPJ", {}, Formato::Texto, NFEINI_REF(RefNF.CNPJ)},
        {"Modelo", {"mod", "Modelo"}, Formato::Inteiro, NFEINI_REF(RefNF.modelo), "0"},
        {"Serie", {}, Formato::Inteiro, NFEINI_REF(RefNF.serie), "0"},
        {"nNF", {}, Formato::Inteiro, NFEINI_REF(RefNF.nNF), "0"},
    };
    return c;
}

std::span<const Campo<TRef>> CamposRefNFP() {
    using O = TRef;
    // Modelo is text here, unlike in CamposRefNF: 04 comes back as 04 and not as 4. The writer
    // puts CNPJCPF under CNPJ whichever number it holds; the keys CPF and CNPJCPF are accepted on
    // reading only.
    static const Campo<O> c[] = {
        {"cUF", {}, Formato::Inteiro, NFEINI_REF(RefNFP.cUF), "0"},
        {"AAMM", {}, Formato::Texto, NFEINI_REF(RefNFP.AAMM)},
        {"CNPJ", {"CNPJ", "CPF", "CNPJCPF"}, Formato::Texto, NFEINI_REF(RefNFP.CNPJCPF)},
        {"IE", {}, Formato::Texto, NFEINI_REF(RefNFP.IE)},
        {"Modelo", {"mod", "Modelo"}, Formato::Texto, NFEINI_REF(RefNFP.modelo)},
        {"Serie", {}, Formato::Inteiro, NFEINI_REF(RefNFP.serie), "0"},
        {"nNF", {}, Formato::Inteiro, NFEINI_REF(RefNFP.nNF), "0"},
    };
    return c;
}

std::span<const Campo<TRef>> CamposRefCTe() {
    using O = TRef;
    static const Campo<O> c[] = {
        {"refCTe", {}, Formato::Texto, NFEINI_REF(refCTe)},
    };
    return c;
}

std::span<const Campo<TRef>> CamposRefECF() {
    using O = TRef;
    static const Campo<O> c[] = {
        // Written as "modelo", read from "mod" or "ModECF": the model does not come back.
        {"modelo", {"mod", "ModECF"}, Formato::Codigo, NFEINI_COD(ECFModRef, RefECF.modelo), ""},
        {"nECF", {}, Formato::Texto, NFEINI_REF(RefECF.nECF)},
        {"nCOO", {}, Formato::Texto, NFEINI_REF(RefECF.nCOO)},
    };
    return c;
}

// The kinds of reference: the writer takes the first whose field is filled; the reader the one
// named by Tipo (in capitals).
struct TipoReferencia {
    std::string_view Tipo;     // as written
    std::string_view Leitura;  // as the reader compares it
    // The field whose content decides the kind, returned by reference and so valid as long as the
    // element is.
    const std::string& (*Campo)(const TRef&);
    // The qualifier is needed: inside this struct, Campo names the member above and no longer the
    // row template.
    std::span<const nfeini::Campo<TRef>> (*Campos)();
};

// The order is the writer's priority: an element with both refNFe and RefNF.CNPJ filled is written
// as NFe. A lone refNFeSig is also written with Tipo=NFe and comes back through the NFE entry,
// whose table reads both keys; the SAT entry serves texts that name that kind. The lambdas spell
// out their return type because a deduced one would be a copy and would not convert to the
// pointer.
const TipoReferencia kTiposReferencia[] = {
    {"NFe", "NFE", [](const TRef& r) -> const std::string& { return r.refNFe; }, &CamposRefNFe},
    {"NFe", "SAT", [](const TRef& r) -> const std::string& { return r.refNFeSig; }, &CamposRefNFe},
    {"NF", "NF", [](const TRef& r) -> const std::string& { return r.RefNF.CNPJ; }, &CamposRefNF},
    {"NFP", "NFP", [](const TRef& r) -> const std::string& { return r.RefNFP.CNPJCPF; }, &CamposRefNFP},
    {"CTe", "CTE", [](const TRef& r) -> const std::string& { return r.refCTe; }, &CamposRefCTe},
    {"ECF", "ECF", [](const TRef& r) -> const std::string& { return r.RefECF.nCOO; }, &CamposRefECF},
};

void EscreverReferencias(TMemIniFile& ini, const TNFe& nfe, const Contexto& ctx) {
    for (int i = 0; i < nfe.Ide.NFref.Count(); ++i) {
        const TRef& r = nfe.Ide.NFref[i];
        const std::string secao = "NFRef" + Num(i + 1, 3);
        for (const TipoReferencia& t : kTiposReferencia) {
            // Blanks count as empty, the same test as in CamposRefNFe, so the kind chosen here and
            // the key written there agree.
            if (Trim(t.Campo(r)).empty()) continue;
            ini.WriteString(secao, "Tipo", t.Tipo);
            Escrever(ini, secao, r, t.Campos(), ctx);
            // One kind per section: NF and NFP share keys such as cUF and CNPJ, and a second kind
            // would overwrite those of the first.
            break;
        }
        // An element with none of them leaves its number unused.
    }
}

void LerReferencias(const TIniValores& v, TNFe& nfe, const Contexto& ctx) {
    // Used when Tipo is missing or empty; the first filled key decides. IE has to come before CNPJ
    // because an NFP section carries both: CNPJ with IE means NFP, CNPJ alone means NF.
    static constexpr std::pair<std::string_view, std::string_view> kPelasChaves[] = {
        {"refNFe", "NFE"}, {"refNFeSig", "NFE"}, {"refCTe", "CTE"}, {"nECF", "ECF"}, {"IE", "NFP"}, {"CNPJ", "NF"}};
    for (int n = 1; n <= Maximo(3); ++n) {
        const std::string secao = "NFRef" + Num(n, 3);
        const std::string_view tipo[] = {"Tipo"};
        std::string kind;
        if (v.Preenchido(secao, tipo)) {
            // Capitals match the Leitura column, so NFe, nfe and NFE name the same kind.
            kind = UpperCase(*v.Primeiro(secao, tipo));
        } else {
            for (const auto& [chave, k] : kPelasChaves) {
                const std::string_view chaves[] = {chave};
                if (v.Preenchido(secao, chaves, false)) {
                    kind = k;
                    break;
                }
            }
            // Neither Tipo nor a telling key: the numbering ends here and later sections are not
            // looked at.
            if (kind.empty()) return;
        }
        // Appended before the kind is matched, so a Tipo that no entry knows leaves an element for
        // which no key was read.
        TRef& r = nfe.Ide.NFref.New();
        for (const TipoReferencia& t : kTiposReferencia)
            if (t.Leitura == kind) {
                Ler(v, secao, r, t.Campos(), ctx);
                break;
            }
    }
}

// ---- autXML, infIntermed, infRespTec ---------------------------------------------------------------

void EscreverAutXML(TMemIniFile& ini, const TNFe& nfe) {
    // Two digits, so the first section is autXML01; VerificarQuantidades has already held the
    // group to 99.
    for (int i = 0; i < nfe.autXML.Count(); ++i)
        ini.WriteString("autXML" + Num(i + 1, 2), "CNPJCPF", nfe.autXML[i].CNPJCPF);
}

void LerAutXML(const TIniValores& v, TNFe& nfe) {
    static constexpr std::string_view kChaves[] = {"CNPJ", "CPF", "CNPJCPF"};
    // An absent key and an empty value both come out as an empty text, so one test below covers
    // the two and ends the list.
    auto documento = [&](const std::string& secao) {
        const std::string* valor = v.Primeiro(secao, kChaves);
        // Its letters and digits (an alphanumeric CNPJ keeps its letters), without the mask.
        return valor ? CNPJCPFSemMascara(*valor) : std::string();
    };
    for (int n = 1; n <= Maximo(3); ++n) {
        std::string doc = documento("autXML" + Num(n, 3));
        // The three-digit name goes first, then the two-digit one that EscreverAutXML writes: for
        // element 1, autXML001 and then autXML01. From 100 on two digits cannot carry the number,
        // so only the three-digit name is tried.
        if (doc.empty() && n <= Maximo(2)) doc = documento("autXML" + Num(n, 2));
        if (doc.empty()) return;
        nfe.autXML.New().CNPJCPF = doc;
    }
}

std::span<const Campo<TinfIntermed>> CamposInfIntermed() {
    using O = TinfIntermed;
    static const Campo<O> c[] = {
        {"CNPJ", {}, Formato::Texto, NFEINI_REF(CNPJ)},
        {"idCadIntTran", {}, Formato::Texto, NFEINI_REF(idCadIntTran)},
    };
    return c;
}

std::span<const Campo<TinfRespTec>> CamposInfRespTec() {
    using O = TinfRespTec;
    static const Campo<O> c[] = {
        {"CNPJ", {}, Formato::Texto, NFEINI_REF(CNPJ)},
        {"xContato", {}, Formato::Texto, NFEINI_REF(xContato)},
        {"email", {}, Formato::Texto, NFEINI_REF(email)},
        {"fone", {}, Formato::Texto, NFEINI_REF(fone)},
    };
    return c;
}

// ---- Limits of the numbers ---------------------------------------------------------------------------

// A repeated group longer than its section numbers can carry would write over earlier sections
// (element 1000 of a three-digit group is section 100): such a document is refused whole.
void VerificarQuantidades(const TNFe& nfe, const std::string& prefixo) {
    // The width must equal the number of digits the group's writer puts in its section names.
    // Maximo turns it into the limit: 1 gives 9, 2 gives 99, 3 gives 999. With 99 entries autXML
    // passes, with 100 the document is refused.
    auto verificar = [&](std::string_view grupo, int quantidade, int largura) {
        if (quantidade <= Maximo(largura)) return;
        throw EDAZaNFeException(prefixo + " Inconsistente para gerar INI. O grupo " + std::string(grupo) + " tem " +
                                std::to_string(quantidade) + " ocorrências e o INI comporta no máximo " +
                                std::to_string(Maximo(largura)) + ".");
    };
    verificar("NFRef", nfe.Ide.NFref.Count(), 3);
    verificar("autXML", nfe.autXML.Count(), 2);
    verificar("Produto", nfe.Det.Count(), 3);
    // Groups inside an item are counted item by item, and LADI for each DI, so the size of a
    // single list matters and not the sum over the document.
    for (const TDetCollectionItem& d : nfe.Det) {
        const TProd& p = d.Prod;
        verificar("NVE", p.NVE.Count(), 3);
        verificar("Rastro", p.rastro.Count(), 3);
        verificar("DI", p.DI.Count(), 3);
        for (const TDICollectionItem& di : p.DI) verificar("LADI", di.adi.Count(), 3);
        verificar("detExport", p.detExport.Count(), 3);
        verificar("Medicamento", p.med.Count(), 3);
        verificar("Arma", p.arma.Count(), 3);
        verificar("origComb", p.comb.origComb.Count(), 2);
        verificar("gCred", p.CredPresumido.Count(), 1);
    }
    verificar("Reboque", nfe.Transp.Reboque.Count(), 3);
    verificar("Volume", nfe.Transp.Vol.Count(), 3);
    for (const TVolCollectionItem& vol : nfe.Transp.Vol) verificar("Lacre", vol.Lacres.Count(), 3);
    verificar("Duplicata", nfe.Cobr.Dup.Count(), 3);
    verificar("pag", nfe.pag.Count(), 3);
    verificar("InfAdic", nfe.InfAdic.obsCont.Count(), 3);
    verificar("ObsFisco", nfe.InfAdic.obsFisco.Count(), 3);
    verificar("procRef", nfe.InfAdic.procRef.Count(), 3);
    verificar("forDia", nfe.cana.fordia.Count(), 3);
    verificar("deduc", nfe.cana.deduc.Count(), 3);
}

}  // namespace

// ---- The document -----------------------------------------------------------------------------------

std::string GerarIniNFe(const TNFe& nfe, const TContextoIniNFe& contexto) {
    if (!ValidarChave(nfe.infNFe.ID))
        throw EDAZaNFeException(contexto.Prefixo + " Inconsistente para gerar INI. Chave Inválida.");
    VerificarQuantidades(nfe, contexto.Prefixo);

    // Versao comes from the model and not from the VersaoDF setting, so row conditions are given
    // the document's own layout version. Config is a reference to the caller's settings, which
    // outlive this call's context.
    const Contexto ctx{contexto, nfe.infNFe.Versao};
    TMemIniFile ini;
    Escrever(ini, "infNFe", nfe, CamposInfNFe(), ctx);
    Escrever(ini, "Identificacao", nfe, CamposIdentificacao(), ctx);
    EscreverReferencias(ini, nfe, ctx);
    Escrever(ini, "Emitente", nfe, CamposEmitente(), ctx);
    // The section hangs on the CNPJ alone, the same key LerIniNFe tests before it reads the group.
    if (!nfe.Avulsa.CNPJ.empty()) Escrever(ini, "Avulsa", nfe.Avulsa, CamposAvulsa(), ctx);
    Escrever(ini, "Destinatario", nfe, CamposDestinatario(), ctx);
    EscreverLocal(ini, "Retirada", nfe.Retirada, ctx);
    EscreverLocal(ini, "Entrega", nfe.Entrega, ctx);
    // The list counts from 0, the section numbers from 1.
    for (int i = 0; i < nfe.Det.Count(); ++i) EscreverItem(ini, nfe.Det[i], i + 1, ctx);
    EscreverTotais(ini, nfe, ctx);
    EscreverAutXML(ini, nfe);
    EscreverTransporte(ini, nfe, ctx);
    // Written without a condition, so both keys are in the text even when the group is empty.
    Escrever(ini, "infIntermed", nfe.infIntermed, CamposInfIntermed(), ctx);
    EscreverFechamento(ini, nfe, ctx);
    Escrever(ini, "infRespTec", nfe.infRespTec, CamposInfRespTec(), ctx);
    EscreverProtocolo(ini, nfe, ctx);

    // One line per section header and key, CR LF after each: no blank line.
    const std::string lf = ini.GetText();
    std::string texto;
    // One CR is added per line, so an extra eighth is enough when lines average eight bytes or
    // more with their newline: 8000 bytes reserve 9000. A shorter average only costs a
    // reallocation.
    texto.reserve(lf.size() + lf.size() / 8);
    // The loop header has no step, because the body moves p past the newline it found. This relies
    // on the last line ending in a newline too.
    for (size_t p = 0; p < lf.size();) {
        const size_t fim = lf.find('\n', p);
        // When fim equals p the line is blank and nothing is copied; p still moves on by one.
        if (fim > p) texto.append(lf, p, fim - p).append("\r\n");
        p = fim + 1;
    }
    return texto;
}

void LerIniNFe(const TMemIniFile& ini, TNFe& nfe, const TContextoIniNFe& contexto) {
    const TIniValores v(ini);
    // Not const: Versao starts as the value the model held and is replaced once infNFe has been
    // read.
    Contexto ctx{contexto, nfe.infNFe.Versao};
    Ler(v, "infNFe", nfe, CamposInfNFe(), ctx);
    // From here on, rows and section readers are given the version just read; without this line
    // they would get the one from before the call.
    ctx.Versao = nfe.infNFe.Versao;
    // When neither section exists the short name is read as an empty section, so the defaults of
    // the table apply.
    Ler(v, SecaoOu(v, "Identificacao", "ide"), nfe, CamposIdentificacao(), ctx);
    LerReferencias(v, nfe, ctx);
    // Must follow the identification, whose cMunFG row stores 0 for a missing key: in the reverse
    // order that 0 would overwrite the code taken from the issuer.
    Ler(v, SecaoOu(v, "Emitente", "emit"), nfe, CamposEmitente(), ctx);
    static constexpr std::string_view kCNPJ[] = {"CNPJ"};
    // Tested first because Ler sets absent texts to empty, which would wipe what nfe.Avulsa holds
    // when the text has no such group.
    if (v.Preenchido("Avulsa", kCNPJ, false)) Ler(v, "Avulsa", nfe.Avulsa, CamposAvulsa(), ctx);
    Ler(v, SecaoOu(v, "Destinatario", "dest"), nfe, CamposDestinatario(), ctx);
    LerLocal(v, "Retirada", nfe.Retirada, ctx);
    LerLocal(v, "Entrega", nfe.Entrega, ctx);
    LerAutXML(v, nfe);
    LerItens(v, nfe, ctx);
    LerTotais(v, nfe, ctx);
    // Read without a test, unlike infRespTec below: when the section is absent both fields become
    // empty.
    Ler(v, "infIntermed", nfe.infIntermed, CamposInfIntermed(), ctx);
    LerFechamento(v, nfe, ctx);
    // Without the section the group keeps what the model held; in a section that exists, missing
    // keys set their fields to empty.
    if (ini.SectionExists("infRespTec")) Ler(v, "infRespTec", nfe.infRespTec, CamposInfRespTec(), ctx);
}

}  // namespace vantre
