// The FiscNET driver over a pseudo-terminal: activation and the report width, the printer's
// refusals and paper end, a busy driver, garbage, silence, a late reply in bursts, the raw-text
// form of a command, the register readers and the state.
#include <string>

#include "base/Format.h"
#include "devices/DAZaDevice.h"
#include "support/ecf/MensagemDoErro.h"
#include "FiscNETTeste.h"

namespace vantre {
namespace {

using test::QuadroFiscNET;
using test::RespostaFiscNET;

// Drives the FiscNET driver against a scripted peer at the other end of a pseudo-terminal. A test
// first queues the exchanges it expects, with the activation at the head, then starts the peer,
// calls the driver and ends with Conclui. The script is consumed in order and its frames carry the
// driver's running counter, so the driver calls must follow the order in which the replies were
// queued. Activation uses four frames, which is why scripts written by hand begin at counter 5.
class FiscNETProtocolo : public test::FiscNETPty {};

TEST_F(FiscNETProtocolo, ActivationNamesTheMakerAndModelAndSetsTheReportWidth) {
    // Another model keeps the width it finds.
    const std::pair<std::string, int> casos[] = {{"Outro", 57},   {"", 57},        {"3202DT", 48},
                                                 {"TPF2001", 40}, {"Outro", 40},   {"ECF Simulador", 48},
                                                 {"TPF2001", 40}, {"Emulador SIMULADOR", 48}, {"ELGIN K", 48}};
    // All nine activations are queued before the peer starts. The order of the cases matters:
    // "Outro" gets 57 at first but 40 after a TPF2001, because the width is carried over from the
    // previous activation.
    for (const auto& [modelo, colunas] : casos) {
        Ativacao(" Elgin ", modelo);
    }
    peer.Start();
    for (const auto& [modelo, colunas] : casos) {
        // Without closing first, the next pass would not go through the activation exchange and
        // read the next model.
        driver.Desativar();
        driver.Ativar();
        EXPECT_EQ(driver.Colunas(), colunas) << modelo;
        // The blanks around the maker's name survive here, hence the two spaces after the colon,
        // while MarcaECF gives it trimmed and in lower case.
        EXPECT_EQ(driver.ModeloStr(), "FiscNET:  Elgin  - " + modelo);
        EXPECT_EQ(driver.MarcaECF(), "elgin");
        EXPECT_EQ(driver.SubModeloECF(), modelo);
    }
    EXPECT_EQ(dono.Dispositivo.Baud(), 115200);
    EXPECT_EQ(dono.Dispositivo.Parity(), pEven);
    EXPECT_EQ(dono.Dispositivo.HandShake(), hsRTS_CTS);
    Conclui();
}

TEST_F(FiscNETProtocolo, AnEmptyVersionIsNoPrinter) {
    // This one reading is the whole script: an empty version ends the activation before the driver
    // asks for anything else.
    LeTexto("VersaoSW", "");
    peer.Start();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFNaoInicializado>([&] { driver.Ativar(); }),
              "Erro inicializando a impressora FiscNET");
    EXPECT_FALSE(driver.Ativo());
    Conclui();
}

TEST_F(FiscNETProtocolo, ARefusalCarriesTheCodeTheErrorNameAndTheCircumstance) {
    Ativacao();
    Erro("AbreGaveta", "", 8000, "ErroCMDEstadoInvalido", "Cupom aberto");
    Inicia();
    // The header lines end in CR LF, but the circumstance follows the error name after a bare LF.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
              "Erro retornado pela Impressora: FiscNET: Elgin - ELGIN FIT\r\n\r\n"
              "Erro: 8000 - ErroCMDEstadoInvalido\nCupom aberto");
    Conclui();
}

TEST_F(FiscNETProtocolo, PaperCodesGoToTheEndOfPaperHandling) {
    Ativacao();
    // Three refusals serve the calls made with a handler, and the fourth serves the call made
    // without one.
    for (int codigo : {7003, 7004, 15011}) Erro("AbreGaveta", "", codigo, "ErroPapel");
    Erro("AbreGaveta", "", 7003, "ErroPapel");
    Inicia();
    int avisos = 0;
    // With a handler set, the end of paper is reported to it and the command returns normally;
    // once the handler is removed, the same code 7003 throws.
    driver.OnErrorSemPapel = [&](TDAZaECFClass&) { ++avisos; };
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(driver.AbreGaveta());
    EXPECT_EQ(avisos, 3);
    driver.OnErrorSemPapel = nullptr;
    EXPECT_THROW(driver.AbreGaveta(), EDAZaECFSemPapel);
    Conclui();
}

