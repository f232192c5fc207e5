// The delivery monitor's caller identification against a pseudo-terminal whose far end plays the
// device: the announced number searched among the customers of the company only (with and without
// the area code), a number written in pieces searched once, calls without a number, a port that
// cannot be opened; then the road to a new order: the typed searches, a new customer who takes the
// caller's number, the blocked customer, the customer who already has an order in transit, and
// the fee lookup. The monitor with an announcement in its five colours is saved as an artefact.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include "DeliveryTeste.h"
#include "base/Format.h"
#include "finance/uDetalheCliente.h"
#include "service/delivery/uDetalheBairro.h"
#include "ui/Edits.h"
#include "shell/forms/uBuscaRegistro.h"
#include "support/PtyPeer.h"

namespace vantre::test {
namespace {

// The customer register as the monitor reaches it: its new row's editors by their names, and the
// saved customer's code in its property "id_cliente".
class ClienteStandIn : public QDialog {
public:
    explicit ClienteStandIn(QWidget* owner) : QDialog(owner) {
        telefone = new QLineEdit(this);
        telefone->setObjectName("edTelefone1");
        nome = new QLineEdit(this);
        nome->setObjectName("edNome");
    }
    QLineEdit* telefone;
    QLineEdit* nome;
};

class DeliveryChamada : public DeliveryTeste {
protected:
    void SetUp() override {
        DeliveryTeste::SetUp();
        pedidos.clear();
        RegistraTela("TfrmControleDeliveryDetalheVenda", [this](QWidget* o, const VariantArray& a) {
            pedidos.push_back(a.at(0).AsString() + "," + a.at(1).AsString() + "," + a.at(2).AsString() + "," +
                              a.at(3).AsString());
            return std::make_unique<QDialog>(o);
        });
        RegistraTela("TfrmDetalheCliente", [](QWidget* o, const VariantArray&) {
            return std::unique_ptr<QDialog>(new ClienteStandIn(o));
        });
    }
    void Identificador(const std::string& porta, bool ignora_ddd = false) {
        Chave("CKUTILIZAIDCHAMADA", true);
        Chave("CKIGNORADDDIDCHAMADA", ignora_ddd);
        GravaTextoXML("EDPORTAIDCHAMADA", porta, ArquivoConfiguracao());
        GravaTextoXML("CBBAUDIDCHAMADA", "9600", ArquivoConfiguracao());
        GravaTextoXML("CBFLOWCONTROLIDCHAMADA", "Custom", ArquivoConfiguracao());
    }
    static std::vector<std::string> Clientes(TfrmControleDelivery& m) {
        std::vector<std::string> r;
        if (!m.qrBuscaCliente.Active()) return r;
        const TDataGridModel& g = m.grdCliente->Model();
        for (int i = 0; i < g.rowCount(); ++i) r.push_back(g.Value(i, "nome").AsString());
        return r;
    }
    std::vector<std::string> pedidos;
};

TEST_F(DeliveryChamada, TheAnnouncedNumberFindsTheCompanysCustomer) {
    struct Caso {
        const char* texto;
        bool ignora_ddd;
        const char* numero;
        std::vector<std::string> clientes;
        bool pergunta;  // "Telefone não encontrado, gostaria de cadastrar?"
    } const casos[] = {
        {"1155551234E", false, "1155551234", {"CARLA SOUZA"}, false},
        {"1155551234E", true, "55551234", {"CARLA SOUZA"}, false},
        {"11988887777E", false, "11988887777", {"BRUNO LIMA"}, false},   // a mobile, typed with blanks and "-"
        {"1144443333E", false, "1144443333", {"DIANA BLOQUEADA"}, false},  // blocked customers are found
        {"1166667777E", false, "1166667777", {}, true},                     // another company's customer
        {"1155551234", false, "NÚMERO PRIVADO", {}, false},                 // no "E"
        {"E1155551234", false, "NÚMERO PRIVADO", {}, false},                // a leading "E"
    };
    for (const Caso& c : casos) {
        PtyPeer peer;
        Identificador(peer.Path(), c.ignora_ddd);
        auto m = Monitor();
        ASSERT_TRUE(m);
        ASSERT_TRUE(m->IdentificadorAtivo());
        EXPECT_TRUE(m->gbIdentificador->isVisibleTo(m.get()));
        EXPECT_EQ(m->lbChamada->text().toStdString(), "AGUARDANDO CHAMADA");
        dialogs.Clear();
        dialogs.Answer(DialogResult::No);
        peer.Send(c.texto);
        peer.Start();
        ASSERT_TRUE(EsperaEventos([&] { return m->lbChamada->text() != "AGUARDANDO CHAMADA"; }, 3000)) << c.texto;
        EXPECT_EQ(m->lbChamada->text().toStdString(), std::string("CHAMADA IDENTIFICADA\n") + c.numero) << c.texto;
        EXPECT_EQ(m->TelefoneIdentificado(), c.numero);
        EXPECT_EQ(m->TelefoneFoiIdentificado(), std::string(c.numero) != "NÚMERO PRIVADO");
        EXPECT_EQ(Clientes(*m), c.clientes) << c.texto;
        EXPECT_EQ(dialogs.Messages(), c.pergunta ? std::vector<std::string>{"Telefone não encontrado, gostaria de cadastrar?"}
                                                 : std::vector<std::string>{})
            << c.texto;
        EXPECT_TRUE(peer.Finish()) << peer.Failure();
    }
}

TEST_F(DeliveryChamada, ANumberInPiecesIsSearchedOnce) {
    PtyPeer peer;
    Identificador(peer.Path());
    auto m = Monitor();
    ASSERT_TRUE(m);
    dialogs.Answer(DialogResult::No);
    dialogs.Answer(DialogResult::No);
    peer.SendSplit({"11666", "67777E"}, 50);
    peer.Start();
    ASSERT_TRUE(EsperaEventos([&] { return !dialogs.Messages().empty(); }, 3000));
    EsperaEventos([] { return false; }, 500);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Telefone não encontrado, gostaria de cadastrar?"});
    EXPECT_EQ(m->TelefoneIdentificado(), "1166667777");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(DeliveryChamada, APortThatCannotBeOpenedIsToldAndTheMonitorOpens) {
    Identificador("/dev/ttyUSB97");
    auto m = Monitor();
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->IdentificadorAtivo());
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].Icon, DialogIcon::Warning);
    EXPECT_EQ(dialogs.Shown()[0].Text.rfind("Erro ao iniciar o identificador de chamada! Detalhes:\n", 0), 0u)
        << dialogs.Shown()[0].Text;
    // Off: the group is hidden and no line is opened.
    Chave("CKUTILIZAIDCHAMADA", false);
    auto sem = Monitor();
    EXPECT_FALSE(sem->gbIdentificador->isVisibleTo(sem.get()));
    EXPECT_FALSE(sem->IdentificadorAtivo());
}

