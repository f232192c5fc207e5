/*
 * Turns the platform's waiting orders into delivery sales. Poll keeps the events and loads each
 * new PLACED order with its lines and options into lists tied together by correlationId; the grids
 * are rebuilt from those lists, and atual_ is the index of the selected order. Confirming settles
 * customer, products and options, then the platform, and last the sale written by
 * ImportaPedidoIFood; rejecting involves the platform alone. In both cases the events are
 * acknowledged after the main step has succeeded, and the order then leaves the lists.
 */
#include "service/delivery/uControleIFOOD.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "base/FileUtils.h"
#include "base/Dialogs.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "service/delivery/PlataformaIFood.h"
#include "service/delivery/uConsultaIFood.h"
#include "service/delivery/uDetalheIFood.h"
#include "shell/db/Conexao.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

constexpr const char* kSemConexao = "Verifique a conexão com a internet!";
constexpr const char* kErroToken = "Atenção! ocorreu um erro na autenticação do IFood: ";
constexpr const char* kErroPolling = "Atenção! ocorreu um erro ao pesquisar pedidos do IFood: ";
constexpr const char* kErroDetalhes = "Atenção! ocorreu um erro ao pesquisar pedidos (detalhes) do IFood: ";
constexpr const char* kErroIntegracao = "Atenção! ocorreu um erro na integração (pedido) do IFood: ";
constexpr const char* kErroConfirmacao = "Atenção! ocorreu um erro na confirmação (pedido) do IFood: ";
constexpr const char* kErroRejeicao = "Atenção! ocorreu um erro ao rejeitar o pedido do IFood: ";
constexpr const char* kErroReconhecimento = "Atenção! ocorreu um erro ao liberar os eventos do IFood: ";
constexpr const char* kCancelada = "Importação cancelada!";

// A text holding a whole number (blanks around it allowed) that fits an integer of at least 0.
bool Inteiro(const std::string& texto, int& valor) {
    const std::string t = Trim(texto);
    // Nine digits reach at most 999999999, below the 2147483647 of an int, so stoi cannot
    // overflow. " 0042 " gives 42; "-5", "4.0" and any ten-digit text are refused, and `valor`
    // then keeps its old content.
    if (t.empty() || t.size() > 9) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    valor = std::stoi(t);
    return true;
}

// The date and the time of an ISO 8601 text as the business's local time, read from its fixed
// positions; zero when they are no date or time.
void DataHora(const std::string& texto, TDateTime& data, TDateTime& hora) {
    // Both results are zeroed first and filled independently, so a text that holds only a date
    // gives that date with a zero time.
    data = hora = TDateTime();
    // Reads exactly n digits at a fixed position. A short text or a non-digit gives false, and the
    // && chains below then skip the encoding, so a half-read number is not used.
    auto num = [&](size_t pos, size_t n, int& v) {
        if (texto.size() < pos + n) return false;
        v = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            if (texto[i] < '0' || texto[i] > '9') return false;
            v = v * 10 + (texto[i] - '0');
        }
        return true;
    };
    int a, m, d, h, mi, s;
    if (num(0, 4, a) && num(5, 2, m) && num(8, 2, d)) TryEncodeDate(a, m, d, data);
    DateParts p;
    // A time part of 18:30:05 is read at positions 11, 14 and 17 as 18, 30 and 5. Separators,
    // fractions and a zone suffix are not looked at, so the digits are taken as they stand, with
    // no shift between zones.
    if (num(11, 2, h) && num(14, 2, mi) && num(17, 2, s)) {
        p.Hour = h;
        p.Minute = mi;
        p.Second = s;
        TryEncodeDateTime(p, hora);
    }
}

// A LIKE pattern that matches `texto` anywhere, its own "%", "_" and "\" taken literally.
std::string Contem(const std::string& texto) {
    // "a_b" becomes "%a\_b%". The backslash works because it is PostgreSQL's default escape
    // character in LIKE.
    std::string r = "%";
    for (char c : texto) {
        if (c == '%' || c == '_' || c == '\\') r += '\\';
        r += c;
    }
    return r + "%";
}

// "(11) 2222-3333" becomes "1122223333"; other characters, such as a plus sign, stay.
// ConfirmaCliente applies the same replacements and upper case to the columns in SQL, so the two
// must change together or numbers stop matching.
std::string SoDigitosTelefone(const std::string& telefone) {
    std::string r;
    for (char c : telefone)
        if (c != '-' && c != ' ' && c != '(' && c != ')') r += c;
    return UpperCase(r);
}

// A statement of the import: its errors as the server gave them (the unique index included).
int Grava(TConexao& conexao, const std::string& sql, const VariantArray& valores) {
    // Uses the connection it is given, so the statement belongs to the caller's unit of work.
    // Values are bound by position and must follow the order of the placeholders. Server errors
    // pass through because ImportaPedidoIFood reads their SQL state.
    TQuery q(conexao);
    DefineSQL(q, sql);
    for (size_t i = 0; i < valores.size(); ++i) q.Params(int(i)) = valores[i];
    return q.ExecSQL();
}

// The company's product of the line's code: its id, name, production printer and status.
bool LeProduto(int id_empresa, TProdutoIFood& l) {
    TQuery q;
    // The code is searched as text made from the number, so a platform code "007", read earlier as
    // 7, looks for "7". When no product matches, `l` is left untouched, with its earlier
    // description and flag.
    if (!AbreSQL(q, "select mat_001, mat_003, mat_021, sit_001 from materiais where mat_004 = :mat_004 and emp_001 = :emp",
                 {std::to_string(l.externalCode), id_empresa}))
        return false;
    l.idproduto = q.FieldByName("mat_001").AsInteger();
    l.descricao = q.FieldByName("mat_003").AsString();
    l.impressora = q.FieldByName("mat_021").AsInteger();
    l.situacao = q.FieldByName("sit_001").AsInteger();
    l.flag_encontrado = true;
    return true;
}

