// The generator against the loopback authority: authorisation with its status write and stock,
// rejection, a send whose answer never comes, a duplicate under another key, cancellation with
// its batch and the stock reversed once, voiding; what the authority received valid against its
// schemas.

#include "invoices/uGeradorNFe.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "NFeBancoTeste.h"
#include "invoices/CartaCorrecaoNFe.h"
#include "invoices/TotaisNotaSaida.h"

namespace vantre {
namespace {

// Takes one stored outgoing invoice through sending, consulting, cancelling, correcting and
// exporting, and checks both what the authority received and what the database kept. The fixture
// writes the same one-line invoice of 30.00 before each of its tests, and a test makes a new
// generator for every operation. The invoice row, the stock and the loopback authority outlive
// those generators, so a later step in a test depends on what an earlier one left there. Failures
// and settings have to be put in place before the call that meets them.
class GeradorNFe : public test::NFeBancoTeste {
protected:
    int nota = 0;
    void SetUp() override {
        NFeBancoTeste::SetUp();
        nota = Nota(301, 1, "5102");
        ItemNotaSaida l;
        // 3 units at 10.00 give the 30.00 that the totals start from and that the single
        // instalment is worth; a change to quantity or price has to be carried to both, and the
        // quantity also to the stock figures of 97 below.
        l.id_nota_saida = nota, l.id_empresa = 1, l.item = 1, l.id_material = 1, l.cfop = "5102", l.unidade = "UN";
        l.quantidade = 3, l.valor_unitario = 10, l.icms_aliq = 18, l.cst_pis = 1, l.cst_cofins = 1;
        ContextoItemNotaSaida ctx{3, {}};
        CalcularItemNotaSaida(l, ctx);
        GravarItemNotaSaida(l);
        TotaisNotaSaida t;
        t.valor_produtos = 30;
        AtualizaTotalNota(1, nota, t);
        GravarTotaisNotaSaida(1, nota, t);
        Sql("insert into nota_saida_duplicata (id_nota_saida, id_empresa, item, numero_duplicata, data_vencimento,"
            " valor, b_entrada) values (" + std::to_string(nota) + ", 1, 1, '001', '2024-06-13', 30, true)");
    }
    // A new generator per operation means codigoRet, mensagem, ChaveWs and the file names a test
    // reads can only come from that operation. All of them are built on amb->cfg, which is how a
    // setting written by a test reaches the next generator.
    std::unique_ptr<TGerarNFe> Gerador() {
        auto g = std::make_unique<TGerarNFe>(amb->cfg);
        // The limit is kept short because the lost-answer test has to wait for it to run out.
        g->Componente().Configuracoes().WebServices().SetTimeOut(1500);
        g->id_usuario = 7;
        return g;
    }
    // The name is pasted into the query and its value cast to text, so booleans read as true or
    // false. Null and an empty string both come back as "", and a test cannot tell them apart
    // through here.
    std::string Campo(const std::string& c) {
        return Texto("select coalesce(" + c + "::text, '') from nota_saida where id_nota_saida=" + std::to_string(nota));
    }
    double Estoque() { return Valor("select quantidade from setor_estoque_material where id_material=1 and id_setor=1"); }
};

TEST_F(GeradorNFe, AuthorisationWritesTheStatusAndMovesStockOnlyWhenAsked) {
    {
        auto g = Gerador();  // without the setting, stock does not move
        EXPECT_TRUE(g->Autorizar(opNfeNormal, nota, 1));
        EXPECT_EQ(g->codigoRet, 100);
    }
    EXPECT_EQ(Campo("id_situacao"), "11");
    EXPECT_EQ(Campo("cstat"), "100");
    // This exact code is expected again in the lost-answer and duplicate tests, so all three need
    // the draw of the code to be predictable.
    EXPECT_EQ(Campo("cnumero"), "30571496");
    EXPECT_EQ(Campo("chave_autorizacao").size(), 44u);
    EXPECT_TRUE(amb->sefaz.Autorizada(Campo("chave_autorizacao")));
    // What is stored is the processed document, the invoice together with its protocol, which is
    // why it is checked against the procNFe schema and not the one for a bare invoice.
    EXPECT_NE(Campo("xml").find("<nfeProc"), std::string::npos);
    EXPECT_NE(Campo("xml").find("<infNFe versao=\"4.00\""), std::string::npos);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(Campo("xml"), "procNFe_v4.00.xsd"), "");
    EXPECT_EQ(Campo("baixou_estoque"), "false");
    EXPECT_DOUBLE_EQ(Estoque(), 100);

