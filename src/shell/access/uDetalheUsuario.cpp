/*
 * Shows one row of `usuarios` in a form and writes it back by insert, update or delete. Carrega
 * copies the row into the in-memory qrUsuario, MostraRegistro puts it on the screen, LeTela takes
 * the screen back into it and Grava sends it to the database. The state in estado_ decides which
 * buttons and fields are enabled, and changes through MudaEstado. Editing first locks the row in a
 * transaction on a second connection, and that transaction stays open until the save, the cancel
 * or the end of the screen. The rights are table-driven: a list of columns and captions yields the
 * check boxes, and the loading, reading and enabling loops run over these.
 */
#include "shell/access/uDetalheUsuario.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/PasswordHash.h"
#include "base/Text.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/Transacao.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// One check box: Coluna is the column of `usuarios` it shows and saves, and also its object name
// and its key in the Direitos map, so it has to match the table's column name.
struct Direito {
    const char* Coluna;
    const char* Caption;
};
struct GrupoDireitos {
    const char* Titulo;
    std::vector<Direito> Direitos;
};

// Built on the first call and kept for the whole run, so the reference stays valid. A new right
// needs just an entry here: the constructor makes its box, and MostraRegistro, LeTela and
// ValidaBotoes reach it through the map. The order of the groups is their order in the grid. b_adm
// is not listed, so no box can change it.
const std::vector<GrupoDireitos>& Grupos() {
    static const std::vector<GrupoDireitos> grupos = {
        {"Acesso às Vendas",
         {{"b_acesso_venda_balcao", "Balcão"},
          {"b_acesso_venda_comanda", "Comanda"},
          {"b_acesso_venda_delivery", "Delivery"},
          {"b_acesso_venda_mesa", "Mesa"},
          {"b_acesso_venda_pdv", "Vendas PDV"},
          {"b_acesso_venda_touch", "Vendas Touch"},
          {"b_acesso_venda_cnoturna", "Módulo Casa Noturna"}}},
        {"Funções", {{"b_funcao_garcom", "Garçom"}, {"b_funcao_entregador", "Entregador"}}},
        {"Sistema",
         {{"b_acesso_caixa", "Permite acesso ao caixa"},
          {"b_alteracao_estoque", "Permite movimentação de estoque"},
          {"b_acesso_produtos", "Permite acesso ao cadastro de Produtos"},
          {"b_acesso_clientes", "Permite acesso ao cadastro de Clientes"},
          {"b_acesso_usuarios", "Permite acesso ao cadastro de Usuários"},
          {"b_acesso_configuracao", "Permite acesso às configurações do sistema"},
          {"b_acesso_cpagar_creceber", "Permite acesso ao Contas a Pagar/Receber"},
          {"b_acesso_mov_caixa", "Permite movimentação de caixa (sangria/suprimento)"},
          {"b_acesso_abertura_caixa", "Permite abertura/fechamento de caixa"},
          {"b_acesso_devolucao", "Permite acesso à devolução de venda"},
          {"b_acesso_promocao", "Permite acesso às promoções de venda"},
          {"b_acesso_nfe", "Permite acesso à NFe"},
          {"b_permite_transferencia_estoque", "Permite transferência de estoque/Ajuste de estoque"},
          {"b_permite_visualizar_todos_caixas", "Permite visualizar todos os caixas"},
          {"b_permite_acesso_gerador_relatorio", "Permite acesso ao gerador de relatórios"},
          {"b_permite_preco_custo", "Permite trocar por preço de custo"},
          {"b_permite_relatorio", "Permite ver relatórios"}}},
        {"Mesa / Comanda",
         {{"b_reabrir_mesa_comanda", "Permite reabrir mesa/comanda"},
          {"b_transferencia_mesa", "Permite transferência de mesa"},
          {"b_permite_transferencia_item", "Permite transferência de item na mesa"},
          {"b_permite_fechamento_mesa_comanda", "Permite acesso ao fechamento do caixa na mesa/comanda"},
          {"b_permite_prefechamento_mesa_comanda", "Permite acesso ao pré - fechamento do caixa mesa/comanda"},
          {"b_cancelamento_mesa", "Permite cancelamento de mesa/comanda"},
          {"b_permite_juntar_mesa_comanda", "Permite juntar mesa/comanda"},
          {"b_permite_pag_antecipado_mesa_comanda", "Permite acesso ao pagamento antecipado"},
          {"b_permite_quantidade_mesa_comanda", "Permite alterar quantidade de itens lançados"},
          {"b_permite_desconto_item_mesa_comanda", "Permite aplicar desconto nos itens"},
          {"b_permite_reimpressao_mesa_comanda", "Permite acesso à reimpressão mesa/comanda"}}},
        {"Vendas",
         {{"b_cancelamento_delivery", "Permite cancelamento de delivery"},
          {"b_cancelamento_pdv", "Permite cancelamento de vendas PDV"},
          {"b_cancelamento_balcao", "Permite cancelamento de vendas Balcão"},
          {"b_alteracao_precou_venda", "Permite alterar preço unitário (mesa/venda)"},
          {"b_libera_venda_conta_atraso", "Permite liberar vendas para cliente em atraso"}}},
    };
    return grupos;
}

