/*
 * Builds the list of outgoing invoices, runs its query and carries out the actions on the selected
 * row. Filtrar turns the widgets into a FiltroNotasSaida, AbreNotasSaida turns that into SQL with
 * parameters, and the grid shows the rows of qrNotaSaida. The actions read the invoice's id and
 * status from that query's current row, so Selecionada has to run before IdNota and Situacao.
 * Handlers such as btImprimirClick and ConsultaClick follow one path: check configuration and
 * selection, check the status, call the function that does the work, then reopen the list with
 * Filtrar(0).
 */
#include "invoices/uControleNotaFiscalSaida.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "invoices/EnvioNotaSaida.h"
#include "invoices/ImportarVenda.h"
#include "invoices/ListaNotas.h"
#include "fiscal/printing/danfe/DAZaNFeDANFeRL.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/ssl/FalhaTransporte.h"
#include "invoices/AcoesNotaSaida.h"
#include "invoices/CartaCorrecaoNFe.h"
#include "invoices/NFeSaida.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/forms/uMemo.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

// The hourglass while an action works, restored however it ends.
struct CursorEspera {
    // Qt keeps override cursors on a stack, so waits may nest as long as each push has exactly one
    // pop. A missing pop would leave the hourglass over the whole application.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

// Left joins keep an invoice in the list even when its client, CFOP or carrier row is missing;
// those columns then come back null. Client and carrier are matched by company as well as id, the
// CFOP by its code alone. The text ends before any "where", which AbreNotasSaida appends with a
// leading space. A status outside the case gives an empty text.
constexpr const char* kSqlLista =
    "select ns.id_nota_saida, ns.numero, ns.serie, ns.data_emissao, ns.data_saida, ns.data_cancelamento, ns.cfop,"
    " ns.valor_total, ns.valor_desconto, ns.valor_base_icms, ns.valor_icms, ns.id_situacao, ns.id_cliente,"
    " ns.finalidade, ns.chave_autorizacao, ns.tipo_consumidor, c.cli_002 as nome_cliente, c.email as email_cliente,"
    " cf.cfop_descricao, t.nome_fantasia as nome_transportador,"
    " case ns.id_situacao when 0 then 'Em digitação' when 11 then 'Autorizada' when 2 then 'Cancelada'"
    " when 12 then 'Enviada' when 13 then 'Inutilizada' when 14 then 'Denegada' else '' end as status"
    " from nota_saida ns"
    " left join clientes c on c.cli_001 = ns.id_cliente and c.emp_001 = ns.id_empresa"
    " left join cfop cf on cf.cfop_codigo = ns.cfop"
    " left join fornecedor t on t.id_fornecedor = ns.id_transportador and t.id_empresa = ns.id_empresa";

}  // namespace

