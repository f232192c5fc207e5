/*
 * Builds the edit form of one neighbourhood, binding three editors to columns of the table bairro
 * and leaving loading and storing to the base form. The constructor describes the table, its
 * select and its bindings, then opens the record. NovoRegistro fills a new record's fields, and
 * btSalvarClick checks the edited values before it hands over to the base save. Company and user
 * come from ProjetoAtual().
 */
#include "service/delivery/uDetalheBairro.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Clock.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/DAZaEnterTab.h"
#include "ui/Edits.h"

namespace vantre {

// The select filters by code and company together, so the same code may exist in two companies.
// Abre() stays last because the table, select, bindings and reference must be in place before the
// record opens.
TfrmDetalheBairro::TfrmDetalheBairro(QWidget* owner, int id_bairro)
    : TfrmModeloCadastroSimples(owner, "bai_001", "sit_001", id_bairro, true, true, true) {
    setObjectName("frmDetalheBairro");
    setWindowTitle("Cadastro de Bairros");
    auto* f = new QFormLayout(pnPrincipal);
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edBairro = AdicionaCampoTexto(*f, "edBairro", "Bairro", 60);
    edTaxa = new TMoneyEdit(pnPrincipal, 2);
    edTaxa->setObjectName("edTaxa");
    SemNegativo(edTaxa);
    f->addRow("Taxa", edTaxa);
    QWidget::setTabOrder(edTaxa, btSalvar);

    Tabela = "bairro";
    SqlSelect = "select bai_001, emp_001, bai_002, bai_003, sit_001, usu_001_1, dat_001_1, usu_001_2, dat_001_2,"
                " usu_001_3, dat_001_3, cast(fn_situacoes(sit_001) as varchar(100)) as status_desc from bairro"
                " where bai_001 = :bai_001 and emp_001 = :id_empresa";
    Vincula(edCodigo, "bai_001", "Código").Exibe();
    Vincula(edBairro, "bai_002", "Bairro");
    Vincula(edTaxa, "bai_003", "Taxa");
    // Customers point to their neighbourhood without a foreign key: one in use is inactivated.
    Referencia("clientes", "bai_001", "emp_001");
    resize(420, 170);
    Abre();
}

// The creation user and time are set here, so btSalvarClick stamps only changes.
void TfrmDetalheBairro::NovoRegistro() {
    DefineCampo("bai_001", ProximoCodigo("bairro", "bai_001", ProjetoAtual().iEmp, "emp_001", ""));
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    DefineCampo("sit_001", 4);
    DefineCampo("usu_001_1", ProjetoAtual().iUsuario);
    DefineCampo("dat_001_1", Clock::Now());
}

// The name takes the focus only once the base form has accepted the new record.
bool TfrmDetalheBairro::btNovoClick() {
    if (!TfrmModeloCadastroSimples::btNovoClick()) return false;
    edBairro->setFocus();
    return true;
}

bool TfrmDetalheBairro::btEditarClick() {
    if (!TfrmModeloCadastroSimples::btEditarClick()) return false;
    edBairro->setFocus();
    return true;
}

// PostaEditores runs before the checks because they read the record's fields, not the editors. A
// name of three spaces trims to nothing and is refused; a fee of -0.01 is refused as negative. Any
// refusal returns before the change stamp and the base save.
bool TfrmDetalheBairro::btSalvarClick() {
    TDAZaEnterTab::FocusNextControl(focusWidget() ? focusWidget() : edBairro);
    if (!EmEdicao()) return false;
    if (!PostaEditores()) return false;
    if (Trim(Campo("bai_002").AsString()).empty()) return Recusa("Descrição não informada!", edBairro);
    if (Campo("bai_003").IsEmpty()) return Recusa("Taxa não informada!", edTaxa);
    if (Campo("bai_003").AsFloat() < 0) return Recusa("A taxa de entrega não pode ser negativa!", edTaxa);
    if (Estado() == TEstado::Editando) {
        DefineCampo("usu_001_2", ProjetoAtual().iUsuario);
        DefineCampo("dat_001_2", Clock::Now());
    }
    return TfrmModeloCadastroSimples::btSalvarClick();
}

}  // namespace vantre
