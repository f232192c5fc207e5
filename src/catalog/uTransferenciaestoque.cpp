/*
 * Moves stock between two sectors of the current company and lists past moves by day. A chosen
 * product or ingredient is checked against the origin sector's list and added to an in-memory
 * batch, which holds everything the confirmation needs: ids, names, quantity and type. Confirming
 * turns each batch row into two stock movements that share one moment, then empties the batch,
 * previews a text receipt and refreshes both tabs. That shared moment is what the history groups
 * by and what the item query matches. The form alternates between idle and editing through Estado,
 * and the item list must match the chosen type and origin before a code is looked up.
 */
#include "catalog/uTransferenciaestoque.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QEvent>
#include <QTabWidget>
#include <QTimer>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "catalog/LoteEstoque.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/printing/TextoTicket.h"
#include "shell/printing/uVisualizaRelatorioTexto.h"
#include "shell/venda/uEstoque.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Inclusive upper limit of one item: 9999 passes, 9999.001 is refused.
constexpr double kQuantidadeMaxima = 9999;
constexpr const char* kFimLinha = "\r\n";

// The explicit length converts the whole string, without stopping at an embedded null character.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The receipt's width: COLUNAS of the cash register role's printer settings, 48 without them.
int ColunasImpressoraCaixa() {
    // A missing file, or one whose existence cannot be checked, gives 48: the error_code overload
    // of exists returns false instead of throwing.
    const std::filesystem::path conf = ProgramFolder::File("CONF/IMP_CAIXA.xml");
    std::error_code ec;
    const int colunas = std::filesystem::exists(conf, ec) ? LerInteiroXML("COLUNAS", conf.string(), 48) : 48;
    // Widths of 14 or less fall back to 48 because the receipt heading pads with colunas - 14
    // spaces. A negative result cast to size_t would ask for an enormous string; 15 is the
    // narrowest width accepted and leaves one space.
    return colunas > 14 ? colunas : 48;
}

// Any time of day in `dia` is dropped before `hora` is added, so the two fields of the screen
// cannot add up to a later day. Seconds and milliseconds are carried along, since the history
// tells transfers apart by the full moment.
TDateTime MomentoDe(TDateTime dia, const QTime& hora) {
    return DateOf(dia) + EncodeTime(hora.hour(), hora.minute(), hora.second(), hora.msec()).Value;
}

// Inverse of MomentoDe for the time part; the date is ignored.
QTime HoraDe(TDateTime momento) {
    const DateParts p = DecodeDateTime(momento);
    return QTime(p.Hour, p.Minute, p.Second, p.Millisecond);
}

}  // namespace

// Builds the receipt as one string, with the slash tags embedded as layout commands among the
// printed text. It depends on its arguments alone, so the caller can empty the batch afterwards.
// `colunas` must be at least 14, which ColunasImpressoraCaixa ensures for this form.
std::string TextoReciboTransferencia(int colunas, const std::string& origem, const std::string& destino,
                                     const std::string& responsavel, TDateTime momento,
                                     const std::vector<ItemReciboTransferencia>& itens) {
    std::string t = "</zera></linha_simples>";
    t += kFimLinha;
    t += "</ce>TRANSFERÊNCIA DE ESTOQUE";
    t += kFimLinha;
    t += "</linha_simples>";
    t += kFimLinha;
    t += "</ae>ORIGEM: " + origem + kFimLinha;
    t += "DESTINO: " + destino + kFimLinha;
    t += "RESPONSÁVEL: " + responsavel + kFimLinha;
    t += "DATA: " + FormatDateTime("dd/mm/yyyy hh:nn", momento) + kFimLinha;
    t += std::string("</linha_simples>") + kFimLinha;
    // The two headings take 4 and 10 characters, so the padding fills the line exactly: with 48
    // columns, 4 + 34 + 10 = 48.
    t += "ITEM" + std::string(size_t(colunas - 14), ' ') + "QUANTIDADE" + kFimLinha;
    t += std::string("</linha_simples>") + kFimLinha;
    // Each item fills the same width as the heading: with 48 columns, 37 for the description and
    // 11 for the quantity, which ends under the last letter of QUANTIDADE.
    for (const auto& i : itens)
        t += AlinhaTexto(i.descricao, "E", colunas - 11, " ") + AlinhaTexto(FormatFloat("0.000", i.quantidade), "D", 11, " ") +
             kFimLinha;
    // Blank lines leave room to sign above the signature caption.
    for (int i = 0; i < 6; ++i) t += kFimLinha;
    t += "</linha_simples>                 ASSINATURA </corte_total>";
    return t;
}

