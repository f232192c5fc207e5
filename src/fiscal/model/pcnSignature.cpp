/*
 * Holds, copies and writes the XML-DSig block of a fiscal document. The four texts are filled in
 * from outside, then GerarXML sets them between the fixed algorithm elements, in the order
 * XML-DSig prescribes, through the object's own writer. Clear and Assign touch the texts alone, so
 * the writer's output and alerts outlive both.
 */
#include "fiscal/model/pcnSignature.h"

#include "fiscal/model/pcnNFeConsts.h"

namespace vantre {

void TSignature::Clear() {
    URI.clear();
    DigestValue.clear();
    SignatureValue.clear();
    X509Certificate.clear();
}

void TSignature::Assign(const TSignature& Source) {
    if (&Source == this) return;
    URI = Source.URI;
    DigestValue = Source.DigestValue;
    SignatureValue = Source.SignatureValue;
    X509Certificate = Source.X509Certificate;
}

bool TSignature::GerarXML() {
    const std::string c14n = NAME_SPACE_C14N;
    Gerador.ArquivoFormatoXML.clear();
    Gerador.Opcoes.TagVaziaNoFormatoResumido = false;
    // Rows that do not step the indentation of the block: the self-closing elements written as
    // groups, the reference and the two closings inside it.
    Gerador.FIgnorarTagIdentacao = "|Reference URI|SignatureMethod|Transform Algorithm=\"http://www.w3.org/TR/|"
                                   "/Transforms|/Reference|";

    Gerador.wGrupo(std::string("Signature xmlns=\"") + NAME_SPACE_DSIG + "\"", "XS01");
    Gerador.wGrupo("SignedInfo", "XS02");
    // A slash at the end of the group name makes a self-closing element and one in front closes a
    // group, so a group opened without a slash needs its closing row below.
    Gerador.wGrupo("CanonicalizationMethod Algorithm=\"" + c14n + "\"/", "XS03");
    Gerador.wGrupo(std::string("SignatureMethod Algorithm=\"") + ALGORITMO_RSA_SHA1 + "\"/", "XS05");
    // URI goes in as it stands; no "#" is put in front of it here.
    Gerador.wGrupo("Reference URI=\"" + URI + "\"", "XS07");
    Gerador.wGrupo("Transforms", "XS10");
    Gerador.wGrupo(std::string("Transform Algorithm=\"") + ALGORITMO_ENVELOPED + "\"/", "SX12");
    Gerador.wGrupo("Transform Algorithm=\"" + c14n + "\"/", "SX12");
    Gerador.wGrupo("/Transforms");
    Gerador.wGrupo(std::string("DigestMethod Algorithm=\"") + ALGORITMO_SHA1 + "\"/", "XS15");
    Gerador.wCampo(tcStr, "XS17", "DigestValue", 0, 999, 1, DigestValue, "Digest Value", false);
    Gerador.wGrupo("/Reference");
    Gerador.wGrupo("/SignedInfo");
    Gerador.wCampo(tcStr, "XS18", "SignatureValue", 0, 999, 1, SignatureValue, "Signature Value", false);
    Gerador.wGrupo("KeyInfo", "XS19");
    Gerador.wGrupo("X509Data", "XS20");
    Gerador.wCampo(tcStr, "XS21", "X509Certificate", 0, 999, 1, X509Certificate, "X509 Certificate", false);
    Gerador.wGrupo("/X509Data");
    Gerador.wGrupo("/KeyInfo");
    Gerador.wGrupo("/Signature");
    // An alert left by an earlier call keeps the result false.
    return Gerador.ListaDeAlertas.empty();
}

}  // namespace vantre
