/*
 * Lists the fiscal sales of a period and lets the operator reprint, e-mail, send, consult or
 * cancel the selected one. AbreVendasSAT builds the query from the screen's filter, and its status
 * column decides which NFC-e may be sent or consulted. Most actions call Selecionada first, which
 * moves the dataset to the grid's row, and then read the sale from the dataset. Cancelling deals
 * with the fiscal document first and with the sale after it, so a failure between the two leaves a
 * sale that can still be cancelled on a second try. The list is searched again after actions that
 * may change it.
 */
#include "fiscal/emission/uConsVendaSAT.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/GerarNFCe.h"
#include "fiscal/emission/uGeradorECF.h"
#include "fiscal/emission/uGeradorSAT.h"
#include "fiscal/printing/cfe/DAZaSATExtratoFortes.h"
#include "fiscal/sat/DAZaSAT.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/CamposPeriodo.h"
#include "shell/forms/RadioGroup.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uMemo.h"
#include "shell/tools/uEnvioEmail.h"
#include "shell/venda/BloqueioVenda.h"
#include "shell/venda/uCancelamento.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace fs = std::filesystem;

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// Restored by the destructor, so a failure cannot leave the wait cursor on. The handlers keep it
// in an inner scope that ends before a message is shown.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

// One row per sale and shift status (the other columns are the sale's: the rows are told apart by
// those three alone). The age of an offline NFC-e is the server's time less its issue, exactly:
// 24 hours is neither "less" nor "more".
constexpr const char* kSqlVendasSAT =
    "select distinct on (v.ven_037, v.ven_001, cx.id_situacao) v.ven_001 as id_venda, v.emp_001 as id_empresa, v.ven_037::date as data_emissao,"
    " v.ven_037 as hora_emissao, coalesce(v.ven_039, v.numero_cupom) as nro_cupom, v.ven_009 as valor,"
    " (v.ven_034 is not null or v.sit_001 = 2) as sat_cancelado, v.sit_001 as situacao_venda,"
    " case v.ven_024 when 'M' then 'Mesa' when 'B' then 'Balcão' when 'C' then 'Comanda' when 'D' then 'Delivery'"
    " else 'Outro' end as tipo_venda,"
    " coalesce(c.cli_002, 'CONSUMIDOR') as nome_cliente, v.ven_038 as chave_acesso,"
    " v.ven_034 as chave_cancelamento, v.ven_024, cx.id_situacao as situacao_caixa, v.tipofiscal,"
    " v.nfce_contingencia, v.nfce_contingencia_enviada, v.ven_036 as serie_nfce, v.ven_039 as numero_nfce,"
    " coalesce(v.ven_041, 0) as codigo_retorno,"
    " case when v.sit_001 = 2 then 5"
    " when v.tipofiscal = 'ECF' then 1"
    " when v.tipofiscal in ('SAT', 'MFE') then 2"
    " when v.tipofiscal = 'NFCE' and v.ven_041 in (100, 150) then 2"
    " when v.tipofiscal = 'NFCE' and v.ven_041 = 107 and localtimestamp - v.ven_037 < interval '24 hours' then 3"
    " when v.tipofiscal = 'NFCE' and v.ven_041 = 107 and localtimestamp - v.ven_037 > interval '24 hours' then 4"
    " when v.tipofiscal = 'NFCE' and v.ven_041 = 103 then 6"
    // 217, and a document kept after the authority refused its number: to be issued again.
    " when v.tipofiscal = 'NFCE' and v.ven_041 in (217, 102, 206, 256, 563, 539, 613) then 7"
    " else 0 end as status_envio_sefaz"
    " from venda v"
    " join caixaitem ci on ci.id_venda = v.ven_001 and ci.id_empresa = v.emp_001"
    " join caixa cx on cx.id_caixa = ci.id_caixa and cx.id_empresa = ci.id_empresa"
    " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " where v.emp_001 = :id_empresa and v.ven_038 is not null and v.ven_037 >= :data1 and v.ven_037 < :data2";

// A LIKE pattern that finds the text anywhere, its own wildcards taken literally.
std::string PadraoContem(const std::string& texto) {
    // The backslash is the escape character of LIKE in PostgreSQL, so it is escaped too. The text
    // "50%" becomes "%50\%%", which finds names containing "50%" and not every name with "50".
    std::string p = "%";
    for (char c : texto) {
        if (c == '\\' || c == '%' || c == '_') p += '\\';
        p += c;
    }
    return p + "%";
}

// An empty text is not a number, so a caller that goes on to convert has at least one digit.
bool SoDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The codes of an NFC-e whose number went elsewhere (voided, used by another document, denied):
// there is nothing left to void.
bool NumeroSemInutilizacao(int codigo) {
    // Used after a refused send: for these codes the operator is not told to void the number.
    switch (codigo) {
        case 102: case 206: case 256: case 563: case 539: case 613:
        case 110: case 301: case 302: case 303: return true;
        default: return false;
    }
}

