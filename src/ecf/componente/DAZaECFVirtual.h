#pragma once
// TDAZaECFVirtual: the virtual fiscal printer, a component of its own that owns its driver
// (TDAZaECFVirtualClass, a fiscal memory in code) and serves one TDAZaECF. For the model
// ecfECFVirtual the component uses that driver (not owning it) and lends it its device. The
// driver's settings and events read and write through this component; a descendant that prints
// puts its own driver in place (ECFVirtualClass).

#include <memory>
#include <string>

#include "base/Vinculo.h"
#include "ecf/DAZaECFComponente.h"
#include "ecf/emulacao/DAZaECFVirtualClass.h"

namespace vantre {

class TDAZaECF;
class TDAZaECFClass;

class TDAZaECFVirtual : public TDAZaVinculavel, public TDAZaECFDono, private TDAZaDonoDeVinculos {
public:
    TDAZaECFVirtual();
    // Deactivates a component still using the driver and sets it back to no model first.
    ~TDAZaECFVirtual() override;

    // The driver the component uses.
    virtual TDAZaECFClass* ECFVirtualClass() { return fpECFVirtualClass.get(); }
    // The virtual printer's own driver.
    TDAZaECFVirtualClass& VirtualClass() { return *fpECFVirtualClass; }

    TDAZaECF* ECF() const { return fsECF; }
    // Links this printer to a component (or to none): the component's ECFVirtual becomes this
    // printer, its device is lent to the driver, and a previous component is let go.
    void SetECF(TDAZaECF* ecf);

    TDAZaDevice* Device() override { return nullptr; }
    TDAZaECFComponente* ComponenteECF() override;

    // ---- the driver's settings and events ----
    int Colunas() const { return fpECFVirtualClass->Colunas(); }
    void SetColunas(int v) { fpECFVirtualClass->SetColunas(v); }
    // The driver's default name while none is set.
    std::string NomeArqINI() const;
    void SetNomeArqINI(const std::string& v) { fpECFVirtualClass->SetNomeArqINI(v); }
    std::string NumSerie() const { return fpECFVirtualClass->NumSerieAtual(); }
    void SetNumSerie(const std::string& v) { fpECFVirtualClass->SetNumSerie(v); }
    int NumECF() const { return fpECFVirtualClass->NumECFAtual(); }
    void SetNumECF(int v) { fpECFVirtualClass->SetNumECF(v); }
    int NumCRO() const { return fpECFVirtualClass->NumCROAtual(); }
    void SetNumCRO(int v) { fpECFVirtualClass->SetNumCRO(v); }
    std::string CNPJ() const { return fpECFVirtualClass->CNPJAtual(); }
    void SetCNPJ(const std::string& v) { fpECFVirtualClass->SetCNPJ(v); }
    std::string IE() const { return fpECFVirtualClass->IEAtual(); }
    void SetIE(const std::string& v) { fpECFVirtualClass->SetIE(v); }
    std::string IM() const { return fpECFVirtualClass->IMAtual(); }
    void SetIM(const std::string& v) { fpECFVirtualClass->SetIM(v); }
    void SetQuandoGravarArqINI(TDAZaECFVirtualLerGravarINI e) { fpECFVirtualClass->QuandoGravarArqINI = std::move(e); }
    void SetQuandoLerArqINI(TDAZaECFVirtualLerGravarINI e) { fpECFVirtualClass->QuandoLerArqINI = std::move(e); }
    void SetQuandoCancelarCupom(TDAZaECFVirtualQuandoCancelarCupom e) {
        fpECFVirtualClass->QuandoCancelarCupom = std::move(e);
    }
    void SetQuandoMudarEstado(TDAZaECFVirtualQuandoMudarEstado e) { fpECFVirtualClass->QuandoMudarEstado = std::move(e); }
    void SetQuandoImprimirLinha(TDAZaECFVirtualQuandoImprimirLinha e) {
        fpECFVirtualClass->QuantoImprimirLinha = std::move(e);
    }
    void LeArqINI() { fpECFVirtualClass->LeArqINI(); }
    void GravaArqINI() { fpECFVirtualClass->GravaArqINI(); }

protected:
    // Lets the linked component go (deactivating it first), while the driver still exists: the
    // first thing a descendant's destructor does.
    void SoltaDoECF() noexcept;

private:
    void VinculoLiberado(TDAZaVinculavel& componente) override;
    TDAZaECF* fsECF = nullptr;
    std::unique_ptr<TDAZaECFVirtualClass> fpECFVirtualClass;
};

}  // namespace vantre
