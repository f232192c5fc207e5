/*
 * Lists the tabs of the current company and opens the screens that add, edit or generate them,
 * besides deleting one or all. The query, columns, filters and captions come from the definition
 * registered under "TfrmConsComanda", which the constructor hands to the base class. Each action
 * that goes ahead ends in MontaConsulta, so the grid is rebuilt from the database whatever the
 * screen or the deletion did.
 */
#include "service/mesa/uConsComandas.h"

#include <QPushButton>

#include "base/Dialogs.h"
#include "service/mesa/CadastroMesas.h"
#include "service/mesa/uDetalheComandaNovo.h"
#include "service/mesa/uDetalhesComanda.h"
#include "shell/db/Conexao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/ConsultasCadastro.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// The definition must be registered under this name before the form is built, since the result is
// dereferenced directly, already in the base class arguments.
const TConsultaCadastro& Comandas() { return *ConsultaCadastro("TfrmConsComanda"); }
}  // namespace

TfrmConsComanda::TfrmConsComanda(QWidget* owner)
    : TfrmModeloConsultaTabelaUnica(owner, Comandas().Sql, Comandas().CamposVisiveis, Comandas().CamposFiltro,
                                    Comandas().Captions, Comandas().Padrao, Comandas().Filtro(), 0, 0) {
    setObjectName("frmConsComanda");
    setWindowTitle(QString::fromStdString(Comandas().Caption));
    btExcluirTodos = AdicionaBotao("btExcluirTodos", "Excluir Todos");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btGerar = AdicionaBotao("btGerar", "Gerar");
    connect(btGerar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btExcluirTodos, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirTodosClick(); }); });
}

void TfrmConsComanda::btNovoClick() {
    // Code 0 stands for a new tab; btAbrirRegistroClick passes the selected com_001 to the same
    // screen instead.
    TfrmDetalheComandaNovo tela(this, 0);
    ExibeModal(tela, "TfrmDetalheComandaNovo");
    MontaConsulta();
}

void TfrmConsComanda::btAbrirRegistroClick() {
    // With a closed query, an empty grid or no current row there is no com_001 to read, so the
    // click does nothing.
    if (!qrConsulta.Active() || !cxGrid1->HasRows() || cxGrid1->CurrentRow() < 0) return;
    TfrmDetalheComandaNovo tela(this, cxGrid1->CurrentValue("com_001").AsInteger());
    ExibeModal(tela, "TfrmDetalheComandaNovo");
    MontaConsulta();
}

void TfrmConsComanda::btGerarClick() {
    TfrmDetalheComanda tela(this);
    ExibeModal(tela, "TfrmDetalheComanda");
    MontaConsulta();
}

void TfrmConsComanda::btExcluirClick() {
    if (!qrConsulta.Active() || !cxGrid1->HasRows() || cxGrid1->CurrentRow() < 0) return;
    ExcluiComanda(ConexaoPadrao(), ProjetoAtual().iEmp, cxGrid1->CurrentValue("com_001").AsInteger());
    MessageBox("Comanda excluída com sucesso!", "alerta", DialogIcon::Information);
    MontaConsulta();
}

void TfrmConsComanda::btExcluirTodosClick() {
    // Anything but Yes leaves before the deletion, which covers all the tabs of the current
    // company and not just the rows the filter shows.
    if (MessageBox("Confirma a exclusão de todas as comandas? Esta ação não pode ser desfeita.", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return;
    ExcluiComandas(ConexaoPadrao(), ProjetoAtual().iEmp);
    MessageBox("Todas as comandas foram excluidas com sucesso!", "alerta", DialogIcon::Information);
    MontaConsulta();
}

}  // namespace vantre