// Appends one condition per active filter and pushes its value in the same order as the
// placeholders. With only the two dates and client 7 active, the conditions are :emp, :ini, :fim
// and :cli, and p holds the company, the first day, the day after the last, and 7. The company
// condition is present in every case, also when a single id is asked for.
bool AbreNotasSaida(TQuery& q, const FiltroNotasSaida& f, int id_empresa) {
    std::string sql = std::string(kSqlLista) + " where ns.id_empresa = :emp";
    VariantArray p{id_empresa};
    if (f.id_nota != 0) {
        sql += " and ns.id_nota_saida = :id";
        p.push_back(f.id_nota);
    } else {
        static const char* const colunas[] = {"ns.data_emissao", "ns.data_saida", "ns.data_cancelamento"};
        // A column name cannot be a bound parameter, so it is picked from the fixed array. An
        // index outside 0 to 2, such as the -1 of a combo box with nothing chosen, falls back to
        // the issue date. When filtering by cancellation date, invoices with a null date drop out,
        // because a comparison with null is not true.
        const std::string coluna = colunas[f.tipo_data >= 0 && f.tipo_data < 3 ? f.tipo_data : 0];
        // Whole days: the final date includes its day.
        if (f.tem_data_inicial) {
            sql += " and " + coluna + " >= :ini";
            p.push_back(DateOf(f.data_inicial));
        }
        if (f.tem_data_final) {
            sql += " and " + coluna + " < :fim";
            // Adding 1.0 moves the limit to midnight of the next day: a final date of 31/01
            // becomes "< 01/02 00:00", which still takes an invoice of 31/01 at 23:59.
            p.push_back(DateOf(f.data_final) + 1.0);
        }
        if (f.cod_cliente != 0) {
            sql += " and ns.id_cliente = :cli";
            p.push_back(f.cod_cliente);
        }
        // Maps the combo index to the stored status: 1 gives 0, 2 gives 11, 3 gives 2. Index 0
        // means all and never reaches the lookup. Invoices in status 12, 13 or 14 therefore appear
        // only when no status is chosen.
        static const int situacoes[] = {-1, 0, 11, 2};
        if (f.situacao > 0 && f.situacao < 4) {
            sql += " and ns.id_situacao = :sit";
            p.push_back(situacoes[f.situacao]);
        }
        if (!Trim(f.cfop).empty()) {
            sql += " and ns.cfop = :cfop";
            p.push_back(Trim(f.cfop));
        }
        // The "all" marker is 99 and not 0, because 0 is a real value of the column.
        if (f.finalidade != 99) {
            sql += " and ns.finalidade = :fin";
            p.push_back(f.finalidade);
        }
    }
    sql += " order by ns.data_emissao, ns.numero";
    // The log receives the statement with its placeholders, not the values bound to them.
    GravaLogSql("SqlNotaFiscal", {sql});
    return AbreSQL(q, sql, p);
}

// Reads the status and deletes inside the same transaction, and commits only after all the deletes
// have run, so an invoice is not left with part of its rows gone.
bool ExcluiNotaSaida(int id_nota, int id_empresa) {
    TTransacao t;
    int situacao = -1;
    // "for update" locks the invoice row until the transaction ends, so no other session can
    // change its status between this check and the deletes. An invoice that is not found and one
    // in another status give the same false.
    if (!BuscaValorInteiro(situacao,
                           "select id_situacao from nota_saida where id_nota_saida=:id and id_empresa=:emp for update",
                           {id_nota, id_empresa}, "", false) ||
        situacao != 0)
        return false;
    // The child tables come first and nota_saida last, the order that a foreign key to the parent
    // requires.
    for (const char* tabela : {"nota_saida_duplicata", "nota_saida_item", "nota_saida_doc_referenciado",
                               "nota_saida_pagamentos", "nota_saida"})
        ExecutaSQLParametros(std::string("delete from ") + tabela + " where id_nota_saida=:id and id_empresa=:emp",
                             {id_nota, id_empresa});
    t.Commit();
    return true;
}