void Caixa(const std::string& texto, DialogIcon icone, const char* titulo = "Atenção") {
    MessageBox(texto, titulo, icone);
}

}  // namespace

// ---- the import -----------------------------------------------------------------------------

int ImportaPedidoIFood(TConexao& conexao, const TOrigemVendaIFood& origem, const TPedidoIFood& pedido,
                       const std::vector<TProdutoIFood>& linhas, const std::vector<TOpcionalIFood>& opcionais) {
    // Pointers into `linhas`, so the caller's vector keeps its own order; it must not change while
    // the import runs.
    std::vector<const TProdutoIFood*> ordem;
    for (const TProdutoIFood& l : linhas)
        if (l.correlationId == pedido.correlationId) ordem.push_back(&l);
    // The sorted order sets the item numbers, and lines of equal code keep their sequence: codes
    // 30, 10, 10 become items 3, 1, 2.
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const TProdutoIFood* a, const TProdutoIFood* b) { return a->externalCode < b->externalCode; });
    int id = 0;
    try {
        // Everything the body computes (id, numero, n) is set inside it, so a repeated run starts
        // over. Each statement must go through `conexao`, or it would fall outside the lock and
        // the unit of work.
        RepeteEmConflito(conexao, [&] {
            // The lock of the company's sales: ids and order numbers never collide, and a sale of
            // the order written by another workstation is seen here.
            id = int(ProximoIdBloqueado(conexao, "venda", "ven_001", {{"emp_001", origem.id_empresa}}));
            int existe = 0;
            // Only the returned found flag matters, not the value read. The throw comes before the
            // first insert, and the screen tells it apart from a failed write.
            if (BuscaValorInteiro(existe,
                                  "select 1 from venda where emp_001 = :emp and correlation_id_ifood = :pedido",
                                  {origem.id_empresa, pedido.correlationId}, "", false, conexao))
                throw EPedidoIFoodImportado(kMsgPedidoIFoodImportado);
            // The numbering covers the company's delivery sales only and goes on from the highest:
            // 57 gives 58, and with no earlier one the coalesce gives 1.
            int numero = 1;
            BuscaValorInteiro(numero, "select coalesce(max(ven_029),0)+1 from venda where (ven_024 = 'D') and (emp_001=:emp)",
                              {origem.id_empresa}, "", false, conexao);
            // A customer or cash session id that is not positive is written as null, not as a
            // reference to record 0. Status 8 with ven_024 = 'D' is among the states in which the
            // courier dialog accepts an order.
            Grava(conexao,
                  "insert into venda (ven_001, emp_001, ven_002, ven_004, ven_007, cli_001, sit_001, usu_001_1,"
                  " dat_001_1, ven_008, ven_009, ven_024, ven_023, ven_029, id_caixa_abertura, b_taxa_entrega,"
                  " terminal_abertura, vendas_pelo_ifood, correlation_id_ifood) values (:id, :emp, 0, localtimestamp,"
                  " 0, :cliente, 8, :usuario, localtimestamp, :taxa, :total, 'D', 'S', :numero, :caixa, true,"
                  " :terminal, true, :pedido)",
                  {id, origem.id_empresa, pedido.idcliente > 0 ? Variant(pedido.idcliente) : Variant(Null),
                   origem.id_usuario, pedido.delivery, pedido.total, numero,
                   origem.id_caixa > 0 ? Variant(origem.id_caixa) : Variant(Null), origem.terminal,
                   pedido.correlationId});
            // Item numbers start at 1 and are also the id_vendaitem that ties the options to their
            // line.
            int n = 0;
            for (const TProdutoIFood* l : ordem) {
                ++n;
                Grava(conexao,
                      "insert into vendaitem (ven_001, emp_001, ite_001, mat_001, ite_002, ite_003, ite_005, ite_008,"
                      " sit_001, ite_011, ite_012, ite_013, data_hora_lancamento) values (:venda, :emp, :item,"
                      " :produto, :qtde, :unit, :total, 'S', 4, 'N', 'N', :impressora, localtimestamp)",
                      {id, origem.id_empresa, n, l->idproduto, l->quantidade, l->valor_unitario, l->valor_total,
                       l->impressora});
                for (const TOpcionalIFood& o : opcionais)
                    if (o.correlationId == pedido.correlationId && o.linha == l->linha && o.externalCodeOpc > 0)
                        Grava(conexao,
                              "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values"
                              " (:venda, :emp, :item, :opcional)",
                              {id, origem.id_empresa, n, o.externalCodeOpc});
            }
        });
    } catch (const EPgError& e) {
        // The unique index of the platform's orders: another workstation wrote it first.
        if (e.SqlState() == "23505" && (e.TextoServidor().find("venda_pedido_ifood_uk") != std::string::npos ||
                                        e.Message().find("venda_pedido_ifood_uk") != std::string::npos))
            throw EPedidoIFoodImportado(kMsgPedidoIFoodImportado);
        throw;
    }
    return id;
}

// ---- the screen -----------------------------------------------------------------------------

