/*
 * Finds the open or pre-billed sale of a table or tab, shows its counts and returns its id for
 * closing. Localiza fills qrVenda from the number box, first in the constructor and again whenever
 * editing of that box finishes; btConfirmaClick works on the row qrVenda then holds. Confirming
 * writes the service flag and counts the lines to bill in one guarded write, and only a sale with
 * such lines sets venda_retorno and closes the dialog. Every failure path puts venda_retorno back
 * to 0.
 */
#include "service/mesa/uFechamentoMesaComanda.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

void Atencao(const std::string& texto) { MessageBox(texto, "Atenção", DialogIcon::Information); }

constexpr const char* kComoAlterar =
    "Pessoas e couvert são alterados em \"Adicionar Clientes ao Pedido\" no mapa de mesas ou em \"Cliente\" "
    "(Ctrl+C) no lançamento de itens.";

// Shown only, and seen to be: the window's colour, no arrows, the way to change it in its tip.
QSpinBox* Contador(QWidget* pai, const char* nome, int maximo) {
    // The box clamps to its maximum, so a stored 120 shows as 99 in a cover box. That affects the
    // display alone, since the counts are never written back from these boxes.
    auto* s = new QSpinBox(pai);
    s->setObjectName(nome);
    s->setRange(0, maximo);
    s->setReadOnly(true);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setBackgroundRole(QPalette::Window);
    s->setStyleSheet("QSpinBox { background: palette(window); }");
    s->setToolTip(kComoAlterar);
    return s;
}

}  // namespace

TfrmFechamentoMesaComanda::TfrmFechamentoMesaComanda(QWidget* sender, int nro_mesa, const std::string& tipo_venda)
    : TfrmModelo(sender) {
    setObjectName("frmFechamentoMesaComanda");
    setWindowTitle("FECHAMENTO MESA / COMANDA ");
    auto* v = new QVBoxLayout(pnPrincipal);
    auto* f = new QFormLayout;
    v->addLayout(f);
    cbTipo = new QComboBox(pnPrincipal);
    cbTipo->setObjectName("cbTipo");
    cbTipo->addItems({"Mesa", "Comanda"});
    // Fixed for the life of the dialog, as the box is disabled; Localiza reads this index to
    // choose between table and tab.
    cbTipo->setCurrentIndex(tipo_venda == "M" ? 0 : 1);
    cbTipo->setEnabled(false);
    f->addRow("Tipo", cbTipo);
    edNumero = new QLineEdit(pnPrincipal);
    edNumero->setObjectName("edNumero");
    edNumero->setValidator(new QIntValidator(0, 99999, edNumero));
    edNumero->setText(QString::number(nro_mesa));
    f->addRow("Número", edNumero);
    edPessoas = Contador(pnPrincipal, "edPessoas", 999);
    edPessoas->setEnabled(false);
    f->addRow("Pessoas", edPessoas);
    auto* couvert = new QGroupBox("Couvert Artístico", pnPrincipal);
    auto* fc = new QFormLayout(couvert);
    edCouvertMasculino = Contador(couvert, "edCouvertMasculino", 99);
    edCouvertFeminino = Contador(couvert, "edCouvertFeminino", 99);
    fc->addRow("Masculino", edCouvertMasculino);
    fc->addRow("Feminino", edCouvertFeminino);
    v->addWidget(couvert);
    lbComoAlterar = new QLabel(kComoAlterar, pnPrincipal);
    lbComoAlterar->setObjectName("lbComoAlterar");
    lbComoAlterar->setWordWrap(true);
    v->addWidget(lbComoAlterar);
    ckNaoCobrarTxServico = new QCheckBox("Não Cobrar Tx Serviço", pnPrincipal);
    ckNaoCobrarTxServico->setObjectName("ckNaoCobrarTxServico");
    v->addWidget(ckNaoCobrarTxServico);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    connect(edNumero, &QLineEdit::editingFinished, this, [this] {
        // Leaving the box while the dialog closes changes nothing.
        if (!isVisible() || Trim(edNumero->text().toStdString()).empty()) return;
        // An unknown number closes the dialog, after Localiza has shown its message and set
        // venda_retorno to 0.
        if (!Localiza()) reject();
    });
    resize(420, 300);
    // 1. A number without an open sale: the box, and no screen.
    if (!Localiza()) throw EAbort();
    // 3. The operator's choice stays when the number box is left again.
    ckNaoCobrarTxServico->setChecked(!qrVenda.FieldByName("tx_servico").AsBoolean());
    edNumero->selectAll();
}

