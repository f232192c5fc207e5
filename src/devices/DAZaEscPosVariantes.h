/*
 * Seven command sets keep the Epson behaviour and replace only the commands where their printers
 * differ, so a change in TDAZaEscPosEpson reaches each of them wherever no override stands. The
 * Comando methods return the command as a string and leave the sending to the caller, as the
 * cheque code does through ImprimirCmd, while LerStatus fills the status object it is given.
 */
#pragma once
// The brand sets that speak ESC/POS with a few differences: Diebold, Custom, Star, ZJiang,
// GPrinter, Datecs and Sunmi.

#include "devices/DAZaEscPosEpson.h"

namespace vantre {

class TDAZaEscDiebold : public TDAZaEscPosEpson {
public:
    explicit TDAZaEscDiebold(TDAZaPosPrinter* AOwner);
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoLogo() override;
    std::string LerInfo() override;
};

class TDAZaEscCustomPos : public TDAZaEscPosEpson {
public:
    explicit TDAZaEscCustomPos(TDAZaPosPrinter* AOwner);
    std::string ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoConfiguraModoPagina() override;
    void VerificarKeyCodes() override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    // Storing, printing and erasing a logo are all replaced in this class, so the three must go on
    // naming the stored image in the same way.
    std::string ComandoApagarLogo() override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string LerInfo() override;
};

class TDAZaEscPosStar : public TDAZaEscPosEpson {
public:
    explicit TDAZaEscPosStar(TDAZaPosPrinter* AOwner);
    std::string ComandoPaginaCodigo(TDAZaPosPaginaCodigo APagCodigo) override;
    // A default argument follows the static type of the call, so this 1 has to equal the default
    // of the base method, or a call through a base pointer would pass another number.
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    // Star is the one class here that replaces the status reading, which AguardarCheque polls
    // through LerStatus.
    void LerStatus(TDAZaPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;
};

class TDAZaEscZJiang : public TDAZaEscPosEpson {
public:
    explicit TDAZaEscZJiang(TDAZaPosPrinter* AOwner);
    std::string ComandoQrCode(const std::string& ACodigo) override;
    void VerificarKeyCodes() override;
};

class TDAZaEscGPrinter : public TDAZaEscPosEpson {
public:
    // No command is overridden, so this set can differ from Epson only by what its constructor
    // does.
    explicit TDAZaEscGPrinter(TDAZaPosPrinter* AOwner);
};

class TDAZaEscDatecs : public TDAZaEscPosEpson {
public:
    explicit TDAZaEscDatecs(TDAZaPosPrinter* AOwner);
    std::string ComandoQrCode(const std::string& ACodigo) override;
    void VerificarKeyCodes() override;
    std::string LerInfo() override;
};

class TDAZaEscSunmi : public TDAZaEscPosEpson {
public:
    explicit TDAZaEscSunmi(TDAZaPosPrinter* AOwner);
    std::string ComandoFonte(TDAZaPosTipoFonte TipoFonte, bool Ligar) override;
    std::string ComandoPaginaCodigo(TDAZaPosPaginaCodigo APagCodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string LerInfo() override;
};

}  // namespace vantre
