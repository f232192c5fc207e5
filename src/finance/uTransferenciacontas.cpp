/*
 * Moves a value from one account, fixed when the dialog is built, to another that the operator
 * picks by code. Typing the code and using the search button both end in edBuscacontaExit, which
 * sets id_contacorrente; 0 there means no account is chosen. Confirming repeats that lookup,
 * checks both accounts and the value, and hands the transfer to GravaFinanceiro. Tag becomes 1
 * only after the write is reported as done.
 */
#include "finance/uTransferenciacontas.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "finance/uLancamentocontas.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Always returns false, so a failed check can show its message, move the focus and leave
// btConfirmaClick in one return statement.
bool Alerta(const std::string& texto, QWidget* foco) {
    MessageBox(texto, "ALERTA", DialogIcon::Information);
    if (foco) foco->setFocus();
    return false;
}

}  // namespace

TfrmTransferenciacontas::TfrmTransferenciacontas(QWidget* owner, int debitar, int usuario)
    : TfrmModelo(owner), id_contacorrente_debitar(debitar), id_usuario(usuario) {
    setObjectName("frmTransferenciacontas");
    setWindowTitle(QString::fromUtf8("Transferência entre contas"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto grupo = [&](const char* titulo) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), pnPrincipal);
        v->addWidget(g);
        return g;
    };
    auto rotulo = [](QGroupBox* g, QGridLayout* l, const std::string& nome, int linha, int coluna) {
        auto* r = new QLabel(g);
        r->setObjectName(QString::fromStdString(nome));
        l->addWidget(r, linha, coluna);
        return r;
    };
    // The bank, branch, number and holder of an account, from row `linha` of the group.
    auto conta = [&](QGroupBox* g, QGridLayout* l, const std::string& sufixo, int linha, QLabel*& banco,
                     QLabel*& agencia, QLabel*& numero, QLabel*& titular) {
        // The labels come back through reference parameters, so one layout serves both the debit
        // and the credit members. An empty suffix gives plain object names such as lbBanco.
        banco = rotulo(g, l, "lbBanco" + sufixo, linha, 0);
        agencia = rotulo(g, l, "lbAgencia" + sufixo, linha, 1);
        numero = rotulo(g, l, "lbConta" + sufixo, linha + 1, 0);
        titular = rotulo(g, l, "lbTitular" + sufixo, linha + 1, 1);
    };
    auto* debito = grupo("CONTA Á SER DEBITADA:");
    auto* gd = new QGridLayout(debito);
    conta(debito, gd, "Debito", 0, lbBancoDebito, lbAgenciaDebito, lbContaDebito, lbTitularDebito);
    lbSaldoDebito = rotulo(debito, gd, "lbSaldoDebito", 2, 0);
    auto* credito = grupo("CONTA Á SER CREDITADA:");
    auto* gc = new QGridLayout(credito);
    gc->addWidget(new QLabel("Selecione a conta ", credito), 0, 0);
    edBuscaconta = new QLineEdit(credito);
    edBuscaconta->setObjectName("edBuscaconta");
    edBuscaconta->setFixedWidth(80);
    acBuscaconta = new QPushButton("...", credito);
    acBuscaconta->setObjectName("acBuscaconta");
    // Keeps Enter typed in a field from pressing the search button, which Qt makes auto-default
    // inside a dialog.
    acBuscaconta->setAutoDefault(false);
    gc->addWidget(edBuscaconta, 0, 1);
    gc->addWidget(acBuscaconta, 0, 2);
    conta(credito, gc, "", 1, lbBanco, lbAgencia, lbConta, lbTitular);
    auto* valor = grupo("VALOR Á SER DEBITADO:");
    auto* gv = new QGridLayout(valor);
    edValor = new TMoneyEdit(valor);
    edValor->setObjectName("edValor");
    SemNegativo(edValor);
    gv->addWidget(edValor, 0, 0);
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    connect(acBuscaconta, &QPushButton::clicked, this, [this] { RunGuarded([this] { acBuscacontaExecute(); }); });
    connect(edBuscaconta, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edBuscacontaExit(); }); });

    ContaCorrenteLedger c;
    // If the account can't be read, the debit labels stay blank and the dialog still opens.
    if (LeContaCorrente(ProjetoAtual().iEmp, id_contacorrente_debitar, c)) {
        MostraContaCorrente(c, lbBancoDebito, lbAgenciaDebito, lbContaDebito, lbTitularDebito);
        lbSaldoDebito->setText(Q(TextoSaldo(c)));
    }
    limpacampos();
    resize(560, 380);
}

