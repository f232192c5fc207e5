/*
 * Lists the receivables that match a filter, totals them and starts the operations on the ticked
 * rows. btPesquisarClick turns the filter controls into an SQL condition with its parameters;
 * AbreLista keeps both, reads the rows into qrCReceber and has CalculaLinhas fill in interest,
 * current value and status text. The grid, the detail panel, the ticks, the report and the
 * spreadsheet share that dataset, and several methods move its current record. The operations test
 * the ticked rows against the loaded data, then run AbreLista again with the kept condition, which
 * also clears the ticks and the selected total.
 */
#include "finance/uControleContasReceber.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <set>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "finance/ContasReceber.h"
#include "finance/IdsParametro.h"
#include "finance/MovimentosReceber.h"
#include "finance/RelatoriosReceber.h"
#include "finance/uContasReceberFiadoPagamento.h"
#include "finance/uContasReceberInclusao.h"
#include "finance/uControleContasReceberEditar.h"
#include "report/ReportScreens.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/AbrePasta.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/tools/ArquivosExportacao.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The position is the case number in btPesquisarClick, so the order must not change there or here
// alone. "Todas", at 4, has no case and adds no condition.
const char* const kSituacoes[] = {"Não Recebidas", "Vencidas", "Recebidas", "Canceladas", "Todas", "Parcial"};
// The date kinds and their columns (our own identifiers).
const char* const kDatas[] = {"Lançamento", "Vencimento", "Recebimento", "Cancelamento"};
// Runs parallel to kDatas: index 1, "Vencimento", gives cr.data_vencimento. The name is joined
// into the SQL text, so it must come from this table and not from anything typed. With no kind
// selected the search uses index 0.
const char* const kColunasData[] = {"cr.data", "cr.data_vencimento", "cr.data_pagamento", "cr.data_cancelamento"};
// Indexed by cod_status_pag, 0 to 4. The status_desc field declared in AbreLista holds 12
// characters; the longest text here, "VENCE HOJE", has 10, so a longer one needs a wider field.
const char* const kStatus[] = {"PAGO", "VENCIDO", "VENCE HOJE", "PENDENTE", "CANCELADO"};

// Returns void so that a handler can show its refusal and leave in one statement, "return
// Informa(...)".
void Informa(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }
// Anything but Yes, such as closing the box, counts as a refusal.
bool Pergunta(const std::string& texto) {
    return MessageBox(texto, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
}

// The tick must stay the first column: the grid's click handler looks for column 0 and the
// spreadsheet export drops the first entry. A fresh vector is returned on each call, so a caller
// may alter its copy.
std::vector<TGridColumn> Colunas() {
    const char* m = "#,##0.00";
    return {{"flag_marcado", " ", 28},
            {"data_vencimento", "Vencimento", 84, {}, "dd/mm/yyyy"},
            {"nome_cliente", "Cliente", 160},
            {"documento", "Documento", 80},
            {"especie_desc", "Espécie", 80},
            {"valor", "Valor", 80, {}, m},
            {"valor_desconto", "Desconto", 72, {}, m},
            {"valor_acrescimo", "Acréscimo", 72, {}, m},
            {"valor_pago", "Pago", 76, {}, m},
            {"saldo", "Saldo", 76, {}, m},
            {"dias_vencimento", "Dias", 44},
            {"valor_juros_calc", "Juros", 66, {}, m},
            {"valor_restante_calc", "Valor Atual", 84, {}, m},
            {"status_desc", "Status", 90}};
}

}  // namespace

