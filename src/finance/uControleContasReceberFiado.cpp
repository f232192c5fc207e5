/*
 * Shows customers who have receivables in a period next to the receivables of the current one, and
 * starts payment, entry, reprinting and reports from there. btPesquisarClick loads the customers,
 * MudaCliente follows the current row and AbreContas loads that customer's receivables with a tick
 * column. Both lists are in-memory copies, and the ticks live only in qrCReceberFiado, so
 * reloading it clears them. CondicaoSituacao and ColunaData turn the filter boxes into SQL shared
 * by the lists and some reports. Actions that may change data search again afterwards.
 */
#include "finance/uControleContasReceberFiado.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <set>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "finance/ContasReceber.h"
#include "finance/IdsParametro.h"
#include "finance/RelatoriosReceber.h"
#include "finance/TicketsReceber.h"
#include "finance/uContasReceberFiadoPagamento.h"
#include "finance/uContasReceberInclusao.h"
#include "report/ReportScreens.h"
#include "sales/CupomVenda.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/printing/ImpressoraPOS.h"
#include "shell/venda/uUtilitarios.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// Returns void, which lets a handler write "return Informa(...)" to show the message and stop in
// one statement.
void Informa(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

const char* const kSemDados = "Sem dados para exibir no relatório!";

// The rows of a query into an in-memory table with the same fields (and `extras` after them).
void Copia(TQuery& q, TMemDataSet& destino, const std::vector<TFieldDef>& extras = {}) {
    // The fields are rebuilt from the query on every call, so one table can take the result of
    // different queries. Query fields keep their positions, which is why values are copied by
    // index, and the extras come after them.
    destino.Clear();
    for (int i = 0; i < q.FieldCount(); ++i) destino.AddField(q.FieldDef(i).Name, q.FieldDef(i).Type, q.FieldDef(i).Size);
    for (const auto& f : extras) destino.AddField(f.Name, f.Type, f.Size);
    for (q.First(); !q.Eof(); q.Next()) {
        destino.Append();
        for (int i = 0; i < q.FieldCount(); ++i) destino.SetValue(i, q.Value(i));
        // Boolean extras start as false, so a new list has no ticked row; extras of other types
        // get no value here.
        for (const auto& f : extras)
            if (f.Type == TFieldType::Boolean) destino.SetValue(f.Name, false);
    }
    destino.First();
}

// Needs the sale joined under the alias v in the query that uses it. A null or unlisted ven_024
// falls to 'Outro'.
const char* const kTipoVenda =
    "case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' when 'D' then 'Delivery'"
    " when 'P' then 'PDV' else 'Outro' end";

}  // namespace

