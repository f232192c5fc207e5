/*
 * Drives a modal ledger screen in which one account code, typed or picked, decides what everything
 * else shows. edBuscacontaExit validates the code, stores it in id_contacorrente, clears what is
 * due, fills the labels and hands over to btPesquisarClick, which lists the period and computes
 * the forecast. The action buttons work on the grid's current row or on the account, then go
 * through EscolheConta, which repeats that whole path so that balance and list are read again. An
 * id_contacorrente of 0 means no account is chosen. In the list, compensado 1 marks an entry still
 * waiting to be cleared.
 */
#include "finance/uLancamentocontas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "finance/LancamentosConta.h"
#include "finance/uLancamentocontasinclusao.h"
#include "finance/uTransferenciacontas.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The bank movements of payments, receipts and the cash register are changed only where they came
// from.
const char* const kMsgMovimentoAlterar =
    "NÃO É POSSÍVEL ALTERAR UM MOVIMENTO BANCÁRIO, ELE FOI LANÇADO POR UM PAGAMENTO, RECEBIMENTO OU PELO CAIXA";
const char* const kMsgMovimentoExcluir =
    "NÃO É POSSÍVEL EXCLUIR UM MOVIMENTO BANCÁRIO, ELE É ESTORNADO NO PAGAMENTO, RECEBIMENTO OU CAIXA QUE O LANÇOU";
const char* const kMsgMovimentoCompensar = "NÃO É POSSÍVEL COMPENSAR UM MOVIMENTO BANCÁRIO, ELE JÁ ESTÁ NO SALDO DA CONTA";

}  // namespace

// Only reads c and writes to all four labels without testing them, so the caller must pass
// existing ones. Balance and forecast are not part of it; the ledger sets those itself.
void MostraContaCorrente(const ContaCorrenteLedger& c, QLabel* banco, QLabel* agencia, QLabel* conta, QLabel* titular) {
    banco->setText(Q(TextoBanco(c)));
    agencia->setText(Q(TextoAgencia(c)));
    conta->setText(Q(TextoConta(c)));
    titular->setText(Q(TextoTitular(c)));
}

