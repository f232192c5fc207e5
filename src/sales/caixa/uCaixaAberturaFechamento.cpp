/*
 * Drives the dialog that opens or closes a cash shift, and holds the database writes and the
 * ticket text behind it. The constructor identifies the user, loads the company's permissions,
 * reloads the current shift and runs the checks of its mode, so a dialog that gets built has
 * passed them. Confirming repeats the decisive check, writes in one transaction and only after the
 * commit prints, opens the drawer or e-mails. ProjetoAtual() is the shared state: it names the
 * current shift and its opening date, so the moment at which RecarregaCaixa refreshes it matters.
 */
#include "sales/caixa/uCaixaAberturaFechamento.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "sales/caixa/CaixaContaCorrente.h"
#include "sales/caixa/RelatoriosTicketCaixa.h"
#include "sales/caixa/uCaixaStatus.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/menu/uMenu.h"
#include "shell/printing/ServicosCaixa.h"
#include "shell/printing/TextoTicket.h"
#include "shell/venda/EmissaoFiscal.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The position in this array is what periodo_abertura and periodo_fechamento store and what
// PeriodoDaHora returns, so reordering the names changes the meaning of rows already written.
const char* const kPeriodos[] = {"Manhã", "Tarde", "Noite"};

// Called before a decision that depends on ProjetoAtual().iIDCaixa, as the shift may have changed
// since it was last loaded. Without a main menu nothing is reloaded and the callers go on with the
// values already there.
void RecarregaCaixa() {
    if (TfrmMenu* m = frmMenu()) m->carregaCaixaUsuario();
}

// The field starts with a valid amount, so one the operator leaves untouched is read as zero by
// Valor.
QLineEdit* CampoValor(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit("0,00", pai);
    e->setObjectName(nome);
    e->setAlignment(Qt::AlignRight);
    return e;
}

std::string Dinheiro(double v) { return Format("%.2f", {v}); }

// The sales of a query (ven_001, usuario, ven_024, ven_009) as the closing lists them.
std::string LinhasVendas(TQuery& q) {
    std::string linhas;
    // Starts from the first row whatever the cursor's position, and leaves the cursor at the end:
    // a caller that goes through the same query afterwards has to call First again.
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string k = q.FieldByName("ven_024").AsString();
        // Kind "P" gets its text here; the other kinds take theirs from TextoTipoVenda.
        const std::string tipo = k == "P" ? "Outro" : TextoTipoVenda(k);
        // The break goes between lines only, so a query without rows gives an empty string, which
        // the callers take as "no such sale".
        if (!linhas.empty()) linhas += "\r\n";
        linhas += Format("Venda: %d | Resp.: %s | Tipo: %s | Valor: R$ %.2f ",
                         {q.FieldByName("ven_001").AsInteger(), q.FieldByName("usuario").AsString(), tipo,
                          q.FieldByName("ven_009").AsFloat()});
    }
    return linhas;
}

}  // namespace

// Works on the connection it is given, so that GravaFechamentoCaixa can ask from inside its own
// transaction.
std::string VendasEmEncerramentoCaixa(TConexao& conexao, int id_empresa, int id_caixa) {
    TQuery q(conexao);
    // A sale can have several caixaitem rows in the shift; testing with "in" instead of joining
    // lists it once. Rows marked antecipado don't count, and a sale whose sit_001 is 1, 2 or 3 is
    // left out.
    AbreSQL(q,
            "select v.ven_001, coalesce(u.usu_002, '') as usuario, v.ven_024, v.ven_009"
            " from venda v left join usuarios u on u.usu_001=v.usu_001_1"
            " where v.emp_001=:emp and v.sit_001 not in (1, 2, 3) and v.ven_001 in (select ci.id_venda from caixaitem ci"
            " where ci.id_empresa=:emp2 and ci.id_caixa=:caixa and ci.id_encerravenda is not null and not ci.antecipado)"
            " order by v.ven_001",
            {id_empresa, id_empresa, id_caixa});
    return LinhasVendas(q);
}

// The list goes into the message itself, so whoever catches the exception can show it as it
// stands. VerificaFechamento builds one without throwing it, just to show the same text.
ECaixaComVendasEmEncerramento::ECaixaComVendasEmEncerramento(const std::string& vendas)
    : Exception("Não é possível fechar este caixa enquanto estas vendas dele são encerradas (o documento fiscal está"
                " em emissão ou o encerramento foi interrompido). Conclua ou desfaça o encerramento delas e feche o"
                " caixa novamente:\r\n" + vendas) {}

// The result is an index into kPeriodos and the combo box: hour 9 gives 0, hour 15 gives 1 and
// hour 22 gives 2.
int TfrmCaixaAberturaFechamento::PeriodoDaHora(int hora) {
    if (hora >= 6 && hora <= 11) return 0;
    if (hora >= 13 && hora <= 18) return 1;
    return 2;
}