TfrmControleContasReceberFiado::TfrmControleContasReceberFiado(QWidget* owner) : TfrmModelo(owner) {
    // The password check comes before any widget is built. If it is not confirmed, EAbort leaves
    // the constructor and no window comes to exist. The user it yields is later handed to the
    // payment screen.
    if (!ConfirmacaoSenha("b_acesso_cpagar_creceber", id_usuario_contas_pagar)) throw EAbort();
    setObjectName("frmControleContasReceberFiado");
    setWindowTitle("Contas a Receber - Fiado");
    setSizeGripEnabled(true);
    setMinimumWidth(1024);
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGroupBox("Filtros", pnPrincipal);
    auto* g = new QGridLayout(filtros);
    cbFiltroSituacaoConta = new QComboBox(filtros);
    cbFiltroSituacaoConta->setObjectName("cbFiltroSituacaoConta");
    // The order of the items is a contract with CondicaoSituacao, which goes by index: 1 is
    // situation 4, 2 is 7 and 3 is 2. Inserting an item in the middle would shift the filter
    // without any error.
    for (const char* s : {"Todos", "Pendente", "Pago", "Cancelado"}) cbFiltroSituacaoConta->addItem(s);
    cbFiltroTipoData = new QComboBox(filtros);
    cbFiltroTipoData->setObjectName("cbFiltroTipoData");
    // Same order as the column list in ColunaData; the two have to change together.
    for (const char* s : {"Lançamento", "Vencimento", "Pagamento"}) cbFiltroTipoData->addItem(QString::fromUtf8(s));
    dtInicio = new TDateEdit(filtros);
    dtInicio->setObjectName("dtInicio");
    dtFim = new TDateEdit(filtros);
    dtFim->setObjectName("dtFim");
    edNome = new QLineEdit(filtros);
    edNome->setObjectName("edNome");
    btPesquisar = new QPushButton("Filtrar", filtros);
    btPesquisar->setObjectName("btPesquisar");
    btPesquisar->setAutoDefault(false);
    g->addWidget(new QLabel(QString::fromUtf8("Situação da conta:"), filtros), 0, 0);
    g->addWidget(cbFiltroSituacaoConta, 0, 1);
    g->addWidget(new QLabel("Data:", filtros), 0, 2);
    g->addWidget(cbFiltroTipoData, 0, 3);
    g->addWidget(new QLabel(QString::fromUtf8("Início"), filtros), 0, 4);
    g->addWidget(dtInicio, 0, 5);
    g->addWidget(new QLabel("Fim", filtros), 0, 6);
    g->addWidget(dtFim, 0, 7);
    g->addWidget(new QLabel("Cliente:", filtros), 1, 0);
    g->addWidget(edNome, 1, 1, 1, 6);
    g->addWidget(btPesquisar, 1, 7);
    v->addWidget(filtros);
    auto* divisor = new QSplitter(Qt::Horizontal, pnPrincipal);
    grClientes = new TDataGrid(divisor);
    grClientes->setObjectName("grClientes");
    grContas = new TDataGrid(divisor);
    grContas->setObjectName("grContas");
    divisor->setStretchFactor(0, 2);
    divisor->setStretchFactor(1, 3);
    v->addWidget(divisor, 1);
    lbTotalSelecionado = new QLabel("Total selecionado: R$0,00", pnPrincipal);
    lbTotalSelecionado->setObjectName("lbTotalSelecionado");
    lbTotalSelecionado->setAlignment(Qt::AlignRight);
    v->addWidget(lbTotalSelecionado);
    RelConta = AdicionaBotao("RelConta", "Total Período");
    btReimprimircupom = AdicionaBotao("btReimprimircupom", "Reimprimir");
    btIncluir = AdicionaBotao("btIncluir", "Incluir");
    btPendentes = AdicionaBotao("btPendentes", "Pagamentos Pendentes");
    btRelatorio = AdicionaBotao("btRelatorio", "Relatório de Pagamentos");
    btPagamento = AdicionaBotao("btPagamento", "Pagamento");
    btNenhuma = AdicionaBotao("btNenhuma", "Desmarcar Todas");
    btTodas = AdicionaBotao("btTodas", "Selecionar Pendentes");

    LigarClique(btPesquisar, this, &TfrmControleContasReceberFiado::btPesquisarClick);
    LigarClique(btTodas, this, &TfrmControleContasReceberFiado::btTodasClick);
    LigarClique(btNenhuma, this, &TfrmControleContasReceberFiado::btNenhumaClick);
    LigarClique(btPagamento, this, &TfrmControleContasReceberFiado::btPagamentoClick);
    LigarClique(btRelatorio, this, &TfrmControleContasReceberFiado::btRelatorioClick);
    LigarClique(btPendentes, this, &TfrmControleContasReceberFiado::btPendentesClick);
    LigarClique(btIncluir, this, &TfrmControleContasReceberFiado::btIncluirClick);
    LigarClique(btReimprimircupom, this, &TfrmControleContasReceberFiado::btReimprimircupomClick);
    LigarClique(RelConta, this, &TfrmControleContasReceberFiado::RelContaClick);
    // Exceptions must not escape into Qt's event loop, so the handler body runs inside RunGuarded.
    connect(edNome, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(grClientes, &TDataGrid::CurrentRowChanged, this, [this](int linha) { RunGuarded([this, linha] { MudaCliente(linha); }); });
    // Column 0 is the tick column, as set by AbreContas; a click elsewhere just moves the current
    // row. The grid row is used directly as the data set row, hence the range check before reading
    // the present tick and inverting it.
    connect(grContas, &TDataGrid::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == 0 && i.row() >= 0 && i.row() < qrCReceberFiado.RecordCount())
            MarcaConta(i.row(), !qrCReceberFiado.Row(i.row()).at(size_t(qrCReceberFiado.FieldIndex("flag_marcado"))).AsBoolean());
    });

    cbFiltroSituacaoConta->setCurrentIndex(0);
    // Index 1 selects the due date. The period starts as the whole current year, taken from the
    // server's clock so that a wrong workstation date does not matter.
    cbFiltroTipoData->setCurrentIndex(1);
    const DateParts hoje = DecodeDateTime(DataHoraServidor());
    dtInicio->SetDate(EncodeDate(hoje.Year, 1, 1));
    dtFim->SetDate(EncodeDate(hoje.Year, 12, 31));
    resize(1100, 620);
}

