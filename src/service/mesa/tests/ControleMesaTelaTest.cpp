// Under the real windows (offscreen, 1366 x 768), driven by the waiter's keys: the map with a panel
// in each state and its legend; a number typed into the map opens order entry, where a code is
// launched with Enter; the reopen key of a pre-billed table. The map and order entry with its lines
// and their cards are saved as artefacts (artifacts/service/ under the build folder).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "MesaTeste.h"
#include "base/Text.h"
#include "service/mesa/GradeMesas.h"
#include "service/mesa/uControleMesa.h"
#include "service/mesa/uControlemesalancamento.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

class ControleMesaTela : public MesaTeste {
protected:
    static void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, tecla, mods);
        QApplication::processEvents();
    }
    static void Digita(const char* texto) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, texto);
    }
    static void Salva(QWidget& w, const char* nome) { SalvaTela(w, nome); }
};

TEST_F(ControleMesaTela, AWaiterOpensATableAndLaunchesByKeys) {
    Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3)");
    const int aberta = Conta("M", 2, 8, {{kXBurguer, 2, 20.00}, {kRefri, 1, 6.00}});
    Sql("update vendaitem set ite_006 = 'SEM CEBOLA', desconto = 4, ite_005 = 36 where ite_001 = 1 and ven_001 = " +
        std::to_string(aberta));
    ExecutaSQLParametros("insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional, qtde) values"
                         " (:v, 1, 1, 1, 1)",
                         VariantArray{aberta});
    Conta("M", 3, 21, {{kSuco, 2, 8.50}});
    Sql("update venda set ven_015 = 1 where ven_001 = " + std::to_string(Conta("M", 5, 1, {{kRefri, 1, 6.00}})));
    Sql("update mesa set sit_001 = 19, nome_reserva = 'SOUZA', hora_reserva = '20:30' where mes_001 = 104");

    TfrmControleMesa mapa(nullptr, "M");
    mapa.setWindowState(Qt::WindowNoState);
    mapa.resize(1366, 768);
    ASSERT_TRUE(ShowActive(mapa));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), mapa.edMesa);
    ASSERT_EQ(mapa.grdMesas->Paineis().size(), 4u);
    EXPECT_GE(mapa.grdMesas->Colunas(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(mapa.lbLegenda[i]->isVisible()) << i;
    EXPECT_EQ(mapa.lbLegenda[3]->text().toStdString(), "Ag. Limpeza");
    // Every button of the left column fits the screen.
    for (QPushButton* b : mapa.findChildren<QPushButton*>()) {
        if (b->isVisible()) {
            EXPECT_LE(b->mapTo(&mapa, QPoint(0, b->height())).y(), 768) << b->objectName().toStdString();
        }
    }
    Salva(mapa, "mapa_mesas.png");

    // Table 2: the number, Enter; in order entry the code, Enter, the quantity, Tab to the
    // observation, Enter (to the insert button), Enter on the button.
    bool lancou = false;
    dialogs.OnModal("TfrmControlemesalancamento", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmControlemesalancamento>(s);
        t.resize(1366, 740);
        EXPECT_TRUE(ShowActive(t));
        QApplication::processEvents();
        EXPECT_EQ(t.lbMesa->text().toStdString(), "MESA 2");
        EXPECT_EQ(QApplication::focusWidget(), t.edProduto);
        Digita("13");
        Tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t.edQuantidade) << dialogs.LastMessage();
        Digita("3");
        for (QWidget* proximo : {static_cast<QWidget*>(t.edGarcom), static_cast<QWidget*>(t.cbImpressora),
                                 static_cast<QWidget*>(t.edObservacao)}) {
            Tecla(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), proximo) << proximo->objectName().toStdString();
        }
        Digita("GELO");
        Tecla(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), t.btInserir);
        Tecla(Qt::Key_Return);
        lancou = Linhas(aberta) == 3;
        EXPECT_EQ(QApplication::focusWidget(), t.edProduto);
        EXPECT_EQ(t.lbTotalVenda->text().toStdString(), "67,50");
        // The cards under the lines: the observation and the option of line 1, the new observation.
        std::vector<std::string> cartoes;
        for (int r = 0; r < t.cdsGrade.RecordCount(); ++r)
            if (t.cdsGrade.Row(r)[size_t(t.cdsGrade.FieldIndex("detalhe"))].AsBoolean())
                cartoes.push_back(Trim(t.cdsGrade.Row(r)[size_t(t.cdsGrade.FieldIndex("descricao_item"))].AsString()));
        EXPECT_EQ(cartoes, (std::vector<std::string>{"Obs: SEM CEBOLA", "Opc: BACON", "Obs: GELO"}));
        Salva(t, "lancamento_mesa.png");
        Tecla(Qt::Key_F12);
        return 1;
    });
    mapa.edMesa->setFocus();
    Digita("2");
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(lancou);
    EXPECT_EQ(Linha(aberta, 3, "mat_001, ite_002, ite_005, ite_006, ite_013"), "6|3.0000|25.50|GELO|3");
    EXPECT_EQ(Venda(aberta, "ven_009"), "67.50");
    EXPECT_TRUE(mapa.edMesa->text().isEmpty());

    // The pre-billed table: its panel, then Ctrl+A reopens it with the supervisor.
    mapa.PainelClicado(1);
    ASSERT_EQ(mapa.Selecionada()->nro_mesa, 3);
    ASSERT_TRUE(ShowActive(mapa));
    mapa.edMesa->setFocus();
    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    Tecla(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Texto("select sit_001::text from venda where ven_025 = 103"), "8");
}