// The widgets come first because the mode's checks write to them. A check that refuses leaves by
// exception, so the object never exists for the caller; the widgets already created go with the
// QDialog part, which is their parent. The mode is upper-cased here, so the later comparisons with
// "A" need no care about case.
TfrmCaixaAberturaFechamento::TfrmCaixaAberturaFechamento(QWidget* sender, const std::string& tipomovimento)
    : QDialog(sender), tmovimento(UpperCase(tipomovimento)) {
    setObjectName("frmCaixaAberturaFechamento");
    setWindowTitle(QString::fromUtf8("Abertura e Fechamento de Caixa"));
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName("lblTitulo");
    v->addWidget(lblTitulo);
    auto* f = new QFormLayout;
    edUsuario = new QLineEdit(this);
    edUsuario->setObjectName("edUsuario");
    edUsuario->setReadOnly(true);
    edDataHora = new QLineEdit(this);
    edDataHora->setObjectName("edDataHora");
    edDataHora->setReadOnly(true);
    cbPeriodo = new QComboBox(this);
    cbPeriodo->setObjectName("cbPeriodo");
    for (const char* p : kPeriodos) cbPeriodo->addItem(QString::fromUtf8(p));
    edValorDinheiro = CampoValor(this, "edValorDinheiro");
    edValorCartao = CampoValor(this, "edValorCartao");
    edValorCheque = CampoValor(this, "edValorCheque");
    edValorOutros = CampoValor(this, "edValorOutros");
    mmObservacao = new QPlainTextEdit(this);
    mmObservacao->setTabChangesFocus(true);  // a note: Tab leaves it, Enter starts a new line
    mmObservacao->setObjectName("mmObservacao");
    f->addRow(QString::fromUtf8("Usuário"), edUsuario);
    f->addRow("Data/Hora", edDataHora);
    f->addRow(QString::fromUtf8("Período"), cbPeriodo);
    f->addRow("Dinheiro", edValorDinheiro);
    f->addRow(QString::fromUtf8("Cartão"), edValorCartao);
    f->addRow("Cheque", edValorCheque);
    f->addRow("Outros", edValorOutros);
    f->addRow(QString::fromUtf8("Observações"), mmObservacao);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnConfirma = new QPushButton("Confirma", this);
    btnConfirma->setObjectName("btnConfirma");
    btnCancelar = new QPushButton("Cancelar", this);
    btnCancelar->setObjectName("btnCancelar");
    btnAbrirGaveta = new QPushButton("Abrir Gaveta", this);
    btnAbrirGaveta->setObjectName("btnAbrirGaveta");
    btnSaida = new QPushButton(QString::fromUtf8("Saída (Sangria)"), this);
    btnSaida->setObjectName("btnSaida");
    btnEntrada = new QPushButton("Entrada (Suprimento)", this);
    btnEntrada->setObjectName("btnEntrada");
    for (QPushButton* p : {btnSaida, btnEntrada, btnAbrirGaveta, btnConfirma, btnCancelar}) b->addWidget(p);
    v->addLayout(b);
    // Enter moves to the next field as Tab does, and clicks the button that has the focus: it never
    // confirms from a field.
    for (QPushButton* p : {btnSaida, btnEntrada, btnAbrirGaveta, btnConfirma, btnCancelar}) p->setAutoDefault(false);
    new TDAZaEnterTab(this);

    // Common part.
    if (!ConfirmacaoSenha("b_acesso_abertura_caixa", id_usuario_caixa)) Abort();
    const int emp = ProjetoAtual().iEmp;
    auto q = CriaQuery();
    // If the company has no row, the defaults of the members stay: the three permissions refused
    // and the expected values fetched. An account id of 0 means that no bank account is set, and
    // the confirmations then book no bank movement.
    if (AbreSQL(*q,
                "select b_permite_fechamento_caixa_venda_aberta, b_permite_fechamento_caixa_outro_usuario,"
                " b_permite_fechamento_caixa_venda_pag_antecipado, b_buscar_valores_fechamento_caixa,"
                " coalesce(id_contacorrente_caixa, 0) as id_contacorrente_caixa from empresas where emp_001=:emp",
                {emp})) {
        bFechamentoVendaAberta_ = q->FieldByName("b_permite_fechamento_caixa_venda_aberta").AsBoolean();
        bFechamentoOutroUsuario_ = q->FieldByName("b_permite_fechamento_caixa_outro_usuario").AsBoolean();
        bFechamentoPagAntecipado_ = q->FieldByName("b_permite_fechamento_caixa_venda_pag_antecipado").AsBoolean();
        bBuscarValores_ = q->FieldByName("b_buscar_valores_fechamento_caixa").AsBoolean();
        cod_conta_corrente = q->FieldByName("id_contacorrente_caixa").AsInteger();
    }
    BuscaValorString(nome_usuario_caixa, "select usu_002 from usuarios where usu_001=:id", {id_usuario_caixa}, "",
                     false);
    edUsuario->setText(QString::fromStdString(nome_usuario_caixa));
    // Has to come before the mode's checks, as both of them decide on the shift id found in
    // ProjetoAtual().
    RecarregaCaixa();

    // Needs the permissions read above: the closing checks depend on them, and the expected cash
    // depends on bBuscarValores_.
    if (tmovimento == "A") VerificaAbertura();
    else VerificaFechamento();

    // Read once, so the time shown and the period proposed come from the same instant.
    const TDateTime agora = Clock::Now();
    edDataHora->setText(QString::fromStdString(FormatDateTime("dd/mm/yyyy hh:nn", agora)));
    cbPeriodo->setCurrentIndex(PeriodoDaHora(DecodeDateTime(agora).Hour));
    const std::string cfg = ArquivoConfiguracao();
    // A missing printer path only warns; the shift can still be opened or closed.
    sCamImpCaixa = LerTextoExato("CAMIMPCAIXA", cfg, "");
    if (sCamImpCaixa.empty())
        MessageBox("O caminho da impressora do caixa não está definido!", "Atenção", DialogIcon::Warning);
    // The button's visibility doubles as the setting: ConfirmaAbertura looks at it to decide
    // whether to open the drawer.
    btnAbrirGaveta->setVisible(LerLogicoExato("CKUTILIZAGAVETA", cfg, false));
    bFechamentoCaixaEmail = LerLogicoExato("CKFECHAMENTOCAIXAEMAIL", cfg, false);
    sEmailFechamentoCaixa = Trim(LerTextoExato("EDEMAILFECHAMENTOCAIXA", cfg, ""));

    // The confirmation can throw, and an exception must not travel through Qt's signal dispatch,
    // so it runs inside RunGuarded. The bool result is not needed here: a refused confirmation
    // simply leaves the dialog open for another try.
    connect(btnConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnConfirmaClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        // Tag stays 0 on cancelling, against the 1 that Conclui sets, so the caller can tell the
        // two endings apart.
        Tag = 0;
        reject();
    });
    connect(btnAbrirGaveta, &QPushButton::clicked, this, [] { AbreGavetaCaixa(); });
    connect(btnSaida, &QPushButton::clicked, this, [this] { RunGuarded([this] { LancaMovimento("S"); }); });
    connect(btnEntrada, &QPushButton::clicked, this, [this] { RunGuarded([this] { LancaMovimento("E"); }); });
    edValorDinheiro->setFocus();
}

