// The delivery monitor on the real database: the live orders of the company and their counts, the
// three views with their columns and menu entries, the row colours at their boundaries, the text
// filter matched as plain text, the exit with a courier (the counter-collection refusal, no
// courier, an order finished at another desk, the exit e-mail at the loopback SMTP server), the
// finishing and the cancellation, and the screens of other shares reached only by class name
// (stand-ins registered under those names here; hidden while none is registered).

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "DeliveryTeste.h"
#include "base/ProtectedValue.h"
#include "service/delivery/uControleDeliverySelecaoEntregador.h"
#include "shell/forms/RadioGroup.h"
#include "shell/tools/Email.h"
#include "support/SmtpTestServer.h"
#include "support/TestPki.h"

namespace vantre::test {
namespace {

// What the stand-ins of the other shares' screens were asked.
struct Pedidos {
    static std::vector<std::string>& Chamadas() {
        static std::vector<std::string> c;
        return c;
    }
};

// Joins the arguments with commas, so an order opened for viewing gives, for key 12,
// "12,0,D,True". An empty first value would get no comma after it, because the separator depends
// on the text so far.
std::string Args(const VariantArray& a) {
    std::string s;
    for (const Variant& v : a) s += (s.empty() ? "" : ",") + v.AsString();
    return s;
}

// Takes the place of the order screen. Q_OBJECT and Q_INVOKABLE put btEditarClick into Qt's
// meta-object, where it can be called by name without this class being known. As the class is
// declared in a .cpp, the .moc include at the end is needed.
class PedidoStandIn : public QDialog {
    Q_OBJECT
public:
    // The call is noted on construction, so opening the screen counts even when it is never shown.
    PedidoStandIn(QWidget* owner, const VariantArray& a) : QDialog(owner) {
        Pedidos::Chamadas().push_back("pedido(" + Args(a) + ")");
    }
    Q_INVOKABLE bool btEditarClick() {
        Pedidos::Chamadas().push_back("editar");
        return true;
    }
};

// Takes the place of the closing screen, which the monitor uses to print receipts. Construction
// and printing are noted separately, so a test sees both that it was opened for the right order
// and what was printed.
class FechamentoStandIn : public QDialog {
    Q_OBJECT
public:
    FechamentoStandIn(QWidget* owner, const VariantArray& a) : QDialog(owner) {
        Pedidos::Chamadas().push_back("fechamento(" + Args(a) + ")");
    }
    Q_INVOKABLE void ImprimirRelatorio(bool com_entregador, int numero_vias) {
        // Writes the flag as words, so one copy for the courier reads "recibo(entregador,1)".
        Pedidos::Chamadas().push_back("recibo(" + std::string(com_entregador ? "entregador" : "sem entregador") + "," +
                                      std::to_string(numero_vias) + ")");
    }
};

class DeliveryMonitor : public DeliveryTeste {
protected:
    void SetUp() override {
        DeliveryTeste::SetUp();
        // The list is static and outlives the fixture, so without this a test would start with the
        // calls of the one before.
        Pedidos::Chamadas().clear();
    }
    // Not part of SetUp, because several tests need the screens to be absent first. The finishing
    // and reprint screens are plain dialogs: nothing is called on them, so their factories note
    // the opening themselves.
    void RegistraStandIns() {
        RegistraTela("TfrmControleDeliveryDetalheVenda", [](QWidget* o, const VariantArray& a) {
            return std::unique_ptr<QDialog>(new PedidoStandIn(o, a));
        });
        RegistraTela("TfrmControleDeliveryFechamento", [](QWidget* o, const VariantArray& a) {
            return std::unique_ptr<QDialog>(new FechamentoStandIn(o, a));
        });
        RegistraTela("TfrmControleDeliveryFinaliza", [](QWidget* o, const VariantArray& a) {
            Pedidos::Chamadas().push_back("finaliza(" + Args(a) + ")");
            return std::make_unique<QDialog>(o);
        });
        RegistraTela("TfrmReimpressaoCupom", [](QWidget* o, const VariantArray& a) {
            Pedidos::Chamadas().push_back("reimpressao(" + Args(a) + ")");
            return std::make_unique<QDialog>(o);
        });
    }
    static void Visao(TfrmControleDelivery& m, int i) {
        // Clicks the real button, so the view changes through the same signals as for a user.
        // Index 0 is in process, 1 in transit and 2 scheduled.
        m.rgFiltroVendas->Botao(i)->click();
    }
    static std::vector<std::string> Captions(TfrmControleDelivery& m) {
        std::vector<std::string> r;
        for (int i = 0; i < 3; ++i) r.push_back(m.rgFiltroVendas->Botao(i)->text().toStdString());
        return r;
    }
    // Sets the login record's mail account to a loopback SMTP server.
    void ContaEmail(SmtpTestServer& smtp) {
        Projeto& p = ProjetoAtual();
        p.emailSmtp = "localhost";
        p.emailPorta = std::to_string(smtp.Port());
        p.emailUser = "delivery@vantre.test";
        p.emailPass = "segredo";
        // SSL on and TLS off match the Smtps mode in which the tests start the server. User and
        // password must likewise equal the ones given to it.
        p.emailssl = "S";
        p.emailtls = "N";
        // The test server's certificate comes from a private test authority, so its CA file is
        // written to the configuration for the client to verify against.
        GravaTextoXML(kChaveCertificadosEmail, TestPki::Instance().CaPemFile(), ArquivoConfiguracao());
        Chave("ckEnviar_email_informando_situacao_pedido", true);
        Sql("update empresas set emp_014 = 'contato@lanchonete.test' where emp_001 = 1");
    }
    void Courier(int linha) {
        // Sets what happens when the courier dialog opens, so it has to be called before the
        // action. A negative row leaves the selection as it is. The result is 1 only if the dialog
        // accepted the confirmation, otherwise 2.
        dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [linha](ModalScreen& s) {
            auto& d = TelaDe<TfrmControleDeliverySelecaoEntregador>(s);
            if (linha >= 0) d.grdEntregador->SetCurrentRow(linha);
            return d.btConfirmaClick() ? 1 : 2;
        });
    }
};

TEST_F(DeliveryMonitor, ListsTheCompanysLiveOrdersByViewWithTheirCounts) {
    // The first arguments are status, age in minutes and customer. Status 8 is in process, 6 in
    // transit and 19 scheduled.
    const int p1 = Pedido(8, 5), p2 = Pedido(8, 20, 11);
    const int t1 = Pedido(6, 40, 11);
    Sql("update venda set id_entregador = 5, data_saida = localtimestamp where ven_001 = " + std::to_string(t1));
    const int a1 = Pedido(19, 1);
    Sql("update venda set data_agendamento = date '2026-12-24', hora_agendamento = time '20:15',"
        " ven_027 = 'PORTARIA' where ven_001 = " + std::to_string(a1));
    // Orders in status 1 (finished) and 2 (cancelled) must appear in none of the views or counts.
    Pedido(1, 90);
    Pedido(2, 90);
    Pedido(8, 5, 20, false, 10, 2);  // another company's
    // A table sale in the same status is no delivery order.
    Conta("M", 3, 8, {{kXBurguer, 1, 20}});

    auto m = Monitor();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->windowTitle().toStdString(), "Controle delivery");
    // The counts of all three views show at once, whichever is selected. The other company's order
    // and the table sale would make the first one 4.
    EXPECT_EQ(Captions(*m), (std::vector<std::string>{"EM PROCESSO (2)", "EM TRÂNSITO (1)", "EM AGENDAMENTO (1)"}));
    // The number shown is the key plus 100 in these orders. The order of 5 minutes comes before
    // the one of 20, so the rows do not follow age.
    EXPECT_EQ(Linhas(*m), (std::vector<std::string>{std::to_string(100 + p1) + "|CARLA SOUZA",
                                                     std::to_string(100 + p2) + "|BRUNO LIMA"}));
    EXPECT_EQ(Colunas(*m), (std::vector<std::string>{"Venda", "Cliente", "Data", "Hora Pedido", "T. de Pedido", "Balcão",
                                                      "BAIRRO"}));
    // Row 1 is the second order, 20 minutes old, shown as hours and minutes.
    EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(1, 4), "00:20");
    EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(1, 6), "VILA NOVA");
    EXPECT_TRUE(m->miConfirmarSaida->isVisible());
    EXPECT_TRUE(m->miAlterar->isVisible());

    Visao(*m, 1);
    EXPECT_EQ(Linhas(*m), (std::vector<std::string>{std::to_string(100 + t1) + "|BRUNO LIMA"}));
    EXPECT_EQ(Colunas(*m),
              (std::vector<std::string>{"Venda", "Cliente", "Entregador", "Data", "Hora Pedido", "Hora Saída"}));
    // Column 2 shows the courier's name, found through the id 5 written to the order above.
    EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(0, 2), "PEDRO");
    // In transit only "Cancelar", "Visualizar" and "Finalizar" (and the reprint) are offered.
    EXPECT_FALSE(m->miConfirmarSaida->isVisible());
    EXPECT_FALSE(m->miAlterar->isVisible());
    EXPECT_TRUE(m->miCancelar->isVisible() && m->miVisualizar->isVisible() && m->miFinalizar->isVisible() &&
                m->miReimprimir->isVisible());

    Visao(*m, 2);
    EXPECT_EQ(Colunas(*m), (std::vector<std::string>{"Venda", "Cliente", "T. de Pedido", "Balcão", "Data", "Horário",
                                                      "Observação"}));
    EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(0, 4), "24/12/2026");
    EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(0, 5), "20:15");
    EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(0, 6), "PORTARIA");

    // Back to the first view: "T. de Pedido" again. A new order of another desk shows at the
    // next refresh, the view kept.
    Visao(*m, 0);
    EXPECT_EQ(Colunas(*m)[4], "T. de Pedido");
    Pedido(8, 0, 11);
    // The order in transit is finished behind the monitor's back, so its count must fall to 0
    // while the new order raises the first one to 3.
    Sql("update venda set sit_001 = 1 where ven_001 = " + std::to_string(t1));
    // The timer's handler is called directly, so the test does not wait for the 30 seconds checked
    // below.
    m->tmAtualizaTimer();
    EXPECT_EQ(Linhas(*m).size(), 3u);
    EXPECT_EQ(Captions(*m), (std::vector<std::string>{"EM PROCESSO (3)", "EM TRÂNSITO (0)", "EM AGENDAMENTO (1)"}));
    EXPECT_EQ(m->Quantidade(8), 3);
    EXPECT_EQ(m->tmAtualiza->interval(), 30000);
}

