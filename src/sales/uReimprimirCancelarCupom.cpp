/*
 * Finds closed sales by date and other filters, then reprints, issues the fiscal document of,
 * cancels or hands back the chosen one. Mode "C" turns the screen into the cancellation one and
 * leaves out sales with a fiscal document. Each search collects the filters and reopens qrVendas,
 * which the grid shows, and LinhaSelecionada must place the dataset on the grid's row before a
 * handler reads its fields. A listed row can be out of date, so issuing and cancelling check the
 * sale again in the database under a lock before they act. Tag, id_venda and the dialog result
 * tell the caller what was chosen.
 */
#include "sales/uReimprimirCancelarCupom.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <iterator>
#include <utility>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "sales/SqlVenda.h"
#include "sales/uPDVFechamento.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/uMemo.h"
#include "shell/venda/EmissaoFiscal.h"
#include "shell/venda/uCancelamento.h"
#include "shell/venda/uVenda.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The kinds of the "Tipo de Venda" filter after "Todos", in its order.
const TTipoVenda kTiposFiltro[] = {TTipoVenda::tvMesa, TTipoVenda::tvDelivery, TTipoVenda::tvBalcao,
                                   TTipoVenda::tvComanda, TTipoVenda::tvPDV};

// The closings of the range are found by company and time (encerravenda_emissao_idx), each sale's
// cash movements by sale; the distinct rows are one per status of the shifts they went into.
std::string SqlVendas() {
    // The inner joins leave out a closing whose sale has no cash movement, while the left joins
    // keep sales without a customer or a table. The text ends inside the where clause, so the
    // caller can append further conditions and then the order.
    return "select distinct v.ven_001 as id_venda, v.emp_001 as id_empresa,"
           " cast(e.enc_002 as date) as data_emissao, cast(e.enc_002 as time(0)) as hora_emissao,"
           " v.numero_cupom, v.ven_009 as valor, v.sit_001 = 2 as venda_cancelada, " +
           SqlTextoTipoVenda("v.ven_024") +
           " as tipo_venda, cl.cli_002 as nome_cliente, v.ven_038 as chave_acesso, v.ven_034 as chave_cancelamento,"
           " v.ven_024, cx.id_situacao as situacao_caixa, v.tipofiscal,"
           " case when coalesce(v.tipofiscal, '') <> '' then 'SIM' else 'NÃO' end as fiscal,"
           " case v.ven_024 when 'M' then coalesce(m.mes_002, '')"
           "  when 'C' then 'COMANDA ' || coalesce(cast(v.ven_026 as varchar), '') else '' end as descricao_mesa_comanda"
           " from encerravenda e"
           " join venda v on v.emp_001 = e.emp_001 and v.ven_001 = e.ven_001"
           " join caixaitem ci on ci.id_empresa = v.emp_001 and ci.id_venda = v.ven_001"
           " join caixa cx on cx.id_empresa = ci.id_empresa and cx.id_caixa = ci.id_caixa"
           " left join clientes cl on cl.cli_001 = v.cli_001 and cl.emp_001 = v.emp_001"
           " left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001"
           " where e.emp_001 = :id_empresa and e.enc_002 >= :data1 and e.enc_002 <= :data2 and v.ven_004 is not null";
}

// A typed sale id or receipt: digits that fit the column; false for anything else.
bool NumeroDigitado(const std::string& texto, int& numero) {
    const std::string t = Trim(texto);
    // Nine digits at most: 999999999 still fits a 32-bit integer, whose limit is 2147483647, and
    // ten digits might not. On a refusal numero keeps its earlier value.
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    numero = StrToInt(t);
    return true;
}

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

