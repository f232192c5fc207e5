// The delivery receipt: tagged text on the receipt printer of role "DELIVERY" (the address block,
// the options and fraction groups, the payments announced with the change the courier brings, the
// courier's line only when asked, the company's header left out when the workstation says so) and
// the report on the delivery printer's queue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "PedidoDeliveryTeste.h"
#include "service/delivery/uControleDeliveryFechamento.h"
#include "support/CupsTestServer.h"
#include "support/Golden.h"
#include "shell/forms/Telas.h"

namespace vantre::test {
namespace {

// Both tests print the same order from PedidoCompleto, one as text on the receipt printer and one
// as a PDF through a print queue, so a change to its rows or amounts shows up in the golden files
// and in both lists of expected texts.
class DeliveryCupom : public PedidoDeliveryTeste {
protected:
    static std::string GoldenDelivery(const std::string& nome, const std::string& atual) {
        return ::vantre::test::Golden(std::filesystem::path(__FILE__).parent_path() / "golden", nome, atual);
    }
    // An order of MARIA with an option on its burger, a half-and-half pizza and 100.00 announced.
    int PedidoCompleto() {
        // The total set below adds up as 20.00 + 2 x 6.00 + 25.00 + 25.00 + 8.00 of fee = 90.00.
        const int v = Pedido(2, 6, 8.00, {{kXBurguer, 1, 20.00}, {kRefri, 2, 6.00}});
        const std::string s = std::to_string(v);
        Sql("insert into opcional (id_opcional, id_empresa, descricao, valor) values (1, 1, 'BACON', 3.00);"
            "insert into vendaitemopcional (id_venda, id_empresa, id_vendaitem, id_opcional) values (" + s + ", 1, 1, 1);"
            "update vendaitem set ite_006 = 'SEM CEBOLA' where ite_001 = 1 and ven_001 = " + s + ";"
            "insert into vendaitem (emp_001, ven_001, ite_001, mat_001, ite_002, ite_003, ite_005, sit_001, ite_011,"
            " ite_008, ite_012, quantidade_impressao, ite_013, tamanho, b_venda_tamanho, item_fracionado) values"
            " (1, " + s + ", 3, 3, 0.5, 50.00, 25.00, 4, 'N', 'N', 'N', 0.5, 2, 'G', true, 1),"
            " (1, " + s + ", 4, 3, 0.5, 50.00, 25.00, 4, 'N', 'N', 'N', 0.5, 2, 'G', true, 1);"
            "update venda set ven_009 = 90.00, ven_027 = 'TOCAR O INTERFONE', id_entregador = 5 where ven_001 = " + s);
        Anuncia(v, kDinheiro, 100.00);
        return v;
    }
};

TEST_F(DeliveryCupom, TheTextReceiptWithTheCourierAndWithoutTheHeader) {
    GravaTextoXML("EDMENSAGEMCUPOMDELIVERY", "OBRIGADO PELA PREFERENCIA", ArquivoConfiguracao());
    const int v = PedidoCompleto();
    struct Caso {
        const char* golden;
        bool com_entregador, suprime;
    } casos[] = {
        {"cupom_delivery_entregador.txt", true, false},
        {"cupom_delivery_sem_cabecalho.txt", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.golden);
        Chave("CKSUPRIMIRCABECALHORODAPEDELIVERY", c.suprime);
        // Emptied for each case, so that text printed by the first cannot satisfy the checks of
        // the second.
        pasta.Write("delivery.prn", "");
        TfrmControleDeliveryFechamento tela(nullptr, v, false);
        // 100.00 announced against the 90.00 total.
        EXPECT_DOUBLE_EQ(tela.Dados().valor_troco, 10.00);
        // As the monitor calls it on the screen it created by name.
        auto criada = CriaTela("TfrmControleDeliveryFechamento", nullptr, {v, false});
        // The call goes by name, so the compiler does not check it: invokeMethod returns false
        // when no invokable ImprimirRelatorio takes a bool and an int, and the assertion catches a
        // changed signature.
        ASSERT_TRUE(QMetaObject::invokeMethod(criada.get(), "ImprimirRelatorio", Q_ARG(bool, c.com_entregador),
                                              Q_ARG(int, 1)));
        const std::string texto = TextoDelivery();
        EXPECT_EQ(texto, GoldenDelivery(c.golden, texto));
        // Comparing two booleans checks the presence in one case and the absence in the other.
        EXPECT_EQ(texto.find("Entregador: PEDRO") != std::string::npos, c.com_entregador);
        EXPECT_EQ(texto.find("LANCHONETE TESTE") != std::string::npos, !c.suprime);
        // Expected in both cases: the configured message stays even when the header is suppressed.
        for (const char* parte : {"RUA DAS PALMEIRAS", "JARDIM", "PERTO DA PADARIA", "TOCAR O INTERFONE", "SEM CEBOLA",
                                  "BACON", "Item Fracionado", "OBRIGADO PELA PREFERENCIA"})
            EXPECT_NE(texto.find(parte), std::string::npos) << parte;
    }
    EXPECT_EQ(dialogs.Messages().size(), 0u) << dialogs.LastMessage();
}

TEST_F(DeliveryCupom, TheReportOnTheDeliveryPrintersQueue) {
    const auto origem = std::filesystem::path(__FILE__).parent_path().parent_path() / "Relatorios" / "RepDelivery.fr3";
    std::ifstream f(origem, std::ios::binary);
    std::stringstream modelo;
    modelo << f.rdbuf();
    pasta.Write("Relatorios/RepDelivery.fr3", modelo.str());
    CupsTestServer& cups = CupsTestServer::Instance();
    GravaNumeroXML("CXMODOIMPDELIVERY", 0, ArquivoConfiguracao());
    GravaTextoXML("CAMIMPDELIVERY", cups.Queue(), ArquivoConfiguracao());
    const int v = PedidoCompleto();
    // Only the flag changes; the 8.00 fee and the 90.00 total stay stored, which is why the report
    // is expected to show both the counter collection and the fee.
    Sql("update venda set b_taxa_entrega = false where ven_001 = " + std::to_string(v));
    TfrmControleDeliveryFechamento tela(nullptr, v, false);
    // The server is a shared instance whose output accumulates, so this size marks where the new
    // document begins.
    const size_t antes = cups.Output().size();
    tela.ImprimirRelatorio(false, 1);
    const std::string saida = cups.WaitDocument(antes);
    const size_t fim = saida.find("%%EOF", antes);
    ASSERT_NE(fim, std::string::npos) << dialogs.LastMessage();
    // The 5 is the length of "%%EOF": with antes 1000 and the marker at 5000, 4005 bytes are kept,
    // ending with the marker.
    pasta.Write("delivery.pdf", saida.substr(antes, fim + 5 - antes));
    const std::string texto = PdfText(pasta.File("delivery.pdf"));
    for (const char* parte : {"(DELIVERY)", "CLIENTE: MARIA DA SILVA", "BAIRRO: JARDIM", "RETIRADA NO BALCÃO",
                              "Taxa de Entrega (+): 8,00", "TOTAL DO PEDIDO: 90,00", "TOTAL EM DINHEIRO 100,00",
                              "TROCO SOLICITADO 10,00", "Item Fracionado", "LANCHONETE TESTE"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    // The order does have a courier; the false passed to ImprimirRelatorio keeps him off the
    // report.
    EXPECT_EQ(texto.find("Entregador:"), std::string::npos);
}

}  // namespace
}  // namespace vantre::test
