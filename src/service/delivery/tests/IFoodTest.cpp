// The online-order screen against the platform's loopback peer on the real database: the whole road
// of an order from the token to the acknowledgement, what each failure leaves, the order written once
// whatever happens between the platform and the database, and the requests as the platform gets them.

#include <QWidget>

#include <atomic>
#include <thread>

#include "IFoodTeste.h"
#include "base/Format.h"
#include "shell/db/Transacao.h"

namespace vantre::test {

namespace {

// Fixture for the screen tests. Each screen gets monitor as owner and exchanges the token through
// its sTokenIFood property, so a test can plant an old token there and read back what the opening
// left. The screens are locals of the test bodies and are therefore destroyed before monitor, a
// member of the fixture.
class IFoodTelaTest : public IFoodTeste {
protected:
    // The screen opened by the monitor (the owner holding the token), shown: the token, then a poll.
    std::unique_ptr<TfrmControleIFOOD> Abre() {
        // Ownership moves from the QDialog pointer to the typed one through release(), so that a
        // single unique_ptr deletes the screen.
        std::unique_ptr<QDialog> d = CriaTela("TfrmControleIFOOD", &monitor);
        std::unique_ptr<TfrmControleIFOOD> t(dynamic_cast<TfrmControleIFOOD*>(d.release()));
        // Called directly instead of show(), so the token request and the poll have finished when
        // Abre returns and callers can check the lists at once. The rejection test takes the other
        // road, with show() and the event loop.
        t->FormShow();
        return t;
    }
    // One text for the company's sales: columns joined by '|', rows by ';' in number order, as in
    // "1|1|-;2|2|ORD-1". The argument goes into the SQL as written, so expressions work too.
    // concat_ws drops nulls without leaving a gap, which is why callers wrap nullable columns in
    // coalesce or "is not null".
    std::string Vendas(const std::string& colunas) {
        return Texto("select string_agg(concat_ws('|', " + colunas +
                     "), ';' order by ven_001) from venda where emp_001 = 1");
    }
    int ContaVendas() { return Inteiro("select count(*) from venda where emp_001 = 1"); }

