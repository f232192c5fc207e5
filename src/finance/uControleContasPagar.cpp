/*
 * Lists a company's payable accounts under a set of filters and starts the work done on them:
 * entry, editing, payment, cancellation, reversal and the printed report. A search turns the
 * filter controls into a query and loads its rows into lista, which ties the grid, the dataset
 * Linhas and the marks in Marcados together by row index. Row actions collect the ids of the
 * marked rows, test them against the loaded data, and then open a dialog or write through
 * GravaFinanceiro. They finish by searching again, so the grid follows the database. The user
 * confirmed by password at construction is the one handed to the operations that write.
 */
#include "finance/uControleContasPagar.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "finance/CodigosPagar.h"
#include "finance/ContasPagar.h"
#include "finance/RelatorioContasPagar.h"
#include "finance/uContasPagarInclusao.h"
#include "finance/uContasPagarPagamento.h"
#include "finance/uControleContasPagarEditar.h"
#include "report/ReportScreens.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Takes the length from the string itself, so the bytes are decoded as UTF-8 without relying on a
// terminating zero.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Pairs a field of the query with its grid heading and, for the date and the amount, a display
// format. The field names have to match the result of ConsultaContasPagar, and the order here
// fixes the column numbers used for the widths in the constructor.
std::vector<TColunaMarcada> Colunas() {
    return {{"data_vencimento", "Vencimento", "dd/mm/yyyy"},
            {"nome_fornecedor", "Fornecedor"},
            {"descricao", "Histórico"},
            {"conta_desc", "Conta"},
            {"nota", "Nota"},
            {"documento", "Documento"},
            {"especie_desc", "Espécie"},
            {"valor", "Valor", "#,##0.00"},
            {"status_desc", "Status"}};
}

}  // namespace

