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
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/transport/DFeExceptions.h"
#include "fiscal/transport/component/CartaCorrecao.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "fiscal/transport/services/NFeEnvEvento.h"
#include "fiscal/transport/services/WebServices.h"
#include "fiscal/transport/tests/ComponenteNFeTeste.h"
#include "fiscal/transport/tests/XmlSecTeste.h"

namespace vantre {
namespace {

// Tests build events in a collection, send them through TNFeEnvEvento or through the component's
// own entry points, and read the results from that same collection, where each answer is written
// back. AutoridadeEventos plays the authority: it parses the batch, checks every detail and
// answers event by event. Componente joins it to the loopback server, while one test places it
// behind an integrator instead. Keys come from this function with fixed values, so equal arguments
// give the same key in the event, the note and the expected file name.
std::string Chave(int modelo = 55, int cUF = 35) {
    return GerarChaveAcesso(cUF, EncodeDate(2026, 12, 10), "11222333000181", modelo, 1, 321, 1, 11223344);
}

// The loopback's envEvento: each event checked against its detail schema; 135 per event, 573 for a
// key, type and sequence already registered, or the status scripted for the next events.
struct AutoridadeEventos {
    // Key, type and sequence joined, kept as long as this object lives, so repeats are noticed
    // across batches too.
    std::set<std::string> registrados;
    // One status is taken from the front per event; when the list runs out, the registry decides
    // again.
    std::deque<int> roteiro;
    std::vector<std::string> errosDetalhe;
    // Grows by one per registered event, so the first protocol handed out ends in 500 and no two
    // are equal.
    long long protocolo = 135260000000500;

    std::string Responder(const test::SefazPedido& p) {
        TDAZaXmlDocument d;
        d.LoadFromXml(p.Mensagem);
        std::string r = "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>" +
                        d.Root().Child("idLote").Content() +
                        "</idLote><tpAmb>2</tpAmb><verAplic>SP_EVENTOS</verAplic><cOrgao>35</cOrgao><cStat>128"
                        "</cStat><xMotivo>Lote de evento processado</xMotivo>";
        // Answers are written in the order of the batch, one for each event, repeating key, type
        // and sequence so that the sender can pair them.
        for (const TDAZaXmlNode& ev : d.Root().Children("evento")) {
            const TDAZaXmlNode inf = ev.Child("infEvento");
            const std::string chave = inf.Child("chNFe").Content(), tipo = inf.Child("tpEvento").Content(),
                              seq = inf.Child("nSeqEvento").Content();
            const TDAZaXmlNode det = inf.Child("detEvento");
            // The schema's name is built from the type: a cancellation, 110111, is checked against
            // e110111_v1.00.xsd.
            const std::string erro = test::SefazTestServer::ValidarSchema(det.OuterXml(), "e" + tipo + "_v1.00.xsd");
            // A fault is recorded without changing the answer, so a test that cares must look at
            // errosDetalhe itself.
            if (!erro.empty()) errosDetalhe.push_back(erro);
            int cStat = 135;
            // A scripted status bypasses the registry: an event answered this way is not
            // remembered, even with 135. Without a script, a failed insert means the combination
            // was seen before and gives 573.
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
            // A rejected event gets no protocol, and the counter does not move for it.
            if (cStat == 135) r += "<nProt>" + std::to_string(protocolo++) + "</nProt>";
            r += "</infEvento></retEvento>";
        }
        return r + "</retEnvEvento>";
    }
};

struct Componente : test::ComponenteNFeTeste {
    AutoridadeEventos autoridade;
    // The service works on this collection directly, so the results appear here after Executar. It
    // is separate from the component's own EventoNFe().
    TEventoNFe eventos;

    explicit Componente(TpcnModeloDF modelo = moNFe) : ComponenteNFeTeste(modelo) {
        sefaz.Registrar("envEvento", "envEvento_v1.00.xsd",
                        [this](const test::SefazPedido& p) { return autoridade.Responder(p); });
    }

