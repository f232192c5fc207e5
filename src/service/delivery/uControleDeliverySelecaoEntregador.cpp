/*
 * Hands one delivery order over to a courier. The constructor fills the grid from the courier
 * query and selects its first row; confirming, by button or double click, turns the selected row
 * into one conditional UPDATE whose count of changed rows decides whether the dialog may close.
 * The optional receipt comes after that write, so printing cannot hold the order back. The caller
 * reads the outcome from Tag or from the dialog's result code.
 */
#include "service/delivery/uControleDeliverySelecaoEntregador.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "shell/db/Funcao_DB.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/Telas.h"
#include "ui/CliqueGuardado.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
constexpr const char* kTelaFechamento = "TfrmControleDeliveryFechamento";
}  // namespace

TfrmControleDeliverySelecaoEntregador::TfrmControleDeliverySelecaoEntregador(QWidget* owner, int id_venda)
    : TfrmModelo(owner), id_venda(id_venda) {
    setObjectName("frmControleDeliverySelecaoEntregador");
    setWindowTitle("Delivery - Seleção de Entregador");
    auto* v = new QVBoxLayout(pnPrincipal);
    grdEntregador = new TDataGrid(pnPrincipal);
    grdEntregador->setObjectName("grdEntregador");
    v->addWidget(grdEntregador, 1);
    ckImprimirRecibo = new QCheckBox("Imprimir recibo de entrega", pnPrincipal);
    ckImprimirRecibo->setObjectName("ckImprimirRecibo");
    ckImprimirRecibo->setVisible(TelaRegistrada(kTelaFechamento));
    v->addWidget(ckImprimirRecibo);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");
    LigarClique(btConfirma, this, &TfrmControleDeliverySelecaoEntregador::btConfirmaClick);
    LigarClique(btCancelar, this, &TfrmControleDeliverySelecaoEntregador::btCancelarClick);

    AbreSQL(qrEntregador,
            "select usu_001 as id_usuario, usu_002 as nome from usuarios where sit_001 = 4 and b_funcao_entregador");
    grdEntregador->SetDataSet(qrEntregador);
    grdEntregador->SetColumns({{"id_usuario", "Código", 70, {}, {}}, {"nome", "Nome", 260, {}, {}}});
    // Preselects a courier so that "Confirma" works at once. With an empty list no row becomes
    // current and btConfirmaClick refuses.
    if (grdEntregador->HasRows()) grdEntregador->SetCurrentRow(0);
    connect(grdEntregador, &QAbstractItemView::doubleClicked, this,
            [this] { RunGuarded([this] { btConfirmaClick(); }); });
    resize(420, 360);
}

bool TfrmControleDeliverySelecaoEntregador::btConfirmaClick() {
    // 1.
    if (!qrEntregador.Active() || qrEntregador.IsEmpty() || grdEntregador->CurrentRow() < 0) {
        MessageBox("Não foi selecionado o entregador!", "Atenção", DialogIcon::Information);
        return false;
    }
    // 2. Only a live delivery order of the company: one that another desk finished or cancelled
    // meanwhile is not sent out again.
    const int entregador = grdEntregador->CurrentValue("id_usuario").AsInteger();
    // Status test and write are one statement, so no other desk can change the order between them.
    // Status 6 is accepted too: an order already in transit can be given to another courier, which
    // also renews its exit time.
    if (ExecutaSQLParametros("update venda set id_entregador = :entregador, sit_001 = 6, data_saida = localtimestamp"
                             " where ven_001 = :venda and emp_001 = :emp and ven_024 = 'D' and sit_001 in (6, 8, 19)",
                             VariantArray{entregador, id_venda, ProjetoAtual().iEmp}) == 0) {
        MessageBox("Este pedido não está mais em aberto: foi finalizado ou cancelado em outro terminal.", "Atenção",
                   DialogIcon::Information);
        return false;
    }
    // 3.
    if (ckImprimirRecibo->isChecked() && TelaRegistrada(kTelaFechamento)) {
        std::unique_ptr<QDialog> fechamento = CriaTela(kTelaFechamento, this, {id_venda, false});
        // The order is out already: a receipt that fails to print is told and the exit stands.
        if (fechamento)
            RunGuarded([&] {
                // The method is called by name through Qt's meta-object system, so no header of
                // that screen is needed. The direct connection makes it run here, before
                // `fechamento` is destroyed.
                QMetaObject::invokeMethod(fechamento.get(), "ImprimirRelatorio", Qt::DirectConnection,
                                          Q_ARG(bool, true), Q_ARG(int, 1));
            });
    }
    // 4.
    Tag = 1;
    done(1);
    return true;
}

void TfrmControleDeliverySelecaoEntregador::btCancelarClick() {
    Tag = 0;
    // The code 2 is neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a caller must test
    // for 1 or read Tag.
    done(2);
}

}  // namespace vantre