bool TfrmFechamentoMesaComanda::Localiza() {
    // Stays 0 when the text gives no number, and 0 finds no sale because the query asks for a
    // number above 0.
    int numero = 0;
    TryStrToInt(Trim(edNumero->text().toStdString()), numero);
    const bool mesa = cbTipo->currentIndex() == 0;
    // 2. The open or pre-billed sale of an active or reserved table with that number, or of that tab.
    const bool achou = AbreSQL(
        qrVenda,
        "select v.ven_001 as id_venda, m.mes_001 as id_mesa, m.mes_003 as nro_mesa, m.mes_002 as descricao_mesa,"
        " coalesce(v.ven_009, 0) as valor_total, v.nro_pessoas, v.nro_couvert_m, v.nro_couvert_f, v.cpf_cliente,"
        " v.tx_servico from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001"
        " and m.sit_001 in (4, 19) where v.emp_001 = :emp and v.sit_001 in (8, 21) and"
        " ((:mesa > 0 and m.mes_003 = :mesa) or (:comanda > 0 and v.ven_026 = :comanda)) order by m.mes_003 limit 1",
        {ProjetoAtual().iEmp, mesa ? numero : 0, mesa ? 0 : numero});
    if (!achou) {
        Atencao("Mesa/Venda não encontrada!");
        venda_retorno = 0;
        return false;
    }
    MostraVenda();
    // Enabled only once a sale is shown; the box stays read-only, so its value still can't be
    // typed over.
    edPessoas->setEnabled(true);
    return true;
}

void TfrmFechamentoMesaComanda::MostraVenda() {
    edPessoas->setValue(qrVenda.FieldByName("nro_pessoas").AsInteger());
    edCouvertMasculino->setValue(qrVenda.FieldByName("nro_couvert_m").AsInteger());
    edCouvertFeminino->setValue(qrVenda.FieldByName("nro_couvert_f").AsInteger());
}

void TfrmFechamentoMesaComanda::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    // 3.
    edNumero->setFocus();
    // Selects the whole number, so that typing replaces it.
    edNumero->selectAll();
}

bool TfrmFechamentoMesaComanda::btConfirmaClick() {
    // 5.1
    if (!qrVenda.Active() || qrVenda.IsEmpty()) {
        Atencao("Mesa/Venda não encontrada!");
        venda_retorno = 0;
        return false;
    }
    const int emp = ProjetoAtual().iEmp;
    const int id = qrVenda.FieldByName("id_venda").AsInteger();
    // The box says "don't charge" and the column says "charge", so the value is turned round here,
    // as it is when the constructor loads it.
    const bool cobra = !ckNaoCobrarTxServico->isChecked();
    int linhas = 0;
    // 5.2, 5.3 One write of the sale while it is still open or pre-billed: the service flag, and
    // with lines to bill at least one person (the cover counts stay as stored: another workstation
    // may have changed them meanwhile).
    try {
        EscreveVenda(ConexaoPadrao(), emp, id, [&] {
            // The update repeats the status test because the sale may have been closed since the
            // lookup; its result goes to ConfereEscritaVenda, and a refusal arrives below as
            // EVendaRecusada.
            ConfereEscritaVenda(ExecutaSQLParametros(
                "update venda set tx_servico = :tx where ven_001 = :venda and emp_001 = :emp and sit_001 in (8, 21)",
                VariantArray{cobra, id, emp}));
            // Counted within the same write, so the decision rests on the lines as they are now
            // and not on the lookup. A line with ite_003 of 0.01 doesn't count, one of 0.02 does.
            BuscaValorInteiro(linhas,
                              "select count(*) from vendaitem where ven_001 = :venda and emp_001 = :emp and"
                              " sit_001 not in (0, 1, 2, 3) and ite_003 > 0.01",
                              {id, emp}, "", false);
            // A null or 0 becomes 1, while a sale with 4 persons keeps 4.
            if (linhas > 0)
                ExecutaSQLParametros("update venda set nro_pessoas = 1 where ven_001 = :venda and emp_001 = :emp and"
                                     " coalesce(nro_pessoas, 0) < 1",
                                     VariantArray{id, emp});
        });
    } catch (const EVendaRecusada&) {
        venda_retorno = 0;
        return false;
    }
    // The service flag has been written by now in either case; linhas decides only whether the
    // sale is handed back.
    if (linhas > 0) {
        venda_retorno = id;
        Tag = 1;
        done(1);
        return true;
    }
    Atencao("Esta venda não possui itens!");
    venda_retorno = 0;
    // 5.4 The dialog stays open on the sale as it is now.
    Localiza();
    return false;
}

void TfrmFechamentoMesaComanda::btCancelarClick() {
    Tag = 0;
    venda_retorno = 0;
    done(2);
}

}  // namespace vantre
