/*
 * Drives the preview window and the printer choice as a user would, by triggering their actions,
 * and checks the labels, page images, saved files and printed output. The file and printer
 * questions are answered by replacing the window's callbacks, while ScriptedDialogs records the
 * messages shown. Both tests preview the same 120-row listing, and the Qt application they need is
 * created by a global test environment.
 */
#include "report/screens/uVisualizaRelatorio.h"

#include <QAction>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "report/ReportEngine.h"
#include "report/tests/ReportTestQueue.h"
#include "support/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// Widgets need a QApplication, so one is created before the first test and deleted after the last.
// Its arguments are static because QApplication keeps references to them for its whole life.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "vantre_report_screens_tests";
        static char* argv[] = {name, nullptr};
        // Lets the tests run without a display, unless the environment already names a platform.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};
// Registration happens while static objects are initialized, before the tests run. GoogleTest
// takes ownership of the environment.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// The 120 rows of 16 units need 1920 units, more than the roughly 1123 of an A4 page at 96 per
// inch, so the listing has at least two pages. The rows are static and filled on the first call
// only, so a second call does not duplicate them.
TPreparedReport Listing() {
    static TMemRecordSource rows({"cod", "desc"});
    if (rows.RowCount() == 0)
        for (int i = 1; i <= 120; ++i) rows.AddRow({std::to_string(i), "Produto " + std::to_string(i)});
    TReport report;
    report.Title = "Produtos";
    report.Page = TReportPage::A4();
    report.Source = &rows;
    auto& cols = report.AddBand(TBandKind::ColumnHeader, 14);
    report.AddText(cols, "Código", 0, 0, 60, 14);
    report.AddText(cols, "Descrição", 70, 0, 300, 14);
    auto& d = report.AddBand(TBandKind::Detail, 16);
    report.AddText(d, "[cod]", 0, 0, 60, 14);
    report.AddText(d, "[desc]", 70, 0, 300, 14);
    return TReportEngine().Prepare(report);
}

std::string Slurp(const std::string& path) {
    // Binary mode keeps CR LF as written, which the CSV comparison relies on.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(VisualizaRelatorio, PagesZoomAndExports) {
    test::TempFolder dir(false);
    test::ScriptedDialogs dialogs;
    TfrmVisualizaRelatorio frm(Listing());
    ASSERT_GE(frm.TotalPaginas(), 2);
    EXPECT_EQ(frm.lblPagina->text(), QString("Página 1 de %1").arg(frm.TotalPaginas()));
    EXPECT_FALSE(frm.actAnterior->isEnabled());
    // A4 is 210 mm wide, which at 96 dpi is 793.7 pixels, rounded to 794; at 50% the same page
    // gives 397.
    EXPECT_EQ(frm.imgPagina->pixmap().width(), 794);
    frm.actUltima->trigger();
    EXPECT_EQ(frm.PaginaAtual(), frm.TotalPaginas() - 1);
    EXPECT_FALSE(frm.actProxima->isEnabled());
    frm.actProxima->trigger();  // stays on the last page
    EXPECT_EQ(frm.PaginaAtual(), frm.TotalPaginas() - 1);
    frm.cbZoom->setCurrentIndex(frm.cbZoom->findText("50%"));
    EXPECT_EQ(frm.imgPagina->pixmap().width(), 397);

    struct Case { QAction* action; std::string file, starts; };
    // Each format is recognized by its first bytes; an XLSX file is a ZIP archive, hence "PK". The
    // CSV case also checks the header and the first data row.
    for (const Case& c : {Case{frm.actSalvarPDF, "p.pdf", "%PDF-"}, Case{frm.actSalvarHTML, "p.html", "<!DOCTYPE html>"},
                          Case{frm.actSalvarXLSX, "p.xlsx", "PK"}, Case{frm.actSalvarCSV, "p.csv", "Código;Descrição\r\n1;Produto 1\r\n"}}) {
        frm.PedeArquivo = [&](const std::string&, const std::string&) { return dir.File(c.file); };
        c.action->trigger();
        EXPECT_EQ(Slurp(dir.File(c.file)).substr(0, c.starts.size()), c.starts) << c.file;
    }
    // a cancelled file dialog writes nothing; a folder that does not exist says so
    frm.PedeArquivo = [](const std::string&, const std::string&) { return std::string(); };
    // The successful saves above have already shown messages, so the cancelled one is checked
    // against this count and not against zero.
    const size_t shown = dialogs.Shown().size();
    frm.actSalvarPDF->trigger();
    EXPECT_EQ(dialogs.Shown().size(), shown);
    frm.PedeArquivo = [&](const std::string&, const std::string&) { return dir.File("nao/existe.csv"); };
    frm.actSalvarCSV->trigger();
    ASSERT_GT(dialogs.Shown().size(), shown);
    EXPECT_NE(dialogs.Shown().back().Text.find("nao/existe.csv"), std::string::npos);
}

TEST(VisualizaRelatorio, PrintsToTheChosenQueue) {
    test::ReportTestQueue cups("preview");
    test::ScriptedDialogs dialogs;
    TfrmVisualizaRelatorio frm(Listing());
    TReportPrintOptions asked;
    // Stands in for the printer dialog: it keeps a copy of the options offered, then picks the
    // test queue and accepts.
    frm.PedeImpressora = [&](TReportPrintOptions& o) {
        asked = o;
        o.Queue = cups.Name();
        return true;
    };
    frm.actImprimir->trigger();
    EXPECT_FALSE(asked.Duplex);
    EXPECT_EQ(asked.Copies, 1);
    const std::string out = cups.WaitOutput(100);
    ASSERT_GT(out.size(), 100u);
    EXPECT_EQ(out.substr(0, 5), "%PDF-");
    EXPECT_EQ(dialogs.Shown().size(), 0u);  // no error box

    // The combo box can show this name only if the queue is in the list the dialog loaded, so this
    // also checks the listing.
    TfrmEscolheImpressora choose({cups.Name(), 2, false, {}});
    EXPECT_EQ(choose.cbImpressora->currentText().toStdString(), cups.Name());
    EXPECT_EQ(choose.Opcoes().Copies, 2);
    EXPECT_FALSE(choose.ckFrenteVerso->isChecked());
}

}  // namespace
}  // namespace vantre