// Builds the search by appending one condition for each filter in use, pushing each value as its
// placeholder is added. A filter that cannot match sets nada instead of raising an error, and the
// query then opens empty with its usual columns.
void AbreVendasReimpressao(TQuery& q, const FiltroVendasReimpressao& f, int id_empresa) {
    std::string sql = SqlVendas();
    // The closing time includes the hour, so the upper limit is moved one day on. Without it, a
    // search for a single day would stop at that day's first instant.
    VariantArray parametros{id_empresa, f.data_inicial, f.data_final + 1.0};
    bool nada = f.data_final < f.data_inicial;
    // A sale with a fiscal document would be refused by RecusaCancelamento, so the cancellation
    // list does not offer it.
    if (f.modo_cancelamento) sql += " and (v.tipofiscal is null or v.tipofiscal = '') ";
    if (f.situacao == 1) sql += " and v.sit_001 = 1 ";
    if (f.situacao == 2) sql += " and v.sit_001 = 2 ";
    if (f.tipo > 0 && f.tipo <= int(std::size(kTiposFiltro)))
        sql += " and v.ven_024 = '" + CodigoTipoVenda(kTiposFiltro[f.tipo - 1]) + "' ";
    int numero = 0;
    if (!Trim(f.cod_venda).empty()) {
        // With a text such as "12a" the placeholder and a number are still added, so the
        // parameters keep matching the text, and the final "and false" empties the result.
        nada = nada || !NumeroDigitado(f.cod_venda, numero);
        sql += " and v.ven_001 = :ven_001 ";
        parametros.push_back(numero);
    }
    if (!Trim(f.cupom).empty()) {
        nada = nada || !NumeroDigitado(f.cupom, numero);
        sql += " and v.numero_cupom = :numero_cupom ";
        parametros.push_back(numero);
    }
    if (nada) sql += " and false ";
    AbreSQL(q, sql + " order by v.ven_001 ", parametros);
}

// An empty answer means the sale may be cancelled. The order of the tests decides which reason is
// told, and atualiza, which may be null, says whether the list should be searched again. A sale
// both fiscal and cancelled gives the fiscal message with no new search, while one just cancelled
// asks for it, because the row shown may be old.
std::string RecusaCancelamento(const SituacaoCancelamento& s, bool* atualiza) {
    if (atualiza) *atualiza = false;
    if (s.crediario_pago) return "Esta venda possui crediário pago.\rNão é permitido excluir!";
    if (s.fiscal) return "Documento fiscal emitido!";
    if (atualiza) *atualiza = true;
    if (s.cancelada) return "Esta venda já foi cancelada!";
    if (!s.caixa_aberto) return "O caixa desta venda não encontra-se aberto!";
    if (atualiza) *atualiza = false;
    return {};
}

// Reads the facts for RecusaCancelamento while locking the instalments and the open shifts. Row
// locks last until the transaction ends, so this has to run inside the one that cancels; outside
// it they would be released as soon as each statement finished. A sale that is not found leaves
// fiscal and cancelada at their initial values.
SituacaoCancelamento SituacaoCancelamentoAtual(int id_venda) {
    const int emp = ProjetoAtual().iEmp;
    SituacaoCancelamento s;
    TQuery q;
    // A payment of an instalment under way is waited for, and none lands before the cancellation
    // commits.
    AbreSQL(q,
            "select data_pagamento is not null as pago from creceber where id_empresa = :emp and id_venda = :venda"
            " for update",
            {emp, id_venda});
    // Paid and unpaid instalments are both fetched, so the unpaid ones are locked as well. A
    // filter for paid ones in the query would leave the others free to be paid meanwhile. One paid
    // instalment is enough to set the flag.
    for (q.First(); !q.Eof(); q.Next()) s.crediario_pago = s.crediario_pago || q.FieldByName("pago").AsBoolean();
    // An open shift of the sale's movements stays open (its closing waits) until the cancellation's
    // reversals are in it.
    s.caixa_aberto = AbreSQL(q,
                             "select c.id_caixa from caixa c where c.id_empresa = :emp and c.id_situacao = 4 and"
                             " c.id_caixa in (select ci.id_caixa from caixaitem ci where ci.id_empresa = :emp2 and"
                             " ci.id_venda = :venda) for share",
                             {emp, emp, id_venda});
    if (AbreSQL(q,
                "select coalesce(tipofiscal, '') <> '' as fiscal, sit_001 = 2 as cancelada from venda"
                " where emp_001 = :emp and ven_001 = :venda",
                {emp, id_venda})) {
        s.fiscal = q.FieldByName("fiscal").AsBoolean();
        s.cancelada = q.FieldByName("cancelada").AsBoolean();
    }
    return s;
}

// ---- The screen ----

