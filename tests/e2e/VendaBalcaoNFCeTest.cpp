// A counter sale closed through the closing engine with its real NFC-e, against the loopback
// authority: the document authorised, valid and signed, stored with the sale and its lines, the
// number ledger and dfe.ini settled, the receipt printed with its QR code; and a closing cut after
// its NFC-e was authorised, confirmed again, ending with one closing and one document; the shift
// closed while the authority is out of reach, its contingency NFC-e left pending.

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "VendaBalcaoNFCeTeste.h"
#include "VendaNFCeTeste.h"
#include "XmlSecTeste.h"
#include "base/ProgramFolder.h"
#include "base/Workstation.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"
#include "fiscal/emission/NumeracaoNFCe.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "sales/TelasSales.h"
#include "sales/uChamaFiscal.h"
#include "sales/uPDVFechamento.h"

namespace vantre::test {
namespace {

using VendaBalcaoNFCe = VendaBalcaoNFCeTeste;

TEST_F(VendaBalcaoNFCe, ACounterSaleClosesWithItsAuthorisedSignedNFCe) {
    TelaEncerramentoTeste tela;
    const int venda = VendaQuatroItens(tela);
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    const std::string chave = DaVenda("ven_038", venda);
    EXPECT_EQ(chave.size(), 44u);
    EXPECT_EQ(DaVenda("ven_041", venda), "100");
    EXPECT_EQ(DaVenda("tipofiscal", venda), "NFCE");
    EXPECT_EQ(DaVenda("ven_039", venda), "42");
    EXPECT_EQ(Inteiro("select numero_nfce from empresas where emp_001=1"), 42);
    EXPECT_EQ(LerReservaNFCe().numero, 0);
    EXPECT_EQ(Texto("select situacao from nfce_numeracao where id_empresa=1 and numero=42"), "autorizado");
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)),
              "23");
    EXPECT_EQ(Inteiro("select count(*) from encerravendaitem i join encerravenda e on e.enc_001=i.enc_001 and"
                      " e.emp_001=i.emp_001 where e.ven_001=" + std::to_string(venda) + " and i.sfi_codigo=1"),
              1);
    EXPECT_EQ(Valor("select icms_valor from vendaitem where emp_001=1 and ite_001=1 and ven_001=" +
                    std::to_string(venda)),
              3.6);
    EXPECT_EQ(Inteiro("select cst_consumidor from vendaitem where emp_001=1 and ite_001=2 and ven_001=" +
                      std::to_string(venda)),
              40);

    // The stored nfeProc: valid against the official schema, its signature accepted by xmlsec1.
    const std::string xml = DaVenda("xml", venda);
    ASSERT_NE(xml.find("<nfeProc"), std::string::npos);
    std::ofstream(pasta.File("nfeProc.xml"), std::ios::binary) << xml;
    const std::string cmd = "xmllint --noout --schema '" + SefazTestServer::PastaSchemas() +
                            "/procNFe_v4.00.xsd' '" + pasta.File("nfeProc.xml") + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_TRUE(XmlSecAceita(xml, "http://www.portalfiscal.inf.br/nfe:infNFe"));
    EXPECT_TRUE(amb->sefaz.Autorizada(chave));

    // The receipt went to the receipt printer with the document's QR code.
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(pasta.File("nfce.prn"), bytes));
    EXPECT_NE(bytes.find(Tag(xml, "qrCode")), std::string::npos);
}

TEST_F(VendaBalcaoNFCe, ACashierClosesASaleWithAnNFCeOnTheClosingScreen) {
    RegistraTelasSales();
    GravaLogicoXML("CKEMITEFISCALBALCAO", true, ArquivoConfiguracao());
    GravaLogicoXML("CKUTILIZANFE", true, ArquivoConfiguracao());
    const int venda = NovaVenda({{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}, {kSuco, 1, 8.50}, {kBrinde, 1, 0.01}});
    auto t = std::make_unique<TfrmPDVFechamento>(nullptr, venda, false, 0.0);
    t->show();
    // The cashier picks the NFC-e in the fiscal chooser (key 4).
    dialogs.OnModal("TfrmChamaFiscal", [](ModalScreen& s) {
        auto& m = TelaDe<TfrmChamaFiscal>(s);
        QTest::keyClick(&m, Qt::Key_4);
        return m.result();
    });
    const QImage antes = t->grab().toImage();
    t->btConfirma->click();
    std::string mostrados;
    for (const auto& d : dialogs.Shown()) mostrados += d.Kind + ": " + d.Text + "\n";
    EXPECT_EQ(DaVenda("sit_001", venda), "1") << mostrados << t->btConfirma->isEnabled();
    EXPECT_EQ(DaVenda("ven_041", venda), "100");
    EXPECT_EQ(DaVenda("ven_038", venda).size(), 44u);
    const QString artefatos = QString::fromUtf8(qgetenv("VANTRE_BINARY_DIR")) + "/artifacts/e2e";
    ASSERT_TRUE(QDir().mkpath(artefatos));
    EXPECT_TRUE(antes.save(artefatos + "/fechamento_nfce.png", "PNG"));
}

