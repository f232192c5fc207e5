/*
 * Asks where the value of a return goes and gives the answer to the caller through Tag,
 * CreditoCliente, id_cliente and Observacao; it writes nothing itself. edCodClienteExit is the one
 * place that sets id_cliente, whether the code comes from the sale, the keyboard or the search
 * dialog, so the id, the code and the name shown stay together. btConfirmaClick closes with Tag 1
 * only after checking what the chosen destination needs: a customer for the credit, an open shift
 * for the drawer.
 */
#include "sales/uControleDevolucaoFechamento.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/EventBoundary.h"

namespace vantre {

// The amount is only displayed and cannot be changed here. The constructor's customer is a
// suggestion that goes through the same lookup as a typed code.
TfrmControleDevolucaoFechamento::TfrmControleDevolucaoFechamento(QWidget* sender, double valor, int cliente)
    : TfrmModelo(sender), valor_dev(valor) {
    setObjectName("frmControleDevolucaoFechamento");
    setWindowTitle(QString::fromUtf8("Finalizar devolução"));
    auto* v = new QVBoxLayout(pnPrincipal);
    lblValor = new QLabel(QString::fromStdString(Format("R$ %.2f", {valor_dev})), pnPrincipal);
    lblValor->setObjectName("lblValor");
    QFont f = lblValor->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    lblValor->setFont(f);
    v->addWidget(lblValor);
    auto* destino = new QHBoxLayout;
    rbCreditoCliente = new QRadioButton(QString::fromUtf8("Crédito ao Cliente"), pnPrincipal);
    rbCreditoCliente->setObjectName("rbCreditoCliente");
    rbCaixa = new QRadioButton("Caixa", pnPrincipal);
    rbCaixa->setObjectName("rbCaixa");
    // Both buttons share a parent, so Qt keeps them mutually exclusive and one of them is checked
    // from the start.
    rbCreditoCliente->setChecked(true);
    destino->addWidget(rbCreditoCliente);
    destino->addWidget(rbCaixa);
    destino->addStretch(1);
    v->addLayout(destino);
    auto* linhaCliente = new QHBoxLayout;
    linhaCliente->addWidget(new QLabel("Cliente", pnPrincipal));
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName("edCodCliente");
    // Nine digits give at most 999999999, which still fits in a 32-bit int.
    edCodCliente->setMaxLength(9);
    edCodCliente->setMaximumWidth(100);
    btBuscaCliente = new QPushButton("...", pnPrincipal);
    btBuscaCliente->setObjectName("btBuscaCliente");
    btBuscaCliente->setAutoDefault(false);
    lblNomeCliente = new QLabel(pnPrincipal);
    lblNomeCliente->setObjectName("lblNomeCliente");
    linhaCliente->addWidget(edCodCliente);
    linhaCliente->addWidget(btBuscaCliente);
    linhaCliente->addWidget(lblNomeCliente, 1);
    v->addLayout(linhaCliente);
    v->addWidget(new QLabel(QString::fromUtf8("Observação"), pnPrincipal));
    mmObservacao = new QPlainTextEdit(pnPrincipal);
    mmObservacao->setObjectName("mmObservacao");
    v->addWidget(mmObservacao, 1);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    // Without a customer in the sale the field stays blank and id_cliente stays 0. A customer not
    // found for the current emp_001 ends the same way.
    if (cliente > 0) {
        edCodCliente->setText(QString::number(cliente));
        edCodClienteExit();
    }
    // One connection is enough: choosing rbCaixa unchecks this button, which also emits toggled.
    connect(rbCreditoCliente, &QRadioButton::toggled, this, [this] { AtualizaDestino(); });
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaClienteClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The initial check was set before the signal was connected, so the fields need this first
    // call.
    AtualizaDestino();
    resize(520, 340);
}

bool TfrmControleDevolucaoFechamento::CreditoCliente() const { return rbCreditoCliente->isChecked(); }

std::string TfrmControleDevolucaoFechamento::Observacao() const { return mmObservacao->toPlainText().toStdString(); }

// Only enables or disables the input. The customer found earlier is kept, so switching to the
// drawer and back does not lose it.
void TfrmControleDevolucaoFechamento::AtualizaDestino() {
    edCodCliente->setEnabled(CreditoCliente());
    btBuscaCliente->setEnabled(CreditoCliente());
}

void TfrmControleDevolucaoFechamento::edCodClienteExit() {
    const std::string texto = Trim(edCodCliente->text().toStdString());
    int codigo = 0;
    std::string nome;
    // The tests run from left to right, so the database is asked only for a positive number: an
    // empty text, "12a" and "0" stop earlier. Each failure clears the id together with the fields,
    // so an old customer cannot remain behind a rejected code.
    if (texto.empty() || !TryStrToInt(texto, codigo) || codigo <= 0 ||
        !BuscaValorString(nome, "select cli_002 from clientes where cli_001=:cli and emp_001=:emp",
                          {codigo, ProjetoAtual().iEmp}, "", false)) {
        id_cliente = 0;
        edCodCliente->clear();
        lblNomeCliente->clear();
        return;
    }
    id_cliente = codigo;
    lblNomeCliente->setText(QString::fromStdString(nome));
}

void TfrmControleDevolucaoFechamento::btBuscaClienteClick() {
    // Restricted to the same emp_001 as the lookup in edCodClienteExit, so a customer picked here
    // is not rejected there for belonging to another one.
    TfrmBuscaRegistro busca(this, " select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes ",
                            ArrayInt({0, 1, 2, 3, 4}), ArrayStr({"Código", "Cliente", "Telefone 1", "Telefone 2", "Status"}),
                            0, 1, " emp_001=" + std::to_string(ProjetoAtual().iEmp), 800, 500, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    // Closing the search without a choice leaves the present customer untouched.
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    edCodCliente->setText(QString::fromStdString(busca.valor_retorno.AsString()));
    // Setting the text from code does not emit editingFinished, so the lookup has to be called.
    edCodClienteExit();
}

bool TfrmControleDevolucaoFechamento::btConfirmaClick() {
    if (CreditoCliente()) {
        // Looks the code up again, so the decision rests on the text now in the field even if it
        // has not lost focus since it was typed.
        edCodClienteExit();
        if (id_cliente <= 0) {
            MessageBox("Cliente não informado!", "Atenção", DialogIcon::Warning);
            edCodCliente->setFocus();
            return false;
        }
    } else {
        // The item screen checked the shift when it opened, but it may have been closed since. On
        // EAbort this dialog stays open, and the operator can still choose the customer's credit.
        try {
            VerificaCaixaAberto();
        } catch (const EAbort&) {
            return false;
        }
    }
    // The item screen goes on to write the return only if it finds 1 here.
    Tag = 1;
    done(1);
    return true;
}

// With Tag 0 the item screen stops before writing and keeps its list.
void TfrmControleDevolucaoFechamento::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