TfrmReimpressaoCupom::TfrmReimpressaoCupom(QWidget* sender, const std::string& Modo, bool somente_confirma)
    : QDialog(sender), modo(Modo), somente_confirma_(somente_confirma) {
    setObjectName("frmReimpressaoCupom");
    setProperty("classe", "TfrmReimpressaoCupom");
    setProperty("id_venda", 0);
    const bool cancelamento = modo == "C";
    setWindowTitle(cancelamento ? Q("Cancelar Venda (Caixa Atual)") : Q("Reimprimir Cupom Não Fiscal "));

    const std::string cfg = ArquivoConfiguracao();
    // A key that is absent counts as off. NFC-e needs both of its keys. SAT and NFC-e can both be
    // on, and then SAT wins in PreparaEmissao and in btEmitirFiscalClick.
    nfce_contingencia = LerLogicoXML("CKNFCEEMITIREMCONTINGENCIA", cfg, false);
    venda_sat = LerLogicoXML("CKUTILIZASAT", cfg, false);
    venda_nfce = LerLogicoXML("CKUTILIZANFE", cfg, false) && LerLogicoXML("CKATIVARNFCE", cfg, false);
    venda_ecf = LerLogicoXML("CKUTILIZAECF", cfg, false);

    auto* v = new QVBoxLayout(this);
    auto* filtros = new QGridLayout;
    auto rotulo = [&](const char* texto, int coluna) { filtros->addWidget(new QLabel(Q(texto), this), 0, coluna); };
    dtpDataInicial = new QDateEdit(this);
    dtpDataInicial->setObjectName("dtpDataInicial");
    dtpDataFinal = new QDateEdit(this);
    dtpDataFinal->setObjectName("dtpDataFinal");
    for (QDateEdit* d : {dtpDataInicial, dtpDataFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd/MM/yyyy");
    }
    // Digits only, as many as a sale id or a receipt number holds.
    auto digitos = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        // The same limit as NumeroDigitado. The validator also accepts an empty text, which stands
        // for no filter.
        e->setMaxLength(9);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
        return e;
    };
    edCupom = digitos("edCupom");
    edCodVenda = digitos("edCodVenda");
    cbSituacao = new QComboBox(this);
    cbSituacao->setObjectName("cbSituacao");
    // The position is what the search uses: 1 asks for status 1 and 2 for status 2, so the order
    // of these texts cannot change alone.
    for (const char* s : {"Todas", "Concluída", "Canceladas"}) cbSituacao->addItem(Q(s));
    cbTipoVenda = new QComboBox(this);
    cbTipoVenda->setObjectName("cbTipoVenda");
    for (const char* s : {"Todos", "Mesa", "Delivery", "Balcão", "Comanda", "PDV"}) cbTipoVenda->addItem(Q(s));
    btPesquisar = new QPushButton("Pesquisar", this);
    btPesquisar->setObjectName("btPesquisar");
    int coluna = 0;
    // Each pair takes one column, the label in row 0 and the box in row 1. After the six pairs
    // coluna is 6, where the search button goes.
    for (auto [texto, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Data Inicial", dtpDataInicial}, {"Data Final", dtpDataFinal}, {"Cupom", edCupom},
             {"Cód. Venda", edCodVenda}, {"Situação", cbSituacao}, {"Tipo de Venda", cbTipoVenda}}) {
        rotulo(texto, coluna);
        filtros->addWidget(w, 1, coluna++);
    }
    filtros->addWidget(btPesquisar, 1, coluna);
    v->addLayout(filtros);

    cxGrid1 = new TDataGrid(this);
    cxGrid1->setObjectName("cxGrid1");
    qrVendas = CriaQuery();
    v->addWidget(cxGrid1, 1);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](const char* nome, const char* caption) {
        auto* b = new QPushButton(Q(caption), this);
        b->setObjectName(nome);
        // In a dialog Qt makes push buttons candidates for the Enter key. Turning that off here
        // leaves btPesquisar as the candidate, so Enter in a filter box searches and does not
        // print or cancel.
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    btImprimir = botao("btImprimir", "Imprimir");
    btEmitirFiscal = botao("btEmitirFiscal", "Emitir NFC-e");
    btCancelarVenda = botao("btCancelarVenda", "Cancelar Venda");
    botoes->addStretch(1);
    btConfirma = botao("btConfirma", "Confirma");
    btSair = botao("btSair", "Sair");
    v->addLayout(botoes);
    btCancelarVenda->setVisible(cancelamento);
    btEmitirFiscal->setVisible(!cancelamento);
    btImprimir->setVisible(!cancelamento);
    // Has to come after the visibility set by the mode, which would otherwise show some of these
    // buttons again.
    if (somente_confirma_) SomenteConfirma();

    const DateParts hoje = DecodeDateTime(Clock::Now());
    dtpDataInicial->setDate(QDate(hoje.Year, hoje.Month, hoje.Day));
    dtpDataFinal->setDate(QDate(hoje.Year, hoje.Month, hoje.Day));
    cxGrid1->SetColumnsFitWidth(true);
    cxGrid1->SetDataSet(*qrVendas);
    cxGrid1->SetColumns({{"id_venda", "Cód. Venda", 80, {}, {}},
                         {"data_emissao", "Dt. Emissão", 90, Qt::AlignCenter, "dd/mm/yyyy"},
                         {"hora_emissao", "H. Emissão", 70, Qt::AlignCenter, "hh:nn"},
                         {"numero_cupom", "Nº Cupom", 80, {}, {}},
                         {"valor", "Valor", 90, {}, "#,##0.00"},
                         {"tipo_venda", "Tipo", 90, {}, {}},
                         {"descricao_mesa_comanda", "Mesa / Comanda", 150, {}, {}},
                         {"fiscal", "Fiscal", 60, Qt::AlignCenter, {}}});
    // The style is read from the row's own data at each call, so it follows the results of a new
    // search without being set again.
    cxGrid1->Model().SetRowStyle([this](int row) {
        return cxGrid1->Model().Value(row, "venda_cancelada").AsBoolean() ? TGridStyle::cxFundoVermelho
                                                                          : TGridStyle::None;
    });
    // The first search covers today, since both dates were just set to it. It runs outside
    // RunGuarded, so an exception here leaves the constructor and reaches whoever creates the
    // screen.
    btPesquisarClick();

    connect(btPesquisar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { btSairClick(); });
    connect(btImprimir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btImprimirClick(); }); });
    connect(btEmitirFiscal, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEmitirFiscalClick(); }); });
    connect(btCancelarVenda, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarVendaClick(); }); });
    resize(1000, 560);
}

