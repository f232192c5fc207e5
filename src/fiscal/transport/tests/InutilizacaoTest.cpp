// The voiding of a number range against the loopback authority: the signed request its schema
// accepts, 102 with the voiding document saved (in the CNPJ's folder with SepararPorCNPJ) and
// valid, 563 for a range already voided (saved, then raised), and what is refused before sending.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/transport/services/NFeInutilizacao.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"
#include "fiscal/transport/tests/XmlSecTeste.h"

namespace vantre {
namespace {

// Couples the component with an authority that remembers voided ranges for as long as the object
// lives. The handler captures this, so the object has to stay where it was built.
struct Componente : test::ComponenteNFeTeste {
    std::set<std::string> inutilizadas;
    std::vector<std::string> errosSchema;
    Componente() : ComponenteNFeTeste(moNFCe) {
        sefaz.Registrar("inutNFe", "inutNFe_v4.00.xsd", [this](const test::SefazPedido& p) {
            errosSchema.push_back(p.ErroSchema);
            TDAZaXmlDocument d;
            d.LoadFromXml(p.Mensagem);
            const TDAZaXmlNode inf = d.Root().Child("infInut");
            auto campo = [&](const char* n) { return inf.Child(n).Content(); };
            // The key for CNPJ 11222333000181, model 65, series 1 and numbers 10 to 12 is
            // "112223330001816511012". The year is not part of it.
            const std::string faixa = campo("CNPJ") + campo("mod") + campo("serie") + campo("nNFIni") + campo("nNFFin");
            // insert().second is false when the key was already there, so the first request gets
            // 102 and an identical one gets 563.
            const bool repetida = !inutilizadas.insert(faixa).second;
            std::string r = "<retInutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><infInut><tpAmb>2"
                            "</tpAmb><verAplic>SP</verAplic><cStat>" + std::string(repetida ? "563" : "102") +
                            "</cStat><xMotivo>" + (repetida ? "Rejeicao: Ja existe pedido de Inutilizacao com a mesma "
                                                             "faixa de inutilizacao" : "Inutilizacao de numero homologado") +
                            "</xMotivo><cUF>35</cUF><ano>" + campo("ano") + "</ano><CNPJ>" + campo("CNPJ") + "</CNPJ><mod>" +
                            campo("mod") + "</mod><serie>" + campo("serie") + "</serie><nNFIni>" + campo("nNFIni") +
                            "</nNFIni><nNFFin>" + campo("nNFFin") + "</nNFFin><dhRecbto>2026-12-15T10:00:00-03:00"
                            "</dhRecbto>";
            // Only an accepted range carries a protocol number; the rejection goes out without the
            // element.
            if (!repetida) r += "<nProt>135260000000999</nProt>";
            return r + "</infInut></retInutNFe>";
        });
    }
};

}  // namespace

TEST(Inutilizacao, AceitaSalvaNaPastaDoCNPJEDepoisRecusaARepetida) {
    Componente c;
    c.nfe.Configuracoes().Arquivos().SepararPorCNPJ = true;
    c.nfe.Configuracoes().Arquivos().PathInu = c.pasta.File("inu");
    TNFeInutilizacao s(c.nfe);
    // After the justification come year, model, series, and first and last number. The CNPJ is
    // given with punctuation, but the file name must hold the bare digits.
    s.Inutilizar("11.222.333/0001-81", "Falha no sistema de emissao", 26, 65, 1, 10, 12);
    EXPECT_EQ(s.cStat, 102);
    EXPECT_EQ(s.Protocolo, "135260000000999");
    // An ASSERT, because the next line indexes the list and must not run when it is empty.
    ASSERT_EQ(c.errosSchema.size(), 1u);
    EXPECT_EQ(c.errosSchema[0], "");
    EXPECT_NE(s.NomeArquivo.find("11222333000181"), std::string::npos) << s.NomeArquivo;
    // substr(2) drops the first two characters of the ID; the rest begins the file's own name.
    EXPECT_TRUE(s.NomeArquivo.ends_with(s.ID.substr(2) + "-procInutNFe.xml")) << s.NomeArquivo;
    const std::string doc = test::LerArquivoTeste(s.NomeArquivo);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(doc, "procInutNFe_v4.00.xsd"), "");
    EXPECT_TRUE(test::XmlSecAceita(doc, "http://www.portalfiscal.inf.br/nfe:infInut"));

    TNFeInutilizacao outra(c.nfe);
    // The same range with the CNPJ unpunctuated must meet the key stored by the first request,
    // which holds only if both spellings are sent alike.
    const std::string falha = test::FalhaDe(
        [&] { outra.Inutilizar("11222333000181", "Falha no sistema de emissao", 26, 65, 1, 10, 12); });
    EXPECT_NE(falha.find("Ja existe pedido de Inutilizacao"), std::string::npos) << falha;
    // The rejection is raised only after the answer was stored, so the status, the document and
    // the file name remain readable on the object.
    EXPECT_EQ(outra.cStat, 563);
    EXPECT_FALSE(outra.XML_ProcInutNFe.empty());
    EXPECT_TRUE(std::filesystem::exists(outra.NomeArquivo));
}

TEST(Inutilizacao, RecusadaAntesDoEnvio) {
    Componente c;
    TNFeInutilizacao s(c.nfe);
    // Twelve digits instead of the fourteen a CNPJ has.
    EXPECT_EQ(test::FalhaDe([&] { s.Inutilizar("112223330001", "Falha no sistema de emissao", 26, 65, 1, 1, 1); }),
              "CNPJ: 112223330001, inválido.");
    // The length is taken after trimming: "curta demais" has 12 characters, while with its spaces
    // it has 16 and would pass the minimum of 15.
    EXPECT_EQ(test::FalhaDe([&] { s.Inutilizar("11222333000181", "  curta demais  ", 26, 65, 1, 1, 1); }),
              "A Justificativa para Inutilização de numeração da Nota Fiscal Eletronica deve ter no minimo 15 caracteres");
    // Spaces alone count as no justification, so this gets the "missing" message and not the "too
    // short" one.
    EXPECT_EQ(test::FalhaDe([&] { s.Inutilizar("11222333000181", "    ", 26, 65, 1, 1, 1); }),
              "Informar uma Justificativa para Inutilização de numeração da Nota Fiscal Eletronica");
    EXPECT_TRUE(c.sefaz.Pedidos().empty());
}

}  // namespace vantre
