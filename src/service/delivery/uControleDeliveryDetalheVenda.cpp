/*
 * Shows, edits and closes one order of table venda with its lines in vendaitem. The dialog is
 * driven by estado_: a new order is inserted at once and edited under a TBloqueioEdicaoPedido, an
 * existing one is loaded for viewing and enters editing through btEditarClick. While editing,
 * pedido mirrors the order row and produto holds the product waiting to be inserted. Methods that
 * change lines write them first and then call AtualizaTotalVenda, which recomputes the total,
 * saves the row and redraws the screen. The edit ends in Encerra, reached from btConfirmarClick or
 * from btCancelarClick, which deletes a new order or puts back the copies taken at the start.
 */
#include "service/delivery/uControleDeliveryDetalheVenda.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "devices/DAZaBAL.h"
#include "sales/BalancaVenda.h"
#include "sales/uVendaItemFracionado.h"
#include "sales/uVendaSelecaoPreco.h"
#include "sales/uVendaSelecaoTamanho.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/delivery/uControleDeliveryVendaAnterior.h"
#include "service/mesa/VendaMesa.h"
#include "service/mesa/uControleMesaItensAcoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/DAZaEnterTab.h"
#include "shell/venda/IdNulo.h"
#include "shell/venda/uEstoque.h"
#include "shell/venda/uPrecos.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
std::string Dinheiro(double v) { return FormatFloat("#,##0.00", v); }
void Atencao(const std::string& m) { MessageBox(m, "Atenção", DialogIcon::Information); }
bool Logico(const char* chave) { return LerLogicoXML(chave, ArquivoConfiguracao(), false); }
int Inteiro(const char* chave) { return LerInteiroXML(chave, ArquivoConfiguracao(), 0); }
// Optional text columns receive SQL null instead of an empty string, so a line without a size has
// a null tamanho.
Variant TextoOuNulo(const std::string& s) { return s.empty() ? Variant(Null) : Variant(s); }

// The statuses in which an order takes lines and changes.
const char* const kPedidoEmAndamento = "sit_001 in (0, 8, 19, 6)";

// Every row of `q` into `destino`, with the query's fields.
void CopiaConsulta(TQuery& q, TMemDataSet& destino) {
    // The layout is cleared and rebuilt from the query before the rows come in, because
    // btEditarClick fills the same member datasets again at each edit.
    destino.Clear();
    for (int i = 0; i < q.FieldCount(); ++i) destino.AddField(q.FieldDef(i).Name, q.FieldDef(i).Type, q.FieldDef(i).Size);
    CopiaDataSet(q, destino);
}

// A decimal typed in the workstation's format (comma or point).
bool LeQuantidade(std::string texto, double& valor) {
    // "1,5" becomes "1.5". A thousands separator is not understood: "1.234,5" becomes "1.234.5",
    // where the number ends at the second point, after 5 of 7 characters, and the text is refused.
    texto = StringReplaceAll(Trim(texto), ",", ".");
    if (texto.empty()) return false;
    try {
        size_t usados = 0;
        valor = std::stod(texto, &usados);
        // The number must use up the whole text, so "2x" is refused instead of being read as 2.
        // Sign and range are not judged here; btInserirItemClick does that before a line is
        // written.
        return usados == texto.size();
    } catch (const std::exception&) {
        // std::stod throws both for text without a number and for a number too large for a double;
        // the two count as an invalid quantity.
        return false;
    }
}

// One new line of the order, numbered inside its insert, inside a write of the order.
int InsereLinhaPedido(TConexao& c, int emp, int venda, int material, double quantidade, double valor_unit, double total,
                      const std::string& observacao, int impressora, const std::string& tamanho, bool venda_tamanho,
                      int fracionado, double desconto, bool setenta) {
    // Returns the line number taken for the insert, which btInserirItemClick needs to open the
    // options of that very line. The line starts in sit_001 4, outside the statuses 0 to 3 that
    // CarregaItens leaves out of the grid. A fracionado of 0 is stored as null, meaning that the
    // line belongs to no fractional group.
    return int(InsereComProximoId(c, "vendaitem", "ite_001", {{"emp_001", emp}, {"ven_001", venda}},
                                  {{"mat_001", material},
                                   {"ite_002", quantidade},
                                   {"ite_003", valor_unit},
                                   {"ite_005", total},
                                   {"ite_006", observacao.substr(0, 200)},
                                   {"ite_013", impressora},
                                   {"ite_012", std::string("N")},
                                   {"sit_001", 4},
                                   {"ite_011", std::string("N")},
                                   {"ite_008", std::string("N")},
                                   {"tamanho", TextoOuNulo(tamanho)},
                                   {"b_venda_tamanho", venda_tamanho},
                                   {"item_fracionado", fracionado > 0 ? Variant(fracionado) : Variant(Null)},
                                   {"quantidade_impressao", quantidade},
                                   {"desconto", desconto},
                                   {"b_70pc_valor_unit", setenta}}));
}

// The weekday promotion of a delivery line: its discount and total.
void PromocaoDelivery(bool venda_tamanho, const std::string& tamanho, int material, double quantidade, double valor_unit,
                      double& desconto, double& total) {
    // Looks up the promotion for type "D" and lets CalculaDescontoItem change desconto and total.
    // Without a promotion both stay untouched, so the caller must give them their ordinary values
    // first, as btInserirItemClick does with 0 and ValorTotal().
    double valor = 0;
    int tipo = 0;
    if (PromocaoDiaSemana(venda_tamanho, venda_tamanho ? tamanho : std::string(), "D", material, valor, tipo))
        CalculaDescontoItem(tipo, desconto, total, valor, quantidade, valor_unit, 0);
}

// The order row written whole, inside a write of the order.
void GravaPedido(const PedidoDelivery& p, int emp) {
    // The values are listed in the order in which the parameters appear in the SQL, so a new
    // column needs its value at the matching place. The where clause repeats kPedidoEmAndamento,
    // so the row is changed only while the database still has it in one of those statuses,
    // whatever pedido remembers. Empty date and time texts pass through nullif and are stored as
    // null.
    ConfereEscritaVenda(ExecutaSQLParametros(
        std::string("update venda set ven_029=:nro, cli_001=:cli, dat_001_1=:dat, ven_024=:tipo, ven_002=0,"
                    " ven_007=:desconto, ven_008=:acrescimo, ven_009=:total, sit_001=:sit, usu_001_1=:usu,"
                    " id_caixa_abertura=:caixa, terminal_abertura=:terminal, ven_027=:obs, cpf_cliente=:cpf,"
                    " b_taxa_entrega=:taxa, data_agendamento=to_date(nullif(:data, ''), 'DD/MM/YYYY'),"
                    " hora_agendamento=cast(nullif(:hora, '') as time) where ven_001=:id and emp_001=:emp and ") +
            kPedidoEmAndamento,
        {p.nro_venda, IdOuNulo(p.id_cliente), p.data_cadastro, p.tipo_venda, p.desconto, p.acrescimo, p.total_venda,
         p.sit_001, IdOuNulo(p.usu_001_1), IdOuNulo(p.id_caixa_abertura), TextoOuNulo(p.terminal_abertura),
         TextoOuNulo(p.observacao), TextoOuNulo(p.cpf_cliente.substr(0, 14)), p.b_taxa_entrega, p.data_agendamento,
         p.hora_agendamento, p.ven_001, emp}));
}

}  // namespace

// The till check comes before any widget or database row is made. After it the order matters: type
// and settings first, then MontaTela, because NovoRegistro and CarregaPedido write into the
// widgets. An id of 0 creates an order row during construction; with another id the id_cliente
// argument is not used, since the customer comes from the row.
TfrmControleDeliveryDetalheVenda::TfrmControleDeliveryDetalheVenda(QWidget* owner, int id, int id_cliente,
                                                                   const std::string& tipo_venda, bool visualizar_somente)
    : QDialog(owner), id_venda(id), b_visualizar(visualizar_somente) {
    setObjectName("frmControleDeliveryDetalheVenda");
    setProperty("classe", "TfrmControleDeliveryDetalheVenda");
    setWindowTitle("Venda");
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        MessageBox("Não existe caixa aberto para o usuário " + p.sUsuario + "!", "Atenção", DialogIcon::Information);
        Abort();
    }
    // An empty type becomes "B". Trimming and upper case matter because later tests compare with
    // exactly "D", which decides on the closing window and on scheduling. For an existing order
    // CarregaPedido replaces this with the stored ven_024.
    pedido.tipo_venda = UpperCase(Trim(tipo_venda.empty() ? std::string("B") : tipo_venda));
    bool direito = false;
    // The price may be edited when both the workstation setting and the user's own right allow it.
    // direito starts as false, so a lookup that yields nothing leaves the right denied.
    BuscaValorBoolean(direito, "select b_alteracao_precou_venda from usuarios where usu_001=:usu", {p.iUsuario}, "",
                      false);
    altera_valor_unit_ = Logico("CKHABILITARALTERARVALORUNITARIODL") && direito;
    fracionado_maior_valor_ = Logico("CKFACIONADOMAIORVALORDELIVERY");
    fracionado_70pc_categoria_ = Logico("CKFRACIONADO70PCCATDIFFDELIVERY");
    exige_70pc_ = Logico("CKEXIGIR70PCVALORUNITDELIVERY");
    numero_por_caixa_ = Logico("CKNUMEROVENDAPORCAIXADELIVERY");
    taxa_padrao_ = Logico("ckTaxadeliverypadrao");
    altera_taxa_ = Logico("CKPERMITEALTERARTAXADELIVERY");
    MontaTela();
    // Enter moves to the next field (a focused button is clicked: "Inserir item" inserts).
    new TDAZaEnterTab(this);
    if (id_venda == 0) {
        // The customer goes into pedido first because NovoRegistro reads it from there for the
        // insert.
        pedido.id_cliente = id_cliente;
        NovoRegistro();
    } else {
        CarregaPedido(id_venda);
    }
}

