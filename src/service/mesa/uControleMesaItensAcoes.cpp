/*
 * Lets the operator act on the lines of one sale in one of five modes: observation, discount,
 * cancellation, options or quantity. The lines are read into cdsVendaItem and edits are posted to
 * its current record, so the dataset, not the boxes, holds the state. Confirma writes it inside a
 * write of the sale that first checks the sale is still open; in temporary mode it leaves the
 * database alone and closes with the edits in memory. The flags carregando_ and editados_ keep
 * changes made by code apart from the operator's. Cancelled lines can also go to a printed ticket.
 */
#include "service/mesa/uControleMesaItensAcoes.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "report/RecordSource.h"
#include "report/ReportEngine.h"
#include "report/ReportModel.h"
#include "sales/caixa/RelatoriosTicketCaixa.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uPrecos.h"
#include "shell/venda/uUtilitarios.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The lines of the sale that the dialog edits: every status but 0, 1, 2 and 3.
const char* const kSqlItens =
    "select ite.emp_001 as id_empresa, ite.ven_001 as id_venda, ite.ite_001 as nro_item,"
    " ite.ite_002 as qtdevenda, ite.ite_002 as qtdevenda_old, ite.ite_003 as vlrvenda,"
    " mat.mat_003 as descricao_item, ite.ite_006 as observacao, ite.data_hora_lancamento,"
    " ite.sit_001 as cod_status, cast(fn_situacoes(ite.sit_001) as varchar(100)) as status,"
    " ite.desconto, cast(0 as double precision) as desconto_perc, ite.ite_005 as valor_total,"
    " ite.item_fracionado, ite.acrescimo, ite.mat_001 as id_material, ven.ven_024 as tipo_venda,"
    " case when ven.ven_024 = 'M' then mes.mes_002 else 'COMANDA ' || coalesce(ven.ven_026::text, '') end"
    " as descricao_mesa,"
    " ven.ven_029 as nro_venda,"
    " case when coalesce(ite.item_fracionado, 0) <> 0 then 'SIM' else '' end as fracionado,"
    " ite.justificativa_cancelamento"
    " from vendaitem ite"
    " join venda ven on ven.emp_001 = ite.emp_001 and ven.ven_001 = ite.ven_001"
    " join materiais mat on mat.emp_001 = ite.emp_001 and mat.mat_001 = ite.mat_001"
    " left join mesa mes on mes.emp_001 = ven.emp_001 and mes.mes_001 = ven.ven_025"
    " where ite.emp_001 = :emp and ite.ven_001 = :id_venda and ite.sit_001 not in (0, 1, 2, 3)"
    " /*nro_item*/"
    " order by ite.ite_001";

// Every option of the sale. An option whose register row is gone still comes (without its
// description): the confirmation rewrites every option of the sale and must not lose it.
const char* const kSqlOpcionaisVenda =
    "select vio.id_venda, vio.id_empresa, vio.id_vendaitem, vio.id_opcional, o.valor, o.descricao, o.tipo, vio.qtde"
    " from vendaitemopcional vio"
    " left join opcional o on o.id_opcional = vio.id_opcional and o.id_empresa = vio.id_empresa"
    " where vio.id_venda = :id_venda and vio.id_empresa = :id_empresa";

// The options registered for one material. The text ends in a space because
// CarregaOpcionaisDisponiveis appends the type condition and the order directly to it. The columns
// come in the order of CamposOpcional, which the code reads by position.
const char* const kSqlOpcionais =
    "select o.id_opcional, o.descricao, o.valor, o.tipo, 1 as qtde from materiais_opcional mo join opcional o on "
    "mo.id_opcional=o.id_opcional and mo.id_empresa=o.id_empresa where mo.id_material = :id_material and "
    "mo.id_empresa = :id_empresa and o.id_situacao=4 ";

// Shown by AlteraQuantidade when the new quantity of a composition's part differs from the loaded
// one.
const char* const kMsgFracionadoQuantidade =
    "Este item faz parte de uma composição (item fracionado), não é possível alterar sua quantidade!";
// Asked before a cancellation, because the update then covers the whole group and not just the
// selected line.
const char* const kMsgFracionadoCancelamento =
    "Este item faz parte de uma composição (item fracionado), todos os itens serão removidos. Deseja continuar?";
const char* const kMsgJustificativa = "Informe o motivo do cancelamento para continuar!";
const char* const kMsgQuantidade = "Quantidade inválida!";

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Warning); }

// The layout shared by the options of the whole sale and by those of the current line. The field
// order matters: rows are read by position, with 2 for the line, 3 for the option, 4 for the
// value, 5 for the description, 6 for the type and 7 for the quantity. It also matches the column
// order of kSqlOpcionaisVenda.
std::vector<TFieldDef> CamposOpcionalVenda() {
    return {{"id_venda", TFieldType::Integer},   {"id_empresa", TFieldType::Integer},
            {"id_vendaitem", TFieldType::Integer}, {"id_opcional", TFieldType::Integer},
            {"valor", TFieldType::Float},          {"descricao", TFieldType::String, 100},
            {"tipo", TFieldType::Integer},         {"qtde", TFieldType::Float}};
}

// The layout of the options on offer, shared by the full list and the filtered one so that rows
// can be copied field by field. FiltraOpcionais and AdicionaOpcional read it by position: 0
// option, 1 description, 2 value, 3 type.
std::vector<TFieldDef> CamposOpcional() {
    return {{"id_opcional", TFieldType::Integer}, {"descricao", TFieldType::String, 100},
            {"valor", TFieldType::Float},         {"tipo", TFieldType::Integer},
            {"qtde", TFieldType::Float}};
}

// The number shared by the lines that make up one fractional item; 0 means the line stands alone.
// Callers test it against 0 to choose between one line and the whole group.
int Grupo(const TDataSet& ds) { return ds.FieldByName("item_fracionado").AsInteger(); }

}  // namespace

// ---- The cancellation ticket ----

