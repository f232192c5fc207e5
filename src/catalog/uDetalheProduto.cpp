/*
 * Builds and runs the product form: eight tabs over one row of materiais, with the promotion and
 * the company's size names kept in two records of their own. The constructor checks the right,
 * builds the pages, fills the pick lists, adds bindings and rules, and only then opens or starts
 * the product. A changed field runs its rule, which updates prices, supplier, stock or visibility.
 * Saving posts the editors of the three records, applies the happy hour and promotion rules, and
 * then writes the product and its dependents together. Afterwards the side records are read again.
 */
#include "catalog/uDetalheProduto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "catalog/ImagensPasta.h"
#include "catalog/PromocaoProduto.h"
#include "catalog/uConsProduto.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"
#include "ui/GraficoPizza.h"

namespace vantre {

namespace {

// The class name under which the stock movement screen is registered. Where it is not registered,
// the constructor hides the button, and the click handler tests it again.
constexpr const char* kTelaMovimento = "TfrmMovimentoEstoque";
constexpr const char* kAtencao = "Atenção";

// The length is passed on, so the conversion does not stop at a zero byte inside the string as it
// would with a bare char pointer.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QLabel* Rotulo(QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); }

// A tamanho of 0 sets no limit and leaves the one Qt gives a line edit.
QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho > 0) e->setMaxLength(tamanho);
    return e;
}

// Numbers refuse a minus sign unless the caller passes false for semNegativo.
TMoneyEdit* Numero(QWidget* pai, const char* nome, int decimais, bool semNegativo = true) {
    auto* e = new TMoneyEdit(pai, decimais);
    e->setObjectName(nome);
    if (semNegativo) SemNegativo(e);
    return e;
}

QCheckBox* Caixa(QWidget* pai, const char* nome, const char* caption) {
    auto* c = new QCheckBox(QString::fromUtf8(caption), pai);
    c->setObjectName(nome);
    return c;
}

QPushButton* Botao(QWidget* pai, const char* nome, const char* caption, int largura = 0) {
    auto* b = new QPushButton(QString::fromUtf8(caption), pai);
    b->setObjectName(nome);
    // Inside a QDialog a push button is auto-default, and Enter in an editor could press it.
    // Turning this off keeps Enter from starting a search or an insertion by accident.
    b->setAutoDefault(false);
    if (largura > 0) b->setFixedWidth(largura);
    return b;
}

QComboBox* Lista(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

// A control and the ones beside it in a row without margins.
QWidget* Linha(QWidget* pai, std::initializer_list<QWidget*> controles, int esticado = 0) {
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(3);
    int i = 0;
    for (QWidget* c : controles) {
        c->setParent(w);
        // The control at position esticado, counted from 0, takes the spare width. A position
        // outside the list, such as -1 or 5 in a row of five, gives no control a stretch factor.
        h->addWidget(c, i++ == esticado ? 1 : 0);
    }
    return w;
}

// The pick lists of the fiscal tab: "(Nenhum)" first, then "code - description" by code.
std::string SqlListaFiscal(const char* tabela, const char* codigo, const char* descricao, bool porEmpresa) {
    // The third column only sorts: 0 for "(Nenhum)" and 9 for the table rows, so "order by 3, 1"
    // puts the empty choice first and the codes after it. Its null code is what lets the operator
    // clear the field. With porEmpresa the text holds :emp, and the caller must pass that
    // parameter, as the PIS and COFINS lists do. The names are joined into the text as they come,
    // so they have to be fixed identifiers.
    return std::string("select ") + codigo + ", cast(" + codigo + " || ' - ' || " + descricao +
           " as varchar(200)) as descr, 9 as ordem from " + tabela + (porEmpresa ? " where emp_001 = :emp" : "") +
           " union all select null, '(Nenhum)', 0 order by 3, 1";
}

// Columns, captions and the cbCFOP combos share one index: entry 2 is cfop_devolucao, "CFOP de
// Devolução" and cbCFOPDevolucao. Reordering one list alone would bind a combo to another
// operation's column.
const char* const kColunasCfop[6] = {"cfop_consumidor", "cfop_venda_outra_uf", "cfop_devolucao",
                                     "cfop_devolucao_outra_uf", "cfop_garantia", "cfop_garantia_outra_uf"};
const char* const kCaptionsCfop[6] = {"CFOP de Venda", "CFOP de Venda fora do estado", "CFOP de Devolução",
                                      "CFOP de Devolução fora do estado", "CFOP de Garantia",
                                      "CFOP de Garantia fora do estado"};
// Monday comes first, and index i is paired with DiasPromocao()[i] when the happy hour boxes are
// bound, so both lists must keep the same order.
const char* const kDiasHH[7] = {"Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado", "Domingo"};
// Paired by index with TiposVendaPromocao(), for the happy hour boxes as well as the promotion
// boxes.
const char* const kTiposHH[5] = {"Mesa", "Delivery", "Comanda", "Balcão", "PDV"};

}  // namespace

// An id_material of 0 asks for a new product, other values open that product. The price calculator
// works on the product through linha, which wraps this form's own row. The promotion query takes
// the lowest id_promocao, so one promotion a product is handled here. The size names are keyed by
// company alone and so are shared by its products.
TfrmDetalheProduto::TfrmDetalheProduto(QWidget* sender, int id_material)
    : TfrmModelo(sender),
      linha(*this),
      precos(linha),
      qrPromocao("promocao",
                 "select * from promocao where id_material = :id_material and id_empresa = :id_empresa"
                 " order by id_promocao limit 1",
                 "id_material", "id_empresa", "id_promocao"),
      qrDescTamanhoMaterial("desc_tamanho_material",
                            "select * from desc_tamanho_material where id_empresa = :id_empresa", "id_empresa",
                            "id_empresa") {
    // 1. The right.
    VerificaPermissaoAcesso(PermissaoUsuario("b_acesso_produtos"));
    setObjectName("frmDetalheProduto");
    setWindowTitle("Cadastro de produtos");
    CampoChave = "mat_001";
    CampoStatus = "sit_001";
    CampoEmpresa = "emp_001";
    Tabela = "materiais";
    // The form sets mat_001 itself: NovoRegistro proposes a number and GravaRegistro takes the
    // final one.
    ChaveDefinidaPelaTela = true;
    // Has to be set before the pages are built, because MontaImagens lists this folder at once.
    pasta_imagens = ProgramFolder::File("Imagens/produto/");

    auto* raiz = new QVBoxLayout(pnPrincipal);
    raiz->setContentsMargins(6, 6, 6, 6);
    pgControl = new QTabWidget(pnPrincipal);
    pgControl->setObjectName("pgControl");
    raiz->addWidget(pgControl);
    const char* abas[8] = {"Dados cadastrais", "Informações Fiscais", "Composição", "Opcionais",
                           "Imagem do produto", "Gráfico de vendas", "Promoção", "Combo"};
    QWidget* paginas[8];
    for (int i = 0; i < 8; ++i) {
        paginas[i] = new QWidget(pgControl);
        pgControl->addTab(paginas[i], QString::fromUtf8(abas[i]));
    }
    paginas[7]->setObjectName("pgCombo");  // a caller may hide the combo page
    MontaDadosCadastrais(paginas[0]);
    MontaFiscal(paginas[1]);
    MontaComposicao(paginas[2]);
    MontaOpcionais(paginas[3]);
    MontaImagens(paginas[4]);
    {
        auto* v = new QVBoxLayout(paginas[5]);
        auto* caixa = new QGroupBox(QString::fromUtf8("Quantidade vendida por período"), paginas[5]);
        caixa->setObjectName("gbGrafico");
        auto* vc = new QVBoxLayout(caixa);
        grafico = new TGraficoPizza(caixa);
        grafico->setObjectName("grafico");
        vc->addWidget(grafico);
        v->addWidget(caixa);
    }
    MontaPromocao(paginas[6]);
    MontaCombo(paginas[7]);

    // The bottom row, right to left.
    btMovimentoEstoque = AdicionaBotao("btMovimentoEstoque", "Mov. Estoque");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btEditar = AdicionaBotao("btEditar", "Editar");
    btNovo = AdicionaBotao("btNovo", "Novo");
    // Without the registered screen the button would have nothing to open.
    btMovimentoEstoque->setVisible(TelaRegistrada(kTelaMovimento));

    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    LigarClique(btCancelar, this, &TfrmDetalheProduto::btCancelarClick);
    LigarClique(btExcluir, this, &TfrmDetalheProduto::btExcluirClick);
    LigarClique(btMovimentoEstoque, this, &TfrmDetalheProduto::btMovimentoEstoqueClick);
    LigarClique(btAddCategoria, this, &TfrmDetalheProduto::btAddCategoriaClick);
    LigarClique(btAddUnidade, this, &TfrmDetalheProduto::btAddUnidadeClick);
    LigarClique(btAddFornecedor, this, &TfrmDetalheProduto::btAddFornecedorClick);
    LigarClique(btBuscaFornecedor, this, &TfrmDetalheProduto::btBuscaFornecedorClick);
    LigarClique(btDefinirIsento, this, &TfrmDetalheProduto::btDefinirIsentoClick);
    LigarClique(btDefinirST, this, &TfrmDetalheProduto::btDefinirSTClick);
    LigarClique(btDefinirTributado, this, &TfrmDetalheProduto::btDefinirTributadoClick);
    LigarClique(btBuscaNCM, this, &TfrmDetalheProduto::btBuscaNCMClick);
    LigarClique(btBuscaCEST, this, &TfrmDetalheProduto::btBuscaCESTClick);
    LigarClique(btBuscaItem, this, &TfrmDetalheProduto::btBuscaItemClick);
    LigarClique(btInserirItem, this, &TfrmDetalheProduto::btInserirItemClick);
    LigarClique(btBuscaOpc, this, &TfrmDetalheProduto::btBuscaOpcClick);
    LigarClique(btInserirOpcional, this, &TfrmDetalheProduto::btInserirOpcionalClick);
    LigarClique(btBuscaProdutoCombo, this, &TfrmDetalheProduto::btBuscaProdutoComboClick);
    LigarClique(btInserirCombo, this, &TfrmDetalheProduto::btInserirComboClick);
    LigarClique(btAbrirPasta, this, &TfrmDetalheProduto::btAbrirPastaClick);
    connect(btExcluirItem, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ExcluiItemComposicao(grdComposicao->CurrentRow()); }); });
    connect(btExcluirOpcional, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ExcluiOpcional(grdOpcionais->CurrentRow()); }); });
    connect(btExcluirCombo, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { ExcluiCombo(grdCombo->CurrentRow()); }); });
    // editingFinished comes with Enter and with loss of focus, so the typed code is looked up as
    // the operator leaves the field, before a quantity is given or the insert button is used.
    connect(edCodItemBusca, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodItemBuscaExit(); }); });
    connect(edCodOpcBusca, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodOpcBuscaExit(); }); });
    connect(edCodProduto, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodProdutoExit(); }); });
    // The signal is clicked and not toggled, because ValidaBotoes and ckSituacaoClick call
    // setChecked themselves. That call does not emit clicked, so showing the status does not ask
    // the operator to confirm it.
    connect(ckSituacao, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ckSituacaoClick(); }); });
    // This signal also comes when the code changes the page, as FormShow and Recusado do. It is
    // connected after the tabs are added, so adding the first one does not run the handler.
    connect(pgControl, &QTabWidget::currentChanged, this, [this](int i) { RunGuarded([this, i] { pgControlChange(i); }); });
    connect(grdImagens, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { RunGuarded([this, item] { SelecionaImagem(grdImagens->row(item)); }); });

    // 2. The row, 3. the size names, then the pick lists.
    SqlSelect =
        "select m.*, u.uni_002, u.uni_003, c.cat_002, cast(fn_situacoes(m.sit_001) as varchar(100)) as situacao,"
        " f.nome_fantasia, coalesce(s.quantidade, 0) as estoque"
        " from materiais m"
        " left join unidades u on u.emp_001 = m.emp_001 and u.uni_001 = m.uni_001"
        " left join categoria c on c.emp_001 = m.emp_001 and c.cat_001 = m.cat_001"
        " left join fornecedor f on f.id_empresa = m.emp_001 and f.id_fornecedor = m.id_fornecedor"
        " left join setor_estoque_material s on s.id_material = m.mat_001 and s.id_empresa = m.emp_001"
        " and s.id_setor = m.id_setor"
        " where m.mat_001 = :mat_001 and m.emp_001 = :id_empresa";
    // The lists are filled before the product is opened, so that the combos already hold the codes
    // its fields name. Units, categories and tares are limited to status 4 in this company; the
    // stock sectors are filtered by company only.
    const int emp = ProjetoAtual().iEmp;
    PreencheListaSQL(cbUnidade,
                     "select uni_001, uni_003 || ' - ' || uni_002 from unidades where sit_001 = 4 and emp_001 = :emp"
                     " order by uni_003",
                     {emp});
    PreencheListaSQL(cbCategoria,
                     "select cat_001, cat_002 from categoria where sit_001 = 4 and emp_001 = :emp order by cat_002", {emp});
    PreencheListaSQL(cbTara, "select tar_001, descricao from tara where sit_001 = 4 and emp_001 = :emp order by tar_001",
                     {emp});
    PreencheListaSQL(cbSetor, "select id_setor, descricao from setor_estoque where id_empresa = :emp order by id_setor",
                     {emp});
    PreencheListaSQL(cbOrigem, SqlListaFiscal("origem_mercadoria", "orm_codigo", "orm_descricao", false));
    PreencheListaSQL(cbCST, SqlListaFiscal("cst_icms", "icm_codigo", "icm_descricao", false));
    PreencheListaSQL(cbCSOSN, SqlListaFiscal("csosn_icms", "cso_codigo", "cso_descricao", false));
    PreencheListaSQL(cbPIS, SqlListaFiscal("cst_pis", "pis_codigo", "pis_descricao", true), {emp});
    PreencheListaSQL(cbCOFINS, SqlListaFiscal("cst_cofins", "cof_codigo", "cof_descricao", true), {emp});
    // The six CFOP combos get the same list; they differ only in the column each is bound to.
    for (QComboBox* c : cbCFOP) PreencheListaSQL(c, SqlListaFiscal("cfop", "cfop_codigo", "cfop_descricao", false));

    // Bindings come after the pages, because they need the controls and find some labels by object
    // name. They come before AbreRegistro, so that the first row read has controls to show itself
    // in.
    Vinculos();
    VinculosPromocao();
    Regras();
    qrDescTamanhoMaterial.AoMudarEstado = [this] { qrDescTamanhoMaterial.AtualizaControles(); };
    qrPromocao.AoMudarEstado = [this] { qrPromocao.AtualizaControles(); };

    for (const char* t : {"vendaitem", "movimentoestoque"}) {
        // The two tables name the product by different columns: vendaitem by mat_001 and emp_001,
        // movimentoestoque by id_material and id_empresa.
        const bool venda = std::string(t) == "vendaitem";
        Referencia(t, venda ? "mat_001" : "id_material", venda ? "emp_001" : "id_empresa");
    }
    // The column is id_produto_combo, the product as a part of some combo. The lines of its own
    // combo carry its id in id_material and are not what is referred to here.
    Referencia("materiais_combo", "id_produto_combo", "id_empresa");

    resize(1180, 720);
    // Opened before the product, because btNovoClick chooses between editing and inserting the
    // size names by whether this row exists.
    qrDescTamanhoMaterial.AbreRegistro(emp);
    // 4. A new product starts at once; 5. the default-size list.
    bNovoReg = id_material == 0;
    bDescCalculado = false;
    if (bNovoReg) {
        // -1 stands for no product. The record is open but empty, which lets btNovoClick pass its
        // first test and start the new row.
        AbreRegistro(-1);
        btNovoClick();
    } else {
        AbreRegistro(id_material);
        BuscarPromocao();
    }
    // Needs both records open: the captions come from the size names, and the selected entry from
    // the product's tamanho_padrao.
    AtualizaComboTamamhoPadrao();
    // 6. The pictures.
    cdsImagens.AddField("nomearquivo", TFieldType::String, 200);
    // One row is added for each picture in the grid's order, so row i of cdsImagens holds the file
    // name of grid item i.
    for (int i = 0; i < grdImagens->count(); ++i) {
        cdsImagens.Append();
        cdsImagens.SetValue(0, grdImagens->item(i)->data(Qt::UserRole).toString().toStdString());
    }
}