TfrmReimpressaoCupom::~TfrmReimpressaoCupom() = default;

// The emission is looked at on each showing, before the window appears, so the caption and the
// button's visibility are settled by then.
void TfrmReimpressaoCupom::showEvent(QShowEvent* event) {
    PreparaEmissao();
    QDialog::showEvent(event);
}

void TfrmReimpressaoCupom::PreparaEmissao() {
    if (venda_sat) {
        btEmitirFiscal->setText("Emitir Sat");
        MsgCupom = "Sat Fiscal";
    } else if (venda_nfce) {
        btEmitirFiscal->setText("Emitir NFC-e");
        MsgCupom = "NFC-e";
    }
    // Offered only for a document the workstation issues and the installed emission can issue:
    // a button that can do nothing is not shown.
    const DocumentosEmissao docs = EmissaoFiscalAtual().Documentos();
    // SAT is tested first and alone: with both documents configured and an emission that issues
    // just NFC-e, the result is false and the button is hidden.
    const bool emite = venda_sat ? docs.sat : venda_nfce && docs.nfce;
    // isVisibleTo tells whether the button would show once the dialog does; isVisible would still
    // be false at this point. The button is hidden here and not shown again, so what the mode and
    // SomenteConfirma hid stays hidden.
    if (btEmitirFiscal->isVisibleTo(this) && !emite) btEmitirFiscal->setVisible(false);
}

// Leaves btConfirma and the double click as the ways to choose a sale. May also be called after
// the constructor, since it just hides buttons and sets the flag.
void TfrmReimpressaoCupom::SomenteConfirma() {
    somente_confirma_ = true;
    for (QPushButton* b : {btImprimir, btEmitirFiscal, btCancelarVenda, btSair}) b->setVisible(false);
}

// False means there is no row to act on. Otherwise the dataset stands on the grid's row, or on the
// first record when the grid has no current one, and the caller can read its fields.
bool TfrmReimpressaoCupom::LinhaSelecionada() {
    if (!qrVendas->Active() || qrVendas->IsEmpty()) return false;
    const int linha = cxGrid1->CurrentRow();
    qrVendas->SetRecNo(linha >= 0 ? linha : 0);
    return true;
}