TEST_F(DeliveryChamada, ANewCustomerTakesTheCallersNumberAndGetsTheOrder) {
    PtyPeer peer;
    Identificador(peer.Path());
    auto m = Monitor();
    ASSERT_TRUE(m);
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmDetalheCliente", [&](ModalScreen& s) {
        auto& c = TelaDe<ClienteStandIn>(s);
        EXPECT_EQ(c.telefone->text().toStdString(), "1177776666");
        EXPECT_TRUE(c.nome->text().isEmpty());
        c.setProperty("id_cliente", 11);
        return 1;
    });
    peer.Send("1177776666E");
    peer.Start();
    ASSERT_TRUE(EsperaEventos([&] { return !pedidos.empty(); }, 3000));
    EXPECT_EQ(pedidos, std::vector<std::string>{"0,11,D,False"});
    // After the order the boxes are empty and the result closed.
    EXPECT_FALSE(m->qrBuscaCliente.Active());
    EXPECT_TRUE(m->edTelefone->text().isEmpty());
    EXPECT_TRUE(peer.Finish()) << peer.Failure();

    // A register closed without a customer starts no order.
    dialogs.OnModal("TfrmDetalheCliente", [](ModalScreen&) { return 2; });
    m->btNovoClienteClick();
    EXPECT_EQ(pedidos.size(), 1u);
}

TEST_F(DeliveryChamada, TheTypedSearchesAndTheNewOrder) {
    auto m = Monitor();
    ASSERT_TRUE(m);
    // By phone: the digits in any of the phones, whatever their punctuation.
    m->edTelefone->setText("98888");
    m->BuscaCliente("T", "98888");
    EXPECT_EQ(Clientes(*m), std::vector<std::string>{"BRUNO LIMA"});
    // A phone text holding LIKE's wildcards finds nothing more than the text.
    dialogs.Answer(DialogResult::No);
    m->BuscaCliente("T", "%");
    EXPECT_EQ(Clientes(*m), std::vector<std::string>{});
    // By name, without case; another company's customer is not found.
    m->BuscaCliente("N", "souza");
    EXPECT_EQ(Clientes(*m), std::vector<std::string>{"CARLA SOUZA"});
    dialogs.Clear();
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmDetalheCliente", [](ModalScreen& s) {
        auto& c = TelaDe<ClienteStandIn>(s);
        EXPECT_EQ(c.nome->text().toStdString(), "CLIENTE DA OUTRA");
        return 2;
    });
    m->edTelefone->clear();
    m->edNome->setText("CLIENTE DA OUTRA");
    m->BuscaCliente("N", "CLIENTE DA OUTRA");
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Cliente não encontrado, gostaria de cadastrar?"});

    // A blocked customer is found but gets no order.
    m->BuscaCliente("N", "DIANA");
    dialogs.Clear();
    m->NovaVenda();
    EXPECT_EQ(dialogs.LastMessage(),
              "Não é possível abrir a venda para este cliente pois o mesmo encontra-se BLOQUEADO! Motivo do bloqueio:\n"
              "CHEQUE DEVOLVIDO");
    EXPECT_TRUE(pedidos.empty());

    // A customer with an order in transit is asked; No opens nothing, Yes opens the new order.
    Pedido(6, 10, 10);
    m->BuscaCliente("N", "CARLA");
    dialogs.Answer(DialogResult::No);
    m->NovaVenda();
    EXPECT_EQ(dialogs.LastMessage(),
              "Já existe uma venda em trânsito para o cliente CARLA SOUZA, gostaria de abrir uma nova venda mesmo assim?");
    EXPECT_TRUE(pedidos.empty());
    dialogs.Answer(DialogResult::Yes);
    m->NovaVenda();
    EXPECT_EQ(pedidos, std::vector<std::string>{"0,10,D,False"});
}

