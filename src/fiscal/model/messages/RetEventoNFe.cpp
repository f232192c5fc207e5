/*
 * Turns an event text into the event model, choosing the path by the root's local name. Requests
 * go through LerEvento into InfEvento, registrations through LerRegistro into one retEvento item
 * each, and a procEventoNFe uses both. The batch header is read by a lambda shared by the roots
 * that carry one. Exceptions raised on the way end in LerXml, which answers false and leaves in
 * place what was already filled.
 */
#include "fiscal/model/messages/RetEventoNFe.h"

#include "base/Text.h"
#include "fiscal/model/messages/DAZaXmlBase.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

namespace {

std::string Texto(TDAZaXmlNode no, const char* filho) { return ObterConteudoTag(no, filho, tcDAZaStr).AsString(); }
int Inteiro(TDAZaXmlNode no, const char* filho) { return int(ObterConteudoTag(no, filho, tcDAZaInt).AsInteger()); }
TDateTime DataHora(TDAZaXmlNode no, const char* filho) {
    return ObterConteudoTag(no, filho, tcDAZaDatHor).AsDateTime();
}
// The caller picks the decimal type: tcDAZaDe6 for the GPS coordinates, tcDAZaDe2 for the money
// amounts.
double Decimal(TDAZaXmlNode no, const char* filho, TDAZaTipoCampo tipo) {
    return ObterConteudoTag(no, filho, tipo).AsFloat();
}

// The first child whose name as written (prefix included) is `nome`; the retEvento list, the
// pending keys and the signature are found this way.
std::vector<TDAZaXmlNode> FilhosPorNome(TDAZaXmlNode pai, std::string_view nome) {
    std::vector<TDAZaXmlNode> r;
    for (const TDAZaXmlNode& n : pai.Children())
        if (n.Name() == nome) r.push_back(n);
    // The nodes come back in document order, and the vector is empty when nothing matches, so
    // callers may loop over it directly but must test it before front().
    return r;
}

// Copies one infEvento of a registration. The element's own text is kept in r.XML beside the
// decoded fields.
void LerRegistro(TDAZaXmlNode i, TRetInfEvento& r) {
    r.XML = i.OuterXml();
    r.Id = ObterConteudoAtributo(i.Attribute("Id"));
    r.tpAmb = TextoParaCodigo(&StrToTipoAmbiente, Texto(i, "tpAmb"));
    r.verAplic = Texto(i, "verAplic");
    r.cOrgao = Inteiro(i, "cOrgao");
    r.cStat = Inteiro(i, "cStat");
    r.xMotivo = Texto(i, "xMotivo");
    r.chNFe = Texto(i, "chNFe");
    r.tpEvento = TextoParaCodigo(&StrToTpEventoNFe, Texto(i, "tpEvento"));
    r.xEvento = Texto(i, "xEvento");
    r.nSeqEvento = Inteiro(i, "nSeqEvento");
    r.CNPJDest = Texto(i, "CNPJDest");
    // The recipient is identified by either a CNPJ or a CPF, and both share CNPJDest: the CPF is
    // looked up only when the CNPJ tag gave nothing, so the length of the value tells them apart.
    if (r.CNPJDest.empty()) r.CNPJDest = Texto(i, "CPFDest");
    r.emailDest = Texto(i, "emailDest");
    r.cOrgaoAutor = Inteiro(i, "cOrgaoAutor");
    r.dhRegEvento = DataHora(i, "dhRegEvento");
    r.nProt = Texto(i, "nProt");
    // The tag may repeat, so every chNFePend child adds one entry; a plain Texto call would give a
    // single value.
    for (const TDAZaXmlNode& p : FilhosPorNome(i, "chNFePend")) r.chNFePend.New().ChavePend = Trim(p.Content());
}

// Copies the requested event. The detail block is read as one union of the fields of the different
// event kinds: those that the given kind does not carry are looked up all the same, so tpEvento
// tells which of them are meaningful.
void LerEvento(TDAZaXmlNode e, TInfEvento& ev) {
    ev.id = ObterConteudoAtributo(e.Attribute("Id"));
    ev.SetcOrgao(Inteiro(e, "cOrgao"));
    ev.tpAmb = TextoParaCodigo(&StrToTipoAmbiente, Texto(e, "tpAmb"));
    ev.CNPJ = ObterCNPJCPF(e);
    ev.chNFe = Texto(e, "chNFe");
    ev.dhEvento = DataHora(e, "dhEvento");
    ev.tpEvento = TextoParaCodigo(&StrToTpEventoNFe, Texto(e, "tpEvento"));
    ev.nSeqEvento = Inteiro(e, "nSeqEvento");
    ev.versaoEvento = Texto(e, "verEvento");

    const TDAZaXmlNode d = e.Child("detEvento");
    TDetEvento& det = ev.detEvento;
    det.descEvento = Texto(d, "descEvento");
    det.xCorrecao = Texto(d, "xCorrecao");
    det.SetxCondUso(Texto(d, "xCondUso"));
    det.nProt = Texto(d, "nProt");
    det.xJust = Texto(d, "xJust");
    det.cOrgaoAutor = Inteiro(d, "cOrgaoAutor");
    det.tpAutor = TextoParaCodigo(&StrToTipoAutor, Texto(d, "tpAutor"));
    det.verAplic = Texto(d, "verAplic");
    det.dhEmi = DataHora(d, "dhEmi");
    det.tpNF = TextoParaCodigo(&StrToTipoNFe, Texto(d, "tpNF"));
    det.IE = Texto(d, "IE");
    det.dhEntrega = DataHora(d, "dhEntrega");
    det.nDoc = Texto(d, "nDoc");
    det.xNome = Texto(d, "xNome");
    det.latGPS = Decimal(d, "latGPS", tcDAZaDe6);
    det.longGPS = Decimal(d, "longGPS", tcDAZaDe6);
    det.hashComprovante = Texto(d, "hashComprovante");
    det.dhHashComprovante = DataHora(d, "dhHashComprovante");
    det.nProtEvento = Texto(d, "nProtEvento");
    det.tpAutorizacao = TextoParaCodigo(&StrToAutorizacao, Texto(d, "tpAutorizacao"));
    det.dhTentativaEntrega = DataHora(d, "dhTentativaEntrega");
    det.nTentativa = Inteiro(d, "nTentativa");
    det.tpMotivo = TextoParaCodigo(&StrToTpMotivo, Texto(d, "tpMotivo"));
    det.xJustMotivo = Texto(d, "xJustMotivo");
    det.hashTentativaEntrega = Texto(d, "hashTentativaEntrega");
    det.dhHashTentativaEntrega = DataHora(d, "dhHashTentativaEntrega");
    // Without a detEvento there is no dest or autXML to look for.
    if (!d) return;
    if (const TDAZaXmlNode dest = d.Child("dest")) {
        det.dest.UF = Texto(dest, "UF");
        det.dest.CNPJCPF = ObterCNPJCPF(dest);
        det.dest.idEstrangeiro = Texto(dest, "idEstrangeiro");
        det.dest.IE = Texto(dest, "IE");
        // The three amounts are children of dest in the text but are stored in the detail itself,
        // not in det.dest.
        det.vNF = Decimal(dest, "vNF", tcDAZaDe2);
        det.vICMS = Decimal(dest, "vICMS", tcDAZaDe2);
        det.vST = Decimal(dest, "vST", tcDAZaDe2);
    }
    // Child gives a single node, so at most one autXML entry is added here.
    if (const TDAZaXmlNode a = d.Child("autXML")) det.autXML.New().CNPJCPF = ObterCNPJCPF(a);
}

}  // namespace

