/*
 * Lets the operator launch products on one table ("M") or order card ("C") and start the actions
 * on its account. Leaving the product edit runs edProdutoExit, which finds the product through
 * AbreBusca and keeps it in produto_; the edits then change produto_, and btInserirClick writes
 * the line to the database. After a write AtualizaVenda reads the sale row, the lines, the totals
 * and the permitted actions again, so the screen follows the database and not its own arithmetic.
 * produtoAberto_ tells whether produto_ is usable, and vendaSelecionada is 0 while the number has
 * no sale. Account actions go through acoes_, and several of them close the window with accept().
 */
#include "service/mesa/uControlemesalancamento.h"

#include <QAction>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "devices/DAZaBAL.h"
#include "sales/CodigoDigitado.h"
#include "sales/TamanhoVenda.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecao.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaImpressaoCozinha.h"
#include "service/mesa/uControleMesaItensAcoes.h"
#include "service/mesa/uImportamesaecomanda.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/printing/ImpressaoProducao.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uPrecos.h"
#include "ui/Acoes.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"
#include "ui/GridStyles.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

// isVisible is also false while a parent is hidden, and a disabled edit refuses focus. Callers use
// this to pass over fields that are locked for the current product, such as the quantity of a
// weighed one.
bool PodeFocar(QWidget* w) { return w->isEnabled() && w->isVisible() && w->focusPolicy() != Qt::NoFocus; }

void FocaCampo(QLineEdit* campo) {
    campo->setFocus();
    campo->selectAll();
}

// The waiter of the sale's last line, else the first active waiter.
const std::string kSqlBuscaItem =
    std::string("select") + kSqlColunasProdutoMesa + ", m.sit_001 as situacao,"
    " (select coalesce(max(i.ite_001), 0) from vendaitem i where i.emp_001 = m.emp_001 and i.ven_001 = :id_venda)"
    " as ultimo_item, g.usu_001 as id_garcom, g.usu_002 as nome_garcom,"
    " exists (select 1 from materiais_opcional o where o.id_material = m.mat_001 and o.id_empresa = m.emp_001)"
    " as opcional, coalesce(m.mat_021, 0) <> 0 as impressao" +
    kSqlOrigemProdutoMesa +
    "left join usuarios g on g.usu_001 = coalesce((select i.gar_001 from vendaitem i where i.emp_001 = m.emp_001"
    " and i.ven_001 = :id_venda order by i.ite_001 desc limit 1), (select w.usu_001 from usuarios w where"
    " w.sit_001 = 4 and w.b_funcao_garcom order by w.usu_001 limit 1))"
    " where m.emp_001 = :emp and m.mat_004 = :cod_ref and m.sit_001 in (3, 4) and m.pro_balcao"
    " order by m.mat_001 limit 1";

// The position in this list is the role number kept in cod_impressora, so the order must not
// change: 0 is "Nenhum", 2 is "Cozinha". The range checks from 0 to 5 in AbreBusca and
// AlteraImpressora depend on its having six entries.
const char* const kImpressoras[] = {"Nenhum", "Balcão", "Cozinha", "Bar", "Salao", "Ambiente"};

}  // namespace

// ---------------------------------------------------------------- creation

TfrmControlemesalancamento::TfrmControlemesalancamento(QWidget* owner, const std::string& tipo, int numero_,
                                                       TAcoesMesa& acoes, int id_garcom_mapa)
    : TfrmControlemesalancamento(owner, tipo, numero_, &acoes, nullptr, id_garcom_mapa) {}

// Without a caller's TAcoesMesa the screen creates and owns one, and no waiter is fixed.
TfrmControlemesalancamento::TfrmControlemesalancamento(QWidget* owner, const std::string& tipo, int numero_)
    : TfrmControlemesalancamento(owner, tipo, numero_, nullptr, std::make_unique<TAcoesMesa>(owner), 0) {}

// Both public constructors end here, with either acoes or proprias set. acoes_ is a reference
// bound to whichever was given, so acoes_proprias_ must be declared before acoes_ in the class:
// members are initialised in declaration order, and the other way round would bind to an object
// not yet stored. A type other than "M" is taken as "C".
TfrmControlemesalancamento::TfrmControlemesalancamento(QWidget* owner, const std::string& tipo, int numero_,
                                                       TAcoesMesa* acoes, std::unique_ptr<TAcoesMesa> proprias,
                                                       int id_garcom_mapa)
    : TfrmModelo(owner),
      numero(numero_),
      tipo_venda(tipo == "M" ? "M" : "C"),
      qrVendaMesa(ConexaoPadrao()),
      cdsGrade({{"nro_item", TFieldType::Integer},
                {"descricao_item", TFieldType::String},
                {"vlrvenda", TFieldType::Float},
                {"qtdevenda", TFieldType::Float},
                {"valor_total", TFieldType::Float},
                {"data_hora", TFieldType::String},
                {"nome_garcom", TFieldType::String},
                {"desconto", TFieldType::Float},
                {"b_70pc_valor_unit", TFieldType::Boolean},
                {"id_material", TFieldType::Integer},
                {"tamanho", TFieldType::String},
                {"item_fracionado", TFieldType::Integer},
                {"detalhe", TFieldType::Boolean}}),
      id_garcom_mapa_(id_garcom_mapa),
      acoes_proprias_(std::move(proprias)),
      acoes_(acoes ? *acoes : *acoes_proprias_) {
    setObjectName("frmControlemesalancamento");
    setProperty("classe", "TfrmControlemesalancamento");
    setProperty("tipo_venda", QString::fromStdString(tipo_venda));
    // The lookup and the lines run again with every code typed and every line launched.
    qrBuscaItem.Preparada = qrVendaItem.Preparada = true;
    // The widgets and actions have to exist first, because AtualizaVenda fills the grid and the
    // labels and switches the actions.
    MontaTela();
    // 1.
    AtualizaVenda();
    // A waiter passed in by the caller holds for the whole visit, so neither the edit nor its
    // search button may change it.
    edGarcom->setEnabled(id_garcom_mapa_ == 0);
    btBuscaGarcom->setEnabled(id_garcom_mapa_ == 0);
    // 2.
    CarregaParametrosConfig();
    // Needs the settings loaded just above. DAZaBAL1 otherwise stays null, which AbreBusca tests
    // before weighing.
    if (bUtilizaBalanca) DAZaBAL1 = CriaBalancaVenda();
}

TfrmControlemesalancamento::~TfrmControlemesalancamento() = default;