TfrmControleIFOOD::TfrmControleIFOOD(QWidget* owner)
    : TfrmModelo(owner), plataforma_(std::make_unique<TPlataformaIFood>(ProjetoAtual().iEmp)) {
    setObjectName("frmControleIFOOD");
    setWindowTitle("IFOOD");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* linhaToken = new QHBoxLayout;
    lbToken = new QLabel("TOKEN:", pnPrincipal);
    lbToken->setObjectName("lbToken");
    lbTokenIndicacao = new QLabel(pnPrincipal);
    lbTokenIndicacao->setObjectName("lbTokenIndicacao");
    linhaToken->addWidget(lbToken);
    linhaToken->addWidget(lbTokenIndicacao, 1);
    v->addLayout(linhaToken);
    auto* lbPedidos = new QLabel("Pedidos", pnPrincipal);
    v->addWidget(lbPedidos);
    grdPedidos = new TDataGrid(pnPrincipal);
    grdPedidos->setObjectName("grdPedidos");
    v->addWidget(grdPedidos, 1);
    auto* lbProdutos = new QLabel("Produtos", pnPrincipal);
    v->addWidget(lbProdutos);
    grdProdutos = new TDataGrid(pnPrincipal);
    grdProdutos->setObjectName("grdProdutos");
    v->addWidget(grdProdutos, 1);

    btDespacharPedidos = AdicionaBotao("btDespacharPedidos", "Despachar Pedidos");
    btRejeitarPedido = AdicionaBotao("btRejeitarPedido", "Rejeitar Pedido");
    btConfirmarPedido = AdicionaBotao("btConfirmarPedido", "Confirmar Pedido");
    btConsultarPedidos = AdicionaBotao("btConsultarPedidos", "Consultar Pedidos");
    btVerificarToken = AdicionaBotao("btVerificarToken", "Verificar Token");
    connect(btVerificarToken, &QPushButton::clicked, this, [this] { RunGuarded([this] { btVerificarTokenClick(); }); });
    connect(btConsultarPedidos, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btConsultarPedidosClick(); }); });
    connect(btConfirmarPedido, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmarPedidoClick(); }); });
    connect(btRejeitarPedido, &QPushButton::clicked, this, [this] { RunGuarded([this] { btRejeitarPedidoClick(); }); });
    connect(btDespacharPedidos, &QPushButton::clicked, this, [this] { btDespacharPedidosClick(); });

    // A display copy of cdsPedidos. The text widths for the customer and address fields equal the
    // cuts made in LeDetalhes, so a change of one needs the other.
    dsPedidos_ = TMemDataSet({{"correlationId", TFieldType::String, 20},
                              {"data", TFieldType::DateTime},
                              {"hora", TFieldType::DateTime},
                              {"shortReference", TFieldType::Integer},
                              {"cliente", TFieldType::String, 50},
                              {"telefone", TFieldType::String, 20},
                              {"endereco", TFieldType::String, 100},
                              {"nrendereco", TFieldType::String, 10},
                              {"bairro", TFieldType::String, 50},
                              {"cep", TFieldType::String, 10},
                              {"total", TFieldType::Float},
                              {"delivery", TFieldType::Float},
                              {"forma", TFieldType::String, 40}});
    // One flat set serves both product lines and the option rows beneath them; AtualizaGrades
    // fills it for the selected order only.
    dsProdutos_ = TMemDataSet({{"encontrado", TFieldType::String, 3},
                               {"externalCode", TFieldType::String, 12},
                               {"descricao", TFieldType::String, 120},
                               {"quantidade", TFieldType::Float},
                               {"valor_unitario", TFieldType::Float},
                               {"valor_acrescimo", TFieldType::Float},
                               {"valor_total", TFieldType::Float}});
    grdPedidos->SetDataSet(dsPedidos_);
    grdPedidos->SetColumns({{"data", "Data", 90, {}, "dd/mm/yyyy"},
                            {"hora", "Hora", 70, {}, "hh:nn:ss"},
                            {"shortReference", "Pedido", 70, {}, {}},
                            {"cliente", "Cliente", 170, {}, {}},
                            {"telefone", "Telefone", 120, {}, {}},
                            {"endereco", "Endereço", 150, {}, {}},
                            {"nrendereco", "Número", 60, {}, {}},
                            {"bairro", "Bairro", 100, {}, {}},
                            {"total", "Total", 90, {}, "#,##0.00"},
                            {"delivery", "Taxa Entrega", 90, {}, "#,##0.00"},
                            {"forma", "Forma Pagamento", 140, {}, {}}});
    grdProdutos->SetDataSet(dsProdutos_);
    grdProdutos->SetColumns({{"encontrado", " ", 30, Qt::AlignCenter, {}},
                             {"externalCode", "Código", 80, {}, {}},
                             {"descricao", "Produto", 320, {}, {}},
                             {"quantidade", "Qtde.", 80, {}, "###,###,##0.00"},
                             {"valor_unitario", "Valor Unit.", 90, {}, "#,##0.00"},
                             {"valor_acrescimo", "Acréscimo", 90, {}, "#,##0.00"},
                             {"valor_total", "Valor Total", 90, {}, "#,##0.00"}});
    connect(grdPedidos, &TDataGrid::CurrentRowChanged, this, [this](int row) {
        // SelecionaPedido itself moves the grid's row after setting atual_. This test stops that
        // move from selecting again and rebuilding the grids in a loop.
        if (row != atual_) SelecionaPedido(row);
    });
    resize(1100, 640);
}

TfrmControleIFOOD::~TfrmControleIFOOD() { SilenciaControles(); }

void TfrmControleIFOOD::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Qt sends a show event each time the window is shown again; the flag keeps the opening poll
    // to the first one.
    if (mostrado_) return;
    mostrado_ = true;
    // Once the screen is on view: the probe and the calls keep it painting while they wait.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormShow(); }); });
}

void TfrmControleIFOOD::FormShow() {
    // Set here too, so that a direct call before the window is shown does not lead to a second
    // poll from showEvent.
    mostrado_ = true;
    QObject* dono = parent();
    // The token is kept as a property of the parent, so it outlasts this screen. Without a parent
    // the screen starts with an empty one.
    AtualizaToken(dono ? dono->property("sTokenIFood").toString().toStdString() : std::string());
    btConsultarPedidosClick();
}

void TfrmControleIFOOD::AtualizaToken(const std::string& token) {
    // Member, label and parent property change together here, so they cannot disagree; an empty
    // token clears all three.
    token_ = token;
    lbTokenIndicacao->setText(token_.empty() ? QString() : QString::fromUtf8("Token válido"));
    if (QObject* dono = parent()) dono->setProperty("sTokenIFood", QString::fromStdString(token_));
}

