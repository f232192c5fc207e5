/*
 * Records a cash movement made by hand, a withdrawal or a supply, in the logged-in user's open
 * shift. The constructor asks for a supervisor's confirmation, requires an open shift and loads
 * the payment forms and the company's default bank account. btnConfirmaClick validates the fields,
 * asks for the confirmation again, writes the shift's item and the bank account's entry in one
 * transaction, and only then prints. The free functions turn the chosen classification into the
 * stored letters and lay out the text ticket. The combo's positions must match formas_, and
 * cod_conta_corrente must hold an account already looked up, because confirming relies on both.
 */
#include "sales/caixa/uCaixaLancaMovimento.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Rounding.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/caixa/RelatoriosTicketCaixa.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/printing/ServicosCaixa.h"
#include "shell/printing/TextoTicket.h"
#include "shell/venda/uMovimentos.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

namespace vantre {

// The letter goes into caixaitem.classificacao, and the shift summary filters its totals by these
// same letters, so a changed letter would drop the movement from its total.
std::string CodigoClassificacao(ClassificacaoMovimentoCaixa c) {
    switch (c) {
        case ClassificacaoMovimentoCaixa::Venda: return "V";
        case ClassificacaoMovimentoCaixa::Suprimento: return "S";
        case ClassificacaoMovimentoCaixa::OutroCredito: return "C";
        case ClassificacaoMovimentoCaixa::Retirada: return "R";
        case ClassificacaoMovimentoCaixa::OutroDebito: return "D";
        case ClassificacaoMovimentoCaixa::EstornoVenda: return "E";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "";
}

// "E" adds to the shift's balance and "S" takes from it. The letters overlap with those of
// CodigoClassificacao but mean something else: EstornoVenda has classification "E" and type "S". A
// new enumerator falls into the default and counts as an exit unless it gets its own case.
std::string TipoDaClassificacao(ClassificacaoMovimentoCaixa c) {
    switch (c) {
        case ClassificacaoMovimentoCaixa::Venda:
        case ClassificacaoMovimentoCaixa::Suprimento:
        case ClassificacaoMovimentoCaixa::OutroCredito: return "E";
        default: return "S";
    }
}

// Builds the text only and prints nothing. The tags around the title and at both ends are left in
// the text for the printing step to act on; values come already formatted.
std::string TextoTicketMovimento(const std::string& titulo, const std::string& usuario, int id_caixa,
                                 const std::string& data_abertura, const std::string& data_lancamento,
                                 const std::string& categoria, const std::string& valor_texto,
                                 const std::string& observacao) {
    const std::string regra(42, '-');
    const std::string linhas[] = {"</zera>",
                                  "<n>" + AlinhaTexto(titulo, "C", 42, " ") + "</n>",
                                  regra,
                                  "USUARIO DO CAIXA: " + usuario + "  CAIXA N: " + std::to_string(id_caixa),
                                  "DATA ABERTURA:   " + data_abertura,
                                  "DATA LANCAMENTO: " + data_lancamento,
                                  categoria + ": R$ " + valor_texto,
                                  regra,
                                  "OBSERVAÇÃO",
                                  AlinhaTexto(observacao, "E", 44, " "),
                                  "",
                                  "",
                                  "",
                                  regra,
                                  "ASSINATURA",
                                  "</corte_total>"};
    std::string texto;
    // The separator depends on the text so far being non-empty. That holds from the second entry
    // on because the first is the "</zera>" tag, so the blank entries further down still produce
    // their own lines for the signature space.
    for (const std::string& l : linhas) texto += (texto.empty() ? "" : "\r\n") + l;
    return texto;
}

// Any tipomovimento other than "S" or "s" makes a supply. The refusals come after the widgets are
// built and leave the constructor by exception, so the caller never gets a half-ready dialog; the
// widgets are children of the dialog and go with it.
TfrmCaixaLancaMovimento::TfrmCaixaLancaMovimento(QWidget* sender, const std::string& tipomovimento)
    : QDialog(sender), retirada_(UpperCase(tipomovimento) == "S") {
    setObjectName("frmCaixaLancaMovimento");
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName("lblTitulo");
    v->addWidget(lblTitulo);
    auto* f = new QFormLayout;
    auto linha = [&](const char* nome, bool leitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(leitura);
        return e;
    };
    edUsuario = linha("edUsuario", true);
    edData = linha("edData", true);
    edTipoMovimento = linha("edTipoMovimento", true);
    edValor = linha("edValor", false);
    edValor->setAlignment(Qt::AlignRight);
    cbFormaPagamento = new QComboBox(this);
    cbFormaPagamento->setObjectName("cbFormaPagamento");
    cbCategoria = new QComboBox(this);
    cbCategoria->setObjectName("cbCategoria");
    mmObservacao = new QPlainTextEdit(this);
    mmObservacao->setTabChangesFocus(true);  // a note: Tab leaves it, Enter starts a new line
    mmObservacao->setObjectName("mmObservacao");
    edContaCorrente = linha("edContaCorrente", false);
    lblContaCorrente = new QLabel(this);
    lblContaCorrente->setObjectName("lblContaCorrente");
    f->addRow(QString::fromUtf8("Usuário"), edUsuario);
    f->addRow("Data", edData);
    f->addRow("Tipo de movimento", edTipoMovimento);
    f->addRow("Valor", edValor);
    f->addRow("Forma de pagamento", cbFormaPagamento);
    f->addRow("Categoria", cbCategoria);
    f->addRow(QString::fromUtf8("Observações"), mmObservacao);
    f->addRow("Conta corrente", edContaCorrente);
    f->addRow("", lblContaCorrente);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnAbrirGaveta = new QPushButton("Abrir Gaveta", this);
    btnAbrirGaveta->setObjectName("btnAbrirGaveta");
    btnConfirma = new QPushButton("Confirma", this);
    btnConfirma->setObjectName("btnConfirma");
    btnCancelar = new QPushButton("Cancelar", this);
    btnCancelar->setObjectName("btnCancelar");
    for (QPushButton* p : {btnAbrirGaveta, btnConfirma, btnCancelar}) b->addWidget(p);
    v->addLayout(b);
    // Enter moves to the next field as Tab does, and clicks the button that has the focus: it never
    // confirms from a field.
    for (QPushButton* p : {btnAbrirGaveta, btnConfirma, btnCancelar}) p->setAutoDefault(false);
    new TDAZaEnterTab(this);

    // Fills id_usuario_caixa with the user who confirmed, who may differ from the logged-in one
    // shown in edUsuario.
    if (!ConfirmacaoSenha("b_acesso_mov_caixa", id_usuario_caixa)) Abort();
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        MessageBox("Não existe caixa aberto para o usuário " + p.sUsuario + "!", "Atenção", DialogIcon::Information);
        Abort();
    }
    edUsuario->setText(QString::fromStdString(p.sUsuario));
    edData->setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy hh:nn", Clock::Now())));
    const char* titulo = retirada_ ? "MOVIMENTO DE CAIXA - RETIRADA" : "MOVIMENTO DE CAIXA - SUPRIMENTO";
    lblTitulo->setText(QString::fromUtf8(titulo));
    setWindowTitle(QString::fromUtf8(titulo));
    edTipoMovimento->setText(QString::fromUtf8(retirada_ ? "SAÍDA" : "ENTRADA"));
    // The order matters: btnConfirmaClick classifies by position, not by text. Position 0 is the
    // plain withdrawal or supply and position 1 the "other" debit or credit.
    for (const char* c : retirada_ ? std::vector<const char*>{"Retirada/Sangria", "Outro débito"}
                                   : std::vector<const char*>{"Suprimento", "Outro crédito"})
        cbCategoria->addItem(QString::fromUtf8(c));
    cbCategoria->setCurrentIndex(0);
    auto q = CriaQuery();
    AbreSQL(*q,
            "select for_001, for_002, coalesce(sfi_codigo, 0) = 1 as dinheiro from formapgto"
            " where emp_001=:emp and sit_001=4 order by for_001",
            {p.iEmp});
    for (q->First(); !q->Eof(); q->Next()) {
        // A withdrawal offers only the forms marked as cash (sfi_codigo 1), in line with the check
        // on confirming, which compares it with the cash balance. The skip comes before both
        // additions below, so formas_ and the combo keep the same positions.
        if (retirada_ && !q->FieldByName("dinheiro").AsBoolean()) continue;
        formas_.emplace_back(q->FieldByName("for_001").AsInteger(), q->FieldByName("for_002").AsString());
        cbFormaPagamento->addItem(QString::fromStdString(formas_.back().second));
    }
    // With no form to offer, the index is -1 and the movement is later written with a null form.
    cbFormaPagamento->setCurrentIndex(formas_.empty() ? -1 : 0);
    int conta = 0;
    BuscaValorInteiro(conta, "select coalesce(id_contacorrente_caixa, 0) from empresas where emp_001=:emp", {p.iEmp},
                      "", false);
    if (conta != 0) {
        edContaCorrente->setText(QString::number(conta));
        // Setting the text from code does not emit editingFinished, so the lookup is called by
        // hand; without it the default account would show but cod_conta_corrente would stay 0 and
        // confirming would be refused.
        edContaCorrenteExit();
    }
    const std::string cfg = ArquivoConfiguracao();
    sCamImpCaixa = LerTextoExato("CAMIMPCAIXA", cfg, "");
    if (sCamImpCaixa.empty())
        MessageBox("O caminho da impressora do caixa não está definido!", "Atenção", DialogIcon::Warning);
    btnAbrirGaveta->setVisible(LerLogicoExato("CKUTILIZAGAVETA", cfg, false));

    connect(edContaCorrente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edContaCorrenteExit(); }); });
    connect(btnConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnConfirmaClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        Tag = 0;
        reject();
    });
    connect(btnAbrirGaveta, &QPushButton::clicked, this, [] { AbreGavetaCaixa(); });
    edValor->setFocus();
}