void TfrmControlemesalancamento::MontaTela() {
    setWindowTitle(QString::fromUtf8("Lançamento de produtos"));
    auto* raiz = new QVBoxLayout(pnPrincipal);
    raiz->setContentsMargins(8, 6, 8, 6);
    lbMesa = new QLabel(pnPrincipal);
    lbMesa->setObjectName("lbMesa");
    lbMesa->setFont(TahomaFont(20, true));
    raiz->addWidget(lbMesa);

    auto* editor = new QGridLayout;
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), pnPrincipal); };
    edProduto = new QLineEdit(pnPrincipal);
    edProduto->setObjectName("edProduto");
    edProduto->setMinimumWidth(180);
    btBuscaProduto = new QPushButton("...", pnPrincipal);
    btBuscaProduto->setObjectName("btBuscaProduto");
    // A click on a button that takes no focus leaves the cursor in the edit. Otherwise the click
    // itself would cause a FocusOut and start a lookup of a half-typed code before the search
    // opens.
    btBuscaProduto->setFocusPolicy(Qt::NoFocus);
    btBuscaProduto->setAutoDefault(false);
    lbDescricao = new QLabel(pnPrincipal);
    lbDescricao->setObjectName("lbDescricao");
    lbDescricao->setFont(TahomaFont(13, true));
    edQuantidade = new TMoneyEdit(pnPrincipal, 3);
    edQuantidade->setObjectName("edQuantidade");
    edValor = new TMoneyEdit(pnPrincipal, 2);
    edValor->setObjectName("edValor");
    edGarcom = new QLineEdit(pnPrincipal);
    edGarcom->setObjectName("edGarcom");
    // Nine digits fit in an int, so the toInt calls that read this edit cannot overflow.
    edGarcom->setValidator(new QIntValidator(0, 999999999, edGarcom));
    btBuscaGarcom = new QPushButton("...", pnPrincipal);
    btBuscaGarcom->setObjectName("btBuscaGarcom");
    btBuscaGarcom->setFocusPolicy(Qt::NoFocus);
    btBuscaGarcom->setAutoDefault(false);
    lbGarcom = new QLabel(pnPrincipal);
    lbGarcom->setObjectName("lbGarcom");
    cbImpressora = new QComboBox(pnPrincipal);
    cbImpressora->setObjectName("cbImpressora");
    for (const char* t : kImpressoras) cbImpressora->addItem(QString::fromUtf8(t));
    edObservacao = new QLineEdit(pnPrincipal);
    edObservacao->setObjectName("edObservacao");
    edObservacao->setMaxLength(200);
    btInserir = new QPushButton("+", pnPrincipal);
    btInserir->setObjectName("btInserir");
    btInserir->setToolTip("Inserir item");
    btInserir->setAutoDefault(false);
    btInserir->setMinimumSize(48, 30);
    auto* produto = new QHBoxLayout;
    produto->addWidget(edProduto, 1);
    produto->addWidget(btBuscaProduto);
    auto* garcom = new QHBoxLayout;
    garcom->addWidget(edGarcom, 1);
    garcom->addWidget(btBuscaGarcom);
    editor->addWidget(rotulo("Produto [F2]"), 0, 0);
    editor->addLayout(produto, 1, 0);
    editor->addWidget(lbDescricao, 1, 1, 1, 3);
    editor->addWidget(rotulo("Qtde."), 2, 0);
    editor->addWidget(edQuantidade, 3, 0);
    editor->addWidget(rotulo("Valor"), 2, 1);
    editor->addWidget(edValor, 3, 1);
    editor->addWidget(rotulo("Garçom"), 2, 2);
    editor->addLayout(garcom, 3, 2);
    editor->addWidget(lbGarcom, 4, 2);
    editor->addWidget(rotulo("Impressora"), 2, 3);
    editor->addWidget(cbImpressora, 3, 3);
    editor->addWidget(rotulo("Observações"), 2, 4);
    editor->addWidget(edObservacao, 3, 4);
    editor->addWidget(btInserir, 3, 5);
    editor->setColumnStretch(1, 1);
    editor->setColumnStretch(4, 2);
    raiz->addLayout(editor);
    setTabOrder(edProduto, edQuantidade);
    setTabOrder(edQuantidade, edValor);
    setTabOrder(edValor, edGarcom);
    setTabOrder(edGarcom, cbImpressora);
    setTabOrder(cbImpressora, edObservacao);
    setTabOrder(edObservacao, btInserir);

    auto* meio = new QHBoxLayout;
    grdItens = new TDataGrid(pnPrincipal);
    grdItens->setObjectName("grdItens");
    // The keyboard stays with the entry fields; a click on a line does not pull the focus away
    // from them.
    grdItens->setFocusPolicy(Qt::NoFocus);
    grdItens->SetDataSet(cdsGrade);
    grdItens->SetColumns({{"descricao_item", "Produto", 360, {}, {}},
                          {"vlrvenda", "Valor Unit.", 95, {}, "#,##0.00"},
                          {"qtdevenda", "Qtde.", 80, {}, "#,##0.000"},
                          {"valor_total", "Valor Total", 95, {}, "#,##0.00"},
                          {"data_hora", "Data/Hora", 130, {}, {}},
                          {"nome_garcom", "Garçom", 120, {}, {}}});
    // The first match wins. Detail rows are tested first because they carry no discount or price
    // flag of their own; after that a discount hides the green of a line charged by the 70% rule.
    grdItens->Model().SetRowStyle([this](int row) {
        const TDataGridModel& m = grdItens->Model();
        if (m.Value(row, "detalhe").AsBoolean()) return TGridStyle::None;
        if (m.Value(row, "desconto").AsFloat() != 0) return TGridStyle::cxDesconto;
        return m.Value(row, "b_70pc_valor_unit").AsBoolean() ? TGridStyle::cxFundoVerde : TGridStyle::None;
    });
    meio->addWidget(grdItens, 1);
    auto* botoes = new QGridLayout;
    botoes->setSpacing(3);
    meio->addLayout(botoes);
    raiz->addLayout(meio, 1);

    int n = 0;
    // Creates an action and, unless told otherwise, its button in a grid of two columns. The
    // button's name swaps the first two letters: "acCancelaItem" gives "btCancelaItem". n counts
    // just the actions that have a button, so the third one (n = 2) lands in row 1, column 0.
    auto acao = [&](QAction*& a, const char* nome, const char* caption, QKeySequence tecla, auto metodo,
                    bool com_botao = true) {
        a = CriaAcao(this, nome, QString::fromUtf8(caption), tecla, [this, metodo] { (this->*metodo)(); });
        if (!com_botao) return;
        const std::string nomeBotao = "bt" + std::string(nome).substr(2);
        QPushButton* b = CriaBotaoAcao(a, pnPrincipal, nomeBotao.c_str(), 32);
        // The creation order is kept here, and OrganizaBotoes lays the visible buttons out again
        // in that same order.
        botoes_.emplace_back(a, b);
        botoes->addWidget(b, n / 2, n % 2);
        ++n;
    };
    gradeBotoes_ = botoes;
    using T = TfrmControlemesalancamento;
    acao(acPesquisarItem, "acPesquisarItem", "Inserir item [F2]", QKeySequence(Qt::Key_F2), &T::acPesquisarItemExecute);
    acao(acCancelaItem, "acCancelaItem", "Cancelar item [F3]", QKeySequence(Qt::Key_F3), &T::acCancelaItemExecute);
    acao(acPreFechamentoImprimir, "acPreFechamentoImprimir", "&Pré fechamento [F5]", QKeySequence(Qt::Key_F5),
         &T::acPreFechamentoImprimirExecute);
    acao(acFecharMesa, "acFecharMesa", "&Fechar mesa [F6]", QKeySequence(Qt::Key_F6), &T::acFecharMesaExecute);
    acao(acImpressaoCozinha, "acImpressaoCozinha", "Reimprimir Produtos [F7]", QKeySequence(Qt::Key_F7),
         &T::acImpressaoCozinhaExecute);
    acao(acTranferenciaMesa, "acTranferenciaMesa", "Transferir mesa [F8]", QKeySequence(Qt::Key_F8),
         &T::acTranferenciaMesaExecute);
    acao(acJuntarMesas, "acJuntarMesas", "&Juntar mesas [F9]", QKeySequence(Qt::Key_F9), &T::acJuntarMesasExecute);
    acao(acPagamentoAntecipado, "acPagamentoAntecipado", "&Pagamento parcial [F10]", QKeySequence(Qt::Key_F10),
         &T::acPagamentoAntecipadoExecute);
    acao(acInsereProdutoFracionado, "acInsereProdutoFracionado", "Inserir Fracionado [F11]", QKeySequence(Qt::Key_F11),
         &T::acInsereProdutoFracionadoExecute);
    acao(acCancelaMesa, "acCancelaMesa", "Cancelar mesa [Ctrl+W]", QKeySequence(Qt::CTRL | Qt::Key_W),
         &T::acCancelaMesaExecute);
    acao(acDescontoItem, "acDescontoItem", "Desconto no item [Ctrl+E]", QKeySequence(Qt::CTRL | Qt::Key_E),
         &T::acDescontoItemExecute);
    acao(acObservacaoItem, "acObservacaoItem", "Obs. no item [Ctrl+S]", QKeySequence(Qt::CTRL | Qt::Key_S),
         &T::acObservacaoItemExecute);
    acao(acReservarMesa, "acReservarMesa", "&Reservar mesa [Ctrl+F]", QKeySequence(Qt::CTRL | Qt::Key_F),
         &T::acReservarMesaExecute);
    acao(acOpcionaisItem, "acOpcionaisItem", "Opcionais [Ctrl+O]", QKeySequence(Qt::CTRL | Qt::Key_O),
         &T::acOpcionaisItemExecute);
    acao(acTransferenciaItem, "acTransferenciaItem", "Transferência de Item [Ctrl+T]", QKeySequence(Qt::CTRL | Qt::Key_T),
         &T::acTransferenciaItemExecute);
    acao(acAlterarQuantidadeItem, "acAlterarQuantidadeItem", "Alterar Quant. [Ctrl+Q]", QKeySequence(Qt::CTRL | Qt::Key_Q),
         &T::acAlterarQuantidadeItemExecute);
    acao(Cliente, "acCliente", "Cliente", QKeySequence(Qt::CTRL | Qt::Key_C), &T::ClienteExecute);
    acao(acTransferenciamesacomanda, "acTransferenciamesacomanda", "Transferir Mesa / Comanda", {},
         &T::acTransferenciamesacomandaExecute);
    // No button in the side grid: the one in the window's button bar is connected to this action
    // further down.
    acao(acSalvarFechar, "acSalvarFechar", "Salvar e Fechar [F12]", QKeySequence(Qt::Key_F12), &T::acSalvarFecharExecute,
         false);

    auto* rodape = new QGridLayout;
    // Adds a title and its value side by side, so coluna 1 takes grid columns 2 and 3. The title's
    // object name is the value's name plus "Titulo"; showEvent finds it by that name to hide both
    // together.
    auto valor = [&](const char* titulo, QLabel*& l, const char* nome, int linha, int coluna) {
        auto* t = new QLabel(QString::fromUtf8(titulo), pnPrincipal);
        t->setObjectName(QString(nome) + "Titulo");
        l = new QLabel(pnPrincipal);
        l->setObjectName(nome);
        l->setFont(TahomaFont(15, true));
        rodape->addWidget(t, linha, coluna * 2);
        rodape->addWidget(l, linha, coluna * 2 + 1);
    };
    valor("Quantidades de Itens:", lbTotalItens, "lbTotalItens", 0, 0);
    valor("Desconto Itens:", lbDescontoItens, "lbDescontoItens", 1, 0);
    valor("Pagamento Antecipado:", lbAntecipado, "lbAntecipado", 0, 1);
    valor("Quantidade de pessoas:", lbPessoas, "lbPessoas", 1, 1);
    valor("TOTAL VENDAS:", lbTotalVenda, "lbTotalVenda", 0, 2);
    valor("TOTAL À PAGAR:", lbTotalPagar, "lbTotalPagar", 1, 2);
    lbLegendaDesconto = new QLabel("Item com desconto", pnPrincipal);
    lbLegendaDesconto->setObjectName("lbLegendaDesconto");
    {
        const TGridStyleLook& d = GridStyleLook(TGridStyle::cxDesconto);
        lbLegendaDesconto->setStyleSheet(QString("QLabel { background: %1; color: %2; padding: 2px; }")
                                             .arg(d.Background.isValid() ? d.Background.name() : "white",
                                                  d.Text.isValid() ? d.Text.name() : "black"));
    }
    rodape->addWidget(lbLegendaDesconto, 0, 6);
    rodape->setColumnStretch(5, 1);
    raiz->addLayout(rodape);
    btSalvarFechar = AdicionaBotao("btSalvarFechar", QString::fromUtf8("Salvar e Fechar [F12]"));
    connect(btSalvarFechar, &QPushButton::clicked, acSalvarFechar, &QAction::trigger);

    connect(btBuscaProduto, &QPushButton::clicked, acPesquisarItem, &QAction::trigger);
    connect(btBuscaGarcom, &QPushButton::clicked, this, [this] { RunGuarded([this] { BuscaGarcom(); }); });
    connect(btInserir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirClick(); }); });
    // textEdited fires for the user's typing and not for setText, so putting "999" back does not
    // call this handler again. Text that is no number, or is above 999, becomes 999.
    connect(edQuantidade, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!produtoAberto_) return;
        double v = 0;
        if (!t.trimmed().isEmpty() && (!TryStrToFloat(t.trimmed().toStdString(), v) || v > 999)) {
            edQuantidade->setText("999");
            v = 999;
        }
        // An emptied edit is passed as Null, which AlteraQuantidade counts as 1. A typed 0 stays 0
        // and is refused when the line is launched.
        RunGuarded([this, t, v] { AlteraQuantidade(t.trimmed().isEmpty() ? Variant(Null) : Variant(v)); });
    });
    // The typed price goes straight into produto_, without another pass through the 70% rule. An
    // emptied edit leaves a price of 0, which ValidaValores refuses at launch.
    connect(edValor, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!produtoAberto_) return;
        double v = 0;
        if (!t.trimmed().isEmpty() && (!TryStrToFloat(t.trimmed().toStdString(), v) || v > 99999)) {
            edValor->setText("99999,99");
            v = 99999.99;
        }
        produto_.valor_unit = v;
    });
    // activated comes from the user's choice alone, so the setCurrentIndex inside AlteraImpressora
    // does not lead back here.
    connect(cbImpressora, qOverload<int>(&QComboBox::activated), this, [this](int i) { AlteraImpressora(i); });
    // eventFilter tells these fields apart by their pointers; a new entry field needs to be added
    // here to get the same focus rules.
    for (QWidget* w : {static_cast<QWidget*>(edProduto), static_cast<QWidget*>(edQuantidade),
                       static_cast<QWidget*>(edValor), static_cast<QWidget*>(edGarcom),
                       static_cast<QWidget*>(cbImpressora), static_cast<QWidget*>(edObservacao)})
        w->installEventFilter(this);
    // Enter in the observation goes where the line needs it; after the quantity (and the price
    // when it may be typed) it launches the line, visiting the printer list and the waiter only
    // when the line has none; in the printer list a digit takes its role first.
    DAZaEnterTab1->SetKeyPreview([this](QWidget* focado, QKeyEvent* k) {
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (focado == edObservacao && enter) {
            RunGuarded([this] { SaiObservacao(); });
            return true;
        }
        // With no product open there is no line to launch, so Enter falls through to the return of
        // false below.
        if (enter && produtoAberto_ &&
            (focado == edQuantidade || focado == edValor || focado == cbImpressora || focado == edGarcom)) {
            RunGuarded([this, focado] { EnterNaLinha(focado); });
            return true;
        }
        // Digits 1 to 5 pick a role, so 3 chooses "Bar". 0 and 6 to 9 clear the choice, which
        // makes a following Enter take role 0.
        if (focado == cbImpressora && k->key() >= Qt::Key_0 && k->key() <= Qt::Key_9) {
            const int papel = k->key() - Qt::Key_0;
            AlteraImpressora(papel >= 1 && papel <= 5 ? papel : -1);
            return true;
        }
        return false;
    });
    resize(1300, 700);
}

