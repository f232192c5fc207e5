#pragma once
// The printer-queue driver: "RAW:" printer, "*" (the default printer) and installed printer
// names. Nothing stays open: each send is one raw print job named after NomeDocumento.

#include <string>
#include <vector>

#include "devices/DAZaDeviceClass.h"

namespace vantre {

class TDAZaDeviceRaw : public TDAZaDeviceClass {
public:
    using TDAZaDeviceClass::TDAZaDeviceClass;
    std::string ClassName() const override { return "TDAZaDeviceRaw"; }

    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void EnviaString(const std::string& bytes) override;

    void AcharPortasRAW(std::vector<std::string>& lista);
    int GetLabelPrinterIndex(const std::string& nome);
    // The index of the port's printer in the system's list (and its name); errors as the
    // printer-queue rules say.
    int GetPrinterIndex(std::string* nomeImpressora = nullptr);
};

}  // namespace vantre