    // A second invoice with the setting off moves its lines out once.
    GravaLogicoXML("ckNaoBaixarEstoqueNFe", false, amb->cfg);
    // The row goes back to unsent under number 302. The authority already holds 301, so sending
    // that number again would exercise the duplicate path instead of a second authorisation.
    Sql("update nota_saida set id_situacao=0, cstat=null, cnumero=0, numero=302, xml=null where id_nota_saida=" +
        std::to_string(nota));
    {
        auto g = Gerador();
        EXPECT_TRUE(g->Autorizar(opNfeNormal, nota, 1));
    }
    EXPECT_EQ(Campo("baixou_estoque"), "true");
    EXPECT_DOUBLE_EQ(Estoque(), 97);
    // One movement in all: the first authorisation, made without the setting, left none behind.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_material=1"), 1);
    // A consult of the authorised invoice writes nothing new and moves nothing again.
    {
        auto g = Gerador();
        EXPECT_TRUE(g->Consultar(nota, 1));
        EXPECT_EQ(g->codigoRet, 100);
    }
    // 94 here would mean the consult had taken the 3 units out a second time.
    EXPECT_DOUBLE_EQ(Estoque(), 97);
}

TEST_F(GeradorNFe, ARejectionRaisesAndWritesNothing) {
    amb->sefaz.StatusDasNotas({228});
    auto g = Gerador();
    EXPECT_ANY_THROW(g->Autorizar(opNfeNormal, nota, 1));
    // A code was drawn to build the refused document, yet the row keeps cnumero 0 and its unsent
    // status: nothing of a rejected attempt is stored.
    EXPECT_EQ(Campo("id_situacao"), "0");
    EXPECT_EQ(Campo("cnumero"), "0");
    EXPECT_EQ(Campo("xml"), "");
}

// A workstation that kept an older layout index: the invoice is refused before anything is built,
// with the setting and its page named; nothing reaches the authority.
TEST_F(GeradorNFe, AnOlderStoredLayoutIsRefusedBeforeAnythingIsBuilt) {
    // Index 0 is the one the message below reports as version 2.00.
    GravaNumeroXML("CBNFCEVERSAODF", 0, amb->cfg);
    auto g = Gerador();
    std::string erro;
    try {
        g->Autorizar(opNfeNormal, nota, 1);
    } catch (const std::exception& e) {
        erro = e.what();
    }
    EXPECT_EQ(erro.rfind("A versão do documento fiscal configurada nesta estação (2.00) não é aceita pela SEFAZ", 0), 0u)
        << erro;
    EXPECT_NE(erro.find("página \"NFE / NFCe\""), std::string::npos);
    EXPECT_TRUE(amb->sefaz.Pedidos().empty());
    EXPECT_EQ(Campo("id_situacao"), "0");
    EXPECT_EQ(Campo("cnumero"), "0");
}

TEST_F(GeradorNFe, AnAnswerThatNeverComesLeavesTheInvoiceSentAndPending) {
    // The failure is set under both names, so the answer is lost whichever of the two the send is
    // matched by.
    amb->sefaz.Falha("nfeAutorizacaoLote", {test::SefazFalha::AutorizarEPerder, true, 4000});
    amb->sefaz.Falha("enviNFe", {test::SefazFalha::AutorizarEPerder, true, 4000});
    auto g = Gerador();
    g->Autorizar(opNfeNormal, nota, 1);
    EXPECT_EQ(g->codigoRet, 103);
    // Unlike a rejection, a lost answer does not raise and does keep cnumero. The code is part of
    // the access key, and the authority may already hold the invoice under that key, so dropping
    // it would lose the way back to it.
    EXPECT_EQ(Campo("id_situacao"), "12");
    EXPECT_EQ(Campo("cstat"), "103");
    EXPECT_EQ(Campo("cnumero"), "30571496");
    // No protocol: the dates are the issue time of the build.
    EXPECT_EQ(Campo("data_emissao"), "2024-06-13 10:07:35");
    EXPECT_EQ(Campo("data_saida"), "2024-06-13 10:07:35");
}

TEST_F(GeradorNFe, ADuplicateUnderAnotherKeyIsRebuiltWithTheAuthoritysCodeAndConsulted) {
    {
        auto g = Gerador();
        g->Autorizar(opNfeNormal, nota, 1);
    }
    const std::string chave = Campo("chave_autorizacao");
    // The row lost its outcome (an older copy): the next send draws another code for the same number.
    Sql("update nota_saida set id_situacao=0, cstat=null, cnumero=0, xml=null, chave_autorizacao=null"
        " where id_nota_saida=" + std::to_string(nota));
    // The same number with another code makes another key, which the authority answers as a
    // duplicate. The source of codes belongs to the class and not to one generator, so it is
    // replaced before the send that draws from it.
    TGerarNFe::DefineGeradorCodigo([](int64_t) { return 87654321; });
    auto g = Gerador();
    g->Autorizar(opNfeNormal, nota, 1);
    EXPECT_EQ(g->ChaveWs, chave);
    EXPECT_EQ(g->codigoRet, 100);
    EXPECT_EQ(Campo("id_situacao"), "11");
    // The row ends with the code of the first send, not the 87654321 drawn for the second, so
    // code, key and stored document agree with what the authority authorised.
    EXPECT_EQ(Campo("cnumero"), "30571496");
    EXPECT_EQ(Campo("chave_autorizacao"), chave);
    EXPECT_NE(Campo("xml").find("<Signature"), std::string::npos);
    EXPECT_NE(Campo("xml").find("<protNFe"), std::string::npos);
}

TEST_F(GeradorNFe, CancellationUsesItsBatchAndReversesTheStockOnce) {
    // The setting is worded in the negative: false is what lets the authorisation take stock out,
    // and without it the cancellation would have nothing to give back.
    GravaLogicoXML("ckNaoBaixarEstoqueNFe", false, amb->cfg);
    {
        auto g = Gerador();
        g->Autorizar(opNfeNormal, nota, 1);
    }
    EXPECT_DOUBLE_EQ(Estoque(), 97);
    {
        auto g = Gerador();
        EXPECT_TRUE(g->Cancelar(nota, 1, "Cliente desistiu da compra apos a emissao"));
        EXPECT_EQ(g->codigoRet, 135);
    }
    EXPECT_EQ(Campo("id_situacao"), "2");
    EXPECT_EQ(Campo("cstat"), "135");
    EXPECT_FALSE(Campo("chave_cancelamento").empty());
    EXPECT_FALSE(Campo("xml_evento").empty());
    EXPECT_DOUBLE_EQ(Estoque(), 100);
    const auto eventos = amb->sefaz.Pedidos("envEvento");
    ASSERT_EQ(eventos.size(), 1u);
    // The batch number comes from the moment of sending; the last test of the file gets the same
    // 4110735 for 10:07:35 on 13 June 2024, so this line needs the clock held there.
    EXPECT_NE(eventos[0].Mensagem.find("<idLote>4110735</idLote>"), std::string::npos);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(eventos[0].Mensagem, "envEventoCancNFe_v1.00.xsd"), "");
    // A consult of the cancelled invoice does not move stock again.
    {
        auto g = Gerador();
        g->Consultar(nota, 1);
        EXPECT_TRUE(g->Cancelado);
    }
    EXPECT_DOUBLE_EQ(Estoque(), 100);
    // The reversal is a second movement beside the first, which stays on record: 100 - 3 + 3 =
    // 100.
    EXPECT_EQ(Inteiro("select count(*) from movimentoestoque where id_material=1"), 2);
}

