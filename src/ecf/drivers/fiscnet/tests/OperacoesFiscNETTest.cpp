// The FiscNET driver's fiscal operations over a pseudo-terminal: the sale's retries, the bad
// input refused before anything is sent, the closing of a coupon, the cancellation's recovery,
// reports in blocks, the tables and their day totals, the last Z reduction and the tags.
#include <string>

#include "base/Format.h"
#include "support/ecf/MensagemDoErro.h"
#include "FiscNETTeste.h"

namespace vantre {
namespace {

// Checks the exact frames the driver sends for each fiscal operation and how it reacts to the
// replies. A test queues the exchanges first with Ok, Erro and the Le helpers, then activates the
// driver with Inicia and calls its methods; the order of the queue is the order on the wire.
// Conclui at the end catches a frame that was expected but not sent. Refusals are scripted by
// their error code, so a retry, a fallback or a message is proved by the frames that follow it, or
// by their absence.
class FiscNETOperacoes : public test::FiscNETPty {
protected:
    // Opens the message of an error returned by the printer; maker and model are the default
    // answers of Ativacao, so a test that activates another printer cannot use it.
    const std::string prefixo = "Erro retornado pela Impressora: FiscNET: Elgin - ELGIN FIT\r\n\r\n";
};

const char kItem[] = "CodAliquota=0 CodProduto=\"7891\" NomeProduto=\"Cafe\" PrecoUnitario=2,5 Quantidade=1 Unidade=\"UN\"";

// With -1 no department is sent; another number puts CodDepartamento in front of kItem, as in
// "CodDepartamento=3 CodAliquota=0".
void Vende(TDAZaECFFiscNET& d, int departamento = -1) {
    d.VendeItem("7891", "Cafe", "0", 1, 2.5, 0, "UN", "$", "D", departamento);
}

// The first sale asks for the rounding mode, sends department 1, is refused with 8031 and goes
// again without it. That also turns ArredondaItemMFD off, so the second sale neither asks for the
// mode nor adds the department.
TEST_F(FiscNETOperacoes, A8031SellsAgainWithoutDepartmentAndStopsRoundingPerItem) {
    Ativacao();
    LeInteiro("Arredondamento", "1");  // the printer truncates: department 1 carries the rounding
    Erro("VendeItem", std::string("CodDepartamento=1 ") + kItem, 8031, "ErroCMDDepartamentoInvalido");
    Ok("VendeItem", kItem);
    Erro("VendeItem", kItem, 8031, "ErroCMDDepartamentoInvalido");
    Inicia();
    driver.SetArredondaItemMFD(true);
    Vende(driver);
    EXPECT_FALSE(driver.ArredondaItemMFD());
    // Without the department the printer's refusal is the operator's to read: no further retry.
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFSemResposta>([&] { Vende(driver); }),
              prefixo + "Erro: 8031 - ErroCMDDepartamentoInvalido\n");
    Conclui();
}

// Error 1 on VendeItem makes the driver repeat the same parameters under VendaDeItem. It remembers
// this: the second sale goes straight to VendaDeItem, and only the new activation brings VendeItem
// back.
TEST_F(FiscNETOperacoes, APrinterWithoutVendeItemGetsVendaDeItemUntilTheNextActivation) {
    Ativacao();
    Erro("VendeItem", kItem, 1, "ComandoInexistente");
    Ok("VendaDeItem", kItem);
    Ok("VendaDeItem", std::string("CodDepartamento=3 ") + kItem);
    Ativacao();
    Ok("VendeItem", kItem);
    Inicia();
    Vende(driver);
    Vende(driver, 3);
    driver.Desativar();
    driver.Ativar();
    Vende(driver);
    Conclui();
}

// None of the three refusals has an exchange in the script. Had one of them sent a frame, the
// printer would have received it in place of AbreGaveta and the script would fail.
TEST_F(FiscNETOperacoes, BadInputIsRefusedBeforeAnythingIsSent) {
    Ativacao();
    Ok("AbreGaveta");
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>(
                  [&] { driver.VendeItem("1", "x", "T01", 1, 1, 0, "UN", "$", "D", -1); }),
              "Aliquota Inválida: T01");
    // Needs a variable, since AchaICMSAliquota writes the printer's code back into its argument.
    std::string aliquota = "Txx";
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFCMDInvalido>([&] { driver.AchaICMSAliquota(aliquota); }),
              "Aliquota inválida: Txx");
    EXPECT_EQ(test::MensagemDoErro<Exception>([&] { driver.EfetuaPagamento("dinheiro", 5, "", false, 0); }),
              "'dinheiro' não é um valor inteiro válido");
    driver.AbreGaveta();  // the next frame the printer sees is this one
    Conclui();
}

