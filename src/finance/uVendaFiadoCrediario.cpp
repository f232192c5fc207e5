/*
 * Splits an amount sold on credit into rows: one paid from the customer's credit balance, then
 * instalments from the chosen payment condition. cdsParcelasFiado holds the rows and the grid is a
 * view of it: edits pass through AlteraParcela into the dataset, and MostraParcelas draws it
 * again, with mostrando_ keeping the redraw from being taken for an edit. Changing the customer
 * rebuilds the balance row and drops the instalments, which then have to be generated again if the
 * balance doesn't cover the amount. InstalaDialogoFiado registers the function that opens the
 * dialog and copies the rows out after a confirmation.
 */
#include "finance/uVendaFiadoCrediario.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Parcelamento.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/EncerraVenda.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/venda/uPrecos.h"
#include "ui/CliqueGuardado.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

const char* const kMascara = "###,###,##0.00";
// Grid column positions, in the order of the header labels. The dataset has a fourth field, the
// balance flag, which has no column.
enum ColunaParcela { cDocumento, cVencimento, cValor };

void Informa(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

}  // namespace

// The order of steps matters: the controls and datasets exist before the signals are connected,
// and valor_fiado and id_cliente are set before the customer's code is written, because that write
// fires textChanged, which rebuilds the rows from both.
TfrmVendaFiadoCrediario::TfrmVendaFiadoCrediario(QWidget* owner, int id_venda_, int id_cliente_, double valor_fiado_)
    : TfrmModelo(owner) {
    setObjectName("frmVendaFiadoCrediario");
    setWindowTitle(QString::fromUtf8("Controle de Fiado / Crediário"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    auto* linha_cliente = new QHBoxLayout;
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName("edCodCliente");
    edCodCliente->setMaxLength(10);
    edCodCliente->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,10}"), edCodCliente));
    edCodCliente->setMaximumWidth(110);
    btBuscaCliente = new QPushButton("...", pnPrincipal);
    btBuscaCliente->setObjectName("btBuscaCliente");
    btBuscaCliente->setAutoDefault(false);
    btBuscaCliente->setToolTip("Buscar cliente (F2)");
    lbCliente = new QLabel(pnPrincipal);
    lbCliente->setObjectName("lbCliente");
    linha_cliente->addWidget(edCodCliente);
    linha_cliente->addWidget(btBuscaCliente);
    linha_cliente->addWidget(lbCliente, 1);
    f->addRow("Cliente", linha_cliente);
    lblLimite_Saldo = new QLabel(pnPrincipal);
    lblLimite_Saldo->setObjectName("lblLimite_Saldo");
    f->addRow("", lblLimite_Saldo);
    auto* linha_venda = new QHBoxLayout;
    dtpDataLancamento = new TDateEdit(pnPrincipal);
    dtpDataLancamento->setObjectName(QString::fromUtf8("dtpDataLançamento"));
    dtpDataLancamento->setReadOnly(true);
    edVenda = new QLineEdit(pnPrincipal);
    edVenda->setObjectName("edVenda");
    edVenda->setReadOnly(true);
    edDocumento = new QLineEdit(pnPrincipal);
    edDocumento->setObjectName("edDocumento");
    edDocumento->setMaxLength(16);
    linha_venda->addWidget(new QLabel(QString::fromUtf8("Lançamento"), pnPrincipal));
    linha_venda->addWidget(dtpDataLancamento);
    linha_venda->addWidget(new QLabel("Venda", pnPrincipal));
    linha_venda->addWidget(edVenda);
    linha_venda->addWidget(new QLabel("Documento", pnPrincipal));
    linha_venda->addWidget(edDocumento);
    f->addRow("", linha_venda);
    auto* linha_valor = new QHBoxLayout;
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    edValor->setReadOnly(true);
    edTotalParcelas = new TMoneyEdit(pnPrincipal);
    edTotalParcelas->setObjectName("edTotalParcelas");
    edTotalParcelas->setReadOnly(true);
    linha_valor->addWidget(edValor);
    linha_valor->addWidget(new QLabel("Valor das parcelas", pnPrincipal));
    linha_valor->addWidget(edTotalParcelas);
    f->addRow(QString::fromUtf8("Valor Crediário"), linha_valor);
    auto* linha_condicao = new QHBoxLayout;
    cbCondicaoPag = new QComboBox(pnPrincipal);
    cbCondicaoPag->setObjectName("cbCondicaoPag");
    edDiaVencimento = new QLineEdit(pnPrincipal);
    edDiaVencimento->setObjectName("edDiaVencimento");
    // This pattern lets through values such as -5 or 999;
    // cdsCondicaoPagamentoperiodicidade_inicioChange turns them into 0 when the edit ends.
    edDiaVencimento->setValidator(new QRegularExpressionValidator(QRegularExpression("-?[0-9]{0,3}"), edDiaVencimento));
    edDiaVencimento->setMaximumWidth(60);
    btGeraParcelas = new QPushButton("Gerar Parcelas", pnPrincipal);
    btGeraParcelas->setObjectName("btGeraParcelas");
    btGeraParcelas->setAutoDefault(false);
    linha_condicao->addWidget(cbCondicaoPag, 1);
    linha_condicao->addWidget(new QLabel("Dia de Vencimento", pnPrincipal));
    linha_condicao->addWidget(edDiaVencimento);
    linha_condicao->addWidget(btGeraParcelas);
    f->addRow(QString::fromUtf8("Condição de Pagamento"), linha_condicao);
    v->addLayout(f);
    cxGridParcelas = new QTableWidget(0, 3, pnPrincipal);
    cxGridParcelas->setObjectName("cxGridParcelas");
    cxGridParcelas->setHorizontalHeaderLabels({"Documento", "Vencimento", "Valor"});
    cxGridParcelas->horizontalHeader()->setStretchLastSection(true);
    cxGridParcelas->setColumnWidth(cDocumento, 200);
    cxGridParcelas->setColumnWidth(cVencimento, 130);
    v->addWidget(cxGridParcelas, 1);
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirmar");

    // parcela_saldo_cliente marks the row paid from the customer's balance. The checks and the
    // grid's edit rights go by this flag, not by the row's position.
    cdsParcelasFiado = TMemDataSet({{"documento", TFieldType::String, 20},
                                    {"vencimento", TFieldType::DateTime},
                                    {"valor", TFieldType::Float},
                                    {"parcela_saldo_cliente", TFieldType::Boolean}});
    cdsCondicaoPagamento = TMemDataSet({{"id_condicaopagamento", TFieldType::Integer},
                                        {"descricao", TFieldType::String, 100},
                                        {"periodicidade_inicio", TFieldType::Integer}});

    LigarClique(btGeraParcelas, this, &TfrmVendaFiadoCrediario::btGeraParcelasClick);
    LigarClique(btConfirma, this, &TfrmVendaFiadoCrediario::btConfirmaClick);
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    LigarClique(btBuscaCliente, this, &TfrmVendaFiadoCrediario::acBuscaClienteExecute);
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    connect(edCodCliente, &QLineEdit::textChanged, this,
            [this] { RunGuarded([this] { edCodClientePropertiesChange(); }); });
    connect(cbCondicaoPag, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { RunGuarded([this] { cbCondicaoPagChange(); }); });
    // activated also fires when the operator picks the item already shown, where
    // currentIndexChanged stays silent. Picking a different item runs the handler twice with the
    // same outcome.
    connect(cbCondicaoPag, QOverload<int>::of(&QComboBox::activated), this,
            [this] { RunGuarded([this] { cbCondicaoPagChange(); }); });
    connect(edDiaVencimento, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] { cdsCondicaoPagamentoperiodicidade_inicioChange(StrToIntDef(edDiaVencimento->text().toStdString(), 0)); });
    });
    connect(cxGridParcelas, &QTableWidget::cellChanged, this, [this](int r, int) {
        // MostraParcelas fills the cells with setItem, which fires cellChanged too. Without the
        // flag each redraw would call AlteraParcela, which redraws again.
        if (mostrando_ || r < 0 || r >= cdsParcelasFiado.RecordCount()) return;
        RunGuarded([this, r] {
            cdsParcelasFiado.SetRecNo(r);
            // Both values start from what is stored, so text that can't be read as a date or a
            // number leaves its field unchanged, and the redraw in AlteraParcela replaces the bad
            // text.
            TDateTime vencimento = cdsParcelasFiado.FieldByName("vencimento").AsDateTime();
            double valor = cdsParcelasFiado.FieldByName("valor").AsFloat();
            try {
                vencimento = StrToDateTime(cxGridParcelas->item(r, cVencimento)->text().toStdString());
            } catch (const std::exception&) {
            }
            double digitado = 0;
            if (TryStrToFloat(cxGridParcelas->item(r, cValor)->text().toStdString(), digitado)) valor = digitado;
            AlteraParcela(r, vencimento, valor);
        });
    });

    // 1.
    valor_fiado = valor_fiado_;
    id_venda = id_venda_;
    id_cliente = id_cliente_;
    const int emp = ProjetoAtual().iEmp;
    // 2. The company's active conditions, the first chosen.
    {
        TQuery q;
        AbreSQL(q,
                "select id_condicaopagamento, descricao, coalesce(periodicidade_inicio, 0) as periodicidade_inicio"
                " from condicaopagamento where id_situacao = 4 and id_empresa = :emp order by id_condicaopagamento",
                {emp});
        // The conditions are copied into memory, where the due day can be replaced for this sale
        // without touching the table.
        for (q.First(); !q.Eof(); q.Next()) {
            cdsCondicaoPagamento.Append();
            for (const char* c : {"id_condicaopagamento", "descricao", "periodicidade_inicio"})
                cdsCondicaoPagamento.SetValue(c, q.FieldByName(c).Value());
        }
    }
    // Adding the first item to an empty combo box makes it current and fires currentIndexChanged.
    // The flag stops the handler, whose Locate would move the cursor that this loop is walking.
    mostrando_ = true;
    for (cdsCondicaoPagamento.First(); !cdsCondicaoPagamento.Eof(); cdsCondicaoPagamento.Next())
        cbCondicaoPag->addItem(QString::fromStdString(cdsCondicaoPagamento.FieldByName("descricao").AsString()),
                               cdsCondicaoPagamento.FieldByName("id_condicaopagamento").AsInteger());
    mostrando_ = false;
    if (cbCondicaoPag->count() > 0) cbCondicaoPag->setCurrentIndex(0);
    // Index 0 is already current by now, so setting it fires no signal. This call is what puts the
    // dataset on the first condition and shows its due day.
    cbCondicaoPagChange();
    // 3. The sale's number.
    {
        TQuery q;
        if (AbreSQL(q, "select ven_029 as nro_venda, cli_001 as id_cliente from venda where ven_001=:venda and emp_001=:emp",
                    {id_venda, emp})) {
            const std::string nro = q.FieldByName("nro_venda").AsString();
            edVenda->setText(QString::fromStdString(nro));
            // The document starts as the sale's number but stays editable; btGeraParcelasClick
            // uses it as the base of the instalment names.
            edDocumento->setText(QString::fromStdString(nro));
        }
    }
    // 4. The customer; one the closing gave cannot be changed here.
    edCodCliente->setText(id_cliente > 0 ? QString::number(id_cliente) : QString());
    // setText doesn't raise editingFinished, so the lookup is called directly to fill in the name
    // and the credit line.
    edCodClienteExit();
    edCodCliente->setEnabled(id_cliente <= 0);
    btBuscaCliente->setEnabled(id_cliente <= 0);
    // 5.
    edValor->SetValue(valor_fiado);
    dtpDataLancamento->SetDate(DateOf(Clock::Now()));
    // 6.
    geraParcelaSaldo();
    // 7. The customer's own due day.
    bool controle = false;
    BuscaValorBoolean(controle, "select b_utiliza_controle_cliente from empresas where emp_001=:emp", {emp}, "", false);
    // The customer's day goes into the current condition only, so choosing another condition
    // brings up that one's own day. A null day counts as 0.
    if (controle && !cdsCondicaoPagamento.IsEmpty()) {
        int dia = 0;
        BuscaValorInteiro(dia, "select coalesce(dia_vencimento, 0) from clientes where cli_001=:cli and emp_001=:emp",
                          {id_cliente, emp}, "", false);
        cdsCondicaoPagamentoperiodicidade_inicioChange(dia);
    }
    // 8.
    bNaoAlteraVencimento = LerLogicoXML("CKNAOALTERARVENCIMENTOCREDIARIO", ArquivoConfiguracao(), false);
    // Drawn after the setting is read, because it decides which cells accept edits; rows drawn
    // earlier used the default.
    MostraParcelas();
    resize(720, 460);
}

