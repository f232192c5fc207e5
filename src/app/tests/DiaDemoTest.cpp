// A new user's whole first day on the demo, as scripts/run.sh leaves a fresh program folder (its
// database, its settings and its printer queue, set up by scripts/setup-local.sh): the login as
// ADMIN, the shift opened, a counter sale, a table from its opening to its closing, a delivery
// order out with the demo courier and finished, the shift closed; every receipt and the kitchen's
// ticket in the demo's queue. It runs where that set-up is made (tests/e2e/run_setup_test.sh),
// which names the folder, the password and the queue's file in VANTRE_DEMO_PASTA,
// VANTRE_DEMO_SENHA_ADMIN and VANTRE_DEMO_IMPRESSOES; without them it is skipped.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <libpq-fe.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "DeliveryMonitorTeste.h"
#include "TelasTeste.h"
#include "app/TelasPrograma.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "sales/uChamaFiscal.h"
#include "sales/uPDVFechamento.h"
#include "service/delivery/uControleDeliveryDetalheVenda.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "service/delivery/uControleDeliveryFinaliza.h"
#include "service/delivery/uControleDeliverySelecaoEntregador.h"
#include "service/mesa/uControleMesa.h"
#include "service/mesa/uControleMesaFechamento.h"
#include "service/mesa/uControlemesalancamento.h"
#include "service/mesa/uFechamentoMesaComanda.h"
#include "shell/access/uConfirmacaoSenha.h"
#include "shell/access/uLogin.h"
#include "shell/db/uProjeto.h"
#include "shell/forms/RadioGroup.h"
#include "shell/menu/uMenu.h"
#include "support/ScriptedDialogs.h"
#include "ui/Edits.h"
#include "ui/Ribbon.h"
#include "ui/Traducoes.h"
#include "ui/tests/UiTestSupport.h"