// Reads the settings once, when the screen is created. Most come in pairs, one for tables and one
// for order cards, and De(tipo_venda) picks the half that applies; a change in the configuration
// is seen the next time the screen is created.
void TfrmControlemesalancamento::CarregaParametrosConfig() {
    const std::string cfg = ArquivoConfiguracao();
    auto l = [&cfg](const char* chave) { return LerLogicoXML(chave, cfg, false); };
    auto par = [&](const char* mesa, const char* comanda) { return ParMesaComanda{l(mesa), l(comanda)}; };
    bUtilizaSelecaoPrecos = l("ckUtilizar_selecao_precos");
    alterar_valor_unitario = par("CKHABILITARALTERARVALORUNITARIO", "CKHABILITARALTERARVALORUNITARIOCOMANDA");
    agrupar_itens = par("CKAGRUPARITENSIGUAISMESA", "CKAGRUPARITENSIGUAISCOMANDA");
    exige_70pc = par("CKEXIGIR70PCVALORUNITMESA", "CKEXIGIR70PCVALORUNITCOMANDA");
    fracionado_70pc_categoria = par("CKFRACIONADO70PCCATDIFFMESA", "CKFRACIONADO70PCCATDIFFCOMANDA");
    fracionado_maior_valor = par("CKFACIONADOMAIORVALORMESA", "CKFACIONADOMAIORVALORCOMANDA");
    ocultar_valores = par("CKOCULTARVALORESMESA", "CKOCULTARVALORESCOMANDA");
    impressao_automatica = par("CKIMPRESSAOAUTOMATICALANCARITEMMESA", "CKIMPRESSAOAUTOMATICALANCARITEMCOMANDA");
    bUtilizaBalanca = l("CKUTILIZABALANCA");
    iTimeOutBalanca = LerInteiroXML("EDBALANCATIMEOUT", cfg, 0);
    etiqueta = LayoutEtiquetaBalanca::Configuracao();
    // The user's right comes from the database and not from the configuration file. AbreBusca lets
    // the price be typed when both this right and the setting allow it, or when the product itself
    // demands it.
    bAlteraPrecoUsuario = false;
    BuscaValorBoolean(bAlteraPrecoUsuario, "select b_alteracao_precou_venda from usuarios where usu_001=:id",
                      {ProjetoAtual().iUsuario}, "", false);
    bAgruparItensIguais = agrupar_itens.De(tipo_venda);
}

// Texts that depend on the number and the type are set here, once both are known, and the cursor
// starts in the product edit. Where values are hidden, the three sale amounts disappear together
// with their titles, while the quantity and discount totals stay.
void TfrmControlemesalancamento::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    const bool mesa = tipo_venda == "M";
    lbMesa->setText(QString::fromStdString((mesa ? "MESA " : "COMANDA ") + std::to_string(numero)));
    bAgruparItensIguais = agrupar_itens.De(tipo_venda);
    const bool ocultar = ocultar_valores.De(tipo_venda);
    for (QLabel* l : {lbTotalVenda, lbAntecipado, lbTotalPagar}) {
        l->setVisible(!ocultar);
        if (QLabel* t = findChild<QLabel*>(l->objectName() + "Titulo")) t->setVisible(!ocultar);
    }
    auto texto = [mesa](const char* m, const char* c) { return QString::fromUtf8(mesa ? m : c); };
    acFecharMesa->setText(texto("&Fechar mesa [F6]", "&Fechar comanda [F6]"));
    acCancelaMesa->setText(texto("Cancelar mesa [Ctrl+W]", "Cancelar comanda [Ctrl+W]"));
    acJuntarMesas->setText(texto("&Juntar mesas [F9]", "&Juntar comandas [F9]"));
    acReservarMesa->setText(texto("&Reservar mesa [Ctrl+F]", "&Reservar comanda [Ctrl+F]"));
    acTranferenciaMesa->setText(texto("Transferir mesa [F8]", "Transferir comanda [F8]"));
    edProduto->setFocus();
}

// ---------------------------------------------------------------- the sale row and its lines

const LinhaMapa* TfrmControlemesalancamento::Venda() const {
    // The pointer leads into the rows held by qrVendaMesa. AtualizaVenda opens that query again,
    // so fetch the pointer anew after it and do not keep the old one. Null means that the number
    // has no sale row.
    const int i = qrVendaMesa.Procura(numero, tipo_venda);
    return i >= 0 ? &qrVendaMesa.Linhas()[size_t(i)] : nullptr;
}