// The order of the steps matters: the user is settled before any widget exists, the widgets and
// the query before the grid and the connections, and the period and the component's configuration
// before the first Filtrar.
TfrmControleNotaFiscalSaida::TfrmControleNotaFiscalSaida(QWidget* sender, int id_usuario) : TfrmModelo(sender) {
    setObjectName("frmControleNotaFiscalSaida");
    setWindowTitle(Q("Nota Fiscal"));
    // The resulting id is kept in id_usuario_nota, which is later handed to the calls that send,
    // print, cancel, consult, export and import.
    if (id_usuario != 0) {
        id_usuario_nota = id_usuario;
    } else {
        int identificado = 0;
        if (!ConfirmacaoSenha("b_acesso_nfe", identificado)) Abort();
        id_usuario_nota = identificado;
    }

    auto* v = new QVBoxLayout(pnPrincipal);
    TFiltrosListaNota filtros(this, v);
    // The order of the texts in the three combo boxes is part of the filter logic, since their
    // indexes are used directly: this one selects the date column, cbSituacao the status and
    // cbFinalidade the entry in the table inside Filtrar. Moving or inserting a text means
    // changing the matching array too.
    cbTipoData = filtros.Lista("cbTipoData", {"Emissão", "Saída", "Cancelamento"});
    dtInicial = filtros.Data("dtInicial");
    dtFinal = filtros.Data("dtFinal");
    cbSituacao = filtros.Lista("cbSituacao", {"Todas", "Em digitação", "Autorizada", "Cancelada"});
    // Codigo also fills in the button and label members passed to it, so it has to run before the
    // calls to Junto that place them.
    edCodCliente =
        filtros.Codigo("edCodCliente", 10, btBuscaCliente, "btBuscaCliente", lbNomeCliente, "lbNomeCliente");
    edCFOP = filtros.Codigo("edCFOP", 4, btBuscaCFOP, "btBuscaCFOP", lbDescricaoCFOP, "lbDescricaoCFOP");
    cbFinalidade = filtros.Lista("cbFinalidade", {"Todas", "Normal (Saída)", "Devolução (Saída)",
                                                  "Devolução (Entrada)", "Normal (Entrada)", "Garantia (Saída)"});
    filtros.Campo("Data", cbTipoData);
    filtros.Campo("Inicial", dtInicial);
    filtros.Campo("Final", dtFinal);
    filtros.Campo("Status", cbSituacao);
    filtros.Campo("Cliente", edCodCliente);
    filtros.Junto(btBuscaCliente);
    filtros.Junto(lbNomeCliente);
    filtros.Campo("CFOP", edCFOP);
    filtros.Junto(btBuscaCFOP);
    filtros.Junto(lbDescricaoCFOP);
    filtros.Campo("Finalidade", cbFinalidade);
    btFiltrar = filtros.Filtrar();

    // The query object must exist before the grid, which is built on it. Later searches reopen
    // this same object instead of replacing it. The column names below are those returned by
    // kSqlLista, including the aliases nome_cliente and status.
    qrNotaSaida = CriaQuery();
    cxGrid1 = GradeNotas(this, v, *qrNotaSaida,
                         {{"numero", "Número", 80, {}, {}},
                          {"serie", "Série", 50, {}, {}},
                          {"data_emissao", "Data emissão", 90, Qt::AlignCenter, "dd/mm/yyyy"},
                          {"nome_cliente", "Cliente", 220, {}, {}},
                          {"cfop", "CFOP", 60, {}, {}},
                          {"valor_total", "Valor Nota", 90, {}, "#,##0.00"},
                          {"valor_desconto", "Desconto", 80, {}, "#,##0.00"},
                          {"valor_base_icms", "Base ICMS", 90, {}, "#,##0.00"},
                          {"valor_icms", "ICMS", 80, {}, "#,##0.00"},
                          {"status", "Status", 100, {}, {}}});

    btSair = AdicionaBotao("btSair", Q("Sair"));
    btRelatorio = AdicionaBotao("btRelatorio", Q("Relatório"));
    btOpcoes = AdicionaBotao("btOpcoes", Q("Opções"));
    btCancelar = AdicionaBotao("btCancelar", Q("Cancelar"));
    btImprimir = AdicionaBotao("btImprimir", Q("Imprimir"));
    btEnviarNFE = AdicionaBotao("btEnviarNFE", Q("Enviar"));
    btExcluir = AdicionaBotao("btExcluir", Q("Excluir"));
    btAlterar = AdicionaBotao("btAlterar", Q("Alterar"));
    btIncluir = AdicionaBotao("btIncluir", Q("Incluir"));
    auto* opcoes = new QMenu(btOpcoes);
    auto opcao = [&](const char* texto, void (TfrmControleNotaFiscalSaida::*acao)()) {
        QAction* a = opcoes->addAction(Q(texto));
        // RunGuarded surrounds the action because an exception must not escape from a slot into
        // Qt's event loop. The member pointer is captured by value, since the parameter no longer
        // exists when the user clicks.
        if (acao) connect(a, &QAction::triggered, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
        return a;
    };
    opcao("Inutilização", &TfrmControleNotaFiscalSaida::InutilizacaoClick)->setVisible(TelaRegistrada("TfrmInutilizacaoNFCe"));
    opcao("Enviar por email", &TfrmControleNotaFiscalSaida::EnviarEmailClick);
    opcao("Carta de correção", &TfrmControleNotaFiscalSaida::CartaCorrecaoClick);
    opcao("Editar cliente", &TfrmControleNotaFiscalSaida::EditarClienteClick);
    opcao("Importar Orçamento", nullptr);
    opcao("Importar Venda", &TfrmControleNotaFiscalSaida::ImportarVendaClick);
    opcao("Consulta", &TfrmControleNotaFiscalSaida::ConsultaClick);
    btOpcoes->setMenu(opcoes);
    btRelatorio->setVisible(TelaRegistrada("TfrmRelatorioVendas"));

    auto liga = [this](QPushButton* b, void (TfrmControleNotaFiscalSaida::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { RunGuarded([this, acao] { (this->*acao)(); }); });
    };
    liga(btIncluir, &TfrmControleNotaFiscalSaida::btIncluirClick);
    liga(btAlterar, &TfrmControleNotaFiscalSaida::btAlterarClick);
    liga(btExcluir, &TfrmControleNotaFiscalSaida::btExcluirClick);
    liga(btEnviarNFE, &TfrmControleNotaFiscalSaida::btEnviarNFEClick);
    liga(btImprimir, &TfrmControleNotaFiscalSaida::btImprimirClick);
    liga(btCancelar, &TfrmControleNotaFiscalSaida::btCancelarClick);
    liga(btRelatorio, &TfrmControleNotaFiscalSaida::btRelatorioClick);
    connect(btFiltrar, &QPushButton::clicked, this, [this] { RunGuarded([this] { Filtrar(0); }); });
    connect(btSair, &QPushButton::clicked, this, [this] { reject(); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btAlterarClick(); }); });
    // editingFinished comes with Enter or when the field loses focus, so the lookup runs once per
    // entry and not at each keystroke.
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    connect(edCFOP, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCFOPExit(); }); });
    connect(btBuscaCliente, &QToolButton::clicked, this, [this] { RunGuarded([this] { btBuscaClienteClick(); }); });
    connect(btBuscaCFOP, &QToolButton::clicked, this, [this] { RunGuarded([this] { btBuscaCFOPClick(); }); });

    // Fills in the period before the first search; otherwise that search would use whatever dates
    // the new editors start with.
    DefineMesAtual(dtInicial, dtFinal);
    DAZaNFe1 = std::make_unique<TDAZaNFe>();
    DAZaNFeDANFeRL1 = std::make_unique<TDAZaNFeDANFeRL>();
    // The printing object is given a raw pointer to the component. The header declares DAZaNFe1
    // first, and members are destroyed in reverse order, so the component outlives the object that
    // was given its address.
    DAZaNFeDANFeRL1->SetDAZaNFe(DAZaNFe1.get());
    configuracao = std::make_unique<ConfiguracaoListaNFe>();
    // A failed set-up does not stop the screen from opening: the list stays usable, and ConfigOk
    // blocks the actions that need the configuration.
    b_config_nfe_ok = ConfiguraDAZANFE(*DAZaNFe1, *DAZaNFeDANFeRL1, *configuracao);
    Filtrar(0);
    resize(1100, 600);
}