TfrmControleDeliveryDetalheVenda::~TfrmControleDeliveryDetalheVenda() = default;

void TfrmControleDeliveryDetalheVenda::MontaTela() {
    auto* v = new QVBoxLayout(this);
    // The helpers make their widgets children of the dialog; adding one to the layout of a tab
    // page moves it to that page, as Qt layouts do.
    auto titulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    auto rotulo = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        return l;
    };
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would
        // then click one of them. Turning this off leaves Enter to TDAZaEnterTab.
        b->setAutoDefault(false);
        return b;
    };
    auto* barra = new QHBoxLayout;
    btNovo = botao("btNovo", "Novo");
    btEditar = botao("btEditar", "Editar");
    btExcluir = botao("btExcluir", "Excluir");
    btConfirmar = botao("btConfirmar", "Confirmar");
    btCancelar = botao("btCancelar", "Cancelar");
    btAgendar = botao("btAgendar", "Agendar");
    btVendasAnteriores = botao("btVendasAnteriores", "Vendas Anteriores");
    for (QPushButton* b : {btNovo, btEditar, btExcluir, btConfirmar, btCancelar, btAgendar, btVendasAnteriores})
        barra->addWidget(b);
    barra->addStretch(1);
    lblNroVenda = rotulo("lblNroVenda");
    barra->addWidget(lblNroVenda);
    v->addLayout(barra);

    pcPrincipal = new QTabWidget(this);
    pcPrincipal->setObjectName("pcPrincipal");
    auto* aba = new QWidget(pcPrincipal);
    auto* g = new QGridLayout(aba);
    edCliente = new QLineEdit(aba);
    edCliente->setObjectName("edCliente");
    btBuscaCliente = botao("btBuscaCliente", "...");
    btEditarCliente = botao("btEditarCliente", "Editar Cliente");
    // Without a registered customer form the button is hidden; its click handler tests the
    // registration again before creating the form.
    btEditarCliente->setVisible(TelaRegistrada("TfrmDetalheCliente"));
    lblNomeCliente = rotulo("lblNomeCliente");
    lblEndereco = rotulo("lblEndereco");
    lblCompras = rotulo("lblCompras");
    lblPontos = rotulo("lblPontos");
    g->addWidget(titulo("Cliente:"), 0, 0);
    g->addWidget(edCliente, 0, 1);
    g->addWidget(btBuscaCliente, 0, 2);
    g->addWidget(lblNomeCliente, 0, 3, 1, 3);
    g->addWidget(btEditarCliente, 0, 6);
    g->addWidget(lblEndereco, 1, 1, 1, 5);
    g->addWidget(lblCompras, 2, 1, 1, 2);
    g->addWidget(lblPontos, 2, 3, 1, 2);
    ckNaoCobrarTaxa = new QCheckBox(QString::fromUtf8("Não cobrar taxa de entrega (RETIRADA NO BALCÃO)"), aba);
    ckNaoCobrarTaxa->setObjectName("ckNaoCobrarTaxa");
    edTaxa = new TMoneyEdit(aba);
    edTaxa->setObjectName("edTaxa");
    g->addWidget(ckNaoCobrarTaxa, 3, 1, 1, 3);
    g->addWidget(titulo("Taxa de entrega:"), 3, 4);
    g->addWidget(edTaxa, 3, 5);
    edCodigo = new QLineEdit(aba);
    edCodigo->setObjectName("edCodigo");
    edQuantidade = new TMoneyEdit(aba);
    edQuantidade->setObjectName("edQuantidade");
    edValorUnit = new TMoneyEdit(aba);
    edValorUnit->setObjectName("edValorUnit");
    edObservacaoItem = new QLineEdit(aba);
    edObservacaoItem->setObjectName("edObservacaoItem");
    // The same 200 characters that InsereLinhaPedido uses as its limit for ite_006.
    edObservacaoItem->setMaxLength(200);
    btInserirItem = botao("btInserirItem", "Inserir item");
    g->addWidget(titulo("Produto:"), 4, 0);
    g->addWidget(edCodigo, 4, 1);
    g->addWidget(titulo("Qtde.:"), 4, 2);
    g->addWidget(edQuantidade, 4, 3);
    g->addWidget(titulo("Valor:"), 4, 4);
    g->addWidget(edValorUnit, 4, 5);
    g->addWidget(titulo("Obs.:"), 5, 0);
    g->addWidget(edObservacaoItem, 5, 1, 1, 5);
    g->addWidget(btInserirItem, 5, 6);
    // The eight columns and their headers follow the order of the vector colunas in CarregaItens;
    // a column added or moved here must be added or moved there, and the stretched sections 1 and
    // 7 checked as well.
    gridItens = new QTableWidget(0, 8, aba);
    gridItens->setObjectName("gridItens");
    gridItens->setHorizontalHeaderLabels(
        {"Item", "Produto", "Tamanho", "Qtde.", "Unitário", "Desconto", "Total", QString::fromUtf8("Observação")});
    gridItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The amounts as wide as they need, the product and the observation share the rest.
    gridItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    gridItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    gridItens->horizontalHeader()->setSectionResizeMode(7, QHeaderView::Stretch);
    gridItens->verticalHeader()->hide();
    g->addWidget(gridItens, 6, 0, 1, 7);
    lblTotalItens = rotulo("lblTotalItens");
    lblTotalVenda = rotulo("lblTotalVenda");
    {
        QFont f = lblTotalVenda->font();
        // One and a half times the normal size in whole points: 10 becomes 15, and 9 becomes 13
        // because the division drops the half.
        f.setPointSize(f.pointSize() * 3 / 2);
        f.setBold(true);
        lblTotalVenda->setFont(f);
    }
    lblTeclas = rotulo("lblTeclas");
    // These hints describe the shortcuts handled in keyPressEvent and have to change together with
    // them.
    lblTeclas->setText(QString::fromUtf8(
        "[F2] Pesquisar produto\r\n[F4] Opcionais no item\r\n[F5] Observações no item\r\n[F6] Finalizar venda\r\n[F8] "
        "Pedidos anteriores\r\n[F11] Venda Fracionada\r\n[Ctrl+D] Desconto no item"));
    g->addWidget(lblTotalItens, 7, 0, 1, 2);
    g->addWidget(lblTeclas, 7, 2, 1, 3);
    g->addWidget(lblTotalVenda, 7, 5, 1, 2);
    pcPrincipal->addTab(aba, "DELIVERY");

    auto* agenda = new QWidget(pcPrincipal);
    auto* ga = new QGridLayout(agenda);
    edDataAgendamento = new QLineEdit(agenda);
    edDataAgendamento->setObjectName("edDataAgendamento");
    // With a mask the text is not empty when nothing was typed: the separators remain, "//" here
    // and ":" in the time field. PostaPedido strips them before it decides whether a value was
    // given.
    edDataAgendamento->setInputMask("99/99/9999;_");
    edHoraAgendamento = new QLineEdit(agenda);
    edHoraAgendamento->setObjectName("edHoraAgendamento");
    edHoraAgendamento->setInputMask("!90:00;_");
    edObservacao = new QLineEdit(agenda);
    edObservacao->setObjectName("edObservacao");
    edObservacao->setMaxLength(200);
    ga->addWidget(titulo("Data:"), 0, 0);
    ga->addWidget(edDataAgendamento, 0, 1);
    ga->addWidget(titulo("Hora:"), 1, 0);
    ga->addWidget(edHoraAgendamento, 1, 1);
    ga->addWidget(titulo("Observação:"), 2, 0);
    ga->addWidget(edObservacao, 2, 1);
    ga->setRowStretch(3, 1);
    pcPrincipal->addTab(agenda, "AGENDAMENTO");
    // The schedule page stays hidden until btAgendarClick shows it, which happens for type "D"
    // alone. Both methods address it by index 1, so the tab order is fixed.
    pcPrincipal->setTabVisible(1, false);
    v->addWidget(pcPrincipal, 1);

    // The handlers run inside RunGuarded because Qt does not support exceptions that leave a slot
    // and enter its event loop.
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { NovoRegistro(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btAgendar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAgendarClick(); }); });
    connect(btVendasAnteriores, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btVendasAnterioresClick(); }); });
    connect(btInserirItem, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirItemClick(); }); });
    // The clicked signal is used on purpose: setChecked in MostraPedido does not emit it, so
    // redrawing the order does not start a fee calculation.
    connect(ckNaoCobrarTaxa, &QCheckBox::clicked, this, [this] { RunGuarded([this] { ckNaoCobrarTaxaClick(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // AtualizaBotoes does not disable this button, so the handler itself has to ignore
            // clicks outside editing.
            if (estado_ != TEstado::Editando) return;
            Variant valor;
            if (PesquisaRegistro(this,
                                 " select c.cli_001, c.emp_001, c.cli_002,  c.cli_012,  coalesce(c.cidade_desc, d.cid_002) "
                                 "as cidade  from clientes c  left join cidades d on c.cid_001=d.cid_001 ",
                                 {2, 3, 4}, {"Nome", "Telefone", "Cidade"}, 0, 2,
                                 " c.sit_001=4 and c.emp_001=" + IntToStr(ProjetoAtual().iEmp), valor))
                DefineCliente(valor.AsInteger());
        });
    });
    // editingFinished also fires when the field merely loses focus. Comparing with the current
    // customer avoids loading it again, which would reset a fee typed by hand. Text that is no
    // number counts as 0: with customer 12 on the order it leads to DefineCliente(0) and the "não
    // encontrado" message, with no customer yet it does nothing.
    connect(edCliente, &QLineEdit::editingFinished, this, [this] {
        if (mostrando_ || estado_ != TEstado::Editando) return;
        const int id = StrToIntDef(Trim(S(edCliente->text())), 0);
        if (id != pedido.id_cliente) RunGuarded([this, id] { DefineCliente(id); });
    });
    connect(btEditarCliente, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (!cliente.encontrado || !TelaRegistrada("TfrmDetalheCliente")) return;
            // The register takes its customer as its first argument and opens it for editing.
            auto tela = CriaTela("TfrmDetalheCliente", this, {pedido.id_cliente});
            // The slot is called by name with a direct connection, so it has finished before the
            // form is shown modally.
            QMetaObject::invokeMethod(tela.get(), "btEditarClick", Qt::DirectConnection);
            ExibeModal(*tela, "TfrmDetalheCliente");
            // Address, district and fee may have changed in the form, so the customer is read
            // again and the fee derived from the new data.
            DefineCliente(pedido.id_cliente);
        });
    });
    // Leaving the field looks the product up but inserts nothing; btInserirItemClick does that. An
    // empty field is ignored, which is its state after LimpaProduto.
    connect(edCodigo, &QLineEdit::editingFinished, this, [this] {
        if (mostrando_ || estado_ != TEstado::Editando) return;
        const std::string texto = Trim(S(edCodigo->text()));
        if (!texto.empty()) RunGuarded([this, texto] { ValidaInsercaoProduto(texto); });
    });
    connect(edTaxa, &QLineEdit::editingFinished, this, [this] {
        if (mostrando_ || estado_ != TEstado::Editando || !altera_taxa_) return;
        RunGuarded([this] {
            // A negative fee becomes 0. The typed value stays until AtualizaTaxa next runs, that
            // is until the customer is set again or the "Não cobrar taxa" box is clicked.
            pedido.acrescimo = std::max(0.0, edTaxa->Value());
            AtualizaTotalVenda();
        });
    });
}