void TfrmControleContasReceberFiado::showEvent(QShowEvent* event) {
    // The first search waits for the show event, so the filter values set in the constructor are
    // in place and the lists appear without pressing "Filtrar".
    TfrmModelo::showEvent(event);
    RunGuarded([this] { btPesquisarClick(); });
}

std::string TfrmControleContasReceberFiado::CondicaoSituacao() const {
    switch (cbFiltroSituacaoConta->currentIndex()) {
        case 1: return " cr.id_situacao = 4 ";
        case 2: return " cr.id_situacao = 7 ";
        case 3: return " cr.id_situacao = 2 ";
        default: return " true ";
    }
}

std::string TfrmControleContasReceberFiado::ColunaData(const char* alias) const {
    // A column name cannot be bound as a parameter, so it is taken from this fixed list. Index 1
    // with alias "cr" gives "cr.data_vencimento"; with nothing selected, the -1 is raised to 0 and
    // "data" is used.
    const char* const colunas[] = {"data", "data_vencimento", "data_pagamento"};
    return std::string(alias) + "." + colunas[std::max(0, cbFiltroTipoData->currentIndex())];
}

void TfrmControleContasReceberFiado::btPesquisarClick() {
    const std::string nome = Trim(edNome->text().toStdString());
    TQuery q;
    // An empty name switches the text filter off; otherwise it matches anywhere in the customer's
    // name, in upper or lower case. The sign of saldo_atual gives the situation: -50,00 is 'Em
    // débito', 50,00 is 'Com crédito', and zero or null is 'Normal'.
    AbreSQL(q,
            "select c.cli_001, c.cli_002, coalesce(c.limite_credito, 0.00) as limite_credito,"
            " coalesce(c.saldo_atual, 0.00) as saldo_atual,"
            " case when coalesce(c.saldo_atual, 0) < 0 then 1 when coalesce(c.saldo_atual, 0) > 0 then 2 else 3 end"
            "  as situacao,"
            " case when coalesce(c.saldo_atual, 0) < 0 then 'Em débito' when coalesce(c.saldo_atual, 0) > 0"
            "  then 'Com crédito' else 'Normal' end as situacao_desc"
            " from clientes c where c.emp_001 = :id_empresa and (:nome = '' or upper(c.cli_002) like upper(:padrao))"
            " and c.cli_001 in (select cr.id_cliente from creceber cr where cr.id_empresa = :id_empresa2 and " +
                CondicaoSituacao() + " and " + ColunaData("cr") + " >= :inicio and " + ColunaData("cr") +
                " <= :fim) order by c.cli_002",
            {ProjetoAtual().iEmp, nome, "%" + nome + "%", ProjetoAtual().iEmp, dtInicio->Date(), dtFim->Date() + 1.0});
    Copia(q, qrClientesFiado);
    grClientes->SetDataSet(qrClientesFiado);
    grClientes->SetColumns({{"cli_001", "Código", 60},
                            {"cli_002", "Cliente", 200},
                            {"limite_credito", "Limite", 80, {}, "#,##0.00"},
                            {"saldo_atual", "Saldo", 80, {}, "#,##0.00"},
                            {"situacao_desc", "Situação", 90}});
    // MudaCliente does nothing when the customer is unchanged, so -1, which is neither a listed
    // customer nor the 0 for "none", forces the receivables to be read again. Without it, a search
    // that keeps the same first customer would leave old rows on the right.
    cliente_ = -1;
    // With no customers, row -1 gives customer 0, and the right-hand list is reloaded for it
    // rather than kept from the previous search.
    MudaCliente(qrClientesFiado.IsEmpty() ? -1 : 0);
    // If selecting the row fires CurrentRowChanged, MudaCliente finds the customer already set and
    // does not query twice.
    if (!qrClientesFiado.IsEmpty()) grClientes->SetCurrentRow(0);
}

// Turns both "none" states, -1 and 0, into 0 for callers.
int TfrmControleContasReceberFiado::ClienteAtual() const { return cliente_ > 0 ? cliente_ : 0; }

