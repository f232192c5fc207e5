/*
 * Loads the head count, cover counts, CPF and customer of one sale into a form and writes them
 * back in a single update. The constructor builds the fields and reads the row. A customer typed,
 * searched for or just registered goes through DefineCliente, which keeps cli_001, the code box
 * and the name label in step. Saving writes cli_001 and not the typed code, so btSalvarClick first
 * runs the code box's exit handler. The caller can tell the outcome from Tag: 1 after a save, 0
 * after Cancelar.
 */
#include "service/mesa/uControleMesaPessoas.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QVariant>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

// The spin box belongs to `pai`. A value set outside the range is clamped, so a sale stored with 0
// persons shows 1.
QSpinBox* Contador(QWidget* pai, const char* nome, int minimo, int maximo) {
    auto* s = new QSpinBox(pai);
    s->setObjectName(nome);
    s->setRange(minimo, maximo);
    return s;
}

}  // namespace

TfrmControleMesaPessoas::TfrmControleMesaPessoas(QWidget* sender, int venda, int empresa)
    : TfrmModelo(sender), id_venda(venda), id_empresa(empresa) {
    setObjectName("frmControleMesaPessoas");
    setWindowTitle("Controle de Mesa - Pessoas");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    v->addLayout(f);
    // Up to 999 can be typed, so that more than 99 is told rather than cut silently.
    edPessoas = Contador(pnPrincipal, "edPessoas", 1, 999);
    f->addRow("Qtde. de pessoas", edPessoas);
    edCPF = new QLineEdit(pnPrincipal);
    edCPF->setObjectName("edCPF");
    // Room for a CPF with its punctuation: 11 digits, two dots and a dash.
    edCPF->setMaxLength(14);
    f->addRow("CPF do cliente", edCPF);
    auto* cliente = new QHBoxLayout;
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName("edCodCliente");
    // Nine digits at most, so the code fits an int.
    edCodCliente->setValidator(new QIntValidator(0, 999999999, edCodCliente));
    edCodCliente->setMaximumWidth(90);
    btBuscaCliente = new QPushButton("...", pnPrincipal);
    btBuscaCliente->setObjectName("btBuscaCliente");
    // Otherwise Enter in a field could press this button, since a QDialog makes its push buttons
    // auto-default.
    btBuscaCliente->setAutoDefault(false);
    lbNomeCliente = new QLabel(pnPrincipal);
    lbNomeCliente->setObjectName("lbNomeCliente");
    cliente->addWidget(edCodCliente);
    cliente->addWidget(btBuscaCliente);
    cliente->addWidget(lbNomeCliente, 1);
    f->addRow("Cliente", cliente);
    btCadastraCliente = new QPushButton("Cadastra Cliente", pnPrincipal);
    btCadastraCliente->setObjectName("btCadastraCliente");
    btCadastraCliente->setAutoDefault(false);
    btCadastraCliente->setVisible(TelaRegistrada("TfrmDetalheCliente"));
    f->addRow("", btCadastraCliente);
    auto* couvert = new QGroupBox("Couvert", pnPrincipal);
    auto* fc = new QFormLayout(couvert);
    edCouvertMasculino = Contador(couvert, "edCouvertMasculino", 0, 100);
    edCouvertFeminino = Contador(couvert, "edCouvertFeminino", 0, 100);
    fc->addRow("Masculino", edCouvertMasculino);
    fc->addRow("Feminino", edCouvertFeminino);
    v->addWidget(couvert);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaClienteClick(); }); });
    connect(btCadastraCliente, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btCadastraClienteClick(); }); });
    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    resize(520, 320);

    // 1.
    TQuery q;
    // The sale must exist in this company; if not, the constructor throws and no half-filled
    // screen is left.
    if (!AbreSQL(q,
                 "select nro_pessoas, nro_couvert_m, nro_couvert_f, cpf_cliente, cli_001 from venda"
                 " where ven_001 = :venda and emp_001 = :emp",
                 {id_venda, id_empresa}))
        throw Exception("Venda não encontrada!");
    edPessoas->setValue(q.FieldByName("nro_pessoas").AsInteger());
    edCouvertMasculino->setValue(q.FieldByName("nro_couvert_m").AsInteger());
    edCouvertFeminino->setValue(q.FieldByName("nro_couvert_f").AsInteger());
    // Set before DefineCliente, which fills the CPF only when the box is blank: the sale's own CPF
    // wins, and a blank one does not wipe the customer's.
    edCPF->setText(QString::fromStdString(q.FieldByName("cpf_cliente").AsString()));
    DefineCliente(q.FieldByName("cli_001").IsNull() ? 0 : q.FieldByName("cli_001").AsInteger());
    aviso = true;
}

void TfrmControleMesaPessoas::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edPessoas->setFocus();
    edPessoas->selectAll();
}

