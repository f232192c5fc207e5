/*
 * Drives the masked, money and date edits with simulated key strokes and compares the text on
 * screen with the value each edit reports, then checks the status bar's panels and its
 * double-click signal. Edits that receive keys are first shown through test::ShowActive. The date
 * test also fixes the process-wide clock and resets it at its end, because stepping from an empty
 * field starts at today.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "base/Clock.h"
#include "ui/Edits.h"
#include "ui/StatusBar.h"

using namespace vantre;

TEST(Edits, MaskEditFormatsAsTheOperatorTypes) {
    TMaskEdit cpf(nullptr, std::string(MaskCPF));
    ASSERT_TRUE(test::ShowActive(cpf));
    QTest::keyClicks(&cpf, "1234567890999");  // two digits too many
    EXPECT_EQ(cpf.text(), "123.456.789-09");
    EXPECT_EQ(cpf.Unmasked(), "12345678909");

    cpf.SetEditMask(std::string(MaskCNPJ));
    cpf.SetValue("11222333000181");
    EXPECT_EQ(cpf.text(), "11.222.333/0001-81");
    cpf.setCursorPosition(5);  // after "11.22": a digit typed there keeps the caret after it
    // Backspace removes the fourth digit and the rest is laid out in the mask again:
    // 11222333000181 becomes 1122333000181, so the groups read 11, 223, 330, 0018 and 1.
    QTest::keyClick(&cpf, Qt::Key_Backspace);
    EXPECT_EQ(cpf.text(), "11.223.330/0018-1");
    EXPECT_EQ(cpf.cursorPosition(), 4);

    // The alphanumeric CNPJ: letters typed in lower case show in capitals; none where a digit goes.
    TMaskEdit cnpj(nullptr, std::string(MaskCNPJ));
    ASSERT_TRUE(test::ShowActive(cnpj));
    QTest::keyClicks(&cnpj, "12abc34501deX35");
    EXPECT_EQ(cnpj.text(), "12.ABC.345/01DE-35");
    EXPECT_EQ(cnpj.Unmasked(), "12ABC34501DE35");
    cpf.SetEditMask(std::string(MaskCPF));
    // The punctuation and the stray "x" are dropped before the mask is applied, which leaves
    // exactly the eleven digits of the CPF.
    cpf.SetValue("529.982.247-2x5");
    EXPECT_EQ(cpf.text(), "529.982.247-25");
}

TEST(Edits, MoneyEditReadsAndWritesThePtBrMask) {
    TMoneyEdit money;
    ASSERT_TRUE(test::ShowActive(money));
    QTest::keyClicks(&money, "1234.5");  // the "." typed is the decimal comma
    EXPECT_EQ(money.text(), "1234,5");
    EXPECT_DOUBLE_EQ(money.Value(), 1234.5);
    // Typing leaves the text as entered; grouping and the second decimal appear on this signal,
    // emitted here directly instead of moving the focus.
    Q_EMIT money.editingFinished();
    EXPECT_EQ(money.text(), "1.234,50");
    EXPECT_DOUBLE_EQ(money.Value(), 1234.5);

    money.SetValue(-1234567.891);
    EXPECT_EQ(money.text(), "-1.234.567,89");
    money.clear();
    QTest::keyClicks(&money, "12,345");  // no third decimal
    EXPECT_EQ(money.text(), "12,34");
    QTest::keyClicks(&money, ",abc");
    EXPECT_EQ(money.text(), "12,34");
    money.SetDecimals(3);
    EXPECT_EQ(money.Mask(), "#,##0.000");
    money.SetValue(0.5);
    EXPECT_EQ(money.text(), "0,500");
    money.clear();
    EXPECT_EQ(money.Value(), 0.0);
}

TEST(Edits, DateEditTakesDdMmYyyyAndStepsDaysWithTheKeypad) {
    // The last day of the year, so that one step forward has to carry into the month and the year.
    Clock::SetFixed(EncodeDateTime(2026, 12, 31, 10, 30, 0));
    TDateEdit date;
    ASSERT_TRUE(test::ShowActive(date));
    EXPECT_TRUE(date.IsEmpty());
    EXPECT_TRUE(date.Date().IsZero());

    QTest::keyClick(&date, Qt::Key_Plus, Qt::KeypadModifier);  // empty: from today
    EXPECT_EQ(date.text(), "01/01/2027");

    date.Clear();
    date.setCursorPosition(0);
    QTest::keyClicks(&date, "28022026");
    EXPECT_TRUE(date.IsValid());
    EXPECT_EQ(date.Date(), EncodeDate(2026, 2, 28));
    // 2026 is not a leap year, so 28 February steps to 1 March; two steps back then give 27
    // February.
    QTest::keyClick(&date, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(date.text(), "01/03/2026");
    QTest::keyClick(&date, Qt::Key_Minus, Qt::KeypadModifier);
    QTest::keyClick(&date, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(date.Date(), EncodeDate(2026, 2, 27));

    date.setText("31/02/2026");
    EXPECT_FALSE(date.IsValid());
    EXPECT_TRUE(date.Date().IsZero());
    // A half-typed date is neither valid nor empty, so callers need both checks to tell the two
    // states apart.
    date.setText("14/12");
    EXPECT_FALSE(date.IsValid());
    EXPECT_FALSE(date.IsEmpty());
    // The 08:05 is dropped: Date() equals the plain day.
    date.SetDate(EncodeDateTime(2026, 12, 14, 8, 5, 0));
    EXPECT_EQ(date.text(), "14/12/2026");
    EXPECT_EQ(date.Date(), EncodeDate(2026, 12, 14));
    Clock::Reset();
}

TEST(StatusBar, PanelsHoldTheirTextsInOrderAndReportDoubleClicks) {
    TStatusBar bar;
    EXPECT_EQ(bar.objectName(), "StatusBar1");
    bar.AddPanel(150);
    bar.AddPanel();
    bar.AddPanel();
    bar.SetPanelText(0, "MARIA");
    bar.SetPanelText(1, "SERVIDOR: 127.0.0.1");
    bar.SetPanelText(2, "CAIXA ABERTO: (12 - MARIA) ABERTURA: 14/12/2026 08:05");
    // Index 7 is past the three panels: writing there is ignored and reading gives an empty text.
    bar.SetPanelText(7, "ignorado");
    EXPECT_EQ(bar.PanelCount(), 3);
    EXPECT_EQ(bar.PanelText(2), "CAIXA ABERTO: (12 - MARIA) ABERTURA: 14/12/2026 08:05");
    EXPECT_EQ(bar.PanelText(7), "");
    bar.resize(800, 24);
    bar.show();
    QSignalSpy spy(&bar, &TStatusBar::DoubleClicked);
    // One double click lands on a panel's own widget and one on the bar near its right edge; both
    // have to arrive as the same signal.
    QTest::mouseDClick(bar.Panel(1), Qt::LeftButton);
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(790, 10));
    EXPECT_EQ(spy.count(), 2);
}