TEST_F(VendaBalcaoNFCe, AClosingCutAfterItsNFCeWasAuthorisedEndsOnceWithOneDocument) {
    TelaEncerramentoTeste tela;
    const int venda = VendaQuatroItens(tela);
    ASSERT_TRUE(CortaNoPasso(165, [&] { TEncerraVenda(tela).Executa(); }));
    ASSERT_EQ(amb->sefaz.Autorizacoes(), 1);

    // The cashier confirms again (the screen as it stood).
    ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 1);
    EXPECT_EQ(DaVenda("sit_001", venda), "1");
    EXPECT_EQ(Inteiro("select count(*) from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)), 1);
    EXPECT_EQ(Texto("select ven_satstatus from encerravenda where emp_001=1 and ven_001=" + std::to_string(venda)),
              "23");
    EXPECT_EQ(Inteiro("select count(*) from encerravendaitem i join encerravenda e on e.enc_001=i.enc_001 and"
                      " e.emp_001=i.emp_001 where e.ven_001=" + std::to_string(venda) + " and i.sfi_codigo=1"),
              1);
    EXPECT_EQ(Inteiro("select count(*) from nfce_numeracao where id_empresa=1"), 1);
}

// Two sales closed in contingency; the shift's closing finds the authority out of reach: each NFC-e
// stays pending (107, not sent), both are the failures of the closing's question and the shift stays
// open; with the authority back the next confirmation authorises each once and closes the shift.
TEST_F(VendaBalcaoNFCe, AShiftClosedWithTheAuthorityOutOfReachLeavesItsContingencyNFCePending) {
    std::vector<int> vendas;
    for (int i = 0; i < 2; ++i) {
        TelaEncerramentoTeste tela;
        const int venda = VendaQuatroItens(tela);
        tela.d.nfce_contingencia = true;
        ASSERT_TRUE(TEncerraVenda(tela).Executa()) << dialogs.LastMessage();
        ASSERT_EQ(DaVenda("ven_041", venda), "107");
        vendas.push_back(venda);
    }
    auto situacao = [&](int venda) { return DaVenda("ven_041 || ' ' || nfce_contingencia_enviada", venda); };
    Sql("update usuarios set b_acesso_abertura_caixa = true where usu_001 = 1");
    Supervisor("ana", "a1");
    TfrmCaixaAberturaFechamento fechamento(nullptr, "F");

    amb->sefaz.Parar();
    dialogs.Clear();
    dialogs.Answer(DialogResult::No);  // the log is not opened
    dialogs.Answer(DialogResult::No);  // the shift is not closed
    EXPECT_FALSE(fechamento.btnConfirmaClick());
    for (int venda : vendas) EXPECT_EQ(situacao(venda), "107 false") << venda;
    EXPECT_EQ(dialogs.LastMessage(), "Houve problemas ao enviar as NFCe's  em contingência! Gostaria de continuar com "
                                     " o fechamento do caixa mesmo assim?");
    std::string log;
    ASSERT_TRUE(ReadWholeFile(emissao->ArquivoLog(), log));
    for (int venda : vendas)
        EXPECT_NE(log.find("Venda " + std::to_string(venda) + ", Chave " + DaVenda("ven_038", venda) +
                           " . Erro : A SEFAZ não respondeu"),
                  std::string::npos)
            << log;
    EXPECT_EQ(Inteiro("select id_situacao from caixa where id_caixa=1"), 4);

    amb->sefaz.Retomar();
    dialogs.Clear();
    EXPECT_TRUE(fechamento.btnConfirmaClick()) << dialogs.LastMessage();
    for (int venda : vendas) {
        EXPECT_EQ(situacao(venda), "100 true") << venda;
        EXPECT_TRUE(amb->sefaz.Autorizada(DaVenda("ven_038", venda))) << venda;
    }
    EXPECT_EQ(amb->sefaz.Autorizacoes(), 2);
    for (const std::string& m : dialogs.Messages()) EXPECT_EQ(m.find("Houve problemas"), std::string::npos) << m;
    EXPECT_EQ(Inteiro("select id_situacao from caixa where id_caixa=1"), 1);
}

}  // namespace
}  // namespace vantre::test
