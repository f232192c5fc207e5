#pragma once
// TDAZaEscPosEpson: the ESC/POS command set most receipt printers speak; most brand sets derive
// from it.

#include "devices/DAZaPosPrinterClass.h"

namespace vantre {

class TDAZaEscPosEpson : public TDAZaPosPrinterClass {
public:
    explicit TDAZaEscPosEpson(TDAZaPosPrinter* AOwner);

    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoPaginaCodigo(TDAZaPosPaginaCodigo APagCodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoConfiguraModoPagina() override;
    std::string ComandoPosicionaModoPagina(TPoint APoint) override;
    std::string ComandoCarregaCheque(bool LerCMC7, int SegundosEspera) override;
    std::string ComandoEjetarCheque() override;
    void LerStatus(TDAZaPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;
    std::string ComandoLerCMC7(int SegundosEspera) override;
    std::string LeituraCheque() override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    virtual void VerificarKeyCodes();

protected:
    // The 1B 21 n print-mode byte of the tracked font with one attribute switched; `italicoBit` for
    // sets with an italic bit (else italic comes from the table), `fonteBNoBit0` for sets where font
    // B is the condensed bit.
    std::string ComandoFonteModo(TDAZaPosTipoFonte TipoFonte, bool Ligar, bool italicoBit, bool fonteBNoBit0);
    std::string SelecaoCheque(int SegundosEspera);
    // The model name + " apenas aceitas KeyCode1=1, KeyCode2=0" check of the sets that keep one logo.
    void ApenasLogoUm(const std::string& prefixo);
    std::string QrCodeEpson(const std::string& ACodigo, const std::string& modelo);
};

// Pieces of the ESC/POS language that sets of other families share.
// GS k barcode with the component's ConfigBarras; `prefixo128` false sends Code 128 as handed.
std::string EscPosCodBarras(TDAZaPosPrinter& pp, const std::string& ATag, const std::string& ACodigo, bool prefixo128);
// Column mode: 24-dot bands (ESC * 33), with or without a line feed after each band.
std::string EscPosImagemColunas(TDAZaPosPrinterClass& set, const std::string& RasterStr, int AWidth, bool pularLinha);
// The older single-logo commands (FS p / FS q); the logo number is KeyCode1, or its digit value.
int EscPosNumeroLogoLegado(const TDAZaPosPrinter& pp);
std::string EscPosLogoLegado(const TDAZaPosPrinter& pp, int numero);
std::string EscPosGravarLogoLegado(const TDAZaPosPrinter& pp, const std::string& RasterStr, int AWidth, int AHeight);
std::string EscPosApagarLogoLegado(const TDAZaPosPrinter& pp);

}  // namespace vantre
