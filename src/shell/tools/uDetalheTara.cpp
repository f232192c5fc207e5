#include "shell/tools/uDetalheTara.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>

#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/ConsultasCadastro.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"

namespace vantre {

namespace {
const TConsultaCadastro& Taras() { return *ConsultaCadastro("TfrmConsTara"); }
}  // namespace

TfrmConsTara::TfrmConsTara(QWidget* owner)
    : TfrmModeloConsultaTabelaUnica(owner, Taras().Sql, Taras().CamposVisiveis, Taras().CamposFiltro,
                                    Taras().Captions, Taras().Padrao, Taras().Filtro(), 0, 0) {
    setWindowTitle(QString::fromStdString(Taras().Caption));
}

void TfrmConsTara::btNovoClick() {
    TfrmDetalheTara tela(this, 0);
    ExibeModal(tela, "TfrmDetalheTara");
    MontaConsulta();
}

void TfrmConsTara::btAbrirRegistroClick() {
    if (!cxGrid1->HasRows() || cxGrid1->CurrentRow() < 0) return;
    TfrmDetalheTara tela(this, cxGrid1->CurrentValue("tar_001").AsInteger());
    ExibeModal(tela, "TfrmDetalheTara");
    MontaConsulta();
}

TfrmDetalheTara::TfrmDetalheTara(QWidget* owner, int id_tara)
    : TfrmModeloCadastroSimples(owner, "tar_001", "sit_001", id_tara, true, true, true) {
    setObjectName("frmDetalheTara");
    setWindowTitle("Cadastro de Taras");
    auto* f = new QFormLayout(pnPrincipal);
    auto campo = [&](const char* nome, const char* rotulo) { return AdicionaCampoTexto(*f, nome, rotulo); };
    edCodigo = campo("edCodigo", "Código");
    edCodigo->setEnabled(false);
    edDescricao = campo("edDescricao", "Descricao");
    edDescricao->setMaxLength(20);
    edPeso = campo("edPeso", "Tara (kg)");
    auto* v = new QDoubleValidator(0.0, 99999.999, 3, edPeso);
    v->setNotation(QDoubleValidator::StandardNotation);
    v->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    edPeso->setValidator(v);  // the minus key is refused
    Tabela = "tara";
    SqlSelect = "select tar_001, emp_001, descricao, peso, sit_001 from tara where tar_001 = :tar_001 and "
                "emp_001 = :id_empresa";
    Vincula(edCodigo, "tar_001", "Código");
    Vincula(edDescricao, "descricao", "Descricao", true);
    Vincula(edPeso, "peso", "Tara (kg)");
    resize(420, 200);
    Abre();
}

void TfrmDetalheTara::NovoRegistro() {
    qrCadastro.SetValue("tar_001", ProximoCodigo("tara", "tar_001", ProjetoAtual().iEmp, "emp_001", ""));
    qrCadastro.SetValue("emp_001", ProjetoAtual().iEmp);
    qrCadastro.SetValue("sit_001", 4);
}

void TfrmDetalheTara::GravaRegistro(bool inserindo) {
    if (!inserindo) {
        TfrmModeloCadastroSimples::GravaRegistro(false);
        return;
    }
    // The code shown was a proposal: the row takes the company's highest plus one inside the insert.
    const int64_t id = InsereComProximoId(ConexaoPadrao(), "tara", "tar_001", {{"emp_001", ProjetoAtual().iEmp}},
                                          {{"descricao", qrCadastro.FieldValue("descricao")},
                                           {"peso", qrCadastro.FieldValue("peso").IsEmpty() ? Variant(0.0)
                                                                                            : qrCadastro.FieldValue("peso")},
                                           {"sit_001", 4}});
    qrCadastro.SetValue("tar_001", int(id));
}

}  // namespace vantre