TEST_F(DeliveryMonitor, RowColoursFollowTheOrdersAgeAndTheCounterCollection) {
    // The ages sit on both sides of each limit: 45 and more, 30 to 44, 15 to 29, and below 15. The
    // counter order is 120 minutes old to show that collection outweighs age.
    struct Caso {
        int minutos;
        bool balcao;
        TCorDelivery cor;
    } const casos[] = {
        {45, false, TCorDelivery::Acima45}, {44, false, TCorDelivery::De30a45}, {30, false, TCorDelivery::De30a45},
        {29, false, TCorDelivery::De15a30}, {15, false, TCorDelivery::De15a30}, {14, false, TCorDelivery::Ate15},
        {0, false, TCorDelivery::Ate15},    {120, true, TCorDelivery::Balcao},
    };
    for (const Caso& c : casos) Pedido(8, c.minutos, 10, c.balcao);
    auto m = Monitor();
    ASSERT_TRUE(m);
    // The loop pairs row i with case i, which works because the rows come in the order the cases
    // were created. A different row count would make the indexes meaningless, hence ASSERT.
    ASSERT_EQ(m->grdVendaDelivery->Model().rowCount(), int(std::size(casos)));
    for (int i = 0; i < int(std::size(casos)); ++i) {
        EXPECT_EQ(m->CorLinha(i), casos[i].cor) << casos[i].minutos << " minutes";
        EXPECT_EQ(m->grdVendaDelivery->Model().DisplayText(i, 5), casos[i].balcao ? "SIM" : "");
    }
    // The style of every cell is the row's, with the colours of the legend.
    EXPECT_EQ(m->grdVendaDelivery->Model().CellStyle(0, 2), TGridStyle::cxFundoVermelho);
    // Rows 0, 1, 3, 5 and 7 hold 45, 44, 29 and 14 minutes and the counter order, so each of the
    // five colours is checked once.
    EXPECT_EQ(GridStyleLook(m->grdVendaDelivery->Model().CellStyle(0, 0)).Background, QColor(0xFF, 0x64, 0x64));
    EXPECT_EQ(GridStyleLook(m->grdVendaDelivery->Model().CellStyle(1, 0)).Background, QColor(0xFF, 0xFF, 0x32));
    EXPECT_EQ(GridStyleLook(m->grdVendaDelivery->Model().CellStyle(3, 0)).Background, QColor(0x64, 0xFF, 0x64));
    EXPECT_EQ(GridStyleLook(m->grdVendaDelivery->Model().CellStyle(5, 0)).Background, QColor(0xE8, 0xF3, 0xFF));
    EXPECT_EQ(GridStyleLook(m->grdVendaDelivery->Model().CellStyle(7, 0)).Background, QColor(0x6C, 0xB3, 0xFF));
    // An order without an age (no value read) is young.
    EXPECT_EQ(CorDelivery(false, Variant(Null)), TCorDelivery::Ate15);
}

