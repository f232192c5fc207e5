/*
 * Builds the ConsCad lookup and reads retConsCad into one header plus a list of registrations. The
 * reader goes down the tree from the root to infCons, then to each infCad and its optional ender,
 * with small helpers turning a named child into text, integer or date. XmlRetorno must be filled
 * before LerXML, and members are assigned as the reading goes, so a failure midway leaves the
 * earlier ones changed.
 */
#include "fiscal/model/messages/ConsCad.h"

#include "fiscal/model/messages/DAZaXmlBase.h"

namespace vantre {

namespace {

// A CNPJ shorter than 14 and a CPF of 10 characters or fewer lost their leading zeros.
std::string ComZeros(std::string v, size_t largura, size_t ate) {
    // With largura 14 and ate 13, the 13 characters "1234567000195" get one zero and become
    // "01234567000195". An empty value stays empty, so an absent CNPJ does not turn into fourteen
    // zeros.
    if (!v.empty() && v.size() <= ate && v.size() < largura) v.insert(0, largura - v.size(), '0');
    return v;
}

// These three accept a missing child: it reads as empty text, 0 or TDateTime(0), which is why the
// reader below does not test for optional fields.
std::string Texto(TDAZaXmlNode no, std::string_view nome) { return ObterConteudoTag(no, nome, tcDAZaStr).AsString(); }
int Inteiro(TDAZaXmlNode no, std::string_view nome) { return ObterConteudoTag(no, nome, tcDAZaInt).AsInteger(); }
TDateTime Data(TDAZaXmlNode no, std::string_view nome) { return ObterConteudoTag(no, nome, tcDAZaDat).AsDateTime(); }

}  // namespace

std::string TConsCad::GerarXML() const {
    TDAZaXmlDocument d;
    TDAZaXmlNode raiz = CriarRaizMensagem(d, "ConsCad", kAtributoNameSpaceNFe, Versao);
    TDAZaXmlNode inf = raiz.AppendChild(d.CreateElement("infCons"));
    AdicionarElemento(d, inf, "xServ", "CONS-CAD");
    AdicionarElemento(d, inf, "UF", UF);
    // Exactly one identification element is written. CPF is the last resort and goes out even when
    // it is empty.
    if (!IE.empty())
        AdicionarElemento(d, inf, "IE", IE);
    else if (!CNPJ.empty())
        AdicionarElemento(d, inf, "CNPJ", CNPJ);
    else
        AdicionarElemento(d, inf, "CPF", CPF);
    return d.Xml();
}

bool TRetConsCad::LerXML() {
    if (XmlRetorno.empty()) return false;
    try {
        TDAZaXmlDocument d;
        std::string falha;
        if (!d.TryLoadFromXml(XmlRetorno, falha)) return false;
        const TDAZaXmlNode r = d.Root();
        if (r.LocalName() != "retConsCad") return false;
        versao = ObterConteudoAtributo(r.Attribute("versao"));
        const TDAZaXmlNode inf = r.Child("infCons");
        // An answer without infCons still counts as read: versao is new, but the remaining members
        // and InfCad keep what they held before.
        if (!inf) return true;
        CNPJ = ComZeros(Texto(inf, "CNPJ"), 14, 13);
        CPF = ComZeros(Texto(inf, "CPF"), 11, 10);
        verAplic = Texto(inf, "verAplic");
        cStat = Inteiro(inf, "cStat");
        xMotivo = Texto(inf, "xMotivo");
        UF = Texto(inf, "UF");
        IE = Texto(inf, "IE");
        dhCons = ObterConteudoTag(inf, "dhCons", tcDAZaDatHor).AsDateTime();
        cUF = Inteiro(inf, "cUF");
        // Emptied before the loop so that reading a second answer does not add to the first one's
        // registrations.
        InfCad.clear();
        for (const TDAZaXmlNode& c : inf.Children("infCad")) {
            auto item = std::make_unique<TInfCadCollectionItem>();
            item->CNPJ = ComZeros(Texto(c, "CNPJ"), 14, 13);
            item->CPF = ComZeros(Texto(c, "CPF"), 11, 10);
            item->IE = Texto(c, "IE");
            item->UF = Texto(c, "UF");
            item->cSit = Inteiro(c, "cSit");
            item->indCredNFe = Inteiro(c, "indCredNFe");
            item->indCredCTe = Inteiro(c, "indCredCTe");
            item->xNome = Texto(c, "xNome");
            item->xFant = Texto(c, "xFant");
            item->xRegApur = Texto(c, "xRegApur");
            item->CNAE = Inteiro(c, "CNAE");
            item->dIniAtiv = Data(c, "dIniAtiv");
            item->dUltSit = Data(c, "dUltSit");
            item->dBaixa = Data(c, "dBaixa");
            item->IEUnica = Texto(c, "IEUnica");
            item->IEAtual = Texto(c, "IEAtual");
            // Without ender the address members keep their defaults, empty texts and zeros.
            if (const TDAZaXmlNode e = c.Child("ender")) {
                item->xLgr = Texto(e, "xLgr");
                item->nro = Texto(e, "nro");
                item->xCpl = Texto(e, "xCpl");
                item->xBairro = Texto(e, "xBairro");
                item->cMun = Inteiro(e, "cMun");
                item->xMun = Texto(e, "xMun");
                // Held as a number, a code loses its leading zeros: "01001000" is kept as 1001000.
                item->CEP = Inteiro(e, "CEP");
            }
            InfCad.push_back(std::move(item));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
