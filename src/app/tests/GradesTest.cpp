// The grids the operator reads the most, on the 1366x768 screen of this test program and with the
// snack bar's products: the checkout's lines, its product search and the table closing's lines
// show every header and every product name whole while the grid has room. Each screen is saved as
// an artefact (artifacts/grades under the build folder) for a person to look at.

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "BalcaoTeste.h"
#include "sales/uPDV.h"
#include "sales/uVendaSelecao.h"
#include "service/mesa/uControleMesaFechamento.h"
#include "shell/forms/uBuscaRegistro.h"
#include "ui/DataGrid.h"
#include "ui/tests/Artefato.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

class Grades : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        Sql("update usuarios set b_acesso_venda_pdv = true, b_acesso_venda_mesa = true where usu_001 = 1");
        // The table's sale: the snack bar's products, a pizza by size among them.
        id_mesa = NovaConta("M", 1, {{kXBurguer, 2, 20.0}, {kRefri, 3, 6.0}, {kPizza, 1, 40.0}, {kSuco, 1.5, 8.5},
                                     {kQueijo, 0.352, 50.0}});
    }
    // The screen as the operator sees it: grabbed into the artefacts and every text of the grid
    // whole, the grid having room for them.
    static void Confere(QWidget& tela, const QTableView& grade, const std::string& nome) {
        QApplication::processEvents();
        QTest::qWait(20);
        EXPECT_TRUE(SalvaArtefato(tela, "grades", nome)) << nome;
        ASSERT_GT(grade.model()->rowCount(), 0) << nome;
        ASSERT_LE(LarguraDosTextos(grade), grade.viewport()->width()) << nome << ": the grid has no room for its texts";
        std::string cortados;
        for (const auto& t : TextosCortados(grade)) cortados += "\n  " + t;
        EXPECT_TRUE(cortados.empty()) << nome << " cuts short:" << cortados;
    }

    int id_mesa = 0;
};

TEST_F(Grades, TheScreenOfTheseTestsIs1366x768) {
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1366, 768));
}

// The checkout, maximized, with its lines; then its product search (F2) over the same products.
TEST_F(Grades, TheCheckoutAndItsProductSearchShowWholeNamesAndHeaders) {
    TfrmPDV pdv(nullptr);
    ASSERT_TRUE(ShowActive(pdv));
    for (const char* codigo : {"789", "12", "3*13", "789"}) {
        pdv.edCodProduto->setText(codigo);
        pdv.edCodProdutoKeyDown();
    }
    ASSERT_EQ(pdv.cdsGrade.RecordCount(), 4);
    EXPECT_GE(pdv.width(), 1360) << "maximized";
    Confere(pdv, *pdv.cxGrid1, "pdv");

    bool vista = false;
    dialogs.OnModal("TfrmBuscaRegistro", [&](ModalScreen& s) {
        return Real(s, [&](QWidget* w) {
            auto* busca = qobject_cast<TfrmBuscaRegistro*>(w);
            ASSERT_NE(busca, nullptr);
            vista = true;
            Confere(*busca, *busca->cxGrid1, "pesquisa_produto");
            busca->btCancela->click();
        });
    });
    std::string codigo;
    EXPECT_FALSE(PesquisaProdutoPDV(&pdv, false, "", codigo));
    EXPECT_TRUE(vista);
    pdv.hide();
}

TEST_F(Grades, TheTableClosingShowsWholeProductNames) {
    TfrmControleMesaFechamento tela(nullptr, id_mesa, false);
    ASSERT_TRUE(ShowActive(tela));
    auto* grade = tela.findChild<QTableWidget*>("gridItens");
    ASSERT_NE(grade, nullptr);
    Confere(tela, *grade, "fechamento_mesa");
    tela.hide();
}

}  // namespace
}  // namespace vantre::test