TPreparedReport RepItemCancelado(const std::string& descricao_mesa, const std::string& nro_venda,
                                 const std::string& sData, const std::string& sUsuario,
                                 const std::vector<LinhaItemCancelado>& linhas,
                                 const std::string& justificativa_cancelamento) {
    // The page is 80 mm wide, with side margins of 5 and 3 mm, which leaves 72 mm for text. All
    // widths below derive from `w`, so a change of paper needs to be made only here.
    TReport rep;
    rep.Name = "RepItemCancelado";
    rep.Page.Width = MMToUnits(80);
    rep.Page.Height = MMToUnits(448);
    rep.Page.SetMarginsMM(5, 10, 3, 10);
    const double w = rep.Page.Width - rep.Page.MarginLeft - rep.Page.MarginRight;
    // These names are what the bracketed texts below refer to, as in "[descricao_mesa]"; renaming
    // one side alone breaks the link.
    rep.SetVariable("descricao_mesa", descricao_mesa);
    rep.SetVariable("nro_venda", nro_venda);
    rep.SetVariable("sData", sData);
    rep.SetVariable("sUsuario", sUsuario);
    rep.SetVariable("justificativa_cancelamento", justificativa_cancelamento);

    auto& topo = rep.AddBand(TBandKind::Title, 100);
    auto& titulo = rep.AddText(topo, "CANCELAMENTO DE ITEM", 0, 0, w, 18);
    titulo.Font.Bold = true;
    titulo.Font.Size = 11;
    titulo.HAlign = THAlign::Center;
    auto& mesa = rep.AddText(topo, "[descricao_mesa]", 0, 22, w, 16);
    mesa.Font.Bold = true;
    mesa.Font.Size = 10;
    mesa.HAlign = THAlign::Center;
    double y = 42;
    for (const char* l : {"VENDA: [nro_venda]", "DATA: [sData]", "USUÁRIO: [sUsuario]"}) {
        rep.AddText(topo, l, 0, y, w, 14).Font.Size = 8;
        y += 16;
    }

    auto& cab = rep.AddBand(TBandKind::ColumnHeader, 18);
    // The third column takes what the other two leave, 18% of the width, so the three add up to
    // `w` whatever the page size.
    const double wDesc = w * 0.62, wQtd = w * 0.20, wFrac = w - wDesc - wQtd;
    auto cabecalho = [&](const char* texto, double left, double largura, THAlign alinhamento) {
        auto& t = rep.AddText(cab, texto, left, 2, largura, 14);
        t.Font.Bold = true;
        t.Font.Size = 8;
        t.HAlign = alinhamento;
    };
    cabecalho("Descrição", 0, wDesc, THAlign::Left);
    cabecalho("Qtde.", wDesc, wQtd, THAlign::Right);
    cabecalho("Frac.", wDesc + wQtd, wFrac, THAlign::Center);

    // One row per cancelled line, with the quantity already formatted as text. The field names
    // must match the bracketed ones of the detail band.
    TMemRecordSource fonte({"descricao_item", "qtdevenda", "fracionado"});
    for (const LinhaItemCancelado& l : linhas)
        fonte.AddRow({l.descricao_item, FormatFloat("#,##0.000", l.qtdevenda), l.fracionado});
    auto& det = rep.AddBand(TBandKind::Detail, 14);
    auto& desc = rep.AddText(det, "[descricao_item]", 0, 0, wDesc, 14);
    desc.Font.Size = 8;
    // A long description wraps and makes its row taller instead of being cut at the column's edge.
    desc.WordWrap = true;
    desc.AutoGrow = true;
    auto& qtd = rep.AddText(det, "[qtdevenda]", wDesc, 0, wQtd, 14);
    qtd.Font.Size = 8;
    qtd.HAlign = THAlign::Right;
    auto& frac = rep.AddText(det, "[fracionado]", wDesc + wQtd, 0, wFrac, 14);
    frac.Font.Size = 8;
    frac.HAlign = THAlign::Center;

    auto& fim = rep.AddBand(TBandKind::Summary, 40);
    rep.AddText(fim, "OBSERVAÇÕES:", 0, 6, w, 14).Font.Size = 8;
    auto& obs = rep.AddText(fim, "[justificativa_cancelamento]", 0, 22, w, 14);
    obs.Font.Size = 8;
    obs.WordWrap = true;
    obs.AutoGrow = true;
    // The report only points to `fonte`, which is local to this function, so Prepare has to run
    // before returning.
    rep.Source = &fonte;
    return TReportEngine().Prepare(rep);
}

// ---- The dialog ----

TfrmControleMesaItensAcoes::TfrmControleMesaItensAcoes(QWidget* sender, int id_venda_, int id_usuario,
                                                       int modoTela, bool ModoTouch, bool ModoTemporario,
                                                       int nro_item_)
    : TfrmModelo(sender),
      id_venda(id_venda_),
      id_usuario_acao(id_usuario),
      gModoTela(modoTela),
      gModoTouch(ModoTouch),
      gModoTemporario(ModoTemporario),
      nro_item(nro_item_) {
    // The mode minus one indexes the array of tabs further down, so a value outside the range has
    // to stop here, before any widget is built.
    if (gModoTela < mdObservacao || gModoTela > mdQuantidade)
        throw Exception("Modo de tela inválido: " + std::to_string(gModoTela));
    setObjectName("frmControleMesaItensAcoes");
    // The option datasets get their fields before MontaTela, which binds the grids to them.
    cdsVendaItemOpcional = TMemDataSet(CamposOpcionalVenda());
    cdsOpcionaisItem = TMemDataSet(CamposOpcionalVenda());
    cdsOpcional = TMemDataSet(CamposOpcional());
    cdsOpcionalTodos_ = TMemDataSet(CamposOpcional());
    MontaTela();

    // 1. The user recorded as the one who acts.
    BuscaValorString(nNomeUsuario, "select usu_002 from usuarios  where usu_001=:id", {id_usuario_acao}, "", false);
    // 2. The lines.
    CarregaItens();
    // 3. Only the mode's tab; a touch cancellation shows the lines alone.
    QWidget* const paginas[] = {tsObservacao, tsDesconto, tsCancelamento, tsOpcionais, tsQuantidade};
    // The array follows the numbering of the modes, which starts at 1: mode 2 shows paginas[1],
    // the discount tab, and hides the other four.
    for (int i = 0; i < 5; ++i) pgAcoes->setTabVisible(pgAcoes->indexOf(paginas[i]), i + 1 == gModoTela);
    pgAcoes->setCurrentWidget(paginas[gModoTela - 1]);
    if (gModoTela == mdCancelamento && gModoTouch) pgAcoes->hide();
    // 4. The sale's options.
    if (gModoTela == mdOpcionais && !gModoTemporario) CarregaOpcionaisVenda();
    // 5. The settings of the sale kind.
    LeConfiguracoes();

    // Depends on the settings just read, which in turn depend on the sale kind found by
    // CarregaItens. The first line is selected last because, in options mode, that loads the
    // options on offer and already needs bTrabalharTipoOpcionais. A sale without lines selects
    // nothing.
    for (QPushButton* b : btTiposOpcionais) b->setVisible(gModoTela == mdOpcionais && bTrabalharTipoOpcionais);
    if (!cdsVendaItem.IsEmpty()) SelecionaLinha(0);
}

TfrmControleMesaItensAcoes::~TfrmControleMesaItensAcoes() = default;