// Clears the code, the labels and the id together, so that no id stays selected behind blank
// labels.
void TfrmTransferenciacontas::limpacampos() {
    edBuscaconta->clear();
    for (QLabel* l : {lbBanco, lbAgencia, lbConta, lbTitular}) l->clear();
    id_contacorrente = 0;
}

// Returns true for an empty code as well as for an account found, so callers must also test
// id_contacorrente. A code that is not a number or not found clears the credit side, takes the
// focus back and returns false.
bool TfrmTransferenciacontas::edBuscacontaExit() {
    const std::string texto = Trim(edBuscaconta->text().toStdString());
    if (texto.empty()) {
        limpacampos();
        return true;
    }
    int id = 0;
    ContaCorrenteLedger c;
    if (!TryStrToInt(texto, id)) {
        MessageBox("CODIGO DA CONTA CORRENTE INVALIDO", "Atenção", DialogIcon::Warning);
    } else if (!LeContaCorrente(ProjetoAtual().iEmp, id, c)) {
        MessageBox(kMsgContaNaoEncontrada, "Atenção", DialogIcon::Warning);
    } else {
        id_contacorrente = id;
        MostraContaCorrente(c, lbBanco, lbAgencia, lbConta, lbTitular);
        return true;
    }
    limpacampos();
    edBuscaconta->setFocus();
    return false;
}

void TfrmTransferenciacontas::acBuscacontaExecute() {
    BuscaContaCorrenteLedger(this, edBuscaconta);
    edBuscacontaExit();
}

bool TfrmTransferenciacontas::btConfirmaClick() {
    // Reads the code again so that the id matches the text in the field at the moment of
    // confirming.
    if (!edBuscacontaExit()) return false;
    // The zero test sends a missing choice on to the next check, which has the fitting message.
    if (id_contacorrente != 0 && id_contacorrente == id_contacorrente_debitar)
        return Alerta("A CONTA A SER CREDITADA NÃO PODE SER A MESMA CONTA A SER DEBITADA, POR FAVOR INFORME UMA OUTRA "
                      "CONTA",
                      edBuscaconta);
    if (id_contacorrente == 0 || !(edValor->Value() > 0))
        return Alerta("POR FAVOR SELECIONA UMA CONTA E O VALOR", edValor);
    // Any result but Gravada leaves the dialog open with its fields filled, so the operator can
    // try again.
    if (GravaFinanceiro(
            [&] {
                TransfereEntreContas(ProjetoAtual().iEmp, id_contacorrente_debitar, id_contacorrente, edValor->Value(),
                                     id_usuario, DataHoraServidor(), "Transferência entre" + lbConta->text().toStdString());
            },
            "ALERTA") != TGravacao::Gravada)
        return false;
    MessageBox("LANÇAMENTO GRAVADO COM SUCESSO", "ALERTA", DialogIcon::Information);
    Tag = 1;
    accept();
    return true;
}

void TfrmTransferenciacontas::btCancelaClick() { reject(); }

// Runs while this object is still whole: the child controls are deleted later, by the base
// destructor, when slots of this class must no longer run.
TfrmTransferenciacontas::~TfrmTransferenciacontas() { SilenciaControles(); }

}  // namespace vantre
