/*
 * Builds the report administration screens: a list of the rows in relatorios, a dialog for a
 * report's name and hierarchy, a dialog for the users blocked from it, and a tree from which a
 * user runs reports. The forms share one record, dtmGerador().qryRelatorio, which has to be loaded
 * or started before the detail dialog is built, because that dialog reads it in its constructor
 * and writes back into it when accepted. Storing the record is left to the form that opened the
 * dialog. The blocked users are kept as text in usuarios_emissao, which the permission dialog
 * writes and the tree's query searches.
 */
#include "shell/gerador/uGerador.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "report/ReportTemplate.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/gerador/udtmGerador.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Keeps empty pieces: "a||b" gives "a", "" and "b". An empty text gives one empty piece rather
// than none, which is why callers test for an empty text before splitting it.
std::vector<std::string> Divide(const std::string& texto, char sep) {
    std::vector<std::string> r(1);
    for (char c : texto) {
        if (c == sep) r.emplace_back();
        else r.back() += c;
    }
    return r;
}

// A file dialog of the program for the filter "Caption|*.ext".
std::string DialogoArquivo(QWidget* owner, bool salvar, const std::string& filtro) {
    // "Caption|*.ext" becomes "Caption (*.ext)", the form Qt expects; a filter without a bar is
    // passed on unchanged. A cancelled dialog comes back as an empty string, which Importar and
    // Exportar take as "do nothing".
    const auto bar = filtro.find('|');
    const QString f = bar == std::string::npos ? Q(filtro)
                                               : Q(filtro.substr(0, bar)) + " (" + Q(filtro.substr(bar + 1)) + ")";
    const QString nome = salvar ? QFileDialog::getSaveFileName(owner, {}, {}, f) : QFileDialog::getOpenFileName(owner, {}, {}, f);
    return nome.toStdString();
}

// Qt does not support exceptions leaving a slot, so f runs inside RunGuarded instead of being
// connected directly. The button is also the connection's context object, so the connection ends
// with it.
void Botao(QPushButton* b, const std::function<void()>& f) {
    QObject::connect(b, &QPushButton::clicked, b, [f] { RunGuarded(f); });
}

}  // namespace

// ---- TfrmGerador ----

