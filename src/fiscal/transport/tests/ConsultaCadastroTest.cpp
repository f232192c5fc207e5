// The taxpayer lookup against the loopback authority: the register entry read (111), the request
// its schema accepts, and the MT wrapping (body element consultaCadastro around nfeDadosMsg).

#include <gtest/gtest.h>

#include "fiscal/transport/services/NFeConsultaCadastro.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"

namespace vantre {
namespace {

// The test runs the same lookup for SP and MT and compares the two SOAP bodies it produces. A
// handler on the loopback server cuts ConsCad out of the raw body, validates it, records the
// outcome and answers with the canned entry built by RetConsCad for that state. The service object
// then exposes the parsed answer, and the recorded body shows which wrapping was used.
std::string RetConsCad(const std::string& uf) {
    return "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>CAD-TESTE"
           "</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>" + uf +
           "</UF><CNPJ>11222333000181</CNPJ><dhCons>2026-12-15T10:00:00-03:00</dhCons><cUF>" +
           std::to_string(UFToCUF(uf)) + "</cUF><infCad><IE>111111111119</IE><CNPJ>11222333000181</CNPJ><UF>" + uf +
           "</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4</indCredCTe><xNome>EMPRESA TESTE LTDA"
           "</xNome></infCad></infCons></retConsCad>";
}

}  // namespace

TEST(ConsultaCadastro, EncontradoEEmbrulhoDeMT) {
    for (const std::string uf : {"SP", "MT"}) {
        // Each state gets its own component and server, so the request counts below start from
        // zero.
        test::ComponenteNFeTeste c(moNFe, uf);
        std::vector<std::string> erros, mensagens;
        auto tratador = [&](const test::SefazPedido& p) {
            const std::string& corpo = p.Http.Body;
            const size_t a = corpo.find("<ConsCad");
            const size_t b = corpo.find("</ConsCad>");
            // The end tag is 10 characters long, hence b + 10 to include it. If either tag is
            // missing the message becomes empty, which avoids calling substr with npos.
            const std::string m = a == std::string::npos || b == std::string::npos ? "" : corpo.substr(a, b + 10 - a);
            mensagens.push_back(p.Mensagem);
            erros.push_back(test::SefazTestServer::ValidarSchema(m, "consCad_v2.00.xsd"));
            return RetConsCad(uf);
        };
        // The same handler is registered under both names, because the extra wrapper of MT moves
        // every element one level down and the server then sees nfeDadosMsg where it would
        // otherwise see ConsCad.
        c.sefaz.Registrar("ConsCad", "consCad_v2.00.xsd", tratador);
        c.sefaz.Registrar("nfeDadosMsg", "consCad_v2.00.xsd", tratador);
        TNFeConsultaCadastro s(c.nfe);
        // The lookup takes one kind of document at a time: writing the CNPJ clears the CPF written
        // before it. An empty IE, in contrast, clears nothing.
        s.SetCPF("11144477735");
        s.SetCNPJ("11222333000181");
        EXPECT_TRUE(s.CPF().empty());
        s.SetIE("");
        EXPECT_EQ(s.CNPJ(), "11222333000181");
        ASSERT_TRUE(s.Executar()) << uf << ": " << s.Msg;
        EXPECT_EQ(s.cStat, 111);
        ASSERT_EQ(s.RetConsCad().InfCad.size(), 1u);
        EXPECT_EQ(s.RetConsCad().InfCad[0]->xNome, "EMPRESA TESTE LTDA");
        EXPECT_EQ(s.UF, uf);
        // One entry means one request; it also guards the index in the next check.
        ASSERT_EQ(erros.size(), 1u);
        EXPECT_EQ(erros[0], "") << mensagens[0];
        const std::string corpo = c.sefaz.Pedidos()[0].Http.Body;
        if (uf == "MT") {
            EXPECT_NE(corpo.find("<consultaCadastro xmlns="), std::string::npos) << corpo;
            EXPECT_NE(corpo.find("<nfeDadosMsg><ConsCad"), std::string::npos) << corpo;
        } else {
            EXPECT_EQ(corpo.find("consultaCadastro xmlns="), std::string::npos) << corpo;
            EXPECT_NE(corpo.find("<nfeDadosMsg xmlns="), std::string::npos) << corpo;
        }
        // The MT element name is in force for the send alone. If it stayed, the next use of the
        // same object would wrap its message wrongly.
        EXPECT_EQ(s.BodyElement, "nfeDadosMsg");
    }
}

}  // namespace vantre