// lista is built from the grid, so grContas has to be declared before lista in the class: members
// are initialised in declaration order, whatever order is written here.
TfrmControleContasPagar::TfrmControleContasPagar(QWidget* owner)
    : TfrmModelo(owner), grContas(new QTableWidget(pnPrincipal)), lista(*grContas, Colunas()) {
    setObjectName("frmControleContasPagar");
    setWindowTitle("Contas a Pagar");
    // The password comes before the filters, buttons and connections are built; when it is
    // refused, Abort() leaves the constructor and no screen opens. The id passed here later goes
    // to the entry, payment, cancellation and reversal calls.
    if (!ConfirmacaoSenha("b_acesso_cpagar_creceber", id_usuario_contas_pagar)) Abort();

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGroupBox("Filtro", pnPrincipal);
    auto* g = new QGridLayout(filtros);
    rbTodasDatas = new QRadioButton("Todas as datas", filtros);
    rbTodasDatas->setObjectName("rbTodasDatas");
    rbIntervaloDatas = new QRadioButton("No intervalo de datas", filtros);
    rbIntervaloDatas->setObjectName("rbIntervaloDatas");
    cbTipoData = new QComboBox(filtros);
    cbTipoData->setObjectName("cbTipoData");
    // The position in this list is what the search sends as tipo_data, from 0 for Lançamento to 3
    // for Cancelamento. Reordering the items changes the meaning of the filter unless
    // ConsultaContasPagar changes too.
    cbTipoData->addItems({QString::fromUtf8("Lançamento"), "Vencimento", "Pagamento", "Cancelamento"});
    dtInicial = new TDateEdit(filtros);
    dtInicial->setObjectName("dtInicial");
    dtInicial->setFixedWidth(110);
    dtFinal = new TDateEdit(filtros);
    dtFinal->setObjectName("dtFinal");
    dtFinal->setFixedWidth(110);
    g->addWidget(rbTodasDatas, 0, 0);
    g->addWidget(rbIntervaloDatas, 0, 1);
    g->addWidget(cbTipoData, 0, 2);
    g->addWidget(dtInicial, 0, 3);
    g->addWidget(new QLabel("a", filtros), 0, 4);
    g->addWidget(dtFinal, 0, 5);
    cbCampo = new QComboBox(filtros);
    cbCampo->setObjectName("cbCampo");
    cbCampo->addItems({"Nota", "Documento", QString::fromUtf8("Histórico"), "Conta Avulsa", "Conta Fixa"});
    edFiltro = new QLineEdit(filtros);
    edFiltro->setObjectName("edFiltro");
    cbStatus = new QComboBox(filtros);
    cbStatus->setObjectName("cbStatus");
    cbStatus->addItems({QString::fromUtf8("Não Pagas"), "Vencidas", "Pagas", "Canceladas", "Todas"});
    g->addWidget(cbCampo, 1, 0);
    g->addWidget(edFiltro, 1, 1, 1, 2);
    g->addWidget(new QLabel("Status", filtros), 1, 3, Qt::AlignRight);
    g->addWidget(cbStatus, 1, 4, 1, 2);
    // Builds one code row: caption, edit, search button and name label. The three pointers are
    // taken by reference because LinhaCodigo creates the widgets and stores them in the members;
    // the connections further down need them filled.
    auto codigo = [&](const char* rotulo, const char* nome, const char* busca, const char* nome_label, QLineEdit*& edit,
                      QPushButton*& botao, QLabel*& label, int linha) {
        g->addWidget(new QLabel(rotulo, filtros), linha, 0);
        g->addLayout(LinhaCodigo(filtros, nome, busca, nome_label, edit, botao, label), linha, 1, 1, 5);
    };
    codigo("Fornecedor", "edCodFornecedor", "acBuscaFornecedor", "lbFornecedor", edCodFornecedor, acBuscaFornecedor,
           lbFornecedor, 2);
    codigo("Conta", "edCodConta", "acBuscaConta", "lbConta", edCodConta, acBuscaConta, lbConta, 3);
    btPesquisar = new QPushButton("Filtrar", filtros);
    btPesquisar->setObjectName("btPesquisar");
    // Keeps Enter pressed in a filter field from clicking this button as the dialog's automatic
    // default.
    btPesquisar->setAutoDefault(false);
    g->addWidget(btPesquisar, 3, 6);
    g->setColumnStretch(2, 1);
    v->addWidget(filtros);

    grContas->setObjectName("grContas");
    // Numbers start at 1 because column 0 comes before those of Colunas(), so column n shows entry
    // n - 1: 1 is Vencimento, 4 Conta, 8 Valor. Columns 2 and 3, Fornecedor and Histórico, are
    // left out here and share the remaining width.
    for (auto [coluna, largura] : {std::pair{1, 90}, {4, 150}, {5, 80}, {6, 110}, {7, 100}, {8, 100}, {9, 100}})
        grContas->setColumnWidth(coluna, largura);
    grContas->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grContas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    v->addWidget(grContas, 1);
    auto* info = new QGridLayout;
    // Adds a caption and, in the column to its right, an empty value label, which it returns. A
    // pair takes two grid columns, hence the column arguments 0, 2 and 4.
    auto rotulo = [&](const char* texto, const char* nome, int linha, int coluna) {
        auto* l = new QLabel(pnPrincipal);
        l->setObjectName(nome);
        l->setMinimumWidth(140);
        info->addWidget(new QLabel(QString::fromUtf8(texto), pnPrincipal), linha, coluna);
        info->addWidget(l, linha, coluna + 1);
        return l;
    };
    lbDataPagamento = rotulo("Data Pagamento:", "lbDataPagamento", 0, 0);
    lbValorPago = rotulo("Valor Pago:", "lbValorPago", 0, 2);
    lbResponsavelPagamento = rotulo("Responsável:", "lbResponsavelPagamento", 0, 4);
    lbDataCancelamento = rotulo("Data Cancelamento:", "lbDataCancelamento", 1, 0);
    lbResponsavelCancelamento = rotulo("Responsável:", "lbResponsavelCancelamento", 1, 4);
    info->setColumnStretch(5, 1);
    v->addLayout(info);

    btSair = AdicionaBotao("btSair", "Sair");
    btRelatorio = AdicionaBotao("btRelatorio", QString::fromUtf8("Relatório"));
    btEstorno = AdicionaBotao("btEstorno", "Estono");
    btPagamento = AdicionaBotao("btPagamento", "Pagamento");
    btExcluir = AdicionaBotao("btExcluir", "Cancelar");
    btEditar = AdicionaBotao("btEditar", "Alterar");
    btIncluir = AdicionaBotao("btIncluir", "Incluir");

    // The handlers query the database and may raise, and an exception must not travel through Qt's
    // event loop; RunGuarded forms the boundary.
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btIncluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btIncluirClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btPagamento, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPagamentoClick(); }); });
    connect(btEstorno, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEstornoClick(); }); });
    connect(btRelatorio, &QPushButton::clicked, this, [this] { RunGuarded([this] { btRelatorioClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(rbTodasDatas, &QRadioButton::clicked, this, [this] { rbIntervaloDatasClick(); });
    connect(rbIntervaloDatas, &QRadioButton::clicked, this, [this] { rbIntervaloDatasClick(); });
    connect(acBuscaFornecedor, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaFornecedorExecute(); }); });
    connect(acBuscaConta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaContaExecute(); }); });
    connect(edCodFornecedor, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodFornecedorExit(); }); });
    connect(edCodConta, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodContaExit(); }); });
    // Moving through the grid refreshes the payment and cancellation details below it.
    connect(grContas, &QTableWidget::currentCellChanged, this, [this] { MostraLinhaAtual(); });

    // The suggested range uses the server's date rather than the workstation's and runs from the
    // first of the current month to today; on the 17th it covers days 1 to 17.
    const TDateTime hoje = DateOf(DataHoraServidor());
    const DateParts d = DecodeDateTime(hoje);
    dtInicial->SetDate(EncodeDate(d.Year, d.Month, 1));
    dtFinal->SetDate(hoje);
    rbTodasDatas->setChecked(true);
    cbTipoData->setCurrentIndex(0);
    cbCampo->setCurrentIndex(0);
    cbStatus->setCurrentIndex(0);
    // setChecked() does not emit clicked, so the handler is called by hand to disable the date
    // controls for the initial choice of no date range.
    rbIntervaloDatasClick();
    resize(1150, 650);
}

