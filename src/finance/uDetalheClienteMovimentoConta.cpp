/*
 * Books an amount and a reason against a customer's prepaid credit. The dialog's confirm step
 * checks the two fields and hands them to LancaMovimentoContaCliente, which takes hold of the
 * shift, writes the customer's movement and then the matching cash item. The kind given at
 * construction decides the direction of both writes, and the radio buttons merely mirror it. Tag
 * tells the opener how the dialog ended: 1 after a written entry, 0 after a cancel.
 */
#include "finance/uDetalheClienteMovimentoConta.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/uMovimentos.h"
#include "ui/CliqueGuardado.h"
#include "ui/DAZaEnterTab.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

bool LancaMovimentoContaCliente(int id_cliente, const std::string& tipo_movimento, double valor,
                                const std::string& observacao, int id_caixa) {
    const int emp = ProjetoAtual().iEmp;
    // The comparison is exact, so a lower-case "c" would be booked as a debit; the dialog
    // upper-cases its kind before calling here.
    const bool credito = tipo_movimento == "C";
    const std::string movimento = credito ? "E" : "S";
    bool aberto = true;
    TConexao& conexao = ConexaoPadrao();
    // The block has to give the same result when it is run again from the top: aberto is assigned
    // anew at its start, and nome and forma are local to it.
    RepeteEmConflito(conexao, [&] {
        // The shift stays open until the entry is written: its closing waits for it.
        aberto = BloqueiaCaixaAberto(conexao, emp, id_caixa);
        // Leaving here comes before both writes, so a false result means that neither was made.
        if (!aberto) return;
        MovimentaContaCliente("H", emp, id_cliente, ProjetoAtual().iUsuario, valor, movimento, observacao, Clock::Now(),
                              Variant(Null), false, 0, true, 0);
        std::string nome;
        BuscaValorString(nome,
                         "select cli_002 as nome, email, coalesce(em_haver, 0.00) as em_haver from clientes"
                         " where cli_001 = :id_cliente and emp_001 = :id_empresa",
                         {id_cliente, emp}, "", false);
        // With several matching forms the lowest code wins: of codes 3 and 7, the item is booked
        // under 3.
        int forma = 0;
        BuscaValorInteiro(forma, "select for_001 from formapgto where sfi_codigo = 1 and emp_001 = :id_empresa"
                                 " order by for_001 limit 1",
                          {emp}, "", false);
        // A credit for customer ANA with the reason "troco" is noted as "HAVER (CREDITO) - ANA -
        // troco".
        InsereItemCaixa(id_caixa, forma, movimento, valor,
                        std::string(credito ? "HAVER (CREDITO) - " : "HAVER (DEBITO) - ") + nome + " - " + observacao, 0,
                        0, 0, false, credito ? "C" : "D", 0, 0, 0);
    });
    return aberto;
}

TfrmDetalheClienteMovimentoConta::TfrmDetalheClienteMovimentoConta(QWidget* owner, const std::string& tipo,
                                                                   int cliente)
    : TfrmModelo(owner), tipo_movimento(UpperCase(tipo)), id_cliente(cliente) {
    setObjectName("frmDetalheClienteMovimentoConta");
    setWindowTitle("Cliente - Movimento de Conta");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    edValor = new TMoneyEdit(pnPrincipal, 2);
    edValor->setObjectName("edValor");
    f->addRow("Valor", edValor);
    edObservacao = AdicionaCampoTexto(*f, "edObservacao", "Observações", 200);
    v->addLayout(f);
    gbTipoMovimento = new QGroupBox("Tipo de Movimento", pnPrincipal);
    gbTipoMovimento->setObjectName("gbTipoMovimento");
    auto* h = new QHBoxLayout(gbTipoMovimento);
    rbCredito = new QRadioButton("Crédito", gbTipoMovimento);
    rbCredito->setObjectName("rbCredito");
    rbDebito = new QRadioButton("Débito", gbTipoMovimento);
    rbDebito->setObjectName("rbDebito");
    for (QRadioButton* r : {rbCredito, rbDebito}) {
        r->setEnabled(false);  // they only show the kind
        h->addWidget(r);
    }
    (tipo_movimento == "C" ? rbCredito : rbDebito)->setChecked(true);
    v->addWidget(gbTipoMovimento);
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    LigarClique(btConfirma, this, &TfrmDetalheClienteMovimentoConta::btConfirmaClick);
    LigarClique(btCancela, this, &TfrmDetalheClienteMovimentoConta::btCancelaClick);
    // Enter confirms and Escape cancels wherever the focus is.
    DAZaEnterTab1->SetKeyPreview([this](QWidget*, QKeyEvent* e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // A key press does not come through the button's click connection, so the confirm,
            // whose writes can raise an error, gets its own guard here.
            RunGuarded([this] { btConfirmaClick(); });
            return true;
        }
        if (e->key() == Qt::Key_Escape) {
            btCancelaClick();
            return true;
        }
        return false;
    });
    resize(460, 230);
}

void TfrmDetalheClienteMovimentoConta::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edValor->setFocus();
}

bool TfrmDetalheClienteMovimentoConta::btConfirmaClick() {
    const double valor = edValor->Value();
    // The negated test refuses zero, negatives and a NaN alike. The sign must not carry the
    // direction, because the kind already does.
    if (!(valor > 0)) {
        MessageBox("Valor inválido!", "Atenção", DialogIcon::Information);
        edValor->setFocus();
        return false;
    }
    // A reason made only of spaces counts as empty, and the trimmed text is what gets stored.
    const std::string motivo = Trim(edObservacao->text().toStdString());
    if (motivo.empty()) {
        MessageBox("Informe o motivo do lançamento!", "Atenção", DialogIcon::Information);
        edObservacao->setFocus();
        return false;
    }
    // The shift may have been closed while the dialog stood open, so the result is tested again
    // here. An error raised by the writes leaves the method at this point, before Tag and
    // accept(), and what was typed stays on the screen.
    if (!LancaMovimentoContaCliente(id_cliente, tipo_movimento, valor, motivo, ProjetoAtual().iIDCaixa)) {
        MessageBox(kMsgCaixaFechado, "Atenção", DialogIcon::Warning);
        return false;
    }
    Tag = 1;
    accept();
    return true;
}

void TfrmDetalheClienteMovimentoConta::btCancelaClick() {
    Tag = 0;
    // The qualified call goes straight to the Qt dialog and skips virtual dispatch, so no override
    // of reject() runs.
    QDialog::reject();
}

}  // namespace vantre