void Aviso(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Warning); }
void Informa(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

// Runs `f`; any failure raised again as `prefixo` + its message.
template <class F>
auto ComPrefixo(const char* prefixo, F&& f) -> decltype(f()) {
    // The abort is caught first so that it passes on unchanged: it stands for a silent stop, and a
    // prefix would turn it into an ordinary error with a message.
    try {
        return f();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(std::string(prefixo) + MensagemParaOperador(e.what()));
    }
}

// Why "Enviar" does nothing for a document of `status` (its answer code `codigo`).
std::string MotivoSemEnvio(int status, int codigo) {
    // The status is the number worked out by the list's query. Values 3, 4 and 7 do not come here,
    // since MEnviarClick sends those; what is left for the default is a status without a rule of
    // its own, explained by its answer code.
    switch (status) {
        case 1: return "Este documento é um cupom de ECF: ele não é enviado à SEFAZ.";
        case 2: return "Este documento já está autorizado.";
        case 5: return "A venda deste documento está cancelada.";
        case 6:
            return "A NFC-e já foi enviada e aguarda o retorno da SEFAZ: use \"Consultar\" para obter a resposta.";
        default:
            return Format("A situação desta NFC-e (código de retorno %d) não permite um novo envio.", {codigo});
    }
}

// The receipt of the CF-e file on the roll report (280 wide, margins 2, 0, 2): printed after the
// printer dialog, or written as the PDF `pdf`.
void ExtratoCFe(const std::string& arquivo, const std::string& pdf) {
    TDAZaSAT sat;
    TDAZaSATExtratoFortes extrato;
    extrato.LarguraBobina = 280;
    extrato.MargemSuperior = 2;
    extrato.MargemEsquerda = 0;
    extrato.MargemDireita = 2;
    extrato.MostraPreview = !pdf.empty();
    extrato.MostraSetup = true;
    if (!pdf.empty()) {
        extrato.SetNomeDocumento(pdf);
        extrato.Filtro = fiPDF;
    }
    sat.SetExtrato(&extrato);
    // The object `sat` keeps a pointer to `extrato`, which is destroyed before it. This guard is
    // declared last and so runs first, detaching the report while both still exist, also when
    // loading or printing fails.
    struct Desliga {
        TDAZaSAT& s;
        ~Desliga() { s.SetExtrato(nullptr); }
    } desliga{sat};
    sat.CFe.LoadFromFile(arquivo);
    sat.ImprimirExtrato();
}

}  // namespace

void AbreVendasSAT(TQuery& q, const FiltroVendasSAT& f, int id_empresa) {
    std::string sql = kSqlVendasSAT;
    // The end is the midnight after the last day, compared with "<": a period ending on 31 March
    // takes sales up to, but not including, 1 April at 00:00. Each condition added below pushes
    // its value in the same order as its placeholder.
    VariantArray p{id_empresa, DateOf(f.data_inicial), DateOf(f.data_final) + 1.0};
    const std::string cupom = Trim(f.cupom);
    if (!cupom.empty()) {
        // Nine digits are the limit because 999999999 still fits an int and ten digits might not.
        // Any other text cannot be a coupon number, so the search gives an empty list instead of
        // an error.
        if (SoDigitos(cupom) && cupom.size() <= 9) {
            sql += " and v.numero_cupom = :cupom";
            p.push_back(std::stoi(cupom));
        } else {
            sql += " and false";
        }
    }
    const std::string cliente = Trim(f.cliente);
    if (!cliente.empty()) {
        // The condition is on the customer's own name, not on the "CONSUMIDOR" shown in its place,
        // so sales without a customer drop out of a search by name.
        sql += " and c.cli_002 like :cliente";
        p.push_back(PadraoContem(cliente));
    }
    // The numbers are the positions in the screen's situation group. The contingency option covers
    // more than the offline code 107: 103 and 217 are included.
    switch (f.situacao) {
        case 1: sql += " and v.ven_041 in (100, 150)"; break;
        case 2: sql += " and v.sit_001 = 2"; break;
        case 3: sql += " and v.ven_041 in (103, 107, 217)"; break;
        default: break;
    }
    // The index is the position in the screen's sale type group, 1 for "M" and 2 for "D", so the
    // two orders have to change together. Position 0 means no filter, and the guard keeps its null
    // from being read.
    static const char* const tipos[] = {nullptr, "M", "D", "B", "C", "P"};
    if (f.tipo_venda > 0 && f.tipo_venda < 6) {
        sql += " and v.ven_024 = :tipo_venda";
        p.push_back(std::string(tipos[f.tipo_venda]));
    }
    static const char* const fiscais[] = {"SAT", "NFCE", "ECF", "MFE"};
    sql += " and v.tipofiscal = :tipo_fiscal";
    // Unlike the other filters this one has no "all": the list shows one document type at a time,
    // and a position outside the table falls back to SAT.
    p.push_back(std::string(fiscais[f.tipo_fiscal >= 0 && f.tipo_fiscal < 4 ? f.tipo_fiscal : 0]));
    // PostgreSQL requires the order to begin with the columns of "distinct on", so these three
    // must stay the same, and first, if the sort is changed.
    sql += " order by v.ven_037, v.ven_001, cx.id_situacao";
    q.Preparada = true;
    AbreSQL(q, sql, p);
}

double TotalSATEmitidos(TDateTime data_inicial, TDateTime data_final, int id_empresa) {
    double total = 0;
    // Depends on the period and the company alone: the screen's other filters do not change it,
    // nor does the situation of a sale. The coalesce gives 0 for a period without sales, where sum
    // would give null.
    BuscaValorFloat(total,
                    "select coalesce(sum(ven_009), 0) from venda where emp_001 = :emp and ven_037 >= :d1"
                    " and ven_037 < :d2 and tipofiscal = 'SAT'",
                    {id_empresa, DateOf(data_inicial), DateOf(data_final) + 1.0}, "", false);
    return total;
}

// 3 and 7 read the same to the operator but are sent differently: 3 is an offline document to
// transmit, 7 one to be issued again.
std::string TextoStatusEnvio(int status) {
    switch (status) {
        case 1: return "NÃO SE APLICA";
        case 2: return "AUTORIZADA";
        case 3: return "NÃO ENVIADA";
        case 4: return "PRAZO VENCIDO";
        case 5: return "CANCELADA";
        case 6: return "ENVIADA";
        case 7: return "NÃO ENVIADA";
        default: return "";
    }
}

// ---- The screen ----------------------------------------------------------------------------