// Runs the first search when the window appears. Show events can come again, for instance after
// minimising, and mostrado_ keeps them from repeating it. The flag is set before the search, so a
// failed search is not retried on the next show.
void TfrmControleContasPagar::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    if (mostrado_) return;
    mostrado_ = true;
    RunGuarded([this] { btPesquisarClick(); });
}

// Returns false so that a caller can warn and refuse in one statement, as in return Aviso(...).
bool TfrmControleContasPagar::Aviso(const std::string& texto) {
    MessageBox(texto, "Atenção", DialogIcon::Information);
    return false;
}

// Serves both radio buttons: it reads the resulting state instead of which one was clicked, and
// the date type and both dates are enabled together.
void TfrmControleContasPagar::rbIntervaloDatasClick() {
    const bool intervalo = rbIntervaloDatas->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{cbTipoData, dtInicial, dtFinal}) w->setEnabled(intervalo);
}

// The search filters by cod_fornecedor, not by the text in the edit, so this has to run after the
// edit changes.
void TfrmControleContasPagar::edCodFornecedorExit() { cod_fornecedor = LeFornecedorPagar(edCodFornecedor, lbFornecedor); }

void TfrmControleContasPagar::edCodContaExit() { cod_conta = LeContaPagar(edCodConta, lbConta); }

// Text set by code does not emit editingFinished, so the exit handler is called directly to bring
// the code and the name label up to date with the choice. The account search below does the same.
void TfrmControleContasPagar::acBuscaFornecedorExecute() {
    BuscaFornecedorPagar(this, edCodFornecedor, false);
    edCodFornecedorExit();
}

