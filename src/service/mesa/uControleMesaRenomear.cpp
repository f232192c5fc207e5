/*
 * Edits the name kept on one table's sale. The constructor builds the fields and loads the sale of
 * the current company, throwing when there is none, so the dialog never opens without a row behind
 * it. Saving trims the name and updates that row inside EscreveVenda, and only while the sale is
 * in status 8 or 21. A refused write leaves the dialog open, and a saved one closes it with result
 * 1.
 */
#include "service/mesa/uControleMesaRenomear.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/Query.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmControleMesaRenomear::TfrmControleMesaRenomear(QWidget* sender, int venda) : TfrmModelo(sender), id_venda(venda) {
    setObjectName("frmControleMesaRenomear");
    setWindowTitle("Controle de mesa - Renomear");
    auto* f = new QFormLayout(pnPrincipal);
    lbMesa = new QLabel(pnPrincipal);
    lbMesa->setObjectName("lbMesa");
    lbValor = new QLabel(pnPrincipal);
    lbValor->setObjectName("lbValor");
    lbStatus = new QLabel(pnPrincipal);
    lbStatus->setObjectName("lbStatus");
    f->addRow("Mesa", lbMesa);
    f->addRow("Valor", lbValor);
    f->addRow("Status", lbStatus);
    edNomeMesa = AdicionaCampoTexto(*f, "edNomeMesa", "Nome", 200);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btSalvar = AdicionaBotao("btSalvar", "Salvar");
    connect(btSalvar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSalvarClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { reject(); });
    resize(440, 220);
    // 1.
    TQuery q;
    // The left join keeps a sale whose ven_025 matches no table: the row still loads, with mes_003
    // null. An inner join would report such a sale as not found.
    if (!AbreSQL(q,
                 "select m.mes_003, coalesce(v.ven_009, 0) as ven_009, fn_situacoes(v.sit_001) as status, v.ven_027"
                 " from venda v left join mesa m on m.mes_001 = v.ven_025 and m.emp_001 = v.emp_001"
                 " where v.ven_001 = :venda and v.emp_001 = :emp",
                 {id_venda, ProjetoAtual().iEmp}))
        throw Exception("Venda não encontrada!");
    lbMesa->setText(QString::fromStdString(q.FieldByName("mes_003").AsString()));
    lbValor->setText(QString::fromStdString(FormatFloat("#,##0.00", q.FieldByName("ven_009").AsFloat())));
    lbStatus->setText(QString::fromStdString(q.FieldByName("status").AsString()));
    edNomeMesa->setText(QString::fromStdString(q.FieldByName("ven_027").AsString()));
}

void TfrmControleMesaRenomear::showEvent(QShowEvent* event) {
    TfrmModelo::showEvent(event);
    edNomeMesa->setFocus();
}

bool TfrmControleMesaRenomear::btSalvarClick() {
    const int emp = ProjetoAtual().iEmp;
    const std::string nome = Trim(edNomeMesa->text().toStdString());
    // The name travels as a value; only a sale still in service is renamed (the same column holds a
    // cancelled sale's justification).
    try {
        // The status is tested in the update itself, not from what was loaded: a sale closed while
        // this screen was open matches no row, and that count goes to ConfereEscritaVenda.
        EscreveVenda(ConexaoPadrao(), emp, id_venda, [&] {
            ConfereEscritaVenda(ExecutaSQLParametros(
                "update venda set ven_027 = :nome where emp_001 = :emp and ven_001 = :venda and sit_001 in (8, 21)",
                VariantArray{nome, emp, id_venda}));
        });
    } catch (const EVendaRecusada&) {
        // Only the refusal is handled here; other exceptions go on to the caller, which for a
        // click is RunGuarded.
        return false;
    }
    Tag = 1;
    done(1);
    return true;
}

}  // namespace vantre
