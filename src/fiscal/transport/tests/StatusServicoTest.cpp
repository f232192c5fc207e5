// The SOAP web-service base and the service status against the loopback authority: the request
// as the schema wants it, the envelope, its header rule and SOAP names, the files, the integrator
// route, the SVRS hour fix, and every transport fault raised by the error route.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/Clock.h"
#include "base/ProtectedValue.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/services/NFeWebService.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"

namespace vantre {
namespace {

using Relogio = std::chrono::steady_clock;
using test::Componente;
using test::Falha;
using test::Arquivos;

// Runs a full successful status call on layout 4.00: the loopback authority is scripted with
// status 107 and a mean time of 3, then the test checks the result fields, the one request it
// received and the files left on disk.
TEST(StatusServico, EmOperacaoPeloHttpsComCertificadoDoCliente) {
    Componente c;
    c.sefaz.StatusServico(107, "Servico em Operacao", 3);
    c.nfe.Configuracoes().Geral().Salvar = true;
    c.nfe.Configuracoes().WebServices().Salvar = true;
    // Lets the mean time from the answer reach the waiting time of the settings: the scripted 3
    // must come out below as 3000.
    c.nfe.Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    std::vector<TStatusDAZaNFe> estados;
    // Every status change is recorded, so the comparison below also fails on an extra, missing or
    // reordered change.
    c.nfe.OnStatusChange = [&](TDAZaNFe& n) { estados.push_back(n.Status()); };
    TNFeStatusServico s(c.nfe);
    // Read before the run, to prove that Executar leaves the header element as it found it.
    const std::string header = s.HeaderElement;

    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 107);
    EXPECT_EQ(s.TMed, 3);
    EXPECT_EQ(s.xMotivo, "Servico em Operacao");
    EXPECT_EQ(s.Msg, "Servico em Operacao\r\n");
    EXPECT_EQ(c.nfe.Configuracoes().WebServices().AguardarConsultaRet, 3000u);
    EXPECT_EQ(estados, (std::vector<TStatusDAZaNFe>{stNFeStatusServico, stIdle}));
    EXPECT_EQ(s.HeaderElement, header);

