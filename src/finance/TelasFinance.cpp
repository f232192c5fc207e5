#include "finance/TelasFinance.h"

#include <QDialog>

#include "finance/uControleContasReceber.h"
#include "finance/uControleContasReceberFiado.h"
#include "finance/uDetalheCliente.h"
#include "finance/uDetalheConta.h"
#include "finance/uDetalheClienteMovimentoConta.h"
#include "finance/uDetalheContaCorrente.h"
#include "finance/uAnalisefinanceira.h"
#include "finance/uGraficoVendas.h"
#include "finance/uRelatorioABC.h"
#include "finance/uRelatorioAniversariantes.h"
#include "finance/uRelatorioHistoricoVendasCliente.h"
#include "finance/uRelatorioMovimentoContaCliente.h"
#include "finance/uRelatorioVendas.h"
#include "finance/uVendaFiadoCrediario.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uConsCadastro.h"

namespace vantre {

void RegistraTelasFinance() {
    for (const char* lista : {"TfrmConsCliente", "TfrmConsConta", "TfrmConsContaCorrente"}) RegistraConsultaCadastro(lista);
    RegistraTelaId<TfrmDetalheCliente>("TfrmDetalheCliente");
    RegistraTelaId<TfrmDetalheConta>("TfrmDetalheConta");
    RegistraTelaId<TfrmDetalheContaCorrente>("TfrmDetalheContaCorrente");
    // The checkout's F10 and the ribbon's "CONTAS A RECEBER".
    RegistraTela("TfrmControleContasReceberFiado", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleContasReceberFiado>(owner);
    });
    RegistraTela("TfrmControleContasReceber", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleContasReceber>(owner);
    });
    // The customer register's account entry: the customer, then "C" (credit) or "D" (debit).
    RegistraTela("TfrmDetalheClienteMovimentoConta", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmDetalheClienteMovimentoConta>(owner, a.size() > 1 ? a[1].AsString() : "C",
                                                                  a.empty() ? 0 : a[0].AsInteger());
    });
    // The sales reports on the report chosen at start (the ribbon's entries, the NF-e list's "Relatório").
    RegistraTelaId<TfrmRelatorioVendas>("TfrmRelatorioVendas");
    RegistraTelaId<TfrmGraficoVendas>("TfrmGraficoVendas");
    // The screens of the ribbon's reports, opened without arguments.
    auto semArgumentos = [](const char* classe, auto cria) {
        RegistraTela(classe, [cria](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> { return cria(owner); });
    };
    semArgumentos("TfrmRelatorioHistoricoVendasCliente",
                  [](QWidget* o) { return std::make_unique<TfrmRelatorioHistoricoVendasCliente>(o); });
    semArgumentos("TfrmRelatorioMovimentoContaCliente",
                  [](QWidget* o) { return std::make_unique<TfrmRelatorioMovimentoContaCliente>(o); });
    semArgumentos("TfrmRelatorioAniversariantes", [](QWidget* o) { return std::make_unique<TfrmRelatorioAniversariantes>(o); });
    semArgumentos("TfrmRelatorioABC", [](QWidget* o) { return std::make_unique<TfrmRelatorioABC>(o); });
    semArgumentos("TfrmRelatorioABCPagamentos", [](QWidget* o) { return std::make_unique<TfrmRelatorioABCPagamentos>(o); });
    semArgumentos("TfrmAnalisefinanceira", [](QWidget* o) { return std::make_unique<TfrmAnalisefinanceira>(o); });
    // Every closing (counter, checkout, table, delivery) opens it for a credit sale.
    InstalaDialogoFiado();
}

}  // namespace vantre