// The order matters: the row gives vendaSelecionada, AtualizaItens loads the lines of that sale,
// and ValidaAcoesStatusMesas asks TemItens, which looks at the grid just filled.
void TfrmControlemesalancamento::AtualizaVenda() {
    qrVendaMesa.Abre(ProjetoAtual().iEmp, tipo_venda, numero);
    const LinhaMapa* v = Venda();
    vendaSelecionada = v ? v->id_venda : 0;
    tipoVendaSelecionada = v ? v->tipo_venda : std::string();
    AtualizaItens();
    ValidaAcoesStatusMesas();
}

// Rebuilds the grid and the two line totals from the database. Lines whose sit_001 is 0 to 3 are
// left out, both from the grid and from the sums. With no sale the grid ends up empty and the
// totals at zero.
void TfrmControlemesalancamento::AtualizaItens() {
    cdsGrade.EmptyDataSet();
    total_itens_ = total_desconto_ = 0;
    if (vendaSelecionada > 0) {
        const int emp = ProjetoAtual().iEmp;
        // One value for each distinct placeholder, in the order they first appear: :emp and :venda
        // occur twice in the statement and are given once.
        const VariantArray chave{emp, vendaSelecionada};
        const std::string nome = SqlNomeTamanho("i.tamanho", "d");
        // The lines and, by line, its options' names (separated by chr(31)), in one statement.
        AbreSQL(qrVendaItem,
                "select i.emp_001 as id_empresa, i.ven_001 as id_venda, i.ite_001 as nro_item, i.ite_002 as qtdevenda,"
                " i.ite_003 as vlrvenda, m.mat_003 || case when i.b_venda_tamanho then ' (' || coalesce(" + nome +
                    ", '') || ')' else '' end as descricao_item, coalesce(" + nome + ", '') as desc_tamanho,"
                " i.ite_006 as observacao, to_char(i.data_hora_lancamento, 'DD/MM/YYYY HH24:MI') as data_hora,"
                " i.sit_001 as cod_status, i.desconto, i.ite_005 as valor_total, i.mat_001 as id_material,"
                " i.gar_001, i.ite_013, i.tamanho, i.item_fracionado, i.b_70pc_valor_unit,"
                " coalesce(g.usu_002, '') as nome_garcom, coalesce(op.opcionais, '') as opcionais"
                " from vendaitem i join materiais m on m.mat_001 = i.mat_001 and m.emp_001 = i.emp_001"
                " left join desc_tamanho_material d on d.id_empresa = i.emp_001"
                " left join usuarios g on g.usu_001 = i.gar_001"
                " left join (select o.id_vendaitem, string_agg(p.descricao, chr(31) order by p.descricao) as opcionais"
                " from vendaitemopcional o join opcional p on p.id_opcional = o.id_opcional and p.id_empresa ="
                " o.id_empresa where o.id_empresa = :emp and o.id_venda = :venda group by o.id_vendaitem) op"
                " on op.id_vendaitem = i.ite_001"
                " where i.emp_001 = :emp and i.ven_001 = :venda and i.sit_001 not in (0, 1, 2, 3) order by i.ite_001",
                chave);
        // Adds an indented row below a line for its observation or one option. It repeats the
        // line's number but has no product, price or quantity, so code that walks the grid must
        // test "detalhe" before reading those.
        auto cartao = [this](int nro, const std::string& texto) {
            cdsGrade.Append();
            cdsGrade.SetValue("nro_item", nro);
            cdsGrade.SetValue("descricao_item", "      " + texto);
            cdsGrade.SetValue("detalhe", true);
        };
        for (qrVendaItem.First(); !qrVendaItem.Eof(); qrVendaItem.Next()) {
            auto f = [this](const char* n) { return qrVendaItem.FieldByName(n); };
            const int nro = f("nro_item").AsInteger();
            cdsGrade.Append();
            cdsGrade.SetValue("nro_item", nro);
            cdsGrade.SetValue("descricao_item", f("descricao_item").AsString());
            cdsGrade.SetValue("vlrvenda", f("vlrvenda").AsFloat());
            cdsGrade.SetValue("qtdevenda", f("qtdevenda").AsFloat());
            cdsGrade.SetValue("valor_total", f("valor_total").AsFloat());
            cdsGrade.SetValue("data_hora", f("data_hora").AsString());
            cdsGrade.SetValue("nome_garcom", f("nome_garcom").AsString());
            cdsGrade.SetValue("desconto", f("desconto").AsFloat());
            cdsGrade.SetValue("b_70pc_valor_unit", f("b_70pc_valor_unit").AsBoolean());
            cdsGrade.SetValue("id_material", f("id_material").AsInteger());
            cdsGrade.SetValue("tamanho", f("tamanho").AsString());
            // Copied as a Variant and not as an integer, so that an empty value in the database
            // stays empty in the grid.
            cdsGrade.SetValue("item_fracionado", f("item_fracionado").Value());
            cdsGrade.SetValue("detalhe", false);
            // Adds up quantities, not lines: one line of 2 and one of 0.350 show as 2.350.
            total_itens_ += f("qtdevenda").AsFloat();
            total_desconto_ += f("desconto").AsFloat();
            const std::string obs = Trim(f("observacao").AsString());
            if (!obs.empty()) cartao(nro, "Obs: " + obs);
            const std::string opcionais = f("opcionais").AsString();
            // Cuts the joined names at chr(31). For "Bacon", the separator and "Queijo", the first
            // pass takes positions 0 to 4 and moves p to 6; the second finds no further separator,
            // takes the rest and sets p to npos, which ends the loop. An empty string adds no row.
            for (size_t p = 0; !opcionais.empty() && p != std::string::npos;) {
                const size_t fim = opcionais.find('\x1f', p);
                cartao(nro, "Opc: " + opcionais.substr(p, fim == std::string::npos ? std::string::npos : fim - p));
                p = fim == std::string::npos ? fim : fim + 1;
            }
        }
    } else {
        qrVendaItem.Close();
    }
    cdsGrade.First();
    grdItens->Model().Reload();
    // The lines are ordered by their number, so the last row belongs to the newest line, whether
    // it is the line itself or one of its detail rows.
    if (cdsGrade.RecordCount() > 0) grdItens->SetCurrentRow(cdsGrade.RecordCount() - 1);
    MostraTotais();
}

// Quantity and discount come from the sums made in AtualizaItens, the money amounts and the number
// of people from the sale row. Without a row the latter show as zero.
void TfrmControlemesalancamento::MostraTotais() {
    const LinhaMapa* v = Venda();
    auto dinheiro = [](double x) { return QString::fromStdString(FormatFloat("#,##0.00", x)); };
    lbTotalItens->setText(QString::fromStdString(FormatFloat("#,##0.000", total_itens_)));
    lbDescontoItens->setText(dinheiro(total_desconto_));
    lbAntecipado->setText(dinheiro(v ? v->valor_antecipado : 0));
    lbPessoas->setText(QString::number(v ? v->nro_pessoas : 0));
    lbTotalVenda->setText(dinheiro(v ? v->valor_venda : 0));
    lbTotalPagar->setText(dinheiro(v ? v->valor_pendente : 0));
}

// Answers from the grid as last loaded, without asking the database, and passes over detail rows.
bool TfrmControlemesalancamento::TemItens() {
    for (int r = 0; r < cdsGrade.RecordCount(); ++r)
        if (!cdsGrade.Row(r)[size_t(cdsGrade.FieldIndex("detalhe"))].AsBoolean()) return true;
    return false;
}

void TfrmControlemesalancamento::ValidaAcoesStatusMesas() {
    const LinhaMapa* v = Venda();
    // The permissions follow from three things: whether a sale row exists, its status (0 when
    // there is none) and whether it has lines. Call this again after anything that changes one of
    // them.
    const AcoesLancamento a = AcoesStatusLancamento(v != nullptr, v ? v->status : 0, tipo_venda, TemItens());
    // An action that is not available is hidden; one that is available but not permitted by the
    // status stays visible and greyed. A disabled action does not answer its shortcut either.
    auto liga = [](QAction* acao, bool habilitada, bool disponivel = true) {
        acao->setVisible(disponivel);
        acao->setEnabled(habilitada && disponivel);
    };
    liga(acPreFechamentoImprimir, a.prefechamento, acoes_.PreFechamentoDisponivel());
    liga(acFecharMesa, a.fechar, acoes_.FechamentoDisponivel());
    liga(acCancelaMesa, a.cancelar);
    liga(acReservarMesa, a.reservar, TAcoesMesa::Disponivel("TfrmControleMesaReservar"));
    liga(acPesquisarItem, a.produtos);
    liga(acImpressaoCozinha, a.produtos);
    liga(acPagamentoAntecipado, a.produtos, TAcoesMesa::Disponivel("TfrmControleMesaPagamentoAntecipado"));
    liga(acInsereProdutoFracionado, a.produtos);
    liga(acJuntarMesas, a.produtos, TAcoesMesa::Disponivel("TfrmControleMesaJuntar"));
    liga(acTransferenciamesacomanda, a.produtos);
    for (QAction* acao : {acAlterarQuantidadeItem, acCancelaItem, acDescontoItem, acObservacaoItem, acOpcionaisItem})
        liga(acao, a.itens);
    liga(acTransferenciaItem, a.transferir_item, TAcoesMesa::Disponivel("TfrmTransferenciaitem"));
    liga(acTranferenciaMesa, a.mover, TAcoesMesa::Disponivel("TfrmControleMesaJuntarTransferir"));
    liga(Cliente, v != nullptr && v->id_venda > 0, TAcoesMesa::Disponivel("TfrmControleMesaPessoas"));
    // Comes last, since it places the buttons by the visibility that the calls above have just
    // set.
    OrganizaBotoes();
}

