/*
 * Fills a TCFe from its XML text, one method per group, through a field reader that all the
 * methods share. Opening a group makes it the one the following field reads apply to, so a group's
 * own fields are read before its children are opened. The layout version read from infCFe decides
 * which later fields are taken and where the observations are sought, which is why that group
 * comes first. Items are handled apart: each is cut out of the text and temporarily becomes the
 * field reader's whole input, which is restored before the totals are read.
 */
#include "fiscal/sat/pcnCFeR.h"

#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

using namespace pcnCFe;

namespace {

// Includes the attribute name, so that only an item's opening tag written exactly this way
// matches. It marks both the start of the item section and each item in it.
constexpr std::string_view kInicioItem = "<det nItem=";

// The number of an item element: the text between the quote that follows "nItem=" (a double
// quote or an apostrophe, whichever the element uses) and the next one of the same kind.
int NumeroDoItem(const std::string& elemento) {
    // LerDet passes only text that begins with kInicioItem, so the search succeeds. For an element
    // opening with det nItem="3" the name is found at 5 and p is 11, the first quote; the closing
    // quote is at 13, and the text between them is 3.
    const size_t p = elemento.find("nItem=") + 6;
    std::string texto;
    if (p < elemento.size() && (elemento[p] == '"' || elemento[p] == '\'')) {
        const size_t fim = elemento.find(elemento[p], p + 1);
        texto = elemento.substr(p + 1, fim == std::string::npos ? std::string::npos : fim - p - 1);
    } else {
        // Without quotes the number runs up to the next space, slash or closing bracket, or to the
        // end of the text if there is none.
        texto = elemento.substr(p, elemento.find_first_of(" >/", p) - p);
    }
    return StrToInt(texto);  // EConvertError quoting the text when it is no integer
}

}  // namespace

// Valid only once LerInfCFe has run. When the text has no versao attribute, the answer rests on
// the value the document already held.
bool TCFeR::VersaoDesde(double versao) const { return VersaoCFe(CFe.infCFe.versao) >= VersaoCFe(versao); }

bool TCFeR::LerXml() {
    // Det, Pagto and the observation lists grow through New, so without this Clear a second
    // authorised document would add its entries to those of the first. It has to precede every
    // read.
    if (Leitor.Arquivo.find("<nserieSAT>") != std::string::npos) CFe.Clear();
    Leitor.Grupo = Leitor.Arquivo;
    LerInfCFe();
    LerIde();
    LerEmit();
    LerDest();
    LerEntrega();
    LerDet();
    LerTotal();
    LerPagto();
    LerInfAdic();
    LerAssinaturaCFe(Leitor, CFe.signature);
    return true;
}

void TCFeR::LerInfCFe() {
    TCamposCFe c{Leitor};
    // A missing group leaves its part of the document as it was; the other group methods follow
    // the same rule.
    if (!c.Grupo(1, "infCFe")) return;
    TInfCFe& inf = CFe.infCFe;
    inf.ID = ChaveDoIdCFe(c.Atributo("Id"));
    double numero = 0;
    // An attribute that is absent or is no number keeps the value already held. The two forms do
    // not carry the same version attributes, and reading one must not wipe what came from the
    // other.
    if (TryStrToFloat(c.Atributo("versao"), numero)) inf.versao = numero;
    int inteiro = 0;
    if (TryStrToInt(c.Atributo("versaoSB"), inteiro)) inf.versaoSB = inteiro;
    if (TryStrToFloat(c.Atributo("versaoDadosEnt"), numero)) inf.versaoDadosEnt = numero;
}

void TCFeR::LerIde() {
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "ide")) return;
    Tide& ide = CFe.ide;
    ide.cUF = c.Inteiro("cUF");
    ide.cNF = c.Inteiro("cNF");
    const std::string modelo = c.Texto("mod");
    // modelo changes only when the tag holds an integer; an empty or malformed one keeps the
    // current value.
    if (!modelo.empty()) {
        int n = 0;
        if (TryStrToInt(modelo, n)) ide.modelo = n;
    }
    ide.nserieSAT = c.Inteiro("nserieSAT");
    ide.nCFe = c.Inteiro("nCFe");
    ide.SetdEmi(c.Data("dEmi"));
    ide.SethEmi(c.Hora("hEmi"));
    ide.cDV = c.Inteiro("cDV");
    ide.tpAmb = c.Codigo(StrToTipoAmbiente, c.Texto("tpAmb"));
    ide.CNPJ = c.Texto("CNPJ");
    ide.signAC = c.Texto("signAC");
    ide.assinaturaQRCODE = c.Texto("assinaturaQRCODE");
    ide.numeroCaixa = c.Inteiro("numeroCaixa");
}