TEST_F(DeliveryMonitor, TheTypedTextIsFoundAsPlainText) {
    // The names carry the characters that could go wrong in a filter: a percent sign, an
    // underscore, a quote (doubled only for this SQL text) and an accented lower-case letter.
    Sql("insert into clientes (cli_001, emp_001, cli_002, cli_012, sit_001) values"
        " (13, 1, 'SUCO 100% NATURAL', '2133334444', 4), (14, 1, 'O''BRIEN_BAR', null, 4),"
        " (15, 1, 'joão da esquina', null, 4)");
    Pedido(8, 1, 10);
    Pedido(8, 1, 11);
    Pedido(8, 1, 13);
    Pedido(8, 1, 14);
    Pedido(8, 1, 15);
    // A second order of the same customer, but in transit. The search for "carla" in the first
    // view must still give one row.
    Pedido(6, 1, 10);
    auto m = Monitor();
    ASSERT_TRUE(m);
    // Types the text, runs the field's handler and returns only the names, cutting each
    // "number|name" row after its first bar. fromUtf8 keeps accented input intact.
    auto busca = [&](const char* texto) {
        m->edFiltrodelivery->setText(QString::fromUtf8(texto));
        m->edFiltrodeliveryEnter();
        std::vector<std::string> nomes;
        for (const std::string& l : Linhas(*m)) nomes.push_back(l.substr(l.find('|') + 1));
        return nomes;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(busca("carla"), V{"CARLA SOUZA"});
    EXPECT_EQ(busca("JOÃO"), V{"joão da esquina"});   // letters compared without case, accents too
    EXPECT_EQ(busca("%"), V{"SUCO 100% NATURAL"});      // a wildcard of a filter language is a character
    EXPECT_EQ(busca("_"), V{"O'BRIEN_BAR"});
    EXPECT_EQ(busca("O'B"), V{"O'BRIEN_BAR"});          // a quote ends nothing
    // Searched as ordinary characters this matches no name. Read as a condition it would match all
    // five orders.
    EXPECT_EQ(busca("' or '1'='1"), V{});
    EXPECT_EQ(busca("98888"), V{"BRUNO LIMA"});         // the mobile
    EXPECT_EQ(busca("5555-12"), V{"CARLA SOUZA"});      // the phone as it was typed in the register
    // The filter survives a refresh; another view drops it.
    busca("carla");
    m->tmAtualizaTimer();
    EXPECT_EQ(Linhas(*m).size(), 1u);
    // Going to the transit view empties the field, so on return all five orders in process are
    // listed again and not just the one that matched.
    Visao(*m, 1);
    EXPECT_TRUE(m->edFiltrodelivery->text().isEmpty());
    Visao(*m, 0);
    EXPECT_EQ(Linhas(*m).size(), 5u);
}

TEST_F(DeliveryMonitor, TheExitWithACourier) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "delivery@vantre.test", "segredo");
    ContaEmail(smtp);
    // The fourth argument marks the order as collected at the counter.
    const int balcao = Pedido(8, 10, 11, true);
    // A value above one thousand with one decimal, so that the e-mail has to show both the
    // thousands separator and the second decimal.
    const int pedido = Pedido(8, 12, 10, false, 1234.5);
    // Takes the other screens out before the monitor is built. The receipt box of the courier
    // dialog must then stay hidden.
    SemTelasDoMonitor();
    auto m = Monitor();
    ASSERT_TRUE(m);

    // An order the customer collects at the counter gets no courier.
    Seleciona(*m, balcao);
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Esta venda foi marcada para retirada no balcão!");
    // coalesce turns a missing courier into 0, so "8|0" means still in process with nobody
    // assigned.
    EXPECT_EQ(Venda(balcao, "sit_001, coalesce(id_entregador, 0)"), "8|0");

    // The dialog cancelled: nothing written, no e-mail.
    Seleciona(*m, pedido);
    dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmControleDeliverySelecaoEntregador>(s);
        EXPECT_EQ(d.windowTitle().toStdString(), "Delivery - Seleção de Entregador");
        EXPECT_EQ(d.qrEntregador.RecordCount(), 1);  // the inactive courier is not offered
        // The receipt box waits for the delivery closing screen to be there.
        EXPECT_FALSE(d.ckImprimirRecibo->isVisibleTo(&d));
        d.btCancelarClick();
        return 2;
    });
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(Venda(pedido, "sit_001, coalesce(id_entregador, 0)"), "8|0");
    EXPECT_TRUE(smtp.Messages().empty());

    // Confirmed: the courier, the server's time, in transit; the exit e-mail.
    Courier(0);
    m->acConfirmarSaidaExecute();
    // The comparison runs in the database against its own clock, so the clock of the machine
    // running the test does not matter.
    EXPECT_EQ(Venda(pedido, "sit_001, id_entregador, data_saida > localtimestamp - interval '1 minute'"), "6|5|t");
    ASSERT_EQ(smtp.Messages().size(), 1u);
    const SmtpMessage e = smtp.Messages()[0];
    EXPECT_EQ(e.To, std::vector<std::string>{"carla@cliente.test"});
    // Customers see the displayed number, 100 more than the key, and the e-mail must use the same
    // one.
    const std::string numero = std::to_string(100 + pedido);
    // The subject travels as a Base64 UTF-8 encoded word, so it is encoded here for comparison.
    // The space at the end of the text is part of it: without it the encoding differs.
    EXPECT_NE(e.Data.find("Subject: =?UTF-8?B?" + EncodeBase64("O SEU PEDIDO Nº " + numero + " JÁ SAIU PARA ENTREGA ") +
                          "?="),
              std::string::npos)
        << e.Data;
    EXPECT_NE(e.Data.find("LOGO   MAIS SEU PEDIDO ESTAR"), std::string::npos) << e.Data;
    // 1234.5 becomes 1.234,50, with a point for thousands and a comma for decimals.
    EXPECT_NE(e.Data.find("VALOR DO PEDIDO:R$ 1.234,50"), std::string::npos) << e.Data;
    EXPECT_NE(e.Data.find("E-mail:contato@lanchonete.test"), std::string::npos) << e.Data;
    EXPECT_EQ(dialogs.LastMessage(), "Email enviado com sucesso.");
    // The count moved without a timer tick, so the action refreshes the list itself.
    EXPECT_EQ(Captions(*m)[1], "EM TRÂNSITO (1)");

    // Sent again from the transit view: a new exit time for the same order.
    Sql("update venda set data_saida = localtimestamp - interval '30 minutes' where ven_001 = " + std::to_string(pedido));
    Visao(*m, 1);
    Courier(0);
    m->acConfirmarSaidaExecute();
    // The exit time was set back 30 minutes just above, so only a newly written one can fall
    // within the last minute.
    EXPECT_EQ(Venda(pedido, "sit_001, data_saida > localtimestamp - interval '1 minute'"), "6|t");

    // Finished at another desk while this one still lists it: the exit is refused, nothing changes.
    Sql("update venda set sit_001 = 1, id_entregador = null where ven_001 = " + std::to_string(pedido));
    Courier(0);
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(Venda(pedido, "sit_001, coalesce(id_entregador, 0)"), "1|0");
    // Two messages in all, one for each successful exit. The refused one sent nothing.
    EXPECT_EQ(smtp.Messages().size(), 2u);
}