void TfrmReimpressaoCupom::btPesquisarClick() {
    auto data = [](const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); };
    FiltroVendasReimpressao f;
    f.data_inicial = data(dtpDataInicial->date());
    f.data_final = data(dtpDataFinal->date());
    f.modo_cancelamento = modo == "C";
    f.situacao = cbSituacao->currentIndex();
    f.tipo = cbTipoVenda->currentIndex();
    f.cod_venda = edCodVenda->text().toStdString();
    f.cupom = edCupom->text().toStdString();
    AbreVendasReimpressao(*qrVendas, f, ProjetoAtual().iEmp);
    // The query was reopened behind the grid, so the model must be reloaded before a row is
    // selected. An empty result selects none.
    cxGrid1->Model().Reload();
    if (qrVendas->RecordCount() > 0) cxGrid1->SetCurrentRow(0);
}

void TfrmReimpressaoCupom::btConfirmaClick() {
    if (!LinhaSelecionada()) {
        MessageBox("Não existe Venda selecionado", "Alerta", DialogIcon::Warning);
        return;
    }
    // This is a notice and not a refusal: a cancelled sale is still handed back to the caller.
    if (qrVendas->FieldByName("venda_cancelada").AsBoolean())
        MessageBox("Esta Venda cancelada!", "Atenção", DialogIcon::Information);
    id_venda = qrVendas->FieldByName("id_venda").AsInteger();
    // The id is left both in the field and as a Qt property, which can be read without knowing
    // this class.
    setProperty("id_venda", id_venda);
    Tag = 1;
    done(1);
}

void TfrmReimpressaoCupom::btSairClick() {
    Tag = 0;
    done(2);
}

void TfrmReimpressaoCupom::btImprimirClick() {
    if (!LinhaSelecionada()) {
        MessageBox("Não existe Venda selecionado", "Alerta", DialogIcon::Warning);
        return;
    }
    if (qrVendas->FieldByName("venda_cancelada").AsBoolean()) {
        MessageBox("Não é possível reimprimir este cupom pois a venda foi cancelada!", "Atenção",
                   DialogIcon::Information);
    } else {
        // The closing screen is created but not shown, and it prints the receipt from the closed
        // sale. Its constructor raises EAbort when it refuses the sale, after its own message, so
        // nothing more is told here.
        try {
            TfrmPDVFechamento fechamento(this, qrVendas->FieldByName("id_venda").AsInteger(), false, 0);
            fechamento.ReimpressaoCupom();
        } catch (const EAbort&) {
            // The closing screen told why it could not open the sale.
        }
    }
    // Reached after a print, after a refused reprint and for a cancelled sale. The screen closes
    // as with "Sair", so the caller does not take the row as a choice.
    Tag = 0;
    done(2);
}

void TfrmReimpressaoCupom::btEmitirFiscalClick() {
    if (!LinhaSelecionada()) return;
    const int venda = qrVendas->FieldByName("id_venda").AsInteger();
    const int emp = ProjetoAtual().iEmp;
    const std::string cancelada = "Venda cancelada não pode emitir " + MsgCupom + ".";
    // A quick answer from the listed row, before the question is asked. The same test is made
    // again below on the sale read from the database.
    if (qrVendas->FieldByName("venda_cancelada").AsBoolean()) {
        MessageBox(cancelada, "Atenção", DialogIcon::Error);
        return;
    }
    if (MessageBox("Deseja realmente emitir " + MsgCupom + "?", "Atenção", DialogIcon::Question, DialogButtons::YesNo,
                   DialogResult::No) != DialogResult::Yes)
        return;
    {
        // One emission of the sale at a time, across workstations: the check of what the sale holds
        // and the call stand under the sale's hold, so two of them never both pass the check.
        TBloqueioVenda bloqueio(ConexaoPadrao(), emp, venda);
        // Waits at most espera_bloqueio_ms for the sale. If another holder keeps it longer, the
        // refusal is shown and nothing is issued.
        if (!bloqueio.Bloqueia(espera_bloqueio_ms)) {
            MostraRecusaVenda(EVendaRecusada(false));
            return;
        }
        TQuery q;
        if (!AbreSQL(q, "select * from venda where ven_001 = :idvenda and emp_001 = :emp", {venda, emp})) return;
        // Read after the hold was obtained, so a document issued by another workstation during the
        // wait is found here and a second one is not requested.
        if (!Trim(q.FieldByName("tipofiscal").AsString()).empty()) {
            MessageBox("Arquivo fiscal já emitido para esta venda", "Atenção", DialogIcon::Information);
            return;
        }
        if (q.FieldByName("sit_001").AsInteger() == svCancelada) {
            MessageBox(cancelada, "Atenção", DialogIcon::Error);
            return;
        }
        // The emission shows its own results.
        try {
            EmissaoFiscal& emissao = EmissaoFiscalAtual();
            if (venda_sat) {
                int codigoRet = 0;
                std::string mensagem;
                emissao.AutorizarCFe(venda, emp, codigoRet, mensagem);
            } else {
                // The workstation's contingency option chooses the offline operation in place of
                // the normal one.
                emissao.AutorizarNFCe(venda, emp, nfce_contingencia ? opNfceOffLine : opNfceNormal);
            }
        } catch (const EAbort&) {
            // Handlers are tried in order, so this one must stay first: EAbort passes on
            // unchanged, while the errors below are thrown again with "Error: " in front.
            throw;
        } catch (const Exception& e) {
            throw Exception("Error: " + e.Message());
        } catch (const std::exception& e) {
            throw Exception(std::string("Error: ") + e.what());
        }
    }
    // Runs after the inner block has ended and bloqueio has gone out of scope. The earlier returns
    // skip it and leave the list as it was.
    btPesquisarClick();
}