TEST_F(FiscNETProtocolo, AReplyThatDoesNotParseIsAnInvalidReply) {
    const std::pair<std::string, std::string> casos[] = {{"{x;0;;1}", "Num.Identificação inválido"},
                                                         {"{1;zz;;1}", "Cod.Retorno inválido"},
                                                         {"lixo;;;}", "Num.Identificação inválido"}};
    Ativacao();
    // Read after the activation is queued, so the increment gives each scripted frame the counter
    // the driver will use next.
    int cont = Cont();
    for (const auto& [resposta, erro] : casos) peer.Respond(QuadroFiscNET(++cont, "AbreGaveta", ""), resposta);
    Inicia();
    // The counter field is parsed before the return code. In the second case the 1 passes as a
    // number, so the complaint is about "zz".
    for (const auto& [resposta, erro] : casos)
        EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { driver.AbreGaveta(); }),
                  "Erro retornado pela Impressora: FiscNET: Elgin - ELGIN FIT\r\n\r\nResposta do ECF inválida\r\n" +
                      erro)
            << resposta;
    Conclui();
}

TEST_F(FiscNETProtocolo, SilenceTimesOutAndTheCommandsTimeOutIsRestored) {
    Ativacao();
    // No reply is attached to this frame: the peer takes it and stays silent.
    peer.Expect(QuadroFiscNET(5, "EmiteLeituraX", "Destino=\"I\""));
    peer.Start();
    driver.Ativar();
    driver.SetTimeOut(1);
    // LeituraX asks for 30 s; the reply never comes, so the wait is the longer one: cut it short
    // by asking through the raw text form, which keeps the driver's own time-out.
    EXPECT_THROW(driver.EnviaComando("EmiteLeituraX;Destino=\"I\""), EDAZaECFTimeOut);
    EXPECT_EQ(driver.TimeOut(), 1);
    // The waiting flag has to fall after a time-out too, or the driver would refuse the next
    // command as busy.
    EXPECT_FALSE(driver.AguardandoResposta());
    Conclui();
}

TEST_F(FiscNETProtocolo, TheLongerTimeOutOfACommandLastsForItsExchangeOnly) {
    Ativacao();
    // The pause must stay above the driver's 1 s and below the command's 30 s; a shorter one would
    // pass without proving that the longer time-out was used.
    peer.Expect(QuadroFiscNET(5, "EmiteLeituraX", "Destino=\"I\""))
        .Pause(1500)
        .Send(RespostaFiscNET(5, 0, ""));
    peer.Start();
    driver.Ativar();
    driver.SetTimeOut(1);
    EXPECT_NO_THROW(driver.LeituraX());  // 30 s for the reading: the reply 1.5 s late is taken
    EXPECT_EQ(driver.TimeOut(), 1);
    Conclui();
}

TEST_F(FiscNETProtocolo, ALateReplyInBurstsAndTheRawTextForm) {
    Ativacao();
    const std::string resposta = RespostaFiscNET(5, 0, "ValorTexto=\"" + std::string(200, 'x') + "\"");
    // The first 60 characters end inside the quoted run of x, so the driver has to go on reading
    // until the last part brings the end of the frame.
    peer.Expect(QuadroFiscNET(5, "LeTexto", "NomeTexto=\"Cliche\" Extra=1"))
        .Pause(300)
        .SendSplit({resposta.substr(0, 60), resposta.substr(60, 60), resposta.substr(120)}, 400);
    peer.Start();
    driver.Ativar();
    // In the raw form the text before the first semicolon is the command's name and the rest its
    // parameters; the line break between them becomes one blank in the frame.
    driver.EnviaComando("LeTexto;NomeTexto=\"Cliche\"\r\nExtra=1");
    EXPECT_EQ(driver.FiscNETResposta().Valor("ValorTexto"), std::string(200, 'x'));
    EXPECT_EQ(driver.ComandoEnviado(), QuadroFiscNET(5, "LeTexto", "NomeTexto=\"Cliche\" Extra=1"));
    EXPECT_EQ(driver.RespostaComando(), resposta);
    Conclui();
}