TfrmDetalheProduto::~TfrmDetalheProduto() = default;

// ---- the layout ----

void TfrmDetalheProduto::MontaDadosCadastrais(QWidget* p) {
    auto* g = new QGridLayout(p);
    g->setVerticalSpacing(2);
    g->setHorizontalSpacing(6);
    int linhaGrade = 0;
    // A caption over its control at (row, column), spanning `largura` columns.
    auto poe = [&](const char* rotulo, QWidget* w, int coluna, int largura = 1) {
        // Each step of linhaGrade takes two grid rows, the caption above the control. With
        // linhaGrade at 1, the caption goes to row 2 and the control to row 3.
        g->addWidget(Rotulo(p, rotulo), linhaGrade * 2, coluna, 1, largura);
        g->addWidget(w, linhaGrade * 2 + 1, coluna, 1, largura);
    };
    edID = Texto(p, "edID");
    edID->setFixedWidth(80);
    edCodigo = Texto(p, "edCodigo", 50);
    edDescricao = Texto(p, "edDescricao", 100);
    ckSituacao = Caixa(p, "ckSituacao", "Produto ativo");
    poe("ID", edID, 0);
    poe("Código", edCodigo, 1);
    poe("Descrição", edDescricao, 2, 3);
    // The status box has its own text and needs no caption, so it is placed straight in row 1,
    // level with the editors of the first pair.
    g->addWidget(ckSituacao, 1, 5);
    ++linhaGrade;
    cbUnidade = Lista(p, "cbUnidade");
    btAddUnidade = Botao(p, "btAddUnidade", "+", 26);
    cbCategoria = Lista(p, "cbCategoria");
    btAddCategoria = Botao(p, "btAddCategoria", "+", 26);
    cbSetor = Lista(p, "cbSetor");
    edFornecedor = Texto(p, "edFornecedor");
    edFornecedor->setFixedWidth(60);
    btBuscaFornecedor = Botao(p, "btBuscaFornecedor", "...", 26);
    btAddFornecedor = Botao(p, "btAddFornecedor", "+", 26);
    edNomeFantasia = Texto(p, "edNomeFantasia");
    poe("Unidade de medida", Linha(p, {cbUnidade, btAddUnidade}), 0, 2);
    poe("Categoria", Linha(p, {cbCategoria, btAddCategoria}), 2);
    poe("Setor de estoque", cbSetor, 3);
    // Position 3 is edNomeFantasia: the supplier's name takes the spare width and the code and the
    // buttons keep theirs.
    poe("Fornecedor", Linha(p, {edFornecedor, btBuscaFornecedor, btAddFornecedor, edNomeFantasia}, 3), 4, 2);
    ++linhaGrade;
    edTempoProducao = Texto(p, "edTempoProducao", 6);
    cbTipoProducao = Lista(p, "cbTipoProducao");
    PreencheLista(cbTipoProducao, {{"Próprio", "P"}, {"Terceiros", "T"}});
    cbImpressora = Lista(p, "cbImpressora");
    // The numbers are what mat_021 stores. A new product starts with 0, "Nenhum", from
    // NovoRegistro.
    PreencheLista(cbImpressora, {{"Nenhum", 0}, {"Balcão", 1}, {"Cozinha", 2}, {"Bar", 3}, {"Salao", 4}, {"Ambiente", 5}});
    cbTara = Lista(p, "cbTara");
    cbTara->setToolTip(QString::fromUtf8("No MGV6 ir nas configurações da loja e ativar as 3 opções TARA"));
    poe("Tempo de preparo ", edTempoProducao, 0);
    poe("Tipo de produção", cbTipoProducao, 1);
    poe("Impressora de produção", cbImpressora, 2);
    poe("Tara Predeterminada", cbTara, 3);
    ++linhaGrade;
    ckDisponivel = Caixa(p, "ckDisponivel", "Disponivel para venda");
    ckUtilizaCombo = Caixa(p, "ckUtilizaCombo", "Produto utiliza combo");
    ckUtilizaServico = Caixa(p, "ckUtilizaServico", "Utiliza Serviço");
    ckAlterarPreco = Caixa(p, "ckAlterarPreco", "Permite alterar valor unitário do produto");
    ckExige70 = Caixa(p, "ckExige70", "Exige o mínimo de 70% do valor unitário na venda");
    // Position 5 is past the last of the five boxes, so no box is given a stretch factor.
    g->addWidget(Linha(p, {ckDisponivel, ckUtilizaCombo, ckUtilizaServico, ckAlterarPreco, ckExige70}, 5),
                 linhaGrade * 2, 0, 1, 6);

    // Prices, sizes, stock, scale and the happy hour, in boxes.
    auto* precosBox = new QGroupBox(QString::fromUtf8("Preços"), p);
    precosBox->setObjectName("gbPrecos");
    auto* gp = new QGridLayout(precosBox);
    gp->setVerticalSpacing(2);
    edValorCusto = Numero(precosBox, "edValorCusto", 2);
    edCustoIngredientes = Numero(precosBox, "edCustoIngredientes", 2);
    edValorVenda = Numero(precosBox, "edValorVenda", 2);
    edMargem = Numero(precosBox, "edMargem", 2);
    edValorPrazo = Numero(precosBox, "edValorPrazo", 2);
    edMargemPrazo = Numero(precosBox, "edMargemPrazo", 2);
    edValorAtacado = Numero(precosBox, "edValorAtacado", 2);
    edMargemAtacado = Numero(precosBox, "edMargemAtacado", 2);
    // These four captions are kept as members, because FormShow hides them together with their
    // editors when the workstation does not use the price tables.
    lblValorPrazo = Rotulo(precosBox, "Valor Prazo");
    lblMargemPrazo = Rotulo(precosBox, "Lucro (%)");
    lblValorAtacado = Rotulo(precosBox, "Valor Atacado");
    lblMargemAtacado = Rotulo(precosBox, "Lucro (%)");
    gp->addWidget(Rotulo(precosBox, "Valor de custo"), 0, 0);
    gp->addWidget(edValorCusto, 0, 1);
    gp->addWidget(Rotulo(precosBox, "C. ingredientes"), 0, 2);
    gp->addWidget(edCustoIngredientes, 0, 3);
    gp->addWidget(Rotulo(precosBox, "Valor de venda"), 1, 0);
    gp->addWidget(edValorVenda, 1, 1);
    gp->addWidget(Rotulo(precosBox, "Lucro (%)"), 1, 2);
    gp->addWidget(edMargem, 1, 3);
    gp->addWidget(lblValorPrazo, 2, 0);
    gp->addWidget(edValorPrazo, 2, 1);
    gp->addWidget(lblMargemPrazo, 2, 2);
    gp->addWidget(edMargemPrazo, 2, 3);
    gp->addWidget(lblValorAtacado, 3, 0);
    gp->addWidget(edValorAtacado, 3, 1);
    gp->addWidget(lblMargemAtacado, 3, 2);
    gp->addWidget(edMargemAtacado, 3, 3);

    // The check box stands outside gbTamanhos because that group is hidden while sale by size is
    // off. Placed inside, it would disappear with the group and could not be ticked again.
    auto* tamanhosBox = new QWidget(p);
    auto* vt = new QVBoxLayout(tamanhosBox);
    vt->setContentsMargins(0, 0, 0, 0);
    ckVendaTamanho = Caixa(tamanhosBox, "ckVendaTamanho", "Habillita venda por tamanho");
    vt->addWidget(ckVendaTamanho);
    gbTamanhos = new QGroupBox("Tamanhos", tamanhosBox);
    gbTamanhos->setObjectName("gbTamanhos");
    auto* gt = new QGridLayout(gbTamanhos);
    gt->setVerticalSpacing(2);
    // The order P, M, G, GG, Extra has to match Tamanhos(), since Vinculos binds both editors of
    // row i to the columns of Tamanhos()[i].
    const char* nomesPreco[5] = {"edValorTamP", "edValorTamM", "edValorTamG", "edValorTamGG", "edValorTamExtra"};
    const char* nomesNome[5] = {"edNomeTamP", "edNomeTamM", "edNomeTamG", "edNomeTamGG", "edNomeTamExtra"};
    gt->addWidget(Rotulo(gbTamanhos, "Nome"), 0, 0);
    gt->addWidget(Rotulo(gbTamanhos, "Valor"), 0, 1);
    for (int i = 0; i < 5; ++i) {
        edNomeTamanho[i] = Texto(gbTamanhos, nomesNome[i], 100);
        // The names take no minus sign either.
        edNomeTamanho[i]->setValidator(new QRegularExpressionValidator(QRegularExpression("^[^-]*$"), edNomeTamanho[i]));
        edPrecoTamanho[i] = Numero(gbTamanhos, nomesPreco[i], 2);
        gt->addWidget(edNomeTamanho[i], i + 1, 0);
        gt->addWidget(edPrecoTamanho[i], i + 1, 1);
    }
    cbTamanhoPadrao = Lista(gbTamanhos, "cbTamanhoPadrao");
    gt->addWidget(Rotulo(gbTamanhos, "Tamanho padrão"), 6, 0);
    gt->addWidget(cbTamanhoPadrao, 6, 1);
    vt->addWidget(gbTamanhos);
    vt->addStretch(1);

    gbEstoque = new QGroupBox("Estoque", p);
    gbEstoque->setObjectName("gbEstoque");
    auto* ge = new QGridLayout(gbEstoque);
    ge->setVerticalSpacing(2);
    edEstoqueMinimo = Numero(gbEstoque, "edEstoqueMinimo", 3);
    edEstoqueMaximo = Numero(gbEstoque, "edEstoqueMaximo", 3);
    edFracao = Numero(gbEstoque, "edFracao", 3);
    lblEstoque = Rotulo(gbEstoque, "");
    lblEstoque->setObjectName("lblEstoque");
    ge->addWidget(Rotulo(gbEstoque, "Estoque Mínimo"), 0, 0);
    ge->addWidget(edEstoqueMinimo, 0, 1);
    ge->addWidget(Rotulo(gbEstoque, "Estoque Máximo"), 1, 0);
    ge->addWidget(edEstoqueMaximo, 1, 1);
    ge->addWidget(Rotulo(gbEstoque, "Fração"), 2, 0);
    ge->addWidget(edFracao, 2, 1);
    ge->addWidget(Rotulo(gbEstoque, "Estoque no Setor"), 3, 0);
    ge->addWidget(lblEstoque, 3, 1);

    auto* balanca = new QGroupBox(QString::fromUtf8("Balança"), p);
    balanca->setObjectName("gbBalanca");
    auto* gb = new QGridLayout(balanca);
    gb->setVerticalSpacing(2);
    ckPesoBalanca = Caixa(balanca, "ckPesoBalanca", "Habilita venda por peso na balança");
    ckExportaBalanca = Caixa(balanca, "ckExportaBalanca", "Exporta peso para balança");
    edDiasValidade = Texto(balanca, "edDiasValidade", 3);
    edTaraBalanca = Numero(balanca, "edTaraBalanca", 3);
    gb->addWidget(ckPesoBalanca, 0, 0, 1, 2);
    gb->addWidget(ckExportaBalanca, 1, 0, 1, 2);
    gb->addWidget(Rotulo(balanca, "Dias Validade"), 2, 0);
    gb->addWidget(edDiasValidade, 2, 1);
    gb->addWidget(Rotulo(balanca, "Tara Bal. Peso"), 3, 0);
    gb->addWidget(edTaraBalanca, 3, 1);

    gbHappyHour = new QGroupBox("Happy Hour", p);
    gbHappyHour->setObjectName("gbHappyHour");
    auto* vh = new QVBoxLayout(gbHappyHour);
    vh->setSpacing(2);
    // Kept outside pnHappyHour, which is hidden while the happy hour is off, so the box that turns
    // it on stays within reach.
    ckAtivarHH = Caixa(gbHappyHour, "ckAtivarHH", "Ativar Happy Hour");
    vh->addWidget(ckAtivarHH);
    pnHappyHour = new QWidget(gbHappyHour);
    pnHappyHour->setObjectName("pnHappyHour");
    auto* gh = new QGridLayout(pnHappyHour);
    gh->setContentsMargins(0, 0, 0, 0);
    gh->setVerticalSpacing(1);
    auto* dias = new QGroupBox("Dias ativos", pnHappyHour);
    auto* gd = new QGridLayout(dias);
    gd->setVerticalSpacing(0);
    for (int i = 0; i < 7; ++i) {
        // Four days a row: Monday to Thursday in row 0, and Friday, index 4, opens row 1 at column
        // 0.
        ckHHDia[i] = Caixa(dias, ("ckHHDia" + std::to_string(i)).c_str(), kDiasHH[i]);
        gd->addWidget(ckHHDia[i], i / 4, i % 4);
    }
    auto* tipos = new QGroupBox("Tipo de venda", pnHappyHour);
    auto* gtv = new QGridLayout(tipos);
    gtv->setVerticalSpacing(0);
    for (int i = 0; i < 5; ++i) {
        ckHHTipo[i] = Caixa(tipos, ("ckHHTipo" + std::to_string(i)).c_str(), kTiposHH[i]);
        gtv->addWidget(ckHHTipo[i], i / 3, i % 3);
    }
    edHHInicial = Texto(pnHappyHour, "edHHInicial", 5);
    edHHFinal = Texto(pnHappyHour, "edHHFinal", 5);
    // Both parts are optional in length, so that "1", "18" and "18:3" can stand while "18:30" is
    // being typed. Anything but digits and one colon is refused at the key.
    for (QLineEdit* e : {edHHInicial, edHHFinal})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]{0,2}(:[0-9]{0,2})?$"), e));
    edHHValor = Numero(pnHappyHour, "edHHValor", 2);
    gh->addWidget(dias, 0, 0, 1, 6);
    gh->addWidget(tipos, 1, 0, 1, 6);
    gh->addWidget(Rotulo(pnHappyHour, "Horário Inicial"), 2, 0);
    gh->addWidget(edHHInicial, 2, 1);
    gh->addWidget(Rotulo(pnHappyHour, "Horário Final"), 2, 2);
    gh->addWidget(edHHFinal, 2, 3);
    gh->addWidget(Rotulo(pnHappyHour, "Valor"), 2, 4);
    gh->addWidget(edHHValor, 2, 5);
    vh->addWidget(pnHappyHour);
    vh->addStretch(1);

    ++linhaGrade;
    // linhaGrade is 4 here, so r is 8. The boxes fill rows 8 and 9, with the sizes spanning both
    // and the happy hour under stock and scale, and the last-change label takes row 10. Row 9 gets
    // the spare height.
    const int r = linhaGrade * 2;
    g->addWidget(precosBox, r, 0, 1, 2);
    g->addWidget(tamanhosBox, r, 2, 2, 1);
    g->addWidget(gbEstoque, r, 3);
    g->addWidget(balanca, r, 4, 1, 2);
    g->addWidget(gbHappyHour, r + 1, 3, 1, 3);
    lblUltimaalteracao = Rotulo(p, "");
    lblUltimaalteracao->setObjectName("lblUltimaalteracao");
    g->addWidget(lblUltimaalteracao, r + 2, 0, 1, 6);
    g->setRowStretch(r + 1, 1);
}

