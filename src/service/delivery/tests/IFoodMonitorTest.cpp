// The delivery monitor's side of the platform against its loopback peer: the token held, the watch
// for waiting orders and its silences, the dispatch and delivery informs and their attempts, the
// header lines as they go on the wire; and the connectivity probe on loopback sockets.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <functional>

#include "IFoodTeste.h"
#include "service/delivery/MonitorIFood.h"
#include "service/delivery/uSocketPing.h"
#include "support/HttpsTestServer.h"
#include "support/TcpPeer.h"

namespace vantre::test {

namespace {

class IFoodMonitorTest : public IFoodTeste {
protected:
    // A delivery sale, from the platform when `pedido` is given.
    void Venda(int id, const std::string& pedido) {
        ExecutaSQLParametros("insert into venda (ven_001, emp_001, ven_024, sit_001, vendas_pelo_ifood,"
                             " correlation_id_ifood) values (:id, 1, 'D', 6, :ifood, :pedido)",
                             VariantArray{id, !pedido.empty(), pedido.empty() ? Variant(Null) : Variant(pedido)});
    }
};

TEST_F(IFoodMonitorTest, TheWatchTellsWaitingOrdersAndStaysSilentWhenThereAreNone) {
    MonitorIFood m(1, conexao);
    ASSERT_TRUE(m.Utiliza());
    EXPECT_EQ(m.Token(), peer.Token());
    // Nothing waiting (404) and a refused token (401): silent, the caption stays.
    m.Tick();
    EXPECT_FALSE(m.Consultou());
    EXPECT_EQ(m.Titulo(), "");
    PedidoEsperando();
    m.DefineToken("errado");
    m.Tick();
    EXPECT_FALSE(m.Consultou());
    EXPECT_TRUE(dialogs.Shown().empty()) << dialogs.LastMessage();
    // A placed order.
    m.DefineToken(peer.Token());
    m.Tick();
    EXPECT_TRUE(m.Pendentes());
    EXPECT_EQ(m.Titulo(), kTituloMonitorIFoodPendente);
    // The watch neither acknowledges nor asks for a token.
    EXPECT_TRUE(peer.Reconhecidos().empty());
    EXPECT_EQ(Chamadas("/oauth/token"), 1u);
    // Only other events.
    peer.Reconhecidos();
    HttpsAnswer outros;
    outros.Body = "[{\"id\":\"e9\",\"code\":\"CONCLUDED\",\"correlationId\":\"ORD-9\"}]";
    outros.ContentType = "application/json";
    peer.Responde("/v1.0/events%3Apolling", outros);
    m.Tick();
    EXPECT_EQ(m.Titulo(), kTituloMonitorIFood);
    // Any other failure is told.
    outros.Status = 503;
    outros.Body = "fora do ar";
    peer.Responde("/v1.0/events%3Apolling", outros);
    m.Tick();
    EXPECT_EQ(dialogs.LastMessage(), "Atenção! ocorreu um erro ao pesquisar pedidos do IFood: \nHTTP 503: fora do ar");
    EXPECT_EQ(m.Titulo(), kTituloMonitorIFood);
    // A tick while a platform call waits starts nothing.
    const size_t polls = Chamadas("/v1.0/events");
    {
        TPlataformaIFood::Uso espera;
        m.Tick();
    }
    EXPECT_EQ(Chamadas("/v1.0/events"), polls);
    SemSegredosNosArquivos();
}

TEST_F(IFoodMonitorTest, ARefusedDispatchIsTriedThreeTimesThenTheOperatorIsTold) {
    Venda(5, "ORD-1");
    Venda(6, "");
    MonitorIFood m(1, conexao);
    peer.Situacao("dispatch", 500);
    m.InformaDespacho(5);
    EXPECT_FALSE(m.EnviouEvento());
    EXPECT_EQ(Chamadas("/v1.0/orders/ORD-1/statuses/dispatch"), 3u);
    EXPECT_EQ(Chamadas("/oauth/token"), 4u);  // the opening's and one per attempt
    const std::string erro = "Atenção! ocorreu um erro ao despachar o pedido do IFood: \nHTTP 500";
    EXPECT_EQ(dialogs.Messages(), (std::vector<std::string>{erro, erro, erro, kMsgSituacaoNaoInformadaIFood}));
    // Answered without error but not accepted: the same attempts, silently, then the same word.
    dialogs.Clear();
    peer.Situacao("delivery", 200);
    m.InformaEntrega(5);
    EXPECT_EQ(Chamadas("/v1.0/orders/ORD-1/statuses/delivery"), 3u);
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kMsgSituacaoNaoInformadaIFood});
    // Accepted at the first attempt.
    dialogs.Clear();
    peer.Situacao("delivery", 202);
    m.InformaEntrega(5);
    EXPECT_TRUE(m.EnviouEvento());
    EXPECT_EQ(Chamadas("/v1.0/orders/ORD-1/statuses/delivery"), 4u);
    EXPECT_TRUE(dialogs.Shown().empty());
    // A sale of the desk and a sale of another company are no platform orders.
    const size_t antes = peer.Requisicoes().size();
    m.InformaDespacho(6);
    m.InformaDespacho(99);
    EXPECT_EQ(peer.Requisicoes().size(), antes);
    EXPECT_EQ(Texto("select sit_001 from venda where ven_001 = 5"), "6");
    SemSegredosNosArquivos();
}