TfrmCaixaLancaMovimento::~TfrmCaixaLancaMovimento() = default;

// Keeps field, label and cod_conta_corrente in step. An empty field clears the code without a
// message, a code not found clears all three, and an active account of this company sets the code
// and its description.
void TfrmCaixaLancaMovimento::edContaCorrenteExit() {
    const std::string texto = Trim(edContaCorrente->text().toStdString());
    if (texto.empty()) {
        lblContaCorrente->clear();
        cod_conta_corrente = 0;
        return;
    }
    // Text that is not a number becomes code 0 and goes through the same lookup.
    const int codigo = StrToIntDef(texto, 0);
    std::string descricao;
    // Agency '000000' shows the bank's name alone. Otherwise agency 0123, account 4567 and bank X
    // give "AG: 0123 | CC: 4567 | X"; the coalesces keep one null part from making the whole
    // description null.
    if (!BuscaValorString(descricao,
                          "select case when agencia = '000000' then coalesce(banco, '') else 'AG: ' ||"
                          " coalesce(agencia, '') || ' | CC: ' || coalesce(conta, '') || ' | ' || coalesce(banco, '')"
                          " end from contacorrente where id_contacorrente=:id and id_empresa=:emp and id_situacao=4",
                          {codigo, ProjetoAtual().iEmp}, "Conta corrente", true)) {
        edContaCorrente->clear();
        lblContaCorrente->clear();
        cod_conta_corrente = 0;
        return;
    }
    cod_conta_corrente = codigo;
    lblContaCorrente->setText(QString::fromStdString(descricao));
}