// Closes the gaps left by hidden actions. If the second of three buttons is hidden, the third
// moves from row 1, column 0 to row 0, column 1.
void TfrmControlemesalancamento::OrganizaBotoes() {
    std::vector<bool> visiveis;
    for (auto& [acao, botao] : botoes_) visiveis.push_back(acao->isVisible());
    // AtualizaVenda runs often, and the layout is rebuilt just when the set of visible buttons has
    // changed. dispostos_ starts empty, so the first call does lay them out.
    if (visiveis == dispostos_) return;
    dispostos_ = visiveis;
    for (auto& [acao, botao] : botoes_) gradeBotoes_->removeWidget(botao);
    int n = 0;
    for (auto& [acao, botao] : botoes_) {
        if (!acao->isVisible()) continue;
        gradeBotoes_->addWidget(botao, n / 2, n % 2);
        ++n;
    }
    // The row below the buttons takes the spare height and keeps them at the top: five visible
    // buttons fill rows 0 to 2, and row 3 stretches.
    gradeBotoes_->setRowStretch(n / 2 + 1, 1);
}

// ---------------------------------------------------------------- the product entry

void TfrmControlemesalancamento::FechaProduto() {
    qrBuscaItem.Close();
    produtoAberto_ = false;
    produto_ = {};
    // Forgetting the prepared text lets the same code be typed again and looked up again;
    // eventFilter skips the lookup just when the text matches an open product.
    textoPreparado_.clear();
    MostraProduto();
}

void TfrmControlemesalancamento::MostraProduto() {
    lbDescricao->setText(produtoAberto_ ? QString::fromStdString(produto_.descricao) : QString());
    // Copies produto_ into the edits. Setting them from code raises no textEdited, so the values
    // do not travel back into produto_. The product edit, the printer list and the observation are
    // left to the callers.
    if (produtoAberto_) {
        edQuantidade->SetValue(produto_.quantidade);
        edValor->SetValue(produto_.valor_unit);
        edGarcom->setText(produto_.id_garcom.IsEmpty() ? QString() : QString::number(produto_.id_garcom.AsInteger()));
        lbGarcom->setText(QString::fromStdString(produto_.nome_garcom));
    } else {
        edQuantidade->clear();
        edValor->clear();
        edGarcom->clear();
        lbGarcom->clear();
    }
}

void TfrmControlemesalancamento::FocaProduto() {
    if (PodeFocar(edProduto)) edProduto->setFocus();
}

// Turns the typed text into an open product. The steps build on one another: AbreBusca fills
// produto_ afresh, then the fixed waiter, the quantity found in the text and the sale price are
// laid over it, and MostraProduto shows the result at the end. texto_digitado is the edit's text
// as it stands, spaces included.
void TfrmControlemesalancamento::edProdutoExit(const std::string& texto_digitado) {
    // 1.
    const std::string texto = Trim(texto_digitado);
    // Leaving the edit empty means giving up the product, so an open one is closed without a
    // message.
    if (texto.empty()) {
        FechaProduto();
        return;
    }
    // 2. A scale label carries the product and its weight or count; a quantity typed before a "*"
    // is read as at the counter.
    const CodigoDigitado lido = LeCodigoDigitado(texto, etiqueta);
    if (!lido.valido) {
        Atencao("Informações inválidas!");
        return;
    }
    // 3.
    int cod = 0;
    // The product is looked up by an integer. Text that does not convert counts as not found, just
    // like a number that no product has.
    const TBusca busca = TryStrToInt(lido.codigo, cod) ? AbreBusca(cod) : TBusca::bsNaoEncontrado;
    // The grid is read again so that LinhaAgrupavel later compares with the lines as they stand in
    // the database now.
    AtualizaItens();
    // 5.
    if (busca == TBusca::bsNaoEncontrado) {
        Atencao("Produto não encontrado!");
        edProduto->clear();
        FechaProduto();
        FocaProduto();
        return;
    }
    // AbreBusca has already told the operator, cleared the entry and moved the focus; another
    // message would be one too many.
    if (busca == TBusca::bsParou) return;
    // 4.
    if (id_garcom_mapa_ > 0) {
        // Replaces the waiter proposed by the query. It has to come after AbreBusca, which
        // overwrites the whole of produto_.
        produto_.id_garcom = id_garcom_mapa_;
        std::string nome;
        BuscaValorString(nome, "select usu_002 from usuarios where usu_001=:id", {id_garcom_mapa_}, "", false);
        produto_.nome_garcom = nome;
    }
    // 6.
    bUtilizaOpcionais = produto_.opcional;
    // 7. A label's value below 1 of a product sold by the unit is a count. A typed quantity is the
    // quantity edit's (at most 999), but not of a weighed product: the scale's reading, or 1, stands.
    if (lido.tipo == TCodigoDigitado::cdEtiqueta) {
        double valor = lido.quantidade;
        // A label read as 0.003 for a product in "UN" means 3 pieces; the same 0.003 for a product
        // sold by weight is left alone.
        if (valor < 1 && (produto_.unidade == "UN" || produto_.unidade == "PC")) valor *= 1000;
        AlteraQuantidade(valor);
    } else if (lido.tipo == TCodigoDigitado::cdQuantidade && !produto_.b_peso_balanca) {
        AlteraQuantidade(std::min(lido.quantidade, 999.0));
    }
    // 8. The happy hour, else the price list.
    double preco = produto_.valor_sem_70pc;
    // The price handed in is the one before the 70% rule. AlteraValorUnitario applies the rule to
    // the new price, so starting from valor_unit could carry a price that was already raised into
    // the calculation.
    if (PrecoVendaProduto(this, tipo_venda, produto_.id_material, bUtilizaSelecaoPrecos, preco))
        AlteraValorUnitario(preco);
    // Kept untrimmed, because eventFilter compares it with the raw text of the edit. A trimmed
    // copy would differ for "12 " and cause a second lookup.
    textoPreparado_ = texto_digitado;
    MostraProduto();
}

