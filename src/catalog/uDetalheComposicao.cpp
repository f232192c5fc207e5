/*
 * Sets up the ingredient form, binding its editors to the record and showing beside them the
 * balance in the chosen sector, which is looked up and not part of the record. The balance is
 * looked up again after each reading and when the sector changes. Saving can go on to recompute
 * the products that use the ingredient, depending on a company setting read once in the
 * constructor. Stock is moved in a separate modal screen, after which the record is opened again.
 */
#include "catalog/uDetalheComposicao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Format.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/venda/uEstoque.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {
// One name for the visibility test, the check on click and the opening, so the three cannot drift
// apart.
constexpr const char* kTelaMovimento = "TfrmMovimentoEstoque";
}

TfrmDetalheComposicao::TfrmDetalheComposicao(QWidget* owner, int id_composicao)
    : TfrmModeloCadastroSimples(owner, "id_composicao", "id_situacao", id_composicao, true, true, true) {
    setObjectName("frmDetalheComposicao");
    setWindowTitle(QString::fromUtf8("Cadastro de Ingrediente/Item de Composição"));
    auto* f = new QFormLayout(pnPrincipal);
    // Adds a labelled number editor that refuses negative values; decimais is its number of
    // decimals, 2 for money and percentages and 3 for the minimum stock.
    auto valor = [&](const char* nome, const char* rotulo, int decimais) {
        auto* e = new TMoneyEdit(pnPrincipal, decimais);
        e->setObjectName(nome);
        SemNegativo(e);
        f->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    auto lista = [&](const char* nome, const char* rotulo) {
        auto* c = new QComboBox(pnPrincipal);
        c->setObjectName(nome);
        f->addRow(QString::fromUtf8(rotulo), c);
        return c;
    };
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    edDescricao = AdicionaCampoTexto(*f, "edDescricao", "Descrição", 100);
    edValorCusto = valor("edValorCusto", "Valor Custo", 2);
    edEstoqueMinimo = valor("edEstoqueMinimo", "Estoque Mínimo", 3);
    cbUnidade = lista("cbUnidade", "Unidade de Medida");
    edRendimento = valor("edRendimento", "Rendimento %", 2);
    edCodigoRef = AdicionaCampoTexto(*f, "edCodigoRef", "Código de Referência", 50);
    cbSetor = lista("cbSetor", "Setor de estoque");
    edFracao = valor("edFracao", "Fração", 2);
    lblEstoqueSetor = new QLabel(pnPrincipal);
    lblEstoqueSetor->setObjectName("lblEstoqueSetor");
    f->addRow("Estoque no setor", lblEstoqueSetor);
    ckAtivo = new QCheckBox("Ativo ?", pnPrincipal);
    ckAtivo->setObjectName("ckAtivo");
    f->addRow(QString(), ckAtivo);
    btMovEstoque = AdicionaBotao("btMovEstoque", "Mov. Estoque");
    btMovEstoque->setVisible(TelaRegistrada(kTelaMovimento));
    connect(btMovEstoque, &QPushButton::clicked, this, [this] { RunGuarded([this] { btMovEstoqueClick(); }); });

    // Both lists are filled before the record is opened, so that its stored unit and sector find
    // their entries. Only units in situation 4 are offered.
    PreencheListaSQL(cbUnidade,
                     "select uni_001, uni_003 || ' - ' || uni_002 from unidades where sit_001 = 4 and emp_001 = :emp"
                     " order by uni_003",
                     {ProjetoAtual().iEmp});
    PreencheListaSQL(cbSetor, "select id_setor, descricao from setor_estoque where id_empresa = :emp order by id_setor",
                     {ProjetoAtual().iEmp});
    // Read at creation only: changing the setting while the form is open has no effect on it until
    // it is opened anew.
    BuscaValorBoolean(atualiza_custo, "select b_atualiza_custo_material_composicao from empresas where emp_001 = :emp",
                      {ProjetoAtual().iEmp}, "", false);

    Tabela = "composicao";
    SqlSelect = "select id_composicao, id_empresa, descricao, valor_custo, estoque_minimo, id_unidade, rendimento,"
                " codigo_ref, id_setor, fracao, id_situacao from composicao"
                " where id_composicao = :id_composicao and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_composicao", "Código").Exibe();
    Vincula(edDescricao, "descricao", "Descrição");
    Vincula(edValorCusto, "valor_custo", "Valor Custo");
    Vincula(edEstoqueMinimo, "estoque_minimo", "Estoque Mínimo");
    Vincula(cbUnidade, "id_unidade", "Unidade de Medida", true);
    Vincula(edRendimento, "rendimento", "Rendimento %");
    Vincula(edCodigoRef, "codigo_ref", "Código de Referência");
    Vincula(cbSetor, "id_setor", "Setor de estoque", true);
    Vincula(edFracao, "fracao", "Fração");
    // The box stands for two situation codes and not for true and false: checked stores 4,
    // unchecked 3.
    Vincula(ckAtivo, "id_situacao", "Ativo ?").Valores(4, 3);
    // The tables that point to an ingredient, each by its id and company.
    for (const char* tabela : {"materiais_composicao", "setor_estoque_composicao", "movimento_estoque_composicao"})
        Referencia(tabela, "id_composicao", "id_empresa");
    // The label follows the sector picked on the screen, before anything is saved.
    RegraCampo("id_setor", [this] { AtualizaEstoqueSetor(); });
    resize(520, 440);
    // Must stay after the bindings, the references and the sector rule, which the opened record
    // relies on.
    Abre();
}

