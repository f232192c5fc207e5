/*
 * Builds the detail screen of one city and supplies what is particular to it. The constructor
 * creates the inputs, names the table and its select, ties each input to a column and ends by
 * opening the record. The two overrides give the starting values of a new city and the message for
 * a refused deletion. Inputs, select and starting values meet only through the column names, so a
 * renamed column has to change in all of them.
 */
#include "shell/tools/uConsCidade.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "base/Dialogs.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"

namespace vantre {

TfrmDetalheCidade::TfrmDetalheCidade(QWidget* owner, int id_cidade)
    : TfrmModeloCadastroSimples(owner, "cid_001", "", id_cidade, true, true, true) {
    setObjectName("frmDetalheCidade");
    setWindowTitle("Cadastro de Cidade");
    auto* f = new QFormLayout(pnPrincipal);
    auto campo = [&](const char* nome, const char* rotulo) { return AdicionaCampoTexto(*f, nome, rotulo); };
    edCodigo = campo("edCodigo", "Código");
    edCodigo->setEnabled(false);
    edCidade = campo("edCidade", "Cidade");
    edCidade->setMaxLength(75);
    edIBGE = campo("edIBGE", "Código IBGE");
    edIBGE->setMaxLength(7);
    cbEstado = new QComboBox(pnPrincipal);
    cbEstado->setObjectName("cbEstado");
    f->addRow("UF", cbEstado);
    // The select gives the state's key first and its text second, in the form "est_003 - est_002";
    // the key is what the est_001 binding below stores.
    PreencheListaSQL(cbEstado, "select est_001, est_003 || ' - ' || est_002 from estados order by est_003");
    Tabela = "cidades";
    SqlSelect = "select cid_001, cid_002, cid_003, est_001 from cidades where cid_001 = :cid_001";
    Vincula(edCodigo, "cid_001", "Código").Exibe();
    Vincula(edCidade, "cid_002", "Cidade", true);
    Vincula(edIBGE, "cid_003", "Código IBGE");
    Vincula(cbEstado, "est_001", "UF", true);
    // Tables that hold a city's key. The column name goes with each one because fornecedor calls
    // it id_cidade.
    for (const auto& [tabela, coluna] : {std::pair{"empresas", "cid_001"}, {"clientes", "cid_001"},
                                         {"fornecedor", "id_cidade"}, {"ceps", "cid_001"}})
        Referencia(tabela, coluna);
    resize(460, 260);
    // Comes last: the table, select, bindings and references must be in place before the record is
    // opened.
    Abre();
}

void TfrmDetalheCidade::NovoRegistro() {
    int estado = 26;
    // Suggests the state of the current company's own city. When the lookup fails, 26 is set
    // again, whatever the call left in the variable.
    if (!BuscaValorInteiro(estado,
                           " select est.est_001 from empresas emp  join cidades cid on (cid.cid_001 = emp.cid_001)  "
                           "join estados est on (est.est_001 = cid.est_001)  where emp.emp_001= :emp",
                           {ProjetoAtual().iEmp}, "", false))
        estado = 26;
    int proximo = 0;
    // The highest code plus one: 5400 gives 5401, and an empty table gives 1 through the coalesce.
    BuscaValorInteiro(proximo, "select coalesce(max(cid_001), 0) + 1 from cidades", {}, "", false);
    DefineCampo("est_001", estado);
    DefineCampo("cid_001", proximo);
}

void TfrmDetalheCidade::ExclusaoRecusada() {
    MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema!",
               "Atenção", DialogIcon::Error);
}

}  // namespace vantre