void TfrmVendaFiadoCrediario::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    btGeraParcelas->setFocus();
}

// Places the dataset on the chosen item's record. btGeraParcelasClick reads the due day from the
// current record, so the cursor must stay in step with the combo box.
void TfrmVendaFiadoCrediario::cbCondicaoPagChange() {
    if (mostrando_ || cbCondicaoPag->currentIndex() < 0) return;
    cdsCondicaoPagamento.Locate("id_condicaopagamento", cbCondicaoPag->currentData().toInt());
    edDiaVencimento->setText(QString::number(cdsCondicaoPagamento.FieldByName("periodicidade_inicio").AsInteger()));
}

// Writes to the current record and shows the corrected number: 31 is kept, while 32 and -1 both
// become 0. With no conditions loaded it does nothing.
void TfrmVendaFiadoCrediario::cdsCondicaoPagamentoperiodicidade_inicioChange(int dia) {
    if (cdsCondicaoPagamento.IsEmpty()) return;
    if (dia < 0 || dia > 31) dia = 0;
    cdsCondicaoPagamento.SetValue("periodicidade_inicio", dia);
    edDiaVencimento->setText(QString::number(dia));
}

void TfrmVendaFiadoCrediario::acBuscaClienteExecute() {
    edCodCliente->setFocus();
    Variant valor;
    if (PesquisaRegistro(this, " select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes ",
                         {0, 1, 2, 3, 4}, {"Código", "Cliente", "Telefone 1", "Telefone 2", "Status"}, 0, 1,
                         " emp_001=" + std::to_string(ProjetoAtual().iEmp), valor))
        edCodCliente->setText(QString::fromStdString(valor.AsString()));
    // Runs whether or not the search gave a customer, because setText alone doesn't trigger the
    // lookup.
    edCodClienteExit();
}

