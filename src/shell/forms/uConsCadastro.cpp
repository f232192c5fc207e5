/*
 * Drives a register list from one table entry, which supplies the query, columns, captions, filter
 * and record screen. Opening or adding a row goes through AbreRegistro, which shows the record
 * screen modally, so the list is read again only after that screen has closed.
 */
#include "shell/forms/uConsCadastro.h"

#include <QDialog>

#include "base/Exception.h"
#include "shell/forms/ConsultasCadastro.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre {

namespace {
// Throws instead of returning null, because the constructor dereferences the entry while still
// building its base class.
const TConsultaCadastro& Entrada(const std::string& classe) {
    const TConsultaCadastro* c = ConsultaCadastro(classe);
    if (!c) throw Exception("Lista de cadastro desconhecida: " + classe);
    return *c;
}
}  // namespace

TfrmConsCadastro::TfrmConsCadastro(QWidget* owner, const std::string& classe)
    : TfrmModeloConsultaTabelaUnica(owner, Entrada(classe).Sql, Entrada(classe).CamposVisiveis,
                                    Entrada(classe).CamposFiltro, Entrada(classe).Captions, Entrada(classe).Padrao,
                                    Entrada(classe).Filtro(), 0, 0),
      Consulta(Entrada(classe)) {
    // "TfrmClientes" becomes "frmClientes"; a name without the prefix is kept whole behind "frm".
    setObjectName(QString::fromStdString("frm" + classe.substr(classe.rfind("Tfrm") == 0 ? 4 : 0)));
    setWindowTitle(QString::fromStdString(Consulta.Caption));
}

void TfrmConsCadastro::AbreRegistro(int id) {
    if (Consulta.Detalhe.empty()) return;
    std::unique_ptr<QDialog> tela = CriaTela(Consulta.Detalhe, this, {id});
    if (tela) ExibeModal(*tela, Consulta.Detalhe);
}

void TfrmConsCadastro::btNovoClick() {
    AbreRegistro(0);
    // Re-reading after a new record depends on the entry, whereas opening an existing one re-reads
    // regardless.
    if (Consulta.AtualizaAposNovo) MontaConsulta();
}

void TfrmConsCadastro::btAbrirRegistroClick() {
    if (!cxGrid1->HasRows()) return;
    // With rows but no current one, the first row is opened.
    if (cxGrid1->CurrentRow() < 0) cxGrid1->SetCurrentRow(0);
    AbreRegistro(cxGrid1->CurrentValue(Consulta.Chave).AsInteger());
    MontaConsulta();
}

void RegistraConsultaCadastro(const std::string& classe) {
    // classe is captured by value, since the factory runs long after this call has returned.
    RegistraTela(classe, [classe](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmConsCadastro>(owner, classe);
    });
}

}  // namespace vantre