TfrmCaixaAberturaFechamento::~TfrmCaixaAberturaFechamento() = default;

// Prepares the opening and refuses it if the shift loaded for the login or the confirmed user
// already has one open.
void TfrmCaixaAberturaFechamento::VerificaAbertura() {
    lblTitulo->setText("ABERTURA DE CAIXA");
    setWindowTitle("ABERTURA DE CAIXA");
    // An opening has only a cash float, so the other three fields are locked at 0,00 and the
    // ticket later prints them as zero.
    for (QLineEdit* e : {edValorCartao, edValorCheque, edValorOutros}) {
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    }
    btnSaida->hide();
    btnEntrada->hide();
    if (ProjetoAtual().iIDCaixa > 0) {
        MessageBox("O caixa já encontra-se aberto!", "Atenção", DialogIcon::Information);
        Abort();
    }
    std::string terminal;
    // The check above knows only the shift that was loaded; this one asks the database for an open
    // shift of the user on whatever terminal. Situation 4 is the open one: ConfirmaAbertura writes
    // it and GravaFechamentoCaixa replaces it with 1.
    if (BuscaValorString(terminal, "select terminal from caixa where id_situacao=4 and id_empresa=:emp and id_usuario=:usu",
                         {ProjetoAtual().iEmp, id_usuario_caixa}, "", false)) {
        MessageBox(Format("O usuário já possui um caixa aberto no terminal %s !", {terminal}), "Atenção",
                   DialogIcon::Information);
        Abort();
    }
}

