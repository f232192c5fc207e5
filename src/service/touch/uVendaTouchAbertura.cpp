/*
 * Asks which user is acting and, where the mode calls for it, takes a password, the cover counts
 * or a check of one named permission. The constructor loads the users and builds one tile for
 * each, a tap on a tile sets the selected index, and confirming runs the checks in order and fills
 * the public result fields. Tag tells the outcome: 1 only after all the checks pass, 0 after a
 * refusal or a cancel. AutorizacaoTouch wraps the whole exchange in mode 3 for callers that need
 * just a yes or no and the user's id.
 */
#include "service/touch/uVendaTouchAbertura.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/access/uPermissoes.h"
#include "shell/db/Query.h"
#include "shell/forms/Telas.h"
#include "ui/CliqueGuardado.h"
#include "ui/TouchKeyboard.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto, DialogIcon icone = DialogIcon::Information) {
    MessageBox(texto, "Atenção", icone);
}

// The keypad of the dialog: 7 8 9 / 4 5 6 / 1 2 3 / "," 0 "Del".
TTouchKeyRows TecladoNumerico() {
    // "Del" is sent as Backspace, so it removes the character before the cursor. The comma is of
    // use only in the password, since the cover boxes accept digits alone.
    auto d = [](char c) { return TTouchKey::Digit(c); };
    return {{d('7'), d('8'), d('9')},
            {d('4'), d('5'), d('6')},
            {d('1'), d('2'), d('3')},
            {TTouchKey::Char(",", Qt::Key_Comma, ","), d('0'), TTouchKey::Named("Del", Qt::Key_Backspace)}};
}

// A box for a count of covers: digits only, "0" at the start, its text selected on entry.
QLineEdit* CaixaCouvert(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit("0", pai);
    e->setObjectName(nome);
    e->setMinimumSize(96, 48);
    // The pattern also accepts an empty box, which is why btConfirmaClick reads an empty text as
    // 0.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
    QObject::connect(e, &QLineEdit::selectionChanged, e, [] {});
    return e;
}

}  // namespace

// Mode 1 is the opening of a sale, mode 3 asks for the right named in campo, and any other mode
// identifies a waiter by password. The user list is settled before any widget is built, so an
// unknown right or an empty list leaves by exception and no dialog comes to exist.
TfrmVendaTouchAbertura::TfrmVendaTouchAbertura(QWidget* owner, bool exige_senha, bool exige_couvert, int modo,
                                               const std::string& campo)
    : QDialog(owner),
      b_exige_senha_garcom(exige_senha),
      b_exige_couvert(exige_couvert),
      modo_tela(modo),
      campo_permissao_usuario(campo) {
    setObjectName("frmVendaTouchAbertura");
    // 1. The users: waiters only outside mode 3, with the right asked for in mode 3.
    const std::string direito =
        modo_tela == 3 && ColunaPermissaoValida(campo) ? LowerCase(campo) : std::string("false");
    // The name becomes a column in the SQL text below, so it must pass ColunaPermissaoValida
    // first. Outside mode 3 the literal false takes its place and the query keeps its three
    // columns.
    if (modo_tela == 3 && direito == "false") throw Exception("Permissão desconhecida: " + campo);
    TQuery q;
    // The right is fetched as a value and not used as a filter: users without it still get a tile,
    // and are refused by name on confirming.
    q.SQL.Add("select usu_001 as id_garcom, usu_002 as nome_gacom, " + direito +
              " as permissao from usuarios where sit_001 = 4 and dat_001_3 is null");
    if (modo_tela != 3) q.SQL.Add(" and b_funcao_garcom ");
    q.SQL.Add(" order by usu_002");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        qrGarcom.push_back({q.Field(0).AsInteger(), q.Field(1).AsString(), q.Field(2).AsBoolean()});
    // 2.
    if (qrGarcom.empty()) {
        Atencao("Não foi encontrado nenhum garçom!");
        Abort();
    }
    setWindowTitle(QString::fromUtf8(modo_tela == 1 ? "Abertura de Venda" : "Informe o usuário"));
    resize(900, 620);

    auto* principal = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    lbTitulo = new QLabel("Selecione o garçom", this);
    lbTitulo->setObjectName("lbTitulo");
    esquerda->addWidget(lbTitulo);
    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    auto* painel = new QWidget(area);
    auto* grade = new QGridLayout(painel);
    // Tile i stands for qrGarcom[i], so both lists must keep the same order. With three tiles to a
    // row, i = 4 lands on row 1, column 1.
    for (size_t i = 0; i < qrGarcom.size(); ++i) {
        auto* b = new QPushButton(QString::fromStdString(qrGarcom[i].nome_gacom), painel);
        b->setObjectName(QString("tile%1").arg(i));
        b->setCheckable(true);
        b->setMinimumSize(140, 64);
        // Without focus of its own, a tapped tile leaves the cursor in the box being filled in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, i] { SelecionaGarcom(int(i)); });
        grade->addWidget(b, int(i) / 3, int(i) % 3);
        tiles.push_back(b);
    }
    // The empty row after the last one takes the spare height, which keeps a short list of tiles
    // at the top.
    grade->setRowStretch(grade->rowCount(), 1);
    area->setWidget(painel);
    esquerda->addWidget(area, 1);
    principal->addLayout(esquerda, 3);

    auto* direita = new QVBoxLayout;
    lbSenha = new QLabel("Senha de acesso", this);
    edSenha = new QLineEdit(this);
    edSenha->setObjectName("edSenha");
    edSenha->setEchoMode(QLineEdit::Password);
    edSenha->setMinimumHeight(48);
    direita->addWidget(lbSenha);
    direita->addWidget(edSenha);
    // 3.
    const bool pede_senha = b_exige_senha_garcom || modo_tela != 1;
    // Only mode 1 can go without a password; the other modes ask for it even when exige_senha is
    // false. Step 3 of btConfirmaClick repeats this condition and the two must stay equal.
    lbSenha->setVisible(pede_senha);
    edSenha->setVisible(pede_senha);
    gbCouvert = new QGroupBox("COUVERT", this);
    gbCouvert->setObjectName("gbCouvert");
    auto* couvert = new QGridLayout(gbCouvert);
    edMasculino = CaixaCouvert(gbCouvert, "edMasculino");
    edFeminino = CaixaCouvert(gbCouvert, "edFeminino");
    couvert->addWidget(new QLabel("Masculino", gbCouvert), 0, 0);
    couvert->addWidget(edMasculino, 0, 1);
    couvert->addWidget(new QLabel("Feminino", gbCouvert), 1, 0);
    couvert->addWidget(edFeminino, 1, 1);
    direita->addWidget(gbCouvert);
    // 4.
    gbCouvert->setVisible(modo_tela == 1);
    teclado = new TTouchKeyboard(TecladoNumerico(), this);
    teclado->setObjectName("teclado");
    teclado->SetKeyMinimumSize(48);
    direita->addWidget(teclado);
    auto* botoes = new QHBoxLayout;
    btCancelar = new QPushButton("Cancelar", this);
    btCancelar->setObjectName("btCancelar");
    btConfirma = new QPushButton("Confirma", this);
    btConfirma->setObjectName("btConfirma");
    for (auto* b : {btCancelar, btConfirma}) {
        b->setMinimumSize(120, 56);
        b->setFocusPolicy(Qt::NoFocus);
        botoes->addWidget(b);
    }
    direita->addLayout(botoes);
    principal->addLayout(direita, 2);
    LigarClique(btConfirma, this, &TfrmVendaTouchAbertura::btConfirmaClick);
    LigarClique(btCancelar, this, &TfrmVendaTouchAbertura::btCancelarClick);
    // The covers boxes select their text on entry.
    for (QLineEdit* e : {edMasculino, edFeminino}) {
        e->installEventFilter(this);
        connect(e, &QLineEdit::cursorPositionChanged, e, [] {});
    }
    // Comes last because it touches the tiles and the password box. It also gives btConfirmaClick
    // a valid index from the start, as the list is known not to be empty here.
    SelecionaGarcom(0);
}