// Refuses early from the listed row, then asks for the right, the password and the reason, and
// leaves the cancellation to CancelaVenda. The lambda given to it repeats the test on locked data,
// because the sale may change while the user types. The order keeps the user from being asked for
// a password for a sale that cannot be cancelled.
void TfrmReimpressaoCupom::btCancelarVendaClick() {
    // 1.
    if (!LinhaSelecionada()) {
        btPesquisarClick();
        return;
    }
    const int venda = qrVendas->FieldByName("id_venda").AsInteger();
    // 2 to 5: what the selected row shows, and the paid instalments.
    SituacaoCancelamento s;
    {
        TQuery q;
        // The list does not carry the instalments, so they are asked for here. AbreSQL's answer
        // tells whether a paid one was found, and no lock is taken at this stage.
        s.crediario_pago = AbreSQL(q,
                                   "select id_creceber from creceber where id_empresa= :emp and id_venda= :id_venda"
                                   " and data_pagamento is not null",
                                   {ProjetoAtual().iEmp, venda});
    }
    s.fiscal = !Trim(qrVendas->FieldByName("tipofiscal").AsString()).empty();
    s.cancelada = qrVendas->FieldByName("venda_cancelada").AsBoolean();
    // Status 4 is the open shift, the same value SituacaoCancelamentoAtual looks for.
    s.caixa_aberto = qrVendas->FieldByName("situacao_caixa").AsInteger() == 4;
    bool atualiza = false;
    if (const std::string motivo = RecusaCancelamento(s, &atualiza); !motivo.empty()) {
        MessageBox(motivo, "Atenção", DialogIcon::Information);
        // A new search is made just for the reasons that suggest an old row, a sale already
        // cancelled or a shift no longer open.
        if (atualiza) btPesquisarClick();
        return;
    }
    // 6, 7.
    const std::string direito = DireitoCancelamento(qrVendas->FieldByName("ven_024").AsString());
    // The right depends on the kind of sale in ven_024. An empty one means there is none to ask
    // for, so the password is not requested.
    if (direito.empty()) {
        MessageBox("Sem permissão para cancelar esse tipo de venda!", "Atenção", DialogIcon::Warning);
        btPesquisarClick();
        return;
    }
    int usuario = 0;
    // usuario is filled by the password confirmation and then handed to CancelaVenda, so the
    // cancellation carries the user who confirmed it.
    if (!ConfirmacaoSenha(direito, usuario)) {
        btPesquisarClick();
        return;
    }
    // 8.
    std::string justificativa;
    SolicitaJustificativa("Justificativa para cancelamento de Venda", "Cancelamento de venda", "Cancelamento de venda",
                          justificativa);
    // Trimmed before the test, so a reason made of blanks counts as none. The cancellation then
    // stops with nothing changed.
    justificativa = Trim(justificativa);
    if (justificativa.empty()) {
        MessageBox("É necessário uma justificativa!", "Atenção", DialogIcon::Information);
        return;
    }
    // 9. The sale is read again, and once more with its row locked, before anything is reversed.
    CancelaVenda(venda, usuario, justificativa, true, true, true, nullptr, "sit_001 = 1",
                 [venda] { return RecusaCancelamento(SituacaoCancelamentoAtual(venda)); });
    // 10.
    btPesquisarClick();
}

}  // namespace vantre
