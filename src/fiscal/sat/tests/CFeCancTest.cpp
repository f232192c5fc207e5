// The CF-e cancellation: the request to the device under layouts 0.08 and 0.06 and the full
// authorised form (golden, well-formed), read back field by field and written again, its text
// kept byte for byte, the clearing rules and the batch list.

#include <gtest/gtest.h>

#include <fstream>

#include "base/Exception.h"
#include "fiscal/sat/pcnCFeCanc.h"
#include "fiscal/sat/tests/CFeExemplos.h"
#include "support/TempFolder.h"

namespace vantre {
namespace {

// One golden case: the fixture's name in tests/data, the layout version given to the model, and
// the form, which decides both the fields MontarCFeCanc fills and the form the writer is asked
// for.
struct CasoCanc {
    const char* arquivo;
    double versao;
    bool completo;
};

class CFeCancGolden : public testing::TestWithParam<CasoCanc> {};

// Writes one case and compares it with its fixture. VANTRE_SOURCE_DIR must be set, as the
// fixture's path is built from it.
TEST_P(CFeCancGolden, WritesTheGoldenDocument) {
    const CasoCanc& caso = GetParam();
    TCFeCanc canc;
    test::MontarCFeCanc(canc, caso.versao, caso.completo);
    TCFeCancW w(canc);
    // The argument asks for the application's form, so it is the reverse of completo.
    const bool ok = w.GerarXml(!caso.completo);
    const std::string xml = w.Gerador.ArquivoFormatoXML;
    // With VANTRE_GRAVA_GOLDEN set, the fixture is rewritten from xml before it is read, so this
    // comparison proves something only in a run without that variable.
    EXPECT_EQ(xml, test::DadosTeste(caso.arquivo, &xml));
    // xmllint looks at the fixture on disk, not at xml; the equality above makes the verdict count
    // for both.
    EXPECT_TRUE(test::BemFormado(caso.arquivo));
    EXPECT_EQ(canc.GerarXML(!caso.completo), xml);
    if (!caso.completo) {
        // The streamed text is evaluated only when the check fails, so front() is not called after
        // a run without alerts.
        EXPECT_TRUE(ok) << w.Gerador.ListaDeAlertas.front();
    } else {
        // The layout's sizes of the dates (10 and 8) are longer than their forms (8 and 6), and the
        // QR-code signature is 344 characters against the layout's 441.
        EXPECT_FALSE(ok);
        // The order of the lines is part of the check. An alert quotes the whole date-time and not
        // the written form: a time alone falls on day zero of TDateTime, so 12:40:00 shows as
        // 30/12/1899 12:40:00.
        EXPECT_EQ(w.Gerador.ListaDeAlertas,
                  (std::vector<std::string>{
                      "TAG:<CFeCanc> ID:A07/dEmi(Data de emissão) - Tamanho menor que o mínimo permitido [15/12/2026 "
                      "00:00:00].",
                      "TAG:<CFeCanc> ID:A08/hEmi(Hora de emissão) - Tamanho menor que o mínimo permitido [30/12/1899 "
                      "12:40:00].",
                      "TAG:<CFeCanc><ide> ID:B07/dEmi(Data de emissão) - Tamanho menor que o mínimo permitido "
                      "[15/12/2026 00:00:00].",
                      "TAG:<CFeCanc><ide> ID:B08/hEmi(Hora de emissão) - Tamanho menor que o mínimo permitido "
                      "[30/12/1899 12:30:45].",
                      "TAG:<CFeCanc><ide> ID:B12/assinaturaQRCODE(Assinatura Digital para uso em QRCODE) - Tamanho "
                      "menor que o mínimo permitido [" +
                          test::Base64Exemplo(344) + "]."}));
    }
}

// The cases are named by position, Golden0 to Golden2, because googletest accepts no hyphen or dot
// in a parameter name; reordering them renames the tests.
INSTANTIATE_TEST_SUITE_P(Documentos, CFeCancGolden,
                         testing::Values(CasoCanc{"cfecanc-aplicacao-008.xml", 0.08, false},
                                         CasoCanc{"cfecanc-aplicacao-006-com-dest.xml", 0.06, false},
                                         CasoCanc{"cfecanc-completo.xml", 0.08, true}),
                         [](const testing::TestParamInfo<CasoCanc>& i) { return "Golden" + std::to_string(i.index); });

TEST(CFeCanc, ReadsBackEveryFieldTheWriterWrote) {
    const std::string golden = test::DadosTeste("cfecanc-completo.xml");
    TCFeCanc canc;
    canc.SetXMLString(golden);
    // These two checks could pass on the kept text alone; the field checks and the final
    // GerarXML(false) are what test the parsing.
    EXPECT_EQ(canc.XMLOriginal(), golden);
    EXPECT_EQ(canc.AsXMLString(), golden);

    TCFeCanc esperado;
    test::MontarCFeCanc(esperado, 0.08, true);
    EXPECT_EQ(canc.infCFe.ID, test::kChaveCancelamento);
    EXPECT_EQ(canc.infCFe.versao, 0.08);
    EXPECT_EQ(canc.infCFe.chCanc, esperado.infCFe.chCanc);
    EXPECT_EQ(canc.infCFe.DataHoraEmissao(), esperado.infCFe.DataHoraEmissao());
    EXPECT_EQ(canc.ide.DataHoraEmissao(), esperado.ide.DataHoraEmissao());
    // The fields agree with the key in infCFe.ID: 35, 2612 (year and month), the issuer's CNPJ,
    // 59, 900004019, 000124, 654321 and the digit 6. A change to one of them in the example needs
    // a new key.
    EXPECT_EQ(canc.ide.cUF, 35);
    EXPECT_EQ(canc.ide.cNF, 654321);
    EXPECT_EQ(canc.ide.modelo, 59);
    EXPECT_EQ(canc.ide.nserieSAT, 900004019);
    EXPECT_EQ(canc.ide.nCFe, 124);
    EXPECT_EQ(canc.ide.cDV, 6);
    EXPECT_EQ(canc.ide.CNPJ, test::kCNPJSoftwareHouse);
    EXPECT_EQ(canc.ide.signAC, esperado.ide.signAC);
    EXPECT_EQ(canc.ide.assinaturaQRCODE, esperado.ide.assinaturaQRCODE);
    EXPECT_EQ(canc.ide.numeroCaixa, 1);
    EXPECT_EQ(canc.Emit.CNPJ, test::kCNPJEmitenteSAT);
    EXPECT_EQ(canc.Emit.xNome, esperado.Emit.xNome);
    EXPECT_EQ(canc.Emit.xFant, "SABOR");
    // The example sets "7" and the document gives back "007", so a comparison with esperado would
    // fail here.
    EXPECT_EQ(canc.Emit.EnderEmit.nro, "007");
    EXPECT_EQ(canc.Emit.EnderEmit.xBairro, "CENTRO");
    // Held as a number, so the leading zero of 01001000 is not in it.
    EXPECT_EQ(canc.Emit.EnderEmit.CEP, 1001000);
    EXPECT_EQ(canc.Emit.IE, "110042490");
    EXPECT_EQ(canc.Emit.IM, "12345678");
    EXPECT_EQ(canc.Dest.CNPJCPF, "12345678909");
    EXPECT_EQ(double(canc.Total.vCFe), 17.5);
    // ASSERT stops the test here, so the next line does not index an empty list.
    ASSERT_EQ(canc.InfAdic.obsFisco.Count(), 1);
    EXPECT_EQ(canc.InfAdic.obsFisco[0].xTexto, "Cancelamento a pedido do cliente");
    // MontarCFeCanc does not set the URI; it comes from the document, as "#CFe" and the
    // cancellation's key.
    EXPECT_EQ(canc.signature.URI, std::string("#CFe") + test::kChaveCancelamento);
    EXPECT_EQ(canc.signature.DigestValue, esperado.signature.DigestValue);
    EXPECT_EQ(canc.signature.X509Certificate, esperado.signature.X509Certificate);

    // Written again in full from what was read: the golden itself.
    TCFeCanc copia = canc;
    EXPECT_EQ(copia.GerarXML(false), golden);
}

// The request names the sale to cancel, with its "CFe" prefix, but has no key of its own yet,
// hence the empty ID.
TEST(CFeCanc, TheRequestReadBackGivesTheKeyAndTheApplicationsFields) {
    TCFeCanc pedido;
    test::MontarCFeCanc(pedido, 0.06, false);
    TCFeCanc lido;
    lido.SetXMLString(pedido.GerarXML(true));
    EXPECT_EQ(lido.infCFe.chCanc, std::string("CFe") + test::kChaveVenda);
    EXPECT_EQ(lido.infCFe.ID, "");
    EXPECT_EQ(lido.ide.signAC, pedido.ide.signAC);
    EXPECT_EQ(lido.ide.numeroCaixa, 1);
    EXPECT_EQ(lido.Dest.CNPJCPF, "12345678909");
}

TEST(CFeCanc, ClearKeepsNothingAndClearSessaoKeepsTheDeviceAndIssuer) {
    TCFeCanc canc;
    test::MontarCFeCanc(canc, 0.08, true);
    // Written first, so that the empty XMLOriginal is checked after a write and not on a fresh
    // object.
    canc.GerarXML(true);
    canc.ClearSessao();
    EXPECT_TRUE(canc.XMLOriginal().empty());
    EXPECT_EQ(canc.ide.cNF, 0);
    EXPECT_EQ(canc.ide.DataHoraEmissao(), TDateTime());
    EXPECT_EQ(canc.Dest.CNPJCPF, "");
    EXPECT_EQ(double(canc.Total.vCFe), 0.0);
    EXPECT_EQ(canc.InfAdic.obsFisco.Count(), 0);
    EXPECT_EQ(canc.signature.DigestValue, "");
    EXPECT_EQ(canc.ide.nserieSAT, 900004019);
    EXPECT_EQ(canc.ide.numeroCaixa, 1);
    EXPECT_EQ(canc.Emit.xNome, "RESTAURANTE E LANCHONETE SABOR LTDA");
    // The key of the cancelled sale also outlives ClearSessao, along with the device and issuer
    // data.
    EXPECT_EQ(canc.infCFe.chCanc, std::string("CFe") + test::kChaveVenda);

    // Runs on what ClearSessao left, so the key, serial number, signAC and issuer name checked
    // below must be emptied by Clear itself.
    canc.Clear();
    EXPECT_EQ(canc.infCFe.chCanc, "");
    EXPECT_EQ(canc.infCFe.DataHoraEmissao(), TDateTime());
    EXPECT_EQ(canc.ide.nserieSAT, 0);
    EXPECT_EQ(canc.ide.signAC, "");
    EXPECT_EQ(canc.Emit.xNome, "");
}

TEST(CFeCanc, FilesNamesAndBatches) {
    test::TempFolder pasta;
    TCFeCanc canc;
    canc.SetXMLString(test::DadosTeste("cfecanc-completo.xml"));
    const std::string nome = TCFeCancW(canc).ObterNomeArquivo();
    EXPECT_EQ(nome, std::string(test::kChaveCancelamento) + "-can-cfe.xml");
    EXPECT_TRUE(canc.SaveToFile(pasta.File(nome)));
    // Saving a document that was read gives the fixture's bytes again.
    EXPECT_EQ(pasta.Read(nome), test::DadosTeste("cfecanc-completo.xml"));
    TCFeCanc lido;
    EXPECT_TRUE(lido.LoadFromFile(pasta.File(nome)));
    EXPECT_EQ(lido.NomeArquivo, pasta.File(nome));
    EXPECT_EQ(lido.ide.nCFe, 124);
    // A missing file is reported by the exception, not by a false result.
    EXPECT_THROW(lido.LoadFromFile(pasta.File("outro.xml")), EInOutError);

    TLoteCFeCancCollection lote;
    lote.New().ide.nCFe = 1;
    // Left untouched, to show that a new entry starts with its own defaults, among them
    // RetirarAcentos true.
    lote.New();
    EXPECT_EQ(lote.Count(), 2);
    EXPECT_EQ(lote[0].ide.nCFe, 1);
    EXPECT_TRUE(lote[1].RetirarAcentos);
    // Positions start at zero, so 2 is the first one past the two entries.
    EXPECT_THROW(lote.Items(2), EArgumentOutOfRangeException);
}

}  // namespace
}  // namespace vantre
