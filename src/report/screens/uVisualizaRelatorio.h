#pragma once
// The report preview: pages at a chosen zoom, first/previous/next/last page, print (printer
// choice, copies, duplex off by default, a progress window) and save as PDF, HTML, XLSX or CSV.
// The steps behind the buttons are plain methods, so they run without clicking.

#include <QDialog>

#include <functional>
#include <string>

#include "report/PreparedReport.h"
#include "report/ReportPrinter.h"
#include "report/ReportScreens.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;

namespace vantre {

// The printer choice before a print: queue, copies, duplex.
class TfrmEscolheImpressora : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEscolheImpressora(const TReportPrintOptions& initial, QWidget* parent = nullptr);
    TReportPrintOptions Opcoes() const;

    QComboBox* cbImpressora;
    QSpinBox* edCopias;
    QCheckBox* ckFrenteVerso;
};

class TfrmVisualizaRelatorio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVisualizaRelatorio(TPreparedReport report, QWidget* parent = nullptr);

    int PaginaAtual() const { return page_; }  // from 0
    int TotalPaginas() const { return int(report_.Pages.size()); }
    double Zoom() const { return zoom_; }
    void MostraPagina(int page);
    void SetZoom(double zoom);  // 1 = the page's real size on a 96 dpi screen

    void SalvaPDF(const std::string& fileName);
    void SalvaHTML(const std::string& fileName);
    void SalvaXLSX(const std::string& fileName);
    void SalvaCSV(const std::string& fileName);
    // Prints with a progress window; the job id, 0 when cancelled.
    int ImprimeEm(const TReportPrintOptions& options);

    // What the print button starts from (queue, copies, duplex; the report's copies and duplex).
    TReportPrintOptions OpcoesImpressao;
    // Asks for a file name (filter, default suffix); empty when cancelled. Replaceable in tests.
    std::function<std::string(const std::string& filter, const std::string& suffix)> PedeArquivo;
    // Asks for the printer; false when cancelled. Replaceable in tests.
    std::function<bool(TReportPrintOptions& options)> PedeImpressora;

    QLabel* lblPagina;
    QLabel* imgPagina;
    QComboBox* cbZoom;
    QScrollArea* sbPagina;
    QAction* actImprimir;
    QAction* actSalvarPDF;
    QAction* actSalvarHTML;
    QAction* actSalvarXLSX;
    QAction* actSalvarCSV;
    QAction* actPrimeira;
    QAction* actAnterior;
    QAction* actProxima;
    QAction* actUltima;

private:
    TPreparedReport report_;
    int page_ = 0;
    double zoom_ = 1;
    void Salva(const std::string& filter, const std::string& suffix, const std::function<void(const std::string&)>& save);
    void Imprimir();
};

// Installs these screens as the report library's preview and printer choice (the program does
// it at start); returns the screens installed before.
TReportScreens* InstallReportScreens();

}  // namespace vantre
