#include "report/ReportPrinter.h"

#include <gtest/gtest.h>

#include "report/ReportEngine.h"
#include "support/CupsTestServer.h"

namespace vantre {
namespace {

TEST(ReportPrinter, PdfJobReachesTheQueue) {
    auto& cups = test::CupsTestServer::Instance();
    const size_t before = cups.Output().size();
    TReport report;
    report.Title = "Pré-conta mesa 12";
    report.Page = TReportPage::Roll(302);
    report.AddText(report.AddBand(TBandKind::Detail, 14), "Mesa 12", 0, 0, 200, 14);
    auto prepared = TReportEngine().Prepare(report);
    size_t lastSent = 0, total = 0;
    const int job = PrintReport(prepared, {cups.Queue(), 1, false, {}}, [&](size_t sent, size_t all) {
        lastSent = sent;
        total = all;
        return true;
    });
    EXPECT_GT(job, 0);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(lastSent, total);
    const std::string out = cups.WaitOutput(before + total);
    ASSERT_GE(out.size(), before + total);
    EXPECT_EQ(out.substr(before, 5), "%PDF-");
    EXPECT_NE(std::find(PrinterQueues().begin(), PrinterQueues().end(), cups.Queue()), PrinterQueues().end());
}

TEST(ReportPrinter, UnknownQueueIsReportedAndCancelStopsTheJob) {
    test::CupsTestServer::Instance();
    try {
        PrintPDF("%PDF-1.4\n", {"fila_que_nao_existe", 1, false, "x"});
        ADD_FAILURE() << "printed to a queue that does not exist";
    } catch (const EReportPrintError& e) {
        EXPECT_NE(e.Message().find("fila_que_nao_existe"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(PrintPDF(std::string(200000, 'x'), {test::CupsTestServer::Instance().Queue(), 1, false, "cancelado"},
                          [](size_t, size_t) { return false; }),
                 EAbort);
}

}  // namespace
}  // namespace vantre
