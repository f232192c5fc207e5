#pragma once
// TDAZaEscBematech and TDAZaEscElgin (the Elgin set is the Bematech one with its own drawer, QR
// code and status).

#include "devices/DAZaPosPrinterClass.h"

namespace vantre {

class TDAZaEscBematech : public TDAZaPosPrinterClass {
public:
    explicit TDAZaEscBematech(TDAZaPosPrinter* AOwner);

    std::string ComandoInicializa() override;
    std::string ComandoPaginaCodigo(TDAZaPosPaginaCodigo APagCodigo) override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoLogo() override;
    std::string ComandoGravarLogoRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    std::string ComandoApagarLogo() override;
    std::string ComandoImprimirImagemRasterStr(const std::string& RasterStr, int AWidth, int AHeight) override;
    void LerStatus(TDAZaPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;

protected:
    void ApenasLogoUm();
};

class TDAZaEscElgin : public TDAZaEscBematech {
public:
    explicit TDAZaEscElgin(TDAZaPosPrinter* AOwner);

    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    void LerStatus(TDAZaPosPrinterStatus& AStatus) override;
};

// The error letter of the QR commands: "M" for level 1, "Q" for 2, "H" for 3, else `outro`.
char LetraErroQRCode(int ErrorLevel, char outro = 'L');

}  // namespace vantre