    // Fills what the events have in common; the caller adds the detail its type needs. The
    // returned reference points into the collection and must not be used after Clear.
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
    // 128 says that the batch was processed, not that its event was accepted; that is told by the
    // event's own 135 below.
    EXPECT_EQ(s.cStat, 128);
    // The text after << is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(c.autoridade.errosDetalhe.empty()) << c.autoridade.errosDetalhe.front();

    const auto pedidos = c.sefaz.Pedidos("envEvento");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].ErroSchema, "");
    // The server's path begins with the original host, so this checks the chosen address and its
    // service path together.
    EXPECT_EQ(pedidos[0].Http.Path, "/homologacao.nfe.fazenda.sp.gov.br/ws/nferecepcaoevento4.asmx");
    const std::string& r = pedidos[0].Mensagem;
    // One signature, the event's, in its own default namespace as signed.
    const std::string assinatura = "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">";
    EXPECT_NE(r.find(assinatura), std::string::npos) << r;
    // First and last occurrence being at the same position proves that there is exactly one
    // signature.
    EXPECT_EQ(r.find(assinatura), r.rfind(assinatura));
    // A "default:" prefix would change the signed form of the XML, and the signature would no
    // longer match it.
    EXPECT_EQ(r.find("default:"), std::string::npos);

    const TRetInfEvento& ret = c.eventos.Evento[0].RetInfEvento;
    EXPECT_EQ(ret.cStat, 135);
    EXPECT_EQ(ret.nProt, "135260000000500");
    ASSERT_FALSE(ret.NomeArquivo.empty());
    // The name repeats the event's Id: type, key and the sequence in two digits.
    EXPECT_TRUE(ret.NomeArquivo.ends_with("110111" + Chave() + "01-procEventoNFe.xml")) << ret.NomeArquivo;
    const std::string proc = test::LerArquivoTeste(ret.NomeArquivo);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(proc, "procEventoNFe_v1.00.xsd"), "");
    // The verifier is told which element carries the Id the signature refers to. Reading the saved
    // file, not the memory, shows that writing it left the signed bytes intact.
    EXPECT_TRUE(test::XmlSecAceita(proc, "http://www.portalfiscal.inf.br/nfe:infEvento"));
    EXPECT_FALSE(ret.XML.empty());
}

