// Under the real windows (offscreen): a waiter opens a free table by typing its number into the
// map and launches two items in order entry; the production run prints the kitchen ticket on its
// file port; a cashier takes an advance payment, prints the pre-bill and closes the table in cash;
// the map shows it waiting for cleaning ("Ag. Limpeza") until it is released, and then it is free.
// The pre-close, the closing and the map are saved as artefacts (artifacts/service/ under the
// build folder).

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "MesaTeste.h"
#include "base/Text.h"
#include "service/mesa/uControleMesa.h"
#include "service/mesa/uControleMesaFechamento.h"
#include "service/mesa/uControleMesaPagamentoAntecipado.h"
#include "service/mesa/uControleMesaPagamentoAntecipadoNovo.h"
#include "service/mesa/uControlemesalancamento.h"
#include "service/mesa/uFechamentoMesaComanda.h"
#include "shell/printing/ImpressaoProducao.h"
#include "ui/Edits.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

class MesaServico : public MesaTeste {
protected:
    void SetUp() override {
        MesaTeste::SetUp();
        const std::string cfg = ArquivoConfiguracao();
        GravaLogicoXML("CKIMPRESSAOAUTOMATICALANCARITEMMESA", true, cfg);
        GravaLogicoXML("CKIMPRIMEPEDIDOSCOZINHA", true, cfg);
        GravaNumeroXML("CXMODOIMPCOZINHA", 1, cfg);
        GravaTextoXML("CAMIMPCOZINHA", "COZINHA01", cfg);
        GravaLogicoXML("CKLIBERACAOPOSFECHAMENTOMESA", true, cfg);
        GravaLogicoXML("CKOCULTAR_MENU_FISCAL", true, cfg);
        GravaLogicoXML("PRE_FECHAMENTOMESACKIMPCUPOM", false, cfg);
        // The kitchen's receipt printer writes into a file of the program folder.
        const std::string arq = ArquivoConfigImpressoraPOS("COZINHA");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File("cozinha.prn"), arq);
        GravaNumeroXML("COLUNAS", 48, arq);
        GravaNumeroXML("PAGINADECODIGO", int(pc850), arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
        TDAZaPosPrinter::SetPausaMs(0);
        Sql("update usuarios set b_permite_pag_antecipado_mesa_comanda = true where usu_001 = 2");
    }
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
    // One production run, on a connection and printer of its own as the run's thread has them.
    int RodadaProducao() {
        TConexao c;
        ConectaTeste(c);
        TDAZaPosPrinter p;
        TImpressaoProducao run(c, p);
        run.ImprimePedidoProducao(1);
        if (p.Ativo()) p.Desativar();
        return run.Impressos();
    }
    int StatusNoMapa(TfrmControleMesa& mapa, int numero) {
        mapa.Atualiza();
        const int i = mapa.qrVendaMesa.Procura(numero, "M");
        return i < 0 ? -1 : mapa.qrVendaMesa.Linhas()[size_t(i)].status;
    }
};

