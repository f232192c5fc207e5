// The TicketCar client: the simulated client is the program the manager starts for every request.

#include "tef/DAZaTEFDTicketCar.h"

#include "TEFComponenteTeste.h"
#include "support/tef/GerenciadorTEFSimulado.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantre;
using namespace vantre::test;
namespace fs = std::filesystem;

namespace {

// Reaches the TicketCar client inside the component, so that the tests can set the fields and
// handlers which the common interface does not have.
TDAZaTEFDTicketCar& TicketCar(TDAZaTEFD& t) { return t.Gerenciador<TDAZaTEFDTicketCar>(TDAZaTEFDTipo::gpTicketCar); }

}  // namespace

TEST(TEFTicketCar, APaymentSendsTheSaleAndKeepsTheReceipt) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::TicketCar);
    c.t.Inicializar(TDAZaTEFDTipo::gpTicketCar);
    auto& tc = TicketCar(c.t);
    tc.NumCaixa = 4;
    tc.NumLoja = 9;
    // The sale's data come back through references. The handler leaves some untouched on purpose,
    // cnf among them, and the request must then carry 0 in field 503-000.
    tc.OnObtemDadosVenda = [](int& gnf, int& coo, int& cnf, int& produto, int& prodServ, int& iss, int& totalizador,
                              std::string& codTCS, std::string& descricao, double& quant, double& desconto,
                              double& unitario) {
        coo = 123;
        produto = 17;
        codTCS = "77";
        descricao = "DIESEL S10";
        quant = 2.5;
        unitario = 10.0;
        desconto = 0.29;
        totalizador = 3;
    };
    c.t.ImprimirViaClienteReduzida = true;
    ASSERT_TRUE(c.t.CRT(25.00, "05"));

    ASSERT_EQ(gp.Partidas(), 1);
    EXPECT_EQ(gp.ArgsPartidas()[0], "");
    const RequisicaoTEF r = gp.Recebidas().at(0);
    EXPECT_EQ(r.Campo("500-000"), "CRT");
    // Numbers travel without a decimal point, each with its own scale: 25.00 becomes 2500 and the
    // quantity 2.5 becomes 250, both times 100, but the unit price 10.0 becomes 10000, times 1000.
    EXPECT_EQ(r.Campo("510-000"), "2500");
    EXPECT_EQ(r.Campo("507-000"), "250");
    EXPECT_EQ(r.Campo("519-000"), "10000");
    // Checks the rounding: 0.29 * 100 is slightly less than 29 in a double, so cutting off the
    // decimals would send 28.
    EXPECT_EQ(r.Campo("508-000"), "29");
    EXPECT_EQ(r.Campo("502-000"), "4");
    EXPECT_EQ(r.Campo("505-000"), "9");
    EXPECT_EQ(r.Campo("504-000"), "123");
    EXPECT_EQ(r.Campo("503-000"), "0");
    EXPECT_EQ(r.Campo("506-000"), "77");
    EXPECT_EQ(r.Campo("509-000"), "17");
    EXPECT_EQ(r.Campo("509-001"), "DIESEL S10");
    EXPECT_EQ(r.Campo("522-000"), "3");
    // The order of the lines matters too: the request must begin with the operation and its
    // identifier, and the totalizer must come right before the closing 999-999 line.
    EXPECT_EQ(r.Texto.rfind("500-000 = CRT\r\n501-000 = ", 0), 0u);
    EXPECT_NE(r.Texto.find("\r\n522-000 = 3\r\n999-999 = 0\r\n"), std::string::npos);

    ASSERT_EQ(c.t.RespostasPendentes().Count(), 1);
    // The cast of a pointer gives null for another type instead of throwing, so the next line can
    // stop the test before p is used.
    auto* p = dynamic_cast<TDAZaTEFDRespTicketCar*>(&c.Pendente(0));
    ASSERT_NE(p, nullptr);
    const auto razao = gp.Razao();
    ASSERT_EQ(razao.size(), 1u);
    // The ledger is already confirmed although no confirmation was sent, unlike the file-exchange
    // manager, where an approval starts as pending.
    EXPECT_EQ(razao[0].Estado, EstadoLancamentoTEF::Confirmada);
    const std::vector<std::string> via = {"TICKETCAR", "REDE: TICKETCAR", "NSU: " + razao[0].NSU, "VALOR: R$ 25,00"};
    EXPECT_EQ(p->ImagemComprovante1aVia, via) << "each line loses its first and last character";
    EXPECT_EQ(p->NSU.size(), 6u);
    EXPECT_EQ(p->ModalidadePagtoDescrita, "T.E.F.");
    EXPECT_DOUBLE_EQ(p->ValorTotal, 25.00);
    EXPECT_EQ(p->IndiceFPG_ECF(), "05");
    EXPECT_TRUE(p->CNFEnviado()) << "an approval is final";
    EXPECT_TRUE(p->ViaClienteReduzida);
    EXPECT_EQ(p->TextoEspecialOperador, "");
    EXPECT_FALSE(p->ArqBackup().empty());
    for (const char* f : {"TCS/TX/INTTCS.001", "TCS/RX/INTTCS.001", "TCS/RX/INTTCS.RET", "TCS/TX/INTTCS.tmp"})
        EXPECT_FALSE(fs::exists(c.pasta.File(f))) << f;

    // nothing to confirm: the closing sends nothing and starts nothing
    c.t.ConfirmarTransacoesPendentes();
    EXPECT_EQ(gp.Partidas(), 1);
}