// These rates have fixed negative codes, so the table is not read and the script ends at the
// activation. The S forms lie nine below the plain ones: F is -2 and FS is -11, I1 is -3 and IS is
// -12.
TEST_F(FiscNETOperacoes, TaxRateCodes) {
    Ativacao();
    Inicia();
    const std::pair<const char*, const char*> casos[] = {{"FS", "-11"}, {"NS1", "-13"}, {"IS", "-12"},
                                                         {"F", "-2"},   {"I1", "-3"},   {"N", "-4"}};
    for (const auto& [texto, codigo] : casos) {
        std::string a = texto;
        driver.AchaICMSAliquota(a);
        EXPECT_EQ(a, codigo) << texto;
    }
    Conclui();
}

TEST_F(FiscNETOperacoes, ASaleAPaymentAndTheClose) {
    Ativacao();
    Ok("AbreCupomFiscal", "IdConsumidor=\"12345678909\" NomeConsumidor=\"Ana\"");
    Ok("VendeItem", kItem);
    // The sale's 0.5 is a discount in money ("$", "D"), sent as a second command after the item
    // with the sign turned: ValorAcrescimo=-0,5.
    Ok("AcresceItemFiscal", "Cancelar=f ValorAcrescimo=-0,5");
    Ok("AcresceSubtotal", "Cancelar=f ValorAcrescimo=-0,25");
    Ok("PagaCupom", "CodMeioPagamento=0 Valor=10");
    // "ã" in the printer's code page 850 is C6h.
    Ok("PagaCupom", "CodMeioPagamento=1 TextoAdicional=\"cart\\xC6o\" Valor=1");
    // The empty closing text sends no ImprimeTexto, and the consumer already went out with the
    // opening, so only the operator is left for the close.
    Ok("EncerraDocumento", "Operador=\"Caixa 1\"");
    Inicia();
    driver.SetOperador("Caixa 1");
    driver.Consumidor().AtribuiConsumidor("12345678909", "Ana", "");
    driver.AbreCupom();
    driver.VendeItem("7891", "Cafe", "0", 1, 2.5, 0.5, "UN", "$", "D", -1);
    driver.SubtotalizaCupom(-0.25, "");
    driver.EfetuaPagamento("0", 10, "", false, 0);
    driver.EfetuaPagamento("1", 1, "cartão", false, 0);
    driver.FechaCupom("", 0);
    Conclui();
}

// The consumer's identification at the closing is the printer's to refuse: the coupon closes
// without it, and the consumer does not count as sent.
TEST_F(FiscNETOperacoes, AConsumerThePrinterRefusesIsLeftOutOfTheClosing) {
    Ativacao();
    Ok("AcresceSubtotal", "Cancelar=f ValorAcrescimo=1");
    Ok("ImprimeTexto", "TextoLivre=\"Obrigado\"");
    // This refusal must not reach the caller: the next exchange is still the close, and no
    // exception is expected from FechaCupom.
    Erro("IdentificaConsumidor", "IdConsumidor=\"123\"", 9001, "ErroCMDConsumidorInvalido");
    Ok("EncerraDocumento", "");
    Inicia();
    driver.SubtotalizaCupom(1, "");
    driver.Consumidor().AtribuiConsumidor("123", "", "");
    driver.FechaCupom("Obrigado", 0);
    EXPECT_FALSE(driver.Consumidor().Enviado());
    Conclui();
}

TEST_F(FiscNETOperacoes, TheFreeTextOfThePAFLeadsTheClosingText) {
    // Written out instead of calling Ativacao, which answers an empty TextoLivre. The driver keeps
    // the text read here and puts it on a line of its own before the closing text.
    LeTexto("VersaoSW", "01.00.00");
    LeTexto("TextoLivre", "MD5: abc");
    LeTexto("Marca", "Elgin");
    LeTexto("Modelo", "ELGIN FIT");
    Ok("ImprimeTexto", "TextoLivre=\"MD5: abc\\x0AVolte sempre\\x0A\"");
    Ok("EncerraDocumento", "");
    Inicia();
    driver.FechaCupom("Volte sempre", 0);
    Conclui();
}