// ---- The order row ----

bool TfrmControleDeliveryDetalheVenda::CarregaPedido(int id) {
    // Fills pedido from the database row, then the customer, the lines and the screen. Nulls are
    // turned into 0, empty text or type "D" in the query. When the row does not exist for this
    // company, the state becomes Fechada and false is returned with pedido left as it was.
    TQuery q;
    if (!AbreSQL(q,
                 "select ven_001, coalesce(ven_029, 0) as ven_029, coalesce(cli_001, 0) as cli_001, dat_001_1,"
                 " coalesce(ven_024, 'D') as ven_024, coalesce(ven_007, 0) as ven_007, coalesce(ven_008, 0) as ven_008,"
                 " coalesce(ven_009, 0) as ven_009, sit_001, coalesce(usu_001_1, 0) as usu_001_1,"
                 " coalesce(ven_027, '') as ven_027, coalesce(cpf_cliente, '') as cpf_cliente, b_taxa_entrega,"
                 " coalesce(to_char(data_agendamento, 'DD/MM/YYYY'), '') as data_agendamento,"
                 " coalesce(to_char(hora_agendamento, 'HH24:MI'), '') as hora_agendamento,"
                 " coalesce(id_caixa_abertura, 0) as id_caixa_abertura, coalesce(terminal_abertura, '') as terminal"
                 " from venda where ven_001=:id and emp_001=:emp",
                 {id, ProjetoAtual().iEmp})) {
        estado_ = TEstado::Fechada;
        AtualizaBotoes();
        return false;
    }
    auto f = [&q](const char* n) { return q.FieldByName(n); };
    pedido.ven_001 = f("ven_001").AsInteger();
    pedido.nro_venda = f("ven_029").AsInteger();
    pedido.id_cliente = f("cli_001").AsInteger();
    pedido.data_cadastro = f("dat_001_1").AsDateTime();
    pedido.tipo_venda = f("ven_024").AsString();
    pedido.desconto = f("ven_007").AsFloat();
    pedido.acrescimo = f("ven_008").AsFloat();
    pedido.total_venda = f("ven_009").AsFloat();
    // The test avoids dividing by a zero total. For a positive discount AtualizaTotalVenda works
    // the percentage out again from items and fee.
    pedido.desconto_percent = pedido.total_venda != 0 ? pedido.desconto / pedido.total_venda / 0.01 : 0;
    pedido.sit_001 = f("sit_001").AsInteger();
    pedido.usu_001_1 = f("usu_001_1").AsInteger();
    pedido.observacao = f("ven_027").AsString();
    pedido.cpf_cliente = f("cpf_cliente").AsString();
    pedido.b_taxa_entrega = f("b_taxa_entrega").AsBoolean();
    pedido.data_agendamento = f("data_agendamento").AsString();
    pedido.hora_agendamento = f("hora_agendamento").AsString();
    pedido.id_caixa_abertura = f("id_caixa_abertura").AsInteger();
    pedido.terminal_abertura = f("terminal").AsString();
    id_venda = pedido.ven_001;
    // Only a closed state changes here. An order being edited remains in Editando, which
    // btConfirmarClick relies on when it reloads after the closing window.
    if (estado_ == TEstado::Fechada) estado_ = TEstado::Navegando;
    // Customer and lines must be loaded before MostraPedido, which prints the customer's data and
    // counts the rows of the grid.
    CarregaCliente();
    CarregaItens();
    MostraPedido();
    return true;
}

// Inserts the order row at once, because the lines need its ven_001 as soon as the first product
// is added. The row starts in sit_001 0, the mark by which btCancelarClick knows it may delete the
// whole order and btConfirmarClick knows it must still give it a status.
void TfrmControleDeliveryDetalheVenda::NovoRegistro() {
    const Projeto& p = ProjetoAtual();
    const int emp = p.iEmp;
    TConexao& c = ConexaoPadrao();
    int id = 0, nro = 0;
    // Both numbers are obtained inside the block, so a repeated run takes fresh ones instead of
    // reusing a number that has just collided.
    RepeteEmConflito(c, [&] {
        id = int(ProximoIdBloqueado(c, "venda", "ven_001", {{"emp_001", emp}}));
        // Without numbering per till the visible order number is simply the id.
        nro = id;
        if (numero_por_caixa_) {
            // The shift's order numbers, one after the other whatever the workstation.
            ExecutaSQLParametros("select pg_advisory_xact_lock(hashtext(:chave), :emp)",
                                 {"venda.ven_029.delivery." + IntToStr(p.iIDCaixa), emp}, c);
            // The advisory lock is held until the transaction ends, so two workstations on the
            // same till cannot both read 7 as the highest number and both use 8. The first order
            // of a till finds no rows and gets 0 + 1 = 1.
            BuscaValorInteiro(nro,
                              "select coalesce(max(ven_029), 0) + 1 from venda where emp_001=:emp and  ven_024='D' and "
                              "id_caixa_abertura=:caixa ",
                              {emp, p.iIDCaixa}, "", false);
        }
        ExecutaSQLParametros(
            "insert into venda (ven_001, emp_001, ven_029, ven_002, cli_001, dat_001_1, ven_024, ven_008, ven_009, sit_001,"
            " usu_001_1, id_caixa_abertura, terminal_abertura, b_taxa_entrega, ven_004, ven_023) values (:id, :emp, :nro,"
            " 0, :cli, :dat, :tipo, 0, 0, 0, :usu, :caixa, :terminal, true, localtimestamp, 'N')",
            {id, emp, nro, IdOuNulo(pedido.id_cliente), Clock::Now(), pedido.tipo_venda, p.iUsuario, IdOuNulo(p.iIDCaixa),
             NomeComputador()},
            c);
    });
    // Taken before CarregaPedido refills pedido. DefineCliente is called for it further down, once
    // the state is Editando, because AtualizaTaxa returns without effect in any other state and
    // the fee would not reach the total.
    const int cliente_inicial = pedido.id_cliente;
    estado_ = TEstado::Navegando;
    CarregaPedido(id);
    inserindo_ = true;
    estado_ = TEstado::Editando;
    bloqueio_ = std::make_unique<TBloqueioEdicaoPedido>(emp, id);
    bloqueio_->Bloqueia();
    // A new order is cancelled by deleting it, so copies left from an earlier edit are dropped.
    copia_itens_.Clear();
    copia_opcionais_.Clear();
    if (cliente_inicial > 0) DefineCliente(cliente_inicial);
    AtualizaBotoes();
}

// Takes the schedule and observation from their widgets into pedido and then writes the whole row.
// The rest of pedido must already be current. Because the widgets are read first, text typed on
// the schedule page survives the MostraPedido that follows in AtualizaTotalVenda. Returns false
// without an order id or when EscreveVendaSeAceita reports that the write was not accepted.
bool TfrmControleDeliveryDetalheVenda::PostaPedido() {
    const int emp = ProjetoAtual().iEmp;
    if (pedido.ven_001 <= 0) return false;
    pedido.observacao = S(edObservacao->text()).substr(0, 200);
    // An untouched date field yields "//"; once the slashes and spaces are gone nothing is left,
    // and an empty string is kept, which GravaPedido stores as null. The time works the same way
    // with its colon.
    const std::string data = Trim(StringReplaceAll(S(edDataAgendamento->text()), "/", "")).empty()
                                 ? std::string()
                                 : S(edDataAgendamento->text());
    const std::string hora =
        Trim(StringReplaceAll(S(edHoraAgendamento->text()), ":", "")).empty() ? std::string() : S(edHoraAgendamento->text());
    pedido.data_agendamento = data;
    pedido.hora_agendamento = hora;
    return EscreveVendaSeAceita(ConexaoPadrao(), emp, pedido.ven_001, [&] { GravaPedido(pedido, emp); });
}

