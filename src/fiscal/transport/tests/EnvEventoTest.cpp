// Event sending against the loopback authority: each evento signed on its own, the batch and the
// detail validated before the send, the endpoint by event type, the answers paired with their own
// event, procEventoNFe saved, valid and its signature verified by xmlsec1; what is refused before
// anything is sent.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/DateTime.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/tests/XmlSecTeste.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"

namespace vantre {
namespace {

std::string Chave(int modelo = 55, int cUF = 35) {
    return GerarChaveAcesso(cUF, EncodeDate(2026, 12, 10), "11222333000181", modelo, 1, 321, 1, 11223344);
}

// The loopback's envEvento: each event checked against its detail schema; 135 per event, 573 for a
// key, type and sequence already registered, or the status scripted for the next events.
struct AutoridadeEventos {
    std::set<std::string> registrados;
    std::deque<int> roteiro;
    std::vector<std::string> errosDetalhe;
    long long protocolo = 135260000000500;

    std::string Responder(const test::SefazPedido& p) {
        TDAZaXmlDocument d;
        d.LoadFromXml(p.Mensagem);
        std::string r = "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>" +
                        d.Root().Child("idLote").Content() +
                        "</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>128"
                        "</cStat><xMotivo>Lote de evento processado</xMotivo>";
        for (const TDAZaXmlNode& ev : d.Root().Children("evento")) {
            const TDAZaXmlNode inf = ev.Child("infEvento");
            const std::string chave = inf.Child("chNFe").Content(), tipo = inf.Child("tpEvento").Content(),
                              seq = inf.Child("nSeqEvento").Content();
            const TDAZaXmlNode det = inf.Child("detEvento");
            const std::string erro = test::SefazTestServer::ValidarSchema(det.OuterXml(), "e" + tipo + "_v1.00.xsd");
            if (!erro.empty()) errosDetalhe.push_back(erro);
            int cStat = 135;
            if (!roteiro.empty()) {
                cStat = roteiro.front();
                roteiro.pop_front();
            } else if (!registrados.insert(chave + tipo + seq).second) {
                cStat = 573;
            }
            r += "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>" +
                 inf.Child("cOrgao").Content() + "</cOrgao><cStat>" + std::to_string(cStat) + "</cStat><xMotivo>" +
                 (cStat == 135 ? "Evento registrado e vinculado a NF-e" : "Rejeicao") + "</xMotivo><chNFe>" + chave +
                 "</chNFe><tpEvento>" + tipo + "</tpEvento><xEvento>Evento</xEvento><nSeqEvento>" + seq +
                 "</nSeqEvento><dhRegEvento>2026-12-15T10:00:00-03:00</dhRegEvento>";
            if (cStat == 135) r += "<nProt>" + std::to_string(protocolo++) + "</nProt>";
            r += "</infEvento></retEvento>";
        }
        return r + "</retEnvEvento>";
    }
};

struct Componente : test::ComponenteNFeTeste {
    AutoridadeEventos autoridade;
    TEventoNFe eventos;

    explicit Componente(TpcnModeloDF modelo = moNFe) : ComponenteNFeTeste(modelo) {
        sefaz.Registrar("envEvento", "envEvento_v1.00.xsd",
                        [this](const test::SefazPedido& p) { return autoridade.Responder(p); });
    }

    TInfEventoCollectionItem& Evento(TpcnTpEvento tipo, const std::string& chave, int seq = 1) {
        auto& item = eventos.Evento.New();
        item.InfEvento.tpAmb = taHomologacao;
        item.InfEvento.chNFe = chave;
        item.InfEvento.CNPJ = "11222333000181";
        item.InfEvento.dhEvento = EncodeDateTime(2026, 12, 15, 9, 30, 0);
        item.InfEvento.tpEvento = tipo;
        item.InfEvento.nSeqEvento = seq;
        return item;
    }
};

}  // namespace

TEST(EnvEvento, CancelamentoRegistradoSalvoEAssinado) {
    Componente c;
    auto& ev = c.Evento(teCancelamento, Chave());
    ev.InfEvento.detEvento.nProt = "135260000000001";
    ev.InfEvento.detEvento.xJust = "Cliente desistiu da compra";
    TNFeEnvEvento s(c.nfe, c.eventos);
    s.idLote = 42;
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 128);
    EXPECT_TRUE(c.autoridade.errosDetalhe.empty()) << c.autoridade.errosDetalhe.front();