// Builds both tabs, connects the handlers and leaves the form idle with no sector chosen. The item
// list is not needed until btNovoClick loads it.
TfrmTransferenciaestoque::TfrmTransferenciaestoque(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmTransferenciaestoque");
    setWindowTitle("TRANSFERÊNCIA DE ESTOQUE");
    // The permission is checked ahead of the data set and the widgets, so a refusal stops the
    // opening before there is anything to use.
    if (!ConfirmacaoSenha("b_permite_transferencia_estoque", id_usuario)) Abort();
    // Kept for the receipt, which prints this name as the person responsible.
    BuscaValorString(nome_usuario, "select usu_002 from usuarios where usu_001 = :id", {id_usuario}, "", false);

    // The pending batch. The ids and tipo_material feed the stock movements, while the names and
    // totals feed the grid and the receipt. Nothing reaches the database from here until
    // btConfirmarClick.
    cdsProdutostransferidos = TMemDataSet({{"codigo", TFieldType::String, 40},
                                           {"descricao", TFieldType::String, 50},
                                           {"id_estoque_origem", TFieldType::Integer},
                                           {"id_estoque_destino", TFieldType::Integer},
                                           {"estoque_origem", TFieldType::String, 50},
                                           {"estoque_destino", TFieldType::String, 50},
                                           {"qtd_estoque_transferido", TFieldType::Float},
                                           {"valor_total_produto", TFieldType::Float},
                                           {"id_produto", TFieldType::Integer},
                                           {"tipo_material", TFieldType::String, 1},
                                           {"utiliza_combo", TFieldType::Boolean}});

    auto* raiz = new QVBoxLayout(pnPrincipal);
    pgTransferencia = new QTabWidget(pnPrincipal);
    pgTransferencia->setObjectName("pgTransferencia");
    raiz->addWidget(pgTransferencia);

    // ---- the transfer
    auto* aba = new QWidget(pgTransferencia);
    auto* v = new QVBoxLayout(aba);
    auto* topo = new QGridLayout;
    // The values M and C are the same ones the item queries return as tipo_material, and
    // ListaAtual picks the query by them.
    rgTipoestoque = new TRadioGroup("TIPO ESTOQUE", {{"PRODUTOS", "M"}, {"INGREDIENTES", "C"}}, 2, aba);
    rgTipoestoque->setObjectName("rgTipoestoque");
    cbsetororigem = new QComboBox(aba);
    cbsetororigem->setObjectName("cbsetororigem");
    cbsetordestino = new QComboBox(aba);
    cbsetordestino->setObjectName("cbsetordestino");
    dtpData = new TDateEdit(aba);
    dtpData->setObjectName("dtpData");
    dtpData->setFixedWidth(110);
    dtTime = new QTimeEdit(aba);
    dtTime->setObjectName("dtTime");
    dtTime->setDisplayFormat("HH:mm");
    topo->addWidget(rgTipoestoque, 0, 0, 2, 1);
    topo->addWidget(new QLabel("SETOR ORIGEM", aba), 0, 1);
    topo->addWidget(new QLabel("SETOR DESTINO", aba), 0, 2);
    topo->addWidget(new QLabel("DATA", aba), 0, 3);
    topo->addWidget(new QLabel("HORA", aba), 0, 4);
    topo->addWidget(cbsetororigem, 1, 1);
    topo->addWidget(cbsetordestino, 1, 2);
    topo->addWidget(dtpData, 1, 3);
    topo->addWidget(dtTime, 1, 4);
    topo->setColumnStretch(1, 1);
    topo->setColumnStretch(2, 1);
    v->addLayout(topo);

    auto* gbProdutos = new QGroupBox("PRODUTOS", aba);
    auto* vp = new QVBoxLayout(gbProdutos);
    auto* linha = new QHBoxLayout;
    edCodProduto = new QLineEdit(gbProdutos);
    edCodProduto->setObjectName("edCodProduto");
    edCodProduto->setMaxLength(50);
    edCodProduto->setFixedWidth(140);
    btBuscaProduto = new QPushButton("...", gbProdutos);
    btBuscaProduto->setObjectName("btBuscaProduto");
    // Without this, Qt lets Enter in a field of a dialog press an auto-default button.
    btBuscaProduto->setAutoDefault(false);
    lbDescricao = new QLabel(gbProdutos);
    lbDescricao->setObjectName("lbDescricao");
    edQuantidade = new TMoneyEdit(gbProdutos, 3);
    edQuantidade->setObjectName("edQuantidade");
    edQuantidade->setFixedWidth(110);
    // Routes the field's focus events to eventFilter, which supplies the starting quantity of 1.
    edQuantidade->installEventFilter(this);
    btInserir = new QPushButton("+", gbProdutos);
    btInserir->setObjectName("btInserir");
    btInserir->setToolTip("Inserir item");
    btInserir->setAutoDefault(false);
    linha->addWidget(new QLabel("CÓDIGO PRODUTO", gbProdutos));
    linha->addWidget(edCodProduto);
    linha->addWidget(btBuscaProduto);
    linha->addWidget(lbDescricao, 1);
    linha->addWidget(new QLabel("QUANTIDADE", gbProdutos));
    linha->addWidget(edQuantidade);
    linha->addWidget(btInserir);
    vp->addLayout(linha);
    grItens = new TDataGrid(gbProdutos);
    grItens->setObjectName("grItens");
    vp->addWidget(grItens);
    v->addWidget(gbProdutos, 1);

    auto* gbDetalhes = new QGroupBox("DETALHES DA TRANSFERÊNCIA", aba);
    auto* vd = new QVBoxLayout(gbDetalhes);
    grTransferidos = new TDataGrid(gbDetalhes);
    grTransferidos->setObjectName("grTransferidos");
    // The grid shows the batch directly, but it has to be told of changes: each place that
    // appends, deletes or empties rows calls Model().Reload() afterwards.
    grTransferidos->SetDataSet(cdsProdutostransferidos);
    grTransferidos->SetColumns({{"codigo", "CÓDIGO", 100},
                                {"descricao", "DESCRIÇÃO", 260},
                                {"estoque_origem", "ESTQ ORIGEM", 140},
                                {"estoque_destino", "ESTQ DESTINO", 140},
                                {"qtd_estoque_transferido", "QTDE TRANSFERIDA", 130, {}, "#,##0.000"},
                                {"valor_total_produto", "VALOR TOTAL", 110, {}, "#,##0.00"}});
    vd->addWidget(grTransferidos);
    btExcluirItem = new QPushButton("EXCLUIR ITEM", gbDetalhes);
    btExcluirItem->setObjectName("btExcluirItem");
    btExcluirItem->setAutoDefault(false);
    auto* he = new QHBoxLayout;
    he->addStretch(1);
    he->addWidget(btExcluirItem);
    vd->addLayout(he);
    v->addWidget(gbDetalhes, 1);

    auto* hb = new QHBoxLayout;
    btNovo = new QPushButton("NOVO", aba);
    btNovo->setObjectName("btNovo");
    btConfirmar = new QPushButton("CONFIRMAR TRANSFERÊNCIA", aba);
    btConfirmar->setObjectName("btConfirmar");
    btCancelar = new QPushButton("CANCELAR TRANSFERÊNCIA", aba);
    btCancelar->setObjectName("btCancelar");
    for (QPushButton* b : {btNovo, btConfirmar, btCancelar}) {
        b->setAutoDefault(false);
        hb->addWidget(b);
    }
    hb->addStretch(1);
    v->addLayout(hb);
    pgTransferencia->addTab(aba, "TRANSFERÊNCIA");

    // ---- the history
    auto* hist = new QWidget(pgTransferencia);
    auto* vh = new QVBoxLayout(hist);
    auto* filtros = new QHBoxLayout;
    rgTipoestoqueHistorico = new TRadioGroup("TIPO ESTOQUE", {{"PRODUTOS", "M"}, {"INGREDIENTES", "C"}}, 2, hist);
    rgTipoestoqueHistorico->setObjectName("rgTipoestoqueHistorico");
    dtpDataHistorico = new TDateEdit(hist);
    dtpDataHistorico->setObjectName("dtpDataHistorico");
    dtpDataHistorico->setFixedWidth(110);
    cbSetorHistorico = new QComboBox(hist);
    cbSetorHistorico->setObjectName("cbSetorHistorico");
    cbSetorHistorico->setMinimumWidth(200);
    btPesquisar = new QPushButton("Pesquisar", hist);
    btPesquisar->setObjectName("btPesquisar");
    btPesquisar->setAutoDefault(false);
    filtros->addWidget(rgTipoestoqueHistorico);
    filtros->addWidget(new QLabel("DATA", hist));
    filtros->addWidget(dtpDataHistorico);
    filtros->addWidget(new QLabel("SETOR DE ORIGEM", hist));
    filtros->addWidget(cbSetorHistorico);
    filtros->addWidget(btPesquisar);
    filtros->addStretch(1);
    vh->addLayout(filtros);
    grTransferencias = new TDataGrid(hist);
    grTransferencias->setObjectName("grTransferencias");
    vh->addWidget(grTransferencias, 1);
    grItensTransferencia = new TDataGrid(hist);
    grItensTransferencia->setObjectName("grItensTransferencia");
    vh->addWidget(grItensTransferencia, 1);
    pgTransferencia->addTab(hist, "ITENS TRANSFERIDOS");

    btSair = AdicionaBotao("btSair", "Sair");
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    // The handlers query and write the database and can throw, and Qt does not support exceptions
    // that escape from a slot into its event loop, so each of them runs inside RunGuarded.
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btConfirmar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btInserir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btInserirClick(); }); });
    connect(btExcluirItem, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirItemClick(); }); });
    connect(btBuscaProduto, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaProdutoClick(); }); });
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(edCodProduto, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { edCodProdutoChange(); }); });
    connect(rgTipoestoque, &TRadioGroup::Escolhido, this, [this] { RunGuarded([this] { CarregaItens(); }); });
    connect(rgTipoestoqueHistorico, &TRadioGroup::Escolhido, this, [this] { RunGuarded([this] { CarregaItens(); }); });
    // The origin and history combos mirror each other by index, which works because
    // PreencheSetoresAtivos fills both. `activated` fires on a choice by the user and not on
    // setCurrentIndex, so the two handlers do not call each other in a loop.
    connect(cbsetororigem, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        cbSetorHistorico->setCurrentIndex(i);
        RunGuarded([this] { CarregaItens(); });
    });
    connect(cbSetorHistorico, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        cbsetororigem->setCurrentIndex(i);
        RunGuarded([this] { CarregaItens(); });
    });
    // Moving through the transfers reloads the lower grid with the items of the current one.
    connect(grTransferencias, &TDataGrid::CurrentRowChanged, this,
            [this] { RunGuarded([this] { CarregaItensTransferencia(); }); });
    resize(1000, 680);

    // Opening.
    pgTransferencia->setCurrentIndex(0);
    Estado(false);
    const TDateTime agora = Clock::Now();
    dtTime->setTime(HoraDe(agora));
    dtpData->SetDate(DateOf(agora));
    dtpDataHistorico->SetDate(DateOf(agora));
    rgTipoestoque->DefineValor("M");
    rgTipoestoqueHistorico->DefineValor("M");
    PreencheSetoresAtivos(cbsetororigem);
    PreencheSetoresAtivos(cbsetordestino);
    PreencheSetoresAtivos(cbSetorHistorico);
    // Index -1 leaves the sectors unchosen after filling. btNovoClick tests for it to propose the
    // first sector, and btConfirmarClick to decide whether the history can be refreshed.
    cbsetororigem->setCurrentIndex(-1);
    cbsetordestino->setCurrentIndex(-1);
    cbSetorHistorico->setCurrentIndex(-1);
    // Read once per opening, so a changed printer setting takes effect the next time the form is
    // opened.
    numero_colunas_impressora = ColunasImpressoraCaixa();
}

