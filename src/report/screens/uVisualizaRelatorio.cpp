/*
 * Shows a prepared report page by page and sends it to a file or a printer. Navigation and zoom
 * both end in MostraPagina(), which renders the current page as a PNG and updates the label and
 * the buttons. Saving and printing first ask through the replaceable callbacks PedeArquivo and
 * PedeImpressora, then run inside RunGuarded(). QtReportScreens offers the same windows to the
 * report library through its TReportScreens interface, once InstallReportScreens() has been
 * called.
 */
#include "report/screens/uVisualizaRelatorio.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPixmap>
#include <QProgressDialog>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "base/Dialogs.h"
#include "report/ReportRender.h"
#include "report/XlsxWriter.h"
#include "ui/EventBoundary.h"

namespace vantre {

// Fills the controls from the initial options; nothing is handed back until the caller reads
// Opcoes() after an accepted exec().
TfrmEscolheImpressora::TfrmEscolheImpressora(const TReportPrintOptions& initial, QWidget* parent) : QDialog(parent) {
    setObjectName("TfrmEscolheImpressora");
    setWindowTitle("Imprimir");
    auto* form = new QFormLayout(this);
    cbImpressora = new QComboBox(this);
    cbImpressora->setObjectName("cbImpressora");
    for (auto& q : PrinterQueues()) cbImpressora->addItem(QString::fromStdString(q));
    const std::string chosen = initial.Queue.empty() ? DefaultPrinterQueue() : initial.Queue;
    // A queue that is not in the list gives -1, and the combo box then stays on its first entry.
    const int at = cbImpressora->findText(QString::fromStdString(chosen));
    if (at >= 0) cbImpressora->setCurrentIndex(at);
    edCopias = new QSpinBox(this);
    edCopias->setObjectName("edCopias");
    // The range also limits the initial value: 0 copies becomes 1 and 120 becomes 99.
    edCopias->setRange(1, 99);
    edCopias->setValue(std::max(1, initial.Copies));
    ckFrenteVerso = new QCheckBox("Frente e verso", this);
    ckFrenteVerso->setObjectName("ckFrenteVerso");
    ckFrenteVerso->setChecked(initial.Duplex);
    form->addRow("Impressora:", cbImpressora);
    form->addRow("Cópias:", edCopias);
    form->addRow(QString(), ckFrenteVerso);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

TReportPrintOptions TfrmEscolheImpressora::Opcoes() const {
    TReportPrintOptions o;
    o.Queue = cbImpressora->currentText().toStdString();
    o.Copies = edCopias->value();
    o.Duplex = ckFrenteVerso->isChecked();
    return o;
}

TfrmVisualizaRelatorio::TfrmVisualizaRelatorio(TPreparedReport report, QWidget* parent)
    : QDialog(parent), report_(std::move(report)) {
    // Read from report_ and not from the parameter, whose contents have just been moved away.
    OpcoesImpressao.Copies = report_.Copies;
    OpcoesImpressao.Duplex = report_.Duplex;
    OpcoesImpressao.Title = report_.Title;
    setObjectName("TfrmVisualizaRelatorio");
    setWindowTitle(QString::fromStdString("Visualização" + (report_.Title.empty() ? "" : " - " + report_.Title)));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    // Adds a button to the bar and stores it in the member passed by reference, so the members are
    // valid only from these calls on. The buttons appear in the order of the calls.
    auto action = [&](QAction*& a, const char* name, const char* text) {
        a = bar->addAction(QString::fromUtf8(text));
        a->setObjectName(name);
    };
    action(actImprimir, "actImprimir", "Imprimir");
    action(actSalvarPDF, "actSalvarPDF", "PDF");
    action(actSalvarHTML, "actSalvarHTML", "HTML");
    action(actSalvarXLSX, "actSalvarXLSX", "XLSX");
    action(actSalvarCSV, "actSalvarCSV", "CSV");
    bar->addSeparator();
    action(actPrimeira, "actPrimeira", "|<");
    action(actAnterior, "actAnterior", "<");
    lblPagina = new QLabel(this);
    lblPagina->setObjectName("lblPagina");
    bar->addWidget(lblPagina);
    action(actProxima, "actProxima", ">");
    action(actUltima, "actUltima", ">|");
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName("cbZoom");
    // Each entry carries its factor as item data, 0.75 for "75%", so the zoom handler does not
    // have to parse the text.
    for (int z : {50, 75, 100, 125, 150, 200}) cbZoom->addItem(QString::number(z) + "%", z / 100.0);
    // Index 2 is 100%, which matches the initial zoom_ of 1. It is selected before the signal is
    // connected, so it does not render a page.
    cbZoom->setCurrentIndex(2);
    bar->addWidget(cbZoom);
    layout->addWidget(bar);
    sbPagina = new QScrollArea(this);
    sbPagina->setObjectName("sbPagina");
    sbPagina->setAlignment(Qt::AlignHCenter);
    sbPagina->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    imgPagina = new QLabel;
    imgPagina->setObjectName("imgPagina");
    sbPagina->setWidget(imgPagina);
    layout->addWidget(sbPagina);

    // The default question is a save dialog that adds the suffix when the user types none. An
    // empty result means cancelled, which Salva() relies on.
    PedeArquivo = [this](const std::string& filter, const std::string& suffix) {
        QFileDialog dialog(this, "Salvar como");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QString::fromStdString(filter));
        dialog.setDefaultSuffix(QString::fromStdString(suffix));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first().toStdString()
                   : std::string();
    };
    PedeImpressora = [this](TReportPrintOptions& options) {
        TfrmEscolheImpressora dialog(options, this);
        if (dialog.exec() != QDialog::Accepted) return false;
        options = dialog.Opcoes();
        return true;
    };
    // The page arithmetic here is not checked for range; MostraPagina() limits it.
    connect(actPrimeira, &QAction::triggered, this, [this] { MostraPagina(0); });
    connect(actAnterior, &QAction::triggered, this, [this] { MostraPagina(page_ - 1); });
    connect(actProxima, &QAction::triggered, this, [this] { MostraPagina(page_ + 1); });
    connect(actUltima, &QAction::triggered, this, [this] { MostraPagina(TotalPaginas() - 1); });
    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this](int) { SetZoom(cbZoom->currentData().toDouble()); });
    connect(actSalvarPDF, &QAction::triggered, this, [this] {
        Salva("PDF (*.pdf)", "pdf", [this](const std::string& f) { SalvaPDF(f); });
    });
    connect(actSalvarHTML, &QAction::triggered, this, [this] {
        Salva("HTML (*.html)", "html", [this](const std::string& f) { SalvaHTML(f); });
    });
    connect(actSalvarXLSX, &QAction::triggered, this, [this] {
        Salva("MS Office OpenXML (*.xlsx)", "xlsx", [this](const std::string& f) { SalvaXLSX(f); });
    });
    connect(actSalvarCSV, &QAction::triggered, this, [this] {
        Salva("CSV (*.csv)", "csv", [this](const std::string& f) { SalvaCSV(f); });
    });
    connect(actImprimir, &QAction::triggered, this, [this] { Imprimir(); });
    // Comes last because it uses the label, the image and the navigation actions created above.
    MostraPagina(0);
}

