/*
 * Builds the admCscNFCe request as an XML tree and reads the answer back into plain members.
 * GerarXML takes the members as they stand, so they are set before the call; in the same way the
 * caller puts the answer's text into XmlRetorno before LerXml. A std::exception raised while
 * reading becomes a false result.
 */
#include "fiscal/model/messages/AdmCSCNFCe.h"

#include "base/Clock.h"
#include "base/Format.h"
#include "fiscal/model/messages/DAZaXmlBase.h"
#include "fiscal/model/pcnAuxiliar.h"

namespace vantre {

std::string TAdmCSCNFCe::GerarXML() const {
    TDAZaXmlDocument d;
    TDAZaXmlNode raiz = CriarRaizMensagem(d, "admCscNFCe", kAtributoNameSpaceNFe, Versao);
    AdicionarElemento(d, raiz, "tpAmb", TipoAmbienteToStr(tpAmb));
    AdicionarElemento(d, raiz, "indOp", IndOperacaoToStr(indOP));
    AdicionarElemento(d, raiz, "raizCNPJ", raizCNPJ);
    // The dadosCsc group goes out for ioRevogaCSC alone; for other operations idCsc and codigoCsc
    // are left out, whatever they hold.
    if (indOP == ioRevogaCSC) {
        TDAZaXmlNode dados = raiz.AppendChild(d.CreateElement("dadosCsc"));
        AdicionarElemento(d, dados, "idCsc", InteiroComZeros(idCsc, 6));
        AdicionarElemento(d, dados, "codigoCsc", codigoCsc);
    }
    return d.Xml();
}

std::string TAdmCSCNFCe::ObterNomeArquivo() const {
    return FormatDateTime("yyyymmddhhnnss", Clock::Now()) + "-ped-csc.xml";
}

bool TRetAdmCSCNFCe::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TDAZaXmlDocument d;
        std::string falha;
        if (!d.TryLoadFromXml(XmlRetorno, falha)) return false;
        const TDAZaXmlNode r = d.Root();
        bool ok = false;
        versao = ObterConteudoAtributo(r.Attribute("versao"));
        // The flag ok is not examined: an unknown code does not make the read fail.
        tpAmb = StrToTipoAmbiente(ok, ObterConteudoTag(r, "tpAmb", tcDAZaStr).AsString());
        indOP = StrToIndOperacao(ok, ObterConteudoTag(r, "indOp", tcDAZaStr).AsString());
        cStat = ObterConteudoTag(r, "cStat", tcDAZaInt).AsInteger();
        xMotivo = ObterConteudoTag(r, "xMotivo", tcDAZaStr).AsString();
        // Cleared after the parse succeeds, so a repeated call replaces the items, while a refused
        // text leaves the former ones.
        dadosCsc.clear();
        for (const TDAZaXmlNode& c : r.Children("dadosCsc")) {
            auto item = std::make_unique<TRetdadosCscCollectionItem>();
            item->idCsc = ObterConteudoTag(c, "idCsc", tcDAZaInt).AsInteger();
            item->codigoCsc = ObterConteudoTag(c, "codigoCsc", tcDAZaStr).AsString();
            dadosCsc.push_back(std::move(item));
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
