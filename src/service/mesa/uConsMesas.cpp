/*
 * Lists the tables in the shared single-table query form, whose SQL, columns and filter come from
 * the entry registered for this screen. Generating opens a modal window, and both delete buttons
 * lead to one routine that asks, deletes and reports how many tables stayed. Apart from a declined
 * delete, these paths end by running the list query again.
 */
#include "service/mesa/uConsMesas.h"

#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "service/mesa/CadastroMesas.h"
#include "service/mesa/uDetalheMesa.h"
#include "shell/db/Conexao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/ConsultasCadastro.h"
#include "shell/forms/Telas.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// The entry must exist under this name, as the result is dereferenced at once.
const TConsultaCadastro& Mesas() { return *ConsultaCadastro("TfrmConsMesas"); }
}  // namespace

TfrmConsMesas::TfrmConsMesas(QWidget* owner)
    : TfrmModeloConsultaTabelaUnica(owner, Mesas().Sql, Mesas().CamposVisiveis, Mesas().CamposFiltro,
                                    Mesas().Captions, Mesas().Padrao, Mesas().Filtro(), 0, 0) {
    setObjectName("frmConsMesas");
    setWindowTitle(QString::fromStdString(Mesas().Caption));
    btNovo->hide();
    btAbrirRegistro->hide();
    btExcluirTodos = AdicionaBotao("btExcluirTodos", "Excluir Todos");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btGerar = AdicionaBotao("btGerar", "Gerar");
    connect(btGerar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btExcluirTodos, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirTodosClick(); }); });
}

void TfrmConsMesas::btGerarClick() {
    TfrmDetalheMesa tela(this);
    ExibeModal(tela, "TfrmDetalheMesa");
    // Runs however the window was closed, so a cancelled generation also reloads the list.
    MontaConsulta();
}

// titulo heads only the closing message; the question keeps its own title.
void TfrmConsMesas::Exclui(const char* titulo) {
    if (MessageBox("Confirma a exclusão de todas as mesas? Esta ação não pode ser desfeita.", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return;
    int mantidas = 0;
    // mantidas comes back filled: 0 gives the plain success text, 3 gives the text saying that 3
    // tables were kept.
    ExcluiMesas(ConexaoPadrao(), ProjetoAtual().iEmp, mantidas);
    if (mantidas == 0)
        MessageBox("Todas as mesas foram excluidas com sucesso!", titulo, DialogIcon::Information);
    else
        MessageBox(Format("As mesas sem venda foram excluídas. %d mesa(s) com venda em aberto ou aguardando liberação "
                          "foram mantidas.",
                          {mantidas}),
                   titulo, DialogIcon::Information);
    MontaConsulta();
}

void TfrmConsMesas::btExcluirClick() { Exclui("Atenção"); }
void TfrmConsMesas::btExcluirTodosClick() { Exclui("alerta"); }

}  // namespace vantre
