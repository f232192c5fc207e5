/*
 * Replaces the base set's setup, barcode, QR code, drawer, logo, status and information commands,
 * and keeps a flag that starts false and that callers can read through Configurado() but not set.
 */
#pragma once
// TDAZaEscDaruma: Daruma's own command language; configures the printer's mode after activation.

#include "devices/DAZaPosPrinterClass.h"

namespace vantre {

class TDAZaEscDaruma : public TDAZaPosPrinterClass {
public:
    explicit TDAZaEscDaruma(TDAZaPosPrinter* AOwner);

    void Configurar() override;
    std::string ComandoInicializa() override;
    std::string ComandoCodBarras(const std::string& ATag, const std::string& ACodigo) override;
    std::string ComandoQrCode(const std::string& ACodigo) override;
    std::string ComandoGaveta(int NumGaveta = 1) override;
    std::string ComandoLogo() override;
    void LerStatus(TDAZaPosPrinterStatus& AStatus) override;
    std::string LerInfo() override;
    bool Configurado() const { return fConfigurado; }

private:
    // Static, so the text it builds can't depend on fConfigurado or on the owning printer.
    static std::string ComandoConfiguracao(char modo);
    bool fConfigurado = false;
};

}  // namespace vantre
