/*
 * Finishes a delivery order: picks the courier, edits the observation, shows the change and the
 * amount to collect, and records the delivery. One closing object, created hidden with the dialog,
 * serves both paths: it is shown in save mode to change the payments, and run in conclude mode on
 * confirmation. The two forms share state through the closing's Dados(), Delivery() and Tag, so
 * the mode is set and the order reloaded before each use. Courier and observation are written to
 * the order first, and the delivery time only after the closing reports success.
 */
#include "service/delivery/uControleDeliveryFinaliza.h"

#include <QComboBox>
#include <QGridLayout>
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
#include "sales/PainelAguardeTef.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/venda/IdNulo.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
void Atencao(const std::string& m) { MessageBox(m, "Atenção", DialogIcon::Information); }

}  // namespace

// Abort() leaves by exception, so a refused dialog never exists for the caller. Both refusals come
// before any widget, query or closing is created.
TfrmControleDeliveryFinaliza::TfrmControleDeliveryFinaliza(QWidget* owner, int id) : QDialog(owner), id_venda(id) {
    setObjectName("frmControleDeliveryFinaliza");
    setProperty("classe", "TfrmControleDeliveryFinaliza");
    setWindowTitle("Controle Delivery - Finalizar");
    // Runs before the check below because that check depends on the user's current shift in
    // iIDCaixa.
    if (TfrmMenu* m = frmMenu()) m->carregaCaixaUsuario();
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        Atencao("Não existe caixa aberto para o usuário " + p.sUsuario + "!");
        Abort();
    }
    if (id_venda < 1) {
        Atencao("Não foi informada a venda!");
        Abort();
    }

    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    auto titulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    lblCliente = new QLabel(this);
    lblCliente->setObjectName("lblCliente");
    lblSaida = new QLabel(this);
    lblSaida->setObjectName("lblSaida");
    cbEntregador = new QComboBox(this);
    cbEntregador->setObjectName("cbEntregador");
    edObservacao = new QLineEdit(this);
    edObservacao->setObjectName("edObservacao");
    edObservacao->setMaxLength(200);
    lbTroco = new QLabel(this);
    lbTroco->setObjectName("lbTroco");
    lbReceber = new QLabel(this);
    lbReceber->setObjectName("lbReceber");
    // Integer arithmetic enlarges the two amounts by half: a 9-point font becomes 9 * 3 / 2 = 13
    // points.
    for (QLabel* l : {lbTroco, lbReceber}) {
        QFont f = l->font();
        f.setPointSize(f.pointSize() * 3 / 2);
        f.setBold(true);
        l->setFont(f);
    }
    g->addWidget(lblCliente, 0, 0, 1, 2);
    g->addWidget(lblSaida, 1, 0, 1, 2);
    g->addWidget(titulo("Alterar entregador:"), 2, 0);
    g->addWidget(cbEntregador, 2, 1);
    g->addWidget(titulo("Observação:"), 3, 0);
    g->addWidget(edObservacao, 3, 1);
    g->addWidget(titulo("Troco:"), 4, 0);
    g->addWidget(lbTroco, 4, 1);
    g->addWidget(titulo("Total a Receber:"), 5, 0);
    g->addWidget(lbReceber, 5, 1);
    v->addLayout(g);
    MemoCupomTEF = new QPlainTextEdit(this);
    MemoCupomTEF->setObjectName("MemoCupomTEF");
    MemoCupomTEF->hide();
    pAguardeTef = new TPainelAguardeTef(this);
    pAguardeTef->setObjectName("pAguardeTef");
    v->addWidget(pAguardeTef);
    auto* rodape = new QHBoxLayout;
    btAlterarPagamento = new QPushButton("Alterar forma de pagamento", this);
    btAlterarPagamento->setObjectName("btAlterarPagamento");
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    btCancelar = new QPushButton("Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    // Buttons in a QDialog are auto-default, so without this Enter in a field could press one of
    // them.
    for (QPushButton* b : {btAlterarPagamento, btConfirma, btCancelar}) {
        b->setAutoDefault(false);
        rodape->addWidget(b);
    }
    v->addLayout(rodape);
    new TDAZaEnterTab(this);
    // These handlers reach the database and the closing, and an exception must not escape a Qt
    // slot, hence RunGuarded.
    connect(btAlterarPagamento, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAlterarPagamentoClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });

    // The couriers: the active users with the courier's function.
    cbEntregador->addItem("", 0);
    TQuery q;
    AbreSQL(q,
            "select usu_001 as id_usuario, usu_002 as nome from usuarios where sit_001 = 4 and b_funcao_entregador"
            " order by usu_002",
            VariantArray{});
    for (q.First(); !q.Eof(); q.Next())
        cbEntregador->addItem(Q(q.FieldByName("nome").AsString()), q.FieldByName("id_usuario").AsInteger());

    // The hidden closing in save mode: its stored payments give the change and the amount due.
    fechamento_ = std::make_unique<TfrmControleDeliveryFechamento>(this, id_venda, false);
    // The closing has this dialog as Qt parent but belongs to fechamento_. The member is destroyed
    // before the QDialog base, which detaches it from its parent, so it is deleted once, while the
    // memo and the panel it points to still exist.
    fechamento_->memo_tef = MemoCupomTEF;
    fechamento_->mostra_aguarde = [this](bool mostra) { MostraAguardeTef(mostra); };
    CarregaVenda();
}

