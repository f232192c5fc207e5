/*
 * Turns the filter widgets into a query over the company's incoming invoices and runs the
 * operator's actions on the selected row. Supplier and CFOP codes are first resolved into
 * cod_fornecedor_filtro and cfop_filtro; btPesquisarClick gathers these with the other filters for
 * AbreNotasEntrada and reloads the grid. The grid and the actions share qrNotaEntrada, so an
 * action calls Selecionada() before it reads the id, number or status. Deleting, posting and
 * reversing are left to functions that take the invoice id, and the list is searched again
 * afterwards.
 */
#include "invoices/uControleNotaFiscalEntrada.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "invoices/LancamentoNotaEntrada.h"
#include "invoices/ListaNotas.h"
#include "invoices/uDetalheNota.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/BuscaDescricaoCodigo.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

void Aviso(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }
// Only an explicit Yes counts; whatever else the dialog returns is taken as a refusal.
bool Pergunta(const std::string& texto) {
    return MessageBox(texto, "Atenção", DialogIcon::Question, DialogButtons::YesNo) == DialogResult::Yes;
}

// The import screen is found by this name among the registered screens, so this code needs no
// include of it; the button is hidden when nothing is registered under the name.
constexpr const char* kTelaImportacao = "TfrmControleNotaFiscalEntradaImportacao";

}  // namespace

// The SQL text and the values in `p` grow side by side. The values carry no names, so each clause
// and its value must be added together and in the same order.
bool AbreNotasEntrada(TQuery& q, const FiltroNotasEntrada& f, int id_empresa) {
    // A column name cannot be a query parameter, so it is joined into the text; it can only be one
    // of these two literals.
    const std::string coluna = f.por_emissao ? "ne.data_emissao" : "ne.data_entrada";
    // The left joins keep an invoice whose supplier or CFOP has no matching row. A status other
    // than 0 or 1 gives a null `status`.
    std::string sql =
        "select ne.id_nota_entrada, ne.id_fornecedor, f.razao_social as nome_fornecedor, ne.serie, ne.numero, ne.cfop,"
        " ne.valor_total, ne.valor_desconto, ne.valor_base_icms, ne.valor_icms, ne.id_situacao, ne.data_entrada,"
        " case ne.id_situacao when 0 then 'EM DIGITAÇÃO' when 1 then 'LANÇADA' end as status"
        " from nota_entrada ne"
        " left join fornecedor f on f.id_fornecedor = ne.id_fornecedor and f.id_empresa = ne.id_empresa"
        " left join cfop c on c.cfop_codigo = ne.cfop"
        " where ne.id_empresa = :emp and " +
        coluna + " >= :data_inicio and " + coluna + " < :data_fim";
    // The upper bound is midnight after the last day and is compared with `<`: for a final date of
    // 31/03 it is 01/04 00:00, so an entry stamped 31/03 23:59 is still listed.
    VariantArray p{id_empresa, DateOf(f.data_inicial), DateOf(f.data_final) + 1.0};
    if (f.cod_fornecedor != 0) {
        sql += " and ne.id_fornecedor = :forn";
        p.push_back(f.cod_fornecedor);
    }
    // The combo's index is one above the stored status: index 1 asks for id_situacao 0 and index 2
    // for 1. Index 0 adds no clause, and neither does -1, when nothing is chosen.
    if (f.situacao == 1 || f.situacao == 2) {
        sql += " and ne.id_situacao = :sit";
        p.push_back(f.situacao - 1);
    }
    if (f.cfop != 0) {
        sql += " and ne.cfop = :cfop";
        // The column holds text, as its join with cfop_codigo shows, so 5102 is sent as the string
        // "5102".
        p.push_back(IntToStr(f.cfop));
    }
    sql += " order by ne.data_entrada, ne.numero";
    return AbreSQL(q, sql, p);
}

