/*
 * Builds the entry row for a supplier or account code, with field, search button and name label,
 * and turns codes into names through queries limited to the current company. LinhaCodigo makes the
 * widgets and wires only F2 to the button; the caller connects the button to a search and the
 * field to a reading function. A search writes the chosen code into the field, and the reading
 * functions then take it from there to fill the label.
 */
#include "finance/CodigosPagar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Any situation is accepted here, so the name of a supplier that is no longer active still shows.
// The account query below demands situation 4 and b_pagar.
const char* const kSqlFornecedor = "select nome_fantasia from fornecedor where id_fornecedor = :id and id_empresa = :emp";
const char* const kSqlConta =
    "select descricao from conta where b_pagar and id_situacao = 4 and id_conta = :id and id_empresa = :emp";

bool Busca(QWidget* owner, QLineEdit* edit, const std::string& sql, std::vector<int> campos,
           std::vector<std::string> captions, const std::string& filtro, int largura, int altura) {
    edit->setFocus();
    TfrmBuscaRegistro busca(owner, sql, campos, captions, 0, 1, filtro, largura, altura, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    // Closing the dialog without a choice leaves the field as it was and returns false.
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    // setText does not emit editingFinished, so a caller that resolves the name on that signal has
    // to do it itself when this returns true.
    edit->setText(Q(busca.valor_retorno.AsString()));
    return true;
}

}  // namespace

bool NomeFornecedorPagar(int id, std::string& nome) {
    return BuscaValorString(nome, kSqlFornecedor, {id, ProjetoAtual().iEmp}, "Fornecedor", true);
}

bool NomeContaPagar(int id, std::string& nome) {
    return BuscaValorString(nome, kSqlConta, {id, ProjetoAtual().iEmp}, "Conta", true);
}

// The widgets belong to pai, the validator and the action to the field. The layout returned has no
// parent, so the caller must add it to one.
QHBoxLayout* LinhaCodigo(QWidget* pai, const char* nome_edit, const char* nome_busca, const char* nome_rotulo,
                         QLineEdit*& edit, QPushButton*& busca, QLabel*& rotulo) {
    edit = new QLineEdit(pai);
    edit->setObjectName(nome_edit);
    edit->setFixedWidth(80);
    // The asterisk also accepts an empty field, so the user can clear the code.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edit));
    busca = new QPushButton("...", pai);
    busca->setObjectName(nome_busca);
    // In a dialog, Enter typed in the field would otherwise press this button and open the search.
    busca->setAutoDefault(false);
    busca->setToolTip("F2");
    rotulo = new QLabel(pai);
    rotulo->setObjectName(nome_rotulo);
    rotulo->setMinimumWidth(200);
    auto* atalho = new QAction(edit);
    atalho->setShortcut(Qt::Key_F2);
    // F2 works only while this field has the focus, so several rows can share a window without
    // their shortcuts clashing.
    atalho->setShortcutContext(Qt::WidgetShortcut);
    edit->addAction(atalho);
    QObject::connect(atalho, &QAction::triggered, busca, &QPushButton::click);
    auto* h = new QHBoxLayout;
    h->addWidget(edit);
    h->addWidget(busca);
    h->addWidget(rotulo, 1);
    return h;
}

int LeFornecedorPagar(QLineEdit* edit, QLabel* rotulo) {
    // Stays 0 for the caller if the lookup sets no code.
    int id = 0;
    BuscaDescricaoCodigo(id, edit, rotulo, kSqlFornecedor, {ProjetoAtual().iEmp}, "Fornecedor", true, true);
    return id;
}

int LeContaPagar(QLineEdit* edit, QLabel* rotulo) {
    int id = 0;
    BuscaDescricaoCodigo(id, edit, rotulo, kSqlConta, {ProjetoAtual().iEmp}, "Conta", true, true);
    return id;
}

bool BuscaFornecedorPagar(QWidget* owner, QLineEdit* edit, bool ativos) {
    return Busca(owner, edit,
                 "select id_fornecedor, nome_fantasia, razao_social,"
                 " case when tipo_pessoa = 'J' then 'Jurídica' else 'Física' end as tipo,"
                 " cast(fn_situacoes(id_situacao) as varchar(100)) as status from fornecedor",
                 {0, 1, 2, 3, 4}, {"Código", "Fornecedor", "Razão Social", "Tipo", "Status"},
                 std::string(ativos ? "id_situacao = 4 and " : "") + "id_empresa = " +
                     std::to_string(ProjetoAtual().iEmp),
                 800, 500);
}

// The filter repeats the conditions of kSqlConta, so an account chosen here is also found when its
// code is read.
bool BuscaContaPagar(QWidget* owner, QLineEdit* edit) {
    return Busca(owner, edit,
                 "select id_conta, descricao, cast(fn_situacoes(id_situacao) as varchar(100)) as status from conta",
                 {0, 1, 2}, {"Código", "Conta", "Status"},
                 "id_situacao = 4 and b_pagar and id_empresa = " + std::to_string(ProjetoAtual().iEmp), 0, 0);
}

}  // namespace vantre