    const auto pedidos = c.sefaz.Pedidos("envEvento");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    EXPECT_EQ(pedidos[0].Http.Path, "/homologacao.nfe.fazenda.sp.gov.br/ws/nferecepcaoevento4.asmx");
    const std::string& r = pedidos[0].Mensagem;
    EXPECT_EQ(r.find("<Signature"), r.rfind("<Signature"));  // one signature, the event's

    const TRetInfEvento& ret = c.eventos.Evento[0].RetInfEvento;
    EXPECT_EQ(ret.cStat, 135);
    EXPECT_EQ(ret.nProt, "135260000000500");
    ASSERT_FALSE(ret.NomeArquivo.empty());
    EXPECT_TRUE(ret.NomeArquivo.ends_with("110111" + Chave() + "01-procEventoNFe.xml")) << ret.NomeArquivo;
    const std::string proc = test::LerArquivoTeste(ret.NomeArquivo);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(proc, "procEventoNFe_v1.00.xsd"), "");
    EXPECT_TRUE(test::XmlSecAceita(proc, "http://www.portalfiscal.inf.br/nfe:infEvento"));
    EXPECT_FALSE(ret.XML.empty());
}

TEST(EnvEvento, DuasCartasUmaRejeitadaSemDocumento) {
    Componente c;
    for (int seq : {1, 2}) {
        auto& ev = c.Evento(teCCe, Chave(), seq);
        ev.InfEvento.detEvento.xCorrecao = "Correcao numero " + std::to_string(seq) + " do endereco";
        ev.InfEvento.detEvento.SetxCondUso("");
    }
    c.autoridade.roteiro = {135, 573};
    TNFeEnvEvento s(c.nfe, c.eventos);
    s.idLote = 7;
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(c.eventos.Evento[0].RetInfEvento.cStat, 135);
    EXPECT_FALSE(c.eventos.Evento[0].RetInfEvento.NomeArquivo.empty());
    EXPECT_EQ(c.eventos.Evento[1].RetInfEvento.cStat, 573);
    EXPECT_TRUE(c.eventos.Evento[1].RetInfEvento.XML.empty());
    EXPECT_TRUE(c.eventos.Evento[1].RetInfEvento.NomeArquivo.empty());
}

TEST(EnvEvento, EnderecoPeloTipoDoEvento) {
    struct Caso {
        TpcnTpEvento tipo;
        std::string host;
    };
    const Caso casos[] = {
        {teManifDestCiencia, "nfe.fazenda.gov.br/"},
        {teConcFinanceira, "/nfe-homologacao.svrs.rs.gov.br/"},
    };
    for (const Caso& k : casos) {
        Componente c;
        auto& ev = c.Evento(k.tipo, Chave());
        ev.InfEvento.detEvento.verAplic = "Vantre 1.0";
        if (k.tipo == teConcFinanceira) {
            auto& p = ev.InfEvento.detEvento.detPag.New();
            p.tPag = fpDinheiro;
            p.vPag = 10;
            p.dPag = EncodeDate(2026, 12, 15);
        }
        TNFeEnvEvento s(c.nfe, c.eventos);
        s.idLote = 1;
        test::FalhaDe([&] { s.Executar(); });
        const auto pedidos = c.sefaz.Pedidos();
        ASSERT_EQ(pedidos.size(), 1u) << k.host;
        EXPECT_NE(pedidos[0].Http.Path.find(k.host), std::string::npos) << pedidos[0].Http.Path;
    }
}

TEST(EnvEvento, LoteInvalidoNaoSaiDaqui) {
    Componente c;
    auto& ev = c.Evento(teCancelamento, Chave());
    ev.InfEvento.detEvento.nProt = "123";  // not a protocol
    ev.InfEvento.detEvento.xJust = "curta";
    TNFeEnvEvento s(c.nfe, c.eventos);
    const std::string falha = test::FalhaDe([&] { s.Executar(); });
    // The batch's own schema takes any detail; the detail's schema refuses it.
    EXPECT_NE(falha.find("Falha na validação dos dados do Evento: "), std::string::npos) << falha;
    EXPECT_NE(falha.find("xJust"), std::string::npos) << falha;

    Componente semTipo;
    semTipo.Evento(teNaoMapeado, Chave());
    TNFeEnvEvento t(semTipo.nfe, semTipo.eventos);
    EXPECT_NE(test::FalhaDe([&] { t.Executar(); }).find("Falha na validação da Mensagem do Evento: "), std::string::npos);
    EXPECT_TRUE(c.sefaz.Pedidos().empty());
    EXPECT_TRUE(semTipo.sefaz.Pedidos().empty());
}

}  // namespace vantre
