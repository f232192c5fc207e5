/*
 * Links the class names of the sales and cash-register screens to functions that build them, so a
 * screen can be opened by name without its header. Each builder receives the owner and a list of
 * positional arguments and hands the new dialog over to its caller. A missing argument gets a
 * default here. The registration has to run before one of these names is opened.
 */
#include "sales/TelasSales.h"

#include <QDialog>

#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "sales/caixa/uCaixaLancaMovimento.h"
#include "sales/caixa/uCaixaStatus.h"
#include "sales/uChamaFiscal.h"
#include "sales/uControleDevolucaoConsultaVenda.h"
#include "sales/uPDV.h"
#include "sales/uPDVFechamento.h"
#include "sales/uPDVMenuFiscal.h"
#include "sales/uReimprimirCancelarCupom.h"
#include "sales/uVendaBalcao.h"
#include "sales/uVendaBalcaoTouch.h"
#include "sales/uVendaItemFracionadoTouch.h"
#include "shell/forms/Telas.h"

namespace vantre {

void RegistraTelasSales() {
    RegistraTela("TfrmPDVFechamento", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // The size is tested before each element is read, so a caller may pass the sale alone; the
        // flag is then false and the amount 0.
        return std::make_unique<TfrmPDVFechamento>(owner, a.size() > 0 ? a[0].AsInteger() : 0,
                                                   a.size() > 1 && a[1].AsBoolean(), a.size() > 2 ? a[2].AsFloat() : 0);
    });
    RegistraTela("TfrmChamaFiscal", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmChamaFiscal>(owner);
    });
    RegistraTela("TfrmPDVMenuFiscalECF", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmPDVMenuFiscalECF>(owner);
    });
    // No sale is passed in: the base class looks up the one left open at this workstation.
    RegistraTela("TfrmVendaBalcao", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmVendaBalcao>(owner);
    });
    RegistraTela("TfrmVendaBalcaoTouch", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmVendaBalcaoTouch>(owner);
    });
    RegistraTela("TfrmPDV", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmPDV>(owner);
    });
    // Arguments: charge the dearest part, 70 % for parts of different categories. The screen that
    // opens it reads its result through TResultadoFracionadoTouch.
    RegistraTela(kTelaFracionadoTouch, [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // Either flag may be left out and is then false.
        return std::make_unique<TfrmVendaItemFracionadoTouch>(owner, a.size() > 0 && a[0].AsBoolean(),
                                                              a.size() > 1 && a[1].AsBoolean());
    });
    RegistraTela("TfrmCaixaAberturaFechamento", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // The default applies to an empty argument list alone; an empty text passed as the
        // argument reaches the screen as it is.
        return std::make_unique<TfrmCaixaAberturaFechamento>(owner, a.empty() ? "A" : a[0].AsString());
    });
    RegistraTela("TfrmCaixaLancaMovimento", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // As above, "E" stands in only when no argument was given.
        return std::make_unique<TfrmCaixaLancaMovimento>(owner, a.empty() ? "E" : a[0].AsString());
    });
    // ("C" cancellation, "I" reprint; true: a sale picker showing only "Confirma"). The chosen sale
    // is the screen's property "id_venda" after a modal result of 1.
    RegistraTela("TfrmReimpressaoCupom", [](QWidget* owner, const VariantArray& a) -> std::unique_ptr<QDialog> {
        // Without arguments the screen opens for a reprint, so a cancellation has to be asked for
        // with "C".
        return std::make_unique<TfrmReimpressaoCupom>(owner, a.empty() ? "I" : a[0].AsString(),
                                                      a.size() > 1 && a[1].AsBoolean());
    });
    RegistraTela("TfrmControleDevolucaoConsultaVenda", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmControleDevolucaoConsultaVenda>(owner);
    });
    RegistraTela("TfrmCaixaStatus", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmCaixaStatus>(owner);
    });
}

}  // namespace vantre