void TfrmVendaFiadoCrediario::edCodClienteExit() {
    const int emp = ProjetoAtual().iEmp;
    // Kept for the comparison at the end, since the lookup can replace id_cliente.
    const int anterior = id_cliente;
    BuscaDescricaoCodigo(id_cliente, edCodCliente, lbCliente, "select cli_002 from clientes where cli_001=:cli and emp_001=:emp",
                         {emp}, "Cliente", false);
    TQuery q;
    if (AbreSQL(q,
                "select coalesce(limite_credito, 0.00) as limite, coalesce(saldo_atual, 0.00) as saldo,"
                " coalesce(em_haver, 0.00) as haver from clientes where cli_001=:cli and emp_001=:emp",
                {id_cliente, emp}))
        lblLimite_Saldo->setText(QString::fromStdString(
            "Limite de Crédito: " + FormatFloat(kMascara, q.FieldByName("limite").AsFloat()) +
            " / Saldo Atual: " + FormatFloat(kMascara, q.FieldByName("saldo").AsFloat()) +
            " / Em Haver: " + FormatFloat(kMascara, q.FieldByName("haver").AsFloat())));
    else
        lblLimite_Saldo->setText(QString::fromUtf8("Limite de Crédito: 0,00 / Saldo Atual: 0.00 / Em Haver: 0.00"));
    // textChanged has already rebuilt the rows, but with the id held before this lookup. Another
    // customer has another balance, so the rows are built once more.
    if (id_cliente != anterior) edCodClientePropertiesChange();
}