// Makes a page current and redraws everything that depends on it. A page outside the range is
// moved to the nearest end: with 3 pages, asking for 5 shows "Página 3 de 3".
void TfrmVisualizaRelatorio::MostraPagina(int page) {
    // Must come before the clamp, which would otherwise get an upper bound of -1, below its lower
    // bound.
    if (report_.Pages.empty()) {
        lblPagina->setText("Sem páginas");
        imgPagina->clear();
        return;
    }
    page_ = std::clamp(page, 0, TotalPaginas() - 1);
    lblPagina->setText(QString("Página %1 de %2").arg(page_ + 1).arg(TotalPaginas()));
    // The resolution carries the zoom: 1.5 renders at 144 dpi. The page is drawn again at each
    // zoom instead of stretching an image, so text stays sharp.
    const std::string png = ReportPagePNG(report_, size_t(page_), 96 * zoom_);
    QPixmap pixmap;
    pixmap.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
    imgPagina->setPixmap(pixmap);
    // A QScrollArea does not resize its widget by default, so the label has to take the image's
    // size itself for the scroll bars to cover the whole page.
    imgPagina->resize(pixmap.size());
    // Back is off on the first page and forward on the last, so a one-page report has all four
    // off.
    actPrimeira->setEnabled(page_ > 0);
    actAnterior->setEnabled(page_ > 0);
    actProxima->setEnabled(page_ + 1 < TotalPaginas());
    actUltima->setEnabled(page_ + 1 < TotalPaginas());
}

