// The SAT request executor against our stand-in SAT library and the MF-e integrator peer: a sale
// issued under the request's session and kept in its month folder (request, CF-e sent and log
// as goldens), the mapping of the request onto the CF-e and its refusals (one table), a device on
// another day, an unknown operation, cancellations in the month, of an earlier month and with the
// sale's file gone, consultation, an answer of another session, one operation at a time, and the
// MF-e.

#include <nlohmann/json.hpp>

#include <atomic>
#include <locale>
#include <thread>

#include "base/FileUtils.h"
#include "fiscal/emission/tests/CFeSATTeste.h"
#include "sat/IntegradorPeer.h"

namespace vantre {
namespace {

using Json = nlohmann::ordered_json;
using test::LerArquivo;

// Adds to the CF-e fixture the three operations as JSON in and JSON out. The tests go through
// TNotaFiscal::Transmitir, the same entry the sale side's requests take, and look at the device's
// side through `enviados`.
class ComunicadorTeste : public test::CFeSATTeste {
protected:
    // Each call serialises a new sale of two products totalling 13.00, so a test may alter its
    // copy freely. Tests that check the session pass a number of their own; the others leave it at
    // 0.
    std::string PedidoVenda(int sessao = 0) {
        AutorizarCFe r;
        PreencherVenda(r);
        r.setNumeroSessao(sessao);
        return r.gerarJson();
    }
    // Json is ordered_json, which keeps the members in the order of the reply; the comparison of a
    // whole dumped reply further down depends on that. A reply that is not valid JSON throws here
    // and fails the test.
    Json Transmitir(Enum_Operacao op, const std::string& pedido) {
        return Json::parse(TNotaFiscal::Transmitir(op, pedido));
    }
    Json Emitir(int sessao = 0) { return Transmitir(opAutorizar, PedidoVenda(sessao)); }
    // The default issue time is the moment SetUp fixes on both clocks. A test that issues its sale
    // at another date has to pass that date itself.
    Json Cancelar(const std::string& chave, const std::string& emissao = "09/09/2024 12:30:00") {
        Json c = {{"Ambiente", "P"},       {"NumeroCaixa", 1},     {"Emit_CNPJ", "11222333000181"},
                  {"DataHoraEmissao", emissao}, {"ChaveAut", chave}, {"Dest_CNPJCPF", ""}};
        return Transmitir(opCancelar, c.dump());
    }
    // The log with the long documents of the replies cut out.
    std::string LogServerSAT(const std::string& pasta, const std::string& dia) {
        // The pattern takes a backslash together with the character after it, so an escaped quote
        // does not end the match: "XML":"a\"b" becomes "XML":"..." as a whole. A member such as
        // "XML_Aut" is not touched, because the closing quote must follow XML directly.
        std::string t = LerArquivo(P(pasta + "ServerSAT_" + dia + ".log"));
        return std::regex_replace(t, std::regex("\"XML\":\"(\\\\.|[^\"\\\\])*\""), "\"XML\":\"...\"");
    }
};

TEST_F(ComunicadorTeste, VendaEmitidaNaSessaoDoPedidoGuardadaNoMesDoSAT) {
    // A fixed session keeps the request, and so its golden, the same from run to run. It also
    // differs from the default 0, so finding it in the reply shows that it came from the request.
    const std::string pedido = PedidoVenda(4321);
    EXPECT_EQ(pedido, test::GoldenCFe("pedido-venda.json", pedido));
    const Json r = Transmitir(opAutorizar, pedido);
    EXPECT_EQ(r["codigoDeRetorno"], 6000) << r.dump();
    EXPECT_EQ(r["numeroSessao"], 4321);
    EXPECT_EQ(r["tipo_fiscal"], "SAT");
    EXPECT_EQ(r["mensagem"], "Emitido com sucesso + conteúdo notas.");
    const std::string chave = r["Chave"];
    ASSERT_EQ(chave.size(), 44u);
    // In a 44-digit access key the first two digits are the state and the next four the year and
    // month, so 2409 is September 2024, the device's clock. The sale's folder below carries the
    // same month.
    EXPECT_EQ(chave.substr(2, 4), "2409");
    EXPECT_EQ(r["serieSAT"], test::NucleoSAT().Estado("serie"));
    // The serial number is checked in two places: in the reply, and in the shared settings, where
    // the transmission leaves what it learnt from the device.
    EXPECT_EQ(ConstSAT().SerieSAT, test::NucleoSAT().Estado("serie"));
    // The authorised XML as the device returned it, in the month of the device's clock.
    const std::string arquivo = P("CFeVenda/2024/09/CFe" + chave + ".xml");
    // The comparison is of whole contents: the file must hold exactly the XML of the reply, with
    // nothing reformatted or added on the way to the disk.
    EXPECT_EQ(LerArquivo(arquivo), r["XML"].get<std::string>());
    EXPECT_NE(LerArquivo(arquivo).find("<nserieSAT>"), std::string::npos);
    ASSERT_EQ(enviados.size(), 1u);
    EXPECT_EQ(enviados[0], test::GoldenCFe("cfe-enviado.xml", enviados[0]));
    const std::string log = LogServerSAT("Log/SAT/", "09092024");
    EXPECT_EQ(log, test::GoldenCFe("serversat-venda.log", log));
    // No secret in any log.
    for (const char* l : {"Log/SAT/ServerSAT_09092024.log", "Log/LogDaza/LogDaza_09092024.log"})
        EXPECT_EQ(LerArquivo(P(l)).find(test::kCodigoAtivacaoTeste), std::string::npos) << l;
}

TEST_F(ComunicadorTeste, PedidoLevadoAoCFeOuRecusadoComSuaMensagem) {
    // One row is one change to a valid request and its outcome. A null `mensagem` means that the
    // sale must be issued, and the two lists then say which texts the CF-e sent must hold or must
    // not hold.
    struct Caso {
        const char* nome;
        std::function<void(Json&)> muda;
        const char* mensagem;                  // refused with it; nullptr: issued
        std::vector<std::string> noEnviado;    // texts the CF-e sent holds
        std::vector<std::string> foraDoEnviado;
    };
    // The declared return type matters: without it the lambda would return a copy and the case's
    // change would be lost. Index 0 is the product with CST 00 and index 1 the one with CST 60.
    auto prod = [](Json& j, int i) -> Json& { return j["SecProdutos"][i]; };
    // The products come to 3 x 2.50 - 0.50 = 7.00 and 1.5 x 4.00 = 6.00, and the payments to 12.50
    // + 0.50 = 13.00. The payment cases change only the code of the 0.50 entry, so the totals
    // still agree and the form of payment is the one thing under test.
    const Caso casos[] = {
        {"regime 0", [](Json& j) { j["Emit_RegTrib"] = 0; }, "Regime Tributário não cadastrado [0].", {}, {}},
        {"regime 2 é Simples", [](Json& j) { j["Emit_RegTrib"] = 2; }, nullptr, {}, {}},
        {"regime 3 com CST", [](Json&) {}, nullptr, {"<CST>00</CST>", "<CST>60</CST>"}, {}},
        {"CSOSN 102", [&](Json& j) { j["Emit_RegTrib"] = 1; prod(j, 0)["ICMS_CSTCSOSN"] = "102"; }, nullptr,
         {"<CSOSN>102</CSOSN>"}, {"<CST>00</CST>"}},
        {"CST desconhecido", [&](Json& j) { prod(j, 1)["ICMS_CSTCSOSN"] = "99"; },
         "CST/CSOSN do Produto não cadastrado [99].", {}, {}},
        {"PIS 62 e COFINS 74", [&](Json& j) { prod(j, 1)["PIS_CST"] = "62"; prod(j, 1)["COFINS_CST"] = "74"; }, nullptr,
         {"<CST>62</CST>", "<CST>74</CST>"}, {}},
        {"PIS desconhecido", [&](Json& j) { prod(j, 0)["PIS_CST"] = "10"; }, "PIS CST do Produto não cadastrado [10].", {}, {}},
        {"origem 9", [&](Json& j) { prod(j, 0)["ICMS_Origem"] = "9"; }, "Origem do Produto não cadastrado [9].", {}, {}},
        {"combustível trunca", [&](Json& j) { prod(j, 1)["codigo_anp"] = "210203001"; }, nullptr,
         {"<indRegra>T</indRegra>", "xCampoDet=\"Cod. Produto ANP\"", "<xTextoDet>210203001</xTextoDet>"}, {}},
        {"CEST em observação na 0.07", [](Json&) {}, nullptr,
         {"xCampoDet=\"Cod. CEST\"", "<xTextoDet>1700100</xTextoDet>"}, {}},
        {"arredondamento X", [&](Json& j) { prod(j, 0)["Prod_ArredTrunc"] = "X"; },
         "Indice de Arredondamento/Truncamento não cadastrado [X].", {}, {}},
        {"NCM em branco", [&](Json& j) { prod(j, 0)["Prod_NCM"] = " "; }, "Campo Obrigatório com valor em branco [Prod_NCM].", {}, {}},
        {"unidade null", [&](Json& j) { prod(j, 0)["Prod_Unidade"] = "null"; },
         "Campo Obrigatório com valor em branco [Prod_Unidade].", {}, {}},
        {"sem produtos", [](Json& j) { j.erase("SecProdutos"); }, "Não foi encontrado os produtos.", {}, {}},
        {"sem pagamentos", [](Json& j) { j.erase("SecFormasPagtos"); }, "Não foi encontrado as formas de pagamento.", {}, {}},
        {"PIX dinâmico", [](Json& j) { j["SecFormasPagtos"][1]["formaPagto"] = 11; }, nullptr, {"<cMP>99</cMP>"}, {}},
        {"PIX estático", [](Json& j) { j["SecFormasPagtos"][1]["formaPagto"] = 12; }, nullptr, {"<cMP>99</cMP>"}, {}},
        {"crédito de devolução", [](Json& j) { j["SecFormasPagtos"][1]["formaPagto"] = 13; }, nullptr, {"<cMP>05</cMP>"}, {}},
        {"falha de hardware", [](Json& j) { j["SecFormasPagtos"][1]["formaPagto"] = 14; }, nullptr, {"<cMP>99</cMP>"}, {}},
        {"forma 15", [](Json& j) { j["SecFormasPagtos"][1]["formaPagto"] = 15; }, "Forma de Pagamento não cadastrado [15].", {}, {}},
        {"valor sem valor", [](Json& j) { j["SecFormasPagtos"][0].erase("valor"); },
         "Campo Obrigatório com valor em branco [valor - FormaPagto].", {}, {}},
        {"administradora não numérica", [](Json& j) { j["SecFormasPagtos"][1]["admCartao"] = "abc"; }, nullptr,
         {"<cMP>03</cMP><vMP>0.50</vMP></MP>"}, {}},
        {"quantidade como texto com ponto", [&](Json& j) { prod(j, 1)["Prod_Quantidade"] = "1.5"; }, nullptr,
         {"<qCom>1.5000</qCom>"}, {}},
        {"primeiro par de um nome", [](Json& j) { j["NumeroCaixa"] = 7; }, nullptr, {"<numeroCaixa>007</numeroCaixa>"}, {}},
    };
    // A workstation whose own decimal separator is the comma.
    struct Virgula : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale object owns the facet created here and deletes it with its last copy. Making it
    // global reaches streams created from now on, so a number formatted without its own locale
    // would come out as "1,5000" where the CF-e needs "1.5000".
    const std::locale antes = std::locale::global(std::locale(std::locale::classic(), new Virgula));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Json j = Json::parse(PedidoVenda());
        c.muda(j);
        std::string texto = j.dump();
        // A Json object cannot hold one name twice, so the duplicate is put into the text, just
        // before the closing brace. The request then carries 7 first and 9 last, and the 007
        // expected in the CF-e shows that the first pair wins.
        if (std::string(c.nome) == "primeiro par de um nome") texto.insert(texto.size() - 1, ",\"NumeroCaixa\":9");
        // Each case starts from nothing: the count of documents sent must be this case's own, and
        // the device is reset before the clocks are set, so that the reset cannot leave it on
        // another day.
        enviados.clear();
        test::NucleoSAT().Cenario("limpar=1");
        Relogio(2024, 9, 9);
        const Json r = Transmitir(opAutorizar, texto);
        // A refusal comes before anything is sent: the return code and the XML are null, not zero
        // or empty, the message names the field or the value, and `enviados` stays empty.
        if (c.mensagem) {
            EXPECT_TRUE(r["codigoDeRetorno"].is_null()) << r.dump();
            EXPECT_EQ(r["mensagem"], c.mensagem);
            EXPECT_TRUE(r["XML"].is_null());
            EXPECT_TRUE(enviados.empty());
            continue;
        }
        EXPECT_EQ(r["codigoDeRetorno"], 6000) << r["mensagem"];
        ASSERT_EQ(enviados.size(), 1u);
        for (const std::string& t : c.noEnviado) EXPECT_NE(enviados[0].find(t), std::string::npos) << t << "\n" << enviados[0];
        for (const std::string& t : c.foraDoEnviado) EXPECT_EQ(enviados[0].find(t), std::string::npos) << t;
    }
    std::locale::global(antes);
}

TEST_F(ComunicadorTeste, SATEmOutroDiaRecusaAntesDeMontarOCFe) {
    // The two clocks are less than thirteen hours apart, 23:59 on the 8th against 12:30 on the
    // 9th. The refusal must therefore come from comparing the dates, not the time elapsed.
    test::NucleoSAT().Cenario("relogio=20240908235900");
    AutorizarCFe r;
    PreencherVenda(r);
    // The outputs start at -1 so that the zeros checked below can only have been written by the
    // call. This test calls the request object directly because the JSON reply would not show
    // these raw values.
    int sessao = -1, codigo = -1, numCFe = -1;
    std::string mensagem, chave, serie, xml, tipo;
    TDateTime dh;
    EXPECT_FALSE(r.transmitir(sessao, codigo, mensagem, chave, serie, numCFe, dh, xml, tipo));
    EXPECT_EQ(codigo, 0);
    EXPECT_EQ(sessao, 0);
    EXPECT_EQ(mensagem, "A data do computador (09/09/2024) é diferente da data do SAT (08/09/2024)");
    EXPECT_EQ(tipo, "SAT");
    EXPECT_TRUE(enviados.empty());
}

TEST_F(ComunicadorTeste, OperacaoDesconhecidaERespostaCurta) {
    // The value 3 is cast in because it names no operation. The whole reply is compared as text,
    // which fixes the order of the members and the difference between null and the empty string in
    // serieSAT.
    Json r = Transmitir(static_cast<Enum_Operacao>(3), "{}");
    EXPECT_EQ(r.dump(), "{\"tipo_fiscal\":\"SAT\",\"numeroSessao\":null,\"codigoDeRetorno\":null,\"Chave\":null,"
                        "\"mensagem\":\"Não existe a operação solicitada.\",\"serieSAT\":\"\",\"XML\":null}");
    // An answer of fewer than four fields: its fields, each followed by CR LF.
    aoEnviar = [](TDAZaSAT& sat, std::string& resposta) { resposta = std::to_string(sat.numeroSessao()) + "|06099"; };
    // The hook answers in the device's place with "4444|06099". Those two fields are enough for a
    // return code: the second is read as the number 6099, while the message keeps it as the text
    // 06099.
    r = Emitir(4444);
    EXPECT_EQ(r["codigoDeRetorno"], 6099);
    EXPECT_EQ(r["mensagem"], "4444\r\n06099\r\n");
    // The sale data sent is kept in the component's log folder.
    EXPECT_TRUE(std::filesystem::exists(P("Log/LogDaza/CFe_autorizacao.xml")));
    EXPECT_NE(LerArquivo(P("Log/SAT/ServerSAT_09092024.log")).find("Comunicador        Retorno Extendido = "),
              std::string::npos);
}

TEST_F(ComunicadorTeste, CancelamentoNoMesDeOutroMesESemOArquivoDaVenda) {
    // In the month: the CANC_ file and the sale's XML.
    Json v = Emitir();
    std::string chave = v["Chave"];
    Json c = Cancelar(chave);
    ASSERT_EQ(c["codigoDeRetorno"], 7000) << c.dump();
    // The reply to a cancellation brings two documents: XML is the cancellation itself, which has
    // a 44-digit key of its own, and XML_Aut is the sale's, read back from the file kept at its
    // issue.
    EXPECT_EQ(c["XML_Aut"], v["XML"]);
    EXPECT_EQ(LerArquivo(P("CFeCanc/2024/09/CANC_CFe" + chave + ".xml")), c["XML"].get<std::string>());
    EXPECT_NE(c["Chave"], chave);
    EXPECT_EQ(c["Chave"].get<std::string>().size(), 44u);

    // Issued in August, cancelled in September: found in the key's month.
    Relogio(2024, 8, 31);
    v = Emitir();
    chave = v["Chave"];
    // The clocks move to the next day, which is also the next month. The sale's file has to be
    // looked for under 2024/08, the month in its key, while the cancellation is filed under
    // 2024/09, the month in which it happens.
    Relogio(2024, 9, 1);
    c = Cancelar(chave, "31/08/2024 12:30:00");
    ASSERT_EQ(c["codigoDeRetorno"], 7000);
    EXPECT_EQ(c["XML_Aut"], v["XML"]);
    EXPECT_TRUE(std::filesystem::exists(P("CFeCanc/2024/09/CANC_CFe" + chave + ".xml")));

    // The file moved to another month's folder: still found; gone: 7000 with no sale XML.
    v = Emitir();
    chave = v["Chave"];
    // The folder 2023/01 matches neither the month in the key nor the clock's month, so the file
    // can be found there only by looking through the other month folders.
    std::filesystem::create_directories(P("CFeVenda/2023/01"));
    std::filesystem::rename(P("CFeVenda/2024/09/CFe" + chave + ".xml"), P("CFeVenda/2023/01/CFe" + chave + ".xml"));
    c = Cancelar(chave);
    EXPECT_EQ(c["codigoDeRetorno"], 7000);
    EXPECT_EQ(c["XML_Aut"], v["XML"]);
    v = Emitir();
    chave = v["Chave"];
    // Without the file the device still cancels the sale. XML_Aut is then an empty string, and the
    // return code stays 7000, so a caller cannot take the code as proof that it received the
    // sale's XML.
    std::filesystem::remove(P("CFeVenda/2024/09/CFe" + chave + ".xml"));
    c = Cancelar(chave);
    EXPECT_EQ(c["codigoDeRetorno"], 7000);
    EXPECT_EQ(c["XML_Aut"], "");

    // A refused cancellation keeps what was sent in the component's log folder.
    c = Cancelar(chave);
    EXPECT_NE(c["codigoDeRetorno"], 7000);
    EXPECT_TRUE(std::filesystem::exists(P("Log/LogDaza/CFe" + chave + "_cancelamento.xml")));
    // The 31st of February does not exist, so the request ends with a null return code, the mark
    // of a refusal made before the device has given a code. The repeated cancellation just above
    // shows only that 7000 is not returned twice for one sale.
    c = Cancelar(chave, "31/02/2024 10:00:00");
    EXPECT_TRUE(c["codigoDeRetorno"].is_null());
}

TEST_F(ComunicadorTeste, ConsultaDaSessaoDeUmaVenda) {
    const Json v = Emitir(777);
    // The consultation names the session, not the key, and must give back the outcome of the sale
    // issued under it. Session 778 was not used and answers 11003, a code of the device; leaving
    // the session out is refused with a message about the field.
    Json c = Transmitir(opConsultar, "{\"Ambiente\":\"P\",\"numSessao\":777}");
    EXPECT_EQ(c["codigoDeRetorno"], 6000) << c.dump();
    EXPECT_EQ(c["Chave"], v["Chave"]);
    c = Transmitir(opConsultar, "{\"Ambiente\":\"P\",\"numSessao\":778}");
    EXPECT_EQ(c["codigoDeRetorno"], 11003);
    c = Transmitir(opConsultar, "{\"Ambiente\":\"P\"}");
    EXPECT_EQ(c["mensagem"], "Campo Obrigatório com valor em branco [numSessao].");
}

TEST_F(ComunicadorTeste, RespostaDeOutraSessaoNuncaETomadaPelaVenda) {
    // One answer of another session: the device is asked for the right one.
    aoEnviar = [](TDAZaSAT&, std::string&) { test::NucleoSAT().Cenario("trocar_sessao=1"); };
    // The number in the scenario is how many answers come back with a foreign session. After one
    // of them a further question to the device still recovers the sale, so the reply is a normal
    // 6000 under session 5000.
    Json r = Emitir(5000);
    EXPECT_EQ(r["codigoDeRetorno"], 6000) << r.dump();
    EXPECT_EQ(r["numeroSessao"], 5000);
    // Every answer of another session: refused, nothing taken as this sale's.
    aoEnviar = [](TDAZaSAT&, std::string&) { test::NucleoSAT().Cenario("trocar_sessao=5"); };
    r = Emitir(5001);
    // With five foreign answers no right one turns up in time. The code must be null and not 6000,
    // because another sale's success would otherwise be recorded as this one's.
    EXPECT_TRUE(r["codigoDeRetorno"].is_null()) << r.dump();
    EXPECT_NE(r["mensagem"].get<std::string>().find("diferente da enviada"), std::string::npos);
}

TEST_F(ComunicadorTeste, UmaOperacaoDoSATPorVez) {
    std::atomic<int> ativos{0}, maximo{0};
    // Replaces the fixture's hook, which appends to a plain vector and is not meant for several
    // threads. The new one holds references to this test's locals; TearDown removes it before the
    // next test begins.
    TNotaFiscal::DefineAjusteTeste([&](TDAZaSAT& sat) {
        sat.OnEnviarDadosVenda = [&](const std::string&, std::string&) {
            const int n = ++ativos;
            if (n > maximo) maximo = n;
            // The pause keeps an operation open long enough for the other two threads to arrive.
            // Without mutual exclusion they would overlap here and `maximo` would rise to 2 or 3.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            --ativos;
        };
    });
    const std::string pedido = PedidoVenda();
    std::vector<std::thread> t;
    std::atomic<int> emitidos{0};
    for (int i = 0; i < 3; ++i)
        t.emplace_back([&] {
            if (Json::parse(TNotaFiscal::Transmitir(opAutorizar, pedido))["codigoDeRetorno"] == 6000) ++emitidos;
        });
    for (auto& x : t) x.join();
    // Both checks are needed: a maximum of 1 would also hold if the second and third calls were
    // turned away, and the count of three shows that they waited and were issued.
    EXPECT_EQ(emitidos, 3);
    EXPECT_EQ(maximo, 1);
}

TEST_F(ComunicadorTeste, SemBibliotecaDoSATOErroSaiDoTransmitir) {
    GravaTextoXML("EDCAMINHODLLSAT", P("nao_existe.so"), cfg);
    // SetUp has already loaded the settings, so the changed path has no effect until they are
    // loaded again. The error then leaves Transmitir as an exception, unlike a refused request,
    // which comes back as a JSON reply.
    CarregarConfiguracaoSAT();
    EXPECT_THROW(TNotaFiscal::Transmitir(opAutorizar, PedidoVenda()), Exception);
}

TEST_F(ComunicadorTeste, PeloIntegradorDoMFe) {
    GravaNumeroXML("RGTIPOSISSAT", 1, cfg);
    CarregarConfiguracaoSAT();
    // The peer has to be there before the sale is sent, because it takes the requests from the
    // Input folder and leaves its answers in Output. The path of the request is otherwise the
    // same; what changes is the type in the reply and the MFE folders for documents and logs.
    test::IntegradorPeer peer(P("Integrador/Input"), P("Integrador/Output"));
    const Json r = Emitir(31);
    EXPECT_EQ(r["codigoDeRetorno"], 6000) << r.dump();
    EXPECT_EQ(r["tipo_fiscal"], "MFE");
    EXPECT_TRUE(std::filesystem::exists(P("MFE/MFEVenda/2024/09/CFe" + r["Chave"].get<std::string>() + ".xml")));
    EXPECT_TRUE(std::filesystem::exists(P("Log/MFE/ServerSAT_09092024.log")));
}

}  // namespace
}  // namespace vantre
