// The request sent and consulted at the loopback authority: authorised, lost in a time-out or a
// server failure (the results still filled for the sale's record), recorded as sent without an
// answer, offline and sent later, consulted.

#include <gtest/gtest.h>

#include <functional>

#include "VendaNFCeTeste.h"
#include "base/Exception.h"

namespace vantre {
namespace {

using test::Grupo;
using test::SefazFalha;
using test::SefazTestServer;
using test::Tag;

// Turns the outcome of a call into text, either the exception's message or a fixed marker, so a
// test can compare success and failure alike. Anything not derived from std::exception passes
// through.
std::string Falha(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(sem falha)";
}

// Every test starts with sale 1 recorded, the one Preenche turns into a request.
class TransmissaoNFCe : public test::VendaNFCeTeste {
protected:
    void SetUp() override {
        VendaNFCeTeste::SetUp();
        Venda(1, {{1, 2, 31.50}, {2, 1, 6.00}}, 1.50);
    }
};

TEST_F(TransmissaoNFCe, AutorizadaComProtocoloEAvisoAntesDoEnvio) {
    AutorizarNFCe r;
    Preenche(r, 1);
    std::vector<std::pair<std::string, std::string>> avisos;
    // The check inside the hook proves the order: it runs while the authority's list is still
    // empty, so a caller can record the key and document before they leave.
    r.OnAntesDeEnviar = [&](const std::string& chave, const std::string& xml) {
        // Nothing reached the authority yet.
        EXPECT_EQ(Amb().sefaz.Pedidos("enviNFe").size(), 0u);
        avisos.emplace_back(chave, xml);
    };
    ASSERT_TRUE(r.transmitir(opNfceNormal));
    EXPECT_EQ(r.codigoRet, 100);
    EXPECT_EQ(r.SituacaoNFCe(), stNfceAutorizada);
    ASSERT_EQ(r.Chave.size(), 44u);
    EXPECT_TRUE(Amb().sefaz.Autorizada(r.Chave));
    EXPECT_EQ(r.NProt.size(), 15u);
    EXPECT_NE(r.DhEmi.Value, 0);
    EXPECT_EQ(r.mensagem, "Motivo: " + r.Motivo + "\r\nMensagem: " + r.Motivo + "(100)\r\nProtocolo: " + r.NProt);
    EXPECT_EQ(SefazTestServer::ValidarSchema(r.xml, "procNFe_v4.00.xsd"), "");
    // The first digest comes from the authority's protocol and the second from the signature, so
    // equality ties the protocol to this very document.
    EXPECT_EQ(Tag(r.xml, "digVal"), Tag(r.xml, "DigestValue"));

    // The hook saw exactly what was sent: the key and the signed document with its QR code.
    ASSERT_EQ(avisos.size(), 1u);
    EXPECT_EQ(avisos[0].first, r.Chave);
    const std::string enviado = Amb().sefaz.Pedidos("enviNFe").at(0).Mensagem;
    // The document is compared through its digest and signature, not as whole text, since the
    // batch wraps it in its own envelope.
    const std::string nfe = Grupo(avisos[0].second, "NFe");
    ASSERT_NE(nfe, "");
    EXPECT_NE(nfe.find("<qrCode>"), std::string::npos);
    EXPECT_NE(enviado.find(Tag(nfe, "DigestValue")), std::string::npos);
    EXPECT_NE(enviado.find(Tag(nfe, "SignatureValue")), std::string::npos);
    // Sent as one synchronous batch.
    EXPECT_EQ(Tag(enviado, "indSinc"), "1");
}

// When sending throws, the key and signed document must already be in the object, because they are
// all that later steps have to work with.
TEST_F(TransmissaoNFCe, FalhaDoServidorOuTempoEsgotadoDeixaChaveEXmlParaORegistro) {
    for (const SefazFalha falha : {SefazFalha::Http500, SefazFalha::Http503, SefazFalha::AutorizarEPerder}) {
        SCOPED_TRACE(int(falha));
        // Run by hand so that each kind of failure meets a fresh authority and a fresh sale 1. The
        // order matters, as the framework has already run SetUp once and will run the last
        // TearDown itself.
        TearDown();
        SetUp();
        // Held beyond the 5 s the component waits.
        Amb().sefaz.Falha("enviNFe", {falha, false, 6500});
        AutorizarNFCe r;
        Preenche(r, 1);
        const std::string msg = Falha([&] { r.transmitir(opNfceNormal); });
        EXPECT_NE(msg, "(sem falha)");
        EXPECT_NE(r.codigoRet, 100);
        ASSERT_EQ(r.Chave.size(), 44u);
        EXPECT_NE(r.xml.find("<Signature"), std::string::npos);
        EXPECT_NE(r.xml.find("<qrCode>"), std::string::npos);
        const std::string chave = r.Chave, digest = Tag(r.xml, "DigestValue");

        // Recorded as sent without an answer: the same document.
        AutorizarNFCe semRetorno;
        // Only the document is handed over, so the key checked below has to be read out of it.
        semRetorno.xml = r.xml;
        ASSERT_TRUE(semRetorno.transmitir(opNfceEnviada));
        EXPECT_EQ(semRetorno.codigoRet, 103);
        EXPECT_EQ(semRetorno.Motivo, "Sem Retorno");
        EXPECT_EQ(semRetorno.NProt, "000000000");
        EXPECT_EQ(semRetorno.Chave, chave);
        EXPECT_EQ(semRetorno.mensagem, "Motivo: Sem Retorno\r\nMensagem: Enviado(103)\r\nProtocolo: 000000000");

        // Consulted: authorised when the authority kept it, else unknown (217).
        AutorizarNFCe consulta;
        consulta.xml = r.xml;
        ASSERT_EQ(Falha([&] { consulta.consultar(); }), "(sem falha)");
        // Here the authority did authorise and only the answer was lost, so consulting recovers
        // code 100 and a protocol of 15 characters. After the two server errors it has no such
        // document, and the placeholder of nine zeros stays.
        if (falha == SefazFalha::AutorizarEPerder) {
            EXPECT_EQ(consulta.codigoRet, 100);
            EXPECT_EQ(consulta.Chave, chave);
            EXPECT_EQ(consulta.NProt.size(), 15u);
            EXPECT_EQ(Tag(consulta.xml, "digVal"), digest);
        } else {
            EXPECT_EQ(consulta.codigoRet, 217);
            EXPECT_EQ(consulta.SituacaoNFCe(), stNfceNaoAutorizada);
            EXPECT_EQ(consulta.Chave, chave);
            EXPECT_EQ(consulta.NProt, "000000000");
            EXPECT_EQ(consulta.Recibo, "000000000");
        }
    }
}

// The document is signed once, when the sale is made offline. Sending it later must not rebuild
// it, or the digest and QR code already printed would no longer match.
TEST_F(TransmissaoNFCe, OffLineEnviadaDepoisComOMesmoDigest) {
    AutorizarNFCe offline;
    Preenche(offline, 1);
    ASSERT_TRUE(offline.transmitir(opNfceOffLine));
    EXPECT_EQ(offline.codigoRet, 107);
    EXPECT_EQ(offline.Motivo, "Off Line");
    EXPECT_EQ(offline.mensagem, "Motivo: Off Line\r\nMensagem: Não enviado(107)\r\nProtocolo: 000000000");
    EXPECT_EQ(Amb().sefaz.Pedidos().size(), 0u);
    // Kept in the contingency folder.
    EXPECT_FALSE(test::Arquivos(Amb().pasta.File("NFCe/NFCeContingencia")).empty());

    AutorizarNFCe envio;
    // A new object with nothing but the stored document, as when the sending happens long after
    // the sale.
    envio.xml = offline.xml;
    int avisos = 0;
    envio.OnAntesDeEnviar = [&](const std::string& chave, const std::string&) {
        EXPECT_EQ(chave, offline.Chave);
        ++avisos;
    };
    ASSERT_TRUE(envio.transmitir(opNfceOffLineEnviar));
    // The hook serves this operation as well, once per sending.
    EXPECT_EQ(avisos, 1);
    EXPECT_EQ(envio.codigoRet, 100);
    EXPECT_EQ(envio.Chave, offline.Chave);
    EXPECT_EQ(Tag(envio.xml, "tpEmis"), "9");
    // The receipt printed offline carries the digest the authority registered.
    EXPECT_EQ(Tag(envio.xml, "digVal"), Tag(offline.xml, "DigestValue"));
    EXPECT_EQ(Tag(envio.xml, "qrCode"), Tag(offline.xml, "qrCode"));
}

TEST_F(TransmissaoNFCe, ConsultaComDigestDiferenteEhDita) {
    AutorizarNFCe r;
    Preenche(r, 1);
    ASSERT_TRUE(r.transmitir(opNfceNormal));
    const std::string digest = Tag(r.xml, "DigestValue");
    std::string outro = r.xml;
    // Only the first occurrence of the digest changes and the key stays as it was, so the
    // authority still finds the document and the difference shows up in the comparison.
    outro.replace(outro.find(digest), digest.size(), "AAAAAAAAAAAAAAAAAAAAAAAAAAA=");

    AutorizarNFCe consulta;
    consulta.xml = outro;
    const std::string msg = Falha([&] { consulta.consultar(); });
    EXPECT_NE(msg.find("DigestValue do documento " + r.Chave + " não confere."), std::string::npos) << msg;
    // The key is filled in even though the consultation threw.
    EXPECT_EQ(consulta.Chave, r.Chave);
}

// All three operations start from a stored document, and with none they must stop before any
// request. The same object serves for each, as a failed call leaves its document empty.
TEST_F(TransmissaoNFCe, SemDocumentoGuardadoNadaEhEnviado) {
    AutorizarNFCe r;
    EXPECT_EQ(Falha([&] { r.transmitir(opNfceOffLineEnviar); }), "XML Não encontrado");
    EXPECT_EQ(Falha([&] { r.transmitir(opNfceEnviada); }), "XML Não encontrado");
    EXPECT_EQ(Falha([&] { r.consultar(); }), "XML Não encontrado");
    EXPECT_EQ(Amb().sefaz.Pedidos().size(), 0u);
}

}  // namespace
}  // namespace vantre
