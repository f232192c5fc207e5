/*
 * Builds the editor of one document that an invoice refers to and supplies the starting values of
 * a new one. The constructor creates the controls, binds each to a column, adds the check on the
 * typed values and only then opens the row. Table, key column and titles come from `tipo`, so the
 * same steps serve outgoing and incoming invoices.
 */
#include "invoices/uDetalheNotaDocReferenciado.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Text.h"
#include "invoices/FilhasNota.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TfrmDetalheNotaDocReferenciado::TfrmDetalheNotaDocReferenciado(QWidget* sender, const TipoNota& tipo_nota, int id_nota,
                                                               int id_tabela)
    : TfrmCadastroFilhaNota(sender, tipo_nota, id_nota, id_tabela) {
    // The first four characters of the class name are dropped: a name "TfrmX" gives the object
    // name "frmX".
    setObjectName(QString("frm") + QString(tipo.classe_doc).mid(4));
    setWindowTitle(QString::fromUtf8(tipo.titulo_doc));
    auto* f = new QFormLayout(pnPrincipal);
    edItem = AdicionaCampoTexto(*f, "edItem", "Item");
    cbTipoDoc = new QComboBox(pnPrincipal);
    cbTipoDoc->setObjectName("cbTipoDoc");
    f->addRow(QString::fromUtf8("Tipo de documento refrenciado"), cbTipoDoc);
    PreencheLista(cbTipoDoc, {{"SAT / NFe", std::string("NFE")}, {"Cupom fiscal (ECF)", std::string("ECF")}});
    edChaveNFe = AdicionaCampoTexto(*f, "edChaveNFe", "Chave SAT / NFe / NFCe", 44);
    // The pattern also accepts an empty text, so a coupon can leave the key blank; the length is
    // tested in the check below.
    edChaveNFe->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edChaveNFe));
    edNumeroECF = AdicionaCampoTexto(*f, "edNumeroECF", "Número do ECF", 9);
    edNumeroCupomECF = AdicionaCampoTexto(*f, "edNumeroCupomECF", "Número do Cupom (COO)", 9);
    for (QLineEdit* e : {edNumeroECF, edNumeroCupomECF})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));

    Tabela = tipo.doc_referenciado;
    ChaveDefinidaPelaTela = true;
    const std::string chave = tipo.chave;
    // The item number repeats from one invoice to the next, so a row is found by item, invoice and
    // company together. `Tabela` has to be set before this text is built.
    SqlSelect = "select " + chave + ", id_empresa, item, tipo_doc, chave_nfe, numero_ecf, numero_cupom_ecf, id_situacao"
                " from " + Tabela + " where item = :item and " + chave + " = :" + chave + " and id_empresa = :id_empresa";
    Vincula(edItem, "item", "Item").Exibe();
    // The incoming screen's fields carry no labels: its required-field message names the column.
    Vincula(cbTipoDoc, "tipo_doc", tipo.entrada ? "tipo_doc" : "Tipo de documento refrenciado", true);
    Vincula(edChaveNFe, "chave_nfe", "Chave SAT / NFe / NFCe");
    Vincula(edNumeroECF, "numero_ecf", "Número do ECF");
    Vincula(edNumeroCupomECF, "numero_cupom_ecf", "Número do Cupom (COO)");
    Verificacao([this] {
        // A type other than "NFE" counts as a coupon and needs both numbers from 1 up; the key is
        // then not looked at. For "NFE" a key of 43 characters is refused and one of 44 passes.
        if (Campo("tipo_doc").AsString() != "NFE") {
            if (Campo("numero_ecf").AsInteger() < 1) return Recusa("Informe o número do ECF!", edNumeroECF, "Atenção",
                                                                    DialogIcon::Information);
            if (Campo("numero_cupom_ecf").AsInteger() < 1)
                return Recusa("Informe o número do cupom!", edNumeroCupomECF, "Atenção", DialogIcon::Information);
        } else if (Trim(Campo("chave_nfe").AsString()).size() < 44) {
            return Recusa("A chave da NFe/SAT é inválida!", edChaveNFe, "Atenção", DialogIcon::Information);
        }
        return true;
    });
    resize(460, 220);
    Abre();
    // An existing row opens ready for typing; with `id_tabela` 0 the values come from
    // NovoRegistro.
    if (id_tabela != 0 && TemRegistro()) EditaRegistro();
}

void TfrmDetalheNotaDocReferenciado::NovoRegistro() {
    DefineCampo(tipo.chave, id_nota_);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    // The item is numbered within this invoice and company, the same scope the select uses.
    DefineCampo("item", ProximoItemNota(tipo.doc_referenciado, id_nota_, ProjetoAtual().iEmp));
    DefineCampo("id_situacao", 4);
    DefineCampo("tipo_doc", std::string("NFE"));
}

}  // namespace vantre