// Defined here and not in the header because the unique_ptr members need the complete types to
// delete them, and the header only declares those types forward.
TfrmControleNotaFiscalSaida::~TfrmControleNotaFiscalSaida() = default;

void TfrmControleNotaFiscalSaida::showEvent(QShowEvent* event) {
    // The owner's title is read at each showing, not at construction. Without a parent, or with an
    // untitled one, the title set in the constructor stays.
    if (QWidget* menu = parentWidget() ? parentWidget()->window() : nullptr)
        if (!menu->windowTitle().isEmpty()) setWindowTitle(menu->windowTitle() + Q(" - Controle NFE 4.0"));
    TfrmModelo::showEvent(event);
}

// Reads the filters afresh from the screen and reopens the list. A nonzero IdNota overrides them
// and shows just that invoice; the widgets are not changed.
bool TfrmControleNotaFiscalSaida::Filtrar(int IdNota) {
    static const int finalidades[] = {99, 0, 3, 7, 8, 9};
    FiltroNotasSaida f;
    f.id_nota = IdNota;
    f.tipo_data = cbTipoData->currentIndex();
    auto data = [](const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); };
    f.data_inicial = data(dtInicial->date());
    f.data_final = data(dtFinal->date());
    // Taken from the member and not from the text field: edCodClienteExit sets it only for a
    // client that exists, so an unknown code means no client filter.
    f.cod_cliente = cod_cliente;
    f.situacao = cbSituacao->currentIndex();
    f.cfop = edCFOP->text().toStdString();
    const int fin = cbFinalidade->currentIndex();
    // Translates the position in cbFinalidade to the stored code, for example index 2 to 3 and
    // index 0 to 99, which means all. An index out of range also counts as all.
    f.finalidade = fin >= 0 && fin < 6 ? finalidades[fin] : 99;
    const bool achou = AbreNotasSaida(*qrNotaSaida, f, ProjetoAtual().iEmp);
    // The grid's model has to be told that the query was reopened; without this it would go on
    // showing the previous result.
    cxGrid1->Model().Reload();
    return achou;
}