// Leaves just the balance row: the remainder returned is ignored, and the instalments wait for
// btGeraParcelasClick.
void TfrmVendaFiadoCrediario::edCodClientePropertiesChange() {
    // The rows belong to the customer they were built for.
    geraParcelaSaldo();
    MostraParcelas();
}

double TfrmVendaFiadoCrediario::geraParcelaSaldo() {
    double saldo = 0, limite = 0, haver = 0;
    // Called here for haver alone. Its result is ignored, because a refusal over the limit belongs
    // to btConfirmaClick.
    VerificaLimiteCredito(saldo, limite, haver, id_cliente, ProjetoAtual().iEmp, valor_fiado);
    cdsParcelasFiado.EmptyDataSet();
    cdsParcelasFiado.Append();
    cdsParcelasFiado.SetValue("vencimento", DateOf(Clock::Now()));
    cdsParcelasFiado.SetValue("documento", std::string("Saldo do cliente"));
    cdsParcelasFiado.SetValue("parcela_saldo_cliente", true);
    double restante = 0;
    // Compared in whole cents, so that binary fractions can't make two equal amounts look
    // different.
    if (Centavos(valor_fiado) <= Centavos(haver)) {
        valor_parcela_saldo = valor_fiado;
    } else if (haver > 0) {
        valor_parcela_saldo = haver;
        restante = Reais(Centavos(valor_fiado) - Centavos(haver));
    } else {
        valor_parcela_saldo = 0;
        restante = valor_fiado;
    }
    // The member keeps the same amount, so that cdsParcelasFiadoBeforePost can restore it and
    // Resultado can report it.
    cdsParcelasFiado.SetValue("valor", valor_parcela_saldo);
    return restante;
}

