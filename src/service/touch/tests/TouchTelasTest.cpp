// The touch screens as a waiter and a cashier meet them on a 1024 x 768 monitor: every tile, key
// and button at least 48 x 48 pixels (the line transfer they open too); a table opened, three items
// ordered (one with an option, one with an observation typed on the screen's letters) and confirmed
// by touches alone, landing in the database waiting for the kitchen; two tabs joined and saved on
// the tab desk. Screenshots of the map, the pad and the tab desk are kept as artefacts.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>

#include "service/mesa/GradeMesas.h"
#include "service/mesa/tests/MesaTeste.h"
#include "service/mesa/uTransferenciaiten.h"
#include "service/touch/uJuncaoefechamentocomanda.h"
#include "service/touch/uVendaTouch.h"
#include "service/touch/uVendaTouchAbertura.h"
#include "service/touch/uVendaTouchInsercao.h"
#include "ui/TouchKeyboard.h"

namespace vantre::test {
namespace {

// Shown as a window of 1024 x 768, active, laid out.
void Mostra1024(QWidget& w) {
    w.show();
    w.setWindowState(Qt::WindowNoState);
    w.resize(1024, 768);
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
    QApplication::processEvents();
}

// The visible buttons of the window smaller than 48 x 48.
std::vector<std::string> Pequenos(QWidget& janela) {
    std::vector<std::string> v;
    for (QAbstractButton* b : janela.findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(&janela) || b->window() != &janela) continue;
        if (b->width() < 48 || b->height() < 48)
            v.push_back(b->objectName().toStdString() + " \"" + b->text().toStdString() + "\" " +
                        std::to_string(b->width()) + "x" + std::to_string(b->height()));
    }
    return v;
}

QPointingDevice* Dedo() {
    static QPointingDevice* dedo = QTest::createTouchDevice();
    return dedo;
}

// One touch (press and release) at a point of the window.
void TocaEm(QWidget* janela, QPoint p) {
    QTest::touchEvent(janela, Dedo()).press(0, p, janela);
    QTest::touchEvent(janela, Dedo()).release(0, p, janela);
    QApplication::processEvents();
}

void Toca(QWidget* alvo) {
    ASSERT_TRUE(alvo && alvo->isVisible() && alvo->isEnabled()) << (alvo ? alvo->objectName().toStdString() : "?");
    QWidget* janela = alvo->window();
    TocaEm(janela, alvo->mapTo(janela, alvo->rect().center()));
}

// The tile (a button) among `tiles` whose text begins with `texto`.
QPushButton* TileDe(const std::vector<QPushButton*>& tiles, const char* texto) {
    for (QPushButton* b : tiles)
        if (b->text().startsWith(QString::fromUtf8(texto))) return b;
    ADD_FAILURE() << "no tile " << texto;
    return nullptr;
}

void Teclas(TTouchKeyboard* teclado, std::initializer_list<const char*> teclas) {
    for (const char* t : teclas) Toca(teclado->KeyButton(QString::fromUtf8(t)));
}

class TouchTelas : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        Sql("update usuarios set b_acesso_venda_touch = true where usu_001 = 1;"
            "insert into opcional (id_opcional, id_empresa, descricao, valor, tipo) values (7, 1, 'BACON', 2.50, 1);"
            "insert into materiais_opcional (id_material, id_opcional, id_empresa) values (1, 7, 1)");
        Chave("CKCOUVERTMESA", true);
    }
};

TEST_F(TouchTelas, NoTileKeyOrButtonIsBelow48PixelsAt1024x768) {
    Chave("ckTrabalharTipoOpcionais", true);
    const int v = Conta("M", 1, 8, {{kXBurguer, 1, 20}});
    Conta("C", 10, 8, {{kRefri, 1, 6}});
    {
        TfrmVendaTouch m(nullptr);
        Mostra1024(m);
        EXPECT_EQ(Pequenos(m), std::vector<std::string>{});
    }
    {
        TfrmVendaTouchAbertura d(nullptr, true, true, 1, "");
        Mostra1024(d);
        EXPECT_EQ(Pequenos(d), std::vector<std::string>{});
    }
    {
        TfrmVendaTouchInsercao p(nullptr, v, 4);
        Mostra1024(p);
        p.SelecionaCategoria(0);  // LANCHES: BRINDE, QUEIJO PRATO, X-BURGUER
        p.EscolheProduto(0);
        p.btAdicionarClick();
        p.SelecionaCategoria(0);
        p.EscolheProduto(2);
        QApplication::processEvents();
        EXPECT_FALSE(p.tilesOpcional.empty());
        EXPECT_EQ(Pequenos(p), std::vector<std::string>{});
    }
    {
        // The line transfer, which the map and the tab desk open.
        Conta("M", 2, 8, {{kRefri, 1, 6}});
        TfrmTransferenciaitem t(nullptr, v);
        Mostra1024(t);
        EXPECT_EQ(Pequenos(t), std::vector<std::string>{});
    }
    {
        TfrmJuncaoefechamentocomanda t(nullptr);
        Mostra1024(t);
        t.edComanda->setText("10");
        t.edComandaEnter();
        EXPECT_EQ(Pequenos(t), std::vector<std::string>{});
    }
}