// Goes from viewing to editing: lock, reload, copy, and only then the state change. The copies
// made here are what btCancelarClick writes back, so nothing may alter the order before they are
// complete.
bool TfrmControleDeliveryDetalheVenda::btEditarClick() {
    if (estado_ != TEstado::Navegando || pedido.ven_001 <= 0) return false;
    const int emp = ProjetoAtual().iEmp;
    // The lock is tried in a local object and moved into bloqueio_ after it succeeded. If another
    // terminal holds the order, the local object is destroyed on return and the dialog stays in
    // Navegando.
    auto bloqueio = std::make_unique<TBloqueioEdicaoPedido>(emp, pedido.ven_001);
    if (!bloqueio->Bloqueia()) {
        Atencao(kMsgPedidoEmEdicao);
        return false;
    }
    bloqueio_ = std::move(bloqueio);
    // The order as it is now, under the lock, and the copies "Cancelar" puts back.
    CarregaPedido(pedido.ven_001);
    // Selecting every column, and lines of every status, lets the rows be inserted again exactly
    // as they were, including columns and lines that this dialog does not show.
    TQuery itens, opcionais;
    AbreSQL(itens, "select * from vendaitem where ven_001=:venda and emp_001=:emp order by ite_001", {pedido.ven_001, emp});
    CopiaConsulta(itens, copia_itens_);
    AbreSQL(opcionais, "select * from vendaitemopcional where id_venda=:venda and id_empresa=:emp",
            {pedido.ven_001, emp});
    CopiaConsulta(opcionais, copia_opcionais_);
    // Copied after the reload, so it matches the lines and options just read.
    original_ = pedido;
    estado_ = TEstado::Editando;
    inserindo_ = false;
    AtualizaBotoes();
    return true;
}

// Undoes the edit in the database, since lines and totals were saved as they changed and not held
// back until the confirmation. The status decides how: 0 means the order was never confirmed and
// is deleted, otherwise the state from btEditarClick is restored.
void TfrmControleDeliveryDetalheVenda::btCancelarClick() {
    if (estado_ != TEstado::Editando) return;
    const int emp = ProjetoAtual().iEmp;
    const int id = pedido.ven_001;
    if (pedido.sit_001 == 0) {
        // A new order goes with its lines.
        EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
            // The dependent rows are deleted first and the order row last.
            ExecutaSQLParametros(" delete from vendaitem where ven_001=:venda and emp_001=:emp", {id, emp});
            ExecutaSQLParametros("delete from venda_pag_antecipado where id_venda=:venda and id_empresa=:emp", {id, emp});
            ExecutaSQLParametros("delete from venda where ven_001=:venda and emp_001=:emp and sit_001=0", {id, emp});
        });
    } else {
        // The lines, their options and the row as they were at "Editar", in one transaction.
        EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
            // The status is tested in the same transaction before anything is deleted, so an order
            // that has meanwhile left the editable statuses is not rebuilt from old copies.
            ConfereSituacaoVenda(ConexaoPadrao(), emp, id, kPedidoEmAndamento);
            ExecutaSQLParametros(" delete from vendaitem where ven_001=:venda and emp_001=:emp", {id, emp});
            // Lines go in before their options, which refer to them by order and line number. An
            // empty copy is skipped; the order then simply ends up without lines again. The row
            // follows with the totals, customer and status of original_.
            if (copia_itens_.RecordCount() > 0) InsereDataSet(copia_itens_, "vendaitem");
            if (copia_opcionais_.RecordCount() > 0) InsereDataSet(copia_opcionais_, "vendaitemopcional");
            GravaPedido(original_, emp);
        });
    }
    Encerra();
}

void TfrmControleDeliveryDetalheVenda::btExcluirClick() {
    // Deleting is offered while viewing, not while editing; an edit must first be confirmed or
    // cancelled.
    if (estado_ != TEstado::Navegando || pedido.ven_001 <= 0) return;
    if (MessageBox("Confirma a exclusão do registro? Esta ação não pode ser desfeita", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return;
    const int emp = ProjetoAtual().iEmp, id = pedido.ven_001;
    // Under the order's hold and only while it is neither closed nor cancelled: a closing or a
    // finishing at another terminal meanwhile keeps its sale (and its money) whole.
    if (!TBloqueioEdicaoPedido::Livre(emp, id)) {
        Atencao(kMsgPedidoEmEdicao);
        return;
    }
    try {
        if (!EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
                // kVendaAberta is part of the delete itself, so the status is judged at the moment
                // of writing and not by what the screen shows.
                ConfereEscritaVenda(ExecutaSQLParametros(
                    std::string("delete from venda where ven_001=:id and emp_001=:emp and ") + kVendaAberta, {id, emp}));
            }))
            return;
    } catch (const EPgError&) {
        // The database can refuse the delete, for example when other rows still refer to the
        // order. The user may then keep the row and have it set to sit_001 3, under the same
        // status condition. If this is declined, the failure still passes on to the closing lines
        // below.
        if (MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no sistema. "
                       "Gostaria de inativar o item?",
                       "Atenção", DialogIcon::Error, DialogButtons::YesNo) == DialogResult::Yes &&
            !EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
                ConfereEscritaVenda(ExecutaSQLParametros(
                    std::string("update venda set sit_001=3 where ven_001=:id and emp_001=:emp and ") + kVendaAberta,
                    {id, emp}));
            }))
            return;
    }
    // The window stays open, but without a usable order: AtualizaBotoes then leaves "Novo" enabled
    // and turns off the buttons that need a record.
    estado_ = TEstado::Fechada;
    AtualizaBotoes();
}

// Checks the order, runs the closing for type "D", assigns the status, saves and closes the
// dialog. Returns true only when all of it succeeded; PodeFechar uses this to decide whether the
// window may go. Each false return before Encerra leaves the order in editing.
bool TfrmControleDeliveryDetalheVenda::btConfirmarClick() {
    if (estado_ != TEstado::Editando || b_visualizar) return false;
    // The grid stands for the saved lines here, since CarregaItens refills it from the database
    // after a change.
    if (gridItens->rowCount() == 0) {
        Atencao("Não foi informado nenhum item!");
        return false;
    }
    if (pedido.id_cliente <= 0) {
        Atencao("Não foi informado o cliente!");
        if (isVisible()) edCliente->setFocus();
        return false;
    }
    if (pedido.tipo_venda == "D") {
        // The closing window receives just the order id, so what is in pedido and on the schedule
        // page has to be in the database before it opens.
        if (!PostaPedido()) return false;
        int tag = 0;
        {
            TfrmControleDeliveryFechamento fechamento(this, pedido.ven_001, false);
            ExibeModal(fechamento, "TfrmControleDeliveryFechamento");
            tag = fechamento.Tag;
        }
        // Reloaded before the result is looked at, because the closing window works on the stored
        // order and the save further down would otherwise put older values over its changes. A Tag
        // other than 1 means that the closing was not completed.
        CarregaPedido(pedido.ven_001);
        if (tag != 1) return false;
    }
    // An order still in status 0 becomes 8, or 19 when it has a scheduled date. One that already
    // has another status, as after editing an existing order, keeps it.
    if (pedido.sit_001 == 0) pedido.sit_001 = pedido.data_agendamento.empty() ? 8 : 19;
    if (!PostaPedido()) return false;
    Encerra();
    return true;
}

// Common end of confirming and cancelling. encerrando_ is set first so that PodeFechar lets the
// window go without asking. The lock is released here, after the caller's last write, so another
// terminal cannot start editing before the order is stored. accept() is called only for a visible
// window, which lets these methods also be used on a dialog that is not shown.
void TfrmControleDeliveryDetalheVenda::Encerra() {
    encerrando_ = true;
    estado_ = TEstado::Fechada;
    if (bloqueio_) bloqueio_->Libera();
    bloqueio_.reset();
    AtualizaBotoes();
    if (isVisible()) accept();
}

void TfrmControleDeliveryDetalheVenda::btAgendarClick() {
    // Scheduling belongs to type "D"; for other types the button is also hidden by AtualizaBotoes.
    if (pedido.tipo_venda != "D") return;
    pcPrincipal->setTabVisible(1, true);
    pcPrincipal->setCurrentIndex(1);
}

// ---- The customer and the fee ----

void TfrmControleDeliveryDetalheVenda::CarregaCliente() {
    // Starts from an empty record, so a failed lookup leaves encontrado false and nothing of the
    // previous customer behind. The fee is the district's, else the company's default, else 0;
    // coalesce passes over nulls only, so a district fee of 0 stays 0. nro_vendas counts the
    // customer's sales in status 1 plus this one: after 4 of them the label speaks of the 5th
    // purchase.
    cliente = ClientePedido();
    if (pedido.id_cliente <= 0) return;
    TQuery q;
    if (!AbreSQL(q,
                 "select c.cli_002, coalesce(c.cli_012, '') as telefone1, coalesce(c.celular1, c.cli_013, '') as celular1,"
                 " coalesce(c.cep_004, '') as endereco, coalesce(c.cli_008, '') as numero,"
                 " coalesce(b.bai_002, c.cep_003, '') as bairro, coalesce(c.cidade_desc, d.cid_002, '') as cidade,"
                 " coalesce(c.cli_004, '') as cli_004, coalesce(c.pontos_atuais, 0) as pontos_atuais,"
                 " (select count(*) from venda v where v.emp_001 = c.emp_001 and v.cli_001 = c.cli_001 and v.sit_001 = 1)"
                 " + 1 as nro_vendas, coalesce(b.bai_003, e.taxadeliverypadrao, 0) as taxa_delivery"
                 " from clientes c join empresas e on e.emp_001 = c.emp_001"
                 " left join bairro b on b.emp_001 = c.emp_001 and b.bai_001 = c.bai_001"
                 " left join cidades d on d.cid_001 = c.cid_001 where c.emp_001=:emp and c.cli_001=:cli",
                 {ProjetoAtual().iEmp, pedido.id_cliente}))
        return;
    cliente.encontrado = true;
    cliente.nome = q.FieldByName("cli_002").AsString();
    cliente.telefone1 = q.FieldByName("telefone1").AsString();
    cliente.celular1 = q.FieldByName("celular1").AsString();
    cliente.endereco = q.FieldByName("endereco").AsString();
    cliente.endereco_numero = q.FieldByName("numero").AsString();
    cliente.bairro = q.FieldByName("bairro").AsString();
    cliente.cidade = q.FieldByName("cidade").AsString();
    cliente.cli_004 = q.FieldByName("cli_004").AsString();
    cliente.pontos_atuais = q.FieldByName("pontos_atuais").AsInteger();
    cliente.nro_vendas = q.FieldByName("nro_vendas").AsInteger();
    cliente.taxa_delivery = q.FieldByName("taxa_delivery").AsFloat();
}