bool TfrmControleIFOOD::Conectado() {
    bool ok = false;
    try {
        // Each false result has already shown its own box, so callers just return. EAbort is
        // caught first and passed on, because the general handler would turn it into a warning.
        ok = plataforma_->Conectado();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        Caixa(e.Message(), DialogIcon::Warning);
        return false;
    }
    if (!ok) Caixa(kSemConexao, DialogIcon::Warning);
    return ok;
}

// Asks for a token on each call instead of relying on the one held. Every path that returns false
// has first emptied the token, so a later call cannot go out with an old one; true means that
// token_ has just been set.
bool TfrmControleIFOOD::btVerificarTokenClick() {
    plataforma_->LeEmpresa();
    if (!plataforma_->Utiliza()) {
        // Opened where the company does not sell through the platform: no call is made.
        AtualizaToken({});
        Caixa("A empresa não está configurada para utilizar o IFood.", DialogIcon::Warning);
        return false;
    }
    if (!Conectado()) {
        AtualizaToken({});
        return false;
    }
    try {
        AtualizaToken(plataforma_->PedeToken());
        return true;
    } catch (const EPlataformaIFood& e) {
        AtualizaToken({});
        Caixa(std::string(kErroToken) + "\n" + e.Message(), DialogIcon::Error);
        return false;
    }
}

void TfrmControleIFOOD::btConsultarPedidosClick() {
    if (!btVerificarTokenClick()) return;
    Poll();
}

void TfrmControleIFOOD::GravaLogPolling(int status, const std::string& texto) {
    // Line breaks become blanks so that the entry stays on one line: status 500 with a two-line
    // body "a", "b" is written as "500a b".
    std::string linha = std::to_string(status) + texto;
    for (char& c : linha)
        if (c == '\r' || c == '\n') c = ' ';
    try {
        const std::filesystem::path pasta = ProgramFolder::File("log/ifood");
        std::filesystem::create_directories(pasta);
        WriteFileAtomically((pasta / "erro_polling_ifod.jos").string(), linha + "\n", 0600);
    } catch (const std::exception&) {
        // The log is a help for the support; a folder that cannot be written stops nothing.
    }
}

void TfrmControleIFOOD::Poll() {
    if (!Conectado()) return;
    std::string resposta;
    int statusErro = 0;
    std::string erro;
    try {
        resposta = plataforma_->ConsultaEventos(token_, true);
    } catch (const EPlataformaIFood& e) {
        // Without an HTTP answer there is nothing to log or read, so one box ends the poll and the
        // grids stay as they are. With a status, control goes on to the second try block, where
        // the failure is handled.
        if (!e.Respondeu() || e.Status() == 0) {
            Caixa(std::string(kErroPolling) + "\n" + e.Message(), DialogIcon::Error);
            return;
        }
        statusErro = e.Status();
        erro = e.Message();
        GravaLogPolling(e.Status(), e.Corpo());
        // No order waiting is no error worth a box of its own: the information below says it.
        if (e.Status() != 404) ShowMessage("Atenção ocorreu um erro no polling " + e.Corpo());
    }
    std::unique_ptr<TRootClass> raiz;
    try {
        // An HTTP error is raised as a reading error so that it shares one exit with an unreadable
        // answer. There 404 becomes a plain "no orders" message, other cases an error box, and the
        // grids are redrawn with the orders already held.
        if (statusErro != 0) throw EJsonIFood(erro);
        raiz = LeEventosIFood(resposta);
    } catch (const EJsonIFood& e) {
        if (statusErro == 404)
            Caixa("Não há pedidos disponíveis!", DialogIcon::Information);
        else
            Caixa(std::string(kErroPolling) + "\n" + e.Message(), DialogIcon::Error);
        AtualizaGrades();
        return;
    }
    for (const TPedidoClass& ev : raiz->dadospedido.pedido) {
        TEventoIFood e{ev.id, ev.code, ev.correlationId, {}, {}};
        DataHora(ev.createdAt, e.data, e.hora);
        // An event is kept once by its id, however many polls bring it. Codes other than PLACED
        // are kept too, because Reconhece acknowledges all the events of an order.
        const bool conhecido = std::any_of(cdsEventos.begin(), cdsEventos.end(),
                                           [&](const TEventoIFood& k) { return k.id == e.id; });
        if (!conhecido) cdsEventos.push_back(e);
        if (ev.code != "PLACED") continue;
        // An order already in the list is not loaded again, so its confirmado flag and the
        // customer found for it survive another poll.
        if (std::any_of(cdsPedidos.begin(), cdsPedidos.end(),
                        [&](const TPedidoIFood& p) { return p.correlationId == ev.correlationId; }))
            continue;
        TPedidoIFood p;
        p.id = e.id;
        p.code = e.code;
        p.correlationId = e.correlationId;
        p.data = e.data;
        p.hora = e.hora;
        // An order whose details fail stays out of the list while its event is kept. As it is not
        // in cdsPedidos, a later poll that brings the event tries again.
        if (LeDetalhes(p)) cdsPedidos.push_back(std::move(p));
    }
    std::stable_sort(cdsEventos.begin(), cdsEventos.end(), [](const TEventoIFood& a, const TEventoIFood& b) {
        return std::tie(a.data, a.hora) < std::tie(b.data, b.hora);
    });
    // Within one day the orders follow the platform's order number, not the time of the event.
    std::stable_sort(cdsPedidos.begin(), cdsPedidos.end(), [](const TPedidoIFood& a, const TPedidoIFood& b) {
        return std::tie(a.data, a.shortReference) < std::tie(b.data, b.shortReference);
    });
    AtualizaGrades();
    // Inserting and sorting may have moved the orders, so the old index is given up and the first
    // order is selected; -1 selects none.
    SelecionaPedido(cdsPedidos.empty() ? -1 : 0);
}

