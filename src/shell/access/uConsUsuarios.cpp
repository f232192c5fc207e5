/*
 * Lists the users in a grid, searches them by name or login, and opens the detail form for a new
 * or the selected user. A search is stored in condicao_ and termo_, from which Reabre rebuilds the
 * query, so the refresh after the detail closes keeps the last search. Slots and key handling go
 * through RunGuarded, because an exception must not escape into Qt's event loop.
 */
#include "shell/access/uConsUsuarios.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Exception.h"
#include "base/Text.h"
#include "shell/access/uDetalheUsuario.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// The aliases garcom, entregador and status must match the field names given to SetColumns.
const char* const kSqlUsuarios =
    "select usu_001, usu_002, usu_003, case when b_funcao_garcom then 'SIM' else 'NÃO' end as garcom, "
    "case when b_funcao_entregador then 'SIM' else 'NÃO' end as entregador, fn_situacoes(sit_001) as status "
    "from usuarios";
}  // namespace

TfrmConsUsuarios::TfrmConsUsuarios(QWidget* owner) : TfrmModeloConsulta(owner) {
    setObjectName("frmConsUsuarios");
    setWindowTitle("Consulta de usuarios");
    cbCampoFiltro->clear();
    cbCampoFiltro->addItems({"Nome", "Login"});
    cbCampoFiltro->setCurrentIndex(0);
    edBusca->setPlaceholderText(QString::fromUtf8("Termo de busca:"));
    ckBuscaParcial = new QCheckBox("Busca por termo parcial", pnPrincipal);
    ckBuscaParcial->setObjectName("ckBuscaParcial");
    // The option goes in as the second row of the inherited panel, which works only if that panel
    // has a vertical box layout; otherwise the row is skipped.
    if (auto* v = qobject_cast<QVBoxLayout*>(pnPrincipal->layout())) {
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel("Buscando por:", pnPrincipal));
        h->addWidget(ckBuscaParcial);
        h->addStretch();
        v->insertLayout(1, h);
    }
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    edBusca->installEventFilter(this);
    cxGrid1->installEventFilter(this);
    Reabre();
    cxGrid1->SetDataSet(qrConsulta);
    cxGrid1->SetColumns({{"usu_001", "Código"},
                         {"usu_002", "Nome"},
                         {"usu_003", "Login"},
                         {"garcom", "Garçom"},
                         {"entregador", "Entregador"},
                         {"status", "Status"}});
}

void TfrmConsUsuarios::Reabre() {
    qrConsulta.Close();
    // The search condition is the second line's tail; its value travels as :termo.
    qrConsulta.SQL.Clear();
    qrConsulta.SQL.Add(kSqlUsuarios);
    // The constant true lets the condition start with "and", or be empty when nothing has been
    // searched.
    qrConsulta.SQL.Add("where true" + condicao_);
    qrConsulta.SQL.Add(" order by usu_002");
    // Without a search the text has no :termo, so there is no parameter to fill.
    if (TParam* p = qrConsulta.FindParam("termo")) *p = termo_;
    qrConsulta.Open();
    cxGrid1->Model().Reload();
}

void TfrmConsUsuarios::FormShow() {
    Reabre();
    edBusca->setFocus();
}

void TfrmConsUsuarios::showEvent(QShowEvent* event) {
    TfrmModeloConsulta::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

void TfrmConsUsuarios::btPesquisarClick() {
    const std::string termo = Trim(edBusca->text().toStdString());
    // The column name comes from two fixed texts and is the only part that varies in the SQL; the
    // typed term is bound as a value.
    const char* coluna = cbCampoFiltro->currentIndex() == 1 ? "usu_003" : "usu_002";
    condicao_ = std::string(" and upper(") + coluna + ") like upper(:termo) ";
    // Typing sil gives sil%, which matches the start of the field; with the partial option it
    // gives %sil%, which matches anywhere. An empty box gives a pattern that matches every name or
    // login that is not null.
    termo_ = (ckBuscaParcial->isChecked() ? "%" : "") + termo + "%";
    Reabre();
    if (cxGrid1->HasRows()) cxGrid1->SetCurrentRow(0);
}

void TfrmConsUsuarios::AbreDetalhe(int id) {
    // The form must be built inside the try, since its constructor throws EAbort when the
    // identification is refused.
    try {
        TfrmDetalheUsuario tela(this, id);
        ExibeModal(tela, "TfrmDetalheUsuario");
    } catch (const EAbort&) {
        // refused: its box was shown; the list still refreshes
    }
    Reabre();
    // The user just edited may be the logged-in one, whose name and login in the project record
    // would then be out of date.
    RecarregaPermissoesUsuario();
}

void TfrmConsUsuarios::btNovoClick() { AbreDetalhe(0); }

void TfrmConsUsuarios::abreCadastro() {
    if (!cxGrid1->HasRows() || cxGrid1->CurrentRow() < 0) return;
    AbreDetalhe(cxGrid1->CurrentValue("usu_001").AsInteger());
}

void TfrmConsUsuarios::RecarregaPermissoesUsuario() {
    // The stored password is a hash, so the user is read again by id instead of logging in again.
    TQuery q;
    // If the user is no longer active or has a date in dat_001_3, no row comes back and the
    // project record keeps its old values.
    if (!AbreSQL(q, "select usu_002, usu_003 from usuarios where usu_001=:id and sit_001=4 and dat_001_3 is null",
                 {ProjetoAtual().iUsuario}))
        return;
    ProjetoAtual().sUsuario = q.FieldByName("usu_002").AsString();
    ProjetoAtual().sLoginUsuario = q.FieldByName("usu_003").AsString();
}

bool TfrmConsUsuarios::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == cxGrid1) {
                RunGuarded([this] { abreCadastro(); });
                return true;
            }
            if (watched == edBusca) {
                // Focus leaves the search box before the search runs. Returning true afterwards
                // consumes the key, so the base class does not handle the same Enter again.
                focusNextChild();
                RunGuarded([this] { btPesquisarClick(); });
                return true;
            }
        }
    }
    return TfrmModeloConsulta::eventFilter(watched, event);
}

}  // namespace vantre
