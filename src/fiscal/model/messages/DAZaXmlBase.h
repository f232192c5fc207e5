#pragma once
// The value helpers the tree-built message writers and readers share: the text filter of element
// content, the generic text-to-enumeration lookups, a node's content read by field kind, the
// CNPJ-or-CPF pair and the XML-DSig signature of a node, and the environment codes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "base/Variant.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/model/pcnConversao.h"

namespace vantre {

class TSignature;

// The field kinds of the tree-built messages; the ordinal is what GerarCampo and ObterConteudoTag
// take.
enum TDAZaTipoCampo : uint8_t {
    tcDAZaStr, tcDAZaInt, tcDAZaInt64, tcDAZaDat, tcDAZaDatHor, tcDAZaEsp, tcDAZaDe2, tcDAZaDe3, tcDAZaDe4,
    tcDAZaDe5, tcDAZaDe6, tcDAZaDe7, tcDAZaDe8, tcDAZaDe10, tcDAZaHor, tcDAZaDatCFe, tcDAZaHorCFe, tcDAZaDatVcto,
    tcDAZaDatHorCFe, tcDAZaBoolStr, tcDAZaStrOrig, tcDAZaNumStr, tcDAZaDatBol
};

// The environment of the tree-built messages: the same values and codes as TpcnTipoAmbiente
// ("1" taProducao, "2" taHomologacao).
using TDAZaTipoAmbiente = TpcnTipoAmbiente;
std::string DAZaTipoAmbienteToStr(TDAZaTipoAmbiente v);
TDAZaTipoAmbiente StrToDAZaTipoAmbiente(bool& ok, std::string_view s);  // taProducao, ok false, outside

// The namespace declaration of the NF-e messages, as the request writers take it.
inline constexpr std::string_view kAtributoNameSpaceNFe = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// The root of a request: `nome`, in the namespace the attribute text `atributoNameSpace`
// (xmlns="...") declares, with the attribute versao. It becomes the document's root.
TDAZaXmlNode CriarRaizMensagem(TDAZaXmlDocument& documento, std::string_view nome,
                               std::string_view atributoNameSpace, std::string_view versao);
// A child element holding `texto` (written escaped), appended to `pai`.
TDAZaXmlNode AdicionarElemento(TDAZaXmlDocument& documento, TDAZaXmlNode pai, std::string_view nome,
                               std::string_view texto);

// Element content filtered: accents removed per code point (when asked), the five XML characters
// written as references, blank runs made one (when asked), line breaks made QuebraLinha (when
// asked), trimmed. UTF-8 in and out.
std::string FiltrarTextoXML(bool RetirarEspacos, std::string_view texto, bool RetirarAcentos = true,
                            std::string_view QuebraLinha = ";", bool TrocarQuebraLinha = true);

// The value of the last position whose text equals `texto` ignoring case; none: ok false and the
// first value.
template <class T>
T TextoParaEnumeradoBase(bool& ok, std::string_view texto, std::span<const std::string_view> textos,
                         std::span<const T> valores) {
    ok = false;
    T r = valores.empty() ? T{} : valores[0];
    for (size_t i = 0; i < textos.size() && i < valores.size(); ++i)
        if (SameText(textos[i], texto)) {
            ok = true;
            r = valores[i];
        }
    return r;
}
// The text of the last position holding `valor`; "" when none.
template <class T>
std::string EnumeradoParaTextoBase(T valor, std::span<const std::string_view> textos, std::span<const T> valores) {
    std::string r;
    for (size_t i = 0; i < textos.size() && i < valores.size(); ++i)
        if (valores[i] == valor) r = std::string(textos[i]);
    return r;
}
std::string NormalizarBooleano(std::string_view texto);  // "True" or "False"

std::string ObterConteudoAtributo(TDAZaXmlAttribute atributo);  // trimmed, "" when none
// The node's trimmed content read by kind: text, integer (digits only, 0 when empty), 64-bit
// integer, date-time (TDateTime(0) when empty or unreadable), decimal, boolean. An ordinal outside
// the table raises EConvertError.
Variant ObterConteudoTag(TDAZaXmlNode no, TDAZaTipoCampo tipo);
inline Variant ObterConteudoTag(TDAZaXmlNode pai, std::string_view filho, TDAZaTipoCampo tipo) {
    return ObterConteudoTag(pai ? pai.Child(filho) : TDAZaXmlNode(), tipo);
}
// The text of the child CNPJ, or of CPF when that is empty.
std::string ObterCNPJCPF(TDAZaXmlNode no);
// Fills the signature from a Signature node (children by local name); a missing node leaves it.
void LerSignature(TDAZaXmlNode signature, TSignature& assinatura);

}  // namespace vantre