void TfrmControleContasReceberFiado::MudaCliente(int linha) {
    const int cliente = linha >= 0 && linha < qrClientesFiado.RecordCount()
                            ? qrClientesFiado.Row(linha).at(size_t(qrClientesFiado.FieldIndex("cli_001"))).AsInteger()
                            : 0;
    // Stops a repeated event for the same customer from reloading the list, which would also drop
    // the user's ticks.
    if (cliente == cliente_) return;
    cliente_ = cliente;
    AbreContas();
}

void TfrmControleContasReceberFiado::AbreContas() {
    TQuery q;
    // The inner join on venda limits the list to receivables that come from a sale, and supplies
    // the alias v that kTipoVenda needs. Situation and date follow the same filter boxes as the
    // customer list.
    AbreSQL(q,
            "select cr.descricao, cr.data_pagamento, cr.id_creceber, cr.id_cliente, cr.data, cr.id_venda, cr.valor_nota,"
            " cr.valor, cr.valor_pago, cr.valor_desconto, cr.valor_acrescimo, cr.valor_juros, cr.id_situacao,"
            " cr.id_empresa, cr.data_vencimento, cr.documento, cr.nota, c.cli_002, c.cep_004, c.cep_003, c.cep_002,"
            " c.cli_012, c.cidade_desc, c.cli_004, " +
                std::string(kTipoVenda) +
                " as tipo_venda,"
                " case cr.id_situacao when 7 then 'PAGO' when 2 then 'CANCELADO' when 13 then 'PARCIAL'"
                "  else 'PENDENTE' end as situacao_desc"
                " from creceber cr join venda v on v.ven_001 = cr.id_venda and v.emp_001 = cr.id_empresa"
                " join clientes c on c.cli_001 = cr.id_cliente and c.emp_001 = cr.id_empresa"
                " where cr.id_empresa = :id_empresa and cr.id_cliente = :cliente and " +
                CondicaoSituacao() + " and " + ColunaData("cr") + " >= :inicio and " + ColunaData("cr") +
                " <= :fim order by cr.data_vencimento, cr.id_creceber",
            {ProjetoAtual().iEmp, cliente_, dtInicio->Date(), dtFim->Date() + 1.0});
    // The tick is not a database column: it is added to the copy, false in each row.
    Copia(q, qrCReceberFiado, {{"flag_marcado", TFieldType::Boolean}});
    grContas->SetDataSet(qrCReceberFiado);
    grContas->SetColumns({{"flag_marcado", " ", 28},
                          {"data_vencimento", "Vencimento", 84, {}, "dd/mm/yyyy"},
                          {"id_venda", "Cód. Venda", 70},
                          {"valor_nota", "Valor venda", 84, {}, "#,##0.00"},
                          {"valor", "Valor Parcela", 84, {}, "#,##0.00"},
                          {"valor_pago", "Pago", 76, {}, "#,##0.00"},
                          {"situacao_desc", "Situação", 84},
                          {"tipo_venda", "Tipo venda", 80}});
    // The new rows are all unticked, so the total goes back to zero with them.
    valor_total_selecionado = 0;
    lbTotalSelecionado->setText("Total selecionado: R$0,00");
}

void TfrmControleContasReceberFiado::MarcaConta(int linha, bool marcado) {
    // Rows count from 0; a row outside the list is ignored.
    if (linha < 0 || linha >= qrCReceberFiado.RecordCount()) return;
    qrCReceberFiado.SetRecNo(linha);
    qrCReceberFiado.SetValue("flag_marcado", marcado);
    AtualizaTotal();
    qrCReceberFiado.SetRecNo(linha);
    // The value was changed in the data set and not through the grid, so a repaint is asked for to
    // show the tick.
    grContas->viewport()->update();
}

void TfrmControleContasReceberFiado::AtualizaTotal() {
    // Adds what is still owed on the ticked rows, whatever their situation, without interest,
    // discount or surcharge. Ticking 100,00 with 30,00 paid and an unpaid 50,00 gives 7000 + 5000
    // = 12000 cents, shown as 120,00. Working in cents avoids floating-point drift.
    int64_t total = 0;
    const int m = qrCReceberFiado.FieldIndex("flag_marcado"), v = qrCReceberFiado.FieldIndex("valor"),
              p = qrCReceberFiado.FieldIndex("valor_pago");
    for (int i = 0; i < qrCReceberFiado.RecordCount(); ++i) {
        const auto& l = qrCReceberFiado.Row(i);
        if (l.at(size_t(m)).AsBoolean()) total += Centavos(l.at(size_t(v)).AsFloat()) - Centavos(l.at(size_t(p)).AsFloat());
    }
    valor_total_selecionado = Reais(total);
    lbTotalSelecionado->setText(QString::fromStdString(Format("Total selecionado: %m", {valor_total_selecionado})));
}