// The checks go from the cheapest to the broadest: a shift must be loaded, the user must be
// allowed to close it, and neither open sales nor sales halfway through their closing may stand in
// the way. Each refusal shows its reason and aborts, so the expected cash is worked out only for a
// shift that may be closed.
void TfrmCaixaAberturaFechamento::VerificaFechamento() {
    lblTitulo->setText("FECHAMENTO DE CAIXA");
    setWindowTitle("FECHAMENTO DE CAIXA");
    const Projeto& p = ProjetoAtual();
    if (p.iIDCaixa == 0) {
        MessageBox("Não existe caixa aberto para o usuário " + p.sUsuario + "!", "Atenção", DialogIcon::Information);
        Abort();
    }
    // Without the permission to close another user's shift, the query finds a row only if the
    // confirmed user is the one who opened this very shift and it is still open.
    if (!bFechamentoOutroUsuario_) {
        std::string nome;
        if (!BuscaValorString(nome,
                              " select u.usu_002 from caixa c join usuarios u on u. usu_001=c.id_usuario  where "
                              "c.id_situacao=4 and c.id_empresa=:emp  and c.id_usuario=:usu and c.id_caixa=:caixa ",
                              {p.iEmp, id_usuario_caixa, p.iIDCaixa}, "", false)) {
            MessageBox(Format("Não é possível fechar o caixa, somente o usuário de abertura tem permissão para "
                              "fechar!\r\nUsuário de abertura: %s",
                              {p.sUsuarioCaixa}),
                       "Atenção", DialogIcon::Information);
            Abort();
        }
    }
    auto q = CriaQuery();
    // This looks at the open sales of the whole company, not just those with movements in the
    // shift. Each row brings the sum of its advance payments in situation 4, or 0 if there are
    // none.
    AbreSQL(*q,
            "select v.ven_001, coalesce(u.usu_002, '') as usuario, v.ven_024, v.ven_009,"
            " coalesce((select sum(a.valor) from venda_pag_antecipado a where a.id_empresa=v.emp_001"
            " and a.id_venda=v.ven_001 and a.id_situacao=4), 0) as antecipado"
            " from venda v left join usuarios u on u.usu_001=v.usu_001_1"
            " where v.emp_001=:emp and v.sit_001 not in (0, 1, 2, 3) order by v.ven_001",
            {p.iEmp});
    if (q->RecordCount() > 0) {
        const std::string linhas = LinhasVendas(*q);
        bool antecipado = false;
        // LinhasVendas left the cursor at the end, hence the new First. One sale with an advance
        // payment is enough to set the flag.
        for (q->First(); !q->Eof(); q->Next())
            if (q->FieldByName("antecipado").AsFloat() > 0) antecipado = true;
        // Two independent reasons to refuse. With open sales allowed but paid ones not, a sale
        // with 20.00 in advance blocks the closing while one with nothing paid does not; with open
        // sales not allowed, either blocks it. The message mentions the partial payment only when
        // the second reason applies.
        const bool pelaVendaAberta = !bFechamentoVendaAberta_;
        const bool pelaAntecipacao = antecipado && !bFechamentoPagAntecipado_;
        if (pelaVendaAberta || pelaAntecipacao) {
            MessageBox(std::string("Não é possivel fechar este caixa pois existem vendas em aberto ") +
                           (pelaAntecipacao ? "que já receberam pagamento (pagamento parcial)" : "") + ":\r\n" + linhas,
                       "Atenção", DialogIcon::Warning);
            Abort();
        }
    }
    // An early answer, before the operator counts the cash. It does not replace the same test in
    // GravaFechamentoCaixa, as a sale may start closing while this dialog is open.
    if (const std::string vendas = VendasEmEncerramentoCaixa(ConexaoPadrao(), p.iEmp, p.iIDCaixa); !vendas.empty()) {
        MessageBox(ECaixaComVendasEmEncerramento(vendas).Message(), "Atenção", DialogIcon::Warning);
        Abort();
    }
    CarregaValoresEsperados();
}

// Besides computing the expected cash this puts the four fields back to 0,00, so amounts already
// typed are lost. The expected amount goes to valor_dinheiro and is not shown in the fields.
void TfrmCaixaAberturaFechamento::CarregaValoresEsperados() {
    CalculaDinheiroEsperado();
    for (QLineEdit* e : {edValorDinheiro, edValorCartao, edValorCheque, edValorOutros}) e->setText("0,00");
}

// Expected cash is the float plus classified entries and sale receipts, minus withdrawals,
// counting payment forms with sfi_codigo 1 only. A float of 50, entries of 100, withdrawals of 30
// and sales of 250 give 370. ConfirmaFechamento runs it again inside its transaction, so the
// result follows movements made since the dialog opened.
void TfrmCaixaAberturaFechamento::CalculaDinheiroEsperado() {
    const Projeto& p = ProjetoAtual();
    double dinheiro = 0;
    // The three parts must stay joined by "union all": a plain union would merge two receipts of
    // the same amount and form into one. Receipts of sales with sit_001 2 are left out. The factor
    // is 0 when expected values are not to be fetched, which turns the whole sum into 0.
    BuscaValorFloat(
        dinheiro,
        " select coalesce(sum(x.valor), 0) * :fator from ("
        "  select ci.id_formapgto, ci.valor from caixaitem ci where ci.id_empresa=:emp1 and ci.id_caixa=:caixa1"
        "   and ci.tipo_movimento='E' and ci.classificacao in ('S', 'C')"
        "  union all select ci.id_formapgto, -ci.valor from caixaitem ci where ci.id_empresa=:emp2"
        "   and ci.id_caixa=:caixa2 and ci.tipo_movimento='S' and ci.classificacao in ('R', 'D')"
        "  union all select ci.id_formapgto, ci.valor from caixaitem ci"
        "   join venda v on v.ven_001=ci.id_venda and v.emp_001=ci.id_empresa"
        "   where ci.id_empresa=:emp3 and ci.id_caixa=:caixa3 and ci.tipo_movimento='E'"
        "   and coalesce(ci.classificacao, '') not in ('S', 'C') and v.sit_001<>2"
        " ) x join formapgto f on f.for_001=x.id_formapgto and f.emp_001=:emp4 where f.sfi_codigo=1",
        {bBuscarValores_ ? 1 : 0, p.iEmp, p.iIDCaixa, p.iEmp, p.iIDCaixa, p.iEmp, p.iIDCaixa, p.iEmp}, "", false);
    // The float is read from the shift itself: the caixaitem row that ConfirmaAbertura writes for
    // it has no classification, sale or payment form, and the query above counts only rows that
    // have what its parts ask for.
    double inicial = 0;
    BuscaValorFloat(inicial, "select valor_inicial from caixa where id_caixa=:caixa and id_empresa=:emp",
                    {p.iIDCaixa, p.iEmp}, "", false);
    valor_dinheiro = dinheiro + (bBuscarValores_ ? inicial : 0.0);
}