TEST_F(GeradorNFe, VoidingSendsTheRangeAndReportsFailuresThroughItsResult) {
    auto g = Gerador();
    // After the reason come the year, the model, the series and the first and last numbers: 400 to
    // 405 of series 1.
    EXPECT_TRUE(g->Inutilizar("Numeracao pulada por falha do sistema", 24, 55, 1, 400, 405));
    const auto pedidos = amb->sefaz.Pedidos("inutNFe");
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(test::SefazTestServer::ValidarSchema(pedidos[0].Mensagem, "inutNFe_v4.00.xsd"), "");
    // The same range again is refused by the authority: false with its text.
    auto h = Gerador();
    EXPECT_FALSE(h->Inutilizar("Numeracao pulada por falha do sistema", 24, 55, 1, 400, 405));
    // Callers have to test the result here: Autorizar raises on a rejection, while a refused
    // voiding returns false with codigoRet -1 and the reason in mensagem.
    EXPECT_EQ(h->codigoRet, -1);
    EXPECT_FALSE(h->mensagem.empty());
}

TEST_F(GeradorNFe, CorrectionLettersTakeTheNextSequence) {
    {
        auto g = Gerador();
        g->Autorizar(opNfeNormal, nota, 1);
    }
    const std::string pasta = uGeradorNFe::TNFe::PastaNFe("NFeCorrecao");
    for (int esperado : {1, 2}) {
        auto g = Gerador();
        // The text goes in with spaces at both ends and is stored without them. The sequence
        // returned has to match the one written on the invoice, since the next letter continues
        // from it.
        EXPECT_EQ(EmitirCartaCorrecaoNFe(g->Componente(), nota, 1, "11222333000181",
                                         "  Correcao do endereco de entrega numero " + std::to_string(esperado) + " ",
                                         pasta),
                  esperado);
        EXPECT_EQ(Campo("carta_correcao_sequencial"), std::to_string(esperado));
    }
    // The row holds only the latest letter's text; both letters are found among the authority's
    // requests.
    EXPECT_EQ(Campo("carta_correcao"), "Correcao do endereco de entrega numero 2");
    const auto eventos = amb->sefaz.Pedidos("envEvento");
    ASSERT_EQ(eventos.size(), 2u);
    for (const auto& e : eventos) EXPECT_EQ(test::SefazTestServer::ValidarSchema(e.Mensagem, "envCCe_v1.00.xsd"), "");
    EXPECT_NE(eventos[1].Mensagem.find("<nSeqEvento>2</nSeqEvento>"), std::string::npos);

    // An invoice the authority does not know: the answer's code and reason, nothing stored.
    Sql("update nota_saida set chave_autorizacao='35240611222333000181550010000009991305714960' where"
        " id_nota_saida=" + std::to_string(nota));
    auto g = Gerador();
    EXPECT_ANY_THROW(EmitirCartaCorrecaoNFe(g->Componente(), nota, 1, "11222333000181",
                                            "Correcao do endereco de entrega", pasta));
    // The refused letter does not use up sequence 3.
    EXPECT_EQ(Campo("carta_correcao_sequencial"), "2");
}