void TfrmVendaTouchAbertura::SelecionaGarcom(int indice) {
    if (indice < 0 || size_t(indice) >= qrGarcom.size()) return;
    selecionado_ = indice;
    for (size_t i = 0; i < tiles.size(); ++i) tiles[i]->setChecked(int(i) == indice);
    // Before the dialog is shown isVisible is false for every child, so the focus is requested
    // regardless; afterwards it moves only if the password box is on screen.
    if (edSenha->isVisible() || !isVisible()) edSenha->setFocus();
}

// Returns true only when the dialog closes with a user chosen. Each refusal shows its message and
// leaves the dialog open for another try.
bool TfrmVendaTouchAbertura::btConfirmaClick() {
    // 1.
    Tag = 0;
    auto couvert = [](QLineEdit* e, int& valor) {
        const std::string t = e->text().trimmed().toStdString();
        if (t.empty()) {
            valor = 0;
            return true;
        }
        return TryStrToInt(t, valor);
    };
    int f = 0, m = 0;
    // One unreadable or negative count resets both to 0, so a half-valid pair is never kept.
    if (!couvert(edFeminino, f) || !couvert(edMasculino, m) || f < 0 || m < 0) f = m = 0;
    qtd_couvert_f = f;
    qtd_couvert_m = m;
    // 2.
    qtd_pessoas = std::max(1, f + m);
    const Garcom& g = qrGarcom[size_t(selecionado_)];
    // 3.
    if ((b_exige_senha_garcom || modo_tela != 1) && !VerificaSenhaUsuario(g.id_garcom, edSenha->text().toStdString())) {
        Atencao("Senha inválida!");
        id_garcom = 0;
        edSenha->clear();
        return false;
    }
    // 4.
    if (modo_tela == 1 && b_exige_couvert && f + m < 1) {
        Atencao("Quantidade de couvert informada é inválida!");
        return false;
    }
    // 5.
    if (modo_tela == 3 && !g.permissao) {
        Atencao(Format("Usuário %s não possui esta permissão!", {g.nome_gacom}), DialogIcon::Warning);
        return false;
    }
    // 6.
    id_garcom = g.id_garcom;
    Tag = 1;
    done(1);
    return true;
}

void TfrmVendaTouchAbertura::btCancelarClick() {
    Tag = 0;
    done(2);
}

// QDialog calls this for Esc and for closing the window, so those end like the Cancel button, with
// Tag 0 and result 2.
void TfrmVendaTouchAbertura::reject() { btCancelarClick(); }

// Leaves id_usuario at 0 unless it returns true. An empty user list ends in Abort and counts as a
// refusal, whereas the exception for an unknown right is not caught here and reaches the caller.
bool AutorizacaoTouch(QWidget* owner, const std::string& direito, int& id_usuario) {
    id_usuario = 0;
    std::unique_ptr<TfrmVendaTouchAbertura> tela;
    try {
        tela = std::make_unique<TfrmVendaTouchAbertura>(owner, true, false, 3, direito);
    } catch (const EAbort&) {
        return false;
    }
    ExibeModal(*tela, "TfrmVendaTouchAbertura");
    if (tela->Tag != 1) return false;
    id_usuario = tela->id_garcom;
    return true;
}

}  // namespace vantre