TfrmControleNotaFiscalEntrada::TfrmControleNotaFiscalEntrada(QWidget* owner) : TfrmModelo(owner) {
    // Comes before any widget is built, so a refusal leaves nothing half made. The user obtained
    // here is the default for postings and reversals and is handed on to the editor and the import
    // screen.
    if (!ConfirmacaoSenha("b_acesso_nfe", id_usuario_nota)) Abort();
    setObjectName("frmControleNotaFiscalEntrada");
    setWindowTitle(Q("Nota Fiscal de Entrada"));

    auto* v = new QVBoxLayout(pnPrincipal);
    TFiltrosListaNota filtros(this, v);
    // The entries of this list and of cbSituacao are read back by position in btPesquisarClick and
    // AbreNotasEntrada, so reordering them changes what is searched.
    cbTipoData = filtros.Lista("cbTipoData", {"Entrada", "Emissão"});
    dtInicial = filtros.Data("dtInicial");
    dtFinal = filtros.Data("dtFinal");
    cbSituacao = filtros.Lista("cbSituacao", {"Todas", "Em digitação", "Lançada"});
    edFornecedor =
        filtros.Codigo("edFornecedor", 10, btBuscaFornecedor, "btBuscaFornecedor", lbFornecedor, "lbFornecedor");
    edCFOP = filtros.Codigo("edCFOP", 4, btBuscaCFOP, "btBuscaCFOP", lbCFOP, "lbCFOP");
    filtros.Campo("Data:", cbTipoData);
    filtros.Campo("Inicial", dtInicial);
    filtros.Campo("Final", dtFinal);
    filtros.Campo("Situação:", cbSituacao);
    filtros.Campo("Fornecedor:", edFornecedor);
    filtros.Junto(btBuscaFornecedor);
    filtros.Junto(lbFornecedor);
    filtros.Campo("CFOP:", edCFOP);
    filtros.Junto(btBuscaCFOP);
    filtros.Junto(lbCFOP);
    btFiltrar = filtros.Filtrar();

    // Must exist before the grid, which is given a reference to it.
    qrNotaEntrada = CriaQuery();
    cxGrid1 = GradeNotas(this, v, *qrNotaEntrada,
                         {{"numero", "Número", 80, {}, {}},
                          {"serie", "Série", 50, {}, {}},
                          {"data_entrada", "Data de Entrada", 100, Qt::AlignCenter, "dd/mm/yyyy"},
                          {"nome_fornecedor", "Fornecedor", 240, {}, {}},
                          {"cfop", "CFOP", 60, {}, {}},
                          {"valor_total", "Valor Total", 90, {}, "#,##0.00"},
                          {"valor_desconto", "Valor Desconto", 90, {}, "#,##0.00"},
                          {"valor_base_icms", "Base ICMS", 90, {}, "#,##0.00"},
                          {"valor_icms", "ICMS", 80, {}, "#,##0.00"},
                          {"status", "Status", 110, {}, {}}});

    btSair = AdicionaBotao("btSair", Q("Sair"));
    btImportarXML = AdicionaBotao("btImportarXML", Q("Importar XML"));
    btEstornaNota = AdicionaBotao("btEstornaNota", Q("Estorna Nota"));
    btLancarNota = AdicionaBotao("btLancarNota", Q("Lançar Nota"));
    btAlterar = AdicionaBotao("btAlterar", Q("Alterar"));
    btExcluir = AdicionaBotao("btExcluir", Q("Excluir"));
    btIncluir = AdicionaBotao("btIncluir", Q("Incluir"));
    btImportarXML->setVisible(TelaRegistrada(kTelaImportacao));

    // Exceptions must not leave a Qt slot, so the actions run inside RunGuarded. The member
    // pointer lets one wrapper serve all the buttons that have a plain parameterless action.
    auto liga = [this](QAbstractButton* b, void (TfrmControleNotaFiscalEntrada::*acao)()) {
        connect(b, &QAbstractButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btIncluir, &TfrmControleNotaFiscalEntrada::btIncluirClick);
    liga(btAlterar, &TfrmControleNotaFiscalEntrada::btAlterarClick);
    liga(btExcluir, &TfrmControleNotaFiscalEntrada::btExcluirClick);
    liga(btLancarNota, &TfrmControleNotaFiscalEntrada::btLancarNotaClick);
    liga(btEstornaNota, &TfrmControleNotaFiscalEntrada::btEstornaNotaClick);
    liga(btImportarXML, &TfrmControleNotaFiscalEntrada::btImportarXMLClick);
    liga(btBuscaFornecedor, &TfrmControleNotaFiscalEntrada::btBuscaFornecedorClick);
    liga(btBuscaCFOP, &TfrmControleNotaFiscalEntrada::btBuscaCFOPClick);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btPesquisarClick(); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btAlterarClick(); }); });
    // editingFinished comes on Enter or when the field loses focus, not at each key, so a
    // half-typed code is not looked up.
    connect(edFornecedor, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edFornecedorExit(); }); });
    connect(edCFOP, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCFOPExit(); }); });

    // The period has to be set before the first search, which reads both date fields.
    DefineMesAtual(dtInicial, dtFinal);
    btPesquisarClick();
    resize(1100, 600);
}

