/*
 * Edits one row of nota_saida_duplicata in a dialog. The constructor builds the fields, binds them
 * to columns and opens the record, and NovoRegistro supplies the starting values of a new row.
 * Saving and cancelling go through the base class first and then close the dialog, with Tag set to
 * 1 only after a successful save.
 */
#include "invoices/uDetalheNotaSaidaDuplicata.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Clock.h"
#include "invoices/FilhasNota.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"

namespace vantre {

TfrmDetalheNotaSaidaDuplicata::TfrmDetalheNotaSaidaDuplicata(QWidget* sender, int id_nota, int id_tabela)
    : TfrmModeloCadastroSimples(sender, "item", "id_situacao", id_tabela, false, false, false, "id_nota_saida", id_nota),
      id_nota_(id_nota) {
    setObjectName("frmDetalheNotaSaidaDuplicata");
    setWindowTitle(QString::fromUtf8("Nota Fiscal de Saída - Duplicata"));
    auto* f = new QFormLayout(pnPrincipal);
    edNumeroDuplicata = AdicionaCampoTexto(*f, "edNumeroDuplicata", "Número Duplicata", 20);
    edItem = AdicionaCampoTexto(*f, "edItem", "Item");
    edDataVencimento = new TDateEdit(pnPrincipal);
    edDataVencimento->setObjectName("edDataVencimento");
    f->addRow("Data Vencimento", edDataVencimento);
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    f->addRow("Valor", edValor);
    SemNegativo(edValor);
    btNovo->setVisible(false);
    btEditar->setVisible(false);
    btExcluir->setVisible(false);

    Tabela = "nota_saida_duplicata";
    // The key is the invoice, the company and an item number that NovoRegistro works out, so the
    // form fills in all three itself.
    ChaveDefinidaPelaTela = true;
    SqlSelect = "select id_nota_saida, id_empresa, item, numero_duplicata, data_vencimento, valor, id_situacao"
                " from nota_saida_duplicata where item = :item and id_nota_saida = :id_nota_saida"
                " and id_empresa = :id_empresa";
    Vincula(edNumeroDuplicata, "numero_duplicata", "Número Duplicata", true);
    Vincula(edItem, "item", "Item").Exibe();
    Vincula(edDataVencimento, "data_vencimento", "Data Vencimento", true).Mascara("dd/mm/yyyy");
    Vincula(edValor, "valor", "Valor", true).Mascara("#,##0.00");
    Faixa("valor", "Valor", 0, 9999999);
    // Zero is refused as well as a negative amount: 0.00 fails this check while 0.01 passes.
    Verificacao([this] {
        if (Campo("valor").AsFloat() <= 0) return Recusa("Valor inválido", edValor, "Atenção", DialogIcon::Information);
        return true;
    });
    resize(420, 220);
    // Table, query, bindings and checks are in place before the record is opened; an existing row
    // then goes straight into editing.
    Abre();
    if (id_tabela != 0 && TemRegistro()) EditaRegistro();
}

void TfrmDetalheNotaSaidaDuplicata::NovoRegistro() {
    DefineCampo("id_nota_saida", id_nota_);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("item", ProximoItemNota("nota_saida_duplicata", id_nota_, ProjetoAtual().iEmp));
    DefineCampo("id_situacao", 4);
    DefineCampo("data_vencimento", DateOf(Clock::Now()));
    DefineCampo("valor", RestanteNota("nota_saida_duplicata", "valor", id_nota_, ProjetoAtual().iEmp));
}

// A refused save returns before Tag and accept(), so the dialog stays open with what was typed.
bool TfrmDetalheNotaSaidaDuplicata::btSalvarClick() {
    if (!TfrmModeloCadastroSimples::btSalvarClick()) return false;
    Tag = 1;
    accept();
    return true;
}

void TfrmDetalheNotaSaidaDuplicata::btCancelarClick() {
    TfrmModeloCadastroSimples::btCancelarClick();
    reject();
}

}  // namespace vantre