void TfrmControleContasReceberFiado::btTodasClick() {
    for (int i = 0; i < qrCReceberFiado.RecordCount(); ++i) {
        qrCReceberFiado.SetRecNo(i);
        // Assigns the tick in both directions: pending rows are ticked, and paid, cancelled or
        // partly received ones are unticked even if the user had ticked them. A partly received
        // row can still be ticked by hand.
        qrCReceberFiado.SetValue("flag_marcado", qrCReceberFiado.FieldByName("id_situacao").AsInteger() == 4);
    }
    qrCReceberFiado.First();
    // The total is recomputed once after the loop, not once per row as MarcaConta would do.
    AtualizaTotal();
    grContas->viewport()->update();
}

void TfrmControleContasReceberFiado::btNenhumaClick() {
    for (int i = 0; i < qrCReceberFiado.RecordCount(); ++i) {
        qrCReceberFiado.SetRecNo(i);
        qrCReceberFiado.SetValue("flag_marcado", false);
    }
    qrCReceberFiado.First();
    AtualizaTotal();
    grContas->viewport()->update();
}

std::vector<int> TfrmControleContasReceberFiado::RegistrosSelecionados() {
    // The ids come in the order of the list, by due date and then by id.
    std::vector<int> ids;
    const int m = qrCReceberFiado.FieldIndex("flag_marcado"), id = qrCReceberFiado.FieldIndex("id_creceber");
    for (int i = 0; i < qrCReceberFiado.RecordCount(); ++i)
        if (qrCReceberFiado.Row(i).at(size_t(m)).AsBoolean()) ids.push_back(qrCReceberFiado.Row(i).at(size_t(id)).AsInteger());
    return ids;
}

bool TfrmControleContasReceberFiado::ContemStatus(const std::vector<int>& ids, int status) {
    // Looks at the situation as it was loaded, without a new query, so a change made elsewhere
    // since the last search is not seen here. The set makes each lookup cheap, and an empty
    // selection gives false.
    const std::set<int> lista(ids.begin(), ids.end());
    const int id = qrCReceberFiado.FieldIndex("id_creceber"), st = qrCReceberFiado.FieldIndex("id_situacao");
    for (int i = 0; i < qrCReceberFiado.RecordCount(); ++i)
        if (lista.count(qrCReceberFiado.Row(i).at(size_t(id)).AsInteger()) &&
            qrCReceberFiado.Row(i).at(size_t(st)).AsInteger() == status)
            return true;
    return false;
}

void TfrmControleContasReceberFiado::btPagamentoClick() {
    const auto ids = RegistrosSelecionados();
    // An empty selection contains no paid or cancelled row, so it passes these two tests and is
    // caught by the third.
    if (ContemPago(ids)) return Informa("Não é possivel efetuar o recebimento pois uma conta já paga foi selecionada!");
    if (ContemCancelado(ids))
        return Informa("Não é possivel efetuar o recebimento pois uma conta cancelada foi selecionada!");
    if (ids.empty()) return Informa("Nenhum item selecionado!");
    // An EAbort from opening or running the payment screen is a silent cancel; the lists are
    // refreshed all the same.
    try {
        TfrmContasReceberFiadoPagamento tela(this, id_usuario_contas_pagar, ids);
        ExibeModal(tela, "TfrmContasReceberFiadoPagamento");
    } catch (const EAbort&) {
    }
    // Remembered first, because the search moves to the first customer of the list.
    const int cliente = cliente_;
    btPesquisarClick();
    // Goes back to the customer being served. With the filter on "Pendente", one who has just paid
    // everything is no longer listed; Locate then fails and the first customer stays current.
    if (qrClientesFiado.Locate("cli_001", cliente)) {
        grClientes->SetCurrentRow(qrClientesFiado.RecNo());
        MudaCliente(qrClientesFiado.RecNo());
    }
}