// Makes id the customer of the order and derives the fee from it. While editing, AtualizaTaxa then
// settles the fee and saves the order; this also happens when the same customer is set again.
void TfrmControleDeliveryDetalheVenda::DefineCliente(int id) {
    pedido.id_cliente = id;
    CarregaCliente();
    if (!cliente.encontrado) {
        // Back to 0, so btConfirmarClick will ask for a customer instead of saving a number that
        // does not exist.
        pedido.id_cliente = 0;
        pedido.acrescimo = 0;
        MostraPedido();
        Atencao("Cliente não encontrado!");
        return;
    }
    pedido.acrescimo = cliente.taxa_delivery;
    // The customer's document is a default: one already on the order is kept, even when the
    // customer changes.
    if (Trim(pedido.cpf_cliente).empty()) pedido.cpf_cliente = cliente.cli_004;
    AtualizaTaxa();
}

void TfrmControleDeliveryDetalheVenda::ckNaoCobrarTaxaClick() {
    if (estado_ != TEstado::Editando) {
        // Outside editing the click has already flipped the box, so the screen is redrawn from
        // pedido to put it back.
        MostraPedido();
        return;
    }
    // The box says "do not charge" while the field says "charge", hence the negation here and in
    // MostraPedido.
    pedido.b_taxa_entrega = !ckNaoCobrarTaxa->isChecked();
    AtualizaTaxa();
}

// Picks the delivery fee and replaces whatever was there, including one typed by hand. No fee at
// all wins; then, with a known customer, the company default if taxa_padrao_ is set, else the
// customer's fee. With a district fee of 7 and a default of 5 the setting gives 5, without it 7.
// When no customer is known the current fee stays.
void TfrmControleDeliveryDetalheVenda::AtualizaTaxa() {
    if (estado_ != TEstado::Editando) return;
    if (!pedido.b_taxa_entrega) {
        pedido.acrescimo = 0;
    } else if (cliente.encontrado) {
        if (taxa_padrao_) {
            double padrao = 0;
            BuscaValorFloat(padrao, "select coalesce(taxadeliverypadrao, 0) from empresas where emp_001=:emp_001",
                            {ProjetoAtual().iEmp}, "", false);
            pedido.acrescimo = padrao;
        } else {
            pedido.acrescimo = cliente.taxa_delivery;
        }
    }
    // The stored fees are not trusted to be positive; a negative one would lower the total.
    pedido.acrescimo = std::max(0.0, pedido.acrescimo);
    AtualizaTotalVenda();
}

// ---- Lines ----

bool TfrmControleDeliveryDetalheVenda::ValidaInsercaoProduto(const std::string& entrada) {
    // Turns what was typed or scanned into produto: finds quantity and code, reads the product,
    // weighs it if needed, settles size and price and fills the input fields. Nothing is written
    // to the order. Three forms are accepted: "2,5*101" is 2.5 of product 101, a scale label
    // supplies its own code and quantity, and a plain code means quantity 1.
    const std::string texto = Trim(entrada);
    if (texto.empty() || estado_ != TEstado::Editando) return false;
    std::string codigo = texto;
    double quantidade = 1;
    bool quantidade_dada = false;
    const size_t estrela = texto.find('*');
    // With an asterisk the text is not tried as a scale label, so the two forms cannot be
    // confused.
    const TEtiquetaBalanca etiqueta = estrela != std::string::npos
                                          ? TEtiquetaBalanca::tbNenhuma
                                          : LeEtiquetaBalanca(texto, LayoutEtiquetaBalanca::Configuracao(), codigo,
                                                              quantidade);
    if (estrela != std::string::npos) {
        if (!LeQuantidade(texto.substr(0, estrela), quantidade)) {
            Atencao("Informações inválidas!");
            return false;
        }
        codigo = Trim(texto.substr(estrela + 1));
        quantidade_dada = true;
    } else if (etiqueta == TEtiquetaBalanca::tbInvalida) {
        Atencao("Informações inválidas!");
        return false;
    } else if (etiqueta == TEtiquetaBalanca::tbValida) {
        // quantidade_dada keeps the scale from being asked and the focus from going to the
        // quantity field, since the quantity is already known.
        quantidade_dada = true;
    }
    const int emp = ProjetoAtual().iEmp;
    TQuery q;
    // The code is compared as text with mat_004, within this company and only for products in
    // sit_001 4. The opcional column tells btInserirItemClick whether to open the options window
    // after the insert.
    if (!AbreSQL(q,
                 std::string("select") + kSqlColunasProdutoMesa +
                     ", exists (select 1 from materiais_opcional mo where mo.id_empresa = m.emp_001 and mo.id_material ="
                     " m.mat_001) as opcional" +
                     kSqlOrigemProdutoMesa + " where m.emp_001 = :emp and m.mat_004::text = :codigo and m.sit_001 = 4",
                 {emp, codigo})) {
        Atencao("Produto não encontrado!");
        return false;
    }
    // Built in a local variable and copied to produto once all steps are done, so a text that is
    // refused or a product that is not found does not leave a half-filled product behind.
    ProdutoPedido p;
    p.id_material = q.FieldByName("id_material").AsInteger();
    p.descricao = q.FieldByName("descricao_old").AsString();
    p.unidade = q.FieldByName("unidade").AsString();
    p.valor_unit = q.FieldByName("valor_unit_old").AsFloat();
    // The list price is kept apart because size, happy hour and price list may change valor_unit.
    // The 70 % rule below starts from it and replaces those prices: with a list price of 20 and
    // 0.5 of a unit the unit price becomes 20 * 0.7 / 0.5 = 28, so the half costs 14, which is 70
    // % of 20.
    p.valor_unit_ref = p.valor_unit;
    p.cod_impressora = q.FieldByName("cod_impressora").AsInteger();
    p.b_venda_tamanho = q.FieldByName("b_venda_tamanho").AsBoolean();
    p.b_peso_balanca = q.FieldByName("b_peso_balanca").AsBoolean();
    p.b_exige_70pc_valor_unit = q.FieldByName("b_exige_70pc_valor_unit").AsBoolean();
    p.b_exige_alterar_preco_venda = q.FieldByName("b_exige_alterar_preco_venda").AsBoolean();
    p.opcional = q.FieldByName("opcional").AsBoolean();
    // For products sold by piece a label quantity below 1 is a count in thousandths: 0.003 stands
    // for 3 pieces.
    if (etiqueta == TEtiquetaBalanca::tbValida && quantidade < 1 && (p.unidade == "UN" || p.unidade == "PC"))
        quantidade *= 1000;
    // A weighed product without a quantity given: the workstation's scale.
    if (p.b_peso_balanca && !quantidade_dada && Logico("CKUTILIZABALANCA")) {
        edQuantidade->setReadOnly(true);
        std::unique_ptr<TDAZaBAL> balanca = CriaBalancaVenda();
        quantidade = PesaProdutoBalanca(*balanca, Inteiro("EDBALANCATIMEOUT"), q.FieldByName("tara_balanca").AsFloat());
        // No usable weight: the product is dropped and the fields are emptied, so it cannot be
        // inserted with the default quantity of 1.
        if (quantidade <= 0) {
            LimpaProduto();
            return false;
        }
        quantidade_dada = true;
    }
    p.quantidade = quantidade;
    if (p.b_venda_tamanho) {
        std::string tamanho, descricao = p.descricao;
        double valor = p.valor_unit;
        // If no size is returned, tamanho stays empty and the product keeps its own description
        // and price.
        if (EscolheTamanhoProduto(this, p.id_material, q, tamanho, descricao, valor)) {
            p.tamanho = tamanho;
            p.descricao = descricao;
            p.valor_unit = valor;
        }
    }
    // The happy hour's price, else the price list's when the workstation uses it.
    PrecoVendaProduto(this, "D", p.id_material, Logico("ckUtilizar_selecao_precos"), p.valor_unit);
    // The 70 % rule: a fraction of a unit costs at least 70 % of a whole one.
    if (exige_70pc_ && p.b_exige_70pc_valor_unit && p.quantidade > 0 && p.quantidade < 0.7)
        p.valor_unit = p.valor_unit_ref * 0.7 / p.quantidade;
    produto = p;
    // mostrando_ tells the field handlers that the program and not the user is changing the
    // screen.
    mostrando_ = true;
    edQuantidade->SetValue(p.quantidade);
    edValorUnit->SetValue(p.valor_unit);
    mostrando_ = false;
    // The price can be typed with the combined right from the constructor or when the product
    // itself demands it. btInserirItemClick looks at this same read-only state to decide whether
    // the field counts.
    edValorUnit->setReadOnly(!(altera_valor_unit_ || p.b_exige_alterar_preco_venda));
    edQuantidade->setReadOnly(false);
    if (!quantidade_dada && isVisible()) edQuantidade->setFocus();
    return true;
}