bool TfrmControleIFOOD::LeDetalhes(TPedidoIFood& p) {
    const int emp = ProjetoAtual().iEmp;
    // Lines and options are gathered in local vectors and join the member lists only at the end. A
    // failure halfway, such as a bad code in the last item, thus leaves no stray lines of an order
    // that is not listed.
    std::vector<TProdutoIFood> linhas;
    std::vector<TOpcionalIFood> opcionais;
    try {
        std::unique_ptr<TDetClass> det = TDetClass::FromJsonString(plataforma_->DetalhePedido(token_, p.correlationId));
        // The number has to be whole because it fills an integer column and serves as a sort key.
        // A failure refuses the whole order, as do an order without items and a product or option
        // code that is not a number.
        if (!Inteiro(det->shortReference, p.shortReference))
            throw EJsonIFood("O número do pedido \"" + Utf8Left(det->shortReference, 20) + "\" não é um número.");
        if (det->items.empty()) throw EJsonIFood("O pedido não tem itens.");
        p.cliente = Utf8Left(det->customer.name, 50);
        p.telefone = Utf8Left(det->customer.phone, 20);
        p.endereco = Utf8Left(det->deliveryAddress.streetName, 100);
        p.nrendereco = Utf8Left(det->deliveryAddress.streetNumber, 10);
        p.bairro = Utf8Left(det->deliveryAddress.neighborhood, 50);
        p.cep = Utf8Left(det->deliveryAddress.postalCode, 10);
        p.total = det->totalPrice;
        p.delivery = det->deliveryFee;
        // Stays "N/C" when there is no payment, when its code is not a number or when the company
        // has no such payment form. Only the first payment is looked at.
        p.forma = "N/C";
        int forma = 0;
        if (!det->payments.empty() && Inteiro(det->payments[0].code, forma)) {
            std::string nome;
            if (BuscaValorString(nome, "select for_002 as descricaoforma from formapgto where for_001 = :for_001 and emp_001 = :emp",
                                 {forma, emp}, "", false))
                p.forma = nome;
        }
        // Counts the lines in the platform's sequence, before the sort by code. This number, and
        // not the position in the list, links a line to its options.
        int n = 0;
        for (const TItemsClass& item : det->items) {
            TProdutoIFood l;
            l.correlationId = p.correlationId;
            l.linha = ++n;
            if (!Inteiro(item.externalCode, l.externalCode))
                throw EJsonIFood("O código do produto \"" + Utf8Left(item.externalCode, 20) + "\" (" +
                                 Utf8Left(item.name, 60) + ") não é um número.");
            l.nome = item.name;
            l.quantidade = item.quantity;
            l.valor_unitario = item.price;
            l.valor_acrescimo = item.subItemsPrice;
            l.valor_total = item.totalPrice;
            // For an unknown product the platform's name is shown and flag_encontrado is not set,
            // which later makes ConfirmaProdutos create it.
            if (!LeProduto(emp, l)) l.descricao = item.name;
            for (const TSubItemsClass& sub : item.subItems) {
                TOpcionalIFood o;
                o.correlationId = p.correlationId;
                o.externalCodeMestre = l.externalCode;
                o.linha = l.linha;
                if (!Inteiro(sub.externalCode, o.externalCodeOpc))
                    throw EJsonIFood("O código do opcional \"" + Utf8Left(sub.externalCode, 20) + "\" (" +
                                     Utf8Left(sub.name, 60) + ") não é um número.");
                o.valor = sub.price;
                std::string descricao;
                // The company's own description wins when the option is registered; otherwise the
                // platform's name is used, and ConfirmaOpcionais registers the option under it.
                if (BuscaValorString(descricao, "select descricao from opcional where id_opcional = :id_opcional and id_empresa = :emp",
                                     {o.externalCodeOpc, emp}, "", false)) {
                    o.flag_encontrado = true;
                } else {
                    descricao = sub.name;
                }
                // The prefixed text is for the grid; the bare one is what is stored and named in
                // messages.
                o.descricao = "Opcional: " + descricao;
                o.descricaoabrev = descricao;
                opcionais.push_back(o);
            }
            // A line without options gets one placeholder row for the grid. It is flagged as
            // found, so it shows the tick mark and ConfirmaOpcionais does not try to register it.
            if (item.subItems.empty()) {
                TOpcionalIFood o;
                o.correlationId = p.correlationId;
                o.externalCodeMestre = l.externalCode;
                o.linha = l.linha;
                o.descricao = o.descricaoabrev = "Sem opcionais";
                o.flag_encontrado = true;
                opcionais.push_back(o);
            }
            linhas.push_back(std::move(l));
        }
    } catch (const EPlataformaIFood& e) {
        Caixa(std::string(kErroDetalhes) + "\n" + e.Message(), DialogIcon::Error);
        return false;
    } catch (const EJsonIFood& e) {
        Caixa(std::string(kErroDetalhes) + "\n" + e.Message(), DialogIcon::Error);
        return false;
    }
    // Matches the order in which ImportaPedidoIFood numbers the items; `linha` is not renumbered,
    // so the options still find their line.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const TProdutoIFood& a, const TProdutoIFood& b) { return a.externalCode < b.externalCode; });
    for (TProdutoIFood& l : linhas) cdsProdutosMestre.push_back(std::move(l));
    for (TOpcionalIFood& o : opcionais) cdsProdutosOpc.push_back(std::move(o));
    return true;
}

// Returns pointers into cdsProdutosMestre, so changes made through them, as by LeProduto, stay in
// the list. They are void once lines are added or removed, so a result must not be kept across a
// poll or RemovePedido. Opcionais works the same way on cdsProdutosOpc.
std::vector<TProdutoIFood*> TfrmControleIFOOD::Linhas(const std::string& correlationId) {
    std::vector<TProdutoIFood*> r;
    for (TProdutoIFood& l : cdsProdutosMestre)
        if (l.correlationId == correlationId) r.push_back(&l);
    return r;
}

