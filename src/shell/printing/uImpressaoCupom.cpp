/*
 * Shows the text of card payment receipts in a dialog and prints it as soon as the dialog appears.
 * showEvent starts a one-second timer and runs FormShow, which gathers the text from an open
 * closing window and calls Imprimir. If printing returns without an exception, imprimiu becomes
 * true and the next timer tick accepts the dialog. quemChamou and fila must be set before it is
 * shown.
 */
#include "shell/printing/uImpressaoCupom.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/SettingsStore.h"
#include "report/ReportPrinter.h"
#include "shell/printing/ImpressoraPOS.h"
#include "ui/EventBoundary.h"

namespace vantre {

namespace {

QWidget* TelaAbertaDaClasse(const char* classe) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->property("classe").toString() == QLatin1String(classe)) return w;
    return nullptr;
}

}  // namespace

TFImpressaoCupom::TFImpressaoCupom(QWidget* owner) : QDialog(owner) {
    setObjectName("FImpressaoCupom");
    setWindowTitle(QString::fromUtf8("Impressão TEF"));
    auto* v = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setStyleSheet("background-color: #FFFFE1;");
    Memo1->setFont(QFont("MS Sans Serif"));
    v->addWidget(Memo1, 1);
    Button1 = new QPushButton("Imprimir", this);
    Button1->setObjectName("Button1");
    v->addWidget(Button1);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    resize(420, 520);
}

void TFImpressaoCupom::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Timer1->start();
    // Printing can throw, and an exception must not escape into Qt's event handling.
    RunGuarded([this] { FormShow(); });
}

void TFImpressaoCupom::FormShow() {
    if (quemChamou != "transacaoCOmTef") return;
    // The first visible class in this order wins. With none open, the memo keeps its text and is
    // still printed.
    for (const char* classe : {"TfrmPDVFechamento", "TfrmControleMesaFechamento", "TfrmControleDeliveryFechamento"}) {
        QWidget* tela = TelaAbertaDaClasse(classe);
        if (!tela) continue;
        QString texto;
        for (const char* memo : {"MemoCupomTEF1", "MemoCupomTEF2", "MemoCupomTEF3"})
            if (auto* m = tela->findChild<QPlainTextEdit*>(memo)) texto += m->toPlainText();
        Memo1->setPlainText(texto);
        break;
    }
    Imprimir();
}

void TFImpressaoCupom::Imprimir() {
    std::vector<std::string> linhas;
    // Splitting an empty text still yields one empty line, so linhas has at least one entry.
    for (const QString& l : Memo1->toPlainText().split('\n')) linhas.push_back(l.toStdString());
    TPreparedReport r = RelatorioComprovanteTef(linhas);
    r.Pages[0].Items[0].Font.Name = Memo1->font().family().toStdString();
    PrintReport(r, {fila, 1, false, LerTextoXML("CAMIMPCAIXA", ArquivoConfiguracao(), "")});
    imprimiu = true;
}

void TFImpressaoCupom::Timer1Timer() {
    // After a failed print the dialog stays open.
    if (imprimiu) accept();
}

}  // namespace vantre