// Puts 1 in the quantity each time the field gains focus, replacing whatever was there; a quantity
// refused with 20000 typed therefore comes back as 1 when focus returns. The event is still passed
// on to the base class.
bool TfrmTransferenciaestoque::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edQuantidade && evento->type() == QEvent::FocusIn) {
        edQuantidade->SetValue(1);
        // Selection waits for the next turn of the event loop because the field's own focus and
        // mouse handling comes after this filter and could undo it. Passing edQuantidade as
        // context cancels the call if the field is destroyed first.
        QTimer::singleShot(0, edQuantidade, [this] { edQuantidade->selectAll(); });
    }
    return TfrmModelo::eventFilter(objeto, evento);
}

// Only rows already in the batch count as pending; a code or quantity still being typed does not.
bool TfrmTransferenciaestoque::AlteracoesPendentes() const { return !cdsProdutostransferidos.IsEmpty(); }

// Switches between idle, where only NOVO starts work, and editing. The history tab is not touched
// and stays usable in both. Call it after changing the batch, because the confirm button also
// depends on whether there are rows.
void TfrmTransferenciaestoque::Estado(bool editando) {
    for (QWidget* w : std::initializer_list<QWidget*>{cbsetororigem, cbsetordestino, rgTipoestoque, dtpData, dtTime,
                                                      edCodProduto, btBuscaProduto, edQuantidade, btInserir,
                                                      btExcluirItem, btCancelar})
        w->setEnabled(editando);
    btConfirmar->setEnabled(editando && !cdsProdutostransferidos.IsEmpty());
    btNovo->setEnabled(!editando);
}

