/*
 * Runs the touch order pad, from picking products to handing the finished order over for writing.
 * A category tile or a typed code fills the lookup qrBuscaItem; choosing a product copies its
 * record into produto_, where size, price, quantity and options are worked out. btAdicionarClick
 * turns produto_ into a pending line in cdsItensInseridos and puts its marked options in
 * cdsOpcionaisInseridos, tied together by the item number. Confirming merely closes the dialog
 * with Tag 1; LancaPedidoTouch then converts the pending lists through PedidoTouch and writes
 * them, showing the same pad again when the write fails.
 */
#include "service/touch/uVendaTouchInsercao.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaBAL.h"
#include "sales/ResultadoFracionadoTouch.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressaoProducao.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uPrecos.h"
#include "ui/CliqueGuardado.h"
#include "ui/EventBoundary.h"
#include "ui/GradeBotoes.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// The product lookup; the filter in use goes where kFiltro stands.
const std::string kSqlProdutos = std::string("select") + kSqlColunasProdutoMesa + ", m.arquivo_img" +
                                 kSqlOrigemProdutoMesa +
                                 "where m.emp_001 = :emp and m.sit_001 = 4 ";

// The picture of a tile: the file named, read as an image; nothing when missing or unreadable.
QIcon Figura(const std::string& arquivo) {
    const QPixmap imagem = FiguraArquivo(QString::fromStdString(arquivo));
    return imagem.isNull() ? QIcon() : QIcon(imagem);
}