// Lays out the tax tab in three columns of caption-over-control pairs. Row numbers are fixed by
// hand: lists in 2 to 5, rates in 6 and 7, CFOP in 8 to 11, ANP in 12 and 13, buttons in 14. A
// group that grows has to push the ones below it.
void TfrmDetalheProduto::MontaFiscal(QWidget* p) {
    auto* g = new QGridLayout(p);
    g->setVerticalSpacing(2);
    edNCM = Texto(p, "edNCM", 10);
    btBuscaNCM = Botao(p, "btBuscaNCM", "...", 26);
    edCEST = Texto(p, "edCEST", 7);
    btBuscaCEST = Botao(p, "btBuscaCEST", "...", 26);
    ckNaoRelevante = Caixa(p, "ckNaoRelevante", "Escala NÃO Relevante");
    lblCnpjFabricante = Rotulo(p, "CNPJ Fabricante");
    // The manufacturer's CNPJ is kept as bare digits, at most 14, without the usual dots, slash
    // and dash. The editor and its caption show only while "Escala NÃO Relevante" is ticked.
    edCnpjFabricante = Texto(p, "edCnpjFabricante", 14);
    edCnpjFabricante->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edCnpjFabricante));
    g->addWidget(Rotulo(p, "NCM"), 0, 0);
    g->addWidget(Linha(p, {edNCM, btBuscaNCM}), 1, 0);
    g->addWidget(Rotulo(p, "CEST"), 0, 1);
    g->addWidget(Linha(p, {edCEST, btBuscaCEST}), 1, 1);
    g->addWidget(ckNaoRelevante, 1, 2);
    g->addWidget(lblCnpjFabricante, 0, 3);
    g->addWidget(edCnpjFabricante, 1, 3);
    cbOrigem = Lista(p, "cbOrigem");
    cbCST = Lista(p, "cbCST");
    cbCSOSN = Lista(p, "cbCSOSN");
    cbPIS = Lista(p, "cbPIS");
    cbCOFINS = Lista(p, "cbCOFINS");
    const std::pair<const char*, QComboBox*> listas[5] = {
        {"Origem", cbOrigem}, {"CFT (CST)", cbCST}, {"CSOSN", cbCSOSN}, {"CST PIS", cbPIS}, {"CST COFINS", cbCOFINS}};
    for (int i = 0; i < 5; ++i) {
        // Three lists a line: cbPIS, index 3, gets its caption in row 4 and its combo in row 5, at
        // column 0.
        g->addWidget(Rotulo(p, listas[i].first), 2 + (i / 3) * 2, i % 3);
        g->addWidget(listas[i].second, 3 + (i / 3) * 2, i % 3);
        listas[i].second->setMinimumWidth(300);
        listas[i].second->setMaximumWidth(360);
    }
    auto* aliquotas = new QGroupBox(QString::fromUtf8("Alíquotas (%)"), p);
    aliquotas->setObjectName("gbAliquotas");
    auto* ga = new QGridLayout(aliquotas);
    edICMS = Numero(aliquotas, "edICMS", 2);
    edRedICMS = Numero(aliquotas, "edRedICMS", 2);
    edPIS = Numero(aliquotas, "edPIS", 2);
    edCOFINS = Numero(aliquotas, "edCOFINS", 2);
    const std::pair<const char*, TMoneyEdit*> taxas[4] = {
        {"ICMS", edICMS}, {"Redução ICMS", edRedICMS}, {"PIS", edPIS}, {"COFINS", edCOFINS}};
    for (int i = 0; i < 4; ++i) {
        ga->addWidget(Rotulo(aliquotas, taxas[i].first), 0, i);
        ga->addWidget(taxas[i].second, 1, i);
    }
    g->addWidget(aliquotas, 6, 0, 2, 3);
    const char* nomes[6] = {"cbCFOPVenda", "cbCFOPVendaForaEstado", "cbCFOPDevolucao", "cbCFOPDevolucaoForaEstado",
                            "cbCFOPGarantia", "cbCFOPGarantiaForaEstado"};
    for (int i = 0; i < 6; ++i) {
        cbCFOP[i] = Lista(p, nomes[i]);
        cbCFOP[i]->setMaximumWidth(360);
        // Same pattern as above, starting from row 8: index 3, "CFOP de Devolução fora do estado",
        // has its caption in row 10 and its combo in row 11.
        g->addWidget(Rotulo(p, kCaptionsCfop[i]), 8 + (i / 3) * 2, i % 3);
        g->addWidget(cbCFOP[i], 9 + (i / 3) * 2, i % 3);
    }
    edCodigoANP = Texto(p, "edCodigoANP", 20);
    edPesoPartidaANP = Numero(p, "edPesoPartidaANP", 3);
    g->addWidget(Rotulo(p, "Código ANP"), 12, 0);
    g->addWidget(edCodigoANP, 13, 0);
    g->addWidget(Rotulo(p, "Peso KG (Vl. Part.)"), 12, 1);
    g->addWidget(edPesoPartidaANP, 13, 1);
    btDefinirIsento = Botao(p, "btDefinirIsento", "Definir Isento");
    btDefinirST = Botao(p, "btDefinirST", "Definir ST");
    btDefinirTributado = Botao(p, "btDefinirTributado", "Definir Tributado");
    g->addWidget(Linha(p, {btDefinirIsento, btDefinirST, btDefinirTributado}, -1), 14, 0, 1, 3);
    g->setRowStretch(15, 1);
}