namespace vantre::test {
namespace {

std::string Ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "";
}

class DiaDemo : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = Ambiente("VANTRE_DEMO_PASTA");
        if (pasta_.empty()) GTEST_SKIP() << "no demo program folder (run by tests/e2e/run_setup_test.sh)";
        senha_ = Ambiente("VANTRE_DEMO_SENHA_ADMIN");
        impressoes_ = Ambiente("VANTRE_DEMO_IMPRESSOES");
        ProgramFolder::Set(pasta_);
        static const bool registradas = (RegistraTelasPrograma(), true);
        (void)registradas;
        InstalaTraducoesQt();
        ProjetoAtual() = Projeto{};
        inicioImpressao_ = Impressoes().size();
        Supervisores();
    }

    // Every supervisor box of the day answered by the administrator.
    void Supervisores() {
        dialogs.OnModal("TfrmConfirmacaoSenha", [this](ModalScreen& s) {
            auto& t = TelaDe<TfrmConfirmacaoSenha>(s);
            t.edUsuario->setText("ADMIN");
            t.edSenha->setText(QString::fromStdString(senha_));
            t.Confirma();
            Supervisores();
            return t.Tag == 1 ? 1 : 2;
        });
    }

    // The shift's opening or closing screen: the cash, Enter to the note, Tab out of it, Enter to
    // "Confirma", Enter.
    void AberturaOuFechamento(const char* dinheiro) {
        dialogs.OnModal("TfrmCaixaAberturaFechamento", [dinheiro](ModalScreen& s) {
            return Real(s, [dinheiro](QWidget*) {
                Digita(dinheiro);
                EnterAte("mmObservacao");
                Tecla(Qt::Key_Tab);
                EnterAte("btnConfirma");
                Tecla(Qt::Key_Return);
            });
        });
    }

    // The document chooser of a closing: "2", the receipt printer (the demo issues no fiscal one).
    void ImpressoraNaoFiscal() {
        dialogs.OnModal("TfrmChamaFiscal", [](ModalScreen& m) {
            auto& escolha = TelaDe<TfrmChamaFiscal>(m);
            QTest::keyClick(&escolha, Qt::Key_2);
            return escolha.result();
        });
    }

    std::string Impressoes() const {
        std::ifstream f(impressoes_, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // What the demo's queue has written since the day began, once `pronto` holds for it (bounded
    // wait: the queue, and the kitchen's run on its timer, work on their own).
    std::string Impresso(const std::function<bool(const std::string&)>& pronto) const {
        std::string saida;
        for (int i = 0; i < 600; ++i) {
            const std::string tudo = Impressoes();
            saida = tudo.substr(std::min(inicioImpressao_, tudo.size()));
            if (pronto(saida)) break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return saida;
    }
    static int Conta(const std::string& texto, const std::string& trecho) {
        int n = 0;
        for (size_t i = texto.find(trecho); i != std::string::npos; i = texto.find(trecho, i + 1)) ++n;
        return n;
    }

    // The first value of a query on the program's own connection; empty without rows.
    std::string Texto(const std::string& sql) {
        PgResult r = menu->conexao.Executa(sql);
        return PQntuples(r.get()) > 0 ? PQgetvalue(r.get(), 0, 0) : "";
    }
    // The day's sales of one kind: "situation|total" of each, in order.
    std::string Vendas(const char* tipo) {
        return Texto("select string_agg(sit_001 || '|' || ven_009, ' ' order by ven_001) from venda where ven_024 = '" +
                     std::string(tipo) + "' and ven_001 > " + base_);
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmMenu> menu;
    std::string pasta_, senha_, impressoes_, base_;
    size_t inicioImpressao_ = 0;
};

TEST_F(DiaDemo, OpenSellAtTheCounterATableAndADeliveryAndClose) {
    menu = std::make_unique<TfrmMenu>();
    dialogs.OnModal("TfrmLogin", [this](ModalScreen& s) {
        return Real(s, [this](QWidget* w) {
            auto* t = qobject_cast<TfrmLogin*>(w);
            ASSERT_NE(t, nullptr);
            Digita("ADMIN");
            Tecla(Qt::Key_Return);
            Digita(QString::fromStdString(senha_));
            Tecla(Qt::Key_Return);
            Tecla(Qt::Key_Return);
        });
    });
    ASSERT_TRUE(menu->Inicia()) << dialogs.LastMessage();
    ASSERT_EQ(ProjetoAtual().iUsuario, 1) << dialogs.LastMessage();
    menu->showMaximized();
    base_ = Texto("select coalesce(max(ven_001), 0) from venda");

    // The shift opened with its float.
    AberturaOuFechamento("100,00");
    ASSERT_TRUE(menu->dxRibbon1->Click("CAIXA ATUAL/ABERTURA DE CAIXA"));
    ASSERT_GT(ProjetoAtual().iIDCaixa, 0) << dialogs.LastMessage();
    const std::string caixa = std::to_string(ProjetoAtual().iIDCaixa);

    // A counter sale: the X-BURGUER's code, Enter through its line, F6, Enter to "Confirma".
    dialogs.OnModal("TfrmVendaBalcao", [this](ModalScreen& s) {
        return Real(s, [this](QWidget*) {
            Digita("1");
            for (int i = 0; i < 6 && Texto("select count(*) from vendaitem where ven_001 > " + base_) != "1"; ++i)
                Tecla(Qt::Key_Return);
            dialogs.OnModal("TfrmPDVFechamento", [](ModalScreen& f) {
                return Real(f, [](QWidget* w) {
                    // "Imprimir cupom" ticked with the mouse (the screen keeps the choice).
                    QCheckBox* cupom = qobject_cast<TfrmPDVFechamento*>(w)->ckImprimirCupom;
                    if (!cupom->isChecked()) QTest::mouseClick(cupom, Qt::LeftButton);
                    EXPECT_TRUE(cupom->isChecked());
                    if (Foco() == cupom) Tecla(Qt::Key_Tab);
                    EnterAte("btConfirma");
                    Tecla(Qt::Key_Return);
                });
            });
            Tecla(Qt::Key_F6);
            Tecla(Qt::Key_Escape);
        });
    });
    ASSERT_TRUE(menu->dxRibbon1->Click("VENDAS/BALCÃO"));
    EXPECT_EQ(Vendas("B"), "1|22.00") << dialogs.LastMessage();

    // Table 1: its number typed on the map, two codes launched with Enter at every field and saved
    // with F12; pre-billed and closed in cash from the map.
    dialogs.OnModal("TfrmControleMesa", [this](ModalScreen& s) {
        return Real(s, [this](QWidget* w) {
            auto* mapa = qobject_cast<TfrmControleMesa*>(w);
            ASSERT_NE(mapa, nullptr);
            dialogs.OnModal("TfrmControlemesalancamento", [this](ModalScreen& l) {
                return Real(l, [this](QWidget* j) {
                    auto* t = qobject_cast<TfrmControlemesalancamento*>(j);
                    ASSERT_NE(t, nullptr);
                    for (const char* codigo : {"1", "2"}) {
                        ASSERT_EQ(Foco(), t->edProduto);
                        Digita(codigo);
                        Tecla(Qt::Key_Return);  // to the quantity; the next Enter launches the line
                        for (int i = 0; i < 6 && Foco() != t->edProduto; ++i) Tecla(Qt::Key_Return);
                    }
                    EXPECT_EQ(t->lbTotalVenda->text().toStdString(), "28,00") << dialogs.LastMessage();
                    Tecla(Qt::Key_F12);
                });
            });
            ASSERT_EQ(Foco(), mapa->edMesa);
            Digita("1");
            Tecla(Qt::Key_Return);
            ASSERT_TRUE(mapa->PosicionaLinha(1, "M"));
            dialogs.OnModal("TfrmFechamentoMesaComanda", [](ModalScreen& f) {
                return TelaDe<TfrmFechamentoMesaComanda>(f).btConfirmaClick() ? 1 : 2;
            });
            mapa->acPrefechamentoExecute();
            ASSERT_TRUE(mapa->PosicionaLinha(1, "M"));
            dialogs.OnModal("TfrmFechamentoMesaComanda", [](ModalScreen& f) {
                return TelaDe<TfrmFechamentoMesaComanda>(f).btConfirmaClick() ? 1 : 2;
            });
            ImpressoraNaoFiscal();
            dialogs.OnModal("TfrmControleMesaFechamento", [](ModalScreen& f) {
                auto& c = TelaDe<TfrmControleMesaFechamento>(f);
                c.ckImprimirCupom->setChecked(true);
                c.edValor->SetValue(50.00);
                c.btDinheiroClick();
                c.btConfirmaClick();
                return c.Tag == 1 ? 1 : 2;
            });
            mapa->acFecharMesaExecute();
            mapa->reject();
        });
    });
    ASSERT_TRUE(menu->dxRibbon1->Click("VENDAS/MESA"));
    EXPECT_EQ(Vendas("M"), "1|28.00") << dialogs.LastMessage();

    // A delivery order of MARIA DA SILVA: one line, the receipt at its confirmation, out with the
    // demo courier, finished.
    dialogs.OnModal("TfrmControleDelivery", [this](ModalScreen& s) {
        auto& m = TelaDe<TfrmControleDelivery>(s);
        int venda = 0;
        dialogs.OnModal("TfrmControleDeliveryDetalheVenda", [this, &venda](ModalScreen& d) {
            auto& t = TelaDe<TfrmControleDeliveryDetalheVenda>(d);
            venda = t.pedido.ven_001;
            EXPECT_TRUE(t.ValidaInsercaoProduto("1") && t.btInserirItemClick()) << dialogs.LastMessage();
            dialogs.OnModal("TfrmControleDeliveryFechamento", [](ModalScreen& f) {
                auto& c = TelaDe<TfrmControleDeliveryFechamento>(f);
                c.ckImprimirCupom->setChecked(true);
                c.edValor->SetValue(c.Dados().valor_total_venda);
                c.btDinheiroClick();
                c.btConfirmaClick();
                return c.Tag == 1 ? 1 : 2;
            });
            return t.btConfirmarClick() ? 1 : 2;
        });
        m.NovaVenda(2);
        EXPECT_GT(venda, 0) << dialogs.LastMessage();
        EXPECT_TRUE(SelecionaPedidoDelivery(m, venda));
        dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [](ModalScreen& e) {
            auto& d = TelaDe<TfrmControleDeliverySelecaoEntregador>(e);
            EXPECT_EQ(d.grdEntregador->Model().rowCount(), 1);
            d.grdEntregador->SetCurrentRow(0);
            return d.btConfirmaClick() ? 1 : 2;
        });
        m.acConfirmarSaidaExecute();
        m.rgFiltroVendas->Botao(1)->click();
        EXPECT_TRUE(SelecionaPedidoDelivery(m, venda));
        dialogs.OnModal("TfrmControleDeliveryFinaliza", [this](ModalScreen& f) {
            auto& c = TelaDe<TfrmControleDeliveryFinaliza>(f);
            dialogs.Answer(DialogResult::Yes);  // "Confirmar a finalização da venda?"
            ImpressoraNaoFiscal();
            return c.btConfirmaClick() && c.Tag == 1 ? 1 : 2;
        });
        m.acFinalizarExecute();
        return 1;
    });
    ASSERT_TRUE(menu->dxRibbon1->Click("VENDAS/DELIVERY"));
    EXPECT_EQ(Texto("select v.sit_001 || '|' || u.usu_002 from venda v join usuarios u on u.usu_001 = v.id_entregador"
                    " where v.ven_024 = 'D' and v.ven_001 > " + base_),
              "1|ENTREGADOR DEMO")
        << dialogs.LastMessage();

    // The kitchen's tickets of the three sales, printed by this workstation's production run: the
    // counter's, the table's and the delivery's.
    const std::string cozinha = Impresso([](const std::string& s) { return Conta(s, "\nPEDIDO: ") >= 3; });
    std::set<std::string> tickets;
    for (size_t i = cozinha.find("\nPEDIDO: "); i != std::string::npos; i = cozinha.find("\nPEDIDO: ", i + 1)) {
        const std::string cabecalho = cozinha.substr(i < 160 ? 0 : i - 160, std::min<size_t>(i, 160));
        for (const char* tipo : {"VENDA", "MESA 1", "DELIVERY"})
            if (cabecalho.rfind(tipo) != std::string::npos) tickets.insert(tipo);
    }
    EXPECT_EQ(tickets, (std::set<std::string>{"DELIVERY", "MESA 1", "VENDA"})) << cozinha;

    // The shift closed with the cash counted.
    AberturaOuFechamento("150,00");
    ASSERT_TRUE(menu->dxRibbon1->Click("CAIXA ATUAL/FECHAMENTO DE CAIXA"));
    EXPECT_EQ(ProjetoAtual().iIDCaixa, 0) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select id_situacao from caixa where id_caixa = " + caixa), "1");

    // The day's receipts in the demo's queue, in their order: the opening, the counter's, the
    // table's bill and its receipt, the delivery's, the closing with the day's totals.
    const std::string impresso = Impresso([](const std::string& s) { return s.find("TOTAL:") != std::string::npos; });
    size_t em = 0;
    for (const char* trecho : {"ABERTURA DE CAIXA", "Venda: ", "TOTAL EM PAGAMENTO PENDENTE", "Cupom: ",
                               "MARIA DA SILVA", "Taxa de Entrega", "FECHAMENTO DE CAIXA", "79,50"}) {
        const size_t i = impresso.find(trecho, em);
        EXPECT_NE(i, std::string::npos) << trecho << " missing after position " << em << " in:\n" << impresso;
        if (i != std::string::npos) em = i;
    }
    menu.reset();
}

}  // namespace
}  // namespace vantre::test
