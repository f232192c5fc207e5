/*
 * Describes one record of the table conta to the simple-record base form: its select, its bound
 * fields, the tables that refer to it and the defaults of a new record. The base form does the
 * reading and saving from that description.
 */
#include "finance/uDetalheConta.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>

#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TfrmDetalheConta::TfrmDetalheConta(QWidget* owner, int id_conta)
    : TfrmModeloCadastroSimples(owner, "id_conta", "id_situacao", id_conta, true, true, true) {
    setObjectName("frmDetalheConta");
    setWindowTitle("Cadastro de Contas");
    auto* f = new QFormLayout(pnPrincipal);
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 100);
    ckPagar = new QCheckBox("Utiliza em contas a Pagar", pnPrincipal);
    ckPagar->setObjectName("ckPagar");
    f->addRow(QString(), ckPagar);
    ckReceber = new QCheckBox("Utiliza em contas a Receber", pnPrincipal);
    ckReceber->setObjectName("ckReceber");
    f->addRow(QString(), ckReceber);
    Tabela = "conta";
    // Codes are numbered per company, so the code alone does not identify an account and both
    // columns are needed.
    SqlSelect = "select id_conta, id_empresa, descricao, b_pagar, b_receber, id_situacao from conta"
                " where id_conta = :id_conta and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_conta", "Código").Exibe();
    Vincula(edDescricao, "descricao", "Descrição", true);
    Vincula(ckPagar, "b_pagar", "Utiliza em contas a Pagar", true);
    Vincula(ckReceber, "b_receber", "Utiliza em contas a Receber", true);
    // The third argument is the company column of the referring table: emp_001 in formapgto,
    // id_empresa in the other two.
    Referencia("formapgto", "id_conta", "emp_001");
    Referencia("creceber", "id_conta", "id_empresa");
    Referencia("cpagar", "id_conta", "id_empresa");
    resize(440, 190);
    // Opening comes last because it relies on the table, select, bindings and references set
    // above.
    Abre();
}

void TfrmDetalheConta::NovoRegistro() {
    DefineCampo("id_conta", ProximoCodigo("conta", "id_conta", ProjetoAtual().iEmp, "id_empresa", ""));
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    // A new account starts usable on both sides, and the operator unticks what does not apply.
    DefineCampo("b_pagar", true);
    DefineCampo("b_receber", true);
    DefineCampo("id_situacao", 4);
}

}  // namespace vantre