void TfrmControleContasPagar::acBuscaContaExecute() {
    BuscaContaPagar(this, edCodConta);
    edCodContaExit();
}

void TfrmControleContasPagar::btPesquisarClick() {
    // Positions 3 and 4, Conta Avulsa and Conta Fixa, select a kind of account and take no text,
    // so leftover text is cleared before it is read into the filter.
    if (cbCampo->currentIndex() >= 3) edFiltro->clear();
    FiltroContasPagar f;
    // The combo positions are passed as plain numbers, so the item order set in the constructor is
    // part of the contract with ConsultaContasPagar. For example, campo 2 is Histórico and
    // situacao 0 is Não Pagas.
    f.intervalo = rbIntervaloDatas->isChecked();
    f.tipo_data = cbTipoData->currentIndex();
    f.data1 = dtInicial->Date();
    f.data2 = dtFinal->Date();
    f.campo = cbCampo->currentIndex();
    f.texto = edFiltro->text().toStdString();
    f.situacao = cbStatus->currentIndex();
    f.id_fornecedor = cod_fornecedor;
    f.id_conta = cod_conta;
    f.agora = DataHoraServidor();
    const ConsultaPagar c = ConsultaContasPagar(ProjetoAtual().iEmp, f);
    TQuery q;
    AbreSQL(q, c.sql, c.valores);
    lista.Carrega(q, false);
    // Called explicitly because currentCellChanged is not emitted when the current cell stays the
    // same, although the row under it may now be another account.
    MostraLinhaAtual();
}

// Clears the labels first, so that leaving early, with nothing loaded or no valid row, does not
// keep the details of the previous account on screen.
void TfrmControleContasPagar::MostraLinhaAtual() {
    for (QLabel* l : {lbDataPagamento, lbValorPago, lbResponsavelPagamento, lbDataCancelamento, lbResponsavelCancelamento})
        l->clear();
    // currentRow() is -1 when there is no current cell. The upper bound matters as well, since the
    // signal can arrive while the grid and Linhas differ in size.
    const int r = grContas->currentRow();
    if (!lista.Carregada() || r < 0 || r >= lista.Linhas.RecordCount()) return;
    // Grid row and record share the same zero-based number. This moves the cursor of Linhas, on
    // which the FieldValue calls below depend.
    lista.Linhas.SetRecNo(r);
    // An empty date gives blank text instead of a formatted zero date. In the format, nn stands
    // for minutes, because mm is the month.
    auto data = [&](const char* campo) {
        const Variant v = lista.Linhas.FieldValue(campo);
        return Q(v.IsEmpty() ? std::string() : FormatDateTime("dd/mm/yyyy hh:nn", v.AsDateTime()));
    };
    lbDataPagamento->setText(data("data_pagamento"));
    lbValorPago->setText(Q(FormatFloat("#,##0.00", lista.Linhas.FieldValue("valor_pago").AsFloat())));
    lbResponsavelPagamento->setText(Q(lista.Linhas.FieldValue("usuario_pagamento").AsString()));
    lbDataCancelamento->setText(data("data_cancelamento"));
    lbResponsavelCancelamento->setText(Q(lista.Linhas.FieldValue("usuario_cancelamento").AsString()));
}

// Gives the ids of the marked rows in grid order, or an empty list before the first load. It
// depends on Marcados[i] belonging to record i of Linhas, and the highlighted row plays no part
// unless it is marked.
std::vector<int> TfrmControleContasPagar::RegistrosSelecionados() const {
    std::vector<int> ids;
    if (!lista.Carregada()) return ids;
    const int campo = lista.Linhas.FieldIndex("id_cpagar");
    for (int i = 0; i < lista.Linhas.RecordCount(); ++i)
        if (lista.Marcados[size_t(i)]) ids.push_back(lista.Linhas.Row(i).at(size_t(campo)).AsInteger());
    return ids;
}

