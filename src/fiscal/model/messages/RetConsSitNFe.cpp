/*
 * Reads a consultation answer, or the answer of a synchronous authorisation, from XmlRetorno into
 * plain members and three owned parts: protocol, cancellation and event list. LerXml checks the
 * root name, copies the header, and lets the header's cStat decide whether the protocol and
 * cancellation blocks are looked at. The events are taken whatever the status is, and only as
 * text: each item still needs its own RetEventoNFe.LerXml call to be parsed.
 */
#include "fiscal/model/messages/RetConsSitNFe.h"

#include "fiscal/model/pcnNFeColecao.h"

namespace vantre {

TRetEventoNFeCollectionItem& TRetEventoNFeCollection::Items(int Index) {
    if (Index < 0 || Index >= Count())
        throw EArgumentOutOfRangeException("Índice fora dos limites da lista (" + std::to_string(Index) +
                                           ", itens: " + std::to_string(Count()) + ")");
    return *itens_[size_t(Index)];
}

// The protocol and cancellation objects exist from construction on, so protNFe() and retCancNFe()
// can be dereferenced before any read; their contents mean something only after LerXml.
TRetConsSitNFe::TRetConsSitNFe(std::string Versao)
    : protNFe_(std::make_unique<TProcDFe>(std::move(Versao), std::string(kAtributoNameSpaceNFe), "NFe")),
      retCancNFe_(std::make_unique<TRetCancNFe>()) {}

namespace {

bool UmDe(int v, std::initializer_list<int> lista) {
    for (int x : lista)
        if (x == v) return true;
    return false;
}

std::string Texto(TDAZaXmlNode no, std::string_view nome) { return ObterConteudoTag(no, nome, tcDAZaStr).AsString(); }
int Inteiro(TDAZaXmlNode no, std::string_view nome) { return ObterConteudoTag(no, nome, tcDAZaInt).AsInteger(); }
TDateTime DataHora(TDAZaXmlNode no, std::string_view nome) {
    return ObterConteudoTag(no, nome, tcDAZaDatHor).AsDateTime();
}

}  // namespace

bool TRetConsSitNFe::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TDAZaXmlDocument d;
        std::string falha;
        if (!d.TryLoadFromXml(XmlRetorno, falha)) return false;
        const TDAZaXmlNode r = d.Root();
        const std::string raiz = r.LocalName();
        // Any other root is refused before a member is written, so the values of an earlier read
        // are still there after this false.
        if (raiz != "retConsSitNFe" && raiz != "retEnviNFe" && raiz != "retConsReciNFe") return false;
        bool ok = false;
        versao = ObterConteudoAtributo(r.Attribute("versao"));
        verAplic = Texto(r, "verAplic");
        tpAmb = StrToTipoAmbiente(ok, Texto(r, "tpAmb"));
        cUF = Inteiro(r, "cUF");
        nRec = Texto(r, "nRec");
        cStat = Inteiro(r, "cStat");
        xMotivo = Texto(r, "xMotivo");
        dhRecbto = DataHora(r, "dhRecbto");
        chNfe = Texto(r, "chNFe");

        // The protocol is read only under these statuses. This cStat is the one of the answer as a
        // whole; the document's own status goes to protNFe_->cStat, so for a batch answer with 104
        // the two can differ.
        if (UmDe(cStat, {100, 101, 104, 110, 150, 151, 155, 301, 302, 303})) {
            if (const TDAZaXmlNode prot = r.Child("protNFe")) {
                // The element's text is stored before infProt is looked for, so it is available
                // even when the protocol has no infProt to copy.
                XMLprotNFe = prot.OuterXml();
                if (const TDAZaXmlNode inf = prot.Child("infProt")) {
                    TProcDFe& p = *protNFe_;
                    p.tpAmb = StrToDAZaTipoAmbiente(ok, Texto(inf, "tpAmb"));
                    p.verAplic = Texto(inf, "verAplic");
                    p.chDFe = Texto(inf, "chNFe");
                    p.dhRecbto = DataHora(inf, "dhRecbto");
                    p.nProt = Texto(inf, "nProt");
                    p.digVal = Texto(inf, "digVal");
                    p.cStat = Inteiro(inf, "cStat");
                    p.xMotivo = Texto(inf, "xMotivo");
                    p.cMsg = Inteiro(inf, "cMsg");
                    p.xMsg = Texto(inf, "xMsg");
                }
            }
        }

        // Resetting the status keeps a cancellation from an earlier read from passing for one in
        // this answer. Only cStat is reset, so it has to be checked before the other fields of
        // retCancNFe_.
        retCancNFe_->cStat = 0;
        if (UmDe(cStat, {101, 151, 155})) {
            if (const TDAZaXmlNode inf = r.Child("infCanc")) {
                TRetCancNFe& c = *retCancNFe_;
                c.tpAmb = StrToTipoAmbiente(ok, Texto(inf, "tpAmb"));
                c.verAplic = Texto(inf, "verAplic");
                c.cStat = Inteiro(inf, "cStat");
                c.xMotivo = Texto(inf, "xMotivo");
                c.cUF = Inteiro(inf, "cUF");
                c.chNFE = Texto(inf, "chNFe");
                c.dhRecbto = DataHora(inf, "dhRecbto");
                c.nProt = Texto(inf, "nProt");
            }
        }

        // The events keep their text as received, UTF-8: no character is lost on the way.
        procEventoNFe_ = std::make_unique<TRetEventoNFeCollection>();
        // The assignment above destroys the former collection, so a pointer got earlier from
        // procEventoNFe() must be fetched again after a read. An answer without events leaves an
        // empty collection, not a null one.
        for (const TDAZaXmlNode& e : r.Children("procEventoNFe")) {
            TRetEventoNFeCollectionItem& item = procEventoNFe_->New();
            item.RetEventoNFe.XmlRetorno = e.OuterXml();
            item.RetEventoNFe.XML = item.RetEventoNFe.XmlRetorno;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