// The COO is read once and then counted down: 15 is reversed and closed, the cancellation is tried
// again, and the pending voucher it reports leads to 14. The recovery starts on 8000 here and goes
// on with 8086. After the cancellation passes, the driver also reads EstadoFiscal and Indicadores.
TEST_F(FiscNETOperacoes, CancellingAfterALinkedVoucherReversesItFirst) {
    Ativacao();
    Erro("CancelaCupom", "", 8000, "ErroCMDEstadoInvalido");
    LeInteiro("COO", "15");
    Ok("EstornaCreditoDebito", "COO=15");
    Ok("EncerraDocumento");
    Erro("CancelaCupom", "", 8086, "ErroCMDCCDPendente");
    Ok("EstornaCreditoDebito", "COO=14");
    Ok("EncerraDocumento");
    Ok("CancelaCupom");
    LeInteiro("EstadoFiscal", "1");
    LeInteiro("Indicadores", "0");
    Inicia();
    driver.CancelaCupom(0);
    Conclui();
}

// Starting from COO 2, one pass reverses it. The next would be COO 1, where the recovery ends and
// the printer's refusal goes to the caller.
TEST_F(FiscNETOperacoes, TheCancellationsRecoveryStopsAtTheFirstCOO) {
    Ativacao();
    Erro("CancelaCupom", "", 8000, "ErroCMDEstadoInvalido");
    LeInteiro("COO", "2");
    Ok("EstornaCreditoDebito", "COO=2");
    Ok("EncerraDocumento");
    Erro("CancelaCupom", "", 8000, "ErroCMDEstadoInvalido");
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.CancelaCupom(0); }),
              prefixo + "Erro: 8000 - ErroCMDEstadoInvalido\n");
    Conclui();
}

// The passes reverse COO 500 down to 402, and 401 is never tried. With the activation and the
// final AbreGaveta the script has 304 exchanges, so the frame counter also wraps after 250 and
// ends at 54.
TEST_F(FiscNETOperacoes, TheCancellationsRecoveryGivesUpAfter99Passes) {
    Ativacao();
    Erro("CancelaCupom", "", 8086, "ErroCMDCCDPendente");
    LeInteiro("COO", "500");
    for (int i = 0; i < 99; ++i) {
        Ok("EstornaCreditoDebito", "COO=" + std::to_string(500 - i));
        Ok("EncerraDocumento");
        Erro("CancelaCupom", "", 8086, "ErroCMDCCDPendente");
    }
    Ok("AbreGaveta");
    Inicia();
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.CancelaCupom(0); }),
              prefixo + "Erro: 8086 - ErroCMDCCDPendente\n");
    driver.AbreGaveta();  // nothing more of the recovery went out
    Conclui();
}

// The split counts the text before escaping: ten lines make 480 characters, though they take 510
// on the wire because each line feed travels as the four characters \x0A. An eleventh line would
// have made 528. The driver closes the last piece with a line feed that the text did not have.
TEST_F(FiscNETOperacoes, ReportTextGoesInBlocksEndingAtALineFeed) {
    // 600 characters of 48-column lines: 12 lines of 47 characters and a line feed, then 24 more.
    std::string texto;
    for (int i = 0; i < 12; ++i) texto.append(47, char('a' + i)).append("\n");
    texto += std::string(24, 'z');
    ASSERT_EQ(texto.size(), 600u);
    std::string primeiro, segundo;
    for (int i = 0; i < 10; ++i) primeiro.append(47, char('a' + i)).append("\\x0A");  // 480 characters
    for (int i = 10; i < 12; ++i) segundo.append(47, char('a' + i)).append("\\x0A");
    segundo.append(24, 'z').append("\\x0A");
    Ativacao();
    Ok("ImprimeTexto", "TextoLivre=\"" + primeiro + "\"");
    Ok("ImprimeTexto", "TextoLivre=\"" + segundo + "\"");
    Inicia();
    // The expected blocks hold only for this width: 47 characters and a line feed fit in a line
    // and are not broken again.
    ASSERT_EQ(driver.Colunas(), 48);
    driver.LinhaRelatorioGerencial(texto, 0);
    Conclui();
}

// Error 5001 leads the driver to define the report and then open it. For the voucher it loads the
// payment forms, first code -2 and then 0 to 14. An undefined code is skipped and does not end the
// loop, so all fifteen are asked before form 3 is found missing, and no opening of a voucher is
// sent.
TEST_F(FiscNETOperacoes, ReportZeroIsDefinedWhenMissingAndALinkedVoucherNeedsItsPaymentForm) {
    Ativacao();
    Erro("LeGerencial", "CodGerencial=0", 5001, "ErroCMDGerencialNaoDefinido");
    Ok("DefineGerencial",
       "CodGerencial=0 DescricaoGerencial=\"Relatorio Gerencial\" NomeGerencial=\"Relatorio Gerencial\"");
    Ok("AbreGerencial", "CodGerencial=0");
    Ok("LeMeioPagamento", "CodMeioPagamentoProgram=-2", "CodMeioPagamentoProgram=-2 NomeMeioPagamento=\"Dinheiro\"");
    for (int i = 0; i <= 14; ++i)
        Erro("LeMeioPagamento", "CodMeioPagamentoProgram=" + std::to_string(i), 6001,
             "ErroCMDFormaPagamentoIndefinida");
    Inicia();
    driver.AbreRelatorioGerencial(0);
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.AbreCupomVinculado("12", "3", "", 5); }),
              "Forma de Pagamento: 3 não foi cadastrada.");
    Conclui();
}