// Tiles refuse the focus, so touching one leaves the caret and the selection in the box being
// edited. PressionaTecla depends on this, because it sends a key to whichever box holds the focus.
QPushButton* Tile(QWidget* pai, const QString& texto, const char* nome, int largura = 120, int altura = 64) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setMinimumSize(largura, altura);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Anything but an explicit Yes counts as a refusal, including a message closed without an answer.
bool Pergunta(const std::string& texto, const std::string& titulo = "Atenção") {
    return MessageBox(texto, titulo, DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
}

// The letter keyboard beside the observation: A..Z, Ç, ",", ".", ";", the space, backspace, clear.
TTouchKeyRows TecladoObservacao() {
    auto c = [](const char* texto) { return TTouchKey::Custom(QString::fromUtf8(texto), 1.0); };
    TTouchKeyRows linhas(4);
    for (const char* l : {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"}) linhas[0].push_back(c(l));
    for (const char* l : {"A", "S", "D", "F", "G", "H", "J", "K", "L", "Ç"}) linhas[1].push_back(c(l));
    for (const char* l : {"Z", "X", "C", "V", "B", "N", "M", ",", ".", ";"}) linhas[2].push_back(c(l));
    // The sizes 4, 3 and 3 add up to the ten units of each row above. PressionaTecla recognises
    // these three keys by their exact text, so a label changed here has to be changed there too.
    linhas[3] = {TTouchKey::Custom(QString::fromUtf8("ESPAÇO"), 4.0), TTouchKey::Custom(QString::fromUtf8("⬅ BACKSPACE"), 3.0),
                 TTouchKey::Custom("LIMPAR", 3.0)};
    return linhas;
}

// Both keyboards feed PressionaTecla, so the effect of a key depends on the box with the focus and
// not on the keyboard it was touched on.
TTouchKeyRows TecladoQuantidade() {
    auto c = [](const char* texto) { return TTouchKey::Custom(texto, 1.0); };
    return {{c("7"), c("8"), c("9")}, {c("4"), c("5"), c("6")}, {c("1"), c("2"), c("3")}, {c(","), c("0")}};
}

}  // namespace

// Loads the account and the settings before building the screen, since MontaTela writes the
// account's label and the waiter's name into it, and lists the categories last, since that needs
// the area MontaTela creates. A sale that isn't found leaves by Abort after its message, so no pad
// exists then; LancaPedidoTouch catches this as EAbort.
TfrmVendaTouchInsercao::TfrmVendaTouchInsercao(QWidget* owner, int venda, int garcom)
    : QDialog(owner), id_venda(venda), id_garcom(garcom) {
    setObjectName("frmVendaTouchInsercao");
    setWindowTitle("Inserir Itens");
    const int emp = ProjetoAtual().iEmp;
    // 3. The header: the account's label and kind, the waiter's name.
    TQuery q;
    // The left join keeps a tab, which may have no table, in the result. A table shows its own
    // name; a tab whose ven_026 is 12 shows "COMANDA 12". The cast cuts the label at 30
    // characters.
    if (!AbreSQL(q,
                 " select cast(case when upper(v.ven_024)='M' then mes_002 else concat('COMANDA ', v.ven_026) end as"
                 " varchar(30))as nome_mesa_comanda,  upper(v.ven_024) as tipo_venda from  venda v left join mesa m"
                 " on (m.emp_001 = v.emp_001) and (m.mes_001 = v.ven_025) where v.ven_001=:venda and v.emp_001=:emp",
                 {id_venda, emp})) {
        Atencao("Venda não carregada!");
        Abort();
    }
    nome_mesa_comanda = q.Field(0).AsString();
    // Any kind other than "M" is treated as a tab. This letter chooses the settings below and is
    // passed on to the price, promotion and minimum stock routines, so it has to be one of the
    // two.
    tipo_venda = q.Field(1).AsString() == "M" ? "M" : "C";
    // The fractional dialog prices its parts for the account's kind (its happy hour).
    setProperty("tipo_venda", QString::fromStdString(tipo_venda));
    BuscaValorString(nome_garcom, "select usu_002 as nome_garcom from  usuarios where usu_001=:id", {id_garcom}, "",
                     false);
    // 4. The settings of the account's kind.
    const std::string cfg = ArquivoConfiguracao();
    const bool mesa = tipo_venda == "M";
    // Picks one key of a pair by the kind of account, so the same pad may follow different rules
    // for a table and for a tab.
    auto par = [&](const char* chave_mesa, const char* chave_comanda) {
        return LerLogicoXML(mesa ? chave_mesa : chave_comanda, cfg, false);
    };
    bFracionadoMaiorValor = par("CKFACIONADOMAIORVALORMESA", "CKFACIONADOMAIORVALORCOMANDA");
    bExige70pc = par("CKEXIGIR70PCVALORUNITMESA", "CKEXIGIR70PCVALORUNITCOMANDA");
    bEexige70pcFracionadoCatDiff = par("CKFRACIONADO70PCCATDIFFMESA", "CKFRACIONADO70PCCATDIFFCOMANDA");
    // The setting is worded as a prohibition, hence the negation. When it is on,
    // QuantidadeHabilitada is false for every product and a product found by code is added at once
    // with the quantity read.
    b_habilitar_quantidade = !par("CKNAOPERMITIRALTERARQTDMESATOUCH", "CKNAOPERMITIRALTERARQTDCOMANDATOUCH");
    bUtilizaSelecaoPrecos = LerLogicoXML("ckUtilizar_selecao_precos", cfg, false);
    bTrabalharTipoOpcionais = LerLogicoXML("ckTrabalharTipoOpcionais", cfg, false);
    bUtilizaBalanca = LerLogicoXML("CKUTILIZABALANCA", cfg, false);
    iTimeOutBalanca = LerInteiroXML("EDBALANCATIMEOUT", cfg, 0);
    etiqueta = LayoutEtiquetaBalanca::Configuracao();
    // The scale object is made only when the setting asks for one. EscolheProduto tests the
    // pointer as well as the setting before weighing.
    if (bUtilizaBalanca) balanca_ = CriaBalancaVenda();
    MontaTela();
    // 2.
    AbreCategorias();
}

TfrmVendaTouchInsercao::~TfrmVendaTouchInsercao() = default;

// Builds the widgets once, as children of the dialog, which therefore deletes them. The left half
// holds what is needed to find and measure a product, the right half the product shown and the
// pending list. Nothing here reads the database; the tiles are filled later by the Mostra methods.
void TfrmVendaTouchInsercao::MontaTela() {
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    // Left: categories, products, options, code, keypad and quantity.
    auto* esquerda = new QVBoxLayout;
    auto* cab = new QHBoxLayout;
    cab->addWidget(new QLabel("CATEGORIAS", this));
    btCategoriaAnterior = Tile(this, "<<", "btCategoriaAnterior", 64, 48);
    btCategoriaProxima = Tile(this, ">>", "btCategoriaProxima", 64, 48);
    cab->addWidget(btCategoriaAnterior);
    cab->addWidget(btCategoriaProxima);
    esquerda->addLayout(cab);
    // The step of 10 is the page size used by PaginaCategorias and MostraCategorias; the three
    // places must agree, or categories would be skipped or repeated.
    connect(btCategoriaAnterior, &QPushButton::clicked, this, [this] { PaginaCategorias(-10); });
    connect(btCategoriaProxima, &QPushButton::clicked, this, [this] { PaginaCategorias(10); });
    // Gives each area a panel with a grid layout. The Mostra methods cast the panel's layout to
    // QGridLayout without a check, and find the product and option areas by object name, so
    // neither the layout's type nor those names can change alone.
    auto area = [this](const char* nome) {
        auto* a = new QScrollArea(this);
        a->setObjectName(nome);
        a->setWidgetResizable(true);
        auto* w = new QWidget(a);
        new QGridLayout(w);
        a->setWidget(w);
        return a;
    };
    areaCategorias = area("areaCategorias");
    esquerda->addWidget(areaCategorias, 2);
    lbProdutos = new QLabel("PRODUTOS LOCALIZADOS", this);
    lbProdutos->setObjectName("lbProdutos");
    esquerda->addWidget(lbProdutos);
    auto* areaProdutos = area("areaProdutos");
    esquerda->addWidget(areaProdutos, 3);
    esquerda->addWidget(new QLabel("LISTA DE COMPLEMENTOS", this));
    auto* filtros = new QHBoxLayout;
    const char* nomes_filtro[] = {"Massas", "Recheios", "Comple-mentos", "Molhos", "Coberturas", "Geral"};
    // Runs parallel to the captions above. Type 0, under "Geral", also takes the options stored
    // without a type, because CarregaOpcionais reads a null type as 0.
    const int tipos[] = {1, 2, 3, 4, 5, 0};
    for (int i = 0; i < 6; ++i) {
        auto* b = Tile(this, QString::fromUtf8(nomes_filtro[i]), "btFiltro", 64, 48);
        // Replaces the name given by Tile with one that carries the type, such as btFiltro3 for
        // the complements, so each filter button can be told apart.
        b->setObjectName(QString("btFiltro%1").arg(tipos[i]));
        const int tipo = tipos[i];
        connect(b, &QPushButton::clicked, this, [this, tipo] { FiltraOpcionais(tipo); });
        filtros->addWidget(b);
        btFiltros.push_back(b);
    }
    esquerda->addLayout(filtros);
    auto* areaOpcionais = area("areaOpcionais");
    esquerda->addWidget(areaOpcionais, 2);

    auto* codigo = new QHBoxLayout;
    codigo->addWidget(new QLabel(QString::fromUtf8("CÓDIGO PRODUTO"), this));
    edCodigo = new QLineEdit(this);
    edCodigo->setObjectName("edCodigo");
    edCodigo->setMinimumHeight(48);
    codigo->addWidget(edCodigo, 1);
    btBuscar = Tile(this, "Buscar", "btBuscar", 96, 48);
    btLimpar = Tile(this, "Limpar", "btLimpar", 96, 48);
    codigo->addWidget(btBuscar);
    codigo->addWidget(btLimpar);
    esquerda->addLayout(codigo);
    LigarClique(btBuscar, this, &TfrmVendaTouchInsercao::btBuscarClick);
    connect(btLimpar, &QPushButton::clicked, edCodigo, &QLineEdit::clear);

    auto* baixo = new QHBoxLayout;
    tecladoNumerico = new TTouchKeyboard(TecladoQuantidade(), this);
    tecladoNumerico->setObjectName("tecladoNumerico");
    tecladoNumerico->SetKeyMinimumSize(48);
    connect(tecladoNumerico, &TTouchKeyboard::CustomKeyPressed, this,
            [this](const QString& t) { RunGuarded([&] { PressionaTecla(t); }); });
    baixo->addWidget(tecladoNumerico);
    auto* qtde = new QGridLayout;
    qtde->addWidget(new QLabel("QUANTIDADE", this), 0, 0, 1, 3);
    edQuantidade = new QLineEdit(this);
    edQuantidade->setObjectName("edQuantidade");
    edQuantidade->setMinimumHeight(48);
    edQuantidade->setText("0.000");
    qtde->addWidget(edQuantidade, 1, 0, 1, 3);
    btMais = Tile(this, "+", "btMais", 64, 48);
    btMeio = Tile(this, "1/2", "btMeio", 64, 48);
    btMenos = Tile(this, "-", "btMenos", 64, 48);
    btQuarto = Tile(this, "1/4", "btQuarto", 64, 48);
    btTerco = Tile(this, "1/3", "btTerco", 64, 48);
    qtde->addWidget(btMais, 2, 0);
    qtde->addWidget(btMeio, 2, 1);
    qtde->addWidget(btMenos, 2, 2);
    qtde->addWidget(btQuarto, 3, 0);
    qtde->addWidget(btTerco, 3, 1);
    btAdicionar = Tile(this, "Adicionar Produto", "btAdicionar", 180, 56);
    qtde->addWidget(btAdicionar, 4, 0, 1, 3);
    baixo->addLayout(qtde);
    esquerda->addLayout(baixo);
    LigarClique(btMais, this, &TfrmVendaTouchInsercao::btMaisClick);
    LigarClique(btMenos, this, &TfrmVendaTouchInsercao::btMenosClick);
    LigarClique(btMeio, this, &TfrmVendaTouchInsercao::btMeioClick);
    LigarClique(btTerco, this, &TfrmVendaTouchInsercao::btTercoClick);
    LigarClique(btQuarto, this, &TfrmVendaTouchInsercao::btQuartoClick);
    LigarClique(btAdicionar, this, &TfrmVendaTouchInsercao::btAdicionarClick);
    // Sends the events of both boxes through eventFilter, which handles Enter in either of them
    // and a touch on the quantity.
    edQuantidade->installEventFilter(this);
    edCodigo->installEventFilter(this);
    raiz->addLayout(esquerda, 1);

    // Right: the account, the product shown, the observation and the pending list.
    auto* direita = new QVBoxLayout;
    lbConta = new QLabel(Q(nome_mesa_comanda), this);
    lbConta->setObjectName("lbConta");
    lbGarcom = new QLabel(QString::fromUtf8("Garçom: ") + Q(nome_garcom), this);
    lbGarcom->setObjectName("lbGarcom");
    direita->addWidget(lbConta);
    direita->addWidget(lbGarcom);
    // Takes the pointer by reference so that it fills the member itself. The labels stay blank
    // until MostraProduto has a product to show.
    auto rotulo = [this, direita](QLabel*& l, const char* nome) {
        l = new QLabel(this);
        l->setObjectName(nome);
        direita->addWidget(l);
    };
    rotulo(lbDescricao, "lbDescricao");
    rotulo(lbCodigo, "lbCodigo");
    rotulo(lbQtde, "lbQtde");
    rotulo(lbValorUnit, "lbValorUnit");
    rotulo(lbTotalItem, "lbTotalItem");
    rotulo(lbAcrescimo, "lbAcrescimo");
    direita->addWidget(new QLabel(QString::fromUtf8("ADICIONAR OBSERVAÇÃO NO ITEM"), this));
    mmObservacao = new QPlainTextEdit(this);
    mmObservacao->setObjectName("mmObservacao");
    mmObservacao->setMaximumHeight(64);
    direita->addWidget(mmObservacao);
    tecladoLetras = new TTouchKeyboard(TecladoObservacao(), this);
    tecladoLetras->setObjectName("tecladoLetras");
    tecladoLetras->SetKeyMinimumSize(48);
    connect(tecladoLetras, &TTouchKeyboard::CustomKeyPressed, this,
            [this](const QString& t) { RunGuarded([&] { PressionaTecla(t); }); });
    direita->addWidget(tecladoLetras);
    grdItens = new QTableWidget(0, 6, this);
    grdItens->setObjectName("grdItens");
    grdItens->setHorizontalHeaderLabels({QString::fromUtf8("Descrição"), "Valor Unit.", "Qtd.",
                                         QString::fromUtf8("Acréscimo"), "Total", ""});
    // A pending line cannot be edited in the grid. It is changed by removing it with the button in
    // the last column and adding the product again.
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdItens->verticalHeader()->setDefaultSectionSize(48);
    grdItens->verticalHeader()->hide();  // no corner button: nothing to touch below a finger
    for (int c = 1; c < 5; ++c) grdItens->setColumnWidth(c, 76);
    grdItens->setColumnWidth(5, 56);
    direita->addWidget(grdItens, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel("TOTAL PARCIAL DESTE PEDIDO", this));
    lbTotalParcial = new QLabel("0,00", this);
    lbTotalParcial->setObjectName("lbTotalParcial");
    rodape->addWidget(lbTotalParcial);
    direita->addLayout(rodape);
    auto* botoes = new QHBoxLayout;
    btInserirFracionado = Tile(this, "Inserir Fracionado", "btInserirFracionado", 150, 52);
    btCancelar = Tile(this, "Cancelar", "btCancelar", 120, 52);
    btConfirmar = Tile(this, "Confirmar", "btConfirmar", 120, 52);
    botoes->addWidget(btInserirFracionado);
    botoes->addWidget(btCancelar);
    botoes->addWidget(btConfirmar);
    direita->addLayout(botoes);
    LigarClique(btInserirFracionado, this, &TfrmVendaTouchInsercao::btInserirFracionadoClick);
    LigarClique(btCancelar, this, &TfrmVendaTouchInsercao::btCancelarClick);
    LigarClique(btConfirmar, this, &TfrmVendaTouchInsercao::btConfirmarClick);
    // The button is offered only when the fractional screen is registered; its click handler makes
    // the same test before creating the screen.
    btInserirFracionado->setVisible(TelaRegistrada(kTelaFracionadoTouch));
    auto* pnDireita = new QWidget(this);
    pnDireita->setObjectName("pnDireita");
    pnDireita->setMinimumWidth(530);
    pnDireita->setLayout(direita);
    raiz->addWidget(pnDireita, 1);
    resize(1024, 768);
}

// Runs at each showing, also when LancaPedidoTouch brings the pad back after a failed write. It
// touches neither the pending lines nor the product, so the operator goes on from where the order
// stood.
void TfrmVendaTouchInsercao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    setWindowState(windowState() | Qt::WindowMaximized);
    // The options' layout: the filter buttons only when options are typed.
    for (auto* b : btFiltros) b->setVisible(bTrabalharTipoOpcionais);
    FocaCodigo();
}

// Returning true keeps Enter from travelling on to QDialog, where it could press a default button.
// In the code box Enter searches; in the quantity box it moves the focus to btAdicionar, so that
// key press alone adds nothing.
bool TfrmVendaTouchInsercao::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == edCodigo) {
                RunGuarded([this] { btBuscarClick(); });
                return true;
            }
            if (watched == edQuantidade) {
                btAdicionar->setFocus();
                return true;
            }
        }
    }
    // Selects the whole quantity on a touch, so the next digit from the keypad replaces it instead
    // of being inserted into it. The event is still passed on.
    if (watched == edQuantidade && event->type() == QEvent::MouseButtonRelease) edQuantidade->selectAll();
    return QDialog::eventFilter(watched, event);
}