namespace {

// The status text beside the code, for the grid.
class StatusEnvioSource : public RowSource {
public:
    // Passes the dataset through and adds one column after its last, whose text is worked out from
    // the status code when the grid asks for it. Its index equals the dataset's field count, which
    // is why the methods compare with that.
    explicit StatusEnvioSource(TDataSet& ds) : ds_(ds) {}
    int FieldCount() const override { return ds_.FieldCount() + 1; }
    const TFieldDef& FieldDef(int field) const override {
        // Static because the method returns a reference, which must stay valid after the call.
        static const TFieldDef def{"envio_sefaz", TFieldType::String};
        return field < ds_.FieldCount() ? ds_.FieldDef(field) : def;
    }
    int FetchedRows() const override { return ds_.FetchedRows(); }
    bool AtEnd() const override { return ds_.AtEnd(); }
    int Fetch(int count) override { return ds_.Fetch(count); }
    void Reset() override { ds_.Reset(); }
    void SetCurrentRow(int row) override { ds_.SetCurrentRow(row); }
    Variant Value(int row, int field) const override {
        if (field < ds_.FieldCount()) return ds_.Value(row, field);
        // The code is looked up by name, so the query's columns can be reordered. A dataset
        // without that column gives an empty text.
        const int f = ds_.FieldIndex("status_envio_sefaz");
        return f < 0 ? Variant(std::string()) : Variant(TextoStatusEnvio(ds_.Value(row, f).AsInteger()));
    }

private:
    DataSetRowSource ds_;
};

}  // namespace