// Every column is read because qrUsuario takes its structure from this result, and Grava builds
// its column list from qrUsuario. A column added to the table therefore takes part in the save
// without a change here.
const char* const kSqlUsuario = "select * from usuarios where usu_001=:id_usuario";

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

}  // namespace

// Builds the widgets first, then asks for identification, then loads. An EAbort thrown from here
// leaves no object behind: the destructor body does not run, and at that point no lock has been
// taken.
TfrmDetalheUsuario::TfrmDetalheUsuario(QWidget* sender, int id_usuario) : TfrmModelo(sender), id_(id_usuario) {
    setObjectName("frmDetalheUsuario");
    setWindowTitle(QString::fromUtf8("Cadastro de Usuários"));
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* cadastro = new QGroupBox("Cadastro", pnPrincipal);
    auto* f = new QFormLayout(cadastro);
    auto campo = [&](const char* nome, const char* rotulo) { return AdicionaCampoTexto(*f, nome, rotulo, 30); };
    edCodigo = campo("edCodigo", "Código");
    edCodigo->setEnabled(false);
    edNome = campo("edNome", "Nome");
    // textEdited fires for the user's typing but not for setText, so the handler does not call
    // itself. setText sends the cursor to the end; restoring the position lets the user type in
    // the middle of a name.
    connect(edNome, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int pos = edNome->cursorPosition();
        edNome->setText(t.toUpper());
        edNome->setCursorPosition(pos);
    });
    edLogin = campo("edLogin", "Login");
    edSenha = campo("edSenha", "Senha");
    edSenha->setEchoMode(QLineEdit::Password);
    v->addWidget(cadastro);
    // The rights scroll in an area of their own, so the screen and its buttons fit a 768-pixel screen.
    auto* areaDireitos = new QScrollArea(pnPrincipal);
    areaDireitos->setObjectName("areaDireitos");
    areaDireitos->setWidgetResizable(true);
    areaDireitos->setFrameShape(QFrame::NoFrame);
    auto* painelDireitos = new QWidget(areaDireitos);
    areaDireitos->setWidget(painelDireitos);
    auto* grade = new QGridLayout(painelDireitos);
    int i = 0;
    for (const GrupoDireitos& g : Grupos()) {
        auto* caixa = new QGroupBox(QString::fromUtf8(g.Titulo), painelDireitos);
        auto* l = new QVBoxLayout(caixa);
        for (const Direito& d : g.Direitos) {
            auto* c = new QCheckBox(QString::fromUtf8(d.Caption), caixa);
            c->setObjectName(QString::fromUtf8(d.Coluna));
            l->addWidget(c);
            Direitos[d.Coluna] = c;
        }
        l->addStretch();
        // Three groups to a row, filled from the left: the fourth group (i = 3) lands at row 1,
        // column 0, and the fifth (i = 4) at row 1, column 1.
        grade->addWidget(caixa, i / 3, i % 3);
        ++i;
    }
    // As wide as the rights: only the height scrolls.
    areaDireitos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the boxes exist, since the size hint comes from their captions. The bar's own
    // width is added so that it does not cover the last column when it appears.
    areaDireitos->setMinimumWidth(painelDireitos->sizeHint().width() + areaDireitos->verticalScrollBar()->sizeHint().width());
    v->addWidget(areaDireitos, 1);
    btCopiarPermissoes = AdicionaBotao("btCopiarPermissoes", QString::fromUtf8("Copiar permissões de outro usuário"));
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    btExcluir = AdicionaBotao("btExcluir", "Excluir");
    btEditar = AdicionaBotao("btEditar", "Editar");
    btNovo = AdicionaBotao("btNovo", "Novo");
    // Each click runs inside RunGuarded because the handlers let database errors other than the
    // ones they expect pass on to their caller.
    connect(btNovo, &QPushButton::clicked, this, [this] { RunGuarded([this] { btNovoClick(); }); });
    connect(btEditar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditarClick(); }); });
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelarClick(); }); });
    connect(btExcluir, &QPushButton::clicked, this, [this] { RunGuarded([this] { btExcluirClick(); }); });
    connect(btCopiarPermissoes, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btCopiarPermissoesClick(); }); });
    resize(1000, 680);

    // On success id_usuario_alteracao holds the user who identified himself, which is not
    // necessarily the logged-in one. The administrator check below relies on it, so this call has
    // to come first.
    if (!ConfirmacaoSenha("b_acesso_usuarios", id_usuario_alteracao)) throw EAbort();
    Carrega(id_usuario);
    // A new user (id 0) has no row to protect, so the check is skipped for it. For an existing
    // administrator, adm starts false and only the B_ADM of the person identified can lift the
    // refusal.
    if (id_usuario != 0 && !qrUsuario.IsEmpty() && qrUsuario.FieldByName("b_adm").AsBoolean()) {
        bool adm = false;
        BuscaValorBoolean(adm, "SELECT B_ADM FROM USUARIOS WHERE USU_001 = :USU_001", {id_usuario_alteracao}, "",
                          false);
        if (!adm) {
            Atencao("O usuário ADM não pode ser alterado!");
            throw EAbort();
        }
    }
    // Comes after Carrega, because the buttons depend on whether a row was loaded, and before
    // btNovoClick, which does nothing unless btNovo is enabled.
    MudaEstado(TEstado::Navegando);
    if (id_usuario == 0) btNovoClick();
    MostraRegistro();
}