// ---- Categories and products ----

void TfrmVendaTouchInsercao::AbreCategorias() {
    qrCategoria.clear();
    TQuery q;
    // The inner join drops categories that have no material in situation 4, so no tile leads to an
    // empty product list. Categories with the most products come first and ties go by description.
    AbreSQL(q,
            "select c.cat_001 as id_categoria, c.cat_002 as descricao, c.b_exibir_icone, c.arquivo_img,"
            " count(m.mat_001) as nro_produtos from categoria c join materiais m on m.emp_001 = c.emp_001 and"
            " m.cat_001 = c.cat_001 and m.sit_001 = 4 where c.emp_001 = :emp and c.sit_001 = 4"
            " group by c.cat_001, c.cat_002, c.b_exibir_icone, c.arquivo_img order by count(m.mat_001) desc,"
            " c.cat_002",
            {ProjetoAtual().iEmp});
    // The values are placed by position in Categoria, so the image file (column 3) goes in before
    // the icon flag (column 2). A change to the select or to the struct has to respect this
    // crossing.
    for (q.First(); !q.Eof(); q.Next())
        qrCategoria.push_back({q.Field(0).AsInteger(), q.Field(1).AsString(), q.Field(3).AsString(),
                               q.Field(2).AsBoolean()});
    primeira_categoria = 0;
    MostraCategorias();
}

void TfrmVendaTouchInsercao::PaginaCategorias(int passo) {
    const int n = int(qrCategoria.size());
    // The last page starts at ((n - 1) / 10) * 10. With 23 categories that is 20, so a further
    // step from 20 stays at 20; with exactly 20 it is 10, which avoids an empty third page. With
    // no categories the integer division gives 0.
    primeira_categoria = std::clamp(primeira_categoria + passo, 0, std::max(0, ((n - 1) / 10) * 10));
    MostraCategorias();
}

void TfrmVendaTouchInsercao::MostraCategorias() {
    auto* painel = areaCategorias->widget();
    auto* grade = static_cast<QGridLayout*>(painel->layout());
    for (auto* b : tilesCategoria) b->deleteLater();
    tilesCategoria.clear();
    const int fim = std::min(int(qrCategoria.size()), primeira_categoria + 10);
    for (int i = primeira_categoria; i < fim; ++i) {
        const Categoria& c = qrCategoria[size_t(i)];
        auto* b = Tile(painel, Q(c.descricao), "tileCategoria", 96, 56);
        if (c.b_exibir_icone) {
            const QIcon figura = Figura(c.arquivo_img);
            if (!figura.isNull()) {
                b->setIcon(figura);
                b->setIconSize(QSize(48, 48));
            }
        }
        // The tile keeps its position in the whole list, not in the page, while the grid cell is
        // counted from the start of the page. On the page starting at 20, category 24 sits in row
        // 1, column 0, and still selects qrCategoria[24].
        connect(b, &QPushButton::clicked, this, [this, i] { RunGuarded([&] { SelecionaCategoria(i); }); });
        grade->addWidget(b, (i - primeira_categoria) / 4, (i - primeira_categoria) % 4);
        tilesCategoria.push_back(b);
    }
}