TEST_F(TouchTelas, AWaiterOpensATableAndOrdersByTouchAndTheCashierJoinsTwoTabs) {
    TfrmVendaTouch m(nullptr);
    Mostra1024(m);
    m.AlternaMesaComanda("M");
    // The touch on table 1: asked to open it, the waiter and the covers, then the pad at once.
    int t1 = -1;
    for (size_t t = 0; t < m.Tiles().size(); ++t)
        if (m.qrVendaMesa.Linhas()[size_t(m.Tiles()[t])].nro_mesa == 1) t1 = int(t);
    ASSERT_GE(t1, 0);
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmVendaTouchAbertura", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmVendaTouchAbertura>(s);
        Mostra1024(d);
        Toca(TileDe(d.tiles, "CARLOS"));
        Toca(d.edMasculino);
        d.edMasculino->selectAll();
        Teclas(d.teclado, {"2"});
        Toca(d.edFeminino);
        d.edFeminino->selectAll();
        Teclas(d.teclado, {"1"});
        Toca(d.btConfirma);
        return d.Tag == 1 ? 1 : 2;
    });
    dialogs.OnModal("TfrmVendaTouchInsercao", [](ModalScreen& s) {
        auto& p = TelaDe<TfrmVendaTouchInsercao>(s);
        Mostra1024(p);
        // A burger with bacon.
        Toca(TileDe(p.tilesCategoria, "LANCHES"));
        Toca(TileDe(p.tilesProduto, "X-BURGUER"));
        Toca(TileDe(p.tilesOpcional, "BACON"));
        Toca(p.btAdicionar);
        // A soda with an observation typed on the letters.
        Toca(TileDe(p.tilesCategoria, "BEBIDAS"));
        Toca(TileDe(p.tilesProduto, "REFRIGERANTE"));
        Toca(p.mmObservacao);
        Teclas(p.tecladoLetras, {"G", "E", "L", "O"});
        Toca(p.btAdicionar);
        // A juice by its code on the keypad.
        Toca(p.edCodigo);
        Teclas(p.tecladoNumerico, {"1", "3"});
        Toca(p.btBuscar);
        Toca(p.btAdicionar);
        EXPECT_EQ(p.cdsItensInseridos.size(), 3u);
        SalvaTela(p, "touch_pedido.png");
        Toca(p.btConfirmar);
        return p.Tag == 1 ? 1 : 2;
    });
    const QRect r = m.grdMesas->RetanguloPainel(t1);
    TocaEm(&m, m.grdMesas->viewport()->mapTo(&m, r.center()));
    SalvaTela(m, "touch_mapa.png");

    const int v = Inteiro("select ven_001 from venda where ven_025 = 101 and sit_001 = 8");
    EXPECT_EQ(Venda(v, "nro_couvert_m, nro_couvert_f, nro_pessoas, id_garcom_abertura"), "2|1|3|4");
    EXPECT_EQ(Texto("select string_agg(ite_001 || ':' || mat_001 || ':' || ite_011 || ite_008 || ':' ||"
                    " coalesce(ite_006, '') || ':' || gar_001 || ':' || numero_pedido, ' ' order by ite_001)"
                    " from vendaitem where ven_001 = " + std::to_string(v)),
              "1:1:SN::4:1 2:2:SN:GELO:4:1 3:6:SN::4:1");
    EXPECT_EQ(Texto("select id_vendaitem || ':' || id_opcional from vendaitemopcional where id_venda = " +
                    std::to_string(v)),
              "1:7");
    EXPECT_EQ(Venda(v, "ven_009"), "37.00");

    // The tab desk: tab 10 loaded, tab 12 joined, saved.
    const int dez = Conta("C", 10, 8, {{kXBurguer, 1, 20}});
    const int doze = Conta("C", 12, 8, {{kRefri, 2, 6}});
    TfrmJuncaoefechamentocomanda t(nullptr);
    Mostra1024(t);
    Toca(t.edComanda);
    Teclas(t.teclado, {"1", "0", "Enter"});
    ASSERT_EQ(t.venda_principal, dez);
    Toca(t.edJuntar);
    Teclas(t.teclado, {"1", "2", "Enter"});
    ASSERT_TRUE(t.JuncaoPendente());
    SalvaTela(t, "touch_juncao_comandas.png");
    Toca(t.btSalvar);
    EXPECT_EQ(Linhas(dez), 2);
    EXPECT_EQ(Inteiro("select count(*) from venda where ven_001 = " + std::to_string(doze)), 0);
    EXPECT_FALSE(t.JuncaoPendente());
}

}  // namespace
}  // namespace vantre::test