bool TfrmControleNotaFiscalSaida::Selecionada(const std::string& vazia) {
    return NotaSelecionada(*qrNotaSaida, *cxGrid1, vazia);
}

// Both accessors read the query's current row, so they are valid only after Selecionada has
// returned true.
int TfrmControleNotaFiscalSaida::IdNota() const { return qrNotaSaida->FieldByName("id_nota_saida").AsInteger(); }
int TfrmControleNotaFiscalSaida::Situacao() const { return qrNotaSaida->FieldByName("id_situacao").AsInteger(); }

// Handlers test this before Selecionada, joined by ||, so with a bad configuration the user gets
// this message alone and not a second one about the selection.
bool TfrmControleNotaFiscalSaida::ConfigOk() {
    if (b_config_nfe_ok) return true;
    MessageBox("As configurações da NFE não estão corretas, confira a parametrização nas configurações do sistema "
               "antes de continuar!",
               "Atenção", DialogIcon::Information);
    return false;
}

// The inner block ends the hourglass before the list is reloaded. The new id is returned whether
// or not the invoice fits the current filters. If the import throws, the exception passes on and
// the reload is skipped.
int TfrmControleNotaFiscalSaida::ImportarVenda(int IdVenda) {
    int id = 0;
    {
        CursorEspera espera;
        id = ImportaVendaNota(IdVenda, id_usuario_nota);
    }
    Filtrar(0);
    return id;
}

