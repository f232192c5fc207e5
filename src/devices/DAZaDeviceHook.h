#pragma once
// The driver whose bytes are carried by callbacks the host installs ("DLL" ports).

#include "devices/DAZaDeviceClass.h"

namespace vantre {

class TDAZaDeviceHook : public TDAZaDeviceClass {
public:
    using TDAZaDeviceClass::TDAZaDeviceClass;
    std::string ClassName() const override { return "TDAZaDeviceHook"; }

    void Conectar(const std::string& porta, int timeOutMilissegundos) override;
    void Desconectar(bool ignorarErros = true) override;
    void EnviaString(const std::string& bytes) override;
    std::string LeString(int timeOutMilissegundos, int numBytes, const std::string& terminador) override;
};

}  // namespace vantre