// Limits the factor to between 0.1 and 8 and redraws the same page. The combo box is not changed,
// so a zoom set from code may differ from the one it displays.
void TfrmVisualizaRelatorio::SetZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    MostraPagina(page_);
}

void TfrmVisualizaRelatorio::SalvaPDF(const std::string& fileName) { SaveReportPDF(report_, fileName); }
void TfrmVisualizaRelatorio::SalvaHTML(const std::string& fileName) { SaveReportHTML(report_, fileName); }
// XLSX and CSV take only the column header and detail texts, so titles, group lines, summaries and
// page footers do not reach these files.
void TfrmVisualizaRelatorio::SalvaXLSX(const std::string& fileName) { SaveTableXLSX(ReportTable(report_), fileName); }
void TfrmVisualizaRelatorio::SalvaCSV(const std::string& fileName) { SaveTableCSV(ReportTable(report_), fileName); }

void TfrmVisualizaRelatorio::Salva(const std::string& filter, const std::string& suffix,
                                   const std::function<void(const std::string&)>& save) {
    RunGuarded([&] {
        // A callback that is not set counts as a cancelled question.
        const std::string file = PedeArquivo ? PedeArquivo(filter, suffix) : std::string();
        if (file.empty()) return;
        // An exception here skips the message below, so "Arquivo gravado" appears only after the
        // save has returned.
        save(file);
        ShowMessage("Arquivo gravado: " + file);
    });
}

// Sends the job while a window shows its progress. Cancelling makes the progress callback return
// false, and an EAbort from PrintReport() is turned into 0; other exceptions go on to the caller.
int TfrmVisualizaRelatorio::ImprimeEm(const TReportPrintOptions& options) {
    QProgressDialog progress("Imprimindo...", "Cancelar", 0, 100, this);
    progress.setObjectName("frmProgresso");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    try {
        const int job = PrintReport(report_, options, [&](size_t sent, size_t total) {
            // Bytes become a percentage, 50 of 200 giving 25. A total of zero shows 100 and avoids
            // the division.
            progress.setValue(total ? int(sent * 100 / total) : 100);
            // Lets a click on "Cancelar" be handled before wasCanceled() is read, since the
            // sending holds up the normal event loop.
            QApplication::processEvents();
            return !progress.wasCanceled();
        });
        progress.setValue(100);
        return job;
    } catch (const EAbort&) {
        return 0;
    }
}

void TfrmVisualizaRelatorio::Imprimir() {
    RunGuarded([&] {
        // Works on a copy, so the choices made for one print do not become the starting point of
        // the next. Without a PedeImpressora callback the job goes out with these options
        // directly.
        TReportPrintOptions options = OpcoesImpressao;
        if (PedeImpressora && !PedeImpressora(options)) return;
        ImprimeEm(options);
    });
}

namespace {

// The program's report screens: the preview and the printer choice above, modal over the active
// window, and a progress window while a job is sent.
class QtReportScreens : public TReportScreens {
public:
    // The window gets its own copy of the report. The caller's options replace the ones its
    // constructor took from the report, and the call returns when the window is closed.
    void Preview(const TPreparedReport& report, const TReportPrintOptions& options) override {
        TfrmVisualizaRelatorio frm(report, QApplication::activeWindow());
        frm.OpcoesImpressao = options;
        frm.exec();
    }
    bool ChoosePrinter(TReportPrintOptions& options) override {
        TfrmEscolheImpressora dialog(options, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return false;
        // Opcoes() fills only the queue, copies and duplex, so the title is saved and put back.
        // When the user cancels, the options are left untouched.
        const std::string title = options.Title;
        options = dialog.Opcoes();
        options.Title = title;
        return true;
    }
    TPrintProgress PrintProgress(const std::string& title) override {
        // The window must outlive this call, so the returned function holds it through a shared
        // pointer; copies of that function share the same window.
        auto progress = std::make_shared<QProgressDialog>(QString::fromStdString("Imprimindo " + title + "..."),
                                                          "Cancelar", 0, 100, QApplication::activeWindow());
        progress->setObjectName("frmProgresso");
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
        return [progress](size_t sent, size_t total) {
            progress->setValue(total ? int(sent * 100 / total) : 100);
            QApplication::processEvents();
            return !progress->wasCanceled();
        };
    }
};

}  // namespace

TReportScreens* InstallReportScreens() {
    // A static object lives until the program ends, so the pointer registered here stays valid
    // after the function returns.
    static QtReportScreens screens;
    return SetReportScreens(&screens);
}

}  // namespace vantre
