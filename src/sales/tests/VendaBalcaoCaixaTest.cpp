// Under the real window (offscreen): a cashier types three codes on the counter sale, presses F6,
// types the cash amount in the closing screen and confirms. The counter screen with its three
// lines is saved as an artefact (artifacts/sales/venda_balcao.png under the build folder).

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BalcaoTeste.h"
#include "ui/tests/UiTestSupport.h"
#include "sales/TelasSales.h"
#include "sales/uPDVFechamento.h"
#include "sales/uVendaBalcao.h"
#include "ui/DataGrid.h"
#include "ui/Edits.h"

using namespace vantre;
using namespace vantre::test;

namespace {

class VendaBalcaoCaixa : public BalcaoTeste {
protected:
    void SetUp() override {
        BalcaoTeste::SetUp();
        RegistraTelasSales();
    }
    // A key on whatever has the keyboard focus, as the cashier's keyboard sends it.
    static void Tecla(Qt::Key tecla) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, tecla);
    }
    static void Digita(const char* texto) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, texto);
    }
};

TEST_F(VendaBalcaoCaixa, ACashierSellsThreeItemsAndClosesInCash) {
    GravaLogicoXML("PRE_FECHAMENTOPDVCKIMPCUPOM", true, ArquivoConfiguracao());
    TfrmVendaBalcao tela(nullptr);
    ASSERT_TRUE(ShowActive(tela));
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), tela.edCodProduto);
    // Code, Enter (to the quantity), Enter (the line).
    for (const char* codigo : {"789", "2*12", "13"}) {
        ASSERT_EQ(QApplication::focusWidget(), tela.edCodProduto) << codigo;
        Digita(codigo);
        Tecla(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), tela.edQuantidade) << codigo << ": " << dialogs.LastMessage();
        Tecla(Qt::Key_Return);
    }
    const int id = tela.IdVenda();
    ASSERT_EQ(tela.cdsGrade.RecordCount(), 3);
    EXPECT_EQ(tela.lbTotalVenda->text().toStdString(), "40,50");
    QApplication::processEvents();
    const QImage shot = tela.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const char* binario = std::getenv("VANTRE_BINARY_DIR");
    const QString pastaArtefatos = QString::fromUtf8(binario ? binario : ".") + "/artifacts/sales";
    ASSERT_TRUE(QDir().mkpath(pastaArtefatos));
    ASSERT_TRUE(shot.save(pastaArtefatos + "/venda_balcao.png", "PNG"));

    // F6: the closing screen; the cashier types 50 in the first amount box and confirms.
    bool fechamento = false;
    dialogs.OnModal("TfrmPDVFechamento", [&fechamento](ModalScreen& s) {
        auto& f = TelaDe<TfrmPDVFechamento>(s);
        fechamento = true;
        EXPECT_TRUE(ShowActive(f));
        f.edValorPag[0]->setFocus();
        f.edValorPag[0]->selectAll();
        QTest::keyClicks(f.edValorPag[0], "50");
        QTest::mouseClick(f.btConfirma, Qt::LeftButton);
        return f.Tag == 1 ? 1 : 2;
    });
    Tecla(Qt::Key_F6);
    ASSERT_TRUE(fechamento);
    EXPECT_EQ(Inteiro("select sit_001 from venda where ven_001=" + std::to_string(id)), 1) << dialogs.LastMessage();
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where ven_001=" + std::to_string(id)), 1);
    EXPECT_DOUBLE_EQ(Valor("select sum(ite_003) from encerravendaitem i join encerravenda e on e.enc_001 = i.enc_001"
                           " and e.emp_001 = i.emp_001 where e.ven_001=" + std::to_string(id)),
                     40.5);
    EXPECT_DOUBLE_EQ(Valor("select sum(troco_dinheiro) from encerravendaitem i join encerravenda e on"
                           " e.enc_001 = i.enc_001 and e.emp_001 = i.emp_001 where e.ven_001=" + std::to_string(id)),
                     9.5);
    // The lines go to the production queue; a new sale waits for the next customer.
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ite_011='S' and ven_001=" + std::to_string(id)), 3);
    EXPECT_TRUE(tela.VendaAberta());
    EXPECT_NE(tela.IdVenda(), id);
    EXPECT_EQ(tela.VendaAtual().nro_venda, 2);
    const std::string cupom = SaidaImpressora();
    for (const char* texto : {"X-BURGUER", "REFRIGERANTE LATA", "SUCO NATURAL", "DINHEIRO"})
        EXPECT_NE(cupom.find(texto), std::string::npos) << texto;
    // Leaving the window with the new, empty sale deletes it.
    tela.close();
    EXPECT_EQ(Inteiro("select count(*) from venda where sit_001=0"), 0);
}

// At a rush: the code, Enter, the quantity (typed over the 1 shown), Enter, and the line is in,
// the code field waiting for the next code; the price when the product asks for it takes one Enter
// more. The observation is one Tab away and its Enter inserts too; nothing typed after the
// quantity lands in it.
TEST_F(VendaBalcaoCaixa, TheLineGoesInAtTheEnterAfterTheQuantity) {
    Sql("update materiais set b_exige_alterar_preco_venda = true where mat_001 = 2");
    struct Caso {
        const char* codigo;
        std::vector<std::string> campos;  // typed after each Enter; one Enter more inserts the line
        const char* linha;                // mat_001|ite_002|ite_003|observation
    };
    const Caso casos[] = {
        {"789", {"3"}, "1|3.0000|20.0000|"},
        {"2*13", {""}, "6|2.0000|8.5000|"},
        {"3,5*789", {""}, "1|3.5000|20.0000|"},
        {"12", {"2", "5,5"}, "2|2.0000|5.5000|"},  // the price, then the line
    };
    TfrmVendaBalcao tela(nullptr);
    ASSERT_TRUE(ShowActive(tela));
    QApplication::processEvents();
    auto linhas = [&] { return Inteiro("select count(*) from vendaitem where ven_001=" + std::to_string(tela.IdVenda())); };
    auto linha = [&](int n) {
        return Texto("select concat_ws('|', mat_001, ite_002, ite_003, coalesce(ite_006, '')) from vendaitem where"
                     " ven_001=" + std::to_string(tela.IdVenda()) + " and ite_001=" + std::to_string(n));
    };
    int n = 0;
    for (const Caso& c : casos) {
        ASSERT_EQ(QApplication::focusWidget(), tela.edCodProduto) << c.codigo;
        ASSERT_TRUE(LancaPorTeclas(c.codigo, c.campos, tela.edObservacaoItem, linhas)) << c.codigo << ": "
                                                                                        << dialogs.LastMessage();
        EXPECT_EQ(linha(++n), c.linha) << c.codigo;
    }
    // An observation: Tab from the quantity, the text, Enter.
    ASSERT_EQ(QApplication::focusWidget(), tela.edCodProduto);
    Digita("13");
    Tecla(Qt::Key_Return);
    Tecla(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tela.edObservacaoItem);
    Digita("SEM GELO");
    Tecla(Qt::Key_Return);
    ASSERT_EQ(linhas(), ++n) << dialogs.LastMessage();
    EXPECT_EQ(linha(n), "6|1.0000|8.5000|SEM GELO");
    EXPECT_EQ(QApplication::focusWidget(), tela.edCodProduto);
    EXPECT_TRUE(tela.edObservacaoItem->text().isEmpty());
}

}  // namespace
