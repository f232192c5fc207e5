/*
 * Shows the neighbourhood list and opens its records. The list's SQL, columns and filter come from
 * the shared registration, and the list is read again after the record screen closes, whatever its
 * result.
 */
#include "service/delivery/uConsBairro.h"

#include "service/delivery/uDetalheBairro.h"
#include "shell/forms/ConsultasCadastro.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre {

namespace {
const TConsultaCadastro& Bairros() { return *ConsultaCadastro("TfrmConsBairro"); }
}  // namespace

TfrmConsBairro::TfrmConsBairro(QWidget* owner)
    : TfrmModeloConsultaTabelaUnica(owner, Bairros().Sql, Bairros().CamposVisiveis, Bairros().CamposFiltro,
                                    Bairros().Captions, Bairros().Padrao, Bairros().Filtro(), 0, 0) {
    setObjectName("frmConsBairro");
    setWindowTitle("Bairro");
}

void TfrmConsBairro::btNovoClick() {
    TfrmDetalheBairro tela(this, 0);
    ExibeModal(tela, "TfrmDetalheBairro");
    MontaConsulta();
}

void TfrmConsBairro::btAbrirRegistroClick() {
    if (!qrConsulta.Active() || !cxGrid1->HasRows()) return;
    // With rows but none current, the first one is opened, since CurrentValue reads from the
    // current row.
    if (cxGrid1->CurrentRow() < 0) cxGrid1->SetCurrentRow(0);
    TfrmDetalheBairro tela(this, cxGrid1->CurrentValue("bai_001").AsInteger());
    ExibeModal(tela, "TfrmDetalheBairro");
    MontaConsulta();
}

}  // namespace vantre