// Builds the recipe tab: a search row to find and add an ingredient, the grid of its lines, and a
// box repeating the product's prices beside it. ValidaBotoes enables the search, insertion and
// removal only while a stored product is being edited.
void TfrmDetalheProduto::MontaComposicao(QWidget* p) {
    auto* v = new QVBoxLayout(p);
    auto* busca = new QGroupBox(QString::fromUtf8("Busca Ingrediente / Item de Composição"), p);
    busca->setObjectName("gbBuscaIngrediente");
    auto* g = new QGridLayout(busca);
    edCodItemBusca = Texto(busca, "edCodItemBusca", 9);
    // Digits only and at most nine of them, so the largest code, 999999999, still fits a 32-bit
    // integer.
    edCodItemBusca->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edCodItemBusca));
    edCodItemBusca->setFixedWidth(80);
    btBuscaItem = Botao(busca, "btBuscaItem", "...", 26);
    lblItemDescricao = Rotulo(busca, "");
    lblItemDescricao->setObjectName("lblItemDescricao");
    lblItemUnidade = Rotulo(busca, "");
    lblItemUnidade->setObjectName("lblItemUnidade");
    lblItemCusto = Rotulo(busca, "");
    lblItemCusto->setObjectName("lblItemCusto");
    edQuantidade = Numero(busca, "edQuantidade", 3);
    btInserirItem = Botao(busca, "btInserirItem", "Inserir item");
    g->addWidget(Rotulo(busca, "Código"), 0, 0);
    g->addWidget(Linha(busca, {edCodItemBusca, btBuscaItem}), 1, 0);
    g->addWidget(Rotulo(busca, "Item"), 0, 1);
    g->addWidget(lblItemDescricao, 1, 1);
    g->addWidget(Rotulo(busca, "Unidade"), 0, 2);
    g->addWidget(lblItemUnidade, 1, 2);
    g->addWidget(Rotulo(busca, "Custo unit."), 0, 3);
    g->addWidget(lblItemCusto, 1, 3);
    g->addWidget(Rotulo(busca, "Quantidade"), 0, 4);
    g->addWidget(edQuantidade, 1, 4);
    g->addWidget(btInserirItem, 1, 5);
    g->setColumnStretch(1, 1);
    v->addWidget(busca);
    auto* h = new QHBoxLayout;
    grdComposicao = new TDataGrid(p);
    grdComposicao->setObjectName("grdComposicao");
    grdComposicao->SetColumnsFitWidth(true);
    grdComposicao->SetDataSet(qrProdutoComposicao);
    h->addWidget(grdComposicao, 1);
    auto* preco = new QGroupBox(QString::fromUtf8("Composição do preço"), p);
    preco->setObjectName("gbComposicaoPreco");
    auto* gp = new QFormLayout(preco);
    // Shown only: the product's cost, margin, cash price and recipe cost.
    for (const auto& [nome, rotulo] : {std::pair{"lblCompCusto", "Valor de custo"}, std::pair{"lblCompMargem", "Lucro (%)"},
                                        std::pair{"lblCompVenda", "Valor de venda"},
                                        std::pair{"lblCompIngredientes", "C. ingredientes"}}) {
        auto* l = Rotulo(preco, "");
        // Vinculos finds these labels again by this object name. A name changed here must change
        // there too, or findChild returns null.
        l->setObjectName(nome);
        gp->addRow(QString::fromUtf8(rotulo), l);
    }
    h->addWidget(preco);
    v->addLayout(h, 1);
    btExcluirItem = Botao(p, "btExcluirItem", "Excluir item");
    v->addWidget(Linha(p, {btExcluirItem}, -1));
}

// Builds the add-on tab on the same plan as the recipe tab: a search row, the grid on qrProdutoOpc
// and a button that removes the current row. There is no quantity; the found option shows its
// description and price only.
void TfrmDetalheProduto::MontaOpcionais(QWidget* p) {
    auto* v = new QVBoxLayout(p);
    auto* busca = new QGroupBox("Pesquisa Opcional", p);
    busca->setObjectName("gbPesquisaOpcional");
    auto* g = new QGridLayout(busca);
    edCodOpcBusca = Texto(busca, "edCodOpcBusca", 9);
    edCodOpcBusca->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edCodOpcBusca));
    edCodOpcBusca->setFixedWidth(80);
    btBuscaOpc = Botao(busca, "btBuscaOpc", "...", 26);
    lblOpcDescricao = Rotulo(busca, "");
    lblOpcDescricao->setObjectName("lblOpcDescricao");
    lblOpcValor = Rotulo(busca, "");
    lblOpcValor->setObjectName("lblOpcValor");
    btInserirOpcional = Botao(busca, "btInserirOpcional", "Inserir opcional");
    g->addWidget(Rotulo(busca, "Código"), 0, 0);
    g->addWidget(Linha(busca, {edCodOpcBusca, btBuscaOpc}), 1, 0);
    g->addWidget(Rotulo(busca, "Descrição"), 0, 1);
    g->addWidget(lblOpcDescricao, 1, 1);
    g->addWidget(Rotulo(busca, "Valor"), 0, 2);
    g->addWidget(lblOpcValor, 1, 2);
    g->addWidget(btInserirOpcional, 1, 3);
    g->setColumnStretch(1, 1);
    v->addWidget(busca);
    grdOpcionais = new TDataGrid(p);
    grdOpcionais->setObjectName("grdOpcionais");
    grdOpcionais->SetColumnsFitWidth(true);
    grdOpcionais->SetDataSet(qrProdutoOpc);
    v->addWidget(grdOpcionais, 1);
    btExcluirOpcional = Botao(p, "btExcluirOpcional", "Excluir opcional");
    v->addWidget(Linha(p, {btExcluirOpcional}, -1));
}

// Builds the picture tab: on the left the chosen picture, a text about the folder and the button
// that opens it, on the right the grid of the files found. The folder is read once, while the form
// is built, so a picture added later is not in this grid until the form is opened again.
void TfrmDetalheProduto::MontaImagens(QWidget* p) {
    auto* h = new QHBoxLayout(p);
    auto* esquerda = new QVBoxLayout;
    imgSelecionada = new QLabel(p);
    imgSelecionada->setObjectName("imgSelecionada");
    imgSelecionada->setFixedSize(128, 128);
    imgSelecionada->setAlignment(Qt::AlignCenter);
    imgSelecionada->setFrameShape(QFrame::Box);
    esquerda->addWidget(imgSelecionada);
    memInfoImagens = new QPlainTextEdit(p);
    memInfoImagens->setObjectName("memInfoImagens");
    memInfoImagens->setReadOnly(true);
    memInfoImagens->setPlainText(Q(InformacaoImagens(pasta_imagens)));
    esquerda->addWidget(memInfoImagens);
    btAbrirPasta = Botao(p, "btAbrirPasta", "Abrir pasta de imagens");
    esquerda->addWidget(btAbrirPasta);
    h->addLayout(esquerda);
    const std::vector<std::string> arquivos = ImagensDaPasta(pasta_imagens);
    grdImagens = CriaGradeImagens(p, "grdImagens", arquivos, 118, 116);
    // Each item carries its file name, which the constructor reads back to fill cdsImagens. The
    // loop relies on the grid holding the files in the order of arquivos.
    for (int i = 0; i < grdImagens->count(); ++i) grdImagens->item(i)->setData(Qt::UserRole, Q(arquivos[size_t(i)]));
    h->addWidget(grdImagens);
    h->addStretch(1);
}

// Builds the promotion tab: the days, the kinds of sale and the kind of discount on top, and below
// them a table of discounts with one column a day and one row a size. Row 0 of the editors is the
// single discount, used without sizes, and rows 1 to 5 follow Tamanhos().
void TfrmDetalheProduto::MontaPromocao(QWidget* p) {
    auto* v = new QVBoxLayout(p);
    auto* topo = new QHBoxLayout;
    auto* dias = new QGroupBox("Dias ativos", p);
    dias->setObjectName("gbDiasPromocao");
    auto* hd = new QHBoxLayout(dias);
    // The day boxes are separate members. Pointers to them let one loop create all seven in the
    // order of DiasPromocao().
    QCheckBox** caixas[7] = {&ckSegunda, &ckTerca, &ckQuarta, &ckQuinta, &ckSexta, &ckSabado, &ckDomingo};
    const char* nomes[7] = {"ckSegunda", "ckTerca", "ckQuarta", "ckQuinta", "ckSexta", "ckSabado", "ckDomingo"};
    for (int i = 0; i < 7; ++i) {
        *caixas[i] = Caixa(dias, nomes[i], DiasPromocao()[size_t(i)].Caption);
        hd->addWidget(*caixas[i]);
    }
    topo->addWidget(dias);
    auto* tipos = new QGroupBox("Tipo de venda", p);
    tipos->setObjectName("gbTipoVendaPromocao");
    auto* ht = new QHBoxLayout(tipos);
    const char* nomesTipo[5] = {"ckPromoMesa", "ckPromoDelivery", "ckPromoComanda", "ckPromoBalcao", "ckPromoPDV"};
    for (int i = 0; i < 5; ++i) {
        ckPromoTipo[i] = Caixa(tipos, nomesTipo[i], kTiposHH[i]);
        ht->addWidget(ckPromoTipo[i]);
    }
    topo->addWidget(tipos);
    rgTipoDesconto = new TRadioGroup("Tipo Desconto", {{"Percentual", "0"}, {"Valor", "1"}}, 2, p);
    rgTipoDesconto->setObjectName("rgTipoDesconto");
    topo->addWidget(rgTipoDesconto);
    v->addLayout(topo);

    grAgrupamento = new QWidget(p);
    grAgrupamento->setObjectName("grAgrupamento");
    auto* g = new QGridLayout(grAgrupamento);
    g->setContentsMargins(2, 2, 2, 2);
    g->setVerticalSpacing(2);
    auto* cabecalho = Rotulo(grAgrupamento, "Tamanhos");
    g->addWidget(cabecalho, 0, 0);
    for (int k = 0; k < 6; ++k) {
        // Index 0 is the single price and sizes start at 1, hence k - 1: index 2 shows the code of
        // Tamanhos()[1]. The same shift applies wherever edDesconto is bound or searched.
        lblLinhaDesconto[k] = Rotulo(grAgrupamento, k == 0 ? "UNICO" : Tamanhos()[size_t(k - 1)].Codigo);
        g->addWidget(lblLinhaDesconto[k], k + 1, 0);
    }
    for (int d = 0; d < 7; ++d) {
        // A day's caption and its six editors share one widget, so a single call can show or hide
        // the whole column.
        colunaDia[d] = new QWidget(grAgrupamento);
        colunaDia[d]->setObjectName(Q(std::string("colunaDia_") + DiasPromocao()[size_t(d)].Sufixo));
        auto* c = new QVBoxLayout(colunaDia[d]);
        c->setContentsMargins(0, 0, 0, 0);
        c->setSpacing(2);
        c->addWidget(Rotulo(colunaDia[d], DiasPromocao()[size_t(d)].Caption));
        for (int k = 0; k < 6; ++k) {
            edDesconto[d][k] = Numero(colunaDia[d],
                                      (std::string("edDesconto_") + DiasPromocao()[size_t(d)].Sufixo + "_" +
                                       std::to_string(k)).c_str(),
                                      2);
            edDesconto[d][k]->setFixedWidth(90);
            c->addWidget(edDesconto[d][k]);
        }
        // The column spans seven grid rows, its caption plus six editors, beside the row labels in
        // column 0. Day 0 therefore goes to grid column 1 and day 6 to column 7, and the empty
        // column 8 takes the spare width.
        g->addWidget(colunaDia[d], 0, d + 1, 7, 1);
    }
    g->setColumnStretch(8, 1);
    v->addWidget(grAgrupamento);
    v->addStretch(1);
}

