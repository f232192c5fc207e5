/*
 * Turns the voiding of a number range into request text and reads saved requests and answers back
 * into the objects. GerarXML works from the fields alone; LerXMLFromString fills the same fields
 * and then offers the whole text to TRetInutNFe::LerXml, which accepts it only when the root is an
 * answer or the wrapper. Both readers turn an unreadable text into false instead of raising. ID is
 * the state they share: GerarXML or a reader has to set it before ObterNomeArquivo can derive a
 * useful name.
 */
#include "fiscal/model/messages/InutNFe.h"

#include <algorithm>

#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/messages/DAZaXmlBase.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnLeitor.h"

namespace vantre {

namespace {

// Reads the group infInut of an answer (from its root, or from the child retInutNFe of a
// procInutNFe).
void LerRetorno(TDAZaXmlNode raiz, TRetInutNFe& r) {
    // The version is read from the outermost element, so for a procInutNFe it is the wrapper's and
    // not that of the inner retInutNFe.
    r.versao = ObterConteudoAtributo(raiz.Attribute("versao"));
    TDAZaXmlNode ret = raiz.Child("retInutNFe");
    if (!ret) ret = raiz;
    const TDAZaXmlNode inf = ret.Child("infInut");
    bool ok = false;
    r.Id = ObterConteudoAtributo(inf.Attribute("Id"));
    r.tpAmb = StrToTipoAmbiente(ok, ObterConteudoTag(inf, "tpAmb", tcDAZaStr).AsString());
    r.verAplic = ObterConteudoTag(inf, "verAplic", tcDAZaStr).AsString();
    r.cStat = ObterConteudoTag(inf, "cStat", tcDAZaInt).AsInteger();
    r.xMotivo = ObterConteudoTag(inf, "xMotivo", tcDAZaStr).AsString();
    r.cUF = ObterConteudoTag(inf, "cUF", tcDAZaInt).AsInteger();
    r.ano = ObterConteudoTag(inf, "ano", tcDAZaInt).AsInteger();
    r.CNPJ = ObterCNPJCPF(inf);
    r.Modelo = ObterConteudoTag(inf, "mod", tcDAZaInt).AsInteger();
    r.Serie = ObterConteudoTag(inf, "serie", tcDAZaInt).AsInteger();
    r.nNFIni = ObterConteudoTag(inf, "nNFIni", tcDAZaInt).AsInteger();
    r.nNFFin = ObterConteudoTag(inf, "nNFFin", tcDAZaInt).AsInteger();
    r.dhRecbto = ObterConteudoTag(inf, "dhRecbto", tcDAZaDatHor).AsDateTime();
    r.nProt = ObterConteudoTag(inf, "nProt", tcDAZaStr).AsString();
    r.xJust = ObterConteudoTag(inf, "xJust", tcDAZaStr).AsString();
}

}  // namespace

bool TRetInutNFe::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TDAZaXmlDocument d;
        std::string falha;
        // Text that does not parse is turned away before any field changes. The root names are
        // compared with their case here, while LerXMLFromString ignores it for the wrapper.
        if (!d.TryLoadFromXml(XmlRetorno, falha)) return false;
        const std::string raiz = d.Root().LocalName();
        if (raiz != "retInutNFe" && raiz != "procInutNFe") return false;
        LerRetorno(d.Root(), *this);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TinutNFe::TinutNFe() : retInutNFe_(std::make_unique<TRetInutNFe>()) {}

std::string TinutNFe::GerarXML() {
    // The issuer's letters and digits; in state 51 a CPF (11 digits) is written as one, its
    // identifier led by three zeros.
    const std::string d = CNPJCPFSemMascara(CNPJ);
    // The state, the length and the digits must all agree: 11 characters in another state, or with
    // a letter among them, are still written under CNPJ.
    const bool cpf = cUF == 51 && d.size() == 11 && TextoSoDigitos(d);
    // The year is padded to four places and cut to its last two, so 2024 and 24 both give "24".
    // State 35, year 2024, a 14-digit CNPJ, model 55, series 1 and numbers 1 to 10 give "ID", 35,
    // 24, the CNPJ, 55, 001, 000000001 and 000000010: 41 digits after "ID". The three zeros before
    // a CPF bring it to the same 14 places.
    ID = "ID" + InteiroComZeros(cUF, 2) + InteiroComZeros(ano, 4).substr(2) + (cpf ? "000" + d : d) +
         InteiroComZeros(modelo, 2) + InteiroComZeros(serie, 3) + InteiroComZeros(nNFIni, 9) +
         InteiroComZeros(nNFFin, 9);
    // The field itself changes, 2024 becoming 24, because the element ano below is written from
    // it. A second call finds 24, leaves it alone and builds the same ID.
    if (ano > 2000) ano -= 2000;

    TDAZaXmlDocument doc;
    TDAZaXmlNode raiz = CriarRaizMensagem(doc, "inutNFe", kAtributoNameSpaceNFe, Versao);
    TDAZaXmlNode inf = raiz.AppendChild(doc.CreateElement("infInut"));
    inf.SetAttribute("Id", ID);
    AdicionarElemento(doc, inf, "tpAmb", TipoAmbienteToStr(tpAmb));
    AdicionarElemento(doc, inf, "xServ", "INUTILIZAR");
    AdicionarElemento(doc, inf, "cUF", IntToStr(cUF));
    AdicionarElemento(doc, inf, "ano", IntToStr(ano));
    AdicionarElemento(doc, inf, cpf ? "CPF" : "CNPJ", d);
    AdicionarElemento(doc, inf, "mod", IntToStr(modelo));
    AdicionarElemento(doc, inf, "serie", IntToStr(serie));
    AdicionarElemento(doc, inf, "nNFIni", IntToStr(nNFIni));
    AdicionarElemento(doc, inf, "nNFFin", IntToStr(nNFFin));
    AdicionarElemento(doc, inf, "xJust", xJust);
    // A filled URI is the sign that a signature was read; a request built from fields alone skips
    // this block.
    if (!signature.URI.empty()) {
        // A request read back from a signed file carries its signature again.
        TSignature s(signature);
        s.GerarXML();
        TDAZaXmlDocument bloco;
        bloco.LoadFromXml(s.Gerador.ArquivoFormatoXML);
        // The signature was parsed in a document of its own, so its node has to be imported before
        // it can be attached to this one.
        raiz.AppendChild(doc.ImportNode(bloco.Root()));
    }
    return doc.Xml();
}

std::string TinutNFe::ObterNomeArquivo() const { return SomenteDigitos(ID) + "-ped-inu.xml"; }

// The file is loaded before the try block of LerXMLFromString is entered, which is why a failure
// to read it reaches the caller while bad XML only gives false.
bool TinutNFe::LerXML(const std::string& CaminhoArquivo) { return LerXMLFromString(TextoDoArquivo(CaminhoArquivo)); }

bool TinutNFe::LerXMLFromString(const std::string& AXML) {
    try {
        TDAZaXmlDocument d;
        std::string falha;
        if (!d.TryLoadFromXml(AXML, falha)) return false;
        TDAZaXmlNode pedido = d.Root();
        if (LowerCase(pedido.LocalName()) == "procinutnfe") {
            // Versao is taken from the wrapper alone; after a bare inutNFe it keeps its former
            // value. From here on pedido is the inner request in both cases.
            Versao = ObterConteudoAtributo(pedido.Attribute("versao"));
            pedido = pedido.Child("inutNFe");
        }
        // Stored only once the text has parsed, so a refused text leaves the object as it was.
        XML = AXML;
        const TDAZaXmlNode inf = pedido.Child("infInut");
        bool ok = false;
        ID = ObterConteudoAtributo(inf.Attribute("Id"));
        tpAmb = StrToTipoAmbiente(ok, ObterConteudoTag(inf, "tpAmb", tcDAZaStr).AsString());
        cUF = ObterConteudoTag(inf, "cUF", tcDAZaInt).AsInteger();
        ano = ObterConteudoTag(inf, "ano", tcDAZaInt).AsInteger();
        CNPJ = ObterCNPJCPF(inf);
        modelo = ObterConteudoTag(inf, "mod", tcDAZaInt).AsInteger();
        serie = ObterConteudoTag(inf, "serie", tcDAZaInt).AsInteger();
        nNFIni = ObterConteudoTag(inf, "nNFIni", tcDAZaInt).AsInteger();
        nNFFin = ObterConteudoTag(inf, "nNFFin", tcDAZaInt).AsInteger();
        xJust = ObterConteudoTag(inf, "xJust", tcDAZaStr).AsString();
        LerSignature(pedido.Child("Signature"), signature);

        // A procInutNFe carries the authority's answer too.
        TRetInutNFe r;
        r.XmlRetorno = AXML;
        // Reading into a local object means that a bare request, whose root LerXml refuses, leaves
        // the answer already held untouched. When there is an answer, its environment replaces the
        // one read from the request, while its Id only fills an empty ID.
        if (r.LerXml()) {
            if (ID.empty()) ID = r.Id;
            tpAmb = r.tpAmb;
            *retInutNFe_ = r;
            // An answer that brings no justification gets the request's, so both objects tell the
            // same one.
            if (retInutNFe_->xJust.empty()) retInutNFe_->xJust = xJust;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
