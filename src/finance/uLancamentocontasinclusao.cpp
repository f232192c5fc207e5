/*
 * Collects one posting for an account, either new or replacing an existing one, and writes it when
 * confirmed. The constructor's flag picks the mode: "A" loads the given posting and remembers its
 * id, anything else starts a blank one. Two check boxes act as a pair and set compensado, where 0
 * is already cleared and 1 is to be cleared later; btConfirmaClick uses it to decide whether a
 * future date is allowed. Confirming validates the fields in turn, saves through GravaFinanceiro
 * and closes according to the result.
 */
#include "finance/uLancamentocontasinclusao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uRegistroCadastro.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// With a flag other than "A", atual and id_movimento are ignored. The account and the user are
// fixed here and cannot be changed in the dialog.
TfrmLancamentocontasinclusao::TfrmLancamentocontasinclusao(QWidget* owner, const std::string& flag,
                                                           int id_contacorrente, int id_usuario,
                                                           const LancamentoConta& atual, int id_movimento)
    : TfrmModelo(owner), flag_tipo(flag), numero_conta_corrente(id_contacorrente), id_usuario_lancamento(id_usuario) {
    setObjectName("frmLancamentocontasinclusao");
    auto* f = new QFormLayout(pnPrincipal);
    dtDataDocumento = new TDateEdit(pnPrincipal);
    dtDataDocumento->setObjectName("dtDataDocumento");
    f->addRow("DATA:", dtDataDocumento);
    edDocumento = new QLineEdit(pnPrincipal);
    edDocumento->setObjectName("edDocumento");
    edDocumento->setMaxLength(20);
    // Limits typing to digits but also accepts an empty text, which is why btConfirmaClick tests
    // for that separately.
    edDocumento->setValidator(new QRegularExpressionValidator(QRegularExpression("^[0-9]*$"), edDocumento));
    f->addRow("DOCUMENTO:", edDocumento);
    edObservacao = new QLineEdit(pnPrincipal);
    edObservacao->setObjectName("edObservacao");
    edObservacao->setMaxLength(140);
    f->addRow(QString::fromUtf8("OBSERVAÇÃO:"), edObservacao);
    edValor = new TMoneyEdit(pnPrincipal);
    edValor->setObjectName("edValor");
    SemNegativo(edValor);
    f->addRow("VALOR:", edValor);
    cbTipomovimento = new QComboBox(pnPrincipal);
    cbTipomovimento->setObjectName("cbTipomovimento");
    // The position is the stored type, 0 for inflow and 1 for outflow, so reordering these items
    // would change the meaning of what is saved.
    cbTipomovimento->addItems({"ENTRADA", "SAIDA"});
    f->addRow("TIPO MOVIMENTO:", cbTipomovimento);
    ckCompensado = new QCheckBox("COMPENSADO", pnPrincipal);
    ckCompensado->setObjectName("ckCompensado");
    ckAutocompensar = new QCheckBox("AUTO COMPENSAR", pnPrincipal);
    ckAutocompensar->setObjectName("ckAutocompensar");
    f->addRow(QString(), ckCompensado);
    f->addRow(QString(), ckAutocompensar);
    btCancela = AdicionaBotao("btCancela", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // clicked is not emitted by setChecked. That lets each handler untick the other box without
    // calling its handler in turn, and it is why the constructor calls the handlers itself.
    connect(ckCompensado, &QCheckBox::clicked, this, [this] { ckCompensadoClick(); });
    connect(ckAutocompensar, &QCheckBox::clicked, this, [this] { ckAutocompensarClick(); });

    dtDataDocumento->SetDate(DateOf(DataHoraServidor()));
    cbTipomovimento->setCurrentIndex(0);
    if (flag_tipo == "A") {
        setWindowTitle(QString::fromUtf8("ALTERAÇÃO"));
        id_movimento_alteracao = id_movimento;
        cbTipomovimento->setCurrentIndex(atual.tipo == 1 ? 1 : 0);
        dtDataDocumento->SetDate(DateOf(atual.data));
        edValor->SetValue(atual.valor);
        edDocumento->setText(Q(atual.documento));
        edObservacao->setText(Q(atual.observacao));
        // The ledger opens alterations just for pending postings, so this mode starts as one to be
        // cleared later, while a new posting starts as cleared.
        ckAutocompensar->setChecked(true);
        ckAutocompensarClick();
    } else {
        setWindowTitle(QString::fromUtf8("INCLUSÃO"));
        ckCompensado->setChecked(true);
        ckCompensadoClick();
    }
    resize(520, 300);
}

// Gives false in every case, so a failed check can show its message, move the focus to the field
// concerned and leave in one statement. A null foco leaves the focus where it is.
bool TfrmLancamentocontasinclusao::Alerta(const std::string& texto, QWidget* foco) {
    MessageBox(texto, "ALERTA", DialogIcon::Warning);
    if (foco) foco->setFocus();
    return false;
}

// Acts on ticking alone. Unticking leaves compensado at its last value: after ticking and
// unticking this box both are empty and compensado is still 0.
void TfrmLancamentocontasinclusao::ckCompensadoClick() {
    if (!ckCompensado->isChecked()) return;
    compensado = 0;
    ckAutocompensar->setChecked(false);
}

void TfrmLancamentocontasinclusao::ckAutocompensarClick() {
    if (!ckAutocompensar->isChecked()) return;
    compensado = 1;
    ckCompensado->setChecked(false);
}

// The checks stop at the first failure, so the user sees one message at a time, and nothing is
// written until all have passed.
bool TfrmLancamentocontasinclusao::btConfirmaClick() {
    if (cbTipomovimento->currentIndex() < 0) return Alerta("SELECIONE O TIPO DE MOVIMENTO", cbTipomovimento);
    if (!dtDataDocumento->IsValid()) return Alerta("SELECIONE UMA DATA PARA O CRÉDITO OU DÉBITO", dtDataDocumento);
    // Written as a negated comparison so that zero is refused along with negative values.
    if (!(edValor->Value() > 0)) return Alerta("VALOR DE DOCUMENTO INVÁLIDO", edValor);
    if (Trim(edDocumento->text().toStdString()).empty()) return Alerta("PREENCHA O CAMPO DOCUMENTO", edDocumento);
    // Read once, so the date check and the write use the same moment.
    const TDateTime hoje = DataHoraServidor();
    // Whole days are compared, so today is accepted at any hour. If today is the 10th, a posting
    // dated the 11th is refused as cleared but accepted with AUTO COMPENSAR.
    if (compensado == 0 && DateOf(dtDataDocumento->Date()) > DateOf(hoje))
        return Alerta("A DATA DO LANÇAMENTO COMPENSADO NÃO PODE SER MAIOR QUE A DATA ATUAL", dtDataDocumento);
    LancamentoConta l;
    l.id_contacorrente = numero_conta_corrente;
    l.tipo = cbTipomovimento->currentIndex();
    l.data = DateOf(dtDataDocumento->Date());
    l.valor = edValor->Value();
    l.documento = Trim(edDocumento->text().toStdString());
    l.observacao = edObservacao->text().toStdString();
    l.id_usuario = id_usuario_lancamento;
    // The last argument is the posting to replace; 0 stands for a new one.
    const TGravacao r = GravaFinanceiro(
        [&] { GravaLancamentoConta(ProjetoAtual().iEmp, l, hoje, flag_tipo == "A" ? id_movimento_alteracao : 0); },
        "ALERTA", DialogIcon::Warning);
    // Refused: the posting replaced was cleared or deleted meanwhile, or the account is gone; the
    // ledger lists the account again.
    if (r == TGravacao::Recusada || r == TGravacao::Alterada) reject();
    // A result other than written, refused or altered leaves the dialog open with its fields
    // intact, so the user can confirm again.
    if (r != TGravacao::Gravada) return false;
    MessageBox("LANÇAMENTO GRAVADO COM SUCESSO", "ALERTA", DialogIcon::Information);
    // Marks the dialog as having written something; the ledger itself reloads without looking at
    // it.
    Tag = 1;
    accept();
    return true;
}

void TfrmLancamentocontasinclusao::btCancelaClick() { reject(); }

// The controls outlive this body, since the base class deletes them, and their connected lambdas
// hold a pointer to this object.
TfrmLancamentocontasinclusao::~TfrmLancamentocontasinclusao() { SilenciaControles(); }

}  // namespace vantre