// Ends the lock's transaction while the connection it runs on still exists. It is defined here
// because destroying the unique_ptr needs the full TTransacao type, which the header only
// forward-declares.
TfrmDetalheUsuario::~TfrmDetalheUsuario() { LiberaBloqueio(); }

// Opens the second connection at the first edit or save that needs it and keeps it for later ones.
// It copies the settings of the default connection, with the server that one is using now. Keeping
// the long transaction here leaves the default connection free of it while the user types.
TConexao& TfrmDetalheUsuario::ConexaoEdicao() {
    if (!conexaoEdicao_.Connected()) {
        const TConexao& padrao = ConexaoPadrao();
        conexaoEdicao_.Server = padrao.ServidorAtual();
        conexaoEdicao_.Port = padrao.Port;
        conexaoEdicao_.Database = padrao.Database;
        conexaoEdicao_.UserName = padrao.UserName;
        conexaoEdicao_.Password = padrao.Password;
        conexaoEdicao_.TempoLimiteConexao = padrao.TempoLimiteConexao;
        conexaoEdicao_.Connect();
    }
    return conexaoEdicao_;
}

// Destroys the held transaction, if there is one, which gives up the row's lock. Calling it with
// nothing held does nothing, so each way out of editing can call it without a check.
void TfrmDetalheUsuario::LiberaBloqueio() { bloqueio_.reset(); }

