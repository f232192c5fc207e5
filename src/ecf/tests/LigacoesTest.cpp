// What the component links: the grand-total guard and update through the auxiliary file, the
// fiscal-register file's calls per operation, the file signature (checked with the openssl
// command line against the public key), the virtual printer, and the links' own rules (refused
// while active, forgotten when the linked object goes).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/FileUtils.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"
#include "support/ecf/AssinaturaEADTeste.h"
#include "support/ecf/ComponenteECFTeste.h"
#include "support/ecf/ECFVirtualTeste.h"
#include "support/ecf/MensagemDoErro.h"

namespace vantre {
namespace {

using test::Linhas;

// A driver that counts the reads of the grand total and of the serial number.
class TDriverContaLeituras : public test::TDAZaECFGravador {
public:
    using TDAZaECFGravador::TDAZaECFGravador;
    // A fixed total lets the expected calls be written out in full, and the counter shows when the
    // component asks the printer for it.
    double GrandeTotal() override {
        ++leiturasGT;
        return 1234.56;
    }
    std::string NumSerie() override {
        ++leiturasSerie;
        return "SN1";
    }
    int leiturasGT = 0, leiturasSerie = 0;
};

// The component under test is built with the counting driver in place of the model's own, so each
// test can look at both ends: what the component was asked and what reached the driver.
class ECFLigacoes : public ::testing::Test {
protected:
    ECFLigacoes() : t(ecfBematech, &CriaDriverECF<TDriverContaLeituras>) {}
    // The cast holds because the constructor passes the function that creates this very type. A
    // test that changes the model must not use it afterwards.
    TDriverContaLeituras& Driver() { return static_cast<TDriverContaLeituras&>(t.Driver()); }

    test::ComponenteECFTeste t;
    // This refers to a member of t, so t has to be declared first: members are built in the order
    // of their declaration.
    test::TDAZaECFComMemo& ecf = t.ecf;
};

TEST_F(ECFLigacoes, TheGrandTotalGuardStopsAnOpeningBeforeThePrinter) {
    ecf.Ativar();
    auto& d = Driver();
    // No auxiliary file: no guard, no update, no grand total read.
    ecf.AbreCupom();
    ecf.VendeItem("1", "X", "18", 1, 1);
    // Without a linked file even a sale costs no extra read from the printer.
    EXPECT_EQ(d.leiturasGT, 0);

    test::TDAZaAACTeste aac;
    // The link cannot be changed while the component is active, so it is set between two
    // activations.
    ecf.Desativar();
    ecf.SetAAC(&aac);
    ecf.Ativar();
    int antes = 0;
    // The counter shows that the refusal comes even before the caller's own event, not just before
    // the printer.
    ecf.OnAntesAbreCupom = [&](auto&&...) { ++antes; };
    d.Chamadas.clear();
    aac.Verificacao = -1;
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_NumSerieNaoEncontrado>([&] { ecf.AbreCupom(); }),
              "ECF de Número de série SN1 não encontrado no Arquivo Auxiliar Criptografado.");
    aac.Verificacao = -2;
    // Non-fiscal receipts and management reports go through the same guard as coupons.
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_ValorGTInvalido>([&] { ecf.AbreNaoFiscal(); }),
              "Divergência no Valor do Grande Total.");
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_ValorGTInvalido>([&] { ecf.AbreRelatorioGerencial(1); }),
              "Divergência no Valor do Grande Total.");
    EXPECT_EQ(antes, 0);
    EXPECT_TRUE(d.Chamadas.empty());

    // Passing, and the grand total stored after the steps that change it (not after a discount).
    aac.Verificacao = 0;
    aac.Chamadas.clear();
    const int seriesAntes = d.leiturasSerie;
    ecf.AbreCupom();
    ecf.VendeItem("1", "X", "18", 1, 1);
    ecf.DescontoAcrescimoItemAnterior(0.1, "D");
    ecf.DescontoAcrescimoItemAnterior(0.1, "A");
    ecf.SubtotalizaCupom(-0.5);
    ecf.CancelaCupom();
    // Only the opening verifies. Each later step first lets the file reload itself, and the item,
    // the surcharge and the cancellation then store the total. The item discount and the subtotal
    // discount leave just the reload call.
    EXPECT_EQ(aac.Chamadas, (Linhas{"VerificarGTECF(SN1, 1234,56)", "VerificaReCarregarArquivo",
                                    "AtualizarValorGT(SN1, 1234,56)", "VerificaReCarregarArquivo",
                                    "VerificaReCarregarArquivo", "AtualizarValorGT(SN1, 1234,56)",
                                    "VerificaReCarregarArquivo", "VerificaReCarregarArquivo",
                                    "AtualizarValorGT(SN1, 1234,56)"}));
    EXPECT_EQ(d.leiturasSerie - seriesAntes, 1);  // once per coupon

    // Out of paper while the total is stored: the sale goes on.
    aac.FimDePapelAoAtualizar = true;
    ecf.VendeItem("1", "X", "18", 1, 1);
    // The driver received the sale although storing the total failed. The rate "18" reaches it as
    // the index 01.
    EXPECT_EQ(d.Chamadas.back(), "VendeItem(1, X, 01, 1, 1, 0, UN, %, D, -1)");
}

