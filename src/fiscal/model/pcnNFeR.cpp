/*
 * Turns the NF-e text held by Leitor into the TNFe model. LerXml has the text normalised and
 * parsed, checks the frame with PartesDaNFe and then runs the Ler methods one after another. They
 * share one piece of state, the reader's current group: Campos::Grupo selects an element, and the
 * field reads that follow apply to it until another is taken. Order therefore matters, both inside
 * a method and between them: the version comes first because the methods branch on Versao(), and
 * Ide comes before the items because an IPI code depends on it. A failure leaves as an exception,
 * with document and reader modes put back.
 */
#include "fiscal/model/pcnNFeR.h"

#include <string>
#include <utility>

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnConversaoNFe.h"
#include "fiscal/model/pcnNFeConsts.h"

namespace vantre {

namespace {

// The field reads of the reader over the current group of the field reader.
struct Campos {
    // A reference, so the Campos that each method creates for itself all work on the same current
    // group. That is how a method such as LerComb reads from the group its caller has just taken.
    TLeitor& l;

    // An absent field (an empty text) reads as the conversions read an empty text, without them.
    std::string S(const TNomeLido& tag) {
        const std::string_view t = l.ConteudoDoGrupo(tag);
        return t.empty() ? std::string() : CampoComoTexto(tcStr, t);
    }
    // The text exactly as the group holds it, without the conversion S applies. Also serves as a
    // presence test for a whole element, as with refNF.
    std::string E(const TNomeLido& tag) { return std::string(l.ConteudoDoGrupo(tag)); }
    // Zero and absent cannot be told apart in the result; a caller that needs the difference has
    // to look at the text.
    int I(const TNomeLido& tag) {
        const std::string_view t = l.ConteudoDoGrupo(tag);
        return t.empty() ? 0 : int(CampoComoInteiro(tcInt, t));
    }
    // All decimals of the document pass through here, so the reader's FloatIsIntString setting
    // governs every one of them; the shorthands below differ only in the field type.
    double D(TpcnTipoCampo tipo, const TNomeLido& tag) {
        const std::string_view t = l.ConteudoDoGrupo(tag);
        return t.empty() ? 0.0 : CampoComoDecimal(tipo, t, l.FloatIsIntString);
    }
    double D2(const TNomeLido& tag) { return D(tcDe2, tag); }
    double D3(const TNomeLido& tag) { return D(tcDe3, tag); }
    double D4(const TNomeLido& tag) { return D(tcDe4, tag); }
    double D10(const TNomeLido& tag) { return D(tcDe10, tag); }
    TDateTime Data(const TNomeLido& tag) { return CampoComoData(tcDat, l.ConteudoDoGrupo(tag)); }
    TDateTime DataHora(const TNomeLido& tag) { return CampoComoData(tcDatHor, l.ConteudoDoGrupo(tag)); }
    TDateTime Hora(const TNomeLido& tag) { return CampoComoData(tcHor, l.ConteudoDoGrupo(tag)); }
    std::string CNPJCPF() { return l.CampoCNPJCPFDoGrupo(); }
    std::string Atributo(const char* nome) { return l.AtributoDoGrupo(nome).AsString(); }
    // A field's text through the code table `Conversao`; no match gives the table's first value.
    template <auto Conversao>
    auto Codigo(const TNomeLido& tag) {
        // The code is cleaned by S first, so the table sees the converted text and not the raw
        // one.
        return CodigoDe<Conversao>(S(tag));
    }
    // The same for a text of the reader's own. The tables are constant, and an item's codes are
    // mostly its neighbour's: the text converted last (an empty one too) is not looked up again.
    template <auto Conversao>
    auto CodigoDe(const std::string& texto) {
        using Valor = decltype(Conversao(std::declval<bool&>(), texto));
        // Each Conversao has its own instance, so two code tables never mix their texts. `feito`
        // is needed because `texto` starts empty: without it, a first lookup of an empty text
        // would look like a hit and return a value no table gave.
        struct Ultimo {
            bool feito = false;
            std::string texto;
            Valor valor{};
        };
        // One per thread, so readers running in parallel need no lock here. It outlives the
        // document, which is harmless as long as a conversion depends on its text alone.
        thread_local Ultimo ultimo;
        if (!ultimo.feito || ultimo.texto != texto) {
            // The flag is not passed on: a text the table does not know yields its fallback value,
            // which is remembered like any other.
            bool ok = false;
            ultimo.valor = Conversao(ok, texto);
            ultimo.texto = texto;
            ultimo.feito = true;
        }
        return ultimo.valor;
    }
    // `item` counts from 1. Loops over repeated groups ask for 1, 2, 3 and so on until the answer
    // is false. `nivel` is the depth: a group is looked for inside the one taken at the level
    // above, which lets a loop go on at its own level after deeper groups were read.
    bool Grupo(int nivel, const TNomeLido& tag, int item = 1) { return l.ExtraiGrupo(nivel, tag, item); }
};

// The parts of an NF-e the parser found: the NFe's infNFe, infNFeSupl and Signature, and the
// envelope's protNFe (null when absent). Refuses a root that is no NF-e, and a frame holding
// anything the layout does not put there.
struct Partes {
    // These point into the tree the parser built and own nothing, so they are good only while that
    // tree exists. LerXml uses their Inicio and Fim to cut the parts out of the text.
    const TElementoXml* infNFe = nullptr;
    const TElementoXml* infNFeSupl = nullptr;
    const TElementoXml* Signature = nullptr;
    const TElementoXml* protNFe = nullptr;
};

// Adds the opening words and the full stop, so a reason is passed without either. Callers rely on
// its never returning: after the check for infNFe, that pointer is used without another test.
[[noreturn]] void NaoEhNFe(const std::string& motivo) { throw ELeitorErro("O XML não é uma NF-e: " + motivo + "."); }

// Gives, for example, "<NFe> sem namespace", so the message shows when a root has the right name
// but lacks its namespace.
std::string Descrever(const TElementoXml& e) {
    return "<" + e.Nome + "> " + (e.Namespace.empty() ? "sem namespace" : "do namespace \"" + e.Namespace + "\"");
}

// Walks the children once and accepts each only at its place: the conditions on what was found
// before make up the order. Anything that fits no branch is refused, so a new element of the
// layout has to be added here before documents that carry it can be read.
Partes PartesDaNFe(const TElementoXml& raiz) {
    const bool doPortal = raiz.Namespace == NAME_SPACE;
    if ((raiz.Nome != "NFe" && raiz.Nome != "nfeProc") || !doPortal)
        NaoEhNFe("o elemento raiz é " + Descrever(raiz) + ", e não <NFe> ou <nfeProc> do namespace \"" + NAME_SPACE + "\"");
    Partes p;
    // For a bare <NFe> the root itself is the element to look into; an envelope replaces it below.
    const TElementoXml* nfe = &raiz;
    if (raiz.Nome == "nfeProc") {
        nfe = nullptr;
        for (const TElementoXml& f : raiz.Filhos) {
            const bool portal = f.Namespace == NAME_SPACE;
            // NFe has to be the very first child, which also rules out a second one, and protNFe
            // may follow once. With protNFe in front, `nfe` is still null at that point and the
            // envelope is refused.
            if (f.Nome == "NFe" && portal && !nfe && &f == &raiz.Filhos.front())
                nfe = &f;
            else if (f.Nome == "protNFe" && portal && nfe && !p.protNFe)
                p.protNFe = &f;
            else
                NaoEhNFe("o envelope <nfeProc> contém " + Descrever(f) + " fora do lugar do leiaute");
        }
        // Reached only by an envelope without children, as the loop has already refused any other
        // first child.
        if (!nfe) NaoEhNFe("o envelope <nfeProc> não contém o elemento <NFe>");
    }
    for (const TElementoXml& f : nfe->Filhos) {
        const bool portal = f.Namespace == NAME_SPACE;
        // The accepted order is infNFe first, then at most one infNFeSupl, then at most one
        // Signature. For infNFe, Signature, infNFeSupl the last is refused, because p.Signature is
        // already set. Signature is the one child expected in the signature namespace.
        if (f.Nome == "infNFe" && portal && &f == &nfe->Filhos.front())
            p.infNFe = &f;
        else if (f.Nome == "infNFeSupl" && portal && p.infNFe && !p.infNFeSupl && !p.Signature)
            p.infNFeSupl = &f;
        else if (f.Nome == "Signature" && f.Namespace == NAME_SPACE_DSIG && p.infNFe && !p.Signature)
            p.Signature = &f;
        else
            NaoEhNFe("o elemento <NFe> contém " + Descrever(f) + " fora do lugar do leiaute");
    }
    // Only a childless <NFe> gets this far without infNFe; this guarantees the caller a pointer
    // that is not null.
    if (!p.infNFe) NaoEhNFe("o elemento <NFe> não contém <infNFe>");
    return p;
}

// Reads from the current group, so the caller takes enderEmit or enderDest first.
void LerEndereco(Campos& c, TEndereco& e) {
    e.xLgr = c.S("xLgr");
    e.nro = c.S("nro");
    e.xCpl = c.S("xCpl");
    e.xBairro = c.S("xBairro");
    e.cMun = c.I("cMun");
    e.xMun = c.S("xMun");
    e.UF = c.S("UF");
    e.CEP = c.I("CEP");
    e.cPais = c.I("cPais");
    // The read has just overwritten the defaults of TEndereco, so they are put back here, the code
    // and the name each on its own.
    if (e.cPais == 0) e.cPais = 1058;
    e.xPais = c.S("xPais");
    if (e.xPais.empty()) e.xPais = "BRASIL";
    e.fone = c.S("fone");
}

// Whether the element `texto` holds an element: a "<" between the end of its start tag and its
// end tag.
bool TemElementos(std::string_view texto) {
    // The quote character of the attribute value being passed, or 0 outside one. A ">" inside
    // quotes, as in <a b=">">, must not be taken for the end of the start tag.
    char aspas = 0;
    size_t i = 0;
    for (; i < texto.size(); ++i) {
        const char ch = texto[i];
        if (aspas) {
            if (ch == aspas) aspas = 0;
        } else if (ch == '"' || ch == '\'') {
            aspas = ch;
        } else if (ch == '>') {
            break;
        }
    }
    // Either no start tag ends in the text, or it closes itself, as <infNFe/> does; both hold
    // nothing.
    if (i >= texto.size() || (i > 0 && texto[i - 1] == '/')) return false;
    const size_t fecho = texto.rfind("</");
    // With no child the next "<" is the end tag itself. In "<infNFe></infNFe>" both positions are
    // 8, so the answer is false; in "<infNFe><ide/></infNFe>" they are 8 and 14, so it is true.
    const size_t proximo = texto.find('<', i + 1);
    return proximo != std::string_view::npos && fecho != std::string_view::npos && proximo < fecho;
}

}  // namespace

// Returns true or throws; there is no false result. The work has two stages: finding the parts,
// which does not touch NFe, and filling NFe, which is undone as a whole if anything throws.
bool TNFeR::LerXml() {
    // The document's elements are read by the element, in the portal's namespace only (the parse
    // indexes them so).
    const bool estrito = Leitor.Estrito;
    const std::string namespaceLido = Leitor.NamespaceLido;
    // Gives back the reader modes borrowed for this run. SemQuebrasDeLinha is simply switched off,
    // since LerDet may be left by an exception while it is on.
    auto modos = [&] {
        Leitor.Estrito = estrito;
        Leitor.NamespaceLido = namespaceLido;
        Leitor.SemQuebrasDeLinha = false;
    };
    Leitor.Estrito = true;
    Leitor.NamespaceLido = NAME_SPACE;
    Partes partes;
    // A failure here has only the modes to undo, as nothing has been written to NFe; a refused
    // text therefore costs no copy of the document.
    try {
        // Has to come before the positions are used: Inicio and Fim are applied to Leitor.Arquivo
        // as it stands after this call.
        Leitor.NormalizarArquivo();
        partes = PartesDaNFe(Leitor.Raiz());
    } catch (...) {
        modos();
        throw;
    }
    // The document is read in place: every part by where the parser found it in Arquivo.
    const std::string& documento = Leitor.Arquivo;

    // A deep copy of the whole document, XMLOriginal included, taken before the first field is
    // written. The groups write straight into NFe, so this copy is the only way back.
    TNFe anterior;
    anterior.Assign(NFe);
    // Run on both exits. The methods leave the reader on whatever part was read last, so its group
    // is set to the full text again.
    auto devolve = [&] {
        Leitor.Grupo = documento;
        modos();
    };
    try {
        // The document's groups are read from its infNFe alone.
        Leitor.LerTrecho(partes.infNFe->Inicio, partes.infNFe->Fim);
        // Without this check an infNFe holding no elements would load as a document with every
        // group missing.
        if (!TemElementos(Leitor.TextoDoGrupo())) NaoEhNFe("o elemento <infNFe> está vazio");
        FAspas = '"';  // the normal form quotes every attribute value so

        NFe.infNFe.ID = Leitor.AtributoDoGrupo("Id=", "infNFe").AsString();
        // An Id without a single digit counts as missing: "NFe" alone is refused.
        if (SomenteDigitos(NFe.infNFe.ID).empty()) throw ELeitorErro("Não encontrei o atributo: Id");
        // A comma is accepted as the decimal mark: " 4,00 " becomes "4.00" and then 4.
        const std::string versao = StringReplaceAll(Trim(Leitor.AtributoDoGrupo("versao=", "infNFe").AsString()), ",", ".");
        double numero = 0;
        if (versao.empty() || !TryStrToFloat(versao, numero)) throw ELeitorErro("Não encontrei o atributo: versao");
        // Stored before the groups are read, because the methods below choose tags and skip fields
        // by Versao().
        NFe.infNFe.Versao = numero;

        // From here to LerFinal every group is looked for inside infNFe. LerIde has to precede
        // LerDet, since LerImposto looks at Ide.tpNF.
        LerIde();
        LerEmit();
        LerAvulsa();
        LerDest();
        LerLocal(NFe.Retirada, "retirada");
        LerLocal(NFe.Entrega, "entrega");
        LerAutXML();
        LerDet();
        LerTotal();
        LerTransp();
        LerCobr();
        LerPag();
        LerInfAdic();
        LerFinal();
        // The signature lies beside infNFe and not in it, so its text is cut from the whole
        // document. This call and the next replace the text being read, which is why they come
        // after all the groups of infNFe.
        LerAssinatura(partes.Signature ? documento.substr(partes.Signature->Inicio,
                                                          partes.Signature->Fim - partes.Signature->Inicio)
                                       : std::string());
        LerSuplementoEProtocolo(partes.infNFeSupl, partes.protNFe);
    } catch (...) {
        // Puts back every field, including those of groups that had been read without trouble
        // before the failure.
        NFe.Assign(anterior);
        devolve();
        throw;
    }
    devolve();
    return true;
}

// ---- Identification and parties ---------------------------------------------------------------

void TNFeR::LerIde() {
    Campos c{Leitor};
    TIde& ide = NFe.Ide;
    // Reading goes over the current content: without an ide group these fields keep their former
    // values.
    if (c.Grupo(1, "ide")) {
        ide.cUF = c.I("cUF");
        ide.cNF = c.I("cNF");
        // -2 marks a code that was zero or absent, so that it is not mistaken for a real number.
        if (ide.cNF == 0) ide.cNF = -2;
        ide.natOp = c.S("natOp");
        ide.indPag = c.Codigo<StrToIndicadorPagamento>("indPag");
        ide.modelo = c.I("mod");
        ide.serie = c.I("serie");
        ide.nNF = c.I("nNF");
        // Below layout 3 the dates come without a time and the exit time has its own tag. From 3
        // on one tag holds both, and hSaiEnt is not touched.
        if (Versao() < 3) {
            ide.dEmi = c.Data("dEmi");
            ide.dSaiEnt = c.Data("dSaiEnt");
            ide.hSaiEnt = c.Hora("hSaiEnt");
        } else {
            ide.dEmi = c.DataHora("dhEmi");
            ide.dSaiEnt = c.DataHora("dhSaiEnt");
        }
        ide.tpNF = c.Codigo<StrToTipoNFe>("tpNF");
        if (Versao() >= 3) ide.idDest = c.Codigo<StrToDestinoOperacao>("idDest");
        ide.cMunFG = c.I("cMunFG");
        ide.tpImp = c.Codigo<StrToTipoImpressao>("tpImp");
        ide.tpEmis = c.Codigo<StrToTipoEmissao>("tpEmis");
        ide.cDV = c.I("cDV");
        ide.tpAmb = c.Codigo<StrToTipoAmbiente>("tpAmb");
        ide.finNFe = c.Codigo<StrToFinalidadeNFe>("finNFe");
        if (Versao() >= 3) {
            ide.indFinal = c.Codigo<StrToConsumidorFinal>("indFinal");
            ide.indPres = c.Codigo<StrToPresencaComprador>("indPres");
        }
        if (Versao() >= 4) ide.indIntermed = c.Codigo<StrToIndIntermed>("indIntermed");
        ide.procEmi = c.Codigo<StrToProcessoEmissao>("procEmi");
        ide.verProc = c.S("verProc");
        ide.dhCont = c.DataHora("dhCont");
        ide.xJust = c.S("xJust");
    }

    ide.NFref.Clear();
    // Taken again so that the NFref elements are looked for inside ide.
    c.Grupo(1, "ide");
    for (int i = 1; c.Grupo(2, "NFref", i); ++i) {
        TNFrefCollectionItem& ref = ide.NFref.New();
        ref.refNFe = c.E("refNFe");
        ref.refNFeSig = c.E("refNFeSig");
        // refNF and refNFP share tags such as cUF, AAMM, serie and nNF, and the fields are read
        // from the whole NFref, not from the inner element. Without the test on the element's
        // content, one kind of reference would fill the members of the other as well.
        if (!Trim(c.E("refNF")).empty()) {
            ref.RefNF.cUF = c.I("cUF");
            ref.RefNF.AAMM = c.E("AAMM");
            ref.RefNF.CNPJ = c.E("CNPJ");
            ref.RefNF.modelo = c.I("mod");
            ref.RefNF.serie = c.I("serie");
            ref.RefNF.nNF = c.I("nNF");
        }
        if (!Trim(c.E("refNFP")).empty()) {
            ref.RefNFP.cUF = c.I("cUF");
            ref.RefNFP.AAMM = c.E("AAMM");
            ref.RefNFP.CNPJCPF = c.CNPJCPF();
            ref.RefNFP.IE = c.E("IE");
            // Goes through an int, so "04" is stored as "4".
            ref.RefNFP.modelo = IntToStr(c.I("mod"));
            ref.RefNFP.serie = c.I("serie");
            ref.RefNFP.nNF = c.I("nNF");
        }
        ref.refCTe = c.E("refCTe");
        ref.RefECF.modelo = c.Codigo<StrToECFModRef>("mod");
        // No presence test is needed for these two: in an NFref of another kind the tags are
        // absent and the texts come out empty.
        ref.RefECF.nECF = c.S("nECF");
        ref.RefECF.nCOO = c.S("nCOO");
    }
}

void TNFeR::LerEmit() {
    Campos c{Leitor};
    if (!c.Grupo(1, "emit")) return;
    TEmit& emit = NFe.Emit;
    emit.CNPJCPF = c.CNPJCPF();
    emit.xNome = c.S("xNome");
    emit.xFant = c.S("xFant");
    emit.IE = c.S("IE");
    emit.IEST = c.S("IEST");
    emit.IM = c.S("IM");
    emit.CNAE = c.S("CNAE");
    emit.CRT = c.Codigo<StrToCRT>("CRT");
    // Taken last, because from here on the current group is the address and a read of an emit
    // field would look in the wrong place. LerDest follows the same order.
    if (c.Grupo(2, "enderEmit")) LerEndereco(c, emit.EnderEmit);
}

void TNFeR::LerAvulsa() {
    Campos c{Leitor};
    if (!c.Grupo(1, "avulsa")) return;
    TAvulsa& a = NFe.Avulsa;
    a.CNPJ = c.S("CNPJ");
    a.xOrgao = c.S("xOrgao");
    a.matr = c.S("matr");
    a.xAgente = c.S("xAgente");
    a.fone = c.S("fone");
    a.UF = c.S("UF");
    a.nDAR = c.S("nDAR");
    a.dEmi = c.Data("dEmi");
    a.vDAR = c.D2("vDAR");
    a.repEmi = c.S("repEmi");
    a.dPag = c.Data("dPag");
}

void TNFeR::LerDest() {
    Campos c{Leitor};
    TDest& dest = NFe.Dest;
    if (!c.Grupo(1, "dest")) {
        // Overrides the starting value inContribuinte of TDest: a document that names no recipient
        // must not pass for one with a contributor. The other recipient fields are left as they
        // were.
        dest.indIEDest = inNaoContribuinte;
        return;
    }
    dest.CNPJCPF = c.CNPJCPF();
    if (Versao() >= 3) dest.idEstrangeiro = c.S("idEstrangeiro");
    dest.xNome = c.S("xNome");
    if (Versao() >= 3) dest.indIEDest = c.Codigo<StrToIndIEDest>("indIEDest");
    dest.IE = c.S("IE");
    dest.ISUF = c.S("ISUF");
    if (Versao() >= 3) dest.IM = c.S("IM");
    dest.Email = c.S("email");
    if (c.Grupo(2, "enderDest")) LerEndereco(c, dest.EnderDest);
}

// Serves both pick-up and delivery; an absent group leaves `local` untouched, so the caller needs
// no test.
void TNFeR::LerLocal(TLocal& local, const TNomeLido& grupo) {
    Campos c{Leitor};
    if (!c.Grupo(1, grupo)) return;
    local.CNPJCPF = c.CNPJCPF();
    local.xNome = c.S("xNome");
    local.xLgr = c.S("xLgr");
    local.nro = c.S("nro");
    local.xCpl = c.S("xCpl");
    local.xBairro = c.S("xBairro");
    local.cMun = c.I("cMun");
    local.xMun = c.S("xMun");
    local.UF = c.S("UF");
    local.CEP = c.I("CEP");
    local.cPais = c.I("cPais");
    local.xPais = c.S("xPais");
    local.fone = c.S("fone");
    local.Email = c.S("email");
    local.IE = c.S("IE");
}

void TNFeR::LerAutXML() {
    Campos c{Leitor};
    NFe.autXML.Clear();
    for (int i = 1; c.Grupo(1, "autXML", i); ++i) NFe.autXML.New().CNPJCPF = c.CNPJCPF();
}

// ---- Items --------------------------------------------------------------------------------------

void TNFeR::LerDet() {
    // The items in document order, each read from its own det element; one whose start tag does
    // not begin with its number (nItem) is no item. Line breaks inside an item's fields are
    // dropped: a CR LF of the file is an LF once parsed.
    Campos c{Leitor};
    const std::string marca = "<det nItem=";
    NFe.Det.Clear();
    // The items from the infNFe taken once (level 1), each item at level 2, its groups below.
    if (!c.Grupo(1, "infNFe")) return;
    // Switched on for the items only; if one of them throws, LerXml switches it off.
    Leitor.SemQuebrasDeLinha = true;
    for (int i = 1; c.Grupo(2, "det", i); ++i) {
        const std::string_view det = Leitor.TextoDoGrupo();
        // Skips the element without ending the loop, as `i` still moves on to the next det. The
        // comparison is literal, so nItem has to be the first attribute, one space after the name.
        if (!det.starts_with(marca)) continue;
        const std::string_view depois = det.substr(marca.size());
        std::string numeroTexto;
        // For `<det nItem="12">` the rest starts at the opening quote, the closing one is at 3,
        // and the two characters from 1 give "12". Without an opening quote the text stays empty
        // and StrToInt below throws, which undoes the whole read.
        if (!depois.empty() && depois[0] == FAspas) numeroTexto = depois.substr(1, depois.find(FAspas, 1) - 1);
        const int numero = StrToInt(numeroTexto);  // EConvertError for a number that is none
        TDetCollectionItem& item = NFe.Det.New();
        item.Prod.nItem = numero;
        LerItem(item);
    }
    Leitor.SemQuebrasDeLinha = false;
}

// infAdProd is a field of det itself, so it is read first, while det is still the current group;
// LerProd moves on to prod.
void TNFeR::LerItem(TDetCollectionItem& item) {
    Campos c{Leitor};
    item.infAdProd = c.S("infAdProd");
    LerProd(item.Prod);
    LerImposto(item);
}

// Reads the simple fields of prod first and its inner groups after them, since each Grupo call
// changes where the next field read looks.
void TNFeR::LerProd(TProd& p) {
    Campos c{Leitor};
    c.Grupo(3, "prod");
    p.cProd = c.S("cProd");
    p.cEAN = c.S("cEAN");
    p.cBarra = c.S("cBarra");
    p.xProd = c.S("xProd");
    p.NCM = c.S("NCM");
    p.CEST = c.S("CEST");
    if (Versao() >= 4) {
        p.indEscala = c.Codigo<StrToIndEscala>("indEscala");
        p.CNPJFab = c.S("CNPJFab");
        p.cBenef = c.S("cBenef");
        // Each gCred with the percentage and the value found at the same position of the item.
        p.CredPresumido.Clear();
        for (int n = 1; c.Grupo(3, "gCred", n); ++n) {
            TCredPresumidoCollectionItem& cred = p.CredPresumido.New();
            cred.cCredPresumido = c.S("cCredPresumido");
            // Takes the n-th pCredPresumido of the item as a group of its own, so that the read
            // below finds that one and not the first. For n = 2 the second gCred gets the second
            // percentage; vCredPresumido goes the same way.
            c.Grupo(3, "pCredPresumido", n);
            cred.pCredPresumido = c.D2("pCredPresumido");
            c.Grupo(3, "vCredPresumido", n);
            cred.vCredPresumido = c.D2("vCredPresumido");
        }
    }

    // The gCred loop has moved the current group, so prod is taken again before the remaining
    // fields.
    c.Grupo(3, "prod");
    p.EXTIPI = c.S("EXTIPI");
    p.CFOP = c.E("CFOP");
    p.uCom = c.S("uCom");
    p.qCom = c.D4("qCom");
    p.vUnCom = c.D10("vUnCom");
    p.vProd = c.D2("vProd");
    p.cEANTrib = c.S("cEANTrib");
    p.cBarraTrib = c.S("cBarraTrib");
    p.uTrib = c.S("uTrib");
    p.qTrib = c.D4("qTrib");
    p.vUnTrib = c.D10("vUnTrib");
    p.vFrete = c.D2("vFrete");
    p.vSeg = c.D2("vSeg");
    p.vDesc = c.D2("vDesc");
    p.vOutro = c.D2("vOutro");
    // The number brings the code to one spelling: "1" becomes 1 and then "1" again, and an absent
    // tag becomes 0 and is looked up as "0", not as an empty text.
    p.IndTot = c.CodigoDe<StrToIndicadorTotal>(FloatToStr(c.D2("indTot")));
    p.xPed = c.S("xPed");
    p.nItemPed = c.S("nItemPed");
    p.nRECOPI = c.S("nRECOPI");
    p.nFCI = c.S("nFCI");

    p.NVE.Clear();
    // NVE holds no inner tags: each element is taken as the group and its own text is then read
    // from it.
    for (int i = 1; c.Grupo(4, "NVE", i); ++i) p.NVE.New().NVE = c.S("NVE");

    p.DI.Clear();
    for (int i = 1; c.Grupo(4, "DI", i); ++i) {
        TDICollectionItem& di = p.DI.New();
        di.nDi = c.S("nDI");
        di.dDi = c.Data("dDI");
        di.xLocDesemb = c.S("xLocDesemb");
        di.UFDesemb = c.S("UFDesemb");
        di.dDesemb = c.Data("dDesemb");
        // Through an int, so that "01" is looked up as "1"; an absent tag is looked up as "0".
        // tpIntermedio is handled alike.
        di.tpViaTransp = c.CodigoDe<StrToTipoViaTransp>(IntToStr(c.I("tpViaTransp")));
        di.vAFRMM = c.D2("vAFRMM");
        di.tpIntermedio = c.CodigoDe<StrToTipoIntermedio>(IntToStr(c.I("tpIntermedio")));
        di.CNPJ = c.CNPJCPF();
        di.UFTerceiro = c.S("UFTerceiro");
        di.cExportador = c.S("cExportador");
        di.adi.Clear();
        // One level deeper than DI, so only the additions of this declaration are found and the
        // outer loop can go on at level 4.
        for (int j = 1; c.Grupo(5, "adi", j); ++j) {
            TAdiCollectionItem& adi = di.adi.New();
            adi.nAdicao = c.I("nAdicao");
            adi.nSeqAdi = c.I("nSeqAdic");
            adi.cFabricante = c.S("cFabricante");
            adi.vDescDI = c.D2("vDescDI");
            adi.nDraw = c.S("nDraw");
        }
    }

    p.detExport.Clear();
    for (int i = 1; c.Grupo(4, "detExport", i); ++i) {
        TdetExportCollectionItem& e = p.detExport.New();
        e.nDraw = c.S("nDraw");
        // nDraw above belongs to detExport itself and is read before this call moves into the
        // inner group.
        if (c.Grupo(5, "exportInd")) {
            e.nRE = c.S("nRE");
            e.chNFe = c.S("chNFe");
            e.qExport = c.D4("qExport");
        }
    }

    p.rastro.Clear();
    for (int i = 1; c.Grupo(4, "rastro", i); ++i) {
        TRastroCollectionItem& r = p.rastro.New();
        r.nLote = c.S("nLote");
        r.qLote = c.D3("qLote");
        r.dFab = c.Data("dFab");
        r.dVal = c.Data("dVal");
        r.cAgreg = c.S("cAgreg");
    }

    // Without the group, veicProd keeps the defaults it was created with, as the item is new.
    if (c.Grupo(4, "veicProd")) {
        TveicProd& v = p.veicProd;
        v.tpOP = c.Codigo<StrToTipoOperacao>("tpOp");
        v.chassi = c.S("chassi");
        v.cCor = c.S("cCor");
        v.xCor = c.S("xCor");
        v.pot = c.S("pot");
        v.Cilin = c.S("cilin");
        v.pesoL = c.S("pesoL");
        v.pesoB = c.S("pesoB");
        v.nSerie = c.S("nSerie");
        v.tpComb = c.S("tpComb");
        v.nMotor = c.S("nMotor");
        v.CMT = c.S("CMT");
        v.dist = c.S("dist");
        v.anoMod = c.I("anoMod");
        v.anoFab = c.I("anoFab");
        v.tpPint = c.S("tpPint");
        v.tpVeic = c.I("tpVeic");
        v.espVeic = c.I("espVeic");
        v.VIN = c.S("VIN");
        v.condVeic = c.Codigo<StrToCondicaoVeiculo>("condVeic");
        v.cMod = c.S("cMod");
        v.cCorDENATRAN = c.S("cCorDENATRAN");
        v.lota = c.I("lota");
        v.tpRest = c.I("tpRest");
    }

    p.med.Clear();
    for (int i = 1; c.Grupo(4, "med", i); ++i) {
        TmedCollectionItem& m = p.med.New();
        m.cProdANVISA = c.S("cProdANVISA");
        m.xMotivoIsencao = c.S("xMotivoIsencao");
        m.nLote = c.S("nLote");
        m.qLote = c.D3("qLote");
        m.dFab = c.Data("dFab");
        m.dVal = c.Data("dVal");
        m.vPMC = c.D2("vPMC");
    }

    p.arma.Clear();
    for (int i = 1; c.Grupo(4, "arma", i); ++i) {
        TarmaCollectionItem& a = p.arma.New();
        a.tpArma = c.Codigo<StrToTipoArma>("tpArma");
        a.nSerie = c.S("nSerie");
        a.nCano = c.S("nCano");
        a.descr = c.S("descr");
    }

    // LerComb expects comb to be the current group, so it is called right after the group was
    // found.
    if (c.Grupo(4, "comb")) LerComb(p.comb);
}

// Needs comb as the current group at level 4. Its own fields come first; the inner groups at level
// 5 can then follow in any order, as each is looked for in comb again.
void TNFeR::LerComb(TComb& comb) {
    Campos c{Leitor};
    comb.cProdANP = c.I("cProdANP");
    comb.pMixGN = c.D4("pMixGN");
    comb.descANP = c.S("descANP");
    comb.pGLP = c.D4("pGLP");
    comb.pGNn = c.D4("pGNn");
    comb.pGNi = c.D4("pGNi");
    comb.vPart = c.D2("vPart");
    comb.CODIF = c.E("CODIF");
    comb.qTemp = c.D4("qTemp");
    comb.UFcons = c.S("UFCons");
    comb.pBio = c.D4("pBio");

    comb.origComb.Clear();
    for (int i = 1; c.Grupo(5, "origComb", i); ++i) {
        TorigCombCollectionItem& o = comb.origComb.New();
        o.indImport = c.Codigo<StrToIndImport>("indImport");
        o.cUFOrig = c.I("cUFOrig");
        o.pOrig = c.D4("pOrig");
    }
    if (c.Grupo(5, "CIDE")) {
        comb.CIDE.qBCProd = c.D4("qBCProd");
        comb.CIDE.vAliqProd = c.D4("vAliqProd");
        comb.CIDE.vCIDE = c.D2("vCIDE");
    }
    if (c.Grupo(5, "encerrante")) {
        comb.encerrante.nBico = c.I("nBico");
        comb.encerrante.nBomba = c.I("nBomba");
        comb.encerrante.nTanque = c.I("nTanque");
        comb.encerrante.vEncIni = c.D3("vEncIni");
        comb.encerrante.vEncFin = c.D3("vEncFin");
    }
    // The tag is ICMSComb but the member is comb.ICMS, separate from the ICMS tax of the item.
    if (c.Grupo(5, "ICMSComb")) {
        comb.ICMS.vBCICMS = c.D2("vBCICMS");
        comb.ICMS.vICMS = c.D2("vICMS");
        comb.ICMS.vBCICMSST = c.D2("vBCICMSST");
        comb.ICMS.vICMSST = c.D2("vICMSST");
    }
    if (c.Grupo(5, "ICMSInter")) {
        comb.ICMSInter.vBCICMSSTDest = c.D2("vBCICMSSTDest");
        comb.ICMSInter.vICMSSTDest = c.D2("vICMSSTDest");
    }
    if (c.Grupo(5, "ICMSCons")) {
        comb.ICMSCons.vBCICMSSTCons = c.D2("vBCICMSSTCons");
        comb.ICMSCons.vICMSSTCons = c.D2("vICMSSTCons");
        comb.ICMSCons.UFcons = c.S("UFCons");
    }
}

// ---- Item taxes ---------------------------------------------------------------------------------

void TNFeR::LerImposto(TDetCollectionItem& item) {
    Campos c{Leitor};
    TImposto& imp = item.Imposto;
    // Three siblings are read in turn at level 3: imposto, impostoDevol and obsItem. Each is
    // optional, and a missing one leaves its members as they were created.
    if (c.Grupo(3, "imposto")) {
        imp.vTotTrib = c.D2("vTotTrib");

        if (c.Grupo(4, "ICMS")) LerICMS(imp.ICMS);

        if (c.Grupo(4, "ICMSUFDest")) {
            TICMSUFDest& u = imp.ICMSUFDest;
            u.vBCUFDest = c.D2("vBCUFDest");
            u.vBCFCPUFDest = c.D2("vBCFCPUFDest");
            u.pFCPUFDest = c.D2("pFCPUFDest");
            u.pICMSUFDest = c.D2("pICMSUFDest");
            u.pICMSInter = c.D2("pICMSInter");
            u.pICMSInterPart = c.D2("pICMSInterPart");
            u.vFCPUFDest = c.D2("vFCPUFDest");
            u.vICMSUFDest = c.D2("vICMSUFDest");
            u.vICMSUFRemet = c.D2("vICMSUFRemet");
        }

        if (c.Grupo(4, "IPI")) {
            TIPI& ipi = imp.IPI;
            ipi.clEnq = c.S("clEnq");
            ipi.CNPJProd = c.S("CNPJProd");
            ipi.cSelo = c.S("cSelo");
            ipi.qSelo = c.I("qSelo");
            ipi.cEnq = c.S("cEnq");
            // A provisional code by direction, for an IPI group with neither IPITrib nor IPINT;
            // the two reads below replace it when one of them exists. This is why Ide must have
            // been read already.
            if (NFe.Ide.tpNF == tnEntrada) ipi.CST = ipi53;
            if (NFe.Ide.tpNF == tnSaida) ipi.CST = ipi03;
            // Taken at the same level as IPI, so it replaces IPI as the current group; clEnq, cEnq
            // and the other fields of IPI itself have to be read above.
            if (c.Grupo(4, "IPITrib")) {
                ipi.CST = c.Codigo<StrToCstIpi>("CST");
                ipi.vBC = c.D2("vBC");
                ipi.qUnid = c.D4("qUnid");
                ipi.vUnid = c.D4("vUnid");
                ipi.pIPI = c.D2("pIPI");
                ipi.vIPI = c.D2("vIPI");
            }
            if (c.Grupo(4, "IPINT")) ipi.CST = c.Codigo<StrToCstIpi>("CST");
        }

        if (c.Grupo(4, "II")) {
            imp.II.vBc = c.D2("vBC");
            imp.II.vDespAdu = c.D2("vDespAdu");
            imp.II.vII = c.D2("vII");
            imp.II.vIOF = c.D2("vIOF");
        }

        // The variant inside PIS is not selected: the tags are looked for in the whole group, and
        // those the variant lacks read as zero. COFINS below works alike.
        if (c.Grupo(4, "PIS")) {
            imp.PIS.CST = c.Codigo<StrToCstPis>("CST");
            imp.PIS.vBC = c.D2("vBC");
            imp.PIS.pPIS = c.D2("pPIS");
            imp.PIS.vPIS = c.D2("vPIS");
            imp.PIS.qBCProd = c.D4("qBCProd");
            imp.PIS.vAliqProd = c.D4("vAliqProd");
        }

        if (c.Grupo(4, "PISST")) {
            imp.PISST.vBc = c.D2("vBC");
            imp.PISST.pPis = c.D2("pPIS");
            imp.PISST.qBCProd = c.D4("qBCProd");
            imp.PISST.vAliqProd = c.D4("vAliqProd");
            imp.PISST.vPIS = c.D2("vPIS");
            imp.PISST.indSomaPISST = c.Codigo<StrToIndSomaPISST>("indSomaPISST");
        }

        if (c.Grupo(4, "COFINS")) {
            imp.COFINS.CST = c.Codigo<StrToCstCofins>("CST");
            imp.COFINS.vBC = c.D2("vBC");
            imp.COFINS.pCOFINS = c.D2("pCOFINS");
            imp.COFINS.qBCProd = c.D4("qBCProd");
            imp.COFINS.vAliqProd = c.D4("vAliqProd");
            imp.COFINS.vCOFINS = c.D2("vCOFINS");
        }

        if (c.Grupo(4, "COFINSST")) {
            imp.COFINSST.vBC = c.D2("vBC");
            imp.COFINSST.pCOFINS = c.D2("pCOFINS");
            imp.COFINSST.qBCProd = c.D4("qBCProd");
            imp.COFINSST.vAliqProd = c.D4("vAliqProd");
            imp.COFINSST.vCOFINS = c.D2("vCOFINS");
            imp.COFINSST.indSomaCOFINSST = c.Codigo<StrToIndSomaCOFINSST>("indSomaCOFINSST");
        }

        if (c.Grupo(4, "ISSQN")) {
            TISSQN& s = imp.ISSQN;
            s.vBC = c.D2("vBC");
            s.vAliq = c.D2("vAliq");
            s.vISSQN = c.D2("vISSQN");
            s.cMunFG = c.I("cMunFG");
            s.cListServ = c.S("cListServ");
            s.cSitTrib = c.Codigo<StrToISSQNcSitTrib>("cSitTrib");
            s.vDeducao = c.D2("vDeducao");
            s.vOutro = c.D2("vOutro");
            s.vDescIncond = c.D2("vDescIncond");
            s.vDescCond = c.D2("vDescCond");
            s.vISSRet = c.D2("vISSRet");
            s.indISS = c.Codigo<StrToIndISS>("indISS");
            s.cServico = c.S("cServico");
            s.cMun = c.I("cMun");
            s.cPais = c.I("cPais");
            s.nProcesso = c.S("nProcesso");
            s.indIncentivo = c.Codigo<StrToIndIncentivo>("indIncentivo");
        }
    }

    if (c.Grupo(3, "impostoDevol")) {
        item.pDevol = c.D2("pDevol");
        // Another IPI element than the one above: it is looked for in impostoDevol, now the group
        // at level 3.
        if (c.Grupo(4, "IPI")) item.vIPIDevol = c.D2("vIPIDevol");
    }

    if (c.Grupo(3, "obsItem")) {
        if (c.Grupo(4, "obsCont")) {
            // xCampo stands in the start tag of obsCont, while xTexto is a tag inside it, hence
            // the two different reads.
            item.obsCont.xCampo = c.Atributo("xCampo");
            item.obsCont.xTexto = c.S("xTexto");
        }
        if (c.Grupo(4, "obsFisco")) {
            item.obsFisco.xCampo = c.Atributo("xCampo");
            item.obsFisco.xTexto = c.S("xTexto");
        }
    }
}

void TNFeR::LerICMS(TICMS& i) {
    // The variant group (ICMS00, ICMSSN102 ...) is not cut out: the tags are looked for in the
    // whole ICMS group, so the tags a variant lacks read as empty or zero.
    Campos c{Leitor};
    i.orig = c.Codigo<StrToOrigemMercadoria>("orig");
    i.CST = c.Codigo<StrToCSTIcms>("CST");
    // Through an int, so an absent CSOSN reaches the table as "0" and not as an empty text.
    i.CSOSN = c.CodigoDe<StrToCSOSNIcms>(IntToStr(c.I("CSOSN")));
    i.modBC = c.Codigo<StrToDeterminacaoBaseIcms>("modBC");
    i.pRedBC = c.D2("pRedBC");
    i.vBC = c.D2("vBC");
    i.pICMS = c.D2("pICMS");
    i.vICMSOp = c.D2("vICMSOp");
    i.pDif = c.D4("pDif");
    i.vICMSDif = c.D2("vICMSDif");
    i.vICMS = c.D2("vICMS");
    i.vBCFCP = c.D2("vBCFCP");
    i.pFCP = c.D4("pFCP");
    i.vFCP = c.D2("vFCP");
    i.modBCST = c.Codigo<StrToDeterminacaoBaseIcmsST>("modBCST");
    i.pMVAST = c.D2("pMVAST");
    i.pRedBCST = c.D2("pRedBCST");
    i.vBCST = c.D2("vBCST");
    i.pICMSST = c.D2("pICMSST");
    i.vICMSST = c.D2("vICMSST");
    i.vBCFCPST = c.D2("vBCFCPST");
    i.pFCPST = c.D4("pFCPST");
    i.vFCPST = c.D2("vFCPST");
    i.UFST = c.S("UFST");
    i.pBCOp = c.D2("pBCOp");
    i.vBCSTRet = c.D2("vBCSTRet");
    i.vICMSSTRet = c.D2("vICMSSTRet");
    i.vICMSDeson = c.D2("vICMSDeson");
    i.vBCFCPSTRet = c.D2("vBCFCPSTRet");
    i.pFCPSTRet = c.D4("pFCPSTRet");
    i.vFCPSTRet = c.D2("vFCPSTRet");
    i.pST = c.D4("pST");
    i.motDesICMS = c.Codigo<StrToMotivoDesoneracaoICMS>("motDesICMS");
    i.pCredSN = c.D2("pCredSN");
    i.vCredICMSSN = c.D2("vCredICMSSN");
    i.vBCSTDest = c.D2("vBCSTDest");
    i.vICMSSTDest = c.D2("vICMSSTDest");
    i.pRedBCEfet = c.D4("pRedBCEfet");
    i.vBCEfet = c.D2("vBCEfet");
    i.pICMSEfet = c.D4("pICMSEfet");
    i.vICMSEfet = c.D2("vICMSEfet");
    i.vICMSSTDeson = c.D2("vICMSSTDeson");
    i.motDesICMSST = c.Codigo<StrToMotivoDesoneracaoICMS>("motDesICMSST");
    i.pFCPDif = c.D4("pFCPDif");
    i.vFCPDif = c.D2("vFCPDif");
    i.vFCPEfet = c.D2("vFCPEfet");
    i.adRemICMS = c.D4("adRemICMS");
    i.vICMSMono = c.D2("vICMSMono");
    i.adRemICMSReten = c.D4("adRemICMSReten");
    i.vICMSMonoReten = c.D2("vICMSMonoReten");
    i.vICMSMonoDif = c.D2("vICMSMonoDif");
    i.adRemICMSRet = c.D4("adRemICMSRet");
    i.vICMSMonoRet = c.D2("vICMSMonoRet");
    i.qBCMono = c.D4("qBCMono");
    i.qBCMonoReten = c.D4("qBCMonoReten");
    i.pRedAdRem = c.D4("pRedAdRem");
    // The reason is looked up only when there is a reduction; otherwise an absent tag would store
    // the table's first reason.
    if (i.pRedAdRem != 0) i.motRedAdRem = c.Codigo<StrToMotRedAdRem>("motRedAdRem");
    i.qBCMonoRet = c.D4("qBCMonoRet");
    i.vICMSMonoOp = c.D2("vICMSMonoOp");
    i.vICMSSubstituto = c.D2("vICMSSubstituto");
    const std::string deduz = c.S("indDeduzDeson");
    // Compared by hand to keep three outcomes: an absent tag gives tieNenhum instead of being read
    // as "0".
    i.indDeduzDeson = deduz == "1" ? tieSim : deduz == "0" ? tieNao : tieNenhum;
    i.cBenefRBC = c.S("cBenefRBC");

    // CST 10 and 90 inside ICMSPart, and 41 and 60 inside ICMSST, mean something other than in the
    // plain groups, so they get their own values. With ICMSPart and CST 10 the result is
    // cstPart10. This comes last: it needs the CST already read, and Grupo moves away from the
    // ICMS group all the fields above are read from.
    if (c.Grupo(5, "ICMSPart")) {
        if (i.CST == cst10) i.CST = cstPart10;
        if (i.CST == cst90) i.CST = cstPart90;
    } else if (c.Grupo(5, "ICMSST")) {
        if (i.CST == cst41) i.CST = cstRep41;
        if (i.CST == cst60) i.CST = cstRep60;
    }
}

// ---- Totals to protocol -------------------------------------------------------------------------

void TNFeR::LerTotal() {
    // The three blocks are independent, and each leaves its totals alone when its group is
    // missing.
    Campos c{Leitor};
    if (!c.Grupo(1, "total")) return;
    if (c.Grupo(2, "ICMSTot")) {
        TICMSTot& t = NFe.Total.ICMSTot;
        t.vBC = c.D2("vBC");
        t.vICMS = c.D2("vICMS");
        t.vICMSDeson = c.D2("vICMSDeson");
        t.vFCPUFDest = c.D2("vFCPUFDest");
        t.vICMSUFDest = c.D2("vICMSUFDest");
        t.vICMSUFRemet = c.D2("vICMSUFRemet");
        t.vFCP = c.D2("vFCP");
        t.vBCST = c.D2("vBCST");
        t.vST = c.D2("vST");
        t.vFCPST = c.D2("vFCPST");
        t.vFCPSTRet = c.D2("vFCPSTRet");
        // The monophase quantities are read as tcDe2 here, but as tcDe4 in the items.
        t.qBCMono = c.D2("qBCMono");
        t.vICMSMono = c.D2("vICMSMono");
        t.qBCMonoReten = c.D2("qBCMonoReten");
        t.vICMSMonoReten = c.D2("vICMSMonoReten");
        t.qBCMonoRet = c.D2("qBCMonoRet");
        t.vICMSMonoRet = c.D2("vICMSMonoRet");
        t.vProd = c.D2("vProd");
        t.vFrete = c.D2("vFrete");
        t.vSeg = c.D2("vSeg");
        t.vDesc = c.D2("vDesc");
        t.vII = c.D2("vII");
        t.vIPI = c.D2("vIPI");
        t.vIPIDevol = c.D2("vIPIDevol");
        t.vPIS = c.D2("vPIS");
        t.vCOFINS = c.D2("vCOFINS");
        t.vOutro = c.D2("vOutro");
        t.vNF = c.D2("vNF");
        t.vTotTrib = c.D2("vTotTrib");
    }
    if (c.Grupo(2, "ISSQNtot")) {
        TISSQNtot& s = NFe.Total.ISSQNtot;
        s.vServ = c.D2("vServ");
        s.vBC = c.D2("vBC");
        s.vISS = c.D2("vISS");
        s.vPIS = c.D2("vPIS");
        s.vCOFINS = c.D2("vCOFINS");
        if (Versao() >= 3) {
            s.dCompet = c.Data("dCompet");
            s.vDeducao = c.D2("vDeducao");
            s.vOutro = c.D2("vOutro");
            s.vDescIncond = c.D2("vDescIncond");
            s.vDescCond = c.D2("vDescCond");
            s.vISSRet = c.D2("vISSRet");
            const std::string regime = c.S("cRegTrib");
            // An absent regime is caught before the table, which would turn it into its first
            // value.
            s.cRegTrib = regime.empty() ? RTISSNenhum : c.CodigoDe<StrToRegTribISSQN>(regime);
        }
    }
    if (c.Grupo(2, "retTrib")) {
        TretTrib& r = NFe.Total.retTrib;
        r.vRetPIS = c.D2("vRetPIS");
        r.vRetCOFINS = c.D2("vRetCOFINS");
        r.vRetCSLL = c.D2("vRetCSLL");
        r.vBCIRRF = c.D2("vBCIRRF");
        r.vIRRF = c.D2("vIRRF");
        r.vBCRetPrev = c.D2("vBCRetPrev");
        r.vRetPrev = c.D2("vRetPrev");
    }
}

// modFrete, vagao and balsa are fields of transp itself and are read before any inner group. The
// lists are emptied only once transp was found, so a text without it changes nothing here.
void TNFeR::LerTransp() {
    Campos c{Leitor};
    if (!c.Grupo(1, "transp")) return;
    TTransp& t = NFe.Transp;
    t.modFrete = c.Codigo<StrToModalidadeFrete>("modFrete");
    t.vagao = c.S("vagao");
    t.balsa = c.S("balsa");
    if (c.Grupo(2, "transporta")) {
        t.Transporta.CNPJCPF = c.CNPJCPF();
        t.Transporta.xNome = c.S("xNome");
        t.Transporta.IE = c.S("IE");
        t.Transporta.xEnder = c.S("xEnder");
        t.Transporta.xMun = c.S("xMun");
        t.Transporta.UF = c.S("UF");
    }
    if (c.Grupo(2, "retTransp")) {
        t.retTransp.vServ = c.D2("vServ");
        t.retTransp.vBCRet = c.D2("vBCRet");
        t.retTransp.pICMSRet = c.D2("pICMSRet");
        t.retTransp.vICMSRet = c.D2("vICMSRet");
        t.retTransp.CFOP = c.E("CFOP");
        // A text that is not a number gives 0 and does not stop the read.
        t.retTransp.cMunFG = StrToIntDef(c.S("cMunFG"), 0);
    }
    if (c.Grupo(2, "veicTransp")) {
        t.veicTransp.placa = c.S("placa");
        t.veicTransp.UF = c.S("UF");
        t.veicTransp.RNTC = c.S("RNTC");
    }
    t.Reboque.Clear();
    for (int i = 1; c.Grupo(2, "reboque", i); ++i) {
        TreboqueCollectionItem& r = t.Reboque.New();
        r.placa = c.S("placa");
        r.UF = c.S("UF");
        r.RNTC = c.S("RNTC");
    }
    t.Vol.Clear();
    for (int i = 1; c.Grupo(2, "vol", i); ++i) {
        TVolCollectionItem& v = t.Vol.New();
        v.qVol = c.I("qVol");
        v.esp = c.S("esp");
        v.marca = c.S("marca");
        v.nVol = c.S("nVol");
        v.pesoL = c.D3("pesoL");
        v.pesoB = c.D3("pesoB");
        v.Lacres.Clear();
        // Level 3 is inside the vol just taken, so each volume gets its own seals and the outer
        // loop goes on at level 2.
        for (int j = 1; c.Grupo(3, "lacres", j); ++j) v.Lacres.New().nLacre = c.S("nLacre");
    }
}

// cobr serves as the presence test only. fat and dup are also taken at level 1, so they are looked
// for in the same text as cobr and not in the group it selected.
void TNFeR::LerCobr() {
    Campos c{Leitor};
    if (!c.Grupo(1, "cobr")) return;
    if (c.Grupo(1, "fat")) {
        NFe.Cobr.Fat.nFat = c.S("nFat");
        NFe.Cobr.Fat.vOrig = c.D2("vOrig");
        NFe.Cobr.Fat.vDesc = c.D2("vDesc");
        NFe.Cobr.Fat.vLiq = c.D2("vLiq");
    }
    NFe.Cobr.Dup.Clear();
    for (int i = 1; c.Grupo(1, "dup", i); ++i) {
        TDupCollectionItem& d = NFe.Cobr.Dup.New();
        d.nDup = c.S("nDup");
        d.dVenc = c.Data("dVenc");
        d.vDup = c.D2("vDup");
    }
}

// The repeated element depends on the layout. From 3 up to 4 each payment is a pag of its own;
// from 4 on a single pag holds vTroco and the payments are its detPag elements. Below 3 nothing is
// read or cleared.
void TNFeR::LerPag() {
    if (Versao() < 3) return;
    Campos c{Leitor};
    NFe.pag.Clear();
    TNomeLido grupo = "pag";
    if (Versao() >= 4) {
        // Read while pag is current; the loop below moves on to the detPag elements.
        if (c.Grupo(1, "pag")) NFe.pag.vTroco = c.D2("vTroco");
        grupo = "detPag";
    }
    for (int i = 1; c.Grupo(1, grupo, i); ++i) {
        TpagCollectionItem& p = NFe.pag.New();
        p.indPag = c.Codigo<StrToIndicadorPagamento>("indPag");
        p.tPag = c.Codigo<StrToFormaPagamento>("tPag");
        p.xPag = c.S("xPag");
        p.vPag = c.D2("vPag");
        p.dPag = c.Data("dPag");
        p.CNPJPag = c.S("CNPJPag");
        p.UFPag = c.S("UFPag");
        // Comes after the fields of the payment itself, because card becomes the current group.
        // Without it the card fields keep their starting values, tBand among them with bcNenhuma.
        if (c.Grupo(2, "card")) {
            p.tpIntegra = c.Codigo<StrToTpIntegra>("tpIntegra");
            p.CNPJ = c.S("CNPJ");
            p.tBand = c.Codigo<StrToBandeiraCartao>("tBand");
            p.cAut = c.S("cAut");
            p.CNPJReceb = c.S("CNPJReceb");
            p.idTermPag = c.S("idTermPag");
        }
    }
}

void TNFeR::LerInfAdic() {
    Campos c{Leitor};
    // Ahead of the early return below, so a document without infAdic still gets its infIntermed.
    if (c.Grupo(1, "infIntermed")) {
        NFe.infIntermed.CNPJ = c.S("CNPJ");
        NFe.infIntermed.idCadIntTran = c.S("idCadIntTran");
    }

    if (!c.Grupo(1, "infAdic")) return;
    TInfAdic& a = NFe.InfAdic;
    a.infAdFisco = c.S("infAdFisco");
    a.infCpl = c.S("infCpl");
    // Each list is emptied right before it is filled, so reading into a document that already has
    // remarks does not add to the old ones.
    a.obsCont.Clear();
    for (int i = 1; c.Grupo(2, "obsCont", i); ++i) {
        TobsContCollectionItem& o = a.obsCont.New();
        o.xCampo = c.Atributo("xCampo");
        o.xTexto = c.S("xTexto");
    }
    a.obsFisco.Clear();
    for (int i = 1; c.Grupo(2, "obsFisco", i); ++i) {
        TobsFiscoCollectionItem& o = a.obsFisco.New();
        o.xCampo = c.Atributo("xCampo");
        o.xTexto = c.S("xTexto");
    }
    a.procRef.Clear();
    for (int i = 1; c.Grupo(2, "procRef", i); ++i) {
        TprocRefCollectionItem& p = a.procRef.New();
        p.nProc = c.S("nProc");
        p.indProc = c.Codigo<StrToIndicadorProcesso>("indProc");
        p.tpAto = c.Codigo<StrToTpAto>("tpAto");
    }
}

// Four groups that do not depend on one another, each looked for in infNFe at level 1 and skipped
// when missing.
void TNFeR::LerFinal() {
    Campos c{Leitor};
    if (c.Grupo(1, "exporta")) {
        NFe.exporta.UFembarq = c.S("UFEmbarq");
        NFe.exporta.xLocEmbarq = c.S("xLocEmbarq");
        NFe.exporta.UFSaidaPais = c.S("UFSaidaPais");
        NFe.exporta.xLocExporta = c.S("xLocExporta");
        NFe.exporta.xLocDespacho = c.S("xLocDespacho");
    }
    if (c.Grupo(1, "compra")) {
        NFe.compra.xNEmp = c.S("xNEmp");
        NFe.compra.xPed = c.S("xPed");
        NFe.compra.xCont = c.S("xCont");
    }
    if (c.Grupo(1, "cana")) {
        TCana& cana = NFe.cana;
        cana.safra = c.S("safra");
        cana.ref = c.S("ref");
        cana.qTotMes = c.D10("qTotMes");
        cana.qTotAnt = c.D10("qTotAnt");
        cana.qTotGer = c.D10("qTotGer");
        cana.vFor = c.D2("vFor");
        cana.vTotDed = c.D2("vTotDed");
        cana.vLiqFor = c.D2("vLiqFor");
        cana.fordia.Clear();
        for (int i = 1; c.Grupo(2, "forDia", i); ++i) {
            TForDiaCollectionItem& f = cana.fordia.New();
            // The day is an attribute of forDia; a missing or unreadable one gives 0 instead of an
            // exception.
            f.dia = StrToIntDef(c.Atributo("dia"), 0);
            f.qtde = c.D10("qtde");
        }
        cana.deduc.Clear();
        for (int i = 1; c.Grupo(2, "deduc", i); ++i) {
            TDeducCollectionItem& d = cana.deduc.New();
            d.xDed = c.S("xDed");
            d.vDed = c.D2("vDed");
        }
    }
    if (c.Grupo(1, "infRespTec")) {
        NFe.infRespTec.CNPJ = c.S("CNPJ");
        NFe.infRespTec.xContato = c.S("xContato");
        NFe.infRespTec.email = c.S("email");
        NFe.infRespTec.fone = c.S("fone");
        NFe.infRespTec.idCSRT = c.I("idCSRT");
        NFe.infRespTec.hashCSRT = c.S("hashCSRT");
    }
}

void TNFeR::LerAssinatura(const std::string& assinatura) {
    // The NFe's own Signature (none: the values are empty).
    Leitor.Grupo = assinatura;
    Leitor.NamespaceLido = NAME_SPACE_DSIG;  // the signature's elements are of its own namespace
    NFe.signature.URI = Leitor.rAtributo("Reference URI=").AsString();
    NFe.signature.DigestValue = Leitor.rCampo(tcStr, "DigestValue").AsString();
    NFe.signature.SignatureValue = Leitor.rCampo(tcStr, "SignatureValue").AsString();
    NFe.signature.X509Certificate = Leitor.rCampo(tcStr, "X509Certificate").AsString();
    // Set back for the supplement and the protocol, which are in the portal's namespace. If a read
    // above throws, LerXml restores the namespace.
    Leitor.NamespaceLido = NAME_SPACE;
}

void TNFeR::LerSuplementoEProtocolo(const TElementoXml* suplemento, const TElementoXml* protocolo) {
    // Each from its own element (none: from nothing).
    Campos c{Leitor};
    // A null element selects the empty range 0 to 0, in which Grupo finds nothing; a missing part
    // is thus skipped without a branch of its own.
    auto trecho = [&](const TElementoXml* e) { Leitor.LerTrecho(e ? e->Inicio : 0, e ? e->Fim : 0); };
    trecho(suplemento);
    if (c.Grupo(1, "infNFeSupl")) {
        std::string qr = c.S("qrCode");
        // Removes the nine characters that open a CDATA section and then the three that close it,
        // so "<![CDATA[abc]]>" is stored as "abc". A text without the marks passes unchanged.
        if (const size_t p = qr.find("<![CDATA["); p != std::string::npos) qr.erase(p, 9);
        if (const size_t p = qr.find("]]>"); p != std::string::npos) qr.erase(p, 3);
        NFe.infNFeSupl.qrCode = qr;
        NFe.infNFeSupl.urlChave = c.S("urlChave");
    }

    trecho(protocolo);
    // The range is protNFe itself, so the same call both tests for it and makes it current. The
    // fields are looked for anywhere inside it, whatever inner element holds them.
    if (c.Grupo(1, "protNFe")) {
        TProcNFe& p = NFe.procNFe;
        p.tpAmb = c.Codigo<StrToTipoAmbiente>("tpAmb");
        p.verAplic = c.S("verAplic");
        p.chNFe = c.S("chNFe");
        p.dhRecbto = c.DataHora("dhRecbto");
        p.nProt = c.S("nProt");
        p.digVal = c.S("digVal");
        p.cStat = c.I("cStat");
        p.xMotivo = c.S("xMotivo");
        p.cMsg = c.I("cMsg");
        p.xMsg = c.S("xMsg");
    }
}

}  // namespace vantre