// On false the edit keeps its former text: that is the result when the dialog closes without a
// choice (Tag other than 1) or returns an empty value.
bool BuscaContaCorrenteLedger(QWidget* owner, QLineEdit* edit) {
    TfrmBuscaRegistro busca(owner, "select id_contacorrente, agencia, conta, titular, saldo from contacorrente",
                            {0, 1, 2, 3, 4}, {"Código", "Agencia", "Conta", "Titular", "Saldo"}, 0, 3,
                            "id_situacao = 4 and id_empresa = " + std::to_string(ProjetoAtual().iEmp), 0, 0, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return false;
    edit->setText(Q(busca.valor_retorno.AsString()));
    return true;
}

// Builds the controls, connects them and leaves the screen with no account and today as the
// period. Nothing is listed until a code has been accepted.
TfrmLancamentocontas::TfrmLancamentocontas(QWidget* owner) : TfrmModelo(owner) {
    setObjectName("frmLancamentocontas");
    setWindowTitle(QString::fromUtf8("Lançamento de contas"));
    // Stands before any control is created: when Abort throws, the destructor of this class does
    // not run and the control pointers have not been set. The user id obtained here is passed on
    // later to the posting and transfer screens.
    if (!ConfirmacaoSenha("b_acesso_cpagar_creceber", id_usuario_lancamento_contas)) Abort();

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* topo = new QHBoxLayout;
    auto* periodo = new QGroupBox(pnPrincipal);
    auto* gp = new QGridLayout(periodo);
    dtPeriodoInicial = new TDateEdit(periodo);
    dtPeriodoInicial->setObjectName("dtPeriodoInicial");
    dtPeriodoFinal = new TDateEdit(periodo);
    dtPeriodoFinal->setObjectName("dtPeriodoFinal");
    btPesquisar = new QPushButton("Filtrar", periodo);
    btPesquisar->setObjectName("btPesquisar");
    // Push buttons in a Qt dialog are auto-default, so Enter typed in an edit could press this
    // one; the account search button is set the same way.
    btPesquisar->setAutoDefault(false);
    gp->addWidget(new QLabel(QString::fromUtf8("Período inicial"), periodo), 0, 0);
    gp->addWidget(dtPeriodoInicial, 1, 0);
    gp->addWidget(new QLabel(QString::fromUtf8("Período final"), periodo), 0, 1);
    gp->addWidget(dtPeriodoFinal, 1, 1);
    gp->addWidget(btPesquisar, 1, 2);
    topo->addWidget(periodo);
    auto* conta = new QGroupBox("Selecione uma conta", pnPrincipal);
    auto* gc = new QGridLayout(conta);
    edBuscaconta = new QLineEdit(conta);
    edBuscaconta->setObjectName("edBuscaconta");
    edBuscaconta->setFixedWidth(80);
    acBuscaconta = new QPushButton("...", conta);
    acBuscaconta->setObjectName("acBuscaconta");
    acBuscaconta->setAutoDefault(false);
    // Creates an empty, named label in the account box; the text comes later from edBuscacontaExit
    // and btPesquisarClick, and LimpaCampos empties it again.
    auto rotulo = [&](const char* nome, int linha, int coluna) {
        auto* l = new QLabel(conta);
        l->setObjectName(nome);
        gc->addWidget(l, linha, coluna);
        return l;
    };
    gc->addWidget(edBuscaconta, 0, 0);
    gc->addWidget(acBuscaconta, 0, 1);
    lbBanco = rotulo("lbBanco", 0, 2);
    lbAgencia = rotulo("lbAgencia", 0, 3);
    lbConta = rotulo("lbConta", 1, 2);
    lbTitular = rotulo("lbTitular", 1, 3);
    gc->addWidget(new QLabel("Saldo Atual:", conta), 2, 0, 1, 2);
    lbSaldo = rotulo("lbSaldo", 2, 2);
    lbPrevisao = rotulo("lbPrevisao", 2, 3);
    gc->setColumnStretch(3, 1);
    topo->addWidget(conta, 1);
    v->addLayout(topo);

    grLista = new TDataGrid(pnPrincipal);
    grLista->setObjectName("grLista");
    // The grid may ask for a style while the query is closed or for a row past its end, hence the
    // test before reading the value. Red is compensado 1, still to be cleared; any other value is
    // green, in step with the legend below the grid.
    grLista->Model().SetRowStyle([this](int linha) {
        if (!qrLista.Active() || linha >= qrLista.RecordCount()) return TGridStyle::None;
        return grLista->Model().Value(linha, "compensado").AsInteger() == 1 ? TGridStyle::cxFundoVermelho
                                                                            : TGridStyle::cxFundoVerde;
    });
    v->addWidget(grLista, 1);
    auto* legenda = new QHBoxLayout;
    auto* verde = new QLabel("Compensado", pnPrincipal);
    verde->setStyleSheet("QLabel { background: #b6e3b6; padding: 2px 8px; }");
    auto* vermelho = new QLabel(QString::fromUtf8("À Compensar"), pnPrincipal);
    vermelho->setStyleSheet("QLabel { background: #f4b6b6; padding: 2px 8px; }");
    legenda->addWidget(verde);
    legenda->addWidget(vermelho);
    legenda->addStretch(1);
    v->addLayout(legenda);

    btSair = AdicionaBotao("btSair", "Sair");
    btTransferencia = AdicionaBotao("btTransferencia", QString::fromUtf8("Transferência entre contas"));
    btCompensar = AdicionaBotao("btCompensar", "Compensar");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btEditar = AdicionaBotao("btEditar", "Editar");
    btIncluir = AdicionaBotao("btIncluir", "Incluir");

    // Handlers that may throw run inside RunGuarded, because Qt does not support exceptions
    // leaving a slot. The bool they return is dropped here; it serves direct callers.
    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btIncluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btIncluirClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btCompensar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCompensarClick(); }); });
    connect(btTransferencia, &QPushButton::clicked, this, [this] { RunGuarded([this] { btTransferenciaClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(acBuscaconta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscacontaExecute(); }); });
    // editingFinished comes from the user pressing Enter or leaving the field, not from setText.
    // Code that fills the edit itself, such as EscolheConta, must therefore call edBuscacontaExit
    // afterwards.
    connect(edBuscaconta, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edBuscacontaExit(); }); });

    // Both ends of the period start on the server's date, with the time of day removed.
    const TDateTime hoje = DateOf(DataHoraServidor());
    dtPeriodoInicial->SetDate(hoje);
    dtPeriodoFinal->SetDate(hoje);
    LimpaCampos();
    resize(1000, 620);
}

