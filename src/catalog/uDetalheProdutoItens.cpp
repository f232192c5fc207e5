// The product register's lists and tabs beside its row: the promotion grid, the fiscal
// classification, the recipe, options and combo lines (written as they are added or removed),
// the pictures and the sales chart.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include "base/Clock.h"
#include "base/DateTime.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Text.h"
#include "catalog/ImagensPasta.h"
#include "catalog/PromocaoProduto.h"
#include "catalog/uDetalheProduto.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/AbrePasta.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/GraficoPizza.h"

namespace vantre {

namespace {

constexpr const char* kAtencao = "Atenção";
constexpr const char* kAlerta = "ALERTA";
constexpr int kAbaCombo = 7;

// The length is passed explicitly, so the UTF-8 text is converted whole, accents included, and an
// empty string gives an empty QString.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Sets the focus only on an enabled field. The caller doesn't have to know whether the current
// state locked the field.
void Foca(QWidget* w) {
    if (w->isEnabled()) w->setFocus();
}

// Shared question of the three line deletions (recipe, options, combo). Anything but Yes leaves
// the line in place, and the callers ask before they touch the database.
bool ConfirmaExclusaoLinha() {
    return MessageBox("Deseja excluir o registro? Esta ação não pode ser desfeita!", kAtencao, DialogIcon::Question,
                      DialogButtons::YesNo) == DialogResult::Yes;
}

// A typed code of digits; false (after "Código inválido!") when it is not a whole number.
bool CodigoNumerico(QLineEdit* edit, int& codigo) {
    // Blanks around the code are accepted. An empty field would be reported as invalid too, so the
    // callers deal with an empty field before they call this.
    if (TryStrToInt(Trim(edit->text().toStdString()), codigo)) return true;
    MessageBox("Código inválido!", kAtencao, DialogIcon::Warning);
    edit->setFocus();
    return false;
}

}  // namespace

// ---- satellites ----

void TfrmDetalheProduto::AbreSatelites() {
    // With no product shown, or a new one not yet saved, the id becomes -1. The three queries
    // still open, so the grids have their columns, but they find no lines belonging to another
    // product.
    const Variant id = TemRegistro() && !bNovoReg ? Campo("mat_001") : Variant(-1);
    const int emp = ProjetoAtual().iEmp;
    // Recipe lines join the ingredient by id and company. The unit is a left join, so an
    // ingredient without one is still listed. The total is unit cost times quantity, and a null in
    // either counts as 0: 4.00 at 0.250 gives 1.00.
    AbreSQL(qrProdutoComposicao,
            "select mc.id_composicao, c.descricao, mc.quantidade, u.uni_003 as unidade, c.valor_custo,"
            " coalesce(c.valor_custo * mc.quantidade, 0) as custo_total"
            " from materiais_composicao mc"
            " join composicao c on c.id_composicao = mc.id_composicao and c.id_empresa = mc.id_empresa"
            " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"
            " where mc.id_material = :id and mc.id_empresa = :emp order by c.descricao",
            {id, emp});
    AbreSQL(qrProdutoOpc,
            "select mo.id_opcional, o.descricao, o.valor from materiais_opcional mo"
            " join opcional o on o.id_opcional = mo.id_opcional and o.id_empresa = mo.id_empresa"
            " where mo.id_material = :id and mo.id_empresa = :emp order by o.descricao",
            {id, emp});
    AbreSQL(qrCombo,
            "select mc.id_produto_combo, m.mat_004, m.mat_003, mc.quantidade, mc.preco_custo, mc.preco_venda"
            " from materiais_combo mc join materiais m on m.mat_001 = mc.id_produto_combo and m.emp_001 = mc.id_empresa"
            " where mc.id_material = :id and mc.id_empresa = :emp order by m.mat_003",
            {id, emp});
    // Columns are defined once, on the first call. Later calls, one for each product opened, only
    // reload the rows.
    if (grdComposicao->Model().Columns().empty()) {
        grdComposicao->SetColumns({{"id_composicao", "Código"},
                                   {"descricao", "Item"},
                                   {"quantidade", "Qtde.", 0, {}, "0.000"},
                                   {"unidade", "Un."},
                                   {"valor_custo", "Custo unit.", 0, {}, "#,##0.00"},
                                   {"custo_total", "Custo Total", 0, {}, "#,##0.00"}});
        grdOpcionais->SetColumns({{"id_opcional", "Código"}, {"descricao", "Descrição"}, {"valor", "Valor", 0, {}, "#,##0.00"}});
        grdCombo->SetColumns({{"mat_004", "Código"},
                              {"mat_003", "Descrição"},
                              {"quantidade", "Quantidade", 0, {}, "0.000"},
                              {"preco_custo", "Preço de Custo", 0, {}, "#,##0.00"},
                              {"preco_venda", "Preço Venda", 0, {}, "#,##0.00"}});
    }
    for (TDataGrid* g : {grdComposicao, grdOpcionais, grdCombo}) g->Model().Reload();
    AbreGrafico();
}

// Reads the recipe lines again after a change. The query has to be reopened before the grid model
// reloads, or the grid would show the old rows. With recalcula set, the product's margins for the
// cash price are worked out afterwards, since the recipe's cost has changed.
void TfrmDetalheProduto::ReabreComposicao(bool recalcula) {
    ReabreQuery(qrProdutoComposicao);
    grdComposicao->Model().Reload();
    if (recalcula) CalculaMargem("C", TPVVenda::tpvAvista);
}

void TfrmDetalheProduto::AbreGrafico() {
    std::vector<std::pair<std::string, double>> valores;
    // An unsaved or absent product skips the query, and the chart below then receives an empty
    // list instead of keeping the slices of the product shown before.
    if (TemRegistro() && !bNovoReg) {
        const TDateTime hoje = Clock::Now();
        const DateParts d = DecodeDateTime(hoje);
        // The period starts on the first day of the same month one year back. On 15/03/2025 it
        // starts at 01/03/2024, so up to 13 months can appear, and the year in the label keeps the
        // two Marches apart.
        const TDateTime desde = EncodeDate(d.Year - 1, d.Month, 1);
        // The distinct subselect reduces the cash register entries to one row per register session
        // and sale. A sale paid with three entries in one session would otherwise have its item
        // quantities summed three times. The month is that of the session's opening, not of the
        // sale itself.
        AbreSQL(qrGraficoProdutosVendidos,
                "select to_char(cx.data_abertura, 'MM/YYYY') as mes_ano, sum(vi.ite_002) as qtde_total_item"
                " from (select distinct id_caixa, id_venda, id_empresa from caixaitem"
                " where id_empresa = :emp and id_venda is not null) ci"
                " join vendaitem vi on vi.ven_001 = ci.id_venda and vi.emp_001 = ci.id_empresa"
                " and vi.sit_001 not in (0, 1, 2, 3)"
                " join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
                " join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa"
                " join venda v on v.ven_001 = ci.id_venda and v.emp_001 = ci.id_empresa"
                " where vi.mat_001 = :id and cx.data_abertura >= :desde"
                " group by 1 order by 1",
                {ProjetoAtual().iEmp, Campo("mat_001"), desde});
        for (qrGraficoProdutosVendidos.First(); !qrGraficoProdutosVendidos.Eof(); qrGraficoProdutosVendidos.Next())
            valores.emplace_back(qrGraficoProdutosVendidos.FieldByName("mes_ano").AsString(),
                                 qrGraficoProdutosVendidos.FieldByName("qtde_total_item").AsFloat());
    }
    grafico->DefineValores(valores);
}

// ---- promotion ----

void TfrmDetalheProduto::BuscarPromocao() {
    // A product being inserted has no stored promotion, so the row is opened with -1. The two
    // calls below read qrPromocao and therefore have to come after it is opened.
    const bool semProduto = !TemRegistro() || Estado() == TEstado::Inserindo;
    qrPromocao.AbreRegistro(semProduto ? -1 : Campo("mat_001").AsInteger());
    DiasVisiveis();
    AjustaPromocao();
}

// Shows the discount column of each weekday whose dia_ flag is set in the promotion row. Without a
// row all seven are hidden. The index d follows the order of DiasPromocao(), so colunaDia has to
// be filled in that same order.
void TfrmDetalheProduto::DiasVisiveis() {
    for (int d = 0; d < 7; ++d) {
        const std::string campo = std::string("dia_") + DiasPromocao()[size_t(d)].Sufixo;
        colunaDia[d]->setVisible(qrPromocao.TemRegistro() && qrPromocao.Campo(campo).AsBoolean());
    }
}

void TfrmDetalheProduto::AjustaPromocao() {
    const bool porTamanho = TemRegistro() && Campo("b_venda_tamanho").AsBoolean();
    grAgrupamento->setFixedHeight(porTamanho ? 190 : 50);
    for (int k = 1; k < 6; ++k) {
        lblLinhaDesconto[k]->setVisible(porTamanho);
        for (int d = 0; d < 7; ++d) {
            edDesconto[d][k]->setVisible(porTamanho);
            // A hidden size line also gives up its focus policy, so the keyboard can't stop on its
            // fields. It gets the policy back when the product is sold by size again.
            edDesconto[d][k]->setFocusPolicy(porTamanho ? Qt::StrongFocus : Qt::NoFocus);
        }
    }
    // The rows carry the company's size names.
    for (int k = 1; k < 6; ++k) {
        const TTamanho& t = Tamanhos()[size_t(k - 1)];
        std::string nome = qrDescTamanhoMaterial.TemRegistro() ? qrDescTamanhoMaterial.Campo(t.Nome).AsString() : std::string();
        // A size the company has not named, or named with blanks only, is shown by its code, so no
        // line is left without a label.
        lblLinhaDesconto[k]->setText(Q(Trim(nome).empty() ? std::string(t.Codigo) : nome));
    }
}

bool TfrmDetalheProduto::VerificaDadosPromocao() {
    TLinhaRegistro promocao(qrPromocao);
    TRecusaProduto recusa;
    // The namespace is needed: inside the class the plain name finds this method, which hides the
    // free function that does the check. That function compares the product row with the promotion
    // row and fills recusa when it refuses.
    if (!vantre::VerificaDadosPromocao(linha, promocao, recusa)) return Recusado(recusa);
    return true;
}

// ---- fiscal ----

void TfrmDetalheProduto::qrDetalhencmChange() {
    if (!TemRegistro()) return;
    const std::string ncm = Trim(Campo("ncm").AsString());
    if (ncm.empty()) return;
    TQuery q;
    if (!AbreSQL(q, "select descricao from ibpt where ncm = :ncm order by ibpt_001 limit 1", {ncm})) {
        MessageBox("NCM não encontrado!", kAtencao, DialogIcon::Warning);
        // The unknown code is removed from the row, so it can't be saved. Should this write bring
        // the method in again, it ends at the test for an empty NCM.
        DefineCampo("ncm", Null);
        return;
    }
    std::string cest;
    // An NCM can have several CEST codes; the lowest one is taken. When the lookup finds none, the
    // CEST already in the row stays.
    if (BuscaValorString(cest, "select cest_codigo from cest where ncm_codigo = :ncm order by cest_codigo limit 1", {ncm},
                         "CEST para o NCM informado", true))
        DefineCampo("cest", cest);
}

// Shows the fields that depend on the CEST. The "não relevante" box belongs only to codes flagged
// cest_anexoxxvii; for the others, and for an empty CEST, the box and the manufacturer's CNPJ are
// hidden.
void TfrmDetalheProduto::qrDetalhecestChange(bool ajustaCaixa) {
    bool anexo = false;
    if (TemRegistro() && !Trim(Campo("cest").AsString()).empty())
        BuscaValorBoolean(anexo, "select cest_anexoxxvii from cest where cest_codigo = :cest order by ncm_codigo limit 1",
                          {Trim(Campo("cest").AsString())}, "", false);
    ckNaoRelevante->setVisible(anexo);
    if (!anexo) {
        lblCnpjFabricante->setVisible(false);
        edCnpjFabricante->setVisible(false);
        // The mark is removed only when the caller asks for it and the row is being edited. Merely
        // showing a product must not change its data.
        if (ajustaCaixa && EmEdicao() && Campo("nao_relevante").AsBoolean()) DefineCampo("nao_relevante", false);
        return;
    }
    // For a flagged CEST, whether the manufacturer's CNPJ shows is left to the general visibility
    // rules.
    AtualizaVisibilidades();
}

// Writes a set of six fiscal fields in one go, replacing whatever they held. Outside editing it
// does nothing. The CFOP goes in as text and the other codes as numbers.
void TfrmDetalheProduto::AplicaPreset(int orm, const char* cfop, int cst, int csosn, int pis, int cofins) {
    if (!EmEdicao() || !TemRegistro()) return;
    DefineCampo("orm_codigo", orm);
    DefineCampo("cfop_consumidor", std::string(cfop));
    DefineCampo("cst_consumidor", cst);
    DefineCampo("cso_codigo", csosn);
    DefineCampo("pis_codigo_saida", pis);
    DefineCampo("cof_codigo_saida", cofins);
}

// The three presets share orm_codigo 0 and code 49 for both PIS and COFINS. They differ in the
// rest: this one writes CFOP 5102, CST 40 and CSOSN 400, while the ST button writes 5405, 60 and
// 500.
void TfrmDetalheProduto::btDefinirIsentoClick() { AplicaPreset(0, "5102", 40, 400, 49, 49); }
void TfrmDetalheProduto::btDefinirSTClick() { AplicaPreset(0, "5405", 60, 500, 49, 49); }
void TfrmDetalheProduto::btDefinirTributadoClick() { AplicaPreset(0, "5102", 0, 102, 49, 49); }

void TfrmDetalheProduto::btBuscaNCMClick() {
    // The choice is written straight into the product row, so the search opens only while the row
    // is being edited.
    if (!EmEdicao()) return;
    Variant valor;
    if (PesquisaRegistro(this, "select ncm, descricao from ibpt", {0, 1}, {"NCM", "Descrição"}, 0, 1, "", valor))
        DefineCampo("ncm", valor.AsString());
}

void TfrmDetalheProduto::btBuscaCESTClick() {
    if (!EmEdicao()) return;
    Variant valor;
    if (PesquisaRegistro(this, "select cest_codigo, ncm_codigo, cest_descricao from cest", {0, 1, 2},
                         {"CEST", "NCM", "Descrição"}, 0, 2, "", valor))
        DefineCampo("cest", valor.AsString());
}

// ---- recipe ----

void TfrmDetalheProduto::edCodItemBuscaExit() {
    lblItemDescricao->clear();
    lblItemUnidade->clear();
    lblItemCusto->clear();
    if (Trim(edCodItemBusca->text().toStdString()).empty()) {
        // Closing the query makes the insert button answer that no item was given, instead of
        // adding the item looked up earlier.
        qrBuscaItemComposicao.Close();
        return;
    }
    int codigo = 0;
    if (!CodigoNumerico(edCodItemBusca, codigo)) return;
    // The unit is a left join, so an ingredient without a unit is still found and its unit label
    // stays blank.
    if (!AbreSQL(qrBuscaItemComposicao,
                 "select c.id_composicao, c.descricao, u.uni_003, c.valor_custo, 1.00 as quantidade from composicao c"
                 " left join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"
                 " where c.id_composicao = :id and c.id_empresa = :emp",
                 {codigo, ProjetoAtual().iEmp})) {
        MessageBox("Item não encontrado!", kAtencao, DialogIcon::Information);
        edCodItemBusca->clear();
        edCodItemBusca->setFocus();
        return;
    }
    lblItemDescricao->setText(Q(qrBuscaItemComposicao.FieldByName("descricao").AsString()));
    lblItemUnidade->setText(Q(qrBuscaItemComposicao.FieldByName("uni_003").AsString()));
    lblItemCusto->setText(Q(FormatFloat("#,##0.00", qrBuscaItemComposicao.FieldByName("valor_custo").AsFloat())));
    edQuantidade->SetValue(1);
}

void TfrmDetalheProduto::btBuscaItemClick() {
    // Recipe lines need a stored product, so the search opens only when a saved product is being
    // edited.
    if (!ProdutoSalvo()) return;
    edCodItemBusca->setFocus();
    Variant valor;
    if (!PesquisaRegistro(this,
                          " select c.id_composicao,   c.descricao,     u.uni_003,   c.valor_custo,  c.estoque_minimo "
                          " from composicao c  join unidades u on u.uni_001=c.id_unidade and u.emp_001=c.id_empresa ",
                          {0, 1, 2, 3, 4}, {"Código", "Item", "Unidade", "Valor Custo", "Estoque Min."}, 0, 1,
                          " c.id_situacao=4 and c.id_empresa=" + std::to_string(ProjetoAtual().iEmp), valor))
        return;
    edCodItemBusca->setText(Q(valor.AsString()));
    // Text set by code doesn't count as leaving the field, so the lookup is called here. It fills
    // the labels, opens the query for the insert button and sets the quantity to 1.
    edCodItemBuscaExit();
    Foca(edQuantidade);
}

void TfrmDetalheProduto::btInserirItemClick() {
    // A new product gets an explanation, since its row doesn't exist yet and a line written now
    // would have nothing to belong to. In the remaining states that are not editing, the click is
    // ignored below.
    if (Estado() == TEstado::Inserindo) {
        MessageBox("Antes de fazer a composição do produto, é necessário salvar o registro!", kAtencao,
                   DialogIcon::Information);
        return;
    }
    if (!ProdutoSalvo()) return;
    if (!qrBuscaItemComposicao.Active() || qrBuscaItemComposicao.IsEmpty()) {
        MessageBox("Não foi informado nenhum item a adicionar!", kAtencao, DialogIcon::Information);
        edCodItemBusca->setFocus();
        return;
    }
    const double quantidade = edQuantidade->Value();
    // Written as "not greater than zero" so that a value that is not a number is refused too. The
    // upper limit is inclusive: 999999 passes, 1000000 is refused.
    if (edQuantidade->text().trimmed().isEmpty() || !(quantidade > 0) || quantidade > 999999) {
        MessageBox("Quantidade inválida!", kAtencao, DialogIcon::Information);
        edQuantidade->setFocus();
        return;
    }
    const int id = Campo("mat_001").AsInteger(), emp = ProjetoAtual().iEmp;
    const int ingrediente = qrBuscaItemComposicao.FieldByName("id_composicao").AsInteger();
    {
        // An ingredient already in the recipe takes the new quantity.
        TTransacao t;
        // Deleting before inserting replaces the line instead of adding to it: with 0.200 stored
        // and 0.500 typed, the recipe ends with 0.500, not 0.700. Both statements belong to one
        // transaction, since the delete alone would lose the ingredient.
        ExecutaSQLParametros("delete from materiais_composicao where id_material = :id and id_empresa = :emp"
                             " and id_composicao = :ingrediente",
                             {id, emp, ingrediente});
        ExecutaSQLParametros("insert into materiais_composicao (id_material, id_empresa, quantidade, id_composicao)"
                             " values (:id, :emp, :quantidade, :ingrediente)",
                             {id, emp, quantidade, ingrediente});
        t.Commit();
    }
    // Closing the lookup ends this insertion. A second click finds no item and gives the message
    // instead of writing the line again.
    qrBuscaItemComposicao.Close();
    edCodItemBusca->clear();
    lblItemDescricao->clear();
    lblItemUnidade->clear();
    lblItemCusto->clear();
    edCodItemBusca->setFocus();
    ReabreComposicao(true);
}

void TfrmDetalheProduto::ExcluiItemComposicao(int linhaGrade) {
    // linhaGrade counts from 0 and is used as the position in the query, so grid and query must
    // hold the same rows in the same order. That is why each change reopens the query and reloads
    // the grid together.
    if (!ProdutoSalvo() || linhaGrade < 0 || linhaGrade >= qrProdutoComposicao.RecordCount()) return;
    if (!ConfirmaExclusaoLinha()) return;
    qrProdutoComposicao.SetRecNo(linhaGrade);
    ExecutaSQLParametros("delete from materiais_composicao where id_material = :id and id_empresa = :emp"
                         " and id_composicao = :ingrediente",
                         {Campo("mat_001"), ProjetoAtual().iEmp, qrProdutoComposicao.FieldByName("id_composicao").Value()});
    ReabreComposicao(true);
}

// ---- options ----

void TfrmDetalheProduto::edCodOpcBuscaExit() {
    lblOpcDescricao->clear();
    lblOpcValor->clear();
    if (Trim(edCodOpcBusca->text().toStdString()).empty()) {
        qrBuscaItemOpc.Close();
        return;
    }
    int codigo = 0;
    if (!CodigoNumerico(edCodOpcBusca, codigo)) return;
    if (!AbreSQL(qrBuscaItemOpc,
                 "select id_opcional, descricao, valor from opcional where id_opcional = :id and id_empresa = :emp",
                 {codigo, ProjetoAtual().iEmp})) {
        MessageBox("Opcional não encontrado!", kAtencao, DialogIcon::Information);
        edCodOpcBusca->clear();
        edCodOpcBusca->setFocus();
        return;
    }
    lblOpcDescricao->setText(Q(qrBuscaItemOpc.FieldByName("descricao").AsString()));
    lblOpcValor->setText(Q(FormatFloat("#,##0.00", qrBuscaItemOpc.FieldByName("valor").AsFloat())));
}

void TfrmDetalheProduto::btBuscaOpcClick() {
    if (!ProdutoSalvo()) return;
    edCodOpcBusca->setFocus();
    Variant valor;
    if (!PesquisaRegistro(this, " select o.id_opcional,   o.descricao,     o.valor  from opcional o", {0, 1, 2},
                          {"Código", "Descrição", "Valor"}, 0, 1,
                          " o.id_situacao=4 and o.id_empresa=" + std::to_string(ProjetoAtual().iEmp), valor))
        return;
    edCodOpcBusca->setText(Q(valor.AsString()));
    // Runs the lookup for the chosen code, as leaving the field would, so the option is ready for
    // the insert button.
    edCodOpcBuscaExit();
}

void TfrmDetalheProduto::btInserirOpcionalClick() {
    if (Estado() == TEstado::Inserindo) {
        MessageBox("Antes de adicionar os opcionais do produto, é necessário salvar o registro!", kAtencao,
                   DialogIcon::Information);
        return;
    }
    if (!ProdutoSalvo()) return;
    if (!qrBuscaItemOpc.Active() || qrBuscaItemOpc.IsEmpty()) {
        MessageBox("Não foi informado nenhum opcional a adicionar!", kAtencao, DialogIcon::Information);
        edCodOpcBusca->setFocus();
        return;
    }
    const int id = Campo("mat_001").AsInteger(), emp = ProjetoAtual().iEmp;
    const int opcional = qrBuscaItemOpc.FieldByName("id_opcional").AsInteger();
    {
        // The line is only a link between product and option, so adding an option that is already
        // there leaves a single row. The transaction keeps the delete and the insert together.
        TTransacao t;
        ExecutaSQLParametros("delete from materiais_opcional where id_material = :id and id_empresa = :emp"
                             " and id_opcional = :opcional",
                             {id, emp, opcional});
        ExecutaSQLParametros("insert into materiais_opcional (id_material, id_empresa, id_opcional)"
                             " values (:id, :emp, :opcional)",
                             {id, emp, opcional});
        t.Commit();
    }
    qrBuscaItemOpc.Close();
    edCodOpcBusca->clear();
    lblOpcDescricao->clear();
    lblOpcValor->clear();
    edCodOpcBusca->setFocus();
    // Unlike the recipe and the combo, options don't enter the product's cost or price here, so
    // only the list is read again.
    ReabreQuery(qrProdutoOpc);
    grdOpcionais->Model().Reload();
}

void TfrmDetalheProduto::ExcluiOpcional(int linhaGrade) {
    if (!ProdutoSalvo() || linhaGrade < 0 || linhaGrade >= qrProdutoOpc.RecordCount()) return;
    if (!ConfirmaExclusaoLinha()) return;
    qrProdutoOpc.SetRecNo(linhaGrade);
    ExecutaSQLParametros("delete from materiais_opcional where id_material = :id and id_empresa = :emp"
                         " and id_opcional = :opcional",
                         {Campo("mat_001"), ProjetoAtual().iEmp, qrProdutoOpc.FieldByName("id_opcional").Value()});
    ReabreQuery(qrProdutoOpc);
    grdOpcionais->Model().Reload();
}

// ---- combo ----

void TfrmDetalheProduto::limpar() {
    edCodProduto->clear();
    edQuantidadecombo->clear();
    edvalorcustocombo->clear();
    edvalorvendacombo->clear();
    lblProdutoCombo->clear();
    id_produto_combo = 0;
}

// Looks up the part by its product code and fills description, quantity 1 and the unit cost and
// sale prices. id_produto_combo holds the result: above 0 a product was found, 0 none.
void TfrmDetalheProduto::edCodProdutoExit() {
    pgControl->setCurrentIndex(kAbaCombo);
    const std::string codigo = Trim(edCodProduto->text().toStdString());
    // An empty code is no error here, so the user can leave the field freely. The insert button
    // refuses it by itself.
    if (codigo.empty()) return;
    TQuery q;
    // Only products with sit_001 = 4 that are not combos themselves are accepted, so a combo can't
    // contain another combo. A null utiliza_combo doesn't match the comparison either.
    if (!AbreSQL(q,
                 "select mat_001, mat_003, mat_004, mat_012, mat_008 from materiais where emp_001 = :emp"
                 " and mat_004 = :codigo and sit_001 = 4 and utiliza_combo = false",
                 {ProjetoAtual().iEmp, codigo})) {
        MessageBox("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO QUE ESTEJA CADASTRADO!", kAlerta,
                   DialogIcon::Warning);
        edCodProduto->clear();
        lblProdutoCombo->clear();
        id_produto_combo = 0;
        edCodProduto->setFocus();
        return;
    }
    edCodProduto->setText(Q(q.FieldByName("mat_004").AsString()));
    lblProdutoCombo->setText(Q(q.FieldByName("mat_003").AsString()));
    id_produto_combo = q.FieldByName("mat_001").AsInteger();
    edQuantidadecombo->SetValue(1);
    edvalorcustocombo->SetValue(q.FieldByName("mat_012").AsFloat());
    edvalorvendacombo->SetValue(q.FieldByName("mat_008").AsFloat());
}

void TfrmDetalheProduto::btBuscaProdutoComboClick() {
    pgControl->setCurrentIndex(kAbaCombo);
    edCodProduto->setFocus();
    // The columns shown start at index 1, so the internal id mat_001 is fetched but not displayed.
    // The value returned has to be mat_004, because it goes into the code field and is looked up
    // there.
    TfrmBuscaRegistro busca(this, " SELECT MAT_001, MAT_004,  MAT_003,  MAT_012,  MAT_008  FROM MATERIAIS MAT ",
                            {1, 2, 3, 4}, {"Código", "Produto", "Pr. Custo", "Pr. Venda"}, 1, 1,
                            "sit_001=4 and utiliza_combo=false and emp_001=" + std::to_string(ProjetoAtual().iEmp), 800,
                            500, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    // Without a confirmed choice the entry fields stay as they were.
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    edCodProduto->setText(Q(busca.valor_retorno.AsString()));
    edCodProdutoExit();
}

void TfrmDetalheProduto::btInserirComboClick() {
    if (!ProdutoSalvo()) return;
    if (Trim(edCodProduto->text().toStdString()).empty()) {
        MessageBox("O CAMPO PRODUTO É OBRIGATÓRIO!", kAlerta, DialogIcon::Warning);
        edCodProduto->setFocus();
        return;
    }
    // A code typed without leaving the field is looked up now.
    if (id_produto_combo <= 0) {
        // The lookup puts 1 in the quantity, so a quantity already typed is kept aside and put
        // back afterwards. With code 15 and quantity 3 typed, the line is still written with 3.
        // The unit prices do come from the lookup.
        const std::string typed = edCodProduto->text().toStdString();
        const double qtd = edQuantidadecombo->Value();
        edCodProdutoExit();
        if (id_produto_combo <= 0) return;
        if (qtd > 0 && typed == edCodProduto->text().toStdString()) edQuantidadecombo->SetValue(qtd);
    }
    const double quantidade = edQuantidadecombo->Value();
    if (!(quantidade > 0)) {
        MessageBox("O CAMPO QUANTIDADE É OBRIGATÓRIO!", kAlerta, DialogIcon::Warning);
        edQuantidadecombo->setFocus();
        return;
    }
    const double venda = edvalorvendacombo->Value(), custo = edvalorcustocombo->Value();
    // Only the sale price is compulsory; a part with no cost is accepted.
    if (!(venda > 0)) {
        MessageBox("O CAMPO VALOR DE VENDA É OBRIGATÓRIO!", kAlerta, DialogIcon::Warning);
        edvalorvendacombo->setFocus();
        return;
    }
    // A repeated part is refused, whereas the recipe replaces the line. To change a quantity the
    // user deletes the line and adds it again.
    for (int i = 0; i < qrCombo.RecordCount(); ++i) {
        qrCombo.SetRecNo(i);
        if (qrCombo.FieldByName("id_produto_combo").AsInteger() == id_produto_combo) {
            MessageBox("ESSE PRODUTO JÁ FOI ADICIONADO, POR FAVOR INSIRA OUTRO PRODUTO!", kAlerta, DialogIcon::Warning);
            edCodProduto->setFocus();
            limpar();
            return;
        }
    }
    // The stored prices are those of the whole line, not of one unit: 3 units at cost 2.50 and
    // sale 4.00 are written as 7.50 and 12.00. calcula_custo_venda sums these columns without
    // multiplying again.
    ExecutaSQLParametros(" insert into materiais_combo (id_material, id_empresa, id_produto_combo, quantidade,"
                         " preco_venda, preco_custo )  values (:id_material, :id_empresa, :id_produto_combo,"
                         " :quantidade, :preco_venda,:preco_custo)",
                         {Campo("mat_001"), ProjetoAtual().iEmp, id_produto_combo, quantidade, venda * quantidade,
                          custo * quantidade});
    ReabreQuery(qrCombo);
    grdCombo->Model().Reload();
    // The totals are read from the table, so the line has to be written before this call.
    calcula_custo_venda();
    limpar();
    edCodProduto->setFocus();
}

void TfrmDetalheProduto::ExcluiCombo(int linhaGrade) {
    if (!ProdutoSalvo() || linhaGrade < 0 || linhaGrade >= qrCombo.RecordCount()) return;
    if (!ConfirmaExclusaoLinha()) return;
    qrCombo.SetRecNo(linhaGrade);
    ExecutaSQLParametros("delete from materiais_combo where id_material = :id and id_empresa = :emp"
                         " and id_produto_combo = :parte",
                         {Campo("mat_001"), ProjetoAtual().iEmp, qrCombo.FieldByName("id_produto_combo").Value()});
    ReabreQuery(qrCombo);
    grdCombo->Model().Reload();
    // Without the removed line the combo is worth less, so its prices are worked out again at
    // once.
    calcula_custo_venda();
}

// Gives the product the sum of its parts as cost and sale price. Lines of 12.00 and 5.00 give a
// sale total of 17.00.
void TfrmDetalheProduto::calcula_custo_venda() {
    TQuery q;
    // A sum without grouping returns exactly one row, even for a combo without lines, and coalesce
    // turns its null into 0. The fields can therefore be read without testing for an empty result.
    AbreSQL(q,
            "select coalesce(sum (preco_custo),0) as custo, coalesce(sum(preco_venda),0) as venda from materiais_combo"
            " where id_material=:id_material and id_empresa=:id_empresa",
            {Campo("mat_001"), ProjetoAtual().iEmp});
    precos.PrecosCombo(q.FieldByName("custo").AsFloat(), q.FieldByName("venda").AsFloat());
}

// ---- pictures ----

void TfrmDetalheProduto::SelecionaImagem(int indice) {
    // The click changes the product row, so it counts only while editing. The position in the list
    // is used as the row number in cdsImagens, so both must keep the same order.
    if (!EmEdicao() || indice < 0 || indice >= cdsImagens.RecordCount()) return;
    cdsImagens.SetRecNo(indice);
    const std::string arquivo = cdsImagens.Field(0).AsString();
    MostraImagem(imgSelecionada, arquivo, false);
    // The row receives the file's name, not the picture, and it is stored when the product is
    // saved.
    DefineCampo("arquivo_img", arquivo);
}

bool TfrmDetalheProduto::btAbrirPastaClick() { return AbrePastaArquivos(pasta_imagens); }

}  // namespace vantre
