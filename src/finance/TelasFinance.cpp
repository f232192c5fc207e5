/*
 * Fills the screen registry with the finance dialogs: each entry pairs a class name, given as a
 * string, with a factory that builds the dialog when that name is opened. No screen is built here.
 * Screens reach the registry through RegistraTelaId, through semArgumentos, which ignores the
 * opener's arguments, or through RegistraTela directly when the arguments need unpacking. The
 * strings are the lookup keys, so renaming a class means changing its string and those who open it
 * together.
 */
#include "finance/TelasFinance.h"

#include <QDialog>

#include "finance/uAnalisefinanceira.h"
#include "finance/uControleContasPagar.h"
#include "finance/uControleContasReceber.h"
#include "finance/uControleContasReceberFiado.h"
#include "finance/uDetalheCliente.h"
#include "finance/uDetalheClienteMovimentoConta.h"
#include "finance/uDetalheConta.h"
#include "finance/uDetalheContaCorrente.h"
#include "finance/uGraficoVendas.h"
#include "finance/uLancamentocontas.h"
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
    // These lists are registered by name alone, with no screen type passed, so the string is all
    // that tells one list from another.
    for (const char* lista : {"TfrmConsCliente", "TfrmConsConta", "TfrmConsContaCorrente"}) RegistraConsultaCadastro(lista);
    RegistraTelaId<TfrmDetalheCliente>("TfrmDetalheCliente");
    RegistraTelaId<TfrmDetalheConta>("TfrmDetalheConta");
    RegistraTelaId<TfrmDetalheContaCorrente>("TfrmDetalheContaCorrente");
    // The screens opened without arguments (the ribbon's entries; the receivables of credit sales are also
    // the checkout's F10).
    auto semArgumentos = [](const char* classe, auto cria) {
        // The factory runs after semArgumentos has returned, so cria is captured by value; a
        // reference would dangle. The spelled-out return type lets a unique_ptr of the concrete
        // screen convert to unique_ptr<QDialog>.
        RegistraTela(classe, [cria](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> { return cria(owner); });
    };
    semArgumentos("TfrmControleContasPagar", [](QWidget* o) { return std::make_unique<TfrmControleContasPagar>(o); });
    semArgumentos("TfrmLancamentocontas", [](QWidget* o) { return std::make_unique<TfrmLancamentocontas>(o); });
    semArgumentos("TfrmControleContasReceberFiado",
                  [](QWidget* o) { return std::make_unique<TfrmControleContasReceberFiado>(o); });
    semArgumentos("TfrmControleContasReceber", [](QWidget* o) { return std::make_unique<TfrmControleContasReceber>(o); });
    // The customer register's account entry: the customer, then "C" (credit) or "D" (debit).
    RegistraTela("TfrmDetalheClienteMovimentoConta", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // The size checks keep short argument lists from being read past their end: {12, "D"}
        // opens customer 12 for a debit, {12} falls back to "C", and an empty list gives customer
        // 0 with "C".
        return std::make_unique<TfrmDetalheClienteMovimentoConta>(owner, a.size() > 1 ? a[1].AsString() : "C",
                                                                  a.empty() ? 0 : a[0].AsInteger());
    });
    // The sales reports on the report chosen at start (the ribbon's entries, the NF-e list's "Relatório").
    RegistraTelaId<TfrmRelatorioVendas>("TfrmRelatorioVendas");
    RegistraTelaId<TfrmGraficoVendas>("TfrmGraficoVendas");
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