TEST_F(DeliveryMonitor, NoCourierNoExit) {
    // User 5 is the only courier offered in these tests, so without this function the dialog opens
    // with an empty list.
    Sql("update usuarios set b_funcao_entregador = false where usu_001 = 5");
    const int pedido = Pedido(8, 1);
    auto m = Monitor();
    ASSERT_TRUE(m);
    dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [](ModalScreen& s) {
        auto& d = TelaDe<TfrmControleDeliverySelecaoEntregador>(s);
        // The confirmation itself refuses, and the dialog is then left with 2, as a user would
        // cancel it.
        EXPECT_FALSE(d.btConfirmaClick());
        return 2;
    });
    m->acConfirmarSaidaExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Não foi selecionado o entregador!");
    // The exit time is read as text with null turned into an empty string, so the trailing bar
    // shows that none was written.
    EXPECT_EQ(Venda(pedido, "sit_001, coalesce(id_entregador, 0), coalesce(data_saida::text, '')"), "8|0|");
}

TEST_F(DeliveryMonitor, FinishingAndTheDeliveryEmail) {
    SmtpTestServer smtp(SmtpTestServer::Modo::Smtps, "delivery@vantre.test", "segredo");
    ContaEmail(smtp);
    const int pedido = Pedido(6, 50);
    SemTelasDoMonitor();
    auto m = Monitor();
    ASSERT_TRUE(m);
    // Without the finishing screen its button is hidden and the action does nothing.
    EXPECT_FALSE(m->btFinalizar->isVisibleTo(m.get()));
    m->acFinalizarExecute();
    EXPECT_TRUE(Pedidos::Chamadas().empty());

    // Registered after the monitor was built, and the action below still finds the screen: it
    // looks the class up when it runs.
    RegistraStandIns();
    Visao(*m, 1);
    // Result 2 stands for a finishing screen that was cancelled. The order is still in transit, so
    // no delivery e-mail may go out.
    dialogs.OnModal("TfrmControleDeliveryFinaliza", [](ModalScreen&) { return 2; });
    m->acFinalizarExecute();
    EXPECT_TRUE(smtp.Messages().empty());

    dialogs.OnModal("TfrmControleDeliveryFinaliza", [&](ModalScreen&) {
        Sql("update venda set sit_001 = 1 where ven_001 = " + std::to_string(pedido));
        return 1;
    });
    m->acFinalizarExecute();
    // The screen opened twice for the same order, once cancelled and once accepted, yet only one
    // e-mail follows.
    EXPECT_EQ(Pedidos::Chamadas(), (std::vector<std::string>{"finaliza(" + std::to_string(pedido) + ")",
                                                              "finaliza(" + std::to_string(pedido) + ")"}));
    ASSERT_EQ(smtp.Messages().size(), 1u);
    const std::string d = smtp.Messages()[0].Data;
    EXPECT_NE(d.find("Subject: =?UTF-8?B?" +
                     EncodeBase64("O SEU PEDIDO Nº " + std::to_string(100 + pedido) + " FOI ENTREGUE ") + "?="),
              std::string::npos);
    EXPECT_NE(d.find("CARLA SOUZA  FICAMOS FELIZES EM SABER"), std::string::npos) << d;
    EXPECT_TRUE(Linhas(*m).empty());
    EXPECT_EQ(Captions(*m)[1], "EM TRÂNSITO (0)");
}