void TfrmDetalheComposicao::NovoRegistro() {
    DefineCampo("id_composicao", ProximoCodigo("composicao", "id_composicao", ProjetoAtual().iEmp, "id_empresa", ""));
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    // A yield of 100 % means no loss until the user states one. Unit and sector are left for the
    // user to choose.
    DefineCampo("rendimento", 100.0);
    DefineCampo("id_situacao", 4);
}

void TfrmDetalheComposicao::AposLeitura() { AtualizaEstoqueSetor(); }

// Shows 0 in each case without a balance: no record, no sector chosen, no stock row for that
// sector, or a null quantity, which coalesce turns into 0. The tests before the query keep it from
// running without its keys.
void TfrmDetalheComposicao::AtualizaEstoqueSetor() {
    double quantidade = 0;
    if (TemRegistro() && !Campo("id_setor").IsEmpty() &&
        !BuscaValorFloat(quantidade,
                         "select coalesce(quantidade, 0) from setor_estoque_composicao where id_composicao = :item"
                         " and id_setor = :setor and id_empresa = :emp",
                         {Campo("id_composicao"), Campo("id_setor"), ProjetoAtual().iEmp}, "", false))
        quantidade = 0;
    // Three decimals, as in the minimum stock field, so the two can be compared: a balance of 0
    // ends in three zeros.
    lblEstoqueSetor->setText(QString::fromStdString(FormatFloat("#,##0.000", quantidade)));
}

// Runs for new and changed ingredients alike, hence the unnamed parameter.
void TfrmDetalheComposicao::GravaDependentes(bool) {
    // The products using this ingredient take its new cost with the ingredient, in one transaction.
    if (atualiza_custo) RecalculaProdutosComposicao(Campo("id_composicao").AsInteger());
}

void TfrmDetalheComposicao::ValidaBotoes() {
    // The base sets its own buttons first; this one is added on top of that state.
    TfrmModeloCadastroSimples::ValidaBotoes();
    // Only while browsing a record: reopening it after the movement would otherwise meet an edit
    // in progress, and a new ingredient has no stored row to move stock for.
    btMovEstoque->setEnabled(Estado() == TEstado::Navegando && TemRegistro());
}

void TfrmDetalheComposicao::btMovEstoqueClick() {
    // Checked again because the method is public and can be called without the button.
    if (!btMovEstoque->isEnabled() || !TelaRegistrada(kTelaMovimento)) return;
    AbreTelaModal(kTelaMovimento, this, {Campo("id_composicao"), "C"});
    // The movement is made by another screen, so the record is opened again instead of trusting
    // the values in memory.
    AbreRegistro(Campo("id_composicao").AsInteger());
}

}  // namespace vantre