// `filtro` is SQL text and the values travel as parameters. The company is parameter 0, because it
// stands first in the statement, so `valores` fills from 1 on and must follow the order of the
// placeholders in the filter. The lookup stays open afterwards, since EscolheProduto goes back to
// its records.
void TfrmVendaTouchInsercao::AbreProdutos(const std::string& filtro, const VariantArray& valores) {
    qrBuscaItem.Close();
    qrBuscaItem.SQL.Clear();
    qrBuscaItem.SQL.Add(kSqlProdutos);
    qrBuscaItem.SQL.Add(filtro);
    qrBuscaItem.SQL.Add(" order by m.mat_003");
    qrBuscaItem.ParamByName("emp") = ProjetoAtual().iEmp;
    for (size_t i = 0; i < valores.size(); ++i) qrBuscaItem.Params(int(i) + 1) = valores[i];
    qrBuscaItem.Open();
    MostraProdutos();
}

// Rebuilds the tiles from the open lookup. With the lookup closed it just empties the panel, which
// is how btAdicionarClick clears the products after adding one.
void TfrmVendaTouchInsercao::MostraProdutos() {
    auto* area = findChild<QScrollArea*>("areaProdutos");
    auto* painel = area->widget();
    auto* grade = static_cast<QGridLayout*>(painel->layout());
    for (auto* b : tilesProduto) b->deleteLater();
    tilesProduto.clear();
    if (!qrBuscaItem.Active()) return;
    int i = 0;
    for (qrBuscaItem.First(); !qrBuscaItem.Eof(); qrBuscaItem.Next(), ++i) {
        auto* b = Tile(painel, Q(qrBuscaItem.FieldByName("descricao").AsString()), "tileProduto", 96, 56);
        const QIcon figura = Figura(qrBuscaItem.FieldByName("arquivo_img").AsString());
        if (!figura.isNull()) {
            b->setIcon(figura);
            b->setIconSize(QSize(48, 48));
        }
        // The tile's number is the zero-based record position that EscolheProduto passes to
        // SetRecNo. It is valid only for the lookup that made the tiles, so each new lookup has to
        // rebuild them.
        connect(b, &QPushButton::clicked, this, [this, i] { RunGuarded([&] { EscolheProduto(i); }); });
        grade->addWidget(b, i / 4, i % 4);
        tilesProduto.push_back(b);
    }
    qrBuscaItem.First();
}

// The product being shown is closed before the new lookup, so its quantity and marked options
// cannot carry over to a product of the category just touched. An index outside the list is
// ignored.
void TfrmVendaTouchInsercao::SelecionaCategoria(int indice) {
    if (indice < 0 || size_t(indice) >= qrCategoria.size()) return;
    edCodigo->clear();
    FechaProduto();
    AbreProdutos(" and m.cat_001 = :id_categoria ", {qrCategoria[size_t(indice)].id_categoria});
    lbProdutos->setText(Q(Format("PRODUTOS LOCALIZADOS (%d)", {qrBuscaItem.RecordCount()})));
    if (QuantidadeHabilitada()) edQuantidade->selectAll();
}

// Copies the current record, so the lookup must already stand on the product wanted. Three prices
// are kept: valor_unit is the one charged, valor_preco the one AlteraQuantidade returns to, and
// valor_unit_old the base of the 70 % rule. Code that settles a new price must set the first two
// together.
TfrmVendaTouchInsercao::Produto TfrmVendaTouchInsercao::ProdutoDaBusca() const {
    auto f = [this](const char* n) { return qrBuscaItem.FieldByName(n); };
    Produto p;
    p.id_material = f("id_material").AsInteger();
    p.descricao = f("descricao").AsString();
    p.cod_ref = f("cod_ref").AsString();
    p.valor_unit = p.valor_preco = f("valor_unit").AsFloat();
    p.valor_unit_old = f("valor_unit_old").AsFloat();
    p.quantidade = f("quantidade").AsFloat();
    p.cod_impressora = f("cod_impressora").AsInteger();
    p.tamanho_padrao = f("tamanho_padrao").AsString();
    p.b_venda_tamanho = f("b_venda_tamanho").AsBoolean();
    p.b_peso_balanca = f("b_peso_balanca").AsBoolean();
    p.tara_balanca = f("tara_balanca").AsFloat();
    p.id_categoria = f("id_categoria").AsInteger();
    p.b_exige_70pc_valor_unit = f("b_exige_70pc_valor_unit").AsBoolean();
    return p;
}

// The steps build on each other: the options come first, then the size sets a price, then the
// happy hour or price list may replace that price, and the weight comes last so that
// AlteraQuantidade works with the final price. `p` keeps the record as found, while produto_ takes
// the changes.
void TfrmVendaTouchInsercao::EscolheProduto(int indice) {
    if (!qrBuscaItem.Active() || indice < 0 || indice >= qrBuscaItem.RecordCount()) return;
    qrBuscaItem.SetRecNo(indice);
    const Produto p = ProdutoDaBusca();
    // 1.
    produto_ = p;
    produto_aberto_ = true;
    quantidade_bloqueada_ = false;
    CarregaOpcionais(p.id_material);
    // 3. The size.
    if (p.b_venda_tamanho) {
        std::string tamanho, descricao;
        double valor = produto_.valor_unit;
        // When no size is chosen, the product keeps the default size, description and price of its
        // record and stays open.
        if (EscolheTamanhoProduto(this, p.id_material, qrBuscaItem, tamanho, descricao, valor)) {
            produto_.tamanho_padrao = tamanho;
            produto_.descricao = descricao;
            produto_.valor_unit = produto_.valor_preco = valor;
        }
    }
    // 4. The happy hour of the account's kind, else the price list.
    double preco = produto_.valor_preco;
    // Goes in with the price reached so far, including that of a chosen size, and the result is
    // used only when the call returns true.
    if (PrecoVendaProduto(this, tipo_venda, p.id_material, bUtilizaSelecaoPrecos, preco))
        produto_.valor_unit = produto_.valor_preco = preco;
    // 5. Weighed on the scale.
    if (produto_.b_peso_balanca && bUtilizaBalanca && balanca_) {
        // A weighed quantity is locked, so neither the buttons nor the keypad can alter it.
        // FechaProduto releases the lock for the next product.
        quantidade_bloqueada_ = true;
        const double peso = PesaProdutoBalanca(*balanca_, iTimeOutBalanca, produto_.tara_balanca);
        // Without a weight above zero there is nothing to sell: the product is given up, along
        // with the observation, and the operator is back at the code box.
        if (peso <= 0) {
            mmObservacao->clear();
            FechaProduto();
            FocaCodigo();
            return;
        }
        AlteraQuantidade(peso);
    }
    // Gives a product that was not weighed its first totals, from the quantity of its record and
    // the price settled above.
    RecalculaProduto();
    MostraProduto();
    // 6.
    if (QuantidadeHabilitada()) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
    }
}