TfrmControlemesalancamento::TBusca TfrmControlemesalancamento::AbreBusca(int codigo) {
    // The previous product goes first, so that a failed search cannot leave it open under the new
    // code.
    FechaProduto();
    if (!AbreSQL(qrBuscaItem, kSqlBuscaItem, {vendaSelecionada, ProjetoAtual().iEmp, codigo}))
        return TBusca::bsNaoEncontrado;
    auto f = [this](const std::string& n) { return qrBuscaItem.FieldByName(n); };
    Produto p;
    p.id_material = f("id_material").AsInteger();
    p.situacao = f("situacao").AsInteger();
    p.descricao = p.descricao_old = f("descricao").AsString();
    p.unidade = f("unidade").AsString();
    // valor_unit is the price that will be charged and may be raised by Aplica70pc; valor_sem_70pc
    // keeps the price to return to when the quantity grows again.
    p.valor_unit = p.valor_sem_70pc = f("valor_unit").AsFloat();
    p.valor_unit_old = f("valor_unit_old").AsFloat();
    p.cod_ref = f("cod_ref").AsString();
    p.quantidade = f("quantidade").AsFloat();
    p.ultimo_item = f("ultimo_item").AsInteger();
    p.id_garcom = f("id_garcom").Value();
    p.nome_garcom = f("nome_garcom").AsString();
    p.cod_impressora = f("cod_impressora").AsInteger();
    p.tamanho_padrao = f("tamanho_padrao").AsString();
    p.b_venda_tamanho = f("b_venda_tamanho").AsBoolean();
    p.b_peso_balanca = f("b_peso_balanca").AsBoolean();
    p.id_categoria = f("id_categoria").AsInteger();
    p.b_exige_alterar_preco_venda = f("b_exige_alterar_preco_venda").AsBoolean();
    p.tara_balanca = f("tara_balanca").AsFloat();
    p.b_exige_70pc_valor_unit = f("b_exige_70pc_valor_unit").AsBoolean();
    p.opcional = f("opcional").AsBoolean();
    p.impressao = f("impressao").AsBoolean();
    // 1.
    if (p.situacao == 3) {
        // The query lets sit_001 3 and 4 through, so an inactive product is found and gets its own
        // message instead of "Produto não encontrado!".
        MessageBox("Não foi possível fazer a venda desse produto, pois se encontra inativo!", "Atenção",
                   DialogIcon::Warning);
        qrBuscaItem.Close();
        edProduto->clear();
        FocaProduto();
        return TBusca::bsParou;
    }
    produto_ = p;
    // Has to be set before the weighing below: AlteraQuantidade does nothing while no product is
    // open.
    produtoAberto_ = true;
    // 2.
    edQuantidade->setEnabled(true);
    // A role outside 0 to 5 leaves the list without a choice, and EnterNaLinha then stops there
    // before launching.
    cbImpressora->setCurrentIndex(p.cod_impressora >= 0 && p.cod_impressora <= 5 ? p.cod_impressora : -1);
    // 3.
    edValor->setEnabled((alterar_valor_unitario.De(tipo_venda) && bAlteraPrecoUsuario) ||
                        produto_.b_exige_alterar_preco_venda);
    // 5. The size.
    if (produto_.b_venda_tamanho) {
        try {
            // When a size was chosen, its price also becomes the base price; otherwise Aplica70pc
            // would put the product's former price back at the next change of quantity.
            if (EscolheTamanhoProduto(this, produto_.id_material, qrBuscaItem, produto_.tamanho_padrao,
                                      produto_.descricao, produto_.valor_unit))
                produto_.valor_sem_70pc = produto_.valor_unit;
        } catch (const EAbort&) {
            // No size to choose (the picker said so): nothing to launch.
            FechaProduto();
            edProduto->clear();
            FocaProduto();
            return TBusca::bsParou;
        }
    }
    // 6. The weight.
    if (produto_.b_peso_balanca && bUtilizaBalanca && DAZaBAL1) {
        // A weighed quantity must not be typed over. With the edit disabled, PodeFocar turns the
        // focus to the price or the observation. The next lookup or a finished launch enables it
        // again.
        edQuantidade->setEnabled(false);
        AlteraQuantidade(PesaProdutoBalanca(*DAZaBAL1, iTimeOutBalanca, produto_.tara_balanca));
        // Written as a negation so that a value that is not a number is refused too. Without a
        // positive weight the product is dropped and the entry starts over.
        if (!(produto_.quantidade > 0)) {
            FechaProduto();
            edObservacao->clear();
            edProduto->clear();
            cbImpressora->setCurrentIndex(-1);
            FocaProduto();
            return TBusca::bsParou;
        }
    }
    MostraProduto();
    // 7. The field's text selected: what is typed replaces it.
    if (PodeFocar(edQuantidade))
        FocaCampo(edQuantidade);
    else if (PodeFocar(edValor))
        FocaCampo(edValor);
    else
        edObservacao->setFocus();
    return TBusca::bsPreparado;
}

// Small portions are charged as if 70% of the full price were due. It starts from the stored
// prices every time and not from the current valor_unit, so running it again after each keystroke
// does not raise the price twice. The setting for the sale type and the product's own flag must
// both be on.
void TfrmControlemesalancamento::Aplica70pc() {
    produto_.b_70pc_valor_unit = false;
    const double q = produto_.quantidade;
    if (exige_70pc.De(tipo_venda) && produto_.b_exige_70pc_valor_unit && q > 0 && q < 0.7) {
        // With valor_unit_old at 40 and a quantity of 0.5 the unit price becomes 40 * 0.7 / 0.5 =
        // 56, and the line costs 28, which is 70% of 40. The test for q > 0 above also keeps this
        // from dividing by zero.
        produto_.valor_unit = produto_.valor_unit_old * 0.7 / q;
        produto_.b_70pc_valor_unit = true;
    } else {
        // At or above 0.7 the line costs its own price again.
        produto_.valor_unit = produto_.valor_sem_70pc;
    }
}

// The single place where a quantity enters produto_, since the unit price may depend on it. Null
// counts as 1, while 0 is kept. The quantity edit is not rewritten, because the user may be typing
// in it.
void TfrmControlemesalancamento::AlteraQuantidade(const Variant& quantidade) {
    if (!produtoAberto_) return;
    produto_.quantidade = quantidade.IsEmpty() ? 1.0 : quantidade.AsFloat();
    Aplica70pc();
    edValor->SetValue(produto_.valor_unit);
}

// The given price becomes both the charged and the base price before the 70% rule is applied, so
// it survives later changes of quantity.
void TfrmControlemesalancamento::AlteraValorUnitario(double valor) {
    if (!produtoAberto_) return;
    produto_.valor_unit = produto_.valor_sem_70pc = valor;
    Aplica70pc();
    edValor->SetValue(produto_.valor_unit);
}

// Returns false just when a code was given that belongs to no waiter, and the caller should then
// stop. Empty input is accepted and takes the waiter off the line; with no product open only the
// label is cleared.
bool TfrmControlemesalancamento::AlteraGarcom(const Variant& id) {
    if (!produtoAberto_ || id.IsEmpty()) {
        if (produtoAberto_) produto_.id_garcom = Variant(Null), produto_.nome_garcom.clear();
        lbGarcom->clear();
        return true;
    }
    std::string nome;
    if (!BuscaValorString(nome, "select usu_002 from usuarios where usu_001 =:id_garcom and b_funcao_garcom ", {id}, "",
                          false)) {
        // The previous waiter is removed as well, so the line cannot be launched under a name that
        // no longer matches the edit.
        produto_.id_garcom = Variant(Null);
        produto_.nome_garcom.clear();
        edGarcom->clear();
        lbGarcom->clear();
        Atencao("Garçom não encontrado!");
        if (PodeFocar(edGarcom)) edGarcom->setFocus();
        return false;
    }
    produto_.id_garcom = id;
    produto_.nome_garcom = nome;
    lbGarcom->setText(QString::fromStdString(nome));
    return true;
}

