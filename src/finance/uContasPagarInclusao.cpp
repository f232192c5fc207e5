/*
 * Enters a supplier's invoice as a set of monthly payables. "Gerar" splits the value into
 * cdsParcelas, MostraParcelas draws the grid from that list, and AlteraParcela checks each cell
 * edit, stores it in the list and draws again. The list holds the truth and the grid is only its
 * picture, so code that changes the rows must change the list and then redraw. Confirming checks
 * the form against the list and writes everything in one go; while the list has rows, leaving the
 * dialog asks first.
 */
#include "finance/uContasPagarInclusao.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "finance/CodigosPagar.h"
#include "base/Parcelamento.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Returns false in every case, so a check can show its box and refuse in one statement. `foco` may
// be null, and a hidden or disabled control is not given the focus.
bool Aviso(const std::string& texto, QWidget* foco) {
    MessageBox(texto, "Atenção", DialogIcon::Information);
    if (foco && foco->isEnabled() && foco->isVisible()) foco->setFocus();
    return false;
}

// Upper limit both for the invoice and for a single edited instalment.
constexpr double kValorMaximo = 99999999.99;

}  // namespace

TfrmContasPagarInclusao::TfrmContasPagarInclusao(QWidget* owner, int id_usuario)
    : TfrmModelo(owner), id_usuario_contas_pagar(id_usuario) {
    setObjectName("frmContasPagarInclusao");
    setWindowTitle(QString::fromUtf8("Contas a Pagar - Inclusão"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* g = new QGridLayout;
    auto rotulo = [&](const char* texto, int linha, int coluna) {
        g->addWidget(new QLabel(QString::fromUtf8(texto), pnPrincipal), linha, coluna, Qt::AlignRight);
    };
    rotulo("Emissão:", 0, 0);
    dtDataDocumento = new TDateEdit(pnPrincipal);
    dtDataDocumento->setObjectName("dtDataDocumento");
    dtDataDocumento->setFixedWidth(110);
    g->addWidget(dtDataDocumento, 0, 1);
    rotulo("Fornecedor:", 1, 0);
    // LinhaCodigo sets the three members passed to it (box, button and label). The connections
    // further down use them, so this has to come first.
    g->addLayout(LinhaCodigo(pnPrincipal, "edCodFornecedor", "acBuscaFornecedor", "lbFornecedor", edCodFornecedor,
                             acBuscaFornecedor, lbFornecedor),
                 1, 1, 1, 3);
    rotulo("Conta:", 2, 0);
    g->addLayout(LinhaCodigo(pnPrincipal, "edCodConta", "acBuscaConta", "lbConta", edCodConta, acBuscaConta, lbConta), 2,
                 1, 1, 3);
    rotulo("Histórico:", 3, 0);
    edHistorico = new QLineEdit(pnPrincipal);
    edHistorico->setObjectName("edHistorico");
    edHistorico->setMaxLength(150);
    g->addWidget(edHistorico, 3, 1, 1, 3);
    rotulo("Nota:", 4, 0);
    edNota = new QLineEdit(pnPrincipal);
    edNota->setObjectName("edNota");
    edNota->setFixedWidth(120);
    // Allows an empty box and any number of digits, so confirming still has to test for both a
    // missing number and one too large for an int.
    edNota->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edNota));
    g->addWidget(edNota, 4, 1);
    rotulo("Valor da nota:", 4, 2);
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    edValor->setFixedWidth(130);
    SemNegativo(edValor);
    g->addWidget(edValor, 4, 3);
    rotulo("Espécie:", 5, 0);
    cbEspecie = new QComboBox(pnPrincipal);
    cbEspecie->setObjectName("cbEspecie");
    for (const std::string& e : EspeciesDocumentoPagar()) cbEspecie->addItem(Q(e));
    g->addWidget(cbEspecie, 5, 1);
    rotulo("Qtd. prestações:", 5, 2);
    edQtdParcelas = new QSpinBox(pnPrincipal);
    edQtdParcelas->setObjectName("edQtdParcelas");
    edQtdParcelas->setRange(1, 999);
    edQtdParcelas->setValue(1);
    g->addWidget(edQtdParcelas, 5, 3);
    cbTipoConta = new QComboBox(pnPrincipal);
    cbTipoConta->setObjectName("cbTipoConta");
    cbTipoConta->addItems({"CONTA AVULSA", "CONTA FIXA"});
    g->addWidget(cbTipoConta, 6, 1);
    btGerarParcelas = new QPushButton("Gerar", pnPrincipal);
    btGerarParcelas->setObjectName("btGerarParcelas");
    btGerarParcelas->setAutoDefault(false);
    g->addWidget(btGerarParcelas, 6, 3);
    g->setColumnStretch(3, 1);
    v->addLayout(g);

    grParcelas = new QTableWidget(0, 5, pnPrincipal);
    grParcelas->setObjectName("grParcelas");
    grParcelas->setHorizontalHeaderLabels({"Vencimento", "Documento", QString::fromUtf8("Espécie"),
                                           QString::fromUtf8("Histórico"), "Valor"});
    grParcelas->horizontalHeader()->setStretchLastSection(false);
    grParcelas->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grParcelas->verticalHeader()->setVisible(false);
    v->addWidget(grParcelas, 1);
    lbTotal = new QLabel(pnPrincipal);
    lbTotal->setObjectName("lbTotal");
    lbTotal->setAlignment(Qt::AlignRight);
    v->addWidget(lbTotal);

    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    // Qt does not support exceptions thrown through its event loop, so the handlers that read,
    // check or write data run inside RunGuarded.
    connect(btGerarParcelas, &QPushButton::clicked, this, [this] { RunGuarded([this] { btGerarParcelasClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(acBuscaFornecedor, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaFornecedorExecute(); }); });
    connect(acBuscaConta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscaContaExecute(); }); });
    connect(edCodFornecedor, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodFornecedorExit(); }); });
    connect(edCodConta, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodContaExit(); }); });
    // The signal also fires when code fills a cell, which mostrando_ filters out; otherwise
    // drawing would count as typing. Column 2 holds a combo box with a handler of its own.
    connect(grParcelas, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (mostrando_ || c == 2) return;
        RunGuarded([this, r, c] { AlteraParcela(r, c, grParcelas->item(r, c)->text().toStdString()); });
    });
    dtDataDocumento->SetDate(DateOf(Clock::Now()));
    cbEspecie->setCurrentIndex(0);
    // Draws the empty grid, which also gives the total label its first text.
    MostraParcelas();
    resize(900, 560);
}