TEST_F(FiscNETProtocolo, ABusyDriverRefusesASecondCommand) {
    Ativacao();
    Inicia();
    // No drawer frame is scripted, so the refusal has to come before anything is written to the
    // port.
    driver.SetAguardandoResposta(true);
    EXPECT_THROW(driver.AbreGaveta(), EDAZaECFOcupado);
    // The flag was raised by hand, so no exchange will lower it.
    driver.SetAguardandoResposta(false);
    Conclui();
}

TEST_F(FiscNETProtocolo, RegisterReaders) {
    Ativacao();
    // Dots are dropped as thousands separators and the comma is the decimal mark: "2.345,67" gives
    // 2345.67, "2345.67" gives 234567, and text that is no number gives 0. Three readings are
    // queued because each GrandeTotal call asks the printer again.
    LeMoeda("GT", "2.345,67");
    LeMoeda("GT", "2345.67");
    LeMoeda("GT", "abc");
    // Seven digits are cut to the first six, "123456", while the shop number 7 is padded with
    // zeros to "007".
    LeInteiro("COO", "1234567");
    LeInteiro("Loja", "7");
    LeInteiro("TipoUltimoDocEmitido", "99");
    Ok("LeData", "NomeData=\"Data\"", "ValorData=#09/03/2024#");
    Ok("LeHora", "NomeHora=\"Hora\"", "ValorHora=#13:45:07#");
    Ok("LeIndicador", "NomeIndicador=\"SensorGaveta\"", "ValorNumericoIndicador=1");
    // A refused register name reads as false instead of throwing. The refusal is queued once
    // although Arredonda is called twice, since that answer is kept as well.
    Erro("LeInteiro", "NomeInteiro=\"Arredondamento\"", 2001, "ErroProtNomeRegistrador");
    Erro("LeInteiro", "NomeInteiro=\"PermiteISS\"", 2001, "ErroProtNomeRegistrador");
    Inicia();
    EXPECT_DOUBLE_EQ(driver.GrandeTotal(), 2345.67);
    EXPECT_DOUBLE_EQ(driver.GrandeTotal(), 234567);
    EXPECT_DOUBLE_EQ(driver.GrandeTotal(), 0);
    EXPECT_EQ(driver.NumCupom(), "123456");
    EXPECT_EQ(driver.NumLoja(), "007");
    EXPECT_EQ(driver.NumLoja(), "007");  // kept: no second read
    EXPECT_EQ(driver.TipoUltimoDocumento(), docNenhum);
    // One call joins two readings, the date first and then the hour, in the order they were
    // queued.
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", driver.DataHora()), "09/03/2024 13:45:07");
    EXPECT_TRUE(driver.GavetaAberta());
    EXPECT_FALSE(driver.Arredonda());
    EXPECT_FALSE(driver.Arredonda());  // kept: no second read
    EXPECT_FALSE(driver.ParamDescontoISSQN());
    Conclui();
}

TEST_F(FiscNETProtocolo, StateFromTheFiscalStateAndTheIndicators) {
    Ativacao();
    // The indicators are queued only behind fiscal state 1, where they decide the result: 32 gives
    // blocked and 128 gives Z required. States 2 and 64 are settled by the first reading alone.
    LeInteiro("EstadoFiscal", "2");
    LeInteiro("EstadoFiscal", "2");
    LeInteiro("EstadoFiscal", "1");
    LeInteiro("Indicadores", "32");
    LeInteiro("EstadoFiscal", "1");
    LeInteiro("Indicadores", "128");
    LeInteiro("EstadoFiscal", "64");
    Inicia();
    EXPECT_EQ(driver.Estado(), estVenda);
    driver.SubtotalizaCupom(0, "");  // nothing sent, but the coupon is in payment now
    // The printer answers 2 just as before; the difference comes from what the driver remembers of
    // the subtotal.
    EXPECT_EQ(driver.Estado(), estPagamento);
    EXPECT_EQ(driver.Estado(), estBloqueada);
    EXPECT_EQ(driver.Estado(), estRequerZ);
    EXPECT_EQ(driver.Estado(), estRelatorio);
    driver.Desativar();
    // Nothing is queued for this call: a closed driver answers without asking the printer.
    EXPECT_EQ(driver.Estado(), estNaoInicializada);
    Conclui();
}

}  // namespace
}  // namespace vantre
