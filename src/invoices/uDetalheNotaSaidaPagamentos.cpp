/*
 * Edits one row of nota_saida_pagamentos, identified by invoice, company and item number. The
 * constructor reads the payment forms once, into the combo and into formas_, and the latter
 * decides both whether the authorisation is shown and what a save demands. NovoRegistro gives a
 * new row its keys, item number and starting amount. Saving posts the editors, settles the
 * authorisation for the chosen form, lets the base class write the row and only then closes the
 * dialog.
 */
#include "invoices/uDetalheNotaSaidaPagamentos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Text.h"
#include "invoices/FilhasNota.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"

namespace vantre {

TfrmDetalheNotaSaidaPagamentos::TfrmDetalheNotaSaidaPagamentos(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, "item", "", id_tabela, false, false, false, "id_nota_saida", id_nota),
      id_nota_(id_nota) {
    setObjectName("frmDetalheNotaSaidaPagamentos");
    setWindowTitle(QString::fromUtf8("Nota Fiscal de Saída - Pagamentos"));
    auto* f = new QFormLayout(pnPrincipal);
    edItem = AdicionaCampoTexto(*f, "edItem", "Item");
    cbForma = new QComboBox(pnPrincipal);
    cbForma->setObjectName("cbForma");
    f->addRow("Forma de Pagamento", cbForma);
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    f->addRow("Valor", edValor);
    SemNegativo(edValor);
    lbAutorizacao = new QLabel(QString::fromUtf8("Autorização Operação"), pnPrincipal);
    edAutorizacao = new QLineEdit(pnPrincipal);
    edAutorizacao->setObjectName("edAutorizacao");
    edAutorizacao->setMaxLength(20);
    f->addRow(lbAutorizacao, edAutorizacao);
    btNovo->setVisible(false);
    btEditar->setVisible(false);
    btExcluir->setVisible(false);

    ItensLista itens;
    TQuery q;
    AbreSQL(q,
            "select for_001, for_002, coalesce(cnpjcred, '') as cnpjcred, coalesce(sfi_codigo, 0) as sfi_codigo,"
            " coalesce(tipo_integracao, 0) as tipo_integracao from formapgto where emp_001 = :emp and sit_001 = 4"
            " and not coalesce(b_devolucao, false) order by for_001",
            {ProjetoAtual().iEmp});
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("for_001").AsInteger();
        const int sfi = q.FieldByName("sfi_codigo").AsInteger();
        // A form counts as a card only with tipo_integracao 1 and sfi_codigo 3 or 4: sfi_codigo 3
        // with a null tipo_integracao, read as 0, asks for no authorisation.
        formas_[id] = {Trim(q.FieldByName("cnpjcred").AsString()),
                       q.FieldByName("tipo_integracao").AsInteger() == 1 && (sfi == 3 || sfi == 4)};
        itens.push_back({q.FieldByName("for_002").AsString(), id});
    }
    PreencheLista(cbForma, itens);

    Tabela = "nota_saida_pagamentos";
    ChaveDefinidaPelaTela = true;
    SqlSelect = "select id_nota_saida, id_empresa, item, id_forma, valor, autorizacao from nota_saida_pagamentos"
                " where item = :item and id_nota_saida = :id_nota_saida and id_empresa = :id_empresa";
    Vincula(edItem, "item", "Item").Exibe();
    Vincula(cbForma, "id_forma", "Forma de Pagamento", true);
    Vincula(edValor, "valor", "Valor", true).Mascara("###,###,##0.00");
    Vincula(edAutorizacao, "autorizacao", "Autorização Operação");
    Faixa("valor", "Valor", 0, 9999999);
    RegraCampo("id_forma", [this] { MostraAutorizacao(); });
    // A zero amount is refused here as well as a negative one, so 0.01 is the smallest value the
    // mask can show that passes.
    Verificacao([this] {
        if (Campo("valor").AsFloat() <= 0) return Recusa("Valor inválido!", edValor, "Atenção", DialogIcon::Information);
        return true;
    });
    resize(420, 220);
    Abre();
    // The edit button is hidden, so an existing row has to enter editing by itself.
    if (id_tabela != 0 && TemRegistro()) EditaRegistro();
    MostraAutorizacao();
}

void TfrmDetalheNotaSaidaPagamentos::MostraAutorizacao() {
    // An id the constructor's query did not return is treated as a form that is not a card, and
    // the authorisation stays hidden.
    auto it = formas_.find(Campo("id_forma").AsInteger());
    const bool cartao = it != formas_.end() && it->second.cartao;
    lbAutorizacao->setVisible(cartao);
    edAutorizacao->setVisible(cartao);
}

void TfrmDetalheNotaSaidaPagamentos::NovoRegistro() {
    DefineCampo("id_nota_saida", id_nota_);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("item", ProximoItemNota("nota_saida_pagamentos", id_nota_, ProjetoAtual().iEmp));
    DefineCampo("valor", RestanteNota("nota_saida_pagamentos", "valor", id_nota_, ProjetoAtual().iEmp));
}

bool TfrmDetalheNotaSaidaPagamentos::btSalvarClick() {
    // The editors are posted first because the checks below read the fields, not the widgets.
    if (!PostaEditores()) return false;
    auto it = formas_.find(Campo("id_forma").AsInteger());
    const bool cartao = it != formas_.end() && it->second.cartao;
    if (!cartao) {
        // An authorisation typed before switching to another kind of form is no longer visible, so
        // it is cleared rather than saved unseen.
        if (!Campo("autorizacao").IsEmpty()) DefineCampo("autorizacao", Variant(Null));
    } else {
        if (Trim(Campo("autorizacao").AsString()).empty())
            return Recusa("Informe a Autorização de Operação!", edAutorizacao, "Atenção", DialogIcon::Information);
        // The iterator can be dereferenced because cartao is true only when the form was found.
        if (it->second.cnpjCred.empty())
            return Recusa("CNPJ Credenciadora Cartão não cadastrado.\nVerifique o cadastro da forma de pagamento!",
                          cbForma, "Atenção", DialogIcon::Information);
    }
    // A save the base refuses leaves the dialog open, with Tag untouched.
    if (!TfrmModeloCadastroSimples::btSalvarClick()) return false;
    Tag = 1;
    accept();
    return true;
}

void TfrmDetalheNotaSaidaPagamentos::btCancelarClick() {
    TfrmModeloCadastroSimples::btCancelarClick();
    reject();
}

}  // namespace vantre