void TfrmControleNotaFiscalSaida::btIncluirClick() {
    // Id 0 opens the detail screen for a new invoice, where btAlterarClick passes the selected
    // one. The list is reloaded however the dialog was closed.
    if (TelaRegistrada("TfrmDetalheNotaSaida")) AbreTelaModal("TfrmDetalheNotaSaida", this, {id_usuario_nota, 0});
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::btAlterarClick() {
    if (!Selecionada()) return;
    if (TelaRegistrada("TfrmDetalheNotaSaida")) AbreTelaModal("TfrmDetalheNotaSaida", this, {id_usuario_nota, IdNota()});
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::btExcluirClick() {
    if (!Selecionada()) return;
    // A quick check on the row as it was last loaded, which spares the user a pointless question.
    // The binding check is the one ExcluiNotaSaida makes under its lock.
    if (Situacao() != 0) {
        MessageBox("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!", "Atenção",
                   DialogIcon::Information);
        return;
    }
    const int numero = qrNotaSaida->FieldByName("numero").AsInteger();
    if (MessageBox(Format("Confirma a exclusão da nota %d?", {numero}), "Atenção", DialogIcon::Question,
                   DialogButtons::YesNo, DialogResult::No) != DialogResult::Yes)
        return;
    if (!ExcluiNotaSaida(IdNota(), ProjetoAtual().iEmp)) {
        // Another workstation sent it meanwhile.
        MessageBox("Esta nota já foi enviada à SEFAZ, não será possível sua exclusão!", "Atenção",
                   DialogIcon::Information);
    } else {
        MessageBox("Nota excluída com sucesso!", "Atenção", DialogIcon::Information);
    }
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::btEnviarNFEClick() {
    if (!ConfigOk() || !Selecionada()) return;
    if (Situacao() != 0) {
        MessageBox("Esta nota já foi enviada à SEFAZ, não será possível refazer o envio!", "Atenção",
                   DialogIcon::Information);
        return;
    }
    EnviaNotaSaida(IdNota(), ProjetoAtual().iEmp, id_usuario_nota);
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::btImprimirClick() {
    if (!ConfigOk() || !Selecionada()) return;
    const int s = Situacao();
    // Cancelled (2), authorised (11) and sent (12) invoices can be printed; 0, 13 and 14 are
    // refused.
    if (s != 2 && s != 11 && s != 12) {
        MessageBox("Não é possível imprimir esta nota pois a mesma não foi enviada à SEFAZ!", "Atenção",
                   DialogIcon::Information);
        return;
    }
    {
        CursorEspera espera;
        ComPrefixoErro("Error", [&] {
            ImprimeNotaSaida(IdNota(), ProjetoAtual().iEmp, id_usuario_nota);
        });
    }
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::btCancelarClick() {
    if (!ConfigOk() || !Selecionada()) return;
    const int s = Situacao();
    // Only an authorised invoice can be cancelled. Status 2 gets its own message, and the
    // remaining ones share the second.
    if (s != 11) {
        MessageBox(s == 2 ? "Esta nota já foi cancelada!"
                          : "Não é possível cancelar esta nota pois a mesma ainda não foi enviada à SEFAZ!",
                   "Atenção", DialogIcon::Information);
        return;
    }
    std::string texto;
    SolicitaJustificativa("Justificativa para cancelamento de Nota de Saída", "Cancelamento de Nota de Saída",
                          "Cancelamento de Nota de Saída", texto);
    // Trimming comes before measuring, so padding with spaces cannot reach the minimum. Utf8Length
    // counts characters, not bytes: 14 letters with one "ç" take 15 bytes but are still refused,
    // while exactly 15 characters pass.
    texto = Trim(texto);
    if (Utf8Length(texto) < 15) {
        MessageBox("É necessário uma justificativa com  mais 15 caracteres!", "Atenção", DialogIcon::Information);
        return;
    }
    {
        CursorEspera espera;
        ComPrefixoErro("Error: ", [&] {
            CancelaNotaSaida(IdNota(), ProjetoAtual().iEmp, id_usuario_nota, texto);
        });
    }
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::CartaCorrecaoClick() {
    if (!ConfigOk() || !Selecionada()) return;
    const int s = Situacao();
    if (s != 11) {
        MessageBox(s == 2 ? "Esta nota já foi cancelada!"
                          : "Não é possível emitir carta de correção para esta nota pois a mesma ainda não foi "
                            "enviada à SEFAZ!",
                   "Atenção", DialogIcon::Information);
        return;
    }
    std::string texto;
    SolicitaJustificativa("Correção a ser considerada", "", "Correção a ser considerada", texto);
    texto = Trim(texto);
    if (Utf8Length(texto) < 15) {
        MessageBox("É necessário uma correção com  mais 15 caracteres!", "Atenção", DialogIcon::Information);
        return;
    }
    {
        CursorEspera espera;
        try {
            std::string cnpj;
            BuscaValorString(cnpj, "select emp_004 from empresas where emp_001=:emp", {ProjetoAtual().iEmp}, "", false);
            // Unlike cancelling, which goes through CancelaNotaSaida, the letter is issued with
            // this screen's own component and with the folder its configuration read.
            EmitirCartaCorrecaoNFe(*DAZaNFe1, IdNota(), ProjetoAtual().iEmp, cnpj, texto, configuracao->path_correcao);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            MessageBox("Erro ao emitir carta de correção! Detalhes do erro:\r\n" + MensagemParaOperador(e.what()), "Atenção",
                       DialogIcon::Warning);
        }
    }
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::EnviarEmailClick() {
    if (!Selecionada("Não existem notas para o envio!")) return;
    const int s = Situacao();
    // Cancelled invoices are refused here although they can be printed.
    if (s != 11 && s != 12) {
        MessageBox("Essa nota não foi autorizada, não será possível o envio!", "Atenção", DialogIcon::Information);
        return;
    }
    const std::string pasta = ProgramFolder::File("tmp");
    // Creates the folder when it is missing and does nothing when it already exists.
    std::filesystem::create_directories(pasta);
    std::string pdf, xml;
    ComPrefixoErro("Error: ", [&] {
        CursorEspera espera;
        ExportaXMLPDFNotaSaida(IdNota(), ProjetoAtual().iEmp, id_usuario_nota, pasta + "/", pdf, xml);
    });
    const std::string numero = IntToStr(qrNotaSaida->FieldByName("numero").AsInteger());
    const std::string mensagem = ProjetoAtual().sEmp + "\r\n\r\nSegue anexo o arquivo Danfe da nota fiscal  " + numero +
                                 "\r\n\r\nMensagem automática, não responda a este email";
    // Deletes the two exported files when the handler ends, which is after the modal e-mail screen
    // has closed, so they exist while it is open. It must be created after the export, since it
    // copies the paths filled in there. The error_code overloads keep a failed removal from
    // throwing out of the destructor.
    struct Remove {
        std::string a, b;
        ~Remove() {
            std::error_code ec;
            if (!a.empty()) std::filesystem::remove(a, ec);
            if (!b.empty()) std::filesystem::remove(b, ec);
        }
    } remove{pdf, xml};
    if (TelaRegistrada("TfrmEnvioEmail"))
        AbreTelaModal("TfrmEnvioEmail", this,
                      {qrNotaSaida->FieldByName("email_cliente").AsString(), "Envio de Nota fiscal Eletrônica",
                       mensagem, pdf, false, xml});
}

void TfrmControleNotaFiscalSaida::ConsultaClick() {
    if (!ConfigOk() || !Selecionada()) return;
    const int s = Situacao();
    // Accepts every status the list has a name for except 0, the invoice still being typed.
    if (s != 2 && s != 11 && s != 12 && s != 13 && s != 14) {
        MessageBox("Esta nota não foi enviada à SEFAZ, não será possível consultar!", "Atenção",
                   DialogIcon::Information);
        return;
    }
    ComPrefixoErro("Error: ", [&] {
        ConsultaNotaSaida(IdNota(), ProjetoAtual().iEmp, id_usuario_nota);
    });
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::InutilizacaoClick() {
    if (TelaRegistrada("TfrmInutilizacaoNFCe")) AbreTelaModal("TfrmInutilizacaoNFCe", this, {std::string("NFE")});
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::EditarClienteClick() {
    // An empty list leaves quietly here, without the message Selecionada would show; that is why
    // its result is not examined below.
    if (!qrNotaSaida->Active() || qrNotaSaida->IsEmpty()) return;
    Selecionada();
    if (!TelaRegistrada("TfrmDetalheCliente")) return;
    std::unique_ptr<QDialog> tela = CriaTela("TfrmDetalheCliente", this, {qrNotaSaida->FieldByName("id_cliente").AsInteger()});
    // Called by name, so this code needs no knowledge of the screen's class. It runs before the
    // dialog is shown, so that the client opens already in editing. The method has to be known to
    // Qt's meta-object system; if it were not, the call would return false and the screen would
    // simply open.
    QMetaObject::invokeMethod(tela.get(), "btEditarClick");
    ExibeModal(*tela, "TfrmDetalheCliente");
    Filtrar(0);
}

void TfrmControleNotaFiscalSaida::ImportarVendaClick() {
    std::unique_ptr<QDialog> picker = CriaTela("TfrmReimpressaoCupom", this, {std::string("C"), true});
    // The value 1 is QDialog::Accepted; any other result imports nothing.
    if (ExibeModal(*picker, "TfrmReimpressaoCupom") != 1) return;
    // The chosen sale comes back as a property of the dialog, read while it still exists. A
    // property that was not set converts to 0 and nothing is imported.
    const int venda = picker->property("id_venda").toInt();
    if (venda != 0) ImportarVenda(venda);
}

void TfrmControleNotaFiscalSaida::btRelatorioClick() {
    if (TelaRegistrada("TfrmRelatorioVendas")) AbreTelaModal("TfrmRelatorioVendas", this, {15});
}

void TfrmControleNotaFiscalSaida::edCodClienteExit() {
    const std::string texto = Trim(edCodCliente->text().toStdString());
    std::string nome;
    // Cleared before the lookup, so an empty field or an unknown code removes the client filter
    // and blanks the name. Only a client found in the login company sets it again.
    cod_cliente = 0;
    if (!texto.empty() &&
        BuscaValorString(nome, "select cli_002 from clientes where cli_001=:cli and emp_001=:emp",
                         {StrToIntDef(texto, 0), ProjetoAtual().iEmp}, "", false))
        cod_cliente = StrToIntDef(texto, 0);
    lbNomeCliente->setText(QString::fromStdString(cod_cliente ? nome : std::string()));
}

// Only the description is looked up here. Filtrar uses the typed text itself, so an unknown CFOP
// still filters and normally leaves the list empty, unlike an unknown client.
void TfrmControleNotaFiscalSaida::edCFOPExit() {
    std::string descricao;
    const std::string cfop = Trim(edCFOP->text().toStdString());
    if (!cfop.empty())
        BuscaValorString(descricao, "select cfop_descricao from cfop where cfop_codigo=:cfop", {cfop}, "", false);
    lbDescricaoCFOP->setText(QString::fromStdString(descricao));
}

void TfrmControleNotaFiscalSaida::btBuscaClienteClick() {
    Variant v;
    if (!PesquisaRegistro(this, " select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes ",
                          ArrayInt({0, 1, 2, 3}), ArrayStr({"Código", "Cliente", "Telefone 1", "Telefone 2"}), 0, 1,
                          " emp_001=" + std::to_string(ProjetoAtual().iEmp), v))
        return;
    edCodCliente->setText(QString::fromStdString(v.AsString()));
    // setText does not emit editingFinished, so the lookup is called directly; without it the
    // filter and the name would stay those of the previous client.
    edCodClienteExit();
}

void TfrmControleNotaFiscalSaida::btBuscaCFOPClick() {
    Variant v;
    // The search has no company condition, because the CFOP table is read by code alone here and
    // in edCFOPExit.
    if (!PesquisaRegistro(this, "select cfop_codigo, cfop_descricao from cfop", ArrayInt({0, 1}),
                          ArrayStr({"CFOP", "Descrição"}), 0, 0, "", v))
        return;
    edCFOP->setText(QString::fromStdString(v.AsString()));
    edCFOPExit();
}

}  // namespace vantre