std::vector<TOpcionalIFood*> TfrmControleIFOOD::Opcionais(const std::string& correlationId) {
    std::vector<TOpcionalIFood*> r;
    for (TOpcionalIFood& o : cdsProdutosOpc)
        if (o.correlationId == correlationId) r.push_back(&o);
    return r;
}

void TfrmControleIFOOD::AtualizaGrades() {
    // Orders are appended in the sequence of cdsPedidos, so a row number of the grid is also an
    // index into that list; atual_ relies on this.
    dsPedidos_.EmptyDataSet();
    for (const TPedidoIFood& p : cdsPedidos) {
        dsPedidos_.Append();
        dsPedidos_.SetValue("correlationId", p.correlationId);
        dsPedidos_.SetValue("data", p.data);
        dsPedidos_.SetValue("hora", p.hora);
        dsPedidos_.SetValue("shortReference", p.shortReference);
        dsPedidos_.SetValue("cliente", p.cliente);
        dsPedidos_.SetValue("telefone", p.telefone);
        dsPedidos_.SetValue("endereco", p.endereco);
        dsPedidos_.SetValue("nrendereco", p.nrendereco);
        dsPedidos_.SetValue("bairro", p.bairro);
        dsPedidos_.SetValue("cep", p.cep);
        dsPedidos_.SetValue("total", p.total);
        dsPedidos_.SetValue("delivery", p.delivery);
        dsPedidos_.SetValue("forma", p.forma);
    }
    grdPedidos->Model().Reload();
    // The list may have shrunk since the selection was made: index 3 with three orders left
    // becomes -1, and the product grid stays empty.
    if (atual_ >= int(cdsPedidos.size())) atual_ = -1;
    dsProdutos_.EmptyDataSet();
    if (atual_ >= 0) {
        const std::string pedido = cdsPedidos[size_t(atual_)].correlationId;
        for (TProdutoIFood* l : Linhas(pedido)) {
            dsProdutos_.Append();
            dsProdutos_.SetValue("encontrado", std::string(l->flag_encontrado ? "✔" : "✘"));
            dsProdutos_.SetValue("externalCode", std::to_string(l->externalCode));
            dsProdutos_.SetValue("descricao", l->descricao);
            dsProdutos_.SetValue("quantidade", l->quantidade);
            dsProdutos_.SetValue("valor_unitario", l->valor_unitario);
            dsProdutos_.SetValue("valor_acrescimo", l->valor_acrescimo);
            dsProdutos_.SetValue("valor_total", l->valor_total);
            // The line's option card, expanded under it.
            for (TOpcionalIFood* o : Opcionais(pedido)) {
                if (o->linha != l->linha) continue;
                dsProdutos_.Append();
                dsProdutos_.SetValue("encontrado", std::string(o->flag_encontrado ? "✔" : "✘"));
                dsProdutos_.SetValue("descricao", "      " + o->descricao);
                // Only real options show a price; on the placeholder row the column stays blank.
                if (o->externalCodeOpc > 0) dsProdutos_.SetValue("valor_unitario", o->valor);
            }
        }
    }
    grdProdutos->Model().Reload();
}

// An index outside the list means no selection. atual_ is set before the grid's row is moved, so
// the row-change handler finds it equal and does nothing.
void TfrmControleIFOOD::SelecionaPedido(int indice) {
    atual_ = indice >= 0 && indice < int(cdsPedidos.size()) ? indice : -1;
    AtualizaGrades();
    if (atual_ >= 0 && grdPedidos->CurrentRow() != atual_) grdPedidos->SetCurrentRow(atual_);
}

// An early check without the lock, which spares the user the questions and the platform a call.
// ImportaPedidoIFood repeats it under the lock, and that one decides.
bool TfrmControleIFOOD::JaImportado(const std::string& correlationId) {
    int existe = 0;
    return BuscaValorInteiro(existe, "select 1 from venda where emp_001 = :emp and correlation_id_ifood = :pedido",
                             {ProjetoAtual().iEmp, correlationId}, "", false);
}