// 3. The sale's customer: its name beside the code, its CPF when the sale has none yet.
void TfrmControleMesaPessoas::DefineCliente(int id) {
    // Zero or less means no customer. The CPF box is left as it is.
    if (id <= 0) {
        cli_001 = Null;
        edCodCliente->clear();
        lbNomeCliente->clear();
        return;
    }
    // The code goes in before the lookup, so a code that is not found stays visible, without a
    // name, while cli_001 is null.
    edCodCliente->setText(QString::number(id));
    std::string nome;
    if (!BuscaValorString(nome, "select cli_002 from clientes where cli_001 = :cli and emp_001 = :emp",
                          {id, id_empresa}, "Cliente", aviso)) {
        cli_001 = Null;
        lbNomeCliente->clear();
        edCodCliente->setFocus();
        return;
    }
    cli_001 = id;
    lbNomeCliente->setText(QString::fromStdString(nome));
    std::string cpf;
    // Fills a blank box only: a CPF already there stays when another customer is chosen.
    if (Trim(edCPF->text().toStdString()).empty() &&
        BuscaValorString(cpf, "select cli_004 from clientes where cli_001 = :cli and emp_001 = :emp", {id, id_empresa},
                         "", false))
        edCPF->setText(QString::fromStdString(cpf));
}

void TfrmControleMesaPessoas::edCodClienteExit() {
    int id = 0;
    TryStrToInt(Trim(edCodCliente->text().toStdString()), id);
    // Null counts as 0, so leaving an untouched box runs no query. With cli_001 at 12, "12" is
    // skipped and "15" is looked up. A code not found leaves null, so it is looked up again at the
    // next exit.
    const int atual = cli_001.IsNull() ? 0 : cli_001.AsInteger();
    if (id != atual || (id > 0 && lbNomeCliente->text().isEmpty())) DefineCliente(id);
}

void TfrmControleMesaPessoas::btBuscaClienteClick() {
    TfrmBuscaRegistro busca(this, " select cli_001, cli_002, cli_012, cli_013, fn_situacoes(sit_001) from clientes ",
                            ArrayInt({0, 1, 2, 3, 4}), ArrayStr({"Código", "Cliente", "Telefone 1", "Telefone 2", "Status"}),
                            0, 1, " sit_001=4 and emp_001=" + std::to_string(id_empresa), 800, 500, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    // Closing the search without a choice keeps the present customer.
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    DefineCliente(busca.valor_retorno.AsInteger());
}

// A customer saved in the register becomes the sale's, as one chosen in the search.
void TfrmControleMesaPessoas::btCadastraClienteClick() {
    std::unique_ptr<QDialog> tela = CriaTela("TfrmDetalheCliente", this, {0});
    if (!tela) return;
    ExibeModal(*tela, "TfrmDetalheCliente");
    // The register hands back the new id as a property; when it is not set, toInt gives 0 and the
    // customer stays.
    const int novo = tela->property("id_cliente").toInt();
    if (novo > 0) DefineCliente(novo);
}

bool TfrmControleMesaPessoas::btSalvarClick() {
    // 6. The field being typed is taken.
    edPessoas->interpretText();
    edCouvertMasculino->interpretText();
    edCouvertFeminino->interpretText();
    // Qt sends no editingFinished for a box its validator does not accept, and an emptied box is
    // one; this call makes the emptied code count as no customer.
    edCodClienteExit();
    if (edPessoas->value() > 99) {
        MessageBox("Número máximo de pessoas é 99!", "Atenção", DialogIcon::Information);
        // 150 becomes 99 and nothing is written; the user has to press Salvar again.
        edPessoas->setValue(99);
        return false;
    }
    const std::string cpf = Trim(edCPF->text().toStdString());
    try {
        // The status is tested in the update itself, so a sale that left 8 and 21 since the screen
        // opened matches no row, and ConfereEscritaVenda receives that result. On EVendaRecusada
        // the screen stays open with what was typed. A blank CPF is stored as null.
        EscreveVenda(ConexaoPadrao(), id_empresa, id_venda, [&] {
            ConfereEscritaVenda(ExecutaSQLParametros(
                "update venda set nro_pessoas = :pessoas, nro_couvert_m = :m, nro_couvert_f = :f,"
                " cpf_cliente = :cpf, cli_001 = :cli where ven_001 = :venda and emp_001 = :emp and sit_001 in (8, 21)",
                VariantArray{edPessoas->value(), edCouvertMasculino->value(), edCouvertFeminino->value(),
                             cpf.empty() ? Variant(Null) : Variant(cpf), cli_001, id_venda, id_empresa}));
        });
    } catch (const EVendaRecusada&) {
        return false;
    }
    Tag = 1;
    done(1);
    return true;
}

void TfrmControleMesaPessoas::btCancelarClick() {
    // Nothing is written; the dialog result 2 differs from the 1 of a save.
    Tag = 0;
    done(2);
}

}  // namespace vantre