// Signals are blocked so that clearing the code does not start a lookup through
// edCodProdutoChange; the description is therefore cleared here by hand. The quantity stays blank
// until its field gains focus.
void TfrmTransferenciaestoque::LimpaItem() {
    edCodProduto->blockSignals(true);
    edCodProduto->clear();
    edCodProduto->blockSignals(false);
    edQuantidade->clear();
    lbDescricao->clear();
}

// Any value other than C, including no choice at all, selects the product list. Code that reads
// the current item goes through here, so the type must not change between loading the list and
// using it.
TQuery& TfrmTransferenciaestoque::ListaAtual() {
    return rgTipoestoque->Valor() == "C" ? qrListacomposicao : qrListaprodutos;
}

// Starts a batch: enables the fields, takes the current date and time, proposes sectors and loads
// the origin's items.
void TfrmTransferenciaestoque::btNovoClick() {
    Estado(true);
    // Confirmation waits for btInserirClick, which enables the button once a row goes in.
    btConfirmar->setEnabled(false);
    const TDateTime agora = Clock::Now();
    dtTime->setTime(HoraDe(agora));
    dtpData->SetDate(DateOf(agora));
    // On the first use both combos get index 0, so origin and destination start out equal.
    // btInserirClick refuses that pair until one of them is changed.
    if (cbsetororigem->currentIndex() < 0 && cbsetororigem->count() > 0) cbsetororigem->setCurrentIndex(0);
    if (cbsetordestino->currentIndex() < 0 && cbsetordestino->count() > 0) cbsetordestino->setCurrentIndex(0);
    // setCurrentIndex does not emit `activated`, so the history combo is aligned and the list
    // loaded explicitly here.
    cbSetorHistorico->setCurrentIndex(cbsetororigem->currentIndex());
    CarregaItens();
    edQuantidade->SetValue(1);
    edCodProduto->setFocus();
}