// Blank or unreadable text counts as 0 and raises no error, so a confirmation is not stopped by a
// badly typed amount.
double TfrmCaixaAberturaFechamento::Valor(QLineEdit* campo) const {
    return StrToFloatDef(Trim(campo->text().toStdString()), 0);
}

// The combo's index is -1 when nothing is selected; the range test turns that into an empty text
// instead of reading outside the array.
std::string TfrmCaixaAberturaFechamento::TextoPeriodo() const {
    const int i = cbPeriodo->currentIndex();
    return i >= 0 && i < 3 ? kPeriodos[i] : "";
}

// Starts with a space because it is appended directly to the shift number in the bank
// descriptions: user 7 named ANA in the first period gives " Usuário: 7-ANA Período: Manhã".
std::string TfrmCaixaAberturaFechamento::SufixoUsuario() const {
    return " Usuário: " + std::to_string(id_usuario_caixa) + "-" + nome_usuario_caixa + " Período: " + TextoPeriodo();
}

bool TfrmCaixaAberturaFechamento::btnConfirmaClick() {
    return tmovimento == "A" ? ConfirmaAbertura() : ConfirmaFechamento();
}

// Returns false, with nothing written, if a shift has turned up since the dialog was built. A
// failure in the database leaves by exception before the commit, and then neither drawer nor
// ticket is touched.
bool TfrmCaixaAberturaFechamento::ConfirmaAbertura() {
    RecarregaCaixa();
    if (ProjetoAtual().iIDCaixa > 0) {
        MessageBox("O caixa já encontra-se aberto!", "Atenção", DialogIcon::Information);
        return false;
    }
    const int emp = ProjetoAtual().iEmp;
    // Read once, so the shift, its first movement and the bank account all get the same amount.
    const double inicial = Valor(edValorDinheiro);
    int id = 0;
    {
        // The shift, its float and the float leaving the bank account stand or fall together.
        TTransacao t;
        // The id is numbered per company, so a shift is identified by id_caixa together with
        // id_empresa, as the other statements here do.
        id = int(InsereComProximoId(ConexaoPadrao(), "caixa", "id_caixa", {{"id_empresa", emp}},
                                    {{"valor_inicial", inicial},
                                     {"id_usuario", id_usuario_caixa},
                                     {"id_situacao", 4},
                                     {"periodo_abertura", cbPeriodo->currentIndex()},
                                     {"terminal", NomeComputador()}}));
        // Item 1 is the shift's first movement and is written even for a float of zero. Date and
        // time come from the database, not from the workstation's clock.
        ExecutaSQLParametros(
            " insert into caixaitem (id_caixa, id_empresa, item, tipo_movimento, valor, data, hora, observacao ) "
            " values (:id_caixa, :emp, 1, 'E', :valor_inicial, localtimestamp, localtime, :observacao)",
            {id, emp, inicial, mmObservacao->toPlainText().toStdString()});
        // The same money seen from the other side: it enters the shift as 'E' above and leaves the
        // account as "S". A zero float or a company without an account books nothing.
        if (inicial > 0 && cod_conta_corrente > 0)
            MovimentaContaCorrenteCaixa(cod_conta_corrente, inicial, "S",
                                        "Abertura de caixa: " + std::to_string(id) + SufixoUsuario(), id,
                                        kEventoAbertura);
        t.Commit();
    }
    // Must come before the ticket, which takes the opening date and hour from ProjetoAtual();
    // without the reload they would not be those of the new shift.
    RecarregaCaixa();
    // isVisibleTo asks whether the button was hidden within the dialog, and so gives the setting's
    // answer even while the dialog itself is not on screen, where isVisible would be false.
    if (btnAbrirGaveta->isVisibleTo(this)) AbreGavetaCaixa();
    ImprimeTicket("ABERTURA DE CAIXA", id);
    Conclui();
    return true;
}