// The registers may start at index 00 or 01, so the driver probes upwards until one answers. Here
// 00 is refused and 01 becomes the base, which puts the form with code 0 at 01. Cash, code -2, has
// a register of its own. The second reading of the totals sends only the two values.
TEST_F(FiscNETOperacoes, DayTotalsFindTheirFirstIndexOnceAndTheSearchIsBounded) {
    Ativacao();
    Ok("LeMeioPagamento", "CodMeioPagamentoProgram=-2", "CodMeioPagamentoProgram=-2 NomeMeioPagamento=\"Dinheiro\"");
    Ok("LeMeioPagamento", "CodMeioPagamentoProgram=0", "CodMeioPagamentoProgram=0 NomeMeioPagamento=\"Cheque\"");
    for (int i = 1; i <= 14; ++i)
        Erro("LeMeioPagamento", "CodMeioPagamentoProgram=" + std::to_string(i), 6001,
             "ErroCMDFormaPagamentoIndefinida");
    Erro("LeMoeda", "NomeDadoMonetario=\"TotalDiaMeioPagamento[00]\"", 11017, "ErroProtIndiceRegistrador");
    // Only the probe: its value is dropped, and the same register is read again below for the
    // total.
    LeMoeda("TotalDiaMeioPagamento[01]", "0,00");
    LeMoeda("TotalDiaDinheiro", "10,50");
    LeMoeda("TotalDiaMeioPagamento[01]", "3,25");
    LeMoeda("TotalDiaDinheiro", "11,00");  // the base is kept: no second search
    LeMoeda("TotalDiaMeioPagamento[01]", "4,00");
    for (int i = 0; i <= 14; ++i)
        Erro("LeNaoFiscal", "CodNaoFiscal=" + std::to_string(i), 4002, "ErroCMDNaoFiscalIndefinido");
    // No index answers, so the search runs through 00 to 99, a hundred exchanges, and then hands
    // the last refusal to the caller.
    for (int i = 0; i <= 99; ++i)
        Erro("LeMoeda", "NomeDadoMonetario=\"TotalDiaNaoFiscal[" + CampoNumerico(i, 2) + "]\"", 11017,
             "ErroProtIndiceRegistrador");
    Inicia();
    driver.LerTotaisFormaPagamento();
    ASSERT_EQ(driver.FormasPagamento().Count(), 2);
    EXPECT_DOUBLE_EQ(driver.FormasPagamento()[0].Total, 10.5);
    EXPECT_DOUBLE_EQ(driver.FormasPagamento()[1].Total, 3.25);
    driver.LerTotaisFormaPagamento();
    EXPECT_DOUBLE_EQ(driver.FormasPagamento()[1].Total, 4);
    driver.CarregaComprovantesNaoFiscais();  // nothing to read: stays empty but loaded
    EXPECT_EQ(test::MensagemDoErro<EDAZaECFErro>([&] { driver.LerTotaisComprovanteNaoFiscal(); }),
              prefixo + "Erro: 11017 - ErroProtIndiceRegistrador\n");
    Conclui();
}