// Reloads the items of the origin sector for the chosen type. Both queries return the same column
// aliases, so the lookup, the grid and the insertion work without knowing which table was read.
// The joins are inner: an item with no stock row in that sector does not appear and cannot be
// transferred.
void TfrmTransferenciaestoque::CarregaItens() {
    const int setor = SetorEscolhido(cbsetororigem);
    const int emp = ProjetoAtual().iEmp;
    if (rgTipoestoque->Valor() == "C") {
        // Ingredients have no combo flag, so a constant false fills the column that btInserirClick
        // copies.
        AbreSQL(qrListacomposicao,
                "select c.id_composicao as id_material, c.descricao as descricao_material, c.codigo_ref as"
                " codigo_material, sec.quantidade, c.valor_custo as preco, sec.id_setor, se.descricao as"
                " descricao_setor, 'C' as tipo_material, false as utiliza_combo from composicao c"
                " join setor_estoque_composicao sec on sec.id_composicao = c.id_composicao and sec.id_empresa ="
                " c.id_empresa join setor_estoque se on se.id_setor = sec.id_setor and se.id_empresa = sec.id_empresa"
                " join unidades u on u.uni_001 = c.id_unidade and u.emp_001 = c.id_empresa"
                " where c.id_situacao = 4 and c.id_empresa = :emp and sec.id_setor = :setor order by c.descricao",
                {emp, setor});
    } else {
        // Products flagged utiliza_combo are left out, so the code lookup does not find them
        // either.
        AbreSQL(qrListaprodutos,
                "select m.mat_001 as id_material, m.mat_003 as descricao_material, m.mat_004 as codigo_material,"
                " sem.quantidade, m.mat_012 as preco, sem.id_setor, m.utiliza_combo, se.descricao as"
                " descricao_setor, 'M' as tipo_material from materiais m join setor_estoque_material sem on"
                " sem.id_material = m.mat_001 and sem.id_empresa = m.emp_001 join setor_estoque se on se.id_setor ="
                " sem.id_setor and se.id_empresa = sem.id_empresa where m.emp_001 = :emp and sem.id_setor = :setor"
                " and m.utiliza_combo = false order by m.mat_003",
                {emp, setor});
    }
    // The grid is bound again because a change of type changes which query it must show.
    grItens->SetDataSet(ListaAtual());
    grItens->SetColumns({{"codigo_material", "CÓDIGO", 120},
                         {"descricao_material", "DESCRIÇÃO", 420},
                         {"quantidade", "QUANTIDADE", 120, {}, "#,##0.000"}});
    // Looks the typed code up again: it may be absent from the new list, and its description would
    // otherwise remain on screen.
    edCodProdutoChange();
}

// Returns the row whose code equals the typed text exactly, or -1 for an empty code, a closed list
// or no match. Case matters, and 12 does not find 123. With repeated codes the first row wins.
// Despite being const it moves the list's cursor, hence the casts, so callers set the record they
// need afterwards.
int TfrmTransferenciaestoque::LinhaItem() const {
    const std::string codigo = edCodProduto->text().toStdString();
    const TQuery& lista = const_cast<TfrmTransferenciaestoque*>(this)->ListaAtual();
    if (codigo.empty() || !lista.Active()) return -1;
    const int campo = lista.FieldIndex("codigo_material");
    for (int i = 0; i < lista.RecordCount(); ++i) {
        const_cast<TQuery&>(lista).SetRecNo(i);
        if (lista.Value(campo).AsString() == codigo) return i;
    }
    return -1;
}

// Runs on every change of the code field and after each reload. A miss clears the description but
// leaves the grid's current row alone, so the highlighted row is not proof that the code was
// found.
void TfrmTransferenciaestoque::edCodProdutoChange() {
    const int linha = LinhaItem();
    if (linha < 0) {
        lbDescricao->clear();
        return;
    }
    TQuery& lista = ListaAtual();
    lista.SetRecNo(linha);
    lbDescricao->setText(Q(lista.FieldByName("descricao_material").AsString()));
    grItens->SetCurrentRow(linha);
}

void TfrmTransferenciaestoque::btBuscaProdutoClick() {
    std::string codigo;
    if (!PesquisaItemSetor(this, rgTipoestoque->Valor() != "C", SetorEscolhido(cbsetororigem), "mat_012", codigo))
        return;
    // Changing the text fires edCodProdutoChange, which fills the description and moves the grid;
    // focusing the quantity then sets it to 1 through eventFilter.
    edCodProduto->setText(Q(codigo));
    edQuantidade->setFocus();
}