TEST_F(DeliveryMonitor, CancellingAsksAndNeedsTheSupervisor) {
    const int pedido = Pedido(8, 1);
    auto m = Monitor();
    ASSERT_TRUE(m);
    // With No the question is the last dialog shown: the supervisor is not even asked for, and the
    // order stays in process.
    dialogs.Answer(DialogResult::No);
    m->acCancelarExecute();
    EXPECT_EQ(dialogs.LastMessage(), "Deseja cancelar esta venda?");
    EXPECT_EQ(Venda(pedido, "sit_001"), "8");

    // A user without the right cannot authorise it.
    dialogs.Answer(DialogResult::Yes);
    // The credentials are good for a user, but one without the right to cancel, so the order must
    // keep status 8.
    Supervisor("ana", "a1");
    m->acCancelarExecute();
    EXPECT_EQ(Venda(pedido, "sit_001"), "8");

    dialogs.Answer(DialogResult::Yes);
    Supervisor("gerente", "g2");
    // An authorised cancellation also takes a reason. Only with both does the order reach status 2
    // and leave the list.
    Justificativa("CLIENTE DESISTIU");
    m->acCancelarExecute();
    EXPECT_EQ(Venda(pedido, "sit_001"), "2");
    EXPECT_TRUE(Linhas(*m).empty());
    // An empty list: every action does nothing.
    dialogs.Clear();
    // The screens are registered on purpose, so the silence checked below comes from the empty
    // list and not from missing screens.
    RegistraStandIns();
    // Runs the six actions through member pointers on the same monitor. None may show a dialog or
    // open a screen without a selected order.
    for (auto acao : {&TfrmControleDelivery::acCancelarExecute, &TfrmControleDelivery::acConfirmarSaidaExecute,
                      &TfrmControleDelivery::acFinalizarExecute, &TfrmControleDelivery::acAlterarExecute,
                      &TfrmControleDelivery::acVisualizarExecute, &TfrmControleDelivery::acReimprimirExecute})
        ((*m).*acao)();
    EXPECT_TRUE(dialogs.Shown().empty());
    EXPECT_TRUE(Pedidos::Chamadas().empty());
}

