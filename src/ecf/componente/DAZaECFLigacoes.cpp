// The component's links: the fiscal-register file, the auxiliary encrypted file, the file
// signature and the virtual printer; each forgotten when it goes.
#include "ecf/componente/DAZaECFLigacoes.h"

#include <utility>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFEAD.h"
#include "ecf/componente/DAZaECFModelos.h"
#include "ecf/componente/DAZaECFVirtual.h"

namespace vantre {

// Refused while the component is active, but writing the link it already has returns before that
// check and does no harm. The field is exchanged first, so fsRFD already holds the new register
// while the old one is being released.
void TDAZaECF::SetRFD(TDAZaRFD* AValue) {
    if (AValue == fsRFD) return;
    if (fsAtivo) throw EDAZaECFErro("Não é possível mudar DAZaECF.RFD com o componente ativo");
    TDAZaRFD* anterior = std::exchange(fsRFD, AValue);
    if (anterior) {
        anterior->RemoverDono(this);
        // The back link is cleared only if it still points here: the old register may have been
        // handed to another component, whose link must survive.
        if (anterior->ECF() == this) anterior->SetECF(nullptr);
    }
    if (AValue) {
        AValue->RegistrarDono(this);
        AValue->SetECF(this);
    }
}

void TDAZaECF::SetAAC(TDAZaAAC* AValue) {
    if (AValue == fsAAC) return;
    if (fsAtivo) throw EDAZaECFErro("Não é possível mudar DAZaECF.AAC com o componente ativo");
    if (fsAAC) fsAAC->RemoverDono(this);
    fsAAC = AValue;
    if (fsAAC) fsAAC->RegistrarDono(this);
}

// Unlike the other setters here, this one may be called while the component is active.
void TDAZaECF::SetEAD(TDAZaEAD* AValue) {
    if (AValue == fsEAD) return;
    if (fsEAD) fsEAD->RemoverDono(this);
    fsEAD = AValue;
    if (fsEAD) {
        fsEAD->RegistrarDono(this);
        // The internal signer gives way to the linked one; EADEmUso builds a new one if the link
        // is emptied later.
        fsEADInterno.reset();
    }
}

void TDAZaECF::SetECFVirtual(TDAZaECFVirtual* AValue) {
    if (AValue == fsECFVirtual) return;
    if (fsAtivo) throw EDAZaECFErro("Não é possível mudar DAZaECF.ECFVirtual com o componente ativo");
    TDAZaECFVirtual* anterior = std::exchange(fsECFVirtual, AValue);
    if (anterior) {
        anterior->RemoverDono(this);
        // The driver in use was the one that goes: back to no model.
        if (fsModelo == ecfECFVirtual) {
            TrocaDriver(ConstrutorECF(ecfNenhum)(this), nullptr);
            fsModelo = ecfNenhum;
        }
        if (anterior->ECF() == this) anterior->SetECF(nullptr);
    }
    if (AValue) {
        AValue->RegistrarDono(this);
        AValue->SetECF(this);
        // Reached with ecfECFVirtual only when no virtual printer was linked before; otherwise the
        // block above has already put the model back to ecfNenhum.
        if (fsModelo == ecfECFVirtual && AValue->ECFVirtualClass()) {
            TrocaDriver(nullptr, AValue->ECFVirtualClass());
            fsECF->SetDevice(&fsDevice);
        }
    }
}

// Compares addresses only and calls nothing on the component, which is on its way out; RemoverDono
// is not needed here.
void TDAZaECF::VinculoLiberado(TDAZaVinculavel& componente) {
    if (&componente == fsRFD) fsRFD = nullptr;
    if (&componente == fsAAC) fsAAC = nullptr;
    if (&componente == fsEAD) fsEAD = nullptr;
    if (&componente == fsMemoBobina) fsMemoBobina = nullptr;
    if (&componente == fsECFVirtual) {
        fsECFVirtual = nullptr;
        if (fsModelo == ecfECFVirtual) {
            // Its driver is already gone: it is not touched again.
            fsECF = nullptr;
            // The flag is cleared directly because no driver is left to close. A failure closing
            // the device is swallowed, so the change to the ecfNenhum driver still happens.
            fsAtivo = false;
            try {
                fsDevice.Desativar();
            } catch (...) {
            }
            TrocaDriver(ConstrutorECF(ecfNenhum)(this), nullptr);
            fsModelo = ecfNenhum;
        }
    }
}

// The linked signer wins; without one, an internal signer is created at the first use and kept,
// and it asks ChavePrivadaEAD for its key.
TDAZaEAD& TDAZaECF::EADEmUso() {
    if (fsEAD) return *fsEAD;
    if (!fsEADInterno) {
        fsEADInterno = std::make_unique<TDAZaEADInterno>();
        fsEADInterno->OnGetChavePrivada = [this](std::string& chave) { ChavePrivadaEAD(chave); };
    }
    return *fsEADInterno;
}

// Without a handler it returns false and leaves Chave as it was.
bool TDAZaECF::ChavePrivadaEAD(std::string& Chave) {
    if (!OnPAFGetKeyRSA) return false;
    OnPAFGetKeyRSA(Chave);
    return true;
}

// A handler of OnPAFCalcEAD replaces the signing altogether. The result is true either way, so a
// failure reaches the caller only as an exception.
bool TDAZaECF::AssinaArquivoComEAD(const std::string& Arquivo) {
    if (OnPAFCalcEAD)
        OnPAFCalcEAD(Arquivo);
    else
        EADEmUso().AssinarArquivoComEAD(Arquivo, true);
    return true;
}

}  // namespace vantre