// Accepts a plain code, a scale label, or a quantity and a code joined by an asterisk: "2*15"
// means quantity 2 of code 15. An unreadable entry returns before FechaProduto, so the product
// already open stays as it was. Blank text does nothing.
void TfrmVendaTouchInsercao::btBuscarClick() {
    const std::string texto = edCodigo->text().toStdString();
    if (Trim(texto).empty()) return;
    std::string codigo = texto;
    double quantidade = 1;
    bool rotulo = false;
    // 1.-3.
    const size_t estrela = texto.find('*');
    if (estrela == std::string::npos) {
        std::string cod;
        double valor = 0;
        // Tried only when there is no asterisk. A valid label supplies both code and quantity;
        // text that is no label at all is kept as an ordinary code with quantity 1.
        switch (LeEtiquetaBalanca(texto, etiqueta, cod, valor)) {
            case TEtiquetaBalanca::tbValida:
                codigo = cod;
                quantidade = valor;
                rotulo = true;
                break;
            case TEtiquetaBalanca::tbInvalida: Atencao("Informações inválidas!"); return;
            case TEtiquetaBalanca::tbNenhuma: break;
        }
    } else {
        // 4.
        if (!TryStrToFloat(Trim(texto.substr(0, estrela)), quantidade)) {
            Atencao("Informações inválidas!");
            return;
        }
        codigo = texto.substr(estrela + 1);
    }
    // 5.
    FechaProduto();
    // The comparison uses like, so a % in the typed code can match several products. They are all
    // listed, but the first by mat_003 is the one opened below.
    AbreProdutos(" and m.mat_004 like :cod_ref ", {codigo});
    if (qrBuscaItem.IsEmpty()) {
        Atencao("Produto não encontrado!");
        FocaCodigo();
        return;
    }
    lbProdutos->setText(Q(Format("PRODUTOS LOCALIZADOS (%d)", {qrBuscaItem.RecordCount()})));
    // 6. The first product, with the quantity, the happy hour or the price list (no size, no scale).
    qrBuscaItem.First();
    const Produto p = ProdutoDaBusca();
    produto_ = p;
    produto_aberto_ = true;
    // The quantity printed on a label is fixed, just as a weight read from the scale is; one typed
    // before the asterisk can still be changed.
    quantidade_bloqueada_ = rotulo;
    CarregaOpcionais(p.id_material);
    double preco = produto_.valor_preco;
    if (PrecoVendaProduto(this, tipo_venda, p.id_material, bUtilizaSelecaoPrecos, preco))
        produto_.valor_unit = produto_.valor_preco = preco;
    // Follows the price lookup because the 70 % rule and the totals are worked out from the price
    // in produto_.
    AlteraQuantidade(quantidade);
    MostraProduto();
    // 7.
    if (QuantidadeHabilitada()) {
        edQuantidade->setFocus();
        edQuantidade->selectAll();
    } else {
        // With no quantity left to edit, because the setting forbids it or a label fixed it, the
        // line goes straight into the pending list. One reading of a label then makes one line,
        // provided btAdicionarClick accepts its quantity and price.
        btAdicionarClick();
    }
}

// ---- Quantity ----

bool TfrmVendaTouchInsercao::QuantidadeHabilitada() const {
    // The one test for whether the operator may alter the quantity: a product is open, the setting
    // allows it, and the quantity did not come from a scale or a label. The buttons, the keypad
    // and the state of the box all rely on it.
    return produto_aberto_ && b_habilitar_quantidade && !quantidade_bloqueada_;
}

void TfrmVendaTouchInsercao::AlteraQuantidade(double quantidade) {
    // A new quantity has to come through here, since it may change the unit price as well as the
    // totals.
    produto_.quantidade = quantidade;
    // The 70 % rule: below 0.7 the line costs 70 % of the full unit price.
    if (bExige70pc && produto_.b_exige_70pc_valor_unit) {
        if (quantidade > 0 && quantidade < 0.7)
            produto_.valor_unit = produto_.valor_unit_old * 0.7 / quantidade;
        else
            produto_.valor_unit = produto_.valor_preco;
    }
    RecalculaProduto();
    MostraProduto();
}

void TfrmVendaTouchInsercao::btMaisClick() {
    if (QuantidadeHabilitada()) AlteraQuantidade(produto_.quantidade + 1);
}
void TfrmVendaTouchInsercao::btMenosClick() {
    // Refuses a step that would reach zero or less: 1.5 goes down to 0.5, while 1 stays at 1.
    if (QuantidadeHabilitada() && produto_.quantidade - 1 > 0) AlteraQuantidade(produto_.quantidade - 1);
}
void TfrmVendaTouchInsercao::btMeioClick() {
    // Sets the quantity to a half, whatever it was before; the third and quarter buttons work the
    // same way and do not add up.
    if (QuantidadeHabilitada()) AlteraQuantidade(0.5);
}
void TfrmVendaTouchInsercao::btTercoClick() {
    // The exact third is kept for the calculation, though the labels show 0.333.
    if (QuantidadeHabilitada()) AlteraQuantidade(1.0 / 3.0);
}
void TfrmVendaTouchInsercao::btQuartoClick() {
    if (QuantidadeHabilitada()) AlteraQuantidade(0.25);
}

// ---- Options ----

void TfrmVendaTouchInsercao::CarregaOpcionais(int id_material) {
    // Replaces the list with the options of this product, so marks made for an earlier one are
    // dropped along with their total. The description with the price in brackets is made by the
    // query and is used for the tiles; the plain one goes to the pending line.
    cdsOpcional.clear();
    TQuery q;
    AbreSQL(q,
            "select o.id_opcional, o.descricao, o.valor, coalesce(o.tipo, 0) as tipo, o.descricao || ' (' ||"
            " trim(to_char(o.valor, '999990D00')) || ')' as descricao_valor from materiais_opcional mo join opcional o"
            " on o.id_opcional = mo.id_opcional and o.id_empresa = mo.id_empresa where mo.id_material = :material and"
            " mo.id_empresa = :emp and o.id_situacao = 4 order by coalesce(o.tipo, 0), o.descricao",
            {id_material, ProjetoAtual().iEmp});
    for (q.First(); !q.Eof(); q.Next())
        cdsOpcional.push_back({q.Field(0).AsInteger(), q.Field(1).AsString(), q.Field(4).AsString(),
                               q.Field(2).AsFloat(), q.Field(3).AsInteger(), false});
    // When options are typed, the list opens on type 1, the first filter button. Otherwise -1
    // turns the filter off, which matters because 0 is itself a type.
    filtro_opcional = bTrabalharTipoOpcionais ? 1 : -1;
    total_opcionais = 0;
    MostraOpcionais();
}

// Returns positions in cdsOpcional, not option ids. With types 1, 1, 2, 2 and filter 2 the result
// is {2, 3}, so the first tile on screen stands for cdsOpcional[2]. Drawing and marking both go
// through this list to agree on what a tile means.
std::vector<int> TfrmVendaTouchInsercao::OpcionaisVisiveis() const {
    std::vector<int> v;
    for (size_t i = 0; i < cdsOpcional.size(); ++i)
        if (filtro_opcional < 0 || cdsOpcional[i].tipo == filtro_opcional) v.push_back(int(i));
    return v;
}

// Changes the view alone. Options marked under another type stay marked, stay in the price and are
// added with the product.
void TfrmVendaTouchInsercao::FiltraOpcionais(int tipo) {
    filtro_opcional = tipo;
    MostraOpcionais();
}

void TfrmVendaTouchInsercao::MostraOpcionais() {
    auto* area = findChild<QScrollArea*>("areaOpcionais");
    auto* painel = area->widget();
    auto* grade = static_cast<QGridLayout*>(painel->layout());
    // The tiles are deleted later and not at once, because this method also runs from the click of
    // one of them, by way of MarcaOpcional, and that button must outlive its own click.
    for (auto* b : tilesOpcional) b->deleteLater();
    tilesOpcional.clear();
    const std::vector<int> visiveis = OpcionaisVisiveis();
    for (size_t n = 0; n < visiveis.size(); ++n) {
        const Opcional& o = cdsOpcional[size_t(visiveis[n])];
        auto* b = Tile(painel, Q(o.descricao_valor), "tileOpcional", 120, 48);
        // A marked option: a navy frame 3 pixels wide.
        b->setStyleSheet(o.flag_selecionado ? "border: 3px solid navy;" : "");
        const int i = int(n);
        connect(b, &QPushButton::clicked, this, [this, i] { RunGuarded([&] { MarcaOpcional(i); }); });
        grade->addWidget(b, int(n) / 3, int(n) % 3);
        tilesOpcional.push_back(b);
    }
}

