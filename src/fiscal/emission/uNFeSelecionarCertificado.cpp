/*
 * Fills a grid with the certificates read through a fiscal component's SSL object and lets the
 * user pick one row. The constructor builds the widgets, reads the store and passes the list to
 * PreencheCertificados, which filters it and decides whether the choice can be confirmed. The grid
 * text is the only record of the choice: NumeroSerie reads it back from the current row. The two
 * button handlers set Tag along with the dialog result, 1 for a confirmed choice and 0 for a
 * cancelled one.
 */
#include "fiscal/emission/uNFeSelecionarCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "base/Dialogs.h"
#include "base/Exception.h"
#include "base/Format.h"
#include "base/Text.h"
#include "fiscal/emission/TNFCe.h"
#include "fiscal/transport/ssl/DFeSSL.h"
#include "fiscal/transport/ssl/SSLTypes.h"

namespace vantre {

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TfrmNFeSelecionarCertificado::TfrmNFeSelecionarCertificado(QWidget* sender, TDAZaDFe* DAZaNFe) : QDialog(sender) {
    setObjectName("frmNFeSelecionarCertificado");
    setWindowTitle(Q("Selecionar Certificado"));
    auto* v = new QVBoxLayout(this);
    StringGrid1 = new QTableWidget(1, 5, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({Q("Num.Série"), Q("Razão Social"), Q("CNPJ"), Q("Validade"),
                                            Q("Certificadora")});
    QFont negrito = StringGrid1->font();
    negrito.setBold(true);
    StringGrid1->setFont(negrito);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const int larguras[] = {220, 250, 120, 80, 150};
    for (int c = 0; c < 5; ++c) StringGrid1->setColumnWidth(c, larguras[c]);
    v->addWidget(StringGrid1, 1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    btConfirma = new QPushButton(Q("Confirma"), this);
    btConfirma->setObjectName("btConfirma");
    btCancela = new QPushButton(Q("Cancelar"), this);
    btCancela->setObjectName("btCancela");
    for (QPushButton* p : {btConfirma, btCancela}) {
        // QDialog lets Enter press an auto-default button; turning that off keeps Enter in the
        // grid from closing the dialog.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    connect(btConfirma, &QPushButton::clicked, this, [this] { btConfirmaClick(); });
    connect(btCancela, &QPushButton::clicked, this, [this] { btCancelaClick(); });
    // Stays disabled until PreencheCertificados has added a row, which also covers the early
    // return after a failed store read.
    btConfirma->setEnabled(false);
    resize(860, 360);

    if (!DAZaNFe) {
        // The member owns the component, so it lives as long as the dialog; DAZaNFe is just a
        // plain pointer to it.
        proprio_ = std::make_unique<TNFCe>();
        DAZaNFe = proprio_.get();
    }
    // The store of this system may not offer its certificates: its own text is shown and nothing
    // can be confirmed.
    try {
        DAZaNFe->SSL().LerCertificadosStore();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageBox(e.what(), "Atenção", DialogIcon::Warning);
        return;
    }
    PreencheCertificados(DAZaNFe->SSL().ListaCertificados());
}

TfrmNFeSelecionarCertificado::~TfrmNFeSelecionarCertificado() = default;

int TfrmNFeSelecionarCertificado::PreencheCertificados(TListaCertificados& lista) {
    // Back to one row with fresh blank cells, so a second call leaves nothing of the earlier list.
    // The grid owns its items and deletes those that setItem replaces.
    StringGrid1->setRowCount(1);
    for (int c = 0; c < 5; ++c) StringGrid1->setItem(0, c, new QTableWidgetItem());
    int linhas = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        const TDadosCertificado& d = lista.GetObject(i);
        // A serial of 15 characters is skipped and one of 16 is kept. Skipped entries make the
        // grid row (linhas) differ from the list index (i), so a row number must not be used to
        // index the list.
        if (Trim(d.CNPJ).empty() || d.NumeroSerie.size() <= 15) continue;
        // The first accepted certificate takes the blank row that already exists; the grid grows
        // from the second one on.
        if (linhas > 0) StringGrid1->setRowCount(linhas + 1);
        const std::string textos[] = {d.NumeroSerie, d.RazaoSocial, d.CNPJ, FormatDateTime("dd/mm/yyyy", d.DataVenc),
                                      d.Certificadora};
        for (int c = 0; c < 5; ++c) StringGrid1->setItem(linhas, c, new QTableWidgetItem(QString::fromStdString(textos[c])));
        ++linhas;
    }
    btConfirma->setEnabled(linhas > 0);
    if (linhas > 0) StringGrid1->setCurrentCell(0, 0);
    return linhas;
}

// Depends on the current row alone, not on how the dialog was closed: after a cancel it still
// gives the highlighted serial, so the caller has to check the result or Tag first.
std::string TfrmNFeSelecionarCertificado::NumeroSerie() const {
    const int r = StringGrid1->currentRow();
    const QTableWidgetItem* item = r >= 0 ? StringGrid1->item(r, 0) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

void TfrmNFeSelecionarCertificado::btConfirmaClick() {
    // Covers direct calls to this method, which do not pass through the disabled button.
    if (!btConfirma->isEnabled()) return;
    Tag = 1;
    accept();
}

void TfrmNFeSelecionarCertificado::btCancelaClick() {
    Tag = 0;
    reject();
}

}  // namespace vantre