TfrmControleContasReceber::TfrmControleContasReceber(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmControleContasReceber");
    setWindowTitle("Contas a Receber");
    setSizeGripEnabled(true);
    setMinimumSize(850, 500);
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGroupBox("Filtros", pnPrincipal);
    auto* g = new QGridLayout(filtros);
    rbTodasDatas = new QRadioButton("Todas as datas", filtros);
    rbTodasDatas->setObjectName("rbTodasDatas");
    rbIntervaloDatas = new QRadioButton("No intervalo de datas", filtros);
    rbIntervaloDatas->setObjectName("rbIntervaloDatas");
    cbFiltroData = new QComboBox(filtros);
    cbFiltroData->setObjectName("cbFiltroData");
    for (const char* d : kDatas) cbFiltroData->addItem(QString::fromUtf8(d));
    dtInicio = new TDateEdit(filtros);
    dtInicio->setObjectName("dtInicio");
    dtFim = new TDateEdit(filtros);
    dtFim->setObjectName("dtFim");
    g->addWidget(rbTodasDatas, 0, 0);
    g->addWidget(rbIntervaloDatas, 0, 1);
    g->addWidget(cbFiltroData, 0, 2);
    g->addWidget(dtInicio, 0, 3);
    g->addWidget(dtFim, 0, 4);
    cbFiltroCampo = new QComboBox(filtros);
    cbFiltroCampo->setObjectName("cbFiltroCampo");
    for (const char* c : {"Nota", "Documento", "Histórico"}) cbFiltroCampo->addItem(QString::fromUtf8(c));
    edFiltroCampo = new QLineEdit(filtros);
    edFiltroCampo->setObjectName("edFiltroCampo");
    cbFiltroSituacao = new QComboBox(filtros);
    cbFiltroSituacao->setObjectName("cbFiltroSituacao");
    for (const char* s : kSituacoes) cbFiltroSituacao->addItem(QString::fromUtf8(s));
    cbEspecie = new QComboBox(filtros);
    cbEspecie->setObjectName("cbEspecie");
    // The search reads the item's data and not its text: 0 upwards is a kind, -1 means the column
    // is null, and -2 means no filter.
    for (int i = 0; i < kQtdEspecies; ++i) cbEspecie->addItem(QString::fromUtf8(EspeciesDocumentoReceber()[i]), i);
    cbEspecie->addItem(QString::fromUtf8("Não Informado"), -1);
    // Keep this item last: the starting selection is taken as count() - 1.
    cbEspecie->addItem("Todas", -2);
    g->addWidget(cbFiltroCampo, 1, 0);
    g->addWidget(edFiltroCampo, 1, 1, 1, 2);
    g->addWidget(cbFiltroSituacao, 1, 3);
    g->addWidget(cbEspecie, 1, 4);
    // The edit and label are taken by reference to the pointer, so the lambda sets the form's own
    // members. It also installs the event filter that gives both code fields their F2 search.
    auto codigo = [&](QLineEdit*& e, const char* nome, QLabel*& l, const char* nome_l, const char* legenda, int linha) {
        e = new QLineEdit(filtros);
        e->setObjectName(nome);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), e));
        e->setMaximumWidth(90);
        l = new QLabel(filtros);
        l->setObjectName(nome_l);
        g->addWidget(new QLabel(legenda, filtros), linha, 0);
        g->addWidget(e, linha, 1);
        g->addWidget(l, linha, 2, 1, 3);
        e->installEventFilter(this);
    };
    codigo(edCodCliente, "edCodCliente", lbCliente, "lbCliente", "Cliente:", 2);
    codigo(edCodConta, "edCodConta", lbConta, "lbConta", "Conta:", 3);
    btPesquisar = new QPushButton("Filtrar", filtros);
    btPesquisar->setObjectName("btPesquisar");
    SpeedButton1 = new QPushButton("Hoje", filtros);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton2 = new QPushButton("Exportar Planilha", filtros);
    SpeedButton2->setObjectName("SpeedButton2");
    // Push buttons in a Qt dialog are auto-default unless told otherwise, and Enter pressed in a
    // filter field could then click one of them.
    for (QPushButton* b : {btPesquisar, SpeedButton1, SpeedButton2}) b->setAutoDefault(false);
    g->addWidget(btPesquisar, 0, 5);
    g->addWidget(SpeedButton1, 1, 5);
    g->addWidget(SpeedButton2, 2, 5);
    v->addWidget(filtros);
    auto* meio = new QHBoxLayout;
    auto* lista = new QVBoxLayout;
    cxGrid = new TDataGrid(pnPrincipal);
    cxGrid->setObjectName("cxGrid");
    lbSemDados = new QLabel("Sem dados para exibir", pnPrincipal);
    lbSemDados->setObjectName("lbSemDados");
    lbSemDados->setAlignment(Qt::AlignCenter);
    lbRodape = new QLabel(pnPrincipal);
    lbRodape->setObjectName("lbRodape");
    lista->addWidget(cxGrid, 1);
    lista->addWidget(lbSemDados);
    lista->addWidget(lbRodape);
    meio->addLayout(lista, 1);
    lbDetalhe = new QLabel(pnPrincipal);
    lbDetalhe->setObjectName("lbDetalhe");
    lbDetalhe->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lbDetalhe->setMinimumWidth(190);
    meio->addWidget(lbDetalhe);
    v->addLayout(meio, 1);
    auto* totais = new QGroupBox("Valores totais", pnPrincipal);
    auto* lt = new QHBoxLayout(totais);
    lbTotais = new QLabel(totais);
    lbTotais->setObjectName("lbTotais");
    lbTotalSelecionado = new QLabel("Total selecionado: R$0,00", totais);
    lbTotalSelecionado->setObjectName("lbTotalSelecionado");
    lt->addWidget(lbTotais, 1);
    lt->addWidget(lbTotalSelecionado);
    v->addWidget(totais);
    btSair = AdicionaBotao("btSair", "Sair");
    btRelatorio = AdicionaBotao("btRelatorio", "Relatório");
    btAbrirRegistro = AdicionaBotao("btAbrirRegistro", "Reabrir");
    btEstorno = AdicionaBotao("btEstorno", "Estorno");
    btPagamento = AdicionaBotao("btPagamento", "Receber");
    // Names and captions part ways here: btExcluir cancels the bills through CancelaContasReceber,
    // while btExcluirNF, captioned "Excluir", removes them through ExcluiContasReceber.
    btExcluir = AdicionaBotao("btExcluir", "Cancelar");
    btExcluirNF = AdicionaBotao("btExcluirNF", "Excluir");
    btEditar = AdicionaBotao("btEditar", "Alterar");
    btIncluir = AdicionaBotao("btIncluir", "Incluir");

    LigarClique(btPesquisar, this, &TfrmControleContasReceber::btPesquisarClick);
    LigarClique(SpeedButton1, this, &TfrmControleContasReceber::SpeedButton1Click);
    LigarClique(SpeedButton2, this, &TfrmControleContasReceber::SpeedButton2Click);
    LigarClique(btIncluir, this, &TfrmControleContasReceber::btIncluirClick);
    LigarClique(btEditar, this, &TfrmControleContasReceber::btEditarClick);
    LigarClique(btExcluirNF, this, &TfrmControleContasReceber::btExcluirNFClick);
    LigarClique(btExcluir, this, &TfrmControleContasReceber::btExcluirClick);
    LigarClique(btPagamento, this, &TfrmControleContasReceber::btPagamentoClick);
    LigarClique(btEstorno, this, &TfrmControleContasReceber::btEstornoClick);
    LigarClique(btAbrirRegistro, this, &TfrmControleContasReceber::btAbrirRegistroClick);
    LigarClique(btRelatorio, this, &TfrmControleContasReceber::btRelatorioClick);
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    // Switching from one radio button to the other fires both signals. AtualizaControles only
    // reads the current state, so running twice does no harm.
    connect(rbTodasDatas, &QRadioButton::toggled, this, [this] { AtualizaControles(); });
    connect(rbIntervaloDatas, &QRadioButton::toggled, this, [this] { AtualizaControles(); });
    // Qt sends editingFinished on Enter and on loss of focus, but not after setText; the search
    // methods therefore call the exit handlers themselves.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    connect(edCodConta, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodContaExit(); }); });
    // A click in the tick column reverses the stored flag. The row is checked against the dataset
    // because the index comes from the view.
    connect(cxGrid, &TDataGrid::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0 && i.row() >= 0 && i.row() < qrCReceber.RecordCount())
            MarcaLinha(i.row(), !qrCReceber.Row(i.row()).at(size_t(qrCReceber.FieldIndex("flag_marcado"))).AsBoolean());
    });
    // Column 0 is left out because clicks there already work the tick.
    connect(cxGrid, &TDataGrid::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.column() > 0) RunGuarded([this] { btEditarClick(); });
    });
    connect(cxGrid, &TDataGrid::CurrentRowChanged, this, [this](int) { MostraDetalhe(); });

    // Create: today's interval on the due date, the open receivables. The list is read when the
    // screen is shown, with the filter it shows ("Hoje"), never the company's whole list first.
    tipo_calculo_juros = TipoCalculoJurosEmpresa(ProjetoAtual().iEmp);
    const TDateTime hoje = DateOf(DataHoraServidor());
    dtInicio->SetDate(hoje);
    dtFim->SetDate(hoje);
    // Index 1 is "Vencimento" in kDatas; index 0 of the situation combo is "Não Recebidas".
    cbFiltroData->setCurrentIndex(1);
    cbFiltroCampo->setCurrentIndex(0);
    cbFiltroSituacao->setCurrentIndex(0);
    cbEspecie->setCurrentIndex(cbEspecie->count() - 1);
    cod_cliente = cod_conta = 0;
    // The base query must be set before the first AbreLista, which only appends a condition and
    // the order to it.
    FSql = SqlContasReceber();
    rbIntervaloDatas->setChecked(true);
    lbSemDados->setVisible(true);
    // Nothing is loaded yet, so this shows the captions without values.
    MostraDetalhe();
    AtualizaControles();
    resize(1280, 680);
}