TfrmControleNotaFiscalEntrada::~TfrmControleNotaFiscalEntrada() = default;

// The supplier and CFOP come from the resolved codes, not from the text in their fields, so a code
// that is still being typed does not affect the search.
bool TfrmControleNotaFiscalEntrada::btPesquisarClick() {
    FiltroNotasEntrada f;
    f.por_emissao = cbTipoData->currentIndex() == 1;
    auto data = [](const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); };
    f.data_inicial = data(dtInicial->date());
    f.data_final = data(dtFinal->date());
    f.situacao = cbSituacao->currentIndex();
    f.cod_fornecedor = cod_fornecedor_filtro;
    f.cfop = cfop_filtro;
    const bool achou = AbreNotasEntrada(*qrNotaEntrada, f, ProjetoAtual().iEmp);
    // Reloaded also when nothing was found; otherwise the grid would go on showing the rows of the
    // previous search.
    cxGrid1->Model().Reload();
    return achou;
}

bool TfrmControleNotaFiscalEntrada::Selecionada() { return NotaSelecionada(*qrNotaEntrada, *cxGrid1); }

// These three read the query's current record, so they need a Selecionada() that returned true.
int TfrmControleNotaFiscalEntrada::IdNota() const { return qrNotaEntrada->FieldByName("id_nota_entrada").AsInteger(); }
int TfrmControleNotaFiscalEntrada::Situacao() const { return qrNotaEntrada->FieldByName("id_situacao").AsInteger(); }
int TfrmControleNotaFiscalEntrada::Numero() const { return qrNotaEntrada->FieldByName("numero").AsInteger(); }

void TfrmControleNotaFiscalEntrada::btIncluirClick() {
    // Id 0 asks for a new invoice, where btAlterarClick passes the selected one. The list is
    // searched again however the editor was closed.
    TfrmDetalheNotaFiscalEntrada editor(this, id_usuario_nota, 0);
    ExibeModal(editor, "TfrmDetalheNotaFiscalEntrada");
    btPesquisarClick();
}

void TfrmControleNotaFiscalEntrada::btAlterarClick() {
    if (!Selecionada()) return;
    TfrmDetalheNotaFiscalEntrada editor(this, id_usuario_nota, IdNota());
    ExibeModal(editor, "TfrmDetalheNotaFiscalEntrada");
    btPesquisarClick();
}

void TfrmControleNotaFiscalEntrada::btImportarXMLClick() {
    // The button is hidden without this screen, but the method is public and can be called
    // directly, so the registration is tested again.
    if (TelaRegistrada(kTelaImportacao)) AbreTelaModal(kTelaImportacao, this, {id_usuario_nota});
    btPesquisarClick();
}

void TfrmControleNotaFiscalEntrada::btExcluirClick() {
    if (!Selecionada()) return;
    // This status is the one the list last read. Testing it spares a pointless question, while the
    // result of ExcluiNotaEntrada decides which message is shown in the end.
    if (Situacao() != 0) {
        Aviso("Esta nota já foi lançada, não será possível sua exclusão!");
        return;
    }
    if (!Pergunta(Format("Confirma a exclusão da nota %d?", {Numero()}))) return;
    // Posted at another workstation meanwhile: not deleted.
    Aviso(ExcluiNotaEntrada(IdNota()) ? "Nota excluída com sucesso!"
                                      : "Esta nota já foi lançada, não será possível sua exclusão!");
    btPesquisarClick();
}