// A window can be shown more than once; mostrado_ limits the focus change to the first time, so
// later shows leave the user's position alone.
void TfrmLancamentocontas::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    if (mostrado_) return;
    mostrado_ = true;
    edBuscaconta->setFocus();
}

// Returns false in every case so that a refusing handler can show its box and leave in one
// statement. Callers announcing a success ignore the result.
bool TfrmLancamentocontas::Alerta(const std::string& texto, bool informacao) {
    MessageBox(texto, "ALERTA", informacao ? DialogIcon::Information : DialogIcon::Warning);
    return false;
}

// Returns the screen to the state without an account. The query is closed before the grid receives
// it, so no rows of the former account remain, and the zero id makes the account-dependent actions
// refuse.
void TfrmLancamentocontas::LimpaCampos() {
    edBuscaconta->clear();
    for (QLabel* l : {lbBanco, lbAgencia, lbConta, lbTitular, lbSaldo, lbPrevisao}) l->clear();
    qrLista.Close();
    grLista->SetDataSet(qrLista);
    id_contacorrente = 0;
    valor_previsto_ = 0;
}

// An empty edit is a valid way to clear the screen and gives true without a message. A code that
// is not a number, or is not found for the current company, empties the screen and puts the focus
// back in the edit.
bool TfrmLancamentocontas::edBuscacontaExit() {
    const std::string texto = Trim(edBuscaconta->text().toStdString());
    if (texto.empty()) {
        LimpaCampos();
        return true;
    }
    int id = 0;
    if (!TryStrToInt(texto, id)) {
        MessageBox("CODIGO DA CONTA CORRENTE INVALIDO", "Atenção", DialogIcon::Warning);
        LimpaCampos();
        edBuscaconta->setFocus();
        return false;
    }
    ContaCorrenteLedger c;
    if (!LeContaCorrente(ProjetoAtual().iEmp, id, c)) {
        MessageBox(kMsgContaNaoEncontrada, "Atenção", DialogIcon::Warning);
        LimpaCampos();
        edBuscaconta->setFocus();
        return false;
    }
    // Must be set before the two calculations, which read it and do nothing while it is 0.
    id_contacorrente = id;
    calculo_conta();
    calculo_cartao();
    // The first read only proved that the account exists; clearing may have changed the balance
    // since. With a balance of 1000 and a due credit of 200, c still holds 1000 until this second
    // read brings 1200.
    LeContaCorrente(ProjetoAtual().iEmp, id, c);
    MostraContaCorrente(c, lbBanco, lbAgencia, lbConta, lbTitular);
    lbSaldo->setText(Q(TextoSaldo(c)));
    btPesquisarClick();
    return true;
}

// The code is processed even when the search was cancelled: the text already in the edit is loaded
// again, or the screen is cleared if it is empty.
void TfrmLancamentocontas::acBuscacontaExecute() {
    BuscaContaCorrenteLedger(this, edBuscaconta);
    edBuscacontaExit();
}

// Does nothing without an account. The server's date and time, not the workstation's, decide what
// counts as due; calculo_cartao follows the same rule for card credits.
void TfrmLancamentocontas::calculo_conta() {
    if (id_contacorrente != 0)
        CompensaLancamentosConta(ProjetoAtual().iEmp, id_contacorrente, DataHoraServidor());
}