void TfrmControleContasReceber::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Qt does not support exceptions leaving an event handler, hence the guard around a search
    // that may fail in the database.
    RunGuarded([this] { SpeedButton1Click(); });
}

bool TfrmControleContasReceber::eventFilter(QObject* watched, QEvent* event) {
    // The type is tested before the cast, since only a key event may be read as QKeyEvent.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        if (watched == edCodCliente) RunGuarded([this] { acBuscaClienteExecute(); });
        if (watched == edCodConta) RunGuarded([this] { acBuscaContaExecute(); });
        // Returning true consumes F2, so the edit does not receive it as well. Other keys and
        // other widgets go on to the base class.
        if (watched == edCodCliente || watched == edCodConta) return true;
    }
    return TfrmModelo::eventFilter(watched, event);
}

void TfrmControleContasReceber::AtualizaControles() {
    const bool intervalo = rbIntervaloDatas->isChecked();
    // The disabled controls keep their values, so the search has to ask the radio button and not
    // the dates whether an interval applies.
    for (QWidget* w : std::initializer_list<QWidget*>{cbFiltroData, dtInicio, dtFim}) w->setEnabled(intervalo);
}

// Only the interval goes back to today. The date kind, situation, client, account, kind and text
// filters stay as the user left them and still apply.
void TfrmControleContasReceber::SpeedButton1Click() {
    const TDateTime hoje = DateOf(DataHoraServidor());
    dtInicio->SetDate(hoje);
    dtFim->SetDate(hoje);
    rbIntervaloDatas->setChecked(true);
    btPesquisarClick();
}