    const auto pedidos = c.sefaz.Pedidos();
    ASSERT_EQ(pedidos.size(), 1u);
    const test::SefazPedido& p = pedidos[0];
    EXPECT_EQ(p.ErroSchema, "");
    EXPECT_EQ(p.Servico, "consStatServ");
    EXPECT_FALSE(p.TemCabecalho);
    EXPECT_EQ(p.Http.Path, "/homologacao.nfe.fazenda.sp.gov.br/ws/nfestatusservico4.asmx");
    EXPECT_EQ(p.Http.Header("Content-Type"), "application/soap+xml; charset=utf-8");
    EXPECT_EQ(p.Http.Header("SOAPAction"), "\"" + s.SoapAction + "\"");
    EXPECT_EQ(s.Servico, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");
    EXPECT_EQ(s.SoapAction, s.Servico + "/nfeStatusServicoNF");
    EXPECT_NE(p.Http.ClientSubject.find("CN=EMPRESA TESTE LTDA:11222333000181"), std::string::npos);
    EXPECT_EQ(p.Http.Body.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope ", 0), 0u);
    EXPECT_NE(p.Mensagem.find("<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ>"), std::string::npos);

    // The call leaves four files, request and answer, each with its SOAP envelope and without; the
    // checks by index rely on the order in which Arquivos lists them.
    const auto arquivos = Arquivos(c.pasta.File("salvar"));
    ASSERT_EQ(arquivos.size(), 4u) << arquivos.size();
    EXPECT_TRUE(arquivos[0].ends_with("-ped-sta-soap.xml"));
    EXPECT_TRUE(arquivos[1].ends_with("-ped-sta.xml"));
    EXPECT_TRUE(arquivos[2].ends_with("-sta-soap.xml"));
    EXPECT_TRUE(arquivos[3].ends_with("-sta.xml"));
}

// Status 108 is a valid answer and not a fault: Executar returns false without raising, and the
// code and reason stay readable on the service object.
TEST(StatusServico, ParalisadoEhFalsoComOMotivo) {
    Componente c;
    c.sefaz.StatusServico(108, "Servico Paralisado Momentaneamente (curto prazo)");
    TNFeStatusServico s(c.nfe);
    EXPECT_FALSE(s.Executar());
    EXPECT_EQ(s.cStat, 108);
    EXPECT_EQ(s.xMotivo, "Servico Paralisado Momentaneamente (curto prazo)");
    EXPECT_EQ(s.Msg.rfind("Servico Paralisado", 0), 0u);
    EXPECT_EQ(c.nfe.Status(), stIdle);
}

// Layout 3.10 differs from 4.00 in two ways checked here: the envelope carries a header with state
// and version, and the SOAP action is the bare service namespace with no method name after it.
TEST(StatusServico, Layout310LevaCabecalhoComUFEVersao) {
    Componente c;
    const std::string url = c.sefaz.Url("/sefaz.teste/ws/status310.asmx");
    // The entry key joins service and version, so this address serves only status calls of layout
    // 3.10; CarregarParamsIni must run after Params is filled for the entry to count.
    c.nfe.Configuracoes().WebServices().Params = {"[NFe_SP_H]", "NfeStatusServico_3.10=" + url};
    c.nfe.CarregarParamsIni(false);
    c.nfe.Configuracoes().Geral().VersaoDF = ve310;
    TNFeStatusServico s(c.nfe);
    ASSERT_TRUE(s.Executar()) << s.Msg;
    const auto p = c.sefaz.Pedidos().at(0);
    EXPECT_TRUE(p.TemCabecalho);
    EXPECT_EQ(p.ErroSchema, "");
    EXPECT_NE(p.Http.Body.find("<soap12:Header><nfeCabecMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
                               "NfeStatusServico2\"><cUF>35</cUF><versaoDados>3.10</versaoDados></nfeCabecMsg>"),
              std::string::npos)
        << p.Http.Body;
    EXPECT_EQ(s.SoapAction, "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2");
    EXPECT_EQ(s.HeaderElement, "nfeCabecMsg");
}

// The authority's clock is moved ahead and the receipt time compared with ours. For AC, 61 minutes
// must come back as 61 - 60 = 1, while 50 stays 50; SP keeps its 61, because the correction
// depends on the state as well.
TEST(StatusServico, HoraDoSVRSCorrigidaSoAcimaDe50Minutos) {
    struct Caso {
        std::string uf;
        int minutos;
        bool corrigida;
    } casos[] = {{"AC", 61, true}, {"AC", 50, false}, {"SP", 61, false}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.uf + " " + std::to_string(k.minutos));
        Componente c(k.uf);
        c.sefaz.DeslocarRelogio(k.minutos);
        TNFeStatusServico s(c.nfe);
        ASSERT_TRUE(s.Executar()) << s.Msg;
        // Date-times count in days, so 24 * 60 turns the difference into minutes; the tolerance of
        // 1.5 absorbs the time the call itself takes.
        const double diferenca = (s.dhRecbto - Clock::Now()) * 24 * 60;
        if (k.corrigida)
            EXPECT_NEAR(diferenca, k.minutos - 60, 1.5);
        else
            EXPECT_NEAR(diferenca, k.minutos, 1.5);
    }
    // Daylight saving time depends on state and date: none in 2024, none in BA, and in 2018 it
    // began on 4 November, so the two RS dates fall on either side of that start.
    EXPECT_FALSE(HorarioDeVerao("SP", EncodeDate(2024, 1, 10)));
    EXPECT_TRUE(HorarioDeVerao("SP", EncodeDate(2018, 1, 10)));
    EXPECT_FALSE(HorarioDeVerao("BA", EncodeDate(2018, 1, 10)));
    EXPECT_TRUE(HorarioDeVerao("RS", EncodeDate(2018, 11, 10)));
    EXPECT_FALSE(HorarioDeVerao("RS", EncodeDate(2018, 11, 2)));
}

// With an integrator attached, the document model picks the route: NFC-e goes to the integrator
// and the authority sees nothing, NF-e goes over HTTPS although the integrator stays attached.
TEST(StatusServico, NFCePeloIntegradorNFePeloHttps) {
    Componente c("CE", moNFCe);
    test::IntegradorRoteirizado integrador([](const std::string&) {
        return "<retConsStatServ versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>MFE</verAplic><cStat>107</cStat>"
               "<xMotivo>Servico em Operacao</xMotivo><cUF>23</cUF></retConsStatServ>";
    });
    c.nfe.SetIntegrador(&integrador);
    TNFeStatusServico s(c.nfe);
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(integrador.Metodos, std::vector<std::string>{"HNfeStatusServico2Soap12"});
    EXPECT_EQ(integrador.Componentes, std::vector<std::string>{"NFCE"});
    EXPECT_EQ(integrador.Parametros.Valor("versaoDados"), "4.00");
    EXPECT_NE(integrador.Envelope.find("<xServ>STATUS</xServ>"), std::string::npos);
    EXPECT_TRUE(c.sefaz.Pedidos().empty());

    // The same service object is run again after the model changes, which shows that the route is
    // chosen at each run and not when the object is built.
    c.nfe.Configuracoes().Geral().SetModeloDF(moNFe);
    ASSERT_TRUE(s.Executar()) << s.Msg;
    // Still one call, the one from the NFC-e run.
    EXPECT_EQ(integrador.Metodos.size(), 1u);
    EXPECT_EQ(c.sefaz.Pedidos().size(), 1u);
    EXPECT_EQ(c.nfe.Integrador(), &integrador);
}

// Each fault must surface as an exception with the same opening text, and must leave the component
// idle, the SSL type and header element unchanged and cStat at 0. An empty `trecho` asks for no
// particular detail, since find of an empty string matches at once.
TEST(StatusServico, CadaFalhaDoTransporteSobePelaRotaDeErro) {
    struct Caso {
        std::string nome;
        test::SefazFalha falha;
        bool porThread;
        std::string trecho;
    } casos[] = {
        {"atraso", test::SefazFalha::Atraso, false, ""},
        {"atraso na thread", test::SefazFalha::Atraso, true, ""},
        {"corte", test::SefazFalha::Corte, false, ""},
        {"500", test::SefazFalha::Http500, false, "500"},
        {"503", test::SefazFalha::Http503, false, "503"},
        {"vazio", test::SefazFalha::Vazio, false, "Erro ao obter resposta do webservice."},
        {"truncado", test::SefazFalha::Truncado, false, "Erro ao obter resposta do webservice."},
        {"não xml", test::SefazFalha::NaoXml, false, "Erro ao obter resposta do webservice."},
        {"sem resultado", test::SefazFalha::SemResultado, false, "Erro ao obter resposta do webservice."},
        {"outra resposta", test::SefazFalha::OutraResposta, false, ""},
        {"doctype", test::SefazFalha::Doctype, false, ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Componente c;
        // The timeout of 1000 is kept below the 1500 given to the fault, so the delayed cases run
        // out of time; `porThread` repeats the delay with the other way of timing out.
        c.nfe.Configuracoes().WebServices().SetTimeOut(1000);
        c.nfe.Configuracoes().WebServices().SetTimeOutPorThread(k.porThread);
        c.nfe.Configuracoes().WebServices().Salvar = true;
        c.sefaz.Falha("consStatServ", {k.falha, true, 1500});
        TNFeStatusServico s(c.nfe);
        const TSSLType ssl = c.nfe.SSL().SSLType;
        const auto inicio = Relogio::now();
        // Falha gives back the text of the exception raised by the call, or "(sem falha)" when
        // there was none.
        const std::string texto = Falha([&] { s.Executar(); });
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - inicio).count();
        EXPECT_EQ(texto.rfind("WebService Consulta Status serviço:\r\n- Inativo ou Inoperante tente novamente.\r\n", 0), 0u)
            << texto;
        EXPECT_NE(texto.find(k.trecho), std::string::npos) << texto;
        EXPECT_EQ(s.cStat, 0);
        // An upper bound well above the timeout and the delay: it catches a call that hangs, not
        // one that is merely slow.
        EXPECT_LT(ms, 4000);
        EXPECT_EQ(c.nfe.Status(), stIdle);
        EXPECT_EQ(c.nfe.SSL().SSLType, ssl);
        EXPECT_EQ(s.HeaderElement, "nfeCabecMsg");
        const auto arquivos = Arquivos(c.pasta.File("salvar"));
        const bool resposta = std::any_of(arquivos.begin(), arquivos.end(),
                                          [](const std::string& a) {
                                              // The request's file name also ends in
                                              // "-sta-soap.xml", so it has to be excluded by its
                                              // longer ending.
                                              return a.ends_with("-sta-soap.xml") && !a.ends_with("-ped-sta-soap.xml");
                                          });
        // An answer envelope is saved only when some body arrived, even an unusable one. Delay,
        // cut, HTTP errors and an empty body leave no such file.
        EXPECT_EQ(resposta, k.falha == test::SefazFalha::Truncado || k.falha == test::SefazFalha::NaoXml ||
                                k.falha == test::SefazFalha::SemResultado || k.falha == test::SefazFalha::OutraResposta ||
                                k.falha == test::SefazFalha::Doctype);
    }
}

// The handler asks for a retry each time, so only the service's own limit ends the loop: the first
// attempt plus kMaximoRetentativas, counted both in the handler and at the authority.
TEST(StatusServico, RetentativasDoEventoTemLimite) {
    Componente c;
    c.sefaz.Falha("consStatServ", {test::SefazFalha::Http503, true});
    int chamadas = 0;
    c.nfe.OnTransmitError = [&](int http, int, const std::string&, const std::string&, const std::string&, bool& retentar,
                                bool&) {
        ++chamadas;
        EXPECT_EQ(http, 503);
        retentar = true;
    };
    TNFeStatusServico s(c.nfe);
    EXPECT_NE(Falha([&] { s.Executar(); }).find("503"), std::string::npos);
    EXPECT_EQ(chamadas, 1 + TDFeWebService::kMaximoRetentativas);
    EXPECT_EQ(c.sefaz.Pedidos().size(), size_t(1 + TDFeWebService::kMaximoRetentativas));

    // A handler that takes the failure over ends the call without a raise.
    c.nfe.OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&, bool&,
                               bool& tratado) { tratado = true; };
    // With `tratado` set the 503 is no longer the error reported; what surfaces is the text used
    // for an answer that could not be read.
    EXPECT_NE(Falha([&] { s.Executar(); }).find("Erro ao obter resposta do webservice."), std::string::npos);
}

// The loaded section names only the authorisation service, so the status has no address: the call
// must fail before anything is sent and still return to idle.
TEST(StatusServico, SemEnderecoNadaEhEnviado) {
    Componente c;
    c.nfe.Configuracoes().WebServices().Params = {"[NFe_SP_H]", "NfeAutorizacao_4.00=" + c.sefaz.Url("/x")};
    c.nfe.CarregarParamsIni(false);
    TNFeStatusServico s(c.nfe);
    const std::string texto = Falha([&] { s.Executar(); });
    EXPECT_NE(texto, "(sem falha)");
    EXPECT_TRUE(c.sefaz.Pedidos().empty());
    EXPECT_EQ(c.nfe.Status(), stIdle);
}

}  // namespace
}  // namespace vantre
