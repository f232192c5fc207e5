/*
 * Searches the sales of a period and hands the chosen one to the item selection. The constructor
 * first has the access confirmed and keeps the user id in id_usuario_dev, then builds the screen
 * with an empty list. btFiltrarClick fills qrVendas, the query that the grid shows and
 * btConfirmaClick reads, so a grid row number is also a record number of the query.
 * btConfirmaClick passes the sale's ven_001 and the confirmed user to the next screen and repeats
 * the search when that screen ends with Tag 1.
 */
#include "sales/uControleDevolucaoConsultaVenda.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "base/Clock.h"
#include "base/Dialogs.h"
#include "base/Exception.h"
#include "sales/DevolucaoVenda.h"
#include "sales/uControleDevolucaoDevolucaoItens.h"
#include "shell/access/uPermissoes.h"
#include "shell/forms/Telas.h"
#include "ui/DAZaEnterTab.h"
#include "ui/DataGrid.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {
// Drops the time of day: 15/03/2024 18:30 becomes 15/03/2024.
QDate Data(TDateTime d) {
    const DateParts p = DecodeDateTime(d);
    return QDate(p.Year, p.Month, p.Day);
}
// The way back carries no time of day, so both limits reach AbreVendasDevolucao as plain dates.
TDateTime Data(const QDate& d) { return EncodeDate(d.year(), d.month(), d.day()); }
}  // namespace

TfrmControleDevolucaoConsultaVenda::TfrmControleDevolucaoConsultaVenda(QWidget* sender) : TfrmModelo(sender) {
    setObjectName("frmControleDevolucaoConsultaVenda");
    setWindowTitle(QString::fromUtf8("Seleção de venda - Devolução"));
    // Comes before any widget is built: Abort throws out of the constructor, so a refused user
    // never gets a screen object.
    if (!ConfirmacaoSenha("b_acesso_devolucao", id_usuario_dev)) Abort();

    auto* v = new QVBoxLayout(pnPrincipal);
    auto* filtros = new QGridLayout;
    dtpDataInicial = new QDateEdit(pnPrincipal);
    dtpDataInicial->setObjectName("dtpDataInicial");
    dtpDataFinal = new QDateEdit(pnPrincipal);
    dtpDataFinal->setObjectName("dtpDataFinal");
    for (QDateEdit* d : {dtpDataInicial, dtpDataFinal}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat("dd/MM/yyyy");
    }
    cbFiltro = new QComboBox(pnPrincipal);
    cbFiltro->setObjectName("cbFiltro");
    // btFiltrarClick translates the index of these entries through its own array, so the order
    // here and there must change together.
    for (const char* f : {"Cliente", "Número da venda", "Cupom"}) cbFiltro->addItem(QString::fromUtf8(f));
    edBusca = new QLineEdit(pnPrincipal);
    edBusca->setObjectName("edBusca");
    edBusca->setMaxLength(100);
    btFiltrar = new QPushButton("Filtrar", pnPrincipal);
    btFiltrar->setObjectName("btFiltrar");
    // A push button in a dialog is auto-default in Qt and could be pressed by Enter in another
    // field.
    btFiltrar->setAutoDefault(false);
    // Counts up once per label and field pair, so after the four pairs it is 4 and the button
    // lands in the column right of the search term.
    int coluna = 0;
    for (auto [texto, w] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Data Inicial", dtpDataInicial}, {"Data Final", dtpDataFinal}, {"Filtro", cbFiltro}, {"Busca", edBusca}}) {
        filtros->addWidget(new QLabel(QString::fromUtf8(texto), pnPrincipal), 0, coluna);
        filtros->addWidget(w, 1, coluna++);
    }
    filtros->setColumnStretch(3, 1);
    filtros->addWidget(btFiltrar, 1, coluna);
    v->addLayout(filtros);
    cxGrid1 = new TDataGrid(pnPrincipal);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->SetColumnsFitWidth(true);
    // Bound once, before the query is opened. Each search reopens this same object, so afterwards
    // the grid needs only a reload.
    cxGrid1->SetDataSet(qrVendas);
    cxGrid1->SetColumns({{"ven_029", "Nro. Venda", 90, {}, {}},
                         {"numero_cupom", "Cupom", 80, {}, {}},
                         {"ven_004", "Data / Hora", 130, Qt::AlignCenter, "dd/mm/yyyy hh:nn"},
                         {"nome_cliente", "Cliente", 250, {}, {}},
                         {"valor", "Valor Venda", 100, {}, "#,##0.00"},
                         {"tipo_venda", "Tipo Venda", 90, {}, {}},
                         {"responsavel", "Responsável", 150, {}, {}}});
    v->addWidget(cxGrid1, 1);
    btCancelar = AdicionaBotao("btCancelar", "Cancelar");
    btConfirma = AdicionaBotao("btConfirma", "Confirma");

    connect(btFiltrar, &QPushButton::clicked, this, [this] { RunGuarded([this] { btFiltrarClick(); }); });
    DAZaEnterTab1->SetIgnored({"edBusca"});  // Enter in the term searches
    connect(edBusca, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { btFiltrarClick(); }); });
    connect(btConfirma, &QPushButton::clicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(cxGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { btConfirmaClick(); }); });
    connect(btCancelar, &QPushButton::clicked, this, [this] { btCancelarClick(); });
    // The month so far; nothing listed until the first search.
    const TDateTime hoje = Clock::Now();
    const DateParts p = DecodeDateTime(hoje);
    // On 18 May the period starts as 01/05 to 18/05; on the first of a month both dates are the
    // same.
    dtpDataInicial->setDate(Data(EncodeDate(p.Year, p.Month, 1)));
    dtpDataFinal->setDate(Data(hoje));
    resize(960, 560);
}

