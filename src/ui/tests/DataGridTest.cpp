/*
 * Checks the data grid against in-memory data sets: paging, texts and alignment, row styles, the
 * current row, incremental search and column widths. A test hands a data set to SetDataSet,
 * describes the columns with SetColumns, then reads the outcome through the model's roles or the
 * grid's geometry. Grid rows and RecNo count from 0 while the id field starts at 1, so row 120
 * holds id 121. Where scrolling, focus or widths matter the grid is shown first and events are
 * processed before the results are read.
 */
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "base/DataSet.h"
#include "ui/DataGrid.h"

using namespace vantre;

namespace {

// 500 rows: id 1..500, nome "Produto 001".. (row 399 is "Café Expresso"), valor, pago every third.
std::unique_ptr<TMemDataSet> Products(int rows = 500) {
    auto ds = std::make_unique<TMemDataSet>(std::vector<TFieldDef>{
        {"id", TFieldType::Integer}, {"nome", TFieldType::String, 60}, {"valor", TFieldType::Float},
        {"pago", TFieldType::Boolean}, {"data", TFieldType::DateTime}});
    for (int i = 1; i <= rows; ++i) {
        ds->Append();
        char name[32];
        std::snprintf(name, sizeof name, "Produto %03d", i);
        ds->SetValue(0, i);
        ds->SetValue(1, i == 400 ? std::string("Café Expresso") : std::string(name));
        // Row 1 (id 2) gets 2 * 1.25 = 2.5; the first value, 1234.5, is large enough to need the
        // mask's group separator.
        ds->SetValue(2, i == 1 ? 1234.5 : i * 1.25);
        ds->SetValue(3, i % 3 == 0);
        ds->SetValue(4, EncodeDateTime(2026, 12, 14, 8, 5, 0));
    }
    ds->First();
    return ds;
}

// NOME differs in case from the data set's nome: a column finds its field regardless of case.
// Empty braces leave alignment and mask to the grid's defaults.
std::vector<TGridColumn> Columns() {
    return {{"id", "Código", 60, {}, {}},
            {"NOME", "Descrição", 200, {}, {}},
            {"valor", "Valor", 90, {}, "#,##0.00"},
            {"pago", "Pago", 50, {}, {}}};
}

// A role without a value reads as "-", so that it can't be mistaken for a colour.
QString Hex(const QVariant& v) { return v.isValid() ? v.value<QColor>().name().toUpper() : QString("-"); }

}  // namespace

TEST(DataGrid, FetchesFiftyRowsAtATimeAsTheViewScrolls) {
    // The data set is declared before the grid so that it outlives it: rows are read from it as
    // the grid scrolls, not copied up front.
    auto ds = Products();
    TDataGrid grid;
    grid.resize(500, 300);
    grid.SetDataSet(*ds);
    grid.SetColumns(Columns());
    TDataGridModel& m = grid.Model();
    EXPECT_EQ(m.rowCount(), 50) << "the first page only, never all rows at once";
    EXPECT_TRUE(m.canFetchMore({}));

    grid.show();
    QScrollBar* bar = grid.verticalScrollBar();
    int expected = 50;
    // From 50 rows it takes 9 more pages to reach 500; the bound of 20 ends the loop should
    // canFetchMore stay true.
    for (int page = 0; page < 20 && m.canFetchMore({}); ++page) {
        // Each jump to the end must bring exactly one page; the new rows move the maximum further
        // down, where the next pass goes.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        expected = std::min(500, expected + 50);
        ASSERT_EQ(m.rowCount(), expected) << "scrolling to the end fetches one page";
    }
    EXPECT_EQ(m.rowCount(), 500);
    EXPECT_FALSE(m.canFetchMore({}));
    EXPECT_EQ(m.index(499, 1).data().toString(), "Produto 500");
}