TEST_F(DeliveryChamada, TheRealCustomerRegisterTakesTheCallerAndItsNewNeighbourhood) {
    Sql("update usuarios set b_acesso_clientes = true where usu_001 = 1");
    RegistraTela("TfrmDetalheCliente", [](QWidget* o, const VariantArray& a) {
        return std::unique_ptr<QDialog>(new TfrmDetalheCliente(o, a.empty() ? 0 : a[0].AsInteger()));
    });
    PtyPeer peer;
    Identificador(peer.Path());
    auto m = Monitor();
    ASSERT_TRUE(m);
    dialogs.Answer(DialogResult::Yes);  // "Telefone não encontrado, gostaria de cadastrar?"
    dialogs.OnModal("TfrmDetalheCliente", [&](ModalScreen& s) {
        auto& c = TelaDe<TfrmDetalheCliente>(s);
        EXPECT_EQ(c.edTelefone1->text().toStdString(), "1177776666");
        // The register's new neighbourhood is this share's record, reached by class name.
        EXPECT_TRUE(c.btIncluirBairro->isVisibleTo(&c));
        dialogs.OnModal("TfrmDetalheBairro", [](ModalScreen& b) {
            auto& t = TelaDe<TfrmDetalheBairro>(b);
            t.edBairro->setText("JARDIM NOVO");
            t.edTaxa->setText("8,00");
            return t.btSalvarClick() ? 1 : 2;
        });
        c.btIncluirBairroClick();
        c.edNome->setText("RENATA ALVES");
        return c.btSalvarClick() ? 1 : 2;
    });
    peer.Send("1177776666E");
    peer.Start();
    ASSERT_TRUE(EsperaEventos([&] { return !pedidos.empty(); }, 5000)) << dialogs.LastMessage();
    EXPECT_EQ(Texto("select concat_ws('|', cli_002, cli_012) from clientes where emp_001 = 1 and cli_001 = " +
                    pedidos[0].substr(2, pedidos[0].find(",D") - 2)),
              "RENATA ALVES|1177776666");
    EXPECT_EQ(Texto("select concat_ws('|', bai_002, bai_003, sit_001) from bairro where emp_001 = 1"), "JARDIM NOVO|8.00|4");
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
}

TEST_F(DeliveryChamada, TheFeeLookupListsTheCompanysActiveNeighbourhoods) {
    Sql("insert into bairro (bai_001, emp_001, bai_002, bai_003, sit_001) values (1, 1, 'CENTRO', 5, 4),"
        " (2, 1, 'VILA NOVA', 7.5, 4), (3, 1, 'ANTIGO', 9, 3), (1, 2, 'OUTRO CENTRO', 1, 4)");
    auto m = Monitor();
    ASSERT_TRUE(m);
    std::vector<std::string> linhas;
    dialogs.OnModal("TfrmBuscaRegistro", [&](ModalScreen& s) {
        auto& b = TelaDe<TfrmBuscaRegistro>(s);
        for (b.qrBusca.First(); !b.qrBusca.Eof(); b.qrBusca.Next())
            linhas.push_back(b.qrBusca.FieldByName("bai_002").AsString() + " " +
                             FormatFloat("0.00", b.qrBusca.FieldByName("bai_003").AsFloat()));
        return 2;
    });
    m->btConsultarFreteClick();
    std::sort(linhas.begin(), linhas.end());
    EXPECT_EQ(linhas, (std::vector<std::string>{"CENTRO 5,00", "VILA NOVA 7,50"}));
}

TEST_F(DeliveryChamada, TheMonitorInItsFiveColoursWithAnAnnouncement) {
    for (int minutos : {50, 35, 20, 5}) Pedido(8, minutos, minutos % 2 ? 10 : 11);
    Pedido(8, 70, 11, true);
    PtyPeer peer;
    Identificador(peer.Path());
    auto m = Monitor();
    ASSERT_TRUE(m);
    peer.Send("1155551234E");
    peer.Start();
    ASSERT_TRUE(EsperaEventos([&] { return m->qrBuscaCliente.Active(); }, 3000));
    EXPECT_TRUE(m->windowState() & Qt::WindowMaximized);
    m->setWindowState(Qt::WindowNoState);
    m->resize(1366, 720);
    m->show();
    // No order selected, so that every row shows its own colour.
    m->grdVendaDelivery->clearSelection();
    m->grdVendaDelivery->setCurrentIndex({});
    SalvaTela(*m, "delivery_monitor.png");
    EXPECT_TRUE(peer.Finish());
}

}  // namespace
}  // namespace vantre::test