// The inner block destroys the entry screen before the lists are read again. Here the logged-in
// user is passed, not the one confirmed by password when this window opened.
void TfrmControleContasReceberFiado::btIncluirClick() {
    {
        TfrmContasReceberInclusao tela(this, ProjetoAtual().iUsuario);
        ExibeModal(tela, "TfrmContasReceberInclusao");
    }
    btPesquisarClick();
}

void TfrmControleContasReceberFiado::btReimprimircupomClick() {
    const auto ids = RegistrosSelecionados();
    if (ids.empty()) return Informa("NENHUMA PARCELA SELECIONADA!");
    if (ids.size() > 1)
        return Informa("SÓ É PERMITIDO IMPRIMIR UM CUPOM DE CADA VEZ, POR FAVOR SELECIONE UMA PARCELA DE CADA VEZ!");
    // Moves the data set to the ticked row; the FieldByName reads below, including those for the
    // receipt, depend on that position.
    qrCReceberFiado.Locate("id_creceber", ids.front());
    const int venda = qrCReceberFiado.FieldByName("id_venda").AsInteger();
    TQuery q;
    // Acts mainly as a gate, since of its columns only cancelada is used below. The sale must have
    // a cash register entry and a closing record, a filled ven_004 and no tipofiscal; otherwise
    // the method ends without a message. The distinct folds rows repeated by the joins.
    if (!AbreSQL(q,
                 "select distinct v.ven_001, v.emp_001, e.enc_002, v.numero_cupom, v.ven_009 as valor,"
                 " v.sit_001 = 2 as cancelada, " +
                     std::string(kTipoVenda) +
                     " as tipo_venda, c.cli_002, v.ven_038, v.ven_034, v.ven_024, cx.id_situacao as situacao_caixa,"
                     " v.tipofiscal, coalesce(m.mes_002, 'COMANDA ' || v.ven_026) as mesa"
                     " from venda v join caixaitem ci on ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001"
                     " join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa"
                     " join encerravenda e on e.ven_001 = v.ven_001 and e.emp_001 = v.emp_001"
                     " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
                     " left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001"
                     " where v.ven_001 = :venda and v.emp_001 = :emp and v.ven_004 is not null and v.tipofiscal is null",
                 {venda, ProjetoAtual().iEmp}))
        return;
    if (q.FieldByName("cancelada").AsBoolean())
        return Informa("Não é possível reimprimir este cupom pois a venda foi cancelada!");
    // A paid receivable gets a payment receipt built from the listed row. For other situations the
    // coupon of the whole sale is printed again, not just the ticked instalment.
    if (qrCReceberFiado.FieldByName("id_situacao").AsInteger() == 7) {
        ReciboConta r;
        r.empresa = LeEmpresaTicket(ProjetoAtual().iEmp);
        r.cliente = LeClienteTicket(ProjetoAtual().iEmp, qrCReceberFiado.FieldByName("id_cliente").AsInteger());
        r.documento = qrCReceberFiado.FieldByName("documento").AsString();
        r.vencimento = qrCReceberFiado.FieldByName("data_vencimento").AsDateTime();
        r.pagamento = qrCReceberFiado.FieldByName("data_pagamento").AsDateTime();
        r.valor_pago = qrCReceberFiado.FieldByName("valor_pago").AsFloat();
        r.rodape = ProjetoAtual().sInfoDevSistema1;
        GetReportScreens().Preview(RelatorioReciboConta(r), {"", 1, false, "Recibo de pagamento"});
        return;
    }
    ReimprimeCupomVenda(this, venda);
}