// Writes produto as a new line, with the quantity and price as they stand in the fields now. The
// promotion is calculated first, then the line is inserted, then the options are offered, and at
// the end the total is recomputed. Returns false, with the product still in the fields, when a
// value is invalid or the write is not accepted.
bool TfrmControleDeliveryDetalheVenda::btInserirItemClick() {
    if (estado_ != TEstado::Editando) return false;
    if (!produto) {
        Atencao("Não foi informado nenhum item a adicionar!");
        if (isVisible()) edCodigo->setFocus();
        return false;
    }
    ProdutoPedido& p = *produto;
    // An emptied field does not mean zero: the value found by ValidaInsercaoProduto is kept. A
    // read-only price is ignored, so the displayed, rounded amount does not replace the exact one.
    if (!edQuantidade->text().isEmpty()) p.quantidade = edQuantidade->Value();
    if (!edValorUnit->isReadOnly() && !edValorUnit->text().isEmpty()) p.valor_unit = edValorUnit->Value();
    // Written as the negation of the valid range so that a value that is not a number fails too,
    // because every comparison with it is false. The price test below works the same way.
    if (!(p.quantidade > 0 && p.quantidade <= 999999)) {
        Atencao("Quantidade inválida!");
        if (isVisible()) edQuantidade->setFocus();
        return false;
    }
    if (!(p.valor_unit > 0 && p.valor_unit <= 99999999)) {
        Atencao("Valor unitário inválido!");
        if (isVisible()) edValorUnit->setFocus();
        return false;
    }
    const int emp = ProjetoAtual().iEmp, id = pedido.ven_001;
    double desconto = 0, total = p.ValorTotal();
    PromocaoDelivery(p.b_venda_tamanho, p.tamanho, p.id_material, p.quantidade, p.valor_unit, desconto, total);
    const bool setenta = p.b_exige_70pc_valor_unit && p.quantidade < 0.7 && exige_70pc_;
    int nro = 0;
    if (!EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
            // Tested inside the write, because the order may have been closed elsewhere since the
            // screen was drawn.
            ConfereSituacaoVenda(ConexaoPadrao(), emp, id, kPedidoEmAndamento);
            nro = InsereLinhaPedido(ConexaoPadrao(), emp, id, p.id_material, p.quantidade, p.valor_unit, total,
                                    S(edObservacaoItem->text()), p.cod_impressora, p.tamanho, p.b_venda_tamanho, 0,
                                    desconto, setenta);
        }))
        return false;
    // The options window needs a stored line, so it opens after the write and receives the number
    // just assigned.
    if (p.opcional) {
        TfrmControleMesaItensAcoes opcoes(this, id, ProjetoAtual().iUsuario, TfrmControleMesaItensAcoes::mdOpcionais,
                                          false, false, nro);
        ExibeModal(opcoes, "TfrmControleMesaItensAcoes");
    }
    AvisaEsoqueMinimo(p.id_material, "D", p.quantidade,
                      [](const std::string& chave) { return LerLogicoExato(chave, ArquivoConfiguracao(), false); });
    LimpaProduto();
    // Runs after the options window, so that whatever was chosen there is already stored when
    // TotalItensVenda is asked for the total.
    AtualizaTotalVenda();
    return true;
}

// Adds the parts of a fractional item, for example the halves of two products, as separate lines
// sharing one item_fracionado number. ExcluiItem later uses that number to remove them together.
// Parts are read and priced before the write begins, so the write itself only numbers and inserts
// them.
void TfrmControleDeliveryDetalheVenda::InsereFracionado(const TDataSet& partes_ds) {
    if (estado_ != TEstado::Editando) return;
    // Moving through a dataset changes its cursor, which the const reference does not allow. The
    // rows stay unchanged, but the caller's dataset is left at its end.
    TDataSet& cds = const_cast<TDataSet&>(partes_ds);
    struct Parte {
        int nro, material, impressora;
        double quantidade, valor_unit, total, desconto;
        std::string observacao, tamanho;
    };
    std::vector<Parte> partes;
    for (cds.First(); !cds.Eof(); cds.Next()) {
        auto f = [&cds](const char* n) { return cds.FieldByName(n); };
        Parte parte{f("nro_item").AsInteger(), f("id_material").AsInteger(), f("cod_impressora").AsInteger(),
                    f("quantidade").AsFloat(),  f("valor_unit").AsFloat(),   f("valor_fracionado").AsFloat(), 0,
                    f("observacao").AsString(), f("tamanho").AsString()};
        // A part counts as sold by size when it carries one; the same test fills b_venda_tamanho
        // in the insert.
        PromocaoDelivery(!parte.tamanho.empty(), parte.tamanho, parte.material, parte.quantidade, parte.valor_unit,
                         parte.desconto, parte.total);
        partes.push_back(parte);
    }
    if (partes.empty()) return;
    const int emp = ProjetoAtual().iEmp, id = pedido.ven_001;
    EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
        TConexao& c = ConexaoPadrao();
        ConfereSituacaoVenda(c, emp, id, kPedidoEmAndamento);
        // The line numbers' lock first: the base line and the group are read under it.
        ProximoIdBloqueado(c, "vendaitem", "ite_001", {{"emp_001", emp}, {"ven_001", id}});
        int base = 0, grupo = 0;
        BuscaValorInteiro(base, "select coalesce(max(ite_001), 0) from vendaitem where ven_001=:v and emp_001=:e ",
                          {id, emp}, "", false);
        BuscaValorInteiro(grupo,
                          "select coalesce(max(item_fracionado), 0)+1 from vendaitem where ven_001=:v and emp_001=:e ",
                          {id, emp}, "", false);
        for (const Parte& parte : partes)
            ExecutaSQLParametros(
                "insert into vendaitem (emp_001, ven_001, mat_001, ite_002, ite_003, ite_005, ite_006, ite_001, ite_013,"
                " ite_012, sit_001, ite_011, ite_008, tamanho, b_venda_tamanho, item_fracionado, quantidade_impressao,"
                " desconto, b_70pc_valor_unit) values (:emp, :venda, :mat, :qtd, :valor, :total, :obs, :nro, :imp, 'N', 4,"
                " 'N', 'N', :tam, :btam, :grupo, :qtd2, :desconto, false)",
                {emp, id, parte.material, parte.quantidade, parte.valor_unit, parte.total,
                 parte.observacao.substr(0, 200), base + parte.nro, parte.impressora, TextoOuNulo(parte.tamanho),
                 !parte.tamanho.empty(), grupo, parte.quantidade, parte.desconto});
    });
    AtualizaTotalVenda();
}