TEST_F(ECFLigacoes, CheckingOnlyTheSerialNumber) {
    test::TDAZaAACTeste aac;
    ecf.SetAAC(&aac);
    ecf.SetVerificarApenasNumeroSerieNoAAC(true);
    ecf.Ativar();
    // In this mode the guard only looks up the serial number, and an index of -1 means it was not
    // found.
    aac.Indice = -1;
    EXPECT_EQ(test::MensagemDoErro<EDAZaAAC_NumSerieNaoEncontrado>([&] { ecf.AbreCupom(); }),
              "ECF de Número de série SN1 não encontrado no Arquivo Auxiliar Criptografado.");
    aac.Indice = 0;
    ecf.AbreCupom();
    ecf.VendeItem("1", "X", "18", 1, 1);
    // The refused opening and the accepted one each look up the number. The item still lets the
    // file reload, but no total is stored, so none is read from the printer.
    EXPECT_EQ(aac.Chamadas, (Linhas{"AchaIndiceECF(SN1)", "AchaIndiceECF(SN1)", "VerificaReCarregarArquivo"}));
    EXPECT_EQ(Driver().leiturasGT, 0);
}

TEST_F(ECFLigacoes, TheRegisterHearsOfEachDocument) {
    test::TDAZaRFDGravador rfd;
    ecf.SetRFD(&rfd);
    // Linking sets both ends: the register also knows its component.
    EXPECT_EQ(rfd.ECF(), &ecf);
    auto& d = Driver();
    d.Textos["NumCupom"] = "321";
    // The driver leaves a reply for the reading and the register then overwrites it while
    // recording the document. The caller must still find the printer's reply, so the component has
    // to keep it across the register's call.
    d.AoChamar = [&](const std::string& c) {
        if (c == "LeituraX") d.SetRespostaComando("resposta da X");
    };
    rfd.AoChamar = [&](const std::string& c) {
        if (c == "Documento(LX)") d.SetRespostaComando("outra");
    };
    ecf.Ativar();
    ecf.AbreCupom();
    // The register gets the discount as a signed amount, not as a percentage: 10% of 2 x 3.50 is
    // -0,7. The rate goes as its index, type and percentage, 01T1800.
    ecf.VendeItem("01", "Café", "18", 2, 3.5, 10, "UN", "%", "D");
    ecf.VendeItem("02", "Gelo", "FF", 1, 2);
    // An adjustment given as a value passes through with its sign, so a surcharge of 1 is
    // registered as 1.
    ecf.VendeItem("03", "Serviço", "T02", 1, 10, 1, "UN", "$", "A");
    ecf.CancelaItemVendido(2);
    ecf.SubtotalizaCupom(-1);
    ecf.EfetuaPagamento("01", 20);
    ecf.FechaCupom();
    ecf.CancelaCupom();
    ecf.NaoFiscalCompleto("01", 5, "01");
    // This cancellation and the reversal after it are both recorded as NC.
    ecf.CancelaNaoFiscal();
    ecf.EstornaCCD();
    ecf.LeituraX();
    EXPECT_EQ(ecf.RespostaComando(), "resposta da X");
    ecf.LeituraMemoriaFiscal(1, 2);
    ecf.AbreRelatorioGerencial(1);
    // Both forms of the linked voucher are recorded as CC, and neither has its parameters verified
    // first, unlike the readings and the report.
    ecf.AbreCupomVinculado("000321", "01", 5);
    ecf.AbreCupomVinculado("000321", "01", "01", 5);
    ecf.Desativar();
    // The order matters as much as the calls: activation and deactivation enclose the rest, and
    // each VerificaParametros comes before the document it guards. The payments carry the
    // description DINHEIRO although the caller gave the index 01.
    EXPECT_EQ(rfd.Chamadas, (Linhas{"Ativar",
                                    "VerificaParametros", "AbreCupom",
                                    "VendeItem(01, Café, 2, 3,5, UN, -0,7, 01T1800)",
                                    "VendeItem(02, Gelo, 1, 2, UN, 0, F1)",
                                    "VendeItem(03, Serviço, 1, 10, UN, 1, 02S0500)",
                                    "CancelaItemVendido(2)",
                                    "SubTotalizaCupom(-1)",
                                    "EfetuaPagamento(DINHEIRO, 20)",
                                    "FechaCupom",
                                    "VerificaParametros", "CancelaCupom(321)",
                                    // the whole voucher registers once, through its opening
                                    "VerificaParametros", "VerificaParametros", "Documento(CN)",
                                    "EfetuaPagamento(DINHEIRO, 5)",
                                    "Documento(NC)",
                                    "Documento(NC)",
                                    "VerificaParametros", "Documento(LX)",
                                    "VerificaParametros", "Documento(MF)",
                                    "VerificaParametros", "Documento(RG)",
                                    "Documento(CC)", "Documento(CC)",
                                    "Desativar"}));
}