TfrmGerador::TfrmGerador(QWidget* owner) : TfrmModelo(owner) {
    int id = 0;
    // Checked before any widget is made. Throwing from the constructor means that no form comes
    // into being for a user who fails the check.
    if (!ConfirmacaoSenha("b_permite_acesso_gerador_relatorio", id)) throw EAbort();
    setObjectName("frmGerador");
    setWindowTitle("Gerador de relatórios");
    resize(760, 480);
    auto* v = new QVBoxLayout(pnPrincipal);
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    v->addWidget(cxGrid1);
    btnSair = AdicionaBotao("btnSair", "Sair");
    btnExecutar = AdicionaBotao("btnExecutar", "Executar");
    btnPermissao = AdicionaBotao("btnPermissao", "Permissão");
    btnExportar = AdicionaBotao("btnExportar", "Exportar");
    btnImportar = AdicionaBotao("btnImportar", "Importar");
    btnExcluir = AdicionaBotao("btnExcluir", "Excluir");
    btnEditar = AdicionaBotao("btnEditar", "Editar");
    btnNovo = AdicionaBotao("btnNovo", "Novo");
    Botao(btnNovo, [this] { Novo(); });
    Botao(btnEditar, [this] { Editar(); });
    Botao(btnExcluir, [this] { Excluir(); });
    Botao(btnImportar, [this] { Importar(); });
    Botao(btnExportar, [this] { Exportar(); });
    Botao(btnPermissao, [this] { Permissao(); });
    Botao(btnExecutar, [this] { Executar(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons follow the grid's selection, so they are worked out again at every change of
    // row.
    connect(cxGrid1, &TDataGrid::CurrentRowChanged, this, [this] { HabilitaBotoes(); });
    // Importar and Exportar ask for their file name through this member only, so assigning another
    // function to it replaces the dialog for both.
    PedeArquivo = [this](bool salvar, const std::string& filtro) { return DialogoArquivo(this, salvar, filtro); };
    // The query is not open yet, so IdAtual gives 0 and the buttons that need a report start
    // disabled; Novo and Sair stay usable.
    HabilitaBotoes();
}

// The list is loaded at the first show only. Later reloads come from the actions, which call
// FormShow directly after changing the table.
void TfrmGerador::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    if (!mostrado_) RunGuarded([this] { FormShow(); });
}

void TfrmGerador::FormShow() {
    // Set before the query runs, so a query that throws is not tried again by the next show event.
    mostrado_ = true;
    AbreSQL(qryRelatorios, "select id, nome, hierarquia from relatorios order by id");
    cxGrid1->SetDataSet(qryRelatorios);
    cxGrid1->SetColumns({{"id", "Id", 60}, {"nome", "Nome do relatório", 360}, {"hierarquia", "Hierarquia", 300}});
    HabilitaBotoes();
}

// Novo and Sair are left out of the list because neither needs a selected report.
void TfrmGerador::HabilitaBotoes() {
    const bool linha = IdAtual() != 0;
    HabilitaControles({btnEditar, btnExcluir, btnImportar, btnExportar, btnPermissao, btnExecutar}, linha);
}

// Returns 0 for "no report", which every action tests before doing anything. With no current row
// in the grid (-1) it falls back on the record the dataset itself stands on.
int TfrmGerador::IdAtual() const {
    if (!qryRelatorios.Active() || qryRelatorios.RecordCount() == 0) return 0;
    const int row = cxGrid1->CurrentRow();
    const Variant v = row < 0 ? qryRelatorios.FieldByName("id").Value() : cxGrid1->CurrentValue("id");
    return v.IsEmpty() ? 0 : v.AsInteger();
}

// Selects the report with this id, or the last row if the id is not in the list, as happens after
// Excluir. With ids 3, 5 and 9, asking for 5 gives row 1 and asking for 7 gives row 2. In an empty
// list linha stays -1 and only the buttons are refreshed.
void TfrmGerador::Posiciona(int id) {
    int linha = qryRelatorios.RecordCount() - 1;
    for (int r = 0; r < qryRelatorios.RecordCount(); ++r) {
        qryRelatorios.SetRecNo(r);
        if (qryRelatorios.FieldByName("id").AsInteger() == id) linha = r;
    }
    if (linha >= 0) {
        qryRelatorios.SetRecNo(linha);
        cxGrid1->SetCurrentRow(linha);
    }
    HabilitaBotoes();
}

void TfrmGerador::Novo() {
    TdtmGerador& dm = dtmGerador();
    // Has to come before the dialog is built, because its constructor fills the fields from the
    // shared record.
    dm.NovoRelatorio();
    TfrmGeradorDetalhe detalhe(this, "Novo relatório");
    // Only Confirma closes the dialog with 1. Any other result drops the pending record, so
    // nothing is stored.
    if (ExibeModal(detalhe, "TfrmGeradorDetalhe") != 1) {
        dm.CancelaRelatorio();
        return;
    }
    // The row just stored, not merely the highest id: another workstation may have added one since.
    const int id = dm.GravaRelatorio();
    FormShow();
    Posiciona(id);
    dm.CarregaFast(id, true);
}

void TfrmGerador::Editar() {
    TdtmGerador& dm = dtmGerador();
    const int id = IdAtual();
    if (id == 0) return;
    // The record is loaded and put into editing first: the dialog's caption and its fields are
    // both read from it.
    dm.AbreRelatorio(id);
    dm.EditaRelatorio();
    TfrmGeradorDetalhe detalhe(this, dm.qryRelatorio.nome);
    if (ExibeModal(detalhe, "TfrmGeradorDetalhe") != 1) {
        dm.CancelaRelatorio();
        return;
    }
    dm.GravaRelatorio();
    dm.CarregaFast(id, true);
    // Reloads the list so that a changed name or hierarchy shows, then returns to the same report,
    // since the reload does not keep the selection by id.
    FormShow();
    Posiciona(id);
}

void TfrmGerador::Excluir() {
    const int id = IdAtual();
    if (id == 0) return;
    if (MessageBox("Confirma a exclusão deste relatório?", windowTitle().toStdString(), DialogIcon::Question,
                   DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    ExecutaSQLParametros("delete from relatorios where id = :id", Variant(id));
    FormShow();
    // The id no longer exists, so this falls to the last remaining row, or to none if the list is
    // now empty.
    Posiciona(id);
}

void TfrmGerador::Importar() {
    const int id = IdAtual();
    if (id == 0) return;
    if (MessageBox("Ao importar um relatório o sistema vai sobre escrever o atual e depois de importado o processo "
                   "não poderá ser desfeito. Caso não esteja seguro exporte o relatório atual ante de importar. "
                   "Estais ciente disso?",
                   windowTitle().toStdString(), DialogIcon::Warning, DialogButtons::YesNo,
                   DialogResult::No) != DialogResult::Yes)
        return;
    const std::string arquivo = PedeArquivo(false, kFiltroRelatorio);
    if (arquivo.empty()) return;
    std::string texto;
    if (!ReadWholeFile(arquivo, texto, nullptr, 16u << 20)) throw EInOutError("Arquivo \"" + arquivo + "\" não encontrado.");
    std::string modelo;
    // The text is normalized before the update, so a file rejected with EReportTemplateError
    // leaves the stored report as it was.
    try {
        modelo = NormalizaTemplate(texto);
    } catch (const EReportTemplateError& e) {
        MessageBox("O arquivo \"" + arquivo + "\" não é um relatório que este sistema possa importar.\n" + e.what(),
                   windowTitle().toStdString(), DialogIcon::Error);
        return;
    }
    ExecutaSQLParametros("update relatorios set fastreport = :fastreport where id = :id", VariantArray{modelo, id});
    FormShow();
    Posiciona(id);
}

void TfrmGerador::Exportar() {
    const int id = IdAtual();
    if (id == 0) return;
    std::string arquivo = PedeArquivo(true, kFiltroRelatorio);
    if (arquivo.empty()) return;
    // The extension is added unless the name already carries it.
    if (arquivo.size() < 4 || LowerCase(arquivo.substr(arquivo.size() - 4)) != ".fr3") arquivo += ".fr3";
    TdtmGerador& dm = dtmGerador();
    dm.AbreRelatorio(id);
    // The argument is evaluated before the call, so a template that NormalizaTemplate rejects
    // throws before the target file is touched.
    WriteFileAtomically(arquivo, NormalizaTemplate(dm.qryRelatorio.fastreport));
}

void TfrmGerador::Permissao() {
    const int id = IdAtual();
    if (id == 0) return;
    TfrmGeradorPermissoes permissoes(this);
    // Must follow construction and precede showing: the constructor only lays out empty grids, and
    // this call fills them for the report.
    permissoes.SetIdRelatorio(id);
    ExibeModal(permissoes, "TfrmGeradorPermissoes");
}

void TfrmGerador::Executar() {
    const int id = IdAtual();
    // Passes false where Novo and Editar pass true after their dialog has been accepted.
    if (id != 0) dtmGerador().CarregaFast(id, false);
}

// ---- TfrmGeradorDetalhe ----

TfrmGeradorDetalhe::TfrmGeradorDetalhe(QWidget* owner, const std::string& caption) : TfrmModelo(owner) {
    setObjectName("frmGeradorDetalhe");
    setWindowTitle(Q(caption));
    resize(520, 300);
    auto* v = new QVBoxLayout(pnPrincipal);
    v->addWidget(new QLabel("Nome do relatório", pnPrincipal));
    edNome = new QLineEdit(pnPrincipal);
    edNome->setObjectName("edNome");
    edNome->setMaxLength(50);
    v->addWidget(edNome);
    lblHierarquia = new QLabel("Hierarquia (informe em como será nivelado na visão da tela RELATÓRIOS CUSTOMIZADOS, "
                               "separe cada nível pelo caracter pipe |)",
                               pnPrincipal);
    lblHierarquia->setObjectName("lblHierarquia");
    lblHierarquia->setWordWrap(true);
    v->addWidget(lblHierarquia);
    mmHierarquia = new QPlainTextEdit(pnPrincipal);
    // Makes Tab move to the next control instead of putting a tab character into the hierarchy
    // text.
    mmHierarquia->setTabChangesFocus(true);
    mmHierarquia->setObjectName("mmHierarquia");
    v->addWidget(mmHierarquia);
    btnCancelar = AdicionaBotao("btnCancelar", "Cancelar");
    btnDesigner = AdicionaBotao("btnDesigner", "Designer");
    connect(btnDesigner, &QPushButton::clicked, this, [this] { RunGuarded([this] { Confirma(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    const TRelatorioRegistro& r = dtmGerador().qryRelatorio;
    edNome->setText(Q(r.nome));
    // An absent hierarchy is shown as an empty box; Confirma turns an empty box back into an
    // absent value.
    mmHierarquia->setPlainText(Q(r.hierarquia.value_or("")));
}

// Both checks run before the shared record is touched, so a refused name changes nothing and
// leaves the dialog open with the focus on the name.
bool TfrmGeradorDetalhe::Confirma() {
    const std::string nome = edNome->text().toStdString();
    const char* erro = nullptr;
    // Trim serves this test only; the name is stored exactly as typed, outer spaces included.
    if (Trim(nome).empty()) erro = "Informe o nome do relatório";
    else if (nome.find('|') != std::string::npos) erro = "O caracter \"|\" não pode ser utilizado no título do relatório";
    if (erro) {
        MessageBox(erro, windowTitle().toStdString(), DialogIcon::Error);
        edNome->setFocus();
        return false;
    }
    TRelatorioRegistro& r = dtmGerador().qryRelatorio;
    r.nome = nome;
    const std::string h = mmHierarquia->toPlainText().toStdString();
    r.hierarquia = h.empty() ? std::nullopt : std::optional<std::string>(h);
    Tag = 1;
    // The 1 is the result that Novo and Editar compare with before they call GravaRelatorio.
    done(1);
    return true;
}

// ---- TfrmGeradorPermissoes ----

TfrmGeradorPermissoes::TfrmGeradorPermissoes(QWidget* owner)
    : TfrmModelo(owner),
      mdPermitidos({{"usu_001", TFieldType::Integer, 0}, {"usu_002", TFieldType::String, 30}}),
      mdBloqueados({{"usu_001", TFieldType::Integer, 0}, {"usu_002", TFieldType::String, 30}}) {
    setObjectName("frmGeradorPermissoes");
    setWindowTitle("Permissões do relatório");
    resize(760, 460);
    auto* h = new QHBoxLayout(pnPrincipal);
    grdPermitidos = new TDataGrid(pnPrincipal);
    grdPermitidos->setObjectName("grdPermitidos");
    grdBloqueados = new TDataGrid(pnPrincipal);
    grdBloqueados->setObjectName("grdBloqueados");
    h->addWidget(grdPermitidos);
    h->addWidget(grdBloqueados);
    grdPermitidos->SetDataSet(mdPermitidos);
    grdPermitidos->SetColumns({{"usu_002", "| Usuários permitidos |", 290}, {"usu_001", "Id", 50}});
    grdBloqueados->SetDataSet(mdBloqueados);
    grdBloqueados->SetColumns({{"usu_002", "| Usuários não permitidos |", 290}, {"usu_001", "Id", 50}});
    btnSair = AdicionaBotao("btnSair", "Sair");
    btnSalvar = AdicionaBotao("btnSalvar", "Salvar");
    btnPermitirTodos = AdicionaBotao("btnPermitirTodos", "Permitir todos");
    btnBloquearTodos = AdicionaBotao("btnBloquearTodos", "Bloquear todos");
    btnPermitir = AdicionaBotao("btnPermitir", "Permitir");
    btnBloquear = AdicionaBotao("btnBloquear", "Bloquear");
    Botao(btnBloquear, [this] { Bloquear(); });
    Botao(btnPermitir, [this] { Permitir(); });
    Botao(btnBloquearTodos, [this] { BloquearTodos(); });
    Botao(btnPermitirTodos, [this] { PermitirTodos(); });
    Botao(btnSalvar, [this] { Salvar(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    // A double click moves the user to the other grid, the same as the button for that direction.
    connect(grdPermitidos, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { Bloquear(); }); });
    connect(grdBloqueados, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { Permitir(); }); });
}

// Loads the report and rebuilds bloqueados_ from its usuarios_emissao. A stored "U7U|U12U" is
// split at the bar, loses its U marks and gives the ids 7 and 12; pieces that are not numbers are
// skipped.
void TfrmGeradorPermissoes::SetIdRelatorio(int id) {
    idRelatorio_ = id;
    dtmGerador().AbreRelatorio(id);
    AbreSQL(qryUsuarios, "select usu_001, usu_002 from usuarios order by usu_002");
    std::vector<int> ids;
    const std::string emissao = dtmGerador().qryRelatorio.usuarios_emissao.value_or("");
    if (!emissao.empty())
        for (std::string item : Divide(emissao, '|')) {
            item.erase(std::remove(item.begin(), item.end(), 'U'), item.end());
            int n = 0;
            if (TryStrToInt(Trim(item), n)) ids.push_back(n);
        }
    bloqueados_.clear();
    for (int r = 0; r < qryUsuarios.RecordCount(); ++r) {
        qryUsuarios.SetRecNo(r);
        const int uid = qryUsuarios.FieldByName("usu_001").AsInteger();
        // Only ids that still have a row in usuarios are taken over, so an id without a user is
        // gone from the text after the next Salvar. The name is cut to 30, the size declared for
        // usu_002.
        if (std::find(ids.begin(), ids.end(), uid) != ids.end())
            bloqueados_.emplace_back(uid, qryUsuarios.FieldByName("usu_002").AsString().substr(0, 30));
    }
    AtualizaGrades();
}

// With users 3 and 8 blocked this gives "usu_001 not in (3, 8)". With nobody blocked it gives an
// empty text, since an empty "in ()" is not standard SQL.
std::string TfrmGeradorPermissoes::FiltroPermitidos() const {
    if (bloqueados_.empty()) return {};
    std::string f = "usu_001 not in (";
    for (size_t i = 0; i < bloqueados_.size(); ++i) f += (i ? ", " : "") + std::to_string(bloqueados_[i].first);
    return f + ")";
}

// Call it after every change to bloqueados_. Permitidos is every user of qryUsuarios who is not in
// that list, so a user cannot appear in both grids.
void TfrmGeradorPermissoes::AtualizaGrades() {
    auto bloqueado = [this](int id) {
        return std::any_of(bloqueados_.begin(), bloqueados_.end(), [id](const auto& b) { return b.first == id; });
    };
    // The selections are read before the datasets are emptied. A grid without a current row
    // reports a negative number, which becomes 0.
    const int linhaPermitidos = std::max(0, grdPermitidos->CurrentRow());
    const int linhaBloqueados = std::max(0, grdBloqueados->CurrentRow());
    mdPermitidos.EmptyDataSet();
    if (qryUsuarios.Active())
        for (int r = 0; r < qryUsuarios.RecordCount(); ++r) {
            qryUsuarios.SetRecNo(r);
            const int uid = qryUsuarios.FieldByName("usu_001").AsInteger();
            if (bloqueado(uid)) continue;
            mdPermitidos.Append();
            mdPermitidos.SetValue("usu_001", uid);
            mdPermitidos.SetValue("usu_002", qryUsuarios.FieldByName("usu_002").AsString());
        }
    mdBloqueados.EmptyDataSet();
    // Written in the order of bloqueados_, because Permitir uses the grid's row number directly as
    // an index into that vector.
    for (const auto& [uid, nome] : bloqueados_) {
        mdBloqueados.Append();
        mdBloqueados.SetValue("usu_001", uid);
        mdBloqueados.SetValue("usu_002", nome);
    }
    grdPermitidos->Model().Reload();
    grdBloqueados->Model().Reload();
    if (mdPermitidos.RecordCount() > 0)
        grdPermitidos->SetCurrentRow(std::min(linhaPermitidos, mdPermitidos.RecordCount() - 1));
    if (mdBloqueados.RecordCount() > 0)
        grdBloqueados->SetCurrentRow(std::min(linhaBloqueados, mdBloqueados.RecordCount() - 1));
}

void TfrmGeradorPermissoes::Bloquear() {
    const int row = grdPermitidos->CurrentRow();
    if (row < 0 || row >= mdPermitidos.RecordCount()) return;
    const auto& linha = mdPermitidos.Row(row);
    // The values are taken from the row before AtualizaGrades empties the dataset that linha
    // refers to. The user goes to the end of the list, not into name order.
    bloqueados_.emplace_back(linha[0].AsInteger(), linha[1].AsString());
    AtualizaGrades();
}

void TfrmGeradorPermissoes::Permitir() {
    const int row = grdBloqueados->CurrentRow();
    if (row < 0 || row >= int(bloqueados_.size())) return;
    bloqueados_.erase(bloqueados_.begin() + row);
    AtualizaGrades();
}

void TfrmGeradorPermissoes::BloquearTodos() {
    // mdPermitidos holds only users not yet blocked, so adding all of its rows brings in nobody
    // twice.
    for (int r = 0; r < mdPermitidos.RecordCount(); ++r)
        bloqueados_.emplace_back(mdPermitidos.Row(r)[0].AsInteger(), mdPermitidos.Row(r)[1].AsString());
    AtualizaGrades();
}

void TfrmGeradorPermissoes::PermitirTodos() {
    bloqueados_.clear();
    AtualizaGrades();
}

// Nothing reaches the database until this runs; leaving with Sair discards the moves made in the
// grids.
void TfrmGeradorPermissoes::Salvar() {
    std::string texto;
    // Ids 7 and 12 give "U7U|U12U". The U on both sides lets a text search for U7U find user 7
    // without also matching 17 or 70.
    for (const auto& b : bloqueados_) texto += (texto.empty() ? "U" : "|U") + std::to_string(b.first) + "U";
    TdtmGerador& dm = dtmGerador();
    dm.AbreRelatorio(idRelatorio_);
    dm.EditaRelatorio();
    // Set after the record has been loaded and put into editing, so that the load cannot replace
    // the new text. With nobody blocked the value is an empty text, not an absent one.
    dm.qryRelatorio.usuarios_emissao = texto;
    dm.GravaRelatorio();
    Tag = 1;
    done(1);
}

// ---- TfrmGeradorRelatoriosCustomizados ----

int IdDoNoRelatorio(const std::string& texto) {
    const auto bar = texto.find('|');
    if (bar == std::string::npos || bar < 1) return 0;
    int id = 0;
    return TryStrToInt(texto.substr(0, bar - 1), id) ? id : 0;
}

TfrmGeradorRelatoriosCustomizados::TfrmGeradorRelatoriosCustomizados(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmGeradorRelatoriosCustomizados");
    setWindowTitle("Relatórios customizados");
    resize(520, 560);
    auto* v = new QVBoxLayout(pnPrincipal);
    tvRelatorios = new QTreeWidget(pnPrincipal);
    tvRelatorios->setObjectName("tvRelatorios");
    tvRelatorios->setHeaderHidden(true);
    v->addWidget(tvRelatorios);
    btnSair = AdicionaBotao("btnSair", "Sair");
    btnExecutar = AdicionaBotao("btnExecutar", "Executar");
    Botao(btnExecutar, [this] { Executar(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
    connect(tvRelatorios, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { Executar(); }); });
}

void TfrmGeradorRelatoriosCustomizados::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    if (!mostrado_) RunGuarded([this] { FormShow(); });
}

// Looks among the direct children of pai, or among the top-level items when pai is null, and
// creates the node if no text matches exactly. Reports with the same path therefore share their
// branches. A report's node is never taken for a level, since its text contains a bar and a split
// level cannot. The tree owns the nodes it is given.
QTreeWidgetItem* TfrmGeradorRelatoriosCustomizados::AchaNoHierarquia(QTreeWidgetItem* pai, const std::string& texto) {
    const QString t = Q(texto);
    const int n = pai ? pai->childCount() : tvRelatorios->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem* filho = pai ? pai->child(i) : tvRelatorios->topLevelItem(i);
        if (filho->text(0) == t) return filho;
    }
    auto* novo = new QTreeWidgetItem(QStringList{t});
    if (pai) pai->addChild(novo);
    else tvRelatorios->addTopLevelItem(novo);
    return novo;
}

void TfrmGeradorRelatoriosCustomizados::FormShow() {
    mostrado_ = true;
    tvRelatorios->clear();
    TQuery q;
    AbreSQL(q,
            "select * from relatorios where usuarios_emissao not like '%U' || :usuario || 'U%' or usuarios_emissao is "
            "null order by hierarquia, nome",
            VariantArray{ProjetoAtual().iUsuario});
    for (int r = 0; r < q.RecordCount(); ++r) {
        q.SetRecNo(r);
        QTreeWidgetItem* pai = nullptr;
        const std::string hierarquia = q.FieldByName("hierarquia").AsString();
        if (!hierarquia.empty())
            for (const std::string& nivel : Divide(hierarquia, '|')) pai = AchaNoHierarquia(pai, nivel);
        // The id must come first, followed by a space and a bar, because IdDoNoRelatorio parses
        // this text to learn which report to run.
        const QString texto = Q(std::to_string(q.FieldByName("id").AsInteger()) + " | " + q.FieldByName("nome").AsString());
        auto* no = new QTreeWidgetItem(QStringList{texto});
        if (pai) pai->addChild(no);
        else tvRelatorios->addTopLevelItem(no);
    }
    tvRelatorios->expandAll();
}

void TfrmGeradorRelatoriosCustomizados::Executar() {
    QTreeWidgetItem* no = tvRelatorios->currentItem();
    if (!no) return;
    // A hierarchy node yields 0, so choosing or double-clicking one runs nothing.
    if (const int id = IdDoNoRelatorio(no->text(0).toStdString())) dtmGerador().CarregaFast(id, false);
}

// ---- registration ----

void RegistraTelasGerador() {
    RegistraTela("TfrmGerador", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmGerador>(owner);
    });
    RegistraTela("TfrmGeradorRelatoriosCustomizados", [](QWidget* owner, const VariantArray&) -> std::unique_ptr<QDialog> {
        return std::make_unique<TfrmGeradorRelatoriosCustomizados>(owner);
    });
}

}  // namespace vantre