bool TRetEventoNFe::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TDAZaXmlDocument doc;
        doc.LoadFromXml(XmlRetorno);
        const TDAZaXmlNode raiz = doc.Root();
        // A document without a root counts as read, with nothing filled.
        if (!raiz) return true;

        auto lerLote = [&](TDAZaXmlNode r) {
            versao = ObterConteudoAtributo(r.Attribute("versao"));
            idLote = ObterConteudoTag(r, "idLote", tcDAZaInt64).AsInteger();
            tpAmb = TextoParaCodigo(&StrToTipoAmbiente, Texto(r, "tpAmb"));
            verAplic = Texto(r, "verAplic");
            cOrgao = Inteiro(r, "cOrgao");
            cStat = Inteiro(r, "cStat");
            xMotivo = Texto(r, "xMotivo");
            // New() runs only once infEvento is found, so a retEvento without it leaves no empty
            // item. Items are appended, never replaced.
            for (const TDAZaXmlNode& re : FilhosPorNome(r, "retEvento"))
                if (const TDAZaXmlNode i = re.Child("infEvento")) LerRegistro(i, retEvento.New().RetInfEvento);
        };
        auto lerEvento = [&](TDAZaXmlNode evento) {
            // The exception is caught at the end of LerXml and becomes false; it applies to
            // procEventoNFe and envEvento, the two roots that must hold an evento.
            if (!evento) throw Exception("evento ausente");
            LerEvento(evento.Child("infEvento"), InfEvento);
        };

        const std::string nome = raiz.LocalName();
        if (nome == "procEventoNFe" || nome == "envEvento") {
            versao = ObterConteudoAtributo(raiz.Attribute("versao"));
            // Only one evento is read from the root, since InfEvento holds a single event.
            lerEvento(raiz.Child("evento"));
            const std::string v = versao;
            // The same root also carries the batch data: idLote in a request, the retEvento
            // registration in a procEventoNFe.
            lerLote(raiz);
            if (versao.empty()) versao = v;
        } else if (nome == "retEnvEvento") {
            lerLote(raiz);
        } else if (nome == "evento") {
            // Here the root itself is the event, so there is no batch header and versao keeps its
            // former value.
            LerEvento(raiz.Child("infEvento"), InfEvento);
        }
        // Only direct children of the root are searched. For an evento root this is the event's
        // signature; one nested in the evento of a procEventoNFe is not reached.
        const auto assinaturas = FilhosPorNome(raiz, "Signature");
        if (!assinaturas.empty()) LerSignature(assinaturas.front(), signature);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