void TfrmDetalheProduto::MontaCombo(QWidget* p) {
    auto* v = new QVBoxLayout(p);
    auto* busca = new QGroupBox("Pesquisa produto para inserir no combo", p);
    busca->setObjectName("gbPesquisaCombo");
    auto* g = new QGridLayout(busca);
    // Unlike the ingredient and add-on searches, this one accepts letters and up to 50 characters,
    // the same limit as the product's own code in edCodigo.
    edCodProduto = Texto(busca, "edCodProduto", 50);
    edCodProduto->setFixedWidth(120);
    btBuscaProdutoCombo = Botao(busca, "btBuscaProdutoCombo", "...", 26);
    lblProdutoCombo = Rotulo(busca, "");
    lblProdutoCombo->setObjectName("lblProdutoCombo");
    edQuantidadecombo = Numero(busca, "edQuantidadecombo", 3);
    edvalorcustocombo = Numero(busca, "edvalorcustocombo", 2);
    edvalorvendacombo = Numero(busca, "edvalorvendacombo", 2);
    btInserirCombo = Botao(busca, "btInserirCombo", "Inserir");
    g->addWidget(Rotulo(busca, "Código"), 0, 0);
    g->addWidget(Linha(busca, {edCodProduto, btBuscaProdutoCombo}), 1, 0);
    g->addWidget(Rotulo(busca, "Produto"), 0, 1);
    g->addWidget(lblProdutoCombo, 1, 1);
    g->addWidget(Rotulo(busca, "Qtde"), 0, 2);
    g->addWidget(edQuantidadecombo, 1, 2);
    g->addWidget(Rotulo(busca, "Valor Custo"), 0, 3);
    g->addWidget(edvalorcustocombo, 1, 3);
    g->addWidget(Rotulo(busca, "Valor Venda"), 0, 4);
    g->addWidget(edvalorvendacombo, 1, 4);
    g->addWidget(btInserirCombo, 1, 5);
    g->setColumnStretch(1, 1);
    v->addWidget(busca);
    grdCombo = new TDataGrid(p);
    grdCombo->setObjectName("grdCombo");
    grdCombo->SetColumnsFitWidth(true);
    grdCombo->SetDataSet(qrCombo);
    v->addWidget(grdCombo, 1);
    btExcluirCombo = Botao(p, "btExcluirCombo", "Excluir produto do combo");
    v->addWidget(Linha(p, {btExcluirCombo}, -1));
}

// ---- bindings and rules ----

void TfrmDetalheProduto::Vinculos() {
    // Ties each control to a column of the product row and gives the caption used for it. Price
    // editors and their labels on the recipe tab share the same columns. The size names are the
    // exception: they go to the company's record, so a name changed on one product changes for the
    // others of that company.
    Vincula(edID, "mat_001", "ID").Exibe();
    Vincula(edCodigo, "mat_004", "Código").CaixaAlta();
    Vincula(edDescricao, "mat_003", "Descrição").CaixaAlta();
    Vincula(cbUnidade, "uni_001", "Unidade de medida");
    Vincula(cbCategoria, "cat_001", "Categoria");
    Vincula(cbSetor, "id_setor", "Setor de estoque");
    Vincula(edFornecedor, "id_fornecedor", "Fornecedor");
    Vincula(edNomeFantasia, "nome_fantasia", "Fornecedor").Exibe();
    Vincula(edTempoProducao, "tempo_producao", "Tempo de preparo ");
    Vincula(cbTipoProducao, "tipo_producao", "Tipo de produção");
    Vincula(cbImpressora, "mat_021", "Impressora de produção");
    Vincula(cbTara, "tar_001", "Tara Predeterminada");
    Vincula(ckDisponivel, "pro_balcao", "Disponivel para venda");
    // AjustaModoLista sets comboExistente_ when a stored product is opened from the combo list.
    // From then on the box is locked and the product cannot stop being a combo, which would delete
    // its lines on saving.
    Vincula(ckUtilizaCombo, "utiliza_combo", "Produto utiliza combo").Habilita([this] { return !comboExistente_; });
    // The column stores one of two codes, 2 or 1, and not a boolean. A new product starts with 1.
    Vincula(ckUtilizaServico, "mtp_001", "Utiliza Serviço").Valores(2, 1);
    Vincula(ckAlterarPreco, "b_exige_alterar_preco_venda", "Permite alterar valor unitário do produto");
    Vincula(ckExige70, "b_exige_70pc_valor_unit", "Exige o mínimo de 70% do valor unitário na venda");
    // The condition reads modoCombo_ when it is evaluated, not when it is bound. AjustaModoLista
    // sets that flag after the constructor and then calls AtualizaControles so the editors follow
    // it.
    auto precoLivre = [this] { return !modoCombo_; };
    Vincula(edValorCusto, "mat_012", "Valor de custo").Habilita(precoLivre);
    Vincula(edCustoIngredientes, "mat_006", "C. ingredientes").Exibe();
    Vincula(edValorVenda, "mat_008", "Valor de venda").Habilita(precoLivre);
    Vincula(edMargem, "mat_018", "Lucro (%)").Habilita(precoLivre);
    Vincula(edValorPrazo, "valor_tabela2", "Valor Prazo").Habilita(precoLivre);
    Vincula(edMargemPrazo, "margem_tabela2", "Lucro (%)");
    Vincula(edValorAtacado, "valor_atacado", "Valor Atacado").Habilita(precoLivre);
    Vincula(edMargemAtacado, "margem_atacado", "Lucro (%)");
    Vincula(ckVendaTamanho, "b_venda_tamanho", "Habillita venda por tamanho");
    for (int i = 0; i < 5; ++i) {
        Vincula(edPrecoTamanho[i], Tamanhos()[size_t(i)].Preco, Tamanhos()[size_t(i)].Codigo);
        // Price and name of the same size sit side by side on the form but belong to two records,
        // which is why btEditarClick and btSalvarClick have to handle qrDescTamanhoMaterial as
        // well.
        qrDescTamanhoMaterial.Vincula(edNomeTamanho[i], Tamanhos()[size_t(i)].Nome, Tamanhos()[size_t(i)].Codigo);
    }
    Vincula(cbTamanhoPadrao, "tamanho_padrao", "Tamanho padrão");
    Vincula(edEstoqueMinimo, "mat_014", "Estoque Mínimo");
    Vincula(edEstoqueMaximo, "mat_015", "Estoque Máximo");
    Vincula(edFracao, "fracao", "Fração");
    // The figure comes from the join in SqlSelect, the quantity in the product's own sector.
    // AtualizaEstoque replaces it when the sector changes.
    Vincula(lblEstoque, "estoque").Mascara("#,##0.000");
    Vincula(ckPesoBalanca, "b_peso_balanca", "Habilita venda por peso na balança");
    Vincula(ckExportaBalanca, "b_exporta_peso_balanca", "Exporta peso para balança");
    Vincula(edDiasValidade, "dias_validade", "Dias Validade");
    Vincula(edTaraBalanca, "tara_balanca", "Tara Bal. Peso");
    Vincula(ckAtivarHH, "hh_ativar", "Ativar Happy Hour");
    for (int i = 0; i < 7; ++i)
        Vincula(ckHHDia[i], std::string("hh_dia_") + DiasPromocao()[size_t(i)].Sufixo, kDiasHH[i]);
    for (int i = 0; i < 5; ++i)
        Vincula(ckHHTipo[i], std::string("hh_tipo_") + TiposVendaPromocao()[size_t(i)], kTiposHH[i]);
    Vincula(edHHInicial, "hh_inicial", "Horário Inicial").Mascara("hh:nn");
    Vincula(edHHFinal, "hh_final", "Horário Final").Mascara("hh:nn");
    Vincula(edHHValor, "hh_valor", "Valor");
    // Fiscal.
    Vincula(edNCM, "ncm", "NCM");
    Vincula(edCEST, "cest", "CEST");
    Vincula(ckNaoRelevante, "nao_relevante", "Escala NÃO Relevante");
    Vincula(edCnpjFabricante, "cnpj_fabricante", "CNPJ Fabricante");
    Vincula(cbOrigem, "orm_codigo", "Origem");
    Vincula(cbCST, "cst_consumidor", "CFT (CST)");
    Vincula(cbCSOSN, "cso_codigo", "CSOSN");
    Vincula(cbPIS, "pis_codigo_saida", "CST PIS");
    Vincula(cbCOFINS, "cof_codigo_saida", "CST COFINS");
    Vincula(edICMS, "icms", "ICMS");
    Vincula(edRedICMS, "redbasecalcicms", "Redução ICMS");
    Vincula(edPIS, "pis", "PIS");
    Vincula(edCOFINS, "cofins", "COFINS");
    for (int i = 0; i < 6; ++i) Vincula(cbCFOP[i], kColunasCfop[i], kCaptionsCfop[i]);
    Vincula(edCodigoANP, "codigo_anp", "Código ANP");
    Vincula(edPesoPartidaANP, "peso_partida_anp", "Peso KG (Vl. Part.)");
    // The recipe tab's price box.
    Vincula(findChild<QLabel*>("lblCompCusto"), "mat_012").Mascara("#,##0.00");
    // The labels repeat fields already bound to editors on the first tab, so the recipe tab
    // follows a price change without code of its own.
    Vincula(findChild<QLabel*>("lblCompMargem"), "mat_018").Mascara("#,##0.00");
    Vincula(findChild<QLabel*>("lblCompVenda"), "mat_008").Mascara("#,##0.00");
    Vincula(findChild<QLabel*>("lblCompIngredientes"), "mat_006").Mascara("#,##0.00");
    Faixa("dias_validade", "Dias Validade", 0, 999);
    Faixa("tara_balanca", "Tara Bal. Peso", 0, 99999999.999);
}

