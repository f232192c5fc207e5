/*
 * Tells the screen registry how to build the screens for tables, tabs, touch service, preparation
 * and delivery. Most registrations pair a name, the same string as the class, with a lambda that
 * takes an owner and an array of variants and returns the new dialog in a unique_ptr, so its
 * caller owns the dialog. Arguments are positional, and some lambdas rearrange them to suit the
 * constructor. Missing trailing arguments get defaults through the shared helper arg. Two screens
 * go through the RegistraTelaId template instead, given only class and name.
 */
#include "service/TelasService.h"

#include <QDialog>

#include "service/mesa/uBloqueiocomanda.h"
#include "service/delivery/uConsBairro.h"
#include "service/mesa/uConsComandas.h"
#include "service/mesa/uConsMesas.h"
#include "service/delivery/uControleDelivery.h"
#include "service/delivery/uControleDeliverySelecaoEntregador.h"
#include "service/delivery/uControleDeliveryDetalheVenda.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/delivery/uControleDeliveryFinaliza.h"
#include "service/delivery/uControleDeliveryVendaAnterior.h"
#include "service/mesa/uControleMesa.h"
#include "service/mesa/uControleMesaFechamento.h"
#include "service/mesa/uControleMesaImpressaoCozinha.h"
#include "service/mesa/uControleMesaItensAcoes.h"
#include "service/mesa/uControleMesaJuntar.h"
#include "service/mesa/uControleMesaJuntarTransferir.h"
#include "service/mesa/uControleMesaPagamentoAntecipado.h"
#include "service/mesa/uControleMesaPagamentoAntecipadoNovo.h"
#include "service/mesa/uControleMesaPessoas.h"
#include "service/mesa/uControleMesaRelatorios.h"
#include "service/mesa/uControleMesaRenomear.h"
#include "service/mesa/uControleMesaReservar.h"
#include "service/mesa/uControleMesaUtilitarios.h"
#include "service/mesa/uControleMesaUtilitariosBalanca.h"
#include "service/delivery/uControleIFOOD.h"
#include "service/mesa/uControlemesalancamento.h"
#include "service/delivery/uDetalheBairro.h"
#include "service/mesa/uDetalheComandaNovo.h"
#include "service/mesa/uDetalheMesa.h"
#include "service/mesa/uDetalhesComanda.h"
#include "service/mesa/uFechamentoMesaComanda.h"
#include "service/mesa/uImportamesa.h"
#include "service/mesa/uImportamesaecomanda.h"
#include "service/mesa/uImportarcomanda.h"
#include "service/touch/uJuncaoefechamentocomanda.h"
#include "service/producao/uMonitorpreparo.h"
#include "service/producao/uResumodacasa.h"
#include "service/mesa/uTransferenciaiten.h"
#include "service/touch/uVendaTouch.h"
#include "service/touch/uVendaTouchAbertura.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "service/mesa/uVinculacaomesaeambiente.h"
#include "shell/forms/Telas.h"