// Builds the filter as a chain of " and ..." pieces, so FSql must already contain a where clause.
// Values travel in a plain array without names: each piece has to push its values in the order its
// placeholders appear, and a new piece must keep text and array in step.
void TfrmControleContasReceber::btPesquisarClick() {
    std::string c;
    VariantArray p;
    if (rbIntervaloDatas->isChecked()) {
        // The chosen days whole, from the start day's midnight to the midnight after the end day: a
        // range of the column itself, which its index serves.
        const std::string coluna = kColunasData[std::max(0, cbFiltroData->currentIndex())];
        c += " and " + coluna + " >= :inicio and " + coluna + " < :fim";
        p.push_back(DateOf(dtInicio->Date()));
        // With the 10th as the last day the limit is the 11th at 00:00, so a row stamped on the
        // 10th at 23:59 is included.
        p.push_back(DateOf(dtFim->Date()) + 1.0);
    }
    const std::string texto = Trim(edFiltroCampo->text().toStdString());
    // Text of blanks only counts as no filter.
    if (!texto.empty()) {
        switch (cbFiltroCampo->currentIndex()) {
            case 0: {
                int nota = 0;
                // Text that is not a whole number searches for bill 0 instead of dropping the
                // condition.
                if (!TryStrToInt(texto, nota)) nota = 0;
                c += " and cr.nota = :nota";
                // Passed as text, but through an integer first, so "007" is searched as "7".
                p.push_back(std::to_string(nota));
                break;
            }
            case 1:
                // Matches anywhere in the column: "12" finds "A-123".
                c += " and cr.documento like :texto";
                p.push_back("%" + texto + "%");
                break;
            default:
                c += " and cr.descricao like :texto";
                p.push_back("%" + texto + "%");
                break;
        }
    }
    // Status 13, the one "Parcial" selects, is listed under both "Não Recebidas" and "Recebidas",
    // as such a bill has a part received and a part still due. "Todas" and an empty selection fall
    // through to default and leave the status unrestricted.
    switch (cbFiltroSituacao->currentIndex()) {
        case 0: c += " and cr.id_situacao in (4, 13)"; break;
        case 1:
            c += " and cr.id_situacao in (4, 13) and cr.data_vencimento <= :agora";
            p.push_back(DataHoraServidor());
            break;
        case 2: c += " and cr.id_situacao in (7, 13)"; break;
        case 3: c += " and cr.id_situacao = 2"; break;
        case 5: c += " and cr.id_situacao = 13"; break;
        default: break;
    }
    // Zero means that no client was chosen. The number is the one the exit handler left in
    // cod_cliente, not the text now in the edit.
    if (cod_cliente > 0) {
        c += " and cr.id_cliente = :cliente";
        p.push_back(cod_cliente);
    }
    if (cod_conta > 0) {
        c += " and cr.id_conta = :conta";
        p.push_back(cod_conta);
    }
    const int especie = cbEspecie->currentData().toInt();
    if (especie >= 0) {
        c += " and cr.especie = :especie";
        p.push_back(especie);
    } else if (especie == -1) {
        // Needs its own form, because in SQL a comparison "= null" is not true for any row. The
        // value -2 reaches neither branch.
        c += " and cr.especie is null";
    }
    AbreLista(c, p);
}

// Reads the list again for a condition and resets all that depends on it. The operations call it
// with condicao_ and parametros_ themselves to repeat the last search, even if the filter controls
// have been changed since.
void TfrmControleContasReceber::AbreLista(const std::string& condicao, const VariantArray& parametros) {
    // Kept before the query runs, so after a failure the next refresh repeats this search and not
    // the one before it.
    condicao_ = condicao;
    parametros_ = parametros;
    try {
        // The four fields declared here do not come from the query; CalculaLinhas fills them in.
        // Ordering by id_creceber after the due date gives bills due on the same day a fixed
        // order.
        CarregaContasReceber(qrCReceber, FSql + condicao + " order by cr.data_vencimento, cr.id_creceber", parametros,
                             {{"flag_marcado", TFieldType::Boolean},
                              {"valor_juros_calc", TFieldType::Float},
                              {"valor_restante_calc", TFieldType::Float},
                              {"status_desc", TFieldType::String, 12}});
    } catch (const EAbort&) {
        // Caught apart from the other errors so that it goes on to the caller without a message
        // box.
        throw;
    } catch (const std::exception& e) {
        // The list and its sums stay empty: partial sums would mislead.
        qrCReceber.EmptyDataSet();
        MessageBox(e.what(), "Atenção", DialogIcon::Warning);
    }
    // The calculated fields are filled before the grid receives the dataset. After a failed read
    // this runs over no rows and brings the sums to zero.
    CalculaLinhas();
    cxGrid->SetDataSet(qrCReceber);
    cxGrid->SetColumns(Colunas());
    if (!qrCReceber.IsEmpty()) cxGrid->SetCurrentRow(0);
    lbSemDados->setVisible(qrCReceber.IsEmpty());
    // CalculaLinhas has just cleared the ticks, so the selected total has to start from zero too.
    valor_total_selecionado = 0;
    lbTotalSelecionado->setText("Total selecionado: R$0,00");
    MostraDetalhe();
}