// Error 4001 only means an empty slot and is skipped, while the communication error at slot 3 ends
// the load. The two rates read before it are thrown away, so the next use starts again from slot 0
// and goes on to 15.
TEST_F(FiscNETOperacoes, ALoaderErrorLeavesTheTableUnloaded) {
    Ativacao();
    Ok("LeAliquota", "CodAliquotaProgramavel=0",
       "CodAliquotaProgramavel=0 PercentualAliquota=18,00 AliquotaICMS=t");
    Ok("LeAliquota", "CodAliquotaProgramavel=1",
       "CodAliquotaProgramavel=1 PercentualAliquota=5.5 AliquotaICMS=f");
    Erro("LeAliquota", "CodAliquotaProgramavel=2", 4001, "ErroCMDAliquotaNaoCarregada");
    Erro("LeAliquota", "CodAliquotaProgramavel=3", 2, "ErroProtComunicacao");
    Ok("LeAliquota", "CodAliquotaProgramavel=0",
       "CodAliquotaProgramavel=0 PercentualAliquota=18,00 AliquotaICMS=t");
    Ok("LeAliquota", "CodAliquotaProgramavel=1",
       "CodAliquotaProgramavel=1 PercentualAliquota=5.5 AliquotaICMS=f");
    for (int i = 2; i <= 15; ++i)
        Erro("LeAliquota", "CodAliquotaProgramavel=" + std::to_string(i), 4001, "ErroCMDAliquotaNaoCarregada");
    Inicia();
    // The loader keeps the communication error to itself; the caller learns of it only by the
    // table not being loaded.
    EXPECT_NO_THROW(driver.CarregaAliquotas());
    driver.SetAtivo(true);
    // Absent: the next use loads it again (through the component).
    TDAZaECFAliquotas& aliquotas = driver.Aliquotas();
    ASSERT_EQ(aliquotas.Count(), 2);
    // The two replies write their decimals differently, 18,00 and 5.5, and both must be read.
    EXPECT_DOUBLE_EQ(aliquotas[0].Aliquota, 18);
    EXPECT_EQ(aliquotas[0].Tipo(), 'T');
    EXPECT_DOUBLE_EQ(aliquotas[1].Aliquota, 5.5);
    EXPECT_EQ(aliquotas[1].Tipo(), 'S');
    EXPECT_EQ(aliquotas[1].Indice, "1");
    Conclui();
}

// Error 8092 makes the driver send the Z reduction again without its time. The X reading then
// collects text until an empty piece arrives and joins the pieces before cutting lines: the line
// feed that opens the second piece ends the dashes of the first. The row of 48 dashes sets the
// width, so 52 characters come out as 48 and 4.
TEST_F(FiscNETOperacoes, ZRetriesWithoutTheClockAndSerialReadingsCollectThePrintedText) {
    Ativacao();
    Erro("EmiteReducaoZ", "Hora=#23:59:58#", 8092, "ErroCMDHoraInvalida");
    Ok("EmiteReducaoZ");
    Ok("EmiteLeituraX", "Destino=\"S\"");
    Ok("LeImpressao", "", "TextoImpressao=\"\\x1B" "E1LEITURA X\\x1B" "E0\\x0D\\x0A" + std::string(48, '-') + "\"");
    Ok("LeImpressao", "", "TextoImpressao=\"\\x0A" + std::string(52, 'x') + "\"");
    Ok("LeImpressao", "", "TextoImpressao=\"\"");
    Inicia();
    const long long antes = pausas.Dormido();
    driver.ReducaoZ(EncodeDateTime(2024, 3, 9, 23, 59, 58));
    std::vector<std::string> linhas;
    driver.LeituraXSerial(linhas);
    EXPECT_EQ(linhas, (std::vector<std::string>{"LEITURA X", std::string(48, '-'), std::string(48, 'x'),
                                                std::string(4, 'x')}));
    EXPECT_EQ(pausas.Dormido() - antes, 500 + 2 * 100);
    Conclui();
}

// With true the COO is counted down from the last document until the printer answers 8100: 20 and
// 19 are reversed and 18 ends it, so the count is 2. With false only the last voucher is reversed.
// Document types 12 and 13 are taken as linked vouchers and type 3 is not.
TEST_F(FiscNETOperacoes, ReversingLinkedVouchersEndsAtTheInvalidCOO) {
    Ativacao();
    LeInteiro("TipoUltimoDocEmitido", "13");
    LeInteiro("COO", "20");
    Ok("EstornaCreditoDebito", "COO=20");
    Ok("EncerraDocumento");
    Ok("EstornaCreditoDebito", "COO=19");
    Ok("EncerraDocumento");
    Erro("EstornaCreditoDebito", "COO=18", 8100, "ErroCMDCOOInvalido");
    LeInteiro("TipoUltimoDocEmitido", "3");
    LeInteiro("TipoUltimoDocEmitido", "12");
    LeInteiro("COO", "30");
    Ok("EstornaCreditoDebito", "COO=30");
    Ok("EncerraDocumento");
    Inicia();
    EXPECT_EQ(driver.EstornaCCD(true), 2);
    EXPECT_EQ(driver.EstornaCCD(true), 0);  // the last document is no linked voucher: nothing sent
    EXPECT_EQ(driver.EstornaCCD(false), 1);
    Conclui();
}