void TfrmControleContasReceberFiado::btRelatorioClick() {
    if (qrClientesFiado.IsEmpty()) return Informa(kSemDados);
    // The report covers all the listed customers, not just the current one, and does not look at
    // the ticks.
    std::vector<int> clientes;
    for (int i = 0; i < qrClientesFiado.RecordCount(); ++i)
        clientes.push_back(qrClientesFiado.Row(i).at(size_t(qrClientesFiado.FieldIndex("cli_001"))).AsInteger());
    TQuery q;
    // One array parameter carries all the customer codes, so a single query serves the whole list.
    // Ordering by customer first keeps the rows of a customer together for the report.
    AbreSQL(q,
            "select cr.id_cliente, cr.id_creceber, cr.data, cr.id_venda, " + std::string(kTipoVenda) +
                " as tipo_venda, cr.valor, cr.valor_pago, cr.descricao, cr.data_pagamento, cr.valor_juros"
                " from creceber cr join venda v on v.ven_001 = cr.id_venda and v.emp_001 = cr.id_empresa"
                " where cr.id_empresa = :emp and cr.id_cliente = any(cast(:clientes as integer[])) and " +
                CondicaoSituacao() + " and " + ColunaData("cr") + " >= :inicio and " + ColunaData("cr") +
                " <= :fim order by cr.id_cliente, cr.data_vencimento, cr.id_creceber",
            {ProjetoAtual().iEmp, IdsParametro(clientes), dtInicio->Date(), dtFim->Date() + 1.0});
    TMemDataSet contas;
    // Copied out because q is reopened below for the receipts.
    Copia(q, contas);
    std::vector<int> ids;
    for (int i = 0; i < contas.RecordCount(); ++i) ids.push_back(contas.Row(i).at(size_t(contas.FieldIndex("id_creceber"))).AsInteger());
    // Third level of the report: the receipts with situation 4 of the receivables just read, tied
    // to them by id_creceber.
    AbreSQL(q,
            "select id_creceber, parcela, valor, data from creceber_parcela where id_empresa = :emp and id_situacao = 4"
            " and id_creceber = any(cast(:ids as integer[])) order by id_creceber, parcela",
            {ProjetoAtual().iEmp, IdsParametro(ids)});
    TMemDataSet parcelas;
    Copia(q, parcelas);
    GetReportScreens().Preview(RelatorioPagamentosReceber(qrClientesFiado, contas, parcelas),
                               {"", 1, false, "Relatório de contas a receber - pagamentos"});
}

void TfrmControleContasReceberFiado::btPendentesClick() {
    // Read again on each click, so a changed setting counts without reopening the window. A
    // missing setting gives 0 and the ticket is refused, since it is sent as ESC/POS text.
    impressora_modo_pos = LerOpcaoXML("CXMODOIMPCAIXA", ArquivoConfiguracao(), 0) == 1;
    if (!impressora_modo_pos) return Informa("Configure a impressora do CAIXA para ESC/POS!");
    if (qrClientesFiado.IsEmpty() || qrCReceberFiado.IsEmpty()) return Informa(kSemDados);
    const int emp = ProjetoAtual().iEmp;
    // The situation is fixed at pending here, whatever the filter box says; the date column still
    // follows its box. The next two queries use the same limits and the same values, so
    // instalments and products cover the same receivables.
    const std::string condicao = " from creceber cr where cr.id_empresa = :emp and cr.id_cliente = :cli and"
                                 " cr.id_situacao = 4 and cr.id_venda > 0 and " +
                                 ColunaData("cr") + " between :inicio and :fim";
    const VariantArray valores{emp, cliente_, dtInicio->Date(), dtFim->Date() + 1.0};
    PagamentosPendentes p;
    TQuery q;
    AbreSQL(q,
            "select coalesce(cr.documento, '') as documento, coalesce(cr.nota, '') as nota, cr.data_vencimento,"
            " cr.valor, cr.valor_pago" + condicao + " order by cr.nota, cr.data_vencimento, cr.id_creceber",
            valores);
    for (q.First(); !q.Eof(); q.Next())
        p.parcelas.push_back({q.FieldByName("documento").AsString(), q.FieldByName("nota").AsString(),
                              q.FieldByName("data_vencimento").AsDateTime(), q.FieldByName("valor").AsFloat(),
                              q.FieldByName("valor_pago").AsFloat()});
    if (p.parcelas.empty()) return Informa(kSemDados);
    // A sale with 3 instalments and 2 items would join into 6 rows; the distinct brings them back
    // to 2 when the instalments share the same note. With different notes, the items appear under
    // each note. "order by 1, 2" means note and then ite_001.
    AbreSQL(q,
            "select distinct coalesce(cr.nota, '') as nota, vi.ite_001, vi.ite_002, vi.ite_003, vi.ite_005, vi.mat_001,"
            " coalesce(m.mat_003, '') as mat_003, m.mat_004"
            " from creceber cr join vendaitem vi on vi.ven_001 = cr.id_venda and vi.emp_001 = cr.id_empresa"
            "  and vi.sit_001 = 4"
            " left join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
            " where cr.id_empresa = :emp and cr.id_cliente = :cli and cr.id_situacao = 4 and cr.id_venda > 0 and " +
                ColunaData("cr") + " between :inicio and :fim order by 1, 2",
            valores);
    for (q.First(); !q.Eof(); q.Next())
        p.produtos.push_back({q.FieldByName("nota").AsString(), q.FieldByName("mat_003").AsString(),
                              q.FieldByName("ite_002").AsFloat(), q.FieldByName("ite_003").AsFloat(),
                              q.FieldByName("ite_005").AsFloat()});
    p.tipo_data = cbFiltroTipoData->currentText().toStdString();
    p.inicio = dtInicio->Date();
    // The ticket carries the end day as chosen, without the extra day used in the query values.
    p.fim = dtFim->Date();
    p.cliente = LeClienteTicket(emp, cliente_);
    // Stored before printing, so the text remains available even if the printing fails.
    ultimo_ticket_ = TextoPagamentosPendentes(p);
    ImprimeTextoPOS("CAIXA", ultimo_ticket_);
}