// The one place that sets cod_fornecedor, so the code and the label beside it come from the same
// reading. A value below 1 counts as no supplier when confirming.
void TfrmContasPagarInclusao::edCodFornecedorExit() { cod_fornecedor = LeFornecedorPagar(edCodFornecedor, lbFornecedor); }

void TfrmContasPagarInclusao::edCodContaExit() { cod_conta = LeContaPagar(edCodConta, lbConta); }

void TfrmContasPagarInclusao::acBuscaFornecedorExecute() {
    // The search works on the code box; its content is then read through the same path as a typed
    // code, so label and stored code follow it.
    BuscaFornecedorPagar(this, edCodFornecedor, true);
    edCodFornecedorExit();
}

void TfrmContasPagarInclusao::acBuscaContaExecute() {
    BuscaContaPagar(this, edCodConta);
    edCodContaExit();
}

bool TfrmContasPagarInclusao::btGerarParcelasClick() {
    const int n = edQtdParcelas->value();
    if (n <= 0) return Aviso("Quantidade de parcelas inválida!", edQtdParcelas);
    const double valor = edValor->Value();
    // Written as "not greater than zero" so that a value that is not a number is refused too.
    if (!(valor > 0) || valor > kValorMaximo) return Aviso("Valor inválido!", edValor);
    if (!dtDataDocumento->IsValid()) return Aviso("Data inválida!", dtDataDocumento);
    // Reached only after the checks, so a refusal keeps the rows already there. A successful run
    // replaces them all, including edits made by hand.
    cdsParcelas.clear();
    const std::string nota = Trim(edNota->text().toStdString());
    for (const ParcelaMensal& p : ParcelasMensais(valor, n, dtDataDocumento->Date(), 1, nota)) {
        ParcelaPagar r;
        r.data_vencimento = p.data_vencimento;
        r.documento = p.documento;
        // The kind, the description and the document number are copied as they stand now. Changing
        // those boxes later does not touch rows already generated; "Gerar" has to be pressed
        // again.
        r.especie = cbEspecie->currentIndex();
        r.valor = p.valor;
        r.descricao = edHistorico->text().toStdString();
        r.nro_parcela = p.nro_parcela;
        cdsParcelas.push_back(r);
    }
    MostraParcelas();
    return true;
}