// Pressing the button again doesn't duplicate rows: geraParcelaSaldo empties the dataset first,
// which also discards any edits made to the earlier instalments.
void TfrmVendaFiadoCrediario::btGeraParcelasClick() {
    if (id_cliente < 1) {
        Informa("Cliente não informado!");
        return;
    }
    const double restante = geraParcelaSaldo();
    const int dia = cdsCondicaoPagamento.IsEmpty() ? 0 : cdsCondicaoPagamento.FieldByName("periodicidade_inicio").AsInteger();
    // With no condition chosen, or nothing left after the balance, the balance row stays alone.
    if (cbCondicaoPag->currentIndex() >= 0 && Centavos(restante) > 0 && !cdsCondicaoPagamento.IsEmpty()) {
        std::vector<int> dias;
        TQuery q;
        AbreSQL(q,
                "select dias_prazo from condicaopagamentoparcela where id_condicaopagamento=:cond and id_empresa=:emp"
                " order by nro_parcela",
                {cbCondicaoPag->currentData().toInt(), ProjetoAtual().iEmp});
        // One entry for each instalment, in nro_parcela order; the number of entries decides into
        // how many parts the remainder is split. With no entries the loop below adds nothing, and
        // btConfirmaClick then refuses the short total.
        for (q.First(); !q.Eof(); q.Next()) dias.push_back(q.FieldByName("dias_prazo").AsInteger());
        const std::vector<double> valores = DivideParcelas(restante, int(dias.size()));
        const std::vector<TDateTime> vencimentos = VencimentosPlano(Clock::Now(), dia, dias);
        const std::string base = edDocumento->text().toStdString();
        for (size_t k = 0; k < dias.size(); ++k) {
            cdsParcelasFiado.Append();
            cdsParcelasFiado.SetValue("vencimento", vencimentos[k]);
            // Numbered from 1: a document of 1234 gives 1234-1, 1234-2 and so on.
            cdsParcelasFiado.SetValue("documento", Format("%s-%d", {base, int(k) + 1}));
            cdsParcelasFiado.SetValue("valor", valores[k]);
            cdsParcelasFiado.SetValue("parcela_saldo_cliente", false);
        }
    }
    MostraParcelas();
    btConfirma->setFocus();
}

