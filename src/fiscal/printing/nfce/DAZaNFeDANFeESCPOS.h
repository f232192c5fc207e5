#pragma once
// TDAZaNFeDANFeESCPOS: the NFC-e consumer receipt ("Documento Auxiliar da Nota Fiscal de
// Consumidor Eletrônica"), the receipt of a cancelled NFC-e with its event and the receipt of a
// voided number range, as receipt-printer tag text. Each print builds its sections into the
// printer's buffer and sends the buffer with one Imprimir; it never talks to the device itself.
//
// Every print starts on an empty buffer and, when it fails before the printer took the text,
// empties the buffer again: a failed receipt never reaches paper inside the next one.
//
// The printer is not owned: whoever creates the print gives it a printer that outlives it (the
// fiscal emission creates both together) or sets it to none before the printer goes.

#include <string>
#include <vector>

#include "fiscal/printing/nfce/DAZaNFeDANFCEClass.h"

namespace vantre {

class TDAZaPosPrinter;
class TEventoNFe;
class TNFe;

class TDAZaNFeDANFeESCPOS : public TDAZaNFeDANFCEClass {
public:
    TDAZaNFeDANFeESCPOS() = default;

    TDAZaPosPrinter* PosPrinter() const { return posPrinter_; }
    void SetPosPrinter(TDAZaPosPrinter* printer) { posPrinter_ = printer; }
    // The printer can print the condensed font: the column count and the condensed tag.
    bool SuportaCondensado = true;

    // The full receipt (the cancelled one when Cancelada); none: the first loaded note.
    void ImprimirDANFE(TNFe* NFE = nullptr) override;
    // The receipt without its items section.
    void ImprimirDANFEResumido(TNFe* NFE = nullptr) override;
    // The receipt of a cancelled NFC-e with the component's event.
    void ImprimirDANFECancelado(TNFe* NFE = nullptr) override;
    void ImprimirEVENTO(TNFe* NFE = nullptr) override;
    // The receipt of the component's voided number range.
    void ImprimirINUTILIZACAO(TNFe* ANFe = nullptr) override;
    // Free lines of tag text.
    void ImprimirRelatorio(const std::vector<std::string>& ATexto, int AVias = 1, bool ACortaPapel = true,
                           bool ALogo = true);

    // The document and event of the last print (not owned).
    TNFe* pNFe = nullptr;
    TEventoNFe* pEvento = nullptr;

protected:
    std::string NomeClasse() const override { return "TDAZaNFeDANFeESCPOS"; }

private:
    // A fill character for the environment messages: '=', a blank, or none (the QR-beside column).
    static constexpr char32_t kSemPreenchimento = 0;

    int ColunasUteis() const;
    std::string TagCondensado() const;
    bool SuportaModoPagina() const;
    void AtivarPosPrinter();
    TDAZaPosPrinter& Impressora() const;
    void Add(const std::string& entrada);
    // Builds and prints a receipt whole in the printer's buffer (fiscal/printing/base/ReciboNoBuffer.h).
    template <class Impressao>
    void NoBuffer(Impressao&& impressao);
    void ResolverNFe(TNFe* NFE);

    void ImprimirCupomNFCe(TNFe* NFE, bool resumido);
    std::string TagLogo() const;
    void MontarCabecalho();
    void MontarTituloDocumento();
    void MontarItens();
    void MontarTotais();
    void MontarPagamentos();
    void MontarConsultaChave();
    std::string ConteudoQRCode();
    std::string MontarConsumidor(bool metade) const;
    std::string NumeroDocumento() const;
    std::string MontarIdentificacao(bool metade) const;
    std::string MontarMensagemFiscal() const;
    std::string MontarMensagensAmbiente(char32_t preenchimento) const;
    std::string MontarQRCode(const std::string& conteudo, bool moldura) const;
    void MontarInfContribuinte();
    void MontarTributos();
    void MontarRodape();
    void MontarEvento();
    void MontarJustificativaEvento();
    void MontarTituloInutilizacao();
    void MontarInutilizacao();

    TDAZaPosPrinter* posPrinter_ = nullptr;
};

}  // namespace vantre