// Binds the promotion tab to qrPromocao. Column names are built from the day's suffix and, for
// sizes, the size code, so DiasPromocao() and Tamanhos() are the single source for names in the
// bindings, the defaults and EditorDe.
void TfrmDetalheProduto::VinculosPromocao() {
    QCheckBox* dias[7] = {ckSegunda, ckTerca, ckQuarta, ckQuinta, ckSexta, ckSabado, ckDomingo};
    for (int d = 0; d < 7; ++d) {
        const TDiaPromocao& dia = DiasPromocao()[size_t(d)];
        qrPromocao.Vincula(dias[d], std::string("dia_") + dia.Sufixo, dia.Caption);
        // Ticking or clearing a day runs DiasVisiveis again, as the happy hour days do in Regras.
        qrPromocao.RegraCampo(std::string("dia_") + dia.Sufixo, [this] { DiasVisiveis(); });
        qrPromocao.Vincula(edDesconto[d][0], ColunaDesconto(dia), dia.Caption);
        for (int k = 1; k < 6; ++k)
            qrPromocao.Vincula(edDesconto[d][k], ColunaDesconto(dia, Tamanhos()[size_t(k - 1)].Codigo), dia.Caption);
    }
    for (int i = 0; i < 5; ++i)
        qrPromocao.Vincula(ckPromoTipo[i], std::string("tipo_") + TiposVendaPromocao()[size_t(i)], kTiposHH[i]);
    qrPromocao.Vincula(rgTipoDesconto, "tipo_desconto", "Tipo Desconto");
    // A new row: no day, no kind, a percentage, no discount.
    qrPromocao.Padroes = [this] {
        // Each flag and each discount is given a value, with seven days and six discounts a day
        // making 42 amounts. The rules that run on saving then meet false and 0 in a new row, not
        // nulls.
        for (const TDiaPromocao& d : DiasPromocao()) {
            qrPromocao.DefineCampo(std::string("dia_") + d.Sufixo, false);
            qrPromocao.DefineCampo(ColunaDesconto(d), 0.0);
            for (const TTamanho& t : Tamanhos()) qrPromocao.DefineCampo(ColunaDesconto(d, t.Codigo), 0.0);
        }
        for (const char* t : TiposVendaPromocao()) qrPromocao.DefineCampo(std::string("tipo_") + t, false);
        qrPromocao.DefineCampo("tipo_desconto", 0);
    };
}

void TfrmDetalheProduto::Regras() {
    for (const char* c : {"mat_012", "mat_018", "margem_tabela2", "margem_atacado", "mat_008", "valor_tabela2",
                          "valor_atacado", "tamanho_padrao", "valor_tam_p", "valor_tam_m", "valor_tam_g",
                          "valor_tam_gg", "valor_tam_extra"}) {
        const std::string campo = c;
        // Costs, margins and prices all report to the calculator with the name of the field that
        // changed, because which figure is to be worked out again depends on which one was
        // touched.
        RegraCampo(campo, [this, campo] { precos.CampoAlterado(campo); });
    }
    // The rule's result is dropped here, where it serves to warn while typing. The check below
    // calls the same method again on saving, and there a false stops the save.
    RegraCampo("mat_004", [this] { qrDetalhemat_004Change(); });
    RegraCampo("id_fornecedor", [this] { AtualizaFornecedor(); });
    RegraCampo("id_setor", [this] { AtualizaEstoque(); });
    RegraCampo("b_venda_tamanho", [this] {
        // Sale by size changes two places: the size group on the first tab and the discounts
        // offered on the promotion tab.
        AtualizaVisibilidades();
        AjustaPromocao();
    });
    RegraCampo("hh_ativar", [this] { AtualizaVisibilidades(); });
    for (const TDiaPromocao& d : DiasPromocao()) RegraCampo(std::string("hh_dia_") + d.Sufixo, [this] { DiasVisiveis(); });
    RegraCampo("ncm", [this] { qrDetalhencmChange(); });
    // Passes true for a change of the field itself; ValidaBotoes calls the same method with false
    // when it only refreshes the controls.
    RegraCampo("cest", [this] { qrDetalhecestChange(true); });
    RegraCampo("nao_relevante", [this] { AtualizaVisibilidades(); });

    // Step 7 of the save, before the row is written, in this order.
    Verificacao([this] {
        // Must come before the test for an empty code. On a new product a duplicate is reported,
        // emptied and answered with true, and it is the next test that refuses the save for lack
        // of a code. On a stored product the duplicate itself returns false.
        if (!qrDetalhemat_004Change()) return false;
        if (Trim(Campo("mat_004").AsString()).empty())
            return Recusa("Favor informar um código de referência.", edCodigo, kAtencao, DialogIcon::Information);
        if (Trim(Campo("mat_003").AsString()).empty())
            return Recusa("Favor informar a Descrição.", edDescricao, kAtencao, DialogIcon::Information);
        // The description is stored without outer blanks, and only after the test above has shown
        // that something is left of it.
        DefineCampo("mat_003", Trim(Campo("mat_003").AsString()));
        // An empty mat_002 is allowed and not compared. When editing, the product's own id is left
        // out of the search, since otherwise each save would find the row being saved.
        if (!Campo("mat_002").IsEmpty() &&
            ExisteRegistro(ConexaoPadrao(), "materiais", {"emp_001", "mat_002"},
                           {ProjetoAtual().iEmp, Campo("mat_002")},
                           Estado() == TEstado::Editando ? " AND mat_001 <> " + std::to_string(IdRegistro()) : ""))
            return Recusa("Esse Material já foi cadastrado.", edID, kAtencao, DialogIcon::Information);
        if (Campo("mat_008").IsEmpty())
            return Recusa("Favor informar um Valor Unitário.", edValorVenda, kAtencao, DialogIcon::Information);
        if (Campo("cat_001").IsEmpty())
            return Recusa("Favor informar a categoria.", cbCategoria, kAtencao, DialogIcon::Information);
        if (Campo("uni_001").IsEmpty())
            return Recusa("Favor informar uma Unidade.", cbUnidade, kAtencao, DialogIcon::Information);
        if (Campo("id_setor").IsEmpty())
            return Recusa("Favor informar o setor.", cbSetor, kAtencao, DialogIcon::Information);
        if (Estado() == TEstado::Editando) {
            // The change stamp comes last, so a refused save leaves it as it was. The date is the
            // server's, which keeps workstations with different clocks comparable. A new row is
            // stamped in NovoRegistro through dat_001_1 and usu_001_1.
            DefineCampo("dat_001_2", DataHoraServidor());
            DefineCampo("usu_001_2", ProjetoAtual().iUsuario);
        }
        return true;
    });
}

// Turns the field name in a refusal from the happy hour or promotion rules into the control to
// point at. It rebuilds the discount column names the way VinculosPromocao does; a field that is
// not listed gives null.
QWidget* TfrmDetalheProduto::EditorDe(const std::string& campo) const {
    if (campo == "hh_final") return edHHFinal;
    if (campo == "hh_valor") return edHHValor;
    for (int d = 0; d < 7; ++d) {
        const TDiaPromocao& dia = DiasPromocao()[size_t(d)];
        if (campo == ColunaDesconto(dia)) return edDesconto[d][0];
        for (int k = 1; k < 6; ++k)
            if (campo == ColunaDesconto(dia, Tamanhos()[size_t(k - 1)].Codigo)) return edDesconto[d][k];
    }
    return nullptr;
}

bool TfrmDetalheProduto::Recusado(const TRecusaProduto& r) {
    // The tab is brought forward first, so that the editor Recusa points at is on the page being
    // shown. The caller passes on the result of Recusa as its own.
    pgControl->setCurrentIndex(r.Aba);
    return Recusa(r.Mensagem, EditorDe(r.Campo), kAtencao, DialogIcon::Information);
}

// ---- state ----

void TfrmDetalheProduto::ValidaBotoes() {
    // Sets every button and the line editors from the record's state. Looking at a product allows
    // editing, deleting and stock movements; editing or inserting allows saving, cancelling and
    // the searches that fill fields. btEditarClick and others test isEnabled on their button, so
    // what is decided here is also the rule for calls made from code.
    const TEstado e = Estado();
    const bool linhaMostrada = TemRegistro();
    const bool edicao = e == TEstado::Editando || e == TEstado::Inserindo;
    const bool navegando = e == TEstado::Navegando;
    btNovo->setEnabled(!edicao);
    btEditar->setEnabled(navegando && linhaMostrada);
    btExcluir->setEnabled(navegando && linhaMostrada);
    btMovimentoEstoque->setEnabled(navegando && linhaMostrada);
    btSalvar->setEnabled(edicao);
    btCancelar->setEnabled(edicao);
    btAddCategoria->setEnabled(edicao);
    btAddUnidade->setEnabled(edicao);
    btAddFornecedor->setEnabled(edicao);
    btBuscaFornecedor->setEnabled(edicao);
    btBuscaNCM->setEnabled(edicao);
    btBuscaCEST->setEnabled(edicao);
    for (QPushButton* b : {btDefinirIsento, btDefinirST, btDefinirTributado}) b->setEnabled(edicao);
    // Lines of a saved product only.
    const bool linhas = e == TEstado::Editando;
    // While inserting, the id is still a proposal and may change on saving, so ingredients,
    // add-ons and combo parts have no fixed product to belong to. The operator saves first and
    // then edits to add them.
    for (QWidget* w : std::initializer_list<QWidget*>{edCodItemBusca, btBuscaItem, btInserirItem, edQuantidade,
                                                      btExcluirItem, edCodOpcBusca, btBuscaOpc, btInserirOpcional,
                                                      btExcluirOpcional})
        w->setEnabled(linhas);
    if (e != TEstado::Fechado) {
        for (QWidget* w : std::initializer_list<QWidget*>{edCodProduto, btBuscaProdutoCombo, edQuantidadecombo,
                                                          btInserirCombo, btExcluirCombo})
            w->setEnabled(linhas);
    }
    if (e == TEstado::Editando || e == TEstado::Inserindo) {
        edvalorcustocombo->setEnabled(linhas);
        edvalorvendacombo->setEnabled(linhas);
    }
    grdImagens->setEnabled(edicao);
    ckSituacao->setEnabled(edicao);
    const Variant situacao = linhaMostrada ? Campo("sit_001") : Variant(Null);
    // Status 4 is active and 3 inactive. Without a shown product the status is null and the box
    // stays unticked.
    ckSituacao->setChecked(!situacao.IsEmpty() && situacao.AsInteger() == 4);
    ckSituacao->setText(!situacao.IsEmpty() && situacao.AsInteger() == 3 ? "Produto Inativo" : "Produto Ativo");
    AtualizaVisibilidades();
    qrDetalhecestChange(false);
}

void TfrmDetalheProduto::AtualizaVisibilidades() {
    const bool linhaMostrada = TemRegistro();
    // TemRegistro is tested before the field, here and below, so no field is read when no product
    // is shown.
    gbTamanhos->setVisible(linhaMostrada && Campo("b_venda_tamanho").AsBoolean());
    pnHappyHour->setVisible(linhaMostrada && Campo("hh_ativar").AsBoolean());
    // isHidden tells whether the box itself was hidden. isVisible would also be false whenever
    // another tab is in front, and the CNPJ editor would then vanish without reason.
    const bool cnpj = !ckNaoRelevante->isHidden() && linhaMostrada && Campo("nao_relevante").AsBoolean();
    lblCnpjFabricante->setVisible(cnpj);
    edCnpjFabricante->setVisible(cnpj);
}

// Starts the form on its first tab, with the cursor in the code of a new product or the promotion
// read again for a stored one. The second and third price appear only where the workstation's
// setting turns them on; without the setting they are hidden, while their values stay in the row.
void TfrmDetalheProduto::FormShow() {
    pgControl->setCurrentIndex(0);
    if (Estado() == TEstado::Inserindo) edCodigo->setFocus();
    else BuscarPromocao();
    bAtualizarPreco = true;
    const bool tabelas = LerLogicoXML("ckUtilizar_selecao_precos", ArquivoConfiguracao(), false);
    for (QWidget* w : std::initializer_list<QWidget*>{lblValorPrazo, lblValorAtacado, edValorPrazo, edValorAtacado,
                                                      edMargemPrazo, edMargemAtacado, lblMargemPrazo, lblMargemAtacado})
        w->setVisible(tabelas);
}

void TfrmDetalheProduto::showEvent(QShowEvent* event) {
    // The base class handles the event first, so FormShow works on a form already set up by it.
    TfrmModelo::showEvent(event);
    RunGuarded([this] { FormShow(); });
}

// Adapts the form to the list that opened it and has to be called after the constructor, whose
// bNovoReg it reads. The value 1 means the combo list: prices are locked, the stock group and
// movement button go, and a stored product keeps its combo mark. Any other value hides the combo
// tab, the eighth, at index 7.
void TfrmDetalheProduto::AjustaModoLista(int tela) {
    if (tela == 1) {
        modoCombo_ = true;
        comboExistente_ = !bNovoReg;
        gbEstoque->setVisible(false);
        btMovimentoEstoque->setVisible(false);
        AtualizaControles();
    } else {
        pgControl->setTabVisible(7, false);
    }
}