// Each refusal returns false and leaves the dialog open with what was typed, so the user can
// correct it and confirm again.
bool TfrmCaixaLancaMovimento::btnConfirmaClick() {
    const std::string valor_texto = Trim(edValor->text().toStdString());
    // Text that cannot be read as a number becomes 0 and is refused below with the same message as
    // a zero or negative value.
    const double valor = StrToFloatDef(valor_texto, 0);
    if (valor <= 0 || valor > 99999999.99) {
        MessageBox("Valor inválido!", "Atenção", DialogIcon::Warning);
        edValor->setFocus();
        return false;
    }
    // Read into a local first, so a refused confirmation leaves the id from the earlier one
    // untouched.
    int confirmou = 0;
    if (!ConfirmacaoSenha("b_acesso_mov_caixa", confirmou)) return false;
    id_usuario_caixa = confirmou;
    if (Trim(edContaCorrente->text().toStdString()).empty() || cod_conta_corrente == 0) {
        MessageBox("Conta Corrente não informada!", "Atenção", DialogIcon::Warning);
        edContaCorrente->setFocus();
        return false;
    }
    // No selection (-1) counts as the first category. In a withdrawal, position 1 gives
    // OutroDebito, written as type "S" with classification "D".
    const bool primeira = cbCategoria->currentIndex() <= 0;
    const ClassificacaoMovimentoCaixa classe =
        retirada_ ? (primeira ? ClassificacaoMovimentoCaixa::Retirada : ClassificacaoMovimentoCaixa::OutroDebito)
                  : (primeira ? ClassificacaoMovimentoCaixa::Suprimento : ClassificacaoMovimentoCaixa::OutroCredito);
    const std::string titulo = retirada_ ? "RELATÓRIO DE RETIRADA DE CAIXA" : "RELATÓRIO DE SUPRIMENTO DE CAIXA";
    const Projeto& p = ProjetoAtual();
    const int forma = cbFormaPagamento->currentIndex() >= 0 ? formas_[cbFormaPagamento->currentIndex()].first : 0;
    const std::string obs = mmObservacao->toPlainText().toStdString();
    {
        // The drawer's movement and the bank account's mirror stand or fall together, into a shift
        // still open whose row this movement holds: the shift's closing waits for it, and an exit is
        // checked against the cash in the drawer as it stands under that lock.
        TTransacao t;
        // An empty text means the movement may go on; otherwise it holds the reason for the
        // refusal.
        std::string recusa;
        if (!BloqueiaCaixaAberto(ConexaoPadrao(), p.iEmp, p.iIDCaixa, true)) {
            recusa = kMsgCaixaFechado;
        } else if (retirada_) {
            const double saldo = SaldoDinheiroCaixa(ConexaoPadrao(), p.iEmp, p.iIDCaixa);
            // Rounding the excess to cents keeps floating-point residue from refusing a withdrawal
            // of the whole balance: 100.10 against 100.10 gives 0 and passes, while 100.11 gives
            // 0.01 and is refused.
            if (RoundHalfEven(valor - saldo, 2) > 0)
                recusa = "O valor informado é maior que o saldo em dinheiro do caixa!\nSaldo em dinheiro: R$ " +
                         FormatFloat("#,##0.00", saldo);
        }
        if (!recusa.empty()) {
            // The transaction ends before the message, so the shift's row is not kept locked while
            // the message waits for an answer.
            t.Rollback();
            MessageBox(recusa, "Atenção", DialogIcon::Warning);
            edValor->setFocus();
            return false;
        }
        // The item number is taken within this company and shift. The user written is the one who
        // confirmed, and a missing form goes in as null, not as 0.
        InsereComProximoId(ConexaoPadrao(), "caixaitem", "item", {{"id_empresa", p.iEmp}, {"id_caixa", p.iIDCaixa}},
                           {{"tipo_movimento", TipoDaClassificacao(classe)},
                            {"valor", valor},
                            {"id_formapgto", forma > 0 ? Variant(forma) : Variant()},
                            {"observacao", obs},
                            {"classificacao", CodigoClassificacao(classe)},
                            {"id_usuario", id_usuario_caixa}});
        // The direction is the reverse of the shift's: a withdrawal of 50.00 is "S" in caixaitem
        // and "E" here. The user passed is the logged-in one, not the one who confirmed.
        MovimentaContaCorrente(p.iEmp, cod_conta_corrente, p.iUsuario, valor, retirada_ ? "E" : "S",
                               retirada_ ? "Sangria de caixa" : "Suprimento de caixa", Clock::Now(), 0, 0, 0);
        // Printing comes after the commit, so a failure to print does not undo the movement.
        t.Commit();
    }
    std::string usuario;
    BuscaValorString(usuario, "select usu_002 from usuarios where usu_001 = :usuario", {id_usuario_caixa}, "", false);
    // Mode 1 prints the tagged text ticket; any other value, including the default 0, prints the
    // report.
    if (LerOpcaoXML("CXMODOIMPCAIXA", ArquivoConfiguracao(), 0) != 1) {
        DadosMovimentoCaixa d;
        d.titulo = titulo;
        d.usuario = usuario;
        d.data_hora = FormatDateTime("dd/mm/yyyy hh:mm", Clock::Now());
        d.descricao = obs;
        d.valor = FormatFloat("0.00", valor);
        d.hora_abertura = FormatDateTime("hh:mm", p.dCaixaHoraAbertura);
        d.data_abertura = FormatDateTime("dd/mm/yyyy", p.dCaixaDataAbertura);
        d.forma = cbFormaPagamento->currentIndex() >= 0 ? cbFormaPagamento->currentText().toStdString() : "";
        ImprimeRelatorioTicketCaixa(RelatorioMovimentoCaixa(d), titulo);
    } else {
        TextoTicket = TextoTicketMovimento(
            titulo, usuario, p.iIDCaixa,
            FormatDateTime("dd/mm/yyyy", p.dCaixaDataAbertura) + " " + FormatDateTime("hh:mm", p.dCaixaHoraAbertura),
            FormatDateTime("dd/mm/yyyy hh:mm", Clock::Now()), cbCategoria->currentText().toStdString(),
            FormatFloat("0.00", valor), obs);
        ImprimeTicket("CAIXA", TextoTicket);
    }
    MessageBox("Movimento de caixa inserido com sucesso!", "Atenção", DialogIcon::Information);
    // Tells the caller the movement was written; cancelling sets it back to 0.
    Tag = 1;
    accept();
    return true;
}

}  // namespace vantre