void TCFeR::LerEmit() {
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "emit")) return;
    TEmit& emit = CFe.Emit;
    // The application's form carries only some of these: what it leaves out stays.
    auto seLido = [](std::string& campo, const std::string& valor) {
        // Trim serves only the test: a value of blanks counts as not read, while any other is
        // stored exactly as it came.
        if (!Trim(valor).empty()) campo = valor;
    };
    seLido(emit.CNPJ, Leitor.rCampoCNPJCPF());
    seLido(emit.xNome, c.Texto("xNome"));
    seLido(emit.xFant, c.Texto("xFant"));
    seLido(emit.IE, c.Texto("IE"));
    seLido(emit.IM, c.Texto("IM"));
    // The tag is tested before it is converted, so an absent code keeps the current regime instead
    // of converting an empty text.
    if (const std::string s = c.Texto("cRegTrib"); !s.empty()) emit.cRegTrib = c.Codigo(StrToRegTrib, s);
    if (const std::string s = c.Texto("cRegTribISSQN"); !s.empty())
        emit.cRegTribISSQN = c.Codigo(StrToRegTribISSQN, s);
    if (const std::string s = c.Texto("indRatISSQN"); !s.empty()) emit.indRatISSQN = c.Codigo(StrToIndRatISSQN, s);
    if (c.Grupo(2, "enderEmit")) LerEnderEmitCFe(c, emit.EnderEmit);
}

void TCFeR::LerDest() {
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "dest")) return;
    // Assigned as read, without the check used for the issuer: a dest group replaces the customer
    // held before.
    CFe.Dest.CNPJCPF = Leitor.rCampoCNPJCPF();
    CFe.Dest.xNome = c.Texto("xNome");
}

void TCFeR::LerEntrega() {
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "entrega")) return;
    TEntrega& e = CFe.Entrega;
    e.xLgr = c.Texto("xLgr");
    e.nro = c.Texto("nro");
    e.xCpl = c.Texto("xCpl");
    e.xBairro = c.Texto("xBairro");
    e.xMun = c.Texto("xMun");
    e.UF = c.Texto("UF");
}

void TCFeR::LerDet() {
    // This must be a copy. Leitor.Arquivo is overwritten for each item below, while secao is a
    // view into this text and the whole document has to be put back at the end.
    const std::string documento = Leitor.Arquivo;
    // The items lie between the first item and the totals; each runs from its "<det nItem=" to
    // the first "</det>" after it and is read alone, as the field reader's whole text.
    const size_t inicio = documento.find(kInicioItem);
    // Without a first item, or without totals after it, no items are read and no error is raised.
    if (inicio == std::string::npos) return;
    const size_t total = documento.find("<total", inicio);
    if (total == std::string::npos) return;
    const std::string_view secao = std::string_view(documento).substr(inicio, total - inicio);

    try {
        size_t p = 0;
        while ((p = secao.find(kInicioItem, p)) != std::string_view::npos) {
            const size_t fim = secao.find("</det>", p);
            // An item that is never closed ends the reading; the items before it stay in Det.
            if (fim == std::string_view::npos) break;
            const std::string elemento(secao.substr(p, fim + 6 - p));
            // Six is the length of the closing tag, which belongs to the element. Moving p past it
            // makes the next search start after this item.
            p = fim + 6;
            // Taken before Det.New, so that an invalid number raises without leaving an empty item
            // in the list.
            const int numero = NumeroDoItem(elemento);
            Leitor.Arquivo = elemento;
            // Makes the item level 1, which is why LerItem opens prod and imposto at level 2 and
            // their children at level 3.
            Leitor.rExtrai(1, "det");
            TDetCollectionItem& det = CFe.Det.New();
            det.nItem = numero;
            LerItem(det);
        }
    } catch (...) {
        // The field reader gets the whole document back on failure too, and the error goes on to
        // the caller. Items already read stay in Det.
        Leitor.Arquivo = documento;
        Leitor.Grupo = documento;
        throw;
    }
    // The groups still to be read, from the totals to the signature, lie outside the items and
    // need the whole text again.
    Leitor.Arquivo = documento;
    Leitor.Grupo = documento;
}

