/*
 * Edits bank accounts and local cash boxes, which share the table contacorrente. The kind has no
 * column of its own: after a read it is worked out from the branch value, and on saving a cash box
 * that value is stamped back in. In between, the type combo is the single source for the kind; it
 * drives which fields are visible and which are required.
 */
#include "finance/uDetalheContaCorrente.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"
#include "ui/Edits.h"

namespace vantre {

namespace {
// Written on saving and compared on reading, so both must use this one value. With another value
// here, cash boxes already stored would open as banks.
constexpr const char* kAgenciaCaixa = "000000";
}

TfrmDetalheContaCorrente::TfrmDetalheContaCorrente(QWidget* owner, int id_contacorrente)
    : TfrmModeloCadastroSimples(owner, "id_contacorrente", "id_situacao", id_contacorrente, true, true, true) {
    setObjectName("frmDetalheContaCorrente");
    setWindowTitle("Cadastro de Conta Corrente");
    auto* f = new QFormLayout(pnPrincipal);
    cbxTipoBanco = new QComboBox(pnPrincipal);
    cbxTipoBanco->setObjectName("cbxTipoBanco");
    cbxTipoBanco->addItems({"BANCO", "CAIXA"});
    f->addRow("Tipo", cbxTipoBanco);
    edCodigo = AdicionaCampoTexto(*f, "edCodigo", "Código");
    // Hands the label back through r as well, because hiding a bank field has to hide its label
    // with it.
    auto linha = [&](const char* nome, const char* rotulo, int tamanho, QLabel*& r) {
        auto* e = new QLineEdit(pnPrincipal);
        e->setObjectName(nome);
        e->setMaxLength(tamanho);
        r = new QLabel(QString::fromUtf8(rotulo), pnPrincipal);
        f->addRow(r, e);
        return e;
    };
    edAgencia = linha("edAgencia", "Agência", 20, lblAgencia);
    edConta = linha("edConta", "Conta", 30, lblConta);
    edBanco = linha("edBanco", "Banco", 60, lblBanco);
    edTitular = AdicionaCampoTexto(*f, "edTitular", "Titular da Conta", 50);
    edObservacao = AdicionaCampoTexto(*f, "edObservacao", "Observação", 100);
    edSaldo = new TMoneyEdit(pnPrincipal, 2);
    edSaldo->setObjectName("edSaldo");
    f->addRow("Saldo", edSaldo);
    ckAtivo = new QCheckBox("Ativo ?", pnPrincipal);
    ckAtivo->setObjectName("ckAtivo");
    f->addRow(QString(), ckAtivo);
    connect(cbxTipoBanco, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { cbxTipoBancoChange(); }); });

    Tabela = "contacorrente";
    SqlSelect = "select id_contacorrente, id_empresa, agencia, conta, banco, titular, observacao, saldo, id_situacao"
                " from contacorrente where id_contacorrente = :id_contacorrente and id_empresa = :id_empresa";
    Vincula(edCodigo, "id_contacorrente", "Código").Exibe();
    Vincula(edAgencia, "agencia", "Agência");
    Vincula(edConta, "conta", "Conta");
    Vincula(edBanco, "banco", "Banco");
    Vincula(edTitular, "titular", "Titular da Conta");
    Vincula(edObservacao, "observacao", "Observação");
    // Loaded as 100.00 and changed to 150.00, the balance is written as +50.00; if 30.00 left the
    // account meanwhile, the result is 120.00.
    Vincula(edSaldo, "saldo", "Saldo", true);
    Vincula(ckAtivo, "id_situacao", "Ativo ?", true).Valores(4, 3);
    Referencia("movimentocontacorrente", "id_contacorrente", "id_empresa");
    Referencia("tipo_movimento", "id_contacorrente", "id_empresa");
    // A balance changed here is written as the change, so that what the ledger and the payments
    // write meanwhile at other workstations stays in it.
    Incremental("saldo");
    Referencia("formapgto", "id_contacorrente", "emp_001");
    // The company record points to its cash account through a column of another name, hence the
    // different second argument.
    Referencia("empresas", "id_contacorrente_caixa", "emp_001");
    // The range reaches below zero, so an overdrawn balance is accepted.
    Faixa("saldo", "Saldo", -99999999.99, 99999999.99);
    // Reads the combo when the check runs. A cash box passes at once, since its three values are
    // filled in by the save; for a bank the && chain stops at the first missing field, so one
    // field is reported at a time.
    Verificacao([this] {
        if (Caixa()) return true;
        return Obrigatorio("agencia", "Agência", edAgencia) && Obrigatorio("conta", "Conta", edConta) &&
               Obrigatorio("banco", "Banco", edBanco);
    });
    resize(460, 330);
    Abre();
}

// Compares the shown text, so renaming the combo's item means changing this line too.
bool TfrmDetalheContaCorrente::Caixa() const { return cbxTipoBanco->currentText() == "CAIXA"; }

void TfrmDetalheContaCorrente::NovoRegistro() {
    // The combo is not bound to a column and would otherwise keep the kind of the record shown
    // before.
    cbxTipoBanco->setCurrentIndex(0);
    DefineCampo("id_empresa", ProjetoAtual().iEmp);
    DefineCampo("saldo", 0.0);
    DefineCampo("id_situacao", 4);
    DefineCampo("id_contacorrente",
                ProximoCodigo("contacorrente", "id_contacorrente", ProjetoAtual().iEmp, "id_empresa", ""));
}

void TfrmDetalheContaCorrente::AposLeitura() {
    // While inserting, the kind is the operator's choice and the branch cannot tell it yet, so the
    // combo is left alone.
    if (TemRegistro() && Estado() != TEstado::Inserindo)
        cbxTipoBanco->setCurrentIndex(Campo("agencia").AsString() == kAgenciaCaixa ? 1 : 0);
    // Called directly because setCurrentIndex emits no signal when the index stays the same.
    cbxTipoBancoChange();
}

void TfrmDetalheContaCorrente::cbxTipoBancoChange() {
    const bool banco = !Caixa();
    for (QWidget* w : std::initializer_list<QWidget*>{edAgencia, edConta, edBanco, lblAgencia, lblConta, lblBanco})
        w->setVisible(banco);
}

void TfrmDetalheContaCorrente::ValidaBotoes() {
    TfrmModeloCadastroSimples::ValidaBotoes();
    // The combo has no binding, so it is enabled and disabled here to follow the editing state.
    cbxTipoBanco->setEnabled(EmEdicao());
}

bool TfrmDetalheContaCorrente::btSalvarClick() {
    // The editors are posted first so that the holder's name copied below is the one just typed.
    if (!EmEdicao() || !PostaEditores()) return false;
    if (Caixa()) {
        // The marker values go in before the base class saves, as the next read recognises the
        // cash box by the branch. With holder "LOJA", the row gets "000000", "CAIXA LOCAL" and
        // "LOJA" as bank.
        DefineCampo("agencia", kAgenciaCaixa);
        DefineCampo("conta", "CAIXA LOCAL");
        DefineCampo("banco", Campo("titular"));
    }
    return TfrmModeloCadastroSimples::btSalvarClick();
}

}  // namespace vantre