// Fills the calculated fields of the loaded rows, clears their ticks and produces the sums for the
// totals line and the footer. It leaves the dataset on its first record, so a caller that needs
// another one must move there again.
void TfrmControleContasReceber::CalculaLinhas() {
    // A call made while the loop below is writing fields returns at once.
    if (flag_calculando) return;
    flag_calculando = true;
    auto& d = qrCReceber;
    // Sums are kept in whole cents, since adding many doubles such as 0.10 would let rounding
    // errors build up.
    int64_t valor = 0, desconto = 0, acrescimo = 0, pago = 0, saldo = 0, juros = 0, atual = 0;
    // Positions are looked up once, which spares a search by name for each field of each row.
    const int fv = d.FieldIndex("valor"), fp = d.FieldIndex("valor_pago"), fd = d.FieldIndex("valor_desconto"),
              fa = d.FieldIndex("valor_acrescimo"), fs = d.FieldIndex("saldo"), ft = d.FieldIndex("taxa_juros"),
              fdias = d.FieldIndex("dias_vencimento"), fm = d.FieldIndex("meses_vencimento"),
              fst = d.FieldIndex("cod_status_pag"), fmarca = d.FieldIndex("flag_marcado"),
              fj = d.FieldIndex("valor_juros_calc"), fr = d.FieldIndex("valor_restante_calc"),
              fdesc = d.FieldIndex("status_desc");
    for (int i = 0; i < d.RecordCount(); ++i) {
        // SetValue writes to the current record, so it must be moved along with i; Row(i) alone
        // only reads.
        d.SetRecNo(i);
        const auto& l = d.Row(i);
        const int64_t v = Centavos(l[size_t(fv)].AsFloat()), p = Centavos(l[size_t(fp)].AsFloat()),
                      ds = Centavos(l[size_t(fd)].AsFloat()), ac = Centavos(l[size_t(fa)].AsFloat());
        // Interest is worked out from the bill's original value, not from what is left to pay,
        // together with its rate and the days and months the query returned.
        const double j = JurosReceber(tipo_calculo_juros, l[size_t(ft)].AsFloat(), l[size_t(fv)].AsFloat(),
                                      l[size_t(fdias)].AsInteger(), l[size_t(fm)].AsInteger(), true);
        // In cents, a bill of 100.00 with 30.00 paid, 5.00 discount, 2.00 surcharge and 1.50
        // interest gives 10000 - 3000 - 500 + 200 + 150 = 6850, that is 68.50.
        const int64_t r = v - p - ds + ac + Centavos(j);
        const int status = l[size_t(fst)].AsInteger();
        d.SetValue(fmarca, false);
        d.SetValue(fj, j);
        d.SetValue(fr, Reais(r));
        // A code outside 0 to 4 gives an empty text instead of reading past the table.
        d.SetValue(fdesc, std::string(status >= 0 && status <= 4 ? kStatus[status] : ""));
        valor += v;
        desconto += ds;
        acrescimo += ac;
        pago += p;
        // The balance is summed as the query returned it, and so is a separate figure from the
        // current value, which is worked out here with interest.
        saldo += Centavos(l[size_t(fs)].AsFloat());
        juros += Centavos(j);
        atual += r;
    }
    d.First();
    // Converted back only once the whole sum is known, so there is one conversion for each total.
    soma_valor = Reais(valor);
    soma_desconto = Reais(desconto);
    soma_acrescimo = Reais(acrescimo);
    soma_pago = Reais(pago);
    soma_saldo = Reais(saldo);
    soma_juros = Reais(juros);
    soma_atual = Reais(atual);
    const char* m = "#,##0.00";
    lbTotais->setText(QString::fromStdString(
        "Valor: " + FormatFloat(m, soma_valor) + "   Desconto: " + FormatFloat(m, soma_desconto) + "   Acréscimo: " +
        FormatFloat(m, soma_acrescimo) + "   Pago: " + FormatFloat(m, soma_pago) + "   Saldo: " + FormatFloat(m, soma_saldo) +
        "   Juros: " + FormatFloat(m, soma_juros) + "   Atual: " + FormatFloat(m, soma_atual)));
    lbRodape->setText(QString::fromStdString(std::to_string(d.RecordCount()) + " registro(s)   Valor: " +
                                             FormatFloat(m, soma_valor) + "   Saldo: " + FormatFloat(m, soma_saldo)));
    flag_calculando = false;
}

