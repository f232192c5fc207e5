#include "shell/tools/uConsCidade.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "base/Dialogs.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/ConsultasCadastro.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre {

namespace {
const TConsultaCadastro& Cidades() { return *ConsultaCadastro("TfrmConsCidade"); }
}  // namespace

TfrmConsCidade::TfrmConsCidade(QWidget* owner)
    : TfrmModeloConsultaTabelaUnica(owner, Cidades().Sql, Cidades().CamposVisiveis, Cidades().CamposFiltro,
                                    Cidades().Captions, Cidades().Padrao, Cidades().Filtro(), 0, 0) {
    setWindowTitle(QString::fromStdString(Cidades().Caption));
}

void TfrmConsCidade::btNovoClick() {
    TfrmDetalheCidade tela(this, 0);
    ExibeModal(tela, "TfrmDetalheCidade");
}

void TfrmConsCidade::btAbrirRegistroClick() {
    if (!cxGrid1->HasRows() || cxGrid1->CurrentRow() < 0) return;
    TfrmDetalheCidade tela(this, cxGrid1->CurrentValue("cid_001").AsInteger());
    ExibeModal(tela, "TfrmDetalheCidade");
    MontaConsulta();
}

TfrmDetalheCidade::TfrmDetalheCidade(QWidget* owner, int id_cidade)
    : TfrmModeloCadastroSimples(owner, "cid_001", "", id_cidade, true, true, true) {
    setObjectName("frmDetalheCidade");
    setWindowTitle("Cadastro de Cidade");
    auto* f = new QFormLayout(pnPrincipal);
    auto campo = [&](const char* nome, const char* rotulo) { return AdicionaCampoTexto(*f, nome, rotulo); };
    edCodigo = campo("edCodigo", "Código");
    edCodigo->setEnabled(false);
    edCidade = campo("edCidade", "Cidade");
    edIBGE = campo("edIBGE", "Código IBGE");
    cbEstado = new QComboBox(pnPrincipal);
    cbEstado->setObjectName("cbEstado");
    f->addRow("Estado", cbEstado);
    TQuery estados;
    AbreSQL(estados, "select est_001, est_003, est_002 from estados order by est_003");
    for (estados.First(); !estados.Eof(); estados.Next())
        cbEstado->addItem(QString::fromStdString(estados.Field(1).AsString() + " - " + estados.Field(2).AsString()),
                          QString::fromStdString(estados.Field(0).AsString()));
    Tabela = "cidades";
    SqlSelect = "select cid_001, cid_002, cid_003, est_001 from cidades where cid_001 = :cid_001";
    Vincula(edCodigo, "cid_001", "Código");
    Vincula(edCidade, "cid_002", "Cidade", true);
    Vincula(edIBGE, "cid_003", "Código IBGE");
    Vincula(cbEstado, "est_001", "Estado", true);
    resize(460, 260);
    Abre();
}

void TfrmDetalheCidade::NovoRegistro() {
    int estado = 26;
    if (!BuscaValorInteiro(estado,
                           " select est.est_001 from empresas emp  join cidades cid on (cid.cid_001 = emp.cid_001)  "
                           "join estados est on (est.est_001 = cid.est_001)  where emp.emp_001= :emp",
                           {ProjetoAtual().iEmp}, "", false))
        estado = 26;
    int proximo = 0;
    BuscaValorInteiro(proximo, "select coalesce(max(cid_001), 0) + 1 from cidades", {}, "", false);
    qrCadastro.SetValue("est_001", estado);
    qrCadastro.SetValue("cid_001", proximo);
}

void TfrmDetalheCidade::GravaRegistro(bool inserindo) {
    if (!inserindo) {
        TfrmModeloCadastroSimples::GravaRegistro(false);
        return;
    }
    // The code shown was a proposal: the row takes the highest code plus one inside the insert.
    const int64_t id = InsereComProximoId(ConexaoPadrao(), "cidades", "cid_001", {},
                                          {{"cid_002", qrCadastro.FieldValue("cid_002")},
                                           {"cid_003", qrCadastro.FieldValue("cid_003")},
                                           {"est_001", qrCadastro.FieldValue("est_001")}});
    qrCadastro.SetValue("cid_001", int(id));
}

void TfrmDetalheCidade::ExclusaoRecusada() {
    MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema!",
               "Atenção", DialogIcon::Error);
}

}  // namespace vantre