TfrmControleDevolucaoConsultaVenda::~TfrmControleDevolucaoConsultaVenda() = default;

void TfrmControleDevolucaoConsultaVenda::showEvent(QShowEvent* event) {
    edBusca->setFocus();
    TfrmModelo::showEvent(event);
}

void TfrmControleDevolucaoConsultaVenda::btFiltrarClick() {
    // Same order as the entries of cbFiltro. A combo box without a selection reports -1, which
    // max() turns into 0, the customer filter.
    const FiltroDevolucao filtros[] = {FiltroDevolucao::Cliente, FiltroDevolucao::NumeroVenda, FiltroDevolucao::Cupom};
    AbreVendasDevolucao(qrVendas, Data(dtpDataInicial->date()), Data(dtpDataFinal->date()),
                        filtros[std::max(0, cbFiltro->currentIndex())], edBusca->text().toStdString());
    // The grid has to be told that the query behind it changed. Selecting the first row then lets
    // the operator confirm without clicking on a sale; an empty result selects nothing.
    cxGrid1->Model().Reload();
    if (!qrVendas.IsEmpty()) cxGrid1->SetCurrentRow(0);
}

void TfrmControleDevolucaoConsultaVenda::btConfirmaClick() {
    // Before the first search the query is not open at all, so that is tested ahead of asking
    // whether it is empty.
    if (!qrVendas.Active() || qrVendas.IsEmpty()) {
        MessageBox("Nenhuma venda foi informada!", "Atenção", DialogIcon::Warning);
        return;
    }
    // The grid selection and the query's current record are separate positions. Without this step
    // ven_001 could come from another sale than the highlighted one.
    if (cxGrid1->CurrentRow() >= 0) qrVendas.SetRecNo(cxGrid1->CurrentRow());
    const int venda = qrVendas.FieldByName("ven_001").AsInteger();
    std::unique_ptr<TfrmControleDevolucaoDevolucaoItens> itens;
    try {
        // The item screen may refuse from inside its constructor, in which case no object exists
        // and there is nothing to show. Only EAbort ends here quietly; other exceptions go on to
        // the caller.
        itens = std::make_unique<TfrmControleDevolucaoDevolucaoItens>(this, id_usuario_dev, venda);
    } catch (const EAbort&) {
        return;  // it told why
    }
    ExibeModal(*itens, "TfrmControleDevolucaoDevolucaoItens");
    // The dialog object outlives its modal run, so its Tag can still be read. After a return the
    // quantities have changed, and a sale with nothing left must not stay selectable.
    if (itens->Tag == 1) btFiltrarClick();
}

// Closes with result 2, which is neither Accepted (1) nor Rejected (0) of QDialog.
void TfrmControleDevolucaoConsultaVenda::btCancelarClick() {
    Tag = 0;
    done(2);
}

}  // namespace vantre