    QWidget monitor;
};

// Follows one order through opening, a repeated poll, confirmation, the rows written and finally
// the requests received. The steps build on each other: the product and option marked as not found
// in the lists are the ones looked up later in materiais and opcional, and the buyer saved as 10
// is the cli_001 of the sale.
TEST_F(IFoodTelaTest, TheWholeRoadFromTokenToAcknowledgementWritesOneDeliverySale) {
    monitor.setProperty("sTokenIFood", "velho-token");
    PedidoEsperando();
    peer.Evento("ev-2", "CONCLUDED", "ORD-7", "2026-12-15T18:00:00.000Z");  // no order of its own
    auto t = Abre();
    EXPECT_EQ(monitor.property("sTokenIFood").toString().toStdString(), peer.Token());
    EXPECT_TRUE(t->TemToken());
    EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();

    // One order with its lines in code order, matched against this company only.
    ASSERT_EQ(t->cdsPedidos.size(), 1u);
    // This reference is good only while the list is unchanged. It is read before the second poll
    // and before the confirmation, which empties cdsPedidos.
    const TPedidoIFood& p = t->cdsPedidos[0];
    EXPECT_EQ(p.shortReference, 4711);
    EXPECT_EQ(p.cliente, "JOSE NOVO");
    EXPECT_EQ(p.forma, "DINHEIRO");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", p.data) + " " + FormatDateTime("hh:nn:ss", p.hora), "15/12/2026 19:10:05");
    ASSERT_EQ(t->cdsProdutosMestre.size(), 3u);
    std::string linhas;
    for (const TProdutoIFood& l : t->cdsProdutosMestre)
        linhas += std::to_string(l.externalCode) + ":" + l.descricao + ":" + (l.flag_encontrado ? "S" : "N") + " ";
    // Codes sort as numbers: 12, 789, 4321. Sorted as text, 4321 would come before 789. The N on
    // 4321 announces the product that the confirmation will create.
    EXPECT_EQ(linhas, "12:REFRIGERANTE LATA:S 789:X-BURGUER:S 4321:AÇAÍ 500ML:N ");
    std::string opcionais;
    for (const TOpcionalIFood& o : t->cdsProdutosOpc)
        opcionais += std::to_string(o.externalCodeOpc) + ":" + o.descricao + ":" + (o.flag_encontrado ? "S" : "N") + " ";
    // Options are not sorted by code as the lines are. A line without options gets a placeholder
    // with code 0, marked as found so that nothing is created for it; it does not reach
    // vendaitemopcional either, where just 501 and 77 are expected.
    EXPECT_EQ(opcionais, "501:Opcional: BACON EXTRA:S 77:Opcional: GRANOLA:N 0:Sem opcionais:S ");
    // A second poll lists it once.
    t->btConsultarPedidosClick();
    // Event ev-1 has not been acknowledged at this point, so a poll may bring the same order
    // again; the screen has to recognise it. The request count further down also shows that its
    // details were fetched once.
    EXPECT_EQ(t->cdsPedidos.size(), 1u);
    t->show();
    SalvaTela(*t, "ifood_pedidos.png");

    // The buyer is registered from the order, the missing product and option are created.
    std::string digitado;
    // The answer and the modal handler are set before the click because the question and the
    // customer register both open inside btConfirmarPedidoClick, which returns only when the whole
    // confirmation is over.
    dialogs.Answer(DialogResult::Yes);
    dialogs.OnModal("TfrmDetalheCliente", [&](ModalScreen& s) {
        auto& c = dynamic_cast<ClienteSubstituto&>(dynamic_cast<DialogScreen&>(s).Dialog());
        digitado = c.Campo("edNome") + "|" + c.Campo("edTelefone1") + "|" + c.Campo("edEndereco") + "|" +
                   c.Campo("edNumero") + "|" + c.Campo("edCEP");
        // Saves the buyer under code 10 and returns the modal result that lets the confirmation go
        // on. The sale is expected to carry the same 10 in cli_001.
        return c.Salva(10);
    });
    t->btConfirmarPedidoClick();
    EXPECT_EQ(digitado, "JOSE NOVO|(21) 98888-7777|RUA A|45|20000-000");
    EXPECT_EQ(dialogs.Shown().front().Text, "Telefone não encontrado, gostaria de cadastrar?");
    EXPECT_EQ(dialogs.Shown().back().Title, "IFood");
    EXPECT_EQ(dialogs.LastMessage(), "O pedido foi confirmado!");
    EXPECT_TRUE(t->cdsPedidos.empty());
    EXPECT_TRUE(t->cdsProdutosMestre.empty());

    // The created product takes number 7 and the order's unit price, 18.90, in each of its price
    // columns. usu_001_2 is read through coalesce as -1, since concat_ws would silently leave a
    // null out.
    EXPECT_EQ(Texto("select concat_ws('|', mat_001, mat_003, mat_004, uni_001, mat_008, mat_012, valor_tabela2,"
                    " mtp_001, mat_009, usu_001_1, mat_006, cat_001, mat_021, tipo_producao, sit_001, id_setor,"
                    " coalesce(usu_001_2, -1)) from materiais where emp_001 = 1 and mat_004 = '4321'"),
              "7|AÇAÍ 500ML|4321|1|18.90|18.9000|18.90|1|1|1|0.0000|1|0|P|4|1|-1");
    // The option is stored under its bare name; the "Opcional: " seen in the list is a prefix for
    // the screen and must not reach the table.
    EXPECT_EQ(Texto("select concat_ws('|', descricao, valor, id_situacao) from opcional where id_empresa = 1 and"
                    " id_opcional = 77"),
              "GRANOLA|2.00|4");
    // The amounts add up: the lines are worth 6.00 + 46.00 + 20.90 = 72.90, and with the 5.00 of
    // ven_008 they give the 77.90 of ven_009.
    EXPECT_EQ(Vendas("ven_001, ven_002, ven_007, cli_001, sit_001, usu_001_1, ven_008, ven_009, ven_024, ven_023,"
                     " ven_029, id_caixa_abertura, b_taxa_entrega, vendas_pelo_ifood, correlation_id_ifood,"
                     " ven_004 is not null, dat_001_1 is not null"),
              "1|0|0.00|10|8|1|5.00|77.90|D|S|1|1|t|t|ORD-1|t|t");
    // Items are numbered in the order of the list, 12, 789, 4321, which are products 2, 1 and 7. A
    // line's total includes its options: for the third, 1 x 18.90 plus 2.00 of GRANOLA is 20.90,
    // while the unit price stays 18.90.
    EXPECT_EQ(Texto("select string_agg(concat_ws('|', ite_001, mat_001, ite_002, ite_003, ite_005, ite_008, sit_001,"
                    " ite_011, ite_012, ite_013, data_hora_lancamento is not null), ';' order by ite_001) from vendaitem"
                    " where emp_001 = 1 and ven_001 = 1"),
              "1|2|1.0000|6.0000|6.00|S|4|N|N|3|t;2|1|2.0000|20.0000|46.00|S|4|N|N|2|t;3|7|1.0000|18.9000|20.90|S|4|N|N|0|t");
    EXPECT_EQ(Texto("select string_agg(id_vendaitem || ':' || id_opcional, ' ' order by id_vendaitem) from"
                    " vendaitemopcional where id_empresa = 1 and id_venda = 1"),
              "2:501 3:77");
    // Just the event of the confirmed order is acknowledged. ev-2 speaks of ORD-7, which this
    // screen did not handle, so it is left alone.
    EXPECT_EQ(peer.Reconhecidos(), std::vector<std::string>{"ev-1"});

    // The requests as the platform got them.
    const auto token = peer.Requisicoes("/oauth/token");
    // ASSERT rather than EXPECT, here and below, because the following lines index the vector and
    // must not run when it is too short.
    ASSERT_GE(token.size(), 2u);
    EXPECT_EQ(token[0].Method, "POST");
    EXPECT_EQ(token[0].Version, "HTTP/1.0");
    // The body is form-encoded, so reserved characters in the values are escaped: the @ of the
    // user name travels as %40.
    EXPECT_EQ(token[0].Body, "client_id=cliente-abc&client_secret=s3gr3do-do-cliente-XYZ&grant_type=password"
                             "&username=loja%40teste&password=senha-do-lojista-987");
    EXPECT_EQ(token[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    const auto poll = peer.Requisicoes("/v1.0/events%3Apolling");
    ASSERT_EQ(poll.size(), 2u);
    EXPECT_EQ(poll[0].Version, "HTTP/1.1");
    // The poll writes "bearer" in lower case and the order calls write "Bearer". Both spellings
    // are pinned, as are the HTTP versions: 1.1 for the two GET calls, 1.0 for the token, the
    // status changes and the acknowledgement.
    EXPECT_EQ(poll[0].Header("Authorization"), "bearer " + peer.Token());
    EXPECT_EQ(poll[0].Header("cache-control"), "no-cache");
    const auto det = peer.Requisicoes("/v1.0/orders/ORD-1");
    // The path is matched as a prefix, so the status calls come back together with the details.
    // Their positions also fix the sequence: integration goes out before confirmation.
    ASSERT_EQ(det.size(), 3u);  // the details once, integration, confirmation
    EXPECT_EQ(det[0].Method + " " + det[0].Version, "GET HTTP/1.1");
    EXPECT_EQ(det[0].Header("Authorization"), "Bearer " + peer.Token());
    EXPECT_EQ(det[1].Target + " " + det[1].Version, "/v1.0/orders/ORD-1/statuses/integration HTTP/1.0");
    EXPECT_EQ(det[2].Target + " " + det[2].Version, "/v1.0/orders/ORD-1/statuses/confirmation HTTP/1.0");
    const auto ack = peer.Requisicoes("/v1.0/events/acknowledgment");
    ASSERT_EQ(ack.size(), 1u);
    EXPECT_EQ(ack[0].Version, "HTTP/1.0");
    EXPECT_EQ(ack[0].Body, "[{\"id\":\"ev-1\"}]");
    EXPECT_EQ(ack[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(ack[0].Header("Cache-Control"), "no-cache");
    for (const HttpsRequest& r : peer.Requisicoes()) {
        EXPECT_EQ(r.Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)") << r.Target;
        EXPECT_EQ(r.Header("Accept"), "application/json") << r.Target;
    }
    SemSegredosNosArquivos();
}

// No answer or modal handler is prepared here, because a buyer found by phone must not lead to the
// register. The phone is compared without regard to its punctuation.
TEST_F(IFoodTelaTest, AKnownBuyerAndKnownProductsCreateNothing) {
    // Her phone typed another way; the lines of this company only.
    PedidoEsperando(Pedido("[{\"externalCode\":\"12\",\"name\":\"COCA\",\"price\":6.0,\"quantity\":2,"
                           "\"totalPrice\":12.0}]",
                           "[]", "\"12\"", "11 99999 0000"));
    auto t = Abre();
    ASSERT_EQ(t->cdsPedidos.size(), 1u);
    EXPECT_EQ(t->cdsPedidos[0].forma, "N/C");
    // Counted over the whole table, other companies included, and before the click, so a product
    // created anywhere would show.
    const int produtos = Inteiro("select count(*) from materiais");
    t->btConfirmarPedidoClick();
    EXPECT_EQ(dialogs.LastMessage(), "O pedido foi confirmado!");
    EXPECT_EQ(Inteiro("select count(*) from materiais"), produtos);
    EXPECT_EQ(Inteiro("select count(*) from opcional where id_empresa = 1"), 1);
    // The total is the order's own: 77.90 is kept although the single line is worth 12.00. It is
    // not recomputed from the lines.
    EXPECT_EQ(Vendas("cli_001, ven_009"), "2|77.90");
    EXPECT_EQ(Inteiro("select count(*) from vendaitemopcional"), 0);
}

// The code is trimmed, so " 5 " finds PIX, and is then looked up within the company. A code that
// is no number or is unknown gives "N/C" and the order is still listed, unlike a product code,
// which makes the whole order unreadable when it is no number.
TEST_F(IFoodTelaTest, APaymentFormIsNamedOnlyWhenItIsANumberOfThisCompany) {
    const std::pair<const char*, const char*> casos[] = {
        {"[{\"code\":\"1\"}]", "DINHEIRO"},
        {"[{\"code\":\" 5 \"}]", "PIX"},
        {"[{\"code\":\"CREDIT\"}]", "N/C"},
        {"[{\"code\":\"99\"}]", "N/C"},
        {"[{\"code\":\"9\"}]", "N/C"},  // the other company's
        {"[]", "N/C"},
    };
    // Each round replaces the details of ORD-1 and opens a new screen, so the list starts empty
    // and the order is read afresh.
    for (const auto& [pagamentos, forma] : casos) {
        peer.Pedido("ORD-1", Pedido({}, pagamentos));
        peer.Evento("ev-1", "PLACED", "ORD-1");
        auto t = Abre();
        ASSERT_EQ(t->cdsPedidos.size(), 1u) << pagamentos;
        EXPECT_EQ(t->cdsPedidos[0].forma, forma) << pagamentos;
    }
}

TEST_F(IFoodTelaTest, AnAnswerThatCannotBeReadListsNoOrderAndWritesNothing) {
    // With the two braces added in its case, the body is 12 bytes over the limit.
    const std::string grande(kLimiteRespostaIFood + 10, ' ');
    // Pairs of an order body and the words its error must contain. They go from broken syntax,
    // through a wrong outer type and codes that are no numbers, to missing or mistyped fields and
    // an oversized body. For a bad item code the message names both code and item, so the operator
    // can find it in the menu.
    const std::pair<std::string, std::string> casos[] = {
        {"{\"id\":", "não é um JSON válido"},
        {"[1,2]", "não é um objeto JSON"},
        {Pedido("[{\"externalCode\":\"12A\",\"name\":\"COCA\",\"price\":6,\"quantity\":1}]"), "\"12A\" (COCA) não é um número"},
        {Pedido("[{\"externalCode\":\"12\",\"name\":\"COCA\",\"subItems\":[{\"externalCode\":\"x\",\"name\":\"GELO\"}]}]"),
         "\"x\" (GELO) não é um número"},
        {Pedido({}, "[]", "\"A-17\""), "\"A-17\" não é um número"},
        {Pedido("[]"), "não tem itens"},
        {Pedido("{\"x\":1}"), "O campo \"items\""},
        {"{\"customer\":\"JOSE\"}", "O campo \"customer\""},
        {"{" + grande + "}", ""},
    };
    for (const auto& [json, trecho] : casos) {
        dialogs.Clear();
        peer.Pedido("ORD-1", json);
        peer.Evento("ev-1", "PLACED", "ORD-1");
        auto t = Abre();
        EXPECT_TRUE(t->cdsPedidos.empty()) << trecho;
        EXPECT_TRUE(t->cdsProdutosMestre.empty()) << trecho;
        const std::string m = dialogs.LastMessage();
        // rfind with position 0 can match only at the beginning, so comparing with 0 is a test for
        // a prefix. The same form is used for the other long messages.
        EXPECT_EQ(m.rfind("Atenção! ocorreu um erro ao pesquisar pedidos (detalhes) do IFood: \n", 0), 0u) << m;
        EXPECT_NE(m.find(trecho), std::string::npos) << m;
    }
    EXPECT_EQ(ContaVendas(), 0);
}

TEST_F(IFoodTelaTest, APollWithoutOrdersOrWithAnErrorIsToldAndLogged) {
    // Nothing waiting: the platform answers 404.
    auto t = Abre();
    EXPECT_EQ(dialogs.LastMessage(), "Não há pedidos disponíveis!");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Information);
    // The log holds the status directly followed by the answer's body, then a line end.
    EXPECT_EQ(pasta.Read("log/ifood/erro_polling_ifod.jos"), "404\n");
    // A failure of the platform: its answer in the log (replaced) and in the boxes.
    dialogs.Clear();
    HttpsAnswer erro;
    erro.Status = 500;
    erro.Body = "falha\r\ninterna";
    erro.ContentType = "text/plain";
    peer.Responde("/v1.0/events%3Apolling", erro);
    t->btConsultarPedidosClick();
    // The same failure is told twice: first with the body as received, then with CR and LF each
    // turned into a space, hence the two spaces in "falha  interna".
    EXPECT_EQ(dialogs.Messages(),
              (std::vector<std::string>{"Atenção ocorreu um erro no polling falha\r\ninterna",
                                        "Atenção! ocorreu um erro ao pesquisar pedidos do IFood: \nHTTP 500: falha  interna"}));
    // The earlier 404 is gone, since each failed poll replaces the file. The body is written with
    // its line breaks flattened, which keeps the entry on one line.
    EXPECT_EQ(pasta.Read("log/ifood/erro_polling_ifod.jos"), "500falha  interna\n");
    // An answer that is no event list.
    dialogs.Clear();
    erro.Status = 200;
    erro.Body = "{\"eventos\":[]}";
    peer.Responde("/v1.0/events%3Apolling", erro);
    t->btConsultarPedidosClick();
    // Status 200 is not enough: an object where the event list should be is reported like a failed
    // poll.
    EXPECT_EQ(dialogs.LastMessage().rfind("Atenção! ocorreu um erro ao pesquisar pedidos do IFood: \n", 0), 0u);
    EXPECT_TRUE(t->cdsPedidos.empty());
    SemSegredosNosArquivos();
}

// A failed opening must also clear the token held by the owner, or the monitor would keep using
// the old one. The later openings check the order of the guards: company setting first, then the
// probe, then the token.
TEST_F(IFoodTelaTest, WrongCredentialsOrNoConnectionLeaveNoToken) {
    monitor.setProperty("sTokenIFood", "velho-token");
    peer.Credenciais(kClienteId, "outro", kUsuario, kSenha);
    auto t = Abre();
    EXPECT_FALSE(t->TemToken());
    EXPECT_EQ(monitor.property("sTokenIFood").toString().toStdString(), "");
    EXPECT_EQ(dialogs.LastMessage().rfind("Atenção! ocorreu um erro na autenticação do IFood: \nHTTP 401", 0), 0u)
        << dialogs.LastMessage();
    // Without a token the opening stops before the poll.
    EXPECT_EQ(Chamadas("/v1.0/events"), 0u);
    // The probe's port refuses: the platform is not called.
    GravaNumeroXML(kChavePortaPingIFood, 1, ArquivoConfiguracao());
    auto semRede = Abre();
    EXPECT_EQ(dialogs.LastMessage(), "Verifique a conexão com a internet!");
    EXPECT_EQ(dialogs.Shown().back().Icon, DialogIcon::Warning);
    // Still the one request of the first opening: the probe failed before a second could be sent.
    EXPECT_EQ(Chamadas("/oauth/token"), 1u);
    // A company off the platform: no call at all.
    Sql("update empresas set utiliza_ifood = false where emp_001 = 1");
    const size_t chamadas = peer.Requisicoes().size();
    auto desligada = Abre();
    // The probe port is still the refusing one set above, yet this message appears, so the
    // company's setting is checked before the connection.
    EXPECT_EQ(dialogs.LastMessage(), "A empresa não está configurada para utilizar o IFood.");
    EXPECT_EQ(peer.Requisicoes().size(), chamadas);
    Sql("update empresas set utiliza_ifood = true where emp_001 = 1");
    // A probe port that is no port.
    GravaNumeroXML(kChavePortaPingIFood, 0, ArquivoConfiguracao());
    auto semPorta = Abre();
    EXPECT_EQ(dialogs.LastMessage(), "Porta inválida");
    SemSegredosNosArquivos();
}

// Goes through the confirmation's stops in their order: buyer, inactive product, then the
// platform's answer. Nothing is acknowledged along the way, so every block can open a new screen
// and find the same order waiting.
TEST_F(IFoodTelaTest, AStoppedConfirmationCallsNothingAndWritesNoSale) {
    PedidoEsperando();
    {
        // The buyer not registered.
        auto t = Abre();
        dialogs.Answer(DialogResult::No);
        t->btConfirmarPedidoClick();
        EXPECT_EQ(dialogs.LastMessage(), "O Cliente não foi cadastrado. Importação cancelada!");
        // The register closed without saving.
        dialogs.Answer(DialogResult::Yes);
        // Returns a result other than a save, as when the operator closes the register.
        dialogs.OnModal("TfrmDetalheCliente", [](ModalScreen&) { return 2; });
        t->btConfirmarPedidoClick();
        EXPECT_EQ(dialogs.LastMessage(), "O Cliente não foi cadastrado. Importação cancelada!");
        EXPECT_EQ(ChamadasSituacao(), 0u);
        EXPECT_EQ(Inteiro("select count(*) from clientes where emp_001 = 1"), 3);
    }
    {
        // An inactive product stops before anything is created or called (the buyer, registered
        // first, stays).
        Sql("update materiais set sit_001 = 2 where emp_001 = 1 and mat_001 = 1");
        auto t = Abre();
        CadastraComprador();
        t->btConfirmarPedidoClick();
        EXPECT_EQ(dialogs.LastMessage(), "O Produto: X-BURGUER está inativo.\nImportação cancelada!");
        EXPECT_EQ(ChamadasSituacao(), 0u);
        EXPECT_EQ(Inteiro("select count(*) from materiais where emp_001 = 1 and mat_004 = '4321'"), 0);
        EXPECT_EQ(Inteiro("select count(*) from opcional where id_empresa = 1 and id_opcional = 77"), 0);
        EXPECT_EQ(t->cdsPedidos.size(), 1u);
        // The buyer is kept although the import stopped. The next block relies on it: the phone is
        // now found and no question is asked.
        EXPECT_EQ(Inteiro("select count(*) from clientes where emp_001 = 1 and cli_001 = 10"), 1);
        Sql("update materiais set sit_001 = 4 where emp_001 = 1 and mat_001 = 1");
    }
    {
        // The platform does not accept the confirmation: nothing is written, the order stays.
        peer.Situacao("confirmation", 200);
        auto t = Abre();
        dialogs.Clear();
        t->btConfirmarPedidoClick();
        EXPECT_TRUE(dialogs.Messages().empty()) << dialogs.LastMessage();
        EXPECT_EQ(ChamadasSituacao(), 2u);
        EXPECT_EQ(t->cdsPedidos.size(), 1u);
        EXPECT_FALSE(t->cdsPedidos[0].confirmado);
        // Refused with an error: told.
        peer.Situacao("confirmation", 409);
        peer.Situacao("integration", 500);
        t->btConfirmarPedidoClick();
        // Two boxes, because a failed integration does not stop the confirmation from being tried;
        // the confirmation's answer decides whether the sale is written.
        ASSERT_EQ(dialogs.Messages().size(), 2u) << dialogs.LastMessage();
        EXPECT_EQ(dialogs.Messages()[0].rfind("Atenção! ocorreu um erro na integração (pedido) do IFood: \nHTTP 500", 0), 0u);
        EXPECT_EQ(dialogs.Messages()[1].rfind("Atenção! ocorreu um erro na confirmação (pedido) do IFood: \nHTTP 409", 0), 0u);
    }
    EXPECT_EQ(ContaVendas(), 0);
    EXPECT_TRUE(peer.Reconhecidos().empty());
    // Confirming or rejecting with no order does nothing.
    peer.Esquece("/v1.0/events%3Apolling");
    peer.Reconhecidos();
    // Built without FormShow, so it has neither polled nor filled its list, and both buttons must
    // return at once.
    auto vazia = std::make_unique<TfrmControleIFOOD>(&monitor);
    const size_t antes = peer.Requisicoes().size();
    dialogs.Clear();
    vazia->btConfirmarPedidoClick();
    vazia->btRejeitarPedidoClick();
    EXPECT_EQ(peer.Requisicoes().size(), antes);
    EXPECT_TRUE(dialogs.Shown().empty());
}

TEST_F(IFoodTelaTest, AConfirmedOrderWhoseSaleFailedIsWrittenLaterWithoutAskingThePlatformAgain) {
    PedidoEsperando();
    auto t = Abre();
    CadastraComprador();
    // The sale's last line cannot be written.
    Sql("create function falha_item_ifood() returns trigger language plpgsql as $$ begin"
        " if new.ite_001 = 3 then raise exception 'disco cheio'; end if; return new; end $$;"
        "create trigger falha_item_ifood before insert on vendaitem for each row execute function falha_item_ifood()");
    t->btConfirmarPedidoClick();
    Sql("drop trigger falha_item_ifood on vendaitem; drop function falha_item_ifood()");
    EXPECT_EQ(dialogs.LastMessage().rfind("Atenção! ocorreu um erro na confirmação (pedido) do IFood: \n", 0), 0u);
    EXPECT_NE(dialogs.LastMessage().find("disco cheio"), std::string::npos) << dialogs.LastMessage();
    // Nothing of the sale was kept; the order stays, confirmed; its events wait.
    EXPECT_EQ(ContaVendas(), 0);
    EXPECT_EQ(Inteiro("select count(*) from vendaitem"), 0);
    ASSERT_EQ(t->cdsPedidos.size(), 1u);
    // This flag carries the platform's acceptance over to the next click, which then skips
    // integration, confirmation and the token and goes straight to the sale.
    EXPECT_TRUE(t->cdsPedidos[0].confirmado);
    EXPECT_TRUE(peer.Reconhecidos().empty());
    EXPECT_EQ(ChamadasSituacao(), 2u);
    // The next confirmation only writes the sale.
    const size_t tokens = Chamadas("/oauth/token");
    t->btConfirmarPedidoClick();
    EXPECT_EQ(dialogs.LastMessage(), "O pedido foi confirmado!");
    EXPECT_EQ(ChamadasSituacao(), 2u);
    EXPECT_EQ(Chamadas("/oauth/token"), tokens);
    EXPECT_EQ(Vendas("ven_001, cli_001, correlation_id_ifood"), "1|10|ORD-1");
    EXPECT_EQ(Inteiro("select count(*) from vendaitem where ven_001 = 1"), 3);
    // The acknowledgement comes after the sale is stored. Until then the events stay with the
    // platform, and the order can still be found again.
    EXPECT_EQ(peer.Reconhecidos(), std::vector<std::string>{"ev-1"});
}

// Both screens list the order before either confirms it, so b works from a stale list. The import
// is noticed before any status call, and the order leaves b's list as well.
TEST_F(IFoodTelaTest, AnOrderImportedByAnotherWorkstationIsNotWrittenTwice) {
    PedidoEsperando();
    auto a = Abre();
    auto b = Abre();
    CadastraComprador();
    a->btConfirmarPedidoClick();
    ASSERT_EQ(dialogs.LastMessage(), "O pedido foi confirmado!");
    const size_t situacoes = ChamadasSituacao();
    b->btConfirmarPedidoClick();
    EXPECT_EQ(dialogs.LastMessage(), "Este pedido já foi importado.");
    EXPECT_EQ(ChamadasSituacao(), situacoes);
    EXPECT_TRUE(b->cdsPedidos.empty());
    EXPECT_EQ(ContaVendas(), 1);
}

// Calls the import directly, without screen or platform, from four connections at once. One must
// write the sale and the other three must get EPedidoIFoodImportado.
TEST_F(IFoodTelaTest, TwoSessionsWritingOneOrderAtOnceMakeOneSale) {
    TPedidoIFood p;
    p.correlationId = "ORD-1";
    p.idcliente = 2;
    // The line's 24 plus 2 of delivery.
    p.total = 26;
    p.delivery = 2;
    TProdutoIFood l;
    l.correlationId = "ORD-1";
    l.externalCode = 789;
    l.idproduto = 1;
    l.quantidade = 1;
    l.valor_unitario = l.valor_total = 24;
    l.linha = 1;
    // Another delivery sale already holds number 1.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, ven_029) values (1, 1, 'D', 8, 1)");
    constexpr int kSessoes = 4;
    std::atomic<int> prontas{0}, importadas{0}, recusadas{0};
    std::vector<std::thread> sessoes;
    // Each thread copies its i, which the loop goes on changing, and shares the rest by reference;
    // the joins below keep those locals alive long enough.
    for (int i = 0; i < kSessoes; ++i)
        sessoes.emplace_back([&, i] {
            TConexao c;
            ConectaTeste(c);
            // Counted after connecting, so the spin that follows releases the threads together and
            // a slow connection does not spread the imports out in time.
            ++prontas;
            while (prontas < kSessoes) std::this_thread::yield();
            try {
                ImportaPedidoIFood(c, {1, 1, 1, "CX" + std::to_string(i)}, p, {l}, {});
                ++importadas;
            } catch (const EPedidoIFoodImportado&) {
                ++recusadas;
            }
        });
    // The counters and the tables are read only after every session has ended.
    for (auto& s : sessoes) s.join();
    EXPECT_EQ(importadas, 1);
    EXPECT_EQ(recusadas, kSessoes - 1);
    // Number 1 was taken, so the import moves on to 2 in both ven_001 and ven_029.
    EXPECT_EQ(Vendas("ven_001, ven_029, coalesce(correlation_id_ifood, '-')"), "1|1|-;2|2|ORD-1");
    EXPECT_EQ(Inteiro("select count(*) from vendaitem"), 1);
    // The unique index meets a sale written around the lock.
    Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, correlation_id_ifood) values (9, 1, 'D', 8, 'ORD-2')");
    // The sale numbers differ, 9 and 10, so it is the repeated order id that the database refuses.
    EXPECT_THROW(Sql("insert into venda (ven_001, emp_001, ven_024, sit_001, correlation_id_ifood) values"
                     " (10, 1, 'D', 8, 'ORD-2')"),
                 EPgError);
}

TEST_F(IFoodTelaTest, ARejectionTellsThePlatformAndReleasesTheOrder) {
    PedidoEsperando();
    peer.Evento("ev-3", "CONFIRMED", "ORD-1", "2026-12-15T19:11:00.000Z");
    // Shown, the screen asks for its token and polls by itself.
    std::unique_ptr<QDialog> d = CriaTela("TfrmControleIFOOD", &monitor);
    // Only a view: d keeps the ownership.
    auto* t = dynamic_cast<TfrmControleIFOOD*>(d.get());
    t->show();
    // The opening's work is done from the event loop after show(), so the loop has to be run by
    // hand. It ends as soon as the order is listed and gives up after 200 rounds, leaving the
    // ASSERT to report it.
    for (int i = 0; i < 200 && t->cdsPedidos.empty(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(t->cdsPedidos.size(), 1u);
    EXPECT_EQ(monitor.property("sTokenIFood").toString().toStdString(), peer.Token());
    t->btRejeitarPedidoClick();
    EXPECT_EQ(dialogs.LastMessage(), "O pedido foi rejeitado!");
    const auto r = peer.Requisicoes("/v1.0/orders/ORD-1/statuses/rejection");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Version, "HTTP/1.0");
    EXPECT_EQ(r[0].Body, "{\"details\":\"Não foi possível confirmar o pedido.\"}");
    EXPECT_EQ(r[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(r[0].Header("Content-Encoding"), "utf-8");
    // Both events of the order are acknowledged, the later CONFIRMED one too, so that neither
    // brings the rejected order back at the next poll.
    EXPECT_EQ(peer.Reconhecidos(), (std::vector<std::string>{"ev-1", "ev-3"}));
    EXPECT_TRUE(t->cdsPedidos.empty());
    EXPECT_EQ(ContaVendas(), 0);
}

}  // namespace

}  // namespace vantre::test
