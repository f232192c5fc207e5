#include "finance/TelasFinance.h"

#include <QDialog>

#include "finance/uControleContasReceber.h"
#include "finance/uControleContasReceberFiado.h"
#include "finance/uDetalheCliente.h"
#include "finance/uDetalheConta.h"
#include "finance/uDetalheContaCorrente.h"
#include "finance/uControleContasPagar.h"
#include "finance/uLancamentocontas.h"
#include "finance/uVendaFiadoCrediario.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"

namespace vantre {

void RegistraTelasFinance() {
    for (const char* lista : {"TfrmConsCliente", "TfrmConsConta", "TfrmConsContaCorrente"}) RegistraConsultaCadastro(lista);
    RegistraTelaId<TfrmDetalheCliente>("TfrmDetalheCliente");
    RegistraTelaId<TfrmDetalheConta>("TfrmDetalheConta");
    RegistraTelaId<TfrmDetalheContaCorrente>("TfrmDetalheContaCorrente");
    RegistraTela("TfrmControleContasPagar", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleContasPagar>(owner);
    });
    RegistraTela("TfrmLancamentocontas", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmLancamentocontas>(owner);
    });
    // The checkout's F10 and the ribbon's "CONTAS A RECEBER".
    RegistraTela("TfrmControleContasReceberFiado", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleContasReceberFiado>(owner);
    });
    RegistraTela("TfrmControleContasReceber", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleContasReceber>(owner);
    });
    // Every closing (counter, checkout, table, delivery) opens it for a credit sale.
    InstalaDialogoFiado();
}

}  // namespace vantre