void TfrmLancamentocontas::calculo_cartao() {
    if (id_contacorrente != 0) CompensaCartoesConta(ProjetoAtual().iEmp, id_contacorrente, DataHoraServidor());
}

// Writes the current id back into the edit first, so the reload concerns the account just acted on
// whatever text stood there.
void TfrmLancamentocontas::EscolheConta() {
    edBuscaconta->setText(QString::number(id_contacorrente));
    edBuscacontaExit();
}

// Only lists and forecasts: pressing Filtrar neither clears due entries nor refreshes lbSaldo,
// which edBuscacontaExit does. It needs both a text in the edit and an accepted account.
bool TfrmLancamentocontas::btPesquisarClick() {
    if (Trim(edBuscaconta->text().toStdString()).empty() || id_contacorrente == 0) {
        Alerta("PREENCHA A CONTA CORRENTE");
        edBuscaconta->setFocus();
        return false;
    }
    const int emp = ProjetoAtual().iEmp;
    const TDateTime inicio = DateOf(dtPeriodoInicial->Date()), fim = DateOf(dtPeriodoFinal->Date());
    // The values are positional and must keep the order the statement expects: company, account,
    // first day, last day.
    AbreSQL(qrLista, SqlLancamentosConta(), {emp, id_contacorrente, inicio, fim});
    grLista->SetDataSet(qrLista);
    grLista->SetColumns({{"tipo_texto", "Tipo", 70},
                         {"documento", "Documento", 100},
                         {"observacao", "Observação", 330},
                         {"data_emissao", "Data", 90, {}, "dd/mm/yyyy"},
                         {"valor_lista", "Valor", 100, {}, "#,##0.00"},
                         {"situacao", "Situação", 160}});
    if (grLista->HasRows()) grLista->SetCurrentRow(0);
    ContaCorrenteLedger c;
    LeContaCorrente(emp, id_contacorrente, c);
    // Starts from a freshly read balance, not from the label. With a balance of 1000 and a
    // forecast of -150 for the period, the label shows 850.
    valor_previsto_ = c.saldo + PrevisaoConta(emp, id_contacorrente, inicio, fim);
    lbPrevisao->setText(Q("VALOR PREVISTO EM " + FormatDateTime("dd/mm/yyyy", fim) + " R$ " +
                          FormatFloat("###,###,##0.00", valor_previsto_)));
    return true;
}

// Tests for rows and for a current row before reading, so an empty list gives "" and editing,
// deleting and clearing then end quietly.
std::string TfrmLancamentocontas::Identificador() const {
    return grLista->HasRows() && grLista->CurrentRow() >= 0 ? grLista->CurrentValue("identificador").AsString()
                                                            : std::string();
}

// True means the entry screen was opened, even if the user cancelled it; the account is reloaded
// in both cases.
bool TfrmLancamentocontas::btIncluirClick() {
    if (id_contacorrente == 0) {
        Alerta("PREENCHA A CONTA CORRENTE ANTES DE FAZER O LANÇAMENTO");
        edBuscaconta->setFocus();
        return false;
    }
    {
        // The inner block destroys the dialog before the account is reloaded.
        TfrmLancamentocontasinclusao tela(this, "I", id_contacorrente, id_usuario_lancamento_contas);
        ExibeModal(tela, "TfrmLancamentocontasinclusao");
    }
    EscolheConta();
    return true;
}