// Builds the widgets and connects them without reading the sale. All five tabs are created
// whatever the mode, so the editors can be filled without checking which one is visible; the
// constructor hides the others afterwards.
void TfrmControleMesaItensAcoes::MontaTela() {
    setWindowTitle("Ações do item");
    auto* v = new QVBoxLayout(pnPrincipal);
    grdItens = new TDataGrid(pnPrincipal);
    grdItens->setObjectName("grdItens");
    v->addWidget(grdItens, 1);

    pgAcoes = new QTabWidget(pnPrincipal);
    pgAcoes->setObjectName("pgAcoes");
    v->addWidget(pgAcoes, 1);
    auto pagina = [&](const char* nome, const char* caption) {
        auto* p = new QWidget(pgAcoes);
        p->setObjectName(nome);
        pgAcoes->addTab(p, QString::fromUtf8(caption));
        return p;
    };
    auto campo = [](QWidget* pai, const char* nome) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(nome);
        return e;
    };
    auto numero = [](QWidget* pai, const char* nome) {
        auto* e = new TMoneyEdit(pai, 2);
        e->setObjectName(nome);
        return e;
    };

    tsObservacao = pagina("tsObservacao", "Observações");
    auto* fObs = new QFormLayout(tsObservacao);
    edObservacao = campo(tsObservacao, "edObservacao");
    edObservacao->setMaxLength(200);
    fObs->addRow(QString::fromUtf8("Observação"), edObservacao);

    tsDesconto = pagina("tsDesconto", "Desconto");
    auto* fDesc = new QFormLayout(tsDesconto);
    edDescontoPerc = numero(tsDesconto, "edDescontoPerc");
    edDescontoValor = numero(tsDesconto, "edDescontoValor");
    fDesc->addRow("Desconto (%)", edDescontoPerc);
    fDesc->addRow("Desconto (R$)", edDescontoValor);

    tsCancelamento = pagina("tsCancelamento", "Cancelamento");
    auto* fCanc = new QFormLayout(tsCancelamento);
    edJustificativa = campo(tsCancelamento, "edJustificativa");
    edJustificativa->setMaxLength(200);
    fCanc->addRow("Motivo do cancelamento", edJustificativa);

    tsOpcionais = pagina("tsOpcionais", "Opcionais");
    auto* gOpc = new QHBoxLayout(tsOpcionais);
    auto* esquerda = new QVBoxLayout;
    edFiltroOpcional = campo(tsOpcionais, "edFiltroOpcional");
    esquerda->addWidget(edFiltroOpcional);
    auto* tipos = new QHBoxLayout;
    // The number beside each caption is the value compared with the option's type in the query;
    // "Geral" is type 0, not a request for every type.
    for (auto [caption, tipo] : {std::pair{"Massas", 1}, {"Recheios", 2}, {"Complementos", 3}, {"Molhos", 4},
                                 {"Coberturas", 5}, {"Geral", 0}}) {
        auto* b = new QPushButton(caption, tsOpcionais);
        b->setObjectName(QString("btTipo") + caption);
        b->setProperty("tipo", tipo);
        // In a dialog, buttons are auto-default and Enter can press them; this keeps Enter from
        // changing the type by accident.
        b->setAutoDefault(false);
        tipos->addWidget(b);
        btTiposOpcionais.push_back(b);
        connect(b, &QPushButton::clicked, this,
                [this, tipo = tipo] { RunGuarded([&] { SelecionaTipoOpcional(tipo); }); });
    }
    esquerda->addLayout(tipos);
    grdOpcional = new TDataGrid(tsOpcionais);
    grdOpcional->setObjectName("grdOpcional");
    grdOpcional->SetDataSet(cdsOpcional);
    grdOpcional->SetColumns({{"descricao", "Opcional", 220}, {"valor", "Valor", 70, {}, "#,##0.00"}});
    esquerda->addWidget(grdOpcional, 1);
    gOpc->addLayout(esquerda, 1);
    auto* meio = new QVBoxLayout;
    edQtdeOpcional = new QSpinBox(tsOpcionais);
    edQtdeOpcional->setObjectName("edQtdeOpcional");
    // Zero is accepted in the box, and AdicionaOpcional counts it as 1.
    edQtdeOpcional->setRange(0, 99);
    edQtdeOpcional->setValue(1);
    btAdicionar = new QPushButton("Adicionar", tsOpcionais);
    btAdicionar->setObjectName("btAdicionar");
    btRemover = new QPushButton("Remover", tsOpcionais);
    btRemover->setObjectName("btRemover");
    lbTotalOpcionais = new QLabel(tsOpcionais);
    lbTotalOpcionais->setObjectName("lbTotalOpcionais");
    lbItensOpcionais = new QLabel(tsOpcionais);
    lbItensOpcionais->setObjectName("lbItensOpcionais");
    for (QWidget* w : {static_cast<QWidget*>(edQtdeOpcional), static_cast<QWidget*>(btAdicionar),
                       static_cast<QWidget*>(btRemover), static_cast<QWidget*>(lbTotalOpcionais),
                       static_cast<QWidget*>(lbItensOpcionais)})
        meio->addWidget(w);
    meio->addStretch(1);
    gOpc->addLayout(meio);
    grdOpcionaisItem = new TDataGrid(tsOpcionais);
    grdOpcionaisItem->setObjectName("grdOpcionaisItem");
    grdOpcionaisItem->SetDataSet(cdsOpcionaisItem);
    grdOpcionaisItem->SetColumns({{"descricao", "Opcional do item", 220},
                                  {"qtde", "Qtde.", 50, {}, "#,##0.###"},
                                  {"valor", "Valor", 70, {}, "#,##0.00"}});
    gOpc->addWidget(grdOpcionaisItem, 1);

    tsQuantidade = pagina("tsQuantidade", "Quantidade");
    auto* fQtd = new QFormLayout(tsQuantidade);
    edQuantidade = numero(tsQuantidade, "edQuantidade");
    edQuantidade->setMaxLength(10);
    fQtd->addRow("Quantidade", edQuantidade);

    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    resize(820, 560);

    // While the lines are loaded, or the row is set from code, carregando_ is on and the signal is
    // ignored; otherwise SelecionaLinha would run again from inside itself or on a half-loaded
    // grid.
    connect(grdItens, &TDataGrid::CurrentRowChanged, this, [this](int row) {
        if (!carregando_ && row >= 0) RunGuarded([&] { SelecionaLinha(row); });
    });
    connect(edObservacao, &QLineEdit::textEdited, this,
            [this](const QString& t) { RunGuarded([&] { AlteraObservacao(t.toStdString()); }); });
    // Every keystroke goes to the current record, so the text typed for one line is still there
    // when the operator moves to another and comes back.
    connect(edJustificativa, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!cdsVendaItem.IsEmpty()) cdsVendaItem.SetValue("justificativa_cancelamento", t.toStdString());
    });
    // A typed value is taken when the field is left or "Confirma" is pressed (the money edits
    // rewrite their own text on leaving, so what counts is that the operator typed).
    for (TMoneyEdit* e : {edDescontoPerc, edDescontoValor, edQuantidade}) {
        // Qt emits textEdited for typing and not for setText, so a box filled by code is not
        // entered in the set.
        connect(e, &QLineEdit::textEdited, this, [this, e] { editados_.insert(e); });
        connect(e, &QLineEdit::editingFinished, this, [this] { RunGuarded([&] { PostaEdicoes(); }); });
    }
    connect(grdOpcional, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([&] { AdicionaOpcional(); }); });
    connect(btAdicionar, &QPushButton::clicked, this, [this] { RunGuarded([&] { AdicionaOpcional(); }); });
    connect(btRemover, &QPushButton::clicked, this, [this] { RunGuarded([&] { RemoveOpcional(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([&] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // Sends the button's focus events to eventFilter, which handles leaving it in cancellation
    // mode.
    btConfirma->installEventFilter(this);
    // Runs before the Enter-as-Tab handling and takes a key by returning true. If TeclaPrevia
    // throws, RunGuarded deals with it, `tomou` stays false and the key follows its normal course.
    DAZaEnterTab1->SetKeyPreview([this](QWidget* focado, QKeyEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        bool tomou = false;
        RunGuarded([&] { tomou = TeclaPrevia(focado, e->key()); });
        return tomou;
    });
}

// Decides what Enter does in each control; true means the key was consumed, false leaves it to the
// default handling. The plus and minus keys are swallowed in the quantity box.
bool TfrmControleMesaItensAcoes::TeclaPrevia(QWidget* focado, int tecla) {
    if (focado == edQuantidade && (tecla == Qt::Key_Plus || tecla == Qt::Key_Minus)) return true;
    if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
    if (focado == grdItens) {
        // Enter on the lines jumps to the editor of the current mode. Options and quantity have
        // none here, nor does a touch cancellation, whose tabs are hidden, so the key is passed
        // on.
        QWidget* editor = gModoTela == mdObservacao   ? static_cast<QWidget*>(edObservacao)
                          : gModoTela == mdDesconto    ? static_cast<QWidget*>(edDescontoPerc)
                          : gModoTela == mdCancelamento && !gModoTouch ? static_cast<QWidget*>(edJustificativa)
                                                                       : nullptr;
        if (!editor) return false;
        editor->setFocus();
        return true;
    }
    if (focado == edJustificativa) {
        btConfirma->setFocus();
        return true;
    }
    if (focado == edFiltroOpcional) {
        // The text is applied on Enter, not while typing. The focus moves to the list only when
        // something matched; otherwise it stays in the box for another search.
        FiltraOpcionais(edFiltroOpcional->text().toStdString());
        if (!cdsOpcional.IsEmpty()) grdOpcional->setFocus();
        return true;
    }
    if (focado == grdOpcional) {
        AdicionaOpcional();
        return true;
    }
    return false;
}

// Discount and quantity go straight to their box; the other modes start on the lines, where the
// operator first picks one.
void TfrmControleMesaItensAcoes::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    if (gModoTela == mdDesconto) edDescontoPerc->setFocus();
    else if (gModoTela == mdQuantidade) edQuantidade->setFocus();
    else grdItens->setFocus();
}

// In cancellation mode, tabbing away from "Confirma" goes back to the lines.
bool TfrmControleMesaItensAcoes::eventFilter(QObject* watched, QEvent* event) {
    if (watched == btConfirma && event->type() == QEvent::FocusOut && gModoTela == mdCancelamento) {
        // Only Tab and Shift+Tab are redirected; a mouse click or another window taking the focus
        // goes through unchanged.
        const auto motivo = static_cast<QFocusEvent*>(event)->reason();
        if (motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason) grdItens->setFocus();
    }
    return TfrmModelo::eventFilter(watched, event);
}

// Reads the lines into a memory dataset with one extra field for the computed total, so that edits
// never touch the query. It runs at creation, after a cancellation and when the lines turned out
// to be changed elsewhere; each time it drops the edits made so far.
void TfrmControleMesaItensAcoes::CarregaItens() {
    std::string sql = kSqlItens;
    VariantArray parametros{ProjetoAtual().iEmp, id_venda};
    if (nro_item != 0) {
        // The marker in the SQL is 12 characters long, the count given to replace. It sits after
        // the other conditions, so the line number is also the last parameter.
        sql.replace(sql.find("/*nro_item*/"), 12, " and ITE.ITE_001 = :nro_item");
        parametros.push_back(nro_item);
    }
    auto q = CriaQuery();
    AbreSQL(*q, sql, parametros);
    TMemDataSet itens;
    for (int i = 0; i < q->FieldCount(); ++i) itens.AddField(q->FieldDef(i).Name, q->FieldDef(i).Type, q->FieldDef(i).Size);
    itens.AddField("valor_total_calc", TFieldType::Float);
    CopiaDataSet(*q, itens);
    for (itens.First(); !itens.Eof(); itens.Next()) {
        const double qtd = itens.FieldByName("qtdevenda").AsFloat(), preco = itens.FieldByName("vlrvenda").AsFloat();
        // The stored discount is money, while the dialog works by percentage. Two units at 10.00
        // with a surcharge of 5.00 give a base of 25.00, so a discount of 2.50 becomes 10%. A zero
        // quantity or price, or a base that is not positive, gives 0% and avoids the division.
        const double base = qtd * preco + itens.FieldByName("acrescimo").AsFloat();
        itens.SetValue("desconto_perc", qtd == 0 || preco == 0 || base <= 0
                                            ? 0.0
                                            : itens.FieldByName("desconto").AsFloat() / base * 100);
    }
    carregando_ = true;
    cdsVendaItem = std::move(itens);
    // CalculaLinha works on the current record, so each one is made current in turn; record
    // numbers start at 0.
    for (int r = 0; r < cdsVendaItem.RecordCount(); ++r) {
        cdsVendaItem.SetRecNo(r);
        CalculaLinha();
    }
    cdsVendaItem.First();
    grdItens->SetDataSet(cdsVendaItem);
    grdItens->SetColumns({{"nro_item", "Item", 45},
                          {"descricao_item", "Descrição", 230},
                          {"qtdevenda", "Qtde.", 60, {}, "#,##0.000"},
                          {"vlrvenda", "Valor", 70, {}, "#,##0.00"},
                          {"desconto", "Desconto", 70, {}, "#,##0.00"},
                          {"valor_total_calc", "Total", 80, {}, "#,##0.00"},
                          {"fracionado", "Frac.", 45},
                          {"observacao", "Observação", 180},
                          {"status", "Situação", 90}});
    carregando_ = false;
    // Taken from the first line, since every line carries the kind of its sale; empty when there
    // are no lines, which leaves the settings that depend on the kind off.
    tipo_venda = cdsVendaItem.IsEmpty() ? std::string() : cdsVendaItem.FieldByName("tipo_venda").AsString();
}

void TfrmControleMesaItensAcoes::CarregaOpcionaisVenda() {
    const int emp = ProjetoAtual().iEmp;
    // The highest line number the sale has now, lines not shown included. GravaOpcionais later
    // deletes options only up to it; without lines it is 0.
    BuscaValorInteiro(ultimo_item_, "select coalesce(max(ite_001), 0) from vendaitem where emp_001=:emp and ven_001=:v",
                      {emp, id_venda}, "", false);
    auto q = CriaQuery();
    AbreSQL(*q, kSqlOpcionaisVenda, {id_venda, emp});
    CopiaDataSet(*q, cdsVendaItemOpcional);
}

// Each sale kind has its own setting names. Kinds "B" and "P" have none for the ticket, so they do
// not print it; an unknown or empty kind neither prints nor asks for a justification.
void TfrmControleMesaItensAcoes::LeConfiguracoes() {
    const std::string cfg = ArquivoConfiguracao();
    const char* imprime = nullptr;
    const char* exige = nullptr;
    if (tipo_venda == "M") {
        imprime = "CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA";
        exige = "CKEXIGEJUSTIFICATIVACANCITEMMESA";
    } else if (tipo_venda == "C") {
        imprime = "CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA";
        exige = "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA";
    } else if (tipo_venda == "B") {
        exige = "CKEXIGEJUSTIFICATIVACANCITEMBALCAO";
    } else if (tipo_venda == "P") {
        exige = "CKEXIGEJUSTIFICATIVACANCITEMPDV";
    }
    // A null name stops the expression before the settings are read.
    bImprimeCupomCancelamento = imprime && LerLogicoXML(imprime, cfg, false);
    bExigeJustificativa = exige && LerLogicoXML(exige, cfg, false);
    bTrabalharTipoOpcionais = LerLogicoXML("CKTRABALHARTIPOOPCIONAIS", cfg, false);
    sCamImpCaixa = LerTextoXML("CAMIMPCAIXA", cfg, "");
}

// ---- The current line ----

double TfrmControleMesaItensAcoes::BaseLinha() const {
    // The amount a discount is measured against: 3 at 8.00 with a surcharge of 1.00 is 25.00.
    // CarregaItens uses the same formula to obtain the percentage.
    return cdsVendaItem.FieldByName("qtdevenda").AsFloat() * cdsVendaItem.FieldByName("vlrvenda").AsFloat() +
           cdsVendaItem.FieldByName("acrescimo").AsFloat();
}

// Recomputes the discount in money and the total of the current record from its percentage. The
// percentage is what is kept, so after a change of quantity the money amount follows it. The
// methods that change the quantity or the discount must call this before refreshing the editors,
// or they would show old amounts.
void TfrmControleMesaItensAcoes::CalculaLinha() {
    if (cdsVendaItem.IsEmpty()) return;
    const double qtd = cdsVendaItem.FieldByName("qtdevenda").AsFloat();
    const double preco = cdsVendaItem.FieldByName("vlrvenda").AsFloat();
    const double acrescimo = cdsVendaItem.FieldByName("acrescimo").AsFloat();
    // With a zero quantity the discount is 0 and the total is the surcharge alone, rounded to
    // cents with ties to the even digit: 0.125 gives 0.12.
    double desconto = 0, total = RoundHalfEven(acrescimo, 2);
    if (qtd != 0)
        CalculaDescontoItem(0, desconto, total, cdsVendaItem.FieldByName("desconto_perc").AsFloat(), qtd, preco,
                            acrescimo);
    cdsVendaItem.SetValue("desconto", desconto);
    cdsVendaItem.SetValue("valor_total_calc", total);
}

// Makes a row current in both the dataset and the grid. It is called by the grid's own signal and
// directly, as at creation, when the grid may still be on another row; a row out of range is
// ignored.
void TfrmControleMesaItensAcoes::SelecionaLinha(int row) {
    if (row < 0 || row >= cdsVendaItem.RecordCount()) return;
    cdsVendaItem.SetRecNo(row);
    if (grdItens->CurrentRow() != row) {
        carregando_ = true;
        grdItens->SetCurrentRow(row);
        carregando_ = false;
    }
    AtualizaEditores();
    // The options on offer depend on the line's material, and those already chosen on its number,
    // so both lists are rebuilt with each change of line.
    if (gModoTela == mdOpcionais) {
        CarregaOpcionaisDisponiveis();
        AtualizaOpcionaisItem();
    }
}

// Fills every box from the current record, including those of hidden tabs, and repaints the grid,
// whose cells show the same record.
void TfrmControleMesaItensAcoes::AtualizaEditores() {
    grdItens->viewport()->update();
    if (cdsVendaItem.IsEmpty()) return;
    edObservacao->setText(QString::fromStdString(cdsVendaItem.FieldByName("observacao").AsString()));
    edJustificativa->setText(QString::fromStdString(cdsVendaItem.FieldByName("justificativa_cancelamento").AsString()));
    edDescontoPerc->SetValue(cdsVendaItem.FieldByName("desconto_perc").AsFloat());
    edDescontoValor->SetValue(cdsVendaItem.FieldByName("desconto").AsFloat());
    edQuantidade->SetValue(cdsVendaItem.FieldByName("qtdevenda").AsFloat());
    // The boxes now show stored values, so nothing typed is pending any more. A number typed and
    // not yet posted is dropped here.
    editados_.clear();
}

// Applies the numbers typed and not yet taken, and returns false when the quantity was refused,
// which makes btConfirmaClick stop. A refused quantity is the sole cause of false, because
// discounts are brought into range instead of being refused.
bool TfrmControleMesaItensAcoes::PostaEdicoes() {
    // Tells a cleared box from a typed zero: a cleared quantity brings the loaded one back, while
    // a typed 0 is refused with a message.
    auto valor = [](TMoneyEdit* e) {
        return Trim(e->text().toStdString()).empty() ? Variant(Null) : Variant(e->Value());
    };
    bool aceito = true;
    // Erasing before the call takes each edit once: leaving the box and then pressing "Confirma"
    // does not post it again, and a box that was not typed in is skipped.
    if (editados_.erase(edQuantidade)) aceito = AlteraQuantidade(valor(edQuantidade));
    if (editados_.erase(edDescontoValor)) AlteraDescontoValor(valor(edDescontoValor));
    if (editados_.erase(edDescontoPerc)) AlteraDescontoPerc(edDescontoPerc->Value());
    return aceito;
}

// A blank observation is stored as null; any other text is kept as typed, with its outer spaces.
void TfrmControleMesaItensAcoes::AlteraObservacao(const std::string& texto) {
    if (cdsVendaItem.IsEmpty()) return;
    cdsVendaItem.SetValue("observacao", Trim(texto).empty() ? Variant(Null) : Variant(texto));
    grdItens->viewport()->update();
}

void TfrmControleMesaItensAcoes::AlteraDescontoPerc(double perc) {
    if (cdsVendaItem.IsEmpty()) return;
    // Below 0 counts as 0 and above 100 as 100, so a discount never exceeds the line.
    cdsVendaItem.SetValue("desconto_perc", std::clamp(perc, 0.0, 100.0));
    CalculaLinha();
    AtualizaEditores();
}

// Turns an amount into the percentage that CalculaLinha works with. On a base of 25.00, typing
// 5.00 gives 20%, and typing 30.00 is cut to 25.00, or 100%. An empty or negative amount means no
// discount, as does a base that is not positive.
void TfrmControleMesaItensAcoes::AlteraDescontoValor(const Variant& valor) {
    if (cdsVendaItem.IsEmpty()) return;
    const double base = BaseLinha();
    double v = valor.IsEmpty() ? 0.0 : valor.AsFloat();
    if (v < 0) v = 0;
    if (v > 0 && v > base) v = base;
    cdsVendaItem.SetValue("desconto_perc", v > 0 && base > 0 ? v / base * 100 : 0.0);
    CalculaLinha();
    AtualizaEditores();
}

// Returns whether the quantity may stand. On a refusal the record goes back to the quantity read
// from the database, not to the last one typed: with 2 loaded and 3 accepted, typing 0 brings back
// 2.
bool TfrmControleMesaItensAcoes::AlteraQuantidade(const Variant& quantidade) {
    if (cdsVendaItem.IsEmpty()) return false;
    const double antiga = cdsVendaItem.FieldByName("qtdevenda_old").AsFloat();
    // Restores the record and the boxes before a message is shown, so the screen already agrees
    // with the data while the message is open.
    auto restaura = [&] {
        cdsVendaItem.SetValue("qtdevenda", antiga);
        CalculaLinha();
        AtualizaEditores();
    };
    // A cleared box is not an error: it undoes the change and counts as accepted.
    if (quantidade.IsEmpty()) {
        restaura();
        return true;
    }
    const double q = quantidade.AsFloat();
    // The parts of a composition keep their quantity. Confirming the loaded value is allowed, so
    // that merely retyping it raises no message.
    if (q != antiga && Grupo(cdsVendaItem) != 0) {
        restaura();
        Atencao(kMsgFracionadoQuantidade);
        return false;
    }
    // Accepts 0.001, the smallest step of the three decimals shown in the grid, up to 999999.
    if (q <= 0 || q < 0.001 || q > 999999) {
        restaura();
        Atencao(kMsgQuantidade);
        return false;
    }
    cdsVendaItem.SetValue("qtdevenda", q);
    CalculaLinha();
    AtualizaEditores();
    return true;
}

// ---- Options ----

std::vector<int> TfrmControleMesaItensAcoes::LinhasDoGrupo(int grupo) const {
    // Asks the database rather than cdsVendaItem, because the dialog may have been opened for a
    // single line and would then not hold the other parts of the item. The statuses excluded are
    // those excluded from the lines shown.
    std::vector<int> linhas;
    auto q = CriaQuery();
    AbreSQL(*q,
            "select ite_001 from vendaitem where emp_001=:emp and ven_001=:v and item_fracionado=:g"
            " and sit_001 not in (0, 1, 2, 3) order by ite_001",
            {ProjetoAtual().iEmp, id_venda, grupo});
    for (q->First(); !q->Eof(); q->Next()) linhas.push_back(q->Field(0).AsInteger());
    return linhas;
}

// Fills the full list for the material of the current line and then lets FiltraOpcionais build the
// visible one. The last search text is applied again, so it stays in force when the line or the
// type changes. Without a line both lists end up empty.
void TfrmControleMesaItensAcoes::CarregaOpcionaisDisponiveis() {
    cdsOpcionalTodos_.EmptyDataSet();
    if (!cdsVendaItem.IsEmpty()) {
        std::string sql = kSqlOpcionais;
        VariantArray parametros{cdsVendaItem.FieldByName("id_material").AsInteger(), ProjetoAtual().iEmp};
        // The type restricts the list only when the setting is on; the type buttons are hidden
        // otherwise, and every option of the material is offered.
        if (gModoTela == mdOpcionais && bTrabalharTipoOpcionais) {
            sql += "and o.tipo = :tipo";
            parametros.push_back(tipoOpcional);
        }
        sql += " order by o.descricao";
        auto q = CriaQuery();
        AbreSQL(*q, sql, parametros);
        CopiaDataSet(*q, cdsOpcionalTodos_);
    }
    FiltraOpcionais(filtroOpcional_);
}

void TfrmControleMesaItensAcoes::FiltraOpcionais(const std::string& texto) {
    // The filter compares the text itself, never as an expression: quotes and wildcards typed in
    // the box are plain characters.
    filtroOpcional_ = texto;
    // Both sides are put in upper case, so case does not matter, and the text may be found
    // anywhere in the description: "cho" finds "Chocolate" as well as "Recheio chocolate". An
    // empty text keeps every row.
    const std::string procura = AnsiUpperCase(texto);
    cdsOpcional.EmptyDataSet();
    for (int r = 0; r < cdsOpcionalTodos_.RecordCount(); ++r) {
        const auto& linha = cdsOpcionalTodos_.Row(r);
        if (!procura.empty() && AnsiUpperCase(linha[1].AsString()).find(procura) == std::string::npos) continue;
        cdsOpcional.Append();
        // Both datasets were created from CamposOpcional, so the same index means the same field
        // in each.
        for (int f = 0; f < cdsOpcional.FieldCount(); ++f) cdsOpcional.SetValue(f, linha[size_t(f)]);
    }
    cdsOpcional.First();
    grdOpcional->Model().Reload();
}

// The type is part of the query, not of the text filter, so changing it reads the list again.
void TfrmControleMesaItensAcoes::SelecionaTipoOpcional(int tipo) {
    tipoOpcional = tipo;
    CarregaOpcionaisDisponiveis();
}

// cdsVendaItemOpcional holds the options of every line of the sale, and cdsOpcionaisItem is just a
// copy of the current line's. It must be rebuilt after each change to the first; an edit made to
// the copy would be lost and never saved.
void TfrmControleMesaItensAcoes::AtualizaOpcionaisItem() {
    cdsOpcionaisItem.EmptyDataSet();
    std::vector<int> linhas;
    if (!cdsVendaItem.IsEmpty()) {
        const int item = cdsVendaItem.FieldByName("nro_item").AsInteger();
        for (int r = 0; r < cdsVendaItemOpcional.RecordCount(); ++r)
            if (cdsVendaItemOpcional.Row(r)[2].AsInteger() == item) linhas.push_back(r);
    }
    // Sorts row numbers by type and then by description; the sale's own dataset keeps its order,
    // so the numbers stay valid for the copy below.
    std::stable_sort(linhas.begin(), linhas.end(), [this](int a, int b) {
        const auto& ra = cdsVendaItemOpcional.Row(a);
        const auto& rb = cdsVendaItemOpcional.Row(b);
        if (ra[6].AsInteger() != rb[6].AsInteger()) return ra[6].AsInteger() < rb[6].AsInteger();
        return ra[5].AsString() < rb[5].AsString();
    });
    for (int r : linhas) {
        cdsOpcionaisItem.Append();
        for (int f = 0; f < cdsOpcionaisItem.FieldCount(); ++f)
            cdsOpcionaisItem.SetValue(f, cdsVendaItemOpcional.Row(r)[size_t(f)]);
    }
    cdsOpcionaisItem.First();
    grdOpcionaisItem->Model().Reload();
    lbTotalOpcionais->setText(QString::fromStdString(TextoTotalOpcionais()));
    lbItensOpcionais->setText(QString::fromStdString(TextoItensOpcionais()));
}

std::string TfrmControleMesaItensAcoes::TextoTotalOpcionais() const {
    double total = 0;
    for (int r = 0; r < cdsOpcionaisItem.RecordCount(); ++r) total += cdsOpcionaisItem.Row(r)[4].AsFloat();
    return Format("Total: R$ %.2f", {total});
}

std::string TfrmControleMesaItensAcoes::TextoItensOpcionais() const {
    return Format("Itens: %d ", {cdsOpcionaisItem.RecordCount()});
}

// Adds the chosen option to the current line or, for a part of a fractional item, to every line of
// its group. It changes memory only; GravaOpcionais writes it on confirmation. An argument of 0 or
// more names the row of the filtered list.
void TfrmControleMesaItensAcoes::AdicionaOpcional(int linha_disponivel) {
    if (cdsVendaItem.IsEmpty() || cdsOpcional.IsEmpty()) return;
    // A negative argument means the grid's current row, and with no current row the first one is
    // taken.
    const int r = linha_disponivel >= 0 ? linha_disponivel : std::max(0, grdOpcional->CurrentRow());
    if (r >= cdsOpcional.RecordCount()) return;
    const auto& opcao = cdsOpcional.Row(r);
    const int id_opcional = opcao[0].AsInteger();
    const double qtde = edQtdeOpcional->value() == 0 ? 1.0 : double(edQtdeOpcional->value());
    const int grupo = Grupo(cdsVendaItem);
    const std::vector<int> linhas =
        grupo != 0 ? LinhasDoGrupo(grupo) : std::vector<int>{cdsVendaItem.FieldByName("nro_item").AsInteger()};
    for (int item : linhas) {
        bool tem = false;
        for (int i = 0; i < cdsVendaItemOpcional.RecordCount() && !tem; ++i)
            tem = cdsVendaItemOpcional.Row(i)[2].AsInteger() == item &&
                  cdsVendaItemOpcional.Row(i)[3].AsInteger() == id_opcional;
        // An option already on the line is left as it is, quantity included. Changing its quantity
        // takes removing and adding it again. In a group, the lines that lack it still receive it.
        if (tem) continue;
        cdsVendaItemOpcional.Append();
        cdsVendaItemOpcional.SetValue("id_venda", id_venda);
        cdsVendaItemOpcional.SetValue("id_empresa", ProjetoAtual().iEmp);
        cdsVendaItemOpcional.SetValue("id_vendaitem", item);
        cdsVendaItemOpcional.SetValue("id_opcional", id_opcional);
        cdsVendaItemOpcional.SetValue("valor", opcao[2]);
        cdsVendaItemOpcional.SetValue("descricao", opcao[1]);
        cdsVendaItemOpcional.SetValue("tipo", opcao[3]);
        cdsVendaItemOpcional.SetValue("qtde", qtde);
    }
    AtualizaOpcionaisItem();
}

// Removes the option from the current line and, for a fractional item, from every line of its
// group, mirroring AdicionaOpcional. The argument is a row of the current line's list, whose
// option number is then looked up in the options of the whole sale.
void TfrmControleMesaItensAcoes::RemoveOpcional(int linha_item) {
    if (cdsVendaItem.IsEmpty() || cdsOpcionaisItem.IsEmpty()) return;
    const int r = linha_item >= 0 ? linha_item : std::max(0, grdOpcionaisItem->CurrentRow());
    if (r >= cdsOpcionaisItem.RecordCount()) return;
    const int id_opcional = cdsOpcionaisItem.Row(r)[3].AsInteger();
    const int grupo = Grupo(cdsVendaItem);
    const std::vector<int> linhas =
        grupo != 0 ? LinhasDoGrupo(grupo) : std::vector<int>{cdsVendaItem.FieldByName("nro_item").AsInteger()};
    // Goes from the last row to the first because a deletion shifts the rows after it; going
    // forward would skip the one that takes the deleted place.
    for (int i = cdsVendaItemOpcional.RecordCount() - 1; i >= 0; --i) {
        const auto& op = cdsVendaItemOpcional.Row(i);
        if (op[3].AsInteger() != id_opcional ||
            std::find(linhas.begin(), linhas.end(), op[2].AsInteger()) == linhas.end())
            continue;
        cdsVendaItemOpcional.SetRecNo(i);
        cdsVendaItemOpcional.Delete();
    }
    AtualizaOpcionaisItem();
}

// ---- Confirmation ----

bool TfrmControleMesaItensAcoes::btConfirmaClick() {
    // The edit of the focused field is posted first.
    if (!PostaEdicoes()) return false;
    // Confirma closes the dialog itself on success, so a refusal caught here has not accepted
    // anything yet.
    try {
        return Confirma();
    } catch (const EVendaRecusada& e) {
        // The sale was closed or cancelled elsewhere: nothing is left to change here. While it is
        // being closed the dialog stays open with its edits, for another try.
        if (e.Encerrada()) {
            Tag = 0;
            reject();
        }
        return false;
    }
}

// Writes according to the mode and, when that worked, closes with Tag 1. Cancellation takes its
// own path, temporary mode included, because it still has a question to ask and a justification to
// check. The other modes write nothing when temporary and leave their edits in the datasets.
bool TfrmControleMesaItensAcoes::Confirma() {
    if (gModoTela == mdCancelamento) {
        if (!ConfirmaCancelamento()) return false;
    } else if (!gModoTemporario) {
        bool gravou = true;
        switch (gModoTela) {
            case mdObservacao:
                // The values are bound by position: first the fields listed, then company, sale
                // and line number. The last argument is false because an observation does not
                // depend on quantity or price, so it may be written even if those changed
                // elsewhere.
                GravaLinhas("update vendaitem set ite_006=:obs where emp_001=:emp and ven_001=:id_venda and "
                            "ite_001=:nro_item",
                            {"observacao"}, false);
                break;
            case mdDesconto:
                // Discount and total are written together, since the total already has the
                // discount taken off; the comparison is asked for because both come from the
                // quantity and price read earlier.
                gravou = GravaLinhas("update vendaitem set desconto=:desconto, ite_005=:valor_total where "
                                     "emp_001=:emp and ven_001=:id_venda and ite_001=:nro_item",
                                     {"desconto", "valor_total_calc"}, true);
                break;
            case mdOpcionais: GravaOpcionais(); break;
            case mdQuantidade:
                // The name :quantidade appears twice but takes a single value, so the three fields
                // and the three keys fill the six distinct names in order of first appearance. A
                // changed quantity also becomes the quantity to print.
                gravou = GravaLinhas("update vendaitem set ite_002=:quantidade, quantidade_impressao=:quantidade, "
                                     "desconto=:desconto, ite_005=:valor_total where emp_001=:emp and "
                                     "ven_001=:id_venda and ite_001=:nro_item",
                                     {"qtdevenda", "desconto", "valor_total_calc"}, true);
                break;
        }
        // Nothing was written because a line no longer matched. The edits are discarded, the lines
        // are read again and the dialog stays open, so the operator decides on the current
        // figures.
        if (!gravou) {
            Atencao(kMsgItensAlterados);
            CarregaItens();
            if (!cdsVendaItem.IsEmpty()) SelecionaLinha(0);
            return false;
        }
    }
    Tag = 1;
    accept();
    return true;
}

void TfrmControleMesaItensAcoes::btCancelarClick() {
    Tag = 0;
    reject();
}

// Modes 1, 2 and 5 write every line shown: `sql` with the line's `campos` and then its company,
// sale and line number, all in one write of the sale (BloqueioVenda.h: a transaction under the
// sale's hold, with the sale's row locked while it is still open), so a failing statement leaves
// every line as it was and a sale closed elsewhere is never written.
bool TfrmControleMesaItensAcoes::GravaLinhas(const char* sql, std::initializer_list<const char*> campos,
                                             bool confere) {
    // Set from inside the lambda and returned afterwards: false means the comparison failed and no
    // line was updated. Without a comparison it stays true.
    bool inalteradas = true;
    EscreveVenda(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda, [&] {
        // Checked before anything else in the transaction, so no line is read or updated for a
        // sale that is not open.
        ConfereSituacaoVenda(ConexaoPadrao(), ProjetoAtual().iEmp, id_venda, kVendaAberta);
        inalteradas = !confere || LinhasInalteradas();
        // Leaves the lambda normally, not by an exception, so the write ends without any update
        // and the caller reports the change.
        if (!inalteradas) return;
        for (int r = 0; r < cdsVendaItem.RecordCount(); ++r) {
            cdsVendaItem.SetRecNo(r);
            VariantArray valores;
            // The fields of the mode come first and the three keys after them, in the order in
            // which the names appear in the statement.
            for (const char* c : campos) valores.push_back(cdsVendaItem.FieldValue(c));
            for (const char* c : {"id_empresa", "id_venda", "nro_item"}) valores.push_back(cdsVendaItem.FieldValue(c));
            ExecutaSQLParametros(sql, valores);
        }
    });
    return inalteradas;
}

// The discount and quantity write totals computed from the quantity, price and surcharge read
// at creation: inside the transaction the sale's lines are locked and compared with what was read,
// so a line another workstation changed, launched more of or cancelled meanwhile is never written
// with a stale total.
bool TfrmControleMesaItensAcoes::LinhasInalteradas() {
    // Reads the sale's lines of every status, so a line cancelled meanwhile is found and shows up
    // as a changed status. "for update" holds the rows until the transaction ends, which keeps
    // them from changing between this comparison and the updates.
    auto q = CriaQuery();
    AbreSQL(*q,
            "select ite_001, ite_002, ite_003, acrescimo, sit_001 from vendaitem where emp_001=:emp and"
            " ven_001=:id_venda order by ite_001 for update",
            {ProjetoAtual().iEmp, id_venda});
    for (int r = 0; r < cdsVendaItem.RecordCount(); ++r) {
        const auto& l = cdsVendaItem.Row(r);
        auto campo = [&](const char* nome) { return l[size_t(cdsVendaItem.FieldIndex(nome))]; };
        // A line that no longer exists counts as changed. Lines added since are not looked for, as
        // the updates do not touch them.
        if (!q->Locate("ite_001", campo("nro_item"))) return false;
        // Compares with qtdevenda_old, the quantity as loaded, because qtdevenda may already hold
        // the operator's new one: with 2 loaded and 5 typed, the database must still say 2. Exact
        // comparison works because both sides were read from the same columns without any
        // calculation.
        if (q->FieldByName("ite_002").AsFloat() != campo("qtdevenda_old").AsFloat() ||
            q->FieldByName("ite_003").AsFloat() != campo("vlrvenda").AsFloat() ||
            q->FieldByName("acrescimo").AsFloat() != campo("acrescimo").AsFloat() ||
            q->FieldByName("sit_001").AsInteger() != campo("cod_status").AsInteger())
            return false;
    }
    return true;
}

// The sale's options are rewritten as one change: the delete and every insert in one write of
// the sale, so a failing insert leaves the stored options as they were. Only the lines the sale
// had when its options were read are rewritten: options another workstation put meanwhile on a
// line launched after that stay.
void TfrmControleMesaItensAcoes::GravaOpcionais() {
    const int emp = ProjetoAtual().iEmp;
    EscreveVenda(ConexaoPadrao(), emp, id_venda, [&] {
        ConfereSituacaoVenda(ConexaoPadrao(), emp, id_venda, kVendaAberta);
        ExecutaSQLParametros("delete from vendaitemopcional where id_venda=:id_venda and id_empresa=:id_empresa "
                             "and id_vendaitem<=:ultimo_item",
                             {id_venda, emp, ultimo_item_});
        for (int r = 0; r < cdsVendaItemOpcional.RecordCount(); ++r) {
            const auto& op = cdsVendaItemOpcional.Row(r);
            // Positions 0 to 3 and 7 are sale, company, line, option and quantity. Value,
            // description and type are not stored with the line; they come from the option's
            // register when the sale is read.
            ExecutaSQLParametros(" insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, "
                                 "qtde)  values (:id_venda, :id_empresa, :id_vendaietem, :id_opcional, :qtde)",
                                 {op[0], op[1], op[2], op[3], op[7]});
        }
    });
}

// Cancels the current line, or its whole group, after the question and the justification. It
// returns false when the operator has to stay in the dialog, and true lets Confirma close it. The
// order counts: the ticket is built after the write has succeeded, yet before the lines are read
// again, because the reload no longer brings the cancelled ones.
bool TfrmControleMesaItensAcoes::ConfirmaCancelamento() {
    if (cdsVendaItem.IsEmpty()) return false;
    // Group and line number are kept in variables because printing moves the current record and
    // the reload replaces the dataset.
    const int grupo = Grupo(cdsVendaItem);
    const int item = cdsVendaItem.FieldByName("nro_item").AsInteger();
    // 1. A part of a fractional item takes the whole item with it.
    if (grupo != 0 && MessageBox(kMsgFracionadoCancelamento, "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
                          DialogResult::Yes)
        return false;
    // 2. The justification, when the sale kind asks for one and the screen is not a touch one.
    const std::string justificativa = Trim(edJustificativa->text().toStdString());
    // Spaces alone do not count as a justification. A touch screen is exempt because its
    // cancellation hides the tab with this box.
    if (justificativa.empty() && !gModoTouch && bExigeJustificativa) {
        Atencao(kMsgJustificativa);
        edJustificativa->setFocus();
        return false;
    }
    // In temporary mode the checks above still apply, but no status is changed and no ticket is
    // printed.
    if (gModoTemporario) return true;
    // 3. The line, or every line of its group.
    const Variant obs = justificativa.empty() ? Variant(Null) : Variant(justificativa);
    const int emp = cdsVendaItem.FieldByName("id_empresa").AsInteger();
    // Status 2 is among those left out of the lines shown, so the row stays in the table with its
    // user and justification but disappears from the dialog. A single statement covers the group,
    // so its parts are cancelled together or not at all.
    EscreveVenda(ConexaoPadrao(), emp, id_venda, [&] {
        ConfereSituacaoVenda(ConexaoPadrao(), emp, id_venda, kVendaAberta);
        if (grupo != 0)
            ExecutaSQLParametros(" update vendaitem set sit_001=2, id_usuario_cancelamento=:id_usuario, "
                                 "justificativa_cancelamento=:obs where emp_001=:emp and ven_001=:id_venda and "
                                 "item_fracionado=:nro_item ",
                                 {id_usuario_acao, obs, emp, id_venda, grupo});
        else
            ExecutaSQLParametros(" update vendaitem set sit_001=2, id_usuario_cancelamento=:id_usuario, "
                                 "justificativa_cancelamento=:obs  where emp_001=:emp and ven_001=:id_venda and "
                                 "ite_001=:nro_item ",
                                 {id_usuario_acao, obs, emp, id_venda, item});
    });
    // 4. The ticket of a table or tab.
    if (bImprimeCupomCancelamento) ImprimeCancelamento(item, grupo, justificativa);
    // 5. The lines as they are now.
    CarregaItens();
    return true;
}

// Picks the cancelled lines out of the records still in memory, by group number when there is one
// and by line number otherwise. It needs cdsVendaItem as it was before the cancellation, so it has
// to run before CarregaItens.
void TfrmControleMesaItensAcoes::ImprimeCancelamento(int item, int grupo, const std::string& justificativa) {
    std::vector<LinhaItemCancelado> linhas;
    std::string mesa, venda;
    for (int r = 0; r < cdsVendaItem.RecordCount(); ++r) {
        cdsVendaItem.SetRecNo(r);
        const bool cancelada = grupo != 0 ? Grupo(cdsVendaItem) == grupo
                                          : cdsVendaItem.FieldByName("nro_item").AsInteger() == item;
        if (!cancelada) continue;
        // Table and sale number are the same on every line of the sale, so it does not matter that
        // the last match wins.
        mesa = cdsVendaItem.FieldByName("descricao_mesa").AsString();
        venda = cdsVendaItem.FieldByName("nro_venda").AsString();
        linhas.push_back({cdsVendaItem.FieldByName("descricao_item").AsString(),
                          cdsVendaItem.FieldByName("qtdevenda").AsFloat(),
                          cdsVendaItem.FieldByName("fracionado").AsString()});
    }
    // The date is that of printing, and the user is the one given at creation as the author of the
    // action, whose name was read then.
    const TPreparedReport ticket = RepItemCancelado(mesa, venda, FormatDateTime("dd/mm/yyyy hh:nn", Clock::Now()),
                                                    nNomeUsuario, linhas, justificativa);
    ImprimeRelatorioTicketCaixa(ticket, "CANCELAMENTO DE ITEM");
}

}  // namespace vantre