TEST_F(FiscNETOperacoes, SmallCommands) {
    Ativacao();
    // A line is 30 units of feed: 7 lines give 210 and 2 lines give 60.
    Ok("AvancaPapel", "Avanco=210");
    Ok("AvancaPapel", "Avanco=60");
    Ok("CortaPapel", "TipoCorte=1");
    // Daylight saving is switched to the opposite of what the printer reports: it answers 1, so
    // EntradaHV=0 follows.
    Ok("LeIndicador", "NomeIndicador=\"HorarioVerao\"", "ValorNumericoIndicador=1");
    Ok("AcertaHorarioVerao", "EntradaHV=0");
    // The second argument of IdentificaPAF goes first and the first one after the line feed.
    Ok("EscreveTexto", "NomeTexto=\"TextoLivre\" ValorTexto=\"abc123\\x0AVantre 1.0\"");
    Ok("LeTexto", "NomeTexto=\"CMC7Documento\"", "ValorTexto=\"<0010203<\"");
    Ok("ChancelaCheque");
    Inicia();
    driver.PulaLinhas(0);  // the lines between coupons, 7
    driver.PulaLinhas(2);
    const long long antes = pausas.Dormido();
    driver.CortaPapel(true);
    EXPECT_EQ(pausas.Dormido() - antes, 100);
    driver.MudaHorarioVerao();
    driver.IdentificaPAF("Vantre 1.0", "abc123");
    EXPECT_EQ(driver.LeituraCMC7(), "<0010203<");
    driver.ImprimeCheque("001", 10, "x", "y", EncodeDate(2024, 3, 9), "");  // nothing sent
    driver.CancelaImpressaoCheque();
    Conclui();
}

// The driver runs the voucher through its owner's methods, not its own, so the owner's list
// records the steps. The subtotal appears there but sends no frame.
TEST_F(FiscNETOperacoes, AWholeNonFiscalVoucherThroughTheComponent) {
    Ativacao();
    Ok("AbreCupomNaoFiscal", "", "");
    Ok("EmiteItemNaoFiscal", "CodNaoFiscal=2 Valor=50");
    Erro("PagaCupom", "CodMeioPagamento=0 Valor=50", 8000, "ErroCMDEstadoInvalido");
    Erro("ImprimeTexto", "TextoLivre=\"troco\"", 7010, "ErroCMDTexto");
    Ok("EncerraDocumento");
    Inicia();
    driver.NaoFiscalCompleto("2", 50, "0", "troco", 0);
    // The refused payment passes; the refused closing text closes again without it.
    EXPECT_EQ(dono.Chamadas, (std::vector<std::string>{"AbreNaoFiscal", "RegistraItemNaoFiscal(2, 50)",
                                                       "SubtotalizaNaoFiscal", "EfetuaPagamentoNaoFiscal(0, 50)",
                                                       "FechaNaoFiscal(troco)", "FechaNaoFiscal()"}));
    Conclui();
}