TEST(TEFTicketCar, APriceUpdateSendsOnlyTheApplicationsLines) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::TicketCar);
    c.t.Inicializar(TDAZaTEFDTipo::gpTicketCar);
    auto& tc = TicketCar(c.t);
    // The switch turns the administrative call into a price update: the program is started with
    // /A, and the product lines replace the usual numbered fields.
    tc.AtualizaPrecos = true;
    tc.OnObtemListaProdutos = [](std::vector<std::string>& l) { l = {"PRODUTO|1|GASOLINA|5,99", "PRODUTO|2|ETANOL|3,99"}; };
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpTicketCar));
    ASSERT_EQ(gp.Partidas(), 1);
    EXPECT_EQ(gp.ArgsPartidas()[0], "/A");
    // The whole text is compared, so a header, an identifier or a trailer added to the
    // application's lines would fail here.
    EXPECT_EQ(gp.Recebidas().at(0).Texto, "PRODUTO|1|GASOLINA|5,99\r\nPRODUTO|2|ETANOL|3,99\r\n");
    const std::vector<std::string> ecf = {"opeAbreGerencial", "Via trGerencial 1", "opeFechaGerencial"};
    EXPECT_EQ(c.ponte.Comandos, ecf);
    ASSERT_EQ(c.ponte.Vias.size(), 1u);
    EXPECT_EQ(c.ponte.Vias[0].at(0), "PRECOS ATUALIZADOS");
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);

    // The component leaves the switch alone after the update, so it is turned off by hand; the
    // next ADM is again an ordinary request, at index 1 of both lists.
    tc.AtualizaPrecos = false;
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpTicketCar));
    EXPECT_EQ(gp.ArgsPartidas().at(1), "");
    EXPECT_EQ(gp.Recebidas().at(1).Campo("500-000"), "ADM");
}

TEST(TEFTicketCar, RefusalsAndEmptyReceipts) {
    ComponenteTEFTeste c;
    GerenciadorTEFSimulado gp(ConjuntoTEF::TicketCar);
    c.t.Inicializar(TDAZaTEFDTipo::gpTicketCar);

    gp.Config().Recusar = true;
    gp.Config().TextoRecusa = "CARTAO SEM SALDO";
    // Changes made through Config are followed by Aplicar before the next request, here and in the
    // cases below.
    gp.Aplicar();
    try {
        c.t.CRT(10.00, "01");
        ADD_FAILURE() << "a refusal ends the payment";
    } catch (const EDAZaTEFDErro& e) {
        EXPECT_EQ(e.Message(), "") << "the client's text was shown already";
    }
    EXPECT_TRUE(c.Mostrou("opmOK: CARTAO SEM SALDO"));
    EXPECT_EQ(c.t.RespostasPendentes().Count(), 0);
    EXPECT_FALSE(fs::exists(c.pasta.File("TCS/RX/INTTCS.RET")));
    EXPECT_TRUE(gp.Razao().empty());

    // a return file without an answer fails without a word
    gp.Config().Recusar = false;
    gp.Config().Roteiro = RoteiroSimuladorTEF::SemResposta;
    gp.Aplicar();
    // The refusal's text is still in the list; without clearing it, the check that this failure
    // shows nothing could not pass.
    c.mensagens.clear();
    EXPECT_THROW(c.t.CRT(10.00, "01"), EDAZaTEFDErro);
    EXPECT_TRUE(c.mensagens.empty());

    // 514-000 = 0: an empty report, which asks whether to print again
    gp.Config().Roteiro = RoteiroSimuladorTEF::Normal;
    gp.Config().SemComprovante = true;
    gp.Aplicar();
    EXPECT_TRUE(c.t.ADM(TDAZaTEFDTipo::gpTicketCar));
    EXPECT_TRUE(c.Mostrou("opmYesNo: Impressora não responde\r\nDeseja imprimir novamente ?"));
    // ADM reports success although no copy was printed: the empty report leads to the question,
    // not to a blank receipt.
    EXPECT_TRUE(c.ponte.Vias.empty());

    // nothing else goes to the client
    const int partidas = gp.Partidas();
    c.t.CNF("TICKETCAR", "1", "");
    c.t.NCN("TICKETCAR", "1", "");
    EXPECT_FALSE(c.t.CHQ(1.00, "01"));
    EXPECT_EQ(gp.Partidas(), partidas);
    // This client is started by each request, so activating it on its own is refused with an
    // exception, while the confirmation and the undo above pass quietly and the cheque returns
    // false.
    EXPECT_THROW(c.t.AtivarGP(TDAZaTEFDTipo::gpTicketCar), EDAZaTEFDErro);
}