bool TfrmControleIFOOD::ConfirmaCliente(TPedidoIFood& p) {
    const int emp = ProjetoAtual().iEmp;
    const std::string digitos = SoDigitosTelefone(p.telefone);
    // An empty number would become the pattern "%%" and match any customer, so the search is
    // skipped and the registration question follows directly.
    if (!digitos.empty()) {
        // Strips from the column the same characters that SoDigitosTelefone strips from the
        // order's phone. The "%s" is replaced with the fixed column names below, while the phone
        // itself travels as a parameter.
        const std::string n = "upper(replace(replace(replace(replace(coalesce(%s, ''), '-', ''), ' ', ''), '(', ''), ')', ''))";
        auto coluna = [&](const char* c) {
            std::string s = n;
            s.replace(s.find("%s"), 2, c);
            return s + " like :fone";
        };
        TQuery q;
        // The order's digits may stand anywhere in a stored number: "22223333" finds "(11)
        // 2222-3333", but not the other way round. When several customers match, the first by name
        // is taken, and the registered name replaces the platform's.
        if (AbreSQL(q,
                    "select cli_001, cli_002 from clientes where emp_001 = :emp and sit_001 in (4, 5) and (" +
                        coluna("cli_012") + " or " + coluna("cli_013") + " or " + coluna("cli_014") + " or " +
                        coluna("celular1") + " or " + coluna("celular2") + ") order by cli_002, cli_001 limit 1",
                    {emp, Contem(digitos)})) {
            p.idcliente = q.FieldByName("cli_001").AsInteger();
            p.cliente = q.FieldByName("cli_002").AsString();
            return true;
        }
    }
    const std::string recusa = "O Cliente não foi cadastrado. Importação cancelada!";
    std::string pergunta = "%s não encontrado, gostaria de cadastrar?";
    pergunta.replace(pergunta.find("%s"), 2, "Telefone");
    if (MessageBox(pergunta, "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes ||
        !TelaRegistrada("TfrmDetalheCliente")) {
        Caixa(recusa, DialogIcon::Warning);
        return false;
    }
    std::unique_ptr<QDialog> tela = CriaTela("TfrmDetalheCliente", this, {0});
    // The new record's fields from the order, as if typed.
    auto preenche = [&](const char* nome, const std::string& valor) {
        // Fields are found by object name; one that is absent or disabled is left alone, so the
        // screen's own rules on editing hold.
        auto* e = tela->findChild<QLineEdit*>(nome);
        if (!e || !e->isEnabled()) return;
        if (auto* m = qobject_cast<TMaskEdit*>(e))
            m->SetValue(valor);
        else
            e->setText(QString::fromStdString(valor));
        // QLineEdit::setText does not emit this signal, so it is sent by hand to run the handlers
        // that typing would trigger.
        Q_EMIT e->editingFinished();
    };
    preenche("edNome", p.cliente);
    preenche("edTelefone1", p.telefone);
    preenche("edEndereco", p.endereco);
    preenche("edNumero", p.nrendereco);
    preenche("edCEP", p.cep);
    ExibeModal(*tela, "TfrmDetalheCliente");
    // The screen hands back the new id as a property; if it was never set it reads as 0, which
    // counts as not registered. The query then makes sure that the customer exists in this company
    // and brings the name as saved.
    const int novo = tela->property("id_cliente").toInt();
    std::string nome;
    if (novo <= 0 || !BuscaValorString(nome, "select cli_002 from clientes where cli_001 = :cli and emp_001 = :emp",
                                       {novo, emp}, "", false)) {
        Caixa(recusa, DialogIcon::Warning);
        return false;
    }
    p.idcliente = novo;
    p.cliente = nome;
    return true;
}

bool TfrmControleIFOOD::ConfirmaProdutos(const std::string& correlationId) {
    const Projeto& prj = ProjetoAtual();
    const std::vector<TProdutoIFood*> linhas = Linhas(correlationId);
    // All the lines are checked before the first insert, so an order refused for an inactive
    // product leaves no new products behind. Status 4 is the active one.
    for (TProdutoIFood* l : linhas)
        if (l->flag_encontrado && l->situacao != 4) {
            Caixa("O Produto: " + l->descricao + " está inativo.\n" + kCancelada, DialogIcon::Warning);
            return false;
        }
    for (TProdutoIFood* l : linhas) {
        if (l->flag_encontrado) continue;
        try {
            // Registers the missing product under the platform's name and code. The order's unit
            // price fills mat_008, mat_012 and valor_tabela2, and sit_001 = 4 lets the product
            // pass the status check above in later orders.
            InsereComProximoId(ConexaoPadrao(), "materiais", "mat_001", {{"emp_001", prj.iEmp}},
                               {{"mat_003", Utf8Left(l->nome, 100)},
                                {"mat_004", std::to_string(l->externalCode)},
                                {"uni_001", 1},
                                {"mat_008", l->valor_unitario},
                                {"mat_012", l->valor_unitario},
                                {"valor_tabela2", l->valor_unitario},
                                {"mtp_001", 1},
                                {"mat_009", 1},
                                {"usu_001_1", prj.iUsuario},
                                {"mat_006", 0.0},
                                {"cat_001", 1},
                                {"mat_021", 0},
                                {"tipo_producao", "P"},
                                {"sit_001", 4},
                                {"id_setor", 1}});
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            // Another workstation may have created it meanwhile: the look-up below decides.
        }
    }
    std::string faltando;
    // Each line is read again, including those found earlier, because the import needs the current
    // idproduto and printer whoever created the product. If several are missing, the message names
    // the last.
    for (TProdutoIFood* l : linhas) {
        if (!LeProduto(prj.iEmp, *l)) faltando = l->descricao;
    }
    if (!faltando.empty()) {
        Caixa("O Produto: " + faltando + " não foi cadastrado.\n" + kCancelada, DialogIcon::Warning);
        AtualizaGrades();
        return false;
    }
    AtualizaGrades();
    return true;
}

bool TfrmControleIFOOD::ConfirmaOpcionais(const std::string& correlationId) {
    const int emp = ProjetoAtual().iEmp;
    const std::vector<TOpcionalIFood*> opcionais = Opcionais(correlationId);
    for (TOpcionalIFood* o : opcionais) {
        if (o->flag_encontrado || o->externalCodeOpc <= 0) continue;
        try {
            // An option takes the platform's code as its own id, unlike a product, which gets a
            // new id and keeps the code in mat_004. "on conflict do nothing" covers an option that
            // appears twice in the order or was added meanwhile by another workstation.
            ExecutaSQLParametros("insert into opcional (id_opcional, id_empresa, descricao, valor, id_situacao) values"
                                 " (:id, :emp, :descricao, :valor, 4) on conflict do nothing",
                                 VariantArray{o->externalCodeOpc, emp, Utf8Left(o->descricaoabrev, 100), o->valor});
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            // The look-up below decides.
        }
    }
    std::string faltando;
    // Existence is tested for each coded option, also those marked as found earlier, because it
    // may have been removed since the poll; placeholder rows have no code and are passed over.
    for (TOpcionalIFood* o : opcionais) {
        if (o->externalCodeOpc <= 0) continue;
        int existe = 0;
        if (BuscaValorInteiro(existe, "select 1 from opcional where id_opcional = :id and id_empresa = :emp",
                              {o->externalCodeOpc, emp}, "", false))
            o->flag_encontrado = true;
        else
            faltando = o->descricaoabrev;
    }
    AtualizaGrades();
    if (!faltando.empty()) {
        Caixa("O Opcional: " + faltando + " não foi cadastrado.\n" + kCancelada, DialogIcon::Warning);
        return false;
    }
    return true;
}

void TfrmControleIFOOD::Reconhece(const std::string& correlationId) {
    std::vector<std::string> ids;
    std::set<std::string> vistos;
    // Takes the ids of all the order's events, not only PLACED, each of them once.
    for (const TEventoIFood& e : cdsEventos)
        if (e.correlationId == correlationId && vistos.insert(e.id).second) ids.push_back(e.id);
    try {
        if (Conectado()) plataforma_->Reconhecimento(token_, ids);
    } catch (const EPlataformaIFood& e) {
        Caixa(std::string(kErroReconhecimento) + "\n" + e.Message(), DialogIcon::Error);
    }
    // The events are dropped even when the acknowledgement failed, which is only reported. Should
    // the platform send a confirmed order again, JaImportado keeps it from becoming a second sale.
    cdsEventos.erase(std::remove_if(cdsEventos.begin(), cdsEventos.end(),
                                    [&](const TEventoIFood& e) { return e.correlationId == correlationId; }),
                     cdsEventos.end());
}

// `correlationId` must not refer to a string inside the lists: erasing would change it while the
// comparison still needs it. The callers pass a copy.
void TfrmControleIFOOD::RemovePedido(const std::string& correlationId) {
    // A generic lambda, as the three lists hold different record types that share the
    // correlationId field.
    auto doPedido = [&](const auto& r) { return r.correlationId == correlationId; };
    cdsProdutosOpc.erase(std::remove_if(cdsProdutosOpc.begin(), cdsProdutosOpc.end(), doPedido), cdsProdutosOpc.end());
    cdsProdutosMestre.erase(std::remove_if(cdsProdutosMestre.begin(), cdsProdutosMestre.end(), doPedido),
                            cdsProdutosMestre.end());
    cdsPedidos.erase(std::remove_if(cdsPedidos.begin(), cdsPedidos.end(), doPedido), cdsPedidos.end());
    SelecionaPedido(cdsPedidos.empty() ? -1 : 0);
}

void TfrmControleIFOOD::btConfirmarPedidoClick() {
    if (atual_ < 0 || atual_ >= int(cdsPedidos.size())) return;
    // A reference into cdsPedidos, so what ConfirmaCliente and the platform step change in it
    // stays with the order. No order may be added or removed while it is in use.
    TPedidoIFood& p = cdsPedidos[size_t(atual_)];
    // A copy, because RemovePedido destroys the record it comes from and the id is needed until
    // then.
    const std::string pedido = p.correlationId;
    if (JaImportado(pedido)) {
        Caixa(kMsgPedidoIFoodImportado, DialogIcon::Information);
        RemovePedido(pedido);
        return;
    }
    // 1-3: the buyer, the products, the options.
    if (!ConfirmaCliente(p)) return;
    // Shows the customer's registered name, which ConfirmaCliente has just put in the order.
    AtualizaGrades();
    if (!ConfirmaProdutos(pedido)) return;
    if (!ConfirmaOpcionais(pedido)) return;
    // 4: the platform, once.
    if (!p.confirmado) {
        if (!btVerificarTokenClick()) return;
        if (!Conectado()) return;
        try {
            plataforma_->Integracao(token_, pedido);
        } catch (const EPlataformaIFood& e) {
            // Reported; the confirmation is still asked for.
            Caixa(std::string(kErroIntegracao) + "\n" + e.Message(), DialogIcon::Error);
        }
        if (!Conectado()) return;
        int status = 0;
        try {
            status = plataforma_->Confirmacao(token_, pedido);
        } catch (const EPlataformaIFood& e) {
            Caixa(std::string(kErroConfirmacao) + "\n" + e.Message(), DialogIcon::Error);
            return;
        }
        // 202 is HTTP "Accepted". With any other status the order stays in the list, unconfirmed,
        // and no sale is written.
        if (status != 202) return;
        p.confirmado = true;
    }
    // 5: the sale.
    const Projeto& prj = ProjetoAtual();
    try {
        // The full line and option lists are passed; the import picks the rows of this order by
        // correlationId. The sale comes after the platform's acceptance, so an order it refuses
        // does not become a sale.
        ImportaPedidoIFood(ConexaoPadrao(), {prj.iEmp, prj.iUsuario, prj.iIDCaixa, NomeComputador()}, p,
                           cdsProdutosMestre, cdsProdutosOpc);
    } catch (const EPedidoIFoodImportado&) {
        Caixa(kMsgPedidoIFoodImportado, DialogIcon::Information);
        RemovePedido(pedido);
        return;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        Caixa(std::string(kErroConfirmacao) + "\n" + e.Message(), DialogIcon::Error);
        return;
    }
    // Acknowledged only once the sale is stored: a failure before this point leaves the events
    // unacknowledged and still held in cdsEventos.
    Reconhece(pedido);
    RemovePedido(pedido);
    Caixa("O pedido foi confirmado!", DialogIcon::Information, "IFood");
}

void TfrmControleIFOOD::btRejeitarPedidoClick() {
    if (atual_ < 0 || atual_ >= int(cdsPedidos.size())) return;
    // Copied for the same reason as in btConfirmarPedidoClick: the order's record is destroyed
    // before the method ends.
    const std::string pedido = cdsPedidos[size_t(atual_)].correlationId;
    if (!btVerificarTokenClick()) return;
    if (!Conectado()) return;
    int status = 0;
    try {
        status = plataforma_->Rejeicao(token_, pedido);
    } catch (const EPlataformaIFood& e) {
        Caixa(std::string(kErroRejeicao) + "\n" + e.Message(), DialogIcon::Error);
        return;
    }
    // Without the platform's acceptance nothing changes here and the rejection can be tried again.
    // Once accepted, no sale is written; the events are acknowledged and the order leaves the
    // lists.
    if (status != 202) return;
    Reconhece(pedido);
    RemovePedido(pedido);
    Caixa("O pedido foi rejeitado!", DialogIcon::Information);
}

}  // namespace vantre