// The last Z reduction's text: money in cents, positions from 1.
TEST_F(FiscNETOperacoes, TheLastZReductionInBothLayouts) {
    // Positions count from 1, hence the minus one. The value overwrites as many characters as it
    // has and so keeps the length, which matters because the two layouts differ in length: 468
    // here and 602 below.
    auto poe = [](std::string& d, size_t posicao, const std::string& v) { d.replace(posicao - 1, v.size(), v); };
    std::string curta(468, '0');
    poe(curta, 3, CampoNumerico(123456789, 18));  // grand total 1.234.567,89
    poe(curta, 21, CampoNumerico(150, 14));       // cancellations 1,50
    poe(curta, 35, CampoNumerico(250, 14));       // discounts 2,50
    poe(curta, 63, CampoNumerico(100, 14));       // additions 1,00
    poe(curta, 77, CampoNumerico(10000, 14));     // gross sales 100,00
    poe(curta, 155, CampoNumerico(4000, 14));     // first rate 40,00
    poe(curta, 169, CampoNumerico(2000, 14));     // second rate 20,00
    poe(curta, 395, CampoNumerico(300, 14));      // substitution 3,00
    poe(curta, 409, std::string(14, ' '));        // exemption: not a number
    poe(curta, 451, "000321");
    poe(curta, 463, "090324");
    std::string longa(602, '0');
    poe(longa, 3, CampoNumerico(5000, 18));
    poe(longa, 113 + 14 * 1, CampoNumerico(700, 14));  // the slot of rate "1"
    poe(longa, 113 + 14 * 0, CampoNumerico(900, 14));  // the slot of rate "0"
    poe(longa, 407, CampoNumerico(1234, 14));          // first voucher 12,34
    poe(longa, 533, "0007");
    poe(longa, 569, "000777");
    poe(longa, 583, "100324");
    poe(longa, 589, std::string(14, 'x'));  // not a number: unknown

    Ativacao();
    Ok("LeAliquota", "CodAliquotaProgramavel=0", "CodAliquotaProgramavel=0 PercentualAliquota=18 AliquotaICMS=t");
    Ok("LeAliquota", "CodAliquotaProgramavel=1", "CodAliquotaProgramavel=1 PercentualAliquota=12 AliquotaICMS=t");
    for (int i = 2; i <= 15; ++i)
        Erro("LeAliquota", "CodAliquotaProgramavel=" + std::to_string(i), 4001, "ErroCMDAliquotaNaoCarregada");
    Ok("LeNaoFiscal", "CodNaoFiscal=0", "CodNaoFiscal=0 NomeNaoFiscal=\"Sangria\"");
    for (int i = 1; i <= 14; ++i)
        Erro("LeNaoFiscal", "CodNaoFiscal=" + std::to_string(i), 4002, "ErroCMDNaoFiscalIndefinido");
    // The short text is also tried with two spaces after it, 470 characters, and must give the
    // same figures.
    const std::string textos[] = {curta, curta + "  ", longa};
    for (int i = 0; i < 3; ++i) {
        Ok("LeData", "NomeData=\"Data\"", "ValorData=#09/03/2024#");
        Ok("LeHora", "NomeHora=\"Hora\"", "ValorHora=#13:45:07#");
        LeTexto("NumeroSerieECF", "EL0123456789");
        LeTexto("NumeroSerieMFD", "EL0123456789");
        // The numbers of the printer and of the store are asked for only in the first reading and
        // kept for the next two.
        if (i == 0) {
            LeInteiro("ECF", "3");
            LeInteiro("Loja", "1");
        }
        LeInteiro("CRZ", "12");
        LeInteiro("CRO", "2");
        LeInteiro("CRZ", "12");
        Ok("LeData", "NomeData=\"DataReducao[12]\"", "ValorData=#09/03/2024#");
        // A missing time is accepted: the checks below expect the emission at midnight of the
        // reduction's date.
        Erro("LeHora", "NomeHora=\"HoraReducao[12]\"", 11000, "ErroProtRegistradorIndisponivel");
        LeMoeda("VendaBrutaReducao[12]", "99,00");
        LeTexto("DadosUltimaReducaoZ", textos[i]);
    }
    Inicia();
    // Both tables are loaded before the first reading, in the place the script gives them; the
    // texts hold only totals, which are matched to these entries.
    driver.CarregaAliquotas();
    driver.CarregaComprovantesNaoFiscais();
    // A reference to the driver's own data, filled again by each reading. The counts checked after
    // each one show that entries are replaced and do not pile up.
    const TDAZaECFDadosRZ& z = driver.DadosReducaoZClass();
    for (int i = 0; i < 2; ++i) {
        driver.DadosUltimaReducaoZ();
        EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 1234567.89);
        EXPECT_DOUBLE_EQ(z.CancelamentoICMS, 1.5);
        EXPECT_DOUBLE_EQ(z.DescontoICMS, 2.5);
        EXPECT_DOUBLE_EQ(z.AcrescimoICMS, 1);
        // The gross sales in the text win over the register, which answered 99,00 in this same
        // reading.
        EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 100);
        // Gross less cancellations and discounts: 100 - 1,50 - 2,50 = 96. The addition of 1,00 is
        // not part of it.
        EXPECT_DOUBLE_EQ(z.VendaLiquida, 96);
        EXPECT_DOUBLE_EQ(z.SubstituicaoTributariaICMS, 3);
        // A field that is not a number gives -0.01, so an unknown amount can be told from a real
        // zero.
        EXPECT_DOUBLE_EQ(z.IsentoICMS, -0.01);
        ASSERT_EQ(z.TodasAliquotas.Count(), 2);
        EXPECT_DOUBLE_EQ(z.TodasAliquotas[0].Total, 40);
        EXPECT_DOUBLE_EQ(z.TodasAliquotas[1].Total, 20);
        EXPECT_EQ(z.COO, 321);
        EXPECT_EQ(z.CRZ, 12);
        EXPECT_EQ(z.CRO, 2);
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", z.DataDoMovimento()), "09/03/2024 00:00");
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", z.DataHoraEmissao), "09/03/2024 00:00");
    }
    const std::string ini = driver.DadosUltimaReducaoZ();
    EXPECT_DOUBLE_EQ(z.ValorGrandeTotal, 50);
    EXPECT_DOUBLE_EQ(z.ValorVendaBruta, 99);  // the register, since the long text has none
    ASSERT_EQ(z.TodasAliquotas.Count(), 2);
    // The slot is found from the rate's index: rate "0" at position 113 holds 900 cents and rate
    // "1" at 127 holds 700.
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[0].Total, 9);
    EXPECT_DOUBLE_EQ(z.TodasAliquotas[1].Total, 7);
    ASSERT_EQ(z.TotalizadoresNaoFiscais.Count(), 1);
    EXPECT_DOUBLE_EQ(z.TotalizadoresNaoFiscais[0].Total, 12.34);
    EXPECT_EQ(z.TotalizadoresNaoFiscais[0].Contador, 7);
    EXPECT_EQ(z.COO, 777);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy", z.DataDoMovimento()), "10/03/2024");
    EXPECT_LT(z.AcrescimoICMS, 0);
    EXPECT_NE(ini.find("NumCRZ = 000012"), std::string::npos) << ini;
    Conclui();
}