TEST_F(IFoodMonitorTest, ACompanyOffThePlatformCallsNothing) {
    Sql("update empresas set utiliza_ifood = false where emp_001 = 1");
    Venda(5, "ORD-1");
    MonitorIFood m(1, conexao);
    EXPECT_FALSE(m.Utiliza());
    m.Tick();
    m.InformaDespacho(5);
    EXPECT_TRUE(peer.Requisicoes().empty());
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(IFoodMonitorTest, TheHeaderLinesGoOnTheWireAsThePlatformWasIntegrated) {
    HttpsRawServer raw("HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    GravaTextoXML(kChaveUrlIFood, raw.Url(), ArquivoConfiguracao());
    TPlataformaIFood p(1, conexao);
    EXPECT_EQ(p.Despacho("tok-123456", "ORD-1"), 202);
    EXPECT_EQ(p.Rejeicao("tok-123456", "ORD-1"), 202);
    const auto r = raw.Requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].rfind("POST /v1.0/orders/ORD-1/statuses/dispatch HTTP/1.0\r\n", 0), 0u) << r[0];
    EXPECT_NE(r[0].find("\r\nAuthorization:Bearer tok-123456\r\n"), std::string::npos) << r[0];
    EXPECT_NE(r[0].find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos) << r[0];
    EXPECT_EQ(r[0].find("Content-Type"), std::string::npos) << r[0];
    EXPECT_NE(r[1].find("\r\nContent-Type: application/json\r\n"), std::string::npos) << r[1];
    EXPECT_NE(r[1].find("\r\n\r\n{\"details\":\"Não foi possível confirmar o pedido.\"}"), std::string::npos) << r[1];
}