TEST(DataGrid, ShowsColumnsByFieldWithCaptionsMasksAndAlignment) {
    auto ds = Products(3);
    ds->First();
    ds->SetValue("nome", Null);
    TDataGrid grid;
    grid.SetDataSet(*ds);
    grid.SetColumns(Columns());
    const TDataGridModel& m = grid.Model();
    ASSERT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8("Descrição"));
    EXPECT_GE(grid.columnWidth(1), 200) << "its given width at least (the text column takes the room left)";
    EXPECT_EQ(m.index(0, 0).data().toString(), "1");
    EXPECT_EQ(m.index(0, 1).data().toString(), "") << "a null shows empty";
    // The mask is written with a comma for groups and a point for decimals, but the text comes out
    // with the Brazilian signs: 1234.5 gives 1.234,50.
    EXPECT_EQ(m.index(0, 2).data().toString(), "1.234,50");
    EXPECT_EQ(m.index(1, 2).data().toString(), "2,50");
    // Row 2 is id 3, the only multiple of three among the three rows and so the only paid one.
    EXPECT_EQ(m.index(2, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m.index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Columns given no alignment take it from the field type: numbers to the right, text to the
    // left.
    const auto align = [&](int col) { return Qt::Alignment(m.index(0, col).data(Qt::TextAlignmentRole).toInt()); };
    EXPECT_TRUE(align(0) & Qt::AlignRight);
    EXPECT_TRUE(align(2) & Qt::AlignRight);
    EXPECT_TRUE(align(1) & Qt::AlignLeft);

    // A column whose field the result does not have shows nothing instead of failing.
    grid.SetColumns({{"nao_existe", "X", 0, {}, {}}, {"data", "Data", 0, Qt::AlignCenter, "dd/mm/yyyy"}});
    EXPECT_EQ(m.index(0, 0).data().toString(), "");
    EXPECT_TRUE(Qt::Alignment(m.index(0, 1).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHCenter);
}

TEST(DataGrid, PaintsZebraRowsAndTheStyleTheCallbackChooses) {
    auto ds = Products(6);
    TDataGrid grid;
    grid.SetDataSet(*ds);
    grid.SetColumns(Columns());
    TDataGridModel& m = grid.Model();
    // The zebra alternates from row 0: even rows are #F2FFF2, odd rows #E8F3FF.
    EXPECT_EQ(Hex(m.index(0, 1).data(Qt::BackgroundRole)), "#F2FFF2");
    EXPECT_EQ(Hex(m.index(1, 1).data(Qt::BackgroundRole)), "#E8F3FF");

    // Paid rows (every third) in cxPago, row 4 in cxNegrito, row 5 in the dark blue style.
    m.SetRowStyle([&m](int row) {
        // Row 5 is id 6 and so paid as well; the checks by row number come first and win over
        // cxPago.
        if (row == 4) return TGridStyle::cxNegrito;
        if (row == 5) return TGridStyle::cxFundoAzulEscuroNegrito;
        return m.Value(row, "pago").AsBoolean() ? TGridStyle::cxPago : TGridStyle::None;
    });
    const QModelIndex paid = m.index(2, 1);
    EXPECT_EQ(Hex(paid.data(Qt::BackgroundRole)), "#CCFFCC");
    EXPECT_EQ(paid.data(Qt::FontRole).value<QFont>().pixelSize(), 9);
    EXPECT_EQ(Hex(m.index(3, 1).data(Qt::BackgroundRole)), "#E8F3FF") << "rows without a style stay zebra";

    const QModelIndex bold = m.index(4, 1);
    const QFont boldFont = bold.data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(boldFont.bold());
    EXPECT_EQ(boldFont.pixelSize(), 11);
    EXPECT_TRUE(boldFont.families().contains("Tahoma"));
    EXPECT_EQ(Hex(bold.data(Qt::ForegroundRole)), "#000000");
    EXPECT_EQ(Hex(bold.data(Qt::BackgroundRole)), "#F2FFF2") << "a style without a background keeps the zebra";

    const QModelIndex navy = m.index(5, 0);
    EXPECT_EQ(Hex(navy.data(Qt::BackgroundRole)), "#000080");
    EXPECT_EQ(Hex(navy.data(Qt::ForegroundRole)), "#FFFFFF");
    EXPECT_EQ(navy.data(Qt::FontRole).value<QFont>().pixelSize(), 16);
}

TEST(DataGrid, StylesHaveTheSharedLooksByName) {
    // A "-" stands for a colour the style leaves unset and a size of 0 for a font size it leaves
    // unset; the other sizes are in pixels.
    const struct {
        const char* Name;
        const char* Background;
        const char* Text;
        bool Bold;
        int Size;
    } looks[] = {
        {"cxZebra1", "#F2FFF2", "-", false, 0},        {"cxZebra2", "#E8F3FF", "-", false, 0},
        {"cxIncSearch", "#CCCC00", "#FF0000", false, 0}, {"cxDestaque", "#FF9797", "-", false, 0},
        {"cxRiscado", "#EDDCDC", "-", false, 0},       {"cxNegrito", "-", "#000000", true, 11},
        {"cxPago", "#CCFFCC", "-", false, 9},          {"cxNaoAutorizado", "#E9E9E9", "-", false, 9},
        {"cxFundoVerde", "#64FF64", "-", false, 0},    {"cxFundoAmarelo", "#FFFF32", "-", false, 0},
        {"cxFundoVermelho", "#FF6464", "-", false, 0}, {"cxFundoAzul", "#6CB3FF", "-", false, 11},
        {"cxFundoAzulNegrito", "#0066CC", "#FFFFFF", true, 16},
        {"cxTextoNegrito12", "#FFFFFF", "-", true, 16}, {"cxTexto12", "#FFFFFF", "-", false, 16},
        {"cxFundoAzulEscuroNegrito", "#000080", "#FFFFFF", true, 16},
        {"cxDesconto", "#B9D1EA", "-", false, 0},
    };
    for (const auto& l : looks) {
        // Names the style in a failure message, since the assertions of the loop are shared by all
        // the styles.
        SCOPED_TRACE(l.Name);
        const TGridStyle s = GridStyleByName(l.Name);
        ASSERT_NE(s, TGridStyle::None);
        const TGridStyleLook& look = GridStyleLook(s);
        EXPECT_EQ(look.Background.isValid() ? look.Background.name().toUpper() : QString("-"), l.Background);
        EXPECT_EQ(look.Text.isValid() ? look.Text.name().toUpper() : QString("-"), l.Text);
        EXPECT_EQ(look.Bold, l.Bold);
        EXPECT_EQ(look.PixelSize, l.Size);
    }
    EXPECT_EQ(GridStyleByName("cxInexistente"), TGridStyle::None);
}

TEST(DataGrid, CurrentRowFollowsTheDataSetAndPaintingLeavesItAlone) {
    auto ds = Products();
    TDataGrid grid;
    grid.SetDataSet(*ds);
    grid.SetColumns(Columns());
    EXPECT_EQ(grid.CurrentRow(), 0);

    grid.SetCurrentRow(120);  // beyond the first page: fetched on the way
    EXPECT_EQ(grid.CurrentRow(), 120);
    EXPECT_GE(grid.Model().rowCount(), 121);
    EXPECT_EQ(ds->RecNo(), 120) << "code that reads the data set sees the chosen row";
    EXPECT_EQ(grid.CurrentValue("ID").AsInteger(), 121);

    (void)grid.Model().index(5, 1).data();
    (void)grid.Model().DisplayText(7, 2);
    // Rows 5 and 7 were just read through the model; reading must leave the record on the chosen
    // row.
    EXPECT_EQ(ds->RecNo(), 120);

    // Reopened with other rows: back to the first page and the first row.
    ds->EmptyDataSet();
    // 70 rows fill one page and part of a second, so a count of 50 after Reload shows that paging
    // began anew.
    for (int i = 0; i < 70; ++i) {
        ds->Append();
        ds->SetValue("id", 1000 + i);
    }
    ds->First();
    grid.Model().Reload();
    EXPECT_EQ(grid.Model().rowCount(), 50);
    EXPECT_EQ(grid.CurrentRow(), 0);
    EXPECT_EQ(grid.CurrentValue("id").AsInteger(), 1000);
}

TEST(DataGrid, IncrementalSearchFindsTheFirstRowByPrefixFetchingAsNeeded) {
    auto ds = Products();
    TDataGrid grid;
    grid.SetDataSet(*ds);
    grid.SetColumns(Columns());
    grid.SetIncSearchColumn(1);
    ASSERT_TRUE(vantre::test::ShowActive(grid));
    grid.setFocus();

    vantre::test::TypeText(&grid, QString::fromUtf8("CAFÉ"));  // letter case ignored, on row 399
    // Row 399 is the last of the eighth page, so the search had to fetch seven pages past the
    // first.
    EXPECT_EQ(grid.CurrentRow(), 399);
    EXPECT_EQ(grid.IncSearchText(), "CAFÉ");
    EXPECT_EQ(ds->RecNo(), 399);
    const QModelIndex hit = grid.Model().index(399, 1);
    EXPECT_EQ(Hex(hit.data(Qt::BackgroundRole)), "#CCCC00");
    EXPECT_EQ(Hex(hit.data(Qt::ForegroundRole)), "#FF0000");
    // Rows 399 and 397 are both odd and share a zebra colour, so equal backgrounds in column 0
    // mean no highlight there.
    EXPECT_EQ(Hex(grid.Model().index(399, 0).data(Qt::BackgroundRole)), Hex(grid.Model().index(397, 0).data(Qt::BackgroundRole)))
        << "only the searched cell is highlighted";

    QTest::keyClicks(&grid, "zz");  // no row: the text that matched is kept
    EXPECT_EQ(grid.IncSearchText(), "CAFÉ");
    EXPECT_EQ(grid.CurrentRow(), 399);

    // One Backspace for each of the four letters kept; the refused "zz" left nothing more to
    // delete.
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    QTest::keyClick(&grid, Qt::Key_Backspace);
    EXPECT_EQ(grid.IncSearchText(), "");
    QTest::keyClicks(&grid, "produto 02");
    // "Produto 020" is the first name to match: 001 to 019 have a 0 or 1 where the search has its
    // 2, and id 20 is row 19.
    EXPECT_EQ(grid.CurrentRow(), 19);

    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(grid.IncSearchText(), "");
    // With the search ended no row is marked (-1), and row 19, an odd one, gets its zebra colour
    // back.
    EXPECT_EQ(grid.Model().IncSearchRow(), -1);
    EXPECT_EQ(Hex(grid.Model().index(19, 1).data(Qt::BackgroundRole)), "#E8F3FF");
}

namespace {

// 120 rows of a register list: a code, a name (row 80's twice as long as the others, on the
// second page), a price.
std::unique_ptr<TMemDataSet> Register() {
    auto ds = std::make_unique<TMemDataSet>(std::vector<TFieldDef>{
        {"codigo", TFieldType::Integer}, {"nome", TFieldType::String, 100}, {"preco", TFieldType::Float}});
    for (int i = 1; i <= 120; ++i) {
        ds->Append();
        ds->SetValue(0, 1000 + i);
        // The long name is row 79, among rows 50 to 99 of the second page, so the first page knows
        // nothing of its width.
        ds->SetValue(1, std::string(i == 80 ? "PORÇÃO DE BATATA FRITA COM CHEDDAR E BACON" : "REFRIGERANTE LATA"));
        ds->SetValue(2, 1234.5 + i);
    }
    ds->First();
    return ds;
}

// Total width of the columns, to set against the viewport: equal when they fill it, larger when
// the grid has to scroll.
int Soma(const TDataGrid& g) {
    int s = 0;
    for (int c = 0; c < g.Model().columnCount(); ++c) s += g.columnWidth(c);
    return s;
}

}  // namespace

// Given widths narrower than the captions ("Código" in 30 pixels) and a name column without one:
// with room, every caption and text is whole and the room left goes to the name; fitted to a grid
// too narrow, the name gives up room first and nothing passes the grid; not fitted, the columns
// keep what their texts need and the grid scrolls.
TEST(DataGrid, TheColumnsTakeTheRoomTheGridHas) {
    // ajusta goes to SetColumnsFitWidth and largura is the width the grid is resized to. Only the
    // narrow fitted case may cut texts; in the other three inteiros asks for them whole.
    struct Caso {
        const char* nome;
        bool ajusta;
        int largura;
        bool inteiros;  // every caption and text whole
    } casos[] = {{"room, not fitted", false, 700, true},
                 {"room, fitted", true, 700, true},
                 {"too narrow, fitted", true, 260, false},
                 {"too narrow, not fitted", false, 260, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto ds = Register();
        TDataGrid grid;
        grid.SetDataSet(*ds);
        grid.SetColumns({{"codigo", "Código", 30, {}, {}},
                         {"nome", "Produto", 0, {}, {}},
                         {"preco", "Preço de venda", 60, {}, "#,##0.00"}});
        grid.SetColumnsFitWidth(c.ajusta);
        grid.resize(c.largura, 300);
        ASSERT_TRUE(vantre::test::ShowActive(grid));
        // The room is the viewport's, which leaves out the frame and a vertical scroll bar, and is
        // read once the grid has been shown.
        const int sala = grid.viewport()->width();
        const auto cortados = vantre::test::TextosCortados(grid);
        if (c.inteiros) {
            // The message is evaluated only on failure, when the list has a first entry; on
            // success front() is not called on the empty list.
            EXPECT_TRUE(cortados.empty()) << cortados.front();
        } else {
            // rfind at position 0 tests for a prefix: an entry has to open with the caption of the
            // name column.
            for (const auto& t : cortados) EXPECT_EQ(t.rfind("Produto: ", 0), 0u) << "only names are cut: " << t;
        }
        // Takes the two cases of 700 pixels; those of 260 go to the branches below.
        if (c.largura > 600) {
            EXPECT_EQ(Soma(grid), sala) << "the room is used";
            const int codigo = grid.columnWidth(0), preco = grid.columnWidth(2);
            grid.resize(c.largura + 200, 300);
            QApplication::processEvents();
            EXPECT_EQ(grid.columnWidth(0), codigo) << "a number keeps what it needs";
            EXPECT_EQ(grid.columnWidth(2), preco);
            EXPECT_EQ(Soma(grid), grid.viewport()->width()) << "the name takes the new room";
        } else if (c.ajusta) {
            EXPECT_EQ(Soma(grid), sala) << "fitted, nothing passes the grid";
        } else {
            // 260 pixels are less than the texts need, so the total passes the viewport and the
            // horizontal bar comes up.
            EXPECT_GT(Soma(grid), sala);
            EXPECT_TRUE(grid.horizontalScrollBar()->isVisible());
        }
    }
}

// The columns follow what comes to be shown: a longer name on a page fetched by scrolling, a
// bigger font; a column sized to its content keeps to it.
TEST(DataGrid, TheWidthsFollowTheRowsFetchedAndTheFont) {
    auto ds = Register();
    TDataGrid grid;
    grid.SetDataSet(*ds);
    grid.SetColumns({{"codigo", "Código", 0, {}, {}}, {"nome", "Produto", 0, {}, {}},
                     {"preco", "Preço", 0, {}, "#,##0.00"}});
    grid.resize(900, 300);
    ASSERT_TRUE(vantre::test::ShowActive(grid));
    // Rows 0 to 49 are in, all with the short name; the long one in row 79 has yet to be fetched.
    ASSERT_EQ(grid.Model().rowCount(), 50);
    // From here the name column is sized to its content and no longer takes the room left over;
    // curto is its width with short names only.
    grid.SizeColumnToContent(1);
    const int curto = grid.columnWidth(1);
    EXPECT_LT(Soma(grid), grid.viewport()->width()) << "the name keeps to its content";
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QApplication::processEvents();
    // Makes sure that row 79 has come in, or the name column would have no reason to grow below.
    ASSERT_GE(grid.Model().rowCount(), 80);
    grid.scrollTo(grid.Model().index(79, 1));
    QApplication::processEvents();
    EXPECT_GT(grid.columnWidth(1), curto);
    EXPECT_TRUE(vantre::test::TextosCortados(grid).empty());

    const int preco = grid.columnWidth(2);
    QFont f = grid.font();
    // pixelSize is -1 for a font set in points; 26 pixels are used then.
    f.setPixelSize(f.pixelSize() > 0 ? f.pixelSize() * 2 : 26);
    grid.setFont(f);
    QApplication::processEvents();
    // The price texts have not changed, so the growth comes from the font alone.
    EXPECT_GT(grid.columnWidth(2), preco);
    EXPECT_TRUE(vantre::test::TextosCortados(grid).empty());
}