// An NFC-e cancelled through the MF-e integrator carries the cancelled note's own parameters (the
// loaded note of the event's key, not the first one loaded); another event carries none.
TEST(EnvEvento, CancelamentoPeloIntegradorLevaOsDadosDaNFCe) {
    Componente c(moNFCe);
    test::IntegradorRoteirizado integrador([&](const std::string& envelope) {
        test::SefazPedido p;
        // The batch is cut out of the integrator's envelope and given to the same authority. The
        // closing tag is 12 characters long, which the cut adds so that the XML stays complete.
        const size_t de = envelope.find("<envEvento"), ate = envelope.find("</envEvento>");
        if (de != std::string::npos && ate != std::string::npos)
            p.Mensagem = envelope.substr(de, ate + 12 - de);
        return c.autoridade.Responder(p);
    });
    c.nfe.SetIntegrador(&integrador);
    const std::string chave = Chave(65);
    // The note that is not being cancelled is loaded first and has another state and value, so
    // taking the first note would send 10.00 and the wrong key.
    for (const auto& [id, valor] : {std::pair{Chave(65, 23), 10.0}, std::pair{chave, 43.5}}) {
        NotaFiscal& n = c.nfe.NotasFiscais().Add();
        test::MontarNFCeSimples(n.NFe());
        // The event is matched with its note through this identifier, which is the key after the
        // prefix "NFe".
        n.NFe().infNFe.ID = "NFe" + id;
        n.NFe().Ide.dEmi = EncodeDateTime(2026, 12, 10, 18, 5, 9);
        n.NFe().Total.ICMSTot.vNF = valor;
    }
    auto& ev = c.Evento(teCancelamento, chave);
    ev.InfEvento.detEvento.nProt = "135260000000001";
    ev.InfEvento.detEvento.xJust = "Cliente desistiu da compra";
    TNFeEnvEvento s(c.nfe, c.eventos);
    s.idLote = 5;
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(c.eventos.Evento[0].RetInfEvento.cStat, 135);
    ASSERT_EQ(integrador.Enviados.size(), 1u);
    EXPECT_EQ(integrador.Metodos[0], "HRecepcaoEvento");
    const TParametrosIntegrador& p = integrador.Enviados[0];
    EXPECT_EQ(p.Valor("versaoDados"), "4.00");
    EXPECT_EQ(p.Valor("NumeroNFCe"), chave);
    // The emission time is sent as fourteen digits without separators: 10 December 2026 at
    // 18:05:09.
    EXPECT_EQ(p.Valor("DataHoraNFCeGerado"), "20261210180509");
    // The value has a point and two decimals, so 43.5 is sent as 43.50.
    EXPECT_EQ(p.Valor("ValorNFCe"), "43.50");
    // With an integrator set, the batch goes through it alone and the web service receives no
    // request.
    EXPECT_TRUE(c.sefaz.Pedidos().empty());

    // Clearing the collection ends the use of ev, which referred to an item in it.
    c.eventos.Evento.Clear();
    auto& carta = c.Evento(teCCe, chave, 2);
    carta.InfEvento.detEvento.xCorrecao = "Correcao do endereco do cliente";
    carta.InfEvento.detEvento.SetxCondUso("");
    TNFeEnvEvento cce(c.nfe, c.eventos);
    cce.idLote = 6;
    ASSERT_TRUE(cce.Executar()) << cce.Msg;
    ASSERT_EQ(integrador.Enviados.size(), 2u);
    // The same note is still loaded, so the empty value comes from the event's type and not from a
    // missing note.
    EXPECT_EQ(integrador.Enviados[1].Valor("NumeroNFCe"), "");
}

TEST(EnvEvento, DuasCartasUmaRejeitadaSemDocumento) {
    Componente c;
    // Two letters for one note need different sequences, since key, type and sequence identify an
    // event.
    for (int seq : {1, 2}) {
        auto& ev = c.Evento(teCCe, Chave(), seq);
        ev.InfEvento.detEvento.xCorrecao = "Correcao numero " + std::to_string(seq) + " do endereco";
        ev.InfEvento.detEvento.SetxCondUso("");
    }
    // The second letter is no repeat; the script forces its 573 so that one batch holds an
    // accepted and a rejected event.
    c.autoridade.roteiro = {135, 573};
    TNFeEnvEvento s(c.nfe, c.eventos);
    s.idLote = 7;
    // Executar reports on the batch, so it returns true with a rejected event inside; callers have
    // to look at each event's own status.
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(c.eventos.Evento[0].RetInfEvento.cStat, 135);
    EXPECT_FALSE(c.eventos.Evento[0].RetInfEvento.NomeArquivo.empty());
    EXPECT_EQ(c.eventos.Evento[1].RetInfEvento.cStat, 573);
    // A rejected event leaves no procEventoNFe, neither in memory nor on disk, so its empty fields
    // also tell it apart.
    EXPECT_TRUE(c.eventos.Evento[1].RetInfEvento.XML.empty());
    EXPECT_TRUE(c.eventos.Evento[1].RetInfEvento.NomeArquivo.empty());
}

