// The cash tickets as reports for a cash printer that is not a receipt printer: rendered to PDF,
// their text shows the ticket's values and, at closing only, the payment-form totals.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "report/ReportRender.h"
#include "sales/caixa/RelatoriosTicketCaixa.h"
#include "sales/caixa/uCaixaAberturaFechamento.h"
#include "sales/caixa/uCaixaStatus.h"
#include "support/CupsTestServer.h"
#include "support/TempFolder.h"

namespace vantre::test {
namespace {

// The report is written to a file and its text read back from there, so the expectations hold for
// what comes out of the PDF and not only for the report in memory.
std::string TextoPdf(const TPreparedReport& r, const std::string& pdf) {
    SaveReportPDF(r, pdf);
    return PdfText(pdf);
}

TEST(CaixaTicketRelatorio, OpeningAndClosingShowTheirValuesAndOnlyTheClosingItsTotals) {
    TempFolder pasta;
    // One record serves both tickets: the closing is checked first, then only the title and the
    // flag are switched for the opening.
    DadosTicketCaixa d;
    d.titulo = "FECHAMENTO DE CAIXA";
    d.data_abertura = "15/12/2026";
    d.hora_abertura = "08:05";
    d.usuario_abertura = "BRUNO";
    d.usuario_fechamento = "ANA";
    d.terminal = "CAIXA-01";
    d.dinheiro = 1234.5;
    d.cartao = 80;
    d.cheque = 0;
    d.outros = 7.25;
    d.observacao = "SEM TROCO";
    d.data_hora = "15/12/2026 19:30";
    d.fechamento = true;
    // 60 and 50.5 add up to the 110,50 expected in the total line, a sum no field of the input
    // carries.
    const std::vector<TotalFormaPagamento> totais = {{"DINHEIRO", "E", "Mesa", 60}, {"CARTAO CREDITO", "E", "Mesa", 50.5}};
    std::string texto = TextoPdf(RelatorioAberturaFechamentoCaixa(d, totais), pasta.File("fechamento.pdf"));
    // Amounts are expected with a thousands point and a decimal comma, so 1234.5 has to read
    // 1.234,50; the opening date and hour are two fields but one run of text.
    for (const char* esperado : {"FECHAMENTO DE CAIXA", "15/12/2026 08:05", "BRUNO", "ANA", "CAIXA-01", "1.234,50",
                                 "80,00", "7,25", "SEM TROCO", "DATA: 15/12/2026 19:30",
                                 "TOTALIZADOR FORMA DE PAGAMENTO", "CARTAO CREDITO", "50,50", "Total 110,50"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;

    d.titulo = "ABERTURA DE CAIXA";
    d.fechamento = false;
    texto = TextoPdf(RelatorioAberturaFechamentoCaixa(d, {}), pasta.File("abertura.pdf"));
    EXPECT_NE(texto.find("ABERTURA DE CAIXA"), std::string::npos) << texto;
    EXPECT_NE(texto.find("1.234,50"), std::string::npos) << texto;
    // The values found above prove that text was extracted, so this absence can't come from an
    // empty PDF.
    EXPECT_EQ(texto.find("TOTALIZADOR FORMA DE PAGAMENTO"), std::string::npos) << texto;
}

TEST(CaixaTicketRelatorio, SupplyOrWithdrawalShowsItsLabelsAndValues) {
    TempFolder pasta;
    // The fields are filled by position: the opening hour stands before the opening date, yet the
    // ticket shows the date first. The value is already text and is expected unchanged.
    DadosMovimentoCaixa d{"MOVIMENTO DE CAIXA - RETIRADA", "BRUNO", "15/12/2026 19:30", "DEPOSITO NO BANCO",
                          "30.00", "08:05", "15/12/2026", "DINHEIRO"};
    const std::string texto = TextoPdf(RelatorioMovimentoCaixa(d), pasta.File("movimento.pdf"));
    for (const char* esperado :
         {"MOVIMENTO DE CAIXA - RETIRADA", "DATA DE ABERTURA: 15/12/2026 08:05", "USUÁRIO: BRUNO",
          "DATA: 15/12/2026 19:30", "FORMA: DINHEIRO", "VALOR: 30.00", "DESCRIÇÃO DO MOVIMENTO", "DEPOSITO NO BANCO"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
}

}  // namespace
}  // namespace vantre::test