// Rebuilds qrUsuario from the database, dropping any unsaved change in it. When no row has this
// id, the dataset still gets its columns but stays empty; btNovoClick uses this, through
// Carrega(0), to obtain the structure of a new record.
void TfrmDetalheUsuario::Carrega(int id) {
    TQuery q;
    q.SQL.SetText(kSqlUsuario);
    q.ParamByName("id_usuario") = id;
    q.Open();
    std::vector<TFieldDef> campos;
    for (int i = 0; i < q.FieldCount(); ++i) campos.push_back(q.FieldDef(i));
    qrUsuario = TMemDataSet(campos);
    // Cleared before the early return, so that a missing row cannot leave the previous user's hash
    // behind.
    senhaArmazenada_.clear();
    if (q.IsEmpty()) return;
    qrUsuario.Append();
    for (int i = 0; i < q.FieldCount(); ++i) qrUsuario.SetValue(i, q.Value(i));
    senhaArmazenada_ = q.FieldByName("usu_004").AsString();
}

// Tells whether the loaded table has the column. A right whose column is absent shows as an
// unticked box and is not written, instead of failing in FieldByName.
bool TfrmDetalheUsuario::TemEsseCampoAi(const std::string& campo) const { return qrUsuario.FieldIndex(campo) >= 0; }

// Redraws every field from qrUsuario, or blanks them when it has no row. Whatever was typed and
// not yet taken by LeTela is lost, the password included, which is why CopiaPermissoesDe puts the
// typed texts back afterwards.
void TfrmDetalheUsuario::MostraRegistro() {
    const bool vazio = qrUsuario.IsEmpty();
    auto texto = [&](const char* c) {
        return vazio ? QString() : QString::fromStdString(qrUsuario.FieldByName(c).AsString());
    };
    edCodigo->setText(texto("usu_001"));
    edNome->setText(texto("usu_002"));
    edLogin->setText(texto("usu_003"));
    edSenha->clear();  // the stored value is a hash: never shown
    edSenha->setPlaceholderText(!vazio && !senhaArmazenada_.empty() ? QString::fromUtf8("(senha atual mantida)")
                                                                     : QString());
    for (auto& [coluna, caixa] : Direitos)
        caixa->setChecked(!vazio && TemEsseCampoAi(coluna) && qrUsuario.FieldByName(coluna).AsBoolean());
}

// Needs a current row in qrUsuario. The password is left out on purpose: btSalvarClick decides
// between the stored hash and a new one.
void TfrmDetalheUsuario::LeTela() {
    qrUsuario.SetValue("usu_002", edNome->text().toStdString());
    qrUsuario.SetValue("usu_003", edLogin->text().toStdString());
    for (const auto& [coluna, caixa] : Direitos)
        if (TemEsseCampoAi(coluna)) qrUsuario.SetValue(coluna, caixa->isChecked());
}

// ValidaBotoes looks at qrUsuario as well as at the state, so load or empty the dataset before
// calling this; otherwise Editar and Excluir reflect the former row.
void TfrmDetalheUsuario::MudaEstado(TEstado e) {
    estado_ = e;
    ValidaBotoes();
}

// Editing and inserting enable the same controls. While navigating, Editar and Excluir also need a
// row; in Fechado, or with no row, Novo is the one button left enabled.
void TfrmDetalheUsuario::ValidaBotoes() {
    const bool editando = estado_ == TEstado::Editando || estado_ == TEstado::Inserindo;
    const bool linha = estado_ == TEstado::Navegando && !qrUsuario.IsEmpty();
    btNovo->setEnabled(!editando);
    btEditar->setEnabled(linha);
    btExcluir->setEnabled(linha);
    btSalvar->setEnabled(editando);
    btCancelar->setEnabled(editando);
    btCopiarPermissoes->setEnabled(editando);
    for (QLineEdit* e : {edNome, edLogin, edSenha}) e->setReadOnly(!editando);
    for (auto& [coluna, caixa] : Direitos) caixa->setEnabled(editando);
}