// Refuses by origin first, then by state: card credits and bank movements never reach the editor,
// and a posting does so only while compensado is 1.
bool TfrmLancamentocontas::btEditarClick() {
    const std::string id = Identificador();
    if (id.empty()) return false;
    if (id == "V") return Alerta("NÃO É POSSÍVEL ALTERAR UMA VENDA");
    if (id == "C") return Alerta(kMsgMovimentoAlterar);
    if (grLista->CurrentValue("compensado").AsInteger() != 1) return Alerta(kMsgTituloCompensadoAlterar);
    // Copies the row into a record before the dialog opens. The user is left out because the
    // dialog receives it as a separate argument.
    LancamentoConta atual;
    atual.id_contacorrente = id_contacorrente;
    // Type "1" is an outflow; any other value becomes 0, an inflow, matching the positions in the
    // dialog's combo box.
    atual.tipo = grLista->CurrentValue("tipo").AsString() == "1" ? 1 : 0;
    atual.data = grLista->CurrentValue("data_emissao").AsDateTime();
    // Takes valor, not the valor_lista column that the grid displays.
    atual.valor = grLista->CurrentValue("valor").AsFloat();
    atual.documento = grLista->CurrentValue("documento").AsString();
    atual.observacao = grLista->CurrentValue("observacao").AsString();
    {
        TfrmLancamentocontasinclusao tela(this, "A", id_contacorrente, id_usuario_lancamento_contas, atual,
                                          grLista->CurrentValue("id_movimento").AsInteger());
        ExibeModal(tela, "TfrmLancamentocontasinclusao");
    }
    EscolheConta();
    return true;
}

// Unlike editing, this does not test compensado, so a cleared posting is passed on to
// ExcluiLancamentoConta as well.
bool TfrmLancamentocontas::btExcluirClick() {
    const std::string id = Identificador();
    if (id.empty()) return false;
    if (id == "V") return Alerta("NÃO É POSSÍVEL EXCLUIR UMA VENDA, PARA EXCLUIR VÁ ATE O MENU - VENDAS - (CANCELAR CUPOM) ");
    if (id == "C") return Alerta(kMsgMovimentoExcluir);
    const int id_movimento = grLista->CurrentValue("id_movimento").AsInteger();
    const TGravacao r = GravaFinanceiro([&] { ExcluiLancamentoConta(ProjetoAtual().iEmp, id_contacorrente, id_movimento); },
                                        "ALERTA", DialogIcon::Warning);
    // Reloads whatever the outcome, because a refused write may mean that the list was out of
    // date. It runs before the success box, so the list behind the box is already current.
    EscolheConta();
    if (r != TGravacao::Gravada) return false;
    Alerta("LANÇAMENTO EXCLUÍDO COM SUCESSO", true);
    return true;
}

// Clears one pending posting at the user's request, without waiting for the automatic clearing in
// calculo_conta. The id is copied from the row first, since the reload replaces the rows.
bool TfrmLancamentocontas::btCompensarClick() {
    const std::string id = Identificador();
    if (id.empty()) return false;
    if (id == "V") return Alerta("NÃO É POSSÍVEL COMPENSAR UMA VENDA");
    if (id == "C") return Alerta(kMsgMovimentoCompensar);
    if (grLista->CurrentValue("compensado").AsInteger() != 1) return Alerta(kMsgTituloCompensado);
    const int id_movimento = grLista->CurrentValue("id_movimento").AsInteger();
    const TGravacao r = GravaFinanceiro(
        [&] { CompensaLancamentoConta(ProjetoAtual().iEmp, id_contacorrente, id_movimento); }, "ALERTA",
        DialogIcon::Warning);
    EscolheConta();
    if (r != TGravacao::Gravada) return false;
    Alerta("LANÇAMENTO COMPENSADO COM SUCESSO", true);
    return true;
}

bool TfrmLancamentocontas::btTransferenciaClick() {
    // If the focus is still in the account edit, moving it on can trigger edBuscacontaExit, so a
    // newly typed code is settled before id_contacorrente is tested.
    focusNextChild();
    if (id_contacorrente == 0) return false;
    {
        TfrmTransferenciacontas tela(this, id_contacorrente, id_usuario_lancamento_contas);
        ExibeModal(tela, "TfrmTransferenciacontas");
    }
    EscolheConta();
    return true;
}

// Runs while the members still exist. After this body qrLista is destroyed, but the child controls
// live until the base class deletes them, and their callbacks refer to this object.
TfrmLancamentocontas::~TfrmLancamentocontas() { SilenciaControles(); }

}  // namespace vantre
