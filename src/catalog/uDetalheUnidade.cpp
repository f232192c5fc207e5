/*
 * Edits one row of unidades for the current company. The constructor names the table, select,
 * bound fields and referring tables for the base form, then opens the record. NovoRegistro gives a
 * new row its key, company, situation, user and time.
 */
#include "catalog/uDetalheUnidade.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/Clock.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TfrmDetalheUnidade::TfrmDetalheUnidade(QWidget* owner, int id_unidade)
    : TfrmModeloCadastroSimples(owner, "uni_001", "sit_001", id_unidade, true, true, true) {
    setObjectName("frmDetalheUnidade");
    setWindowTitle("Cadastro de Unidade");
    auto* f = new QFormLayout(pnPrincipal);
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edUnidade = AdicionaCampoTexto(*f, "edUnidade", "Unidade", 15);
    edSigla = AdicionaCampoTexto(*f, "edSigla", "Sigla", 3);
    QWidget::setTabOrder(edSigla, btSalvar);
    Tabela = "unidades";
    // Also reads columns that have no field on screen; NovoRegistro sets several of them by name.
    SqlSelect = "select uni_001, emp_001, uni_002, uni_003, sit_001, usu_001_1, dat_001_1, usu_001_2, usu_001_3,"
                " dat_001_2, dat_001_3 from unidades where uni_001 = :uni_001 and emp_001 = :id_empresa";
    Vincula(edCodigo, "uni_001", "Código").Exibe();
    Vincula(edUnidade, "uni_002", "Unidade", true);
    Vincula(edSigla, "uni_003", "Sigla", true);
    Referencia("materiais", "uni_001", "emp_001");
    Referencia("composicao", "id_unidade", "id_empresa");
    resize(400, 180);
    Abre();
}

void TfrmDetalheUnidade::NovoRegistro() {
    DefineCampo("uni_001", ProximoCodigo("unidades", "uni_001", ProjetoAtual().iEmp, "emp_001", ""));
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    // The label screen's "Somente Ativos" box filters the products' sit_001 by this same value.
    DefineCampo("sit_001", 4);
    DefineCampo("usu_001_1", ProjetoAtual().iUsuario);
    DefineCampo("dat_001_1", Clock::Now());
}

void TfrmDetalheUnidade::showEvent(QShowEvent* event) {
    TfrmModeloCadastroSimples::showEvent(event);
    // Set after the base class has handled the event. The code comes from NovoRegistro, so typing
    // starts at the name.
    edUnidade->setFocus();
}

}  // namespace vantre