// By the time the base destructor hides the window, this class's hideEvent can no longer be
// reached, so the registration is withdrawn here too.
TfrmControleDeliveryFinaliza::~TfrmControleDeliveryFinaliza() { RemoveTelaTef(this); }

// Overwrites the observation and the courier on screen with the stored ones, so unsaved edits must
// go through GravaVenda first. The left join keeps an order without a customer, with an empty
// name.
void TfrmControleDeliveryFinaliza::CarregaVenda() {
    TQuery q;
    AbreSQL(q,
            "select coalesce(v.ven_027, '') as observacao, coalesce(v.id_entregador, 0) as id_entregador,"
            " v.data_saida is not null as tem_saida, coalesce(to_char(v.data_saida, 'HH24:MI'), '') as hora_saida,"
            " v.b_taxa_entrega, coalesce(c.cli_002, '') as cliente from venda v left join clientes c on c.cli_001 ="
            " v.cli_001 and c.emp_001 = v.emp_001 where v.ven_001 = :venda and v.emp_001 = :emp",
            {id_venda, ProjetoAtual().iEmp});
    edObservacao->setText(Q(q.FieldByName("observacao").AsString()));
    DefineEntregador(q.FieldByName("id_entregador").AsInteger());
    b_taxa_entrega_ = q.FieldByName("b_taxa_entrega").AsBoolean();
    tem_saida_ = q.FieldByName("tem_saida").AsBoolean();
    lblCliente->setText(Q(q.FieldByName("cliente").AsString()));
    lblSaida->setText(tem_saida_ ? Q("Saída: " + q.FieldByName("hora_saida").AsString()) : QString());
    MostraValores();
}

void TfrmControleDeliveryFinaliza::MostraValores() {
    const DadosFechamento& d = fechamento_->Dados();
    lbTroco->setText(Q(Format("%m", {d.valor_troco})));
    lbReceber->setText(Q(Format("%m", {d.total_pago})));
}

void TfrmControleDeliveryFinaliza::DefineEntregador(int id_usuario) {
    // findData gives -1 for a user who is not in the list; the selection then falls back to entry
    // 0, the blank one whose data is 0.
    const int i = cbEntregador->findData(id_usuario);
    cbEntregador->setCurrentIndex(i >= 0 ? i : 0);
}

// Observation and courier; with `entregue` also the delivery time (and the departure when none).
bool TfrmControleDeliveryFinaliza::GravaVenda(bool entregue) {
    const int entregador = cbEntregador->currentData().toInt();
    const std::string obs = edObservacao->text().toStdString();
    // An empty observation is stored as null, which CarregaVenda reads back as an empty text.
    const Variant observacao = obs.empty() ? Variant(Null) : Variant(obs);
    const int emp = ProjetoAtual().iEmp;
    // An existing departure is kept: out at 19:05 and delivered at 19:40 leaves 19:05. An order
    // with no departure, such as one collected by the customer, gets the current time for both.
    if (entregue)
        ExecutaSQLParametros("update venda set ven_027=:obs, id_entregador=:entregador, data_entrega=:agora,"
                             " data_saida=coalesce(data_saida, :saida) where ven_001=:venda and emp_001=:emp",
                             {observacao, IdOuNulo(entregador), Clock::Now(), Clock::Now(), id_venda, emp});
    else
        ExecutaSQLParametros("update venda set ven_027=:obs, id_entregador=:entregador where ven_001=:venda and"
                             " emp_001=:emp",
                             {observacao, IdOuNulo(entregador), id_venda, emp});
    return true;
}