TEST_F(ECFLigacoes, TheRegistersRulesOfActivationAndLink) {
    // Held by pointer so that the test can destroy it while the component still exists.
    auto rfd = std::make_unique<test::TDAZaRFDGravador>();
    ecf.SetRFD(rfd.get());
    // A printer with a tape memory needs no register when the register says so.
    Driver().fpMFD = true;
    rfd->IgnoraMFD = true;
    rfd->EstaAtivo = false;
    ecf.Ativar();
    // The register is neither activated nor told of the coupon opened next.
    EXPECT_TRUE(rfd->Chamadas.empty());
    ecf.AbreCupom();
    EXPECT_TRUE(rfd->Chamadas.empty());
    // Removing the link counts as a change too, so null is refused and the register stays linked.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetRFD(nullptr); }),
              "Não é possível mudar DAZaECF.RFD com o componente ativo");
    EXPECT_EQ(ecf.RFD(), rfd.get());
    ecf.Desativar();

    // A register that refuses its parameters stops the opening before the printer.
    rfd->IgnoraMFD = false;
    rfd->FalhaVerificaParametros = "Arquivo RFD não encontrado";
    ecf.Ativar();
    // Drops what the activation sent, so that an empty list below speaks for the opening alone.
    Driver().Chamadas.clear();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.AbreCupom(); }), "Arquivo RFD não encontrado");
    EXPECT_TRUE(Driver().Chamadas.empty());
    ecf.Desativar();

    // Gone: the link is empty, and nothing reaches it.
    rfd.reset();
    // Destroying the register clears the component's pointer; otherwise the activation and opening
    // below would go through a dangling one.
    EXPECT_EQ(ecf.RFD(), nullptr);
    ecf.Ativar();
    ecf.AbreCupom();
}

TEST_F(ECFLigacoes, TheAuxiliaryFileAndTheSignatureAreForgottenWhenTheyGo) {
    auto aac = std::make_unique<test::TDAZaAACTeste>();
    auto ead = std::make_unique<test::TDAZaEADGravador>();
    ecf.SetAAC(aac.get());
    ecf.Ativar();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetAAC(nullptr); }),
              "Não é possível mudar DAZaECF.AAC com o componente ativo");
    ecf.SetEAD(ead.get());  // always allowed
    EXPECT_TRUE(ecf.AssinaArquivoComEAD("/tmp/x.txt"));
    // With a signer linked, the request goes to it with the file's path, and its result comes back
    // to the caller.
    EXPECT_EQ(ead->Chamadas, (Linhas{"AssinarArquivoComEAD(/tmp/x.txt, true)"}));
    ecf.Desativar();
    aac.reset();
    ead.reset();
    EXPECT_EQ(ecf.AAC(), nullptr);
    EXPECT_EQ(ecf.EAD(), nullptr);
    // With the auxiliary file gone the opening runs without its guard, as if none had been linked.
    ecf.Ativar();
    ecf.AbreCupom();
}