// Removes one line or, for a fractional item, its whole group, after confirmation. A group is not
// broken up, because its lines are the parts of a single item.
void TfrmControleDeliveryDetalheVenda::ExcluiItem(int nro_item) {
    if (estado_ != TEstado::Editando || b_visualizar) return;
    // Stricter than kPedidoEmAndamento: in status 6 an order can still be edited, but its lines
    // are not deleted here.
    if (pedido.sit_001 != 0 && pedido.sit_001 != 8 && pedido.sit_001 != 19) return;
    if (MessageBox("Deseja exluir o registro? Esta ação não pode ser desfeita", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return;
    const int emp = ProjetoAtual().iEmp, id = pedido.ven_001;
    // Stays 0 when the line has no group or does not exist, and the delete then goes by the line
    // number.
    int grupo = 0;
    BuscaValorInteiro(grupo, "select coalesce(item_fracionado, 0) from vendaitem where ven_001=:v and emp_001=:e and ite_001=:i",
                      {id, emp, nro_item}, "", false);
    if (grupo > 0 &&
        MessageBox("Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. Deseja "
                   "continuar?",
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return;
    EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
        ConfereSituacaoVenda(ConexaoPadrao(), emp, id, kPedidoEmAndamento);
        if (grupo > 0)
            ExecutaSQLParametros("delete from vendaitem where ven_001=:v and emp_001=:e and item_fracionado=:g",
                                 {id, emp, grupo});
        else
            ExecutaSQLParametros("delete from vendaitem where ven_001=:v and emp_001=:e and ite_001=:i", {id, emp, nro_item});
    });
    LimpaProduto();
    AtualizaTotalVenda();
}

// Recomputes the totals from the stored lines, so callers must have written their changes already.
// With items of 110, a fee of 10 and a discount of 5 the base is 120, the percentage 5 / 120 * 100
// = 4.1667, the discount comes back as 5.00 and the total is 115. A positive discount thus keeps
// its amount while the percentage follows the base. With a base of 0 both become 0 and do not
// return when items are added later.
void TfrmControleDeliveryDetalheVenda::AtualizaTotalVenda() {
    if (estado_ != TEstado::Editando) return;
    pedido.total_itens = TotalItensVenda(pedido.ven_001);
    // A positive discount is kept as its percentage of the items and the fee.
    const double base = pedido.total_itens + pedido.acrescimo;
    if (pedido.desconto > 0) pedido.desconto_percent = base > 0 ? pedido.desconto / base * 100 : 0;
    pedido.desconto = RoundHalfEven(base * pedido.desconto_percent / 100, 2);
    pedido.total_venda = pedido.acrescimo + pedido.total_itens - pedido.desconto;
    // The order is fixed: PostaPedido picks up the typed schedule fields before MostraPedido
    // overwrites them, and CarregaItens refills the grid before MostraPedido counts its rows.
    PostaPedido();
    CarregaItens();
    MostraPedido();
}

// Forgets the pending product and locks quantity and price until ValidaInsercaoProduto accepts the
// next one. The focus returns to the code field, ready for another product.
void TfrmControleDeliveryDetalheVenda::LimpaProduto() {
    produto.reset();
    mostrando_ = true;
    edCodigo->clear();
    edObservacaoItem->clear();
    edQuantidade->clear();
    edValorUnit->clear();
    mostrando_ = false;
    edQuantidade->setReadOnly(true);
    edValorUnit->setReadOnly(true);
    if (isVisible()) edCodigo->setFocus();
}

void TfrmControleDeliveryDetalheVenda::CarregaItens() {
    TQuery q;
    // The stored size letter is replaced by the company's own name for that size, and the options
    // of a line are gathered into one text, so each line gives one row. Lines in statuses 0 to 3
    // are left out of the grid and therefore of the item count.
    AbreSQL(q,
            "select vi.ite_001, m.mat_003, case when vi.b_venda_tamanho then case vi.tamanho when 'P' then t.tamanho_p"
            " when 'M' then t.tamanho_m when 'G' then t.tamanho_g when 'GG' then t.tamanho_gg when 'E' then"
            " t.tamanho_extra end end as tamanho, vi.ite_002, vi.ite_003, coalesce(vi.desconto, 0) as desconto,"
            " vi.ite_005, coalesce(vi.ite_006, '') as ite_006,"
            " (select string_agg('Opcional: ' || o.descricao || ' ' || to_char(o.valor, 'FM999990D00'), ', ')"
            "  from vendaitemopcional vo join opcional o on o.id_empresa = vo.id_empresa and o.id_opcional = vo.id_opcional"
            "  where vo.id_empresa = vi.emp_001 and vo.id_venda = vi.ven_001 and vo.id_vendaitem = vi.ite_001) as opcionais"
            " from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
            " left join desc_tamanho_material t on t.id_empresa = vi.emp_001"
            " where vi.ven_001=:venda and vi.emp_001=:emp and vi.sit_001 not in (0, 1, 2, 3) order by vi.ite_001",
            {pedido.ven_001, ProjetoAtual().iEmp});
    gridItens->setRowCount(0);
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = gridItens->rowCount();
        gridItens->insertRow(r);
        const std::string obs = q.FieldByName("ite_006").AsString();
        const std::string opcionais = q.FieldByName("opcionais").AsString();
        // Observation and options share the last column; " | " is put between them only when both
        // exist.
        std::string detalhe = obs.empty() ? std::string() : "Observações: " + obs;
        if (!opcionais.empty()) detalhe += (detalhe.empty() ? "" : " | ") + opcionais;
        const std::vector<std::string> colunas{q.FieldByName("ite_001").AsString(),
                                               q.FieldByName("mat_003").AsString(),
                                               q.FieldByName("tamanho").AsString(),
                                               FormatFloat("0.000", q.FieldByName("ite_002").AsFloat()),
                                               Dinheiro(q.FieldByName("ite_003").AsFloat()),
                                               Dinheiro(q.FieldByName("desconto").AsFloat()),
                                               Dinheiro(q.FieldByName("ite_005").AsFloat()),
                                               detalhe};
        // The table takes ownership of the items and deletes them when the rows are cleared.
        for (size_t c = 0; c < colunas.size(); ++c) gridItens->setItem(r, int(c), new QTableWidgetItem(Q(colunas[c])));
    }
}

// Copies pedido and cliente to the screen and never the other way round. What the user typed on
// the schedule page must be in pedido before this call or it is lost; PostaPedido sees to that.
void TfrmControleDeliveryDetalheVenda::MostraPedido() {
    // Held for the whole redraw so that the editingFinished handlers do not take these changes for
    // input.
    mostrando_ = true;
    lblNroVenda->setText(Q("Pedido: " + IntToStr(pedido.nro_venda)));
    edCliente->setText(pedido.id_cliente > 0 ? Q(IntToStr(pedido.id_cliente)) : QString());
    lblNomeCliente->setText(Q(cliente.nome));
    lblEndereco->setText(cliente.encontrado ? Q(cliente.endereco + ", " + cliente.endereco_numero + " - " + cliente.bairro +
                                                " - " + cliente.cidade + "  " + cliente.telefone1)
                                            : QString());
    lblCompras->setText(Q(Format("Esta é a %dª compra do cliente", {cliente.encontrado ? cliente.nro_vendas : 0})));
    lblPontos->setText(Q(Format("O cliente possui %d pontos", {cliente.encontrado ? cliente.pontos_atuais : 0})));
    lblTotalItens->setText(Q(Format("Total de %d itens", {gridItens->rowCount()})));
    lblTotalVenda->setText(Q("Total: " + Dinheiro(pedido.total_venda)));
    ckNaoCobrarTaxa->setChecked(!pedido.b_taxa_entrega);
    edTaxa->SetValue(pedido.acrescimo);
    edObservacao->setText(Q(pedido.observacao));
    edDataAgendamento->setText(Q(pedido.data_agendamento));
    edHoraAgendamento->setText(Q(pedido.hora_agendamento));
    mostrando_ = false;
    AtualizaBotoes();
}

// Derives what may be used from estado_, the presence of a record and b_visualizar, so it has to
// run after each change of state. In view-only mode all the buttons listed are off whatever the
// state.
void TfrmControleDeliveryDetalheVenda::AtualizaBotoes() {
    const bool aberta = estado_ != TEstado::Fechada;
    const bool editando = estado_ == TEstado::Editando;
    const bool registro = aberta && pedido.ven_001 > 0;
    if (b_visualizar) {
        HabilitaControles({btNovo, btEditar, btExcluir, btConfirmar, btCancelar, btAgendar, btVendasAnteriores,
                           btEditarCliente, btInserirItem},
                          false);
    } else {
        btNovo->setEnabled(!editando);
        btEditar->setEnabled(!editando && registro);
        btExcluir->setEnabled(!editando && registro);
        btAgendar->setEnabled(registro && pedido.tipo_venda == "D");
        btConfirmar->setEnabled(editando);
        btCancelar->setEnabled(editando);
        btInserirItem->setEnabled(editando);
        btVendasAnteriores->setEnabled(editando);
        btEditarCliente->setEnabled(cliente.encontrado);
    }
    btAgendar->setVisible(pedido.tipo_venda == "D");
    // The fee needs the workstation setting in addition to editing; its handler tests altera_taxa_
    // again before taking the value.
    edTaxa->setReadOnly(!(editando && altera_taxa_));
    ckNaoCobrarTaxa->setEnabled(editando && !b_visualizar);
    edCliente->setReadOnly(!editando || b_visualizar);
    edCodigo->setReadOnly(!editando || b_visualizar);
}

// Opens the line actions window in the given mode for the order as a whole, with 0 where
// btInserirItemClick passes a line number. The total is recomputed whatever the outcome, since the
// window may have changed discounts or options.
void TfrmControleDeliveryDetalheVenda::AbreItensAcoes(int modo) {
    if (estado_ != TEstado::Editando || gridItens->rowCount() == 0) return;
    TfrmControleMesaItensAcoes acoes(this, pedido.ven_001, ProjetoAtual().iUsuario, modo, false, false, 0);
    ExibeModal(acoes, "TfrmControleMesaItensAcoes");
    AtualizaTotalVenda();
}

// ---- Previous orders ----

void TfrmControleDeliveryDetalheVenda::btVendasAnterioresClick() {
    if (estado_ != TEstado::Editando || b_visualizar) return;
    TfrmControleDeliveryVendaAnterior anterior(this, pedido.id_cliente, pedido.ven_001);
    ExibeModal(anterior, "TfrmControleDeliveryVendaAnterior");
    // Tag 1 marks a confirmed choice; otherwise nothing is copied. Simple lines and parts of
    // fractional items arrive in separate lists because RepeteItens numbers their groups
    // differently.
    if (anterior.Tag != 1) return;
    std::vector<ItemVenda> simples, fracionados;
    for (const auto& i : anterior.ItensSelecionados) simples.push_back({i.id_venda, i.item_venda, i.item_fracionado, i.possui_opcional});
    for (const auto& i : anterior.ItensSelecionadosFracionados)
        fracionados.push_back({i.id_venda, i.item_venda, i.item_fracionado, i.possui_opcional});
    RepeteItens(simples, fracionados);
}

// Copies lines of earlier sales into this order with their quantity, size, observation and
// options, but at the product's current price and without the old discount. All lines go in within
// one write. Returns whether it was accepted; the totals and the grid are refreshed in either
// case.
bool TfrmControleDeliveryDetalheVenda::RepeteItens(const std::vector<ItemVenda>& simples,
                                                   const std::vector<ItemVenda>& fracionados) {
    const int emp = ProjetoAtual().iEmp, id = pedido.ven_001;
    // The picked lines of one group of earlier sales: (sale, line) pairs as parameters, read in
    // earlier sale, group and line order so each group's lines come together.
    auto le = [&](const std::vector<ItemVenda>& itens, TQuery& q) {
        // The two lists run in parallel and unnest joins them by position: "10,10,12" and "1,3,2"
        // give the pairs (10,1), (10,3) and (12,2). The join with venda also requires the sale to
        // belong to the customer of this order, so other lines are not returned.
        std::string vendas, linhas;
        for (const ItemVenda& i : itens) {
            vendas += (vendas.empty() ? "" : ",") + IntToStr(i.id_venda);
            linhas += (linhas.empty() ? "" : ",") + IntToStr(i.item_venda);
        }
        AbreSQL(q,
                "select vi.ven_001, vi.ite_001, vi.mat_001, vi.ite_002, m.mat_008, m.valor_tam_p, m.valor_tam_m,"
                " m.valor_tam_g, m.valor_tam_gg, m.valor_tam_extra, coalesce(vi.ite_006, '') as ite_006,"
                " coalesce(vi.ite_013, 0) as ite_013, coalesce(vi.tamanho, '') as tamanho, coalesce(vi.b_venda_tamanho,"
                " false) as b_venda_tamanho, coalesce(vi.item_fracionado, 0) as item_fracionado,"
                " exists (select 1 from vendaitemopcional o where o.id_empresa = vi.emp_001 and o.id_venda = vi.ven_001"
                " and o.id_vendaitem = vi.ite_001) as possui_opcional"
                " from vendaitem vi join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
                " join unnest(string_to_array(:vendas, ',')::int[], string_to_array(:linhas, ',')::int[]) as p(venda, item)"
                " on p.venda = vi.ven_001 and p.item = vi.ite_001"
                " join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001 and v.cli_001 = :cliente"
                " where vi.emp_001 = :emp order by vi.ven_001, vi.item_fracionado, vi.ite_001",
                {vendas, linhas, pedido.id_cliente, emp});
    };
    // Takes the price from the product as it is now. A product sold by size uses the column of its
    // size, and a letter other than P, M, G or GG falls to valor_tam_extra.
    auto preco = [](TQuery& q) {
        if (!q.FieldByName("b_venda_tamanho").AsBoolean()) return q.FieldByName("mat_008").AsFloat();
        const std::string t = q.FieldByName("tamanho").AsString();
        const char* coluna = t == "P" ? "valor_tam_p" : t == "M" ? "valor_tam_m" : t == "G" ? "valor_tam_g"
                             : t == "GG" ? "valor_tam_gg" : "valor_tam_extra";
        return q.FieldByName(coluna).AsFloat();
    };
    const bool ok = EscreveVendaSeAceita(ConexaoPadrao(), emp, id, [&] {
        TConexao& c = ConexaoPadrao();
        ConfereSituacaoVenda(c, emp, id, kPedidoEmAndamento);
        // Takes the lock on the line numbers, so the highest line and group read next cannot be
        // used by another insert meanwhile. The number it returns is not needed.
        ProximoIdBloqueado(c, "vendaitem", "ite_001", {{"emp_001", emp}, {"ven_001", id}});
        int linha = 0, grupo = 0;
        BuscaValorInteiro(linha, "select coalesce(Max(ite_001),0)+1 from vendaitem where ven_001=:v and emp_001=:e",
                          {id, emp}, "", false);
        BuscaValorInteiro(grupo, "select coalesce(Max(item_fracionado),0)+1 from vendaitem where ven_001=:v and emp_001=:e",
                          {id, emp}, "", false);
        auto copia = [&](const std::vector<ItemVenda>& itens, bool fracionado) {
            if (itens.empty()) return;
            TQuery q;
            le(itens, q);
            // No sale has the id -1, so the first row is recognised and keeps the group number
            // just read instead of skipping one.
            std::pair<int, int> anterior{-1, -1};
            for (q.First(); !q.Eof(); q.Next()) {
                if (fracionado) {
                    const std::pair<int, int> atual{q.FieldByName("ven_001").AsInteger(),
                                                    q.FieldByName("item_fracionado").AsInteger()};
                    // A new group starts when the earlier sale or its group changes, which works
                    // because the query is ordered by both. With grupo at 3, rows of (10,1),
                    // (10,1) and (10,2) are stored in groups 3, 3 and 4.
                    if (anterior.first >= 0 && atual != anterior) ++grupo;
                    anterior = atual;
                }
                // The total is rounded to cents from the current price: 0.5 at 25.50 gives 12.75.
                const double quantidade = q.FieldByName("ite_002").AsFloat(), valor = preco(q);
                ExecutaSQLParametros(
                    "insert into vendaitem (emp_001, ven_001, mat_001, ite_002, ite_003, ite_005, ite_006, ite_001,"
                    " ite_013, ite_012, sit_001, ite_011, ite_008, tamanho, b_venda_tamanho, item_fracionado,"
                    " quantidade_impressao, desconto, b_70pc_valor_unit) values (:emp, :venda, :mat, :qtd, :valor,"
                    " :total, :obs, :nro, :imp, 'N', 4, 'N', 'N', :tam, :btam, :grupo, :qtd2, 0, false)",
                    {emp, id, q.FieldByName("mat_001").AsInteger(), quantidade, valor, RoundHalfEven(quantidade * valor, 2),
                     q.FieldByName("ite_006").AsString(), linha, q.FieldByName("ite_013").AsInteger(),
                     TextoOuNulo(q.FieldByName("tamanho").AsString()), q.FieldByName("b_venda_tamanho").AsBoolean(),
                     fracionado ? Variant(grupo) : Variant(Null), quantidade});
                // The options are copied after their line and attached to its new number; the old
                // sale and line serve only to find them.
                if (q.FieldByName("possui_opcional").AsBoolean())
                    ExecutaSQLParametros(
                        " insert into vendaitemopcional (id_venda, id_vendaitem, id_empresa, id_opcional)  (select :nova,"
                        " :nro, id_empresa, id_opcional from vendaitemopcional   where id_venda=:antiga and"
                        " id_vendaitem=:item and id_empresa=:emp ) ",
                        {id, linha, q.FieldByName("ven_001").AsInteger(), q.FieldByName("ite_001").AsInteger(), emp});
                ++linha;
            }
        };
        // Both calls continue the same linha counter, so the numbers stay distinct; the simple
        // lines follow and are stored with a null group.
        copia(fracionados, true);
        copia(simples, false);
    });
    AtualizaTotalVenda();
    return ok;
}

// ---- Keys and closing ----

void TfrmControleDeliveryDetalheVenda::keyPressEvent(QKeyEvent* event) {
    // Handles the shortcuts shown in lblTeclas. A shortcut counts as handled even when the state
    // does not allow it, so it goes no further; other keys are passed to QDialog, where Esc leads
    // to reject() and from there to PodeFechar.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool editando = estado_ == TEstado::Editando && !b_visualizar;
    bool tratada = true;
    RunGuarded([&] {
        if (ctrl && event->key() == Qt::Key_D) {
            if (gridItens->rowCount() == 0)
                Atencao("Esta venda não possui itens!");
            else
                AbreItensAcoes(TfrmControleMesaItensAcoes::mdDesconto);
            return;
        }
        switch (event->key()) {
            case Qt::Key_F2:
                if (editando) {
                    Variant valor;
                    if (PesquisaRegistro(this,
                                         " SELECT MAT.MAT_001,  MAT.MAT_004,  MAT.MAT_003,  CAT.CAT_002,  UNI.UNI_002,  "
                                         "MAT.MAT_008  FROM MATERIAIS MAT  LEFT OUTER JOIN UNIDADES UNI ON (UNI.EMP_001 = "
                                         "MAT.EMP_001) AND (UNI.UNI_001 = MAT.UNI_001)  LEFT OUTER JOIN CATEGORIA CAT ON "
                                         "(CAT.EMP_001 = MAT.EMP_001) AND (CAT.CAT_001 = MAT.CAT_001)",
                                         {1, 2, 3, 4, 5}, {"Código", "Produto", "Categoria", "Unidade", "Preço"}, 1, 1,
                                         " mat.sit_001=4 and MAT.emp_001=" + IntToStr(ProjetoAtual().iEmp), valor)) {
                        // The search result is treated like a typed code and goes through the same
                        // checks.
                        edCodigo->setText(Q(valor.AsString()));
                        ValidaInsercaoProduto(valor.AsString());
                    }
                }
                break;
            case Qt::Key_F4:
                if (editando) AbreItensAcoes(TfrmControleMesaItensAcoes::mdOpcionais);
                break;
            case Qt::Key_F5:
                if (editando) AbreItensAcoes(TfrmControleMesaItensAcoes::mdObservacao);
                break;
            case Qt::Key_F6:
                if (editando && btConfirmar->isEnabled()) btConfirmarClick();
                break;
            case Qt::Key_F8:
                // No test of editando here: the method checks the state itself, and so does
                // AbreItensAcoes for Ctrl+D.
                btVendasAnterioresClick();
                break;
            case Qt::Key_F11:
                if (editando) {
                    TfrmVendaItemFracionado dlg(this, altera_valor_unit_, fracionado_maior_valor_, fracionado_70pc_categoria_);
                    ExibeModal(dlg, "TfrmVendaItemFracionado");
                    // Tag 1 means that the composition was confirmed; its parts are then read from
                    // the dialog's own dataset, which must still exist at this point.
                    if (dlg.Tag == 1) InsereFracionado(dlg.cdsItens);
                }
                break;
            default:
                tratada = false;
        }
    });
    if (!tratada) QDialog::keyPressEvent(event);
}

void TfrmControleDeliveryDetalheVenda::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starts on the order page, at the product code when a customer is already set, otherwise at
    // the customer field.
    pcPrincipal->setCurrentIndex(0);
    (pedido.id_cliente > 0 ? edCodigo : edCliente)->setFocus();
}