bool TfrmVendaFiadoCrediario::AlteraParcela(int linha, TDateTime vencimento, double valor) {
    // A refused edit still redraws, which puts the stored values back over what was typed in the
    // grid.
    if (bNaoAlteraVencimento || linha < 0 || linha >= cdsParcelasFiado.RecordCount()) {
        MostraParcelas();
        return false;
    }
    cdsParcelasFiado.SetRecNo(linha);
    // A zero date keeps the due date already stored; otherwise the time of day is dropped.
    if (!vencimento.IsZero()) cdsParcelasFiado.SetValue("vencimento", DateOf(vencimento));
    // Stored in whole cents, so 33.333 becomes 33.33 and the row shows the same amount that the
    // total counts.
    cdsParcelasFiado.SetValue("valor", Reais(Centavos(valor)));
    cdsParcelasFiadoBeforePost();
    MostraParcelas();
    return true;
}

// Must run after the new value is set, because it overwrites it: the balance row may change its
// date, but its amount stays what the customer's credit pays.
void TfrmVendaFiadoCrediario::cdsParcelasFiadoBeforePost() {
    if (cdsParcelasFiado.FieldByName("parcela_saldo_cliente").AsBoolean())
        cdsParcelasFiado.SetValue("valor", valor_parcela_saldo);
}

// Adds integer cents, so three rows of 0.10 make exactly 30 cents with no rounding drift. It reads
// through Row and so leaves the dataset's cursor where it was.
double TfrmVendaFiadoCrediario::TotalParcelas() const {
    int64_t total = 0;
    for (int i = 0; i < cdsParcelasFiado.RecordCount(); ++i)
        total += Centavos(cdsParcelasFiado.Row(i).at(size_t(cdsParcelasFiado.FieldIndex("valor"))).AsFloat());
    return Reais(total);
}

void TfrmVendaFiadoCrediario::PostaEdicaoGrade() {
    // Leaving the current cell commits an editor still open there.
    cxGridParcelas->setCurrentIndex(QModelIndex());
}

bool TfrmVendaFiadoCrediario::btConfirmaClick() {
    // Comes before the checks: committing the open editor fires cellChanged, which stores the
    // typed value through AlteraParcela, and the checks then read it.
    PostaEdicaoGrade();
    if (id_cliente <= 0) {
        Informa("Cliente não informado!");
        return false;
    }
    double saldo = 0, limite = 0, haver = 0;
    // The credit limit is enforced here, whatever rows were built. The figures it fills in go into
    // the message.
    if (!VerificaLimiteCredito(saldo, limite, haver, id_cliente, ProjetoAtual().iEmp, valor_fiado)) {
        Informa(Format("O cliente %s não possui saldo suficente!\r\nEm Haver: %m\r\nSaldo: %m\r\nLimite: %m",
                       {lbCliente->text().toStdString(), haver, saldo, limite}));
        return false;
    }
    // Catches instalments never generated or dropped with a change of customer, as well as edited
    // values. With 100.00 on credit and a balance of 30.00, the balance row alone totals 30.00 and
    // is refused.
    if (Centavos(TotalParcelas()) != Centavos(valor_fiado)) {
        Informa("O valor das parcelas é diferente do valor do crediário!");
        return false;
    }
    for (int i = 0; i < cdsParcelasFiado.RecordCount(); ++i) {
        cdsParcelasFiado.SetRecNo(i);
        // The balance row is exempt because it is rightly zero for a customer without credit.
        // Negative values are refused too: instalments of 110.00 and -10.00 would match a total of
        // 100.00 but stop here.
        if (!cdsParcelasFiado.FieldByName("parcela_saldo_cliente").AsBoolean() &&
            Centavos(cdsParcelasFiado.FieldByName("valor").AsFloat()) <= 0) {
            Informa("Foi informada parcela de valor zero!");
            return false;
        }
    }
    // The function set by InstalaDialogoFiado decides by Tag whether to take the result, so it is
    // set before the dialog closes.
    Tag = 1;
    accept();
    return true;
}