bool GravaFechamentoCaixa(TConexao& conexao, int id_empresa, int id_caixa, const ValoresInformadosCaixa& v,
                          int periodo, int id_usuario_fechamento) {
    // The condition on situation 4 makes test and change one step: of two closings at the same
    // time, the second finds no row to update and gets false. A blank note becomes null through
    // nullif, and coalesce then keeps the note already stored.
    if (ExecutaSQLParametros(
            " update caixa set id_situacao=1, data_fechamento=localtimestamp, hora_fechamento=localtime,  "
            "valor_informado_dinheiro=:valor_dinheiro, valor_informado_cartao=:valor_cartao,  "
            "valor_informado_cheque=:valor_cheque, valor_informado_outros=:valor_outros,  periodo_fechamento=:periodo,  "
            "id_usuario_fechamento=:id_usuario_fechamento, observacao=coalesce(nullif(:observacao, ''), observacao)  where id_caixa=:id_caixa "
            "and id_empresa=:id_empresa and id_situacao=4",
            {v.dinheiro, v.cartao, v.cheque, v.outros, periodo, id_usuario_fechamento, v.observacao, id_caixa,
             id_empresa},
            conexao) == 0)
        return false;
    // Statements of their own: they see every movement committed up to the row's lock.
    if (const std::string vendas = VendasEmEncerramentoCaixa(conexao, id_empresa, id_caixa); !vendas.empty())
        throw ECaixaComVendasEmEncerramento(vendas);
    // Runs after the check on sales being closed, so the balance is stored only for a closing that
    // goes ahead. It uses the same connection and so belongs to the caller's transaction.
    ExecutaSQLParametros("update caixa set valor_total=fn_saldo_caixa(id_caixa, id_empresa) where id_caixa=:id_caixa"
                         " and id_empresa=:id_empresa",
                         {id_caixa, id_empresa}, conexao);
    return true;
}

// Pending NFC-e are dealt with first, then the closing and its bank movements are written
// together, and last come e-mail and ticket. It returns false, with the shift still open or
// already closed by someone else, when the operator declines, a sale is still being closed or no
// open shift was found.
bool TfrmCaixaAberturaFechamento::ConfirmaFechamento() {
    const Projeto& p = ProjetoAtual();
    // Copied, because p refers to the shared project data and a reload can change the shift it
    // names.
    const int id = p.iIDCaixa, emp = p.iEmp;
    // The shift's NFC-e still pending at the authority, handled before the closing: issued in
    // contingency (sent), sent without an answer (consulted), unknown to the authority (sent again).
    auto q = CriaQuery();
    // Only sales with a movement in this shift are taken. Code 103 is handed on as status 6 and
    // 217 as 7; what remains is 107 in contingency and not yet sent, which becomes 3.
    AbreSQL(*q,
            "select v.ven_001, v.sit_001=2 as sat_cancelado, coalesce(v.ven_038, '') as chave,"
            " case v.ven_041 when 103 then 6 when 217 then 7 else 3 end as status from venda v"
            " where v.emp_001=:emp and v.tipofiscal='NFCE' and (v.ven_041 in (103, 217) or (v.ven_041=107 and"
            " v.nfce_contingencia and not v.nfce_contingencia_enviada))"
            " and v.ven_001 in (select ci.id_venda from caixaitem ci where ci.id_empresa=:emp2 and ci.id_caixa=:caixa"
            " and ci.id_venda is not null) order by v.ven_001",
            {emp, emp, id});
    if (q->RecordCount() > 0) {
        std::vector<NFCePendente> pendentes;
        for (q->First(); !q->Eof(); q->Next())
            pendentes.push_back({q->FieldByName("ven_001").AsInteger(), q->FieldByName("sat_cancelado").AsBoolean(),
                                 q->FieldByName("chave").AsString(), q->FieldByName("status").AsInteger()});
        int qtde = 0;
        bool soContingencia = true;
        // A single note with status 6 or 7 makes this false and selects the wider wording of the
        // question.
        for (const NFCePendente& n : pendentes) soContingencia = soContingencia && n.status_envio_sefaz == 3;
        // A note sent without an answer, or unknown to the authority, is no contingency note.
        const std::string pergunta =
            soContingencia ? "Houve problemas ao enviar as NFCe's  em contingência! Gostaria de continuar com  o "
                             "fechamento do caixa mesmo assim?"
                           : "Houve problemas ao enviar ou consultar as NFC-e pendentes deste caixa (em contingência, "
                             "enviadas sem retorno da SEFAZ ou não recebidas por ela)! Gostaria de continuar com o "
                             "fechamento do caixa mesmo assim?";
        // The question appears only if the sending fails, and its default is No. This happens
        // before the transaction starts, so the shift's row is not locked while the authority or
        // the operator is awaited.
        if (!EmissaoFiscalAtual().EnviaNFCeContingencia(pendentes, qtde) &&
            MessageBox(pergunta, "Atenção", DialogIcon::Question, DialogButtons::YesNo, DialogResult::No) !=
                DialogResult::Yes)
            return false;
    }

    // The same figure is stored in the shift and booked in the account, so the two can't differ if
    // the field is read once.
    const double contado = Valor(edValorDinheiro);
    {
        TTransacao t;
        // Only a shift still open is closed: a second confirmation, or a retry after the closing
        // went through, writes no second set of bank movements.
        bool fechou = false;
        try {
            // The braces fill ValoresInformadosCaixa by position; changing the order of its
            // members would silently store one amount as another.
            fechou = GravaFechamentoCaixa(ConexaoPadrao(), emp, id,
                                          {contado, Valor(edValorCartao), Valor(edValorCheque), Valor(edValorOutros),
                                           Trim(mmObservacao->toPlainText().toStdString())},
                                          cbPeriodo->currentIndex(), id_usuario_caixa);
        } catch (const ECaixaComVendasEmEncerramento& e) {
            // The closing's UPDATE has already been made at this point and must be undone. Doing
            // so before the message also releases the row while the operator reads it.
            t.Rollback();
            MessageBox(e.Message(), "Atenção", DialogIcon::Warning);
            return false;
        }
        // No open shift was found. The reload after the rollback brings the dialog's idea of the
        // current shift up to date before the operator is told.
        if (!fechou) {
            t.Rollback();
            RecarregaCaixa();
            MessageBox("O caixa já encontra-se fechado!", "Atenção", DialogIcon::Information);
            return false;
        }
        // The expected cash as the shift stands now that its row is held by this closing.
        CalculaDinheiroEsperado();
        // Either amount is enough: an empty drawer with cash expected still has a difference to
        // book, and cash counted where none was expected still has to enter the account.
        if ((valor_dinheiro > 0 || contado > 0) && cod_conta_corrente > 0) {
            MovimentaContaCorrenteCaixa(cod_conta_corrente, contado, "E",
                                        "Fechamento de caixa: " + std::to_string(id) + SufixoUsuario(), id,
                                        kEventoFechamento);
            // Without expected values there is no difference to book: the counted cash stays in.
            const double d = bBuscarValores_ ? std::round((valor_dinheiro - contado) * 100) / 100 : 0.0;
            if (d != 0)
                MovimentaContaCorrenteCaixa(cod_conta_corrente, d > 0 ? d : -d, d > 0 ? "E" : "S",
                                            "Diferença de caixa: " + std::to_string(id) + SufixoUsuario(), id,
                                            kEventoDiferenca);
        }
        // From here on the closing stands; what follows can fail without touching it.
        t.Commit();
    }
    if (bFechamentoCaixaEmail && !sEmailFechamentoCaixa.empty()) EnviaEmailFechamento(id);
    // Comes before Conclui, which reloads the shift: the ticket still needs the opening date and
    // hour of the one just closed from ProjetoAtual().
    ImprimeTicket("FECHAMENTO DE CAIXA", id);
    Conclui();
    return true;
}