TEST_F(DeliveryMonitor, TheOtherScreensAreReachedByClassName) {
    const int pedido = Pedido(8, 1);
    {
        // None registered: their buttons are hidden and the actions do nothing.
        SemTelasDoMonitor();
        // This monitor ends with the block, so the one built after the registration decides the
        // visibility of its buttons anew.
        auto m = Monitor();
        ASSERT_TRUE(m);
        for (QPushButton* b : {m->btAlterar, m->btVisualizar, m->btFinalizar, m->btReimprimir, m->btConsultarIFood,
                               m->btNovoCliente, m->btEditarCliente})
            EXPECT_FALSE(b->isVisibleTo(m.get())) << b->objectName().toStdString();
        m->acAlterarExecute();
        m->acReimprimirExecute();
        m->acReimpressaoExecute();
        EXPECT_TRUE(Pedidos::Chamadas().empty());
        EXPECT_TRUE(dialogs.Shown().empty());
    }
    RegistraStandIns();
    auto m = Monitor();
    ASSERT_TRUE(m);
    for (QPushButton* b : {m->btAlterar, m->btVisualizar, m->btFinalizar, m->btReimprimir})
        EXPECT_TRUE(b->isVisibleTo(m.get())) << b->objectName().toStdString();
    // The company does not sell through the platform: no button, no watch.
    EXPECT_FALSE(m->btConsultarIFood->isVisibleTo(m.get()));
    EXPECT_FALSE(m->tmIFood->isActive());
    const std::string id = std::to_string(pedido);
    m->acAlterarExecute();
    m->acVisualizarExecute();
    m->acReimprimirExecute();
    // Triggered through the action and not called as a method, which also checks that the action
    // is connected.
    m->acReimpressao->trigger();
    // Altering opens the order with False and then starts the edit. Viewing opens it with True and
    // does not. The reprint of an order goes through the closing screen with one copy and no
    // courier, while the general reprint gets only "I".
    EXPECT_EQ(Pedidos::Chamadas(),
              (std::vector<std::string>{"pedido(" + id + ",0,D,False)", "editar", "pedido(" + id + ",0,D,True)",
                                        "fechamento(" + id + ",False)", "recibo(sem entregador,1)",
                                        "reimpressao(I)"}));
}