// Validates the entry and appends it to the batch, returning true only when a row was added. Each
// refusal stops at the first problem found and puts the focus on the field to correct. The batch
// is not modified before all checks have passed.
bool TfrmTransferenciaestoque::btInserirClick() {
    auto recusa = [](const char* texto, QWidget* foco) {
        Alerta(texto);
        foco->setFocus();
        return false;
    };
    if (rgTipoestoque->Indice() < 0) return recusa("CAMPO PRODUTO OU INGREDIENTE NÃO PODE SER VAZIO", rgTipoestoque);
    const int origem = SetorEscolhido(cbsetororigem), destino = SetorEscolhido(cbsetordestino);
    if (origem <= 0) return recusa("POR FAVOR PREENCHER O CAMPO SETOR ORIGEM!", cbsetororigem);
    if (destino <= 0) return recusa("POR FAVOR PREENCHER O CAMPO SETOR DESTINO!", cbsetordestino);
    const double quantidade = edQuantidade->Value();
    // The negated comparison also refuses NaN, which a plain `quantidade <= 0` would let through.
    if (!(quantidade > 0) || quantidade > kQuantidadeMaxima) return recusa("QUANTIDADE INVÁLIDA!", edQuantidade);
    if (edCodProduto->text().isEmpty())
        return recusa("PRODUTO NÃO ENCONTRADO, POR FAVOR INFORME UM PRODUTO!", edCodProduto);
    if (origem == destino)
        return recusa("O SETOR ORIGEM NÃO PODE SER O MESMO DO SETOR DESTINO, POR FAVOR VERIFIQUE OS SETORES",
                      cbsetordestino);
    // The list of the sector now chosen (the operator may have changed it since "NOVO").
    TQuery& lista = ListaAtual();
    // Reloads when the list is closed, empty or belongs to another sector; otherwise the quantity
    // would be compared with the stock of the wrong origin. `lista` stays valid because the reload
    // opens the same query object.
    if (!lista.Active() || lista.RecordCount() == 0 || lista.FieldByName("id_setor").AsInteger() != origem) CarregaItens();
    const int linha = LinhaItem();
    if (linha < 0) return recusa("PRODUTO NÃO ENCONTRADO!", edCodProduto);
    // The field reads below use the current record, so it is set explicitly to the row found.
    lista.SetRecNo(linha);
    // The small margin absorbs binary rounding and is far below the field's three decimals: with
    // 2.5 in stock, 2.5 passes and 2.501 is refused.
    if (quantidade > lista.FieldByName("quantidade").AsFloat() + 1e-9)
        return recusa("A QUANTIDADE A SER TRANSFERIDA É MAIOR QUE O ESTOQUE ATUAL DO PRODUTO!", edQuantidade);
    const int id = lista.FieldByName("id_material").AsInteger();
    const std::string tipo = lista.FieldByName("tipo_material").AsString();
    // The batch itself can refuse the item. A repeated one clears the entry, ready for another
    // code; on other refusals the typed values stay.
    if (const TRecusaLote r = RecusaItemLote(cdsProdutostransferidos, "id_produto", id, tipo); r != TRecusaLote::Nenhuma) {
        if (r == TRecusaLote::Repetido) LimpaItem();
        edCodProduto->setFocus();
        return false;
    }
    auto& l = cdsProdutostransferidos;
    l.Append();
    l.SetValue("codigo", lista.FieldByName("codigo_material").AsString());
    l.SetValue("descricao", lista.FieldByName("descricao_material").AsString());
    // Sectors are stored per row, so changing the combos later affects only rows added afterwards.
    l.SetValue("id_estoque_origem", origem);
    l.SetValue("id_estoque_destino", destino);
    l.SetValue("estoque_origem", cbsetororigem->currentText().toStdString());
    l.SetValue("estoque_destino", cbsetordestino->currentText().toStdString());
    l.SetValue("qtd_estoque_transferido", quantidade);
    // Fixed at the price in the loaded list: 3 units at 2.50 give 7.50.
    l.SetValue("valor_total_produto", quantidade * lista.FieldByName("preco").AsFloat());
    l.SetValue("id_produto", id);
    l.SetValue("tipo_material", tipo);
    l.SetValue("utiliza_combo", lista.FieldByName("utiliza_combo").AsBoolean());
    // The grid must know the new row before it can be made current.
    grTransferidos->Model().Reload();
    grTransferidos->SetCurrentRow(l.RecNo());
    LimpaItem();
    edCodProduto->setFocus();
    btConfirmar->setEnabled(true);
    return true;
}

bool TfrmTransferenciaestoque::btExcluirItemClick() {
    const int linha = grTransferidos->CurrentRow();
    // With no current row the test ends before the question is shown. The grid's row index serves
    // directly as the record number, which holds because the grid shows the batch in its own
    // order.
    if (linha < 0 || MessageBox("DESEJA REALMENTE EXCLUIR ESSE PRODUTO?", kTituloAlerta, DialogIcon::Question,
                                DialogButtons::OkCancel) != DialogResult::Ok)
        return false;
    cdsProdutostransferidos.SetRecNo(linha);
    cdsProdutostransferidos.Delete();
    grTransferidos->Model().Reload();
    return true;
}

