// The loopback authority itself: every kind of reply it gives is one the official schemas accept,
// and a request the schema refuses gets 215 with the validator's text.

#include <gtest/gtest.h>

#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeRecepcao.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/AutoridadeTeste.h"

namespace vantre {
namespace {

using test::Componente;
using test::SefazTestServer;

// The raw answer of one envelope posted to a path of the authority.
std::string Postar(Componente& c, const std::string& caminho, const std::string& mensagem) {
    std::string envelope = "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
                           "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/X\">" +
                           mensagem + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return c.nfe.SSL().Enviar(envelope, c.sefaz.Url(caminho), "x");
}

std::string Resultado(const std::string& resposta) { return SeparaDadosResultado(resposta, {"nfeResultMsg"}); }

TEST(AutoridadeLoopback, CadaRespostaEhValidaNoSchema) {
    Componente c;
    struct Resposta {
        std::string nome, xml, schema, cStat;
    };
    std::vector<Resposta> respostas;
    auto guardar = [&](const std::string& nome, const std::string& xml, const std::string& schema) {
        const size_t i = xml.find("<cStat>");
        respostas.push_back({nome, xml, schema, i == std::string::npos ? "" : xml.substr(i + 7, 3)});
    };

    TNFeStatusServico& status = c.nfe.WebServices().StatusServico();
    ASSERT_TRUE(status.Executar());
    guardar("status 107", status.RetWS, "retConsStatServ_v4.00.xsd");
    c.sefaz.StatusServico(108, "Servico Paralisado Momentaneamente (curto prazo)");
    EXPECT_FALSE(status.Executar());
    guardar("status 108", status.RetWS, "retConsStatServ_v4.00.xsd");
    const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
    guardar("status 215",
            Resultado(Postar(c, "/status", "<consStatServ " + ns + " versao=\"4.00\"><tpAmb>2</tpAmb><cUF>99</cUF>"
                                           "<xServ>STATUS</xServ></consStatServ>")),
            "retConsStatServ_v4.00.xsd");
    guardar("enviNFe 215", Resultado(Postar(c, "/lote", "<enviNFe " + ns + " versao=\"4.00\"><idLote>1</idLote></enviNFe>")),
            "retEnviNFe_v4.00.xsd");
    guardar("consReciNFe 106",
            Resultado(Postar(c, "/recibo", "<consReciNFe " + ns + " versao=\"4.00\"><tpAmb>2</tpAmb>"
                                           "<nRec>351999999999999</nRec></consReciNFe>")),
            "retConsReciNFe_v4.00.xsd");

    // A batch: 103, then one poll of 105 and the result with 100 and 539 (same number, new key).
    c.sefaz.ConsultasEmProcessamento(1);
    for (int i = 0; i < 2; ++i) {
        NotaFiscal& n = c.nfe.NotasFiscais().Add();
        test::MontarNFeNormal(n.NFe());
        n.NFe().Ide.tpAmb = taHomologacao;
        n.NFe().Ide.nNF = 901;
        n.NFe().Ide.cNF = 1000 + i;
    }
    ASSERT_TRUE(c.nfe.Enviar("5", false)) << c.nfe.WebServices().Retorno().Msg;
    guardar("enviNFe 103", c.nfe.WebServices().Enviar().RetWS, "retEnviNFe_v4.00.xsd");
    guardar("consReciNFe 104", c.nfe.WebServices().Retorno().RetWS, "retConsReciNFe_v4.00.xsd");
    EXPECT_NE(c.nfe.WebServices().Retorno().RetWS.find("<cStat>539</cStat>"), std::string::npos);
    TNFeRecibo& recibo = c.nfe.WebServices().Recibo();
    c.sefaz.ConsultasEmProcessamento(1);
    c.nfe.NotasFiscais().Clear();
    NotaFiscal& outra = c.nfe.NotasFiscais().Add();
    test::MontarNFeNormal(outra.NFe());
    outra.NFe().Ide.tpAmb = taHomologacao;
    outra.NFe().Ide.nNF = 902;
    c.nfe.WebServices().Enviar().Clear();
    c.nfe.WebServices().Enviar().SetLote("6");
    ASSERT_TRUE(c.nfe.WebServices().Enviar().Executar());
    recibo.SetRecibo(c.nfe.WebServices().Enviar().Recibo());
    EXPECT_FALSE(recibo.Executar());
    guardar("consReciNFe 105", recibo.RetWS, "retConsReciNFe_v4.00.xsd");

    // Synchronous: 104 with the protocol, then the same note again: 204.
    Componente s("SP", moNFCe);
    NotaFiscal& nfce = s.nfe.NotasFiscais().Add();
    test::MontarNFCeHomologacao(nfce.NFe());
    ASSERT_TRUE(s.nfe.Enviar("1", false, true));
    guardar("enviNFe 104/100", s.nfe.WebServices().Enviar().RetWS, "retEnviNFe_v4.00.xsd");
    EXPECT_ANY_THROW(s.nfe.Enviar("2", false, true));
    guardar("enviNFe 104/204", s.nfe.WebServices().Enviar().RetWS, "retEnviNFe_v4.00.xsd");

    const std::vector<std::string> esperados = {"107", "108", "215", "215", "106", "103", "104", "105", "104", "104"};
    ASSERT_EQ(respostas.size(), esperados.size());
    for (size_t i = 0; i < respostas.size(); ++i) {
        SCOPED_TRACE(respostas[i].nome);
        EXPECT_EQ(respostas[i].cStat, esperados[i]);
        EXPECT_EQ(SefazTestServer::ValidarSchema(respostas[i].xml, respostas[i].schema), "") << respostas[i].xml;
    }
    EXPECT_NE(respostas[2].xml.find("Rejeição: Falha no schema XML"), std::string::npos);
    EXPECT_NE(respostas.back().xml.find("Rejeição: Duplicidade de NF-e"), std::string::npos);
}

}  // namespace
}  // namespace vantre