// Prepares an empty row in memory; nothing reaches the database until the save.
bool TfrmDetalheUsuario::btNovoClick() {
    if (!btNovo->isEnabled()) return false;
    LiberaBloqueio();
    if (qrUsuario.FieldCount() == 0) Carrega(0);
    qrUsuario.EmptyDataSet();
    qrUsuario.Append();
    senhaArmazenada_.clear();
    // The code shown is a proposal: the insert takes the highest plus one again.
    int proximo = 0;
    // On an empty table max() is null, and coalesce turns it into 0, so the first code proposed is
    // 1; with 41 as the highest it is 42.
    BuscaValorInteiro(proximo, "select coalesce(max(usu_001),0)+1 from usuarios", VariantArray{}, "", false);
    qrUsuario.SetValue("usu_001", proximo);
    // Sets each Boolean column to false, not only those with a check box. This includes b_adm, so
    // a new user is not an administrator.
    for (int i = 0; i < qrUsuario.FieldCount(); ++i)
        if (qrUsuario.FieldDef(i).Type == TFieldType::Boolean) qrUsuario.SetValue(i, false);
    MudaEstado(TEstado::Inserindo);
    MostraRegistro();
    edNome->setFocus();
    return true;
}

bool TfrmDetalheUsuario::btEditarClick() {
    if (!btEditar->isEnabled()) return false;
    TConexao& c = ConexaoEdicao();
    // Held locally until the lock is obtained. Leaving through the exception or the return below
    // destroys it, so bloqueio_ is filled only when the row is really held.
    auto t = std::make_unique<TTransacao>(c);
    try {
        c.Executa("select usu_001 from usuarios where usu_001=$1 FOR UPDATE NOWAIT", {std::to_string(id_)});
    } catch (const EPgError& e) {
        // 55P03 is PostgreSQL's lock_not_available, which NOWAIT raises at once instead of waiting
        // for the other transaction. Other database errors are not about the lock and go on to the
        // caller.
        if (e.SqlState() != "55P03") throw;
        MessageBox("Este usuário está sendo alterado em outro computador. Tente novamente quando a outra "
                   "alteração terminar.\n" + e.Message(),
                   "Atenção", DialogIcon::Warning);
        return false;
    }
    bloqueio_ = std::move(t);
    // The row as it is now, under the lock.
    Carrega(id_);
    MudaEstado(TEstado::Editando);
    MostraRegistro();
    return true;
}

