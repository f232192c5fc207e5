/*
 * Attaches a registered customer, or just a CPF/CNPJ and a name, to a sale. A code that is typed,
 * picked in the search or brought back from the register screen goes through edCodClienteExit,
 * which opens qrCliente through AbreCliente and refreshes the read-only address. That query is the
 * shared state: btConfirmaClick takes the customer from its row, so closing it is what detaches
 * the customer. The caller has to test Tag before using id_cliente, cpf and nome_cliente, because
 * a lookup already changes id_cliente before anything is confirmed.
 */
#include "sales/uPDVCliente.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DAZaEnterTab.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmPDVCliente::TfrmPDVCliente(QWidget* owner, int idcliente, const std::string& cpfcliente,
                               const std::string& nomecliente)
    : TfrmModelo(owner), id_cliente(idcliente), cpf(cpfcliente), nome_cliente(nomecliente) {
    setObjectName("frmPDVCliente");
    setWindowTitle("Venda - Cliente");
    auto* f = new QFormLayout(pnPrincipal);
    auto* linha = new QHBoxLayout;
    edCodCliente = new QLineEdit(pnPrincipal);
    edCodCliente->setObjectName("edCodCliente");
    btBuscaCliente = new QPushButton("...", pnPrincipal);
    btBuscaCliente->setObjectName("btBuscaCliente");
    btBuscaCliente->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(edCodCliente);
    linha->addWidget(btBuscaCliente);
    f->addRow("Cliente", linha);
    edCPF = AdicionaCampoTexto(*f, "edCPF", "CPF / CNPJ", 18);
    edNomeCliente = AdicionaCampoTexto(*f, "edNomeCliente", "Nome", 100);
    auto leitura = [&](const char* nome, const char* rotulo) {
        QLineEdit* e = AdicionaCampoTexto(*f, nome, rotulo);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    edEndereco = leitura("edEndereco", "Endereço");
    edNumero = leitura("edNumero", "Número");
    edComplemento = leitura("edComplemento", "Complemento");
    edBairro = leitura("edBairro", "Bairro");
    edCidade = leitura("edCidade", "Cidade");
    edCEP = leitura("edCEP", "CEP");
    edReferencia = leitura("edReferencia", "Ponto de refrência");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btCadastraCliente = AdicionaBotao("btCadastraCliente", "Cadastra Cliente");
    // The button is hidden where the register screen is not registered, since there would be
    // nothing for it to open.
    btCadastraCliente->setVisible(TelaRegistrada("TfrmDetalheCliente"));

    // Both boxes are filled before the lookup below: edCodClienteExit overwrites the CPF and the
    // name together when the CPF box is blank, so the sale's own CPF must already be in place to
    // be kept.
    edCPF->setText(QString::fromStdString(cpfcliente));
    edNomeCliente->setText(QString::fromStdString(nomecliente));
    if (idcliente > 0) {
        edCodCliente->setText(QString::number(idcliente));
        edCodClienteExit();
    }

    connect(edCodCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCodClienteExit(); }); });
    connect(edCPF, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCPFExit(); }); });
    connect(edNomeCliente, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { edCPFExit(); }); });
    connect(btBuscaCliente, &QPushButton::clicked, this, [this] { RunGuarded([this] { btBuscaClienteClick(); }); });
    connect(btCadastraCliente, &QPushButton::clicked, this,
            [this] { RunGuarded([this] { btCadastraClienteClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    DAZaEnterTab1->SetKeyPreview([this](QWidget*, QKeyEvent* e) {
        if (e->key() == Qt::Key_Escape) {
            btCancelarClick();
            return true;
        }
        if (e->key() == Qt::Key_F2) {
            RunGuarded([this] { btBuscaClienteClick(); });
            return true;
        }
        return false;
    });
    resize(560, 380);
}

TfrmPDVCliente::~TfrmPDVCliente() = default;

// Restricts the lookup to the current company, so a code belonging to another company counts as
// not found. The left join keeps a customer without a city, and cidade_desc wins over the name in
// cidades. nro_vendas counts the customer's sales with sit_001 = 1 and adds one: four such sales
// give 5. The address is refreshed even when nothing is found, which clears the previous
// customer's.
bool TfrmPDVCliente::AbreCliente(int id) {
    const bool achou = AbreSQL(
        qrCliente,
        "select c.cli_001 as id_cliente, c.emp_001 as id_empresa, c.cli_002 as nome, c.cli_012 as telefone1,"
        " null::varchar as telefone2, c.cli_004 as cpf, c.cli_013 as celular1, null::varchar as celular2,"
        " null::varchar as celular3, c.cep_004 as endereco, c.cli_008 as endereco_numero,"
        " null::varchar as endereco_complemento, c.cep_003 as bairro, coalesce(c.cidade_desc, d.cid_002) as cidade,"
        " c.cep_002 as cep, null::varchar as endereco_referencia, 0 as pontos_atuais,"
        " (select count(*) + 1 from venda v where v.emp_001 = c.emp_001 and v.cli_001 = c.cli_001 and v.sit_001 = 1)"
        " as nro_vendas, 0.00 as taxa_delivery"
        " from clientes c left join cidades d on d.cid_001 = c.cid_001 where c.cli_001 = :id and c.emp_001 = :emp",
        {id, ProjetoAtual().iEmp});
    MostraEndereco();
    return achou;
}

void TfrmPDVCliente::MostraEndereco() {
    // A closed query and an open one without a row are treated alike: the address boxes are
    // blanked.
    const bool linha = qrCliente.Active() && !qrCliente.IsEmpty();
    auto campo = [&](QLineEdit* e, const char* nome) {
        e->setText(linha ? QString::fromStdString(qrCliente.FieldByName(nome).AsString()) : QString());
    };
    campo(edEndereco, "endereco");
    campo(edNumero, "endereco_numero");
    campo(edComplemento, "endereco_complemento");
    campo(edBairro, "bairro");
    campo(edCidade, "cidade");
    campo(edCEP, "cep");
    campo(edReferencia, "endereco_referencia");
}

void TfrmPDVCliente::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // Looks up the id held in the member, not the text in the code box, and runs again whenever
    // the dialog is shown.
    AbreCliente(id_cliente);
    edCodCliente->setFocus();
}

void TfrmPDVCliente::edCodClienteExit() {
    const std::string texto = Trim(edCodCliente->text().toStdString());
    // A blank code is a valid answer: closing the query makes btConfirmaClick return 0, while the
    // CPF and name typed by hand stay in their boxes.
    if (texto.empty()) {
        qrCliente.Close();
        MostraEndereco();
        return;
    }
    if (!AbreCliente(StrToIntDef(texto, 0))) {
        // The code box is emptied before the message appears. If the message box taking the focus
        // makes the field finish editing again, that second pass finds it blank and does not
        // repeat the warning. The CPF and name boxes keep their text.
        id_cliente = 0;
        cpf.clear();
        nome_cliente.clear();
        edCodCliente->clear();
        MessageBox("Cliente não encontrado!", "Atenção", DialogIcon::Warning);
        return;
    }
    if (Trim(edCPF->text().toStdString()).empty()) {
        edCPF->setText(QString::fromStdString(qrCliente.FieldByName("cpf").AsString()));
        edNomeCliente->setText(QString::fromStdString(qrCliente.FieldByName("nome").AsString()));
    }
    id_cliente = qrCliente.FieldByName("id_cliente").AsInteger();
}

void TfrmPDVCliente::edCPFExit() {
    const std::string texto = Trim(edCPF->text().toStdString());
    // This is a warning and does not block: btConfirmaClick still returns the text as typed.
    if (!texto.empty() && !ValidaCPF(texto) && !ValidaCNPJ(texto))
        MessageBox("CPF/CNPJ inválido", "Atenção", DialogIcon::Information);
}

void TfrmPDVCliente::btBuscaClienteClick() {
    // The column numbers count from 0 in the select: 2, 3 and 4 are cli_002, cli_012 and cidade,
    // under the three titles given, and the value returned is used as the customer code.
    TfrmBuscaRegistro busca(this,
                            " select c.cli_001, c.emp_001, c.cli_002,  c.cli_012,  coalesce(c.cidade_desc, d.cid_002) as"
                            " cidade  from clientes c  left join cidades d on c.cid_001=d.cid_001 ",
                            ArrayInt({2, 3, 4}), ArrayStr({"Nome", "Telefone", "Cidade"}), 0, 0,
                            " c.sit_001=4 and c.emp_001=" + std::to_string(ProjetoAtual().iEmp), 0, 0, false);
    ExibeModal(busca, "TfrmBuscaRegistro");
    if (busca.Tag != 1 || busca.valor_retorno.IsEmpty()) return;
    edCodCliente->setText(QString::fromStdString(busca.valor_retorno.AsString()));
    edCodClienteExit();
}

void TfrmPDVCliente::btCadastraClienteClick() {
    std::unique_ptr<QDialog> tela = CriaTela("TfrmDetalheCliente", this, {0});
    if (!tela) return;
    ExibeModal(*tela, "TfrmDetalheCliente");
    // The register screen leaves the id of the customer it saved in its property "id_cliente".
    const int novo = tela->property("id_cliente").toInt();
    if (novo <= 0) return;
    edCodCliente->setText(QString::number(novo));
    edCodClienteExit();
}

void TfrmPDVCliente::btConfirmaClick() {
    // The id comes from the open row, so a code that was cleared or not found yields 0 whatever
    // id_cliente held before. The CPF is returned with the mask it was typed with.
    id_cliente = qrCliente.Active() && !qrCliente.IsEmpty() ? qrCliente.FieldByName("id_cliente").AsInteger() : 0;
    cpf = edCPF->text().toStdString();
    nome_cliente = edNomeCliente->text().toStdString();
    Tag = 1;
    done(1);
}

void TfrmPDVCliente::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