TEST_F(ECFLigacoes, TheInternalSignatureVerifiesWithTheOpensslCommandLine) {
    test::TempFolder tmp;
    const std::string chave = LerBytesArquivo(test::TestPki::Instance().ServerKeyPemFile());
    int pedidos = 0;
    // The internal signature gets its private key from this event, which fills in the string.
    ecf.OnPAFGetKeyRSA = [&](std::string& k) {
        ++pedidos;
        k = chave;
    };
    // The text ends in CRLF, so the signature line appended to it starts on a line of its own.
    const std::string conteudo = "E2 relatório\r\nlinha 2\r\n";
    tmp.Write("arq.txt", conteudo);
    ASSERT_TRUE(ecf.AssinaArquivoComEAD(tmp.File("arq.txt")));
    // Signed again: the earlier signature line is replaced.
    ecf.AssinaArquivoComEAD(tmp.File("arq.txt"));
    // The key is asked for at each signing and not kept from one to the next.
    EXPECT_EQ(pedidos, 2);
    const std::string assinado = tmp.Read("arq.txt");
    // The original bytes must stay untouched at the start of the file, with everything after them
    // being the signature line.
    ASSERT_EQ(assinado.rfind(conteudo, 0), 0u);
    const std::string linha = assinado.substr(conteudo.size());
    ASSERT_EQ(linha.substr(0, 3), "EAD");
    ASSERT_EQ(linha.substr(linha.size() - 2), "\r\n");
    // Leaves out the 3 letters of "EAD" at the front and the CRLF at the end, 5 characters in all.
    const std::string hex = linha.substr(3, linha.size() - 5);
    // 2048 bits are 256 bytes, written as two hex digits each.
    EXPECT_EQ(hex.size(), 512u);  // RSA-2048
    // Calculated over the signed file, the result equals the one written in it, so the signature
    // line itself is left out of what is signed.
    EXPECT_EQ(ecf.EADEmUso().CalcularEADArquivo(tmp.File("arq.txt")), hex);

    // The check by an outside program runs over the original text alone, so it does not depend on
    // the component's own idea of what was signed.
    EXPECT_EQ(test::VerificaEADComOpenssl(conteudo, hex), "Verified OK\n");

    // Without a key: a clear refusal, the file as it was.
    ecf.OnPAFGetKeyRSA = nullptr;
    tmp.Write("outro.txt", "x\r\n");
    EXPECT_FALSE(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.AssinaArquivoComEAD(tmp.File("outro.txt")); }).empty());
    EXPECT_EQ(tmp.Read("outro.txt"), "x\r\n");
}

TEST_F(ECFLigacoes, TheCallersOwnSignatureNeverNeedsTheInternalOne) {
    test::TempFolder tmp;
    tmp.Write("arq.txt", "a\r\n");
    Linhas assinados;
    int pedidos = 0;
    // A handler here takes over the whole signing: it gets the path, the key event is not raised,
    // and the component writes nothing to the file.
    ecf.OnPAFCalcEAD = [&](const std::string& arquivo) { assinados.push_back(arquivo); };
    ecf.OnPAFGetKeyRSA = [&](std::string&) { ++pedidos; };
    EXPECT_TRUE(ecf.AssinaArquivoComEAD(tmp.File("arq.txt")));
    EXPECT_EQ(assinados, (Linhas{tmp.File("arq.txt")}));
    EXPECT_EQ(pedidos, 0);
    EXPECT_EQ(tmp.Read("arq.txt"), "a\r\n");
}

TEST(ECFVirtualLigado, TheVirtualPrintersDriverServesTheComponent) {
    TDAZaECF ecf;
    auto virtual_ = std::make_unique<test::TDAZaECFVirtualTeste>();
    ecf.SetECFVirtual(virtual_.get());
    EXPECT_EQ(virtual_->ECF(), &ecf);
    // Set before the model changes, to show that the component's settings pass to the driver that
    // takes over.
    ecf.SetMsgAguarde("Espere");
    ecf.SetModelo(ecfECFVirtual);
    // The component uses the virtual printer's own driver object instead of creating one, so that
    // driver lives only as long as the virtual printer does.
    EXPECT_EQ(&ecf.ECF(), &virtual_->Driver());
    EXPECT_EQ(ecf.MsgAguarde(), "Espere");
    EXPECT_EQ(virtual_->Driver().Device(), ecf.Device());
    // The way back from a driver to its component must work for this driver too, although the
    // component did not create it.
    EXPECT_EQ(ComponenteECFDoDriver(&ecf.ECF()), &ecf);
    ecf.SetPorta("");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.Ativar(); }), "Porta não definida");
    // A port is required even here; the name NULL satisfies that without any device behind it.
    ecf.SetPorta("NULL");
    ecf.Ativar();
    ecf.AbreCupom();
    EXPECT_EQ(virtual_->Driver().Chamadas.back(), "AbreCupom");
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { ecf.SetECFVirtual(nullptr); }),
              "Não é possível mudar DAZaECF.ECFVirtual com o componente ativo");

    // The virtual printer goes while in use: the component is left inactive on no model.
    virtual_.reset();
    // The driver in use goes away with its owner, so the component has to deactivate and drop the
    // model, or ECF() would refer to a destroyed object.
    EXPECT_FALSE(ecf.Ativo());
    EXPECT_EQ(ecf.ECFVirtual(), nullptr);
    EXPECT_EQ(ecf.Modelo(), ecfNenhum);
    EXPECT_EQ(ecf.ModeloStr(), "Não Definido");

    // Unlinked while inactive, from either side.
    test::TDAZaECFVirtualTeste outro;
    ecf.SetECFVirtual(&outro);
    ecf.SetModelo(ecfECFVirtual);
    // Unlinking from the printer's side clears the component's link and model as well, just as
    // destroying the printer does.
    outro.SetECF(nullptr);
    EXPECT_EQ(ecf.ECFVirtual(), nullptr);
    EXPECT_EQ(ecf.Modelo(), ecfNenhum);
}

}  // namespace
}  // namespace vantre