// `indice` counts the tiles on screen, so it is turned into a list position under the filter in
// force. The closing redraw shows the new frame.
void TfrmVendaTouchInsercao::MarcaOpcional(int indice) {
    const std::vector<int> visiveis = OpcionaisVisiveis();
    if (cdsOpcional.empty()) {
        total_opcionais = 0;
        return;
    }
    if (indice < 0 || size_t(indice) >= visiveis.size()) return;
    Opcional& o = cdsOpcional[size_t(visiveis[size_t(indice)])];
    o.flag_selecionado = !o.flag_selecionado;
    if (produto_aberto_) {
        total_opcionais = 0;
        // Adds up the marked options from zero, hidden types included, instead of adding or taking
        // away the one just touched, so rounding errors cannot build up.
        for (const Opcional& x : cdsOpcional)
            if (x.flag_selecionado) total_opcionais += x.valor;
        RecalculaProduto();
        MostraProduto();
    }
    MostraOpcionais();
}

// Clears the marks of hidden types too, and sets the total to zero before the recalculation so
// that the addition drops out of the line's value.
void TfrmVendaTouchInsercao::DesmarcaOpcionais() {
    for (Opcional& o : cdsOpcional) o.flag_selecionado = false;
    total_opcionais = 0;
    RecalculaProduto();
    MostraOpcionais();
}

// Options are charged per unit: quantity 2 at 10.00 with options worth 3.00 gives an addition of
// 6.00 and a total of 26.00. It has to run after a change of quantity, unit price or options,
// since both results are stored and not worked out when read.
void TfrmVendaTouchInsercao::RecalculaProduto() {
    produto_.valor_acrescimo = produto_.quantidade * total_opcionais;
    produto_.valor_total = produto_.quantidade * produto_.valor_unit + produto_.valor_acrescimo;
}

void TfrmVendaTouchInsercao::MostraProduto() {
    if (!produto_aberto_) {
        for (QLabel* l : {lbDescricao, lbCodigo, lbQtde, lbValorUnit, lbTotalItem, lbAcrescimo}) l->clear();
        edQuantidade->setText("0.000");
        edQuantidade->setEnabled(false);
        return;
    }
    lbDescricao->setText(Q(produto_.descricao));
    lbCodigo->setText(Q(produto_.cod_ref));
    lbQtde->setText(Q("Qtde.: " + FormatFloat("0.000", produto_.quantidade)));
    lbValorUnit->setText(Q("Valor unit.: " + FormatFloat("#,##0.00", produto_.valor_unit)));
    lbTotalItem->setText(Q("Total item: " + FormatFloat("#,##0.00", produto_.valor_total)));
    lbAcrescimo->setText(Q("Acréscimo: " + FormatFloat("#,##0.00", produto_.valor_acrescimo)));
    edQuantidade->setEnabled(QuantidadeHabilitada());
    // While the operator is typing in the box its text is left alone; writing "2.000" over a typed
    // "2" would move the caret. lbQtde shows the quantity in effect meanwhile. An empty box is
    // filled even with the focus.
    if (!edQuantidade->hasFocus() || edQuantidade->text().isEmpty())
        edQuantidade->setText(Q(FormatFloat("0.000", produto_.quantidade)));
}

// Drops the flag first, so that MostraProduto takes its empty branch and clears the labels. The
// lookup, its tiles and the observation are left alone, and callers that want them gone clear them
// separately.
void TfrmVendaTouchInsercao::FechaProduto() {
    produto_aberto_ = false;
    produto_ = Produto{};
    quantidade_bloqueada_ = false;
    cdsOpcional.clear();
    total_opcionais = 0;
    MostraOpcionais();
    MostraProduto();
}

void TfrmVendaTouchInsercao::FocaCodigo() {
    edCodigo->setFocus();
}

// ---- Pending lines ----

double TfrmVendaTouchInsercao::TotalParcial() const {
    // Sums the line totals as InsereItem stored them, thus with options included and promotions
    // applied.
    double t = 0;
    for (const auto& i : cdsItensInseridos) t += i.valor_total;
    return t;
}

void TfrmVendaTouchInsercao::AtualizaItemAtual() {
    item_atual = cdsItensInseridos.empty() ? 1 : cdsItensInseridos.back().item + 1;
}

// Checks the product, then moves it to the pending list and clears the pad for the next one. With
// no product open there is a message only if the lookup came back empty; tiles waiting for a
// choice, or no lookup at all, end in silence. A refused quantity or price leaves the product open
// for correction.
void TfrmVendaTouchInsercao::btAdicionarClick() {
    // 1.
    if (!produto_aberto_) {
        if (qrBuscaItem.Active() && qrBuscaItem.IsEmpty()) {
            Atencao("Não foi selecionado nenhum item a adicionar!");
            FocaCodigo();
        }
        return;
    }
    // 2.
    if (!(produto_.quantidade >= 0.001 && produto_.quantidade <= 999999)) {
        // The range is tested in negated form, so a value that is not a number fails too. The
        // lower limit is the smallest step the three decimals can show.
        Atencao("Quantidade inválida!");
        if (QuantidadeHabilitada()) edQuantidade->setFocus();
        return;
    }
    // 3.
    if (!(produto_.valor_unit > 0 && produto_.valor_unit <= 99999999)) {
        // A product without a price above zero cannot be added, so a price has to come from its
        // record, its size, the happy hour or the price list.
        Atencao("Valor unitário inválido!");
        return;
    }
    // 4.
    const int item = item_atual;
    // InsereItem moves item_atual on, so the number is kept beforehand for the options that
    // follow. The 0 marks a line outside any fractional group, and valor_total already contains
    // valor_acrescimo.
    InsereItem(item, produto_.id_material, produto_.b_exige_70pc_valor_unit, produto_.id_categoria, 0,
               produto_.b_venda_tamanho, produto_.valor_acrescimo, produto_.valor_total, produto_.valor_unit,
               produto_.quantidade, "", produto_.tamanho_padrao, mmObservacao->toPlainText().toStdString(),
               produto_.cod_ref, produto_.descricao, produto_.cod_impressora);
    // 5. Every marked option, whatever filter is shown.
    for (const Opcional& o : cdsOpcional)
        if (o.flag_selecionado) cdsOpcionaisInseridos.push_back({item, o.descricao, o.id_opcional});
    // 6.
    mmObservacao->clear();
    edCodigo->clear();
    // Closing the lookup makes MostraProdutos empty the tiles. FechaProduto must wait until the
    // marked options have been copied, because it clears cdsOpcional.
    qrBuscaItem.Close();
    MostraProdutos();
    FechaProduto();
    MostraPendentes();
    FocaCodigo();
}