// Shows the last receipt, the cancellation and the account of the grid's current row. It moves the
// shared dataset to that row, so code that calls it cannot count on the record it had before.
void TfrmControleContasReceber::MostraDetalhe() {
    const int linha = cxGrid->CurrentRow();
    // Covers an empty list and a grid with no current row: the captions stay, without values.
    if (linha < 0 || linha >= qrCReceber.RecordCount()) {
        lbDetalhe->setText(QString::fromUtf8("Último Recebto.:\nÚlt. Valor Recebido:\nResponsável:\nData Cancelamento:\nConta:"));
        return;
    }
    qrCReceber.SetRecNo(linha);
    // A null date becomes an empty text; formatting it would show a date that was not recorded. In
    // this format "nn" stands for minutes, as "mm" is the month.
    auto data = [&](const char* c) {
        const Variant v = qrCReceber.FieldByName(c).Value();
        return v.IsNull() ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn", v.AsDateTime());
    };
    lbDetalhe->setText(QString::fromStdString(
        "Último Recebto.: " + data("data_pagamento") + "\nÚlt. Valor Recebido: " +
        FormatFloat("#,##0.00", qrCReceber.FieldByName("valor_pago").AsFloat()) +
        "\nResponsável: " + qrCReceber.FieldByName("usuario_pagamento").AsString() + "\nData Cancelamento: " +
        data("data_cancelamento") + "\nConta: " + qrCReceber.FieldByName("conta_desc").AsString()));
}

// Sets the tick of one row and keeps the selected total in step. Ticks have to be changed through
// here, since the total is adjusted by differences and not summed again.
void TfrmControleContasReceber::MarcaLinha(int linha, bool marcado) {
    if (linha < 0 || linha >= qrCReceber.RecordCount()) return;
    qrCReceber.SetRecNo(linha);
    // Without this, ticking a row that is already ticked would add its value a second time.
    if (qrCReceber.FieldByName("flag_marcado").AsBoolean() == marcado) return;
    qrCReceber.SetValue("flag_marcado", marcado);
    const int64_t atual = Centavos(qrCReceber.FieldByName("valor_restante_calc").AsFloat());
    // Done in cents: with 150.00 selected, ticking a row of 68.50 gives 218.50, and clearing it
    // returns exactly to 150.00.
    valor_total_selecionado = Reais(Centavos(valor_total_selecionado) + (marcado ? atual : -atual));
    MostraTotalSelecionado();
    // The flag was changed in the dataset behind the view, so the repaint is asked for here.
    cxGrid->viewport()->update();
}

void TfrmControleContasReceber::MostraTotalSelecionado() {
    lbTotalSelecionado->setText(QString::fromStdString(Format("Total selecionado: %m", {valor_total_selecionado})));
}

// Returns the ids in list order and reads by row number, which leaves the current record where it
// was.
std::vector<int> TfrmControleContasReceber::RegistrosSelecionados() {
    std::vector<int> ids;
    const int marca = qrCReceber.FieldIndex("flag_marcado"), id = qrCReceber.FieldIndex("id_creceber");
    for (int i = 0; i < qrCReceber.RecordCount(); ++i)
        if (qrCReceber.Row(i).at(size_t(marca)).AsBoolean()) ids.push_back(qrCReceber.Row(i).at(size_t(id)).AsInteger());
    return ids;
}

// Looks at the status loaded with the list, so a change made at another workstation since then is
// not seen here; the operations can still refuse with EReceberRecusado. For an empty selection the
// answer is false, which is why handlers test for that separately.
bool TfrmControleContasReceber::ContemStatus(const std::vector<int>& ids, int status) {
    const std::set<int> lista(ids.begin(), ids.end());
    const int id = qrCReceber.FieldIndex("id_creceber"), st = qrCReceber.FieldIndex("id_situacao");
    for (int i = 0; i < qrCReceber.RecordCount(); ++i)
        if (lista.count(qrCReceber.Row(i).at(size_t(id)).AsInteger()) && qrCReceber.Row(i).at(size_t(st)).AsInteger() == status)
            return true;
    return false;
}

// Whether a ticked row has the field above 0 (a sale, a receipt ...).
bool TfrmControleContasReceber::Algum(const std::vector<int>& ids, const char* campo) {
    const std::set<int> lista(ids.begin(), ids.end());
    const int id = qrCReceber.FieldIndex("id_creceber"), f = qrCReceber.FieldIndex(campo);
    for (int i = 0; i < qrCReceber.RecordCount(); ++i)
        if (lista.count(qrCReceber.Row(i).at(size_t(id)).AsInteger()) && qrCReceber.Row(i).at(size_t(f)).AsFloat() > 0)
            return true;
    return false;
}

