/*
 * Keeps the settings and text rules that NFC-e receipts share, whatever they are printed on. The
 * two item layout switches exclude each other, and the payment text is put together from the parts
 * the settings ask for. The consultation address and the QR code content come from the note when
 * it carries them; only otherwise is the linked component asked, and without one an exception is
 * raised.
 */
#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"

#include "base/Exception.h"
#include "base/Text.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/component/DAZaNFe.h"

namespace vantre {

void TDAZaNFeDANFCEClass::SetImprimeEmUmaLinha(bool valor) {
    // Only a change to true clears the other switch. Setting false leaves the other as it is, so
    // both may be false but never both true.
    if (valor == imprimeEmUmaLinha_) return;
    imprimeEmUmaLinha_ = valor;
    if (valor) imprimeEmDuasLinhas_ = false;
}

void TDAZaNFeDANFCEClass::SetImprimeEmDuasLinhas(bool valor) {
    if (valor == imprimeEmDuasLinhas_) return;
    imprimeEmDuasLinhas_ = valor;
    if (valor) imprimeEmUmaLinha_ = false;
}

std::string TDAZaNFeDANFCEClass::ManterDescricaoPagamentos(const TpagCollectionItem& aPagto) const {
    try {
        std::string r;
        if (DescricaoPagamentos.count(icaTipo)) r += FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
        if (DescricaoPagamentos.count(icaBandeira)) r += BandeiraCartaoToDescricao(aPagto.tBand) + " ";
        // The code comes last and has no blank after it: with all three parts chosen and code 123,
        // the text ends in "- Aut: 123". Without a code the text keeps the blank left by the part
        // before it.
        if (DescricaoPagamentos.count(icaAutorizacao) && !aPagto.cAut.empty()) r += "- Aut: " + aPagto.cAut;
        return r;
    } catch (const std::exception&) {
        return FormaPagamentoToDescricao(aPagto.tPag, aPagto.xPag) + " ";
    }
}

std::string TDAZaNFeDANFCEClass::URLConsultaNFCe(const TNFe& ANFe) const {
    if (!ANFe.infNFeSupl.urlChave.empty()) return ANFe.infNFeSupl.urlChave;
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw Exception("Componente DAZaNFe não atribuído");
    return componente->GetURLConsultaNFCe(ANFe.Ide.cUF, ANFe.Ide.tpAmb, ANFe.infNFe.Versao);
}

std::string TDAZaNFeDANFCEClass::ConteudoQRCodeNFCe(const TNFe& ANFe, const std::string& AChave,
                                                    const std::string& AConsumidor) const {
    // Trim serves the test only; the stored text is returned with its blanks intact.
    if (!Trim(ANFe.infNFeSupl.qrCode).empty()) return ANFe.infNFeSupl.qrCode;
    TDAZaNFe* componente = DAZaNFe();
    if (!componente) throw Exception("Componente DAZaNFe não atribuído");
    return componente->GetURLQRCode(ANFe.Ide.cUF, ANFe.Ide.tpAmb, AChave, AConsumidor, ANFe.Ide.dEmi,
                                    ANFe.Total.ICMSTot.vNF, ANFe.Total.ICMSTot.vICMS, ANFe.signature.DigestValue,
                                    ANFe.infNFe.Versao);
}

}  // namespace vantre