TEST_F(MesaServico, ATableFromOpeningToFreeAgain) {
    TfrmControleMesa mapa(nullptr, "M");
    mapa.setWindowState(Qt::WindowNoState);
    mapa.resize(1366, 768);
    ASSERT_TRUE(ShowActive(mapa));
    QApplication::processEvents();
    EXPECT_EQ(StatusNoMapa(mapa, 3), -1);

    // The waiter: "3", Enter; in order entry two codes, each with Enter at every field.
    dialogs.OnModal("TfrmControlemesalancamento", [&](ModalScreen& s) {
        auto& t = TelaDe<TfrmControlemesalancamento>(s);
        t.resize(1366, 740);
        EXPECT_TRUE(ShowActive(t));
        QApplication::processEvents();
        EXPECT_EQ(t.lbMesa->text().toStdString(), "MESA 3");
        for (const char* codigo : {"789", "12"}) {
            t.edProduto->setFocus();
            Digita(codigo);
            Tecla(Qt::Key_Return);  // to the quantity; the next Enter launches the line
            for (int i = 0; i < 5 && QApplication::focusWidget() != t.edProduto; ++i) Tecla(Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), t.edProduto) << codigo << " " << dialogs.LastMessage();
        }
        EXPECT_EQ(t.lbTotalVenda->text().toStdString(), "26,00") << dialogs.LastMessage();
        Tecla(Qt::Key_F12);
        return 1;
    });
    mapa.edMesa->setFocus();
    Digita("3");
    Tecla(Qt::Key_Return);
    const int venda = Inteiro("select ven_001 from venda where ven_024 = 'M' and ven_025 = 103");
    ASSERT_GT(venda, 0);
    EXPECT_EQ(Linhas(venda), 2);
    EXPECT_EQ(StatusNoMapa(mapa, 3), 8);

    // The kitchen ticket: the burger (kitchen), once; the soda goes to the bar.
    EXPECT_GE(RodadaProducao(), 1);
    ASSERT_TRUE(pasta.Exists("cozinha.prn"));
    const std::string cozinha = pasta.Read("cozinha.prn");
    EXPECT_NE(cozinha.find("X-BURGUER"), std::string::npos);
    EXPECT_NE(cozinha.find("MESA 3"), std::string::npos) << cozinha;
    EXPECT_EQ(Linha(venda, 1, "ite_011, ite_008"), "N|S");
    EXPECT_EQ(RodadaProducao(), 0);  // printed once

    // An advance payment of 10.00 in cash from the table's list.
    ASSERT_TRUE(mapa.PosicionaLinha(3, "M"));
    Supervisor("gerente", "g2");
    dialogs.OnModal("TfrmControleMesaPagamentoAntecipado", [&](ModalScreen& s) {
        auto& lista = TelaDe<TfrmControleMesaPagamentoAntecipado>(s);
        dialogs.OnModal("TfrmControleMesaPagamentoAntecipadoNovo", [&](ModalScreen& n) {
            auto& novo = TelaDe<TfrmControleMesaPagamentoAntecipadoNovo>(n);
            EXPECT_TRUE(ShowActive(novo));
            EXPECT_DOUBLE_EQ(novo.valor_maximo, 26.00);
            novo.edValor->SetValue(10.00);
            dialogs.Answer(DialogResult::No);
            QTest::mouseClick(novo.btDinheiro, Qt::LeftButton);
            return novo.result();
        });
        QTest::mouseClick(lista.btNovoPagamento, Qt::LeftButton);
        EXPECT_EQ(lista.lbTotalAntecipado->text().toStdString(), "Total Antecipado: R$ 10,00");
        return 0;
    });
    mapa.acPagamentoAntecipadoExecute();
    EXPECT_EQ(Inteiro("select count(*) from venda_pag_antecipado where id_situacao = 4"), 1);

    // The pre-bill on the cash printer; the table awaits closing.
    ASSERT_TRUE(mapa.PosicionaLinha(3, "M"));
    dialogs.OnModal("TfrmFechamentoMesaComanda", [&](ModalScreen& s) {
        auto& f = TelaDe<TfrmFechamentoMesaComanda>(s);
        EXPECT_TRUE(ShowActive(f));
        SalvaTela(f, "road_prefechamento.png");
        return f.btConfirmaClick() ? 1 : 2;
    });
    mapa.acPrefechamentoExecute();
    EXPECT_EQ(Venda(venda, "sit_001"), "21");
    EXPECT_NE(SaidaImpressora().find("MESA 3"), std::string::npos);
    EXPECT_EQ(StatusNoMapa(mapa, 3), 21);

    // The closing in cash: 16.00 left after the advance, paid with 20.00.
    ASSERT_TRUE(mapa.PosicionaLinha(3, "M"));
    dialogs.OnModal("TfrmFechamentoMesaComanda", [](ModalScreen& s) {
        auto& f = TelaDe<TfrmFechamentoMesaComanda>(s);
        return f.btConfirmaClick() ? 1 : 2;
    });
    dialogs.OnModal("TfrmControleMesaFechamento", [&](ModalScreen& s) {
        auto& f = TelaDe<TfrmControleMesaFechamento>(s);
        EXPECT_TRUE(ShowActive(f));
        EXPECT_DOUBLE_EQ(f.edValor->Value(), 16.00);
        f.edValor->SetValue(20.00);
        f.btDinheiroClick();
        QApplication::processEvents();
        SalvaTela(f, "road_fechamento.png");
        f.btConfirmaClick();
        return f.Tag == 1 ? 1 : 2;
    });
    mapa.acFecharMesaExecute();
    EXPECT_EQ(Venda(venda, "sit_001, ven_009, ven_015"), "1|26.00|1") << dialogs.LastMessage();
    EXPECT_EQ(Texto("select string_agg(ite_003 || ':' || troco_dinheiro, ' ' order by ite_001) from encerravendaitem"),
              "10.00:0.00 16.00:4.00");
    // The advance's own movement is the closing's first line; no second one was written for it.
    EXPECT_EQ(Texto("select string_agg(valor || ':' || coalesce(item_encerravenda, 0), ' ' order by item) from caixaitem"),
              "10.00:1 16.00:2");

    // Waiting for cleaning until released, then free.
    EXPECT_EQ(StatusNoMapa(mapa, 3), 15);
    QApplication::processEvents();
    SalvaTela(mapa, "road_mapa_ag_limpeza.png");
    ASSERT_TRUE(mapa.PosicionaLinha(3, "M"));
    dialogs.Answer(DialogResult::Yes);  // "Deseja liberar esta mesa?"
    mapa.acLimparMesaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Deseja liberar esta mesa?");
    EXPECT_EQ(StatusNoMapa(mapa, 3), -1);
    EXPECT_EQ(Venda(venda, "ven_015"), "0");
}

}  // namespace
}  // namespace vantre::test