// Opens the receipt screen for the ticked bills, which must be neither paid nor cancelled and must
// belong to one client. Bills received in part are let through.
void TfrmControleContasReceber::btPagamentoClick() {
    const auto ids = RegistrosSelecionados();
    if (ContemPago(ids)) return Informa("Não é possivel efetuar o pagamento pois uma conta já paga foi selecionada!");
    if (ContemCancelado(ids))
        return Informa("Não é possivel efetuar o pagamento pois uma conta cancelada foi selecionada!");
    if (ids.empty()) return Informa("Nenhum item selecionado!");
    // Gathers the distinct clients of the ticked rows: clients 5, 5 and 8 leave two entries and
    // the receipt is refused.
    std::set<int> clientes;
    const std::set<int> lista(ids.begin(), ids.end());
    for (int i = 0; i < qrCReceber.RecordCount(); ++i)
        if (lista.count(qrCReceber.Row(i).at(size_t(qrCReceber.FieldIndex("id_creceber"))).AsInteger()))
            clientes.insert(qrCReceber.Row(i).at(size_t(qrCReceber.FieldIndex("id_cliente"))).AsInteger());
    if (clientes.size() > 1) return Informa("Só é possível receber contas de um mesmo cliente por vez!");
    // Giving up the receipt screen with EAbort is no error here; the list is still read again
    // below.
    try {
        TfrmContasReceberFiadoPagamento tela(this, ProjetoAtual().iUsuario, ids);
        ExibeModal(tela, "TfrmContasReceberFiadoPagamento");
    } catch (const EAbort&) {
    }
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btEstornoClick() {
    const auto ids = RegistrosSelecionados();
    // An empty selection is refused here as well, since it contains neither status.
    if (!ContemPago(ids) && !ContemParcial(ids)) return Informa("Só é possivel extornar a(s) conta(s) que teve recebimento!");
    if (ContemCancelado(ids)) return Informa("Não é possivel extornar a(s) conta(s) pois encontra-se cancelada!");
    // Only the first id is passed on below, so the selection must be down to one by then.
    if (ids.size() > 1) return Informa("Só é possivel extornar uma conta por vez!");
    if (!Pergunta("Ao extornar um recebimento, ele ficará totalmente em aberto! Confirma o estorno da(s) conta(s) "
                  "selecionada(s)?"))
        return;
    try {
        EstornaRecebimentos(ids.front(), ProjetoAtual().iUsuario, ProjetoAtual().iIDCaixa);
    } catch (const EReceberRecusado& e) {
        // A refusal is shown, and the list is read again all the same, so the user sees the state
        // that may have caused it.
        Informa(e.what());
    }
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btExcluirClick() {
    const auto ids = RegistrosSelecionados();
    if (ContemPago(ids)) return Informa("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!");
    if (ContemCancelado(ids))
        return Informa("Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!");
    if (ids.empty()) return Informa("Nenhum item selecionado!");
    // A bill that came from a sale is turned away here, so this screen does not cancel it apart
    // from the sale. The same rule guards reopening and deleting.
    if (Algum(ids, "id_venda")) return Informa("Não é possivel cancelar contas(s) vinda(s) de uma venda!");
    if (!Pergunta("Confirma o cancelamento da(s) conta(s) selecionada(s)?")) return;
    try {
        CancelaContasReceber(ids, ProjetoAtual().iUsuario);
    } catch (const EReceberRecusado& e) {
        Informa(e.what());
    }
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btAbrirRegistroClick() {
    const auto ids = RegistrosSelecionados();
    if (ContemPago(ids) || !ContemCancelado(ids))
        return Informa("Só é possivel reabrir a(s) conta(s) que teve cancelamento!");
    // Open bills may be ticked along with cancelled ones; only the cancelled ones go further. With
    // 10 open and 11 cancelled, just 11 is reopened, and just 11 is tested for a sale.
    std::vector<int> canceladas;
    for (int id : ids)
        if (ContemCancelado({id})) canceladas.push_back(id);
    if (Algum(canceladas, "id_venda")) return Informa("Não é possivel reabrir contas(s) vinda(s) de uma venda!");
    if (!Pergunta("Confirma a reabertura da(s) conta(s) selecionada(s)?")) return;
    try {
        ReabreContasReceber(canceladas, ProjetoAtual().iUsuario);
    } catch (const EReceberRecusado& e) {
        Informa(e.what());
    }
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btExcluirNFClick() {
    const auto ids = RegistrosSelecionados();
    if (Algum(ids, "id_venda")) return Informa("Não é possivel excluir contas(s) vinda(s) de uma venda!");
    if (ContemPago(ids)) return Informa("Não é possivel excluir a(s) conta(s) pois uma conta já recebida foi selecionada!");
    if (ContemCancelado(ids))
        return Informa("Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!");
    if (ids.empty()) return Informa("Nenhum item selecionado!");
    int parcelas = 0;
    // Instalments are not in the loaded list, so they are counted in the database. The ids go as
    // one array parameter, which keeps the statement the same however many are ticked.
    BuscaValorInteiro(parcelas,
                      "select count(*) from creceber_parcela where id_empresa = :emp and id_situacao = 4"
                      " and id_creceber = any(cast(:ids as integer[]))",
                      {ProjetoAtual().iEmp, IdsParametro(ids)}, "", false);
    // Checked before the question, so the user is not asked to confirm something that would then
    // be refused.
    if (parcelas > 0) return Informa("Não é possivel excluir contas(s) com parcelas recebidas!");
    if (!Pergunta("Confirma a exclusão da(s) conta(s) selecionada(s)?")) return;
    try {
        ExcluiContasReceber(ids, ProjetoAtual().iUsuario);
    } catch (const EReceberRecusado& e) {
        Informa(e.what());
    }
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btEditarClick() {
    const auto ids = RegistrosSelecionados();
    // Covers no selection as well as several, which makes ids.front() valid below.
    if (ids.size() != 1) return Informa("É necessário selecionar apenas um registro para editar!");
    if (ContemCancelado(ids)) return Informa("Não é possivel editar uma conta cancelada!");
    {
        // The inner block destroys the editor before the list is read again.
        TfrmControleContasReceberEditar editor(this, ids.front());
        // The record is put into editing before the modal call, which does not return until the
        // editor is closed.
        editor.EditaRegistro();
        ExibeModal(editor, "TfrmControleContasReceberEditar");
    }
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btIncluirClick() {
    {
        TfrmContasReceberInclusao tela(this, ProjetoAtual().iUsuario);
        ExibeModal(tela, "TfrmContasReceberInclusao");
    }
    // Runs however the screen was closed; the last search is repeated, so a new bill shows up only
    // if it meets that filter.
    AbreLista(condicao_, parametros_);
}

void TfrmControleContasReceber::btRelatorioClick() {
    // The report is made from the rows already loaded, without a new query, so there must be some.
    if (qrCReceber.IsEmpty()) return Informa("Sem dados para exibir no relatório!");
    const std::string situacao = cbFiltroSituacao->currentText().toStdString();
    const std::string parametro =
        rbIntervaloDatas->isChecked()
            ? Format("Situação: %s | Período de %s: %s a %s",
                     {situacao, cbFiltroData->currentText().toStdString(), FormatDateTime("dd/mm/yyyy", dtInicio->Date()),
                      FormatDateTime("dd/mm/yyyy", dtFim->Date())})
            : Format("Situação: %s | Período de %s: TODOS", {situacao, cbFiltroData->currentText().toStdString()});
    GetReportScreens().Preview(RelatorioContasReceber(qrCReceber, LeCabecalhoEmpresa(ProjetoAtual().iEmp), parametro),
                               {"", 1, false, "Relatório - contas à receber"});
}

void TfrmControleContasReceber::SpeedButton2Click() {
    if (qrCReceber.IsEmpty()) return;
    std::vector<TGridColumn> colunas = Colunas();
    // Only this copy loses the column; the grid keeps its own. The calculated columns stay, so
    // interest and current value are exported too.
    colunas.erase(colunas.begin());  // not the tick
    const std::string arquivo = ProgramFolder::File("planilha.xlsx");
    GravaXLSX(qrCReceber, arquivo, colunas);
    // By now the file has been written, so a failure to open it is only reported, along with where
    // to find it.
    if (!AbreArquivoPadrao(arquivo))
        MessageBox("A planilha foi gravada em " + arquivo + ", mas não foi possível abri-la.", "Atenção",
                   DialogIcon::Warning);
}

// Updates cod_cliente and the label from the typed code. The search uses cod_cliente alone, so
// this has to run after each change of the edit. Only the company is passed as a parameter here;
// the code itself comes from the edit.
void TfrmControleContasReceber::edCodClienteExit() {
    BuscaDescricaoCodigo(cod_cliente, edCodCliente, lbCliente, "select cli_002 from clientes where cli_001=:c and emp_001=:e",
                         {ProjetoAtual().iEmp}, "Clientes", true, true);
}

// Accepts only accounts with b_receber set and status 4. The account search below uses the same
// conditions; change both together, or it would offer codes that are refused here.
void TfrmControleContasReceber::edCodContaExit() {
    BuscaDescricaoCodigo(cod_conta, edCodConta, lbConta,
                         "select descricao from conta where b_receber and id_situacao=4 and id_conta=:c and id_empresa=:e",
                         {ProjetoAtual().iEmp}, "Conta", true, true);
}

void TfrmControleContasReceber::acBuscaClienteExecute() {
    Variant valor;
    // A tipo_pessoa other than 'J', null included, is shown as 'Física'. The company number is
    // joined into the text as an integer, so it needs no quoting.
    if (PesquisaRegistro(this,
                         " select cli_001, cli_003, cli_002, case when tipo_pessoa = 'J' then 'Jurídica' else 'Física' end"
                         " as tipo, fn_situacoes(sit_001) as status from clientes ",
                         {0, 1, 2, 3, 4}, {"Código", "Cliente", "Razão Social", "Tipo", "Status"}, 0, 1,
                         " emp_001=" + std::to_string(ProjetoAtual().iEmp), valor))
        edCodCliente->setText(QString::fromStdString(valor.AsString()));
    // Called whether or not a client was picked: setText does not send editingFinished, so without
    // this cod_cliente and the label would keep the earlier client.
    edCodClienteExit();
}

void TfrmControleContasReceber::acBuscaContaExecute() {
    Variant valor;
    // The left join keeps accounts that have no group. Both tables have id_empresa and id_situacao
    // or descricao columns in play, so the names carry their alias.
    if (PesquisaRegistro(this,
                         " select c.id_conta, c.descricao, g.descricao as grupo, fn_situacoes(c.id_situacao) as status"
                         " from conta c left join grupo_conta g on g.id_grupo = c.id_grupo and g.id_empresa = c.id_empresa ",
                         {0, 1, 2, 3}, {"Código", "Conta", "Grupo", "Status"}, 0, 1,
                         " c.id_situacao = 4 and c.b_receber and c.id_empresa=" + std::to_string(ProjetoAtual().iEmp),
                         valor))
        edCodConta->setText(QString::fromStdString(valor.AsString()));
    // As in the client search, this brings cod_conta and the label in line with the edit, and
    // after a cancelled search just checks the code already there.
    edCodContaExit();
}

}  // namespace vantre