TEST_F(DeliveryMonitor, TheCourierReceiptPrintsAfterTheExit) {
    RegistraStandIns();
    const int pedido = Pedido(8, 1);
    auto m = Monitor();
    ASSERT_TRUE(m);
    dialogs.OnModal("TfrmControleDeliverySelecaoEntregador", [&](ModalScreen& s) {
        auto& d = TelaDe<TfrmControleDeliverySelecaoEntregador>(s);
        // Visible this time because the closing screen, which prints the receipt, is registered.
        // It starts unticked, so printing is the user's choice.
        EXPECT_TRUE(d.ckImprimirRecibo->isVisibleTo(&d));
        EXPECT_FALSE(d.ckImprimirRecibo->isChecked());
        d.ckImprimirRecibo->setChecked(true);
        // The status goes into the same list as the screen calls. That proves the order of events:
        // still 8 while the dialog is open, and the receipt only afterwards.
        Pedidos::Chamadas().push_back("situacao " + Venda(pedido, "sit_001"));
        const bool ok = d.btConfirmaClick();
        return ok ? 1 : 2;
    });
    m->acConfirmarSaidaExecute();
    const std::string id = std::to_string(pedido);
    EXPECT_EQ(Pedidos::Chamadas(),
              (std::vector<std::string>{"situacao 8", "fechamento(" + id + ",False)", "recibo(entregador,1)"}));
    EXPECT_EQ(Venda(pedido, "sit_001"), "6");
}

TEST_F(DeliveryMonitor, OpensOnlyWithTheRightAndAnOpenShift) {
    Sql("update usuarios set b_acesso_venda_delivery = false where usu_001 = 1");
    // The refusal is an exception raised while the monitor is being created, so the caller never
    // receives a half-built screen.
    EXPECT_THROW(Monitor(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Acesso negado para o usuário ANA!");
    // The right is given back so that the second refusal can only come from the missing shift.
    Sql("update usuarios set b_acesso_venda_delivery = true where usu_001 = 1");
    // A shift id of 0 in the login record stands for a user without an open one.
    ProjetoAtual().iIDCaixa = 0;
    EXPECT_THROW(Monitor(), EAbort);
    EXPECT_EQ(dialogs.LastMessage(), "Não existe caixa aberto para o usuário ANA!");
}

}  // namespace
}  // namespace vantre::test

#include "DeliveryMonitorTest.moc"