// Leaving an order being edited asks first: Yes confirms it, No cancels it, Cancel stays.
bool TfrmControleDeliveryDetalheVenda::PodeFechar() {
    // Nothing is pending in these cases, so the window may close without a question, and a lock
    // still held is released.
    if (encerrando_ || estado_ != TEstado::Editando || b_visualizar) {
        if (bloqueio_) bloqueio_->Libera();
        return true;
    }
    const DialogResult r = MessageBox("Esta venda não foi salva, gostaria de salvá-la?", "Atenção", DialogIcon::Question,
                                      DialogButtons::YesNoCancel);
    // Stays false if confirming is refused or an error interrupts either path, so the window
    // remains open with the order still there.
    bool fechar = false;
    RunGuarded([&] {
        if (r == DialogResult::Yes) {
            fechar = btConfirmarClick();
        } else if (r == DialogResult::No) {
            btCancelarClick();
            fechar = true;
        }
    });
    return fechar;
}

// For a visible dialog QDialog::closeEvent itself calls reject(), so PodeFechar can run twice.
// After Yes or No the question is not repeated, because Encerra has already set encerrando_.
void TfrmControleDeliveryDetalheVenda::closeEvent(QCloseEvent* event) {
    if (PodeFechar())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Esc reaches the dialog here without a close event, so the same question has to be asked on this
// path.
void TfrmControleDeliveryDetalheVenda::reject() {
    if (PodeFechar()) QDialog::reject();
}

}  // namespace vantre