// Exports the shift's report to a PDF in the program's tmp folder and mails it as an attachment.
// Exceptions are shown here and go no further, so the caller still prints the ticket and ends the
// dialog.
void TfrmCaixaAberturaFechamento::EnviaEmailFechamento(int id_caixa) {
    // The shift is closed whatever happens here: a failed export or send is told, never undone.
    try {
        const std::string pasta = ProgramFolder::File("tmp");
        // Does nothing if the folder already exists.
        std::filesystem::create_directories(pasta);
        EmailFechamentoCaixa email;
        email.remetente = "vantre";
        email.para = sEmailFechamentoCaixa;
        email.assunto = "Fechamento de caixa";
        email.mensagem = ProjetoAtual().sEmp + " - Fechamento de caixa (mensagem automática)";
        email.anexo = ExportaRelatorioCaixaPDF(id_caixa, ProjetoAtual().iEmp, pasta);
        // An empty path means there is no report to attach, and then nothing is sent. If the
        // sending answers false the PDF is deleted here; after a successful one this code leaves
        // the file where it is.
        if (!email.anexo.empty() && !EnviaEmailFechamentoCaixa(email)) std::filesystem::remove(email.anexo);
    } catch (const std::exception& e) {
        ShowException(e);
    }
}

// Only a result of 1 counts as a movement made and recomputes the expected cash, which also clears
// the amounts typed. With another result the fields keep their contents.
void TfrmCaixaAberturaFechamento::LancaMovimento(const std::string& tipo) {
    if (AbreTelaModal("TfrmCaixaLancaMovimento", this, {tipo}) == 1) CarregaValoresEsperados();
}