// True when at least one of the given ids has this status among the loaded rows. The database is
// not asked, so the answer is as old as the last search; an empty list, or ids no longer in the
// grid, give false.
bool TfrmControleContasPagar::ContemStatus(const std::vector<int>& registros, int id_status) const {
    if (!lista.Carregada()) return false;
    const int id = lista.Linhas.FieldIndex("id_cpagar"), situacao = lista.Linhas.FieldIndex("id_situacao");
    for (int i = 0; i < lista.Linhas.RecordCount(); ++i) {
        const auto& linha = lista.Linhas.Row(i);
        if (linha.at(size_t(situacao)).AsInteger() != id_status) continue;
        for (int r : registros)
            if (r == linha.at(size_t(id)).AsInteger()) return true;
    }
    return false;
}

// Sets or clears the mark by account id instead of by row, then redraws the grid. An id that is
// not loaded changes no mark.
void TfrmControleContasPagar::Marca(int id_cpagar, bool marcado) {
    if (!lista.Carregada()) return;
    const int id = lista.Linhas.FieldIndex("id_cpagar");
    for (int i = 0; i < lista.Linhas.RecordCount(); ++i)
        if (lista.Linhas.Row(i).at(size_t(id)).AsInteger() == id_cpagar) lista.Marcados[size_t(i)] = marcado;
    lista.Mostra();
}

// The list is searched again however the entry screen was closed.
void TfrmControleContasPagar::btIncluirClick() {
    TfrmContasPagarInclusao tela(this, id_usuario_contas_pagar);
    ExibeModal(tela, "TfrmContasPagarInclusao");
    btPesquisarClick();
}

bool TfrmControleContasPagar::btEditarClick() {
    const std::vector<int> r = RegistrosSelecionados();
    // Refuses both an empty selection and several marks, which makes r.front() valid below.
    if (r.size() != 1) return Aviso("É necessário selecionar apenas um registro para editar!");
    if (ContemPago(r)) return Aviso("Não é possivel editar conta paga!");
    if (ContemCancelado(r)) return Aviso("Não é possivel editar uma conta cancelada!");
    {
        // The inner block destroys the editor before the list is reloaded. The true returned
        // afterwards means that the editor was shown, not that something was saved.
        TfrmControleContasPagarEditar tela(this, r.front());
        tela.EditaRegistro();
        ExibeModal(tela, "TfrmControleContasPagarEditar");
    }
    btPesquisarClick();
    return true;
}

