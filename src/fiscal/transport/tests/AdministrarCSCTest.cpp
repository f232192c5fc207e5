// The NFC-e security-code administration against the loopback authority: the codes come back, the
// header is sent, and with every save switch on no file is written and no log line holds a code.

#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/transport/services/AdministrarCSCNFCe.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"

namespace vantre {
namespace {

constexpr const char* kCodigo1 = "A1B2C3D4E5F6G7H8I9J0K1L2M3N4O5P6Q7R8";
constexpr const char* kCodigo2 = "Z9Y8X7W6V5U4T3S2R1Q0P9O8N7M6L5K4J3I2";

}  // namespace

TEST(AdministrarCSC, CodigosSemArquivoNemLog) {
    test::ComponenteNFeTeste c(moNFCe, "AM");  // a state that publishes the service
    std::vector<std::string> mensagens;
    c.sefaz.Registrar("admCscNFCe", "", [&](const test::SefazPedido& p) {
        mensagens.push_back(p.Mensagem);
        return std::string("<retAdmCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2"
                           "</tpAmb><indOp>1</indOp><cStat>150</cStat><xMotivo>Consulta realizada</xMotivo>"
                           "<dadosCsc><idCsc>000001</idCsc><codigoCsc>") + kCodigo1 +
               "</codigoCsc></dadosCsc><dadosCsc><idCsc>000002</idCsc><codigoCsc>" + kCodigo2 +
               "</codigoCsc></dadosCsc></retAdmCscNFCe>";
    });
    TConfiguracoesNFe& conf = c.nfe.Configuracoes();
    conf.Geral().Salvar = true;
    conf.WebServices().Salvar = true;
    conf.Arquivos().Salvar = true;
    conf.Arquivos().SalvarEvento = true;
    std::vector<std::string> log;
    c.nfe.OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };

    TAdministrarCSCNFCe s(c.nfe);
    s.RaizCNPJ = "11222333";
    s.indOP = ioRevogaCSC;
    s.idCsc = 1;
    s.codigoCsc = kCodigo1;
    ASSERT_TRUE(s.Executar()) << s.Msg;
    ASSERT_EQ(s.retAdmCSCNFCe().dadosCsc.size(), 2u);
    EXPECT_EQ(s.retAdmCSCNFCe().dadosCsc[1]->codigoCsc, kCodigo2);
    EXPECT_EQ(s.retAdmCSCNFCe().cStat, 150);

    // The message, checked by hand (the package has no schema for it).
    ASSERT_EQ(mensagens.size(), 1u);
    const std::string& m = mensagens[0];
    for (const std::string& campo : {std::string("<tpAmb>2</tpAmb>"), std::string("<indOp>3</indOp>"),
                                     std::string("<raizCNPJ>11222333</raizCNPJ>"), std::string("<idCsc>000001</idCsc>"),
                                     "<codigoCsc>" + std::string(kCodigo1) + "</codigoCsc>"})
        EXPECT_NE(m.find(campo), std::string::npos) << campo << " em " << m;
    EXPECT_TRUE(c.sefaz.Pedidos()[0].TemCabecalho);

    std::error_code erro;
    if (std::filesystem::exists(c.pasta.Path(), erro)) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(c.pasta.Path())) {
            EXPECT_FALSE(e.is_regular_file()) << e.path();
        }
    }
    EXPECT_FALSE(log.empty());
    for (const std::string& l : log) {
        EXPECT_EQ(l.find(kCodigo1), std::string::npos) << l;
        EXPECT_EQ(l.find(kCodigo2), std::string::npos) << l;
    }
}

}  // namespace vantre