// The checks come before LeTela, so a save refused by one of them leaves qrUsuario as it was, and
// the user goes on from what is on the screen.
bool TfrmDetalheUsuario::btSalvarClick() {
    btSalvar->setFocus();
    if (estado_ != TEstado::Editando && estado_ != TEstado::Inserindo) return false;
    const bool inserindo = estado_ == TEstado::Inserindo;
    const std::string senha = edSenha->text().toStdString();
    // An empty field is accepted only when a hash is already stored. A new user has none, since
    // btNovoClick clears it, and so has to type a password.
    if (senha.empty() && senhaArmazenada_.empty()) {
        Atencao("O campo senha deve ser preenchido!");
        edSenha->setFocus();
        return false;
    }
    const std::string login = Trim(edLogin->text().toStdString());
    if (login.empty()) {
        Atencao("O campo login deve ser preenchido!");
        edLogin->setFocus();
        return false;
    }
    int outro = 0;
    // Compares without regard to case, so "maria" is refused when "MARIA" exists. The user's own
    // row is left out by its id; an insert has no row of its own yet and passes -1.
    if (BuscaValorInteiro(outro, "select 1 from usuarios where upper(usu_003)=upper(:login) and usu_001<>:id",
                          {login, inserindo ? -1 : id_}, "", false)) {
        Atencao("Já existe usuário com o login informado!");
        edLogin->setFocus();
        return false;
    }
    if (Trim(edNome->text().toStdString()).empty()) {
        MessageBox("O campo obrigatório Nome não foi preenchido!", "Atenção", DialogIcon::Warning);
        edNome->setFocus();
        return false;
    }
    LeTela();
    // With the field empty, the stored hash is written back unchanged; hashing it again would make
    // the password unusable. Any typed text gets a new hash.
    qrUsuario.SetValue("usu_004", senha.empty() ? senhaArmazenada_ : GeraHashSenha(senha));
    try {
        Grava(inserindo);
    } catch (const EPgError& e) {
        // 23505 is PostgreSQL's unique_violation. The query above cannot see a login saved between
        // it and the write, so the database's refusal gets the same message.
        if (e.SqlState() != "23505") throw;  // another workstation took the login meanwhile
        Atencao("Já existe usuário com o login informado!");
        edLogin->setFocus();
        return false;
    }
    // On an insert Grava has just set id_, which may differ from the code proposed on the screen.
    // Reloading shows the real code and any values the database filled in.
    Carrega(id_);
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
    return true;
}

// Writes the columns of qrUsuario. An insert goes through the default connection, as there is no
// locked row, and stores the new key in id_; an update goes through the connection that holds the
// lock.
void TfrmDetalheUsuario::Grava(bool inserindo) {
    ValoresColunas colunas;
    for (int i = 0; i < qrUsuario.FieldCount(); ++i) {
        const std::string& nome = qrUsuario.FieldDef(i).Name;
        // The key is never overwritten, and usu_005 is left alone in both cases. On an insert
        // sit_001 is skipped here because it is added below with 4, the value the login requires;
        // a copied one would put the column in the list twice.
        if (nome == "usu_001" || nome == "usu_005" || (inserindo && nome == "sit_001")) continue;
        if (inserindo && nome.rfind("dat_001_", 0) == 0) continue;  // the table's defaults
        colunas.emplace_back(nome, qrUsuario.Value(i));
    }
    if (inserindo) {
        colunas.emplace_back("sit_001", 4);
        id_ = int(InsereComProximoId(ConexaoPadrao(), "usuarios", "usu_001", {}, colunas));
        return;
    }
    std::string sets;
    VariantArray valores;
    for (const auto& [nome, valor] : colunas) {
        // The parameter number is taken before the value is pushed, so names and positions agree.
        // Two columns give "usu_002 = :p0, usu_003 = :p1", and the id goes last in the array
        // because :id comes last in the statement.
        sets += (sets.empty() ? "" : ", ") + nome + " = :p" + std::to_string(valores.size());
        valores.push_back(valor);
    }
    valores.push_back(id_);
    // Inside the transaction that holds the row's lock; its commit releases it. A refused update
    // undoes only its own savepoint, so the row stays locked for another try.
    {
        TTransacao tentativa(ConexaoEdicao());
        ExecutaSQLParametros("update usuarios set " + sets + " where usu_001 = :id", valores, ConexaoEdicao());
        tentativa.Commit();
    }
    // Only this outer commit makes the update permanent; the one above just closes the inner
    // level. It has to come before LiberaBloqueio, which destroys the transaction.
    if (bloqueio_) bloqueio_->Commit();
    LiberaBloqueio();
}

// A cancelled insert leaves no row on the screen, so only Novo remains enabled. A cancelled edit
// reloads the row from the database, which discards the changes in memory.
void TfrmDetalheUsuario::btCancelarClick() {
    btCancelar->setFocus();
    LiberaBloqueio();
    if (estado_ == TEstado::Inserindo) qrUsuario.EmptyDataSet();
    else Carrega(id_);
    MudaEstado(TEstado::Navegando);
    MostraRegistro();
}