// Fills a new row so that the form can be used at once: stamps, zero amounts, a proposed id and
// code, default size M and status 4. The flags are set to false rather than left null, so reading
// them as booleans has a definite answer.
void TfrmDetalheProduto::NovoRegistro() {
    DefineCampo("dat_001_1", DataHoraServidor());
    DefineCampo("usu_001_1", ProjetoAtual().iUsuario);
    for (const char* c : {"mat_008", "mat_009", "mat_012", "mat_014", "mat_015", "mat_017", "mat_018", "mat_020",
                          "mat_021", "margem_tabela2", "valor_tabela2", "margem_atacado", "valor_atacado"})
        DefineCampo(c, std::string(c) == "mat_009" || std::string(c) == "mat_021" ? Variant(0) : Variant(0.0));
    DefineCampo("tipo_producao", "P");
    // Only a proposal, shown to the operator and remembered. If 120 is proposed and another
    // workstation saves 120 first, GravaRegistro takes the next free id, say 121, and a code still
    // reading "120" becomes "121". A code typed by the operator is kept.
    id_proposto_ = ProximoCodigo("materiais", "mat_001", ProjetoAtual().iEmp, "emp_001", "");
    DefineCampo("mat_001", id_proposto_);
    DefineCampo("mat_004", std::to_string(id_proposto_));
    DefineCampo("emp_001", ProjetoAtual().iEmp);
    DefineCampo("mtp_001", 1);
    DefineCampo("b_venda_tamanho", false);
    // The size is stored by its code, so renaming a size in desc_tamanho_material does not disturb
    // the default.
    DefineCampo("tamanho_padrao", "M");
    for (const char* c : {"b_peso_balanca", "b_exporta_peso_balanca", "b_exige_alterar_preco_venda",
                          "b_exige_70pc_valor_unit", "hh_ativar", "nao_relevante"})
        DefineCampo(c, false);
    for (const TDiaPromocao& d : DiasPromocao()) DefineCampo(std::string("hh_dia_") + d.Sufixo, false);
    for (const char* t : TiposVendaPromocao()) DefineCampo(std::string("hh_tipo_") + t, false);
    DefineCampo("hh_inicial", EncodeTime(0, 0, 0));
    DefineCampo("hh_final", EncodeTime(0, 0, 0));
    DefineCampo("hh_valor", 0.0);
    DefineCampo("pro_balcao", true);
    DefineCampo("sit_001", 4);
    // The list form may not exist when the product is opened from elsewhere, hence the null test.
    // Only the combo list, tela 1, starts the product as a combo.
    TfrmConsProduto* lista = frmConsProduto();
    DefineCampo("utiliza_combo", lista && lista->tela == 1);
}

// Runs after a product is read. The satellites come first, then the picture, and then the parts
// whose visibility depends on the row's flags. With no product the picture gets an empty name.
void TfrmDetalheProduto::AposLeitura() {
    AbreSatelites();
    MostraImagem(imgSelecionada, TemRegistro() ? Campo("arquivo_img").AsString() : std::string(), false);
    AtualizaVisibilidades();
    DiasVisiveis();
    AjustaPromocao();
}

// Rebuilds the default-size list from the company's size names while keeping the product's choice.
// It has to run again whenever those names may have changed, as it does after saving and after
// cancelling.
void TfrmDetalheProduto::AtualizaComboTamamhoPadrao() {
    const Variant atual = TemRegistro() ? Campo("tamanho_padrao") : Variant(Null);
    ItensLista itens = ItensTamanhoPadrao(qrDescTamanhoMaterial.TemRegistro() ? &qrDescTamanhoMaterial.qrCadastro : nullptr);
    // A name left empty shows its code.
    for (size_t i = 0; i < itens.size(); ++i)
        if (Trim(itens[i].first).empty()) itens[i].first = Tamanhos()[i].Codigo;
    // Emptying and refilling a combo moves its index and would signal a change the operator did
    // not make. With the signals blocked, the saved choice is set back by its code, or -1 when the
    // field is empty.
    const QSignalBlocker bloqueio(cbTamanhoPadrao);
    PreencheLista(cbTamanhoPadrao, itens);
    cbTamanhoPadrao->setCurrentIndex(atual.IsEmpty() ? -1 : cbTamanhoPadrao->findData(Q(atual.ToSqlText())));
    MostraRegistro();
}

void TfrmDetalheProduto::pgControlChange(int indice) {
    if (indice != kAbaPromocao) return;
    // On a new product the promotion tab needs a row to write to, so one is started on arrival if
    // it is not there yet.
    if (Estado() == TEstado::Inserindo && qrPromocao.Estado() != TEstado::Inserindo) qrPromocao.NovoRegistroCadastro();
    if (qrPromocao.Estado() == TEstado::Inserindo) {
        for (const TDiaPromocao& d : DiasPromocao()) qrPromocao.DefineCampo(std::string("dia_") + d.Sufixo, false);
        for (const char* t : TiposVendaPromocao()) qrPromocao.DefineCampo(std::string("tipo_") + t, false);
        qrPromocao.DefineCampo("tipo_desconto", 0);
    }
}

