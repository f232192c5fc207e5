/*
 * Builds a main window with a ribbon, a grid over an in-memory data set and a status bar, saves a
 * picture of it and tests one pixel of that picture. The data is filled in first, then bound to
 * the grid and styled row by row. The window must be shown and its events processed before the
 * grab, since the pixel check relies on the final layout.
 */
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "base/DataSet.h"
#include "ui/DataGrid.h"
#include "ui/GridStyles.h"
#include "ui/Ribbon.h"
#include "ui/StatusBar.h"

using namespace vantre;

// A sample window of the toolkit's parts (ribbon, styled grid, status bar), saved as a PNG under
// the build folder (artifacts/ui) for a person to look at.
TEST(Screenshot, RibbonAndGridWindowIsSavedAsAnArtefact) {
    QMainWindow window;
    window.setFont(TahomaFont(13));
    auto* central = new QWidget(&window);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);

    auto* ribbon = new TRibbon(central);
    const char* tabs[] = {"VENDAS", "CADASTROS", "ESTOQUE", "CAIXA ATUAL", "FINANCEIRO", "RELATÓRIOS", "GRÁFICO",
                          "CONFIGURAÇÃO DO SISTEMA", "AJUDA"};
    for (const char* t : tabs) ribbon->AddTab(QString::fromUtf8(t), QString::fromUtf8(t));
    TRibbonGroup* g = ribbon->AddGroup("VENDAS", "grpVendas", "VENDAS");
    const QIcon icon = window.style()->standardIcon(QStyle::SP_FileDialogDetailedView);
    for (const char* b : {"MESA", "COMANDA", "DELIVERY", "BALCÃO", "PDV", "TOUCH"})
        g->AddButton(QString::fromUtf8(b), QString::fromUtf8(b), icon, true);
    for (const char* b : {"NFE", "FECHAMENTO DE CONTAS", "MONITOR DE PREPARO", "CANCELAR CUPOM", "REIMPRIMIR CUPOM"})
        g->AddButton(QString::fromUtf8(b), QString::fromUtf8(b), icon, false);
    // Leaves five of the six buttons above in the picture, so that it also shows a ribbon with a
    // hidden entry.
    ribbon->SetEntryVisible("TOUCH", false);
    v->addWidget(ribbon);

    TMemDataSet ds({{"codigo", TFieldType::Integer}, {"descricao", TFieldType::String}, {"valor", TFieldType::Float},
                    {"situacao", TFieldType::String}});
    const char* names[] = {"Pizza Calabresa", "Refrigerante Lata", "Café Expresso", "Água Mineral", "Porção de Fritas",
                           "Cerveja 600ml", "Suco de Laranja", "Pastel de Queijo", "X-Salada", "Açaí 500ml"};
    for (int i = 0; i < 10; ++i) {
        ds.Append();
        ds.SetValue(0, i + 1);
        ds.SetValue(1, std::string(names[i]));
        // Rises by 3.25 a row: row 3, the cancelled one, holds 14.25 and row 6, the paid one,
        // holds 24.00.
        ds.SetValue(2, 4.5 + i * 3.25);
        ds.SetValue(3, std::string(i == 3 ? "CANCELADO" : i == 6 ? "PAGO" : "ABERTO"));
    }
    // Appending leaves the data set on the tenth record, so it is moved back to the first before
    // the grid is bound.
    ds.First();
    auto* grid = new TDataGrid(central);
    grid->setFont(TahomaFont(13));
    grid->SetDataSet(ds);
    grid->SetColumns({{"codigo", "Código", 70, {}, {}},
                      {"descricao", "Descrição", 260, {}, {}},
                      {"valor", "Valor", 110, {}, "#,##0.00"},
                      {"situacao", "Status", 120, Qt::AlignCenter, {}}});
    grid->SetColumnsFitWidth(true);
    // The status text decides first; the fixed style for row 8 applies only because its status is
    // "ABERTO". Rows count from zero, so row 8 is the record with code 9.
    grid->Model().SetRowStyle([&grid](int row) {
        const std::string s = grid->Model().Value(row, "situacao").AsString();
        if (s == "CANCELADO") return TGridStyle::cxDestaque;
        if (s == "PAGO") return TGridStyle::cxPago;
        return row == 8 ? TGridStyle::cxFundoAzulEscuroNegrito : TGridStyle::None;
    });
    grid->SetIncSearchColumn(1);
    // Only row 2, "Café Expresso", starts with these letters.
    grid->Model().IncSearch(1, "Caf");
    v->addWidget(grid, 1);
    window.setCentralWidget(central);

    auto* status = new TStatusBar(&window);
    // The panels have to exist before their texts are set, because a text for an index past the
    // last panel is ignored.
    for (int w : {120, 220, 180, 0, 200}) status->AddPanel(w);
    status->SetPanelText(0, "MARIA");
    status->SetPanelText(1, "SERVIDOR: 127.0.0.1");
    status->SetPanelText(2, "PC LOCAL: CAIXA01");
    status->SetPanelText(3, "CAIXA ABERTO: (12 - MARIA) ABERTURA: 14/12/2026 08:05");
    status->SetPanelText(4, "Restaurante Demo");
    window.setStatusBar(status);

    window.resize(1100, 520);
    ASSERT_TRUE(test::ShowActive(window));
    QCoreApplication::processEvents();
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // At least, not exactly: on a scaled display the picture can hold more pixels than the
    // window's logical width.
    EXPECT_GE(shot.width(), 1100);

    const char* binary = std::getenv("VANTRE_BINARY_DIR");
    // Without the environment variable the picture goes under the current directory; mkpath
    // creates the missing folders.
    const QString dir = QString::fromUtf8(binary ? binary : ".") + "/artifacts/ui";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString file = dir + "/ribbon_grid.png";
    ASSERT_TRUE(shot.save(file, "PNG"));
    // Reads the file back to show that what was written decodes as an image.
    EXPECT_FALSE(QImage(file).isNull());

    // The paid row is painted in its style's green where the grid stands.
    const QRect paid = grid->visualRect(grid->Model().index(6, 1));
    // The point lies 4 pixels inside the cell's right edge, clear of the product's name: in a cell
    // 260 wide it is 126 to the right of the centre. It is mapped to the window because the
    // picture covers the whole window, not just the grid.
    const QPoint at = grid->viewport()->mapTo(&window, paid.center() + QPoint(paid.width() / 2 - 4, 0));
    EXPECT_EQ(shot.pixelColor(at).name().toUpper(), "#CCFFCC");
}