void TfrmCaixaAberturaFechamento::ImprimeTicket(const std::string& titulo, int id_caixa) {
    DadosTicketCaixa d;
    d.titulo = titulo;
    // The mode decides this, not the title passed in, so the totals follow what the dialog was
    // opened for.
    d.fechamento = tmovimento != "A";
    auto q = CriaQuery();
    // The closing user is joined with a left join because a shift just opened has none; an inner
    // join would find no row and lose the name of the opening user too.
    if (AbreSQL(*q,
                " select ua.usu_002 as nome_usuario_abertura ,  uf.usu_002 as nome_usuario_fechamento         from "
                "caixa c                                  join usuarios ua on ua.usu_001=c.id_usuario   left join "
                "usuarios uf on                      uf.usu_001=c.id_usuario_fechamento            where c.id_caixa = "
                ":caixa and c.id_empresa = :emp",
                {id_caixa, ProjetoAtual().iEmp})) {
        d.usuario_abertura = q->FieldByName("nome_usuario_abertura").AsString();
        d.usuario_fechamento = q->FieldByName("nome_usuario_fechamento").AsString();
    }
    d.data_abertura = FormatDateTime("dd/mm/yyyy", ProjetoAtual().dCaixaDataAbertura);
    d.hora_abertura = FormatDateTime("hh:mm", ProjetoAtual().dCaixaHoraAbertura);
    d.terminal = NomeComputador();
    // The amounts come from the fields as typed, not from the database, so this has to run before
    // anything resets them.
    d.dinheiro = Valor(edValorDinheiro);
    d.cartao = Valor(edValorCartao);
    d.cheque = Valor(edValorCheque);
    d.outros = Valor(edValorOutros);
    d.observacao = mmObservacao->toPlainText().toStdString();
    d.data_hora = FormatDateTime("dd/mm/yyyy hh:nn", Clock::Now());
    // The totals are queried at closing only; an opening passes an empty list.
    const std::vector<TotalFormaPagamento> totais =
        d.fechamento ? TotaisFormaPagamento(id_caixa, ProjetoAtual().iEmp) : std::vector<TotalFormaPagamento>{};
    // Setting 1 selects the tagged text for a receipt printer; any other value, including a
    // missing one, prints the ticket as a report and leaves TextoTicket as it was.
    if (LerOpcaoXML("CXMODOIMPCAIXA", ArquivoConfiguracao(), 0) != 1) {
        ImprimeRelatorioTicketCaixa(RelatorioAberturaFechamentoCaixa(d, totais), titulo);
        return;
    }
    TextoTicket = TextoTicketAberturaFechamento(d, totais);
    // The qualification is needed: inside the class the plain name finds the member function with
    // the same name, not the printing service.
    vantre::ImprimeTicket("CAIXA", TextoTicket);
}

// Common ending of both confirmations, called only after the commit. Tag is set before accept, so
// it is already in place when the dialog ends and the caller goes on.
void TfrmCaixaAberturaFechamento::Conclui() {
    RecarregaCaixa();
    Tag = 1;
    accept();
    if (TfrmMenu* m = frmMenu()) m->tmStatusTimer();
}

// Builds the ticket line by line from the record alone, without database or screen, so the same
// data gives the same text.
std::string TextoTicketAberturaFechamento(const DadosTicketCaixa& d, const std::vector<TotalFormaPagamento>& totais) {
    const std::string regra(42, '-');
    std::vector<std::string> l;
    // The opening tag shares its line with the rule, and the cutting tag at the end shares the
    // date's line, so neither adds a line of its own.
    l.push_back("</zera>" + regra);
    l.push_back(AlinhaTexto(d.titulo, "C", 42, " "));
    l.push_back(regra);
    l.push_back("DATA/HORA ABERTURA: " + d.data_abertura + " " + d.hora_abertura);
    l.push_back("USUARIO ABERTURA:   " + d.usuario_abertura);
    l.push_back("USUARIO FECHAMENTO: " + d.usuario_fechamento);
    l.push_back("TERMINAL:           " + d.terminal);
    l.push_back(regra);
    l.push_back("           VALOR INFORMADO                ");
    l.push_back(regra);
    // The label takes ten characters in each of these four lines, which puts the 18-wide amounts
    // in the same column.
    l.push_back("DINHEIRO: " + AlinhaTexto(Dinheiro(d.dinheiro), "D", 18, " "));
    l.push_back("CARTAO:   " + AlinhaTexto(Dinheiro(d.cartao), "D", 18, " "));
    l.push_back("CHEQUE:   " + AlinhaTexto(Dinheiro(d.cheque), "D", 18, " "));
    l.push_back("OUTROS:   " + AlinhaTexto(Dinheiro(d.outros), "D", 18, " "));
    l.push_back(regra);
    l.push_back("OBSERVACOES                               ");
    l.push_back(AlinhaTexto(d.observacao, "E", 44, " "));
    l.push_back(regra);
    // At an opening this block is skipped and totais is not looked at, whatever it holds.
    if (d.fechamento) {
        l.push_back("     TOTALIZADOR - FORMA DE PAGAMENTO     ");
        l.push_back("FORMA           E/S T.VENDA          VALOR");
        l.push_back("--------------- --- ----------- ----------");
        double soma = 0;
        for (const TotalFormaPagamento& t : totais) {
            // The widths 16, 3, 1, 11 and 11 add up to the 42 columns of the rule and match the
            // heading above.
            l.push_back(AlinhaTexto(t.desc_forma, "E", 16, " ") + AlinhaTexto(t.tipo_movimento, "C", 3, " ") + " " +
                        AlinhaTexto(t.tipo_venda, "E", 11, " ") + AlinhaTexto(Dinheiro(t.total_forma), "D", 11, " "));
            // The amount is added as it comes; "E" or "S" in tipo_movimento does not change its
            // sign here. Rows of 60 and 50.5 give 110.50.
            soma += t.total_forma;
        }
        l.push_back("                              -----------");
        l.push_back("TOTAL:" + AlinhaTexto(Dinheiro(soma), "D", 35, " "));
        l.push_back(regra);
    }
    l.push_back("DATA: " + d.data_hora + "</corte_total>");
    std::string texto;
    // The break is placed before each line except the first, so the text does not end with one
    // after the cutting tag.
    for (size_t i = 0; i < l.size(); ++i) texto += (i ? "\r\n" : "") + l[i];
    return texto;
}

}  // namespace vantre