// Handles a click on the status box. Outside editing nothing changes. An inactive product becomes
// active without a question, while inactivating one asks first because it can no longer be sold.
void TfrmDetalheProduto::ckSituacaoClick() {
    if (!EmEdicao() || !TemRegistro()) return;
    if (Campo("sit_001").AsInteger() != 4) {
        DefineCampo("sit_001", 4);
    } else if (!ckSituacao->isChecked()) {
        if (MessageBox("Deseja realmente inativar o produto? Se inativar não será possível fazer venda nesse produto.",
                       kAtencao, DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes)
            DefineCampo("sit_001", 3);
    }
    // Qt has already flipped the box when the click arrives. If the operator answers no, the field
    // is still 4, and reading it back here restores the tick and the caption.
    const bool ativo = Campo("sit_001").AsInteger() == 4;
    ckSituacao->setChecked(ativo);
    ckSituacao->setText(ativo ? "Produto Ativo" : "Produto Inativo");
}

// ---- the buttons ----

bool TfrmDetalheProduto::btNovoClick() {
    // Refused while a product is being edited or a new row is already there, so unsaved work is
    // not thrown away. The constructor's opened but empty record passes.
    if (Estado() == TEstado::Editando || (Estado() == TEstado::Inserindo && TemRegistro())) return false;
    NovoRegistroCadastro();
    pgControl->setCurrentIndex(0);
    edCodigo->setFocus();
    // The promotion of the new product: none yet, a row to fill.
    BuscarPromocao();
    qrPromocao.NovoRegistroCadastro();
    // The size names belong to the company, not to the new product: an existing row is edited, and
    // a new one is started only when the company has none.
    if (qrDescTamanhoMaterial.TemRegistro()) qrDescTamanhoMaterial.EditaRegistro();
    else qrDescTamanhoMaterial.NovoRegistroCadastro();
    return true;
}

// Opens the three records for editing together, because their editors share the tabs and
// btSalvarClick writes them in one go. A company without size names, or a product without a
// promotion, gets a new row, which is stored on saving.
bool TfrmDetalheProduto::btEditarClick() {
    if (!btEditar->isEnabled()) return false;
    EditaRegistro();
    if (qrDescTamanhoMaterial.TemRegistro()) qrDescTamanhoMaterial.EditaRegistro();
    else qrDescTamanhoMaterial.NovoRegistroCadastro();
    if (qrPromocao.TemRegistro()) {
        qrPromocao.EditaRegistro();
    } else {
        BuscarPromocao();
        qrPromocao.NovoRegistroCadastro();
    }
    return true;
}

void TfrmDetalheProduto::btCancelarClick() {
    // Takes the focus off the editor in use while the record is still being edited, so that its
    // exit handling does not run on a record already cancelled.
    btCancelar->setFocus();
    CancelaRegistro();
    qrDescTamanhoMaterial.CancelaRegistro();
    // The size names may have been retyped before cancelling, so the list is built again from the
    // restored ones. The promotion is then read from the database, which drops what was typed in
    // it.
    AtualizaComboTamamhoPadrao();
    BuscarPromocao();
}

// Saves in a fixed order: post the editors, test the happy hour, clear values that do not apply,
// test the promotion, then write. Each refusal returns false with the form still in edit, so the
// operator can correct the field and save again.
bool TfrmDetalheProduto::btSalvarClick() {
    if (!EmEdicao() || !TemRegistro()) return false;
    // 1. What is being typed reaches its field.
    btSalvar->setFocus();
    // Stops at the first record that refuses its text. Without this step a value typed just before
    // the click could miss the rules below.
    if (!PostaEditores() || !qrPromocao.PostaEditores() || !qrDescTamanhoMaterial.PostaEditores()) return false;
    // 2. The promotion row.
    if (!qrPromocao.EmEdicao()) {
        // The promotion must be open for writing even when its tab was never visited, since the
        // steps below may change its fields and GravaDependentes stores it with each product.
        if (qrPromocao.TemRegistro()) qrPromocao.EditaRegistro();
        else qrPromocao.NovoRegistroCadastro();
    }
    // Gives the shared rules the promotion in the same form as linha gives them the product. A
    // rule that refuses fills recusa with the message, the field and the tab.
    TLinhaRegistro promocao(qrPromocao);
    TRecusaProduto recusa;
    // 3. The happy hour.
    if (!RegrasHappyHour(linha, promocao, recusa)) return Recusado(recusa);
    // 4. Sizes without sale by size, the discounts that do not apply.
    precos.ZeraPrecosTamanho();
    // Runs before VerificaDadosPromocao, so a discount that no longer applies is gone before the
    // promotion is judged.
    LimpaDescontosPromocao(linha, promocao);
    // 5. The promotion.
    if (!VerificaDadosPromocao()) return false;
    // 6. The manufacturer.
    if (!Campo("nao_relevante").AsBoolean()) {
        // The editor is hidden while the box is unticked, so an old CNPJ would stay in the row
        // unseen. With the box ticked the field must not be blank.
        DefineCampo("cnpj_fabricante", Null);
    } else if (Trim(Campo("cnpj_fabricante").AsString()).empty()) {
        pgControl->setCurrentIndex(1);
        return Recusa("Informe o CNPJ Fabricante!", edCnpjFabricante, kAtencao, DialogIcon::Information);
    }
    // 7. to 9. The row and what goes with it, in one transaction; 10. after it (AposGravacao).
    recusaCodigo_.clear();
    // A save can fail for several reasons. recusaCodigo_, emptied just before, is filled only when
    // GravaRegistro found the code taken, and the message waits until the save has ended so that
    // no lock is held while the operator reads it.
    if (GravaRegistroCadastro()) return true;
    if (!recusaCodigo_.empty()) {
        // The code was taken by another workstation while this one saved.
        MessageBox(recusaCodigo_, kAtencao, DialogIcon::Information);
        if (Estado() == TEstado::Inserindo) {
            // With the flag up, the rule of mat_004 returns at once and does not look the code up
            // again. A new product loses the refused code; a stored one keeps it for the operator
            // to correct.
            verificandoCodigo_ = true;
            DefineCampo("mat_004", Null);
            verificandoCodigo_ = false;
        }
        pgControl->setCurrentIndex(0);
        if (edCodigo->isEnabled()) edCodigo->setFocus();
    }
    return false;
}

void TfrmDetalheProduto::GravaRegistro(bool inserindo) {
    // The lock below lasts until the transaction ends, so this must run inside one. Without it,
    // two workstations could both find a code free and both store it. Its key includes the
    // company, so saves in other companies do not wait.
    const int emp = ProjetoAtual().iEmp;
    // The company's codes, one save at a time: a code another workstation has just saved is seen.
    ExecutaGravacao("select pg_advisory_xact_lock(hashtext('materiais.mat_004'), :emp)", {emp});
    // Kept so that a failed save can give the operator back the code that was on the screen.
    const Variant codigoAntes = Campo("mat_004");
    if (inserindo) {
        // The final id is taken now, under the lock, and not from the number proposed when the row
        // was started, which may be hours old.
        const int64_t id = ProximoIdBloqueado(ConexaoPadrao(), "materiais", "mat_001", {{"emp_001", emp}});
        // Setting the code would otherwise run its rule, which may open a message box in the
        // middle of the transaction.
        verificandoCodigo_ = true;
        // A code still equal to the proposed id follows the id taken.
        if (codigoAntes.AsString() == std::to_string(id_proposto_)) DefineCampo("mat_004", std::to_string(id));
        DefineCampo("mat_001", id);
        DefineCampo("emp_001", emp);
        verificandoCodigo_ = false;
    }
    // The check made while typing can be out of date by now. This one runs under the lock, so its
    // answer holds until the row is written.
    const std::string outro = CodigoEmUso(Trim(Campo("mat_004").AsString()));
    if (!outro.empty()) {
        verificandoCodigo_ = true;
        DefineCampo("mat_004", codigoAntes);
        verificandoCodigo_ = false;
        // Nothing is shown here: the text is left for btSalvarClick, and Abort ends the save.
        recusaCodigo_ = "Este código já foi cadastrado para o produto: \r\n" + outro;
        Abort();
    }
    try {
        // The base class writes the row. If that fails, the code goes back to what was shown and
        // the exception goes on, so the save still counts as failed.
        TRegistroCadastro::GravaRegistro(inserindo);
    } catch (...) {
        verificandoCodigo_ = true;
        DefineCampo("mat_004", codigoAntes);
        verificandoCodigo_ = false;
        throw;
    }
}

// Writes what hangs on the product row: the company's size names, the removal of combo lines and
// the promotion. It reads mat_001 here because GravaRegistro may have replaced the proposed id,
// and lines stored under the old number would point to another product.
void TfrmDetalheProduto::GravaDependentes(bool) {
    const int emp = ProjetoAtual().iEmp;
    const int id = Campo("mat_001").AsInteger();
    // The size names after the row.
    if (qrDescTamanhoMaterial.Estado() == TEstado::Inserindo) {
        // A company without size names gets a row only when at least one name has been typed.
        // Blanks do not count, so saving a product with the names untouched creates nothing.
        bool algum = false;
        for (const TTamanho& t : Tamanhos()) algum = algum || !Trim(qrDescTamanhoMaterial.Campo(t.Nome).AsString()).empty();
        if (algum) {
            qrDescTamanhoMaterial.DefineCampo("id_empresa", emp);
            qrDescTamanhoMaterial.Grava();
        }
    } else {
        qrDescTamanhoMaterial.Grava();
    }
    // 8. A product that is no combo keeps no combo lines.
    if (!Campo("utiliza_combo").AsBoolean())
        ExecutaGravacao("delete from materiais_combo where id_material = :id and id_empresa = :emp", {id, emp});
    // 9. The promotion.
    qrPromocao.DefineCampo("id_material", id);
    // A new promotion has no keys of its own yet, and one started with the product could not know
    // the final id, so both are set just before it is stored.
    qrPromocao.DefineCampo("id_empresa", emp);
    qrPromocao.Grava();
}

void TfrmDetalheProduto::AposGravacao(bool) {
    // 10.
    lblUltimaalteracao->setText(Q("Última alteração desse produto foi em: " + FormatDateTime("dd/mm/yyyy", Clock::Now())));
    // From here on the product is a stored one, which is what AjustaModoLista reads to lock the
    // combo mark.
    bNovoReg = false;
    // The size names are read again before the list that shows them is built, and the promotion is
    // fetched anew under the product's final id.
    qrDescTamanhoMaterial.AbreRegistro(ProjetoAtual().iEmp);
    AtualizaComboTamamhoPadrao();
    BuscarPromocao();
}

void TfrmDetalheProduto::btExcluirClick() {
    if (!btExcluir->isEnabled()) return;
    if (MessageBox("Confirma a exclusão do registro? Esta ação não pode ser desfeita", kAtencao, DialogIcon::Question,
                   DialogButtons::YesNo) == DialogResult::Yes)
        ExcluiRegistro();
    // Whatever the answers, no product is shown afterwards.
    FechaRegistro();
    // The promotion belongs to the product that was just closed, so its row goes too, and
    // AjustaPromocao brings the tab in line with the empty form.
    qrPromocao.FechaRegistro();
    AjustaPromocao();
}

void TfrmDetalheProduto::btMovimentoEstoqueClick() {
    if (!btMovimentoEstoque->isEnabled() || !TelaRegistrada(kTelaMovimento)) return;
    // The id is read before the other screen opens. Movements made there change the stock, so the
    // product is read again afterwards and the figure of its sector is shown afresh.
    const int id = Campo("mat_001").AsInteger();
    AbreTelaModal(kTelaMovimento, this, {id, "M"});
    AbreRegistro(id);
    BuscarPromocao();
}

// Opens the category or unit form for a new record, then refills the matching list so the new
// entry can be picked. The word "categoria" selects the category, and any other value means the
// unit. The new entry is not chosen by itself; the product keeps its current one.
void TfrmDetalheProduto::AbreTelaCadastro(const char* classe, const char* lista) {
    if (!TelaRegistrada(classe)) return;
    AbreTelaModal(classe, this, {0});
    QComboBox* c = std::string(lista) == "categoria" ? cbCategoria : cbUnidade;
    const Variant atual = Campo(std::string(lista) == "categoria" ? "cat_001" : "uni_001");
    // The same precaution as for the size list: refilling must not look like a choice by the
    // operator. The former code is then selected again, or none when the field is empty or the
    // code is no longer listed.
    const QSignalBlocker bloqueio(c);
    if (c == cbCategoria)
        PreencheListaSQL(c, "select cat_001, cat_002 from categoria where sit_001 = 4 and emp_001 = :emp order by cat_002",
                         {ProjetoAtual().iEmp});
    else
        PreencheListaSQL(c,
                         "select uni_001, uni_003 || ' - ' || uni_002 from unidades where sit_001 = 4 and emp_001 = :emp"
                         " order by uni_003",
                         {ProjetoAtual().iEmp});
    c->setCurrentIndex(atual.IsEmpty() ? -1 : c->findData(Q(atual.ToSqlText())));
    MostraRegistro();
}

void TfrmDetalheProduto::btAddCategoriaClick() {
    // The test covers calls made from code, where a disabled button would not hold the click back.
    if (btAddCategoria->isEnabled()) AbreTelaCadastro("TfrmDetalheCategoria", "categoria");
}

void TfrmDetalheProduto::btAddUnidadeClick() {
    if (btAddUnidade->isEnabled()) AbreTelaCadastro("TfrmDetalheUnidade", "unidade");
}

void TfrmDetalheProduto::btAddFornecedorClick() {
    if (!EmEdicao() || !TelaRegistrada("TfrmDetalheFornecedor")) return;
    // The dialog is kept after it closes, because the new supplier's id is read from its record.
    // That needs a form that is also a TRegistroCadastro and shows a row with an id above 0;
    // otherwise the product's supplier stays as it was.
    std::unique_ptr<QDialog> tela = CriaTela("TfrmDetalheFornecedor", this, {0});
    if (!tela) return;
    ExibeModal(*tela, "TfrmDetalheFornecedor");
    auto* registro = dynamic_cast<TRegistroCadastro*>(tela.get());
    if (registro && registro->TemRegistro() && registro->Campo("id_fornecedor").AsInteger() > 0)
        DefineCampo("id_fornecedor", registro->Campo("id_fornecedor"));
}

void TfrmDetalheProduto::btBuscaFornecedorClick() {
    if (!EmEdicao()) return;
    Variant valor;
    // Offers only active suppliers, status 4, of this company, the same condition
    // AtualizaFornecedor applies. Setting the code then runs that rule, which fills in the name.
    if (PesquisaRegistro(this, "select id_fornecedor, nome_fantasia, razao_social from fornecedor", {0, 1, 2},
                         {"Código ", "Nome Fantasia", "Razão Social"}, 0, 1,
                         "id_situacao=4 and id_empresa=" + std::to_string(ProjetoAtual().iEmp), valor))
        DefineCampo("id_fornecedor", valor.AsInteger());
}

// ---- fields ----

void TfrmDetalheProduto::AtualizaFornecedor() {
    // Keeps the supplier's name in step with its code. An empty code clears the name, a code found
    // among the company's active suppliers sets it, and any other code is cleared along with the
    // name.
    const Variant id = Campo("id_fornecedor");
    if (id.IsEmpty()) {
        DefineCampo("nome_fantasia", Null);
        return;
    }
    std::string nome;
    if (BuscaValorString(nome,
                         "select nome_fantasia from fornecedor where id_fornecedor = :id and id_empresa = :emp"
                         " and id_situacao = 4",
                         {id, ProjetoAtual().iEmp}, "Fornecedor", true)) {
        DefineCampo("nome_fantasia", nome);
        return;
    }
    DefineCampo("nome_fantasia", Null);
    // Clearing the code runs this rule once more, but an empty code leaves through the first
    // branch, so it does not go round again.
    DefineCampo("id_fornecedor", Null);
}

// Shows the stock of this product in the chosen sector. No sector, or a sector without a row for
// the product, counts as 0.
void TfrmDetalheProduto::AtualizaEstoque() {
    double quantidade = 0;
    if (!Campo("id_setor").IsEmpty() &&
        !BuscaValorFloat(quantidade,
                         "select coalesce(quantidade, 0) from setor_estoque_material where id_material = :id"
                         " and id_setor = :setor and id_empresa = :emp",
                         {Campo("mat_001"), Campo("id_setor"), ProjetoAtual().iEmp}, "", false))
        quantidade = 0;
    DefineCampo("estoque", quantidade);
}

// Returns "id - description" of the first other product of the company with this code, such as "57
// - Pizza", or an empty text when the code is free. An empty code counts as free here, and the
// save refuses it elsewhere. While inserting, -1 is compared instead of the id, because the
// proposed number may already belong to another workstation's product, which must not be left out
// of the search.
std::string TfrmDetalheProduto::CodigoEmUso(const std::string& codigo) {
    if (codigo.empty()) return {};
    std::string outro;
    BuscaValorString(outro,
                     "select mat_001 || ' - ' || mat_003 from materiais where emp_001 = :emp and mat_004 = :codigo"
                     " and mat_001 <> :id order by mat_001 limit 1",
                     {ProjetoAtual().iEmp, codigo, Estado() == TEstado::Editando ? Variant(IdRegistro()) : Variant(-1)},
                     "", false);
    return outro;
}

// Warns about a code that another product has. The result says whether a save may go on: false for
// a stored product, whose code stays for correction. For a new one the code is emptied and the
// answer is true, since the test that follows in Regras refuses an empty code.
bool TfrmDetalheProduto::qrDetalhemat_004Change() {
    if (verificandoCodigo_ || !TemRegistro()) return true;
    const std::string outro = CodigoEmUso(Trim(Campo("mat_004").AsString()));
    if (outro.empty()) return true;
    MessageBox("Este código já foi cadastrado para o produto: \r\n" + outro, kAtencao, DialogIcon::Information);
    if (Estado() != TEstado::Inserindo) {
        // isVisibleTo is false while another tab covers the editor, so the focus moves only when
        // the operator can see where it goes.
        if (edCodigo->isEnabled() && edCodigo->isVisibleTo(this)) edCodigo->setFocus();
        return false;
    }
    // Emptying the field would call this same method again; the flag makes that inner call return
    // at once.
    verificandoCodigo_ = true;
    DefineCampo("mat_004", Null);
    verificandoCodigo_ = false;
    return true;
}

}  // namespace vantre