// Checks the moment and the batch, writes the movements, and only then clears the batch and shows
// the receipt. The order matters: the receipt's data is copied out first, because EmptyDataSet
// discards its source.
bool TfrmTransferenciaestoque::btConfirmarClick() {
    auto& l = cdsProdutostransferidos;
    if (!dtpData->IsValid()) {
        Alerta("DATA INVÁLIDA!");
        dtpData->setFocus();
        return false;
    }
    const TDateTime momento = MomentoDe(dtpData->Date(), dtTime->time());
    if (l.IsEmpty()) {
        MessageBox("NÃO EXISTE PRODUTOS A SEREM TRANSFERIDOS", "", DialogIcon::Warning);
        return false;
    }
    // Midnight counts as a time not filled in: 00:00 is refused, 00:01 is accepted.
    if (dtTime->time().hour() == 0 && dtTime->time().minute() == 0) {
        MessageBox("O CAMPO HORARIO NÃO PODE SER VAZIO,POR FAVOR PREENCHA O HORÁRIO DA TRANSFERÊNCIA", kTituloAlerta,
                   DialogIcon::Warning);
        dtTime->setFocus();
        return false;
    }
    // FieldByName reads the current record, so one is needed before the sector names are taken.
    if (l.RecNo() < 0) l.First();
    const std::string origem = l.FieldByName("estoque_origem").AsString();
    const std::string destino = l.FieldByName("estoque_destino").AsString();
    std::vector<ItemReciboTransferencia> itens;
    for (int i = 0; i < l.RecordCount(); ++i) {
        // Row(i) reads by index and leaves the cursor where it is.
        const auto& r = l.Row(i);
        itens.push_back({r.at(size_t(l.FieldIndex("descricao"))).AsString(),
                         r.at(size_t(l.FieldIndex("qtd_estoque_transferido"))).AsFloat()});
    }
    // Per item its exit from the origin naming the destination, then its entry into the destination.
    std::vector<LinhaMovimentoEstoque> linhas;
    for (int i = 0; i < l.RecordCount(); ++i) {
        const auto& r = l.Row(i);
        const int item = r.at(size_t(l.FieldIndex("id_produto"))).AsInteger();
        const double qtd = r.at(size_t(l.FieldIndex("qtd_estoque_transferido"))).AsFloat();
        const int de = r.at(size_t(l.FieldIndex("id_estoque_origem"))).AsInteger();
        const int para = r.at(size_t(l.FieldIndex("id_estoque_destino"))).AsInteger();
        // For 2 units going from sector 3 to sector 5, this adds an S line of 2 in sector 3 with
        // destination 5, then an E line of 2 in sector 5 with destination 0.
        linhas.push_back({item, "S", qtd, de, para});
        linhas.push_back({item, "E", qtd, para, 0});
    }
    // One type is passed for the whole batch, taken from the first row, so the rows must not mix
    // products and ingredients.
    const std::string tipo = l.Row(0).at(size_t(l.FieldIndex("tipo_material"))).AsString();
    // All lines are written with the same `momento`, which lets the history show them as one
    // transfer. When the writing reports failure, the method returns with the batch and the fields
    // untouched, so the user can try again.
    const bool gravou = GravaLoteEstoque([&] { MovimentaEstoqueLote(linhas, tipo, "", id_usuario, momento); },
                                         "Transferência de estoque");
    if (!gravou) return false;
    recibo = TextoReciboTransferencia(numero_colunas_impressora, origem, destino, nome_usuario, momento, itens);
    l.EmptyDataSet();
    grTransferidos->Model().Reload();
    {
        // By now the transfer is recorded, so closing the preview does not undo it. The inner
        // block destroys the preview before the success message appears.
        TfrmVisualizaRelatorioTexto preview(this, "CAIXA", recibo);
        preview.setObjectName("TfrmVisualizaRelatorioTexto");
        ExibeModal(preview, "TfrmVisualizaRelatorioTexto");
    }
    MessageBox("PRODUTOS TRANSFERIDOS COM SUCESSO!", kTituloAlerta, DialogIcon::Information);
    // The origin's quantities have just changed, so the list is read again before the next
    // transfer is checked against it.
    CarregaItens();
    // Without a chosen sector the search would show its warning in the middle of a successful
    // confirmation.
    if (cbSetorHistorico->currentIndex() >= 0) btPesquisarClick();
    LimpaItem();
    Estado(false);
    return true;
}

