/*
 * Builds the service status request and reads its answer. The constructor fixes version, namespace
 * and root suffix of the request, while tpAmb and cUF can change between calls to GerarXML. For
 * the answer, XmlRetorno is filled first and LerXml then copies the root's children into the
 * members.
 */
#include "fiscal/model/messages/ConsStatServ.h"

#include "base/Clock.h"
#include "base/Format.h"

namespace vantre {

TConsStatServ::TConsStatServ(std::string AVersao, std::string ANameSpace, std::string AtagGrupoMsg, bool AGerarcUF)
    : versao_(std::move(AVersao)), nameSpace_(std::move(ANameSpace)), tagGrupoMsg_(std::move(AtagGrupoMsg)),
      gerarcUF_(AGerarcUF) {}

std::string TConsStatServ::GerarXML() const {
    TDAZaXmlDocument d;
    // The suffix joins the name directly: "" gives consStatServ.
    TDAZaXmlNode raiz = CriarRaizMensagem(d, "consStatServ" + tagGrupoMsg_, nameSpace_, versao_);
    AdicionarElemento(d, raiz, "tpAmb", TipoAmbienteToStr(tpAmb));
    if (gerarcUF_) AdicionarElemento(d, raiz, "cUF", IntToStr(cUF));
    AdicionarElemento(d, raiz, "xServ", "STATUS");
    return d.Xml();
}

std::string TConsStatServ::ObterNomeArquivo() const {
    // The name resolves to one second, so two calls within the same second give the same name.
    return FormatDateTime("yyyymmddhhnnss", Clock::Now()) + "-ped-sta.xml";
}

bool TRetConsStatServ::LerXml() {
    if (XmlRetorno.empty()) return false;
    try {
        TDAZaXmlDocument d;
        std::string falha;
        if (!d.TryLoadFromXml(XmlRetorno, falha)) return false;
        const TDAZaXmlNode r = d.Root();
        // Tested before the members are touched, so another kind of answer leaves the previous
        // values in place. The local name is compared, so a prefix on the root does not matter.
        if (r.LocalName() != "retConsStatServ") return false;
        versao = ObterConteudoAtributo(r.Attribute("versao"));
        bool ok = false;
        tpAmb = StrToDAZaTipoAmbiente(ok, ObterConteudoTag(r, "tpAmb", tcDAZaStr).AsString());
        verAplic = ObterConteudoTag(r, "verAplic", tcDAZaStr).AsString();
        cStat = ObterConteudoTag(r, "cStat", tcDAZaInt).AsInteger();
        xMotivo = ObterConteudoTag(r, "xMotivo", tcDAZaStr).AsString();
        cUF = ObterConteudoTag(r, "cUF", tcDAZaInt).AsInteger();
        dhRecbto = ObterConteudoTag(r, "dhRecbto", tcDAZaDatHor).AsDateTime();
        tMed = ObterConteudoTag(r, "tMed", tcDAZaInt).AsInteger();
        dhRetorno = ObterConteudoTag(r, "dhRetorno", tcDAZaDatHor).AsDateTime();
        xObs = ObterConteudoTag(r, "xObs", tcDAZaStr).AsString();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace vantre