// At a rush: the code, Enter, the quantity (its text selected: typed over), Enter, and the line is
// launched, the product edit waiting for the next code; a quantity typed before the code ("2*13")
// as at the counter. The price when it may be typed, and a printer role the line lacks, take one
// Enter more; nothing is left in the observation.
TEST_F(ControleMesaTela, ALineIsLaunchedWithItsCodeItsQuantityAndEnter) {
    Sql("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, cat_001, uni_001, id_setor, mat_021)"
        " values (7, 1, 'GELO EXTRA', 70, 2.00, 2, 1, 1, 9);"
        "update materiais set b_exige_alterar_preco_venda = true where mat_001 = 2");
    const int v = Conta("M", 1, 8);
    struct Caso {
        const char* codigo;
        std::vector<std::string> campos;  // typed after each Enter; one Enter more launches the line
        const char* linha;                // mat_001|ite_002|ite_003|ite_013|observation
    };
    const Caso casos[] = {
        {"13", {"3"}, "6|3.0000|8.5000|3|"},
        {"2*13", {""}, "6|2.0000|8.5000|3|"},
        {"3,5*789", {""}, "1|3.5000|20.0000|2|"},
        {"12", {"2", "5,5"}, "2|2.0000|5.5000|3|"},  // the price, then the line
        {"70", {"", "2"}, "7|1.0000|2.0000|2|"},     // no role of its own: the printer list, "2"
    };
    TfrmControlemesalancamento t(nullptr, "M", 1);
    t.resize(1366, 740);
    ASSERT_TRUE(ShowActive(t));
    int n = 0;
    for (const Caso& c : casos) {
        ASSERT_EQ(QApplication::focusWidget(), t.edProduto) << c.codigo;
        ASSERT_TRUE(LancaPorTeclas(c.codigo, c.campos, t.edObservacao, [&] { return Linhas(v); }))
            << c.codigo << ": " << dialogs.LastMessage();
        EXPECT_EQ(Linha(v, ++n, "mat_001, ite_002, ite_003, ite_013, coalesce(ite_006, '')"), c.linha) << c.codigo;
        EXPECT_EQ(Linha(v, n, "gar_001"), "2") << c.codigo;  // the first active waiter
    }
    // A quantity that is no number stops the entry as at the counter.
    dialogs.Clear();
    Digita("x*13");
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dialogs.LastMessage(), "Informações inválidas!");
    EXPECT_FALSE(t.ProdutoAberto());
    EXPECT_EQ(Linhas(v), n);
}

TEST_F(ControleMesaTela, TheTabsMapShowsItsLegendAndPrinterDigits) {
    Conta("C", 4, 8, {{kRefri, 1, 6.00}});
    Conta("C", 6, 21, {{kRefri, 1, 6.00}});
    TfrmControleMesa mapa(nullptr, "C");
    mapa.setWindowState(Qt::WindowNoState);
    mapa.resize(1366, 768);
    ASSERT_TRUE(ShowActive(mapa));
    EXPECT_EQ(mapa.grdMesas->Paineis().size(), 2u);
    EXPECT_FALSE(mapa.lbLegenda[3]->isVisible());
    EXPECT_EQ(mapa.acFecharMesa->text().toStdString(), "&Fechar comanda [F6]");
    Salva(mapa, "mapa_comandas.png");
    // In order entry typing "3" in the printer list chooses "Bar".
    TfrmControlemesalancamento t(nullptr, "C", 4);
    ASSERT_TRUE(ShowActive(t));
    t.edProdutoExit("789");
    t.cbImpressora->setFocus();
    Digita("3");
    EXPECT_EQ(t.cbImpressora->currentText().toStdString(), "Bar");
    EXPECT_EQ(t.ProdutoAtual().cod_impressora, 3);
    EXPECT_EQ(t.lbMesa->text().toStdString(), "COMANDA 4");
}

}  // namespace
}  // namespace vantre::test