TfrmConsVendaSAT::TfrmConsVendaSAT(QWidget* sender) : TfrmPadrao(sender) {
    setObjectName("frmConsVendaSAT");
    setWindowTitle(Q("Consulta de vendas Fiscais"));
    act_confirmar->hide();
    act_cancelar->hide();
    auto* v = new QVBoxLayout(Corpo());

    auto* filtros = new QGroupBox(Corpo());
    auto* g = new QGridLayout(filtros);
    CriaCamposPeriodo(filtros, g, 0, 0, dtpDataInicial, dtpDataFinal);
    g->addWidget(new QLabel(Q("Nº Cupom"), filtros), 0, 4);
    edCupom = new QLineEdit(filtros);
    edCupom->setObjectName("edCupom");
    // Matches the nine digits that AbreVendasSAT accepts for a coupon number.
    edCupom->setMaxLength(9);
    g->addWidget(edCupom, 0, 5);
    g->addWidget(new QLabel(Q("Cliente"), filtros), 1, 0);
    edCliente = new QLineEdit(filtros);
    edCliente->setObjectName("edCliente");
    edCliente->setMaxLength(100);
    g->addWidget(edCliente, 1, 1, 1, 5);
    // In the three groups the position of an option is what Filtro hands to the query, so adding
    // or moving an option means changing the switch or table in AbreVendasSAT as well.
    rgSituacao = new TRadioGroup(Q("Situação"), {{"Todas", "0"}, {"Emitidas", "1"}, {"Canceladas", "2"},
                                                 {"Em contingência", "3"}}, 4, filtros);
    rgSituacao->setObjectName("rgSituacao");
    rgSituacao->DefineValor("0");
    g->addWidget(rgSituacao, 2, 0, 1, 6);
    rgTipoVenda = new TRadioGroup(Q("Tipo de Venda"), {{"Todos", "0"}, {"Mesa", "1"}, {"Delivery", "2"},
                                                       {"Balcão", "3"}, {"Comanda", "4"}, {"PDV", "5"}}, 6, filtros);
    rgTipoVenda->setObjectName("rgTipoVenda");
    rgTipoVenda->DefineValor("0");
    g->addWidget(rgTipoVenda, 3, 0, 1, 6);
    rgTipoFiscal = new TRadioGroup(Q("Tipo Fiscal"), {{"SAT", "0"}, {"NFCe", "1"}, {"ECF", "2"}, {"MFE", "3"}}, 4,
                                   filtros);
    rgTipoFiscal->setObjectName("rgTipoFiscal");
    rgTipoFiscal->DefineValor("0");
    g->addWidget(rgTipoFiscal, 4, 0, 1, 6);
    btPesquisar = new QPushButton(Q("Pesquisar"), filtros);
    btPesquisar->setObjectName("btPesquisar");
    g->addWidget(btPesquisar, 4, 6);
    v->addWidget(filtros);

    qrVendasSAT = CriaQuery();
    cxGrid2 = new TDataGrid(Corpo());
    cxGrid2->setObjectName("cxGrid2");
    // The grid reads through the same dataset the actions use, so a row number in the grid is also
    // a record number there; Selecionada relies on this.
    cxGrid2->SetSource(std::make_unique<StatusEnvioSource>(*qrVendasSAT));
    cxGrid2->SetColumns({{"id_venda", "Cód. Venda", 80, {}, {}},
                         {"data_emissao", "Dt. Emissão", 90, Qt::AlignCenter, "dd/mm/yyyy"},
                         {"hora_emissao", "H. Emissão", 90, Qt::AlignCenter, "hh:nn"},
                         {"nro_cupom", "Nº Cupom", 80, {}, {}},
                         {"valor", "Valor", 90, {}, "R$ #,##0.00"},
                         {"tipo_venda", "Tipo", 80, {}, {}},
                         {"nome_cliente", "Cliente", 220, {}, {}},
                         {"envio_sefaz", "Envio à SEFAZ", 130, {}, {}}});
    cxGrid2->Model().SetRowStyle([this](int row) { return cxGrid2DBTableView1StylesGetContentStyle(row); });
    v->addWidget(cxGrid2, 1);

    auto* dados = new QGroupBox(Q("Dados do cupom"), Corpo());
    auto* dl = new QGridLayout(dados);
    dl->addWidget(new QLabel(Q("Chave de acesso"), dados), 0, 0);
    lbChaveAcesso = new QLabel(dados);
    lbChaveAcesso->setObjectName("lbChaveAcesso");
    lbChaveAcesso->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dl->addWidget(lbChaveAcesso, 0, 1);
    dl->addWidget(new QLabel(Q("Chave de cancelamento"), dados), 1, 0);
    lbChaveCancelamento = new QLabel(dados);
    lbChaveCancelamento->setObjectName("lbChaveCancelamento");
    lbChaveCancelamento->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dl->addWidget(lbChaveCancelamento, 1, 1);
    v->addWidget(dados);

    auto* rodape = new QHBoxLayout;
    auto* quadrado = new QLabel(Corpo());
    quadrado->setFixedSize(16, 16);
    quadrado->setStyleSheet("background-color: #FFC8C8; border: 1px solid #C08080;");
    rodape->addWidget(quadrado);
    rodape->addWidget(new QLabel(Q("Cupom cancelado"), Corpo()));
    rodape->addStretch(1);
    rodape->addWidget(new QLabel(Q("Total de SAT emitidos"), Corpo()));
    lbTotalSAT = new QLabel(Corpo());
    lbTotalSAT->setObjectName("lbTotalSAT");
    rodape->addWidget(lbTotalSAT);
    v->addLayout(rodape);

    auto* botoes = new QHBoxLayout;
    // Buttons enter the row in the order of the calls, so the stretch between two calls sets
    // "Sair" apart on the right. Without autoDefault, Enter in a filter field does not press one
    // of them.
    auto botao = [&](QPushButton*& b, const char* nome, const char* texto) {
        b = new QPushButton(Q(texto), Corpo());
        b->setObjectName(nome);
        b->setAutoDefault(false);
        botoes->addWidget(b);
    };
    botao(btImprimir, "btImprimir", "Imprimir");
    botao(btExcluir, "btExcluir", "Cancelar Cupom");
    botao(btInutilizacaoNFCe, "btInutilizacaoNFCe", "Inutilização");
    botao(btEnviarEmail, "btEnviarEmail", "Enviar por email");
    botao(btOpcoes, "btOpcoes", "Opções");
    botoes->addStretch(1);
    botao(btCancelar, "btCancelar", "Sair");
    v->addLayout(botoes);

    pmOpcoes = new QMenu(this);
    pmOpcoes->setObjectName("pmOpcoes");
    MConsultar = pmOpcoes->addAction(Q("Consultar"));
    MConsultar->setObjectName("MConsultar");
    MEnviar = pmOpcoes->addAction(Q("Enviar"));
    MEnviar->setObjectName("MEnviar");
    MEnviarContingencias = pmOpcoes->addAction(Q("Enviar Todos"));
    MEnviarContingencias->setObjectName("MEnviarContingencias");

    // The handlers let their failures rise. RunGuarded stops them here, because an exception must
    // not pass through Qt's event loop.
    auto liga = [this](QPushButton* b, void (TfrmConsVendaSAT::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    auto ligaMenu = [this](QAction* a, void (TfrmConsVendaSAT::*acao)()) {
        connect(a, &QAction::triggered, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btPesquisar, &TfrmConsVendaSAT::btPesquisarClick);
    liga(btImprimir, &TfrmConsVendaSAT::btImprimirClick);
    liga(btExcluir, &TfrmConsVendaSAT::btExcluirClick);
    liga(btInutilizacaoNFCe, &TfrmConsVendaSAT::btInutilizacaoNFCeClick);
    liga(btEnviarEmail, &TfrmConsVendaSAT::btEnviarEmailClick);
    liga(btOpcoes, &TfrmConsVendaSAT::btOpcoesClick);
    ligaMenu(MConsultar, &TfrmConsVendaSAT::MConsultarClick);
    ligaMenu(MEnviar, &TfrmConsVendaSAT::MEnviarClick);
    ligaMenu(MEnviarContingencias, &TfrmConsVendaSAT::MEnviarContingenciasClick);
    connect(pmOpcoes, &QMenu::aboutToShow, this, [this] { pmOpcoesPopup(); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(cxGrid2, &TDataGrid::CurrentRowChanged, this, [this](int) { MostraDadosCupom(); });

    PeriodoMesAtual(dtpDataInicial, dtpDataFinal);
    resize(1000, 680);
}

TfrmConsVendaSAT::~TfrmConsVendaSAT() = default;

void TfrmConsVendaSAT::showEvent(QShowEvent* event) {
    TfrmPadrao::showEvent(event);
    // The first search waits until the window is shown and is done once; showing the window again
    // keeps the operator's list.
    if (shown_) return;
    shown_ = true;
    RunGuarded([this] { btPesquisarClick(); });
    rgTipoFiscal->DefineValor("0");
}

FiltroVendasSAT TfrmConsVendaSAT::Filtro() const {
    FiltroVendasSAT f;
    f.data_inicial = dtpDataInicial->Date();
    f.data_final = dtpDataFinal->Date();
    f.cupom = edCupom->text().toStdString();
    f.cliente = edCliente->text().toStdString();
    // A group with nothing chosen gives a negative position, which is read as its first option.
    f.situacao = std::max(0, rgSituacao->Indice());
    f.tipo_venda = std::max(0, rgTipoVenda->Indice());
    f.tipo_fiscal = std::max(0, rgTipoFiscal->Indice());
    return f;
}

// The order matters: the query is opened, then the grid reloads from it, then a row is chosen. It
// also serves as the refresh after sending, consulting or cancelling, and brings the selection
// back to the first row.
void TfrmConsVendaSAT::btPesquisarClick() {
    const FiltroVendasSAT f = Filtro();
    const int empresa = ProjetoAtual().iEmp;
    AbreVendasSAT(*qrVendasSAT, f, empresa);
    cxGrid2->Model().Reload();
    if (cxGrid2->HasRows()) cxGrid2->SetCurrentRow(0);
    SatTotal = TotalSATEmitidos(f.data_inicial, f.data_final, empresa);
    lbTotalSAT->setText(QString::fromStdString(FormatFloat("##0.00", SatTotal)));
    // Called here as well as on a row change, because an empty list sets no current row and the
    // keys of the previous sale would stay on screen.
    MostraDadosCupom();
}

TGridStyle TfrmConsVendaSAT::cxGrid2DBTableView1StylesGetContentStyle(int row) const {
    // The grid may ask for the style of a row that the dataset no longer has, for instance between
    // a new search and the reload.
    if (!qrVendasSAT->Active() || row < 0 || row >= qrVendasSAT->RecordCount()) return TGridStyle::None;
    return cxGrid2->Model().Value(row, "sat_cancelado").AsBoolean() ? TGridStyle::cxFundoVermelho : TGridStyle::None;
}

// Must be called before the dataset's fields are read for an action: the grid's selection does not
// move the dataset by itself. It returns false for an empty or closed list; with no current row
// the first sale is taken.
bool TfrmConsVendaSAT::Selecionada() {
    if (!qrVendasSAT->Active() || qrVendasSAT->RecordCount() == 0) return false;
    const int row = cxGrid2->CurrentRow();
    qrVendasSAT->SetRecNo(row < 0 ? 0 : row);
    return true;
}

void TfrmConsVendaSAT::MostraDadosCupom() {
    // The values are read through the grid, so showing the keys does not move the dataset's
    // current record.
    const bool tem = qrVendasSAT->Active() && qrVendasSAT->RecordCount() > 0 && cxGrid2->CurrentRow() >= 0;
    lbChaveAcesso->setText(tem ? cxGrid2->CurrentValue("chave_acesso").AsString().c_str() : "");
    lbChaveCancelamento->setText(tem ? cxGrid2->CurrentValue("chave_cancelamento").AsString().c_str() : "");
}

// Rebuilds the path from the sale's type, issue date and key: a SAT sale of March 2024 is looked
// for in CFeVenda/2024/03 as "CFe", the key's digits and ".xml", an MFE sale under MFE/MFEVenda.
// The answer is empty when the key has no digits or there is no such file, so callers check for
// that alone.
std::string TfrmConsVendaSAT::ArquivoCFe() const {
    const std::string tipo = UpperCase(qrVendasSAT->FieldByName("tipofiscal").AsString());
    const DateParts d = DecodeDateTime(qrVendasSAT->FieldByName("data_emissao").AsDateTime());
    // The key goes into a file name: only its digits.
    std::string chave;
    for (char c : qrVendasSAT->FieldByName("chave_acesso").AsString())
        if (c >= '0' && c <= '9') chave += c;
    const std::string pasta = tipo == "MFE" ? "MFE/MFEVenda" : "CFeVenda";
    const std::string arquivo =
        ProgramFolder::File(Format("%s/%d/%.2d/CFe%s.xml", {pasta, d.Year, d.Month, chave}));
    std::error_code ec;
    return !chave.empty() && fs::is_regular_file(arquivo, ec) ? arquivo : std::string();
}

void TfrmConsVendaSAT::btImprimirClick() {
    if (!Selecionada()) return;
    if (qrVendasSAT->FieldByName("sat_cancelado").AsBoolean()) {
        Informa("Não é possível reimprimir pois este cupom foi cancelado!");
        return;
    }
    const std::string tipo = UpperCase(qrVendasSAT->FieldByName("tipofiscal").AsString());
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    if (tipo == "NFCE") {
        // A failure is raised again with the prefix and shown by the guard around the button.
        ComPrefixo("Error:", [&] {
            CursorEspera espera;
            GerarNFCe g;
            g.Imprimir(venda, ProjetoAtual().iEmp, false, "");
        });
    } else if (tipo == "SAT" || tipo == "MFE") {
        const std::string arquivo = ArquivoCFe();
        if (arquivo.empty()) {
            Informa("Não foi possível encontrar o arquivo do CFe!");
            return;
        }
        ExtratoCFe(arquivo, "");
    } else {
        Informa("Opção disponível apenas para SAT, NFCE ou MFE!");
    }
}

void TfrmConsVendaSAT::btExcluirClick() {
    if (!Selecionada()) return;
    // Searches again on whichever way out is taken, since another workstation may have changed the
    // sale. It runs after the last use of the selected record, which the search replaces.
    // RunGuarded is needed because an exception leaving a destructor would end the program.
    struct Atualiza {
        TfrmConsVendaSAT* t;
        ~Atualiza() { RunGuarded([this] { t->btPesquisarClick(); }); }
    } atualiza{this};
    if (qrVendasSAT->FieldByName("situacao_venda").AsInteger() == 2) {
        Informa("Este cupom já foi cancelado!");
        return;
    }
    if (qrVendasSAT->FieldByName("situacao_caixa").AsInteger() != 4) {
        Informa("O caixa dessa venda não encontra-se aberto!");
        return;
    }
    const std::string tipo = UpperCase(qrVendasSAT->FieldByName("tipofiscal").AsString());
    const bool documentoCancelado = !Trim(qrVendasSAT->FieldByName("chave_cancelamento").AsString()).empty();
    // A sale the document's cancellation could not be followed by: said before the document is touched.
    if (const std::string motivo =
            RecusaRecebimentosVenda(qrVendasSAT->FieldByName("id_venda").AsInteger(), ProjetoAtual().iEmp);
        !motivo.empty()) {
        Aviso(motivo);
        return;
    }
    // The right depends on the kind of sale (table, counter, delivery and so on). An empty name
    // means that there is no right to ask for, so the cancellation stops before the password.
    const std::string direito = DireitoCancelamento(UpperCase(qrVendasSAT->FieldByName("ven_024").AsString()));
    if (direito.empty()) {
        Aviso("Sem permissão para cancelar esse tipo de venda!");
        return;
    }
    int id_usuario = 0;
    if (!ConfirmacaoSenha(direito, id_usuario)) return;
    std::string justificativa;
    SolicitaJustificativa("Justificativa para cancelamento de Venda", "Cancelamento de venda", "Cancelamento de venda",
                          justificativa);
    // Counted in characters and without the blanks around the text: "não" counts 3 although it
    // takes 4 bytes in UTF-8. Fewer than 15 stops here, before the document or the sale is
    // touched.
    if (Utf8Length(Trim(justificativa)) < 15) {
        Informa("É necessário uma justificativa com  mais 15 caracteres!");
        return;
    }
    // A document cancelled by a run that was cut before the sale: only the sale is left to cancel.
    if (documentoCancelado) {
        CancelaSomenteVenda(id_usuario, justificativa);
        return;
    }
    CancelaDocumento(id_usuario, justificativa);
}

// The closing step of the cancellation paths, reached once the document is cancelled, was found
// cancelled, or was refused by the authority. Its result tells whether the sale itself was
// cancelled.
bool TfrmConsVendaSAT::CancelaSomenteVenda(int id_usuario, const std::string& justificativa) {
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    return CancelaVenda(venda, id_usuario, justificativa, true, true, true);
}

// Chooses the path by document type: ECF and SAT/MFE ask a local device, and what remains is
// treated as NFC-e, whose path depends on whether it was authorised.
void TfrmConsVendaSAT::CancelaDocumento(int id_usuario, const std::string& justificativa) {
    const std::string tipo = UpperCase(qrVendasSAT->FieldByName("tipofiscal").AsString());
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    const int empresa = ProjetoAtual().iEmp;
    if (tipo == "ECF") {
        CancelaCupomECF(id_usuario, justificativa);
        return;
    }
    if (tipo == "SAT" || tipo == "MFE") {
        // Under the sale's hold and on the sale as it is now, not as the list read it: another
        // console may have cancelled it meanwhile, and the device is asked once.
        TBloqueioVenda bloqueio(ConexaoPadrao(), empresa, venda);
        if (!bloqueio.Bloqueia()) {
            Informa("Este cupom está sendo cancelado ou encerrado em outra estação!");
            return;
        }
        // Read after the hold is taken, so the answer cannot be out of date. Situation 2 means
        // there is nothing left to do; a filled ven_034 means that the document is already
        // cancelled and the sale alone remains.
        TQuery atual;
        AbreSQL(atual,
                "select sit_001, coalesce(ven_034, '') as ven_034 from venda where ven_001 = :venda and emp_001 = :emp",
                {venda, empresa});
        if (atual.FieldByName("sit_001").AsInteger() == 2) {
            Informa(kMsgCFeJaCancelado);
            return;
        }
        if (!Trim(atual.FieldByName("ven_034").AsString()).empty()) {
            CancelaSomenteVenda(id_usuario, justificativa);
            return;
        }
        GerarCFe g;
        bool ok = false;
        {
            CursorEspera espera;
            ok = g.Cancelar(venda, empresa);
        }
        // The sale follows only when the device has accepted. A document it reports as already
        // cancelled is told as information, anything else as a warning with the device's code.
        if (ok)
            CancelaSomenteVenda(id_usuario, justificativa);
        else if (g.mensagem == kMsgCFeJaCancelado)
            Informa(g.mensagem);
        else
            Aviso("Código erro SAT/MFE: " + IntToStr(g.codigoRet) + "\r\n" + g.mensagem);
        return;
    }
    // NFC-e
    // An offline document not authorised yet (never sent, or sent without an answer) has no
    // authorisation an event could cancel: it is sent first.
    const bool contingencia = qrVendasSAT->FieldByName("nfce_contingencia").AsBoolean();
    const int codigo = qrVendasSAT->FieldByName("codigo_retorno").AsInteger();
    // An offline sale with code 107 takes the path that sends first; once its code is 100 or 150
    // it is cancelled like a document issued online.
    if (contingencia && codigo != 100 && codigo != 150) {
        CancelaNFCeContingencia(id_usuario, justificativa);
        return;
    }
    CancelaNFCeAutorizada(id_usuario, justificativa);
}

// The fiscal printer's coupon, while it is that printer's last document; the sale follows.
void TfrmConsVendaSAT::CancelaCupomECF(int id_usuario, const std::string& justificativa) {
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    const int empresa = ProjetoAtual().iEmp;
    // Taken before the sale is read and kept in scope to the end of the method, so it covers the
    // coupon and the sale together.
    TBloqueioVenda bloqueio(ConexaoPadrao(), empresa, venda);
    if (!bloqueio.Bloqueia()) {
        Informa("Este cupom está sendo cancelado ou encerrado em outra estação!");
        return;
    }
    TQuery atual;
    AbreSQL(atual, "select sit_001, coalesce(ven_034, '') as ven_034 from venda where ven_001 = :venda and emp_001 = :emp",
            {venda, empresa});
    if (atual.FieldByName("sit_001").AsInteger() == 2) {
        Informa("Este cupom já foi cancelado!");
        return;
    }
    if (!Trim(atual.FieldByName("ven_034").AsString()).empty()) {
        CancelaSomenteVenda(id_usuario, justificativa);
        return;
    }
    bool ok = false;
    std::string mensagem;
    // Failures are turned into the message instead of rising, so an exception and a refusal by the
    // printer end in the same warning, with the sale left as it was.
    try {
        CursorEspera espera;
        GerarECF g;
        ok = g.Cancelar(venda, empresa);
        mensagem = g.mensagem;
    } catch (const std::exception& e) {
        mensagem = MensagemParaOperador(e.what());
    }
    if (ok)
        CancelaSomenteVenda(id_usuario, justificativa);
    else
        Aviso(mensagem);
}

void TfrmConsVendaSAT::CancelaNFCeAutorizada(int id_usuario, const std::string& justificativa) {
    // Declared outside the lambda because its message is needed after the call. If Cancelar
    // raises, ComPrefixo raises again and the sale is not touched.
    GerarNFCe g;
    const bool ok = ComPrefixo("Error:", [&] {
        CursorEspera espera;
        return g.Cancelar(qrVendasSAT->FieldByName("id_venda").AsInteger(), ProjetoAtual().iEmp, justificativa);
    });
    if (ok)
        CancelaSomenteVenda(id_usuario, justificativa);
    else
        Aviso("Não foi possível cancelar a NFC-e: \r\n" + g.mensagem);
}

// An offline NFC-e not authorised yet is sent first (a copy the authority already holds is
// consulted by the send): once authorised it is cancelled by its event; while
// it cannot be authorised the cancellation waits; refused for good, the sale is cancelled, the
// document kept and the operator told to void its number. Nothing is deleted.
void TfrmConsVendaSAT::CancelaNFCeContingencia(int id_usuario, const std::string& justificativa) {
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    const int empresa = ProjetoAtual().iEmp;
    const int numero = qrVendasSAT->FieldByName("numero_nfce").AsInteger();
    const int serie = qrVendasSAT->FieldByName("serie_nfce").AsInteger();
    GerarNFCe envio;
    bool enviada = false;
    // Two ways of failing to send end in this same text: an exception, and a connection failure
    // reported without one.
    auto semEnvio = [](const std::string& motivo) {
        Aviso("A NFC-e emitida em contingência precisa ser autorizada pela SEFAZ antes do cancelamento, e não pôde ser "
              "enviada agora:\r\n" +
              motivo + "\r\nNada foi cancelado. Tente novamente mais tarde.");
    };
    try {
        CursorEspera espera;
        enviada = envio.Autorizar(venda, empresa, opNfceOffLineEnviar);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        semEnvio(e.what());
        return;
    }
    // The authority out of reach: the document stays offline, pending.
    if (!enviada && !envio.falhaConexao.empty()) {
        semEnvio(envio.falhaConexao);
        return;
    }
    if (enviada) {
        // Sent does not mean authorised: with a code such as 103 the answer is still pending, so
        // the cancellation waits. Only 100 and 150 go on to the cancellation event.
        if (envio.codigoRet != 100 && envio.codigoRet != 150) {
            Aviso("A NFC-e emitida em contingência precisa ser autorizada pela SEFAZ antes do cancelamento, e ainda não "
                  "foi autorizada:\r\n" +
                  Format("Código: %d - %s", {envio.codigoRet, envio.mensagem.empty() ? envio.Motivo : envio.mensagem}) +
                  "\r\nNada foi cancelado. Tente novamente mais tarde.");
            return;
        }
        CancelaNFCeAutorizada(id_usuario, justificativa);
        return;
    }
    // Refused by the authority: there is no document to cancel.
    if (!CancelaSomenteVenda(id_usuario, justificativa)) return;
    std::string texto = "A NFC-e emitida em contingência foi rejeitada pela SEFAZ:\r\n" +
                        Format("Código: %d - %s", {envio.codigoRet, envio.mensagem.empty() ? envio.Motivo : envio.mensagem}) +
                        "\r\nA venda foi cancelada e o XML da NFC-e foi mantido.";
    // The advice to void needs a number to name, and is left out for codes that say the number was
    // already voided, used or denied.
    if (numero > 0 && !NumeroSemInutilizacao(envio.codigoRet))
        texto += Format("\r\nInutilize o número %d da série %d da NFC-e.", {numero, serie});
    Aviso(texto);
}

void TfrmConsVendaSAT::btInutilizacaoNFCeClick() {
    // The voiding screen is found by its registered name; where it is not registered the button
    // does nothing.
    if (TelaRegistrada("TfrmInutilizacaoNFCe")) AbreTelaModal("TfrmInutilizacaoNFCe", this, {std::string("NFCE")});
}

void TfrmConsVendaSAT::btEnviarEmailClick() {
    if (!Selecionada()) return;
    if (qrVendasSAT->FieldByName("sat_cancelado").AsBoolean()) {
        Informa("Não é possível enviar pois este cupom foi cancelado!");
        return;
    }
    const std::string pasta = ProgramFolder::File("tmp");
    CriaDiretorio(pasta);
    // The name is the same for each sale, so an earlier file is removed before a new one is made.
    // The check before the e-mail form then proves that this sale's PDF was written, and a cupom
    // of another sale cannot be attached.
    const std::string pdf = pasta + "/cupom.pdf";
    std::error_code ec;
    const std::string tipo = UpperCase(qrVendasSAT->FieldByName("tipofiscal").AsString());
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    if (tipo == "NFCE") {
        fs::remove(pdf, ec);
        GerarNFCe g;
        bool ok = false;
        {
            CursorEspera espera;
            ok = g.Imprimir(venda, ProjetoAtual().iEmp, true, pdf);
        }
        if (!ok) {
            Aviso("Código erro NFCe: " + IntToStr(g.codigoRet) + "\r\n" + g.mensagem);
            return;
        }
    } else if (tipo == "SAT" || tipo == "MFE") {
        const std::string arquivo = ArquivoCFe();
        if (arquivo.empty()) {
            Informa("Não foi possível encontrar o arquivo do CFe!");
            return;
        }
        fs::remove(pdf, ec);
        ExtratoCFe(arquivo, pdf);
    } else {
        Informa("Opção disponível apenas para SAT, NFCE ou MFE.");
        return;
    }
    if (!fs::is_regular_file(pdf, ec)) return;
    // Deletes the PDF when the method ends, which is after the modal e-mail form has closed and no
    // longer needs it. The error_code form of remove keeps the destructor from throwing.
    struct Apaga {
        std::string arquivo;
        ~Apaga() {
            std::error_code e;
            fs::remove(arquivo, e);
        }
    } apaga{pdf};
    const std::string mensagem = ProjetoAtual().sEmpRazaoSocial +
                                 "\r\n\r\nSegue anexo o arquivo de cupom fiscal referente à venda " +
                                 qrVendasSAT->FieldByName("nro_cupom").AsString() +
                                 "\r\n\r\nMensagem automática, não responda a este email";
    TfrmEnvioEmail envio(this, "", "Envio de cupom fiscal", mensagem, pdf, false);
    ExibeModal(envio, "TfrmEnvioEmail");
}

void TfrmConsVendaSAT::btOpcoesClick() {
    // The items are set before the menu is placed; the menu's own aboutToShow repeats this, with
    // the same result.
    pmOpcoesPopup();
    pmOpcoes->popup(btOpcoes->mapToGlobal(QPoint(0, btOpcoes->height())));
}

void TfrmConsVendaSAT::pmOpcoesPopup() {
    // Follows the option chosen in the filter at this moment, not the rows on screen: after a
    // change of type without a new search, the two can differ. The handlers check the sale's own
    // status again.
    const bool nfce = rgTipoFiscal->Indice() == 1;
    MEnviar->setEnabled(nfce);
    MEnviarContingencias->setEnabled(nfce);
    MConsultar->setEnabled(true);
}

void TfrmConsVendaSAT::MConsultarClick() {
    if (!Selecionada()) return;
    const int status = qrVendasSAT->FieldByName("status_envio_sefaz").AsInteger();
    // Status 6 is an NFC-e with code 103, received by the authority and waiting for its answer;
    // for the others there is no pending answer to fetch.
    if (status != 6) {
        Informa("Não é possível consultar este cupom!");
        return;
    }
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    ComPrefixo("Error: ", [&] {
        CursorEspera espera;
        GerarNFCe g;
        g.Autorizar(venda, ProjetoAtual().iEmp, opNfceConsultar);
    });
    // Reached when the consultation raised nothing; after a failure the list stays as it was.
    btPesquisarClick();
}

void TfrmConsVendaSAT::MEnviarClick() {
    if (!Selecionada()) return;
    const int status = qrVendasSAT->FieldByName("status_envio_sefaz").AsInteger();
    if (status != 3 && status != 4 && status != 7) {
        Informa("Não é possível enviar este cupom!\r\n" +
                MotivoSemEnvio(status, qrVendasSAT->FieldByName("codigo_retorno").AsInteger()));
        return;
    }
    const int venda = qrVendasSAT->FieldByName("id_venda").AsInteger();
    bool ok = false;
    GerarNFCe g;
    ComPrefixo("Error: ", [&] {
        CursorEspera espera;
        // Status 7 is issued again as a normal NFC-e, because its number was refused or it was not
        // transmitted. Status 3 and 4 are offline documents and are sent as they stand; 4, older
        // than 24 hours, is still tried.
        ok = g.Autorizar(venda, ProjetoAtual().iEmp, status == 7 ? opNfceNormal : opNfceOffLineEnviar);
    });
    if (!ok && !g.mensagem.empty()) Aviso(g.mensagem);
    btPesquisarClick();
}

// Gathers the pending documents of the current list, not of the whole database, so the period and
// filters on screen limit what is sent. The list is copied first, and the sending works on that
// copy rather than on the dataset being walked.
bool TfrmConsVendaSAT::EnviaNFCeContingencia(int& qtde_notas) {
    std::vector<NFCePendente> pendentes;
    TQuery& q = *qrVendasSAT;
    if (q.Active())
        for (q.First(); !q.Eof(); q.Next()) {
            auto valor = [&](const char* campo) { return q.FieldValue(campo); };
            const int status = valor("status_envio_sefaz").AsInteger();
            // The console sends the offline and refused documents; a document sent without an
            // answer is consulted on its own ("Consultar").
            if (status != 3 && status != 4 && status != 7) continue;
            pendentes.push_back({valor("id_venda").AsInteger(), valor("sat_cancelado").AsBoolean(),
                                 valor("chave_acesso").AsString(), status});
        }
    CursorEspera espera;
    TEmissaoFiscalVendas emissao;
    const bool ok = emissao.EnviaNFCeContingencia(pendentes, qtde_notas);
    // Kept whether or not the sending succeeded, so the log can be found after a failure as well.
    ArquivoLogEnvio = emissao.ArquivoLog();
    return ok;
}

void TfrmConsVendaSAT::MEnviarContingenciasClick() {
    if (!qrVendasSAT->Active() || qrVendasSAT->RecordCount() == 0) return;
    if (MessageBox("Confirma o envio das NFCe's em contingência à SEFAZ?", "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo) != DialogResult::Yes)
        return;
    // Filled by the call with the number of documents handled; 0 tells the operator that the
    // current search holds nothing to send.
    int qtde = 0;
    const bool ok = EnviaNFCeContingencia(qtde);
    if (qtde == 0) Informa("Nenhuma nota pendente para envio com esses critérios de busca!");
    if (ok) Informa("Notas enviadas à SEFAZ!");
    btPesquisarClick();
}

void TfrmConsVendaSAT::btCancelarClick() { reject(); }

}  // namespace vantre
