/*
 * Lists the company's sales parked in status 21 for one kind of sale and returns the chosen one to
 * status 0. The public constructors pick the kind and the texts, and the protected one opens the
 * query and builds the grid. Confirming moves the dataset to the grid's row and changes the status
 * under the sale's hold. The dialog then closes with 1 when Tag is 1 and with 2 otherwise, and
 * IdVendaSelecionada reads the row left current.
 */
#include "sales/uPesquisavendabalcao1.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/venda/BloqueioVenda.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

TfrmPesquisavendabalcao1::TfrmPesquisavendabalcao1(QWidget* owner)
    : TfrmPesquisavendabalcao1(owner, "B", "Pesquisa Vendas Balcão", "Não existe vendas a serem fechadas! ") {
    setObjectName("frmPesquisavendabalcao1");
}

TfrmPesquisavendabalcao2::TfrmPesquisavendabalcao2(QWidget* owner)
    : TfrmPesquisavendabalcao1(owner, "P", "Pesquisa Vendas", "Não existem vendas a serem fechadas! ") {
    setObjectName("frmPesquisavendabalcao2");
    // Both Enter keys run the confirmation and answer true. Other keys answer false and are left
    // alone.
    DAZaEnterTab1->SetKeyPreview([this](QWidget*, QKeyEvent* e) {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) return false;
        RunGuarded([this] { btFinalizarVendaClick(); });
        return true;
    });
}

TfrmPesquisavendabalcao1::TfrmPesquisavendabalcao1(QWidget* owner, const char* tipo_venda, const char* titulo,
                                                   const char* vazia)
    : TfrmModelo(owner), vazia_(vazia) {
    setWindowTitle(QString::fromUtf8(titulo));
    auto* v = new QVBoxLayout(pnPrincipal);
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    v->addWidget(cxGrid1);
    btFinalizarVenda = AdicionaBotao("btFinalizarVenda", "Finalizar Venda");
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    AbreSQL(qrVenda,
            "SELECT * FROM VENDA WHERE SIT_001=21 and emp_001=:emp_001 and ven_024 = :tipo order by ven_001",
            {ProjetoAtual().iEmp, std::string(tipo_venda)});
    cxGrid1->SetDataSet(qrVenda);
    cxGrid1->SetColumns({{"ven_001", "Venda", 80, {}, {}},
                         {"nome_cliente", "Cliente", 300, {}, {}},
                         {"ven_009", "Valor R$", 110, {}, "#,##0.00"}});
    // The list is in id order, so the sale with the highest id starts selected. Grid rows count
    // from 0: with five sales, row 4.
    if (!qrVenda.IsEmpty()) {
        qrVenda.Last();
        cxGrid1->SetCurrentRow(qrVenda.RecordCount() - 1);
    }
    connect(btFinalizarVenda, &QPushButton::clicked, this, [this] { RunGuarded([this] { btFinalizarVendaClick(); }); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btFinalizarVendaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    resize(560, 380);
}

int TfrmPesquisavendabalcao1::IdVendaSelecionada() const {
    return qrVenda.Active() && !qrVenda.IsEmpty() ? qrVenda.FieldByName("ven_001").AsInteger() : 0;
}

void TfrmPesquisavendabalcao1::btFinalizarVendaClick() {
    if (qrVenda.IsEmpty()) {
        MessageBox(vazia_, "Atenção", DialogIcon::Question);
    } else if (MessageBox("Deseja realmente retornar a essa venda?", "Atenção", DialogIcon::Question,
                          DialogButtons::YesNo) == DialogResult::Yes) {
        // The user may have moved in the grid since the dataset was placed. With no current row
        // (-1) the dataset stays on its record.
        if (cxGrid1->CurrentRow() >= 0) qrVenda.SetRecNo(cxGrid1->CurrentRow());
        // Only while it is still parked and no closing holds it: two workstations never take up the
        // same sale.
        const int venda = qrVenda.FieldByName("ven_001").AsInteger(), emp = qrVenda.FieldByName("emp_001").AsInteger();
        try {
            EscreveVenda(ConexaoPadrao(), emp, venda, [&] {
                // The status in the where clause makes the check and the change one step. A count
                // of 0 means the sale has left status 21, and the refusal thrown keeps Tag from
                // becoming 1.
                if (ExecutaSQLParametros("update venda set sit_001=0 where ven_001=:ven_001 and emp_001=:emp_001 and "
                                         "sit_001=21",
                                         VariantArray{venda, emp}) != 1)
                    throw EVendaRecusada(true, "Esta venda não está mais em espera!");
            });
            Tag = 1;
        } catch (const EVendaRecusada&) {
        }
    }
    // An empty list, a No and a refused sale close the dialog too, not just a success.
    done(Tag == 1 ? 1 : 2);
}

void TfrmPesquisavendabalcao1::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