void TCFeR::LerItem(TDetCollectionItem& det) {
    TCamposCFe c{Leitor};
    // Belongs to the item itself, so it is read before prod is opened.
    det.infAdProd = c.Texto("infAdProd");
    if (c.Grupo(2, "prod")) {
        TProd& prod = det.Prod;
        prod.cProd = c.Texto("cProd");
        prod.cEAN = c.Texto("cEAN");
        prod.xProd = c.Texto("xProd");
        prod.NCM = c.Texto("NCM");
        if (VersaoDesde(0.08)) prod.CEST = c.Texto("CEST");
        prod.CFOP = c.Bruto("CFOP");
        prod.uCom = c.Texto("uCom");
        prod.qCom = c.Decimal("qCom", tcDe4);
        prod.vUnCom = c.Decimal("vUnCom", tcDe10);
        prod.vProd = c.Decimal("vProd");
        prod.indRegra = c.Codigo(StrToIndRegra, c.Texto("indRegra"));
        // No tag says that an item is fuel; it is derived from the calculation rule alone.
        // Truncation gives true and any other rule false, whatever cANP holds.
        prod.EhCombustivel = prod.indRegra == irTruncamento;
        prod.vDesc = c.Decimal("vDesc");
        prod.vOutro = c.Decimal("vOutro");
        prod.vItem = c.Decimal("vItem");
        prod.vRatDesc = c.Decimal("vRatDesc");
        prod.vRatAcr = c.Decimal("vRatAcr");
        prod.cANP = c.Inteiro64("cANP");
        for (int i = 1; c.Grupo(3, "obsFiscoDet", i); ++i) {
            TobsFiscoDetCollectionItem& obs = prod.obsFiscoDet.New();
            obs.xCampoDet = c.Atributo("xCampoDet");
            obs.xTextoDet = c.Texto("xTextoDet");
        }
    }
    if (c.Grupo(2, "imposto")) LerImposto(det.Imposto);
}

void TCFeR::LerImposto(TImposto& imposto) {
    TCamposCFe c{Leitor};
    // Read while imposto is still the open group, before any of the taxes inside it.
    imposto.vItem12741 = c.Decimal("vItem12741");
    if (c.Grupo(3, "ICMS")) {
        TICMS& icms = imposto.ICMS;
        icms.orig = c.Codigo(StrToOrigemMercadoria, c.Texto("Orig"));
        icms.CST = c.Codigo(StrToCSTIcms, c.Texto("CST"));
        // Passing through an integer drops leading zeros before the code is looked up: 0102 is
        // sought as 102. indIncFisc takes the same route.
        icms.CSOSN = c.Codigo(StrToCSOSNIcms, IntToStr(c.Inteiro("CSOSN")));
        icms.pICMS = c.Decimal("pICMS");
        icms.vICMS = c.Decimal("vICMS");
    }
    // The tax may rest on a value and a percentage or on a quantity and a rate per unit. Both
    // pairs are read without consulting CST; the same holds for COFINS and the two ST groups.
    if (c.Grupo(3, "PIS")) {
        TPIS& pis = imposto.PIS;
        pis.CST = c.Codigo(StrToCstPis, c.Texto("CST"));
        pis.vBC = c.Decimal("vBC");
        pis.pPIS = c.Decimal("pPIS", tcDe4);
        pis.vPIS = c.Decimal("vPIS");
        pis.qBCProd = c.Decimal("qBCProd", tcDe4);
        pis.vAliqProd = c.Decimal("vAliqProd", tcDe4);
    }
    if (c.Grupo(3, "PISST")) {
        TPISST& st = imposto.PISST;
        st.vBc = c.Decimal("vBC");
        st.pPis = c.Decimal("pPIS", tcDe4);
        st.qBCProd = c.Decimal("qBCProd", tcDe4);
        st.vAliqProd = c.Decimal("vAliqProd", tcDe4);
        st.vPIS = c.Decimal("vPIS");
    }
    if (c.Grupo(3, "COFINS")) {
        TCOFINS& cofins = imposto.COFINS;
        cofins.CST = c.Codigo(StrToCstCofins, c.Texto("CST"));
        cofins.vBC = c.Decimal("vBC");
        cofins.pCOFINS = c.Decimal("pCOFINS", tcDe4);
        cofins.qBCProd = c.Decimal("qBCProd", tcDe4);
        cofins.vAliqProd = c.Decimal("vAliqProd", tcDe4);
        cofins.vCOFINS = c.Decimal("vCOFINS");
    }
    if (c.Grupo(3, "COFINSST")) {
        TCOFINSST& st = imposto.COFINSST;
        st.vBC = c.Decimal("vBC");
        st.pCOFINS = c.Decimal("pCOFINS", tcDe4);
        st.qBCProd = c.Decimal("qBCProd", tcDe4);
        st.vAliqProd = c.Decimal("vAliqProd", tcDe4);
        st.vCOFINS = c.Decimal("vCOFINS");
    }
    if (c.Grupo(3, "ISSQN")) {
        TISSQN& iss = imposto.ISSQN;
        iss.vDeducISSQN = c.Decimal("vDeducISSQN");
        iss.vBC = c.Decimal("vBC");
        iss.vAliq = c.Decimal("vAliq");
        iss.vISSQN = c.Decimal("vISSQN");
        iss.cMunFG = c.Inteiro("cMunFG");
        iss.cListServ = c.Texto("cListServ");
        iss.cServTribMun = c.Texto("cServTribMun");
        iss.cNatOp = c.Inteiro("cNatOp");
        iss.indIncFisc = c.Codigo(StrToIndIncentivo, IntToStr(c.Inteiro("indIncFisc")));
    }
}

