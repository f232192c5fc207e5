#include "fiscal/emission/TelasEmissao.h"

#include <QDialog>

#include "fiscal/emission/uConsVendaSAT.h"
#include "fiscal/emission/uEnvioCFe.h"
#include "fiscal/emission/uInutilizacaoNFCe.h"
#include "fiscal/emission/uLogAparelho.h"
#include "fiscal/emission/uNFeSelecionarCertificado.h"
#include "shell/forms/Telas.h"

namespace vantre {

void RegistraTelasEmissao() {
    RegistraTela("TfrmConsVendaSAT", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConsVendaSAT>(owner);
    });
    // (tipo_nota: "NFCE" for the NFC-e, anything else the NF-e; none: "NFCE").
    RegistraTela("TfrmInutilizacaoNFCe", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmInutilizacaoNFCe>(owner, a.empty() ? std::string("NFCE") : a[0].AsString());
    });
    // Opened by class name, the picker reads the store through a component of its own set up from
    // the workstation store; the serial chosen is its property "NumeroSerie".
    RegistraTela("TfrmNFeSelecionarCertificado", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmNFeSelecionarCertificado>(owner, nullptr);
    });
    RegistraTela("TfrmEnvioCFe", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmEnvioCFe>(owner);
    });
    RegistraTela("TfrmLogAparelho", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmLogAparelho>(owner);
    });
}

}  // namespace vantre
