/*
 * Builds the editor of one invoice instalment and proposes the values of a new one. The
 * constructor binds number, due date and value to the instalment table named by `tipo`, sets the
 * limits of the value and opens the row last, once query, bindings and checks are in place.
 */
#include "invoices/uDetalheNotaDuplicata.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Clock.h"
#include "invoices/FilhasNota.h"
#include "shell/db/uProjeto.h"
#include "ui/Edits.h"

namespace vantre {

TfrmDetalheNotaDuplicata::TfrmDetalheNotaDuplicata(QWidget* sender, const TipoNota& tipo_nota, int id_nota,
                                                   int id_tabela)
    : TfrmCadastroFilhaNota(sender, tipo_nota, id_nota, id_tabela) {
    setObjectName(QString("frm") + QString(tipo.classe_duplicata).mid(4));
    setWindowTitle(QString::fromUtf8(tipo.titulo_duplicata));
    auto* f = new QFormLayout(pnPrincipal);
    edNumeroDuplicata = AdicionaCampoTexto(*f, "edNumeroDuplicata", "Número Duplicata", 20);
    edItem = AdicionaCampoTexto(*f, "edItem", "Item");
    edDataVencimento = new TDateEdit(pnPrincipal);
    edDataVencimento->setObjectName("edDataVencimento");
    f->addRow("Data Vencimento", edDataVencimento);
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    f->addRow("Valor", edValor);
    // Stops a minus sign at the control, ahead of the range and the check on the field.
    SemNegativo(edValor);

    Tabela = tipo.duplicatas;
    ChaveDefinidaPelaTela = true;
    const std::string chave = tipo.chave;
    // Item, invoice key and company together pick one instalment, since item numbers start again
    // on each invoice.
    SqlSelect = "select " + chave + ", id_empresa, item, numero_duplicata, data_vencimento, valor, id_situacao from " +
                Tabela + " where item = :item and " + chave + " = :" + chave + " and id_empresa = :id_empresa";
    // The incoming screen's fields carry no labels: its required-field message names the column.
    auto rotulo = [this](const char* r, const char* coluna) { return tipo.entrada ? coluna : r; };
    Vincula(edNumeroDuplicata, "numero_duplicata", rotulo("Número Duplicata", "numero_duplicata"), true);
    Vincula(edItem, "item", "Item").Exibe();
    Vincula(edDataVencimento, "data_vencimento", rotulo("Data Vencimento", "data_vencimento"), true)
        .Mascara("dd/mm/yyyy");
    Vincula(edValor, "valor", rotulo("Valor", "valor"), true).Mascara("#,##0.00");
    Faixa("valor", "Valor", 0, 9999999);
    Verificacao([this] {
        // The range above starts at 0, but an instalment of zero is refused here: 0.00 fails and
        // 0.01 passes.
        if (Campo("valor").AsFloat() <= 0) return Recusa("Valor inválido", edValor, "Atenção", DialogIcon::Information);
        return true;
    });
    resize(420, 220);
    Abre();
    // Only a stored instalment that was found goes straight into editing; a new one has
    // `id_tabela` 0.
    if (id_tabela != 0 && TemRegistro()) EditaRegistro();
}

void TfrmDetalheNotaDuplicata::NovoRegistro() {
    DefineCampo(tipo.chave, id_nota_);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    // The next number is taken among this invoice's instalments in this company.
    DefineCampo("item", ProximoItemNota(tipo.duplicatas, id_nota_, ProjetoAtual().iEmp));
    DefineCampo("id_situacao", 4);
    DefineCampo("data_vencimento", DateOf(Clock::Now()));
    // Proposes the part of the invoice the other instalments do not cover yet: with a total of
    // 300.00 and one instalment of 100.00, the new one starts at 200.00. The operator can still
    // change it.
    DefineCampo("valor", RestanteNota(tipo.duplicatas, "valor", id_nota_, ProjetoAtual().iEmp));
}

}  // namespace vantre
