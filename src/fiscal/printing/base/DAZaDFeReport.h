#pragma once
// TDAZaDFeReport: the base of every fiscal print (the DANFE, the NFC-e receipts, the CF-e
// receipts). It holds what they share: the printer and copies, preview and dialogs, the PDF folder
// and file name, the logo and the developer's footer texts, the page margins, the decimal places of
// quantities, unit values and rates, and the scaling of the report forms.
//
// Paths are POSIX: folders end with "/"; without a PDF folder the prints write into the program
// folder's "pdf/".

#include <cstdint>
#include <string>
#include <string_view>

namespace vantre {

enum TDetFormato : uint8_t { tdetInteger, tdetMascara };

// The decimal places of quantities, unit values and rates (counts clamped as they are assigned),
// or the masks that replace them.
class TCasasDecimais {
public:
    static constexpr const char* NomeComponente = "CasasDecimais";

    TDetFormato Formato = tdetInteger;
    int qCom() const { return qCom_; }
    void SetqCom(int valor);          // 0..4
    int vUnCom() const { return vUnCom_; }
    void SetvUnCom(int valor);        // 0..10
    std::string MaskqCom = ",0.00";
    std::string MaskvUnCom = ",0.00";
    int Aliquota() const { return aliquota_; }
    void SetAliquota(int valor);      // 0..4
    std::string MaskAliquota = ",0.00";

private:
    int qCom_ = 2;
    int vUnCom_ = 2;
    int aliquota_ = 2;
};

// Where the logo goes over the issuer box when ExpandeLogoMarca is set (the form's pixels).
class TExpandeLogoMarcaConfig {
public:
    static constexpr const char* NomeComponente = "ExpandeLogoMarcaConfig";

    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;  // keep the picture's proportions when it is scaled
    bool Esticar = true;       // stretch the picture over the image area
};

class TDAZaDFeReport {
public:
    TDAZaDFeReport() = default;
    virtual ~TDAZaDFeReport() = default;
    TDAZaDFeReport(const TDAZaDFeReport&) = delete;
    TDAZaDFeReport& operator=(const TDAZaDFeReport&) = delete;

    std::string Impressora;  // printer queue; empty keeps the engine's current printer
    // The PDF file name: a folder part goes to the PDF folder; ".pdf" is added to a name without
    // extension; an empty name leaves the stored one.
    const std::string& NomeDocumento() const { return nomeDocumento_; }
    void SetNomeDocumento(const std::string& valor);
    int NumCopias() const { return numCopias_; }
    void SetNumCopias(int valor);  // a negative count is ignored
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    // The PDF folder, trimmed, with a trailing "/": the program folder's "pdf/" when none is set,
    // with the per-document sub-folder when UsaSeparadorPathPDF is set.
    std::string PathPDF();
    // A file name sets the folder and NomeDocumento; an empty folder leaves the stored one.
    void SetPathPDF(const std::string& valor);
    // What the last PDF operation wrote (several files separated by CR LF).
    std::string ArquivoPDF() const { return arquivoPDF_; }
    bool UsaSeparadorPathPDF = false;
    std::string Logo;  // a picture file, or the picture's bytes held as text
    std::string Sistema = "Vantre";
    std::string Usuario;
    std::string Site;
    std::string Email;
    double MargemInferior = 8;   // mm
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() { return expandeLogoMarcaConfig_; }
    const TExpandeLogoMarcaConfig& ExpandeLogoMarcaConfig() const { return expandeLogoMarcaConfig_; }
    TCasasDecimais& CasasDecimais() { return casasDecimais_; }
    const TCasasDecimais& CasasDecimais() const { return casasDecimais_; }
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    bool FormularioContinuo = false;  // published by the NF-e DANFE and NFC-e bases

    // A quantity: with decimals (by the mask or the count of CasasDecimais) when it has a fraction
    // or they are forced; a whole quantity otherwise, without grouping ("3").
    virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = true) const;
    virtual std::string FormatarValorUnitario(double dValor) const;
    virtual std::string FormatarAliquota(double dValor) const;

    // Every occurrence of the word wrapped in the tag and its closing tag (each "<" of the tag
    // turned into "</": "<n>" closes with "</n>").
    static std::string AplicarTag(std::string_view texto, std::string_view palavra, std::string_view tag);

protected:
    // The folder with the per-document sub-folder added; here unchanged.
    virtual std::string GetSeparadorPathPDF(const std::string& aFolderArquivo);
    void SetArquivoPDF(std::string valor) { arquivoPDF_ = std::move(valor); }

    // The position of the document being printed while a print walks a list one at a time.
    int FIndexImpressaoIndividual = 0;

private:
    TCasasDecimais casasDecimais_;
    TExpandeLogoMarcaConfig expandeLogoMarcaConfig_;
    std::string nomeDocumento_;
    std::string pathPDF_;
    std::string arquivoPDF_;
    int numCopias_ = 1;
};

}  // namespace vantre