void TfrmControlemesalancamento::BuscaGarcom() {
    if (!produtoAberto_) return;
    TfrmBuscaRegistro busca(this, "  select usu_001, usu_002, usu_003 from usuarios ", ArrayInt({0, 1, 2}),
                            ArrayStr({"Código", "Nome", "Usuário"}), 0, 1, " sit_001=4 and b_funcao_garcom ", 0, 0,
                            false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    edGarcom->setText(QString::fromStdString(busca.valor_retorno.AsString()));
    // Goes through the same check as a typed code, which also fetches the name for the label.
    AlteraGarcom(busca.valor_retorno.AsInteger());
}

void TfrmControlemesalancamento::AlteraImpressora(int papel) {
    cbImpressora->setCurrentIndex(papel >= 0 && papel <= 5 ? papel : -1);
    // Reads the index back from the list, so the product holds what the screen shows. No choice is
    // kept as -1 and is turned into 0 when the line is written.
    if (produtoAberto_) produto_.cod_impressora = cbImpressora->currentIndex();
}

// Sends the cursor to the first thing still missing, printer before waiter, and to the insert
// button once both are there. Unlike EnterNaLinha it does not launch the line itself.
void TfrmControlemesalancamento::SaiObservacao() {
    if (!produtoAberto_) {
        FocaProduto();
        return;
    }
    if (cbImpressora->currentIndex() < 0)
        cbImpressora->setFocus();
    else if (produto_.id_garcom.IsEmpty() && PodeFocar(edGarcom))
        edGarcom->setFocus();
    else
        btInserir->setFocus();
}

// Enter launches as soon as nothing is missing. For a product with printer 2, a waiter and a
// locked price, Enter in the quantity inserts the line at once; if the price may be typed, the
// cursor goes there first.
void TfrmControlemesalancamento::EnterNaLinha(QWidget* campo) {
    if (campo == edQuantidade && PodeFocar(edValor)) {
        FocaCampo(edValor);
        return;
    }
    // Enter on a list without a choice means "Nenhum", so the operator is not held there.
    if (campo == cbImpressora && cbImpressora->currentIndex() < 0) AlteraImpressora(0);
    if (campo == edGarcom) {
        const QString t = edGarcom->text().trimmed();
        // The focus is still in the edit, so the check that runs on FocusOut has not happened yet.
        // An unknown waiter stops the launch here, with the cursor kept in the edit.
        if (!AlteraGarcom(t.isEmpty() ? Variant(Null) : Variant(t.toInt()))) return;
    }
    // Coming from the printer list or the waiter, the list is not visited again. Enter in an empty
    // waiter edit likewise goes on to the launch, so the line can be written without a waiter.
    const bool depoisImpressora = campo == cbImpressora || campo == edGarcom;
    if (!depoisImpressora && cbImpressora->currentIndex() < 0) {
        cbImpressora->setFocus();
    } else if (campo != edGarcom && produto_.id_garcom.IsEmpty() && PodeFocar(edGarcom)) {
        edGarcom->setFocus();
    } else {
        btInserirClick();
    }
}

void TfrmControlemesalancamento::acPesquisarItemExecute() {
    FocaProduto();
    std::string codigo;
    // Cancelling the search leaves the cursor in the product edit and an open product untouched. A
    // chosen code takes the same path as a typed one.
    if (!PesquisaProdutoVenda(this, true, codigo)) return;
    edProduto->setText(QString::fromStdString(codigo));
    edProdutoExit(codigo);
    if (produtoAberto_ && PodeFocar(edQuantidade)) edQuantidade->setFocus();
}

// ---------------------------------------------------------------- launching

bool TfrmControlemesalancamento::ValidaValores(double qtd, double preco, bool foca) {
    // The accepted range is 0.001 to 999999, and the lower limit matches the three decimals of the
    // edit. The negated comparison also refuses a value that is not a number. foca is false for
    // fractioned parts, since their values are not in this screen's edits.
    if (!(qtd >= 0.001) || qtd > 999999) {
        Atencao("Quantidade inválida!");
        if (foca && PodeFocar(edQuantidade)) edQuantidade->setFocus();
        return false;
    }
    if (!(preco > 0) || preco > 99999999) {
        Atencao("Valor unitário inválido!");
        if (foca && PodeFocar(edValor)) edValor->setFocus();
        return false;
    }
    return true;
}

// Gives the number of an existing line the new quantity can be added to, or 0 for a line of its
// own. The product, price and size must match, and the existing line may have neither a discount
// nor belong to a fractioned item. A price of 0.01 or less is not grouped.
int TfrmControlemesalancamento::LinhaAgrupavel() const {
    if (!bAgruparItensIguais || !(produto_.valor_unit > 0.01)) return 0;
    // Both prices are rounded to four decimals before they are compared, so 56.00001 and 56 count
    // as the same. Comparing the raw values could split equal lines over a tiny remainder.
    const double preco = RoundHalfAwayFromZero(produto_.valor_unit, 4);
    for (int r = 0; r < cdsGrade.RecordCount(); ++r) {
        const auto& l = cdsGrade.Row(r);
        auto v = [&](const char* n) { return l[size_t(cdsGrade.FieldIndex(n))]; };
        if (v("detalhe").AsBoolean()) continue;
        if (v("id_material").AsInteger() == produto_.id_material &&
            RoundHalfAwayFromZero(v("vlrvenda").AsFloat(), 4) == preco && v("desconto").AsFloat() == 0 &&
            v("tamanho").AsString() == produto_.tamanho_padrao && v("item_fracionado").AsInteger() == 0)
            return v("nro_item").AsInteger();
    }
    return 0;
}

// Checks, writes and resets, in that order. A failed check returns before anything is written and
// keeps the product on screen, so the operator can correct it and try again.
void TfrmControlemesalancamento::btInserirClick() {
    // 1. The sale must be open.
    int situacao = -1;
    // The status is read from the database now and not from the loaded row, because the sale may
    // have been closed elsewhere since. situacao starts at -1, so a sale that is not found is
    // refused like one that is not open.
    BuscaValorInteiro(situacao, "select sit_001 from venda where ven_001=:ven_001 and emp_001=:emp ",
                      {vendaSelecionada, ProjetoAtual().iEmp}, "", false);
    if (situacao != 8) {
        Atencao(kMsgMesaNaoAberta);
        FocaProduto();
        return;
    }
    // 2.
    if (!produtoAberto_) {
        if (qrBuscaItem.Active()) {
            Atencao("Não foi informado nenhum item a adicionar!");
            FocaProduto();
        }
        return;
    }
    // 3.-5.
    if (!ValidaValores(produto_.quantidade, produto_.valor_unit, true)) return;
    if (!(produto_.valor_total() > 0)) {
        Atencao("Total inválido!");
        return;
    }
    // 6.-9. One write of the sale, the production mark within it.
    ItemMesa item;
    item.id_material = produto_.id_material;
    item.quantidade = produto_.quantidade;
    item.valor_unit = produto_.valor_unit;
    item.valor_total = produto_.valor_total();
    item.observacao = edObservacao->text().toStdString();
    item.id_garcom = produto_.id_garcom;
    // A list without a choice has index -1, which is stored as role 0.
    item.cod_impressora = std::max(0, cbImpressora->currentIndex());
    item.tamanho = produto_.tamanho_padrao;
    item.b_venda_tamanho = produto_.b_venda_tamanho;
    item.b_70pc_valor_unit = produto_.b_70pc_valor_unit;
    // Production printing needs both the product's flag and the automatic printing setting for
    // this type of sale.
    const bool marca = produto_.impressao && impressao_automatica.De(tipo_venda);
    // The steps after the write use these copies. The options window runs its own event loop, so
    // the result must not depend on produto_ or vendaSelecionada staying as they are meanwhile.
    const Produto p = produto_;
    const int id = vendaSelecionada;
    // The grouping line goes in as 0 when a new line is wanted. The result is the number of the
    // line written, and the options and the stock notice below are skipped unless it is above 0.
    const int nro = LancaItemMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id, tipo_venda, item, LinhaAgrupavel(), marca);
    if (nro > 0) {
        // 8. The options of the line just written.
        if (p.opcional) {
            TfrmControleMesaItensAcoes opcoes(this, id, ProjetoAtual().iUsuario, TfrmControleMesaItensAcoes::mdOpcionais,
                                              false, false, nro);
            ExibeModal(opcoes, "TfrmControleMesaItensAcoes");
            // Options are chosen after the line was written, so the sale's total is worked out
            // again before AtualizaVenda reads it.
            AtualizaTotalMesa(id);
        }
        // 10.
        AvisaEsoqueMinimo(p.id_material, tipo_venda, p.quantidade,
                          [](const std::string& chave) { return LerLogicoExato(chave, ArquivoConfiguracao(), false); });
    }
    // 11.
    AtualizaVenda();
    // Follows the reload, and also runs when nothing was written: the entry is emptied for the
    // next product either way.
    FechaProduto();
    edObservacao->clear();
    edProduto->clear();
    cbImpressora->setCurrentIndex(-1);
    // A weighed product had switched this off.
    edQuantidade->setEnabled(true);
    FocaProduto();
}

