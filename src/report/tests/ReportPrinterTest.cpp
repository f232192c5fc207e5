/*
 * Sends jobs to a test print queue and checks what arrives there, how progress is reported and how
 * failures surface. One test prints a prepared report from start to end; the other tries an
 * unknown queue and a job cancelled from its progress callback.
 */
#include "report/ReportPrinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "report/ReportEngine.h"
#include "report/tests/ReportTestQueue.h"

namespace vantre {
namespace {

TEST(ReportPrinter, PdfJobReachesTheQueue) {
    test::ReportTestQueue cups("relatorio");
    TReport report;
    report.Title = "Pré-conta mesa 12";
    report.Page = TReportPage::Roll(302);
    report.AddText(report.AddBand(TBandKind::Detail, 14), "Mesa 12", 0, 0, 200, 14);
    auto prepared = TReportEngine().Prepare(report);
    size_t lastSent = 0, total = 0;
    const int job = PrintReport(prepared, {cups.Name(), 1, false, {}}, [&](size_t sent, size_t all) {
        lastSent = sent;
        total = all;
        // Returning true lets the transfer go on; false makes it end with EAbort, as the cancel
        // test below shows.
        return true;
    });
    EXPECT_GT(job, 0);
    EXPECT_GT(total, 0u);
    EXPECT_EQ(lastSent, total);
    // The queue delivers on its own time after PrintReport returns, so the test waits for the full
    // byte count before comparing.
    const std::string out = cups.WaitOutput(total);
    ASSERT_EQ(out.size(), total);
    EXPECT_EQ(out.substr(0, 5), "%PDF-");
    const auto queues = PrinterQueues();
    EXPECT_NE(std::find(queues.begin(), queues.end(), cups.Name()), queues.end());
}

TEST(ReportPrinter, UnknownQueueIsReportedAndCancelStopsTheJob) {
    test::ReportTestQueue cups("cancelado");
    // Caught by hand because the message must be inspected as well: it has to name the queue.
    try {
        PrintPDF("%PDF-1.4\n", {"fila_que_nao_existe", 1, false, "x"});
        ADD_FAILURE() << "printed to a queue that does not exist";
    } catch (const EReportPrintError& e) {
        EXPECT_NE(e.Message().find("fila_que_nao_existe"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(PrintPDF(std::string(200000, 'x'), {cups.Name(), 1, false, "cancelado"}, [](size_t, size_t) { return false; }),
                 EAbort);
    // Gives a job that slipped through time to arrive; checked at once, an empty output would
    // prove little.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(cups.Output(), "");  // the cancelled job never printed
}

}  // namespace
}  // namespace vantre
