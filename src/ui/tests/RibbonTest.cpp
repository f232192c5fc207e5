/*
 * Checks a ribbon whose tabs, groups, buttons and menu entries are addressed by name. Visibility
 * travels upwards: hiding the last entry of a drop-down hides the drop-down, and a group left with
 * nothing to show is hidden too. Clicks pass through a boundary that turns an exception from a
 * callback into an error message, with EAbort staying silent. The last test lays out a tab much
 * wider than its window and checks that it scrolls.
 */
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "base/Exception.h"
#include "support/ScriptedDialogs.h"
#include "ui/Ribbon.h"

using namespace vantre;

namespace {

// A part of the main window's ribbon: "VENDAS" and "CADASTROS" with a drop-down.
struct SampleRibbon {
    TRibbon Ribbon;
    TRibbonGroup* Vendas;
    TRibbonGroup* Sistema;
    SampleRibbon() {
        Ribbon.AddTab("tabVendas", "VENDAS");
        Ribbon.AddTab("tabCadastros", "CADASTROS");
        Ribbon.AddTab("tabAjuda", "AJUDA");
        Vendas = Ribbon.AddGroup("tabVendas", "grpVendas", "VENDAS");
        Vendas->AddButton("btnMesa", "MESA");
        Vendas->AddButton("btnComanda", "COMANDA");
        Vendas->AddButton("btnNfe", "NFE", {}, false);
        Sistema = Ribbon.AddGroup("tabCadastros", "grpSistema", "SISTEMA");
        // The drop-down is added before its entries, because each AddMenuEntry call names the
        // drop-down it belongs to.
        Sistema->AddDropDown("btnOutrosCadastros", "OUTROS CADASTROS");
        Sistema->AddMenuEntry("btnOutrosCadastros", "btnCidades", "CIDADES");
        Sistema->AddMenuEntry("btnOutrosCadastros", "btnNcm", "NCM");
        Ribbon.resize(800, 140);
        Ribbon.show();
    }
    // Finds tool buttons only and gives null otherwise; the tests reach menu entries such as
    // "btnCidades" through the ribbon's own methods.
    QToolButton* Button(const char* name) { return Ribbon.findChild<QToolButton*>(name); }
};

}  // namespace

TEST(Ribbon, EntriesAreShownOrHiddenAndEnabledByName) {
    SampleRibbon s;
    QToolButton* mesa = s.Button("btnMesa");
    ASSERT_NE(mesa, nullptr);
    EXPECT_EQ(mesa->text(), "MESA");
    EXPECT_TRUE(mesa->isVisible());

    s.Ribbon.SetEntryVisible("btnMesa", false);
    EXPECT_FALSE(s.Ribbon.IsEntryVisible("btnMesa"));
    EXPECT_TRUE(mesa->isHidden());
    EXPECT_TRUE(s.Vendas->isVisible()) << "the group still offers other entries";

    s.Ribbon.SetEntryVisible("btnComanda", false);
    s.Ribbon.SetEntryVisible("btnNfe", false);
    EXPECT_TRUE(s.Vendas->isHidden()) << "a group with nothing to offer is hidden";
    // One visible entry out of three is enough to bring the group back.
    s.Ribbon.SetEntryVisible("btnNfe", true);
    EXPECT_FALSE(s.Vendas->isHidden());
    EXPECT_FALSE(s.Button("btnNfe")->isHidden());

    // The drop-down goes away with its last menu entry and comes back with one.
    s.Ribbon.SetActiveTab("tabCadastros");
    QToolButton* outros = s.Button("btnOutrosCadastros");
    ASSERT_NE(outros, nullptr);
    ASSERT_NE(outros->menu(), nullptr);
    // isVisible() also requires every ancestor to be shown, which is why the tab was activated
    // first; isHidden() looks at the widget's own state.
    EXPECT_TRUE(outros->isVisible());
    s.Ribbon.SetEntryVisible("btnCidades", false);
    EXPECT_TRUE(outros->isVisible());
    // The effect climbs two levels: without entries the drop-down is hidden, and as it was the
    // only button of its group, the group follows.
    s.Ribbon.SetEntryVisible("btnNcm", false);
    EXPECT_TRUE(outros->isHidden());
    EXPECT_TRUE(s.Sistema->isHidden());
    s.Ribbon.SetEntryVisible("btnCidades", true);
    EXPECT_TRUE(outros->isVisible());

    s.Ribbon.SetEntryEnabled("btnCidades", false);
    EXPECT_FALSE(s.Ribbon.IsEntryEnabled("btnCidades"));
    EXPECT_FALSE(s.Ribbon.Entry("btnCidades")->isEnabled());
    EXPECT_EQ(s.Ribbon.Entry("btnDesconhecido"), nullptr);
    s.Ribbon.SetEntryVisible("btnDesconhecido", false);  // unknown names change nothing
    // The name is already taken by an entry of this ribbon, and names are the only key for finding
    // entries, so a duplicate throws.
    EXPECT_THROW(s.Vendas->AddButton("btnMesa", "MESA"), Exception) << "one name, one entry";
}