bool TfrmControleNotaFiscalEntrada::LancarNota(int id_nota_entrada, int usuario_mov) {
    return LancaNotaEntrada(id_nota_entrada, usuario_mov == 0 ? id_usuario_nota : usuario_mov);
}

bool TfrmControleNotaFiscalEntrada::EstornaNota(int id_nota_entrada, int usuario_mov) {
    return EstornaNotaEntrada(id_nota_entrada, usuario_mov == 0 ? id_usuario_nota : usuario_mov);
}

// The order inside the condition matters: posting starts only after a Yes, and success is
// announced only when LancarNota returns true. Once a row is selected the list is searched again
// on each path, refusals included.
void TfrmControleNotaFiscalEntrada::btLancarNotaClick() {
    if (!Selecionada()) return;
    if (Situacao() != 0) {
        Aviso("Esta nota já foi lançada!");
    } else if (Pergunta(Format("Confirma o lançamento dos itens em estoque e contas a pagar da nota %d?", {Numero()})) &&
               LancarNota(IdNota(), 0)) {
        Aviso("Nota itens em estoque e contas a pagar lançados com sucesso!");
    }
    btPesquisarClick();
}

void TfrmControleNotaFiscalEntrada::btEstornaNotaClick() {
    if (!Selecionada()) return;
    // Compared with 1 and not with 0, so any status other than posted is refused.
    if (Situacao() != 1) {
        Aviso("Esta nota não foi lançada, não será possível estorno!");
        return;
    }
    if (Pergunta(Format("Confirma o estorno da nota %d?", {Numero()})) && EstornaNota(IdNota(), 0))
        Aviso("Nota estornada com sucesso!");
    btPesquisarClick();
}

void TfrmControleNotaFiscalEntrada::edFornecedorExit() {
    // Keeps the filter code in step with the field and its label. The company in the query stops
    // an equal code of another company from matching.
    BuscaDescricaoCodigo(cod_fornecedor_filtro, edFornecedor, lbFornecedor,
                         "select razao_social from fornecedor where id_fornecedor=:id and id_empresa=:emp",
                         {ProjetoAtual().iEmp}, "Fornecedor", false);
}

void TfrmControleNotaFiscalEntrada::edCFOPExit() {
    // The filter code is an integer and cfop_codigo is text, hence the cast in the query.
    BuscaDescricaoCodigo(cfop_filtro, edCFOP, lbCFOP, "select cfop_descricao from cfop where cfop_codigo=:cfop::text",
                         {}, "CFOP", false);
}

void TfrmControleNotaFiscalEntrada::btBuscaFornecedorClick() {
    edFornecedor->setFocus();
    Variant v;
    // Only suppliers with id_situacao 4 are offered here. A code typed by hand is looked up
    // without that condition, so invoices of other suppliers can still be filtered.
    if (!PesquisaRegistro(this,
                          "select id_fornecedor, nome_fantasia, razao_social, cnpj, fn_situacoes(id_situacao) as status"
                          " from fornecedor ",
                          ArrayInt({0, 1, 2, 3, 4}),
                          ArrayStr({"Código", "Nome Fantasia", "Razão social", "CNPJ", "Status"}), 0, 1,
                          " id_situacao=4 and id_empresa=" + std::to_string(ProjetoAtual().iEmp), v))
        return;
    // Setting the text from code does not emit editingFinished, so the lookup is called by hand;
    // without it the label and the filter would keep the previous supplier.
    edFornecedor->setText(QString::fromStdString(v.AsString()));
    edFornecedorExit();
}

void TfrmControleNotaFiscalEntrada::btBuscaCFOPClick() {
    edCFOP->setFocus();
    Variant v;
    if (!PesquisaRegistro(this, "select cfop_codigo, cfop_descricao from cfop", ArrayInt({0, 1}),
                          ArrayStr({"CFOP", "Descrição"}), 0, 0, " substring(cfop_codigo,1,1) in ('5','6') ", v))
        return;
    edCFOP->setText(QString::fromStdString(v.AsString()));
    edCFOPExit();
}

}  // namespace vantre