// The parts are put together in their own window and then written in a single call, so they are
// passed on either as a complete list or not at all.
void TfrmControlemesalancamento::acInsereProdutoFracionadoExecute() {
    if (vendaSelecionada <= 0) return;
    // 1.
    const bool edita_valor = alterar_valor_unitario.De(tipo_venda) && bAlteraPrecoUsuario;
    // 2.
    TfrmVendaItemFracionado dlg(this, edita_valor, fracionado_maior_valor.De(tipo_venda),
                                fracionado_70pc_categoria.De(tipo_venda));
    ExibeModal(dlg, "TfrmVendaItemFracionado");
    if (dlg.Tag == 1) {
        std::vector<std::pair<int, ItemMesa>> partes;
        TMemDataSet& cds = dlg.cdsItens;
        bool valido = true;
        // Ends at the first part that fails the check. That part has already been added to the
        // list, but valido is false by then and blocks the write.
        for (cds.First(); !cds.Eof() && valido; cds.Next()) {
            auto f = [&cds](const char* n) { return cds.FieldByName(n); };
            ItemMesa parte;
            parte.id_material = f("id_material").AsInteger();
            parte.quantidade = f("quantidade").AsFloat();
            parte.valor_unit = f("valor_unit").AsFloat();
            // Taken from the window's own share of the value, not computed here as quantity times
            // price.
            parte.valor_total = f("valor_fracionado").AsFloat();
            parte.observacao = f("observacao").AsString();
            parte.cod_impressora = f("cod_impressora").AsInteger();
            parte.tamanho = f("tamanho").AsString();
            parte.b_venda_tamanho = !parte.tamanho.empty();
            parte.b_70pc_valor_unit = f("b_70pc_valor_unit").AsBoolean();
            // A part has a waiter just when the caller fixed one; otherwise the field keeps its
            // initial state.
            if (id_garcom_mapa_ > 0) parte.id_garcom = id_garcom_mapa_;
            valido = ValidaValores(parte.quantidade, parte.valor_unit, false);
            partes.emplace_back(f("nro_item").AsInteger(), parte);
        }
        // The parts are written in the order of their numbers, whatever order the data set
        // returned them in.
        std::sort(partes.begin(), partes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<ItemMesa> lista;
        for (auto& [n, parte] : partes) lista.push_back(parte);
        // 3.-4. All the parts in one write.
        if (valido && !lista.empty() &&
            LancaFracionadoMesa(ConexaoPadrao(), ProjetoAtual().iEmp, vendaSelecionada, tipo_venda, lista))
            // 5.
            AvisaEsoqueMinimo(lista.back().id_material, tipo_venda, lista.back().quantidade,
                              [](const std::string& chave) { return LerLogicoExato(chave, ArquivoConfiguracao(), false); });
    }
    // 6.
    AtualizaTotalMesa(vendaSelecionada);
    AtualizaVenda();
}

// ---------------------------------------------------------------- production resend

void TfrmControlemesalancamento::EnviarCozinha(bool reimpressao) {
    // 1.
    if (!TemItens()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    const int id = vendaSelecionada;
    std::vector<LinhaReenvio> alteradas;
    // 2.
    int usuario = 0;
    // The password is asked for a reprint alone. If it is refused, or the window is cancelled,
    // alteradas stays empty and the method carries on, so lines not yet printed are still sent.
    if (reimpressao && ConfirmacaoSenha("b_permite_reimpressao_mesa_comanda", usuario)) {
        TfrmControleMesaImpressaoCozinha tela(this, id);
        ExibeModal(tela, "TfrmControleMesaImpressaoCozinha");
        if (tela.Tag == 1) alteradas = tela.LinhasAlteradas();
    }
    // 3. The unprinted lines are marked in every case.
    if (EnviaProducaoMesa(ConexaoPadrao(), ProjetoAtual().iEmp, id, alteradas))
        // 4.
        ExecutaImpressaoProducao();
    // 5.
    AtualizaTotalMesa(id);
    AtualizaVenda();
}

// ---------------------------------------------------------------- line actions

void TfrmControlemesalancamento::AbreItensAcoes(int modo, int id_usuario, bool atualiza_total) {
    // Common path of the line actions: modo chooses what the window does and id_usuario is the
    // user it acts for. An empty sale is refused before the window opens.
    if (!TemItens()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    TfrmControleMesaItensAcoes tela(this, vendaSelecionada, id_usuario, modo, false, false, 0);
    tela.setWindowTitle("Mesa/Comanda itens");
    ExibeModal(tela, "TfrmControleMesaItensAcoes");
    // Must come before AtualizaVenda, which would otherwise load and show the former total.
    if (atualiza_total) AtualizaTotalMesa(vendaSelecionada);
    AtualizaVenda();
}

void TfrmControlemesalancamento::acAlterarQuantidadeItemExecute() {
    // AbreItensAcoes tests this too, but here it comes ahead of the password, so nobody is asked
    // to identify themselves for an empty sale.
    if (!TemItens()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    int usuario = 0;
    if (!ConfirmacaoSenha("b_permite_quantidade_mesa_comanda", usuario)) return;
    AbreItensAcoes(TfrmControleMesaItensAcoes::mdQuantidade, usuario, true);
}

void TfrmControlemesalancamento::acCancelaItemExecute() {
    if (!TemItens()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    int usuario = 0;
    // The setting for this type of sale goes in as the first argument. The user that comes back is
    // the one handed to the cancelling window, and it may differ from the one logged in.
    if (!acoes_.Autoriza(acoes_.cfg.senha_cancelamento.De(tipo_venda), "b_cancelamento_mesa", usuario)) return;
    AbreItensAcoes(TfrmControleMesaItensAcoes::mdCancelamento, usuario, true);
}

void TfrmControlemesalancamento::acDescontoItemExecute() {
    AbreItensAcoes(TfrmControleMesaItensAcoes::mdDesconto, ProjetoAtual().iUsuario, true);
}

void TfrmControlemesalancamento::acObservacaoItemExecute() {
    // The total is not worked out again, since a note changes no amount.
    AbreItensAcoes(TfrmControleMesaItensAcoes::mdObservacao, ProjetoAtual().iUsuario, false);
}

void TfrmControlemesalancamento::acOpcionaisItemExecute() {
    AbreItensAcoes(TfrmControleMesaItensAcoes::mdOpcionais, ProjetoAtual().iUsuario, true);
}

void TfrmControlemesalancamento::acTransferenciaItemExecute() {
    if (!TemItens()) return;
    // A negative result leaves the screen open as it was; zero or more closes it.
    if (acoes_.TransfereItens(vendaSelecionada) >= 0) accept();
}

// ---------------------------------------------------------------- account actions

void TfrmControlemesalancamento::acCancelaMesaExecute() {
    const LinhaMapa* v = Venda();
    if (!v) return;
    // The screen closes just when the sale was cancelled. In the other two cases it stays and
    // reads the sale again, after which v must no longer be used.
    switch (acoes_.Cancela(v->id_venda, v->tipo_venda, v->status)) {
        case TAcoesMesa::TCancelamento::cmCancelada: accept(); return;
        case TAcoesMesa::TCancelamento::cmExcluida: AtualizaVenda(); return;
        case TAcoesMesa::TCancelamento::cmNada: AtualizaVenda(); return;
    }
}

void TfrmControlemesalancamento::acPreFechamentoImprimirExecute() {
    if (!Venda()) {
        Atencao("Esta venda não possui itens!");
        return;
    }
    // A result of zero or less keeps the screen open without a reload.
    if (acoes_.PreFechamento(tipo_venda, numero) > 0) {
        AtualizaVenda();
        accept();
    }
}

void TfrmControlemesalancamento::acFecharMesaExecute() {
    // If the account was not closed, the sale is read again, because the closing window may have
    // changed it before it was left.
    if (acoes_.Fechamento(tipo_venda, numero))
        accept();
    else
        AtualizaVenda();
}

void TfrmControlemesalancamento::acJuntarMesasExecute() {
    const LinhaMapa* v = Venda();
    if (!v) return;
    acoes_.Junta(v->id_venda, v->tipo_venda, v->descricao_mesa, v->valor_venda);
    // The screen closes whatever the outcome of the joining, so the sale shown here is not worked
    // on any further.
    accept();
}

void TfrmControlemesalancamento::acTranferenciaMesaExecute() {
    const LinhaMapa* v = Venda();
    // Order cards do not move; the method returns without a message for them.
    if (!v || tipo_venda != "M") return;
    const int destino = acoes_.Move(v->id_venda, numero);
    if (destino < 0) return;
    // destino is the id of the table, while numero holds the number the operator knows, so it is
    // looked up. Below zero the screen stays open; at zero it closes with numero unchanged.
    if (destino > 0) {
        int novo = 0;
        if (BuscaValorInteiro(novo, "select mes_003 from mesa where mes_001=:id and emp_001=:emp",
                              {destino, ProjetoAtual().iEmp}, "", false))
            numero = novo;
    }
    accept();
}

void TfrmControlemesalancamento::acTransferenciamesacomandaExecute() {
    if (vendaSelecionada <= 0) return;
    TfrmImportamesaecomanda dlg(this);
    dlg.id_venda = vendaSelecionada;
    dlg.tipo_venda = tipo_venda;
    // The window needs the sale and its type before it draws itself, so both are set ahead of this
    // call.
    dlg.AtualizaImagem();
    ExibeModal(dlg, "TfrmImportamesaecomanda");
    accept();
}

void TfrmControlemesalancamento::acPagamentoAntecipadoExecute() {
    acoes_.PagamentoAntecipado(vendaSelecionada);
    AtualizaVenda();
}

void TfrmControlemesalancamento::acReservarMesaExecute() {
    // 0 stands for a number without a sale row.
    acoes_.Reserva(Venda() ? numero : 0);
    AtualizaVenda();
}

void TfrmControlemesalancamento::ClienteExecute() {
    if (vendaSelecionada > 0) acoes_.Pessoas(vendaSelecionada);
    AtualizaVenda();
}

// Nothing is written here: lines went to the database when they were inserted. A product that is
// still being entered is given up when the window closes.
void TfrmControlemesalancamento::acSalvarFecharExecute() { accept(); }

// ---------------------------------------------------------------- keys and focus

bool TfrmControlemesalancamento::eventFilter(QObject* watched, QEvent* event) {
    // The printer, the waiter and the observation belong to an open product; without one the
    // cursor is sent back to the product edit.
    if (event->type() == QEvent::FocusIn && !produtoAberto_ &&
        (watched == cbImpressora || watched == edGarcom || watched == edObservacao)) {
        // Queued so that the focus moves after the current focus change is finished; moving it
        // from inside the event would interfere with the change still under way.
        QMetaObject::invokeMethod(this, [this] { FocaProduto(); }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup is not leaving the field. Without this
        // test a message box, or the opened printer list, would start lookups and checks.
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return false;
        if (watched == edProduto) {
            const std::string texto = edProduto->text().toStdString();
            // The product prepared from this same text is not looked up again.
            if (!produtoAberto_ || texto != textoPreparado_) RunGuarded([this, texto] { edProdutoExit(texto); });
        } else if (watched == edGarcom && produtoAberto_) {
            const QString t = edGarcom->text().trimmed();
            RunGuarded([this, t] { AlteraGarcom(t.isEmpty() ? Variant(Null) : Variant(t.toInt())); });
        } else if (watched == cbImpressora && cbImpressora->currentIndex() < 0) {
            // Leaving the list without a choice settles on "Nenhum", as Enter does in
            // EnterNaLinha.
            AlteraImpressora(0);
        }
        // The event still goes on to the widget, which has its own work to do when it loses the
        // focus.
        return false;
    }
    // The quantity edit takes no sign.
    if (event->type() == QEvent::KeyPress && watched == edQuantidade) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Plus || k == Qt::Key_Minus) return true;
    }
    // The window's Ctrl shortcuts win over the edits' own (Ctrl+E, Ctrl+W ...).
    if (event->type() == QEvent::ShortcutOverride && (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier))
        return true;
    return TfrmModelo::eventFilter(watched, event);
}

}  // namespace vantre