void TfrmControleContasReceberFiado::RelContaClick() {
    // Any answer other than Yes, such as closing the box, gives the detailed report.
    const bool agrupado =
        MessageBox("Deseja Agrupar itens?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
    // The three queries below repeat some parameter names, but :emp, :cli, :inicio and :fim first
    // appear in this order in each of them, matching this list. An edit that changes the order of
    // first appearance would break the match.
    const VariantArray valores{ProjetoAtual().iEmp, cliente_, dtInicio->Date(), dtFim->Date() + 1.0};
    // The customer's open receivables of sales in the period.
    const std::string contas = "select cr.id_venda, cr.nota, cr.data from creceber cr where cr.id_empresa = :emp"
                               " and cr.id_cliente = :cli and cr.id_situacao = 4 and cr.id_venda > 0"
                               " and cr.data between :inicio and :fim";
    // The customer is joined by the parameters and not through the sale, so the same customer data
    // goes with each item row. Both item queries build on this text and add their own conditions
    // after it.
    const std::string itens_das_vendas =
        " from vendaitem vi join venda v on v.ven_001 = vi.ven_001 and v.emp_001 = vi.emp_001"
        " left join materiais m on m.mat_001 = vi.mat_001 and m.emp_001 = vi.emp_001"
        " left join clientes c on c.emp_001 = :emp and c.cli_001 = :cli";
    TQuery q;
    TMemDataSet itens;
    double total = 0;
    if (agrupado) {
        // Each sale's items once, however many of its instalments the period holds.
        AbreSQL(q,
                "select c.cli_003, sum(vi.ite_002) as qtde, vi.ite_003 as unitario, sum(vi.ite_005) as total, m.mat_003,"
                " vi.mat_001" + itens_das_vendas + " where vi.emp_001 = :emp and vi.sit_001 = 4 and vi.ven_001 in"
                " (select id_venda from (" + contas + ") x) group by c.cli_003, vi.mat_001, m.mat_003, vi.ite_003"
                " order by m.mat_003, vi.ite_003",
                valores);
        Copia(q, itens);
        // The grouped rows hold each item once, so their sum is the total of the period.
        for (int i = 0; i < itens.RecordCount(); ++i) total += itens.Row(i).at(size_t(itens.FieldIndex("total"))).AsFloat();
    } else {
        // Note and date come from the receivable, so an item shows once per different pair of
        // them: instalments that share both are folded into one row, and others repeat the item.
        AbreSQL(q,
                "select distinct c.cli_003, x.nota, vi.ite_002 as qtde, vi.ite_003 as unitario, x.data,"
                " vi.ite_005 as total, vi.mat_001, m.mat_003, m.mat_004, vi.ite_001" + itens_das_vendas +
                    " join (" + contas + ") x on x.id_venda = vi.ven_001 where vi.emp_001 = :emp"
                    " order by x.data, x.nota, vi.ite_001",
                valores);
        Copia(q, itens);
        // Each sale once.
        BuscaValorFloat(total,
                        "select coalesce(sum(v.ven_009), 0) from venda v where v.emp_001 = :emp and v.ven_001 in"
                        " (select id_venda from (" + contas + ") x)",
                        valores, "", false);
    }
    // Passing through cents removes the floating-point remainder of the sum: 0.1 + 0.2 becomes 30
    // cents and goes out as 0.30.
    GetReportScreens().Preview(RelatorioTotalPeriodo(agrupado, itens, Reais(Centavos(total))),
                               {"", 1, false, agrupado ? "Relatorio Agrupado por periodo" : "Relatório de vendas período"});
}

}  // namespace vantre