TEST(Ribbon, ClicksRunTheEntryCallbackAtAnEventBoundary) {
    SampleRibbon s;
    test::ScriptedDialogs dialogs;
    QStringList clicked;
    // Records the name of every entry clicked, including those whose callback throws.
    QObject::connect(&s.Ribbon, &TRibbon::EntryClicked, [&clicked](const QString& n) { clicked << n; });
    int mesa = 0;
    s.Ribbon.OnClick("btnMesa", [&mesa] { ++mesa; });
    s.Ribbon.OnClick("btnCidades", [] { throw Exception("Erro ao abrir a tela"); });
    s.Ribbon.OnClick("btnNcm", [] { throw EAbort(); });

    s.Button("btnMesa")->click();
    EXPECT_EQ(mesa, 1);
    // The callback throws, yet Click returns true: the entry did run, and the exception ended as a
    // message instead of reaching the caller.
    EXPECT_TRUE(s.Ribbon.Click("btnCidades"));  // a menu entry
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Erro ao abrir a tela"});
    ASSERT_FALSE(dialogs.Shown().empty());
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Error);
    EXPECT_TRUE(s.Ribbon.Click("btnNcm"));
    EXPECT_EQ(dialogs.Shown().size(), 1u) << "an abort shows no second message";
    EXPECT_EQ(clicked, QStringList({"btnMesa", "btnCidades", "btnNcm"}));

    s.Ribbon.SetEntryEnabled("btnMesa", false);
    EXPECT_FALSE(s.Ribbon.Click("btnMesa"));
    // Enabled again before it is hidden, so that the second refusal can come only from the hiding.
    // The counter stays at 1 through both.
    s.Ribbon.SetEntryEnabled("btnMesa", true);
    s.Ribbon.SetEntryVisible("btnMesa", false);
    EXPECT_FALSE(s.Ribbon.Click("btnMesa"));
    EXPECT_EQ(mesa, 1);
}

TEST(Ribbon, ActiveTabIsSettableAndNeverAHiddenOne) {
    SampleRibbon s;
    EXPECT_EQ(s.Ribbon.TabCount(), 3);
    EXPECT_EQ(s.Ribbon.ActiveTabName(), "tabVendas");
    EXPECT_TRUE(s.Ribbon.SetActiveTab("tabAjuda"));
    // Indexes follow the order of the AddTab calls: 0 is tabVendas, 1 is tabCadastros and 2 is
    // tabAjuda.
    EXPECT_EQ(s.Ribbon.ActiveTab(), 2);
    EXPECT_TRUE(s.Ribbon.SetActiveTab(1));
    EXPECT_EQ(s.Ribbon.ActiveTabName(), "tabCadastros");
    EXPECT_TRUE(s.Sistema->isVisible()) << "the active tab's page is shown";

    // A waiter-only workstation hides back-office tabs.
    s.Ribbon.SetTabVisible("tabCadastros", false);
    EXPECT_FALSE(s.Ribbon.IsTabVisible("tabCadastros"));
    // The tab just hidden was the active one, so the ribbon has to move to another. Which one it
    // picks is left open here.
    EXPECT_NE(s.Ribbon.ActiveTabName(), "tabCadastros");
    // A hidden tab and an unknown name are refused in the same way, by returning false.
    EXPECT_FALSE(s.Ribbon.SetActiveTab("tabCadastros"));
    EXPECT_FALSE(s.Ribbon.SetActiveTab("tabInexistente"));
    EXPECT_TRUE(s.Ribbon.SetActiveTab(0));
    EXPECT_EQ(s.Ribbon.ActiveTabName(), "tabVendas");
    s.Ribbon.SetTabVisible("tabCadastros", true);
    EXPECT_TRUE(s.Ribbon.SetActiveTab("tabCadastros"));
}

// A tab wider than the window scrolls sideways: the ribbon never makes the window wider, and every
// button can be brought into view whole, never covered by the scroll bar.
TEST(Ribbon, ATabWiderThanTheWindowScrollsInsteadOfWideningIt) {
    QWidget janela;
    auto* v = new QVBoxLayout(&janela);
    auto* ribbon = new TRibbon(&janela);
    v->addWidget(ribbon);
    v->addStretch(1);
    ribbon->AddTab("tabRelatorios", "RELATÓRIOS");
    ribbon->AddTab("tabAjuda", "AJUDA");
    TRibbonGroup* g = ribbon->AddGroup("tabRelatorios", "grpRelatorios", "RELATÓRIOS");
    for (int i = 0; i < 30; ++i) g->AddButton(QString("btn%1").arg(i), QString("RELATÓRIO NÚMERO %1").arg(i));
    ribbon->AddGroup("tabAjuda", "grpAjuda", "AJUDA")->AddButton("btnSobre", "SOBRE");
    // The thirty long captions must not count towards the window's minimum width, or the window
    // could not be made narrower than the tab.
    EXPECT_LT(janela.minimumSizeHint().width(), 400);
    janela.resize(600, 300);
    janela.show();
    // Lets the layout settle before any size or position is read.
    QApplication::processEvents();
    EXPECT_EQ(janela.width(), 600);
    auto* area = ribbon->findChild<QScrollArea*>("tabRelatorios_rolagem");
    ASSERT_NE(area, nullptr);
    // The first and the last button are the two ends of the scroll range.
    for (const char* nome : {"btn0", "btn29"}) {
        auto* b = ribbon->findChild<QToolButton*>(nome);
        ASSERT_NE(b, nullptr);
        area->ensureWidgetVisible(b, 0, 0);
        QApplication::processEvents();
        // Converted to viewport coordinates, so contains() demands the whole button inside the
        // visible area; the viewport leaves out the scroll bar.
        const QRect r(b->mapTo(area->viewport(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(area->viewport()->rect().contains(r)) << nome;
    }
}