namespace vantre {

// A lambda builds its dialog when it is run, not when it is registered. The strings are lookup
// keys: renaming one without the code that asks for it breaks the link, and the compiler cannot
// notice.
void RegistraTelasService() {
    using Tela = std::unique_ptr<QDialog>;
    // Returns argument i, or padrao when the array is too short: {340} read at index 1 gives the
    // default. Only absence counts, so a value that is present but null is returned as it is. The
    // lambdas below capture this helper by copy, because a reference would dangle once this
    // function has returned.
    auto arg = [](const VariantArray& a, size_t i, Variant padrao = 0) { return a.size() > i ? a[i] : padrao; };
    // Arguments: id_venda, id_usuario, modoTela, ModoTouch, ModoTemporario, nro_item.
    RegistraTela("TfrmControleMesaItensAcoes", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The flags have no default of their own here, so an omitted one is read from the integer
        // 0 through AsBoolean. Only trailing arguments can be left out: passing nro_item requires
        // the five before it.
        return std::make_unique<TfrmControleMesaItensAcoes>(owner, arg(a, 0).AsInteger(), arg(a, 1).AsInteger(),
                                                            arg(a, 2).AsInteger(), arg(a, 3).AsBoolean(),
                                                            arg(a, 4).AsBoolean(), arg(a, 5).AsInteger());
    });
    // Arguments: id_venda, modo_touch.
    RegistraTela("TfrmControleMesaPagamentoAntecipado", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmControleMesaPagamentoAntecipado>(owner, arg(a, 0).AsInteger(),
                                                                     arg(a, 1, false).AsBoolean());
    });
    // Arguments: id_venda, id_usuario, valor_maximo, modo_touch.
    RegistraTela("TfrmControleMesaPagamentoAntecipadoNovo", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // valor_maximo defaults to 0.0 rather than the integer 0, which matches the AsFloat that
        // reads it.
        return std::make_unique<TfrmControleMesaPagamentoAntecipadoNovo>(
            owner, arg(a, 0).AsInteger(), arg(a, 1).AsInteger(), arg(a, 2, 0.0).AsFloat(), arg(a, 3, false).AsBoolean());
    });
    // Arguments: the kind ("M" tables, any other tabs).
    RegistraTela("TfrmControleMesa", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // With an empty array the kind is "M", so a caller that wants the tables may pass nothing.
        return std::make_unique<TfrmControleMesa>(owner, arg(a, 0, "M").AsString());
    });
    // Arguments: kind, number.
    RegistraTela("TfrmControlemesalancamento", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The kind alone is accepted; the number is then 0.
        return std::make_unique<TfrmControlemesalancamento>(owner, arg(a, 0, "M").AsString(), arg(a, 1).AsInteger());
    });
    // Arguments: id_venda.
    RegistraTela("TfrmControleMesaImpressaoCozinha", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmControleMesaImpressaoCozinha>(owner, arg(a, 0).AsInteger());
    });
    // Arguments: id_venda, the sale's kind.
    RegistraTela("TfrmImportamesaecomanda", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // This screen gets its input through fields, so its constructor runs before id_venda and
        // tipo_venda hold the caller's values. Code that depends on them has to run later than
        // construction.
        auto t = std::make_unique<TfrmImportamesaecomanda>(owner);
        t->id_venda = arg(a, 0).AsInteger();
        t->tipo_venda = arg(a, 1, "M").AsString();
        // The local is moved and converted to unique_ptr<QDialog> by the return itself, so
        // ownership passes on without std::move.
        return t;
    });
    RegistraTela("TfrmConsMesas", [](QWidget* owner, const VariantArray&) -> Tela {
        // Where a screen takes no arguments the array parameter is unnamed, and anything a caller
        // passes is ignored.
        return std::make_unique<TfrmConsMesas>(owner);
    });
    RegistraTela("TfrmDetalheMesa", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmDetalheMesa>(owner);
    });
    RegistraTela("TfrmConsComanda", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmConsComanda>(owner);
    });
    // Arguments: com_001 (0: a new tab).
    RegistraTela("TfrmDetalheComandaNovo", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // An omitted id is 0 as well, so a call without arguments also means a new tab.
        return std::make_unique<TfrmDetalheComandaNovo>(owner, arg(a, 0).AsInteger());
    });
    RegistraTela("TfrmDetalheComanda", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmDetalheComanda>(owner);
    });
    RegistraTela("TfrmControleMesaUtilitarios", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmControleMesaUtilitarios>(owner);
    });
    RegistraTela("TfrmControleMesaUtilitariosBalanca", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmControleMesaUtilitariosBalanca>(owner);
    });
    // Arguments: the mode (1 production, 2 delivery).
    RegistraTela("TfrmMonitorpreparo", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // An omitted mode becomes 1, because the 0 that arg would otherwise supply is neither of
        // the two modes.
        return std::make_unique<TfrmMonitorpreparo>(owner, arg(a, 0, 1).AsInteger());
    });
    // Arguments: id_venda, modo_touch.
    RegistraTela("TfrmControleMesaFechamento", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmControleMesaFechamento>(owner, arg(a, 0).AsInteger(), arg(a, 1, false).AsBoolean());
    });
    RegistraTela("TfrmResumodacasa", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmResumodacasa>(owner);
    });
    // Arguments: kind, number (as the table actions pass them).
    RegistraTela("TfrmFechamentoMesaComanda", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The array order is the reverse of the constructor's: {"M", 12} passes 12 first and "M"
        // second.
        return std::make_unique<TfrmFechamentoMesaComanda>(owner, arg(a, 1).AsInteger(), arg(a, 0, "M").AsString());
    });
    RegistraTela("TfrmControleMesaRelatorios", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmControleMesaRelatorios>(owner);
    });
    InstalaPrefechamentoMobile();
    // Arguments: id_venda (0: a new order), id_cliente, tipo_venda, visualizar_somente.
    RegistraTela("TfrmControleDeliveryDetalheVenda", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // An omitted tipo_venda means "D", whereas the table and tab screens fall back to "M".
        // With an empty array both ids are 0 and visualizar_somente is false.
        return std::make_unique<TfrmControleDeliveryDetalheVenda>(owner, arg(a, 0).AsInteger(), arg(a, 1).AsInteger(),
                                                                  arg(a, 2, "D").AsString(), arg(a, 3, false).AsBoolean());
    });
    // Arguments: id_venda, concluir_venda.
    RegistraTela("TfrmControleDeliveryFechamento", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // concluir_venda has to be passed to be true; a call with the id alone gets false.
        return std::make_unique<TfrmControleDeliveryFechamento>(owner, arg(a, 0).AsInteger(), arg(a, 1, false).AsBoolean());
    });
    // Arguments: id_venda.
    RegistraTela("TfrmControleDeliveryFinaliza", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmControleDeliveryFinaliza>(owner, arg(a, 0).AsInteger());
    });
    // Arguments: id_cliente, id_venda_atual.
    RegistraTela("TfrmControleDeliveryVendaAnterior", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // Both ids are integers, so the compiler would not notice them swapped: the client comes
        // first, the current sale second.
        return std::make_unique<TfrmControleDeliveryVendaAnterior>(owner, arg(a, 0).AsInteger(), arg(a, 1).AsInteger());
    });
    // Arguments: id_usuario_tranferencia, modo_tela, nro_mesa, id_venda (as the table actions pass them).
    RegistraTela("TfrmControleMesaJuntarTransferir", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The indexes run backwards from 3 to 0 to fit the constructor: {7, 2, 15, 340} becomes
        // id_venda 340, nro_mesa 15, modo_tela 2 and id_usuario_tranferencia 7. All four are read
        // as integers, so a mix-up still compiles. An omitted modo_tela becomes 1, the others 0.
        return std::make_unique<TfrmControleMesaJuntarTransferir>(owner, arg(a, 3).AsInteger(), arg(a, 2).AsInteger(),
                                                                  arg(a, 1, 1).AsInteger(), arg(a, 0).AsInteger());
    });
    // Arguments: the main sale's id, its kind, its label, its total.
    RegistraTela("TfrmControleMesaJuntar", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The label and the total come from the caller; left out, they are an empty text and 0.0.
        return std::make_unique<TfrmControleMesaJuntar>(owner, arg(a, 0).AsInteger(), arg(a, 1, "M").AsString(),
                                                        arg(a, 2, "").AsString(), arg(a, 3, 0.0).AsFloat());
    });
    // Arguments: id_venda (the source sale).
    RegistraTela("TfrmTransferenciaitem", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmTransferenciaitem>(owner, arg(a, 0).AsInteger());
    });
    // Arguments: id_venda.
    RegistraTela("TfrmControleMesaRenomear", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmControleMesaRenomear>(owner, arg(a, 0).AsInteger());
    });
    // Arguments: the table's number.
    RegistraTela("TfrmControleMesaReservar", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The number is the table's, not a sale id as in the entry before; both are read as
        // integers, so passing the wrong one raises no type error.
        return std::make_unique<TfrmControleMesaReservar>(owner, arg(a, 0).AsInteger());
    });
    RegistraTela("TfrmVinculacaomesaeambiente", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmVinculacaomesaeambiente>(owner);
    });
    // Arguments: id_empresa, id_venda (as the table actions pass them).
    RegistraTela("TfrmControleMesaPessoas", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // The indexes are swapped for the constructor: {1, 340} passes sale 340 first and company
        // 1 second. With one argument the company is kept and the sale is 0.
        return std::make_unique<TfrmControleMesaPessoas>(owner, arg(a, 1).AsInteger(), arg(a, 0).AsInteger());
    });
    // The checkout's pickers of an account to import (results in their properties).
    RegistraTela("TfrmImportarcomanda", [](QWidget* owner, const VariantArray&) -> Tela {
        // The result stays in the dialog, so a caller must read it before the unique_ptr destroys
        // the object.
        return std::make_unique<TfrmImportarcomanda>(owner);
    });
    RegistraTela("TfrmImportamesa", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmImportamesa>(owner);
    });
    // Arguments: password required, covers required, mode (1 opening, 3 authorisation), right column.
    RegistraTela("TfrmVendaTouchAbertura", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        // Without arguments this is an opening that requires neither password nor covers, with an
        // empty text for the right column.
        return std::make_unique<TfrmVendaTouchAbertura>(owner, arg(a, 0, false).AsBoolean(), arg(a, 1, false).AsBoolean(),
                                                        arg(a, 2, 1).AsInteger(), arg(a, 3, "").AsString());
    });
    // Arguments: id_venda, id_garcom.
    RegistraTela("TfrmVendaTouchInsercao", [arg](QWidget* owner, const VariantArray& a) -> Tela {
        return std::make_unique<TfrmVendaTouchInsercao>(owner, arg(a, 0).AsInteger(), arg(a, 1).AsInteger());
    });
    // The cashier's desk for tabs.
    RegistraTela("TfrmJuncaoefechamentocomanda", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmJuncaoefechamentocomanda>(owner);
    });
    // The touch service map.
    RegistraTela("TfrmVendaTouch", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmVendaTouch>(owner);
    });
    RegistraTela("TfrmBloqueiocomanda", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmBloqueiocomanda>(owner);
    });
    // The online-order screen; its owner (the delivery monitor) holds the token in "sTokenIFood".
    RegistraTela("TfrmControleIFOOD", [](QWidget* owner, const VariantArray&) -> Tela {
        // The screen relies on its owner for the token, so the caller has to pass the delivery
        // monitor here rather than some other window.
        return std::make_unique<TfrmControleIFOOD>(owner);
    });
    // The delivery desk.
    RegistraTela("TfrmControleDelivery", [](QWidget* owner, const VariantArray&) -> Tela {
        return std::make_unique<TfrmControleDelivery>(owner);
    });
    // Arguments: id_venda.
    RegistraTelaId<TfrmControleDeliverySelecaoEntregador>("TfrmControleDeliverySelecaoEntregador");
    RegistraTela("TfrmConsBairro", [](QWidget* owner, const VariantArray&) -> Tela {
        // List and detail are registered separately: this one ignores its arguments, the next one
        // needs the record's id.
        return std::make_unique<TfrmConsBairro>(owner);
    });
    // Arguments: bai_001 (0: a new neighbourhood).
    RegistraTelaId<TfrmDetalheBairro>("TfrmDetalheBairro");
}

}  // namespace vantre