// Saves first because CarregaVenda at the end reloads the fields. The closing is reloaded before
// showing, to start from the stored payments, and again afterwards, so that edits cancelled there
// do not remain in the amounts shown here.
void TfrmControleDeliveryFinaliza::btAlterarPagamentoClick() {
    GravaVenda(false);
    fechamento_->Delivery().venda_concluida = false;
    fechamento_->RecarregaPedido();
    ExibeModal(*fechamento_, "TfrmControleDeliveryFechamento");
    fechamento_->RecarregaPedido();
    CarregaVenda();
}

// Returns true only when the order was concluded; a missing courier, a "No" or a stopped closing
// returns false and leaves the dialog open.
bool TfrmControleDeliveryFinaliza::btConfirmaClick() {
    const int entregador = cbEntregador->currentData().toInt();
    // A courier is required only when the order has b_taxa_entrega set. Without it, the sale goes
    // on with courier 0 and an empty name.
    if (entregador <= 0 && b_taxa_entrega_) {
        Atencao("Não foi informado o entregador!");
        if (isVisible()) cbEntregador->setFocus();
        return false;
    }
    if (MessageBox("Confirmar a finalização da venda?", "Atenção", DialogIcon::Question, DialogButtons::YesNo) !=
        DialogResult::Yes)
        return false;
    // Stored without the delivery time, so the courier and observation remain on the order even if
    // the closing stops.
    GravaVenda(false);
    DadosDelivery& e = fechamento_->Delivery();
    e.venda_concluida = true;
    e.id_entregador = entregador;
    e.nome_entregador = entregador > 0 ? cbEntregador->currentText().toStdString() : std::string();
    fechamento_->RecarregaPedido();
    // The closing reports success only through Tag, and the object is reused: a 1 left by an
    // earlier payment change would pass for a conclusion.
    fechamento_->Tag = 0;
    fechamento_->btConfirmaClick();
    if (fechamento_->Tag != 1) {
        // Stopped: the order stays open, and so does this screen.
        e.venda_concluida = false;
        return false;
    }
    GravaVenda(true);
    Tag = 1;
    // The method can also run without the dialog being shown; the caller then relies on the return
    // value and Tag.
    if (isVisible()) accept();
    return true;
}

void TfrmControleDeliveryFinaliza::btCancelarClick() {
    Tag = 0;
    // Calls the base version explicitly, since this class's reject() leads back here and would
    // recurse without end.
    QDialog::reject();
}

// Esc and the window's close button arrive here, so they leave Tag at 0 just as the cancel button
// does.
void TfrmControleDeliveryFinaliza::reject() { btCancelarClick(); }

// Registration follows visibility: made on show and withdrawn in hideEvent, so a dialog that
// exists but is hidden does not receive the card module's calls.
void TfrmControleDeliveryFinaliza::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RegistraTelaTef(TOrdemTelaTef::otDelivery, this);
}

void TfrmControleDeliveryFinaliza::hideEvent(QHideEvent* event) {
    RemoveTelaTef(this);
    QDialog::hideEvent(event);
}

// Appends after the earlier vouchers, ignoring the line index. The closing was given this same
// memo through memo_tef.
void TfrmControleDeliveryFinaliza::AdicionaComprovante(int, const std::vector<std::string>& linhas) {
    for (const std::string& l : linhas) MemoCupomTEF->appendPlainText(Q(l));
}
void TfrmControleDeliveryFinaliza::MostraMensagem(bool operador, const std::string& mensagem) {
    pAguardeTef->MostraMensagem(operador, mensagem);
}
std::string TfrmControleDeliveryFinaliza::MensagemOperador() const { return pAguardeTef->MensagemOperador(); }
// Reached both through the TelaTef interface and from the closing, through its mostra_aguarde
// callback.
void TfrmControleDeliveryFinaliza::MostraAguardeTef(bool mostra) { pAguardeTef->Mostra(mostra); }
void TfrmControleDeliveryFinaliza::HabilitaTelaTef(bool habilitada) { pAguardeTef->HabilitaTela(habilitada); }

}  // namespace vantre