TEST(EnvEvento, EnderecoPeloTipoDoEvento) {
    struct Caso {
        TpcnTpEvento tipo;
        // The part of the path that must appear; the slash in front of the second one ties it to
        // the start of the host name.
        std::string host;
    };
    // The key is an SP one in both cases, so an address chosen by the note's state would fail: the
    // first type belongs to the national service and the second to the SVRS.
    const Caso casos[] = {
        {teManifDestCiencia, "nfe.fazenda.gov.br/"},
        {teConcFinanceira, "/nfe-homologacao.svrs.rs.gov.br/"},
    };
    for (const Caso& k : casos) {
        Componente c;
        auto& ev = c.Evento(k.tipo, Chave());
        ev.InfEvento.detEvento.verAplic = "Vantre 1.0";
        // This type describes payments in its detail, and without them the check before sending
        // could stop the event from going out.
        if (k.tipo == teConcFinanceira) {
            auto& p = ev.InfEvento.detEvento.detPag.New();
            p.tPag = fpDinheiro;
            p.vPag = 10;
            p.dPag = EncodeDate(2026, 12, 15);
        }
        TNFeEnvEvento s(c.nfe, c.eventos);
        s.idLote = 1;
        // The outcome is ignored on purpose, since the case is about the address. A failure while
        // handling the answer must not hide the request already received.
        test::FalhaDe([&] { s.Executar(); });
        const auto pedidos = c.sefaz.Pedidos();
        ASSERT_EQ(pedidos.size(), 1u) << k.host;
        EXPECT_NE(pedidos[0].Http.Path.find(k.host), std::string::npos) << pedidos[0].Http.Path;
    }
}

TEST(EnvEvento, LoteInvalidoNaoSaiDaqui) {
    Componente c;
    auto& ev = c.Evento(teCancelamento, Chave());
    // Both fields break the detail's schema, and the message is expected to name the protocol,
    // which comes first.
    ev.InfEvento.detEvento.nProt = "123";  // not a protocol
    ev.InfEvento.detEvento.xJust = "curta";
    TNFeEnvEvento s(c.nfe, c.eventos);
    const std::string falha = test::FalhaDe([&] { s.Executar(); });
    // The batch's own schema takes any detail; the detail's schema refuses it, naming its first fault.
    EXPECT_NE(falha.find("Falha na validação dos dados do Evento: "), std::string::npos) << falha;
    EXPECT_NE(falha.find("nProt"), std::string::npos) << falha;

    Componente semTipo;
    // Without a mapped type the batch itself is invalid, so the failure comes from the earlier
    // check and has a different text from the one above.
    semTipo.Evento(teNaoMapeado, Chave());
    TNFeEnvEvento t(semTipo.nfe, semTipo.eventos);
    EXPECT_NE(test::FalhaDe([&] { t.Executar(); }).find("Falha na validação da Mensagem do Evento: "), std::string::npos);
    EXPECT_TRUE(c.sefaz.Pedidos().empty());
    EXPECT_TRUE(semTipo.sefaz.Pedidos().empty());
}