void TfrmVendaFiadoCrediario::btCancelaClick() {
    Tag = 0;
    reject();
}

void TfrmVendaFiadoCrediario::MostraParcelas() {
    mostrando_ = true;
    cxGridParcelas->setRowCount(cdsParcelasFiado.RecordCount());
    // The loop moves the dataset's cursor, so the position is saved and put back; a redraw doesn't
    // change which row is current.
    const int atual = cdsParcelasFiado.RecNo();
    for (int i = 0; i < cdsParcelasFiado.RecordCount(); ++i) {
        cdsParcelasFiado.SetRecNo(i);
        const bool saldo = cdsParcelasFiado.FieldByName("parcela_saldo_cliente").AsBoolean();
        auto celula = [&](int c, const std::string& texto, bool editavel) {
            auto* it = new QTableWidgetItem(QString::fromStdString(texto));
            if (!editavel) it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (c == cValor) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            cxGridParcelas->setItem(i, c, it);
        };
        celula(cDocumento, cdsParcelasFiado.FieldByName("documento").AsString(), false);
        celula(cVencimento, FormatDateTime("dd/mm/yyyy", cdsParcelasFiado.FieldByName("vencimento").AsDateTime()),
               !bNaoAlteraVencimento);
        // The balance row's amount follows the customer's credit, so its cell is read-only even
        // when the others can be edited. Its date follows the same setting as the other rows.
        celula(cValor, FormatFloat(kMascara, cdsParcelasFiado.FieldByName("valor").AsFloat()),
               !bNaoAlteraVencimento && !saldo);
    }
    if (atual >= 0) cdsParcelasFiado.SetRecNo(atual);
    edTotalParcelas->SetValue(TotalParcelas());
    mostrando_ = false;
}

// Meant to be called after a confirmation, as it checks nothing itself. The list is emptied first,
// so a reused r keeps no old rows, and the balance row is copied along with the instalments, told
// apart by its flag.
void TfrmVendaFiadoCrediario::Resultado(ResultadoFiado& r) const {
    r.id_cliente = id_cliente;
    r.valor_parcela_saldo = valor_parcela_saldo;
    r.parcelas.clear();
    const int documento = cdsParcelasFiado.FieldIndex("documento"), vencimento = cdsParcelasFiado.FieldIndex("vencimento"),
              valor = cdsParcelasFiado.FieldIndex("valor"), saldo = cdsParcelasFiado.FieldIndex("parcela_saldo_cliente");
    for (int i = 0; i < cdsParcelasFiado.RecordCount(); ++i) {
        const auto& linha = cdsParcelasFiado.Row(i);
        r.parcelas.push_back({linha[size_t(documento)].AsString(), linha[size_t(vencimento)].AsDateTime(),
                              linha[size_t(valor)].AsFloat(), linha[size_t(saldo)].AsBoolean()});
    }
}

// Opens nothing by itself; the dialog is created each time the registered function is called.
void InstalaDialogoFiado() {
    DefineDialogoFiado([](int id_venda, int id_cliente, double valor_fiado, ResultadoFiado& r) {
        TfrmVendaFiadoCrediario dialogo(QApplication::activeWindow(), id_venda, id_cliente, valor_fiado);
        ExibeModal(dialogo, "TfrmVendaFiadoCrediario");
        // Any other Tag means the dialog wasn't confirmed: r is left untouched and false is
        // returned. The dialog is destroyed on return, so the rows have to be copied out before
        // that.
        if (dialogo.Tag != 1) return false;
        dialogo.Resultado(r);
        return true;
    });
}

}  // namespace vantre