// The bearer token and the client's secret travel only to an HTTPS address: another is refused,
// naming its setting, before anything is sent (the monitor tells it too); an order id goes into a
// path only in the platform's alphabet, never "." or "/".
TEST_F(IFoodMonitorTest, OnlyAnHttpsAddressIsCalledAndOrderIdsKeepThePlatformsAlphabet) {
    TcpPeer ouvinte;
    GravaTextoXML(kChaveUrlIFood, "http://127.0.0.1:" + std::to_string(ouvinte.Port()), ArquivoConfiguracao());
    {
        TPlataformaIFood p(1, conexao);
        const std::function<void()> chamadas[] = {[&] { p.PedeToken(); }, [&] { p.ConsultaEventos("tok-123456", false); },
                                                  [&] { p.Despacho("tok-123456", "ORD-1"); },
                                                  [&] { p.Reconhecimento("tok-123456", {"ev-1"}); }};
        for (const auto& chamada : chamadas) {
            try {
                chamada();
                ADD_FAILURE() << "called";
            } catch (const EPlataformaIFood& e) {
                EXPECT_NE(e.Message().find("(configuração EDIFOODURL desta estação) deve usar HTTPS"), std::string::npos)
                    << e.Message();
            }
        }
        std::string token = "antigo";
        p.SolicitaTokenMonitor(token);
        EXPECT_EQ(token, "");
        EXPECT_NE(dialogs.LastMessage().find("EDIFOODURL"), std::string::npos) << dialogs.LastMessage();
    }
    EXPECT_EQ(ouvinte.Connections(), 0);
    EXPECT_EQ(ouvinte.Received(), "");

    HttpsRawServer raw("HTTP/1.1 202 Accepted\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    GravaTextoXML(kChaveUrlIFood, raw.Url(), ArquivoConfiguracao());
    TPlataformaIFood p(1, conexao);
    struct Caso {
        std::string id;
        bool vale;
    } casos[] = {{"ORD-1", true}, {"7234923409834", true}, {"a1b2c3d4-0000-4e5f-9abc-1234567890ab", true},
                 {"..", false}, {"../statuses/x", false}, {"ORD-1/../x", false}, {"a.b", false}, {"a_b", false},
                 {"", false}, {"a b", false}, {"%2e%2e", false}, {std::string(101, '1'), false}};
    size_t enviadas = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(TPlataformaIFood::IdentificadorValido(c.id), c.vale);
        if (c.vale) {
            EXPECT_EQ(p.Despacho("tok-123456", c.id), 202);
            ++enviadas;
        } else {
            EXPECT_THROW(p.Despacho("tok-123456", c.id), EPlataformaIFood);
            EXPECT_THROW(p.DetalhePedido("tok-123456", c.id), EPlataformaIFood);
        }
    }
    EXPECT_EQ(raw.Requests().size(), enviadas);
}

// ---- the probe ------------------------------------------------------------------------------

// A loopback listener on a free port (backlog as given); closed with the object.
struct Ouvinte {
    explicit Ouvinte(int fila, bool escuta = true) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        porta = ntohs(a.sin_port);
        if (escuta) ::listen(fd, fila);
    }
    ~Ouvinte() {
        for (int c : clientes) ::close(c);
        ::close(fd);
    }
    // Connections nobody accepts, until the accept queue is full.
    void Enche() {
        for (int i = 0; i < 4; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(porta);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
            clientes.push_back(c);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int fd;
    uint16_t porta = 0;
    std::vector<int> clientes;
};

long long Ms(std::chrono::steady_clock::time_point desde) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - desde).count();
}

void Termina() { DefineAplicacaoTerminando(true); }

TEST(SondaConexaoTest, AnswersOnLoopbackAsTheCallersCountThem) {
    ScriptedDialogs dialogs;
    // Bad arguments.
    try {
        Ping(1000, "", 80);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Host inválido");
    }
    try {
        Ping(1000, "127.0.0.1", 0);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Porta inválida");
    }
    // A listener, by address and by name.
    Ouvinte ouvinte(8);
    EXPECT_EQ(Ping(10000, "127.0.0.1", ouvinte.porta), 0);
    EXPECT_EQ(Ping(10000, "localhost", ouvinte.porta), 0);
    // Nobody listens: the refusal's code at once.
    uint16_t fechada;
    {
        Ouvinte sem(0, false);
        fechada = sem.porta;
    }
    auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Ping(10000, "127.0.0.1", fechada), ECONNREFUSED);
    EXPECT_LT(Ms(inicio), 100);
    // A full accept queue answers nothing: the time-out.
    Ouvinte cheio(0);
    cheio.Enche();
    inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(Ping(300, "127.0.0.1", cheio.porta), 10);
    const long long espera = Ms(inicio);
    EXPECT_GE(espera, 300);
    EXPECT_LT(espera, 2000);
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(SondaConexaoTest, AProbeStillWaitingWhenTheProgramEndsIsAbandonedSilently) {
    ScriptedDialogs dialogs;
    Ouvinte cheio(0);
    cheio.Enche();
    SetProcessMessagesHook(&Termina);
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_THROW(Ping(10000, "127.0.0.1", cheio.porta), EAbort);
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    DefineAplicacaoTerminando(false);
    EXPECT_LT(Ms(inicio), 1000);
    EXPECT_TRUE(dialogs.Shown().empty());
}

}  // namespace

}  // namespace vantre::test
