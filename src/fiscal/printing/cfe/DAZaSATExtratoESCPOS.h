#pragma once
// TDAZaSATExtratoESCPOS: the CF-e receipt as receipt-printer tag text — the sale, its summary and
// the cancellation — built section by section into the printer's buffer and sent with one call;
// and the same sale receipt as plain text for the MF-e (GerarImpressaoFiscalMFe). It never
// talks to a device itself: the printer component turns the tags into its command set.
//
// Every print starts on an empty buffer, and a print that fails before the printer took the
// text leaves the buffer empty again, so nothing of it reaches the next receipt.

#include <string>

#include "fiscal/printing/cfe/DAZaSATExtratoClass.h"

namespace vantre {

class TDAZaPosPrinter;

enum TAutoSimNao { rAuto, rSim, rNao };

class TDAZaSATExtratoESCPOS : public TDAZaSATExtratoClass {
public:
    TDAZaSATExtratoESCPOS();

    // The printer (not owned; the caller keeps it alive while it is linked).
    TDAZaPosPrinter* PosPrinter() const { return FPosPrinter; }
    void SetPosPrinter(TDAZaPosPrinter* valor) { FPosPrinter = valor; }
    // The access-key barcode in one piece (rSim), in two halves (rNao) or as the printer allows.
    TAutoSimNao ImprimeChaveEmUmaLinha = rAuto;
    // Feeds lines above the logo printed beside the header.
    bool AjusteDeAlturaLogoLateral = false;

    using TDAZaSATExtratoClass::ImprimirExtrato;
    using TDAZaSATExtratoClass::ImprimirExtratoCancelamento;
    using TDAZaSATExtratoClass::ImprimirExtratoResumido;
    void ImprimirExtrato(TCFe* ACFe) override;
    void ImprimirExtratoResumido(TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(TCFe* ACFe, TCFeCanc* ACFeCanc) override;
    // A receipt printer prints no stream: EDAZaSATErro.
    void ImprimirExtrato(std::ostream& AStream, TCFe* ACFe) override;
    void ImprimirExtratoResumido(std::ostream& AStream, TCFe* ACFe) override;
    void ImprimirExtratoCancelamento(std::ostream& AStream, TCFe* ACFe, TCFeCanc* ACFeCanc) override;

    // The sale receipt without its QR code as plain text (every tag removed), for the MF-e. The
    // printer only lends its column counts; its buffer is left empty.
    std::string GerarImpressaoFiscalMFe(TCFe* ACFe = nullptr);

private:
    TDAZaPosPrinter& Impressora() const;  // "Componente PosPrinter não associado"
    void AtivarPosPrinterSAT();
    // Empties the buffer, runs `montar` and prints; on a failure the buffer is emptied again.
    template <typename F>
    void ImprimirMontado(F montar);
    void Adicionar(const std::string& linha);
    bool TagSuportada(const char* tag) const;
    bool LogoAoLado() const;
    bool QRCodeAoLado() const;
    std::string EnderecoEmitenteSAT() const;
    std::string TagQRCode(const std::string& conteudo) const;
    // "<mp>" regions: the QR code on the left, the text beside it.
    void AdicionarQRCodeAoLado(const std::string& conteudo, const std::string& texto);
    void AdicionarCodigoBarras(const std::string& ID, bool umaPeca);

    void MontarCabecalhoSAT(bool cancelamento);
    void MontarItensSAT();
    void MontarTotaisSAT(bool cancelamento);
    void MontarPagamentosSAT();
    void MontarObsFiscoSAT();
    void MontarEntregaSAT();
    void MontarObservacoesSAT(bool resumido);
    void MontarChaveQRCodeSAT(bool cancelamento);
    void MontarCancelamentoSAT();
    void MontarRodapeSAT();
    void MontarExtrato(bool resumido);

    TDAZaPosPrinter* FPosPrinter = nullptr;
};

}  // namespace vantre
