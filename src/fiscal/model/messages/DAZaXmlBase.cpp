/*
 * Gives the message classes their common steps over the XML tree: making a root, appending
 * elements and reading contents by field kind. Writers call CriarRaizMensagem first and then hang
 * elements under the node it returns. Readers go through ObterConteudoTag, which takes a missing
 * node as empty content, so optional fields need no test of their own. The remaining functions are
 * thin layers over the shared text and conversion routines.
 */
#include "fiscal/model/messages/DAZaXmlBase.h"

#include "base/Exception.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnLeitor.h"
#include "fiscal/model/pcnSignature.h"

namespace vantre {

std::string DAZaTipoAmbienteToStr(TDAZaTipoAmbiente v) { return TipoAmbienteToStr(v); }

TDAZaTipoAmbiente StrToDAZaTipoAmbiente(bool& ok, std::string_view s) { return StrToTipoAmbiente(ok, s); }

TDAZaXmlNode CriarRaizMensagem(TDAZaXmlDocument& documento, std::string_view nome,
                               std::string_view atributoNameSpace, std::string_view versao) {
    // xmlns="uri": the text between the quotes.
    std::string ns;
    const size_t a = atributoNameSpace.find('"');
    // A missing first quote passes npos on to b instead of searching from npos + 1, which would
    // wrap to 0. With fewer than two quotes ns stays empty and the root gets no namespace. For
    // xmlns="u", a is 6, b is 8 and one character is taken.
    const size_t b = a == std::string_view::npos ? a : atributoNameSpace.find('"', a + 1);
    if (b != std::string_view::npos) ns = std::string(atributoNameSpace.substr(a + 1, b - a - 1));
    TDAZaXmlNode raiz = documento.CreateElement(nome, ns);
    raiz.SetAttribute("versao", versao);
    documento.SetRoot(raiz);
    return raiz;
}

TDAZaXmlNode AdicionarElemento(TDAZaXmlDocument& documento, TDAZaXmlNode pai, std::string_view nome,
                               std::string_view texto) {
    // The element gets no namespace of its own in the tree; in the written text it falls under the
    // default one the root declares.
    TDAZaXmlNode e = pai.AppendChild(documento.CreateElement(nome));
    e.SetContent(texto);
    return e;
}

std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view texto, bool RetirarAcentos,
                            std::string_view QuebraLinha, bool TrocarQuebraLinha) {
    // UTF-8 throughout: accents go per code point, and no character is lost on the way.
    return TratarTextoXML(RetirarEspacos, texto, RetirarAcentos, TrocarQuebraLinha, QuebraLinha);
}

std::string NormalizarBooleano(std::string_view texto) { return LowerCase(texto) == "true" ? "True" : "False"; }

std::string ObterConteudoAtributo(TDAZaXmlAttribute atributo) { return atributo ? Trim(atributo.Content()) : ""; }

Variant ObterConteudoTag(TDAZaXmlNode no, TDAZaTipoCampo tipo) {
    // An empty node is allowed and gives empty content.
    const std::string conteudo = no ? Trim(no.Content()) : std::string();
    // The tree has decoded the references already: a text is taken as it stands.
    static constexpr TpcnTipoCampo kLeitura[] = {
        tcStr, tcInt, tcInt64, tcDat, tcDatHor, tcEsp, tcDe2, tcDe3, tcDe4, tcDe5, tcDe6, tcDe7, tcDe8, tcDe10,
        tcHor, tcDatCFe, tcHorCFe, tcDatVcto, tcDat, tcBoolStr, tcStr, tcStr, tcDatBol};
    // The kind indexes kLeitura, so the table needs one entry per TDAZaTipoCampo in the same
    // order: 23 entries for ordinals 0 to 22. A kind added to the enumeration needs its entry at
    // the same position.
    if (size_t(tipo) >= std::size(kLeitura))
        throw EConvertError("Node <" + (no ? no.Name() : std::string()) + "> com conteúdo inválido. " + conteudo);
    // Text kinds return here, before the conversion, so their content gets no treatment beyond the
    // trim.
    switch (tipo) {
        case tcDAZaStr:
        case tcDAZaStrOrig:
        case tcDAZaNumStr:
        case tcDAZaEsp: return conteudo;
        case tcDAZaBoolStr: return LowerCase(conteudo) == "true";
        default: break;
    }
    try {
        return ConverterCampoLido(kLeitura[tipo], conteudo, false, no ? no.Name() : std::string());
    } catch (const Exception&) {
        // An unreadable number or date reads as zero.
        const TpcnTipoCampo t = kLeitura[tipo];
        // The zero has the type the kind calls for: a 64-bit integer, a decimal, or else a date.
        if (t == tcInt || t == tcInt64) return Variant(int64_t(0));
        if (CasasDecimais(t) >= 0) return Variant(0.0);
        return Variant(TDateTime(0));
    }
}

std::string ObterCNPJCPF(TDAZaXmlNode no) {
    std::string r = ObterConteudoTag(no, "CNPJ", tcDAZaStr).AsString();
    if (r.empty()) r = ObterConteudoTag(no, "CPF", tcDAZaStr).AsString();
    return r;
}

void LerSignature(TDAZaXmlNode signature, TSignature& assinatura) {
    if (!signature) return;
    // Child of an empty node is again an empty node, so a signature lacking SignedInfo, Reference,
    // KeyInfo or X509Data gives empty texts here instead of failing.
    const TDAZaXmlNode reference = signature.Child("SignedInfo").Child("Reference");
    assinatura.URI = ObterConteudoAtributo(reference.Attribute("URI"));
    assinatura.DigestValue = ObterConteudoTag(reference, "DigestValue", tcDAZaStr).AsString();
    assinatura.SignatureValue = ObterConteudoTag(signature, "SignatureValue", tcDAZaStr).AsString();
    assinatura.X509Certificate =
        ObterConteudoTag(signature.Child("KeyInfo").Child("X509Data"), "X509Certificate", tcDAZaStr).AsString();
}

}  // namespace vantre
