// The loopback authority itself: every kind of reply it gives is one the official schemas accept,
// and a request the schema refuses gets 215 with the validator's text.

#include <gtest/gtest.h>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/DistribuicaoDFe.h"
#include "fiscal/transport/services/NFeConsulta.h"
#include "fiscal/transport/services/NFeConsultaCadastro.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/NFeInutilizacao.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"

namespace vantre {
namespace {

using test::Componente;
using test::SefazTestServer;

// The raw answer of one envelope posted to a path of the authority.
std::string Postar(Componente& c, const std::string& caminho, const std::string& mensagem) {
    // The message goes in as it is, so it must be well-formed and have no XML declaration of its
    // own. The same wrapper element serves every path.
    std::string envelope = "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                           "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/X\">" +
                           mensagem + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    // Goes straight through the component's HTTPS layer, past the service classes, so that a test
    // can post requests those classes would not build.
    return c.nfe.SSL().Enviar(envelope, c.sefaz.Url(caminho), "x");
}

// Takes the answer out of its SOAP envelope, since the schemas describe only the inner message.
std::string Resultado(const std::string& resposta) { return SeparaDadosResultado(resposta, {"nfeResultMsg"}); }

TEST(AutoridadeLoopback, CadaRespostaEhValidaNoSchema) {
    Componente c;
    struct Resposta {
        std::string nome, xml, schema, cStat;
    };
    std::vector<Resposta> respostas;
    // Keeps the three characters after the first "<cStat>", a tag of 7 characters. In a batch
    // answer that is the status of the batch, so a 104 holding a protocol with 100 is kept as
    // "104". An answer without the tag gives "", which matches no expected code.
    auto guardar = [&](const std::string& nome, const std::string& xml, const std::string& schema) {
        const size_t i = xml.find("<cStat>");
        respostas.push_back({nome, xml, schema, i == std::string::npos ? "" : xml.substr(i + 7, 3)});
    };

    TNFeStatusServico& status = c.nfe.WebServices().StatusServico();
    ASSERT_TRUE(status.Executar());
    guardar("status 107", status.RetWS, "retConsStatServ_v4.00.xsd");
    // Makes the authority answer 108 from here on. Executar then returns false, but RetWS still
    // holds the answer to be validated.
    c.sefaz.StatusServico(108, "Servico Paralisado Momentaneamente (curto prazo)");
    EXPECT_FALSE(status.Executar());
    guardar("status 108", status.RetWS, "retConsStatServ_v4.00.xsd");
    const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    // State code 99 is what the schema refuses here; the rest of the request has the usual form.
    guardar("status 215",
            Resultado(Postar(c, "/status", "<consStatServ " + ns + " versao=\"4.00\"><tpAmb>2</tpAmb><cUF>99</cUF>"
                                           "<xServ>STATUS</xServ></consStatServ>")),
            "retConsStatServ_v4.00.xsd");
    guardar("enviNFe 215", Resultado(Postar(c, "/lote", "<enviNFe " + ns + " versao=\"4.00\"><idLote>1</idLote></enviNFe>")),
            "retEnviNFe_v4.00.xsd");
    // No batch was sent yet, so the authority does not know this receipt number.
    guardar("consReciNFe 106",
            Resultado(Postar(c, "/recibo", "<consReciNFe " + ns + " versao=\"4.00\"><tpAmb>2</tpAmb>"
                                           "<nRec>351999999999999</nRec></consReciNFe>")),
            "retConsReciNFe_v4.00.xsd");

    // A batch: 103, then one poll of 105 and the result with 100 and 539 (same number, new key).
    c.sefaz.ConsultasEmProcessamento(1);
    // Both notes carry number 901 but cNF 1000 and 1001, so their access keys differ. That leads
    // to 539 for the second one and not to the duplicate of an identical note.
    for (int i = 0; i < 2; ++i) {
        NotaFiscal& n = c.nfe.NotasFiscais().Add();
        test::MontarNFeNormal(n.NFe());
        n.NFe().Ide.tpAmb = taHomologacao;
        n.NFe().Ide.nNF = 901;
        n.NFe().Ide.cNF = 1000 + i;
    }
    // Succeeds although one of the two notes is refused: the result belongs to the batch, and each
    // note has its own status inside the answer.
    ASSERT_TRUE(c.nfe.Enviar("5", false)) << c.nfe.WebServices().Retorno().Msg;
    guardar("enviNFe 103", c.nfe.WebServices().Enviar().RetWS, "retEnviNFe_v4.00.xsd");
    guardar("consReciNFe 104", c.nfe.WebServices().Retorno().RetWS, "retConsReciNFe_v4.00.xsd");
    EXPECT_NE(c.nfe.WebServices().Retorno().RetWS.find("<cStat>539</cStat>"), std::string::npos);
    TNFeRecibo& recibo = c.nfe.WebServices().Recibo();
    // Set again because the poll inside the first sending used up the earlier one.
    c.sefaz.ConsultasEmProcessamento(1);
    c.nfe.NotasFiscais().Clear();
    NotaFiscal& outra = c.nfe.NotasFiscais().Add();
    test::MontarNFeNormal(outra.NFe());
    outra.NFe().Ide.tpAmb = taHomologacao;
    outra.NFe().Ide.nNF = 902;
    // Sends by the single step and not through c.nfe.Enviar, which would go on polling until the
    // batch is done and leave no 105 to look at.
    c.nfe.WebServices().Enviar().Clear();
    c.nfe.WebServices().Enviar().SetLote("6");
    ASSERT_TRUE(c.nfe.WebServices().Enviar().Executar());
    // The receipt number exists only after the sending above has run.
    recibo.SetRecibo(c.nfe.WebServices().Enviar().Recibo());
    // A batch still being processed counts as not successful, yet its answer is kept and must be
    // valid.
    EXPECT_FALSE(recibo.Executar());
    guardar("consReciNFe 105", recibo.RetWS, "retConsReciNFe_v4.00.xsd");

    // Synchronous: 104 with the protocol, then the same note again: 204.
    Componente s("SP", moNFCe);
    // A component of its own brings its own authority, so the notes of the first one cannot
    // interfere.
    NotaFiscal& nfce = s.nfe.NotasFiscais().Add();
    test::MontarNFCeHomologacao(nfce.NFe());
    ASSERT_TRUE(s.nfe.Enviar("1", false, true));
    guardar("enviNFe 104/100", s.nfe.WebServices().Enviar().RetWS, "retEnviNFe_v4.00.xsd");
    // The same note is sent twice. The refusal raises an exception, but the answer was stored
    // before that and is read in the next line.
    EXPECT_ANY_THROW(s.nfe.Enviar("2", false, true));
    guardar("enviNFe 104/204", s.nfe.WebServices().Enviar().RetWS, "retEnviNFe_v4.00.xsd");

    // In the order of the guardar calls above, so a new call needs its code at the same position.
    // The last two are both 104, since the 100 and the 204 are inside the protocol.
    const std::vector<std::string> esperados = {"107", "108", "215", "215", "106", "103", "104", "105", "104", "104"};
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(respostas.size(), esperados.size());
    for (size_t i = 0; i < respostas.size(); ++i) {
        SCOPED_TRACE(respostas[i].nome);
        EXPECT_EQ(respostas[i].cStat, esperados[i]);
        EXPECT_EQ(SefazTestServer::ValidarSchema(respostas[i].xml, respostas[i].schema), "") << respostas[i].xml;
    }
    // Position 2 is the status request with the refused state code.
    EXPECT_NE(respostas[2].xml.find("Rejeição: Falha no schema XML"), std::string::npos);
    // The batch status of the last answer is 104, so the duplicate has to be looked for in the
    // text.
    EXPECT_NE(respostas.back().xml.find("Rejeição: Duplicidade de NF-e"), std::string::npos);
}

// The answers of the services on the authority's own state: consultation (100, 101 with the
// cancellation's procEventoNFe, 217), events (128 with 135; 215 for a batch its schema refuses),
// voiding (102, 563, 241; 215), distribution (138, 137) and lookup (111; 215).
TEST(AutoridadeLoopback, RespostasDosDemaisServicosValidas) {
    test::ComponenteNFeTeste c;
    std::vector<std::tuple<std::string, std::string, std::string>> respostas;  // cStat expected, answer, schema
    // Here the expected code is passed in and not read from the answer. The texts are copied
    // because each service overwrites its RetWS on the next call.
    auto guardar = [&](const std::string& cStat, const std::string& xml, const std::string& schema) {
        respostas.emplace_back(cStat, xml, schema);
    };
    NotaFiscal& n = c.nfe.NotasFiscais().Add();
    test::MontarNFeNormal(n.NFe());
    n.NFe().Ide.tpAmb = taHomologacao;
    n.NFe().Ide.nNF = 950;
    // The steps below build on this note: it is the one consulted, then cancelled, and its number
    // 950 makes a voiding range fail.
    ASSERT_TRUE(c.nfe.Enviar("1", false, true)) << c.nfe.WebServices().Enviar().Msg;
    // What the events need, taken from the note.
    const std::string chave = n.NumID(), nProt = n.NFe().procNFe.nProt;

    TNFeConsulta& consulta = c.nfe.WebServices().Consulta();
    ASSERT_TRUE(c.nfe.Consultar(chave));
    guardar("100", consulta.RetWS, "retConsSitNFe_v4.00.xsd");
    // A key built for number 999, which was never sent, so the authority has nothing to show for
    // it.
    ASSERT_TRUE(c.nfe.Consultar(GerarChaveAcesso(35, EncodeDate(2026, 12, 10), "11222333000181", 55, 1, 999, 1, 12345678)));
    guardar("217", consulta.RetWS, "retConsSitNFe_v4.00.xsd");

    // The cancellation has to name the note by its key and quote the protocol number of its
    // authorization, which is why both were taken after the sending.
    auto& ev = c.nfe.EventoNFe().Evento.New().InfEvento;
    ev.chNFe = chave;
    ev.CNPJ = "11222333000181";
    ev.dhEvento = Now();
    ev.tpEvento = teCancelamento;
    ev.detEvento.nProt = nProt;
    ev.detEvento.xJust = "Cliente desistiu da compra";
    ASSERT_TRUE(c.nfe.EnviarEvento(1)) << c.nfe.WebServices().EnvEvento().Msg;
    guardar("128", c.nfe.WebServices().EnvEvento().RetWS, "retEnvEvento_v1.00.xsd");
    // The same key as in the first consultation; only the cancellation in between turns 100 into
    // 101.
    ASSERT_TRUE(c.nfe.Consultar(chave));
    guardar("101", consulta.RetWS, "retConsSitNFe_v4.00.xsd");
    const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    guardar("215", Resultado(Postar(c, "/eventos", "<envEvento " + ns + " versao=\"1.00\"><idLote>1</idLote></envEvento>")),
            "retEnvEvento_v1.00.xsd");

    TNFeInutilizacao& inut = c.nfe.WebServices().Inutilizacao();
    // The order matters: 960 to 961 is free the first time and already voided the second, while
    // 949 to 951 takes in the authorized number 950.
    for (const auto& [ini, fin, cStat] : {std::tuple{960, 961, "102"}, std::tuple{960, 961, "563"}, std::tuple{949, 951, "241"}}) {
        // Two of the three calls are refused, so the outcome is not asserted here; the stored
        // answer is what gets checked.
        test::FalhaDe([&] { c.nfe.Inutilizar("11222333000181", "Falha no sistema de emissao", 26, 1, ini, fin); });
        guardar(cStat, inut.RetWS, "retInutNFe_v4.00.xsd");
    }
    guardar("215", Resultado(Postar(c, "/inut", "<inutNFe " + ns + " versao=\"4.00\"><infInut/></inutNFe>")),
            "retInutNFe_v4.00.xsd");

    TDistribuicaoDFe& dist = c.nfe.WebServices().DistribuicaoDFe();
    // Starting from "0" asks for everything there is for this CNPJ.
    ASSERT_TRUE(c.nfe.DistribuicaoDFePorUltNSU(35, "11444777000161", "0")) << dist.Msg;
    guardar("138", dist.RetWS, "retDistDFeInt_v1.01.xsd");
    // Asks again from the last number the previous answer gave, so nothing newer is left and the
    // code is 137.
    ASSERT_TRUE(c.nfe.DistribuicaoDFePorUltNSU(35, "11444777000161", dist.retDistDFeInt().ultNSU)) << dist.Msg;
    guardar("137", dist.RetWS, "retDistDFeInt_v1.01.xsd");

    TNFeConsultaCadastro& cad = c.nfe.WebServices().ConsultaCadastro();
    cad.SetIE("111111111119");
    cad.UF = "SP";
    ASSERT_TRUE(cad.Executar()) << cad.Msg;
    guardar("111", cad.RetWS, "retConsCad_v2.00.xsd");
    guardar("215", Resultado(Postar(c, "/cad", "<ConsCad " + ns + " versao=\"2.00\"><infCons/></ConsCad>")),
            "retConsCad_v2.00.xsd");

    for (const auto& [cStat, xml, schema] : respostas) {
        SCOPED_TRACE(cStat + " " + schema);
        // Searches the whole answer, so the code may sit at any level of it, not only in the first
        // cStat.
        EXPECT_NE(xml.find("<cStat>" + cStat + "</cStat>"), std::string::npos) << xml;
        EXPECT_EQ(SefazTestServer::ValidarSchema(xml, schema), "") << xml;
    }
}

}  // namespace
}  // namespace vantre