double TfrmContasPagarInclusao::TotalParcelas() const {
    double total = 0;
    for (const auto& p : cdsParcelas) total += p.valor;
    // Removes the binary remainder of adding decimals: three times 0.10 sums to slightly more than
    // 0.30 and comes back as 0.30.
    return RoundHalfEven(total, 2);
}

void TfrmContasPagarInclusao::MostraParcelas() {
    // Every cell set below would otherwise come back as an edit and call AlteraParcela, which ends
    // by calling this method again.
    mostrando_ = true;
    const QSignalBlocker bloqueio(grParcelas);
    grParcelas->setRowCount(int(cdsParcelas.size()));
    for (int i = 0; i < int(cdsParcelas.size()); ++i) {
        const ParcelaPagar& p = cdsParcelas[size_t(i)];
        grParcelas->setItem(i, 0, new QTableWidgetItem(Q(FormatDateTime("dd/mm/yyyy", p.data_vencimento))));
        grParcelas->setItem(i, 1, new QTableWidgetItem(Q(p.documento)));
        auto* especie = new QComboBox(grParcelas);
        for (const std::string& e : EspeciesDocumentoPagar()) especie->addItem(Q(e));
        // Set before the signal is connected, so showing the stored kind does not write it back.
        especie->setCurrentIndex(p.especie);
        connect(especie, &QComboBox::currentIndexChanged, this, [this, i](int indice) {
            // The row number is fixed when the combo box is made, so it is checked against the
            // list's present size. The grid is not redrawn here, because that would replace the
            // combo box whose signal is still running.
            if (i < int(cdsParcelas.size())) cdsParcelas[size_t(i)].especie = indice;
        });
        grParcelas->setCellWidget(i, 2, especie);
        grParcelas->setItem(i, 3, new QTableWidgetItem(Q(p.descricao)));
        auto* valor = new QTableWidgetItem(Q(FormatFloat("#,##0.00", p.valor)));
        valor->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grParcelas->setItem(i, 4, valor);
    }
    lbTotal->setText(Q("Valor Total: " + FormatFloat("#,##0.00", TotalParcelas())));
    mostrando_ = false;
}

// Stores one cell's text in the list if it is valid. Refused text changes nothing in the list, and
// the redraw at the end puts the old value back in the cell; accepted text is rewritten in the
// standard form, "50" becoming "50,00".
void TfrmContasPagarInclusao::AlteraParcela(int linha, int coluna, const std::string& texto) {
    if (linha < 0 || linha >= int(cdsParcelas.size())) return;
    ParcelaPagar& p = cdsParcelas[size_t(linha)];
    switch (coluna) {
        case 0: {
            TDateTime data;
            if (!TryStrToDateTime(Trim(texto), data)) {
                Aviso("Data inválida!", grParcelas);
            } else if (DateOf(data) < DateOf(dtDataDocumento->Date())) {
                Aviso("A data de vencimento não pode ser inferior à data do lançamento da conta!", grParcelas);
            } else {
                // Only the day is kept. A due date equal to the invoice's own date is accepted, an
                // earlier one is not.
                p.data_vencimento = DateOf(data);
            }
            break;
        }
        case 1: p.documento = Trim(texto).substr(0, 20); break;
        case 3: p.descricao = texto.substr(0, 150); break;
        case 4: {
            double valor = 0;
            // Rounded before the test for zero, so 0.004, which would be stored as 0.00, is
            // refused.
            if (!TryStrToFloat(Trim(texto), valor) || !(RoundHalfEven(valor, 2) > 0) || valor > kValorMaximo)
                Aviso("Valor inválido!", grParcelas);
            else
                p.valor = RoundHalfEven(valor, 2);
            break;
        }
        default: break;
    }
    MostraParcelas();
}