// The component's entry: at most 20 events, none refused, each event's key one of the loaded
// notes; what an event lacks is taken from its note. Nothing leaves before these checks.
TEST(EnvEvento, ComponenteConfereOLoteAntesDeEnviar) {
    Componente c;
    TEventoNFe& ev = c.nfe.EventoNFe();
    EXPECT_EQ(test::FalhaDe([&] { c.nfe.EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
    // 21 is one more than the limit. No note is loaded either, yet the message is about the
    // amount, so the count is checked before the keys.
    for (int i = 0; i < 21; ++i) {
        auto& item = ev.Evento.New();
        item.InfEvento.chNFe = Chave();
        item.InfEvento.tpEvento = teCCe;
        item.InfEvento.nSeqEvento = i + 1;
    }
    EXPECT_EQ(test::FalhaDe([&] { c.nfe.EnviarEvento(1); }),
              "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21");

    ev.Evento.Clear();
    auto& item = ev.Evento.New();
    item.InfEvento.chNFe = Chave();
    item.InfEvento.tpEvento = teCancelamento;
    item.InfEvento.dhEvento = EncodeDateTime(2026, 12, 15, 9, 30, 0);
    item.InfEvento.detEvento.xJust = "Cliente desistiu da compra";
    NotaFiscal& n = c.nfe.NotasFiscais().Add();
    test::MontarNFeNormal(n.NFe());
    // The note's key is read through NumID below, so its XML is generated first.
    n.GerarXML();
    // The case needs a loaded note whose key differs from the event's; if they were equal, the
    // refusal below could not happen.
    ASSERT_NE(n.NumID(), Chave());
    EXPECT_EQ(test::FalhaDe([&] { c.nfe.EnviarEvento(1); }), "Não existe NFe com a chave [" + Chave() + "] carregada");
    EXPECT_TRUE(c.sefaz.Pedidos().empty());

    // An empty key takes the first note's, its issuer and, for a cancellation, its protocol.
    item.InfEvento.chNFe.clear();
    // A CNPJ made of spaces counts as missing and is taken from the note's issuer.
    item.InfEvento.CNPJ = "  ";
    // The cancellation leaves its own protocol empty, so it has to come from here.
    n.NFe().procNFe.nProt = "135260000000321";
    ASSERT_TRUE(c.nfe.EnviarEvento(7)) << c.nfe.WebServices().EnvEvento().Msg;
    EXPECT_EQ(item.InfEvento.chNFe, n.NumID());
    EXPECT_EQ(item.InfEvento.CNPJ, n.NFe().Emit.CNPJCPF);
    // The test never set a sequence, and a valid event needs one, so it ends up as 1.
    EXPECT_EQ(item.InfEvento.nSeqEvento, 1);
    EXPECT_EQ(item.InfEvento.tpAmb, taHomologacao);
    EXPECT_EQ(item.InfEvento.detEvento.nProt, "135260000000321");
    EXPECT_EQ(c.nfe.WebServices().EnvEvento().idLote, 7);
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    // The protocol was already on the note, so no consultation was needed to find it.
    EXPECT_TRUE(c.sefaz.Pedidos("consSitNFe").empty());
}

// The correction letters of CartaCorrecao go out as CC-e events, without notes loaded.
TEST(EnvEvento, CartaCorrecaoPeloComponente) {
    Componente c;
    // The letter is written in the structure of CartaCorrecao, without an event type; the
    // component has to supply that when it turns the letter into an event.
    auto& cce = c.nfe.CartaCorrecao().CCe.Evento.New();
    cce.InfEvento.chNFe = Chave();
    cce.InfEvento.CNPJ = "11222333000181";
    cce.InfEvento.dhEvento = EncodeDateTime(2026, 12, 15, 9, 30, 0);
    cce.InfEvento.nSeqEvento = 2;
    cce.InfEvento.detEvento.xCorrecao = "Endereco do destinatario corrigido";
    ASSERT_TRUE(c.nfe.EnviarCartaCorrecao(9)) << c.nfe.WebServices().EnvEvento().Msg;
    // The letters are carried over into the component's event collection, and the answer is found
    // there, not in CartaCorrecao.
    ASSERT_EQ(c.nfe.EventoNFe().Evento.Count(), 1);
    const TInfEventoCollectionItem& enviado = c.nfe.EventoNFe().Evento[0];
    EXPECT_EQ(enviado.InfEvento.tpEvento, teCCe);
    EXPECT_EQ(enviado.InfEvento.nSeqEvento, 2);
    EXPECT_EQ(enviado.InfEvento.detEvento.xCorrecao, "Endereco do destinatario corrigido");
    EXPECT_EQ(enviado.RetInfEvento.cStat, 135);
    EXPECT_TRUE(c.autoridade.errosDetalhe.empty()) << c.autoridade.errosDetalhe.front();
    std::string stream;
    // The exported text must contain the correction, which shows that the stream is built from the
    // letter's content.
    ASSERT_TRUE(c.nfe.GravarStream(stream));
    EXPECT_NE(stream.find("<xCorrecao>Endereco do destinatario corrigido</xCorrecao>"), std::string::npos);
}

}  // namespace vantre