// Despite the name, the accounts are cancelled through CancelaContasPagar, with the user's id,
// rather than removed here. The result is true only when the write is reported as Gravada;
// refusing the question gives false and leaves the list as it was.
bool TfrmControleContasPagar::btExcluirClick() {
    const std::vector<int> r = RegistrosSelecionados();
    if (ContemPago(r)) return Aviso("Não é possivel excluir a(s) conta(s) pois uma conta paga foi selecionada!");
    if (ContemCancelado(r))
        return Aviso("Não é possivel excluir a(s) conta(s) pois uma conta já cancelada foi selecionada!");
    if (r.empty()) return Aviso("Nenhum item selecionado!");
    if (MessageBox("Confirma o cancelamento da(s) conta(s) selecionada(s)?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    const bool cancelou =
        GravaFinanceiro([&] { CancelaContasPagar(r, id_usuario_contas_pagar); }, "Atenção") == TGravacao::Gravada;
    // Reloads after a failed write too, so the grid shows what the database holds.
    btPesquisarClick();
    return cancelou;
}

// The payment itself is made in the dialog, which receives all the marked ids at once. True means
// that the dialog was opened, even if the user left it without paying.
bool TfrmControleContasPagar::btPagamentoClick() {
    const std::vector<int> r = RegistrosSelecionados();
    if (ContemPago(r)) return Aviso("Não é possivel efetuar o pagamento pois uma conta já paga foi selecionada!");
    if (ContemCancelado(r)) return Aviso("Não é possivel efetuar o pagamento pois uma conta cancelada foi selecionada!");
    if (r.empty()) return Aviso("Nenhum item selecionado!");
    {
        TfrmContasPagarPagamento tela(this, id_usuario_contas_pagar, r);
        ExibeModal(tela, "TfrmContasPagarPagamento");
    }
    btPesquisarClick();
    return true;
}

// Reverses payments as one batch: a single unsuitable account refuses the whole selection.
bool TfrmControleContasPagar::btEstornoClick() {
    const std::vector<int> r = RegistrosSelecionados();
    if (ContemNaoPago(r))
        return Aviso("Não é possivel estornar a(s) conta(s) pois uma conta não paga foi selecionada!");
    if (ContemCancelado(r)) return Aviso("Não é possivel estornar a(s) conta(s) pois uma conta cancelada foi selecionada!");
    if (r.empty()) return Aviso("Nenhum item selecionado!");
    // An iIDCaixa of 0 means that no cash register is open. A payment with id_caixa filled in came
    // from a register and needs an open one to take the money back. With accounts 10 and 11 marked
    // and id_caixa set just on 11, the warning appears and neither is reversed; with a register
    // open the loop is skipped.
    if (ProjetoAtual().iIDCaixa == 0) {
        const int id = lista.Linhas.FieldIndex("id_cpagar"), caixa = lista.Linhas.FieldIndex("id_caixa");
        for (int i = 0; i < lista.Linhas.RecordCount(); ++i) {
            const auto& linha = lista.Linhas.Row(i);
            if (linha.at(size_t(caixa)).IsEmpty()) continue;
            for (int s : r)
                if (s == linha.at(size_t(id)).AsInteger())
                    return Aviso("Não é possivel estornar a(s) conta(s) pois o método de pagamento selecionado de uma "
                                 "das conta foi CAIXA e não existe caixa aberto para receber o estorno!");
        }
    }
    if (MessageBox("Confirma o estono da(s) conta(s) selecionada(s)?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // The open register's id goes along with the reversal; it can be 0 here, but then the loop
    // above has found no marked account paid from a register.
    const bool estornou =
        GravaFinanceiro([&] { EstornaContasPagar(r, id_usuario_contas_pagar, ProjetoAtual().iIDCaixa); }, "Atenção") ==
        TGravacao::Gravada;
    if (estornou) MessageBox("Conta(s) estornada(s) com sucesso!", "Atenção", DialogIcon::Information);
    btPesquisarClick();
    return estornou;
}

std::string TfrmControleContasPagar::InfoFiltro() const {
    const std::string situacao = cbStatus->currentText().toStdString(), tipo = cbTipoData->currentText().toStdString();
    if (rbIntervaloDatas->isChecked())
        return Format("Situação: %s | Período de %s: %s a %s",
                      {situacao, tipo, FormatDateTime("dd/mm/yyyy", dtInicial->Date()),
                       FormatDateTime("dd/mm/yyyy", dtFinal->Date())});
    return Format("Situação: %s | Período de %s: TODOS", {situacao, tipo});
}

// Prints the rows already loaded, without a new query and regardless of the marks. An empty list
// is refused before the report is prepared.
bool TfrmControleContasPagar::btRelatorioClick() {
    if (!lista.Carregada() || lista.Linhas.IsEmpty()) return Aviso("Sem dados para exibir no relatório!");
    TReportPrintOptions opcoes;
    opcoes.Title = "RELATÓRIO DE CONTAS A PAGAR";
    GetReportScreens().Preview(PreparaRelatorioContasPagar(lista.Linhas, InfoFiltro()), opcoes);
    return true;
}

// Must run while lista still exists. The child widgets are destroyed later, by the base class, and
// a signal such as currentCellChanged sent at that point would reach MostraLinhaAtual after lista
// is gone.
TfrmControleContasPagar::~TfrmControleContasPagar() { SilenciaControles(); }

}  // namespace vantre