// Shared by single products and by the parts of a fractional one. The caller supplies finished
// totals; the promotion is the one thing that changes them here. The category is received but not
// used, and the line's options are left to the caller.
void TfrmVendaTouchInsercao::InsereItem(int item, int id_material, bool b_70pc, int, int item_fracionado,
                                        bool b_venda_tamanho, double valor_acrescimo, double valor_total,
                                        double valor_unit, double quantidade, const std::string& tamanho_descricao,
                                        const std::string& tamanho, const std::string& observacao,
                                        const std::string& cod_ref, const std::string& descricao,
                                        int cod_impressora) {
    // 1.
    ItemInserido i;
    i.item = item;
    i.id_material = id_material;
    i.descricao = descricao.substr(0, 60);
    i.quantidade = quantidade;
    i.valor_unitario = valor_unit;
    i.valor_total = valor_total;
    i.valor_acrescimo = valor_acrescimo;
    i.cod_referencia = cod_ref;
    i.observacao = observacao;
    i.cod_impressora = cod_impressora;
    i.b_venda_tamanho = b_venda_tamanho;
    i.tamanho = tamanho;
    i.tamanho_descricao = tamanho_descricao;
    i.item_fracionado = item_fracionado;
    i.b_exige_70pc_valor_unit = b_70pc;
    // 2. The weekday promotion of the account's kind.
    double valor = 0;
    int tipo = 0;
    // The size takes part in the search only for a product sold by size; for others an empty one
    // is passed, even if the record has a default size.
    if (PromocaoDiaSemana(b_venda_tamanho, b_venda_tamanho ? tamanho : std::string(), tipo_venda, id_material, valor,
                          tipo)) {
        double desconto = 0, total = valor_total;
        // The calculation starts from the line total with its options. Only the discount and the
        // new total are stored, so the unit price shown and written stays the one before the
        // promotion.
        CalculaDescontoItem(tipo, desconto, total, valor, quantidade, valor_unit, 0);
        i.desconto = desconto;
        i.valor_total = total;
    }
    // 3.
    cdsItensInseridos.push_back(std::move(i));
    // Must follow the insertion, since the next number is read from the last line.
    AtualizaItemAtual();
    // 4.
    AvisaEsoqueMinimo(id_material, tipo_venda, quantidade,
                      [](const std::string& chave) { return LerLogicoExato(chave, ArquivoConfiguracao(), false); });
}

// The row is the position in cdsItensInseridos, because MostraPendentes writes one row per line in
// the same order. Nothing is removed unless the operator answers Yes.
void TfrmVendaTouchInsercao::ExcluiItem(int linha) {
    if (linha < 0 || size_t(linha) >= cdsItensInseridos.size()) return;
    const int grupo = cdsItensInseridos[size_t(linha)].item_fracionado;
    const int item = cdsItensInseridos[size_t(linha)].item;
    if (!Pergunta(grupo != 0 ? "Este item faz parte de uma composição (item fracionado), todos os itens serão "
                               "removidos. Deseja continuar?"
                             : "Deseja exluir o registro?"))
        return;
    std::vector<int> removidos;
    for (const auto& i : cdsItensInseridos)
        if (grupo != 0 ? i.item_fracionado == grupo : i.item == item) removidos.push_back(i.item);
    auto fora = [&](int n) { return std::find(removidos.begin(), removidos.end(), n) != removidos.end(); };
    cdsItensInseridos.erase(std::remove_if(cdsItensInseridos.begin(), cdsItensInseridos.end(),
                                           [&](const ItemInserido& i) { return fora(i.item); }),
                            cdsItensInseridos.end());
    cdsOpcionaisInseridos.erase(std::remove_if(cdsOpcionaisInseridos.begin(), cdsOpcionaisInseridos.end(),
                                               [&](const OpcionalInserido& o) { return fora(o.item); }),
                                cdsOpcionaisInseridos.end());
    AtualizaItemAtual();
    MostraPendentes();
}

// Redraws the whole grid from the lists. Each delete button remembers its row, so a removal that
// did not redraw would leave the later buttons pointing at the wrong lines.
void TfrmVendaTouchInsercao::MostraPendentes() {
    grdItens->setRowCount(0);
    for (size_t r = 0; r < cdsItensInseridos.size(); ++r) {
        const ItemInserido& i = cdsItensInseridos[r];
        // One cell shows the line, its options and its observation on separate text lines, which
        // is why the row heights are worked out again at the end.
        std::string descricao = i.descricao;
        for (const auto& o : cdsOpcionaisInseridos)
            if (o.item == i.item) descricao += "\n  + " + o.descricao;
        if (!i.observacao.empty()) descricao += "\n  " + i.observacao;
        grdItens->insertRow(int(r));
        const QStringList c = {Q(descricao), Q(FormatFloat("#,##0.00", i.valor_unitario)),
                               Q(FormatFloat("0.000", i.quantidade)), Q(FormatFloat("#,##0.00", i.valor_acrescimo)),
                               Q(FormatFloat("#,##0.00", i.valor_total))};
        for (int k = 0; k < c.size(); ++k) grdItens->setItem(int(r), k, new QTableWidgetItem(c[k]));
        auto* excluir = Tile(grdItens, "X", "btExcluirItem", 48, 48);
        connect(excluir, &QPushButton::clicked, this, [this, r] { RunGuarded([&] { ExcluiItem(int(r)); }); });
        grdItens->setCellWidget(int(r), 5, excluir);
    }
    grdItens->resizeRowsToContents();
    // Fitting to the contents could make a short row too low for its delete button, so 48 pixels
    // is kept as the least height.
    for (int r = 0; r < grdItens->rowCount(); ++r) grdItens->setRowHeight(r, std::max(48, grdItens->rowHeight(r)));
    lbTotalParcial->setText(Q(FormatFloat("#,##0.00", TotalParcial())));
}

void TfrmVendaTouchInsercao::btInserirFracionadoClick() {
    if (!TelaRegistrada(kTelaFracionadoTouch)) return;
    std::unique_ptr<QDialog> tela;
    // A screen that gives up while being created raises EAbort; it is taken as a cancellation and
    // the pending list stays unchanged.
    try {
        tela = CriaTela(kTelaFracionadoTouch, this, {bFracionadoMaiorValor, bEexige70pcFracionadoCatDiff});
    } catch (const EAbort&) {
        return;
    }
    // 1.
    if (!tela || ExibeModal(*tela, kTelaFracionadoTouch) != 1) return;
    const auto* resultado = dynamic_cast<const TResultadoFracionadoTouch*>(tela.get());
    if (!resultado) return;
    // These are references into the dialog's own data, so `tela` has to stay alive until the last
    // part has been copied.
    const TDataSet& partes = resultado->ItensFracionado();
    // Leaving here without parts also protects the division that follows. The options' total is
    // shared equally: 6.00 over three parts adds 2.00 to each.
    if (partes.RecordCount() == 0) return;
    // 2.
    int grupo = 0;
    // One above the highest group in use, so groups 1 and 3 are followed by 4. The first group is
    // 1, which keeps 0 free for lines that belong to none.
    for (const auto& i : cdsItensInseridos) grupo = std::max(grupo, i.item_fracionado);
    ++grupo;
    // 3.
    const double parcela = resultado->SomaOpcionais() / partes.RecordCount();
    // The dialog's marked options, all types.
    std::vector<OpcionalInserido> marcados;
    const TDataSet& opcionais = resultado->OpcionaisFracionado();
    for (int r = 0; r < opcionais.RecordCount(); ++r) {
        // The results are handed over as const, but reading a record means moving the cursor to
        // it. The cast is used for that movement and changes no field.
        const_cast<TDataSet&>(opcionais).SetRecNo(r);
        if (opcionais.FieldByName("flag_selecionado").AsBoolean())
            marcados.push_back({0, opcionais.FieldByName("descricao").AsString(),
                                opcionais.FieldByName("id_opcional").AsInteger()});
    }
    // 4.
    auto& p = const_cast<TDataSet&>(partes);
    for (int r = 0; r < p.RecordCount(); ++r) {
        p.SetRecNo(r);
        auto f = [&p](const char* n) { return p.FieldByName(n); };
        const int item = item_atual;
        const std::string tamanho = f("tamanho").AsString();
        // A part with a size text counts as sold by size. Its total is its own share of the price
        // plus its share of the options, so 15.00 with 2.00 gives 17.00; the options' share is not
        // multiplied by the quantity as it is for a single product.
        InsereItem(item, f("id_material").AsInteger(), f("b_70pc_valor_unit").AsBoolean(),
                   f("id_categoria").AsInteger(), grupo, !tamanho.empty(), parcela,
                   f("valor_fracionado").AsFloat() + parcela, f("valor_unit").AsFloat(), f("quantidade").AsFloat(),
                   tamanho, tamanho, f("observacao").AsString(), f("cod_ref").AsString(), f("descricao").AsString(),
                   f("cod_impressora").AsInteger());
        // Each part carries the full list of marked options, although their price was divided. The
        // loop works on a copy, so the placeholder 0 is replaced by this part's number without
        // touching `marcados`.
        for (OpcionalInserido o : marcados) {
            o.item = item;
            cdsOpcionaisInseridos.push_back(o);
        }
    }
    MostraPendentes();
}