// Returns true only when the row was really deleted. If the deletion fails, the user may have the
// row inactivated instead (sit_001 = 3), and the result is false whichever answer he gives.
bool TfrmDetalheUsuario::btExcluirClick() {
    if (!btExcluir->isEnabled()) return false;
    if (qrUsuario.FieldByName("b_adm").AsBoolean()) {
        MessageBox("O usuário ADM não pode ser excluído!", "Atenção", DialogIcon::Information);
        return false;
    }
    if (MessageBox("Confirma a exclusão do registro? Esta ação não pode ser desfeita", "Atenção",
                   DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    bool excluido = true;
    try {
        ExecutaSQLParametros("DELETE FROM usuarios where usu_001 = :id", VariantArray{id_});
    } catch (const Exception&) {
        excluido = false;
        if (MessageBox("Erro ao excluir o registro. A exclusão não é possível caso o item já tenha sido usado no "
                       "sistema. Gostaria de inativar o item?",
                       "Atenção", DialogIcon::Error, DialogButtons::YesNo) == DialogResult::Yes)
            ExecutaSQLParametros("update usuarios set sit_001=3 where usu_001=:id", VariantArray{id_});
    }
    // Reached after a deletion, an inactivation or a declined inactivation alike: the screen is
    // emptied and closed to editing, leaving Novo available.
    qrUsuario.EmptyDataSet();
    MudaEstado(TEstado::Fechado);
    MostraRegistro();
    return excluido;
}

void TfrmDetalheUsuario::btCopiarPermissoesClick() {
    if (estado_ != TEstado::Editando && estado_ != TEstado::Inserindo) return;
    if (qrUsuario.FieldByName("b_adm").AsBoolean()) {
        Atencao("O usuário ADM não pode copiar permissões!");
        return;
    }
    // Offers only active users (sit_001 = 4) other than the one being edited. During an insert,
    // the id excluded is the proposed code.
    TfrmBuscaRegistro busca(this, "select usu_001, usu_002, usu_003 from usuarios ", ArrayInt({0, 1, 2}),
                            ArrayStr({"Código", "Usuário", "Login"}), 0, 1,
                            "sit_001=4 and usu_001<>" + std::to_string(qrUsuario.FieldByName("usu_001").AsInteger()),
                            0, 0, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    CopiaPermissoesDe(busca.valor_retorno.AsInteger());
}

bool TfrmDetalheUsuario::CopiaPermissoesDe(int id_origem) {
    TQuery origem;
    if (!AbreSQL(origem, "select * from usuarios where usu_001=:id", {id_origem})) return false;
    if (MessageBox(Format("Deseja copiar as permissões do usuário %s?", {origem.FieldByName("usu_002").AsString()}),
                   "Atenção", DialogIcon::Question, DialogButtons::YesNo) != DialogResult::Yes)
        return false;
    // Takes the screen into the row first, so that ticks not yet saved survive the redraw in
    // columns the source does not replace.
    LeTela();
    for (int i = 0; i < origem.FieldCount(); ++i) {
        const TFieldDef& def = origem.FieldDef(i);
        // Chosen by type and not by the list of check boxes, so Boolean columns that have no box
        // are copied too. b_adm is the exception: it becomes false whatever the source holds.
        if (def.Type != TFieldType::Boolean || !TemEsseCampoAi(def.Name)) continue;
        qrUsuario.SetValue(def.Name, SameText(def.Name, "b_adm") ? Variant(false) : origem.Value(i));
    }
    // Saved because MostraRegistro clears the password field; without this, a password typed
    // before the copy would be lost unnoticed.
    const std::string nome = edNome->text().toStdString(), login = edLogin->text().toStdString(),
                      senha = edSenha->text().toStdString();
    MostraRegistro();
    edNome->setText(QString::fromStdString(nome));
    edLogin->setText(QString::fromStdString(login));
    edSenha->setText(QString::fromStdString(senha));
    return true;
}

}  // namespace vantre