bool TfrmContasPagarInclusao::btConfirmaClick() {
    // Both codes are read again from their boxes, so what is saved matches what is on the screen
    // even if no exit event ran since the last change.
    edCodFornecedorExit();
    edCodContaExit();
    if (cdsParcelas.empty()) return Aviso("Não foi gerada nenhuma parcela!", nullptr);
    if (cod_fornecedor < 1) return Aviso("Não foi informado o fornecedor!", edCodFornecedor);
    if (cod_conta < 1) return Aviso("Não foi informada a conta!", edCodConta);
    const std::string nota = Trim(edNota->text().toStdString());
    if (nota.empty()) return Aviso("Não foi informado o número da nota!", edNota);
    std::vector<double> valores;
    for (const auto& p : cdsParcelas) valores.push_back(p.valor);
    // Compares the rows with the value box as it is now. It catches an edited instalment that
    // breaks the sum as well as an invoice value changed after "Gerar": rows of 33.33, 33.33 and
    // 33.34 pass with 100.00 and fail with 120.00.
    if (DiferencaParcelas(valores, edValor->Value()) != 0)
        return Aviso("O valor informado é diferente do total das parcelas!", edValor);
    ContaPagarNova conta;
    // The validator lets only digits in but does not limit their size, so 99999999999 fails here
    // because it does not fit an int.
    if (!TryStrToInt(nota, conta.nota) || conta.nota < 0) return Aviso("O número da nota é inválido!", edNota);
    conta.id_fornecedor = cod_fornecedor;
    conta.id_conta = cod_conta;
    conta.valor_nota = RoundHalfEven(edValor->Value(), 2);
    // The invoice's day joined with the present time: an invoice dated 10/03 and confirmed at
    // 14:30 is stored as 10/03 14:30.
    conta.data = TDateTime(DateOf(dtDataDocumento->Date()).Value + TimeOf(Clock::Now()).Value);
    // Compares the caption itself, so the text here and the entry added in the constructor must
    // change together.
    conta.conta_fixa = cbTipoConta->currentText() == "CONTA FIXA";
    conta.id_usuario = id_usuario_contas_pagar;
    // A failure writes nothing: the instalments stay on the screen to be confirmed again.
    if (GravaFinanceiro([&] { InsereContasPagar(conta, cdsParcelas); }, "Atenção") != TGravacao::Gravada) return false;
    // Emptied only once the write has succeeded, so from here on reject has nothing left to ask
    // about. Tag 1 marks the entry as saved.
    cdsParcelas.clear();
    MostraParcelas();
    Tag = 1;
    accept();
    return true;
}

void TfrmContasPagarInclusao::btCancelaClick() { reject(); }

// Escape and the window's close button reach a QDialog through reject as well, so the question
// covers them along with "Cancelar". Without rows it closes at once, and an answer other than Yes
// keeps the dialog open.
void TfrmContasPagarInclusao::reject() {
    if (!cdsParcelas.empty() &&
        MessageBox("As informações geradas ainda não foram lançadas. Gostaria de sair sem salvar?", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return;
    QDialog::reject();
}

// The child controls are destroyed by the base class, after cdsParcelas is already gone. They are
// silenced here, while the members still exist, so that a late signal does not reach a handler
// that uses them.
TfrmContasPagarInclusao::~TfrmContasPagarInclusao() { SilenciaControles(); }

}  // namespace vantre