void TCFeR::LerTotal() {
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "total")) return;
    TTotal& total = CFe.Total;
    // The document totals are read before the subgroups open. Names such as vPIS and vCOFINS occur
    // in both ICMSTot and ISSQNtot, so each set must be read right after its own group is opened.
    total.vCFe = c.Decimal("vCFe");
    total.vCFeLei12741 = c.Decimal("vCFeLei12741");
    if (c.Grupo(2, "ICMSTot")) {
        TICMSTot& t = total.ICMSTot;
        t.vICMS = c.Decimal("vICMS");
        t.vProd = c.Decimal("vProd");
        t.vDesc = c.Decimal("vDesc");
        t.vPIS = c.Decimal("vPIS");
        t.vCOFINS = c.Decimal("vCOFINS");
        t.vPISST = c.Decimal("vPISST");
        t.vCOFINSST = c.Decimal("vCOFINSST");
        t.vOutro = c.Decimal("vOutro");
    }
    if (c.Grupo(2, "ISSQNtot")) {
        TISSQNtot& s = total.ISSQNtot;
        s.vBC = c.Decimal("vBC");
        s.vISS = c.Decimal("vISS");
        s.vPIS = c.Decimal("vPIS");
        s.vCOFINS = c.Decimal("vCOFINS");
        s.vPISST = c.Decimal("vPISST");
        s.vCOFINSST = c.Decimal("vCOFINSST");
    }
    if (c.Grupo(2, "DescAcrEntr")) {
        total.DescAcrEntr.vDescSubtot = c.Decimal("vDescSubtot");
        total.DescAcrEntr.vAcresSubtot = c.Decimal("vAcresSubtot");
    }
}

void TCFeR::LerPagto() {
    TCamposCFe c{Leitor};
    if (!c.Grupo(1, "pgto")) return;
    // The change belongs to pgto itself and has to be read before the first MP is opened.
    CFe.Pagto.vTroco = c.Decimal("vTroco");
    const bool desde009 = VersaoDesde(0.09);
    for (int i = 1; c.Grupo(2, "MP", i); ++i) {
        TMPCollectionItem& mp = CFe.Pagto.New();
        mp.cMP = c.Codigo(StrToCodigoMP, c.Texto("cMP"));
        mp.vMP = c.Decimal("vMP");
        mp.cAdmC = c.Inteiro("cAdmC");
        // Below layout 0.09 the authorisation number is not read, even if the tag is there, and
        // stays empty in the new entry.
        if (desde009) mp.cAut = c.Texto("cAut");
    }
}

void TCFeR::LerInfAdic() {
    TCamposCFe c{Leitor};
    if (c.Grupo(1, "infAdic")) {
        CFe.InfAdic.infCpl = c.Texto("infCpl");
        if (!VersaoDesde(0.08)) {
            for (int i = 1; c.Grupo(2, "obsFisco", i); ++i) {
                TobsFiscoCollectionItem& obs = CFe.InfAdic.obsFisco.New();
                obs.xCampo = c.Atributo("xCampo");
                obs.xTexto = c.Texto("xTexto");
                // Layouts before 0.08 fill both lists, so code that looks only at CFe.obsFisco
                // finds the observations whatever the layout. From 0.08 on, InfAdic.obsFisco gets
                // nothing here.
                CFe.obsFisco.New().Assign(obs);
            }
        }
    }
    // From 0.08 the observations are sought at level 1, not as children of infAdic. The loop
    // therefore stands outside the block above and runs even when there is no infAdic.
    if (VersaoDesde(0.08)) {
        for (int i = 1; c.Grupo(1, "obsFisco", i); ++i) {
            TobsFiscoCollectionItem& obs = CFe.obsFisco.New();
            obs.xCampo = c.Atributo("xCampo");
            obs.xTexto = c.Texto("xTexto");
        }
    }
}

}  // namespace vantre