// Each activation answers another maker and model, and the printer codes for the same tag change
// with it. The length is given wherever a code holds a zero byte, since a plain literal would end
// there.
TEST_F(FiscNETOperacoes, TagsByModelAndBarcodes) {
    Ativacao("Elgin", "ELGIN FIT");
    Ativacao("Daruma", "TPF2001");
    Ativacao("Outra", "");
    Inicia();
    const std::string esc = "\x1B";
    EXPECT_EQ(driver.TraduzirTag("<n>"), esc + "!\x08");
    EXPECT_EQ(driver.TraduzirTag("</n>"), esc + std::string("!\0", 2));
    EXPECT_EQ(driver.TraduzirTag("<e>"), esc + "! ");
    driver.Desativar();
    driver.Ativar();
    EXPECT_EQ(driver.TraduzirTag("<n>"), esc + "E");
    EXPECT_EQ(driver.TraduzirTag("</n>"), esc + "F");
    EXPECT_EQ(driver.TraduzirTag("<e>"), "\x0E");
    EXPECT_EQ(driver.TraduzirTag("</e>"), "");
    driver.Desativar();
    driver.Ativar();
    EXPECT_EQ(driver.TraduzirTag("<n>"), esc + "E");  // an empty model is in no list
    dono.Barras.Altura = 300;
    dono.Barras.LarguraLinha = 1;
    // The height of 300 does not fit in a byte and is sent as 255 (FF), and a line width of 1 is
    // raised to 2. The literal is split before "123" because those digits would otherwise be read
    // as part of the hex escape.
    EXPECT_EQ(driver.TraduzirTagBloco("<code39>", "123"),
              std::string("\x1DH\x00\x1Dh\xFF\x1Dw\x02\x1Dk\x04" "123\x00", 16));
    dono.Barras = {};
    dono.Barras.MostrarCodigo = true;
    // Without a height or width set here, those two commands are left out. Showing the digits
    // changes the byte after H from 0 to 2 and adds the "f" command.
    EXPECT_EQ(driver.TraduzirTagBloco("<EAN13>", "789"), std::string("\x1DH\x02\x1D" "f\x00\x1Dk\x02" "789\x00", 13));
    // The block comes back as plain data, with no barcode command around it.
    EXPECT_EQ(driver.TraduzirTagBloco("<qrcode>", "789"), "789");
    Conclui();
}

// The width comes from the row of dashes when the text has one, and from the printer's 57 columns
// when it has not. So 50 characters break into 48 and 2 in the first text, and 60 into 57 and 3 in
// the second.
TEST_F(FiscNETOperacoes, CapturedReportTextLosesItsCodesAndTakesTheSeparatorsWidth) {
    Ativacao("Outra", "Outro");
    Inicia();
    ASSERT_EQ(driver.Colunas(), 57);
    const std::string traco(48, '-');
    // The literals are split after \x1B because E and 1 are hex digits and would be taken into the
    // escape.
    EXPECT_EQ(driver.LimpaTextoRelatorio("\x1B" "E1TITULO\x1B" "E0\r\n" + traco + "\n" + std::string(50, 'a')),
              "TITULO\n" + traco + "\n" + std::string(48, 'a') + "\naa\n");
    // The digit after W belongs to the code and must go with it, or a "1" would lead the line; the
    // form feed at the end is dropped too.
    EXPECT_EQ(driver.LimpaTextoRelatorio("\x1BW1" + std::string(60, 'b') + "\x0C"),
              std::string(57, 'b') + "\nbbb\n");
    Conclui();
}

}  // namespace
}  // namespace vantre