void TfrmTransferenciaestoque::btCancelarClick() {
    // An empty batch skips the question, since there is nothing to lose.
    if (!cdsProdutostransferidos.IsEmpty() &&
        MessageBox("DESEJA DESCARTAR A TRANSFERÊNCIA DOS ITENS SELECIONADOS?", "ATENÇÃO", DialogIcon::Question,
                   DialogButtons::YesNo) == DialogResult::Yes) {
        cdsProdutostransferidos.EmptyDataSet();
        grTransferidos->Model().Reload();
    }
    LimpaItem();
    dtpData->SetDate(DateOf(Clock::Now()));
    rgTipoestoque->DefineValor("M");
    Estado(false);
}

// Lists the transfers that left the chosen sector on one day, one row per moment, destination and
// user: a transfer of three items shows once. Requiring a destination sector keeps out movements
// that are not the exit side of a transfer.
bool TfrmTransferenciaestoque::btPesquisarClick() {
    const int setor = SetorEscolhido(cbSetorHistorico);
    if (setor <= 0) {
        Alerta("SETOR NÃO INFORMADO!");
        return false;
    }
    const bool produtos = rgTipoestoqueHistorico->Valor() != "C";
    const TDateTime dia = DateOf(dtpDataHistorico->Date());
    AbreSQL(qrTransferencias,
            std::string("select m.data, to_char(m.data, 'DD/MM/YYYY') as dia, to_char(m.data, 'HH24:MI') as horario,"
                        " so.descricao as estoque_origem, sd.descricao as estoque_destino, u.usu_002 as usuario,"
                        " m.id_setor from ") +
                (produtos ? "movimentoestoque" : "movimento_estoque_composicao") +
                " m join setor_estoque so on so.id_setor = m.id_setor and so.id_empresa = m.id_empresa"
                " join setor_estoque sd on sd.id_setor = m.id_setor_destino and sd.id_empresa = m.id_empresa"
                " left join usuarios u on u.usu_001 = m.id_usuario"
                " where m.id_setor_destino is not null and m.id_empresa = :emp and m.data >= :inicio"
                " and m.data < :fim and m.id_setor = :setor"
                " group by m.data, so.descricao, sd.descricao, u.usu_002, m.id_setor order by m.data",
            {ProjetoAtual().iEmp, dia, IncDay(dia, 1), setor});
    grTransferencias->SetDataSet(qrTransferencias);
    grTransferencias->SetColumns({{"dia", "DATA", 100},
                                  {"horario", "HORÁRIO", 80},
                                  {"estoque_origem", "ESTOQUE ORIGEM", 200},
                                  {"estoque_destino", "ESTOQUE DESTINO", 200},
                                  {"usuario", "USUÁRIO RESPONSÁVEL PELA TRANSFERÊNCIA", 320}});
    if (grTransferencias->HasRows()) grTransferencias->SetCurrentRow(0);
    // Called explicitly so that a search without results also empties the item grid, as no row
    // becomes current in that case.
    CarregaItensTransferencia();
    return true;
}

// Loads the items of the current transfer, matching the raw `data` and origin sector rather than
// the displayed day and time, which drop the seconds. Values use the price registered now, not the
// one at the transfer: 2 units show 10.00 at a price of 5.00 and 12.00 once it rises to 6.00.
void TfrmTransferenciaestoque::CarregaItensTransferencia() {
    const int linha = grTransferencias->CurrentRow();
    const bool produtos = rgTipoestoqueHistorico->Valor() != "C";
    // With no current row both parameters are null. An SQL comparison with null is not true, so
    // the query returns no rows and the grid is cleared without a separate branch.
    Variant data = linha >= 0 ? grTransferencias->CurrentValue("data") : Variant(Null);
    Variant setor = linha >= 0 ? grTransferencias->CurrentValue("id_setor") : Variant(Null);
    AbreSQL(qrItensTransferencia,
            produtos ? "select mat.mat_004 as codigo, mat.mat_003 as descricao, m.quantidade, m.quantidade *"
                       " mat.mat_012 as valor_total from movimentoestoque m join materiais mat on mat.mat_001 ="
                       " m.id_material and mat.emp_001 = m.id_empresa where m.id_empresa = :emp and"
                       " m.id_setor_destino is not null and m.data = :data and m.id_setor = :setor"
                       " order by m.id_movimentoestoque"
                     : "select c.codigo_ref as codigo, c.descricao, m.quantidade, m.quantidade * c.valor_custo as"
                       " valor_total from movimento_estoque_composicao m join composicao c on c.id_composicao ="
                       " m.id_composicao and c.id_empresa = m.id_empresa where m.id_empresa = :emp and"
                       " m.id_setor_destino is not null and m.data = :data and m.id_setor = :setor"
                       " order by m.id_movimento_estoque_composicao",
            {ProjetoAtual().iEmp, data, setor});
    grItensTransferencia->SetDataSet(qrItensTransferencia);
    grItensTransferencia->SetColumns({{"codigo", "CÓDIGO", 120},
                                      {"descricao", "DESCRIÇÃO", 420},
                                      {"quantidade", "QUANTIDADE", 120, {}, "#,##0.000"},
                                      {"valor_total", "VALOR TOTAL", 120, {}, "#,##0.00"}});
}

}  // namespace vantre