// Applies a touched key to the box with the focus: code, observation or quantity. With the focus
// elsewhere the key has no effect, except LIMPAR, which clears the observation wherever the focus
// is.
void TfrmVendaTouchInsercao::PressionaTecla(const QString& tecla) {
    // 3.
    if (tecla == "LIMPAR") {
        mmObservacao->clear();
        return;
    }
    QWidget* foco = focusWidget();
    const QString texto = tecla == QString::fromUtf8("ESPAÇO") ? QString(" ") : tecla;
    const bool apaga = tecla == QString::fromUtf8("⬅ BACKSPACE");
    // 1. A text box: inserted at the caret (a selection is not replaced).
    if (foco == edCodigo) {
        // The position is read before the change because setText puts the caret at the end. With
        // "1234" and the caret after the 2, backspace leaves "134" and the caret after the 1. At
        // the start of the text there is nothing to erase.
        const int p = edCodigo->cursorPosition();
        QString t = edCodigo->text();
        if (apaga) {
            if (p == 0) return;
            t.remove(p - 1, 1);
            edCodigo->setText(t);
            edCodigo->setCursorPosition(p - 1);
        } else {
            t.insert(p, texto);
            edCodigo->setText(t);
            edCodigo->setCursorPosition(p + texto.size());
        }
        return;
    }
    if (foco == mmObservacao) {
        QTextCursor c = mmObservacao->textCursor();
        const int p = c.position();
        QString t = mmObservacao->toPlainText();
        if (apaga) {
            if (p == 0) return;
            t.remove(p - 1, 1);
        } else {
            t.insert(p, texto);
        }
        mmObservacao->setPlainText(t);
        // The cursor is fetched anew because replacing the text resets it; without putting it
        // back, the next letter would not follow the last one.
        c = mmObservacao->textCursor();
        c.setPosition(apaga ? p - 1 : p + int(texto.size()));
        mmObservacao->setTextCursor(c);
        return;
    }
    // 2. The quantity box: a digit replaces the selection at the caret; "," steps over the comma.
    if (foco == edQuantidade && QuantidadeHabilitada() && texto.size() == 1 &&
        (texto[0].isDigit() || texto[0] == ',')) {
        QString t = edQuantidade->text();
        int p = edQuantidade->cursorPosition();
        if (texto[0] == ',') {
            // Either separator is recognised. In "1.000" with the caret after the 1, the comma key
            // moves it past the separator and the next digit, say 5, gives "1.5000". Elsewhere the
            // comma does nothing, so a second separator is never inserted.
            const int virgula = int(t.indexOf(QRegularExpression("[,.]")));
            if (virgula >= 0 && p == virgula) edQuantidade->setCursorPosition(p + 1);
            return;
        }
        // With "0.000" selected, touching 2 leaves just "2" and the caret after it; touching 5
        // next gives "25".
        if (edQuantidade->hasSelectedText()) {
            p = edQuantidade->selectionStart();
            t.remove(p, int(edQuantidade->selectedText().size()));
        }
        t.insert(p, texto);
        edQuantidade->setText(t);
        edQuantidade->setCursorPosition(p + 1);
        double q = 0;
        // Text that does not read as a number stays in the box, but the product keeps its previous
        // quantity.
        if (TryStrToFloat(t.toStdString(), q)) {
            produto_.quantidade = q;
            AlteraQuantidade(q);
        }
    }
}

// Writes nothing itself: it closes the pad and leaves the pending lists in place for PedidoTouch.
// With no lines it reports so and the pad stays open.
bool TfrmVendaTouchInsercao::btConfirmarClick() {
    if (cdsItensInseridos.empty()) {
        Atencao("Nenhum item foi selecionado!");
        return false;
    }
    Tag = 1;
    done(1);
    return true;
}

void TfrmVendaTouchInsercao::btCancelarClick() {
    Tag = 0;
    done(2);
}

// Escape and the window's close button arrive here, so they end like the Cancel button, with Tag
// 0.
void TfrmVendaTouchInsercao::reject() { btCancelarClick(); }

// Turns each pending line into an order item, in the same order. The item number serves only to
// find the line's options and is not passed on; parts of one composition stay linked by
// item_fracionado. The addition is not passed separately, being part of valor_total. A waiter
// number of 0 or less becomes null.
std::vector<ItemPedidoMesa> PedidoTouch(const TfrmVendaTouchInsercao& pad) {
    std::vector<ItemPedidoMesa> itens;
    for (const auto& i : pad.cdsItensInseridos) {
        ItemPedidoMesa p;
        p.id_material = i.id_material;
        p.quantidade = i.quantidade;
        p.valor_unit = i.valor_unitario;
        p.valor_total = i.valor_total;
        p.observacao = i.observacao;
        p.id_garcom = pad.id_garcom > 0 ? Variant(pad.id_garcom) : Variant(Null);
        p.cod_impressora = i.cod_impressora;
        p.tamanho = i.tamanho;
        p.b_venda_tamanho = i.b_venda_tamanho;
        p.b_70pc_valor_unit = i.b_exige_70pc_valor_unit;
        p.item_fracionado = i.item_fracionado;
        p.desconto = i.desconto;
        for (const auto& o : pad.cdsOpcionaisInseridos)
            if (o.item == i.item) p.opcionais.push_back(o.id_opcional);
        itens.push_back(std::move(p));
    }
    return itens;
}

// Opens the pad, writes what was confirmed and starts the production printing. It returns true
// only when the order was written; cancelling, or a sale that could not be loaded, gives false.
// The printing call is made in those cases as well. The inner block destroys the pad before the
// final printing call.
bool LancaPedidoTouch(QWidget* owner, int id_venda, int id_garcom, const std::vector<LinhaAgrupavel>& carregadas,
                      bool agrupar) {
    bool gravado = false;
    {
        std::unique_ptr<TfrmVendaTouchInsercao> pad;
        try {
            pad = std::make_unique<TfrmVendaTouchInsercao>(owner, id_venda, id_garcom);
        } catch (const EAbort&) {
            ExecutaImpressaoProducao();
            return false;
        }
        // Until the order is written or given up: a batch that cannot be written comes back.
        while (!gravado) {
            // Reset on each round, so a confirmation whose write failed cannot be taken for a new
            // one.
            pad->Tag = 0;
            ExibeModal(*pad, "TfrmVendaTouchInsercao");
            if (pad->Tag != 1) break;
            try {
                // The order is built again from the pad each time, so lines added or removed after
                // a failed attempt are taken into account. A result of false shows the pad again,
                // just as an exception does.
                gravado = GravaPedidoMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda, PedidoTouch(*pad),
                                          carregadas, agrupar);
            } catch (const EAbort&) {
                // An abort brings the pad back without a message, and so has to be caught ahead of
                // the general handler, which shows one.
                gravado = false;
            } catch (const std::exception& e) {
                MessageBox(std::string("O pedido não foi gravado e continua na tela: ") + e.what(), "Atenção",
                           DialogIcon::Error);
            }
        }
    }
    ExecutaImpressaoProducao();
    return gravado;
}

}  // namespace vantre