TEST_F(GeradorNFe, ExportsTheXmlAndTheDanfePdfOfAnInvoice) {
    // Not yet sent: the document is built from the tables, without sending.
    const std::string pasta = amb->pasta.File("exportacao");
    std::filesystem::create_directories(pasta);
    {
        auto g = Gerador();
        EXPECT_TRUE(g->ExmportaXMLPDF(nota, 1, pasta));
        EXPECT_EQ(test::LerArquivo(g->NomeArqPDF).substr(0, 5), "%PDF-");
        EXPECT_NE(test::LerArquivo(g->NomeArqXML).find("<infNFe"), std::string::npos);
    }
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 0);
    EXPECT_EQ(Campo("id_situacao"), "0");
    // Authorised: the stored document, named by its key.
    {
        auto g = Gerador();
        g->Autorizar(opNfeNormal, nota, 1);
    }
    auto g = Gerador();
    EXPECT_TRUE(g->ExmportaXMLPDF(nota, 1, pasta));
    EXPECT_EQ(std::filesystem::path(g->NomeArqXML).filename().string(), Campo("chave_autorizacao") + "-nfe.xml");
    // The protocol is in the file only because the export now writes the stored document; the
    // earlier export, built from the tables, was made before there was one.
    EXPECT_NE(test::LerArquivo(g->NomeArqXML).find("<protNFe"), std::string::npos);
    EXPECT_EQ(std::filesystem::path(g->NomeArqPDF).filename().string(), Campo("chave_autorizacao") + "-nfe.pdf");
}

TEST(LoteCancelamentoNFe, TakesTheDigitsOfTheMoment) {
    EXPECT_EQ(LoteCancelamentoNFe(EncodeDateTime(2024, 6, 13, 10, 7, 35)), 4110735);
    // The key is read from the chNFe mark inside the authority's reason, and a reason without that
    // mark gives an empty string instead of an error.
    EXPECT_EQ(ChaveDoMotivo("Rejeicao: Duplicidade de NF-e [chNFe:35240611222333000181550010000003011123456789]"),
              "35240611222333000181550010000003011123456789");
    EXPECT_EQ(ChaveDoMotivo("Rejeicao: outra"), "");
}

}  // namespace
}  // namespace vantre
